// ComCtrlsRichEditRtf.cpp: the rich edit's RTF reader and writer over a
// QTextDocument: fonts, colours, character and paragraph formats, tabs and
// bullet or numbered paragraphs.
#include "platform/gui/ComCtrlsRichEditQt.h"

#include "platform/rtl/CodePages.h"

#include <QHash>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <mutex>
#include <vector>

namespace {

// Deeper groups are skipped whole; each kept level costs one state.
constexpr int RtfMaxDepth = 100;
// Numbers are cut to 32 bits; a control word has at most 32 letters.
constexpr int RtfMaxWordLength = 32;
// Tab stops kept for one paragraph. ParaWord drops the ones past this number, so repeated \tx
// words cannot grow the list without end.
constexpr int RtfMaxTabs = 64;
constexpr int RtfMaxCells = 63;   // cells of a table row
// What a format may hold, so that a hostile value cannot upset the layout.
constexpr int RtfMaxHalfPoints = 3276;
constexpr int RtfMaxTwips = 31680;   // 22 inches

// The reader passes the code page of the document as AnsiCodePage and the writer passes 1251. A
// charset of -1, meaning none was given, takes the default branch and so gets AnsiCodePage.
Cardinal CodePageOfCharset(int Charset, Cardinal AnsiCodePage)
{
  switch (Charset) {
  case 0: return CP_WINDOWS_1252;               // ANSI is the Western code page
  case 1: case 2: return AnsiCodePage;          // default, symbol
  case 77: return 10000;
  case 128: return 932;
  case 129: return 949;
  case 134: return 936;
  case 136: return 950;
  case 161: return 1253;
  case 162: return 1254;
  case 163: return 1258;
  case 177: return 1255;
  case 178: return 1256;
  case 186: return 1257;
  case 204: return CP_WINDOWS_1251;
  case 222: return 874;
  case 238: return CP_WINDOWS_1250;
  default: return AnsiCodePage;
  }
}

// Characters the text keeps: no control characters but the tab, and no
// object mark, which the document reserves for pictures.
bool IsTextChar(QChar C)
{
  return (C.unicode() >= 0x20 || C == QLatin1Char('\t')) && C != QChar(QChar::ObjectReplacementCharacter);
}

// Code pages in which one byte is one character, so TCodePageBytes can build their table byte by
// byte. Double-byte pages such as 932 must stay out: half of a character decodes to nothing
// useful.
bool IsSingleByteCodePage(Cardinal CodePage)
{
  return (CodePage >= 1250 && CodePage <= 1258) || CodePage == 874;
}

String DecodeBytes(const QByteArray& Bytes, Cardinal CodePage)
{
  if (Bytes.isEmpty())
    return String();
  if (CodePage == CP_UTF8)
    return String::fromUtf8(Bytes);
  // Latin-1 gives each byte some character, so text in a code page the system lacks keeps its
  // length instead of vanishing.
  if (!IsCodePageSupported(CodePage))
    return String::fromLatin1(Bytes);
  return CodePageToString(Bytes, CodePage);
}

// --------------------------------------------------------------------------
// Reader state.

struct TRtfFont {
  String Name;
  // -1 until \fcharset is read. The font's bytes then decode in the ANSI code page, and CharFormat
  // stores no charset property.
  int Charset = -1;
};

// Character state of a group. The defaults are what \plain restores, and the comparison decides
// where one run of text ends and the next begins.
struct TRtfChar {
  int Font = -1;          // font number; -1 the document's default
  // 24 half-points are 12 points, the size \fs also falls back to without a positive number.
  int HalfPoints = 24;
  bool Bold = false, Italic = false, Underline = false, StrikeOut = false;
  int Color = 0;          // colour table index; 0 automatic
  int Back = 0;
  int VAlign = 0;         // 1 superscript, -1 subscript
  bool operator==(const TRtfChar&) const = default;
};

struct TRtfTab {
  int Pos = 0;
  QTextOption::TabType Kind = QTextOption::LeftTab;
  bool operator==(const TRtfTab&) const = default;
};

// Paragraph state of a group, with distances in twips. It reaches the document only when the
// paragraph ends, through ApplyParagraph.
struct TRtfPara {
  Qt::Alignment Align = Qt::AlignLeft;
  int Left = 0, Right = 0, First = 0, Before = 0, After = 0;
  std::vector<TRtfTab> Tabs;
  // \tqr, \tqc and \tqdec come before the \tx they describe, so the kind waits here. Each \tx uses
  // it and sets it back to left.
  QTextOption::TabType NextTab = QTextOption::LeftTab;
  QTextListFormat::Style List = QTextListFormat::ListStyleUndefined;
  int ListOverride = 0;   // \ls
};

// What the text and words of a group mean. A nested group inherits the destination, so everything
// inside a skipped group is skipped too.
enum class TRtfDest { Text, Skip, FontTable, ColorTable, ListTable, ListOverrideTable, ParaNumbering };

// The state of one brace level. OpenGroup pushes a copy and CloseGroup drops it, which is how a
// format set inside braces ends with them.
struct TRtfGroup {
  TRtfChar Char;
  TRtfPara Para;
  TRtfDest Dest = TRtfDest::Text;
  int UcSkip = 1;
};

struct TRtfListDef {
  int Id = 0;
  // Number of \listlevel words seen so far. The style is taken while this is 1, so the outermost
  // level decides it and deeper levels are ignored.
  int Levels = 0;
  QTextListFormat::Style Style = QTextListFormat::ListDisc;
};

// Maps the number of \levelnfc to a list style. Any number not named here becomes a bullet.
QTextListFormat::Style ListStyleOfNumberFormat(int Nfc)
{
  switch (Nfc) {
  case 0: return QTextListFormat::ListDecimal;
  case 1: return QTextListFormat::ListUpperRoman;
  case 2: return QTextListFormat::ListLowerRoman;
  case 3: return QTextListFormat::ListUpperAlpha;
  case 4: return QTextListFormat::ListLowerAlpha;
  default: return QTextListFormat::ListDisc;
  }
}

// Reads the input in one pass. Text moves through three stages: FBytes holds raw 8-bit text, FText
// holds decoded text of one format, and FlushText puts that into the document. Whatever changes
// the format, the paragraph or the cell must flush first, or text lands in the wrong place. Bytes
// and document are held by reference and must outlive the reader.
class TRtfReader {
public:
  TRtfReader(const QByteArray& Bytes, QTextDocument& Doc) : FIn(Bytes), FDoc(Doc), FCursor(&Doc) {}
  void Run();

private:
  TRtfGroup& Top() { return FStack.back(); }
  const TRtfGroup& Top() const { return FStack.back(); }
  // True inside a skipped destination, and also in groups too deep to have a state of their own,
  // where Top() still shows the last kept level.
  bool Skipping() const { return FOverflow > 0 || FStack.back().Dest == TRtfDest::Skip; }
  void OpenGroup();
  void CloseGroup();
  void ControlWord(const QByteArray& Word, bool HasParam, int Param);
  void ControlSymbol(char C);
  void TextWord(const QByteArray& Word, bool HasParam, int Param);
  bool CharWord(const QByteArray& Word, bool HasParam, int Param);
  bool ParaWord(const QByteArray& Word, bool HasParam, int Param);
  void TableWord(const QByteArray& Word, bool HasParam, int Param);
  void Byte8(unsigned char B);
  void Char16(QChar C);
  void DestText(unsigned char B);
  void FlushBytes();
  void FlushFontName();
  void FlushText();
  void EndParagraph();
  void Finish();
  void ApplyParagraph();
  // Tables: the cursor to the end of the current cell, the table or its
  // next row made first; and out of the table after its last row.
  void EnterCell();
  void LeaveTable();
  bool TableWord(const QByteArray& Word);
  int ResolveFont(int Number) const;
  Cardinal CurrentCodePage() const;
  QTextCharFormat CharFormat(const TRtfChar& C) const;
  QTextListFormat::Style ListStyleOf(const TRtfPara& P) const;
  bool CountSkip();

