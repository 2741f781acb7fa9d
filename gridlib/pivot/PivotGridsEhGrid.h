// PivotGridsEhGrid.h: the pivot grid control: the cell array it fills from a
// pivot data source's cross table after every build, the colours and fonts
// per cell kind, the draw parameters of one cell, and the control itself.
// Included by PivotGridsEh.h, whose engine classes it uses.
#pragma once

#include "gridlib/foundation/GridToolCtrlsEh.h"
#include "gridlib/foundation/GridsEh.h"
#include "platform/gui/ComCtrls.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Graphics.h"
#include "platform/gui/StdCtrls.h"

#include <functional>
#include <memory>
#include <vector>

class TPivotAxisGroupingTreeEh;
class TPivotAxisTreeNodeEh;
class TCustomPivotGridEh;
class TCustomPivotGridPrintServiceEh;
class TMemoryRecordEh;
class TFilterDropDownForm;

enum TPivotCelTypeEh { sctEmptyEh, sctFieldNameForRowEh, sctFieldNameForColEh, sctAxisValueEh, sctDataEh,
                       sctHorzAggregateData, sctVertAggregateData, sctValuesColCaptionEh };
enum TPivotGridOptionEh { pgoRowSizingEh, pgoColSizingEh, pgoEditingEh, pgoWantTabEh, pgoFieldDraggingEh,
                          pgoGrandTotalColumnEh, pgoGrandTotalRowEh, pgoDataSortingEh, pgoDataFiltersEh };
using TPivotGridOptionsEh = TSet<TPivotGridOptionEh>;
// Scoped: the data grid names its own states alike.
enum class TSpicGridStateEh { dgsNormal, dgsFilterButtonDown };
enum TPivotCellSignTypeEh { pcstNonEh, pcstRectangleEh, pcstCircleEh };

// One cell of the pivot grid array.
class TPivotCellEh : public TPersistent {
  VELMORA_CLASS(TPivotCellEh)
public:
  TPivotCellEh() { Clear(); }
  TPivotCelTypeEh CelType() const { return FCelType; }
  void SetCelType(TPivotCelTypeEh Value) { FCelType = Value; }
  void Clear();
  bool IsAggregate() const { return FCelType == sctHorzAggregateData || FCelType == sctVertAggregateData; }
  bool IsData() const { return FCelType == sctDataEh || IsAggregate(); }

  TPivotCelTypeEh FCelType = sctEmptyEh;
  std::vector<Variant> ArrayValue;
  TPivotAxisTreeNodeEh* ColsTreeNode = nullptr;
  bool ColVisible = true;
  bool DrawDownLine = true;
  bool DrawFilterButton = false;
  bool DrawRightLine = true;
  bool Expanded = true;
  Integer HorzAggrLevelCol = 0;
  Integer HorzAggrLevelRow = 0;
  Integer MasterCol = -1;
  Integer MasterRow = -1;
  TPivotFieldEh* PivotField = nullptr;
  TPivotAxisTreeNodeEh* RowsTreeNode = nullptr;
  bool RowVisible = true;
  bool ShowGroupingSign = false;
  bool ShowValue = true;
  Variant Value;
  Integer VertAggrLevelCol = 0;
  Integer VertAggrLevelRow = 0;
  Integer VisColsGroupFlatNodePos = -1;
  Integer VisRowsGroupFlatNodePos = -1;
};

// Indexed [column][row].
using TPivotGridArray = std::vector<std::vector<std::unique_ptr<TPivotCellEh>>>;

// Colours and fonts per cell kind. A font whose Parent flag is set follows
// the grid font; changing it from outside clears the flag.
class TPivotGridCellParamsEh : public TPersistent {
  VELMORA_CLASS(TPivotGridCellParamsEh)
public:
  explicit TPivotGridCellParamsEh(TCustomPivotGridEh* AGrid);
  ~TPivotGridCellParamsEh() override;
  void Assign(TPersistent* Source) override;

  TFont* AxisAggregateFont() const { return FAxisAggregateFont.get(); }
  void SetAxisAggregateFont(TFont* Value) { FAxisAggregateFont->Assign(Value); }
  TColor AxisColor() const { return FAxisColor; }
  void SetAxisColor(TColor Value);
  TFont* AxisFont() const { return FAxisFont.get(); }
  void SetAxisFont(TFont* Value) { FAxisFont->Assign(Value); }
  TColor DataAggregateColor() const { return FDataAggregateColor; }
  void SetDataAggregateColor(TColor Value);
  TFont* DataAggregateFont() const { return FDataAggregateFont.get(); }
  void SetDataAggregateFont(TFont* Value) { FDataAggregateFont->Assign(Value); }
  TColor DataColor() const { return FDataColor; }
  void SetDataColor(TColor Value);
  TFont* DataFont() const { return FDataFont.get(); }
  void SetDataFont(TFont* Value) { FDataFont->Assign(Value); }
  TColor FieldNameColor() const { return FFieldNameColor; }
  void SetFieldNameColor(TColor Value);
  TFont* FieldNameFont() const { return FFieldNameFont.get(); }
  void SetFieldNameFont(TFont* Value) { FFieldNameFont->Assign(Value); }
  bool ParentAxisAggregateFont() const { return FParentAxisAggregateFont; }
  void SetParentAxisAggregateFont(bool Value) { SetParentFlag(FParentAxisAggregateFont, Value); }
  bool ParentAxisFont() const { return FParentAxisFont; }
  void SetParentAxisFont(bool Value) { SetParentFlag(FParentAxisFont, Value); }
  bool ParentDataAggregateFont() const { return FParentDataAggregateFont; }
  void SetParentDataAggregateFont(bool Value) { SetParentFlag(FParentDataAggregateFont, Value); }
  bool ParentDataFont() const { return FParentDataFont; }
  void SetParentDataFont(bool Value) { SetParentFlag(FParentDataFont, Value); }
  bool ParentFieldNameFont() const { return FParentFieldNameFont; }
  void SetParentFieldNameFont(bool Value) { SetParentFlag(FParentFieldNameFont, Value); }

