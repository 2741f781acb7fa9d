// DBAxisGridsEh.cpp: the data-aware grid base: its data link and field map,
// the layout of its bars, the rules that decide whether a cell may be
// edited, the write-back of edited text, and the routines the axis grids share.
#include "gridlib/axisgrid/DBAxisGridsEh.h"

#include "gridlib/axisgrid/DBLookupUtilsEh.h"
#include "gridlib/foundation/GridLibLangConsts.h"
#include "platform/gui/Windows.h"
#include "platform/rtl/HeldObjects.h"
#include "platform/rtl/ScopeExit.h"

#include <cmath>

namespace {

// The field map holds at most this many entries.
constexpr Integer MaxFieldMapSize = 268435455;

// The blob types that hold text. RecordChanged evens out their line ends before comparing, and
// CanEditModifyData lets them be typed into while FDrawMemoText is on.
bool IsMemoType(TFieldType Type)
{
  return Type == ftMemo || Type == ftOraClob || Type == ftWideMemo;
}

// A lookup field can be changed through its key fields.
bool FieldCanModifyEh(TField* Field)
{
  if (Field->FieldKind() != fkLookup)
    return Field->CanModify();
  TDataSet* DS = Field->DataSet();
  // Without key fields or a dataset there is nothing a new lookup value could be written to.
  if (Field->KeyFields().isEmpty() || !DS)
    return false;
  // One key that cannot be changed refuses the whole lookup, since a choice writes the keys
  // together. IsFieldReadOnlyEh judges the other way: there one writable key is enough.
  for (TField* Key : DS->GetFieldList(Field->KeyFields()))
    if (!Key->CanModify())
      return false;
  return true;
}

// Under the default rounding mode a half goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
Integer RoundHalfEven(double V)
{
  return Integer(std::nearbyint(V));
}

} // namespace

// ---------------------------------------------------------------------------
// Shared routines.

TColor LightenMixColorEh(TColor Color1, TColor Color2, bool Spread)
{
  // System colours are turned into plain RGB first, as the channels are cut out by shifting.
  const TColor C1 = ColorToRGB(Color1);
  const TColor C2 = ColorToRGB(Color2);
  auto Channel = [&](Integer Shift) {
    const double A = double((C1 >> Shift) & 0xFF);
    const double B = double((C2 >> Shift) & 0xFF);
    const double M = A + (B - A) * 0.5;
    // The midpoint of the two channels moves 60% of the way to 225. For 0 and 100 the midpoint is
    // 50 and V is 155; Spread then pushes it away from 122, to 163.25, which rounds to 163.
    double V = M + (225 - M) * 0.6;
    if (Spread)
      V = V - (122 - V) * 0.25;
    // Two channels of 255 with Spread come to 265.75; without the clamp the excess would run into
    // the neighbouring channel's bits.
    return std::clamp(RoundHalfEven(V), 0, 255);
  };
  return TColor(Channel(0) | (Channel(8) << 8) | (Channel(16) << 16));
}

// Reads a field as a whole number without raising for a missing field, a null value, a type not
// listed here or a value outside 32 bits; each of these gives Default.
Integer FieldAsIntegerDefEh(TField* Field, Integer Default)
{
  if (!Field || Field->IsNull())
    return Default;
  // Tested before the conversion, because casting a double that does not fit an integer is
  // undefined. NaN fails both comparisons and so gives Default.
  auto InRange = [](double V) { return V >= -2147483648.0 && V <= 2147483647.0; };
  switch (Field->DataType()) {
  case ftSmallint: case ftInteger: case ftWord: case ftShortint: case ftByte: case ftAutoInc:
    return Field->AsInteger();
  case ftLargeint: {
    const Int64 V = Field->AsLargeInt();
    return V >= -2147483648LL && V <= 2147483647LL ? Integer(V) : Default;
  }
  case ftFloat: case ftSingle: case ftExtended: case ftCurrency: case ftBCD: case ftFMTBcd: {
    const double V = Field->AsFloat();
    // The fraction is cut towards zero, so -2.7 gives -2.
    return InRange(V) ? Integer(std::trunc(V)) : Default;
  }
  default:
    return Default;
  }
}

TGridRect GridRectEh(Integer ALeft, Integer ATop, Integer ARight, Integer ABottom)
{
  return TGridRect(ALeft, ATop, ARight, ABottom);
}

Integer MinIntEh(Integer A, Integer B)
{
  return A < B ? A : B;
}

void RaiseInvalidGridOperationEh(const String& Message)
{
  throw EInvalidGridOperationEh(Message);
}

bool IsFieldReadOnlyEh(TField* Field)
{
  // A lookup field that is not itself marked read-only is judged by its key fields; in the other
  // cases the field's own flag is the answer.
  if (Field->FieldKind() != fkLookup || Field->KeyFields().isEmpty() || Field->ReadOnly())
    return Field->ReadOnly();
  TDataSet* DS = Field->DataSet();
  if (!DS)
    return true;
  // The lookup counts as read-only when no key can be written: with one key read-only and another
  // writable the answer is false.
  for (TField* Key : DS->GetFieldList(Field->KeyFields()))
    if (!Key->ReadOnly())
      return false;
  return true;
}

TCalendarDateTimeUnitsEh GetBarDateTimeUnitsEh(TAxisBarEh* Bar)
{
  TField* F = Bar->Field();
  auto* DTField = dynamic_cast<TDateTimeField*>(F);
  // The bar's own format goes before the field's. Once either is non-empty it alone decides the
  // units, and the field's class is not looked at.
  String Format = Bar->DisplayFormat();
  if (Format.isEmpty() && DTField)
    Format = DTField->DisplayFormat();
  TCalendarDateTimeUnitsEh Units;
  if (!Format.isEmpty()) {
    DateTimeFormatUnitsEh(Format, Units);
    return Units;
  }
  // The date and time classes are tested before the general date-time case, which would otherwise
  // give a plain date field hours, minutes and seconds as well.
  if (dynamic_cast<TDateField*>(F))
    return {cdtuYearEh, cdtuMonthEh, cdtuDayEh};
  if (dynamic_cast<TTimeField*>(F))
    return {cdtuHourEh, cdtuMinuteEh, cdtuSecondEh};
  if (DTField || (F && F->DataType() == ftTimeStamp))
    return {cdtuYearEh, cdtuMonthEh, cdtuDayEh, cdtuHourEh, cdtuMinuteEh, cdtuSecondEh};
  return {};
}

TGridOptionsEh GetGridOptionsEh(TCustomGridEh* Grid)
{
  return Grid->Options();
}

// ---------------------------------------------------------------------------
// The data link.

TAxisGridDataLinkEh::TAxisGridDataLinkEh(TCustomDBAxisGridEh* AGrid) : FGrid(AGrid) {}

