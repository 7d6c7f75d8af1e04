#include "frontend/parse_dump.h"

#include <exception>
#include <new>
#include <span>
#include <sstream>
#include <utility>

#include "model/template.h"

namespace CCodeGenerator {
namespace {

// Has no line break of its own; openSection and closeSection add it.
const std::string kStars(80, '*');

// Both texts end with their own line feed, so the functions that write them add none after them.
struct SectionTitles {
  const char* start;
  const char* end;
};

constexpr SectionTitles kDirectivesSection = {
    "************************ CODE GENERATION DIRECTIVES START **********************\n",
    "************************* CODE GENERATION DIRECTIVES END ***********************\n"};
constexpr SectionTitles kPrologueSection = {
    "******************************** PROLOGUE START ********************************\n",
    "********************************* PROLOGUE END *********************************\n"};
constexpr SectionTitles kPreprocessorSection = {
    "************************* PREPROCESSOR DIRECTIVES START ************************\n",
    "************************** PREPROCESSOR DIRECTIVES END *************************\n"};
constexpr SectionTitles kTypedefsSection = {
    "********************************* TYPEDEFS START *******************************\n",
    "********************************** TYPEDEFS END ********************************\n"};
constexpr SectionTitles kGlobalsSection = {
    "***************************** GLOBAL VARIABLES START ***************************\n",
    "****************************** GLOBAL VARIABLES END ****************************\n"};
constexpr SectionTitles kTemplatesSection = {
    "*************************** TEMPLATE FUNCTIONS START ***************************\n",
    "**************************** TEMPLATE FUNCTIONS END ****************************\n"};
constexpr SectionTitles kUtilitiesSection = {
    "**************************** UTILITY FUNCTIONS START ***************************\n",
    "***************************** UTILITY FUNCTIONS END ****************************\n"};

void openSection(std::ostream& out, const SectionTitles& titles) {
  out << "\n\n" << kStars << '\n' << titles.start << kStars << '\n';
}

// Most sections close with a blank line pair first; the prologue and the
// template functions close right after their last text.
void closeSection(std::ostream& out, const SectionTitles& titles, bool leadingBreaks = true) {
  if (leadingBreaks)
    out << "\n\n";
  out << kStars << '\n' << titles.end << kStars << '\n';
}

void writeBlock(std::ostream& out, const CodeConstruct& construct) {
  std::string name;
  std::string text;
  construct.getName(name);
  construct.getText(text);
  out << name << "\n***** START *****\n" << text << "\n***** END *****\n";
}

// Writes every construct of one list.
template <typename T>
void writeBlocks(std::ostream& out, std::span<const T* const> constructs) {
  for (const T* construct : constructs) {
    writeBlock(out, *construct);
  }
}

void writeParameters(std::ostream& out, const TemplateFunction& function) {
  const SubstitutionList none;
  out << "\n***** START PARAMETERS *****\n";
  for (const Parameter* parameter : function.parameters) {
    std::string code;
    out << parameter->name;
    if (parameter->isOutput())
      out << "\n output \n";
    if (parameter->isArray())
      out << "\n array \n";
    out << "\n***** START INIT *****\n";
    if (parameter->getInitCode(none, code))
      out << code;
    out << "\n***** END INIT *****\n";
    out << "\n***** START DISCARD *****\n";
    if (parameter->getDiscardCode(none, code))
      out << code;
    out << "\n***** END DISCARD *****\n";
  }
  out << "\n***** END PARAMETERS *****\n";
}

void writeTemplateFunction(std::ostream& out, const TemplateFunction& function) {
  const SubstitutionList none;
  std::string text;
  function.getName(text);
  out << text;
  if (function.isInline())
    out << "\n inline \n";
  function.getDeclarationText(text);
  out << "\n***** START DECL *****\n" << text << "\n***** END DECL *****\n";
  function.getText(text);
  out << "\n***** START DEF *****\n" << text << "\n***** END DEF *****\n";
  if (function.isInline()) {
    function.getLocalVarDeclBlockText(none, text);
    out << "\n***** START LOCAL VAR DECLS BLOCK *****\n"
        << text << "\n***** END LOCAL VAR DECLS BLOCK *****\n";
    function.getInlineCodeText(none, text);
    out << "\n***** START INLINE CODE *****\n" << text << "\n***** END INLINE CODE *****\n";
  }
  writeParameters(out, function);
  if (function.isInline()) {
    out << "\n***** START LOCAL VAR DECLS *****\n";
    for (const LocalVarDecl* local : function.localVarDecls) {
      out << local->name;
    }
    out << "\n***** END LOCAL VAR DECLS *****\n";
  }
}

void writeDump(std::ostream& out, const Template& parsed) {
  openSection(out, kDirectivesSection);
  for (const Directive* directive : parsed.directives()) {
    out << directive->key << '\t' << directive->valueText() << '\n';
  }
  closeSection(out, kDirectivesSection);

  openSection(out, kPrologueSection);
  out << parsed.prologueText();
  closeSection(out, kPrologueSection, false);

  openSection(out, kPreprocessorSection);
  writeBlocks(out, parsed.defines());
  closeSection(out, kPreprocessorSection);

  openSection(out, kTypedefsSection);
  writeBlocks(out, parsed.typedefs());
  closeSection(out, kTypedefsSection);

  openSection(out, kGlobalsSection);
  writeBlocks(out, parsed.globalVarDecls());
  closeSection(out, kGlobalsSection);

  openSection(out, kTemplatesSection);
  for (const TemplateFunction* function : parsed.templateFunctions()) {
    writeTemplateFunction(out, *function);
  }
  closeSection(out, kTemplatesSection, false);

  openSection(out, kUtilitiesSection);
  writeBlocks(out, parsed.utilityFunctions());
  closeSection(out, kUtilitiesSection);
}

// Parses the file once and lets `onSuccess` write its text; a template with
// errors gets its report instead, as the exception of the parse carried it,
// and any other failure but running out of memory the exception's text, with
// nothing added and nothing of a partial text.  True if the file parsed.
template <typename OnSuccess>
bool parseAndReport(const std::string& path, std::ostream& out, ParsedTemplateAfterward afterward,
                    OnSuccess onSuccess) {
  std::ostringstream text;
  bool parsed = false;
  try {
    CheckedTemplate checked = checkTemplate(path, TemplateWarnings::kSkip);
    parsed = checked.check.ok;
    if (parsed)
      onSuccess(*checked.parsed, text);
    else
      text << failedParseReport(path, checked.check);
    if (afterward == ParsedTemplateAfterward::kKeepUntilExit)
      keepUntilExit(std::move(checked.parsed));
  } catch (const std::bad_alloc&) {
    throw;  // the caller's to report, in its own words
  } catch (const std::exception& error) {
    out << error.what();
    out.flush();
    return parsed;
  }
  out << text.view();
  out.flush();
  return parsed;
}

}  // namespace

// Builds the whole report first and then cuts it by the exception class's own rule, so the limit
// is not repeated here. A report of 1286 bytes, for instance, comes back as its first 1023.
std::string failedParseReport(const std::string& path, const TemplateCheckResult& result) {
  return std::string(CCodeGenException::carriedText(diagnosticReport(path, result.diagnostics)));
}

bool parseFileAndReport(const std::string& path, std::ostream& out,
                        ParsedTemplateAfterward afterward) {
  return parseAndReport(path, out, afterward,
                        [](const Template&, std::ostream& text) { text << "No parse errors\n"; });
}

bool parseFileAndDisplayResults(const std::string& path, std::ostream& out,
                                ParsedTemplateAfterward afterward) {
  return parseAndReport(path, out, afterward, [](const Template& parsed, std::ostream& text) {
    writeDump(text, parsed);
  });
}

}  // namespace CCodeGenerator
