// ToolCtrlsEhSearch.cpp: text search with its whole-word rule, the line
// splitter that repeats the cell writer's word wrap, and the hit painter.
#include "gridlib/foundation/ToolCtrlsEh.h"

#include <algorithm>

// Finds text in a cell, splits the cell into lines as its writer does, and repaints the hits in a
// highlight colour. DrawHighlightedMatchesEh runs the whole path: FindAllHits collects positions,
// CharWidths measures the text once, SplitLines breaks it by those widths, and each hit is placed
// on the line that holds its first character. Positions, line starts and widths index the same
// characters, so they must stay in step. The search functions count from 1 and return 0 for no
// hit, while the drawing code counts from 0. This hook, when set, replaces FindTextPosEh in
// case-insensitive highlighting.
TFindTextPosProcEh CaseInsensitiveFindProcEh;

// Characters that end a word. Letters of any alphabet never do: the Cyrillic
// capital Er, once listed here, split every Russian word that holds it.
static constexpr char16_t WordSeparators[] = {
    u' ',    u'.',    u';',    u',',    u':',    u'(',    u')',    u'{',    u'}',   u'"',
    u'\'',   u'/',    u'\\',   u'<',    u'>',    u'!',    u'?',    u'[',    u']',   u'-',
    u'+',    u'*',    u'=',    u'\t',   u'\u2018', u'\u2019', u'\u201C', u'\u201D', u'\u00A0',
    u'\u201E',
};

// Digits and the underscore are not in the table, so "a_b" counts as one word.
bool IsWordSeparatorEh(QChar C)
{
  return std::find(std::begin(WordSeparators), std::end(WordSeparators), C.unicode()) != std::end(WordSeparators);
}

static bool IsWordEdge(const String& Text, qsizetype Index)
{
  // Both ends of the text count as word edges, which lets a word at the very start or end match.
  return Index < 0 || Index >= Text.size() || IsWordSeparatorEh(Text[Index]);
}

// Offset and result count from 1; an offset below 1 is taken as 1, and 0 means no hit or an empty
// search text.
Integer FindTextPosEh(const String& SubText, const String& Text, bool IgnoreCase, Integer Offset,
                      bool WholeWords)
{
  if (SubText.isEmpty())
    return 0;
  const String Sub = IgnoreCase ? AnsiUpperCaseEh(SubText) : SubText;
  const String S = IgnoreCase ? AnsiUpperCaseEh(Text) : Text;
  qsizetype From = std::max(Offset, 1) - 1;
  for (;;) {
    const qsizetype P = S.indexOf(Sub, From);
    if (P < 0)
      return 0;
    if (!WholeWords || (IsWordEdge(S, P - 1) && IsWordEdge(S, P + Sub.size())))
      return Integer(P + 1);
    // A hit inside a longer word is passed over by one character only. Searching "concat cat" for
    // the whole word "cat" rejects index 3, as "n" precedes it, and returns 8.
    From = P + 1;
  }
}

// Returns the index just after the line, so it is also the next line's start. With "ab cd", 10 per
// character and a limit of 35, the sum reaches 40 at "c"; the line ends after the blank, at 3,
// with width 30.
Integer FindLineEndEh(const String& Text, Integer Start, Integer MaxWidth, bool WordWrap,
                      const std::vector<Integer>& Widths, Integer& LineWidth)
{
  const Integer N = Integer(Text.size());
  Integer Sum = 0;
  Integer BreakEnd = -1;
  Integer BreakWidth = 0;
  for (Integer I = Start; I < N; ++I) {
    Sum += I < Integer(Widths.size()) ? Widths[std::size_t(I)] : 0;
    const QChar C = Text[I];
    // The blank is noted before the width test, so a blank that itself crosses the limit still
    // ends the line behind it.
    if (C == QLatin1Char(' ')) {
      BreakEnd = I + 1;
      BreakWidth = Sum;
    }
    if (WordWrap && (C == QLatin1Char('\r') || C == QLatin1Char('\n'))) {
      LineWidth = Sum;
      // A carriage return with its line feed is one break; taken singly they would yield an extra
      // empty line.
      if (C == QLatin1Char('\r') && I + 1 < N && Text[I + 1] == QLatin1Char('\n'))
        return I + 2;
      return I + 1;
    }
    // A word with no blank before it is never cut: the line runs over the limit until a blank or a
    // line break comes.
    if (Sum > MaxWidth && BreakEnd >= 0) {
      if (WordWrap) {
        LineWidth = BreakWidth;
        return BreakEnd;
      }
      // Without wrapping the line ends after the character that crosses the limit, and the text
      // beyond belongs to no line.
      LineWidth = Sum;
      return I + 1;
    }
  }
  LineWidth = Sum;
  return N;
}

