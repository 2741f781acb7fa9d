// DBGridEhToolCtrlsSearch.cpp: the grid text search: a walk over the grid's
// cells in one direction, wrapping once, that stops on the first cell whose
// text matches; and the replaceable text-matching hooks.
#include "gridlib/tools/DBGridEhToolCtrls.h"

#include "gridlib/foundation/GridPlatformEh.h"
#include "gridlib/foundation/TextValuesEh.h"
#include "platform/gui/Controls.h"
#include "platform/rtl/ScopeExit.h"

#include <vector>

namespace {

// Finds the next grid cell that matches a text, or that a caller's event accepts, and makes its
// column current while the dataset stays on its record. LocateTextInDBGridEh checks the input, has
// TGridTextWalkEh gather the columns and take a starting position, then runs Walk with a test
// closure. Walk alternates steps and tests; Step moves through the columns, and MoveRecord through
// the records, reporting back through FPastEnd and FCheckPoint. The columns must be collected
// before the position is taken, since the position is an index into that list.
String NormalizedForSearchEh(const String& Text)
{
  return SearchNormalizeTextProcEh ? SearchNormalizeTextProcEh(Text) : Text;
}

Integer DefaultSearchCompareTextEh(const String& S1, const String& S2)
{
  return AnsiCompareTextEh(NormalizedForSearchEh(S1), NormalizedForSearchEh(S2));
}

Integer DefaultSearchWholeWordPosEh(const String& SubText, const String& Text, bool IgnoreCase, Integer Offset,
                                    bool WholeWords)
{
  return FindTextPosEh(NormalizedForSearchEh(SubText), NormalizedForSearchEh(Text), IgnoreCase, Offset, WholeWords);
}

Integer DefaultSearchTextPosEh(const String& SubText, const String& Text, Integer Offset)
{
  return FindTextPosEh(NormalizedForSearchEh(SubText), NormalizedForSearchEh(Text), false, Offset, false);
}

// One search: the columns it looks at, where it is and how it ends.
class TGridTextWalkEh {
public:
  TGridTextWalkEh(TCustomDBGridEh* AGrid, TLocateTextOptionsEh AOptions, TLocateTextDirectionEh ADirection)
      : FGrid(AGrid), FDataSet(AGrid->DataLink()->DataSet()), FOptions(AOptions), FDirection(ADirection)
  {
  }

  void CollectColumns(const String& FieldName);
  void TakeCurrentPosition(bool FieldNameGiven);
  bool HasColumns() const { return !FColumns.empty(); }
  // Walks from the current cell; answers whether a cell passed Test.
  template <class TTest>
  bool Walk(Cardinal TimeOut, TTest&& Test);
  TColumnEh* CurrentColumn() const { return FColumns[std::size_t(FColIndex)]; }

private:
  // ltdAllEh counts as forward too; what sets it apart is that Walk sends it to the start first.
  bool Forward() const { return FDirection != ltdUpEh; }
  bool AcceptsColumn(TColumnEh* Column) const;
  bool InBookmarks() const;
  bool InRectangle() const;
  void GoToStart();
  void Step();
  void MoveRecord();
  bool ShouldStop(Cardinal TimeOut, Int64 StartTick) const;

