// The framework run-time library as the module and its tests meet it.
//
// The module imports the four debug-report functions.  Reports go to
// standard error, one line each, converted from UTF-16 to UTF-8:
//
//   hbwTask: assertion "EXPRESSION" failed at FILE:LINE in FUNCTION: MESSAGE
//   hbwTask: FILE:LINE in FUNCTION: MESSAGE
//
// Two levels steer them.  The assertion level decides which reports are
// shown: hbwCheckAssertLevel(level) returns 0 (show) when `level` is at most
// the assertion level and 1 (ignore) otherwise.  The default is 0, so the
// module's level-1 reports stay silent until it is raised to 1.  The trace
// level is what hbwGetTraceLevel returns (and stores); at 0, the default, a
// caller formats its message before showing it.
//
// Both levels start from the environment, ORVEK_HBW_ASSERT_LEVEL and
// ORVEK_HBW_TRACE_LEVEL (decimal integers), read at each call until a test
// hook below sets them.
#pragma once

#include <cstdint>

extern "C" {

// A result other than 1 means the debug report is to be shown.
int32_t hbwCheckAssertLevel(int32_t level);
void hbwDisplayDebugAssertW(int32_t level, const char16_t* expression, const char16_t* file,
                            int32_t line, const char16_t* function, const char16_t* message);
void hbwDisplayDebugMsgW(int32_t level, const char16_t* file, int32_t line,
                         const char16_t* function, const char16_t* message);
// A zero result lets a debug message be formatted.
int32_t hbwGetTraceLevel(int32_t* level);

// Test hooks: set a level for the rest of the process and return the level
// that was in force before, so that a test can put it back.
int32_t hbwSetAssertLevel(int32_t level);
int32_t hbwSetTraceLevel(int32_t level);

}  // extern "C"
