// The language server as an editor talks to it: the program's `lsp` command
// over standard input and output, and the server's answers about templates
// and tasks, which come from the same checks as every other command's.
#include "host/lsp/language_server.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <sstream>
#include <string>
#include <vector>

#include "host/lsp/file_uri.h"
#include "host/lsp/lsp_transport.h"
#include "testsupport/program_run.h"

namespace OrvekHost {
namespace {

using nlohmann::json;
using orvek_testing::ScratchFolder;

const std::string kTemplate =
    "/*[[ ERROR_TYPE = \"int\", ERROR_VARNAME = \"error\", ERROR_MACRO = \"check\",\n"
    "     ERROR_LABEL = \"Error\" ]]*/\n"
    "#define check(call) do { error = (call); if (error < 0) goto Error; } while (0)\n"
    "#define MAX_SAMPLES 64\n"
    "\n"
    "template static int Settle(double tolerance, int count, double *samples);\n"
    "\n"
    "template static int Settle(double tolerance, int count,\n"
    "    double *samples /*[[ OUT, ARRAY_SIZE = \"count\" ]]*/)\n"
    "{\n"
    "    return samples[0] < tolerance;\n"
    "}\n";

// A request or a notification.
json request(int id, const std::string& method, json params) {
  return {{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", std::move(params)}};
}
json notification(const std::string& method, json params) {
  return {{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}};
}
json at(const std::string& uri, int line, int character) {
  return {{"textDocument", {{"uri", uri}}},
          {"position", {{"line", line}, {"character", character}}}};
}
json opened(const std::string& uri, const std::string& text, int version = 1) {
  return notification(
      "textDocument/didOpen",
      {{"textDocument",
        {{"uri", uri}, {"languageId", "c"}, {"version", version}, {"text", text}}}});
}
json changed(const std::string& uri, const std::string& text, int version) {
  return notification("textDocument/didChange",
                      {{"textDocument", {{"uri", uri}, {"version", version}}},
                       {"contentChanges", {{{"text", text}}}}});
}

std::vector<std::string> labels(const json& items) {
  std::vector<std::string> found;
  for (const json& item : items)
    found.push_back(item["label"].get<std::string>());
  return found;
}

// The server in this process: what it sends for each message.
class Server {
 public:
  Server() : server_([this](const json& message) { sent_.push_back(message); }) {
    handle(request(0, "initialize", {{"capabilities", json::object()}}));
    handle(notification("initialized", json::object()));
  }
  std::vector<json> handle(const json& message) {
    sent_.clear();
    server_.handle(message);
    return sent_;
  }
  // The result of a request.
  json ask(const std::string& method, const json& params) {
    const std::vector<json> answers = handle(request(7, method, params));
    return answers.size() == 1 ? answers[0].value("result", json()) : json("no answer");
  }
  // The diagnostics published for `uri` after `message`.
  json diagnosticsAfter(const json& message, const std::string& uri) {
    for (const json& sent : handle(message)) {
      if (sent.value("method", "") == "textDocument/publishDiagnostics" &&
          sent["params"]["uri"] == uri)
        return sent["params"]["diagnostics"];
    }
    return "none published";
  }

 private:
  std::vector<json> sent_;
  LanguageServer server_;
};

// The text a protocol range covers, lines and UTF-16 characters counted.
std::string rangeText(const std::string& text, const json& range) {
  const auto offset = [&text](const json& position) {
    size_t at = 0;
    for (int line = position["line"].get<int>(); line > 0; --line)
      at = text.find('\n', at) + 1;
    for (int units = position["character"].get<int>(); units > 0 && at < text.size();) {
      const auto lead = static_cast<unsigned char>(text[at]);
      units -= lead >= 0xF0 ? 2 : 1;
      at += lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    }
    return at;
  };
  const size_t start = offset(range["start"]);
  return text.substr(start, offset(range["end"]) - start);
}

// One conversation with the program, as an editor has it: every request is
// answered, diagnostics come on opening and on every change, and the exit
// after shutdown ends the program with status 0.
TEST(LanguageServerTest, AConversationOverStandardInputAndOutput) {
  const ScratchFolder folder;
  ASSERT_FALSE(folder.path().empty());
  folder.write("settle.c", kTemplate);
  const std::string templateUri = fileUriOf(folder.file("settle.c"));
  const std::string taskUri = fileUriOf(folder.file("task.json"));
  // Characters beyond ASCII before the mistake: the protocol counts UTF-16.
  const std::string task =
      "{\"preamble\": \"\xC3\xA9\xF0\x9F\x98\x80\", \"steps\": [{\"template\": \"settle.c\", "
      "\"function\": \"Settle\", \"values\": {\"tolerence\": 0.1}}]}";
  const std::string broken = kTemplate.substr(0, kTemplate.rfind("template static")) +
                             "template int Settle(double tolerance) { return 0; }\n";
  std::string input;
  const auto send = [&input](const json& message) {
    std::ostringstream framed;
    writeMessage(framed, message);
    input += framed.str();
  };
  send(request(1, "initialize", {{"processId", nullptr}, {"capabilities", json::object()}}));
  send(notification("initialized", json::object()));
  send(opened(templateUri, kTemplate));
  send(opened(taskUri, task));
  // "é" is one UTF-16 unit in two bytes, the emoji two in four.
  const int inFunction = static_cast<int>(task.find("Settle") + 2 - 3);
  send(request(2, "textDocument/completion", at(taskUri, 0, inFunction)));
  send(request(3, "textDocument/hover", at(taskUri, 0, inFunction)));
  send(request(4, "textDocument/definition", at(taskUri, 0, inFunction)));
  send(changed(templateUri, broken, 2));
  send(changed(templateUri, kTemplate, 3));
  send(request(5, "textDocument/completion", at(templateUri, 8, 46)));
  send(request(6, "shutdown", nullptr));
  send(notification("exit", nullptr));
  folder.write("input", input);

  orvek_testing::RunOptions options;
  options.standardInputFile = folder.file("input");
  const orvek_testing::ProgramRun run =
      orvek_testing::runProgram(ORVEK_CODEGEN_PATH, {"lsp"}, options);
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(run.err, "");
  std::istringstream output(run.out);
  std::vector<json> answers;
  std::vector<json> published;
  while (const std::optional<json> message = readMessage(output)) {
    if (message->contains("id"))
      answers.push_back(*message);
    else
      published.push_back((*message)["params"]);
  }
  ASSERT_EQ(answers.size(), 6u) << run.out;
  for (size_t i = 0; i < answers.size(); ++i)
    EXPECT_EQ(answers[i]["id"], i + 1);

  const json& capabilities = answers[0]["result"]["capabilities"];
  EXPECT_EQ(capabilities["textDocumentSync"]["change"], 1);
  EXPECT_TRUE(capabilities["hoverProvider"].get<bool>());
  EXPECT_TRUE(capabilities["definitionProvider"].get<bool>());
  EXPECT_TRUE(capabilities.contains("completionProvider"));

  // Opening: the template has nothing to say, the task its check's error at
  // the misspelt parameter.  Each change of the template publishes the
  // template's diagnostics and then its task's again.
  ASSERT_EQ(published.size(), 6u) << run.out;
  EXPECT_EQ(published[0]["uri"], templateUri);
  EXPECT_EQ(published[0]["diagnostics"], json::array());
  EXPECT_EQ(published[1]["uri"], taskUri);
  ASSERT_EQ(published[1]["diagnostics"].size(), 1u);
  const json& mistake = published[1]["diagnostics"][0];
  EXPECT_EQ(mistake["severity"], 1);
  EXPECT_EQ(mistake["message"],
            "the template function \"Settle\" of step 0 has no parameter \"tolerence\"; did you "
            "mean \"tolerance\"?");
  EXPECT_EQ(rangeText(task, mistake["range"]), "\"tolerence\": 0.1");
  EXPECT_EQ(mistake["range"]["start"]["character"], task.find("\"tolerence\"") - 3);

  EXPECT_EQ(published[2]["uri"], templateUri);
  EXPECT_EQ(published[2]["version"], 2);
  ASSERT_FALSE(published[2]["diagnostics"].empty());
  const json& error = published[2]["diagnostics"][0];
  EXPECT_EQ(error["message"], "template function must be static");
  EXPECT_EQ(rangeText(broken, error["range"]), "template");
  EXPECT_EQ(error["range"]["start"]["line"], 7);
  EXPECT_EQ(published[3]["uri"], taskUri);
  ASSERT_EQ(published[3]["diagnostics"].size(), 1u);
  EXPECT_EQ(published[3]["diagnostics"][0]["message"],
            "the template file " + folder.file("settle.c") +
                " has errors, so no code can be generated from it");
  EXPECT_EQ(published[4]["diagnostics"], json::array());
  EXPECT_EQ(published[5]["diagnostics"], published[1]["diagnostics"]);

  // In the task: the step's function completes, shows its declaration and
  // leads to its definition.
  EXPECT_EQ(labels(answers[1]["result"]), std::vector<std::string>{"Settle"});
  const std::string hover = answers[2]["result"]["contents"]["value"];
  EXPECT_NE(hover.find("template static int Settle(double tolerance, int count,\n    double "
                       "*samples /*[[ OUT, ARRAY_SIZE = \"count\" ]]*/)"),
            std::string::npos)
      << hover;
  ASSERT_EQ(answers[3]["result"].size(), 1u);
  EXPECT_EQ(answers[3]["result"][0]["uri"], templateUri);
  EXPECT_EQ(answers[3]["result"][0]["range"], json::parse(R"({"start": {"line": 7, "character": 20},
                            "end": {"line": 7, "character": 26}})"));
  // In the template: ARRAY_SIZE's value takes a parameter or a #define.
  EXPECT_EQ(labels(answers[4]["result"]),
            (std::vector<std::string>{"tolerance", "count", "samples", "check", "MAX_SAMPLES"}));
  EXPECT_EQ(answers[5]["result"], nullptr);
}

// The protocol's rules around the requests: the server answers nothing but
// initialize before it, nothing after shutdown, and says so for a method it
// does not have; an exit without shutdown is status 1.
TEST(LanguageServerTest, AnswersOnlyWhatTheProtocolAllowsWhenItAllowsIt) {
  std::vector<json> sent;
  LanguageServer server([&sent](const json& message) { sent.push_back(message); });
  const auto errorOf = [&](const json& message) {
    sent.clear();
    server.handle(message);
    return sent.size() == 1 && sent[0].contains("error") ? sent[0]["error"]["code"].get<int>() : 0;
  };
  EXPECT_EQ(errorOf(request(1, "textDocument/hover", at("file:///t.c", 0, 0))), -32002);
  EXPECT_EQ(errorOf(request(2, "initialize", json::object())), 0);
  EXPECT_EQ(errorOf(request(3, "workspace/symbol", json::object())), -32601);
  EXPECT_EQ(errorOf(request(4, "textDocument/hover", at("file:///not/open.c", 0, 0))), -32600);
  EXPECT_EQ(server.exitStatus(), 1);
  EXPECT_EQ(errorOf(request(5, "shutdown", nullptr)), 0);
  EXPECT_EQ(errorOf(request(6, "textDocument/hover", at("file:///t.c", 0, 0))), -32600);
  EXPECT_FALSE(server.handle(notification("exit", nullptr)));
  EXPECT_EQ(server.exitStatus(), 0);
}

// The task reader's findings and the task check's stand at their JSON
// places, while the text is typed too; the first template's own warnings
// are the template's, not the task's.
TEST(LanguageServerTest, TaskFindingsStandAtTheirPlaces) {
  const ScratchFolder folder;
  ASSERT_FALSE(folder.path().empty());
  folder.write("settle.c", kTemplate);
  const std::string uri = fileUriOf(folder.file("task.json"));
  struct Case {
    std::string text;
    std::string place;  // what the first diagnostic's range covers
    std::string message;
    int severity;
  };
  const std::string step = R"({"template": "settle.c", "function": "Settle")";
  const Case cases[] = {
      {"{\n  \"steps\": [\n}\n", "}",
       "syntax error while parsing value - unexpected '}'; expected '[', '{', or a literal", 1},
      {R"({"steps": [{"template": "settle.c"}]})", R"({"template": "settle.c"})",
       "missing \"function\"", 1},
      {R"({"steps": [)" + step + R"(, "values": {"count": 3000000000}}]})",
       R"("count": 3000000000)",
       "3000000000 does not fit in a 32-bit integer; give a typed value such as {\"type\": "
       "\"I8\", \"value\": 3000000000}",
       1},
      {R"({"steps": [)" + step + R"(}, {"template": "settle.c", "function": "Setle"}]})",
       R"("function": "Setle")",
       "step 1 names the template function \"Setle\", which " + folder.file("settle.c") +
           " does not define; did you mean \"Settle\"?",
       1},
      {R"({"steps": [)" + step + R"(, "values": {"samples": [1], "count": 2, "tolerance": 0.5}}]})",
       R"("samples": [1])",
       "\"samples\" is an OUT parameter of \"Settle\", so its value has no effect", 2},
      {R"({"steps": [{"template": "missing.c", "function": "F"}]})", R"("template": "missing.c")",
       "step 0 names the template file " + folder.file("missing.c") +
           ", which cannot be read: No such file or directory",
       1},
  };
  Server server;
  int version = 0;
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.text);
    const json diagnostics = server.diagnosticsAfter(
        version == 0 ? opened(uri, testCase.text) : changed(uri, testCase.text, version + 1), uri);
    ++version;
    ASSERT_TRUE(diagnostics.is_array()) << diagnostics;
    ASSERT_FALSE(diagnostics.empty());
    EXPECT_EQ(rangeText(testCase.text, diagnostics[0]["range"]), testCase.place);
    EXPECT_EQ(diagnostics[0]["message"], testCase.message);
    EXPECT_EQ(diagnostics[0]["severity"], testCase.severity);
  }
}

// A place in the template, marked with '|', and what a request answers there.
struct TemplatePlace {
  std::string description;
  std::string method;
  std::string text;
  std::string expected;  // labels joined by spaces, a hover's first line, or a definition's text
};

void PrintTo(const TemplatePlace& place, std::ostream* out) {
  *out << place.description;
}

class TemplateRequestTest : public testing::TestWithParam<TemplatePlace> {};

TEST_P(TemplateRequestTest, AnswersFromTheTemplate) {
  const TemplatePlace& place = GetParam();
  std::string text = place.text;
  const size_t offset = text.find('|');
  ASSERT_NE(offset, std::string::npos);
  text.erase(offset, 1);
  const size_t lineStart = text.rfind('\n', offset == 0 ? 0 : offset - 1);
  const int line = static_cast<int>(std::count(text.begin(), text.begin() + offset, '\n'));
  const int character = static_cast<int>(
      offset - (lineStart == std::string::npos || offset == 0 ? 0 : lineStart + 1));
  // The template parsed before it was edited to the text with the cursor.
  Server server;
  const std::string uri = "file:///work/t.c";
  server.handle(opened(uri, kTemplate));
  server.handle(changed(uri, text, 2));
  const json result = server.ask(place.method, at(uri, line, character));
  std::string found;
  if (place.method == "textDocument/completion") {
    for (const std::string& label : labels(result))
      found += (found.empty() ? "" : " ") + label;
  } else if (place.method == "textDocument/hover") {
    if (!result.is_null()) {
      const std::string value = result["contents"]["value"];
      found = value.substr(0, value.find('\n'));
      if (found == "```c")
        found = value.substr(5, value.find('\n', 5) - 5);
    }
  } else if (result.is_array() && result.size() == 1) {
    EXPECT_EQ(result[0]["uri"], uri);
    found = std::to_string(result[0]["range"]["start"]["line"].get<int>()) + ":" +
            std::to_string(result[0]["range"]["start"]["character"].get<int>());
  }
  EXPECT_EQ(found, place.expected);
}

const std::string kFileKeys =
    "EXCLUDE_UNREFERENCED_CONSTRUCTS ERROR_TYPE ERROR_VARNAME ERROR_INIT ERROR_MACRO ERROR_LABEL "
    "AUTO_GEN_ARRAY_SIZE_PARAMS BEFORE_GENERATED_FUNCTION_COMMENT AFTER_GENERATED_FUNCTION_COMMENT "
    "HEADER_FILE_COMMENT ADD_TO_INCLUDE_BEFORE ADD_TO_INCLUDE_AFTER";
const std::string kParameterKeys = "OUT ARRAY_SIZE SIZE_PARAM INITIAL_VALUE INIT DISCARD ENUM TM";

std::string edited(const std::string& from, const std::string& to) {
  std::string text = kTemplate;
  text.replace(text.find(from), from.size(), to);
  return text;
}

INSTANTIATE_TEST_SUITE_P(
    Places, TemplateRequestTest,
    testing::Values(
        TemplatePlace{"FileLevelKeys", "textDocument/completion", edited("/*[[ ", "/*[[ |"),
                      kFileKeys},
        TemplatePlace{"KeysBeingTyped", "textDocument/completion",
                      edited("ERROR_LABEL", "ERROR_LA|BEL"), kFileKeys},
        TemplatePlace{"ParameterKeys", "textDocument/completion", edited("OUT,", "OUT, |"),
                      kParameterKeys},
        TemplatePlace{"ValueInAString", "textDocument/completion",
                      edited("ARRAY_SIZE = \"count\"", "ARRAY_SIZE = \"co|unt\""),
                      "tolerance count samples check MAX_SAMPLES"},
        TemplatePlace{"ValueOfAnUnterminatedString", "textDocument/completion",
                      edited("OUT, ARRAY_SIZE = \"count\" ]]*/)", "OUT, SIZE_PARAM = \"c|"),
                      "tolerance count samples"},
        TemplatePlace{"NoValueOfAnotherKey", "textDocument/completion",
                      edited("ERROR_TYPE = \"int\"", "ERROR_TYPE = \"i|nt\""), ""},
        TemplatePlace{"NothingOutsideDirectiveLists", "textDocument/completion",
                      edited("return samples", "return sam|ples"), ""},
        TemplatePlace{"KeyHover", "textDocument/hover", edited("ARRAY_SIZE", "ARRAY|_SIZE"),
                      "`ARRAY_SIZE`, a parameter directive"},
        TemplatePlace{"KeyHoverAtItsFirstCharacter", "textDocument/hover",
                      edited("ERROR_LABEL", "|ERROR_LABEL"),
                      "`ERROR_LABEL`, a file-level directive"},
        TemplatePlace{"ParameterHover", "textDocument/hover",
                      edited("return samples", "return |samples"),
                      "double *samples /*[[ OUT, ARRAY_SIZE = \"count\" ]]*/"},
        TemplatePlace{"FunctionHover", "textDocument/hover",
                      edited("static int Settle(double tolerance, int count,\n",
                             "static int Set|tle(double tolerance, int count,\n"),
                      "template static int Settle(double tolerance, int count,"},
        TemplatePlace{"ParameterFromADirectiveValue", "textDocument/definition",
                      edited("ARRAY_SIZE = \"count\"", "ARRAY_SIZE = \"cou|nt\""), "7:49"},
        TemplatePlace{"DefineFromADirectiveValue", "textDocument/definition",
                      edited("ARRAY_SIZE = \"count\"", "ARRAY_SIZE = \"MAX_|SAMPLES\""), "3:8"},
        TemplatePlace{"FunctionFromItsPrototype", "textDocument/definition",
                      edited("int Settle(double tolerance, int count, double",
                             "int Se|ttle(double tolerance, int count, double"),
                      "7:20"}),
    [](const testing::TestParamInfo<TemplatePlace>& info) { return info.param.description; });

// A client that sends the changed ranges instead of whole texts is served
// all the same: each range is applied to the text so far.
TEST(LanguageServerTest, ChangedRangesAreAppliedInTurn) {
  Server server;
  const std::string uri = "file:///work/t.c";
  server.handle(opened(uri, kTemplate));
  // "template static int Settle(double tolerance, int count," on line 7
  // loses "static " and then gets it back, twice in one message.
  const json range = {{"start", {{"line", 7}, {"character", 9}}},
                      {"end", {{"line", 7}, {"character", 16}}}};
  const json broken = server.diagnosticsAfter(
      notification("textDocument/didChange",
                   {{"textDocument", {{"uri", uri}, {"version", 2}}},
                    {"contentChanges", {{{"range", range}, {"text", ""}}}}}),
      uri);
  ASSERT_FALSE(broken.empty()) << broken;
  EXPECT_EQ(broken[0]["message"], "template function must be static");
  const json insert = {{"start", {{"line", 7}, {"character", 9}}},
                       {"end", {{"line", 7}, {"character", 9}}}};
  const json mended = server.diagnosticsAfter(
      notification("textDocument/didChange", {{"textDocument", {{"uri", uri}, {"version", 3}}},
                                              {"contentChanges",
                                               {{{"range", insert}, {"text", "stat"}},
                                                {{"range",
                                                  {{"start", {{"line", 7}, {"character", 13}}},
                                                   {"end", {{"line", 7}, {"character", 13}}}}},
                                                 {"text", "ic "}}}}}),
      uri);
  EXPECT_EQ(mended, json::array());
}

TEST(LanguageServerTest, DocumentSymbolsAreTheTemplateAndUtilityFunctions) {
  Server server;
  const std::string uri = "file:///work/t.c";
  const std::string text = kTemplate +
                           "utility static int Clip(int x);\n"
                           "utility static int Clip(int x) { return x; }\n";
  server.handle(opened(uri, text));
  const json symbols =
      server.ask("textDocument/documentSymbol", {{"textDocument", {{"uri", uri}}}});
  ASSERT_EQ(symbols.size(), 2u) << symbols;
  EXPECT_EQ(symbols[0]["name"], "Settle");
  EXPECT_EQ(symbols[0]["detail"], "template");
  EXPECT_EQ(rangeText(text, symbols[0]["selectionRange"]), "Settle");
  EXPECT_EQ(rangeText(text, symbols[0]["range"]).substr(0, 9), "template ");
  ASSERT_EQ(symbols[0]["children"].size(), 3u);
  EXPECT_EQ(symbols[0]["children"][2]["name"], "samples");
  EXPECT_EQ(rangeText(text, symbols[0]["children"][2]["range"]), "samples");
  EXPECT_EQ(symbols[1]["name"], "Clip");
  EXPECT_EQ(symbols[1]["detail"], "utility");
}

const std::string kChainTemplate =
    "/*[[ ERROR_TYPE = \"int\", ERROR_VARNAME = \"error\", ERROR_MACRO = \"check\",\n"
    "     ERROR_LABEL = \"Error\" ]]*/\n"
    "#define check(call) do { error = (call); if (error < 0) goto Error; } while (0)\n"
    "template static int Start(double *level);\n"
    "template static int Start(double *level /*[[ OUT ]]*/) { *level = 1; return 0; }\n"
    "template static int Scale(double gain, double input, double *output);\n"
    "template static int Scale(double gain, double input, double *output /*[[ OUT ]]*/)\n"
    "{\n"
    "    *output = gain * input;\n"
    "    return 0;\n"
    "}\n";

// A place in a task, marked with '|', and what a request answers there:
// completion labels, a hover's first line of code, or a definition's line
// and character in the template, which is not open and is read from its
// file.
struct TaskPlace {
  std::string description;
  std::string method;
  std::string text;
  std::string expected;
};

void PrintTo(const TaskPlace& place, std::ostream* out) {
  *out << place.description;
}

class TaskRequestTest : public testing::TestWithParam<TaskPlace> {};

TEST_P(TaskRequestTest, AnswersFromTheTaskAndItsTemplate) {
  const TaskPlace& place = GetParam();
  const ScratchFolder folder;
  ASSERT_FALSE(folder.path().empty());
  folder.write("chain.c", kChainTemplate);
  std::string text = place.text;
  const size_t offset = text.find('|');
  ASSERT_NE(offset, std::string::npos);
  text.erase(offset, 1);
  Server server;
  const std::string uri = fileUriOf(folder.file("task.json"));
  server.handle(opened(uri, text));
  const json result = server.ask(place.method, at(uri, 0, static_cast<int>(offset)));
  std::string found;
  if (place.method == "textDocument/completion") {
    for (const json& item : result) {
      found += (found.empty() ? "" : " ") + item["label"].get<std::string>();
      // What the edit leaves in the text: the name in quotes.
      std::string after = text;
      const size_t start = item["textEdit"]["range"]["start"]["character"];
      const size_t end = item["textEdit"]["range"]["end"]["character"];
      after.replace(start, end - start, item["textEdit"]["newText"].get<std::string>());
      EXPECT_NE(after.find("\"" + item["label"].get<std::string>() + "\""), std::string::npos)
          << after;
    }
  } else if (place.method == "textDocument/hover") {
    if (!result.is_null()) {
      const std::string value = result["contents"]["value"];
      found = value.substr(5, value.find('\n', 5) - 5);
    }
  } else if (result.is_array() && result.size() == 1) {
    EXPECT_EQ(result[0]["uri"], fileUriOf(folder.file("chain.c")));
    found = std::to_string(result[0]["range"]["start"]["line"].get<int>()) + ":" +
            std::to_string(result[0]["range"]["start"]["character"].get<int>());
  }
  EXPECT_EQ(found, place.expected);
}

const std::string kStart = R"({"steps": [{"template": "chain.c", "function": "Start"}, )";

INSTANTIATE_TEST_SUITE_P(
    Places, TaskRequestTest,
    testing::Values(
        TaskPlace{"Function", "textDocument/completion",
                  R"({"steps": [{"template": "chain.c", "function": "S|"}]})", "Start Scale"},
        TaskPlace{"FunctionWithoutQuotes", "textDocument/completion",
                  R"({"steps": [{"template": "chain.c", "function": |}]})", "Start Scale"},
        TaskPlace{"ValueKey", "textDocument/completion",
                  kStart + R"({"template": "chain.c", "function": "Scale", "values": {"g|"}}]})",
                  "gain input output"},
        TaskPlace{
            "NewValueKey", "textDocument/completion",
            kStart + R"({"template": "chain.c", "function": "Scale", "values": {"gain": 1, |}}]})",
            "gain input output"},
        TaskPlace{
            "ValueEntry", "textDocument/completion",
            kStart +
                R"({"template": "chain.c", "function": "Scale", "values": [{"parameter": "|"}]}]})",
            "gain input output"},
        TaskPlace{"LinkedParameter", "textDocument/completion",
                  kStart + R"({"template": "chain.c", "function": "Scale", )" +
                      R"("links": [{"parameter": "in|", "fromStep": 0, "from": "level"}]}]})",
                  "gain input output"},
        TaskPlace{"LinkSource", "textDocument/completion",
                  kStart + R"({"template": "chain.c", "function": "Scale", )" +
                      R"("links": [{"parameter": "input", "fromStep": 0, "from": "|"}]}]})",
                  "level"},
        TaskPlace{"OutputEntry", "textDocument/completion",
                  kStart + R"({"template": "chain.c", "function": "Scale"}], )" +
                      R"("outputs": [{"name": "y", "step": 1, "parameter": "o|"}]})",
                  "gain input output"},
        TaskPlace{"StepHover", "textDocument/hover",
                  R"({"steps": [{"template": "chain.c", "function": "Sta|rt"}]})",
                  "template static int Start(double *level /*[[ OUT ]]*/)"},
        TaskPlace{
            "ParameterHover", "textDocument/hover",
            kStart + R"({"template": "chain.c", "function": "Scale", "values": {"ga|in": 2}}]})",
            "double gain"},
        TaskPlace{"FunctionDefinition", "textDocument/definition",
                  R"({"steps": [{"template": "chain.c", "function": "Sca|le"}]})", "6:20"},
        TaskPlace{"ParameterDefinition", "textDocument/definition",
                  kStart + R"({"template": "chain.c", "function": "Scale", )" +
                      R"("links": [{"parameter": "input", "fromStep": 0, "from": "le|vel"}]}]})",
                  "4:34"}),
    [](const testing::TestParamInfo<TaskPlace>& info) { return info.param.description; });

}  // namespace
}  // namespace OrvekHost
