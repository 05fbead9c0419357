// The host file system: the band image and the progress file built through the whole-file
// replacement; the platform's calls come from host_file_calls.h.
#include "bandrender/host_files.h"

#include "bandrender/host_file_calls.h"
#include "common/replacement_file.h"

namespace bandrender {
namespace {

using bandfarm::FileHandle;
using bandfarm::FileStatus;

// Owns the replacement file, so destroying the band without a commit also destroys the unfinished
// file object.
class HostBand : public BandFile {
 public:
  explicit HostBand(std::unique_ptr<bandfarm::ReplacementFile> file) : file_(std::move(file)) {}

  FileStatus write(std::span<const std::byte> bytes) override {
    // One call may take only part: of 1000 bytes, 600 may go first and the other 400 in the next
    // round.
    while (!bytes.empty()) {
      std::size_t put = 0;
      const FileStatus status = host::writeSome(file_->handle(), bytes, put);
      if (status != FileStatus::Ok) return status;
      // A call that succeeds without taking a byte would otherwise repeat this loop forever.
      if (put == 0) return FileStatus::ShortTransfer;
      bytes = bytes.subspan(put);
    }
    return FileStatus::Ok;
  }

  FileStatus commit() override { return file_->commit(); }

 private:
  std::unique_ptr<bandfarm::ReplacementFile> file_;
};

// Holds no state of its own; apart from createBand, its methods only forward to the host
// functions.
class RealHostFiles : public HostFiles {
 public:
  std::unique_ptr<BandFile> createBand(const std::string& path, FileStatus& status) override {
    std::unique_ptr<bandfarm::ReplacementFile> file =
        bandfarm::ReplacementFile::create(path, status);
    // The reason is already in `status`, which create has filled for the caller.
    if (!file) return nullptr;
    return std::make_unique<HostBand>(std::move(file));
  }

  NameKind kindOf(const std::string& path) override { return host::kindOfName(path); }

  FileStatus removeBand(const std::string& path) override { return host::removePlainFile(path); }

  FileStatus replaceFile(const std::string& path, const std::string& text) override {
    return host::replaceWithText(path, text);
  }

  void keepStoppedRecord(const std::string& path, const std::string& textBeforeTime) override {
    host::keepStoppedRecord(path, textBeforeTime);
  }
};

}  // namespace

namespace host {

// Each early return drops the file uncommitted, so `path` keeps its older text. The bytes written
// are exactly text.size(), with no terminating zero.
FileStatus replaceWithText(const std::string& path, const std::string& text) {
  FileStatus status = FileStatus::Ok;
  std::unique_ptr<bandfarm::ReplacementFile> file = bandfarm::ReplacementFile::create(path, status);
  if (!file) return status;
  HostBand whole(std::move(file));
  if (status = whole.write(std::as_bytes(std::span(text))); status != FileStatus::Ok) {
    return status;
  }
  return whole.commit();
}

// Can run inside a signal handler, so whatever is added here must not allocate memory or take a
// lock.
void endStoppedRender() {
  bandfarm::removeUnfinishedFiles();
  writeStoppedRecord();
}

}  // namespace host

// The caller owns the result; since the object has no state, several of them are interchangeable.
std::unique_ptr<HostFiles> hostFiles() { return std::make_unique<RealHostFiles>(); }

}  // namespace bandrender
