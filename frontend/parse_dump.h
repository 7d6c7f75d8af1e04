// The two diagnostic entry points: parse one template file and print either a
// verdict or everything the parser found.  Both write to standard output only.
#pragma once

#include <ostream>
#include <string>

extern "C" {
void Test_ParseFile(const char* path);
void Test_ParseFileAndDisplayResults(const char* path);
}

namespace CCodeGenerator {

// The same two operations writing to any stream; the entry points pass
// std::cout.  Each parses the file once and returns whether it parsed without
// a diagnostic, which is what the text says too.
bool parseFileAndReport(const std::string& path, std::ostream& out);
bool parseFileAndDisplayResults(const std::string& path, std::ostream& out);

}  // namespace CCodeGenerator