// One width per character, from one measuring of the whole text; line
// breaks take no room, as the writer draws none.
static std::vector<Integer> CharWidths(TCanvas* Canvas, const String& Text, Integer& LineHeight)
{
  TSize Size;
  std::vector<Integer> Extents;
  GetTextExtentExPointEh(Canvas, Text, Size, Extents);
  LineHeight = Size.cy;
  std::vector<Integer> Widths(Extents.size());
  Integer Prev = 0;
  for (std::size_t I = 0; I < Extents.size(); ++I) {
    // The extents are running totals, so each width is a difference: 7, 15, 20 gives 7, 8, 5. Prev
    // moves on at line breaks too, or their extent would be added to the next character.
    Widths[I] = Extents[I] - Prev;
    Prev = Extents[I];
    if (Text[qsizetype(I)] == QLatin1Char('\r') || Text[qsizetype(I)] == QLatin1Char('\n'))
      Widths[I] = 0;
  }
  return Widths;
}

static TTextLinesEh SplitLines(const String& Text, Integer MaxWidth, bool WordWrap,
                               const std::vector<Integer>& Widths, Integer LineHeight)
{
  TTextLinesEh Lines;
  const Integer N = Integer(Text.size());
  Integer Start = 0;
  do {
    TTextLineEh Line;
    Line.Start = Start;
    const Integer End = FindLineEndEh(Text, Start, MaxWidth, WordWrap, Widths, Line.Width);
    Line.Length = End - Start;
    Line.Height = LineHeight;
    Lines.push_back(Line);
    // Without wrapping the loop runs once, so there is a single line.
    Start = End;
  } while (WordWrap && Start < N);
  return Lines;
}

TTextLinesEh SplitTextLinesEh(TCanvas* Canvas, Integer MaxWidth, const String& Text, bool WordWrap)
{
  if (Text.isEmpty())
    return {};
  Integer LineHeight = 0;
  const std::vector<Integer> Widths = CharWidths(Canvas, Text, LineHeight);
  return SplitLines(Text, MaxWidth, WordWrap, Widths, LineHeight);
}

void CalcWrappedTextSizeEh(TCanvas* Canvas, Integer MaxWidth, const String& Text, TSize& Size, bool WordWrap)
{
  Size = TSize(0, 0);
  const TTextLinesEh Lines = SplitTextLinesEh(Canvas, MaxWidth, Text, WordWrap);
  for (const TTextLineEh& L : Lines)
    Size.cx = std::max(Size.cx, L.Width);
  if (!Lines.empty())
    Size.cy = Integer(Lines.size()) * Lines.front().Height;
}

namespace {

// One occurrence placed on its line.
struct THitEh {
  // X is measured from the start of the line and Y from the top of the text; Width and XOffset
  // belong to the whole line, not to the hit.
  Integer X = 0;
  Integer Y = 0;
  Integer Pos = 0;
  Integer Len = 0;
  Integer Width = 0;
  Integer XOffset = 0;
};

} // namespace

// The 0-based positions of every occurrence, overlapping ones included.
static std::vector<Integer> FindAllHits(const String& CellText, const String& SearchText, bool CaseInsensitive,
                                        bool WholeWords, bool FromBegin)
{
  std::vector<Integer> Hits;
  String Sub = SearchText;
  String Text = CellText;
  TFindTextPosProcEh Find = FindTextPosEh;
  if (CaseInsensitive) {
    Sub = AnsiUpperCaseEh(Sub);
    Text = AnsiUpperCaseEh(Text);
    if (CaseInsensitiveFindProcEh)
      Find = CaseInsensitiveFindProcEh;
  }
  Integer Offset = 1;
  for (;;) {
    const Integer P = Find(Sub, Text, CaseInsensitive, Offset, WholeWords);
    if (P <= 0)
      break;
    // The first hit settles it: if it is not at position 1, nothing is highlighted.
    if (FromBegin) {
      if (P == 1)
        Hits.push_back(0);
      break;
    }
    Hits.push_back(P - 1);
    // Moving on by one character finds overlaps: "aa" in "aaa" gives 0 and 1.
    Offset = P + 1;
  }
  return Hits;
}

static bool StartsRightToLeft(const String& Text)
{
  if (Text.isEmpty())
    return false;
  // The first character alone decides the direction for the whole cell.
  const QChar::Direction D = Text[0].direction();
  return D == QChar::DirR || D == QChar::DirAL || D == QChar::DirAN;
}

static Integer TopOffset(TCanvas* Canvas, const TRect& Rect, Integer DY, const String& CellText,
                         TTextLayout Layout)
{
  if (Layout == tlTop)
    return DY;
  // DT_CALCRECT only measures. In a cell 40 high, text of 16 starts at 12 when centred, and at 22
  // at the bottom with a DY of 2.
  TRect Calc(0, 0, Rect.Width(), 0);
  DrawTextEh(CanvasHandleEh(Canvas), CellText, -1, Calc, DT_CALCRECT | DT_NOPREFIX | DT_WORDBREAK);
  const Integer H = Calc.Height();
  if (Layout == tlCenter)
    return Rect.Height() / 2 - H / 2;
  return Rect.Height() - H - DY;
}

// The width the cell writer gives a line: a line broken by the wrap loses
// the blanks it broke at, the last line keeps what it has.
static Integer WrittenLineWidth(const String& Text, const TTextLineEh& Line, bool LastLine,
                                const std::vector<Integer>& Widths)
{
  Integer Width = Line.Width;
  if (LastLine)
    return Width;
  for (Integer I = Line.Start + Line.Length - 1; I >= Line.Start && Text[I] == QLatin1Char(' '); --I)
    Width -= I < Integer(Widths.size()) ? Widths[std::size_t(I)] : 0;
  return Width;
}

