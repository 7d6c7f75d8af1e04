#include "frontend/template_lint.h"

#include <algorithm>
#include <optional>
#include <tuple>

#include "model/spelling_suggestion.h"
#include "model/value_fit.h"

namespace CCodeGenerator {
namespace {

// The keys the generator looks up in the file-level directive lists.
const std::vector<std::string>& fileLevelKeys() {
  static const std::vector<std::string> keys = {
      DirectiveKey::kExcludeUnreferencedConstructs,
      DirectiveKey::kErrorType,
      DirectiveKey::kErrorVarName,
      DirectiveKey::kErrorInit,
      DirectiveKey::kErrorMacro,
      DirectiveKey::kErrorLabel,
      DirectiveKey::kAutoGenArraySizeParams,
      DirectiveKey::kBeforeGeneratedFunctionComment,
      DirectiveKey::kAfterGeneratedFunctionComment,
      DirectiveKey::kHeaderFileComment,
      DirectiveKey::kAddToIncludeBefore,
      DirectiveKey::kAddToIncludeAfter,
  };
  return keys;
}

// The keys the generator looks up in the directive list after a parameter.
const std::vector<std::string>& parameterKeys() {
  static const std::vector<std::string> keys = {
      DirectiveKey::kOut,          DirectiveKey::kArraySize, DirectiveKey::kSizeParam,
      DirectiveKey::kInitialValue, DirectiveKey::kInit,      DirectiveKey::kDiscard,
      DirectiveKey::kEnum,         DirectiveKey::kTm,
  };
  return keys;
}

bool contains(const std::vector<std::string>& keys, const std::string& key) {
  return std::find(keys.begin(), keys.end(), key) != keys.end();
}

TemplateWarning warningAt(int32_t line, int32_t column, const std::string& message) {
  return {true, line, column, message};
}

std::string quoted(const std::string& text) {
  return "\"" + text + "\"";
}

// A key that does nothing where it stands: unknown, or of the other kind of
// list.  A misspelt key is compared with the keys of its own kind of list
// first, then with the others, whose own warning then says where they belong.
void lintDirective(const Directive& directive, bool onParameter,
                   std::vector<TemplateWarning>& warnings) {
  const std::vector<std::string>& own = onParameter ? parameterKeys() : fileLevelKeys();
  const std::vector<std::string>& other = onParameter ? fileLevelKeys() : parameterKeys();
  const std::string& key = directive.key;
  if (contains(own, key))
    return;
  std::string message;
  if (contains(other, key)) {
    message = onParameter
                  ? quoted(key) + " is a file-level directive and is ignored on a parameter"
                  : quoted(key) +
                        " is a parameter directive and is ignored in a file-level directive list";
  } else {
    message = "unknown directive " + quoted(key) + " is ignored";
    std::optional<std::string> suggestion = closestName(key, own);
    if (!suggestion)
      suggestion = closestName(key, other);
    if (suggestion)
      message += "; did you mean " + quoted(*suggestion) + "?";
  }
  warnings.push_back(warningAt(directive.keyLine, directive.keyColumn, message));
}

// The code of an inline template is copied into the generated function; a
// `return` there leaves that function.  Code after the error label is not
// copied, so a `return` there is harmless.
void lintInlineBody(const Template& parsed, const TemplateFunction& function,
                    std::vector<TemplateWarning>& warnings) {
  std::vector<TokenIndexRange> copied = function.localVarDeclRanges;
  copied.push_back(function.inlineCodeRange);
  for (const auto& [first, end] : copied) {
    for (uint32_t i = first; i < end; ++i) {
      const Token& token = (*function.fileTokens)[i];
      if (token.kind == TokenKind::KeywordReturn) {
        const TextPosition position = parsed.positionOf(token);
        warnings.push_back(warningAt(
            position.line, position.column,
            "\"return\" in the inline template " + function.getName() +
                ": its code is copied into the generated function, which returns the error "
                "type, so leaving early skips the remaining steps and their clean-up"));
      }
    }
  }
}

// A directive list in a template function's prototype: only the lists in
// its definition are read, so this one would silently do nothing.
void lintPrototypeDirectives(const Template& parsed, const TemplateFunction& function,
                             std::vector<TemplateWarning>& warnings) {
  for (const Token& token : function.declarationTokens) {
    if (token.kind != TokenKind::StartDirective)
      continue;
    const TextPosition position = parsed.positionOf(token);
    warnings.push_back(warningAt(position.line, position.column,
                                 "a directive list in the prototype of " + function.getName() +
                                     " is not read: write it on the parameter in the "
                                     "definition"));
  }
}

// Words of C, and names of its standard headers that templates use as if C
// had them, which a directive's value may hold without a declaration.
bool isKnownWord(std::string_view word) {
  static const std::vector<std::string_view> kWords = {
      "char",    "short",    "int",      "long",      "float",     "double",  "void",
      "signed",  "unsigned", "_Bool",    "const",     "volatile",  "struct",  "union",
      "enum",    "sizeof",   "NULL",     "size_t",    "ptrdiff_t", "bool",    "true",
      "false",   "int8_t",   "uint8_t",  "int16_t",   "uint16_t",  "int32_t", "uint32_t",
      "int64_t", "uint64_t", "intptr_t", "uintptr_t",
  };
  return std::find(kWords.begin(), kWords.end(), word) != kWords.end();
}

std::vector<std::string> parameterNames(const TemplateFunction& function) {
  std::vector<std::string> names;
  for (const Parameter* parameter : function.parameters)
    names.push_back(parameter->name);
  return names;
}

bool namesAParameter(const TemplateFunction& function, std::string_view name) {
  for (const Parameter* parameter : function.parameters) {
    if (parameter->name == name)
      return true;
  }
  return false;
}

TemplateWarning warningAt(const Directive& directive, const std::string& message) {
  return warningAt(directive.keyLine, directive.keyColumn, message);
}

// The identifiers of an ARRAY_SIZE that name nothing the generated code
// sees: no parameter of the function, nothing the template or a header
// beside it declares.
void lintArraySize(const TemplateFunction& function, const Parameter& parameter,
                   const DeclaredNames& declared, std::vector<TemplateWarning>& warnings) {
  const Directive* size = parameter.arraySizeDirective();
  if (size == nullptr)
    return;
  for (const Token& token : size->valueTokens) {
    const std::string_view name = token.text;
    if (token.kind != TokenKind::Identifier || isKnownWord(name) ||
        namesAParameter(function, name) || declared.anywhere(name))
      continue;
    std::string message = "ARRAY_SIZE of " + quoted(parameter.name) + " names " +
                          quoted(std::string(name)) + ", which is no parameter of " +
                          quoted(function.getName()) +
                          ", and which neither the template nor a header beside it declares";
    if (const std::optional<std::string> closest =
            closestName(std::string(name), parameterNames(function)))
      message += "; did you mean " + quoted(*closest) + "?";
    warnings.push_back(warningAt(*size, message));
  }
}

void lintSizeParam(const TemplateFunction& function, const Parameter& parameter,
                   std::vector<TemplateWarning>& warnings) {
  const Directive* size = parameter.sizeParamDirective();
  if (size == nullptr)
    return;
  const std::string name(size->valueText());
  if (namesAParameter(function, name))
    return;
  std::string message = "SIZE_PARAM of " + quoted(parameter.name) + " names " + quoted(name) +
                        ", which is no parameter of " + quoted(function.getName());
  if (const std::optional<std::string> closest = closestName(name, parameterNames(function)))
    message += "; did you mean " + quoted(*closest) + "?";
  warnings.push_back(warningAt(*size, message));
}

// OUT makes the step pass the parameter's address, or an array as it is.
void lintOut(const Parameter& parameter, std::vector<TemplateWarning>& warnings) {
  const Directive* out = parameter.directive(DirectiveKey::kOut);
  if (out == nullptr || parameter.isArray() || parameter.pointerLevel > 0)
    return;
  warnings.push_back(warningAt(*out, "OUT makes " + quoted(parameter.name) +
                                         " an output that the step passes by its address, but "
                                         "it is declared " +
                                         declaredTypeText(parameter) +
                                         ", which is neither a pointer nor an array"));
}

// TM initialises a structure with nine int fields; a type C defines as
// something else cannot take it.  A typedef name may be such a structure.
void lintTimeStamp(const Parameter& parameter, std::vector<TemplateWarning>& warnings) {
  const Directive* stamp = parameter.directive(DirectiveKey::kTm);
  if (stamp == nullptr)
    return;
  const ParameterCType type = cTypeOf(parameter);
  if (type.dimensions == 0 && (type.base == ParameterCType::Base::kAggregate ||
                               type.base == ParameterCType::Base::kUnknown))
    return;
  warnings.push_back(warningAt(*stamp, "TM makes " + quoted(parameter.name) +
                                           " a time stamp, a structure of nine int fields such "
                                           "as struct tm, but it is declared " +
                                           declaredTypeText(parameter)));
}

// The names of ERROR_TYPE, ERROR_MACRO and ERROR_INIT reach the generated
// function; the template itself, or a header beside it, should declare them.
void lintErrorDirectives(const Template& parsed, const DeclaredNames& declared,
                         std::vector<TemplateWarning>& warnings) {
  for (const char* key :
       {DirectiveKey::kErrorType, DirectiveKey::kErrorMacro, DirectiveKey::kErrorInit}) {
    const Directive* directive = parsed.directive(key);
    if (directive == nullptr)
      continue;
    for (const Token& token : directive->valueTokens) {
      const std::string_view name = token.text;
      if (token.kind != TokenKind::Identifier || isKnownWord(name) || declared.anywhere(name))
        continue;
      warnings.push_back(warningAt(
          *directive, std::string(key) + " names " + quoted(std::string(name)) +
                          ", which neither the template nor a header beside it declares; the "
                          "generated function uses it, so another header must"));
    }
  }
}

void sortBySourcePosition(std::vector<TemplateWarning>& warnings) {
  std::stable_sort(warnings.begin(), warnings.end(),
                   [](const TemplateWarning& a, const TemplateWarning& b) {
                     return std::make_tuple(a.hasPosition, a.line, a.column) <
                            std::make_tuple(b.hasPosition, b.line, b.column);
                   });
}

}  // namespace

std::optional<TemplateWarning> memcpyWarning(const Parameter& parameter,
                                             const DeclaredNames& declared) {
  if (!parameter.copiesWithMemcpy() || declared.includesSystemHeader("string.h"))
    return std::nullopt;
  return warningAt(*parameter.arraySizeDirective(),
                   "the generated function copies the output array " + quoted(parameter.name) +
                       " with memcpy, since it has an ARRAY_SIZE, but the template does not "
                       "include <string.h>, which declares memcpy");
}

std::vector<TemplateWarning> lintTemplateAlone(const Template& parsed) {
  std::vector<TemplateWarning> warnings = lintTemplate(parsed);
  // A file without a template function has its own warning.
  std::vector<std::string> missing;
  for (const char* key : {DirectiveKey::kErrorType, DirectiveKey::kErrorVarName,
                          DirectiveKey::kErrorMacro, DirectiveKey::kErrorLabel}) {
    if (parsed.directive(key) == nullptr)
      missing.emplace_back(key);
  }
  if (!missing.empty() && !parsed.templateFunctions().empty()) {
    std::string keys = missing[0];
    for (size_t k = 1; k < missing.size(); ++k)
      keys += (k + 1 == missing.size() ? " or " : ", ") + missing[k];
    warnings.push_back({false, 0, 0,
                        "the template has no " + keys +
                            " directive, which generation needs, so "
                            "no step can be generated from it"});
  }
  const DeclaredNames declared(parsed);
  for (const TemplateFunction* function : parsed.templateFunctions()) {
    for (const Parameter* parameter : function->parameters) {
      if (!parameter->isOutput())
        continue;
      if (std::optional<TemplateWarning> warning = memcpyWarning(*parameter, declared))
        warnings.push_back(std::move(*warning));
    }
  }
  sortBySourcePosition(warnings);
  return warnings;
}

std::vector<TemplateWarning> lintTemplate(const Template& parsed) {
  std::vector<TemplateWarning> warnings;
  for (const Directive* directive : parsed.directives()) {
    lintDirective(*directive, false, warnings);
  }

  if (parsed.templateFunctions().empty()) {
    warnings.push_back(
        {false, 0, 0, "the template defines no template function, so no step can use it"});
  }
  for (const TemplateFunction* function : parsed.templateFunctions()) {
    for (const Parameter* parameter : function->parameters) {
      for (const Directive* entry : parameter->directives)
        lintDirective(*entry, true, warnings);
    }
    if (function->isInline())
      lintInlineBody(parsed, *function, warnings);
    lintPrototypeDirectives(parsed, *function, warnings);
  }

  const DeclaredNames declared(parsed);
  lintErrorDirectives(parsed, declared, warnings);
  for (const TemplateFunction* function : parsed.templateFunctions()) {
    for (const Parameter* parameter : function->parameters) {
      lintArraySize(*function, *parameter, declared, warnings);
      lintSizeParam(*function, *parameter, warnings);
      lintOut(*parameter, warnings);
      lintTimeStamp(*parameter, warnings);
    }
  }

  sortBySourcePosition(warnings);
  return warnings;
}

const std::vector<std::string>& fileLevelDirectiveKeys() {
  return fileLevelKeys();
}

const std::vector<std::string>& parameterDirectiveKeys() {
  return parameterKeys();
}

}  // namespace CCodeGenerator
