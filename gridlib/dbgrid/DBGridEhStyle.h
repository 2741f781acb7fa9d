// DBGridEhStyle.h: the grid's style and behaviour centre, and the parameters
// its title cells are drawn with.
// Part of DBGridEh.h, which includes it where these classes stand; include
// DBGridEh.h, not this header.
#pragma once

// The look and the behaviour every data grid shares, and the unit's shared
// values.

enum TGridThemeTitleFillElementEh { gtfeHeaderItemEh, gtfeSplitButtonEh };

// How DrawFixedCellBackground draws a title or another fixed cell.
struct TDBGridDrawFixedStateEh {
  TRect ClipRect;   // empty: no clipping
  bool DrawByThemesOverLines = false;
  TColor EndGradientColor = clDefault;
  TColor FillColor = clBtnFace;
  TGridCellFillStyleEh FillStyle = cfstSolidEh;
  TColor FontColor = clWindowText;   // written back under a custom style
  bool HorzBorderInFillStyle = false;
  TColor HorzLineColor = clNone;
  bool HotTrack = false;
  bool Pressed = false;
  bool Selected = false;
  TColor StartGradientColor = clDefault;
  bool The3DRect = false;
  bool VertBorderInFillStyle = false;
  TColor VertLineColor = clNone;
};

using TDBGridEhGetColorEvent = std::function<void(TCustomDBGridEh* Grid, TColor& Color)>;

// The one style object of the process: selection colours, sort markers and
// the backgrounds of fixed cells. Registered grids repaint when it changes.
class TDBGridEhStyle : public TComponent {
  VELMORA_CLASS(TDBGridEhStyle)
  using inherited = TComponent;
public:
  explicit TDBGridEhStyle(TComponent* AOwner);
  ~TDBGridEhStyle() override;

  Integer DataCellHorzOffset() const { return FDataCellHorzOffset; }
  void SetDataCellHorzOffset(Integer Value);
  TSortMarkerStyleEh DefaultSortMarkerStyle() const { return FDefaultSortMarkerStyle; }
  void SetDefaultSortMarkerStyle(TSortMarkerStyleEh Value) { FDefaultSortMarkerStyle = Value; }
  Integer FinishLoadingStatusRenderDuration() const { return FFinishLoadingStatusRenderDuration; }
  void SetFinishLoadingStatusRenderDuration(Integer Value) { FFinishLoadingStatusRenderDuration = Value; }
  bool GradientEnabledInClassicTheme() const { return FGradientEnabledInClassicTheme; }
  void SetGradientEnabledInClassicTheme(bool Value);
  TEditButtonStyleEh InTitleFilterButtonStyle() const { return FInTitleFilterButtonStyle; }
  void SetInTitleFilterButtonStyle(TEditButtonStyleEh Value) { FInTitleFilterButtonStyle = Value; }
  // The base grid drawing style's focus frame until set explicitly.
  bool IsDrawFocusRect();
  void SetIsDrawFocusRect(bool Value);
  bool IsDrawFocusRectStored() const { return FIsDrawFocusRectStored; }
  bool LuminateSelection() const { return FLuminateSelection; }
  void SetLuminateSelection(bool Value);
  // The raw values: clDefault stands for the system's colours.
  TColor SelectionColor() const { return FSelectionColor; }
  void SetSelectionColor(TColor Value);
  TColor SelectionFontColor() const { return FSelectionFontColor; }
  void SetSelectionFontColor(TColor Value);
  TColor SelectionInactiveColor() const { return FSelectionInactiveColor; }
  void SetSelectionInactiveColor(TColor Value) { FSelectionInactiveColor = Value; }
  TSortMarkerStyleEh SortMarkerStyle() const { return FSortMarkerStyle; }
  void SetSortMarkerStyle(TSortMarkerStyleEh Value);
  Integer StartLoadingStatusRenderDuration() const { return FStartLoadingStatusRenderDuration; }
  void SetStartLoadingStatusRenderDuration(Integer Value) { FStartLoadingStatusRenderDuration = Value; }
  TGridThemeTitleFillElementEh ThemeTitleFillElement() const { return FThemeTitleFillElement; }
  void SetThemeTitleFillElement(TGridThemeTitleFillElementEh Value) { FThemeTitleFillElement = Value; }
  Cardinal TitleStartColumnMovingAnimationTime() const { return FTitleStartColumnMovingAnimationTime; }
  void SetTitleStartColumnMovingAnimationTime(Cardinal Value) { FTitleStartColumnMovingAnimationTime = Value; }
  Cardinal TitleFinishColumnMovingAnimationTime() const { return FTitleFinishColumnMovingAnimationTime; }
  void SetTitleFinishColumnMovingAnimationTime(Cardinal Value) { FTitleFinishColumnMovingAnimationTime = Value; }

