// DBGridEhPrintServiceEh.cpp: the data grid's columns and records as a table
// of printed cells.
#include "gridlib/printing/DBGridEhPrintServiceEh.h"

#include "gridlib/dbgrid/DBGridEh.h"
#include "platform/data/DB.h"
#include "platform/gui/Windows.h"
#include "platform/rtl/ScopeExit.h"

#include <algorithm>
#include <cmath>

namespace {

// Screen pixels of a row of text in Font: its line and a small margin.
Integer ScreenRowHeightOf(TFont* Font)
{
  // Converts points to pixels, adds a third for line spacing and 4 pixels of margin. Size 8 at 96
  // pixels per inch gives 11, then 11 * 4 / 3 = 14, then 18.
  return MulDiv(std::abs(Font->Size()), ScreenPixelsPerInch, 72) * 4 / 3 + 4;
}

constexpr Integer CellTextMarginPx = 2;

} // namespace

TDBGridEhPrintServiceEh::TDBGridEhPrintServiceEh(TComponent* AOwner) : TBaseGridPrintServiceEh(AOwner) {}

// Clearing the grid withdraws the free notification, so the grid does not keep a pointer to a
// destroyed service.
TDBGridEhPrintServiceEh::~TDBGridEhPrintServiceEh() { SetGrid(nullptr); }

void TDBGridEhPrintServiceEh::SetGrid(TCustomDBGridEh* Value)
{
  if (Value == FGrid)
    return;
  if (FGrid)
    FGrid->RemoveFreeNotification(this);
  FGrid = Value;
  if (FGrid)
    FGrid->FreeNotification(this);
}

void TDBGridEhPrintServiceEh::Notification(TComponent* AComponent, TOperation Operation)
{
  inherited::Notification(AComponent, Operation);
  // The grid is being destroyed before the service; forgetting it makes the next PrepareLayoutData
  // leave an empty layout.
  if (Operation == opRemove && AComponent == FGrid)
    FGrid = nullptr;
}

TCanvas* TDBGridEhPrintServiceEh::GetControlCanvas()
{
  return FGrid && FGrid->HandleAllocated() ? FGrid->Canvas() : nullptr;
}

void TDBGridEhPrintServiceEh::ReadRecords()
{
  FRows.clear();
  TPrintRowEh Titles;
  Titles.Color = clBtnFace;
  for (TColumnEh* C : FColumns)
    Titles.Texts.push_back(C->Title()->Caption());
  // The titles take row 0 even without an active dataset; the printing methods recognise them by
  // ARow == 0.
  FRows.push_back(std::move(Titles));
  TDataSet* Data = FGrid->DataSource() ? FGrid->DataSource()->DataSet() : nullptr;
  if (!Data || !Data->Active())
    return;
  const TBookmark Current = Data->GetBookmark();
  Data->DisableControls();
  // Runs on an exception too. The position is restored before the controls are enabled again, so
  // the grid does not follow the walk through the records.
  ScopeExit Restore([&] {
    if (!Current.isEmpty() && Data->BookmarkValid(Current))
      Data->GotoBookmark(Current);
    Data->EnableControls();
  });
  Integer RecordNo = 0;
  for (Data->First(); !Data->Eof(); Data->Next()) {
    TPrintRowEh Row;
    ++RecordNo;
    Row.Color = RecordNo % 2 ? FGrid->OddRowColor() : FGrid->EvenRowColor();
    // A column without a field still adds an empty text, which keeps Texts and FColumns on the
    // same index.
    for (TColumnEh* C : FColumns)
      Row.Texts.push_back(C->Field() ? C->Field()->DisplayText() : String());
    FRows.push_back(std::move(Row));
  }
}

void TDBGridEhPrintServiceEh::PrepareLayoutData()
{
  ColWidths.clear();
  RowHeights.clear();
  FColumns.clear();
  FRows.clear();
  if (!FGrid)
    return;
  for (Integer I = 0; I < FGrid->Columns()->Count(); ++I) {
    auto* C = static_cast<TColumnEh*>(FGrid->Columns()->Items(I));
    if (!C->Visible())
      continue;
    FColumns.push_back(C);
    // Keeps the physical width: 64 pixels at 96 per inch become 400 at 600 per inch.
    ColWidths.push_back(MulDiv(C->Width(), FLogPelsXOnPrinter, FLogPelsXOnControl));
  }
  ReadRecords();
  Integer TitleH = 0, DataH = ScreenRowHeightOf(FGrid->Font());
  for (TColumnEh* C : FColumns) {
    TitleH = std::max(TitleH, ScreenRowHeightOf(C->Title()->Font()));
    DataH = std::max(DataH, ScreenRowHeightOf(C->Font()));
  }
  RowHeights.push_back(MulDiv(TitleH, FLogPelsYOnPrinter, FLogPelsYOnControl));
  // Leaves the title height in place and gives the remaining rows the data height. With three
  // records FRows has 4 entries: one title height, then three data heights.
  RowHeights.resize(FRows.size(), MulDiv(DataH, FLogPelsYOnPrinter, FLogPelsYOnControl));
}

TBaseGridPrintServiceEh::TCellBorderEh TDBGridEhPrintServiceEh::GetPrintCellBorder(Integer ACol, Integer ARow,
                                                                                    Integer Side)
{
  (void)ACol;
  (void)Side;
  TCellBorderEh B;
  B.HasBorder = true;
  // Half the pen, but at least 1, so that a thin pen still leaves a visible line.
  B.Width = std::max(FPenW / 2, 1);
  B.Color = ARow == 0 ? clGray : clSilver;
  return B;
}

void TDBGridEhPrintServiceEh::PrintCellData(Integer ACol, Integer ARow, const TRect& ARect)
{
  if (ACol >= Integer(FColumns.size()) || ARow >= Integer(FRows.size()))
    return;
  TColumnEh* Column = FColumns[ACol];
  const bool IsTitle = ARow == 0;
  TColor Back = IsTitle ? Column->Title()->Color() : Column->Color();
  // A column without a colour of its own takes the row's.
  if (!IsTitle && Back == FGrid->Color())
    Back = FRows[ARow].Color;
  TCanvas* C = Canvas();
  C->Brush()->SetColor(FColorSchema == pcsBlackAndWhiteEh ? clWhite : MapPrintColor(Back));
  C->FillRect(ARect);
  C->Font()->Assign(IsTitle ? Column->Title()->Font() : Column->Font());
  C->Font()->SetColor(MapPrintColor(C->Font()->Color()));
  const String& Text = FRows[ARow].Texts[ACol];
  if (Text.isEmpty())
    return;
  const Integer Margin = MulDiv(CellTextMarginPx, FLogPelsXOnPrinter, FLogPelsXOnControl);
  const TAlignment Alignment = IsTitle ? Column->Title()->Alignment() : Column->Alignment();
  const Integer W = C->TextWidth(Text), H = C->TextHeight(Text);
  // In a cell from 100 to 300 with a margin of 8, a text 50 wide starts at 108 on the left, 242 on
  // the right and 175 in the centre.
  Integer X = ARect.Left + Margin;
  if (Alignment == taRightJustify)
    X = ARect.Right - Margin - W;
  else if (Alignment == taCenter)
    X = (ARect.Left + ARect.Right - W) / 2;
  const Integer Y = (ARect.Top + ARect.Bottom - H) / 2;
  // A clear brush keeps the text from painting a box over the background; the solid style is put
  // back for later fills.
  C->Brush()->SetStyle(bsClear);
  C->TextRect(ARect, X, Y, Text);
  C->Brush()->SetStyle(bsSolid);
}
