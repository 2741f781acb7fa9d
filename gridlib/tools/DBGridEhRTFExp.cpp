// DBGridEhRTFExp.cpp: the RTF table writer: table rows built in a cache
// while the grid is walked, then the colour and font tables and the cache.
#include "gridlib/tools/DBGridEhRTFExp.h"

#include "gridlib/dbgrid/DBGridEh.h"
#include "platform/gui/Graphics.h"
#include "platform/rtl/HeldObjects.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// Readers skip bare line breaks in RTF, so these only lay out the file; a break inside cell text
// has to be a \line word instead.
const char* const RtfCrLf = "\r\n";

QByteArray RtfNumber(Integer Value) { return QByteArray::number(Value); }

const char* RtfAlignmentWord(TAlignment Alignment)
{
  switch (Alignment) {
  case taRightJustify: return "\\qr";
  case taCenter: return "\\qc";
  default: return "\\ql";
  }
}

// Twips of a width in pixels of the grid's canvas.
Integer RtfTwips(Integer Pixels) { return Integer(std::trunc(double(Pixels) / ScreenPixelsPerInch * 1440)); }

} // namespace

QByteArray RTFEscapeTextEh(const String& Text)
{
  QByteArray R;
  R.reserve(Text.size() + 8);
  const qsizetype N = Text.size();
  for (qsizetype I = 0; I < N; ++I) {
    const char16_t C = Text[I].unicode();
    switch (C) {
    case '\\': R += "\\\\"; continue;
    case '{': R += "\\{"; continue;
    case '}': R += "\\}"; continue;
    // The space ends the control word and is swallowed by the reader; without it, letters that
    // follow would be read as part of the word.
    case '\t': R += "\\tab "; continue;
    // A CR LF pair is one break, so the LF is skipped here; a lone CR or a lone LF gives one break
    // each.
    case '\r':
      if (I + 1 < N && Text[I + 1] == QLatin1Char('\n'))
        ++I;
      [[fallthrough]];
    case '\n': R += "\\line "; continue;
    default: break;
    }
    if (C < 0x20)
      continue;   // no reader shows them
    if (C < 0x80) {
      R += char(C);
      continue;
    }
    // \u takes a signed 16-bit number; a surrogate pair is two of them.
    R += "\\u" + QByteArray::number(int(std::int16_t(C))) + '?';
  }
  return R;
}

// ---------------------------------------------------------------------------
// Title levels.

namespace {

// Passes up the title tree: each pass lifts the columns standing lowest;
// a pass in which some column moved keeps the places before it.
std::vector<std::vector<TDBGridMultiTitleNodeEh*>> TitleNodeLevels(TCustomDBGridEh* Grid, TColumnsEhList* Columns)
{
  // One entry per exported column, in export order. A column without a leaf keeps a null node,
  // takes no part in the climb and leaves a null in each level.
  TTitleExpArr Cols(std::size_t(Columns->Count()));
  for (Integer I = 0; I < Columns->Count(); ++I) {
    TDBGridMultiTitleNodeEh* Leaf = Grid->ColumnLeaf(Columns->Items(I)->Index());
    Cols[std::size_t(I)] = {Leaf ? Leaf->FHeight : 0, Leaf};
  }
  std::vector<std::vector<TDBGridMultiTitleNodeEh*>> Levels;
  // Example: leaves A and B of height 20 under G of height 20, a leaf C of height 40, and G and C
  // both under a parentless P. Pass one keeps A, B, C and lifts A and B to G at 40; pass two keeps
  // G, G, C and lifts all three to P; pass three moves nothing and ends the loop.
  for (bool First = true;; First = false) {
    Integer Lowest = 0;
    bool Any = false;
    for (const TTitleExpRec& R : Cols)
      if (R.PTLeafCol && (!Any || R.Height < Lowest)) {
        Lowest = R.Height;
        Any = true;
      }
    // Filled for each column before that column is lifted, so a level shows where the columns
    // stood when the pass began.
    std::vector<TDBGridMultiTitleNodeEh*> Places;
    bool Moved = false;
    for (TTitleExpRec& R : Cols) {
      Places.push_back(R.PTLeafCol);
      if (R.PTLeafCol && R.Height == Lowest && R.PTLeafCol->GetParent()) {
        R.PTLeafCol = R.PTLeafCol->GetParent();
        R.Height += R.PTLeafCol->FHeight;
        Moved = true;
      }
    }
    // The first pass is kept even if nothing moved, so titles without parents still give one
    // level.
    if (First || Moved)
      Levels.push_back(std::move(Places));
    if (!Moved || !Any)
      break;
  }
  return Levels;
}

} // namespace

