// GridsEh.h: the base grid of the library: its axis model, its parameter
// objects and TCustomGridEh, which lays out and paints cells over any cell
// source. Descendants replace DrawCell and keep the frame.
#pragma once

#include "gridlib/foundation/GridPlatformEh.h"
#include "gridlib/foundation/GridToolCtrlsEh.h"
#include "gridlib/foundation/ToolCtrlsEh.h"
#include "platform/gui/ExtCtrls.h"

#include "platform/gui/Mask.h"
#include "platform/rtl/HeldObjects.h"

#include <exception>
#include <memory>
#include <new>
#include <set>
#include <vector>

// Defines a grid that lays out and paints cells from a model of two axes, together with the cell
// editor, list boxes and popup lists built on it. Each TGridAxisDataEh holds the counts, lengths
// and scroll position of one direction, and TCustomGridEh owns one per direction and works out
// cell rectangles, painting, mouse handling and scrolling from them. Changes come back to the grid
// through virtual methods, many of which end in a new layout or a repaint. Parameter objects hold
// colours, indents, scroll-bar settings and selection style and keep a plain pointer to their
// grid. List boxes treat a row number as an item index, and popup lists add an external item list
// and a size the user can drag.
class TCustomGridEh;

// Posted to a grid that met a fault while painting: reported outside the paint.
constexpr UINT WM_PAINTFAULTEH = WM_USER + 111;
class TGridAxisDataEh;
class TInplaceEdit;

VELMORA_EXCEPTION(EInvalidGridOperationEh, Exception)

// ---------------------------------------------------------------------------
// Cell addresses.

struct TGridCoord {
  // A coordinate made without arguments is (-1, -1), which is no cell, because indices start at 0.
  // A field that must begin on a real cell has to say so, as FCurCell does with {0, 0}.
  Integer X = -1;
  Integer Y = -1;
  constexpr TGridCoord() = default;
  constexpr TGridCoord(Integer AX, Integer AY) : X(AX), Y(AY) {}
  constexpr bool operator==(const TGridCoord&) const = default;
};

// The edges are cell addresses, not pixels, and TopLeft and BottomRight hand them back as cells
// without adjustment. A default rectangle therefore has both corners on cell (0, 0) and is not an
// empty one; code that needs to express nothing selected must do it in another way.
struct TGridRect {
  Integer Left = 0;
  Integer Top = 0;
  Integer Right = 0;
  Integer Bottom = 0;
  constexpr TGridRect() = default;
  constexpr TGridRect(Integer L, Integer T, Integer R, Integer B) : Left(L), Top(T), Right(R), Bottom(B) {}
  constexpr bool operator==(const TGridRect&) const = default;
  constexpr TGridCoord TopLeft() const { return {Left, Top}; }
  constexpr TGridCoord BottomRight() const { return {Right, Bottom}; }
};

enum TGridOptionEh {
  goFixedVertLineEh, goFixedHorzLineEh, goVertLineEh, goHorzLineEh, goDrawFocusSelectedEh,
  goRowSizingEh, goColSizingEh, goRowMovingEh, goColMovingEh, goEditingEh, goTabsEh,
  goRowSelectEh, goAlwaysShowEditorEh, goThumbTrackingEh, goExtendVertLinesEh,
  goContraVertBoundaryLineEh, goContraHorzBoundaryLineEh, goRangeSelectEh
};
using TGridOptionsEh = TSet<TGridOptionEh>;

enum TGridStateEh {
  gsNormalEh, gsSelectingEh, gsRowSizingEh, gsColSizingEh, gsRowMovingEh, gsColMovingEh
};

enum TGridDrawStateItem { gdSelected, gdFocused, gdCurrent, gdFixed, gdRowSelected, gdHotTrack, gdPressed };
using TGridDrawState = TSet<TGridDrawStateItem>;

// The same four names serve two purposes: the sides of a single cell in DrawCellBorders and
// GetCellBorderParams, and the strips around the whole cell area in TGridOutBoundaryDataEh. A new
// value here would have to make sense in both places.
enum TGridCellBorderTypeEh { cbtTopEh, cbtLeftEh, cbtBottomEh, cbtRightEh };
using TGridCellBorderTypesEh = TSet<TGridCellBorderTypeEh>;

enum TScrollStepTypeEh { sstByPixelEh, sstByCellEh };

TGridCoord GridCoordEh(Integer ACol, Integer ARow);
TGridRect GridRectFromCoordsEh(TGridCoord C1, TGridCoord C2);
bool PointInGridRectEh(Integer ACol, Integer ARow, const TGridRect& Rect);
bool AxisCelLensEqualEh(TGridAxisDataEh* Axis1, TGridAxisDataEh* Axis2);

// The integer-array routines the axes grow, shrink and permute their lengths with.
void ArrayFillRangeEh(TIntegerDynArray& Extents, Integer StartIndex, Integer Count, Integer Value);
void ArrayMoveItemEh(TIntegerDynArray& Extents, Integer FromIndex, Integer ToIndex);
void ArrayInsertRange(TIntegerDynArray& Extents, Integer StartIndex, Integer Amount);
void ArrayDeleteRange(TIntegerDynArray& Extents, Integer StartIndex, Integer Amount);
// The last of Count cells whose start is at or before Pos, and the offset
// into it (a binary search over ascending start positions).
void FindCelAtPosEh(const Int64* Positions, Integer Count, Int64 Pos, Integer& ACel, Integer& AOffset);

// ---------------------------------------------------------------------------
// One axis of a grid: fixed (the last FrozenCelCount of them frozen),
// rolling and contra cells. Rolling positions are 64-bit.

class TGridAxisDataEh : public TPersistent {
  VELMORA_CLASS(TGridAxisDataEh)
  using inherited = TPersistent;
public:
  explicit TGridAxisDataEh(TCustomGridEh* AGrid);

  TCustomGridEh* Grid() const { return FGrid; }

  Integer FixedCelCount() const { return FFixedCelCount; }
  void SetFixedCelCount(Integer Value);
  Integer FrozenCelCount() const { return FFrozenCelCount; }
  void SetFrozenCelCount(Integer Value);
  Integer RolCelCount() const { return FRolCelCount; }
  void SetRolCelCount(Integer Value);
  Integer ContraCelCount() const { return FContraCelCount; }
  void SetContraCelCount(Integer Value);
  // Counts fixed and rolling cells but leaves the contra cells out, while FullCelCount includes
  // them. With 2 fixed, 10 rolling and 1 contra cell this gives 12 and FullCelCount gives 13:
  // index 1 is the last fixed cell, 2 to 11 are rolling and 12 is the contra cell. A loop bounded
  // by the wrong one of the two misses the contra cells or runs into them.
  Integer CelCount() const { return FFixedCelCount + FRolCelCount; }
  Integer FullCelCount() const { return CelCount() + FContraCelCount; }

  Integer WinClientBoundSta() const { return FWinClientBoundSta; }
  Integer WinClientBoundSto() const { return FWinClientBoundSto; }
  Integer GetGridClientStart();
  Integer GetGridClientStop();
  Integer GetGridClientLen();
  Integer FixedBoundary() const { return FFixedBoundary; }
  Integer ContraStart() const { return FContraStart; }
  Integer ContraLen() const { return FContraLen; }
  Integer FrozenLen() const { return FFrozenLen; }
  // The space left for rolling cells between the end of the fixed part and the start of the contra
  // part. In a small window the two can overlap: a fixed boundary of 100 and a contra start of 80
  // would give -20, so the result is held at 0 and callers can use it as a length without a test.
  Integer GetRolClientLen() const { return std::max(FContraStart - FFixedBoundary, 0); }

  // The scroll position in pixels within the rolling cells. It needs 64 bits because it grows with
  // the number of cells: 100 million rows of 24 pixels come to 2,400,000,000, past the
  // 2,147,483,647 a 32-bit signed integer can hold. Passing it through an Integer would break long
  // grids.
  Int64 RolStartVisPos() const { return FRolStartVisPos; }
  void SetRolStartVisPos(Int64 Value);
  Int64 GetRolStopVisPos() { return GetRolLen() + FRolStartVisPos; }
  Int64 GetRolLen();
  Integer GetRolInClientBoundary();
  bool InEndOfRol();
  Integer RolStartVisCel() const { return FRolStartVisCel; }
  Integer RolStartVisCelOfst() const { return FRolStartVisCelOfst; }
  Integer RolLastVisCel();
  Integer GetRolLastFullVisCel();
  // Turns the rolling-local index of the first visible cell into a full-axis index by adding the
  // fixed cells. With 2 fixed cells and rolling cell 5 at the front the result is 7. LeftCol and
  // TopRow return this number, so they are never to be used as an index into the rolling lengths.
  Integer GetStartVisCel() const { return FRolStartVisCel + FFixedCelCount; }

  Integer DefaultCelLen() const { return FDefaultCelLen; }
  // Stores the number and does nothing else: lengths already held in the three arrays stay as they
  // are, and no layout or repaint is started from here. Code that wants existing cells to take the
  // new length must set them itself.
  void SetDefaultCelLen(Integer Value) { FDefaultCelLen = Value; }
  // Each part's index; one outside the part raises.
  Integer FixedCelLens(Integer Index) const { return FFixedCelLens[PartIndex("FixedCelLens", Index, FFixedCelLens.size())]; }
  void SetFixedCelLens(Integer Index, Integer Value);
  Integer RolCelLens(Integer Index) const { return FRolCelLens[PartIndex("RolCelLens", Index, FRolCelLens.size())]; }
  void SetRolCelLens(Integer Index, Integer Value);
  Integer ContraCelLens(Integer Index) const
  {
    // PartIndex runs before the element is read, so a bad index raises with the name of the part
    // and never reaches the array. The index is local to the contra part: the first contra cell is
    // 0 here, whatever its full-axis index is.
    return FContraCelLens[PartIndex("ContraCelLens", Index, FContraCelLens.size())];
  }
  void SetContraCelLens(Integer Index, Integer Value);
  // Full-axis index; one outside the axis raises.
  Integer GetCelLens(Integer Index) const;
  void SetCelLens(Integer Index, Integer Value);
  void CheckCelIndex(Integer Index) const;
  Int64 RolLocCelPosArr(Integer Index);
  // Overwrites one entry in place. The obsolete flag is left as it was and the neighbouring
  // entries are not shifted, so the caller has to keep the array ascending; the binary search in
  // FindCelAtPosEh depends on that order.
  void SetRolLocCelPosArr(Integer Index, Int64 Value)
  {
    FRolLocCelPosArr[PartIndex("RolLocCelPosArr", Index, FRolLocCelPosArr.size())] = Value;
  }
  bool RolLocCelPosArrObsolete() const { return FRolLocCelPosArrObsolete; }

  void CheckUpdateAxises();
  void CheckUpdateRolCelPosArr();
  Integer GetFixedCelPos(Integer Index) const;
  void MoveCel(Integer FromIndex, Integer ToIndex);
  Integer GetScrollStep() const;
  void UpdateVisCells();
  Integer RightToLeftReflect(Integer APos) const;
  void SwapRightToLeftPoses(Integer& Pos1, Integer& Pos2) const;
  Int64 CheckRolStartVisPos(Int64 ARolStartVisPos);
  void SafeSetRolStartVisCel(Integer NewStartCell, TScrollStepTypeEh ScrollStepType);
  Integer CalcMaxStartCellFor(Integer RolFinishCell);
  void RolCellAtPos(Int64 Pos, Integer& ACel, Integer& ACelOffset);
  // Removes Count rolling cells from StartIndex (rolling-local); at least
  // one must stay.
  void DeleteRolCels(Integer StartIndex, Integer Count);

private:
  // The layout results, such as the client bounds, the fixed boundary and the contra start, have
  // public getters but no setters. Friendship lets the grid write them directly, and apart from it
  // just the axis itself can. Descendants of the grid do not inherit this access and must go
  // through the public methods.
  friend class TCustomGridEh;
  void RebuildRolCelPosArr();
  void UpdateLastVisCells();
  void RolCelCountChanged();
  static std::size_t PartIndex(const char* Part, Integer Index, std::size_t Size)
  {
    // The upper bound is exclusive and the sign is tested before the cast to an unsigned type.
    // With a size of 3 the indices 0, 1 and 2 pass, while -1 and 3 raise; with an empty part every
    // index raises.
    if (Index < 0 || std::size_t(Index) >= Size)
      RaisePartIndexError(Part, Index, Size);
    return std::size_t(Index);
  }
  // Marked as not returning, so PartIndex can call it and go straight on to its return statement.
  // An implementation that did return would let the rejected index through to the array, and the
  // attribute would make that undefined behaviour.
  [[noreturn]] static void RaisePartIndexError(const char* Part, Integer Index, std::size_t Size);

