// MemTableDataEhRecords.cpp: memory records, the records list with its change
// log, and the key indexes kept over the list.
#include "gridlib/memtable/MemTableDataEh.h"

#include "gridlib/foundation/ToolCtrlsEh.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <unordered_set>
#include <malloc.h>
#include <set>

// Keeps each row's values packed in one block, the records in an ordered list with a log of
// pending changes, and sorted key indexes that point at list positions. A change to a record or
// the list is announced through DataEvent before and after it happens; the indexes hear it first
// and may throw while the list is still unchanged. With cached updates the change is logged, to be
// merged, cancelled or reverted later; otherwise ResolveChange hands it to the resolvers at once.
// A record's FIndex, the lookup by id and the positions in the index entries all mirror the list,
// so the order of the steps that update them matters.
[[noreturn]] static void ListIndexError(Integer Index)
{
  throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
}

// ---------------------------------------------------------------------------
// Memory records and records list.

Variant ConvertToColumnKindEh(const Variant& Value, TVarType AVarType)
{
  // The early returns come before VarAsType: Null, an empty value, or any value for a column of
  // kind varVariant, varEmpty or varError passes through as it came, so Null stays Null whatever
  // the column's kind.
  const TVarType Kind = Value.VType();
  if (Kind == varNull || Kind == varEmpty || AVarType == varVariant || AVarType == varEmpty || AVarType == varError)
    return Value;
  if (Kind == AVarType)
    return Value;
  // The server's NaN and infinities of a decimal column are no Currency and
  // no decimal: they are kept as the field gives them, as the data driver
  // keeps them.
  if ((AVarType == varCurrency || AVarType == varFMTBcd) && (Kind == varDouble || Kind == varSingle) &&
      !std::isfinite(Value.AsDouble()))
    return Value;
  if (AVarType == varString && Value.IsArray())
    return Variant(Value.AsBytes());
  // A byte column takes a text as bytes: an ansi string byte for byte, a wide one as UTF-8, so a
  // single U+00E9 becomes the two bytes C3 A9. Kinds not met here, such as numbers, go on to
  // VarAsType.
  if (AVarType == (varArray | varByte)) {
    if (Kind == varString)
      return Variant::FromBytes(Value.AsAnsiString());
    if (Kind == varUString || Kind == varOleStr)
      return Variant::FromBytes(Value.AsString().toUtf8());
    if (Value.IsArray())
      return Variant::FromBytes(Value.AsBytes());
  }
  return VarAsType(Value, AVarType);
}

// --- packed record values

namespace {

using TTag = TRecValuesEh::TTag;

// Copies the bits and converts nothing: 1.0 becomes 0x3FF0000000000000, and NaN and -0 keep their
// form.
std::uint64_t DoubleBits(double D)
{
  return std::bit_cast<std::uint64_t>(D);
}

// The bytes a number of each kind takes at most, its own width; texts and
// Nulls have none fixed.
size_t NumberBytes(TTag Tag)
{
  switch (Tag) {
  case TRecValuesEh::tBoolean: case TRecValuesEh::tShortInt: case TRecValuesEh::tByte: return 1;
  case TRecValuesEh::tSmallint: case TRecValuesEh::tWord: return 2;
  case TRecValuesEh::tInteger: case TRecValuesEh::tLongWord: return 4;
  case TRecValuesEh::tEmpty: case TRecValuesEh::tNull: case TRecValuesEh::tLatin1: case TRecValuesEh::tUtf16:
  case TRecValuesEh::tAnsi: case TRecValuesEh::tDecimal: return 0;
  // Covers the 64-bit integers, floats, dates, currency and the address of a box. tSingle belongs
  // here too, because Encode keeps a single as the bits of a double.
  default: return 8;
  }
}

// The fewest bytes, 1, 2 or 4, that hold V as a signed integer; else 8.
size_t SignedBytes(Int64 V)
{
  // Casting down and comparing tells whether the sign survives: 127 fits one byte, but 128 needs
  // two, since 0x80 alone would read back as -128.
  if (V == std::int8_t(V))
    return 1;
  if (V == std::int16_t(V))
    return 2;
  return V == std::int32_t(V) ? 4 : 8;
}

// The bytes a number of kind Tag is kept in, its low bytes in Slot: as few
// as hold it as a signed integer, at most its kind's own width. A float or
// a date goes short only as a whole number that reads back the same.
size_t PackNumber(TTag Tag, std::uint64_t& Slot)
{
  const size_t Own = NumberBytes(Tag);
  switch (Tag) {
  // The cap at the kind's own width matters: a tByte of 200 would need two bytes as a signed
  // integer but is kept in its one, and a tLongWord of 3000000000 is above INT32_MAX and takes its
  // own four.
  case TRecValuesEh::tByte: case TRecValuesEh::tWord: case TRecValuesEh::tLongWord: case TRecValuesEh::tUInt64:
    // Unsigned: above the int32 range only at the kind's own width.
    return std::min(Slot > std::uint64_t(INT32_MAX) ? 8 : SignedBytes(Int64(Slot)), Own);
  case TRecValuesEh::tSingle: case TRecValuesEh::tDouble: case TRecValuesEh::tDate: {
    const double D = std::bit_cast<double>(Slot);
    // NaN fails both comparisons; -0 would come back as +0.
    if (!(D >= INT32_MIN && D <= INT32_MAX) || D != std::trunc(D) || (D == 0 && std::signbit(D)))
      return Own;
    // The caller's Slot is rewritten from the double's bits to an integer: 1.0 becomes 1 in one
    // byte and 70000.0 takes four, while 1.5 has returned above with all eight. V lies in the
    // int32 range, so the short form is never eight bytes long and the length alone tells the two
    // forms apart.
    const auto V = Int64(D);
    Slot = std::uint64_t(V);
    return SignedBytes(V);
  }
  default:
    return std::min(SignedBytes(Int64(Slot)), Own);
  }
}

// Writes where a value ends, as an offset from the start of the block. The ends follow the tag
// bytes directly and may be unaligned, hence memcpy. Width must come from WidthCodeFor, as an end
// too large for it would be cut without notice.
void StoreEnd(unsigned char* At, size_t Width, size_t End)
{
  const auto V = std::uint32_t(End);
  if (Width == 1)
    *At = std::uint8_t(V);
  else if (Width == 2)
    std::memcpy(At, &V, 2);   // little-endian: the low half
  else
    std::memcpy(At, &V, 4);
}

// The page of 128 characters that, with ASCII, holds every character of S;
// -1 when there is none below U+2000 (the page must fit the tag's six bits).
int OnePage(QStringView S)
{
  // The page is the character code shifted right by seven: U+0430 and U+0451 both give 8, so they
  // share a page, and a U+03B1 beside them gives 7 and ends the search with -1. A text of ASCII
  // alone gives -1 as well, which is why the callers ask FitsLatin1 first.
  int Page = -1;
  for (QChar C : S) {
    const char16_t U = C.unicode();
    if (U < 0x80)
      continue;
    const int P = U >> 7;
    if (Page == -1) {
      if (P > 0x3F)
        return -1;
      Page = P;
    } else if (P != Page) {
      return -1;
    }
  }
  return Page;
}

bool FitsLatin1(QStringView S)
{
  return std::all_of(S.begin(), S.end(), [](QChar C) { return C.unicode() < 256; });
}

// A block of Bytes in the records' pool, or on the heap.
unsigned char* NewBlock(size_t Bytes, bool Heap)
{
  // The Heap flag used here has to be the one stored in the block's head, because the block is
  // later freed by what the head says.
  if (!Heap)
    return static_cast<unsigned char*>(RecPoolAllocEh(Bytes));
  // At least one byte is asked for, since malloc may answer a request for zero bytes with null,
  // which would look like a failure.
  auto* Block = static_cast<unsigned char*>(std::malloc(std::max<size_t>(Bytes, 1)));
  if (!Block)
    throw std::bad_alloc();
  return Block;
}

// Heap must tell how the block was made. The pool finds a slab by rounding the address down to the
// slab size, and for a block from malloc that would land on unrelated memory.
void DeleteBlock(unsigned char* Block, bool Heap)
{
  if (Heap)
    std::free(Block);
  else
    RecPoolFreeEh(Block);
}

// A block copied byte for byte carries the HeapBit of its source. Wherever the copy may lie in the
// other kind of memory the bit is set anew, or DeleteBlock would hand the block to the wrong
// allocator.
void SetHeapBit(unsigned char* Block, bool Heap)
{
  TRecValuesEh::THead Head;
  std::memcpy(&Head, Block, sizeof Head);
  Head = TRecValuesEh::THead(Heap ? Head | TRecValuesEh::HeapBit : Head & ~TRecValuesEh::HeapBit);
  std::memcpy(Block, &Head, sizeof Head);
}

// Texts widened from a page, a few kept so that a comparison of two holds.
QStringView Widened(const unsigned char* Bytes, size_t Length, unsigned Page)
{
  // The view points into one of four buffers of the thread, used in turn: it outlasts the next
  // three calls, and the fourth overwrites it. A caller that keeps the text longer has to copy it.
  thread_local String Buffers[4];
  thread_local unsigned Next = 0;
  String& Out = Buffers[Next++ & 3];
  Out.resize(qsizetype(Length));
  QChar* W = Out.data();
  // Page 8 gives a base of 0x400, so byte 0xB0 becomes 0x400 + 0x30, which is U+0430. Bytes below
  // 0x80 are ASCII and stand for themselves.
  const char16_t Base = char16_t(Page << 7);
  for (size_t K = 0; K < Length; ++K) {
    const unsigned char B = Bytes[K];
    W[K] = QChar(B < 0x80 ? char16_t(B) : char16_t(Base + (B - 0x80)));
  }
  return QStringView(Out);
}

}  // namespace

// The narrowest ends that reach the end of a block of Count values and
// DataBytes of values.
std::uint32_t TRecValuesEh::WidthCodeFor(size_t Count, size_t DataBytes)
{
  // Ends count from the start of the block, so the head, the tags and the ends themselves use up
  // part of the range. Codes 0, 1 and 2 stand for ends of one, two and four bytes; wider ends push
  // the data further back, so each code is tried with its own start.
  if (DataStartFor(Count, 0) + DataBytes <= 0xFF)
    return 0;
  if (DataStartFor(Count, 1) + DataBytes <= 0xFFFF)
    return 1;
  if (DataStartFor(Count, 2) + DataBytes > 0xFFFFFFFFu)
    throw EOutOfMemory(QStringLiteral("A value is too long for a record"));
  return 2;
}

// Makes a block in which each value is Null and takes no data, so all the ends equal the start of
// the data. A negative Count is taken as zero. CountMask bounds the count because the head packs
// it together with the heap flag and the width code.
TRecValuesEh TRecValuesEh::Nulls(Integer Count)
{
  TRecValuesEh R;
  const size_t N = size_t(std::max(Count, 0));
  if (N > CountMask)
    throw EOutOfMemory(QStringLiteral("Too many values for a record"));
  const std::uint32_t Code = WidthCodeFor(N, 0);
  const size_t Width = size_t(1) << Code, Start = DataStartFor(N, Code);
  // On the heap: it is filled value by value next, and grows there in place.
  R.FBlock = static_cast<unsigned char*>(std::calloc(1, std::max<size_t>(Start, 1)));
  if (!R.FBlock)
    throw std::bad_alloc();
  StoreHead(R.FBlock, N, true, Code);
  std::memset(R.FBlock + HeadBytes, tNull, N);
  for (size_t I = 0; I < N; ++I)
    StoreEnd(R.FBlock + HeadBytes + N + I * Width, Width, Start);
  return R;
}

// The values are put in one by one, and the heap block grows under them, in place where it can.
// The result may stay on the heap; Settle moves a small one into the pool once it is final.
TRecValuesEh TRecValuesEh::FromVariants(const TRecDataValues& Values)
{
  TRecValuesEh R = Nulls(Integer(Values.size()));
  for (size_t I = 0; I < Values.size(); ++I)
    R.Set(Integer(I), Values[I]);
  return R;
}

// The end of the last value is also the size of the whole block. An object without a block gives
// 0, whereas a block of no values counts as at least one byte.
size_t TRecValuesEh::Size() const
{
  if (!FBlock)
    return 0;
  const Integer N = Count();
  return N == 0 ? std::max<size_t>(DataStart(), 1) : EndOf(N - 1);
}

