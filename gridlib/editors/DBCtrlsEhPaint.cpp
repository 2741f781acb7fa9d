// DBCtrlsEhPaint.cpp: the data-aware editor's look: geometry, height,
// border, own text painting, image, required marker, placeholder, tooltips.
#include "gridlib/editors/DBCtrlsEh.h"

#include "gridlib/foundation/GridsEh.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Forms.h"
#include "platform/gui/ImgList.h"
#include "platform/gui/Themes.h"
#include "platform/rtl/HeldObjects.h"


#include <cmath>

// ---------------------------------------------------------------------------
// TEditImageEh

TEditImageEh::TEditImageEh(TWinControl* EditControl) : FEditControl(EditControl) {}
TEditImageEh::~TEditImageEh() = default;

// Copies the assigned index, not the shown one, so an image picked from the source editor's
// current value does not travel with the settings. A source of another type, or a null one, goes
// to the inherited method.
void TEditImageEh::Assign(TPersistent* Source)
{
  auto* S = dynamic_cast<TEditImageEh*>(Source);
  if (!S) {
    inherited::Assign(Source);
    return;
  }
  SetImages(S->Images());
  SetImageIndex(S->AssignedImageIndex());
  SetVisible(S->Visible());
  SetWidth(S->Width());
}

// Two indexes are kept: the assigned one is the setting, the shown one is what gets painted.
// UpdateImageIndex changes only the shown one, so the setting survives while values come and go.
void TEditImageEh::SetImageIndex(Integer Value)
{
  FAssignedImageIndex = Value;
  SetShownImageIndex(Value);
}

// A repaint is enough here, because DrawWidth does not depend on the index and the layout stays as
// it was.
void TEditImageEh::SetShownImageIndex(Integer Value)
{
  if (FImageIndex == Value)
    return;
  FImageIndex = Value;
  FEditControl->Invalidate();
}

void TEditImageEh::SetImages(TCustomImageList* Value)
{
  if (FImages == Value)
    return;
  // The list is asked to notify the edit control, not this object, when it is freed, since the
  // control is the component of the two.
  FImages = Value;
  if (Value)
    Value->FreeNotification(FEditControl);
  Changed();
}

void TEditImageEh::SetUseImageHeight(bool Value)
{
  if (FUseImageHeight == Value)
    return;
  FUseImageHeight = Value;
  Changed();
}

void TEditImageEh::SetVisible(bool Value)
{
  if (FVisible == Value)
    return;
  FVisible = Value;
  Changed();
}

void TEditImageEh::SetWidth(Integer Value)
{
  if (FWidth == Value)
    return;
  FWidth = Value;
  Changed();
}

// Stricter than DrawWidth: with index -1 nothing is painted, yet the strip keeps its width, so the
// text does not jump between records with and without an image.
bool TEditImageEh::Showing() const { return FVisible && FImages && FImageIndex >= 0; }

Integer TEditImageEh::DrawWidth() const
{
  if (!FVisible || !FImages)
    return 0;
  // The 4 extra pixels are the 2-pixel gaps that PaintWindow leaves at each side. A list 16 wide
  // with FWidth 0 gives 20, and the painted area is again 16.
  return (FWidth > 0 ? FWidth : FImages->Width()) + 4;
}

// Perform calls the control directly rather than posting, so height, text area and shown index are
// already updated by Dispatch when the setter returns.
void TEditImageEh::Changed() { FEditControl->Perform(CM_EDITIMAGECHANGEDEH, WPARAM(this)); }

// ---------------------------------------------------------------------------
// The placeholder

TCustomControlEmptyDataInfoEh::TCustomControlEmptyDataInfoEh(TWinControl* Control)
  : FControl(Control), FFont(std::make_unique<TFont>())
{
}

// The handler captures this object, so it is unhooked before the members are destroyed.
TCustomControlEmptyDataInfoEh::~TCustomControlEmptyDataInfoEh() { FFont->OnChange = nullptr; }

// The defaults come from the descendant, so they are taken once it exists.
void TCustomControlEmptyDataInfoEh::InitDefaults()
{
  // The font is prepared before OnChange is hooked up, so these changes do not reach FontChanged,
  // which would treat them as the user's own choice of font.
  if (TFont* F = DefaultFont())
    FFont->Assign(F);
  FFont->SetColor(clSilver);
  FFont->SetStyle(FFont->Style() + TFontStyles{fsItalic});
  FFont->OnChange = [this](TObject* Sender) { FontChanged(Sender); };
  // This value only fills the field: while FAlignmentIsStored is false, Alignment() asks
  // DefaultAlignment each time.
  FAlignment = DefaultAlignment();
  FParentFont = true;
  FColor = clDefault;
}

