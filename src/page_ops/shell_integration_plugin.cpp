/*
 * Opens a page's target with the system's default handler and adds the page script named "links".
 * The target text is first turned into a URL, either a web-style address or a local file, and only
 * then passed to the desktop services.
 */
#include "page_ops/shell_integration_plugin.h"

#include "page_ops/page_args.h"
#include "page_ops/page_operations.h"

#include <QDesktopServices>
#include <QDir>
#include <QUrl>

namespace travalto {

namespace {

// A text without a scheme, or with a one-letter one (a Windows drive), is a file path.
Result<QUrl> open_target(const QString& text) {
    const QUrl url(text, QUrl::StrictMode);
    // Tested first, because empty text has no scheme either and would otherwise be taken for a
    // file path.
    if (text.isEmpty()) {
        return fail("nothing to open");
    }
    // "C:/docs/a.txt" parses with the scheme "c" and "a.txt" with none, so both become file URLs;
    // "https" or "mailto" is longer and goes on as an address.
    if (url.scheme().size() <= 1) {
        return QUrl::fromLocalFile(QDir::fromNativeSeparators(text));
    }
    // Checked only after the file case, since a path such as "my file.txt" is not a valid strict
    // URL and would be refused here.
    if (!url.isValid()) {
        return fail(url.errorString().toStdString());
    }
    return url;
}

QCoro::Task<PageAnswer> open_with_system(PageCall call, nlohmann::json args) {
    auto target = PageArgs(call.operation.toStdString(), args).required_string("target");
    if (!target) {
        return answer_now(target.failure());
    }
    auto url = open_target(QString::fromStdString(*target));
    if (!url) {
        return answer_now(url.failure());
    }
    // Success means that the system accepted the request; the program that handles the target may
    // still fail afterwards.
    if (!QDesktopServices::openUrl(*url)) {
        return answer_now(fail("failed to open " + *target));
    }
    return answer_now(nlohmann::json(nullptr));
}

} // namespace

Result<void> ShellIntegrationPlugin::initialize(Shell& shell) {
    PageOperations& table = page_operations(shell);
    table.add("opener.open", open_with_system);
    table.add_page_script(page_script(QStringLiteral("links")));
    return {};
}

} // namespace travalto
