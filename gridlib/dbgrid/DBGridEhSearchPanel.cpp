// DBGridEhSearchPanel.cpp: the grid's search panel settings, its filter of
// the records by the search text, and the cell test behind both.
#include "gridlib/dbgrid/DBGridEhSearchPanel.h"

#include "gridlib/dbgrid/DBGridEh.h"
#include "gridlib/foundation/GridLibLangConsts.h"
#include "gridlib/foundation/GridPlatformEh.h"
#include "gridlib/foundation/TextValuesEh.h"
#include "gridlib/memtable/MemTableEh.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Forms.h"
#include "platform/rtl/HeldObjects.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/TypInfo.h"

#include <algorithm>
#include <utility>
#include <vector>

// Tests cells against a search text, for marking them, for finding the next one and for filtering
// out records without one. A TSearchPanelMatchEh built from the panel's current settings is the
// shared test: painting asks it for positions, finding and filtering ask for yes or no through
// CheckCellHitSearchPanelData. The settings object tells the grid of changes, and the grid creates
// the visible control when first needed and places it. The filter hooks onto a memory table or a
// plain data set, and that hook has to come off before the grid turns to other data or goes away.
TDBGridEhSearchPanelControlProcEh DBGridEhSearchPanelControlProc;

// ---------------------------------------------------------------------------
// TSearchPanelMatchEh

TSearchPanelMatchEh TSearchPanelMatchEh::Make(const String& SearchText, bool CaseSensitive, bool WholeWords,
                                              bool BeginsWith)
{
  TSearchPanelMatchEh M;
  // Folded once here. Hits and HitPositions fold only the cell, so a match filled in without Make
  // could miss a text with ё.
  M.Text = FoldYoEh(SearchText);
  M.CaseSensitive = CaseSensitive;
  M.WholeWords = WholeWords;
  M.BeginsWith = BeginsWith;
  return M;
}

namespace {

// People type е for ё and the reverse: both find either. One for one, so
// positions in the folded text are positions in the cell. A cell without ё
// is compared as it is, without a copy.
String FoldedCellEh(const String& CellText)
{
  if (!CellText.contains(QChar(0x0451)) && !CellText.contains(QChar(0x0401)))
    return CellText;
  return FoldYoEh(CellText);
}

} // namespace

// Compares in place, without an upper-cased copy of every cell: the counter
// and the filter run it for each cell of large tables.
bool TSearchPanelMatchEh::Hits(const String& Cell) const
{
  const String CellText = FoldedCellEh(Cell);
  // An empty search text hits any cell, the empty one included, while HitPositions gives no
  // positions for it. An empty cell is hit by nothing else.
  if (CellText.isEmpty())
    return Text.isEmpty();
  if (Text.isEmpty())
    return true;
  const Qt::CaseSensitivity Cs = CaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
  if (WholeWords) {
    // FindTextPosEh counts from 1 and gives 0 for no hit, so a cell that begins with the word
    // answers 1.
    const Integer Pos = FindTextPosEh(Text, CellText, !CaseSensitive, 1, true);
    return BeginsWith ? Pos == 1 : Pos > 0;
  }
  if (BeginsWith)
    return CellText.startsWith(Text, Cs);
  return CellText.contains(Text, Cs);
}

std::vector<Integer> TSearchPanelMatchEh::HitPositions(const String& Cell) const
{
  const String CellText = FoldedCellEh(Cell);
  std::vector<Integer> Result;
  if (Text.isEmpty() || CellText.isEmpty())
    return Result;
  const Qt::CaseSensitivity Cs = CaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
  // From counts from 1, the collected positions count from 0. For "aa" in "aaa", From 1 gives 0,
  // From 2 gives 1 and From 3 finds nothing, so the result is 0 and 1. Pos + 2 is thus one letter
  // past the start of the last hit, and overlapping hits are included.
  for (Integer From = 1;;) {
    const Integer Pos = WholeWords ? FindTextPosEh(Text, CellText, !CaseSensitive, From, true) - 1
                                   : Integer(CellText.indexOf(Text, From - 1, Cs));
    // With BeginsWith a hit further in does not count, and one at 0 is the only one there can be.
    if (Pos < 0 || (BeginsWith && Pos > 0))
      break;
    Result.push_back(Pos);
    if (BeginsWith)
      break;
    From = Pos + 2;
  }
  return Result;
}

// ---------------------------------------------------------------------------
// TDBGridSearchPanelEh

TDBGridSearchPanelEh::TDBGridSearchPanelEh(TCustomDBGridEh* AGrid)
  : FGrid(AGrid), FShortCut(::ShortCut(Word('F'), TShiftState{ssCtrl}))
{
}