// A font change made from outside cuts the link to the control's font. RefreshDefaultFont raises
// FUpdatingFont so that its own changes are not taken for one.
void TCustomControlEmptyDataInfoEh::FontChanged(TObject*)
{
  if (FUpdatingFont)
    return;
  FParentFont = false;
  Invalidate();
}

void TCustomControlEmptyDataInfoEh::RefreshDefaultFont()
{
  TFont* F = DefaultFont();
  if (!FParentFont || !F)
    return;
  // Without the flag the first setter below would clear FParentFont, and the placeholder would
  // stop following the control's font after one refresh. Only size, name and charset are copied,
  // which keeps the silver colour and the italic style.
  FUpdatingFont = true;
  FFont->SetSize(F->Size());
  FFont->SetName(F->Name());
  FFont->SetCharset(F->Charset());
  FUpdatingFont = false;
}

// A colour of its own is enough to show the placeholder, even with no text: the painting then just
// fills the area of the empty control.
bool TCustomControlEmptyDataInfoEh::Showing() { return (!FText.isEmpty() || FColor != clDefault) && ControlIsEmpty(); }

TAlignment TCustomControlEmptyDataInfoEh::Alignment() const
{
  // Until an alignment is stored, the placeholder follows the control's current one. The cast is
  // needed because DefaultAlignment is not a const method.
  return FAlignmentIsStored ? FAlignment : const_cast<TCustomControlEmptyDataInfoEh*>(this)->DefaultAlignment();
}

void TCustomControlEmptyDataInfoEh::SetAlignment(TAlignment Value)
{
  // This must come before the assignment: on its first use the call writes the default into
  // FAlignment and would overwrite Value.
  SetAlignmentIsStored(true);
  FAlignment = Value;
  Invalidate();
}

void TCustomControlEmptyDataInfoEh::SetAlignmentIsStored(bool Value)
{
  // Starting from the current default means that turning the flag on does not by itself move the
  // text.
  if (Value && !FAlignmentIsStored)
    FAlignment = DefaultAlignment();
  FAlignmentIsStored = Value;
  Invalidate();
}

void TCustomControlEmptyDataInfoEh::SetColor(TColor Value)
{
  if (FColor == Value)
    return;
  FColor = Value;
  Invalidate();
}

// FParentFont is cleared and the repaint asked for through the font's OnChange, not here.
void TCustomControlEmptyDataInfoEh::SetFont(TFont* Value) { FFont->Assign(Value); }

void TCustomControlEmptyDataInfoEh::SetParentFont(bool Value)
{
  if (FParentFont == Value)
    return;
  FParentFont = Value;
  // Turning the link on takes over the control's font at once. Turning it off makes this call
  // return early, and the font stays as it last was.
  RefreshDefaultFont();
  Invalidate();
}

void TCustomControlEmptyDataInfoEh::SetText(const String& Value)
{
  if (FText == Value)
    return;
  FText = Value;
  Invalidate();
}

TColor TCustomControlEmptyDataInfoEh::ActualColor() { return FColor == clDefault ? DefaultColor() : FColor; }

void TCustomControlEmptyDataInfoEh::Invalidate()
{
  if (FControl)
    FControl->Invalidate();
}

TControlEmptyDataInfoEh::TControlEmptyDataInfoEh(TCustomDBEditEh* Control) : TCustomControlEmptyDataInfoEh(Control) {}
// The static cast holds because the constructor accepts nothing but a TCustomDBEditEh.
TCustomDBEditEh* TControlEmptyDataInfoEh::EditControl() const { return static_cast<TCustomDBEditEh*>(FControl); }
TAlignment TControlEmptyDataInfoEh::DefaultAlignment() { return EditControl()->Alignment(); }
TFont* TControlEmptyDataInfoEh::DefaultFont() { return EditControl()->Font(); }
bool TControlEmptyDataInfoEh::ControlIsEmpty() { return EditControl()->IsEmpty(); }
void TControlEmptyDataInfoEh::PaintEmptyDataInfo() { EditControl()->PaintEmptyDataInfo(this); }

TRect TToolTipsWindow::CalcHintRect(Integer MaxWidth, const String& AHint, void* AData)
{
  // AData is cast without a check, so a caller must pass a TFont or null. CMHintShow passes the
  // editor's font, which must be on the canvas before the inherited method measures the text.
  if (auto* F = static_cast<TFont*>(AData))
    Canvas()->Font()->Assign(F);
  return inherited::CalcHintRect(MaxWidth, AHint, AData);
}

