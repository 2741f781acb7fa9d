// PivotGridsEhGrid.cpp: the pivot grid control's data model: the cell array
// filled from the data source's tables after every build, the axis trees
// bound to it, the visible grid over collapsed groups, sorting, sizes and
// the reactions to the data source.
#include "gridlib/pivot/PivotGridsEh.h"

#include "gridlib/foundation/GridLibLangConsts.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Forms.h"
#include "platform/gui/Windows.h"
#include "platform/rtl/HeldObjects.h"
#include "platform/rtl/ScopeExit.h"

#include <algorithm>

// ---------------------------------------------------------------------------
// Shared pivot routines.

Integer VarArraysPrefixMatchCount(const std::vector<Variant>& A, const std::vector<Variant>& B, Integer Count)
{
  Integer I = 0;
  // The shorter array caps the count, so keys of different lengths can be compared: {1, 2, 3} and
  // {1, 2} with Count 3 give 2.
  const Integer N = std::min({Integer(A.size()), Integer(B.size()), Count});
  while (I < N && VarSameValue(A[size_t(I)], B[size_t(I)]))
    ++I;
  return I;
}

bool VarArraysPrefixEqual(const std::vector<Variant>& A, const std::vector<Variant>& B)
{
  // A has to match along its whole length. An empty A is a prefix of anything, and an A longer
  // than B never is, because the match count stops at B's size.
  return VarArraysPrefixMatchCount(A, B, Integer(A.size())) == Integer(A.size());
}

// Answers 0 for equal, 1 when A comes first, 2 when B comes first and 3 when the two cannot be
// ordered. Unassigned ranks after everything else and Null after all real values, so the test for
// empty must come before the test for Null.
Integer CompareNullableVarValues(const Variant& A, const Variant& B)
{
  if (A.IsEmpty() || B.IsEmpty())
    return A.IsEmpty() == B.IsEmpty() ? 0 : (A.IsEmpty() ? 2 : 1);
  if (A.IsNull() || B.IsNull())
    return A.IsNull() == B.IsNull() ? 0 : (A.IsNull() ? 2 : 1);
  switch (VarCompareValue(A, B)) {
    case vrEqual: return 0;
    case vrLessThan: return 1;
    case vrGreaterThan: return 2;
    default: return 3;
  }
}

// The first differing pair decides, as in a dictionary: {1, Null} against {1, 5} gives 2, since
// Null ranks after 5. Arrays of different lengths give 3, the same answer as values that cannot be
// ordered.
Integer CompareVarArrays(const std::vector<Variant>& A, const std::vector<Variant>& B)
{
  if (A.size() != B.size())
    return 3;
  for (size_t I = 0; I < A.size(); ++I)
    if (const Integer R = CompareNullableVarValues(A[I], B[I]); R != 0)
      return R;
  return 0;
}

String GetSumFunctionDisplayName(TPivotValueTypeEh AValueType)
{
  return PivotValueTypeDisplayNameEh(AValueType);
}

double VarToFloatDef(const Variant& Value, double Default)
{
  // Unassigned and Null both give the default; other values go through AsDouble, whose conversion
  // rules then apply.
  return Value.IsEmpty() || Value.IsNull() ? Default : Value.AsDouble();
}

void SetFieldValueFromVariant(TField* Field, const Variant& Value)
{
  // Large integer fields are set through their own 64-bit setter; the other kinds take the variant
  // as it is.
  if (!dynamic_cast<TLargeintField*>(Field)) {
    Field->SetValue(Value);
    return;
  }
  // AsInt64 is kept for real values: a missing one clears the field instead of being stored as a
  // number.
  if (Value.IsNull() || Value.IsEmpty())
    Field->Clear();
  else
    Field->SetAsLargeInt(Value.AsInt64());
}

namespace {

Integer PivotWaitCursorCount = 0;
TCursor PivotSavedCursor = crDefault;

} // namespace

void StartWaitCursor()
{
  // Calls nest: only the outermost one saves the cursor, since an inner call would save the
  // hourglass itself and StopWaitCursor would then restore that.
  if (PivotWaitCursorCount++ == 0) {
    PivotSavedCursor = Screen->Cursor();
    Screen->SetCursor(crHourGlass);
  }
}

void StopWaitCursor()
{
  // A stop without a matching start is ignored, so the counter cannot go below zero and upset the
  // next pair.
  if (PivotWaitCursorCount == 0)
    return;
  if (--PivotWaitCursorCount == 0)
    Screen->SetCursor(PivotSavedCursor);
}

// ---------------------------------------------------------------------------
// The cell.

void TPivotCellEh::Clear()
{
  // Cells are reused from one build to the next, so each field has to return to its default here;
  // a field left out would carry its old value into the new grid. The node pointers matter most,
  // since the trees they point into are rebuilt.
  FCelType = sctEmptyEh;
  Value = Unassigned;
  ArrayValue.clear();
  DrawDownLine = true;
  DrawRightLine = true;
  HorzAggrLevelCol = HorzAggrLevelRow = VertAggrLevelCol = VertAggrLevelRow = 0;
  RowVisible = ColVisible = Expanded = ShowValue = true;
  ShowGroupingSign = false;
  DrawFilterButton = false;
  PivotField = nullptr;
  MasterCol = MasterRow = -1;
  ColsTreeNode = RowsTreeNode = nullptr;
  VisColsGroupFlatNodePos = VisRowsGroupFlatNodePos = -1;
}

// ---------------------------------------------------------------------------
// Construction.

namespace {

// The keys of an axis or aggregate record from Start, Count of them.
std::vector<Variant> PivotRecKeys(TMemoryRecordEh* Rec, Integer Start, Integer Count)
{
  // Start lets one routine read either half of a result record: with two row keys in front, the
  // column keys are read from 2.
  std::vector<Variant> Keys(static_cast<size_t>(Count));
  for (Integer I = 0; I < Count; ++I)
    Keys[size_t(I)] = Rec->Value(Start + I);
  return Keys;
}

bool PivotKeysEqualAt(TMemoryRecordEh* Rec, Integer Start, const std::vector<Variant>& Keys)
{
  for (size_t I = 0; I < Keys.size(); ++I)
    if (!VarSameValue(Rec->Value(Start + Integer(I)), Keys[I]))
      return false;
  return true;
}

const std::vector<TMemoryRecordEh*>& PivotTableRecs(TPivotMemTableEh* Table)
{
  // Kept static because a reference is returned: a missing or inactive table reads as an empty
  // list that outlives the call.
  static const std::vector<TMemoryRecordEh*> None;
  if (!Table || !Table->Active())
    return None;
  return Table->MemTableData()->RecordsList()->Recs();
}

// The records of an axis table that are full keys, not totals.
Integer AxisDetailCount(TPivotMemTableEh* Table, Integer KeyCount)
{
  // The field right behind the keys holds the aggregate level, 0 for a full key. With two keys,
  // records of levels 0, 0, 1 and 2 count as two details.
  const auto& Recs = PivotTableRecs(Table);
  return Integer(std::count_if(Recs.begin(), Recs.end(),
                               [KeyCount](TMemoryRecordEh* R) { return R->Value(KeyCount).AsInteger() == 0; }));
}

// The node's ancestor at Level (the node itself when it is not deeper).
TPivotAxisTreeNodeEh* PivotNodeAtLevel(TPivotAxisTreeNodeEh* Node, Integer Level)
{
  // Climbs through the parents until the level fits. A node at or above Level is returned
  // unchanged, and a null node stays null.
  while (Node && Node->Level() > Level)
    Node = Node->Parent();
  return Node;
}

} // namespace

TCustomPivotGridEh::TCustomPivotGridEh(TComponent* AOwner) : TCustomGridEh(AOwner)
{
  HorzScrollBar()->SetSmoothStep(true);
  VertScrollBar()->SetSmoothStep(true);
  FOptions = DefaultOptions();
  // The base grid has its own option set, so it has to be told each time FOptions changes, here
  // and in SetOptions.
  SetGridOptionsEh(this, PivotOptionsToGridOptions(FOptions));
  // The inherited setter is called directly: this class's own one would also start a new layout,
  // and the trees do not exist yet.
  inherited::SetDefaultColWidth(80);
  // The trees start without a source so that later code can rely on them being there;
  // SetPivotDataSource replaces them with bound ones.
  FRowsAxisTree = std::make_unique<TPivotAxisGroupingTreeEh>(nullptr, padVerticalEh);
  FColsAxisTree = std::make_unique<TPivotAxisGroupingTreeEh>(nullptr, padHorizontalEh);
  FDrawCellParams = std::make_unique<TPivotCellDrawParamsEh>();
  FDrawCellParams->InitFont(&FDrawParamsFont);
  FGridCellParams.reset(CreateGridCellParams());
  FProgressPanel = new TPivotProgressIndicatorPanelEh(this);
  FProgressPanel->SetParent(this);
  // Printing is optional: with no factory set, the grid simply has no print service.
  if (PivotGridPrintServiceFactoryEh())
    FPrintService = PivotGridPrintServiceFactoryEh()(this);
  EmptyGridData();
}

TPivotGridPrintServiceFactoryEh& PivotGridPrintServiceFactoryEh()
{
  // The reference lets other code install a factory, which affects grids constructed afterwards.
  // Being local to the function, the object exists from the first call on, whatever the order of
  // static initialisation.
  static TPivotGridPrintServiceFactoryEh Factory;
  return Factory;
}

