/*
 * Builds the context of a test that needs no server, titling its one page after the file name:
 * "/crm.html" gives "crm".
 */
#include "support/blank_page_context.h"

namespace travalto::test {

AppContext blank_page_context(const QString& path) {
    AppContext context;
    context.config = config_for_origin("https://127.0.0.1:9");
    context.assets.emplace(path, "<!doctype html><meta charset=utf-8><title>" +
                                     path.mid(1).section(QLatin1Char('.'), 0, 0).toUtf8() +
                                     "</title><body>");
    return context;
}

} // namespace travalto::test
