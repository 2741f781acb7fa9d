// TextRuns.cpp: the screen's text layout read out into plain glyph runs.
#include "platform/gui/TextRuns.h"

#include "platform/gui/GraphicsQt.h"

#include <QCryptographicHash>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

struct TTextFaceData {
  QRawFont Raw;
};

namespace {

TTextFace TextFaceOfRaw(const QRawFont& Raw) { return TTextFace(std::make_shared<const TTextFaceData>(TTextFaceData{Raw})); }

} // namespace

TTextFace::TPicture TTextFace::Picture(quint32 Glyph, int Pixels) const
{
  TPicture Result;
  if (!FData || Pixels <= 0)
    return Result;
  const double Own = FData->Raw.pixelSize();
  QRawFont Raw = FData->Raw;
  Raw.setPixelSize(Pixels);
  const QRectF Box = Raw.boundingRect(Glyph);
  if (Box.isEmpty() || Own <= 0)
    return Result;
  const QRect Cell = Box.toAlignedRect();
  QImage Image(Cell.size(), QImage::Format_ARGB32_Premultiplied);
  Image.fill(Qt::transparent);
  {
    QPainter Painter(&Image);
    QGlyphRun Run;
    Run.setRawFont(Raw);
    Run.setGlyphIndexes({Glyph});
    Run.setPositions({QPointF(-Cell.left(), -Cell.top())});
    Painter.setPen(Qt::black);
    Painter.drawGlyphRun(QPointF(0, 0), Run);
  }
  const double K = Own / Pixels;
  Result.Image = std::move(Image);
  Result.Left = Cell.left() * K;
  Result.Top = Cell.top() * K;
  Result.Width = Cell.width() * K;
  Result.Height = Cell.height() * K;
  return Result;
}

bool TTextFace::IsValid() const { return FData && FData->Raw.isValid(); }

QByteArray TTextFace::Table(const char* Tag) const { return FData ? FData->Raw.fontTable(Tag) : QByteArray(); }

QByteArray TTextFace::ContentHash() const
{
  // Its header (whose checksum covers its whole file) and names tell it
  // from any other.
  QCryptographicHash Hash(QCryptographicHash::Sha256);
  for (const char* Tag : {"head", "name", "maxp", "hhea"})
    Hash.addData(Table(Tag));
  return Hash.result();
}

bool TTextFace::Italic() const { return FData && FData->Raw.style() != QFont::StyleNormal; }

double TTextFace::PixelSize() const { return FData ? FData->Raw.pixelSize() : 0; }

double TTextFace::Advance(quint32 Glyph) const
{
  return FData ? FData->Raw.advancesForGlyphIndexes(QList<quint32>{Glyph}).value(0).x() : 0;
}

TGlyphOutline TTextFace::Outline(quint32 Glyph) const
{
  TGlyphOutline Result;
  if (!FData)
    return Result;
  const QPainterPath Path = FData->Raw.pathForGlyph(Glyph);
  for (int E = 0; E < Path.elementCount(); ++E) {
    const QPainterPath::Element El = Path.elementAt(E);
    TOutlineElement Out;
    if (El.isMoveTo() || El.isLineTo()) {
      Out.Kind = El.isMoveTo() ? TOutlineElement::okMove : TOutlineElement::okLine;
      Out.X[0] = El.x;
      Out.Y[0] = El.y;
    } else if (El.isCurveTo() && E + 2 < Path.elementCount()) {
      Out.Kind = TOutlineElement::okCubic;
      for (int K = 0; K < 3; ++K) {
        const QPainterPath::Element P = Path.elementAt(E + K);
        Out.X[K] = P.x;
        Out.Y[K] = P.y;
      }
      E += 2;
    } else {
      continue;
    }
    Result.Elements.push_back(Out);
  }
  Result.EvenOdd = Path.fillRule() == Qt::OddEvenFill;
  return Result;
}

bool TTextFace::operator==(const TTextFace& Other) const
{
  if (!FData || !Other.FData)
    return !FData && !Other.FData;
  return FData->Raw == Other.FData->Raw;
}