// The copy is made at the exact size and goes by that size to the pool or the heap, wherever the
// source lies.
TRecValuesEh::TRecValuesEh(const TRecValuesEh& Other)
{
  if (!Other.FBlock)
    return;
  const size_t Bytes = Other.Size();
  const bool Heap = Bytes > RecPoolMaxBytesEh;
  FBlock = NewBlock(Bytes, Heap);
  std::memcpy(FBlock, Other.FBlock, Bytes);
  SetHeapBit(FBlock, Heap);
  // Boxed values are owned: each copy takes its own.
  for (Integer I = 0, N = Count(); I < N; ++I)
    if (Tag(I) == tBoxed) {
      // The bytes copied above still hold the address of the other record's box. Encode gives a
      // box a full eight bytes, so the new address can be written over it without moving an end.
      const auto Box = std::uint64_t(
          reinterpret_cast<std::uintptr_t>(new Variant(*reinterpret_cast<const Variant*>(Other.Word64(I)))));
      std::memcpy(FBlock + StartOf(I), &Box, sizeof Box);
    }
}

// The copy is complete before the old block goes, so if copying throws, the values held here stay
// as they were.
TRecValuesEh& TRecValuesEh::operator=(const TRecValuesEh& Other)
{
  if (this != &Other) {
    TRecValuesEh Copy(Other);
    *this = std::move(Copy);
  }
  return *this;
}

TRecValuesEh& TRecValuesEh::operator=(TRecValuesEh&& Other) noexcept
{
  if (this != &Other) {
    Free();
    FBlock = std::exchange(Other.FBlock, nullptr);
  }
  return *this;
}

// Deletes the box but leaves its dead address in the slot. The caller has to overwrite the slot or
// drop the whole block before anything reads or frees the value again.
void TRecValuesEh::ReleaseSlot(Integer I)
{
  if (Tag(I) == tBoxed)
    delete reinterpret_cast<Variant*>(Word64(I));
}

void TRecValuesEh::Free()
{
  if (!FBlock)
    return;
  for (Integer I = 0, N = Count(); I < N; ++I)
    ReleaseSlot(I);
  DeleteBlock(FBlock, OnHeap());
  FBlock = nullptr;
}

// Moves a filled block from the heap to the pool when it fits there. Boxes go along by their
// address, so the old block is released with plain std::free; Free would delete the boxes the new
// block now holds.
void TRecValuesEh::Settle()
{
  if (!OnHeap())
    return;
  const size_t Bytes = Size();
  if (Bytes > RecPoolMaxBytesEh)
    return;
  unsigned char* Block = NewBlock(Bytes, false);
  std::memcpy(Block, FBlock, Bytes);
  SetHeapBit(Block, false);
  std::free(FBlock);
  FBlock = Block;
}

// Replace calls this before it moves bytes up for a longer value, and after it has moved them down
// for a shorter one. So the smaller of the two sizes is what has to survive the move to another
// block.
void TRecValuesEh::Resize(size_t OldSize, size_t NewSize)
{
  const bool Heap = OnHeap();
  // A large value made short again: the block goes back to the pool.
  if (Heap && NewSize < OldSize && NewSize <= RecPoolMaxBytesEh) {
    unsigned char* Block = NewBlock(NewSize, false);
    std::memcpy(Block, FBlock, NewSize);
    SetHeapBit(Block, false);
    std::free(FBlock);
    FBlock = Block;
    return;
  }
  // A heap block is reallocated for growth when the room the allocator really gave is used up, so
  // filling a record value by value does not allocate each time. If a realloc that shrinks fails,
  // the old, larger block is kept and nothing is thrown.
  if (Heap && (NewSize < OldSize || malloc_usable_size(FBlock) < NewSize)) {
    if (auto* Moved = static_cast<unsigned char*>(std::realloc(FBlock, std::max<size_t>(NewSize, 1))))
      FBlock = Moved;
    else if (NewSize > OldSize)
      throw std::bad_alloc();
    return;
  }
  // Two sizes with the same RecPoolRoomEh use cells of the same size, so the block can stay where
  // it is. A heap block that has come this far already has enough room.
  if (Heap || RecPoolRoomEh(OldSize) == RecPoolRoomEh(NewSize))
    return;
  // The pool block has outgrown the pool or needs cells of another size. FBlock is replaced last,
  // so a failed allocation leaves the old block in use.
  const bool ToHeap = NewSize > RecPoolMaxBytesEh;
  unsigned char* Block = NewBlock(NewSize, ToHeap);
  std::memcpy(Block, FBlock, std::min(OldSize, NewSize));
  SetHeapBit(Block, ToHeap);
  RecPoolFreeEh(FBlock);
  FBlock = Block;
}

Variant TRecValuesEh::Get(Integer I) const
{
  if (I < 0 || I >= Count())
    ListIndexError(I);
  const std::uint8_t TagB = TagByte(I);
  // With PagedBit set, the low bits of the tag are a page number and not a kind, so this has to be
  // settled before the switch on the kind.
  if (TagB & PagedBit) {
    QLatin1StringView Latin1;
    QStringView Utf16;
    Text(I, Latin1, Utf16);
    return Variant(Utf16.toString());
  }
  const unsigned char* At = FBlock + StartOf(I);
  switch (Tag(I)) {
  case tEmpty: return Unassigned;
  case tNull: return Null;
  case tLatin1: return Variant(String::fromLatin1(reinterpret_cast<const char*>(At), qsizetype(LengthOf(I))));
  case tUtf16: return Variant(String(reinterpret_cast<const QChar*>(At), qsizetype(LengthOf(I) / 2)));
  case tAnsi: return Variant(AnsiString(reinterpret_cast<const char*>(At), qsizetype(LengthOf(I))));
  case tDecimal: return VarFMTBcdCreate(String::fromLatin1(reinterpret_cast<const char*>(At), qsizetype(LengthOf(I))));
  default: break;
  }
  // The values with a length of their own have returned above. What is left reads its slot as an
  // integer, as the bits of a double, or as the address of a box.
  const std::uint64_t Slot = Word64(I);
  const auto Int = Int64(Slot);
  switch (Tag(I)) {
  case tBoolean: return Variant(Slot != 0);
  case tShortInt: return Variant(ShortInt(Int));
  case tByte: return Variant(Byte(Int));
  case tSmallint: return Variant(SmallInt(Int));
  case tWord: return Variant(Word(Int));
  case tInteger: return Variant(Integer(Int));
  case tLongWord: return Variant(LongWord(Int));
  case tInt64: return Variant(Int);
  case tUInt64: return Variant(UInt64(Slot));
  case tSingle: return Variant(float(std::bit_cast<double>(Slot)));
  case tDouble: return Variant(std::bit_cast<double>(Slot));
  case tCurrency: return Variant(Currency::FromRaw(Int));
  case tDate: return Variant(TDateTime(std::bit_cast<double>(Slot)));
  case tBoxed: return *reinterpret_cast<const Variant*>(Slot);
  default: return Null;
  }
}

// Sets one view and clears the other. Latin-1 and UTF-16 views point into the block and end with
// the next change of the record; a paged text lies in the buffers of Widened and lasts as short as
// they do. Each kind that is neither paged nor tUtf16 is read as bytes, so call this for texts,
// ansi strings and decimals and not for numbers.
void TRecValuesEh::Text(Integer I, QLatin1StringView& Latin1, QStringView& Utf16) const
{
  const unsigned char* At = FBlock + StartOf(I);
  const std::uint8_t TagB = TagByte(I);
  if (TagB & PagedBit) {
    Latin1 = QLatin1StringView();
    Utf16 = Widened(At, LengthOf(I), TagB & KindMask);
  } else if (TTag(TagB & KindMask) == tUtf16) {
    Latin1 = QLatin1StringView();
    Utf16 = QStringView(reinterpret_cast<const QChar*>(At), qsizetype(LengthOf(I) / 2));
  } else {
    Latin1 = QLatin1StringView(reinterpret_cast<const char*>(At), qsizetype(LengthOf(I)));
    Utf16 = QStringView();
  }
}

// Gives one-byte texts without widening them. Latin-1 counts as page 1, because 0x80 >> 7 is 1:
// byte 0xE9 widens to 0x80 + 0x69 = 0xE9, so both forms follow one rule. Returns false, with Bytes
// and Page untouched, for a value of another form.
bool TRecValuesEh::ByteText(Integer I, QByteArrayView& Bytes, unsigned& Page) const
{
  const std::uint8_t TagB = TagByte(I);
  if (TagB & PagedBit)
    Page = TagB & KindMask;
  else if (TTag(TagB & KindMask) == tLatin1)
    Page = 1;
  else
    return false;
  // The end includes the byte that pads an odd length to an even one; it is taken off here, as it
  // is no part of the text.
  const size_t Start = StartOf(I), End = EndOf(I) - ((TagB & PadBit) ? 1 : 0);
  Bytes = QByteArrayView(reinterpret_cast<const char*>(FBlock + Start), qsizetype(End - Start));
  return true;
}

// Puts value I in place: the bytes after it move by the change in length;
// when the ends no longer fit their width, the block is laid out anew.
void TRecValuesEh::Replace(Integer I, std::uint8_t NewTag, const void* Bytes, size_t Length)
{
  const size_t N = size_t(Count());
  // Values take an even number of bytes, so that two-byte characters stay aligned. Five bytes take
  // a span of six: the sixth is zero and PadBit marks it, so the true length can be found again
  // from the ends.
  const size_t Span = (Length + 1) & ~size_t(1);
  if (Span != Length)
    NewTag |= PadBit;
  const size_t Start = StartOf(I), OldSpan = EndOf(I) - Start, Total = Size();
  const size_t NewTotal = Total - OldSpan + Span;
  const size_t OldWidth = EndWidth(), OldData = DataStart();
  // The width follows the new total both ways. A block with one-byte ends that would grow from 250
  // to 260 bytes passes 0xFF and gets two-byte ends; made short again, it goes back to one.
  const std::uint32_t Code = WidthCodeFor(N, NewTotal - OldData);
  const size_t Width = size_t(1) << Code;
  if (Width != OldWidth) {
    // Ends of another width: copy every value into a block laid out anew.
    const size_t Data = DataStartFor(N, Code);
    const size_t NewSize = Data + (NewTotal - OldData);
    // A block being filled stays on the heap while it grows.
    const bool OldHeap = OnHeap(), Heap = NewSize > RecPoolMaxBytesEh || (OldHeap && NewSize > Total);
    // The new block is allocated before the old value is released, so a failed allocation leaves
    // the record as it was.
    unsigned char* Block = NewBlock(NewSize, Heap);
    ReleaseSlot(I);
    StoreHead(Block, N, Heap, Code);
    std::memcpy(Block + HeadBytes, FBlock + HeadBytes, N);
    Block[HeadBytes + size_t(I)] = NewTag;
    size_t At = Data;
    // The old block stays whole during this loop, because StartOf and EndOf read its ends to find
    // each value. The new ends are written as the values land.
    for (size_t J = 0; J < N; ++J) {
      if (J == size_t(I)) {
        std::memcpy(Block + At, Bytes, Length);
        if (Span != Length)
          Block[At + Length] = 0;
        At += Span;
      } else {
        const size_t From = StartOf(Integer(J)), Len = EndOf(Integer(J)) - From;
        std::memcpy(Block + At, FBlock + From, Len);
        At += Len;
      }
      StoreEnd(Block + HeadBytes + N + J * Width, Width, At);
    }
    DeleteBlock(FBlock, OldHeap);
    FBlock = Block;
    return;
  }
  ReleaseSlot(I);
  // A block filled value by value grows into its allocation's room first.
  if (Span > OldSpan)
    Resize(Total, NewTotal);
  // The bytes behind the value shift by the change in span. For a longer value Resize has made
  // room above; for a shorter one the bytes move down first and the block is cut afterwards, or
  // its tail would be lost. The areas overlap, hence memmove.
  if (Span != OldSpan)
    std::memmove(FBlock + Start + Span, FBlock + Start + OldSpan, Total - Start - OldSpan);
  if (Span < OldSpan)
    Resize(Total, NewTotal);
  std::memcpy(FBlock + Start, Bytes, Length);
  if (Span != Length)
    FBlock[Start + Length] = 0;
  FBlock[HeadBytes + size_t(I)] = NewTag;
  if (Span != OldSpan)
    for (size_t J = size_t(I); J < N; ++J) {
      unsigned char* E = FBlock + HeadBytes + N + J * Width;
      StoreEnd(E, Width, LoadEnd(E, Code) + Span - OldSpan);
    }
}

