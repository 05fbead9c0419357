/*
 * Takes over the argument texts and builds the list of C string pointers into them.
 */
#include "common/invocation.h"

#include <utility>

namespace bandfarm {

void ProgramArguments::keep(std::vector<std::string> texts) {
  texts_ = std::move(texts);
  // Pointers are taken only once texts_ has its final contents, since changing the strings later
  // could leave them dangling.
  pointers_.clear();
  for (const std::string& text : texts_) pointers_.push_back(text.c_str());
}

}  // namespace bandfarm
