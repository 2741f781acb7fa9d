// DBGridEhSearch.cpp: incremental search: typed characters gather into a
// search text, the grid goes to a record whose cell begins with it, and the
// matched beginning of the current cell is painted highlighted; the search
// ends after a pause, by Enter, Esc or F2, or when the grid moves elsewhere.
#include "gridlib/dbgrid/DBGridEh.h"

#include "gridlib/foundation/GridPlatformEh.h"
#include "platform/gui/Clipbrd.h"
#include "platform/gui/Forms.h"
#include "platform/rtl/HeldObjects.h"
#include "platform/rtl/ScopeExit.h"

#include <algorithm>

namespace {

// The text of Column in the data set's current record.
String SearchCellTextEh(TColumnEh* Column, bool DisplayText)
{
  // The search can match either form of the cell. The caller must read back the same form, or the
  // letters taken would not be those that matched.
  return DisplayText ? Column->DisplayText() : Column->EditText();
}

} // namespace

// ---------------------------------------------------------------------------
// Finding a record.

TLocateGridTextProcEh LocateGridTextEh;
TDBGridEhFindDialogProcEh DBGridEhFindDialogProc;

bool TDBGridEhCenter::LocateText(TCustomDBGridEh* Grid, const String& FieldName, const String& Text,
                                 TLocateTextOptionsEh Options, TLocateTextDirectionEh Direction,
                                 TLocateTextMatchingEh Matching, TLocateTextTreeFindRangeEh TreeFindRange,
                                 Cardinal TimeOut, const TCheckColumnValueAcceptEventEh& CheckValueEvent)
{
  // A handler replaces the built-in search entirely. It receives neither TimeOut nor
  // CheckValueEvent, and the result is true only when the event call answers true and the handler
  // has set Found.
  if (OnLocateText) {
    bool Found = false;
    return RaiseEventAnswer(Grid ? Grid->EventHolds() : TEventHolds(this), Found, OnLocateText, Grid, FieldName, Text,
                            Options, Direction, Matching, TreeFindRange) &&
           Found;
  }
  return DefaultLocateText(Grid, FieldName, Text, Options, Direction, Matching, TreeFindRange, TimeOut,
                           CheckValueEvent);
}

static TDataSet* GridDataSet(TCustomDBGridEh* Grid)
{
  return Grid && Grid->DataSource() ? Grid->DataSource()->DataSet() : nullptr;
}

// The grid tools' search and dialog; nothing before they are installed.
static bool GenericLocateText(TCustomDBGridEh* Grid, const String& FieldName, const String& Text,
                              TLocateTextOptionsEh Options, TLocateTextDirectionEh Direction,
                              TLocateTextMatchingEh Matching, TLocateTextTreeFindRangeEh TreeFindRange,
                              Cardinal TimeOut, const TCheckColumnValueAcceptEventEh& CheckValueEvent)
{
  return LocateGridTextEh &&
         LocateGridTextEh(Grid, FieldName, Text, Options, Direction, Matching, TreeFindRange, TimeOut, CheckValueEvent);
}

static void GenericFindDialog(TCustomDBGridEh* Grid, const String& Text, bool Modal)
{
  // A column field name has no way through here: an empty name and an empty field list are passed
  // on.
  if (DBGridEhFindDialogProc)
    DBGridEhFindDialogProc(Grid, Text, String(), TColumnFieldsArrEh(), Modal);
}

bool TDBGridEhCenter::DefaultLocateText(TCustomDBGridEh* Grid, const String& FieldName, const String& Text,
                                        TLocateTextOptionsEh Options, TLocateTextDirectionEh Direction,
                                        TLocateTextMatchingEh Matching, TLocateTextTreeFindRangeEh TreeFindRange,
                                        Cardinal TimeOut, const TCheckColumnValueAcceptEventEh& CheckValueEvent)
{
  // Without a data set there is no search. Next comes the features object found for the data set,
  // and only without one the grid tools' general search. A features class that does not override
  // LocateText ends in that same general search.
  TDataSet* DS = GridDataSet(Grid);
  if (!DS)
    return false;
  if (TDatasetFeaturesEh* Features = FindDataSetFeaturesEh(DS))
    return Features->LocateText(Grid, DS, FieldName, Text, Options, Direction, Matching, TreeFindRange, TimeOut,
                                CheckValueEvent);
  return GenericLocateText(Grid, FieldName, Text, Options, Direction, Matching, TreeFindRange, TimeOut,
                           CheckValueEvent);
}

