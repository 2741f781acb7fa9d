// DBGridEhToolCtrls.h: the grid tools' registration: the classes that form
// descriptions name, and the hooks every TDBGridEh reaches its tools through;
// the grid text search with its text-matching hooks, the floating title
// picture with its insertion mark shown while a column is moved, and the
// navigator that the grid's horizontal scroll bar carries.
#pragma once

#include "gridlib/dbgrid/DBGridEh.h"
#include "gridlib/foundation/GridToolCtrlsEh.h"
#include "platform/gui/Buttons.h"
#include "platform/gui/ImgList.h"

#include <array>

// Registers the tools' classes and installs their hooks into the data grid;
// a second call does nothing.
void RegisterGridToolsEhClasses();

// ---------------------------------------------------------------------------
// Grid text search (DBGridEhToolCtrlsSearch.cpp).

// Walks AGrid's dataset cell by cell (one column, the selected columns or
// all visible columns) for a cell whose text matches Text, wrapping once at
// the end; a hit becomes the current record and column. Without a hit, or
// when stopped (Esc, a key, TimeOut milliseconds), the grid goes back to
// where it was. TreeFindRange is accepted and ignored.
bool LocateTextInDBGridEh(TCustomDBGridEh* AGrid, const String& FieldName, const String& Text,
                          TLocateTextOptionsEh Options, TLocateTextDirectionEh Direction,
                          TLocateTextMatchingEh Matching, TLocateTextTreeFindRangeEh TreeFindRange,
                          Cardinal TimeOut, const TCheckColumnValueAcceptEventEh& CheckValueEvent);

// The replaceable text-matching hooks. Each passes both texts through
// SearchNormalizeTextProcEh first when that is set.
using TSearchCompareTextProcEh = std::function<Integer(const String& S1, const String& S2)>;
using TSearchTextPosProcEh = std::function<Integer(const String& SubText, const String& Text, Integer Offset)>;
using TSearchNormalizeTextProcEh = std::function<String(const String& Text)>;
// Compares two texts ignoring case (negative, 0, positive).
extern TSearchCompareTextProcEh SearchCompareTextProcEh;
// The 1-based position of SubText in Text from Offset, with the switches of
// FindTextPosEh; 0 when absent.
extern TFindTextPosProcEh SearchWholeWordPosProcEh;
// The plain 1-based position of SubText in Text from Offset; 0 when absent.
extern TSearchTextPosProcEh SearchTextPosProcEh;
// Rewrites a text before it is compared; unset here.
extern TSearchNormalizeTextProcEh SearchNormalizeTextProcEh;

// ---------------------------------------------------------------------------
// Title drag window and move point (DBGridEhToolCtrlsDragWin.cpp).

// The arrow below the title picture: a transparent window (white is its
// colour key) with a small triangle and a stem down to the insertion line.
class TDBGridMovePointEh : public TGridMoveLineEh {
  VELMORA_CLASS(TDBGridMovePointEh)
  using inherited = TGridMoveLineEh;
public:
  explicit TDBGridMovePointEh(TComponent* AOwner);

  TColor LineColor() const { return FLineColor; }
  void SetLineColor(TColor Value) { FLineColor = Value; }
  TColor ForePaintColor() const { return FForePaintColor; }
  void SetForePaintColor(TColor Value) { FForePaintColor = Value; }
  TColor BackPaintColor() const { return FBackPaintColor; }
  void SetBackPaintColor(TColor Value) { FBackPaintColor = Value; }
  // Draws the arrow into any canvas of the window's size.
  void DrawArrow(TCanvas* ACanvas, Integer W, Integer H);

protected:
  void PaintWindow(HDC DC) override;

private:
  TColor FLineColor = cl3DDkShadow;
  TColor FForePaintColor = cl3DDkShadow;
  TColor FBackPaintColor = clBtnFace;
};

