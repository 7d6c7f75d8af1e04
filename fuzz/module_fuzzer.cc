// The module's boundary as a host meets it: the module opened with dlopen,
// its six exports, registration with a host object (which may refuse a
// generator), each generator's description and icon, and GenerateCode with a
// request made of a fuzzed task, to a code target or to files, or with what
// a careless host passes.  An input that is no task is a template for the
// two diagnostic exports.  The trailer's words ("\n#file refuse") choose.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

#include "fuzz/fuzz_world.h"
#include "host/module/error_sink.h"
#include "host/module/host_options.h"
#include "host/module/memory_code_target.h"
#include "host/module/module_host.h"
#include "host/module/module_request.h"
#include "host/task/task_file.h"
#include "platform/bstr.h"
#include "platform/text/unicode.h"

namespace {

using OrvekHost::ModuleExports;

const OrvekHost::LoadedModule& loadedModule() {
  static const std::unique_ptr<OrvekHost::LoadedModule> module =
      OrvekHost::LoadedModule::open({ORVEK_MODULE_PATH, "named by the fuzz target"});
  return *module;
}

std::optional<std::u16string> wide(const std::optional<std::string>& text) {
  if (!text)
    return std::nullopt;
  return CCodeGenerator::fromUtf8(*text);
}

void describe(IhbwCodeGenerator& generator) {
  OrvekHost::describeGenerator(generator);
  void* icon = nullptr;
  generator.GetSmallIcon(&icon);
  void* out = nullptr;
  generator.GetAuxiliary6(&out);
  generator.GetAuxiliary13(&out);
  GUID identifier{};
  generator.GetSecondIdentifier(&identifier);
  generator.Notify8();
  generator.Accept12(0);
  IUnknown* passed = nullptr;
  generator.PassObject9(nullptr, &passed);
}

// Options of a host that gets them wrong in the ways the trailer names:
// names it fails to give or gives as null, no output path, a code target of
// an old version.
class CarelessOptions : public OrvekHost::HostOptions {
 public:
  static CarelessOptions* create(const OrvekHost::TaskNames& names, std::u16string path,
                                 const orvek_fuzz::Input& input, ComPtr<IUnknown>& holder) {
    auto* options = new CVxComObject<CarelessOptions>(names, std::move(path), input);
    options->QueryInterface(IID_IUnknown, holder.put());
    return options;
  }
  HRESULT GetTaskName(BSTR* name) override {
    if (failNames_)
      return E_FAIL;
    return HostOptions::GetTaskName(name);
  }
  HRESULT GetFunctionName(BSTR* name) override {
    if (failNames_)
      return E_FAIL;
    return HostOptions::GetFunctionName(name);
  }
  HRESULT GetOutputPath(BSTR* path) override {
    if (failPath_)
      return E_FAIL;
    if (nullPath_) {
      *path = nullptr;
      return S_OK;
    }
    return HostOptions::GetOutputPath(path);
  }

 protected:
  CarelessOptions(const OrvekHost::TaskNames& names, std::u16string path,
                  const orvek_fuzz::Input& input)
      : HostOptions(names, std::move(path), input.has("lf")),
        failNames_(input.has("failnames")),
        failPath_(input.has("failpath")),
        nullPath_(input.has("nullpath")) {}

 private:
  const bool failNames_;
  const bool failPath_;
  const bool nullPath_;
};

void generate(IhbwCodeGenerator& generator, const OrvekHost::TaskFile& task,
              const orvek_fuzz::Input& input, const orvek_fuzz::ScratchFolder& folder) {
  const OrvekHost::TaskNames names{wide(task.taskName()), wide(task.functionName()),
                                   wide(task.preamble())};
  ComPtr<IUnknown> options;
  OrvekHost::HostOptions* fileOptions = nullptr;
  if (input.has("file")) {
    fileOptions = CarelessOptions::create(names, CCodeGenerator::fromUtf8(folder.file("out")),
                                          input, options);
    if (input.has("force"))
      fileOptions->allowReplacingAnyFile();
  } else if (!input.has("nooptions")) {
    OrvekHost::MemoryCodeTarget::create(names, options);
  }
  std::ostringstream printed;
  ComPtr<IhbwErrorSink> sink;
  OrvekHost::ErrorSink::create(
      printed, [](HRESULT) { return std::string(); }, sink);
  const OrvekHost::ModuleRequest request(task.task());
  generator.GenerateCode(input.has("norequest") ? nullptr : request.get(), options.get(),
                         input.has("nosink") ? nullptr : sink.get());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const orvek_fuzz::ScratchFolder folder;
  static const bool copied = (orvek_fuzz::copyTemplates(folder), true);
  static_cast<void>(copied);
  static const orvek_fuzz::QuietStreams quiet;
  const ModuleExports& exports = loadedModule().exports();
  const orvek_fuzz::Input input(data, size);

  uint32_t major = 0;
  uint32_t minor = 0;
  uint32_t build = 0;
  exports.hbwGetFrameworkBuildVersion(&major, &minor, &build);
  int32_t value = 0;
  exports.VxGetModuleInfo(static_cast<uint32_t>(size % 3), &value);
  exports.VxSetGvClassCreator(nullptr);

  ComPtr<IUnknown> hostObject;
  OrvekHost::HostHelper* const helper = OrvekHost::HostHelper::create(hostObject);
  if (input.has("refuse"))
    helper->refuseRegistration(input.has("second") ? 1 : 0, E_FAIL);
  exports.hbwRegister(input.has("nohost") ? nullptr : hostObject.get());

  std::unique_ptr<OrvekHost::TaskFile> task;
  try {
    task = OrvekHost::TaskFile::fromText(input.text, folder.file("task.json"));
  } catch (const OrvekHost::TaskFileError&) {
    folder.write("template.c", input.text);
    const std::string path = folder.file("template.c");
    exports.Test_ParseFile(input.has("nopath") ? nullptr : path.c_str());
    exports.Test_ParseFileAndDisplayResults(path.c_str());
  }
  for (const OrvekHost::RegisteredGenerator& registered : helper->generators()) {
    describe(*registered.generator);
    if (task)
      generate(*registered.generator, *task, input, folder);
  }
  helper->releaseGenerators();
  return 0;
}
