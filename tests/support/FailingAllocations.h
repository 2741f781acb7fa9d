// FailingAllocations.h: makes one allocation of the program's own code fail,
// as it would when memory runs out, to see what a half-made object leaves.
// A program using it links FailingAllocations.cpp, which replaces the global
// operator new and delete.
#pragma once

namespace testsupport {

// From now on, on this thread, the Nth allocation asked for by the program's
// own code (not by Qt or the C++ library) raises std::bad_alloc; 0: none.
void FailAllocationAt(long N);
// Whether the allocation set to fail was reached since FailAllocationAt.
bool AllocationFailed();

} // namespace testsupport