  // A font is stored only when it does not follow the grid font.
  bool AxisAggregateFontStored() const { return !FParentAxisAggregateFont; }
  bool AxisFontStored() const { return !FParentAxisFont; }
  bool DataAggregateFontStored() const { return !FParentDataAggregateFont; }
  bool DataFontStored() const { return !FParentDataFont; }
  bool FieldNameFontStored() const { return !FParentFieldNameFont; }

  virtual TFont* DefaultFont() const;
  virtual TColor ActualDataColor() const;
  virtual TColor ActualDataAggregateColor() const;
  virtual TColor ActualAxisColor() const;
  virtual TColor ActualFieldNameColor() const;
  // Copies the grid font into every font that follows it.
  void RefreshDefaultFonts();

private:
  void SetParentFlag(bool& Flag, bool Value);
  void ColorChanged(TColor& Field, TColor Value);
  void FontChanged(TObject* Sender);

  std::unique_ptr<TFont> FAxisAggregateFont;
  TColor FAxisColor = clDefault;
  std::unique_ptr<TFont> FAxisFont;
  TColor FDataAggregateColor = clDefault;
  std::unique_ptr<TFont> FDataAggregateFont;
  TColor FDataColor = clDefault;
  std::unique_ptr<TFont> FDataFont;
  TColor FFieldNameColor = clDefault;
  std::unique_ptr<TFont> FFieldNameFont;
  TCustomPivotGridEh* FGrid;
  bool FParentAxisAggregateFont = true;
  bool FParentAxisFont = true;
  bool FParentDataAggregateFont = true;
  bool FParentDataFont = true;
  bool FParentFieldNameFont = true;
  bool FInternalFontSetting = false;
};

// What one cell is painted with; a data-cell handler may change it.
class TPivotCellDrawParamsEh : public TPersistent {
  VELMORA_CLASS(TPivotCellDrawParamsEh)
public:
  TPivotCellDrawParamsEh() = default;
  Integer AreaCol() const { return FAreaCol; }
  void SetAreaCol(Integer Value) { FAreaCol = Value; }
  Integer AreaRow() const { return FAreaRow; }
  void SetAreaRow(Integer Value) { FAreaRow = Value; }
  Integer Col() const { return FCol; }
  void SetCol(Integer Value) { FCol = Value; }
  const std::vector<Variant>& ColsAxisPos() const { return FColsAxisPos; }
  Integer ColsGroupLevel() const { return FColsGroupLevel; }
  void SetColsGroupLevel(Integer Value) { FColsGroupLevel = Value; }
  const String& DisplayValue() const { return FDisplayValue; }
  void SetDisplayValue(const String& Value) { FDisplayValue = Value; }
  TGridDrawState DrawState() const { return FDrawState; }
  void SetDrawState(TGridDrawState Value) { FDrawState = Value; }
  TColor FillColor() const { return FFillColor; }
  void SetFillColor(TColor Value) { FFillColor = Value; }
  TFont* Font() const { return FFont; }
  // Copies into the font the object refers to.
  void SetFont(TFont* Value) { FFont->Assign(Value); }
  void InitFont(TFont* Value) { FFont = Value; }
  Integer Row() const { return FRow; }
  void SetRow(Integer Value) { FRow = Value; }
  const std::vector<Variant>& RowsAxisPos() const { return FRowsAxisPos; }
  Integer RowsGroupLevel() const { return FRowsGroupLevel; }
  void SetRowsGroupLevel(Integer Value) { FRowsGroupLevel = Value; }
  TColor SignFillColor() const { return FSignFillColor; }
  void SetSignFillColor(TColor Value) { FSignFillColor = Value; }
  TColor SignFrameColor() const { return FSignFrameColor; }
  void SetSignFrameColor(TColor Value) { FSignFrameColor = Value; }
  TPivotCellSignTypeEh SignType() const { return FSignType; }
  void SetSignType(TPivotCellSignTypeEh Value) { FSignType = Value; }
  const Variant& Value() const { return FValue; }
  void SetValue(const Variant& Value) { FValue = Value; }

private:
  friend class TCustomPivotGridEh;
  Integer FAreaCol = 0;
  Integer FAreaRow = 0;
  Integer FCol = 0;
  std::vector<Variant> FColsAxisPos;
  Integer FColsGroupLevel = 0;
  String FDisplayValue;
  TGridDrawState FDrawState;
  TColor FFillColor = clNone;
  TFont* FFont = nullptr;
  Integer FRow = 0;
  std::vector<Variant> FRowsAxisPos;
  Integer FRowsGroupLevel = 0;
  TColor FSignFillColor = clNone;
  TColor FSignFrameColor = clNone;
  TPivotCellSignTypeEh FSignType = pcstNonEh;
  Variant FValue;
};