void TCustomDBEditEh::InitializeWidget()
{
  inherited::InitializeWidget();
  // The edit window paints itself, then the editor paints what the window
  // does not know.
  SetPaintsOverText(true);
  // The height is settled first, because the strips for image, text and buttons are computed from
  // it.
  UpdateHeight();
  FImageWidth = FEditImage->DrawWidth();
  UpdateEditRect();
  UpdateImageIndex();
  UpdateEditReadOnly();
  if (!ComponentState().Contains(csLoading))
    UpdateBorderState();
  // Buttons set up while no window existed (read from a description or
  // made in code) are laid out with the window.
  UpdateEditButtons();
}

// ---------------------------------------------------------------------------
// Geometry

// The part of the widget inside the border, where the client area is.
TRect TCustomDBEditEh::EditClientRect()
{
  // For a bordered editor of 100 by 21 the result is (2, 2, 98, 19). The max calls keep right and
  // bottom from falling below left and top when the control is smaller than its borders.
  const Integer B = BorderStyle() == TBorderStyle::bsSingle ? 2 : 0;
  return TRect(B, B, std::max(B, Width() - B), std::max(B, Height() - B));
}

Integer TCustomDBEditEh::ButtonsWidth() { return FButtonsBox ? FButtonsBox->ButtonsWidth() : 0; }

TRect TCustomDBEditEh::GetEditButtonsRect()
{
  const TRect C = EditClientRect();
  return TRect(C.Right - ButtonsWidth(), C.Top, C.Right, C.Bottom);
}

TRect TCustomDBEditEh::GetImageRect()
{
  const TRect C = EditClientRect();
  return TRect(C.Left, C.Top, C.Left + FImageWidth, C.Bottom);
}

// Narrows a client rectangle to the text strip. With client edges 2 and 98, a 20-pixel image and
// 17 pixels of buttons, the text runs from 22 to 81.
void TCustomDBEditEh::CalcEditRect(TRect& Rect)
{
  Rect.Right -= ButtonsWidth();
  if (FEditImage->Visible() && FEditImage->Images())
    Rect.Left += FImageWidth;
}

TRect TCustomDBEditEh::TextRect()
{
  TRect R = EditClientRect();
  CalcEditRect(R);
  return R;
}

// The gap between the text area's edge and the text, as the edit window
// leaves it.
TPoint TCustomDBEditEh::GetTextMargins() { return TPoint(2, 0); }

// The edit window keeps its text clear of the image and the buttons, which
// stand in the strips beside it.
void TCustomDBEditEh::UpdateEditRect()
{
  // Painting and GetImageRect read this cached width, so whatever changes DrawWidth has to lead
  // here, as CM_EDITIMAGECHANGEDEH does.
  FImageWidth = FEditImage->DrawWidth();
  // The editor aligns the text itself while unfocused; the window edits
  // left-aligned.
  const Integer Frame = FFlat && BorderStyle() == TBorderStyle::bsSingle ? 2 : 0;
  // A flat editor gets no border from the window. PaintFlatBorder draws two one-pixel rings
  // instead, and Frame reserves those 2 pixels on all four sides.
  SetTextWindowLook(BorderStyle() == TBorderStyle::bsSingle && !FFlat, FImageWidth + Frame, Frame,
                    ButtonsWidth() + Frame, Frame);
  if (FButtonsBox) {
    const TRect R = GetEditButtonsRect();
    FButtonsBox->SetBounds(R.Left, R.Top, R.Width(), R.Height());
    FButtonsBox->SetVisible(R.Width() > 0);
  }
  Invalidate();
}

// Measures with the screen metrics of the current font and leaves that font selected on the shared
// canvas, so painters set their own font before drawing.
Integer TCustomDBEditEh::FontHeight()
{
  TCanvas* C = GetCanvas();
  C->Font()->Assign(Font());
  TEXTMETRIC TM;
  GetTextMetrics(C->Handle(), TM);
  return TM.tmHeight;
}

void TCustomDBEditEh::AdjustHeight()
{
  // The allowance around the text is counted in border widths. With a text height of 13 and a
  // border width of 1, a flat editor becomes 19 high and any other 21.
  Integer I = FFlat ? 6 : 8;
  Integer H = FontHeight();
  TCustomImageList* Images = FEditImage->Images();
  // An image list can only raise the height; one lower than the font changes nothing.
  if (FEditImage->Visible() && Images && FEditImage->UseImageHeight() && Images->Height() > H)
    H = Images->Height();
  I *= GetSystemMetrics(SM_CYBORDER);
  if (Height() != I + H)
    TControl::SetBounds(Left(), Top(), Width(), I + H);
}

