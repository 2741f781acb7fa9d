// DBGridEh.h: the data-aware grid TDBGridEh: field columns with titles and
// sort markers, the indicator column, the title, indicator and footer
// parameters, its layout in rows of records and the painting of its cells.
#pragma once

#include "gridlib/axisgrid/DBAxisGridsEh.h"

#include <vector>

class TCustomDBGridEh;
class TColumnEh;
class TDBGridColumnsEh;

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
using TDBGridEhGetFooterParamsEvent =
  std::function<void(TObject* Sender, Integer DataCol, Integer Row, TColumnEh* Column, TFont* AFont,
                     TColor& Background, TAlignment& Alignment, TGridDrawState State, String& Text)>;
using TDBGridEhDrawFooterCellEvent = std::function<void(TObject* Sender, Integer DataCol, Integer Row,
                                                        TColumnEh* Column, const TRect& Rect, TGridDrawState State)>;
// Records the grid's cell drawing as it happens: the area and the cell.
using TDBGridEhDrawColumnCellEvent =
  std::function<void(TObject* Sender, const TRect& Rect, Integer DataCol, TColumnEh* Column, TGridDrawState State)>;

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

private:
  bool InColumnsUpdate() const;

  Integer FSortIndex = 0;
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
  bool IsToolTipsStored() const { return FAssignedValues.Contains(cvFooterToolTips) && FToolTips; }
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
};

// The grid's column defaults, with the footers' part.
class TColumnDefValuesEh : public TCustomColumnDefValuesEh {
  VELMORA_CLASS(TColumnDefValuesEh)
public:
  explicit TColumnDefValuesEh(TCustomDBAxisGridEh* Grid);
  void Assign(TPersistent* Source) override;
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

  TGetCellEhParamsEvent OnGetCellParams;

  bool GetAutoFitColWidth() const override { return FAutoFitColWidth; }
  Integer GetWidth() const override;
  Integer GetMinWidth() const override { return FMinWidth; }
  Integer GetMaxWidth() const override { return FMaxWidth; }
  void SetAutoFitColWidth(bool Value) override;
  void SetMaxWidth(Integer Value) override;
  void SetMinWidth(Integer Value) override;
  void SetWidth(Integer Value) override;

  Integer GetCellHeight(Integer Row) const override;
  void SetTextArea(TRect& ARect) override;
  TAxisBarTitleEh* CreateTitle() override;
  void SetField(TField* Value) override;
  virtual TColumnFooterEh* CreateFooter();
  virtual TColumnFootersEh* CreateFooters();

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
  void RebuildColumns() { RebuildBars(); }

  // Cached by the layout; nullptr when none.
  TColumnEh* FirstScrollVisibleColumn() const { return FFirstScrollVisibleColumn; }
  TColumnEh* LastScrollVisibleColumn() const { return FLastScrollVisibleColumn; }

protected:
  friend class TCustomDBGridEh;
  void Update(TCollectionItem* Item) override;

private:
  TColumnEh* FFirstScrollVisibleColumn = nullptr;
  TColumnEh* FLastScrollVisibleColumn = nullptr;
};

class TGridDataLinkEh : public TAxisGridDataLinkEh {
  VELMORA_CLASS(TGridDataLinkEh)
public:
  using TAxisGridDataLinkEh::TAxisGridDataLinkEh;
protected:
  void ActiveChanged() override;
};

// ---------------------------------------------------------------------------
// Parameter objects of the grid's areas.

// The font of an area of the grid: a copy of the grid's font while
// ParentFont, its own once changed (unless the grid itself changes it).
class TDBGridFontParamsEh : public TPersistent {
  VELMORA_CLASS(TDBGridFontParamsEh)
public:
  explicit TDBGridFontParamsEh(TCustomDBGridEh* AGrid);
  ~TDBGridFontParamsEh() override;

  TCustomDBGridEh* Grid() const { return FGrid; }
  TFont* Font() const { return FFont.get(); }
  void SetFont(TFont* Value) { FFont->Assign(Value); }
  bool ParentFont() const { return FParentFont; }
  void SetParentFont(bool Value);
  bool IsFontStored() const { return !FParentFont; }
  // The grid's font copied in without clearing ParentFont.
  void RefreshDefaultFont();

protected:
  TPersistent* GetOwner() const override;
  void AssignFont(TDBGridFontParamsEh* Source);
  // Whether the grid itself is changing this font.
  virtual bool GridChangesFont() const = 0;
  virtual void FontChanged() = 0;
  virtual void ParentFontChanged() = 0;

