// DBGridEhScrollBars.cpp: the data grid's scroll bars, the extra panel of the
// horizontal one, and the grid's side of the navigator that panel carries.
#include "gridlib/dbgrid/DBGridEh.h"

#include "gridlib/foundation/GridToolCtrlsEh.h"
#include "platform/rtl/HeldObjects.h"

// Holds the settings of the grid's two scroll bars and carries them into the live controls. A
// changed setting of the extra panel goes from its setter to the grid, whose UpdateScrollBarPanels
// hands the whole set to the navigator through IDBGridEhNavigatorHostEh; a change of visibility
// goes through UpdateBoundaries instead. The grid makes its own bar classes in CreateScrollBar,
// and the typed getters rely on that. Panel controls come from this replaceable procedure when it
// is set and answers one, else from the base grid. The navigator is no longer reached once the
// grid is being destroyed.
TDBGridEhScrollBarPanelControlProcEh DBGridEhScrollBarPanelControlProc;

// ---------------------------------------------------------------------------
// TDBGridEhScrollBarPanel

void TDBGridEhScrollBarPanel::Assign(TPersistent* Source)
{
  auto* Other = dynamic_cast<TDBGridEhScrollBarPanel*>(Source);
  if (!Other) {
    inherited::Assign(Source);
    return;
  }
  // Buttons and items go straight into the fields and are announced once by Changed at the end,
  // not once per setter. They are copied before SetVisible, since that can make the grid update
  // its layout at once, and it then finds the new values.
  FNavigatorButtons = Other->FNavigatorButtons;
  FVisibleItems = Other->FVisibleItems;
  SetVisible(Other->FVisible);
  Changed();
}

TCustomDBGridEh* TDBGridEhScrollBarPanel::Grid() const
{
  // Null when the panel has no scroll bar or the bar belongs to a grid that is not a data grid, so
  // SetVisible and Changed test the answer.
  return FScrollBar ? dynamic_cast<TCustomDBGridEh*>(FScrollBar->Grid()) : nullptr;
}

void TDBGridEhScrollBarPanel::SetVisible(bool Value)
{
  if (Value == FVisible)
    return;
  FVisible = Value;
  // Goes further than Changed, because the panel's visibility can decide whether the bar shows at
  // all (see ScrollBarShowingByMode).
  if (TCustomDBGridEh* G = Grid())
    G->UpdateBoundaries();
}

void TDBGridEhScrollBarPanel::SetNavigatorButtons(TNavButtonSetEh Value)
{
  if (Value == FNavigatorButtons)
    return;
  FNavigatorButtons = Value;
  Changed();
}

void TDBGridEhScrollBarPanel::SetVisibleItems(TGridSBItemsEh Value)
{
  if (Value == FVisibleItems)
    return;
  FVisibleItems = Value;
  Changed();
}

// The navigator reads the settings when the grid lays out its panels.
void TDBGridEhScrollBarPanel::Changed()
{
  TCustomDBGridEh* G = Grid();
  if (G && !G->ComponentState().Contains(csDestroying))
    G->UpdateScrollBarPanels();
}

// ---------------------------------------------------------------------------
// THorzDBGridEhScrollBar, TVertDBGridEhScrollBar

THorzDBGridEhScrollBar::THorzDBGridEhScrollBar(TCustomGridEh* AGrid)
    : TGridScrollBarEh(AGrid, sbHorizontal), FExtraPanel(std::make_unique<TDBGridEhScrollBarPanel>(this))
{
  // Has to agree with the default of true registered for SmoothStep below; the vertical bar is
  // registered with false.
  SetSmoothStep(true);
}

void THorzDBGridEhScrollBar::Assign(TPersistent* Source)
{
  inherited::Assign(Source);
  if (auto* Other = dynamic_cast<THorzDBGridEhScrollBar*>(Source)) {
    SetSize(Other->Size());
    SetVisibleMode(Other->VisibleMode());
    FExtraPanel->Assign(Other->ExtraPanel());
  }
}

// The navigator shows even when there is nothing to scroll.
bool THorzDBGridEhScrollBar::ScrollBarShowingByMode()
{
  // sbNeverShowEh still wins over a visible panel; in the other modes the panel alone is enough to
  // show the bar.
  if (FExtraPanel->Visible() && VisibleMode() != sbNeverShowEh)
    return true;
  return inherited::ScrollBarShowingByMode();
}

bool THorzDBGridEhScrollBar::IsKeepMaxSizeInDefault()
{
  // Size 0 is the registered default, meaning no explicit width was set. ActualScrollBarBoxSize
  // then has nothing to cap the box with and leaves it to the base class.
  return FExtraPanel->Visible() && Grid() && Grid()->VertScrollBar()->Size() == 0;
}

