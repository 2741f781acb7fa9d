// DBAxisGridsEhInplaceDropDown.cpp: the grid editor's drop-downs (pick list,
// data grid box, calendar, calculator), how they close by key, mouse and
// focus, and the most-recently-used list under the editor.
#include "gridlib/axisgrid/DBAxisGridsEh.h"

#include "gridlib/axisgrid/DBLookupUtilsEh.h"
#include "gridlib/editors/CalculatorEh.h"
#include "gridlib/editors/DateTimeCalendarPickersEh.h"
#include "gridlib/editors/DropDownFormEh.h"
#include "gridlib/foundation/GridPlatformEh.h"
#include "platform/gui/Windows.h"
#include "platform/rtl/HeldObjects.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/TextValues.h"

#include <algorithm>

namespace {

// A function-local static exists from its first use, so a unit that registers its factory from a
// static initializer never meets an unconstructed one.
TPopupDataGridBoxFactoryEh& BoxFactory()
{
  static TPopupDataGridBoxFactoryEh Factory;
  return Factory;
}


// The dataset a lookup or data-list bar drops down, when it is open.
TDataSet* DropDownListDataSetOf(TAxisBarEh* Bar)
{
  // A list that is set but whose dataset is inactive counts as no list at all. DropDown relies on
  // this null to leave the data grid box closed.
  TDataSet* DS = nullptr;
  if (Bar->GetBarType() == ctDataList) {
    TDataSource* Source = Bar->DropDownBox()->ListSource();
    DS = Source ? Source->DataSet() : nullptr;
  } else if (Bar->LookupParams()) {
    DS = Bar->LookupParams()->LookupDataSet();
  }
  return DS && DS->Active() ? DS : nullptr;
}

// A drop-down form still waiting for its end.
TCustomDropDownFormEh* PendingDropDownForm(TWinControl* List)
{
  // The callback marks a form as still pending. Closing code asks here first, so that a form which
  // has already ended is not ended a second time.
  auto* Form = dynamic_cast<TCustomDropDownFormEh*>(List);
  return Form && Form->CallbackProc() ? Form : nullptr;
}

// Climbs from Control through its parents, so Control counts as inside itself. A null Outer or a
// null Control gives false, which callers treat as "elsewhere".
bool IsInsideControl(TWinControl* Outer, TControl* Control)
{
  if (!Outer)
    return false;
  // Graphic controls too: the editor's buttons are no windows.
  for (TControl* C = Control; C; C = C->Parent())
    if (C == Outer)
      return true;
  return false;
}

// Null, empty, text and other variant types are refused, so AcceptCalculatorChoice leaves the cell
// alone unless the calculator hands back a real number.
bool IsCalculatorValue(const Variant& V)
{
  switch (VarType(V)) {
  case varSmallint: case varInteger: case varSingle: case varDouble: case varCurrency:
    return true;
  default:
    return false;
  }
}

} // namespace

// ---------------------------------------------------------------------------
// The data grid box factory.

void SetPopupDataGridBoxFactoryEh(TPopupDataGridBoxFactoryEh Factory) { BoxFactory() = std::move(Factory); }

// Returns null when no factory is set or when the form it made lacks IPopupDataGridBoxEh. Such a
// form is deleted here, so a non-null result can be cast without a check, as GetDataListBox does.
TCustomForm* CreatePopupDataGridBoxEh(TComponent* Owner)
{
  if (!BoxFactory())
    return nullptr;
  TCustomForm* Box = BoxFactory()(Owner);
  if (Box && !dynamic_cast<IPopupDataGridBoxEh*>(Box)) {
    delete Box;
    return nullptr;
  }
  return Box;
}

IPopupDataGridBoxEh* PopupDataGridBoxOf(TWinControl* Control) { return dynamic_cast<IPopupDataGridBoxEh*>(Control); }

// The box is made on first request and kept. A failed creation leaves the field null, so the next
// call tries again, for instance after a factory has been registered.
TCustomForm* TAxisBarEh::GetDataListBox()
{
  if (FDataListBox)
    return FDataListBox;
  FDataListBox = CreatePopupDataGridBoxEh(nullptr);
  if (FDataListBox) {
    FDataListBox->SetName(QStringLiteral("DropDownBox"));
    PopupDataGridBoxOf(FDataListBox)->SetAxisBarOwner(FDropDownBox.get());
  }
  return FDataListBox;
}

// Merely asking for the grid creates the box. The result is null when no box can be made.
TCustomDBAxisGridEh* TAxisBarEh::GetLookupGrid()
{
  TCustomForm* Box = GetDataListBox();
  IPopupDataGridBoxEh* Intf = Box ? PopupDataGridBoxOf(Box) : nullptr;
  return Intf ? Intf->InnerGrid() : nullptr;
}

// Once a box exists its own options are the answer; the stored copy only serves while none can be
// created.
TDBLookupGridEhOptions TAxisBarEh::GetLookupGridOptions()
{
  TCustomForm* Box = GetDataListBox();
  IPopupDataGridBoxEh* Intf = Box ? PopupDataGridBoxOf(Box) : nullptr;
  return Intf ? Intf->LookupOptions() : FLookupGridOptions;
}

