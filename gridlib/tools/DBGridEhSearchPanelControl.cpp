// DBGridEhSearchPanelControl.cpp: the data grid's search strip and its hit
// counter.
#include "gridlib/tools/DBGridEhSearchPanelControl.h"

#include "gridlib/dbgrid/DBGridEh.h"
#include "gridlib/foundation/GridPlatformEh.h"
#include "gridlib/memtable/MemTableEh.h"
#include "platform/rtl/HeldObjects.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/SyncObjs.h"

#include <algorithm>
#include <chrono>

namespace {

using TCountClockEh = std::chrono::steady_clock;

// A slice of rows read on the GUI thread lasts about this long, so typing
// stays responsive while a large table is counted.
constexpr auto SliceTimeEh = std::chrono::milliseconds(8);
// Interim counts are shown at most this often.
constexpr auto InterimTimeEh = std::chrono::milliseconds(500);

// Gives the visible columns in grid order, built afresh on each call. The constructor, ReadSlice
// and GetHitCountAt share it, so the threaded and the unthreaded count start from the same set of
// columns.
std::vector<TColumnEh*> CountedColumnsEh(TCustomDBGridEh* Grid)
{
  std::vector<TColumnEh*> Result;
  TDBGridColumnsEh* Columns = Grid->Columns();
  for (Integer I = 0; I < Columns->Count(); ++I)
    if (Columns->Columns(I)->Visible())
      Result.push_back(Columns->Columns(I));
  return Result;
}

// The record value index of a column whose cell text is its stored text
// as it is (a plain text field shown without lookup, key list, format or
// text event), so the count reads the record itself; -1 for the others,
// whose text the grid makes.
Integer PlainTextValueIndexEh(TColumnEh* Column)
{
  // A field of another class, or no field at all, makes the cast null and sends the column to the
  // grid's own text.
  auto* F = dynamic_cast<TStringField*>(Column->Field());
  if (!F || F->FieldKind() != fkData || F->OnGetText || F->FixedChar() || F->FieldNo() <= 0)
    return -1;
  if (Column->LookupActiveEh() || Column->HasKeyList() || Column->GetBarType() == ctKeyImageList ||
      !Column->DisplayFormat().isEmpty())
    return -1;
  // FieldNo counts from 1 and record values from 0, so field 3 is read at index 2. The test above
  // has already turned away a FieldNo of 0 or less.
  return F->FieldNo() - 1;
}

bool KeyWaitingForFocusEh()
{
  TMsg Msg;
  // PM_NOREMOVE leaves the key in the queue, so the look does not swallow it and the focused
  // window still gets it later.
  return PeekMessage(Msg, GetFocus(), WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE);
}

} // namespace

// ---------------------------------------------------------------------------
// TSearchResultThread

TSearchResultThread::TSearchResultThread(TDBGridSearchPanelControlEh* AOwner, TCustomDBGridEh* AGrid)
  : FOwner(AOwner), FGrid(AGrid), FGuiCalls(std::make_unique<TMainThreadCalls>())
{
  FColCount = Integer(CountedColumnsEh(AGrid).size());
  // The constructor reads the grid, so it belongs on the GUI thread. Row count, match and counting
  // mode are taken here once, and the worker then runs without touching the grid itself.
  IMemTableEh* MT = AGrid->IntMemTable();
  FRowCount = MT ? MT->InstantReadRowCount() : 0;
  TDBGridSearchPanelEh* Panel = AGrid->SearchPanel();
  FMatch = Panel->Match();
  // With an application handler the worker has no texts to compare: ReadSlice asks the grid about
  // each cell and hands over ready hits.
  FGridDecides = bool(Panel->OnCheckCellHitSearch);
}

TSearchResultThread::~TSearchResultThread()
{
  // The stop must come before the join. The worker may be waiting for a slice that only the GUI
  // thread can read, and that thread is about to block in WaitFor, so without the flag both would
  // wait for ever.
  Terminate();
  WaitFor();
}

void TSearchResultThread::Start()
{
  // One run per object: assigning to a std::thread that is still joinable ends the program.
  // UpdateFoundInfoInThread therefore makes a new object for each count.
  FThread = std::thread([this] { Execute(); });
}