TCustomPivotGridEh::~TCustomPivotGridEh()
{
  // The shared filter form closes, and its closing runs handlers.
  RunReportingErrors(this, [this] { ForgetFilterDropDown(); });
  // The grid is taken off the source's two lists before it goes, otherwise the source would keep
  // reporting to a destroyed grid.
  if (FPivotDataSource) {
    FPivotDataSource->UnRegisterChanges(this);
    FPivotDataSource->RemoveFreeNotification(this);
    FPivotDataSource = nullptr;
  }
  PivotGridArray.clear();
}

TPivotGridOptionsEh TCustomPivotGridEh::DefaultOptions()
{
  return {pgoColSizingEh, pgoEditingEh, pgoWantTabEh, pgoFieldDraggingEh, pgoGrandTotalColumnEh,
          pgoGrandTotalRowEh, pgoDataSortingEh, pgoDataFiltersEh};
}

TGridOptionsEh TCustomPivotGridEh::PivotOptionsToGridOptions(TPivotGridOptionsEh Value)
{
  // These base options hold whatever the pivot options say. Four pivot options have a counterpart
  // below; the grand total options have none and are read by this class when it lays out the grid.
  TGridOptionsEh Result = {goFixedVertLineEh, goFixedHorzLineEh, goVertLineEh, goHorzLineEh,
                           goDrawFocusSelectedEh, goContraVertBoundaryLineEh, goContraHorzBoundaryLineEh,
                           goRangeSelectEh};
  if (Value.Contains(pgoRowSizingEh))
    Result << goRowSizingEh;
  if (Value.Contains(pgoColSizingEh))
    Result << goColSizingEh;
  if (Value.Contains(pgoEditingEh))
    Result << goEditingEh;
  if (Value.Contains(pgoWantTabEh))
    Result << goTabsEh;
  return Result;
}

TGridLineColorsEh* TCustomPivotGridEh::CreateGridLineColors()
{
  return new TPivotGridLineParamsEh(this);
}

TPivotGridCellParamsEh* TCustomPivotGridEh::CreateGridCellParams()
{
  return new TPivotGridCellParamsEh(this);
}

void TCustomPivotGridEh::CreateHandle()
{
  inherited::CreateHandle();
  // Row heights follow the font's measure, and LineHeight switches from the screen's canvas to the
  // grid's own once there is a handle, so the sizes are worked out again.
  SetRowHeightsColumnWidths();
}

void TCustomPivotGridEh::Notification(TComponent* AComponent, TOperation Operation)
{
  inherited::Notification(AComponent, Operation);
  // Notices about other components, and about insertions, are of no interest here.
  if (Operation != opRemove || AComponent != FPivotDataSource)
    return;
  // The source is being destroyed (its own part already is): no calls into
  // it, only let go of it and of the trees over its tables.
  FPivotDataSource = nullptr;
  FRowsAxisTree = std::make_unique<TPivotAxisGroupingTreeEh>(nullptr, padVerticalEh);
  FColsAxisTree = std::make_unique<TPivotAxisGroupingTreeEh>(nullptr, padHorizontalEh);
  // In a grid that is itself being destroyed there is no point in laying out a placeholder.
  if (!ComponentState().Contains(csDestroying))
    EmptyGridData();
}

// ---------------------------------------------------------------------------
// Properties.

void TCustomPivotGridEh::SetPivotDataSource(TPivotDataSourceEh* Value)
{
  if (Value == FPivotDataSource)
    return;
  // Leave the old source completely before the new one is stored, so that the grid is never
  // registered with two sources.
  if (FPivotDataSource) {
    FPivotDataSource->UnRegisterChanges(this);
    FPivotDataSource->RemoveFreeNotification(this);
  }
  FPivotDataSource = Value;
  // A tree takes its source on construction, hence new trees instead of rebinding the old ones.
  // They stay empty until RebuildGrid builds them.
  FRowsAxisTree = std::make_unique<TPivotAxisGroupingTreeEh>(Value, padVerticalEh, FRowAggrBeforeData);
  FColsAxisTree = std::make_unique<TPivotAxisGroupingTreeEh>(Value, padHorizontalEh);
  if (FPivotDataSource) {
    FPivotDataSource->RegisterChanges(this);
    FPivotDataSource->FreeNotification(this);
  }
  // Registration is settled above in any case, but a grid on its way out builds no cells.
  if (ComponentState().Contains(csDestroying))
    return;
  // A source that has built already is shown at once.
  if (DataSourceIsEmpty())
    EmptyGridData();
  else
    RebuildGrid();
}

void TCustomPivotGridEh::SetOptions(TPivotGridOptionsEh Value)
{
  if (Value == FOptions)
    return;
  const TPivotGridOptionsEh Totals = {pgoGrandTotalColumnEh, pgoGrandTotalRowEh};
  // The products are set intersections, so just the two total options are compared: switching
  // pgoWantTabEh, for instance, leaves this false and costs a repaint at most.
  const bool TotalsChanged = (Value * Totals) != (FOptions * Totals);
  FOptions = Value;
  SetGridOptionsEh(this, PivotOptionsToGridOptions(FOptions));
  // The array always holds the grand totals: switching them shows or hides
  // them at once, without a build.
  if (TotalsChanged && HasData()) {
    // The flags go first, because MakeVisPivotGridArray counts its rows and columns by them.
    UpdateGrandTotalsShown();
    MakeVisPivotGridArray();
  }
  InvalidateGrid();
}

// Needs the detail counts from InitGridArrayDimensions. Both conditions must hold: with the option
// on, an axis of one detail key shows no total, and one of two keys does.
void TCustomPivotGridEh::UpdateGrandTotalsShown()
{
  // With a single axis value the grand total would only repeat it, and the
  // subtotals of a longer key count as many records as values do.
  FShowGrandTotalCols = FColsDetailCount > 1 && FOptions.Contains(pgoGrandTotalColumnEh);
  FShowGrandTotalRows = FRowsDetailCount > 1 && FOptions.Contains(pgoGrandTotalRowEh);
}

void TCustomPivotGridEh::SetDefaultColWidth(Integer Value)
{
  if (Value == DefaultColWidth())
    return;
  inherited::SetDefaultColWidth(Value);
  // Columns without a stored width take the default, so all widths are gone through again.
  SetRowHeightsColumnWidths();
}

void TCustomPivotGridEh::SetRowHeight(Integer Value)
{
  if (Value == FRowHeight)
    return;
  FRowHeight = Value;
  SetRowHeightsColumnWidths();
}

void TCustomPivotGridEh::SetRowLines(Integer Value)
{
  if (Value == FRowLines)
    return;
  FRowLines = Value;
  SetRowHeightsColumnWidths();
}

void TCustomPivotGridEh::SetShowToolTips(bool Value)
{
  // Turning tool tips on also turns hints on; turning them off leaves ShowHint as it is.
  FShowToolTips = Value;
  if (Value)
    SetShowHint(true);
}

TStringList* TCustomPivotGridEh::ActualColFlds() const
{
  return FPivotDataSource ? FPivotDataSource->ActualColFlds() : nullptr;
}

TStringList* TCustomPivotGridEh::ActualRowFlds() const
{
  return FPivotDataSource ? FPivotDataSource->ActualRowFlds() : nullptr;
}

TValueFieldsCollectionEh* TCustomPivotGridEh::ActualValueFields() const
{
  return FPivotDataSource ? FPivotDataSource->ActualValueFields() : nullptr;
}

TPivotFieldsEh* TCustomPivotGridEh::PivotFields() const
{
  return FPivotDataSource ? FPivotDataSource->PivotFields() : nullptr;
}

Integer TCustomPivotGridEh::ActualColFldsCount() const
{
  return FPivotDataSource ? FPivotDataSource->ActualColFlds()->Count() : 0;
}

Integer TCustomPivotGridEh::ActualRowFldsCount() const
{
  return FPivotDataSource ? FPivotDataSource->ActualRowFlds()->Count() : 0;
}

Integer TCustomPivotGridEh::ActualValueFldsCount() const
{
  // Never below 1, even without a source or value fields: column positions are divided by this
  // number, and a column key takes up one array column at the least.
  return FPivotDataSource ? std::max(FPivotDataSource->ActualValueFields()->Count(), 1) : 1;
}

bool TCustomPivotGridEh::DataSourceIsEmpty() const
{
  return !FPivotDataSource || FPivotDataSource->DataIsEmpty();
}

Integer TCustomPivotGridEh::GrandTotalColCount() const
{
  // An empty grid has one total column. With data there is one for each value field, as in any
  // other block of the column axis.
  if (!FShowGrandTotalCols)
    return 0;
  return GridIsEmpty() ? 1 : ActualValueFldsCount();
}

Integer TCustomPivotGridEh::GrandTotalRowCount() const
{
  return FShowGrandTotalRows ? 1 : 0;
}

void TCustomPivotGridEh::GridLayoutChanged()
{
  if (OnGridLayoutChanged)
    RaiseEvent(this, OnGridLayoutChanged, this);
}

// ---------------------------------------------------------------------------
// The array.

void TCustomPivotGridEh::SetPivotGridArraySize(Integer AColCount, Integer ARowCount)
{
  // The outer vector holds columns and the inner one rows, and negative counts are taken as 0.
  // Cells that survive the resize are cleared and kept, new ones are created, and cells outside
  // the new size are freed along with any pointer to them.
  PivotGridArray.resize(size_t(std::max(AColCount, 0)));
  for (auto& Column : PivotGridArray) {
    const size_t Old = Column.size();
    Column.resize(size_t(std::max(ARowCount, 0)));
    for (size_t R = Old; R < Column.size(); ++R)
      Column[R] = std::make_unique<TPivotCellEh>();
    for (size_t R = 0; R < std::min(Old, Column.size()); ++R)
      Column[R]->Clear();
  }
}