  TDBGridEhGetColorEvent OnGetSubtitleRowColor;

  // Every registered grid hears of a change, in registration order.
  void Changed();
  void AddChangeNotification(TCustomDBGridEh* Grid);
  void RemoveChangeNotification(TCustomDBGridEh* Grid);
  bool GridInChangeNotification(TCustomDBGridEh* Grid) const;
  bool IsCustomStyleActive() const;
  void GetThemeTitleFillRect(TRect& AFillRect, bool IncVerBoundary, bool IncHorzBoundary);
  void DrawSortMarker(TCanvas* Canvas, TSortMarkerStyleEh SMStyle, TColumnEh* Column, TSortMarkerEh Direction,
                      bool Selected, const TRect& ARect);

  virtual bool DefaultIsDrawFocusRect();
  // The colours of a data cell; AState gains gdSelected where the rules say.
  virtual bool HighlightDataCellColor(TCustomDBGridEh* Grid, Integer ACol, Integer ARow, Integer DataCol,
                                      Integer DataRow, const String& Value, TGridDrawState& AState,
                                      bool CellSelected, TColor& AColor, TFont* AFont);
  virtual bool HighlightNonDataCellColor(TCustomDBGridEh* Grid, Integer ACol, Integer ARow, Integer Index,
                                         Integer DataRow, TCellAreaTypeEh AreaType, TGridDrawState State,
                                         bool Highlighted, TColor& AColor, TFont* AFont);
  virtual void StyleWndProc(TMessage& Message);
  virtual void UpdateDisplayColorDepth();
  virtual TColor LightenColor(TColor AColor, TColor GlassColor, bool Ungray);
  virtual TColor GetColumnFontColor(TColumnEh* Column, TGridDrawState AState);
  virtual TColor GetColumnColor(TColumnEh* Column);
  virtual TColor GetSubtitleRowColor(TCustomDBGridEh* Grid);
  virtual TColor DefaultGetSubtitleRowColor(TCustomDBGridEh* Grid);
  virtual TColor GetGroupPanelColor(TCustomDBGridEh* Grid);
  virtual TColor GetSelectionColor();
  virtual TColor GetSelectionFontColor();
  virtual TColor GetSelectionInactiveColor();
  virtual TSize GetSortMarkerSize(TCanvas* Canvas, TSortMarkerStyleEh SMStyle);
  virtual Integer GetDataCellHorzOffset(TCustomDBGridEh* Grid, TColumnEh* Column);
  virtual TTreeViewGlyphStyleEh GetActualTreeGlyphStyle();
  virtual void DrawCustomStyleCellBackground(TCustomDBGridEh* Grid, TCanvas* Canvas, const TRect& ARect,
                                             TGridCellFillStyleEh FillStyle, TColor AColor, TGridDrawState AState,
                                             Integer ACol, Integer ARow, bool CellPressed, const TRect& ClipRect);
  // Fills a fixed cell by its fill style with its frame and border lines;
  // InsideRect comes back as the part left for the content.
  virtual void DrawFixedCellBackground(TCustomDBGridEh* Grid, TCanvas* Canvas, const TRect& ARect, bool FillInside,
                                       TRect& InsideRect, TGridDrawState AState,
                                       TDBGridDrawFixedStateEh& AFixedState);
  virtual void GetSortMarkerColors(TSortMarkerStyleEh SMStyle, TColumnEh* Column, TSortMarkerEh Direction,
                                   bool Selected, TColor& FrameBrightColor, TColor& FrameDarkColor,
                                   TColor& FillColor);
  virtual void DrawSortMarkerNew(TCanvas* Canvas, TSortMarkerStyleEh SMStyle, TSortMarkerEh Direction,
                                 bool Selected, const TRect& ARect, TColor FrameBrightColor, TColor FrameDarkColor,
                                 TColor FillColor);
  virtual void GetDefaultFixedGradientColor(TColor& AStartColor, TColor& AEndColor, bool IsTrack, bool IsPressed);
  virtual void GetCustomStyleFixedColors(TColor& AFillColor, TColor& ATextColor, TColor& AStartColor,
                                         TColor& AEndColor, TGridCellFillStyleEh FillStyle, bool IsTrack,
                                         bool IsPressed);

private:
  TSortMarkerStyleEh ResolveSortMarkerStyle(TSortMarkerStyleEh SMStyle) const;

