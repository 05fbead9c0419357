/*
 * Converts between UTF-16 and code page 437 with two calls each way: the first, given no buffer,
 * returns the length needed, and the second fills a string of that size.
 */
#include "common/dos_text_windows.h"

#include <windows.h>

namespace bandfarm {
namespace {

constexpr UINT kDosCodePage = 437;

}  // namespace

std::string dosText(std::wstring_view text) {
  // The system call treats a length of 0 as an error, so empty text is answered here. Lengths are
  // passed explicitly, so no terminator is needed or counted.
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int length = WideCharToMultiByte(kDosCodePage, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(kDosCodePage, 0, text.data(), size, bytes.data(), length, nullptr, nullptr);
  return bytes;
}

std::wstring wideText(std::string_view dosBytes) {
  if (dosBytes.empty()) return {};
  const int size = static_cast<int>(dosBytes.size());
  const int length = MultiByteToWideChar(kDosCodePage, 0, dosBytes.data(), size, nullptr, 0);
  std::wstring text(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(kDosCodePage, 0, dosBytes.data(), size, text.data(), length);
  return text;
}

}  // namespace bandfarm
