#pragma once

namespace travalto {

class WebWindow;

// window.print() in the window's page opens the system's print dialog; once the user
// confirms, the page is printed with the chosen settings.
void print_on_request(WebWindow& window);

} // namespace travalto
