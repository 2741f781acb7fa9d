// PivotGridsEhInteract.cpp: what the user does in the pivot grid besides
// scrolling: expanding and collapsing, sorting, dragging field names inside
// the grid and to or from the tool box, copying cells, and the selection's
// sum, count, minimum, maximum and average.
#include "gridlib/pivot/PivotGridsEh.h"
#include "gridlib/foundation/ExactSumEh.h"

#include "gridlib/foundation/GridLibLangConsts.h"
#include "gridlib/foundation/GridToolCtrlsEh.h"
#include "gridlib/tools/FilterDropDownFormsEh.h"
#include "platform/gui/Forms.h"
#include "platform/gui/Clipbrd.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Themes.h"
#include "platform/rtl/HeldObjects.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variants.h"

#include <algorithm>

namespace {

// Width of the box at a cell's left that holds its sign or level glyph.
constexpr Integer PivotInteractSignBox = 18;

// Tells whether a point falls in the sign box. InCellPos is counted from the cell's left edge in
// both reading directions, so right to left the box is the last 18 pixels: in a cell 100 wide it
// starts at X = 82, otherwise it covers X from 0 to 17.
bool PivotPointInSignBox(TPoint InCellPos, TRect CellRect, bool RightToLeft)
{
  return RightToLeft ? InCellPos.X >= CellRect.Width() - PivotInteractSignBox : InCellPos.X < PivotInteractSignBox;
}

// A null cell is answered with false, so callers may pass a cell without testing it first.
bool PivotIsFieldNameCell(const TPivotCellEh* Cell)
{
  return Cell && (Cell->CelType() == sctFieldNameForRowEh || Cell->CelType() == sctFieldNameForColEh);
}

// The number kinds a selection adds up: every integer, float, currency
// and exact decimal (server numerics arrive as exact decimals).
bool PivotSelectionNumber(const Variant& V)
{
  // Booleans are ordinal too, so they are taken out by type; without that a column of flags would
  // be added up as numbers.
  return (VarIsOrdinal(V) && VarType(V) != varBoolean) || VarIsFloat(V) || VarIsFMTBcd(V);
}

} // namespace

// ---------------------------------------------------------------------------
// Mouse.

void TCustomPivotGridEh::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
  // Kept for MouseMove, which compares against it: a move message that reports the very point of
  // the press must not start a drag.
  FMouseDownPos = TPoint(X, Y);
  inherited::MouseDown(Button, Shift, X, Y);
}

void TCustomPivotGridEh::MouseMove(TShiftState Shift, Integer X, Integer Y)
{
  inherited::MouseMove(Shift, X, Y);
  // A drag needs all of this at once: the mouse held by the grid, a field name remembered by
  // CellMouseDown, no drag under way, no sizing or other grid state, and a real change of
  // position.
  if (MouseCapture() && FDragCell.X >= 0 && !FDragStarted && GridState() == gsNormalEh &&
      !(TPoint(X, Y) == FMouseDownPos)) {
    FDragStarted = true;
    BeginDrag(true, -1);
  }
}

void TCustomPivotGridEh::CellMouseDown(TGridCoord Cell, TMouseButton Button, TPoint InCellPos, TPoint MousePos,
                                       TRect CellRect, TShiftState Shift)
{
  // Cleared before the base class and before every early return below, so a press anywhere else
  // leaves no field name from an earlier press for MouseMove to drag.
  FDragStarted = false;
  FDragCell = TGridCoord{-1, -1};
  FDragPos = -1;
  inherited::CellMouseDown(Cell, Button, InCellPos, MousePos, CellRect, Shift);
  // Past these bounds there is no cell to ask for. A press that would start sizing a column or row
  // also stops here, so it neither toggles a group nor prepares a drag.
  if (Button != mbLeft || Cell.X < 0 || Cell.Y < 0 || Cell.X >= ColCount() || Cell.Y >= RowCount() ||
      IsSizingStateAt(MousePos.X, MousePos.Y) || Cell.X >= FFullVisPivotColCount || Cell.Y >= FVisPivotRowCount ||
      PivotArrayColCount() == 0)
    return;
  TPivotCellEh* PCell = GetVisPivotGridArray(Cell.X, Cell.Y);
  const bool InSign = PivotPointInSignBox(InCellPos, CellRect, UseRightToLeftAlignment());
  if (PivotIsFieldNameCell(PCell)) {
    // The codes come from FieldNameCellButtonAt: 1 is the filter button, 4 the sign box, 0 the
    // rest of the cell. Only with 0 can the press turn into a drag.
    const Integer Button4 = FieldNameCellButtonAt(Cell.X, Cell.Y, PCell, InCellPos);
    if (Button4 == 1) {
      ShowFilterDropDown(Cell);
    } else if (Button4 == 4) {
      // The sign on a field name works on the whole level. The cell's flag is turned first and its
      // new value is handed on; a vertical level of 1 or more picks the column axis, otherwise the
      // row axis is meant.
      PCell->Expanded = !PCell->Expanded;
      if (PCell->VertAggrLevelRow >= 1)
        SetColLevelExpanded(PCell->VertAggrLevelRow, PCell->Expanded);
      else
        SetRowLevelExpanded(PCell->HorzAggrLevelCol, PCell->Expanded);
      InvalidateGrid();
    } else if (PCell->PivotField) {
      FDragCell = Cell;
      // The place is looked up in the list of the axis the name stands on; it stays -1 if the list
      // is missing or doesn't hold the field.
      TStringList* List = PCell->CelType() == sctFieldNameForRowEh ? ActualRowFlds() : ActualColFlds();
      FDragPos = List ? List->IndexOf(PCell->PivotField->FieldName()) : -1;
    }
    return;
  }
  if (PCell->CelType() == sctAxisValueEh && PCell->ShowGroupingSign && InSign) {
    // The first ActualRowFldsCount() columns hold the row axis, so the column alone tells which
    // tree the sign belongs to. A cell without a node counts as closed and is asked to open.
    if (Cell.X < ActualRowFldsCount())
      SetRowNodeExpanded(PCell, !(PCell->RowsTreeNode && PCell->RowsTreeNode->Expanded()));
    else
      SetColNodeExpanded(PCell, !(PCell->ColsTreeNode && PCell->ColsTreeNode->Expanded()));
    InvalidateGrid();
  }
}

void TCustomPivotGridEh::WMLButtonDown(TMessage& Message)
{
  const TWMMouse M(Message);
  // The group caption is asked before the base class. If it takes the press, the base class
  // doesn't see it, so the cell under the caption gets no press of its own.
  if (RowGroupCaptionMouseDown(M.XPos(), M.YPos(), KeysToShiftState(M.Keys())))
    return;
  inherited::WMLButtonDown(Message);
}