// One value on its way into a block: Encode fills it, then Set or the builder copies Length bytes
// from Data(). Data() points into this object, so it has to live until the copy is done.
struct TRecValuesEh::TEncoded {
  std::uint8_t Tag = tNull;
  std::uint64_t Slot = 0;      // a number in its low bytes, or a box's address
  size_t Length = 0;
  QByteArray Bytes;            // texts and decimals
  bool InBytes = false;
  Variant* Box = nullptr;      // owned by the caller
  const void* Data() const { return InBytes ? static_cast<const void*>(Bytes.constData()) : &Slot; }
};

namespace {

// A text as Set keeps it: one byte a character when Latin-1 or one page
// over ASCII, else two.
std::uint8_t EncodeText(QStringView S, QByteArray& Bytes, unsigned PagedBit)
{
  // Latin-1 is tried first because plain ASCII belongs to no page. An empty text ends up here as
  // tLatin1 with no bytes, and its tag keeps it apart from a Null.
  if (FitsLatin1(S)) {
    Bytes = S.toLatin1();
    return TRecValuesEh::tLatin1;
  }
  if (const int Page = OnePage(S); Page >= 0) {
    Bytes.resize(S.size());
    char* B = Bytes.data();
    for (qsizetype K = 0; K < S.size(); ++K) {
      const char16_t U = S[K].unicode();
      // The reverse of Widened: U+0430 keeps its low seven bits, 0x30, and gets the top bit,
      // giving 0xB0. The page itself goes into the tag.
      B[K] = char(U < 0x80 ? U : (U & 0x7F) | 0x80);
    }
    return std::uint8_t(PagedBit | unsigned(Page));
  }
  Bytes = QByteArray(reinterpret_cast<const char*>(S.data()), S.size() * 2);
  return TRecValuesEh::tUtf16;
}

}  // namespace

// Turns a Variant into a tag and bytes without touching a record. A kind not listed in the switch,
// such as an array, goes into a Variant of its own on the heap, whose address fills the slot; the
// caller has to pass that box on to a record or delete it.
void TRecValuesEh::Encode(const Variant& Value, TEncoded& Out)
{
  TTag NewTag = tBoxed;
  std::uint64_t Slot = 0;
  Out.InBytes = false;
  Out.Box = nullptr;
  switch (Value.VType()) {
  case varEmpty: NewTag = tEmpty; break;
  case varNull: NewTag = tNull; break;
  case varBoolean: NewTag = tBoolean; Slot = Value.AsBoolean() ? 1 : 0; break;
  case varShortInt: NewTag = tShortInt; Slot = std::uint64_t(Value.AsInt64()); break;
  case varByte: NewTag = tByte; Slot = std::uint64_t(Value.AsInt64()); break;
  case varSmallint: NewTag = tSmallint; Slot = std::uint64_t(Value.AsInt64()); break;
  case varWord: NewTag = tWord; Slot = std::uint64_t(Value.AsInt64()); break;
  case varInteger: NewTag = tInteger; Slot = std::uint64_t(Value.AsInt64()); break;
  case varLongWord: NewTag = tLongWord; Slot = std::uint64_t(Value.AsInt64()); break;
  case varInt64: NewTag = tInt64; Slot = std::uint64_t(Value.AsInt64()); break;
  case varUInt64: NewTag = tUInt64; Slot = Value.AsUInt64(); break;
  case varSingle: NewTag = tSingle; Slot = DoubleBits(Value.AsDouble()); break;
  case varDouble: NewTag = tDouble; Slot = DoubleBits(Value.AsDouble()); break;
  // The raw integer of the currency is kept, not a double, so Get rebuilds the exact amount with
  // FromRaw.
  case varCurrency: NewTag = tCurrency; Slot = std::uint64_t(Value.AsCurrency().Raw()); break;
  case varDate: NewTag = tDate; Slot = DoubleBits(Value.AsDouble()); break;
  case varUString:
    Out.Tag = EncodeText(Value.AsString(), Out.Bytes, PagedBit);
    Out.InBytes = true;
    Out.Length = size_t(Out.Bytes.size());
    return;
  case varString:
    Out.Tag = tAnsi;
    Out.Bytes = Value.AsAnsiString();
    Out.InBytes = true;
    Out.Length = size_t(Out.Bytes.size());
    return;
  case varFMTBcd:
    // The canonical text: a byte a digit, no box on the heap.
    Out.Tag = tDecimal;
    Out.Bytes = VarFMTBcdToInvariantStr(Value).toLatin1();
    Out.InBytes = true;
    Out.Length = size_t(Out.Bytes.size());
    return;
  default: break;
  }
  Out.Tag = NewTag;
  if (NewTag == tBoxed) {
    Out.Box = new Variant(Value);
    Out.Slot = std::uint64_t(reinterpret_cast<std::uintptr_t>(Out.Box));
    Out.Length = sizeof Out.Slot;
    return;
  }
  if (NewTag == tEmpty || NewTag == tNull) {
    Out.Slot = 0;
    Out.Length = 0;
    return;
  }
  // Numbers in their low bytes (little-endian).
  Out.Length = PackNumber(NewTag, Slot);
  Out.Slot = Slot;
}

void TRecValuesEh::Set(Integer I, const Variant& Value)
{
  if (I < 0 || I >= Count())
    ListIndexError(I);
  // Encoded (a box made) before the old value goes: Value may be that very box.
  TEncoded E;
  Encode(Value, E);
  // For a box, the eight bytes copied are its address, and from then on the record owns it and
  // deletes it in ReleaseSlot or Free.
  Replace(I, E.Tag, E.Data(), E.Length);
}

// Deletes the boxes of values that were added but never made into a record. Make clears the list
// without deleting, because its block has taken the boxes over.
void TRecValuesEh::TBuilder::DropBoxes()
{
  for (Variant* Box : FBoxes)
    delete Box;
  FBoxes.clear();
}

// A record is built by Start, then one Add call a field in field order, then Make. Starting again
// throws away a record left half built, with its boxes.
void TRecValuesEh::TBuilder::Start(Integer Count)
{
  if (size_t(std::max(Count, 0)) > CountMask)
    throw EOutOfMemory(QStringLiteral("Too many values for a record"));
  DropBoxes();
  FCount = std::max(Count, 0);
  FTags.clear();
  FEnds.clear();
  FData.clear();
}

// Enters the next value's tag and end and returns where its bytes go. The pointer holds until the
// next value is added, since FData may move. These ends count from the start of the data; Make
// adds the data's place in the block. One value more than Start announced is refused.
unsigned char* TRecValuesEh::TBuilder::Room(std::uint8_t Tag, size_t Length)
{
  if (Integer(FTags.size()) >= FCount)
    ListIndexError(Integer(FTags.size()));
  const size_t Span = (Length + 1) & ~size_t(1);
  if (Span != Length)
    Tag |= PadBit;
  const size_t At = FData.size();
  FData.resize(At + Span);
  if (Span != Length)
    FData[At + Length] = 0;
  FTags.push_back(Tag);
  FEnds.push_back(FData.size());
  return FData.data() + At;
}

void TRecValuesEh::TBuilder::Add(std::uint8_t Tag, const void* Bytes, size_t Length)
{
  unsigned char* To = Room(Tag, Length);
  if (Length)
    std::memcpy(To, Bytes, Length);
}

void TRecValuesEh::TBuilder::AddNull() { Add(tNull, nullptr, 0); }

// Word has to come in the form Encode uses: integers as they are, and floats and dates as the bits
// of a double, tSingle included. PackNumber may rewrite it, which touches just this copy.
void TRecValuesEh::TBuilder::AddNumber(TTag Kind, std::uint64_t Word)
{
  const size_t Length = PackNumber(Kind, Word);
  Add(Kind, &Word, Length);
}

void TRecValuesEh::TBuilder::AddText(QStringView Text)
{
  // Written in place, in the form EncodeText gives.
  const size_t N = size_t(Text.size());
  const char16_t* U = Text.utf16();
  if (FitsLatin1(Text)) {
    unsigned char* To = Room(tLatin1, N);
    for (size_t K = 0; K < N; ++K)
      To[K] = static_cast<unsigned char>(U[K]);
  } else if (const int Page = OnePage(Text); Page >= 0) {
    unsigned char* To = Room(std::uint8_t(PagedBit | unsigned(Page)), N);
    for (size_t K = 0; K < N; ++K)
      To[K] = static_cast<unsigned char>(U[K] < 0x80 ? U[K] : (U[K] & 0x7F) | 0x80);
  } else {
    Add(tUtf16, U, N * 2);
  }
}

void TRecValuesEh::TBuilder::AddVariant(const Variant& Value)
{
  TEncoded E;
  Encode(Value, E);
  // The box is listed before Add runs: if Add refuses one value too many, DropBoxes still finds
  // it.
  if (E.Box)
    FBoxes.push_back(E.Box);
  Add(E.Tag, E.Data(), E.Length);
}

// With all the values known, the width of the ends and the size are settled at once and the block
// is allocated a single time, straight from the pool when it fits. Nulls followed by Set has to
// grow its block on the way. Afterwards the builder is empty and needs a new Start.
TRecValuesEh TRecValuesEh::TBuilder::Make()
{
  // Values not added stay Null, as in a record made of Nulls.
  while (Integer(FTags.size()) < FCount)
    AddNull();
  const size_t N = size_t(FCount), DataBytes = FData.size();
  const std::uint32_t Code = WidthCodeFor(N, DataBytes);
  const size_t Width = size_t(1) << Code, Start = DataStartFor(N, Code);
  const size_t Bytes = Start + DataBytes;
  const bool Heap = Bytes > RecPoolMaxBytesEh;
  TRecValuesEh R;
  R.FBlock = NewBlock(std::max<size_t>(Bytes, 1), Heap);
  StoreHead(R.FBlock, N, Heap, Code);
  if (N)
    std::memcpy(R.FBlock + HeadBytes, FTags.data(), N);
  for (size_t I = 0; I < N; ++I)
    StoreEnd(R.FBlock + HeadBytes + N + I * Width, Width, Start + FEnds[I]);
  // The byte that aligns the values, as a block made of Nulls has it.
  const size_t EndsEnd = HeadBytes + N + (N << Code);
  if (Start > EndsEnd)
    std::memset(R.FBlock + EndsEnd, 0, Start - EndsEnd);
  if (DataBytes)
    std::memcpy(R.FBlock + Start, FData.data(), DataBytes);
  FBoxes.clear();   // the block owns them now
  FCount = 0;
  FTags.clear();
  FEnds.clear();
  FData.clear();
  return R;
}

TRecDataValues TRecValuesEh::ToVariants() const
{
  TRecDataValues Out;
  Out.reserve(size_t(Count()));
  for (Integer I = 0, N = Count(); I < N; ++I)
    Out.push_back(Get(I));
  return Out;
}

// FHasExtra guards the access to the list: the list's destructor clears it on records that outlive
// the list, so they do not reach for a map that is gone.
TMemoryRecordEh::~TMemoryRecordEh()
{
  if (FHasExtra)
    RecordsList()->FExtras.erase(this);
}

// A storage holds one record object a row: three words.
static_assert(sizeof(TMemoryRecordEh) <= 24);

// The memory comes from the cells of one list, not from the general heap, so a record is made with
// new (List) and stays tied to that list.
void* TMemoryRecordEh::operator new(size_t, TRecordsListEh* List)
{
  return List->FRecCells.Alloc();
}

TMTDataStructEh* TMemoryRecordEh::DataStruct() const
{
  return RecordsList() ? RecordsList()->DataStruct() : nullptr;
}

// Call this only with FHasExtra set: the result of find is used without a test, so a record
// without side data would read past the end of the map.
TMemoryRecordEh::TExtraEh* TMemoryRecordEh::FindExtra() const
{
  return RecordsList()->FExtras.find(this)->second.get();
}