TAxisGridDataLinkEh::~TAxisGridDataLinkEh()
{
  ClearMapping();
}

// Adds one entry to the map that GetFields reads. The map keeps the field's index in the dataset,
// not a pointer, so it has to be built again when the dataset's fields change; InternalLayout does
// that on each pass.
bool TAxisGridDataLinkEh::AddMapping(const String& FieldName)
{
  if (FFieldCount >= MaxFieldMapSize)
    throw EInvalidGridOperationEh(QStringLiteral("Grid requested to display more than 256 columns"));
  // A sparse map takes a name the dataset lacks and stores -1 for it; otherwise FieldByName
  // raises.
  TField* Field = FSparseMap ? DataSet()->FindField(FieldName) : DataSet()->FieldByName(FieldName);
  if (FFieldMapSize == FFieldCount) {
    // Capacity goes 0, 8, 16 and so on. The doubling is done in 64 bits so it cannot overflow
    // before the cap is applied.
    Integer NewSize = FFieldMapSize == 0 ? 8 : std::min<Int64>(Int64(FFieldMapSize) * 2, MaxFieldMapSize);
    NewSize = std::max(NewSize, FFieldCount + 1);
    FFieldMap.resize(std::size_t(NewSize));
    FFieldMapSize = NewSize;
  }
  FFieldMap[std::size_t(FFieldCount)] = Field ? Field->Index() : -1;
  // Has the grid told when the field is freed, which is how Notification comes to call
  // FieldRemoved.
  if (Field)
    Field->FreeNotification(FGrid);
  ++FFieldCount;
  return true;
}

void TAxisGridDataLinkEh::ClearMapping()
{
  FFieldMap.clear();
  FFieldMap.shrink_to_fit();
  // Both counters must fall with the vector: AddMapping trusts FFieldMapSize and would write past
  // the end of an emptied map.
  FFieldMapSize = 0;
  FFieldCount = 0;
}

TField* TAxisGridDataLinkEh::GetFields(Integer I) const
{
  const Integer Index = GetMappedFieldIndex(I);
  // A negative index stands for a position outside the map or a sparse entry without a field. The
  // upper check covers a dataset that has lost fields since the map was built.
  if (Index < 0 || !DataSet() || Index >= DataSet()->Fields()->Count())
    return nullptr;
  return DataSet()->Fields()->Fields(Index);
}

Integer TAxisGridDataLinkEh::GetMappedFieldIndex(Integer I) const
{
  return I >= 0 && I < FFieldCount ? FFieldMap[std::size_t(I)] : -1;
}

bool TAxisGridDataLinkEh::DefaultFields() const
{
  if (!DataSet())
    return true;
  // One unmatched entry in a sparse map is enough to answer false, whatever the dataset itself
  // says.
  if (FSparseMap)
    for (Integer I = 0; I < FFieldCount; ++I)
      if (FFieldMap[std::size_t(I)] < 0)
        return false;
  return DataSet()->DefaultFields();
}

void TAxisGridDataLinkEh::Reset()
{
  // With a change pending, the record is read into the grid again and the pending mark cleared;
  // without one, it is enough to cancel the editing.
  if (FModified)
    RecordChanged(nullptr);
  else
    FGrid->CancelEditing();
}

void TAxisGridDataLinkEh::RememberBookmark()
{
  if (Active() && DataSet())
    FLastBookmark = DataSet()->Bookmark();
}

void TAxisGridDataLinkEh::ActiveChanged()
{
  FGrid->ForgetPaintFaults();
  FGrid->LinkActive(Active());
  // Cleared after the grid has reacted, so a change pending from before does not count against the
  // newly opened or closed dataset.
  FModified = false;
  RememberBookmark();
}

void TAxisGridDataLinkEh::DataSetReplaced() { FGrid->LinkDataSetReplaced(); }

void TAxisGridDataLinkEh::DataSetChanged()
{
  FGrid->ForgetPaintFaults();
  FGrid->DataChanged();
  FModified = false;
  RememberBookmark();
}

void TAxisGridDataLinkEh::DataSetScrolled(Integer Distance)
{
  FGrid->Scroll(Distance);
  RememberBookmark();
}

void TAxisGridDataLinkEh::LayoutChanged()
{
  // The previous value is kept and put back, not simply false, so a nested call leaves the flag
  // set for the outer one. It is restored even when the layout raises, and before the inherited
  // call.
  const bool Saved = FGrid->FLayoutFromDataset;
  FGrid->FLayoutFromDataset = true;
  {
    ScopeExit Restore([&] { FGrid->FLayoutFromDataset = Saved; });
    FGrid->LayoutChanged();
  }
  inherited::LayoutChanged();
}

// Clearing Field reports that this grid has taken the request. It stays set when no bar shows the
// field or the focus cannot be had.
void TAxisGridDataLinkEh::FocusControl(TField*& Field)
{
  if (!Field)
    return;
  FGrid->SetSelectedField(Field);
  // Selection is checked again because SetSelectedField does nothing for a field without a bar.
  if (FGrid->SelectedField() == Field && FGrid->AcquireFocus()) {
    Field = nullptr;
    FGrid->ShowEditor();
  }
}

void TAxisGridDataLinkEh::EditingChanged()
{
  // Back in browse state the edit is over, posted or cancelled, so nothing is left to write.
  if (DataSet() && DataSet()->State() == dsBrowse)
    FModified = false;
  FGrid->EditingChanged();
}

void TAxisGridDataLinkEh::RecordChanged(TField* Field)
{
  FGrid->ForgetPaintFaults();
  FGrid->RecordChanged(Field);
  FModified = false;
}

void TAxisGridDataLinkEh::UpdateData()
{
  // Writing a field can lead back here through the dataset's notifications; the flag stops the
  // second entry, and ScopeExit lowers it even when the write raises.
  if (FInUpdateData || !Active())
    return;
  FInUpdateData = true;
  ScopeExit Done([&] { FInUpdateData = false; });
  // A record whose edit ended under the editor (posted or dropped while the
  // controls were off) takes nothing: the typing lands nowhere.
  const TDataSetState State = DataSet() ? DataSet()->State() : dsInactive;
  if (FModified && State != dsEdit && State != dsInsert) {
    FModified = false;
    return;
  }
  // A write that fails leaves the change pending, so nothing typed is lost.
  if (FModified)
    FGrid->UpdateData();
  FModified = false;
}

void TAxisGridDataLinkEh::CheckBrowseMode()
{
  // Noted before the inherited call, which may end the edit. The grid's EditingChanged uses it to
  // tell a record that was being edited from one that was not.
  if (DataSet())
    FLastDataSetState = DataSet()->State();
  inherited::CheckBrowseMode();
}

