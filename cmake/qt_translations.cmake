# Qt's own French texts (the standard dialogs' buttons and labels), qtbase_fr.qm, put in the
# translations folder beside a program, where it loads them (core/product_language.cpp) and the
# installer packs them. The file is the same on every system: Debian's qt6-translations-l10n
# has it, so has Qt's own translations folder on Windows.
set(TRAVALTO_QT_TRANSLATIONS /usr/share/qt6/translations/qtbase_fr.qm CACHE FILEPATH
    "Qt's French translation (qtbase_fr.qm) copied beside the program")
if(NOT EXISTS ${TRAVALTO_QT_TRANSLATIONS} AND DEFINED QT6_INSTALL_PREFIX)
    set(TRAVALTO_QT_TRANSLATIONS
        ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_TRANSLATIONS}/qtbase_fr.qm CACHE FILEPATH "" FORCE)
endif()
if(NOT EXISTS ${TRAVALTO_QT_TRANSLATIONS})
    message(FATAL_ERROR "No ${TRAVALTO_QT_TRANSLATIONS}: install Debian's qt6-translations-l10n "
        "(scripts/setup) or set TRAVALTO_QT_TRANSLATIONS")
endif()

include(${CMAKE_CURRENT_LIST_DIR}/beside_program.cmake)

# Puts qtbase_fr.qm in translations/ beside the executable of <target>.
function(travalto_qt_translations target)
    travalto_file_beside_program(${target} qt_translations translations/qtbase_fr.qm
        COMMENT "Qt's French texts"
        DEPENDS ${TRAVALTO_QT_TRANSLATIONS}
        COMMAND ${CMAKE_COMMAND} -E copy ${TRAVALTO_QT_TRANSLATIONS} <OUTPUT>)
endfunction()