// Closes a row group from the sign box in its caption and returns true if the press was used up.
// Captions are tried from the outermost level inwards, and the first one under the point decides.
bool TCustomPivotGridEh::RowGroupCaptionMouseDown(Integer X, Integer Y, TShiftState)
{
  const bool RTL = UseRightToLeftAlignment();
  // The innermost row field is left out, as it has no groups below it to close: with three row
  // fields only levels 0 and 1 are tried.
  for (Integer I = 0; I < ActualRowFldsCount() - 1; ++I) {
    TRect R;
    if (!RowGroupCaptionRect(I, R) || !PtInRect(R, TPoint(X, Y)))
      continue;
    const Integer InBox = RTL ? R.Right - X : X - R.Left;
    // A press on the caption beside its sign box is handed back, so WMLButtonDown lets it go on as
    // an ordinary press.
    if (InBox >= PivotInteractSignBox)
      return false;
    TPivotCellEh* Cell = GetVisPivotGridArray(I, TopRow());
    // The cell on the top line may lie in the middle of a group; MasterRow leads to the cell that
    // carries the group's tree node.
    TPivotCellEh* First = PivotCell(I, Cell->MasterRow);
    // Taken before the group is closed: closing changes which rows are visible, and afterwards the
    // node is what the loop below recognises the group's line by.
    TPivotAxisTreeNodeEh* Node = First->RowsTreeNode;
    SetRowNodeExpanded(First, false);
    // The collapsed group's line comes to the top.
    for (Integer Row = FStartDataRow; Row < FVisPivotRowCount; ++Row)
      if (GetVisPivotGridArray(I, Row)->RowsTreeNode == Node) {
        SafeSetTopRow(Row);
        break;
      }
    InvalidateGrid();
    return true;
  }
  return false;
}

// Answers which part of a field name cell a point hits: 4 for the sign box, 1 for the filter
// button, 0 for anything else. CellMouseDown acts on the code, and CellMouseClick uses it to keep
// button clicks from sorting.
Integer TCustomPivotGridEh::FieldNameCellButtonAt(Integer ACol, Integer ARow, TPivotCellEh* Cell, TPoint InCellPos)
{
  if (!PivotIsFieldNameCell(Cell))
    return 0;
  // Only the size of the cell is used: the hit tests run in coordinates that start at the cell's
  // own corner, as InCellPos does.
  const TRect R = CalcCellRect(ACol, ARow, false);
  const TRect Local(0, 0, R.Width(), R.Height());
  const bool RTL = UseRightToLeftAlignment();
  // The sign box is tested first, so it wins wherever it and the filter button would overlap.
  if ((Cell->VertAggrLevelRow > 0 || Cell->HorzAggrLevelCol > 0) && PivotPointInSignBox(InCellPos, Local, RTL))
    return 4;
  if (Cell->DrawFilterButton && Cell->PivotField && FOptions.Contains(pgoDataFiltersEh)) {
    TRect B = CalcFilterButtonRect(Local);
    // The button is mirrored within the cell: in a cell 100 wide, a button from 80 to 96 is looked
    // for from 4 to 20.
    if (RTL)
      B = TRect(Local.Width() - B.Right, B.Top, Local.Width() - B.Left, B.Bottom);
    if (PtInRect(B, InCellPos))
      return 1;
  }
  return 0;
}

void TCustomPivotGridEh::CellMouseClick(TGridCoord Cell, TMouseButton Button, TPoint InCellPos, TPoint MousePos,
                                        TRect CellRect, TShiftState Shift)
{
  inherited::CellMouseClick(Cell, Button, InCellPos, MousePos, CellRect, Shift);
  // The second click of a double click and the click that ends a drag must not sort again. Sorting
  // also depends on its option and on the cell lying in the visible part.
  if (Shift.Contains(ssDouble) || !HasData() || FDragStarted || Button != mbLeft ||
      !FOptions.Contains(pgoDataSortingEh) || Cell.X < 0 || Cell.Y < 0 || Cell.X >= FVisPivotColCount ||
      Cell.Y >= FVisPivotRowCount)
    return;
  TPivotCellEh* PCell = GetVisPivotGridArray(Cell.X, Cell.Y);
  if (PivotIsFieldNameCell(PCell) && PCell->PivotField) {
    // The sign box and the filter button were already served on the press in CellMouseDown, so
    // their click ends here.
    if (FieldNameCellButtonAt(Cell.X, Cell.Y, PCell, InCellPos) != 0)
      return;
    PCell->PivotField->SetNextSortOrder();
    SortRowsByKeys();
  } else if (Cell.Y == FStartDataRow - 1 && Cell.X >= FStartDataCol) {
    // The line just above the data sorts the rows by the column clicked. The visible column is
    // first translated to its place in the source array, because that is the index
    // SortRowsByDataColumn is given.
    Integer ArrayCol = 0, ArrayRow = 0;
    VisPivotPosToSrcArrayPos(Cell.X, Cell.Y, ArrayCol, ArrayRow);
    SortRowsByDataColumn(ArrayCol);
  }
}

// ---------------------------------------------------------------------------
// Editing a data cell.

namespace {

String PivotEditRefusedAggregateText()
{
  return QStringLiteral("Итоговое значение изменить нельзя: измените значения, из которых оно складывается.");
}

String PivotEditNoSourceRecordText()
{
  return QStringLiteral("Значение не записано: в исходных данных нет записи с такими ключами.");
}

// Over one record these aggregates equal the record's value, so a typed
// value can go back into it; a count or a spread cannot.
bool PivotEditKindWritesBack(TPivotValueTypeEh Kind)
{
  // Over a single record holding 7, the sum, average, maximum, minimum and product are all 7,
  // while a count is 1 whatever the record holds.
  return Kind == svtSumEh || Kind == svtAvgEh || Kind == svtMaxEh || Kind == svtMinEh || Kind == svtProductEh;
}

String PivotEditRefusedKindText(const String& What)
{
  return QStringLiteral("Значение «%1» не записано: оно вычисляется по записям и в исходное поле не переносится.")
      .arg(What);
}

String PivotEditRefusedManyRecordsText(const String& What)
{
  return QStringLiteral("Значение «%1» не записано: ячейка складывается из нескольких записей исходных данных, "
                        "измените их по отдельности.")
      .arg(What);
}

void PivotEditRefused(const String& Text)
{
  MessageDlg(Text, mtWarning, {mbOK});
}

} // namespace

TPivotGridInplaceEditEh::TPivotGridInplaceEditEh(TComponent* AOwner) : TInplaceEdit(AOwner) {}

TPivotGridInplaceEditEh::~TPivotGridInplaceEditEh() = default;

TCustomPivotGridEh* TPivotGridInplaceEditEh::Grid() const
{
  return dynamic_cast<TCustomPivotGridEh*>(inherited::Grid());
}

// Fills the editor from FillDataCellEditorParams after the base class has done its part, so the
// font, text and read-only state given there, including changes by an event handler, are the ones
// that last. The editor's own font is put in beforehand for cells that get none.
void TPivotGridInplaceEditEh::UpdateContents()
{
  inherited::UpdateContents();
  TCustomPivotGridEh* G = Grid();
  if (!G)
    return;
  TPivotDataCellEditorParamsEh Params;
  Params.Font()->Assign(Font());
  G->FillDataCellEditorParams(&Params, G->Col(), G->Row());
  Font()->Assign(Params.Font());
  SetText(Params.EditValue());
  SetReadOnly(!Params.CanModify());
  SetMaxLength(G->GetEditLimit());
}

TInplaceEdit* TCustomPivotGridEh::CreateEditor()
{
  return new TPivotGridInplaceEditEh(this);
}