  Integer FContraCelCount = 0;
  // The getter checks an index against the size of this array, not against FContraCelCount. The
  // count and the array therefore have to change together: a count raised on its own would make a
  // cell that should exist raise an error. The fixed and rolling parts are tied to their arrays in
  // the same way.
  TIntegerDynArray FContraCelLens;
  Integer FContraLen = 0;
  // A pixel position on the axis. It also marks where the rolling area ends, so moving it changes
  // the result of GetRolClientLen even when no contra cell exists.
  Integer FContraStart = 0;
  Integer FDefaultCelLen = 0;
  Integer FFixedBoundary = 0;
  Integer FFixedCelCount = 0;
  TIntegerDynArray FFixedCelLens;
  Integer FFrozenCelCount = 0;
  Integer FFrozenLen = 0;
  // A plain pointer back to the grid that owns this axis through a unique_ptr. The axis must not
  // delete it, and since the grid destroys the axis, code running late in the grid's destruction
  // should not expect a complete grid behind it.
  TCustomGridEh* FGrid = nullptr;
  Integer FGridClientStart = 0;
  Integer FGridClientStop = 0;
  Integer FRolCelCount = 0;
  TIntegerDynArray FRolCelLens;
  // Starts at -1, which no rolling cell has as its index, and so does FRolLastVisCel. A reader
  // that uses either one as an index has to allow for that value, for instance in an axis without
  // rolling cells.
  Integer FRolLastFullVisCel = -1;
  Integer FRolLastVisCel = -1;
  // Holds where each rolling cell starts, counted from the start of the first one. Lengths of 20,
  // 30 and 25 give 0, 20 and 50. The entries are 64-bit sums of 32-bit lengths, and a change of
  // one length moves the start of each cell after it, so the array goes stale as a whole rather
  // than at one index.
  TInt64DynArray FRolLocCelPosArr;
  bool FRolLocCelPosArrObsolete = false;
  // Together with FRolStartVisCelOfst this says the same thing as FRolStartVisPos in another form.
  // For lengths 20, 30 and 25 a position of 55 means cell 2 at offset 5, because cell 2 starts at
  // 50. The three must be changed together, or hit testing and painting would disagree about what
  // is on screen.
  Integer FRolStartVisCel = 0;
  Integer FRolStartVisCelOfst = 0;
  Int64 FRolStartVisPos = 0;
  Integer FWinClientBoundSta = 0;
  Integer FWinClientBoundSto = 0;
};

// ---------------------------------------------------------------------------
// Parameter objects of the grid.

// Line colours; clDefault derives a colour from the grid and the style.
class TGridLineColorsEh : public TPersistent {
  VELMORA_CLASS(TGridLineColorsEh)
  using inherited = TPersistent;
public:
  explicit TGridLineColorsEh(TCustomGridEh* AGrid) : FGrid(AGrid) {}
  // Copies the colours of another instance.
  void Assign(TPersistent* Source) override;

  TCustomGridEh* Grid() const { return FGrid; }
  // Returns the colour as it was set, which may be clDefault and is then not a colour to paint
  // with. Painting code should ask GetDarkColor instead, which can derive one from the grid and
  // the style. The same split holds for BrightColor and GetBrightColor.
  TColor DarkColor() const { return FDarkColor; }
  void SetDarkColor(TColor Value) { SetColorField(FDarkColor, Value); }
  TColor BrightColor() const { return FBrightColor; }
  void SetBrightColor(TColor Value) { SetColorField(FBrightColor, Value); }
  // The data line colours as given; clDefault: see GetDataHorzColor.
  TColor DataHorzColor() const { return FDataHorzColor; }
  void SetDataHorzColor(TColor Value) { SetColorField(FDataHorzColor, Value); }
  TColor DataVertColor() const { return FDataVertColor; }
  void SetDataVertColor(TColor Value) { SetColorField(FDataVertColor, Value); }
  // The fixed and border colours have setters but no getter for the stored value. Outside code can
  // read them back just through the virtual functions below, so what it sees may be a derived
  // colour rather than the one it set.
  void SetFixedHorzColor(TColor Value) { SetColorField(FFixedHorzColor, Value); }
  void SetFixedVertColor(TColor Value) { SetColorField(FFixedVertColor, Value); }
  void SetVertAreaFrozenBorderColor(TColor Value) { SetColorField(FVertAreaFrozenBorderColor, Value); }
  void SetHorzAreaFrozenBorderColor(TColor Value) { SetColorField(FHorzAreaFrozenBorderColor, Value); }
  void SetVertAreaContraBorderColor(TColor Value) { SetColorField(FVertAreaContraBorderColor, Value); }
  void SetHorzAreaContraBorderColor(TColor Value) { SetColorField(FHorzAreaContraBorderColor, Value); }

  // These functions are virtual and the grid makes this object through CreateGridLineColors. A
  // descendant grid that wants other line colours returns its own class from that factory and
  // overrides the functions it needs, without touching the painting code.
  virtual TColor GetCellLineColor(Integer ACol, Integer ARow);
  virtual TColor GetDataHorzColor();
  virtual TColor GetDataVertColor();
  virtual TColor GetRowFrozenLineColor(Integer ARow);
  virtual TColor GetHorzAreaFrozenBorderColor();
  virtual TColor GetHorzAreaFrozenHorzColor();
  virtual TColor GetHorzAreaFrozenVertColor();
  virtual TColor GetColLineColor(Integer ACol);
  virtual TColor GetColFrozenLineColor(Integer ACol);
  virtual TColor GetRowLineColor(Integer ARow);
  virtual TColor GetVertAreaFrozenBorderColor();
  virtual TColor GetVertAreaFrozenHorzColor();
  virtual TColor GetVertAreaFrozenVertColor();
  virtual TColor GetDarkColor();
  virtual TColor GetBrightColor();
  virtual TColor GetFixedVertColor();
  virtual TColor GetFixedHorzColor();
  virtual TColor GetVertAreaContraVertColor();
  virtual TColor GetVertAreaContraHorzColor();
  virtual TColor GetHorzAreaContraVertColor();
  virtual TColor GetHorzAreaContraHorzColor();
  virtual TColor GetVertAreaContraBorderColor();
  virtual TColor GetHorzAreaContraBorderColor();

protected:
  // The public colour setters all come through here with a reference to their field, so whatever
  // has to happen when a colour changes belongs in this one place. Writing to a field directly
  // passes it by.
  void SetColorField(TColor& Field, TColor Value);

  TColor FBrightColor = clDefault;
  TColor FDarkColor = clDefault;
  TColor FDataHorzColor = clDefault;
  TColor FDataVertColor = clDefault;
  TColor FFixedHorzColor = clDefault;
  TColor FFixedVertColor = clDefault;
  // Not owned. The grid holds this object in a unique_ptr, so the pointer is good for as long as
  // the object lives inside its grid.
  TCustomGridEh* FGrid;
  TColor FHorzAreaContraBorderColor = clDefault;
  // No setter exists for this colour, nor for its vertical counterpart or the inner line colours
  // of the frozen and vertical contra areas. They stay clDefault unless a descendant assigns them,
  // which the protected section allows.
  TColor FHorzAreaContraHorzColor = clDefault;
  TColor FHorzAreaContraVertColor = clDefault;
  TColor FHorzAreaFrozenBorderColor = clDefault;
  TColor FHorzAreaFrozenHorzColor = clDefault;
  TColor FHorzAreaFrozenVertColor = clDefault;
  TColor FVertAreaContraBorderColor = clDefault;
  TColor FVertAreaContraHorzColor = clDefault;
  TColor FVertAreaContraVertColor = clDefault;
  TColor FVertAreaFrozenBorderColor = clDefault;
  TColor FVertAreaFrozenHorzColor = clDefault;
  TColor FVertAreaFrozenVertColor = clDefault;
};

// Settles who paints a corner where two strips meet. With a top indent of 20 and a left indent of
// 30 the 30 by 20 pixel corner could belong to either strip; painting it twice would let the order
// of drawing decide, so each of the four corners carries its own choice.
enum TCornerDrawPriorityEh { crpHorizontalDataPriorityEh, crpVerticalDataPriorityEh };

// Indents around the cell area; the strips they leave are the grid's to paint.
class TGridOutBoundaryDataEh : public TPersistent {
  VELMORA_CLASS(TGridOutBoundaryDataEh)
  using inherited = TPersistent;
public:
  explicit TGridOutBoundaryDataEh(TCustomGridEh* AGrid) : FGrid(AGrid) {}

  Integer BottomIndent() const { return FBottomIndent; }
  // Like the other three indent setters it passes a reference to its own field to SetIndent, so
  // the four sides react to a change in the same way. An indent added later should use the same
  // route.
  void SetBottomIndent(Integer Value) { SetIndent(FBottomIndent, Value); }
  Integer LeftIndent() const { return FLeftIndent; }
  void SetLeftIndent(Integer Value) { SetIndent(FLeftIndent, Value); }
  Integer RightIndent() const { return FRightIndent; }
  void SetRightIndent(Integer Value) { SetIndent(FRightIndent, Value); }
  Integer TopIndent() const { return FTopIndent; }
  void SetTopIndent(Integer Value) { SetIndent(FTopIndent, Value); }
  TCornerDrawPriorityEh LeftTopDrawPriority() const { return FLeftTopDrawPriority; }
  void SetLeftTopDrawPriority(TCornerDrawPriorityEh Value);
  TCornerDrawPriorityEh RightTopDrawPriority() const { return FRightTopDrawPriority; }
  void SetRightTopDrawPriority(TCornerDrawPriorityEh Value);
  TCornerDrawPriorityEh RightBottomDrawPriority() const { return FRightBottomDrawPriority; }
  void SetRightBottomDrawPriority(TCornerDrawPriorityEh Value);
  TCornerDrawPriorityEh LeftBottomDrawPriority() const { return FLeftBottomDrawPriority; }
  // Takes effect with the next layout pass.
  void SetLeftBottomDrawPriority(TCornerDrawPriorityEh Value) { FLeftBottomDrawPriority = Value; }

  // The side is named with the cell border type, so cbtTopEh asks for the strip above the cells.
  // ARect is written by the call, and the bool result has to be looked at before the rectangle is
  // used.
  bool GetOutBoundaryRect(TRect& ARect, TGridCellBorderTypeEh OutBoundaryType);
  void InvalidateOutBoundary(TGridCellBorderTypeEh OutBoundaryType);

private:
  void SetIndent(Integer& Field, Integer Value);
  void SetPriority(TCornerDrawPriorityEh& Field, TCornerDrawPriorityEh Value);

  Integer FBottomIndent = 0;
  TCustomGridEh* FGrid;
  TCornerDrawPriorityEh FLeftBottomDrawPriority = crpHorizontalDataPriorityEh;
  Integer FLeftIndent = 0;
  TCornerDrawPriorityEh FLeftTopDrawPriority = crpHorizontalDataPriorityEh;
  TCornerDrawPriorityEh FRightBottomDrawPriority = crpHorizontalDataPriorityEh;
  Integer FRightIndent = 0;
  TCornerDrawPriorityEh FRightTopDrawPriority = crpHorizontalDataPriorityEh;
  Integer FTopIndent = 0;
};

