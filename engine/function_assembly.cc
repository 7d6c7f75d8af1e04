#include "engine/function_assembly.h"

#include "engine/run_failures.h"
#include "model/parameter.h"

namespace CCodeGenerator {
namespace {

// The step's names, and for the parameters without a variable the text the
// step passed, for the array sizes in declarations and copies; made only for
// a parameter whose texts read them, in `list`, which is reused.
const SubstitutionList& stepSubstitutions(const StepWriting& writing, StepScratch& scratch,
                                          uint32_t stepIndex, const Parameter& parameter,
                                          SubstitutionList& list) {
  list.clear();
  if (parameter.declarationReadsSubstitutions() &&
      directiveNamesAParameter(parameter.arraySizeDirective(), writing.plan, stepIndex)) {
    appendStepSubstitutions(writing, stepIndex, scratch, list);
  }
  return list;
}

// The parameter an input or output stands for; fails the run when there is none.
const Parameter& entryParameter(const StepWriting& writing, const PlannedEntry& entry,
                                bool isOutput) {
  if (entry.parameter == kNoIndex)
    failRun(entryFailureCause(writing.plan, writing.task, entry, isOutput));
  return *writing.plan.parameters[entry.parameter].parameter;
}

}  // namespace

void assembleFunction(const StepWriting& writing, StepScratch& scratch, std::string& signature,
                      std::string& headerPrototype, std::string& copyOutCode) {
  const GenerationPlan& plan = writing.plan;
  headerPrototype = signature;
  if (plan.inputs.empty() && plan.outputs.empty()) {
    signature += "void";
    headerPrototype += "void";
  } else {
    // Every parameter after the first starts a line of its own, one column
    // right of the opening parenthesis.
    const size_t open = signature.find('(');
    const std::string alignment(open == std::string::npos ? 0 : open + 1, ' ');
    bool first = true;
    // Starts the next parameter-list entry in both texts, which the caller
    // appends.
    auto startParameter = [&]() {
      if (!first) {
        for (std::string* text : {&signature, &headerPrototype}) {
          *text += ",\n";
          *text += alignment;
        }
      }
      first = false;
    };
    // The source declares an array as written, unless its size names what
    // comes after it; the header always as a pointer, so that it compiles
    // alone, in C and in C++.
    using ArrayForm = Parameter::ArrayForm;
    const auto sourceForm = [](const PlannedEntry& entry) {
      return entry.declaredAsPointer ? ArrayForm::kPointer : ArrayForm::kSized;
    };
    SubstitutionList list;

    WrittenNames& written = scratch.written;
    // The entry's type, and its size where the source writes one.
    const auto noteWritten = [&](const PlannedEntry& entry, const Parameter& parameter) {
      written.addType(&parameter);
      if (!entry.declaredAsPointer && parameter.declarationReadsSubstitutions())
        written.addDirective(parameter.arraySizeDirective());
    };

    for (const PlannedEntry& entry : plan.inputs) {
      const Parameter& parameter = entryParameter(writing, entry, false);
      // Several steps may read the same input; it is declared once.
      if (!entry.declares) {
        continue;
      }
      noteWritten(entry, parameter);
      const SubstitutionList& substitutions =
          stepSubstitutions(writing, scratch, entry.step, parameter, list);
      startParameter();
      if (parameter.isOutput()) {
        // The step writes through this parameter, passed to it unchanged.
        parameter.appendDeclarationAsInTemplate(entry.name, substitutions, signature,
                                                sourceForm(entry));
        parameter.appendDeclarationAsInTemplate(entry.name, substitutions, headerPrototype,
                                                ArrayForm::kPointer);
      } else {
        parameter.appendInputParameterDeclaration(entry.name, substitutions, signature,
                                                  sourceForm(entry));
        parameter.appendInputParameterDeclaration(entry.name, substitutions, headerPrototype,
                                                  ArrayForm::kPointer);
      }
    }

    for (const PlannedEntry& entry : plan.outputs) {
      const Parameter& parameter = entryParameter(writing, entry, true);
      const SubstitutionList& substitutions =
          stepSubstitutions(writing, scratch, entry.step, parameter, list);
      startParameter();
      noteWritten(entry, parameter);
      // The copy of a sized array writes the size too.
      if (!entry.returnsArgument && parameter.declarationReadsSubstitutions())
        written.addDirective(parameter.arraySizeDirective());
      // Indented as it is written; a parameter that copies nothing leaves
      // no line.
      const size_t start = copyOutCode.size();
      copyOutCode.append(kStepIndentation, ' ');
      const size_t textStart = copyOutCode.size();
      if (entry.returnsArgument) {
        parameter.appendPointerToParameterType(entry.finalName, signature);
        parameter.appendPointerToParameterType(entry.finalName, headerPrototype);
        copyOutCode += '*';
        copyOutCode += entry.finalName;
        copyOutCode += " = ";
        appendPlannedArgument(writing, entry.parameter, scratch, copyOutCode);
        copyOutCode += ';';
      } else {
        parameter.appendOutputParameterDeclaration(entry.finalName, substitutions, signature,
                                                   sourceForm(entry));
        parameter.appendOutputParameterDeclaration(entry.finalName, substitutions, headerPrototype,
                                                   ArrayForm::kPointer);
        parameter.appendCopyToOutput(entry.finalName, entry.copySource, substitutions, copyOutCode);
      }
      if (copyOutCode.size() == textStart) {
        copyOutCode.resize(start);
      } else {
        indentFollowingLines(copyOutCode, textStart, kStepIndentation);
        copyOutCode += '\n';
      }
    }
  }
  signature += ")\n{\n";
  headerPrototype += ");\n";
}

}  // namespace CCodeGenerator
