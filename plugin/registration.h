// Registration with the host framework: the module announces its package and
// hands the host its two code generators.  Failures never reach the host;
// they show only as debug reports of the framework's run-time library.
#pragma once

#include <cstdint>
#include <string>

#include "plugin/hbw_interfaces.h"

namespace CCodeGenerator {

// The host's registration helper while registration runs: a plain pointer
// that holds no reference of its own, null when the host offers none.
extern IhbwGlobalHelper* s_hbwGlobalHelper;

// What hbwRegister does: finds the helper of `host` (which may be null) and
// registers the package through it.  s_hbwGlobalHelper is null again after.
void registerWithHost(IUnknown* host);

// Announces the package, then registers OrvekCodeGenerator and
// OrvekExampleCodeGenerator.  Without a helper nothing is registered.
void registerPackage();

// Hands the package description to the helper.  Without a helper it raises
// the "Where is my helper." assertion and returns false.  The second and
// third number triples default to (1, 0, 0).
bool BeginPackage(const GUID& packageId, const GUID& secondId, const std::u16string& folder,
                  const std::u16string& name, const std::u16string& webAddress,
                  const std::u16string& vendor, uint32_t major1, uint32_t minor1, uint32_t build1,
                  uint32_t major2 = 1, uint32_t minor2 = 0, uint32_t build2 = 0,
                  uint32_t major3 = 1, uint32_t minor3 = 0, uint32_t build3 = 0);

// Makes a new generator object with a reference count of 0.
using CodeGeneratorFactory = IhbwCodeGenerator4* (*)();

// Creates one generator and hands it to the helper under `classId`.  A
// failure shows as a debug message and leaves that generator unregistered.
void RegisterCodeGenerator(const GUID& classId, CodeGeneratorFactory create);

}  // namespace CCodeGenerator