Integer THorzDBGridEhScrollBar::ActualScrollBarBoxSize()
{
  if (!IsKeepMaxSizeInDefault() && Grid()) {
    const Integer VertSize = Grid()->VertScrollBar()->Size();
    // Caps the box at the vertical bar's explicit width: with a width of 17 and a horizontal bar
    // 30 high the answer is 17, while a bar 12 high gets the base class's answer.
    if (VertSize > 0 && ActualSize() > VertSize)
      return VertSize;
  }
  return inherited::ActualScrollBarBoxSize();
}

void TVertDBGridEhScrollBar::Assign(TPersistent* Source)
{
  inherited::Assign(Source);
  if (auto* Other = dynamic_cast<TVertDBGridEhScrollBar*>(Source)) {
    SetSize(Other->Size());
    SetVisibleMode(Other->VisibleMode());
  }
}

// ---------------------------------------------------------------------------
// TCustomDBGridEh: scroll bars and the navigator.

TGridScrollBarEh* TCustomDBGridEh::CreateScrollBar(TScrollBarKind AKind)
{
  // The casts in HorzScrollBar and VertScrollBar depend on these classes; an override that returns
  // another one would trip their asserts.
  if (AKind == sbVertical)
    return new TVertDBGridEhScrollBar(this);
  return new THorzDBGridEhScrollBar(this);
}

THorzDBGridEhScrollBar* TCustomDBGridEh::HorzScrollBar() const
{
  auto* Self = const_cast<TCustomDBGridEh*>(this);   // made on first use
  auto* Bar = dynamic_cast<THorzDBGridEhScrollBar*>(Self->inherited::HorzScrollBar());
  assert(Bar && "the data grid's scroll bars are made by its own factory");
  return Bar;
}

void TCustomDBGridEh::SetHorzScrollBar(THorzDBGridEhScrollBar* Value)
{
  HorzScrollBar()->Assign(Value);
}

TVertDBGridEhScrollBar* TCustomDBGridEh::VertScrollBar() const
{
  auto* Self = const_cast<TCustomDBGridEh*>(this);   // made on first use
  auto* Bar = dynamic_cast<TVertDBGridEhScrollBar*>(Self->inherited::VertScrollBar());
  assert(Bar && "the data grid's scroll bars are made by its own factory");
  return Bar;
}

void TCustomDBGridEh::SetVertScrollBar(TVertDBGridEhScrollBar* Value)
{
  VertScrollBar()->Assign(Value);
}

TGridScrollBarPanelControlEh* TCustomDBGridEh::CreateHorzScrollBarPanelControl()
{
  // The procedure is asked first and may answer null to decline; the base grid's control is used
  // then.
  if (DBGridEhScrollBarPanelControlProc)
    if (TGridScrollBarPanelControlEh* P = DBGridEhScrollBarPanelControlProc(this, sbHorizontal))
      return P;
  return inherited::CreateHorzScrollBarPanelControl();
}

TGridScrollBarPanelControlEh* TCustomDBGridEh::CreateVertScrollBarPanelControl()
{
  if (DBGridEhScrollBarPanelControlProc)
    if (TGridScrollBarPanelControlEh* P = DBGridEhScrollBarPanelControlProc(this, sbVertical))
      return P;
  return inherited::CreateVertScrollBarPanelControl();
}

IDBGridEhNavigatorHostEh* TCustomDBGridEh::NavigatorHost()
{
  if (IsDestroying())
    return nullptr;
  // Also null when the panel control in use does not implement the interface, so callers have to
  // test the answer.
  return dynamic_cast<IDBGridEhNavigatorHostEh*>(HorzScrollBarPanelControl());
}

void TCustomDBGridEh::UpdateScrollBarPanels()
{
  inherited::UpdateScrollBarPanels();
  if (IsDestroying() || !HandleAllocated())
    return;
  if (IDBGridEhNavigatorHostEh* Host = NavigatorHost()) {
    TDBGridEhScrollBarPanel* Extra = HorzScrollBar()->ExtraPanel();
    Host->UpdateNavigator(Extra->Visible(), DataSource(), GridLineParams()->GetBrightColor(),
                          Extra->NavigatorButtons(), Extra->VisibleItems());
    // The search panel follows the navigator in and out.
    const bool WantSearch = Extra->Visible() && SearchPanel()->Visible() &&
                            SearchPanel()->Location() == splHorzScrollBarExtraPanelEh;
    // Compares where the search panel should be with where it is, so a pass that finds it already
    // in place starts no further layout.
    if (WantSearch != (Host->NavigatorSearchPanelControl() != nullptr))
      UpdateSearchPanelBounds();
  }
}

void TCustomDBGridEh::NavigatorPanelButtonClick(TNavigateBtnEh Button, bool& Handled)
{
  if (OnNavigatorPanelButtonClick)
    RaiseEvent(EventHolds(), OnNavigatorPanelButtonClick, this, Button, Handled);
}

void TCustomDBGridEh::NavigatorDataSetChanged()
{
  // A hidden panel is skipped before the host is looked up; UpdateScrollBarPanels hands over the
  // current data source when the panel is shown again.
  if (IsDestroying() || !HandleAllocated() || !HorzScrollBar()->ExtraPanel()->Visible())
    return;
  if (IDBGridEhNavigatorHostEh* Host = NavigatorHost())
    Host->DataSetChanged();
}

