// DBGridEhColumnParts.cpp: a column's lookup display, with the lookup value
// of each memory-table view row kept until the row, the view or the lookup
// list changes; and the column's cell buttons, whose handlers see the data
// grid and the column.
#include "gridlib/dbgrid/DBGridEh.h"

#include "gridlib/memtable/MemTableEh.h"

// ---------------------------------------------------------------------------
// The lookup of a column.

TDBGridColumnLookupDataEh::TDBGridColumnLookupDataEh(TColumnEh* AColumn) : TDBLookupDataEh(AColumn), FColumn(AColumn)
{
}

// True exactly while LookupViewRows gives a table. It tells that values may be kept now, not that
// any has been computed yet.
bool TDBGridColumnLookupDataEh::LookupValuesCached() const
{
  return FColumn->LookupViewRows();
}

void TDBGridColumnLookupDataEh::RefreshLookupData()
{
  // The list is read again before the kept values go and the grid hears of it last, so a repaint
  // it starts finds neither old list data nor old values. A column outside a grid has nobody to
  // tell.
  RefreshLookupListCache();
  FLookupValues.clear();
  if (TCustomDBGridEh* Grid = FColumn->GetGrid())
    Grid->BarLookupStateChanged(FColumn);
}

// Kept values stand for the list as it was: any change of it drops them.
void TDBGridColumnLookupDataEh::ListDataSetChanged()
{
  FLookupValues.clear();
  inherited::ListDataSetChanged();
}

void TDBGridColumnLookupDataEh::UpdateDataFields()
{
  // The kept values were computed from the earlier key fields. They go before the base runs, so
  // nothing it sets off can read one of them.
  FLookupValues.clear();
  inherited::UpdateDataFields();
}

void TDBGridColumnLookupDataEh::UpdateListFields()
{
  FLookupValues.clear();
  inherited::UpdateListFields();
}

// Kept values are indexed by view row number, so they need a flat list of rows. The result is null
// without a grid, while the grid is being destroyed, when it does not scroll by view, or when the
// table shows a tree; callers then look values up directly.
IMemTableEh* TColumnEh::LookupViewRows() const
{
  TCustomDBGridEh* Grid = GetGrid();
  if (!Grid || Grid->IsDestroying() || !Grid->UseViewScroll())
    return nullptr;
  IMemTableEh* Table = Grid->IntMemTable();
  return Table && !Table->GetViewAsTreeList() ? Table : nullptr;
}

TDBLookupDataEh* TColumnEh::CreateLookupParams()
{
  return new TDBGridColumnLookupDataEh(this);
}

void TColumnEh::GetLookupCellValue(Integer RecNo, Variant& Value)
{
  TDBLookupDataEh* Lookup = TAxisBarEh::LookupParams();
  TCustomDBGridEh* Grid = GetGrid();
  TDataSet* DS = Grid && Grid->DataLink()->Active() ? Grid->DataLink()->DataSet() : nullptr;
  // RecNo counts from 0 and the dataset's RecNo from 1: with the dataset at 5, a RecNo of 4 is the
  // current record and goes on below, while 6 is read from its own record. A dataset RecNo of 0 or
  // less also counts as current. The special row is consulted only for the current record.
  if (RecNo >= 0 && DS && DS->RecNo() > 0 && DS->RecNo() != RecNo + 1) {
    Lookup->GetLookupValueOfRecord(RecNo, Value);
    return;
  }
  TSpecRowEh* SpecRow = DropDownSpecRow();
  if (SpecRow->Visible() && DS && VarValuesEqualEh(FieldsValuesAsVariantEh(Lookup->KeyFields()), SpecRow->Value()))
    Value = SpecRow->GetCellText(0);
  else
    Value = Lookup->GetLookupValue();
  // Second chance for the special row: the key did not equal its value, but the lookup gave Null
  // and the row is set to stand in for such keys.
  if (VarIsNull(Value) && SpecRow->Visible() && SpecRow->ShowIfNotInKeyList())
    Value = SpecRow->GetCellText(0);
}

Variant TColumnEh::GetLookupValue()
{
  Variant Value;
  GetLookupCellValue(-1, Value);
  return Value;
}

