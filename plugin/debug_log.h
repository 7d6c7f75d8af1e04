// The debug switch for unexpected failures of code generation.
//
// When the registry value "OstravineDebug" exists under the key
// "Software\Veltrana\Orvek" of HKEY_LOCAL_MACHINE (whatever its content), the
// text of an unexpected exception is written to "OstravineDebug.txt" in the
// current directory and shown in a message box captioned
// "Orvek Code Generator".  Without the key or the value nothing happens.
#pragma once

void writeDebugLog(const char* text);
