// TextRuns.cpp: the screen's text layout read out into plain glyph runs.
#include "platform/gui/TextRuns.h"

#include <QCryptographicHash>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QGuiApplication>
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

TTextRuns LayOutTextRuns(const String& Family, bool Bold, bool Italic, int PixelSize, bool RightToLeft,
                         const String& Text)
{
  TTextRuns Result;
  QFont Font(Family);
  Font.setPixelSize(PixelSize);
  Font.setBold(Bold);
  Font.setItalic(Italic);
  Font.setKerning(false);
  Font.setHintingPreference(QFont::PreferNoHinting);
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
  Result.FontAscent = QFontMetricsF(Font).ascent();

  // The glyphs of the line, and the characters each was shaped from: the
  // glyphs a character's own range gives are its glyphs.
  struct TRunSlot {
    QRawFont Raw;
    quint32 Glyph;
    QPointF At;
    bool RightToLeft;
    String Chars;
  };
  std::vector<TRunSlot> Slots;
  std::map<std::tuple<qint64, qint64, quint32>, std::vector<std::size_t>> ByPlace;
  const auto Place = [](const QPointF& P, quint32 G) {
    return std::tuple{qint64(std::llround(P.x() * 64)), qint64(std::llround(P.y() * 64)), G};
  };
  for (const QGlyphRun& Run : Layout.glyphRuns()) {
    const QList<quint32> Glyphs = Run.glyphIndexes();
    const QList<QPointF> At = Run.positions();
    for (qsizetype I = 0; I < Glyphs.size() && I < At.size(); ++I) {
      ByPlace[Place(At[I], Glyphs[I])].push_back(Slots.size());
      Slots.push_back({Run.rawFont(), Glyphs[I], At[I], Run.isRightToLeft(), String()});
    }
  }
  for (qsizetype I = 0; I < Text.size();) {
    const qsizetype Length = Text[I].isHighSurrogate() && I + 1 < Text.size() ? 2 : 1;
    bool First = true;
    for (const QGlyphRun& Run : Layout.glyphRuns(int(I), int(Length))) {
      const QList<quint32> Glyphs = Run.glyphIndexes();
      const QList<QPointF> At = Run.positions();
      for (qsizetype K = 0; K < Glyphs.size() && K < At.size() && First; ++K)
        if (auto It = ByPlace.find(Place(At[K], Glyphs[K])); It != ByPlace.end())
          for (const std::size_t S : It->second)
            if (Slots[S].Raw == Run.rawFont()) {
              // A character of several glyphs is read once, from its first.
              Slots[S].Chars += Text.mid(I, Length);
              First = false;
              break;
            }
    }
    I += Length;
  }
  std::stable_sort(Slots.begin(), Slots.end(),
                   [](const TRunSlot& A, const TRunSlot& B) { return A.At.x() < B.At.x(); });
  Result.Glyphs.reserve(Slots.size());
  for (TRunSlot& S : Slots)
    Result.Glyphs.push_back({TextFaceOfRaw(S.Raw), S.Glyph, S.At.x() - Origin.x(), S.At.y() - Origin.y(),
                             S.RightToLeft, std::move(S.Chars)});
  return Result;
}

TTextFace TextFaceOf(const String& Family, int PixelSize)
{
  QFont Font(Family);
  Font.setPixelSize(PixelSize);
  return TextFaceOfRaw(QRawFont::fromFont(Font));
}

bool GuiApplicationExists() { return QGuiApplication::instance() != nullptr; }