void TCustomDBEditEh::UpdateHeight()
{
  // The height is managed only for a bordered editor. CMFontChanged later reads csFixedHeight to
  // decide whether a new font may resize the control.
  if (FAutoSize && BorderStyle() == TBorderStyle::bsSingle) {
    FControlStyle << csFixedHeight;
    AdjustHeight();
  } else {
    FControlStyle.Exclude(csFixedHeight);
  }
}

void TCustomDBEditEh::CMFontChanged(TMessage& Message)
{
  inherited::CMFontChanged(Message);
  // Height comes before the text area, which depends on it, and the label comes last, since its
  // base line is computed from the new font. While loading, the height is left as it is being
  // read.
  if (FControlStyle.Contains(csFixedHeight) && !ComponentState().Contains(csLoading))
    AdjustHeight();
  UpdateEditRect();
  if (FEmptyDataInfo)
    FEmptyDataInfo->RefreshDefaultFont();
  AdjustLabelBounds();
}

void TCustomDBEditEh::WMSize(TMessage& Message)
{
  inherited::WMSize(Message);
  UpdateEditRect();
}

// ---------------------------------------------------------------------------
// Colours and texts

TColor TCustomDBEditEh::GetPaintBackgroundColor()
{
  // Under a custom style that covers the client area, the editor's own Color is ignored, and only
  // the enabled state chooses the colour.
  if (TStyleManager::IsCustomStyleActive() && StyleElements().Contains(seClient))
    return StyleServices()->GetSystemColor(Enabled() ? clWindow : clBtnFace);
  return StyleServices()->GetSystemColor(Color());
}

TColor TCustomDBEditEh::GetPaintFontColor()
{
  if (TStyleManager::IsCustomStyleActive() && StyleElements().Contains(seFont))
    return StyleServices()->GetSystemColor(Enabled() ? clWindowText : clGrayText);
  if (!Enabled())
    return clGrayText;
  return StyleServices()->GetSystemColor(Font()->Color());
}

String TCustomDBEditEh::GetDisplayTextForPaintCopy() const
{
  // At design time without live data the component's name stands in for the value. EditPaintsText
  // tests the same condition, so the name is painted by PaintOwnText.
  if (ComponentState().Contains(csDesigning) && !FDataLink->Active())
    return Name();
  // A copy painted into a grid takes its text from the field, not from the edit window, so the
  // window's character case has to be applied here by hand.
  if (ControlState().Contains(csPaintCopy) && Field()) {
    const String S = Field()->DisplayText();
    switch (CharCase()) {
    case ecUpperCase: return S.toUpper();
    case ecLowerCase: return S.toLower();
    default: return S;
    }
  }
  return EditText();
}

String TCustomDBEditEh::GetControlLabelCaption()
{
  if (TField* F = Field())
    return F->DisplayName();
  return Name();
}

Integer TCustomDBEditEh::GetControlTextBaseLine()
{
  const Integer Border = GetSystemMetrics(SM_CYBORDER);
  // With a border width of 1 and a font height of 13 this gives 16, or 15 when flat.
  return 2 * Border + FontHeight() + (!FFlat ? 1 : 0);
}

void TCustomDBEditEh::AdjustLabelBounds()
{
  if (FControlLabel && FControlLabelLocation)
    FControlLabel->PlaceBy(FControlLabelLocation);
}

void TCustomDBEditEh::ControlLabelLocationChanged()
{
  if (!ComponentState().Contains(csLoading))
    AdjustLabelBounds();
}

void TCustomDBEditEh::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight)
{
  inherited::SetBounds(ALeft, ATop, AWidth, AHeight);
  AdjustLabelBounds();
}

void TCustomDBEditEh::SetParent(TWinControl* AParent)
{
  inherited::SetParent(AParent);
  if (FControlLabel) {
    FControlLabel->ControlParentChanged();
    AdjustLabelBounds();
  }
}

void TCustomDBEditEh::CMVisibleChanged(TMessage& Message)
{
  inherited::CMVisibleChanged(Message);
  if (FControlLabel)
    FControlLabel->UpdateVisibility();
}

// ---------------------------------------------------------------------------
// Images and hints

TCustomImageList* TCustomDBEditEh::Images() const { return FEditImage->Images(); }

void TCustomDBEditEh::SetImages(TCustomImageList* Value)
{
  FEditImage->SetImages(Value);
  // Giving a list also turns the image on. Taking it away leaves Visible alone, as DrawWidth is 0
  // without a list.
  if (Value)
    FEditImage->SetVisible(true);
}

