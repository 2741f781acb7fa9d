// DBGridEhSearchPanel.h: a data grid's search panel settings and state, the
// interface through which the grid drives its search panel control (made by
// the grid tools), and the text rule by which a cell holds the search text.
#pragma once

#include "gridlib/foundation/ToolCtrlsEh.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Menus.h"

#include <functional>
#include <vector>

class TCustomDBGridEh;
class TColumnEh;
class TCustomDBComboBoxEh;
class TMemTableFilterItemEh;

// Where a search panel lives.
enum TSearchPanelLocationEh { splGridTopEh, splHorzScrollBarExtraPanelEh, splExternal };

enum TDBGridSearchPanelScopeEh { gssCurrentColumnEh, gssEntireGridEh };
enum TDBGridSearchPanelOptionMenuItemEh { gsmuSearchScopesEh, gsmuCaseSensitiveEh, gsmuWholeWordsEh, gsmuBeginsWithEh };
using TDBGridSearchPanelOptionsMenuItemsEh = TSet<TDBGridSearchPanelOptionMenuItemEh>;

using TGridSearchPanelCheckColumnValueAcceptEventEh =
  std::function<void(TCustomDBGridEh* Grid, TColumnEh* Column, bool& Accept)>;
using TDBGridGetHighlightStringsEventEh =
  std::function<void(TCustomDBGridEh* Grid, TColumnEh* Column, std::vector<String>& Strings)>;
using TGridSearchEditChangeEventEh = std::function<void(TCustomDBGridEh* Grid, TCustomDBComboBoxEh* SearchEdit)>;
using TGridSearchEditKeyEventEh =
  std::function<void(TCustomDBGridEh* Grid, TCustomDBComboBoxEh* SearchEdit, Word& Key, TShiftState Shift)>;
using TGridSearchEditKeyPressEventEh =
  std::function<void(TCustomDBGridEh* Grid, TCustomDBComboBoxEh* SearchEdit, QChar& Key)>;

// How a cell's text is tested against the search text. A plain value, so a
// counting thread can hold its own copy.
struct TSearchPanelMatchEh {
  String Text;                 // upper-cased unless CaseSensitive
  bool CaseSensitive = false;
  bool WholeWords = false;
  bool BeginsWith = false;
  // Built from the typed text; the cell texts are tested with Hits.
  static TSearchPanelMatchEh Make(const String& SearchText, bool CaseSensitive, bool WholeWords, bool BeginsWith);
  bool Hits(const String& CellText) const;
  // Where the text stands in CellText (0-based), for highlighting.
  std::vector<Integer> HitPositions(const String& CellText) const;
};

// What the grid asks of its search panel control; the grid tools make the
// control (DBGridEhSearchPanelControlProc) and the grid owns it.
class IDBGridSearchPanelControlEh {
public:
  virtual ~IDBGridSearchPanelControlEh() = default;
  virtual TCustomControl* PanelControl() = 0;
  virtual Integer CalcAutoHeight() = 0;
  virtual void SetPanelLocation(TSearchPanelLocationEh Value) = 0;
  // Puts Text into the search box without a user change; empty shows the
  // box's prompt.
  virtual void SetEditorTextInternal(const String& Text) = 0;
  virtual bool EditorFocused() = 0;
  virtual bool EditorCanFocus() = 0;
  virtual void FocusEditor() = 0;
  virtual void ResetVisibleControls() = 0;
  // The hit count again (the data or the settings changed).
  virtual void UpdateFoundInfo() = 0;
  // Stops a running count and waits for it.
  virtual void StopFoundInfo() = 0;
};

using TDBGridEhSearchPanelControlProcEh = std::function<IDBGridSearchPanelControlEh*(TCustomDBGridEh* Grid)>;
// Set by the grid tools; without it a grid has no search panel control.
extern TDBGridEhSearchPanelControlProcEh DBGridEhSearchPanelControlProc;

// The settings and state of a data grid's search panel.
class TDBGridSearchPanelEh : public TPersistent {
  VELMORA_CLASS(TDBGridSearchPanelEh)
  using inherited = TPersistent;
public:
  explicit TDBGridSearchPanelEh(TCustomDBGridEh* AGrid);
  TCustomDBGridEh* Grid() const { return FGrid; }
  void Assign(TPersistent* Source) override;