// Turns the node grid into rectangular blocks. With nodes A, B, C on level 0 and G, G, C on level
// 1, G becomes a head at level 1 with ColSpan 2, and C a head at level 1 with RowSpan 2 that also
// covers its cell on level 0.
TTitleExpLevelsEh ExportTitleLevelsEh(TCustomDBGridEh* Grid, TColumnsEhList* Columns)
{
  std::vector<std::vector<TDBGridMultiTitleNodeEh*>> Nodes = TitleNodeLevels(Grid, Columns);
  const std::size_t ColCount = std::size_t(Columns->Count());
  TTitleExpLevelsEh Levels(Nodes.size(), std::vector<TTitleExpCellEh>(ColCount));
  std::vector<std::vector<bool>> Covered(Nodes.size(), std::vector<bool>(ColCount, false));
  // Top level first: a block reaches down and to the right only.
  for (std::size_t Row = Nodes.size(); Row-- > 0;)
    for (std::size_t Col = 0; Col < ColCount; ++Col) {
      TDBGridMultiTitleNodeEh* Node = Nodes[Row][Col];
      // Cells already inside a block are passed over; a cell without a node keeps its defaults,
      // with zero spans and all four borders.
      if (Covered[Row][Col] || !Node)
        continue;
      // Only neighbouring columns join: a group whose columns are parted by another column in the
      // export order gives separate blocks, each with its own head.
      std::size_t Across = 1;
      while (Col + Across < ColCount && Nodes[Row][Col + Across] == Node && !Covered[Row][Col + Across])
        ++Across;
      // Counted in the block's first column alone and then applied to its whole width. Down can
      // reach Row + 1 at most, so the unsigned Row + 1 - Down below never drops under zero.
      std::size_t Down = 1;
      while (Down <= Row && Nodes[Row - Down][Col] == Node)
        ++Down;
      for (std::size_t R = Row + 1 - Down; R <= Row; ++R)
        for (std::size_t C = Col; C < Col + Across; ++C) {
          TTitleExpCellEh& Cell = Levels[R][C];
          Covered[R][C] = true;
          // Row is the upper level of the block because levels are numbered from the leaves, so
          // the top border belongs to the highest R and the bottom border to the lowest.
          Cell.LeftBorder = C == Col;
          Cell.RightBorder = C == Col + Across - 1;
          Cell.TopBorder = R == Row;
          Cell.BottomBorder = R == Row + 1 - Down;
        }
      TTitleExpCellEh& Head = Levels[Row][Col];
      Head.Node = Node;
      Head.ColSpan = Integer(Across);
      Head.RowSpan = Integer(Down);
    }
  return Levels;
}

// ---------------------------------------------------------------------------
// The RTF writer.

TDBGridEhExportAsRTF::TDBGridEhExportAsRTF() : FShadingFont(std::make_unique<TFont>()) {}

TDBGridEhExportAsRTF::~TDBGridEhExportAsRTF() = default;

void TDBGridEhExportAsRTF::Put(const char* Text) { FStream->WriteBuffer(Text, Integer(std::strlen(Text))); }

void TDBGridEhExportAsRTF::Put(const QByteArray& Text) { FStream->WriteBuffer(Text); }

// Returns the colour's position, adding it when new. Entries are never removed or reordered during
// an export, so numbers already written to the cache stay valid for the table written later.
// System colours are resolved first and so share an entry with an equal RGB value.
Integer TDBGridEhExportAsRTF::ColorIndex(TColor Color)
{
  const TColor Rgb = ColorToRGB(Color);
  const auto At = std::find(ColorTblList.begin(), ColorTblList.end(), Rgb);
  if (At != ColorTblList.end())
    return Integer(At - ColorTblList.begin());
  ColorTblList.push_back(Rgb);
  return Integer(ColorTblList.size()) - 1;
}

// Numbers fonts as ColorIndex does colours. Names differing only in case share one entry, which
// keeps the spelling met first.
Integer TDBGridEhExportAsRTF::FontIndex(const String& Name)
{
  for (std::size_t I = 0; I < FontTblList.size(); ++I)
    if (FontTblList[I].compare(Name, Qt::CaseInsensitive) == 0)
      return Integer(I);
  FontTblList.push_back(Name);
  return Integer(FontTblList.size()) - 1;
}