void TAxisBarEh::SetLookupGridOptions(TDBLookupGridEhOptions Value)
{
  // Stored before the box is requested, so the getter still returns the value when there is no box
  // to pass it to.
  FLookupGridOptions = Value;
  TCustomForm* Box = GetDataListBox();
  if (IPopupDataGridBoxEh* Intf = Box ? PopupDataGridBoxOf(Box) : nullptr)
    Intf->SetLookupOptions(Value);
}

// ---------------------------------------------------------------------------
// Opening.

void TDBAxisGridInplaceEdit::DropDown()
{
  // Prepares the width common to the lists, lets the method for the active list fill, place and
  // show it, then records the open state. Nothing happens when a list is already open or when the
  // list, grid or bar is missing.
  TCustomDBAxisGridEh* G = GetGrid();
  TAxisBarEh* Column = GetAxisBar();
  if (FListVisible || !FActiveList || !G || !Column)
    return;
  TWinControl* List = FActiveList;
  // Box stays null for every list but the data grid box, and the tests below use it to tell the
  // two apart.
  IPopupDataGridBoxEh* Box = List == FDataList ? PopupDataGridBoxOf(List) : nullptr;
  TDataSet* ListDataSet = Box ? DropDownListDataSetOf(Column) : nullptr;
  if (List == FDataList && !ListDataSet)
    return;
  List->HandleNeeded();
  // The calendar and the calculator keep the size of their own layout.
  if (Box || List == FPickList)
    List->SetWidth(Width());
  // Reset on each opening; only DropDownCalendar can raise it again, when its picker asks for the
  // focus.
  FVisibleListWantFocus = false;
  const Integer Align = Integer(GetGrid()->UseRightToLeftAlignment() ? taRightJustify : taLeftJustify);
  if (Box) {
    DropDownDataGrid(G, Column, Box, ListDataSet, Align);
  } else if (List == FPopupMonthCalendar) {
    // False also means that the calendar ended while it was being shown. CloseUp has then already
    // reset the state, and going on would mark a closed list as open.
    if (!DropDownCalendar(Column, Align))
      return;
  } else if (List == FPopupCalculator) {
    DropDownCalculator(G, Align);
  } else if (List == FPickList) {
    DropDownPickList(Column, Align);
  } else {
    return;
  }
  // The most-recently-used list drops down from the same editor, so it gives way without taking
  // its selected item.
  if (FMRUList && FMRUList->DroppedDown())
    MRUListCloseUp(false);
  FListVisible = true;
  Invalidate();
  // Unless the list wants the keys itself, the edit control gets the focus, so typing goes on in
  // the cell while the list is open.
  if (!FVisibleListWantFocus && !Focused())
    G->InternalSetFocus(EditCoreControl());
  SetFirstButtonDown(true);
  FDroppedDown = true;
}

void TDBAxisGridInplaceEdit::DropDownDataGrid(TCustomDBAxisGridEh* G, TAxisBarEh* Column, IPopupDataGridBoxEh* Box,
                                              TDataSet* ListDataSet, Integer Align)
{
  TWinControl* List = Box->BoxControl();
  Box->StartInitSize();
  {
    // Runs on leaving the block, even by an exception, so the box is never left in its initial
    // sizing state.
    ScopeExit Sized([Box] { Box->StopInitSize(); });
    List->SetColor(Color());
    List->SetFont(Font());
    Box->SetSpecRow(Column->DropDownSpecRow());
    Integer Rows = Column->DropDownRows();
    // Only a sequenced dataset's record count is used. With 7 drop-down rows, 3 records shrink the
    // box to 3 rows, while an empty or unsequenced dataset keeps 7.
    const Integer Records = ListDataSet->IsSequenced() ? ListDataSet->RecordCount() : 0;
    if (Records >= 1 && Records < Rows)
      Rows = Records;
    Box->SetRowCount(Rows);
    Box->SetShowTitles(Column->DropDownShowTitles());
    FLookupSource->SetDataSet(ListDataSet);
    // A lookup bar stores one field and shows another, so key and list fields come from its lookup
    // settings. For a data list the list field serves as the key too, and extra list fields only
    // change what is shown.
    if (IsLookupEditStyleEh(FEditStyle) && FEditStyle != esDataList && FEditStyle != esAltDataList) {
      Box->SetKeyField(Column->LookupParams()->LookupKeyFieldNames());
      Box->SetListFieldIndex(0);
      Box->SetListField(Column->LookupDisplayFields().isEmpty() ? Column->LookupParams()->LookupDisplayFieldName()
                                                                : Column->LookupDisplayFields());
    } else {
      const String ListField = Column->GetDropDownBoxListField();
      Box->SetKeyField(ListField);
      Box->SetListFieldIndex(0);
      Box->SetListField(Column->DropDownBox()->ListFieldNames().isEmpty() ? ListField
                                                                          : Column->DropDownBox()->ListFieldNames());
    }
    // Fitting is switched off before the columns are measured, so that the measured widths are the
    // columns' own and not ones stretched to the present box.
    Box->SetAutoFitColWidths(false);
    Box->SetUseMultiTitle(Column->DropDownBox()->UseMultiTitle());
    Box->SetListSource(FLookupSource);
    Integer W = Column->DropDownWidth();
    // A width of -1 fits the columns plus the frame, and other values below 1 mean the editor's
    // width; the result is never narrower than the editor. With an editor of 120, columns of 200
    // and a frame of 4, -1 gives 204, while 0 and 80 both give 120.
    if (W == -1)
      W = Box->GetColumnsWidthToFit() + (List->Width() - List->ClientWidth());
    else if (W < 1)
      W = Width();
    List->SetWidth(std::max(W, Width()));
    Box->SetKeyValue(G->EditKeyValue());
    // Cleared on each opening, so that CloseUp stores the special row's cell texts only if a
    // column was moved during this showing.
    FListColumnMothed = false;
    Box->SetOnColumnMoved([this](TObject*) { FListColumnMothed = true; });
    Box->SetTitleSortMarkerStyle(G->GetSortMarkerStyle());
  }
  List->HandleNeeded();
  Box->SetAutoFitColWidths(false);
  // The height follows the final row count and must be set before the position is worked out,
  // because that calculation is given the list control itself.
  List->SetHeight(Box->CalcAutoHeightForRowCount(Box->RowCount()));
  TPoint P;
  CalcDropDownPosForControlEh(this, List, Align, P);
  List->SetBounds(P.X, P.Y, List->Width(), List->Height());
  ShowPopupWindow(List);
  Box->SetSizeGripAlwaysShow(Column->DropDownSizing());
  Box->SetAutoFitColWidths(true);
  // Cleared last, so that the sizing done here does not pass for the user's. CloseUp writes rows
  // and width back to the bar only when this flag is set.
  Box->SetSizeGripResized(false);
}

