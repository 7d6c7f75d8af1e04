#include "frontend/template_lint.h"

#include <algorithm>
#include <optional>
#include <tuple>

#include "model/spelling_suggestion.h"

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

}  // namespace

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
  }

  std::stable_sort(warnings.begin(), warnings.end(),
                   [](const TemplateWarning& a, const TemplateWarning& b) {
                     return std::make_tuple(a.hasPosition, a.line, a.column) <
                            std::make_tuple(b.hasPosition, b.line, b.column);
                   });
  return warnings;
}

const std::vector<std::string>& fileLevelDirectiveKeys() {
  return fileLevelKeys();
}

const std::vector<std::string>& parameterDirectiveKeys() {
  return parameterKeys();
}

}  // namespace CCodeGenerator
