// QRPDFConsts.h: the PDF writer's item kinds, a small string dictionary for
// per-font settings, and the glyph names its font encodings are built from.
#pragma once

#include "platform/rtl/Classes.h"

#include <vector>

enum TPDFItemType { IT_INVALID, IT_TEXT, IT_NEWPAGE, IT_GRAPHIC, IT_IMAGE };
enum TPDFShapeType { S_BOX, S_CIRCLE, S_HLINE, S_VLINE, S_OBLIQUE, S_TOPBOTTOM, S_LEFTRIGHT, S_RIGHTDIAG, S_LEFTDIAG };

struct TRGBColor {
  Byte Red = 0;
  Byte Green = 0;
  Byte Blue = 0;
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
