// The host file system: band images read through the buffered reader, the picture built
// through the whole-file replacement; the platform's calls come from host_file_calls.h.
#include "bandcat/host_files.h"

#include <memory>
#include <optional>
#include <span>

#include "bandcat/buffered_band_image.h"
#include "bandcat/host_file_calls.h"
#include "common/dos_names.h"
#include "common/replacement_file.h"

namespace bandcat {
namespace {

using bandfarm::FileHandle;

class HostBandImage : public BufferedBandImage {
 public:
  explicit HostBandImage(FileHandle file) : file_(file) {}
  ~HostBandImage() override { host::closeFile(file_); }
  HostBandImage(const HostBandImage&) = delete;
  HostBandImage& operator=(const HostBandImage&) = delete;
  HostBandImage(HostBandImage&&) = delete;
  HostBandImage& operator=(HostBandImage&&) = delete;

 private:
  // Reads until `into` is full, the file ends or a read error comes.
  std::optional<std::size_t> readFully(std::span<std::byte> into) override {
    std::size_t done = 0;
    while (done < into.size()) {
      const std::optional<std::size_t> got = host::readSome(file_, into.subspan(done));
      if (!got) return std::nullopt;
      if (*got == 0) break;
      done += *got;
    }
    return done;
  }

  FileHandle file_;
};

// The picture is built aside and takes the output name only when it is complete, so an older
// picture of that name stays until the new one replaces it whole.
class HostCanvasFile : public CanvasFile {
 public:
  explicit HostCanvasFile(std::unique_ptr<bandfarm::ReplacementFile> file)
      : file_(std::move(file)), handle_(file_->handle()) {}

  ReserveOutcome reserveZeroed(std::int64_t offset, std::int64_t length) override {
    return host::reserveZeroed(handle_, offset, length);
  }

  // A write that moves fewer bytes than asked and says why not is a failure too.
  bool writeAt(std::int64_t offset, std::span<const std::byte> bytes) override {
    while (!bytes.empty()) {
      const std::size_t put = host::writeSomeAt(handle_, offset, bytes);
      if (put == 0) return false;
      bytes = bytes.subspan(put);
      offset += static_cast<std::int64_t>(put);
    }
    return true;
  }

  FinishOutcome finish() override { return finishOutcomeOf(file_->commit()); }

 private:
  std::unique_ptr<bandfarm::ReplacementFile> file_;
  FileHandle handle_;
};

class HostFileSystem : public FileSystem {
 public:
  explicit HostFileSystem(bandfarm::AsideMode mode) : mode_(mode) {}

  std::unique_ptr<BandImage> openBand(const std::string& name) override {
    FileHandle file{};
    if (!host::openFileForReading(name, file)) return nullptr;
    return std::make_unique<HostBandImage>(file);
  }

  std::string nameIgnoringCase(const std::string& name) override {
    return bandfarm::pathIgnoringCase(name);
  }

  std::unique_ptr<CanvasFile> createCanvas(const std::string& outputName) override {
    bandfarm::FileStatus status = bandfarm::FileStatus::Ok;
    std::unique_ptr<bandfarm::ReplacementFile> file =
        bandfarm::ReplacementFile::create(outputName, status, mode_);
    if (!file) return nullptr;
    return std::make_unique<HostCanvasFile>(std::move(file));
  }

 private:
  bandfarm::AsideMode mode_;
};

}  // namespace

FileSystem& hostFileSystem(bandfarm::AsideMode mode) {
  static HostFileSystem unnamedWherePossible(bandfarm::AsideMode::unnamedWherePossible);
  static HostFileSystem namedOnly(bandfarm::AsideMode::namedOnly);
  return mode == bandfarm::AsideMode::namedOnly ? namedOnly : unnamedWherePossible;
}

}  // namespace bandcat
