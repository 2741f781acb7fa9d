// DBAxisGridsEhOperations.cpp: what a user does with a bar's current cell
// (copy, cut, paste, clear, load and save a picture), the bar's system menu,
// the events around drop-down forms, and the behaviour object the axis grids
// share for the default actions of edit buttons.
#include "gridlib/axisgrid/DBAxisGridsEh.h"

#include "gridlib/editors/PictureEditFormsEh.h"

#include "gridlib/editors/MemoEditFormsEh.h"
#include "gridlib/foundation/GridPlatformEh.h"
#include "platform/gui/Clipbrd.h"
#include "platform/gui/DialogsCommon.h"
#include "platform/rtl/HeldObjects.h"
#include "platform/rtl/ScopeExit.h"

// Carries out copy, cut, paste, clear, load and save on a bar's field, and routes edit-button
// presses to them. A bar's box of buttons reports a press or click to the bar, which runs the
// button's own handlers first and then asks the grid for the default action. The grid passes this,
// and the filling of system menus, to one shared center object, which keeps no bar of its own and
// works on what it is handed. Menu commands travel back from the center to the bar through the bar
// pointer stored in each menu item. Writes check that the value may be modified and bring the data
// into edit state before touching the field.
static const QLatin1String PictureFileFilter(
  "Pictures (*.bmp *.png *.jpg *.jpeg *.gif)|*.bmp;*.png;*.jpg;*.jpeg;*.gif|All files (*)|*");

static bool IsPictureBar(TAxisBarEh* Bar)
{
  return Bar->GetBarType() == ctGraphicData;
}

static bool IsAnyTextFieldType(TFieldType Type)
{
  // Decides whether a plain bar's button gets the text default action in EditButtonDefaultAction.
  // Memo, clob and guid fields count as text; a type not listed, such as a number, gets no default
  // action there.
  switch (Type) {
  case ftString: case ftMemo: case ftFmtMemo: case ftFixedChar: case ftWideString: case ftOraClob: case ftGuid:
  case ftFixedWideChar: case ftWideMemo:
    return true;
  default:
    return false;
  }
}

// Puts the field's dataset into edit state; false when it stays elsewhere.
static bool EditFieldDataSet(TField* Field)
{
  TDataSet* DataSet = Field->DataSet();
  if (!DataSet)
    return false;
  // The state is read back instead of trusting the call, since the dataset may stay as it was.
  // Insert state counts as well, so a new record can be written to.
  DataSet->Edit();
  return DataSet->State() == dsEdit || DataSet->State() == dsInsert;
}

static void AssignGraphicToField(TField* Field, TGraphic* Graphic)
{
  // A field that is not a blob is left as it is, without an error, so callers need not test the
  // type first.
  auto* Blob = dynamic_cast<TBlobField*>(Field);
  if (!Blob)
    return;
  // A missing or empty graphic clears the field instead of storing the bytes of an empty picture,
  // which keeps the IsNull tests of the load and save commands meaningful.
  if (!Graphic || Graphic->Empty())
    Blob->Clear();
  else
    Blob->SetAsBytes(Graphic->SaveToBytes());
}

// Drops Menu under a button control, as a press on the button does; the
// press that opened it is not delivered again.
void PopupMenuUnderControl(TPopupMenu* Menu, TEditButtonControlEh* Control)
{
  // The menu hangs from the button's lower left corner, given in screen coordinates. For a
  // right-aligned menu X moves to the right edge: a button 18 wide at screen X 300 gives 318.
  TPoint P = Control->ClientToScreen(TPoint(0, Control->Height()));
  if (Menu->Alignment() == paRight)
    P.X += Control->Width();
  Menu->Popup(P.X, P.Y);
  SkipPendingMouseDownEh(Control);
  // The button has seen the press but the menu may have taken the release, so a release is sent to
  // it by hand; without one it could stay pressed.
  Control->Perform(WM_LBUTTONUP, 0, 0);
}

// ---------------------------------------------------------------------------
// Operations of a bar

