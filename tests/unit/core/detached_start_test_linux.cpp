// A detached program gets its arguments as given and a session of its own, so that it outlives
// the program and whatever ends the program's process group; a failure is the system's own text.
#include "platform/detached_start.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <unistd.h>

namespace {

// The file's text once the detached program has renamed it into place; empty after 20 s.
QByteArray text_once_written(const QString& path) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!QFile::exists(path) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(DetachedStart, PassesTheArgumentsAndGivesASessionOfItsOwn) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString result = folder.filePath(QStringLiteral("result"));
    // Writes its argument, then its session's id and its own process id, aside and renamed.
    const QString script = QStringLiteral(
        R"sh(printf '%s\n%s %s\n' "$2" "$(cut -d' ' -f6 /proc/$$/stat)" "$$" >"$1.part" && mv "$1.part" "$1")sh");
    ASSERT_EQ(travalto::start_detached(QStringLiteral("/bin/sh"),
                                       {QStringLiteral("-c"), script, QStringLiteral("sh"), result,
                                        QStringLiteral("un argument « accentué »")}),
              std::nullopt);

    const QList<QByteArray> lines = text_once_written(result).split('\n');
    ASSERT_GE(lines.size(), 2) << "the detached program wrote nothing";
    EXPECT_EQ(QString::fromUtf8(lines[0]), QStringLiteral("un argument « accentué »"));
    const QList<QByteArray> ids = lines[1].split(' ');
    ASSERT_EQ(ids.size(), 2);
    EXPECT_EQ(ids[0], ids[1]) << "it leads a session of its own";
    EXPECT_NE(ids[0].toLong(), static_cast<long>(::getsid(0)));
}

TEST(DetachedStart, FailsWithTheSystemsText) {
    EXPECT_EQ(travalto::start_detached(QStringLiteral("/nonexistent/travalto-installer"), {}),
              QStringLiteral("No such file or directory"));
}
