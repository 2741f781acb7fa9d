// DBAxisGridsEhBars.cpp: the bars of an axis grid: their own values and
// defaults, binding to fields, titles, buttons, the bar collection with its
// stream, and the column defaults.
#include "gridlib/axisgrid/DBAxisGridsEh.h"
#include "gridlib/axisgrid/DBLookupUtilsEh.h"

#include "platform/gui/Windows.h"
#include "platform/rtl/ScopeExit.h"

#include <cmath>
#include <limits>

namespace {

// The program runs with a Russian locale: text never reads right to left.
bool LocaleIsRightToLeft()
{
  // With this fixed at false, the bar's direction queries near the end of the bar section answer
  // false, and the DrawText reading flag is 0, whatever BiDiMode holds. BiDiMode is still kept and
  // stored.
  return false;
}

// Compares name, height, style, colour, charset and pitch. The Font() getters use it to skip a
// copy when their cached font already matches the default, so a difference in some other font
// property goes unnoticed there.
bool SameFont(TFont* A, TFont* B)
{
  return A->Name() == B->Name() && A->Height() == B->Height() && A->Style() == B->Style() &&
         A->Color() == B->Color() && A->Charset() == B->Charset() && A->Pitch() == B->Pitch();
}

// Copies Source into Font without telling Font's listener.
void AssignFontSilently(TFont* Font, TFont* Source)
{
  // The listener marks the font as the bar's or title's own. If it heard the copy of a default
  // font, the bar would stop following the grid. The handler is moved out and put back by the
  // scope guard, also when Assign raises.
  TNotifyEvent Saved = std::move(Font->OnChange);
  Font->OnChange = nullptr;
  ScopeExit Restore([&] { Font->OnChange = std::move(Saved); });
  Font->Assign(Source);
}

// Field types whose cells wrap their text unless the bar says otherwise; TAxisBarEh::WordWrap is
// the user.
bool IsTextFieldType(TFieldType Type)
{
  switch (Type) {
  case ftString: case ftMemo: case ftFmtMemo: case ftWideString: case ftOraClob: case ftWideMemo:
    return true;
  default:
    return false;
  }
}

// Runs Body inside the grid's layout lock; the lock closes also when Body
// raises, and the first error is the one that reaches the caller.
template <class F>
void WithinLayout(TCustomDBAxisGridEh* Grid, F Body)
{
  // A collection without a grid, such as the spare one LoadFromStream may build, has no layout to
  // lock, so the body runs bare.
  if (!Grid) {
    Body();
    return;
  }
  // Taken before the try block: if BeginLayout itself raises, EndLayout is not called for a lock
  // that was not obtained.
  Grid->BeginLayout();
  try {
    Body();
  } catch (...) {
    // An error from EndLayout is swallowed here, because the body's own error is already on its
    // way out. Once the inner handler has ended, the bare throw below raises the body's exception
    // again.
    try {
      Grid->EndLayout();
    } catch (...) {
    }
    throw;
  }
  // The normal path closes the lock outside the try block. An error from the layout then reaches
  // the caller, and the lock is not closed a second time by the handler above.
  Grid->EndLayout();
}

} // namespace

// ---------------------------------------------------------------------------
// Titles.

TAxisBarTitleEh::TAxisBarTitleEh(TAxisBarEh* AxisBar) : FAxisBar(AxisBar), FFont(std::make_unique<TFont>())
{
  // The default font is copied before the listener is attached, so a new title does not count its
  // font as own. DefaultFont may ask the bar for its font, which is why the bar has to create its
  // own font before its title.
  FFont->Assign(DefaultFont());
  FFont->OnChange = [this](TObject* Sender) { TitleFontChanged(Sender); };
}

TAxisBarTitleEh::~TAxisBarTitleEh() = default;

TPersistent* TAxisBarTitleEh::GetOwner() const
{
  return FAxisBar;
}

// The title keeps no flags itself. Its cvTitle... marks sit in the bar's FAssignedValues beside
// the bar's own, so clearing that set in the bar also returns the title's values to their
// defaults.
bool TAxisBarTitleEh::Assigned(TAxisBarEhValue Value) const
{
  return FAxisBar->FAssignedValues.Contains(Value);
}

// Runs when someone edits the object returned by Font() in place, and from SetFont when the
// assignment left the font unmarked. From here on the title font no longer follows the grid's.
void TAxisBarTitleEh::TitleFontChanged(TObject* Sender)
{
  (void)Sender;
  FAxisBar->MarkOwn(cvTitleFont);
  FAxisBar->Changed(true);
}

void TAxisBarTitleEh::Assign(TPersistent* Source)
{
  auto* Src = dynamic_cast<TAxisBarTitleEh*>(Source);
  if (!Src) {
    inherited::Assign(Source);
    return;
  }
  // These four are taken only when the source owns them; otherwise this title keeps what it has. A
  // caller who wants a true copy clears the flags first, as TAxisBarEh::Assign does through
  // RestoreDefaults.
  if (Src->Assigned(cvTitleAlignment))
    SetAlignment(Src->Alignment());
  if (Src->Assigned(cvTitleColor))
    SetColor(Src->Color());
  if (Src->Assigned(cvTitleCaption))
    SetCaption(Src->Caption());
  if (Src->Assigned(cvTitleFont))
    SetFont(Src->Font());
  // From here on the source's effective values are passed, own or default. The setters for
  // orientation, button, ellipsis and tooltips mark them as own, so a value the source took from
  // its grid becomes a fixed one here.
  SetHint(Src->Hint());
  SetOrientation(Src->Orientation());
  SetPopupMenu(Src->PopupMenu());
  SetImageIndex(Src->ImageIndex());
  SetTitleButton(Src->TitleButton());
  SetEndEllipsis(Src->EndEllipsis());
  SetToolTips(Src->ToolTips());
}

TAlignment TAxisBarTitleEh::DefaultAlignment() const
{
  TAxisBarDefValuesEh* D = FAxisBar->GridDefValues();
  return D ? D->Title()->Alignment() : taLeftJustify;
}

String TAxisBarTitleEh::DefaultCaption() const
{
  // The field's display name if a field can be found, otherwise the bare field name, so a column
  // whose dataset is closed still has a heading.
  TField* F = FAxisBar->Field();
  return F ? F->DisplayName() : FAxisBar->FieldName();
}

TColor TAxisBarTitleEh::DefaultColor() const
{
  TAxisBarDefValuesEh* D = FAxisBar->GridDefValues();
  return D ? D->Title()->Color() : clBtnFace;
}

TFont* TAxisBarTitleEh::DefaultFont() const
{
  // Without a grid the title borrows the bar's font. For that reason TAxisBarEh::FontChanged
  // refreshes the title font too.
  TCustomDBAxisGridEh* G = FAxisBar->Grid();
  return G ? G->TitleFont() : FAxisBar->Font();
}

bool TAxisBarTitleEh::DefaultTitleButton() const
{
  TAxisBarDefValuesEh* D = FAxisBar->GridDefValues();
  return D && D->Title()->TitleButton();
}

bool TAxisBarTitleEh::DefaultEndEllipsis() const
{
  TAxisBarDefValuesEh* D = FAxisBar->GridDefValues();
  return D && D->Title()->EndEllipsis();
}

bool TAxisBarTitleEh::DefaultToolTips() const
{
  TAxisBarDefValuesEh* D = FAxisBar->GridDefValues();
  return D && D->Title()->ToolTips();
}

TTextOrientationEh TAxisBarTitleEh::DefaultOrientation() const
{
  TAxisBarDefValuesEh* D = FAxisBar->GridDefValues();
  return D ? D->Title()->Orientation() : tohHorizontal;
}

TAlignment TAxisBarTitleEh::Alignment() const
{
  // The pattern of the getters here: an own value wins, otherwise the default is worked out on
  // each read. A change in the grid's defaults thus shows at once without being copied into the
  // bars.
  return Assigned(cvTitleAlignment) ? FAlignment : DefaultAlignment();
}

void TAxisBarTitleEh::SetAlignment(TAlignment Value)
{
  // Equality alone is not enough to return early. If FAlignment happens to hold Value but is not
  // marked own, the setter must go on and mark it, or the title would keep following the grid's
  // default.
  if (Assigned(cvTitleAlignment) && Value == FAlignment)
    return;
  FAlignment = Value;
  FAxisBar->MarkOwn(cvTitleAlignment);
  FAxisBar->Changed(false);
}

String TAxisBarTitleEh::Caption() const
{
  return Assigned(cvTitleCaption) ? FCaption : DefaultCaption();
}

void TAxisBarTitleEh::SetCaption(const String& Value)
{
  // A bar made from a field shows the field's label instead of keeping one.
  if (FAxisBar->IsDefaultBar()) {
    // With no active data link or no bound field there is nowhere to keep the label, and the value
    // is dropped. FCaption and its own mark stay untouched for a bar that is made from a field.
    if (FAxisBar->GridLinkActive() && FAxisBar->Field())
      FAxisBar->Field()->SetDisplayLabel(Value);
    return;
  }
  // An empty caption on a fresh title equals FCaption but is not own yet, so it passes this test
  // and gets marked. The heading then really is empty instead of showing the field's label.
  if (Assigned(cvTitleCaption) && Value == FCaption)
    return;
  FCaption = Value;
  FAxisBar->MarkOwn(cvTitleCaption);
  FAxisBar->Changed(false);
}

TColor TAxisBarTitleEh::Color() const
{
  return Assigned(cvTitleColor) ? FColor : DefaultColor();
}

void TAxisBarTitleEh::SetColor(TColor Value)
{
  if (Assigned(cvTitleColor) && Value == FColor)
    return;
  FColor = Value;
  FAxisBar->MarkOwn(cvTitleColor);
  FAxisBar->Changed(false);
}

bool TAxisBarTitleEh::EndEllipsis() const
{
  return Assigned(cvTitleEndEllipsis) ? FEndEllipsis : DefaultEndEllipsis();
}

void TAxisBarTitleEh::SetEndEllipsis(bool Value)
{
  if (Assigned(cvTitleEndEllipsis) && Value == FEndEllipsis)
    return;
  FEndEllipsis = Value;
  FAxisBar->MarkOwn(cvTitleEndEllipsis);
  FAxisBar->Changed(false);
}

TFont* TAxisBarTitleEh::Font() const
{
  // While the font is not own, the cached copy is brought up to date on reading. Callers get FFont
  // and not the grid's font object, so editing the result changes this title alone and fires the
  // listener that marks it own.
  if (!Assigned(cvTitleFont)) {
    TFont* D = DefaultFont();
    if (D != FFont.get() && !SameFont(FFont.get(), D))
      AssignFontSilently(FFont.get(), D);
  }
  return FFont.get();
}

void TAxisBarTitleEh::SetFont(TFont* Value)
{
  FFont->Assign(Value);
  // Assign normally reaches TitleFontChanged through the listener, which sets the mark. If the
  // assignment raised no change, the mark is still missing and is set here, so a font explicitly
  // given counts as own even when it equals the default.
  if (!Assigned(cvTitleFont))
    TitleFontChanged(this);
}

void TAxisBarTitleEh::SetImageIndex(TImageIndex Value)
{
  FImageIndex = Value;
  // A grid is found only through the bar's collection, so testing G first also makes it valid to
  // follow Collection(). While the collection is inside an update, no layout is run for each
  // single image index.
  TCustomDBAxisGridEh* G = FAxisBar->Grid();
  if (G && FAxisBar->Collection()->UpdateCount() == 0)
    G->LayoutChanged();
}

TTextOrientationEh TAxisBarTitleEh::Orientation() const
{
  return Assigned(cvTitleOrientation) ? FOrientation : DefaultOrientation();
}

void TAxisBarTitleEh::SetOrientation(TTextOrientationEh Value)
{
  if (Assigned(cvTitleOrientation) && Value == FOrientation)
    return;
  FOrientation = Value;
  FAxisBar->MarkOwn(cvTitleOrientation);
  FAxisBar->Changed(false);
}

void TAxisBarTitleEh::SetPopupMenu(TPopupMenu* Value)
{
  // A title is no component and cannot be told of another component's end. The grid is registered
  // in its place to hear when the menu is destroyed.
  FPopupMenu = Value;
  if (Value && FAxisBar->Grid())
    Value->FreeNotification(FAxisBar->Grid());
}

bool TAxisBarTitleEh::TitleButton() const
{
  return Assigned(cvTitleButton) ? FTitleButton : DefaultTitleButton();
}

void TAxisBarTitleEh::SetTitleButton(bool Value)
{
  if (Assigned(cvTitleButton) && Value == FTitleButton)
    return;
  FTitleButton = Value;
  FAxisBar->MarkOwn(cvTitleButton);
  FAxisBar->Changed(false);
}

bool TAxisBarTitleEh::ToolTips() const
{
  return Assigned(cvTitleToolTips) ? FToolTips : DefaultToolTips();
}

void TAxisBarTitleEh::SetToolTips(bool Value)
{
  // Tooltips do not affect how the title is laid out or drawn, so the bar is not told of the
  // change.
  FToolTips = Value;
  FAxisBar->MarkOwn(cvTitleToolTips);
}

// Copies the default font over a font that is not own, without the comparison Font() makes and
// without telling the listener. An own font is left alone.
void TAxisBarTitleEh::RefreshDefaultFont()
{
  if (Assigned(cvTitleFont))
    return;
  TFont* D = DefaultFont();
  if (D != FFont.get())
    AssignFontSilently(FFont.get(), D);
}

