// DBGridEhKeys.cpp: the grid's keyboard: navigation between records and
// columns, Shift-extended selection, clipboard and delete shortcuts, the
// incremental search keys, and what a typed character does (open the cell
// editor, toggle a check box or feed the search).
#include "gridlib/dbgrid/DBGridEh.h"

#include "gridlib/foundation/GridLibLangConsts.h"
#include "gridlib/foundation/GridPlatformEh.h"
#include "platform/gui/Clipbrd.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Menus.h"
#include "platform/rtl/HeldObjects.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/SysUtils.h"

#include <cstdlib>

namespace {

// Left and Right are missing on purpose of the rule in KeyDown: with Ctrl they change the column
// and not the record, so the selection is not cleared for them.
bool IsNavigationKeyEh(Word Key)
{
  switch (Key) {
  case VK_PRIOR: case VK_NEXT: case VK_END: case VK_HOME: case VK_UP: case VK_DOWN:
    return true;
  default:
    return false;
  }
}

} // namespace

// ---------------------------------------------------------------------------
// Selection while moving.

void TCustomDBGridEh::ClearSelection()
{
  if (FOptions.Contains(dgMultiSelect))
    FBookmarks->Clear();
  // Ends the run of Shift steps, so the next one sets a new anchor instead of measuring from the
  // old one.
  FSelecting = false;
  if (FSelection->SelectionType() != gstNon) {
    FSelection->Clear();
    if (HandleAllocated()) {
      Invalidate();
      InvalidateEditor();
    }
  }
}

// Without dghClearSelection the marked rows survive a move, but the Shift run still ends and the
// next one starts from its own anchor.
void TCustomDBGridEh::ClearSelectionOnMove()
{
  if (FOptionsEh.Contains(dghClearSelection))
    ClearSelection();
  FSelecting = false;
}