namespace {

// A font texts are laid out in, with what the screen knows of it; the few
// a document uses stay resolved, per thread (the face's engine belongs to
// the thread that resolved it).
struct TLayoutFont {
  TLayoutFont(const QFont& Font) : Entry(Font) {}
  TDCFontEntry Entry;
  TTextFace Plain;   // the face of plain layouts, once there is one
  // Words laid out, each with the spaces after it: texts a report prints
  // differ in their numbers and share their words.
  QHash<String, TTextRuns> Words;
};

std::shared_ptr<TLayoutFont> LayoutFont(const String& Family, bool Bold, bool Italic, int PixelSize)
{
  using TKey = std::tuple<String, bool, bool, int>;
  constexpr std::size_t Kept = 16;
  thread_local std::vector<std::pair<TKey, std::shared_ptr<TLayoutFont>>> Recent;
  const TKey Key{Family, Bold, Italic, PixelSize};
  auto It = std::find_if(Recent.begin(), Recent.end(), [&](const auto& E) { return E.first == Key; });
  if (It != Recent.end()) {
    std::rotate(Recent.begin(), It, It + 1);   // most recent first
    return Recent.front().second;
  }
  QFont Font(Family);
  Font.setPixelSize(PixelSize);
  Font.setBold(Bold);
  Font.setItalic(Italic);
  Font.setKerning(false);
  Font.setHintingPreference(QFont::PreferNoHinting);
  auto Entry = std::make_shared<TLayoutFont>(Font);
  if (Recent.size() == Kept)
    Recent.pop_back();
  Recent.emplace(Recent.begin(), Key, Entry);
  return Entry;
}

// The text from the character map and the advances, one glyph and one
// cluster per character; false when the shaper could change any of it.
bool PlainRuns(TLayoutFont& Font, const String& Text, TTextRuns& Result)
{
  thread_local std::vector<quint32> Glyphs;
  thread_local std::vector<QPointF> At;
  double Width = 0;
  if (Text.isEmpty() || !Font.Entry.PlainGlyphs(Text, Width, &Glyphs, &At) ||
      Glyphs.size() != std::size_t(Text.size()))
    return false;
  if (!Font.Plain.IsValid())
    Font.Plain = TextFaceOfRaw(Font.Entry.RawFont());
  Result.Valid = true;
  Result.Width = Width;
  Result.LineAscent = Result.FontAscent = Font.Entry.Metrics.ascent();
  Result.Glyphs.reserve(Glyphs.size());
  Result.Clusters.reserve(Glyphs.size());
  for (std::size_t I = 0; I < Glyphs.size(); ++I) {
    const double Next = I + 1 < At.size() ? At[I + 1].x() : Width;
    Result.Glyphs.push_back({Font.Plain, Glyphs[I], At[I].x(), At[I].y(), Next - At[I].x(), false, I});
    Result.Clusters.push_back(String(Text[qsizetype(I)]));
  }
  return true;
}

// Disjoint sets of characters and glyphs.
struct TUnion {
  explicit TUnion(std::size_t N) : Parent(N)
  {
    for (std::size_t I = 0; I < N; ++I)
      Parent[I] = I;
  }
  std::size_t Find(std::size_t I)
  {
    while (Parent[I] != I)
      I = Parent[I] = Parent[Parent[I]];
    return I;
  }
  void Join(std::size_t A, std::size_t B) { Parent[Find(A)] = Find(B); }
  std::vector<std::size_t> Parent;
};

} // namespace

bool TurnsDirection(QChar C)
{
  switch (C.direction()) {
  case QChar::DirR:
  case QChar::DirAL:
  case QChar::DirAN:
  case QChar::DirRLE:
  case QChar::DirRLO:
  case QChar::DirRLI:
  case QChar::DirLRE:
  case QChar::DirLRO:
  case QChar::DirLRI:
  case QChar::DirFSI:
  case QChar::DirPDF:
  case QChar::DirPDI: return true;
  default: return false;
  }
}

namespace {

TTextRuns LayOutLine(TLayoutFont& F, bool RightToLeft, const String& Text);

// A mark, a joiner or a selector acts on the character before it: a word
// that begins with one stays with the word before.
bool LeansBack(QChar C)
{
  return C.isMark() || C.category() == QChar::Other_Format || (C.unicode() >= 0xFE00 && C.unicode() <= 0xFE0F) ||
         C.isSurrogate();
}

// Where a left-to-right text stops laying out word by word as it does
// whole: after the last space before the first character that reorders
// words or sets a direction (the rest is laid out whole); 0: nowhere.
qsizetype WordsEnd(const String& Text)
{
  const auto Turn = std::find_if(Text.begin(), Text.end(), TurnsDirection);
  if (Turn == Text.end())
    return Text.contains(QLatin1Char(' ')) ? Text.size() : 0;
  const qsizetype End = Text.lastIndexOf(QLatin1Char(' '), Turn - Text.begin()) + 1;
  return End > 0 && LeansBack(Text[End]) ? 0 : End;
}

// A left-to-right text of several words laid out one word at a time up to
// End, each with the spaces after it (they take its script and face), and
// the rest whole, placed one after another; the words are kept. Invalid
// when a word makes no line.
TTextRuns WordRuns(TLayoutFont& F, const String& Text, qsizetype End)
{
  TTextRuns Result;
  Result.Valid = true;
  double X = 0;
  for (qsizetype From = 0; From < Text.size();) {
    qsizetype To = From;
    do {
      while (To < Text.size() && Text[To] != QLatin1Char(' '))
        ++To;
      while (To < Text.size() && Text[To] == QLatin1Char(' '))
        ++To;
    } while (To < End && LeansBack(Text[To]));
    if (From >= End)
      To = Text.size();
    const String Word = Text.mid(From, To - From);
    From = To;
    auto It = F.Words.constFind(Word);
    if (It == F.Words.constEnd()) {
      // Enough for the words of a report; past it they are laid out anew.
      if (F.Words.size() >= 16384)
        F.Words.clear();
      It = F.Words.insert(Word, LayOutLine(F, false, Word));
    }
    const TTextRuns& W = *It;
    if (!W.Valid)
      return TTextRuns();
    const std::size_t Base = Result.Clusters.size();
    Result.Clusters.insert(Result.Clusters.end(), W.Clusters.begin(), W.Clusters.end());
    double Reach = W.Width;   // with the spaces at its end
    for (TTextGlyph G : W.Glyphs) {
      Reach = std::max(Reach, G.X + G.Advance);
      G.X += X;
      G.Cluster += Base;
      Result.Glyphs.push_back(std::move(G));
    }
    Result.Width = X + W.Width;
    Result.LineAscent = std::max(Result.LineAscent, W.LineAscent);
    Result.FontAscent = W.FontAscent;
    X += Reach;
  }
  return Result;
}

} // namespace

