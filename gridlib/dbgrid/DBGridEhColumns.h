// DBGridEhColumns.h: the grid's titles, footers, columns, their collection
// and the grid's data link.
// Part of DBGridEh.h, which includes it where these classes stand; include
// DBGridEh.h, not this header.
#pragma once

// ---------------------------------------------------------------------------
// Titles and columns.

class TColumnTitleEh : public TAxisBarTitleEh {
  VELMORA_CLASS(TColumnTitleEh)
  using inherited = TAxisBarTitleEh;
public:
  explicit TColumnTitleEh(TColumnEh* Column);
  void Assign(TPersistent* Source) override;

  TColumnEh* Column() const;
  TSortMarkerEh SortMarker() const { return FSortMarker; }
  void SetSortMarker(TSortMarkerEh Value);
  Integer SortIndex() const { return FSortIndex; }
  void SetSortIndex(Integer Value);
  // The next marker of a title click; KeepMulti keeps the other columns'.
  void SetNextSortMarkerValue(bool KeepMulti);
  Integer GetSortMarkingWidth();
  // The room of the title's image and its gap; 0 without one.
  Integer ImageAreaWidth();
  // The room of the filter button in the title; 0 while it shows none.
  Integer GetFilterButtonAreaWidth();
  // Text beside the title's image: the title's own choice once made, else
  // the grid's title defaults.
  bool ShowImageAndText() const;
  void SetShowImageAndText(bool Value);
  bool IsShowImageAndTextStored() const { return FShowImageAndTextStored; }

private:
  bool InColumnsUpdate() const;

  Integer FSortIndex = 0;
  bool FShowImageAndTextStored = false;
  bool FShowImageAndText = false;
  TSortMarkerEh FSortMarker = smNoneEh;
};

// ---------------------------------------------------------------------------
// Column footers: what the footer rows show under a column.

enum TFooterValueType { fvtNon, fvtSum, fvtAvg, fvtCount, fvtFieldValue, fvtStaticText };
enum TColumnFooterEhValue { cvFooterAlignment, cvFooterFont, cvFooterColor, cvFooterToolTips };
using TColumnFooterValues = TSet<TColumnFooterEhValue>;

// The look properties follow the grid's footer settings (or the column
// without a grid) until set; the assigned values remember which were set.
class TColumnFooterEh : public TCollectionItem {
  VELMORA_CLASS(TColumnFooterEh)
  using inherited = TCollectionItem;
public:
  // An item of a column's Footers.
  explicit TColumnFooterEh(TCollection* Collection);
  // A column's single Footer, in no collection.
  static TColumnFooterEh* CreateApart(TColumnEh* Column);
  ~TColumnFooterEh() override;
  void Assign(TPersistent* Source) override;

  TColumnEh* Column() const { return FColumn; }
  TColumnFooterValues AssignedValues() const { return FAssignedValues; }
  TAlignment Alignment() const;
  void SetAlignment(TAlignment Value);
  bool IsAlignmentStored() const;
  TColor Color() const;
  void SetColor(TColor Value);
  bool IsColorStored() const;
  TFont* Font() const;
  void SetFont(TFont* Value) { FFont->Assign(Value); }
  bool IsFontStored() const { return FAssignedValues.Contains(cvFooterFont); }
  bool ToolTips() const;
  void SetToolTips(bool Value);
  // Stored when assigned: a False under a default of True is a setting too.
  bool IsToolTipsStored() const { return FAssignedValues.Contains(cvFooterToolTips); }
  String DisplayFormat() const { return FDisplayFormat; }
  void SetDisplayFormat(const String& Value);
  bool EndEllipsis() const { return FEndEllipsis; }
  void SetEndEllipsis(bool Value);
  String FieldName() const { return FFieldName; }
  void SetFieldName(const String& Value);
  String Value() const { return FValue; }
  void SetValue(const String& Value);
  TFooterValueType ValueType() const { return FValueType; }
  void SetValueType(TFooterValueType Value);
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool Value);
  // Offers the aggregate menu on a right click.
  bool RunTimeCustomizable() const { return FRunTimeCustomizable; }
  void SetRunTimeCustomizable(bool Value) { FRunTimeCustomizable = Value; }
  // Null without a total, else the total as a Currency.
  Variant SumValue() const;
  // The sum list entry follows the value type and field.
  void EnsureSumValue();
  TDBSum* DBSum() const { return FDBSum; }
  // Gives the entry back before the grid's sum list goes.
  void ReleaseSumValue();

  TAlignment DefaultAlignment() const;
  TColor DefaultColor() const;
  TFont* DefaultFont() const;
  bool DefaultToolTips() const;
  void RestoreDefaults();