void TCustomDBGridEh::NavigatorSelectionChanged()
{
  if (IsDestroying() || !HandleAllocated() || !HorzScrollBar()->ExtraPanel()->Visible())
    return;
  if (IDBGridEhNavigatorHostEh* Host = NavigatorHost())
    Host->GridSelectionChanged();
}

// ---------------------------------------------------------------------------
// Registration.

void RegisterDBGridEhScrollBarsClasses()
{
  // The names carry no values, so they have to stay in the order in which the enum declares its
  // members.
  RegisterEnum<TNavigateBtnEh>("TNavigateBtnEh", {"nbFirstEh", "nbPriorEh", "nbNextEh", "nbLastEh", "nbInsertEh",
                                                  "nbDeleteEh", "nbEditEh", "nbPostEh", "nbCancelEh", "nbRefreshEh"});
  RegisterEnum<TGridSBItemEh>("TGridSBItemEh", {"gsbiRecordsInfoEh", "gsbiNavigator", "gsbiSelAggregationInfoEh"});
  using P = TDBGridEhScrollBarPanel;
  RegisterClassInfo<P, TPersistent>("TDBGridEhScrollBarPanel")
    .Property("NavigatorButtons", &P::NavigatorButtons, &P::SetNavigatorButtons, AllNavButtonsEh)
    .Property("VisibleItems", &P::VisibleItems, &P::SetVisibleItems, AllGridSBItemsEh)
    .Property("Visible", &P::Visible, &P::SetVisible, false);
  using H = THorzDBGridEhScrollBar;
  // Height here and Width on the vertical bar are both the bar's Size. Visible is marked as not
  // stored; VisibleMode is the one that is kept.
  RegisterClassInfo<H, TPersistent>("THorzDBGridEhScrollBar")
    .Property("ExtraPanel", &H::ExtraPanel, &H::SetExtraPanel)
    .Property("Height", &H::Size, &H::SetSize, 0)
    .Property("SmoothStep", &H::SmoothStep, &H::SetSmoothStep, true)
    .Property("Tracking", &H::Tracking, &H::SetTracking, true)
    .Property("Visible", &H::Visible, &H::SetVisible).Stored(false)
    .Property("VisibleMode", &H::VisibleMode, &H::SetVisibleMode, sbAutoShowEh);
  using V = TVertDBGridEhScrollBar;
  RegisterClassInfo<V, TPersistent>("TVertDBGridEhScrollBar")
    .Property("SmoothStep", &V::SmoothStep, &V::SetSmoothStep, false)
    .Property("Tracking", &V::Tracking, &V::SetTracking, true)
    .Property("Visible", &V::Visible, &V::SetVisible).Stored(false)
    .Property("VisibleMode", &V::VisibleMode, &V::SetVisibleMode, sbAutoShowEh)
    .Property("Width", &V::Size, &V::SetSize, 0);
}

// ---------------------------------------------------------------------------
// The frame.

void TCustomDBGridEh::DrawBorder()
{
  inherited::DrawBorder();
  if (BorderWidth() == 0 || UseRightToLeftAlignment() || !HorzScrollBar()->IsScrollBarShowing() ||
      !VertScrollBar()->IsScrollBarShowing())
    return;
  // A window DC reaches the frame, which a client DC does not. Its origin is the window's corner,
  // hence the border widths added below.
  HDC DC = GetWindowDC(this);
  if (!DC)
    return;
  // Declared before the canvas, so it runs after the canvas is gone and the DC is released last.
  ScopeExit Release([&] { ReleaseDC(this, DC); });
  // The corner square between the bars, in window coordinates, one pixel
  // up and left: its top and left edges take the face colour so that the
  // frame's line does not run on into it.
  const TEdgeBorders Edges = Border()->EdgeBorders();
  // With a left border of 1, a client width of 400 and a vertical bar of 17, X is 1 + 400 - 17 - 1
  // = 383.
  const Integer X = (Edges.Contains(ebLeft) ? BorderWidth() : 0) + ClientWidth() - VertScrollBar()->ActualSize() - 1;
  const Integer Y = (Edges.Contains(ebTop) ? BorderWidth() : 0) + ClientHeight() - HorzScrollBar()->ActualSize() - 1;
  const TRect Corner(X, Y, X + VertScrollBar()->ActualSize(), Y + HorzScrollBar()->ActualSize());
  TExternalCanvas C(DC);
  C.Pen()->SetColor(clBtnFace);
  C.Pen()->SetWidth(1);
  // One stroke up the left edge, then right along the top. LineTo leaves out its end point, so the
  // pixel at Corner.Right is not painted.
  C.MoveTo(Corner.Left, Corner.Bottom - 1);
  C.LineTo(Corner.Left, Corner.Top);
  C.LineTo(Corner.Right, Corner.Top);
}