// A numeric value picks the image (halves go to the even neighbour); any
// other shows the index given to the image.
void TCustomDBEditEh::UpdateImageIndex()
{
  if (!FEditImage || !FEditImage->Visible() || !FEditImage->Images())
    return;
  Integer Index = DefaultImageIndex();
  const Variant V = Value();
  switch (V.VType()) {
  case varSmallint: case varInteger: case varSingle: case varDouble: case varCurrency:
    // In the default rounding mode 2.5 gives 2 and 3.5 gives 4. Null and text values do not reach
    // this case and keep the default index.
    Index = Integer(std::nearbyint(V.AsDouble()));
    break;
  default:
    break;
  }
  // When RaiseEvent returns false, the image shown so far stays.
  if (OnGetImageIndex && !RaiseEvent(this, OnGetImageIndex, this, Index))
    return;
  FEditImage->SetShownImageIndex(Index);
}

// Tooltips need the control's hint switched on even if ShowHint is off; CMHintShow then holds back
// the ordinary hint. The base setter is called by name because SetShowHint of this class leads
// back here.
void TCustomDBEditEh::UpdateShowHint() { TControl::SetShowHint(FTooltips || FShowHint); }

void TCustomDBEditEh::SetShowHint(bool Value)
{
  FShowHint = Value;
  UpdateShowHint();
}

void TCustomDBEditEh::SetTooltips(bool Value)
{
  FTooltips = Value;
  UpdateShowHint();
}

// Measures the text without drawing it; DT_NOPREFIX makes ampersands count as plain characters. In
// an area 80 wide, text of 78 pixels fits and text of 79 counts as cut off. With word wrap it is
// mostly the height that decides.
bool TCustomDBEditEh::TextTruncated()
{
  const TRect Area = TextRect();
  TCanvas* C = GetCanvas();
  C->Font()->Assign(Font());
  TRect R(0, 0, std::max(1, Area.Width()), 0);
  UINT Flags = DT_CALCRECT | DT_NOPREFIX;
  if (FWordWrap)
    Flags |= DT_WORDBREAK;
  ::DrawText(C->Handle(), Text(), -1, R, Flags);
  return Area.Width() - 2 < R.Width() || Area.Height() < R.Height();
}

void TCustomDBEditEh::CMHintShow(TMessage& Message)
{
  auto* Info = reinterpret_cast<THintInfo*>(Message.LParam);
  if (FTooltips && TextTruncated()) {
    Info->HintStr = Text();
    Info->HintPos = ClientToScreen(TPoint(0, Height()));
    // The font travels as hint data to TToolTipsWindow::CalcHintRect, so the tooltip is measured
    // in the editor's font.
    Info->HintData = Font();
    Info->HintWindowClass = [](TComponent* Owner) -> THintWindow* { return new TToolTipsWindow(Owner); };
    Message.Result = 0;
    return;
  }
  // Result 1 suppresses the hint. This is the case where only Tooltips asked for hints and the
  // text fits.
  Message.Result = FShowHint ? 0 : 1;
}

void TCustomDBEditEh::Dispatch(TMessage& Message)
{
  switch (Message.Msg) {
  case CM_HINTSHOW: CMHintShow(Message); return;
  // Hands out a plain pointer; the editor goes on owning the data link.
  case CM_GETDATALINK: Message.Result = LRESULT(FDataLink.get()); return;
  case CM_SYSCOLORCHANGE:
    // The cached button faces were painted in the old colours.
    ClearButtonsBitmapCacheEh();
    inherited::Dispatch(Message);
    if (FButtonsBox)
      for (Integer I = 0; I < FButtonsBox->ControlCount(); ++I)
        FButtonsBox->Controls(I)->Invalidate();
    return;
  case CM_EDITIMAGECHANGEDEH:
    // The order matters: a new list may change the height, the strips are computed from that
    // height, and the index is then picked again for the new list.
    UpdateHeight();
    UpdateEditRect();
    UpdateImageIndex();
    return;
  default: inherited::Dispatch(Message); return;
  }
}

// ---------------------------------------------------------------------------
// Border

void TCustomDBEditEh::UpdateBorderState()
{
  const bool Active = ComponentState().Contains(csDesigning) || FFocused || FMouseAboveControl || FAlwaysShowBorder;
  // Focus and mouse changes often leave the combined state as it was, and this avoids needless
  // repaints of the editor and its buttons.
  if (Active == FBorderActive)
    return;
  FBorderActive = Active;
  if (FButtonsBox)
    FButtonsBox->SetBorderActive(Active);
  UpdateEditButtonsState();
  Invalidate();
}

void TCustomDBEditEh::CMMouseEnter(TMessage& Message)
{
  inherited::CMMouseEnter(Message);
  FMouseAboveControl = true;
  UpdateBorderState();
}

void TCustomDBEditEh::CMMouseLeave(TMessage& Message)
{
  inherited::CMMouseLeave(Message);
  FMouseAboveControl = false;
  UpdateBorderState();
}

// ---------------------------------------------------------------------------
// Painting