  const QByteArray& FIn;
  qsizetype FPos = 0;
  QTextDocument& FDoc;
  QTextCursor FCursor;
  std::vector<TRtfGroup> FStack;
  int FOverflow = 0;          // groups opened beyond RtfMaxDepth
  bool FUtf8 = false;         // {urtf: literal text is UTF-8
  bool FIgnorable = false;    // after \*
  bool FDone = false;
  Cardinal FAnsiCodePage = CP_WINDOWS_1252;
  int FDefaultFont = -1;
  std::map<int, TRtfFont> FFonts;
  int FFontNumber = -1;       // the entry the font table is reading
  QByteArray FFontName;       // bytes of the name not yet decoded
  String FFontText;
  std::vector<QColor> FColors;
  bool FColorSet = false;
  int FRed = 0, FGreen = 0, FBlue = 0;
  std::vector<TRtfListDef> FLists;
  std::map<int, int> FOverrides;   // \ls to \listid
  int FOverrideListId = 0;
  int FPendingSkip = 0;       // fallback characters after \u still to drop
  QByteArray FBytes;          // 8-bit text not yet decoded
  // Recorded with the bytes, because the font in force may have changed by the time they are
  // decoded.
  Cardinal FBytesCodePage = 0;
  String FText;               // decoded text not yet in the document
  TRtfChar FTextChar;
  bool FBreakPending = false; // a \par was read; the next text opens a block
  bool FAnyParagraph = false;
  // The list of the paragraph before, so that the next one of the same style can join it. Null
  // when that paragraph was in no list.
  QTextList* FLastList = nullptr;
  QTextListFormat::Style FLastListStyle = QTextListFormat::ListStyleUndefined;
  QTextTable* FTable = nullptr;   // the table being read
  int FRow = 0, FCol = 0;         // its cell
  int FRowCells = 0;              // the cells the row definition declares
  bool FRowOpen = false;          // the row has begun and not ended
  bool FInTable = false;          // the paragraph is in a table (\intbl)
};

void TRtfReader::Run()
{
  FDoc.clear();
  FCursor = QTextCursor(&FDoc);
  // The base state lies below the document's own group and is not popped, so Top() has a state
  // even for input with no braces.
  FStack.emplace_back();
  // UTF-8 RTF: its signature is a word even where the backslash is missing.
  FUtf8 = FIn.startsWith("{urtf") || FIn.startsWith("{\\urtf");
  // Without its backslash the signature would be read as text, so it is consumed by hand. For
  // "{urtf1 " reading starts at 5, passes the 1 and the space, and the pushed state stands for the
  // opening brace.
  if (FIn.startsWith("{urtf")) {
    FStack.emplace_back();
    FPos = 5;
    while (FPos < FIn.size() && FIn[FPos] >= '0' && FIn[FPos] <= '9')
      ++FPos;
    if (FPos < FIn.size() && FIn[FPos] == ' ')
      ++FPos;
  }
  const qsizetype N = FIn.size();
  while (FPos < N && !FDone) {
    const char C = FIn[FPos++];
    if (C == '{') {
      OpenGroup();
      continue;
    }
    if (C == '}') {
      CloseGroup();
      continue;
    }
    // Raw line ends only wrap the RTF source. Paragraph breaks come from \par or from a backslash
    // before the line end.
    if (C == '\r' || C == '\n')
      continue;
    if (C != '\\') {
      DestText(static_cast<unsigned char>(C));
      continue;
    }
    if (FPos >= N)
      break;
    const char Next = FIn[FPos];
    if (!((Next >= 'a' && Next <= 'z') || (Next >= 'A' && Next <= 'Z'))) {
      // The symbol is passed before the call, because for \' ControlSymbol goes on reading its hex
      // digits from FPos.
      ++FPos;
      ControlSymbol(Next);
      continue;
    }
    QByteArray Word;
    while (FPos < N && ((FIn[FPos] >= 'a' && FIn[FPos] <= 'z') || (FIn[FPos] >= 'A' && FIn[FPos] <= 'Z'))) {
      // Letters past the limit are still consumed, so the tail of an overlong word does not turn
      // up as text.
      if (Word.size() < RtfMaxWordLength)
        Word += FIn[FPos];
      ++FPos;
    }
    bool HasParam = false, Negative = false;
    qint64 Param = 0;
    // A minus belongs to the word only when a digit follows. In "\b-x" the hyphen stays text.
    if (FPos < N && FIn[FPos] == '-' && FPos + 1 < N && FIn[FPos + 1] >= '0' && FIn[FPos + 1] <= '9') {
      Negative = true;
      ++FPos;
    }
    while (FPos < N && FIn[FPos] >= '0' && FIn[FPos] <= '9') {
      HasParam = true;
      // The number stops growing at 2147483647. The 64-bit type holds the product before it is
      // cut, and the negated limit still fits an int.
      if (Param < 0x7FFFFFFF)
        Param = std::min<qint64>(Param * 10 + (FIn[FPos] - '0'), 0x7FFFFFFF);
      ++FPos;
    }
    // One space ends the word and is part of it. A second space is text.
    if (FPos < N && FIn[FPos] == ' ')
      ++FPos;
    ControlWord(Word, HasParam, int(Negative ? -Param : Param));
  }
  // Input that breaks off before its last brace is completed here. After a regular end FDone makes
  // the call do nothing.
  Finish();
}

void TRtfReader::Finish()
{
  if (FDone)
    return;
  FDone = true;
  FlushText();
  // After a \par with no text behind it there is no new paragraph to format: "a\par}" gives one
  // paragraph, while "a\par b}" gives two and formats the second here.
  if (!FBreakPending)
    ApplyParagraph();
}

void TRtfReader::OpenGroup()
{
  FPendingSkip = 0;
  FIgnorable = false;
  // Groups too deep are only counted, so that their closing braces match up again. With the base
  // state included, 99 nested groups get a state.
  if (FOverflow > 0 || FStack.size() >= std::size_t(RtfMaxDepth)) {
    ++FOverflow;
    return;
  }
  FStack.push_back(FStack.back());
}

void TRtfReader::CloseGroup()
{
  FPendingSkip = 0;
  FIgnorable = false;
  if (FOverflow > 0) {
    --FOverflow;
    return;
  }
  if (FStack.size() <= 1)
    return;   // an unbalanced brace closes nothing
  if (FStack.size() == 2) {
    // The document ends: its last paragraph has the properties in force
    // inside it, and what follows the closing brace is no part of it.
    Finish();
    return;
  }
  // Read before the pop, since afterwards Top() is the enclosing group.
  const TRtfDest Closing = Top().Dest;
  // A font entry whose name lacks the closing ';' ends with its group.
  if (Closing == TRtfDest::FontTable && FFontNumber >= 0 && !(FFontName.isEmpty() && FFontText.isEmpty()))
    DestText(';');
  FStack.pop_back();
  // Leaving one entry's group keeps the number, as the table around it is still open. Only leaving
  // the table itself forgets it.
  if (Closing == TRtfDest::FontTable && Top().Dest != TRtfDest::FontTable)
    FFontNumber = -1;
}

bool TRtfReader::CountSkip()
{
  if (FPendingSkip <= 0)
    return false;
  --FPendingSkip;
  return true;
}

void TRtfReader::ControlSymbol(char C)
{
  // Only a mark for the next control word: ControlWord skips the group if that word does not
  // choose a destination of its own.
  if (C == '*') {
    FIgnorable = true;
    return;
  }
  if (C == '\'') {
    // Up to two hex digits make one byte: \'e9 gives 14 * 16 + 9 = 233. Fewer digits give a
    // smaller value, and the character that stopped the reading is left for the main loop.
    int V = 0, Digits = 0;
    while (Digits < 2 && FPos < FIn.size()) {
      const char H = FIn[FPos];
      const int D = (H >= '0' && H <= '9') ? H - '0' : (H >= 'a' && H <= 'f') ? H - 'a' + 10
                  : (H >= 'A' && H <= 'F') ? H - 'A' + 10 : -1;
      if (D < 0)
        break;
      V = V * 16 + D;
      ++Digits;
      ++FPos;
    }
    // Checked after the digits are read, so a dropped escape takes its digits with it.
    if (CountSkip())
      return;
    DestText(static_cast<unsigned char>(V));
    return;
  }
  if (CountSkip())
    return;
  switch (C) {
  case '\\': case '{': case '}': DestText(static_cast<unsigned char>(C)); return;
  case '~': Char16(QChar(0x00A0)); return;
  case '_': Char16(QChar(0x2011)); return;
  case '-': return;   // an optional hyphen
  // A backslash before a line end counts as \par.
  case '\r': case '\n': if (!Skipping() && Top().Dest == TRtfDest::Text) EndParagraph(); return;
  case '\t': Char16(QLatin1Char('\t')); return;
  default: return;
  }
}

// Takes one byte of literal text to where the current group wants it: into the document, a font
// name, or the end marks of the colour table. Elsewhere it is dropped.
void TRtfReader::DestText(unsigned char B)
{
  if (Skipping())
    return;
  if (CountSkip())
    return;
  switch (Top().Dest) {
  case TRtfDest::Text:
    Byte8(B);
    return;
  case TRtfDest::FontTable:
    // The semicolon ends the name, which is decoded and trimmed now and stored under the number of
    // the last \f.
    if (B == ';') {
      FlushFontName();
      if (FFontNumber >= 0)
        FFonts[FFontNumber].Name = FFontText.trimmed();
      FFontText.clear();
    } else if (FFontName.size() + FFontText.size() < 256) {
      // The limit of 256 counts waiting bytes and decoded characters together.
      FFontName += char(B);
    }
    return;
  case TRtfDest::ColorTable:
    // A semicolon ends an entry. One with no components is stored as an invalid colour: for
    // ";\red255;" entry 0 is automatic and \cf1 is red.
    if (B == ';') {
      if (FColors.size() < 4096)
        FColors.push_back(FColorSet ? QColor(FRed, FGreen, FBlue) : QColor());
      FColorSet = false;
      FRed = FGreen = FBlue = 0;
    }
    return;
  default:
    return;
  }
}

void TRtfReader::Byte8(unsigned char B)
{
  // ASCII needs no decoding, but only while no bytes wait. After a lead byte it may be the second
  // half of a double-byte character, as 5C is in 83 5C of code page 932, so then it joins them.
  if (B < 0x80 && FBytes.isEmpty()) {
    Char16(QChar(B));
    return;
  }
  const Cardinal CodePage = FUtf8 ? CP_UTF8 : CurrentCodePage();
  // Bytes are decoded together only under one code page and one format, so a change of either ends
  // the batch.
  if (!FBytes.isEmpty() && (FBytesCodePage != CodePage || !(Top().Char == FTextChar)))
    FlushBytes();
  if (FBytes.isEmpty()) {
    // FTextChar describes FText as well, so text of another format must go to the document before
    // it is overwritten.
    if (!FText.isEmpty() && !(Top().Char == FTextChar))
      FlushText();
    FTextChar = Top().Char;
  }
  FBytesCodePage = CodePage;
  FBytes += char(B);
}

void TRtfReader::FlushBytes()
{
  if (FBytes.isEmpty())
    return;
  // The whole batch is decoded at once, so multi-byte characters stay in one piece. Control
  // characters and object marks are then filtered out.
  const String S = DecodeBytes(FBytes, FBytesCodePage);
  FBytes.clear();
  for (QChar C : S)
    if (IsTextChar(C))
      FText += C;
}

void TRtfReader::FlushFontName()
{
  const auto It = FFonts.find(FFontNumber);
  const String Decoded =
      DecodeBytes(FFontName, CodePageOfCharset(It == FFonts.end() ? -1 : It->second.Charset, FAnsiCodePage));
  FFontName.clear();
  for (QChar C : Decoded)
    if (C.unicode() >= 0x20)
      FFontText += C;
}

void TRtfReader::Char16(QChar C)
{
  if (!Skipping() && Top().Dest == TRtfDest::FontTable && C.unicode() >= 0x20 && FFontText.size() < 256) {
    // A name may hold characters its code page lacks.
    FlushFontName();
    FFontText += C;
    return;
  }
  if (Skipping() || Top().Dest != TRtfDest::Text)
    return;
  // Bytes read earlier stand before this character, so they are decoded first to keep the order.
  FlushBytes();
  if (!IsTextChar(C))
    return;
  if (!FText.isEmpty() && !(Top().Char == FTextChar))
    FlushText();
  if (FText.isEmpty())
    FTextChar = Top().Char;
  FText += C;
}

void TRtfReader::EnterCell()
{
  if (!FTable) {
    // The table goes after the paragraph just ended: inserted at its end,
    // it leaves no empty paragraph before it.
    FBreakPending = false;
    // The look is the same for all tables read: thin solid lines and the full width of the text.
    // Widths and borders in the input are not used.
    QTextTableFormat F;
    F.setCellPadding(2);
    F.setBorder(1);
    F.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    F.setBorderCollapse(true);
    F.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    // Starts with as many columns as \cellx words were counted, at least one. More are added below
    // when a row needs them.
    FTable = FCursor.insertTable(1, std::clamp(FRowCells, 1, RtfMaxCells), F);
    FRow = FCol = 0;
    FRowOpen = true;
  } else if (!FRowOpen) {
    // A row is made when its first content arrives, not at \row, so a finished table has no empty
    // row at its end.
    FTable->appendRows(1);
    FRow = FTable->rows() - 1;
    FCol = 0;
    FRowOpen = true;
    // A break left over from the row before must not open a second paragraph in the new cell.
    FBreakPending = false;
  }
  // With 2 cells declared and FCol at 2, the row has a third cell and the table grows to 3
  // columns. It never shrinks for shorter rows.
  const int Wanted = std::min(std::max(FRowCells, FCol + 1), RtfMaxCells);
  if (FTable->columns() < Wanted)
    FTable->appendColumns(Wanted - FTable->columns());
  FCursor = FTable->cellAt(FRow, std::min(FCol, FTable->columns() - 1)).lastCursorPosition();
}

void TRtfReader::LeaveTable()
{
  if (!FTable)
    return;
  // The paragraph after the table already exists, so the cursor moves there and the pending break
  // is dropped. Otherwise an empty paragraph would follow the table.
  FCursor = FTable->lastCursorPosition();
  FCursor.movePosition(QTextCursor::NextBlock);
  FTable = nullptr;
  FRowOpen = false;
  FBreakPending = false;
}

// The words that lay out tables; false for any other word.
bool TRtfReader::TableWord(const QByteArray& Word)
{
  // \trowd starts a new row definition, so the count of its cells begins again.
  if (Word == "trowd") {
    FRowCells = 0;
    return true;
  }
  // Each \cellx declares one cell. Only their number is used, not the edge position in the
  // parameter.
  if (Word == "cellx") {
    FRowCells = std::min(FRowCells + 1, RtfMaxCells);
    return true;
  }
  if (Word == "intbl") {
    FInTable = true;
    return true;
  }
  // Without a table this word is refused and TextWord turns it into a tab.
  if (Word == "cell" && (FInTable || FTable)) {
    FInTable = true;
    // The waiting text goes into this cell before the column advances. EnterCell is called again
    // because an empty cell has no text to make the table or row for it.
    FlushText();
    EnterCell();
    if (FCol < RtfMaxCells - 1) {
      ApplyParagraph();
      ++FCol;
      // The next cell has a paragraph of its own, so the break of this one ends here.
      FBreakPending = false;
    } else {
      Char16(QLatin1Char('\t'));   // cells past the last column share it
    }
    return true;
  }
  if (Word == "row" && FTable) {
    FlushText();
    FRowOpen = false;
    FBreakPending = false;
    return true;
  }
  return false;
}

// Puts the waiting text into the document. The order matters: first the cursor enters or leaves
// the table, which may cancel a pending break, then the break opens a paragraph, then the text
// goes in.
void TRtfReader::FlushText()
{
  FlushBytes();
  if (FText.isEmpty())
    return;
  if (FInTable)
    EnterCell();
  else if (FTable)
    LeaveTable();
  if (FBreakPending) {
    // Empty formats keep the new paragraph from inheriting those of the one before. Its own come
    // when it ends.
    FCursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
    FBreakPending = false;
  }
  FCursor.insertText(FText, CharFormat(FTextChar));
  FText.clear();
}

// A font number missing from the table falls back to the \deff font, and to -1 when that is
// missing too. Callers may then use FFonts.at on any answer that is not negative.
int TRtfReader::ResolveFont(int Number) const
{
  if (Number >= 0 && FFonts.count(Number))
    return Number;
  if (FDefaultFont >= 0 && FFonts.count(FDefaultFont))
    return FDefaultFont;
  return -1;
}

Cardinal TRtfReader::CurrentCodePage() const
{
  const int F = ResolveFont(Top().Char.Font);
  if (Top().Dest == TRtfDest::FontTable && FFontNumber >= 0) {
    auto It = FFonts.find(FFontNumber);
    return CodePageOfCharset(It == FFonts.end() ? -1 : It->second.Charset, FAnsiCodePage);
  }
  // The font decides the decoding, not \ansicpg: a run in a font of charset 204 is read as code
  // page 1251 in any document.
  return F < 0 ? FAnsiCodePage : CodePageOfCharset(FFonts.at(F).Charset, FAnsiCodePage);
}

// Builds the format of a run. A missing font, an automatic colour or a colour number outside the
// table leaves the property unset, so the default of the document shows. Size, weight and the
// other styles are set even when plain.
QTextCharFormat TRtfReader::CharFormat(const TRtfChar& C) const
{
  QTextCharFormat F;
  const int Font = ResolveFont(C.Font);
  if (Font >= 0) {
    const TRtfFont& RF = FFonts.at(Font);
    if (!RF.Name.isEmpty())
      F.setFontFamilies(QStringList{RF.Name});
    if (RF.Charset >= 0)
      F.setProperty(RichEditCharsetProperty, RF.Charset);
  }
  F.setFontPointSize(C.HalfPoints / 2.0);
  F.setFontWeight(C.Bold ? QFont::Bold : QFont::Normal);
  F.setFontItalic(C.Italic);
  F.setFontUnderline(C.Underline);
  F.setFontStrikeOut(C.StrikeOut);
  if (C.Color > 0 && std::size_t(C.Color) < FColors.size() && FColors[std::size_t(C.Color)].isValid())
    F.setForeground(FColors[std::size_t(C.Color)]);
  if (C.Back > 0 && std::size_t(C.Back) < FColors.size() && FColors[std::size_t(C.Back)].isValid())
    F.setBackground(FColors[std::size_t(C.Back)]);
  if (C.VAlign != 0)
    F.setVerticalAlignment(C.VAlign > 0 ? QTextCharFormat::AlignSuperScript : QTextCharFormat::AlignSubScript);
  return F;
}

// A style from a \pn group goes before \ls. For \ls the path is override number, list id, list
// definition, and a break anywhere on it still gives a bullet, as the paragraph was meant to be in
// a list.
QTextListFormat::Style TRtfReader::ListStyleOf(const TRtfPara& P) const
{
  if (P.List != QTextListFormat::ListStyleUndefined)
    return P.List;
  if (P.ListOverride <= 0)
    return QTextListFormat::ListStyleUndefined;
  auto O = FOverrides.find(P.ListOverride);
  if (O != FOverrides.end())
    for (const TRtfListDef& L : FLists)
      if (L.Id == O->second)
        return L.Style;
  return QTextListFormat::ListDisc;
}

// Gives the cursor's paragraph the state in force now. It runs when the paragraph ends, because
// RTF may set properties anywhere in the paragraph and the last value counts.
void TRtfReader::ApplyParagraph()
{
  const TRtfPara& P = Top().Para;
  QTextBlockFormat F;
  F.setAlignment(P.Align);
  // Twips to document units: \li720 gives 720 / 15 = 48.
  F.setLeftMargin(P.Left / TwipsPerDocUnit);
  F.setRightMargin(P.Right / TwipsPerDocUnit);
  F.setTextIndent(P.First / TwipsPerDocUnit);
  F.setTopMargin(P.Before / TwipsPerDocUnit);
  F.setBottomMargin(P.After / TwipsPerDocUnit);
  if (!P.Tabs.empty()) {
    QList<QTextOption::Tab> Tabs;
    for (const TRtfTab& T : P.Tabs)
      Tabs.append(QTextOption::Tab(T.Pos / TwipsPerDocUnit, T.Kind));
    F.setTabPositions(Tabs);
  }
  const QTextBlock Current = FCursor.block();
  if (QTextList* Was = Current.textList())
    Was->remove(Current);
  const QTextListFormat::Style Style = ListStyleOf(P);
  if (Style == QTextListFormat::ListStyleUndefined) {
    // A paragraph outside lists breaks the chain, so numbering after it starts again.
    FLastList = nullptr;
    FCursor.setBlockFormat(F);
    return;
  }
  // Paragraphs of one kind in a row make one list; the list keeps the
  // paragraphs' own margins.
  const QTextBlock Previous = Current.previous();
  // The list before is continued only when the style is the same and the previous paragraph really
  // is in it. Otherwise a new list begins here.
  if (!FLastList || FLastListStyle != Style || !Previous.isValid() || Previous.textList() != FLastList) {
    QTextListFormat LF;
    LF.setStyle(Style);
    LF.setIndent(0);
    FLastList = FCursor.createList(LF);
    FLastListStyle = Style;
  }
  // setBlockFormat replaces the whole format, so F must name the list, or the paragraph would drop
  // out of it.
  F.setObjectIndex(FLastList->objectIndex());
  FCursor.setBlockFormat(F);
}

void TRtfReader::EndParagraph()
{
  FlushText();
  // FlushText returns early without text, so an empty paragraph has to find its cell, or leave the
  // table, here.
  if (FInTable)
    EnterCell();
  else if (FTable)
    LeaveTable();
  // A break still pending means this paragraph had no text. In "a\par\par b" the second \par comes
  // here and makes the empty paragraph between a and b. The character format gives the empty line
  // its height.
  if (FBreakPending)
    FCursor.insertBlock(QTextBlockFormat(), CharFormat(Top().Char));
  ApplyParagraph();
  FBreakPending = true;
  FAnyParagraph = true;
}

void TRtfReader::ControlWord(const QByteArray& Word, bool HasParam, int Param)
{
  // Groups beyond the depth limit have no state of their own, so their words must not change that
  // of the last kept level.
  if (FOverflow > 0)
    return;
  const bool Ignorable = FIgnorable;
  FIgnorable = false;
  if (Word == "bin") {
    // Binary data: its bytes are no text, whatever they look like.
    const qsizetype Count = std::clamp<qsizetype>(HasParam ? Param : 0, 0, FIn.size() - FPos);
    FPos += Count;
    return;
  }
  if (Word == "u" && HasParam) {
    if (CountSkip())
      return;
    // The parameter is a signed 16-bit number: -4064 stands for 65536 - 4064 = 61472, which is
    // F020 in hex.
    const int Unit = Param < 0 ? Param + 65536 : Param;
    if (Unit >= 0 && Unit <= 0xFFFF)
      Char16(QChar(char16_t(Unit)));
    // Set after the character is stored, so that the fallback that follows is dropped and not the
    // character itself.
    FPendingSkip = Top().UcSkip;
    return;
  }
  if (Word == "uc") {
    Top().UcSkip = std::clamp(HasParam ? Param : 1, 0, 16);
    return;
  }
  if (CountSkip())
    return;
  if (Skipping())
    return;
  TRtfGroup& G = Top();
  switch (G.Dest) {
  case TRtfDest::FontTable:
    if (Word == "f" && HasParam) {
      FFontNumber = Param;
      // Makes the entry even if no name follows, so that ResolveFont finds the number.
      FFonts[Param];
      FFontName.clear();
      FFontText.clear();
    } else if (Word == "fcharset" && FFontNumber >= 0) {
      FFonts[FFontNumber].Charset = std::clamp(Param, 0, 255);
    } else if (Ignorable || Word == "panose" || Word == "falt" || Word == "fname") {
      // Alternative names and other details in such groups would otherwise run into the font name.
      G.Dest = TRtfDest::Skip;
    }
    return;
  case TRtfDest::ColorTable:
    if (Word == "red")
      FRed = std::clamp(Param, 0, 255), FColorSet = true;
    else if (Word == "green")
      FGreen = std::clamp(Param, 0, 255), FColorSet = true;
    else if (Word == "blue")
      FBlue = std::clamp(Param, 0, 255), FColorSet = true;
    return;
  case TRtfDest::ListTable:
  case TRtfDest::ListOverrideTable:
    TableWord(Word, HasParam, Param);
    return;
  case TRtfDest::ParaNumbering: {
    // \pn words describe the paragraph that holds the group.
    TRtfPara& P = FStack.size() >= 2 ? FStack[FStack.size() - 2].Para : G.Para;
    // \pnlvlbody sets decimal only when no style is known yet, and a word like \pnucrm then
    // replaces it, so their order does not matter. The style stays in the enclosing group until
    // \pard resets it.
    if (Word == "pnlvlblt")
      P.List = QTextListFormat::ListDisc;
    else if (Word == "pnlvlbody" && P.List == QTextListFormat::ListStyleUndefined)
      P.List = QTextListFormat::ListDecimal;
    else if (Word == "pndec")
      P.List = QTextListFormat::ListDecimal;
    else if (Word == "pnucrm")
      P.List = QTextListFormat::ListUpperRoman;
    else if (Word == "pnlcrm")
      P.List = QTextListFormat::ListLowerRoman;
    else if (Word == "pnucltr")
      P.List = QTextListFormat::ListUpperAlpha;
    else if (Word == "pnlcltr")
      P.List = QTextListFormat::ListLowerAlpha;
    else if (Word == "pntxtb" || Word == "pntxta")
      G.Dest = TRtfDest::Skip;
    return;
  }
  case TRtfDest::Skip:
    return;
  case TRtfDest::Text:
    TextWord(Word, HasParam, Param);
    // After \* a word that chose no destination marks a group this reader does not know, so its
    // text is dropped. For \pn the destination has changed and the group is read.
    if (Ignorable && Top().Dest == TRtfDest::Text)
      Top().Dest = TRtfDest::Skip;
    return;
  }
}

void TRtfReader::TableWord(const QByteArray& Word, bool HasParam, int Param)
{
  TRtfGroup& G = Top();
  if (G.Dest == TRtfDest::ListTable) {
    if (Word == "list" && FLists.size() < 1024)
      FLists.emplace_back();
    else if (FLists.empty())
      return;
    else if (Word == "listid")
      FLists.back().Id = Param;
    else if (Word == "listlevel")
      ++FLists.back().Levels;
    else if ((Word == "levelnfc" || Word == "levelnfcn") && HasParam && FLists.back().Levels == 1)
      FLists.back().Style = ListStyleOfNumberFormat(Param);
    else if (Word == "leveltext" || Word == "levelnumbers" || Word == "listname")
      G.Dest = TRtfDest::Skip;
    return;
  }
  // An override entry gives \listid first and \ls after it, and the pair is stored when \ls
  // arrives. Clearing the id here keeps the one of the entry before from leaking in.
  if (Word == "listoverride")
    FOverrideListId = 0;
  else if (Word == "listid")
    FOverrideListId = Param;
  else if (Word == "ls" && HasParam && FOverrides.size() < 1024)
    FOverrides[Param] = FOverrideListId;
}

bool TRtfReader::CharWord(const QByteArray& Word, bool HasParam, int Param)
{
  TRtfChar& C = Top().Char;
  // A toggle without a number is on: \b and \b1 switch bold on, \b0 off.
  const bool On = !HasParam || Param != 0;
  if (Word == "plain") {
    // The font returns to -1, which ResolveFont turns into the \deff font.
    C = TRtfChar();
  } else if (Word == "b") {
    C.Bold = On;
  } else if (Word == "i") {
    C.Italic = On;
  } else if (Word == "ul" || Word == "uld" || Word == "uldb" || Word == "ulw" || Word == "uldash" || Word == "ulth"
             || Word == "ulwave") {
    C.Underline = On;
  } else if (Word == "ulnone") {
    C.Underline = false;
  } else if (Word == "strike" || Word == "striked") {
    C.StrikeOut = On;
  } else if (Word == "fs") {
    C.HalfPoints = HasParam && Param > 0 ? std::min(Param, RtfMaxHalfPoints) : 24;
  } else if (Word == "f") {
    C.Font = HasParam ? std::max(Param, 0) : -1;
  } else if (Word == "cf") {
    C.Color = std::max(Param, 0);
  } else if (Word == "highlight" || Word == "cb" || Word == "chcbpat") {
    C.Back = std::max(Param, 0);
  } else if (Word == "super") {
    C.VAlign = 1;
  } else if (Word == "sub") {
    C.VAlign = -1;
  } else if (Word == "nosupersub") {
    C.VAlign = 0;
  } else {
    return false;
  }
  return true;
}

bool TRtfReader::ParaWord(const QByteArray& Word, bool HasParam, int Param)
{
  TRtfPara& P = Top().Para;
  // Distances are cut to 22 inches either way before any word uses them.
  const int Twips = std::clamp(Param, -RtfMaxTwips, RtfMaxTwips);
  if (Word == "pard") {
    // \pard also clears tabs and list style and ends \intbl, so a table paragraph must say \intbl
    // again after it.
    P = TRtfPara();
    FInTable = false;
  } else if (Word == "ql") {
    P.Align = Qt::AlignLeft;
  } else if (Word == "qc") {
    P.Align = Qt::AlignHCenter;
  } else if (Word == "qr") {
    P.Align = Qt::AlignRight;
  } else if (Word == "qj") {
    P.Align = Qt::AlignJustify;
  } else if (Word == "li") {
    P.Left = Twips;
  } else if (Word == "ri") {
    P.Right = Twips;
  } else if (Word == "fi") {
    P.First = Twips;
  } else if (Word == "sb") {
    P.Before = std::max(Twips, 0);
  } else if (Word == "sa") {
    P.After = std::max(Twips, 0);
  } else if (Word == "tqr") {
    P.NextTab = QTextOption::RightTab;
  } else if (Word == "tqc") {
    P.NextTab = QTextOption::CenterTab;
  } else if (Word == "tqdec") {
    P.NextTab = QTextOption::DelimiterTab;
  } else if (Word == "tx" || Word == "tb") {
    if (HasParam && P.Tabs.size() < std::size_t(RtfMaxTabs))
      P.Tabs.push_back({std::clamp(Param, 0, RtfMaxTwips), P.NextTab});
    // Set back even when the stop was dropped, so a kind applies to one \tx only.
    P.NextTab = QTextOption::LeftTab;
  } else if (Word == "ls") {
    P.ListOverride = std::max(Param, 0);
  } else {
    (void)HasParam;
    return false;
  }
  return true;
}

void TRtfReader::TextWord(const QByteArray& Word, bool HasParam, int Param)
{
  TRtfGroup& G = Top();
  if (Word == "rtf" || Word == "urtf")
    return;
  // Tables come first. \cell and \row reach the lines below only when no table took them, and
  // there they act as a tab and a paragraph end.
  if (TableWord(Word))
    return;
  if (Word == "ansicpg") {
    // A code page the system cannot decode is ignored and the one before stays in force.
    if (HasParam && IsCodePageSupported(Cardinal(std::max(Param, 0))))
      FAnsiCodePage = Cardinal(Param);
    return;
  }
  if (Word == "ansi") {
    FAnsiCodePage = CP_WINDOWS_1252;
    return;
  }
  if (Word == "deff") {
    FDefaultFont = std::max(Param, 0);
    return;
  }
  if (Word == "fonttbl") {
    // Only this group's destination changes. The closing brace brings back the parent's state and
    // with it normal text.
    G.Dest = TRtfDest::FontTable;
    FFontNumber = -1;
    FFontName.clear();
    FFontText.clear();
    return;
  }
  if (Word == "colortbl") {
    G.Dest = TRtfDest::ColorTable;
    FColorSet = false;
    FRed = FGreen = FBlue = 0;
    return;
  }
  if (Word == "listtable") {
    G.Dest = TRtfDest::ListTable;
    return;
  }
  if (Word == "listoverridetable") {
    G.Dest = TRtfDest::ListOverrideTable;
    return;
  }
  if (Word == "pn") {
    G.Dest = TRtfDest::ParaNumbering;
    return;
  }
  // These groups hold no body text or hold what is not read here. \pntext and \listtext carry a
  // ready-made marker, which would show twice beside the one the list draws.
  if (Word == "stylesheet" || Word == "info" || Word == "pict" || Word == "object" || Word == "header"
      || Word == "footer" || Word == "headerl" || Word == "headerr" || Word == "headerf" || Word == "footerl"
      || Word == "footerr" || Word == "footerf" || Word == "footnote" || Word == "pntext" || Word == "listtext"
      || Word == "fldinst" || Word == "xe" || Word == "tc" || Word == "nonshppict"
      || Word == "shp" || Word == "themedata" || Word == "colorschememapping" || Word == "latentstyles"
      || Word == "datastore" || Word == "rsidtbl" || Word == "generator" || Word == "mmathPr"
      || Word == "revtbl" || Word == "filetbl" || Word == "bkmkstart" || Word == "bkmkend") {
    G.Dest = TRtfDest::Skip;
    return;
  }
  if (Word == "par" || Word == "sect" || Word == "page" || Word == "row") {
    EndParagraph();
    return;
  }
  if (Word == "line") {
    // A line separator breaks the line inside the paragraph. The writer turns it back into \line.
    Char16(QChar(QChar::LineSeparator));
    return;
  }
  if (Word == "tab" || Word == "cell") {
    Char16(QLatin1Char('\t'));
    return;
  }
  static const struct {
    const char* Word;
    char16_t Char;
  } Symbols[] = {{"emdash", 0x2014},   {"endash", 0x2013}, {"bullet", 0x2022}, {"lquote", 0x2018},
                 {"rquote", 0x2019},   {"ldblquote", 0x201C}, {"rdblquote", 0x201D}, {"emspace", 0x2003},
                 {"enspace", 0x2002}, {"qmspace", 0x2005}};
  for (const auto& S : Symbols)
    if (Word == S.Word) {
      Char16(QChar(S.Char));
      return;
    }
  // A word that neither knows changes nothing, and the text after it is still read.
  if (CharWord(Word, HasParam, Param) || ParaWord(Word, HasParam, Param))
    return;
}

// --------------------------------------------------------------------------
// Writer.

// The byte a single-byte code page gives a character, or 0 when it has none.
class TCodePageBytes {
public:
  // Builds the table of a code page at its first use and keeps it for later calls. The lock covers
  // both building and lookup, since documents may be written from several threads. Bytes below
  // 0x80 are not stored, so 0 is free to mean none.
  static unsigned char Of(Cardinal CodePage, QChar C)
  {
    static std::mutex Lock;
    static std::map<Cardinal, QHash<char16_t, unsigned char>> Tables;
    const std::lock_guard<std::mutex> Guard(Lock);
    auto It = Tables.find(CodePage);
    if (It == Tables.end()) {
      QHash<char16_t, unsigned char> Table;
      if (IsSingleByteCodePage(CodePage) && IsCodePageSupported(CodePage))
        for (int B = 0x80; B <= 0xFF; ++B) {
          const String S = CodePageToString(QByteArray(1, char(B)), CodePage);
          if (S.size() == 1 && S[0].unicode() != 0xFFFD && S[0].unicode() >= 0x80)
            Table.insert(S[0].unicode(), static_cast<unsigned char>(B));
        }
      It = Tables.emplace(CodePage, std::move(Table)).first;
    }
    return It->second.value(C.unicode(), 0);
  }
};

// The format of a run as the file names it. Font is an index into the font table, while Color and
// Back count from 1, with 0 for automatic.
struct TRtfRun {
  int Font = 0;
  int HalfPoints = 24;
  bool Bold = false, Italic = false, Underline = false, StrikeOut = false;
  int Color = 0, Back = 0, VAlign = 0;
  bool operator==(const TRtfRun&) const = default;
};

// Builds the body first and puts the font and colour tables in front of it at the end, because
// fonts and colours get their numbers as they are met.
class TRtfWriter {
public:
  explicit TRtfWriter(const QTextDocument& Doc) : FDoc(Doc) {}
  QByteArray Run();

private:
  int FontIndex(const String& Name, int Charset);
  int ColorIndex(const QColor& C);
  TRtfRun RunOf(const QTextCharFormat& F);
  void Collect();
  void WriteParagraph(const QTextBlock& Block);
  // The table as rows of cells; answers the block after it.
  QTextBlock WriteTable(QTextTable* Table);
  void WriteRun(const TRtfRun& R);
  static QByteArray Encoded(const String& Text, int Charset);
  static int CharsetOf(const QTextCharFormat& F);
  String FamilyOf(const QTextCharFormat& F) const;

