# Runs one web check in this folder: `npm ci` first when node_modules is missing or older than
# package-lock.json, then `node` with ARGS (its arguments joined by "|"), from WORKDIR (default:
# this folder).
if(NOT EXISTS "${DIR}/node_modules/.package-lock.json"
   OR "${DIR}/package-lock.json" IS_NEWER_THAN "${DIR}/node_modules/.package-lock.json")
    execute_process(COMMAND ${NPM} ci --no-audit --no-fund
        WORKING_DIRECTORY ${DIR}
        RESULT_VARIABLE npm_result)
    if(NOT npm_result EQUAL 0)
        message(FATAL_ERROR "npm ci failed (${npm_result})")
    endif()
endif()
if(NOT DEFINED WORKDIR)
    set(WORKDIR ${DIR})
endif()
string(REPLACE "|" ";" args "${ARGS}")
execute_process(COMMAND ${NODE} ${args}
    WORKING_DIRECTORY ${WORKDIR}
    RESULT_VARIABLE node_result)
if(NOT node_result EQUAL 0)
    list(JOIN args " " command)
    message(FATAL_ERROR "node ${command} failed (${node_result})")
endif()
