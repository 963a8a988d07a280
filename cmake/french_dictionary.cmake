# The French dictionary of the web engine's spell checker, converted at build time from the
# Hunspell dictionary of Debian's hunspell-fr with the engine's own converter. The engine looks
# for <language>.bdic in the qtwebengine_dictionaries folder beside the executable; the program
# asks for the language fr-FR (shell/web_host.cpp).
set(TRAVALTO_FRENCH_HUNSPELL /usr/share/hunspell/fr_FR.dic CACHE FILEPATH
    "The French Hunspell dictionary (.dic, its .aff beside it) that fr-FR.bdic is made from")
get_filename_component(french_hunspell_dir ${TRAVALTO_FRENCH_HUNSPELL} DIRECTORY)
get_filename_component(french_hunspell_name ${TRAVALTO_FRENCH_HUNSPELL} NAME_WE)
set(TRAVALTO_FRENCH_HUNSPELL_AFFIXES ${french_hunspell_dir}/${french_hunspell_name}.aff)
if(NOT EXISTS ${TRAVALTO_FRENCH_HUNSPELL} OR NOT EXISTS ${TRAVALTO_FRENCH_HUNSPELL_AFFIXES})
    message(FATAL_ERROR "No French Hunspell dictionary at ${TRAVALTO_FRENCH_HUNSPELL} (and its "
        ".aff beside it): install Debian's hunspell-fr (scripts/setup) or set TRAVALTO_FRENCH_HUNSPELL")
endif()

include(${CMAKE_CURRENT_LIST_DIR}/beside_program.cmake)

# Puts fr-FR.bdic in qtwebengine_dictionaries beside the executable of <target>.
function(travalto_french_dictionary target)
    travalto_file_beside_program(${target} french_dictionary qtwebengine_dictionaries/fr-FR.bdic
        COMMENT "French dictionary of the spell checker"
        DEPENDS ${TRAVALTO_FRENCH_HUNSPELL} ${TRAVALTO_FRENCH_HUNSPELL_AFFIXES}
        COMMAND Qt6::qwebengine_convert_dict ${TRAVALTO_FRENCH_HUNSPELL} <OUTPUT>)
endfunction()
