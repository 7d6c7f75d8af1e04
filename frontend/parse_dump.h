// The two diagnostic reports of one template file: a verdict, or everything
// the parser found.  The module's exports Test_ParseFile and
// Test_ParseFileAndDisplayResults print them to standard output.
#pragma once

#include <ostream>
#include <string>

namespace CCodeGenerator {

// Each writes to any stream; the module's entry points pass std::cout.  Each parses the file once and returns whether it parsed without
// a diagnostic, which is what the text says too.
bool parseFileAndReport(const std::string& path, std::ostream& out);
bool parseFileAndDisplayResults(const std::string& path, std::ostream& out);

}  // namespace CCodeGenerator
