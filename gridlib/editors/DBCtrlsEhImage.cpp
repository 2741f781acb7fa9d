// DBCtrlsEhImage.cpp: the image editor: a blob field's picture placed,
// zoomed and dragged in the client area, with clipboard, file and picture
// editor changes written back into the field.
#include "gridlib/editors/DBCtrlsEh.h"

#include "gridlib/editors/PictureEditFormsEh.h"
#include "gridlib/foundation/GridLibLangConsts.h"
#include "gridlib/foundation/GridsEh.h"
#include "platform/gui/Clipbrd.h"
#include "platform/gui/DialogsCommon.h"
#include "platform/gui/Menus.h"
#include "platform/rtl/HeldObjects.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/TypInfo.h"


namespace {

// A missing picture, a picture without a graphic and an empty graphic all count as no graphic.
bool HasGraphic(const TPicture* P) { return P && P->Graphic() && !P->Graphic()->Empty(); }

// Writes a graphic into a blob field; none clears it.
void GraphicToBlobField(TField* Field, TGraphic* Graphic)
{
  // A null field or one that is not a blob gives null from the cast, and the call then does
  // nothing.
  auto* Blob = dynamic_cast<TBlobField*>(Field);
  if (!Blob)
    return;
  if (!Graphic || Graphic->Empty())
    Blob->Clear();
  else
    Blob->SetAsBytes(Graphic->SaveToBytes());
}

TMenuItem* AddImageMenuItem(TPopupMenu* Menu, const String& Caption, TNotifyEvent OnClick)
{
  // The menu owns the item as well as listing it. A null OnClick is fine for separators.
  auto* Item = new TMenuItem(Menu);
  Item->SetCaption(Caption);
  Item->OnClick = std::move(OnClick);
  Menu->Items()->Add(Item);
  return Item;
}

} // namespace

// ---------------------------------------------------------------------------
// The placeholder

TDBImageEmptyDataInfoEh::TDBImageEmptyDataInfoEh(TCustomDBImageEh* AControl) : TCustomControlEmptyDataInfoEh(AControl)
{
  InitDefaults();
}

// The cast is sound because the constructor accepts nothing but a TCustomDBImageEh.
TCustomDBImageEh* TDBImageEmptyDataInfoEh::ImageControl() const { return static_cast<TCustomDBImageEh*>(FControl); }

TFont* TDBImageEmptyDataInfoEh::DefaultFont() { return ImageControl()->Font(); }

TColor TDBImageEmptyDataInfoEh::DefaultColor() { return ImageControl()->Color(); }

bool TDBImageEmptyDataInfoEh::ControlIsEmpty() { return ImageControl()->IsEmpty(); }

void TDBImageEmptyDataInfoEh::CalcEmptyDataInfoRect(TRect& Rect)
{
  TCanvas* C = ImageControl()->Canvas();
  // The font has to be on the canvas before the text is measured, or the size would be that of
  // whatever was drawn last.
  C->Font()->Assign(Font());
  const Integer W = C->TextWidth(Text());
  const Integer H = C->TextHeight(Text()) + 2;
  const TRect Client = ImageControl()->ClientRect();
  // Centres the text. In a client area of 105 by 105, a text of 45 by 13 gets a height of 15, a
  // left of (105 - 45) / 2 = 30 and a top of (105 - 15) / 2 = 45. A text wider than the client
  // gets a negative offset and sticks out on both sides.
  Rect = Bounds(Client.Left + (Client.Width() - W) / 2, Client.Top + (Client.Height() - H) / 2, W, H);
}

void TDBImageEmptyDataInfoEh::PaintEmptyDataInfo()
{
  TRect R;
  CalcEmptyDataInfoRect(R);
  // Leaves a margin of 5 pixels round the text; the frame below goes one pixel further out. A text
  // rectangle of 45 by 15 is filled as 55 by 25 and framed as 57 by 27.
  R.Inflate(5, 5);
  TCanvas* C = ImageControl()->Canvas();
  C->Brush()->SetStyle(bsSolid);
  C->Brush()->SetColor(ActualColor());
  C->FillRect(R);
  C->Font()->Assign(Font());
  String Shown = Text();
  C->TextRect(R, Shown, TTextFormat{tfCenter, tfVerticalCenter, tfSingleLine});
  R.Inflate(1, 1);
  C->Brush()->SetColor(MixColorsByFactorEh(C->Font()->Color(), ImageControl()->Color(), 192));
  C->FrameRect(R);
}

// ---------------------------------------------------------------------------
// TCustomDBImageEh

