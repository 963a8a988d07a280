# Runs the web tests: `npm ci` when node_modules is missing, then `node --test` in this folder.
if(NOT EXISTS "${DIR}/node_modules/playwright-core/package.json")
    execute_process(COMMAND ${NPM} ci --no-audit --no-fund
        WORKING_DIRECTORY ${DIR}
        RESULT_VARIABLE npm_result)
    if(NOT npm_result EQUAL 0)
        message(FATAL_ERROR "npm ci failed (${npm_result})")
    endif()
endif()
execute_process(COMMAND ${NODE} --test
    WORKING_DIRECTORY ${DIR}
    RESULT_VARIABLE node_result)
if(NOT node_result EQUAL 0)
    message(FATAL_ERROR "web tests failed (${node_result})")
endif()