bool TAxisBarEh::CanModifyValue()
{
  // Field, bar, grid and data link must all permit the change; one refusal is enough. A bar
  // without a grid is judged by its field and itself alone. Nothing is put into edit state here,
  // so menus can ask this freely.
  TField* F = Field();
  if (!F || ReadOnly() || !F->CanModify())
    return false;
  TCustomDBAxisGridEh* G = Grid();
  return !G || (!G->ReadOnly() && !G->DataLink()->ReadOnly());
}

bool TAxisBarEh::ClipboardHoldsPastable() const
{
  // The const_cast is needed because GetBarType is not const. Only the clipboard is examined, so a
  // caller must ask CanModifyValue separately, as the system menu does.
  return const_cast<TAxisBarEh*>(this)->GetBarType() == ctGraphicData ? Clipboard()->HasFormat(CF_BITMAP)
                                                                      : Clipboard()->HasFormat(CF_TEXT);
}

void TAxisBarEh::CopyValueToClipboard()
{
  if (!IsPictureBar(this)) {
    Clipboard()->SetAsText(EditText());
    return;
  }
  // The pointer is null when the bar has no grid, and the picture is empty when the field holds
  // none. In both cases the clipboard keeps what it had.
  std::unique_ptr<TPicture> Picture = GetPictureFromBlobField();
  if (Picture && Picture->Graphic() && !Picture->Graphic()->Empty())
    Clipboard()->Assign(Picture.get());
}

void TAxisBarEh::CutValueToClipboard()
{
  // The copy must come first, since ClearValue destroys the value it reads. On a bar that can't be
  // modified the copy still happens and ClearValue then returns without a change.
  CopyValueToClipboard();
  ClearValue();
}

void TAxisBarEh::PasteValueFromClipboard()
{
  TField* F = Field();
  if (!F || !CanModifyValue())
    return;
  if (IsPictureBar(this)) {
    if (!Clipboard()->HasFormat(CF_BITMAP))
      return;
    auto Picture = std::make_unique<TPicture>();
    // The clipboard is read before the dataset is asked to edit, so a picture that can't be read
    // leaves the record out of edit state.
    if (!Clipboard()->AssignTo(Picture.get()) || !EditFieldDataSet(F))
      return;
    AssignGraphicToField(F, Picture->Graphic());
    return;
  }
  // The order of the two tests matters in the same way: a clipboard without text never starts an
  // edit.
  if (!Clipboard()->HasFormat(CF_TEXT) || !EditFieldDataSet(F))
    return;
  // Pasted text is read as text typed into the cell is: whole, or refused.
  const String Text = Clipboard()->AsText();
  UpdateDataValue(Text, Variant(Text), true);
}

void TAxisBarEh::ClearValue()
{
  TField* F = Field();
  // EditFieldDataSet stands last because it alone changes something; the tests before it keep a
  // read-only value from starting an edit. The record is not posted here.
  if (!F || !CanModifyValue() || !EditFieldDataSet(F))
    return;
  F->Clear();
}

void TAxisBarEh::LoadFromFileDialog()
{
  TField* F = Field();
  TCustomDBAxisGridEh* G = Grid();
  // All conditions are tested before the dialog opens, so the user is not asked for a file that
  // could not be stored.
  if (!F || !G || !IsPictureBar(this) || !CanModifyValue())
    return;
  auto Dialog = std::make_unique<TOpenDialog>(nullptr);
  Dialog->Title = QStringLiteral("Load Picture");
  Dialog->Filter = PictureFileFilter;
  Dialog->Options.Include(ofFileMustExist);
  if (!Dialog->Execute())
    return;
  // Editing starts only after a file was chosen, so cancelling the dialog leaves the record
  // untouched. The link's Editing is then checked, as Edit may not succeed.
  G->DataLink()->Edit();
  if (!G->DataLink()->Editing())
    return;
  auto Picture = std::make_unique<TPicture>();
  Picture->LoadFromFile(Dialog->FileName);
  AssignGraphicToField(F, Picture->Graphic());
}

