/*
 * Lets a test lay out input, order failures and look at the results in plain members, without
 * touching the disk or a real console. MemoryFileSystem hands out readers over the bytes in
 * `bands` and writers into the states in `canvases`. Both keep references into those maps, so the
 * file system has to outlive them and their entries must not be erased meanwhile. The state of a
 * canvas stays in the map after the canvas itself is gone, which is how a test learns its end.
 */
#pragma once
// Band images and a canvas in memory, with failures to order, for the glue's unit tests.

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bandcat/console.h"
#include "bandcat/host_files.h"
#include "bandcat/tga_header.h"

namespace bandcat::testing {

using Bytes = std::vector<std::byte>;

// A band image as the renderer writes one: header, then `rows` rows from canvas row `start`;
// each pixel byte tells its canvas row, column and channel apart.
inline std::byte pixelByte(int row, int column, int channel) {
  // One row down adds 7, one column 3 and one channel 101, modulo 256: row 2, column 5, channel 1
  // gives 14 + 15 + 101 = 130.
  return static_cast<std::byte>((row * 7 + column * 3 + channel * 101) % 256);
}

// `height` goes into the header alone and `rows` settles how many pixel rows follow, so the two
// may differ, as in a band that covers part of the picture.
inline Bytes bandImage(int width, int height, int start, int rows) {
  Bytes bytes(kHeaderSize);
  // Low byte first, as TGA stores its 16-bit fields: 320 becomes 64, 1.
  auto put16 = [&](std::size_t at, int value) {
    bytes[at] = static_cast<std::byte>(value & 0xFF);
    bytes[at + 1] = static_cast<std::byte>((value >> 8) & 0xFF);
  };
  bytes[2] = std::byte{2};
  put16(10, start);
  put16(12, width);
  put16(14, height);
  bytes[16] = std::byte{24};
  // This bit declares the rows as running from top to bottom, the order in which the loop appends
  // them.
  bytes[17] = std::byte{0x20};
  for (int row = start; row < start + rows; ++row) {
    for (int column = 0; column < width; ++column) {
      for (int channel = 0; channel < kBytesPerPixel; ++channel) {
        bytes.push_back(pixelByte(row, column, channel));
      }
    }
  }
  return bytes;
}

// Holds both the orders and the record: a test sets `reserve`, `failWriteNumber` and `finish`
// before the canvas is used, and the canvas fills in the rest.
struct CanvasState {
  Bytes content;
  bool finished = false;
  bool dropped = false;
  ReserveOutcome reserve = ReserveOutcome::reserved;
  std::optional<int> failWriteNumber;  // the n-th write (from 1) fails
  FinishOutcome finish = FinishOutcome::finished;
  int writes = 0;
  std::vector<std::pair<std::int64_t, std::size_t>> written;  // offset and length of each write
};

class MemoryCanvas : public CanvasFile {
 public:
  explicit MemoryCanvas(CanvasState& state) : state_(state) {}
  // A canvas whose finish() was ordered to fail counts as dropped too; until destruction `dropped`
  // keeps its earlier value.
  ~MemoryCanvas() override { state_.dropped = !state_.finished; }
  MemoryCanvas(const MemoryCanvas&) = delete;
  MemoryCanvas& operator=(const MemoryCanvas&) = delete;
  MemoryCanvas(MemoryCanvas&&) = delete;
  MemoryCanvas& operator=(MemoryCanvas&&) = delete;

  // Content only grows here, and bytes already present keep their values: 4 bytes with a
  // reservation of 8 at offset 4 become 12. Another ordered outcome changes nothing.
  ReserveOutcome reserveZeroed(std::int64_t offset, std::int64_t length) override {
    if (state_.reserve == ReserveOutcome::reserved) {
      const auto end = static_cast<std::size_t>(offset + length);
      state_.content.resize(std::max(state_.content.size(), end), std::byte{0});
    }
    return state_.reserve;
  }
  bool writeAt(std::int64_t offset, std::span<const std::byte> bytes) override {
    // The count goes up before the comparison, so a failed write is in `writes` but not in
    // `written`. An empty `failWriteNumber` equals no number and lets each write through.
    if (++state_.writes == state_.failWriteNumber) return false;
    state_.written.emplace_back(offset, bytes.size());
    const auto end = static_cast<std::size_t>(offset) + bytes.size();
    // A write beyond the end fills the gap before it with zero bytes.
    if (state_.content.size() < end) state_.content.resize(end);
    std::copy(bytes.begin(), bytes.end(), state_.content.begin() + offset);
    return true;
  }
  FinishOutcome finish() override {
    state_.finished = state_.finish == FinishOutcome::finished;
    return state_.finish;
  }

 private:
  CanvasState& state_;
};

class MemoryBand : public BandImage {
 public:
  MemoryBand(const Bytes& bytes, std::optional<std::size_t> readErrorAt)
      : bytes_(bytes), readErrorAt_(readErrorAt) {}
  // Delivers what lies before the error and reports the failure in the same outcome. With 10
  // bytes, an error at 6 and reads of 4, the first gives 4, the second 2 with the failure, the
  // next 0 with the failure. An error offset at or past the length never strikes; there the end
  // reads as 0 bytes without failure.
  ReadOutcome read(std::span<std::byte> into) override {
    std::size_t end = std::min(bytes_.size(), position_ + into.size());
    const bool failing = readErrorAt_ && *readErrorAt_ < end;
    if (failing) end = *readErrorAt_;
    std::copy(bytes_.begin() + static_cast<std::ptrdiff_t>(position_),
              bytes_.begin() + static_cast<std::ptrdiff_t>(end), into.begin());
    const std::size_t count = end - position_;
    position_ = end;
    return {count, failing};
  }

 private:
  const Bytes& bytes_;
  std::optional<std::size_t> readErrorAt_;
  std::size_t position_ = 0;
};

class MemoryFileSystem : public FileSystem {
 public:
  std::map<std::string, Bytes> bands;
  std::map<std::string, std::size_t> readErrorAt;  // byte offset where reading fails
  std::map<std::string, CanvasState> canvases;      // by output name
  bool refuseCreate = false;

  std::unique_ptr<BandImage> openBand(const std::string& name) override {
    const auto band = bands.find(name);
    if (band == bands.end()) return nullptr;
    const auto error = readErrorAt.find(name);
    return std::make_unique<MemoryBand>(
        band->second, error == readErrorAt.end() ? std::nullopt : std::optional(error->second));
  }
  // An exact match wins; otherwise the first match in the map's order. An unknown name comes back
  // unchanged, and openBand then returns null for it.
  std::string nameIgnoringCase(const std::string& name) override {
    if (bands.contains(name)) return name;
    const auto sameButCase = [&name](const auto& band) {
      return std::ranges::equal(band.first, name, [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) ==
               std::tolower(static_cast<unsigned char>(b));
      });
    };
    const auto found = std::ranges::find_if(bands, sameButCase);
    return found == bands.end() ? name : found->first;
  }
  std::unique_ptr<CanvasFile> createCanvas(const std::string& outputName) override {
    if (refuseCreate) return nullptr;
    // Indexing creates the state at first use and otherwise takes the one there, so orders can be
    // placed under the output name beforehand. A second canvas of the same name continues in the
    // old state.
    return std::make_unique<MemoryCanvas>(canvases[outputName]);
  }
};

class RecordingConsole : public Console {
 public:
  std::string text;
  void print(std::string_view printed) override { text += printed; }
  // Text is still recorded when the console is lost; flush() alone reports it.
  bool flush() override { return !lost; }
  bool lost = false;  // as a console whose reader has gone
};

}  // namespace bandcat::testing