// Old values, edit values, the update error and the place in the change log live in a map of the
// list, made at first need, so an unchanged row carries none of them. The reference ends when
// TrimExtra drops the entry.
TMemoryRecordEh::TExtraEh& TMemoryRecordEh::Extra()
{
  if (FHasExtra)
    return *FindExtra();
  auto& Slot = RecordsList()->FExtras[this];
  Slot = std::make_unique<TExtraEh>();
  FHasExtra = true;
  return *Slot;
}

// Drops the side data once no part of it is in use; an UpdateIndex of -1 means the record is not
// in the log. The methods that clear a part call it afterwards, so a reference from Extra or
// FindExtra must not be used past them.
void TMemoryRecordEh::TrimExtra()
{
  if (!FHasExtra)
    return;
  const TExtraEh* E = FindExtra();
  if (!E->OldData.Present() && !E->EditOldData.Present() && !E->UpdateError && E->UpdateIndex == -1) {
    RecordsList()->FExtras.erase(this);
    FHasExtra = false;
  }
}

// Clearing a place that was never set returns at once. Otherwise a walk that sets -1 on each row
// would make side data for it just to drop it again.
void TMemoryRecordEh::SetUpdateIndex(Integer Value)
{
  if (Value == -1 && !FHasExtra)
    return;
  Extra().UpdateIndex = Value;
  TrimExtra();
}

void TMemoryRecordEh::DropOld()
{
  if (FHasExtra) {
    FindExtra()->OldData.Reset();
    TrimExtra();
  }
}

void TMemoryRecordEh::DropEditOld()
{
  if (FHasExtra) {
    FindExtra()->EditOldData.Reset();
    TrimExtra();
  }
}

void TMemoryRecordEh::SetUpdateError(std::unique_ptr<TUpdateErrorEh> Value)
{
  if (!Value && !FHasExtra)
    return;
  Extra().UpdateError = std::move(Value);
  TrimExtra();
}

void TMemoryRecordEh::CheckFieldIndex(Integer FieldIndex) const
{
  if (FieldIndex < 0 || FieldIndex >= FData.Count())
    ListIndexError(FieldIndex);
}

// The values that hold a version of the record's fields.
TRecValuesEh& TMemoryRecordEh::Row(Integer FieldIndex, TDataValueVersionEh Version)
{
  // During an edit FData holds the new values and EditOld those from before the edit, while Old
  // holds those from before the first logged change. Take a field stored as 1, posted as 2 and now
  // edited to 3 with cached updates: dvvOldValueEh and dvvOldestValue give 1, dvvCurValueEh gives
  // 2, and dvvEditValueEh and dvvValueEh give 3.
  CheckFieldIndex(FieldIndex);
  switch (Version) {
  case dvvOldValueEh:
    if (!HasOldData())
      throw Exception(QStringLiteral("TMemoryRecordEh.GetDataValues: Old values is not accessible."));
    return OldRef();
  case dvvCurValueEh:
    return HasEditOld() ? EditOldRef() : FData;
  case dvvEditValueEh:
    if (!HasEditOld())
      throw Exception(QStringLiteral("TMemoryRecordEh.GetDataValues: Edit values is not accessible."));
    return FData;
  case dvvValueEh:
    return FData;
  case dvvOldestValue:
    if (HasOldData())
      return OldRef();
    return HasEditOld() ? EditOldRef() : FData;
  // For a modified record with old values this is the row that RefreshRecord writes to, so the
  // pending changes in FData are left out.
  case dvvRefreshValue:
    return HasOldData() ? OldRef() : FData;
  }
  return FData;
}

// The cast lets one Row serve both reading and writing. Row asks HasOldData or HasEditOld before
// it takes OldRef or EditOldRef, so reading makes no side data.
Variant TMemoryRecordEh::GetDataValue(Integer FieldIndex, TDataValueVersionEh Version) const
{
  return const_cast<TMemoryRecordEh*>(this)->Row(FieldIndex, Version).Get(FieldIndex);
}

// Converts the value to the column's kind and writes it straight into the chosen row. There is no
// check of the edit state and no event; for an open edit, Post announces the change.
void TMemoryRecordEh::SetDataValue(Integer FieldIndex, TDataValueVersionEh Version, const Variant& Value)
{
  TRecValuesEh& Target = Row(FieldIndex, Version);
  Target.Set(FieldIndex, ConvertToColumnKindEh(Value, DataStruct()->GetDataField(FieldIndex)->GetVarDataType()));
  FEditChanged = true;
}

static bool HasSeveralNames(const String& FieldNames)
{
  return FieldNames.contains(QLatin1Char(';'));
}

Variant TMemoryRecordEh::GetDataValues(const String& FieldNames, TDataValueVersionEh Version) const
{
  if (Version == dvvOldValueEh && !HasOldData())
    throw Exception(QStringLiteral("TMemoryRecordEh.GetDataValues: Old values is not accessible."));
  if (!HasSeveralNames(FieldNames)) {
    const Integer I = DataStruct()->FieldIndex(FieldNames.trimmed());
    if (I < 0)
      DatabaseError(QStringLiteral("Field '%1' not found").arg(FieldNames), DataStruct()->MemTableData());
    return GetDataValue(I, Version);
  }
  return GetDataIndexValues(DataStruct()->FieldsIndex(FieldNames), Version);
}

void TMemoryRecordEh::SetDataValues(const String& FieldNames, TDataValueVersionEh Version, const Variant& Value)
{
  if (!HasSeveralNames(FieldNames)) {
    // An unknown name gives a negative index, which CheckFieldIndex refuses before anything is
    // written.
    SetDataValue(DataStruct()->FieldIndex(FieldNames.trimmed()), Version, Value);
    return;
  }
  const std::vector<Integer> Indexes = DataStruct()->FieldsIndex(FieldNames);
  for (size_t I = 0; I < Indexes.size(); ++I)
    SetDataValue(Indexes[I], Version, Value.GetElement(Integer(I)));
}

Variant TMemoryRecordEh::GetDataIndexValues(const std::vector<Integer>& FieldIndexes,
                                            TDataValueVersionEh Version) const
{
  // No field gives an empty string, one gives the plain value, and several give an array in the
  // order of FieldIndexes. Index keys take the same shape, so a key of several fields is an array
  // even when all its parts are Null.
  if (FieldIndexes.empty())
    return Variant(String());
  if (FieldIndexes.size() == 1)
    return GetDataValue(FieldIndexes[0], Version);
  std::vector<Variant> Values;
  Values.reserve(FieldIndexes.size());
  for (Integer I : FieldIndexes)
    Values.push_back(GetDataValue(I, Version));
  return VarArrayOf(Values);
}

void TMemoryRecordEh::SetDataIndexValues(const std::vector<Integer>& FieldIndexes, TDataValueVersionEh Version,
                                         const Variant& Value)
{
  if (FieldIndexes.size() < 2) {
    if (!FieldIndexes.empty())
      SetDataValue(FieldIndexes[0], Version, Value);
    return;
  }
  for (size_t I = 0; I < FieldIndexes.size(); ++I)
    SetDataValue(FieldIndexes[I], Version, Value.GetElement(Integer(I)));
}

void TMemoryRecordEh::Edit()
{
  if (FEditState != resBrowseEh)
    return;
  // This has to run before anything changes, as it copies the values, status and log place that a
  // rollback puts back.
  if (TRecordsListEh* List = RecordsList(); List && List->FSavepoint)
    List->KeepForSavepoint(this);
  FEditState = resEditEh;
  FEditChanged = false;
  EditOldRef() = FData;
}

// Unlike Edit, this saves no values. Post then only announces the change: the record is not
// logged, no resolver is called and its update status stays.
void TMemoryRecordEh::EditForRefresh()
{
  if (FEditState == resEditEh || FEditState == resInsertEh)
    throw Exception(QStringLiteral("procedure TMemoryRecordEh.EditForRefresh: The MemoryRecord is in resEditEh state."));
  FEditState = resEditForRefresh;
  FEditChanged = false;
}

void TMemoryRecordEh::Post()
{
  switch (FEditState) {
  case resInsertEh:
    RecordsList()->AddRecord(this);
    return;
  case resEditEh: {
    // Announced while the old values are still in EditOld: a unique index compares the key in
    // FData with the old one and may throw, which leaves the edit open with nothing logged.
    RecordsList()->DataEvent(this, FIndex, rlnRecChangingEh);
    if (RecordsList()->CachedUpdates()) {
      if (FUpdateStatus == usUnmodified)
        FUpdateStatus = usModified;
      if (UpdateIndex() == -1)
        RecordsList()->LogRecord(this);
      // The first posted edit sets the old values and later ones leave them, so they stay those
      // from before all pending changes. A record still marked as inserted gets none.
      if (FUpdateStatus == usModified && !HasOldData())
        OldRef() = EditOldRef();
    } else {
      // A resolver's error leaves the edit open with its values, so Cancel
      // still restores the old ones.
      RecordsList()->ResolveChange(this, usModified);
    }
    DropEditOld();
    FEditState = resBrowseEh;
    RecordsList()->DataEvent(this, FIndex, rlnRecChangedEh);
    return;
  }
  case resEditForRefresh:
    FEditState = resBrowseEh;
    RecordsList()->DataEvent(this, FIndex, rlnRecChangedEh);
    return;
  case resBrowseEh:
    DatabaseError(QStringLiteral("Dataset not in edit or insert mode"));
  }
}

void TMemoryRecordEh::Cancel()
{
  switch (FEditState) {
  case resInsertEh:
    // A record being inserted has not joined the list, so cancelling frees it, and the caller's
    // pointer is dead from here on.
    delete this;
    return;
  case resEditEh:
    FData = std::move(EditOldRef());
    DropEditOld();
    FEditState = resBrowseEh;
    return;
  case resEditForRefresh:
    // Nothing was saved to restore: the values stay as they are.
    FEditState = resBrowseEh;
    return;
  case resBrowseEh:
    DatabaseError(QStringLiteral("Dataset not in edit or insert mode"));
  }
}

void TMemoryRecordEh::MergeChanges()
{
  if (FUpdateStatus == usUnmodified)
    return;
  // PersistRemoveRecord takes the record out of the list but keeps it alive in FDeletedList, so
  // the lines below may still use this object.
  if (FUpdateStatus == usDeleted)
    RecordsList()->PersistRemoveRecord(FIndex);
  DropOld();
  FUpdateStatus = usUnmodified;
  RecordsList()->UnlogRecord(this);
  SetUpdateError(nullptr);
}

void TMemoryRecordEh::RevertRecord()
{
  if (TRecordsListEh* List = RecordsList(); List && List->FSavepoint)
    List->KeepForSavepoint(this);
  if (FUpdateStatus == usModified && HasOldData() && FEditState == resBrowseEh) {
    // Reverting runs like an edit: the values it brings back are in place
    // while the change is announced, so a unique index can refuse them
    // before anything changes.
    EditOldRef() = FData;
    FData = OldRef();
    try {
      RecordsList()->DataEvent(this, FIndex, rlnRecChangingEh);
    } catch (...) {
      FData = std::move(EditOldRef());
      DropEditOld();
      throw;
    }
    DropEditOld();
    DropOld();
    FUpdateStatus = usUnmodified;
    RecordsList()->DataEvent(this, FIndex, rlnRecChangedEh);
  } else if (FUpdateStatus == usModified) {
    RecordsList()->DataEvent(this, FIndex, rlnRecChangingEh);
    if (HasOldData())
      FData = std::move(OldRef());
    DropOld();
    FUpdateStatus = usUnmodified;
    RecordsList()->DataEvent(this, FIndex, rlnRecChangedEh);
  } else if (FUpdateStatus == usDeleted) {
    // The status has to be usDeleted while the change is announced. The index takes that as a
    // record coming back and checks that nobody has taken its key meanwhile; the second event,
    // with the status reset, puts its entry back.
    RecordsList()->DataEvent(this, FIndex, rlnRecChangingEh);
    FUpdateStatus = usUnmodified;
    RecordsList()->DataEvent(this, FIndex, rlnRecChangedEh);
  }
  SetUpdateError(nullptr);
}

// In a modified record the fresh values become the old ones and the pending changes in FData stay.
// Otherwise they replace FData. No event is raised here.
void TMemoryRecordEh::RefreshRecord(TMemoryRecordEh* Rec)
{
  if (FUpdateStatus == usModified)
    OldRef() = Rec->FData;
  else
    FData = Rec->FData;
}

