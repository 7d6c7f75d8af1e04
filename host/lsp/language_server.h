// orvek-codegen's language server: the Language Server Protocol's requests
// and notifications about template files and task files, answered with the
// front end, the task reader, the task check and the plan that every other
// command uses.  Documents whose path ends in ".json" are task files, any
// other a template file.
#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>

#include "host/lsp/task_document.h"
#include "host/lsp/template_document.h"
#include "host/lsp/template_source.h"

namespace OrvekHost {

class LanguageServer final : public TemplateSource {
 public:
  // What the server sends the client, a response or a notification, goes
  // to `send`.
  explicit LanguageServer(std::function<void(const nlohmann::json&)> send);

  // Handles one message; false once it was the exit notification.
  bool handle(const nlohmann::json& message);
  // The status to exit with: 0 after shutdown, 1 for an exit without it.
  int exitStatus() const { return shutDown_ ? 0 : 1; }

  LoadedTemplate load(const std::string& path) override;
  std::unique_ptr<const CCodeGenerator::Template> parse(
      const std::string& path, CCodeGenerator::CCodeGenErrorManager& sink) override;

 private:
  nlohmann::json answer(const std::string& method, const nlohmann::json& params);
  void notice(const std::string& method, const nlohmann::json& params);
  void open(const std::string& uri, std::string text, int64_t version);
  void publish(const std::string& uri);
  // Publishes the findings of every open task of the template at `path`.
  void publishTasksOf(const std::string& path);
  const TemplateDocument* openTemplate(const std::string& path) const;

  std::function<void(const nlohmann::json&)> send_;
  bool initialized_ = false;
  bool shutDown_ = false;
  std::map<std::string, TemplateDocument> templates_;  // by URI
  std::map<std::string, TaskDocument> tasks_;          // by URI
  // Templates read from their files, for tasks whose template is not open;
  // read again when the file's time or size changes.
  struct FileTemplate {
    std::filesystem::file_time_type time;
    uintmax_t size = 0;
    std::unique_ptr<TextDocument> text;
    std::unique_ptr<const CCodeGenerator::Template> parsed;
  };
  std::map<std::string, FileTemplate> files_;
};

// Serves the client on `in` and `out` until it exits; the exit status.
int runLanguageServer(std::istream& in, std::ostream& out);

}  // namespace OrvekHost
