#include "model/function.h"

namespace CCodeGenerator {

Function::Function(const std::string& name, TokenIterator definitionFirst,
                   TokenIterator definitionLast, TokenIterator declarationFirst,
                   TokenIterator declarationLast)
    : name(name),
      definitionTokens(definitionFirst, definitionLast),
      declarationTokens(declarationFirst, declarationLast) {}

void Function::getText(std::string& out) {
  if (definitionText.empty()) {
    writeTokens(definitionTokens.begin(), definitionTokens.end(), definitionText);
  }
  out = definitionText;
}

void Function::getDeclarationText(std::string& out) {
  if (declarationText.empty()) {
    writeTokens(declarationTokens.begin(), declarationTokens.end(), declarationText);
  }
  out = declarationText;
}

void Function::collectReferences(std::vector<CodeConstruct*> candidates,
                                 std::vector<CodeConstruct*>& referenced) {
  collectTokenReferences(definitionTokens, candidates, referenced);
}

void Function::getPosition(int& line, int& column) {
  const Token& first = definitionTokens.at(0);
  line = first.line;
  column = first.column;
}

}  // namespace CCodeGenerator
