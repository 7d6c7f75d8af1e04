// The JSON schema of task files (docs/task.schema.json, built into the
// program), and the same schema specialised to one template, so that a
// schema-aware editor completes and validates the tasks of that template.
#pragma once

#include <nlohmann/json.hpp>

#include <string>

#include "model/template.h"

namespace OrvekHost {

// docs/task.schema.json.
nlohmann::ordered_json taskSchema();

// The schema for the tasks of `templateFile` (named `templatePath` in its
// title): a step's function is one of its template functions; for each, its
// values and links name its parameters, matched ignoring ASCII case as the
// generator matches them, and each value is of the kind the parameter takes
// (a time stamp, TM, takes a DATE and no other parameter does; an array
// takes an array and a plain scalar none); the parameters that a link's
// source and an input or output name are those of any template function.
nlohmann::ordered_json taskSchemaFor(const CCodeGenerator::Template& templateFile,
                                     const std::string& templatePath);

}  // namespace OrvekHost