// Entries must stay in list order, since a colour's number is its position. There is no empty
// leading entry for an automatic colour, so number 0 is the first colour in the list.
QByteArray TDBGridEhExportAsRTF::ColorTable() const
{
  QByteArray R = "{\\colortbl";
  for (TColor C : ColorTblList)
    R += "\\red" + RtfNumber(GetRValue(COLORREF(C))) + "\\green" + RtfNumber(GetGValue(COLORREF(C))) + "\\blue" +
         RtfNumber(GetBValue(COLORREF(C))) + ';';
  return R + '}' + RtfCrLf;
}

QByteArray TDBGridEhExportAsRTF::FontTable() const
{
  QByteArray R = "{\\fonttbl";
  for (std::size_t I = 0; I < FontTblList.size(); ++I)
    R += "\\f" + RtfNumber(Integer(I)) + "\\fnil " + RTFEscapeTextEh(FontTblList[I]) + ';';
  return R + '}' + RtfCrLf;
}

void TDBGridEhExportAsRTF::ExportToStream(TStream* AStream, bool IsExportAll)
{
  FCacheStream = std::make_unique<TMemoryStream>();
  ColorTblList.clear();
  FontTblList.clear();
  // Runs on every way out, including the early return and an exception from the walk, so no cache
  // or table entries outlive the export.
  ScopeExit Free([this] {
    FCacheStream.reset();
    ColorTblList.clear();
    FontTblList.clear();
  });
  // Black has to be entered first: the cell borders name colour 0 outright, without asking
  // ColorIndex.
  ColorIndex(clBlack);
  ColorIndex(clWhite);
  ColorIndex(clBtnFace);
  inherited::ExportToStream(FCacheStream.get(), IsExportAll);
  // Nothing to export (an empty dataset) writes nothing at all rather than
  // a document without its end.
  if (FCacheStream->Size() == 0)
    return;
  // The brace opened here is closed by the one WriteSuffix puts at the end of the cached text.
  AStream->WriteBuffer(QByteArray("{\\rtf0\\ansi") + RtfCrLf);
  AStream->WriteBuffer(ColorTable());
  AStream->WriteBuffer(FontTable());
  // A count of 0 asks for the whole cache from its start, wherever the writing left its position.
  AStream->CopyFrom(FCacheStream.get(), 0);
}

void TDBGridEhExportAsRTF::WriteSuffix() { Put("}"); }

// Twips put above and below the paragraph in a cell: 12 is 0.6 point, 24 is 1.2 points.
QByteArray TDBGridEhExportAsRTF::Spacing() const { return FDBGridEh->Flat() ? "12" : "24"; }

// Begins a row, which must follow a fixed order: this call, one WriteCellDefinition per column,
// the opening of the \trrh0 group, one cell per definition, then WriteRowEnd. \trowd resets the
// row's properties, so each row has to repeat its definitions.
void TDBGridEhExportAsRTF::WriteRowStart()
{
  Put(QByteArray("\\trowd") + "\\trgaph40" + RtfCrLf);
}

// Needs FRightEdges filled for the current columns. Borders and shading must come before \cellx,
// because that word ends the definition of the cell.
void TDBGridEhExportAsRTF::WriteCellDefinition(Integer Col, TColor Shading, bool Left, bool Top, bool Bottom,
                                               bool Right)
{
  const std::pair<bool, const char*> Edges[] = {
    {Left, "\\clbrdrl"}, {Top, "\\clbrdrt"}, {Bottom, "\\clbrdrb"}, {Right, "\\clbrdrr"}};
  for (const auto& [Present, Word] : Edges)
    if (Present)
      Put(QByteArray(Word) + "\\brdrs" + "\\brdrcf0" + RtfCrLf);
  // The shading as the cell's background colour: a full pattern in the
  // pattern colour draws the cells black in common word processors.
  Put("\\clcbpat" + RtfNumber(ColorIndex(Shading)) + "\\cellx" +
      RtfNumber(FRightEdges[std::size_t(Col)]) + RtfCrLf);
}

// Opens a group that WriteCellEnd closes, which keeps one cell's font and colours out of the next.
// No space ends the last number, so what follows must begin with a control word, as WriteTextRun
// does.
void TDBGridEhExportAsRTF::WriteCellStart(TAlignment Alignment, const QByteArray& Spacing)
{
  Put(QByteArray("\\pard\\intbl{") + RtfAlignmentWord(Alignment) + "\\sb" + Spacing + "\\sa" + Spacing);
}

