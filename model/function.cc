/*
 * Gives a function its two texts, each written from its own token range on first request and then
 * served from its cache. References and position come from the definition alone.
 */
#include "model/function.h"

namespace CCodeGenerator {

Function::Function(const std::string& name, TokenIterator definitionFirst,
                   TokenIterator definitionLast, TokenIterator declarationFirst,
                   TokenIterator declarationLast, const LineTable* lines)
    : name(name),
      definitionTokens(tokenSpan(definitionFirst, definitionLast)),
      declarationTokens(tokenSpan(declarationFirst, declarationLast)),
      lines(lines) {}

void Function::getText(std::string& out) {
  // An empty cache means not yet built, so changing the tokens after the first call does not
  // change the text returned.
  if (definitionText.empty()) {
    writeTokens(definitionTokens, definitionText);
  }
  out = definitionText;
}

void Function::getDeclarationText(std::string& out) {
  if (declarationText.empty()) {
    writeTokens(declarationTokens, declarationText);
  }
  out = declarationText;
}

void Function::collectReferences(ReferenceCandidates& candidates,
                                 std::vector<CodeConstruct*>& referenced) {
  // The prototype is not scanned: a name that appears only there is not reported.
  collectTokenReferences(definitionTokens, candidates, referenced);
}

void Function::getPosition(int& line, int& column) {
  const TextPosition first = positionOfFirst(definitionTokens, lines);
  line = first.line;
  column = first.column;
}

}  // namespace CCodeGenerator