  TCustomDBGridEh* FGrid;

private:
  std::unique_ptr<TFont> FFont;
  bool FParentFont = true;
  bool FRefreshing = false;
};

// Which lines an area of the grid draws and in which colours: unset, the
// lines follow dgColLines and dgRowLines and the colours the dark line colour.
class TDBGridAreaLinesEh {
public:
  explicit TDBGridAreaLinesEh(TCustomDBGridEh* AGrid) : FGrid(AGrid) {}
  void Assign(const TDBGridAreaLinesEh& Source);
  bool VertLines() const;
  void SetVertLines(bool Value);
  bool VertLinesStored() const { return FVertLinesStored; }
  void SetVertLinesStored(bool Value);
  bool HorzLines() const;
  void SetHorzLines(bool Value);
  bool HorzLinesStored() const { return FHorzLinesStored; }
  void SetHorzLinesStored(bool Value);
  TColor VertLineColor() const { return FVertLineColor; }
  void SetVertLineColor(TColor Value);
  TColor HorzLineColor() const { return FHorzLineColor; }
  void SetHorzLineColor(TColor Value);
  // The colours in effect: clDefault reads as the dark line colour.
  TColor GetVertLineColor() const;
  TColor GetHorzLineColor() const;

private:
  void Changed();

  TCustomDBGridEh* FGrid;
  bool FVertLines = false;
  bool FVertLinesStored = false;
  bool FHorzLines = false;
  bool FHorzLinesStored = false;
  TColor FVertLineColor = clDefault;
  TColor FHorzLineColor = clDefault;
};

// The line properties of an area's parameter object, forwarded to its lines.
#define VELMORA_DBGRID_AREA_LINES                                                  \
  const TDBGridAreaLinesEh& Lines() const { return FLines; }                       \
  bool VertLines() const { return FLines.VertLines(); }                            \
  void SetVertLines(bool Value) { FLines.SetVertLines(Value); }                    \
  bool VertLinesStored() const { return FLines.VertLinesStored(); }                \
  void SetVertLinesStored(bool Value) { FLines.SetVertLinesStored(Value); }        \
  bool HorzLines() const { return FLines.HorzLines(); }                            \
  void SetHorzLines(bool Value) { FLines.SetHorzLines(Value); }                    \
  bool HorzLinesStored() const { return FLines.HorzLinesStored(); }                \
  void SetHorzLinesStored(bool Value) { FLines.SetHorzLinesStored(Value); }        \
  TColor VertLineColor() const { return FLines.VertLineColor(); }                  \
  void SetVertLineColor(TColor Value) { FLines.SetVertLineColor(Value); }          \
  TColor HorzLineColor() const { return FLines.HorzLineColor(); }                  \
  void SetHorzLineColor(TColor Value) { FLines.SetHorzLineColor(Value); }          \
  TColor GetVertLineColor() const { return FLines.GetVertLineColor(); }            \
  TColor GetHorzLineColor() const { return FLines.GetHorzLineColor(); }

class TDBGridTitleParamsEh : public TDBGridFontParamsEh {
  VELMORA_CLASS(TDBGridTitleParamsEh)
public:
  explicit TDBGridTitleParamsEh(TCustomDBGridEh* AGrid) : TDBGridFontParamsEh(AGrid), FLines(AGrid) {}
  void Assign(TPersistent* Source) override;
  VELMORA_DBGRID_AREA_LINES
  // Titles filled edge to edge: no lines between the data titles.
  bool BorderInFillStyle() const { return FBorderInFillStyle; }
  void SetBorderInFillStyle(bool Value);

