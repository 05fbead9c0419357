#pragma once
// One run of bandrender, from its arguments to its exit status.

#include <ostream>
#include <span>
#include <string>

#include "bandrender/host_files.h"
#include "bandrender/render_line.h"
#include "bandrender/renderer.h"
#include "bandrender/surroundings.h"

namespace bandrender {

// `arguments` as the program got them, its own path first. Failures and the renderer's
// messages are printed to `errors`, --help and --version to `output`.
int runRender(std::span<const std::string> arguments, const HostNameOf& hostNameOf,
              const Surroundings& surroundings, Renderer& renderer, HostFiles& files,
              std::ostream& output, std::ostream& errors);

// DOS names on this host: drives through DOS_DRIVE_X, both separators, case ignored as DOS did.
std::optional<std::string> hostNameOfDosName(std::string_view dosName);

}  // namespace bandrender
