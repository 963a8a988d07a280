#include "shell/download_name.h"

#include <QRegularExpression>
#include <QStringList>

namespace travalto {

namespace {

const QString fallback_name = QStringLiteral("téléchargement");

bool reserved_device_name(const QString& name) {
    static const QRegularExpression reserved(
        QStringLiteral("^(con|prn|aux|nul|com[0-9¹²³]|lpt[0-9¹²³])$"),
        QRegularExpression::CaseInsensitiveOption);
    // Windows reserves the device names whatever the extension: "nul.txt" is the device.
    return reserved.match(name.section(QLatin1Char('.'), 0, 0).trimmed()).hasMatch();
}

bool fits(const QString& name) {
    return name.size() <= longest_file_name && name.toUtf8().size() <= longest_file_name;
}

// `base` followed by `rest`, the end of `base` cut, whole code points at a time, until the name
// fits; a cut base loses the spaces and dots it then ends with, which Windows would drop from
// the end of a name.
QString shortened(const QString& base, const QString& rest) {
    if (fits(base + rest)) {
        return base + rest;
    }
    qsizetype end = base.size();
    do {
        --end;
        if (end > 0 && base.at(end).isLowSurrogate() && base.at(end - 1).isHighSurrogate()) {
            --end;
        }
    } while (end > 0 && !fits(base.left(end) + rest));
    QString kept = base.left(end);
    while (kept.size() > 1 &&
           (kept.endsWith(QLatin1Char(' ')) || kept.endsWith(QLatin1Char('.')))) {
        kept.chop(1);
    }
    return kept + rest;
}

} // namespace

QString safe_download_name(const QString& suggested) {
    // Only the last part of a path is a name.
    QString name = suggested.section(QRegularExpression(QStringLiteral("[/\\\\]")), -1);
    QString kept;
    for (const QChar c : name) {
        // Format characters such as the right-to-left override are invisible yet change how a name
        // reads. Each refused character becomes one underscore: "a:b?.txt" gives "a_b_.txt".
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format ||
            QStringLiteral("<>:\"|?*").contains(c)) {
            kept += QLatin1Char('_');
        } else {
            kept += c;
        }
    }
    // Windows drops trailing dots and spaces; leading dots make hidden files elsewhere.
    kept = kept.trimmed();
    while (kept.endsWith(QLatin1Char('.')) || kept.endsWith(QLatin1Char(' '))) {
        kept.chop(1);
    }
    while (kept.startsWith(QLatin1Char('.'))) {
        kept.remove(0, 1);
    }
    // A name made only of dots, such as "...", ends up empty here.
    if (kept.isEmpty()) {
        return fallback_name;
    }
    // This check follows the stripping, which can expose a device name: ".con" becomes "con", then
    // "_con".
    if (reserved_device_name(kept)) {
        kept.prepend(QLatin1Char('_'));
    }
    return kept;
}

QString free_download_name(const QString& name, const std::function<bool(const QString&)>& taken,
                           const QString& tail) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot > 0 ? name.left(dot) : name;
    const QString extension = dot > 0 ? name.mid(dot) : QString();
    const QString first_character =
        base.left(!base.isEmpty() && base.at(0).isHighSurrogate() ? 2 : 1);
    for (int number = 0;; ++number) {
        const QString numbered = number == 0 ? QString() : QStringLiteral(" (%1)").arg(number);
        const QString candidate = fits(first_character + numbered + extension + tail)
                                      ? shortened(base, numbered + extension + tail)
                                      : shortened(name, numbered + tail);
        if (!taken(candidate)) {
            return candidate;
        }
    }
}

} // namespace travalto