String TColumnEh::DisplayText()
{
  // Every cell shown or exported passes here: the lookup's type is asked
  // only of a column whose lookup is active.
  TDBGridColumnLookupDataEh* Lookup = LookupActiveEh() ? LookupParams() : nullptr;
  IMemTableEh* Rows = Lookup ? LookupViewRows() : nullptr;
  if (!Rows)
    return inherited::DisplayText();
  TDataSet* DS = GetGrid()->DataLink()->DataSet();
  const TDataSetState State = DS->State();
  // A record being inserted has no view row of its own yet, and one being
  // edited may hold another key: both are looked up directly.
  const Integer Row = Rows->InstantReadViewRow();
  // While browsing or calculating, each row with a valid number may use its kept value. In an edit
  // only the edited row may not: with row 3 being edited, row 5 still uses its kept value and row
  // 3 is looked up. Other states, inserting among them, fall to the inherited lookup.
  const bool Kept = Row >= 0 && (State == dsBrowse || State == dsCalcFields || State == dsInternalCalc ||
                                 (State == dsEdit && Row != Rows->GetInstantReadCurRow()));
  if (!Kept)
    return inherited::DisplayText();
  // The special row is tested on every call and its text is never kept, so a change of its value
  // or text needs no dropping of kept values.
  TSpecRowEh* SpecRow = DropDownSpecRow();
  if (SpecRow->Visible() && (VarValuesEqualEh(FieldsValuesAsVariantEh(Lookup->KeyFields()), SpecRow->Value()) ||
                             (SpecRow->ShowIfNotInKeyList() && Lookup->KeyFieldsIsNull())))
    return SpecRow->GetCellText(0);
  std::vector<Variant>& Values = Lookup->FLookupValues;
  // Grows to the whole view at once rather than row by row: an empty list asked for row 7 of 100
  // gets 100 Unassigned entries. Row + 1 guards against a row count that is smaller. The reference
  // below must be taken after this, as resizing can move the entries.
  if (Row >= Integer(Values.size()))
    Values.resize(std::size_t(std::max(Row + 1, Rows->InstantReadRowCount())));
  Variant& Value = Values[std::size_t(Row)];
  // Unassigned means not computed yet, while Null is a result: a key whose lookup gives Null is
  // kept as such and not looked up again. Only the raw value is kept; the display format is
  // applied on each call.
  if (VarIsEmpty(Value))
    Value = Lookup->GetLookupValue();
  return FieldValueToDisplayTextEh(Value, Lookup->LookupDisplayField(), DisplayFormat());
}

// Keeps entry N standing for view row N by making the same insertion, deletion or move in the list
// as the view made. The list may be shorter than the view, since it is sized on first use; rows
// past its end have nothing kept and need no work.
void TColumnEh::LookupViewEvent(Integer RowNum, TMTViewEventTypeEh Event, Integer OldRowNum)
{
  TDBGridColumnLookupDataEh* Lookup = LookupParams();
  if (!Lookup)
    return;
  std::vector<Variant>& Values = Lookup->FLookupValues;
  const auto Forget = [&](Integer Row) {
    if (Row >= 0 && Row < Integer(Values.size()))
      Values[std::size_t(Row)] = Variant();
  };
  switch (Event) {
  case mtRowInsertedEh:
    // RowNum may equal the size, which appends an entry. Further out there are no kept rows to
    // shift.
    if (RowNum >= 0 && RowNum <= Integer(Values.size()))
      Values.insert(Values.begin() + RowNum, Variant());
    break;
  case mtRowChangedEh:
    Forget(RowNum);
    break;
  case mtRowDeletedEh:
    if (RowNum >= 0 && RowNum < Integer(Values.size()))
      Values.erase(Values.begin() + RowNum);
    break;
  case mtRowMovedEh:
    // Every row between the two places shifted by one.
    if (OldRowNum >= 0 && OldRowNum < Integer(Values.size()) && RowNum >= 0 && RowNum < Integer(Values.size())) {
      // The value is copied out before the erase destroys it. RowNum is the place after the
      // removal, so it needs no adjusting: moving row 0 to 2 in A, B, C, D gives B, C, D and then
      // B, C, A, D.
      const Variant Moved = Values[std::size_t(OldRowNum)];
      Values.erase(Values.begin() + OldRowNum);
      Values.insert(Values.begin() + RowNum, Moved);
    } else {
      // With one end outside the list the shift cannot be followed, so all values are dropped and
      // computed again when asked for.
      Values.clear();
    }
    break;
  default:
    // Any other event may have renumbered rows in ways not told here, so nothing kept can be
    // relied on.
    Values.clear();
    break;
  }
}

