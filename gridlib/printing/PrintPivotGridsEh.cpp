// PrintPivotGridsEh.cpp: the pivot grid's cells on paper: field names, axis
// values with their group signs, totals and data, in the grid's fonts and on
// the grid's lines; no filter buttons, sort markers or selection.
#include "gridlib/printing/PrintPivotGridsEh.h"

#include "gridlib/foundation/ToolCtrlsEh.h"
#include "gridlib/pivot/PivotGridsEh.h"
#include "platform/gui/Graphics.h"

#include <algorithm>
#include <cmath>

namespace {

// Screen pixels of the box that holds a group sign.
constexpr Integer PivotPrintGlyphBoxWidth = 18;

// Screen pixels to printer units, halves to even.
Integer ScaledPivotLength(Integer Pixels, double Scale)
{
  return Integer(std::nearbyint(Pixels * Scale));
}

} // namespace

TCustomPivotGridPrintServiceEh::TCustomPivotGridPrintServiceEh(TComponent* AOwner) : TBaseGridPrintServiceEh(AOwner)
{
}

TCustomPivotGridPrintServiceEh::~TCustomPivotGridPrintServiceEh()
{
  // Freed apart from its grid: the grid must not keep it. A grid being
  // destroyed frees it itself and is not touched here.
  if (FGrid && !FGrid->ComponentState().Contains(csDestroying) && FGrid->FPrintService == this)
    FGrid->FPrintService = nullptr;
  SetGrid(nullptr);
}

void TCustomPivotGridPrintServiceEh::SetGrid(TCustomPivotGridEh* Value)
{
  if (Value == FGrid)
    return;
  // The grid that owns the service outlives it; any other grid tells it of
  // its end.
  if (FGrid && FGrid != Owner() && !FGrid->ComponentState().Contains(csDestroying))
    FGrid->RemoveFreeNotification(this);
  FGrid = Value;
  if (FGrid && FGrid != Owner())
    FGrid->FreeNotification(this);
}

void TCustomPivotGridPrintServiceEh::Notification(TComponent* AComponent, TOperation Operation)
{
  inherited::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FGrid)
    FGrid = nullptr;
}

void TCustomPivotGridPrintServiceEh::PrintTo(TVirtualPrinter* VPrinter)
{
  if (!FGrid)
    throw Exception(QStringLiteral("TPrintDBVertGridEh.Grid property is not assigned"));
  inherited::PrintTo(VPrinter);
}

TCanvas* TCustomPivotGridPrintServiceEh::GetControlCanvas()
{
  return FGrid && FGrid->HandleAllocated() ? FGrid->Canvas() : nullptr;
}

void TCustomPivotGridPrintServiceEh::PrepareLayoutData()
{
  ColWidths.clear();
  RowHeights.clear();
  if (!FGrid)
    return;
  for (Integer C = 0; C < FGrid->GetFullColCount(); ++C)
    ColWidths.push_back(ScaledPivotLength(FGrid->ColWidths(C), FScaleX));
  for (Integer R = 0; R < FGrid->GetFullRowCount(); ++R)
    RowHeights.push_back(ScaledPivotLength(FGrid->RowHeights(R), FScaleY));
}

TBaseGridPrintServiceEh::TCellBorderEh TCustomPivotGridPrintServiceEh::GetPrintCellBorder(Integer ACol,
                                                                                         Integer ARow, Integer Side)
{
  TCellBorderEh B;
  B.Width = FPenW;
  if (!FGrid)
    return B;
  bool IsExtent = false;
  TColor Color = clBlack;
  bool Visible = true;
  // The top and left lines close the table where a page cuts it; their
  // colour is that of the cell's own lines.
  const TGridCellBorderTypeEh Type = Side == 0 || Side == 2 ? cbtBottomEh : cbtRightEh;
  FGrid->GetCellBorderParams(ACol, ARow, Type, IsExtent, Color, Visible);
  B.HasBorder = Side == 0 || Side == 1 || Visible;
  B.Color = Color;
  return B;
}

void TCustomPivotGridPrintServiceEh::TakeFont(TFont* Font)
{
  TCanvas* C = Canvas();
  C->Font()->Assign(Font);
  C->Font()->SetColor(MapPrintColor(ColorToRGB(Font->Color())));
}

void TCustomPivotGridPrintServiceEh::WriteText(const TRect& ARect, const String& Text, TAlignment Alignment)
{
  if (Text.isEmpty())
    return;
  TCanvas* C = Canvas();
  C->Brush()->SetStyle(bsClear);
  DrawCellTextEh(C, ARect, false, FPenW, FPenW, Text, Alignment, tlTop, false, false, 0, 0, false, true);
  C->Brush()->SetStyle(bsSolid);
}

