// PivotGridToolsEh.cpp: the pivot field tool box, its four lists and the
// drag rules that write the user's layout into the pivot data source.
#include "gridlib/pivot/PivotGridToolsEh.h"

#include "gridlib/foundation/GridLibLangConsts.h"
#include "gridlib/foundation/GridToolCtrlsEh.h"
#include "gridlib/pivot/EditPivotFieldFormEh.h"
#include "platform/gui/Forms.h"
#include "platform/rtl/ScopeExit.h"

namespace {

// The constructor creates the fields in this order, and EntryText and EntryObject then read them
// by position: 0 is the text, 1 the object. Swapping the fields would break both methods.
const String StringFieldName = QStringLiteral("StringField");
const String RefObjectFieldName = QStringLiteral("RefObjectField");

// The position an entry moved inside its own list takes: a move down
// first leaves its old place.
Integer MovedEntryPosition(Integer CurIndex, Integer DropIndex)
{
  // In A B C D, moving entry 0 to the gap before entry 2 gives 1, because the removal shifts B
  // down to 0. Moving entry 3 before entry 1 gives 1 unchanged. The gaps just before and just
  // after an entry both return its own index, which means no move.
  return DropIndex > CurIndex ? DropIndex - 1 : DropIndex;
}

// One change of the layout, told to the data source's consumers once: a
// field moved between the axes is never seen on neither (which would clear
// its filter).
auto PivotLayoutChange(TPivotDataSourceEh* Source)
{
  // The caller must keep the returned guard in a named variable: as a discarded temporary it would
  // end the update at once. The guard holds a plain pointer, so the source has to outlive it.
  Source->PivotDataStructBeginUpdate();
  return ScopeExit([Source] { Source->PivotDataStructEndUpdate(); });
}

} // namespace

TPivotValueTypesEh AllPivotValueTypesEh()
{
  // The loop relies on the kinds from svtSumEh to svtCustomEh having consecutive values; a kind
  // declared outside that range would not be included.
  TPivotValueTypesEh All;
  for (Integer K = svtSumEh; K <= svtCustomEh; ++K)
    All << TPivotValueTypeEh(K);
  return All;
}

// ---------------------------------------------------------------------------
// TCustomPivotGridFieldsEh.

TCustomPivotGridFieldsEh::TCustomPivotGridFieldsEh(TComponent* AOwner)
  : TCustomDBGridEh(AOwner), FDataSource(std::make_unique<TDataSource>(nullptr)),
    FDataTable(std::make_unique<TMemTableEh>(nullptr))
{
  // Persistent fields: a reference field has no field definition of its own.
  auto* Text = new TWideStringField(FDataTable.get());
  Text->SetFieldName(StringFieldName);
  Text->SetSize(255);
  Text->SetDataSet(FDataTable.get());
  auto* Ref = new TRefObjectField(FDataTable.get());
  Ref->SetFieldName(RefObjectFieldName);
  Ref->SetDataSet(FDataTable.get());
  // Both fields must be attached by now, since the table takes its structure from them.
  FDataTable->CreateDataSet();
  FDataSource->SetDataSet(FDataTable.get());
  SetDataSource(FDataSource.get());
  SetAutoFitColWidths(true);
  SetFlat(true);
  // This stops editing in the grid; AppendEntry still writes, because it goes to the table
  // directly.
  SetReadOnly(true);
  SetOptions({dgRowSelect, dgAlwaysShowSelection});
  SetIndicatorOptions({});
  TColumnEh* Column = Columns()->Add();
  Column->SetFieldName(StringFieldName);
  // The column's text is made as the cell is drawn: a value definition
  // shows its summary function beside the field's name.
  Column->OnAdvDrawDataCell = [this](TCustomDBGridEh* Sender, TGridCoord, TGridCoord, TColumnEh*, const TRect&,
                                     TAxisColCellParamsEh*& Params, bool& Processed) {
    GetColCellParamsEvent(Sender, false, Params);
    // GetColCellParamsEvent changes the font in Params, so the grey of a dead entry has to be
    // carried over to the canvas.
    Canvas()->Font()->Assign(Params->Font());
    // Leaving this false hands the cell back to the grid, which goes on to draw it with the
    // changed text.
    Processed = false;
  };
  VertScrollBar()->SetSmoothStep(true);
}