void TAxisBarEh::SaveToFileDialog()
{
  TField* F = Field();
  // CanModifyValue is not asked, because saving only reads the field: a picture in a read-only
  // grid can still be written to a file.
  if (!F || F->IsNull() || !IsPictureBar(this))
    return;
  // The picture is loaded before the dialog is shown, so no file name is requested for an empty
  // one.
  std::unique_ptr<TPicture> Picture = GetPictureFromBlobField();
  if (!Picture || !Picture->Graphic() || Picture->Graphic()->Empty())
    return;
  auto Dialog = std::make_unique<TSaveDialog>(nullptr);
  Dialog->Title = QStringLiteral("Save Picture");
  Dialog->Filter = PictureFileFilter;
  Dialog->Options.Include(ofOverwritePrompt);
  if (!Dialog->Execute())
    return;
  Picture->SaveToFile(Dialog->FileName);
}

std::unique_ptr<TPicture> TAxisBarEh::GetPictureFromBlobField()
{
  TCustomDBAxisGridEh* G = Grid();
  // Null means only that there is no grid; LoadBarPicture returns an object even for a null field.
  // Callers therefore test both the pointer and the graphic inside.
  return G ? G->LoadBarPicture(this) : nullptr;
}

TPopupMenu* TAxisBarEh::GetPopupMenu()
{
  // A menu assigned to the bar replaces the system menu entirely; the two are not merged.
  return FPopupMenu ? FPopupMenu : GetSystemPopupMenu();
}

TPopupMenu* TAxisBarEh::GetSystemPopupMenu()
{
  // The menu object is made once and stays owned by the bar, but it is refilled on every call
  // because its commands depend on the field and the clipboard of the moment. A caller must not
  // free it or keep its items across calls.
  if (!FSystemPopupMenu)
    FSystemPopupMenu = std::make_unique<TPopupMenu>(nullptr);
  FormSystemPopupMenu(FSystemPopupMenu.get());
  return FSystemPopupMenu.get();
}

void TAxisBarEh::FormSystemPopupMenu(TPopupMenu* Menu)
{
  // Clearing first keeps commands from piling up with each call. Without a grid the menu stays
  // empty.
  Menu->Items()->Clear();
  if (TCustomDBAxisGridEh* G = Grid())
    G->FormAxisBarSystemPopupMenu(this, Menu);
}

void TAxisBarEh::CellDataLinkClick()
{
  if (OnCellDataLinkClick)
    RaiseEvent(this, OnCellDataLinkClick, Grid(), this);
}

void TAxisBarEh::DoOpenDropDownForm(TWinControl* EditControl, TEditButtonEh* Button, TCustomForm*& DropDownForm,
                                    TDynVarsEh* DynParams)
{
  (void)EditControl;
  // DropDownForm is a reference to the caller's pointer and is passed on to the event; with no
  // handler assigned it keeps the value the caller gave it.
  if (OnOpenDropDownForm)
    RaiseEvent(this, OnOpenDropDownForm, Grid(), this, Button, DropDownForm, DynParams);
}

void TAxisBarEh::DoCloseDropDownForm(TWinControl* EditControl, TEditButtonEh* Button, bool Accept,
                                     TCustomForm* DropDownForm, TDynVarsEh* DynParams)
{
  (void)EditControl;
  if (OnCloseDropDownForm)
    RaiseEvent(this, OnCloseDropDownForm, Grid(), this, Button, Accept, DropDownForm, DynParams);
}

TCustomForm* TAxisBarEh::GetDefaultDropDownForm(bool& FreeFormOnClose)
{
  // Picture bars have no default form; their drop-down buttons open a menu instead, in
  // EditButtonDefaultActionForImage.
  if (IsPictureBar(this))
    return nullptr;
  // The memo window is shared by all callers, so FreeFormOnClose is set to false to keep it from
  // being freed after use. If there is no window, the flag keeps the caller's value.
  TCustomForm* Form = TMemoEditWinEh::GlobalRef();
  if (Form)
    FreeFormOnClose = false;
  return Form;
}

