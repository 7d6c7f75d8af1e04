// Switches LC_CTYPE for one test and restores it afterwards.
#pragma once

#include <clocale>
#include <string>

namespace orvek_testing {

class CtypeLocale {
 public:
  explicit CtypeLocale(const char* name) : previous_(std::setlocale(LC_CTYPE, nullptr)) {
    active = std::setlocale(LC_CTYPE, name) != nullptr;
  }
  ~CtypeLocale() { std::setlocale(LC_CTYPE, previous_.c_str()); }
  CtypeLocale(const CtypeLocale&) = delete;
  CtypeLocale& operator=(const CtypeLocale&) = delete;

  // Whether the locale exists here and is now the current one.
  bool active = false;

 private:
  std::string previous_;
};

}  // namespace orvek_testing
