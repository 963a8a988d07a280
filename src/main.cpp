/*
 * Starts the application with its compiled configuration; run's result becomes the exit code.
 */
#include "app/run.h"

int main(int argc, char** argv) {
    return travalto::run(argc, argv, travalto::compiled_config());
}
