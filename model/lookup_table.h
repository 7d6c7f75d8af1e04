// The lookup table of a template (`<template>.lut`): sections of tag = value
// items that replace configured values by names of the template's choosing.
#pragma once

#include <string>
#include <vector>

#include "platform/hresult.h"

namespace CCodeGenerator {

struct LookupItem {
  std::string tag;
  std::string value;
};

struct LookupSection {
  std::string name;
  std::vector<LookupItem> items;
};

// The table path of a template: its last ".c" replaced by ".lut"; empty when
// the path holds no ".c".
std::string lookupTablePath(const std::string& templatePath);

class LookupTable {
 public:
  // Reads and sorts the table; a missing or unreadable file leaves it empty
  // and returns a failure status that callers may ignore.
  HRESULT readFile(const std::string& path);
  // Section and tag compare ignoring ASCII case; the value has its escapes resolved.
  bool findValue(const std::string& section, const std::string& tag, std::string& out) const;
  // Parses table text already in memory (readFile's work after reading the bytes).
  void readText(const std::string& bytes);

  std::vector<LookupSection> sections;  // sorted by name, items by tag
};

}  // namespace CCodeGenerator
