// The program as a host of the plug-in module OrvekCodeGen.hbw: where the
// module is, opening it with dlopen, the host object that the module
// registers its package and its code generators with, and the generators the
// program then calls.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/bstr.h"
#include "platform/com.h"
#include "platform/com_object.h"
#include "plugin/hbw_interfaces.h"

namespace OrvekHost {

constexpr const char* kModuleFileName = "OrvekCodeGen.hbw";
constexpr const char* kModuleEnvironmentVariable = "ORVEK_MODULE";

// Exit status when the module cannot be loaded or lacks an export.
constexpr int kExitModuleUnusable = 1;

// The module cannot be found, opened, or lacks an export; the message says
// which module and why.
class ModuleError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Where the module was looked for and who said so.
struct ModuleLocation {
  std::string path;
  // "named by --module", "named by $ORVEK_MODULE", "beside the program",
  // "installed with the program"
  std::string origin;
};

// The module named by `commandLinePath` (the --module option) when it is not
// empty, else by $ORVEK_MODULE when that is set and not empty, else
// OrvekCodeGen.hbw in the folder of the running program, or, when there is
// none there, in lib/orvek-codegen/ beside that folder, where it is
// installed.
ModuleLocation locateModule(const std::string& commandLinePath);

// The module's six exports.  VxGetModuleInfo and VxSetGvClassCreator are the
// plain C names of the framework's decorated standard-call exports.
struct ModuleExports {
  void (*hbwRegister)(IUnknown* host) = nullptr;
  void (*hbwGetFrameworkBuildVersion)(uint32_t* major, uint32_t* minor, uint32_t* build) = nullptr;
  HRESULT (*VxGetModuleInfo)(uint32_t kind, int32_t* value) = nullptr;
  HRESULT (*VxSetGvClassCreator)(void* creator) = nullptr;
  void (*Test_ParseFile)(const char* path) = nullptr;
  void (*Test_ParseFileAndDisplayResults)(const char* path) = nullptr;
};

// An opened module, closed when the object goes.  Everything the module
// handed out must be released before then.
class LoadedModule {
 public:
  // Opens the module with RTLD_NOW | RTLD_LOCAL and finds all six exports;
  // ModuleError when it cannot.
  static std::unique_ptr<LoadedModule> open(const ModuleLocation& location);

  ~LoadedModule();
  LoadedModule(const LoadedModule&) = delete;
  LoadedModule& operator=(const LoadedModule&) = delete;

  const std::string& path() const { return path_; }
  const ModuleExports& exports() const { return exports_; }

 private:
  LoadedModule(std::string path, void* handle) : path_(std::move(path)), handle_(handle) {}

  std::string path_;
  void* handle_;
  ModuleExports exports_;
};

// The package as BeginPackage announced it.
struct PackageInfo {
  GUID packageId{};
  GUID secondId{};
  std::u16string folder;
  std::u16string name;
  std::u16string webAddress;
  std::u16string vendor;
  VersionTriple versions[3]{};
};

// A generator the helper accepted; the helper holds one reference to it.
struct RegisteredGenerator {
  GUID classId{};
  IhbwCodeGenerator* generator = nullptr;
};

// The host object handed to hbwRegister.  It answers IhbwGlobalHelper,
// records the package that BeginPackage announces and keeps a reference to
// each generator that RegisterCodeGenerator hands it, until
// releaseGenerators or its destruction.
class HostHelper : public CVxComObjectRoot, public IhbwGlobalHelper {
 public:
  using PrimaryInterface = IhbwGlobalHelper;
  static constexpr GUID kInterfaceIds[] = {IID_IhbwGlobalHelper};

  // A new object whose first reference `holder` takes.
  static HostHelper* create(ComPtr<IUnknown>& holder);

  // For tests: the registration numbered `index` (0 for the first call of
  // RegisterCodeGenerator) is refused with `status`, and the generator is
  // not kept.
  void refuseRegistration(size_t index, HRESULT status);

  const std::optional<PackageInfo>& package() const { return package_; }
  const std::vector<RegisteredGenerator>& generators() const { return generators_; }
  // How often the module called RegisterCodeGenerator, refused calls included.
  size_t registrationCalls() const { return registrationCalls_; }
  // Drops the references to the generators; the list is empty afterwards.
  void releaseGenerators();

  HRESULT RegisterCodeGenerator(const GUID* classId, IhbwCodeGenerator* generator) override;
  HRESULT BeginPackage(const GUID* packageId, const GUID* secondId, const char16_t* folder,
                       const char16_t* name, const char16_t* webAddress, const char16_t* vendor,
                       VersionTriple first, VersionTriple second, VersionTriple third) override;

 protected:
  HostHelper() = default;
  ~HostHelper() override { releaseGenerators(); }

 private:
  std::optional<PackageInfo> package_;
  std::vector<RegisteredGenerator> generators_;
  size_t registrationCalls_ = 0;
  std::optional<size_t> refusedIndex_;
  HRESULT refusalStatus_ = E_FAIL;
};

// What a generator says about itself.  A null string stays absent.
struct GeneratorDescription {
  std::optional<std::u16string> name;
  std::optional<std::u16string> description;
  GUID identifier{};
};

// Asks `generator` for its name, description and identifier, freeing the
// strings it returns.
GeneratorDescription describeGenerator(IhbwCodeGenerator& generator);

// The module, opened and registered with a host object of its own.  The
// generators are released before the module is closed.
class ModuleHost {
 public:
  // Opens the module and calls hbwRegister; ModuleError when it cannot be
  // opened or lacks an export.
  static std::unique_ptr<ModuleHost> load(const ModuleLocation& location);

  ~ModuleHost();
  ModuleHost(const ModuleHost&) = delete;
  ModuleHost& operator=(const ModuleHost&) = delete;

  const LoadedModule& module() const { return *module_; }
  const HostHelper& helper() const { return *helper_; }
  // The registered generator whose GetName gives `name`; null when none does.
  IhbwCodeGenerator* findGenerator(const std::u16string& name) const;

 private:
  explicit ModuleHost(std::unique_ptr<LoadedModule> module);

  // Declared in this order so that the host object goes before the module.
  std::unique_ptr<LoadedModule> module_;
  ComPtr<IUnknown> hostObject_;
  HostHelper* const helper_;  // the object hostObject_ holds
};

// Loads the module named by `commandLinePath` (see locateModule) and runs
// `work` with it.  When the module cannot be loaded, one line on standard
// error says why and the result is kExitModuleUnusable.
int runWithModule(const std::string& commandLinePath,
                  const std::function<int(const ModuleHost&)>& work);

// "{47EA1837-BE07-4200-A525-880EEF275628}": the registry format.
std::string guidText(const GUID& guid);

}  // namespace OrvekHost
