// DBGridEhOptions.cpp: the data grid's option sets and their couplings, its
// data source, and what it lets go of when a component it refers to goes.
#include "gridlib/dbgrid/DBGridEh.h"

#include "platform/rtl/ScopeExit.h"

#include <algorithm>
#include <iterator>

namespace {

// Both flags must be set: with one alone the pair does not count as held, so clearing either flag
// is enough for SyncColumnResizeOptions to clear dgColumnResize as well.
bool HoldsColumnResizePair(TDBGridEhOptions O)
{
  return O.Contains(dghColumnResize) && O.Contains(dghColumnMove);
}

void SetColumnResizePair(TDBGridEhOptions& O, bool On)
{
  if (On) {
    O.Include(dghColumnResize);
    O.Include(dghColumnMove);
  } else {
    O.Exclude(dghColumnResize);
    O.Exclude(dghColumnMove);
  }
}

} // namespace

// ---------------------------------------------------------------------------
// Options and their couplings.

void TCustomDBGridEh::SetOptions(TDBGridOptions Value)
{
  if (Value == FOptions)
    return;
  // Both old sets are copied before anything is stored, because SyncColumnResizeOptions and
  // ApplyGridOptions find what changed by comparing them with the fields.
  const TDBGridOptions Old = FOptions;
  const TDBGridEhOptions OldEh = FOptionsEh;
  if (Old.Contains(dgMultiSelect) && !Value.Contains(dgMultiSelect)) {
    DropSelection();
    Invalidate();
  }
  FOptions = Value;
  // dgIndicator and gioShowRowIndicatorEh mirror each other. The field is written directly, as
  // SetIndicatorOptions does for the other direction, so the two setters do not call each other.
  if (Value.Contains(dgIndicator))
    FIndicatorOptions.Include(gioShowRowIndicatorEh);
  else
    FIndicatorOptions.Exclude(gioShowRowIndicatorEh);
  // While loading, each set is stored as it is given, so that neither rewrites the other.
  if (!IsLoading())
    SyncColumnResizeOptions(Old, OldEh);
  ApplyGridOptions(Old);
}

void TCustomDBGridEh::SetOptionsEh(TDBGridEhOptions Value)
{
  const TDBGridOptions Old = FOptions;
  const TDBGridEhOptions OldEh = FOptionsEh;
  if (Value == OldEh)
    return;
  // Only the first marker survives leaving multi-column sorting.
  if (OldEh.Contains(dghMultiSortMarking) && !Value.Contains(dghMultiSortMarking) && FSortMarkedColumns.size() > 1) {
    Columns()->BeginUpdate();
    // The scope ends with this block, so the columns' update closes before the new set is stored,
    // and it closes on an exception too.
    ScopeExit End([&] { Columns()->EndUpdate(); });
    for (std::size_t I = 1; I < FSortMarkedColumns.size(); ++I) {
      FSortMarkedColumns[I]->Title()->SetSortMarker(smNoneEh);
      FSortMarkedColumns[I]->Title()->SetSortIndex(0);
    }
  }
  FOptionsEh = Value;
  if (!IsLoading())
    SyncColumnResizeOptions(Old, OldEh);
  if (FOptionsEh.Contains(dghShowRecNo))
    FIndicatorOptions.Include(gioShowRecNoEh);
  else
    FIndicatorOptions.Exclude(gioShowRecNoEh);
  // The lines below the last row come and go with the extended lines.
  const bool WasExtended = OldEh.Contains(dghExtendVertLines);
  const bool Extended = FOptionsEh.Contains(dghExtendVertLines);
  TDBGridLineParamsEh* Lines = GridLineParams();
  // Outside loading, switching the extended lines on fills in the gradient style if none was set,
  // and switching them off clears whatever style is there. While loading, just the gradient is
  // undone and other styles stay.
  if (!IsLoading()) {
    if (Extended && !WasExtended && Lines->VertEmptySpaceStyle() == dessNonEh)
      Lines->SetVertEmptySpaceStyle(dessGradiendEh);
    else if (!Extended && WasExtended && Lines->VertEmptySpaceStyle() != dessNonEh)
      Lines->SetVertEmptySpaceStyle(dessNonEh);
  } else if (WasExtended && !Extended && Lines->VertEmptySpaceStyle() == dessGradiendEh) {
    Lines->SetVertEmptySpaceStyle(dessNonEh);
  }
  ApplyGridOptions(Old);
  if (IsLoading())
    return;
  // The standard row height is measured before LayoutChanged, so that the layout works with the
  // new height.
  if (OldEh.Contains(dghFitRowHeightToText) != FOptionsEh.Contains(dghFitRowHeightToText))
    MeasureStdRowHeight();
  LayoutChanged();
}