TCustomDBImageEh::TCustomDBImageEh(TComponent* AOwner)
  : TCustomControlEh(AOwner), FDataLink(std::make_unique<TFieldDataLinkEh>()),
    FDynProps(std::make_unique<TDynVarsEh>(this)), FPicture(std::make_unique<TPictureEh>())
{
  // This already reaches AdjustLabelBounds, before the label and its location exist, which is why
  // that method tests both.
  SetBounds(Left(), Top(), 105, 105);
  SetTabStop(true);
  SetColor(clWindow);
  SetParentColor(false);
  TControlStyle Style = ControlStyle();
  Style.Include(csReplicatable);
  // csOpaque promises that the control covers its whole area; Paint keeps the promise by filling
  // the client rectangle first.
  Style.Include(csOpaque);
  SetControlStyle(Style);
  FEmptyDataInfo = std::make_unique<TDBImageEmptyDataInfoEh>(this);
  // The callbacks hold a bare pointer to this control. The destructor clears those of the picture
  // and the data link before the members go.
  FPicture->OnChange = [this](TObject*) { PictureChanged(); };
  FDataLink->SetControl(this);
  FDataLink->OnDataChange = [this](TObject* Sender) { DataChange(Sender); };
  FDataLink->OnUpdateData = [this](TObject*) { UpdateData(); };
  FEditButton.reset(CreateEditButton());
  FEditButton->OnChanged = [this](TObject* Sender) { EditButtonChanged(Sender); };
  FEditButton->OnRefComponentChanged = [this](TObject* Button, TComponent* Ref) {
    EditButtonImagesChanged(Button, Ref);
  };
  CreateEditButtonControl(FEditButtonControl);
  FEditButtonControl->SetParent(this);
  FEditButtonControl->SetVisible(false);
  FControlLabel = new TControlLabelEh(this);
  // If the label is destroyed on its own, Notification sets FControlLabel to null. Code that uses
  // the label tests it for that reason.
  FControlLabel->FreeNotification(this);
  FControlLabelLocation = std::make_unique<TControlLabelLocationEh>(this);
}

TCustomDBImageEh::~TCustomDBImageEh()
{
  // Must come first: an open form's callback leads back into this control, which has to be whole
  // when the form closes.
  CloseDropDownFormsOfEh(this);
  // Cleared before the link is detached, so that detaching cannot start a reload of the picture in
  // a control that is going away.
  FDataLink->OnDataChange = nullptr;
  FDataLink->OnUpdateData = nullptr;
  // The source's dataset may fetch again for the links that stay.
  RunReportingErrors(this, [this] { FDataLink->SetDataSource(nullptr); });
  FPicture->OnChange = nullptr;
}

void TCustomDBImageEh::SetAutoDisplay(bool Value)
{
  if (Value == FAutoDisplay)
    return;
  // Turning it on loads the current picture at once. Turning it off keeps a picture already shown;
  // the next DataChange is the first to leave it unloaded.
  FAutoDisplay = Value;
  if (Value)
    LoadPicture();
}

void TCustomDBImageEh::SetBorderStyle(TBorderStyle Value)
{
  FBorderStyle = Value;
  Invalidate();
}

void TCustomDBImageEh::SetDataSource(TDataSource* Value)
{
  FDataLink->SetDataSource(Value);
  // Asks to be told when the source is destroyed, so that Notification can detach the link from
  // it.
  if (Value)
    Value->FreeNotification(this);
}

void TCustomDBImageEh::Notification(TComponent* AComponent, TOperation Operation)
{
  inherited::Notification(AComponent, Operation);
  if (Operation != opRemove)
    return;
  if (FDataLink && AComponent == FDataLink->DataSource())
    FDataLink->SetDataSource(nullptr);
  if (AComponent == FControlLabel)
    FControlLabel = nullptr;
}

void TCustomDBImageEh::SetPicturePlacement(TImagePlacementEh Value)
{
  FPicturePlacement = Value;
  Invalidate();
}

void TCustomDBImageEh::SetSelectionDrawStyle(TSelectionDrawStyleEh Value)
{
  if (Value == FSelectionDrawStyle)
    return;
  FSelectionDrawStyle = Value;
  Invalidate();
}

void TCustomDBImageEh::SetZoom(Integer Value)
{
  if (Value == FZoom)
    return;
  // Negative values become 0, and Paint draws no picture at 0. One wheel step down from 5 gives -5
  // and so ends at 0.
  FZoom = std::max(Value, 0);
  Invalidate();
}

// Both the control's own ReadOnly and the data link can forbid a change. The menu, StartChange and
// the drop-down form's write-back all rely on this answer.
bool TCustomDBImageEh::CanModify() const { return !FReadOnly && FDataLink->CanModify(); }

bool TCustomDBImageEh::IsDataActive() const { return Enabled() && FDataLink->Active(); }

TSelectionDrawStyleEh TCustomDBImageEh::ActualSelectionDrawStyle() const
{
  // The default style means a frame. sdsThemedEh is returned as it is, and Paint draws no focus
  // mark for it.
  return FSelectionDrawStyle == sdsDefaultEh ? sdsFramedEh : FSelectionDrawStyle;
}

bool TCustomDBImageEh::IsEmpty() const { return !HasGraphic(FPicture.get()); }

// Scales the right and bottom edges and keeps left and top. (0, 0, 80, 60) at 150 percent becomes
// (0, 0, 120, 90). The division drops fractions: 85 at 50 percent gives 42.
TRect TCustomDBImageEh::ScaleRect(const TRect& ARect, Integer ZoomPercent) const
{
  TRect R = ARect;
  R.Right = ZoomPercent * ARect.Right / 100;
  R.Bottom = ZoomPercent * ARect.Bottom / 100;
  return R;
}