  TColor Color() const;
  void SetColor(TColor Value);
  bool ColorStored() const { return FColorStored; }
  bool MultiTitle() const { return FMultiTitle; }
  void SetMultiTitle(bool Value);
  Integer RowHeight() const { return FRowHeight; }
  void SetRowHeight(Integer Value);
  Integer RowLines() const { return FRowLines; }
  void SetRowLines(Integer Value);
  Integer VTitleMargin() const { return FVTitleMargin; }
  void SetVTitleMargin(Integer Value);
  TGridCellFillStyleEh FillStyle() const { return FFillStyle; }
  void SetFillStyle(TGridCellFillStyleEh Value);
  // The fill the titles are drawn with: the default follows the grid's
  // flatness, dghFixed3D and themed drawing.
  virtual TGridCellFillStyleEh GetActualFillStyle() const;

protected:
  bool GridChangesFont() const override;
  void FontChanged() override;
  void ParentFontChanged() override;

private:
  TDBGridAreaLinesEh FLines;
  bool FBorderInFillStyle = false;
  TColor FColor = clDefault;
  bool FColorStored = false;
  bool FMultiTitle = false;
  Integer FRowHeight = 0;
  Integer FRowLines = 0;
  Integer FVTitleMargin = 10;
  TGridCellFillStyleEh FFillStyle = cfstDefaultEh;
};

class TDBGridIndicatorParamsEh : public TPersistent {
  VELMORA_CLASS(TDBGridIndicatorParamsEh)
public:
  explicit TDBGridIndicatorParamsEh(TCustomDBGridEh* AGrid) : FGrid(AGrid), FLines(AGrid) {}
  void Assign(TPersistent* Source) override;
  VELMORA_DBGRID_AREA_LINES

  TColor Color() const;
  void SetColor(TColor Value);
  bool ColorStored() const { return FColorStored; }
  Integer RecNoShowStep() const { return FRecNoShowStep; }
  void SetRecNoShowStep(Integer Value);

protected:
  TPersistent* GetOwner() const override;

private:
  TCustomDBGridEh* FGrid;
  TDBGridAreaLinesEh FLines;
  TColor FColor = clDefault;
  bool FColorStored = false;
  Integer FRecNoShowStep = 1;
};

class TDBGridFooterParamsEh : public TDBGridFontParamsEh {
  VELMORA_CLASS(TDBGridFooterParamsEh)
public:
  explicit TDBGridFooterParamsEh(TCustomDBGridEh* AGrid) : TDBGridFontParamsEh(AGrid), FLines(AGrid) {}
  void Assign(TPersistent* Source) override;
  VELMORA_DBGRID_AREA_LINES

  // clDefault: the grid's Color.
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  TColor GetColor() const;

protected:
  bool GridChangesFont() const override;
  void FontChanged() override;
  void ParentFontChanged() override;

private:
  TDBGridAreaLinesEh FLines;
  TColor FColor = clDefault;
};

// Line settings: data lines follow the grid's dgRowLines and dgColLines.
class TDBGridLineParamsEh : public TDBAxisGridLineParamsEh {
  VELMORA_CLASS(TDBGridLineParamsEh)
public:
  explicit TDBGridLineParamsEh(TCustomDBGridEh* AGrid);
  bool DefaultDataHorzLines() override;
  bool DefaultDataVertLines() override;
  void SetGridBoundaries(bool Value) override;
  TDBGridLinesColorSchemeEh GetActualColorScheme() override;
  TCustomDBGridEh* Grid() const;
  // The data line colours as set, clDefault when not.
  TColor RawDataVertColor() const { return FDataVertColor; }
  TColor RawDataHorzColor() const { return FDataHorzColor; }
};

// The window that would hold a row's detail panel; the grid stores it as its
// only child, empty unless controls are placed on it.
class TRowDetailPanelControlEh : public TCustomControl {
  VELMORA_CLASS(TRowDetailPanelControlEh)
public:
  explicit TRowDetailPanelControlEh(TComponent* AOwner);
};

// ---------------------------------------------------------------------------
// Multi-level titles: captions written "Top|Middle|Bottom" form a header tree
// in which neighbouring columns share the cells of their common parts.

enum TDBGridMultiTitleNodeTypeEh { gmtnSuperTitleEh, gmtnColumnTitleEh, gmtnRootEh };

class TDBGridMultiTitleNodeEh {
public:
  TDBGridMultiTitleNodeEh(TDBGridMultiTitleNodeTypeEh AType, const String& AText, Integer AHeight, Integer AWidth)
    : NodeType(AType), Text(AText), Height(AHeight), Width(AWidth) {}
  Integer Level() const { return Parent ? Parent->Level() + 1 : 0; }
  Integer Count() const { return Integer(Items.size()); }
  TDBGridMultiTitleNodeEh* Item(Integer I) const { return Items[std::size_t(I)].get(); }
  Integer IndexOf(const TDBGridMultiTitleNodeEh* Node) const;