// --- records list

// What a savepoint brings back: the records in their order, the change log,
// and each record changed since as it was before its first change. Records
// made since have ids from FirstNewId on.
struct TRecordsListEh::TSavepointEh {
  struct TKeptEh {
    TMemoryRecordEh* Rec;
    TRecValuesEh Data;
    TRecValuesEh Old;   // absent when the record had no old values
    std::uint8_t UpdateStatus;
    Integer UpdateIndex;
  };
  Int64 FirstNewId = 0;
  // Plain pointers to records the list owns. This is why the paths that would free an older record
  // call RefuseBeyondSavepoint.
  std::vector<TMemoryRecordEh*> Recs;
  std::vector<TMemoryRecordEh*> DeltaList;
  std::vector<TKeptEh> Kept;
  std::unordered_set<const TMemoryRecordEh*> KeptRecs;
};

TRecordsListEh::TRecordsListEh(TComponent* AOwner) : TComponent(nullptr)
{
  if (AOwner && !dynamic_cast<TMemTableDataEh*>(AOwner))
    throw Exception(AOwner->ClassName());
  FMemTableData = static_cast<TMemTableDataEh*>(AOwner);
  FIndexes = std::make_unique<TMTIndexesEh>(this);
}

TRecordsListEh::~TRecordsListEh()
{
  // The order matters: a record with side data erases it from FExtras when it is deleted, so the
  // map has to outlast the records.
  FSavepoint.reset();
  for (TMemoryRecordEh* Rec : FRecList)
    Rec->SetUpdateIndex(-1);
  FDeltaList.clear();
  ++FUpdateCount;   // no events from a list on its way out
  for (TMemoryRecordEh* Rec : FRecList)
    delete Rec;
  FRecList.clear();
  for (TMemoryRecordEh* Rec : FDeletedList)
    delete Rec;
  FDeletedList.clear();
  // A record still out of the list outlives it without its side data.
  for (auto& [Rec, Extra] : FExtras)
    const_cast<TMemoryRecordEh*>(Rec)->FHasExtra = false;
  FExtras.clear();
  FIndexes.reset();
}

TMemoryRecordEh* TRecordsListEh::Rec(Integer Index) const
{
  if (Index < 0 || Index >= Count())
    ListIndexError(Index);
  return FRecList[size_t(Index)];
}

void TRecordsListEh::SetRec(Integer Index, TMemoryRecordEh* Value)
{
  if (Index < 0 || Index >= Count())
    ListIndexError(Index);
  LeaveIdOrder(nullptr);
  FRecList[size_t(Index)] = Value;
}

Integer TRecordsListEh::RecValCount() const
{
  return DataStruct() ? DataStruct()->Count() : 0;
}

TMTDataStructEh* TRecordsListEh::DataStruct() const
{
  return FMemTableData ? FMemTableData->DataStruct() : nullptr;
}

namespace {

// An entry is either the address of a record, which is even because records are aligned, or an id
// shifted left by one with the low bit set. Id 21 becomes the hole 43, and 43 >> 1 gives 21 back.
bool IsHole(std::uintptr_t Entry)
{
  return (Entry & 1) != 0;
}

TMemoryRecordEh* EntryRec(std::uintptr_t Entry)
{
  return IsHole(Entry) ? nullptr : reinterpret_cast<TMemoryRecordEh*>(Entry);
}

Int64 EntryId(std::uintptr_t Entry)
{
  return IsHole(Entry) ? Int64(Entry >> 1) : reinterpret_cast<TMemoryRecordEh*>(Entry)->RecordId();
}

std::uintptr_t HoleOf(Int64 Id)
{
  return (std::uintptr_t(Id) << 1) | 1;
}

// The entry of Id, or the end.
template <class TById>
auto FindEntry(TById& ById, Int64 Id)
{
  // Holes keep their ids, so the array stays sorted and the binary search runs over them like any
  // entry. The records in it have to be alive, because EntryId reads their ids through the
  // pointers.
  const auto It = std::lower_bound(ById.begin(), ById.end(), Id,
                                   [](std::uintptr_t Entry, Int64 Key) { return EntryId(Entry) < Key; });
  return It != ById.end() && EntryId(*It) == Id ? It : ById.end();
}

}  // namespace

TMemoryRecordEh* TRecordsListEh::RecordById(Int64 Id) const
{
  // While FByIdFromList is set, the list itself is sorted by id and is searched directly.
  // Otherwise the sorted FById is asked and then FByIdLate. A hole answers null without a look at
  // FByIdLate, because a record that returns goes back into its own hole.
  if (FByIdFromList) {
    const auto It = std::lower_bound(FRecList.begin(), FRecList.end(), Id,
                                     [](const TMemoryRecordEh* Rec, Int64 Key) { return Rec->FHashCode < Key; });
    return It != FRecList.end() && (*It)->FHashCode == Id ? *It : nullptr;
  }
  const auto It = FindEntry(FById, Id);
  if (It != FById.end())
    return EntryRec(*It);
  const auto Late = FByIdLate.find(Id);
  return Late == FByIdLate.end() ? nullptr : Late->second;
}

// Call this before the order of the list is disturbed: it copies the list as the sorted FById,
// which holds only while the ids still rise. Except names a record that is already in the list but
// out of order; RememberRecord then enters it by itself.
void TRecordsListEh::LeaveIdOrder(const TMemoryRecordEh* Except)
{
  if (!FByIdFromList)
    return;
  FById.clear();
  FById.reserve(FRecList.size());
  for (TMemoryRecordEh* Rec : FRecList)
    if (Rec != Except)
      FById.push_back(reinterpret_cast<std::uintptr_t>(Rec));
  FByIdHoles = 0;
  FByIdFromList = false;
}

// Goes back to searching the list when its ids rise from start to end, and lets go of FById. With
// records in FByIdLate it does not try. The test walks the list, so it runs after bulk changes and
// not after each one.
void TRecordsListEh::TryIdOrder()
{
  if (FByIdFromList || !FByIdLate.empty())
    return;
  for (size_t I = 1; I < FRecList.size(); ++I)
    if (!(FRecList[I - 1]->FHashCode < FRecList[I]->FHashCode))
      return;
  FById = {};
  FByIdHoles = 0;
  FByIdFromList = true;
}

void TRecordsListEh::RememberRecord(TMemoryRecordEh* Rec)
{
  const Int64 Id = Rec->FHashCode;
  if (FByIdFromList) {
    // Records joining in the order of their ids keep the list searchable.
    const size_t At = size_t(Rec->FIndex);
    if ((At == 0 || FRecList[At - 1]->FHashCode < Id) &&
        (At + 1 >= FRecList.size() || Id < FRecList[At + 1]->FHashCode))
      return;
    LeaveIdOrder(Rec);
  }
  const auto Entry = reinterpret_cast<std::uintptr_t>(Rec);
  // An id above all others is appended, one that left a hole goes back into it, and any other
  // waits in FByIdLate. So no insertion has to shift the middle of a long array.
  if (FById.empty() || EntryId(FById.back()) < Id) {
    FById.push_back(Entry);
    return;
  }
  const auto It = FindEntry(FById, Id);
  if (It != FById.end() && IsHole(*It)) {
    *It = Entry;   // back into its own hole
    --FByIdHoles;
    return;
  }
  FByIdLate[Id] = Rec;
}

void TRecordsListEh::ForgetRecord(TMemoryRecordEh* Rec)
{
  if (FByIdFromList)
    return;   // the list has let it go already
  // The record must still be alive here. Its pointer is replaced by a hole before it is freed, or
  // later searches would read an id from freed memory.
  const Int64 Id = Rec->FHashCode;
  if (FByIdLate.erase(Id))
    return;
  const auto It = FindEntry(FById, Id);
  if (It == FById.end() || IsHole(*It))
    return;
  *It = HoleOf(Id);
  // Holes are squeezed out in one pass when they are more than half of the entries: of 10 entries,
  // the sixth hole does it. That spreads the cost of the pass over many removals.
  if (++FByIdHoles * 2 > FById.size()) {
    std::erase_if(FById, IsHole);
    FByIdHoles = 0;
  }
}

TMemoryRecordEh* TRecordsListEh::NewRecord(TRecValuesEh Values)
{
  if (Values.Count() != RecValCount())
    throw Exception(QStringLiteral("The record's values do not match the list's fields."));
  auto* Rec = new (this) TMemoryRecordEh();
  // Ids rise with each record made and are not given out again, even when the record is never
  // added. The lookup by id and the savepoint both compare records by them.
  Rec->FHashCode = FNewHashCode++;
  Rec->FData = std::move(Values);
  Rec->FEditState = resInsertEh;
  Rec->FUpdateStatus = usUnmodified;
  return Rec;
}

TMemoryRecordEh* TRecordsListEh::NewRecord()
{
  auto* Rec = new (this) TMemoryRecordEh();
  Rec->FHashCode = FNewHashCode++;
  Rec->FData = TRecValuesEh::Nulls(RecValCount());
  Rec->FEditState = resInsertEh;
  Rec->FUpdateStatus = usUnmodified;
  return Rec;
}

void TRecordsListEh::Renumber(Integer From)
{
  for (Integer I = std::max(From, 0); I < Count(); ++I)
    FRecList[size_t(I)]->FIndex = I;
}

void TRecordsListEh::LogRecord(TMemoryRecordEh* Rec)
{
  Rec->SetUpdateIndex(Integer(FDeltaList.size()));
  FDeltaList.push_back(Rec);
}

// Leaves a null in the log instead of erasing the entry, so the places kept by the records behind
// it stay right. Code that reads FDeltaList has to expect nulls; CleanupChangedRecs squeezes them
// out.
void TRecordsListEh::UnlogRecord(TMemoryRecordEh* Rec)
{
  if (Rec->UpdateIndex() >= 0 && size_t(Rec->UpdateIndex()) < FDeltaList.size() &&
      FDeltaList[size_t(Rec->UpdateIndex())] == Rec)
    FDeltaList[size_t(Rec->UpdateIndex())] = nullptr;
  Rec->SetUpdateIndex(-1);
}

void TRecordsListEh::AddProc(TMemoryRecordEh* Rec, Integer Position, bool Fetching, bool Appending)
{
  if (Rec->RecordsList() != this)
    throw Exception(QStringLiteral("Record.RecordsList is not the same."));
  if (Rec->Attached())
    throw Exception(QStringLiteral("The record is already attached to RecordsList."));
  if (Appending)
    Position = Count();
  if (Position < 0 || Position > Count())
    ListIndexError(Position);
  // Numbered first, so that a unique index judges the key the record keeps.
  if (!Fetching && FMemTableData)
    FMemTableData->SetAutoIncValue(Rec);
  // An index or a resolver may throw from here on. Neither the list nor the record's state has
  // changed yet, so the caller still has an unattached record.
  DataEvent(Rec, Position, rlnRecAddingEh);
  if (!FCachedUpdates && !Fetching)
    ResolveChange(Rec, usInserted);
  // Filled now: its values go into the pool at their exact size.
  Rec->FData.Settle();
  FRecList.insert(FRecList.begin() + Position, Rec);
  Renumber(Position);
  // This comes after the insertion and the renumbering, because it reads the record's FIndex and
  // compares its id with those of its neighbours in the list.
  RememberRecord(Rec);
  if (FCachedUpdates && !Fetching) {
    Rec->FUpdateStatus = usInserted;
    if (Rec->UpdateIndex() == -1)
      LogRecord(Rec);
  } else {
    Rec->FUpdateStatus = usUnmodified;
  }
  Rec->FEditState = resBrowseEh;
  DataEvent(Rec, Rec->FIndex, rlnRecAddedEh);
}

Integer TRecordsListEh::AddRecord(TMemoryRecordEh* Rec)
{
  AddProc(Rec, Count(), false, true);
  return Rec->FIndex;
}

void TRecordsListEh::InsertRecord(Integer Index, TMemoryRecordEh* Rec)
{
  AddProc(Rec, Index, false, false);
}

Integer TRecordsListEh::FetchRecord(TMemoryRecordEh* Rec)
{
  AddProc(Rec, Count(), true, true);
  return Rec->FIndex;
}