// A place inside a cell: the cell, and the point within it. The setters just store, so changing a
// spot repaints nothing; repainting goes through InvalidateHotTrackSpot of the grid. The grid
// keeps an old and a new spot and can compare them with HotTrackSpotsEqual, which lets a
// descendant treat areas inside one cell as different spots.
class TGridHotTrackSpotEh : public TPersistent {
  VELMORA_CLASS(TGridHotTrackSpotEh)
  using inherited = TPersistent;
public:
  TGridHotTrackSpotEh() = default;
  void Assign(TPersistent* Source) override;
  Integer Col() const { return FCol; }
  void SetCol(Integer Value) { FCol = Value; }
  Integer InCellX() const { return FInCellX; }
  void SetInCellX(Integer Value) { FInCellX = Value; }
  Integer InCellY() const { return FInCellY; }
  void SetInCellY(Integer Value) { FInCellY = Value; }
  Integer Row() const { return FRow; }
  void SetRow(Integer Value) { FRow = Value; }
private:
  // Column and row start at -1, meaning that no cell is tracked. The in-cell point starts at 0,
  // which is a valid point, so whether a spot is set must be judged by the cell and not by the
  // point.
  Integer FCol = -1;
  Integer FInCellX = 0;
  Integer FInCellY = 0;
  Integer FRow = -1;
};

// The picture painted behind the cells.
class TGridBackgroundDataEh : public TPersistent {
  VELMORA_CLASS(TGridBackgroundDataEh)
  using inherited = TPersistent;
public:
  explicit TGridBackgroundDataEh(TCustomGridEh* AGrid);
  ~TGridBackgroundDataEh() override;

  TCustomGridEh* Grid() const { return FGrid; }
  Integer HorzMargin() const { return FImageHorzMargin; }
  void SetHorzMargin(Integer Value);
  TPicture* Picture() const { return FPicture.get(); }
  // Copies the content of Value into the picture this object owns. The caller keeps its own
  // picture and may free it afterwards, and a pointer obtained earlier from Picture stays valid
  // because the object itself is not replaced.
  void SetPicture(TPicture* Value) { FPicture->Assign(Value); }
  TImagePlacementEh Placement() const { return FImagePlacement; }
  void SetPlacement(TImagePlacementEh Value);
  Integer VertMargin() const { return FImageVertMargin; }
  void SetVertMargin(Integer Value);
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);

  // By default the picture shows whenever it is switched on. A descendant can add conditions here
  // without changing Visible, which remains the stored setting.
  virtual bool Showing() { return FVisible; }
  virtual TRect BoundRect();
  virtual void PaintBackgroundData();
  void CalcImageRect(TRect& ARect);

private:
  void PictureChanged(TObject* Sender);

  TCustomGridEh* FGrid;
  Integer FImageHorzMargin = 0;
  TImagePlacementEh FImagePlacement = ipCenterCenterEh;
  Integer FImageVertMargin = 0;
  // SetPicture uses this pointer without a test, so the constructor has to create the picture and
  // nothing may reset it later.
  std::unique_ptr<TPicture> FPicture;
  bool FVisible = false;
};

// gsdsDefaultEh is not a style to draw with but a request to look one up. SelectionStyle returns
// it as stored, so drawing code should call GetActualSelectionStyle, which exists both on the
// shared style and on the settings of a single grid.
enum TGridSelectionDrawStyleEh { gsdsDefaultEh, gsdsClassicEh, gsdsGridThemedEh, gsdsListViewThemedEh };

// The library-wide drawing style every grid listens to.
class TGridDrawStyleEh : public TComponent {
  VELMORA_CLASS(TGridDrawStyleEh)
  using inherited = TComponent;
public:
  explicit TGridDrawStyleEh(TComponent* AOwner);
  ~TGridDrawStyleEh() override;

  TGridSelectionDrawStyleEh SelectionStyle() const { return FSelectionStyle; }
  void SetSelectionStyle(TGridSelectionDrawStyleEh Value);
  bool DrawFocusFrame();
  void SetDrawFocusFrame(bool Value);
  // Keeps apart a false that was set on purpose and a value nobody has set, which FDrawFocusFrame
  // alone cannot express because it starts at false too. While nothing is stored,
  // DefaultDrawFocusFrame is the virtual that can supply the answer.
  bool DrawFocusFrameStored() const { return FDrawFocusFrameStored; }
  void SetDrawFocusFrameStored(bool Value);

  void Changed();
  // Registration has to be paired with RemoveChangeNotification. The grids and the style have
  // separate lifetimes, so a grid destroyed while still listed would leave Changed with a pointer
  // to an object that is gone.
  void AddChangeNotification(TCustomGridEh* Grid);
  void RemoveChangeNotification(TCustomGridEh* Grid);
  bool GridInChangeNotification(TCustomGridEh* Grid) const;
  TGridSelectionDrawStyleEh GetActualSelectionStyle();
  bool IsCustomStyleActive() const { return CustomStyleActiveEh(); }

  virtual bool DefaultDrawFocusFrame();
  virtual TGridSelectionDrawStyleEh GetDefaultActualSelectionStyle();

private:
  bool FDrawFocusFrame = false;
  bool FDrawFocusFrameStored = false;
  TObjectListEh FGrids;
  TGridSelectionDrawStyleEh FSelectionStyle = gsdsDefaultEh;
};

TGridDrawStyleEh* GridDefaultDrawStyleEh();

// The selection settings of one grid, with the same two properties the shared TGridDrawStyleEh
// has. A grid can thus differ from the library-wide style without changing it for the others. Its
// default for the focus frame is virtual and separate from the default of the shared style.
class TGridSelectionDrawParamsEh : public TPersistent {
  VELMORA_CLASS(TGridSelectionDrawParamsEh)
  using inherited = TPersistent;
public:
  explicit TGridSelectionDrawParamsEh(TCustomGridEh* AGrid) : FGrid(AGrid) {}
  // Copies the settings of another instance.
  void Assign(TPersistent* Source) override;

  TCustomGridEh* Grid() const { return FGrid; }
  TGridSelectionDrawStyleEh SelectionStyle() const { return FSelectionStyle; }
  void SetSelectionStyle(TGridSelectionDrawStyleEh Value);
  bool DrawFocusFrame();
  void SetDrawFocusFrame(bool Value);
  bool DrawFocusFrameStored() const { return FDrawFocusFrameStored; }
  void SetDrawFocusFrameStored(bool Value);
  TGridSelectionDrawStyleEh GetActualSelectionStyle();

  virtual bool DefaultDrawFocusFrame();

private:
  void Changed();

  bool FDrawFocusFrame = false;
  bool FDrawFocusFrameStored = false;
  TCustomGridEh* FGrid;
  TGridSelectionDrawStyleEh FSelectionStyle = gsdsDefaultEh;
};

enum TScrollBarVisibleModeEh { sbAlwaysShowEh, sbNeverShowEh, sbAutoShowEh };

// The settings of one scroll bar of a grid; the bar itself lives in a panel
// the grid owns.
class TGridScrollBarEh : public TPersistent {
  VELMORA_CLASS(TGridScrollBarEh)
  using inherited = TPersistent;
public:
  TGridScrollBarEh(TCustomGridEh* AGrid, TScrollBarKind AKind) : FGrid(AGrid), FKind(AKind) {}
  // Copies Tracking from another scroll bar's settings.
  void Assign(TPersistent* Source) override;

  TCustomGridEh* Grid() const { return FGrid; }
  TScrollBarKind Kind() const { return FKind; }
  Integer Size() const { return FSize; }
  void SetSize(Integer Value);
  bool SmoothStep() const { return FSmoothStep; }
  void SetSmoothStep(bool Value);
  bool Tracking() const { return FTracking; }
  // Just stores the flag, unlike the setters for size, smooth step and visible mode, which are
  // defined elsewhere and can react to the change. No layout depends on it, since it concerns how
  // dragging the thumb is followed.
  void SetTracking(bool Value) { FTracking = Value; }
  TScrollBarVisibleModeEh VisibleMode() const { return FVisibleMode; }
  void SetVisibleMode(TScrollBarVisibleModeEh Value);
  // True for both the automatic and the permanent mode, so it tells what is allowed and not what
  // is on screen. An automatic bar can be hidden while this is true; IsScrollBarShowing answers
  // the other question.
  bool Visible() const { return FVisibleMode != sbNeverShowEh; }
  // Maps two values onto three modes, so sbAlwaysShowEh cannot be reached from here. Calling
  // SetVisible(true) on a bar in that mode turns it into an automatic one; code that wants a
  // permanent bar has to use SetVisibleMode.
  void SetVisible(bool Value) { SetVisibleMode(Value ? sbAutoShowEh : sbNeverShowEh); }

  bool CheckHideScrollBar() { return !IsScrollBarShowing(); }
  void GetScrollBarParams(Integer& APosition, Integer& AMin, Integer& APageSize, Integer& AMax);
  void SetScrollBarParams(Integer APosition, Integer AMin, Integer APageSize, Integer AMax);

  virtual bool ScrollBarShowingByMode();
  virtual void UpdateScrollBar();
  virtual void SmoothStepChanged() {}
  virtual Integer ActualScrollBarBoxSize();
  virtual Integer ActualSize();
  virtual bool IsKeepMaxSizeInDefault() { return false; }
  // Forwards to ScrollBarShowingByMode, and CheckHideScrollBar is the exact opposite of it. A
  // descendant that decides for itself when the bar shows overrides this one, and both questions
  // stay consistent.
  virtual bool IsScrollBarShowing() { return ScrollBarShowingByMode(); }
  virtual bool ScrollBarPanel() { return true; }

private:
  TCustomGridEh* FGrid;
  TScrollBarKind FKind;
  Integer FSize = 0;
  bool FSmoothStep = false;
  bool FTracking = true;
  TScrollBarVisibleModeEh FVisibleMode = sbAutoShowEh;
};

using TGridEhCellMouseEvent = std::function<void(TCustomGridEh* Grid, TGridCoord Cell, TMouseButton Button,
                                                 TShiftState Shift, Integer X, Integer Y, bool& Processed)>;

// ---------------------------------------------------------------------------
// The base grid.

class TCustomGridEh : public TCustomControlEh {
  VELMORA_CLASS(TCustomGridEh)
  using inherited = TCustomControlEh;
public:
  explicit TCustomGridEh(TComponent* AOwner);
  ~TCustomGridEh() override;

