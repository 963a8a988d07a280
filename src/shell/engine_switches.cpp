#include "shell/engine_switches.h"

#include "logging/log.h"

#include <QSet>

namespace travalto {

namespace {

constexpr const char* flags_variable = "QTWEBENGINE_CHROMIUM_FLAGS";

// Switches that grant camera, microphone or screen capture without the page asking the shell,
// that turn off the same-origin policy, certificate checks or site isolation, or that let another
// process drive the engine.
const QSet<QString>& refused_names() {
    static const QSet<QString> names = {
        QStringLiteral("use-fake-ui-for-media-stream"),
        QStringLiteral("auto-accept-camera-and-microphone-capture"),
        QStringLiteral("auto-accept-this-tab-capture"),
        QStringLiteral("auto-select-desktop-capture-source"),
        QStringLiteral("auto-select-tab-capture-source-by-title"),
        QStringLiteral("auto-select-window-capture-source-by-title"),
        QStringLiteral("enable-usermedia-screen-capturing"),
        QStringLiteral("allow-http-screen-capture"),
        QStringLiteral("disable-web-security"),
        QStringLiteral("allow-running-insecure-content"),
        QStringLiteral("unsafely-treat-insecure-origin-as-secure"),
        QStringLiteral("ignore-certificate-errors"),
        QStringLiteral("ignore-certificate-errors-spki-list"),
        QStringLiteral("disable-site-isolation-trials"),
        QStringLiteral("allow-file-access-from-files"),
        QStringLiteral("reduce-security-for-testing"),
        QStringLiteral("remote-debugging-port"),
        QStringLiteral("remote-debugging-pipe"),
        QStringLiteral("remote-debugging-address"),
        QStringLiteral("remote-allow-origins"),
    };
    return names;
}

// Splits the variable as Qt WebEngine does: on spaces, a double quote toggling a quoted part
// (spaces kept, quotes dropped).
QStringList split_like_the_engine(const QString& text) {
    QStringList words;
    QString word;
    bool quoted = false;
    bool in_word = false;
    for (const QChar c : text) {
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
            in_word = true;
        } else if (c == QLatin1Char(' ') && !quoted) {
            if (in_word && !word.isEmpty()) {
                words << word;
            }
            word.clear();
            in_word = false;
        } else {
            word += c;
            in_word = true;
        }
    }
    if (!word.isEmpty()) {
        words << word;
    }
    return words;
}

// The switch's name as the engine matches it: without its prefix and value, in lower case.
// Anything else (a bare "--", an argument) gives an empty name.
QString switch_name(const QString& word) {
    qsizetype start = 0;
    if (word.startsWith(QLatin1String("--"))) {
        start = 2;
    } else if (word.startsWith(QLatin1Char('-')) || word.startsWith(QLatin1Char('/'))) {
        start = 1;
    }
    if (start == 0) {
        return {};
    }
    const qsizetype equals = word.indexOf(QLatin1Char('='), start);
    return word.mid(start, equals < 0 ? -1 : equals - start).toLower();
}

bool is_refused(const QString& word) {
    return refused_names().contains(switch_name(word));
}

QString joined(const QStringList& words) {
    QStringList written;
    for (const QString& word : words) {
        written << (word.contains(QLatin1Char(' ')) ? QLatin1Char('"') + word + QLatin1Char('"')
                                                    : word);
    }
    return written.join(QLatin1Char(' '));
}

} // namespace

EngineSwitches engine_switches(const QString& configured, const QString& inherited) {
    EngineSwitches result;
    QStringList kept;
    for (const QString& word : split_like_the_engine(inherited)) {
        // A bare "--" would turn every switch after it, the configured ones too, into arguments.
        if (is_refused(word) || word == QLatin1String("--")) {
            result.refused << word;
        } else {
            kept << word;
        }
    }
    for (const QString& word : split_like_the_engine(configured)) {
        if (switch_name(word) != QLatin1String("use-fake-ui-for-media-stream")) {
            kept << word;
        }
    }
    result.flags = joined(kept);
    return result;
}

QStringList install_engine_switches(const std::string& configured) {
    const EngineSwitches switches =
        engine_switches(QString::fromStdString(configured), qEnvironmentVariable(flags_variable));
    // Once set, the engine ignores switches on the program's own command line.
    qputenv(flags_variable, switches.flags.toLocal8Bit());
    return switches.refused;
}

void log_refused_engine_switches(const QStringList& refused) {
    for (const QString& word : refused) {
        log_warn(QStringLiteral("Option Chromium héritée ignorée : %1").arg(word));
    }
}

} // namespace travalto