void TSearchResultThread::Terminate()
{
  {
    // The flag is atomic, yet it is set under the lock. Otherwise it could change between the
    // worker's test of the wait condition and its going to sleep, and the notification would be
    // lost.
    std::lock_guard Hold(FLock);
    FTerminated = true;
  }
  FSliceReady.notify_all();
}

void TSearchResultThread::WaitFor()
{
  // Not joinable means never started or already joined, so a repeated call does nothing. The
  // destructor relies on this after StopFoundInfo has waited.
  if (FThread.joinable())
    FThread.join();
}

bool TSearchResultThread::WaitForSlice(TSlice& Slice)
{
  std::unique_lock Hold(FLock);
  // The condition is tested before sleeping and after each wake, so a slice that was ready before
  // the wait began, or a wake without cause, does no harm.
  FSliceReady.wait(Hold, [this] { return FSliceDone || FTerminated.load(); });
  // A slice that is ready is handed over even if a stop was asked too; false means a stop with
  // nothing to take.
  if (!FSliceDone)
    return false;
  FSliceDone = false;
  Slice = std::move(FSlice);
  // Moving empties the texts but leaves the plain numbers Hits and Rows as they were, so the
  // shared slice is set back to a fresh one.
  FSlice = TSlice();
  return true;
}

// Worker and GUI thread work in step: the worker queues one read, sleeps until the slice is there,
// compares its texts and moves on by the rows read. With 1000 rows and a first slice of 400, the
// next read starts at row 400. No second read is queued before the first is answered, so one
// shared slice is enough.
void TSearchResultThread::Execute()
{
  Integer Sum = 0;
  auto Start = TCountClockEh::now();
  for (Integer Row = 0; Row < FRowCount && !Terminated();) {
    if (TCountClockEh::now() - Start > InterimTimeEh) {
      // The sum is published before the call is queued, since the handler reads it through
      // FoundCells and not from an argument.
      FFoundCells = Sum;
      FGuiCalls->Queue([this] {
        if (FOnUpdateHitCount)
          RaiseEvent(TEventHolds(FOwner, FGrid, nullptr, nullptr), FOnUpdateHitCount, this);
      });
      Start = TCountClockEh::now();
    }
    // Row is captured by value because the call runs later on the other thread, while Row is a
    // variable of this loop.
    FGuiCalls->Queue([this, Row] { ReadSlice(Row); });
    TSlice Slice;
    if (!WaitForSlice(Slice))
      break;
    Sum += Slice.Hits;
    // Compared without holding the lock, as the slice now belongs to the worker. A cell adds at
    // most 1, however often the text occurs in it.
    for (const String& Text : Slice.Texts)
      Sum += FMatch.Hits(Text) ? 1 : 0;
    // No rows read means the table has shrunk or gone, or a stop came first. Without this exit Row
    // would stay put and the loop would ask for the same rows again and again.
    if (Slice.Rows == 0)
      break;
    Row += Slice.Rows;
  }
  // A stopped count is only part of the sum, so -1 replaces it. A count that ran to its end
  // without hits gives 0, which the strip does show.
  FFoundCells = Terminated() ? -1 : Sum;
  // Set after the count, so whoever sees Finished true also reads the final number from
  // FoundCells.
  FFinished = true;
  FGuiCalls->Queue([this] {
    if (OnTerminate)
      RaiseEvent(TEventHolds(FOwner, FGrid, nullptr, nullptr), OnTerminate, this);
  });
}

