// The JSON dump holds everything the text dump shows: the text dump is
// written again from the parsed JSON alone and must come out byte for byte;
// and what the text leaves out (types, pointer levels, directives and
// positions) is checked against the template files.
#include "host/commands/dump_json.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "frontend/parse_dump.h"
#include "host/check/diagnostics_json.h"
#include "host/commands/json_document.h"
#include "testsupport/golden.h"
#include "testsupport/program_run.h"

namespace {

using nlohmann::json;

std::string sourcePath(const std::string& relative) {
  return std::string(ORVEK_SOURCE_DIR) + "/" + relative;
}

// The document as the program prints it, parsed back.
json dumpDocument(const std::string& path) {
  const CCodeGenerator::CheckedTemplate checked = CCodeGenerator::checkTemplate(path);
  return json::parse(OrvekHost::dumpJsonText(path, checked));
}

std::string textDump(const std::string& path) {
  std::ostringstream text;
  CCodeGenerator::parseFileAndDisplayResults(path, text);
  return text.str();
}

const std::string kStars(80, '*');

void openSection(std::string& out, const std::string& title) {
  out += "\n\n" + kStars + "\n" + title + "\n" + kStars + "\n";
}

void closeSection(std::string& out, const std::string& title, bool leadingBreaks = true) {
  if (leadingBreaks)
    out += "\n\n";
  out += kStars + "\n" + title + "\n" + kStars + "\n";
}

std::string textOrEmpty(const json& value) {
  return value.is_null() ? "" : value.get<std::string>();
}

void writeBlocks(std::string& out, const json& document, const std::string& kind) {
  for (const json& construct : document["constructs"]) {
    if (construct["kind"] == kind) {
      out += construct["name"].get<std::string>() + "\n***** START *****\n" +
             construct["text"].get<std::string>() + "\n***** END *****\n";
    }
  }
}

// The text dump of a valid template, written from its JSON document.
std::string textDumpFromJson(const json& document) {
  std::string out;
  openSection(out,
              "************************ CODE GENERATION DIRECTIVES START **********************");
  for (const json& directive : document["directives"]) {
    out +=
        directive["key"].get<std::string>() + "\t" + directive["value"].get<std::string>() + "\n";
  }
  closeSection(out,
               "************************* CODE GENERATION DIRECTIVES END ***********************");
  openSection(out,
              "******************************** PROLOGUE START ********************************");
  out += document["prologue"].get<std::string>();
  closeSection(out,
               "********************************* PROLOGUE END *********************************",
               false);
  openSection(out,
              "************************* PREPROCESSOR DIRECTIVES START ************************");
  writeBlocks(out, document, "define");
  closeSection(out,
               "************************** PREPROCESSOR DIRECTIVES END *************************");
  openSection(out,
              "********************************* TYPEDEFS START *******************************");
  writeBlocks(out, document, "typedef");
  closeSection(out,
               "********************************** TYPEDEFS END ********************************");
  openSection(out,
              "***************************** GLOBAL VARIABLES START ***************************");
  writeBlocks(out, document, "global");
  closeSection(out,
               "****************************** GLOBAL VARIABLES END ****************************");
  openSection(out,
              "*************************** TEMPLATE FUNCTIONS START ***************************");
  for (const json& function : document["templateFunctions"]) {
    const bool isInline = function["inline"].get<bool>();
    out += function["name"].get<std::string>();
    if (isInline)
      out += "\n inline \n";
    out += "\n***** START DECL *****\n" + function["declaration"].get<std::string>() +
           "\n***** END DECL *****\n";
    out += "\n***** START DEF *****\n" + function["definition"].get<std::string>() +
           "\n***** END DEF *****\n";
    if (isInline) {
      out += "\n***** START LOCAL VAR DECLS BLOCK *****\n" +
             function["localDeclarations"].get<std::string>() +
             "\n***** END LOCAL VAR DECLS BLOCK *****\n";
      out += "\n***** START INLINE CODE *****\n" + function["inlineCode"].get<std::string>() +
             "\n***** END INLINE CODE *****\n";
    }
    out += "\n***** START PARAMETERS *****\n";
    for (const json& parameter : function["parameters"]) {
      out += parameter["name"].get<std::string>();
      if (parameter["output"].get<bool>())
        out += "\n output \n";
      if (parameter["array"].get<bool>())
        out += "\n array \n";
      out += "\n***** START INIT *****\n" + textOrEmpty(parameter["init"]) +
             "\n***** END INIT *****\n";
      out += "\n***** START DISCARD *****\n" + textOrEmpty(parameter["discard"]) +
             "\n***** END DISCARD *****\n";
    }
    out += "\n***** END PARAMETERS *****\n";
    if (isInline) {
      out += "\n***** START LOCAL VAR DECLS *****\n";
      for (const json& local : function["localVariables"])
        out += local.get<std::string>();
      out += "\n***** END LOCAL VAR DECLS *****\n";
    }
  }
  closeSection(out,
               "**************************** TEMPLATE FUNCTIONS END ****************************",
               false);
  openSection(out,
              "**************************** UTILITY FUNCTIONS START ***************************");
  writeBlocks(out, document, "utility");
  closeSection(out,
               "***************************** UTILITY FUNCTIONS END ****************************");
  return out;
}

// The bytes of `text` from line `line`, column `column` (both from 1, the
// column counted in bytes) on.
std::string textAt(const std::string& text, int line, int column) {
  size_t at = 0;
  for (int l = 1; l < line && at != std::string::npos; ++l) {
    at = text.find('\n', at);
    if (at != std::string::npos)
      ++at;
  }
  if (at == std::string::npos)
    return "";
  return text.substr(at + static_cast<size_t>(column) - 1);
}

void expectDirectivesAtTheirKeys(const json& directives, const std::string& fileText) {
  for (const json& directive : directives) {
    const std::string key = directive["key"].get<std::string>();
    EXPECT_EQ(textAt(fileText, directive["line"].get<int>(), directive["column"].get<int>())
                  .substr(0, key.size()),
              key)
        << "at " << directive["line"] << ":" << directive["column"];
  }
}

TEST(DumpJsonTest, HoldsEverythingTheTextDumpShows) {
  for (const std::string relative :
       {"examples/acquire.c", "examples/daq/daq.c", "examples/daq/filters.c",
        "testdata/frontend/exclude_mode.c", "testdata/frontend/prologue_mode.c",
        "testdata/frontend/empty.c", "testdata/host/warnings.c"}) {
    SCOPED_TRACE(relative);
    const std::string path = sourcePath(relative);
    const json document = dumpDocument(path);
    ASSERT_TRUE(document["valid"].get<bool>());
    // Written as it goes, the document is laid out as its tree would print.
    const std::string text = OrvekHost::dumpJsonText(path, CCodeGenerator::checkTemplate(path));
    EXPECT_EQ(text, OrvekHost::jsonDocumentText(nlohmann::ordered_json::parse(text)));
    EXPECT_EQ(document["file"], path);
    EXPECT_EQ(textDumpFromJson(document), textDump(path));

    // Every directive's position is that of its key in the file.
    const std::string fileText = orvek_testing::readBytes(path);
    expectDirectivesAtTheirKeys(document["directives"], fileText);
    for (const json& function : document["templateFunctions"]) {
      for (const json& parameter : function["parameters"]) {
        expectDirectivesAtTheirKeys(parameter["directives"], fileText);
      }
    }
    // A valid template's diagnostics are its warnings, as check gives them.
    EXPECT_EQ(
        document["diagnostics"],
        json::parse(
            OrvekHost::diagnosticsJson(path, CCodeGenerator::checkTemplateFile(path)).dump()));
  }
}

TEST(DumpJsonTest, GivesTypesPointersDirectivesAndPositions) {
  const std::string path = sourcePath("examples/acquire.c");
  const json document = dumpDocument(path);
  EXPECT_TRUE(document["excludeMode"].get<bool>());
  ASSERT_EQ(document["directives"].size(), 6u);
  EXPECT_EQ(document["directives"][1],
            json::parse(R"({"key": "ERROR_TYPE", "value": "AcqStatus", "line": 2, "column": 6})"));

  // Kinds in the order of the text dump's sections; a construct starts at its
  // first token, the comment above it included.
  std::vector<std::string> constructs;
  for (const json& construct : document["constructs"]) {
    constructs.push_back(construct["kind"].get<std::string>() + " " +
                         construct["name"].get<std::string>() + " " +
                         std::to_string(construct["line"].get<int>()) + ":" +
                         std::to_string(construct["column"].get<int>()));
  }
  EXPECT_EQ(constructs,
            (std::vector<std::string>{"define ACQ_OK 10:1", "define ACQ_MAX_SAMPLES 11:1",
                                      "define acqCheck 13:1", "typedef AcqStatus 7:1",
                                      "typedef AcqBlock 21:1", "utility acqClampCount 37:1"}));
  EXPECT_EQ(document["constructs"][5]["declaration"], "static int acqClampCount(int requested);");

  const json& functions = document["templateFunctions"];
  ASSERT_EQ(functions.size(), 3u);
  EXPECT_EQ(functions[0]["name"], "AcqOpen");
  EXPECT_EQ(functions[0]["line"], 45);
  EXPECT_EQ(functions[0]["localDeclarations"], nullptr);
  EXPECT_EQ(functions[0]["parameters"][1], json::parse(R"({
    "name": "device", "type": "AcqDevice", "pointerLevel": 2, "array": false, "output": true,
    "directives": [ {"key": "OUT", "value": "", "line": 46, "column": 29},
                    {"key": "INITIAL_VALUE", "value": "NULL", "line": 46, "column": 34} ],
    "init": null, "discard": null })"));
  const json& samples = functions[1]["parameters"][2];
  EXPECT_EQ(samples["name"], "samples");
  EXPECT_EQ(samples["pointerLevel"], 0);
  EXPECT_TRUE(samples["array"].get<bool>());
  EXPECT_EQ(samples["directives"][1]["value"], "count");

  // The inline template's own declaration of the error variable is no local
  // of its own: the generated function has that variable.
  const json& average = functions[2];
  EXPECT_TRUE(average["inline"].get<bool>());
  EXPECT_EQ(average["localVariables"], json::parse(R"(["i", "n", "sum"])"));
  EXPECT_EQ(average["parameters"][3]["init"], "block = malloc (sizeof (AcqBlock));");
  EXPECT_EQ(average["parameters"][3]["discard"], "free (block);");
}

// A template with errors gives only the verdict and the diagnostics, which
// are those of check --format=json.
TEST(DumpJsonTest, ATemplateWithErrorsGivesItsDiagnostics) {
  for (const std::string relative : {"examples/broken.c", "testdata/frontend/eleven_errors.c",
                                     "testdata/host/no_such_template.c"}) {
    SCOPED_TRACE(relative);
    const std::string path = sourcePath(relative);
    const std::string text = OrvekHost::dumpJsonText(path, CCodeGenerator::checkTemplate(path));
    EXPECT_EQ(text, OrvekHost::jsonDocumentText(nlohmann::ordered_json::parse(text)));
    const json document = dumpDocument(path);
    const json diagnostics = json::parse(
        OrvekHost::diagnosticsJson(path, CCodeGenerator::checkTemplateFile(path)).dump());
    ASSERT_FALSE(diagnostics.empty());
    EXPECT_EQ(document, json({{"file", path}, {"valid", false}, {"diagnostics", diagnostics}}));
  }
}

// Template files are 8-bit text: bytes that are not UTF-8 become U+FFFD, and
// the document stays JSON.
TEST(DumpJsonTest, BytesThatAreNotUtf8BecomeReplacementCharacters) {
  const orvek_testing::ScratchFolder folder;
  folder.write("latin1.c",
               "/*[[ ERROR_TYPE = \"int\" ]]*/\n"
               "/* caf\xE9 */\n"
               "#include <stdio.h>\n"
               "\n"
               "template static int Step(int value);\n"
               "template static int Step(int value)\n"
               "{\n"
               "    return value; /* \xE9 */\n"
               "}\n");
  const json document = dumpDocument(folder.file("latin1.c"));
  EXPECT_EQ(document["prologue"], "/* caf\xEF\xBF\xBD */\n#include <stdio.h>\n\n");
  EXPECT_EQ(document["templateFunctions"][0]["definition"],
            "static int Step(int value)\n{\n    return value; /* \xEF\xBF\xBD */\n}\n");
}

}  // namespace