// Moves by Distance records, either marking rows one by one or stretching a cell rectangle. With
// ToEnd only the sign of Distance matters: 1 goes to the last record and -1 to the first. Without
// Select it is a plain move; on the row path it also clears the old selection as the options
// demand.
void TCustomDBGridEh::MoveByWithSelection(bool Select, Integer Distance, bool RowSelect, bool ToEnd)
{
  if (!DataLink()->Active())
    return;
  TDataSet* DS = DataLink()->DataSet();
  auto RepaintNow = [&] {
    if (UpdateLock() == 0 && HandleAllocated())
      Update();
  };
  if (RowSelect || FOptions.Contains(dgRowSelect)) {
    const bool Selecting = Select && CanSelectType(gstRecordBookmarks);
    BeginUpdateLock();
    FBookmarks->BeginUpdate();
    bool Disabled = false;
    {
      // Undoes the three locks on every way out, also when a dataset call throws in the middle of
      // the loop. The controls come back first, the grid's own update lock is released last.
      ScopeExit Done([&] {
        if (Disabled)
          DS->EnableControls();
        FBookmarks->EndUpdate();
        EndUpdateLock();
      });
      // Controls are switched off only for a selecting move at least as long as the link's record
      // count, or one to the end. At the end already there is nothing to travel, and with an
      // unsaved change in the link they stay on.
      const bool AtThatEnd = Distance > 0 ? DS->Eof() : DS->Bof();
      if (Selecting && !DataLink()->IsModified() &&
          (ToEnd || std::abs(Distance) >= DataLink()->RecordCount()) && !AtThatEnd) {
        DS->DisableControls();
        Disabled = true;
      }
      const bool Marks = FOptions.Contains(dgMultiSelect);
      // In anti-selection, which KeyDown sets for Ctrl or when moves do not clear, the rows passed
      // get the opposite of the anchor's former state: starting on a marked row, the run removes
      // marks. Otherwise rows are simply marked.
      auto MarkCurrent = [&] { FBookmarks->SetCurrentRowSelected(FAntiSelection ? !FSelectionAnchorSelected : true); };
      while (Distance != 0) {
        // One record at a time, because each row passed has to be marked or unmarked while it is
        // the current one.
        const Integer Step = Distance > 0 ? 1 : -1;
        if (Marks && DataLink()->Active()) {
          if (!Selecting)
            ClearSelectionOnMove();
          else if (FSelecting) {
            // Side is negative when the current record lies before the anchor and positive when it
            // lies after. With the anchor at row 5 and the run stretched to 8, a step up finds row
            // 8 after the anchor and unmarks it before moving to 7.
            const Integer Side = DataSetCompareBookmarksEh(DS, DS->Bookmark(), FSelectionAnchor);
            // Going back toward the anchor gives the row left its state back.
            if ((Step > 0 && Side < 0) || (Step < 0 && Side > 0))
              FBookmarks->SetCurrentRowSelected(FAntiSelection ? FSelectionAnchorSelected : false);
          } else {
            FSelectionAnchor = DS->Bookmark();
            // The anchor's state has to be read before MarkCurrent changes it, since the whole run
            // is judged by it in anti-selection.
            FSelectionAnchorSelected = FBookmarks->CurrentRowSelected();
            MarkCurrent();
            FSelecting = true;
          }
        }
        if (MoveBy(Step) == 0)
          break;
        if (Selecting && FSelecting && Marks) {
          // Only a row farther from the anchor than the one before is marked. Going from row 5 up
          // to 4 marks 4; coming back from 8 to 7 changes nothing, as 7 was marked on the way out.
          const Integer Side = DataSetCompareBookmarksEh(DS, DS->Bookmark(), FSelectionAnchor);
          if ((Step > 0 && Side > 0) || (Step < 0 && Side < 0))
            MarkCurrent();
        }
        // With ToEnd the distance is never used up, so the loop ends only when MoveBy reports that
        // no record was moved.
        if (!ToEnd)
          Distance -= Step;
      }
    }
    RepaintNow();
    return;
  }
  if (Select && CanSelectType(gstRectangle)) {
    BeginUpdateLock();
    {
      ScopeExit Done([&] { EndUpdateLock(); });
      // A new rectangle is started at the current cell before the move, and the call after the
      // move stretches it to the cell reached. An existing rectangle keeps its starting corner.
      if (FSelection->SelectionType() != gstRectangle)
        FSelection->Rect()->Select(SelectedIndex(), DS->Bookmark(), false);
      if (ToEnd && Distance == 1)
        DS->Last();
      else if (ToEnd && Distance == -1)
        DS->First();
      else
        MoveBy(Distance);
      FSelection->Rect()->Select(SelectedIndex(), DS->Bookmark(), true);
    }
  } else
    MoveBy(Distance);
  RepaintNow();
}

// ---------------------------------------------------------------------------
// Columns.

void TCustomDBGridEh::MoveToDataColumn(Integer Index, Integer Step, bool Extend)
{
  TDBGridColumnsEh* Cols = Columns();
  // The contra columns at the end cannot be reached from here: with 10 columns and 2 of them
  // contra, the last valid index is 7.
  const Integer Last = Cols->Count() - FContraColCount - 1;
  // Only a step of 1 or -1 passes over hidden columns: from column 3 to the right with 4 hidden,
  // the index becomes 5. If no visible column is left in that direction, the index runs out of
  // range and the call does nothing. With a step of 0 the index is taken as given.
  if (Step == 1 || Step == -1)
    while (Index >= 0 && Index <= Last && !Cols->Columns(Index)->Visible())
      Index += Step;
  if (Index < 0 || Index > Last || Index == SelectedIndex())
    return;
  const bool Rect = Extend && CanSelectType(gstRectangle) && DataLink()->Active() && !DataLink()->DataSet()->IsEmpty();
  if (Rect && FSelection->SelectionType() != gstRectangle)
    FSelection->Rect()->Select(SelectedIndex(), DataLink()->DataSet()->Bookmark(), false);
  // The link writes back only what the user changed.
  if (EditorMode() && DataLink()->Active())
    DataLink()->UpdateRecord();
  // The edited text has to be written back before this point, while its column is still the
  // selected one. The incremental search is stopped before the change as well.
  ColExit();
  StopInplaceSearch();
  SetSelectedIndex(Index);
  if (Rect)
    FSelection->Rect()->Select(Index, DataLink()->DataSet()->Bookmark(), true);
  if (FOptions.Contains(dgAlwaysShowEditor))
    InvalidateEditor();
  else
    HideEditor();
}

