// Entry point of the orvek-codegen program.
#include <malloc.h>

#include <climits>
#include <cstring>

#include "host/commands/command_line.h"

int main(int argc, char** argv) {
  // A run of one command lives briefly and makes many large buffers one
  // after the other: memory it frees is kept for the next buffer instead of
  // being handed back to the system and faulted in again, page by page.
  // That holds for the largest buffers too (the plan of a task of a million
  // steps, made by the check and then by the module): all come from the
  // heap, which is never trimmed, none from a mapping of its own, which
  // freeing would unmap.  The language server lives long, and gives memory
  // back as usual.
  const bool server = argc > 1 && std::strcmp(argv[1], "lsp") == 0;
  if (!server) {
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, INT_MAX);
  }
  return OrvekHost::runCommandLine(argc, argv);
}
