// DBGridEhToolCtrlsDragWin.cpp: the floating picture of a column title that
// follows the mouse while the column is moved, and the arrow under it that
// marks where the column will land.
#include "gridlib/tools/DBGridEhToolCtrls.h"

#include "gridlib/foundation/GridPlatformEh.h"
#include "platform/gui/Forms.h"

#include <cmath>

// ---------------------------------------------------------------------------
// TDBGridMovePointEh

TDBGridMovePointEh::TDBGridMovePointEh(TComponent* AOwner) : TGridMoveLineEh(AOwner)
{
  // Seven pixels is the width of the arrow's top row in DrawArrow. The height is only a start
  // value: UpdateMovePoint sets it to FMovePointSize + 5 whenever the arrow is placed.
  inherited::SetBounds(Left(), Top(), 7, 4);
}

// LineTo leaves out its end pixel, so the rows cover 7, 5, 3 and 1 pixels (x 0..6, 1..5, 2..4, 3)
// and the stem runs at x = 3 from y = 4 to H - 1. With H = 9 the stem is five pixels long. The
// shape has a fixed width, hence W is not used.
void TDBGridMovePointEh::DrawArrow(TCanvas* C, Integer W, Integer H)
{
  (void)W;
  C->Pen()->SetColor(ColorToRGB(FForePaintColor));
  auto Seg = [C](Integer X1, Integer Y1, Integer X2, Integer Y2) {
    C->MoveTo(X1, Y1);
    C->LineTo(X2, Y2);
  };
  Seg(0, 0, 7, 0);
  Seg(1, 1, 6, 1);
  Seg(2, 2, 5, 2);
  Seg(3, 3, 4, 3);
  Seg(3, 4, 3, H);
}

void TDBGridMovePointEh::PaintWindow(HDC DC)
{
  TExternalCanvas C(DC);
  // White is the colour key: everything but the arrow stays see-through.
  C.Brush()->SetColor(clWhite);
  C.FillRect(TRect(0, 0, Width(), Height()));
  DrawArrow(&C, Width(), Height());
}

// ---------------------------------------------------------------------------
// TDBGridTitleDragWin

namespace {

// Owned by the application object, not by this pointer; the window's destructor clears it, so
// GetTitleDragWin can make a new window afterwards.
TDBGridTitleDragWin* GTitleDragWin = nullptr;

TRect BoundsOfEh(TControl* Control)
{
  return TRect(Control->Left(), Control->Top(), Control->Left() + Control->Width(),
               Control->Top() + Control->Height());
}

} // namespace

TDBGridTitleDragWin::TDBGridTitleDragWin(TComponent* AOwner) : TGridDragFormEh(AOwner)
{
  SetBorderStyle(bsNone);
  SetColor(clWindow);
  SetDoubleBuffered(true);
  FMovePoint = new TDBGridMovePointEh(this);
}

TDBGridTitleDragWin::~TDBGridTitleDragWin()
{
  // Another instance of the class leaves the shared pointer alone.
  if (GTitleDragWin == this)
    GTitleDragWin = nullptr;
  // A grid that outlives the window must not notify it any more; a grid freed first has already
  // been cleared by Notification.
  if (FGrid)
    FGrid->RemoveFreeNotification(this);
}

// The picture draws through its column's grid; a grid that is freed takes
// the picture with it.
void TDBGridTitleDragWin::SetDrawObject(TColumnTitleEh* ADrawObject)
{
  // A title without a column or a grid counts as no title, so FDrawObject is set only together
  // with FGrid.
  TCustomDBGridEh* NewGrid = ADrawObject && ADrawObject->Column() ? ADrawObject->Column()->GetGrid() : nullptr;
  // The notification follows the grid, not the title: dragging another title of the same grid
  // leaves the registration as it is.
  if (NewGrid != FGrid) {
    if (FGrid)
      FGrid->RemoveFreeNotification(this);
    FGrid = NewGrid;
    if (FGrid)
      FGrid->FreeNotification(this);
  }
  FDrawObject = NewGrid ? ADrawObject : nullptr;
}

void TDBGridTitleDragWin::Notification(TComponent* AComponent, TOperation Operation)
{
  inherited::Notification(AComponent, Operation);
  if (Operation != opRemove || AComponent != FGrid || !FGrid)
    return;
  // Both pointers go before the window is hidden: HideAnimated then finds no style to ask, and
  // nothing painted on the way reaches into the grid being freed. The empty rectangle skips the
  // animation.
  FGrid = nullptr;
  FDrawObject = nullptr;
  HideAnimated(TRect());
}

