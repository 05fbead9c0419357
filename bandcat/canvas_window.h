#pragma once
// The canvas's bytes on their way to the file, gathered in one window of the file: 1 MiB long
// (256 KiB for a small picture), starting at a multiple of its length, in a buffer whose pages
// line up with the file's. Each write then hands the file system whole pages at page offsets,
// which costs it far less than the same bytes at any other offsets; rows are read straight
// into the window.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "bandcat/host_files.h"

namespace bandcat {

inline constexpr std::size_t kWindowSize = std::size_t{1} << 20;
inline constexpr std::size_t kSmallWindowSize = std::size_t{256} << 10;
inline constexpr std::size_t kPageSize = 4096;

// Each page of a window costs the run a page fault once; a small picture gains less from the
// fewer writes of a large window than that costs it (measured by bench/bandcat_floor_bench.sh).
std::size_t windowSizeFor(std::int64_t pictureBytes);

class CanvasWindow {
 public:
  // Throws std::bad_alloc as any allocation.
  explicit CanvasWindow(CanvasFile& file, std::size_t size = kWindowSize);

  // The window's room for bytes from file offset `offset` on, as much of `size` as the window
  // holds past it; the bytes written there are the canvas's once `keep` says so. Moving to
  // another window, or to a place not right behind the kept bytes, writes those first: empty
  // when that write failed.
  std::span<std::byte> roomAt(std::int64_t offset, std::size_t size);
  // The first `size` bytes of the last room hold canvas bytes.
  void keep(std::size_t size);
  // Copies `bytes` to `offset`, across windows as needed; false when a write failed.
  bool put(std::int64_t offset, std::span<const std::byte> bytes);

  // For `size` bytes at `offset` that cross the window's end (a row): the room left in this
  // window and the room at the start of the next, so that the row is read straight into both
  // and reaches the file only when all of it came. `here` is empty when a write failed.
  struct SplitRoom {
    std::span<std::byte> here;
    std::span<std::byte> next;
  };
  SplitRoom splitRoomAt(std::int64_t offset, std::size_t size);
  // All of the last split room holds canvas bytes: this window is written and the next one,
  // holding the rest, takes its place. False when the write failed.
  bool keepSplit();
  // Writes what the window holds; false when that failed.
  bool flush();

 private:
  struct AlignedDelete {
    void operator()(std::byte* bytes) const;
  };

  using Buffer = std::unique_ptr<std::byte[], AlignedDelete>;
  Buffer newBuffer() const;

  CanvasFile& file_;
  std::size_t size_;
  Buffer buffer_;
  Buffer spare_;  // the next window, for rows that cross a window's end
  std::size_t splitHere_ = 0;
  std::size_t splitNext_ = 0;
  std::int64_t windowStart_ = 0;  // the file offset of the buffer's first byte
  std::size_t keptBegin_ = 0;     // the kept bytes, as offsets in the buffer
  std::size_t keptEnd_ = 0;
};

}  // namespace bandcat