void TAxisBarTitleEh::RestoreDefaults()
{
  // Read before the flags are cleared, since afterwards the answer would be false in every case.
  // It decides whether the closing Changed call concerns the whole collection or just this bar.
  const bool FontWasOwn = Assigned(cvTitleFont);
  // Hint, image index and popup menu have no own mark and therefore stay as they are.
  FAxisBar->FAssignedValues -= {cvTitleColor, cvTitleCaption, cvTitleAlignment, cvTitleFont,
                                cvTitleButton, cvTitleEndEllipsis, cvTitleToolTips, cvTitleOrientation};
  FCaption.clear();
  // Has to follow the clearing of the flags: RefreshDefaultFont returns at once while cvTitleFont
  // is still set.
  RefreshDefaultFont();
  FAxisBar->Changed(FontWasOwn);
}

bool TAxisBarTitleEh::IsAlignmentStored() const
{
  // Written only if own and different from the present default. With a grid default of
  // taLeftJustify, an own taLeftJustify is left out of the stream and the title follows the
  // default after reading; an own taCenter is written.
  return Assigned(cvTitleAlignment) && FAlignment != DefaultAlignment();
}

// The default is the bound field's label, which the field's owner may
// change or not have open when the description is read: an own caption is
// written even when the label matches it.
bool TAxisBarTitleEh::IsCaptionStored() const
{
  return Assigned(cvTitleCaption);
}

// An own caption set empty is written too: left out, it would read back as
// the field's label.
bool TAxisBarTitleEh::HoldsDefaultCaption() const
{
  return !IsCaptionStored();
}

bool TAxisBarTitleEh::IsColorStored() const
{
  return Assigned(cvTitleColor) && FColor != DefaultColor();
}

bool TAxisBarTitleEh::IsEndEllipsisStored() const
{
  return Assigned(cvTitleEndEllipsis) && FEndEllipsis != DefaultEndEllipsis();
}

bool TAxisBarTitleEh::IsFontStored() const
{
  // Unlike the simple values, an own font is written even when it equals the grid's title font.
  return Assigned(cvTitleFont);
}

bool TAxisBarTitleEh::IsOrientationStored() const
{
  return Assigned(cvTitleOrientation) && FOrientation != DefaultOrientation();
}

bool TAxisBarTitleEh::IsTitleButtonStored() const
{
  return Assigned(cvTitleButton) && FTitleButton != DefaultTitleButton();
}

bool TAxisBarTitleEh::IsToolTipsStored() const
{
  return Assigned(cvTitleToolTips) && FToolTips != DefaultToolTips();
}

// ---------------------------------------------------------------------------
// Edit buttons and cell buttons.

static TAxisBarEh* BarOfButtonCollection(TCollection* Collection)
{
  // Both casts give null for null, so a missing collection, a collection of another kind, or one
  // owned by something other than a bar all yield a button without a bar.
  auto* Buttons = dynamic_cast<TEditButtonsEh*>(Collection);
  return Buttons ? dynamic_cast<TAxisBarEh*>(Buttons->Owner()) : nullptr;
}

TAxisBarEditButtonEh::TAxisBarEditButtonEh(TCollection* Collection)
  : TEditButtonEh(Collection), FAxisBar(BarOfButtonCollection(Collection))
{
  RecreateDropDownFormParams();
}

// For the main button, which belongs to no collection and is handed its bar directly. The cast of
// the null pointer picks the base constructor that takes a control instead of the one that takes a
// collection.
TAxisBarEditButtonEh::TAxisBarEditButtonEh(TAxisBarEh* AxisBar)
  : TEditButtonEh(static_cast<TWinControl*>(nullptr)), FAxisBar(AxisBar)
{
  RecreateDropDownFormParams();
}

TEditButtonDrawBackTimeEh TAxisBarEditButtonEh::DefaultDrawBackTime() const
{
  // A button without a bar falls back to the base class; otherwise the bar passes on the grid's
  // column default.
  return FAxisBar ? FAxisBar->GetEditButtonDrawBackTime() : inherited::DefaultDrawBackTime();
}

bool TAxisBarEditButtonEh::ForwardMouseDownToEditor(Integer, Integer, TObject*, TMouseButton, TShiftState,
                                                    Integer, Integer)
{
  // Whatever the position or mouse button, an edit button lets the press go on to the editor.
  // TCellButtonEh gives the opposite answer.
  return true;
}

// The four in-cell mouse handlers are empty on purpose of the design above: an edit button does
// its work in the editor, to which the press is forwarded, and has nothing to do in the drawn
// cell.
void TAxisBarEditButtonEh::InCellCancelMouse(TObject*) {}
void TAxisBarEditButtonEh::InCellMouseDown(Integer, Integer, TObject*, TMouseButton, TShiftState, Integer,
                                           Integer)
{
}
void TAxisBarEditButtonEh::InCellMouseUp(Integer, Integer, TObject*, TMouseButton, TShiftState, Integer,
                                         Integer)
{
}
void TAxisBarEditButtonEh::InCellMouseMove(Integer, Integer, TObject*, TShiftState, Integer, Integer) {}

TAxisBarVisibleEditButtonEh::TAxisBarVisibleEditButtonEh(TCollection* Collection) : TAxisBarEditButtonEh(Collection)
{
  // Both values have to agree with the defaults registered for this class in
  // RegisterDBAxisGridsEhClasses. A property equal to its registered default is left out of the
  // stream, so after reading it holds what this constructor set.
  FShortCut = AltDownShortCutEh;
  FVisible = true;
}

TAxisBarMainEditButtonEh::TAxisBarMainEditButtonEh(TAxisBarEh* AxisBar) : TAxisBarEditButtonEh(AxisBar)
{
  // The question is put to the bar at the moment of the call, so a later change of the bar's
  // read-only state is seen. The bar is used without a null test: this button is created by a bar
  // that passes itself in.
  DropDownFormParams()->OnCheckDataIsReadOnly = [this](bool& ReadOnly) {
    FAxisBar->GetInplaceEditorReadOnly(ReadOnly);
  };
}

void TAxisBarMainEditButtonEh::Assign(TPersistent* Source)
{
  inherited::Assign(Source);
  if (auto* Src = dynamic_cast<TAxisBarMainEditButtonEh*>(Source)) {
    // Written after the inherited copy and straight into the fields, so that these two have the
    // last word. Going through the setter would mark the visibility as stored and end the
    // automatic mode of a source that has it.
    FVisibleStored = Src->FVisibleStored;
    FVisible = Src->FVisible;
  }
}

// The answer while no visibility is stored, worked out anew on each call. A button shows for an
// active lookup or a data list even when the bar is read-only, but for pick lists and date fields
// only when the bar can be edited.
bool TAxisBarMainEditButtonEh::DefaultVisible() const
{
  if (!FAxisBar)
    return false;
  TAxisBarEh* B = FAxisBar;
  if (B->LookupActiveEh())
    return true;
  const TAxisBarEhType Type = B->GetBarType();
  // GetBarType names one type by priority, so a column shown as checkboxes does not get a button
  // here merely because it also has a pick list.
  if ((Type == ctPickList || Type == ctKeyPickList) && !B->ReadOnly())
    return true;
  if (Type == ctDataList)
    return true;
  if (TField* F = B->Field()) {
    const TFieldType DT = F->DataType();
    // For example, a ftDate column shows the button by itself and loses it once the bar, its field
    // or the grid becomes read-only, as long as no other rule here applies.
    if ((DT == ftDate || DT == ftDateTime || DT == ftTimeStamp) && !B->ReadOnly())
      return true;
  }
  // The parameters are reached through a method that is not const, hence the cast. A drop-down
  // form counts whether it is given as an object or by class name.
  TDropDownFormCallParamsEh* P = const_cast<TAxisBarMainEditButtonEh*>(this)->DropDownFormParams();
  return P && (P->DropDownForm() || !P->DropDownFormClassName().isEmpty());
}

bool TAxisBarMainEditButtonEh::GetVisible() const
{
  return FVisibleStored ? FVisible : DefaultVisible();
}

void TAxisBarMainEditButtonEh::SetVisibleValue(bool Value)
{
  // Setting the value that the automatic mode already gives still has to store it, so an early
  // return needs both the flag and the same value.
  if (FVisibleStored && Value == FVisible)
    return;
  FVisibleStored = true;
  FVisible = Value;
  NotifyChanged();
}

void TAxisBarMainEditButtonEh::SetVisibleStored(bool Value)
{
  if (Value == FVisibleStored)
    return;
  // Turning the flag on freezes the visibility that the automatic mode gives at this moment, so
  // the button does not appear or vanish by the switch itself. With the flag off, GetVisible goes
  // back to DefaultVisible and does not read this field.
  FVisible = DefaultVisible();
  FVisibleStored = Value;
  NotifyChanged();
}

// Folds three settings into one value: no stored visibility reads as cbsAuto, a stored false as
// cbsNone, and a stored true as the style itself. A visible button with ebsEllipsisEh thus reads
// as cbsEllipsis.
TCellButtonStyleEh TAxisBarMainEditButtonEh::AxisBarButtonStyle() const
{
  if (!FVisibleStored)
    return cbsAuto;
  if (!FVisible)
    return cbsNone;
  switch (Style()) {
  case ebsDropDownEh: return cbsDropDown;
  case ebsEllipsisEh: return cbsEllipsis;
  case ebsUpDownEh: return cbsUpDown;
  case ebsAltDropDownEh: return cbsAltDropDown;
  case ebsAltUpDownEh: return cbsAltUpDown;
  default: return cbsAuto;
  }
}

// The reverse of AxisBarButtonStyle: one value is spread over the stored flag, the visibility and
// the style.
void TAxisBarMainEditButtonEh::SetAxisBarButtonStyle(TCellButtonStyleEh Value)
{
  if (Value == AxisBarButtonStyle())
    return;
  switch (Value) {
  case cbsAuto:
    // Only the visibility becomes automatic again; the style last chosen stays on the button.
    SetVisibleStored(false);
    return;
  case cbsNone:
    SetVisible(false);
    SetStyle(ebsDropDownEh);
    return;
  case cbsEllipsis: SetStyle(ebsEllipsisEh); break;
  case cbsUpDown: SetStyle(ebsUpDownEh); break;
  case cbsDropDown: SetStyle(ebsDropDownEh); break;
  case cbsAltUpDown: SetStyle(ebsAltUpDownEh); break;
  case cbsAltDropDown: SetStyle(ebsAltDropDownEh); break;
  }
  // Needed besides the style, because AxisBarButtonStyle reads cbsAuto as long as no visibility is
  // stored. An automatic button given cbsEllipsis gets the style and then a stored true, and reads
  // back as cbsEllipsis.
  SetVisible(true);
}

TAxisBarEditButtonsEh::TAxisBarEditButtonsEh(TAxisBarEh* AxisBar, TClass EditButtonClass)
  : TEditButtonsEh(AxisBar, EditButtonClass)
{
}

TCellButtonEh::TCellButtonEh(TCollection* Collection)
  : TAxisBarVisibleEditButtonEh(Collection), FButtonDrawParams(std::make_unique<TCellButtonDrawParamsEh>()),
    FCellButtonMouseParams(std::make_unique<TCellButtonMouseParamsEh>())
{
}

TCellButtonEh::~TCellButtonEh() = default;

void TCellButtonEh::Assign(TPersistent* Source)
{
  inherited::Assign(Source);
  if (auto* Src = dynamic_cast<TCellButtonEh*>(Source)) {
    // The form's handlers travel with the button. The draw and mouse parameter objects are not
    // copied: the target keeps the ones its constructor made.
    FHorzPlacement = Src->FHorzPlacement;
    FPressable = Src->FPressable;
    OnGetEnabledState = Src->OnGetEnabledState;
    OnDraw = Src->OnDraw;
    OnMouseDown = Src->OnMouseDown;
    OnMouseClick = Src->OnMouseClick;
  }
}

void TCellButtonEh::SetHorzPlacement(TEditButtonHorzPlacementEh Value)
{
  if (Value == FHorzPlacement)
    return;
  FHorzPlacement = Value;
  NotifyChanged();
}

bool TCellButtonEh::ForwardMouseDownToEditor(Integer, Integer, TObject*, TMouseButton, TShiftState, Integer,
                                             Integer)
{
  // A cell button handles the press itself, so it must not also reach the editor.
  return false;
}

TCellButtonsEh::TCellButtonsEh(TAxisBarEh* AxisBar, TClass CellButtonClass) : TEditButtonsEh(AxisBar, CellButtonClass)
{
}

// The first match in index order wins. New cell buttons share the shortcut AltDownShortCutEh, so
// until they are given others the lowest index answers for it. Visibility is not checked, and null
// means no match.
TCellButtonEh* TCellButtonsEh::GetButtonByShortCut(TShortCut ShortCut) const
{
  for (Integer I = 0; I < Count(); ++I)
    if (Items(I)->ShortCut() == ShortCut)
      return Items(I);
  return nullptr;
}

// ---------------------------------------------------------------------------
// Bars.

