// DBGridEhPanels.h: the grid's highlight parameters, row detail panel, row panel and indicator title.
// Part of DBGridEh.h, which includes it where these classes stand; include
// DBGridEh.h, not this header.
#pragma once

// A text to highlight in the cells of the listed columns.
class TGridHighlightTextParamsEh : public TObject {
public:
  bool CaseInsensitivity() const { return FCaseInsensitivity; }
  void SetCaseInsensitivity(bool Value) { FCaseInsensitivity = Value; }
  String Text() const { return FText; }
  void SetText(const String& Value) { FText = Value; }
  TColor Color() const { return FColor; }
  void SetColor(TColor Value) { FColor = Value; }
  const std::vector<TColumnEh*>& ColumnsList() const { return FColumnsList; }
  void SetColumnsList(const std::vector<TColumnEh*>& Value) { FColumnsList = Value; }

private:
  bool FCaseInsensitivity = false;
  TColor FColor = clYellow;
  std::vector<TColumnEh*> FColumnsList;
  String FText;
};

// The window that holds a row's detail panel; the grid stores it as its
// only child, empty unless controls are placed on it. With VertSizing its
// bottom strip is a bar that drags the panel's height.
class TRowDetailPanelControlEh : public TCustomControl {
  VELMORA_CLASS(TRowDetailPanelControlEh)
  using inherited = TCustomControl;
public:
  explicit TRowDetailPanelControlEh(TComponent* AOwner);
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Value);
  bool VertSizing() const { return FVertSizing; }
  void SetVertSizing(bool Value);
  Integer SizingBarHeight() const { return FSizingBarHeight; }
  void SetSizingBarHeight(Integer Value);
  bool SizingBarBeveled() const { return FSizingBarBeveled; }
  void SetSizingBarBeveled(bool Value);
  bool ParentPopupMenu() const { return FParentPopupMenu; }
  void SetParentPopupMenu(bool Value) { FParentPopupMenu = Value; }
  // The strip at the bottom that sizes the panel; empty without VertSizing.
  TRect SizingBarRect() const;

protected:
  void WndProc(TMessage& Message) override;
  void AdjustClientRect(TRect& Rect) override;
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;

private:
  TCustomDBGridEh* Grid() const;
  TBorderStyle FBorderStyle = TBorderStyle::bsSingle;
  TPoint FDownGlobPos;
  TPoint FHitTest;
  bool FParentPopupMenu = true;
  bool FSizeArea = false;
  bool FSizingBarBeveled = true;
  Integer FSizingBarHeight = 8;
  bool FVertSizing = false;
  Integer FYDelta = 0;
};

// The settings of the panel a grid opens under its current row.
class TRowDetailPanelEh : public TPersistent {
  VELMORA_CLASS(TRowDetailPanelEh)
public:
  explicit TRowDetailPanelEh(TCustomDBGridEh* AGrid) : FGrid(AGrid) {}
  // From another panel only whether it is active.
  void Assign(TPersistent* Source) override;

  bool Active() const { return FActive; }
  void SetActive(bool Value);
  // Shown for the current row; refused without data or by a veto.
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  // 0: up to the right edge of the data area.
  Integer Width() const { return FWidth; }
  void SetWidth(Integer Value);
  Integer Height() const { return FHeight; }
  void SetHeight(Integer Value);
  TWinControl* ActiveControl() const { return FActiveControl; }
  void SetActiveControl(TWinControl* Value);
  TBevelEdges BevelEdges() const { return FBevelEdges; }
  void SetBevelEdges(TBevelEdges Value);
  TBevelCut BevelInner() const { return FBevelInner; }
  void SetBevelInner(TBevelCut Value);
  TBevelCut BevelOuter() const { return FBevelOuter; }
  void SetBevelOuter(TBevelCut Value);
  TBevelKind BevelKind() const { return FBevelKind; }
  void SetBevelKind(TBevelKind Value);
  TBevelWidth BevelWidth() const { return FBevelWidth; }
  void SetBevelWidth(TBevelWidth Value);
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Value);
  // The grid's FixedColor until set; the grid's Color while ParentColor.
  TColor Color() const;
  void SetColor(TColor Value);
  bool IsColorStored() const;
  bool ParentColor() const { return FParentColor; }
  void SetParentColor(bool Value);
  bool VertSizing() const { return FVertSizing; }
  void SetVertSizing(bool Value);
  // 0: no maximum.
  Integer MaxHeight() const { return FMaxHeight; }
  void SetMaxHeight(Integer Value);
  Integer MinHeight() const { return FMinHeight; }
  void SetMinHeight(Integer Value);
  Integer SizingBarHeight() const { return FSizingBarHeight; }
  void SetSizingBarHeight(Integer Value);
  bool SizingBarBeveled() const { return FSizingBarBeveled; }
  void SetSizingBarBeveled(bool Value);
  bool ParentPopupMenu() const;
  void SetParentPopupMenu(bool Value);

protected:
  TPersistent* GetOwner() const override;

