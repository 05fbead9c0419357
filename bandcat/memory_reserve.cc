#include "bandcat/memory_reserve.h"

#include <cstddef>
#include <cstdlib>
#include <new>

namespace bandcat {
namespace {

// Far more than an exception object and the unwinding take.
constexpr std::size_t kReserveSize = std::size_t{64} << 10;

void* reserve = nullptr;

// Called by operator new when it finds no memory: the reserve goes back to the heap, so that
// the std::bad_alloc thrown here can be made.
void giveBackReserveAndFail() {
  std::free(reserve);  // NOLINT(*-no-malloc,*-owning-memory): the reserve is malloc's, see below
  reserve = nullptr;
  std::set_new_handler(nullptr);
  throw std::bad_alloc();
}

}  // namespace

bool keepMemoryReserve() {
  // Not new (std::nothrow): it throws and catches inside, which is what cannot be done yet.
  // NOLINTNEXTLINE(*-no-malloc,*-owning-memory): plain memory that only free gives back
  if (reserve == nullptr) reserve = std::malloc(kReserveSize);
  if (reserve == nullptr) return false;
  std::set_new_handler(giveBackReserveAndFail);
  return true;
}

}  // namespace bandcat