// Puts up a placeholder of 3 columns by 4 rows for a grid without data. It serves as the starting
// state as well as the answer to a lost, cancelled or empty build, so it must not rely on a data
// source being there.
void TCustomPivotGridEh::EmptyGridData()
{
  FDataSortColNum = -1;
  FStartDataRow = 2;
  FStartDataCol = 1;
  FShowGrandTotalCols = true;
  FShowGrandTotalRows = true;
  FValsCapDeltaRow = 0;
  FPivotArrayDataColCount = 0;
  // With no data rows HasData answers false, which makes visible positions equal array positions
  // and keeps the other methods away from the trees.
  FPivotArrayDataRowCount = 0;
  FRowsDetailCount = FColsDetailCount = 0;
  SetPivotGridArraySize(3, 4);
  PivotCell(1, 0)->SetCelType(sctFieldNameForColEh);
  PivotCell(0, 1)->SetCelType(sctFieldNameForRowEh);
  PivotCell(1, 1)->SetCelType(sctAxisValueEh);
  PivotCell(0, 2)->SetCelType(sctAxisValueEh);
  PivotCell(1, 2)->SetCelType(sctDataEh);
  PivotCell(1, 2)->ShowValue = false;
  FVisPivotColCount = 3;
  FVisPivotColCountAffix = 0;
  FFullVisPivotColCount = 3;
  FVisPivotRowCount = 4;
  // While this is set, CelLenChanged does not store the new widths as if the user had chosen them.
  // The scope guard lifts it on an exception too.
  FInternalCellSizeSetting = true;
  ScopeExit Done([&] { FInternalCellSizeSetting = false; });
  SetContraColCount(0);
  SetContraRowCount(0);
  // One fixed and two rolling columns make up the 3 of the array, one fixed and three rolling rows
  // its 4.
  SetFixedColCount(1);
  SetFixedRowCount(1);
  SetRolColCount(2);
  SetRolRowCount(3);
  // Text can be measured on the grid's canvas once it has a handle; CreateHandle runs the sizing
  // for a grid that had none.
  if (HandleAllocated()) {
    Canvas()->Font()->Assign(Font());
    const Integer H = Canvas()->TextHeight(QStringLiteral("Wg")) + 4;
    SetDefaultRowHeight(H);
    for (Integer R = 0; R < GetFullRowCount(); ++R)
      SetRowHeights(R, H);
    for (Integer C = 0; C < GetFullColCount(); ++C)
      SetColWidths(C, H * 3);
  }
  InvalidateGrid();
}

void TCustomPivotGridEh::InitGridArrayDimensions()
{
  const Integer R = ActualRowFldsCount();
  const Integer C = ActualColFldsCount();
  const Integer V = ActualValueFldsCount();
  const Integer Nr = FPivotDataSource->RowsTable()->RecordCount();
  const Integer Nc = FPivotDataSource->ColsTable()->RecordCount();
  // Two or more value fields need a row of their own for the captions under the column keys; a
  // single one does without.
  FValsCapDeltaRow = V < 2 ? 0 : 1;
  FStartDataCol = R;
  // Above the data lie the column field names, one row per column key and perhaps the captions:
  // with two column fields and three value fields, 2 + 1 + 1 = 4, so the headers take rows 0 to 3.
  FStartDataRow = C + FValsCapDeltaRow + 1;
  // A column key takes one array column per value field: 5 keys and 3 value fields give 15.
  FPivotArrayDataColCount = Nc * V;
  FPivotArrayDataRowCount = Nr;
  FRowsDetailCount = AxisDetailCount(FPivotDataSource->RowsTable(), ActualRowFldsCount());
  FColsDetailCount = AxisDetailCount(FPivotDataSource->ColsTable(), C);
  UpdateGrandTotalsShown();
  // The C columns added on the right leave room for the column field names, which start at column
  // R in the top row and may reach beyond a narrow data area.
  SetPivotGridArraySize(C + Nc * V + R, Nr + C + FValsCapDeltaRow + 1);
  // The sort column is an array position, and after a new build that position may stand for
  // another key.
  FDataSortColNum = -1;
}

// The sizes and start positions come first, as the three fills write at positions derived from
// them. The data cells rely on no axis cell, but they do rely on both axis tables.
void TCustomPivotGridEh::MakePivotGridArray()
{
  InitGridArrayDimensions();
  FillRowsAxisCells();
  FillColsAxisCells();
  FillDataCells();
}

void TCustomPivotGridEh::FillRowsAxisCells()
{
  const Integer R = ActualRowFldsCount();
  const Integer C = ActualColFldsCount();
  const Integer VD = FValsCapDeltaRow;
  TPivotMemTableEh* Rows = FPivotDataSource->RowsTable();
  TStringList* RowFlds = ActualRowFlds();
  for (Integer I = 0; I < R; ++I) {
    // The corner above the row field names is blank: its cells have an empty string as their
    // value.
    for (Integer Row = 0; Row < C; ++Row) {
      TPivotCellEh* Cell = PivotCell(I, Row);
      Cell->SetCelType(sctEmptyEh);
      Cell->Value = String();
    }
    // The row field names stand in the last header row, right above the first data row.
    TPivotCellEh* Name = PivotCell(I, C + VD);
    Name->SetCelType(sctFieldNameForRowEh);
    Name->PivotField = PivotFields()->FindFieldByName(Rows->Fields()->Fields(I)->FieldName());
    if (Name->PivotField)
      Name->Value = Name->PivotField->DisplayName();
    Name->VertAggrLevelRow = R - I - 1;
    Name->DrawFilterButton = Name->PivotField != nullptr;
  }
  const String PseudoText = ActualValueFields()->Count() > 0 ? ActualValueFields()->Items(0)->DisplayDescription()
                                                             : String();
  // The keys of the record before are kept for comparison: a key column repeats its block for as
  // long as the keys from the left up to it stay the same.
  std::vector<Variant> Prev(static_cast<size_t>(R), Unassigned);
  std::vector<Integer> BlockStart(static_cast<size_t>(R), -1);
  const auto& Recs = PivotTableRecs(Rows);
  for (size_t N = 0; N < Recs.size(); ++N) {
    const Integer Row = C + VD + 1 + Integer(N);
    const std::vector<Variant> Keys = PivotRecKeys(Recs[N], 0, R);
    const Integer E = Recs[N]->Value(R).AsInteger();
    const Integer Same = VarArraysPrefixMatchCount(Keys, Prev, R);
    for (Integer I = 0; I < R; ++I) {
      TPivotCellEh* Cell = PivotCell(I, Row);
      auto* Field = static_cast<TPivotFieldEh*>(RowFlds->Objects(I));
      Cell->SetCelType(sctAxisValueEh);
      Cell->VertAggrLevelRow = E;
      Cell->VertAggrLevelCol = R - I - 1;
      Cell->PivotField = Field;
      Cell->Value = Keys[size_t(I)];
      if (Same > I) {
        // A total line shows the label of the group it closes. With three row fields and level 1
        // that is column 1: the key there repeats but is shown all the same, and the cell belongs
        // to no master row.
        const bool Closing = E > 0 && I == R - E - 1;
        Cell->ShowValue = Closing;
        Cell->MasterRow = Closing ? -1 : BlockStart[size_t(I)];
        // The cell above belongs to the same block, so the line between the two goes.
        PivotCell(I, Row - 1)->DrawDownLine = false;
      } else {
        if (!Field)
          Cell->Value = PseudoText;
        // A group can be folded at its first detail line, except in the last column, which has
        // nothing below it.
        Cell->ShowGroupingSign = I < R - 1 && E == 0;
        BlockStart[size_t(I)] = Row;
        Cell->MasterRow = Row;
      }
      Cell->DrawDownLine = true;
      // On a total line the cells from the closing column on read as one: with three row fields
      // and level 1, column 0 keeps its right line, column 1 loses it and column 2 ends the run
      // with one.
      Cell->DrawRightLine = E <= 0 || I < R - E - 1 || I == R - 1;
    }
    Prev = Keys;
  }
}

void TCustomPivotGridEh::ColFieldNameCell(TPivotCellEh* Cell, Integer I)
{
  const Integer C = ActualColFldsCount();
  TField* F = FPivotDataSource->ColsTable()->Fields()->Fields(I);
  // Clear also resets Expanded, so a caller that wants the caption's state back has to set it
  // after this call, as FillGridDataForActualRowFlds does.
  Cell->Clear();
  Cell->SetCelType(sctFieldNameForColEh);
  Cell->Value = F->DisplayName();
  Cell->ShowValue = FPivotDataSource->ColumnFields()->Count() > 0;
  Cell->HorzAggrLevelCol = C - I - 1;
  // The lookup may find no pivot field; the caption then stays without a filter button.
  Cell->PivotField = PivotFields()->FindFieldByName(F->FieldName());
  Cell->DrawFilterButton = Cell->PivotField != nullptr;
}