TAxisBarEh::TAxisBarEh(TCollection* Collection) : TCollectionItem(Collection)
{
  // The base constructor has already put the bar into its collection, so the grid can be found
  // here. The bar itself is still unfinished while the parts below are made.
  TCustomDBAxisGridEh* G = Grid();
  FCheckModifyColCellParamsEh.reset(G ? G->CreateColCellParams() : new TAxisColCellParamsEh());
  FDynProps = std::make_unique<TDynVarsEh>(this);
  FFont = std::make_unique<TFont>();
  // Copied before the listener is attached, as in the title, so a new bar's font is not own. It
  // also has to come before CreateTitle, because a title without a grid takes its first font from
  // the bar.
  FFont->Assign(DefaultFont());
  FFont->OnChange = [this](TObject* Sender) { FontChanged(Sender); };
  FTitle.reset(CreateTitle());
  FEditButton.reset(CreateEditButton());
  // Changes inside the parts are turned into changes of the bar, which bring a new layout. The
  // handlers are attached after each part is made, so they do not hear its construction. They
  // capture this, which holds because the bar owns the parts.
  FEditButton->OnChanged = [this](TObject*) { Changed(false); };
  FEditButtons.reset(CreateEditButtons());
  FEditButtons->OnChanged = [this](TObject*) { Changed(false); };
  // During construction a virtual call reaches this class's version and not that of a derived bar.
  // CreateFactoryParts makes the cell buttons and the lookup parameters again once the bar is
  // whole.
  FCellButtons.reset(CreateCellButtons());
  FCellButtons->OnChanged = [this](TObject*) { Changed(false); };
  FDropDownSpecRow = std::make_unique<TSpecRowEh>(this);
  FDropDownSpecRow->OnChanged = [this](TObject* Sender) { DropDownSpecRowChanged(Sender); };
  FDropDownBox = std::make_unique<TColumnDropDownBoxEh>(this);
  FMRUList = std::make_unique<TMRUListEh>(this);
  FMRUList->OnFillAutogenItems = [this](TMRUListEh* Sender, TStrings* Items) { FillMRUAutogenItems(Sender, Items); };
  FImageChangeLink = std::make_unique<TChangeLink>();
  // A changed picture in the image list needs a repaint but no new layout. The grid is looked up
  // when the change comes, since the bar may by then have left its collection.
  FImageChangeLink->OnChange = [this](TObject*) {
    if (TCustomDBAxisGridEh* G = Grid())
      G->Invalidate();
  };
  FLookupParams = CreateLookupParams();
}

// An exception must not leave a destructor, so an error while leaving the collection goes to
// RunReportingErrors and the clean-up goes on. The lookup parameters and the list box are freed by
// hand; the parts held in unique pointers follow by themselves.
TAxisBarEh::~TAxisBarEh()
{
  // Leave the collection first: the grid must not see a half-freed bar.
  RunReportingErrors(this, [&] { SetCollection(nullptr); });
  FreeLookupParamsEh();
  delete FDataListBox;
}

TCustomDBAxisGridEh* TAxisBarEh::Grid() const
{
  // The cast is made only when the bar's collection has changed since the last call, because this
  // is asked on nearly each read of a default. The cache relies on a collection keeping the grid
  // it was made with.
  if (Collection() != FGridCollection) {
    auto* Bars = dynamic_cast<TGridAxisBarsEh*>(Collection());
    FGridOfCollection = Bars ? Bars->Grid() : nullptr;
    FGridCollection = Collection();
  }
  return FGridOfCollection;
}

TAxisBarDefValuesEh* TAxisBarEh::GridDefValues() const
{
  TCustomDBAxisGridEh* G = Grid();
  return G ? G->ColumnDefValues() : nullptr;
}

bool TAxisBarEh::GridIsLoading() const
{
  TCustomDBAxisGridEh* G = Grid();
  return G && G->ComponentState().Contains(csLoading);
}

bool TAxisBarEh::GridLinkActive() const
{
  TCustomDBAxisGridEh* G = Grid();
  return G && G->DataLink()->Active();
}

// Buttons added or hidden, a new alignment: the cells are laid out anew
// before they are drawn or hit-tested again.
void TAxisBarEh::Changed(bool AllItems)
{
  TCustomDBAxisGridEh* G = Grid();
  // Without a grid there is nothing to lay out or repaint, and only the collection learns of the
  // change.
  if (!G) {
    inherited::Changed(AllItems);
    return;
  }
  // The layout this runs may drop this very bar: it stays in memory until
  // its setter has returned.
  {
    // The inherited call may run handlers and a layout that end in the grid's destruction. Held
    // notices that, and the method then returns without touching G again.
    THeld<TCustomDBAxisGridEh> Held(G);
    {
      TLibraryCall Call;
      inherited::Changed(AllItems);
    }
    if (Held.Gone())
      return;
  }
  // The boxes computed for the old layout are dropped before the repaint is asked for, so that
  // neither drawing nor hit-testing uses them. Without a window handle there is nothing to repaint
  // yet.
  G->InvalidatePlaceBoxes();
  if (G->HandleAllocated())
    G->Invalidate();
}

TAxisBarTitleEh* TAxisBarEh::CreateTitle()
{
  return new TAxisBarTitleEh(this);
}

TAxisBarMainEditButtonEh* TAxisBarEh::CreateEditButton()
{
  return new TAxisBarMainEditButtonEh(this);
}

TAxisBarEditButtonsEh* TAxisBarEh::CreateEditButtons()
{
  return new TAxisBarEditButtonsEh(this, TAxisBarVisibleEditButtonEh::StaticClass());
}

// Called by TGridAxisBarsEh::CreateItem on the finished bar. Replaces the cell buttons and lookup
// parameters made in the constructor, this time with the factories of the bar's actual class. The
// change handler has to be attached again because the collection is a new object.
void TAxisBarEh::CreateFactoryParts()
{
  FCellButtons.reset(CreateCellButtons());
  FCellButtons->OnChanged = [this](TObject*) { Changed(false); };
  FreeLookupParamsEh();
  FLookupParams = CreateLookupParams();
}

TCellButtonsEh* TAxisBarEh::CreateCellButtons()
{
  return new TCellButtonsEh(this, TCellButtonEh::StaticClass());
}

TEditButtonEh* TAxisBarEh::CreateEditButtonObject()
{
  return new TAxisBarEditButtonEh(this);
}

void TAxisBarEh::Assign(TPersistent* Source)
{
  // A source that is no bar is left to the inherited method.
  auto* Src = dynamic_cast<TAxisBarEh*>(Source);
  if (!Src) {
    inherited::Assign(Source);
    return;
  }
  TCollection* C = Collection();
  // Some forty setters follow, many of which report a change. The update bracket joins them into
  // one, and the scope guard closes it also when a setter raises.
  if (C)
    C->BeginUpdate();
  ScopeExit Done([&] {
    if (C)
      C->EndUpdate();
  });
  // Clears the own marks first. Values the source does not own are skipped below, so without this
  // they would keep an old own value of this bar.
  RestoreDefaults();
  // Comes before the values because binding can reset them: SetField runs RestoreDefaults on a bar
  // made from a field, which would wipe what was set earlier. Several setters below also compare
  // with defaults that depend on the field.
  SetFieldName(Src->FieldName());
  if (Src->Own(cvColor))
    SetColor(Src->Color());
  if (Src->Own(cvFont))
    SetFont(Src->Font());
  if (Src->Own(cvImeMode))
    SetImeMode(Src->ImeMode());
  if (Src->Own(cvImeName))
    SetImeName(Src->ImeName());
  if (Src->Own(cvAlignment))
    SetAlignment(Src->Alignment());
  if (Src->Own(cvReadOnly))
    SetReadOnly(Src->ReadOnly());
  // Where no Own test stands in front, the source's effective value is passed. For values with an
  // own mark the target then owns it, even if the source was following its grid.
  SetCaseInsensitiveTextSearch(Src->CaseInsensitiveTextSearch());
  AssignLookupParamsEh(Src);
  if (Src->LimitTextToListValuesStored())
    SetLimitTextToListValues(Src->LimitTextToListValues());
  SetTitle(Src->Title());
  SetDropDownRows(Src->DropDownRows());
  SetButtonStyle(Src->ButtonStyle());
  // The field is passed and not PickList(), which would create an empty list in the source just by
  // being asked. Null makes the setter drop the list here. The key list below is treated the same
  // way.
  SetPickList(Src->FPickList.get());
  SetPopupMenu(Src->PopupMenu());
  SetWordWrap(Src->WordWrap());
  SetEndEllipsis(Src->EndEllipsis());
  SetDropDownWidth(Src->DropDownWidth());
  if (Src->Own(cvLookupDisplayFields))
    SetLookupDisplayFields(Src->LookupDisplayFields());
  SetAutoDropDown(Src->AutoDropDown());
  SetAlwaysShowEditButton(Src->AlwaysShowEditButton());
  SetKeyList(Src->FKeyList.get());
  if (Src->Own(cvCheckboxes))
    SetCheckboxes(Src->Checkboxes());
  SetIncrement(Src->Increment());
  SetToolTips(Src->ToolTips());
  SetTag(Src->Tag());
  SetVisible(Src->Visible());
  SetImageList(Src->ImageList());
  SetNotInKeyListIndex(Src->NotInKeyListIndex());
  SetDblClickNextVal(Src->DblClickNextVal());
  SetDropDownSizing(Src->DropDownSizing());
  SetDropDownShowTitles(Src->DropDownShowTitles());
  OnNotInList = Src->OnNotInList;
  OnUpdateData = Src->OnUpdateData;
  FEditButton->OnClick = Src->FEditButton->OnClick;
  FEditButton->OnDown = Src->FEditButton->OnDown;
  SetEditButtons(Src->EditButtons());
  // Cell buttons carry the form's handlers; a copied bar must keep them.
  SetCellButtons(Src->CellButtons());
  SetDropDownBox(Src->DropDownBox());
  SetMRUList(Src->MRUList());
  SetDisplayFormat(Src->DisplayFormat());
  SetEditMask(Src->EditMask());
  SetShowImageAndText(Src->ShowImageAndText());
  SetLayout(Src->Layout());
}

String TAxisBarEh::DisplayName() const
{
  return FFieldName.isEmpty() ? inherited::DisplayName() : FFieldName;
}

String TAxisBarEh::GetBarName() const
{
  // Both arguments are filled in one pass, so a percent sign and digit in a field name is not
  // taken for a placeholder. Index 2 with field PRICE gives Column_2_PRICE. The name holds the
  // index and thus changes when the bar moves.
  return QStringLiteral("Column_%1_%2").arg(ArgText(Index()), ArgText(FFieldName));
}

void TAxisBarEh::SetIndex(Integer Value)
{
  auto* Bars = dynamic_cast<TGridAxisBarsEh*>(Collection());
  TCustomDBAxisGridEh* G = Grid();
  // While the bars follow the fields, moving a bar moves its field.
  if (Bars && G && Bars->IsDefaultState() && G->DataLink()->Active()) {
    // The bar standing at the wanted place is matched to its field, and this bar's field takes
    // that field's index in the dataset. A target without a field leaves the field order alone.
    TField* Target = G->DataLink()->GetFields(Value);
    if (Target && Field())
      Field()->SetIndex(Target->Index());
  }
  // Told before the move, while the bar still has its old index, and only for a real move to a
  // place that exists. The code 2 stands for a move; Notify passes 1 and 0 for a bar that is
  // leaving.
  if (Bars && Value != Index() && Value >= 0 && Value < Bars->Count())
    Bars->ItemRemovingOrMoving(this, 2);
  inherited::SetIndex(Value);
}

void TAxisBarEh::RefreshDefaultFont()
{
  if (Own(cvFont))
    return;
  TFont* D = DefaultFont();
  if (D != FFont.get())
    AssignFontSilently(FFont.get(), D);
}

// Changes the font's content without marking it as own. If it is not own already, the next Font()
// call replaces it with the grid's font where the two differ.
void TAxisBarEh::SetFontSilently(TFont* Source)
{
  AssignFontSilently(FFont.get(), Source);
}

// Returns the values that have an own mark to their defaults and drops the pick and key lists.
// Settings without a mark, such as field name, display format and visibility, stay.
void TAxisBarEh::RestoreDefaults()
{
  FTitle->RestoreDefaults();
  // Taken before the set is emptied, for the same reason as in the title: it tells Changed whether
  // an own font was lost.
  const bool FontWasOwn = Own(cvFont);
  FAssignedValues = {};
  // Works only after the flags are gone, since an own font is left alone.
  RefreshDefaultFont();
  FPickList.reset();
  FEditButton->SetAxisBarButtonStyle(cbsAuto);
  Changed(FontWasOwn);
  FKeyList.reset();
}

// --- Values with defaults.

TAlignment TAxisBarEh::DefaultAlignment() const
{
  TField* F = Field();
  return F ? F->Alignment() : taLeftJustify;
}

TAlignment TAxisBarEh::Alignment() const
{
  return Own(cvAlignment) ? FAlignment : DefaultAlignment();
}

void TAxisBarEh::SetAlignment(TAlignment Value)
{
  if (IsDefaultBar()) {
    // A bar made from a field has no alignment of its own: the value goes to the field, and is
    // dropped if there is none or the link is closed.
    if (GridLinkActive() && Field())
      Field()->SetAlignment(Value);
    return;
  }
  if (Own(cvAlignment) && Value == FAlignment)
    return;
  FAlignment = Value;
  MarkOwn(cvAlignment);
  Changed(false);
}

void TAxisBarEh::SetAlignmentStored(bool Value)
{
  if (Value == Own(cvAlignment))
    return;
  if (Value) {
    // Turning the flag on fixes the alignment shown at this moment. For a field aligned right the
    // bar then owns taRightJustify and no longer follows the field; turning it off makes it follow
    // again.
    FAlignment = DefaultAlignment();
    MarkOwn(cvAlignment);
  } else {
    FAssignedValues.Exclude(cvAlignment);
  }
  Changed(false);
}

bool TAxisBarEh::AlwaysShowEditButton() const
{
  if (Own(cvAlwaysShowEditButton))
    return FAlwaysShowEditButton;
  // The grid's column defaults stand behind the bar's own value, and a bar without a grid answers
  // false. The other switches below are read the same way.
  TAxisBarDefValuesEh* D = GridDefValues();
  return D && D->AlwaysShowEditButton();
}