TCustomPivotGridFieldsEh::~TCustomPivotGridFieldsEh()
{
  RunReportingErrors(this, [&] { HideMoveLine(); });
  // The members are destroyed before the base class destructor runs, so the grid has to let go of
  // FDataSource while it still exists.
  RunReportingErrors(this, [&] { SetDataSource(nullptr); });
  RunReportingErrors(this, [&] { FDataTable->Close(); });
}

bool TCustomPivotGridFieldsEh::IsAutoFitColWidthsActive() { return AutoFitColWidths(); }

void TCustomPivotGridFieldsEh::CreateHandle()
{
  inherited::CreateHandle();
  UpdateAllGridDataRowHeights();
}

Integer TCustomPivotGridFieldsEh::EntryCount() const
{
  // The record list is read directly, so counting or reading entries does not move the table's
  // current record.
  return FDataTable->Active() ? FDataTable->MemTableData()->RecordsList()->Count() : 0;
}

String TCustomPivotGridFieldsEh::EntryText(Integer Index) const
{
  // Index must lie between 0 and EntryCount() - 1. The call to at() does the checking: -1 becomes
  // a huge size_t and is refused like any other index past the end.
  return VarToStr(FDataTable->MemTableData()->RecordsList()->Recs().at(size_t(Index))->Value(0));
}

TObject* TCustomPivotGridFieldsEh::EntryObject(Integer Index) const
{
  // An axis name without a field object is stored with no reference, so the value is tested before
  // it is converted.
  const Variant V = FDataTable->MemTableData()->RecordsList()->Recs().at(size_t(Index))->Value(1);
  return V.IsNull() || V.IsEmpty() ? nullptr : LiveObject(VarToRefObjectEh(V));
}

// The data source may free a field or a definition while it holds its
// notices back (inside an update): an entry's object counts only while the
// source still has it, and is never touched before that is known.
TObject* TCustomPivotGridFieldsEh::LiveObject(TObject* Object) const
{
  if (!Object || !FPivotDataSource)
    return nullptr;
  // The list type decides where to look: a value list holds definitions, the other three hold
  // fields. The search compares addresses and does not dereference Object, which may already have
  // been freed.
  if (FListType == sgftValueFieldsEh) {
    TValueFieldsCollectionEh* Values = FPivotDataSource->ValueFieldDefs();
    for (Integer I = 0; I < Values->Count(); ++I)
      if (static_cast<TObject*>(Values->Items(I)) == Object)
        return Object;
    return nullptr;
  }
  TPivotFieldsEh* Fields = FPivotDataSource->PivotFields();
  for (Integer I = 0; Fields && I < Fields->Count(); ++I)
    if (static_cast<TObject*>(Fields->Items(I)) == Object)
      return Object;
  return nullptr;
}

TObject* TCustomPivotGridFieldsEh::CurrentEntryObject() const
{
  if (!FDataTable->Active() || FDataTable->IsEmpty())
    return nullptr;
  // The result follows the table's current record, so it is the pressed entry in CellMouseDown and
  // the row being drawn in GetColCellParamsEvent. Null means that the list is empty or that the
  // object is no longer in the source.
  return LiveObject(static_cast<TRefObjectField*>(FDataTable->FieldByName(RefObjectFieldName))->Value());
}

String TCustomPivotGridFieldsEh::CurrentEntryText() const
{
  if (!FDataTable->Active() || FDataTable->IsEmpty())
    return String();
  return FDataTable->FieldByName(StringFieldName)->AsString();
}

// Entries stand in the order of the calls, and each Post leaves the new record current. That is
// why a refill ends by going back to the first record.
void TCustomPivotGridFieldsEh::AppendEntry(const String& Text, TObject* Object)
{
  FDataTable->Append();
  FDataTable->FieldByName(StringFieldName)->SetAsString(Text);
  static_cast<TRefObjectField*>(FDataTable->FieldByName(RefObjectFieldName))->SetValue(Object);
  FDataTable->Post();
}