protected:
  TPersistent* GetOwner() const override;

private:
  TColumnFooterEh(TCollection* Collection, TColumnEh* Column);
  void FontChanged(TObject* Sender);
  void ColumnChanged(bool AllItems);
  void InvalidateGridFooter();

  TAlignment FAlignment = taLeftJustify;
  TColumnFooterValues FAssignedValues;
  TColor FColor = clWindow;
  TColumnEh* FColumn = nullptr;
  String FDisplayFormat;
  bool FEndEllipsis = false;
  String FFieldName;
  std::unique_ptr<TFont> FFont;
  mutable bool FRefreshingFont = false;
  bool FToolTips = false;
  String FValue;
  TFooterValueType FValueType = fvtNon;
  bool FWordWrap = false;
  TDBSum* FDBSum = nullptr;   // in the grid's sum collection; freed with the footer
  bool FRunTimeCustomizable = false;
};

// The defaults of every title of a grid, with text beside the images.
class TColumnTitleDefValuesEh : public TAxisBarCaptionDefValuesEh {
  VELMORA_CLASS(TColumnTitleDefValuesEh)
  using inherited = TAxisBarCaptionDefValuesEh;
public:
  using TAxisBarCaptionDefValuesEh::TAxisBarCaptionDefValuesEh;
  void Assign(TPersistent* Source) override;
  bool ShowImageAndText() const { return FShowImageAndText; }
  void SetShowImageAndText(bool Value);
private:
  bool FShowImageAndText = false;
};

// The grid's column defaults, with the footers' part.
class TColumnDefValuesEh : public TCustomColumnDefValuesEh {
  VELMORA_CLASS(TColumnDefValuesEh)
public:
  explicit TColumnDefValuesEh(TCustomDBAxisGridEh* Grid);
  void Assign(TPersistent* Source) override;
  TColumnTitleDefValuesEh* Title() const { return static_cast<TColumnTitleDefValuesEh*>(TAxisBarDefValuesEh::Title()); }
  void SetTitle(TColumnTitleDefValuesEh* Value) { TAxisBarDefValuesEh::Title()->Assign(Value); }
  TAxisBarCaptionDefValuesEh* CreateTitleDefValues() override;
  TColumnFooterDefValuesEh* Footer() const { return FFooter.get(); }
  void SetFooter(TColumnFooterDefValuesEh* Value) { FFooter->Assign(Value); }

private:
  std::unique_ptr<TColumnFooterDefValuesEh> FFooter = std::make_unique<TColumnFooterDefValuesEh>();
};

// One footer per footer row.
class TColumnFootersEh : public TOwnedCollection {
  VELMORA_CLASS(TColumnFootersEh)
public:
  TColumnFootersEh(TColumnEh* Column, TClass FooterClass);
  TColumnEh* Column() const { return FColumn; }
  TColumnFooterEh* Add() { return static_cast<TColumnFooterEh*>(TCollection::Add()); }
  TColumnFooterEh* Items(Integer Index) const { return static_cast<TColumnFooterEh*>(TCollection::Items(Index)); }
  void SetItems(Integer Index, TColumnFooterEh* Value) { Items(Index)->Assign(Value); }

private:
  TColumnEh* FColumn;
};

// A column's place inside the row panel, in pixels from the panel's corner.
struct TColumnEhInRowPanelPlacement {
  Integer Left = 0;
  Integer Top = 0;
  Integer Width = 0;
  Integer Height = 0;
  Integer DataCellLeft = 0;
  Integer DataCellWidth = 0;
};

// The handlers of a group footer item's value, on a column and on its grid.
using TGridDataGroupFooterItemAggregateValueEvent = std::function<void(
  TCustomDBGridEh* Grid, TColumnEh* Column, TGridDataGroupFooterEh* GroupFooter,
  TGridDataGroupFooterColumnItemEh* FooterColumnItem, Variant& AValue, TGroupDataTreeNodeEh* Node, bool& Processed)>;
using TGridDataGroupFooterItemFinalizeValueEvent =
  std::function<void(TCustomDBGridEh* Grid, TColumnEh* Column, TGridDataGroupFooterEh* GroupFooter,
                     TGridDataGroupFooterColumnItemEh* FooterColumnItem, Variant& AValue, bool& Processed)>;