void TAxisBarEh::SetAlwaysShowEditButton(bool Value)
{
  if (Own(cvAlwaysShowEditButton) && Value == FAlwaysShowEditButton)
    return;
  FAlwaysShowEditButton = Value;
  MarkOwn(cvAlwaysShowEditButton);
  Changed(false);
}

bool TAxisBarEh::IsAlwaysShowEditButtonStored() const
{
  TAxisBarDefValuesEh* D = GridDefValues();
  // A missing grid counts as a default of false, matching what the getter answers then.
  return Own(cvAlwaysShowEditButton) && FAlwaysShowEditButton != (D && D->AlwaysShowEditButton());
}

bool TAxisBarEh::AutoDropDown() const
{
  if (Own(cvAutoDropDown))
    return FAutoDropDown;
  TAxisBarDefValuesEh* D = GridDefValues();
  return D && D->AutoDropDown();
}

void TAxisBarEh::SetAutoDropDown(bool Value)
{
  // Marks the value as own even if it equals the default. It takes effect when the user next works
  // with the cell, so no layout or repaint is asked for.
  FAutoDropDown = Value;
  MarkOwn(cvAutoDropDown);
}

bool TAxisBarEh::IsAutoDropDownStored() const
{
  TAxisBarDefValuesEh* D = GridDefValues();
  return Own(cvAutoDropDown) && FAutoDropDown != (D && D->AutoDropDown());
}

TImeMode TAxisBarEh::ImeMode() const
{
  return Own(cvImeMode) ? FImeMode : DefaultImeMode();
}

void TAxisBarEh::SetImeMode(TImeMode Value)
{
  // Unlike colour or layout, giving a bar the value it already takes from the grid does not make
  // it own: it keeps following the grid. Once own, the value stays own even if it is set equal to
  // the default.
  if (Own(cvImeMode) || Value != DefaultImeMode()) {
    FImeMode = Value;
    MarkOwn(cvImeMode);
  }
  Changed(false);
}

TImeName TAxisBarEh::ImeName() const
{
  return Own(cvImeName) ? FImeName : DefaultImeName();
}

void TAxisBarEh::SetImeName(const TImeName& Value)
{
  if (Own(cvImeName) || Value != DefaultImeName()) {
    FImeName = Value;
    MarkOwn(cvImeName);
  }
  Changed(false);
}

TImeMode TAxisBarEh::DefaultImeMode() const
{
  TCustomDBAxisGridEh* G = Grid();
  // Without a grid the stored field is its own default, so the getter returns it whether it is
  // marked or not.
  return G ? G->ImeMode() : FImeMode;
}

TImeName TAxisBarEh::DefaultImeName() const
{
  TCustomDBAxisGridEh* G = Grid();
  return G ? G->ImeName() : FImeName;
}

// The condition reads as own or without a grid. A bar outside a grid shows its stored direction
// even when it is not marked as own.
TBiDiMode TAxisBarEh::BiDiMode() const
{
  // The grid has no reading direction of its own here: left to right.
  return Own(cvBiDiMode) || !Grid() ? FBiDiMode : bdLeftToRight;
}

void TAxisBarEh::SetBiDiMode(TBiDiMode Value)
{
  if (Own(cvBiDiMode) && Value == FBiDiMode)
    return;
  FBiDiMode = Value;
  MarkOwn(cvBiDiMode);
  Changed(false);
}

TCellButtonStyleEh TAxisBarEh::ButtonStyle() const
{
  return FEditButton->AxisBarButtonStyle();
}

void TAxisBarEh::SetButtonStyle(TCellButtonStyleEh Value)
{
  FButtonStyle = Value;
  // The edit button is where the style lives: ButtonStyle() reads it back from there and not from
  // FButtonStyle.
  FEditButton->SetAxisBarButtonStyle(Value);
}

bool TAxisBarEh::Checkboxes() const
{
  if (Own(cvCheckboxes))
    return FCheckboxes;
  // A Boolean field shows checkboxes by default. GetBarType asks this first, so an own false is
  // what makes such a column appear as text or as one of the other types.
  TField* F = Field();
  return F && F->DataType() == ftBoolean;
}

void TAxisBarEh::SetCheckboxes(bool Value)
{
  if (Own(cvCheckboxes) && Value == FCheckboxes)
    return;
  FCheckboxes = Value;
  MarkOwn(cvCheckboxes);
  Changed(false);
}

TColor TAxisBarEh::DefaultColor() const
{
  TCustomDBAxisGridEh* G = Grid();
  return G ? G->Color() : clWindow;
}

TColor TAxisBarEh::Color() const
{
  return Own(cvColor) ? FColor : DefaultColor();
}

void TAxisBarEh::SetColor(TColor Value)
{
  if (Own(cvColor) && Value == FColor)
    return;
  FColor = Value;
  MarkOwn(cvColor);
  Changed(false);
}

bool TAxisBarEh::IsColorStored() const
{
  return Own(cvColor) && FColor != DefaultColor();
}

bool TAxisBarEh::DblClickNextVal() const
{
  if (Own(cvDblClickNextVal))
    return FDblClickNextVal;
  TAxisBarDefValuesEh* D = GridDefValues();
  return D && D->DblClickNextVal();
}

void TAxisBarEh::SetDblClickNextVal(bool Value)
{
  FDblClickNextVal = Value;
  MarkOwn(cvDblClickNextVal);
}

bool TAxisBarEh::IsDblClickNextValStored() const
{
  TAxisBarDefValuesEh* D = GridDefValues();
  return Own(cvDblClickNextVal) && FDblClickNextVal != (D && D->DblClickNextVal());
}

bool TAxisBarEh::DropDownShowTitles() const
{
  if (Own(cvDropDownShowTitles))
    return FDropDownShowTitles;
  TAxisBarDefValuesEh* D = GridDefValues();
  return D && D->DropDownShowTitles();
}

void TAxisBarEh::SetDropDownShowTitles(bool Value)
{
  FDropDownShowTitles = Value;
  MarkOwn(cvDropDownShowTitles);
}

bool TAxisBarEh::IsDropDownShowTitlesStored() const
{
  TAxisBarDefValuesEh* D = GridDefValues();
  return Own(cvDropDownShowTitles) && FDropDownShowTitles != (D && D->DropDownShowTitles());
}

bool TAxisBarEh::DropDownSizing() const
{
  if (Own(cvDropDownSizing))
    return FDropDownSizing;
  TAxisBarDefValuesEh* D = GridDefValues();
  return D && D->DropDownSizing();
}

void TAxisBarEh::SetDropDownSizing(bool Value)
{
  FDropDownSizing = Value;
  MarkOwn(cvDropDownSizing);
}

bool TAxisBarEh::IsDropDownSizingStored() const
{
  TAxisBarDefValuesEh* D = GridDefValues();
  return Own(cvDropDownSizing) && FDropDownSizing != (D && D->DropDownSizing());
}

bool TAxisBarEh::EndEllipsis() const
{
  if (Own(cvEndEllipsis))
    return FEndEllipsis;
  TAxisBarDefValuesEh* D = GridDefValues();
  return D && D->EndEllipsis();
}

void TAxisBarEh::SetEndEllipsis(bool Value)
{
  if (Own(cvEndEllipsis) && Value == FEndEllipsis)
    return;
  FEndEllipsis = Value;
  MarkOwn(cvEndEllipsis);
  Changed(false);
}

bool TAxisBarEh::IsEndEllipsisStored() const
{
  TAxisBarDefValuesEh* D = GridDefValues();
  return Own(cvEndEllipsis) && FEndEllipsis != (D && D->EndEllipsis());
}

TFont* TAxisBarEh::DefaultFont() const
{
  TCustomDBAxisGridEh* G = Grid();
  // Without a grid the bar's own font object is returned. The callers therefore compare pointers
  // before copying, so that a font is not assigned to itself.
  return G ? G->Font() : FFont.get();
}

TFont* TAxisBarEh::Font() const
{
  // A font that is not own is matched to the grid's on reading, and copied only when it differs,
  // since this runs often while drawing. The caller gets the bar's own object: editing it fires
  // FontChanged, which makes it own.
  if (!Own(cvFont)) {
    TFont* D = DefaultFont();
    if (D != FFont.get() && !SameFont(FFont.get(), D))
      AssignFontSilently(FFont.get(), D);
  }
  return FFont.get();
}

void TAxisBarEh::SetFont(TFont* Value)
{
  // Copied silently and then reported once by hand. This gives exactly one notification, and the
  // font becomes own even if it equals the old one.
  AssignFontSilently(FFont.get(), Value);
  FontChanged(this);
}

void TAxisBarEh::FontChanged(TObject* Sender)
{
  (void)Sender;
  // Has to come before Changed: the layout reads Font(), which would overwrite the new font with
  // the grid's as long as the mark is missing.
  MarkOwn(cvFont);
  // Matters for a bar without a grid, whose title takes its default font from the bar.
  FTitle->RefreshDefaultFont();
  Changed(false);
}

bool TAxisBarEh::HighlightRequired() const
{
  if (Own(cvHighlightRequired))
    return FHighlightRequired;
  TAxisBarDefValuesEh* D = GridDefValues();
  return D && D->HighlightRequired();
}

void TAxisBarEh::SetHighlightRequired(bool Value)
{
  if (Own(cvHighlightRequired) && Value == FHighlightRequired)
    return;
  FHighlightRequired = Value;
  MarkOwn(cvHighlightRequired);
  Changed(false);
}

bool TAxisBarEh::IsHighlightRequiredStored() const
{
  TAxisBarDefValuesEh* D = GridDefValues();
  return Own(cvHighlightRequired) && FHighlightRequired != (D && D->HighlightRequired());
}

TTextLayout TAxisBarEh::Layout() const
{
  if (Own(cvLayout))
    return FLayout;
  TAxisBarDefValuesEh* D = GridDefValues();
  return D ? D->Layout() : tlTop;
}

void TAxisBarEh::SetLayout(TTextLayout Value)
{
  if (Own(cvLayout) && Value == FLayout)
    return;
  FLayout = Value;
  MarkOwn(cvLayout);
  Changed(false);
}

bool TAxisBarEh::IsLayoutStored() const
{
  TAxisBarDefValuesEh* D = GridDefValues();
  return Own(cvLayout) && FLayout != (D ? D->Layout() : tlTop);
}

String TAxisBarEh::LookupDisplayFields() const
{
  return Own(cvLookupDisplayFields) ? FLookupDisplayFields : LookupDisplayFieldNameEh();
}

void TAxisBarEh::SetLookupDisplayFields(const String& Value)
{
  // As with the input method, a value equal to the lookup's own display field is not made own, so
  // the bar keeps following the lookup if that changes.
  if (Own(cvLookupDisplayFields) || Value != LookupDisplayFieldNameEh()) {
    FLookupDisplayFields = Value;
    MarkOwn(cvLookupDisplayFields);
  }
  Changed(false);
}

bool TAxisBarEh::IsLookupDisplayFieldsStored() const
{
  return Own(cvLookupDisplayFields) && FLookupDisplayFields != LookupDisplayFieldNameEh();
}

bool TAxisBarEh::DefaultReadOnly() const
{
  TCustomDBAxisGridEh* G = Grid();
  TField* F = Field();
  // Either one is enough: a read-only grid or a read-only field makes the bar read-only by
  // default. An own value replaces both in ReadOnly(), in either direction.
  return (G && G->ReadOnly()) || (F && F->ReadOnly());
}

bool TAxisBarEh::ReadOnly() const
{
  return Own(cvReadOnly) ? FReadonly : DefaultReadOnly();
}

void TAxisBarEh::SetReadOnly(bool Value)
{
  // Differs from SetAlignment: when a bar made from a field has no field or no active link, the
  // value is not dropped but kept in the bar below.
  if (IsDefaultBar() && GridLinkActive() && Field()) {
    Field()->SetReadOnly(Value);
    return;
  }
  if (Own(cvReadOnly) && Value == FReadonly)
    return;
  FReadonly = Value;
  MarkOwn(cvReadOnly);
  Changed(false);
}

bool TAxisBarEh::IsReadOnlyStored() const
{
  return Own(cvReadOnly) && FReadonly != DefaultReadOnly();
}

// Cells that show a checkbox, a picture from the image list or graphic data have no text to edit;
// the other types do.
static bool DefaultTextEditingOf(const TAxisBarEh* Bar)
{
  const TAxisBarEhType T = Bar->GetBarType();
  return T != ctKeyImageList && T != ctCheckboxes && T != ctGraphicData;
}

bool TAxisBarEh::TextEditing() const
{
  return Own(cvTextEditing) ? FTextEditing : DefaultTextEditingOf(this);
}

void TAxisBarEh::SetTextEditing(bool Value)
{
  // While the grid loads, BindField finds no field, so the bar type and with it the default may
  // still change. A value read then is kept as own even if it matches the default of that moment.
  if (Own(cvTextEditing) || Value != DefaultTextEditingOf(this) || GridIsLoading()) {
    FTextEditing = Value;
    MarkOwn(cvTextEditing);
  }
  Changed(false);
}

bool TAxisBarEh::IsTextEditingStored() const
{
  return Own(cvTextEditing) && FTextEditing != DefaultTextEditingOf(this);
}

bool TAxisBarEh::ToolTips() const
{
  if (Own(cvToolTips))
    return FToolTips;
  TAxisBarDefValuesEh* D = GridDefValues();
  return D && D->ToolTips();
}

void TAxisBarEh::SetToolTips(bool Value)
{
  FToolTips = Value;
  MarkOwn(cvToolTips);
}