void TCustomDBImageEh::ResetPos() { TemporaryMoveImageTo(TPoint(0, 0)); }

void TCustomDBImageEh::ResetZoom() { SetZoom(100); }

void TCustomDBImageEh::TemporaryZoomTo(Integer ZoomPercent)
{
  SetZoom(ZoomPercent);
  FZoomIsTemporary = true;
}

void TCustomDBImageEh::TemporaryMoveImageTo(TPoint AImagePos)
{
  FImagePos = AImagePos;
  Invalidate();
}

// --- data

void TCustomDBImageEh::DataChange(TObject*)
{
  // Marks the clearing as part of loading, so that PictureChanged does not report it to the data
  // link as a user's change. The ScopeExit takes the mark off even if an exception is thrown.
  FLoadingPicture = true;
  {
    ScopeExit Done([this] { FLoadingPicture = false; });
    FPicture->SetGraphic(nullptr);
  }
  // The old picture no longer belongs to the data. Without AutoDisplay the control shows its
  // caption in parentheses until Enter or a double click calls LoadPicture.
  FPictureLoaded = false;
  if (FAutoDisplay)
    LoadPicture();
  Invalidate();
  // The field is known only once the data is open.
  if (FControlLabel)
    FControlLabel->UpdateCaption();
}

void TCustomDBImageEh::LoadPicture()
{
  // Enter and double click call this again and again. Returning here saves a second read and keeps
  // a picture the user has changed from being overwritten with the field's value.
  if (FPictureLoaded)
    return;
  TField* F = Field();
  // A field that is not a blob leaves the picture unloaded, so Paint goes on showing the caption.
  if (F && !F->IsBlob())
    return;
  FLoadingPicture = true;
  {
    ScopeExit Done([this] { FLoadingPicture = false; });
    // With no field the picture is cleared, unless the link works without data: then the picture
    // is the control's own value and stays.
    if (F)
      LoadPictureFromBlobFieldEh(F, FPicture.get());
    else if (!FDataLink->DataIndepended())
      FPicture->SetGraphic(nullptr);
  }
  // Set after the load, so that a failed read leaves the picture unloaded and can be tried again.
  // Each newly loaded picture starts at 100 percent and at position (0, 0).
  FPictureLoaded = true;
  ResetZoom();
  ResetPos();
  Invalidate();
}

void TCustomDBImageEh::PictureChanged()
{
  // Loading the field's value is no change of it.
  if (FPictureLoaded && !FLoadingPicture)
    FDataLink->Modified();
  // A picture set from outside the loading code counts as loaded: Paint shows it, and LoadPicture
  // will not replace it.
  if (!FLoadingPicture)
    FPictureLoaded = true;
  Invalidate();
}

void TCustomDBImageEh::UpdateData()
{
  // Without data behind the link there is no field to write to.
  if (FDataLink->DataIndepended())
    return;
  GraphicToBlobField(Field(), FPicture->Graphic());
}

// Has to be called before the picture is touched. It asks the link to start editing and then
// checks that editing really began, since Edit need not succeed.
bool TCustomDBImageEh::StartChange()
{
  if (!CanModify())
    return false;
  FDataLink->Edit();
  return FDataLink->Editing();
}

// --- clipboard, file and editor

void TCustomDBImageEh::CopyToClipboard()
{
  if (HasGraphic(FPicture.get()))
    Clipboard()->Assign(FPicture.get());
}

void TCustomDBImageEh::CutToClipboard()
{
  // The graphic is tested first, so that cutting nothing does not put the data into edit mode.
  if (!HasGraphic(FPicture.get()) || !StartChange())
    return;
  // Copying has to come before clearing, which leaves nothing to copy.
  CopyToClipboard();
  FPicture->SetGraphic(nullptr);
}

void TCustomDBImageEh::PasteFromClipboard()
{
  // Only bitmaps are pasted.
  if (!Clipboard()->HasFormat(CF_BITMAP) || !StartChange())
    return;
  // The clipboard is read into a temporary picture, so a failed transfer leaves the shown one as
  // it was.
  TPicture Pasted;
  if (Clipboard()->AssignTo(&Pasted))
    FPicture->Assign(&Pasted);
}

bool TCustomDBImageEh::LoadPictureFromFile(const String& FileName)
{
  if (!StartChange())
    return false;
  // Loaded into a temporary first: if the file cannot be read, the exception leaves the shown
  // picture unchanged. UpdateData then writes to the field at once, without waiting for the focus
  // to leave.
  TPicture Loaded;
  Loaded.LoadFromFile(FileName);
  FPicture->Assign(&Loaded);
  UpdateData();
  return true;
}

bool TCustomDBImageEh::EditPicture()
{
  // The editor works on a copy. StartChange comes last in the test, so a cancelled edit neither
  // changes the picture nor puts the data into edit mode.
  TPicture Temp;
  Temp.Assign(FPicture.get());
  if (!EditPictureProcEh() || !EditPictureProcEh()(&Temp) || !StartChange())
    return false;
  FPicture->Assign(&Temp);
  UpdateData();
  return true;
}

