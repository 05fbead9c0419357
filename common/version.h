// The project's version, as CMake's project() gives it, for every program's --version.
#pragma once

namespace bandfarm {

inline constexpr const char* kVersion = BANDFARM_VERSION;

}  // namespace bandfarm
