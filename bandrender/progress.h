#pragma once
// The band's progress: the records "Rendered N of M pixels (P%)" that the renderer writes on
// its standard error when asked (+V), taken out of its messages, and the progress file that the
// caller names, a state record replaced whole at most once a second and once at the end.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "bandrender/host_files.h"
#include "common/render_progress.h"

namespace bandrender {

struct PixelCount {
  long long done = 0;
  long long total = 0;  // the pixels being rendered: rows widened for antialiasing included
};

// Splits the renderer's messages into the progress records and every other byte, which is
// passed on as it comes; only the start of what may still become a record is held back.
class ProgressRecords {
 public:
  // `shown`: the records are passed on too, as the user's switches asked for them.
  explicit ProgressRecords(bool shown) : shown_(shown) {}
  // The bytes to pass on now; each complete record goes to `counted`.
  std::string take(std::string_view bytes, const std::function<void(PixelCount)>& counted);
  // What is still held back, at the end of the messages.
  std::string rest();

 private:
  bool shown_;
  std::string held_;               // the start of a record, so far
  bool atLineStart_ = true;        // records start a line, or follow one another
  bool afterHiddenRecord_ = false; // the line break that ends hidden records goes with them
};

// Where and by whom the progress file is written, and the clock it is written by.
struct ProgressWriter {
  std::string path;
  std::string computer;
  long long process = 0;
  std::function<long long()> nowMilliseconds;
  std::string processIdentity{};
};

using bandfarm::RenderState;

class ProgressFile {
 public:
  // Writes the first record at once: nothing rendered of `total` yet.
  ProgressFile(ProgressWriter writer, HostFiles& files, long long total);
  void count(PixelCount counted);  // written when a second has passed since the last time
  void pulse();                    // likewise, so that the time shows the render is alive
  // The last record; the file stays for whoever reads it. Until then each write keeps the
  // record of a render stopped at that point ready for the end of a stopped run.
  void finish(RenderState state);
  // Why the file could not be written, the first time it could not; nothing else.
  std::optional<bandfarm::FileStatus> fault() const { return fault_; }

 private:
  void write();
  void writeWhenDue();
  bandfarm::RenderProgress record() const;
  void keepStoppedRecord();

  ProgressWriter writer_;
  HostFiles& files_;
  PixelCount counted_;
  RenderState state_ = RenderState::rendering;
  long long start_ = 0;
  long long written_ = 0;
  std::optional<bandfarm::FileStatus> fault_;
};

}  // namespace bandrender
