// DBGridEh.h: the data-aware grid TDBGridEh: field columns with titles and
// sort markers, the indicator column, the title, indicator and footer
// parameters, its layout in rows of records and the painting of its cells.
#pragma once

#include "gridlib/axisgrid/DBAxisGridsEh.h"
#include "gridlib/axisgrid/DBLookupUtilsEh.h"
#include "gridlib/dbgrid/DBGridEhFilterRow.h"
#include "gridlib/dbgrid/DBGridEhGrouping.h"
#include "gridlib/dbgrid/DBGridEhSearchPanel.h"
#include "gridlib/dbgrid/DBGridEhSumList.h"  // IWYU pragma: export
#include "gridlib/foundation/PropFilerEh.h"

#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Menus.h"
#include "platform/rtl/ScopeExit.h"

#include <utility>
#include <vector>

class TCustomDBGridEh;
class TColumnEh;
class TCustomIniFile;
class TRegIniFile;
class TSettingsKeeperEh;
class TDBGridColumnsEh;
struct TThemedElementDetails;

// Decides a text search's hit for the current record's cell of Column
// instead of the text comparison.
using TCheckColumnValueAcceptEventEh = std::function<void(TColumnEh* Column, bool& Found)>;

// ---------------------------------------------------------------------------
// Option sets, in their stored order.

enum TDBGridOption {
  dgEditing, dgAlwaysShowEditor, dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs,
  dgRowSelect, dgAlwaysShowSelection, dgConfirmDelete, dgCancelOnExit, dgMultiSelect
};
using TDBGridOptions = TSet<TDBGridOption>;

enum TDBGridEhOption {
  dghFixed3D, dghFrozen3D, dghFooter3D, dghData3D, dghResizeWholeRightPart, dghHighlightFocus,
  dghClearSelection, dghFitRowHeightToText, dghAutoSortMarking, dghMultiSortMarking, dghEnterAsTab,
  dghTraceColSizing, dghIncSearch, dghPreferIncSearch, dghRowHighlight, dghDblClickOptimizeColWidth,
  dghDialogFind, dghRecordMoving, dghShowRecNo, dghColumnResize, dghColumnMove, dghAutoFitRowHeight,
  dghHotTrack, dghExtendVertLines
};
using TDBGridEhOptions = TSet<TDBGridEhOption>;

enum TDBGridEhIndicatorOption { gioShowRowIndicatorEh, gioShowRecNoEh, gioShowRowselCheckboxesEh };
using TDBGridEhIndicatorOptions = TSet<TDBGridEhIndicatorOption>;

enum TDBGridEhSelectionType { gstRecordBookmarks, gstRectangle, gstColumns, gstAll, gstNon };
using TDBGridEhAllowedSelections = TSet<TDBGridEhSelectionType>;

enum TGridEditActionEh { geaCutEh, geaCopyEh, geaPasteEh, geaDeleteEh, geaSelectAllEh };
using TGridEditActionsEh = TSet<TGridEditActionEh>;

enum TEditButtonsShowOptionEh {
  sebShowOnlyForCurCellEh, sebShowOnlyForCurRowEh, sebShowOnlyWhenGridActiveEh, sebShowOnlyWhenDataEditingEh
};
using TEditButtonsShowOptionsEh = TSet<TEditButtonsShowOptionEh>;

enum TGridCellFillStyleEh { cfstDefaultEh, cfstThemedEh, cfstSolidEh, cfstGradientEh };

enum TDBGridEhState {
  dgsNormal, dgsRowSelecting, dgsColSelecting, dgsRectSelecting, dgsPosTracing, dgsTitleDown, dgsColSizing,
  dgsRowMoving, dgsTitleFilterButtonDown, dgsGroupPanelTitleMoving, dgsGroupPanelTitleDown
};

// Where a grid cell lies: its column and row areas and its place inside them.
enum THorzCellAreaTypeEh { hctIndicatorEh, hctDataEh };
enum TVertCellAreaTypeEh { vctTitleEh, vctSubTitleEh, vctDataEh, vctAboveFooterEh, vctFooterEh };
struct TCellAreaTypeEh {
  THorzCellAreaTypeEh HorzType = hctDataEh;
  TVertCellAreaTypeEh VertType = vctDataEh;
  bool operator==(const TCellAreaTypeEh&) const = default;
};

using TGetCellEhParamsEvent =
  std::function<void(TObject* Sender, TColumnEh* Column, TFont* AFont, TColor& Background, TGridDrawState State)>;
using TTitleEhClickEvent = std::function<void(TColumnEh* Column)>;
using TDBGridEhCellClickEvent = std::function<void(TColumnEh* Column)>;
using TTitleEhBtnClickEvent = std::function<void(TObject* Sender, Integer ACol, TColumnEh* Column)>;
using TDBGridEhColumnMovedEvent = std::function<void(TObject* Sender, Integer FromIndex, Integer ToIndex)>;
// Whether a title may act as a button; Enabled arrives holding the title's own answer.
using TDBGridEhCheckButtonEvent =
  std::function<void(TObject* Sender, Integer ACol, TColumnEh* Column, bool& Enabled)>;
using TDBGridEhGetFooterParamsEvent =
  std::function<void(TObject* Sender, Integer DataCol, Integer Row, TColumnEh* Column, TFont* AFont,
                     TColor& Background, TAlignment& Alignment, TGridDrawState State, String& Text)>;
using TDBGridEhDrawFooterCellEvent = std::function<void(TObject* Sender, Integer DataCol, Integer Row,
                                                        TColumnEh* Column, const TRect& Rect, TGridDrawState State)>;
// Records the grid's cell drawing as it happens: the area and the cell.
using TDBGridEhDrawColumnCellEvent =
  std::function<void(TObject* Sender, const TRect& Rect, Integer DataCol, TColumnEh* Column, TGridDrawState State)>;
// The data cell drawn by default columns (made from the dataset's fields).
using TDBGridEhDrawDataCellEvent =
  std::function<void(TObject* Sender, const TRect& Rect, TField* Field, TGridDrawState State)>;
// Draws a data cell instead of the default; Processed stops the default.
using TDBGridEhAdvDrawDataCellEvent =
  std::function<void(TCustomDBGridEh* Sender, TGridCoord Cell, TGridCoord AreaCell, TColumnEh* Column,
                     const TRect& AreaRect, TAxisColCellParamsEh*& Params, bool& Processed)>;
// A title's look as a button: asked before and after the behaviour object.
using TDBGridEhGetBtnParamsEvent =
  std::function<void(TObject* Sender, TColumnEh* Column, bool Down, TSortMarkerEh& SortMarker,
                     TColor& Background, TFont* AFont)>;
// The hint of a data cell: Params may be changed; Processed stops the default.
using TDBGridEhDataHintParams = TDBAxisGridDataHintParamsEh;
using TDBGridEhDataHintShowEvent =
  std::function<void(TCustomDBGridEh* Sender, TPoint CursorPos, TGridCoord Cell, TPoint InCellCursorPos,
                     TColumnEh* Column, TDBGridEhDataHintParams& Params, bool& Processed)>;
// The pause before a cell's hint shows.
using TDBGridEhHintShowPauseEvent =
  std::function<void(TCustomDBGridEh* Sender, TPoint CursorPos, TGridCoord Cell, TPoint InCellCursorPos,
                     TColumnEh* Column, Integer& HintPause, bool& Processed)>;
// Whether the value in a column's editor counts as missing; the editor is
// the Sender and DrawState may be changed.
// Turns a cell's text into the value a hidden-duplicates column compares.
using TColumnEhGetHideDuplicatesValueEvent =
  std::function<void(TCustomDBGridEh* Grid, TColumnEh* Column, Variant& Value)>;
using TOnColumnCheckDrawRequiredStateEventEh =
  std::function<void(TObject* Sender, const String& Text, bool& DrawState)>;
// A column's say in the key and key text of its group level.
using TDBGridEhColumnGroupGetKeyValueEvent =
  std::function<void(TCustomDBGridEh* Grid, TColumnEh* Column, Variant& KeyValue)>;
using TDBGridEhDataGroupGetKeyValueAsTextEvent = std::function<void(
  TCustomDBGridEh* Sender, TGroupDataTreeNodeEh* GroupDataTreeNode, const Variant& KeyValue, String& KeyValueAsText)>;

// --- The column's own names of the events it shares with the grid and the bar.
using TDBGridEhAdvDrawColumnDataEvent = TDBGridEhAdvDrawDataCellEvent;
using TDBGridColumnNotifyEventEh = TAxisBarNotifyEventEh;
using TDBGridCloseDropDownFormEventEh = TDBAxisGridCloseDropDownFormEventEh;
using TDBGridShowDropDownFormEventEh = TDBAxisGridShowDropDownFormEventEh;
using TGetColCellParamsEventEh = TGetCellEhParamsEvent;
// The events of a lookup column's drop-down grid, set through the column.
using TDBGridEhDropDownBoxCheckTitleEhBtnEvent = TDBGridEhCheckButtonEvent;
using TDBGridEhDropDownBoxDrawColumnEhCellEvent = TDBGridEhDrawColumnCellEvent;
using TDBGridEhDropDownBoxGetCellEhParamsEvent = TGetCellEhParamsEvent;
using TDBGridEhDropDownBoxTitleEhClickEvent = TTitleEhBtnClickEvent;
// Filters the drop-down's list by the typed text instead of the default.
using TDBGridEhDropDownBoxDBGridSimpleTextApplyFilterEh =
  std::function<void(TCustomDBGridEh* Grid, TColumnEh* Column, const String& FilterText,
                     TLSAutoFilterTypeEh Operation, const String& FieldName, TDataSet* DataSet)>;
// The values offered by a column's filter list; Processed keeps the default away.
using TDBGridEhFillSTFilterListValuesEvent =
  std::function<void(TObject* Sender, TColumnEh* Column, TStrings* Items, bool& Processed)>;
// --- End of the column's event names.

#include "gridlib/dbgrid/DBGridEhColumns.h"  // IWYU pragma: export

#include "gridlib/dbgrid/DBGridEhParams.h"  // IWYU pragma: export

#include "gridlib/dbgrid/DBGridEhPanels.h"  // IWYU pragma: export

// ---------------------------------------------------------------------------
// Multi-level titles: captions written "Top|Middle|Bottom" form a header tree
// in which neighbouring columns share the cells of their common parts.

enum TDBGridMultiTitleNodeTypeEh { gmtnSuperTitleEh, gmtnColumnTitleEh, gmtnRootEh };

// The settings of a super-title cell; it has none of its own yet.
class TSuperTitleEh : public TPersistent {
  VELMORA_CLASS(TSuperTitleEh)
};

class TDBGridMultiTitleNodeEh : public TBaseTreeNodeEh {
  VELMORA_CLASS(TDBGridMultiTitleNodeEh)
public:
  TDBGridMultiTitleNodeEh() = default;
  // Gives a node just made its text and size.
  void CreateText(const String& AText, Integer AHeight, Integer AWidth);
  TDBGridMultiTitleNodeEh* GetItem(Integer Index) const
  {
    return static_cast<TDBGridMultiTitleNodeEh*>(TBaseTreeNodeEh::GetItem(Index));
  }
  Integer GetLevel() const { return Level(); }
  TDBGridMultiTitleNodeEh* GetParent() const { return static_cast<TDBGridMultiTitleNodeEh*>(Parent()); }
  TDBGridMultiTitleNodeEh* GetFirstChild() const { return Count() > 0 ? GetItem(0) : nullptr; }
  // Wraps: after the last child comes the first one again.
  TDBGridMultiTitleNodeEh* GetNextSibling() const;

  TSuperTitleEh* FSuperTitle = nullptr;   // never set by the tree
  TColumnEh* FColumn = nullptr;           // a leaf's column
  TDBGridMultiTitleNodeTypeEh FNodeType = gmtnSuperTitleEh;
  bool FDrawn = false;                    // painted in the current pass
  Integer FHeight = 0;                    // a leaf's reaches the title's bottom
  Integer FHeightPrn = 0;                 // the print services' own
  Integer FWidth = 0;
  Integer FWidthPrn = 0;
  Integer FWIndent = 0;                   // room of the sort marker and filter button
  Integer VLineWidth = 0;                 // of the line drawn after the cell
};

// A data column's leaf in the header tree.
struct TDBGridMultiTitleLeafEh {
  TColumnEh* FColumn = nullptr;
  TDBGridMultiTitleNodeEh* FLeaf = nullptr;
};

class TDBGridMultiTitleTreeListEh : public TTreeListEh {
  VELMORA_CLASS(TDBGridMultiTitleTreeListEh)
public:
  explicit TDBGridMultiTitleTreeListEh(TTreeNodeClassEh ItemClass = &CreateTreeNodeEh<TDBGridMultiTitleNodeEh>);
  TDBGridMultiTitleNodeEh* Root() const { return static_cast<TDBGridMultiTitleNodeEh*>(TTreeListEh::Root()); }
  // A node of the tree, not yet linked.
  TDBGridMultiTitleNodeEh* CreateChild(const String& AText, Integer AHeight, Integer AWidth);
  TDBGridMultiTitleNodeEh* Add(TDBGridMultiTitleNodeEh* AAfter, const String& AText, Integer AHeight,
                               Integer AWidth);
  TDBGridMultiTitleNodeEh* AddChild(TDBGridMultiTitleNodeEh* ANode, const String& AText, Integer AHeight,
                                    Integer AWidth, TNodeAttachModeEh Mode);
  Integer GetDepth(const TDBGridMultiTitleNodeEh* ANode) const { return ANode->GetLevel(); }
  // Moves the siblings AFrom..ATo under a new super-title placed after ATo.
  TDBGridMultiTitleNodeEh* Union(TDBGridMultiTitleNodeEh* AFrom, TDBGridMultiTitleNodeEh* ATo, const String& AText,
                                 Integer AHeight);
  // One leaf per column of the grid, joined under super-titles by the
  // leading parts of their captions; the grid's leaf records follow.
  void CreateFieldTree(TCustomDBGridEh* AAxisGrid);
  void ClearDrawn() { ClearDrawn(Root()); }
  // The nodes as "A{B,C},D", for reading the tree at a glance.
  String Outline() const { return Outline(Root()); }

private:
  // Joins runs of neighbouring sibling leaves whose captions start with
  // the same part, pass after pass, until nothing changes.
  void SplitCaptions(const std::vector<TDBGridMultiTitleLeafEh>& Leaves);
  static void ClearDrawn(TDBGridMultiTitleNodeEh* Node);
  static String Outline(const TDBGridMultiTitleNodeEh* Node);
};

// ---------------------------------------------------------------------------
// Cell popup menus.

// An item the grid adds to a menu: its grid and the object it acts on.
class TDBGridEhMenuItem : public TMenuItemEh {
  VELMORA_CLASS(TDBGridEhMenuItem)
public:
  explicit TDBGridEhMenuItem(TComponent* AOwner);
  TCustomDBGridEh* Grid = nullptr;
  TObject* TagObject = nullptr;
};