class TPivotGridLineParamsEh : public TGridLineColorsEh {
  VELMORA_CLASS(TPivotGridLineParamsEh)
public:
  using TGridLineColorsEh::TGridLineColorsEh;
};

// The bar of the build-progress panel.
class TPivotProgressBarEh : public TProgressBar {
  VELMORA_CLASS(TPivotProgressBarEh)
public:
  using TProgressBar::TProgressBar;
};

// The panel over the dimmed grid while the data source builds: the bar, the
// note, the Escape hint and the time passed.
class TPivotProgressIndicatorPanelEh : public TCustomPanel {
  VELMORA_CLASS(TPivotProgressIndicatorPanelEh)
public:
  explicit TPivotProgressIndicatorPanelEh(TComponent* AOwner);
  TLabel* LabelEsc() const { return FLabelEsc; }
  TLabel* LabelNote() const { return FLabelNote; }
  TLabel* LabelTimePassed() const { return FLabelTimePassed; }
  TPivotProgressBarEh* ProgressBar() const { return FProgressBar; }
  // Children placed for the reading direction.
  void FlipChildren(bool RightToLeft);

private:
  bool FControlFlipChildren = false;
  TLabel* FLabelEsc = nullptr;
  TLabel* FLabelNote = nullptr;
  TLabel* FLabelTimePassed = nullptr;
  TPivotProgressBarEh* FProgressBar = nullptr;
};

// What the editor of a data cell starts with; a handler may allow
// modifying (CanModify) and change the text, the colour and the font.
class TPivotDataCellEditorParamsEh : public TPersistent {
  VELMORA_CLASS(TPivotDataCellEditorParamsEh)
public:
  TPivotDataCellEditorParamsEh() = default;
  Integer AreaCol() const { return FAreaCol; }
  Integer AreaRow() const { return FAreaRow; }
  bool CanModify() const { return FCanModify; }
  void SetCanModify(bool Value) { FCanModify = Value; }
  Integer Col() const { return FCol; }
  const std::vector<Variant>& ColsAxisPos() const { return FColsAxisPos; }
  Integer ColsGroupLevel() const { return FColsGroupLevel; }
  const String& EditValue() const { return FEditValue; }
  void SetEditValue(const String& Value) { FEditValue = Value; }
  TColor FillColor() const { return FFillColor; }
  void SetFillColor(TColor Value) { FFillColor = Value; }
  TFont* Font() { return &FFont; }
  Integer Row() const { return FRow; }
  const std::vector<Variant>& RowsAxisPos() const { return FRowsAxisPos; }
  Integer RowsGroupLevel() const { return FRowsGroupLevel; }
  const Variant& Value() const { return FValue; }

private:
  friend class TCustomPivotGridEh;
  Integer FAreaCol = 0;
  Integer FAreaRow = 0;
  bool FCanModify = false;
  Integer FCol = 0;
  std::vector<Variant> FColsAxisPos;
  Integer FColsGroupLevel = 0;
  String FEditValue;
  TColor FFillColor = clNone;
  TFont FFont;
  Integer FRow = 0;
  std::vector<Variant> FRowsAxisPos;
  Integer FRowsGroupLevel = 0;
  Variant FValue;
};

// A typed value on its way to the source table; a handler that stores it
// itself clears UpdateInternalTables.
class TPivotDataCellEditorSetValueParamsEh : public TPersistent {
  VELMORA_CLASS(TPivotDataCellEditorSetValueParamsEh)
public:
  TPivotDataCellEditorSetValueParamsEh() = default;
  Integer AreaCol() const { return FAreaCol; }
  Integer AreaRow() const { return FAreaRow; }
  Integer Col() const { return FCol; }
  const std::vector<Variant>& ColsAxisPos() const { return FColsAxisPos; }
  Integer ColsGroupLevel() const { return FColsGroupLevel; }
  const String& EditValue() const { return FEditValue; }
  Integer Row() const { return FRow; }
  const std::vector<Variant>& RowsAxisPos() const { return FRowsAxisPos; }
  Integer RowsGroupLevel() const { return FRowsGroupLevel; }
  bool UpdateInternalTables() const { return FUpdateInternalTables; }
  void SetUpdateInternalTables(bool Value) { FUpdateInternalTables = Value; }
  Integer ValuesAxisPos() const { return FValuesAxisPos; }

private:
  friend class TCustomPivotGridEh;
  Integer FAreaCol = 0;
  Integer FAreaRow = 0;
  Integer FCol = 0;
  std::vector<Variant> FColsAxisPos;
  Integer FColsGroupLevel = 0;
  String FEditValue;
  Integer FRow = 0;
  std::vector<Variant> FRowsAxisPos;
  Integer FRowsGroupLevel = 0;
  bool FUpdateInternalTables = true;
  Integer FValuesAxisPos = 0;
};