  // Axis-backed properties.
  Integer Col() const { return FCurCell.X; }
  void SetCol(Integer Value);
  Integer Row() const { return FCurCell.Y; }
  void SetRow(Integer Value);
  Integer ColCount() const { return FHorzAxis->CelCount(); }
  // Value covers fixed and rolling columns but not contra columns, and the fixed ones are taken
  // off before it reaches the axis. With 2 fixed columns SetColCount(10) asks for 8 rolling ones.
  // The order of calls matters: setting the fixed count first gives a different rolling count than
  // setting it afterwards, and a Value below the fixed count passes on a negative number.
  void SetColCount(Integer Value) { FHorzAxis->SetRolCelCount(Value - FHorzAxis->FixedCelCount()); }
  Integer RowCount() const { return FVertAxis->CelCount(); }
  void SetRowCount(Integer Value) { FVertAxis->SetRolCelCount(Value - FVertAxis->FixedCelCount()); }
  Integer GetFullColCount() const { return FHorzAxis->FullCelCount(); }
  Integer GetFullRowCount() const { return FVertAxis->FullCelCount(); }
  Integer FixedColCount() const { return FHorzAxis->FixedCelCount(); }
  void SetFixedColCount(Integer Value) { FHorzAxis->SetFixedCelCount(Value); }
  Integer FixedRowCount() const { return FVertAxis->FixedCelCount(); }
  void SetFixedRowCount(Integer Value) { FVertAxis->SetFixedCelCount(Value); }
  Integer FrozenColCount() const { return FHorzAxis->FrozenCelCount(); }
  void SetFrozenColCount(Integer Value) { FHorzAxis->SetFrozenCelCount(Value); }
  Integer FrozenRowCount() const { return FVertAxis->FrozenCelCount(); }
  void SetFrozenRowCount(Integer Value) { FVertAxis->SetFrozenCelCount(Value); }
  Integer ContraColCount() const { return FHorzAxis->ContraCelCount(); }
  void SetContraColCount(Integer Value) { FHorzAxis->SetContraCelCount(Value); }
  Integer ContraRowCount() const { return FVertAxis->ContraCelCount(); }
  void SetContraRowCount(Integer Value) { FVertAxis->SetContraCelCount(Value); }
  Integer RolColCount() const { return FHorzAxis->RolCelCount(); }
  void SetRolColCount(Integer Value) { FHorzAxis->SetRolCelCount(Value); }
  Integer RolRowCount() const { return FVertAxis->RolCelCount(); }
  void SetRolRowCount(Integer Value) { FVertAxis->SetRolCelCount(Value); }
  Integer DefaultColWidth() const { return FHorzAxis->DefaultCelLen(); }
  void SetDefaultColWidth(Integer Value) { FHorzAxis->SetDefaultCelLen(Value); }
  Integer GetDefaultRowHeight() const { return FVertAxis->DefaultCelLen(); }
  void SetDefaultRowHeight(Integer Value) { FVertAxis->SetDefaultCelLen(Value); }
  Integer ColWidths(Integer Index) const { return FHorzAxis->GetCelLens(Index); }
  void SetColWidths(Integer Index, Integer Value) { FHorzAxis->SetCelLens(Index, Value); }
  Integer RowHeights(Integer Index) const { return FVertAxis->GetCelLens(Index); }
  void SetRowHeights(Integer Index, Integer Value) { FVertAxis->SetCelLens(Index, Value); }
  // A full-axis index, so the fixed columns are counted in. With 2 fixed columns an unscrolled
  // grid returns 2, not 0.
  Integer LeftCol() const { return FHorzAxis->GetStartVisCel(); }
  // Scrolls to the start of that scrolling column or row; an index outside
  // them takes the nearest one.
  void SetLeftCol(Integer Value);
  Integer TopRow() const { return FVertAxis->GetStartVisCel(); }
  void SetTopRow(Integer Value);
  void SetLeftPos(Int64 ALeftPos);
  void SetTopPos(Int64 ATopPos);
  void SetLeftTopPos(Int64 ALeftPos, Int64 ATopPos);
  void SafeSetTopRow(Integer ARow);
  Int64 GetHorzRolStartVisPos() const { return FHorzAxis->RolStartVisPos(); }
  void SetHorzRolStartVisPos(Int64 Value) { FHorzAxis->SetRolStartVisPos(Value); }
  Int64 GetVertRolStartVisPos() const { return FVertAxis->RolStartVisPos(); }
  void SetVertRolStartVisPos(Int64 Value) { FVertAxis->SetRolStartVisPos(Value); }
  // The part of the first rolling column, in pixels, that has been scrolled behind the fixed
  // columns. It is 0 when the column stands flush, as after scrolling by whole cells, and can be
  // otherwise when scrolling is smooth. LeftCol alone does not describe the position then.
  Integer LeftColOffset() const { return FHorzAxis->RolStartVisCelOfst(); }
  Integer LastFullVisibleCol();
  Integer LastFullVisibleRow();
  Integer VisibleColCount();
  Integer VisibleRowCount();
  Integer GridClientWidth() { return FHorzAxis->GetGridClientLen(); }
  Integer GridClientHeight() { return FVertAxis->GetGridClientLen(); }
  void MoveColumn(Integer FromIndex, Integer ToIndex) { FHorzAxis->MoveCel(FromIndex, ToIndex); }
  void MoveRow(Integer FromIndex, Integer ToIndex) { FVertAxis->MoveCel(FromIndex, ToIndex); }
  TGridAxisDataEh* HorzAxis() const { return FHorzAxis.get(); }
  TGridAxisDataEh* VertAxis() const { return FVertAxis.get(); }

