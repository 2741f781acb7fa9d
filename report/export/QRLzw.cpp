#include "report/export/QRLzw.h"

#include "platform/rtl/SysUtils.h"

#include <array>
#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

constexpr int LzwClear = 256;
constexpr int LzwEnd = 257;
constexpr int LzwFirst = 258;
constexpr int LzwTableSize = 4096;

QByteArray LzwReadAll(TStream* Source)
{
  Source->Seek(0, soBeginning);
  QByteArray Bytes;
  Bytes.resize(qsizetype(Source->Size()));
  qsizetype Got = 0;
  while (Got < Bytes.size()) {
    const Integer N = Source->Read(Bytes.data() + Got, Integer(std::min<qsizetype>(Bytes.size() - Got, 1 << 20)));
    if (N <= 0)
      break;
    Got += N;
  }
  Bytes.resize(Got);
  return Bytes;
}

void LzwWriteAll(TStream* Dest, const QByteArray& Bytes)
{
  if (!Bytes.isEmpty())
    Dest->Write(Bytes.constData(), Integer(Bytes.size()));
}

// Codes packed most significant bit first.
class TLzwBitWriter {
public:
  explicit TLzwBitWriter(QByteArray& Out) : FOut(Out) {}
  void Put(int Code, int Width)
  {
    FBits = (FBits << Width) | std::uint32_t(Code);
    FCount += Width;
    while (FCount >= 8) {
      FCount -= 8;
      FOut.append(char((FBits >> FCount) & 0xFF));
    }
  }
  void Flush()
  {
    if (FCount > 0)
      FOut.append(char((FBits << (8 - FCount)) & 0xFF));
    FCount = 0;
  }

private:
  QByteArray& FOut;
  std::uint32_t FBits = 0;
  int FCount = 0;
};

// Width after assigning Code: one bit more after 511, 1023 and 2047.
int LzwWidthAfter(int Code, int Width)
{
  return (Code == 511 || Code == 1023 || Code == 2047) ? Width + 1 : Width;
}

} // namespace

QByteArray LZWEncodeBytes(const QByteArray& Source)
{
  QByteArray Out;
  Out.reserve(Source.size() / 2 + 16);
  TLzwBitWriter Bits(Out);
  // Entry (prefix code, byte) -> code, open addressing; keys are never
  // removed, only the whole table is cleared.
  constexpr int HashSize = 8192;
  std::array<std::int32_t, HashSize> Keys;
  std::array<std::int16_t, HashSize> Codes;
  auto Reset = [&] { Keys.fill(-1); };
  auto Slot = [&](std::int32_t Key) {
    std::uint32_t H = (std::uint32_t(Key) * 2654435761u) >> 19;
    while (Keys[H] != -1 && Keys[H] != Key)
      H = (H + 1) & (HashSize - 1);
    return H;
  };

  Reset();
  int Width = 9;
  int Next = LzwFirst;
  Bits.Put(LzwClear, Width);
  const auto* P = reinterpret_cast<const unsigned char*>(Source.constData());
  const qsizetype N = Source.size();
  qsizetype I = 0;
  while (I < N) {
    if (Next > LzwTableSize - 1) {
      Bits.Put(LzwClear, Width);
      Reset();
      Next = LzwFirst;
      Width = 9;
    }
    int Code = P[I++];
    // The longest string in the table that the input starts with.
    while (I < N) {
      const std::int32_t Key = (Code << 8) | P[I];
      const std::uint32_t H = Slot(Key);
      if (Keys[H] != Key)
        break;
      Code = Codes[H];
      ++I;
    }
    Bits.Put(Code, Width);
    // The entry for the string and the byte after it; at the end of the
    // input it never completes, but its number is still spent, as a reader
    // counts it before it sees the end code.
    if (I < N) {
      const std::int32_t Key = (Code << 8) | P[I];
      const std::uint32_t H = Slot(Key);
      Keys[H] = Key;
      Codes[H] = std::int16_t(Next);
    }
    Width = LzwWidthAfter(Next, Width);
    ++Next;
  }
  Bits.Put(LzwEnd, Width);
  Bits.Flush();
  return Out;
}

QByteArray LZWDecodeBytes(const QByteArray& Source)
{
  QByteArray Out;
  std::vector<std::uint16_t> Prefix(LzwTableSize);
  std::vector<std::uint8_t> Suffix(LzwTableSize);
  std::vector<std::uint16_t> Length(LzwTableSize);
  std::vector<std::uint8_t> First(LzwTableSize);
  for (int C = 0; C < 256; ++C) {
    Suffix[C] = std::uint8_t(C);
    First[C] = std::uint8_t(C);
    Length[C] = 1;
  }
  const auto* P = reinterpret_cast<const unsigned char*>(Source.constData());
  const qsizetype N = Source.size();
  qsizetype Pos = 0;
  std::uint32_t Bits = 0;
  int Count = 0;
  int Width = 9;
  // The next entry to fill; the table lags one code behind the writer's.
  int Next = LzwFirst;
  int Prev = -1;
  for (;;) {
    while (Count < Width) {
      if (Pos >= N)
        throw Exception(QStringLiteral("LZWDecode: End of stream"));
      Bits = (Bits << 8) | P[Pos++];
      Count += 8;
    }
    Count -= Width;
    const int Code = int((Bits >> Count) & ((1u << Width) - 1));
    if (Code == LzwEnd)
      break;
    if (Code == LzwClear) {
      Width = 9;
      Next = LzwFirst;
      Prev = -1;
      continue;
    }
    if (Code > Next || (Code == Next && Prev < 0) || (Code >= LzwEnd + 1 && Code >= Next && Prev < 0))
      throw Exception(QStringLiteral("LZWDecode: code>=idxCodeTable"));
    if (Prev >= 0) {
      if (Next >= LzwTableSize)
        throw Exception(QStringLiteral("LZWDecode: code table full without a clear code"));
      // A string followed by its own first byte names the entry made now.
      Prefix[Next] = std::uint16_t(Prev);
      Suffix[Next] = Code == Next ? First[Prev] : First[Code];
      First[Next] = First[Prev];
      Length[Next] = std::uint16_t(Length[Prev] + 1);
      ++Next;
      if (Next + 1 >= (1 << Width) && Width < 12)
        ++Width;
    }
    const qsizetype At = Out.size();
    Out.resize(At + Length[Code]);
    char* W = Out.data() + At + Length[Code];
    for (int C = Code;;) {
      *--W = char(Suffix[C]);
      if (C < 256)
        break;
      C = Prefix[C];
    }
    Prev = Code;
  }
  return Out;
}

void LZWEncode(TStream* Source, TStream* Dest) { LzwWriteAll(Dest, LZWEncodeBytes(LzwReadAll(Source))); }

void LZWDecode(TStream* Source, TStream* Dest) { LzwWriteAll(Dest, LZWDecodeBytes(LzwReadAll(Source))); }
