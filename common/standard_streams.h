// The three standard streams of a program started without some of them.
#pragma once

namespace bandfarm {

// A standard stream that the program was started without keeps its place, so that no file the
// run opens takes it (and receives the messages meant for that stream, or hands them to a
// child); reads and writes there still fail as on a closed stream. Called before any file is
// opened.
void reserveClosedStandardStreams();

}  // namespace bandfarm
