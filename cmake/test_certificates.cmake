# The server double's HTTPS certificate, for every test and bench of this tree: one CA, made and
# trusted by scripts/certs (<dir>/ca, <dir>/certs). Trusting a CA rebuilds the system store's
# hashed links, and a handshake made elsewhere during that rebuild fails: so CTest has the CA
# made before any test starts, and nothing adds one while tests run. A tree whose tests run beside
# another's (scripts/test's GCC tree) takes that tree's certificate instead of adding a CA.
set(TRAVALTO_TEST_CERTS ${PROJECT_BINARY_DIR}/test-certs CACHE PATH
    "Folder of the tests' CA and certificate (default: in the build tree)")
set(TRAVALTO_CERTS_SCRIPT ${PROJECT_SOURCE_DIR}/scripts/certs)
file(WRITE ${PROJECT_BINARY_DIR}/CTestCustom.cmake
    "set(CTEST_CUSTOM_PRE_TEST \"env 'HOME=${TRAVALTO_TEST_CERTS}/home' "
    "'${TRAVALTO_CERTS_SCRIPT}' '${TRAVALTO_TEST_CERTS}/ca' '${TRAVALTO_TEST_CERTS}/certs'\")\n")