// Where the cell writer starts a line. A single line is placed by its own
// alignment point, a wrapped one inside the cell less DX.
static Integer LineXOffset(const TRect& Rect, Integer DX, Integer LineWidth, TAlignment Alignment, bool WordWrap)
{
  // With a cell of 100, DX of 2 and a line of 41, centring gives 28 wrapped but 30 unwrapped, and
  // right alignment 57 against 56.
  switch (Alignment) {
  case taRightJustify:
    return WordWrap ? Rect.Width() - DX - LineWidth : Rect.Width() - LineWidth - DX - 1;
  case taCenter:   // halves rounded each on its own, as the writer centres a line
    return WordWrap ? (Rect.Width() - DX - LineWidth) / 2 : Rect.Width() / 2 - LineWidth / 2;
  default:
    return DX;
  }
}

Integer DrawHighlightedMatchesEh(TCanvas* Canvas, TRect Rect, Integer DX, Integer DY, const String& CellText,
                                 TAlignment Alignment, TTextLayout Layout, bool WordWrap,
                                 const String& SearchText, bool CaseInsensitive, bool WholeWords,
                                 bool FromBegin, TColor HighlightColor, Integer& NotShownCount)
{
  NotShownCount = 0;
  const std::vector<Integer> Positions = FindAllHits(CellText, SearchText, CaseInsensitive, WholeWords, FromBegin);
  if (Positions.empty())
    return 0;

  const bool RightToLeft = StartsRightToLeft(CellText);
  const Integer Top = TopOffset(Canvas, Rect, DY, CellText, Layout);
  Integer LineHeight = 0;
  const std::vector<Integer> Widths = CharWidths(Canvas, CellText, LineHeight);
  const TTextLinesEh Lines = SplitLines(CellText, Rect.Width() - DX, WordWrap, Widths, LineHeight);
  auto WidthOf = [&](Integer From, Integer To) {
    Integer W = 0;
    for (Integer I = std::max(From, 0); I < To && I < Integer(Widths.size()); ++I)
      W += Widths[std::size_t(I)];
    return W;
  };

  const Integer Len = Integer(SearchText.size());
  std::vector<THitEh> Hits;
  for (const Integer Pos : Positions) {
    bool Placed = false;
    for (std::size_t L = 0; L < Lines.size(); ++L) {
      const TTextLineEh& Line = Lines[L];
      if (Pos < Line.Start || Pos >= Line.Start + Line.Length)
        continue;
      const Integer Width =
          WordWrap ? WrittenLineWidth(CellText, Line, L + 1 == Lines.size(), Widths) : Line.Width;
      Hits.push_back({WidthOf(Line.Start, Pos), Integer(L) * LineHeight, Pos, Len, Width,
                      LineXOffset(Rect, DX, Width, Alignment, WordWrap)});
      Placed = true;
      break;
    }
    // This happens when an unwrapped line was cut at the cell's width before the hit.
    if (!Placed)
      ++NotShownCount;
  }

  const TColor SavedBrush = Canvas->Brush()->Color();
  const TBrushStyle SavedStyle = Canvas->Brush()->Style();
  const TColor SavedFont = Canvas->Font()->Color();
  // A hit running past the cell's edge must not paint over its neighbour.
  HRGN SavedClip = IntersectClipRectEh(Canvas, Rect);
  Canvas->Brush()->SetColor(HighlightColor);
  Canvas->Brush()->SetStyle(bsSolid);
  Canvas->Font()->SetColor(clWindowText);
  for (const THitEh& H : Hits) {
    const Integer HitWidth = WidthOf(H.Pos, H.Pos + H.Len);
    TRect R;
    // Right-to-left text is measured back from the line's right end: in a line of 100, a hit 20 in
    // and 30 wide covers 50 to 80.
    if (RightToLeft) {
      R.Right = Rect.Left + H.XOffset + H.Width - H.X;
      R.Left = R.Right - HitWidth;
    } else {
      R.Left = Rect.Left + H.XOffset + H.X;
      R.Right = R.Left + HitWidth;
    }
    R.Top = Rect.Top + Top + H.Y;
    R.Bottom = R.Top + LineHeight;
    // A hit starting past the right or bottom edge is counted as not shown; one that is partly
    // inside is painted and clipped.
    if (R.Left >= Rect.Right || R.Top >= Rect.Bottom) {
      ++NotShownCount;
      continue;
    }
    // The text comes from the cell itself, so the letters keep their own case after a
    // case-insensitive search.
    WriteTextEh(Canvas, CellText.mid(H.Pos, H.Len), R);
  }
  RestoreClipRegionEh(Canvas, SavedClip);
  Canvas->Brush()->SetColor(SavedBrush);
  Canvas->Brush()->SetStyle(SavedStyle);
  Canvas->Font()->SetColor(SavedFont);
  // The total includes the hits counted in NotShownCount.
  return Integer(Positions.size());
}
