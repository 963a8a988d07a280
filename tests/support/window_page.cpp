#include "support/window_page.h"

#include "shell/access.h"
#include "shell/web_host.h"
#include "shell/web_window.h"
#include "support/page_eval.h"
#include "support/shell_tests.h"
#include "support/wait.h"

#include <QSignalSpy>
#include <QWebEnginePage>
#include <gtest/gtest.h>

#include <memory>

namespace travalto::test {

QWebEnginePage* show_in(const QString& label, const QString& url, QStringList origins) {
    WebWindow* window = web_host().window(label);
    QWebEnginePage* page = nullptr;
    std::unique_ptr<QSignalSpy> loaded;
    if (window) {
        page = window->page();
        loaded = std::make_unique<QSignalSpy>(page, &QWebEnginePage::loadFinished);
        page->load(QUrl(url));
    } else {
        WindowSpec spec;
        spec.label = label;
        spec.title = label;
        spec.url = QUrl(url);
        spec.inner_size = QSize(640, 480);
        spec.position = QPointF(60, 60);
        spec.focus = false;
        spec.origins = origins.isEmpty() ? QStringList{WebHost::local_origin(), crm_origin(shell()),
                                                       url_origin(QUrl(url))}
                                         : std::move(origins);
        auto created = web_host().create_window(spec);
        EXPECT_TRUE(created);
        page = (*created)->page();
        loaded = std::make_unique<QSignalSpy>(page, &QWebEnginePage::loadFinished);
    }
    EXPECT_TRUE(wait_until([&] { return !loaded->isEmpty(); })) << url.toStdString();
    EXPECT_TRUE(wait_loaded(page));
    return page;
}

} // namespace travalto::test