bool TAxisBarEh::IsToolTipsStored() const
{
  TAxisBarDefValuesEh* D = GridDefValues();
  return Own(cvToolTips) && FToolTips != (D && D->ToolTips());
}

bool TAxisBarEh::WordWrap() const
{
  if (Own(cvWordWrap))
    return FWordWrap;
  TField* F = Field();
  // Memo and string fields wrap by default, but only for a bar inside a grid.
  return Grid() && F && IsTextFieldType(F->DataType());
}

void TAxisBarEh::SetWordWrap(bool Value)
{
  // The effective value from before is compared, not the stored one, so making an own value out of
  // an equal default marks it without causing a new layout.
  const bool Old = WordWrap();
  FWordWrap = Value;
  MarkOwn(cvWordWrap);
  if (Old != Value)
    Changed(false);
}

// Lookup and key lists accept only listed text unless an OnNotInList handler is there to deal with
// other input. Assigning or removing the handler changes the default at the next read.
static bool DefaultLimitTextToListValuesOf(const TAxisBarEh* Bar)
{
  const TAxisBarEhType T = Bar->GetBarType();
  return (T == ctLookupField || T == ctKeyPickList) && !Bar->OnNotInList;
}

bool TAxisBarEh::LimitTextToListValues() const
{
  // This value has its own flag outside FAssignedValues, so it is not cleared with the set in
  // RestoreDefaults.
  return FLimitTextToListValuesStored ? FLimitTextToListValues : DefaultLimitTextToListValuesOf(this);
}

void TAxisBarEh::SetLimitTextToListValues(bool Value)
{
  if (FLimitTextToListValuesStored && Value == FLimitTextToListValues)
    return;
  FLimitTextToListValuesStored = true;
  FLimitTextToListValues = Value;
}

void TAxisBarEh::SetLimitTextToListValuesStored(bool Value)
{
  if (Value == FLimitTextToListValuesStored)
    return;
  FLimitTextToListValuesStored = Value;
  // On either switch the value starts from the present default, so turning the flag on does not
  // change what the bar answers.
  FLimitTextToListValues = DefaultLimitTextToListValuesOf(this);
}

bool TAxisBarEh::IsEditButtonStored() const
{
  return FEditButton->VisibleStored();
}

// --- Plain values.

void TAxisBarEh::SetDisplayFormat(const String& Value)
{
  if (Value == FDisplayFormat)
    return;
  FDisplayFormat = Value;
  Changed(false);
}

void TAxisBarEh::SetEditMask(const String& Value)
{
  if (Value == FEditMask)
    return;
  FEditMask = Value;
  Changed(false);
}

void TAxisBarEh::SetDropDownWidth(Integer Value)
{
  if (Value == FDropDownWidth)
    return;
  FDropDownWidth = Value;
  Changed(false);
}

void TAxisBarEh::SetFieldName(const String& Value)
{
  if (Value == FFieldName)
    return;
  FFieldName = Value;
  // The name is kept even if no such field exists now; GetField tries again later.
  BindField();
}

void TAxisBarEh::SetNotInKeyListIndex(Integer Value)
{
  if (Value == FNotInKeyListIndex)
    return;
  FNotInKeyListIndex = Value;
  // Another picture for unknown keys changes no sizes, so a repaint is enough.
  if (TCustomDBAxisGridEh* G = Grid())
    G->Invalidate();
}

void TAxisBarEh::SetShowImageAndText(bool Value)
{
  if (Value == FShowImageAndText)
    return;
  FShowImageAndText = Value;
  Changed(false);
}

void TAxisBarEh::SetVisible(bool Value)
{
  if (Value == FVisible)
    return;
  FVisible = Value;
  // Showing or hiding a bar shifts the others, so the change is reported for the collection as a
  // whole.
  Changed(true);
}

TStrings* TAxisBarEh::KeyList() const
{
  // The list is made on first use, also through a const bar. Being case-sensitive it keeps the
  // keys "a" and "A" apart, which the pick list does not ask for.
  if (!FKeyList) {
    FKeyList = std::make_unique<TStringList>();
    FKeyList->SetCaseSensitive(true);
  }
  return FKeyList.get();
}

void TAxisBarEh::SetKeyList(TStrings* Value)
{
  // Null removes the list instead of emptying it, so the bar is again as if no key list had been
  // asked for.
  if (!Value) {
    FKeyList.reset();
    return;
  }
  KeyList()->Assign(Value);
  if (TCustomDBAxisGridEh* G = Grid())
    G->Invalidate();
}

TStrings* TAxisBarEh::PickList() const
{
  if (!FPickList)
    FPickList = std::make_unique<TStringList>();
  return FPickList.get();
}

void TAxisBarEh::SetPickList(TStrings* Value)
{
  if (!Value) {
    FPickList.reset();
    return;
  }
  PickList()->Assign(Value);
}

void TAxisBarEh::SetImageList(TCustomImageList* Value)
{
  if (Value == FImageList)
    return;
  // The old list still refers to the bar's change link, so the link is withdrawn before the
  // pointer to that list is overwritten.
  if (FImageList)
    FImageList->UnRegisterChanges(FImageChangeLink.get());
  FImageList = Value;
  if (FImageList)
    FImageList->RegisterChanges(FImageChangeLink.get());
  TCustomDBAxisGridEh* G = Grid();
  if (!G)
    return;
  // The grid is registered to hear of the image list's destruction, since a bar is a collection
  // item and no component.
  if (Value)
    Value->FreeNotification(G);
  G->Invalidate();
}

void TAxisBarEh::SetPopupMenu(TPopupMenu* Value)
{
  FPopupMenu = Value;
  if (Value && Grid())
    Value->FreeNotification(Grid());
}

// --- Binding.

void TAxisBarEh::BindField()
{
  TField* Found = nullptr;
  TCustomDBAxisGridEh* G = Grid();
  // During loading the dataset's fields may not be there yet, so nothing is bound. An empty name
  // is not looked up either. In those cases SetField receives null and lets go of a field held
  // until now.
  if (G && G->DataLink()->DataSet() && !GridIsLoading() && !FFieldName.isEmpty())
    Found = G->DataLink()->DataSet()->FindField(FFieldName);
  SetField(Found);
}

void TAxisBarEh::SetField(TField* Value)
{
  if (Value == FField)
    return;
  FField = Value;
  if (Value) {
    // Takes the field's own spelling of the name, which may differ from what was set in letter
    // case.
    FFieldName = Value->FieldName();
    // The bar holds the field until the field goes away.
    if (TCustomDBAxisGridEh* G = Grid())
      Value->FreeNotification(G);
    UpdateLookupStateEh();
  } else if (FFieldName.isEmpty()) {
    // Reached when the field is gone and no name is left. If a name remains, the field may come
    // back, and the lookup state is left as it is until then.
    UpdateLookupStateEh();
  }
  if (IsDefaultBar()) {
    // A bar made from a field stands and falls with it: the name goes when the field goes, and the
    // values return to defaults so that nothing of the former field's settings remains.
    if (!Value)
      FFieldName.clear();
    RestoreDefaults();
  }
  Changed(false);
}

TField* TAxisBarEh::GetField() const
{
  // A bound field is returned at once. Otherwise the name is looked up on each call until it is
  // found, which covers a dataset opened after the name was set.
  if (FField)
    return FField;
  TCustomDBAxisGridEh* G = Grid();
  if (!G || FFieldName.isEmpty())
    return nullptr;
  TDataSet* DS = G->DataLink()->DataSet();
  // A closed dataset that builds its fields on opening has none to find. One with fields of its
  // own can be searched even while closed.
  if (!DS || (!DS->Active() && DS->DefaultFields()))
    return nullptr;
  TField* F = DS->FindField(FFieldName);
  if (F && F != FField) {
    // Bound directly and not through SetField: a mere read must not call Changed, nor
    // RestoreDefaults on a bar made from a field. The destruction notice and the lookup state,
    // which SetField would also handle, are done here.
    FField = F;
    F->FreeNotification(G);
    auto* Self = const_cast<TAxisBarEh*>(this);
    Self->FFieldName = F->FieldName();
    Self->UpdateLookupStateEh();
  }
  return FField;
}

void TAxisBarEh::LookupStateChanged()
{
  if (TCustomDBAxisGridEh* G = Grid())
    G->BarLookupStateChanged(this);
}

void TAxisBarEh::SetTextArea(TRect& ARect)
{
  (void)ARect;
  // A bar class that supports a text area has to override this; the base version just raises.
  throw Exception(QStringLiteral(" TAxisBarEh.SetTextArea must be realized in the inherited class."));
}

// The order of the tests is the priority when several settings apply. With an image list, key list
// and pick list the bar is ctKeyImageList, or ctKeyPickList once ShowImageAndText is set. A pick
// list without keys is found before the image list is looked at. A key list alone gives ctCommon.
TAxisBarEhType TAxisBarEh::GetBarType() const
{
  if (Checkboxes())
    return ctCheckboxes;
  if (LookupIsSetUpEh())
    return ctLookupField;
  if (FDropDownBox->ListSource())
    return ctDataList;
  TField* F = Field();
  TCustomDBAxisGridEh* G = Grid();
  // The cast fails for a null field as well as for a field that is no blob. A graphic blob counts
  // only if the grid is set to draw graphics.
  if (auto* Blob = dynamic_cast<TBlobField*>(F); Blob && Blob->BlobType() == ftGraphic && G && G->DrawGraphicData())
    return ctGraphicData;
  if (HasPickList() && !HasKeyList())
    return ctPickList;
  if (FImageList && !FShowImageAndText)
    return ctKeyImageList;
  if (HasKeyList() && HasPickList())
    return ctKeyPickList;
  return ctCommon;
}

// --- Sizes.

Integer TAxisBarEh::EditButtonWidth(TEditButtonEh* Button) const
{
  // A width of 0 means automatic: the flat button width, one pixel more when themes are off, or
  // the system's vertical scroll bar width in a grid that is not flat.
  if (Button->Width() != 0)
    return Button->Width();
  TCustomDBAxisGridEh* G = Grid();
  if (G && G->Flat())
    return FlatButtonWidthEh() + (StyleThemesEnabledEh() ? 0 : 1);
  return GetSystemMetrics(SM_CXVSCROLL);
}

Integer TAxisBarEh::GetMainEditButtonWidth() const
{
  return EditButtonWidth(FEditButton.get());
}

// Sums the visible buttons; the extra ones get one more pixel each in a flat grid without themes.
// With a main button of 20 and two extra ones of 15, that is 20 + 16 + 16 = 52, and 50 with themes
// on.
Integer TAxisBarEh::EditButtonsWidth() const
{
  Integer Result = FEditButton->Visible() ? GetMainEditButtonWidth() : 0;
  TCustomDBAxisGridEh* G = Grid();
  const Integer Extra = (G && G->Flat() && !StyleThemesEnabledEh()) ? 1 : 0;
  for (Integer I = 0; I < FEditButtons->Count(); ++I)
    if (FEditButtons->Items(I)->Visible())
      Result += EditButtonWidth(FEditButtons->Items(I)) + Extra;
  return Result;
}

// Adds up the visible cell buttons on one side of the cell. The editor's left and right margins
// come from here, so the editor does not cover those buttons.
static Integer CellButtonsWidth(const TAxisBarEh* Bar, TEditButtonHorzPlacementEh Placement)
{
  Integer Result = 0;
  TCellButtonsEh* Buttons = Bar->CellButtons();
  for (Integer I = 0; I < Buttons->Count(); ++I) {
    TCellButtonEh* B = Buttons->Items(I);
    if (B->Visible() && B->HorzPlacement() == Placement)
      Result += Bar->EditButtonWidth(B);
  }
  return Result;
}

Integer TAxisBarEh::GetCellEditorLeftMargin() const
{
  return CellButtonsWidth(this, ebhpLeftEh);
}

Integer TAxisBarEh::GetCellEditorRightMargin() const
{
  return CellButtonsWidth(this, ebhpRightEh);
}

// Gives the button height in the editor from the explicit widths, at one and a half times the
// width. Hidden buttons count too, since their visibility is not asked. Example: widths 20 and 14
// give 30 and 21, the smaller is 21, and with a grid height of 17 and a default row height of 40
// the result is 21.
Integer TAxisBarEh::CalcInplaceEditorButtonHeight()
{
  TCustomDBAxisGridEh* G = Grid();
  const Integer GridHeight = G ? G->InplaceEditorButtonHeight() : 0;
  std::vector<Integer> Widths{FEditButton->Width()};
  for (Integer I = 0; I < FEditButtons->Count(); ++I)
    Widths.push_back(FEditButtons->Items(I)->Width());
  if (std::all_of(Widths.begin(), Widths.end(), [](Integer W) { return W == 0; }))
    return GridHeight;
  // The smallest candidate wins; a button without a width gives 0.
  Integer Smallest = std::numeric_limits<Integer>::max();
  // The product is rounded half up, so a width of 15 gives 22.5 and then 23. A single button
  // without a width pulls the minimum to 0, and the grid's height is used below if it is larger.
  for (Integer W : Widths)
    Smallest = std::min(Smallest, W == 0 ? 0 : Integer(std::lround(W * 3 / 2.0)));
  if (Smallest < GridHeight)
    return GridHeight;
  // The button must not outgrow a default row. Without a grid there is no such limit.
  return G ? std::min(Smallest, G->GetDefaultRowHeight()) : Smallest;
}

Integer TAxisBarEh::GetCellHeight(Integer Row) const
{
  TCustomDBAxisGridEh* G = Grid();
  return G ? G->RowHeights(Row) : 0;
}

