// The two diagnostic reports of one template file: a verdict, or everything
// the parser found.  The module's exports Test_ParseFile and
// Test_ParseFileAndDisplayResults print them to standard output.
#pragma once

#include <ostream>
#include <string>

#include "frontend/template_check.h"

namespace CCodeGenerator {

// Each writes to any stream; the module's entry points pass std::cout.  Each
// parses the file once and returns whether it parsed without a diagnostic,
// which is what the text says too.  A template with errors prints its
// failedParseReport, and any other failure its exception's text, except
// std::bad_alloc, which leaves the function.
// With kKeepUntilExit the template is never destroyed (keepUntilExit), for
// a command that ends after its report.
enum class ParsedTemplateAfterward { kDestroy, kKeepUntilExit };
bool parseFileAndReport(const std::string& path, std::ostream& out,
                        ParsedTemplateAfterward afterward = ParsedTemplateAfterward::kDestroy);
bool parseFileAndDisplayResults(
    const std::string& path, std::ostream& out,
    ParsedTemplateAfterward afterward = ParsedTemplateAfterward::kDestroy);

// The text both print for a template with errors, written from the
// records: the diagnosticReport of `path` and the errors, cut as the
// exception of the parse carried it (1023 bytes at most).
std::string failedParseReport(const std::string& path, const TemplateCheckResult& result);

}  // namespace CCodeGenerator