void TCustomDBImageEh::MenuItemLoad()
{
  auto Dialog = std::make_unique<TOpenDialog>(this);
  Dialog->Title = QStringLiteral("Load Picture");
  Dialog->Filter = GraphicFilter(TGraphic::StaticClass());
  Dialog->Options.Include(ofFileMustExist);
  if (Dialog->Execute())
    LoadPictureFromFile(Dialog->FileName);
}

void TCustomDBImageEh::MenuItemSave()
{
  if (!HasGraphic(FPicture.get()))
    return;
  auto Dialog = std::make_unique<TSaveDialog>(this);
  Dialog->Title = QStringLiteral("Save Picture As");
  // The extension and the filter come from the class of the present graphic, so the dialog offers
  // the format the picture is already in.
  const TClass GraphicClass = FPicture->Graphic()->ClassType();
  Dialog->DefaultExt = GraphicExtension(GraphicClass);
  Dialog->Filter = GraphicFilter(GraphicClass);
  Dialog->Options.Include(ofOverwritePrompt);
  if (Dialog->Execute())
    FPicture->SaveToFile(Dialog->FileName);
}

void TCustomDBImageEh::MenuItemDelete()
{
  if (StartChange())
    FPicture->SetGraphic(nullptr);
}

void TCustomDBImageEh::MenuItemCopy() { CopyToClipboard(); }
void TCustomDBImageEh::MenuItemCut() { CutToClipboard(); }
void TCustomDBImageEh::MenuItemPaste() { PasteFromClipboard(); }

void TCustomDBImageEh::MenuItemDefaultZoom()
{
  ResetZoom();
  ResetPos();
}

// --- menu

TPopupMenu* TCustomDBImageEh::GetSystemPopupMenu()
{
  if (!FSystemPopupMenu)
    FSystemPopupMenu = new TPopupMenu(this);
  // The menu object is made once but filled anew on each request, because its items depend on what
  // may be changed and on the clipboard at that moment.
  FormPopupMenu(FSystemPopupMenu);
  return FSystemPopupMenu;
}

TPopupMenu* TCustomDBImageEh::GetPopupMenu()
{
  // A menu assigned to the control wins over the built-in one. During destruction none is
  // returned, so no new owned menu is created then.
  if (TPopupMenu* Own = PopupMenu())
    return Own;
  if (ComponentState().Contains(csDestroying))
    return nullptr;
  return GetSystemPopupMenu();
}

void TCustomDBImageEh::WMContextMenu(TMessage& Message)
{
  if (TPopupMenu* Menu = GetPopupMenu()) {
    const TPoint At = Mouse()->CursorPos();
    Menu->SetPopupComponent(this);
    Menu->Popup(At.X, At.Y);
    // A result of 1 reports the message as handled. The inherited handler runs when there is no
    // menu to show.
    Message.Result = 1;
    return;
  }
  inherited::WMContextMenu(Message);
}

void TCustomDBImageEh::FormPopupMenu(TPopupMenu* APopupMenu)
{
  // Without this the items would pile up with each opening. If the build procedure has been set to
  // null, the menu stays empty.
  APopupMenu->Items()->Clear();
  if (DBImageEhBuildPopupMenuProc())
    DBImageEhBuildPopupMenuProc()(this, APopupMenu);
}

// Items that change the picture are left out when the control cannot be modified. A read-only
// control with a picture gets Copy, Save and Reset, with separators between them. The items keep a
// bare pointer to Control, so the menu must not be used after the control is gone.
void BuildPopupMenu(TCustomDBImageEh* Control, TPopupMenu* Menu)
{
  TGridLibLanguageConsts* T = GridLibLanguageConsts();
  const bool Modify = Control->CanModify();
  if (Modify)
    AddImageMenuItem(Menu, T->PictureEditorDialog_Cut(), [Control](TObject*) { Control->MenuItemCut(); });
  AddImageMenuItem(Menu, T->PictureEditorDialog_Copy(), [Control](TObject*) { Control->MenuItemCopy(); });
  // The same format test as in PasteFromClipboard, so the item is not offered when pasting would
  // do nothing.
  if (Modify && Clipboard()->HasFormat(CF_BITMAP))
    AddImageMenuItem(Menu, T->PictureEditorDialog_Paste(), [Control](TObject*) { Control->MenuItemPaste(); });
  if (Modify)
    AddImageMenuItem(Menu, T->PictureEditorDialog_Clear(), [Control](TObject*) { Control->MenuItemDelete(); });
  AddImageMenuItem(Menu, QStringLiteral("-"), nullptr);
  if (Modify)
    AddImageMenuItem(Menu, T->PictureEditorDialog_Load(), [Control](TObject*) { Control->MenuItemLoad(); });
  if (HasGraphic(Control->Picture()))
    AddImageMenuItem(Menu, T->PictureEditorDialog_Save(), [Control](TObject*) { Control->MenuItemSave(); });
  AddImageMenuItem(Menu, QStringLiteral("-"), nullptr);
  AddImageMenuItem(Menu, T->PictureEditorDialog_Reset() + QStringLiteral(" (Esc)"),
                   [Control](TObject*) { Control->MenuItemDefaultZoom(); });
}

