/*
 * Builds C template texts and JSON task texts purely from the arguments, so equal arguments give
 * equal bytes. A task builder and its template builder are joined only by spelling: the task names
 * functions and parameters, such as Gain, in and out, that the template declares, so a rename must
 * be made in both. The task builders pass once over the steps, link only to earlier ones and add
 * the function's inputs and outputs last.
 */
#include "bench/inputs.h"

namespace orvek_bench {
namespace {

// Numbers that a step configures, varied so that the text is not uniform.
std::string gainOf(size_t step) {
  // Pasted into the task without quotes, so each entry must be a valid JSON number; .25 without
  // the zero would not be.
  static const char* const kGains[] = {"1.5", "0.25", "2", "-1", "0.125", "3", "1.75"};
  // Step 9 gets entry 9 % 7 = 2, the gain 2. In realisticTask every fifth step scales, and as 5
  // and 7 share no factor, those steps still reach all the gains.
  return kGains[step % 7];
}

// Escapes nothing, so the text, a template path included, must hold no quote, backslash or control
// character.
std::string jsonString(const std::string& text) {
  return "\"" + text + "\"";
}

}  // namespace

std::string chainTemplate() {
  return R"(/*[[ ERROR_TYPE = "int", ERROR_VARNAME = "status", ERROR_MACRO = "check",
     ERROR_LABEL = "Done" ]]*/
#define check(call) do { status = (call); if (status != 0) goto Done; } while (0)

/// Scales a value.
template static int Gain(double in, double gain, double *out);

template static int Gain(double in, double gain, double *out /*[[ OUT ]]*/)
{
    *out = in * gain;
    return 0;
}
)";
}

std::string chainTask(size_t steps, const std::string& templatePath) {
  std::string task = "{\n  \"functionName\": \"Chain\",\n  \"steps\": [\n";
  // Ends inside the values object: the loop adds the gain and closes that object, but leaves the
  // step open for its links.
  const std::string head = "    { \"template\": " + jsonString(templatePath) +
                           ", \"function\": \"Gain\", \"values\": { \"gain\": ";
  for (size_t i = 0; i < steps; ++i) {
    task += head + gainOf(i) + " }";
    // Step 0 has no predecessor, and i - 1 would wrap around; its in comes from the function input
    // x.
    if (i > 0) {
      task += ", \"links\": [ { \"parameter\": \"in\", \"fromStep\": " + std::to_string(i - 1) +
              ", \"from\": \"out\" } ]";
    }
    task += i + 1 < steps ? " },\n" : " }\n";
  }
  task += "  ],\n  \"inputs\": [ { \"name\": \"x\", \"step\": 0, \"parameter\": \"in\" } ],\n";
  // With no steps, steps - 1 would wrap around, so the index written is 0.
  task += "  \"outputs\": [ { \"name\": \"y\", \"step\": " +
          std::to_string(steps > 0 ? steps - 1 : 0) + ", \"parameter\": \"out\" } ]\n}\n";
  return task;
}

// In the raw literals \n stays a backslash and an n, so the directives carry the escape and not a
// line break. A closing parenthesis directly before a double quote would end the literal early.
std::string realisticTemplate(size_t defines) {
  std::string text = R"(/*[[ EXCLUDE_UNREFERENCED_CONSTRUCTS,
     ERROR_TYPE = "BnStatus", ERROR_VARNAME = "status", ERROR_INIT = "BN_OK",
     ERROR_MACRO = "bnCheck", ERROR_LABEL = "Done",
     HEADER_FILE_COMMENT = "/* Runs the bench task. */\n" ]]*/
#include <stdlib.h>
#include <string.h>

/// Status of every step: BN_OK or a negative error.
typedef int BnStatus;

/// Success.
#define BN_OK 0

/// Samples in one block.
#define BN_BLOCK 16

/// Stops the generated function at the first failing step.
#define bnCheck(call) do { status = (call); if (status != BN_OK) goto Done; } while (0)