void TDBGridEhCenter::ExecuteFindDialog(TCustomDBGridEh* Grid, const String& Text, const String& ColumnFieldName,
                                        bool Modal)
{
  TDataSet* DS = GridDataSet(Grid);
  if (!DS)
    return;
  if (TDatasetFeaturesEh* Features = FindDataSetFeaturesEh(DS)) {
    Features->ExecuteFindDialog(Grid, DS, Text, ColumnFieldName, Modal);
    return;
  }
  GenericFindDialog(Grid, Text, Modal);
}

bool TDatasetFeaturesEh::LocateText(TCustomDBGridEh* Grid, TDataSet* DataSet, const String& FieldName,
                                    const String& Text, TLocateTextOptionsEh Options,
                                    TLocateTextDirectionEh Direction, TLocateTextMatchingEh Matching,
                                    TLocateTextTreeFindRangeEh TreeFindRange, Cardinal TimeOut,
                                    const TCheckColumnValueAcceptEventEh& CheckValueEvent)
{
  (void)DataSet;
  return GenericLocateText(Grid, FieldName, Text, Options, Direction, Matching, TreeFindRange, TimeOut,
                           CheckValueEvent);
}

void TDatasetFeaturesEh::ExecuteFindDialog(TCustomDBGridEh* Grid, TDataSet* DataSet, const String& Text,
                                           const String& ColumnFieldName, bool Modal)
{
  (void)DataSet;
  (void)ColumnFieldName;
  GenericFindDialog(Grid, Text, Modal);
}

void TCustomDBGridEh::ShowFindDialog(const String& Text)
{
  // Through the center, a grid without a data set gets no dialog, since ExecuteFindDialog returns
  // early; without a center the dialog is asked for directly, with no such test.
  if (FCenter)
    FCenter->ExecuteFindDialog(this, Text, String(), IsFindDialogShowAsModal());
  else
    GenericFindDialog(this, Text, IsFindDialogShowAsModal());
}

bool TCustomDBGridEh::LocateText(TCustomDBGridEh* AGrid, const String& FieldName, const String& Text,
                                 TLocateTextOptionsEh Options, TLocateTextDirectionEh Direction,
                                 TLocateTextMatchingEh Matching, TLocateTextTreeFindRangeEh TreeFindRange,
                                 Cardinal TimeOut, const TCheckColumnValueAcceptEventEh& CheckValueEvent)
{
  // The guard takes the wait cursor back on each way out, exceptions included. The grid searched
  // is AGrid, not this; StartInplaceSearch and the search panel pass the same grid for both.
  StartWaitCursorEh();
  ScopeExit Done([&] { StopWaitCursorEh(); });
  if (FCenter)
    return FCenter->LocateText(AGrid, FieldName, Text, Options, Direction, Matching, TreeFindRange, TimeOut,
                               CheckValueEvent);
  return GenericLocateText(AGrid, FieldName, Text, Options, Direction, Matching, TreeFindRange, TimeOut,
                           CheckValueEvent);
}

// ---------------------------------------------------------------------------
// The running search.

TColumnEh* TCustomDBGridEh::InplaceSearchColumn() const
{
  // With row selection there is no single current cell, so the first visible column stands for it.
  // WriteDataCellText asks here too, which keeps the highlight in the column that was searched.
  if (FOptions.Contains(dgRowSelect))
    return FirstVisibleColumn();
  return GridColumn(Col());
}