using TGridDataGroupFooterItemToDisplayTextEvent = std::function<void(
  TCustomDBGridEh* Grid, TColumnEh* Column, TGridDataGroupFooterEh* GroupFooter,
  TGridDataGroupFooterColumnItemEh* FooterColumnItem, Variant& AValue, String& DisplayValue, bool& Processed)>;

// --- The column's lookup and cell buttons (DBGridEhColumnParts.cpp).

// A column's lookup, keeping the display value of each view row of a
// memory table so that painting looks a key up once per row.
class TDBGridColumnLookupDataEh : public TDBLookupDataEh {
  VELMORA_CLASS(TDBGridColumnLookupDataEh)
  using inherited = TDBLookupDataEh;
public:
  explicit TDBGridColumnLookupDataEh(TColumnEh* AColumn);
  // The grid's dataset offers its view rows.
  bool LookupValuesCached() const;
  // The lookup list read again; every kept value computed anew.
  void RefreshLookupData();
  // One value per view row; Unassigned until computed.
  const std::vector<Variant>& LookupValues() const { return FLookupValues; }
  std::vector<Variant> FLookupValues;
  TColumnEh* Column() const { return FColumn; }

  void ListDataSetChanged() override;
  void UpdateDataFields() override;
  void UpdateListFields() override;

private:
  TColumnEh* FColumn;
};

class TDBGridCellButtonEh;
using TDBGridCellButtonGetEnabledStateEventEh = std::function<void(
  TCustomDBGridEh* Grid, TColumnEh* Column, TDBGridCellButtonEh* CellButton, bool& ButtonEnabled)>;
using TDrawDBGridCellButtonEventEh = std::function<void(
  TCustomDBGridEh* Grid, TColumnEh* Column, TDBGridCellButtonEh* CellButton, TCanvas* Canvas, TGridCoord Cell,
  TGridCoord AreaCell, const TRect& ARect, TCellButtonDrawParamsEh* ButtonDrawParams, bool& Handled)>;
using TMouseDBGridCellButtonEventEh = std::function<void(
  TCustomDBGridEh* Grid, TColumnEh* Column, TDBGridCellButtonEh* CellButton, TMouseButton MouseButton,
  TShiftState Shift, TPoint InButtonPos, TCellButtonMouseParamsEh* ButtonMouseParams, bool& Handled)>;

// A column's cell button; its handlers see the data grid and the column.
// They are kept in the plain button's events, which descriptions store.
class TDBGridCellButtonEh : public TCellButtonEh {
  VELMORA_CLASS(TDBGridCellButtonEh)
public:
  explicit TDBGridCellButtonEh(TCollection* Collection) : TCellButtonEh(Collection) {}
  // The plain handlers as typed ones (nil while unset), however they were set.
  TDrawDBGridCellButtonEventEh GetOnDraw() const;
  TDBGridCellButtonGetEnabledStateEventEh GetOnGetEnabledState() const;
  TMouseDBGridCellButtonEventEh GetOnMouseClick() const;
  TMouseDBGridCellButtonEventEh GetOnMouseDown() const;
  void SetOnDraw(TDrawDBGridCellButtonEventEh Value);
  void SetOnGetEnabledState(TDBGridCellButtonGetEnabledStateEventEh Value);
  void SetOnMouseClick(TMouseDBGridCellButtonEventEh Value);
  void SetOnMouseDown(TMouseDBGridCellButtonEventEh Value);
};

class TDBGridCellButtonsEh : public TCellButtonsEh {
  VELMORA_CLASS(TDBGridCellButtonsEh)
  using inherited = TCellButtonsEh;
public:
  explicit TDBGridCellButtonsEh(TAxisBarEh* Column) : TCellButtonsEh(Column, TDBGridCellButtonEh::StaticClass()) {}
  TDBGridCellButtonEh* Add() { return static_cast<TDBGridCellButtonEh*>(inherited::Add()); }
  TDBGridCellButtonEh* CellButton(Integer Index) const { return static_cast<TDBGridCellButtonEh*>(Items(Index)); }
  void SetCellButton(Integer Index, TDBGridCellButtonEh* Value) { CellButton(Index)->Assign(Value); }
};

// --- End of the column's lookup and cell buttons.

class TColumnEh : public TBaseColumnEh {
  VELMORA_CLASS(TColumnEh)
  using inherited = TBaseColumnEh;
public:
  explicit TColumnEh(TCollection* Collection);
  ~TColumnEh() override;
  void Assign(TPersistent* Source) override;