bool TDBAxisGridInplaceEdit::DropDownCalendar(TAxisBarEh* Column, Integer Align)
{
  // Returns whether the calendar is still open afterwards, which is what DropDown needs to know
  // before it sets the rest of the open state.
  auto* Picker = dynamic_cast<IPopupDateTimePickerEh*>(FPopupMonthCalendar);
  if (!Picker)
    return false;
  Picker->SetTimeUnits(GetBarDateTimeUnitsEh(Column));
  Picker->SetFont(Font());
  Picker->UpdateSize();
  FVisibleListWantFocus = Picker->WantFocus();
  TField* F = Column->Field();
  // A bar without a field, or one whose field is null, starts the calendar at today.
  const TDateTime Start = !F || F->IsNull() ? Date() : F->AsDateTime();
  TPoint P;
  CalcDropDownPosForControlEh(this, FPopupMonthCalendar, Align, P);
  // Open before the call: a calendar that ends while it shows calls back
  // into a closing that must find it open.
  FListVisible = true;
  FDroppedDown = true;
  try {
    Picker->DropDown(P, [this](TWinControl*, bool Accept) { CloseUp(Accept); }, Start);
  } catch (...) {
    // DropDown never reaches its own bookkeeping when showing fails, so both flags set above are
    // taken back here. Left set, they would make the next DropDown return at once.
    FListVisible = false;
    FDroppedDown = false;
    throw;
  }
  return FListVisible;
}

void TDBAxisGridInplaceEdit::DropDownCalculator(TCustomDBAxisGridEh* G, Integer Align)
{
  auto* Calc = dynamic_cast<IPopupCalculatorEh*>(FPopupCalculator);
  // The cell's number as every box reads it ("1.5" as well as "1,5");
  // text that is no number opens the calculator at 0, as empty text does.
  double Number = 0;
  if (!TextToNumber(Text(), Number))
    Number = 0;
  Calc->SetValue(Variant(Number));
  Calc->SetFlat(G->Flat());
  // The keys go to the calculator: no caret says otherwise.
  if (EditCoreControl()->HandleAllocated())
    HideCaret(EditCoreControl()->Handle());
  // With the caret hidden, a remaining selection would still suggest that typing goes into the
  // cell.
  SetSelLength(0);
  FPopupCalculator->HandleNeeded();
  Calc->SetFlat(G->Flat());
  Calc->SetTextHeight(Variant(GetFontTextHeightEh(nullptr, Font(), true)));
  TPoint P;
  CalcDropDownPosForControlEh(this, FPopupCalculator, Align, P);
  FPopupCalculator->SetBounds(P.X, P.Y, FPopupCalculator->Width(), FPopupCalculator->Height());
  // The calculator reports its own end through this callback, so a result and a cancel both go
  // through the same CloseUp as the other lists.
  Calc->Show(P, [this](TWinControl*, bool Accept) { CloseUp(Accept); });
}

