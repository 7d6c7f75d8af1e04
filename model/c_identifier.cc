#include "model/c_identifier.h"

#include <algorithm>

namespace CCodeGenerator {
namespace {

constexpr bool isLetterOrUnderscore(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

constexpr bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// The keywords of C from C89 to C23 and those of C++, with its alternative
// spellings of operators, each followed by a space.
constexpr std::string_view kKeywords =
    "_Alignas _Alignof _Atomic _BitInt _Bool _Complex _Decimal128 _Decimal32 _Decimal64 "
    "_Generic _Imaginary _Noreturn _Static_assert _Thread_local alignas alignof and and_eq "
    "asm auto bitand bitor bool break case catch char char16_t char32_t char8_t class "
    "co_await co_return co_yield compl concept const const_cast consteval constexpr "
    "constinit continue decltype default delete do double dynamic_cast else enum explicit "
    "export extern false float for friend goto if inline int long mutable namespace new "
    "noexcept not not_eq nullptr operator or or_eq private protected public register "
    "reinterpret_cast requires restrict return short signed sizeof static static_assert "
    "static_cast struct switch template this thread_local throw true try typedef typeid "
    "typename typeof typeof_unqual union unsigned using virtual void volatile wchar_t while "
    "xor xor_eq ";

}  // namespace

bool isCIdentifier(std::string_view text) {
  return !text.empty() && isLetterOrUnderscore(text[0]) &&
         std::all_of(text.begin(), text.end(),
                     [](char c) { return isLetterOrUnderscore(c) || isDigit(c); });
}

bool isCOrCppKeyword(std::string_view text) {
  if (text.empty() || text.find(' ') != std::string_view::npos)
    return false;
  // Each word of the list starts the list or follows a space.
  for (size_t at = kKeywords.find(text); at != std::string_view::npos;
       at = kKeywords.find(text, at + 1)) {
    if ((at == 0 || kKeywords[at - 1] == ' ') && kKeywords[at + text.size()] == ' ')
      return true;
  }
  return false;
}

std::string functionNameProblem(std::string_view name) {
  if (name.empty())
    return "is empty, so the generated function would have no name";
  if (!isCIdentifier(name)) {
    return "is not a C identifier (letters A-Z and a-z, digits and '_', not starting with a "
           "digit), and the generated function's name is written as it is";
  }
  if (isCOrCppKeyword(name))
    return "is a keyword of C or C++, which cannot name the generated function";
  return "";
}

}  // namespace CCodeGenerator
