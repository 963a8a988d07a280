#include "support/x11_probe.h"

#include <QProcess>
#include <QRegularExpression>

namespace travalto::test {

QString run_tool(const QString& program, const QStringList& arguments, int timeout_ms) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(timeout_ms)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

QStringList find_windows(const QString& title_regex) {
    return run_tool(QStringLiteral("xdotool"),
                    {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                     QStringLiteral("--name"), title_regex})
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QRect x11_geometry(const QString& window_id) {
    const QString info = run_tool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window_id});
    auto number = [&](const char* label) {
        const QRegularExpression pattern(
            QStringLiteral("%1:\\s+(-?\\d+)").arg(QLatin1String(label)));
        return pattern.match(info).captured(1).toInt();
    };
    return {number("Absolute upper-left X"), number("Absolute upper-left Y"), number("Width"),
            number("Height")};
}

QStringList x11_net_wm_state(const QString& window_id) {
    const QString line = x11_property(window_id, QStringLiteral("_NET_WM_STATE"));
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    if (equals < 0) {
        return {};
    }
    QStringList atoms = line.mid(equals + 1).split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (QString& atom : atoms) {
        atom = atom.trimmed();
    }
    return atoms;
}

QString x11_property(const QString& window_id, const QString& property) {
    // In a UTF-8 locale xprop prints UTF8_STRING text as it is, not as octal escapes.
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral("xprop"), {QStringLiteral("-id"), window_id, property});
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

QSize x11_screen_size() {
    const QString info = run_tool(QStringLiteral("xwininfo"), {QStringLiteral("-root")});
    auto number = [&](const char* label) {
        const QRegularExpression pattern(QStringLiteral("%1:\\s+(\\d+)").arg(QLatin1String(label)));
        return pattern.match(info).captured(1).toInt();
    };
    return {number("Width"), number("Height")};
}

} // namespace travalto::test