void TDBGridSearchPanelEh::Assign(TPersistent* Source)
{
  auto* S = dynamic_cast<TDBGridSearchPanelEh*>(Source);
  if (!S) {
    inherited::Assign(Source);
    return;
  }
  // The setters are used so that a real change reaches the grid and the panel. SetEnabled comes
  // last because it can show the panel, which then finds the other settings in place. The search
  // text and the event handlers are not copied.
  SetCaseSensitive(S->FCaseSensitive);
  SetFilterEnabled(S->FFilterEnabled);
  SetFilterOnTyping(S->FFilterOnTyping);
  SetLocation(S->FLocation);
  SetOptionsPopupMenuItems(S->FOptionsPopupMenuItems);
  SetPersistentShowing(S->FPersistentShowing);
  SetSearchScope(S->FSearchScope);
  SetShortCut(S->FShortCut);
  SetCellBeginsWithMode(S->FCellBeginsWithMode);
  SetWholeWords(S->FWholeWords);
  SetEnabled(S->FEnabled);
}

void TDBGridSearchPanelEh::Repaint()
{
  FGrid->Invalidate();
}

bool TDBGridSearchPanelEh::Active() const
{
  // The grid's search mode does not cover an external search box, so the panel keeps its own
  // FActive for it.
  return FLocation == splExternal ? FActive : FGrid->SearchEditorMode();
}

void TDBGridSearchPanelEh::SetActive(bool Value)
{
  if (FLocation == splExternal)
    SetSearchEditorActive(Value);
  else
    FGrid->SetSearchEditorMode(Value);
}

bool TDBGridSearchPanelEh::IsSearchEditorFocused()
{
  if (FLocation == splExternal)
    return FActive;
  IDBGridSearchPanelControlEh* C = FGrid->SearchPanelControl();
  return C && C->PanelControl()->Visible() && C->EditorFocused();
}

void TDBGridSearchPanelEh::SetSearchEditorActive(bool Value)
{
  if (Value && !IsSearchEditorFocused()) {
    if (FLocation != splExternal) {
      SetVisible(true);
      IDBGridSearchPanelControlEh* C = FGrid->SearchPanelControlNeeded();
      if (C && C->EditorCanFocus())
        C->FocusEditor();
    }
    FActive = true;
    Repaint();
  } else if (!Value && IsSearchEditorFocused()) {
    if (FLocation != splExternal) {
      // The focus goes back to the grid before the panel may be hidden, so it is not left on a
      // hidden control. A panel that still holds a text stays.
      if (FGrid->HandleAllocated() && FGrid->CanFocus())
        FGrid->SetFocus();
      if (!FPersistentShowing && FSearchingText.isEmpty())
        SetVisible(false);
    }
    FActive = false;
    Repaint();
  }
}

void TDBGridSearchPanelEh::SetCaseSensitive(bool Value)
{
  if (Value == FCaseSensitive)
    return;
  FCaseSensitive = Value;
  Repaint();
}

void TDBGridSearchPanelEh::SetEnabled(bool Value)
{
  if (Value == FEnabled)
    return;
  FEnabled = Value;
  // Disabling hides the panel in any case; enabling shows it only if it is meant to stay or
  // already holds a text.
  SetVisible((FPersistentShowing || !FSearchingText.isEmpty()) && Value);
}

void TDBGridSearchPanelEh::SetFilterEnabled(bool Value)
{
  if (Value == FFilterEnabled)
    return;
  FFilterEnabled = Value;
  if (IDBGridSearchPanelControlEh* C = FGrid->SearchPanelControl())
    C->ResetVisibleControls();
  FGrid->UpdateSearchPanelBounds();
}

void TDBGridSearchPanelEh::SetFoundColumnIndex(Integer Value)
{
  if (Value == FFoundColumnIndex)
    return;
  // A row-select grid has no current column: the hit shows by its colour.
  if (Value >= 0 && Value < FGrid->Columns()->Count() && !FGrid->Options().Contains(dgRowSelect))
    FGrid->SetSelectedIndex(Value);
  FFoundColumnIndex = Value;
  FGrid->Invalidate();
}

void TDBGridSearchPanelEh::SetLocation(TSearchPanelLocationEh Value)
{
  if (Value == FLocation)
    return;
  FLocation = Value;
  if (IDBGridSearchPanelControlEh* C = FGrid->SearchPanelControl())
    C->SetPanelLocation(Value);
  FGrid->UpdateSearchPanelBounds();
}

void TDBGridSearchPanelEh::SetOptionsPopupMenuItems(TDBGridSearchPanelOptionsMenuItemsEh Value)
{
  if (Value == FOptionsPopupMenuItems)
    return;
  FOptionsPopupMenuItems = Value;
  if (IDBGridSearchPanelControlEh* C = FGrid->SearchPanelControl())
    C->ResetVisibleControls();
}

void TDBGridSearchPanelEh::SetPersistentShowing(bool Value)
{
  if (Value == FPersistentShowing)
    return;
  FPersistentShowing = Value;
  // Switching off does not hide an enabled panel that holds a text, nor one in use;
  // SetSearchEditorActive hides the latter when its editor is left empty.
  if ((Value || !FSearchingText.isEmpty()) && FEnabled)
    SetVisible(true);
  else if (!Value && !Active())
    SetVisible(false);
}