// Where a popup was asked for: the point, the cell and its area.
struct TDBGridEhCellPopupInfo {
  TPoint MousePos;
  TGridCoord Cell{-1, -1};
  TPoint InCellMousePos{-1, -1};
  TCellAreaTypeEh AreaType;
  TGridCoord AreaCell{-1, -1};
  TColumnEh* Column = nullptr;
  TGroupDataTreeNodeEh* GroupDataNode = nullptr;
};

class TDBGridEhPopupMenuParams : public TPersistent {
  VELMORA_CLASS(TDBGridEhPopupMenuParams)
public:
  void Assign(TPersistent* Source) override;
  // The chosen menu copied into the process's menu and completed there.
  bool BuildMenuOnPopup() const { return FBuildMenuOnPopup; }
  void SetBuildMenuOnPopup(bool Value) { FBuildMenuOnPopup = Value; }
  bool UseIndicatorMenu() const { return FUseIndicatorMenu; }
  void SetUseIndicatorMenu(bool Value) { FUseIndicatorMenu = Value; }
  // Kept with the layout; the menus are built without it.
  bool UseGlobalMenu() const { return FUseGlobalMenu; }
  void SetUseGlobalMenu(bool Value) { FUseGlobalMenu = Value; }

private:
  bool FBuildMenuOnPopup = false;
  bool FUseGlobalMenu = false;
  bool FUseIndicatorMenu = false;
};

using TDBGridEhContextPopupEvent = TContextPopupEvent;
using TDBGridEhBuildIndicatorTitleMenu = std::function<void(TCustomDBGridEh* Grid, TPopupMenu*& PopupMenu)>;

// Copies each item (and its sub-items) of Source to Target from IndexOffset
// on, then a separator when asked; nothing is added when a copy fails.
void CopyPopupMenuItemsEh(TMenu* Source, TMenu* Target, Integer IndexOffset, bool AddSeparator);
void CopyMenuItemPropsEh(TMenuItem* Source, TMenuItem* Target);
// The one menu every grid fills for a popup when it builds its menus.
TPopupMenuEh* DBGridEhGlobalPopupMenu();
// The process's menu of the indicator title, built anew for each popup.
TPopupMenuEh* DBGridEhIndicatorTitlePopupMenu();

#include "gridlib/dbgrid/DBGridEhStyle.h"  // IWYU pragma: export

// An item of the indicator title's menu that shows or hides a column.
class TColumnEhMenuItem : public TDBGridEhMenuItem {
  VELMORA_CLASS(TColumnEhMenuItem)
public:
  using TDBGridEhMenuItem::TDBGridEhMenuItem;
  TColumnEh* ColumnEh = nullptr;
};

#include "gridlib/dbgrid/DBGridEhSelection.h"  // IWYU pragma: export

// ---------------------------------------------------------------------------
// The cell editor and the text of an empty dataset (DBGridEhEditor.cpp).

// The text the grid paints in the middle of its data area while its dataset
// is open and empty.
class TGridEmptyDataInfoEh : public TPersistent {
  VELMORA_CLASS(TGridEmptyDataInfoEh)
public:
  explicit TGridEmptyDataInfoEh(TCustomDBGridEh* AGrid);
  ~TGridEmptyDataInfoEh() override;
  void Assign(TPersistent* Source) override;

  TCustomDBGridEh* Grid() const { return FGrid; }
  bool Active() const { return FActive; }
  void SetActive(bool Value);
  // The grid's font in grey until changed; a change clears ParentFont.
  TFont* Font() const { return FFont.get(); }
  void SetFont(TFont* Value) { FFont->Assign(Value); }
  bool IsFontStored() const { return !FParentFont; }
  bool ParentFont() const { return FParentFont; }
  void SetParentFont(bool Value);
  // Empty: the library's "no data" text.
  String Text() const { return FText; }
  void SetText(const String& Value);

  String TextToShow() const;
  bool Showing() const;
  // The text's rectangle, centred in the data area inset by 10 pixels.
  virtual void GetDrawRect(TRect& ADrawRect);
  void PaintEmptyDataInfo();
  // The grid font's size, name and charset, without counting as a change.
  void RefreshDefaultFont();

protected:
  TPersistent* GetOwner() const override;

private:
  void FontChanged(TObject* Sender);
  void GridRepaint();

  bool FActive = false;
  std::unique_ptr<TFont> FFont;
  TCustomDBGridEh* FGrid;
  bool FParentFont = true;
  bool FRefreshing = false;
  String FText;
};

// The grid's cell editor: the axis grid's editor with the grid's own keys
// (Enter as Tab, the previous record's value, search and find).
class TDBGridInplaceEdit : public TDBAxisGridInplaceEdit {
  VELMORA_CLASS(TDBGridInplaceEdit)
  using inherited = TDBAxisGridInplaceEdit;
public:
  explicit TDBGridInplaceEdit(TComponent* AOwner);
  TCustomDBGridEh* DBGrid() const;
  // Whether the value is required and missing: the column asks for it,
  // the dataset edits or inserts, and the field is required and Null.
  bool RequiredStateMissing();
  // A red dotted line along the bottom of the editor while it is.
  virtual void DrawRequiredState(TCanvas* Canvas);

protected:
  void KeyDown(Word& Key, TShiftState Shift) override;
};

// ---------------------------------------------------------------------------
// What a kind of dataset does for the grid: the sort its markers ask for.
// A handler registered for a dataset class serves every descendant; the
// nearest registered ancestor wins.

class TDatasetFeaturesEh : public TObject {
public:
  // Orders the dataset as the grid's sort markers say.
  virtual void ApplySorting(TCustomDBGridEh* Grid, TDataSet* DataSet, bool IsReopen) = 0;
  // Shows only the records the grid's column conditions accept, leaving the
  // application's own filter as it is; a grid without conditions lifts it.
  virtual void ApplyFilter(TCustomDBGridEh* Grid, TDataSet* DataSet, bool IsReopen)
  {
    (void)Grid; (void)DataSet; (void)IsReopen;
  }
  // Puts the records of BookmarkList at ToRecNo (or, with CheckOnly, only
  // says whether it could). A dataset whose order comes from elsewhere, a
  // query's from the server, cannot: False.
  virtual bool MoveRecords(TCustomDBGridEh* Grid, TDataSet* DataSet, std::vector<TBookmark>& BookmarkList,
                           Integer ToRecNo, Integer TreeLevel, bool CheckOnly)
  {
    (void)Grid; (void)DataSet; (void)BookmarkList; (void)ToRecNo; (void)TreeLevel; (void)CheckOnly;
    return false;
  }
  // Finds a record by a cell's text; the generic grid text search unless
  // the dataset can do better.
  virtual bool LocateText(TCustomDBGridEh* Grid, TDataSet* DataSet, const String& FieldName, const String& Text,
                          TLocateTextOptionsEh Options, TLocateTextDirectionEh Direction,
                          TLocateTextMatchingEh Matching, TLocateTextTreeFindRangeEh TreeFindRange,
                          Cardinal TimeOut, const TCheckColumnValueAcceptEventEh& CheckValueEvent);
  // Opens a find dialog over the grid; the grid tools' one by default.
  virtual void ExecuteFindDialog(TCustomDBGridEh* Grid, TDataSet* DataSet, const String& Text,
                                 const String& ColumnFieldName, bool Modal);
};

void RegisterDatasetFeaturesEh(TClass DataSetClass, std::shared_ptr<TDatasetFeaturesEh> Features);
void UnregisterDatasetFeaturesEh(TClass DataSetClass);
TDatasetFeaturesEh* FindDataSetFeaturesEh(const TDataSet* DataSet);

#include "gridlib/dbgrid/DBGridEhDataGroups.h"  // IWYU pragma: export

// --- Navigator and scroll-bar panels (DBGridEhScrollBars.cpp).
// The horizontal scroll bar's extra panel: the records count, the record
// buttons and the selection's totals; the grid tools make the control.

enum TNavigateBtnEh {
  nbFirstEh, nbPriorEh, nbNextEh, nbLastEh, nbInsertEh, nbDeleteEh, nbEditEh, nbPostEh, nbCancelEh, nbRefreshEh
};
using TNavButtonSetEh = TSet<TNavigateBtnEh>;
enum TGridSBItemEh { gsbiRecordsInfoEh, gsbiNavigator, gsbiSelAggregationInfoEh };
using TGridSBItemsEh = TSet<TGridSBItemEh>;

inline const TNavButtonSetEh AllNavButtonsEh{nbFirstEh,  nbPriorEh, nbNextEh, nbLastEh,   nbInsertEh,
                                             nbDeleteEh, nbEditEh,  nbPostEh, nbCancelEh, nbRefreshEh};
inline const TGridSBItemsEh AllGridSBItemsEh{gsbiRecordsInfoEh, gsbiNavigator, gsbiSelAggregationInfoEh};

// What the grid asks of the navigator in its horizontal scroll-bar panel.
class IDBGridEhNavigatorHostEh {
public:
  virtual ~IDBGridEhNavigatorHostEh() = default;
  // The navigator follows the extra panel's settings and the grid's data.
  virtual void UpdateNavigator(bool Visible, TDataSource* DataSource, TColor BorderColor,
                               TNavButtonSetEh Buttons, TGridSBItemsEh Items) = 0;
  // Takes the search panel control in (nullptr gives it back to the grid).
  virtual void SetNavigatorSearchPanelControl(TCustomControl* Control) = 0;
  virtual TCustomControl* NavigatorSearchPanelControl() = 0;
  // The button states again (the dataset, the editing state or the group
  // row changed).
  virtual void DataSetChanged() = 0;
  // The selection's totals again.
  virtual void GridSelectionChanged() = 0;
};

using TDBGridEhScrollBarPanelControlProcEh =
    std::function<TGridScrollBarPanelControlEh*(TCustomDBGridEh* Grid, TScrollBarKind Kind)>;
// Set by the grid tools; unset, the grid's scroll bars carry no navigator.
extern TDBGridEhScrollBarPanelControlProcEh DBGridEhScrollBarPanelControlProc;

class THorzDBGridEhScrollBar;

// What the horizontal scroll bar's extra panel shows.
class TDBGridEhScrollBarPanel : public TPersistent {
  VELMORA_CLASS(TDBGridEhScrollBarPanel)
  using inherited = TPersistent;
public:
  explicit TDBGridEhScrollBarPanel(THorzDBGridEhScrollBar* AScrollBar) : FScrollBar(AScrollBar) {}
  void Assign(TPersistent* Source) override;
  TCustomDBGridEh* Grid() const;
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  TNavButtonSetEh NavigatorButtons() const { return FNavigatorButtons; }
  void SetNavigatorButtons(TNavButtonSetEh Value);
  TGridSBItemsEh VisibleItems() const { return FVisibleItems; }
  void SetVisibleItems(TGridSBItemsEh Value);

private:
  void Changed();
  THorzDBGridEhScrollBar* FScrollBar;
  bool FVisible = false;
  TNavButtonSetEh FNavigatorButtons = AllNavButtonsEh;
  TGridSBItemsEh FVisibleItems = AllGridSBItemsEh;
};

class THorzDBGridEhScrollBar : public TGridScrollBarEh {
  VELMORA_CLASS(THorzDBGridEhScrollBar)
  using inherited = TGridScrollBarEh;
public:
  explicit THorzDBGridEhScrollBar(TCustomGridEh* AGrid);
  void Assign(TPersistent* Source) override;
  TDBGridEhScrollBarPanel* ExtraPanel() const { return FExtraPanel.get(); }
  void SetExtraPanel(TDBGridEhScrollBarPanel* Value) { FExtraPanel->Assign(Value); }
  bool ScrollBarShowingByMode() override;
  bool ScrollBarPanel() override { return FExtraPanel->Visible(); }
  bool IsKeepMaxSizeInDefault() override;
  Integer ActualScrollBarBoxSize() override;

private:
  std::unique_ptr<TDBGridEhScrollBarPanel> FExtraPanel;
};

class TVertDBGridEhScrollBar : public TGridScrollBarEh {
  VELMORA_CLASS(TVertDBGridEhScrollBar)
  using inherited = TGridScrollBarEh;
public:
  explicit TVertDBGridEhScrollBar(TCustomGridEh* AGrid) : TGridScrollBarEh(AGrid, sbVertical) {}
  void Assign(TPersistent* Source) override;
};

// The scroll bars' classes that form descriptions name.
void RegisterDBGridEhScrollBarsClasses();
// --- End of navigator and scroll-bar panels.

// ---------------------------------------------------------------------------
// The grid.

class TCustomDBGridEh : public TCustomDBAxisGridEh, public IActionTarget {
  VELMORA_CLASS(TCustomDBGridEh)
  using inherited = TCustomDBAxisGridEh;
public:
  explicit TCustomDBGridEh(TComponent* AOwner);
  ~TCustomDBGridEh() override;