// ---------------------------------------------------------------------------
// The edit-buttons box of a picture bar

bool TAxisBarEh::UseEditButtonsBox()
{
  return GetBarType() == ctGraphicData && !TextEditing();
}

void TAxisBarEh::InitEditButtonsBox(TEditButtonsBoxEh* Box, const TRect& Rect)
{
  if (!UseEditButtonsBox())
    return;
  // The handlers capture the bar by raw pointer, so the bar must live as long as the box can still
  // fire them, or the box must be given new ones.
  Box->OnDown = [this](TObject* Sender, bool TopButton, bool& AutoRepeat, bool& Handled) {
    EditButtonsBoxButtonDown(Sender, TopButton, AutoRepeat, Handled);
  };
  Box->OnClick = [this](TObject* Sender) { EditButtonsBoxButtonClick(Sender); };
  Box->OnMouseMove = [this](TObject* Sender, TShiftState Shift, Integer X, Integer Y) {
    EditButtonsBoxMouseMove(Sender, Shift, X, Y);
  };
  Box->OnMouseUp = [this](TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    EditButtonsBoxMouseUp(Sender, Button, Shift, X, Y);
  };
  // Layout assigns the buttons to the box, and the state update then works on the controls that
  // show them, so the order can't be turned round.
  LayoutEditButtonsBox(Box, Rect);
  UpdateEditButtonsBoxState(Box);
}

void TAxisBarEh::LayoutEditButtonsBox(TEditButtonsBoxEh* Box, const TRect& Rect)
{
  // A creator that is already set is kept. Otherwise each new control gets the box as its owner.
  // It is set before the layout begins so that it is in place when the button count changes.
  if (!Box->OnCreateEditButtonControl)
    Box->OnCreateEditButtonControl = [Box](TEditButtonControlEh*& Control) { Control = new TEditButtonControlEh(Box); };
  Box->BeginLayout();
  {
    // EndLayout runs when this block is left, by an exception too, so the box can't stay in
    // layout. The block closes before ButtonsWidth is read, so the width belongs to the finished
    // layout.
    ScopeExit EndLayout([Box] { Box->EndLayout(); });
    // Slot 0 is the bar's own button and the extra ones follow, shifted by one: with two extra
    // buttons the count is 3, and slots 1 and 2 show items 0 and 1. BoxButtonOf relies on this
    // order to recognise the main button.
    Box->SetButtonsCount(1 + FEditButtons->Count());
    Box->SetEditButton(0, FEditButton.get());
    for (Integer I = 0; I < FEditButtons->Count(); ++I)
      Box->SetEditButton(I + 1, FEditButtons->Items(I));
    TCustomDBAxisGridEh* G = Grid();
    Box->SetFlat(G && G->Flat());
    Box->SetMaxButtonHeight(Rect.Height());
  }
  const Integer Width = Box->ButtonsWidth();
  if (Width <= 0) {
    Box->SetVisible(false);
    return;
  }
  // The box sits against the right edge at full height: with Rect.Right 200 and a width of 36 it
  // starts at 164.
  Box->SetBounds(Rect.Right - Width, Rect.Top, Width, Rect.Height());
  Box->SetVisible(true);
}

static bool HasButtonHandler(TEditButtonEh* Button)
{
  return bool(Button->OnClick) || bool(Button->OnDown);
}

void TAxisBarEh::UpdateEditButtonsBoxState(TEditButtonsBoxEh* Box)
{
  Box->SetBorderActive(true);
  Box->UpdateEditButtonControlsState();
  // At most one button, the first without handlers, takes the default action.
  bool Taken = FEditButton->Visible() && !HasButtonHandler(FEditButton.get());
  // A hidden main button doesn't take the action. Say it is hidden and there are three extra
  // buttons, of which only the first has an OnClick: the flags become false for the main one, then
  // false, true, false. Each button is written every time, so an earlier choice can't linger.
  FEditButton->SetParentDefinedDefaultAction(Taken);
  for (Integer I = 0; I < FEditButtons->Count(); ++I) {
    TEditButtonEh* Button = FEditButtons->Items(I);
    const bool Holds = !Taken && !HasButtonHandler(Button);
    Button->SetParentDefinedDefaultAction(Holds);
    Taken = Taken || Holds;
  }
}