void TDBGridSearchPanelEh::SetSearchingText(const String& Value)
{
  if (Value == FSearchingText)
    return;
  FSearchingText = Value;
  if (FLocation != splExternal)
    if (IDBGridSearchPanelControlEh* C = FGrid->SearchPanelControl())
      C->SetEditorTextInternal(Value);
  if (FPersistentShowing || !Value.isEmpty())
    SetVisible(true);
  Repaint();
}

void TDBGridSearchPanelEh::SetSearchScope(TDBGridSearchPanelScopeEh Value)
{
  if (Value == FSearchScope)
    return;
  FSearchScope = Value;
  Repaint();
}

void TDBGridSearchPanelEh::SetCellBeginsWithMode(bool Value)
{
  if (Value == FCellBeginsWithMode)
    return;
  FCellBeginsWithMode = Value;
  Repaint();
}

void TDBGridSearchPanelEh::SetVisible(bool Value)
{
  if (Value == FVisible)
    return;
  FVisible = Value;
  FGrid->UpdateSearchPanelBounds();
}

void TDBGridSearchPanelEh::SetWholeWords(bool Value)
{
  if (Value == FWholeWords)
    return;
  FWholeWords = Value;
  Repaint();
}

bool TDBGridSearchPanelEh::IsShortCutStored() const
{
  return FShortCut != ::ShortCut(Word('F'), TShiftState{ssCtrl});
}

bool TDBGridSearchPanelEh::Find(TLocateTextDirectionEh Direction, Cardinal TimeOut)
{
  // The options name any part and any letter case whatever the panel's settings. Those come in
  // through the callback, which runs the same cell test as the filter.
  TLocateTextOptionsEh Options{ltoCaseInsensitiveEh, ltoIgnoteCurrentPosEh, ltoStopOnEscapeEh,
                               ltoRestartAfterLastHitEh, ltoStopKeyMessageEh};
  if (FSearchScope == gssEntireGridEh)
    Options.Include(ltoAllFieldsEh);
  TCustomDBGridEh* Grid = FGrid;
  return Grid->LocateText(Grid, String(), FSearchingText, Options, Direction, ltmAnyPartEh, lttInAllNodesEh,
                          TimeOut, [Grid](TColumnEh* Column, bool& Found) {
                            Grid->CheckCellHitSearchPanelData(Column, Found);
                          });
}

bool TDBGridSearchPanelEh::FindNext() { return Find(ltdDownEh, 0); }

bool TDBGridSearchPanelEh::FindPrev() { return Find(ltdUpEh, 0); }

bool TDBGridSearchPanelEh::RestartFind(Cardinal TimeOut) { return Find(ltdAllEh, TimeOut); }

Integer TDBGridSearchPanelEh::InGridVertCaptureSize()
{
  // Only a visible panel at the grid's top takes height from the cells. Asking for that height may
  // create the control.
  if (!FVisible || FLocation != splGridTopEh)
    return 0;
  IDBGridSearchPanelControlEh* C = FGrid->SearchPanelControlNeeded();
  return C ? C->PanelControl()->Height() : 0;
}

void TDBGridSearchPanelEh::ApplySearchFilter() { FGrid->SetSearchFilter(FSearchingText); }

void TDBGridSearchPanelEh::CancelSearchFilter() { FGrid->ResetSearchFilter(); }

TSearchPanelMatchEh TDBGridSearchPanelEh::Match() const
{
  // Built anew at each call, so a changed setting takes effect with the next cell tested.
  return TSearchPanelMatchEh::Make(FSearchingText, FCaseSensitive, FWholeWords, FCellBeginsWithMode);
}

void TDBGridSearchPanelEh::RegisterClass()
{
  RegisterEnum<TSearchPanelLocationEh>("TSearchPanelLocationEh",
                                       {"splGridTopEh", "splHorzScrollBarExtraPanelEh", "splExternal"});
  RegisterEnum<TDBGridSearchPanelScopeEh>("TDBGridSearchPanelScopeEh", {"gssCurrentColumnEh", "gssEntireGridEh"});
  RegisterEnum<TDBGridSearchPanelOptionMenuItemEh>(
    "TDBGridSearchPanelOptionMenuItemEh",
    {"gsmuSearchScopesEh", "gsmuCaseSensitiveEh", "gsmuWholeWordsEh", "gsmuBeginsWithEh"});
  using SP = TDBGridSearchPanelEh;
  // The defaults have to equal the values a new panel starts with, or a setting left out on saving
  // would come back different.
  RegisterClassInfo<SP, TPersistent>("TDBGridSearchPanelEh")
    .Property("CaseSensitive", &SP::CaseSensitive, &SP::SetCaseSensitive, false)
    .Property("CellBeginsWithMode", &SP::CellBeginsWithMode, &SP::SetCellBeginsWithMode, false)
    .Property("FilterEnabled", &SP::FilterEnabled, &SP::SetFilterEnabled, true)
    .Property("FilterOnTyping", &SP::FilterOnTyping, &SP::SetFilterOnTyping, false)
    .Property("Location", &SP::Location, &SP::SetLocation, splGridTopEh)
    .Property("OptionsPopupMenuItems", &SP::OptionsPopupMenuItems, &SP::SetOptionsPopupMenuItems,
              TDBGridSearchPanelOptionsMenuItemsEh{gsmuSearchScopesEh, gsmuCaseSensitiveEh, gsmuWholeWordsEh,
                                                  gsmuBeginsWithEh})
    .Property("PersistentShowing", &SP::PersistentShowing, &SP::SetPersistentShowing, true)
    .Property("SearchScope", &SP::SearchScope, &SP::SetSearchScope, gssEntireGridEh)
    .Property("ShortCut", &SP::ShortCut, &SP::SetShortCut).Stored(&SP::IsShortCutStored)
    .Property("WholeWords", &SP::WholeWords, &SP::SetWholeWords, false)
    // Enabled last: showing the panel reads the other settings.
    .Property("Enabled", &SP::Enabled, &SP::SetEnabled, false)
    .Event("OnCheckCellHitSearch", &SP::OnCheckCellHitSearch)
    .Event("OnGetHighlightStrings", &SP::OnGetHighlightStrings)
    .Event("OnSearchEditChange", &SP::OnSearchEditChange)
    .Event("OnSearchEditKeyDown", &SP::OnSearchEditKeyDown)
    .Event("OnSearchEditKeyPress", &SP::OnSearchEditKeyPress)
    .Event("OnSearchEditKeyUp", &SP::OnSearchEditKeyUp);
}

