// The lsp command: orvek-codegen's language server on standard input and
// output (host/lsp/language_server.h), for editors.
#pragma once

#include <functional>

namespace CLI {
class App;
}

namespace OrvekHost {

void addLspCommand(CLI::App& app, std::function<int()>& action);

}  // namespace OrvekHost
