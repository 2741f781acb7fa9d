// LargeBlocks.h: memory for one large working set (a sort's keys, a query's
// texts), left unfilled.
#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>

// On huge pages where the system has them: filling millions of rows then
// costs a fault every 2 MB, not every 4 KB, which costs more than the
// filling. A block under 2 MB is plain heap memory.
void* AllocateLargeBlock(std::size_t Bytes);
void FreeLargeBlock(void* P) noexcept;

struct TLargeBlockFree {
  void operator()(void* P) const noexcept { FreeLargeBlock(P); }
};

template <class T>
using TLargeBlock = std::unique_ptr<T[], TLargeBlockFree>;

// Count items of a trivial type, unfilled.
template <class T>
TLargeBlock<T> MakeLargeBlock(std::size_t Count)
{
  static_assert(std::is_trivially_default_constructible_v<T> && std::is_trivially_destructible_v<T>);
  return TLargeBlock<T>(static_cast<T*>(AllocateLargeBlock(Count * sizeof(T))));
}
