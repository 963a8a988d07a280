#include "shell/web_window.h"

#include <QWebEnginePage>