// ---------------------------------------------------------------------------
// The grid's side of the search panel.

void TCustomDBGridEh::SetSearchPanel(TDBGridSearchPanelEh* Value)
{
  FSearchPanel->Assign(Value);
}

TDBGridSearchPanelEh* TCustomDBGridEh::CreateSearchPanel()
{
  return new TDBGridSearchPanelEh(this);
}

IDBGridSearchPanelControlEh* TCustomDBGridEh::SearchPanelControlNeeded()
{
  // Created once and then kept, but not while the grid is being destroyed. The answer can be null:
  // no factory is installed, or it made nothing.
  if (!FSearchPanelControl && DBGridEhSearchPanelControlProc && !IsDestroying()) {
    FSearchPanelControl = DBGridEhSearchPanelControlProc(this);
    if (FSearchPanelControl) {
      // A new control catches up here on what was set before it existed, as the setters reach only
      // a control already there.
      FSearchPanelControl->SetPanelLocation(FSearchPanel->Location());
      FSearchPanelControl->SetEditorTextInternal(FSearchPanel->SearchingText());
      FSearchPanelControl->ResetVisibleControls();
    }
  }
  return FSearchPanelControl;
}

void TCustomDBGridEh::SetSearchEditorMode(bool Value)
{
  if (Value == FSearchEditorMode)
    return;
  // Set before the focus is moved, so a call back into this method with the same value returns at
  // the first test.
  FSearchEditorMode = Value;
  if (!Value) {
    if (FSearchPanel->IsSearchEditorFocused())
      FSearchPanel->SetSearchEditorActive(false);
    return;
  }
  if (!FSearchPanel->IsSearchEditorFocused())
    FSearchPanel->SetSearchEditorActive(true);
  // Written past the setter, which would select the column and repaint; this column is the
  // selected one already.
  FSearchPanel->FFoundColumnIndex = SelectedIndex();
}

bool TCustomDBGridEh::SearchPanelShortCut(Word& Key, TShiftState Shift)
{
  if (!FSearchPanel->Enabled() || ShortCut(Key, Shift) != FSearchPanel->ShortCut())
    return false;
  // Still in search mode with the focus gone back to the grid: the box
  // takes it again.
  if (FSearchEditorMode && !FSearchPanel->IsSearchEditorFocused())
    FSearchPanel->SetSearchEditorActive(true);
  else
    SetSearchEditorMode(true);
  return true;
}

Integer TCustomDBGridEh::SearchPanelTopHeight()
{
  return FSearchPanel ? FSearchPanel->InGridVertCaptureSize() : 0;
}

