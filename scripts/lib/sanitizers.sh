# shellcheck shell=bash
# Sourced by the scripts that run programs built with TRAVALTO_SANITIZE=ON: every report fails
# the program that makes it, with its stack; the leaks accepted are those listed, each with its
# reason, in tests/support/sanitizers/leaks.supp.
sanitizers_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
# new_delete_type_mismatch: the web engine's own code deletes objects through a base of another
# size as it discards a closed page (libQt6WebEngineCore, WebContentsAdapter::discard), and ASan
# cannot leave a library out of that check; the compiler's -Wdelete-non-virtual-dtor covers ours.
export ASAN_OPTIONS=detect_leaks=1:check_initialization_order=1:new_delete_type_mismatch=0
export LSAN_OPTIONS=suppressions=$sanitizers_root/tests/support/sanitizers/leaks.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