private:
  friend class TCustomDBGridEh;
  void Replace();
  TCustomDBGridEh* FGrid;
  bool FActive = false;
  bool FVisible = false;
  Integer FWidth = 0;
  Integer FHeight = 120;
  TWinControl* FActiveControl = nullptr;   // not owned
  TBevelEdges FBevelEdges{beLeft, beTop, beRight, beBottom};
  TBevelCut FBevelInner = bvRaised;
  TBevelCut FBevelOuter = bvLowered;
  TBevelKind FBevelKind = bkNone;
  TBevelWidth FBevelWidth = 1;
  TBorderStyle FBorderStyle = TBorderStyle::bsSingle;
  TColor FColor = clDefault;   // clDefault: the grid's FixedColor
  bool FParentColor = false;
  bool FVertSizing = false;
  Integer FMaxHeight = 0;
  Integer FMinHeight = 1;
  Integer FSizingBarHeight = 8;
  bool FSizingBarBeveled = true;
};

// Row-panel mode: each record one panel in which the columns lie on lines.
enum TGridRowPanelNavKeysNavigationTypeEh { rpntRowToRowEh, rpntCellToCellEh };
enum TGridRowPanelTabNavigationTypeEh { rpntUpToDownPriorityEh, rpntLeftToRightPriorityEh };

class TGridRowPanelEh : public TPersistent {
  VELMORA_CLASS(TGridRowPanelEh)
public:
  explicit TGridRowPanelEh(TCustomDBGridEh* AGrid) : FGrid(AGrid) {}
  // From another row panel only whether it is active.
  void Assign(TPersistent* Source) override;
  bool Active() const { return FActive; }
  void SetActive(bool Value);
  TGridRowPanelNavKeysNavigationTypeEh NavKeysNavigationType() const { return FNavKeysNavigationType; }
  void SetNavKeysNavigationType(TGridRowPanelNavKeysNavigationTypeEh Value);
  TGridRowPanelTabNavigationTypeEh TabNavigationType() const { return FTabNavigationType; }
  void SetTabNavigationType(TGridRowPanelTabNavigationTypeEh Value);

protected:
  TPersistent* GetOwner() const override;

private:
  bool FActive = false;
  TCustomDBGridEh* FGrid;
  TGridRowPanelNavKeysNavigationTypeEh FNavKeysNavigationType = rpntRowToRowEh;
  TGridRowPanelTabNavigationTypeEh FTabNavigationType = rpntUpToDownPriorityEh;
};

// The indicator title (the top-left cell): a menu button or select-all.
class TDBGridEhIndicatorTitle : public TPersistent {
  VELMORA_CLASS(TDBGridEhIndicatorTitle)
public:
  explicit TDBGridEhIndicatorTitle(TCustomDBGridEh* AGrid) : FGrid(AGrid) {}
  void Assign(TPersistent* Source) override;
  // Drawn pressed while its menu is up.
  bool Down() const { return FDown; }
  void SetDown(bool Value) { FDown = Value; }
  TPopupMenu* DropdownMenu() const { return FDropdownMenu; }
  void SetDropdownMenu(TPopupMenu* Value);
  bool ShowDropDownSign() const { return FShowDropDownSign; }
  void SetShowDropDownSign(bool Value);
  bool TitleButton() const { return FTitleButton; }
  void SetTitleButton(bool Value) { FTitleButton = Value; }
  bool UseGlobalMenu() const { return FUseGlobalMenu; }
  void SetUseGlobalMenu(bool Value) { FUseGlobalMenu = Value; }

protected:
  TPersistent* GetOwner() const override;

private:
  friend class TCustomDBGridEh;
  bool FDown = false;
  TPopupMenu* FDropdownMenu = nullptr;   // not owned; cleared when it goes
  TCustomDBGridEh* FGrid;
  bool FShowDropDownSign = false;
  bool FTitleButton = false;
  bool FUseGlobalMenu = true;
};

using TDBGridEhRowDetailPanelShowEvent = std::function<void(TCustomDBGridEh* Sender, bool& CanShow)>;
using TDBGridEhRowDetailPanelHideEvent = std::function<void(TCustomDBGridEh* Sender, bool& CanHide)>;
using TDBGridEhCheckRowHaveDetailPanelEvent = std::function<void(TCustomDBGridEh* Sender, bool& RowHaveDetailPanel)>;
// The records of BookmarkList go before record ToRecNo (at TreeLevel in a
// tree); with CheckOnly nothing moves and the answer says whether it could.
using TGridMoveRecordsEventEh = std::function<bool(TCustomDBGridEh* Sender, std::vector<TBookmark>& BookmarkList,
                                                   Integer ToRecNo, Integer TreeLevel, bool CheckOnly)>;
using TDBGridEhIndicatorTitleMouseDownEvent =
  std::function<void(TCustomDBGridEh* Sender, TGridCoord Cell, TMouseButton Button, TShiftState Shift, Integer X,
                     Integer Y, bool& Processed)>;

// The fixed-point rounding of the row panel's scaling: halves to even.
Integer RoundHalfEvenEh(double Value);
// A list's values for a filter text: one value as text, an array as its
// elements in single quotes (inner quotes doubled), comma separated.
String VarToQuotedListStrEh(const Variant& Value);