void TCustomDBGridEh::RestartInplaceSearchTimer()
{
  // A negative time-out means that the search waits without limit. Below, 0 is raised to 1,
  // because a timer with an interval of 0 does not fire.
  if (FInplaceSearchTimeOut < 0) {
    FInplaceSearchTimer->SetEnabled(false);
    FInplaceSearchTimerActive = false;
    return;
  }
  // Switching off and on again starts the countdown afresh, so the full pause counts from the
  // latest key.
  FInplaceSearchTimer->SetEnabled(false);
  FInplaceSearchTimer->SetInterval(Cardinal(std::max(FInplaceSearchTimeOut, 1)));
  FInplaceSearchTimer->SetEnabled(true);
  FInplaceSearchTimerActive = true;
}

void TCustomDBGridEh::StartInplaceSearch(const String& ss, Integer TimeOut, TLocateTextDirectionEh InpsDirection)
{
  if (!DataLink()->Active())
    return;
  // The typed letters are added to those gathered so far; an empty ss repeats the search with the
  // text as it is. On a miss OldText comes back at the end: with "ab" gathered and no cell for
  // "abx", the search text stays "ab".
  String NewText = FInplaceSearchText + ss;
  const String OldText = FInplaceSearchText;
  bool Found = false;
  if (!NewText.isEmpty()) {
    LockPaint();
    ScopeExit Unlock([&] { UnlockPaint(); });
    TColumnEh* Column = InplaceSearchColumn();
    if (Column) {
      TLocateTextOptionsEh Options{ltoStopOnEscapeEh};
      if (Column->CaseInsensitiveTextSearch())
        Options.Include(ltoCaseInsensitiveEh);
      // Numbers are matched by their edit text when the center prefers it; otherwise
      // ltoMatchFormatEh asks for the displayed form. The same flag picks the form read back after
      // a hit.
      const bool EditFormat = Column->Field() && IsNumericFieldEh(Column->Field()) && FCenter &&
                              FCenter->PreferEditFormatForNumberFields();
      if (!EditFormat)
        Options.Include(ltoMatchFormatEh);
      // The search's own move must not end the search.
      const bool WasSearching = FInplaceSearching;
      // While this is false, InplaceSearchCheckPosition returns at once. Left true, a move away
      // from the saved bookmark would call StopInplaceSearch and clear the gathered text.
      FInplaceSearching = false;
      {
        ScopeExit Back([&] { FInplaceSearching = WasSearching; });
        Found = LocateText(this, Column->FieldName(), NewText, Options, InpsDirection, ltmFromBegingEh,
                           lttInAllNodesEh);
      }
      if (Found) {
        // The search text takes the letter case of the data.
        NewText = SearchCellTextEh(Column, !EditFormat).left(NewText.length());
        // A view over all the records shows the found one in its middle.
        if (UseViewScroll())
          SafeSetTopRow(std::max(Row() - VisibleDataRowCount() / 2, TopDataOffset()));
      }
    }
  }
  if (!FOptions.Contains(dgAlwaysShowEditor))
    HideEditor();
  FInplaceSearching = true;
  FInplaceSearchText = Found ? NewText : OldText;
  // Taken after the move, as this is the record InplaceSearchCheckPosition compares with later.
  // The search counts as running even when nothing was found, and an empty data set gets an empty
  // bookmark.
  FInplaceSearchBookmark = DataLink()->DataSet()->IsEmpty() ? TBookmark() : DataLink()->DataSet()->Bookmark();
  if (HandleAllocated())
    Invalidate();
  FInplaceSearchTimeOut = TimeOut;
  RestartInplaceSearchTimer();
}

void TCustomDBGridEh::StopInplaceSearch()
{
  if (!FInplaceSearching)
    return;
  if (FInplaceSearchTimer)
    FInplaceSearchTimer->SetEnabled(false);
  FInplaceSearchTimerActive = false;
  FInplaceSearching = false;
  FInplaceSearchText.clear();
  FInplaceSearchBookmark.clear();
  // A grid that is going away gets no repaint and no editor. Otherwise dgAlwaysShowEditor brings
  // the editor back, after the search state has been cleared.
  if (HandleAllocated() && !IsDestroying()) {
    Invalidate();
    if (FOptions.Contains(dgAlwaysShowEditor) && IsDataEditorMode())
      ShowEditor();
  }
}