// Entries are appended in the order of the source's own collection, so an entry's index is also
// its index there. The drop methods depend on this when they pass a drop position straight to Move
// or InsertObject. Without a source the list stays empty.
void TCustomPivotGridFieldsEh::PivotFieldGridDefinitionChanged()
{
  FDataTable->DisableControls();
  // The guard turns the controls back on even if the refill throws. It runs after First(), so the
  // grid next shows the finished list from its top.
  ScopeExit Enable([this] { FDataTable->EnableControls(); });
  FDataTable->EmptyTable();
  TPivotDataSourceEh* Source = FPivotDataSource;
  if (Source && Source->PivotFields()) {
    auto AppendAxis = [this](TStringList* Names) {
      for (Integer I = 0; I < Names->Count(); ++I) {
        auto* Field = dynamic_cast<TPivotFieldEh*>(Names->Objects(I));
        // If no field object is attached to the name, the cast gives null: the bare name is shown
        // and the entry is stored without an object, which later greys it.
        AppendEntry(Field ? Field->DisplayName() : Names->Strings(I), Field);
      }
    };
    switch (FListType) {
    case sgftFieldsListEh:
      for (Integer I = 0; I < Source->PivotFields()->Count(); ++I) {
        TPivotFieldEh* Field = Source->PivotFields()->Items(I);
        AppendEntry(Field->DisplayName(), Field);
      }
      break;
    case sgftColFieldsEh: AppendAxis(Source->ColumnFields()); break;
    case sgftRowFieldsEh: AppendAxis(Source->RowFields()); break;
    case sgftValueFieldsEh:
      for (Integer I = 0; I < Source->ValueFieldDefs()->Count(); ++I) {
        TPivotFieldValueInfoEh* Info = Source->ValueFieldDefs()->Items(I);
        // A definition without a field falls back to its stored field name but still keeps its
        // object, so it can be edited and dragged.
        AppendEntry(Info->PivotField() ? Info->PivotField()->DisplayName() : Info->PivotFieldName(), Info);
      }
      break;
    }
  }
  FDataTable->First();
}

void TCustomPivotGridFieldsEh::GetColCellParamsEvent(TObject* Sender, bool EditMode, TAxisColCellParamsEh* Params)
{
  (void)Sender;
  (void)EditMode;
  if (!FPivotDataSource || !FDataTable->Active() || FDataTable->IsEmpty())
    return;
  TObject* Object = CurrentEntryObject();
  // Grey marks an entry whose object is missing or no longer belongs to the source.
  if (!Object)
    Params->Font()->SetColor(clGrayText);
  if (FListType != sgftValueFieldsEh)
    return;
  // A field shown as Amount whose function is displayed as Sum reads "Amount (Sum)". The suffix
  // goes into the drawing parameters alone, so the table, and the name taken along by a drag, keep
  // the bare text.
  if (auto* Info = dynamic_cast<TPivotFieldValueInfoEh*>(Object))
    Params->SetText(Params->Text() + QStringLiteral(" (") + GetSumFunctionDisplayName(Info->SumFunction()) +
                    QLatin1Char(')'));
}

bool TCustomPivotGridFieldsEh::CalcFieldListDropPos(Integer X, Integer Y, Integer& Index, Integer& LineLength,
                                                   TPoint& Point)
{
  TGridCoord Cell = MouseCoord(X, Y);
  if (Cell.X < 0)
    return false;
  const Integer FirstDataRow = TopDataOffset();
  const bool Empty = !FDataTable->Active() || FDataTable->IsEmpty();
  // Below the last row counts as on it.
  if (Cell.Y < FirstDataRow) {
    // An empty list is treated as having one row, so there is still a cell against which the
    // marking line can be placed.
    const Integer LastRow = FirstDataRow + std::max(VisibleDataRowCount(), 1) - 1;
    // A point above the client area is no drop position, while one below the rows goes on to the
    // last row.
    if (Y < 0)
      return false;
    Cell.Y = std::min(LastRow, RowCount() - 1);
  }
  const TRect R = CalcCellRect(Cell.X, Cell.Y, true);
  // The record shown in that row: the rows show the data link's buffer
  // window, which starts FirstVisibleRecord records into the table.
  const Integer AreaRow = Cell.Y - FirstDataRow;
  // RecNo counts from 1 and ActiveRecord is the current record's place in the window. With RecNo
  // 12 and ActiveRecord 3 the first record shown is 12 - 1 - 3 = 8, so the pointer on the third
  // data row (AreaRow 2) means record 10.
  const Integer FirstRecord = Empty ? 0 : FDataTable->RecNo() - 1 - DataLink()->ActiveRecord();
  const Integer Row = std::max(FirstRecord, 0) + AreaRow;
  // The row's midpoint divides the two gaps. For a row from 20 to 40 that shows record 10, Y = 29
  // gives index 10 with the line on the top edge, and Y = 30 gives index 11 with the line on the
  // bottom edge. An empty list gives 0.
  if (Empty || Y < (R.Top + R.Bottom) / 2) {
    Index = Empty ? 0 : Row;
    Point = TPoint(R.Left, R.Top);
  } else {
    Index = Row + 1;
    Point = TPoint(R.Left, R.Bottom);
  }
  LineLength = R.Width();
  return true;
}