  // Properties.
  TDBGridOptions Options() const { return FOptions; }
  void SetOptions(TDBGridOptions Value);
  TDBGridEhOptions OptionsEh() const { return FOptionsEh; }
  void SetOptionsEh(TDBGridEhOptions Value);
  TDBGridEhIndicatorOptions IndicatorOptions() const { return FIndicatorOptions; }
  void SetIndicatorOptions(TDBGridEhIndicatorOptions Value);
  TDBGridEhAllowedSelections AllowedSelections() const { return FAllowedSelections; }
  void SetAllowedSelections(TDBGridEhAllowedSelections Value);
  TGridEditActionsEh EditActions() const { return FEditActions; }
  void SetEditActions(TGridEditActionsEh Value) { FEditActions = Value; }
  TEditButtonsShowOptionsEh EditButtonsShowOptions() const { return FEditButtonsShowOptions; }
  void SetEditButtonsShowOptions(TEditButtonsShowOptionsEh Value);
  bool AutoFitColWidths() const { return FAutoFitColWidths; }
  void SetAutoFitColWidths(bool Value);
  Integer MinAutoFitWidth() const { return FMinAutoFitWidth; }
  void SetMinAutoFitWidth(Integer Value);
  Integer ContraColCount() const { return FContraColCount; }
  void SetContraColCount(Integer Value);
  Integer FrozenCols() const { return FFrozenCols; }
  void SetFrozenCols(Integer Value);
  Integer FooterRowCount() const { return FFooterRowCount; }
  void SetFooterRowCount(Integer Value);
  Integer RowHeight() const { return FNewRowHeight; }
  void SetRowHeight(Integer Value);
  Integer RowLines() const { return FRowLines; }
  void SetRowLines(Integer Value);
  bool RowSizingAllowed() const { return FRowSizingAllowed; }
  void SetRowSizingAllowed(bool Value);
  bool SortLocal() const { return FSortLocal; }
  void SetSortLocal(bool Value) { FSortLocal = Value; }
  TColor EvenRowColor() const { return FEvenRowColorStored ? FEvenRowColor : Color(); }
  void SetEvenRowColor(TColor Value);
  bool IsEvenRowColorStored() const { return FEvenRowColorStored; }
  TColor OddRowColor() const { return FOddRowColorStored ? FOddRowColor : Color(); }
  void SetOddRowColor(TColor Value);
  bool IsOddRowColorStored() const { return FOddRowColorStored; }
  TDBGridColumnsEh* Columns() const { return static_cast<TDBGridColumnsEh*>(AxisBars()); }
  void SetColumns(TDBGridColumnsEh* Value) { AxisBars()->Assign(Value); }
  TDBGridTitleParamsEh* TitleParams() const { return FTitleParams.get(); }
  void SetTitleParams(TDBGridTitleParamsEh* Value) { FTitleParams->Assign(Value); }
  TDBGridIndicatorParamsEh* IndicatorParams() const { return FIndicatorParams.get(); }
  void SetIndicatorParams(TDBGridIndicatorParamsEh* Value) { FIndicatorParams->Assign(Value); }
  TDBGridFooterParamsEh* FooterParams() const { return FFooterParams.get(); }
  void SetFooterParams(TDBGridFooterParamsEh* Value) { FFooterParams->Assign(Value); }
  TFont* FooterFont() const { return FFooterParams->Font(); }
  TRowDetailPanelControlEh* RowDetailData() const { return FRowDetailControl; }
  TColumnDefValuesEh* ColumnDefValues() const
  {
    return static_cast<TColumnDefValuesEh*>(TCustomDBAxisGridEh::ColumnDefValues());
  }
  void SetColumnDefValues(TColumnDefValuesEh* Value) { TCustomDBAxisGridEh::ColumnDefValues()->Assign(Value); }
  // --- Columns by field: the axis grid's lookups typed as columns.
  TColumnEh* FindFieldColumn(const String& FieldName) const
  {
    return static_cast<TColumnEh*>(TCustomDBAxisGridEh::FindFieldColumn(FieldName));
  }
  // Raises when no column shows the field.
  TColumnEh* GetFieldColumns(const String& FieldName) const
  {
    return static_cast<TColumnEh*>(GetFieldAxisBars(FieldName));
  }
  // --- End of columns by field.
  TDBGridLineParamsEh* GridLineParams() const
  {
    return static_cast<TDBGridLineParamsEh*>(const_cast<TCustomDBGridEh*>(this)->GridLineColors());
  }
  void SetGridLineParams(TDBGridLineParamsEh* Value) { GridLineColors()->Assign(Value); }
  // The title parameters under their older names.
  Integer TitleHeight() const { return FTitleParams->RowHeight(); }
  void SetTitleHeight(Integer Value) { FTitleParams->SetRowHeight(Value); }
  Integer TitleLines() const { return FTitleParams->RowLines(); }
  void SetTitleLines(Integer Value) { FTitleParams->SetRowLines(Value); }
  bool UseMultiTitle() const { return FTitleParams->MultiTitle(); }
  void SetUseMultiTitle(bool Value) { FTitleParams->SetMultiTitle(Value); }

  // The shared style and behaviour objects; nil takes the shared style back.
  TDBGridEhStyle* Style() const { return FStyle; }
  // The title's sort marker, centred at Centre (the filter menu's sort rows too).
  void DrawTitleSortMarker(TCanvas* ACanvas, TColumnEh* Column, TSortMarkerEh Marker, TPoint Centre);
  void SetStyle(TDBGridEhStyle* Value);
  TDBGridEhCenter* Center() const { return FCenter; }
  void SetCenter(TDBGridEhCenter* Value);
  TGridTreeViewParamsEh* TreeViewParams() const { return FTreeViewParams.get(); }
  void SetTreeViewParams(TGridTreeViewParamsEh* Value) { FTreeViewParams->Assign(Value); }
  TDBGridBackgroundDataEh* GetBackgroundData() const
  {
    return static_cast<TDBGridBackgroundDataEh*>(const_cast<TCustomDBGridEh*>(this)->BackgroundData());
  }
  void SetBackgroundData(TDBGridBackgroundDataEh* Value) { BackgroundData()->Assign(Value); }
  // Texts to highlight in the cells; the grid owns the entries.
  const std::vector<std::unique_ptr<TGridHighlightTextParamsEh>>& HighlightTextParamsList() const
  {
    return FHighlightTextParamsList;
  }
  TGridHighlightTextParamsEh* AddHighlightTextParams();
  // The font of the sort-index digits beside the markers.
  void AssignSortIndexFont(TFont* AFont);

  // Layout values.
  Integer IndicatorOffset() const { return FIndicatorOffset; }
  Integer StdDefaultRowHeight() const { return FStdDefaultRowHeight; }
  Integer StdDefaultTextHeight() const { return FStdDefaultTextHeight; }
  Integer TitleRowHeight() const { return FTitleRowHeight; }
  Integer RecNoTextWidth() const { return FRecNoTextWidth; }
  Integer TopDataOffset() { return TitleRowCount() + SubTitleRowCount(); }
  Integer GetTopDataOffset() { return TopDataOffset(); }
  // The current raw column, written as Col.
  Integer OriginCol() const { return Col(); }
  void SetOriginCol(Integer Value) { SetCol(Value); }
  Integer VisibleDataRowCount();
  TDBGridEhState GridEhState() const { return FDBGridEhState; }
  const TDBGridMultiTitleTreeListEh& HeadTree() const { return *FHeadTree; }
  // The leaf title of data column I (with multi-level titles).
  TDBGridMultiTitleNodeEh* ColumnLeaf(Integer I) const
  {
    return I >= 0 && I < Integer(FLeafFieldArr.size()) ? FLeafFieldArr[std::size_t(I)].FLeaf : nullptr;
  }
  const std::vector<TColumnEh*>& SortMarkedColumns() const { return FSortMarkedColumns; }
  // Whether a sort-marked column shows values the dataset cannot sort by
  // itself (a lookup or a key pick list): the sort must be done outside.
  bool RequireExternalSorting() const;
  // The edit value of the Index-th sort-marked column in the current record.
  void GetSortValue(Variant& VarValue, Integer Index) const;
  void SetSortMarkedColumns();

  // Grid column versus data column.
  Integer DataColToGridCol(Integer DataCol) const { return DataCol + FIndicatorOffset; }
  Integer GridColToDataCol(Integer GridCol) const { return GridCol - FIndicatorOffset; }
  TColumnEh* GridColumn(Integer GridCol) const;

  // Events.
  TGetCellEhParamsEvent OnGetCellParams;
  TTitleEhClickEvent OnTitleClick;
  TTitleEhBtnClickEvent OnTitleBtnClick;
  TDBGridEhCellClickEvent OnCellClick;
  TNotifyEvent OnColEnter;
  TNotifyEvent OnColExit;
  TDBGridEhColumnMovedEvent OnColumnMoved;
  TNotifyEvent OnColWidthsChanged;
  TNotifyEvent OnSortMarkingChanged;
  // --- Loading overlay (DBGridEhPaint.cpp).
  // A dimmed picture of the grid, with a caption when asked, while the
  // application loads data; calls nest, the outermost finish removes it.
  // A duration of -1 is the style's; an empty caption the library's text.
  void StartLoadingStatus(const String& LoadingCaption = String(), Integer RenderDuration = -1,
                          bool ShowCaption = true);
  void FinishLoadingStatus(Integer RenderDuration = -1);
  bool ShowingLoadingMode() const { return FShowingLoadingMode; }
  const String& LoadingModeText() const { return FLoadingModeText; }
  // --- End of loading overlay.

  TDBGridEhDrawColumnCellEvent OnDrawColumnCell;
  // The standard content of a data cell, for OnDrawColumnCell handlers.
  void DefaultDrawColumnCell(const TRect& Rect, Integer DataCol, TColumnEh* Column, TGridDrawState State);
  // The field's text, for OnDrawDataCell handlers (DBGridEhPaint.cpp).
  void DefaultDrawDataCell(const TRect& Rect, TField* Field, TGridDrawState State);
  using TCustomDBAxisGridEh::DefaultDrawDataCell;
  TDBGridEhGetFooterParamsEvent OnGetFooterParams;
  TDBGridEhDrawFooterCellEvent OnDrawFooterCell;

  // Footers.
  TColor FooterColor() const { return FFooterParams->GetColor(); }
  void SetFooterColor(TColor Value) { FFooterParams->SetColor(Value); }
  // The text footer row Row shows under Column.
  virtual String GetFooterValue(Integer Row, TColumnEh* Column);
  virtual void GetFooterParams(Integer DataCol, Integer Row, TColumnEh* Column, TFont* AFont, TColor& Background,
                               TAlignment& Alignment, TGridDrawState State, String& Text);
  // The standard content of a footer cell, for handlers that draw their own.
  virtual void DefaultDrawFooterCell(const TRect& Rect, Integer DataCol, Integer Row, TColumnEh* Column,
                                     TGridDrawState State);
  void InvalidateFooter();

  // The footer sum list.
  TDBGridEhSumList* SumList() const { return FSumList.get(); }
  void SetSumList(TDBGridEhSumList* Value);
  TNotifyEvent OnSumListRecalcAll;
  TNotifyEvent OnSumListAfterRecalcAll;
  // Every footer's sum entry brought in line with its value type.
  void EnsureFooterSumValues();
  // The text of a sum, average or count footer.
  String GetFooterTotalText(TColumnFooterEh* Footer, TColumnEh* Column);

  // Layout storage: the registry stand-in (the section named after the
  // owner chain), an INI object or file, and the settings tree.
  void SaveColumnsLayout(TRegIniFile* ARegIni);
  void RestoreColumnsLayout(TRegIniFile* ARegIni, TColumnEhRestoreParams RestoreParams);
  void SaveColumnsLayout(TCustomIniFile* ACustIni, const String& Section);
  void RestoreColumnsLayout(TCustomIniFile* ACustIni, const String& Section, TColumnEhRestoreParams RestoreParams);
  void SaveColumnsLayoutIni(const String& IniFileName, const String& Section, bool DeleteSection);
  void RestoreColumnsLayoutIni(const String& IniFileName, const String& Section, TColumnEhRestoreParams RestoreParams);
  void SaveGridLayout(TRegIniFile* ARegIni);
  void RestoreGridLayout(TRegIniFile* ARegIni, TDBGridEhRestoreParams RestoreParams);
  void SaveGridLayout(TCustomIniFile* ACustIni, const String& Section);
  void RestoreGridLayout(TCustomIniFile* ACustIni, const String& Section, TDBGridEhRestoreParams RestoreParams);
  void SaveGridLayoutIni(const String& IniFileName, const String& Section, bool DeleteSection);
  void RestoreGridLayoutIni(const String& IniFileName, const String& Section, TDBGridEhRestoreParams RestoreParams);
  void WriteSettings(TSettingsKeeperEh* Keeper);
  void WriteSettings(TSettingsKeeperEh* Keeper, TDBGridEhSettingsKeeperOptions GridOptions,
                     TColumnEhSettingsKeeperOptions ColumnOptions);
  virtual TSettingsKeeperEh* WriteGridSettings(TSettingsKeeperEh* Keeper, TDBGridEhSettingsKeeperOptions Options);
  virtual TSettingsKeeperEh* WriteSearchPanelSettings(TSettingsKeeperEh* Keeper,
                                                      TDBGridEhSettingsKeeperOptions Options);
  virtual TSettingsKeeperEh* WriteColumnsSettings(TSettingsKeeperEh* Keeper, TColumnEhSettingsKeeperOptions Options);
  virtual TSettingsKeeperEh* WriteColumnSettings(TSettingsKeeperEh* Keeper, TColumnEh* Column,
                                                 TColumnEhSettingsKeeperOptions Options);
  void ReadSettings(TSettingsKeeperEh* Keeper);
  void ReadSettings(TSettingsKeeperEh* Keeper, TDBGridEhSettingsKeeperOptions GridOptions,
                    TColumnEhSettingsKeeperOptions ColumnOptions);
  virtual void ReadGridSettings(TSettingsKeeperEh* Keeper, TDBGridEhSettingsKeeperOptions Options);
  virtual void ReadSearchPanelSettings(TSettingsKeeperEh* Keeper, TDBGridEhSettingsKeeperOptions Options);
  virtual void ReadColumnsSettings(TSettingsKeeperEh* Keeper, TColumnEhSettingsKeeperOptions Options);
  virtual void ReadColumnSettings(TSettingsKeeperEh* Keeper, TColumnEh* Column,
                                  TColumnEhSettingsKeeperOptions Options);
  // The column's own name in a stored layout: its field, with its ID when
  // it has no field or shares it.
  Integer StorageMaxWidth() const;
  String ColumnStorageKey(TColumnEh* Column) const;
  TColumnEh* FindColumnByStorageKey(const String& Key) const;

  // Edit commands: whether each is possible now, and the commands of the
  // grid's EditActions answered and run while the grid has the focus.
  bool CheckCopyAction();
  bool CheckPasteAction();
  bool CheckCutAction();
  bool CheckSelectAllAction();
  bool CheckDeleteAction();
  bool CheckEditAction(TGridEditActionEh Action);
  // The command carried out, unchecked.
  void RunEditAction(TGridEditActionEh Action);
  bool UpdateEditAction(TGridEditActionEh Action, bool& Enabled);
  bool ExecuteEditAction(TGridEditActionEh Action);
  // The standard edit actions (TEditCopy and the others) while the grid has
  // the focus, for the commands its EditActions allow.
  bool UpdateAction(TBasicAction* Action) override;
  bool ExecuteAction(TBasicAction* Action) override;
  // The selection's kind and select-all: the hooks, when set, answer
  // instead of the grid's Selection().
  std::function<TDBGridEhSelectionType(TCustomDBGridEh* Grid)> SelectionKindHook;
  std::function<void(TCustomDBGridEh* Grid)> SelectAllHook;
  TDBGridEhSelectionType SelectionKind();
  // The same column's value of the previous buffered record into this one.
  void SetValueFromPrevRecord();
  // Widths fitted to titles, data (CheckRowCount records at most, < 0 for
  // all; MaxWaitingTime ms at most, <= 0 for no limit) and footers.
  void OptimizeColsWidth(const std::vector<TColumnEh*>& ColumnsList, Integer CheckRowCount, Integer MaxWaitingTime);
  void OptimizeAllColsWidth(Integer CheckRowCount, Integer MaxWaitingTime);

