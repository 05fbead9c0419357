#pragma once
// Files in memory and a renderer that writes a prepared picture, for bandrender's unit tests.

#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "bandrender/host_files.h"
#include "bandrender/picture_header.h"
#include "bandrender/renderer.h"

namespace bandrender::testing {

using Bytes = std::string;  // bytes as chars, so that expectations print readably

inline void put16(Bytes& bytes, std::size_t at, int value) {
  bytes[at] = static_cast<char>(value & 0xFF);
  bytes[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}

// Each pixel byte tells its row, column and channel apart.
inline char pixelByte(int row, int column, int channel) {
  return static_cast<char>((row * 7 + column * 3 + channel * 101) % 256);
}

inline Bytes pictureRows(int width, int first, int end) {
  Bytes rows;
  for (int row = first; row < end; ++row) {
    for (int column = 0; column < width; ++column) {
      for (int channel = 0; channel < kBytesPerPixel; ++channel) {
        rows += pixelByte(row, column, channel);
      }
    }
  }
  return rows;
}

inline Bytes tgaHeader(int width, int height, int yOrigin = 0) {
  Bytes header(kHeaderSize, '\0');
  header[2] = 2;
  put16(header, 10, yOrigin);
  put16(header, 12, width);
  put16(header, 14, height);
  header[16] = 24;
  header[17] = 0x20;
  return header;
}

// A picture as POV-Ray 3.7 writes it with +FT: whole size, TGA 2.0 trailer.
inline Bytes renderedPicture(int width, int height) {
  return tgaHeader(width, height) + pictureRows(width, 0, height) +
         Bytes(495, '\0') + "TRUEVISION-XFILE." + '\0';
}

struct MemoryFiles : HostFiles {
  std::map<std::string, Bytes> files;
  std::optional<bandfarm::FileStatus> refuseCreate;
  std::optional<bandfarm::FileStatus> refuseWrite;
  std::vector<std::string> removed;

  class Picture : public RenderedPicture {
   public:
    explicit Picture(const Bytes& bytes) : bytes_(bytes) {}
    std::int64_t size() const override { return static_cast<std::int64_t>(bytes_.size()); }
    bool readAt(std::int64_t offset, std::span<std::byte> into) override {
      if (offset < 0 || static_cast<std::size_t>(offset) + into.size() > bytes_.size()) {
        return false;
      }
      std::memcpy(into.data(), bytes_.data() + offset, into.size());
      return true;
    }

   private:
    const Bytes& bytes_;
  };

  class Band : public BandFile {
   public:
    Band(MemoryFiles& owner, std::string path) : owner_(owner), path_(std::move(path)) {}
    bandfarm::FileStatus write(std::span<const std::byte> bytes) override {
      if (owner_.refuseWrite) return *owner_.refuseWrite;
      content_.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
      return bandfarm::FileStatus::Ok;
    }
    bandfarm::FileStatus commit() override {
      owner_.files[path_] = content_;
      return bandfarm::FileStatus::Ok;
    }

   private:
    MemoryFiles& owner_;
    std::string path_;
    Bytes content_;
  };

  std::unique_ptr<RenderedPicture> openPicture(const std::string& path) override {
    const auto found = files.find(path);
    if (found == files.end()) return nullptr;
    return std::make_unique<Picture>(found->second);
  }
  std::unique_ptr<BandFile> createBand(const std::string& path,
                                       bandfarm::FileStatus& status) override {
    if (refuseCreate) {
      status = *refuseCreate;
      return nullptr;
    }
    status = bandfarm::FileStatus::Ok;
    return std::make_unique<Band>(*this, path);
  }
  void removeBand(const std::string& path) override {
    removed.push_back(path);
    files.erase(path);
  }
  bandfarm::FileStatus replaceFile(const std::string& path, const std::string& text) override {
    if (refuseCreate) return *refuseCreate;
    files[path] = text;
    replacements.push_back(text);
    return bandfarm::FileStatus::Ok;
  }
  std::vector<std::string> replacements;  // every text given to replaceFile, in order
};

// Writes its messages, piece by piece (a pulse after each), and `picture` under the name after
// +O, then ends as told.
struct PreparedRenderer : Renderer {
  MemoryFiles& files;
  std::optional<Bytes> picture;
  std::vector<std::string> errorPieces;   // its standard error, as the reads would take it
  std::vector<std::string> outputPieces;  // its standard output likewise
  std::function<void()> beforeEachPiece = [] {};
  RendererEnd ending;
  std::vector<std::vector<std::string>> runs;

  explicit PreparedRenderer(MemoryFiles& into) : files(into) {}

  RendererEnd run(std::span<const std::string> arguments, RendererOutput& output) override {
    runs.emplace_back(arguments.begin(), arguments.end());
    if (ending.fault != bandfarm::StartFault::none) return ending;
    for (const std::string& piece : outputPieces) {
      beforeEachPiece();
      output.standardOutput(piece);
      output.pulse();
    }
    for (const std::string& piece : errorPieces) {
      beforeEachPiece();
      output.standardError(piece);
      output.pulse();
    }
    for (const std::string& argument : arguments) {
      if (argument.rfind("+O", 0) == 0 && picture) files.files[argument.substr(2)] = *picture;
    }
    return ending;
  }

  // The name the picture was written under.
  std::string picturePath() const {
    for (const std::string& argument : runs.back()) {
      if (argument.rfind("+O", 0) == 0) return argument.substr(2);
    }
    return "";
  }
};

}  // namespace bandrender::testing
