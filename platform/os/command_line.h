// The command line and the standard streams of a console program, the same
// on both systems: arguments as UTF-8 text (Linux passes the bytes as they
// are; Windows gives its wide command line, converted), and output that is
// UTF-8 with "\n" line ends.
#pragma once

#include <string>
#include <vector>

namespace kx {

// The arguments after the program name.
std::vector<std::string> CommandLineArguments(int argc, char** argv);

// On Windows: standard output and error in binary mode (no "\r" added, so a
// report is the same bytes on both systems), a console shows UTF-8, and a
// console error stream understands the escape sequences of the progress
// line. Nothing to do on Linux.
void PrepareStandardStreams();

}  // namespace kx
