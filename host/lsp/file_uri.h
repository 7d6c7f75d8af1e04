// file: URIs, as editors name documents, and the paths they stand for.
#pragma once

#include <optional>
#include <string>

namespace OrvekHost {

// The path of a "file://" URI with its percent escapes undone
// ("file:///home/me/a%20b.c" is "/home/me/a b.c"); nothing for another
// scheme or a host other than none or "localhost".
std::optional<std::string> pathOfFileUri(const std::string& uri);

// The URI of an absolute path: every byte other than a letter, a digit,
// '/', '-', '.', '_' and '~' is percent-escaped.
std::string fileUriOf(const std::string& path);

}  // namespace OrvekHost
