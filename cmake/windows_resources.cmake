# The Windows resources of an executable: version information from the project's version and
# packaging metadata, the application manifest, and the icon group that icotool assembles at build
# time from the six sizes in icons/windows/.
set(TRAVALTO_RC_PRODUCT "Travalto")
set(TRAVALTO_RC_PACKAGE "travalto-desktop")
set(TRAVALTO_RC_COMPANY "Travalto SAS")
set(TRAVALTO_RC_DESCRIPTION "Travalto — application de bureau")
# The legal notice carries the product's licence: the version resource has no field of its own
# for it, and this one is what Explorer shows as the copyright.
set(TRAVALTO_RC_COPYRIGHT "© Travalto SAS. Tous droits réservés. Licence : Propriétaire")
set(TRAVALTO_ICON_SIZES 16 24 32 48 64 256)

function(travalto_windows_resources target)
    set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources)
    set(TRAVALTO_RC_VERSION ${PROJECT_VERSION})
    set(TRAVALTO_RC_VERSION_DOTS
        ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0)
    set(TRAVALTO_RC_VERSION_COMMAS
        ${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0)
    set(TRAVALTO_RC_ICON ${out}/travalto.ico)
    set(TRAVALTO_RC_MANIFEST ${out}/travalto.manifest)
    configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/travalto.manifest.in
        ${TRAVALTO_RC_MANIFEST} @ONLY)
    configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/travalto.rc.in ${out}/travalto.rc @ONLY)

    find_program(TRAVALTO_ICOTOOL icotool REQUIRED)
    set(pictures)
    foreach(size ${TRAVALTO_ICON_SIZES})
        list(APPEND pictures ${PROJECT_SOURCE_DIR}/icons/windows/icon-${size}.png)
    endforeach()
    add_custom_command(OUTPUT ${TRAVALTO_RC_ICON}
        COMMAND ${TRAVALTO_ICOTOOL} --create --bit-depth=32 --output=${TRAVALTO_RC_ICON} ${pictures}
        DEPENDS ${pictures}
        COMMENT "Assembling the icon group of ${target}")
    set_source_files_properties(${out}/travalto.rc PROPERTIES
        OBJECT_DEPENDS "${TRAVALTO_RC_ICON};${TRAVALTO_RC_MANIFEST}")
    target_sources(${target} PRIVATE ${out}/travalto.rc)
    if(MSVC)
        # The manifest is in the resource script; the linker must not add a second one.
        target_link_options(${target} PRIVATE /MANIFEST:NO)
    endif()
endfunction()
