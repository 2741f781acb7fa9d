// DBGridEhSearchPanelControl.h: the data grid's search strip bound to one
// grid and its search settings, with the count of the cells that hold the
// search text, made on a worker thread while the user goes on typing.
#pragma once

#include "gridlib/tools/SearchPanelsEh.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class TCustomDBGridEh;
class TDBGridSearchPanelControlEh;
class TMainThreadCalls;

class TDBGridSearchPanelTextEditEh : public TSearchPanelTextEditEh {
  VELMORA_CLASS(TDBGridSearchPanelTextEditEh)
public:
  using TSearchPanelTextEditEh::TSearchPanelTextEditEh;
};

// Counts the cells that hold the search text. The grid and its memory table
// are read only on the GUI thread, a slice of rows at a time, as texts; the
// worker compares them, so the GUI stays free between slices. The worker
// and the GUI share the slice, the stop flag and the count, each under the
// lock or atomic.
class TSearchResultThread {
public:
  TSearchResultThread(TDBGridSearchPanelControlEh* AOwner, TCustomDBGridEh* AGrid);
  ~TSearchResultThread();
  TSearchResultThread(const TSearchResultThread&) = delete;
  TSearchResultThread& operator=(const TSearchResultThread&) = delete;

  void Start();
  // Asks the worker to stop; it looks after every slice.
  void Terminate();
  bool Terminated() const { return FTerminated.load(); }
  void WaitFor();
  // The cells with a hit so far, final once finished; -1 while none (or
  // stopped).
  Integer FoundCells() const { return FFoundCells.load(); }
  bool Finished() const { return FFinished.load(); }
  Integer RowCount() const { return FRowCount; }

  // Notifications on the GUI thread: an interim count, and the end.
  std::function<void(TSearchResultThread* Sender)> FOnUpdateHitCount;
  std::function<void(TSearchResultThread* Sender)> OnTerminate;

private:
  struct TSlice {
    std::vector<String> Texts;   // cells to compare
    Integer Hits = 0;            // cells the grid's own test already decided
    Integer Rows = 0;            // rows read; 0: nothing more to read
  };
  void Execute();
  // GUI thread: reads the rows from Row on into the slice.
  void ReadSlice(Integer Row);
  bool WaitForSlice(TSlice& Slice);

  TDBGridSearchPanelControlEh* FOwner;
  TCustomDBGridEh* FGrid;
  Integer FColCount = 0;
  Integer FRowCount = 0;
  TSearchPanelMatchEh FMatch;    // the worker's own copy
  bool FGridDecides = false;     // an application test: the grid counts
  std::atomic<bool> FTerminated{false};
  std::atomic<bool> FFinished{false};
  std::atomic<Integer> FFoundCells{-1};
  std::mutex FLock;
  std::condition_variable FSliceReady;
  bool FSliceDone = false;       // under FLock
  TSlice FSlice;                 // under FLock
  std::unique_ptr<TMainThreadCalls> FGuiCalls;
  std::thread FThread;
};

class TDBGridSearchPanelControlEh : public TSearchPanelControlEh, public IDBGridSearchPanelControlEh {
  VELMORA_CLASS(TDBGridSearchPanelControlEh)
  using inherited = TSearchPanelControlEh;
public:
  explicit TDBGridSearchPanelControlEh(TComponent* AOwner);
  ~TDBGridSearchPanelControlEh() override;

  TCustomDBGridEh* Grid() const { return FGrid; }
  TDBGridSearchPanelEh* SearchPanel() const;
  Integer FoundCells() const { return FFoundCells; }
  bool SearchResultFinished() const { return FSearchResultFinished; }
  // The thread of the running or last count; nil when none.
  TSearchResultThread* SearchResultThread() const { return FSearchResultThread.get(); }

  void UpdateFoundInfo() override { UpdateFoundInfoInThread(); }
  void UpdateFoundInfoInThread();
  void UpdateFoundInfoNoThread();

  // IDBGridSearchPanelControlEh.
  TCustomControl* PanelControl() override { return this; }
  Integer CalcAutoHeight() override { return inherited::CalcAutoHeight(); }
  void SetPanelLocation(TSearchPanelLocationEh Value) override { SetLocation(Value); }
  void SetEditorTextInternal(const String& Text) override;
  bool EditorFocused() override;
  bool EditorCanFocus() override;
  void FocusEditor() override;
  void ResetVisibleControls() override { inherited::ResetVisibleControls(); }
  void StopFoundInfo() override;

  // The search panel operations against the grid.
  Integer GetSearchInfoBoxWidth() override;
  bool CancelSearchFilterEnable() override;
  TSearchPanelTextEditEh* CreateFindEditor() override;
  bool GetMasterControlSearchEditMode() override;
  String GetSearchInfoText() override;
  bool OptionsButtonVisible() override;
  bool MasterControlFilterEnabled() override;
  void AcquireMasterControlFocus() override;
  void GetOptionsPopupMenu(TPopupMenu*& Menu) override;
  void FindEditorUserChanged() override;
  void MasterControlApplySearchFilter() override;
  void MasterControlCancelSearchEditorMode() override;
  void MasterControlFindNext() override;
  void MasterControlFindPrev() override;
  void MasterControlProcessFindEditorKeyDown(Word& Key, TShiftState Shift) override;
  void ProcessMasterControlSearchPanelFindEditorKeyPress(QChar& Key) override;
  void MasterControlProcessFindEditorKeyUp(Word& Key, TShiftState Shift) override;
  void MasterControlRestartFind() override;
  void SetMasterControlSearchEditMode(bool Value) override;
  bool CanPerformSearchActionInMasterControl() override;
  TColor GetFindEditorBorderColor() override;
  TColor GetBorderColor() override;
  bool FilterOnTyping() override;
  bool FilterEnabled() override;
  void ClearSearchFilter() override;
  void GetPaintColors(TColor& FromColor, TColor& ToColor) override;

  virtual void SearchResultThreadTerminated(TSearchResultThread* Sender);
  virtual void SearchResultThreadUpdateHitCount(TSearchResultThread* Sender);
  // 1 when the grid's cell (Row, visible column Col) holds the text.
  virtual Integer GetHitCountAt(Integer Row, Integer Col);

private:
  TCustomDBGridEh* FGrid;
  Integer FFoundCells = -1;
  std::unique_ptr<TSearchResultThread> FSearchResultThread;
  bool FSearchResultFinished = true;
};

// Makes the search panel control of a grid (the grid's
// DBGridEhSearchPanelControlProc).
IDBGridSearchPanelControlEh* CreateDBGridSearchPanelControlEh(TCustomDBGridEh* Grid);

void RegisterSearchPanelsEhClasses();
