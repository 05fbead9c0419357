/*
 * Parses a record's text into a map sorted by name and writes it back; values stay text until
 * numberField converts one.
 */
#include "common/state_record.h"

#include <charconv>

namespace bandfarm {

StateRecord readStateRecord(const std::string& text) {
  StateRecord record;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    // With CRLF line ends, the value would otherwise be "12\r", which numberField rejects.
    if (line.ends_with('\r')) line.pop_back();
    const std::size_t equals = line.find('=');
    // Only the first "=" splits: "a=b=c" gives field "a" the value "b=c".
    if (equals != std::string::npos) record[line.substr(0, equals)] = line.substr(equals + 1);
    start = end + 1;
  }
  return record;
}

std::string stateRecordText(const StateRecord& record) {
  std::string text;
  for (const auto& [name, value] : record) {
    std::string line = value;
    for (char& character : line) {
      if (character == '\n' || character == '\r') character = ' ';
    }
    // The name is written as it stands, so it must hold no "=" or line break to read back.
    text.append(name).append("=").append(line).append("\n");
  }
  return text;
}

std::string textField(const StateRecord& record, const std::string& name) {
  const auto found = record.find(name);
  return found == record.end() ? "" : found->second;
}

std::optional<long long> numberField(const StateRecord& record, const std::string& name) {
  const auto found = record.find(name);
  if (found == record.end() || found->second.empty()) return std::nullopt;
  const std::string& digits = found->second;
  long long value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // The end check rejects "12x"; the error code covers overflow and a leading blank or "+".
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

}  // namespace bandfarm
