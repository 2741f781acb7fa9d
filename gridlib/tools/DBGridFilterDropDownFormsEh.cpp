// DBGridFilterDropDownFormsEh.cpp: the grid's filter drop-down form and its
// opening under a column's title.
#include "gridlib/tools/DBGridFilterDropDownFormsEh.h"

#include "gridlib/foundation/GridLibLangConsts.h"

namespace {

// Runs one shared filter form that serves whichever column it was last opened for.
// ShowDBGridFilterDropDownForm points the form at a column, fills its value list and opens it
// without waiting; the closing callback turns the checked values into the column's filter. The
// menu buttons read FColumn when they are clicked, so the same buttons fit each column, and
// FColumn must survive the closing because their actions run after it. When the watched grid goes,
// both pointers become null and the actions do nothing.
TDBGridFilterDropDownForm* SharedGridFilterForm = nullptr;

} // namespace

TDBGridFilterDropDownForm::TDBGridFilterDropDownForm(TComponent* AOwner) : TFilterDropDownForm(AOwner)
{
  TGridLibLanguageConsts* L = GridLibLanguageConsts();
  auto Sort = [this](TSortMarkerEh Marker) {
    return [this, Marker] {
      if (!FColumn || !FColumn->GetGrid())
        return;
      FColumn->Title()->SetSortMarker(Marker);
      FColumn->GetGrid()->SortMarkingChanged();
    };
  };
  FSortButton1 = MakeButton(L->STFilterListItem_SortingByAscend(), Sort(smUpEh));
  FSortButton2 = MakeButton(L->STFilterListItem_SortingByDescend(), Sort(smDownEh));
  FSortButton1->FSortState = smUpEh;
  FSortButton2->FSortState = smDownEh;
  // A separator row: with a null action MakeButton installs no handler, and the row is lowered to
  // 5 and disabled below.
  FLineMenuButton1 = MakeButton(QStringLiteral("-"), nullptr);
  FClearFilterButton = MakeButton(L->STFilterListItem_ClearFilter(), [this] {
    TCustomDBGridEh* G = FColumn ? FColumn->GetGrid() : nullptr;
    if (!G)
      return;
    G->ClearFilter();
    G->InternalApplyFilter();
  });
  FClearColumnFilterButton = MakeButton(L->STFilterListItem_ClearFilterInColumn(), [this] {
    TCustomDBGridEh* G = FColumn ? FColumn->GetGrid() : nullptr;
    if (!G)
      return;
    FColumn->STFilter()->SetExpressionStr(String());
    G->InternalApplyFilter();
  });
  FCustomFilterButton = MakeButton(L->STFilterListItem_CustomFilter(), [this] {
    TColumnEh* Column = FColumn;
    TCustomDBGridEh* G = Column ? Column->GetGrid() : nullptr;
    if (!G || !TCustomDBGridEh::SimpleFilterDialogProc)
      return;
    // The filter is applied here only if the dialog answers true and InstantApply is on. Focus
    // goes back to the grid in either case.
    if (TCustomDBGridEh::SimpleFilterDialogProc(Column) && G->STFilter()->InstantApply())
      G->InternalApplyFilter();
    if (G->CanFocus())
      G->SetFocus();
  });
  FLineMenuButton2 = MakeButton(QStringLiteral("-"), nullptr);
  FLineMenuButton1->SetHeight(5);
  FLineMenuButton2->SetHeight(5);
  FLineMenuButton1->SetEnabled(false);
  FLineMenuButton2->SetEnabled(false);
}

void TDBGridMenuButtonEh::Paint()
{
  inherited::Paint();
  if (FSortState != smNoneEh)
    DrawSortMarker(TRect(0, 0, Height(), Height()));
}

void TDBGridMenuButtonEh::DrawSortMarker(const TRect& ARect)
{
  // The owner is the form because MakeButton passes it as such; without a column or grid nothing
  // is drawn. The marker is centred: a row 20 high gives the square 0 to 20 and the point (10,
  // 10).
  auto* Form = dynamic_cast<TDBGridFilterDropDownForm*>(Owner());
  TColumnEh* Column = Form ? Form->FColumn : nullptr;
  TCustomDBGridEh* G = Column ? Column->GetGrid() : nullptr;
  if (!G)
    return;
  G->DrawTitleSortMarker(Canvas(), Column, FSortState,
                         TPoint((ARect.Left + ARect.Right) / 2, (ARect.Top + ARect.Bottom) / 2));
}

TDBGridFilterDropDownForm::~TDBGridFilterDropDownForm()
{
  // Forgetting the pointer lets the next GetDBGridFilterDropDownForm make a new form instead of
  // handing out a deleted one.
  if (SharedGridFilterForm == this)
    SharedGridFilterForm = nullptr;
}