String TCustomPivotGridEh::GetEditText(Integer ACol, Integer ARow)
{
  // Outside the cells that are built there is nothing to read, so the text is empty.
  if (ACol >= FFullVisPivotColCount || ARow >= FVisPivotRowCount || PivotArrayColCount() == 0)
    return String();
  return VarToStr(GetVisPivotGridArray(ACol, ARow)->Value);
}

void TCustomPivotGridEh::SetEditText(Integer, Integer, const String& Value)
{
  // The text is only remembered here. HideEditor writes it to the source when the editor closes;
  // until then Unassigned in FEditText means that nothing was typed.
  FEditText = Value;
}

void TCustomPivotGridEh::UpdateText(bool TextChanged)
{
  // Only what the user typed is a new value; the text the editor closes
  // with is not.
  if (TextChanged)
    inherited::UpdateText(TextChanged);
}

// Asked before a typed key opens the editor: the current cell's own answer.
bool TCustomPivotGridEh::CanEditModify()
{
  // This goes through the same method that fills the editor, event handler included, so the key
  // and the opened editor get their answer from the same rules.
  TPivotDataCellEditorParamsEh Params;
  FillDataCellEditorParams(&Params, Col(), Row());
  return Params.CanModify();
}

void TCustomPivotGridEh::ShowEditor()
{
  // Cleared only when the editor is about to open; a second call on an open editor must not drop
  // what has been typed so far.
  if (!EditorMode())
    FEditText = Unassigned;
  inherited::ShowEditor();
}

// Closes the editor in a fixed order: the typed text is applied while the cells still stand, then
// it is forgotten, then the editor goes, and only then is the grid rebuilt. Rebuilding earlier
// would replace the cells under an editor that is still open.
void TCustomPivotGridEh::HideEditor()
{
  bool Applied = false;
  // A refusal's box takes the focus, and the editor losing it comes back
  // here while the text is still being applied: it is applied once.
  if (EditorMode() && !FEditText.IsEmpty() && !FApplyingEditText) {
    FApplyingEditText = true;
    // The flag is reset on every way out, an exception included; if it stayed set, no later edit
    // would be applied.
    ScopeExit Done([this] { FApplyingEditText = false; });
    Applied = ApplyDataCellEditorValue();
  }
  FEditText = Unassigned;
  inherited::HideEditor();
  // The rebuild is costly and only needed once a source record has really changed, since the
  // totals over it change too.
  if (Applied && FPivotDataSource) {
    FPivotDataSource->BuildPivotData();
    RebuildGrid();
  }
}

void TCustomPivotGridEh::CancelEditing()
{
  if (!EditorMode())
    return;
  // Emptied first, so that HideEditor finds nothing to apply and merely closes the editor.
  FEditText = Unassigned;
  HideEditor();
}

// Reads the key of each axis field for one data cell. The callers size both vectors to the field
// counts beforehand, since those sizes drive the loops. A field the cell is totalled over gets
// Unassigned instead of a key.
void TCustomPivotGridEh::GetAxisPosKeyValues(Integer AreaCol, Integer AreaRow, std::vector<Variant>& RowsAxisPos,
                                             std::vector<Variant>& ColsAxisPos)
{
  const Integer CF = Integer(ColsAxisPos.size());
  for (Integer N = 0; N < CF; ++N) {
    TPivotCellEh* Cell = GetVisPivotGridArray(AreaCol + FStartDataCol, N + 1);
    // The column keys stand in rows 1 to CF. With three column fields and a total of level 1,
    // fields 0 and 1 keep their keys and field 2 gets Unassigned, because 1 < 3 - 2 is false.
    ColsAxisPos[size_t(N)] = Cell->HorzAggrLevelCol < CF - N ? Cell->Value : Variant(Unassigned);
  }
  const Integer RF = Integer(RowsAxisPos.size());
  for (Integer K = 0; K < RF; ++K) {
    // The same rule for the rows, whose keys stand in the first RF columns of the cell's own line.
    TPivotCellEh* Cell = GetVisPivotGridArray(K, AreaRow + FStartDataRow);
    RowsAxisPos[size_t(K)] = RF - K > Cell->VertAggrLevelRow ? Cell->Value : Variant(Unassigned);
  }
}

// The cell, its place in the data area, its keys and group levels: the
// same in both parameter objects.
template <class TParams>
void TCustomPivotGridEh::FillEditorCellPlace(TParams* Params, Integer ACol, Integer ARow)
{
  Params->FCol = ACol;
  Params->FRow = ARow;
  Params->FAreaCol = ACol - FStartDataCol;
  Params->FAreaRow = ARow - FStartDataRow;
  // The vectors must have their full size before GetAxisPosKeyValues runs, as it fills just as
  // many entries as it finds.
  Params->FColsAxisPos.assign(size_t(FPivotDataSource->ColumnFields()->Count()), Unassigned);
  Params->FRowsAxisPos.assign(size_t(FPivotDataSource->RowFields()->Count()), Unassigned);
  GetAxisPosKeyValues(Params->FAreaCol, Params->FAreaRow, Params->FRowsAxisPos, Params->FColsAxisPos);
  // The group levels are read from the axis cells: the first column for the line, row 1 for the
  // column. A grid with only one visible row falls back to row 0.
  Params->FRowsGroupLevel = GetVisPivotGridArray(0, ARow)->VertAggrLevelRow;
  Params->FColsGroupLevel = GetVisPivotGridArray(ACol, std::min(1, FVisPivotRowCount - 1))->HorzAggrLevelCol;
}

// Collects what the editor needs for a cell: place, keys, font, colour, value and whether it may
// be changed. The place is set before any early return, so it is known even for a cell that can't
// be edited.
void TCustomPivotGridEh::FillDataCellEditorParams(TPivotDataCellEditorParamsEh* Params, Integer ACol, Integer ARow)
{
  Params->FCol = ACol;
  Params->FRow = ARow;
  Params->FAreaCol = ACol - FStartDataCol;
  Params->FAreaRow = ARow - FStartDataRow;
  // A cell is read-only unless a handler of OnGetDataCellEditorParams allows the change; nothing
  // in this method sets the flag to true.
  Params->FCanModify = false;
  if (!FPivotDataSource || ACol >= FFullVisPivotColCount || ARow >= FVisPivotRowCount || PivotArrayColCount() == 0)
    return;
  TPivotCellEh* Cell = GetVisPivotGridArray(ACol, ARow);
  if (!Cell->IsData())
    return;
  FillEditorCellPlace(Params, ACol, ARow);
  if (Cell->IsAggregate()) {
    Params->FFillColor = FGridCellParams->ActualDataAggregateColor();
    Params->FFont.Assign(FGridCellParams->DataAggregateFont());
    Params->FFont.SetColor(ColorToRGB(StyleServices()->GetSystemColor(FGridCellParams->DataAggregateFont()->Color())));
  } else {
    Params->FFont.Assign(FGridCellParams->DataFont());
  }
  Params->FValue = Cell->Value;
  Params->FEditValue = VarToStr(Cell->Value);
  // If RaiseEvent answers false, nothing of the grid is touched any more.
  if (OnGetDataCellEditorParams && !RaiseEvent(this, OnGetDataCellEditorParams, this, ACol, ARow, Params))
    return;
  // Without value fields of its own the grid counts rows: there is no
  // source field a typed value could go to.
  if (FPivotDataSource->ValueFieldDefs()->Count() == 0)
    Params->FCanModify = false;
}

