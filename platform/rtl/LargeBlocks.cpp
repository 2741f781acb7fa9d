// LargeBlocks.cpp: large blocks aligned to huge pages and marked for them.
#include "platform/rtl/LargeBlocks.h"

#include <sys/mman.h>

#include <cstdlib>
#include <new>

void* AllocateLargeBlock(std::size_t Bytes)
{
  constexpr std::size_t HugePage = std::size_t(2) << 20;
  if (Bytes < HugePage) {
    void* P = std::malloc(Bytes ? Bytes : 1);
    if (!P)
      throw std::bad_alloc();
    return P;
  }
  // Whole huge pages: the last one's rest would otherwise be small pages.
  const std::size_t Rounded = (Bytes + HugePage - 1) / HugePage * HugePage;
  void* P = std::aligned_alloc(HugePage, Rounded);
  if (!P)
    throw std::bad_alloc();
  madvise(P, Rounded, MADV_HUGEPAGE);   // a hint; refused, it changes nothing
  return P;
}

void FreeLargeBlock(void* P) noexcept
{
  std::free(P);
}
