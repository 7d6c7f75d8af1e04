// The tasks with one mistake each that the task check is tried on: patches
// of the tasks of testdata/host/task_check/, what the built program prints
// for each and how it exits, and the folder that it runs them in.  The C
// generated from blocks.json and sensor.json compiles; control.json passes
// names that its template leaves undeclared on purpose.
#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "testsupport/golden.h"
#include "testsupport/program_run.h"

namespace orvek_testing::task_check {

// A file of testdata/host/task_check/.
inline std::string fixture(const std::string& name) {
  return readBytes(std::string(ORVEK_SOURCE_DIR) + "/testdata/host/task_check/" + name);
}

// A folder holding the fixture templates, a folder named "folder" and the
// task; the program runs in it, so that messages name "task.json" and
// "control.c" as the task gives them.
class TaskFolder {
 public:
  TaskFolder() {
    for (const std::string name :
         {"control.c", "control.lut", "blocks.c", "sensor.c", "sensor.h", "sensor.lut"})
      folder_.write(name, fixture(name));
    std::filesystem::create_directory(folder_.file("folder"));
  }

  void writeTask(const nlohmann::ordered_json& task) const {
    folder_.write("task.json", task.dump(2));
  }
  void write(const std::string& name, const std::string& text) const { folder_.write(name, text); }

  ProgramRun generate() const { return run({"generate", "task.json", "-o", "out.c"}); }

  // The built program with `arguments`, in the folder; or another program.
  ProgramRun run(const std::vector<std::string>& arguments,
                 const std::string& program = ORVEK_CODEGEN_PATH) const {
    RunOptions options;
    options.withoutModuleVariable = true;
    options.workingDirectory = folder_.path();
    return runProgram(program, arguments, options);
  }

  std::string taskPath() const { return folder_.file("task.json"); }

  bool wroteFiles() const {
    return fileExists(folder_.file("out.c")) || fileExists(folder_.file("out.h"));
  }