void TCustomPivotGridEh::FillDataCellEditorSetValueParams(TPivotDataCellEditorSetValueParamsEh* Params, Integer ACol,
                                                          Integer ARow)
{
  FillEditorCellPlace(Params, ACol, ARow);
  Params->FEditValue = VarToStr(FEditText);
  Integer ArrayCol = 0, ArrayRow = 0;
  VisPivotPosToSrcArrayPos(ACol, ARow, ArrayCol, ArrayRow);
  const Integer Values = FPivotDataSource->ValueFieldDefs()->Count();
  // The value fields repeat side by side across the data columns, so the remainder tells which one
  // the cell shows. With data starting at column 2 and three value fields, array column 9 gives 7
  // % 3 = 1, the second field.
  Params->FValuesAxisPos = Values > 0 ? (ArrayCol - FStartDataCol) % Values : 0;
}

// Writes the typed text back to the source and returns true only if a record was posted;
// HideEditor rebuilds the grid on that answer alone. The event handler comes first, then the cell
// is checked again, then the record is written.
bool TCustomPivotGridEh::ApplyDataCellEditorValue()
{
  if (FEditText.IsEmpty() || !FPivotDataSource || FPivotDataSource->ValueFieldDefs()->Count() == 0 ||
      Col() >= FFullVisPivotColCount || Row() >= FVisPivotRowCount || PivotArrayColCount() == 0)
    return false;
  TPivotCellEh* Cell = GetVisPivotGridArray(Col(), Row());
  if (!Cell->IsData())
    return false;
  // The position is copied before the event, so that a move of the current cell by the handler can
  // be noticed afterwards.
  const Integer ACol = Col(), ARow = Row();
  TPivotDataCellEditorSetValueParamsEh Params;
  FillDataCellEditorSetValueParams(&Params, ACol, ARow);
  Params.FUpdateInternalTables = true;
  if (OnSetDataCellEditorValue && !RaiseEvent(this, OnSetDataCellEditorValue, this, ACol, ARow, &Params))
    return false;
  // A handler that clears this flag keeps the grid from writing to the source; the answer is
  // false, so HideEditor doesn't rebuild either.
  if (!Params.FUpdateInternalTables)
    return false;
  // The handler may have moved to another cell, rebuilt the cells or let
  // the source go: the value is for the cell it was typed in, read again.
  if (!FPivotDataSource || Col() != ACol || Row() != ARow || ACol >= FFullVisPivotColCount ||
      ARow >= FVisPivotRowCount || PivotArrayColCount() == 0)
    return false;
  Cell = GetVisPivotGridArray(ACol, ARow);
  if (!Cell->IsData())
    return false;
  // A total stands for many source records: which one would take the
  // value is not for the grid to guess.
  if (Cell->IsAggregate()) {
    PivotEditRefused(PivotEditRefusedAggregateText());
    return false;
  }
  // Failure comes in two forms: false means that no record fits the keys, an exception brings its
  // own text. Both end in a message and leave the grid without a rebuild.
  try {
    if (!UpdateSourceTableValue(&Params)) {
      PivotEditRefused(PivotEditNoSourceRecordText());
      return false;
    }
  } catch (const Exception& E) {
    PivotEditRefused(E.Message());
    return false;
  }
  return true;
}