TDBImageEhBuildPopupMenuProc& DBImageEhBuildPopupMenuProc()
{
  // Returned by reference, so a program can put its own builder here for all image controls. The
  // static is set on the first call, which avoids depending on the order of start-up code.
  static TDBImageEhBuildPopupMenuProc Proc = BuildPopupMenu;
  return Proc;
}

// --- keys, mouse and focus

void TCustomDBImageEh::KeyDown(Word& Key, TShiftState Shift)
{
  // Key is passed by reference, so the inherited handling may change it before the shortcuts are
  // looked up.
  inherited::KeyDown(Key, Shift);
  if (Key == VK_INSERT && Shift.Contains(ssShift))
    PasteFromClipboard();
  else if (Key == VK_INSERT && Shift.Contains(ssCtrl))
    CopyToClipboard();
  else if (Key == VK_DELETE && Shift.Contains(ssShift))
    CutToClipboard();
}

void TCustomDBImageEh::KeyPress(QChar& Key)
{
  inherited::KeyPress(Key);
  // These are control characters: Ctrl with a letter gives its place in the alphabet, so Ctrl+C is
  // 3, Ctrl+V is 22 and Ctrl+X is 24. Enter is 13 and loads the picture; Esc is 27 and does the
  // same as the Reset menu item.
  switch (Key.unicode()) {
  case 3: CopyToClipboard(); break;
  case 13: LoadPicture(); break;
  case 22: PasteFromClipboard(); break;
  case 24: CutToClipboard(); break;
  case 27:
    ResetZoom();
    ResetPos();
    break;
  default: break;
  }
}

void TCustomDBImageEh::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
  if (Button == mbLeft && TabStop() && CanFocus() && !Focused())
    SetFocus();
  inherited::MouseDown(Button, Shift, X, Y);
  // Keeps where the mouse went down and where the picture stood then. MouseMove works from these
  // two points.
  FMouseDownPos = TPoint(X, Y);
  FImageMouseDownPos = FImagePos;
  FDragging = Button == mbLeft;
}

// The position is worked out from the start of the drag, not from the last move, so no error
// builds up. Pressed at (50, 40) with the picture at (10, 0) and moved to (70, 45), it gives (70 +
// 10 - 50, 45 + 0 - 40) = (30, 5).
void TCustomDBImageEh::MouseMove(TShiftState Shift, Integer X, Integer Y)
{
  inherited::MouseMove(Shift, X, Y);
  // Dragging pans the picture at any zoom.
  if (FDragging && Shift.Contains(ssLeft))
    TemporaryMoveImageTo(TPoint(X + FImageMouseDownPos.X - FMouseDownPos.X, Y + FImageMouseDownPos.Y - FMouseDownPos.Y));
}

void TCustomDBImageEh::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
  FDragging = false;
  inherited::MouseUp(Button, Shift, X, Y);
}

bool TCustomDBImageEh::DoMouseWheel(TShiftState Shift, Integer WheelDelta, TPoint MousePos)
{
  if (inherited::DoMouseWheel(Shift, WheelDelta, MousePos))
    return true;
  // Returning false leaves the wheel to others, such as a parent that scrolls.
  if (!FZoomAllowed)
    return false;
  // The step is 10 points whatever the size of WheelDelta: 100 goes to 110 or 90. SetZoom stops it
  // at 0.
  TemporaryZoomTo(WheelDelta > 0 ? FZoom + 10 : FZoom - 10);
  return true;
}

void TCustomDBImageEh::DblClick()
{
  // Shows the picture on demand when AutoDisplay is off; an already loaded one is left alone.
  LoadPicture();
  inherited::DblClick();
}

void TCustomDBImageEh::CMEnter(TMessage& Message)
{
  Invalidate();
  inherited::CMEnter(Message);
}

void TCustomDBImageEh::CMExit(TMessage& Message)
{
  TDataSet* DS = FDataLink->DataSource() ? FDataLink->DataSource()->DataSet() : nullptr;
  // A changed picture is written when the focus leaves, and only while the dataset is in edit or
  // insert state.
  if (DS && (DS->State() == dsEdit || DS->State() == dsInsert)) {
    try {
      FDataLink->UpdateRecord();
    } catch (...) {
      // The picture could not be written: the user stays here to mend it.
      SetFocus();
      throw;
    }
  }
  Invalidate();
  inherited::CMExit(Message);
}

// --- painting