  Integer FDataCellHorzOffset = -1;
  TSortMarkerStyleEh FDefaultSortMarkerStyle = smstFrameEh;
  Integer FFinishLoadingStatusRenderDuration = 500;
  bool FGradientEnabledInClassicTheme = false;
  std::vector<TCustomDBGridEh*> FGrids;
  TEditButtonStyleEh FInTitleFilterButtonStyle = ebsDropDownEh;
  bool FIsDrawFocusRect = true;
  bool FIsDrawFocusRectStored = false;
  bool FLuminateSelection = true;
  TColor FSelectionColor = clDefault;
  TColor FSelectionFontColor = clDefault;
  TColor FSelectionInactiveColor = clDefault;
  TSortMarkerStyleEh FSortMarkerStyle = smstDefaultEh;
  Integer FStartLoadingStatusRenderDuration = 300;
  TGridThemeTitleFillElementEh FThemeTitleFillElement = gtfeHeaderItemEh;
  Cardinal FTitleFinishColumnMovingAnimationTime = 150;
  Cardinal FTitleStartColumnMovingAnimationTime = 120;
};

enum TDBGridEhStyleIndicatorTitleMenuEh { itmVisibleColumnsEh, itmCut, itmCopy, itmPaste, itmDelete, itmSelectAll };
using TDBGridEhStyleIndicatorTitleMenusEh = TSet<TDBGridEhStyleIndicatorTitleMenuEh>;

// An edit command of the indicator title's menu (TitleMenu names it), and
// an item of a group footer's aggregate menu.
class TDBGridEhIndicatorTitleMenuItemEh : public TDBGridEhMenuItem {
  VELMORA_CLASS(TDBGridEhIndicatorTitleMenuItemEh)
public:
  using TDBGridEhMenuItem::TDBGridEhMenuItem;
  TDBGridEhStyleIndicatorTitleMenuEh TitleMenu = itmVisibleColumnsEh;
};
enum TDBGridEhSettingsKeeperOption {
  gskoRowHeightEh, gskoSearchPanelScopesEh, gskoSearchPanelCaseSensitiveEh, gskoSearchPanelWholeWordsEh,
  gskoSearchPanelBeginsWithEh
};
using TDBGridEhSettingsKeeperOptions = TSet<TDBGridEhSettingsKeeperOption>;
enum TColumnEhSettingsKeeperOption {
  cskoColIndexEh, cskoColWidthsEh, cskoSortMarkerEh, cskoColVisibleEh, cskoDropDownRowsEh, cskoDropDownWidthEh,
  cskoRowPanelColPlacementEh, cskoColSTFilterEh
};
using TColumnEhSettingsKeeperOptions = TSet<TColumnEhSettingsKeeperOption>;
// What a restore of a stored layout applies.
enum TColumnEhRestoreParam {
  crpColIndexEh, crpColWidthsEh, crpSortMarkerEh, crpColVisibleEh, crpDropDownRowsEh, crpDropDownWidthEh,
  crpRowPanelColPlacementEh
};
using TColumnEhRestoreParams = TSet<TColumnEhRestoreParam>;
enum TDBGridEhRestoreParam {
  grpColIndexEh, grpColWidthsEh, grpSortMarkerEh, grpColVisibleEh, grpRowHeightEh, grpDropDownRowsEh,
  grpDropDownWidthEh, grpRowPanelColPlacementEh
};
using TDBGridEhRestoreParams = TSet<TDBGridEhRestoreParam>;

