// FontLookups.cpp: reading the substitution (GSUB) and positioning (GPOS)
// tables far enough to know which glyphs their default lookups start at.
#include "platform/gui/FontLookups.h"

#include <QByteArray>
#include <QHash>

#include <algorithm>
#include <array>
#include <deque>
#include <mutex>

namespace {

constexpr quint32 Tag(const char (&S)[5])
{
  return quint32(uchar(S[0])) << 24 | quint32(uchar(S[1])) << 16 | quint32(uchar(S[2])) << 8 | quint32(uchar(S[3]));
}

// The features the shaper turns on by itself for left-to-right text of the
// default scripts; "kern" only when the font asks for kerning.
bool DefaultFeature(quint32 T, bool Kerning)
{
  static constexpr std::array Tags = {Tag("abvm"), Tag("blwm"), Tag("ccmp"), Tag("locl"), Tag("mark"), Tag("mkmk"),
                                      Tag("rlig"), Tag("calt"), Tag("clig"), Tag("curs"), Tag("dist"), Tag("liga"),
                                      Tag("rclt"), Tag("rand"), Tag("rvrn"), Tag("ltra"), Tag("ltrm")};
  if (T == Tag("kern"))
    return Kerning;
  return std::find(Tags.begin(), Tags.end(), T) != Tags.end();
}

// Big-endian reads that fail, rather than read past the table, on a bad offset.
struct TReader {
  explicit TReader(const QByteArray& A) : D(reinterpret_cast<const uchar*>(A.constData())), N(A.size()) {}
  const uchar* D;
  qsizetype N;
  bool Bad = false;
  quint16 U16(qsizetype At)
  {
    if (At < 0 || At + 2 > N) {
      Bad = true;
      return 0;
    }
    return quint16(D[At] << 8 | D[At + 1]);
  }
  quint32 U32(qsizetype At) { return quint32(U16(At)) << 16 | U16(At + 2); }
};

// One of the two layout tables: marks every glyph of the coverage tables of
// the lookups its default features reach, nested lookups included.
class TLayoutTable {
public:
  TLayoutTable(const QByteArray& Data, bool Positioning, bool Kerning, std::vector<bool>& ActsOn)
      : R(Data), FPositioning(Positioning), FKerning(Kerning), FActsOn(ActsOn)
  {
  }

  bool Read()
  {
    if (R.N == 0)
      return true;   // no table: nothing to apply
    if (R.U16(0) != 1 || R.Bad)
      return false;
    if (R.U16(2) >= 1 && R.U32(10) != 0)
      return false;   // features that vary with the font's axes
    const qsizetype Scripts = R.U16(4), Features = R.U16(6);
    FLookups = R.U16(8);
    FVisited.assign(R.U16(FLookups), false);
    for (int S = 0, SN = R.U16(Scripts); S < SN && !R.Bad; ++S) {
      const qsizetype Script = Scripts + R.U16(Scripts + 2 + S * 6 + 4);
      if (const quint16 Default = R.U16(Script))
        LangSys(Script + Default, Features);
      for (int L = 0, LN = R.U16(Script + 2); L < LN && !R.Bad; ++L)
        LangSys(Script + R.U16(Script + 4 + L * 6 + 4), Features);
    }
    while (!FQueue.empty() && !R.Bad) {
      const quint16 Index = FQueue.front();
      FQueue.pop_front();
      Lookup(Index);
    }
    return !R.Bad;
  }