void TDBAxisGridInplaceEdit::DropDownPickList(TAxisBarEh* Column, Integer Align)
{
  TPopupListboxFormEh* List = FPickList;
  List->SetInternalResizing(true);
  // Size changes made while this object lives are marked as internal, and the mark is lifted on
  // every way out.
  ScopeExit Sized([List] { List->SetInternalResizing(false); });
  List->SetColor(Color());
  List->SetFont(Font());
  List->SetItemHeight(List->GetTextHeight());
  TStrings* Items = List->Items();
  Items->BeginUpdate();
  Items->Clear();
  if (Column->HasKeyList()) {
    TStrings* Picks = Column->PickList();
    // Rows and keys are paired by index, so the shorter list sets the count: 5 texts with 3 keys
    // give 3 rows. Every row then has a key, which CloseUp and AcceptPickListChoice rely on when
    // they index the key list by row.
    const Integer N = std::min(Picks->Count(), Column->KeyList()->Count());
    for (Integer I = 0; I < N; ++I)
      Items->AddObject(Picks->Strings(I), Picks->Objects(I));
  } else if (Column->HasPickList()) {
    Items->Assign(Column->PickList());
  }
  Items->EndUpdate();
  // At least one row is shown even when there are no items. With 7 drop-down rows, 20 items give 7
  // rows, 4 items give 4 and none gives 1.
  List->SetRowCount(std::max(std::min(Items->Count(), Column->DropDownRows()), 1));
  if (Column->DropDownWidth() > 0)
    List->SetWidth(Column->DropDownWidth());
  TField* F = Column->Field();
  Integer Selected = -1;
  // With a key list the current row is found by the stored key, otherwise by the editor's text. A
  // null field, or a value not in the list, leaves the list with nothing selected.
  if (F && !F->IsNull())
    Selected = Column->HasKeyList() ? Column->KeyList()->IndexOf(VarToStr(GetGrid()->EditKeyValue()))
                                    : Items->IndexOf(Text());
  List->SetItemIndex(Selected);
  Integer Widest = 0;
  if (TControlCanvas* Canvas = static_cast<TDBAxisGridnplaceEditCoreControl*>(EditCoreControl())->Canvas()) {
    Canvas->Font()->Assign(Font());
    for (Integer I = 0; I < Items->Count(); ++I)
      Widest = std::max(Widest, Canvas->TextWidth(Items->Strings(I)));
  }
  const Integer Frame = List->Width() - List->ClientWidth();
  // The longest text must fit, with 4 pixels to spare. A client width of 96 and a longest text of
  // 130 give 134 plus the frame; a longest text of 60 leaves the width as it was.
  List->SetWidth(std::max(List->ClientWidth(), Widest + 4) + Frame);
  TPoint P;
  CalcDropDownPosForControlEh(this, List, Align, P);
  List->SetBounds(P.X, P.Y, List->Width(), List->Height());
  List->SetMasterFocusControl(EditCoreControl());
  ShowPopupWindow(List);
  List->SetSizeGripResized(false);
}

void TDBAxisGridInplaceEdit::ShowPopupWindow(TWinControl* List)
{
  if (auto* Popup = dynamic_cast<TPopupInactiveFormEh*>(List))
    Popup->Show();
  else
    List->SetVisible(true);
}

void TDBAxisGridInplaceEdit::SetFirstButtonDown(bool Down)
{
  // Holds the first visible button in its pressed look while a list is open. Without such a button
  // there is nothing to do.
  const Integer Index = FirstVisibleButtonIndex();
  if (Index < 0 || !FButtonsBox)
    return;
  const TEditButtonControlList& Controls = FButtonsBox->BtnCtlList();
  if (Index < Integer(Controls.size()) && Controls[Index].EditButtonControl)
    Controls[Index].EditButtonControl->SetAlwaysDown(Down);
}

// ---------------------------------------------------------------------------
// Closing.

