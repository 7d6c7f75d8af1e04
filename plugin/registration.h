// Registration with the host framework: the module announces its package and
// hands the host its two code generators.  Failures never reach the host;
// they show only as debug reports of the framework's run-time library.
//
// Each step takes the host's registration helper: a plain pointer that holds
// no reference of its own, null when the host offers none.
#pragma once

#include <string>

#include "plugin/hbw_interfaces.h"

namespace CCodeGenerator {

// What hbwRegister does: finds the helper of `host` (which may be null) and
// registers the package through it.
void registerWithHost(IUnknown* host);

// Announces the package, then registers OrvekCodeGenerator and
// OrvekExampleCodeGenerator.  Without a helper nothing is registered.
void registerPackage(IhbwGlobalHelper* helper);

// The package as the helper is told about it.
struct PackageDescription {
  GUID packageId;
  GUID secondId;
  std::u16string folder;
  std::u16string name;
  std::u16string webAddress;
  std::u16string vendor;
};

// The three versions a package is announced with, in the host's order; the
// second and third are 1.0.0 unless given.
struct PackageVersions {
  VersionTriple first;
  VersionTriple second{1, 0, 0};
  VersionTriple third{1, 0, 0};
};

// Hands the package description to `helper`.  Without a helper it raises
// the "Where is my helper." assertion and returns false.
bool BeginPackage(IhbwGlobalHelper* helper, const PackageDescription& package,
                  const PackageVersions& versions);

// Makes a new generator object with a reference count of 0.
using CodeGeneratorFactory = IhbwCodeGenerator4* (*)();

// Creates one generator and hands it to `helper` under `classId`.  A
// failure, a missing helper among them, shows as a debug message and leaves
// that generator unregistered.
void RegisterCodeGenerator(IhbwGlobalHelper* helper, const GUID& classId,
                           CodeGeneratorFactory create);

}  // namespace CCodeGenerator