void TColumnEh::RecordDataChanged(TField* Field)
{
  inherited::RecordDataChanged(Field);
  TDBGridColumnLookupDataEh* Lookup = LookupParams();
  IMemTableEh* Rows = Lookup && LookupActiveEh() ? LookupViewRows() : nullptr;
  if (!Rows)
    return;
  const TFieldsArrEh& Keys = Lookup->KeyFields();
  if (Field && Field != this->Field() && (Keys.empty() || Field != Keys.front()))
    return;
  // The change belongs to the table's current row, so one entry is dropped and the others stay. If
  // that row has no entry, there is nothing to forget and no repaint is asked for here.
  const Integer Row = Rows->GetInstantReadCurRow();
  if (Row < 0 || Row >= Integer(Lookup->FLookupValues.size()))
    return;
  Lookup->FLookupValues[std::size_t(Row)] = Variant();
  TCustomDBGridEh* Grid = GetGrid();
  if (Grid->HandleAllocated())
    Grid->InvalidateRow(Grid->Row());
}

void TColumnEh::LookupStateChanged()
{
  if (TDBGridColumnLookupDataEh* Lookup = LookupParams())
    Lookup->FLookupValues.clear();
  inherited::LookupStateChanged();
}

// ---------------------------------------------------------------------------
// Cell buttons.

TCellButtonsEh* TColumnEh::CreateCellButtons()
{
  return new TDBGridCellButtonsEh(this);
}

namespace {

// The data grid and column a plain handler's arguments stand for.
TCustomDBGridEh* DataGridOf(TCustomDBAxisGridEh* Grid) { return dynamic_cast<TCustomDBGridEh*>(Grid); }
// The casts give null for a grid, bar or button of another class, and the typed handlers are then
// called with that null.
TColumnEh* ColumnOf(TAxisBarEh* Bar) { return dynamic_cast<TColumnEh*>(Bar); }
// The button the handler was called for, which need not be the one it was
// set on: a handler may be handed from button to button.
TDBGridCellButtonEh* ButtonOf(TCellButtonEh* Button) { return dynamic_cast<TDBGridCellButtonEh*>(Button); }

} // namespace

void TDBGridCellButtonEh::SetOnDraw(TDrawDBGridCellButtonEventEh Value)
{
  // An empty handler must clear the event. Wrapped in a lambda it would make OnDraw look set, and
  // calling it would throw.
  if (!Value) {
    OnDraw = nullptr;
    return;
  }
  OnDraw = [Value = std::move(Value)](TCustomDBAxisGridEh* Grid, TAxisBarEh* Bar, TCellButtonEh* Button,
                                      TCanvas* Canvas, TGridCoord Cell, TGridCoord AreaCell, const TRect& R,
                                      TCellButtonDrawParamsEh* Params, bool& Handled) {
    // Handled is passed by reference through both layers, so the handler's answer reaches the code
    // that raised the event.
    Value(DataGridOf(Grid), ColumnOf(Bar), ButtonOf(Button), Canvas, Cell, AreaCell, R, Params, Handled);
  };
}

void TDBGridCellButtonEh::SetOnGetEnabledState(TDBGridCellButtonGetEnabledStateEventEh Value)
{
  if (!Value) {
    OnGetEnabledState = nullptr;
    return;
  }
  OnGetEnabledState = [Value = std::move(Value)](TCustomDBAxisGridEh* Grid, TAxisBarEh* Bar, TCellButtonEh* Button,
                                                 bool& Enabled) {
    Value(DataGridOf(Grid), ColumnOf(Bar), ButtonOf(Button), Enabled);
  };
}

namespace {

// Shared by the click and press events, whose signatures are the same. Null stays null, so setting
// an empty handler clears the event.
TMouseCellButtonEventEh TypedMouseHandler(TMouseDBGridCellButtonEventEh Value)
{
  if (!Value)
    return nullptr;
  return [Value = std::move(Value)](TCustomDBAxisGridEh* Grid, TAxisBarEh* Bar, TCellButtonEh* Button,
                                    TMouseButton MouseButton, TShiftState Shift, TPoint At,
                                    TCellButtonMouseParamsEh* Params, bool& Handled) {
    Value(DataGridOf(Grid), ColumnOf(Bar), ButtonOf(Button), MouseButton, Shift, At, Params, Handled);
  };
}

} // namespace

TDrawDBGridCellButtonEventEh TDBGridCellButtonEh::GetOnDraw() const
{
  if (!OnDraw)
    return nullptr;
  // The wrapper holds a copy of the event as it is now: it outlives the button and does not follow
  // a later SetOnDraw. Given to another button's SetOnDraw, it is wrapped once more, and the
  // original handler still gets the button that was called.
  return [Base = OnDraw](TCustomDBGridEh* Grid, TColumnEh* Column, TDBGridCellButtonEh* Button, TCanvas* Canvas,
                         TGridCoord Cell, TGridCoord AreaCell, const TRect& R, TCellButtonDrawParamsEh* Params,
                         bool& Handled) { Base(Grid, Column, Button, Canvas, Cell, AreaCell, R, Params, Handled); };
}