void TDBAxisGridInplaceEdit::CloseUp(bool Accept)
{
  // Reads the choice while the list is still filled, hides the list, and only then writes to the
  // record through one of the Accept methods. Both open flags must be set, so a call with nothing
  // open does nothing.
  TCustomDBAxisGridEh* G = GetGrid();
  // While the grid refreshes the cell, the list stays open and usable.
  if (!FListVisible || !FDroppedDown || !G || FLockCloseList)
    return;
  // Without its bar (the bars changed meanwhile) the list only closes.
  TAxisBarEh* Column = GetAxisBar();
  if (!Column)
    Accept = false;
  TWinControl* List = FActiveList;
  // Dropped before anything else is touched. The focus change, the cancelled capture and the
  // closing form below can all call back into CloseUp, and such a call now returns at the guard
  // above.
  FDroppedDown = false;
  // Remembered for TakeClosingPress: the press that closes the list may be on the very button that
  // opens it, and must not open it again.
  FPressClosedList = PressOnFirstButton();
  // The focus leaves the list before it is hidden, so that it ends up in the editor and not
  // wherever the system would send it.
  if (List && IsInsideControl(List, Screen->ActiveControl()) && CanFocus())
    SetFocus();
  SetFirstButtonDown(false);
  if (TControl* Captured = Mouse()->Capture())
    Captured->Perform(WM_CANCELMODE, 0, 0);

  Variant Key = Null;
  bool Selected = false;
  String SelectedText;
  IPopupDataGridBoxEh* Box = List && List == FDataList ? PopupDataGridBoxOf(List) : nullptr;
  if (Box) {
    Key = Box->KeyValue();
    // A choice is either a key found in the list or the special row, which counts only when it is
    // both visible and selected.
    Selected = Box->LocateKey() || (Box->SpecRow() && Box->SpecRow()->Visible() && Box->SpecRow()->Selected());
    // Taken now: the box loses its rows when it lets go of the list below.
    if (Selected)
      SelectedText = Box->SelectedItem();
    if (Column && Box->SizeGripResized()) {
      Column->SetDropDownRows(Box->RowCount());
      Column->SetDropDownWidth(List->Width());
    }
    if (Column && FListColumnMothed && Box->SpecRow())
      Column->DropDownSpecRow()->SetCellsText(Box->SpecRow()->CellsText());
  } else if (List && List == FPopupMonthCalendar) {
    // A calendar that ended by itself is already gone: nothing to cancel.
    if (PendingDropDownForm(List))
      dynamic_cast<IPopupDateTimePickerEh*>(List)->CloseUp();
  } else if (List && List == FPickList) {
    // Without a selected row Key stays Null, and AcceptPickListChoice then leaves the cell
    // unchanged.
    const Integer Index = FPickList->ItemIndex();
    if (Column && Index >= 0)
      Key = Column->HasKeyList() ? Variant(Column->KeyList()->Strings(Index))
                                 : Variant(FPickList->Items()->Strings(Index));
    if (Column && FPickList->SizeGripResized()) {
      // Whole rows only: a client height of 130 with items of 20 is stored as 6 rows. An item
      // height of 0 keeps the old number and avoids a division by zero.
      Column->SetDropDownRows(FPickList->ItemHeight() > 0 ? FPickList->ClientHeight() / FPickList->ItemHeight()
                                                          : Column->DropDownRows());
      Column->SetDropDownWidth(FPickList->Width());
    }
  } else if (List && List == FPopupCalculator) {
    // Ends the form with the matching modal result. If its callback comes back to CloseUp, the
    // cleared FDroppedDown stops it there.
    if (auto* Form = PendingDropDownForm(List)) {
      Form->SetModalResult(Accept ? mrOk : mrCancel);
      Form->Close();
    }
  }
  if (List) {
    if (auto* Popup = dynamic_cast<TPopupInactiveFormEh*>(List))
      Popup->SetVisible(false);
    else
      List->SetVisible(false);
  }
  FListVisible = false;
  if (Box) {
    // The box lets go of its list source first, and only then does the shared source lose its
    // dataset.
    Box->SetAutoFitColWidths(false);
    Box->SetListSource(nullptr);
  }
  FLookupSource->SetDataSet(nullptr);
  Invalidate();
  // Windows counts calls to HideCaret, so the one made in DropDownCalculator has to be matched by
  // a ShowCaret before the caret is seen again.
  if (List && List == FPopupCalculator && EditCoreControl()->HandleAllocated())
    ShowCaret(EditCoreControl()->Handle());

  if (!Accept) {
    // Typing and moving in these two lists can leave other text in the editor, so it goes back to
    // the grid's edit text. The calendar and the calculator leave the text as it is.
    if (Box || List == FPickList)
      SetText(G->EditText());
    if (Box)
      ClearListFilter(Column);
    return;
  }
  // Column is not null from here on, because a missing bar turned Accept off above.
  if (Box)
    AcceptDataGridChoice(G, Column, Key, Selected, SelectedText);
  else if (List == FPopupMonthCalendar)
    AcceptCalendarChoice(G, Column);
  else if (List == FPopupCalculator)
    AcceptCalculatorChoice(G, Column);
  else
    AcceptPickListChoice(G, Column, Key);
}

void TDBAxisGridInplaceEdit::AcceptDataGridChoice(TCustomDBAxisGridEh* G, TAxisBarEh* Column, const Variant& Key,
                                                  bool Selected, const String& Item)
{
  // Writes key and text of the chosen row into the record and puts the text into the editor. The
  // filter on the list is cleared on every path, the failing one included.
  TDataSet* DS = G->DataLink()->DataSet();
  const String KeyNames =
    Column->GetBarType() == ctDataList ? Column->FieldName() : Column->LookupParams()->KeyFieldNames();
  // One read-only key field is enough to bar the change, since a key of several fields must be
  // stored whole.
  bool KeysCanModify = DS != nullptr;
  if (DS)
    for (TField* F : DS->GetFieldList(KeyNames))
      KeysCanModify = KeysCanModify && F->CanModify();
  if (KeysCanModify && G->CanEditModifyData() && Column->CanModify(true)) {
    try {
      G->DataLink()->Edit();
      // Edit need not put the dataset into edit mode, so the state is checked before anything is
      // written.
      if (G->DataLink()->Editing()) {
        G->DataLink()->Modified();
        G->SetEditKeyValue(Key);
        if (Selected)
          G->SetEditTextValue(Item);
      }
      if (Selected)
        SetText(Item);
      SelectAll();
      G->UpdateData();
    } catch (...) {
      // The cell shows what the record holds, exactly; the error goes on.
      SetText(Column->GetInplaceEditorText());
      ClearListFilter(Column);
      throw;
    }
  } else {
    if (Selected)
      SetText(Item);
    SelectAll();
  }
  ClearListFilter(Column);
}

