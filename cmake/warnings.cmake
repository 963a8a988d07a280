# The project's warning policy. Warnings are errors for development and CI (scripts/build turns
# the option on); packagers building a release with another compiler get the warnings only.
option(TRAVALTO_WARNINGS_AS_ERRORS "Treat compiler warnings as errors" OFF)

# Applies the project's warning policy to one of its own targets.
function(travalto_warnings target)
    if(MSVC)
        target_compile_options(${target} PRIVATE /W4 /permissive- /utf-8)
        if(TRAVALTO_WARNINGS_AS_ERRORS)
            target_compile_options(${target} PRIVATE /WX)
        endif()
    else()
        target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow
            -Wnon-virtual-dtor -Wold-style-cast -Wcast-align -Woverloaded-virtual)
        if(TRAVALTO_WARNINGS_AS_ERRORS)
            target_compile_options(${target} PRIVATE -Werror)
        endif()
    endif()
endfunction()

# A unity build (the sanitized tests, and the test command's Release and Windows builds: see
# scripts/test) compiles a target's sources a few at a time as one file. GCC then takes each
# source for a header and warns that a type there (a coroutine's frame, say) holds one of the
# source's own anonymous namespace: true of any source, and harmless. Called once
# CMAKE_UNITY_BUILD is settled.
macro(travalto_unity_build_warnings)
    if(CMAKE_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        add_compile_options(-Wno-subobject-linkage)
    endif()
endmacro()
