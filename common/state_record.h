// The small text records that the programs of a job leave for one another in the job's
// directory (bandrender's progress, bandrun's locks and render records): one "name=value" line
// per field, so that any computer of the share, a script or a person can read them. A record is
// always replaced whole, never edited in place, so a reader sees the old one or the new one.
#pragma once

#include <map>
#include <optional>
#include <string>

namespace bandfarm {

using StateRecord = std::map<std::string, std::string>;

// The fields of a record's text; lines without "=" are left out, the last of a repeated name
// holds. A value runs to the end of its line.
StateRecord readStateRecord(const std::string& text);

// The record's text: its fields in name order, each on its own line. A line break in a value
// is written as a blank, since a value is one line.
std::string stateRecordText(const StateRecord& record);

// A field's text; empty when it is missing.
std::string textField(const StateRecord& record, const std::string& name);

// A field read as a whole decimal number; nothing when it is missing or not such a number.
std::optional<long long> numberField(const StateRecord& record, const std::string& name);

}  // namespace bandfarm