// Tells whether a row is tall enough for wrapping to make sense, that is, taller than one line of
// text plus the spacing. With a spacing of 4 and a text height of 13, a row of 17 does not wrap
// and a row of 18 does.
bool TAxisBarEh::CurLineWordWrap(Integer RowHeight)
{
  TCustomDBAxisGridEh* G = Grid();
  if (!WordWrap() || !G)
    return false;
  TCanvas* C = G->Canvas();
  // The canvas belongs to the grid, so its font is saved, replaced by the bar's for the
  // measurement, and put back afterwards. The sample text has a tall capital and a descender.
  TFont Saved;
  Saved.Assign(C->Font());
  C->Font()->Assign(Font());
  const Integer TextHeight = C->TextHeight(QStringLiteral("Wg"));
  C->Font()->Assign(&Saved);
  return G->Interlinear() + TextHeight < RowHeight;
}

bool TAxisBarEh::IsDrawEditButton(Integer ACol, Integer ARow) const
{
  (void)ACol;
  (void)ARow;
  // The cell position plays no part at this level.
  return AlwaysShowEditButton();
}

TEditButtonDrawBackTimeEh TAxisBarEh::GetEditButtonDrawBackTime() const
{
  TAxisBarDefValuesEh* D = GridDefValues();
  // A bar without a grid answers edbtAlwaysEh, the same value that is registered as the grid's
  // default.
  return D ? D->EditButtonDrawBackTime() : edbtAlwaysEh;
}

// --- Reading direction.

bool TAxisBarEh::UseRightToLeftReading() const
{
  return LocaleIsRightToLeft() && BiDiMode() != bdLeftToRight;
}

Integer TAxisBarEh::DrawTextBiDiModeFlagsReadingOnly() const
{
  return UseRightToLeftReading() ? Integer(DT_RTLREADING) : 0;
}

bool TAxisBarEh::UseRightToLeftAlignment() const
{
  return LocaleIsRightToLeft() && BiDiMode() == bdRightToLeft;
}

bool TAxisBarEh::UseRightToLeftScrollBar() const
{
  return LocaleIsRightToLeft() && (BiDiMode() == bdRightToLeft || BiDiMode() == bdRightToLeftNoAlign);
}

// ---------------------------------------------------------------------------
// The bar collection.

Integer GetCollectionUpdateCountEh(TCollection* Collection)
{
  return Collection ? Collection->UpdateCount() : 0;
}

TGridAxisBarsEh::TGridAxisBarsEh(TCustomDBAxisGridEh* Grid, TClass AxisBarClass)
  : TCollection(AxisBarClass), FGrid(Grid)
{
}

TPersistent* TGridAxisBarsEh::GetOwner() const
{
  // An owner named by the grid takes the grid's place. Without a grid the result is null.
  if (FGrid && FGrid->AxisBarOwner())
    return FGrid->AxisBarOwner();
  return FGrid;
}

TAxisBarEh* TGridAxisBarsEh::AddDefaultBar()
{
  TAxisBarEh* Bar = Add();
  // The cleared flag marks a bar made from a field. State() reads it, and setters such as
  // SetCaption and SetAlignment then write to the field.
  Bar->FStored = false;
  return Bar;
}

TDBGridColumnsState TGridAxisBarsEh::State() const
{
  // The first bar speaks for the whole collection, and an empty one counts as default. Bars of
  // both kinds should therefore not be mixed.
  return Count() > 0 && AxisBar(0)->FStored ? csCustomized : csDefault;
}

void TGridAxisBarsEh::SetState(TDBGridColumnsState Value)
{
  if (Value == State())
    return;
  if (Value == csCustomized)
    RebuildBars();
  else
    Clear();
}

void TGridAxisBarsEh::Assign(TPersistent* Source)
{
  // The copy removes and adds bars one by one; inside the lock the grid is laid out once, at the
  // end.
  WithinLayout(FGrid, [&] { inherited::Assign(Source); });
}

void TGridAxisBarsEh::AddAllBars(bool DeleteExisting)
{
  // A missing grid, data source or dataset all lead to null here. A non-null result therefore also
  // proves that FGrid can be used below.
  TDataSet* DS = FGrid && FGrid->DataSource() ? FGrid->DataSource()->DataSet() : nullptr;
  if (!DS) {
    // Without a dataset there are no fields to add, but the request to delete the old bars is
    // still carried out.
    if (DeleteExisting)
      Clear();
    return;
  }
  WithinLayout(FGrid, [&] {
    // One change for the whole set: what follows the columns (group
    // footers' items) sees the old columns give way to the new at once.
    BeginUpdate();
    // Declared inside the body, so the update ends before the layout lock opens, also when adding
    // a bar raises.
    ScopeExit Done([&] { EndUpdate(); });
    if (DeleteExisting)
      Clear();
    TList Fields;
    FGrid->GetDataSetFieldList(&Fields);
    // The list lends the fields, and only their names are used: each new bar binds itself.
    // Existing bars are not compared, so without DeleteExisting a field that has a bar already
    // gets a second one.
    for (Integer I = 0; I < Fields.Count(); ++I)
      Add()->SetFieldName(static_cast<TField*>(Fields.Items(I))->FieldName());
  });
}

void TGridAxisBarsEh::RestoreDefaults()
{
  // The bars report many changes while they reset; the bracket makes one of them.
  BeginUpdate();
  ScopeExit Done([&] { EndUpdate(); });
  for (Integer I = 0; I < Count(); ++I)
    AxisBar(I)->RestoreDefaults();
}

void TGridAxisBarsEh::ActiveChanged()
{
  for (Integer I = 0; I < Count(); ++I)
    AxisBar(I)->UpdateLookupStateEh();
}

TAxisBarEh* TGridAxisBarsEh::FindBarByName(const String& ColumnName) const
{
  // The name holds the bar's index, so a name taken before bars were moved or removed may no
  // longer match, or not the same bar. The comparison is exact, and null means not found.
  for (Integer I = 0; I < Count(); ++I)
    if (AxisBar(I)->GetBarName() == ColumnName)
      return AxisBar(I);
  return nullptr;
}

void TGridAxisBarsEh::GetBarNames(TStrings* List) const
{
  for (Integer I = 0; I < Count(); ++I)
    List->Add(AxisBar(I)->GetBarName());
}

bool TGridAxisBarsEh::CheckItemInList(TAxisBarEh* AxisBar) const
{
  // Compares pointers only and does not look into AxisBar, so the question can be asked for a
  // pointer whose bar may have left the collection.
  for (Integer I = 0; I < Count(); ++I)
    if (Items(I) == AxisBar)
      return true;
  return false;
}

// One layout once the bar is whole: the parts a bar makes tell the grid of
// themselves, and the layout reads them. A bar that cannot be made leaves,
// and the layout comes later, never around the half-made bar.
TCollectionItem* TGridAxisBarsEh::CreateItem()
{
  TCustomDBAxisGridEh* G = FGrid;
  // Inside an update no lock is taken here: the end of the update brings the layout.
  const bool Bracket = G && UpdateCount() == 0;
  if (Bracket)
    G->BeginLayout();
  ScopeExit Unlock([&] { G->AbandonLayout(); });
  // Without a bracket there is no lock to give up, and G may even be null, so the guard is
  // disarmed at once.
  if (!Bracket)
    Unlock.Release();
  TCollectionItem* Item = inherited::CreateItem();
  if (auto* Bar = dynamic_cast<TAxisBarEh*>(Item)) {
    try {
      Bar->CreateFactoryParts();
    } catch (...) {
      // The bar leaves the collection through its destructor. The exception then goes on, and the
      // guard gives up the lock without laying out the grid.
      delete Bar;
      throw;
    }
  }
  // Disarmed before EndLayout, so an error raised by the layout does not give up the same lock a
  // second time.
  Unlock.Release();
  if (Bracket)
    G->EndLayout();
  return Item;
}

void TGridAxisBarsEh::Notify(TCollectionItem* Item, TCollectionNotification Action)
{
  // An added item is still under construction: only a whole bar is cast.
  if (Action == cnDeleting) {
    // The code 1 announces a deletion and the 0 below an extraction; SetIndex uses 2 for a move.
    ItemRemovingOrMoving(static_cast<TAxisBarEh*>(Item), 1);
  } else if (Action == cnExtracting) {
    // Every way out of the grid (deleted, freed directly, moved) passes
    // here, the bar still whole.
    auto* Bar = static_cast<TAxisBarEh*>(Item);
    if (FGrid) {
      // The editor may hold the bar's MRU list, which goes with the bar.
      if (auto* Edit = dynamic_cast<TDBAxisGridInplaceEdit*>(FGrid->InplaceEditor()))
        Edit->AxisBarGone(Bar);
      // The editor lets go of the bar first, then the grid is told, and the inherited notification
      // comes last.
      FGrid->AxisBarDeleting(Bar);
    }
    ItemRemovingOrMoving(Bar, 0);
  }
  inherited::Notify(Item, Action);
}

void TGridAxisBarsEh::SaveToStream(TStream* S)
{
  // A stream writes components, and the collection is none. The wrapper is a short-lived component
  // with the collection as its property; LoadFromStream uses the same wrapper to read it back.
  TColumnsWrapper Wrapper(nullptr);
  Wrapper.SetAxisBars(this);
  S->WriteComponent(&Wrapper);
}

void TGridAxisBarsEh::SaveToFile(const String& FileName)
{
  TSafeFileStream S(FileName);
  SaveToStream(&S);
  // Reached only when the whole collection has been written; an error in SaveToStream skips it.
  S.Commit();
}

void TGridAxisBarsEh::LoadFromStream(TStream* S)
{
  // The stream is read into a spare collection, so an error while reading leaves the present bars
  // as they were. The grid makes it, so that it has the right class; without a grid the same item
  // class is used.
  std::unique_ptr<TGridAxisBarsEh> Loaded(FGrid ? FGrid->CreateAxisBars()
                                                : new TGridAxisBarsEh(nullptr, ItemClass()));
  TColumnsWrapper Wrapper(nullptr);
  Wrapper.SetAxisBars(Loaded.get());
  // The bars read into the spare collection must not lay out the grid.
  Loaded->BeginUpdate();
  S->ReadComponent(&Wrapper);
  Loaded->EndUpdate();
  // The bars change here in one step, under the layout lock that Assign takes.
  Assign(Loaded.get());
}

void TGridAxisBarsEh::LoadFromFile(const String& FileName)
{
  TFileStream S(FileName, fmOpenRead);
  LoadFromStream(&S);
}

// ---------------------------------------------------------------------------
// Column defaults.

TPersistent* TAxisBarCaptionDefValuesEh::GetOwner() const
{
  return FColumnDefValues;
}

TCustomDBAxisGridEh* TAxisBarCaptionDefValuesEh::Grid() const
{
  return FColumnDefValues ? FColumnDefValues->Grid() : nullptr;
}

void TAxisBarCaptionDefValuesEh::Assign(TPersistent* Source)
{
  auto* Src = dynamic_cast<TAxisBarCaptionDefValuesEh*>(Source);
  if (!Src) {
    inherited::Assign(Source);
    return;
  }
  // Alignment and colour have own marks and are taken only if the source owns them; otherwise this
  // object's value stays. The four values below have no such mark and are copied in any case.
  if (Src->FAssignedValues.Contains(cvdpTitleAlignmentEh))
    SetAlignment(Src->Alignment());
  if (Src->FAssignedValues.Contains(cvdpTitleColorEh))
    SetColor(Src->Color());
  SetEndEllipsis(Src->EndEllipsis());
  SetTitleButton(Src->TitleButton());
  SetToolTips(Src->ToolTips());
  SetOrientation(Src->Orientation());
}

TAlignment TAxisBarCaptionDefValuesEh::Alignment() const
{
  if (FAssignedValues.Contains(cvdpTitleAlignmentEh))
    return FAlignment;
  TCustomDBAxisGridEh* G = Grid();
  // The last link of the chain for a title: its own value, then the own value of these defaults,
  // then what the grid prefers, and left alignment without a grid.
  return G ? G->DefaultTitleAlignment() : taLeftJustify;
}

void TAxisBarCaptionDefValuesEh::SetAlignment(TAlignment Value)
{
  if (FAssignedValues.Contains(cvdpTitleAlignmentEh) && Value == FAlignment)
    return;
  FAlignment = Value;
  FAssignedValues.Include(cvdpTitleAlignmentEh);
  // An alignment change asks for a new layout, while the colour below needs only a repaint.
  if (TCustomDBAxisGridEh* G = Grid())
    G->LayoutChanged();
}

bool TAxisBarCaptionDefValuesEh::IsAlignmentStored() const
{
  TCustomDBAxisGridEh* G = Grid();
  // Without a grid there is no default to compare with, so an own value is written in any case.
  // The colour follows the same rule.
  return FAssignedValues.Contains(cvdpTitleAlignmentEh) && (!G || FAlignment != G->DefaultTitleAlignment());
}

TColor TAxisBarCaptionDefValuesEh::Color() const
{
  if (FAssignedValues.Contains(cvdpTitleColorEh))
    return FColor;
  TCustomDBAxisGridEh* G = Grid();
  return G ? G->DefaultTitleColor() : clBtnFace;
}

void TAxisBarCaptionDefValuesEh::SetColor(TColor Value)
{
  if (FAssignedValues.Contains(cvdpTitleColorEh) && Value == FColor)
    return;
  FColor = Value;
  FAssignedValues.Include(cvdpTitleColorEh);
  if (TCustomDBAxisGridEh* G = Grid())
    G->Invalidate();
}

bool TAxisBarCaptionDefValuesEh::IsColorStored() const
{
  TCustomDBAxisGridEh* G = Grid();
  return FAssignedValues.Contains(cvdpTitleColorEh) && (!G || FColor != G->DefaultTitleColor());
}

