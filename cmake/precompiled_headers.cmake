# Precompiled headers: the standard, Qt Widgets, Qt WebEngine, QCoro and JSON headers that most
# sources include.
set(TRAVALTO_PCH_HEADERS
    <algorithm> <chrono> <functional> <map> <memory> <optional> <string> <string_view> <vector>
    <QByteArray> <QCoreApplication> <QImage> <QObject> <QPointer> <QString> <QStringList>
    <QUrl> <QWidget> <QWebEnginePage> <QCoro/QCoroTask> <nlohmann/json.hpp>)

# With GCC (the Release and Windows builds, the plain build/) the precompiled header is about
# 200 MB with debug information and loading it costs some 3.5 s of CPU per file: it pays only
# for travalto_shell, whose sources nearly all include those headers. GCC also refuses it to a
# target whose Qt module macros (QT_DBUS_LIB, ...) differ, so no other target reuses it.
#
# Clang (the sanitized tests) loads a precompiled header lazily and accepts it where the command
# line only adds macros: three headers, each made once, serve every target of the tree
# (travalto_share_precompiled_header() below), which saves a third to a half of the CPU time of
# most files and 45 % of the whole build's. Clang requires the same position-independence of each
# user: all code is built with -fPIC, as Qt asks of the programs that use it anyway.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    add_compile_options(-fPIC)
endif()

# The precompiled header of travalto_shell: its own under GCC, the shared one under Clang.
function(travalto_precompile_headers target)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        target_precompile_headers(${target} PRIVATE ${TRAVALTO_PCH_HEADERS})
    endif()
endfunction()

# Sets <out> to whether <target> links a library whose name matches <pattern>, directly or
# through the project's libraries.
function(travalto_links target pattern out)
    set(${out} FALSE PARENT_SCOPE)
    get_target_property(libraries ${target} LINK_LIBRARIES)
    get_target_property(interface ${target} INTERFACE_LINK_LIBRARIES)
    foreach(library ${libraries} ${interface})
        if(library MATCHES "${pattern}")
            set(${out} TRUE PARENT_SCOPE)
            return()
        elseif(TARGET ${library} AND NOT library MATCHES "::")
            travalto_links(${library} "${pattern}" links)
            if(links)
                set(${out} TRUE PARENT_SCOPE)
                return()
            endif()
        endif()
    endforeach()
endfunction()

# Under Clang, gives every C++ target below <dir> a shared precompiled header: travalto_pch's to
# those that link Qt, travalto_pch_test's (the same with GoogleTest and the Qt classes that tests
# use most) to the tests among them, travalto_pch_std's (the standard and JSON headers alone) to
# the others, so that the Qt-free libraries stay so and no program refers to Qt's version tag
# without Qt. Called once every target exists.
function(travalto_share_precompiled_header dir)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        return()
    endif()
    if(NOT TARGET travalto_pch)
        set(source ${CMAKE_BINARY_DIR}/travalto_pch.cpp)
        file(CONFIGURE OUTPUT ${source} CONTENT "// The owner of a shared precompiled header.\n")
        set(headers ${TRAVALTO_PCH_HEADERS})
        list(FILTER headers INCLUDE REGEX "^<[a-z_]+>$")
        list(APPEND headers <nlohmann/json.hpp>)
        add_library(travalto_pch_std STATIC ${source})
        target_link_libraries(travalto_pch_std PRIVATE nlohmann_json::nlohmann_json)
        target_precompile_headers(travalto_pch_std PRIVATE ${headers})

        set(libraries Qt6::Widgets QCoro6::Core nlohmann_json::nlohmann_json)
        set(headers ${TRAVALTO_PCH_HEADERS})
        if(TARGET Qt6::WebEngineCore)
            list(APPEND libraries Qt6::WebEngineCore)
        else()
            list(REMOVE_ITEM headers <QWebEnginePage>)
        endif()
        add_library(travalto_pch STATIC ${source})
        target_link_libraries(travalto_pch PRIVATE ${libraries})
        target_precompile_headers(travalto_pch PRIVATE ${headers})

        if(TARGET GTest::gtest)
            add_library(travalto_pch_test STATIC ${source})
            target_link_libraries(travalto_pch_test PRIVATE ${libraries} GTest::gtest)
            target_precompile_headers(travalto_pch_test PRIVATE ${headers} <gtest/gtest.h>
                <QApplication> <QDir> <QFile> <QProcess> <QTemporaryDir> <QTimer>)
        endif()
    endif()
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
        get_target_property(type ${target} TYPE)
        get_target_property(own ${target} PRECOMPILE_HEADERS)
        if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$"
           OR own)
            continue()
        endif()
        travalto_links(${target} "^Qt6::" qt)
        travalto_links(${target} "^GTest::" gtest)
        if(qt AND gtest AND TARGET travalto_pch_test)
            set_target_properties(${target} PROPERTIES PRECOMPILE_HEADERS_REUSE_FROM travalto_pch_test)
        elseif(qt)
            set_target_properties(${target} PROPERTIES PRECOMPILE_HEADERS_REUSE_FROM travalto_pch)
        else()
            set_target_properties(${target} PROPERTIES PRECOMPILE_HEADERS_REUSE_FROM travalto_pch_std)
        endif()
    endforeach()
    get_property(folders DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(folder ${folders})
        travalto_share_precompiled_header(${folder})
    endforeach()
endfunction()