  TGridOptionsEh Options() const { return FOptions; }
  void SetOptions(TGridOptionsEh Value);
  TColor FixedColor() const { return FFixedColor; }
  void SetFixedColor(TColor Value);
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Value);
  bool Flat() const { return FFlat; }
  void SetFlat(bool Value);
  Integer GridLineWidth() const { return FGridLineWidth; }
  void SetGridLineWidth(Integer Value);
  bool BufferedPaint() const { return FBufferedPaint; }
  bool CanvasRightToLeftReflected() const { return FCanvasRightToLeftReflected; }
  TColor FixedLineColor() const { return FFixedLineColor; }
  TGridStateEh GridState() const { return FGridState; }
  bool SaveCellExtents() const { return FSaveCellExtents; }
  void SetSaveCellExtents(bool Value) { FSaveCellExtents = Value; }

  // Parameter objects, made by the factories the first time they are needed
  // (so that a descendant's factory is the one that runs).
  TGridScrollBarEh* HorzScrollBar();
  TGridScrollBarEh* VertScrollBar();
  TGridLineColorsEh* GridLineColors();
  // Calls the getter rather than using the field, because the colours object may not exist yet and
  // the getter makes it. The values are copied, so the caller keeps the object it passed in.
  void SetGridLineColors(TGridLineColorsEh* Value) { GridLineColors()->Assign(Value); }
  TGridBackgroundDataEh* BackgroundData();
  // Unlike the line colours and the background, this object is not created by its getter. The
  // grid's constructor has to make it, and the same holds for SelectionDrawParams, whose setter
  // uses the pointer without a test.
  TGridOutBoundaryDataEh* OutBoundaryData() const { return FOutBoundaryData.get(); }
  TGridSelectionDrawParamsEh* SelectionDrawParams() const { return FSelectionDrawParams.get(); }
  void SetSelectionDrawParams(TGridSelectionDrawParamsEh* Value) { FSelectionDrawParams->Assign(Value); }
  TGridDrawStyleEh* DrawStyle() const { return FDrawStyle; }
  TTimer* GridTimer() const { return FGridTimer; }
  void SetDrawStyle(TGridDrawStyleEh* Value);
  TGridHotTrackSpotEh* NewHotTrackSpot();
  TGridHotTrackSpotEh* OldHotTrackSpot();

  // Cell rectangles and invalidation.
  TRect CalcCellRect(Integer ACol, Integer ARow, bool Mirror = true);
  // The cell under a client point: -1 before the first cell of an axis,
  // GetFullColCount/GetFullRowCount past the last (MouseCoord makes those -1).
  TGridCoord CalcCoordFromPoint(Integer X, Integer Y);
  TRect CalcBoxRect(Integer ALeft, Integer ATop, Integer ARight, Integer ABottom, bool Mirror = true);
  TRect CalcCellRectAbs(Integer ACol, Integer ARow);
  bool CellBorderVisible(Integer ACol, Integer ARow, TGridCellBorderTypeEh BorderType);
  void InvalidateCell(Integer ACol, Integer ARow);
  void InvalidateCol(Integer ACol);
  void InvalidateRow(Integer ARow);
  void InvalidateGrid();
  TGridRect GetSelection();
  TGridCoord AnchorCell() const { return FAnchorCell; }
  TGridCoord HotTrackCell() const { return FHotTrackCell; }

  void LockPaint()
  {
    // A counter, so locks may be nested: after two calls IsPaintLocked stays true until the second
    // UnlockPaint. A call left without its partner would keep the grid from painting for good.
    ++FLockPaint;
    // A lock taken in the middle of a paint means that an event handler is changing the grid under
    // it. The flag is needed besides the counter: if the handler locks and unlocks before it
    // returns, the counter is back at 0, yet the paint must still learn that its rows, columns or
    // data may be out of date.
    if (FPainting)
      FPaintOvertaken = true;
  }
  void UnlockPaint();
  // A handler the paint called changed the grid under it (freed its data,
  // laid it out anew, changed its rows or columns): the paint draws no more
  // and asks for another.
  bool PaintOvertaken();
  bool IsPaintLocked() const { return FLockPaint > 0; }
  // Opens a stretch in which several layout changes can be made before the boundaries are worked
  // out. The calls nest, so two of them need two EndUpdateBoundaries before BoundariesUpdating
  // becomes false, and an early return between the pair must not skip the end.
  void BeginUpdateBoundaries() { ++FBoundariesUpdateCount; }
  void EndUpdateBoundaries();
  bool BoundariesUpdating() const { return FBoundariesUpdateCount > 0; }
  bool AxisPositionsCurrent() const;
  bool IsActiveControl();
  bool UseAlternateDrawing() const { return false; }
  bool UseRightToLeftAlignment() const { return IsRightToLeft(); }

  // Drawing routines for descendants.
  void ReflectCanvasRightToLeft(TCanvas* ACanvas, bool Mirror);
  bool CancelCanvasReflection(TRect& ARect);
  void MirrorOwnCanvas() { ReflectCanvasRightToLeft(Canvas(), true); }
  void WriteCellText(TCanvas* ACanvas, TRect ARect, bool FillRect, Integer DX, Integer DY,
                     const String& Text, TAlignment Alignment, TTextLayout Layout, bool WordWrap,
                     bool EndEllipsis, Integer LeftMarg, Integer RightMarg, bool RightToLeft,
                     bool SingleLine);
  void FillGradient(TCanvas* ACanvas, TRect ARect, TColor FromColor, TColor ToColor);
  void DrawPolyline(TCanvas* ACanvas, std::vector<TPoint> Points, Integer Count);

  // Virtual operations, in the order the grid introduces them.
  virtual bool CanEditAcceptKey(QChar Key) { (void)Key; return true; }
  virtual bool CanEditModify() { return FCanEditModify; }
  virtual bool CanGridAcceptKey(Word Key, TShiftState Shift) { (void)Key; (void)Shift; return true; }
  // Hot tracking is off for each cell of the base grid. A descendant that wants cells to react to
  // the mouse passing over them has to answer true for those cells.
  virtual bool IsCellHotTrackable(Integer ACol, Integer ARow) { (void)ACol; (void)ARow; return false; }
  virtual TRect CellEditRect(Integer ACol, Integer ARow);
  virtual bool GridLinesVisible(bool Horz);
  virtual TGridStateEh GetSizingStateAt(Integer X, Integer Y);
  virtual TGridBackgroundDataEh* CreateBackgroundData();
  virtual TGridLineColorsEh* CreateGridLineColors();
  virtual TGridHotTrackSpotEh* CreateHotTrackSpot();
  // Called once for each direction, with the kind as its argument. The result ends up in a
  // unique_ptr of the grid, so an override must return a new object each time and not one that
  // something else owns or that has been handed out before.
  virtual TGridScrollBarEh* CreateScrollBar(TScrollBarKind AKind);
  virtual bool GetDefaultDrawFocusFrame();
  virtual bool CanSizeFixedCols() { return false; }
  virtual bool CanSizeFixedRows() { return false; }
  // A background picture does not move with the cells. Shifting the pixels already on screen would
  // drag the picture along and leave it broken, so each scroll has to repaint the whole grid while
  // the picture is showing.
  virtual bool NeedFullRepaintOnScroll() { return IsBackgroundDataShowing(); }
  virtual TCursor GetCursorAtPos(TPoint Pos);
  virtual TGridSelectionDrawStyleEh GetDefaultSelectionStyle();
  virtual Integer GetEditLimit() { return 0; }
  virtual String GetEditMask(Integer ACol, Integer ARow) { (void)ACol; (void)ARow; return String(); }
  virtual String GetEditText(Integer ACol, Integer ARow) { (void)ACol; (void)ARow; return String(); }
  virtual Integer GetHorzScrollStep();
  virtual bool IsColTabStop(Integer ACol) { (void)ACol; return true; }
  virtual Integer GetVertScrollStep();
  virtual bool IsBackgroundDataShowing();
  virtual bool IsFocusWithin();
  virtual Integer GetHorzLineWidth();
  virtual bool HotTrackSpotsEqual(TGridHotTrackSpotEh* Spot1, TGridHotTrackSpotEh* Spot2);
  virtual bool IsCellSelectionThemed(Integer ACol, Integer ARow, TGridDrawState State);
  // The selection runs from the anchor to the current cell, so it covers more than one cell
  // exactly when the two differ. An anchor and a current cell both at (2, 3) give false; moving
  // the current cell to (2, 5) gives true. A descendant with other kinds of selection has to
  // override this.
  virtual bool HasMultiCellSelection() { return !(FAnchorCell == FCurCell); }
  // Asking this question can create the settings object, because HorzScrollBar makes it on first
  // use. A first call during the base constructor would reach the base's factory, since virtual
  // calls do not go down to a descendant that is not constructed yet.
  virtual bool IsHorzSmoothScroll() { return HorzScrollBar()->SmoothStep(); }
  virtual bool IsVertSmoothScroll() { return VertScrollBar()->SmoothStep(); }
  virtual bool NeedBufferedPaint() { return StyleThemesEnabledEh(); }
  virtual bool CanSelectCell(Integer ACol, Integer ARow) { (void)ACol; (void)ARow; return true; }
  virtual bool IsSizingStateAt(Integer X, Integer Y) { return GetSizingStateAt(X, Y) != gsNormalEh; }
  virtual Integer GetVertLineWidth();
  virtual void LimitRolStartVisPos(bool LimitHorz, bool LimitVert, bool HorzSnap, bool VertSnap);
  virtual void CelMoved(TGridAxisDataEh* Axis, Integer FromIndex, Integer ToIndex);
  virtual void CalcMaxRolStartVisPos(Int64& HorzMax, Int64& VertMax, bool HorzSnap, bool VertSnap);
  virtual void CalcSizingState(Integer X, Integer Y, TGridStateEh& State, Integer& Index,
                               Integer& SizingPos, Integer& SizingOfs);
  virtual void CelCountChanged();
  virtual void CelLenChanged(TGridAxisDataEh* Axis, Integer Index, Integer OldLen);
  virtual void GetCellBorderParams(Integer ACol, Integer ARow, TGridCellBorderTypeEh BorderType,
                                   bool& IsExtent, TColor& Color, bool& Visible);
  virtual void CheckUpdateAxises();
  virtual void ColumnMoved(Integer FromIndex, Integer ToIndex);
  virtual void ColWidthsChanged();
  // Receives just the cell that was left; the new one is read from Col and Row. An override that
  // compares the two can tell a change of row from a change of column.
  virtual void CurrentCellMoved(TGridCoord OldCurrent) { (void)OldCurrent; }
  virtual void DeleteColumn(Integer ACol);
  virtual void DeleteRow(Integer ARow);
  // ARect comes by reference, so the drawing can take the lines it has painted off the rectangle.
  // The content drawn afterwards then stays inside the borders, and an override that paints lines
  // of its own should keep to this.
  virtual void DrawCellBorders(Integer ACol, Integer ARow, TGridCellBorderTypesEh Borders,
                               TGridDrawState State, TRect& ARect);
  virtual void DrawBottomOutBoundaryData(TRect ARect) { FillWithFixedColor(ARect); }
  virtual void DrawCell(Integer ACol, Integer ARow, TRect ARect, TGridDrawState State);
  virtual void PaintCell(Integer ACol, Integer ARow, TGridDrawState State, TRect ARect);
  virtual void DrawCellThemedSelection(Integer ACol, Integer ARow, TGridDrawState State, TRect ARect);
  virtual void DrawEmptyAreaCell(Integer ACol, Integer ARow, TRect ARect);
  virtual void DrawLeftOutBoundaryData(TRect ARect) { FillWithFixedColor(ARect); }
  virtual void DrawOutBoundaryData();
  virtual void DrawRightOutBoundaryData(TRect ARect) { FillWithFixedColor(ARect); }
  virtual void DrawSizingLine();
  virtual void DrawTopOutBoundaryData(TRect ARect) { FillWithFixedColor(ARect); }
  virtual void ClampCellCoord(Integer& ACol, Integer& ARow);
  virtual void FlatChanged() {}
  virtual void FocusCell(Integer ACol, Integer ARow, bool MoveAnchor);
  // Sizing by mouse has its own step between the gesture and the stored width. A descendant can
  // override it to limit the width, refuse it or keep it elsewhere, while code that calls
  // SetColWidths directly is not affected.
  virtual void ApplyColSizing(Integer ACol, Integer Width) { SetColWidths(ACol, Width); }
  virtual void ApplyRowSizing(Integer ARow, Integer Height) { SetRowHeights(ARow, Height); }
  virtual void InvalidateRect(TGridRect ARect);
  virtual void SetAnchorCell(Integer ACol, Integer ARow, bool Show);
  virtual void MoveCurrentCell(Integer ACol, Integer ARow, bool ShowHorz, bool ShowVert);
  // Indents, cell positions and the size of a scroll bar all change the room available for cells,
  // so this method, RolCelPosArrUpdated and ScrollBarSizeChanged each end in UpdateBoundaries. An
  // override has to call the inherited version or update the boundaries itself, or the grid goes
  // on painting and hit testing with the old layout.
  virtual void OutBoundaryDataChanged() { UpdateBoundaries(); }
  virtual void TopLeftChanged(Int64 OldLeftPos, Int64 OldTopPos);
  virtual void RolCelPosArrUpdated() { UpdateBoundaries(); }
  virtual void RowHeightsChanged();
  virtual void RowMoved(Integer FromIndex, Integer ToIndex) { (void)FromIndex; (void)ToIndex; }
  virtual void ScrollBarShowingChanged() {}
  virtual void ScrollBarSizeChanged() { UpdateBoundaries(); }
  virtual void SelectionChanged(TGridRect OldSelection);
  virtual void SetEditText(Integer ACol, Integer ARow, const String& Value) { (void)ACol; (void)ARow; (void)Value; }
  virtual void UpdateInternalColors();
  virtual void ValidateCellCoord(TGridCoord& Cell);
  // Repaints without a new layout, which is enough as long as a style changes looks and not sizes.
  // A descendant whose row heights or indents depend on the style has to do more here.
  virtual void DrawStyleChanged() { Invalidate(); }
  virtual void AfterTopLeftChanged() {}
  virtual void UpdateBoundaries();
  virtual void UpdateEdit();
  virtual void UpdateFixedLineColor();
  virtual void UpdateScrollBars();
  virtual void GridTimerTimer(TObject* Sender);
  virtual void SetGridTimer(bool Enable, Integer Interval);
  virtual TGridCoord MouseCoord(Integer X, Integer Y);
  virtual void DefaultCellMouseClick(TGridCoord Cell, TMouseButton Button, TPoint InCellPos,
                                     TPoint MousePos, TRect CellRect, TShiftState Shift)
  {
    (void)Cell; (void)Button; (void)InCellPos; (void)MousePos; (void)CellRect; (void)Shift;
  }
  virtual void DefaultCellMouseDown(TGridCoord Cell, TMouseButton Button, TPoint InCellPos,
                                    TPoint MousePos, TRect CellRect, TShiftState Shift)
  {
    (void)Cell; (void)Button; (void)InCellPos; (void)MousePos; (void)CellRect; (void)Shift;
  }

  // May be empty, and calling an empty std::function throws, so it must be tested before each
  // call. Processed is passed by reference and is the handler's way to answer back; it needs a
  // value before the call, since a handler is free to leave it alone.
  TGridEhCellMouseEvent OnCellMouseClick;
  TGridEhCellMouseEvent OnCellMouseDown;

  // Scrolling and the scroll-bar panels.
  virtual void ScrollByCode(TScrollBarKind Kind, TScrollCode ScrollCode, bool UseRightToLeft, Integer Pos);
  // A finger drawn across the grid scrolls it a cell per cell length.
  void DoGesture(const TGestureEventInfo& EventInfo, bool& Handled) override;
  virtual void ScrollHorzByCode(TScrollCode ScrollCode, Integer Pos);
  virtual void ScrollVertByCode(TScrollCode ScrollCode, Integer Pos);
  virtual void GetDataForHorzScrollBar(Integer& APosition, Integer& AMin, Integer& APageSize, Integer& AMax);
  virtual void GetDataForVertScrollBar(Integer& APosition, Integer& AMin, Integer& APageSize, Integer& AMax);
  virtual void UpdateScrollBarPanels();
  virtual void MakeCellVisible(TGridCoord Cell, bool Horz, bool Vert);
  virtual bool ScrollBarMouseDown();
  // The panels come from the factories on first need: a descendant's
  // factory answers only once its construction has run.
  TGridScrollBarPanelControlEh* HorzScrollBarPanelControl() { CreateScrollBarPanels(); return FHorzScrollBarPanelControl; }
  // Each of the four panel getters calls CreateScrollBarPanels first, on every use. That routine
  // must therefore leave existing panels alone, and a read through the getter can be the moment
  // when the panels come into being.
  TGridScrollBarPanelControlEh* VertScrollBarPanelControl() { CreateScrollBarPanels(); return FVertScrollBarPanelControl; }
  TSizeGripPanelEh* CornerScrollBarPanelControl() { CreateScrollBarPanels(); return FCornerScrollBarPanelControl; }
  TSizeGripPanelEh* ExtraSizeGripControl() { CreateScrollBarPanels(); return FExtraSizeGripControl; }
  virtual TGridScrollBarPanelControlEh* CreateHorzScrollBarPanelControl();
  virtual TGridScrollBarPanelControlEh* CreateVertScrollBarPanelControl();
  virtual TSizeGripPanelEh* CreateCornerScrollBarPanelControl();
  bool SizeGripAlwaysShow() const { return FSizeGripAlwaysShow; }
  void SetSizeGripAlwaysShow(bool Value);
  TSizeGripPosition SizeGripPostion() const { return FSizeGripPostion; }
  void SetSizeGripPostion(TSizeGripPosition Value);
  bool RaiseMouseWheelDownEvent(TShiftState Shift, TPoint MousePos);
  bool RaiseMouseWheelUpEvent(TShiftState Shift, TPoint MousePos);

  // Sizing and moving.
  virtual bool CanStartColMoving(Integer& Origin, Integer& Destination, TPoint MousePt);
  // Origin and Destination are references, so besides refusing the move by returning false an
  // override can redirect it to other rows. The same pattern runs through the checks during the
  // drag and at its end, so a rule about what may move where has to hold in all three.
  virtual bool CanStartRowMoving(Integer& Origin, Integer& Destination, TPoint MousePt);
  virtual bool CheckColMovingTarget(Integer& Origin, Integer& Destination, TPoint MousePt);
  virtual bool CheckRowMovingTarget(Integer& Origin, Integer& Destination, TPoint MousePt);
  virtual bool EndColMoving(Integer& Origin, Integer& Destination, TPoint MousePt);
  virtual bool EndRowMoving(Integer& Origin, Integer& Destination, TPoint MousePt);
  virtual void UpdateMoveLine();
  virtual void HideMoveLine();
  virtual void UpdateSizingLine();
  virtual void InvalidateSizingLine();
  virtual void BeginSizing();
  virtual void CalcSizingLineBounds(Integer& Start, Integer& Stop);
  virtual void StartColMoving(Integer ACol, Integer X, Integer Y);
  virtual void StartRowMoving(Integer ARow);
  void UpdateMovingTarget(Integer Pos, Integer CellIndex, TPoint MousePt, bool Vertical, TGridAxisDataEh* Axis);
  Integer CalcSizedCelLen(TGridAxisDataEh* Axis);
  Integer SizingPos() const { return FSizingPos; }
  Integer SizingIndex() const { return FSizingIndex; }
  Integer SizingOfs() const { return FSizingOfs; }
  // A descendant that sizes live sets the edge it follows.
  void SetSizing(Integer Index, Integer Pos, Integer Ofs)
  {
    FSizingIndex = Index;
    FSizingPos = Pos;
    FSizingOfs = Ofs;
  }
  Integer MoveFromIndex() const { return FMoveFromIndex; }
  Integer MoveToIndex() const { return FMoveToIndex; }
  // How far right of the moved cell's left edge the press was.
  Integer MoveFromCellOriginDistance() const { return FMoveFromCellOriginDistance; }
  // Where the move marker stands in client coordinates (its top end for
  // columns, its left end for rows), and its length in Len.
  TPoint MoveLineStart(Integer& Len);

  // Current cell, selection, mouse and hot tracking.
  virtual bool CanCellDblClick(TGridCoord Cell, TMouseButton Button, TPoint InCellPos, TPoint MousePos,
                               TShiftState Shift);
  virtual bool CanCellMouseClick(TMessage& Message);
  virtual bool CanProcessDblClick(TMessage& Message);
  virtual void GetNextSelectableCell(Integer ACol, Integer ARow, Integer& ANewCol, Integer& ANewRow);
  virtual void CancelMode();
  virtual void CellMouseClick(TGridCoord Cell, TMouseButton Button, TPoint InCellPos, TPoint MousePos,
                              TRect CellRect, TShiftState Shift);
  virtual void CellMouseDown(TGridCoord Cell, TMouseButton Button, TPoint InCellPos, TPoint MousePos,
                             TRect CellRect, TShiftState Shift);
  virtual void InvalidateHotTrackSpot(TGridHotTrackSpotEh* Spot);
  virtual void CalcHotTrackSpot(TGridHotTrackSpotEh* Spot, Integer X, Integer Y);
  virtual void MoveAnchorForAutoScroll(Integer Flags);
  virtual void UpdateHotTrack(Integer X, Integer Y);
  TGridCoord MouseDownCell() const { return FMouseDownCell; }
  TPoint HotTrackInCellPos() const { return FHotTrackInCellPos; }
  bool MouseInControl() const { return FMouseInControl; }

  // The inplace editor.
  bool EditorMode() const { return FEditorMode; }
  void SetEditorMode(bool Value);
  // Null until an editor has been created, which happens on need and not in the constructor.
  // Callers have to test it; a pointer that is not null says nothing about the editor being
  // visible at the moment.
  TInplaceEdit* InplaceEditor() const { return FInplaceEdit; }
  Integer InplaceCol() const { return FInplaceCol; }
  Integer InplaceRow() const { return FInplaceRow; }
  bool InternalFocusResetting() const { return FInternalFocusResetting; }
  virtual bool CanEditShow();
  virtual TInplaceEdit* CreateEditor();
  virtual bool EditorKeyToGrid(Word Key, TShiftState Shift);
  virtual void HideEditor();
  virtual void ShowEditor();
  virtual void InvalidateEditor();
  // Hands the editor's text to SetEditText: TextChanged when the user
  // changed it, false when it is stored as the editor closes or on demand.
  virtual void UpdateText(bool TextChanged = false);
  bool CreateEditorIfNone();
  void HideEdit();
  void ShowEditorChar(QChar Ch);
  void InternalSetFocus(TWinControl* Control);
  void EditorFocusLeft(HWND FocusedWnd);
  // The key and wheel handling the editor hands on to.
  void GridKeyDown(Word& Key, TShiftState Shift) { KeyDown(Key, Shift); }
  void GridKeyUp(Word& Key, TShiftState Shift) { KeyUp(Key, Shift); }
  void GridKeyPress(QChar& Key) { KeyPress(Key); }
  // The text box inside the editor is not a friend of the grid and could not call the protected
  // handlers itself. These public methods pass the event on to the virtual handler, so a
  // descendant's override also sees what was typed or scrolled in the editor. The key methods take
  // the key by reference, and a change the grid makes to it reaches the editor.
  bool GridDoMouseWheel(TShiftState Shift, Integer WheelDelta, TPoint MousePos)
  {
    return DoMouseWheel(Shift, WheelDelta, MousePos);
  }
  void GridDblClick() { DblClick(); }

  // Registers the published properties descendants stream.
  static void RegisterClass();