void TRecordsListEh::DeleteRecord(Integer Index)
{
  TMemoryRecordEh* Item = Rec(Index);
  if (!FCachedUpdates) {
    PersistDeleteRecord(Index);
    return;
  }
  if (Item->FUpdateStatus == usDeleted)
    throw Exception(QStringLiteral("Can't MarkDel the Deleted record"));
  if (FSavepoint)
    KeepForSavepoint(Item);
  // A row that was inserted but never applied has nothing to delete at the source, so both the row
  // and its log entry go.
  if (Item->FUpdateStatus == usInserted) {
    UnlogRecord(Item);
    PersistDeleteRecord(Index);
    return;
  }
  // A modified record first gives up its old values and its log entry, so that the log holds it
  // once, as a deletion. The record stays in the list at its place, marked usDeleted.
  Item->MergeChanges();
  Item->FUpdateStatus = usDeleted;
  LogRecord(Item);
  DataEvent(Item, Index, rlnRecMarkedForDelEh);
}

void TRecordsListEh::PersistDeleteRecord(Integer Index)
{
  TMemoryRecordEh* Item = Rec(Index);
  // Records made after the savepoint may be freed, as going back would drop them anyway; the
  // savepoint still points at the older ones.
  if (FSavepoint && Item->FHashCode < FSavepoint->FirstNewId)
    RefuseBeyondSavepoint();
  DataEvent(Item, Index, rlnRecDeletingEh);
  if (!FCachedUpdates)
    ResolveChange(Item, usDeleted);
  FRecList.erase(FRecList.begin() + Index);
  Renumber(Index);
  Item->FIndex = -1;
  ForgetRecord(Item);
  // The record has left the list but is still alive, because the indexes compute its key to find
  // the entry to remove. It is freed after this event.
  DataEvent(Item, Index, rlnRecDeletedEh);
  UnlogRecord(Item);
  delete Item;
}

void TRecordsListEh::DeleteRecords(const std::vector<TRecordsRangeEh>& RecordsRanges)
{
  if (FCachedUpdates)
    throw Exception(QStringLiteral("Delete a range of record in CachedUpdates mode is not supported"));
  PersistDeleteRecords(RecordsRanges);
}

// Every range is checked and every deletion resolved before the list
// changes, so a bad range or a resolver's error leaves the list whole;
// overlapping ranges name a record once.
void TRecordsListEh::PersistDeleteRecords(const std::vector<TRecordsRangeEh>& RecordsRanges)
{
  if (FSavepoint)
    RefuseBeyondSavepoint();
  std::set<Integer> Doomed;
  for (const TRecordsRangeEh& R : RecordsRanges) {
    const Integer First = std::min(R.First, R.Last);
    const Integer Last = std::max(R.First, R.Last);
    if (First < 0 || Last >= Count())
      ListIndexError(First < 0 ? First : Last);
    for (Integer I = First; I <= Last; ++I)
      Doomed.insert(I);
  }
  if (Doomed.empty())
    return;
  if (!FCachedUpdates)
    for (Integer I : Doomed)
      ResolveChange(FRecList[size_t(I)], usDeleted);
  // The survivors are gathered in one pass, so removing many records does not shift the rest of
  // the list each time. The indexes are then rebuilt once, by the single event at the end.
  std::vector<TMemoryRecordEh*> Kept;
  Kept.reserve(FRecList.size() - Doomed.size());
  for (Integer I = 0; I < Count(); ++I) {
    TMemoryRecordEh* Item = FRecList[size_t(I)];
    if (!Doomed.count(I)) {
      Kept.push_back(Item);
      continue;
    }
    UnlogRecord(Item);
    ForgetRecord(Item);
    delete Item;
  }
  FRecList = std::move(Kept);
  Renumber(0);
  DataEvent(nullptr, -1, rlnListChangedEh);
}

void TRecordsListEh::PersistRemoveRecord(Integer Index)
{
  if (FSavepoint)
    RefuseBeyondSavepoint();
  // Takes the record out of the list without freeing it, since MergeChanges goes on using it.
  // Records in FDeletedList are freed by CleanupChangedRecs, MergeChangeLog, Clear or the
  // destructor.
  TMemoryRecordEh* Item = Rec(Index);
  DataEvent(Item, Index, rlnRecDeletingEh);
  FDeletedList.push_back(Item);
  FRecList.erase(FRecList.begin() + Index);
  Renumber(Index);
  Item->FIndex = -1;
  ForgetRecord(Item);
  DataEvent(Item, Index, rlnRecDeletedEh);
}

Variant TRecordsListEh::GetValue(Integer RecNo, Integer ValNo) const
{
  TMemoryRecordEh* Item = Rec(RecNo);
  Item->CheckFieldIndex(ValNo);
  return Item->FData.Get(ValNo);
}

// Writes past the edit state, the log and the resolvers; the savepoint and the events are all that
// learn of it. The value is stored as given, without the conversion that SetDataValue makes.
void TRecordsListEh::SetValue(Integer Index, Integer ValNo, const Variant& Value)
{
  TMemoryRecordEh* Item = Rec(Index);
  Item->CheckFieldIndex(ValNo);
  if (FSavepoint)
    KeepForSavepoint(Item);
  DataEvent(Item, Index, rlnRecChangingEh);
  Item->FData.Set(ValNo, Value);
  DataEvent(Item, Index, rlnRecChangedEh);
}

// FIndex is believed when the list really has this record there, which answers at once. Otherwise
// the whole list is searched, and -1 means the record is not in it.
Integer TRecordsListEh::IndexOf(TMemoryRecordEh* Item) const
{
  if (Item && Item->RecordsList() == this && Item->FIndex >= 0 && Item->FIndex < Count() &&
      FRecList[size_t(Item->FIndex)] == Item)
    return Item->FIndex;
  const auto It = std::find(FRecList.begin(), FRecList.end(), Item);
  return It == FRecList.end() ? -1 : Integer(It - FRecList.begin());
}

void TRecordsListEh::Move(Integer CurIndex, Integer NewIndex)
{
  if (CurIndex == NewIndex)
    return;
  TMemoryRecordEh* Item = Rec(CurIndex);
  if (NewIndex < 0 || NewIndex >= Count())
    ListIndexError(NewIndex);
  LeaveIdOrder(nullptr);
  // NewIndex is the place after the record has been taken out: moving 0 to 2 in A B C gives B C A.
  // Only the records between the two places get new numbers, but Renumber goes on to the end.
  FRecList.erase(FRecList.begin() + CurIndex);
  FRecList.insert(FRecList.begin() + NewIndex, Item);
  Renumber(std::min(CurIndex, NewIndex));
  RecordMoved(Item, CurIndex, NewIndex);
}

void TRecordsListEh::ExchangeRecords(Integer Index1, Integer Index2)
{
  TMemoryRecordEh* A = Rec(Index1);
  TMemoryRecordEh* B = Rec(Index2);
  LeaveIdOrder(nullptr);
  FRecList[size_t(Index1)] = B;
  FRecList[size_t(Index2)] = A;
  A->FIndex = Index2;
  B->FIndex = Index1;
}

void TRecordsListEh::RevertRecord(Integer Index)
{
  TMemoryRecordEh* Item = Rec(Index);
  // Taking back an insertion means removing the row, so the record is freed here; the other states
  // are restored in place.
  if (Item->FUpdateStatus == usInserted)
    PersistDeleteRecord(Index);
  else
    Item->RevertRecord();
}

void TRecordsListEh::RefreshRecord(Integer Index, TMemoryRecordEh* FromRec)
{
  Rec(Index)->RefreshRecord(FromRec);
}

void TRecordsListEh::Clear()
{
  if (FSavepoint)
    RefuseBeyondSavepoint();
  for (TMemoryRecordEh* Item : FDeletedList)
    delete Item;
  FDeletedList.clear();
  FDeltaList.clear();
  for (Integer I = 0; I < FIndexes->Count(); ++I)
    FIndexes->GetItem(I)->ClearIndex();
  for (TMemoryRecordEh* Item : FRecList) {
    Item->FIndex = -1;
    Item->SetUpdateIndex(-1);
    delete Item;
  }
  FRecList.clear();
  FById = {};
  FByIdLate.clear();
  FByIdHoles = 0;
  // An empty list is in order of ids, so the lookup can start again from the list itself with the
  // side tables empty.
  FByIdFromList = true;
  DataEvent(nullptr, -1, rlnListChangedEh);
}

// Walks every record to the end: a modified record without saved values is
// already current and is only marked unmodified, it never stops the walk.
void TRecordsListEh::CancelUpdates()
{
  if (FSavepoint)
    RefuseBeyondSavepoint();
  // Goes from the end to the start, because erasing an inserted record shifts only those behind
  // it, which are done already. Their FIndex is wrong until Renumber runs below.
  for (Integer I = Count() - 1; I >= 0; --I) {
    TMemoryRecordEh* Item = FRecList[size_t(I)];
    switch (Item->FUpdateStatus) {
    case usModified:
      if (Item->HasOldData())
        Item->FData = std::move(Item->OldRef());
      Item->DropOld();
      Item->FUpdateStatus = usUnmodified;
      Item->SetUpdateIndex(-1);
      break;
    case usInserted:
      Item->SetUpdateIndex(-1);
      FRecList.erase(FRecList.begin() + I);
      Item->FIndex = -1;
      ForgetRecord(Item);
      delete Item;
      break;
    case usDeleted:
      Item->FUpdateStatus = usUnmodified;
      Item->SetUpdateIndex(-1);
      break;
    case usUnmodified:
      break;
    }
    // Records of the log that are gone from it by now.
  }
  for (TMemoryRecordEh* Item : FRecList)
    Item->SetUpdateIndex(-1);
  FDeltaList.clear();
  Renumber(0);
  DataEvent(nullptr, -1, rlnListChangedEh);
}

void TRecordsListEh::MergeChangeLog()
{
  if (FDeltaList.empty())
    return;
  if (FSavepoint)
    RefuseBeyondSavepoint();
  // A single change goes through the record's own MergeChanges, with events for that record alone.
  // A longer log runs between BeginUpdate and EndUpdate and ends in one rebuild of the indexes.
  if (FDeltaList.size() == 1) {
    if (TMemoryRecordEh* Item = FDeltaList[0])
      Item->MergeChanges();
    FDeltaList.clear();
    return;
  }
  BeginUpdate();
  // Runs on leaving the method, after the holes are gone and the list is renumbered, so the
  // indexes are rebuilt from the finished list.
  ScopeExit Done([&] { EndUpdate(); });
  bool Holes = false;
  const auto Log = FDeltaList;
  // Deleted records leave holes in the list for a while: ids are then
  // found apart from it.
  if (std::any_of(Log.begin(), Log.end(), [](const TMemoryRecordEh* R) { return R && R->FUpdateStatus == usDeleted; }))
    LeaveIdOrder(nullptr);
  for (TMemoryRecordEh* Item : Log) {
    if (!Item)
      continue;
    if (Item->FUpdateStatus == usDeleted) {
      const Integer At = Item->FIndex;
      DataEvent(Item, At, rlnRecDeletingEh);
      FDeletedList.push_back(Item);
      // A null is put in place of the record instead of erasing it, so the FIndex of the other
      // deleted records still fits while the loop runs. The nulls are removed together afterwards.
      FRecList[size_t(At)] = nullptr;
      Item->FIndex = -1;
      ForgetRecord(Item);
      Holes = true;
      DataEvent(Item, At, rlnRecDeletedEh);
    }
    Item->DropOld();
    Item->FUpdateStatus = usUnmodified;
    Item->SetUpdateIndex(-1);
    Item->SetUpdateError(nullptr);
  }
  for (TMemoryRecordEh* Item : FDeletedList)
    delete Item;
  FDeletedList.clear();
  if (Holes) {
    FRecList.erase(std::remove(FRecList.begin(), FRecList.end(), nullptr), FRecList.end());
    Renumber(0);
    TryIdOrder();
  }
  FDeltaList.clear();
}

void TRecordsListEh::CleanupChangedRecs()
{
  for (TMemoryRecordEh* Item : FDeletedList)
    delete Item;
  FDeletedList.clear();
  // The nulls left by UnlogRecord go, and each record behind them gets its new place in the log;
  // without that, UnlogRecord would no longer find it there.
  FDeltaList.erase(std::remove(FDeltaList.begin(), FDeltaList.end(), nullptr), FDeltaList.end());
  for (size_t I = 0; I < FDeltaList.size(); ++I)
    FDeltaList[I]->SetUpdateIndex(Integer(I));
}

