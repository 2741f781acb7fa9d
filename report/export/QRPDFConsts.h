// QRPDFConsts.h: the PDF writer's item kinds, a small string dictionary for
// per-font settings, and the glyph names its font encodings are built from.
#pragma once

#include "platform/gui/Graphics.h"
#include "platform/rtl/Classes.h"

#include <vector>

enum TPDFItemType { IT_INVALID, IT_TEXT, IT_NEWPAGE, IT_GRAPHIC, IT_IMAGE };
enum TPDFShapeType { S_BOX, S_CIRCLE, S_HLINE, S_VLINE, S_OBLIQUE, S_TOPBOTTOM, S_LEFTRIGHT, S_RIGHTDIAG, S_LEFTDIAG };

struct TRGBColor {
  Byte Red = 0;
  Byte Green = 0;
  Byte Blue = 0;
};
// The colour's red, green and blue (a system colour as it is now).
TRGBColor RGBColorOf(TColor Color);

// One text, shape or picture on its way from the filter calls to the page
// content; positions and sizes in points from the page's top.
struct TPDFItemRec {
  TPDFItemType ItemType = IT_INVALID;
  Extended XPos = 0;
  Extended YPos = 0;
  String FontName;
  String FText;
  TFontCharset FontCharset = DEFAULT_CHARSET;
  Integer FontSize = 0;
  void* FColor = nullptr;   // not used
  bool fbold = false;
  bool fItalic = false;
  Byte FAlignment = 0;      // not used: a text is placed before it is an item
  bool Filled = false;
  bool staticimage = false; // not used
  Extended Width = 0;
  Extended Height = 0;
  Extended thickness = 0;
  Extended xscale = 1;
  Extended yscale = 1;
  String imagedata;         // not used
  TMemoryStream* imgstr = nullptr;
  String ImageFilter;
  TPDFShapeType Shape = S_BOX;
  Integer pixelWidth = 0;
  Integer pixelHeight = 0;
  TRGBColor RGBStrokeColor;
  TRGBColor RGBFColor;
};

// Keys compared without regard to case; a key added twice is kept twice
// and lookups find the first.
class TDictionary : public TObject {
public:
  void Clear();
  void Add(const String& Key, const String& Value);
  bool KeyExists(const String& Key) const;
  // The first matching key's value; empty when there is none.
  String Value(const String& Key) const;
  String Key(Integer Index) const { return FKeys.at(Index); }
  void RemoveKey(const String& Key);
  Integer Count() const { return Integer(FKeys.size()); }

private:
  qsizetype IndexOf(const String& Key) const;
  QStringList FKeys;
  QStringList FValues;
};

struct TPDFGlyphName {
  Word Unicode;
  const char* Name;
};

// The glyph names, sorted by name; a character with several names appears
// under each.
const std::vector<TPDFGlyphName>& PDFGlyphNames();
// The first name of the character in name order; empty when it has none.
String PDFGlyphName(Word Unicode);