void TCustomPivotGridEh::FillColsAxisCells()
{
  const Integer R = ActualRowFldsCount();
  const Integer C = ActualColFldsCount();
  const Integer V = ActualValueFldsCount();
  TStringList* ColFlds = ActualColFlds();
  // The captions start as expanded; UpdateFieldNameCellsExpandedState puts in the real states once
  // the trees are built.
  FRowsCaptionExpandedState.assign(size_t(C), true);
  for (Integer I = 0; I < C; ++I)
    ColFieldNameCell(PivotCell(R + I, 0), I);
  const bool HasRowFields = FPivotDataSource->RowFields()->Count() > 0;
  const String PseudoText = ActualValueFields()->Count() > 0 ? ActualValueFields()->Items(0)->DisplayDescription()
                                                             : String();
  std::vector<Variant> Prev(static_cast<size_t>(C), Unassigned);
  const auto& Recs = PivotTableRecs(FPivotDataSource->ColsTable());
  for (size_t M = 0; M < Recs.size(); ++M) {
    // With two row fields and three value fields the block of record 4 starts at column 2 + 4 * 3
    // = 14.
    const Integer Col = R + Integer(M) * V;
    const std::vector<Variant> Keys = PivotRecKeys(Recs[M], 0, C);
    const Integer H = Recs[M]->Value(C).AsInteger();
    const Integer Same = VarArraysPrefixMatchCount(Keys, Prev, C);
    for (Integer I = 0; I < C; ++I) {
      TPivotCellEh* Cell = PivotCell(Col, I + 1);
      auto* Field = static_cast<TPivotFieldEh*>(ColFlds->Objects(I));
      Cell->SetCelType(sctAxisValueEh);
      Cell->HorzAggrLevelCol = H;
      Cell->HorzAggrLevelRow = C - I - 1;
      Cell->PivotField = Field;
      Cell->Value = Keys[size_t(I)];
      if (Same > I) {
        // A repeated key is shown just on a subtotal, at the group's own level: with three column
        // fields and level 1 that is header row 2. Without row fields the label is left out.
        Cell->ShowValue = H > 0 && I == C - H - 1 && HasRowFields;
        Cell->DrawRightLine = true;
        // The column to the left is the last value column of the block before; dropping its right
        // line joins the two headers.
        PivotCell(Col - 1, I + 1)->DrawRightLine = false;
      } else {
        if (!Field)
          Cell->Value = PseudoText;
        Cell->ShowGroupingSign = I < C - 1 && H == 0;
        Cell->ShowValue = true;
        Cell->DrawRightLine = true;
      }
      // Below the level a total closes, its header cells run together down to the last key row,
      // which draws the bottom line.
      Cell->DrawDownLine = H <= 0 || I < C - H - 1 || I == C - 1;
      // The block's value columns read as one header: its first cell
      // carries the text.
      for (Integer J = 0; J < V; ++J) {
        TPivotCellEh* Part = PivotCell(Col + J, I + 1);
        // A level equal to the number of column fields marks the grand total's block. It stays in
        // the array, so that the option can bring it back without a build.
        if (H == C && !FShowGrandTotalCols)
          Part->ColVisible = false;
        // The other value columns repeat the first cell's data with the text hidden, so a header
        // cell knows its key and field wherever in the block it is.
        if (J > 0) {
          Part->SetCelType(sctAxisValueEh);
          Part->HorzAggrLevelCol = H;
          Part->HorzAggrLevelRow = C - I - 1;
          Part->PivotField = Field;
          Part->Value = Cell->Value;
          Part->ShowValue = false;
          Part->DrawDownLine = Cell->DrawDownLine;
        }
        // Inner lines of the block are dropped and the last column keeps its own: with three value
        // fields, columns 0 and 1 lose theirs.
        if (J < V - 1)
          Part->DrawRightLine = false;
      }
    }
    if (V >= 2)
      for (Integer J = 0; J < V; ++J) {
        TPivotCellEh* Cap = PivotCell(Col + J, C + 1);
        Cap->SetCelType(sctValuesColCaptionEh);
        Cap->Value = ActualValueFields()->Items(J)->PivotFieldName();
      }
    Prev = Keys;
  }
  // These are the spare columns at the right that just carry field names; without lines between
  // their rows they read as one blank area.
  const Integer AffixStart = R + Integer(Recs.size()) * V;
  for (Integer Col = AffixStart; Col < AffixStart + C; ++Col)
    for (Integer Row = 1; Row < C; ++Row)
      PivotCell(Col, Row)->DrawDownLine = false;
}

void TCustomPivotGridEh::FillDataCells()
{
  const Integer R = ActualRowFldsCount();
  const Integer C = ActualColFldsCount();
  const Integer V = ActualValueFldsCount();
  // A result record holds the row keys, then the column keys, then the values, so the first value
  // is at R + C.
  const Integer K = R + C;
  const auto& RowRecs = PivotTableRecs(FPivotDataSource->RowsTable());
  const auto& ColRecs = PivotTableRecs(FPivotDataSource->ColsTable());
  const auto& Results = PivotTableRecs(FPivotDataSource->ResultAggrTable());
  // The column keys are read once here, as they are needed again for each row record.
  std::vector<std::vector<Variant>> ColKeys;
  for (TMemoryRecordEh* Rec : ColRecs)
    ColKeys.push_back(PivotRecKeys(Rec, 0, C));
  // The results are walked in step with the pairs of row and column keys, so the table must be in
  // that same order. Next moves on a match alone: a record fitting no pair would hold it there and
  // leave the rest of the cells Null.
  size_t Next = 0;
  for (size_t N = 0; N < RowRecs.size(); ++N) {
    const Integer Row = FStartDataRow + Integer(N);
    const std::vector<Variant> RowKeys = PivotRecKeys(RowRecs[N], 0, R);
    const Integer RowLevel = RowRecs[N]->Value(R).AsInteger();
    for (size_t M = 0; M < ColRecs.size(); ++M) {
      const Integer ColLevel = ColRecs[M]->Value(C).AsInteger();
      TMemoryRecordEh* Res = Next < Results.size() ? Results[Next] : nullptr;
      const bool Match = Res && PivotKeysEqualAt(Res, 0, RowKeys) && PivotKeysEqualAt(Res, R, ColKeys[M]);
      TPivotCelTypeEh Kind;
      if (Match)
        Kind = ColLevel != 0 ? sctHorzAggregateData : RowLevel != 0 ? sctVertAggregateData : sctDataEh;
      else
        Kind = RowLevel != 0 ? sctVertAggregateData : ColLevel != 0 ? sctHorzAggregateData : sctDataEh;
      for (Integer J = 0; J < V; ++J) {
        TPivotCellEh* Cell = PivotCell(R + Integer(M) * V + J, Row);
        Cell->SetCelType(Kind);
        // A pair without a result gets Null in all its value columns; the cell still takes its
        // kind, so it is drawn like its neighbours.
        Cell->Value = Match ? Res->Value(K + J) : Variant(Null);
      }
      if (Match)
        ++Next;
    }
  }
}

void TCustomPivotGridEh::AggregateGridForColumns()
{
  TPivotMemTableEh* Trans = FPivotDataSource->TransResultAggrTable();
  const auto& Recs = PivotTableRecs(Trans);
  if (Recs.empty() || FPivotDataSource->FilteredRowCount() == 0)
    return;
  // The last field of this table holds the column level for which the record was aggregated.
  const Integer LevelCol = Trans->Fields()->Count() - 1;
  // The position is a member because AggregateGridForColumnsLevel moves it on: one call per level,
  // from the highest down to 1, and each call starts where the one before stopped.
  FTransRecNo = 0;
  for (Integer L = ActualColFldsCount(); L >= 1; --L) {
    // Without row subtotals the lower column levels have no records.
    if (size_t(FTransRecNo) >= Recs.size())
      break;
    const Integer Found = Recs[size_t(FTransRecNo)]->Value(LevelCol).AsInteger();
    // The records must come in blocks of falling level. A different level at this point means that
    // the last call stopped inside its block, so the cells cannot be relied on.
    if (Found != L)
      throw Exception(QStringLiteral("Algorithmic error: ForGridAggrLevel=%1: i=%2").arg(ArgText(Found), ArgText(L)));
    AggregateGridForColumnsLevel(L);
  }
}

// Writes one level's records over the cells that FillDataCells filled, so it has to run after
// that. These records hold the column keys before the row keys, the reverse of the result table,
// and the loops run by columns to match.
void TCustomPivotGridEh::AggregateGridForColumnsLevel(Integer ColsLevel)
{
  const Integer R = ActualRowFldsCount();
  const Integer C = ActualColFldsCount();
  const Integer V = ActualValueFldsCount();
  const Integer K = R + C;
  TPivotMemTableEh* Trans = FPivotDataSource->TransResultAggrTable();
  const Integer LevelCol = Trans->Fields()->Count() - 1;
  const auto& Recs = PivotTableRecs(Trans);
  const auto& RowRecs = PivotTableRecs(FPivotDataSource->RowsTable());
  const auto& ColRecs = PivotTableRecs(FPivotDataSource->ColsTable());
  std::vector<std::vector<Variant>> RowKeys;
  for (TMemoryRecordEh* Rec : RowRecs)
    RowKeys.push_back(PivotRecKeys(Rec, 0, R));
  // Adding on the left keeps the test right for an empty list, where the unsigned size less 1
  // would wrap round.
  for (size_t M = 0; M + 1 < ColRecs.size(); ++M) {
    const std::vector<Variant> ColKeys = PivotRecKeys(ColRecs[M], 0, C);
    const Integer ColLevel = ColRecs[M]->Value(C).AsInteger();
    for (size_t N = 0; N < RowRecs.size(); ++N) {
      if (size_t(FTransRecNo) >= Recs.size())
        return;
      TMemoryRecordEh* Res = Recs[size_t(FTransRecNo)];
      // The first record of another level ends the work and stays unread, so that the caller finds
      // it and checks its level.
      if (Res->Value(LevelCol).AsInteger() != ColsLevel)
        return;
      // No record for this pair: the cell keeps what it has, and the same record is tried against
      // the next row.
      if (!PivotKeysEqualAt(Res, 0, ColKeys) || !PivotKeysEqualAt(Res, C, RowKeys[N]))
        continue;
      const Integer RowLevel = RowRecs[N]->Value(R).AsInteger();
      const TPivotCelTypeEh Kind =
        RowLevel != 0 ? sctHorzAggregateData : ColLevel != 0 ? sctVertAggregateData : sctDataEh;
      for (Integer J = 0; J < V; ++J) {
        TPivotCellEh* Cell = PivotCell(R + Integer(M) * V + J, FStartDataRow + Integer(N));
        Cell->SetCelType(Kind);
        Cell->Value = Res->Value(K + J);
        Cell->ShowValue = Cell->DrawDownLine = Cell->DrawRightLine = true;
        Cell->RowVisible = Cell->ColVisible = true;
      }
      ++FTransRecNo;
    }
  }
}

