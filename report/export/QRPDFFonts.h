// QRPDFFonts.h: the TrueType data a PDF needs for a font of the report: the
// face the system resolves for the name and style, its widths for the 256
// codes of a single-byte code page, its descriptor values and its file.
#pragma once

#include "platform/gui/TextRuns.h"
#include "platform/rtl/System.h"

#include <array>
#include <memory>
#include <vector>

struct TPDFFontFace {
  String File;                 // the font file resolved for the name
  bool Embeddable = false;     // a stand-alone TrueType outline file the licence lets us embed
  QByteArray FileData;         // the file's bytes when embeddable
  Cardinal CodePage = 1252;
  std::array<Word, 256> Unicode{};   // the character of each code; 0 when the code page has none
  std::array<Integer, 256> Widths{}; // advance of each code in 1/1000 em
  std::array<bool, 256> Lacks{};     // the code page has the code's character, the face no glyph for it
  Integer Ascent = 0;          // 1/1000 em
  Integer Descent = 0;
  Integer CapHeight = 0;
  Integer StemV = 80;
  Integer Flags = 32;
  Integer ItalicAngle = 0;     // degrees
  std::array<Integer, 4> BBox{}; // 1/1000 em
  String PostScriptName;
  Integer FaceIndex = 0;       // of the face in its file
  bool Subsettable = false;    // TrueType outlines the licence lets us embed a subset of
};

// The face for a family and style with its tables in the code page; cached
// for the process. Never null: a name nothing resolves gets the system's
// default face. Throws Exception "GetFontData error" when no file can be read.
std::shared_ptr<const TPDFFontFace> PDFFontFace(const String& Family, bool Bold, bool Italic, Cardinal CodePage);

// The face a text was laid out with (by the screen's own layout), as the
// document embeds it: its outlines rebuilt into a program of their own;
// cached per face. Null when its tables cannot be read; not Subsettable
// when it has no TrueType outlines or its licence forbids embedding.
std::shared_ptr<const TPDFFontFace> PDFLayoutFace(const TTextFace& Laid);

// A TrueType font program of the face holding only Glyphs (and the
// missing-glyph box), each under its own number; empty when it cannot be made.
QByteArray PDFGlyphSubset(const TPDFFontFace& Face, const std::vector<quint32>& Glyphs);

// The single-byte code page of a font character set; DEFAULT_CHARSET (1)
// and the double-byte sets take DocumentCodePage.
Cardinal PDFCharsetCodePage(Integer Charset, Cardinal DocumentCodePage);
