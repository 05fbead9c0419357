// The address that a failure report names: where the failing operation was called from.
#pragma once

// Use at the top of an operation that may end the run (the operation must not be inlined,
// so that its return address is its caller's call site).
#define BANDJOBS_CALL_SITE() (__builtin_return_address(0))
#define BANDJOBS_OPERATION __attribute__((noinline))
