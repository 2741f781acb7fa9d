// FailingAllocations.cpp: the program's global operator new and delete, one
// of which fails on request (FailingAllocations.h). Every form the sanitizers
// also replace is replaced here, so a block is freed by the allocator that
// gave it.
#include "tests/support/FailingAllocations.h"

#include <cstdlib>
#include <new>

extern "C" char __executable_start;
extern "C" char etext;

namespace {

thread_local long FailAt = 0;
thread_local long Seen = 0;

// The program's own code is linked into the executable; Qt and the C++
// library are shared objects, not all of them written to survive a failed
// allocation.
bool FromOwnCode(const void* Caller)
{
  return Caller >= &__executable_start && Caller < &etext;
}

void* Allocate(std::size_t Size, const void* Caller)
{
  if (FailAt && FromOwnCode(Caller) && ++Seen == FailAt)
    throw std::bad_alloc();
  if (void* P = std::malloc(Size ? Size : 1))
    return P;
  throw std::bad_alloc();
}

} // namespace

namespace testsupport {

void FailAllocationAt(long N)
{
  FailAt = N;
  Seen = 0;
}

bool AllocationFailed()
{
  return FailAt && Seen >= FailAt;
}

} // namespace testsupport

void* operator new(std::size_t Size)
{
  return Allocate(Size, __builtin_return_address(0));
}

void* operator new[](std::size_t Size)
{
  return Allocate(Size, __builtin_return_address(0));
}

void* operator new(std::size_t Size, const std::nothrow_t&) noexcept
{
  return std::malloc(Size ? Size : 1);
}

void* operator new[](std::size_t Size, const std::nothrow_t&) noexcept
{
  return std::malloc(Size ? Size : 1);
}

void operator delete(void* P) noexcept { std::free(P); }
void operator delete[](void* P) noexcept { std::free(P); }
void operator delete(void* P, std::size_t) noexcept { std::free(P); }
void operator delete[](void* P, std::size_t) noexcept { std::free(P); }
void operator delete(void* P, const std::nothrow_t&) noexcept { std::free(P); }
void operator delete[](void* P, const std::nothrow_t&) noexcept { std::free(P); }