namespace {

bool IsTabStopEh(TColumnEh* Column) { return Column->IsEditable(); }

// The first (Dir 1) or last (Dir -1) visible column, or tab stop, short of
// the contra columns; -1 when none.
Integer EdgeVisibleColumnEh(TCustomDBGridEh* Grid, Integer Dir, bool TabStopsOnly = false)
{
  TDBGridColumnsEh* Cols = Grid->Columns();
  const Integer Last = Cols->Count() - Grid->ContraColCount() - 1;
  // Without columns Last is -1 and the loop does not start. The -1 returned can go straight to
  // MoveToDataColumn, which ignores an index out of range.
  for (Integer I = Dir > 0 ? 0 : Last; I >= 0 && I <= Last; I += Dir)
    if (TabStopsOnly ? IsTabStopEh(Cols->Columns(I)) : Cols->Columns(I)->Visible())
      return I;
  return -1;
}

} // namespace

void TCustomDBGridEh::ColumnTabStep(bool Backward)
{
  ClearSelectionOnMove();
  TDBGridColumnsEh* Cols = Columns();
  const Integer Current = SelectedIndex();
  TColumnEh* From = Current >= 0 && Current < Cols->Count() ? Cols->Columns(Current) : nullptr;
  TColumnEh* To = Cols->GetNextTabColumn(From, !Backward);
  // Getting the same column back means there is no other tab stop, which counts like running past
  // the end and leads to another record.
  Integer Next = To && To != From ? To->Index() : -1;
  BeginUpdateLock();
  ScopeExit Done([&] { EndUpdateLock(); });
  if (Next < 0) {
    // Past the last tab column: the next record's first one; before the
    // first: the previous record, in the same column.
    if (!Backward) {
      // At the end of the data this can append a record, so Tab in the last cell of the last row
      // opens a new one if appending is permitted.
      NextRecordStep(false);
      TColumnEh* First = Cols->GetFirstTabColumn();
      Next = First ? First->Index() : -1;
    } else {
      PriorRecordStep(false);
      Next = SelectedIndex();
      // Grouped, a record row is entered at its last tab stop.
      if (IsGroupingWorks() && FCurGroupDataNode && FCurGroupDataNode->NodeType() == dntDataSetRecordEh)
        if (TColumnEh* Last = Cols->GetLastTabColumn())
          Next = Last->Index();
    }
  }
  // The target is already chosen, so the step is 0 and no search for a visible column takes place.
  if (Next >= 0 && Next != SelectedIndex())
    MoveToDataColumn(Next, 0, false);
  if (EditorMode())
    InvalidateEditor();
}

// ---------------------------------------------------------------------------
// Record steps.

bool TCustomDBGridEh::CanAppendByKey()
{
  TDataSet* DS = DataLink()->DataSet();
  return DS->CanModify() && !ReadOnly() && FOptions.Contains(dgEditing) &&
         AllowedOperations().Contains(alopAppendEh);
}

void TCustomDBGridEh::NextRecordStep(bool Shift)
{
  TDataSet* DS = DataLink()->DataSet();
  if (DS->State() == dsInsert && !DS->Modified() && !DataLink()->IsModified()) {
    // An untouched new record: at the end it stays, elsewhere it goes.
    if (DS->Eof())
      return;
    DS->Cancel();
  } else if (Shift && FOptions.Contains(dgMultiSelect))
    MoveByWithSelection(true, 1, !FAllowedSelections.Contains(gstRectangle), false);
  else
    MoveByWithSelection(false, 1, true, false);
  // Eof becomes true when a move past the last record is tried, not on arriving at it. So Down
  // onto the last record just stops there, and the next Down appends. This is also reached after
  // the Cancel above.
  if (DS->Eof() && DS->State() == dsBrowse && CanAppendByKey())
    DataAppend();
}