void TCustomDBImageEh::Paint()
{
  TCanvas* C = Canvas();
  const TRect Client = ClientRect();
  C->Brush()->SetStyle(bsSolid);
  C->Brush()->SetColor(Color());
  C->FillRect(Client);
  // The classic style fills the background before the picture is drawn, so the highlight shows
  // where the picture does not cover it.
  if (Focused() && ActualSelectionDrawStyle() == sdsClassicEh) {
    C->Brush()->SetColor(clHighlight);
    C->FillRect(Client);
  }
  if (FPictureLoaded) {
    TPictureEh Shown;
    Shown.Assign(FPicture.get());
    TRect R = Client;
    Integer Placement = FPicturePlacement;
    // At other zooms the placement is used up in working out the destination rectangle, which is
    // then scaled. The picture is fitted into that result, because applying the placement again
    // could undo the zoom: a destination of 80 by 60 at 150 percent has to fill 120 by 90.
    if (FZoom != 100) {
      R = ScaleRect(Shown.GetDestRect(Client, FPicturePlacement), FZoom);
      Placement = ipFitEh;
    }
    // The drag offset is added after scaling, so it is in screen pixels and one pixel of mouse
    // travel moves the picture one pixel at any zoom.
    R.Offset(FImagePos.X, FImagePos.Y);
    if (FZoom > 0)
      Shown.PaintTo(C, R, Placement);
  } else {
    C->Font()->Assign(Font());
    String Text = QStringLiteral("(") + (Field() ? Field()->DisplayLabel() : Name()) + QStringLiteral(")");
    TRect R = Client;
    C->TextRect(R, Text, TTextFormat{tfCenter, tfVerticalCenter, tfSingleLine});
  }
  // Drawn after the picture, which would otherwise cover the frame. It is left out at design time.
  if (ActualSelectionDrawStyle() == sdsFramedEh && Focused() && !ComponentState().Contains(csDesigning)) {
    C->Brush()->SetColor(clWindowFrame);
    C->FrameRect(Client);
  }
  if (FEmptyDataInfo->Showing())
    FEmptyDataInfo->PaintEmptyDataInfo();
}

// --- label

String TCustomDBImageEh::GetControlLabelCaption() { return Field() ? Field()->DisplayName() : Name(); }

Integer TCustomDBImageEh::GetControlTextBaseLine()
{
  // Uses a canvas of its own, so measuring does not depend on the control's window. With a text
  // height of 13 and a border of 1 the result is 13 + 2 + 1 = 16.
  TCanvas Measure;
  Measure.Font()->Assign(Font());
  return Measure.TextHeight(QStringLiteral("Wg")) + 2 * GetSystemMetrics(SM_CYBORDER) + 1;
}

void TCustomDBImageEh::AdjustLabelBounds()
{
  if (FControlLabel && FControlLabelLocation)
    FControlLabel->PlaceBy(FControlLabelLocation.get());
}

void TCustomDBImageEh::ControlLabelLocationChanged()
{
  // While the properties are still being read in, the label is not moved on each change.
  if (!ComponentState().Contains(csLoading))
    AdjustLabelBounds();
}

void TCustomDBImageEh::SetParent(TWinControl* AParent)
{
  inherited::SetParent(AParent);
  if (FControlLabel) {
    // The label has to follow the control to its new parent before it can be placed there.
    FControlLabel->ControlParentChanged();
    AdjustLabelBounds();
  }
}

void TCustomDBImageEh::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight)
{
  inherited::SetBounds(ALeft, ATop, AWidth, AHeight);
  AdjustLabelBounds();
}

void TCustomDBImageEh::SetNameInternal(const String& NewName)
{
  inherited::SetNameInternal(NewName);
  // Without a field the caption is the control's name, so a new name can change both the text and
  // the room it needs.
  if (FControlLabel)
    FControlLabel->UpdateCaption();
  AdjustLabelBounds();
}

void TCustomDBImageEh::CMVisibleChanged(TMessage& Message)
{
  inherited::CMVisibleChanged(Message);
  if (FControlLabel)
    FControlLabel->UpdateVisibility();
}

void TCustomDBImageEh::Dispatch(TMessage& Message)
{
  switch (Message.Msg) {
  // Hands out the bare pointer; the control keeps ownership of the link.
  case CM_GETDATALINK: Message.Result = LRESULT(FDataLink.get()); return;
  case CM_SYSCOLORCHANGE:
    // The cached button faces were painted in the old colours.
    ClearButtonsBitmapCacheEh();
    inherited::Dispatch(Message);
    Invalidate();
    return;
  default: inherited::Dispatch(Message); return;
  }
}

// --- the edit button

TDBImageEhDefaultEditButtonActionProc& DBImageEhDefaultEditButtonActionProc()
{
  static TDBImageEhDefaultEditButtonActionProc Proc = DefaultEditButtonAction;
  return Proc;
}

TEditButtonEh* TCustomDBImageEh::CreateEditButton() { return new TEditButtonEh(this); }

void TCustomDBImageEh::CreateEditButtonControl(TEditButtonControlEh*& Control)
{
  Control = NewEditButtonControlEh(this);
}

void TCustomDBImageEh::UpdateEditButtonControl()
{
  TEditButtonControlEh* C = FEditButtonControl;
  const Integer Height = ShowEditButtonInControlEh(C, FEditButton.get(), false, 16);
  RouteEditButtonEventsEh(C, this);
  C->SetTag(0);
  // Puts the button 2 pixels from the top right corner. In a client width of 105, a button 17 wide
  // starts at 105 - 17 - 2 = 86.
  if (FEditButton->Visible())
    C->SetBounds(ClientWidth() - C->Width() - 2, 2, C->Width(), Height);
}