  TCustomDBGridEh* GetGrid() const;
  TColumnTitleEh* Title() const { return static_cast<TColumnTitleEh*>(TAxisBarEh::Title()); }
  void SetTitle(TColumnTitleEh* Value) { TAxisBarEh::Title()->Assign(Value); }
  Integer InitWidth() const { return FInitWidth; }
  void SetInitWidth(Integer Value) { FInitWidth = Value; }
  bool NotInWidthRange() const { return FNotInWidthRange; }
  void SetNotInWidthRange(bool Value) { FNotInWidthRange = Value; }
  Integer DefaultWidth() const;
  // Width with the first visible column's extra share.
  Integer FullWidth() const;
  // The proposal cut to the column's limits (a limit of 0 does not apply).
  Integer ClampWidth(Integer Proposed) const;
  bool IsWidthStored() const;
  TColumnFooterEh* Footer() const { return FFooter.get(); }
  void SetFooter(TColumnFooterEh* Value) { FFooter->Assign(Value); }
  TColumnFootersEh* Footers() const { return FFooters.get(); }
  void SetFooters(TColumnFootersEh* Value) { FFooters->Assign(Value); }
  // The footer of footer row Index: its item of Footers, else Footer.
  TColumnFooterEh* UsedFooter(Integer Index) const;
  // Whether a group footer may total the column's field that way
  // (DBGridEhMenus.cpp).
  bool CanApplyAggregateFunction(TGroupFooterValueTypeEh FooterValueType) const;

  TGetColCellParamsEventEh OnGetCellParams;
  // Asked before the grid's handlers of the same name.
  TGridDataGroupFooterItemAggregateValueEvent OnDataGroupFooterAggregateValue;
  TGridDataGroupFooterItemFinalizeValueEvent OnDataGroupFooterFinalizeValue;
  TGridDataGroupFooterItemToDisplayTextEvent OnDataGroupFooterToDisplayText;
  TDBGridEhAdvDrawColumnDataEvent OnAdvDrawDataCell;
  TDBGridEhDataHintShowEvent OnDataHintShow;
  TDBGridEhHintShowPauseEvent OnHintShowPause;
  TOnColumnCheckDrawRequiredStateEventEh OnCheckDrawRequiredState;
  // Asked before the level's handlers of the same kind.
  TDBGridEhColumnGroupGetKeyValueEvent OnGroupGetKeyValue;
  TDBGridEhDataGroupGetKeyValueAsTextEvent OnGroupGetKeyValueAsText;

  // --- Lookup display and cell buttons (DBGridEhColumnParts.cpp).
  TDBGridColumnLookupDataEh* LookupParams() const
  {
    return dynamic_cast<TDBGridColumnLookupDataEh*>(TAxisBarEh::LookupParams());
  }
  TDBGridCellButtonsEh* CellButtons() const { return dynamic_cast<TDBGridCellButtonsEh*>(TAxisBarEh::CellButtons()); }
  // The lookup value of view row RecNo, or of the current record when
  // RecNo is below 0 or is the current one; the drop-down's special row
  // text where the record holds its value.
  virtual void GetLookupCellValue(Integer RecNo, Variant& Value);
  Variant GetLookupValue();
  String DisplayText() override;
  void RecordDataChanged(TField* Field) override;
  void LookupStateChanged() override;
  // The memory table's view changed at a row: the kept lookup values follow.
  void LookupViewEvent(Integer RowNum, TMTViewEventTypeEh Event, Integer OldRowNum);
  // The grid's view rows, flat, when it scrolls through them; else nil.
  IMemTableEh* LookupViewRows() const;
  // --- End of lookup display and cell buttons.

  // --- Hidden duplicates (DBGridEhPaint.cpp).
  // A value equal to the row above is not shown, and no line parts them.
  bool HideDuplicates() const { return FHideDuplicates; }
  void SetHideDuplicates(bool Value);
  TColumnEhGetHideDuplicatesValueEvent OnGetHideDuplicatesValue;
  // --- End of hidden duplicates.
  // The column's own filter list, asked after the grid's handler.
  TDBGridEhFillSTFilterListValuesEvent OnFillSTFilterListValues;