void TSearchResultThread::ReadSlice(Integer Row)
{
  // Filled locally and handed over at the end, even when there is no table or a stop was asked:
  // the worker is waiting, and an empty slice with 0 rows tells it to leave its loop.
  TSlice Slice;
  IMemTableEh* MT = FGrid->IntMemTable();
  if (MT && !Terminated()) {
    // A key for the search box stops the count (checked as the rows are
    // read): the text is likely to change.
    const Integer Count = MT->InstantReadRowCount();
    TDBGridSearchPanelEh* Panel = FGrid->SearchPanel();
    const bool CurrentColumnOnly = Panel->SearchScope() == gssCurrentColumnEh;
    const Integer Selected = FGrid->SelectedIndex();
    // The columns this count compares, with the record value each may be
    // read from directly.
    std::vector<TColumnEh*> Columns;
    std::vector<Integer> Direct;
    // A handler of the application is asked about all visible columns, whatever the scope.
    // Otherwise the current-column scope leaves just the selected one.
    for (TColumnEh* Column : CountedColumnsEh(FGrid))
      if (FGridDecides || !CurrentColumnOnly || Column->Index() == Selected) {
        Columns.push_back(Column);
        Direct.push_back(FGridDecides ? -1 : PlainTextValueIndexEh(Column));
      }
    // Records are read directly only while the view shows them as stored.
    auto* Table = dynamic_cast<TCustomMemTableEh*>(MT);
    // Any state but browse leaves View null, so the texts then come from the grid.
    TRecordsViewEh* View = Table && Table->State() == dsBrowse ? Table->RecordsView() : nullptr;
    // The row number is used as an index into the view. If the two counts differ, the same number
    // may mean different records, so every column goes back to the grid's text.
    if (!View || View->ViewItemsCount() != Count)
      std::fill(Direct.begin(), Direct.end(), -1);
    // One column that needs the grid is enough to make this false, and then each row is entered
    // for instant reading. Only when all columns are direct is that step saved.
    const bool AllDirect = std::all_of(Direct.begin(), Direct.end(), [](Integer I) { return I >= 0; });
    const auto Until = TCountClockEh::now() + SliceTimeEh;
    Integer R = Row;
    for (; R < Count && !Terminated(); ++R) {
      // Clock and key queue are looked at only now and then, as asking for each row would cost
      // more than reading it. The first look comes at offset 15, then every 16 rows (31, 47), or
      // every 1024 (1039, 2063) when rows are cheap to read. A slice cut short by time thus still
      // holds at least 15 rows, so 0 rows cannot come from the clock.
      if ((R - Row) % (AllDirect ? 1024 : 16) == 15) {
        if (TCountClockEh::now() > Until)
          break;
        if (KeyWaitingForFocusEh())
          Terminate();
      }
      TMemoryRecordEh* Rec = View && !Direct.empty() ? View->GetViewRecord(R) : nullptr;
      if (!AllDirect)
        MT->InstantReadEnter(R);
      // Leaves the row at the end of each pass, also when a cell's handler throws, so that enter
      // and leave stay paired.
      ScopeExit Leave([&] {
        if (!AllDirect)
          MT->InstantReadLeave();
      });
      for (std::size_t C = 0; C < Columns.size(); ++C) {
        if (FGridDecides) {
          bool Hit = false;
          FGrid->CheckCellHitSearchPanelData(Columns[C], Hit);
          Slice.Hits += Hit ? 1 : 0;
        } else if (Direct[C] >= 0 && Rec) {
          const Variant Value = Rec->Value(Direct[C]);
          // A null or empty value is passed on as an empty text.
          Slice.Texts.push_back(Value.IsNull() || Value.IsEmpty() ? String() : Value.AsString());
        } else {
          String Text;
          FGrid->GetSearchCellText(Columns[C], Text);
          Slice.Texts.push_back(std::move(Text));
        }
      }
    }
    // R stands on the first row not read: from row 400 to a break at 431 gives 31, and the worker
    // asks for row 431 next.
    Slice.Rows = R - Row;
    // Looked at once more for slices that ended before the next check in the loop, such as one of
    // ten rows.
    if (KeyWaitingForFocusEh())
      Terminate();
  }
  {
    std::lock_guard Hold(FLock);
    FSlice = std::move(Slice);
    FSliceDone = true;
  }
  FSliceReady.notify_all();
}

// ---------------------------------------------------------------------------
// TDBGridSearchPanelControlEh

TDBGridSearchPanelControlEh::TDBGridSearchPanelControlEh(TComponent* AOwner)
  : TSearchPanelControlEh(AOwner), FGrid(dynamic_cast<TCustomDBGridEh*>(AOwner))
{
  // Called from this constructor and not the base one, so any virtual call it makes reaches the
  // overrides of this class, with FGrid already set.
  InitItems();
}