using TGetDataCellEditorParamsEventEh = std::function<void(TCustomPivotGridEh* Grid, Integer ACol, Integer ARow,
                                                           TPivotDataCellEditorParamsEh* Params)>;
using TSetDataCellEditorValueEventEh = std::function<void(TCustomPivotGridEh* Grid, Integer ACol, Integer ARow,
                                                          TPivotDataCellEditorSetValueParamsEh* Params)>;

// The pivot grid's editor: its text, font and read-only state come from
// the data cell's editor parameters.
class TPivotGridInplaceEditEh : public TInplaceEdit {
  VELMORA_CLASS(TPivotGridInplaceEditEh)
  using inherited = TInplaceEdit;
public:
  explicit TPivotGridInplaceEditEh(TComponent* AOwner);
  ~TPivotGridInplaceEditEh() override;
  TCustomPivotGridEh* Grid() const;
  void UpdateContents() override;
};

// The text of the selection's sum, count, minimum, maximum and average,
// left of the horizontal scroll bar.
class TPivotGridSelectionInfoPanel : public TCustomControl {
  VELMORA_CLASS(TPivotGridSelectionInfoPanel)
  using inherited = TCustomControl;
public:
  explicit TPivotGridSelectionInfoPanel(TComponent* AOwner);
  ~TPivotGridSelectionInfoPanel() override;
  // The owner of the scroll-bar panel that owns this one.
  TCustomPivotGridEh* Grid() const;
  const String& AggrText() const { return FAggrText; }
  bool HaveData() const { return !FAggrText.isEmpty(); }
  void UpdateInfo();
  Integer GetTextWidth();

protected:
  void Paint() override;

private:
  String FAggrText;
};

// The horizontal scroll-bar panel with the selection information beside
// the bar.
class TPivotGridScrollBarPanelControl : public TGridScrollBarPanelControlEh {
  VELMORA_CLASS(TPivotGridScrollBarPanelControl)
  using inherited = TGridScrollBarPanelControlEh;
public:
  TPivotGridScrollBarPanelControl(TComponent* AOwner, TScrollBarKind AKind);
  ~TPivotGridScrollBarPanelControl() override;
  TPivotGridSelectionInfoPanel* SelInfoPanel() const { return FSelInfoPanel; }
  void GridSelectionChanged();

protected:
  void CreateHandle() override { inherited::CreateHandle(); }
  void Resize() override;

private:
  TPivotGridSelectionInfoPanel* FSelInfoPanel = nullptr;
};

// The horizontal scroll bar shows while there is selection information.
class TPivotGridScrollBarEh : public TGridScrollBarEh {
  VELMORA_CLASS(TPivotGridScrollBarEh)
public:
  using TGridScrollBarEh::TGridScrollBarEh;
  bool ScrollBarShowingByMode() override;
};

using TGetPivotDataCellDrawParamsEventEh = std::function<void(TCustomPivotGridEh* Grid, Integer ACol, Integer ARow,
                                                              TPivotCellDrawParamsEh* Params, bool& Processed)>;
using TPivotGridCurrentCellMovedEventEh = std::function<void(TObject* Sender, TGridCoord OldCurrent)>;

// The grid that shows a pivot data source's cross table. The cells live in
// PivotGridArray; the axis trees give the order and the collapsed groups,
// and VisPivotPosToSrcArrayPos maps a grid position to an array cell.
class TCustomPivotGridEh : public TCustomGridEh, public IPivotDataSourceNotificationEh {
  VELMORA_CLASS(TCustomPivotGridEh)
  using inherited = TCustomGridEh;
public:
  explicit TCustomPivotGridEh(TComponent* AOwner);
  ~TCustomPivotGridEh() override;

  Integer DataBuildingProgressDelay() const { return FDataBuildingProgressDelay; }
  void SetDataBuildingProgressDelay(Integer Value) { FDataBuildingProgressDelay = Value; }
  Integer DefaultColWidth() const { return inherited::DefaultColWidth(); }
  void SetDefaultColWidth(Integer Value);
  TPivotGridCellParamsEh* GridCellParams() const { return FGridCellParams.get(); }
  void SetGridCellParams(TPivotGridCellParamsEh* Value) { FGridCellParams->Assign(Value); }
  TGridLineColorsEh* GridLineParams() { return GridLineColors(); }
  void SetGridLineParams(TGridLineColorsEh* Value) { SetGridLineColors(Value); }
  // Every option but row sizing.
  static TPivotGridOptionsEh DefaultOptions();
  TPivotGridOptionsEh Options() const { return FOptions; }
  void SetOptions(TPivotGridOptionsEh Value);
  TPivotDataSourceEh* PivotDataSource() const { return FPivotDataSource; }
  void SetPivotDataSource(TPivotDataSourceEh* Value);
  Integer RowHeight() const { return FRowHeight; }
  void SetRowHeight(Integer Value);
  Integer RowLines() const { return FRowLines; }
  void SetRowLines(Integer Value);
  bool ShowDataBuildingProgress() const { return FShowDataBuildingProgress; }
  void SetShowDataBuildingProgress(bool Value) { FShowDataBuildingProgress = Value; }
  bool ShowToolTips() const { return FShowToolTips; }
  void SetShowToolTips(bool Value);
  // Made with the grid when the printing library is installed.
  TCustomPivotGridPrintServiceEh* PrintService() const { return FPrintService; }

