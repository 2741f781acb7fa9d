// Clipbrd.cpp: the clipboard over QClipboard.
#include "platform/gui/Clipbrd.h"

#include "platform/gui/Graphics.h"
#include "platform/rtl/CodePages.h"
#include "platform/rtl/SysUtils.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <utility>
#include <vector>

namespace {

// Reads and writes the system clipboard under numeric formats or MIME names, and turns HTML tables
// into rows of text. The Set methods get a QMimeData from Target and give it to Publish: between
// Open and the outermost Close the data gathers in FPending, otherwise each write replaces the
// clipboard at once. Reads go straight to QClipboard, so gathered data is not seen before Close
// commits it. Registered formats are numbered from this value up, by their place in
// RegisteredFormats().
const Word FirstRegisteredFormat = 0xC000;
const QString AnsiTextMime = QStringLiteral("text/plain;charset=windows-1251");

struct TRegisteredFormat {
  String Name;
  String Mime;
};

// An entry's index is its format number, so entries must not be removed or reordered.
std::vector<TRegisteredFormat>& RegisteredFormats()
{
  static std::vector<TRegisteredFormat> Formats;
  return Formats;
}

// A registered name stands for its MIME type; anything else is one itself.
String MimeForName(const String& Name)
{
  for (const TRegisteredFormat& F : RegisteredFormats())
    if (F.Name == Name)
      return F.Mime;
  return Name;
}

// Cuts all trailing zero units, not just one. UTF-16 needs Width 2: the bytes 41 00 00 00 become
// 41 00, where Width 1 would also eat the high byte of the letter.
QByteArray WithoutTerminator(QByteArray Bytes, qsizetype Width)
{
  const QByteArray Nul(Width, '\0');
  while (Bytes.size() >= Width && Bytes.endsWith(Nul))
    Bytes.chop(Width);
  return Bytes;
}

} // namespace

Word RegisterClipboardFormat(const String& Name, const String& MimeType)
{
  std::vector<TRegisteredFormat>& Formats = RegisteredFormats();
  // A name registered before keeps its number and its first MIME type; the new MimeType is
  // ignored.
  for (std::size_t I = 0; I < Formats.size(); ++I)
    if (Formats[I].Name == Name)
      return Word(FirstRegisteredFormat + I);
  Formats.push_back({Name, MimeType.isEmpty() ? Name : MimeType});
  return Word(FirstRegisteredFormat + Formats.size() - 1);
}

String ClipboardFormatMimeType(Word Format)
{
  switch (Format) {
  case CF_UNICODETEXT: return QStringLiteral("text/plain");
  case CF_TEXT: return AnsiTextMime;
  default: break;
  }
  // 0xC001 gives index 1. A format below the first number wraps round to a huge index, and the
  // test below turns it away.
  const std::size_t I = std::size_t(Format) - FirstRegisteredFormat;
  if (Format < FirstRegisteredFormat || I >= RegisteredFormats().size())
    return String();
  return RegisteredFormats()[I].Mime;
}

TClipboard::~TClipboard() { delete FPending; }

// While closed, the caller owns the new object until Publish hands it over; while open, FPending
// keeps it.
QMimeData* TClipboard::Target()
{
  if (FOpenCount > 0) {
    if (!FPending)
      FPending = new QMimeData;
    return FPending;
  }
  return new QMimeData;
}

// A format set while closed replaces the clipboard at once.
void TClipboard::Publish(QMimeData* Data)
{
  if (Data != FPending)
    QApplication::clipboard()->setMimeData(Data);
}

void TClipboard::Open() { ++FOpenCount; }

void TClipboard::Close(bool Commit)
{
  // Only the outermost Close acts, and its Commit alone decides: Open, Open, Close(false),
  // Close(true) still commits. A Close without an Open does nothing.
  if (FOpenCount == 0 || --FOpenCount > 0)
    return;
  QMimeData* Pending = std::exchange(FPending, nullptr);
  // QClipboard takes ownership of the data and replaces its whole content, so formats set within
  // one Open and Close arrive together. If nothing was gathered, the clipboard stays as it was.
  if (Commit && Pending && !Pending->formats().isEmpty())
    QApplication::clipboard()->setMimeData(Pending);
  else
    delete Pending;
}

String TClipboard::AsText() const { return QApplication::clipboard()->text(); }

void TClipboard::SetAsText(const String& Value)
{
  QMimeData* M = Target();
  M->setText(Value);
  Publish(M);
}

bool TClipboard::HasFormat(Word Format) const
{
  const QMimeData* M = QApplication::clipboard()->mimeData();
  if (!M)
    return false;
  switch (Format) {
  // Plain text counts as CF_TEXT too, because FormatBytes converts it when there is no ANSI data.
  case CF_TEXT: return M->hasText() || M->hasFormat(AnsiTextMime);
  case CF_UNICODETEXT: return M->hasText();
  case CF_BITMAP: return M->hasImage();
  default: {
    const String Mime = ClipboardFormatMimeType(Format);
    return !Mime.isEmpty() && M->hasFormat(Mime);
  }
  }
}