void TCustomDBGridEh::SetIndicatorOptions(TDBGridEhIndicatorOptions Value)
{
  if (Value == FIndicatorOptions)
    return;
  const TDBGridOptions Old = FOptions;
  FIndicatorOptions = Value;
  if (Value.Contains(gioShowRowIndicatorEh))
    FOptions.Include(dgIndicator);
  else
    FOptions.Exclude(dgIndicator);
  if (Value.Contains(gioShowRecNoEh))
    FOptionsEh.Include(dghShowRecNo);
  else
    FOptionsEh.Exclude(dghShowRecNo);
  // The layout after an indicator change keeps the same data column current.
  ApplyGridOptions(Old);
  // ApplyGridOptions lays out again for a change of dgIndicator, but the record numbers and check
  // boxes are not in its list, so the layout is asked for here in any case.
  if (!IsLoading())
    LayoutChanged();
}

// dgColumnResize stands for the pair dghColumnResize + dghColumnMove. Called
// with the values before the change; the new ones are stored already.
void TCustomDBGridEh::SyncColumnResizeOptions(TDBGridOptions OldOptions, TDBGridEhOptions OldOptionsEh)
{
  const bool Had = OldOptions.Contains(dgColumnResize);
  const bool Has = FOptions.Contains(dgColumnResize);
  // A change of dgColumnResize wins over a change of the pair. If it did not change, the pair
  // decides: dropping dghColumnMove alone breaks the pair and so clears dgColumnResize.
  if (Has && !Had) {
    SetColumnResizePair(FOptionsEh, true);
  } else if (Had && !Has) {
    SetColumnResizePair(FOptionsEh, false);
  } else if (HoldsColumnResizePair(FOptionsEh) && !HoldsColumnResizePair(OldOptionsEh)) {
    FOptions.Include(dgColumnResize);
  } else if (!HoldsColumnResizePair(FOptionsEh) && HoldsColumnResizePair(OldOptionsEh)) {
    FOptions.Exclude(dgColumnResize);
  } else if (FOptions == OldOptions && Has && FOptionsEh == OldOptionsEh) {
    // With nothing changed, dgColumnResize decides: a caller that passes the current sets as the
    // old ones gets the pair filled in.
    SetColumnResizePair(FOptionsEh, true);
  }
}