  bool Active() const;
  void SetActive(bool Value);
  bool CaseSensitive() const { return FCaseSensitive; }
  void SetCaseSensitive(bool Value);
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value);
  bool FilterEnabled() const { return FFilterEnabled; }
  void SetFilterEnabled(bool Value);
  bool FilterOnTyping() const { return FFilterOnTyping; }
  void SetFilterOnTyping(bool Value) { FFilterOnTyping = Value; }
  Integer FoundColumnIndex() const { return FFoundColumnIndex; }
  void SetFoundColumnIndex(Integer Value);
  TSearchPanelLocationEh Location() const { return FLocation; }
  void SetLocation(TSearchPanelLocationEh Value);
  TDBGridSearchPanelOptionsMenuItemsEh OptionsPopupMenuItems() const { return FOptionsPopupMenuItems; }
  void SetOptionsPopupMenuItems(TDBGridSearchPanelOptionsMenuItemsEh Value);
  bool PersistentShowing() const { return FPersistentShowing; }
  void SetPersistentShowing(bool Value);
  const String& SearchingText() const { return FSearchingText; }
  void SetSearchingText(const String& Value);
  // The text as typed, stored without any of the setter's effects.
  void SetSearchingTextDirect(const String& Value) { FSearchingText = Value; }
  TDBGridSearchPanelScopeEh SearchScope() const { return FSearchScope; }
  void SetSearchScope(TDBGridSearchPanelScopeEh Value);
  TShortCut ShortCut() const { return FShortCut; }
  void SetShortCut(TShortCut Value) { FShortCut = Value; }
  bool CellBeginsWithMode() const { return FCellBeginsWithMode; }
  void SetCellBeginsWithMode(bool Value);
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  bool WholeWords() const { return FWholeWords; }
  void SetWholeWords(bool Value);

  virtual TColor GetHitHighlightColor() { return TColor(RGB(255, 255, 150)); }
  virtual TColor GetCurrentCellHitHighlightColor() { return TColor(RGB(253, 150, 87)); }
  virtual bool IsShortCutStored() const;

  bool FindNext();
  bool FindPrev();
  bool RestartFind(Cardinal TimeOut);
  Integer InGridVertCaptureSize();
  bool IsSearchEditorFocused();
  void SetSearchEditorActive(bool Value);
  void ApplySearchFilter();
  void CancelSearchFilter();
  // The matching rule of the settings as they are now.
  TSearchPanelMatchEh Match() const;

  TGridSearchPanelCheckColumnValueAcceptEventEh OnCheckCellHitSearch;
  TDBGridGetHighlightStringsEventEh OnGetHighlightStrings;
  TGridSearchEditChangeEventEh OnSearchEditChange;
  TGridSearchEditKeyEventEh OnSearchEditKeyDown;
  TGridSearchEditKeyPressEventEh OnSearchEditKeyPress;
  TGridSearchEditKeyEventEh OnSearchEditKeyUp;

  static void RegisterClass();

private:
  friend class TCustomDBGridEh;
  bool Find(TLocateTextDirectionEh Direction, Cardinal TimeOut);
  void Repaint();

  bool FActive = false;
  bool FCaseSensitive = false;
  bool FEnabled = false;
  bool FFilterEnabled = true;
  bool FFilterOnTyping = false;
  Integer FFoundColumnIndex = 0;
  TCustomDBGridEh* FGrid;
  TSearchPanelLocationEh FLocation = splGridTopEh;
  TDBGridSearchPanelOptionsMenuItemsEh FOptionsPopupMenuItems{gsmuSearchScopesEh, gsmuCaseSensitiveEh,
                                                            gsmuWholeWordsEh, gsmuBeginsWithEh};
  bool FPersistentShowing = true;
  String FSearchingText;
  TDBGridSearchPanelScopeEh FSearchScope = gssEntireGridEh;
  TShortCut FShortCut;
  bool FCellBeginsWithMode = false;
  bool FVisible = false;
  bool FWholeWords = false;
};
