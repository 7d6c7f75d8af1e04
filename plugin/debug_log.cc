#include "plugin/debug_log.h"

#include <exception>
#include <fstream>

#include "platform/message_box.h"
#include "platform/registry.h"

namespace {

constexpr const char* kDebugKey = "Software\\Veltrana\\Orvek";
constexpr const char* kDebugValue = "OstravineDebug";
constexpr const char* kDebugFile = "OstravineDebug.txt";
constexpr const char* kDebugCaption = "Orvek Code Generator";

}  // namespace

void writeDebugLog(const char* text) {
  // The log serves a failure that is being reported already; a failure of
  // the log itself must not replace that report.
  try {
    RegistryKey key;
    if (!openRegistryKey(RegistryHive::LocalMachine, kDebugKey, key)) {
      return;
    }
    if (queryRegistryValue(key, kDebugValue)) {
      // A file that does not open skips the write but not the message box.
      std::ofstream log(kDebugFile, std::ios::out | std::ios::trunc);
      if (log) {
        log << text;
        log.flush();
      }
      showMessageBox(text, kDebugCaption);
    }
    closeRegistryKey(key);
  } catch (const std::exception&) {
  }
}
