// A part batch file moved onto new rows: the -s and -e numbers of its render line replaced,
// every other byte as bandjobs wrote it, so that DOS computers, bandrun and bandcat follow the
// new plan as they followed the old one. Pure.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "bandrun/row_costs.h"

namespace bandrun {

// The rows that the render line of a part batch file's `text` names; nothing without one.
std::optional<Rows> bandRows(std::string_view text);

// `text` with the render line's -s and -e numbers set to `band`'s.
std::string withBandRows(std::string_view text, Rows band);

}  // namespace bandrun