/// A channel opened by BnOpen.
typedef struct {
    int number;
    long read;
} BnChannel;

)";
  // For i = 3 this defines BN_CONSTANT_3 as (3 * 0.5). No other line of the template names these
  // constants.
  for (size_t i = 0; i < defines; ++i) {
    text += "/// Calibration constant " + std::to_string(i) + ".\n#define BN_CONSTANT_" +
            std::to_string(i) + " (" + std::to_string(i) + " * 0.5)\n";
  }
  // BnRead and BnScale stop at BN_BLOCK samples, but BnSum trusts its count, so a task must not
  // pass it more than 16.
  text += R"(
utility static double bnClamp(double value, double lowest, double highest);
utility static double *bnAlloc(int count);
utility static void bnRelease(double *block);

/// Opens a channel by number.
template static BnStatus BnOpen(int channel, int *handle);
/// Reads count samples of an open channel.
template static BnStatus BnRead(int handle, double samples[], int count);
/// Scales count samples by gain, clamped to limit.
template static BnStatus BnScale(const double input[], int count, double gain, double limit,
    double output[]);
/// Holds a block on the heap for the rest of the task.
template static BnStatus BnBuffer(const double input[], double **buffer);
/// The sum of count samples; copied into the generated function.
template inline static void BnSum(const double input[], int count, double *sum);

utility static double bnClamp(double value, double lowest, double highest)
{
    return value < lowest ? lowest : value > highest ? highest : value;
}

utility static double *bnAlloc(int count)
{
    return (double *) calloc ((size_t) count, sizeof (double));
}

utility static void bnRelease(double *block)
{
    free (block);
}

template static BnStatus BnOpen(int channel, int *handle /*[[ OUT, INITIAL_VALUE = "-1" ]]*/)
{
    *handle = channel;
    return BN_OK;
}

template static BnStatus BnRead(int handle,
    double samples[] /*[[ OUT, ARRAY_SIZE = "BN_BLOCK", SIZE_PARAM = "count" ]]*/, int count)
{
    int i;

    for (i = 0; i < count && i < BN_BLOCK; i++)
        samples[i] = handle + i * 0.25;
    return BN_OK;
}

template static BnStatus BnScale(
    const double input[] /*[[ ARRAY_SIZE = "BN_BLOCK", SIZE_PARAM = "count" ]]*/, int count,
    double gain, double limit,
    double output[] /*[[ OUT, ARRAY_SIZE = "BN_BLOCK" ]]*/)
{
    int i;

    for (i = 0; i < count && i < BN_BLOCK; i++)
        output[i] = bnClamp (input[i] * gain, -limit, limit);
    return BN_OK;
}

template static BnStatus BnBuffer(const double input[] /*[[ ARRAY_SIZE = "BN_BLOCK" ]]*/,
    double **buffer /*[[ OUT, INITIAL_VALUE = "NULL",
                        INIT = "buffer = bnAlloc (BN_BLOCK);\n",
                        DISCARD = "bnRelease (buffer);" ]]*/)
{
    if (*buffer == NULL)
        return -1;
    memcpy (*buffer, input, sizeof (double) * BN_BLOCK);
    return BN_OK;
}

template inline static void BnSum(const double input[], int count, double *sum /*[[ OUT ]]*/)
{
    int i;
    double total = 0;

    for (i = 0; i < count; i++)
        total += input[i];
    *sum = total;
}
)";
  return text;
}