  // --- Column filters and the filter row (DBGridEhFilterRow.cpp).
  // The filter-row settings, made on first use.
  TSTDBGridEhFilter* STFilter();
  void SetSTFilter(TSTDBGridEhFilter* Value) { STFilter()->Assign(Value); }
  TInplaceFilterEditEh* FilterEdit() const { return FFilterEdit; }
  Integer FilterCol() const { return FFilterCol; }
  bool FilterEditMode() const { return FFilterEditMode; }
  void SetFilterEditMode(bool Value);
  // Whether data column Index has a filter cell in the row under the titles.
  bool IsFilterableColumn(Integer Index);
  // Edits the filter cell of data column Index.
  void StartFilterEdit(Integer Index);
  void ExitFilterEditMode();
  void UpdateFilterEdit(bool Prepare);
  // The filter cell being edited follows its column; a column going takes
  // the editing with it, its typed text applied to no other column.
  void FilterColumnsChanged();
  void FilterColumnDeleting(TColumnEh* Column);
  // The filter editor placed on its cell again; every layout pass ends so.
  void PlaceFilterEdit();
  void AbandonFilterEdit();
  virtual bool CanShowFilterEdit();
  virtual TInplaceFilterEditEh* CreateInplaceFilterEdit();
  virtual void PrepareFilterEdit(Integer Index);
  // The editor's text becomes the condition of data column Index.
  virtual void SetColumnFilterFromEdit(Integer Index);
  // The grid's handler, the column's, the center's, else the default.
  virtual void FillSTFilterListValues(TColumnEh* Column, TStrings* Items);
  virtual void DefaultFillSTFilterListValues(TColumnEh* Column, TStrings* Items);
  // Both ask the center, which may fill the list for every grid.
  virtual void DefaultFillSTFilterListCommandValues(TColumnEh* Column, TStrings* Items);
  virtual void DefaultFillSTFilterListDataValues(TColumnEh* Column, TStrings* Items);
  // The column conditions laid on the dataset: what the filter row, its
  // lists and dialogs call after changing a condition. OnApplyFilter when
  // set, else the behaviour object's filtering through the dataset's
  // features.
  void ApplyFilter() { InternalApplyFilter(); }
  void InternalApplyFilter();
  virtual void DefaultApplyFilter();
  // Through the dataset's registered features; nothing without them.
  void ApplyFilterByFeatures();
  // Empties every column's condition; the data stays filtered until the
  // next ApplyFilter.
  void ClearFilter();
  void InvalidateTitle();
  // 1 while the filter row shows under the titles.
  virtual Integer SubTitleRowCount();
  // The filter cell of a column in the row under the titles.
  virtual void DrawSubTitleCell(Integer ACol, Integer ARow, TColumnEh* Column, TRect ARect, TGridDrawState State);
  // The filter row's click: starts editing the cell's condition.
  bool FilterRowMouseDown(TMouseButton Button, Integer X, Integer Y);
  // The filter's own mark on a memory table's extra filters, and the
  // dataset the grid filtered last.
  TMemTableFilterItemEh* FSTFilterItem = nullptr;
  TDataSet* FSTFilteredDataSet = nullptr;
  // Counts the filters applied: each may change the records shown.
  Integer FSTFilterApplyCount = 0;
  // Lets go of what the grid laid on its dataset.
  void ReleaseSTFilterDataSet();
  // A dataset the grid no longer shows keeps none of its conditions.
  void CheckSTFilterDataSet();
  // The standard command items and distinct values, whoever asks.
  void StandardFillSTFilterListCommandValues(TColumnEh* Column, TStrings* Items, bool AddEmpties,
                                             bool AddNotEmpties);
  void StandardFillSTFilterListDataValues(TColumnEh* Column, TStrings* Items);
  TNotifyEvent OnApplyFilter;
  TDBGridEhFillSTFilterListValuesEvent OnFillSTFilterListValues;
  // The simple filter dialog for a column, from the grid tools; true when
  // it closed with OK.
  static inline std::function<bool(TColumnEh* Column)> SimpleFilterDialogProc;
  // The column's value list dropped from its title (Ctrl+T with the filter
  // in the titles), from the grid tools.
  static inline std::function<void(TCustomDBGridEh* Grid, TColumnEh* Column)> FilterDropDownFormProc;

private:
  std::unique_ptr<TSTDBGridEhFilter> FSTFilter;
  TInplaceFilterEditEh* FFilterEdit = nullptr;
  bool FFilterWheelSent = false;
  Integer FFilterCol = -1;
  bool FFilterEditMode = false;

public:
  // --- End of column filters and the filter row.

  // --- Selection (DBGridEhSelection.cpp).
  TDBGridEhSelection* Selection() const { return FSelection.get(); }
  TBookmarkListEh* SelectedRows() const { return FBookmarks.get(); }
  bool CanSelectType(TDBGridEhSelectionType Value);
  virtual void DoSelectionChanged();
  // A title, footer, indicator or data cell painted as selected.
  bool IsCellSelected(Integer ACol, Integer ARow);
  TNotifyEvent OnSelectionChanged;
  TDBGridSelectedRowsItemChangedEh OnSelectedRowsItemChanged;
  // The selected-rows list gained or lost Bookmark; quiet while destroying.
  void SelectedRowsItemChanged(const TBookmark& Bookmark, TListNotification Action);
  // --- End of selection.

  // --- Keyboard (DBGridEhKeys.cpp).
  // Moves the current record by Distance (to the end with ToEnd and a
  // Distance of 1 or -1), extending the selection when Select.
  void MoveByWithSelection(bool Select, Integer Distance, bool RowSelect, bool ToEnd);
  void ClearSelection();
  void ClearSelectionOnMove();
  // Whether the records may go: asked with dgConfirmDelete only.
  virtual bool ConfirmDelete();
  // The character of the key being typed (both halves of a pair).
  String GetCompleteKeyPress() const { return FCompleteKeyPress; }
  // Makes data column Index current: with a Step of 1 or -1 hidden columns
  // are passed over; with Extend the rectangle selection grows to it.
  virtual void MoveToDataColumn(Integer Index, Integer Step, bool Extend);
  // Parts of the grid that others provide; each does nothing while unset.
  std::function<bool(TCustomDBGridEh* Grid, Word& Key, TShiftState Shift)> FilterRowKeyHook;
  std::function<bool(TCustomDBGridEh* Grid, Word& Key, TShiftState Shift)> SearchPanelKeyHook;
  std::function<bool(TCustomDBGridEh* Grid, Word& Key, TShiftState Shift)> RowDetailPanelKeyHook;
  std::function<bool(TCustomDBGridEh* Grid, Word& Key, TShiftState Shift)> GroupRowKeyHook;
  // The find dialog for Text, through the center when there is one.
  void ShowFindDialog(const String& Text);
  // --- End of keyboard.

  // --- Record position, vertical position and wheel (DBGridEhPosition.cpp).
  void SaveBookmark();
  void RestoreBookmark();
  bool BookmarkInVisibleView(const TBookmark& Bookmark);
  virtual void SaveVertPos(const String& KeyFieldNames);
  virtual void RestoreVertPos(const String& KeyFieldNames);
  Integer DataRowToRecNo(Integer DataRow);
  Integer DataRowCount() { return RowCount() - TopDataOffset(); }
  void DataInsert();
  void DataAppend();
  bool DataAdding() const { return FDataAdding; }
  // --- End of record position.

  // --- Incremental search (DBGridEhSearch.cpp).
  virtual bool LocateText(TCustomDBGridEh* AGrid, const String& FieldName, const String& Text,
                          TLocateTextOptionsEh Options, TLocateTextDirectionEh Direction,
                          TLocateTextMatchingEh Matching, TLocateTextTreeFindRangeEh TreeFindRange,
                          Cardinal TimeOut = 0, const TCheckColumnValueAcceptEventEh& CheckValueEvent = nullptr);
  // The find dialog of Ctrl+F runs modally over this grid.
  virtual bool IsFindDialogShowAsModal() { return true; }
  void StartInplaceSearch(const String& ss, Integer TimeOut, TLocateTextDirectionEh InpsDirection);
  void StopInplaceSearch();
  bool InplaceSearching() const { return FInplaceSearching; }
  String InplaceSearchText() const { return FInplaceSearchText; }
  Integer InplaceSearchTimeOut() const { return FInplaceSearchTimeOut; }
  bool InplaceSearchTimerActive() const { return FInplaceSearchTimerActive; }
  // The column searched and highlighted: the first visible one in row mode.
  TColumnEh* InplaceSearchColumn() const;
  void AddHighlightTextParams(TGridHighlightTextParamsEh* Params);
  void RemoveHighlightTextParams(TGridHighlightTextParamsEh* Params);
  const std::vector<TGridHighlightTextParamsEh*>& ExtraHighlightTexts() const { return FExtraHighlightTexts; }
  // --- End of incremental search.

  // Cell popup menus.
  TDBGridEhPopupMenuParams* PopupMenuParams() const { return FPopupMenuParams.get(); }
  void SetPopupMenuParams(TDBGridEhPopupMenuParams* Value);
  TDBGridEhBuildIndicatorTitleMenu OnBuildIndicatorTitleMenu;
  // MousePos (-1, -1): the menu key, at the centre of the current cell.
  void DoContextPopup(TPoint MousePos, bool& Handled) override;
  TPopupMenu* GetCellPopupMenu(const TDBGridEhCellPopupInfo& Info);
  virtual TPopupMenu* InternalGetCellPopupMenu(const TDBGridEhCellPopupInfo& Info);
  void BuildCellPopupMenu(TPopupMenu* PopupMenu, const TDBGridEhCellPopupInfo& Info);
  virtual void InternalBuildCellPopupMenu(TPopupMenu* PopupMenu, const TDBGridEhCellPopupInfo& Info);
  // The aggregate items of a footer cell, added to PopupMenu (the grid's
  // own footer menu when nil).
  void BuildFooterPopupMenu(TColumnFooterEh* Footer, TColumnEh* Column, TPopupMenu*& PopupMenu);
  void FooterPopupMenuItemClick(TObject* Sender);
  // The aggregate items of a group footer cell (DBGridEhMenus.cpp).
  virtual void BuildGroupFooterPopupMenu(TGridDataGroupFooterColumnItemEh* FooterColumnItem, TPopupMenu*& PopupMenu);
  virtual void GroupFooterPopupMenuItemClick(TObject* Sender);
  TGridDataGroupFooterColumnItemEh* CustomizableGroupFooterItem(const TDBGridEhCellPopupInfo& Info);
  void BuildIndicatorTitleMenuOf(TPopupMenu*& PopupMenu);
  virtual bool CanApplyFooterAggregate(TColumnEh* Column, TFooterValueType ValueType);

  // The row-state glyph of the indicator: 0 current row, 1 all selected,
  // 2 editing, 3 inserting, 4 incremental search.
  virtual void DrawIndicatorStateGlyph(Integer Index, Integer OffsetX, Integer OffsetY, TRect ARect);
  // A downward triangle in the indicator title; none in a rectangle lower
  // than seven pixels.
  virtual void DrawIndicatorTitleDropDownSign(bool Pressed, TRect ARect);
  // A small downward arrow in the line colours, for descendants.
  virtual void DrawDownArrowGlyph(TRect ARect, bool Light);
  // The count of search hits in a box at the top right of the cell.
  virtual void DrawCellSearchHitCount(const String& Text, TRect ARect, TColor Color, Integer FontSize, TFont* AFont);
  // A check box's rectangle centred in ARect, kept inside it.
  void CenterCheckBoxRect(TRect& ARect);
  // The theme's popup-menu item look over ARect, hot while the grid holds
  // the focus; nothing without themes.
  virtual void DrawThemedCellHighlight(TRect ARect, TColumnEh* Column);
  // Data cells' themed selection: whether the theme draws it (the base
  // grid's rule), the element for a selection style and cell state (false
  // for none), and the element drawn, one band along a row-select row.
  virtual bool IsDataCellSelectionThemed(Integer AreaCol, Integer AreaRow, TGridDrawState State);
  virtual bool GetThemedSelectionElementDetails(TGridSelectionDrawStyleEh Style, TGridDrawState State,
                                                TThemedElementDetails& Details);
  virtual void DrawDataCellThemedSelection(TGridCoord Cell, TGridCoord AreaCell, TGridDrawState State, TRect ARect);
  bool IsCellSelectionThemed(Integer ACol, Integer ARow, TGridDrawState State) override;
  void DrawCellThemedSelection(Integer ACol, Integer ARow, TGridDrawState State, TRect ARect) override;
  // The frame, and the corner square between two shown scroll bars.
  void DrawBorder() override;

  // Virtual operations this grid introduces.
  virtual bool IsIndicatorColumnVisible();
  virtual bool IsAutoFitColWidthsActive();
  virtual Integer TitleRowCount();
  virtual Integer GetFullFooterRowCount() { return FFooterRowCount; }
  // The footer rows under the data: grid-level group footers and column
  // footers.
  Integer FullFooterRowCount() { return GetFullFooterRowCount(); }
  virtual bool IsUseMultiTitle() { return FTitleParams->MultiTitle(); }
  virtual bool IsCurrentRowHighlighted();
  virtual Integer DefaultCalcIndicatorRowNumAreaWidth();
  virtual void UpdateRowCount();
  virtual void SortMarkingChanged();
  virtual void ClearSortMarkers();
  virtual void TitleClick(TColumnEh* Column);
  virtual void TitleBtnClick(Integer ACol, TColumnEh* Column);
  virtual void CellClick(TColumnEh* Column);
  virtual void ColEnter();
  virtual void ColExit();
  // Whether the column's value in the row above (CheckPrevRow) or below
  // DataRow equals Text, this row's; only neighbours the paint can read.
  bool CheckColumnDuplicateValues(TColumnEh* Column, Integer DataRow, bool CheckPrevRow, const String& Text);
  bool HideDuplicateValue(TColumnEh* Column, Integer DataRow, TAxisColCellParamsEh* P);
  void EraseRowLineBelow(const TRect& ARect, TColor Background);
  virtual void DrawColumnDataCell(TGridCoord Cell, TGridCoord AreaCell, TColumnEh* Column, TRect ARect,
                                  TGridDrawState State);
  // --- Data cell drawing steps (DBGridEhPaint.cpp).
  // The cell parameters every data cell is drawn with; one object, filled
  // anew for each cell.
  virtual TAxisColCellParamsEh* GetCurColCellParams() { return GetColCellParamsEh(); }
  // The default drawing of a data cell, for OnAdvDrawDataCell handlers too:
  // hidden duplicates, background, content, the form's cell events and the
  // merged line under a duplicate.
  virtual void DefaultDrawColumnDataCell(TGridCoord Cell, TGridCoord AreaCell, TAxisColCellParamsEh* Params,
                                         TRect AreaRect, TColumnEh* Column);
  virtual void DrawColumnDataCellBackground(TGridCoord Cell, TGridCoord AreaCell, TAxisColCellParamsEh* Params,
                                            TRect AreaRect, TColumnEh* Column);
  // ContentRect is relative to AreaRect's top-left corner.
  virtual void DrawColumnDataCellMainContent(TGridCoord Cell, TGridCoord AreaCell, TRect ContentRect,
                                             TAxisColCellParamsEh* Params, TRect AreaRect, TColumnEh* Column);
  // The axis grid's steps reach the column's ones for a column.
  void DefaultDrawDataCell(TGridCoord Cell, TGridCoord AreaCell, TAxisBarEh* AxisBar, TRect AreaRect,
                           TAxisColCellParamsEh* Params) override;
  void DrawDataCellBackground(TGridCoord Cell, TGridCoord AreaCell, TAxisBarEh* AxisBar, TRect ARect,
                              TAxisColCellParamsEh* Params) override;
  void DrawDataCellMainContent(TGridCoord Cell, TGridCoord AreaCell, TAxisBarEh* AxisBar, TRect CellRect,
                               TAxisColCellParamsEh* Params, TRect ContentRect) override;
  // The platform's focus rectangle; with a clip rectangle only its part
  // inside it shows.
  virtual void DrawCellFocusRect(TCanvas* ACanvas, TRect ARect, TRect ClipRect);
  void DrawDataCellFocusFrame(TGridCoord Cell, TRect ARect, TGridDrawState State);
  // Whether the cell's area is filled by the themed look: titles, the
  // indicator and footers by their fill style, never data cells.
  virtual bool IsDrawCellByThemes(Integer ACol, Integer ARow, bool Is3D, TCellAreaTypeEh AreaType,
                                  TGridDrawState State, Integer DataRow, Integer Index);
  bool IsTitleThemedFill();
  // The colours of a selected cell of any area; false when it set none.
  virtual bool GetSelectedCellColors(Integer ACol, Integer ARow, Integer Index, Integer DataRow,
                                     TCellAreaTypeEh AreaType, TGridDrawState State, bool Selected,
                                     TColor& AColor, TFont* AFont);
  // --- End of data cell drawing steps.
  virtual void DrawTitleCell(Integer ACol, Integer ARow, TColumnEh* Column, TRect ARect, TGridDrawState State);
  virtual void FillTitleCellDrawParams(Integer ACol, Integer ARow, Integer Index, Integer DataRow, TRect ARect,
                                       TGridDrawState State, TCellAreaTypeEh AreaType,
                                       TDBGridDrawTitleCellParamsEh* TitleState);
  virtual void FillSuperTitleDrawParams(TRect ARect, TDBGridMultiTitleNodeEh* Node, bool Reset,
                                        TDBGridDrawTitleCellParamsEh* TitleState);
  virtual void GetTitleParams(TDBGridDrawTitleCellParamsEh* TitleState);
  virtual void DefaultDrawTitleCell(TCanvas* Canvas, TRect ARect, TDBGridDrawTitleCellParamsEh* TitleState);
  virtual void DrawTitleCellBackground(TCanvas* Canvas, TRect ARect, TDBGridDrawTitleCellParamsEh* TitleState);
  virtual void DrawTitleCellForeground(TCanvas* Canvas, TRect ARect, TDBGridDrawTitleCellParamsEh* TitleState);
  virtual void DrawColumnTitleForeground(TCanvas* Canvas, TColumnEh* Column,
                                         TDBGridDrawTitleCellParamsEh* TitleState, TRect ARect);
  virtual void DrawIndicatorCell(Integer ACol, Integer ARow, TRect ARect, TGridDrawState State);
  bool IndicatorRowSelected();
  void IndicatorSelectedColors(TColor& Back, TColor& Ink);
  void DrawIndicatorRowBackground(TRect ARect, bool Current, bool Selected);
  Integer CalcRowselCheckboxesWidth();
  virtual void DrawFooterCell(Integer DataCol, Integer Row, TColumnEh* Column, TRect ARect, TGridDrawState State);