void TCustomDBGridEh::UpdateSearchPanelBounds()
{
  if (IsDestroying())
    return;
  // The panel stands above the cells, in the navigator or outside the grid. The navigator counts
  // only with a window, a host and a visible extra panel; without them the control is hidden
  // although Visible is true.
  const bool AtTop = FSearchPanel->Visible() && FSearchPanel->Location() == splGridTopEh;
  IDBGridEhNavigatorHostEh* Navigator = HandleAllocated() ? NavigatorHost() : nullptr;
  const bool InNavigator = FSearchPanel->Visible() && FSearchPanel->Location() == splHorzScrollBarExtraPanelEh &&
                           Navigator && HorzScrollBar()->ExtraPanel()->Visible();
  // Created only when it is about to be shown; otherwise just an existing control is dealt with.
  IDBGridSearchPanelControlEh* C = AtTop || InNavigator ? SearchPanelControlNeeded() : FSearchPanelControl;
  Integer Height = 0;
  if (C) {
    TCustomControl* Panel = C->PanelControl();
    // Only the navigator holds it away from the grid; anywhere else it
    // comes back first.
    if (Navigator && !InNavigator && Navigator->NavigatorSearchPanelControl() == Panel)
      Navigator->SetNavigatorSearchPanelControl(nullptr);
    if (InNavigator) {
      Panel->SetAlign(alNone);
      Panel->SetVisible(true);
      Navigator->SetNavigatorSearchPanelControl(Panel);
    } else if (AtTop) {
      Height = C->CalcAutoHeight();
      // Aligned, it follows the grid's client width by itself.
      Panel->SetAlign(alTop);
      Panel->SetHeight(Height);
      Panel->SetVisible(true);
    } else if (FSearchPanel->Location() != splExternal) {
      Panel->SetVisible(false);
      Panel->SetAlign(alNone);
    }
  }
  // At the top, a panel 25 high with a group panel of 30 gives an indent of 55; in the navigator
  // Height stays 0 and the indent is 30. The comparison avoids setting an indent that has not
  // changed.
  const Integer Top = Height + GroupPanelHeight();
  if (OutBoundaryData()->TopIndent() != Top)
    OutBoundaryData()->SetTopIndent(Top);
  Invalidate();
}

// ---------------------------------------------------------------------------
// The cell test.

void TCustomDBGridEh::CheckCellHitSearchPanelData(TColumnEh* Column, bool& Accept)
{
  // A handler replaces the default test. Accept comes in with the caller's value; the filter
  // passes false, so a handler that leaves it alone refuses the cell.
  if (FSearchPanel->OnCheckCellHitSearch)
    RaiseEvent(EventHolds(), FSearchPanel->OnCheckCellHitSearch, this, Column, Accept);
  else
    DefaultCheckCellHitSearchPanelData(Column, Accept);
}

void TCustomDBGridEh::DefaultCheckCellHitSearchPanelData(TColumnEh* Column, bool& Accept)
{
  if (FSearchPanel->SearchingText().isEmpty()) {
    Accept = true;
    return;
  }
  if (FSearchPanel->SearchScope() == gssCurrentColumnEh && Column->Index() != SelectedIndex()) {
    Accept = false;
    return;
  }
  String Text;
  GetSearchCellText(Column, Text);
  CheckCellHitSearchPanelText(Text, Accept);
}

void TCustomDBGridEh::GetSearchCellText(TColumnEh* Column, String& Text)
{
  Text = Column->DisplayText();
}

void TCustomDBGridEh::CheckCellHitSearchPanelText(const String& Text, bool& Accept)
{
  Accept = FSearchPanel->Match().Hits(Text);
}

// ---------------------------------------------------------------------------
// The search filter.

namespace {

// The columns a record is searched in: those of the column selection the
// filter was set with while they still exist, else the visible ones.
std::vector<TColumnEh*> SearchFilterColumnsEh(TCustomDBGridEh* Grid, const std::vector<TColumnEh*>& Chosen)
{
  std::vector<TColumnEh*> Result;
  TDBGridColumnsEh* Columns = Grid->Columns();
  // The saved pointers are only compared with the live columns, not followed, so one whose column
  // has been deleted drops out. Chosen columns count even when hidden.
  for (TColumnEh* C : Chosen)
    for (Integer I = 0; I < Columns->Count(); ++I)
      if (Columns->Columns(I) == C)
        Result.push_back(C);
  if (!Result.empty())
    return Result;
  for (Integer I = 0; I < Columns->Count(); ++I)
    if (Columns->Columns(I)->Visible())
      Result.push_back(Columns->Columns(I));
  return Result;
}

// The columns of a column selection, in their order.
std::vector<TColumnEh*> SelectedSearchColumnsEh(TCustomDBGridEh* Grid)
{
  std::vector<TColumnEh*> Result;
  TDBGridEhSelection* Sel = Grid->Selection();
  // Another kind of selection gives an empty list, which SearchFilterColumnsEh takes to mean the
  // visible columns.
  if (Sel->SelectionType() != gstColumns)
    return Result;
  for (Integer I = 0; I < Sel->Columns()->Count(); ++I)
    Result.push_back(Sel->Columns()->Items(I));
  return Result;
}

} // namespace

