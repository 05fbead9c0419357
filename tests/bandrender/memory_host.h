#pragma once
// Files in memory and a renderer that hands over prepared messages and picture, for
// bandrender's unit tests.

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
  std::optional<bandfarm::FileStatus> refuseRemove;
  std::map<std::string, NameKind> kinds;  // names that are no plain file
  std::vector<std::string> removed;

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

  std::unique_ptr<BandFile> createBand(const std::string& path,
                                       bandfarm::FileStatus& status) override {
    if (refuseCreate) {
      status = *refuseCreate;
      return nullptr;
    }
    status = bandfarm::FileStatus::Ok;
    return std::make_unique<Band>(*this, path);
  }
  NameKind kindOf(const std::string& path) override {
    const auto special = kinds.find(path);
    if (special != kinds.end()) return special->second;
    return files.contains(path) ? NameKind::plainFile : NameKind::none;
  }
  bandfarm::FileStatus removeBand(const std::string& path) override {
    removed.push_back(path);
    if (refuseRemove) return *refuseRemove;
    files.erase(path);
    return bandfarm::FileStatus::Ok;
  }
  bandfarm::FileStatus replaceFile(const std::string& path, const std::string& text) override {
    if (refuseCreate) return *refuseCreate;
    files[path] = text;
    replacements.push_back(text);
    return bandfarm::FileStatus::Ok;
  }
  void keepStoppedRecord(const std::string& path, const std::string& textBeforeTime) override {
    if (textBeforeTime.empty()) {
      stoppedRecords.erase(path);
    } else {
      stoppedRecords[path] = textBeforeTime;
    }
  }
  std::vector<std::string> replacements;  // every text given to replaceFile, in order
  std::map<std::string, std::string> stoppedRecords;  // path -> the stopped record kept
};

// Writes its messages, piece by piece (a pulse after each), then `picture` in pieces of
// `pictureStep` bytes, then ends as told.
struct PreparedRenderer : Renderer {
  std::optional<Bytes> picture;
  std::size_t pictureStep = 7;  // cuts the header and the rows anywhere
  std::vector<std::string> messagePieces;
  std::function<void()> beforeEachPiece = [] {};
  RendererEnd ending;
  std::vector<std::vector<std::string>> runs;
  std::vector<std::string> bandPaths;

  RendererEnd run(std::span<const std::string> arguments, const std::string& bandPath,
                  RendererOutput& output) override {
    runs.emplace_back(arguments.begin(), arguments.end());
    bandPaths.push_back(bandPath);
    if (ending.fault != bandfarm::StartFault::none) return ending;
    for (const std::string& piece : messagePieces) {
      beforeEachPiece();
      output.messages(piece);
      output.pulse();
    }
    for (std::size_t at = 0; picture && at < picture->size(); at += pictureStep) {
      output.picture(std::string_view(*picture).substr(at, pictureStep));
    }
    return ending;
  }
};

}  // namespace bandrender::testing