void TCustomPivotGridFieldsEh::CellMouseDown(TGridCoord Cell, TMouseButton Button, TPoint InCellPos,
                                             TPoint MousePos, TRect CellRect, TShiftState Shift)
{
  // The inherited call comes first because it makes the pressed row current, and the entry is read
  // from the current record below.
  inherited::CellMouseDown(Cell, Button, InCellPos, MousePos, CellRect, Shift);
  // The double click is noted at the press, because the shift state that arrives with the click
  // may no longer carry ssDouble. Every press sets the flag anew, so a stale one does not survive.
  FDoubleClicked = Button == mbLeft && Shift.Contains(ssDouble);
  if (Button != mbLeft)
    return;
  // Both are set on every press: a value entry carries no field, and an
  // earlier press must not leave one behind.
  FPivotFieldValueInfo = nullptr;
  FDragPivotField = nullptr;
  if (FDataTable->IsEmpty())
    return;
  if (FListType == sgftValueFieldsEh)
    FPivotFieldValueInfo = dynamic_cast<TPivotFieldValueInfoEh*>(CurrentEntryObject());
  else
    FDragPivotField = dynamic_cast<TPivotFieldEh*>(CurrentEntryObject());
  FDragPivotFieldName = CurrentEntryText();
  // With false and -1 the drag waits until the mouse has moved the system's drag distance, so
  // plain and double clicks still work. The three drag members must be filled before this, since
  // DoStartDrag copies them.
  BeginDrag(false, -1);
}

void TCustomPivotGridFieldsEh::CellMouseClick(TGridCoord Cell, TMouseButton Button, TPoint InCellPos,
                                              TPoint MousePos, TRect CellRect, TShiftState Shift)
{
  inherited::CellMouseClick(Cell, Button, InCellPos, MousePos, CellRect, Shift);
  const bool Double = FDoubleClicked || Shift.Contains(ssDouble);
  // The flag is used up here, before any early return, so that it counts for one click.
  FDoubleClicked = false;
  if (!Double || Button != mbLeft || FListType != sgftValueFieldsEh || FDataTable->IsEmpty())
    return;
  auto* Info = dynamic_cast<TPivotFieldValueInfoEh*>(CurrentEntryObject());
  // A list without a tool box offers all functions; otherwise the box's own selection limits the
  // dialog.
  if (Info)
    EditPivotFieldValueInfo(Info, FToolBox ? FToolBox->VisibleAggregateFunctions() : AllPivotValueTypesEh());
}

void TCustomPivotGridFieldsEh::DoStartDrag(TDragObject*& DragObject)
{
  inherited::DoStartDrag(DragObject);
  // The object carries a copy of what was pressed, so the receiving list reads the entry from it
  // and needs this list just to learn where the drag began.
  auto* Obj = new TPivotGridDrabObj(this);
  Obj->FPivotField = FDragPivotField;
  Obj->FPivotFieldValueInfo = FPivotFieldValueInfo;
  Obj->FPivotFieldName = FDragPivotFieldName;
  DragObject = Obj;
}

void TCustomPivotGridFieldsEh::DoEndDrag(TObject* Target, Integer X, Integer Y)
{
  inherited::DoEndDrag(Target, X, Y);
  // A drag that is cancelled or dropped elsewhere does not reach this list's DragDrop, so the line
  // is taken down here as well.
  HideMoveLine();
  if (auto* Grid = dynamic_cast<TCustomPivotGridEh*>(Target))
    Grid->FinishDragFrom(this);
}

void TCustomPivotGridFieldsEh::ShowMoveLine(Integer X, Integer Y, bool& Accept)
{
  Integer Index = 0;
  Integer LineLength = 0;
  TPoint Point;
  if (!CalcFieldListDropPos(X, Y, Index, LineLength, Point)) {
    Accept = false;
    HideMoveLine();
    return;
  }
  Accept = true;
  TGridMoveLineEh* Line = GetGridMoveLineEh();
  const TPoint Screen = ClientToScreen(Point);
  // The line is shared between grids and may have been hidden by another, so the flag alone is not
  // enough: if the line is not visible it is started again for this list.
  if (FMoveLineShown && Line->Visible()) {
    Line->MoveToFor(Screen);
  } else {
    Line->StartShow(Screen, false, LineLength, this);
    FMoveLineShown = true;
  }
}

