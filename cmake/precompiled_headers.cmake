# Precompiled headers: the Qt, QCoro and JSON headers that nearly every source on the
# shell includes, which are most of each file's compile time. GCC accepts a precompiled
# header only under the same code model (-fPIC for libraries, -fPIE for programs), so
# libraries share the one of travalto_shell and programs the one of travalto-desktop.
set(TRAVALTO_PCH_HEADERS
    <algorithm> <chrono> <functional> <map> <memory> <optional> <string> <string_view> <vector>
    <QByteArray> <QCoreApplication> <QImage> <QObject> <QPointer> <QString> <QStringList>
    <QUrl> <QWidget> <QWebEnginePage> <QCoro/QCoroTask> <nlohmann/json.hpp>)

# For a target that links travalto_shell.
function(travalto_precompile target)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
        target_precompile_headers(${target} REUSE_FROM travalto-desktop)
    else()
        target_precompile_headers(${target} REUSE_FROM travalto_shell)
    endif()
endfunction()