void TDBGridEhExportAsRTF::WriteTextRun(TFont* Font, TColor Background, const String& Text)
{
  // \fs counts half points: a 10 point font is written as \fs20.
  QByteArray R = "\\fs" + RtfNumber(Font->Size() * 2);
  if (Font->Style().Contains(fsBold))
    R += "\\b";
  if (Font->Style().Contains(fsItalic))
    R += "\\i";
  if (Font->Style().Contains(fsStrikeOut))
    R += "\\strike";
  if (Font->Style().Contains(fsUnderline))
    R += "\\ul";
  // The space after the last number keeps text that begins with a digit from being read as part of
  // it: colour 3 and text 12 give \cb3 12.
  R += "\\f" + RtfNumber(FontIndex(Font->Name())) + "\\cf" + RtfNumber(ColorIndex(Font->Color())) + "\\cb" +
       RtfNumber(ColorIndex(Background)) + ' ' + RTFEscapeTextEh(Text);
  Put(R);
}

void TDBGridEhExportAsRTF::WriteCellEnd() { Put(QByteArray("\\cell}") + RtfCrLf); }

// The closing brace ends the group that the callers open with \trrh0 before the cells.
void TDBGridEhExportAsRTF::WriteRowEnd() { Put(QByteArray("\\pard\\intbl\\row}") + RtfCrLf); }

// ---------------------------------------------------------------------------

namespace {

// \cellx wants the distance from the row's left side, not a width, hence the running sum. At 96
// pixels per inch, widths of 48 and 96 pixels give 720 and 1440 twips, so the edges are 720 and
// 2160.
std::vector<Integer> RtfRightEdges(TColumnsEhList* Columns)
{
  std::vector<Integer> Edges;
  Integer Sum = 0;
  for (Integer I = 0; I < Columns->Count(); ++I) {
    Sum += RtfTwips(Columns->Items(I)->Width());
    Edges.push_back(Sum);
  }
  return Edges;
}

} // namespace

void TDBGridEhExportAsRTF::WriteTitle(TColumnsEhList* ColumnsList)
{
  FRightEdges = RtfRightEdges(ColumnsList);
  if (FDBGridEh->IsUseMultiTitle()) {
    WriteMultiTitle(ColumnsList);
    return;
  }
  // All definitions are written before the first cell's text, so the columns are walked twice, in
  // the same order.
  WriteRowStart();
  for (Integer I = 0; I < ColumnsList->Count(); ++I)
    WriteCellDefinition(I, ColumnsList->Items(I)->Title()->Color());
  Put(QByteArray("{\\trrh0") + RtfCrLf);
  for (Integer I = 0; I < ColumnsList->Count(); ++I) {
    TColumnTitleEh* Title = ColumnsList->Items(I)->Title();
    WriteCellStart(Title->Alignment(), Spacing());
    WriteTextRun(Title->Font(), Title->Color(), Title->Caption());
    WriteCellEnd();
  }
  WriteRowEnd();
}

// Writes one table row per level, from the top down to the leaves. Blocks are not merged in the
// RTF: each column keeps its own cell, inner borders are left out, and the text stands in the head
// cell alone.
void TDBGridEhExportAsRTF::WriteMultiTitle(TColumnsEhList* ColumnsList)
{
  const TTitleExpLevelsEh Levels = ExportTitleLevelsEh(FDBGridEh, ColumnsList);
  // Half the title margin, in twips, less the paragraph's own 20.
  const QByteArray TitleSpacing =
    RtfNumber(Integer(std::trunc(FDBGridEh->TitleParams()->VTitleMargin() / 2.0 / ScreenPixelsPerInch * 1440 - 20)));
  for (std::size_t Level = Levels.size(); Level-- > 0;) {
    const bool Leaves = Level == 0;
    WriteRowStart();
    for (Integer I = 0; I < ColumnsList->Count(); ++I) {
      const TTitleExpCellEh& Cell = Levels[Level][std::size_t(I)];
      // Cells above the leaves take the grid's fixed colour and title font. A leaf title that
      // reaches up several levels has its head there, so its text takes those too, not the
      // column's own.
      const TColor Shading = Leaves ? ColumnsList->Items(I)->Title()->Color() : FDBGridEh->FixedColor();
      WriteCellDefinition(I, Shading, Cell.LeftBorder, Cell.TopBorder, Cell.BottomBorder, Cell.RightBorder);
    }
    Put(QByteArray("{\\trrh0") + RtfCrLf);
    for (Integer I = 0; I < ColumnsList->Count(); ++I) {
      const TTitleExpCellEh& Cell = Levels[Level][std::size_t(I)];
      TColumnTitleEh* Title = ColumnsList->Items(I)->Title();
      // A cell without a node is still written, as the row needs one cell per definition. For a
      // head, a margin of 6 at 96 pixels per inch gives 3 / 96 * 1440 - 20 = 25 twips above and
      // below.
      if (Cell.Node)
        WriteCellStart(taCenter, TitleSpacing);
      else
        Put("\\pard\\intbl{\\qc");
      TFont* Font = Leaves ? Title->Font() : FDBGridEh->TitleFont();
      const TColor Color = Leaves ? Title->Color() : FDBGridEh->FixedColor();
      WriteTextRun(Font, Color, Cell.Node ? Cell.Node->Text() : String());
      WriteCellEnd();
    }
    WriteRowEnd();
  }
}