 private:
  ScratchFolder folder_;
};

inline const std::string kError = "orvek-codegen: error: task.json: ";

inline std::string error(const std::string& path, const std::string& message) {
  return kError + path + ": " + message + "\n";
}

inline std::string warning(const std::string& path, const std::string& message) {
  return "task.json:" + path + ": warning: " + message + "\n";
}

struct Mistake {
  std::string description;
  std::string base;   // the task it changes: "control.json", "blocks.json" or "sensor.json"
  std::string patch;  // a JSON patch of that task
  int exitStatus;
  std::string err;  // standard error
};

inline const std::string kOnlyEarlier =
    "; only an earlier step can feed a parameter, and the generator treats it as unlinked";

inline const Mistake kMistakes[] = {
    // Errors: nothing is generated.
    {"a misspelt value", "control.json",
     R"([{"op": "move", "from": "/steps/0/values/tolerance", "path": "/steps/0/values/tolerence"}])",
     2,
     error("steps[0].values.tolerence",
           "the template function \"CtlSettle\" of step 0 has no parameter \"tolerence\"; did you "
           "mean \"tolerance\"?")},
    {"a misspelt value in the array form", "control.json",
     R"([{"op": "replace", "path": "/steps/1/values/0/parameter", "value": "wieghts"}])", 2,
     error("steps[1].values[0].parameter",
           "the template function \"CtlWeigh\" of step 1 has no parameter \"wieghts\"; did you "
           "mean \"weights\"?")},
    {"a misspelt linked parameter", "control.json",
     R"([{"op": "replace", "path": "/steps/2/links/0/parameter", "value": "valeu"}])", 2,
     error("steps[2].links[0].parameter",
           "the template function \"CtlScale\" of step 2 has no parameter \"valeu\"; did you mean "
           "\"value\"?")},
    {"a misspelt input parameter", "control.json",
     R"([{"op": "replace", "path": "/inputs/0/parameter", "value": "ofset"}])", 2,
     error("inputs[0].parameter",
           "the template function \"CtlScale\" of step 2 has no parameter \"ofset\"; did you mean "
           "\"offset\"?")},
    {"a misspelt output parameter", "control.json",
     R"([{"op": "replace", "path": "/outputs/1/parameter", "value": "scaeld"}])", 2,
     error("outputs[1].parameter",
           "the template function \"CtlScale\" of step 2 has no parameter \"scaeld\"; did you mean "
           "\"scaled\"?")},
    {"a link from a misspelt parameter", "control.json",
     R"([{"op": "replace", "path": "/steps/1/links/0/from", "value": "reading"}])", 2,
     error("steps[1].links[0].from",
           "the template function \"CtlSettle\" of step 0 has no parameter \"reading\"; did you "
           "mean \"readings\"?")},
    {"a link from the same step", "control.json",
     R"([{"op": "replace", "path": "/steps/1/links/0/fromStep", "value": 1}])", 2,
     error("steps[1].links[0].fromStep", "step 1 links \"input\" to itself" + kOnlyEarlier)},
    {"a link from a later step", "control.json",
     R"([{"op": "replace", "path": "/steps/1/links/0/fromStep", "value": 2}])", 2,
     error("steps[1].links[0].fromStep",
           "step 1 links \"input\" to the later step 2" + kOnlyEarlier)},
    {"a link from no step", "control.json",
     R"([{"op": "replace", "path": "/steps/1/links/0/fromStep", "value": 7}])", 2,
     error("steps[1].links[0].fromStep",
           "step 1 links \"input\" to step 7, but the task's steps are numbered 0 to 2")},
    {"a value given twice", "control.json",
     R"([{"op": "add", "path": "/steps/1/values/-", "value": {"parameter": "Weights", "value": [1, 2, 3]}}])",
     2,
     error("steps[1].values[1].parameter",
           "the parameter \"weights\" already has a value at steps[1].values[0].parameter; the "
           "generator takes the first and ignores this one")},
    {"a parameter linked twice", "control.json",
     R"([{"op": "add", "path": "/steps/2/links/-", "value": {"parameter": "VALUE", "fromStep": 0, "from": "tolerance"}}])",
     2,
     error(
         "steps[2].links[1].parameter",
         "the parameter \"value\" is already linked at steps[2].links[0]; the generator takes the "
         "first link and ignores this one")},
    {"a misspelt template function", "control.json",
     R"([{"op": "replace", "path": "/steps/0/function", "value": "CtlSetle"}])", 2,
     error("steps[0].function",
           "step 0 names the template function \"CtlSetle\", which control.c does not define; did "
           "you mean \"CtlSettle\"?")},
    {"a step in another template file", "control.json",
     R"([{"op": "replace", "path": "/steps/2/template", "value": "blocks.c"}])", 2,
     error("steps[2].template",
           "step 2 names the template file blocks.c, but the generator takes every step from the "
           "first step's template file control.c")},
    {"a template file that does not exist", "control.json",
     R"([{"op": "replace", "path": "/steps/0/template", "value": "missing.c"}])", 2,
     error("steps[0].template",
           "step 0 names the template file missing.c, which cannot be read: No such file or "
           "directory")},
    {"a template file that is a folder", "control.json",
     R"([{"op": "replace", "path": "/steps/0/template", "value": "folder"}])", 2,
     error("steps[0].template",
           "step 0 names the template file folder, which cannot be read: Is a directory")},
    {"a misspelt value whose name is quoted in its place", "control.json",
     R"([{"op": "move", "from": "/steps/0/values/tolerance", "path": "/steps/0/values/tol\"erence"}])",
     2,
     error("steps[0].values[\"tol\\\"erence\"]",
           "the template function \"CtlSettle\" of step 0 has no parameter \"tol\"erence\"; did "
           "you mean \"tolerance\"?")},
    {"a parameter without value, link or input", "control.json",
     R"([{"op": "remove", "path": "/steps/0/values/tolerance"}])", 2,
     error("steps[0]",
           "the parameter \"tolerance\" of \"CtlSettle\" has no value, no link and no function "
           "input, so the generated code passes \"tolerance\", which is declared nowhere")},
    {"parameters without value in two steps", "control.json",
     R"([{"op": "remove", "path": "/steps/0/values/tolerance"},
         {"op": "add", "path": "/steps/-", "value": {"template": "control.c", "function": "CtlSettle", "values": {"readings": [1], "count": 1, "mode": "fast"}}}])",
     2,
     error("steps[0]",
           "the parameter \"tolerance\" of \"CtlSettle\" has no value, no link and no function "
           "input, so the generated code passes \"tolerance\", which is declared nowhere") +
         error("steps[3]",
               "the parameter \"tolerance\" of \"CtlSettle\" has no value, no link and no "
               "function input, so the generated code passes \"tolerance1\", which is declared "
               "nowhere")},
    {"an array shorter than a numeric ARRAY_SIZE", "control.json",
     R"([{"op": "replace", "path": "/steps/1/values/0/value", "value": [0.5, 0.5]}])", 2,
     error("steps[1].values[0].value",
           "the array has 2 elements, but ARRAY_SIZE makes \"weights\" 3 long, so the template "
           "reads past the array")},
    {"an ENUM string the table does not hold", "control.json",
     R"([{"op": "replace", "path": "/steps/0/values/mode", "value": "fsat"}])", 2,
     error("steps[0].values.mode",
           "the section [Mode] of control.lut has no item \"fsat\", and a string passed as it is "
           "cannot be the enumeration's value; did you mean \"fast\"?")},
    {"an output array whose SIZE_PARAM nothing gives, with AUTO_GEN_ARRAY_SIZE_PARAMS",
     "blocks.json",
     R"([{"op": "add", "path": "/steps/-", "value": {"template": "blocks.c", "function": "BlkFill"}},
         {"op": "add", "path": "/outputs/-", "value": {"name": "block", "step": 1, "parameter": "filled"}}])",
     2,
     error("steps[1]",
           "the parameter \"count\" of \"BlkFill\" has no value, no link and no function input, "
           "so the generated code passes \"count\", which is declared nowhere")},
    {"an ENUM string without a table", "blocks.json",
     R"([{"op": "add", "path": "/steps/-", "value": {"template": "blocks.c", "function": "BlkPick", "values": {"mode": "fast"}}}])",
     2,
     error("steps[1].values.mode",
           "the lookup table blocks.lut for the ENUM of \"mode\" cannot be read (No such file or "
           "directory), and a string passed as it is cannot be the enumeration's value")},
    // Values that their parameters' C types cannot hold; each fixed case is
    // sensor.json, whose C compiles.
    {"a string for a double", "sensor.json",
     R"([{"op": "replace", "path": "/steps/0/values/gain", "value": "2.5"}])", 2,
     error("steps[0].values.gain",
           "a string cannot be the value of \"gain\", declared double; only a char pointer or a "
           "char array takes one")},
    {"an array for a double", "sensor.json",
     R"([{"op": "replace", "path": "/steps/0/values/gain", "value": [2.5]}])", 2,
     error("steps[0].values.gain",
           "an array cannot be the value of \"gain\", declared double, which is neither an array "
           "nor a pointer")},
    {"an empty array for a double", "sensor.json",
     R"([{"op": "replace", "path": "/steps/0/values/gain", "value": []}])", 2,
     error("steps[0].values.gain",
           "an empty array cannot be the value of \"gain\", declared double, which is neither an "
           "array nor a pointer")},
    {"a number for a char pointer", "sensor.json",
     R"([{"op": "replace", "path": "/steps/0/values/label", "value": 3}])", 2,
     error("steps[0].values.label",
           "a number other than 0 cannot be the value of \"label\", declared char*, a pointer")},
    {"a number for an array", "sensor.json",
     R"([{"op": "replace", "path": "/steps/1/values/taps", "value": 3}])", 2,
     error("steps[1].values.taps",
           "\"taps\" is an array (declared int[]), so its value must be an array, not a number")},
    {"a two-dimensional array for a one-dimensional parameter", "sensor.json",
     R"([{"op": "replace", "path": "/steps/1/values/taps", "value": [[1, 2, 1]]}])", 2,
     error("steps[1].values.taps",
           "the value is a two-dimensional array, but \"taps\" (declared int[]) has one "
           "dimension")},
    {"a one-dimensional array for an array of pointers", "sensor.json",
     R"([{"op": "remove", "path": "/inputs/0"},
         {"op": "add", "path": "/steps/1/values/rows", "value": [1.5, 2]}])",
     2,
     error("steps[1].values.rows",
           "the value is a one-dimensional array, but \"rows\" (declared double*[]) has two "
           "dimensions")},
    {"a real number for an unsigned char", "sensor.json",
     R"([{"op": "replace", "path": "/steps/0/values/level", "value": 2.5}])", 2,
     error("steps[0].values.level",
           "2.5 has a fractional part, but \"level\" is declared unsigned char, an integer type")},
    {"a real number in an int array", "sensor.json",
     R"([{"op": "replace", "path": "/steps/1/values/taps", "value": [1, 2.5, 1]}])", 2,
     error("steps[1].values.taps",
           "element 1 of the array, 2.5, has a fractional part, but \"taps\" is declared int[], an "
           "integer type")},
    {"a number out of an unsigned char's range", "sensor.json",
     R"([{"op": "replace", "path": "/steps/0/values/level", "value": 300}])", 2,
     error("steps[0].values.level",
           "300 is out of the range of \"level\", declared unsigned char (0 to 255)")},
    {"an ENUM string the section does not hold", "sensor.json",
     R"([{"op": "replace", "path": "/steps/0/values/mode", "value": "fsat"}])", 2,
     error("steps[0].values.mode",
           "the section [Mode] of sensor.lut has no item \"fsat\", and a string passed as it is "
           "cannot be the enumeration's value; did you mean \"fast\"?")},
    {"an ENUM string whose section the table lacks", "sensor.json",
     R"([{"op": "add", "path": "/steps/-", "value": {"template": "sensor.c", "function": "SnsTrigger", "values": {"edge": "rising"}}}])",
     2,
     error("steps[3].values.edge",
           "sensor.lut has no section [Edge] for the ENUM of \"edge\", and a string passed as it "
           "is cannot be the enumeration's value")},
    {"an array shorter than the #define that sizes it", "sensor.json",
     R"([{"op": "replace", "path": "/steps/1/values/taps", "value": [1, 2]}])", 2,
     error("steps[1].values.taps",
           "the array has 2 elements, but ARRAY_SIZE makes \"taps\" 3 long (#define SNS_TAPS 3), "
           "so the template reads past the array")},
    {"an array shorter than the parameter that sizes it", "sensor.json",
     R"([{"op": "replace", "path": "/steps/1/values/weights", "value": [0.5, 0.25]}])", 2,
     error("steps[1].values.weights",
           "the array has 2 elements, but ARRAY_SIZE makes \"weights\" 3 long (\"count\" is 3), so "
           "the template reads past the array")},
    {"a size of 0", "sensor.json",
     R"([{"op": "replace", "path": "/steps/1/values/count", "value": 0}])", 2,
     error("steps[1].values.count",
           "\"count\" gives the size of the array \"weights\" (its ARRAY_SIZE), so it must be a "
           "whole number above 0, not 0")},
    {"a negative size", "sensor.json",
     R"([{"op": "replace", "path": "/steps/1/values/count", "value": -3}])", 2,
     error("steps[1].values.count",
           "\"count\" gives the size of the array \"weights\" (its ARRAY_SIZE), so it must be a "
           "whole number above 0, not a negative number")},
    {"a real size", "sensor.json",
     R"([{"op": "replace", "path": "/steps/1/values/count", "value": 2.5}])", 2,
     error("steps[1].values.count",
           "\"count\" gives the size of the array \"weights\" (its ARRAY_SIZE), so it must be a "
           "whole number above 0, not a number with a fractional part")},
    {"a size given as a string", "sensor.json",
     R"([{"op": "replace", "path": "/steps/1/values/count", "value": "3"}])", 2,
     error("steps[1].values.count",
           "\"count\" gives the size of the array \"weights\" (its ARRAY_SIZE), so it must be a "
           "whole number above 0, not a string")},
    {"a parameter passed by a name declared nowhere", "sensor.json",
     R"([{"op": "remove", "path": "/steps/0/values/gain"}])", 2,
     error("steps[0]",
           "the parameter \"gain\" of \"SnsConfigure\" has no value, no link and no function "
           "input, so the generated code passes \"gain\", which is declared nowhere")},
    {"values of two steps that their types cannot hold", "sensor.json",
     R"([{"op": "replace", "path": "/steps/1/values/count", "value": 0},
         {"op": "replace", "path": "/steps/0/values/level", "value": -1},
         {"op": "replace", "path": "/steps/1/values/taps", "value": [1, 2, 1, 0]}])",
     2,
     error("steps[0].values.level",
           "-1 is out of the range of \"level\", declared unsigned char (0 to 255)") +
         error("steps[1].values.count",
               "\"count\" gives the size of the array \"weights\" (its ARRAY_SIZE), so it must be "
               "a whole number above 0, not 0")},
    {"every error in one run", "control.json",
     R"([{"op": "replace", "path": "/steps/1/values/0/parameter", "value": "wieghts"},
         {"op": "replace", "path": "/outputs/1/parameter", "value": "scaeld"}])",
     2,
     error("steps[1].values[0].parameter",
           "the template function \"CtlWeigh\" of step 1 has no parameter \"wieghts\"; did you "
           "mean \"weights\"?") +
         error("outputs[1].parameter",
               "the template function \"CtlScale\" of step 2 has no parameter \"scaeld\"; did you "
               "mean \"scaled\"?")},

    {"a value and a link for one parameter", "control.json",
     R"([{"op": "add", "path": "/steps/1/values/-", "value": {"parameter": "input", "value": [1, 2, 3]}}])",
     2,
     error("steps[1].links[0]",
           "the parameter \"input\" has a value at steps[1].values[1].parameter and this link; the "
           "generator takes the value and ignores the link: remove one of them")},
    {"an output standing for a parameter that is not OUT", "control.json",
     R"([{"op": "replace", "path": "/outputs/1/parameter", "value": "value"}])", 2,
     error("outputs[1].parameter",
           "the function output \"result\" stands for the parameter \"value\" of step 2, which is "
           "not an OUT parameter of \"CtlScale\": only what a step writes can be an output")},
    // Values that the generator cannot write, refused at their places.
    {"a number for a time stamp", "control.json",
     R"([{"op": "add", "path": "/steps/-", "value": {"template": "control.c", "function": "CtlStamp", "values": {"when": 3, "label": "abc"}}}])",
     2,
     error("steps[3].values.when",
           "the parameter \"when\" of \"CtlStamp\" is a time stamp, but its configured value is "
           "not a date")},
    {"an array of mixed types", "control.json",
     R"([{"op": "replace", "path": "/steps/0/values/readings", "value": [1, "two"]}])", 2,
     error("steps[0].values.readings",
           "the value of the parameter \"readings\" of \"CtlSettle\" cannot be written: "
           "unsupported array element type")},
    {"a value whose name in the lookup table is empty", "control.json",
     R"([{"op": "replace", "path": "/steps/0/values/mode", "value": "off"}])", 2,
     error("steps[0].values.mode",
           "the value of the parameter \"mode\" of \"CtlSettle\" has an empty name in the lookup "
           "table, which gives no C text to pass")},
    {"a text longer than its char array", "control.json",
     R"([{"op": "add", "path": "/steps/-", "value": {"template": "control.c", "function": "CtlStamp", "values": {"when": {"type": "DATE", "value": "2024-05-06T14:30:00"}, "label": "abcd"}}}])",
     2,
     error("steps[3].values.label",
           "the value of the parameter \"label\" of \"CtlStamp\" is a string of 4 bytes, which "
           "with its terminating NUL does not fit the 4 characters that ARRAY_SIZE gives the "
           "array")},

    // The generated function's names: the caller's parameters are called as
    // the task says, or the task is refused.
    {"an output named like a function input", "control.json",
     R"([{"op": "replace", "path": "/outputs/0/name", "value": "Offset"}])", 2,
     error("outputs[0].name",
           "the output \"Offset\" is named like the function input \"offset\" at inputs[0].name "
           "(names match ignoring case), so the generated function would call it \"offset1\"; "
           "give it a name of its own")},
    {"an output named like an earlier output", "control.json",
     R"([{"op": "replace", "path": "/outputs/1/name", "value": "SETTLED"}])", 2,
     error("outputs[1].name",
           "the output \"SETTLED\" is named like the output \"settled\" at outputs[0].name (names "
           "match ignoring case), so the generated function would call it \"settled1\"; give it "
           "a name of its own")},

    {"inputs whose names differ only in case", "control.json",
     R"([{"op": "add", "path": "/inputs/-", "value": {"name": "Offset", "step": 2, "parameter": "ctlGain"}}])",
     2,
     error("inputs[1].name",
           "the function input \"Offset\" differs from the input \"offset\" at inputs[0].name "
           "only in case, so the generated function would have two parameters where the task's "
           "names match ignoring case; write them alike to share one input, or name them apart")},
    {"an input named like the error variable", "control.json",
     R"([{"op": "replace", "path": "/inputs/0/name", "value": "status"}])", 2,
     error("inputs[0].name",
           "the function input \"status\" is named like the template's error variable "
           "(ERROR_VARNAME \"status\"), which the generated function declares itself")},
    {"an input named like a macro of the template", "control.json",
     R"([{"op": "replace", "path": "/inputs/0/name", "value": "ctlCheck"}])", 2,
     error("inputs[0].name",
           "the function input \"ctlCheck\" is named like the macro ctlCheck that the template "
           "defines, which would replace the parameter's name")},
    {"an output named like a macro of the template", "control.json",
     R"([{"op": "replace", "path": "/outputs/0/name", "value": "CTL_PERIOD"}])", 2,
     error("outputs[0].name",
           "the function output \"CTL_PERIOD\" is named like the macro CTL_PERIOD that the "
           "template defines, which would replace the parameter's name")},
    {"an input named like a keyword of C", "control.json",
     R"([{"op": "replace", "path": "/inputs/0/name", "value": "double"}])", 2,
     error("inputs[0].name",
           "the function input \"double\" is named like a keyword of C or C++, which no "
           "parameter of the generated function can be named")},
    {"an output named like a keyword of C++", "control.json",
     R"([{"op": "replace", "path": "/outputs/1/name", "value": "class"}])", 2,
     error("outputs[1].name",
           "the function output \"class\" is named like a keyword of C or C++, which no "
           "parameter of the generated function can be named")},
    {"an input named like a template function", "control.json",
     R"([{"op": "replace", "path": "/inputs/0/name", "value": "CtlScale"}])", 2,
     error("inputs[0].name",
           "the function input \"CtlScale\" is named like the template function CtlScale of "
           "control.c, which a parameter of that name would hide in the generated function")},
    {"an output named like a template function", "control.json",
     R"([{"op": "replace", "path": "/outputs/0/name", "value": "CtlSettle"}])", 2,
     error("outputs[0].name",
           "the function output \"CtlSettle\" is named like the template function CtlSettle of "
           "control.c, which a parameter of that name would hide in the generated function")},
    {"a function name that a template function has", "control.json",
     R"([{"op": "add", "path": "/functionName", "value": "CtlScale"}])", 2,
     error("functionName",
           "the generated function's name \"CtlScale\" is that of a template function of "
           "control.c")},
    // Warnings: the files are generated all the same.
    {"an array longer than the parameter that sizes it", "control.json",
     R"([{"op": "replace", "path": "/steps/0/values/readings", "value": [3, 1, 0.25, 0.125, 0]}])",
     0,
     warning("steps[0].values.readings",
             "the array has 5 elements, but ARRAY_SIZE makes \"readings\" 4 long (\"count\" is 4), "
             "so the template reads only the first 4")},
    {"an array longer than the #define that sizes it", "sensor.json",
     R"([{"op": "replace", "path": "/steps/1/values/taps", "value": [1, 2, 1, 1]}])", 0,
     warning("steps[1].values.taps",
             "the array has 4 elements, but ARRAY_SIZE makes \"taps\" 3 long (#define SNS_TAPS "
             "3), so the template reads only the first 3")},
    {"a parameter passed by a name that only a header declares", "sensor.json",
     R"([{"op": "remove", "path": "/steps/2/values/channel"}])", 0,
     warning("steps[2]",
             "the parameter \"channel\" of \"SnsRead\" has no value, no link and no function "
             "input, so the generated code passes \"channel\", which only the header sensor.h "
             "declares")},
    {"an ENUM section the table lacks", "control.json",
     R"([{"op": "add", "path": "/steps/-", "value": {"template": "control.c", "function": "CtlTrigger", "values": {"edge": 1}}}])",
     0,
     warning(
         "steps[3].values.edge",
         "control.lut has no section [Edge] for the ENUM of \"edge\", so the generator passes 1 "
         "as it is")},
    {"an input feeding parameters of different types", "control.json",
     R"([{"op": "add", "path": "/inputs/-", "value": {"name": "offset", "step": 0, "parameter": "count"}}])",
     0,
     warning("steps[0].values.count",
             "the function input \"offset\" stands for \"count\" of \"CtlSettle\", so its value "
             "has no effect") +
         warning("inputs[1]",
                 "the function input \"offset\" is declared as double for \"offset\" of step 2, "
                 "but also feeds \"count\" of step 0, declared int")},
    {"a date that a function input replaces", "control.json",
     R"([{"op": "add", "path": "/steps/-", "value": {"template": "control.c", "function": "CtlStamp", "values": {"when": {"type": "DATE", "value": "2024-05-06T14:30:00"}, "label": "abc"}}},
         {"op": "add", "path": "/inputs/-", "value": {"name": "stamp", "step": 3, "parameter": "when"}}])",
     0,
     warning("steps[3].values.when",
             "the function input \"stamp\" stands for \"when\" of \"CtlStamp\", so its value has "
             "no effect")},
    {"a value for an OUT parameter", "control.json",
     R"([{"op": "add", "path": "/steps/0/values/settledAt", "value": 3}])", 0,
     warning("steps[0].values.settledAt",
             "\"settledAt\" is an OUT parameter of \"CtlSettle\", so its value has no effect")},
    {"an output named like a step variable", "control.json",
     R"([{"op": "replace", "path": "/outputs/0/name", "value": "settledAt"}])", 0,
     warning("outputs[0].name",
             "the output \"settledAt\" is called \"settledAt1\" in the generated function, since a "
             "variable of step 0 took the name \"settledAt\" first")},
    // The next three give every parameter a value: the generator's naming is
    // then mirrored only when an output may be renamed.
    {"an output named like a numbered step variable", "control.json",
     R"([{"op": "add", "path": "/steps/-", "value": {"template": "control.c", "function": "CtlSettle", "values": {"tolerance": 1, "readings": [1], "count": 1, "mode": "fast"}}},
         {"op": "replace", "path": "/outputs/1/name", "value": "SettledAt1"},
         {"op": "add", "path": "/steps/2/values", "value": {"ctlGain": 2, "CTL_PERIOD": 1}}])",
     0,
     warning("outputs[1].name",
             "the output \"SettledAt1\" is called \"settledAt11\" in the generated function, "
             "since a variable of step 3 took the name \"settledAt1\" first")},
    {"an output named like the error variable", "control.json",
     R"([{"op": "replace", "path": "/outputs/1/name", "value": "Status"}])", 0,
     warning("outputs[1].name",
             "the output \"Status\" is called \"status1\" in the generated function, since the "
             "error variable took the name \"status\" first")},

    // Neither: what the generator handles as the task means it.  The bases
    // feed an array's size from the array's link and from
    // AUTO_GEN_ARRAY_SIZE_PARAMS, leave OUT parameters to locals of their
    // own, and pass parameters named like a global or a #define by name.
    {"the control task as it is", "control.json", "[]", 0, ""},
    {"the blocks task as it is", "blocks.json", "[]", 0, ""},
    {"the sensor task as it is", "sensor.json", "[]", 0, ""},
    {"a value that a function input replaces is not written, nor checked, only warned of",
     "sensor.json",
     R"([{"op": "replace", "path": "/steps/0/values/gain", "value": "2.5"},
         {"op": "add", "path": "/inputs/-", "value": {"name": "gain", "step": 0, "parameter": "gain"}}])",
     0,
     warning("steps[0].values.gain",
             "the function input \"gain\" stands for \"gain\" of \"SnsConfigure\", so its value "
             "has no effect")},
    {"a parameter name that the generator makes the parameter's", "control.json",
     R"([{"op": "move", "from": "/steps/0/values/tolerance", "path": "/steps/0/values/toler ance"}])",
     0, ""},
    {"parameter names in another case", "control.json",
     R"([{"op": "move", "from": "/steps/0/values/tolerance", "path": "/steps/0/values/TOLERANCE"},
         {"op": "replace", "path": "/steps/1/links/0/from", "value": "READINGS"}])",
     0, ""},
};

}  // namespace orvek_testing::task_check