// The button a control of the box shows; nullptr for a foreign control.
static TEditButtonEh* BoxButtonOf(TObject* Control, bool& Main)
{
  auto* C = dynamic_cast<TEditButtonControlEh*>(Control);
  auto* Box = C ? dynamic_cast<TEditButtonsBoxEh*>(C->Parent()) : nullptr;
  if (!Box)
    return nullptr;
  // The entries follow the slots filled by LayoutEditButtonsBox, so index 0 is the main button.
  // Main is written only on a match, which is why callers start it at false.
  const TEditButtonControlList& List = Box->BtnCtlList();
  for (std::size_t I = 0; I < List.size(); ++I)
    if (List[I].EditButtonControl == C) {
      Main = I == 0;
      return List[I].EditButton;
    }
  return nullptr;
}

void TAxisBarEh::EditButtonsBoxButtonClick(TObject* Control)
{
  TCustomDBAxisGridEh* G = Grid();
  bool Main = false;
  TEditButtonEh* Button = BoxButtonOf(Control, Main);
  if (!G || !Button)
    return;
  const TCellButtonStyleEh Style = ButtonStyle();
  // For these styles the grid's own click runs first, and the button's handler and default action
  // still follow it.
  if (Main && (Style == cbsEllipsis || Style == cbsDropDown || Style == cbsAltDropDown))
    G->EditButtonClick();
  bool Handled = false;
  if (Main) {
    // A false result from RaiseEvent ends the method at once; nothing of the bar or the button is
    // used after it.
    if (Button->OnClick && !RaiseEvent(this, Button->OnClick, Control, Handled))
      return;
  } else {
    Button->Click(Control, Handled);
  }
  // The default action runs only when no handler claimed the click. The static_cast holds because
  // BoxButtonOf returns a button only for a control of that type. The box has no cell editor,
  // hence the null controls and the empty rectangle.
  if (!Handled && Button->DefaultAction())
    G->EditButtonDefaultAction(this, nullptr, nullptr, Button, static_cast<TEditButtonControlEh*>(Control), TRect(),
                               false, Handled);
}

void TAxisBarEh::EditButtonsBoxButtonDown(TObject* Control, bool TopButton, bool& AutoRepeat, bool& Handled)
{
  Handled = false;
  TCustomDBAxisGridEh* G = Grid();
  bool Main = false;
  TEditButtonEh* Button = BoxButtonOf(Control, Main);
  if (!G || !Button)
    return;
  // The grid takes the focus before any handler or menu runs, so they find it already focused.
  if (G->CanFocus())
    G->SetFocus();
  auto* ButtonControl = static_cast<TEditButtonControlEh*>(Control);
  if (Button->OnDown && !RaiseEvent(this, Button->OnDown, Control, TopButton, AutoRepeat, Handled))
    return;
  // The press goes first to the OnDown handler, then to the button's drop-down menu, then to the
  // default action, and each step is skipped once Handled is set. The menu step is for extra
  // buttons only.
  if (!Main && !Handled && Button->DropdownMenu()) {
    PopupMenuUnderControl(Button->DropdownMenu(), ButtonControl);
    Handled = true;
  }
  if (!Handled && Button->DefaultAction())
    G->EditButtonDefaultAction(this, nullptr, nullptr, Button, ButtonControl, TRect(), true, Handled);
}

// ---------------------------------------------------------------------------
// The grid's requests

TDBAxisGridEhCenter* TCustomDBAxisGridEh::DefaultCenter()
{
  return DBAxisGridEhCenter();
}