// ---------------------------------------------------------------------------
// The axis trees.

// Each cell of an axis line points at the group its column (or row) shows:
// the line's node at that level, or the node itself past its depth.
void TCustomPivotGridEh::SetTreeNodesToArray(TPivotAxisGroupingTreeEh* Tree)
{
  // The tree itself tells the axis, so the caller passes one of the grid's two trees and no
  // further flag.
  const bool Rows = Tree == FRowsAxisTree.get();
  const Integer N = Rows ? ActualRowFldsCount() : ActualColFldsCount();
  const Integer V = ActualValueFldsCount();
  Tree->ForAllNode(nullptr, false, true, [&](TPivotAxisTreeNodeEh* Node, TObject*) {
    for (Integer I = 0; I < N; ++I) {
      // Columns count from 0 and levels from 1. For a node at level 1 on an axis of three fields,
      // all three cells point at that node.
      TPivotAxisTreeNodeEh* Group = PivotNodeAtLevel(Node, I + 1);
      if (Rows) {
        PivotCell(I, FStartDataRow + Node->AxisPos())->RowsTreeNode = Group;
        continue;
      }
      // A column node spans one array column per value field, and a click on any of them has to
      // find it.
      for (Integer J = 0; J < V; ++J)
        PivotCell(FStartDataCol + Node->AxisPos() + J, I + 1)->ColsTreeNode = Group;
    }
  });
}

// The steps build on each other: the expanded states need the bound nodes, the array needs the
// axis positions, and sorting by a data column reads the array at those positions.
void TCustomPivotGridEh::MakeRowSortingTree()
{
  FRowsAxisTree->BuildTree();   // binds the nodes to their key value states
  FRowsAxisTree->RestoreExpandedFromKeyStates();
  FRowsAxisTree->SetGridArrayAxisNums(1);
  SetTreeNodesToArray(FRowsAxisTree.get());
  ResortRowSortingTree();
}

void TCustomPivotGridEh::MakeColSortingTree()
{
  FColsAxisTree->BuildTree();
  BindAxisTreeToBaseAxisRecs();
  FColsAxisTree->RestoreExpandedFromKeyStates();
  // A column node takes as many array columns as there are value fields, so the positions advance
  // by that number; rows advance by 1.
  FColsAxisTree->SetGridArrayAxisNums(ActualValueFldsCount());
  SetTreeNodesToArray(FColsAxisTree.get());
  ResortColSortingTree();
}

// The base columns table holds every column key of the source, filtered or
// not, in the columns table's order: the nodes find their records in step.
void TCustomPivotGridEh::BindAxisTreeToBaseAxisRecs()
{
  const Integer C = ActualColFldsCount();
  const auto& Recs = PivotTableRecs(FPivotDataSource->BaseColsTable());
  std::vector<TPivotAxisTreeNodeEh*> Nodes;
  FColsAxisTree->ForAllNode(nullptr, false, true,
                            [&](TPivotAxisTreeNodeEh* Node, TObject*) { Nodes.push_back(Node); });
  // Runs on across the nodes, which makes one pass over both lists. With records a, b, c and nodes
  // a, c, the second node passes over b and takes c.
  size_t R = 0;
  for (TPivotAxisTreeNodeEh* Node : Nodes) {
    // A node that finds no record keeps null here, and the code that reads or stores column widths
    // tests for that.
    Node->FRefBaseAxisTableRec = nullptr;
    while (R < Recs.size()) {
      const Integer Cmp = CompareVarArrays(PivotRecKeys(Recs[R], 0, C), Node->KeyValue());
      // 3 stands for keys of different length or without an order; walking the lists in step makes
      // no sense then.
      if (Cmp == 3)
        throw Exception(QStringLiteral("TPivotDataSourceEh.BindAxisTreeToBaseAxisRecs() .. CompareResult = vrNotEqual"));
      ++R;
      if (Cmp == 0) {
        Node->FRefBaseAxisTableRec = Recs[R - 1];
        Node->SetExpanded(Recs[R - 1]->Value(C + 1).AsInteger() != 0);
        break;
      }
    }
  }
}

void TCustomPivotGridEh::ResortRowSortingTree()
{
  const Integer R = ActualRowFldsCount();
  TStringList* Flds = ActualRowFlds();
  // A negative column means sorting by keys, where each level follows its own field's order;
  // otherwise one direction holds for all levels.
  if (FDataSortColNum < 0) {
    // A null first field stands for an axis without real row fields, which has nothing to sort.
    if (R > 0 && Flds->Objects(0))
      for (Integer L = 1; L <= R; ++L) {
        auto* Field = static_cast<TPivotFieldEh*>(Flds->Objects(L - 1));
        if (!Field)
          continue;
        // Nodes of level L are compared by their last key, which sits at index L - 1.
        FRowsAxisTree->SortData(L, [L](TPivotAxisTreeNodeEh* Node) { return Node->KeyValue()[size_t(L) - 1]; },
                                Field->SortOrder());
      }
  } else {
    // The sort value is taken from the node's own line, which for a group is its total line, so
    // groups are ordered by their totals. The array keeps its order: just the tree changes.
    const Integer Col = FDataSortColNum;
    for (Integer L = 1; L <= R; ++L)
      FRowsAxisTree->SortData(
        L, [&](TPivotAxisTreeNodeEh* Node) { return PivotCell(Col, FStartDataRow + Node->AxisPos())->Value; },
        FDataSortSortOrder);
  }
  // The visible rows are read from the flat list, so it has to be made again after the nodes have
  // moved.
  FRowsAxisTree->BuildFlatList();
}

void TCustomPivotGridEh::ResortColSortingTree()
{
  // Columns have no sorting here; the flat list alone follows the expanded states.
  FColsAxisTree->BuildFlatList();
}

// A caption counts as expanded when at least one node of its level is. The column captions are
// kept in a vector of their own because their cells are written anew for each visible layout.
void TCustomPivotGridEh::UpdateFieldNameCellsExpandedState()
{
  const Integer R = ActualRowFldsCount();
  const Integer C = ActualColFldsCount();
  for (Integer I = 0; I < R; ++I)
    PivotCell(I, C + FValsCapDeltaRow)->Expanded = FRowsAxisTree->GetExpandedCounts(I + 1) > 0;
  for (Integer I = 0; I < C; ++I)
    FRowsCaptionExpandedState[size_t(I)] = FColsAxisTree->GetExpandedCounts(I + 1) > 0;
}

// ---------------------------------------------------------------------------
// The visible grid.

bool TCustomPivotGridEh::HasData() const
{
  // Both parts are needed: after EmptyGridData the source may well hold data while the array is
  // just the placeholder.
  return !DataSourceIsEmpty() && FPivotArrayDataRowCount > 0;
}

void TCustomPivotGridEh::MakeVisPivotGridArray()
{
  // Without data the placeholder is shown cell for cell, and the flat lists are not consulted.
  if (!HasData()) {
    FVisPivotColCount = FFullVisPivotColCount = PivotArrayColCount();
    FVisPivotColCountAffix = 0;
    FVisPivotRowCount = PivotArrayRowCount();
    SetRowHeightsColumnWidths();
    return;
  }
  const Integer C = ActualColFldsCount();
  const Integer V = ActualValueFldsCount();
  FVisPivotRowCount = FRowsAxisTree->FlatListCount() + FStartDataRow + GrandTotalRowCount();
  // Four visible keys with three value fields, one row field and the grand total shown give 4 * 3
  // + 1 + 3 = 16 columns.
  FVisPivotColCount = FColsAxisTree->FlatListCount() * V + FStartDataCol + GrandTotalColCount();
  // Adds columns when the data area is too narrow for the column field names: with three column
  // fields, data from column 1 and 2 visible columns, 3 + 1 - 2 = 2 are added, and the names fit
  // in columns 1 to 3.
  FVisPivotColCountAffix = FVisPivotColCount - FStartDataCol < C ? C + FStartDataCol - FVisPivotColCount : 0;
  FFullVisPivotColCount = FVisPivotColCount + FVisPivotColCountAffix;
  // Works on visible positions, so the flat lists and the visible counts above must be final by
  // now.
  FillGridDataForActualRowFlds();
  SetVisArrayGridNums(FRowsAxisTree.get());
  SetVisArrayGridNums(FColsAxisTree.get());
  SetRowHeightsColumnWidths();
}

