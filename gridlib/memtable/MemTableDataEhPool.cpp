// MemTableDataEhPool.cpp: the small blocks of memory records carved from
// large slabs, so that a row pays no heap header and no rounding beyond two
// bytes a block: packed values from slabs by size shared by every storage,
// record objects from slabs of their own list, whose head names the list.
#include "gridlib/memtable/MemTableDataEh.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <new>

namespace {

constexpr size_t Granule = RecPoolGranuleEh;
constexpr size_t ClassCount = RecPoolMaxBytesEh / Granule;
// A freed cell keeps an offset.
constexpr size_t MinCell = 4;
// Slabs are aligned to their size: a block finds its slab by its address.
constexpr size_t SlabBytes = size_t(256) << 10;

struct TSlabChain;

// The head of a slab; its cells follow. A freed cell keeps the offset of
// the next freed one in its first four bytes.
struct TSlab {
  TSlab* Prev = nullptr;   // among the slabs of its chain that have room
  TSlab* Next = nullptr;
  TSlabChain* Chain = nullptr;   // nullptr once its chain is gone
  const void* Owner = nullptr;
  std::uint32_t CellBytes = 0;
  std::uint32_t FreeHead = 0;   // offset of the first freed cell; 0 for none
  std::uint32_t Bump = 0;       // offset of the first cell never handed out
  std::uint32_t Used = 0;
  bool Listed = false;
};

// Every slab mapped, pooled or owned, for memory accounting.
std::atomic<size_t> GSlabs{0};

void Unmap(TSlab* S)
{
  munmap(S, SlabBytes);
  --GSlabs;
}

// Slabs are cut from regions of huge pages where the system has them: a
// storage of millions of rows then touches a few hundred pages instead of
// tens of thousands. The first regions keep small pages, so that a program
// of a few small tables does not hold whole huge pages for them. A slab
// still goes back by itself; a region is gone once all its slabs are.
constexpr size_t RegionBytes = size_t(2) << 20;
constexpr int SmallPageRegions = 4;

void* MapSlab()
{
  static std::mutex Lock;
  static std::uintptr_t Next = 0, End = 0;
  static int Regions = 0;
  std::lock_guard<std::mutex> Hold(Lock);
  if (Next == End) {
    // Twice the size, then the ends cut off, for an aligned region.
    void* Raw = mmap(nullptr, 2 * RegionBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (Raw == MAP_FAILED)
      throw std::bad_alloc();
    const auto Start = reinterpret_cast<std::uintptr_t>(Raw);
    const std::uintptr_t Aligned = (Start + RegionBytes - 1) & ~std::uintptr_t(RegionBytes - 1);
    if (Aligned > Start)
      munmap(Raw, Aligned - Start);
    if (const std::uintptr_t Tail = Start + 2 * RegionBytes - (Aligned + RegionBytes))
      munmap(reinterpret_cast<void*>(Aligned + RegionBytes), Tail);
#ifdef MADV_HUGEPAGE
    if (++Regions > SmallPageRegions)
      madvise(reinterpret_cast<void*>(Aligned), RegionBytes, MADV_HUGEPAGE);
#endif
    Next = Aligned;
    End = Aligned + RegionBytes;
  }
  void* Slab = reinterpret_cast<void*>(Next);
  Next += SlabBytes;
  return Slab;
}

constexpr std::uint32_t FirstCell = (sizeof(TSlab) + 7) & ~size_t(7);

TSlab* SlabOf(const void* P)
{
  return reinterpret_cast<TSlab*>(reinterpret_cast<std::uintptr_t>(P) & ~std::uintptr_t(SlabBytes - 1));
}

// The slabs of one cell size that have room, and the count of every slab
// it has mapped.
struct TSlabChain {
  TSlab* WithRoom = nullptr;
  std::uint32_t CellBytes = 0;
  const void* Owner = nullptr;

  void* Alloc()
  {
    TSlab* S = WithRoom ? WithRoom : NewSlab();
    std::uint32_t At;
    auto* Base = reinterpret_cast<unsigned char*>(S);
    if (S->FreeHead) {
      At = S->FreeHead;
      std::memcpy(&S->FreeHead, Base + At, sizeof S->FreeHead);
    } else {
      At = S->Bump;
      S->Bump += S->CellBytes;
    }
    ++S->Used;
    if (!S->FreeHead && S->Bump + S->CellBytes > SlabBytes)
      Unlist(S);
    return Base + At;
  }

  // Frees a cell of S, which may have lost its chain: an empty slab without
  // a chain goes back to the system.
  static void Free(TSlab* S, void* P)
  {
    auto* Base = reinterpret_cast<unsigned char*>(S);
    const auto At = std::uint32_t(static_cast<unsigned char*>(P) - Base);
    std::memcpy(Base + At, &S->FreeHead, sizeof S->FreeHead);
    S->FreeHead = At;
    --S->Used;
    TSlabChain* C = S->Chain;
    if (!C) {
      if (S->Used == 0)
        Unmap(S);
      return;
    }
    if (!S->Listed)
      C->List(S);
    // An empty slab goes back to the system, unless it is the only one of
    // its chain with room: a block made and freed again and again keeps it.
    if (S->Used == 0 && (S->Prev || S->Next))
      C->Release(S);
  }

  // Every slab given back, or left to its cells when some are in use.
  void Abandon(const std::vector<TSlab*>& All)
  {
    for (TSlab* S : All) {
      S->Chain = nullptr;
      S->Owner = nullptr;
      if (S->Used == 0)
        Unmap(S);
    }
    WithRoom = nullptr;
  }

  TSlab* NewSlab()
  {
    const auto Aligned = reinterpret_cast<std::uintptr_t>(MapSlab());
    auto* S = new (reinterpret_cast<void*>(Aligned)) TSlab();
    S->Chain = this;
    S->Owner = Owner;
    S->CellBytes = CellBytes;
    S->Bump = FirstCell;
    ++GSlabs;
    List(S);
    Mapped(S, true);
    return S;
  }

  void Release(TSlab* S)
  {
    Unlist(S);
    Mapped(S, false);
    Unmap(S);
  }

  void List(TSlab* S)
  {
    S->Prev = nullptr;
    S->Next = WithRoom;
    if (S->Next)
      S->Next->Prev = S;
    WithRoom = S;
    S->Listed = true;
  }

  void Unlist(TSlab* S)
  {
    if (S->Prev)
      S->Prev->Next = S->Next;
    else
      WithRoom = S->Next;
    if (S->Next)
      S->Next->Prev = S->Prev;
    S->Prev = S->Next = nullptr;
    S->Listed = false;
  }

  // Hook for an owner that keeps every slab it has.
  virtual void Mapped(TSlab*, bool) {}
  virtual ~TSlabChain() = default;
};

class TRecPool {
public:
  TRecPool()
  {
    for (size_t K = 0; K < ClassCount; ++K)
      FChains[K].CellBytes = std::uint32_t((K + 1) * Granule);
  }

  void* Alloc(size_t Bytes)
  {
    std::lock_guard<std::mutex> Lock(FLock);
    return FChains[ClassOf(Bytes)].Alloc();
  }

  void Free(void* P)
  {
    std::lock_guard<std::mutex> Lock(FLock);
    TSlabChain::Free(SlabOf(P), P);
  }

private:
  static size_t ClassOf(size_t Bytes) { return RecPoolRoomEh(Bytes) / Granule - 1; }

  std::mutex FLock;
  TSlabChain FChains[ClassCount];
};

// Never destroyed: records freed late at exit still find it.
TRecPool& Pool()
{
  static TRecPool* P = new TRecPool();
  return *P;
}

}  // namespace

void* RecPoolAllocEh(size_t Bytes)
{
  return Pool().Alloc(Bytes);
}

void RecPoolFreeEh(void* P)
{
  if (P)
    Pool().Free(P);
}

size_t RecPoolBytesEh()
{
  return GSlabs * SlabBytes;
}

// --- the cells of one owner

// A chain that knows all its slabs, to let them go with its owner.
struct TRecCellsEh::TChain : TSlabChain {
  std::vector<TSlab*> All;
  void Mapped(TSlab* S, bool Added) override
  {
    if (Added)
      All.push_back(S);
    else
      std::erase(All, S);
  }
};

TRecCellsEh::TRecCellsEh(const void* Owner, size_t CellBytes) : FChain(std::make_unique<TChain>())
{
  FChain->Owner = Owner;
  // Aligned for any object.
  FChain->CellBytes = std::uint32_t((std::max(CellBytes, MinCell) + 7) & ~size_t(7));
}

TRecCellsEh::~TRecCellsEh()
{
  FChain->Abandon(FChain->All);
}

void* TRecCellsEh::Alloc()
{
  return FChain->Alloc();
}

void TRecCellsEh::Free(void* P)
{
  if (P)
    TSlabChain::Free(SlabOf(P), P);
}

const void* TRecCellsEh::OwnerOf(const void* P)
{
  return SlabOf(P)->Owner;
}
