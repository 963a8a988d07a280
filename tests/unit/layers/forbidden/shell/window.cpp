#include "shell/window.h"

#include "page_ops/operations.h"