  Integer CalcIndicatorColWidth();
  // Whether the indicator's width changed since the last layout; the new
  // width is kept.
  bool CheckIndicatorColWidthChanged();
  Integer CalcTitleRowHeight();
  TCellAreaTypeEh GetCellAreaType(Integer ACol, Integer ARow, Integer& AreaCol, Integer& AreaRow);
  Integer MoveBy(Integer Distance);

  // Overrides of the axis grid.
  bool CanEditAxisBar(Integer Index) override;
  bool CanEditModify() override;
  bool CanEditShow() override;
  TAxisBarDefValuesEh* CreateAxisBarDefValues() override;
  TGridAxisBarsEh* CreateAxisBars() override;
  TAxisGridDataLinkEh* CreateDataLink() override;
  Integer GetSelectedIndex() override;
  void SetSelectedIndex(Integer Value) override;
  TFont* GetTitleFont() override { return FTitleParams->Font(); }
  void SetTitleFont(TFont* Value) override;
  void GetCellParams(TAxisBarEh* AxisBar, TFont* AFont, TColor& Background, TGridDrawState State) override;
  void GetBarsPropertyName(String& Name) override { Name = QStringLiteral("Columns"); }
  void AxisBarDeleting(TAxisBarEh* AxisBar) override;
  void DataChanged() override;
  void EditingChanged() override;
  void InternalLayout() override;
  void LinkActive(bool Value) override;
  void LinkDataSetReplaced() override;
  void Scroll(Integer Distance) override;
  void UpdateActive() override;
  void UpdateAxisBarsSizes() override;
  void ChangeScale(Integer M, Integer D) override;
  void ScaleOwnFonts(Integer M, Integer D);
  void UpdatePlaceBoxListForCell(Integer ACol, Integer ARow, TInCellPlaceBoxEh* PlaceBox) override;
  void DrawPlaceBoxControls(TGridCoord Cell, TGridCoord AreaCell, TAxisBarEh* AxisBar, TRect CellRect,
                            TAxisColCellParamsEh* Params) override;
  void UpdateCellTextBoundsAtPos(Integer ACol, Integer ARow) override;
  void GetDataForVertScrollBar(Integer& APosition, Integer& AMin, Integer& APageSize, Integer& AMax) override;
  void ScrollVertByCode(TScrollCode ScrollCode, Integer Pos) override;
  void ColWidthsChanged() override;
  void ResizeWholeRightPart(TColumnEh* Column, Integer NewWidth);
  bool HighlightDataCellColor(Integer AreaCol, Integer AreaRow, const String& Value, TGridDrawState State,
                              TColor& AColor, TFont* AFont) override;
  void UpdateHotTrack(Integer X, Integer Y) override;
  TCursor GetCursorAtPos(TPoint Pos) override;
  bool IsCellHotTrackable(Integer ACol, Integer ARow) override;
  // Over the super-title part of a multi-level title cell.
  bool HotTrackMultiTitleOver() const { return FHotTrackMultiTitleOver; }
  // --- Cell areas, hints, hot buttons and window messages (DBGridEhMessages.cpp).
  // The grid cells of the data: left, top, right and bottom cell indexes.
  TGridRect DataBox();
  // The pixel rectangle of the data cells.
  TRect DataRect();
  // The hot button of the hot cell: 0 a title's or filter cell's button,
  // 1 the row check box of the indicator, -1 none.
  Integer HotTrackEditButton() const { return FHotTrackEditButton; }
  // Whether the mouse is over the title row.
  bool MouseInTrackRowRect() const { return FMouseInTrackRowRect; }
  // The button of a title or filter-row cell at a point inside the cell:
  // 0 when it lies on one, -1 otherwise (data cells answer -1).
  virtual Integer EditButtonIndexAtPos(Integer ACol, Integer ARow, Integer InCellY, Integer InCellX,
                                       TColumnEh* Column);
  bool IsCell3D(Integer ACol, Integer ARow, TGridDrawState State) override;
  void CancelMode() override;
  TDBGridEhDataHintShowEvent OnDataHintShow;
  TDBGridEhHintShowPauseEvent OnHintShowPause;
  TDBGridEhGetBtnParamsEvent OnGetBtnParams;
  TDBGridEhGetTitleParamsEvent OnGetTitleParams;
  TDBGridEhDrawTitleCellEvent OnDrawTitleCell;
  TDBGridEhAdvDrawDataCellEvent OnAdvDrawDataCell;
  TDBGridEhDrawDataCellEvent OnDrawDataCell;
  // --- End of cell areas, hints, hot buttons and window messages.

  // --- Cell editor and empty-data text (DBGridEhEditor.cpp).
  TGridEmptyDataInfoEh* EmptyDataInfo() const { return FEmptyDataInfo.get(); }
  void SetEmptyDataInfo(TGridEmptyDataInfoEh* Value) { FEmptyDataInfo->Assign(Value); }
  // The editor while one was made, else nullptr.
  TDBGridInplaceEdit* DBInplaceEdit() const;
  // The link's reset of an unmodified record: the dataset's changes go.
  void CancelEditing() override;
  // --- End of cell editor and empty-data text.

  // --- Option setters, data source and notifications (DBGridEhOptions.cpp).
  void SetDataSource(TDataSource* Value) override;
  // Clears the selection when multi-selection ends or the data source
  // changes.
  void DropSelection();
  // --- End of option setters, data source and notifications.

  // --- Memory-table rows and tree cells (DBGridEhMemTable.cpp).
  // Whether the grid reads a memory table's rows as its own (on by default).
  bool TryUseMemTableInt() const { return FTryUseMemTableInt; }
  void SetTryUseMemTableInt(bool Value);
  void UpdateIntMemTable();
  // Every view row of the memory table is a grid row.
  bool UseViewScroll() override;
  virtual bool IsExtendedScrollingMode();
  // The rows that can be read: the view's rows, else the buffered ones.
  Integer InstantReadRecordCount();
  // Data row Index made readable without moving the dataset; every enter
  // has its leave, also on an exception.
  void InstantReadEnterRow(Integer Index);
  void InstantReadLeaveRow();
  // The group node of the row being read, nullptr outside reading or
  // without grouping.
  TGroupDataTreeNodeEh* InstantReadCurDataNode() const;
  bool IsInstantReadCurrentRow(Integer Index);
  void UpdateViewRowLayout();
  // A data row's height in view scrolling, its grid line excluded: the
  // standard height unless rows auto-fit or grouping works.
  virtual Integer GetDataRowHeight(Integer DataRow);
  // Data row DataRow takes its height, the row detail panel's included.
  virtual void UpdateDataRowHeight(Integer DataRow);
  // Every row's height measured again: the group tree's nodes, the fitted
  // record rows, the group footers and the footer rows.
  virtual void UpdateAllDataRowHeights();
  void UpdateAllGridDataRowHeights();
  // Footer rows: their own lines or height, else the grid's standard row
  // when the footer font is the grid's size, else the footer text's.
  virtual void UpdateFooterRowHeights();
  Integer CalcFontLinesHeight(TFont* AFont, Integer Lines, Integer Extra);
  // Footer row Index's height with its line; the footer rows set to the
  // heights last measured.
  Integer FooterRowFullHeight(Integer Index) const;
  void PlaceFooterRowHeights();
  bool FViewRowsFitted = false;   // rows hold their records' own heights
  void ViewDataSetScrolled(Integer Distance);
  // Asks a lazily fetching table for the rows the visible area lacks.
  void FetchRecordsForView();
  // The tree slots of the row being read: 18 pixels a level.
  Integer GetCellTreeElmentsAreaWidth() override;
  virtual void DrawCellTreeElements(Integer ACol, Integer ARow, TRect ARect, TGridDrawState State);
  // Whether X, Y lies on the tree slots of a data row of the first column;
  // without TestOnly a press on the node's own slot expands or collapses it.
  virtual bool CellTreeElementMouseDown(Integer X, Integer Y, bool TestOnly);
  virtual void CenterCurRowInView();
  // Memory-table view events.
  void MTViewEvent(Integer RowNum, TMTViewEventTypeEh Event, Integer OldRowNum);
  // The data row of the dataset's current record.
  Integer CurrentDataRow();
  // The data row whose record is being read (a cell being painted), else
  // the current one.
  Integer InstantReadDataRow();
  // The sort the markers ask for, by the dataset's registered features.
  void ApplySortingByFeatures();
  // Whether anyone sorts the data when the markers change.
  bool CanSortData();
  // --- End of memory-table rows and tree cells.

  // --- Mouse: presses, title buttons, column moving and sizing, clicks (DBGridEhMouse.cpp).
  TDBGridEhCheckButtonEvent OnCheckButton;
  // A title button may be pressed only for a column of Columns; the form's
  // OnCheckButton has the last word.
  virtual void CheckTitleButton(Integer ACol, bool& Enabled);
  // Ends whatever a press is tracking: a title button, a row or data drag.
  void StopTracking();
  // The tracked title button is drawn pressed while the point stays on it.
  void TrackButton(Integer X, Integer Y);
  // Sort markers collected by Ctrl+clicks go to the sorting now.
  void ApplyDeferredSortMarking();
  // Ctrl+clicks are collecting sort markers.
  bool SortMarking() const { return FSortMarking; }
  // A press tracks a title button, and whether it is drawn pressed.
  bool Tracking() const { return FTracking; }
  bool TitlePressed() const { return FPressed; }
  Integer PressedDataCol() const { return FPressedDataCol; }
  // A release ended a row sizing made by the user.
  bool DefaultRowChanged() const { return FDefaultRowChanged; }
  // --- End of mouse.

  // --- Row detail panel (DBGridEhDetailPanel.cpp), row panel
  // (DBGridEhRowPanel.cpp), indicator title and grid settings
  // (DBGridEhIndicatorTitle.cpp), row moving and auto-scroll
  // (DBGridEhRowMoving.cpp).
  TRowDetailPanelEh* RowDetailPanel() const { return FRowDetailPanel.get(); }
  void SetRowDetailPanel(TRowDetailPanelEh* Value) { FRowDetailPanel->Assign(Value); }
  TDBGridEhRowDetailPanelShowEvent OnRowDetailPanelShow;
  TDBGridEhRowDetailPanelHideEvent OnRowDetailPanelHide;
  TDBGridEhCheckRowHaveDetailPanelEvent OnCheckRowHaveDetailPanel;
  // Whether the current record may open a panel: active, and the form agrees.
  bool CurrentRowHaveDetailPanel();
  // The control placed under the current row, or hidden; the row grows.
  void PlaceRowDetailPanel();
  // The focus into the panel: its ActiveControl, else its first tab stop.
  bool FocusRowDetailPanel();
  // The height the current row takes above its normal one for its panel.
  Integer RowDetailPanelExtraHeight();
  // The 18-pixel sign at the cell's left; answers its width (0 without a panel).
  virtual Integer DrawRowDetailPanelSign(TRect ARect, bool Selected, bool Expanded);
  virtual bool CheckRowDetailPanelSignHit(Integer XInCell, TColumnEh* Column);
  virtual bool CheckMouseHitRowDetailPanelSign(TMouseButton Button, TShiftState Shift, Integer X, Integer Y);