  const QTextDocument& FDoc;
  // Family and charset together make a font: one family used with two charsets takes two entries,
  // since the charset decides how bytes are read back.
  std::vector<std::pair<String, int>> FFonts;
  std::vector<QColor> FColors;
  QByteArray FBody;
  TRtfRun FState;
  // False makes WriteRun state every attribute instead of only what changed.
  bool FStateKnown = false;
  bool FInCell = false;
  int FSymbolFont = -1;
};

int TRtfWriter::CharsetOf(const QTextCharFormat& F)
{
  const QVariant V = F.property(RichEditCharsetProperty);
  // Text without a stored charset is written as Cyrillic, 204, which matches the \ansicpg1251 of
  // the header.
  return V.isValid() ? std::clamp(V.toInt(), 0, 255) : 204;
}

String TRtfWriter::FamilyOf(const QTextCharFormat& F) const
{
  const QStringList Families = F.fontFamilies().toStringList();
  if (!Families.isEmpty() && !Families.first().isEmpty())
    return Families.first();
  return FDoc.defaultFont().family();
}

int TRtfWriter::FontIndex(const String& Name, int Charset)
{
  for (std::size_t I = 0; I < FFonts.size(); ++I)
    if (FFonts[I].first == Name && FFonts[I].second == Charset)
      return int(I);
  FFonts.emplace_back(Name, Charset);
  return int(FFonts.size() - 1);
}

int TRtfWriter::ColorIndex(const QColor& C)
{
  // Colours are compared as RGB, so those that differ only in transparency share an entry. The
  // answer counts from 1 because entry 0 of the table is the automatic colour.
  const QColor Rgb = C.toRgb();
  for (std::size_t I = 0; I < FColors.size(); ++I)
    if (FColors[I].rgb() == Rgb.rgb())
      return int(I + 1);
  FColors.push_back(Rgb);
  return int(FColors.size());
}

TRtfRun TRtfWriter::RunOf(const QTextCharFormat& F)
{
  TRtfRun R;
  R.Font = FontIndex(FamilyOf(F), CharsetOf(F));
  const double Points = F.hasProperty(QTextFormat::FontPointSize) ? F.fontPointSize() : FDoc.defaultFont().pointSizeF();
  // RTF sizes are in half-points: 10.5 points give 21.
  R.HalfPoints = std::clamp(int(std::lround(Points * 2)), 1, RtfMaxHalfPoints);
  R.Bold = F.hasProperty(QTextFormat::FontWeight) ? F.fontWeight() >= QFont::DemiBold : FDoc.defaultFont().bold();
  R.Italic = F.fontItalic();
  R.Underline = F.fontUnderline();
  R.StrikeOut = F.fontStrikeOut();
  if (F.hasProperty(QTextFormat::ForegroundBrush) && F.foreground().style() != Qt::NoBrush)
    R.Color = ColorIndex(F.foreground().color());
  if (F.hasProperty(QTextFormat::BackgroundBrush) && F.background().style() != Qt::NoBrush)
    R.Back = ColorIndex(F.background().color());
  if (F.verticalAlignment() == QTextCharFormat::AlignSuperScript)
    R.VAlign = 1;
  else if (F.verticalAlignment() == QTextCharFormat::AlignSubScript)
    R.VAlign = -1;
  return R;
}

void TRtfWriter::Collect()
{
  // The default font is registered first to get number 0, the one \deff0 in the header names.
  FontIndex(FamilyOf(QTextCharFormat()), 204);
  for (QTextBlock B = FDoc.begin(); B.isValid(); B = B.next()) {
    if (B.textList() && B.textList()->format().style() == QTextListFormat::ListDisc)
      FSymbolFont = 0;
    for (auto It = B.begin(); !It.atEnd(); ++It)
      RunOf(It.fragment().charFormat());
  }
  // The 0 set in the loop only marks that a bullet was seen. The real number cannot be 0, as entry
  // 0 has charset 204 and Symbol has 2.
  if (FSymbolFont == 0)
    FSymbolFont = FontIndex(QStringLiteral("Symbol"), 2);
}

static QByteArray RtfNumber(int V) { return QByteArray::number(V); }

void TRtfWriter::WriteRun(const TRtfRun& R)
{
  QByteArray Out;
  // When the state is unknown, this made-up one differs from R in each field, so all the words
  // below are written.
  const TRtfRun Was = FStateKnown ? FState : TRtfRun{-1, -1, !R.Bold, !R.Italic, !R.Underline, !R.StrikeOut, -1, -1, 99};
  if (R.Font != Was.Font)
    Out += "\\f" + RtfNumber(R.Font);
  if (R.HalfPoints != Was.HalfPoints)
    Out += "\\fs" + RtfNumber(R.HalfPoints);
  if (R.Bold != Was.Bold)
    Out += R.Bold ? "\\b" : "\\b0";
  if (R.Italic != Was.Italic)
    Out += R.Italic ? "\\i" : "\\i0";
  if (R.Underline != Was.Underline)
    Out += R.Underline ? "\\ul" : "\\ulnone";
  if (R.StrikeOut != Was.StrikeOut)
    Out += R.StrikeOut ? "\\strike" : "\\strike0";
  if (R.Color != Was.Color)
    Out += "\\cf" + RtfNumber(R.Color);
  if (R.Back != Was.Back)
    Out += "\\highlight" + RtfNumber(R.Back);
  if (R.VAlign != Was.VAlign)
    Out += R.VAlign > 0 ? "\\super" : R.VAlign < 0 ? "\\sub" : "\\nosupersub";
  // The space ends the last control word. Without it, text such as "12" after \fs24 would be read
  // as part of the number.
  if (!Out.isEmpty())
    FBody += Out + ' ';
  FState = R;
  FStateKnown = true;
}

QByteArray TRtfWriter::Encoded(const String& Text, int Charset)
{
  // Must be the code page a reader derives from the same charset, or the \' bytes would come back
  // as other characters.
  const Cardinal CodePage = CodePageOfCharset(Charset, CP_WINDOWS_1251);
  QByteArray Out;
  for (QChar C : Text) {
    const char16_t U = C.unicode();
    if (U == '\\' || U == '{' || U == '}') {
      Out += '\\';
      Out += char(U);
    } else if (U == '\t') {
      Out += "\\tab ";
    } else if (U == QChar::LineSeparator) {
      Out += "\\line ";
    } else if (U == 0x00A0) {
      Out += "\\~";
    } else if (U >= 0x20 && U < 0x80) {
      Out += char(U);
    } else if (U < 0x20 || U == QChar::ObjectReplacementCharacter) {
      continue;
    } else if (const unsigned char B = TCodePageBytes::Of(CodePage, C)) {
      // The Cyrillic capital A, U+0410, is byte C0 in code page 1251 and is written as \'c0.
      Out += "\\'" + QByteArray::number(B, 16).rightJustified(2, '0');
    } else {
      Out += "\\u" + RtfNumber(U >= 0x8000 ? int(U) - 65536 : int(U)) + '?';
    }
  }
  return Out;
}

void TRtfWriter::WriteParagraph(const QTextBlock& Block)
{
  const QTextBlockFormat F = Block.blockFormat();
  // \pard resets the paragraph, so only values that differ from the defaults need writing. \intbl
  // has to follow it, since \pard ends that as well.
  QByteArray P = FInCell ? "\\pard\\intbl" : "\\pard";
  const Qt::Alignment A = F.alignment() & Qt::AlignHorizontal_Mask;
  if (A & Qt::AlignHCenter)
    P += "\\qc";
  else if (A & Qt::AlignJustify)
    P += "\\qj";
  else if (A & (Qt::AlignRight | Qt::AlignTrailing))
    P += "\\qr";
  // Document units to whole twips: 48 gives 720. The limit keeps the rounded value within an int.
  auto Twips = [](double Units) { return RtfNumber(int(std::lround(std::clamp(Units * TwipsPerDocUnit, -1e6, 1e6)))); };
  if (F.leftMargin() != 0)
    P += "\\li" + Twips(F.leftMargin());
  if (F.rightMargin() != 0)
    P += "\\ri" + Twips(F.rightMargin());
  if (F.textIndent() != 0)
    P += "\\fi" + Twips(F.textIndent());
  if (F.topMargin() != 0)
    P += "\\sb" + Twips(F.topMargin());
  if (F.bottomMargin() != 0)
    P += "\\sa" + Twips(F.bottomMargin());
  // The kind of a tab stands before its position, as \tx uses up the kind read last.
  for (const QTextOption::Tab& T : F.tabPositions()) {
    if (T.type == QTextOption::RightTab)
      P += "\\tqr";
    else if (T.type == QTextOption::CenterTab)
      P += "\\tqc";
    else if (T.type == QTextOption::DelimiterTab)
      P += "\\tqdec";
    P += "\\tx" + Twips(T.position);
  }
  FBody += P;
  if (QTextList* L = Block.textList()) {
    const QTextListFormat::Style S = L->format().style();
    if (S == QTextListFormat::ListDisc || S == QTextListFormat::ListCircle || S == QTextListFormat::ListSquare) {
      FBody += "{\\pntext\\f" + RtfNumber(FSymbolFont) + "\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnf" + RtfNumber(FSymbolFont)
               + "\\pnindent0{\\pntxtb\\'b7}}";
    } else {
      const char* Kind = S == QTextListFormat::ListUpperRoman ? "\\pnucrm"
                         : S == QTextListFormat::ListLowerRoman ? "\\pnlcrm"
                         : S == QTextListFormat::ListUpperAlpha ? "\\pnucltr"
                         : S == QTextListFormat::ListLowerAlpha ? "\\pnlcltr" : "\\pndec";
      // The marker as plain text for readers that know no lists. Braces or a backslash in it would
      // break the group, so they are taken out.
      QByteArray Marker = L->itemText(Block).toLatin1();
      Marker.replace('\\', "").replace('{', "").replace('}', "");
      FBody += "{\\pntext " + Marker + "\\tab}{\\*\\pn\\pnlvlbody" + Kind + "\\pnstart1\\pnindent0{\\pntxta .}}";
    }
  }
  // Each paragraph states its character format in full and does not rely on the one before it.
  FStateKnown = false;
  for (auto It = Block.begin(); !It.atEnd(); ++It) {
    const QTextFragment Frag = It.fragment();
    if (Frag.charFormat().isImageFormat())
      continue;
    WriteRun(RunOf(Frag.charFormat()));
    FBody += Encoded(Frag.text(), CharsetOf(Frag.charFormat()));
  }
  // Still unknown means no run was written. The paragraph's own character format then goes out, so
  // that an empty line keeps its font and size.
  if (!FStateKnown)
    WriteRun(RunOf(Block.charFormat()));
}

QTextBlock TRtfWriter::WriteTable(QTextTable* Table)
{
  // Columns share the width of the text on A4 paper with 2 cm margins.
  constexpr int TextTwips = 9638;
  // At least 1, as it divides the width below.
  const int Cols = std::max(1, Table->columns());
  for (int R = 0; R < Table->rows(); ++R) {
    FBody += "\\trowd\\trgaph108";
    // \cellx gives the right edge of a cell, counted from the left: three columns end at 3212,
    // 6425 and 9638. Multiplying before dividing makes the last edge exact.
    for (int C = 1; C <= Cols; ++C)
      FBody += "\\clbrdrt\\brdrs\\clbrdrl\\brdrs\\clbrdrb\\brdrs\\clbrdrr\\brdrs\\cellx" + RtfNumber(TextTwips * C / Cols);
    FBody += "\r\n";
    for (int C = 0; C < Cols; ++C) {
      const QTextTableCell Cell = Table->cellAt(R, C);
      FInCell = true;
      // A cell spanned by another is written empty.
      if (Cell.row() == R && Cell.column() == C) {
        const QTextBlock Last = Cell.lastCursorPosition().block();
        // \par stands only between the paragraphs of a cell. The last one is ended by \cell, and a
        // \par there would add an empty paragraph for some readers.
        for (QTextBlock B = Cell.firstCursorPosition().block(); B.isValid(); B = B.next()) {
          WriteParagraph(B);
          if (B == Last)
            break;
          FBody += "\\par\r\n";
        }
      } else {
        FBody += "\\pard\\intbl";
      }
      FInCell = false;
      FBody += "\\cell\r\n";
    }
    FBody += "\\row\r\n";
  }
  // Ends \intbl, so that what follows is no longer taken as part of the table.
  FBody += "\\pard";
  return Table->lastCursorPosition().block().next();
}

QByteArray TRtfWriter::Run()
{
  Collect();
  // A par word ends each paragraph but the last, which the closing brace
  // ends; an empty last paragraph after others needs its own, or readers
  // drop it.
  for (QTextBlock B = FDoc.begin(); B.isValid();) {
    // The first block found inside a table writes the whole of it, and the loop goes on with the
    // block after it.
    if (QTextTable* T = QTextCursor(B).currentTable()) {
      B = WriteTable(T);
      continue;
    }
    WriteParagraph(B);
    // An empty block has length 1, for its separator. For "a" and an empty last paragraph this
    // writes two \par words: the first ends "a" and the second makes ReadRtf open the empty one.
    if (B.next().isValid() || (B.length() <= 1 && B.previous().isValid()))
      FBody += "\\par\r\n";
    B = B.next();
  }
  QByteArray Out = "{\\rtf1\\ansi\\ansicpg1251\\deff0\\deflang1049{\\fonttbl";
  for (std::size_t I = 0; I < FFonts.size(); ++I) {
    Out += "{\\f" + RtfNumber(int(I)) + (FFonts[I].second == 2 ? "\\ftech" : "\\fnil") + "\\fcharset"
           + RtfNumber(FFonts[I].second) + ' ';
    // A semicolon in the name would end the entry early, so it is left out along with control
    // characters.
    String Name;
    for (QChar C : FFonts[I].first)
      if (C.unicode() >= 0x20 && C != QLatin1Char(';'))
        Name += C;
    Out += Encoded(Name, FFonts[I].second) + ";}";
  }
  Out += "}\r\n";
  if (!FColors.empty()) {
    // The semicolon right after \colortbl is the empty entry 0, the automatic colour, which makes
    // the numbers of ColorIndex fit.
    Out += "{\\colortbl ;";
    for (const QColor& C : FColors)
      Out += "\\red" + RtfNumber(C.red()) + "\\green" + RtfNumber(C.green()) + "\\blue" + RtfNumber(C.blue()) + ';';
    Out += "}\r\n";
  }
  Out += "\\viewkind4\\uc1 " + FBody + "}\r\n";
  return Out;
}

} // namespace

bool IsRtfText(const QByteArray& Bytes) { return Bytes.startsWith("{\\rtf") || Bytes.startsWith("{urtf"); }

void ReadRtf(const QByteArray& Bytes, QTextDocument& Doc)
{
  TRtfReader Reader(Bytes, Doc);
  Reader.Run();
}

QByteArray WriteRtf(const QTextDocument& Doc) { return TRtfWriter(Doc).Run(); }
