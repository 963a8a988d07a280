/*
 * Turns a suggested file name into one that can be written to disk, then finds a variant that is
 * not in use. Both functions work on strings alone: the caller's predicate decides what is in use,
 * so the same numbering serves any folder or naming scheme.
 */
#include "shell/download_name.h"

#include <QFileInfo>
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

QString free_download_name(const QString& name, const std::function<bool(const QString&)>& taken) {
    if (!taken(name)) {
        return name;
    }
    const QFileInfo info(name);
    // Only the last extension is set apart: "a.tar.gz" splits into "a.tar" and ".gz", giving
    // "a.tar (1).gz".
    const QString base = info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    // The loop has no upper limit, so the predicate must eventually refuse a candidate.
    for (int number = 1;; ++number) {
        const QString candidate = QStringLiteral("%1 (%2)%3").arg(base).arg(number).arg(suffix);
        if (!taken(candidate)) {
            return candidate;
        }
    }
}

} // namespace travalto
