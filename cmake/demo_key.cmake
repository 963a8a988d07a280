# Without an explicit release-signing key the build generates a demo key pair
# with the minisign tool, kept in the build tree: the demo server signs its
# releases with the secret half and the client trusts the public half.
set(TRAVALTO_DEMO_KEY_DIR ${PROJECT_BINARY_DIR}/demo-key)
if(TRAVALTO_UPDATE_PUBKEY STREQUAL "")
    if(NOT EXISTS ${TRAVALTO_DEMO_KEY_DIR}/minisign.pub)
        find_program(MINISIGN minisign REQUIRED)
        file(MAKE_DIRECTORY ${TRAVALTO_DEMO_KEY_DIR})
        execute_process(
            COMMAND ${MINISIGN} -G -W -f -p ${TRAVALTO_DEMO_KEY_DIR}/minisign.pub
                    -s ${TRAVALTO_DEMO_KEY_DIR}/minisign.key
            OUTPUT_QUIET ERROR_QUIET
            RESULT_VARIABLE minisign_result)
        if(NOT minisign_result EQUAL 0)
            message(FATAL_ERROR "minisign could not generate the demo key")
        endif()
    endif()
    # The setting is the Base64 text of the whole public key file, as `base64 -w0` writes it.
    find_program(BASE64 base64 REQUIRED)
    execute_process(
        COMMAND ${BASE64} -w0 ${TRAVALTO_DEMO_KEY_DIR}/minisign.pub
        OUTPUT_VARIABLE encoded
        RESULT_VARIABLE base64_result)
    if(NOT base64_result EQUAL 0 OR encoded STREQUAL "")
        message(FATAL_ERROR "base64 could not encode the demo public key")
    endif()
    set(TRAVALTO_EFFECTIVE_UPDATE_PUBKEY "${encoded}")
else()
    set(TRAVALTO_EFFECTIVE_UPDATE_PUBKEY "${TRAVALTO_UPDATE_PUBKEY}")
endif()