void TCustomDBImageEh::EditButtonChanged(TObject*)
{
  // Before the window exists there is nothing to place; InitializeWidget makes the same two
  // updates once it does.
  if (!HandleAllocated())
    return;
  UpdateEditButtonControl();
  UpdateEditButtonState();
  Invalidate();
}

void TCustomDBImageEh::EditButtonImagesChanged(TObject*, TComponent* RefComponent)
{
  if (RefComponent)
    RefComponent->FreeNotification(this);
  Invalidate();
}

void TCustomDBImageEh::UpdateEditButtonState()
{
  // With the control enabled the button's own setting decides. With it disabled IsDataActive is
  // false as well, so the button is disabled too.
  FEditButtonControl->SetEnabled(Enabled() ? FEditButton->Enabled() : IsDataActive());
  const TDropDownFormCallParamsEh* P = FEditButton->DropDownFormParams();
  // The built-in action is offered only if the button has nothing else to do: no click or down
  // handler, no drop-down form and no form class name.
  FEditButton->SetParentDefinedDefaultAction(!FEditButton->OnClick && !FEditButton->OnDown && !P->DropDownForm()
                                             && P->DropDownFormClassName().isEmpty());
}

void TCustomDBImageEh::Resize()
{
  inherited::Resize();
  if (HandleAllocated()) {
    UpdateEditButtonControl();
    Invalidate();
  }
}

void TCustomDBImageEh::InitializeWidget()
{
  inherited::InitializeWidget();
  UpdateEditButtonControl();
  UpdateEditButtonState();
}

void TCustomDBImageEh::SetDroppedDownState() { FEditButtonControl->SetAlwaysDown(true); }

void TCustomDBImageEh::CloseUp(bool) { FEditButtonControl->SetAlwaysDown(false); }

// Offers the press to OnButtonDown first, then to the drop-down form and last to the default
// action. The first that sets Handled keeps the later ones from running.
void TCustomDBImageEh::EditButtonDown(TObject* Sender, bool TopButton, bool& AutoRepeat, bool& Handled)
{
  if (CanFocus())
    SetFocus();
  Handled = false;
  // A press from another sender, or on a disabled button, ends here with Handled false.
  if (Sender != FEditButtonControl || !FEditButtonControl->Enabled())
    return;
  if (OnButtonDown && !RaiseEvent(this, OnButtonDown, Sender, TopButton, AutoRepeat, Handled))
    return;
  if (!Handled)
    OpenEditButtonDropDownFormEh(
        this, DataLink(), Field(), Variant(), FEditButton.get(), FEditButtonControl,
        // The form offers no change the editor would refuse to take back.
        [this](TControl* EditControl, TEditButtonEh* Button, TCustomForm*& Form, TDynVarsEh* DynParams) {
          // Set before the user's handler runs, which may therefore still change it. This replaces
          // the state taken from the field alone in OpenEditButtonDropDownFormEh with one that
          // also counts the control's ReadOnly.
          if (auto* DropDown = dynamic_cast<IDropDownFormEh*>(Form))
            DropDown->SetReadOnly(FReadOnly || !FDataLink->CanModify());
          if (OnOpenDropDownForm)
            RaiseEvent(this, OnOpenDropDownForm, EditControl, Button, Form, DynParams);
        },
        [this](TCustomForm* Form, bool Accept, TDynVarsEh* DynParams, TDropDownFormSysParams* SysParams) {
          DropDownFormClosed(Form, Accept, DynParams, SysParams);
        },
        Handled);
  FDroppedDown = FDroppedDown || Handled;
  if (!Handled && FEditButton->DefaultAction())
    if (const TDBImageEhDefaultEditButtonActionProc& Proc = DBImageEhDefaultEditButtonActionProc())
      Proc(this, FEditButton.get(), FEditButtonControl, Handled, true);
}

void TCustomDBImageEh::EditButtonClick(TObject* Sender)
{
  bool Handled = false;
  if (Sender != FEditButtonControl)
    return;
  // The button's own click comes first, then OnButtonClick, then the default action, each only
  // while Handled is still false.
  FEditButton->Click(Sender, Handled);
  if (!Handled && OnButtonClick && !RaiseEvent(this, OnButtonClick, Sender, Handled))
    return;
  if (!Handled && FDroppedDown && !FNoClickCloseUp)
    CloseUp(false);
  if (!Handled && FEditButton->DefaultAction())
    if (const TDBImageEhDefaultEditButtonActionProc& Proc = DBImageEhDefaultEditButtonActionProc())
      Proc(this, FEditButton.get(), FEditButtonControl, Handled, false);
  FNoClickCloseUp = false;
}

void TCustomDBImageEh::EditButtonMouseUp(TObject* Sender, TMouseButton, TShiftState, Integer X, Integer Y)
{
  auto* Control = static_cast<TControl*>(Sender);
  if (X < 0 || X >= Control->ClientWidth() || Y < 0 || Y > Control->ClientHeight())
    FNoClickCloseUp = false;
}