using TGridEhCellMouseEvent = std::function<void(TCustomGridEh* Grid, TGridCoord Cell, TMouseButton Button,
                                                 TShiftState Shift, Integer X, Integer Y, bool& Processed)>;

// The one behaviour object of the process: how every grid sorts, filters,
// chooses a first sort direction and tells what its layout keeper saves.
// Each hook runs the application's event when one is set, else a default.
class TDBGridEhCenter : public TPersistent {
  VELMORA_CLASS(TDBGridEhCenter)
public:
  TDBGridEhCenter();
  ~TDBGridEhCenter() override;

  Integer ColWidthsOptimizationMaxWaitingTime() const { return FColWidthsOptimizationMaxWaitingTime; }
  void SetColWidthsOptimizationMaxWaitingTime(Integer Value) { FColWidthsOptimizationMaxWaitingTime = Value; }
  bool FilterEditCloseUpApplyFilter() const { return FFilterEditCloseUpApplyFilter; }
  void SetFilterEditCloseUpApplyFilter(bool Value) { FFilterEditCloseUpApplyFilter = Value; }
  TDBGridEhStyleIndicatorTitleMenusEh IndicatorTitleMenus() const { return FIndicatorTitleMenus; }
  void SetIndicatorTitleMenus(TDBGridEhStyleIndicatorTitleMenusEh Value) { FIndicatorTitleMenus = Value; }
  bool PreferEditFormatForNumberFields() const { return FPreferEditFormatForNumberFields; }
  void SetPreferEditFormatForNumberFields(bool Value) { FPreferEditFormatForNumberFields = Value; }
  TSTFilterDefaultOperatorEh STFilterDefaultBooleanOperator() const { return FSTFilterDefaultBooleanOperator; }
  void SetSTFilterDefaultBooleanOperator(TSTFilterDefaultOperatorEh Value) { FSTFilterDefaultBooleanOperator = Value; }
  TSTFilterDefaultOperatorEh STFilterDefaultDateTimeOperator() const { return FSTFilterDefaultDateTimeOperator; }
  void SetSTFilterDefaultDateTimeOperator(TSTFilterDefaultOperatorEh Value) { FSTFilterDefaultDateTimeOperator = Value; }
  TSTFilterDefaultOperatorEh STFilterDefaultNumberOperator() const { return FSTFilterDefaultNumberOperator; }
  void SetSTFilterDefaultNumberOperator(TSTFilterDefaultOperatorEh Value) { FSTFilterDefaultNumberOperator = Value; }
  TSTFilterDefaultOperatorEh STFilterDefaultStringOperator() const { return FSTFilterDefaultStringOperator; }
  void SetSTFilterDefaultStringOperator(TSTFilterDefaultOperatorEh Value) { FSTFilterDefaultStringOperator = Value; }
  bool UseExtendedScrollingForMemTable() const { return FUseExtendedScrollingForMemTable; }
  void SetUseExtendedScrollingForMemTable(bool Value) { FUseExtendedScrollingForMemTable = Value; }
  bool TryUseViewScroll() const { return FTryUseViewScroll; }
  void SetTryUseViewScroll(bool Value) { FTryUseViewScroll = Value; }