  TStringList* ActualColFlds() const;
  TStringList* ActualRowFlds() const;
  TValueFieldsCollectionEh* ActualValueFields() const;
  TPivotFieldsEh* PivotFields() const;
  TPivotAxisGroupingTreeEh* RowsAxisTree() const { return FRowsAxisTree.get(); }
  TPivotAxisGroupingTreeEh* ColsAxisTree() const { return FColsAxisTree.get(); }
  Integer StartDataCol() const { return FStartDataCol; }
  Integer StartDataRow() const { return FStartDataRow; }
  Integer DataSortColNum() const { return FDataSortColNum; }
  TSortOrderEh DataSortSortOrder() const { return FDataSortSortOrder; }
  Integer VisPivotColCount() const { return FVisPivotColCount; }
  Integer FullVisPivotColCount() const { return FFullVisPivotColCount; }
  Integer VisPivotRowCount() const { return FVisPivotRowCount; }
  bool ShowingLoadingMode() const { return FShowingLoadingMode; }

  TGetPivotDataCellDrawParamsEventEh OnDrawDataCell;
  TNotifyEvent OnGridDefinitionChanged;
  TNotifyEvent OnGridLayoutChanged;
  TPivotGridCurrentCellMovedEventEh OnCurrentCellMoved;

  // Building the array and the visible grid.
  void RebuildGrid();
  void EmptyGridData();
  void MakePivotGridArray();
  void AggregateGridForColumns();
  void AggregateGridForColumnsLevel(Integer ColsLevel);
  void MakeRowSortingTree();
  void MakeColSortingTree();
  void ResortRowSortingTree();
  void ResortColSortingTree();
  void MakeVisPivotGridArray();
  void FillGridDataForActualRowFlds();
  void SetPivotGridArraySize(Integer AColCount, Integer ARowCount);
  void SetRowHeightsColumnWidths();
  void SetGridSizes(bool GridSizeChanged);
  void AdjustColRowCountsToClient();
  void UpdateFieldNameCellsExpandedState();

  // Expanding and collapsing; sorting rows.
  virtual void SetRowNodeExpanded(TPivotCellEh* Cell, bool Value);
  void SetColNodeExpanded(TPivotCellEh* Cell, bool Value);
  void SetColLevelExpanded(Integer AColLevel, bool IsExpanded, const std::vector<Variant>& KeyValues = {});
  void SetRowLevelExpanded(Integer ARowLevel, bool IsExpanded, const std::vector<Variant>& KeyValues = {});
  void RebuildVisibleRows();
  void RebuildVisibleCols();
  // Rows sorted by their keys after the field's order changed.
  void SortRowsByKeys();
  // Rows sorted by the values of an array column: the same column again
  // toggles the order, another starts descending.
  void SortRowsByDataColumn(Integer AArrayCol);

  void ShowBuildProgress(LongWord ElapsedTicks, Integer Percent);
  void HideBuildProgress();
  TPivotProgressIndicatorPanelEh* ProgressPanel() const { return FProgressPanel; }
  void StartLoadingStatus(Integer RenderDuration = -1);
  void FinishLoadingStatus(Integer RenderDuration = -1);

  void VisPivotPosToSrcArrayPos(Integer AVisCol, Integer AVisRow, Integer& ASrcCol, Integer& ASrcRow) const;
  TPivotCellEh* GetVisPivotGridArray(Integer ACol, Integer ARow) const;
  TPivotCellEh* PivotCell(Integer AArrayCol, Integer AArrayRow) const
  {
    return PivotGridArray[size_t(AArrayCol)][size_t(AArrayRow)].get();
  }
  Integer PivotArrayColCount() const { return Integer(PivotGridArray.size()); }
  Integer PivotArrayRowCount() const { return PivotGridArray.empty() ? 0 : Integer(PivotGridArray[0].size()); }
  virtual bool DataSourceIsEmpty() const;
  bool GridIsEmpty() const { return DataSourceIsEmpty(); }
  Integer ActualColFldsCount() const;
  Integer ActualRowFldsCount() const;
  // The value columns per column-axis entry (1 without a data source).
  Integer ActualValueFldsCount() const;
  Integer GrandTotalColCount() const;
  Integer GrandTotalRowCount() const;
  TRect GetCellContentRect(Integer ACol, Integer ARow, TPivotCellEh* PivotCel, TRect ACellRect);
  // The text a data cell shows (empty for Null or a hidden value).
  String GetDataCellDisplayText(Integer ACol, Integer ARow, TPivotCellEh* Cell) const;
  String FormatValueFieldValue(Integer AValueFieldIndex, const Variant& Value) const;
  // The text an axis or caption cell shows.
  String AxisCellDisplayText(Integer ACol, Integer ARow, TPivotCellEh* Cell);