TDBGridSearchPanelControlEh::~TDBGridSearchPanelControlEh()
{
  // The worker keeps plain pointers to this control and its grid, so it must have ended while both
  // are still whole.
  StopFoundInfo();
}

TDBGridSearchPanelEh* TDBGridSearchPanelControlEh::SearchPanel() const
{
  return FGrid ? FGrid->SearchPanel() : nullptr;
}

void TDBGridSearchPanelControlEh::StopFoundInfo()
{
  if (!FSearchResultThread)
    return;
  // Blocks the GUI thread until the worker has left its loop. The flag wakes a worker that waits
  // for a slice, so the delay is at most the comparing of the texts it already holds.
  FSearchResultThread->Terminate();
  FSearchResultThread->WaitFor();
  FSearchResultThread.reset();
}

void TDBGridSearchPanelControlEh::SetEditorTextInternal(const String& Text)
{
  FindEditor()->SetTextInternal(Text);
}

bool TDBGridSearchPanelControlEh::EditorFocused() { return FindEditor()->Focused(); }

bool TDBGridSearchPanelControlEh::EditorCanFocus() { return FindEditor()->CanFocus(); }

void TDBGridSearchPanelControlEh::FocusEditor() { FindEditor()->SetFocus(); }

Integer TDBGridSearchPanelControlEh::GetSearchInfoBoxWidth()
{
  if (FFoundCells < 0)
    return 0;
  // The canvas takes the control's font first, since the width depends on it. The number is
  // measured without the parentheses GetSearchInfoText may add, with the width of two zeros on
  // top: 42 gets the room of "42" and "00".
  TCanvas* C = Canvas();
  C->Font()->Assign(Font());
  return C->TextWidth(String::number(FFoundCells)) + 2 * C->TextWidth(QStringLiteral("0"));
}

bool TDBGridSearchPanelControlEh::CancelSearchFilterEnable() { return FGrid->SearchEditorMode(); }

TSearchPanelTextEditEh* TDBGridSearchPanelControlEh::CreateFindEditor()
{
  return new TDBGridSearchPanelTextEditEh(this);
}

bool TDBGridSearchPanelControlEh::GetMasterControlSearchEditMode() { return FGrid->SearchEditorMode(); }

String TDBGridSearchPanelControlEh::GetSearchInfoText()
{
  if (FFoundCells < 0)
    return String();
  const String Count = String::number(FFoundCells);
  // Parentheses mark a count still under way: "(42)" while rows are being read, "42" at the end.
  return FSearchResultFinished ? Count : QStringLiteral("(") + Count + QStringLiteral(")");
}

bool TDBGridSearchPanelControlEh::OptionsButtonVisible()
{
  return !SearchPanel()->OptionsPopupMenuItems().Empty();
}

bool TDBGridSearchPanelControlEh::MasterControlFilterEnabled() { return SearchPanel()->FilterEnabled(); }

void TDBGridSearchPanelControlEh::AcquireMasterControlFocus() { FGrid->AcquireFocus(); }

// The grid's behaviour object has no search options to offer here: the
// menu stays empty and is not shown.
void TDBGridSearchPanelControlEh::GetOptionsPopupMenu(TPopupMenu*& Menu)
{
  // The center's entries are shared and outlive every menu: they come out
  // before the base empties the menu, which frees what it holds.
  TMenuItem* Items = SearchPanelOptionsMenuEh()->Items();
  while (Items->Count() > 0)
    Items->Delete(Items->Count() - 1);
  inherited::GetOptionsPopupMenu(Menu);
  // Takes out what the base put in, so the menu ends with the center's entries alone, or empty
  // when the grid has no center.
  Menu->Items()->Clear();
  if (TDBGridEhCenter* Center = FGrid->Center())
    Center->BuildSearchPanelOptionsPopupMenu(FGrid, Menu);
}