// ---------------------------------------------------------------------------
// The grid.

TCustomDBAxisGridEh::TCustomDBAxisGridEh(TComponent* AOwner) : TCustomGridEh(AOwner)
{
  // While this constructor runs, the Create functions reached are those of this class, even where
  // a descendant overrides them. A descendant that needs its own kinds has them made afterwards,
  // through CreateParts or RecreateAxisBars.
  FCellPlaceBoxVisibleList = std::make_unique<TCellPlaceBoxVisibleListEh>(this);
  CreateParts();
  FVisibleAxisBars = std::make_unique<TAxisBarsEhList>();
  SetRowCount(2);
  SetColCount(2);
  SetColor(clWindow);
  SetParentColor(false);
  FDynProps = std::make_unique<TDynVarsEh>(this);
  FBorder = std::make_unique<TControlBorderEh>(this);
}

TCustomDBAxisGridEh::~TCustomDBAxisGridEh()
{
  // Marks the grid first, so that layout and data notifications arriving during the teardown
  // return at their IsDestroying checks.
  Destroying();
  // The window goes after the bars: the focus leaving the editor then must
  // find nothing of theirs.
  DetachEditorFromBars();
  // The link lets go of its source while bars and link still exist. An error is reported here
  // because an exception must not leave a destructor.
  RunReportingErrors(this, [&] { SetDataSource(nullptr); });
  FIntMemTable = nullptr;
  FColCellParamsEh.reset();
  FHotTrackInCellControl = nullptr;
  FMouseDownInCellPlaceBox = nullptr;
  FCellPlaceBoxVisibleList.reset();
  // The bars go before their default values and before the link, as they may still refer to
  // either.
  FAxisBars.reset();
  FColumnDefValues.reset();
  FVisibleAxisBars.reset();
  FDataLink.reset();
  FDynProps.reset();
  FBorder.reset();
}

void TCustomDBAxisGridEh::CreateParts()
{
  // The old bars are dropped before the default values are replaced, the same order the destructor
  // keeps.
  FAxisBars.reset();
  FColumnDefValues.reset(CreateAxisBarDefValues());
  FAxisBars.reset(CreateAxisBars());
  FDataLink.reset(CreateDataLink());
  FColCellParamsEh.reset(CreateColCellParams());
}

void TCustomDBAxisGridEh::RecreateAxisBars()
{
  // Replacing the collection frees its bars, so it is refused once there are bars somebody may
  // hold.
  if (FAxisBars && FAxisBars->Count() > 0)
    throw Exception(QStringLiteral("Columns are made anew only while there are none"));
  FAxisBars.reset(CreateAxisBars());
}

TAxisBarDefValuesEh* TCustomDBAxisGridEh::CreateAxisBarDefValues()
{
  return new TAxisBarDefValuesEh(this);
}

TGridAxisBarsEh* TCustomDBAxisGridEh::CreateAxisBars()
{
  return new TGridAxisBarsEh(this, TAxisBarEh::StaticClass());
}

TAxisColCellParamsEh* TCustomDBAxisGridEh::CreateColCellParams()
{
  return new TAxisColCellParamsEh();
}

TAxisGridDataLinkEh* TCustomDBAxisGridEh::CreateDataLink()
{
  return new TAxisGridDataLinkEh(this);
}

TGridLineColorsEh* TCustomDBAxisGridEh::CreateGridLineColors()
{
  return new TDBAxisGridLineParamsEh(this);
}

// --- Properties.

void TCustomDBAxisGridEh::SetAllowedOperations(TDBGridEhAllowedOperations Value)
{
  if (Value == FAllowedOperations)
    return;
  FAllowedOperations = Value;
  // Goes through the link, so the layout runs with FLayoutFromDataset set.
  if (!IsDestroying() && FDataLink)
    FDataLink->LayoutChanged();
}

TDataSource* TCustomDBAxisGridEh::DataSource() const
{
  return FDataLink ? FDataLink->DataSource() : nullptr;
}

TEventHolds TCustomDBAxisGridEh::EventHolds(const TObject* Sender)
{
  // Gathers the objects an event handler might free: the sender, the grid, its form and the
  // dataset. RaiseEvent takes them along with the handler, and callers stop when it answers false.
  TDataSource* S = DataSource();
  return {Sender ? Sender : this, this, GetParentForm(this), S ? S->DataSet() : nullptr};
}

void TCustomDBAxisGridEh::SetDataSource(TDataSource* Value)
{
  if (!FDataLink || Value == FDataLink->DataSource())
    return;
  FDataLink->SetDataSource(Value);
  // Asks to be told when the source is freed; Notification then sets the data source back to null.
  if (Value)
    Value->FreeNotification(this);
}

void TCustomDBAxisGridEh::SetDrawGraphicData(bool Value)
{
  if (Value == FDrawGraphicData)
    return;
  FDrawGraphicData = Value;
  LayoutChanged();
}

void TCustomDBAxisGridEh::SetDrawMemoText(bool Value)
{
  if (Value == FDrawMemoText)
    return;
  FDrawMemoText = Value;
  LayoutChanged();
}

void TCustomDBAxisGridEh::SetReadOnly(bool Value)
{
  if (Value == FReadOnly)
    return;
  FReadOnly = Value;
  Invalidate();
  // While the form is loading the rest waits, as Loaded lays the grid out anyway.
  if (IsLoading())
    return;
  UpdateAxisBarsSizes();
  DataChanged();
}

Integer TCustomDBAxisGridEh::FieldCount() const
{
  return FDataLink->FieldCount();
}

TField* TCustomDBAxisGridEh::Fields(Integer I) const
{
  return FDataLink->GetFields(I);
}

TField* TCustomDBAxisGridEh::SelectedField()
{
  const Integer Index = SelectedIndex();
  // The selected index may lie outside the bars, for instance while there are none.
  if (Index < 0 || Index >= FAxisBars->Count())
    return nullptr;
  return FAxisBars->AxisBar(Index)->Field();
}

void TCustomDBAxisGridEh::SetSelectedField(TField* Value)
{
  if (!Value)
    return;
  // When several bars show the same field the first one is selected; when none does, the selection
  // stays where it was.
  for (Integer I = 0; I < FAxisBars->Count(); ++I)
    if (FAxisBars->AxisBar(I)->Field() == Value) {
      SetSelectedIndex(I);
      return;
    }
}

// --- Abstract operations.

TFont* TCustomDBAxisGridEh::GetTitleFont()
{
  throw Exception(QStringLiteral("Write TCustomDBAxisGridEh.GetTitleFont in the inherited class"));
}