  TGridRowPanelEh* RowPanel() const { return FRowPanel.get(); }
  void SetRowPanel(TGridRowPanelEh* Value);
  bool RowPanelActive() const { return FRowPanel && FRowPanel->Active(); }
  // One in-row line: the title font's "Wg" plus 4, plus 1 unless Flat.
  virtual Integer InRowPanelLineHeight();
  Integer GridMasterCellWidth() const { return FGridMasterCellWidth; }
  Integer GridMasterCellHeight() const { return FGridMasterCellHeight; }
  // The first column whose cell holds a point of the panel.
  TColumnEh* GetColumnInRowPanelAtPos(TPoint InCellPos, bool IsTitleTypeCell);
  TColumnEh* GetCellRectInRowPanelAtPos(TPoint InCellPos, TRect& ACellRect, bool IncludeLines);
  // A sizing spot of the panel within 3 pixels of a cell's right or
  // bottom edge: column or row sizing of that column, else normal.
  TGridStateEh RowPanelSizingStateAt(TPoint InCellPos, TColumnEh*& Column);
  // A width proposed by a drag, snapped onto another cell's right edge
  // within 3 pixels.
  Integer RowPanelSnappedWidth(TColumnEh* Column, Integer NewWidth);
  // The release of a sizing drag: cells sharing the edge follow unless Single.
  void ApplyRowPanelColSizing(TColumnEh* Column, Integer NewWidth, bool Single);
  void ApplyRowPanelRowSizing(TColumnEh* Column, Integer NewLineHeight, bool Single);
  // A double click on a cell's right edge widens it up to its neighbour.
  bool WidenRowPanelCellToNeighbour(TColumnEh* Column);
  // The column current inside the panel.
  Integer InRowPanelCol() const { return FInRowPanelCol; }
  void SetInRowPanelCol(Integer Value);
  // The row-panel neighbour for Left and Right: the shown cell beside From
  // on its line (Dir -1 left, 1 right); -1 when none.
  Integer RowPanelColumnBeside(Integer From, Integer Dir);
  // Left, Right, Up and Down cell to cell inside the panel; False when the
  // grid does not navigate that way.
  bool RowPanelNavKey(Word Key);
  // A title cell dragged to another place of the panel: the cell it lands
  // right of (-1: the line's start) and the line.
  virtual void StartRowPanelColMoving(TColumnEh* Column, Integer X, Integer Y);
  virtual void BeginRowPanelColMoving(TColumnEh* Column, TRect CellRect, Integer X, Integer Y);
  virtual void RowPanelColMoving(TShiftState Shift, Integer X, Integer Y);
  virtual void EndRowPanelColMoving(bool Accept);
  bool RowPanelColMovingActive() const { return FRowPanelMovingColumn != nullptr; }
  Integer ToMoveColumnIndex() const { return FToMoveColumnIndex; }
  Integer ToMoveInRowLinePos() const { return FToMoveInRowLinePos; }
  virtual void DrawRowPanelTitleCell(Integer ACol, Integer ARow, TRect ARect, TGridDrawState State);
  virtual void DrawRowPanelDataCell(Integer ACol, Integer ARow, TRect ARect, TGridDrawState State);
  virtual void DrawRowPanelFooterCell(Integer ACol, Integer ARow, TRect ARect, TGridDrawState State);

  TDBGridEhIndicatorTitle* IndicatorTitle() const { return FIndicatorTitle.get(); }
  void SetIndicatorTitle(TDBGridEhIndicatorTitle* Value) { FIndicatorTitle->Assign(Value); }
  TDBGridEhIndicatorTitleMouseDownEvent OnIndicatorTitleMouseDown;
  // The indicator title pressed: the form's event, else the default.
  void IndicatorTitleMouseDown(TGridCoord Cell, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  virtual void DefaultIndicatorTitleMouseDown(TGridCoord Cell, TMouseButton Button, TShiftState Shift, Integer X,
                                              Integer Y);
  virtual void DefaultBuildIndicatorTitleMenu(TPopupMenu*& PopupMenu);
  // How much of the background shows through a cell's buttons (0 opaque).
  virtual Integer GetCellButtonTransparency(Integer ACol, Integer ARow, bool FilterEditing);
  // The columns' order as their quoted field names, and back.
  String ColumnsIndex() const;
  void SetColumnsIndex(const String& Value);

  TGridMoveRecordsEventEh OnMoveRecords;
  // Whether a drag of a record's indicator may start here; without
  // TestOnly it starts.
  virtual bool TryStartDataRowMoving(Integer X, Integer Y, bool TestOnly);
  virtual bool CanBeginDataRowMoving(Integer& Source, Integer& Destination, TPoint MousePt);
  // The x of the mark for grid row Row and the tree level it proposes
  // (-1 outside a tree).
  virtual Integer GetTreeRowMoveLevelPos(Integer Row, TPoint MousePt, Integer& Level);
  virtual void CalcDataRowMovingLinePos(Integer Y, Integer Row, TPoint MousePt, bool NoMirror);
  virtual void FinishDataRowMoving(Integer X, Integer Y, bool Accept);
  virtual bool MoveSelectedDataRows(Integer DataRow, Integer TreeLevel, bool CheckOnly);
  virtual bool MoveDataRows(std::vector<TBookmark>& BookmarkList, Integer DataRow, Integer TreeLevel,
                            bool CheckOnly);
  virtual bool DefaultMoveDataRows(std::vector<TBookmark>& BookmarkList, Integer ToRecNo, Integer TreeLevel,
                                   bool CheckOnly);
  // One step of the scrolling while the mouse is held outside the data.
  virtual void TimerAutoScroll();
  Integer MoveRowSour() const { return FMoveRowSour; }
  Integer MoveRowDest() const { return FMoveRowDest; }
  Integer MoveRowDestLevel() const { return FMoveRowDestLevel; }
  bool DataRowMoveMarkVisible() const { return FDataRowMoveVisible; }
  // --- End of row detail panel, row panel, indicator title and row moving.
  // --- Data grouping: group rows, group footers and the grouping panel
  // (DBGridEhGroupRows.cpp).
  TDBGridEhDataGroupsEh* DataGrouping() const { return FDataGrouping.get(); }
  void SetDataGrouping(TDBGridEhDataGroupsEh* Value) { FDataGrouping->Assign(Value); }
  // The rows are the group tree's visible nodes.
  bool IsGroupingWorks();
  TGroupDataTreeNodeEh* CurGroupDataNode() const { return FCurGroupDataNode; }
  // The node of data row DataRow, nil outside the flat list.
  TGroupDataTreeNodeEh* GroupDataNodeOfRow(Integer DataRow);
  bool RowRecordSelected();
  // The indicator of a group row selects its records (DBGridEhGroupRows.cpp).
  bool IndicatorGroupRowMouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  virtual void ToggleGroupDataNodeSelection(TMouseButton Button, TShiftState Shift, TGroupDataTreeNodeEh* Node,
                                            TGridCoord Cell, Integer X, Integer Y);
  // Makes Node current (its ancestors expanded) and moves the dataset to it.
  void SetCurGroupDataNode(TGroupDataTreeNodeEh* Node, bool MoveAnchor);
  // The same for a node inside collapsed groups: its nearest shown ancestor.
  void SetCurGroupDataNodeVisibleAncestor(TGroupDataTreeNodeEh* Node);
  bool CurGroupDataListBof() const { return FCurGroupDataListBof; }
  bool CurGroupDataListEof() const { return FCurGroupDataListEof; }
  virtual void GroupDataTreeChanged();
  virtual void UpdateRowPosFromDatasetPos();
  // Moves by nodes; the distance moved.
  Integer GroupDataMoveBy(Integer Distance, bool AllowAppend);
  // The height of a group row or of a group footer row.
  virtual Integer CalcGroupNodeRowHeight(TGroupDataTreeNodeEh* Node);
  Integer GroupFooterTextHeight(TGridDataGroupFooterEh* Footer);
  // Every visible group footer's height measured, its line included.
  virtual void UpdateGroupFooterRowHeights();
  // The height of the record row being read: the standard height, or with
  // auto-fit the tallest visible column's; then OnGetRowHeight's.
  virtual Integer CalcRecordRowHeight();
  TGetDBGridEhRowHeightEvent OnGetRowHeight;
  Integer ExtraFirstColumnWidth() const { return FExtraFirstColumnWidth; }
  virtual void DrawGroupDataRow(Integer ACol, Integer ARow, TRect ARect, TGridDrawState State,
                                TGroupDataTreeNodeEh* Node);
  virtual void DrawGroupLevelsIndent(Integer ARow, TRect ARect, TGroupDataTreeNodeEh* Node);
  virtual void DrawGroupFooterCell(Integer ACol, Integer ARow, TRect ARect, TGridDrawState State,
                                   TGroupDataTreeNodeEh* Node);
  virtual void DrawGroupFooterIndent(Integer ARow, TRect ARect, TGroupDataTreeNodeEh* Node);
  virtual void DrawGroupPanelLevelTitle(Integer LevelIndex, TRect ARect);
  virtual bool HighlightGroupDataCellColor(Integer DataCol, Integer DataRow, const String& Value,
                                           TGridDrawState AState, TColor& AColor, TFont* AFont);
  // The grouping panel: its height inside the top indent, the boxes laid out.
  Integer GroupPanelHeight() const { return FGroupPanelHeight; }
  void LayoutGroupPanel();
  // The room above the grid's rows: the search panel at the top and the
  // grouping panel.
  virtual void UpdateOutBoundaryTopIndent();
  // The active level whose box holds the point, -1 when none.
  Integer GroupPanelLevelAt(TPoint Pos);
  // Where a drop at X lands among the active levels.
  Integer GroupPanelDropIndex(Integer X);
  // Groups by Column at active position Index (a column already grouping
  // moves its level there).
  void InsertGroupLevel(TColumnEh* Column, Integer Index);
  void RemoveGroupLevelToGrid(Integer LevelIndex, Integer X, Integer Y);
  void MoveGroupLevel(Integer FromIndex, Integer ToIndex);
  // Keys of group and footer rows, and vertical moves over the nodes.
  bool GroupDataKeyDown(Word& Key, TShiftState Shift);
  // Presses, drags and drops in the panel and on group signs.
  virtual bool GroupPanelMouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  virtual void StartGroupPanelTitleMoving(Integer LevelIndex, TColumnEh* Column);
  bool GroupPanelMouseMove(TShiftState Shift, Integer X, Integer Y);
  bool GroupPanelMouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  bool GroupRowMouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  virtual void GroupDataRowMouseDown(TMouseButton Button, TShiftState Shift, TGroupDataTreeNodeEh* Node, Integer X,
                                     Integer Y);
  Integer GroupDataMovingIndex() const { return FGroupDataMovingIndex; }
  TPoint GroupPanelMoveLinePos() const { return FGroupPanelMoveLinePos; }
  void DrawTopOutBoundaryData(TRect ARect) override;
  // A data cell of a group or footer row, or a record row's indent: false
  // when the plain cell drawing is wanted.
  bool DrawGroupedDataCell(Integer ACol, Integer ARow, Integer DataRow, TRect ARect, TGridDrawState State);
  // Group rows draw no column lines inside.
  bool GroupRowHidesColumnLine(Integer ACol, Integer ARow);
  // Memory-table view events and rows while grouping works.
  void GroupingMTViewEvent(Integer RowNum, TMTViewEventTypeEh Event, Integer OldRowNum);
  void GroupingViewRowLayout();
  void SetUpViewFixedRows();
  Integer GroupingViewRowOf(Integer DataRow);
  TDBGridEhDataGroupGetRowParamsEvent OnDataGroupGetRowParams;
  TDBGridEhDataGroupGetFooterParamsEvent OnDataGroupGetFooterParams;
  TDBGridEhDataGroupGetGroupRowTextEvent OnDataGroupGetRowText;
  TNotifyEvent OnActiveGroupingStructChanged;
  TGridDataGroupFooterItemAggregateValueEvent OnDataGroupFooterAggregateValue;
  TGridDataGroupFooterItemFinalizeValueEvent OnDataGroupFooterFinalizeValue;
  TGridDataGroupFooterItemToDisplayTextEvent OnDataGroupFooterToDisplayText;
  // A group footer item's value through the column's handler, then the
  // grid's; true when one of them made it (nothing while loading).
  virtual bool DataGroupFooterAggregateValue(TColumnEh* Column, TGridDataGroupFooterEh* GroupFooter,
                                             TGridDataGroupFooterColumnItemEh* FooterColumnItem,
                                             TGroupDataTreeNodeEh* Node, Variant& AValue);
  virtual bool DataGroupFooterFinalizeValue(TColumnEh* Column, TGridDataGroupFooterEh* GroupFooter,
                                            TGridDataGroupFooterColumnItemEh* FooterColumnItem, Variant& AValue);
  virtual bool DataGroupFooterToDisplayText(TColumnEh* Column, TGridDataGroupFooterEh* GroupFooter,
                                            TGridDataGroupFooterColumnItemEh* FooterColumnItem, Variant& AValue,
                                            String& DisplayValue);
  // --- End of data grouping.

  static void RegisterClass();
  static void RegisterPublishedMembers();

protected:
  void Loaded() override;
  void DefineProperties(TFiler& Filer) override;
  void ReadState(TReader& Reader) override;
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void CreateHandle() override;
  void Resize() override;
  TGridLineColorsEh* CreateGridLineColors() override;
  TGridBackgroundDataEh* CreateBackgroundData() override;
  // A change of the shared style lays the grid out again.
  void DrawStyleChanged() override;
  void GetCellBorderParams(Integer ACol, Integer ARow, TGridCellBorderTypeEh BorderType, bool& IsExtent,
                           TColor& Color, bool& Visible) override;
  void DrawCell(Integer ACol, Integer ARow, TRect ARect, TGridDrawState State) override;
  void CurrentCellMoved(TGridCoord OldCurrent) override;
  // --- Mouse (DBGridEhMouse.cpp).
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void KeyUp(Word& Key, TShiftState Shift) override;
  // Row moving, auto-scroll and the row panel's drags (DBGridEhRowMoving.cpp).
  void GridTimerTimer(TObject* Sender) override;
  // The detail panel follows scrolling; its row's editor keeps the row's
  // own height (DBGridEhDetailPanel.cpp).
  void TopLeftChanged(Int64 OldLeftPos, Int64 OldTopPos) override;
  TRect CellEditRect(Integer ACol, Integer ARow) override;
  // A panel wider than the view scrolls by pixels (DBGridEhRowPanel.cpp).
  bool IsHorzSmoothScroll() override;
  // Right of the last column the title, footer and rows may extend
  // (DBGridEhIndicatorTitle.cpp).
  void DrawEmptyAreaCell(Integer ACol, Integer ARow, TRect ARect) override;
  bool CanStartColMoving(Integer& Origin, Integer& Destination, TPoint MousePt) override;
  void ColumnMoved(Integer FromIndex, Integer ToIndex) override;
  void MoveSelectedColumns(Integer From, Integer To);
  void ApplyColSizing(Integer ACol, Integer Width) override;
  // A moved column shows a floating picture of its title, where the grid
  // tools provide one, instead of the base grid's move line.
  void UpdateMoveLine() override;
  void HideMoveLine() override;
  // --- End of mouse.
  bool CanSelectCell(Integer ACol, Integer ARow) override;
  // --- Keyboard (DBGridEhKeys.cpp).
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyPress(QChar& Key) override;
  void WMChar(TMessage& Message) override;
  // --- Wheel (DBGridEhPosition.cpp).
  bool DoMouseWheel(TShiftState Shift, Integer WheelDelta, TPoint MousePos) override;
  bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos) override;
  bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos) override;
  // --- Incremental search (DBGridEhSearch.cpp).
  virtual void InplaceSearchTimerTimer(TObject* Sender);
  void RestartInplaceSearchTimer();
  void WriteDataCellText(TGridCoord Cell, TGridCoord AreaCell, TAxisBarEh* AxisBar, TCanvas* ACanvas, TRect ARect,
                         bool FillRect, Integer DX, Integer DY, const String& Text, TAlignment Alignment,
                         TTextLayout Layout, bool WordWrap, bool EndEllipsis, Integer LeftMarg, Integer RightMarg,
                         bool SingleLine) override;
  // A record the search did not move to ends it.
  void InplaceSearchCheckPosition();
  void Paint() override;
  std::unique_ptr<TBitmap> LoadingModeGridImage();
  std::unique_ptr<TBitmap> LoadingModeOverlay(TBitmap* Shown);
  void LoadingModeCrossFade(TBitmap* From, TBitmap* To, Integer RenderDuration);
  // --- Cell editor (DBGridEhEditor.cpp).
  TInplaceEdit* CreateEditor() override;
  // --- Hints and window messages (DBGridEhMessages.cpp).
  void WndProc(TMessage& Message) override;
  void CMHintShow(TMessage& Message);
  void CMHintShowPause(TMessage& Message);
  void CMMouseLeave(TMessage& Message) override;
  void CMFontChanged(TMessage& Message) override;
  void WMSetFocus(TMessage& Message) override;
  void WMKillFocus(TMessage& Message) override;
  void DoExit() override;
  // Whether the focus is moving to the grid's own editor, not away.
  bool FocusStaysInGrid();
  // The caption's rectangle in a title cell; the image's strip (empty
  // without an image) and whether the image stands for the caption.
  TRect TitleTextRect(TColumnEh* Column, TRect ARect, TRect& ImageRect, bool& ImageOnly);
  // --- End of hints and window messages.

  // The data row's record made the link's active one while F runs; painting
  // and measuring never move the dataset.
  template <class F>
  void WithRowRecord(Integer ARow, F&& Fn)
  {
    InstantReadEnterRow(ARow);
    ScopeExit Back([&] { InstantReadLeaveRow(); });
    Fn();
  }

