// Odbc.cpp: unixODBC through the wide API; results are fetched in blocks of
// bound rows straight into the column storage.
#include "platform/data/Odbc.h"

#include "platform/data/DB.h"
#include "platform/data/ConnectionLoss.h"
#include "platform/rtl/LargeBlocks.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/SysUtils.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QTimeZone>
#include <QVariant>

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <deque>
#include <mutex>
#include <new>
#include <optional>
#include <thread>
#include <type_traits>

static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "the driver manager must use 16-bit wide characters");
static_assert(odbc::sqltype::Char == SQL_CHAR && odbc::sqltype::VarChar == SQL_VARCHAR &&
                odbc::sqltype::LongVarChar == SQL_LONGVARCHAR && odbc::sqltype::WChar == SQL_WCHAR &&
                odbc::sqltype::WVarChar == SQL_WVARCHAR && odbc::sqltype::WLongVarChar == SQL_WLONGVARCHAR &&
                odbc::sqltype::TinyInt == SQL_TINYINT && odbc::sqltype::SmallInt == SQL_SMALLINT &&
                odbc::sqltype::Integer == SQL_INTEGER && odbc::sqltype::BigInt == SQL_BIGINT,
              "the type codes of Odbc.h must be the driver's");

namespace odbc {

// ---------------------------------------------------------------------------
// Small helpers

static const SQLWCHAR* W(const QString& S) { return reinterpret_cast<const SQLWCHAR*>(S.utf16()); }

static QString FromW(const SQLWCHAR* S, std::size_t Len)
{
  return QString::fromUtf16(reinterpret_cast<const char16_t*>(S), qsizetype(Len));
}

static constexpr int JulianDayOf18991230 = 2415019;

static double EncodeTime(int H, int Mi, int S, unsigned Fraction)
{
  return (H * 3600.0 + Mi * 60.0 + S + Fraction / 1e9) / 86400.0;
}

// Days before 1899-12-30 keep the time of day as a positive fraction of the
// negative day number, as the date-time type does.
static double Combine(double Days, double Time) { return Days < 0 ? Days - Time : Days + Time; }

static void DecodeDateTime(double V, int& Y, int& M, int& D, int& H, int& Mi, int& S, unsigned& Nanos)
{
  double Days = std::trunc(V);
  double Frac = std::fabs(V - Days);
  std::int64_t Ms = std::llround(Frac * 86400000.0);
  if (Ms >= 86400000) {
    Ms -= 86400000;
    Days += V < 0 ? -1 : 1;
  }
  QDate Date = QDate::fromJulianDay(std::int64_t(Days) + JulianDayOf18991230);
  Y = Date.year(); M = Date.month(); D = Date.day();
  H = int(Ms / 3600000); Mi = int(Ms / 60000 % 60); S = int(Ms / 1000 % 60);
  Nanos = unsigned(Ms % 1000) * 1000000u;
}

// Digits are the ASCII ones only: another script's digit is no number here.
template <class Char>
static bool ParseCurrencyUnits(const Char* P, const Char* E, std::int64_t& Scaled)
{
  const auto Unit = [](Char C) { return char16_t(std::make_unsigned_t<Char>(C)); };
  const auto IsDigit = [&](Char C) { return Unit(C) >= u'0' && Unit(C) <= u'9'; };
  const auto IsSpace = [&](Char C) { return QChar(Unit(C)).isSpace(); };
  while (P < E && IsSpace(*P)) ++P;
  while (E > P && IsSpace(*(E - 1))) --E;
  bool Neg = false;
  if (P < E && (Unit(*P) == u'-' || Unit(*P) == u'+')) { Neg = Unit(*P) == u'-'; ++P; }
  if (P == E)
    return false;
  std::int64_t Int = 0;
  int Digits = 0;
  for (; P < E && IsDigit(*P); ++P, ++Digits)
    if (__builtin_mul_overflow(Int, 10, &Int) || __builtin_add_overflow(Int, Unit(*P) - u'0', &Int))
      return false;
  std::int64_t Frac = 0;
  int FracDigits = 0;
  bool RoundUp = false;
  if (P < E && (Unit(*P) == u'.' || Unit(*P) == u',')) {
    ++P;
    for (; P < E && IsDigit(*P); ++P) {
      if (FracDigits < 4) {
        Frac = Frac * 10 + (Unit(*P) - u'0');
        ++FracDigits;
      } else if (FracDigits == 4) {
        RoundUp = Unit(*P) >= u'5';
        ++FracDigits;
      }
      ++Digits;
    }
  }
  if (P != E || Digits == 0)
    return false;
  for (int I = std::min(FracDigits, 4); I < 4; ++I)
    Frac *= 10;
  // a value as wide as the mark of NaN is too wide, either way
  if (__builtin_mul_overflow(Int, 10000, &Scaled) || __builtin_add_overflow(Scaled, Frac + (RoundUp ? 1 : 0), &Scaled) ||
      Scaled >= CurrencyNaN)
    return false;
  if (Neg)
    Scaled = -Scaled;
  return true;
}

bool ParseCurrency(const QString& Text, std::int64_t& Scaled)
{
  const char16_t* P = reinterpret_cast<const char16_t*>(Text.utf16());
  return ParseCurrencyUnits(P, P + Text.size(), Scaled);
}

QString CurrencyToText(std::int64_t Scaled)
{
  if (Scaled == CurrencyNaN)
    return QStringLiteral("NaN");
  const bool Neg = Scaled < 0;
  const std::uint64_t U = Neg ? std::uint64_t(-(Scaled + 1)) + 1 : std::uint64_t(Scaled);
  QString S = QString::number(U / 10000);
  std::uint64_t Frac = U % 10000;
  if (Frac) {
    QString F = QString::number(Frac).rightJustified(4, u'0');
    while (F.endsWith(u'0')) F.chop(1);
    S += u'.' + F;
  }
  return Neg ? u'-' + S : S;
}

QString StampOffsetText(double WallClock, int ZoneMinutes)
{
  int Y, M, D, H, Mi, S;
  unsigned Ns;
  DecodeDateTime(WallClock, Y, M, D, H, Mi, S, Ns);
  const QLatin1Char Zero('0');
  return QStringLiteral("%1-%2-%3 %4:%5:%6.%7%8%9:%10")
             .arg(ArgText(Y, 4, 10, Zero),
                  ArgText(M, 2, 10, Zero),
                  ArgText(D, 2, 10, Zero),
                  ArgText(H, 2, 10, Zero),
                  ArgText(Mi, 2, 10, Zero),
                  ArgText(S, 2, 10, Zero),
                  ArgText(Ns / 1000000u, 3, 10, Zero),
                  ArgText(ZoneMinutes < 0 ? QLatin1Char('-') : QLatin1Char('+')),
                  ArgText(std::abs(ZoneMinutes) / 60, 2, 10, Zero),
                  ArgText(std::abs(ZoneMinutes) % 60, 2, 10, Zero));
}

// ---------------------------------------------------------------------------
// Row storage

// A stamp's zone the driver's text left out (it gives the wall clock of the
// session's zone): filled in once the rows are fetched.
constexpr int ZoneOfSession = std::numeric_limits<int>::min();

// Zoned: the instant in Dbl, the zone in minutes in I32.
enum class TStorage { I32, I64, Dbl, Text, Bin, Zoned };

static TStorage StorageOf(TValueKind K)
{
  switch (K) {
  case TValueKind::Int32: return TStorage::I32;
  case TValueKind::Boolean:
  case TValueKind::Int64:
  case TValueKind::Currency: return TStorage::I64;
  case TValueKind::Double:
  case TValueKind::Date:
  case TValueKind::Time:
  case TValueKind::DateTime: return TStorage::Dbl;
  case TValueKind::Binary: return TStorage::Bin;
  case TValueKind::DateTimeOffset: return TStorage::Zoned;
  default: return TStorage::Text;
  }
}

// Gives blocks of rows the memory of a large working set, unfilled.
template <class T>
struct TChunkAllocator {
  using value_type = T;
  TChunkAllocator() = default;
  template <class U>
  TChunkAllocator(const TChunkAllocator<U>&) {}
  T* allocate(std::size_t N) { return static_cast<T*>(AllocateLargeBlock(N * sizeof(T))); }
  void deallocate(T* P, std::size_t) { FreeLargeBlock(P); }
  template <class U>
  bool operator==(const TChunkAllocator<U>&) const { return true; }
};

// A column's values in blocks of rows, so that growing never copies what is
// already stored (a large result would otherwise be moved several times).
// A block holds 2 MB of values; only the first grows by doubling, for the
// many small results.
template <class T>
class TRowBlocks {
public:
  static constexpr unsigned Shift = sizeof(T) == 8 ? 18 : sizeof(T) == 4 ? 19 : 14;
  static constexpr std::size_t BlockRows = std::size_t(1) << Shift;

  T& operator[](std::size_t Row) { return FBlocks[Row >> Shift][Row & (BlockRows - 1)]; }
  const T& operator[](std::size_t Row) const { return FBlocks[Row >> Shift][Row & (BlockRows - 1)]; }

  // Room for Count rows, the new ones value-initialized; Exact gives back the
  // room beyond them (only the last block is ever copied).
  void Resize(std::size_t Count, bool Exact)
  {
    const std::size_t Need = (Count + BlockRows - 1) >> Shift;
    FBlocks.resize(Need);
    for (std::size_t B = 0; B < Need; ++B) {
      Block& V = FBlocks[B];
      const std::size_t Size = std::min(BlockRows, Count - (B << Shift));
      if (Size > V.capacity() && !Exact)
        V.reserve(B == 0 ? std::min(BlockRows, std::max(Size, V.capacity() * 2)) : BlockRows);
      V.resize(Size);
      // a later block more than half full keeps its room: copying it costs
      // more than the room gives back
      if (Exact && (B == 0 || Size < BlockRows / 2))
        V.shrink_to_fit();
    }
  }
  std::size_t Capacity() const
  {
    std::size_t N = 0;
    for (const Block& V : FBlocks)
      N += V.capacity();
    return N;
  }
  template <class F>
  void ForEach(F&& Visit) const
  {
    for (const Block& V : FBlocks)
      for (const T& X : V)
        Visit(X);
  }

private:
  using Block = std::vector<T, TChunkAllocator<T>>;
  std::vector<Block> FBlocks;
};

struct TRowStore::ColumnData {
  TStorage Storage = TStorage::Text;
  bool Narrow = true;                      // texts held as Latin-1 bytes
  std::vector<std::uint64_t> Nulls;        // one bit a row, set = Null
  TRowBlocks<std::int32_t> I32;            // Int32
  TRowBlocks<std::int64_t> I64;            // Int64, Currency, Boolean
  TRowBlocks<double> Dbl;                  // Double, dates
  TRowBlocks<std::uint32_t> TextPlace;     // texts and decimals: arena place and length
  TRowBlocks<std::uint32_t> TextLen;
  TRowBlocks<QByteArray> Bin;              // binary
};

// Chunks of characters, 2 MB each but the first few; a text never spans two.
// A place packs the chunk number above the position in it. The first chunk
// is small and the next ones double up to 2 MB: a short result (a one-row
// table, a lookup) would otherwise take a whole huge page, which the system
// clears, and may compact memory for, before the first text lands in it.
template <class Char>
struct TRowStore::TArena {
  static constexpr unsigned PosBits = sizeof(Char) == 1 ? 21 : 20;
  static constexpr std::uint32_t ChunkSize = 1u << PosBits;
  static constexpr std::uint32_t FirstChunkSize = ChunkSize >> 5;
  static constexpr std::size_t MaxChunks = std::size_t(1) << (32 - PosBits);

