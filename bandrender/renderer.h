#pragma once
// The renderer as a band render starts it: a program run to its end with an argument vector.

#include <memory>
#include <span>
#include <string>

#include "common/process.h"

namespace bandrender {

struct RendererEnd {
  bandfarm::StartFault fault = bandfarm::StartFault::none;  // not none: it never ran
  bandfarm::ProcessEnd end;
};

class Renderer {
 public:
  virtual ~Renderer() = default;
  // `arguments[0]` is the program; what it prints goes to the user as it comes.
  virtual RendererEnd run(std::span<const std::string> arguments) = 0;
};

// The renderer as a child process of this program.
std::unique_ptr<Renderer> childProcessRenderer();

}  // namespace bandrender
