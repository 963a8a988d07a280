#include "app/run.h"

#include <cstdlib>

int main(int argc, char** argv) {
    const char* origin = std::getenv("TRAVALTO_TEST_SERVER_ORIGIN");
    return travalto::run(
        argc, argv, origin ? travalto::config_for_origin(origin) : travalto::compiled_config());
}