TDBGridCellButtonGetEnabledStateEventEh TDBGridCellButtonEh::GetOnGetEnabledState() const
{
  if (!OnGetEnabledState)
    return nullptr;
  return [Base = OnGetEnabledState](TCustomDBGridEh* Grid, TColumnEh* Column, TDBGridCellButtonEh* Button,
                                    bool& Enabled) { Base(Grid, Column, Button, Enabled); };
}

static TMouseDBGridCellButtonEventEh TypedMouseGetter(const TMouseCellButtonEventEh& Base)
{
  if (!Base)
    return nullptr;
  // Base is a reference parameter, but the capture copies the function itself, so the result does
  // not depend on the button's event staying alive.
  return [Base](TCustomDBGridEh* Grid, TColumnEh* Column, TDBGridCellButtonEh* Button, TMouseButton MouseButton,
                TShiftState Shift, TPoint At, TCellButtonMouseParamsEh* Params,
                bool& Handled) { Base(Grid, Column, Button, MouseButton, Shift, At, Params, Handled); };
}

TMouseDBGridCellButtonEventEh TDBGridCellButtonEh::GetOnMouseClick() const
{
  return TypedMouseGetter(OnMouseClick);
}

TMouseDBGridCellButtonEventEh TDBGridCellButtonEh::GetOnMouseDown() const
{
  return TypedMouseGetter(OnMouseDown);
}

void TDBGridCellButtonEh::SetOnMouseClick(TMouseDBGridCellButtonEventEh Value)
{
  OnMouseClick = TypedMouseHandler(std::move(Value));
}

void TDBGridCellButtonEh::SetOnMouseDown(TMouseDBGridCellButtonEventEh Value)
{
  OnMouseDown = TypedMouseHandler(std::move(Value));
}

// ---------------------------------------------------------------------------
// The drop-down list's filter and the column's distinct values.

void TColumnEh::DropDownBoxApplyTextFilter(TDataSet* DataSet, const String& FieldName, TLSAutoFilterTypeEh Operation,
                                           const String& FilterText)
{
  if (OnDropDownBoxApplyTextFilter)
    OnDropDownBoxApplyTextFilter(GetGrid(), this, FilterText, Operation, FieldName, DataSet);
  else
    inherited::DropDownBoxApplyTextFilter(DataSet, FieldName, Operation, FilterText);
}

// Built on first use and then kept. The caller gets a bare pointer that the column's shared_ptr
// keeps alive, so it should not be held past DropFieldValueList. A null result is not remembered:
// the next call tries again.
IMemTableDataFieldValueListEh* TColumnEh::GetCurrentFieldValueList()
{
  if (FFieldValueList)
    return FFieldValueList.get();
  TSTColumnFilterEh* Filter = STFilter();
  // A list source without a dataset does not count, and the grid's memory table is tried instead.
  if (Filter->ListSource() && Filter->ListSource()->DataSet()) {
    auto List = std::make_shared<TDatasetFieldValueListEh>();
    List->SetDataSource(Filter->ListSource());
    List->SetFieldName(Filter->CurrentListField());
    FFieldValueList = std::move(List);
  } else if (TCustomDBGridEh* Grid = GetGrid()) {
    if (IMemTableEh* Table = Grid->IntMemTable())
      FFieldValueList = Table->GetFieldValueList(Filter->GetFilterFieldName());
  }
  return FFieldValueList.get();
}

void TDBGridColumnsEh::ActiveChanged()
{
  // The lists were drawn from the dataset as it was before opening or closing. They go before the
  // base runs, so anything it sets off builds them anew.
  for (Integer I = 0; I < Count(); ++I)
    Columns(I)->DropFieldValueList();
  inherited::ActiveChanged();
}

void TDBGridDrawTitleCellParamsEh::InitParams(TColumnEh* AColumn, TDBGridMultiTitleNodeEh* AMultiTitleNode)
{
  FColumn = AColumn;
  FMultiTitleNode = AMultiTitleNode;
  TCustomDBGridEh* Grid = AColumn ? AColumn->GetGrid() : nullptr;
  // The grid's setting decides when there is a grid, even if no node is given. Without a column or
  // grid, having a node is what counts as a multi-title.
  FMultiTitle = Grid ? Grid->TitleParams()->MultiTitle() : AMultiTitleNode != nullptr;
}