// Hooks SearchFilterRecord onto the data; called again with a new text, it reuses the hook on the
// same memory table. An old hook has to be released before FSearchFilteringInProgress is set,
// because ReleaseSearchFilterDataSet does nothing while that is true.
void TCustomDBGridEh::SetSearchFilter(const String& Text)
{
  // A hook left on a dataset the grid no longer shows goes first.
  CheckSearchFilterDataSet();
  FSearchFilter = Text;
  FSearchFilterColumns = SelectedSearchColumnsEh(this);
  FSearchFilteringInProgress = true;
  FSearchFilteringStartTime = GetTickCountEh();
  FSearchFilteringWaitStarted = false;
  // Cleared before the pass, since SearchFilterRecord may set it while the pass runs; the end of
  // this method looks at it.
  FSearchFilterAborted = false;
  // Closes what the pass opened, the wait cursor included, even when the data set throws.
  ScopeExit Done([&] {
    FSearchFilteringInProgress = false;
    if (FSearchFilteringWaitStarted)
      StopWaitCursorEh();
    FSearchFilteringWaitStarted = false;
  });
  const TFilterRecordEvent Filter = [this](TDataSet* DataSet, bool& Accept) { SearchFilterRecord(DataSet, Accept); };
  if (IMemTableEh* MT = IntMemTable()) {
    if (FFilterObj && FFilterMemTable == MT) {
      MT->UpdateExtraFilter(FFilterObj, String(), Filter, true);
    } else {
      // Stored before AddExtraFilter: if the filter runs inside that call, SearchFilterRecord
      // needs the table to drop the pass.
      FFilterMemTable = MT;
      FFilterObj = MT->AddExtraFilter(String(), Filter);
      if (auto* DS = dynamic_cast<TDataSet*>(MT))
        DS->FreeNotification(this);
    }
    FSearchFilterActive = true;
  } else if (DataLink()->Active()) {
    TDataSet* DS = DataLink()->DataSet();
    // Keyed apart from the column filters, which the grid itself keys.
    if (DS->SetExtraRecordFilter(FSearchPanel.get(), Filter)) {
      FLastDataSet = DS;
      // Has the grid told when the data set is destroyed, for the saved pointer must be dropped
      // then.
      DS->FreeNotification(this);
      FSearchFilterActive = true;
    }
  }
  // The totals depend on which records pass the filter, so they are worked out again after it.
  if (FSumList && FSumList->Active())
    FSumList->RecalcAll();
  if (FSearchFilterAborted)
    ScheduleSearchFilterRerun();
}

void TCustomDBGridEh::SearchFilterRecord(TDataSet* DataSet, bool& Accept)
{
  (void)DataSet;
  TMsg Msg;
  // PM_NOREMOVE leaves the key in the queue; it is only noticed here. A pass is dropped through
  // the memory table, so on a plain data set the check is skipped and the pass runs to its end.
  if (FSearchPanel->FilterOnTyping() && FFilterMemTable &&
      PeekMessage(Msg, GetFocus(), WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE)) {
    // The next key will likely change the text: this pass is dropped, and
    // run again whole unless it does.
    FSearchFilterAborted = true;
    FFilterMemTable->SetFilterAborted();
    Accept = true;
    return;
  }
  // Once a pass has taken more than 1000 ms the wait cursor comes up, one time; the guard in
  // SetSearchFilter takes it down. A call made outside SetSearchFilter finds the in-progress flag
  // false and leaves the cursor alone, as nothing would take it back.
  if (!FSearchFilteringWaitStarted && FSearchFilteringInProgress &&
      GetTickCountEh() - FSearchFilteringStartTime > 1000) {
    FSearchFilteringWaitStarted = true;
    StartWaitCursorEh();
  }
  // A hit in one of the columns is enough; with no columns at all the record is refused.
  Accept = false;
  for (TColumnEh* Column : SearchFilterColumnsEh(this, FSearchFilterColumns)) {
    CheckCellHitSearchPanelData(Column, Accept);
    if (Accept)
      return;
  }
}

void TCustomDBGridEh::ScheduleSearchFilterRerun()
{
  // The timer is made on first need and owned by the grid. Off and on restarts its wait of 1 ms,
  // so several requests in a row lead to one rerun.
  if (!FSearchFilterRerun) {
    FSearchFilterRerun = new TTimer(this);
    FSearchFilterRerun->SetInterval(1);
    FSearchFilterRerun->OnTimer = [this](TObject* Sender) { SearchFilterRerunTimer(Sender); };
  }
  FSearchFilterRerun->SetEnabled(false);
  FSearchFilterRerun->SetEnabled(true);
}

void TCustomDBGridEh::SearchFilterRerunTimer(TObject* Sender)
{
  (void)Sender;
  TMsg Msg;
  // The filter may have been reset, or a newer pass completed, since the timer was started; there
  // is nothing to repeat then.
  if (!FSearchFilterAborted || !FSearchFilterActive)
    return FSearchFilterRerun->SetEnabled(false);
  // Keys still waiting come first; the timer looks again after them.
  if (PeekMessage(Msg, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE))
    return;
  // Stopped before the rerun, since that pass may be dropped too and start the timer again.
  FSearchFilterRerun->SetEnabled(false);
  SetSearchFilter(FSearchFilter);
}