void TDBAxisGridInplaceEdit::AcceptCalendarChoice(TCustomDBAxisGridEh* G, TAxisBarEh* Column)
{
  // Writes through the bar, which gets the date both as text and as a value, and does not pass
  // through the editor's text. Without a field, or when bar or grid forbids changes, nothing is
  // written.
  auto* Picker = dynamic_cast<IPopupDateTimePickerEh*>(FPopupMonthCalendar);
  TField* F = Column->Field();
  if (!Picker || !F || !Column->CanModify(true) || !G->CanEditModifyData())
    return;
  F->DataSet()->Edit();
  const TDateTime Picked = Picker->GetDateTime();
  Column->UpdateDataValue(DateTimeToStr(Picked), VarFromDateTime(Picked), false);
}

void TDBAxisGridInplaceEdit::AcceptCalculatorChoice(TCustomDBAxisGridEh* G, TAxisBarEh* Column)
{
  auto* Calc = dynamic_cast<IPopupCalculatorEh*>(FPopupCalculator);
  if (!Calc || !Column->CanModify(true) || !G->CanEditModifyData())
    return;
  const Variant V = Calc->GetValue();
  if (!IsCalculatorValue(V))
    return;
  const String NumberText = VarToStr(V);
  // The editor and the grid's pending edit value get the same text before UpdateData, which makes
  // the grid take the value over.
  SetText(NumberText);
  G->SetEditTextValue(NumberText);
  SelectAll();
  G->UpdateData();
}

void TDBAxisGridInplaceEdit::AcceptPickListChoice(TCustomDBAxisGridEh* G, TAxisBarEh* Column, const Variant& Key)
{
  // A Null key means that the list was closed with no row selected, so an accepting close does not
  // blank the cell.
  if (VarIsNull(Key) || VarIsEmpty(Key) || !G->CanEditModifyData())
    return;
  const Integer Index = FPickList ? FPickList->ItemIndex() : -1;
  // Without a key list the text itself is the value. With one, text and key go separately: for
  // texts "Open" and "Closed" with keys "1" and "2", row 1 shows "Closed" and sets "2" as the key.
  if (!Column->HasKeyList()) {
    SetText(VarToStr(Key));
    G->SetEditTextValue(Text());
  } else if (Index >= 0) {
    SetText(FPickList->Items()->Strings(Index));
    G->SetEditTextValue(Text());
    G->SetEditKeyValue(Variant(Column->KeyList()->Strings(Index)));
  }
  UpdateImageIndex();
  G->UpdateData();
}

// The rows typed text filtered out come back once the list is closed.
void TDBAxisGridInplaceEdit::ClearListFilter(TAxisBarEh* Column)
{
  // Column may be null here, because CloseUp also cancels when the bar has gone.
  if (Column && Column->DropDownBox()->ListSourceAutoFilter())
    ApplyListFilter(Column, String());
}

// ---------------------------------------------------------------------------
// Closing by mouse and focus.

bool TDBAxisGridInplaceEdit::PressOnFirstButton() const
{
  // True only while the left button is held down with the cursor over the first visible button.
  // The button's rectangle is turned into screen coordinates because the cursor position is given
  // in them.
  const Integer Index = FirstVisibleButtonIndex();
  if (Index < 0 || !IsMouseButtonDownEh(mbLeft))
    return false;
  TEditButtonControlEh* Button = FButtonsBox->BtnCtlList()[std::size_t(Index)].EditButtonControl;
  const TPoint Origin = Button->ClientToScreen(TPoint(0, 0));
  const TRect Screen(Origin.X, Origin.Y, Origin.X + Button->Width(), Origin.Y + Button->Height());
  return Screen.Contains(Mouse()->CursorPos());
}

bool TDBAxisGridInplaceEdit::TakeClosingPress()
{
  // Reading the flag also clears it, so a closing press is reported once and the next press can
  // open the list again.
  const bool Spent = FPressClosedList;
  FPressClosedList = false;
  return Spent;
}

void TDBAxisGridInplaceEdit::PickListMouseUp(TObject*, TMouseButton Button, TShiftState, Integer X, Integer Y)
{
  if (Button != mbLeft || !FPickList)
    return;
  // Releasing the button over the list's client area accepts the selected row; releasing it
  // elsewhere cancels.
  CloseUp(FPickList->ListGrid()->ClientRect().Contains(TPoint(X, Y)));
}

void TDBAxisGridInplaceEdit::DataListCloseUp(TObject*, bool Accept) { CloseUp(Accept); }

