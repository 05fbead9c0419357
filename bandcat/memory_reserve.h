#pragma once
// A little memory kept back for the moment an allocation fails. Throwing std::bad_alloc needs
// memory of its own, which the C++ runtime takes from a pool that it could not make when
// memory was short from the start; without this reserve the run would then end in an abort
// instead of its failure report.

namespace bandcat {

// Sets the reserve aside and has it given back when an allocation fails, just before the
// failure is thrown. False: not even the reserve could be had.
bool keepMemoryReserve();

}  // namespace bandcat