void TCustomDBGridEh::PriorRecordStep(bool Shift)
{
  TDataSet* DS = DataLink()->DataSet();
  // Cancelling an untouched new record at the end takes the place of the step up; no further move
  // is made.
  if (DS->State() == dsInsert && !DS->Modified() && DS->Eof() && !DataLink()->IsModified())
    DS->Cancel();
  else if (Shift && FOptions.Contains(dgMultiSelect))
    MoveByWithSelection(true, -1, !FAllowedSelections.Contains(gstRectangle), false);
  else
    MoveByWithSelection(false, -1, true, false);
}

// ---------------------------------------------------------------------------
// Deleting.

bool TCustomDBGridEh::ConfirmDelete()
{
  if (!FOptions.Contains(dgConfirmDelete))
    return true;
  TGridLibLanguageConsts* Texts = GridLibLanguageConsts();
  // With no mark or a single one the question speaks of one record; from two on it names the
  // number.
  const Integer Selected = FBookmarks->Count();
  const String Question = Selected < 2 ? Texts->DeleteRecordEh() + QLatin1Char('?')
                                       : Format(Texts->DeleteMultipleRecordsQuestionEh(), {Variant(Selected)});
  // Only OK deletes: Cancel, Esc and closing the box keep the records.
  return MessageDlg(Question, mtConfirmation, {mbOK, mbCancel}) == mrOk;
}

void TCustomDBGridEh::DeleteByKey()
{
  TDataSet* DS = DataLink()->DataSet();
  if (ReadOnly() || DS->IsEmpty() || !DS->CanModify())
    return;
  // The question comes last, so the user is not asked about a deletion that the grid does not
  // permit.
  if (!AllowedOperations().Contains(alopDeleteEh) || !ConfirmDelete())
    return;
  // Without marks the current record goes. A single marked record takes the other path, because it
  // need not be the current one.
  if (FBookmarks->Count() == 0)
    DS->Delete();
  else
    DeleteSelectedRows();
}

// The selected records go together or not at all; after a refusal the
// records shown again count in the totals again.
void TCustomDBGridEh::DeleteSelectedRows()
{
  try {
    FBookmarks->Delete();
  } catch (...) {
    if (FSumList && FSumList->Active() && DataLink()->Active())
      FSumList->RecalcAll();
    throw;
  }
}

// ---------------------------------------------------------------------------
// KeyDown.