// Brings the arrow's place and visibility in line with the window, so it runs after each change of
// bounds or visibility. The arrow's centre is its fourth pixel, hence the - 3: for a FMovePointPos
// of 100 it stands at 97 and its stem at 100. A FMovePointSize of 4 gives a height of 9.
void TDBGridTitleDragWin::UpdateMovePoint()
{
  const bool Shown = Visible();
  FMovePoint->TGridDragFormEh::SetBounds(FMovePointPos - 3, Top() + Height(), FMovePoint->Width(),
                                          FMovePointSize + 5);
  // The place is already updated here; the colours are taken only when the arrow turns from hidden
  // to shown.
  if (Shown == FMovePoint->Visible())
    return;
  if (Shown) {
    FMovePoint->SetForePaintColor(cl3DDkShadow);
    FMovePoint->SetLineColor(cl3DDkShadow);
    FMovePoint->SetBackPaintColor(FDrawObject ? FDrawObject->Color() : clBtnFace);
  }
  FMovePoint->TPopupInactiveFormEh::SetVisible(Shown);
  if (Shown)
    FMovePoint->Invalidate();
}

void TDBGridTitleDragWin::StartShow(TColumnTitleEh* ADrawObject, TPoint Pos, Integer AWidth, Integer AHeight,
                                    Integer AMovePointPos, Integer AMoveSize)
{
  // The title and the arrow's place are stored before the window appears, since painting and
  // UpdateMovePoint read them. UpdateMovePoint follows the inherited call because it needs the new
  // top, height and visibility.
  SetDrawObject(ADrawObject);
  FMovePointPos = AMovePointPos;
  FMovePointSize = AMoveSize;
  inherited::StartShow(Pos, AWidth, AHeight);
  UpdateMovePoint();
  Invalidate();
}

void TDBGridTitleDragWin::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight,
                                    Integer AMovePointPos, Integer AMoveSize)
{
  FMovePointPos = AMovePointPos;
  FMovePointSize = AMoveSize;
  // Compared before the inherited call, after which the old bounds are gone.
  const bool Moved = ALeft != Left() || ATop != Top() || AWidth != Width() || AHeight != Height();
  inherited::SetBounds(ALeft, ATop, AWidth, AHeight);
  // Needed even when the window stays put: the landing place alone may have changed.
  UpdateMovePoint();
  if (Moved)
    Invalidate();
}

// Runs in a loop until the time is over, so the caller waits for it. Each frame is computed from
// the elapsed time, so slow painting gives fewer frames, not a longer animation. After 50 of 200
// ms F is 0.25 and the opacity 63 when fading in, 191 when fading out. The end state itself is not
// drawn; the callers set it.
void TDBGridTitleDragWin::Animate(const TRect& From, const TRect& To, Cardinal Duration, bool FadeIn)
{
  const Int64 Start = GetTickCountEh();
  for (;;) {
    const Int64 Elapsed = GetTickCountEh() - Start;
    // The test for 0 comes first and keeps the division below from dividing by zero. A window
    // hidden meanwhile ends the loop too.
    if (Duration == 0 || Elapsed >= Int64(Duration) || !Visible())
      return;
    const double F = double(Elapsed) / double(Duration);
    const TPoint TopLeft = InterpolatePointEh(From.TopLeft(), To.TopLeft(), F);
    const TPoint BottomRight = InterpolatePointEh(From.BottomRight(), To.BottomRight(), F);
    SetBounds(TopLeft.X, TopLeft.Y, BottomRight.X - TopLeft.X, BottomRight.Y - TopLeft.Y, FMovePointPos,
              FMovePointSize);
    SetAlphaBlendValue(Byte(std::trunc((FadeIn ? F : 1.0 - F) * 255.0)));
    Repaint();
  }
}

void TDBGridTitleDragWin::StartShowAnimated(TColumnTitleEh* ADrawObject, TRect ASourceBounds, TPoint APos,
                                            Integer AWidth, Integer AHeight, Integer AMovePointPos,
                                            Integer AMoveSize)
{
  const TRect Target(APos.X, APos.Y, APos.X + AWidth, APos.Y + AHeight);
  TDBGridEhStyle* Style = ADrawObject && ADrawObject->Column() && ADrawObject->Column()->GetGrid()
                              ? ADrawObject->Column()->GetGrid()->Style()
                              : nullptr;
  // Without a style the duration is 0: Animate returns at once and the window simply stands at its
  // target.
  const Cardinal Duration = Style ? Style->TitleStartColumnMovingAnimationTime() : 0;
  // StartShow shows the window at its target place; made invisible first, it does not flash there
  // before the animation starts from the source rectangle.
  if (Duration > 0)
    SetAlphaBlendValue(0);
  StartShow(ADrawObject, APos, AWidth, AHeight, AMovePointPos, AMoveSize);
  Repaint();
  Animate(ASourceBounds, Target, Duration, true);
  // Animate stops before its last frame, so the exact bounds and full opacity are set here.
  SetBounds(Target.Left, Target.Top, Target.Width(), Target.Height(), FMovePointPos, FMovePointSize);
  SetAlphaBlendValue(255);
}