void TCustomPivotGridEh::SetVisArrayGridNums(TPivotAxisGroupingTreeEh* Tree)
{
  if (Tree->AxisDir() == padVerticalEh)
    MergeVisibleRowAxisCells();
  else
    MergeVisibleColAxisCells();
}

// The axis cells merge over the lines on show, in the order on show: a
// block's label and sign stand on its first visible line, so a collapsed
// group keeps its sign on its total line and a sorted block its label on
// top. Built in key order with every group open, this is what the array
// was filled with.
void TCustomPivotGridEh::MergeVisibleRowAxisCells()
{
  const Integer R = ActualRowFldsCount();
  std::vector<Variant> Prev(static_cast<size_t>(R), Unassigned);
  std::vector<Integer> BlockStart(static_cast<size_t>(R), -1);
  Integer PrevRow = -1;
  for (Integer K = 0; K < FRowsAxisTree->FlatListCount(); ++K) {
    TPivotAxisTreeNodeEh* Node = FRowsAxisTree->GetFlatList(K);
    const Integer Row = FStartDataRow + Node->AxisPos();
    // The tree counts levels from the top and the merging from the bottom: with three row fields,
    // a node at level 1 stands for a total of level 2.
    const Integer E = R - Node->Level();
    const Integer Same = VarArraysPrefixMatchCount(Node->KeyValue(), Prev, R);
    for (Integer I = 0; I < R; ++I) {
      TPivotCellEh* Cell = PivotCell(I, Row);
      if (Same > I) {
        const bool Closing = E > 0 && I == R - E - 1;
        Cell->ShowValue = Closing;
        Cell->ShowGroupingSign = false;
        Cell->MasterRow = Closing ? -1 : BlockStart[size_t(I)];
        // The line to drop is that of the line shown before, which after folding or sorting need
        // not be the array's neighbouring row.
        PivotCell(I, PrevRow)->DrawDownLine = false;
      } else {
        Cell->ShowValue = true;
        // With three row fields, a folded group of level 1 has E = 2 and so its sign in column 0
        // alone; a detail line that starts its blocks has signs in columns 0 and 1.
        Cell->ShowGroupingSign = I < R - 1 && I <= R - E - 1;
        BlockStart[size_t(I)] = Row;
        Cell->MasterRow = Row;
      }
      // Set on each pass, since an earlier arrangement may have dropped this line; the next
      // visible line drops it again if the block goes on.
      Cell->DrawDownLine = true;
    }
    Prev = Node->KeyValue();
    PrevRow = Row;
  }
}

void TCustomPivotGridEh::MergeVisibleColAxisCells()
{
  const Integer C = ActualColFldsCount();
  const Integer V = ActualValueFldsCount();
  const bool HasRowFields = FPivotDataSource->RowFields()->Count() > 0;
  std::vector<Variant> Prev(static_cast<size_t>(C), Unassigned);
  // The last value column of the block shown before, in array positions: that is where the line
  // between joined headers lies.
  Integer PrevLast = -1;
  for (Integer K = 0; K < FColsAxisTree->FlatListCount(); ++K) {
    TPivotAxisTreeNodeEh* Node = FColsAxisTree->GetFlatList(K);
    const Integer Col = FStartDataCol + Node->AxisPos();
    const Integer H = C - Node->Level();
    const Integer Same = VarArraysPrefixMatchCount(Node->KeyValue(), Prev, C);
    for (Integer I = 0; I < C; ++I) {
      TPivotCellEh* Cell = PivotCell(Col, I + 1);
      if (Same > I) {
        Cell->ShowValue = H > 0 && I == C - H - 1 && HasRowFields;
        Cell->ShowGroupingSign = false;
        PivotCell(PrevLast, I + 1)->DrawRightLine = false;
      } else {
        Cell->ShowValue = true;
        Cell->ShowGroupingSign = I < C - 1 && I <= C - H - 1;
      }
      // The block's outer line is restored here, as an earlier order may have removed it, and the
      // next block takes it away again if it continues the same key.
      PivotCell(Col + V - 1, I + 1)->DrawRightLine = true;
    }
    Prev = Node->KeyValue();
    PrevLast = Col + V - 1;
  }
}

// The top row is reached through visible positions, so folding or showing columns puts other array
// cells under the captions. They are written again from column R on, and the remaining cells of
// the row are cleared of captions left by an earlier layout.
void TCustomPivotGridEh::FillGridDataForActualRowFlds()
{
  const Integer R = ActualRowFldsCount();
  const Integer C = ActualColFldsCount();
  for (Integer I = 0; I < C; ++I) {
    TPivotCellEh* Cell = GetVisPivotGridArray(R + I, 0);
    ColFieldNameCell(Cell, I);
    Cell->Expanded = FRowsCaptionExpandedState[size_t(I)];
  }
  for (Integer Col = R + C; Col < FVisPivotColCount; ++Col)
    GetVisPivotGridArray(Col, 0)->Clear();
}

void TCustomPivotGridEh::VisPivotPosToSrcArrayPos(Integer AVisCol, Integer AVisRow, Integer& ASrcCol,
                                                  Integer& ASrcRow) const
{
  ASrcCol = AVisCol;
  ASrcRow = AVisRow;
  // Without data the two positions are the same, and header positions stay as they are in any
  // case.
  if (!HasData())
    return;
  const Integer V = ActualValueFldsCount();
  const Integer F = FColsAxisTree->FlatListCount();
  const Integer G = FRowsAxisTree->FlatListCount();
  if (AVisCol >= FStartDataCol) {
    if (AVisCol < FStartDataCol + F * V) {
      const Integer Offset = AVisCol - FStartDataCol;
      // With data from column 2 and three value fields, visible column 9 has offset 7, which is
      // value column 1 of block 2. If that node's axis position is 12, the array column is 12 + 2
      // + 1 = 15.
      ASrcCol = FColsAxisTree->GetFlatList(Offset / V)->AxisPos() + FStartDataCol + Offset % V;
    } else {
      // Past the visible keys come the grand total and then the spare columns. With 15 data
      // columns from column 2, two visible blocks of 3 and the total shown, visible column 8 maps
      // to 8 + 15 - 6 - 3 = 14, where the last block starts. With the total hidden it maps to 17,
      // the first spare column.
      ASrcCol = AVisCol + FPivotArrayDataColCount - F * V - GrandTotalColCount();
    }
  }
  if (AVisRow >= FStartDataRow) {
    if (AVisRow < FStartDataRow + G)
      ASrcRow = FRowsAxisTree->GetFlatList(AVisRow - FStartDataRow)->AxisPos() + FStartDataRow;
    else
      ASrcRow = PivotArrayRowCount() + G + FStartDataRow - AVisRow - 1;
  }
}

TPivotCellEh* TCustomPivotGridEh::GetVisPivotGridArray(Integer ACol, Integer ARow) const
{
  Integer Col = 0, Row = 0;
  VisPivotPosToSrcArrayPos(ACol, ARow, Col, Row);
  return PivotCell(Col, Row);
}

// ---------------------------------------------------------------------------
// Sizes.

Integer TCustomPivotGridEh::LineHeight()
{
  // Before there is a handle the screen's canvas does the measuring, so sizes can be asked for at
  // any time.
  TCanvas* C = HandleAllocated() ? Canvas() : ScreenCanvas();
  C->Font()->Assign(Font());
  TEXTMETRIC TM;
  if (GetTextMetrics(C->Handle(), TM))
    return TM.tmHeight + TM.tmExternalLeading;
  return C->TextHeight(QStringLiteral("Wg"));
}

void TCustomPivotGridEh::SetGridSizes(bool)
{
  // The base grid gets at least one fixed column even without row fields, and below at least one
  // rolling column and row besides the fixed ones.
  const Integer Fixed = GridIsEmpty() || ActualRowFldsCount() == 0 ? 1 : ActualRowFldsCount();
  SetContraColCount(0);
  SetFixedColCount(Fixed);
  SetColCount(std::max(FFullVisPivotColCount, Fixed + 1));
  SetContraRowCount(0);
  SetFixedRowCount(FStartDataRow);
  SetRowCount(std::max(FVisPivotRowCount, FStartDataRow + 1));
}

// The grand totals stay at the right and bottom edges when the grid does not
// fit its client area.
void TCustomPivotGridEh::AdjustColRowCountsToClient()
{
  // Summed in 64 bits, since a great many columns or rows could exceed the range of an Integer.
  Int64 Width = 0;
  for (Integer C = 0; C < GetFullColCount(); ++C)
    Width += ColWidths(C);
  const Integer GTC = GrandTotalColCount();
  // The total is split off when the columns overflow the client area and at least one rolling
  // column is left without it.
  const bool ColsOver = Width > GridClientWidth() && HasData() && FFullVisPivotColCount - GTC > FixedColCount();
  SetContraColCount(ColsOver ? GTC : 0);
  // What goes to the contra part leaves the main part: of 16 columns with a total of 3, 13 stay.
  // When the grid fits again, all 16 return to the main part.
  SetColCount(std::max(ColsOver ? FFullVisPivotColCount - GTC : FFullVisPivotColCount, FixedColCount() + 1));
  Int64 Height = 0;
  for (Integer R = 0; R < GetFullRowCount(); ++R)
    Height += RowHeights(R);
  const Integer GTR = GrandTotalRowCount();
  const bool RowsOver = Height > GridClientHeight() && HasData() && FVisPivotRowCount - GTR > FixedRowCount();
  SetContraRowCount(RowsOver ? GTR : 0);
  SetRowCount(std::max(RowsOver ? FVisPivotRowCount - GTR : FVisPivotRowCount, FixedRowCount() + 1));
}