void TCustomDBGridEh::KeyDown(Word& Key, TShiftState Shift)
{
  // A key that is used up is set to 0; leaving with the key intact lets the remaining handling
  // have it. The order of the tests below is their priority, so moving one changes who gets a
  // shared key.
  const bool Ctrl = Shift.Contains(ssCtrl);
  FAntiSelection = Ctrl || !FOptionsEh.Contains(dghClearSelection);
  if (OnKeyDown && !RaiseEvent(EventHolds(), OnKeyDown, this, Key, Shift))
    return;
  // The handler may have changed the key, and 0 means that it used it up.
  if (Key == 0)
    return;
  if (Key == VK_UP && FilterRowKeyHook && DataLink()->Active() && (DataLink()->DataSet()->Bof() || Ctrl) &&
      FilterRowKeyHook(this, Key, Shift)) {
    Key = 0;
    return;
  }
  // Swapped after the user's handler, which sees the real key, and before the navigation, which
  // can then treat Right as the next column in both directions of reading.
  if (UseRightToLeftAlignment()) {
    if (Key == VK_LEFT)
      Key = VK_RIGHT;
    else if (Key == VK_RIGHT)
      Key = VK_LEFT;
  }
  // The point (-1, -1) is the usual sign for a context menu asked for by keyboard. Standing before
  // the test for active data, it works on a grid without data too.
  if (Key == VK_APPS) {
    bool Handled = false;
    DoContextPopup(TPoint(-1, -1), Handled);
    Key = 0;
    return;
  }
  if (!DataLink()->Active() || !CanGridAcceptKey(Key, Shift))
    return;
  if (GroupRowKeyHook && GroupRowKeyHook(this, Key, Shift))
    return;

  TDataSet* DS = DataLink()->DataSet();
  const TShortCut SC = ShortCut(Key, Shift);
  // Shortcuts, the first that matches wins.
  if (Ctrl && Key == 'T' && FilterRowKeyHook && FilterRowKeyHook(this, Key, Shift))
    return;
  if (SearchPanelKeyHook && SearchPanelKeyHook(this, Key, Shift)) {
    Key = 0;
    return;
  }
  if (SC == PrevRecordValueShortCut) {
    SetValueFromPrevRecord();
    Key = 0;
    return;
  }
  // When both shortcuts are the same key, the first press starts the search and a second press
  // during the search opens the find dialog. With incremental search off, the test below opens the
  // dialog at once.
  if (SC == IncSearchShortCut && FOptionsEh.Contains(dghIncSearch)) {
    if (FInplaceSearching && FOptionsEh.Contains(dghDialogFind) && FindDialogShortCut == IncSearchShortCut) {
      StopInplaceSearch();
      ShowFindDialog(String());
    } else
      StartInplaceSearch(String(), -1, ltdAllEh);
    Key = 0;
    return;
  }
  if (SC == FindDialogShortCut && FOptionsEh.Contains(dghDialogFind)) {
    ShowFindDialog(String());
    Key = 0;
    return;
  }
  if (CellButtonShortCut(Key, Shift)) {
    Key = 0;
    return;
  }
  // A running search sees the key before navigation and editing do.
  if (FInplaceSearching && InplaceSearchKeyDown(Key, Shift))
    return;

  const bool ShiftHeld = Shift.Contains(ssShift);
  const bool ShiftSelect = ShiftHeld && FOptions.Contains(dgMultiSelect);
  const bool RectAllowed = FAllowedSelections.Contains(gstRectangle);
  TAxisGridDataLinkEh* Link = DataLink();

  if (Ctrl) {
    if (IsNavigationKeyEh(Key) && !ShiftHeld)
      ClearSelectionOnMove();
    switch (Key) {
    case VK_PRIOR:
    case VK_UP:
      // Goes to the first row on show. With 20 records in the link and the active one at index 6,
      // this moves by -6, and the counterpart for Down moves by 20 - 6 - 1 = 13 to the last row on
      // show.
      if (ShiftSelect)
        MoveByWithSelection(true, -Link->ActiveRecord(), false, false);
      else
        MoveBy(-Link->ActiveRecord());
      break;
    case VK_DOWN:
      if (RowDetailPanelKeyHook && RowDetailPanelKeyHook(this, Key, Shift))
        break;
      [[fallthrough]];
    case VK_NEXT:
      if (ShiftSelect)
        MoveByWithSelection(true, Link->RecordCount() - Link->ActiveRecord() - 1, false, false);
      else
        MoveBy(Link->RecordCount() - Link->ActiveRecord() - 1);
      break;
    case VK_END:
      if (ShiftSelect)
        MoveByWithSelection(true, 1, false, true);
      else
        DS->Last();
      break;
    case VK_HOME:
      if (ShiftSelect)
        MoveByWithSelection(true, -1, false, true);
      else
        DS->First();
      break;
    case VK_LEFT:
      MoveToDataColumn(EdgeVisibleColumnEh(this, 1), 0, false);
      break;
    case VK_RIGHT:
      MoveToDataColumn(EdgeVisibleColumnEh(this, -1), 0, false);
      break;
    case VK_INSERT:
    case 'C':
      if (CheckCopyAction() && FEditActions.Contains(geaCopyEh) && CopyDBGridEhToClipboard)
        CopyDBGridEhToClipboard(this, false);
      break;
    case VK_DELETE:
      // Records are deleted when nothing is selected or the delete action is switched off.
      // Otherwise the selection goes through the hook, if one is set and the check allows it.
      if (!FEditActions.Contains(geaDeleteEh) || SelectionKind() == gstNon)
        DeleteByKey();
      else if (CheckDeleteAction() && DeleteDBGridEhSelection)
        DeleteDBGridEhSelection(this, false);
      break;
    case 'A':
      // With Shift or Alt held as well, the key is not ours and is left intact.
      if (Shift != TShiftState{ssCtrl})
        return;
      if (CheckSelectAllAction() && FEditActions.Contains(geaSelectAllEh))
        FSelection->SelectAll();
      else if (CanSelectType(gstRecordBookmarks))
        FBookmarks->SelectAll();
      break;
    case 'V':
      // During a search the clipboard text becomes the text searched for and no cell is changed.
      if (FInplaceSearching)
        StartInplaceSearch(Clipboard()->AsText(), FInplaceSearchTimeOut, ltdAllEh);
      else if (CheckPasteAction() && FEditActions.Contains(geaPasteEh) && PasteDBGridEhFromClipboard)
        PasteDBGridEhFromClipboard(this, false);
      break;
    case 'X':
      if (CheckCutAction() && FEditActions.Contains(geaCutEh) && CutDBGridEhToClipboard)
        CutDBGridEhToClipboard(this, false);
      break;
    default:
      return;
    }
    // Reached also when a command was refused by its check: the combination counts as handled.
    // Combinations unknown to the switch have returned above with the key intact.
    Key = 0;
    return;
  }

  const Integer Page = VisibleDataRowCount();
  const bool RowSelectMode = FOptions.Contains(dgRowSelect);
  // Equal edges mean one visible column, or none when both are -1. Home and End then have no
  // column to go to and move to the first or last record.
  const bool SingleColumn = EdgeVisibleColumnEh(this, 1) == EdgeVisibleColumnEh(this, -1);
  switch (Key) {
  case VK_TAB:
    if (Shift.Contains(ssAlt))
      return;
    ColumnTabStep(ShiftHeld);
    break;
  case VK_RETURN:
    if (!FOptionsEh.Contains(dghEnterAsTab))
      return;
    ColumnTabStep(ShiftHeld);
    break;
  case VK_ESCAPE:
    // The link is reset before the selection and the editor are dealt with; an editor that the
    // options keep open is not hidden.
    Link->Reset();
    ClearSelection();
    if (!FOptions.Contains(dgAlwaysShowEditor))
      HideEditor();
    if (FDBGridEhState == dgsColSizing || FDBGridEhState == dgsRowMoving || FDBGridEhState == dgsGroupPanelTitleMoving)
      Perform(WM_CANCELMODE, 0, 0);
    break;
  case VK_PRIOR:
    if (ShiftSelect)
      MoveByWithSelection(true, -Page, !RectAllowed, false);
    else {
      ClearSelectionOnMove();
      MoveBy(-Page);
    }
    break;
  case VK_NEXT:
    if (ShiftSelect)
      MoveByWithSelection(true, Page, !RectAllowed, false);
    else {
      ClearSelectionOnMove();
      MoveBy(Page);
    }
    break;
  case VK_END:
  case VK_HOME: {
    const bool ToLast = Key == VK_END;
    if (RowSelectMode) {
      ToLast ? DS->Last() : DS->First();
    } else if (SingleColumn) {
      if (ShiftSelect)
        MoveByWithSelection(true, ToLast ? 1 : -1, false, true);
      else {
        ClearSelectionOnMove();
        ToLast ? DS->Last() : DS->First();
      }
    } else {
      if (!ShiftSelect)
        ClearSelectionOnMove();
      MoveToDataColumn(EdgeVisibleColumnEh(this, ToLast ? -1 : 1), 0, ShiftSelect);
    }
    break;
  }
  case VK_LEFT:
  case VK_RIGHT: {
    const Integer Dir = Key == VK_RIGHT ? 1 : -1;
    if (!ShiftSelect && RowPanelNavKey(Key))
      break;
    if (RowSelectMode) {
      // In row-select mode there is no column to step to, so the arrows scroll the view sideways.
      ScrollHorzByCode(Dir > 0 ? scLineDown : scLineUp, 0);
      break;
    }
    if (!ShiftSelect)
      ClearSelectionOnMove();
    MoveToDataColumn(SelectedIndex() + Dir, Dir, ShiftSelect);
    break;
  }
  case VK_UP:
    if (!ShiftHeld && RowPanelNavKey(Key))
      break;
    PriorRecordStep(ShiftHeld);
    break;
  case VK_DOWN:
    if (RowDetailPanelKeyHook && RowDetailPanelKeyHook(this, Key, Shift))
      break;
    if (!ShiftHeld && RowPanelNavKey(Key))
      break;
    NextRecordStep(ShiftHeld);
    break;
  case VK_INSERT:
    if (!ShiftHeld) {
      if (DS->CanModify() && !ReadOnly() && FOptions.Contains(dgEditing)) {
        ClearSelectionOnMove();
        // Inserting is preferred; where only appending is permitted, the new record goes to the
        // end.
        if (AllowedOperations().Contains(alopInsertEh))
          DataInsert();
        else if (AllowedOperations().Contains(alopAppendEh))
          DataAppend();
      }
    } else if (FInplaceSearching)
      StartInplaceSearch(Clipboard()->AsText(), FInplaceSearchTimeOut, ltdAllEh);
    else if (CheckPasteAction() && FEditActions.Contains(geaPasteEh) && PasteDBGridEhFromClipboard)
      PasteDBGridEhFromClipboard(this, false);
    break;
  case VK_DELETE:
    // Shift with Delete cuts. Delete alone does nothing to the records but is still marked as
    // used; deleting takes Ctrl.
    if (ShiftHeld && CheckCutAction() && FEditActions.Contains(geaCutEh) && CutDBGridEhToClipboard)
      CutDBGridEhToClipboard(this, false);
    break;
  case VK_MULTIPLY:
  case VK_ADD:
  case VK_SUBTRACT:
    // If the detail panel does not want the key it stays intact, so the sign can still be typed as
    // a character.
    if (RowDetailPanelKeyHook && RowDetailPanelKeyHook(this, Key, Shift))
      break;
    return;
  case VK_F2:
    SetEditorMode(true);
    break;
  default:
    return;
  }
  Key = 0;
}