// The window shows the text while it edits. Unfocused text is the editor's
// own: aligned as asked, without the selection (which shows only while the
// editor has the focus) and grey while disabled; so are copies painted into
// grids.
bool TCustomDBEditEh::EditPaintsText()
{
  if (ControlState().Contains(csPaintCopy) ||
      (ComponentState().Contains(csDesigning) && !FDataLink->Active()))
    return false;
  // Wrapped text is left to the window even without focus, because PaintOwnText draws a single
  // line.
  return (FFocused && Enabled()) || FWordWrap;
}

void TCustomDBEditEh::PaintWindow(HDC DC)
{
  TControlCanvas* C = GetCanvas();
  // The shared canvas is bound to the paint DC for the whole method, so PaintEmptyDataInfo, which
  // fetches the canvas itself, draws on the same surface. The DC belongs to this paint only, hence
  // the unbinding at the end.
  C->BindPaintDC(DC);
  if (FEditImage->Showing()) {
    TRect R = GetImageRect();
    R = TRect(R.Left + 2, R.Top + 1, R.Right - 2, R.Bottom - 1);
    DrawImageListImageCenteredEh(C, R, FEditImage->Images(), FEditImage->ImageIndex(), false);
  }
  if (!EditPaintsText())
    PaintOwnText(C);
  // The marker goes over the placeholder's background, which would hide it.
  if (FEmptyDataInfo->Showing())
    FEmptyDataInfo->PaintEmptyDataInfo();
  DrawRequiredState(C);
  if (FFlat && BorderStyle() == TBorderStyle::bsSingle)
    PaintFlatBorder(C);
  C->BindPaintDC(nullptr);
}

void TCustomDBEditEh::PaintOwnText(TCanvas* Canvas)
{
  Canvas->Font()->Assign(Font());
  Canvas->Font()->SetColor(GetPaintFontColor());
  Canvas->Brush()->SetStyle(bsSolid);
  Canvas->Brush()->SetColor(GetPaintBackgroundColor());
  String S = GetDisplayTextForPaintCopy();
  // The text is masked before it is measured, so centring and right alignment use the width of the
  // characters really drawn.
  if (!PasswordChar().isNull())
    S = String(S.size(), PasswordChar());
  const TRect R = TextRect();
  const TPoint M = GetTextMargins();
  const Integer W = Canvas->TextWidth(S);
  Integer X = R.Left + M.X;
  switch (Alignment()) {
  case taRightJustify: X = R.Right - W - M.X; break;
  // With a text area from 22 to 81 and text 29 wide, X is (22 + 81 - 29) / 2 = 37.
  case taCenter: X = (R.Left + R.Right - W) / 2; break;
  default: break;
  }
  // Text higher than the area starts at its top edge instead of above it.
  const Integer Y = R.Top + std::max(0, (R.Height() - Canvas->TextHeight(S)) / 2);
  // TextRect fills the area with the brush and clips to it, so it also covers anything the window
  // has drawn there.
  Canvas->TextRect(R, X, Y, S);
}

void TCustomDBEditEh::PaintFlatBorder(TCanvas* Canvas)
{
  TRect R(0, 0, Width(), Height());
  Canvas->Brush()->SetStyle(bsSolid);
  Canvas->Brush()->SetColor(clBtnFace);
  // The outer ring is sunken while the border is active and plain otherwise; the inner ring is the
  // same in both states, so the text never moves.
  if (FBorderActive)
    DrawEdge(Canvas->Handle(), R, BDR_SUNKENOUTER, BF_RECT);
  else
    Canvas->FrameRect(R);
  Canvas->FrameRect(TRect(1, 1, Width() - 1, Height() - 1));
}

// A red dotted line under an empty value that must be given.
void TCustomDBEditEh::DrawRequiredState(TCanvas* ACanvas)
{
  bool Draw = false;
  if (FHighlightRequired && FDataLink->Active()) {
    // An editor that works without a dataset is judged by its own value and text. One bound to a
    // field gets the line only while the record is being edited or inserted, so browsing shows
    // none.
    if (FDataLink->DataIndepended()) {
      Draw = VarIsNull(Value()) || Text().isEmpty();
    } else {
      TDataSet* DS = FDataLink->DataSet();
      TField* F = Field();
      Draw = DS && (DS->State() == dsEdit || DS->State() == dsInsert) && F && F->Required() && F->IsNull();
    }
  }
  // The event is raised whatever was decided above, even with FHighlightRequired off. A false
  // return from RaiseEvent means no line is drawn.
  if (OnCheckDrawRequiredState && !RaiseEvent(this, OnCheckDrawRequiredState, this, Draw))
    return;
  if (!Draw)
    return;
  const TRect R = TextRect();
  const Integer Y = EditClientRect().Bottom - 1;
  ACanvas->Pen()->SetColor(clRed);
  ACanvas->Pen()->SetStyle(psDot);
  ACanvas->MoveTo(R.Left + 2, Y);
  ACanvas->LineTo(R.Right - 3, Y);
  // The pen belongs to the shared canvas, and the caret line in PaintEmptyDataInfo sets only a
  // colour, so a dotted style left here would carry over to it.
  ACanvas->Pen()->SetStyle(psSolid);
}

