/*
 * Joins caption and text into one newline-terminated string and writes it to standard error,
 * flushed at once.
 */
#include "platform/message_box.h"

#include <cstdio>
#include <string>

void showMessageBox(std::string_view text, std::string_view caption) {
  std::string shown;
  shown.append(caption).append("\n").append(text);
  // The newline after the caption keeps the string non-empty, as back() requires.
  if (shown.back() != '\n') {
    shown += '\n';
  }
  std::fwrite(shown.data(), 1, shown.size(), stderr);
  std::fflush(stderr);
}
