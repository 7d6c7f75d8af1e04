#include "host/module/module_host.h"

#include <dlfcn.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

namespace OrvekHost {
namespace {

std::string describe(const ModuleLocation& location) {
  return "'" + location.path + "' (" + location.origin + ")";
}

// The folder of the running program, from the link the kernel keeps to it.
std::string programFolder() {
  char path[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) {
    throw ModuleError("cannot find the module: the folder of the running program is unknown (" +
                      std::string(std::strerror(errno)) + "); give its path with --module");
  }
  const std::string program(path, static_cast<size_t>(length));
  const size_t slash = program.rfind('/');
  return slash == std::string::npos ? std::string(".") : program.substr(0, slash);
}

// dlerror's text usually starts with the file name, which the message
// already gives.
std::string loaderProblem(const std::string& path) {
  const char* problem = dlerror();
  std::string text = problem != nullptr ? problem : "unknown error";
  const std::string prefix = path + ": ";
  if (text.compare(0, prefix.size(), prefix) == 0)
    text.erase(0, prefix.size());
  return text;
}

template <typename Function>
void findExport(void* handle, const ModuleLocation& location, const char* name, Function& out) {
  dlerror();
  void* const symbol = dlsym(handle, name);
  if (symbol == nullptr) {
    throw ModuleError("the module " + describe(location) + " does not export " + name);
  }
  out = reinterpret_cast<Function>(symbol);
}

std::u16string textOf(const char16_t* text) {
  return text == nullptr ? std::u16string() : std::u16string(text);
}

// Takes ownership of a string a generator returned and frees it.
std::optional<std::u16string> takeString(BSTR text) {
  if (text == nullptr)
    return std::nullopt;
  std::u16string copy(text, SysStringLen(text));
  SysFreeString(text);
  return copy;
}

}  // namespace

ModuleLocation locateModule(const std::string& commandLinePath) {
  if (!commandLinePath.empty())
    return {commandLinePath, "named by --module"};
  const char* fromEnvironment = std::getenv(kModuleEnvironmentVariable);
  if (fromEnvironment != nullptr && *fromEnvironment != '\0')
    return {fromEnvironment, std::string("named by $") + kModuleEnvironmentVariable};
  // An installed program is in PREFIX/bin and the module in
  // PREFIX/lib/orvek-codegen; the build puts them side by side.
  const std::string folder = programFolder();
  const std::string beside = folder + "/" + kModuleFileName;
  const std::string installed =
      folder.substr(0, folder.rfind('/')) + "/lib/orvek-codegen/" + kModuleFileName;
  if (access(beside.c_str(), F_OK) != 0 && access(installed.c_str(), F_OK) == 0)
    return {installed, "installed with the program"};
  return {beside, "beside the program"};
}

// ----- LoadedModule

std::unique_ptr<LoadedModule> LoadedModule::open(const ModuleLocation& location) {
  // dlopen searches the library path for a bare name; the module is a file.
  struct stat status;
  if (stat(location.path.c_str(), &status) != 0) {
    throw ModuleError("cannot load the module " + describe(location) + ": " + std::strerror(errno));
  }
  const std::string openPath =
      location.path.find('/') == std::string::npos ? "./" + location.path : location.path;
  void* const handle = dlopen(openPath.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    throw ModuleError("cannot load the module " + describe(location) + ": " +
                      loaderProblem(openPath));
  }
  std::unique_ptr<LoadedModule> module(new LoadedModule(location.path, handle));
  ModuleExports& exports = module->exports_;
  findExport(handle, location, "hbwRegister", exports.hbwRegister);
  findExport(handle, location, "hbwGetFrameworkBuildVersion", exports.hbwGetFrameworkBuildVersion);
  findExport(handle, location, "VxGetModuleInfo", exports.VxGetModuleInfo);
  findExport(handle, location, "VxSetGvClassCreator", exports.VxSetGvClassCreator);
  findExport(handle, location, "Test_ParseFile", exports.Test_ParseFile);
  findExport(handle, location, "Test_ParseFileAndDisplayResults",
             exports.Test_ParseFileAndDisplayResults);
  return module;
}

LoadedModule::~LoadedModule() {
  dlclose(handle_);
}

// ----- HostHelper

HostHelper* HostHelper::create(ComPtr<IUnknown>& holder) {
  auto* helper = new CVxComObject<HostHelper>();
  helper->QueryInterface(IID_IUnknown, holder.put());
  return helper;
}

void HostHelper::refuseRegistration(size_t index, HRESULT status) {
  refusedIndex_ = index;
  refusalStatus_ = status;
}

void HostHelper::releaseGenerators() {
  // Released last registered first, the reverse of the order they came in.
  while (!generators_.empty()) {
    IhbwCodeGenerator* const generator = generators_.back().generator;
    generators_.pop_back();
    generator->Release();
  }
}

HRESULT HostHelper::RegisterCodeGenerator(const GUID* classId, IhbwCodeGenerator* generator) {
  const size_t index = registrationCalls_++;
  if (refusedIndex_ && *refusedIndex_ == index)
    return refusalStatus_;
  if (classId == nullptr || generator == nullptr)
    return E_POINTER;
  generator->AddRef();
  generators_.push_back({*classId, generator});
  return S_OK;
}

HRESULT HostHelper::BeginPackage(const GUID* packageId, const GUID* secondId,
                                 const char16_t* folder, const char16_t* name,
                                 const char16_t* webAddress, const char16_t* vendor,
                                 VersionTriple first, VersionTriple second, VersionTriple third) {
  PackageInfo package;
  if (packageId != nullptr)
    package.packageId = *packageId;
  if (secondId != nullptr)
    package.secondId = *secondId;
  package.folder = textOf(folder);
  package.name = textOf(name);
  package.webAddress = textOf(webAddress);
  package.vendor = textOf(vendor);
  package.versions[0] = first;
  package.versions[1] = second;
  package.versions[2] = third;
  package_ = std::move(package);
  return S_OK;
}

// ----- Generators

GeneratorDescription describeGenerator(IhbwCodeGenerator& generator) {
  GeneratorDescription description;
  BSTR name = nullptr;
  if (SUCCEEDED(generator.GetName(&name)))
    description.name = takeString(name);
  BSTR text = nullptr;
  if (SUCCEEDED(generator.GetDescription(&text)))
    description.description = takeString(text);
  if (FAILED(generator.GetIdentifier(&description.identifier)))
    description.identifier = GUID{};
  return description;
}

// ----- ModuleHost

ModuleHost::ModuleHost(std::unique_ptr<LoadedModule> module)
    : module_(std::move(module)), helper_(HostHelper::create(hostObject_)) {}

std::unique_ptr<ModuleHost> ModuleHost::load(const ModuleLocation& location) {
  std::unique_ptr<ModuleHost> host(new ModuleHost(LoadedModule::open(location)));
  host->module_->exports().hbwRegister(host->hostObject_.get());
  return host;
}

ModuleHost::~ModuleHost() {
  // The generators' code lives in the module: release them while it is open.
  helper_->releaseGenerators();
  hostObject_.reset();
}

IhbwCodeGenerator* ModuleHost::findGenerator(const std::u16string& name) const {
  for (const RegisteredGenerator& registered : helper_->generators()) {
    BSTR text = nullptr;
    if (FAILED(registered.generator->GetName(&text)))
      continue;
    if (takeString(text) == name)
      return registered.generator;
  }
  return nullptr;
}

int runWithModule(const std::string& commandLinePath,
                  const std::function<int(const ModuleHost&)>& work) {
  std::unique_ptr<ModuleHost> host;
  try {
    host = ModuleHost::load(locateModule(commandLinePath));
  } catch (const ModuleError& error) {
    std::cerr << "orvek-codegen: error: " << error.what() << std::endl;
    return kExitModuleUnusable;
  }
  return work(*host);
}

std::string guidText(const GUID& guid) {
  char text[40];
  std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                static_cast<unsigned>(guid.Data1), guid.Data2, guid.Data3, guid.Data4[0],
                guid.Data4[1], guid.Data4[2], guid.Data4[3], guid.Data4[4], guid.Data4[5],
                guid.Data4[6], guid.Data4[7]);
  return text;
}

}  // namespace OrvekHost