void TClipboard::SetFormatBytes(Word Format, const QByteArray& Bytes)
{
  const String Mime = ClipboardFormatMimeType(Format);
  // Thrown before Target is called, so no unpublished object is left over. CF_BITMAP has no MIME
  // type here and ends up here as well.
  if (Mime.isEmpty())
    throw Exception(QStringLiteral("Clipboard format %1 is not registered").arg(Format));
  QMimeData* M = Target();
  if (Format == CF_UNICODETEXT) {
    const QByteArray Units = WithoutTerminator(Bytes, 2);
    M->setText(QString(reinterpret_cast<const QChar*>(Units.constData()), Units.size() / 2));
  } else if (Format == CF_TEXT || Mime.startsWith(QLatin1String("text/"))) {
    M->setData(Mime, WithoutTerminator(Bytes, 1));
  } else {
    // Other data is stored byte for byte, since zeros at its end may belong to it.
    M->setData(Mime, Bytes);
  }
  Publish(M);
}

QByteArray TClipboard::FormatBytes(Word Format) const
{
  const QMimeData* M = QApplication::clipboard()->mimeData();
  if (!M)
    return QByteArray();
  // ANSI bytes on the clipboard are returned as they are; only without them is the text converted.
  // No terminator is added: two UTF-16 units give 4 bytes.
  if (Format == CF_UNICODETEXT || (Format == CF_TEXT && !M->hasFormat(AnsiTextMime))) {
    const QString Text = M->text();
    if (Format == CF_TEXT)
      return StringToCodePage(Text, CP_RUSSIAN_ANSI);
    return QByteArray(reinterpret_cast<const char*>(Text.utf16()), Text.size() * 2);
  }
  const String Mime = ClipboardFormatMimeType(Format);
  return Mime.isEmpty() ? QByteArray() : M->data(Mime);
}

void TClipboard::Clear() { QApplication::clipboard()->clear(); }

void TClipboard::SetData(const String& MimeName, const QByteArray& Data)
{
  QMimeData* M = Target();
  M->setData(MimeForName(MimeName), Data);
  Publish(M);
}

QByteArray TClipboard::GetData(const String& MimeName) const
{
  const QMimeData* M = QApplication::clipboard()->mimeData();
  return M ? M->data(MimeForName(MimeName)) : QByteArray();
}

bool TClipboard::HasData(const String& MimeName) const
{
  const QMimeData* M = QApplication::clipboard()->mimeData();
  return M && M->hasFormat(MimeForName(MimeName));
}

// Writes directly to the clipboard, not to FPending, even between Open and Close. A source without
// a usable image leaves the clipboard unchanged.
void TClipboard::Assign(TPersistent* Source)
{
  TGraphic* Graphic = dynamic_cast<TGraphic*>(Source);
  if (auto* Picture = dynamic_cast<TPicture*>(Source))
    Graphic = Picture->Graphic();
  if (!Graphic || Graphic->Empty())
    return;
  QImage Image;
  if (auto* Bitmap = dynamic_cast<TBitmap*>(Graphic))
    Image = Bitmap->Image();
  else
    Image = QImage::fromData(Graphic->SaveToBytes());
  if (Image.isNull())
    return;
  QApplication::clipboard()->setImage(Image);
}

bool TClipboard::AssignTo(TPersistent* Dest) const
{
  TBitmap* Bitmap = dynamic_cast<TBitmap*>(Dest);
  if (auto* Picture = dynamic_cast<TPicture*>(Dest))
    Bitmap = Picture->Bitmap();
  if (!Bitmap)
    return false;
  const QImage Image = QApplication::clipboard()->image();
  if (Image.isNull())
    return false;
  // The pixels are converted to the format the bitmap has after SetSize, so its image keeps that
  // format.
  Bitmap->SetSize(Image.width(), Image.height());
  Bitmap->Image() = Image.convertToFormat(Bitmap->Image().format());
  return true;
}

TClipboard* Clipboard()
{
  static TClipboard C;
  return &C;
}

std::vector<std::vector<String>> HtmlTableRows(const String& Html)
{
  QTextDocument Document;
  Document.setHtml(Html);
  std::vector<std::vector<String>> Rows;
  // Only tables directly in the root frame are taken; their rows follow one another in a single
  // list.
  for (QTextFrame* Frame : Document.rootFrame()->childFrames()) {
    auto* Table = qobject_cast<QTextTable*>(Frame);
    if (!Table)
      continue;
    for (int R = 0; R < Table->rows(); ++R) {
      std::vector<String> Row;
      for (int C = 0; C < Table->columns(); ++C) {
        const QTextTableCell Cell = Table->cellAt(R, C);
        // Positions covered by a merged cell return that cell, whose row and column are its top
        // left. A cell "A" spanning two columns gives "A" and an empty string, so the columns stay
        // aligned.
        if (Cell.row() != R || Cell.column() != C) {
          Row.push_back(String());
          continue;
        }
        QTextCursor Text(Cell.firstCursorPosition());
        Text.setPosition(Cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
        String Value = Text.selectedText();
        // selectedText marks breaks with Unicode separators instead of line feeds.
        Value.replace(QChar::ParagraphSeparator, QLatin1Char('\n')).replace(QChar::LineSeparator, QLatin1Char('\n'));
        Row.push_back(Value);
      }
      Rows.push_back(std::move(Row));
    }
  }
  return Rows;
}
