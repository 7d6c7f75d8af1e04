// C string literals written from bytes: the inside of a literal that denotes
// exactly the bytes of a text.
#pragma once

#include <string>
#include <string_view>

namespace CCodeGenerator {

// How two question marks in a row are written: as they are, for text that
// people read, or with the second escaped ("?\?"), for text a C compiler
// reads, so that no trigraph forms.
enum class QuestionMarks { asTheyAre, noTrigraphs };

// Appends `text` with quotes and backslashes escaped, line breaks and tabs
// as their letter escapes (\r \n \t) and other control bytes (below 32, and
// 127) as three-digit octal escapes, which a following digit cannot extend.
// Every other byte, those of UTF-8 characters among them, stays as it is.
void appendCEscaped(std::string_view text, QuestionMarks questionMarks, std::string& out);

}  // namespace CCodeGenerator