void TCustomDBAxisGridEh::SetTitleFont(TFont* Value)
{
  (void)Value;
  throw Exception(QStringLiteral("Write TCustomDBAxisGridEh.SetTitleFont in the inherited class"));
}

void TCustomDBAxisGridEh::SetSelectedIndex(Integer Value)
{
  (void)Value;
  throw Exception(QStringLiteral(" TCustomDBAxisGridEh.SetSelectedIndex must be realized in the inherited class."));
}

String TCustomDBAxisGridEh::GetEditMask(Integer ACol, Integer ARow)
{
  (void)ACol;
  (void)ARow;
  return QStringLiteral("Must be rewrited in the inherited class");
}

String TCustomDBAxisGridEh::GetEditText(Integer ACol, Integer ARow)
{
  (void)ACol;
  (void)ARow;
  return QStringLiteral("Must be rewrited in the inherited class");
}

void TCustomDBAxisGridEh::SetEditText(Integer ACol, Integer ARow, const String& Value)
{
  (void)ACol;
  (void)ARow;
  // The cell is ignored and the text just kept: RecordChanged compares it with the field's text,
  // and UpdateData later writes it.
  FEditText = Value;
}

// --- Small operations.

void TCustomDBAxisGridEh::GetBarsPropertyName(String& Name)
{
  Name = QStringLiteral("<Define property Name>");
}

bool TCustomDBAxisGridEh::IsCell3D(Integer ACol, Integer ARow, TGridDrawState State)
{
  (void)ACol;
  (void)ARow;
  return State.Contains(gdFixed);
}

TColor TCustomDBAxisGridEh::GetGrayHighlightColor()
{
  return GrayColorOfEh(clHighlight);
}

bool TCustomDBAxisGridEh::ContainsFocus()
{
  if (!HandleAllocated())
    return false;
  // Climbs from the focused window through its parents, so focus in the in-place editor or another
  // child counts as the grid's.
  for (TWinControl* C = FindControl(GetFocus()); C; C = C->Parent())
    if (C == this)
      return true;
  return false;
}

bool TCustomDBAxisGridEh::AcquireFocus()
{
  // With FAcquireFocus off the answer is true although the focus does not move, so callers carry
  // on as if they had it.
  if (!FAcquireFocus || Focused())
    return true;
  if (!CanFocus())
    return false;
  SetFocus();
  // Asked again, because SetFocus may not end with the focus here.
  return Focused();
}

void TCustomDBAxisGridEh::GridActiveChanged()
{
  Invalidate();
  FSelectionActive = ContainsFocus();
}

void TCustomDBAxisGridEh::EditButtonClick()
{
  if (OnEditButtonClick)
    RaiseEvent(EventHolds(), OnEditButtonClick, this);
}

void TCustomDBAxisGridEh::GetCellParams(TAxisBarEh* AxisBar, TFont* AFont, TColor& Background, TGridDrawState State)
{
  (void)AxisBar;
  (void)AFont;
  (void)Background;
  (void)State;
}

void TCustomDBAxisGridEh::GetBarCurrentCell(TAxisBarEh* AxisBar, Integer& ACol, Integer& ARow)
{
  (void)AxisBar;
  ACol = Col();
  ARow = Row();
}

void TCustomDBAxisGridEh::GetDataSetFieldList(TList* List)
{
  TDataSet* DS = DataSource() ? DataSource()->DataSet() : nullptr;
  // Without a dataset the list is left as it came; otherwise fields are added behind what it
  // already holds.
  if (!DS)
    return;
  for (Integer I = 0; I < DS->Fields()->Count(); ++I)
    List->Add(DS->Fields()->Fields(I));
}

void TCustomDBAxisGridEh::FlatChanged()
{
  FInterlinear = Flat() ? 2 : 4;
  // A flat grid draws its own border by default.
  if (FBorder)
    UpdateBorderWindow();
}

void TCustomDBAxisGridEh::InvalidateEditor()
{
  auto* Edit = dynamic_cast<TDBAxisGridInplaceEdit*>(InplaceEditor());
  // A read-only state set by a cell event belongs to the old contents; once dropped,
  // EditorReadOnlyStated finds none until an event sets it again.
  if (Edit)
    Edit->ClearReadOnlyStored();
  // A refresh of the same cell keeps its open list and the user's choice.
  const bool KeepList = Edit && Edit->ListVisible() && InplaceCol() == Col() && InplaceRow() == Row();
  if (!KeepList) {
    inherited::InvalidateEditor();
    return;
  }
  TWinControl* Shown = Edit->ActiveList();
  {
    // Keeps the inherited refresh from closing the open list. The lock ends with this block, so
    // the CloseUp below can work.
    Edit->SetLockCloseList(true);
    ScopeExit Unlock([Edit] { Edit->SetLockCloseList(false); });
    inherited::InvalidateEditor();
  }
  // A list the refreshed cell no longer offers, or without its editor,
  // closes as any list does.
  TWinControl* Offered = Edit->ActiveList();
  if (Edit->Visible() && Offered == Shown)
    return;
  // The list that is really open is made active for the moment of closing, then the one the
  // refreshed cell offers takes its place.
  Edit->SetActiveList(Shown);
  Edit->CloseUp(false);
  Edit->SetActiveList(Offered);
}

bool TCustomDBAxisGridEh::InplaceEditorVisible() const
{
  return InplaceEditor() && InplaceEditor()->Visible();
}

void TCustomDBAxisGridEh::ResetTimer(Integer Interval)
{
  // A running timer with the same interval is left alone, so its count does not start over. With
  // 100 running, a call for 100 changes nothing, while a call for 50 stops it and starts a new
  // one.
  if (FTimerActive && Interval != FTimerInterval)
    StopTimer();
  if (!FTimerActive)
    SetGridTimer(true, Interval);
  // Stored after StopTimer, which sets the interval to -1.
  FTimerInterval = Interval;
  FTimerActive = true;
}

void TCustomDBAxisGridEh::StopTimer()
{
  if (!FTimerActive)
    return;
  SetGridTimer(false, 0);
  FTimerActive = false;
  FTimerInterval = -1;
}

// --- The in-place editor's holder.

bool TCustomDBAxisGridEh::InplaceEditCanModify(TControl* Control)
{
  (void)Control;
  return true;
}

void TCustomDBAxisGridEh::GetMouseDownInfo(TPoint& Pos, LongInt& Time)
{
  Pos = ClientToScreen(FDownMousePos);
  Time = FDownMouseMessageTime;
  // The time is handed out once: a second call gets 0 until MouseDown records another press, so
  // one press is not used twice.
  FDownMouseMessageTime = 0;
}

void TCustomDBAxisGridEh::InplaceEditWndProc(TControl* Control, TMessage& Message)
{
  (void)Control;
  (void)Message;
}