void TCustomDBGridEh::ApplyGridOptions(TDBGridOptions OldOptions)
{
  const bool Boundaries = GridLineParams()->GridBoundaries();
  // Row selection edits nothing, yet dgEditing is kept for when it ends.
  const bool RowSelect = FOptions.Contains(dgRowSelect);
  // The base grid's set is built from nothing on each call, so an option that no longer holds
  // drops out without being excluded by name.
  TGridOptionsEh B{goThumbTrackingEh};
  const auto Add = [&B](bool When, TGridOptionEh O) {
    if (When)
      B.Include(O);
  };
  // Grid boundaries need the contra lines too, so these are on even when row or column lines are
  // off.
  Add(FOptions.Contains(dgRowLines) || Boundaries, goContraHorzBoundaryLineEh);
  Add(FOptions.Contains(dgColLines) || Boundaries, goContraVertBoundaryLineEh);
  Add(FRowSizingAllowed, goRowSizingEh);
  Add(FOptionsEh.Contains(dghExtendVertLines), goExtendVertLinesEh);
  Add(FOptions.Contains(dgTabs), goTabsEh);
  Add(RowSelect, goRowSelectEh);
  Add(FOptions.Contains(dgEditing) && !RowSelect, goEditingEh);
  Add(FOptions.Contains(dgAlwaysShowEditor) && !RowSelect, goAlwaysShowEditorEh);
  Add(FOptionsEh.Contains(dghColumnResize), goColSizingEh);
  Add(FOptionsEh.Contains(dghColumnMove), goColMovingEh);
  inherited::SetOptions(B);

  // Just these options change the measure or look of the cells. A change of another one, dgTabs
  // for example, reaches the base grid above and ends here without a new layout.
  static const TDBGridOption Relayout[] = {dgEditing, dgAlwaysShowEditor, dgTitles, dgIndicator,
                                           dgColLines, dgRowLines, dgRowSelect, dgAlwaysShowSelection};
  const bool Changed = std::any_of(std::begin(Relayout), std::end(Relayout), [&](TDBGridOption O) {
    return OldOptions.Contains(O) != FOptions.Contains(O);
  });
  if (!Changed || IsLoading())
    return;
  // The data column is noted before the layout: when the indicator comes or goes, the same data
  // column has another grid column.
  const Integer Selected = SelectedIndex();
  if (OldOptions.Contains(dgRowLines) != FOptions.Contains(dgRowLines))
    MeasureStdRowHeight();
  LayoutChanged();
  // The same data column stays current when the indicator comes or goes.
  if (Selected >= 0 && Selected != SelectedIndex())
    SetSelectedIndex(Selected);
  if (OldOptions.Contains(dgRowLines) != FOptions.Contains(dgRowLines) && EditorMode())
    InvalidateEditor();
}

void TCustomDBGridEh::SetEditButtonsShowOptions(TEditButtonsShowOptionsEh Value)
{
  if (Value == FEditButtonsShowOptions)
    return;
  FEditButtonsShowOptions = Value;
  Invalidate();
}

void TCustomDBGridEh::SetRowSizingAllowed(bool Value)
{
  if (Value == FRowSizingAllowed)
    return;
  FRowSizingAllowed = Value;
  // Passing the current set as the old one makes the comparison find no change, so the base grid's
  // options are rebuilt without a new layout.
  ApplyGridOptions(FOptions);
}

// ---------------------------------------------------------------------------
// Data source and the components the grid refers to.

// Selected rows and cells belong to the data and the mode they were made in.
void TCustomDBGridEh::DropSelection()
{
  if (FBookmarks)
    FBookmarks->Clear();
  if (FSelection)
    FSelection->Clear();
}

void TCustomDBGridEh::SetDataSource(TDataSource* Value)
{
  if (Value == DataSource())
    return;
  // The selection goes while the old source is still attached, since its bookmarks belong to that
  // source's dataset. The totals follow after the switch.
  DropSelection();
  inherited::SetDataSource(Value);
  UpdateSumListDataSet();
}

void TCustomDBGridEh::Notification(TComponent* AComponent, TOperation Operation)
{
  inherited::Notification(AComponent, Operation);
  // What follows clears the references to a component that is being removed, so that none is left
  // pointing at a freed object.
  if (Operation != opRemove)
    return;
  if (AComponent == FRowDetailControl)
    FRowDetailControl = nullptr;
  if (FSearchPanelControl && AComponent == FSearchPanelControl->PanelControl())
    FSearchPanelControl = nullptr;
  SearchPanelComponentRemoved(AComponent);
  if (AComponent == FSTFilteredDataSet) {
    // The filter item goes together with the dataset it was used with.
    FSTFilteredDataSet = nullptr;
    FSTFilterItem = nullptr;
  }
  PanelsComponentGone(AComponent);
  if (FSumList)
    FSumList->DataSetGone(AComponent);
  if (!FTitleParams)
    return;
  if (AComponent == FTitleParams->FImages)
    FTitleParams->SetImages(nullptr);
  if (AComponent == FTitleParams->FPopupMenu)
    FTitleParams->SetPopupMenu(nullptr);
  // A memory table that goes takes its rows with it.
  if (IntMemTable() && dynamic_cast<TDataSet*>(AComponent) &&
      dynamic_cast<TDataSet*>(AComponent) == DataLink()->DataSet()) {
    UpdateIntMemTable();
    // A grid that is itself being destroyed is not laid out again.
    if (!IsDestroying())
      LayoutChanged();
  }
}