  virtual void GridSizesChanged() { SetRowHeightsColumnWidths(); }
  virtual void GridLayoutChanged();

  // Editing a data cell: read-only unless OnGetDataCellEditorParams allows
  // it; a typed value goes to the data source's source table.
  TGetDataCellEditorParamsEventEh OnGetDataCellEditorParams;
  TSetDataCellEditorValueEventEh OnSetDataCellEditorValue;
  String GetEditText(Integer ACol, Integer ARow) override;
  void SetEditText(Integer ACol, Integer ARow, const String& Value) override;
  void ShowEditor() override;
  void HideEditor() override;
  void UpdateText(bool TextChanged = false) override;
  bool CanEditModify() override;
  void FillDataCellEditorParams(TPivotDataCellEditorParamsEh* Params, Integer ACol, Integer ARow);
  void FillDataCellEditorSetValueParams(TPivotDataCellEditorSetValueParamsEh* Params, Integer ACol, Integer ARow);
  void GetAxisPosKeyValues(Integer AreaCol, Integer AreaRow, std::vector<Variant>& RowsAxisPos,
                           std::vector<Variant>& ColsAxisPos);
  // True when the typed value reached the source table.
  virtual bool ApplyDataCellEditorValue();
  // False when no source record has the cell's keys.
  bool UpdateSourceTableValue(TPivotDataCellEditorSetValueParamsEh* Params);
  // Escape: the editor closes and nothing is applied.
  void CancelEditing();

  // Dragging field names inside the grid and to or from the tool box.
  void DragOver(TObject* Source, Integer X, Integer Y, TDragState State, bool& Accept) override;
  void DragDrop(TObject* Source, Integer X, Integer Y) override;
  // Where a drop at the client point lands: the field-name cell (visible
  // position), the insertion index in its field list, the top of the
  // vertical insertion line and its height; false when not on a field name.
  bool CalcDropTarget(Integer X, Integer Y, TGridCoord& Cell, Integer& Index, TPoint& LinePoint,
                      Integer& LineHeight);
  // Called by a tool box list whose drag ended over this grid.
  virtual void FinishDragFrom(TObject* Source);
  // What a press at a point of a field-name cell meets: 4 the level glyph,
  // 1 the filter button, 0 elsewhere.
  Integer FieldNameCellButtonAt(Integer ACol, Integer ARow, TPivotCellEh* Cell, TPoint InCellPos);
  // The group caption painted over a row-field column at the top of the
  // data area; false when that column shows none.
  bool RowGroupCaptionRect(Integer ACol, TRect& ARect);
  // The selection as tab text (raw values), or the current cell's value.
  virtual void CopySelectionToClipboard();
  String SelectionAsText();
  // Sum, count, min, max and average of the numbers selected, and the
  // cell count; empty without a multi-cell selection.
  String SelectionInfoText();
  // The drop-down list of a field's values, shared by the pivot grids.
  virtual TFilterDropDownForm* GetFilterDropDownForm();
  virtual void HideTitleFilterDropDown();
  TPivotFieldEh* InTitleFilterPivotField() const { return FInTitleFilterPivotField; }
  // The filter button of a field-name cell: at its right, as high as a row.
  TRect CalcFilterButtonRect(const TRect& Cell);

  // IPivotDataSourceNotificationEh.
  bool BuildDataProgress(TObject* Sender, LongWord ElapsedTicks, Integer Percent) override;
  void PivotFieldsChanged(TObject* Sender) override;
  void PivotDefinitionChanged(TObject* Sender) override;
  void PivotDataChanged(TObject* Sender) override;
  void PivotDataStartChanging(TObject* Sender) override;
  void PivotDataChangeCanceled(TObject* Sender) override;
  void PivotDataFinishChanging(TObject* Sender) override;

  TPivotGridArray PivotGridArray;

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void CreateHandle() override;
  void Resize() override;
  void Paint() override;
  void CMFontChanged(TMessage& Message) override;
  void WndProc(TMessage& Message) override;
  void CMHintShow(TMessage& Message);
  void CMHintShowPause(TMessage& Message);
  String CellFullText(Integer ACol, Integer ARow, TFont*& AFont);