// Copies only the order of the records and the log. The values of a record are copied when it
// first changes, so a savepoint over many rows costs two arrays of pointers. Setting one again
// replaces the earlier one.
void TRecordsListEh::SetSavepoint()
{
  auto S = std::make_unique<TSavepointEh>();
  S->FirstNewId = FNewHashCode;
  S->Recs = FRecList;
  S->DeltaList = FDeltaList;
  FSavepoint = std::move(S);
}

void TRecordsListEh::ReleaseSavepoint() { FSavepoint.reset(); }

// A record that was there when the savepoint was set is never freed while it
// stands: going back would bring back a freed record. Such a change fails,
// and the changes before it can still be taken back.
void TRecordsListEh::RefuseBeyondSavepoint()
{
  throw Exception(QStringLiteral("The records list cannot free its records while a savepoint is set."));
}

void TRecordsListEh::KeepForSavepoint(TMemoryRecordEh* Rec)
{
  // A record made since the savepoint is dropped by a rollback and needs no copy. The second test
  // is true when the record has been kept before, so the state before its first change is the one
  // that stays.
  if (Rec->FHashCode >= FSavepoint->FirstNewId || !FSavepoint->KeptRecs.insert(Rec).second)
    return;
  FSavepoint->Kept.push_back({Rec, Rec->FData, Rec->HasOldData() ? *Rec->OldData() : TRecValuesEh(),
                              Rec->FUpdateStatus, Rec->UpdateIndex()});
}

void TRecordsListEh::RollbackToSavepoint()
{
  // The savepoint is taken out of the list first, so nothing done below counts against it, and a
  // second rollback finds nothing to do.
  const std::unique_ptr<TSavepointEh> S = std::move(FSavepoint);
  if (!S)
    return;
  for (Integer I = Count() - 1; I >= 0; --I) {
    TMemoryRecordEh* Item = FRecList[size_t(I)];
    if (Item->FHashCode < S->FirstNewId)
      continue;
    Item->SetUpdateIndex(-1);
    Item->SetUpdateError(nullptr);
    FRecList.erase(FRecList.begin() + I);
    Item->FIndex = -1;
    ForgetRecord(Item);
    delete Item;
  }
  for (TSavepointEh::TKeptEh& K : S->Kept) {
    TMemoryRecordEh* Item = K.Rec;
    Item->FData = std::move(K.Data);
    if (K.Old.Present())
      Item->OldRef() = std::move(K.Old);
    else
      Item->DropOld();
    Item->FUpdateStatus = K.UpdateStatus;
    Item->SetUpdateIndex(K.UpdateIndex);
  }
  // The same records, in the order they had (a change may have moved one).
  FRecList = S->Recs;
  FDeltaList = S->DeltaList;
  Renumber(0);
  // If the restored order does not follow the ids, the lookup stays apart from the list and still
  // holds the same records.
  TryIdOrder();
  DataEvent(nullptr, -1, rlnListChangedEh);
}

// Records that compare equal may change places, as the quick sort is not stable. FIndex is wrong
// for the moved records until Renumber, so Compare should not rely on it.
void TRecordsListEh::SortData(TObject* ParamSort, const TCompareRecords& Compare, TObject* MemTable)
{
  LeaveIdOrder(nullptr);
  if (Count() > 1)
    QuickSort(0, Count() - 1, ParamSort, Compare, MemTable);
  Renumber(0);
  DataEvent(nullptr, -1, rlnListChangedEh);
}

// Recurses into the smaller part and loops on the larger one, so the stack
// stays at O(log n) whatever the order of the records.
void TRecordsListEh::QuickSort(Integer L, Integer R, TObject* ParamSort, const TCompareRecords& Compare,
                               TObject* MemTable)
{
  (void)MemTable;
  LeaveIdOrder(nullptr);
  while (L < R) {
    Integer I = L;
    Integer J = R;
    // The pivot is held as a record and not as a place, so it stays the same while the swaps move
    // it about.
    TMemoryRecordEh* Pivot = FRecList[size_t((L + R) / 2)];
    do {
      // Both scans stop at records equal to the pivot. With a consistent Compare this keeps them
      // inside the range, and it splits a run of equal records near the middle instead of leaving
      // it on one side.
      while (Compare(FRecList[size_t(I)], Pivot, ParamSort) < 0)
        ++I;
      while (Compare(FRecList[size_t(J)], Pivot, ParamSort) > 0)
        --J;
      if (I <= J) {
        std::swap(FRecList[size_t(I)], FRecList[size_t(J)]);
        ++I;
        --J;
      }
    } while (I <= J);
    if (J - L < R - I) {
      QuickSort(L, J, ParamSort, Compare, MemTable);
      L = I;
    } else {
      QuickSort(I, R, ParamSort, Compare, MemTable);
      R = J;
    }
  }
}

// While FUpdateCount is above zero nothing is passed on, the checks of unique keys included; the
// event from the outermost EndUpdate makes up for it by rebuilding the indexes. The indexes come
// before the table data, so a refusal reaches the caller before the table data hears of the
// change.
void TRecordsListEh::DataEvent(TMemoryRecordEh* MemRec, Integer Index, TRecordsListNotification Action)
{
  if (FUpdateCount > 0)
    return;
  FIndexes->DataEvent(MemRec, Index, Action);
  if (FMemTableData)
    FMemTableData->DataEvent(MemRec, Index, Action);
}

void TRecordsListEh::RecordMoved(TMemoryRecordEh* Item, Integer OldIndex, Integer NewIndex)
{
  FIndexes->RecordMoved(Item, OldIndex, NewIndex);
  if (FMemTableData)
    FMemTableData->RecordMoved(Item, OldIndex, NewIndex);
}

void TRecordsListEh::BeginUpdate()
{
  ++FUpdateCount;
}

void TRecordsListEh::EndUpdate()
{
  if (FUpdateCount <= 0)
    return;
  if (--FUpdateCount == 0)
    DataEvent(nullptr, -1, rlnListChangedEh);
}

// Ends a bulk append made under BeginUpdate, with From as the first new position. Unique keys went
// unchecked meanwhile, so they are checked now, and the list is cut at the first repeat. With From
// 100 and repeats at 120 and 130, records 100 to 119 stay, those from 120 on are freed, and the
// error is thrown. Inside an outer update it only ends its own level.
void TRecordsListEh::EndAppending(Integer From)
{
  if (FUpdateCount != 1) {
    EndUpdate();
    return;
  }
  TMTIndexEh* Refusing = nullptr;
  Integer Repeat = -1;
  for (Integer I = 0; I < FIndexes->Count(); ++I) {
    TMTIndexEh* X = FIndexes->GetItem(I);
    const Integer R = X->FirstRepeatAfterRebuild();
    if (R >= 0 && (Repeat < 0 || R < Repeat)) {
      Repeat = R;
      Refusing = X;
    }
  }
  // A repeat among the older records is not cured by dropping new ones, so nothing is cut; the
  // rebuild in EndUpdate reports it.
  if (Repeat < std::max(From, 0)) {   // nothing repeats, or the old records do
    EndUpdate();
    return;
  }
  // The error names the key before the record goes; the list changes once.
  const EDatabaseError Refusal = Refusing->RepeatError(Repeat);
  for (Integer I = Count() - 1; I >= Repeat; --I) {
    TMemoryRecordEh* Item = FRecList[size_t(I)];
    UnlogRecord(Item);
    ForgetRecord(Item);
    Item->FIndex = -1;
    delete Item;
  }
  FRecList.resize(size_t(Repeat));
  // The dropped records left nulls in the log, and those at its end are cut off. Nulls further in
  // stay, because the places of the records behind them count on them.
  while (!FDeltaList.empty() && !FDeltaList.back())
    FDeltaList.pop_back();
  // The list is announced before the error is thrown, so the indexes fit the shortened list by the
  // time the caller handles it.
  EndUpdate();
  throw Refusal;
}

// Hands one change to the resolvers in a shadow storage and takes back the
// values they wrote (server-made keys). Without a resolver there is nothing
// to do. A resolver's error reaches the caller before the list changes.
void TRecordsListEh::ResolveChange(TMemoryRecordEh* Rec, TUpdateStatus Change)
{
  if (!FMemTableData || !FMemTableData->HasApplyUpdatesHandler())
    return;
  // The shadow gets a list of one record in cached mode, so that its log holds exactly this
  // change, written by the same Post, Edit or DeleteRecord that a real one would go through.
  auto Shadow = std::make_unique<TMemTableDataShadowEh>(FMemTableData);
  TRecordsListEh* List = Shadow->RecordsList();
  List->SetCachedUpdates(true);
  const Integer N = Rec->FData.Count();
  TMemoryRecordEh* Copy = List->NewRecord();
  if (Change == usInserted) {
    Copy->FData = Rec->FData;
    Copy->Post();
  } else {
    // The copy is fetched with the oldest values and the change is made on top of it, so a
    // resolver sees both what the row was and what it becomes.
    for (Integer I = 0; I < N; ++I)
      Copy->FData.Set(I, Rec->GetDataValue(I, dvvOldestValue));
    List->FetchRecord(Copy);
    if (Change == usModified) {
      Copy->Edit();
      Copy->FData = Rec->FData;
      Copy->Post();
    } else {
      List->DeleteRecord(Copy->Index());
    }
  }
  FMemTableData->ApplyUpdates(Shadow.get());
  // The copy is still owned by the shadow, so its values are taken before the shadow goes. After a
  // deletion the copy is not read, as the resolvers may have let it go.
  if (Change != usDeleted)
    Rec->FData = Copy->FData;
}

// ---------------------------------------------------------------------------
// Indexes.

TMTIndexEh::TMTIndexEh(TCollection* Collection) : TCollectionItem(Collection) {}

// Makes an index outside the collection. RecordsList() then answers from FRecordsList, and the
// events that TMTIndexesEh passes on do not reach it, so its entries have to be rebuilt after the
// list changes.
std::unique_ptr<TMTIndexEh> TMTIndexEh::CreateApart(TRecordsListEh* ARecordsList)
{
  auto Index = std::make_unique<TMTIndexEh>(nullptr);
  Index->FRecordsList = ARecordsList;
  return Index;
}

TMTIndexEh::~TMTIndexEh() = default;

TRecordsListEh* TMTIndexEh::RecordsList() const
{
  if (FRecordsList)
    return FRecordsList;
  auto* Owner = dynamic_cast<TMTIndexesEh*>(Collection());
  return Owner ? Owner->RecList() : nullptr;
}

void TMTIndexEh::SetActive(bool Value)
{
  if (Value == FActive)
    return;
  FActive = Value;
  if (Value)
    RebuildIndex();
  else
    ClearIndex();
}

void TMTIndexEh::SetFields(const String& Value)
{
  if (Value == FFields)
    return;
  FFields = Value;
  RebuildIndex();
}

void TMTIndexEh::SetPrimary(bool Value)
{
  if (Value == FPrimary)
    return;
  FPrimary = Value;
  RebuildIndex();
}

void TMTIndexEh::SetUnical(bool Value)
{
  if (Value == FUnical)
    return;
  FUnical = Value;
  RebuildIndex();
}

Variant TMTIndexEh::KeyOf(TMemoryRecordEh* Rec, TDataValueVersionEh Version) const
{
  return Rec->GetDataValues(FFields, Version);
}

static Integer CompareKeys(const Variant& A, const Variant& B)
{
  // Values that cannot be compared throw instead of passing for equal or unequal, since either
  // answer could break the sorted order the binary search needs.
  switch (CompareVarValuesEh(A, B)) {
  case vrLessThan: return -1;
  case vrGreaterThan: return 1;
  case vrEqual: return 0;
  default:
    throw Exception(QStringLiteral("TMTIndexEh.FindKeyValueIndex: values is not comparable."));
  }
}

// Marked-deleted records have no entry: the key they held is free again, and
// reverting the deletion puts the entry back. One rule for every path.
static bool Indexable(TMemoryRecordEh* Rec)
{
  return Rec->UpdateStatus() != usDeleted;
}

