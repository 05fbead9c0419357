#include <windows.h>

#include "common/dos_text_windows.h"
#include "common/invocation.h"

// The C runtime's own split of the UTF-16 command line: the arguments that main's argv holds,
// but not yet turned into the ANSI code page.
extern "C" {
struct _startupinfo {
  int newmode;  // cppcheck-suppress unusedStructMember ; read by the C runtime
};
int __wgetmainargs(int* argc, wchar_t*** argv, wchar_t*** environment, int expandWildcards,
                   _startupinfo* startupInfo);
}

namespace bandfarm {

ProgramArguments::ProgramArguments(int argc, char** argv) {
  int wideCount = 0;
  wchar_t** wide = nullptr;
  wchar_t** environment = nullptr;
  _startupinfo startupInfo{0};
  if (__wgetmainargs(&wideCount, &wide, &environment, 0, &startupInfo) != 0 || wide == nullptr) {
    keep(std::vector<std::string>(argv, argv + argc));
    return;
  }
  std::vector<std::string> dosTexts;
  for (int i = 0; i < wideCount; ++i) dosTexts.push_back(dosText(wide[i]));
  keep(std::move(dosTexts));
}

char** dosArgumentVector(int argc, char** argv) {
  static const ProgramArguments arguments(argc, argv);
  static std::vector<char*> vector = [] {
    std::vector<char*> pointers;
    for (const std::string& text : arguments.texts()) {
      pointers.push_back(const_cast<char*>(text.c_str()));  // main's argv is not const either
    }
    pointers.push_back(nullptr);
    return pointers;
  }();
  return vector.data();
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

}  // namespace bandfarm