void TCustomDBGridEh::InplaceSearchTimerTimer(TObject* Sender)
{
  (void)Sender;
  StopInplaceSearch();
}

void TCustomDBGridEh::InplaceSearchCheckPosition()
{
  if (!FInplaceSearching || !DataLink()->Active())
    return;
  TDataSet* DS = DataLink()->DataSet();
  const TBookmark Now = DS->IsEmpty() ? TBookmark() : DS->Bookmark();
  // Only a change of record ends the search; a refresh that leaves the same record current keeps
  // it running.
  if (DataSetCompareBookmarksEh(DS, Now, FInplaceSearchBookmark) != 0)
    StopInplaceSearch();
}

// The keys of a running search; answers whether the key was taken.
bool TCustomDBGridEh::InplaceSearchKeyDown(Word& Key, TShiftState Shift)
{
  // True means the key was used up, and Key is then 0; false leaves it for other handling.
  // FInplaceSearching is not tested here, so the caller has to know that a search runs.
  const TShortCut SC = ShortCut(Key, Shift);
  if (Shift.Empty() && (Key == VK_RETURN || Key == VK_ESCAPE || Key == VK_F2)) {
    // The key goes on to its own action afterwards.
    StopInplaceSearch();
    return false;
  }
  if (Shift.Empty() && Key == VK_BACK) {
    String& T = FInplaceSearchText;
    if (!T.isEmpty()) {
      // A character outside the basic plane takes two code units, and cutting one would leave half
      // a pair. The letter "a" followed by an emoji has size 3 and shrinks to 1.
      const bool Pair = T.size() >= 2 && T.back().isLowSurrogate();
      T.chop(Pair ? 2 : 1);
    }
    // No new search is made: a shorter beginning still matches the current record, so only its
    // highlight shrinks and one row needs painting. The key is taken even when the text is already
    // empty.
    if (HandleAllocated())
      InvalidateRow(Row());
    RestartInplaceSearchTimer();
    Key = 0;
    return true;
  }
  if (SC == IncSearchNextShortCut) {
    StartInplaceSearch(String(), FInplaceSearchTimeOut, ltdDownEh);
    Key = 0;
    return true;
  }
  if (SC == IncSearchPriorShortCut) {
    StartInplaceSearch(String(), FInplaceSearchTimeOut, ltdUpEh);
    Key = 0;
    return true;
  }
  return false;
}

// ---------------------------------------------------------------------------
// Highlights.

void TCustomDBGridEh::AddHighlightTextParams(TGridHighlightTextParamsEh* Params)
{
  // The grid keeps bare pointers and reads through them while painting, so an object must be taken
  // out with RemoveHighlightTextParams before it is freed. Adding it twice has no effect.
  if (std::find(FExtraHighlightTexts.begin(), FExtraHighlightTexts.end(), Params) != FExtraHighlightTexts.end())
    return;
  FExtraHighlightTexts.push_back(Params);
  if (HandleAllocated())
    Invalidate();
}

void TCustomDBGridEh::RemoveHighlightTextParams(TGridHighlightTextParamsEh* Params)
{
  const auto It = std::find(FExtraHighlightTexts.begin(), FExtraHighlightTexts.end(), Params);
  if (It == FExtraHighlightTexts.end())
    return;
  FExtraHighlightTexts.erase(It);
  if (HandleAllocated())
    Invalidate();
}