  TNotifyEvent OnApplyFilter;
  TNotifyEvent OnApplySorting;
  // Finds a record by a cell's text: the event when set, else the generic
  // grid text search.
  TLocateTextEventEh OnLocateText;
  virtual bool LocateText(TCustomDBGridEh* Grid, const String& FieldName, const String& Text,
                          TLocateTextOptionsEh Options, TLocateTextDirectionEh Direction,
                          TLocateTextMatchingEh Matching, TLocateTextTreeFindRangeEh TreeFindRange,
                          Cardinal TimeOut = 0, const TCheckColumnValueAcceptEventEh& CheckValueEvent = nullptr);
  // The dataset's handler, else the generic grid text search.
  virtual bool DefaultLocateText(TCustomDBGridEh* Grid, const String& FieldName, const String& Text,
                                 TLocateTextOptionsEh Options, TLocateTextDirectionEh Direction,
                                 TLocateTextMatchingEh Matching, TLocateTextTreeFindRangeEh TreeFindRange,
                                 Cardinal TimeOut = 0, const TCheckColumnValueAcceptEventEh& CheckValueEvent = nullptr);
  // The find dialog over Grid for Text: the dataset's handler, else the
  // grid tools' dialog over every column; ColumnFieldName is the handler's.
  virtual void ExecuteFindDialog(TCustomDBGridEh* Grid, const String& Text, const String& ColumnFieldName, bool Modal);
  // --- Filter lists (DBGridEhFilterRow.cpp).
  // Asked after the grid's and the column's handlers; Processed keeps the
  // grid's default away.
  std::function<void(TCustomDBGridEh* Grid, TColumnEh* Column, TStrings* Items, bool& Processed)>
      OnFillSTFilterListValues;
  void DefaultFillSTFilterListValues(TCustomDBGridEh* Grid, TColumnEh* Column, TStrings* Items);
  virtual void DefaultFillSTFilterListCommandValues(TCustomDBGridEh* Grid, TColumnEh* Column, TStrings* Items);
  virtual void DefaultFillSTFilterListDataValues(TCustomDBGridEh* Grid, TColumnEh* Column, TStrings* Items);
  // Sorting, clearing, applying, the condition dialog and the whole-range
  // items, with the empty and not-empty ones as asked.
  virtual void StandardFillSTFilterListCommandValues(TCustomDBGridEh* Grid, TColumnEh* Column, TStrings* Items,
                                                     bool AddEmpties, bool AddNotEmpties);
  // The column's distinct values in the records the other columns leave.
  virtual void StandardFillSTFilterListDataValues(TCustomDBGridEh* Grid, TColumnEh* Column, TStrings* Items);
  // --- End of filter lists.
  TGridEhCellMouseEvent OnCellMouseClick;
  TGridEhCellMouseEvent OnIndicatorTitleMouseDown;
  // --- The indicator title's menu (DBGridEhIndicatorTitle.cpp).
  // Replaces the default menu of every grid when set.
  TDBGridEhBuildIndicatorTitleMenu OnBuildIndicatorTitleMenu;
  virtual void BuildIndicatorTitleMenu(TCustomDBGridEh* Grid, TPopupMenu*& PopupMenu);
  // Without a menu the process's one, emptied; the columns to show and the
  // edit commands offered, then the copied items of the title's own menu.
  virtual void DefaultBuildIndicatorTitleMenu(TCustomDBGridEh* Grid, TPopupMenu*& PopupMenu);
  // A column item shows or hides its column; the last shown one stays.
  virtual void MenuVisibleColumnClick(TObject* Sender);
  virtual void MenuEditActionClick(TObject* Sender);
  // --- End of the indicator title's menu.
  // The operator of a filter typed without one: equality over a lookup or
  // a key list, else the one chosen for the operand's type.
  virtual TSTFilterDefaultOperatorEh GetSTFilterDefaultOperator(TCustomDBGridEh* Grid, TColumnEh* Column,
                                                                TSTOperandTypeEh OperandType);

  void AddChangeNotification(TCustomDBGridEh* Grid);
  void RemoveChangeNotification(TCustomDBGridEh* Grid);
  bool GridInChangeNotification(TCustomDBGridEh* Grid) const;
  void Changed() {}
  void CellMouseClick(TCustomGridEh* Grid, TGridCoord Cell, TMouseButton Button, TShiftState Shift, Integer X,
                      Integer Y);

