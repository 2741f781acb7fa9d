// Clipbrd.h: the clipboard.
#pragma once

#include "platform/rtl/System.h"

#include <vector>

enum : Word { CF_TEXT = 1, CF_BITMAP = 2, CF_UNICODETEXT = 13 };

class TPicture;
class TPersistent;
class QMimeData;

// A named format's number (from 0xC000), the same for the same name; the
// data goes to this desktop's clipboard under MimeType (the name itself
// when empty). A name registered again keeps its first MIME type.
Word RegisterClipboardFormat(const String& Name, const String& MimeType = String());
// The MIME type a format travels as ("text/plain" for CF_UNICODETEXT,
// "text/plain;charset=windows-1251" for CF_TEXT); empty when unknown.
String ClipboardFormatMimeType(Word Format);

class TClipboard : public TObject {
public:
  ~TClipboard() override;
  String AsText() const;
  void SetAsText(const String& Value);
  bool HasFormat(Word Format) const;
  void Clear();
  // Between Open and Close every format set goes up at once when Close
  // comes, replacing what the clipboard held; Close(false) drops them and
  // leaves the clipboard as it was. Opens nest.
  void Open();
  void Close(bool Commit = true);
  // The bytes of a format (SetAsHandle / GetAsHandle). Text formats leave
  // their NUL terminator behind: programs on this desktop take exact sizes.
  // CF_UNICODETEXT is UTF-16 little-endian, CF_TEXT 8-bit bytes.
  void SetFormatBytes(Word Format, const QByteArray& Bytes);
  QByteArray FormatBytes(Word Format) const;
  // Raw data of a format registered by name (the grid's own record format).
  void SetData(const String& MimeName, const QByteArray& Data);
  QByteArray GetData(const String& MimeName) const;
  bool HasData(const String& MimeName) const;
  // Puts a graphic (a TGraphic or the graphic of a TPicture) on the
  // clipboard as an image; nothing for an empty one.
  void Assign(TPersistent* Source);
  // The clipboard's image into a TBitmap or a TPicture's bitmap; false
  // when the clipboard holds no image.
  bool AssignTo(TPersistent* Dest) const;

private:
  // Where a format being set goes: the pending set while open.
  QMimeData* Target();
  void Publish(QMimeData* Data);
  QMimeData* FPending = nullptr;
  Integer FOpenCount = 0;
};

TClipboard* Clipboard();

// The cells of every table of an HTML text, row by row, as a browser copies
// them; a merged cell gives its text once, at its first row and column, and
// empty texts in the cells it covers.
std::vector<std::vector<String>> HtmlTableRows(const String& Html);