void TCustomDBAxisGridEh::InplaceEditKeyDown(TControl* Control, Word& Key, TShiftState Shift)
{
  (void)Control;
  (void)Key;
  (void)Shift;
}

void TCustomDBAxisGridEh::InplaceEditKeyPress(TControl* Control, QChar& Key)
{
  (void)Control;
  (void)Key;
}

void TCustomDBAxisGridEh::InplaceEditKeyUp(TControl* Control, Word& Key, TShiftState Shift)
{
  (void)Control;
  (void)Key;
  (void)Shift;
}

void TCustomDBAxisGridEh::InternalSetFocus(TControl* Control)
{
  // A control that is not a TWinControl reaches the inherited method as null.
  inherited::InternalSetFocus(dynamic_cast<TWinControl*>(Control));
}

void TCustomDBAxisGridEh::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
  // Recorded before the inherited handling, so an editor opened by this press can already ask
  // GetMouseDownInfo.
  FDownMousePos = TPoint(X, Y);
  FDownMouseMessageTime = Integer(GetTickCount());
  inherited::MouseDown(Button, Shift, X, Y);
}

void TCustomDBAxisGridEh::MouseMove(TShiftState Shift, Integer X, Integer Y)
{
  FMoveMousePos = TPoint(X, Y);
  inherited::MouseMove(Shift, X, Y);
}

// --- Bars and fields.

TAxisBarEh* TCustomDBAxisGridEh::FindFieldColumn(const String& FieldName) const
{
  // Names are compared without regard to case, and the first match wins.
  for (Integer I = 0; I < FAxisBars->Count(); ++I)
    if (AnsiCompareText(FAxisBars->AxisBar(I)->FieldName(), FieldName) == 0)
      return FAxisBars->AxisBar(I);
  return nullptr;
}

TAxisBarEh* TCustomDBAxisGridEh::GetFieldAxisBars(const String& FieldName) const
{
  // The strict form of FindFieldColumn: a name without a bar raises instead of giving null.
  TAxisBarEh* Bar = FindFieldColumn(FieldName);
  if (!Bar)
    throw EInvalidGridOperationEh(Format(GridLibLanguageConsts()->FieldNameNotFound(), {Variant(FieldName)}));
  return Bar;
}

bool TCustomDBAxisGridEh::ValidFieldIndex(Integer FieldIndex) const
{
  // False for a position outside the map and for a sparse entry whose name matched no field.
  return FDataLink->GetMappedFieldIndex(FieldIndex) >= 0;
}

bool TCustomDBAxisGridEh::DataSetActive() const
{
  return FDataLink->Active() && FDataLink->DataSet() && FDataLink->DataSet()->Active();
}

// --- Layout locks.

void TCustomDBAxisGridEh::BeginUpdateLock()
{
  // Cleared by the outermost lock alone; an inner one must not forget a layout already asked for.
  if (FUpdateLock == 0)
    FLayoutChangedInUpdateLock = false;
  ++FUpdateLock;
}

void TCustomDBAxisGridEh::EndUpdateLock()
{
  if (FUpdateLock > 0)
    --FUpdateLock;
  // The last lock to go runs the layout that was put off, once, however many times it was asked
  // for in between.
  if (FUpdateLock > 0 || !FLayoutChangedInUpdateLock || IsDestroying())
    return;
  ScopeExit Done([&] { FLayoutChangedInUpdateLock = false; });
  LayoutChanged();
}

void TCustomDBAxisGridEh::BeginLayout()
{
  // A layout lock holds an update lock too, so LayoutChanged calls made during the layout are
  // noted and not run inside it.
  BeginUpdateLock();
  if (FLayoutLock == 0)
    FAxisBars->BeginUpdate();
  ++FLayoutLock;
}

bool TCustomDBAxisGridEh::AcquireLayoutLock()
{
  // Either lock held, even by this grid's own outer call, means the caller must put its layout
  // off.
  if (FUpdateLock != 0 || FLayoutLock != 0)
    return false;
  BeginLayout();
  return true;
}

void TCustomDBAxisGridEh::EndLayout()
{
  if (FLayoutLock == 0)
    return;
  // The locks close whatever the layout does.
  auto Close = [this] {
    // The bars end their update while the locks are still held, so a LayoutChanged this brings is
    // merely noted. The note is then cleared, since the pass just done covers it; otherwise
    // EndUpdateLock could start another.
    if (FLayoutLock == 1) {
      FAxisBars->EndUpdate();
      FLayoutChangedInUpdateLock = false;
    }
    --FLayoutLock;
    EndUpdateLock();
    if (!IsDestroying())
      UpdateBoundaries();
  };
  try {
    // The layout runs at the outermost level, with the lock still held; inner calls just count
    // down.
    if (FLayoutLock == 1)
      InternalLayout();
  } catch (...) {
    // A second failure while closing is swallowed, so the caller gets the exception that broke the
    // layout.
    try {
      Close();
    } catch (...) {
    }
    throw;
  }
  Close();
}

void TCustomDBAxisGridEh::CancelLayout()
{
  if (FLayoutLock == 0)
    return;
  // Gives the lock back without running InternalLayout here. A layout noted in the meantime is
  // kept, and EndUpdateLock may run it; AbandonLayout is the way to avoid that.
  if (FLayoutLock == 1)
    FAxisBars->EndUpdate();
  --FLayoutLock;
  EndUpdateLock();
}

void TCustomDBAxisGridEh::AbandonLayout()
{
  // A count of 1 means CancelLayout is about to release the last lock, which would run the noted
  // layout at once. It is posted as a message instead. At 2 the note stays for whoever holds the
  // outer lock.
  if (FUpdateLock == 1 && FLayoutChangedInUpdateLock) {
    FLayoutChangedInUpdateLock = false;
    PostDeferredLayout();
  }
  CancelLayout();
}

void TCustomDBAxisGridEh::LayoutChanged()
{
  // With no lock held the layout is done before this returns; under an update lock it is noted for
  // EndUpdateLock.
  InvalidatePlaceBoxes();
  if (AcquireLayoutLock())
    EndLayout();
  else if (FUpdateLock > 0)
    FLayoutChangedInUpdateLock = true;
}

void TCustomDBAxisGridEh::PostDeferredLayout()
{
  if (!HandleAllocated())
    return;
  TMsg Msg;
  // The queue is looked at without removing anything, so repeated requests leave a single message
  // waiting.
  if (!PeekMessage(Msg, Handle(), WM_DEFERREDLAYOUTEH, WM_DEFERREDLAYOUTEH, PM_NOREMOVE | PM_QS_POSTMESSAGE))
    PostMessage(Handle(), WM_DEFERREDLAYOUTEH, WPARAM(GetOpenPopupListbox()), 0);
}