void TCustomPivotGridPrintServiceEh::PrintCellData(Integer ACol, Integer ARow, const TRect& ARect)
{
  TakeFont(FGrid->Font());
  // Affix columns only make room for column field names on screen.
  if (ACol >= FGrid->VisPivotColCount() || ARow >= FGrid->VisPivotRowCount())
    return;
  TPivotCellEh* Cell = FGrid->GetVisPivotGridArray(ACol, ARow);
  switch (Cell->CelType()) {
    case sctFieldNameForRowEh:
    case sctFieldNameForColEh:
      PrintFieldNameCell(ACol, ARow, ARect, Cell);
      break;
    case sctAxisValueEh:
    case sctValuesColCaptionEh:
      PrintAxisValueCell(ACol, ARow, ARect, Cell);
      break;
    case sctDataEh:
    case sctHorzAggregateData:
    case sctVertAggregateData:
      PrintDataCell(ACol, ARow, ARect, Cell);
      break;
    default:
      break;
  }
}

void TCustomPivotGridPrintServiceEh::PrintFieldNameCell(Integer, Integer, const TRect& ARect, TPivotCellEh* Cell)
{
  TakeFont(FGrid->GridCellParams()->FieldNameFont());
  if (Cell->ShowValue)
    WriteText(ARect, VarToStr(Cell->Value), taLeftJustify);
}

void TCustomPivotGridPrintServiceEh::PrintDataCell(Integer ACol, Integer ARow, const TRect& ARect,
                                                   TPivotCellEh* Cell)
{
  Canvas()->Brush()->SetColor(MapPrintColor(ColorToRGB(FGrid->GridCellParams()->ActualDataColor())));
  TakeFont(FGrid->GridCellParams()->DataFont());
  // The grid's own parameters: text in the column's value field format, the
  // data or the aggregate font. The grid's draw handler is for the screen.
  FGrid->FillCellDrawParams(ACol, ARow, Cell, TGridDrawState());
  TPivotCellDrawParamsEh* Params = FGrid->FDrawCellParams.get();
  TakeFont(Params->Font());
  WriteText(ARect, Params->DisplayValue(), taRightJustify);
}

TPivotCellEh* TCustomPivotGridPrintServiceEh::ContinuedBlockMaster(Integer ACol, Integer ARow, TPivotCellEh* Cell,
                                                                   Integer& MasterCol, Integer& MasterRow) const
{
  if (Cell->ShowValue || Cell->CelType() != sctAxisValueEh)
    return nullptr;
  const Integer R = FGrid->ActualRowFldsCount();
  const Integer C = FGrid->ActualColFldsCount();
  // A row block: the first row of a page inside a block of a row field.
  if (ACol < R && ARow == FPageStartRow && ARow > FGrid->StartDataRow() && Cell->MasterRow >= 0 &&
      Cell->MasterRow < ARow) {
    TPivotCellEh* Master = FGrid->PivotCell(ACol, Cell->MasterRow);
    if (Master->ShowValue) {
      MasterCol = ACol;
      MasterRow = Cell->MasterRow;
      return Master;
    }
    return nullptr;
  }
  // A column block: the first column of a page inside a block of a column
  // field, found by walking back over the joined cells.
  if (ACol == FPageStartCol && ACol > FGrid->StartDataCol() && ARow >= 1 && ARow <= C) {
    Integer Col = ACol;
    while (Col > FGrid->StartDataCol()) {
      TPivotCellEh* Left = FGrid->GetVisPivotGridArray(Col - 1, ARow);
      if (Left->CelType() != sctAxisValueEh || Left->DrawRightLine)
        return nullptr;
      --Col;
      if (Left->ShowValue) {
        MasterCol = Col;
        MasterRow = ARow;
        return Left;
      }
    }
  }
  return nullptr;
}

void TCustomPivotGridPrintServiceEh::PrintAxisValueCell(Integer ACol, Integer ARow, const TRect& ARect,
                                                        TPivotCellEh* Cell)
{
  if (PageCellIsDrawn(ACol, ARow))
    return;
  TRect Rect = ARect;
  // A subtotal's label reaches over the row-field cells its row leaves
  // empty; they are printed with it, once on a page.
  const Integer R = FGrid->ActualRowFldsCount();
  if (ACol < R)
    for (Integer Col = ACol + 1; Col < R && Col <= FPageFinishCol && Col < FGrid->VisPivotColCount(); ++Col) {
      TPivotCellEh* Next = FGrid->GetVisPivotGridArray(Col, ARow);
      if (Next->CelType() != sctAxisValueEh || !Next->Value.IsEmpty())
        break;
      Rect.Right += ColWidths[size_t(Col)];
      AddPageDrawnCell(Col, ARow);
    }
  Integer MasterCol = ACol, MasterRow = ARow;
  // A block that began on an earlier page is labelled again at the top or
  // the left of this one.
  if (TPivotCellEh* Master = ContinuedBlockMaster(ACol, ARow, Cell, MasterCol, MasterRow)) {
    PrintAxisCellContent(MasterCol, MasterRow, Rect, Master, true, Master->ShowGroupingSign);
    return;
  }
  PrintAxisCellContent(ACol, ARow, Rect, Cell, Cell->ShowValue, Cell->ShowGroupingSign);
}