void TDBGridSearchPanelControlEh::FindEditorUserChanged()
{
  inherited::FindEditorUserChanged();
  TDBGridSearchPanelEh* Panel = SearchPanel();
  if (Panel->OnSearchEditChange && !RaiseEvent(this, Panel->OnSearchEditChange, FGrid, FindEditor()))
    return;
  const String Text = FindEditor()->Text();
  // The panel gets the text first, because the count started below looks at SearchingText and not
  // at the editor.
  Panel->SetSearchingTextDirect(Text);
  const bool Filter = Panel->FilterEnabled() && Panel->FilterOnTyping();
  if (!Text.isEmpty()) {
    FindEditor()->Invalidate();
    if (Filter)
      MasterControlApplySearchFilter();
    MasterControlRestartFind();
  } else if (Filter) {
    ClearSearchFilter();
  }
  // Comes after the filter and the new find, so the count reads the rows as they now stand. An
  // emptied box ends here with -1, which clears the number.
  UpdateFoundInfo();
  FGrid->Invalidate();
}

void TDBGridSearchPanelControlEh::MasterControlApplySearchFilter() { FGrid->SetSearchFilter(FindEditor()->Text()); }

void TDBGridSearchPanelControlEh::MasterControlCancelSearchEditorMode()
{
  // Stored before ClearSearchFilter, which starts a new count from the panel's text.
  SearchPanel()->SetSearchingTextDirect(FindEditor()->Text());
  FGrid->SetSearchEditorMode(false);
  ClearSearchFilter();
  FGrid->Invalidate();
}

void TDBGridSearchPanelControlEh::MasterControlFindNext() { SearchPanel()->FindNext(); }

void TDBGridSearchPanelControlEh::MasterControlFindPrev() { SearchPanel()->FindPrev(); }

void TDBGridSearchPanelControlEh::MasterControlProcessFindEditorKeyDown(Word& Key, TShiftState Shift)
{
  RaiseEvent(FGrid ? FGrid->EventHolds(this) : TEventHolds(this), SearchPanel()->OnSearchEditKeyDown, FGrid, FindEditor(), Key, Shift);
}

void TDBGridSearchPanelControlEh::ProcessMasterControlSearchPanelFindEditorKeyPress(QChar& Key)
{
  RaiseEvent(FGrid ? FGrid->EventHolds(this) : TEventHolds(this), SearchPanel()->OnSearchEditKeyPress, FGrid, FindEditor(), Key);
}

void TDBGridSearchPanelControlEh::MasterControlProcessFindEditorKeyUp(Word& Key, TShiftState Shift)
{
  RaiseEvent(FGrid ? FGrid->EventHolds(this) : TEventHolds(this), SearchPanel()->OnSearchEditKeyUp, FGrid, FindEditor(), Key, Shift);
}

void TDBGridSearchPanelControlEh::MasterControlRestartFind() { SearchPanel()->RestartFind(0); }

void TDBGridSearchPanelControlEh::SetMasterControlSearchEditMode(bool Value) { FGrid->SetSearchEditorMode(Value); }

bool TDBGridSearchPanelControlEh::CanPerformSearchActionInMasterControl()
{
  return FGrid->DataLink()->Active();
}

TColor TDBGridSearchPanelControlEh::GetFindEditorBorderColor() { return FGrid->GridLineParams()->GetDarkColor(); }

TColor TDBGridSearchPanelControlEh::GetBorderColor() { return FGrid->GridLineParams()->GetDarkColor(); }

bool TDBGridSearchPanelControlEh::FilterOnTyping() { return SearchPanel()->FilterOnTyping(); }

bool TDBGridSearchPanelControlEh::FilterEnabled() { return SearchPanel()->FilterEnabled(); }

void TDBGridSearchPanelControlEh::ClearSearchFilter()
{
  FGrid->ResetSearchFilter();
  UpdateFoundInfo();
}

void TDBGridSearchPanelControlEh::GetPaintColors(TColor& FromColor, TColor& ToColor)
{
  FromColor = FGrid->Color();
  ToColor = FGrid->FixedColor();
  if (FindEditor()->Focused()) {
    // Filled evenly in a light tint of the selection colour.
    FromColor = MixColorsByFactorEh(FGrid->Color(), clHighlight, 40);
    ToColor = FromColor;
  }
}