// Steps 5 to 9 repeat the pattern of steps 0 to 4. As links stay within a group and point
// backward, a count that is no multiple of five just cuts the last group short: 7 steps end with a
// BnRead at step 6, linked to step 5.
std::string realisticTask(size_t steps, const std::string& templatePath) {
  // The order must match the cases of the switch below, since kind selects from both.
  static const char* const kFunctions[] = {"BnOpen", "BnRead", "BnScale", "BnBuffer", "BnSum"};
  std::string task = "{\n  \"taskName\": \"Bench\",\n  \"functionName\": \"RunBench\",\n";
  task += "  \"steps\": [\n";
  std::string inputs;
  std::string outputs;
  // Puts the comma before each entry but the first, so the list is valid JSON whichever step adds
  // the last one.
  const auto addBinding = [](std::string& list, const std::string& name, size_t step,
                             const char* parameter) {
    list += std::string(list.empty() ? "" : ",\n") + "    { \"name\": " + jsonString(name) +
            ", \"step\": " + std::to_string(step) + ", \"parameter\": \"" + parameter + "\" }";
  };
  const auto link = [](const char* parameter, size_t from, const char* source) {
    return "{ \"parameter\": \"" + std::string(parameter) +
           "\", \"fromStep\": " + std::to_string(from) + ", \"from\": \"" + source + "\" }";
  };
  for (size_t i = 0; i < steps; ++i) {
    const size_t kind = i % 5;
    const std::string number = std::to_string(i);
    task += "    { \"template\": " + jsonString(templatePath) + ", \"function\": \"" +
            kFunctions[kind] + "\"";
    switch (kind) {
      case 0:
        // Steps 0, 5, 10 and 15 open channels 0 to 3; step 20 starts again at 0.
        task += ", \"values\": { \"channel\": " + std::to_string(i % 4) + " }";
        addBinding(outputs, "handle_" + number, i, "handle");
        break;
      case 1:
        // Kind 1 implies i >= 1, so i - 1 cannot wrap. The count equals BN_BLOCK, a full block.
        task += ", \"values\": { \"count\": 16 }, \"links\": [ " + link("handle", i - 1, "handle") +
                " ]";
        addBinding(outputs, "samples_" + number, i, "samples");
        break;
      case 2:
        // The second link names BnRead's input count, not an output, so the 16 is written in the
        // read step alone.
        task += ", \"values\": { \"gain\": " + gainOf(i) + " }, \"links\": [ " +
                link("input", i - 1, "samples") + ", " + link("count", i - 1, "count") + " ]";
        // Steps 2, 7, 12 and so on add entries under this same name, each with its own step
        // number.
        addBinding(inputs, "limit", i, "limit");
        addBinding(outputs, "scaled_" + number, i, "output");
        break;
      case 3:
        task += ", \"links\": [ " + link("input", i - 1, "output") + " ]";
        addBinding(outputs, "buffer_" + number, i, "buffer");
        break;
      default:
        // Step i - 1 only buffers, so the sum goes back two steps to the scaled samples: step 9
        // reads the output of step 7.
        task += ", \"values\": { \"count\": 16 }, \"links\": [ " +
                link("input", i - 2, "output") + " ]";
        addBinding(outputs, "sum_" + number, i, "sum");
        break;
    }
    task += i + 1 < steps ? " },\n" : " }\n";
  }
  task += "  ],\n  \"inputs\": [\n" + inputs + "\n  ],\n  \"outputs\": [\n" + outputs + "\n  ]\n}\n";
  return task;
}

std::string templateOfSize(size_t bytes) {
  std::string text = R"(/*[[ ERROR_TYPE = "int", ERROR_VARNAME = "status", ERROR_MACRO = "check",
     ERROR_LABEL = "Done" ]]*/
#include <math.h>

#define check(call) do { status = (call); if (status != 0) goto Done; } while (0)

)";
  // Appends whole functions only, so the text passes the requested size by less than one function.
  // A size below that of the opening lines returns them alone.
  for (size_t i = 0; text.size() < bytes; ++i) {
    const std::string name = "Filter" + std::to_string(i);
    text += "/// Filters count samples with the coefficient " + std::to_string(i) +
            " (a comment that reaches the generated code).\n";
    text += "template static int " + name +
            "(const double input[], int count, double weight, double output[]);\n";
    // The doubled backslash puts the two characters \n into the INIT string; a single one would
    // break that string across lines.
    text += "template static int " + name +
            "(const double input[] /*[[ ARRAY_SIZE = \"64\", SIZE_PARAM = \"count\" ]]*/,\n"
            "    int count, double weight /*[[ INIT = \"weight = weight * 0.5;\\n\" ]]*/,\n"
            "    double output[] /*[[ OUT, ARRAY_SIZE = \"64\" ]]*/)\n"
            "{\n"
            "    int i;\n"
            "\n"
            "    // Developer note: a plain loop keeps the generated code readable.\n"
            "    for (i = 0; i < count; i++)\n"
            "        output[i] = input[i] * weight + " +
            std::to_string(i % 97) +
            ".0 / (1.0 + fabs (input[i]));\n"
            "    return 0;\n"
            "}\n\n";
  }
  return text;
}

}  // namespace orvek_bench