private:
  friend class TColumnEh;
  friend class TColumnTitleEh;
  friend class TDBGridColumnsEh;
  friend class TDBGridLineParamsEh;
  friend class TDBGridTitleParamsEh;
  friend class TDBGridFooterParamsEh;
  friend class TDBGridFontParamsEh;
  friend class TDBGridAreaParamsEh;
  friend class TDBGridEhStyle;
  friend class TDBGridEhCenter;
  friend class TBookmarkListEh;
  friend class TDBGridEhSelection;
  friend class TDBGridEhSelectionCols;
  friend class TDBGridEhSelectionRect;
  void AttachStyle(TDBGridEhStyle* Value);
  void ApplyGridOptions(TDBGridOptions OldOptions);
  void SyncColumnResizeOptions(TDBGridOptions OldOptions, TDBGridEhOptions OldOptionsEh);
  void MeasureStdRowHeight();
  bool ColumnsReady() const;
  void AutoFitColumns();
  void ReadVTitleMargin(TReader& Reader);
  void ReadUseMultiTitle(TReader& Reader);
  void ReadTitleHeight(TReader& Reader);
  void ReadTitleLines(TReader& Reader);
  void ReadFooterColor(TReader& Reader);
  void TitleParamsChanged(bool Relayout);
  Integer CalcMultiTitleNodeHeights(TDBGridMultiTitleNodeEh* Node);
  TRect TitleLeafRect(TColumnEh* Column, TRect ARect);
  void DrawSuperTitles(TColumnEh* Column, TRect LeafRect);
  void WriteFooterCellText(TRect ARect, TColumnEh* Column, TColumnFooterEh* Look, const String& Text,
                           TAlignment Alignment);
  // The title cell of grid column GridCol in client coordinates: the leaf
  // part with multi-level titles.
  TRect TitleDragCellRect(Integer GridCol);
  TColumnEh* FirstVisibleColumn() const;
  // The last grid column with a width; -1 when none.
  Integer LastVisibleGridCol();
  TRect DataRowsRect();
  // Sum list.
  void ConnectSumList();
  void SumListChanged();
  void UpdateSumListDataSet();
  void ReleaseFooterSumValues();
  // Layout storage.
  void ColumnsLayoutIniWriter(TCustomIniFile* Store, const String& Section, bool DeleteSection);
  void ColumnsLayoutIniReader(TCustomIniFile* Store, const String& Section, TColumnEhRestoreParams RestoreParams);
  void GridLayoutIniWriter(TCustomIniFile* Store, const String& Section, bool DeleteSection);
  void GridLayoutIniReader(TCustomIniFile* Store, const String& Section, TDBGridEhRestoreParams RestoreParams);
  template <class F>
  void WithLayoutFrozen(F&& Fn);
  // Column widths.
  Integer ColumnTitleWidth(TColumnEh* Column);
  Integer ColumnDataWidth(TColumnEh* Column);
  Integer ColumnFooterWidth(TColumnEh* Column);
  // Popup menus.
  TColumnFooterEh* CustomizableFooter(const TDBGridEhCellPopupInfo& Info);
  void WMRButtonUp(TMessage& Message) override;
  void RequestContextPopup(TPoint) override {}

  // --- Selection, keyboard, record position and incremental search.
  // The next-record and previous-record steps of the keys.
  void NextRecordStep(bool Shift);
  void PriorRecordStep(bool Shift);
  void ColumnTabStep(bool Backward);
  bool CanAppendByKey();
  void DeleteByKey();
  void DeleteSelectedRows();
  bool IncSearchWanted();
  bool InplaceSearchKeyDown(Word& Key, TShiftState Shift);
  std::unique_ptr<TBookmarkListEh> FBookmarks;
  std::unique_ptr<TDBGridEhSelection> FSelection;
  std::unique_ptr<TDBGridEhSelection> FSearchFilterSelection;
  bool FSelecting = false;
  TBookmark FSelectionAnchor;
  bool FSelectionAnchorSelected = false;
  bool FAntiSelection = false;
  String FCompleteKeyPress;
  TBookmark FLockedBookmark;
  Integer FLookedOffset = 0;
  Variant FLookedKeyValue;
  bool FDataAdding = false;
  bool FInplaceSearching = false;
  TBookmark FInplaceSearchBookmark;   // where the search last put the grid
  String FInplaceSearchText;
  Integer FInplaceSearchTimeOut = -1;
  TTimer* FInplaceSearchTimer = nullptr;   // owned as a component
  bool FInplaceSearchTimerActive = false;
  std::vector<TGridHighlightTextParamsEh*> FExtraHighlightTexts;
  // --- End of selection, keyboard, record position and incremental search.
  TDBGridEhAllowedSelections FAllowedSelections = {gstRecordBookmarks, gstRectangle, gstColumns, gstAll};
  bool FAutoFitColWidths = false;
  Integer FContraColCount = 0;
  TDBGridEhState FDBGridEhState = dgsNormal;
  TGridEditActionsEh FEditActions;
  TEditButtonsShowOptionsEh FEditButtonsShowOptions;
  // Registered with TitleImages: a change inside the list repaints the titles.
  std::unique_ptr<TChangeLink> FTitleImageChangeLink;
  TColor FEvenRowColor = clWindow;
  bool FEvenRowColorStored = false;
  Integer FExtraFirstColumnWidth = 0;
  Integer FFooterRowCount = 0;
  std::unique_ptr<TDBGridFooterParamsEh> FFooterParams;
  Integer FFrozenCols = 0;
  bool FHotTrackMultiTitleOver = false;
  Integer FHotTrackEditButton = -1;
  bool FMouseInTrackRowRect = false;
  Integer FIndicatorOffset = 1;
  TDBGridEhIndicatorOptions FIndicatorOptions = {gioShowRowIndicatorEh};
  std::unique_ptr<TDBGridIndicatorParamsEh> FIndicatorParams;
  Integer FLastVisibleCol = -1;
  Integer FMinAutoFitWidth = 0;
  Integer FNewRowHeight = 0;
  TColor FOddRowColor = clWindow;
  bool FOddRowColorStored = false;
  TDBGridOptions FOptions = {dgEditing,  dgTitles,        dgIndicator,     dgColumnResize, dgColLines,
                             dgRowLines, dgTabs,          dgConfirmDelete, dgCancelOnExit};
  TDBGridEhOptions FOptionsEh = {dghFixed3D,        dghHighlightFocus, dghClearSelection, dghDialogFind,
                                 dghColumnResize,   dghColumnMove,     dghExtendVertLines};
  Integer FPressedCol = -1;
  Integer FPressedDataCol = -1;
  Integer FRecNoTextWidth = 0;
  Integer FRowselCheckboxesWidth = 0;
  TRowDetailPanelControlEh* FRowDetailControl = nullptr;   // owned as a child component
  Integer FRowLines = 0;
  bool FRowSizingAllowed = false;
  Integer FSelRow = -1;
  bool FSelfChangingFooterFont = false;
  bool FSelfChangingTitleFont = false;
  // The font a data cell is drawn with: events may change it freely.
  std::unique_ptr<TFont> FCellFont = std::make_unique<TFont>();
  std::vector<TColumnEh*> FSortMarkedColumns;
  bool FSortLocal = false;
  Integer FStdDefaultRowHeight = 0;
  Integer FStdDefaultTextHeight = 0;
  std::unique_ptr<TDBGridTitleParamsEh> FTitleParams;
  std::unique_ptr<TDBGridMultiTitleTreeListEh> FHeadTree = std::make_unique<TDBGridMultiTitleTreeListEh>();
  std::unique_ptr<TDBGridDrawTitleCellParamsEh> FTitleCellDrawState = std::make_unique<TDBGridDrawTitleCellParamsEh>();
  friend class TDBGridMultiTitleTreeListEh;   // fills the leaf records
  std::vector<TDBGridMultiTitleLeafEh> FLeafFieldArr;
  Integer FTitleRowHeight = 0;
  bool FUpdateFields = true;
  TDBGridEhStyle* FStyle = nullptr;     // shared, not owned
  TDBGridEhCenter* FCenter = nullptr;   // shared, not owned
  std::unique_ptr<TGridTreeViewParamsEh> FTreeViewParams;
  std::vector<std::unique_ptr<TGridHighlightTextParamsEh>> FHighlightTextParamsList;
  std::unique_ptr<TDBGridEhSumList> FSumList;
  std::unique_ptr<TDBGridEhPopupMenuParams> FPopupMenuParams = std::make_unique<TDBGridEhPopupMenuParams>();
  TPopupMenu* FFooterPopupMenu = nullptr;   // owned as a component
  TPopupMenu* FGroupFooterPopupMenu = nullptr;   // owned as a component
  // --- Cell editor and empty-data text.
  std::unique_ptr<TGridEmptyDataInfoEh> FEmptyDataInfo;
  Integer FLoadingModeCallCount = 0;
  bool FShowingLoadingMode = false;
  bool FLoadingShowText = false;
  String FLoadingModeText;
  std::unique_ptr<TBitmap> FLoadingModeBitmap;
  // --- Memory-table rows and tree cells.
  void DrawCellTreeLines(TRect ARect, TColor Background);
  void DetachIntMemTable();
  bool OldSelRowValid();
  std::unique_ptr<TComponent> FMTEventReceiver;
  bool FTryUseMemTableInt = true;
  Integer FOldActiveRecord = -1;
  // Each instant read entered, innermost last: the data row read, and
  // whether it is a view row or the link's active record to go back to.
  struct TInstantReadEntry {
    Integer Row;
    bool ViewRow;
    Integer OldActive;
    TGroupDataTreeNodeEh* Node; // the row's group node while grouping works
  };
  std::vector<TInstantReadEntry> FInstantReadStack;
  static constexpr Integer NoRowToRestore = -2;
  void LeaveInstantReadsOf(IMemTableEh* Table);
  bool FFetchingRecords = false;
  bool FLockAutoShowCurCell = false;

  // --- Mouse state (DBGridEhMouse.cpp).
  void RaiseMouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  bool OnOwnTitlePart(TGridCoord Cell, Integer X, Integer Y);
  bool TracedColSizing();
  void TitleButtonReleased(Integer DataCol, TShiftState Shift);
  void DataPressed(TGridCoord Cell, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  void DragSelect(TShiftState Shift, Integer X, Integer Y, bool Moved);
  bool SelectOnPress(TGridCoord Cell, TGridCoord OldCell, const TBookmark& OldBookmark, TMouseButton Button,
                     TShiftState Shift, Integer X, Integer Y);
  void ToggleCellValue(TColumnEh* Column, TShiftState Shift);
  bool FTracking = false;
  bool FPressed = false;
  bool FDataTracking = false;
  bool FIndicatorPressed = false;
  bool FSelectedCellPressed = false;
  // A press taken with automatic drag mode: a selected cell pressed starts
  // drag and drop on the next move, any other press selects as usual.
  bool FAutoDrag = false;
  bool FSortMarking = false;
  bool FDefaultRowChanged = false;
  bool FColumnMovedByRelease = false;
  TShiftState FStartShiftState;
  TShiftState FMouseShift;
  // --- End of mouse state.

  // --- Row detail panel, row panel, indicator title and row moving.
  friend class TRowDetailPanelEh;
  friend class TRowDetailPanelControlEh;
  friend class TGridRowPanelEh;
  void CreatePanelsParts();
  // The panel's active control or the title's menu is going: forgotten.
  void PanelsComponentGone(TComponent* AComponent);
  bool RowDetailPanelKeyDown(Word& Key, TShiftState Shift);
  void RowDetailPanelVisibleChanging(bool Value, bool& Allowed);
  void RowDetailPanelShown();
  // The whole data went (closed, emptied, view reset): an open panel shuts
  // and stays shut until it is asked for again.
  void HideRowDetailPanelOnDataReset();
  // A rectangle chosen under another order of the records goes.
  void DropSelectionRectOnReorder();
  void SyncRowDetailRowHeight();
  Integer NormalDataRowHeight();
  Integer RowDetailSignLeft(TColumnEh* Column);
  void AdjustRowDetailCellRect(TColumnEh* Column, TGridCoord Cell, TRect& ARect, TGridDrawState State);
  bool FillRowDetailPlaceBox(Integer ACol, Integer ARow, TInCellPlaceBoxEh* PlaceBox, TColumnEh* Column);
  bool PanelsMouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  bool PanelsMouseMove(TShiftState Shift, Integer X, Integer Y);
  bool PanelsMouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  bool RowPanelMouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  bool RowPanelMouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  bool DrawRowPanelCell(Integer ACol, Integer ARow, TRect ARect, TGridDrawState State);
  TPoint RowPanelPoint(Integer ACol, Integer ARow, Integer X, Integer Y);
  TCursor RowPanelCursorAt(TPoint Pos);
  void ApplyRowPanelLayout();
  void ShowDataRowMoveMark(Integer Row, Integer X);
  void HideDataRowMoveMark();
  void EnsureAutoScrollTimer();
  void CheckContraColCount(Integer Value);
  bool DrawIndicatorTitleCell(Integer ACol, Integer ARow, TRect ARect, TGridDrawState State);
  std::unique_ptr<TRowDetailPanelEh> FRowDetailPanel;
  Integer FRowDetailRow = -1;        // the grid row grown for the panel
  bool FRowDetailPlacing = false;
  std::unique_ptr<TGridRowPanelEh> FRowPanel;
  Integer FGridMasterCellWidth = 0;
  Integer FGridMasterCellHeight = 0;
  Integer FInRowPanelCol = 0;
  // The column whose middle Up and Down keep to in the panel; -1 when the
  // in-panel column was set otherwise.
  Integer FRowPanelAnchorCol = -1;
  bool FRowPanelKeepAnchor = false;
  TColumnEh* FRowPanelSizingColumn = nullptr;
  bool FRowPanelSizingSingle = false;
  TColumnEh* FRowPanelMovingColumn = nullptr;
  Integer FToMoveColumnIndex = -1;
  Integer FToMoveInRowLinePos = 0;
  TPoint FTopLeftCellOffset;
  TRect FDragCellRect;
  std::unique_ptr<TDBGridEhIndicatorTitle> FIndicatorTitle;
  Integer FMoveRowSour = -1;
  Integer FMoveRowDest = -1;
  Integer FMoveRowSourLevel = -1;
  Integer FMoveRowDestLevel = -1;
  TBookmark FMoveBookmarkSour;
  Integer FMoveRowLeftBounds = 0;
  Integer FDataRowMoveLeftBoundary = 0;
  Integer FDataRowMoveRightBoundary = 0;
  bool FDataRowMoveVisible = false;
  bool FRowMovePending = false;
  TPoint FRowMovePendingPos;
  // --- End of row detail panel, row panel, indicator title and row moving.
  // --- Data grouping state (DBGridEhGroupRows.cpp).
  friend class TDBGridEhDataGroupsEh;
  void GroupedCurrentCellMoved(Integer NewRow, bool MoveAnchor);
  void SyncDataSetToGroupNode();
  void DrawGroupIndentBoxes(TRect ARect, TGroupDataTreeNodeEh* Node, Integer Levels, Integer NextRow);
  bool GroupSignHit(TGroupDataTreeNodeEh* Node, TRect CellRect, Integer X);
  std::unique_ptr<TDBGridEhDataGroupsEh> FDataGrouping;
  TGroupDataTreeNodeEh* FCurGroupDataNode = nullptr;
  bool FCurGroupDataListBof = false;
  bool FCurGroupDataListEof = false;
  std::vector<TGroupDataTreeNodeEh*> FDrawnGroupList;
  Integer FGroupDataMovingIndex = -1;
  TColumnEh* FGroupDataMovingColumn = nullptr;
  Integer FPressedDataGroupLevelIdx = -1;
  bool FInternalUpdatingDatasetPos = false;
  // The view's rows are being laid out: the current cell follows them and
  // never moves the dataset, which may be in the middle of its own change.
  bool FViewLayoutRunning = false;
  Integer FLockRowPosFromDatasetPos = 0;
  Integer FGroupPanelHeight = 0;
  TPoint FGroupPanelPressPos;
  TPoint FGroupPanelMoveLinePos = TPoint(-1, -1);
  // --- End of data grouping state.

  // --- Search panel and its filter (DBGridEhSearchPanel.cpp).
public:
  TDBGridSearchPanelEh* SearchPanel() const { return FSearchPanel.get(); }
  void SetSearchPanel(TDBGridSearchPanelEh* Value);
  // Made on first need by the grid tools; nil without them.
  IDBGridSearchPanelControlEh* SearchPanelControl() const { return FSearchPanelControl; }
  IDBGridSearchPanelControlEh* SearchPanelControlNeeded();
  bool SearchEditorMode() const { return FSearchEditorMode; }
  void SetSearchEditorMode(bool Value);
  virtual TDBGridSearchPanelEh* CreateSearchPanel();
  // Keeps only the records with a cell holding Text; the application's own
  // Filter, Filtered and OnFilterRecord stay as they are.
  virtual void SetSearchFilter(const String& Text);
  virtual void ResetSearchFilter();
  bool SearchFilterActive() const { return FSearchFilterActive; }
  virtual void CheckCellHitSearchPanelData(TColumnEh* Column, bool& Accept);
  void DefaultCheckCellHitSearchPanelData(TColumnEh* Column, bool& Accept);
  virtual void GetSearchCellText(TColumnEh* Column, String& Text);
  void CheckCellHitSearchPanelText(const String& Text, bool& Accept);
  // Places the search panel control at the grid's top (or hides it).
  void UpdateSearchPanelBounds();
  // The rows above the titles that the search panel takes.
  Integer SearchPanelTopHeight();
  // The search panel's shortcut while it is enabled: search mode on.
  bool SearchPanelShortCut(Word& Key, TShiftState Shift);

private:
  void SearchFilterRecord(TDataSet* DataSet, bool& Accept);
  void ReleaseSearchFilterDataSet();
  void CheckSearchFilterDataSet();
  // A pass the memory table broke off for a pending key runs again, whole,
  // once the keys have been handled.
  void ScheduleSearchFilterRerun();
  void SearchFilterRerunTimer(TObject* Sender);
  // A dataset the filter hooked is going: the hook goes with it.
  void SearchPanelComponentRemoved(TComponent* AComponent);
  // Stops the hit count and takes the filter hooks back (the grid goes).
  void DestroySearchPanelParts();
  // The search panel's hits over a cell's text as the cell wrote it; with
  // ShowHitCount their number at the cell's top right. The hits painted.
  Integer WriteCellTextHighlights(TColumnEh* Column, TCanvas* ACanvas, const TRect& ARect, Integer DX, Integer DY,
                                  const String& Text, TAlignment Alignment, TTextLayout Layout, bool CurrentCell,
                                  bool ShowHitCount);
  std::unique_ptr<TDBGridSearchPanelEh> FSearchPanel;
  IDBGridSearchPanelControlEh* FSearchPanelControl = nullptr;   // owned as a component
  bool FSearchEditorMode = false;
  String FSearchFilter;
  std::vector<TColumnEh*> FSearchFilterColumns;   // a column selection's, else empty
  bool FSearchFilterActive = false;
  bool FSearchFilteringInProgress = false;
  Int64 FSearchFilteringStartTime = 0;
  bool FSearchFilteringWaitStarted = false;
  bool FSearchFilterAborted = false;
  TTimer* FSearchFilterRerun = nullptr;   // owned as a component
  TMemTableFilterItemEh* FFilterObj = nullptr;
  IMemTableEh* FFilterMemTable = nullptr;
  TDataSet* FLastDataSet = nullptr;
  // --- End of search panel.

  // --- Navigator and scroll-bar panels (DBGridEhScrollBars.cpp).
public:
  THorzDBGridEhScrollBar* HorzScrollBar() const;
  void SetHorzScrollBar(THorzDBGridEhScrollBar* Value);
  TVertDBGridEhScrollBar* VertScrollBar() const;
  void SetVertScrollBar(TVertDBGridEhScrollBar* Value);
  // The navigator of the horizontal scroll bar's panel; nullptr without
  // the grid tools.
  IDBGridEhNavigatorHostEh* NavigatorHost();
  // A navigator button was pressed; Handled skips its own action.
  virtual void NavigatorPanelButtonClick(TNavigateBtnEh Button, bool& Handled);
  std::function<void(TCustomDBGridEh* Grid, TNavigateBtnEh Button, bool& Handled)> OnNavigatorPanelButtonClick;
  TGridScrollBarEh* CreateScrollBar(TScrollBarKind AKind) override;
  TGridScrollBarPanelControlEh* CreateHorzScrollBarPanelControl() override;
  TGridScrollBarPanelControlEh* CreateVertScrollBarPanelControl() override;
  void UpdateScrollBarPanels() override;

private:
  // The navigator's button states and totals again, when it shows.
  void NavigatorDataSetChanged();
  void NavigatorSelectionChanged();

  // The in-title filter button and its list (DBGridEhFilterRow.cpp).
public:
  // 8 when P lies on the filter button of a column's title cell (its
  // rectangle and column given back), else 0.
  Integer TitleFilterButtonHitTest(TGridCoord Cell, TPoint P, TRect& ButtonRect, TColumnEh*& Column);
  // The button's place at the right end of a column's title cell.
  TRect CalcTitleFilterButtonRect(TColumnEh* Column, TRect CellRect);
  // The width of a title's filter button before a narrow title halves it.
  Integer TitleFilterButtonWidth();
  TColumnEh* InTitleFilterListboxColumn() const { return FInTitleFilterListboxColumn; }
  bool InTitleFilterListboxVisible() const { return FInTitleFilterListboxVisible; }
  // The list tells the grid it opened (Column) or closed (nullptr); a close
  // is remembered until the press that caused it has been handled.
  void SetInTitleFilterListbox(TColumnEh* Column);
  // Drops the column's value list under its title, unless that list has
  // just closed (the press on its button closed it).
  void OpenInTitleFilterListbox(TColumnEh* Column);
  bool IsInTitleFilterClosePending(TColumnEh* Column);

private:
  bool InTitleFilterButtonShown(TColumnEh* Column, TGridDrawState State);
  void DrawInTitleFilterButton(TCanvas* ACanvas, TColumnEh* Column, const TRect& ButtonRect, TGridDrawState State);
  TColumnEh* FInTitleFilterListboxColumn = nullptr;
  bool FInTitleFilterListboxVisible = false;

public:
  // The column filters' classes and the STFilter properties of the grid
  // and its columns that form descriptions name.
  static void RegisterSTFilterClasses();
  // --- End of navigator and scroll-bar panels.
};