void TCustomPivotGridPrintServiceEh::PrintAxisCellContent(Integer ACol, Integer ARow, const TRect& ARect,
                                                          TPivotCellEh* Cell, bool ShowValue, bool ShowSign)
{
  // The grid's parameters give the font (the aggregate one on totals) and
  // the text, "Общий итог" and "Итог" included.
  FGrid->FillCellDrawParams(ACol, ARow, Cell, TGridDrawState());
  TPivotCellDrawParamsEh* Params = FGrid->FDrawCellParams.get();
  TakeFont(Params->Font());
  String Text = Params->DisplayValue();
  if (Text.isEmpty() && ShowValue)
    Text = Cell->PivotField ? Cell->PivotField->ValueAsDispayText(Cell->Value) : VarToStr(Cell->Value);
  TRect TextRect = ARect;
  if (ShowSign) {
    TPivotAxisTreeNodeEh* Node = Cell->RowsTreeNode ? Cell->RowsTreeNode : Cell->ColsTreeNode;
    TCanvas* C = Canvas();
    const Integer PenWidth = C->Pen()->Width();
    const Integer BoxW = Integer(PivotPrintGlyphBoxWidth * FScaleX);
    const Integer BoxH = ScaledPivotLength(FGrid->GetDefaultRowHeight(), FScaleY);
    C->Pen()->SetColor(MapPrintColor(ColorToRGB(FGrid->GridLineParams()->GetDarkColor())));
    C->Brush()->SetColor(MapPrintColor(ColorToRGB(FGrid->GridCellParams()->ActualAxisColor())));
    DrawTreeNodeGlyphEh(C, TRect(ARect.Left, ARect.Top, ARect.Left + BoxW, std::min(ARect.Bottom, ARect.Top + BoxH)),
                        !Node || Node->Expanded() ? 4 : 9, 0, FScaleX, FScaleY, false, false, tvgsDefaultEh);
    C->Pen()->SetWidth(PenWidth);
    TextRect.Left += BoxW;
  }
  if (ShowValue || !Params->DisplayValue().isEmpty())
    WriteText(TextRect, Text, taLeftJustify);
}

// ---------------------------------------------------------------------------
// Published properties.

void RegisterPrintPivotGridsEhClasses()
{
  RegisterPrintUtilsEhClasses();
  using S = TCustomPivotGridPrintServiceEh;
  RegisterClassInfo<S, TBaseGridPrintServiceEh>("TCustomPivotGridPrintServiceEh")
    .Property("ColorSchema", &S::ColorSchema, &S::SetColorSchema, pcsFullColorEh)
    .Property("FitToPagesTall", &S::FitToPagesTall, &S::SetFitToPagesTall, 1)
    .Property("FitToPagesWide", &S::FitToPagesWide, &S::SetFitToPagesWide, 1)
    .Property("Orientation", &S::Orientation, &S::SetOrientation, poPortrait)
    .Property("PageFooter", &S::PageFooter, &S::SetPageFooter)
    .Property("PageHeader", &S::PageHeader, &S::SetPageHeader)
    .Property("PageMargins", &S::PageMargins, &S::SetPageMargins)
    .Property("Scale", &S::Scale, &S::SetScale, 100)
    .Property("ScalingMode", &S::ScalingMode, &S::SetScalingMode, smAdjustToScaleEh)
    .Property("TextAfterContent", &S::TextAfterContent, &S::SetTextAfterContent, "")
    .Property("TextBeforeContent", &S::TextBeforeContent, &S::SetTextBeforeContent, "")
    .Event("OnAfterPrint", &S::OnAfterPrint)
    .Event("OnAfterPrintPage", &S::OnAfterPrintPage)
    .Event("OnBeforePrint", &S::OnBeforePrint)
    .Event("OnBeforePrintPage", &S::OnBeforePrintPage)
    .Event("OnPrinterSetupDialog", &S::OnPrinterSetupDialog)
    .Event("OnAfterPrintPageContent", &S::OnAfterPrintPageContent)
    .Event("OnBeforePrintPageContent", &S::OnBeforePrintPageContent);
  RegisterClassInfo<TPivotGridPrintServiceEh, S>("TPivotGridPrintServiceEh");
  // The grid's own service, written in place: its settings go with the grid.
  RegisterClassInfo<TPivotGridEh, TCustomPivotGridEh>("TPivotGridEh")
    .Property("PrintService", [](const TPivotGridEh* G) { return G->PrintService(); });
}