  TCustomDBGridEh* FGrid;
  TDataSet* FDataSet;
  TLocateTextOptionsEh FOptions;
  TLocateTextDirectionEh FDirection;
  // Not owned: the grid's columns in search order. FColIndex indexes this list and not the grid,
  // so with grid columns 0, 2 and 3 gathered, FColIndex 1 is grid column 2.
  std::vector<TColumnEh*> FColumns;
  Integer FColIndex = 0;
  // Row within the selected bookmarks, kept in step with the dataset's record; it has meaning only
  // while InBookmarks holds.
  Integer FSelRow = 0;
  bool FPastEnd = false;
  bool FWrapped = false;
  // Set by a record step and cleared by Walk, so the message queue and the clock are asked once a
  // record, not once a cell.
  bool FCheckPoint = false;
};

bool TGridTextWalkEh::AcceptsColumn(TColumnEh* Column) const
{
  TDBGridEhCenter* Center = FGrid->Center();
  return !Center || Center->CanColumnValueReadAsText(FGrid, Column);
}

bool TGridTextWalkEh::InBookmarks() const
{
  // A bookmark selection without rows doesn't count: the walk then covers the whole dataset, and
  // Items(0) is never asked of an empty list.
  return FOptions.Contains(ltoInsideSelectionEh) && FGrid->Selection()->SelectionType() == gstRecordBookmarks &&
         FGrid->Selection()->Rows()->Count() > 0;
}

bool TGridTextWalkEh::InRectangle() const
{
  return FOptions.Contains(ltoInsideSelectionEh) && FGrid->Selection()->SelectionType() == gstRectangle;
}

// The first rule that applies decides: a named field, selected columns, the selected rectangle,
// all visible columns, or else the current column alone. A named field without a column leaves the
// list empty, and the search then fails at HasColumns. The named and the current column are taken
// without asking AcceptsColumn.
void TGridTextWalkEh::CollectColumns(const String& FieldName)
{
  TDBGridColumnsEh* Columns = FGrid->Columns();
  TDBGridEhSelection* Sel = FGrid->Selection();
  if (!FieldName.isEmpty()) {
    if (auto* Column = dynamic_cast<TColumnEh*>(FGrid->FindFieldColumn(FieldName)))
      FColumns.push_back(Column);
    return;
  }
  if (FOptions.Contains(ltoInsideSelectionEh) && Sel->SelectionType() == gstColumns) {
    for (Integer I = 0; I < Sel->Columns()->Count(); ++I)
      if (AcceptsColumn(Sel->Columns()->Items(I)))
        FColumns.push_back(Sel->Columns()->Items(I));
    return;
  }
  if (InRectangle()) {
    // The rectangle is clipped to the columns that exist: a LeftCol of -1 and a RightCol of 9 in a
    // grid of five give 0 to 4.
    const Integer Right = std::min(Sel->Rect()->RightCol(), Columns->Count() - 1);
    for (Integer I = std::max(Sel->Rect()->LeftCol(), 0); I <= Right; ++I)
      if (Columns->Columns(I)->Visible() && AcceptsColumn(Columns->Columns(I)))
        FColumns.push_back(Columns->Columns(I));
    return;
  }
  if (FOptions.Contains(ltoAllFieldsEh)) {
    for (Integer I = 0; I < Columns->Count(); ++I)
      if (Columns->Columns(I)->Visible() && AcceptsColumn(Columns->Columns(I)))
        FColumns.push_back(Columns->Columns(I));
    return;
  }
  const Integer Current = FGrid->SelectedIndex();
  if (Current >= 0 && Current < Columns->Count())
    FColumns.push_back(Columns->Columns(Current));
}

// While the search panel is active its last hit is the current column.
static Integer SearchCurrentColumnEh(TCustomDBGridEh* Grid)
{
  TDBGridSearchPanelEh* Panel = Grid->SearchPanel();
  return Panel && Panel->Active() ? Panel->FoundColumnIndex() : Grid->SelectedIndex();
}

void TGridTextWalkEh::TakeCurrentPosition(bool FieldNameGiven)
{
  const Integer Current = SearchCurrentColumnEh(FGrid);
  const auto It = Current >= 0 && Current < FGrid->Columns()->Count()
                      ? std::find(FColumns.begin(), FColumns.end(), FGrid->Columns()->Columns(Current))
                      : FColumns.end();
  FColIndex = It == FColumns.end() ? 0 : Integer(It - FColumns.begin());
  if (FGrid->Options().Contains(dgRowSelect) && !FieldNameGiven && !FGrid->SearchPanel()->Active())
    FColIndex = 0;
  if (!InBookmarks())
    return;
  TBookmarkListEh* Rows = FGrid->Selection()->Rows();
  FSelRow = Rows->IndexOf(FDataSet->Bookmark());
  if (FSelRow >= 0)
    return;
  // Off the selection: the walk begins at its first row.
  FSelRow = 0;
  FDataSet->GotoBookmark(Rows->Items(0));
}

void TGridTextWalkEh::GoToStart()
{
  // If the flag stayed set, Walk would take it for the second end and give up after one cell.
  FPastEnd = false;
  FColIndex = 0;
  if (InBookmarks()) {
    TBookmarkListEh* Rows = FGrid->Selection()->Rows();
    FSelRow = Forward() ? 0 : Rows->Count() - 1;
    FDataSet->GotoBookmark(Rows->Items(FSelRow));
  } else if (InRectangle()) {
    FDataSet->GotoBookmark(Forward() ? FGrid->Selection()->Rect()->TopRow() : FGrid->Selection()->Rect()->BottomRow());
  } else if (Forward()) {
    FDataSet->First();
  } else {
    FDataSet->Last();
  }
}

void TGridTextWalkEh::MoveRecord()
{
  // Every record step may end the walk; backward steps too, so that an
  // upward search can be stopped as well.
  FCheckPoint = true;
  if (InBookmarks()) {
    TBookmarkListEh* Rows = FGrid->Selection()->Rows();
    FSelRow += Forward() ? 1 : -1;
    if (FSelRow < 0 || FSelRow >= Rows->Count())
      FPastEnd = true;
    else
      FDataSet->GotoBookmark(Rows->Items(FSelRow));
    return;
  }
  if (InRectangle()) {
    TDBGridEhSelectionRect* Rect = FGrid->Selection()->Rect();
    // The edge is checked before moving, as the record on it still belongs to the rectangle and
    // has just been tested. The dataset doesn't move then; FPastEnd tells Walk to wrap or to give
    // up.
    const TBookmark Edge = Forward() ? Rect->BottomRow() : Rect->TopRow();
    if (DataSetCompareBookmarksEh(FDataSet, FDataSet->Bookmark(), Edge) == 0) {
      FPastEnd = true;
      return;
    }
  }
  if (Forward()) {
    FDataSet->Next();
    FPastEnd = FDataSet->Eof();
  } else {
    FDataSet->Prior();
    FPastEnd = FDataSet->Bof();
  }
}

void TGridTextWalkEh::Step()
{
  const Integer Last = Integer(FColumns.size()) - 1;
  // With three columns going down, FColIndex runs 0, 1, 2 and returns to 0 as the record advances;
  // going up it runs 2, 1, 0 and returns to 2. Without ltoAllFieldsEh the column stays put and
  // each step is a record step.
  if (FOptions.Contains(ltoAllFieldsEh)) {
    if (Forward() && FColIndex < Last) {
      ++FColIndex;
      return;
    }
    if (!Forward() && FColIndex > 0) {
      --FColIndex;
      return;
    }
    FColIndex = Forward() ? 0 : Last;
  }
  MoveRecord();
}

bool TGridTextWalkEh::ShouldStop(Cardinal TimeOut, Int64 StartTick) const
{
  TMsg Msg;
  // The key is peeked first and taken out only when it is Escape. The stop-on-any-key test below
  // leaves its message queued, so the key still reaches the focused control.
  if (FOptions.Contains(ltoStopOnEscapeEh) && PeekMessage(Msg, FGrid, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE) &&
      Msg.wParam == VK_ESCAPE) {
    RemovePendingMessage(FGrid, WM_KEYDOWN);
    return true;
  }
  if (FOptions.Contains(ltoStopKeyMessageEh) && PeekMessage(Msg, GetFocus(), WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE))
    return true;
  // A TimeOut of 0 means no limit.
  return TimeOut > 0 && GetTickCountEh() - StartTick > Int64(TimeOut);
}

// The first Step leaves the current cell, so repeating a search moves on to the next hit. After
// the one wrap the walk runs to the end again, which also covers the starting cell; reaching the
// end a second time is the failure.
template <class TTest>
bool TGridTextWalkEh::Walk(Cardinal TimeOut, TTest&& Test)
{
  const Int64 StartTick = GetTickCountEh();
  if (FDirection == ltdAllEh)
    GoToStart();
  else
    Step();
  for (;;) {
    if (FPastEnd) {
      if (FWrapped)
        return false;
      GoToStart();
      FColIndex = Forward() ? 0 : Integer(FColumns.size()) - 1;
      FWrapped = true;
    }
    // The test comes before the stop check, so a match on the record just reached wins over a
    // timeout or a key.
    if (Test(CurrentColumn()))
      return true;
    if (FCheckPoint) {
      FCheckPoint = false;
      if (ShouldStop(TimeOut, StartTick))
        return false;
    }
    Step();
  }
}

// Whole words count only together with ltmAnyPartEh; the other modes ignore that option, and a
// null whole-word hook finds nothing. With ltoCaseInsensitiveEh both sides are upper-cased first:
// ab is found in Cab 1 as any part, but not from the beginning.
bool CellTextMatchesEh(const String& CellText, const String& Text, TLocateTextOptionsEh Options,
                       TLocateTextMatchingEh Matching)
{
  // People type е for ё and the reverse: both find either.
  if (Options.Contains(ltoWholeWordsEh) && Matching == ltmAnyPartEh)
    return SearchWholeWordPosProcEh && SearchWholeWordPosProcEh(FoldYoEh(Text), FoldYoEh(CellText), true, 1, true) > 0;
  const bool IgnoreCase = Options.Contains(ltoCaseInsensitiveEh);
  const String Cell = FoldYoEh(IgnoreCase ? AnsiUpperCaseEh(CellText) : CellText);
  const String Sought = FoldYoEh(IgnoreCase ? AnsiUpperCaseEh(Text) : Text);
  switch (Matching) {
  case ltmWholeEh:
    return Cell == Sought;
  case ltmFromBegingEh:
    return Cell.startsWith(Sought);
  case ltmAnyPartEh:
    break;
  }
  return Cell.contains(Sought);
}

} // namespace

