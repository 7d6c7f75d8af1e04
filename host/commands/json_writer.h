// Writes a JSON document straight to a stream, value by value, in the layout
// of jsonDocumentText (two blanks per level, a line feed at the end, bytes
// that are not UTF-8 replaced by U+FFFD), without building a tree first: a
// large document costs its buffer, not a copy of every text in it.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace OrvekHost {

class JsonWriter {
 public:
  explicit JsonWriter(std::ostream& out);
  JsonWriter(const JsonWriter&) = delete;
  JsonWriter& operator=(const JsonWriter&) = delete;

  // Containers; in an object every value follows its key().
  void beginObject();
  void endObject();
  void beginArray();
  void endArray();
  void key(std::string_view name);

  void string(std::string_view text);
  void boolean(bool value);
  void integer(int64_t value);
  void null();
  // A value that exists as a tree already, written as the tree's own dump
  // would write it at this place.
  void value(const nlohmann::ordered_json& tree);

  // Ends the document with its line feed and hands the rest of the buffer
  // to the stream.
  void finish();

 private:
  // What goes before a value: the separator and indentation of an array's
  // element; nothing after a key.
  void startValue();
  void open(char bracket);
  void close(char bracket);
  void newLine(size_t depth);
  void appendEscaped(std::string_view text);
  void flushIfFull();

  std::ostream& out_;
  std::string buffer_;
  // Per open container: whether it has an element yet.
  std::vector<bool> nonEmpty_;
  bool afterKey_ = false;
};

}  // namespace OrvekHost