  TDBGridMultiTitleNodeTypeEh NodeType;
  TColumnEh* Column = nullptr;
  String Text;
  Integer Height = 0;
  Integer Width = 0;
  Integer WIndent = 0;
  Integer VLineWidth = 0;
  bool Drawn = false;
  TDBGridMultiTitleNodeEh* Parent = nullptr;
  std::vector<std::unique_ptr<TDBGridMultiTitleNodeEh>> Items;
};

class TDBGridMultiTitleTreeListEh {
public:
  TDBGridMultiTitleTreeListEh() : FRoot(std::make_unique<TDBGridMultiTitleNodeEh>(gmtnRootEh, String(), 0, 0)) {}
  TDBGridMultiTitleNodeEh* Root() const { return FRoot.get(); }
  void Clear() { FRoot->Items.clear(); }
  TDBGridMultiTitleNodeEh* AddLeaf(TColumnEh* Column, const String& Text, Integer Height, Integer Width);
  // Moves the siblings From..To under a new super-title placed after To.
  TDBGridMultiTitleNodeEh* Union(TDBGridMultiTitleNodeEh* From, TDBGridMultiTitleNodeEh* To, const String& Text,
                                 Integer Height);
  // Splits the leaves' captions into super-titles, pass after pass.
  void SplitCaptions(const std::vector<TDBGridMultiTitleNodeEh*>& Leaves);
  void ClearDrawn() { ClearDrawn(FRoot.get()); }
  // The nodes as "A{B,C},D", for reading the tree at a glance.
  String Outline() const { return Outline(FRoot.get()); }

private:
  static void ClearDrawn(TDBGridMultiTitleNodeEh* Node);
  static String Outline(const TDBGridMultiTitleNodeEh* Node);
  std::unique_ptr<TDBGridMultiTitleNodeEh> FRoot;
};

// ---------------------------------------------------------------------------
// The grid.

class TCustomDBGridEh : public TCustomDBAxisGridEh {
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
  void SetAllowedSelections(TDBGridEhAllowedSelections Value) { FAllowedSelections = Value; }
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

  // Layout values.
  Integer IndicatorOffset() const { return FIndicatorOffset; }
  Integer StdDefaultRowHeight() const { return FStdDefaultRowHeight; }
  Integer StdDefaultTextHeight() const { return FStdDefaultTextHeight; }
  Integer TitleRowHeight() const { return FTitleRowHeight; }
  Integer RecNoTextWidth() const { return FRecNoTextWidth; }
  Integer TopDataOffset() { return TitleRowCount() + SubTitleRowCount(); }
  Integer VisibleDataRowCount();
  TDBGridEhState GridEhState() const { return FDBGridEhState; }
  const TDBGridMultiTitleTreeListEh& HeadTree() const { return FHeadTree; }
  // The leaf title of data column I (with multi-level titles).
  TDBGridMultiTitleNodeEh* ColumnLeaf(Integer I) const
  {
    return I >= 0 && I < Integer(FLeafFieldArr.size()) ? FLeafFieldArr[std::size_t(I)] : nullptr;
  }
  const std::vector<TColumnEh*>& SortMarkedColumns() const { return FSortMarkedColumns; }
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
  TDBGridEhDrawColumnCellEvent OnDrawColumnCell;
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

  // Virtual operations this grid introduces.
  virtual bool IsIndicatorColumnVisible();
  virtual bool IsAutoFitColWidthsActive();
  virtual Integer TitleRowCount();
  virtual Integer SubTitleRowCount() { return 0; }
  virtual Integer GetFullFooterRowCount() { return FFooterRowCount; }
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
  virtual void DrawColumnDataCell(TGridCoord Cell, TGridCoord AreaCell, TColumnEh* Column, TRect ARect,
                                  TGridDrawState State);
  virtual void DrawTitleCell(Integer ACol, Integer ARow, TColumnEh* Column, TRect ARect, TGridDrawState State);
  virtual void DrawIndicatorCell(Integer ACol, Integer ARow, TRect ARect, TGridDrawState State);
  virtual void DrawFooterCell(Integer DataCol, Integer Row, TColumnEh* Column, TRect ARect, TGridDrawState State);

