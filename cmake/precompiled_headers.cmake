# Precompiled headers for travalto_shell, whose sources nearly all include the Qt Widgets,
# Qt WebEngine, QCoro and JSON headers. With GCC and debug information the precompiled
# header is about 200 MB and loading it costs some 3.5 s of CPU per file: it pays for files
# that include those headers (about 3 s saved each), not for small ones. GCC also refuses it
# to a target whose Qt module macros (QT_DBUS_LIB, ...) differ, so no other target reuses it.
# With Clang, which compiles the sanitized tests, the target takes 22 s of CPU with it, 30 without.
set(TRAVALTO_PCH_HEADERS
    <algorithm> <chrono> <functional> <map> <memory> <optional> <string> <string_view> <vector>
    <QByteArray> <QCoreApplication> <QImage> <QObject> <QPointer> <QString> <QStringList>
    <QUrl> <QWidget> <QWebEnginePage> <QCoro/QCoroTask> <nlohmann/json.hpp>)
