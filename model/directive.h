// One KEY or KEY = "value" entry of a directive list.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "model/token.h"
#include "model/identifier_substitution.h"
#include "model/token_writer.h"

namespace CCodeGenerator {

// Final and without a virtual table, which would add 8 bytes to each of the
// tens of thousands of directives a large template holds.
class Directive final {
 public:
  // Views value tokens and their text kept elsewhere, by the template, which
  // outlive the directive: directives with equal values share one scan of it.
  // `valueText` is the tokens' texts one after the other.
  Directive(const std::string& key, TokenSpan valueTokens, std::string_view valueText);
  // The same, with the value's text for substitutions made once for every
  // directive of this value, kept by the template too.
  Directive(const std::string& key, TokenSpan valueTokens, std::string_view valueText,
            const CompiledTokens& compiledValue);
  ~Directive() = default;
  Directive(const Directive&) = delete;
  Directive& operator=(const Directive&) = delete;

  // The unescaped value as written, less carriage returns: the value
  // tokens' texts one after the other.
  std::string_view valueText() const { return valueText_; }
  void getValueText(std::string& out) const { out.assign(valueText_); }
  // Whether the value text is exactly `text`.
  bool valueTextEquals(std::string_view text) const { return valueText_ == text; }
  // The value written through writeTokens with the step's substitutions.
  void getSubstitutedValueText(const SubstitutionList& substitutions, std::string& out) const;
  // The same text appended to `out`, as appendTokens writes it.
  void appendSubstitutedValueText(const SubstitutionList& substitutions, std::string& out) const;
  // Whether `matches(text)` holds for the text of some identifier of the
  // value: substitutions that replace no such text leave the value as it is.
  template <typename Matches>
  bool anyIdentifier(Matches matches) const {
    for (const Token& token : valueTokens) {
      if (token.kind == TokenKind::Identifier && matches(token.text.view())) {
        return true;
      }
    }
    return false;
  }

  const std::string key;
  const TokenSpan valueTokens;
  // Where the key stands in the template file; 0 for a directive made
  // elsewhere than by the parser.
  int32_t keyLine = 0;
  int32_t keyColumn = 0;

 private:
  std::string_view valueText_;
  // The value's text for substitutions, made from valueTokens: at
  // construction, or shared by the directives of one value.
  std::unique_ptr<const CompiledTokens> ownCompiledValue_;
  const CompiledTokens* compiledValue_;
};

// Directive keys with a meaning to the generator.
namespace DirectiveKey {
inline constexpr const char* kExcludeUnreferencedConstructs = "EXCLUDE_UNREFERENCED_CONSTRUCTS";
inline constexpr const char* kErrorType = "ERROR_TYPE";
inline constexpr const char* kErrorVarName = "ERROR_VARNAME";
inline constexpr const char* kErrorInit = "ERROR_INIT";
inline constexpr const char* kErrorMacro = "ERROR_MACRO";
inline constexpr const char* kErrorLabel = "ERROR_LABEL";
inline constexpr const char* kAutoGenArraySizeParams = "AUTO_GEN_ARRAY_SIZE_PARAMS";
inline constexpr const char* kBeforeGeneratedFunctionComment = "BEFORE_GENERATED_FUNCTION_COMMENT";
inline constexpr const char* kAfterGeneratedFunctionComment = "AFTER_GENERATED_FUNCTION_COMMENT";
inline constexpr const char* kHeaderFileComment = "HEADER_FILE_COMMENT";
inline constexpr const char* kAddToIncludeBefore = "ADD_TO_INCLUDE_BEFORE";
inline constexpr const char* kAddToIncludeAfter = "ADD_TO_INCLUDE_AFTER";
inline constexpr const char* kOut = "OUT";
inline constexpr const char* kArraySize = "ARRAY_SIZE";
inline constexpr const char* kSizeParam = "SIZE_PARAM";
inline constexpr const char* kInitialValue = "INITIAL_VALUE";
inline constexpr const char* kInit = "INIT";
inline constexpr const char* kDiscard = "DISCARD";
inline constexpr const char* kEnum = "ENUM";
inline constexpr const char* kTm = "TM";
}  // namespace DirectiveKey

}  // namespace CCodeGenerator
