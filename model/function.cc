#include "model/function.h"

namespace CCodeGenerator {

Function::Function(const std::string& name, TokenIterator definitionFirst,
                   TokenIterator definitionLast, TokenIterator declarationFirst,
                   TokenIterator declarationLast, const LineTable* lines)
    : name(name),
      definitionTokens(tokenSpan(definitionFirst, definitionLast)),
      declarationTokens(tokenSpan(declarationFirst, declarationLast)),
      lines(lines) {}

void Function::getText(std::string& out) const {
  writeTokens(definitionTokens, out);
}

std::vector<int32_t> Function::writtenLines() const {
  return lines != nullptr ? CCodeGenerator::writtenLines(definitionTokens, *lines)
                          : std::vector<int32_t>{};
}

void Function::getDeclarationText(std::string& out) const {
  writeTokens(declarationTokens, out);
}

void Function::collectReferences(ReferenceCandidates& candidates,
                                 std::vector<const CodeConstruct*>& referenced) const {
  collectTokenReferences(definitionTokens, candidates, referenced);
}

void Function::getPosition(int& line, int& column) const {
  const TextPosition first = positionOfFirst(definitionTokens, lines);
  line = first.line;
  column = first.column;
}

}  // namespace CCodeGenerator