namespace {

// Paints Text[From, From + Count) of a single-line cell text on Back, in
// FontColor when not clNone, where the cell's own drawing put those letters.
void PaintSearchHighlightEh(TCanvas* C, const TRect& ARect, Integer DX, Integer DY, const String& Text,
                            TAlignment Alignment, TTextLayout Layout, Integer From, Integer Count, TColor Back,
                            TColor FontColor)
{
  // A run that does not lie wholly within Text is dropped, not shortened, so callers have to clamp
  // it first.
  if (Count <= 0 || From < 0 || From + Count > Text.length())
    return;
  const Integer W = C->TextWidth(Text);
  // Repeats the cell's own placing of the text. In a cell from 10 to 110 with DX 2 and text 40
  // wide, X0 is 12 at the left, 110 - 2 - 1 - 40 = 67 at the right and 10 + 50 - 20 = 40 in the
  // middle. If the cell drawing changes its margins, this has to follow.
  Integer X0 = ARect.Left + DX;
  if (Alignment == taRightJustify)
    X0 = ARect.Right - DX - 1 - W;
  else if (Alignment == taCenter)
    X0 = ARect.Left + ARect.Width() / 2 - W / 2;
  Integer Y = ARect.Top + DY;
  const Integer H = C->TextHeight(QStringLiteral("Wg"));
  // Text too tall for the cell stays at the top offset whatever the layout. Otherwise, with Top 0,
  // Bottom 20, DY 2 and H 13, Y is 7 / 2 = 3 when centred and 20 - 13 - 2 = 5 at the bottom.
  if (Layout != tlTop && H < ARect.Height() - DY)
    Y = Layout == tlCenter ? (ARect.Top + ARect.Bottom - H) / 2 : ARect.Bottom - H - DY;
  TRect R(X0 + C->TextWidth(Text.left(From)), ARect.Top, X0 + C->TextWidth(Text.left(From + Count)), ARect.Bottom);
  R.Left = std::max(R.Left, ARect.Left);
  R.Right = std::min(R.Right, ARect.Right);
  if (R.Right <= R.Left)
    return;
  const TColor SavedBrush = C->Brush()->Color();
  const TColor SavedFont = C->Font()->Color();
  C->Brush()->SetColor(Back);
  C->FillRect(R);
  if (FontColor != clNone)
    C->Font()->SetColor(FontColor);
  const TBrushStyle SavedStyle = C->Brush()->Style();
  C->Brush()->SetStyle(bsClear);
  // The whole text is drawn again but clipped to R, so its letters fall on those already there.
  // The clear brush keeps the background just filled.
  C->TextRect(R, X0, Y, Text);
  C->Brush()->SetStyle(SavedStyle);
  C->Brush()->SetColor(SavedBrush);
  C->Font()->SetColor(SavedFont);
}

} // namespace

void TCustomDBGridEh::WriteDataCellText(TGridCoord Cell, TGridCoord AreaCell, TAxisBarEh* AxisBar,
                                        TCanvas* ACanvas, TRect ARect, bool FillRect, Integer DX, Integer DY,
                                        const String& Text, TAlignment Alignment, TTextLayout Layout,
                                        bool WordWrap, bool EndEllipsis, Integer LeftMarg, Integer RightMarg,
                                        bool SingleLine)
{
  // The finished cell comes first and the highlights go over it in turn: the added ones, the
  // search panel's hits, then the running search's, so a later one covers an earlier one.
  inherited::WriteDataCellText(Cell, AreaCell, AxisBar, ACanvas, ARect, FillRect, DX, DY, Text, Alignment, Layout,
                               WordWrap, EndEllipsis, LeftMarg, RightMarg, SingleLine);
  // Only a plain single line is highlighted: wrapped or cut text places
  // its letters otherwise.
  if (WordWrap || UseRightToLeftAlignment() || Text.isEmpty())
    return;
  TColumnEh* Column = dynamic_cast<TColumnEh*>(AxisBar);
  if (!Column)
    return;
  if (!FExtraHighlightTexts.empty()) {
    for (TGridHighlightTextParamsEh* P : FExtraHighlightTexts) {
      const auto& Cols = P->ColumnsList();
      // An empty text would be found at each position, hence the skip.
      if (P->Text().isEmpty() || std::find(Cols.begin(), Cols.end(), Column) == Cols.end())
        continue;
      const Qt::CaseSensitivity Case = P->CaseInsensitivity() ? Qt::CaseInsensitive : Qt::CaseSensitive;
      // Stepping on by one finds overlapping places as well: "aa" in "aaa" is painted at 0 and at
      // 1.
      for (Integer At = Text.indexOf(P->Text(), 0, Case); At >= 0; At = Text.indexOf(P->Text(), At + 1, Case))
        PaintSearchHighlightEh(ACanvas, ARect, DX, DY, Text, Alignment, Layout, At, P->Text().length(), P->Color(),
                               clNone);
    }
  }
  if (FSearchPanel->Enabled() && !FSearchPanel->SearchingText().isEmpty() && DataLink()->Active())
    WriteCellTextHighlights(Column, ACanvas, ARect, DX, DY, Text, Alignment, Layout,
                            Cell.X == Col() && Cell.Y == Row(), true);
  if (!FInplaceSearching || FInplaceSearchText.isEmpty() || !DataLink()->Active())
    return;
  // Marks just the cell the search stands on: the active record's row, in the column that was
  // searched.
  if (AreaCell.Y != DataLink()->ActiveRecord() || Column != InplaceSearchColumn())
    return;
  // dgAlwaysShowSelection lifts the focus test here, but not the later one on the form's active
  // control.
  if (!(Focused() || FOptions.Contains(dgAlwaysShowSelection)) || UpdateLock() > 0 ||
      ComponentState().Contains(csDesigning))
    return;
  TCustomForm* Form = GetParentForm(this);
  if (Form && Form->ActiveControl() != this)
    return;
  // The search text may be longer than the displayed one, for instance when it matched the edit
  // text, and the painter drops a run past the end.
  PaintSearchHighlightEh(ACanvas, ARect, DX, DY, Text, Alignment, Layout, 0,
                         std::min<Integer>(FInplaceSearchText.length(), Text.length()), FoundTextBackColor,
                         FoundTextFontColor);
}

