// The entry points of the module OrvekCodeGen.hbw: the host loads the module
// and calls these by name.  They are the module's only exported symbols; the
// linker version script exports.map keeps everything else local.
//
// Names: the host framework's 32-bit Windows build decorates the two
// standard-call exports as _VxGetModuleInfo@8 and _VxSetGvClassCreator@4.
// ELF reserves '@' for symbol versions and Linux has no standard-call
// decoration, so here they carry their plain C names:
//
//   _VxGetModuleInfo@8      ->  VxGetModuleInfo
//   _VxSetGvClassCreator@4  ->  VxSetGvClassCreator
#include <cstdint>
#include <iostream>
#include <new>

#include "frontend/parse_dump.h"
#include "platform/com.h"
#include "plugin/registration.h"

#define ORVEK_EXPORT __attribute__((visibility("default")))

extern "C" {

// Called once by the host after loading the module, with the host object.
ORVEK_EXPORT void hbwRegister(IUnknown* host) {
  CCodeGenerator::registerWithHost(host);
}

// The version of the framework library the module was built with.
ORVEK_EXPORT void hbwGetFrameworkBuildVersion(uint32_t* major, uint32_t* minor, uint32_t* build) {
  *major = 2;
  *minor = 3;
  *build = 0;
}

// Kind 1 is the only piece of module information the module answers.
ORVEK_EXPORT HRESULT VxGetModuleInfo(uint32_t kind, int32_t* value) {
  if (kind != 1)
    return E_FAIL;
  *value = 0;
  return S_OK;
}

// The module creates no framework classes on the host's behalf.
ORVEK_EXPORT HRESULT VxSetGvClassCreator(void* /*creator*/) {
  return S_OK;
}

// The template front end's diagnostic entry points: a template path in, the
// verdict or the whole parse printed on standard output.
// No exception leaves the module: running out of memory prints the
// exception's text, as any other failure of the parse does.
ORVEK_EXPORT void Test_ParseFile(const char* path) {
  try {
    CCodeGenerator::parseFileAndReport(path != nullptr ? path : "", std::cout);
  } catch (const std::bad_alloc& error) {
    std::cout << error.what() << std::flush;
  }
}

ORVEK_EXPORT void Test_ParseFileAndDisplayResults(const char* path) {
  try {
    CCodeGenerator::parseFileAndDisplayResults(path != nullptr ? path : "", std::cout);
  } catch (const std::bad_alloc& error) {
    std::cout << error.what() << std::flush;
  }
}

}  // extern "C"
