// The program as it ships, but pointed at a given server origin:
//   travalto-update-host <origin> [Qt arguments...]
#include "app/run.h"
#include "config/app_config.h"

#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: travalto-update-host <origin>\n");
        return 2;
    }
    std::vector<char*> qt_args{argv[0]};
    qt_args.insert(qt_args.end(), argv + 2, argv + argc);
    qt_args.push_back(nullptr);
    int qt_argc = static_cast<int>(qt_args.size()) - 1;
    return travalto::run(qt_argc, qt_args.data(), travalto::config_for_origin(argv[1]));
}
