#include "host/commands/dump_json.h"

#include <span>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "host/check/diagnostics_json.h"
#include "host/commands/json_writer.h"

namespace OrvekHost {
namespace {

using CCodeGenerator::CodeConstruct;
using CCodeGenerator::Directive;
using CCodeGenerator::Function;
using CCodeGenerator::LocalVarDecl;
using CCodeGenerator::Parameter;
using CCodeGenerator::SubstitutionList;
using CCodeGenerator::Template;
using CCodeGenerator::TemplateFunction;

// Writes the document's entries in order, reusing one text buffer for the
// texts the constructs make.
class DumpWriter {
 public:
  explicit DumpWriter(std::ostream& out) : json_(out) {}

  void write(const std::string& fileName, const CCodeGenerator::CheckedTemplate& checked);

 private:
  // "line" and "column" of the construct's first token; null for a construct
  // without tokens.
  void position(const CodeConstruct& construct) {
    int line = 0;
    int column = 0;
    try {
      construct.getPosition(line, column);
    } catch (const std::logic_error&) {
      json_.key("line");
      json_.null();
      json_.key("column");
      json_.null();
      return;
    }
    json_.key("line");
    json_.integer(line);
    json_.key("column");
    json_.integer(column);
  }

  void stringMember(std::string_view name, std::string_view value) {
    json_.key(name);
    json_.string(value);
  }

  void directive(const Directive& directive) {
    json_.beginObject();
    stringMember("key", directive.key);
    stringMember("value", directive.valueText());
    // Made by the parser, every directive has the place of its key.
    json_.key("line");
    json_.integer(directive.keyLine);
    json_.key("column");
    json_.integer(directive.keyColumn);
    json_.endObject();
  }

  // The members every construct has; the caller closes the object.
  void constructMembers(const char* kind, const CodeConstruct& construct) {
    json_.beginObject();
    stringMember("kind", kind);
    construct.getName(text_);
    stringMember("name", text_);
    construct.getText(text_);
    stringMember("text", text_);
    position(construct);
  }

  template <typename T>
  void constructs(const char* kind, std::span<const T* const> list) {
    for (const T* construct : list) {
      constructMembers(kind, *construct);
      json_.endObject();
    }
  }

  // INIT or DISCARD code as the dump shows it, without substitutions; null
  // without the directive.
  void codeOrNull(std::string_view name, bool found) {
    json_.key(name);
    if (found)
      json_.string(text_);
    else
      json_.null();
  }

  void parameter(const Parameter& parameter) {
    const SubstitutionList none;
    json_.beginObject();
    stringMember("name", parameter.name);
    stringMember("type", parameter.typeText);
    json_.key("pointerLevel");
    json_.integer(parameter.pointerLevel);
    json_.key("array");
    json_.boolean(parameter.isArray());
    json_.key("output");
    json_.boolean(parameter.isOutput());
    json_.key("directives");
    json_.beginArray();
    for (const Directive* each : parameter.directives) {
      directive(*each);
    }
    json_.endArray();
    codeOrNull("init", parameter.getInitCode(none, text_));
    codeOrNull("discard", parameter.getDiscardCode(none, text_));
    json_.endObject();
  }

  void templateFunction(const TemplateFunction& function) {
    const SubstitutionList none;
    json_.beginObject();
    stringMember("name", function.getName());
    json_.key("inline");
    json_.boolean(function.isInline());
    position(function);
    function.getDeclarationText(text_);
    stringMember("declaration", text_);
    function.getText(text_);
    stringMember("definition", text_);
    json_.key("parameters");
    json_.beginArray();
    for (const Parameter* each : function.parameters) {
      parameter(*each);
    }
    json_.endArray();
    json_.key("localVariables");
    json_.beginArray();
    if (function.isInline()) {
      for (const LocalVarDecl* local : function.localVarDecls) {
        json_.string(local->name);
      }
    }
    json_.endArray();
    if (function.isInline()) {
      function.getLocalVarDeclBlockText(none, text_);
      stringMember("localDeclarations", text_);
      function.getInlineCodeText(none, text_);
      stringMember("inlineCode", text_);
    } else {
      json_.key("localDeclarations");
      json_.null();
      json_.key("inlineCode");
      json_.null();
    }
    json_.endObject();
  }

  JsonWriter json_;
  std::string text_;
};

void DumpWriter::write(const std::string& fileName,
                       const CCodeGenerator::CheckedTemplate& checked) {
  json_.beginObject();
  stringMember("file", fileName);
  json_.key("valid");
  json_.boolean(checked.check.ok);
  json_.key("diagnostics");
  json_.value(diagnosticsJson(fileName, checked.check));
  if (checked.check.ok && checked.parsed != nullptr) {
    const Template& parsed = *checked.parsed;
    json_.key("excludeMode");
    json_.boolean(parsed.inExcludeMode());
    json_.key("directives");
    json_.beginArray();
    for (const Directive* each : parsed.directives()) {
      directive(*each);
    }
    json_.endArray();
    stringMember("prologue", parsed.prologueText());

    // In the order of the text dump's sections.
    json_.key("constructs");
    json_.beginArray();
    constructs("define", parsed.defines());
    constructs("typedef", parsed.typedefs());
    constructs("global", parsed.globalVarDecls());
    for (const Function* utility : parsed.utilityFunctions()) {
      constructMembers("utility", *utility);
      utility->getDeclarationText(text_);
      stringMember("declaration", text_);
      json_.endObject();
    }
    json_.endArray();

    json_.key("templateFunctions");
    json_.beginArray();
    for (const TemplateFunction* each : parsed.templateFunctions()) {
      templateFunction(*each);
    }
    json_.endArray();
  }
  json_.endObject();
  json_.finish();
}

}  // namespace

void writeDumpJson(const std::string& fileName, const CCodeGenerator::CheckedTemplate& checked,
                   std::ostream& out) {
  DumpWriter(out).write(fileName, checked);
}

std::string dumpJsonText(const std::string& fileName,
                         const CCodeGenerator::CheckedTemplate& checked) {
  std::ostringstream text;
  writeDumpJson(fileName, checked, text);
  return std::move(text).str();
}

}  // namespace OrvekHost
