#pragma once
// The renderer as a band render starts it: a program run to its end with an argument vector,
// its output taken as it comes.

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "common/process.h"

namespace bandrender {

struct RendererEnd {
  bandfarm::StartFault fault = bandfarm::StartFault::none;  // not none: it never ran
  bandfarm::ProcessEnd end;
};

// What the renderer writes, handed over in the order it comes.
class RendererOutput {
 public:
  virtual ~RendererOutput() = default;
  virtual void picture(std::string_view bytes) = 0;   // its TGA picture, from the start
  virtual void messages(std::string_view bytes) = 0;  // what it prints
  // After each piece of output, and at least once a second while none comes.
  virtual void pulse() = 0;
};

class Renderer {
 public:
  virtual ~Renderer() = default;
  // `arguments[0]` is the program; the renderer adds where the picture goes, which is beside
  // `bandPath` when it must be a file.
  virtual RendererEnd run(std::span<const std::string> arguments, const std::string& bandPath,
                          RendererOutput& output) = 0;
};

// The renderer as a child process of this program.
std::unique_ptr<Renderer> childProcessRenderer();

}  // namespace bandrender
