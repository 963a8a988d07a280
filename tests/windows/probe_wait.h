#pragma once

#include <windows.h>

// Polls a condition every 100 ms for up to 30 s; whether it came true.
inline bool wait_for(auto condition) {
    for (int tries = 0; tries < 300; ++tries) {
        if (condition()) {
            return true;
        }
        Sleep(100);
    }
    return false;
}
