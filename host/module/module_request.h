// The task as the module takes it: the interface's request records, made
// from the typed task that the program reads, with the UTF-16 texts they
// point at.  The program hands the module nothing else of a task.
#pragma once

#include <memory>
#include <vector>

#include "engine/task.h"
#include "plugin/code_gen_request.h"

namespace OrvekHost {

class ModuleRequest {
 public:
  // The records of `task`, whose names and template paths are UTF-8: each
  // distinct text is made UTF-16 once (CCodeGenerator::fromUtf8), and the
  // records that name it share it.  A step without values or links, and a
  // task without steps, inputs or outputs, has a null pointer there.  The
  // values are the task's own VARIANTs, read in place: `task` must outlive
  // the request.
  explicit ModuleRequest(const CCodeGenerator::Task& task);
  ModuleRequest(const ModuleRequest&) = delete;
  ModuleRequest& operator=(const ModuleRequest&) = delete;

  const CodeGenRequest& request() const { return request_; }
  // For IhbwCodeGenerator::GenerateCode, whose interface predates const:
  // the module only reads the request.
  CodeGenRequest* get() const { return const_cast<CodeGenRequest*>(&request_); }

 private:
  // The texts of the names and then of the template paths, each ended by a
  // NUL, in one block.
  std::unique_ptr<char16_t[]> texts_;
  std::vector<const char16_t*> names_;  // by NameId
  std::vector<const char16_t*> templatePaths_;
  std::vector<CodeGenRequestValue> values_;
  std::vector<CodeGenRequestLink> links_;
  std::vector<CodeGenRequestStep> steps_;
  std::vector<CodeGenRequestBinding> inputs_;
  std::vector<CodeGenRequestBinding> outputs_;
  CodeGenRequest request_{};
};

}  // namespace OrvekHost