void TCustomDBAxisGridEh::EndLayoutDeferred()
{
  // The request is posted before the lock goes, so a layout is on its way by the time others can
  // take the lock.
  PostDeferredLayout();
  CancelLayout();
}

void TCustomDBAxisGridEh::WndProc(TMessage& Message)
{
  if (Message.Msg == WM_DEFERREDLAYOUTEH) {
    // Locks held by someone else stay theirs: only ask again later.
    if (AcquireLayoutLock())
      EndLayout();
    else
      PostDeferredLayout();
    return;
  }
  if (WindowMessage(Message))
    return;
  inherited::WndProc(Message);
}

void TCustomDBAxisGridEh::Loaded()
{
  // Must come first: InternalLayout does nothing while the grid still counts as loading.
  inherited::Loaded();
  LayoutChanged();
  EndLayoutDeferred();
}

// --- Layout.

void TCustomDBAxisGridEh::InternalLayout()
{
  if (IsLoading() || IsDestroying())
    return;
  // The deferred layout this pass makes unneeded; looking for it must not
  // run the event loop (another grid on the same data would paint in the
  // middle of a change of the data).
  if (HandleAllocated())
    RemovePendingMessage(Handle(), WM_DEFERREDLAYOUTEH, PM_QS_POSTMESSAGE);
  LockPaint();
  ScopeExit Unlock([&] { UnlockPaint(); });
  DeleteNonStoredBarsAfterStored();
  // The map is filled from nothing on each pass because its entries are field indexes, which may
  // have shifted. With an inactive link it stays empty.
  FDataLink->ClearMapping();
  if (FDataLink->Active())
    DefineFieldMap();
  // Customised bars are kept and bound to fields by name; default bars are made, moved or deleted
  // to follow the fields.
  if (FAxisBars->State() == csCustomized)
    BindAxisBars();
  else
    LayoutDefaultBars();
  // Emptied because the pass may have deleted bars this list still names.
  FVisibleAxisBars->Clear();
}

// Bars the user added after bars made from the fields replace those.
void TCustomDBAxisGridEh::DeleteNonStoredBarsAfterStored()
{
  bool SeenDefault = false;
  // Order decides: a default bar followed by a stored one leaves just the stored one, while a
  // stored bar followed by a default one is left as it is.
  for (Integer I = 0; I < FAxisBars->Count(); ++I) {
    if (!FAxisBars->AxisBar(I)->Stored()) {
      SeenDefault = true;
      continue;
    }
    if (!SeenDefault)
      continue;
    // Runs backwards so that a deletion does not shift the bars still to be checked.
    for (Integer J = FAxisBars->Count() - 1; J >= 0; --J)
      if (!FAxisBars->AxisBar(J)->Stored())
        FAxisBars->Delete(J);
    return;
  }
}

bool TCustomDBAxisGridEh::HasFieldInMap(TField* Field) const
{
  for (Integer I = 0; I < FDataLink->FieldCount(); ++I)
    if (FDataLink->GetFields(I) == Field)
      return true;
  return false;
}

void TCustomDBAxisGridEh::LayoutDefaultBars()
{
  // With usable fields, bars whose field is still mapped survive together with their settings;
  // otherwise the whole set is dropped.
  if (FDataLink->Active() || !FDataLink->DefaultFields()) {
    for (Integer I = FAxisBars->Count() - 1; I >= 0; --I) {
      TField* F = FAxisBars->AxisBar(I)->Field();
      // The null test comes first, because a map entry without a field also reads as null and
      // would match in HasFieldInMap.
      if (!F || !HasFieldInMap(F))
        FAxisBars->Delete(I);
    }
  } else {
    FAxisBars->Clear();
  }

  if (!FAxisBars->IsDefaultState()) {
    // Outside the default state the bars are either made anew, one for each map entry, or kept as
    // they are with at least one present.
    if (!FAxisBars->KeepExistingBars()) {
      FAxisBars->Clear();
      for (Integer I = 0; I < FDataLink->FieldCount(); ++I)
        FAxisBars->AddDefaultBar()->SetField(FDataLink->GetFields(I));
    } else if (FAxisBars->Count() == 0) {
      FAxisBars->AddDefaultBar();
    }
    return;
  }
  Integer N = FDataLink->FieldCount();
  // A grid with neither fields nor bars still gets one blank bar.
  if (N == 0 && FAxisBars->Count() == 0)
    N = 1;
  for (Integer I = 0; I < N; ++I) {
    TField* F = FDataLink->GetFields(I);
    TAxisBarEh* Bar = nullptr;
    if (F) {
      for (Integer J = I; J < FAxisBars->Count() && !Bar; ++J)
        if (FAxisBars->AxisBar(J)->Field() == F)
          Bar = FAxisBars->AxisBar(J);
      if (!Bar) {
        Bar = FAxisBars->AddDefaultBar();
        Bar->SetField(F);
      }
    } else {
      Bar = FAxisBars->AddDefaultBar();
    }
    Bar->SetIndex(I);
  }
}

void TCustomDBAxisGridEh::DetachEditorFromBars()
{
  // Tells the editor to forget each bar before the bars are freed. FAxisBars is tested in the
  // loop, as it may not exist.
  if (auto* Edit = dynamic_cast<TDBAxisGridInplaceEdit*>(InplaceEditor()))
    for (Integer I = 0; FAxisBars && I < FAxisBars->Count(); ++I)
      Edit->AxisBarGone(FAxisBars->AxisBar(I));
}

void TCustomDBAxisGridEh::DefineFieldMap()
{
  if (FAxisBars->State() == csCustomized) {
    // One entry for each bar, in the same order, so a bar's index is also its map index; a name
    // without a field gives -1 and does not raise.
    FDataLink->SetSparseMap(true);
    for (Integer I = 0; I < FAxisBars->Count(); ++I)
      FDataLink->AddMapping(FAxisBars->AxisBar(I)->FieldName());
    return;
  }
  // Hidden fields are left out, so map positions and dataset indexes can differ: with the middle
  // one of three fields hidden the map holds 0 and 2. The dataset must exist here, which
  // InternalLayout ensures by calling this for an active link.
  FDataLink->SetSparseMap(false);
  TFields* DataSetFields = FDataLink->DataSet()->Fields();
  for (Integer I = 0; I < DataSetFields->Count(); ++I)
    if (DataSetFields->Fields(I)->Visible())
      FDataLink->AddMapping(DataSetFields->Fields(I)->FieldName());
}