TDBGridMenuButtonEh* TDBGridFilterDropDownForm::MakeButton(const String& Caption, std::function<void()> Action)
{
  auto* B = new TDBGridMenuButtonEh(this);
  B->SetParent(this);
  B->SetCaption(Caption);
  B->SetHeight(FMenuItemHeight);
  B->FCaptionMargin = FLeftMargin;
  if (Action)
    B->Action = [this, Action] { Finish(Action); };
  return B;
}

// The form closes first, so that a dialog the action opens stands alone.
void TDBGridFilterDropDownForm::Finish(const std::function<void()>& Action)
{
  // mrCancel closes without acceptance, so the checked values don't become a filter on top of the
  // chosen action.
  SetModalResult(mrCancel);
  Close();
  Action();
}

void TDBGridFilterDropDownForm::RealignControls()
{
  inherited::RealignControls();
  if (!FSortButton1)
    return;
  TCustomDBGridEh* G = FColumn ? FColumn->GetGrid() : nullptr;
  const bool Sorting = G && G->OptionsEh().Contains(dghAutoSortMarking) && FColumn->Title()->TitleButton();
  Integer Top = 0;
  // A hidden row takes no height, so the rows below move up. With rows 20 high and no sorting, the
  // three filter rows and the line of 5 end at 65, and the search box goes to 70.
  auto Place = [&](TMenuButtonEh* B, bool Show) {
    B->SetVisible(Show);
    if (!Show)
      return;
    B->SetBounds(0, Top, ClientWidth(), B->Height());
    Top += B->Height();
  };
  Place(FSortButton1, Sorting);
  Place(FSortButton2, Sorting);
  Place(FLineMenuButton1, Sorting);
  Place(FClearFilterButton, true);
  Place(FClearColumnFilterButton, true);
  Place(FCustomFilterButton, true);
  Place(FLineMenuButton2, true);
  SearchEdit()->SetTop(Top + 5);
  // The base layout runs again now that the search box has moved.
  inherited::RealignControls();
}

void TDBGridFilterDropDownForm::Notification(TComponent* AComponent, TOperation Operation)
{
  inherited::Notification(AComponent, Operation);
  // The grid's columns may be gone already: the grid alone is compared.
  if (Operation == opRemove && FColumnGrid && AComponent == FColumnGrid) {
    FColumn = nullptr;
    FColumnGrid = nullptr;
  }
}

TDBGridFilterDropDownForm* GetDBGridFilterDropDownForm()
{
  if (!SharedGridFilterForm)
    SharedGridFilterForm = new TDBGridFilterDropDownForm(Application);
  return SharedGridFilterForm;
}

void ShowDBGridFilterDropDownForm(TCustomDBGridEh* Grid, TColumnEh* Column)
{
  if (!Grid || !Column)
    return;
  TDBGridFilterDropDownForm* F = GetDBGridFilterDropDownForm();
  // A form already open keeps its column; the second request is ignored.
  if (F->Visible())
    return;
  if (F->FColumnGrid && F->FColumnGrid != Grid)
    F->FColumnGrid->RemoveFreeNotification(F);
  F->FColumn = Column;
  F->FColumnGrid = Grid;
  Grid->FreeNotification(F);
  F->BaseList()->Clear();
  Grid->DefaultFillSTFilterListDataValues(Column, F->BaseList());
  F->InitDataForBaseList();
  Column->STFilter()->GetListValuesCheckingState(F->BaseList(), F->FListValuesCheckingState);
  // Flags are matched to the list by index; resizing gives each value one, false where the state
  // came up short.
  F->FListValuesCheckingState.resize(std::size_t(F->BaseList()->Count()), false);
  const Integer GridCol = Grid->DataColToGridCol(Column->Index());
  TRect R = Grid->CellRect(GridCol, 0, false);
  const TPoint TopLeft = Grid->ClientToScreen(TPoint(R.Left, R.Top));
  const TPoint BottomRight = Grid->ClientToScreen(TPoint(R.Right, R.Bottom));
  const TRect Screen(TopLeft.X, TopLeft.Y, BottomRight.X, BottomRight.Y);
  // Marked before opening; the callback unmarks it whether or not the form was accepted.
  Grid->SetInTitleFilterListbox(Column);
  F->ExecuteNomodal(Screen, nullptr,
                    [F](TCustomForm*, bool Accept, TDynVarsEh*, TDropDownFormSysParams*) {
                      // Reads the column from the form instead of capturing it, as Notification
                      // may have cleared it while the form was open.
                      TColumnEh* C = F->FColumn;
                      TCustomDBGridEh* G = C ? C->GetGrid() : nullptr;
                      if (G)
                        G->SetInTitleFilterListbox(nullptr);
                      if (!Accept || !G)
                        return;
                      C->STFilter()->SetExpressionFromCheckedValues(F->BaseList(), F->FListValuesCheckingState);
                      G->InternalApplyFilter();
                    },
                    nullptr, nullptr, taLeftJustify);
  Grid->InvalidateTitle();
}
