/*
 * Opens the picture by name, makes sure that it is a plain file, and streams it from start to end
 * to the output in blocks, with a pulse after each. The kind is checked on the open handle, not on
 * the name, so the file that was checked is the one that is read.
 */
#include "bandrender/picture_file_windows.h"

#include <windows.h>

#include <array>

#include "common/dos_text_windows.h"
#include "common/file_status_windows.h"

namespace bandrender {
namespace {

constexpr DWORD kReadSize = 64 * 1024;

// Only a plain file on a disk: not a reparse point, a directory, a pipe or a device.
HANDLE openPlainFile(const std::string& path) {
  // The reparse flag opens a link itself instead of its target, so that its attributes give it
  // away below. Sharing everything lets the open succeed beside another handle that can write or
  // delete.
  const HANDLE handle = ::CreateFileW(bandfarm::wideText(path).c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT,
                                      nullptr);
  if (handle == INVALID_HANDLE_VALUE) return handle;
  BY_HANDLE_FILE_INFORMATION information{};
  // The order matters: the attributes are filled in by the first call and read by the second.
  if (::GetFileInformationByHandle(handle, &information) == 0 ||
      bandfarm::refusalByKind(::GetFileType(handle), information.dwFileAttributes) !=
          bandfarm::FileStatus::Ok) {
    ::CloseHandle(handle);
    return INVALID_HANDLE_VALUE;
  }
  return handle;
}

}  // namespace

bool handOverPictureFile(const std::string& path, RendererOutput& output) {
  const HANDLE file = openPlainFile(path);
  if (file == INVALID_HANDLE_VALUE) return false;
  std::array<char, kReadSize> buffer{};
  DWORD got = 0;
  while (::ReadFile(file, buffer.data(), kReadSize, &got, nullptr) != 0 && got > 0) {
    // The view points into the buffer and holds only until the next read. A file of 100000 bytes
    // comes as 65536 and then 34464.
    output.picture(std::string_view(buffer.data(), got));
    output.pulse();
  }
  ::CloseHandle(file);
  // An empty file also ends here, without one call to the output.
  return true;
}

}  // namespace bandrender