  // --- Drop-down list filter and distinct values (DBGridEhColumnParts.cpp).
  // Replaces the bar's filter of the drop-down list when set.
  TDBGridEhDropDownBoxDBGridSimpleTextApplyFilterEh OnDropDownBoxApplyTextFilter;
  void DropDownBoxApplyTextFilter(TDataSet* DataSet, const String& FieldName, TLSAutoFilterTypeEh Operation,
                                  const String& FilterText) override;
  // The column's distinct values: from its filter's list source, else from
  // the grid's memory table; nil when neither gives them. Kept until the
  // data link opens or closes.
  IMemTableDataFieldValueListEh* GetCurrentFieldValueList();
  void DropFieldValueList() { FFieldValueList.reset(); }
  // --- End of drop-down list filter and distinct values.

  bool GetAutoFitColWidth() const override { return FAutoFitColWidth; }
  Integer GetWidth() const override;
  Integer GetMinWidth() const override { return FMinWidth; }
  Integer GetMaxWidth() const override { return FMaxWidth; }
  void SetAutoFitColWidth(bool Value) override;
  void SetMaxWidth(Integer Value) override;
  void SetMinWidth(Integer Value) override;
  void SetWidth(Integer Value) override;

  Integer GetCellHeight(Integer Row) const override;
  // The shared style's text offset.
  Integer GetDataCellHorzOffset() const override;
  void SetTextArea(TRect& ARect) override;
  TAxisBarTitleEh* CreateTitle() override;
  TCellButtonsEh* CreateCellButtons() override;
  TDBLookupDataEh* CreateLookupParams() override;
  void SetField(TField* Value) override;
  virtual TColumnFooterEh* CreateFooter();
  virtual TColumnFootersEh* CreateFooters();
  // The width of the widest text of the column, over every record.
  virtual void OptimizeWidth();

  // --- Place in the row panel (DBGridEhRowPanel.cpp).
  // The in-row line the cell starts on (never below 0) and how many it
  // spans (at least 1).
  Integer InRowLinePos() const { return std::max(FInRowLinePos, 0); }
  void SetInRowLinePos(Integer Value);
  Integer InRowLineHeight() const { return std::max(FInRowLineHeight, 1); }
  void SetInRowLineHeight(Integer Value);
  const TColumnEhInRowPanelPlacement& RowPlacement() const { return FRowPlacement; }
  TColumnEhInRowPanelPlacement FRowPlacement;
  // The cell's place when Tab walks the panel line by line, left to right;
  // -1 for a hidden column.
  Integer InRowTabIndex() const { return FInRowTabIndex; }
  Integer FInRowTabIndex = -1;
  // Descriptions keep the two values above as defined properties.
  void DefineProperties(TFiler& Filer) override;
  // --- End of place in the row panel.

  // --- Column filter (DBGridEhFilterRow.cpp).
  // The column's condition, made on first use by CreateSTFilter.
  TSTColumnFilterEh* STFilter();
  virtual TSTColumnFilterEh* CreateSTFilter();
  void SetSTFilter(TSTColumnFilterEh* Value) { STFilter()->Assign(Value); }
  bool HasSTFilter() const { return FSTFilter != nullptr; }
  std::unique_ptr<TSTColumnFilterEh> FSTFilter;
  // --- End of column filter.

protected:
  friend class TColumnFooterEh;

  bool FAutoFitColWidth = true;
  Integer FInitWidth = 0;

private:
  std::unique_ptr<TColumnFooterEh> FFooter;
  std::unique_ptr<TColumnFootersEh> FFooters;
  Integer FMaxWidth = 0;
  Integer FMinWidth = 0;
  bool FNotInWidthRange = false;
  Integer FWidth = 0;
  Integer FInRowLinePos = 0;
  Integer FInRowLineHeight = 1;
  bool FHideDuplicates = false;
  std::shared_ptr<IMemTableDataFieldValueListEh> FFieldValueList;
};

// The column class that form descriptions store.
class TDBGridColumnEh : public TColumnEh {
  VELMORA_CLASS(TDBGridColumnEh)
public:
  explicit TDBGridColumnEh(TCollection* Collection) : TColumnEh(Collection) {}
};