class TDBGridEh : public TCustomDBGridEh {
  VELMORA_CLASS(TDBGridEh)
public:
  using TCustomDBGridEh::TCustomDBGridEh;
};

// The library's selection cursors, registered with the screen on first use.
TCursor DBGridEhColumnSelectCursor();
TCursor DBGridEhRowSelectCursor(bool RightToLeft);

// What the indicator writes for record RecNo: the number for 1, the last
// record, every Step-th and the current one; "-" halfway between two shown
// numbers of an even step; a middle dot for the others.
String DBGridEhRecNoText(Integer RecNo, Integer Step, Integer RecordCount, bool Current);

// The start (1-based) of the N-th word of Text, 0 when there are fewer;
// a run of delimiters (8-bit characters) separates two words.
Integer WordPositionEh(Integer N, const String& Text, const QByteArray& Delimiters);
String ExtractWordPosEh(Integer N, const String& Text, const QByteArray& Delimiters, Integer& Pos);
String ExtractWordEh(Integer N, const String& Text, const QByteArray& Delimiters);

// A field of a numeric kind: totals and number formats apply to it.
bool IsNumericFieldEh(const TField* F);

// The grid's clipboard tools, called for the edit commands with the grid
// and whether the whole grid is meant (else its selection); unset until the
// unit that makes them sets them.
using TDBGridEhEditToolProc = std::function<void(TCustomDBGridEh* Grid, bool ForWholeGrid)>;
extern TDBGridEhEditToolProc CopyDBGridEhToClipboard;
extern TDBGridEhEditToolProc CutDBGridEhToClipboard;
extern TDBGridEhEditToolProc PasteDBGridEhFromClipboard;
extern TDBGridEhEditToolProc DeleteDBGridEhSelection;

// The generic grid text search: walks the records in Direction for a cell
// that matches Text, and stays there; answers whether one was found. The
// grid tools set it when the program starts; unset, nothing is found.
using TLocateGridTextProcEh =
    std::function<bool(TCustomDBGridEh* Grid, const String& FieldName, const String& Text,
                       TLocateTextOptionsEh Options, TLocateTextDirectionEh Direction,
                       TLocateTextMatchingEh Matching, TLocateTextTreeFindRangeEh TreeFindRange, Cardinal TimeOut,
                       const TCheckColumnValueAcceptEventEh& CheckValueEvent)>;
extern TLocateGridTextProcEh LocateGridTextEh;

// A caption offered for a column in the find dialog's column list.
struct TColumnFieldItemEh {
  String Caption;
  TColumnEh* Column = nullptr;
};
using TColumnFieldsArrEh = std::vector<TColumnFieldItemEh>;

// Opens the find dialog over Grid, starting with Text; the grid tools set it
// when the program starts; the center calls it for every grid.
using TDBGridEhFindDialogProcEh = std::function<void(TCustomDBGridEh* AGrid, const String& Text,
                                                     const String& ColumnFieldName,
                                                     const TColumnFieldsArrEh& ColumnFields, bool Modal)>;
extern TDBGridEhFindDialogProcEh DBGridEhFindDialogProc;

// The floating picture of a column title that follows the mouse while the
// column is moved, with the insertion mark below it; screen coordinates.
class IDBGridTitleDragWinEh {
public:
  virtual ~IDBGridTitleDragWinEh() = default;
  virtual bool DragWinVisible() = 0;
  virtual void StartShowAnimated(TColumnTitleEh* ADrawObject, TRect ASourceBounds, TPoint APos, Integer AWidth,
                                 Integer AHeight, Integer AMovePointPos, Integer AMoveSize) = 0;
  virtual void SetDragBounds(Integer X, Integer Y, Integer AWidth, Integer AHeight, Integer AMovePointPos,
                             Integer AMoveSize) = 0;
  virtual void HideAnimated(TRect ATargetBounds) = 0;
};
// The shared title drag window, made by the grid tools; unset, the base
// grid's move line serves.
extern std::function<IDBGridTitleDragWinEh*()> DBGridTitleDragWinProc;

// --- Storage interceptors (DBGridEhStorage.cpp): what a stored layout
// reads and writes in place of a column and of the column collection.

// Width: under auto-fitting a written width is the column's share.
class TColumnEhPropertyInterceptor : public TStoragePropertyInterceptor {
  VELMORA_CLASS(TColumnEhPropertyInterceptor)
public:
  explicit TColumnEhPropertyInterceptor(TObject* ATarget) : TStoragePropertyInterceptor(ATarget) {}
  Integer Width() const;
  void SetWidth(Integer Value);

private:
  TColumnEh* Column() const { return dynamic_cast<TColumnEh*>(FTarget); }
};

// ColumnsIndex: the columns' order as their quoted field names.
class TColumnsEhPropertyInterceptor : public TStoragePropertyInterceptor {
  VELMORA_CLASS(TColumnsEhPropertyInterceptor)
public:
  explicit TColumnsEhPropertyInterceptor(TObject* ATarget) : TStoragePropertyInterceptor(ATarget) {}
  String ColumnsIndex() const;
  void SetColumnsIndex(const String& Value);

private:
  TDBGridColumnsEh* Columns() const { return dynamic_cast<TDBGridColumnsEh*>(FTarget); }
};

// The classes of this unit that form descriptions name.
void RegisterDBGridEhClasses();
// The detail panel's, the row panel's and the indicator title's classes.
void RegisterDBGridEhPanelsClasses();
// The grid's grouping classes and its DataGrouping property.
void RegisterDBGridEhGroupingBindingClasses();
// The interceptors of a column and of the columns, in the registry too.
void RegisterDBGridEhStorageInterceptors();
