// Test support: a child for the process tests on Windows.
//   show_arguments ARGUMENTS...    writes each argument as the C runtime split them, one per
//                                  line in brackets, and exits with their count
//   show_arguments ... --sleep ... waits a minute (a child to stop)
#include <windows.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  for (int index = 1; index < argc; ++index) {
    if (std::strcmp(argv[index], "--sleep") == 0) {
      ::Sleep(60000);
      return 0;
    }
  }
  for (int index = 1; index < argc; ++index) std::printf("[%s]\n", argv[index]);
  return argc - 1;
}