class TDBGridColumnsEh : public TBaseColumnsEh {
  VELMORA_CLASS(TDBGridColumnsEh)
  using inherited = TBaseColumnsEh;
public:
  TDBGridColumnsEh(TCustomDBGridEh* Grid, TClass ColumnClass);
  TCustomDBGridEh* Grid() const;
  TColumnEh* Add() { return static_cast<TColumnEh*>(inherited::Add()); }
  TColumnEh* Columns(Integer Index) const { return static_cast<TColumnEh*>(AxisBar(Index)); }
  void SetColumns(Integer Index, TColumnEh* Value) { Columns(Index)->Assign(Value); }
  // Columns made again for the fields: a group level groups by the new
  // column of its field, as the group footers total under it.
  void RebuildColumns();
  void AddAllColumns(bool DeleteExisting) { AddAllBars(DeleteExisting); }
  TColumnEh* FindColumnByName(const String& ColumnName) const
  {
    return static_cast<TColumnEh*>(FindBarByName(ColumnName));
  }
  void GetColumnNames(TStrings* List) const { GetBarNames(List); }
  // Whether some column's footer shows a value of this kind.
  bool ExistFooterValueType(TFooterValueType AFooterValueType) const;

  // Cached by the layout; nullptr when none.
  TColumnEh* FirstScrollVisibleColumn() const { return FFirstScrollVisibleColumn; }
  TColumnEh* LastScrollVisibleColumn() const { return FLastScrollVisibleColumn; }
  // The visible ends of the frozen columns and of the contra columns.
  TColumnEh* FirstFrozenVisibleColumn() const { return FFirstFrozenVisibleColumn; }
  TColumnEh* LastFrozenVisibleColumn() const { return FLastFrozenVisibleColumn; }
  TColumnEh* FirstContraVisibleColumn() const { return FFirstContraVisibleColumn; }
  TColumnEh* LastContraVisibleColumn() const { return FLastContraVisibleColumn; }
  // Every column drops its distinct values and looks its lookup up again.
  void ActiveChanged() override;

  // --- Navigation between columns (DBGridEhNavigation.cpp).
  // Tab stops are the visible columns that take input, short of the contra
  // columns. The next one from ForColumn in the direction (in the row
  // panel's left-to-right order when it asks for it); ForColumn when there
  // is none.
  TColumnEh* GetNextTabColumn(TColumnEh* ForColumn, bool GoForward) const;
  // The first tab stop in column order, the last one (the lowest line's
  // rightmost in a left-to-right row panel); nullptr when none.
  TColumnEh* GetFirstTabColumn() const;
  TColumnEh* GetLastTabColumn() const;
  // Row panel: the nearest cell along ForColumn's line, with NextLine the
  // first (last) cell of the nearest line below (above) past its end.
  TColumnEh* GetNextHorzColumn(TColumnEh* ForColumn, bool GoForward, bool TabStopsOnly, bool NextLine) const;
  // Row panel: the nearest cell below (above) under the span of the column
  // that vertical steps started from; ForColumn when none.
  TColumnEh* GetNextVertColumn(TColumnEh* ForColumn, bool GoForward) const;
  TColumnEh* GetTopColumn(TColumnEh* ForColumn) const { return GetEdgeVertColumn(ForColumn, false); }
  TColumnEh* GetBottomColumn(TColumnEh* ForColumn) const { return GetEdgeVertColumn(ForColumn, true); }
  TColumnEh* GetEdgeVertColumn(TColumnEh* ForColumn, bool GoForward) const;
  // The column vertical steps keep under; nullptr outside such steps.
  TColumnEh* UpDownBaseColumn() const;
  // --- End of navigation between columns.

  // The row panel's placement of every column, packed line by line.
  void RelayoutCellsInRowPanel();
  // Widths scaled by Denominator / Divisor, edges kept where they meet.
  void ScaleWidths(Integer Divisor, Integer Denominator);
  // The auto-fit columns of each in-row line share GridWidth.
  void FixupAutoFitColWidths(Integer GridWidth);

protected:
  friend class TCustomDBGridEh;
  void Update(TCollectionItem* Item) override;

private:
  TColumnEh* FFirstScrollVisibleColumn = nullptr;
  TColumnEh* FLastScrollVisibleColumn = nullptr;
  TColumnEh* FFirstFrozenVisibleColumn = nullptr;
  TColumnEh* FLastFrozenVisibleColumn = nullptr;
  TColumnEh* FFirstContraVisibleColumn = nullptr;
  TColumnEh* FLastContraVisibleColumn = nullptr;
};

class TGridDataLinkEh : public TAxisGridDataLinkEh {
  VELMORA_CLASS(TGridDataLinkEh)
public:
  using TAxisGridDataLinkEh::TAxisGridDataLinkEh;
protected:
  void ActiveChanged() override;
};