void TCustomDBAxisGridEh::EditButtonDefaultAction(TAxisBarEh* AxisBar, TWinControl* EditControl, TObject* PlaceBox,
                                                  TEditButtonEh* EditButton, TEditButtonControlEh* EditButtonControl,
                                                  const TRect& EditorRect, bool IsMouseDown, bool& Handled)
{
  DefaultCenter()->EditButtonDefaultAction(this, AxisBar, EditControl, PlaceBox, EditButton, EditButtonControl,
                                           EditorRect, IsMouseDown, Handled);
}

void TCustomDBAxisGridEh::FormAxisBarSystemPopupMenu(TAxisBarEh* AxisBar, TPopupMenu* Menu)
{
  DefaultCenter()->FormSystemPopupMenuForColumn(this, AxisBar, Menu);
}

// ---------------------------------------------------------------------------
// TDBAxisGridEhCenter

void TDBAxisGridEhCenter::EditButtonDefaultAction(TCustomDBAxisGridEh* Grid, TAxisBarEh* AxisBar,
                                                  TWinControl* EditControl, TObject* PlaceBox,
                                                  TEditButtonEh* EditButton, TEditButtonControlEh* EditButtonControl,
                                                  const TRect& EditorRect, bool IsMouseDown, bool& Handled)
{
  const TAxisBarEhType Type = AxisBar->GetBarType();
  // A picture bar being edited as text falls through to the lower test, which accepts ctCommon
  // only, so it gets no default action. Bars of other types, such as pick lists, also leave
  // Handled as it came.
  if (Type == ctGraphicData && !AxisBar->TextEditing()) {
    EditButtonDefaultActionForImage(Grid, AxisBar, EditControl, EditButton, EditButtonControl, IsMouseDown,
                                    Handled);
    return;
  }
  TField* F = AxisBar->Field();
  if (Type == ctCommon && F && IsAnyTextFieldType(F->DataType()))
    EditButtonDefaultActionText(Grid, AxisBar, EditControl, PlaceBox, EditButton, EditButtonControl, EditorRect,
                                IsMouseDown, Handled);
}

static bool IsDropDownStyle(TEditButtonEh* Button)
{
  return Button->Style() == ebsDropDownEh || Button->Style() == ebsAltDropDownEh;
}

// The field's picture in the picture editor; an accepted picture goes back
// into the field when the bar and its record can take it.
static void EditBarPicture(TCustomDBAxisGridEh* Grid, TAxisBarEh* AxisBar, bool& Handled)
{
  TField* F = AxisBar->Field();
  if (!F)
    return;
  // The editor works on a copy, so a cancelled edit leaves both the field and the record's state
  // alone.
  auto Picture = std::make_unique<TPicture>();
  LoadPictureFromBlobFieldEh(F, Picture.get());
  if (!EditPictureProcEh()(Picture.get()))
    return;
  // An accepted dialog counts as handled even if the picture can't be stored afterwards, so no
  // further action follows the same click.
  Handled = true;
  // The right to modify is asked before Edit, so a read-only bar never starts an edit of the
  // record.
  if (!AxisBar->CanModifyValue() || !Grid->DataLink()->Edit())
    return;
  AssignGraphicToField(F, Picture->Graphic());
}

void TDBAxisGridEhCenter::EditButtonDefaultActionForImage(TCustomDBAxisGridEh* Grid, TAxisBarEh* AxisBar,
                                                          TWinControl* EditControl, TEditButtonEh* EditButton,
                                                          TEditButtonControlEh* EditButtonControl, bool IsMouseDown,
                                                          bool& Handled)
{
  (void)EditControl;
  // An ellipsis button acts on the click, a drop-down button on the press. The caller reports
  // both, and this split keeps one gesture from acting twice.
  if (!IsMouseDown && EditButton->Style() == ebsEllipsisEh) {
    EditBarPicture(Grid, AxisBar, Handled);
    return;
  }
  if (!IsMouseDown || !IsDropDownStyle(EditButton) || !EditButtonControl)
    return;
  TPopupMenu* Menu = AxisBar->GetPopupMenu();
  if (!Menu)
    return;
  PopupMenuUnderControl(Menu, EditButtonControl);
  Handled = true;
}