// Finds the one source record behind a data cell and stores the text in its value field. Returns
// false if there is no such record, and throws if the kind of value can't be written back, if
// several records share the keys, or if the field refuses the text.
bool TCustomPivotGridEh::UpdateSourceTableValue(TPivotDataCellEditorSetValueParamsEh* Params)
{
  TStringList* Cols = FPivotDataSource->ColumnFields();
  TStringList* Rows = FPivotDataSource->RowFields();
  QStringList Names;
  std::vector<Variant> Keys;
  // Names and keys are gathered side by side, columns first and then rows; the n-th key belongs to
  // the n-th name, so both lists must grow together.
  for (Integer I = 0; I < Cols->Count(); ++I) {
    Names << Cols->Strings(I);
    Keys.push_back(Params->FColsAxisPos[size_t(I)]);
  }
  for (Integer I = 0; I < Rows->Count(); ++I) {
    Names << Rows->Strings(I);
    Keys.push_back(Params->FRowsAxisPos[size_t(I)]);
  }
  TValueFieldsCollectionEh* Values = FPivotDataSource->ValueFieldDefs();
  if (Names.isEmpty() || Params->FValuesAxisPos < 0 || Params->FValuesAxisPos >= Values->Count())
    return false;
  // An Unassigned key marks a field the cell is totalled over, so the keys don't name a single
  // record.
  for (const Variant& K : Keys)
    if (K.IsEmpty())
      return false;
  TPivotFieldValueInfoEh* Value = Values->Items(Params->FValuesAxisPos);
  if (!PivotEditKindWritesBack(Value->SumFunction()))
    throw Exception(PivotEditRefusedKindText(Value->DisplayDescription()));
  TPivotMemTableEh* Source = FPivotDataSource->SourceTable();
  const String KeyFields = Names.join(QLatin1Char(';'));
  // A search over one field takes the bare value, a search over several takes an array with one
  // entry for each name.
  const Variant KeyValues = Keys.size() == 1 ? Keys[0] : VarArrayOf(Keys);
  // Only a cell over a single record takes the typed value as it is.
  const Integer First = Source->FindRec(KeyFields, KeyValues, TLocateOptions(), 0, false);
  if (First < 0)
    return false;
  // The second search starts just behind the first hit: if that was record 4, it begins at 5, and
  // any further match refuses the edit.
  if (Source->FindRec(KeyFields, KeyValues, TLocateOptions(), First + 1, false) >= 0)
    throw Exception(PivotEditRefusedManyRecordsText(Value->DisplayDescription()));
  // The searches above only give positions. Edit works on the current record, so the record has to
  // be made current first.
  if (!Source->Locate(KeyFields, KeyValues, TLocateOptions()))
    return false;
  // The field is fetched before Edit, so a failure to find it doesn't leave the record in edit
  // mode.
  TField* Field = Source->FieldByName(Value->PivotFieldName());
  Source->Edit();
  try {
    Field->SetAsString(Params->FEditValue);
    Source->Post();
  } catch (...) {
    // A text the field refuses leaves the record as it was.
    Source->Cancel();
    // Passed on so that ApplyDataCellEditorValue can show the reason to the user.
    throw;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Dragging field names.

void TCustomPivotGridEh::DoStartDrag(TDragObject*& DragObject)
{
  inherited::DoStartDrag(DragObject);
  auto* Obj = new TPivotGridDrabObj(this);
  // Only a drag that began on a field name carries its cell; DragOver and DragDrop take a set
  // FDragCell as the sign that the name comes from a grid and not from the tool box.
  if (FDragCell.X >= 0)
    Obj->FDragCell = GetVisPivotGridArray(FDragCell.X, FDragCell.Y);
  DragObject = Obj;
}

void TCustomPivotGridEh::DoEndDrag(TObject* Target, Integer X, Integer Y)
{
  HideDragMoveLine();
  // With no cell remembered, further mouse moves can't start another drag until the next press on
  // a field name.
  FDragCell = TGridCoord{-1, -1};
  FDragStarted = false;
  inherited::DoEndDrag(Target, X, Y);
}

void TCustomPivotGridEh::FinishDragFrom(TObject* Source)
{
  (void)Source;
  HideDragMoveLine();
}

void TCustomPivotGridEh::HideDragMoveLine()
{
  // The flag limits hiding to a line that this grid has put up itself.
  if (!FMoveLineShown)
    return;
  FMoveLineShown = false;
  GetGridMoveLineEh()->Hide();
}

// Turns a mouse point into the field name aimed at, the index to insert at and the place of the
// marker line. DragOver and DragDrop both use it, so a name lands where the line showed. The
// output arguments are written only when the answer is true.
bool TCustomPivotGridEh::CalcDropTarget(Integer X, Integer Y, TGridCoord& Cell, Integer& Index, TPoint& LinePoint,
                                        Integer& LineHeight)
{
  if (!FPivotDataSource || PivotArrayColCount() == 0)
    return false;
  TGridCoord C = MouseCoord(X, Y);
  if (C.X < 0 || C.Y < 0)
    return false;
  const Integer R = ActualRowFldsCount();
  const Integer CF = ActualColFldsCount();
  // Column field names stand in row 0 behind the row columns, row field names in this row from
  // column 0. With two row and three column fields, the column names take columns 2 to 4 of row 0:
  // a point in column 0 is moved to 2, one in column 7 to 4.
  const Integer NameRow = CF + FValsCapDeltaRow;
  // The point is taken to the nearest field name of its row.
  if (C.Y == 0 && CF > 0 && C.X < R)
    C = TGridCoord{R, 0};
  else if (C.Y == 0 && CF > 0 && C.X >= R + CF)
    C = TGridCoord{R + CF - 1, 0};
  else if (C.Y == NameRow && R > 0 && C.X >= R)
    C = TGridCoord{R - 1, NameRow};
  if (C.X >= FFullVisPivotColCount || C.Y >= FVisPivotRowCount)
    return false;
  TPivotCellEh* Target = GetVisPivotGridArray(C.X, C.Y);
  if (!PivotIsFieldNameCell(Target))
    return false;
  const TRect Rect = CalcCellRect(C.X, C.Y, true);
  // The left half of a name means before it, the right half after it; the line is drawn at the
  // matching edge.
  const bool LeftHalf = X < (Rect.Left + Rect.Right) / 2;
  LinePoint = TPoint(LeftHalf ? Rect.Left : Rect.Right, Rect.Top);
  LineHeight = Rect.Height();
  if (Target->CelType() == sctFieldNameForColEh) {
    // Column names start at column R, so that is taken off. A drop on the second column name gives
    // 1 on its left half and 2 on its right half. If the axis has no fields yet, there is nothing
    // to go behind and the index isn't raised.
    Index = C.X - R;
    if (!LeftHalf && FPivotDataSource->ColumnFields()->Count() > 0)
      ++Index;
  } else {
    Index = C.X;
    if (!LeftHalf && FPivotDataSource->RowFields()->Count() > 0)
      ++Index;
  }
  Cell = C;
  return true;
}

void TCustomPivotGridEh::DragOver(TObject* Source, Integer X, Integer Y, TDragState State, bool& Accept)
{
  inherited::DragOver(Source, X, Y, State, Accept);
  // The base class's answer is dropped: only a target that passes the checks below is accepted.
  Accept = false;
  if (State == dsDragLeave) {
    HideDragMoveLine();
    return;
  }
  auto* Obj = dynamic_cast<TPivotGridDrabObj*>(Source);
  TGridCoord Cell{-1, -1};
  Integer Index = 0, LineHeight = 0;
  TPoint LinePoint;
  bool Valid = Obj && CalcDropTarget(X, Y, Cell, Index, LinePoint, LineHeight);
  if (Valid && Obj->FDragCell && FPivotDataSource) {
    // A name dragged from a grid needs its own list to be there.
    const bool FromRows = Obj->FDragCell->CelType() == sctFieldNameForRowEh;
    Valid = (FromRows ? FPivotDataSource->RowFields() : FPivotDataSource->ColumnFields())->Count() > 0;
  } else if (Valid && !Obj->FPivotField) {
    // A value entry of the tool box names no field to put on an axis.
    Valid = false;
  }
  if (!Valid) {
    HideDragMoveLine();
    return;
  }
  Accept = true;
  FDropToCell = Cell;
  FDropToPos = Index;
  TGridMoveLineEh* Line = GetGridMoveLineEh();
  const TPoint ScreenPos = ClientToScreen(LinePoint);
  if (FMoveLineShown && Line->Visible()) {
    Line->MoveToFor(ScreenPos);
  } else {
    Line->StartShow(ScreenPos, true, LineHeight, this);
    FMoveLineShown = true;
  }
}

void TCustomPivotGridEh::DragDrop(TObject* Source, Integer X, Integer Y)
{
  inherited::DragDrop(Source, X, Y);
  auto* Obj = dynamic_cast<TPivotGridDrabObj*>(Source);
  TGridCoord Cell{-1, -1};
  Integer Index = 0, LineHeight = 0;
  TPoint LinePoint;
  // The target is worked out anew from the drop point; the values DragOver stored are not relied
  // on.
  if (!Obj || !FPivotDataSource || !CalcDropTarget(X, Y, Cell, Index, LinePoint, LineHeight)) {
    HideDragMoveLine();
    return;
  }
  TPivotCellEh* Target = GetVisPivotGridArray(Cell.X, Cell.Y);
  TStringList* Rows = FPivotDataSource->RowFields();
  TStringList* Cols = FPivotDataSource->ColumnFields();
  const bool OnRows = Target->CelType() == sctFieldNameForRowEh;
  // Own is the list of the axis dropped on, Other that of the opposite axis.
  TStringList* Own = OnRows ? Rows : Cols;
  TStringList* Other = OnRows ? Cols : Rows;
  bool Changed = false;
  FPivotDataSource->PivotDataStructBeginUpdate();
  {
    // The update is closed when this block ends, even after an exception, and so before the new
    // layout is built below. Until then the changes to both lists count as one.
    ScopeExit EndUpdate([this] { FPivotDataSource->PivotDataStructEndUpdate(); });
    if (!Obj->FDragCell) {
      TPivotFieldEh* Field = Obj->FPivotField;
      // A field from the tool box that is already on this axis stays where it is, and nothing is
      // rebuilt.
      if (Field && Own->IndexOf(Field->FieldName()) < 0) {
        // A field is on one axis only: it leaves the other one first.
        if (const Integer I = Other->IndexOf(Field->FieldName()); I >= 0)
          Other->Delete(I);
        Own->InsertObject(std::min(Index, Own->Count()), Field->FieldName(), Field);
        Changed = true;
      }
    } else if (Obj->FDragCell != Target && Obj->FDragCell->PivotField) {
      TPivotFieldEh* Field = Obj->FDragCell->PivotField;
      const bool FromRows = Obj->FDragCell->CelType() == sctFieldNameForRowEh;
      TStringList* From = FromRows ? Rows : Cols;
      const Integer Cur = From->IndexOf(Field->FieldName());
      if (Cur >= 0 && From == Own) {
        // Index counts with the dragged name still in the list, so moving it to the right takes
        // one off. With A B C D, dropping A behind C gives index 3, so New is 2 and the order
        // becomes B C A D. The upper limit keeps a drop at the end inside the list.
        const Integer New = std::min(Index > Cur ? Index - 1 : Index, Own->Count() - 1);
        // Dropping a name at the edge it already touches changes nothing: for B in A B C, index 1
        // and index 2 both give 1.
        if (New != Cur) {
          Own->Move(Cur, New);
          Changed = true;
        }
      } else if (Cur >= 0) {
        // Between axes the name leaves one list and enters the other. The index needs no
        // correction, since it counts in the list that loses nothing.
        From->Delete(Cur);
        Own->InsertObject(std::min(Index, Own->Count()), Field->FieldName(), Field);
        Changed = true;
      }
    }
  }
  HideDragMoveLine();
  if (!Changed)
    return;
  StartWaitCursor();
  ScopeExit Stop([] { StopWaitCursor(); });
  FPivotDataSource->BuildGridData();
}

// ---------------------------------------------------------------------------
// Keys and the clipboard.

namespace {
// The typewriter keys of + (with =) and -.
constexpr Word VK_OEM_PLUS_EH = 0xBB;
constexpr Word VK_OEM_MINUS_EH = 0xBD;
} // namespace

void TCustomPivotGridEh::KeyDown(Word& Key, TShiftState Shift)
{
  inherited::KeyDown(Key, Shift);
  // Mouse button states are masked out, so the comparisons below mean exactly these modifier keys.
  const TShiftState Mods = Shift * TShiftState{ssShift, ssAlt, ssCtrl};
  const bool Plus = Key == VK_ADD || Key == VK_OEM_PLUS_EH;
  const bool Minus = Key == VK_SUBTRACT || Key == VK_OEM_MINUS_EH;
  if ((Key == 'C' || Key == VK_INSERT) && Mods == TShiftState{ssCtrl})
    CopySelectionToClipboard();
  else if (Key == VK_ESCAPE)
    CancelEditing();
  else if ((Plus || Minus) && (Mods == TShiftState{ssCtrl} || Mods == TShiftState{ssCtrl, ssShift})) {
    // Ctrl: the row groups of the current line; Ctrl+Shift: the column
    // groups of the current column. Typing + or - into a cell stays typing.
    ExpandCurrentGroup(!Mods.Contains(ssShift), Plus);
    // A zero key tells the caller that it has been dealt with.
    Key = 0;
  }
}

// Opens the outermost closed group of the current line (or column), or
// closes the innermost open group that holds it; the current cell stays on
// that group's line.
void TCustomPivotGridEh::ExpandCurrentGroup(bool RowsAxis, bool Expand)
{
  if (!HasData() || Col() >= FFullVisPivotColCount || Row() >= FVisPivotRowCount)
    return;
  const Integer Levels = RowsAxis ? ActualRowFldsCount() : ActualColFldsCount();
  // Row levels lie side by side in columns from 0, column levels below each other in rows from 1,
  // as row 0 holds the field names.
  auto CellAt = [&](Integer Level) {
    return RowsAxis ? GetVisPivotGridArray(Level, Row()) : GetVisPivotGridArray(Col(), Level + 1);
  };
  auto NodeOf = [&](TPivotCellEh* Cell) { return RowsAxis ? Cell->RowsTreeNode : Cell->ColsTreeNode; };
  TPivotCellEh* Target = nullptr;
  for (Integer I = 0; I < Levels - 1; ++I) {
    // Opening goes from the outside in, closing from the inside out. With four levels the order is
    // 0, 1, 2 for opening and 2, 1, 0 for closing; the innermost level has no group and is not
    // visited.
    const Integer Level = Expand ? I : Levels - 2 - I;
    TPivotCellEh* Cell = CellAt(Level);
    TPivotAxisTreeNodeEh* Node = NodeOf(Cell);
    if (Node && Node->PivotKeyValueState() && Node->Expanded() != Expand) {
      Target = Cell;
      break;
    }
  }
  if (!Target)
    return;
  // Node and level are read before the tree changes. The visible cells are different afterwards,
  // so the group's line is found again by its node. Node levels count from 1, so a node of level 1
  // is looked for in column 0, or in row 1 on the column axis.
  TPivotAxisTreeNodeEh* Node = NodeOf(Target);
  const Integer Level = Node->Level() - 1;
  if (RowsAxis) {
    SetRowNodeExpanded(Target, Expand);
    for (Integer R = FStartDataRow; R < FVisPivotRowCount; ++R)
      if (GetVisPivotGridArray(Level, R)->RowsTreeNode == Node) {
        FocusCell(Col(), R, true);
        break;
      }
  } else {
    SetColNodeExpanded(Target, Expand);
    for (Integer C = FStartDataCol; C < FFullVisPivotColCount; ++C)
      if (GetVisPivotGridArray(C, Level + 1)->ColsTreeNode == Node) {
        FocusCell(C, Row(), true);
        break;
      }
  }
  InvalidateGrid();
}

String TCustomPivotGridEh::SelectionAsText()
{
  if (PivotArrayColCount() == 0)
    return String();
  // Without a range the current cell alone is copied, and nothing if it lies outside the built
  // cells.
  if (!HasMultiCellSelection()) {
    const TGridCoord Cur{Col(), Row()};
    if (Cur.X >= FFullVisPivotColCount || Cur.Y >= FVisPivotRowCount)
      return String();
    return VarToStr(GetVisPivotGridArray(Cur.X, Cur.Y)->Value);
  }
  const TGridRect Sel = GetSelection();
  String Text;
  for (Integer R = Sel.Top; R <= Sel.Bottom && R < FVisPivotRowCount; ++R) {
    // Separators go before each line or cell but the first, so the text doesn't end in one. Two by
    // two cells become a, tab, b, line break, c, tab, d.
    if (R > Sel.Top)
      Text += QStringLiteral("\r\n");
    for (Integer C = Sel.Left; C <= Sel.Right && C < FFullVisPivotColCount; ++C) {
      if (C > Sel.Left)
        Text += QLatin1Char('\t');
      Text += VarToStr(GetVisPivotGridArray(C, R)->Value);
    }
  }
  return Text;
}

void TCustomPivotGridEh::CopySelectionToClipboard()
{
  Clipboard()->SetAsText(SelectionAsText());
}

// ---------------------------------------------------------------------------
// Selection information.

String TCustomPivotGridEh::SelectionInfoText()
{
  if (!HasMultiCellSelection() || PivotArrayColCount() == 0)
    return String();
  const TGridRect Sel = GetSelection();
  Integer Cells = 0;
  // The cells' own values, summed as every total is.
  TExactSumEh Sum;
  // Null stands for no number met yet, so the first number becomes both minimum and maximum.
  Variant Min = Null, Max = Null;
  for (Integer R = Sel.Top; R <= Sel.Bottom && R < FVisPivotRowCount; ++R)
    for (Integer C = Sel.Left; C <= Sel.Right && C < FFullVisPivotColCount; ++C) {
      // Counted before the test for a number: of six cells selected with two texts among them, the
      // cell count shows 6 and the count of values 4.
      ++Cells;
      TPivotCellEh* Cell = GetVisPivotGridArray(C, R);
      if (!Cell->ShowValue || !PivotSelectionNumber(Cell->Value))
        continue;
      Sum.Add(Cell->Value);
      if (Min.IsNull() || VarCompareValue(Cell->Value, Min) == vrLessThan)
        Min = Cell->Value;
      if (Max.IsNull() || VarCompareValue(Cell->Value, Max) == vrGreaterThan)
        Max = Cell->Value;
    }
  TGridLibLanguageConsts* Texts = GridLibLanguageConsts();
  const auto Shown = [](const Variant& V) { return FieldValueToDisplayTextEh(V, nullptr, QStringLiteral(",0.####")); };
  QStringList Parts;
  // A selection without numbers shows its cell count alone; this also keeps the average from being
  // asked for over no values.
  if (Sum.Count() > 0) {
    Parts << Texts->GridSelectionInfo_Sum() + QStringLiteral(": ") + Shown(Sum.Sum());
    Parts << Texts->GridSelectionInfo_Cnt() + QStringLiteral(": ") + FormatFloat(QStringLiteral(",0"), double(Sum.Count()));
    Parts << Texts->GridSelectionInfo_Min() + QStringLiteral(": ") + Shown(Min);
    Parts << Texts->GridSelectionInfo_Max() + QStringLiteral(": ") + Shown(Max);
    Parts << Texts->GridSelectionInfo_Evg() + QStringLiteral(": ") + Shown(Sum.Average());
  }
  Parts << Texts->CellCountEh() + QStringLiteral(": ") + IntToStr(Cells);
  return Parts.join(QStringLiteral("    "));
}

// ---------------------------------------------------------------------------
// The filter drop-down.

namespace {

// One drop-down serves every pivot grid; the grid it is open for.
TFilterDropDownForm* PivotSharedFilterForm = nullptr;
// Only a reference, not owned. It is set while the list is open and emptied when it closes or when
// the grid calls ForgetFilterDropDown, so the closing callback can tell whether there is still a
// grid to report to.
TCustomPivotGridEh* PivotFilterFormGrid = nullptr;

} // namespace

TFilterDropDownForm* TCustomPivotGridEh::GetFilterDropDownForm()
{
  // Made at the first request and owned by Application, so no grid may delete it.
  if (!PivotSharedFilterForm)
    PivotSharedFilterForm = new TFilterDropDownForm(Application);
  return PivotSharedFilterForm;
}

void TCustomPivotGridEh::HideTitleFilterDropDown() {}

void TCustomPivotGridEh::ShowFilterDropDown(TGridCoord Cell)
{
  TPivotCellEh* PCell = GetVisPivotGridArray(Cell.X, Cell.Y);
  // The click that has just closed this cell's list does not open it again.
  TMsg Waiting;
  // FilterDropDownClosed posts this message with the grid's handle and the cell. If it is still in
  // the queue, the present click is the one that closed the list. The message is only looked at
  // and stays queued.
  if (HandleAllocated() && PeekMessage(Waiting, Handle(), WM_USER, WM_USER, PM_NOREMOVE) &&
      Waiting.wParam == WPARAM(Handle()) && Waiting.lParam == LPARAM(PCell))
    return;
  TFilterDropDownForm* F = GetFilterDropDownForm();
  if (F->Visible())
    return;
  // Emptied first, so a list opened on a cell without a field can't apply its checks to the field
  // used before.
  FInTitleFilterPivotField = nullptr;
  if (PivotIsFieldNameCell(PCell) && PCell->PivotField) {
    F->BaseList()->Clear();
    PCell->PivotField->FillFilterValues(F->BaseList());
    F->InitDataForBaseList();
    PCell->PivotField->UpdateValuesCheckingStateFromFilter(F->BaseList(), F->FListValuesCheckingState);
    // Brings the checks to one for each list entry; entries that had none start unchecked.
    F->FListValuesCheckingState.resize(size_t(F->BaseList()->Count()), false);
    FInTitleFilterPivotField = PCell->PivotField;
    // The list's entries by key, so its checks land on the keys they show.
    FInTitleFilterKeys.clear();
    const TPivotKeyValueStatesEh* States = PCell->PivotField->KeyValueStates();
    for (Integer I = 0; I < States->Count(); ++I)
      FInTitleFilterKeys.push_back(States->GetItem(I)->KeyValue());
  }
  const TRect R = CalcCellRect(Cell.X, Cell.Y, true);
  const TPoint TopLeft = ClientToScreen(TPoint(R.Left, R.Top));
  const TPoint BottomRight = ClientToScreen(TPoint(R.Right, R.Bottom));
  // Set before the list opens, because the callback reads it when the list closes.
  PivotFilterFormGrid = this;
  F->ExecuteNomodal(TRect(TopLeft.X, TopLeft.Y, BottomRight.X, BottomRight.Y), nullptr,
                    [PCell](TCustomForm*, bool Accept, TDynVarsEh*, TDropDownFormSysParams*) {
                      // The grid may have gone while the list was open.
                      TCustomPivotGridEh* G = PivotFilterFormGrid;
                      // Emptied before the grid is told, so that the list no longer counts as open
                      // for it.
                      PivotFilterFormGrid = nullptr;
                      if (G)
                        G->FilterDropDownClosed(PCell, Accept);
                    },
                    nullptr, nullptr, UseRightToLeftAlignment() ? taRightJustify : taLeftJustify);
}

void TCustomPivotGridEh::FilterDropDownClosed(TPivotCellEh* Cell, bool Accept)
{
  // The cell's address serves only as a mark for ShowFilterDropDown to compare; it isn't followed
  // here.
  if (HandleAllocated())
    PostMessage(Handle(), WM_USER, WPARAM(Handle()), LPARAM(Cell));
  FInTitleFilterListboxVisible = false;
  TPivotFieldEh* Field = FInTitleFilterPivotField;
  // Let go before the early returns, so a cancelled list leaves no field behind.
  FInTitleFilterPivotField = nullptr;
  if (!Accept || !Field || !FPivotDataSource)
    return;
  TFilterDropDownForm* F = GetFilterDropDownForm();
  const TPivotKeyValueStatesEh* States = Field->KeyValueStates();
  // The checks start from what is visible now, and the list's answers are laid over them by key.
  // If the list showed A, B, C and the field now has A, C, D, then A and C take their checks, B is
  // skipped and D keeps its state.
  std::vector<bool> Checks(size_t(States->Count()));
  for (Integer I = 0; I < States->Count(); ++I)
    Checks[size_t(I)] = States->GetItem(I)->Visible();
  const size_t Listed = std::min(FInTitleFilterKeys.size(), F->FListValuesCheckingState.size());
  for (size_t I = 0; I < Listed; ++I) {
    // The search relies on the states being in key order; a negative answer means that the key is
    // gone.
    const Integer At = States->BinarySearch(FInTitleFilterKeys[I]);
    if (At >= 0)
      Checks[size_t(At)] = F->FListValuesCheckingState[I];
  }
  FInTitleFilterKeys.clear();
  Field->UpdateFilterFromValuesCheckingState(F->BaseList(), Checks);
  F->Hide();
  StartWaitCursor();
  ScopeExit Stop([] { StopWaitCursor(); });
  FPivotDataSource->SetDataFilter();
  InvalidateGrid();
}

// The list shows keys of the data it was opened on: when that data goes,
// the list closes with nothing applied and its field is let go.
void TCustomPivotGridEh::ForgetFilterDropDown()
{
  FInTitleFilterPivotField = nullptr;
  FInTitleFilterKeys.clear();
  if (PivotFilterFormGrid != this)
    return;
  // Emptied before Close: the callback then finds no grid, and nothing is applied. A list open for
  // another grid is left alone by the test above.
  PivotFilterFormGrid = nullptr;
  if (PivotSharedFilterForm && PivotSharedFilterForm->Visible())
    PivotSharedFilterForm->Close();
}

// ---------------------------------------------------------------------------
// The selection information beside the horizontal scroll bar.

TGridScrollBarEh* TCustomPivotGridEh::CreateScrollBar(TScrollBarKind AKind)
{
  if (AKind == sbHorizontal)
    return new TPivotGridScrollBarEh(this, AKind);
  return inherited::CreateScrollBar(AKind);
}

TGridScrollBarPanelControlEh* TCustomPivotGridEh::CreateHorzScrollBarPanelControl()
{
  return new TPivotGridScrollBarPanelControl(this, sbHorizontal);
}

void TCustomPivotGridEh::SelectionChanged(TGridRect OldSelection)
{
  inherited::SelectionChanged(OldSelection);
  // A range is copied and summed, not typed into: its keys go to the grid.
  if (HasMultiCellSelection() && EditorMode())
    HideEditor();
  // The panel gets the news last, after the editor has closed. A panel of another kind, or none,
  // is passed over.
  if (auto* Panel = dynamic_cast<TPivotGridScrollBarPanelControl*>(HorzScrollBarPanelControl()))
    Panel->GridSelectionChanged();
}

bool TPivotGridScrollBarEh::ScrollBarShowingByMode()
{
  auto* G = dynamic_cast<TCustomPivotGridEh*>(Grid());
  auto* Panel = G ? dynamic_cast<TPivotGridScrollBarPanelControl*>(G->HorzScrollBarPanelControl()) : nullptr;
  // The selection text lies beside this bar, so the bar stays up while there is text, even if its
  // mode would hide it.
  if (Panel && Panel->SelInfoPanel()->HaveData())
    return true;
  return TGridScrollBarEh::ScrollBarShowingByMode();
}

TPivotGridScrollBarPanelControl::TPivotGridScrollBarPanelControl(TComponent* AOwner, TScrollBarKind AKind)
  : TGridScrollBarPanelControlEh(AOwner, AKind)
{
  // The owner matters: the info panel finds its grid through its owner's owner. It stays hidden
  // until Resize has given it a place.
  FSelInfoPanel = new TPivotGridSelectionInfoPanel(this);
  FSelInfoPanel->SetVisible(false);
  FSelInfoPanel->SetParent(this);
}

TPivotGridScrollBarPanelControl::~TPivotGridScrollBarPanelControl() = default;

void TPivotGridScrollBarPanelControl::GridSelectionChanged()
{
  FSelInfoPanel->UpdateInfo();
  // The bar gives room to the text even when the panel keeps its size.
  Resize();
}

void TPivotGridScrollBarPanelControl::Resize()
{
  inherited::Resize();
  if (!HandleAllocated() || !FSelInfoPanel)
    return;
  // Without text the bar keeps the bounds the base class has just given it.
  if (!FSelInfoPanel->HaveData()) {
    FSelInfoPanel->SetVisible(false);
    return;
  }
  // Text 100 pixels wide gets 106: Paint starts 2 pixels in, which leaves 4 at the end. The limit
  // keeps the bar's remaining width from going below zero.
  const Integer W = std::min(FSelInfoPanel->GetTextWidth() + 6, Width());
  TScrollBar* Bar = ScrollBar();
  auto* G = dynamic_cast<TCustomPivotGridEh*>(Owner());
  // Right to left the text goes to the right end. With a width of 300 and a text part of 106, the
  // bar covers 0 to 194 there, and 106 to 300 otherwise.
  if (G && G->UseRightToLeftAlignment()) {
    FSelInfoPanel->SetBounds(Width() - W, 0, W, Height());
    Bar->SetBounds(0, Bar->Top(), Width() - W, Bar->Height());
  } else {
    FSelInfoPanel->SetBounds(0, 0, W, Height());
    Bar->SetBounds(W, Bar->Top(), Width() - W, Bar->Height());
  }
  FSelInfoPanel->SetVisible(true);
}

TPivotGridSelectionInfoPanel::TPivotGridSelectionInfoPanel(TComponent* AOwner) : TCustomControl(AOwner) {}

TPivotGridSelectionInfoPanel::~TPivotGridSelectionInfoPanel() = default;

TCustomPivotGridEh* TPivotGridSelectionInfoPanel::Grid() const
{
  // The owner is the scroll bar panel and its owner the grid; the answer is null if that chain is
  // broken or ends in another kind of grid.
  return Owner() ? dynamic_cast<TCustomPivotGridEh*>(Owner()->Owner()) : nullptr;
}

void TPivotGridSelectionInfoPanel::UpdateInfo()
{
  TCustomPivotGridEh* G = Grid();
  const String Text = G ? G->SelectionInfoText() : String();
  const bool Changed = Text != FAggrText;
  FAggrText = Text;
  // Whether there is text also decides in ScrollBarShowingByMode if the bar shows, so the grid's
  // boundaries are worked out again when the text changes, and whenever it is empty.
  if (G && (Changed || Text.isEmpty()))
    G->UpdateBoundaries();
  Invalidate();
}

Integer TPivotGridSelectionInfoPanel::GetTextWidth()
{
  // Measured in the grid's font, the one Paint draws with; another font would give a width that
  // doesn't fit the text.
  if (TCustomPivotGridEh* G = Grid())
    Canvas()->Font()->Assign(G->Font());
  return Canvas()->TextWidth(FAggrText);
}

void TPivotGridSelectionInfoPanel::Paint()
{
  TCanvas* C = Canvas();
  TCustomPivotGridEh* G = Grid();
  // Without a grid the canvas keeps its own brush and font. The background is filled before the
  // text, so nothing of an earlier, longer text stays visible.
  if (G) {
    C->Brush()->SetColor(ColorToRGB(StyleServices()->GetSystemColor(G->FixedColor())));
    C->Font()->Assign(G->Font());
    C->Font()->SetColor(ColorToRGB(StyleServices()->GetSystemColor(G->Font()->Color())));
  }
  const TRect R = ClientRect();
  C->FillRect(R);
  C->TextRect(R, R.Left + 2, R.Top + 2, FAggrText);
}