// ---------------------------------------------------------------------------
// Characters.

bool TCustomDBGridEh::IncSearchWanted()
{
  // A running search keeps getting characters whatever the options say. To start one,
  // dghPreferIncSearch is enough even in an editable column, while dghIncSearch counts only where
  // the cell cannot be edited; an editor on show rules out both.
  if (FInplaceSearching)
    return true;
  const bool Wanted = FOptionsEh.Contains(dghPreferIncSearch) ||
                      (FOptionsEh.Contains(dghIncSearch) && !CanEditAxisBar(SelectedIndex()));
  return Wanted && !FOptions.Contains(dgAlwaysShowEditor) && !InplaceEditorVisible();
}

void TCustomDBGridEh::KeyPress(QChar& Key)
{
  // Comes before the test for Enter below, so with this option that test no longer sees an Enter
  // and the edited text is not written back here.
  if (FOptionsEh.Contains(dghEnterAsTab) && Key == QChar('\r'))
    Key = QChar('\t');
  if (!FOptions.Contains(dgAlwaysShowEditor) && Key == QChar('\r') && EditorMode())
    DataLink()->UpdateRecord();
  // The inherited handling may use up the character, which is why the key is tested for null right
  // after it.
  inherited::KeyPress(Key);
  if (Key.isNull() || Key < QChar(' ') || !DataLink()->Active())
    return;
  const TDataSetState State = DataLink()->DataSet()->State();
  if (State == dsEdit || State == dsInsert || State == dsSetKey || !IncSearchWanted())
    return;
  // WMChar leaves the complete character here, so one made of two halves reaches the search whole,
  // where Key carries only the second half.
  const String Typed = FCompleteKeyPress.isEmpty() ? String(Key) : FCompleteKeyPress;
  StartInplaceSearch(Typed, FInplaceSearching ? FInplaceSearchTimeOut : IncSearchDefaultTimeOut, ltdAllEh);
  Key = QChar();
}