TSearchCompareTextProcEh SearchCompareTextProcEh = DefaultSearchCompareTextEh;
TFindTextPosProcEh SearchWholeWordPosProcEh = DefaultSearchWholeWordPosEh;
TSearchTextPosProcEh SearchTextPosProcEh = DefaultSearchTextPosEh;
TSearchNormalizeTextProcEh SearchNormalizeTextProcEh;

bool LocateTextInDBGridEh(TCustomDBGridEh* AGrid, const String& FieldName, const String& Text,
                          TLocateTextOptionsEh Options, TLocateTextDirectionEh Direction,
                          TLocateTextMatchingEh Matching, TLocateTextTreeFindRangeEh TreeFindRange,
                          Cardinal TimeOut, const TCheckColumnValueAcceptEventEh& CheckValueEvent)
{
  (void)TreeFindRange;
  if (!AGrid || !AGrid->DataLink()->Active())
    return false;
  TDataSet* DS = AGrid->DataLink()->DataSet();
  if (!DS || !DS->Active() || DS->IsEmpty())
    return false;
  // An empty text would match every cell: nothing is sought.
  if (Text.isEmpty() && !CheckValueEvent)
    return false;
  TGridTextWalkEh Walk(AGrid, Options, Direction);
  Walk.CollectColumns(FieldName);
  if (!Walk.HasColumns())
    return false;

  bool Found = false;
  // Controls stay disabled while the record moves, so nothing repaints at each step. The inner
  // block closes first, so the old record is back before they are enabled again.
  DS->DisableControls();
  ScopeExit Enable([&] { DS->EnableControls(); });
  AGrid->SaveBookmark();
  {
    // Found is set only once Walk returns, so an exception in the test also brings the old record
    // back.
    ScopeExit Back([&] {
      if (Found)
        return;
      try {
        AGrid->RestoreBookmark();
      } catch (const EDatabaseError&) {
        // The record may have gone meanwhile; the grid stays where it is.
      }
    });
    Walk.TakeCurrentPosition(!FieldName.isEmpty());
    const bool Display = Options.Contains(ltoMatchFormatEh);
    Found = Walk.Walk(TimeOut, [&](TColumnEh* Column) {
      // With an event its answer alone counts; Text and the matching mode aren't consulted.
      if (CheckValueEvent) {
        bool Hit = false;
        CheckValueEvent(Column, Hit);
        return Hit;
      }
      return CellTextMatchesEh(Display ? Column->DisplayText() : Column->EditText(), Text, Options, Matching);
    });
  }
  if (!Found)
    return false;
  // The dataset already stands on the hit. Only the column is still to be set, by its index in the
  // grid and not in the walk's list.
  TDBGridSearchPanelEh* Panel = AGrid->SearchPanel();
  if (Panel && Panel->Active())
    Panel->SetFoundColumnIndex(Walk.CurrentColumn()->Index());
  else
    AGrid->SetSelectedIndex(Walk.CurrentColumn()->Index());
  return true;
}