void TDBAxisGridInplaceEdit::CoreControlKillFocus(HWND FocusedWnd)
{
  inherited::CoreControlKillFocus(FocusedWnd);
  TCustomDBAxisGridEh* G = GetGrid();
  if (!G)
    return;
  // Brings the grid's idea of being active into line with where the focus really is, before the
  // open lists are looked at.
  if (G->ContainsFocus() != G->SelectionActive())
    G->GridActiveChanged();
  // The grid is moving the focus itself, so this loss says nothing about the user leaving the
  // cell.
  if (G->InternalFocusResetting())
    return;
  // Null for a window that belongs to no control of this program. Null lies inside no list, so
  // switching to another program closes the lists too.
  TWinControl* Focused = FindControl(FocusedWnd);
  // A press on the button strip gives it the focus for a moment; the strip
  // hands it back, and the press is the button's to act on.
  if (Focused && Focused != this && IsInsideControl(this, Focused))
    return;
  // The grid's refresh of the cell passes the focus through the grid.
  if (FListVisible && !FLockCloseList && !IsInsideControl(FActiveList, Focused)) {
    // The drop-down form ends as one that lost the activation, so that it
    // leaves the focus where it went.
    if (auto* Form = PendingDropDownForm(FActiveList)) {
      EndPopupActivation(Form);
      Form->Perform(WM_ACTIVATE, WA_INACTIVE, 0);
    }
    // If the form's own ending has already closed the list, this call finds the flags cleared and
    // does nothing.
    CloseUp(false);
  }
  if (FMRUList && FMRUList->DroppedDown() && !IsInsideControl(FMRUListControl, Focused))
    MRUListCloseUp(false);
}

void TDBAxisGridInplaceEdit::CMCancelMode(TMessage& Message)
{
  // The message carries the control that caused it. A press inside the editor leaves the lists
  // alone, while a null sender counts as a press outside.
  auto* Sender = reinterpret_cast<TControl*>(Message.LParam);
  if (IsInsideControl(this, Sender))
    return;
  // Only the list itself and its direct children count as the list here, unlike the check for the
  // most-recently-used list below, which climbs all parents.
  const bool FromList = Sender && FActiveList && (Sender == FActiveList || Sender->Parent() == FActiveList);
  if (!FromList)
    CloseUp(false);
  if (FMRUList && FMRUList->DroppedDown() && !IsInsideControl(FMRUListControl, Sender))
    MRUListCloseUp(false);
}

void TDBAxisGridInplaceEdit::WMSetFocus(TMessage& Message)
{
  // The grid's active state is brought up to date before the inherited handling runs, the
  // counterpart of the check made when the focus is lost.
  if (TCustomDBAxisGridEh* G = GetGrid(); G && G->ContainsFocus() != G->SelectionActive())
    G->GridActiveChanged();
  inherited::WMSetFocus(Message);
}

// The core control gave the wheel to the open list already.
bool TDBAxisGridInplaceEdit::DoMouseWheelDown(TShiftState Shift, TPoint MousePos)
{
  // Reporting the wheel as handled keeps the grid from scrolling away beneath an open list.
  return FListVisible || inherited::DoMouseWheelDown(Shift, MousePos);
}

bool TDBAxisGridInplaceEdit::DoMouseWheelUp(TShiftState Shift, TPoint MousePos)
{
  return FListVisible || inherited::DoMouseWheelUp(Shift, MousePos);
}

void TDBAxisGridInplaceEdit::Notification(TComponent* AComponent, TOperation Operation)
{
  inherited::Notification(AComponent, Operation);
  // Compared by address: the box may be half destroyed already.
  if (Operation != opRemove || !FDataList || static_cast<void*>(AComponent) != static_cast<void*>(FDataList))
    return;
  // The state is reset by hand because CloseUp would call into the box that is being destroyed.
  if (FActiveList == FDataList) {
    FActiveList = nullptr;
    FListVisible = false;
    FDroppedDown = false;
  }
  FDataList = nullptr;
  // The editor falls back to a plain style, as its list is gone. During its own destruction it
  // leaves the style alone.
  if (!ComponentState().Contains(csDestroying))
    SetEditStyle(esSimple);
}

// ---------------------------------------------------------------------------
// The most-recently-used list.

TMRUListboxEh* TDBAxisGridInplaceEdit::CreateMRUListControl()
{
  // The editor owns the list, which is created hidden and reused for each showing.
  auto* List = new TMRUListboxEh(this);
  List->SetVisible(false);
  List->SetCtl3D(false);
  List->SetParentCtl3D(false);
  List->ListGrid()->SetSorted(true);
  List->OnMouseUp = [this](TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    MRUListMouseUp(Sender, Button, Shift, X, Y);
  };
  return List;
}

TMRUListboxEh* TDBAxisGridInplaceEdit::GetMRUListControl()
{
  if (!FMRUListControl)
    FMRUListControl = CreateMRUListControl();
  return FMRUListControl;
}