protected:
  // Paint faults reported so far may be reported again (the data changed).
  void ForgetPaintFaults() { FPaintFaultsSeen.clear(); }
  // The helper classes need members that are not public, AxisScrolled being one meant for an axis
  // to report to. Friendship is not inherited: a class derived from TInplaceEdit or from one of
  // the others does not have this access.
  friend class TGridAxisDataEh;
  friend class TGridScrollBarEh;
  friend class TInplaceEdit;
  void CreateParams(TCreateParams& Params) override;
  void CreateHandle() override;
  void InitializeWidget() override;
  void Paint() override;
  void Resize() override;
  void Loaded() override;
  void DefineProperties(TFiler& Filer) override;
  void WMPaint(TMessage& Message) override;
  void WMEraseBkgnd(TMessage& Message) override;
  void CMStyleChanged(TMessage& Message) override;
  void WndProc(TMessage& Message) override;
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyPress(QChar& Key) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos) override;
  bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos) override;
  void DoExit() override;
  void WMLButtonDown(TMessage& Message) override;
  void WMRButtonDown(TMessage& Message) override;
  void WMMButtonDown(TMessage& Message) override;
  void WMLButtonUp(TMessage& Message) override;
  void WMRButtonUp(TMessage& Message) override;
  void WMMButtonUp(TMessage& Message) override;
  void WMLButtonDblClk(TMessage& Message) override;
  void WMCancelMode(TMessage& Message) override;
  void WMSetFocus(TMessage& Message) override;
  void WMKillFocus(TMessage& Message) override;
  void WMChar(TMessage& Message) override;
  void WMGetDlgCode(TMessage& Message) override;
  void CMWantSpecialKey(TMessage& Message) override;
  void CMMouseEnter(TMessage& Message) override;
  void CMMouseLeave(TMessage& Message) override;
  void CMFontChanged(TMessage& Message) override;

  // The cell a point falls on along one axis (-1 before it, FullCelCount past it).
  Integer CalcColFromPoint(Integer X);
  Integer CalcRowFromPoint(Integer Y);
  void FillWithFixedColor(const TRect& ARect);

  TColor FInternalColor = clWindow;
  TColor FInternalFixedColor = clBtnFace;
  TColor FInternalFixedFontColor = clWindowText;
  TColor FInternalFontColor = clWindowText;
  // Column and row 0 are given explicitly because TGridCoord starts at (-1, -1) by itself. The
  // anchor starts on the same cell, so a new grid has a current cell and a selection of one cell
  // rather than none.
  TGridCoord FCurCell{0, 0};
  TGridCoord FAnchorCell{0, 0};
  TGridCoord FHotTrackCell{-1, -1};
  // One value for the whole grid, so selecting, sizing and moving exclude each other. Whatever
  // ends a gesture, including a cancelled one, has to bring it back to gsNormalEh, or the next
  // mouse move would be taken as part of the old gesture.
  TGridStateEh FGridState = gsNormalEh;
  // The client point of the last hit test, and of the last mouse move.
  TPoint FHitTest;
  TPoint FMoveMousePos;

private:
  friend class TGridDrawStyleEh;
  // Listens to Value, or to no style at all (nullptr).
  void AttachDrawStyle(TGridDrawStyleEh* Value);
  void AxisScrolled(TGridAxisDataEh* Axis, Int64 OldPos);
  void PaintGrid();
  void PaintCells(Integer FirstCol, Integer FirstRow, Integer StartX, Integer StartY, Integer StopX,
                  Integer StopY, Integer ColLimit, Integer RowLimit, TGridDrawState BaseState,
                  const TGridRect& Selection);
  void PaintAreaClipped(const TRect& Clip, const std::function<void()>& Draw);
  void DrawVertBoundaryLine(Integer X, Integer FirstRow, Integer StartY, Integer StopY, Integer RowLimit);
  void DrawHorzBoundaryLine(Integer Y, Integer FirstCol, Integer StartX, Integer StopX, Integer ColLimit);
  void PaintEmptyAreas();
  TGridDrawState CellDrawState(Integer ACol, Integer ARow, TGridDrawState BaseState,
                               const TGridRect& Selection);
  Integer BoxEdge(TGridAxisDataEh* Axis, Integer Index, bool Start, bool Clip);
  // Positions on an axis are 64-bit while scroll bars and rectangles take Integer. A plain cast of
  // 3,000,000,000 would wrap round to a negative number; clamping gives 2,147,483,647 and keeps
  // the value on the right side.
  static Integer ClampToInt(Int64 V);
  static Integer CellAtOrAfter(TGridAxisDataEh* A, Int64 Pos, Integer MinOffset);

  // Null until BackgroundData is first called. Code inside the class should use the getter, or
  // test the field when it does not want to create the object. The line colours, the scroll-bar
  // settings and the hot-track spots follow the same rule.
  std::unique_ptr<TGridBackgroundDataEh> FBackgroundData;
  TBorderStyle FBorderStyle = TBorderStyle::bsSingle;
  bool FBufferedPaint = false;
  bool FCanEditModify = true;
  bool FCanvasRightToLeftReflected = false;
  // A plain pointer that may be null when the grid listens to no style, so drawing code must not
  // assume there is one. Assigning the field directly would leave the grid registered with its
  // former style; AttachDrawStyle is there to keep both sides in step.
  TGridDrawStyleEh* FDrawStyle = nullptr;
  bool FEditorMode = false;
  TColor FFixedColor = clBtnFace;
  bool FFlat = false;
  std::unique_ptr<TGridLineColorsEh> FGridLineColors;
  Integer FGridLineWidth = 1;
  // The count, width and scroll getters above use this pointer without a test, and FVertAxis
  // likewise. Both axes have to exist before the constructor calls anything that asks for a column
  // or a row.
  std::unique_ptr<TGridAxisDataEh> FHorzAxis;
  std::unique_ptr<TGridScrollBarEh> FHorzScrollBar;
  bool FHorzScrollBarIsShowing = false;
  Integer FInplaceCol = -1;
  Integer FInplaceRow = -1;
  TGridOptionsEh FOptions;
  Integer FScrollBarSize = 0;
  std::unique_ptr<TGridSelectionDrawParamsEh> FSelectionDrawParams;
  std::unique_ptr<TGridAxisDataEh> FVertAxis;
  std::unique_ptr<TGridScrollBarEh> FVertScrollBar;
  bool FVertScrollBarIsShowing = false;
  TRect FWinClientBoundary;
  std::unique_ptr<TGridOutBoundaryDataEh> FOutBoundaryData;
  bool FFocused = false;
  // At 0 the layout may run. BeginUpdateBoundaries raises it and EndUpdateBoundaries has to take
  // it back by one; a plain flag would let an inner pair end the outer one too early.
  Integer FBoundariesUpdateCount = 0;
  TGridOptionsEh FDesignOptionsBoost = {goRowSizingEh, goColSizingEh, goColMovingEh};
  TColor FFixedLineColor = clBlack;
  TPoint FHotTrackInCellPos{-1, -1};
  Integer FLockPaint = 0;
  bool FPainting = false;
  bool FPaintOvertaken = false;
  Integer FPaintedCols = 0;
  Integer FPaintedRows = 0;
  TGridCoord FMouseDownCell{-1, -1};
  bool FMouseInControl = false;
  std::unique_ptr<TGridHotTrackSpotEh> FNewHotTrackSpot;
  std::unique_ptr<TGridHotTrackSpotEh> FOldHotTrackSpot;
  bool FSaveCellExtents = false;
  TTimer* FGridTimer = nullptr;
  // True from the member initialiser on, so it is already set when the constructor's body begins.
  // Methods called from there can tell that the grid is not complete; the constructor has to clear
  // it at its end.
  bool FConstructing = true;

  // Scrolling.
  void ScrollAxisByPixels(TGridAxisDataEh* Axis, TGridScrollBarEh* Bar, TScrollCode ScrollCode, Integer Pos);
  // One routine serves both directions, so Axis and Bar must belong together: the horizontal axis
  // with the horizontal bar's settings. The pixel version works on positions within cells, this
  // one on whole cells, and which of them fits follows from the smooth-step setting.
  void ScrollAxisByCells(TGridAxisDataEh* Axis, TGridScrollBarEh* Bar, TScrollCode ScrollCode, Integer Pos);
  void CreateScrollBarPanels();
  // Null until CreateScrollBarPanels has run. Reading one of these fields directly, for instance
  // in a resize that comes early, may find no panel, whereas the public getters create it.
  TGridScrollBarPanelControlEh* FHorzScrollBarPanelControl = nullptr;
  TGridScrollBarPanelControlEh* FVertScrollBarPanelControl = nullptr;
  TSizeGripPanelEh* FCornerScrollBarPanelControl = nullptr;
  TSizeGripPanelEh* FExtraSizeGripControl = nullptr;
  bool FSizeGripAlwaysShow = false;
  TSizeGripPosition FSizeGripPostion = sgpBottomRight;
  TPoint FPanPoint;
  bool FLayoutHorzBarShowing = false;
  bool FLayoutVertBarShowing = false;

  // Sizing and moving.
  void EdgeSearch(TGridAxisDataEh* Axis, Integer P, Integer Band, bool FixedSizable, bool& Hit,
                  Integer& Index, Integer& Edge);
  void FinishSizing();
  void FinishMoving(TPoint MousePt);
  void MovingTimerTick();
  // Index, position and offset describe one edge and are only meaningful as a set, which is why
  // SetSizing takes all three. The index starts at -1, so no cell is being sized until a gesture
  // or a descendant sets it.
  Integer FSizingIndex = -1;
  Integer FSizingPos = 0;
  Integer FSizingOfs = 0;
  Integer FDrawenSizingPos1 = -1;
  Integer FDrawenSizingPos2 = -1;
  // Both ends of a move are -1 while nothing is moved. The source stays put during the drag and
  // the target follows the mouse, so a drop with the two equal leaves the order as it was.
  Integer FMoveFromIndex = -1;
  Integer FMoveToIndex = -1;
  Integer FMoveFromCellOriginDistance = 0;
  bool FMovePosRightSite = false;

  // Keyboard and mouse.
  void PageDownTarget(Integer& ARow);
  void PageUpTarget(Integer& ARow);
  void TabTarget(bool Backward, Integer& ACol, Integer& ARow);
  void ButtonDownMessage(TMessage& Message, TMouseButton Button);
  void ButtonUpMessage(TMessage& Message, TMouseButton Button, bool Double);
  void SelectingMouseMove(Integer X, Integer Y);
  void SelectingTimerTick();

  // The inplace editor.
  TInplaceEdit* FInplaceEdit = nullptr;
  bool FInternalFocusResetting = false;

  // A paint never raises: a fault met while painting is reported once per
  // paint and once per text until the data changes, after the paint, so
  // that the report's own repaint cannot repeat it.
  void NotePaintFault(const String& Text);
  void ReportPaintFaults();
  // The texts already reported. Without it a cell that fails each time it is drawn would bring up
  // the same report after each repaint, and the repaint caused by closing the report would raise
  // the next one. ForgetPaintFaults empties it when the data changes, so that a fault which
  // persists is reported again.
  std::set<String> FPaintFaultsSeen;
  bool FPaintFaultNoted = false;
  // An exception_ptr keeps the exception alive after the handler that caught it has ended. The
  // fault can therefore be kept until the paint is over and rethrown then with its own type and
  // text.
  std::vector<std::exception_ptr> FPaintFaultsPending;
};