// The floating picture of a column title: one shared, non-activating,
// translucent window that the grid's own title painter draws, shown and
// hidden with a short animation, with the move point below it.
class TDBGridTitleDragWin : public TGridDragFormEh, public IDBGridTitleDragWinEh {
  VELMORA_CLASS(TDBGridTitleDragWin)
  using inherited = TGridDragFormEh;
public:
  explicit TDBGridTitleDragWin(TComponent* AOwner);
  ~TDBGridTitleDragWin() override;

  TColumnTitleEh* DrawObject() const { return FDrawObject; }
  TCustomDBGridEh* Grid() const { return FGrid; }
  TDBGridMovePointEh* MovePoint() const { return FMovePoint; }
  Integer MovePointPos() const { return FMovePointPos; }
  Integer MovePointSize() const { return FMovePointSize; }

  // Stores the picture and the arrow's place and shows the window at once.
  void StartShow(TColumnTitleEh* ADrawObject, TPoint Pos, Integer AWidth, Integer AHeight, Integer AMovePointPos,
                 Integer AMoveSize);
  using TGridDragFormEh::StartShow;
  // Stores the arrow's place, places it and moves the window; repaints
  // when the window moved.
  void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight, Integer AMovePointPos,
                 Integer AMoveSize);
  using TGridDragFormEh::SetBounds;
  // Paints the picture into any canvas of the window's size.
  void DrawTitle(TCanvas* ACanvas, Integer W, Integer H);

  // IDBGridTitleDragWinEh.
  bool DragWinVisible() override { return Visible(); }
  void StartShowAnimated(TColumnTitleEh* ADrawObject, TRect ASourceBounds, TPoint APos, Integer AWidth,
                         Integer AHeight, Integer AMovePointPos, Integer AMoveSize) override;
  void SetDragBounds(Integer X, Integer Y, Integer AWidth, Integer AHeight, Integer AMovePointPos,
                     Integer AMoveSize) override
  {
    SetBounds(X, Y, AWidth, AHeight, AMovePointPos, AMoveSize);
  }
  // Shrinks the window into ATargetBounds and hides it; an empty rectangle
  // hides it at once.
  void HideAnimated(TRect ATargetBounds) override;

protected:
  void PaintWindow(HDC DC) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  void SetDrawObject(TColumnTitleEh* ADrawObject);
  void UpdateMovePoint();
  // Moves the window from one rectangle to another over Duration ms,
  // fading from one opacity to the other.
  void Animate(const TRect& From, const TRect& To, Cardinal Duration, bool FadeIn);

  TColumnTitleEh* FDrawObject = nullptr;
  TDBGridMovePointEh* FMovePoint = nullptr;
  Integer FMovePointPos = 5;
  Integer FMovePointSize = 4;
  TCustomDBGridEh* FGrid = nullptr;
};

// The shared title drag window, made on first use and owned by the
// application object.
TDBGridTitleDragWin* GetTitleDragWin();

// ---------------------------------------------------------------------------
// Navigator and scroll-bar panels (DBGridEhToolCtrlsNavigator.cpp).

class TDBGridEhNavigatorPanel;

// The navigator's pictures (ten 10 x 10 glyphs in button order, normal and
// greyed) and the menu that copies a total; one for the program.
class TDBGridEhRes : public TComponent {
  VELMORA_CLASS(TDBGridEhRes)
  using inherited = TComponent;
public:
  explicit TDBGridEhRes(TComponent* AOwner);
  ~TDBGridEhRes() override;
  TImageList* IMList10 = nullptr;
  TImageList* IMList10D = nullptr;
  TPopupMenu* PopupMenu1 = nullptr;
  TMenuItem* Copy1 = nullptr;
  TCustomImageList* GetIMList10() const { return IMList10; }
  TCustomImageList* GetIMList10Disabled() const { return IMList10D; }
  // Puts the item's hint (a total's text) on the clipboard.
  void Copy1Click(TObject* Sender);
};
TDBGridEhRes* DBGridEhRes();

enum TNavButtonStyleItem { nsAllowTimer, nsFocusRect };
using TNavButtonStyle = TSet<TNavButtonStyleItem>;
using TNavClickEh = std::function<void(TObject* Sender, TNavigateBtnEh Button)>;

