// The language server as an editor drives it: the input is a document, a
// template or (with the trailer word "task") a task file beside the bundled
// templates, opened, changed and asked about at places that the input's
// bytes choose (hover, completion, definition, symbols), then closed; an
// input that starts with "Content-Length" is instead a stream of protocol
// messages read as the lsp command reads them.  Every answer must be JSON
// the server could send.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "fuzz/fuzz_world.h"
#include "host/lsp/file_uri.h"
#include "host/lsp/language_server.h"

namespace {

using nlohmann::json;

json message(const std::string& method, json params, int id = 0) {
  json sent = {{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}};
  if (id != 0)
    sent["id"] = id;
  return sent;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const orvek_fuzz::ScratchFolder folder;
  static const bool copied = (orvek_fuzz::copyTemplates(folder), true);
  static_cast<void>(copied);
  const orvek_fuzz::Input input(data, size);
  if (input.text.rfind("Content-Length", 0) == 0) {
    std::istringstream in(input.text);
    std::ostringstream out;
    OrvekHost::runLanguageServer(in, out);
    return 0;
  }
  size_t answers = 0;
  OrvekHost::LanguageServer server([&answers](const json& sent) {
    answers += sent.dump(-1, ' ', false, json::error_handler_t::replace).size();
  });
  const std::string uri =
      OrvekHost::fileUriOf(folder.file(input.has("task") ? "document.json" : "document.c"));
  server.handle(message("initialize", {{"rootUri", OrvekHost::fileUriOf(folder.path())}}, 1));
  server.handle(message("initialized", json::object()));
  // What a client sends is JSON, so its text is UTF-8: other bytes become
  // U+FFFD as a reader of the protocol would have them.
  const std::string text =
      json::parse(json(input.text).dump(-1, ' ', false, json::error_handler_t::replace))
          .get<std::string>();
  server.handle(message(
      "textDocument/didOpen",
      {{"textDocument", {{"uri", uri}, {"languageId", "c"}, {"version", 1}, {"text", text}}}}));
  // Places spread over the text, line and column from its bytes.
  int id = 2;
  for (size_t i = 0; i + 1 < text.size() && id < 12; i += 1 + text.size() / 8) {
    const json place = {{"textDocument", {{"uri", uri}}},
                        {"position",
                         {{"line", static_cast<unsigned char>(text[i]) % 40},
                          {"character", static_cast<unsigned char>(text[i + 1]) % 80}}}};
    for (const char* method :
         {"textDocument/hover", "textDocument/completion", "textDocument/definition"})
      server.handle(message(method, place, id++));
  }
  server.handle(message("textDocument/documentSymbol", {{"textDocument", {{"uri", uri}}}}, id++));
  server.handle(message("textDocument/didChange",
                        {{"textDocument", {{"uri", uri}, {"version", 2}}},
                         {"contentChanges", {{{"text", text.substr(text.size() / 2)}}}}}));
  server.handle(message("textDocument/didClose", {{"textDocument", {{"uri", uri}}}}));
  server.handle(message("shutdown", nullptr, id++));
  server.handle(message("exit", nullptr));
  return 0;
}
