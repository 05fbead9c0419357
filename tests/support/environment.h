// Setting and clearing an environment variable in a test, the same on both platforms.
#pragma once

#include <cstdlib>
#include <string>

namespace test_support {

inline void setVariable(const char* name, const std::string& value) {
#ifdef _WIN32
  _putenv_s(name, value.c_str());
#else
  setenv(name, value.c_str(), 1);
#endif
}

inline void clearVariable(const char* name) {
#ifdef _WIN32
  _putenv_s(name, "");  // an empty value removes the variable there
#else
  unsetenv(name);
#endif
}

}  // namespace test_support