// The search panel's text in a cell it hits, each place it stands; the
// current cell in a colour of its own.
Integer TCustomDBGridEh::WriteCellTextHighlights(TColumnEh* Column, TCanvas* ACanvas, const TRect& ARect, Integer DX,
                                                 Integer DY, const String& Text, TAlignment Alignment,
                                                 TTextLayout Layout, bool CurrentCell, bool ShowHitCount)
{
  const TColor Back = CurrentCell ? FSearchPanel->GetCurrentCellHitHighlightColor()
                                  : FSearchPanel->GetHitHighlightColor();
  Integer Hits = 0;
  const auto Paint = [&](Integer At, Integer Length) {
    PaintSearchHighlightEh(ACanvas, ARect, DX, DY, Text, Alignment, Layout, At, Length, Back, clNone);
    ++Hits;
  };
  // A handler's strings take the place of the panel's text: the scope, case and whole-word
  // settings are not asked, and the strings are looked for without regard to case.
  if (FSearchPanel->OnGetHighlightStrings) {
    std::vector<String> Strings;
    RaiseEvent(EventHolds(), FSearchPanel->OnGetHighlightStrings, this, Column, Strings);
    for (const String& S : Strings)
      for (Integer At = S.isEmpty() ? -1 : Integer(Text.indexOf(S, 0, Qt::CaseInsensitive)); At >= 0;
           At = Integer(Text.indexOf(S, At + 1, Qt::CaseInsensitive)))
        Paint(At, Integer(S.length()));
  } else if (FSearchPanel->SearchScope() != gssCurrentColumnEh || Column->Index() == SelectedIndex()) {
    // The scope limits where the panel's own text is looked for.
    const TSearchPanelMatchEh Match = FSearchPanel->Match();
    // Match.Text is the folded search text. Folding goes letter for letter, so its length also
    // fits the unfolded cell.
    for (Integer At : Match.HitPositions(Text))
      Paint(At, Integer(Match.Text.length()));
  }
  if (Hits > 0 && ShowHitCount) {
    // The count's small font and box must not reach the next cell's text.
    TFont Saved;
    Saved.Assign(ACanvas->Font());
    const TColor SavedBrush = ACanvas->Brush()->Color();
    DrawCellSearchHitCount(QString::number(Hits), ARect, Back, Font()->Size() / 2, Font());
    ACanvas->Font()->Assign(&Saved);
    ACanvas->Brush()->SetColor(SavedBrush);
  }
  return Hits;
}