  TGridLineColorsEh* CreateGridLineColors() override;
  virtual TPivotGridCellParamsEh* CreateGridCellParams();
  bool IsCellHotTrackable(Integer, Integer) override { return true; }
  bool CanSizeFixedCols() override { return true; }
  bool NeedFullRepaintOnScroll() override { return true; }
  bool NeedBufferedPaint() override { return true; }
  bool IsHorzSmoothScroll() override { return true; }
  bool IsVertSmoothScroll() override { return true; }
  bool CanProcessDblClick(TMessage&) override { return false; }
  void CelLenChanged(TGridAxisDataEh* Axis, Integer Index, Integer OldLen) override;
  void CurrentCellMoved(TGridCoord OldCurrent) override;
  void GetCellBorderParams(Integer ACol, Integer ARow, TGridCellBorderTypeEh BorderType, bool& IsExtent,
                           TColor& Color, bool& Visible) override;

  // Painting.
  void DrawCell(Integer ACol, Integer ARow, TRect ARect, TGridDrawState State) override;
  bool CellIsDrawn(Integer ACol, Integer ARow) const;
  void AddDrawnCell(Integer ACol, Integer ARow);
  virtual void DrawFieldNameCell(Integer ACol, Integer ARow, TRect ARect, TGridDrawState State,
                                 TPivotCellEh* Cell);
  virtual void DrawAxisValueCell(Integer ACol, Integer ARow, TRect ARect, TGridDrawState State,
                                 TPivotCellEh* Cell);
  virtual void DrawDataCell(Integer ACol, Integer ARow, TRect ARect, TGridDrawState State, TPivotCellEh* Cell,
                            bool& SelectionThemed);
  virtual void DrawFieldFilterButton(TRect ARect, TGridDrawState State, bool HasHiddenKeys);
  void DrawSortMarker(TRect ARect, TSortOrderEh Order);
  void DrawAxisCellContent(Integer ACol, Integer ARow, TRect ARect, TPivotCellEh* Cell, bool ShowValue,
                           bool ShowSign);
  TRect ExtendAxisValueCellRect(Integer ACol, Integer ARow, TRect ARect, bool MarkDrawn);
  void FillCellDrawParams(Integer ACol, Integer ARow, TPivotCellEh* Cell, TGridDrawState State);
  virtual void FillFieldNameCellDrawParams(Integer, Integer, TPivotCellEh*) {}
  virtual void FillAxisValueCellDrawParams(Integer ACol, Integer ARow, TPivotCellEh* Cell, TGridDrawState State);
  virtual void FillDataCellDrawParams(Integer ACol, Integer ARow, TPivotCellEh* Cell, TGridDrawState State);
  virtual void DrawRowGroupCaptionsAtTop();
  // A press on a caption's sign collapses its group; true when handled.
  virtual bool RowGroupCaptionMouseDown(Integer X, Integer Y, TShiftState Shift);
  void WMLButtonDown(TMessage& Message) override;
  virtual void DrawDataNotLoadedInfo();
  Integer SortMarkerWidth();

  TInplaceEdit* CreateEditor() override;
  // Mouse, keys and drags.
  TGridScrollBarEh* CreateScrollBar(TScrollBarKind AKind) override;
  TGridScrollBarPanelControlEh* CreateHorzScrollBarPanelControl() override;
  void SelectionChanged(TGridRect OldSelection) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void ExpandCurrentGroup(bool RowsAxis, bool Expand);
  void CellMouseDown(TGridCoord Cell, TMouseButton Button, TPoint InCellPos, TPoint MousePos, TRect CellRect,
                     TShiftState Shift) override;
  void CellMouseClick(TGridCoord Cell, TMouseButton Button, TPoint InCellPos, TPoint MousePos, TRect CellRect,
                      TShiftState Shift) override;
  void DoStartDrag(TDragObject*& DragObject) override;
  void DoEndDrag(TObject* Target, Integer X, Integer Y) override;
  void HideDragMoveLine();
  // The field's drop-down list of values under a field-name cell.
  virtual void ShowFilterDropDown(TGridCoord Cell);
  void FilterDropDownClosed(TPivotCellEh* Cell, bool Accept);
  // A grid that goes closes the list open for it.
  void ForgetFilterDropDown();

  // The field drag, the filter drop-down and the editor keep their state
  // here. FDragPos and FDropToPos are indexes in a field list.
  bool FDragStarted = false;
  TGridCoord FDragCell{-1, -1};
  Integer FDragPos = -1;
  TGridCoord FDropToCell{-1, -1};
  Integer FDropToPos = -1;
  bool FMoveLineShown = false;
  TPoint FMouseDownPos;
  Variant FEditText;
  Integer FHotTrackEditButton = 0;
  bool FInTitleFilterListboxVisible = false;
  TPivotFieldEh* FInTitleFilterPivotField = nullptr;
  std::vector<Variant> FInTitleFilterKeys;
  TSpicGridStateEh FSpicGridState = TSpicGridStateEh::dgsNormal;
  TRect FTrackingStateRect;

private:
  template <class TParams>
  void FillEditorCellPlace(TParams* Params, Integer ACol, Integer ARow);
  void FillRowsAxisCells();
  void FillColsAxisCells();
  void FillDataCells();
  void InitGridArrayDimensions();
  void UpdateGrandTotalsShown();
  // The axis header cells of the lines of Tree's axis on show.
  void SetVisArrayGridNums(TPivotAxisGroupingTreeEh* Tree);
  void MergeVisibleRowAxisCells();
  void MergeVisibleColAxisCells();
  void ColFieldNameCell(TPivotCellEh* Cell, Integer I);
  void BindAxisTreeToBaseAxisRecs();
  void SetTreeNodesToArray(TPivotAxisGroupingTreeEh* Tree);
  void SetColWidthsFromStore();
  static TGridOptionsEh PivotOptionsToGridOptions(TPivotGridOptionsEh Value);
  Integer LineHeight();
  bool HasData() const;
  void DrawCellText(TRect ARect, const String& Text, TAlignment Alignment);
  void DrawLevelGlyph(TRect ABox, bool Expanded);
  std::unique_ptr<TImageCanvas> SnapshotForLoadingStatus();
  void AnimateLoadingFade(TImageCanvas& From, TImageCanvas& To, Integer Duration);
  // The grid fades to its dimmed picture, and from it to the grid anew.
  void AnimateLoadingStart(Integer Duration);
  void AnimateLoadingFinish(Integer Duration);