// The shading is part of the cell definitions, so it must be settled for the whole row before any
// text; that is why the event is raised here, ahead of the cells.
void TDBGridEhExportAsRTF::WriteRecord(TColumnsEhList* ColumnsList)
{
  FRightEdges = RtfRightEdges(ColumnsList);
  WriteRowStart();
  for (Integer I = 0; I < ColumnsList->Count(); ++I) {
    TColumnEh* Column = ColumnsList->Items(I);
    TColor Shading = Column->Color();
    if (FDBGridEh->OnGetCellParams) {
      // The handler gets a copy, so changes it makes to the font do not reach the column. Of its
      // results only Shading is used in this pass.
      FShadingFont->Assign(Column->Font());
      if (!RaiseEvent(this, FDBGridEh->OnGetCellParams, FDBGridEh, Column, FShadingFont.get(), Shading, TGridDrawState()))
        return;
    }
    WriteCellDefinition(I, Shading);
  }
  Put(QByteArray("{\\trrh0") + RtfCrLf);
  inherited::WriteRecord(ColumnsList);
  WriteRowEnd();
}

// Background colours only the text run; the shading of the cell itself was settled in WriteRecord.
void TDBGridEhExportAsRTF::WriteDataCell(TColumnEh* Column, TColCellParamsEh* ColCellParams)
{
  (void)Column;
  WriteCellStart(ColCellParams->Alignment(), Spacing());
  WriteTextRun(ColCellParams->Font(), ColCellParams->Background(), ColCellParams->Text());
  WriteCellEnd();
}

// Follows the same two steps as WriteRecord: shading for every column first, then the cells
// through the base class.
void TDBGridEhExportAsRTF::WriteFooter(TColumnsEhList* ColumnsList, Integer FooterNo)
{
  FRightEdges = RtfRightEdges(ColumnsList);
  WriteRowStart();
  for (Integer I = 0; I < ColumnsList->Count(); ++I) {
    TColumnEh* Column = ColumnsList->Items(I);
    TColumnFooterEh* Footer = Column->UsedFooter(FooterNo);
    TColor Shading = Footer->Color();
    if (FDBGridEh->OnGetFooterParams) {
      FShadingFont->Assign(Footer->Font());
      TAlignment Alignment = Footer->Alignment();
      String Text = Footer->ValueType() == fvtSum || Footer->ValueType() == fvtCount
                      ? GetFooterValueText(FooterNo, I)
                      : FDBGridEh->GetFooterValue(FooterNo, Column);
      // Alignment and Text are locals that let the handler see and set them; what it sets there is
      // dropped, and only Shading goes into the definition.
      if (!RaiseEvent(this, FDBGridEh->OnGetFooterParams, FDBGridEh, Column->Index(), FooterNo, Column, FShadingFont.get(), Shading,
                                   Alignment, TGridDrawState(), Text))
        return;
    }
    WriteCellDefinition(I, Shading);
  }
  Put(QByteArray("{\\trrh0") + RtfCrLf);
  inherited::WriteFooter(ColumnsList, FooterNo);
  WriteRowEnd();
}

void TDBGridEhExportAsRTF::WriteFooterCell(Integer DataCol, Integer Row, const String& Text, TAlignment Alignment,
                                           TColor Background, TFont* AFont, TColumnEh* Column)
{
  (void)DataCol, (void)Row, (void)Column;
  WriteCellStart(Alignment, Spacing());
  WriteTextRun(AFont, Background, Text);
  WriteCellEnd();
}