void TCustomDBAxisGridEh::BindAxisBars()
{
  // A closed dataset with fields of its own still has something to bind to; with default fields
  // the bars are unbound instead.
  const bool Bind = FDataLink->Active() || !FDataLink->DefaultFields();
  for (Integer I = 0; I < FAxisBars->Count(); ++I) {
    TAxisBarEh* Bar = FAxisBars->AxisBar(I);
    if (Bind)
      Bar->BindField();
    else
      Bar->SetField(nullptr);
  }
}

// --- Data notifications.

void TCustomDBAxisGridEh::LinkActive(bool Value)
{
  if (IsDestroying())
    return;
  // The editor is hidden before the layout changes the bars under it, and shown again below once
  // they are bound.
  if (!Value)
    HideEditor();
  LayoutChanged();
  if (Value && IsDataEditorMode() && Options().Contains(goAlwaysShowEditorEh))
    ShowEditor();
  if (!IsLoading())
    FAxisBars->ActiveChanged();
}

void TCustomDBAxisGridEh::EditingChanged()
{
  if (IsDestroying() || !DataSource() || !DataSource()->DataSet())
    return;
  TDataSet* DS = DataSource()->DataSet();
  // Only a record posted or cancelled from edit state changed the bars' values.
  if (DS->State() != dsBrowse || FDataLink->LastDataSetState() != dsEdit)
    return;
  // A null field tells the bar that the whole record changed.
  for (Integer I = 0; I < FAxisBars->Count(); ++I)
    FAxisBars->AxisBar(I)->RecordDataChanged(nullptr);
}

void TCustomDBAxisGridEh::RecordChanged(TField* Field)
{
  if (!HandleAllocated())
    return;
  // A change of one field repaints just the current row, and only when a bar shows it; a change of
  // the whole record repaints the grid.
  if (Field) {
    for (Integer I = 0; I < FAxisBars->Count(); ++I)
      FAxisBars->AxisBar(I)->RecordDataChanged(Field);
    for (Integer I = 0; I < FAxisBars->Count(); ++I)
      if (FAxisBars->AxisBar(I)->Field() == Field)
        InvalidateRow(Row());
  } else {
    Invalidate();
  }
  TField* Selected = SelectedField();
  // The rest concerns the text in the editor, so a change in another field ends here.
  if (!Selected || (Field && Field != Selected))
    return;
  TAxisBarEh* Bar = FAxisBars->AxisBar(SelectedIndex());
  String Text;
  if (FDrawMemoText && IsMemoType(Selected->DataType())) {
    Text = Selected->AsString();
    // Pairs are reduced to a single line feed before being widened again, so an existing pair is
    // not doubled: both kinds of line end come out as a carriage return and a line feed.
    Text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    Text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  } else if (Bar->GetBarType() == ctKeyPickList) {
    Text = Bar->DisplayText();
  } else {
    Text = Bar->EditText();
  }
  // When the text is what the editor already has, it is left alone, and so are its caret and
  // selection.
  if (Text == FEditText)
    return;
  InvalidateEditor();
  if (InplaceEditor())
    InplaceEditor()->Deselect();
}

// --- Edit rules.

bool TCustomDBAxisGridEh::CanEditShow()
{
  // During a layout the bars may be unbound or about to be deleted, so no editor may open on them.
  if (FLayoutLock > 0 || !inherited::CanEditShow())
    return false;
  const Integer Index = SelectedIndex();
  if (Index < 0 || Index >= FAxisBars->Count() || !FDataLink->Active())
    return false;
  return FAxisBars->AxisBar(Index)->ActualTextEditing();
}

bool TCustomDBAxisGridEh::CanEditAcceptKey(QChar Key)
{
  const Integer Index = SelectedIndex();
  if (Index < 0 || Index >= FAxisBars->Count())
    return true;
  TAxisBarEh* Bar = FAxisBars->AxisBar(Index);
  bool ReadOnlyStated = false;
  const bool Stated = EditorReadOnlyStated(ReadOnlyStated);
  // Without data or a field, typing is taken only when a cell event has stated that the editor is
  // writable.
  if (!FDataLink->Active() || !Bar->Field())
    return Stated && !ReadOnlyStated;
  if (Stated && ReadOnlyStated)
    return false;
  return Bar->CanEditAcceptKey(Key);
}

// On false ReadOnly keeps the value it came with, so callers look at the result first.
bool TCustomDBAxisGridEh::EditorReadOnlyStated(bool& ReadOnly)
{
  // Only a visible editor whose state a cell event set has one.
  auto* Edit = dynamic_cast<TDBAxisGridInplaceEdit*>(InplaceEditor());
  if (!Edit || !Edit->Visible() || !Edit->ReadOnlyStored())
    return false;
  ReadOnly = Edit->ReadOnly();
  return true;
}

// More than a question: on the way to its answer this can put the dataset into edit state and mark
// the link modified, which is what later makes the link's UpdateData write the text.
bool TCustomDBAxisGridEh::CanEditModifyData()
{
  // The grid, the link and the dataset decide before anything that could
  // put the dataset into edit state.
  if (FReadOnly || !FDataLink->Active() || FDataLink->ReadOnly())
    return false;
  const Integer Index = SelectedIndex();
  if (Index < 0 || Index >= FAxisBars->Count())
    return false;
  TAxisBarEh* Bar = FAxisBars->AxisBar(Index);

  // A cell event's stated editor state decides before the field does, but
  // a writable one still needs a field that can take the text.
  bool ReadOnlyStated = false;
  if (EditorReadOnlyStated(ReadOnlyStated)) {
    // A dataset that refuses edit state refuses the key as well.
    if (ReadOnlyStated || !FDataLink->Edit())
      return false;
    FDataLink->Modified();
  }

  bool Result;
  if (Bar->LookupActiveEh()) {
    Result = Bar->LookupKeyFieldsCanModifyEh();
  } else {
    TField* F = Bar->Field();
    // A blob takes typed text through its OnSetText handler, or directly when it is a memo that
    // the grid draws as text.
    Result = F && FieldCanModifyEh(F) &&
             (!F->IsBlob() || F->OnSetText || (FDrawMemoText && IsMemoType(F->DataType())));
  }
  if (Result && !Bar->ReadOnly() && Bar->TextEditing() && Bar->CanModify(false)) {
    FDataLink->Edit();
    // Edit may be turned down, so the state is read back before the link is marked as modified.
    Result = FDataLink->Editing();
    if (Result)
      FDataLink->Modified();
  }
  return Result;
}

bool TCustomDBAxisGridEh::CanEditByAllowedOperations()
{
  if (!FDataLink->Active() || !FDataLink->DataSet())
    return false;
  TDataSet* DS = FDataLink->DataSet();
  // A record being inserted may be filled in even without the update right. In an empty dataset
  // typing would have to create a record, so insert or append must also be allowed: with update
  // alone the answer is false.
  return (FAllowedOperations.Contains(alopUpdateEh) || DS->State() == dsInsert) &&
         (!DS->IsEmpty() || FAllowedOperations.Contains(alopInsertEh) || FAllowedOperations.Contains(alopAppendEh));
}

