// The one record of a BANDJOBS run: what the command line, the environment and the dialog settled.
#pragma once

#include <cstdint>
#include <string>

namespace bandjobs {

struct JobSettings {
  std::string sceneName;      // first word of the command line, ".pov" added when it has no "."
  std::string sceneBaseName;  // sceneName up to its first "."; may be empty
  std::string switches;       // renderer command and switches that open every render line
  std::string glueDir;        // empty, or ending in "\"
  std::string sceneDir;       // empty, or ending in "\"
  int16_t width = 0;
  int16_t height = 0;
  int16_t partCount = 0;
};

}  // namespace bandjobs
