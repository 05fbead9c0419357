#include <windows.h>
#include <shellapi.h>

#include "common/dos_text_windows.h"
#include "bandjobs/invocation.h"

namespace bandjobs {

using bandfarm::dosText;
using bandfarm::wideText;

// The UTF-16 command line rather than main's argv, which the C library gives in the ANSI
// code page, not the console's.
ProgramArguments::ProgramArguments(int argc, char** argv) {
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) {
    keep(std::vector<std::string>(argv, argv + argc));
    return;
  }
  std::vector<std::string> texts;
  for (int i = 0; i < count; ++i) texts.push_back(dosText(wide[i]));
  LocalFree(wide);
  keep(std::move(texts));
}

std::string environmentValue(const char* name) {
  const std::wstring wideName = wideText(name);
  const DWORD size = GetEnvironmentVariableW(wideName.c_str(), nullptr, 0);
  if (size == 0) return {};
  std::wstring value(size, L'\0');
  const DWORD length = GetEnvironmentVariableW(wideName.c_str(), value.data(), size);
  value.resize(length < size ? length : 0);
  return dosText(value);
}

}  // namespace bandjobs
