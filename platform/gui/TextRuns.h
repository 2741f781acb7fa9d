// TextRuns.h: a text laid out by the screen's own layout, as plain data: its
// glyphs in visual order, each with the face the layout's fallback picked,
// its place and the cluster of characters it was shaped from; and what a document
// needs of such a face: its tables, its outlines and its advances.
#pragma once

#include "platform/rtl/System.h"

#include <QImage>

#include <cstddef>
#include <memory>
#include <vector>

struct TTextFaceData;

// One element of a glyph's outline, in pixels of the face, y downwards.
struct TOutlineElement {
  enum TKind { okMove, okLine, okCubic };
  TKind Kind = okMove;
  double X[3] = {};   // the end point; of a cubic, its two controls then its end
  double Y[3] = {};
};

struct TGlyphOutline {
  std::vector<TOutlineElement> Elements;
  bool EvenOdd = false;   // filled by the even-odd rule, else non-zero winding
};

// A face at the size a text was laid out at; a null one when empty.
class TTextFace {
public:
  TTextFace() = default;
  explicit TTextFace(std::shared_ptr<const TTextFaceData> Data) : FData(std::move(Data)) {}

  bool IsValid() const;
  // The font table of a four-letter tag; empty when the face has none.
  QByteArray Table(const char* Tag) const;
  // SHA-256 of the tables that tell one face from another, whatever its size.
  QByteArray ContentHash() const;
  bool Italic() const;
  double PixelSize() const;
  // The advance of a glyph, in pixels.
  double Advance(quint32 Glyph) const;
  TGlyphOutline Outline(quint32 Glyph) const;
  // A glyph drawn as the screen draws it, in colour on a transparent ground,
  // about Pixels high; Left and Top place the picture from the glyph's
  // origin, in pixels of the face (y downwards). Null when it draws nothing.
  struct TPicture {
    QImage Image;
    double Left = 0, Top = 0, Width = 0, Height = 0;
  };
  TPicture Picture(quint32 Glyph, int Pixels) const;
  // The same face at the same size.
  bool operator==(const TTextFace& Other) const;

private:
  std::shared_ptr<const TTextFaceData> FData;
};

struct TTextGlyph {
  TTextFace Face;
  quint32 Glyph = 0;
  double X = 0, Y = 0;   // pixels from the line's origin on its baseline, y downwards
  double Advance = 0;    // pixels
  bool RightToLeft = false;   // of a right-to-left run
  std::size_t Cluster = 0;    // of TTextRuns::Clusters
};

struct TTextRuns {
  bool Valid = false;   // false: the text makes no line
  double Width = 0;     // the line's natural width, pixels
  double LineAscent = 0;   // of the tallest face of the line
  double FontAscent = 0;   // of the font asked for
  std::vector<TTextGlyph> Glyphs;   // left to right as drawn
  // The characters of each cluster in text order: the least the shaper
  // turns into glyphs as a whole (a ligature, a conjunct, a letter with its
  // marks, a vowel drawn in two parts), in the order of the text.
  std::vector<String> Clusters;
};

// Text laid out on one unwrapped line in the family at PixelSize, without
// kerning or hinting; the line reads RightToLeft when asked. A left-to-right
// text whose glyphs no lookup of its face acts on is laid out from the
// character map and the advances, as the screen lays it out, unshaped.
TTextRuns LayOutTextRuns(const String& Family, bool Bold, bool Italic, int PixelSize, bool RightToLeft,
                         const String& Text);

// A character of a right-to-left script or one that sets a direction.
bool TurnsDirection(QChar C);

// The face the screen resolves a family name to, at PixelSize.
TTextFace TextFaceOf(const String& Family, int PixelSize);

// Whether a GUI application runs: without one there is no screen layout.
bool GuiApplicationExists();