void TCustomPivotGridFieldsEh::HideMoveLine()
{
  // A list takes down the shared line just when it put it up itself; otherwise it could remove one
  // that another list is showing.
  if (!FMoveLineShown)
    return;
  FMoveLineShown = false;
  GetGridMoveLineEh()->Hide();
}

void TCustomPivotGridFieldsEh::DragOver(TObject* Source, Integer X, Integer Y, TDragState State, bool& Accept)
{
  inherited::DragOver(Source, X, Y, State, Accept);
  auto* Obj = dynamic_cast<TPivotGridDrabObj*>(Source);
  if (!Obj)
    return;
  if (State == dsDragLeave) {
    // Leaving is handled before any drop rule, or the line would stay behind in the list that the
    // mouse has left.
    HideMoveLine();
    return;
  }
  if (Obj->FDragCell) {
    // A name out of a pivot grid leaves the layout, wherever it lands.
    const bool FromRows = Obj->FDragCell->CelType() == sctFieldNameForRowEh;
    // There has to be something to remove: the drop is refused when the axis that the name came
    // from has no fields left.
    Accept = !FPivotDataSource ||
             (FromRows ? FPivotDataSource->RowFields() : FPivotDataSource->ColumnFields())->Count() > 0;
    return;
  }
  auto* From = dynamic_cast<TCustomPivotGridFieldsEh*>(Obj->Control());
  if (!From)
    return;
  // The field list takes entries without a marking line, because a drop here removes them from
  // their area and the position plays no part.
  if (FListType == sgftFieldsListEh) {
    Accept = true;
    return;
  }
  // A value entry carries no field: it can only move inside its own list.
  if (!Obj->FPivotField && !(From == this && FListType == sgftValueFieldsEh)) {
    Accept = false;
    HideMoveLine();
    return;
  }
  ShowMoveLine(X, Y, Accept);
}

void TCustomPivotGridFieldsEh::DragDrop(TObject* Source, Integer X, Integer Y)
{
  inherited::DragDrop(Source, X, Y);
  auto* Obj = dynamic_cast<TPivotGridDrabObj*>(Source);
  // The line goes before the layout changes, because the drop can refill the lists under it.
  HideMoveLine();
  if (!Obj || !FPivotDataSource)
    return;
  if (Obj->FDragCell)
    DropFromPivotGrid(Obj);
  else if (auto* From = dynamic_cast<TCustomPivotGridFieldsEh*>(Obj->Control()))
    DropFromFieldList(From, Obj, X, Y);
}

void TCustomPivotGridFieldsEh::DropFromPivotGrid(TPivotGridDrabObj* Obj)
{
  TPivotFieldEh* Field = Obj->FDragCell->PivotField;
  if (!Field)
    return;
  const bool FromRows = Obj->FDragCell->CelType() == sctFieldNameForRowEh;
  TStringList* Own = FromRows ? FPivotDataSource->RowFields() : FPivotDataSource->ColumnFields();
  // The name may have left the axis since the drag began; then nothing is removed and no rebuild
  // is started.
  const Integer I = Own->IndexOf(Field->FieldName());
  if (I < 0)
    return;
  Own->Delete(I);
  StartWaitCursor();
  ScopeExit Stop([] { StopWaitCursor(); });
  // A name dragged out of a pivot grid rebuilds the data at once, whereas DropFromFieldList
  // changes the layout and makes no such call itself.
  FPivotDataSource->BuildPivotData();
}