void TMTIndexEh::FillEntries()
{
  ClearIndex();
  TRecordsListEh* List = RecordsList();
  if (!Working() || !List)
    return;
  FRecList.reserve(size_t(List->Count()));
  for (Integer I = 0; I < List->Count(); ++I) {
    TMemoryRecordEh* Rec = List->Rec(I);
    // An entry holds the place in the list and not a pointer, so the skipped records still count
    // in I, and each later change of places has to be repeated in the entries.
    if (Indexable(Rec))
      FRecList.push_back({KeyOf(Rec, dvvValueEh), I});
  }
  std::stable_sort(FRecList.begin(), FRecList.end(),
                   [](const TIndexItemEh& A, const TIndexItemEh& B) { return CompareKeys(A.Value, B.Value) < 0; });
}

// A single-field Null key may repeat; every other key is unique. The same
// test serves rebuilding, adding and changing.
static bool MayRepeat(const Variant& Key)
{
  // A key of several fields is an array and so is not Null, even with Null in all its parts; such
  // a key may not repeat.
  return Key.IsNull();
}

void TMTIndexEh::RebuildIndex()
{
  FillEntries();
  if (Working() && CheckesUnique())
    CheckUnical();
}

// Equal keys keep list order in the sorted entries, so the later record of
// each equal pair is a repeat; the earliest of those is refused first.
Integer TMTIndexEh::FirstRepeatAfterRebuild()
{
  // An index that checks nothing is rebuilt once, when the list tells it.
  if (!Working() || !CheckesUnique())
    return -1;
  FillEntries();
  Integer First = -1;
  // Keys 7, 5, 7, 5 at places 0 to 3 sort to 5 at 1 and 3, then 7 at 0 and 2. The repeats are
  // places 3 and 2, and the smaller, 2, is returned.
  for (size_t I = 1; I < FRecList.size(); ++I)
    if (!MayRepeat(FRecList[I].Value) && CompareKeys(FRecList[I - 1].Value, FRecList[I].Value) == 0 &&
        (First < 0 || FRecList[I].RecIndex < First))
      First = FRecList[I].RecIndex;
  return First;
}

static EDatabaseError UniqueKeyError(const String& Fields, const Variant& Key)
{
  return EDatabaseError(QStringLiteral("Unique key violation \r\n FieldNames: %1\r\n Value: \"%2\"")
                          .arg(Fields, VarToArrayTextEh(Key)));
}

EDatabaseError TMTIndexEh::RepeatError(Integer Index) const
{
  return UniqueKeyError(FFields, KeyOf(RecordsList()->Rec(Index), dvvValueEh));
}

// On a hit Index is one of the equal entries, not necessarily the first. On a miss it is the place
// where Value belongs: among 10, 20, 30 a search for 25 gives 2, and no entries give 0. The
// callers that insert use Index in both cases.
bool TMTIndexEh::FindKeyValueIndex(const Variant& Value, Integer& Index) const
{
  Integer Lo = 0;
  Integer Hi = Count() - 1;
  while (Hi >= Lo) {
    const Integer Mid = (Lo + Hi) / 2;
    const Integer C = CompareKeys(FRecList[size_t(Mid)].Value, Value);
    if (C < 0) {
      Lo = Mid + 1;
    } else if (C > 0) {
      Hi = Mid - 1;
    } else {
      Index = Mid;
      return true;
    }
  }
  Index = Lo;
  return false;
}

bool TMTIndexEh::FindRecordIndexByKey(const Variant& Value, Integer& Index) const
{
  Integer At = 0;
  if (!FindKeyValueIndex(Value, At))
    return false;
  Index = FRecList[size_t(At)].RecIndex;
  return true;
}

void TMTIndexEh::FillMatchedKeyList(const Variant& Value, std::vector<TIndexItemEh>& List) const
{
  Integer At = 0;
  if (!FindKeyValueIndex(Value, At))
    return;
  Integer First = At;
  while (First > 0 && CompareKeys(FRecList[size_t(First - 1)].Value, Value) == 0)
    --First;
  // The entries before the hit are added from the nearest to the farthest, then the hit and those
  // after it. With equal keys at 3 to 6 and the hit at 5, the order is 4, 3, 5, 6, so a caller
  // that needs another order has to sort.
  for (Integer I = At - 1; I >= First; --I)
    List.push_back(FRecList[size_t(I)]);
  for (Integer I = At; I < Count() && CompareKeys(FRecList[size_t(I)].Value, Value) == 0; ++I)
    List.push_back(FRecList[size_t(I)]);
}

void TMTIndexEh::FillMatchedRecsList(const Variant& Value, std::vector<TMemoryRecordEh*>& List) const
{
  std::vector<TIndexItemEh> Items;
  FillMatchedKeyList(Value, Items);
  for (const TIndexItemEh& Item : Items)
    List.push_back(RecordsList()->Rec(Item.RecIndex));
}

void TMTIndexEh::UniqueError(const Variant& Key) const
{
  throw UniqueKeyError(FFields, Key);
}

void TMTIndexEh::CheckUnical() const
{
  // The entries are sorted, so equal keys stand side by side and comparing neighbours finds every
  // repeat.
  for (size_t I = 1; I < FRecList.size(); ++I)
    if (!MayRepeat(FRecList[I - 1].Value) && CompareKeys(FRecList[I - 1].Value, FRecList[I].Value) == 0)
      UniqueError(FRecList[I].Value);
}

void TMTIndexEh::InsertItem(Integer Index, TIndexItemEh AObject)
{
  if (Index >= Count())
    FRecList.push_back(std::move(AObject));
  else
    FRecList.insert(FRecList.begin() + Index, std::move(AObject));
}

// The position of the entry of MemRec (list position Index, key Key); -1
// when it has none.
Integer TMTIndexEh::EntryOf(TMemoryRecordEh* MemRec, Integer Index, const Variant& Key) const
{
  (void)MemRec;
  // Several entries may share the key, so the neighbours on both sides of the hit are compared by
  // list position. The scan over all entries that follows catches one filed under a key other than
  // the one given.
  Integer At = 0;
  if (FindKeyValueIndex(Key, At)) {
    for (Integer I = At; I >= 0 && CompareKeys(FRecList[size_t(I)].Value, Key) == 0; --I)
      if (FRecList[size_t(I)].RecIndex == Index)
        return I;
    for (Integer I = At + 1; I < Count() && CompareKeys(FRecList[size_t(I)].Value, Key) == 0; ++I)
      if (FRecList[size_t(I)].RecIndex == Index)
        return I;
  }
  for (Integer I = 0; I < Count(); ++I)
    if (FRecList[size_t(I)].RecIndex == Index)
      return I;
  return -1;
}

void TMTIndexEh::RemoveEntry(Integer Position)
{
  FRecList.erase(FRecList.begin() + Position);
}

// Keeps the entries in step with the list. The adding and changing events only check and may
// throw; the entries move in the events that follow the change. A changing event has to come
// before its changed event, because it stores in FOldValue the key by which the entry is found
// again.
void TMTIndexEh::DataEvent(TMemoryRecordEh* MemRec, Integer Index, TRecordsListNotification Action)
{
  if (!Working())
    return;
  switch (Action) {
  case rlnRecAddingEh: {
    Integer At = 0;
    const Variant Key = KeyOf(MemRec, dvvValueEh);
    if (CheckesUnique() && !MayRepeat(Key) && FindKeyValueIndex(Key, At))
      UniqueError(Key);
    break;
  }
  case rlnRecAddedEh: {
    const Variant Key = KeyOf(MemRec, dvvValueEh);
    Integer At = 0;
    FindKeyValueIndex(Key, At);
    // Marked-deleted records have no entry, so the entry count says nothing
    // about the records behind the new one: renumber by position.
    for (TIndexItemEh& Item : FRecList)
      if (Item.RecIndex >= Index)
        ++Item.RecIndex;
    // The places at and behind the new record have been raised by one before its own entry goes
    // in; the other way round, the new entry would be raised too.
    if (Indexable(MemRec))
      InsertItem(At, {Key, Index});
    break;
  }
  case rlnRecChangingEh: {
    FOldValue = KeyOf(MemRec, dvvCurValueEh);
    if (!CheckesUnique())
      break;
    const Variant Key = KeyOf(MemRec, dvvValueEh);
    // A record coming back from deletion has no entry: its key must be free.
    const bool Returning = !Indexable(MemRec);
    Integer At = 0;
    // An unchanged key is not looked up, as the search would find the record's own entry and
    // refuse it.
    if (!MayRepeat(Key) && (Returning || CompareKeys(Key, FOldValue) != 0) && FindKeyValueIndex(Key, At))
      UniqueError(Key);
    break;
  }
  case rlnRecChangedEh: {
    const Integer P = EntryOf(MemRec, Index, FOldValue);
    if (P < 0) {
      // The entry went with a deletion that has now been reverted.
      if (Indexable(MemRec)) {
        const Variant Key = KeyOf(MemRec, dvvValueEh);
        Integer At = 0;
        FindKeyValueIndex(Key, At);
        InsertItem(At, {Key, Index});
      }
      break;
    }
    // The old entry goes before the new place is searched, so that Q counts without it. When 10
    // becomes 25 among 10, 20, 30, Q is 1; with the old entry still there it would be 2, one too
    // far.
    TIndexItemEh Item = FRecList[size_t(P)];
    RemoveEntry(P);
    if (!Indexable(MemRec))
      break;
    Item.Value = KeyOf(MemRec, dvvValueEh);
    Integer Q = 0;
    FindKeyValueIndex(Item.Value, Q);
    InsertItem(Q, std::move(Item));
    break;
  }
  case rlnRecDeletedEh: {
    const Integer P = EntryOf(MemRec, Index, KeyOf(MemRec, dvvValueEh));
    if (P >= 0)
      RemoveEntry(P);
    // The places drop by one even when no entry was removed, because a record marked deleted has
    // no entry but did take up a place in the list.
    for (TIndexItemEh& Item : FRecList)
      if (Item.RecIndex >= Index)
        --Item.RecIndex;
    break;
  }
  case rlnRecMarkedForDelEh: {
    // The record stays in the list until the deletion is merged, so its entry goes but no place
    // shifts.
    const Integer P = EntryOf(MemRec, Index, KeyOf(MemRec, dvvValueEh));
    if (P >= 0)
      RemoveEntry(P);
    break;
  }
  case rlnListChangedEh:
    RebuildIndex();
    break;
  default:
    break;
  }
}

void TMTIndexEh::RecordMoved(TMemoryRecordEh* Item, Integer OldIndex, Integer NewIndex)
{
  (void)Item;
  // Moving 1 to 3 turns place 1 into 3, 2 into 1 and 3 into 2. The keys do not change, so the
  // entries keep their order and only their list positions are rewritten.
  for (TIndexItemEh& E : FRecList) {
    if (E.RecIndex == OldIndex)
      E.RecIndex = NewIndex;
    else if (NewIndex < OldIndex && E.RecIndex >= NewIndex && E.RecIndex < OldIndex)
      ++E.RecIndex;
    else if (NewIndex > OldIndex && E.RecIndex > OldIndex && E.RecIndex <= NewIndex)
      --E.RecIndex;
  }
}

TMTIndexesEh::TMTIndexesEh(TRecordsListEh* ARecList) : TCollection(TMTIndexEh::StaticClass()), FRecList(ARecList) {}

// When one index throws, those after it are not asked. That leaves no index half changed for the
// adding and changing events, as they touch no entries.
void TMTIndexesEh::DataEvent(TMemoryRecordEh* MemRec, Integer Index, TRecordsListNotification Action)
{
  for (Integer I = 0; I < Count(); ++I)
    GetItem(I)->DataEvent(MemRec, Index, Action);
}

// Compares the text of the field list, apart from case, so an index on "A;B" is not found by
// "B;A". The first match is returned, or nullptr.
TMTIndexEh* TMTIndexesEh::GetIndexForFields(const String& Fields) const
{
  for (Integer I = 0; I < Count(); ++I)
    if (GetItem(I)->Fields().compare(Fields, Qt::CaseInsensitive) == 0)
      return GetItem(I);
  return nullptr;
}

void TMTIndexesEh::RecordMoved(TMemoryRecordEh* Item, Integer OldIndex, Integer NewIndex)
{
  for (Integer I = 0; I < Count(); ++I)
    GetItem(I)->RecordMoved(Item, OldIndex, NewIndex);
}