  std::vector<TLargeBlock<Char>> Chunks;
  std::vector<std::uint32_t> Sizes;
  std::uint32_t Used = 0;
  int Fill = -1;

  Char* Reserve(std::size_t Len, std::uint32_t& Place)
  {
    if (Chunks.size() + 1 >= MaxChunks)
      throw EOleException(QStringLiteral("The result is too large for the client cursor"));
    if (Len > ChunkSize) {   // a long text gets a chunk of its own
      Chunks.push_back(MakeLargeBlock<Char>(Len));
      Sizes.push_back(std::uint32_t(Len));
      Place = std::uint32_t(Chunks.size() - 1) << PosBits;
      return Chunks.back().get();
    }
    if (Fill < 0 || Used + Len > Sizes[std::size_t(Fill)]) {
      std::uint32_t Size = Fill < 0 ? FirstChunkSize : std::min(ChunkSize, Sizes[std::size_t(Fill)] * 2);
      while (Size < Len)
        Size *= 2;   // stays within ChunkSize: Len does
      Chunks.push_back(MakeLargeBlock<Char>(Size));
      Sizes.push_back(Size);
      Fill = int(Chunks.size() - 1);
      Used = 0;
    }
    Place = (std::uint32_t(Fill) << PosBits) | Used;
    Used += std::uint32_t(Len);
    return Chunks[std::size_t(Fill)].get() + (Place & (ChunkSize - 1));
  }
  const Char* At(std::uint32_t Place) const
  {
    return Chunks[Place >> PosBits].get() + (Place & (ChunkSize - 1));
  }
  std::size_t Bytes() const
  {
    std::size_t N = 0;
    for (std::uint32_t S : Sizes)
      N += std::size_t(S) * sizeof(Char);
    return N;
  }
};

static std::atomic<std::uint64_t> GStoreSerial{0};

TRowStore::TRowStore(std::vector<TColumn> Columns)
  : FColumns(std::move(Columns)), FSerial(++GStoreSerial), FWide(std::make_unique<TArena<char16_t>>()),
    FNarrow(std::make_unique<TArena<char>>())
{
  for (const TColumn& C : FColumns) {
    FData.push_back(std::make_unique<ColumnData>());
    FData.back()->Storage = StorageOf(C.Kind);
  }
}

TRowStore::~TRowStore() = default;

template <class Data>
static void ResizeColumn(Data& D, std::size_t Count, bool Exact)
{
  D.Nulls.resize((Count + 63) / 64);
  if (Exact)
    D.Nulls.shrink_to_fit();
  switch (D.Storage) {
  case TStorage::I32: D.I32.Resize(Count, Exact); break;
  case TStorage::I64: D.I64.Resize(Count, Exact); break;
  case TStorage::Dbl: D.Dbl.Resize(Count, Exact); break;
  case TStorage::Bin: D.Bin.Resize(Count, Exact); break;
  case TStorage::Zoned:
    D.Dbl.Resize(Count, Exact);
    D.I32.Resize(Count, Exact);
    break;
  case TStorage::Text:
    D.TextPlace.Resize(Count, Exact);
    D.TextLen.Resize(Count, Exact);
    break;
  }
}

void TRowStore::ReserveRows(int Count)
{
  if (Count <= FCapacity)
    return;
  FCapacity = Count;
  for (auto& D : FData)
    ResizeColumn(*D, std::size_t(Count), false);
}

void TRowStore::ShrinkToFit()
{
  FCapacity = FRowCount;
  for (auto& D : FData)
    ResizeColumn(*D, std::size_t(FRowCount), true);
}

int TRowStore::AppendRow() { return AppendRows(1); }

// Marks rows From..To-1 as Null.
static void SetNullRange(std::vector<std::uint64_t>& Nulls, std::size_t From, std::size_t To)
{
  for (std::size_t Row = From; Row < To;) {
    const std::size_t Bit = Row & 63, Take = std::min<std::size_t>(64 - Bit, To - Row);
    const std::uint64_t Mask = Take == 64 ? ~std::uint64_t(0) : ((std::uint64_t(1) << Take) - 1) << Bit;
    Nulls[Row >> 6] |= Mask;
    Row += Take;
  }
}

int TRowStore::AppendRows(int Count)
{
  if (FRowCount + Count > FCapacity) {
    // by doubling while small, then a step at a time: the blocks' memory is
    // taken whole but touched only as rows arrive
    constexpr int Step = 16384;
    int Capacity = FCapacity;
    while (FRowCount + Count > Capacity)
      Capacity = Capacity < Step ? std::max(64, Capacity * 2) : Capacity + Step;
    ReserveRows(Capacity);
  }
  const int First = FRowCount;
  FRowCount += Count;
  ++FChanges;
  for (auto& D : FData)
    SetNullRange(D->Nulls, std::size_t(First), std::size_t(FRowCount));
  return First;
}

bool TRowStore::IsNull(int Row, int Col) const
{
  return (FData[Col]->Nulls[std::size_t(Row) >> 6] >> (Row & 63)) & 1u;
}

void TRowStore::SetNullFast(int Row, int Col)
{
  FData[Col]->Nulls[std::size_t(Row) >> 6] |= std::uint64_t(1) << (Row & 63);
}

static void ClearNull(std::vector<std::uint64_t>& Nulls, int Row)
{
  Nulls[std::size_t(Row) >> 6] &= ~(std::uint64_t(1) << (Row & 63));
}

void TRowStore::SetIntFast(int Row, int Col, std::int64_t V)
{
  ColumnData& D = *FData[Col];
  ClearNull(D.Nulls, Row);
  if (D.Storage == TStorage::I32)
    D.I32[Row] = std::int32_t(V);
  else
    D.I64[Row] = V;
}

void TRowStore::SetDoubleFast(int Row, int Col, double V)
{
  ColumnData& D = *FData[Col];
  ClearNull(D.Nulls, Row);
  D.Dbl[Row] = V;
}

static bool IsLatin1(const char16_t* S, std::size_t Len)
{
  char16_t Or = 0;
  for (std::size_t I = 0; I < Len; ++I)
    Or |= S[I];
  return Or < 0x100;
}

// The column's texts so far move to the 16-bit arena; the bytes they leave
// stay unused until the storage goes.
void TRowStore::Widen(ColumnData& D)
{
  D.Narrow = false;
  for (int Row = 0; Row < FRowCount; ++Row) {
    const std::uint32_t Len = D.TextLen[Row];
    if (!Len)
      continue;
    const char* Src = FNarrow->At(D.TextPlace[Row]);
    char16_t* Dest = FWide->Reserve(Len, D.TextPlace[Row]);
    for (std::uint32_t I = 0; I < Len; ++I)
      Dest[I] = char16_t(static_cast<unsigned char>(Src[I]));
  }
}

void TRowStore::SetTextFast(int Row, int Col, const char16_t* S, std::size_t Len)
{
  ColumnData& D = *FData[Col];
  ClearNull(D.Nulls, Row);
  if (D.Narrow && !IsLatin1(S, Len)) {
    D.TextLen[Row] = 0;   // the old text of this row needs no move
    Widen(D);
  }
  D.TextLen[Row] = std::uint32_t(Len);
  if (!Len)
    return;
  if (!D.Narrow) {
    std::memcpy(FWide->Reserve(Len, D.TextPlace[Row]), S, Len * sizeof(char16_t));
    return;
  }
  char* Dest = FNarrow->Reserve(Len, D.TextPlace[Row]);
  for (std::size_t I = 0; I < Len; ++I)
    Dest[I] = char(S[I]);
}

void TRowStore::SetAsciiFast(int Row, int Col, const char* S, std::size_t Len)
{
  ColumnData& D = *FData[Col];
  ClearNull(D.Nulls, Row);
  D.TextLen[Row] = std::uint32_t(Len);
  if (!Len)
    return;
  if (D.Narrow) {
    std::memcpy(FNarrow->Reserve(Len, D.TextPlace[Row]), S, Len);
    return;
  }
  char16_t* Dest = FWide->Reserve(Len, D.TextPlace[Row]);
  for (std::size_t I = 0; I < Len; ++I)
    Dest[I] = char16_t(static_cast<unsigned char>(S[I]));
}

std::int64_t TRowStore::IntAt(int Row, int Col) const
{
  const ColumnData& D = *FData[Col];
  return D.Storage == TStorage::I32 ? D.I32[Row] : D.I64[Row];
}

double TRowStore::DoubleAt(int Row, int Col) const { return FData[Col]->Dbl[Row]; }

static constexpr double MinutesPerDay = 1440.0;

// Days before 1899-12-30 count their time of day away from zero; a zone
// shift needs the plain count, where a larger number is always later.
static double ZoneShift(int ZoneMinutes) { return ZoneMinutes == ZoneOfSession ? 0 : ZoneMinutes / MinutesPerDay; }
static double LinearDays(double V) { return V >= 0 ? V : 2 * std::trunc(V) - V; }
static double DateTimeOfLinear(double L)
{
  if (L >= 0)
    return L;
  const double Days = std::floor(L);
  return Combine(Days, L - Days);
}

double TRowStore::WallClockAt(int Row, int Col) const
{
  const ColumnData& D = *FData[Col];
  if (D.Storage != TStorage::Zoned)
    return D.Dbl[Row];
  return DateTimeOfLinear(D.Dbl[Row] + ZoneShift(D.I32[Row]));
}

int TRowStore::ZoneAt(int Row, int Col) const
{
  const ColumnData& D = *FData[Col];
  return D.Storage == TStorage::Zoned ? D.I32[Row] : 0;
}

void TRowStore::SetStampOffsetFast(int Row, int Col, double WallClock, int ZoneMinutes)
{
  ColumnData& D = *FData[Col];
  ClearNull(D.Nulls, Row);
  D.Dbl[Row] = LinearDays(WallClock) - ZoneShift(ZoneMinutes);
  D.I32[Row] = ZoneMinutes;
}

QStringView TRowStore::TextAt(int Row, int Col) const
{
  const ColumnData& D = *FData[Col];
  const std::uint32_t Len = D.TextLen[Row];
  if (!Len)
    return QStringView();
  if (!D.Narrow)
    return QStringView(FWide->At(D.TextPlace[Row]), qsizetype(Len));
  // sorting compares two texts, so a few scratch texts take turns
  static thread_local QString Scratch[4];
  static thread_local unsigned Next = 0;
  QString& S = Scratch[Next++ % 4];
  S.resize(qsizetype(Len));
  char16_t* Dest = reinterpret_cast<char16_t*>(S.data());
  const char* Src = FNarrow->At(D.TextPlace[Row]);
  for (std::uint32_t I = 0; I < Len; ++I)
    Dest[I] = char16_t(static_cast<unsigned char>(Src[I]));
  return QStringView(S);
}

TValue TRowStore::Value(int Row, int Col) const
{
  if (IsNull(Row, Col))
    return TValue();
  const TColumn& C = FColumns[Col];
  const ColumnData& D = *FData[Col];
  TValue V;
  V.Kind = C.Kind;
  switch (D.Storage) {
  case TStorage::I32:
  case TStorage::I64:
    V.Int = IntAt(Row, Col);
    V.Bool = V.Int != 0;
    break;
  case TStorage::Dbl: V.Dbl = DoubleAt(Row, Col); break;
  case TStorage::Zoned:
    V.Dbl = WallClockAt(Row, Col);
    V.Int = D.I32[Row];
    break;
  case TStorage::Bin: V.Bytes = D.Bin[Row]; break;
  case TStorage::Text:
    if (D.Narrow)
      V.Text = D.TextLen[Row] ? QString::fromLatin1(FNarrow->At(D.TextPlace[Row]), qsizetype(D.TextLen[Row]))
                              : QString();
    else
      V.Text = TextAt(Row, Col).toString();
    V.Precision = int(C.Size);
    V.Scale = C.Scale;
    break;
  }
  return V;
}

void TRowStore::SetValue(int Row, int Col, const TValue& V)
{
  ++FChanges;
  ColumnData& D = *FData[Col];
  if (V.IsNull()) {
    SetNullFast(Row, Col);
    if (D.Storage == TStorage::Bin)
      D.Bin[Row] = QByteArray();
    return;
  }
  switch (D.Storage) {
  case TStorage::I32:
  case TStorage::I64:
    SetIntFast(Row, Col, FColumns[Col].Kind == TValueKind::Boolean ? std::int64_t(V.Bool || V.Int) : V.Int);
    break;
  case TStorage::Dbl: SetDoubleFast(Row, Col, V.Dbl); break;
  case TStorage::Zoned: SetStampOffsetFast(Row, Col, V.Dbl, int(V.Int)); break;
  case TStorage::Bin:
    ClearNull(D.Nulls, Row);
    D.Bin[Row] = V.Bytes;
    break;
  case TStorage::Text:
    SetTextFast(Row, Col, reinterpret_cast<const char16_t*>(V.Text.utf16()), std::size_t(V.Text.size()));
    break;
  }
}

std::size_t TRowStore::MemoryUsed() const
{
  std::size_t N = sizeof(*this) + FWide->Bytes() + FNarrow->Bytes();
  for (const auto& D : FData) {
    N += D->Nulls.capacity() * 8 + D->I32.Capacity() * 4 + D->I64.Capacity() * 8 + D->Dbl.Capacity() * 8 +
         D->TextPlace.Capacity() * 4 + D->TextLen.Capacity() * 4 + D->Bin.Capacity() * sizeof(QByteArray);
    D->Bin.ForEach([&](const QByteArray& B) { N += std::size_t(B.capacity()); });
  }
  return N;
}

// ---------------------------------------------------------------------------
// Parameters in statement text

static bool IsNameChar(QChar C) { return C.isLetterOrNumber() || C == u'_'; }

void SplitParameters(const QString& Sql, QString& OdbcSql, QStringList& Names)
{
  OdbcSql.clear();
  Names.clear();
  OdbcSql.reserve(Sql.size());
  const qsizetype N = Sql.size();
  qsizetype I = 0;
  auto CopyUntil = [&](qsizetype End) {
    OdbcSql += QStringView(Sql).mid(I, End - I);
    I = End;
  };
  while (I < N) {
    const QChar C = Sql[I];
    if (C == u'\'' || C == u'"') {            // quoted text or identifier, '' and "" inside
      qsizetype J = I + 1;
      while (J < N) {
        if (Sql[J] == C) {
          if (J + 1 < N && Sql[J + 1] == C) { J += 2; continue; }
          break;
        }
        ++J;
      }
      CopyUntil(std::min(N, J + 1));
      continue;
    }
    if (C == u'-' && I + 1 < N && Sql[I + 1] == u'-') {   // line comment
      qsizetype J = Sql.indexOf(u'\n', I);
      CopyUntil(J < 0 ? N : J);
      continue;
    }
    if (C == u'/' && I + 1 < N && Sql[I + 1] == u'*') {   // block comment
      qsizetype J = Sql.indexOf(QLatin1String("*/"), I + 2);
      CopyUntil(J < 0 ? N : J + 2);
      continue;
    }
    if (C == u'$') {                                      // $tag$ ... $tag$
      qsizetype J = I + 1;
      while (J < N && IsNameChar(Sql[J]) && !Sql[J].isDigit()) ++J;
      if (J < N && Sql[J] == u'$' && (I == 0 || !IsNameChar(Sql[I - 1]))) {
        const QString Tag = Sql.mid(I, J - I + 1);
        qsizetype End = Sql.indexOf(Tag, J + 1);
        CopyUntil(End < 0 ? N : End + Tag.size());
        continue;
      }
    }
    if (C == u':') {
      if (I + 1 < N && Sql[I + 1] == u':') {             // a cast, "::type"
        CopyUntil(I + 2);
        continue;
      }
      qsizetype J = I + 1;
      while (J < N && IsNameChar(Sql[J])) ++J;
      if (J > I + 1 && (I == 0 || Sql[I - 1] != u':')) {
        Names << Sql.mid(I + 1, J - I - 1);
        OdbcSql += u'?';
        I = J;
        continue;
      }
    }
    OdbcSql += C;
    ++I;
  }
}

// ---------------------------------------------------------------------------
// Connection strings

std::vector<TConnAttr> ParseOdbcConnectionString(const QString& Text)
{
  std::vector<TConnAttr> Result;
  const qsizetype N = Text.size();
  qsizetype I = 0;
  while (I < N) {
    while (I < N && (Text[I] == u';' || Text[I].isSpace())) ++I;
    if (I >= N)
      break;
    qsizetype Eq = I;
    while (Eq < N && Text[Eq] != u'=' && Text[Eq] != u';') ++Eq;
    TConnAttr A;
    A.Key = Text.mid(I, Eq - I).trimmed();
    // A brace in a name would be read as a quoted value by the driver.
    if (A.Key.contains(u'{') || A.Key.contains(u'}'))
      throw EOleException(QStringLiteral("Connection string: invalid attribute name \"%1\"").arg(A.Key));
    if (Eq >= N || Text[Eq] == u';') {    // a key without value
      I = Eq;
      if (!A.Key.isEmpty())
        Result.push_back(A);
      continue;
    }
    if (A.Key.isEmpty())
      throw EOleException(QStringLiteral("Connection string: a value without a name"));
    qsizetype V = Eq + 1;
    if (V < N && Text[V] == u'{') {
      qsizetype J = V + 1;
      QString Value;
      bool Closed = false;
      while (J < N) {
        if (Text[J] == u'}') {
          if (J + 1 < N && Text[J + 1] == u'}') { Value += u'}'; J += 2; continue; }
          Closed = true;
          ++J;
          break;
        }
        Value += Text[J++];
      }
      if (!Closed)
        throw EOleException(QStringLiteral("Connection string: unmatched '{' in the value of %1").arg(A.Key));
      // anything up to the next ';' after the closing brace must be blank
      while (J < N && Text[J] != u';') {
        if (!Text[J].isSpace())
          throw EOleException(QStringLiteral("Connection string: text after '}' in the value of %1").arg(A.Key));
        ++J;
      }
      A.Value = Value;
      I = J;
    } else {
      qsizetype J = Text.indexOf(u';', V);
      if (J < 0) J = N;
      A.Value = Text.mid(V, J - V);
      I = J;
    }
    Result.push_back(A);
  }
  return Result;
}

QString QuoteOdbcValue(const QString& Value)
{
  QString R = Value;
  R.replace(u'}', QLatin1String("}}"));
  return u'{' + R + u'}';
}

static bool IsPasswordKey(const QString& Key)
{
  return Key.compare(QLatin1String("PWD"), Qt::CaseInsensitive) == 0 ||
         Key.compare(QLatin1String("Password"), Qt::CaseInsensitive) == 0;
}

// The driver reads a value up to the next ';' and keeps it literally unless it
// starts with '{'; the driver manager trims nothing either.
static bool DriverReadsPlain(const QString& Value)
{
  return !Value.contains(u';') && !Value.startsWith(u'{');
}

QString BuildOdbcConnectionString(const std::vector<TConnAttr>& Attrs)
{
  QString R;
  for (const TConnAttr& A : Attrs) {
    const QString Key = A.Key.trimmed();
    if (Key.isEmpty() || Key.contains(u'=') || Key.contains(u';') || Key.contains(u'{') || Key.contains(u'}'))
      throw EOleException(QStringLiteral("Connection string: invalid attribute name \"%1\"").arg(Key));
    R += Key + u'=';
    const bool Driver = Key.compare(QLatin1String("DRIVER"), Qt::CaseInsensitive) == 0;
    if (IsPasswordKey(Key) || Driver || !DriverReadsPlain(A.Value))
      R += QuoteOdbcValue(A.Value);
    else
      R += A.Value;
    R += u';';
  }
  return R;
}

// ---------------------------------------------------------------------------
// Diagnostics

struct TDiag {
  QString State;
  QString Text;
  int Native = 0;
};

static std::vector<TDiag> Diagnostics(SQLSMALLINT Type, SQLHANDLE Handle)
{
  std::vector<TDiag> All;
  if (!Handle)
    return All;
  SQLWCHAR State[6] = {};
  std::vector<SQLWCHAR> Text(4096);
  SQLINTEGER Native = 0;
  SQLSMALLINT Len = 0;
  for (SQLSMALLINT I = 1;; ++I) {
    SQLRETURN Rc = SQLGetDiagRecW(Type, Handle, I, State, &Native, Text.data(), SQLSMALLINT(Text.size()), &Len);
    if (!SQL_SUCCEEDED(Rc))
      break;
    TDiag D;
    D.State = FromW(State, 5);
    D.Text = FromW(Text.data(), std::min<std::size_t>(std::size_t(std::max<SQLSMALLINT>(Len, 0)), Text.size() - 1));
    D.Native = int(Native);
    All.push_back(D);
  }
  return All;
}

// The driver appends its own context to the server's text; the user sees the
// server's message.
static QString CleanMessage(QString Text)
{
  Text = Text.trimmed();
  for (const char* Tail : {";\nError while executing the query", "\nError while executing the query",
                           ";\nError while preparing parameters"}) {
    if (Text.endsWith(QLatin1String(Tail)))
      Text.chop(qsizetype(std::strlen(Tail)));
  }
  return Text.trimmed();
}

void TConnection::RaiseError(short HandleType, void* Handle, const QString& Context)
{
  auto Diags = Diagnostics(HandleType, Handle);
  QString Msg, State;
  int Native = 0;
  bool Lost = false;
  for (const TDiag& D : Diags) {
    if (D.State == QLatin1String("01000") || D.State == QLatin1String("01004"))
      continue;   // warnings
    Lost = Lost || IsConnectionLoss(D.State, D.Text);
    if (Msg.isEmpty()) {
      Msg = CleanMessage(D.Text);
      State = D.State;
      Native = D.Native;
    }
  }
  if (Msg.isEmpty())
    Msg = Context.isEmpty() ? QStringLiteral("Unknown ODBC error") : Context;
  if (FInTransaction) {
    FTransactionFailed = true;
    FFailure = Msg;
  }
  if (Lost)
    throw EConnectionLost(Msg, QStringLiteral("Microsoft OLE DB Provider for ODBC Drivers"), State, Native);
  throw EOleException(Msg, QStringLiteral("Microsoft OLE DB Provider for ODBC Drivers"), State, Native);
}

static bool Ok(SQLRETURN Rc) { return Rc == SQL_SUCCESS || Rc == SQL_SUCCESS_WITH_INFO; }

// ---------------------------------------------------------------------------
// Connection

TConnection::TConnection() = default;

TConnection::~TConnection()
{
  // The driver's calls answer with codes; what else fails is reported.
  RunReportingErrors(nullptr, [this] { Close(); });
}

namespace {

// The handles of one connect, or the driver's diagnostics of its failure.
struct TConnectResult {
  SQLHENV Env = SQL_NULL_HENV;
  SQLHDBC Dbc = SQL_NULL_HDBC;
  bool Connected = false;
  QString Failure;        // empty when the handles could not even be allocated
  QString FailureState;
};

} // namespace

std::mutex& DriverConnectLock()
{
  static std::mutex Lock;
  return Lock;
}

namespace {

TConnectResult ConnectHandles(const QString& ConnectionString)
{
  TConnectResult R;
  if (!Ok(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &R.Env))) {
    R.Env = SQL_NULL_HENV;
    R.Failure = QStringLiteral("Cannot allocate the ODBC environment");
    return R;
  }
  SQLSetEnvAttr(R.Env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  if (!Ok(SQLAllocHandle(SQL_HANDLE_DBC, R.Env, &R.Dbc))) {
    SQLFreeHandle(SQL_HANDLE_ENV, R.Env);
    R.Env = SQL_NULL_HENV;
    R.Dbc = SQL_NULL_HDBC;
    R.Failure = QStringLiteral("Cannot allocate an ODBC connection");
    return R;
  }
  SQLSMALLINT OutLen = 0;
  SQLRETURN Rc;
  {
    const std::lock_guard<std::mutex> Hold(DriverConnectLock());
    Rc = SQLDriverConnectW(R.Dbc, nullptr, const_cast<SQLWCHAR*>(W(ConnectionString)), SQL_NTS, nullptr, 0, &OutLen,
                           SQL_DRIVER_NOPROMPT);
  }
  if (Ok(Rc)) {
    R.Connected = true;
    return R;
  }
  const auto Diags = Diagnostics(SQL_HANDLE_DBC, R.Dbc);
  SQLFreeHandle(SQL_HANDLE_DBC, R.Dbc);
  SQLFreeHandle(SQL_HANDLE_ENV, R.Env);
  R.Dbc = SQL_NULL_HDBC;
  R.Env = SQL_NULL_HENV;
  R.Failure = Diags.empty() ? QStringLiteral("Cannot connect to the database") : CleanMessage(Diags[0].Text);
  R.FailureState = Diags.empty() ? QStringLiteral("08001") : Diags[0].State;
  return R;
}

void FreeConnectResult(TConnectResult& R)
{
  if (R.Dbc) {
    if (R.Connected)
      SQLDisconnect(R.Dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, R.Dbc);
  }
  if (R.Env)
    SQLFreeHandle(SQL_HANDLE_ENV, R.Env);
  R = TConnectResult();
}

// The one connection made ahead: its string, and the thread making it.
struct TConnectionAhead {
  std::mutex Lock;
  QString ConnectionString;
  // Planned and not yet begun: no thread yet.
  bool Planned = false;
  std::thread Maker;
  TConnectResult Result;
  // Apart from Lock, which a Take holds while it waits for the maker.
  std::mutex DoneLock;
  bool Done = false;
  std::function<void()> OnDone;

