// Entry point of the orvek-codegen program.
#include "host/commands/command_line.h"

int main(int argc, char** argv) {
  return OrvekHost::runCommandLine(argc, argv);
}