void TDBAxisGridInplaceEdit::FilterMRUItem(const String& AText, bool& Accept)
{
  const String Typed = Text();
  // An item passes when it begins with the typed text: "Ber" keeps "Berlin", while "ber" keeps it
  // only if case is ignored. With nothing typed, every item passes this test.
  const String Head = AText.left(Typed.size());
  Accept = (FMRUList->CaseSensitive() ? AnsiCompareStrEh(Head, Typed) : AnsiCompareTextEh(Head, Typed)) == 0;
  // The event runs last and receives the result so far, so a handler can overrule the comparison
  // either way.
  if (FMRUList->OnFilterItem)
    RaiseEvent(this, FMRUList->OnFilterItem, GetAxisBar(), Accept);
}

void TDBAxisGridInplaceEdit::MRUListDropDown()
{
  // Serves both to open the list and to filter it again while it is open; DroppedDown tells the
  // two cases apart.
  if (!FMRUList)
    return;
  TMRUListboxEh* List = GetMRUListControl();
  List->SetInternalResizing(true);
  // The sizing below must not alter whether the user has resized the list, so the flag is saved
  // and put back on every way out. MRUListCloseUp needs it to decide what to store.
  const bool GripResized = List->SizeGripResized();
  ScopeExit Sized([List, GripResized] {
    List->SetInternalResizing(false);
    List->SetSizeGripResized(GripResized);
  });
  if (!FMRUList->DroppedDown())
    FMRUList->PrepareActiveItems();
  FMRUList->OwnerFilterItem = [this](const String& AText, bool& Accept) { FilterMRUItem(AText, Accept); };
  // With no item left there is nothing to offer, so an open list closes; if none was open, the
  // call has no effect.
  if (!FMRUList->FilterItemsTo(List->Items(), Text()) || List->Items()->Count() == 0) {
    MRUListCloseUp(false);
    return;
  }
  const Integer Count = List->Items()->Count();
  List->SetItemHeight(List->GetTextHeight());
  TRect EditRect = CalcEditRect();
  const TRect Host(ClientToScreen(EditRect.TopLeft()), ClientToScreen(EditRect.BottomRight()));
  // Look, selection and width are set only on opening, so a width the user has dragged survives
  // further typing.
  if (!FMRUList->DroppedDown()) {
    List->SetColor(Color());
    List->SetFont(Font());
    List->SetItemHeight(List->GetTextHeight());
    List->SetItemIndex(-1);
    // A stored width counts only when it exceeds the edit area: with an area of 150, a stored 200
    // gives 200, while 100 or 0 gives 150.
    List->SetWidth(FMRUList->Width() > 0 && FMRUList->Width() > Host.Width() ? FMRUList->Width() : Host.Width());
  }
  List->SetRowCount(std::min(Count, FMRUList->Rows()));
  TPoint P;
  CalcDropDownPosForRectEh(Host, List, 0, P);
  List->SetBounds(P.X, P.Y, List->Width(), List->Height());
  List->Show();
  FMRUList->SetDroppedDown(true);
}

void TDBAxisGridInplaceEdit::AxisBarGone(TAxisBarEh* Bar)
{
  // Only the bar whose list the editor is using matters. The list is closed first, because
  // MRUListCloseUp still needs the pointer that is cleared afterwards.
  if (!FMRUList || FMRUList != Bar->MRUList())
    return;
  MRUListCloseUp(false);
  FMRUList = nullptr;
}

void TDBAxisGridInplaceEdit::MRUListCloseUp(bool Accept)
{
  if (!FMRUList || !FMRUList->DroppedDown() || !FMRUListControl)
    return;
  TMRUListboxEh* List = FMRUListControl;
  if (TControl* Captured = Mouse()->Capture())
    Captured->Perform(WM_CANCELMODE, 0, 0);
  // Taken before the list is hidden, since hiding it can move the focus and the answer would be
  // lost.
  const bool HadFocus = IsInsideControl(List, Screen->ActiveControl());
  List->SetVisible(false);
  // A size set by the user is kept whether or not an item is accepted.
  if (List->SizeGripResized()) {
    FMRUList->SetRows(List->ResizedRowCount());
    FMRUList->SetWidth(List->ResizedWidth());
  }
  if (HadFocus && CanFocus())
    SetFocus();
  // Cleared before the early return below, so that a cancelled list also counts as closed.
  FMRUList->SetDroppedDown(false);
  TCustomDBAxisGridEh* G = GetGrid();
  // A choice is taken only if the editor may be changed and the grid's data link agrees to edit.
  if (!Accept || ReadOnly() || !G || !G->DataLink()->Edit())
    return;
  const Integer Index = List->ItemIndex();
  // The text goes to the editor and the grid's edit value without UpdateData, so it stays an edit
  // in progress, unlike a choice from the pick list.
  if (Index >= 0) {
    SetText(List->Items()->Strings(Index));
    G->SetEditTextValue(Text());
  }
  if (Focused())
    SelectAll();
}

void TDBAxisGridInplaceEdit::MRUListMouseUp(TObject*, TMouseButton Button, TShiftState, Integer X, Integer Y)
{
  if (Button != mbLeft || !FMRUListControl)
    return;
  // Follows the rule of PickListMouseUp: a release over the client area accepts, one elsewhere
  // cancels.
  MRUListCloseUp(FMRUListControl->ListGrid()->ClientRect().Contains(TPoint(X, Y)));
}
