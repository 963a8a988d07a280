// window.print() in the CRM page opens the print dialog.
#include "support/desktop_program.h"

#include "support/wait.h"
#include "support/x11_probe.h"

#include <gtest/gtest.h>

namespace travalto {
namespace {

using namespace std::chrono_literals;

TEST(Printing, WindowPrintOpensThePrintDialog) {
    test::desktop_server->reset();
    // Printing waits for the load event and needs no click, so signing in sets it off.
    test::desktop_server->set({{"crm",
                                {{"links", "<script>window.addEventListener('load', function () { "
                                           "window.print(); });</script>"}}}});
    test::DesktopData data;
    test::DesktopProgram program(data, *test::desktop_server);
    ASSERT_TRUE(test::sign_in(program, *test::desktop_server)) << program.out().toStdString();

    ASSERT_TRUE(program.wait_for_line(QStringLiteral(
        "[travalto_desktop][INFO] Impression demandée : boîte de dialogue d'impression ouverte")))
        << program.out().toStdString();
    // Kept outside the lambda because the window id found by the last poll is needed to close the
    // dialog. The title may be English or French, depending on the language in use.
    QStringList dialogs;
    ASSERT_TRUE(test::wait_until([&] {
        dialogs = test::find_windows(QStringLiteral("^(Print|Imprimer)"));
        return !dialogs.isEmpty();
    }));
    // Asks the window with this id to close, as a user dismissing the dialog would; the program
    // and its main window must outlive that.
    test::run_tool(QStringLiteral("wmctrl"),
                   {QStringLiteral("-i"), QStringLiteral("-c"), dialogs.front()});
    EXPECT_TRUE(test::wait_until(
        [] { return test::find_windows(QStringLiteral("^(Print|Imprimer)")).isEmpty(); }));
    EXPECT_EQ(program.process().state(), QProcess::Running);
    EXPECT_EQ(test::find_windows(QStringLiteral("^Travalto$")).size(), 1);
}

} // namespace
} // namespace travalto
