#include "host/lsp/language_server.h"

#include <algorithm>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <utility>

#include "frontend/parse_template.h"
#include "host/lsp/file_uri.h"
#include "host/lsp/lsp_transport.h"

#ifndef ORVEK_PROGRAM_VERSION
#error "ORVEK_PROGRAM_VERSION must name the program's version (the CMake project version)"
#endif

namespace OrvekHost {

using nlohmann::json;

namespace {

// Error codes of the protocol.
constexpr int kParseError = -32700;
constexpr int kInvalidRequest = -32600;
constexpr int kMethodNotFound = -32601;
constexpr int kInternalError = -32603;
constexpr int kServerNotInitialized = -32002;

// A request the server does not answer.
struct RequestError {
  int code;
  std::string message;
};

bool isTaskPath(const std::string& path) {
  return path.size() >= 5 && path.compare(path.size() - 5, 5, ".json") == 0;
}

const json& member(const json& object, const char* key) {
  static const json none;
  if (!object.is_object())
    return none;
  const auto found = object.find(key);
  return found == object.end() ? none : *found;
}

std::string uriOf(const json& params) {
  const json& uri = member(member(params, "textDocument"), "uri");
  if (!uri.is_string())
    throw RequestError{kInvalidRequest, "textDocument.uri is missing"};
  return uri.get<std::string>();
}

json capabilities() {
  return {{"capabilities",
           {{"positionEncoding", "utf-16"},
            {"textDocumentSync", {{"openClose", true}, {"change", 1}}},
            {"completionProvider", {{"triggerCharacters", {"\"", " ", ","}}}},
            {"hoverProvider", true},
            {"definitionProvider", true},
            {"documentSymbolProvider", true}}},
          {"serverInfo", {{"name", "orvek-codegen"}, {"version", ORVEK_PROGRAM_VERSION}}}};
}

}  // namespace

LanguageServer::LanguageServer(std::function<void(const json&)> send) : send_(std::move(send)) {}

bool LanguageServer::handle(const json& message) {
  const json& method = member(message, "method");
  const bool isRequest = message.is_object() && message.contains("id");
  const json id = isRequest ? message["id"] : json();
  if (!method.is_string()) {
    if (isRequest)
      send_({{"jsonrpc", "2.0"},
             {"id", id},
             {"error", {{"code", kInvalidRequest}, {"message", "no method"}}}});
    return true;
  }
  const std::string name = method.get<std::string>();
  const json& params = member(message, "params");
  if (!isRequest) {
    if (name == "exit")
      return false;
    try {
      if (initialized_ || name == "initialized")
        notice(name, params);
    } catch (const std::exception&) {
      // A notification has no answer; a document it cannot read stays as it was.
    } catch (const RequestError&) {
    }
    return true;
  }
  json response = {{"jsonrpc", "2.0"}, {"id", id}};
  try {
    if (name == "initialize") {
      initialized_ = true;
      response["result"] = capabilities();
    } else if (!initialized_) {
      throw RequestError{kServerNotInitialized, "the server was not initialized"};
    } else if (shutDown_) {
      throw RequestError{kInvalidRequest, "the server was shut down"};
    } else if (name == "shutdown") {
      shutDown_ = true;
      response["result"] = nullptr;
    } else {
      response["result"] = answer(name, params);
    }
  } catch (const RequestError& error) {
    response.erase("result");
    response["error"] = {{"code", error.code}, {"message", error.message}};
  } catch (const std::exception& error) {
    response.erase("result");
    response["error"] = {{"code", kInternalError}, {"message", error.what()}};
  }
  send_(response);
  return true;
}

json LanguageServer::answer(const std::string& method, const json& params) {
  const bool known = method == "textDocument/completion" || method == "textDocument/hover" ||
                     method == "textDocument/definition" || method == "textDocument/documentSymbol";
  if (!known)
    throw RequestError{kMethodNotFound, "no method " + method};
  const std::string uri = uriOf(params);
  const json& position = member(params, "position");
  if (const auto found = templates_.find(uri); found != templates_.end()) {
    const TemplateDocument& document = found->second;
    if (method == "textDocument/documentSymbol")
      return document.symbols();
    const size_t offset = document.document().offsetOf(position);
    if (method == "textDocument/completion")
      return document.completion(offset);
    if (method == "textDocument/hover")
      return document.hover(offset);
    return document.definition(offset);
  }
  if (const auto found = tasks_.find(uri); found != tasks_.end()) {
    const TaskDocument& document = found->second;
    if (method == "textDocument/documentSymbol")
      return json::array();
    const size_t offset = document.document().offsetOf(position);
    if (method == "textDocument/completion")
      return document.completion(offset, *this);
    if (method == "textDocument/hover")
      return document.hover(offset, *this);
    return document.definition(offset, *this);
  }
  throw RequestError{kInvalidRequest, "the document " + uri + " is not open"};
}

void LanguageServer::notice(const std::string& method, const json& params) {
  if (method == "textDocument/didOpen") {
    const json& document = member(params, "textDocument");
    open(uriOf(params), member(document, "text").get<std::string>(),
         member(document, "version").is_number_integer() ? document["version"].get<int64_t>() : 0);
  } else if (method == "textDocument/didChange") {
    const json& changes = member(params, "contentChanges");
    if (!changes.is_array() || changes.empty())
      return;
    // Whole texts, as the server asks for; a client that sends ranges all
    // the same has each applied to the text so far.
    const std::string uri = uriOf(params);
    std::string text;
    if (const auto found = templates_.find(uri); found != templates_.end())
      text = found->second.document().text();
    else if (const auto task = tasks_.find(uri); task != tasks_.end())
      text = task->second.document().text();
    for (const json& change : changes) {
      const std::string& replacement = member(change, "text").get_ref<const std::string&>();
      const json& range = member(change, "range");
      if (!range.is_object()) {
        text = replacement;
        continue;
      }
      const TextDocument before(uri, "", text, 0);
      const size_t start = before.offsetOf(member(range, "start"));
      const size_t end = std::max(start, before.offsetOf(member(range, "end")));
      text.replace(start, end - start, replacement);
    }
    const json& version = member(member(params, "textDocument"), "version");
    open(uri, std::move(text), version.is_number_integer() ? version.get<int64_t>() : 0);
  } else if (method == "textDocument/didClose") {
    const std::string uri = uriOf(params);
    templates_.erase(uri);
    tasks_.erase(uri);
    send_({{"jsonrpc", "2.0"},
           {"method", "textDocument/publishDiagnostics"},
           {"params", {{"uri", uri}, {"diagnostics", json::array()}}}});
  }
}

void LanguageServer::open(const std::string& uri, std::string text, int64_t version) {
  const std::optional<std::string> path = pathOfFileUri(uri);
  const std::string documentPath = path ? *path : uri;
  if (isTaskPath(documentPath)) {
    const auto found = tasks_.find(uri);
    if (found != tasks_.end())
      found->second.update(std::move(text), version);
    else
      tasks_.try_emplace(uri, TextDocument(uri, documentPath, std::move(text), version));
    publish(uri);
    return;
  }
  const auto found = templates_.find(uri);
  if (found != templates_.end())
    found->second.update(std::move(text), version);
  else
    templates_.try_emplace(uri, TextDocument(uri, documentPath, std::move(text), version));
  publish(uri);
  publishTasksOf(documentPath);
}

void LanguageServer::publish(const std::string& uri) {
  json params = {{"uri", uri}};
  if (const auto found = templates_.find(uri); found != templates_.end()) {
    params["version"] = found->second.document().version();
    params["diagnostics"] = found->second.diagnostics();
  } else if (const auto task = tasks_.find(uri); task != tasks_.end()) {
    params["version"] = task->second.document().version();
    params["diagnostics"] = task->second.diagnostics(*this);
  } else {
    return;
  }
  send_({{"jsonrpc", "2.0"}, {"method", "textDocument/publishDiagnostics"}, {"params", params}});
}

void LanguageServer::publishTasksOf(const std::string& path) {
  for (const auto& [uri, task] : tasks_) {
    if (task.namesTemplate(path))
      publish(uri);
  }
}

const TemplateDocument* LanguageServer::openTemplate(const std::string& path) const {
  for (const auto& [uri, document] : templates_) {
    if (document.document().path() == path)
      return &document;
  }
  return nullptr;
}

LoadedTemplate LanguageServer::load(const std::string& path) {
  if (const TemplateDocument* document = openTemplate(path))
    return {document->lastParsed(), &document->lastParsedText()};
  std::error_code error;
  const std::filesystem::file_time_type time = std::filesystem::last_write_time(path, error);
  const uintmax_t size = error ? 0 : std::filesystem::file_size(path, error);
  if (error)
    return {};
  FileTemplate& file = files_[path];
  if (file.text == nullptr || file.time != time || file.size != size) {
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    file.time = time;
    file.size = size;
    file.text = std::make_unique<TextDocument>(fileUriOf(path), path, std::move(text), 0);
    CCodeGenerator::CCodeGenErrorManager sink;
    file.parsed = CCodeGenerator::parseTemplateText(path, file.text->text(), sink);
  }
  return {file.parsed.get(), file.text.get()};
}

std::unique_ptr<const CCodeGenerator::Template> LanguageServer::parse(
    const std::string& path, CCodeGenerator::CCodeGenErrorManager& sink) {
  if (const TemplateDocument* document = openTemplate(path))
    return CCodeGenerator::parseTemplateText(path, document->document().text(), sink);
  return CCodeGenerator::parseTemplate(path, sink);
}

int runLanguageServer(std::istream& in, std::ostream& out) {
  LanguageServer server([&out](const json& message) { writeMessage(out, message); });
  while (true) {
    std::optional<json> message;
    try {
      message = readMessage(in);
    } catch (const json::parse_error& error) {
      writeMessage(out, {{"jsonrpc", "2.0"},
                         {"id", nullptr},
                         {"error", {{"code", kParseError}, {"message", error.what()}}}});
      continue;
    }
    if (!message || !server.handle(*message))
      break;
  }
  return server.exitStatus();
}

}  // namespace OrvekHost