Integer TCustomDBAxisGridEh::GetEditLimit()
{
  const Integer Index = SelectedIndex();
  TField* F = SelectedField();
  // 0 means no limit. A bar with a key list shows list texts, which the field's size says nothing
  // about. Index is valid whenever F is, as SelectedField has checked it.
  if (!F || FAxisBars->AxisBar(Index)->HasKeyList())
    return 0;
  return F->DataType() == ftString || F->DataType() == ftWideString ? F->Size() : 0;
}

// --- Write-back.

// A text typed into a lookup cell that its list lacks: the bar's handler
// may add the row; the key of the row it added is the one written.
// False when the handler freed the bar.
static bool TakeNotInListEh(TAxisBarEh* Bar, const String& Text, Variant& KeyValue)
{
  TDataSet* List = Bar->GetDropDownListDataSet();
  TDBLookupDataEh* Lookup = Bar->LookupParams();
  // Without an open list there is nothing to look in, and the caller goes on with the key it has.
  if (!List || !Lookup || !List->Active())
    return true;
  const String DisplayField = Lookup->LookupDisplayFieldName();
  // A text the list does have needs no handler; KeyValue is left as it was.
  if (List->Locate(DisplayField, Variant(Text), TLocateOptions{loCaseInsensitive}))
    return true;
  bool Accept = false;
  TCustomDBAxisGridEh* G = Bar->Grid();
  // After a false answer neither Bar nor Lookup may be touched, hence the immediate return.
  if (!RaiseEvent(G ? G->EventHolds(Bar) : TEventHolds(Bar), Bar->OnNotInList, Bar, Text, Accept))
    return false;
  // The row is looked up again because the handler may have moved the list; the key fields are
  // then read from the row found. An accepted text that still has no row leaves KeyValue
  // unchanged.
  if (Accept && LocateLookupTextEh(List, DisplayField, Text))
    KeyValue = GetFieldsValueEh(Lookup->LookupKeyFields());
  return true;
}

void TCustomDBAxisGridEh::UpdateData()
{
  const Integer Index = SelectedIndex();
  if (Index < 0 || Index >= FAxisBars->Count())
    return;
  TAxisBarEh* Bar = FAxisBars->AxisBar(Index);
  if (Bar->LookupActiveEh()) {
    // The handler is asked only for a non-empty text without a key; an empty text goes on with its
    // null key.
    if (VarIsNull(FEditKeyValue) && !FEditText.isEmpty() && Bar->OnNotInList &&
        !TakeNotInListEh(Bar, FEditText, FEditKeyValue))
      return;
    // A lookup is written through its key fields, so the dataset is put into edit state only when
    // those can be changed.
    if (Bar->LookupKeyFieldsCanModifyEh()) {
      FDataLink->Edit();
      Bar->UpdateDataValue(FEditText, FEditKeyValue, false);
    }
    return;
  }
  // A bar without a field still receives the text as its value.
  if (!SelectedField()) {
    Bar->UpdateDataValue(FEditText, Variant(FEditText), true);
    return;
  }
  switch (Bar->GetBarType()) {
  case ctPickList:
    if (Bar->OnNotInList && Bar->LocatePickList(FEditText, false) == -1) {
      bool Accept = false;
      // False means the handler freed the bar, so the write below must not be reached.
      if (!RaiseEvent(EventHolds(Bar), Bar->OnNotInList, Bar, FEditText, Accept))
        return;
    }
    Bar->UpdateDataValue(FEditText, Variant(FEditText), true);
    return;
  case ctKeyPickList:
    // The key chosen in the list is the value here; the typed text goes along beside it.
    Bar->UpdateDataValue(FEditText, FEditKeyValue, false);
    return;
  default:
    Bar->UpdateDataValue(FEditText, Variant(FEditText), true);
    return;
  }
}

// --- Component removal.

void TCustomDBAxisGridEh::Notification(TComponent* AComponent, TOperation Operation)
{
  inherited::Notification(AComponent, Operation);
  // Removals can arrive while the bars do not exist, as the destructor frees them before the base
  // class is done.
  if (Operation != opRemove || !FAxisBars)
    return;
  // The bars keep plain pointers, and several may share one menu, image list or list source, so
  // the search does not stop at the first match.
  for (Integer I = 0; I < FAxisBars->Count(); ++I) {
    TAxisBarEh* Bar = FAxisBars->AxisBar(I);
    if (Bar->FPopupMenu == AComponent)
      Bar->FPopupMenu = nullptr;
    if (Bar->Title()->PopupMenu() == AComponent)
      Bar->Title()->SetPopupMenu(nullptr);
    if (Bar->FImageList == AComponent)
      Bar->FImageList = nullptr;
    if (Bar->DropDownBox()->ListSource() == AComponent)
      Bar->DropDownBox()->SetListSource(nullptr);
  }
  if (FDataLink && AComponent == DataSource())
    SetDataSource(nullptr);
  // Called for whatever component is removed; one that no bar is bound to changes nothing.
  if (FDataLink)
    FieldRemoved(AComponent);
}

// A field being freed is no longer a TField here: it is known by address
// only, and its dataset is the link's.
void TCustomDBAxisGridEh::FieldRemoved(TComponent* Field)
{
  // The bar's pointer is converted to TComponent and the addresses compared, which asks nothing of
  // the object being freed.
  auto BoundTo = [Field](TAxisBarEh* Bar) { return Bar->FField && static_cast<TComponent*>(Bar->FField) == Field; };
  TDataSet* DS = FDataLink->DataSet();
  bool Relayout = false;
  for (Integer I = 0; I < FAxisBars->Count(); ++I) {
    TAxisBarEh* Bar = FAxisBars->AxisBar(I);
    if (!BoundTo(Bar))
      continue;
    // With the dataset's controls off the pointer is cleared directly, without a layout; the other
    // bars are handled together below.
    if (DS && DS->ControlsDisabled())
      Bar->FField = nullptr;
    else
      Relayout = true;
  }
  if (!Relayout)
    return;
  // The lock gathers the changes from several SetField calls into one layout.
  BeginLayout();
  for (Integer I = 0; I < FAxisBars->Count(); ++I)
    if (BoundTo(FAxisBars->AxisBar(I)))
      FAxisBars->AxisBar(I)->SetField(nullptr);
  // Without a dataset, or with its controls off by now, the layout is posted for later; otherwise
  // it runs before the field is gone, with no bar bound to it any more.
  if (!DS || DS->ControlsDisabled())
    EndLayoutDeferred();
  else
    EndLayout();
}
