// Deterministic inputs for benchmarks and for the large-task golden tests:
// template files of a chosen size and task files of a chosen number of steps.
#pragma once

#include <cstddef>
#include <string>

namespace orvek_bench {

// A one-step template library: Gain(in, gain, *out), the shape of a task
// whose steps each scale the previous step's result.
std::string chainTemplate();

// `steps` Gain steps of chainTemplate() at `templatePath`: step 0 reads the
// function input x, every later step the previous step's out, and the last
// step's out is the function output y.
std::string chainTask(size_t steps, const std::string& templatePath);

// A template library in exclude mode such as a real one: `defines` #define
// lines of which the steps use few, typedefs, utility functions, arrays with
// sizes, outputs, INIT and DISCARD code and an inline template with locals.
std::string realisticTemplate(size_t defines);

// `steps` steps of realisticTemplate() at `templatePath` in groups of five
// (open, read, scale, buffer, inline sum), linked within each group, with a
// function input shared by every group and one function output per step.
std::string realisticTask(size_t steps, const std::string& templatePath);

// A valid template of about `bytes` bytes: many template functions with
// directive lists, comments and bodies, for the front end alone.
std::string templateOfSize(size_t bytes);

}  // namespace orvek_bench