  Integer CalcIndicatorColWidth();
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
  void Scroll(Integer Distance) override;
  void UpdateActive() override;
  void UpdateAxisBarsSizes() override;
  void ChangeScale(Integer M, Integer D) override;
  void UpdatePlaceBoxListForCell(Integer ACol, Integer ARow, TInCellPlaceBoxEh* PlaceBox) override;
  void DrawPlaceBoxControls(TGridCoord Cell, TGridCoord AreaCell, TAxisBarEh* AxisBar, TRect CellRect,
                            TAxisColCellParamsEh* Params) override;
  void UpdateCellTextBoundsAtPos(Integer ACol, Integer ARow) override;
  void GetDataForVertScrollBar(Integer& APosition, Integer& AMin, Integer& APageSize, Integer& AMax) override;
  void ScrollVertByCode(TScrollCode ScrollCode, Integer Pos) override;
  void ColWidthsChanged() override;
  bool HighlightDataCellColor(Integer AreaCol, Integer AreaRow, const String& Value, TGridDrawState State,
                              TColor& AColor, TFont* AFont) override;
  void UpdateHotTrack(Integer X, Integer Y) override;
  TCursor GetCursorAtPos(TPoint Pos) override;
  bool IsCellHotTrackable(Integer ACol, Integer ARow) override;
  // Over the super-title part of a multi-level title cell.
  bool HotTrackMultiTitleOver() const { return FHotTrackMultiTitleOver; }

  static void RegisterClass();

protected:
  void Loaded() override;
  void DefineProperties(TFiler& Filer) override;
  void ReadState(TReader& Reader) override;
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void CreateHandle() override;
  void Resize() override;
  TGridLineColorsEh* CreateGridLineColors() override;
  void GetCellBorderParams(Integer ACol, Integer ARow, TGridCellBorderTypeEh BorderType, bool& IsExtent,
                           TColor& Color, bool& Visible) override;
  void DrawCell(Integer ACol, Integer ARow, TRect ARect, TGridDrawState State) override;
  void CurrentCellMoved(TGridCoord OldCurrent) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  bool CanSelectCell(Integer ACol, Integer ARow) override;
  bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos) override;
  bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos) override;
  void Paint() override;

  // The data row's record made the link's active one while F runs; painting
  // and measuring never move the dataset.
  template <class F>
  void WithRowRecord(Integer ARow, F&& Fn);

private:
  friend class TColumnEh;
  friend class TColumnTitleEh;
  friend class TDBGridColumnsEh;
  friend class TDBGridLineParamsEh;
  friend class TDBGridTitleParamsEh;
  friend class TDBGridFooterParamsEh;
  friend class TDBGridFontParamsEh;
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
  void BuildMultiTitleTree();
  Integer CalcMultiTitleNodeHeights(TDBGridMultiTitleNodeEh* Node);
  void DrawSuperTitles(Integer ACol, TColumnEh* Column, TRect& ARect);
  void WriteFooterCellText(TRect ARect, TColumnEh* Column, TColumnFooterEh* Look, const String& Text,
                           TAlignment Alignment);
  TColumnEh* FirstVisibleColumn() const;
  // The last grid column with a width; -1 when none.
  Integer LastVisibleGridCol();
  TRect DataRowsRect();

  TDBGridEhAllowedSelections FAllowedSelections = {gstRecordBookmarks, gstRectangle, gstColumns, gstAll};
  bool FAutoFitColWidths = false;
  Integer FContraColCount = 0;
  TDBGridEhState FDBGridEhState = dgsNormal;
  TGridEditActionsEh FEditActions;
  TEditButtonsShowOptionsEh FEditButtonsShowOptions;
  TColor FEvenRowColor = clWindow;
  bool FEvenRowColorStored = false;
  Integer FExtraFirstColumnWidth = 0;
  Integer FFooterRowCount = 0;
  std::unique_ptr<TDBGridFooterParamsEh> FFooterParams;
  Integer FFrozenCols = 0;
  bool FHotTrackMultiTitleOver = false;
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
  TDBGridMultiTitleTreeListEh FHeadTree;
  std::vector<TDBGridMultiTitleNodeEh*> FLeafFieldArr;
  Integer FTitleRowHeight = 0;
  bool FUpdateFields = true;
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

// The classes of this unit that form descriptions name.
void RegisterDBGridEhClasses();