// Follows the same layout as PaintOwnText but with the placeholder's font, alignment and colour,
// and fills the whole text strip even when its text is empty.
void TCustomDBEditEh::PaintEmptyDataInfo(TCustomControlEmptyDataInfoEh* Info)
{
  TControlCanvas* C = GetCanvas();
  C->Font()->Assign(Info->Font());
  TRect R = EditClientRect();
  R.Left += FImageWidth;
  R.Right -= ButtonsWidth();
  const TPoint M = GetTextMargins();
  const Integer W = C->TextWidth(Info->Text());
  Integer X = FImageWidth + EditClientRect().Left + M.X;
  switch (Info->Alignment()) {
  case taRightJustify: X = R.Right - W - M.X; break;
  case taCenter: X = (R.Right + R.Left - W) / 2; break;
  default: break;
  }
  C->Brush()->SetStyle(bsSolid);
  // With clDefault the placeholder takes the editor's own background and blends in, whether the
  // editor is enabled, disabled or styled.
  C->Brush()->SetColor(Info->Color() == clDefault ? GetPaintBackgroundColor() : Info->Color());
  const Integer Y = R.Top + std::max(0, (R.Height() - C->TextHeight(Info->Text())) / 2);
  C->TextRect(R, X, Y, Info->Text());
  // The caret stays visible over the placeholder.
  if (FFocused)
    if (const TRect Caret = CaretRect(); !Caret.IsEmpty()) {
      const Integer X = (Caret.Left + Caret.Right) / 2;
      C->Pen()->SetColor(GetPaintFontColor());
      C->MoveTo(X, Caret.Top);
      C->LineTo(X, Caret.Bottom - 1);
    }
}

// ---------------------------------------------------------------------------
// Registration

void TCustomDBEditEh::RegisterPublishedProperties(TClass Class, TPublishedPartsEh Parts)
{
  using E = TCustomDBEditEh;
  // Adds properties to the class passed in, not to a fixed one, so a descendant can publish the
  // common set plus just the parts it names. In the chain, Stored qualifies the property before
  // it.
  TClassBuilder<E> B(const_cast<TClassInfo*>(Class));
  B.Property("Alignment", &E::Alignment, &E::SetAlignment)
    .Stored(&E::AlignmentStored)
    .Property("AlwaysShowBorder", &E::AlwaysShowBorder, &E::SetAlwaysShowBorder, false)
    .Property("AutoSize", &E::AutoSize, &E::SetAutoSize, true)
    .Property("ControlLabel", &E::ControlLabel, nullptr)
    .Property("ControlLabelLocation", &E::ControlLabelLocation, nullptr)
    .Property("DataField", &E::DataField, &E::SetDataField)
    .Property("DataSource", &E::DataSource, &E::SetDataSource)
    .Property("DynProps", &E::DynProps, &E::SetDynProps)
    .Property("EditButtons", &E::EditButtons, &E::SetEditButtons)
    .Property("EmptyDataInfo", &E::EmptyDataInfo, &E::SetEmptyDataInfo)
    .Property("Flat", &E::Flat, &E::SetFlat, false)
    .Property("HighlightRequired", &E::HighlightRequired, &E::SetHighlightRequired, false)
    .Property("Images", &E::Images, &E::SetImages)
    .Property("MaxLength", &E::MaxLength, &E::SetMaxLength)
    .Stored(&E::IsMaxLengthStored)
    .Property("MRUList", &E::MRUList, &E::SetMRUList)
    .Property("ReadOnly", &E::ReadOnly, &E::SetReadOnly, false)
    .Property("ShowHint", &E::ShowHint, &E::SetShowHint, false)
    .Property("StyleElements", &E::StyleElements, &E::SetStyleElements, AllStyleElements)
    .Property("Tooltips", &E::Tooltips, &E::SetTooltips, false)
    .Event("OnCheckDrawRequiredState", &E::OnCheckDrawRequiredState)
    .Event("OnCloseDropDownForm", &E::OnCloseDropDownForm)
    .Event("OnGetImageIndex", &E::OnGetImageIndex)
    .Event("OnOpenDropDownForm", &E::OnOpenDropDownForm)
    .Event("OnUpdateData", &E::OnUpdateData)
    .Event("OnContextPopup", &E::OnContextPopup);
  RegisterBevels(B);
  if (Parts.Contains(ppTextEh))
    B.Property("EditMask", &E::EditMask, &E::SetEditMask)
      .Stored(&E::EditMaskStored)
      .MadeWith(&E::EditMaskIsMade)
      .Property("Text", &E::Text, &E::SetText)
      .Stored(&E::TextStored);
  if (Parts.Contains(ppWordWrapEh))
    B.Property("WordWrap", &E::WordWrap, &E::SetWordWrap, false);
  if (Parts.Contains(ppMultiLineEh))
    B.Property("WantReturns", &E::WantReturns, &E::SetWantReturns, false)
      .Property("WantTabs", &E::WantTabs, &E::SetWantTabs, false)
      .Event("OnGetFieldData", &E::OnGetFieldData);
  if (Parts.Contains(ppPasswordCharEh))
    B.Property("PasswordChar", &E::PasswordChar, &E::SetPasswordChar, QChar());
  if (Parts.Contains(ppButtonEh))
    B.Property("EditButton", &E::EditButton, &E::SetEditButton)
      .Event("OnButtonClick", &E::OnButtonClick)
      .Event("OnButtonDown", &E::OnButtonDown);
  if (Parts.Contains(ppValueEh))
    B.Property("Value", &E::Value, &E::SetValue).Stored(&E::ValueStored);
}

