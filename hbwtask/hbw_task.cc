// A small stand-in for the framework's run-time library: the debug-report
// functions that the module imports, printing to standard error.
#include "hbwtask/hbw_task.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/text/unicode.h"

// Keeps the marked functions visible to the module that imports them even when the library is
// built with hidden symbols as the default.
#define HBW_EXPORT __attribute__((visibility("default")))

namespace {

using CCodeGenerator::toUtf8;

// A level no hook has set yet; the environment decides.
constexpr int32_t kFromEnvironment = INT32_MIN;

// INT32_MIN is reserved as the mark for "not set": storing it through a hook makes the environment
// decide again.
std::atomic<int32_t> g_assertLevel{kFromEnvironment};
std::atomic<int32_t> g_traceLevel{kFromEnvironment};

// The whole text has to be a number: "2" gives 2, while "2x", an empty text and an unset variable
// give 0.
int32_t levelFromEnvironment(const char* name) {
  const char* text = std::getenv(name);
  if (text == nullptr || *text == '\0')
    return 0;
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (*end != '\0')
    return 0;
  return static_cast<int32_t>(value);
}

// Loads the level once, so the value tested is also the value returned if another thread sets it
// meanwhile.
int32_t currentLevel(const std::atomic<int32_t>& level, const char* environmentName) {
  const int32_t set = level.load();
  return set == kFromEnvironment ? levelFromEnvironment(environmentName) : set;
}

int32_t assertLevel() {
  return currentLevel(g_assertLevel, "ORVEK_HBW_ASSERT_LEVEL");
}
int32_t traceLevel() {
  return currentLevel(g_traceLevel, "ORVEK_HBW_TRACE_LEVEL");
}

// "FILE:LINE in FUNCTION", where a report comes from.
std::string place(const char16_t* file, int32_t line, const char16_t* function) {
  // The longest value, "-2147483648", needs 11 characters and the terminating null.
  char number[16];
  std::snprintf(number, sizeof number, "%d", static_cast<int>(line));
  return toUtf8(file) + ":" + number + " in " + toUtf8(function);
}

void show(const std::string& text) {
  std::fputs(text.c_str(), stderr);
  std::fflush(stderr);
}

}  // namespace

extern "C" {

HBW_EXPORT int32_t hbwSetAssertLevel(int32_t level) {
  // Must come before the store, or the new level would be returned. The result is a resolved
  // number, so putting it back fixes the level instead of returning to the environment.
  const int32_t before = assertLevel();
  g_assertLevel.store(level);
  return before;
}

HBW_EXPORT int32_t hbwSetTraceLevel(int32_t level) {
  const int32_t before = traceLevel();
  g_traceLevel.store(level);
  return before;
}

HBW_EXPORT int32_t hbwCheckAssertLevel(int32_t level) {
  return level <= assertLevel() ? 0 : 1;
}

HBW_EXPORT int32_t hbwGetTraceLevel(int32_t* level) {
  // One reading serves both the result and the optional output, so the two agree.
  const int32_t current = traceLevel();
  if (level != nullptr)
    *level = current;
  return current;
}

// The level is not examined: the caller filters with hbwCheckAssertLevel first, and each report
// that arrives here is printed. The function then returns normally.
HBW_EXPORT void hbwDisplayDebugAssertW(int32_t /*level*/, const char16_t* expression,
                                       const char16_t* file, int32_t line, const char16_t* function,
                                       const char16_t* message) {
  show("hbwTask: assertion \"" + toUtf8(expression) + "\" failed at " +
       place(file, line, function) + ": " + toUtf8(message) + "\n");
}

HBW_EXPORT void hbwDisplayDebugMsgW(int32_t /*level*/, const char16_t* file, int32_t line,
                                    const char16_t* function, const char16_t* message) {
  show("hbwTask: " + place(file, line, function) + ": " + toUtf8(message) + "\n");
}

}  // extern "C"