void TCustomDBImageEh::DropDownFormClosed(TCustomForm* Form, bool Accept, TDynVarsEh* DynParams,
                                          TDropDownFormSysParams* SysParams)
{
  // The button is let up and the state reset before the closing work, so that an error there
  // cannot leave the control looking dropped down.
  FEditButtonControl->SetAlwaysDown(false);
  FDroppedDown = false;
  // A picture has no single value to take back: only named fields are.
  CloseEditButtonDropDownFormEh(this, DataLink(), Form, OnCloseDropDownForm, nullptr, SysParams, DynParams, Accept,
                                !CanModify());
}

void DefaultEditButtonAction(TCustomDBImageEh* Control, TEditButtonEh* EditButton,
                                      TEditButtonControlEh* ButtonControl, bool& Handled, bool IsMouseDown)
{
  const TEditButtonStyleEh Style = EditButton->Style();
  // Menu styles act on the press, the ellipsis style on the click; EditButtonDown and
  // EditButtonClick tell them apart through IsMouseDown.
  if (IsMouseDown && (Style == ebsDropDownEh || Style == ebsAltDropDownEh)) {
    TPopupMenu* Menu = EditButton->DropdownMenu();
    // The control's own menu stands in when the button has none, but not when an action is
    // assigned to it. With no menu at all Handled stays false.
    if (!Menu && !EditButton->Action())
      Menu = Control->GetPopupMenu();
    if (!Menu)
      return;
    PopupEditButtonMenuEh(Menu, ButtonControl);
    Handled = true;
    return;
  }
  if (!IsMouseDown && Style == ebsEllipsisEh) {
    // The click counts as handled even when the picture editor is cancelled or not available.
    Control->EditPicture();
    Handled = true;
  }
}

// ---------------------------------------------------------------------------
// TDBImageEh

TDBImageEh::TDBImageEh(TComponent* AOwner) : TCustomDBImageEh(AOwner) {}

void RegisterDBCtrlsEhImageClasses()
{
  static bool Done = false;
  if (Done)
    return;
  // Set before the calls below, so that a second call, even one made from inside them, returns at
  // once.
  Done = true;
  // What the image classes build on is registered first; then each class follows its parent, from
  // TCustomDBImageEh to TDBImageEh.
  RegisterGridLibFoundationClasses();
  RegisterToolCtrlsEhButtonClasses();
  RegisterDBCtrlsEhBoxClasses();
  RegisterEnum<TSelectionDrawStyleEh>("TSelectionDrawStyleEh", {"sdsDefaultEh", "sdsClassicEh", "sdsFramedEh", "sdsThemedEh"});
  RegisterControlEmptyDataInfoEhClasses();
  RegisterClassInfo<TDBImageEmptyDataInfoEh, TCustomControlEmptyDataInfoEh>("TDBImageEmptyDataInfoEh");
  RegisterClassInfo<TCustomDBImageEh, TCustomControlEh>("TCustomDBImageEh");
  // The values given for TabStop (true) and ParentColor (false) repeat what the constructor sets.
  // Change them together.
  RegisterClassInfo<TDBImageEh, TCustomDBImageEh>("TDBImageEh")
      .Event("OnContextPopup", &TDBImageEh::OnContextPopup)
      .Property("AutoDisplay", &TDBImageEh::AutoDisplay, &TDBImageEh::SetAutoDisplay, true)
      .Property("BorderStyle", &TDBImageEh::BorderStyle, &TDBImageEh::SetBorderStyle, TBorderStyle::bsSingle)
      .Property("DataField", &TDBImageEh::DataField, &TDBImageEh::SetDataField)
      .Property("DataSource", &TDBImageEh::DataSource, &TDBImageEh::SetDataSource)
      .Property("DynProps", &TDBImageEh::DynProps)
      .Property("ControlLabel", &TDBImageEh::ControlLabel, nullptr)
      .Property("ControlLabelLocation", &TDBImageEh::ControlLabelLocation, nullptr)
      .Property("EditButton", &TDBImageEh::EditButton, &TDBImageEh::SetEditButton)
      .Event("OnButtonClick", &TDBImageEh::OnButtonClick)
      .Event("OnButtonDown", &TDBImageEh::OnButtonDown)
      .Event("OnCloseDropDownForm", &TDBImageEh::OnCloseDropDownForm)
      .Event("OnOpenDropDownForm", &TDBImageEh::OnOpenDropDownForm)
      .Property("Picture", &TDBImageEh::Picture, &TDBImageEh::SetPicture)
      .Stored(&TDBImageEh::PictureStored)
      .Property("PicturePlacement", &TDBImageEh::PicturePlacement, &TDBImageEh::SetPicturePlacement, ipReduceFitEh)
      .Property("ReadOnly", &TDBImageEh::ReadOnly, &TDBImageEh::SetReadOnly, false)
      .Property("SelectionDrawStyle", &TDBImageEh::SelectionDrawStyle, &TDBImageEh::SetSelectionDrawStyle,
                sdsDefaultEh)
      .Property("StyleElements", &TDBImageEh::StyleElements, &TDBImageEh::SetStyleElements, AllStyleElements)
      .Property("TabStop", &TDBImageEh::TabStop, &TDBImageEh::SetTabStop, true)
      // The box is made with a colour of its own: a parent's colour is a setting.
      .Property("ParentColor", &TDBImageEh::ParentColor, &TDBImageEh::SetParentColor, false);
}
