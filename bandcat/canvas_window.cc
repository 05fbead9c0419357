/*
 * Canvas bytes collect in one aligned buffer as a single unbroken run, which flush writes with one
 * call. A caller takes room, fills it, then keeps the part that is good; bytes not kept never
 * reach the file. A row crossing the window's end uses a second buffer, and keepSplit must follow
 * splitRoomAt with no other call between, since it relies on the sizes stored there.
 */
#include "bandcat/canvas_window.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace bandcat {

void CanvasWindow::AlignedDelete::operator()(std::byte* bytes) const {
  ::operator delete[](bytes, std::align_val_t{kPageSize});
}

namespace {

// Pictures from this size on use the large window.
constexpr std::int64_t kLargePicture = std::int64_t{32} << 20;

}  // namespace

std::size_t windowSizeFor(std::int64_t pictureBytes) {
  return pictureBytes >= kLargePicture ? kWindowSize : kSmallWindowSize;
}

CanvasWindow::Buffer CanvasWindow::newBuffer() const {
  void* bytes = ::operator new[](size_, std::align_val_t{kPageSize});
  return Buffer(static_cast<std::byte*>(bytes));
}

CanvasWindow::CanvasWindow(CanvasFile& file, std::size_t size)
    : file_(file), size_(size), buffer_(newBuffer()) {}

std::span<std::byte> CanvasWindow::roomAt(std::int64_t offset, std::size_t size) {
  // With a 262144-byte window, offset 262162 gives start 262144 and place 18.
  const std::int64_t start = offset - offset % static_cast<std::int64_t>(size_);
  const auto at = static_cast<std::size_t>(offset - start);
  // With nothing kept, any place in this window will do; otherwise new bytes must begin exactly
  // where the kept ones end.
  const bool continues = start == windowStart_ && (at == keptEnd_ || keptBegin_ == keptEnd_);
  if (!continues) {
    if (!flush()) return {};
    windowStart_ = start;
  }
  if (keptBegin_ == keptEnd_) keptBegin_ = keptEnd_ = at;
  return {buffer_.get() + at, std::min(size, size_ - at)};
}

void CanvasWindow::keep(std::size_t size) { keptEnd_ += size; }

bool CanvasWindow::put(std::int64_t offset, std::span<const std::byte> bytes) {
  while (!bytes.empty()) {
    const std::span<std::byte> room = roomAt(offset, bytes.size());
    if (room.empty()) return false;
    std::memcpy(room.data(), bytes.data(), room.size());
    keep(room.size());
    offset += static_cast<std::int64_t>(room.size());
    bytes = bytes.subspan(room.size());
  }
  return true;
}

CanvasWindow::SplitRoom CanvasWindow::splitRoomAt(std::int64_t offset, std::size_t size) {
  if (!spare_) spare_ = newBuffer();
  const std::span<std::byte> here = roomAt(offset, size);
  splitHere_ = here.size();
  splitNext_ = size - here.size();
  if (here.empty()) return {};
  return {here, std::span(spare_.get(), splitNext_)};
}

bool CanvasWindow::keepSplit() {
  keep(splitHere_);
  if (!flush()) return false;
  // The spare already holds the row's tail at its front, so swapping saves a copy, and the written
  // buffer becomes the next spare.
  std::swap(buffer_, spare_);
  windowStart_ += static_cast<std::int64_t>(size_);
  keptBegin_ = 0;
  keptEnd_ = splitNext_;
  return true;
}

bool CanvasWindow::flush() {
  const std::span<const std::byte> kept(buffer_.get() + keptBegin_, keptEnd_ - keptBegin_);
  const std::int64_t offset = windowStart_ + static_cast<std::int64_t>(keptBegin_);
  // Emptied before the write, so bytes whose write fails are dropped, not retried.
  keptBegin_ = keptEnd_ = 0;
  return kept.empty() || file_.writeAt(offset, kept);
}

}  // namespace bandcat
