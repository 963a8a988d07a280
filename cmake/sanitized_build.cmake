# The build of the tests under AddressSanitizer and UndefinedBehaviorSanitizer (scripts/test,
# build-test/), and what makes that build shorter. Its time goes into compiling sanitized code:
# the settings below were measured on a cold build and kept only where they paid. The developer's
# build, the release and the Windows and fuzzing builds keep the defaults.
if(NOT TRAVALTO_SANITIZE)
    return()
endif()

add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
add_link_options(-fsanitize=address,undefined)
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    # Clang 14 cannot emit the function-type check's data beside a coroutine's split parts
    # ("Cannot represent a difference across sections"); GCC has no such check either.
    add_compile_options(-fno-sanitize=function)
endif()

# Line tables only: the sanitizers' stacks still name each frame's file and line, which is all
# this build's debug information serves; full information (types, variables) makes every
# object and the precompiled header larger and costs compile and link time. Debug a test with
# gdb in the plain build/.
add_compile_options(-g1)

# LLVM's linker links the test programs, each against the sanitizers' runtime and Qt WebEngine,
# in less than half the time of the default one (scripts/setup installs it).
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld TRAVALTO_HAVE_LLD)
if(TRAVALTO_HAVE_LLD)
    add_link_options(-fuse-ld=lld)
endif()

# Unity build: each target's sources compiled a few at a time as one file. Under the sanitizers
# most of a file's compile time goes into instrumenting the Qt, JSON and test framework templates
# it instantiates; one unity file instantiates them once for all its sources, which cuts the
# compile time of the libraries and the test programs by about a third. Names in an anonymous
# namespace must therefore be unique within a target (-DCMAKE_UNITY_BUILD=OFF turns it off).
if(NOT DEFINED CMAKE_UNITY_BUILD)
    set(CMAKE_UNITY_BUILD ON)
endif()