void TCustomDBGridEh::ResetSearchFilter()
{
  FSearchFilterAborted = false;
  if (FSearchFilterRerun)
    FSearchFilterRerun->SetEnabled(false);
  if (FFilterObj && FFilterMemTable) {
    IMemTableEh* MT = FFilterMemTable;
    TMemTableFilterItemEh* Item = FFilterObj;
    // The fields are emptied before the table is touched, so code called back during the removal
    // sees no filter.
    FFilterObj = nullptr;
    FFilterMemTable = nullptr;
    // With the current row at 12 and the top row at 8 the distance is 4; if the record stands at
    // row 40 once the filter is off, the top row becomes 36. The fixed rows are the lower limit.
    const Integer TopDistance = Row() - TopRow();
    LockPaint();
    ScopeExit Unlock([&] { UnlockPaint(); });
    // Removing the filter can move the table, so the current record is remembered and gone back
    // to.
    TMemoryRecordEh* Rec = MT->GetRec();
    MT->RemoveExtraFilter(Item);
    if (Rec)
      MT->GotoRec(Rec);
    // The current row keeps its place in the window.
    SetTopRow(std::max(Row() - TopDistance, FixedRowCount()));
    Invalidate();
  } else {
    ReleaseSearchFilterDataSet();
  }
  FSearchFilterActive = false;
  FSearchFilter.clear();
  if (FSumList && FSumList->Active())
    FSumList->RecalcAll();
}

void TCustomDBGridEh::ReleaseSearchFilterDataSet()
{
  // During a pass the data set is still calling the filter, so it is not taken off then.
  if (FSearchFilteringInProgress || !FLastDataSet)
    return;
  TDataSet* DS = FLastDataSet;
  FLastDataSet = nullptr;
  if (!DS->ComponentState().Contains(csDestroying))
    DS->SetExtraRecordFilter(FSearchPanel.get(), nullptr);
}

void TCustomDBGridEh::CheckSearchFilterDataSet()
{
  // Drops a hook whose data set is no longer the current one, also when the link is inactive and
  // there is none. Both kinds are looked at, because the grid may have gone from a memory table to
  // a plain data set or back.
  TDataSet* Current = DataLink()->Active() ? DataLink()->DataSet() : nullptr;
  if (FFilterMemTable && dynamic_cast<TDataSet*>(FFilterMemTable) != Current) {
    IMemTableEh* MT = FFilterMemTable;
    TMemTableFilterItemEh* Item = std::exchange(FFilterObj, nullptr);
    FFilterMemTable = nullptr;
    auto* DS = dynamic_cast<TDataSet*>(MT);
    // The item is forgotten in any case, but a table that is itself being destroyed is not called.
    if (!DS || !DS->ComponentState().Contains(csDestroying))
      MT->RemoveExtraFilter(Item);
    FSearchFilterActive = false;
  }
  if (FLastDataSet && FLastDataSet != Current) {
    ReleaseSearchFilterDataSet();
    FSearchFilterActive = false;
  }
}

void TCustomDBGridEh::SearchPanelComponentRemoved(TComponent* AComponent)
{
  // The component is on its way out, so the pointers to it are just forgotten and no filter is
  // removed from it.
  if (AComponent == FLastDataSet)
    FLastDataSet = nullptr;
  if (FFilterMemTable && dynamic_cast<TDataSet*>(FFilterMemTable) == AComponent) {
    FFilterMemTable = nullptr;
    FFilterObj = nullptr;
  }
}

void TCustomDBGridEh::DestroySearchPanelParts()
{
  if (FSearchPanelControl)
    FSearchPanelControl->StopFoundInfo();
  // Lowered so that ReleaseSearchFilterDataSet below does its work even if a pass was under way.
  // FSearchPanel must still exist at this point, as it is the key of the plain data set's filter.
  FSearchFilteringInProgress = false;
  // A dataset that outlives the grid keeps no filter that calls it.
  if (FFilterMemTable && FFilterObj)
    FFilterMemTable->RemoveExtraFilter(std::exchange(FFilterObj, nullptr));
  FFilterMemTable = nullptr;
  ReleaseSearchFilterDataSet();
}

// ---------------------------------------------------------------------------
// The search panel's options menu.

namespace {

// The menu's entries, made once for the program and lent to each menu;
// the application owns them, and the pointer goes with them.
class TSearchOptionsMenuEh : public TComponent {
public:
  explicit TSearchOptionsMenuEh(TComponent* AOwner);
  ~TSearchOptionsMenuEh() override;
  TDBGridEhMenuItem* Scope = nullptr;
  TDBGridEhMenuItem* CurrentColumn = nullptr;
  TDBGridEhMenuItem* EntireGrid = nullptr;
  TDBGridEhMenuItem* CaseSensitive = nullptr;
  TDBGridEhMenuItem* WholeWords = nullptr;
  TDBGridEhMenuItem* BeginsWith = nullptr;
  TDBGridEhMenuItem* Close = nullptr;
};

TSearchOptionsMenuEh* GSearchOptionsMenu = nullptr;

TSearchOptionsMenuEh::TSearchOptionsMenuEh(TComponent* AOwner) : TComponent(AOwner)
{
  // The entries are owned by this object, not by the menus they are lent to.
  for (TDBGridEhMenuItem** Item : {&Scope, &CurrentColumn, &EntireGrid, &CaseSensitive, &WholeWords, &BeginsWith,
                                   &Close})
    *Item = new TDBGridEhMenuItem(this);
}

TSearchOptionsMenuEh::~TSearchOptionsMenuEh()
{
  // Lent entries still alive leave the menus they stand in before they go.
  for (Integer I = ComponentCount() - 1; I >= 0; --I)
    if (auto* Item = dynamic_cast<TMenuItem*>(Components(I)); Item && Item->Parent())
      RunReportingErrors(this, [Item] { Item->Parent()->Remove(Item); });
  // Emptied so that a later request makes a new set instead of using freed entries.
  if (GSearchOptionsMenu == this)
    GSearchOptionsMenu = nullptr;
}

TSearchOptionsMenuEh& SearchOptionsMenuEh()
{
  if (!GSearchOptionsMenu)
    GSearchOptionsMenu = new TSearchOptionsMenuEh(Application);
  return *GSearchOptionsMenu;
}

} // namespace

