#pragma once

namespace travalto {

// Whether the process has a standard output (error) stream to write to. A Windows graphical
// program started from Explorer has neither: the C runtime gives those streams no descriptor
// (-2), and the C runtime's calls on an invalid descriptor may end the program.
bool has_standard_output();
bool has_standard_error();

// Lines end in LF on standard output as in the file: no CRLF translation on Windows. Only
// where there is a standard output.
void use_binary_standard_output();

} // namespace travalto