void TCustomPivotGridFieldsEh::DropFromFieldList(TCustomPivotGridFieldsEh* From, TPivotGridDrabObj* Obj, Integer X,
                                                 Integer Y)
{
  TPivotDataSourceEh* Source = FPivotDataSource;
  TPivotFieldEh* Field = Obj->FPivotField;
  const String Name = Field ? Field->FieldName() : Obj->FPivotFieldName;
  TValueFieldsCollectionEh* Values = Source->ValueFieldDefs();

  // A drop on the field list means removal, and the list where the drag began says from which
  // area. A drag that began in the field list itself changes nothing.
  if (FListType == sgftFieldsListEh) {
    switch (From->ListType()) {
    case sgftColFieldsEh:
      if (const Integer I = Source->ColumnFields()->IndexOf(Name); I >= 0)
        Source->ColumnFields()->Delete(I);
      break;
    case sgftRowFieldsEh:
      if (const Integer I = Source->RowFields()->IndexOf(Name); I >= 0)
        Source->RowFields()->Delete(I);
      break;
    case sgftValueFieldsEh: {
      if (Values->Count() == 0)
        break;
      // One field can have several value definitions, so the dragged definition itself is looked
      // up, and the name serves just when the drag carries none.
      const Integer I = Obj->FPivotFieldValueInfo ? Values->IndexOf(Obj->FPivotFieldValueInfo)
                                                  : Values->IndexByPivotFieldName(Name);
      if (I >= 0)
        Values->Delete(I);
      break;
    }
    case sgftFieldsListEh: break;
    }
    return;
  }

  Integer Pos = 0;
  Integer LineLength = 0;
  TPoint Point;
  // The position is worked out again at the drop point; beside the column there is none, and the
  // layout stays as it was.
  if (!CalcFieldListDropPos(X, Y, Pos, LineLength, Point))
    return;
  switch (FListType) {
  case sgftColFieldsEh:
    DropOnAxisList(Source->ColumnFields(), Source->RowFields(), From, Field, Name, Pos);
    break;
  case sgftRowFieldsEh:
    DropOnAxisList(Source->RowFields(), Source->ColumnFields(), From, Field, Name, Pos);
    break;
  case sgftValueFieldsEh:
    if (From == this) {
      const Integer Cur = Values->IndexOf(Obj->FPivotFieldValueInfo);
      // With three definitions, dragging the first below the last gives Pos 3, which
      // MovedEntryPosition turns into 2, the last valid index. The limit keeps a larger position
      // from running past the end.
      if (Cur >= 0)
        Values->Move(Cur, std::min(MovedEntryPosition(Cur, Pos), Values->Count() - 1));
    } else if (Field) {
      // Unlike DropOnAxisList, this does not first look for the field among the existing values,
      // so the same field can be dropped here again, for instance to show it with a second
      // function.
      Values->AddForPivotField(Field, Pos);
    }
    break;
  case sgftFieldsListEh: break;
  }
}

void TCustomPivotGridFieldsEh::DropOnAxisList(TStringList* Own, TStringList* Other, TCustomPivotGridFieldsEh* From,
                                              TPivotFieldEh* Field, const String& Name, Integer Pos)
{
  // An axis entry needs a field object. A value definition or a name without a field carries none
  // and is ignored.
  if (!Field)
    return;
  if (From == this) {
    const Integer Cur = Own->IndexOf(Name);
    if (Cur < 0)
      return;
    // In a list of four, dragging entry 1 to either gap beside it (Pos 1 or 2) gives 1 again, and
    // the method returns without touching the source. Dragging it to the end (Pos 4) gives 3.
    const Integer New = std::min(MovedEntryPosition(Cur, Pos), Own->Count() - 1);
    if (New == Cur)
      return;
    Own->Move(Cur, New);
    // In the columns list the current entry follows the moved one.
    if (FListType == sgftColFieldsEh && New < EntryCount())
      FDataTable->SetRecNo(New + 1);
    return;
  }
  // A field dragged in from another list but already on this axis keeps its present place.
  if (Own->IndexOf(Name) >= 0)
    return;
  const auto Change = PivotLayoutChange(FPivotDataSource);
  // Taking the name off the other axis keeps a field from standing on both. Pos stays valid
  // because the deletion is in the other list, not in the one being inserted into.
  if (const Integer I = Other->IndexOf(Name); I >= 0)
    Other->Delete(I);
  // The field goes in as the name's object because the refill reads it from there; without it the
  // entry would be shown grey.
  Own->InsertObject(std::min(Pos, Own->Count()), Name, Field);
}

// ---------------------------------------------------------------------------
// TCustomPivotGridToolBoxEh.

