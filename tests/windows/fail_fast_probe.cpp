#include "core/fatal.h"

// Ends through the program's fail-fast path; the caller checks the exit status.
int main() {
    travalto::fail_fast("Erreur fatale au lancement de Travalto: sonde");
}