void TAxisBarCaptionDefValuesEh::SetEndEllipsis(bool Value)
{
  if (Value == FEndEllipsis)
    return;
  FEndEllipsis = Value;
  if (TCustomDBAxisGridEh* G = Grid())
    G->Invalidate();
}

void TAxisBarCaptionDefValuesEh::SetOrientation(TTextOrientationEh Value)
{
  if (Value == FOrientation)
    return;
  FOrientation = Value;
  // Turned text needs a different title height, so a repaint alone would not do.
  if (TCustomDBAxisGridEh* G = Grid())
    G->LayoutChanged();
}

void TColumnFooterDefValuesEh::Assign(TPersistent* Source)
{
  if (auto* Src = dynamic_cast<TColumnFooterDefValuesEh*>(Source)) {
    FToolTips = Src->FToolTips;
    return;
  }
  TPersistent::Assign(Source);
}

TAxisBarDefValuesEh::TAxisBarDefValuesEh(TCustomDBAxisGridEh* Grid) : FGrid(Grid)
{
  InitTitle();
}

TAxisBarDefValuesEh::~TAxisBarDefValuesEh() = default;

TPersistent* TAxisBarDefValuesEh::GetOwner() const
{
  return FGrid;
}

TAxisBarCaptionDefValuesEh* TAxisBarDefValuesEh::CreateTitleDefValues()
{
  return new TAxisBarCaptionDefValuesEh(this);
}

void TAxisBarDefValuesEh::Assign(TPersistent* Source)
{
  auto* Src = dynamic_cast<TAxisBarDefValuesEh*>(Source);
  if (!Src) {
    inherited::Assign(Source);
    return;
  }
  SetTitle(Src->Title());
  SetAlwaysShowEditButton(Src->AlwaysShowEditButton());
  SetEndEllipsis(Src->EndEllipsis());
  // These five steer behaviour and not drawing, so they go straight into the fields; the setters
  // above ask the grid for a repaint.
  FAutoDropDown = Src->FAutoDropDown;
  FDblClickNextVal = Src->FDblClickNextVal;
  FToolTips = Src->FToolTips;
  FDropDownSizing = Src->FDropDownSizing;
  FDropDownShowTitles = Src->FDropDownShowTitles;
}

void TAxisBarDefValuesEh::RepaintGrid()
{
  if (FGrid)
    FGrid->Invalidate();
}

void TAxisBarDefValuesEh::SetAlwaysShowEditButton(bool Value)
{
  if (Value == FAlwaysShowEditButton)
    return;
  FAlwaysShowEditButton = Value;
  RepaintGrid();
}

void TAxisBarDefValuesEh::SetEditButtonDrawBackTime(TEditButtonDrawBackTimeEh Value)
{
  if (Value == FEditButtonDrawBackTime)
    return;
  FEditButtonDrawBackTime = Value;
  RepaintGrid();
}

void TAxisBarDefValuesEh::SetEndEllipsis(bool Value)
{
  if (Value == FEndEllipsis)
    return;
  FEndEllipsis = Value;
  RepaintGrid();
}

void TAxisBarDefValuesEh::SetHighlightRequired(bool Value)
{
  if (Value == FHighlightRequired)
    return;
  FHighlightRequired = Value;
  RepaintGrid();
}

void TAxisBarDefValuesEh::SetLayout(TTextLayout Value)
{
  if (Value == FLayout)
    return;
  FLayout = Value;
  // The vertical position of the text inside a cell changes no sizes, so a repaint is enough.
  RepaintGrid();
}

// ---------------------------------------------------------------------------
// Published properties.

void TCustomDBAxisGridEh::RegisterClass()
{
  // The names come without numbers, so their position in the list has to match the order of the
  // enum's values. This holds for the other enums registered in this unit as well.
  RegisterEnum<TDBGridEhAllowedOperation>("TDBGridEhAllowedOperation",
                                          {"alopInsertEh", "alopUpdateEh", "alopDeleteEh", "alopAppendEh"});
  RegisterEnum<TIncludeImageModuleEh>("TIncludeImageModuleEh",
                                      {"iimJpegImageModuleEh", "iimGIFImageModuleEh", "iimPNGImageModuleEh"});
  // The last argument of a property is its default, and a value equal to it is not written. It
  // therefore has to match what a newly made grid holds, or the value would come back changed
  // after reading.
  RegisterClassInfo<TCustomDBAxisGridEh, TCustomGridEh>("TCustomDBAxisGridEh")
    .Property("AllowedOperations", &TCustomDBAxisGridEh::AllowedOperations,
              &TCustomDBAxisGridEh::SetAllowedOperations,
              TDBGridEhAllowedOperations{alopInsertEh, alopUpdateEh, alopDeleteEh, alopAppendEh})
    .Property("Border", &TCustomDBAxisGridEh::Border, &TCustomDBAxisGridEh::SetBorder)
    .Property("DataSource", &TCustomDBAxisGridEh::DataSource, &TCustomDBAxisGridEh::SetDataSource)
    .Property("DefaultDrawing", &TCustomDBAxisGridEh::DefaultDrawing, &TCustomDBAxisGridEh::SetDefaultDrawing, true)
    .Property("DrawGraphicData", &TCustomDBAxisGridEh::DrawGraphicData, &TCustomDBAxisGridEh::SetDrawGraphicData,
              false)
    .Property("DrawMemoText", &TCustomDBAxisGridEh::DrawMemoText, &TCustomDBAxisGridEh::SetDrawMemoText, false)
    .Property("DynProps", &TCustomDBAxisGridEh::DynProps, &TCustomDBAxisGridEh::SetDynProps)
    .Property("IncludeImageModules", &TCustomDBAxisGridEh::IncludeImageModules,
              &TCustomDBAxisGridEh::SetIncludeImageModules, TIncludeImageModulesEh{})
    .Property("ReadOnly", &TCustomDBAxisGridEh::ReadOnly, &TCustomDBAxisGridEh::SetReadOnly, false)
    .Event("OnEditButtonClick", &TCustomDBAxisGridEh::OnEditButtonClick);
}