void TDBGridEhCenter::BuildSearchPanelOptionsPopupMenu(TCustomDBGridEh* Grid, TPopupMenu* PopupMenu)
{
  TSearchOptionsMenuEh& M = SearchOptionsMenuEh();
  TGridLibLanguageConsts* T = GridLibLanguageConsts();
  TDBGridSearchPanelEh* SP = Grid->SearchPanel();
  const TDBGridSearchPanelOptionsMenuItemsEh Offered = SP->OptionsPopupMenuItems();
  // An option stays in the menu after a click; only "(Закрыть)" closes it.
  auto Lend = [&](TDBGridEhMenuItem* Item, TMenuItem* To, const String& Caption, bool Checked, bool KeepOpen) {
    // An entry has one parent at a time, so building a menu takes it out of the menu built before.
    if (Item->Parent())
      Item->Parent()->Remove(Item);
    // Tells the click handler which grid's panel to change, since the same entries serve different
    // grids.
    Item->Grid = Grid;
    Item->SetCaption(Caption);
    Item->SetChecked(Checked);
    Item->SetEnabled(true);
    Item->SetCloseMenuOnClick(!KeepOpen);
    Item->OnClick = KeepOpen ? TNotifyEvent([this](TObject* Sender) { MenuSearchPanelOptionsClick(Sender); })
                             : TNotifyEvent();
    To->Add(Item);
  };
  if (Offered.Contains(gsmuSearchScopesEh)) {
    while (M.Scope->Count() > 0)   // emptied, never freed: the entries are shared
      M.Scope->Delete(M.Scope->Count() - 1);
    Lend(M.Scope, PopupMenu->Items(), T->SearchScopeEh(), false, true);
    // The heading just opens its submenu. With the handler that Lend gave it, a click would switch
    // its check mark and change no setting.
    M.Scope->OnClick = nullptr;
    Lend(M.CurrentColumn, M.Scope, T->CurrentColumnEh(), SP->SearchScope() == gssCurrentColumnEh, true);
    Lend(M.EntireGrid, M.Scope, T->TheEntireGridEh(), SP->SearchScope() == gssEntireGridEh, true);
  }
  if (Offered.Contains(gsmuCaseSensitiveEh))
    Lend(M.CaseSensitive, PopupMenu->Items(), T->CaseSensitiveEh(), SP->CaseSensitive(), true);
  if (Offered.Contains(gsmuWholeWordsEh))
    Lend(M.WholeWords, PopupMenu->Items(), T->WholeWordsEh(), SP->WholeWords(), true);
  if (Offered.Contains(gsmuBeginsWithEh))
    Lend(M.BeginsWith, PopupMenu->Items(), T->BeginsWithEh(), SP->CellBeginsWithMode(), true);
  // Added only when the menu has something in it; the count includes what the caller put there
  // earlier.
  if (PopupMenu->Items()->Count() > 0)
    Lend(M.Close, PopupMenu->Items(), T->CloseInBracketsEh(), false, false);
}

void TDBGridEhCenter::MenuSearchPanelOptionsClick(TObject* Sender)
{
  auto* Item = dynamic_cast<TDBGridEhMenuItem*>(Sender);
  if (!Item || !Item->Grid)
    return;
  TSearchOptionsMenuEh& M = SearchOptionsMenuEh();
  TDBGridSearchPanelEh* SP = Item->Grid->SearchPanel();
  if (Item == M.CurrentColumn || Item == M.EntireGrid) {
    // The two scopes work as a pair with one of them checked. A click on the checked one moves the
    // mark to the other, so clicking the current-column entry while it is on selects the entire
    // grid.
    TDBGridEhMenuItem* Other = Item == M.CurrentColumn ? M.EntireGrid : M.CurrentColumn;
    Item->SetChecked(!Item->Checked());
    Other->SetChecked(!Item->Checked());
    SP->SetSearchScope(M.CurrentColumn->Checked() ? gssCurrentColumnEh : gssEntireGridEh);
    return;
  }
  Item->SetChecked(!Item->Checked());
  if (Item == M.CaseSensitive)
    SP->SetCaseSensitive(Item->Checked());
  else if (Item == M.WholeWords)
    SP->SetWholeWords(Item->Checked());
  else if (Item == M.BeginsWith)
    SP->SetCellBeginsWithMode(Item->Checked());
}