// Lays out the sizes of the whole grid after a change of counts, font or settings. Nothing is done
// while loading or before the constructor has made the cell parameters, as the setters may be
// called that early.
void TCustomPivotGridEh::SetRowHeightsColumnWidths()
{
  if (ComponentState().Contains(csLoading) || !FGridCellParams)
    return;
  // Changing counts and sizes can move the scroll position, so it is kept here and put back at the
  // end.
  const Int64 Left = GetHorzRolStartVisPos();
  const Int64 Top = GetVertRolStartVisPos();
  FInternalCellSizeSetting = true;
  ScopeExit Done([&] { FInternalCellSizeSetting = false; });
  // With a line height of 16, two lines and an extra height of 6 give 38; with both settings at 0
  // the row is one line plus 4, that is 20.
  const Integer H = FRowHeight != 0 || FRowLines != 0 ? LineHeight() * FRowLines + FRowHeight : LineHeight() + 4;
  SetDefaultRowHeight(H);
  SetGridSizes(true);
  // The widths must be in place before the counts are fitted to the client area, as that adds them
  // up. The second call further down is needed because fitting changes ColCount, by which a column
  // is matched to its key.
  SetColWidthsFromStore();
  AdjustColRowCountsToClient();
  for (Integer R = 0; R < GetFullRowCount(); ++R)
    if (RowHeights(R) != H)
      SetRowHeights(R, H);
  SetColWidthsFromStore();
  SetLeftTopPos(Left, Top);
}

// Row-field columns keep their field's display width; a column-axis entry
// keeps the width stored with its key in the base columns table, one width
// for the value columns of its block.
void TCustomPivotGridEh::SetColWidthsFromStore()
{
  // Without data both counts are 0, so all columns fall through to the default width and neither
  // the fields nor the tree are touched.
  const Integer R = HasData() ? ActualRowFldsCount() : 0;
  const Integer V = ActualValueFldsCount();
  const Integer F = HasData() ? FColsAxisTree->FlatListCount() : 0;
  const Integer WidthCol = ActualColFldsCount() + 1;
  for (Integer I = 0; I < GetFullColCount(); ++I) {
    Integer W = 0;
    if (I < R) {
      if (auto* Field = static_cast<TPivotFieldEh*>(ActualRowFlds()->Objects(I)))
        W = Field->DisplayWidth();
    } else if (I >= FixedColCount() && I < ColCount() && (I - FixedColCount()) / V < F) {
      // The division gives the block: with three value fields, rolling columns 6 to 8 all take the
      // width stored for key 2.
      if (TMemoryRecordEh* Rec = FColsAxisTree->GetFlatList((I - FixedColCount()) / V)->RefBaseAxisTableRec())
        W = VarToFloatDef(Rec->Value(WidthCol), 0) > 0 ? Rec->Value(WidthCol).AsInteger() : 0;
    }
    // No field, no record or no stored width: the default applies.
    if (W <= 0)
      W = DefaultColWidth();
    if (ColWidths(I) != W)
      SetColWidths(I, W);
  }
}

void TCustomPivotGridEh::CelLenChanged(TGridAxisDataEh* Axis, Integer Index, Integer OldLen)
{
  inherited::CelLenChanged(Axis, Index, OldLen);
  // Just widths changed by hand are stored: rows, and changes made by the grid's own layout, pass
  // by.
  if (Axis != HorzAxis() || FInternalCellSizeSetting || !HasData())
    return;
  const Integer R = ActualRowFldsCount();
  const Integer V = ActualValueFldsCount();
  const Integer W = ColWidths(Index);
  if (Index < R) {
    // A column dragged down to 2 pixels or less is not remembered, so the field keeps its last
    // usable width.
    if (auto* Field = static_cast<TPivotFieldEh*>(ActualRowFlds()->Objects(Index)); Field && W > 2)
      Field->SetDisplayWidth(W);
  } else if (Index >= FixedColCount() && Index < ColCount() &&
             (Index - FixedColCount()) / V < FColsAxisTree->FlatListCount()) {
    // The value columns of a block share one record, so the width of the one dragged last becomes
    // the width of all of them at the next layout.
    if (TMemoryRecordEh* Rec = FColsAxisTree->GetFlatList((Index - FixedColCount()) / V)->RefBaseAxisTableRec())
      Rec->SetDataValue(ActualColFldsCount() + 1, dvvValueEh, W);
  }
  GridLayoutChanged();
}

void TCustomPivotGridEh::Resize()
{
  inherited::Resize();
  if (FPivotDataSource && FPivotDataSource->PivotFields()->Count() == 0)
    Invalidate();
  // A resize can arrive during construction, before the parts needed for the layout exist.
  if (FGridCellParams) {
    FInternalCellSizeSetting = true;
    ScopeExit Done([&] { FInternalCellSizeSetting = false; });
    // More or less room decides whether the grand totals are split off to the edges, so the counts
    // are fitted again.
    AdjustColRowCountsToClient();
  }
}

void TCustomPivotGridEh::CMFontChanged(TMessage& Message)
{
  inherited::CMFontChanged(Message);
  // The cell fonts are derived from the grid's font, so they are refreshed before the sizes are
  // worked out from them.
  if (FGridCellParams)
    FGridCellParams->RefreshDefaultFonts();
  GridSizesChanged();
}

void TCustomPivotGridEh::CurrentCellMoved(TGridCoord OldCurrent)
{
  inherited::CurrentCellMoved(OldCurrent);
  // The old row and column are repainted as well as the new ones, so the marks of the former
  // position go.
  InvalidateCol(OldCurrent.X);
  InvalidateRow(OldCurrent.Y);
  InvalidateCol(Col());
  InvalidateRow(Row());
  if (OnCurrentCellMoved)
    RaiseEvent(this, OnCurrentCellMoved, this, OldCurrent);
}

// ---------------------------------------------------------------------------
// Rebuilding.

void TCustomPivotGridEh::RebuildGrid()
{
  const Int64 Start = GetTickCountEh();
  const Int64 Left = GetHorzRolStartVisPos();
  const Int64 Top = GetVertRolStartVisPos();
  Integer CurCol = Col();
  Integer CurRow = Row();
  // The array is resized in place: its cells serve the new build too.
  MakePivotGridArray();
  AggregateGridForColumns();
  MakeRowSortingTree();
  MakeColSortingTree();
  UpdateFieldNameCellsExpandedState();
  MakeVisPivotGridArray();
  // The upper limit is applied first and the fixed part last: with 5 columns, 2 of them fixed, a
  // former column 9 becomes 4 and a former column 0 becomes 2.
  CurCol = std::max(std::min(CurCol, ColCount() - 1), FixedColCount());
  CurRow = std::max(std::min(CurRow, RowCount() - 1), FixedRowCount());
  FocusCell(CurCol, CurRow, true);
  SetLeftTopPos(Left, Top);
  InvalidateGrid();
  FPivotDataSource->LogTimeMetric(QStringLiteral("  RebuildGrid"), LongWord(GetTickCountEh() - Start));
}

// For a change in expanded groups alone: the nodes keep their sorted order, and neither the array
// nor the trees are built again.
void TCustomPivotGridEh::RebuildVisibleRows()
{
  FRowsAxisTree->BuildFlatList();
  UpdateFieldNameCellsExpandedState();
  MakeVisPivotGridArray();
  GridLayoutChanged();
  InvalidateGrid();
}

void TCustomPivotGridEh::RebuildVisibleCols()
{
  FColsAxisTree->BuildFlatList();
  UpdateFieldNameCellsExpandedState();
  MakeVisPivotGridArray();
  GridLayoutChanged();
  InvalidateGrid();
}

void TCustomPivotGridEh::SetRowNodeExpanded(TPivotCellEh* Cell, bool Value)
{
  TPivotAxisTreeNodeEh* Node = Cell ? Cell->RowsTreeNode : nullptr;
  // Cells outside the axes have no node, and a node without a key state has nowhere to keep the
  // change; both are left alone.
  if (!Node || !Node->PivotKeyValueState())
    return;
  // The state is stored with the key, not just in the node, so it survives the next build of the
  // tree, which reads it back through RestoreExpandedFromKeyStates.
  Node->PivotKeyValueState()->SetExpanded(Value);
  FRowsAxisTree->RestoreExpandedFromKeyStates();
  RebuildVisibleRows();
}

void TCustomPivotGridEh::SetColNodeExpanded(TPivotCellEh* Cell, bool Value)
{
  TPivotAxisTreeNodeEh* Node = Cell ? Cell->ColsTreeNode : nullptr;
  if (!Node || !Node->PivotKeyValueState())
    return;
  Node->PivotKeyValueState()->SetExpanded(Value);
  FColsAxisTree->RestoreExpandedFromKeyStates();
  RebuildVisibleCols();
}

void TCustomPivotGridEh::SetColLevelExpanded(Integer AColLevel, bool IsExpanded, const std::vector<Variant>&)
{
  if (!HasData())
    return;
  // The cell counts its level from the innermost field and the tree from the outermost: with three
  // row fields, level 1 in the cell is level 2 in the tree.
  FRowsAxisTree->SetLevelExpanded(ActualRowFldsCount() - AColLevel, IsExpanded);
  RebuildVisibleRows();
}