  virtual void GetColumnGroupingCaption(TCustomDBGridEh* Grid, TColumnEh* Column, String& Caption);
  virtual void ApplyFilter(TCustomDBGridEh* Grid);
  virtual void ApplySorting(TCustomDBGridEh* Grid);
  virtual TSortOrderEh GetSortOrderForSortMarker(TCustomDBGridEh* Grid, TColumnEh* Column,
                                                 TSortMarkerEh SortMarker);
  virtual TSortMarkerEh GetFirstSortMarkerState(TCustomDBGridEh* Grid, TColumnEh* Column);
  virtual Integer CalcIndicatorRowNumAreaWidth(TCustomDBGridEh* Grid);
  virtual bool CanColumnValueReadAsText(TCustomDBGridEh* Grid, TColumnEh* Column);
  virtual bool ColumnValueTypeIsComparable(TCustomDBGridEh* Grid, TColumnEh* Column);
  virtual TDBGridEhSettingsKeeperOptions GetGridSettingsKeeperOptions(TCustomDBGridEh* Grid);
  virtual TColumnEhSettingsKeeperOptions GetColumnSettingsKeeperOptions(TCustomDBGridEh* Grid);
  // No dataset-feature handler is registered here: the defaults do nothing.
  virtual void DefaultApplyFilter(TCustomDBGridEh* Grid);
  virtual void DefaultApplySorting(TCustomDBGridEh* Grid);
  // Records of a dataset that is not the grid's memory table moved by its
  // dataset-feature handler; False without one.
  virtual bool MoveDataRows(TCustomDBGridEh* Grid, std::vector<TBookmark>& BookmarkList, Integer ToRecNo,
                            Integer TreeLevel, bool CheckOnly);
  virtual bool DefaultMoveDataRows(TCustomDBGridEh* Grid, std::vector<TBookmark>& BookmarkList, Integer ToRecNo,
                                   Integer TreeLevel, bool CheckOnly);
  virtual void DefaultCellMouseClick(TCustomGridEh* Grid, TGridCoord Cell, TMouseButton Button, TShiftState Shift,
                                     Integer X, Integer Y);
  // Hooks for a descendant that adjusts every grid's cells and titles.
  virtual void GetColCellParams(TCustomDBGridEh* Grid, TColumnEh* Column, bool EditMode, TObject* Params);
  virtual void GetTitleParams(TCustomDBGridEh* Grid, TColumnEh* Column, TFont* AFont, TColor& Background,
                              TSortMarkerEh& SortMarker, bool IsDown);
  // The menu of a cell and its completion: the grid's own by default.
  virtual TPopupMenu* GetCellPopupMenu(TCustomDBGridEh* Grid, const TDBGridEhCellPopupInfo& Info);
  virtual void BuildCellPopupMenu(TCustomDBGridEh* Grid, TPopupMenu* PopupMenu, const TDBGridEhCellPopupInfo& Info);
  // Every grid's detail panel may be kept shut or open here, before the
  // grid's own events (DBGridEhDetailPanel.cpp); nothing by default.
  virtual void RowDetailPanelShow(TCustomDBGridEh* Grid, bool& CanShow);
  virtual void RowDetailPanelHide(TCustomDBGridEh* Grid, bool& CanHide);
  // --- The search panel's options menu (DBGridEhSearchPanel.cpp): the
  // offered options of the grid's search panel, checked as they stand.
  virtual void BuildSearchPanelOptionsPopupMenu(TCustomDBGridEh* Grid, TPopupMenu* PopupMenu);
  virtual void MenuSearchPanelOptionsClick(TObject* Sender);
  // --- End of the search panel's options menu.

private:
  Integer FColWidthsOptimizationMaxWaitingTime = 2000;
  bool FFilterEditCloseUpApplyFilter = false;
  std::vector<TCustomDBGridEh*> FGrids;
  TDBGridEhStyleIndicatorTitleMenusEh FIndicatorTitleMenus{itmVisibleColumnsEh, itmCut,    itmCopy,
                                                           itmPaste,            itmDelete, itmSelectAll};
  bool FPreferEditFormatForNumberFields = false;
  TSTFilterDefaultOperatorEh FSTFilterDefaultBooleanOperator = fdoAuto;
  TSTFilterDefaultOperatorEh FSTFilterDefaultDateTimeOperator = fdoAuto;
  TSTFilterDefaultOperatorEh FSTFilterDefaultNumberOperator = fdoAuto;
  TSTFilterDefaultOperatorEh FSTFilterDefaultStringOperator = fdoAuto;
  bool FTryUseViewScroll = true;
  bool FUseExtendedScrollingForMemTable = true;
};

