// Test support: stands in for POV-Ray for Windows in a whole job under Wine. A Linux program
// that a Windows program starts under Wine is not waited for, so this Windows program runs the
// Linux POV-Ray through Wine's own spawn call and waits for it: in this program's current
// directory, with the same arguments, the file names of +I and +O turned into Unix paths, and
// without POV-Ray for Windows' own /EXIT (any case), which the Linux POV-Ray does not know. Its
// exit status is POV-Ray's. Copied as pvengine64.exe it stands in for that name.
//   povray.exe ARGUMENTS...
#include <windows.h>

#include <cctype>
#include <string>
#include <vector>

namespace {

using SpawnFunction = LONG(CDECL*)(char* const argv[], int wait);  // an NTSTATUS
using UnixNameFunction = char*(CDECL*)(const WCHAR* dosName);

constexpr int kNotRun = 127;  // the shells' status for a program that did not start

// A function that Wine exports beyond the Windows API, null when there is none. GetProcAddress
// gives every function one type; void (*)() is the one that casts to any other unwarned.
template <typename Function>
Function wineFunction(const char* module, const char* name) {
  return reinterpret_cast<Function>(
      reinterpret_cast<void (*)()>(::GetProcAddress(::GetModuleHandleA(module), name)));
}

UnixNameFunction unixNameFunction() {
  return wineFunction<UnixNameFunction>("kernel32.dll", "wine_get_unix_file_name");
}

// The Unix path of a Windows path (relative to the current directory, or with a drive).
std::string unixPath(const std::string& windowsPath) {
  std::wstring wide(windowsPath.begin(), windowsPath.end());
  wchar_t full[MAX_PATH];
  if (::GetFullPathNameW(wide.c_str(), MAX_PATH, full, nullptr) == 0) return windowsPath;
  char* unixName = unixNameFunction()(full);
  if (unixName == nullptr) return windowsPath;
  std::string result(unixName);
  ::HeapFree(::GetProcessHeap(), 0, unixName);
  return result;
}

// +I<name> and +O<name> (either sign, either case) carry a file name; the rest stays.
std::string translated(const std::string& argument) {
  if (argument.size() > 2 && (argument[0] == '+' || argument[0] == '-')) {
    const char option = static_cast<char>(std::toupper(static_cast<unsigned char>(argument[1])));
    if (option == 'I' || option == 'O') return argument.substr(0, 2) + unixPath(argument.substr(2));
  }
  return argument;
}

// POV-Ray for Windows: render, then end rather than stay open.
bool isExitOption(const std::string& argument) {
  std::string lowered = argument;
  for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lowered == "/exit";
}

}  // namespace

int main(int argc, char** argv) {
  const auto spawn = wineFunction<SpawnFunction>("ntdll.dll", "__wine_unix_spawnvp");
  if (spawn == nullptr || unixNameFunction() == nullptr) return kNotRun;
  std::vector<std::string> words{"/bin/sh", "-c", "cd \"$0\" && exec povray \"$@\"",
                                 unixPath(".")};
  for (int index = 1; index < argc; ++index) {
    if (!isExitOption(argv[index])) words.push_back(translated(argv[index]));
  }
  std::vector<char*> unixArgv;
  for (std::string& word : words) unixArgv.push_back(word.data());
  unixArgv.push_back(nullptr);
  return static_cast<int>(spawn(unixArgv.data(), 1));
}