void TCustomPivotGridEh::SetRowLevelExpanded(Integer ARowLevel, bool IsExpanded, const std::vector<Variant>&)
{
  if (!HasData())
    return;
  const Integer C = ActualColFldsCount();
  // The caption's index is one less than the tree's level: with three column fields, level 1 is
  // caption 1 and tree level 2. The test keeps a level outside the axis from writing past the
  // vector.
  if (C - ARowLevel - 1 >= 0 && C - ARowLevel - 1 < C)
    FRowsCaptionExpandedState[size_t(C - ARowLevel - 1)] = IsExpanded;
  FColsAxisTree->SetLevelExpanded(C - ARowLevel, IsExpanded);
  RebuildVisibleCols();
}

void TCustomPivotGridEh::SortRowsByKeys()
{
  if (!HasData())
    return;
  FDataSortColNum = -1;
  // The trees and the array stay as built; the row order changes, so the visible cells have to be
  // merged anew.
  ResortRowSortingTree();
  MakeVisPivotGridArray();
  InvalidateGrid();
}

void TCustomPivotGridEh::SortRowsByDataColumn(Integer AArrayCol)
{
  // The argument is an array column, not a visible one, and must lie in the data area or beyond
  // it; the header columns are refused.
  if (!HasData() || AArrayCol < FStartDataCol || AArrayCol >= PivotArrayColCount())
    return;
  // A column starts in descending order, and choosing it again turns the direction round.
  if (AArrayCol == FDataSortColNum) {
    FDataSortSortOrder = FDataSortSortOrder == soAscEh ? soDescEh : soAscEh;
  } else {
    FDataSortColNum = AArrayCol;
    FDataSortSortOrder = soDescEh;
  }
  ResortRowSortingTree();
  MakeVisPivotGridArray();
  InvalidateGrid();
}

// ---------------------------------------------------------------------------
// The data source's reports.

bool TCustomPivotGridEh::BuildDataProgress(TObject*, LongWord ElapsedTicks, Integer Percent)
{
  // Short builds finish without a panel: up to the delay nothing is shown and Escape is not looked
  // at.
  if (!FShowDataBuildingProgress || Integer(ElapsedTicks) < FDataBuildingProgressDelay)
    return false;
  ShowBuildProgress(ElapsedTicks, Percent);
  // Escape counts wherever it waits: keys typed before it do not hide it.
  return KeyDownPending(VK_ESCAPE);
}

void TCustomPivotGridEh::PivotFieldsChanged(TObject* Sender)
{
  // The filter list refers to a field, so it goes before the handlers see a changed set of fields.
  ForgetFilterDropDown();
  EmptyGridData();
  if (OnGridDefinitionChanged)
    RaiseEvent(this, OnGridDefinitionChanged, Sender);
}

// Unlike PivotFieldsChanged, this leaves the shown data in place until the source reports new
// data.
void TCustomPivotGridEh::PivotDefinitionChanged(TObject* Sender)
{
  if (OnGridDefinitionChanged)
    RaiseEvent(this, OnGridDefinitionChanged, Sender);
}

void TCustomPivotGridEh::PivotDataChanged(TObject*)
{
  if (DataSourceIsEmpty())
    EmptyGridData();
  else
    RebuildGrid();
}

void TCustomPivotGridEh::PivotDataStartChanging(TObject*)
{
  // An open filter list works on values that the build is about to replace, so it is closed at the
  // start.
  ForgetFilterDropDown();
}

void TCustomPivotGridEh::PivotDataChangeCanceled(TObject*)
{
  // After a cancelled build the source's tables may not match the array, so the placeholder is
  // shown instead of old figures.
  EmptyGridData();
}

void TCustomPivotGridEh::PivotDataFinishChanging(TObject*)
{
  HideBuildProgress();
  FinishLoadingStatus(-1);
}

// ---------------------------------------------------------------------------
// Form descriptions.

void RegisterPivotGridsEhClasses()
{
  // The function may be called from several places; the registration is carried out once.
  static bool Done = false;
  if (Done)
    return;
  Done = true;
  // The foundation and data source classes are registered first, as the classes below name some of
  // them as their parents or property types.
  RegisterGridLibFoundationClasses();
  RegisterPivotDataSourceEhClasses();
  RegisterEnum<TPivotGridOptionEh>("TPivotGridOptionEh",
      {"pgoRowSizingEh", "pgoColSizingEh", "pgoEditingEh", "pgoWantTabEh", "pgoFieldDraggingEh",
       "pgoGrandTotalColumnEh", "pgoGrandTotalRowEh", "pgoDataSortingEh", "pgoDataFiltersEh"});
  using P = TPivotGridCellParamsEh;
  // Each font goes with a Parent flag and a Stored test, which lets a form description leave out a
  // font that follows the grid's.
  RegisterClassInfo<P, TPersistent>("TPivotGridCellParamsEh")
      .Property("AxisAggregateFont", &P::AxisAggregateFont, &P::SetAxisAggregateFont)
      .Stored(&P::AxisAggregateFontStored)
      .Property("AxisColor", &P::AxisColor, &P::SetAxisColor, clDefault).Idents(ColorIdentConverter(), ColorIntConverter())
      .Property("AxisFont", &P::AxisFont, &P::SetAxisFont)
      .Stored(&P::AxisFontStored)
      .Property("DataAggregateColor", &P::DataAggregateColor, &P::SetDataAggregateColor, clDefault)
      .Idents(ColorIdentConverter(), ColorIntConverter())
      .Property("DataAggregateFont", &P::DataAggregateFont, &P::SetDataAggregateFont)
      .Stored(&P::DataAggregateFontStored)
      .Property("DataColor", &P::DataColor, &P::SetDataColor, clDefault).Idents(ColorIdentConverter(), ColorIntConverter())
      .Property("DataFont", &P::DataFont, &P::SetDataFont)
      .Stored(&P::DataFontStored)
      .Property("FieldNameColor", &P::FieldNameColor, &P::SetFieldNameColor, clDefault)
      .Idents(ColorIdentConverter(), ColorIntConverter())
      .Property("FieldNameFont", &P::FieldNameFont, &P::SetFieldNameFont)
      .Stored(&P::FieldNameFontStored)
      .Property("ParentAxisAggregateFont", &P::ParentAxisAggregateFont, &P::SetParentAxisAggregateFont, true)
      .Property("ParentAxisFont", &P::ParentAxisFont, &P::SetParentAxisFont, true)
      .Property("ParentDataAggregateFont", &P::ParentDataAggregateFont, &P::SetParentDataAggregateFont, true)
      .Property("ParentDataFont", &P::ParentDataFont, &P::SetParentDataFont, true)
      .Property("ParentFieldNameFont", &P::ParentFieldNameFont, &P::SetParentFieldNameFont, true);
  using LP = TPivotGridLineParamsEh;
  RegisterClassInfo<LP, TGridLineColorsEh>("TPivotGridLineParamsEh")
      .Property("DarkColor", &LP::DarkColor, &LP::SetDarkColor, clDefault).Idents(ColorIdentConverter(), ColorIntConverter())
      .Property("BrightColor", &LP::BrightColor, &LP::SetBrightColor, clDefault)
      .Idents(ColorIdentConverter(), ColorIntConverter());
  RegisterClassInfo<TPivotGridScrollBarEh, TGridScrollBarEh>("TPivotGridScrollBarEh");
  using G = TCustomPivotGridEh;
  // The published defaults below must agree with what the constructor sets, such as the column
  // width of 80 and DefaultOptions: a value equal to its default counts as not needing to be
  // written.
  RegisterClassInfo<G, TCustomGridEh>("TCustomPivotGridEh");
  // Made with a colour of its own and in the tab order: the other values
  // are the settings.
  RegisterClassInfo<TPivotGridEh, G>("TPivotGridEh")
      .Property("ParentColor", &G::ParentColor, &G::SetParentColor, false)
      .Property("TabStop", &G::TabStop, &G::SetTabStop, true)
      .Property("ContraColCount", &G::ContraColCount, &G::SetContraColCount, 0)
      .Property("GridLineParams", [](const G* Grid) { return const_cast<G*>(Grid)->GridLineParams(); },
                &G::SetGridLineParams)
      .Property("HorzScrollBar", [](const G* Grid) { return const_cast<G*>(Grid)->HorzScrollBar(); })
      .Property("PivotDataSource", &G::PivotDataSource, &G::SetPivotDataSource)
      .Property("SelectionDrawParams", &G::SelectionDrawParams, &G::SetSelectionDrawParams)
      .Property("VertScrollBar", [](const G* Grid) { return const_cast<G*>(Grid)->VertScrollBar(); })
      .Property("DataBuildingProgressDelay", &G::DataBuildingProgressDelay, &G::SetDataBuildingProgressDelay, 1000)
      .Property("DefaultColWidth", &G::DefaultColWidth, &G::SetDefaultColWidth, 80)
      .Property("GridCellParams", &G::GridCellParams)
      .Property("Options", &G::Options, &G::SetOptions, G::DefaultOptions())
      .Property("RowHeight", &G::RowHeight, &G::SetRowHeight, 0)
      .Property("RowLines", &G::RowLines, &G::SetRowLines, 0)
      .Property("ShowDataBuildingProgress", &G::ShowDataBuildingProgress, &G::SetShowDataBuildingProgress, true)
      .Property("ShowToolTips", &G::ShowToolTips, &G::SetShowToolTips, false)
      .Event("OnDrawDataCell", &G::OnDrawDataCell)
      .Event("OnGridDefinitionChanged", &G::OnGridDefinitionChanged)
      .Event("OnGridLayoutChanged", &G::OnGridLayoutChanged)
      .Event("OnCurrentCellMoved", &G::OnCurrentCellMoved);
}