// The placeholders of the editors and of the image control publish the same.
void RegisterControlEmptyDataInfoEhClasses()
{
  using I = TCustomControlEmptyDataInfoEh;
  // AlignmentIsStored is not written out itself: Alignment is written only when the flag is set,
  // and reading it back through SetAlignment sets the flag again.
  RegisterClassInfo<I, TPersistent>("TCustomControlEmptyDataInfoEh")
    .Property("Color", &I::Color, &I::SetColor, clDefault)
    .Property("Text", &I::Text, &I::SetText)
    .Property("ParentFont", &I::ParentFont, &I::SetParentFont, true)
    .Property("Font", &I::Font, &I::SetFont)
    .Stored(&I::FontStored)
    .Property("Alignment", &I::Alignment, &I::SetAlignment)
    .Stored(&I::AlignmentIsStored)
    .Property("AlignmentIsStored", &I::AlignmentIsStored, &I::SetAlignmentIsStored, false)
    .Stored(false);
  RegisterClassInfo<TControlEmptyDataInfoEh, I>("TControlEmptyDataInfoEh");
}

// The plain editor; its buttons' registration needs it too.
void RegisterDBEditEhClass()
{
  // The base class is registered before the class that names it as its parent.
  RegisterClassInfo<TCustomDBEditEh, TCustomMaskEdit>("TCustomDBEditEh");
  RegisterClassInfo<TDBEditEh, TCustomDBEditEh>("TDBEditEh");
  // The plain editor also keeps its main button: descriptions written
  // before carry it.
  using P = TCustomDBEditEh;
  P::RegisterPublishedProperties(TDBEditEh::StaticClass(), {P::ppTextEh, P::ppWordWrapEh, P::ppMultiLineEh,
                                                            P::ppPasswordCharEh, P::ppButtonEh});
  RegisterClasses({TDBEditEh::StaticClass()});
}

void RegisterDBCtrlsEhClasses()
{
  // Every editor's registration asks for it first: the classes are
  // registered once.
  static bool Done = false;
  if (Done)
    return;
  // Set before the calls below, so a registration that leads back here returns at once instead of
  // starting over.
  Done = true;
  RegisterGridLibFoundationClasses();
  RegisterDBCtrlsEhBoxClasses();
  RegisterDBCtrlsEhButtonsClasses();
  RegisterDBCtrlsEhCheckBoxClasses();
  RegisterControlEmptyDataInfoEhClasses();
  // ImageIndex publishes the assigned index, so a picture chosen from a field's value is not saved
  // as a setting.
  RegisterClassInfo<TEditImageEh, TPersistent>("TEditImageEh")
    .Property("ImageIndex", &TEditImageEh::AssignedImageIndex, &TEditImageEh::SetImageIndex, -1)
    .Property("Images", &TEditImageEh::Images, &TEditImageEh::SetImages)
    .Property("UseImageHeight", &TEditImageEh::UseImageHeight, &TEditImageEh::SetUseImageHeight, true)
    .Property("Visible", &TEditImageEh::Visible, &TEditImageEh::SetVisible, false)
    .Property("Width", &TEditImageEh::Width, &TEditImageEh::SetWidth, 0);
  RegisterDBEditEhClass();
}