TCustomPivotGridToolBoxEh::TCustomPivotGridToolBoxEh(TComponent* AOwner)
  : TCustomPanel(AOwner), FVisibleAggregateFunctions(AllPivotValueTypesEh())
{
  FControlStyle >> csAcceptsControls;
  SetBevelOuter(bvNone);
  SetShowCaption(false);
  // The size is set before the children are made, since their first bounds are derived from it;
  // their anchors then keep the margins as the box grows.
  SetBounds(Left(), Top(), 100, 200);

  FFieldListPanel = new TPanel(this);
  FFieldListPanel->SetName(QStringLiteral("FFieldListPanel"));
  FFieldListPanel->SetBevelOuter(bvNone);
  FFieldListPanel->SetShowCaption(false);
  FFieldListPanel->SetParent(this);

  FSplitter = new TSplitter(this);
  FSplitter->SetCursor(crVSplit);
  FSplitter->SetParent(this);

  FPivotDataPanel = new TPanel(this);
  FPivotDataPanel->SetName(QStringLiteral("FPivotDataPanel"));
  FPivotDataPanel->SetBevelOuter(bvNone);
  FPivotDataPanel->SetShowCaption(false);
  FPivotDataPanel->SetParent(this);
  // Resizes can arrive while the labels and lists do not exist yet; LayoutDataPanel returns early
  // as long as the panel has no window.
  FPivotDataPanel->OnResize = [this](TObject* Sender) { LayoutDataPanel(Sender); };

  FPivotDataPanel->SetAlign(alBottom);
  FSplitter->SetAlign(alBottom);
  // A splitter stands on the left until aligned: across the box it is a
  // bar as thick as it was wide.
  FSplitter->SetBounds(0, FPivotDataPanel->Top() - 3, Width(), 3);
  FFieldListPanel->SetAlign(alClient);

  FFieldListGrid = MakeList(FFieldListPanel, sgftFieldsListEh);
  FFieldListGrid->SetBounds(10, 10, FFieldListPanel->Width() - 20, FFieldListPanel->Height() - 20);
  FFieldListGrid->SetAnchors({akLeft, akTop, akRight, akBottom});

  const Integer ListWidth = FPivotDataPanel->Width() - 20;
  auto MakeLabel = [this, ListWidth](const String& Caption) {
    auto* L = new TLabel(this);
    L->SetParent(FPivotDataPanel);
    L->SetBounds(10, L->Top(), ListWidth, L->Height());
    L->SetCaption(Caption);
    return L;
  };
  TGridLibLanguageConsts* Texts = GridLibLanguageConsts();
  FRowsLabel = MakeLabel(Texts->PivotRowsEh());
  FRowsListGrid = MakeList(FPivotDataPanel, sgftRowFieldsEh);
  FColsLabel = MakeLabel(Texts->PivotColumnsEh());
  FColsListGrid = MakeList(FPivotDataPanel, sgftColFieldsEh);
  FValsLabel = MakeLabel(Texts->PivotValuesEh());
  FValsListGrid = MakeList(FPivotDataPanel, sgftValueFieldsEh);
  for (TCustomPivotGridFieldsEh* List : {FRowsListGrid, FColsListGrid, FValsListGrid}) {
    List->SetBounds(10, List->Top(), ListWidth, List->Height());
    // There is no bottom anchor here because LayoutDataPanel sets the heights, dividing the panel
    // among the three lists.
    List->SetAnchors({akLeft, akTop, akRight});
  }
}

TCustomPivotGridFieldsEh* TCustomPivotGridToolBoxEh::MakeList(TWinControl* AParent, TPivotGridFieldsTypeEh AType)
{
  auto* List = new TCustomPivotGridFieldsEh(this);
  // The type must be set before the first refill, which uses it to choose the collection to show.
  List->SetListType(AType);
  List->SetToolBox(this);
  List->SetCtl3D(true);
  List->SetParent(AParent);
  return List;
}

// The field lists refill from no source: their grids run their handlers.
TCustomPivotGridToolBoxEh::~TCustomPivotGridToolBoxEh()
{
  // This also ends the registration with the source, which would otherwise go on notifying a
  // destroyed box. The lists still exist here, as their owner frees them later, in the base class
  // destructor.
  RunReportingErrors(this, [this] { SetPivotDataSource(nullptr); });
}

void TCustomPivotGridToolBoxEh::SetPivotDataSource(TPivotDataSourceEh* Value)
{
  if (Value == FPivotDataSource)
    return;
  if (FPivotDataSource) {
    // Both ties to the old source are undone before the pointer changes, matching the two calls
    // made for the new one below.
    FPivotDataSource->UnRegisterChanges(this);
    FPivotDataSource->RemoveFreeNotification(this);
  }
  FPivotDataSource = Value;
  if (FPivotDataSource) {
    FPivotDataSource->RegisterChanges(this);
    FPivotDataSource->FreeNotification(this);
  }
  RefreshFieldLists();
}

