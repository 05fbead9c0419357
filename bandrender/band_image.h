#pragma once
// The band image that bandcat glues: the renderer's header with the y-origin at the start row,
// then only the band's rows, no footer; built aside and given its name when complete.

#include <string>
#include <string_view>

#include "bandrender/failure.h"
#include "bandrender/host_files.h"
#include "bandrender/picture_header.h"
#include "bandrender/render_line.h"

namespace bandrender {

// Takes the renderer's whole-size picture as it comes and writes only the band's rows into
// `band`; nothing of the picture is kept but its header.
class BandCutter {
 public:
  BandCutter(const RenderLine& line, BandFile& band) : line_(line), band_(band) {}
  // After a failure the rest of the picture is only counted, so that the renderer can finish.
  void take(std::string_view bytes);
  // Once the renderer has ended well: the band image given its name, or why not.
  Failure finish();

 private:
  void takeHeader(std::string_view& bytes);
  void keepBandRows(std::string_view bytes);
  void write(std::span<const std::byte> bytes);

  const RenderLine& line_;
  BandFile& band_;
  HeaderBytes header_{};
  long long received_ = 0;
  Failure failed_;
};

// The header alone, for a band without rows.
Failure writeEmptyBand(const RenderLine& line, BandFile& band);

Failure bandNotWritten(const RenderLine& line, bandfarm::FileStatus status);

}  // namespace bandrender
