#include "support/test_window.h"

#include "shell/access.h"
#include "shell/web_host.h"
#include "shell/web_window.h"
#include "support/page_eval.h"
#include "support/shell_tests.h"

#include <gtest/gtest.h>

namespace travalto::test {

QUrl local_page(const QString& path) {
    return QUrl(WebHost::local_origin() + path);
}

WebWindow& test_window(const QUrl& url, QSize inner_size, const QString& label) {
    if (WebWindow* existing = web_host().window(label)) {
        return *existing;
    }
    WindowSpec spec;
    spec.label = label;
    spec.title = QStringLiteral("Travalto");
    spec.url = url;
    spec.inner_size = inner_size;
    // Tests may show any page here, the opaque origin of data: included.
    spec.origins = {WebHost::local_origin(), crm_origin(shell()), url_origin(url)};
    auto created = web_host().create_window(spec);
    EXPECT_TRUE(created) << created.error();
    EXPECT_TRUE(wait_loaded((*created)->page()));
    return **created;
}

} // namespace travalto::test
