// DBGridEhToolCtrls.h: the grid tools' registration: the classes that form
// descriptions name, and the hooks every TDBGridEh reaches its tools through;
// the grid text search with its text-matching hooks, and the floating title
// picture with its insertion mark shown while a column is moved.
#pragma once

#include "gridlib/dbgrid/DBGridEh.h"
#include "gridlib/foundation/GridToolCtrlsEh.h"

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
                          Cardinal TimeOut, const TLocateTextCheckValueEventEh& CheckValueEvent);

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