TTextRuns LayOutTextRuns(const String& Family, bool Bold, bool Italic, int PixelSize, bool RightToLeft,
                         const String& Text)
{
  TTextRuns Result;
  const std::shared_ptr<TLayoutFont> F = LayoutFont(Family, Bold, Italic, PixelSize);
  if (!RightToLeft && PlainRuns(*F, Text, Result))
    return Result;
  if (const qsizetype End = RightToLeft ? 0 : WordsEnd(Text); End > 0)
    if (TTextRuns Words = WordRuns(*F, Text, End); Words.Valid)
      return Words;
  return LayOutLine(*F, RightToLeft, Text);
}

namespace {

// The text laid out whole on one line by the screen's layout.
TTextRuns LayOutLine(TLayoutFont& F, bool RightToLeft, const String& Text)
{
  TTextRuns Result;
  const QFont& Font = F.Entry.Font;
  QTextLayout Layout(Text, Font);
  QTextOption Option;
  Option.setWrapMode(QTextOption::NoWrap);
  Option.setTextDirection(RightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
  Option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
  Layout.setTextOption(Option);
  Layout.setCacheEnabled(true);
  Layout.beginLayout();
  QTextLine Line = Layout.createLine();
  Layout.endLayout();
  if (!Line.isValid())
    return Result;
  Result.Valid = true;
  const QPointF Origin(Line.naturalTextRect().left(), Line.y() + Line.ascent());
  Result.Width = Line.naturalTextWidth();
  Result.LineAscent = Line.ascent();
  Result.FontAscent = F.Entry.Metrics.ascent();

  // The glyphs of the line, one face for each face the runs use.
  struct TRunSlot {
    std::size_t Face;
    quint32 Glyph;
    QPointF At;
    double Advance;
    bool RightToLeft;
  };
  std::vector<std::pair<QRawFont, TTextFace>> Faces;
  std::vector<TRunSlot> Slots;
  std::map<std::tuple<qint64, qint64, quint32>, std::vector<std::size_t>> ByPlace;
  const auto Place = [](const QPointF& P, quint32 G) {
    return std::tuple{qint64(std::llround(P.x() * 64)), qint64(std::llround(P.y() * 64)), G};
  };
  const auto FaceNo = [&](const QRawFont& Raw) {
    for (std::size_t I = 0; I < Faces.size(); ++I)
      if (Faces[I].first == Raw)
        return I;
    Faces.emplace_back(Raw, TextFaceOfRaw(Raw));
    return Faces.size() - 1;
  };
  for (const QGlyphRun& Run : Layout.glyphRuns()) {
    const QList<quint32> Glyphs = Run.glyphIndexes();
    const QList<QPointF> At = Run.positions();
    const QList<QPointF> Advances = Run.rawFont().advancesForGlyphIndexes(Glyphs);
    const std::size_t Face = FaceNo(Run.rawFont());
    for (qsizetype I = 0; I < Glyphs.size() && I < At.size(); ++I) {
      ByPlace[Place(At[I], Glyphs[I])].push_back(Slots.size());
      Slots.push_back({Face, Glyphs[I], At[I], Advances.value(I).x(), Run.isRightToLeft()});
    }
  }

  // The clusters: the glyphs a character's own range gives belong to it,
  // and characters that share a glyph share a cluster. A character given
  // no glyph goes with the one before it.
  std::vector<qsizetype> Starts;   // of each character (a surrogate pair is one)
  for (qsizetype I = 0; I < Text.size(); I += Text[I].isHighSurrogate() && I + 1 < Text.size() ? 2 : 1)
    Starts.push_back(I);
  const std::size_t Chars = Starts.size();
  TUnion Sets(Chars + Slots.size());
  std::vector<bool> HasGlyph(Chars, false);
  for (std::size_t C = 0; C < Chars; ++C) {
    const qsizetype Length = (C + 1 < Chars ? Starts[C + 1] : Text.size()) - Starts[C];
    for (const QGlyphRun& Run : Layout.glyphRuns(int(Starts[C]), int(Length))) {
      const QList<quint32> Glyphs = Run.glyphIndexes();
      const QList<QPointF> At = Run.positions();
      for (qsizetype K = 0; K < Glyphs.size() && K < At.size(); ++K)
        if (auto It = ByPlace.find(Place(At[K], Glyphs[K])); It != ByPlace.end())
          for (const std::size_t S : It->second)
            if (Faces[Slots[S].Face].first == Run.rawFont()) {
              Sets.Join(C, Chars + S);
              HasGlyph[C] = true;
            }
    }
  }
  for (std::size_t C = 0; C < Chars; ++C)
    if (!HasGlyph[C] && Chars > 1)
      Sets.Join(C, C > 0 ? C - 1 : 1);
  // A joiner or a selector drawn by nothing (a glyph of no advance, often
  // of another face than the character it joins: an emoji's U+FE0F and
  // U+200D, a flag's tag letters) goes with the character before it, so
  // that its text is carried with that character's and not placed alone.
  for (std::size_t C = 1; C < Chars; ++C) {
    const char32_t U = Text.mid(Starts[C], 2).toUcs4().value(0);
    const bool Joiner = QChar::category(U) == QChar::Other_Format || (U >= 0xFE00 && U <= 0xFE0F) ||
                        (U >= 0xE0100 && U <= 0xE01EF);
    if (!Joiner || !HasGlyph[C])
      continue;
    bool Unseen = true;
    for (std::size_t S = 0; S < Slots.size() && Unseen; ++S)
      Unseen = Slots[S].Advance == 0 || Sets.Find(Chars + S) != Sets.Find(C);
    if (Unseen)
      Sets.Join(C, C - 1);
  }
  std::map<std::size_t, std::size_t> ClusterOf;   // by the set's root
  for (std::size_t C = 0; C < Chars; ++C) {
    const qsizetype Length = (C + 1 < Chars ? Starts[C + 1] : Text.size()) - Starts[C];
    auto [It, Added] = ClusterOf.try_emplace(Sets.Find(C), Result.Clusters.size());
    if (Added)
      Result.Clusters.emplace_back();
    Result.Clusters[It->second] += Text.mid(Starts[C], Length);
  }

  std::vector<std::size_t> Order(Slots.size());
  for (std::size_t I = 0; I < Order.size(); ++I)
    Order[I] = I;
  // Glyphs at one place (one of no advance before the next) go in the
  // order of their characters: the text's order, or its reverse in a
  // right-to-left run.
  std::vector<std::size_t> FirstOfSet(Chars + Slots.size(), Chars), FirstChar(Slots.size());
  for (std::size_t C = Chars; C-- > 0;)
    FirstOfSet[Sets.Find(C)] = C;
  for (std::size_t S = 0; S < Slots.size(); ++S)
    FirstChar[S] = FirstOfSet[Sets.Find(Chars + S)];
  std::stable_sort(Order.begin(), Order.end(), [&](std::size_t A, std::size_t B) {
    const qint64 XA = std::llround(Slots[A].At.x() * 64), XB = std::llround(Slots[B].At.x() * 64);
    if (XA != XB)
      return XA < XB;
    return Slots[A].RightToLeft ? FirstChar[A] > FirstChar[B] : FirstChar[A] < FirstChar[B];
  });
  Result.Glyphs.reserve(Slots.size());
  for (const std::size_t I : Order) {
    const TRunSlot& S = Slots[I];
    // A glyph no character led to is a cluster of no characters.
    auto [It, Added] = ClusterOf.try_emplace(Sets.Find(Chars + I), Result.Clusters.size());
    if (Added)
      Result.Clusters.emplace_back();
    Result.Glyphs.push_back({Faces[S.Face].second, S.Glyph, S.At.x() - Origin.x(), S.At.y() - Origin.y(), S.Advance,
                             S.RightToLeft, It->second});
  }
  return Result;
}

} // namespace

TTextFace TextFaceOf(const String& Family, int PixelSize)
{
  QFont Font(Family);
  Font.setPixelSize(PixelSize);
  return TextFaceOfRaw(QRawFont::fromFont(Font));
}

bool GuiApplicationExists() { return QGuiApplication::instance() != nullptr; }