// Fills a straight line as a rectangle in the canvas pen's colour.
void FillGridLineEh(TCustomGridEh* Grid, Integer X1, Integer Y1, Integer X2, Integer Y2, Integer Width);
// Registers the foundation's streamable classes (the texts, the base grid).
void RegisterGridLibFoundationClasses();
// Tells a form designer that the control's form changed (none runs here).
void NotifyDesignerModifiedEh(TControl* Control);
// Sets a base grid's options from outside the grid class.
void SetGridOptionsEh(TCustomGridEh* Grid, TGridOptionsEh Options);

// ---------------------------------------------------------------------------
// The inplace editor: a borderless window over the current cell holding one
// masked text box, which routes navigation keys back to the grid.

class TInplaceEdit;

class TInplaceEditCoreControl : public TCustomMaskEdit {
  VELMORA_CLASS(TInplaceEditCoreControl)
  using inherited = TCustomMaskEdit;
public:
  explicit TInplaceEditCoreControl(TInplaceEdit* AOwner);

  // Defined outside the class because TInplaceEdit is only declared, not defined, at this point,
  // and an inline body could not use its members. ParentEdit can stay inline since it hands out
  // the pointer without looking into it.
  TCustomGridEh* Grid() const;
  TInplaceEdit* ParentEdit() const { return FParentEdit; }
  void Deselect();
  virtual void UpdateContents();
  // Asks the grid.
  bool EditCanModify() override;

protected:
  void WndProc(TMessage& Message) override;
  void Change() override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyPress(QChar& Key) override;
  void KeyUp(Word& Key, TShiftState Shift) override;
  bool DoMouseWheel(TShiftState Shift, Integer WheelDelta, TPoint MousePos) override;
  void DblClick() override;
  void WMGetDlgCode(TMessage& Message) override;
  void WMKillFocus(TMessage& Message) override;

private:
  // Not owned. The outer editor holds a pointer to this control as well, so the two refer to each
  // other, and code running while one of them is destroyed should not reach for the other.
  TInplaceEdit* FParentEdit;
};

// The outer window of the editor. Text, mask, selection and the modified flag live in the inner
// text box, and the methods here pass on to it, so the grid deals with one object. They use the
// inner control without a test and are therefore usable once the constructor has made it.
class TInplaceEdit : public TCustomControl {
  VELMORA_CLASS(TInplaceEdit)
  using inherited = TCustomControl;
public:
  explicit TInplaceEdit(TComponent* AOwner);

  TCustomGridEh* Grid() const { return FGrid; }
  void SetGrid(TCustomGridEh* Value) { FGrid = Value; }
  Integer ClickTime() const { return FClickTime; }
  void SetClickTime(Integer Value) { FClickTime = Value; }
  TInplaceEditCoreControl* EditCoreControl() const { return FEditCoreControl; }
  bool InternalTextSetting() const { return FInternalTextSetting; }

  String Text() const { return FEditCoreControl->Text(); }
  void SetText(const String& Value);
  String EditText() const { return FEditCoreControl->EditText(); }
  String EditMask() const { return FEditCoreControl->EditMask(); }
  void SetEditMask(const String& Value) { FEditCoreControl->SetEditMask(Value); }
  bool IsMasked() const { return FEditCoreControl->IsMasked(); }
  Integer MaxLength() const { return FEditCoreControl->MaxLength(); }
  void SetMaxLength(Integer Value) { FEditCoreControl->SetMaxLength(Value); }
  bool ReadOnly() const { return FEditCoreControl->ReadOnly(); }
  void SetReadOnly(bool Value) { FEditCoreControl->SetReadOnly(Value); }
  bool Modified() const { return FEditCoreControl->Modified(); }
  void SetModified(bool Value) { FEditCoreControl->SetModified(Value); }
  bool AutoSelect() const { return FEditCoreControl->AutoSelect(); }
  void SetAutoSelect(bool Value) { FEditCoreControl->SetAutoSelect(Value); }
  Integer SelStart() const { return FEditCoreControl->SelStart(); }
  void SetSelStart(Integer Value) { FEditCoreControl->SetSelStart(Value); }
  Integer SelLength() const { return FEditCoreControl->SelLength(); }
  void SetSelLength(Integer Value) { FEditCoreControl->SetSelLength(Value); }
  String SelText() const { return FEditCoreControl->SelText(); }
  void SetSelText(const String& Value) { FEditCoreControl->SetSelText(Value); }

  void Move(const TRect& Loc);
  void UpdateLoc(const TRect& Loc);
  bool Visible();
  bool Focused();
  void SetFocus() override;
  void Deselect() {}
  void Reset() { FEditCoreControl->Reset(); }
  void SelectAll() { FEditCoreControl->SelectAll(); }
  void SetSel(Integer AStartPos, Integer ALength);
  // Counts the units of Text and not of EditText, so where a mask makes the two differ it follows
  // Text. SelStart and SelLength refer to the inner control and need not match this count.
  Integer GetTextLen() const { return Integer(Text().size()); }

  // The question goes from the editor to its text box and from there to the grid, so the grid's
  // CanEditModify has the last word. An override at this level affects callers that ask the outer
  // editor, not the text box itself.
  virtual bool EditCanModify() { return FEditCoreControl->EditCanModify(); }
  virtual void GetEditCoreControlRect(TRect& Rect);
  // Returning false says that the command was not dealt with and can take its usual course in the
  // text box. A descendant that does the work itself returns true; the same goes for pasting and
  // clearing.
  virtual bool HandleCut(TMessage& Message) { (void)Message; return false; }
  virtual bool HandlePaste(TMessage& Message) { (void)Message; return false; }
  virtual bool HandleClear(TMessage& Message) { (void)Message; return false; }
  virtual TInplaceEditCoreControl* CreateEditCoreControl();
  virtual void UpdateEditCoreControlBounds();
  virtual void EditChanged() {}
  virtual void CoreControlKillFocus(HWND FocusedWnd) { (void)FocusedWnd; }
  virtual void HandleCoreControlKey(TMessage& Message);
  virtual void UpdateContents();
  virtual void Hide();

  void DblClick() override;

protected:
  friend class TInplaceEditCoreControl;
  friend class TCustomGridEh;
  void WndProc(TMessage& Message) override;
  void WMGetDlgCode(TMessage& Message) override;
  bool DoMouseWheel(TShiftState Shift, Integer WheelDelta, TPoint MousePos) override;
  void InternalMove(const TRect& Loc, bool Redraw);
  // The base constructor can make only the base's core control: a
  // descendant with its own CreateEditCoreControl calls this in its
  // constructor.
  void RemakeEditCoreControl();

private:
  TCustomGridEh* FGrid = nullptr;
  Integer FClickTime = 0;
  // RemakeEditCoreControl puts another control in its place, so a pointer taken from
  // EditCoreControl before a descendant's constructor has finished may no longer be the current
  // one. Settings made on the first control have to be made again on the new one.
  TInplaceEditCoreControl* FEditCoreControl = nullptr;
  bool FInternalTextSetting = false;
};

// ---------------------------------------------------------------------------
// List boxes on the base grid: one column, one row per item.

class TCustomListboxEh;
class TCustomImageList;

using TLBGetDataEvent = std::function<void(TWinControl* Control, Integer Index, String& Data)>;
using TLBGetDataObjectEvent = std::function<void(TWinControl* Control, Integer Index, TObject*& DataObject)>;

// An item object that draws itself and answers mouse and keys.
class TCustomListboxItemEh : public TObject {
  VELMORA_CLASS(TCustomListboxItemEh)
public:
  virtual bool GetDefaultFlag() { return true; }
  virtual void GetDisplayText(TCustomListboxEh* Listbox, Integer Index, String& Text);
  virtual void DrawItem(TCustomListboxEh* Listbox, Integer Index, TRect Rect, TGridDrawState State);
  // Does nothing by default, like the other mouse and key methods, so an item overrides just those
  // it needs. The list box and index are passed in on each call, which means an item need not
  // remember where it stands in the list.
  virtual void MouseDown(TCustomListboxEh* Listbox, Integer Index, TMouseButton Button, TShiftState Shift,
                         TPoint InItemPos)
  {
    (void)Listbox; (void)Index; (void)Button; (void)Shift; (void)InItemPos;
  }
  virtual void MouseMove(TCustomListboxEh* Listbox, Integer Index, TShiftState Shift, TPoint InItemPos)
  {
    (void)Listbox; (void)Index; (void)Shift; (void)InItemPos;
  }
  virtual void MouseUp(TCustomListboxEh* Listbox, Integer Index, TMouseButton Button, TShiftState Shift,
                       TPoint InItemPos)
  {
    (void)Listbox; (void)Index; (void)Button; (void)Shift; (void)InItemPos;
  }
  // The key is a reference, so an item can change it and the caller sees the result, for example
  // to keep the list from acting on a key the item has used.
  virtual void KeyPress(TCustomListboxEh* Listbox, Integer Index, QChar& Key, TShiftState Shift)
  {
    (void)Listbox; (void)Index; (void)Key; (void)Shift;
  }
  virtual bool IsDataItem() { return true; }
  virtual void Execute(TCustomListboxEh* Sender, Integer ItemIndex, TPoint InItemPos, TShiftState Shift)
  {
    (void)Sender; (void)ItemIndex; (void)InItemPos; (void)Shift;
  }
};

class TPopupListboxItemEh : public TCustomListboxItemEh {
  VELMORA_CLASS(TPopupListboxItemEh)
public:
  // IsCloseListbox is passed by reference, so an item can keep the popup open after the mouse is
  // released on it. This suits an item with parts that are clicked more than once.
  virtual void MouseUpInPopup(TCustomListboxEh* Listbox, Integer Index, bool& IsCloseListbox, TShiftState Shift,
                              TMouseButton Button, TPoint Pos);
  // By default running an item closes the popup. An item that just changes its own state, such as
  // a switch in the list, would return false.
  virtual bool CloseOnExecute(TCustomListboxEh* Sender, Integer ItemIndex) { (void)Sender; (void)ItemIndex; return true; }
};

class TCustomListboxEh : public TCustomGridEh {
  VELMORA_CLASS(TCustomListboxEh)
  using inherited = TCustomGridEh;
public:
  explicit TCustomListboxEh(TComponent* AOwner);
  ~TCustomListboxEh() override;