// Col counts visible columns only: with the second of three columns hidden, Col 1 is the third. A
// Col out of range or a missing table gives 0, but Row is not checked, so the caller keeps it
// below InstantReadRowCount.
Integer TDBGridSearchPanelControlEh::GetHitCountAt(Integer Row, Integer Col)
{
  IMemTableEh* MT = FGrid->IntMemTable();
  const std::vector<TColumnEh*> Columns = CountedColumnsEh(FGrid);
  if (!MT || Col < 0 || Col >= Integer(Columns.size()))
    return 0;
  MT->InstantReadEnter(Row);
  ScopeExit Leave([&] { MT->InstantReadLeave(); });
  bool Hit = false;
  FGrid->CheckCellHitSearchPanelData(Columns[std::size_t(Col)], Hit);
  return Hit ? 1 : 0;
}

// Counts at once on the calling thread, one GetHitCountAt for each cell: 100 rows of 3 columns
// make 300 calls, during which the GUI stands still. It does not end a running worker;
// UpdateFoundInfoInThread does that before it comes here.
void TDBGridSearchPanelControlEh::UpdateFoundInfoNoThread()
{
  IMemTableEh* MT = FGrid->IntMemTable();
  if (!MT)
    return;
  if (SearchPanel()->SearchingText().isEmpty()) {
    // No search text means no count, and -1 gives the info box no width and no text.
    FFoundCells = -1;
  } else {
    Integer Sum = 0;
    const Integer Rows = MT->InstantReadRowCount();
    const Integer Cols = Integer(CountedColumnsEh(FGrid).size());
    for (Integer R = 0; R < Rows; ++R)
      for (Integer C = 0; C < Cols; ++C)
        Sum += GetHitCountAt(R, C);
    FFoundCells = Sum;
  }
  FSearchResultFinished = true;
  RealignControls();
  FindButton(gnfbSearchInfoBoxEh)->Invalidate();
  FGrid->Invalidate();
}

void TDBGridSearchPanelControlEh::UpdateFoundInfoInThread()
{
  // The old worker goes first: it compares with the earlier search text, and its number must not
  // mix with the new one.
  StopFoundInfo();
  if (SearchPanel()->SearchingText().isEmpty()) {
    UpdateFoundInfoNoThread();
    return;
  }
  if (!FGrid->IntMemTable())
    return;
  // FFoundCells is kept, so an earlier 42 reads "(42)" until the new count reports its first
  // number.
  FSearchResultFinished = false;
  FSearchResultThread = std::make_unique<TSearchResultThread>(this, FGrid);
  FSearchResultThread->OnTerminate = [this](TSearchResultThread* Sender) { SearchResultThreadTerminated(Sender); };
  FSearchResultThread->FOnUpdateHitCount = [this](TSearchResultThread* Sender) {
    SearchResultThreadUpdateHitCount(Sender);
  };
  FSearchResultThread->Start();
}

void TDBGridSearchPanelControlEh::SearchResultThreadUpdateHitCount(TSearchResultThread* Sender)
{
  FFoundCells = Sender->FoundCells();
  RealignControls();
  FindButton(gnfbSearchInfoBoxEh)->Invalidate();
}

void TDBGridSearchPanelControlEh::SearchResultThreadTerminated(TSearchResultThread* Sender)
{
  FFoundCells = Sender->FoundCells();
  // A stopped count shows nothing, and FSearchResultFinished stays false because no total was
  // reached.
  if (FFoundCells == -1) {
    RealignControls();
    FindButton(gnfbSearchInfoBoxEh)->Invalidate();
    return;
  }
  FSearchResultFinished = true;
  RealignControls();
  FindButton(gnfbSearchInfoBoxEh)->Invalidate();
}

// ---------------------------------------------------------------------------

IDBGridSearchPanelControlEh* CreateDBGridSearchPanelControlEh(TCustomDBGridEh* Grid)
{
  auto* Control = new TDBGridSearchPanelControlEh(Grid);
  // Hidden before it gets its parent, so it does not appear in the grid until it is made visible.
  Control->SetVisible(false);
  Control->SetParent(Grid);
  return Control;
}

void RegisterSearchPanelsEhClasses()
{
  // Hands the grid library the function that makes this control, so the grid needs no direct link
  // to this class.
  DBGridEhSearchPanelControlProc = CreateDBGridSearchPanelControlEh;
}