void TDBGridTitleDragWin::HideAnimated(TRect ATargetBounds)
{
  if (!ATargetBounds.IsEmpty() && Visible()) {
    TDBGridEhStyle* Style = FGrid ? FGrid->Style() : nullptr;
    const Cardinal Duration = Style ? Style->TitleFinishColumnMovingAnimationTime() : 0;
    Animate(BoundsOfEh(this), ATargetBounds, Duration, false);
  }
  TPopupInactiveFormEh::SetVisible(false);
  UpdateMovePoint();
  // The fade leaves a low opacity behind; a later StartShow without animation would otherwise show
  // a nearly invisible window.
  SetAlphaBlendValue(255);
}

// Paints in layers: the background, the title cell through the grid's own painter, a dark frame,
// and the count of selected columns. Without a grid or a column only the background and the frame
// appear.
void TDBGridTitleDragWin::DrawTitle(TCanvas* C, Integer W, Integer H)
{
  const TRect Client(0, 0, W, H);
  C->Brush()->SetColor(ColorToRGB(Color()));
  C->FillRect(Client);
  TCustomDBGridEh* G = FGrid;
  TColumnEh* Column = FDrawObject ? FDrawObject->Column() : nullptr;
  if (G && Column) {
    C->Brush()->SetColor(G->GridLineParams()->GetDarkColor());
    C->FrameRect(Client);
    TDBGridDrawTitleCellParamsEh T;
    T.InitParams(Column, G->IsUseMultiTitle() ? G->ColumnLeaf(Column->Index()) : nullptr);
    // Under multi-titles the text is that of the column's own leaf, not the caption of the whole
    // title.
    T.FText = T.FMultiTitleNode ? T.FMultiTitleNode->Text() : FDrawObject->Caption();
    T.FColor = FDrawObject->Color();
    T.FSecondColor = G->TitleParams()->SecondColor();
    T.FFont->Assign(FDrawObject->Font());
    T.FAlignment = FDrawObject->Alignment();
    T.FSortMarker = FDrawObject->SortMarker();
    T.FDrawSortIndex = false;
    T.FWordWrap = false;
    T.FOrientation = tohHorizontal;
    T.FDraw3DBorder = G->OptionsEh().Contains(dghFixed3D);
    T.FDrawByThemes = G->TitleParams()->GetActualFillStyle() == cfstThemedEh &&
                      ((G->Style() && G->Style()->IsCustomStyleActive()) || ThemesEnabledVistaOrLaterEh());
    T.FDrawByThemesOverLines =
        T.FDrawByThemes && G->Style() && G->Style()->ThemeTitleFillElement() == gtfeSplitButtonEh;
    T.FDrawFilterButton = false;
    T.FCellMultiSelected = false;
    T.FVertBorderInFillStyle = false;
    T.FHorzBorderInFillStyle = false;
    T.FLayout = tlCenter;
    T.FCellState = TGridDrawState{gdFixed};
    TRect Inside = Client;
    // One pixel on each side is kept free for the frame.
    Inside.Inflate(-1, -1);
    T.FForeInsideRect = Inside;
    T.FForeXDataOffset = T.FDraw3DBorder ? 1 : 2;
    T.FForeYDataOffset = T.FForeXDataOffset;
    G->DefaultDrawTitleCell(C, Inside, &T);
  }
  C->Brush()->SetColor(ColorToRGB(cl3DDkShadow));
  C->FrameRect(Client);
  if (!G || G->Selection()->SelectionType() != gstColumns || G->Selection()->Columns()->Count() == 0)
    return;
  // The number of the selected columns that move together.
  const String Count = String::number(G->Selection()->Columns()->Count());
  C->Font()->Assign(FDrawObject ? FDrawObject->Font() : Font());
  C->Font()->SetSize(6);
  // The box stands two pixels from the top and right edges: a text 5 wide and 10 high in a window
  // 100 wide gives a box from x = 89 to 98 and y = 2 to 14.
  const Integer TW = C->TextWidth(Count) + 4;
  const Integer TH = C->TextHeight(Count) + 2;
  const TRect Badge(W - 2 - TW, 2, W - 2, 2 + TH);
  C->Brush()->SetColor(ColorToRGB(clWindow));
  C->FillRect(Badge);
  C->Brush()->SetColor(ColorToRGB(cl3DDkShadow));
  C->FrameRect(Badge);
  C->Brush()->SetStyle(bsClear);
  C->Font()->SetColor(ColorToRGB(clWindowText));
  DrawCellTextEh(C, Badge, false, 0, 0, Count, taCenter, tlCenter, false, false, 0, 0, false, true);
  C->Brush()->SetStyle(bsSolid);
}

void TDBGridTitleDragWin::PaintWindow(HDC DC)
{
  TExternalCanvas C(DC);
  DrawTitle(&C, Width(), Height());
}

TDBGridTitleDragWin* GetTitleDragWin()
{
  if (!GTitleDragWin)
    GTitleDragWin = new TDBGridTitleDragWin(Application);
  return GTitleDragWin;
}