void TCustomPivotGridToolBoxEh::Notification(TComponent* AComponent, TOperation Operation)
{
  inherited::Notification(AComponent, Operation);
  // A data source that goes has freed its lists already: it is only
  // forgotten, never called.
  if (Operation == opRemove && AComponent == FPivotDataSource) {
    // The pointer is cleared before the refresh, so the lists are handed null and empty
    // themselves.
    FPivotDataSource = nullptr;
    RefreshFieldLists();
  }
}

void TCustomPivotGridToolBoxEh::CreateHandle()
{
  inherited::CreateHandle();
  LayoutDataPanel(this);
}

void TCustomPivotGridToolBoxEh::RefreshFieldLists()
{
  if (FInternalPivotGridAssigning)
    return;
  // Every list learns the source before any refills: a refill may paint the
  // others, whose entries must not be read from a source that has gone.
  for (TCustomPivotGridFieldsEh* List : {FFieldListGrid, FRowsListGrid, FColsListGrid, FValsListGrid})
    List->SetPivotDataSource(FPivotDataSource);
  FFieldListGrid->PivotFieldGridDefinitionChanged();
  FFieldStructChanging = true;
  // The flag covers the refill of the three area lists and is cleared even when one of them
  // throws.
  ScopeExit Done([this] { FFieldStructChanging = false; });
  for (TCustomPivotGridFieldsEh* List : {FRowsListGrid, FColsListGrid, FValsListGrid})
    List->PivotFieldGridDefinitionChanged();
}

void TCustomPivotGridToolBoxEh::LayoutDataPanel(TObject* Sender)
{
  (void)Sender;
  if (!FPivotDataPanel->HandleAllocated())
    return;
  const Integer Width = FPivotDataPanel->Width() - 20;
  // The 29 pixels are the gaps, 5 above and 3 below each label, which makes 24, plus 5 under the
  // last list. A client height of 300 with labels of 13 leaves 300 - 39 - 29 = 232. The minimum of
  // 9 still gives each list 3 pixels in a very low panel.
  const Integer Free = std::max(FPivotDataPanel->ClientHeight() - FRowsLabel->Height() - FColsLabel->Height() -
                                    FValsLabel->Height() - 29,
                                9);
  const Integer Third = Free / 3;
  FRowsLabel->SetBounds(10, 5, Width, FRowsLabel->Height());
  FRowsListGrid->SetBounds(10, FRowsLabel->Top() + FRowsLabel->Height() + 3, Width, Third);
  FColsLabel->SetBounds(10, FRowsListGrid->Top() + FRowsListGrid->Height() + 5, Width, FColsLabel->Height());
  // Pixels left over by the division go to the columns list first and then to the values list: 232
  // gives 77, 78 and 77, and 233 gives 77, 78 and 78, so the panel is filled exactly.
  FColsListGrid->SetBounds(10, FColsLabel->Top() + FColsLabel->Height() + 3, Width, Third + (Free % 3 > 0 ? 1 : 0));
  FValsLabel->SetBounds(10, FColsListGrid->Top() + FColsListGrid->Height() + 5, Width, FValsLabel->Height());
  FValsListGrid->SetBounds(10, FValsLabel->Top() + FValsLabel->Height() + 3, Width, Third + (Free % 3 == 2 ? 1 : 0));
}

bool TCustomPivotGridToolBoxEh::BuildDataProgress(TObject*, LongWord, Integer) { return false; }
void TCustomPivotGridToolBoxEh::PivotFieldsChanged(TObject*) { RefreshFieldLists(); }
void TCustomPivotGridToolBoxEh::PivotDefinitionChanged(TObject*) { RefreshFieldLists(); }
// The lists show names and summary functions, not computed results, so notices about the data
// itself need no refill.
void TCustomPivotGridToolBoxEh::PivotDataChanged(TObject*) {}
void TCustomPivotGridToolBoxEh::PivotDataStartChanging(TObject*) {}
void TCustomPivotGridToolBoxEh::PivotDataChangeCanceled(TObject*) {}
void TCustomPivotGridToolBoxEh::PivotDataFinishChanging(TObject*) {}