// A record button, a divider or an information box of the navigator.
class TNavButtonEh : public TSpeedButton {
  VELMORA_CLASS(TNavButtonEh)
  using inherited = TSpeedButton;
public:
  explicit TNavButtonEh(TComponent* AOwner);
  TNavigateBtnEh Index() const { return FIndex; }
  TNavButtonStyle NavStyle() const { return FNavStyle; }
  void SetNavStyle(TNavButtonStyle Value) { FNavStyle = Value; }
  Integer ImageIndex() const { return FImageIndex; }
  void SetImageIndex(Integer Value);
  TCustomImageList* Images() const { return FImages; }
  void SetImages(TCustomImageList* Value);
  TCustomImageList* DisabledImages() const { return FDisabledImages; }
  void SetDisabledImages(TCustomImageList* Value);
  TTimer* RepeatTimer() const { return FRepeatTimer; }
  // Set: paints the element instead of a button.
  TNotifyEvent FOnPaint;

protected:
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;

private:
  friend class TDBGridEhNavigatorPanel;
  void TimerExpired(TObject* Sender);
  TCustomImageList* FDisabledImages = nullptr;
  Integer FImageIndex = -1;
  TCustomImageList* FImages = nullptr;
  TNavigateBtnEh FIndex = nbFirstEh;
  TNavButtonStyle FNavStyle;
  TTimer* FRepeatTimer = nullptr;   // owned as a component, made on demand
};

class TNavDataLinkEh : public TDataLink {
  VELMORA_CLASS(TNavDataLinkEh)
public:
  explicit TNavDataLinkEh(TDBGridEhNavigatorPanel* ANav) : FNavigator(ANav) {}
  ~TNavDataLinkEh() override;

protected:
  void EditingChanged() override;
  void DataSetChanged() override;
  void ActiveChanged() override;

private:
  TDBGridEhNavigatorPanel* FNavigator;
};

// A total's text and where it stands in the selection box.
struct TSelectionInfoPanelDataItemEh {
  String Text;
  Integer Start = 0;
  Integer Finish = 0;
};

// The navigator at the left end of the grid's horizontal scroll bar: the
// records count, the record buttons, the search panel when it lives here,
// and the totals of the selected cells.
class TDBGridEhNavigatorPanel : public TCustomControl {
  VELMORA_CLASS(TDBGridEhNavigatorPanel)
  using inherited = TCustomControl;
public:
  explicit TDBGridEhNavigatorPanel(TComponent* AOwner);
  ~TDBGridEhNavigatorPanel() override;

  TDataSource* DataSource() const { return FDataLink->DataSource(); }
  void SetDataSource(TDataSource* Value);
  TNavButtonSetEh VisibleButtons() const { return FVisibleButtons; }
  void SetVisibleButtons(TNavButtonSetEh Value);
  TGridSBItemsEh VisibleItems() const { return FVisibleItems; }
  void SetVisibleItems(TGridSBItemsEh Value);
  TStrings* Hints() const { return FHints.get(); }
  void SetHints(TStrings* Value);
  TCustomImageList* Images() const { return FImages; }
  void SetImages(TCustomImageList* Value);
  TCustomImageList* DisabledImages() const { return FDisabledImages; }
  void SetDisabledImages(TCustomImageList* Value);
  bool Flat() const { return FFlat; }
  void SetFlat(bool Value);
  TColor BorderColor() const { return FBorderColor; }
  void SetBorderColor(TColor Value);
  TCustomControl* SearchPanelControl() const { return FSearchPanelControl; }
  void SetSearchPanelControl(TCustomControl* Value);
  TNavigateBtnEh FocusedButton() const { return FFocusedButton; }
  TNavButtonEh* NavButton(TNavigateBtnEh Index) const { return NavButtons[std::size_t(Index)]; }
  TNavButtonEh* RecordsInfoPanel() const { return FRecordsInfoPanel; }
  TNavButtonEh* SelectionInfoPanel() const { return FSelectionInfoPanel; }
  TNavButtonEh* NavButtonsDivider() const { return FNavButtonsDivider; }
  TNavButtonEh* SelectionInfoDivider() const { return FSelectionInfoDivider; }
  const std::vector<TSelectionInfoPanelDataItemEh>& SelectionInfoPanelDataEh() const { return FSelectionInfoData; }
  // The grid is always the parent's parent.
  TCustomDBGridEh* Grid() const;

