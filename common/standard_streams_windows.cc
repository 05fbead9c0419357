// Files are opened as handles on Windows, which never take a standard stream's place.
#include "common/standard_streams.h"

namespace bandfarm {

void reserveClosedStandardStreams() {}

}  // namespace bandfarm