void TCustomDBGridEh::WMChar(TMessage& Message)
{
  QChar Ch(char16_t(Message.WParam));
  TColumnEh* Column = GridColumn(Col());
  // "." typed into a number is the decimal separator of the locale.
  if (Ch == QLatin1Char('.') && Column && Column->Field() && IsNumericFieldEh(Column->Field()) &&
      FormatSettings.DecimalSeparator != QLatin1Char('.')) {
    // The message is changed along with the local copy, so the inherited handling gets the
    // separator too.
    Ch = FormatSettings.DecimalSeparator;
    Message.WParam = Ch.unicode();
  }
  // Whether the character only feeds the search: no editor opens for it.
  auto ToSearch = [&] {
    if (!DataLink()->Active())
      return false;
    const TDataSetState State = DataLink()->DataSet()->State();
    // Backspace counts only while a search runs. KeyPress does not search with characters below
    // the blank, so sending it there merely keeps an editor from opening.
    const bool Printable = Ch >= QChar(' ') || (Ch == QChar('\b') && FInplaceSearching);
    return Printable && State != dsEdit && State != dsInsert && State != dsSetKey &&
           (FInplaceSearching || (FOptionsEh.Contains(dghIncSearch) && !CanEditAxisBar(SelectedIndex())) ||
            (FOptionsEh.Contains(dghPreferIncSearch) && !FOptions.Contains(dgAlwaysShowEditor) &&
             !InplaceEditorVisible()));
  };
  // The first half of a pair waits for the second when the pair is for the
  // search: the key is both.
  if (Ch.isHighSurrogate() && ToSearch()) {
    FCompleteKeyPress = String(Ch);
    return;
  }
  // A second half is joined only to a first half that is waiting. U+1F600, for example, arrives as
  // D83D and then DE00, and both together form the text for the search.
  const QChar Lead = Ch.isLowSurrogate() && FCompleteKeyPress.size() == 1 && FCompleteKeyPress[0].isHighSurrogate()
                         ? FCompleteKeyPress[0]
                         : QChar();
  FCompleteKeyPress = Lead.isNull() ? String(Ch) : String(Lead) + Ch;
  ScopeExit Done([&] { FCompleteKeyPress.clear(); });

  if (Ch == QLatin1Char(' ') && Column && !FOptions.Contains(dgRowSelect) &&
      (Column->GetBarType() == ctKeyImageList || Column->GetBarType() == ctCheckboxes)) {
    QChar Key = Ch;
    if (OnKeyPress && !RaiseEvent(EventHolds(Column), OnKeyPress, this, Key))
      return;
    // The handler may have replaced the blank or closed the data, and then the value stays. With
    // Shift held the values are stepped through backwards. Either way no editor opens.
    if (Key == QLatin1Char(' ') && DataLink()->Active())
      Column->SetNextValue(GetKeyState(VK_SHIFT) < 0 ? -1 : 1);
    return;
  }
  if (ToSearch()) {
    // Only the key-press stage: the search takes the character.
    QChar Key = Ch;
    KeyPress(Key);
    return;
  }
  inherited::WMChar(Message);
}