  Integer Count();
  void SetCount(Integer Value);
  TCustomImageList* ImageList() const { return FImageList; }
  // Keeps the pointer without taking ownership and starts no repaint. The image list has to
  // outlive the list box or be taken out before it is freed.
  void SetImageList(TCustomImageList* Value) { FImageList = Value; }
  Integer ItemHeight() const { return FItemHeight; }
  void SetItemHeight(Integer Value);
  // The grid always has a current row, even before anything was chosen, so Row alone cannot say
  // that nothing is selected. FRowSeleced supplies that: in a new list Row is 0 and the flag is
  // false, which gives -1. Code that moves the current row on behalf of the user has to set the
  // flag too.
  Integer ItemIndex() const { return FRowSeleced ? Row() : -1; }
  void SetItemIndex(Integer Value);
  // Goes through the virtual GetItems, which the popup lists override. Code here and in
  // descendants should ask Items and not read FItems, or it may work on a list other than the one
  // being shown.
  TStrings* Items() { return GetItems(); }
  void SetItemsValue(TStrings* Value) { SetItems(Value); }
  TAlignment ItemAlignment() const { return FItemAlignment; }
  void SetItemAlignment(TAlignment Value);
  bool Sorted() const { return FSorted; }
  // Records the wish and nothing more: items already in the list are not put in order by this
  // call.
  void SetSorted(bool Value) { FSorted = Value; }
  bool UseItemObjects() const { return FUseItemObjects; }
  void SetUseItemObjects(bool Value);
  bool VirtualItems() const { return FVirtualItems; }
  void SetVirtualItems(bool Value);

  Integer ItemAtPos(TPoint Pos, bool Existing);
  Integer StrictIndexToClient(TPoint Pos);
  void InvalidateIndex(Integer AItemIndex);
  void SyncRowCount();
  // The item object of a row, when item objects are on and it has one.
  TCustomListboxItemEh* ItemObject(Integer Index);

  virtual TStrings* GetItems() { return FItems.get(); }
  virtual void GetItemDisplayText(Integer Index, String& Text);
  virtual void DrawItem(Integer Index, TRect Rect, TGridDrawState State);
  virtual void GetItemText(Integer Index, String& Text);
  virtual void SetItems(TStrings* Value);
  virtual void DefaultDrawItem(Integer Index, TRect ARect, TGridDrawState State);
  virtual Integer GetTextHeight();

  TLBGetDataEvent OnData;
  TLBGetDataObjectEvent OnDataObject;
  TListGetImageIndexEventEh OnGetImageIndex;

protected:
  // Row number and item index are the same thing, as ItemIndex returns Row unchanged. This holds
  // while the list has no fixed rows; a fixed row at the top would shift each item by one against
  // its row.
  void DrawCell(Integer ACol, Integer ARow, TRect ARect, TGridDrawState State) override;
  void FocusCell(Integer ACol, Integer ARow, bool MoveAnchor) override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyPress(QChar& Key) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void Resize() override;
  void ItemsChanged(TObject* Sender);
  // The item under a client point that may lie outside the list.
  Integer MouseItem(TPoint Pos);

  // The list box's own items. In a popup list GetItems may answer with another list, so the
  // content of this one does not prove what is on screen.
  std::unique_ptr<TStringList> FItems;
  TCustomImageList* FImageList = nullptr;
  TAlignment FItemAlignment = taLeftJustify;
  Integer FItemHeight = 0;
  bool FRowSeleced = false;
  bool FSorted = false;
  bool FUseItemObjects = false;
  bool FVirtualItems = false;
  Integer FVirtualRowCount = 0;
};

// The state both popup lists share: the item under the mouse, the size the
// user gave with the grip, the closing decision of a release.
struct TPopupListboxStateEh {
  Integer FBorderWidth = 0;
  // A list that belongs to someone else, null when there is none. The popup keeps just the
  // pointer, so whoever frees the list has to take it out with SetExtItems first.
  TStrings* FExtItems = nullptr;
  Integer FMouseIndex = -1;
  TPoint FMousePos{-1, -1};
  Integer FRowCount = 0;
  // Says whether FResizedRowCount and FResizedWidth mean anything. Both start at 0, which is not a
  // size to open a popup with, so they should be read after this flag has been found true.
  bool FSizeGripResized = false;
  Integer FResizedRowCount = 0;
  Integer FResizedWidth = 0;
  // A flag and not a counter: when two stretches of code that set it are nested, the inner one
  // ends the outer one as it clears the flag. A size set after that would pass for one the user
  // chose.
  bool FInternalResizing = false;
  bool FIsMouseUpCloseListbox = false;
};

// A stand-alone popup list that never takes the focus.
class TPopupListboxEh : public TCustomListboxEh, protected TPopupListboxStateEh {
  VELMORA_CLASS(TPopupListboxEh)
  using inherited = TCustomListboxEh;
public:
  explicit TPopupListboxEh(TComponent* AOwner);

  // The shared state is inherited as protected, so outside code reaches it through these getters
  // and setters, while descendants can work on the fields.
  Integer BorderWidth() const { return FBorderWidth; }
  bool IsMouseUpCloseListbox() const { return FIsMouseUpCloseListbox; }
  // The rows the popup's height holds (the grid's own count is
  // TCustomGridEh::RowCount).
  Integer RowCount() const { return FRowCount; }
  // Hides the grid's SetRowCount and does not override it, since neither is virtual. Which one
  // runs depends on the type of the pointer: through a TPopupListboxEh it sets how many rows the
  // popup is high, through a TCustomGridEh it changes the number of rows in the list.
  void SetRowCount(Integer Value);
  TStrings* ExtItems() const { return FExtItems; }
  void SetExtItems(TStrings* Value);
  Integer ResizedRowCount() const { return FResizedRowCount; }
  Integer ResizedWidth() const { return FResizedWidth; }
  bool SizeGripResized() const { return FSizeGripResized; }
  void SetSizeGripResized(bool Value) { FSizeGripResized = Value; }
  bool InternalResizing() const { return FInternalResizing; }
  void SetInternalResizing(bool Value) { FInternalResizing = Value; }
  Integer MouseIndex() const { return FMouseIndex; }

  Integer GetBorderSize();
  void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;
  bool CanFocus() const override { return false; }
  // Painted as focused while the editor that opened it keeps the focus.
  bool Focused() const override { return true; }
  // Shown on top of the other windows without taking the activation.
  void Show();
  // Makes the window invisible and destroys nothing. Items, item index and a size given by the
  // user are kept and are there again at the next Show.
  void Hide() { SetVisible(false); }
  // A top-level window: its Left and Top are screen coordinates.
  TPoint ClientOrigin() const override;

  // With this override the methods inherited from the list box that ask Items also work on the
  // list the popup shows, without knowing about the external one.
  TStrings* GetItems() override;
  void SetItems(TStrings* Value) override;
  void GetItemText(Integer Index, String& Text) override;
  // The raised double edge around the window, in the 3-D look.
  virtual void DrawBorder();
  virtual void GetDataObject(TWinControl* Control, Integer Index, TObject*& DataObject);

protected:
  void CreateParams(TCreateParams& Params) override;
  QWidget* CreateWidget(QWidget* ParentWidget) override;
  void WndProc(TMessage& Message) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos) override;
  bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos) override;
};

// The list grid inside the popup list form.
class TPopupListboxGridEh : public TCustomListboxEh, protected TPopupListboxStateEh {
  VELMORA_CLASS(TPopupListboxGridEh)
  using inherited = TCustomListboxEh;
public:
  explicit TPopupListboxGridEh(TComponent* AOwner);

  // Of the shared state this class publishes the items, the mouse index and the closing decision.
  // Row count, grip and resized size are kept by the form in fields of its own, so the copies
  // inherited here are not what the form returns and should not be read in their place.
  bool IsMouseUpCloseListbox() const { return FIsMouseUpCloseListbox; }
  TStrings* ExtItems() const { return FExtItems; }
  void SetExtItems(TStrings* Value);
  Integer MouseIndex() const { return FMouseIndex; }
  Integer GetBorderSize();
  // The list of a non-activating popup never takes the focus from the
  // editor that opened it.
  bool CanFocus() const override { return false; }

  TStrings* GetItems() override;
  void SetItems(TStrings* Value) override;
  void GetItemText(Integer Index, String& Text) override;
  virtual void GetDataObject(TWinControl* Control, Integer Index, TObject*& DataObject);

protected:
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
};

// The non-activating popup form that hosts a list grid.
class TPopupListboxFormEh : public TPopupInactiveFormEh {
  VELMORA_CLASS(TPopupListboxFormEh)
  using inherited = TPopupInactiveFormEh;
public:
  explicit TPopupListboxFormEh(TComponent* AOwner);

  // Nearly every method of the form passes its work to this grid without a test for null, so the
  // constructor has to create it before anything else is asked. The grid stays the same for the
  // life of the form as far as callers are concerned, and settings made on it directly are seen
  // through the form as well.
  TPopupListboxGridEh* ListGrid() const { return FListGrid; }
  TStrings* Items() const { return FListGrid->Items(); }
  Integer ItemIndex() const { return FListGrid->ItemIndex(); }
  void SetItemIndex(Integer Value) { FListGrid->SetItemIndex(Value); }
  Integer ItemHeight() const { return FListGrid->ItemHeight(); }
  void SetItemHeight(Integer Value) { FListGrid->SetItemHeight(Value); }
  Integer Count() const { return FListGrid->Count(); }
  bool IsMouseUpCloseListbox() const { return FListGrid->IsMouseUpCloseListbox(); }
  Integer RowCount() const { return FRowCount; }
  // Sets the height of the popup in rows and is kept in the form's own FRowCount. It is not the
  // number of items: that comes from Count, and a list of 50 items in a popup of 8 rows scrolls.
  void SetRowCount(Integer Value);
  bool SizeGripResized() const { return FSizeGripResized; }
  Integer ResizedRowCount() const { return FResizedRowCount; }
  Integer ResizedWidth() const { return FResizedWidth; }
  void SetSizeGripResized(bool Value) { FSizeGripResized = Value; }
  // Set while the owner sizes the list, so that only the user's sizing is
  // remembered.
  bool InternalResizing() const { return FInternalResizing; }
  void SetInternalResizing(bool Value) { FInternalResizing = Value; }
  TCustomImageList* ImageList() const { return FListGrid->ImageList(); }
  void SetImageList(TCustomImageList* Value) { FListGrid->SetImageList(Value); }
  TStrings* ExtItems() const { return FListGrid->ExtItems(); }
  void SetExtItems(TStrings* Value) { FListGrid->SetExtItems(Value); }
  bool SizeGripAlwaysShow() const { return FListGrid->SizeGripAlwaysShow(); }
  void SetSizeGripAlwaysShow(bool Value) { FListGrid->SetSizeGripAlwaysShow(Value); }
  TGridSelectionDrawParamsEh* SelectionDrawParams() const { return FListGrid->SelectionDrawParams(); }
  void SetSelectionDrawParams(TGridSelectionDrawParamsEh* Value) { FListGrid->SetSelectionDrawParams(Value); }
  bool Sorted() const { return FListGrid->Sorted(); }
  void SetSorted(bool Value) { FListGrid->SetSorted(Value); }
  bool UseItemObjects() const { return FListGrid->UseItemObjects(); }
  void SetUseItemObjects(bool Value) { FListGrid->SetUseItemObjects(Value); }
  // The list grid asks the form's handler, with the form as the sender.
  TListGetImageIndexEventEh OnGetImageIndex;

  // Is called for the owner's sizing and for the user's alike. InternalResizing is what tells them
  // apart, so code that places the popup has to set it before the call and clear it afterwards.
  void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;
  void HandleNeeded();

  virtual void ListGridMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  // Text height and border size come from the list grid, because it is the grid's font and border
  // that decide how much room the rows need. A descendant that draws its own rows can override
  // this without replacing the grid.
  virtual Integer GetTextHeight() { return FListGrid->GetTextHeight(); }
  virtual Integer GetBorderSize() { return FListGrid->GetBorderSize(); }

protected:
  void WndProc(TMessage& Message) override;
  bool DoMouseWheel(TShiftState Shift, Integer WheelDelta, TPoint MousePos) override;

private:
  Integer FrameHeight();

  bool FInternalResizing = false;
  TPopupListboxGridEh* FListGrid = nullptr;
  Integer FResizedRowCount = 0;
  Integer FResizedWidth = 0;
  Integer FRowCount = 0;
  bool FSizeGripResized = false;
};

// Adds no members and takes over the constructors of its base, so it behaves like the popup form.
// Being a class of its own, it can be told apart by type and extended without touching the other
// popup lists.
class TMRUListboxEh : public TPopupListboxFormEh {
  VELMORA_CLASS(TMRUListboxEh)
public:
  using TPopupListboxFormEh::TPopupListboxFormEh;
};
