# Makes a file at <relative> beside the executable of <target>, before the target builds:
#   travalto_file_beside_program(<target> <name> <relative> COMMENT <text> DEPENDS <files...>
#                                COMMAND <command...>)
# <OUTPUT> in the command stands for the file's path; its folder is made first. <name> names the
# step's target (<target>_<name>).
function(travalto_file_beside_program target name relative)
    cmake_parse_arguments(PARSE_ARGV 3 arg "" "COMMENT" "DEPENDS;COMMAND")
    get_target_property(folder ${target} RUNTIME_OUTPUT_DIRECTORY)
    if(NOT folder)
        get_target_property(folder ${target} BINARY_DIR)
    endif()
    set(output ${folder}/${relative})
    get_filename_component(output_folder ${output} DIRECTORY)
    list(TRANSFORM arg_COMMAND REPLACE "<OUTPUT>" "${output}")
    add_custom_command(OUTPUT ${output}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${output_folder}
        COMMAND ${arg_COMMAND}
        DEPENDS ${arg_DEPENDS}
        COMMENT "${arg_COMMENT} beside ${target}"
        VERBATIM)
    add_custom_target(${target}_${name} DEPENDS ${output})
    add_dependencies(${target} ${target}_${name})
endfunction()
