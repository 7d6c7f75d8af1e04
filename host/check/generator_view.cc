#include "host/check/generator_view.h"

#include <string>

#include "model/large_buffers.h"

namespace OrvekHost {
namespace {

template <typename T>
void copyRecords(const std::vector<T>& from, std::vector<T>& to) {
  CCodeGenerator::reserveToFill(to, from.size());
  to.insert(to.end(), from.begin(), from.end());
}

}  // namespace

CCodeGenerator::Task generatorView(const CCodeGenerator::Task& task,
                                   const CCodeGenerator::NameConversion& names) {
  CCodeGenerator::Task view;
  view.names.resize(task.names.size());
  for (size_t n = 0; n < task.names.size(); ++n)
    names.identifierFromUtf8(task.names[n], view.names[n]);
  view.templatePaths.resize(task.templatePaths.size());
  for (size_t p = 0; p < task.templatePaths.size(); ++p)
    names.pathFromUtf8(task.templatePaths[p], view.templatePaths[p]);
  copyRecords(task.steps, view.steps);
  copyRecords(task.values, view.values);
  copyRecords(task.links, view.links);
  copyRecords(task.inputs, view.inputs);
  copyRecords(task.outputs, view.outputs);
  return view;
}

namespace {

bool conversionChangesText(const CCodeGenerator::Task& task,
                           const CCodeGenerator::NameConversion& names) {
  std::string converted;
  for (const std::string& name : task.names) {
    converted.clear();
    names.identifierFromUtf8(name, converted);
    if (converted != name)
      return true;
  }
  for (const std::string& path : task.templatePaths) {
    converted.clear();
    names.pathFromUtf8(path, converted);
    if (converted != path)
      return true;
  }
  return false;
}

}  // namespace

GeneratorView::GeneratorView(const CCodeGenerator::Task& task,
                             const CCodeGenerator::NameConversion& names)
    : original_(task) {
  if (conversionChangesText(task, names))
    converted_.emplace(generatorView(task, names));
}

}  // namespace OrvekHost