// The unit's shared objects, made by DBGridEhUnitStart and freed, in their
// order, by DBGridEhUnitEnd; nil before the start and after the end.
TDBGridEhStyle* GetSharedDBGridEhStyle();
TDBGridEhCenter* GetSharedDBGridEhCenter();
void DBGridEhUnitStart();
void DBGridEhUnitEnd();
bool DBGridEhUnitStarted();

// Keys of the grid's search and edit commands, fixed at unit start.
extern TShortCut IncSearchShortCut;
extern TShortCut IncSearchNextShortCut;
extern TShortCut IncSearchPriorShortCut;
extern TShortCut PrevRecordValueShortCut;
extern TShortCut FindDialogShortCut;
extern TShortCut ColumnFilterShortCut;
extern Integer IncSearchDefaultTimeOut;
extern TColor FoundTextBackColor;
extern TColor FoundTextFontColor;
// The digits of a title's sort index; nil outside the unit's life.
TFont* SortIndexFont();

// The layout keeper's section of a grid: Form class, owners and name.
String GridSectionNameEh(TComponent* Component);
// Width and height exchanged, Left and Top kept (vertical text).
void TransposeRectEh(TRect& Rect);
// Nested hourglass: the first start shows it, the last stop restores.
void StartWaitCursorEh();
void StopWaitCursorEh();

// The state one title cell is drawn from; the grid reuses one for every
// title, so handlers must not keep it past the event.
class TDBGridDrawTitleCellParamsEh {
public:
  TDBGridDrawTitleCellParamsEh() : FFont(std::make_unique<TFont>()) {}
  // The cell's column and title node; multi-level as the column's grid says
  // (a node without a column is always a super-title's).
  void InitParams(TColumnEh* AColumn, TDBGridMultiTitleNodeEh* AMultiTitleNode);
  std::unique_ptr<TFont> FFont;
  TDBGridMultiTitleNodeEh* FMultiTitleNode = nullptr;
  TColumnEh* FColumn = nullptr;
  TAlignment FAlignment = taLeftJustify;
  TColor FColor = clBtnFace;
  TColor FSecondColor = clNone;   // gradient end colour
  String FText;
  bool FCellMultiSelected = false;
  bool FDown = false;   // pressed
  bool FDrawByThemes = false;
  bool FDrawByThemesOverLines = false;
  bool FDrawFilterButton = false;
  bool FDrawSortIndex = false;
  bool FHighlight = false;
  bool FHorzBorderInFillStyle = false;
  TTextLayout FLayout = tlTop;
  bool FMultiTitle = false;
  TTextOrientationEh FOrientation = tohHorizontal;
  TSortMarkerEh FSortMarker = smNoneEh;
  bool FDraw3DBorder = false;
  bool FVertBorderInFillStyle = false;
  bool FWordWrap = false;
  TGridDrawState FCellState;
  TRect FForeInsideRect;   // where the text goes
  Integer FForeXDataOffset = 0;
  Integer FForeYDataOffset = 0;
  bool FEndEllipsis = false;
};

// A title's drawing state, open to change before the title is drawn.
using TDBGridEhGetTitleParamsEvent =
  std::function<void(TCustomDBGridEh* Sender, TDBGridDrawTitleCellParamsEh* TitleState)>;
// Draws a title instead of the default; Processed stops the default.
using TDBGridEhDrawTitleCellEvent =
  std::function<void(TCustomDBGridEh* Sender, TCanvas* Canvas, bool& Processed,
                     TDBGridDrawTitleCellParamsEh* TitleState, const TRect& Rect)>;