void TDBAxisGridEhCenter::EditButtonDefaultActionText(TCustomDBAxisGridEh* Grid, TAxisBarEh* AxisBar,
                                                      TWinControl* EditControl, TObject* PlaceBox,
                                                      TEditButtonEh* EditButton,
                                                      TEditButtonControlEh* EditButtonControl,
                                                      const TRect& EditorRect, bool IsMouseDown, bool& Handled)
{
  (void)PlaceBox;
  if (IsMouseDown && IsDropDownStyle(EditButton)) {
    // The parameter object belongs to the button and is reused, so every field set here is written
    // on each press; values of the cell opened before must not remain.
    TDropDownFormCallParamsEh* Params = EditButton->DropDownFormParams();
    Params->FEditButtonControl = EditButtonControl;
    Params->FEditButton = EditButton;
    Params->FDataLink = Grid->DataLink();
    Params->FField = AxisBar->Field();
    // The form is chosen only when the callback is run. It holds the bar by raw pointer, so the
    // bar must still exist then.
    Params->FOnGetActualDropDownFormProc = [AxisBar](TCustomForm*& Form, bool& FreeFormOnClose) {
      Form = AxisBar->GetDefaultDropDownForm(FreeFormOnClose);
    };
    // With a visible cell editor the form is given that control; otherwise it gets the cell's
    // screen rectangle in its place.
    Params->FEditControl = Grid->InplaceEditorVisible() ? EditControl : nullptr;
    if (!Params->FEditControl)
      Params->FEditControlScreenRect = EditorRect;
    Params->CheckShowDropDownForm(Handled);
    return;
  }
  if (IsMouseDown || EditButton->Style() != ebsEllipsisEh)
    return;
  const bool HasEditor = EditControl && Grid->InplaceEditorVisible();
  // An open editor's text is preferred over the bar's, so that typing not yet written to the data
  // is not lost.
  String Text = HasEditor ? Grid->InplaceEditor()->Text() : AxisBar->DisplayText();
  // A read-only bar still opens the memo window, for reading; its result is dropped below.
  const bool ReadOnly = !AxisBar->CanModify(false);
  if (!EditMemoTextProcEh()(Text, EditorRect, ReadOnly))
    return;
  Handled = true;
  if (ReadOnly)
    return;
  if (!Grid->DataLink()->Edit())
    return;
  if (!HasEditor) {
    AxisBar->UpdateDataValue(Text, Variant(Text), true);
    return;
  }
  // Only the editor's text is the grid's to write back: without an editor
  // the grid's edit text is another cell's and must not reach the data.
  Grid->InplaceEditor()->SetText(Text);
  // The new text goes from the editor to the grid's edit text and from there to the data, so
  // UpdateText has to precede UpdateData.
  Grid->UpdateText();
  Grid->UpdateData();
}

// One command of a bar's system menu.
static void AddBarMenuItem(TPopupMenu* Menu, TAxisBarEh* AxisBar, const char* Caption, TNotifyEvent OnClick)
{
  auto* Item = new TAxisBarEhMenuItem(Menu);
  Item->SetCaption(QString::fromLatin1(Caption));
  // The item carries its bar, since the handlers belong to the shared center and know the bar only
  // through Sender.
  Item->AxisBar = AxisBar;
  Item->OnClick = std::move(OnClick);
  Menu->Items()->Add(Item);
}

