// The schema command: the JSON schema of task files specialised to one
// template, for schema-aware editors.
#pragma once

#include <functional>

namespace CLI {
class App;
}

namespace OrvekHost {

void addSchemaCommand(CLI::App& app, std::function<int()>& action);

}  // namespace OrvekHost