void RegisterDBAxisGridsEhClasses()
{
  // Stored descriptions refer to values by these names, so a changed spelling would make older
  // ones unreadable.
  RegisterEnum<TCellButtonStyleEh>("TCellButtonStyleEh", {"cbsAuto", "cbsEllipsis", "cbsNone", "cbsUpDown",
                                                          "cbsDropDown", "cbsAltUpDown", "cbsAltDropDown"});
  RegisterEnum<TEditButtonHorzPlacementEh>("TEditButtonHorzPlacementEh", {"ebhpLeftEh", "ebhpRightEh"});
  RegisterEnum<TBiDiMode>("TBiDiMode",
                          {"bdLeftToRight", "bdRightToLeft", "bdRightToLeftNoAlign", "bdRightToLeftReadingOnly"});
  RegisterEnum<TTextOrientationEh>("TTextOrientationEh", {"tohHorizontal", "tohVertical"});

  // Most title values have no fixed default, since theirs comes from the grid or the field. A
  // predicate decides instead whether they are written. Hint and ImageIndex do have fixed
  // defaults.
  RegisterClassInfo<TAxisBarTitleEh, TPersistent>("TAxisBarTitleEh")
    .Property("Alignment", &TAxisBarTitleEh::Alignment, &TAxisBarTitleEh::SetAlignment)
    .Stored(&TAxisBarTitleEh::IsAlignmentStored)
    .Property("Caption", &TAxisBarTitleEh::Caption, &TAxisBarTitleEh::SetCaption)
    .Stored(&TAxisBarTitleEh::IsCaptionStored)
    .MadeWith(&TAxisBarTitleEh::HoldsDefaultCaption)
    .Property("Color", &TAxisBarTitleEh::Color, &TAxisBarTitleEh::SetColor)
    .Stored(&TAxisBarTitleEh::IsColorStored)
    .Property("EndEllipsis", &TAxisBarTitleEh::EndEllipsis, &TAxisBarTitleEh::SetEndEllipsis)
    .Stored(&TAxisBarTitleEh::IsEndEllipsisStored)
    .Property("Font", &TAxisBarTitleEh::Font, &TAxisBarTitleEh::SetFont)
    .Stored(&TAxisBarTitleEh::IsFontStored)
    .Property("Hint", &TAxisBarTitleEh::Hint, &TAxisBarTitleEh::SetHint, "")
    .Property("ImageIndex", &TAxisBarTitleEh::ImageIndex, &TAxisBarTitleEh::SetImageIndex, -1)
    .Property("TitleButton", &TAxisBarTitleEh::TitleButton, &TAxisBarTitleEh::SetTitleButton)
    .Stored(&TAxisBarTitleEh::IsTitleButtonStored)
    .Property("ToolTips", &TAxisBarTitleEh::ToolTips, &TAxisBarTitleEh::SetToolTips)
    .Stored(&TAxisBarTitleEh::IsToolTipsStored)
    .Property("Orientation", &TAxisBarTitleEh::Orientation, &TAxisBarTitleEh::SetOrientation)
    .Stored(&TAxisBarTitleEh::IsOrientationStored)
    .Property("PopupMenu", &TAxisBarTitleEh::PopupMenu, &TAxisBarTitleEh::SetPopupMenu);

  // Only the lookup's own settings are stored: a lookup through the data
  // field takes them from the field.
  using LD = TDBLookupDataEh;
  // One predicate governs the key names, the dataset and the display field together, so a lookup
  // is stored whole or not at all. LookupCache is judged by its plain default.
  RegisterClassInfo<LD, TPersistent>("TDBLookupDataEh")
    .Property("KeyFieldNames", &LD::KeyFieldNames, &LD::SetKeyFieldNames).Stored(&LD::LookupDataIsStored)
    .Property("LookupCache", &LD::LookupCache, &LD::SetLookupCache, true)
    .Property("LookupDataSet", &LD::LookupDataSet, &LD::SetLookupDataSet).Stored(&LD::LookupDataIsStored)
    .Property("LookupDisplayFieldName", &LD::LookupDisplayFieldName, &LD::SetLookupDisplayFieldName)
    .Stored(&LD::LookupDataIsStored)
    .Property("LookupKeyFieldNames", &LD::LookupKeyFieldNames, &LD::SetLookupKeyFieldNames)
    .Stored(&LD::LookupDataIsStored);
  RegisterClassInfo<TAxisBarEditButtonEh, TEditButtonEh>("TAxisBarEditButtonEh");
  RegisterClassInfo<TAxisBarDropDownFormCallParamsEh, TDropDownFormCallParamsEh>("TAxisBarDropDownFormCallParamsEh");
  // The defaults repeat what the constructor of this class sets; change them only together.
  RegisterClassInfo<TAxisBarVisibleEditButtonEh, TAxisBarEditButtonEh>("TAxisBarVisibleEditButtonEh")
    .Property("ShortCut", &TEditButtonEh::ShortCut, &TEditButtonEh::SetShortCut, AltDownShortCutEh)
    .Property("Visible", &TEditButtonEh::Visible, &TEditButtonEh::SetVisible, true)
    .Stored(&TEditButtonEh::IsVisibleStored);
  // The main button's visibility is written only when stored. VisibleStored itself is not written:
  // setting Visible on reading raises the flag again.
  RegisterClassInfo<TAxisBarMainEditButtonEh, TAxisBarEditButtonEh>("TAxisBarMainEditButtonEh")
    .Property("Visible", &TEditButtonEh::Visible, &TEditButtonEh::SetVisible)
    .Stored(&TAxisBarMainEditButtonEh::VisibleStored)
    .Property("VisibleStored", &TAxisBarMainEditButtonEh::VisibleStored, &TAxisBarMainEditButtonEh::SetVisibleStored)
    .Stored(false);
  RegisterClassInfo<TCellButtonEh, TAxisBarVisibleEditButtonEh>("TCellButtonEh")
    .Property("HorzPlacement", &TCellButtonEh::HorzPlacement, &TCellButtonEh::SetHorzPlacement, ebhpRightEh)
    .Property("Pressable", &TCellButtonEh::Pressable, &TCellButtonEh::SetPressable, true)
    .Event("OnGetEnabledState", &TCellButtonEh::OnGetEnabledState)
    .Event("OnDraw", &TCellButtonEh::OnDraw)
    .Event("OnMouseClick", &TCellButtonEh::OnMouseClick)
    .Event("OnMouseDown", &TCellButtonEh::OnMouseDown);
  RegisterClassInfo<TAxisBarEditButtonsEh, TEditButtonsEh>("TAxisBarEditButtonsEh");
  RegisterClassInfo<TCellButtonsEh, TEditButtonsEh>("TCellButtonsEh");
  TColumnDropDownBoxEh::RegisterClass();

  using B = TAxisBarEh;
  // Values that follow the grid or the field carry a predicate, plain ones a fixed default.
  // AlignmentStored and LimitTextToListValuesStored are left out of the stream, since setting the
  // value itself marks it. The two edit button events belong to the bar's edit button, so they are
  // reached through a function that returns their address for a given bar.
  RegisterClassInfo<TAxisBarEh, TCollectionItem>("TAxisBarEh")
    .Property("Alignment", &B::Alignment, &B::SetAlignment).Stored(&B::IsAlignmentStored)
    .Property("AlignmentStored", &B::AlignmentStored, &B::SetAlignmentStored).Stored(false)
    .Property("AlwaysShowEditButton", &B::AlwaysShowEditButton, &B::SetAlwaysShowEditButton)
    .Stored(&B::IsAlwaysShowEditButtonStored)
    .Property("AutoDropDown", &B::AutoDropDown, &B::SetAutoDropDown).Stored(&B::IsAutoDropDownStored)
    .Property("BiDiMode", &B::BiDiMode, &B::SetBiDiMode).Stored(&B::IsBiDiModeStored)
    .Property("ButtonStyle", &B::ButtonStyle, &B::SetButtonStyle, cbsAuto)
    .Property("CaseInsensitiveTextSearch", &B::CaseInsensitiveTextSearch, &B::SetCaseInsensitiveTextSearch, true)
    .Property("CellButtons", &B::CellButtons, &B::SetCellButtons).Stored(&B::IsCellButtonsStored)
    .Property("CellDataIsLink", &B::CellDataIsLink, &B::SetCellDataIsLink, false)
    .Property("Checkboxes", &B::Checkboxes, &B::SetCheckboxes).Stored(&B::IsCheckboxesStored)
    .Property("Color", &B::Color, &B::SetColor).Stored(&B::IsColorStored)
    .Property("DblClickNextVal", &B::DblClickNextVal, &B::SetDblClickNextVal).Stored(&B::IsDblClickNextValStored)
    .Property("DisplayFormat", &B::DisplayFormat, &B::SetDisplayFormat, "")
    .Property("DropDownBox", &B::DropDownBox, &B::SetDropDownBox)
    .Property("DropDownFormParams", &B::DropDownFormParams)
    .Property("DropDownRows", &B::DropDownRows, &B::SetDropDownRows, 7)
    .Property("DropDownShowTitles", &B::DropDownShowTitles, &B::SetDropDownShowTitles)
    .Stored(&B::IsDropDownShowTitlesStored)
    .Property("DropDownSizing", &B::DropDownSizing, &B::SetDropDownSizing).Stored(&B::IsDropDownSizingStored)
    .Property("DropDownSpecRow", &B::DropDownSpecRow, &B::SetDropDownSpecRow)
    .Property("DropDownWidth", &B::DropDownWidth, &B::SetDropDownWidth, 0)
    .Property("DynProps", &B::DynProps, &B::SetDynProps)
    .Property("EditButton", &B::EditButton, &B::SetEditButton)
    .Property("EditButtons", &B::EditButtons, &B::SetEditButtons).Stored(&B::IsEditButtonsStored)
    .Property("EditMask", &B::EditMask, &B::SetEditMask, "")
    .Property("EndEllipsis", &B::EndEllipsis, &B::SetEndEllipsis).Stored(&B::IsEndEllipsisStored)
    .Property("FieldName", &B::FieldName, &B::SetFieldName, "")
    .Property("Font", &B::Font, &B::SetFont).Stored(&B::IsFontStored)
    .Property("HighlightRequired", &B::HighlightRequired, &B::SetHighlightRequired)
    .Stored(&B::IsHighlightRequiredStored)
    .Property("ImageList", &B::ImageList, &B::SetImageList)
    .Property("ImeMode", &B::ImeMode, &B::SetImeMode).Stored(&B::IsImeModeStored)
    .Property("ImeName", &B::ImeName, &B::SetImeName).Stored(&B::IsImeNameStored)
    .Property("Increment", &B::Increment, &B::SetIncrement).Stored(&B::IsIncrementStored)
    .Property("KeyList", &B::KeyList, &B::SetKeyList).Stored(&B::IsKeyListStored)
    .Property("Layout", &B::Layout, &B::SetLayout).Stored(&B::IsLayoutStored)
    .Property("LimitTextToListValues", &B::LimitTextToListValues, &B::SetLimitTextToListValues)
    .Stored(&B::LimitTextToListValuesStored)
    .Property("LimitTextToListValuesStored", &B::LimitTextToListValuesStored, &B::SetLimitTextToListValuesStored)
    .Stored(false)
    .Property("LookupDisplayFields", &B::LookupDisplayFields, &B::SetLookupDisplayFields)
    .Stored(&B::IsLookupDisplayFieldsStored)
    .Property("MRUList", &B::MRUList, &B::SetMRUList)
    .Property("NotInKeyListIndex", &B::NotInKeyListIndex, &B::SetNotInKeyListIndex, -1)
    .Property("PickList", &B::PickList, &B::SetPickList).Stored(&B::IsPickListStored)
    .Property("PopupMenu", &B::PopupMenu, &B::SetPopupMenu)
    .Property("ReadOnly", &B::ReadOnly, &B::SetReadOnly).Stored(&B::IsReadOnlyStored)
    .Property("ShowImageAndText", &B::ShowImageAndText, &B::SetShowImageAndText, false)
    .Property("Tag", &B::Tag, &B::SetTag, 0)
    .Property("TextEditing", &B::TextEditing, &B::SetTextEditing).Stored(&B::IsTextEditingStored)
    .Property("Title", &B::Title, &B::SetTitle)
    .Property("ToolTips", &B::ToolTips, &B::SetToolTips).Stored(&B::IsToolTipsStored)
    .Property("Visible", &B::Visible, &B::SetVisible, true)
    .Property("WordWrap", &B::WordWrap, &B::SetWordWrap).Stored(&B::IsWordWrapStored)
    .Event("OnCellDataLinkClick", &B::OnCellDataLinkClick)
    .EventAt<TButtonClickEventEh>("OnEditButtonClick", [](B* Bar) { return &Bar->OnEditButtonClick(); })
    .EventAt<TButtonDownEventEh>("OnEditButtonDown", [](B* Bar) { return &Bar->OnEditButtonDown(); })
    .Event("OnCloseDropDownForm", &B::OnCloseDropDownForm)
    .Event("OnNotInList", &B::OnNotInList)
    .Event("OnOpenDropDownForm", &B::OnOpenDropDownForm)
    .Event("OnUpdateData", &B::OnUpdateData);
  RegisterClassInfo<TBaseColumnEh, TAxisBarEh>("TBaseColumnEh");
  RegisterClassInfo<TGridAxisBarsEh, TCollection>("TGridAxisBarsEh");
  RegisterClassInfo<TBaseColumnsEh, TGridAxisBarsEh>("TBaseColumnsEh");
  // The collection has a getter but no setter: reading fills the collection the wrapper already
  // points to. LoadFromStream depends on that to find the bars in its spare collection.
  RegisterClassInfo<TColumnsWrapper, TComponent>("TColumnsWrapper")
    .Property("AxisBars", &TColumnsWrapper::AxisBars);
  // Only alignment and colour fall back on the grid and need predicates; the remaining title
  // defaults are compared with constants.
  RegisterClassInfo<TAxisBarCaptionDefValuesEh, TPersistent>("TAxisBarCaptionDefValuesEh")
    .Property("Alignment", &TAxisBarCaptionDefValuesEh::Alignment, &TAxisBarCaptionDefValuesEh::SetAlignment)
    .Stored(&TAxisBarCaptionDefValuesEh::IsAlignmentStored)
    .Property("Color", &TAxisBarCaptionDefValuesEh::Color, &TAxisBarCaptionDefValuesEh::SetColor)
    .Stored(&TAxisBarCaptionDefValuesEh::IsColorStored)
    .Property("EndEllipsis", &TAxisBarCaptionDefValuesEh::EndEllipsis, &TAxisBarCaptionDefValuesEh::SetEndEllipsis,
              false)
    .Property("Orientation", &TAxisBarCaptionDefValuesEh::Orientation, &TAxisBarCaptionDefValuesEh::SetOrientation,
              tohHorizontal)
    .Property("TitleButton", &TAxisBarCaptionDefValuesEh::TitleButton, &TAxisBarCaptionDefValuesEh::SetTitleButton,
              false)
    .Property("ToolTips", &TAxisBarCaptionDefValuesEh::ToolTips, &TAxisBarCaptionDefValuesEh::SetToolTips, false);
  RegisterClassInfo<TColumnFooterDefValuesEh, TPersistent>("TColumnFooterDefValuesEh")
    .Property("ToolTips", &TColumnFooterDefValuesEh::ToolTips, &TColumnFooterDefValuesEh::SetToolTips, false);
  using D = TAxisBarDefValuesEh;
  // These are the values the bars fall back on, so nothing stands behind them and fixed defaults
  // are enough.
  RegisterClassInfo<TAxisBarDefValuesEh, TPersistent>("TAxisBarDefValuesEh")
    .Property("AlwaysShowEditButton", &D::AlwaysShowEditButton, &D::SetAlwaysShowEditButton, false)
    .Property("AutoDropDown", &D::AutoDropDown, &D::SetAutoDropDown, false)
    .Property("DblClickNextVal", &D::DblClickNextVal, &D::SetDblClickNextVal, false)
    .Property("DropDownShowTitles", &D::DropDownShowTitles, &D::SetDropDownShowTitles, false)
    .Property("DropDownSizing", &D::DropDownSizing, &D::SetDropDownSizing, false)
    .Property("EditButtonDrawBackTime", &D::EditButtonDrawBackTime, &D::SetEditButtonDrawBackTime, edbtAlwaysEh)
    .Property("EndEllipsis", &D::EndEllipsis, &D::SetEndEllipsis, false)
    .Property("HighlightRequired", &D::HighlightRequired, &D::SetHighlightRequired, false)
    .Property("Layout", &D::Layout, &D::SetLayout, tlTop)
    .Property("Title", &D::Title, &D::SetTitle)
    .Property("ToolTips", &D::ToolTips, &D::SetToolTips, false);
  RegisterClassInfo<TCustomColumnDefValuesEh, TAxisBarDefValuesEh>("TCustomColumnDefValuesEh");
  RegisterEnum<TEdgeBorder>("TEdgeBorder", {"ebLeft", "ebTop", "ebRight", "ebBottom"});
  RegisterClassInfo<TControlBorderEh, TPersistent>("TControlBorderEh")
    .Property("Color", &TControlBorderEh::Color, &TControlBorderEh::SetColor, clDefault)
    // The grid's own properties, shown here too: the grid stores them.
    .Property("Ctl3D", &TControlBorderEh::Ctl3D, &TControlBorderEh::SetCtl3D)
    .Stored(false)
    .Property("EdgeBorders", &TControlBorderEh::EdgeBorders, &TControlBorderEh::SetEdgeBorders,
              TEdgeBorders{ebLeft, ebTop, ebRight, ebBottom})
    .Property("ExtendedDraw", &TControlBorderEh::ExtendedDraw, &TControlBorderEh::SetExtendedDraw)
    .Stored(&TControlBorderEh::ExtendedDrawStored)
    .Property("ExtendedDrawStored", &TControlBorderEh::ExtendedDrawStored, &TControlBorderEh::SetExtendedDrawStored)
    .Stored(false)
    .Property("Style", &TControlBorderEh::Style, &TControlBorderEh::SetStyle)
    .Stored(false);
  RegisterEnum<TDBGridLinesColorSchemeEh>("TDBGridLinesColorSchemeEh",
                                          {"glcsDefaultEh", "glcsClassicEh", "glcsFlatEh", "glcsThemedEh"});
  RegisterEnum<TDrawEmptySpaceStyle>("TDrawEmptySpaceStyle", {"dessNonEh", "dessSolidEh", "dessGradiendEh"});
  RegisterClassInfo<TGridLineColorsEh, TPersistent>("TGridLineColorsEh");
  // The shown lines follow the grid's options until set here: only a set
  // value is stored. Reading the default asks the grid, hence the casts.
  using LP = TDBAxisGridLineParamsEh;
  // Colours get converters between number and identifier. The two line switches are written only
  // when set, and their ...Stored flags are not written, because setting the switch brings the
  // flag back.
  RegisterClassInfo<LP, TGridLineColorsEh>("TDBAxisGridLineParamsEh")
    .Property("BrightColor", &LP::BrightColor, &LP::SetBrightColor, clDefault)
    .Idents(ColorIdentConverter(), ColorIntConverter())
    .Property("ColorScheme", &LP::ColorScheme, &LP::SetColorScheme, glcsDefaultEh)
    .Property("DarkColor", &LP::DarkColor, &LP::SetDarkColor, clDefault)
    .Idents(ColorIdentConverter(), ColorIntConverter())
    .Property("DataBoundaryColor", &LP::DataBoundaryColor, &LP::SetDataBoundaryColor, clDefault)
    .Idents(ColorIdentConverter(), ColorIntConverter())
    .Property("DataHorzColor", &LP::DataHorzColor, &LP::SetDataHorzColor, clDefault)
    .Idents(ColorIdentConverter(), ColorIntConverter())
    .Property("DataHorzLines", [](const LP* P) { return const_cast<LP*>(P)->DataHorzLines(); }, &LP::SetDataHorzLines)
    .Stored(&LP::DataHorzLinesStored)
    .Property("DataHorzLinesStored", &LP::DataHorzLinesStored, &LP::SetDataHorzLinesStored)
    .Stored(false)
    .Property("DataVertColor", &LP::DataVertColor, &LP::SetDataVertColor, clDefault)
    .Idents(ColorIdentConverter(), ColorIntConverter())
    .Property("DataVertLines", [](const LP* P) { return const_cast<LP*>(P)->DataVertLines(); }, &LP::SetDataVertLines)
    .Stored(&LP::DataVertLinesStored)
    .Property("DataVertLinesStored", &LP::DataVertLinesStored, &LP::SetDataVertLinesStored)
    .Stored(false)
    .Property("GridBoundaries", &LP::GridBoundaries, &LP::SetGridBoundaries, false)
    // Written before the options: a style the options do not imply (none
    // with dghExtendVertLines) reads back as it was.
    .Property("VertEmptySpaceStyle", &LP::VertEmptySpaceStyle, &LP::SetVertEmptySpaceStyle, dessGradiendEh);
  // The grid comes last, after the classes of the objects it publishes, such as its border.
  TCustomDBAxisGridEh::RegisterClass();
}