void TDBAxisGridEhCenter::FormSystemPopupMenuForColumn(TCustomDBAxisGridEh* Grid, TAxisBarEh* AxisBar,
                                                       TPopupMenu* Menu)
{
  (void)Grid;
  // Only commands that can act are offered: paste needs a format the bar
  // takes, load and save exist for pictures only.
  const bool Editable = AxisBar->CanModifyValue();
  // An editable text bar with text on the clipboard gets Cut, Copy, Paste and Delete; the same bar
  // in a read-only grid gets Copy alone.
  const bool Picture = AxisBar->GetBarType() == ctGraphicData;
  TField* F = AxisBar->Field();
  if (Editable)
    AddBarMenuItem(Menu, AxisBar, "Cut", [this](TObject* S) { MenuItemCut(S); });
  AddBarMenuItem(Menu, AxisBar, "Copy", [this](TObject* S) { MenuItemCopy(S); });
  if (Editable && AxisBar->ClipboardHoldsPastable())
    AddBarMenuItem(Menu, AxisBar, "Paste", [this](TObject* S) { MenuItemPaste(S); });
  if (Editable)
    AddBarMenuItem(Menu, AxisBar, "Delete", [this](TObject* S) { MenuItemDelete(S); });
  if (!Picture)
    return;
  // A caption of a single dash makes the item a separator line.
  AddBarMenuItem(Menu, AxisBar, "-", nullptr);
  if (Editable)
    AddBarMenuItem(Menu, AxisBar, "Load...", [this](TObject* S) { MenuItemLoad(S); });
  if (F && !F->IsNull())
    AddBarMenuItem(Menu, AxisBar, "Save...", [this](TObject* S) { MenuItemSave(S); });
}

static TAxisBarEh* MenuItemBar(TObject* Sender)
{
  // A sender of another kind gives null, and the handlers below then do nothing.
  auto* Item = dynamic_cast<TAxisBarEhMenuItem*>(Sender);
  return Item ? Item->AxisBar : nullptr;
}

void TDBAxisGridEhCenter::MenuItemCopy(TObject* Sender)
{
  if (TAxisBarEh* Bar = MenuItemBar(Sender))
    Bar->CopyValueToClipboard();
}

void TDBAxisGridEhCenter::MenuItemCut(TObject* Sender)
{
  if (TAxisBarEh* Bar = MenuItemBar(Sender))
    Bar->CutValueToClipboard();
}

void TDBAxisGridEhCenter::MenuItemPaste(TObject* Sender)
{
  // The bar tests the clipboard and its right to modify again, as both may have changed since the
  // menu was filled.
  if (TAxisBarEh* Bar = MenuItemBar(Sender))
    Bar->PasteValueFromClipboard();
}

void TDBAxisGridEhCenter::MenuItemDelete(TObject* Sender)
{
  if (TAxisBarEh* Bar = MenuItemBar(Sender))
    Bar->ClearValue();
}

void TDBAxisGridEhCenter::MenuItemLoad(TObject* Sender)
{
  if (TAxisBarEh* Bar = MenuItemBar(Sender))
    Bar->LoadFromFileDialog();
}

void TDBAxisGridEhCenter::MenuItemSave(TObject* Sender)
{
  if (TAxisBarEh* Bar = MenuItemBar(Sender))
    Bar->SaveToFileDialog();
}

// ---------------------------------------------------------------------------
// Unit-wide objects, made on first use and kept to the end of the program.

TDBAxisGridEhCenter* DBAxisGridEhCenter()
{
  // The handlers in the menus capture this object's address, so it has to outlive them. Callers
  // must not free the pointer.
  static const std::unique_ptr<TDBAxisGridEhCenter> Center = std::make_unique<TDBAxisGridEhCenter>();
  return Center.get();
}

TCursor DBAxisGridDownCursorEh()
{
  // The cursor is loaded by its name at the first call and the same handle is returned afterwards;
  // the two functions below work alike.
  static const TCursor Cursor = LoadRegisterCursorEh(QStringLiteral("DOWNCUREH"));
  return Cursor;
}

TCursor DBAxisGridRightCursorEh()
{
  static const TCursor Cursor = LoadRegisterCursorEh(QStringLiteral("RIGHTCUREH"));
  return Cursor;
}

TCursor DBAxisGridLeftCursorEh()
{
  static const TCursor Cursor = LoadRegisterCursorEh(QStringLiteral("LEFTCUREH"));
  return Cursor;
}

bool DBAxisGridTitleDragWindowUnbufferedEh = false;