  // Whether the table has the feature at all, under any script.
  static bool HasFeature(const QByteArray& Data, quint32 Wanted)
  {
    TReader T(Data);
    if (Data.isEmpty())
      return false;
    const qsizetype Features = T.U16(6);
    for (int F = 0, FN = T.U16(Features); F < FN && !T.Bad; ++F)
      if (T.U32(Features + 2 + F * 6) == Wanted)
        return true;
    return false;
  }

private:
  void LangSys(qsizetype At, qsizetype Features)
  {
    if (const quint16 Required = R.U16(At + 2); Required != 0xFFFF)
      Feature(Features, Required);
    for (int I = 0, IN = R.U16(At + 4); I < IN && !R.Bad; ++I) {
      const quint16 Index = R.U16(At + 6 + I * 2);
      if (Index >= R.U16(Features)) {
        R.Bad = true;
        return;
      }
      if (DefaultFeature(R.U32(Features + 2 + Index * 6), FKerning))
        Feature(Features, Index);
    }
  }

  void Feature(qsizetype Features, quint16 Index)
  {
    if (Index >= R.U16(Features)) {
      R.Bad = true;
      return;
    }
    const qsizetype At = Features + R.U16(Features + 2 + Index * 6 + 4);
    for (int L = 0, LN = R.U16(At + 2); L < LN && !R.Bad; ++L)
      Enqueue(R.U16(At + 4 + L * 2));
  }

  void Enqueue(quint16 Index)
  {
    if (Index >= FVisited.size()) {
      R.Bad = true;
      return;
    }
    if (!FVisited[Index]) {
      FVisited[Index] = true;
      FQueue.push_back(Index);
    }
  }

  void Lookup(quint16 Index)
  {
    const qsizetype At = FLookups + R.U16(FLookups + 2 + Index * 2);
    const quint16 Type = R.U16(At);
    for (int S = 0, SN = R.U16(At + 4); S < SN && !R.Bad; ++S) {
      qsizetype Sub = At + R.U16(At + 6 + S * 2);
      quint16 SubType = Type;
      if (SubType == (FPositioning ? 9 : 7)) {   // extension: the real subtable is further on
        if (R.U16(Sub) != 1)
          R.Bad = true;
        SubType = R.U16(Sub + 2);
        Sub += R.U32(Sub + 4);
      }
      Subtable(Sub, SubType);
    }
  }

  void Subtable(qsizetype At, quint16 Type)
  {
    const bool Context = Type == (FPositioning ? 7 : 5);
    const bool Chained = Type == (FPositioning ? 8 : 6);
    const quint16 Format = R.U16(At);
    if (!(Context || Chained)) {
      // Every other kind acts at a glyph of its first coverage (a mark
      // attachment at the mark, not at the base it attaches to).
      const bool Known = FPositioning ? Type >= 1 && Type <= 6 : Type >= 1 && Type <= 8 && Type != 5 && Type != 6;
      if (!Known)
        R.Bad = true;
      else
        Coverage(At + R.U16(At + 2));
      return;
    }
    if (Format == 1 || Format == 2) {
      Coverage(At + R.U16(At + 2));
      // Chained format 2 has three class definitions before its rule sets.
      const qsizetype Sets = At + (Format == 1 ? 4 : Chained ? 10 : 6);
      for (int S = 0, SN = R.U16(Sets); S < SN && !R.Bad; ++S) {
        const quint16 Set = R.U16(Sets + 2 + S * 2);
        if (Set == 0)
          continue;
        const qsizetype SetAt = At + Set;
        for (int Ru = 0, RN = R.U16(SetAt); Ru < RN && !R.Bad; ++Ru)
          Rule(SetAt + R.U16(SetAt + 2 + Ru * 2), Chained);
      }
    } else if (Format == 3) {
      qsizetype P = At + 2;
      if (Chained) {
        P += 2 + R.U16(P) * 2;   // backtrack coverages: context, not acted on
        const int Input = R.U16(P);
        for (int I = 0; I < Input; ++I)
          Coverage(At + R.U16(P + 2 + I * 2));
        P += 2 + Input * 2;
        P += 2 + R.U16(P) * 2;   // lookahead coverages
        Records(P + 2, R.U16(P));
      } else {
        const int Input = R.U16(P);
        const int Count = R.U16(P + 2);
        for (int I = 0; I < Input; ++I)
          Coverage(At + R.U16(P + 4 + I * 2));
        Records(P + 4 + Input * 2, Count);
      }
    } else {
      R.Bad = true;
    }
  }