  std::unique_ptr<TPivotAxisGroupingTreeEh> FColsAxisTree;
  std::unique_ptr<TPivotAxisGroupingTreeEh> FRowsAxisTree;
  std::unique_ptr<TPivotCellDrawParamsEh> FDrawCellParams;
  TFont FDrawParamsFont;
  Integer FStartLoadingStatusRenderDuration = 300;
  Integer FFinishLoadingStatusRenderDuration = 500;
  std::unique_ptr<TPivotGridCellParamsEh> FGridCellParams;
  std::unique_ptr<TImageCanvas> FLoadingModeBitmap;
  TSize FLoadingModeSize;
  Integer FLoadingModeCallCount = 0;
  bool FShowingLoadingMode = false;
  TPivotGridOptionsEh FOptions;
  TPivotDataSourceEh* FPivotDataSource = nullptr;
  TPivotProgressIndicatorPanelEh* FProgressPanel = nullptr;
  bool FRowAggrBeforeData = false;
  Integer FRowHeight = 0;
  Integer FRowLines = 0;
  bool FShowDataBuildingProgress = true;
  bool FShowToolTips = false;
  // The printing library makes it and prints the grid's cells through it.
  friend class TCustomPivotGridPrintServiceEh;
  TCustomPivotGridPrintServiceEh* FPrintService = nullptr;
  Integer FDataBuildingProgressDelay = 1000;
  Integer FDataSortColNum = -1;
  TSortOrderEh FDataSortSortOrder = soAscEh;
  std::vector<TGridCoord> FDrawenCellArr;
  Integer FFullVisPivotColCount = 0;
  bool FInternalCellSizeSetting = false;
  Integer FPivotArrayDataColCount = 0;
  Integer FPivotArrayDataRowCount = 0;
  bool FApplyingEditText = false;
  // Axis records that are full keys: one alone has no grand total.
  Integer FRowsDetailCount = 0;
  Integer FColsDetailCount = 0;
  std::vector<bool> FRowsCaptionExpandedState;
  bool FShowGrandTotalCols = true;
  bool FShowGrandTotalRows = true;
  Integer FStartDataCol = 1;
  Integer FStartDataRow = 2;
  Integer FValsCapDeltaRow = 0;
  Integer FVisPivotColCount = 0;
  Integer FVisPivotColCountAffix = 0;
  Integer FVisPivotRowCount = 0;
  Integer FTransRecNo = 0;
};

class TPivotGridEh : public TCustomPivotGridEh {
  VELMORA_CLASS(TPivotGridEh)
public:
  using TCustomPivotGridEh::TCustomPivotGridEh;
};

// Makes a pivot grid's print service (owned by the grid); installed by the
// printing library, so that the grid needs no printing code.
using TPivotGridPrintServiceFactoryEh = std::function<TCustomPivotGridPrintServiceEh*(TCustomPivotGridEh* Grid)>;
TPivotGridPrintServiceFactoryEh& PivotGridPrintServiceFactoryEh();

// Registers the pivot grid and its parameter objects for form descriptions.
void RegisterPivotGridsEhClasses();

// Shared pivot routines.
Integer VarArraysPrefixMatchCount(const std::vector<Variant>& A, const std::vector<Variant>& B, Integer Count);
bool VarArraysPrefixEqual(const std::vector<Variant>& A, const std::vector<Variant>& B);
// 0 equal, 1 A before B, 2 A after B, 3 not comparable.
Integer CompareNullableVarValues(const Variant& A, const Variant& B);
Integer CompareVarArrays(const std::vector<Variant>& A, const std::vector<Variant>& B);
String GetSumFunctionDisplayName(TPivotValueTypeEh AValueType);
double VarToFloatDef(const Variant& Value, double Default);
// A 64-bit integer field takes Null as clear and anything else as an
// integer; other fields take the value as it is.
void SetFieldValueFromVariant(TField* Field, const Variant& Value);
// The hourglass while long work runs; nested calls keep it until the last
// stop, which brings back the cursor of the first start.
void StartWaitCursor();
void StopWaitCursor();