  // Waits for the connect under way and hands over what it made.
  std::optional<TConnectResult> Take(const QString& Wanted)
  {
    std::lock_guard<std::mutex> Guard(Lock);
    if (!UnderWay() || Wanted != ConnectionString)
      return std::nullopt;
    if (!Maker.joinable())
      Begin();
    Maker.join();
    TConnectResult Taken = Result;
    Result = TConnectResult();
    Forget();
    return Taken;
  }
  void Drop()
  {
    std::lock_guard<std::mutex> Guard(Lock);
    if (!UnderWay())
      return;
    if (Maker.joinable()) {
      Maker.join();
      FreeConnectResult(Result);
    }
    Forget();
  }
  // Under Lock: planned or being made, and not yet taken or dropped.
  bool UnderWay() const { return Planned || Maker.joinable(); }
  // Under Lock: the planned connect starts on its thread.
  void Begin()
  {
    Planned = false;
    Maker = std::thread([this, Cs = ConnectionString] {
      Result = ConnectHandles(Cs);
      Finished();
    });
  }
  // On the maker's thread, its last step.
  void Finished()
  {
    std::function<void()> Tell;
    {
      std::lock_guard<std::mutex> Guard(DoneLock);
      Done = true;
      Tell.swap(OnDone);
    }
    if (Tell)
      Tell();
  }
  // Under Lock, the maker joined.
  void Forget()
  {
    ConnectionString.clear();
    Planned = false;
    std::lock_guard<std::mutex> Guard(DoneLock);
    Done = false;
    OnDone = nullptr;
  }
  ~TConnectionAhead()
  {
    // Late in the process's end the driver may be gone: the thread is only
    // waited for, its handles are left to the end of the process; whoever
    // wanted to hear of its end is gone too.
    {
      std::lock_guard<std::mutex> Guard(DoneLock);
      OnDone = nullptr;
    }
    if (Maker.joinable())
      Maker.join();
  }
};

TConnectionAhead& ConnectionAhead()
{
  static TConnectionAhead Ahead;
  return Ahead;
}

} // namespace

void PlanConnectionAhead(const QString& ConnectionString)
{
  TConnectionAhead& Ahead = ConnectionAhead();
  Ahead.Drop();
  std::lock_guard<std::mutex> Guard(Ahead.Lock);
  Ahead.ConnectionString = ConnectionString;
  Ahead.Planned = true;
}

void BeginConnectionAhead()
{
  TConnectionAhead& Ahead = ConnectionAhead();
  std::lock_guard<std::mutex> Guard(Ahead.Lock);
  if (Ahead.Planned)
    Ahead.Begin();
}

void ConnectAhead(const QString& ConnectionString)
{
  PlanConnectionAhead(ConnectionString);
  BeginConnectionAhead();
}

bool WhenConnectedAhead(const QString& ConnectionString, std::function<void()> Ready)
{
  TConnectionAhead& Ahead = ConnectionAhead();
  {
    std::lock_guard<std::mutex> Guard(Ahead.Lock);
    if (!Ahead.UnderWay() || ConnectionString != Ahead.ConnectionString)
      return false;
    std::lock_guard<std::mutex> DoneGuard(Ahead.DoneLock);
    if (!Ahead.Done) {
      Ahead.OnDone = std::move(Ready);
      return true;
    }
  }
  Ready();
  return true;
}

void DropConnectionAhead() { ConnectionAhead().Drop(); }

void TConnection::Open(const QString& ConnectionString)
{
  Close();
  std::optional<TConnectResult> Made = ConnectionAhead().Take(ConnectionString);
  TConnectResult R = Made ? *Made : ConnectHandles(ConnectionString);
  if (!R.Connected) {
    if (R.FailureState.isEmpty())
      throw EOleException(R.Failure);
    throw EOleException(R.Failure, QStringLiteral("Microsoft OLE DB Provider for ODBC Drivers"), R.FailureState);
  }
  FEnv = R.Env;
  FDbc = R.Dbc;
  FConnected = true;
  FSessionReadOnly = false;
  FInTransaction = false;
  FTransactionFailed = false;
}

void TConnection::Close()
{
  DropPrepared();
  if (FDbc) {
    if (FConnected) {
      if (FInTransaction)
        SQLEndTran(SQL_HANDLE_DBC, FDbc, SQL_ROLLBACK);
      SQLDisconnect(FDbc);
    }
    SQLFreeHandle(SQL_HANDLE_DBC, FDbc);
    FDbc = nullptr;
  }
  if (FEnv) {
    SQLFreeHandle(SQL_HANDLE_ENV, FEnv);
    FEnv = nullptr;
  }
  FConnected = false;
  FSessionReadOnly = false;
  FInTransaction = false;
  FTransactionFailed = false;
}

static void CheckConnected(bool Connected)
{
  if (!Connected)
    throw EOleException(QStringLiteral("Operation is not allowed when the object is closed"));
}

void TConnection::BeginTrans()
{
  CheckConnected(FConnected);
  if (FInTransaction)
    throw EOleException(QStringLiteral("A transaction is already active on this connection"));
  if (!Ok(SQLSetConnectAttrW(FDbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0)))
    RaiseError(SQL_HANDLE_DBC, FDbc, QStringLiteral("Cannot start a transaction"));
  // A transaction of ours may write, though the session's are read-only:
  // said as its first statement, so the session stays as it is.
  if (FSessionReadOnly) {
    try {
      ExecDirect(QStringLiteral("SET TRANSACTION READ WRITE"), QStringLiteral("Cannot start a transaction"));
    } catch (...) {
      SQLEndTran(SQL_HANDLE_DBC, FDbc, SQL_ROLLBACK);
      SQLSetConnectAttrW(FDbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
      throw;
    }
  }
  FInTransaction = true;
  FTransactionFailed = false;
  FFailure.clear();
}

void TConnection::CommitTrans()
{
  CheckConnected(FConnected);
  if (!FInTransaction)
    throw EOleException(QStringLiteral("No transaction is active"));
  // The server turns COMMIT of a failed transaction into a rollback without
  // an error; the caller must learn that nothing was written.
  const bool Failed = FTransactionFailed;
  const QString Failure = FFailure;
  SQLRETURN Rc = SQLEndTran(SQL_HANDLE_DBC, FDbc, Failed ? SQL_ROLLBACK : SQL_COMMIT);
  DropPrepared();
  FInTransaction = false;
  FTransactionFailed = false;
  SQLSetConnectAttrW(FDbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
  if (!Ok(Rc)) {
    // COMMIT went out and no answer came back: the link broke on the way,
    // and whether the server wrote is not known. A rollback that never
    // arrived wrote nothing either way.
    try {
      const auto Diags = Diagnostics(SQL_HANDLE_DBC, FDbc);
      if (std::all_of(Diags.begin(), Diags.end(),
                      [](const TDiag& D) { return D.State.startsWith(QLatin1String("01")); }))
        throw EConnectionLost(QStringLiteral("Commit failed"),
                              QStringLiteral("Microsoft OLE DB Provider for ODBC Drivers"), QStringLiteral("08S01"), 0);
      RaiseError(SQL_HANDLE_DBC, FDbc, QStringLiteral("Commit failed"));
    } catch (const EConnectionLost& Lost) {
      if (Failed)
        throw;
      throw ECommitOutcomeUnknown(Lost);
    }
  }
  if (Failed)
    throw EOleException(QStringLiteral("The transaction was rolled back after an error: %1").arg(Failure));
}

void TConnection::RollbackTrans()
{
  CheckConnected(FConnected);
  if (!FInTransaction)
    throw EOleException(QStringLiteral("No transaction is active"));
  SQLRETURN Rc = SQLEndTran(SQL_HANDLE_DBC, FDbc, SQL_ROLLBACK);
  DropPrepared();
  FInTransaction = false;
  FTransactionFailed = false;
  SQLSetConnectAttrW(FDbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
  if (!Ok(Rc))
    RaiseError(SQL_HANDLE_DBC, FDbc, QStringLiteral("Rollback failed"));
}

// ---------------------------------------------------------------------------
// Statements

namespace {

// Owns a statement handle for the length of one execution.
struct TStmtGuard {
  SQLHSTMT H = SQL_NULL_HSTMT;
  ~TStmtGuard()
  {
    if (H) {
      SQLFreeStmt(H, SQL_CLOSE);
      SQLFreeHandle(SQL_HANDLE_STMT, H);
    }
  }
};

// Bound storage of one parameter; kept alive until the statement ran.
struct TParamBuffer {
  SQLLEN Ind = 0;
  std::int32_t I32 = 0;
  std::int64_t I64 = 0;
  double Dbl = 0;
  unsigned char Bit = 0;
  SQL_DATE_STRUCT Date{};
  SQL_TIMESTAMP_STRUCT Ts{};
  QString Text;
  QByteArray Ascii;
  QByteArray Bytes;
};

TValueKind KindOfColumn(SQLSMALLINT SqlType, SQLULEN Size, SQLSMALLINT Scale)
{
  switch (SqlType) {
  case SQL_BIT: return TValueKind::Boolean;
  case SQL_TINYINT:
  case SQL_SMALLINT:
  case SQL_INTEGER: return TValueKind::Int32;
  case SQL_BIGINT: return TValueKind::Int64;
  case SQL_REAL:
  case SQL_FLOAT:
  case SQL_DOUBLE: return TValueKind::Double;
  case SQL_NUMERIC:
  case SQL_DECIMAL:
    // what fits a 64-bit integer with four decimals is kept as such
    if (Scale <= 4 && SQLLEN(Size) - Scale <= 15)
      return TValueKind::Currency;
    return TValueKind::Decimal;
  case SQL_TYPE_DATE:
  case SQL_DATE: return TValueKind::Date;
  case SQL_TYPE_TIME:
  case SQL_TIME: return TValueKind::Time;
  case SQL_TYPE_TIMESTAMP:
  case SQL_TIMESTAMP: return TValueKind::DateTime;
  case SQL_BINARY:
  case SQL_VARBINARY:
  case SQL_LONGVARBINARY: return TValueKind::Binary;
  case SQL_CHAR:
  case SQL_VARCHAR:
  case SQL_LONGVARCHAR: return TValueKind::AnsiText;
  default: return TValueKind::WideText;
  }
}

QString ColAttrText(SQLHSTMT H, SQLUSMALLINT Col, SQLUSMALLINT Field)
{
  SQLWCHAR Buf[512] = {};
  SQLSMALLINT Len = 0;
  if (!Ok(SQLColAttributeW(H, Col, Field, Buf, sizeof(Buf), &Len, nullptr)))
    return QString();
  return FromW(Buf, std::min<std::size_t>(std::size_t(std::max<SQLSMALLINT>(Len, 0)) / sizeof(SQLWCHAR), 511));
}

SQLLEN ColAttrNum(SQLHSTMT H, SQLUSMALLINT Col, SQLUSMALLINT Field)
{
  SQLLEN N = 0;
  if (!Ok(SQLColAttributeW(H, Col, Field, nullptr, 0, nullptr, &N)))
    return 0;
  return N;
}

}  // namespace

// Binds the parameters; the buffers must outlive the execution.
static void BindParams(TConnection& Conn, SQLHSTMT H, const std::vector<TParam>& Params,
                       std::vector<TParamBuffer>& Bufs)
{
  Bufs.resize(Params.size());
  for (std::size_t I = 0; I < Params.size(); ++I) {
    const TParam& P = Params[I];
    TParamBuffer& B = Bufs[I];
    const TValue& V = P.Value;
    const bool Null = V.IsNull();
    B.Ind = Null ? SQL_NULL_DATA : 0;
    SQLSMALLINT CType = SQL_C_WCHAR, SqlType = SQL_WVARCHAR;
    SQLULEN ColSize = 0;
    SQLSMALLINT Digits = 0;
    SQLPOINTER Ptr = nullptr;
    SQLLEN BufLen = 0;
    const TValueKind Kind = Null ? P.DeclaredKind : V.Kind;
    switch (Kind) {
    case TValueKind::Boolean:
      CType = SQL_C_BIT; SqlType = SQL_BIT; B.Bit = V.Bool || V.Int ? 1 : 0; Ptr = &B.Bit;
      break;
    case TValueKind::Int32:
      CType = SQL_C_SLONG; SqlType = SQL_INTEGER; B.I32 = std::int32_t(V.Int); Ptr = &B.I32;
      break;
    case TValueKind::Int64:
      CType = SQL_C_SBIGINT; SqlType = SQL_BIGINT; B.I64 = V.Int; Ptr = &B.I64;
      break;
    case TValueKind::Double:
      CType = SQL_C_DOUBLE; SqlType = SQL_DOUBLE; B.Dbl = V.Dbl; Ptr = &B.Dbl;
      break;
    case TValueKind::Currency:
    case TValueKind::Decimal: {
      CType = SQL_C_CHAR; SqlType = SQL_NUMERIC;
      B.Ascii = (Kind == TValueKind::Currency && !Null ? CurrencyToText(V.Int) : V.Text).toLatin1();
      ColSize = SQLULEN(P.Size > 0 ? P.Size : 28);
      Digits = SQLSMALLINT(Kind == TValueKind::Currency ? 4 : std::max(V.Scale, 0));
      Ptr = B.Ascii.data();
      BufLen = B.Ascii.size();
      if (!Null) B.Ind = B.Ascii.size();
      break;
    }
    case TValueKind::Date: {
      CType = SQL_C_TYPE_DATE; SqlType = SQL_TYPE_DATE; ColSize = 10;
      int Y, M, D, Hh, Mi, S; unsigned Ns;
      DecodeDateTime(V.Dbl, Y, M, D, Hh, Mi, S, Ns);
      B.Date = {SQLSMALLINT(Y), SQLUSMALLINT(M), SQLUSMALLINT(D)};
      Ptr = &B.Date;
      break;
    }
    case TValueKind::Time: {
      // as text: the time structure has no room for the milliseconds
      CType = SQL_C_CHAR; SqlType = SQL_TYPE_TIME; ColSize = 12; Digits = 3;
      int Y, M, D, Hh, Mi, S; unsigned Ns;
      DecodeDateTime(V.Dbl, Y, M, D, Hh, Mi, S, Ns);
      B.Ascii = Null ? QByteArray()
                     : QStringLiteral("%1:%2:%3.%4")
                           .arg(ArgText(Hh, 2, 10, QLatin1Char('0')),
                                ArgText(Mi, 2, 10, QLatin1Char('0')),
                                ArgText(S, 2, 10, QLatin1Char('0')),
                                ArgText(Ns / 1000000u, 3, 10, QLatin1Char('0')))
                         .toLatin1();
      Ptr = B.Ascii.data();
      BufLen = B.Ascii.size();
      if (!Null) B.Ind = B.Ascii.size();
      break;
    }
    case TValueKind::DateTime: {
      CType = SQL_C_TYPE_TIMESTAMP; SqlType = SQL_TYPE_TIMESTAMP; ColSize = 23; Digits = 3;
      int Y, M, D, Hh, Mi, S; unsigned Ns;
      DecodeDateTime(V.Dbl, Y, M, D, Hh, Mi, S, Ns);
      B.Ts = {SQLSMALLINT(Y), SQLUSMALLINT(M), SQLUSMALLINT(D), SQLUSMALLINT(Hh), SQLUSMALLINT(Mi),
              SQLUSMALLINT(S), SQLUINTEGER(Ns)};
      Ptr = &B.Ts;
      break;
    }
    case TValueKind::DateTimeOffset:
      // as text with its zone, so that the server stores the instant it names
      // whatever its session's zone
      CType = SQL_C_CHAR; SqlType = SQL_VARCHAR;
      B.Ascii = Null ? QByteArray() : StampOffsetText(V.Dbl, int(V.Int)).toLatin1();
      Ptr = B.Ascii.data();
      BufLen = B.Ascii.size();
      ColSize = SQLULEN(std::max<qsizetype>(B.Ascii.size(), 1));
      if (!Null) B.Ind = B.Ascii.size();
      break;
    case TValueKind::Binary:
      CType = SQL_C_BINARY; SqlType = SQL_LONGVARBINARY;
      B.Bytes = V.Bytes;
      Ptr = B.Bytes.data();
      BufLen = B.Bytes.size();
      ColSize = SQLULEN(std::max<qsizetype>(B.Bytes.size(), 1));
      if (!Null) B.Ind = B.Bytes.size();
      break;
    case TValueKind::AnsiText:
    case TValueKind::WideText:
    case TValueKind::Null:
    default:
      CType = SQL_C_WCHAR; SqlType = SQL_WVARCHAR;
      B.Text = V.Text;
      Ptr = const_cast<char16_t*>(reinterpret_cast<const char16_t*>(B.Text.utf16()));
      BufLen = SQLLEN(B.Text.size()) * 2;
      ColSize = SQLULEN(std::max<qsizetype>({B.Text.size(), qsizetype(P.Size), 1}));
      if (!Null) B.Ind = BufLen;
      break;
    }
    SQLRETURN Rc = SQLBindParameter(H, SQLUSMALLINT(I + 1), SQL_PARAM_INPUT, CType, SqlType, ColSize, Digits,
                                    Ptr, BufLen, &B.Ind);
    if (!Ok(Rc))
      Conn.RaiseError(SQL_HANDLE_STMT, H, QStringLiteral("Cannot bind parameter %1").arg(I + 1));
  }
}

// Describes the columns of a result.
static std::vector<TColumn> DescribeColumns(SQLHSTMT H, SQLSMALLINT Count)
{
  std::vector<TColumn> Cols;
  for (SQLSMALLINT C = 1; C <= Count; ++C) {
    SQLWCHAR Name[512] = {};
    SQLSMALLINT NameLen = 0, Type = 0, Scale = 0, Nullable = 0;
    SQLULEN Size = 0;
    SQLDescribeColW(H, SQLUSMALLINT(C), Name, 511, &NameLen, &Type, &Size, &Scale, &Nullable);
    TColumn Col;
    Col.Name = FromW(Name, std::size_t(std::min<SQLSMALLINT>(NameLen, 511)));
    Col.SqlType = Type;
    Col.Size = std::int64_t(Size);
    Col.Scale = Scale;
    Col.Nullable = Nullable != SQL_NO_NULLS;
    Col.AutoIncrement = ColAttrNum(H, SQLUSMALLINT(C), SQL_DESC_AUTO_UNIQUE_VALUE) == SQL_TRUE;
    Col.BaseTable = ColAttrText(H, SQLUSMALLINT(C), SQL_DESC_BASE_TABLE_NAME);
    if (!Col.BaseTable.isEmpty())
      Col.BaseSchema = ColAttrText(H, SQLUSMALLINT(C), SQL_DESC_SCHEMA_NAME);
    Col.BaseColumn = ColAttrText(H, SQLUSMALLINT(C), SQL_DESC_BASE_COLUMN_NAME);
    Col.Kind = KindOfColumn(Type, Size, Scale);
    // the driver gives a stamp with a zone the plain stamp's code; its type name tells them apart
    if (Col.Kind == TValueKind::DateTime &&
        ColAttrText(H, SQLUSMALLINT(C), SQL_DESC_TYPE_NAME).compare(QLatin1String("timestamptz"), Qt::CaseInsensitive) == 0)
      Col.Kind = TValueKind::DateTimeOffset;
    const bool LongType = Type == SQL_LONGVARCHAR || Type == SQL_WLONGVARCHAR || Type == SQL_LONGVARBINARY;
    const bool TextLike = Col.Kind == TValueKind::AnsiText || Col.Kind == TValueKind::WideText;
    Col.Long = Col.Kind == TValueKind::Binary || LongType || (TextLike && (Size == 0 || Size > 1000));
    Cols.push_back(Col);
  }
  return Cols;
}

namespace {

// Sets of bound buffers a large result cycles through: the driver fills
// one while the rows of the others are stored. More than two let the fetching
// run on while the storing falls behind for a moment (on a busy machine a
// thread waits for a processor now and then).
constexpr int FetchSets = 4;

// Column-wise bound block of rows, in FetchSets sets. The buffers are left
// unfilled: a text column's block is up to a megabyte, and a short result
// touches only its first rows.
struct TBoundColumn {
  int Col = 0;
  SQLSMALLINT CType = 0;
  SQLLEN Width = 0;               // bytes per row
  std::unique_ptr<char[]> Data[FetchSets];
  std::unique_ptr<SQLLEN[]> Ind[FetchSets];
};

SQLLEN TextUnitsFor(const TColumn& C)
{
  // characters of the server may need two UTF-16 units each
  return SQLLEN(std::max<std::int64_t>(C.Size, 1)) * 2 + 1;
}

// Dates and times come as the driver's text: its date structures turn a
// value they cannot hold (infinity, years past 9999) into another date,
// while its text shows the damage ("0000-00-00").
constexpr SQLLEN DateTextWidth = 64;

}  // namespace

static bool ReadNumber(const char*& P, const char* E, int Digits, int& Out)
{
  Out = 0;
  const char* Start = P;
  while (P < E && *P >= '0' && *P <= '9' && (Digits == 0 || P - Start < Digits))
    Out = Out * 10 + (*P++ - '0');
  return P > Start && (Digits == 0 || P - Start == Digits) && P - Start <= 9;
}

static bool Skip(const char*& P, const char* E, char C)
{
  if (P >= E || *P != C)
    return false;
  ++P;
  return true;
}

// "HH:MM:SS[.fraction]" into a day fraction.
static bool ParseTimeText(const char*& P, const char* E, double& Out)
{
  int H = 0, Mi = 0, S = 0;
  if (!ReadNumber(P, E, 2, H) || !Skip(P, E, ':') || !ReadNumber(P, E, 2, Mi) || !Skip(P, E, ':') ||
      !ReadNumber(P, E, 2, S) || H > 24 || Mi > 59 || S > 60)
    return false;
  unsigned Nanos = 0;
  if (Skip(P, E, '.')) {
    unsigned Scale = 100000000;
    for (; P < E && *P >= '0' && *P <= '9'; ++P, Scale /= 10)
      Nanos += unsigned(*P - '0') * Scale;
  }
  Out = EncodeTime(H, Mi, S, Nanos);
  return true;
}

// Days from 1899-12-30 to a date of the proleptic Gregorian calendar; false
// for no such date. The platform's calendar counts the years 1-9999; QDate
// the rare years before Christ and after 9999 that the server also keeps.
static bool DaysOfDate(int Y, int M, int D, std::int64_t& Days)
{
  if (Y >= 1 && Y <= 9999) {
    TDateTime Date;
    if (!TryEncodeDate(Word(Y), Word(M), Word(D), Date))
      return false;
    Days = std::int64_t(double(Date));
    return true;
  }
  const QDate Date(Y, M, D);
  if (!Date.isValid())
    return false;
  Days = Date.toJulianDay() - JulianDayOf18991230;
  return true;
}

// The driver's text of a date, time or date-time ("2024-02-29 13:45:10.25",
// "0044-03-15 BC", a zone offset after a time) as a TDateTime.
static bool ParseDateTimeText(const char* P, std::size_t Len, TValueKind Kind, double& Out, int* Zone = nullptr)
{
  const char* E = P + Len;
  if (Kind == TValueKind::Time)
    return ParseTimeText(P, E, Out);
  int Y = 0, M = 0, D = 0;
  if (!ReadNumber(P, E, 0, Y) || !Skip(P, E, '-') || !ReadNumber(P, E, 2, M) || !Skip(P, E, '-') ||
      !ReadNumber(P, E, 2, D))
    return false;
  double Time = 0;
  if ((Kind == TValueKind::DateTime || Kind == TValueKind::DateTimeOffset) && E - P > 1 && *P == ' ' &&
      P[1] >= '0' && P[1] <= '9') {
    ++P;
    if (!ParseTimeText(P, E, Time))
      return false;
  }
  if (P < E && (*P == '+' || *P == '-')) {
    // "+HH", "+HH:MM" or "+HH:MM:SS"; the time shown is already the zone's.
    // A zone's seconds (local mean times of the distant past) are dropped:
    // the wall clock the server shows is kept as it is.
    const bool Minus = *P++ == '-';
    int ZH = 0, ZM = 0, ZS = 0;
    if (!ReadNumber(P, E, 2, ZH) || ZH > 15)
      return false;
    if (Skip(P, E, ':') && (!ReadNumber(P, E, 2, ZM) || ZM > 59))
      return false;
    if (Skip(P, E, ':') && (!ReadNumber(P, E, 2, ZS) || ZS > 59))
      return false;
    if (Zone)
      *Zone = (Minus ? -1 : 1) * (ZH * 60 + ZM);
  }
  if (E - P == 3 && std::memcmp(P, " BC", 3) == 0) {
    Y = -Y;   // QDate counts 1 BC as year -1, as the server writes it
    P = E;
  }
  if (P != E)
    return false;
  std::int64_t Days = 0;
  if (!DaysOfDate(Y, M, D, Days))
    return false;
  Out = Combine(double(Days), Time);
  return true;
}

// A column's cell as the driver's narrow text: numbers, booleans, dates.
static void StoreCharCell(TRowStore& Store, int Row, int Col, const char* P, std::size_t Len)
{
  const TColumn& C = Store.Column(Col);
  switch (C.Kind) {
  case TValueKind::Currency: {
    std::int64_t Scaled = 0;
    if (Len == 3 && std::memcmp(P, "NaN", 3) == 0)
      Scaled = CurrencyNaN;
    else if (!ParseCurrencyUnits(P, P + Len, Scaled))
      throw EDatabaseError(QStringLiteral("Field '%1' holds a number the program cannot represent: %2")
                             .arg(C.Name, QString::fromLatin1(P, qsizetype(Len))));
    Store.SetIntFast(Row, Col, Scaled);
    break;
  }
  case TValueKind::Boolean:
    Store.SetIntFast(Row, Col, Len > 0 && (P[0] == '1' || P[0] == 't' || P[0] == 'T'));
    break;
  case TValueKind::Date:
  case TValueKind::Time:
  case TValueKind::DateTime:
  case TValueKind::DateTimeOffset: {
    double V = 0;
    int Zone = ZoneOfSession;
    if (!ParseDateTimeText(P, Len, C.Kind, V, &Zone))
      throw EDatabaseError(QStringLiteral("Field '%1' holds a date the program cannot represent: %2")
                             .arg(C.Name, QString::fromLatin1(P, qsizetype(Len))));
    if (C.Kind == TValueKind::DateTimeOffset)
      Store.SetStampOffsetFast(Row, Col, V, Zone);
    else
      Store.SetDoubleFast(Row, Col, V);
    break;
  }
  default: Store.SetAsciiFast(Row, Col, P, Len); break;
  }
}

// A bound text cell that the driver could not give whole: it is read again
// with SQLGetData.
static bool CellCutShort(const TBoundColumn& B, SQLLEN Ind)
{
  if (B.CType != SQL_C_CHAR && B.CType != SQL_C_WCHAR)
    return false;
  const SQLLEN Terminator = B.CType == SQL_C_WCHAR ? 2 : 1;
  return Ind == SQL_NO_TOTAL || Ind > B.Width - Terminator;
}

// Stores a bound cell; false when the driver had more than the width holds.
static bool StoreBound(TRowStore& Store, int Row, const TBoundColumn& B, int Set, std::size_t I)
{
  const SQLLEN Ind = B.Ind[Set][I];
  if (Ind == SQL_NULL_DATA) {
    Store.SetNullFast(Row, B.Col);
    return true;
  }
  if (CellCutShort(B, Ind))
    return false;
  const char* P = B.Data[Set].get() + I * std::size_t(B.Width);
  switch (B.CType) {
  case SQL_C_SLONG: Store.SetIntFast(Row, B.Col, *reinterpret_cast<const std::int32_t*>(P)); break;
  case SQL_C_SBIGINT: Store.SetIntFast(Row, B.Col, *reinterpret_cast<const std::int64_t*>(P)); break;
  case SQL_C_DOUBLE: Store.SetDoubleFast(Row, B.Col, *reinterpret_cast<const double*>(P)); break;
  case SQL_C_CHAR: StoreCharCell(Store, Row, B.Col, P, std::size_t(Ind)); break;
  case SQL_C_WCHAR:
    Store.SetTextFast(Row, B.Col, reinterpret_cast<const char16_t*>(P), std::size_t(Ind) / 2);
    break;
  }
  return true;
}

namespace {

// Reads single cells of the current rowset with SQLGetData: the long columns,
// and bound cells longer than the width the driver announced. One buffer
// serves every piece of every cell.
class TCellReader {
public:
  TCellReader(TConnection& Conn, SQLHSTMT H) : FConn(Conn), FH(H) {}

  void Position(SQLULEN RowInBlock)
  {
    if (!Ok(SQLSetPos(FH, SQLSETPOSIROW(RowInBlock + 1), SQL_POSITION, SQL_LOCK_NO_CHANGE)))
      FConn.RaiseError(SQL_HANDLE_STMT, FH, QStringLiteral("Cannot position on a fetched row"));
  }

  void Read(TRowStore& Store, int Row, int Col)
  {
    const TColumn& C = Store.Column(Col);
    const bool Binary = C.Kind == TValueKind::Binary;
    const SQLSMALLINT CType = Binary ? SQL_C_BINARY : SQL_C_WCHAR;
    const std::size_t Room = Binary ? PieceBytes : PieceBytes - 2;
    if (!FPiece)
      FPiece.reset(new char[PieceBytes]);   // written by the driver before it is read
    FBytes.clear();
    for (bool First = true;; First = false) {
      SQLLEN Ind = 0;
      const SQLRETURN Rc = SQLGetData(FH, SQLUSMALLINT(Col + 1), CType, FPiece.get(), SQLLEN(PieceBytes), &Ind);
      if (Rc == SQL_NO_DATA)
        break;
      if (!Ok(Rc))
        FConn.RaiseError(SQL_HANDLE_STMT, FH, QStringLiteral("Cannot read column %1").arg(C.Name));
      if (Ind == SQL_NULL_DATA) {
        Store.SetNullFast(Row, Col);
        if (Binary)
          Store.SetValue(Row, Col, TValue());
        return;
      }
      const bool Whole = Rc == SQL_SUCCESS && Ind != SQL_NO_TOTAL && std::size_t(Ind) <= Room;
      const std::size_t Got = Whole ? std::size_t(Ind) : Room;
      if (First && Whole)   // the common case: one piece, stored from the buffer
        return StorePiece(Store, Row, Col, FPiece.get(), Got);
      FBytes.append(FPiece.get(), qsizetype(Got));
      if (Whole)
        break;
    }
    StorePiece(Store, Row, Col, FBytes.constData(), std::size_t(FBytes.size()));
  }

private:
  static constexpr std::size_t PieceBytes = 32768;

  static void StorePiece(TRowStore& Store, int Row, int Col, const char* P, std::size_t Bytes)
  {
    const TColumn& C = Store.Column(Col);
    if (C.Kind == TValueKind::Binary)
      return Store.SetValue(Row, Col, TValue::FromBytes(QByteArray(P, qsizetype(Bytes))));
    const auto* Text = reinterpret_cast<const char16_t*>(P);
    const std::size_t Units = Bytes / 2;
    if (C.Kind == TValueKind::AnsiText || C.Kind == TValueKind::WideText || C.Kind == TValueKind::Decimal)
      return Store.SetTextFast(Row, Col, Text, Units);
    const QByteArray Narrow = QStringView(Text, qsizetype(Units)).toLatin1();
    StoreCharCell(Store, Row, Col, Narrow.constData(), std::size_t(Narrow.size()));
  }

  TConnection& FConn;
  SQLHSTMT FH;
  std::unique_ptr<char[]> FPiece;
  QByteArray FBytes;
};

}  // namespace

// Long texts are bound this wide (UTF-16 units): most notes and comments
// fit and come with their block; the longer ones are read again whole.
constexpr SQLLEN LongTextBindUnits = 256;

// The bound columns, all but the binary ones, with their C types and widths.
static std::vector<TBoundColumn> BoundColumns(const TRowStore& Store)
{
  std::vector<TBoundColumn> Bound;
  for (int C = 0; C < Store.ColumnCount(); ++C) {
    const TColumn& Col = Store.Column(C);
    if (Col.Kind == TValueKind::Binary)
      continue;
    TBoundColumn B;
    B.Col = C;
    switch (Col.Kind) {
    // fixed-size kinds are laid out by the size of their C type
    case TValueKind::Int32: B.CType = SQL_C_SLONG; B.Width = 4; break;
    case TValueKind::Int64: B.CType = SQL_C_SBIGINT; B.Width = 8; break;
    case TValueKind::Double: B.CType = SQL_C_DOUBLE; B.Width = 8; break;
    case TValueKind::Date:
    case TValueKind::Time:
    case TValueKind::DateTime:
    case TValueKind::DateTimeOffset: B.CType = SQL_C_CHAR; B.Width = DateTextWidth; break;
    case TValueKind::Boolean:
    case TValueKind::Currency:
    case TValueKind::Decimal: B.CType = SQL_C_CHAR; B.Width = 64; break;
    default: B.CType = SQL_C_WCHAR; B.Width = (Col.Long ? LongTextBindUnits : TextUnitsFor(Col)) * 2; break;
    }
    Bound.push_back(std::move(B));
  }
  return Bound;
}

// Buffers for one set of the bound columns, once.
static void AllocateSet(std::vector<TBoundColumn>& Bound, int Set, SQLULEN Block)
{
  for (TBoundColumn& B : Bound) {
    if (B.Data[Set])
      continue;
    B.Data[Set].reset(new char[std::size_t(B.Width) * Block]);
    B.Ind[Set].reset(new SQLLEN[Block]);
  }
}

// Points the driver at one set of the bound columns for the next fetch.
static bool BindSet(SQLHSTMT H, std::vector<TBoundColumn>& Bound, int Set)
{
  for (TBoundColumn& B : Bound)
    if (!Ok(SQLBindCol(H, SQLUSMALLINT(B.Col + 1), B.CType, B.Data[Set].get(), B.Width, B.Ind[Set].get())))
      return false;
  return true;
}

namespace {

// One fetch's rows, in one set of the bound columns.
struct TFetchedBlock {
  int Set = 0;
  SQLRETURN Rc = SQL_SUCCESS;
  SQLULEN Rows = 0;
  bool NeedsHandle = false;   // cells to read with SQLGetData on this rowset
};

// Fetches one block into a set; a failed binding reads as a failed fetch.
TFetchedBlock FetchInto(SQLHSTMT H, std::vector<TBoundColumn>& Bound, int Set, const SQLULEN& Fetched,
                        bool AnyBinary)
{
  TFetchedBlock Block;
  Block.Set = Set;
  Block.Rc = BindSet(H, Bound, Set) ? SQLFetch(H) : SQL_ERROR;
  if (!Ok(Block.Rc))
    return Block;
  Block.Rows = Fetched;
  Block.NeedsHandle = AnyBinary;
  for (const TBoundColumn& B : Bound)
    for (SQLULEN I = 0; I < Block.Rows && !Block.NeedsHandle; ++I)
      Block.NeedsHandle = B.Ind[Set][I] != SQL_NULL_DATA && CellCutShort(B, B.Ind[Set][I]);
  return Block;
}

// Fetches the blocks after the first on a thread of its own while the
// caller stores the block before, so that storing hides behind the driver
// and the server. A block with cells to read through the statement handle
// holds the fetching back until the caller has stored it.
class TFetchAhead {
public:
  TFetchAhead(SQLHSTMT H, std::vector<TBoundColumn>& Bound, const SQLULEN& Fetched, bool AnyBinary)
    : FThread([this, H, &Bound, &Fetched, AnyBinary] { Run(H, Bound, Fetched, AnyBinary); })
  {
  }
  ~TFetchAhead()
  {
    {
      std::lock_guard<std::mutex> Lock(FMutex);
      FStop = true;
    }
    FChanged.notify_all();
    FThread.join();
  }
  TFetchAhead(const TFetchAhead&) = delete;
  TFetchAhead& operator=(const TFetchAhead&) = delete;

  TFetchedBlock Next()
  {
    std::unique_lock<std::mutex> Lock(FMutex);
    FChanged.wait(Lock, [this] { return !FReady.empty(); });
    TFetchedBlock Block = FReady.front();
    FReady.pop_front();
    return Block;
  }
  // The rows of Block are stored: its set may be filled again.
  void Stored(const TFetchedBlock& Block)
  {
    {
      std::lock_guard<std::mutex> Lock(FMutex);
      FFree[Block.Set] = true;
    }
    FChanged.notify_all();
  }

private:
  // Waits until Set is free; false when the caller stops.
  bool WaitFree(int Set)
  {
    std::unique_lock<std::mutex> Lock(FMutex);
    FChanged.wait(Lock, [&] { return FFree[Set] || FStop; });
    return !FStop;
  }
  void Run(SQLHSTMT H, std::vector<TBoundColumn>& Bound, const SQLULEN& Fetched, bool AnyBinary)
  {
    for (int Set = 1;; Set = (Set + 1) % FetchSets) {   // the caller stores the first block from set 0
      if (!WaitFree(Set))
        return;
      {
        std::lock_guard<std::mutex> Lock(FMutex);
        FFree[Set] = false;
      }
      const TFetchedBlock Block = FetchInto(H, Bound, Set, Fetched, AnyBinary);
      {
        std::lock_guard<std::mutex> Lock(FMutex);
        FReady.push_back(Block);
      }
      FChanged.notify_all();
      if (!Ok(Block.Rc))
        return;
      if (Block.NeedsHandle && !WaitFree(Set))
        return;
    }
  }

  std::mutex FMutex;
  std::condition_variable FChanged;
  std::deque<TFetchedBlock> FReady;
  // the caller holds set 0 with the first block; the others are free
  std::array<bool, FetchSets> FFree = [] {
    std::array<bool, FetchSets> Free{};
    Free.fill(true);
    Free[0] = false;
    return Free;
  }();
  bool FStop = false;
  std::thread FThread;   // last: it starts once the rest is ready
};

}  // namespace

// Fetches in blocks of bound rows; binary cells and cells the binding could
// not hold whole are read one by one with SQLGetData.
static std::unique_ptr<TRowStore> FetchAll(TConnection& Conn, SQLHSTMT H, SQLSMALLINT ColCount,
                                           const TRowsStored& OnStored)
{
  auto Store = std::make_unique<TRowStore>(DescribeColumns(H, ColCount));
  const int N = Store->ColumnCount();
  std::vector<char> ReadCol(std::size_t(N), 0);   // per row: columns read one by one
  bool AnyBinary = false;
  for (int C = 0; C < N; ++C)
    AnyBinary = AnyBinary || Store->Column(C).Kind == TValueKind::Binary;
  const SQLULEN Block = FetchBlockRows;
  SQLULEN Fetched = 0;
  SQLSetStmtAttr(H, SQL_ATTR_ROW_BIND_TYPE, reinterpret_cast<SQLPOINTER>(SQL_BIND_BY_COLUMN), 0);
  SQLSetStmtAttr(H, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(Block), 0);
  SQLSetStmtAttr(H, SQL_ATTR_ROWS_FETCHED_PTR, &Fetched, 0);
  std::vector<TBoundColumn> Bound = BoundColumns(*Store);
  AllocateSet(Bound, 0, Block);
  TCellReader Reader(Conn, H);
  SQLLEN Expected = 0;
  if (Ok(SQLRowCount(H, &Expected)) && Expected > 0)
    Store->ReserveRows(int(std::min<SQLLEN>(Expected, INT32_MAX / 2)));
  // Column by column: each column's values and indicators are read in
  // order, and a column's kind is decided once a block.
  const auto StoreBlock = [&](const TFetchedBlock& Fetch) {
    const int First = Store->AppendRows(int(Fetch.Rows));   // Null until stored
    bool Partial = AnyBinary;
    for (const TBoundColumn& B : Bound)
      for (SQLULEN I = 0; I < Fetch.Rows; ++I)
        if (!StoreBound(*Store, First + int(I), B, Fetch.Set, I))
          Partial = true;
    if (!Partial)
      return First;
    for (SQLULEN I = 0; I < Fetch.Rows; ++I) {
      bool Read = AnyBinary;
      for (const TBoundColumn& B : Bound) {
        const SQLLEN Ind = B.Ind[Fetch.Set][I];
        ReadCol[std::size_t(B.Col)] = Ind != SQL_NULL_DATA && CellCutShort(B, Ind);
        Read = Read || ReadCol[std::size_t(B.Col)];
      }
      if (!Read)
        continue;
      Reader.Position(I);
      for (int C = 0; C < N; ++C)   // in column order, as SQLGetData wants
        if (Store->Column(C).Kind == TValueKind::Binary || ReadCol[std::size_t(C)])
          Reader.Read(*Store, First + int(I), C);
    }
    return First;
  };
  const auto Tell = [&](int First, const TFetchedBlock& Fetch) {
    if (OnStored && Fetch.Rows > 0)
      OnStored(*Store, First, int(Fetch.Rows));
  };
  const auto Check = [&](const TFetchedBlock& Fetch) {
    if (Fetch.Rc != SQL_NO_DATA && !Ok(Fetch.Rc))
      Conn.RaiseError(SQL_HANDLE_STMT, H, QStringLiteral("Fetch failed"));
    return Fetch.Rc != SQL_NO_DATA;
  };
  // A result shorter than a block, the common case, needs no second thread.
  TFetchedBlock Fetch = FetchInto(H, Bound, 0, Fetched, AnyBinary);
  while (Check(Fetch) && Fetch.Rows < Block) {
    Tell(StoreBlock(Fetch), Fetch);
    Fetch = FetchInto(H, Bound, 0, Fetched, AnyBinary);
  }
  if (Fetch.Rc != SQL_NO_DATA) {
    TFetchedBlock End;
    {
      for (int Set = 1; Set < FetchSets; ++Set)
        AllocateSet(Bound, Set, Block);
      std::optional<TFetchAhead> Ahead;
      if (!Fetch.NeedsHandle)
        Ahead.emplace(H, Bound, Fetched, AnyBinary);
      const int First = StoreBlock(Fetch);
      if (!Ahead)
        Ahead.emplace(H, Bound, Fetched, AnyBinary);
      Ahead->Stored(Fetch);
      Tell(First, Fetch);
      for (;;) {
        const TFetchedBlock Next = Ahead->Next();
        if (!Ok(Next.Rc)) {
          End = Next;
          break;
        }
        const int NextFirst = StoreBlock(Next);
        Ahead->Stored(Next);
        Tell(NextFirst, Next);   // while the next block is fetched
      }
    }
    Check(End);   // the fetching thread is gone: the handle is ours again
  }
  Store->ShrinkToFit();
  return Store;
}

// The driver gives a stamp with a zone as the wall clock of the session's
// zone and drops the zone: the offset that zone keeps at each wall clock is
// asked of the zone's rules (the server's zone names are the IANA ones), or,
// for a zone given as a fixed offset, of the server.
void TConnection::GiveSessionZone(TRowStore& Store)
{
  std::vector<int> Cols;
  for (int C = 0; C < Store.ColumnCount(); ++C)
    if (Store.Column(C).Kind == TValueKind::DateTimeOffset && Store.RowCount() > 0)
      Cols.push_back(C);
  if (Cols.empty())
    return;
  const std::unique_ptr<TRowStore> Name =
    Execute(QStringLiteral("select current_setting('TimeZone'), extract(timezone from now())::int4"), {});
  const QTimeZone Zone(Name->Value(0, 0).Text.toUtf8());
  const int Fixed = int(Name->Value(0, 1).Int / 60);
  for (int C : Cols)
    for (int Row = 0; Row < Store.RowCount(); ++Row) {
      if (Store.IsNull(Row, C) || Store.ZoneAt(Row, C) != ZoneOfSession)
        continue;
      const double Wall = Store.WallClockAt(Row, C);
      int Minutes = Fixed;
      if (Zone.isValid()) {
        int Y, M, D, H, Mi, S;
        unsigned Ns;
        DecodeDateTime(Wall, Y, M, D, H, Mi, S, Ns);
        const QDateTime Local(QDate(Y, M, D), QTime(H, Mi, S, int(Ns / 1000000u)), Zone);
        Minutes = Local.offsetFromUtc() / 60;
      }
      Store.SetStampOffsetFast(Row, C, Wall, Minutes);
    }
}

bool WriteGuardOn() { return qEnvironmentVariable("VELMORA_WRITE_GUARD") == QLatin1String("1"); }

Q_LOGGING_CATEGORY(WriteGuardCategory, "velmora.writeguard")

void ReportWriteOutsideTransaction(const QString& Sql)
{
  if (!WriteGuardOn())
    return;
  qCCritical(WriteGuardCategory, "A write reached the driver outside a transaction: %s", qUtf8Printable(Sql));
  const QCoreApplication* App = QCoreApplication::instance();
  if (!App || !App->property(WriteGuardHarnessProperty).toBool())
    std::abort();
}

// A statement of the connection's own, with no answer.
void TConnection::ExecDirect(const QString& Sql, const QString& Context)
{
  TStmtGuard Stmt;
  if (!Ok(SQLAllocHandle(SQL_HANDLE_STMT, FDbc, &Stmt.H)))
    RaiseError(SQL_HANDLE_DBC, FDbc, QStringLiteral("Cannot allocate a statement"));
  const SQLRETURN Rc = SQLExecDirectW(Stmt.H, const_cast<SQLWCHAR*>(W(Sql)), SQL_NTS);
  if (Rc != SQL_NO_DATA && !Ok(Rc))
    RaiseError(SQL_HANDLE_STMT, Stmt.H, Context);
}

std::unique_ptr<TRowStore> TConnection::Execute(const QString& OdbcSql, const std::vector<TParam>& Params,
                                                std::int64_t* RowsAffected, const TRowsStored& OnStored)
{
  CheckConnected(FConnected);
  if (RowsAffected)
    *RowsAffected = -1;
  if (FInTransaction)
    return ExecuteStatement(OdbcSql, Params, RowsAffected, OnStored);
  // Outside a transaction the server refuses every write. Set once, before
  // the first statement outside one; a transaction of ours says it writes.
  if (!FSessionReadOnly) {
    ExecDirect(QStringLiteral("SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY"),
               QStringLiteral("The session mode cannot be set"));
    FSessionReadOnly = true;
  }
  try {
    return ExecuteStatement(OdbcSql, Params, RowsAffected, OnStored);
  } catch (const EConnectionLost&) {
    throw;
  } catch (const EOleException& E) {
    // "cannot execute ... in a read-only transaction"
    if (E.SqlState() != QLatin1String("25006"))
      throw;
    ReportWriteOutsideTransaction(OdbcSql);
    throw EWriteOutsideTransaction(E, OdbcSql);
  }
}

// The write trace of the test build: with VELMORA_WRITE_TRACE naming a
// file, each INSERT, UPDATE or DELETE the server carried out is appended
// to it as "login<TAB>statement on one line", so that each group's rights can be
// derived from what its forms write (tests/db/ClientWrites.txt).
static void TraceWrite(SQLHDBC Dbc, const QString& Sql)
{
  static const QString Path = qEnvironmentVariable("VELMORA_WRITE_TRACE");
  if (Path.isEmpty())
    return;
  static const QRegularExpression Write(QStringLiteral("^\\s*(insert|update|delete|with)\\b"),
                                        QRegularExpression::CaseInsensitiveOption);
  if (!Write.match(Sql).hasMatch())
    return;
  SQLWCHAR User[256] = {};
  SQLSMALLINT Length = 0;
  SQLGetInfoW(Dbc, SQL_USER_NAME, User, sizeof User, &Length);
  QString Line = QString::fromUtf16(reinterpret_cast<const char16_t*>(User), Length / SQLSMALLINT(sizeof(SQLWCHAR)));
  Line += u'\t' + QString(Sql).replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" ")) + u'\n';
  static std::mutex Lock;
  const std::lock_guard<std::mutex> Hold(Lock);
  QFile File(Path);
  if (File.open(QIODevice::Append | QIODevice::Text))
    File.write(Line.toUtf8());
}

std::unique_ptr<TRowStore> TConnection::ExecuteOrUndo(const QString& OdbcSql, const std::vector<TParam>& Params,
                                                      const std::function<bool(const TRowStore*)>& Keep)
{
  CheckConnected(FConnected);
  if (!FInTransaction)
    throw EOleException(QStringLiteral("No transaction is active"));
  const QString Context = QStringLiteral("The statement failed");
  ExecDirect(QStringLiteral("SAVEPOINT velmora_undo"), Context);
  const bool WasFailed = FTransactionFailed;
  const QString Failure = FFailure;
  const auto Undo = [&] {
    ExecDirect(QStringLiteral("ROLLBACK TO SAVEPOINT velmora_undo"), Context);
    FTransactionFailed = WasFailed;
    FFailure = Failure;
  };
  std::unique_ptr<TRowStore> Rows;
  try {
    Rows = ExecuteStatement(OdbcSql, Params, nullptr, {});
  } catch (const EConnectionLost&) {
    throw;
  } catch (const EOleException&) {
    Undo();
    throw;
  }
  if (!Keep(Rows.get())) {
    Undo();
    return nullptr;
  }
  ExecDirect(QStringLiteral("RELEASE SAVEPOINT velmora_undo"), Context);
  return Rows;
}

void* TConnection::TakePrepared(const QString& Sql)
{
  for (auto It = FPrepared.begin(); It != FPrepared.end(); ++It)
    if (It->Sql == Sql) {
      SQLHSTMT H = It->Handle;
      FPrepared.erase(It);
      // What the last run left: its cursor, its columns' buffers, its
      // parameters' buffers (all gone with that run).
      SQLFreeStmt(H, SQL_CLOSE);
      SQLFreeStmt(H, SQL_UNBIND);
      SQLFreeStmt(H, SQL_RESET_PARAMS);
      return H;
    }
  return nullptr;
}

void TConnection::KeepPrepared(const QString& Sql, void* Handle)
{
  constexpr std::size_t Kept = 8;
  if (FPrepared.size() >= Kept) {
    SQLFreeHandle(SQL_HANDLE_STMT, FPrepared.front().Handle);
    FPrepared.erase(FPrepared.begin());
  }
  // The count of fetched rows pointed into the run that ended.
  SQLSetStmtAttr(Handle, SQL_ATTR_ROWS_FETCHED_PTR, nullptr, 0);
  FPrepared.push_back({Sql, Handle});
}

void TConnection::DropPrepared()
{
  for (const TPrepared& P : FPrepared) {
    SQLFreeStmt(P.Handle, SQL_CLOSE);
    SQLFreeHandle(SQL_HANDLE_STMT, P.Handle);
  }
  FPrepared.clear();
}

std::unique_ptr<TRowStore> TConnection::ExecuteStatement(const QString& OdbcSql, const std::vector<TParam>& Params,
                                                         std::int64_t* RowsAffected, const TRowsStored& OnStored)
{
  TStmtGuard Stmt;
  // Kept for the next run only when this one ran well (declared after the
  // guard: it takes the handle back before the guard would free it).
  const bool Keep = FInTransaction && !Params.empty();
  bool RanWell = false;
  const ScopeExit Back([&] {
    if (Keep && RanWell && Stmt.H) {
      KeepPrepared(OdbcSql, Stmt.H);
      Stmt.H = SQL_NULL_HSTMT;
    }
  });
  const bool Prepared = Keep && (Stmt.H = TakePrepared(OdbcSql)) != SQL_NULL_HSTMT;
  if (!Prepared && !Ok(SQLAllocHandle(SQL_HANDLE_STMT, FDbc, &Stmt.H)))
    RaiseError(SQL_HANDLE_DBC, FDbc, QStringLiteral("Cannot allocate a statement"));
  std::vector<TParamBuffer> Bufs;
  SQLRETURN Rc;
  if (Params.empty()) {
    Rc = SQLExecDirectW(Stmt.H, const_cast<SQLWCHAR*>(W(OdbcSql)), SQL_NTS);
  } else {
    if (!Prepared && !Ok(SQLPrepareW(Stmt.H, const_cast<SQLWCHAR*>(W(OdbcSql)), SQL_NTS)))
      RaiseError(SQL_HANDLE_STMT, Stmt.H, QStringLiteral("Cannot prepare the statement"));
    BindParams(*this, Stmt.H, Params, Bufs);
    Rc = SQLExecute(Stmt.H);
  }
  if (Rc != SQL_NO_DATA && !Ok(Rc))
    RaiseError(SQL_HANDLE_STMT, Stmt.H, QStringLiteral("The statement failed"));
  TraceWrite(FDbc, OdbcSql);
  // The first result that has columns is the answer; a batch may start with
  // statements that return none.
  for (;;) {
    SQLSMALLINT Cols = 0;
    SQLNumResultCols(Stmt.H, &Cols);
    // An UPDATE or DELETE ... RETURNING that met no row ends with
    // SQL_NO_DATA and leaves no cursor to fetch from: its answer is empty.
    if (Cols > 0 && Rc == SQL_NO_DATA) {
      RanWell = true;
      return std::make_unique<TRowStore>(DescribeColumns(Stmt.H, Cols));
    }
    if (Cols > 0) {
      std::unique_ptr<TRowStore> Store = FetchAll(*this, Stmt.H, Cols, OnStored);
      GiveSessionZone(*Store);
      RanWell = true;
      return Store;
    }
    if (RowsAffected) {
      SQLLEN N = -1;
      if (Ok(SQLRowCount(Stmt.H, &N)))
        *RowsAffected = N;
    }
    Rc = SQLMoreResults(Stmt.H);
    if (Rc == SQL_NO_DATA)
      break;
    if (!Ok(Rc))
      RaiseError(SQL_HANDLE_STMT, Stmt.H, QStringLiteral("The statement failed"));
  }
  RanWell = true;
  return nullptr;
}

}  // namespace odbc