  // A rule of a context subtable: only its nested lookups matter here.
  void Rule(qsizetype At, bool Chained)
  {
    if (!Chained) {
      const int Glyphs = R.U16(At);
      Records(At + 4 + std::max(0, Glyphs - 1) * 2, R.U16(At + 2));
      return;
    }
    qsizetype P = At + 2 + R.U16(At) * 2;                // backtrack
    P += 2 + std::max(0, int(R.U16(P)) - 1) * 2;         // input, its first glyph implied
    P += 2 + R.U16(P) * 2;                               // lookahead
    Records(P + 2, R.U16(P));
  }

  void Records(qsizetype At, int Count)
  {
    for (int I = 0; I < Count && !R.Bad; ++I)
      Enqueue(R.U16(At + I * 4 + 2));
  }

  void Coverage(qsizetype At)
  {
    const quint16 Format = R.U16(At);
    const int Count = R.U16(At + 2);
    if (Format == 1) {
      for (int I = 0; I < Count && !R.Bad; ++I)
        FActsOn[R.U16(At + 4 + I * 2)] = true;
    } else if (Format == 2) {
      for (int I = 0; I < Count && !R.Bad; ++I) {
        const quint16 First = R.U16(At + 4 + I * 6), Last = R.U16(At + 6 + I * 6);
        for (int G = First; G <= Last; ++G)
          FActsOn[G] = true;
      }
    } else {
      R.Bad = true;
    }
  }

  TReader R;
  bool FPositioning, FKerning;
  std::vector<bool>& FActsOn;
  qsizetype FLookups = 0;
  std::vector<bool> FVisited;
  std::deque<quint16> FQueue;
};

std::shared_ptr<const std::vector<bool>> ReadLookups(const QRawFont& Font, const QByteArray& Gsub,
                                                     const QByteArray& Gpos, bool Kerning)
{
  // Shaping by the other models, or tracking, goes past what is read here.
  for (const char* Other : {"morx", "mort", "kerx", "trak", "Silf"})
    if (!Font.fontTable(Other).isEmpty())
      return nullptr;
  // Without a kerning feature the shaper kerns by the legacy table.
  if (Kerning && !Font.fontTable("kern").isEmpty() && !TLayoutTable::HasFeature(Gpos, Tag("kern")))
    return nullptr;
  auto ActsOn = std::make_shared<std::vector<bool>>(65536, false);
  if (!TLayoutTable(Gsub, false, Kerning, *ActsOn).Read() || !TLayoutTable(Gpos, true, Kerning, *ActsOn).Read())
    return nullptr;
  return ActsOn;
}

} // namespace

std::shared_ptr<const std::vector<bool>> GlyphsLookupsActOn(const QRawFont& Font, bool Kerning)
{
  if (!Font.isValid())
    return nullptr;
  // The tables belong to the face: its sizes share one reading.
  const QByteArray Gsub = Font.fontTable("GSUB"), Gpos = Font.fontTable("GPOS");
  const QString Key = Font.familyName() + QLatin1Char('\n') + Font.styleName() + QLatin1Char('\n') +
                      QString::number(qHash(Gsub)) + QLatin1Char('\n') + QString::number(qHash(Gpos)) +
                      (Kerning ? QLatin1Char('k') : QLatin1Char('-'));
  static std::mutex Lock;
  static QHash<QString, std::shared_ptr<const std::vector<bool>>> Read;
  {
    const std::lock_guard<std::mutex> Guard(Lock);
    if (const auto It = Read.constFind(Key); It != Read.constEnd())
      return *It;
  }
  auto ActsOn = ReadLookups(Font, Gsub, Gpos, Kerning);
  const std::lock_guard<std::mutex> Guard(Lock);
  Read.insert(Key, ActsOn);
  return ActsOn;
}