  virtual Integer DividerWidth() { return 7; }
  virtual void NavBtnClick(TNavigateBtnEh Index);

  // Sum, count, average, minimum and maximum of the selected cells; count 0
  // and the others Null when nothing counts.
  bool GetGridAggrInfo(std::array<Variant, 5>& ResultArr);
  String GetSelectionInfoPanelText();
  String RecordsInfoText();
  Integer OptimalWidth();
  void ResetWidth();
  bool CheckConfirmDelete();
  void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;

  // The button states, on dataset, editing and activation changes.
  void UpdateButtonStates();
  // The records count and the totals, on selection changes.
  void UpdateInfo();
  // Lays the elements out from the left edge; answers the total width.
  Integer AlignElements();

  TNavClickEh BeforeAction;
  TNavClickEh OnNavClick;

protected:
  void Paint() override;
  void Loaded() override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void WMGetDlgCode(TMessage& Message) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;

private:
  friend class TNavDataLinkEh;
  void InitButtons();
  void ApplyHints();
  void VisibilityChanged();
  void BtnMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  void SelectionInfoMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  void PaintRecordsInfo(TObject* Sender);
  void PaintSelectionInfo(TObject* Sender);
  void PaintDivider(TObject* Sender);
  void DeleteSelection(TCustomDBGridEh* G);
  void SetFocusedButton(TNavigateBtnEh Value);

  std::unique_ptr<TNavDataLinkEh> FDataLink;
  TNavButtonSetEh FVisibleButtons = AllNavButtonsEh;
  std::unique_ptr<TStringList> FHints;
  std::unique_ptr<TStringList> FDefHints;
  Integer ButtonWidth = 0;
  TPoint MinBtnSize{10, 10};
  TNavigateBtnEh FFocusedButton = nbFirstEh;
  bool FFlat = true;
  TCustomImageList* FDisabledImages = nullptr;
  TCustomImageList* FImages = nullptr;
  TColor FBorderColor = clBtnShadow;
  String FSelectionInfoPanelText;
  TGridSBItemsEh FVisibleItems = AllGridSBItemsEh;
  TCustomControl* FSearchPanelControl = nullptr;
  std::array<TNavButtonEh*, 10> NavButtons{};
  TNavButtonEh* FNavButtonsDivider = nullptr;
  TNavButtonEh* FRecordsInfoPanel = nullptr;
  TNavButtonEh* FSelectionInfoDivider = nullptr;
  TNavButtonEh* FSelectionInfoPanel = nullptr;
  std::vector<TSelectionInfoPanelDataItemEh> FSelectionInfoData;
  String FRecordsInfoText;
};

// The grid's scroll-bar panel with the navigator beside its bar (the
// horizontal kind only).
class TDBGridEhScrollBarPanelControl : public TGridScrollBarPanelControlEh, public IDBGridEhNavigatorHostEh {
  VELMORA_CLASS(TDBGridEhScrollBarPanelControl)
  using inherited = TGridScrollBarPanelControlEh;
public:
  TDBGridEhScrollBarPanelControl(TComponent* AOwner, TScrollBarKind AKind);
  TDBGridEhNavigatorPanel* ExtraPanel() const { return FExtraPanel; }

  void GridSelectionChanged() override;
  void DataSetChanged() override;
  void UpdateNavigator(bool Visible, TDataSource* DataSource, TColor BorderColor, TNavButtonSetEh Buttons,
                       TGridSBItemsEh Items) override;
  void SetNavigatorSearchPanelControl(TCustomControl* Control) override;
  TCustomControl* NavigatorSearchPanelControl() override;

protected:
  void Resize() override;

private:
  TDBGridEhNavigatorPanel* FExtraPanel = nullptr;   // owned as a component
};
