// ToolCtrlsEhButtonPaint.cpp: the painters of edit buttons, spin buttons, check
// boxes and tree glyphs, through the style's elements or the classic drawing.
#include "gridlib/foundation/ToolCtrlsEh.h"

#include "platform/gui/Themes.h"
#include "platform/rtl/Math.h"

namespace {

// Paints edit-button faces and glyphs, check boxes and tree nodes, each in a themed or a classic
// form. PaintButtonControlEh sends a button either straight to the painters or through the bitmap
// cache, which runs the same painters once per distinct key. This flag and GUseBitmapCache are
// shared by the whole process. A change of this flag must also reset the cached width and the
// cached bitmaps, as SetButtonThemesEnabledEh does.
bool GButtonThemes = true;
bool GUseBitmapCache = false;
Integer GDefaultEditButtonWidth = 0;   // 0: not computed yet

// The glyph size of the system check box: 13 pixels at 96 dots per inch.
constexpr TSize CheckGlyphSize{13, 13};

// R is taken by value, so the caller's rectangle stays as it was; a negative D shrinks it.
TRect Inflated(TRect R, Integer D)
{
  R.Inflate(D, D);
  return R;
}

// The canvas brush is left solid and in Color afterwards, so code that relies on another brush
// must set it again.
void FillWith(TCanvas* Canvas, const TRect& R, TColor Color)
{
  Canvas->Brush()->SetStyle(bsSolid);
  Canvas->Brush()->SetColor(Color);
  Canvas->FillRect(R);
}

void DrawThemed(TCanvas* Canvas, const TThemedElementDetails& Details, const TRect& R)
{
  StyleServices()->DrawElement(Canvas->Handle(), Details, R);
}

// Element states in the order normal, hot, pressed, disabled.
template <class E>
E ElementState(E Normal, bool Enabled, bool Pressed, bool Hot)
{
  // Disabled wins over pressed, and pressed over hot. This relies on the four states of every
  // element being consecutive enum values: a pressed but disabled button gets Normal + 3.
  const Integer Offset = !Enabled ? 3 : Pressed ? 2 : Hot ? 1 : 0;
  return E(Integer(Normal) + Offset);
}

TThemedElementDetails PushButtonDetails(bool Flat, bool Enabled, bool Pressed, bool Active)
{
  if (Flat)
    // In the tool-bar look normal and hot both show hot.
    return StyleServices()->GetElementDetails(ElementState(ttbButtonNormal, Enabled, Pressed, true));
  return StyleServices()->GetElementDetails(ElementState(tbPushButtonNormal, Enabled, Pressed, Active));
}

// Colours of a themed glyph: shaded from a darker tone to the dark shadow.
void ThemedGlyphColors(bool Enabled, TColor& From, TColor& To)
{
  // An enabled glyph starts darker than its end colour, while a disabled one starts at the grey
  // text colour and gets lighter.
  if (Enabled) {
    From = MixColorsByPercentEh(ColorToRGB(cl3DDkShadow), clBlack, 30);
    To = ColorToRGB(cl3DDkShadow);
  } else {
    From = ColorToRGB(clGrayText);
    To = MixColorsByPercentEh(ColorToRGB(clGrayText), clWhite, 30);
  }
}

// A glyph as horizontal runs (start point, end point excluded), drawn in one
// colour (classic), embossed (classic, disabled) or shaded row by row (themed).
using TGlyphRunsEh = std::vector<TPoint>;

// Runs must hold pairs of points. A themed glyph ignores ClassicColor, DisabledColor and Emboss,
// and DisabledColor is used only when Emboss is false.
void DrawGlyphRuns(TCanvas* Canvas, const TGlyphRunsEh& Runs, bool Themed, bool Enabled, TColor ClassicColor,
                   TColor DisabledColor, bool Emboss)
{
  if (Themed) {
    TColor From, To;
    ThemedGlyphColors(Enabled, From, To);
    DrawGradientLinesEh(Canvas, TPoint(0, 0), Runs, From, To);
    return;
  }
  // Each run is one pixel high and takes its row from the start point; the end point gives only
  // the right edge. The I + 1 test skips a last point without a partner.
  auto Draw = [&](TColor Color, Integer D) {
    for (std::size_t I = 0; I + 1 < Runs.size(); I += 2)
      FillWith(Canvas, TRect(Runs[I].X + D, Runs[I].Y + D, Runs[I + 1].X + D, Runs[I].Y + D + 1), Color);
  };
  if (Enabled) {
    Draw(ClassicColor, 0);
  } else if (Emboss) {
    // The highlight goes first, one pixel right and down, so that the shadow copy covers it where
    // they overlap and only a light rim remains.
    Draw(clBtnHighlight, 1);
    Draw(clBtnShadow, 0);
  } else {
    Draw(DisabledColor, 0);
  }
}

void AddBox(TGlyphRunsEh& Runs, Integer X, Integer Y, Integer W, Integer H)
{
  // A height of zero or less adds no runs, which lets the plus glyph pass an empty stem part.
  for (Integer Row = 0; Row < H; ++Row) {
    Runs.push_back(TPoint(X, Y + Row));
    Runs.push_back(TPoint(X + W, Y + Row));
  }
}

void DrawEllipsisGlyph(TCanvas* Canvas, const TRect& R, bool Themed, bool Enabled)
{
  // Dots are S pixels square with gaps of G. For a width of 16, S and G are 2 and X is Left + 7,
  // so the dots start at Left + 3, 7 and 11.
  const Integer S = R.Width() > 7 ? 2 : 1;
  const Integer G = R.Width() < 12 ? 1 : 2;
  const Integer X = R.Left + R.Width() / 2 - S / 2;
  const Integer Y = R.Top + R.Height() / 2 - S / 2;
  // Row by row over the three dots, so a themed shade runs down each dot.
  TGlyphRunsEh Runs;
  for (Integer Row = 0; Row < S; ++Row)
    for (Integer Dx : {-(G + S), 0, G + S}) {
      Runs.push_back(TPoint(X + Dx, Y + Row));
      Runs.push_back(TPoint(X + Dx + S, Y + Row));
    }
  if (Themed) {
    // One shade per dot row: rows of the three dots share a colour.
    TColor From, To;
    ThemedGlyphColors(Enabled, From, To);
    for (Integer Row = 0; Row < S; ++Row) {
      const TColor C = S > 1 ? (Row == 0 ? From : To) : From;
      for (Integer Dot = 0; Dot < 3; ++Dot) {
        // Each dot adds two points and each row holds three dots, so row 1, dot 2 begins at index
        // (3 + 2) * 2 = 10.
        const std::size_t I = std::size_t((Row * 3 + Dot) * 2);
        FillWith(Canvas, TRect(Runs[I].X, Runs[I].Y, Runs[I + 1].X, Runs[I].Y + 1), C);
      }
    }
    return;
  }
  DrawGlyphRuns(Canvas, Runs, false, Enabled, clBtnText, clBtnShadow, true);
}

void DrawPlusMinusGlyph(TCanvas* Canvas, const TRect& R, bool Plus, bool Flat, bool Themed, bool Enabled)
{
  const Integer C = std::min(R.Width(), R.Height());
  // L is the length of the bars and T their thickness. For C = 13, L is 52 / 7 = 7 and T is 7 / 3
  // = 2.
  Integer L = std::max(C * 4 / 7, 1);
  const Integer T = std::max(L / 3, 1);
  // Matching the parity of L to that of the area lets the sign sit exactly in the middle; flat
  // buttons round down, others up.
  if (L % 2 != C % 2)
    L += Flat ? -1 : 1;
  // The stem can only be centred on the bar if L and T have the same parity, and this outranks the
  // step before. With C = 13 and T = 2, a plus goes from L = 7 to 6.
  if (Plus && T % 2 != L % 2)
    L += C < 12 ? 1 : -1;
  // The parity steps can bring L to zero: a flat minus with C = 2 goes from 1 to 0, and is raised
  // to 1 again here.
  L = std::max(L, 1);
  const Integer X = R.Left + (R.Width() - L) / 2;
  const Integer Y = R.Top + (R.Height() - T) / 2;
  TGlyphRunsEh Runs;
  if (Plus) {
    // The stem is added as a part above the bar and a part below it, so the rows run from top to
    // bottom and no pixel is listed twice. With L = 6 and T = 2, Off is 2 and the three boxes are
    // 2 rows high each.
    const Integer Off = L / 2 - T / 2;
    AddBox(Runs, X + Off, Y - Off, T, Off);
    AddBox(Runs, X, Y, L, T);
    AddBox(Runs, X + Off, Y + T, T, L - T - Off);
  } else {
    AddBox(Runs, X, Y, L, T);
  }
  DrawGlyphRuns(Canvas, Runs, Themed, Enabled, clBtnText, clBtnShadow, true);
}

void DrawAltArrowGlyph(TCanvas* Canvas, const TRect& R, bool Up, bool Themed, bool Enabled)
{
  const Integer C = std::min(R.Width(), R.Height());
  // E is the width of the arrow's wide end. It is odd in every case, so the point is a single
  // pixel and each row loses one pixel per side. The themed arrow is never narrower than 5.
  const Integer E = C >= 19 ? 9 : C >= 16 ? 7 : (C > 11 || Themed) ? 5 : 3;
  const Integer Rows = E / 2 + 1;
  const Integer X = R.Left + (R.Width() - E) / 2;
  const Integer Y = R.Top + (R.Height() - Rows) / 2;
  TGlyphRunsEh Runs;
  for (Integer I = 0; I < Rows; ++I) {
    // The shade runs from the wide end to the point in both arrows.
    const Integer Row = Up ? Rows - 1 - I : I;
    // For E = 5 the down arrow covers columns 0-4, 1-3 and 2 in rows 0 to 2. The up arrow gives
    // the same runs in the same order but from row 2 upwards.
    const Integer From = Up ? E / 2 - Row : Row;
    const Integer To = Up ? E / 2 + Row + 1 : E - Row;
    Runs.push_back(TPoint(X + From, Y + Row));
    Runs.push_back(TPoint(X + To, Y + Row));
  }
  DrawGlyphRuns(Canvas, Runs, Themed, Enabled, clWindowText, clGrayText, false);
}

void PaintCheckBoxGlyph(TCanvas* Canvas, const TRect& R, Integer CheckState, bool Pressed, bool Flat, bool Active,
                        bool Enabled, bool Themed)
{
  HRGN Saved = nullptr;
  // The clip cuts the border off the system's check box, which is still drawn at full size in R;
  // the flat frame below replaces it.
  if (Flat)
    Saved = IntersectClipRectEh(Canvas, Inflated(R, Themed ? -2 : -1));
  if (Themed) {
    // CheckState 1 is checked, 2 is mixed, and any other value counts as unchecked, here and in
    // the classic branch.
    const TThemedButton Base = CheckState == 1   ? tbCheckBoxCheckedNormal
                               : CheckState == 2 ? tbCheckBoxMixedNormal
                                                 : tbCheckBoxUncheckedNormal;
    DrawThemed(Canvas, StyleServices()->GetElementDetails(ElementState(Base, Enabled, Pressed, Active)), R);
  } else {
    UINT State = DFCS_BUTTONCHECK;
    if (CheckState == 1)
      State |= DFCS_CHECKED;
    else if (CheckState == 2)
      State |= DFCS_BUTTON3STATE | DFCS_CHECKED;
    if (!Enabled)
      State |= DFCS_INACTIVE;
    if (Pressed)
      State |= DFCS_PUSHED;
    TRect Box = R;
    DrawFrameControl(Canvas->Handle(), Box, DFC_BUTTON, State);
  }
  if (!Flat)
    return;
  // The clip has to go before the frame is drawn: the frame lies one pixel inside R, and the
  // themed clip begins two pixels inside.
  RestoreClipRegionEh(Canvas, Saved);
  Canvas->Brush()->SetStyle(bsSolid);
  // An active classic box gets its frame in the button face colour, because PaintCheckBoxButton
  // then draws a sunken edge around it.
  Canvas->Brush()->SetColor(!Themed && Active ? clBtnFace : clBtnShadow);
  Canvas->FrameRect(Inflated(R, -1));
}

// One button of a kind: the whole button, or one spin half.
void PaintOneButton(TCanvas* Canvas, TRect R, TDrawButtonControlStyleEh Kind, bool UpperHalf, bool Pressed,
                    bool Flat, bool Active, bool Enabled, bool DrawFace, bool Themed)
{
  // Own keeps the true bounds, because R is enlarged for the flat classic look while the edge and
  // the glyph area must still be measured from the button itself.
  const bool FlatClassic = Flat && !Themed;
  const TRect Own = R;
  HRGN Saved = nullptr;
  if (FlatClassic) {
    // The 3-D border of the classic face falls outside and only the flat
    // look stays.
    R.Inflate(Active ? 1 : 2, Active ? 1 : 2);
    // Only the active button is clipped here. An inactive one relies on the region set by
    // PaintButtonDirect, or on the edges of the cached bitmap.
    if (Active)
      Saved = IntersectClipRectEh(Canvas, Own);
  }
  switch (Kind) {
  case bcsDropDownEh:
  case bcsUpDownEh: {
    // The system part contains face and arrow together, so without a face there is no arrow
    // either, just a fill with whatever brush the canvas has.
    if (!DrawFace) {
      Canvas->FillRect(R);
      break;
    }
    const bool Spin = Kind == bcsUpDownEh;
    if (Themed) {
      const TThemedElementDetails D =
        Spin ? StyleServices()->GetElementDetails(ElementState(UpperHalf ? tsUpNormal : tsDownNormal, Enabled,
                                                               Pressed, Active))
             : StyleServices()->GetElementDetails(ElementState(tcDropDownButtonNormal, Enabled, Pressed, Active));
      DrawThemed(Canvas, D, R);
    } else {
      UINT State = Spin ? (UpperHalf ? DFCS_SCROLLUP : DFCS_SCROLLDOWN) : DFCS_SCROLLCOMBOBOX;
      if (Pressed)
        State |= DFCS_PUSHED;
      if (Flat)
        State |= DFCS_FLAT;
      if (!Enabled)
        State |= DFCS_INACTIVE;
      TRect Box = R;
      DrawFrameControl(Canvas->Handle(), Box, DFC_SCROLL, State);
    }
    break;
  }
  default: {
    TRect Glyph = R;
    if (DrawFace)
      Glyph = DrawButtonFaceEh(Canvas, R, clNone, Pressed, Flat && Themed, Active, Enabled);
    // The face painter insets by 2 from the enlarged R, which would give Own for an inactive
    // button and Own less 1 for an active one. Using Own less 1 for both keeps the glyph from
    // changing size when the button becomes active.
    if (FlatClassic && DrawFace)
      Glyph = Inflated(Own, -1);
    // The shift comes after the glyph area is settled, so the glyph moves one pixel right and down
    // without changing size.
    if (Pressed)
      Glyph.Offset(1, 1);
    if (Kind == bcsEllipsisEh)
      DrawEllipsisGlyph(Canvas, Glyph, Themed, Enabled);
    else if (Kind == bcsPlusEh || Kind == bcsMinusEh)
      DrawPlusMinusGlyph(Canvas, Glyph, Kind == bcsPlusEh, Flat, Themed, Enabled);
    else
      DrawAltArrowGlyph(Canvas, Glyph, Kind == bcsAltUpDownEh && UpperHalf, Themed, Enabled);
    break;
  }
  }
  // The thin edge is drawn last, over what is left of the thicker border of the face.
  if (FlatClassic && Active) {
    RestoreClipRegionEh(Canvas, Saved);
    if (DrawFace) {
      TRect Edge = Own;
      DrawEdge(Canvas->Handle(), Edge, Pressed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
    }
  }
}

void PaintCheckBoxButton(TCanvas* Canvas, const TRect& Rect, TColor FrameColor, Integer DownButton, bool Flat,
                         bool Active, bool Enabled, Integer CheckState, bool Themed)
{
  const Integer S = std::min(Rect.Width(), Rect.Height());
  // The box is the largest square that fits, centred in Rect: in an area of 20 by 14 it is 14 by
  // 14 and starts 3 pixels from the left.
  TRect R = Bounds(Rect.Left + (Rect.Width() - S) / 2, Rect.Top + (Rect.Height() - S) / 2, S, S);
  // This leaves a one-pixel ring free for the outer edge or frame; the box is enlarged again below
  // before that ring is drawn.
  if (Flat && !Themed)
    R.Inflate(-1, -1);
  PaintCheckBoxGlyph(Canvas, R, CheckState, DownButton != 0, Flat, Active, Enabled, Themed);
  if (!Flat)
    return;
  if (!Themed) {
    R.Inflate(1, 1);
    // The sunken edge takes the place of the coloured frame, so FrameColor has no effect on an
    // active classic flat box.
    if (Active) {
      DrawEdge(Canvas->Handle(), R, BDR_SUNKENOUTER, BF_RECT);
      return;
    }
  }
  if (FrameColor != clNone) {
    // Only the colour is set, because the flat branch of PaintCheckBoxGlyph has already made the
    // brush solid.
    Canvas->Brush()->SetColor(FrameColor);
    Canvas->FrameRect(R);
  }
}

void PaintButtonDirect(TCanvas* Canvas, TRect Rect, TColor FrameColor, TDrawButtonControlStyleEh Style,
                       Integer DownButton, bool Flat, bool Active, bool Enabled, Integer CheckState, bool DrawFace)
{
  const bool Themed = ButtonThemesEnabledEh();
  if (Style == bcsCheckboxEh) {
    PaintCheckBoxButton(Canvas, Rect, FrameColor, DownButton, Flat, Active, Enabled, CheckState, Themed);
    return;
  }
  // An inactive flat classic button gives up its outer pixel ring to the frame, and the clip keeps
  // the enlarged face off that ring.
  const bool FlatClip = Flat && !Active && !Themed;
  HRGN Saved = nullptr;
  if (FlatClip) {
    Rect.Inflate(-1, -1);
    Saved = IntersectClipRectEh(Canvas, Rect);
  }
  if (Style == bcsUpDownEh || Style == bcsAltUpDownEh) {
    // Both halves get Height / 2 rows, measured from the top and from the bottom. At height 17
    // they cover rows 0-7 and 9-16, and row 8 belongs to neither.
    const Integer Half = Rect.Height() / 2;
    TRect Upper(Rect.Left, Rect.Top, Rect.Right, Rect.Top + Half);
    TRect Lower(Rect.Left, Rect.Bottom - Half, Rect.Right, Rect.Bottom);
    if (Style == bcsAltUpDownEh && Themed) {
      // The halves share the middle line.
      ++Upper.Bottom;
      --Lower.Top;
    }
    // DownButton tells which half is pressed: 1 the upper, 2 the lower, 0 none. For the other
    // kinds any value but 0 means pressed.
    PaintOneButton(Canvas, Upper, Style, true, DownButton == 1, Flat, Active, Enabled, DrawFace, Themed);
    PaintOneButton(Canvas, Lower, Style, false, DownButton == 2, Flat, Active, Enabled, DrawFace, Themed);
    const bool OddHeight = Rect.Height() % 2 != 0;
    if (FrameColor != clNone && (OddHeight || FlatClip)) {
      const Integer Mid = Rect.Top + Half;
      // An odd height has one middle row to colour. An even one has none, so the line takes the
      // last row of the upper half and the first of the lower, and must be drawn after both.
      const TRect Row = OddHeight ? TRect(Rect.Left, Mid, Rect.Right, Mid + 1)
                                  : TRect(Rect.Left, Mid - 1, Rect.Right, Mid + 1);
      FillWith(Canvas, Row, FrameColor);
    }
  } else {
    PaintOneButton(Canvas, Rect, Style, true, DownButton != 0, Flat, Active, Enabled, DrawFace, Themed);
  }
  if (!FlatClip)
    return;
  // The frame lies in the ring that was clipped away, so the clip is restored and Rect enlarged
  // before it is drawn.
  RestoreClipRegionEh(Canvas, Saved);
  Rect.Inflate(1, 1);
  if (FrameColor != clNone) {
    Canvas->Brush()->SetColor(FrameColor);
    Canvas->FrameRect(Rect);
  }
}

void PaintButtonFromCache(TCanvas* Canvas, const TRect& Rect, TDrawButtonControlStyleEh Style, Integer DownButton,
                          bool Flat, bool Active, bool Enabled, Integer CheckState, bool DrawFace)
{
  auto Blit = [&](const TRect& R, Integer Half, bool Pressed) {
    TButtonBitmapInfoEh Key;
    // The size is part of the key, so the bitmap matches R and StretchDraw does not scale it.
    Key.Size = TSize(R.Width(), R.Height());
    Key.BitmapType = Style;
    Key.Flat = Flat;
    Key.Pressed = Pressed;
    Key.Active = Active;
    Key.Enabled = Enabled;
    Key.UpDownButton = Half;
    Key.CheckState = CheckState;
    Key.DrawFace = DrawFace;
    Canvas->StretchDraw(R, ButtonsBitmapCacheEh()->GetButtonBitmap(Key));
  };
  if (Style != bcsUpDownEh && Style != bcsAltUpDownEh) {
    Blit(Rect, 0, DownButton != 0);
    return;
  }
  // The halves are split as in PaintButtonDirect. The key numbers them 0 and 1, while DownButton
  // uses 1 and 2.
  const Integer Half = Rect.Height() / 2;
  Blit(TRect(Rect.Left, Rect.Top, Rect.Right, Rect.Top + Half), 0, DownButton == 1);
  Blit(TRect(Rect.Left, Rect.Bottom - Half, Rect.Right, Rect.Bottom), 1, DownButton == 2);
}

// Dotted lines: one dot every Step pixels, in phase with DotPhase.
void AddDottedLine(std::vector<TPoint>& Points, TPoint From, TPoint To, Integer DotPhase, Integer Step)
{
  const bool Horz = From.Y == To.Y;
  Integer Length = Horz ? To.X - From.X : To.Y - From.Y;
  // Dots sit only where X + Y has the parity of DotPhase, so lines of neighbouring cells join
  // without a break. Adding 2 before the second remainder keeps negative coordinates right: -3
  // gives 1. From (5, 10) to (12, 10) with phase 0 the start moves to 6, and the dots fall on 6, 8
  // and 10.
  if ((((From.X + From.Y) % 2) + 2) % 2 != (DotPhase % 2 + 2) % 2) {
    (Horz ? From.X : From.Y) += 1;
    --Length;
  }
  for (Integer I = 0; I < Length; I += Step) {
    const TPoint P = Horz ? TPoint(From.X + I, From.Y) : TPoint(From.X, From.Y + I);
    Points.push_back(P);
    // LineTo leaves out its end point, so a distance of 1 gives one dot with a one-pixel pen.
    Points.push_back(Horz ? TPoint(P.X + 1, P.Y) : TPoint(P.X, P.Y + 1));
  }
}

} // namespace

bool ButtonThemesEnabledEh() { return GButtonThemes && StyleThemesEnabledEh(); }
void SetButtonThemesEnabledEh(bool Value)
{
  // Setting the same value again must not throw away the cached bitmaps and the width.
  if (GButtonThemes == Value)
    return;
  GButtonThemes = Value;
  // The default width depends on the theme state, so it is worked out again on the next request.
  // This also drops a width given through SetDefaultEditButtonWidthEh.
  GDefaultEditButtonWidth = 0;
  // The cache key does not hold the theme state, so old bitmaps would otherwise still be found and
  // drawn in the former look.
  ClearButtonsBitmapCacheEh();
}

Integer CheckBoxGlyphWidthEh() { return CheckGlyphSize.cx; }

Integer CheckBoxGlyphHeightEh() { return CheckGlyphSize.cy; }

TSize CheckBoxGlyphSizeEh() { return TSize{CheckBoxGlyphWidthEh(), CheckBoxGlyphHeightEh()}; }

Integer DefaultEditButtonWidthEh()
{
  if (GDefaultEditButtonWidth > 0)
    return GDefaultEditButtonWidth;
  TEXTMETRIC TM{};
  GetTextMetrics(ScreenCanvas()->Handle(), TM);
  Integer W = Integer(Round(TM.tmHeight / 3.0 * 2));
  const bool Even = W % 2 == 0;
  // Themed buttons get an even width and classic ones an odd width. A text height of 16 gives
  // 10.67, rounded to 11: classic keeps 11, themed takes 12.
  if (ButtonThemesEnabledEh() != Even)
    ++W;
  // The cap at the scroll bar width comes after the parity step, so it can change the parity
  // again.
  GDefaultEditButtonWidth = std::min(W, GetSystemMetrics(SM_CXVSCROLL));
  return GDefaultEditButtonWidth;
}

// A value of zero or less makes the next read compute the default again.
void SetDefaultEditButtonWidthEh(Integer Value) { GDefaultEditButtonWidth = Value; }

Integer EditButtonHeightForWidthEh(Integer Width, bool Flat)
{
  // A flat button is a third higher than wide, so a width of 12 gives 16; other buttons are
  // square.
  return Flat ? Integer(Round(Width * 4.0 / 3)) : Width;
}

void PaintButtonControlEh(TCanvas* Canvas, TRect Rect, TColor FrameColor, TDrawButtonControlStyleEh Style,
                          Integer DownButton, bool Flat, bool Active, bool Enabled, Integer CheckState, double Scale,
                          bool DrawFace)
{
  (void)Scale;
  // An empty rectangle is turned away here, before either path divides it or makes a cache entry
  // for it.
  if (Rect.IsEmpty())
    return;
  if (GUseBitmapCache)
    PaintButtonFromCache(Canvas, Rect, Style, DownButton, Flat, Active, Enabled, CheckState, DrawFace);
  else
    PaintButtonDirect(Canvas, Rect, FrameColor, Style, DownButton, Flat, Active, Enabled, CheckState, DrawFace);
}

// Returns the area left inside the border, where the caller puts its glyph: 1 pixel in for the
// flat classic face, 2 for the others. FillColor is used only with themes, as a ground under the
// element.
TRect DrawButtonFaceEh(TCanvas* Canvas, const TRect& Rect, TColor FillColor, bool Pressed, bool Flat, bool Active,
                       bool Enabled)
{
  TRect R = Rect;
  if (ButtonThemesEnabledEh()) {
    if (FillColor != clNone)
      FillWith(Canvas, R, FillColor);
    DrawThemed(Canvas, PushButtonDetails(Flat, Enabled, Pressed, Active), R);
    return Inflated(R, -2);
  }
  Canvas->Brush()->SetStyle(bsSolid);
  Canvas->Brush()->SetColor(clBtnFace);
  if (Flat) {
    if (Active)
      DrawEdge(Canvas->Handle(), R, Pressed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
    else
      Canvas->FillRect(R);
    return Inflated(R, -1);
  }
  // BF_MIDDLE makes DrawEdge fill the inside too, so no separate fill is needed.
  DrawEdge(Canvas->Handle(), R, Pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_MIDDLE);
  return Inflated(R, -2);
}

// The two codes differ: Alignment 1 is right and 2 is centre, while Layout 1 is centre and 2 is
// bottom; other values mean left and top. A 13-pixel glyph centred in 30 by 20 starts at 15 - 6 =
// 9 and 10 - 6 = 4. Where the glyph does not fit, the result is cut to the size of Rect.
void CheckBoxRectInRectEh(const TRect& Rect, Integer Alignment, Integer Layout, TRect& CheckRect)
{
  const TSize G = CheckBoxGlyphSizeEh();
  const Integer Wc = std::min(G.cx, Rect.Width());
  const Integer Hc = std::min(G.cy, Rect.Height());
  CheckRect.Left = Rect.Left;
  CheckRect.Top = Rect.Top;
  if (G.cx < Rect.Width()) {
    if (Alignment == 1)
      CheckRect.Left = Rect.Right - Wc;
    else if (Alignment == 2)
      CheckRect.Left = Rect.Left + Rect.Width() / 2 - Wc / 2;
  }
  if (G.cy < Rect.Height()) {
    if (Layout == 1)
      CheckRect.Top = Rect.Top + Rect.Height() / 2 - Hc / 2;
    else if (Layout == 2)
      CheckRect.Top = Rect.Bottom - Hc;
  }
  CheckRect.Right = CheckRect.Left + Wc;
  CheckRect.Bottom = CheckRect.Top + Hc;
}

void DrawTreeNodeGlyphEh(TCanvas* Canvas, const TRect& Rect, Integer NodeKind, Integer DotPhase, double ScaleX,
                         double ScaleY, bool ShiftBox, bool SetColors, TTreeViewGlyphStyleEh GlyphStyle)
{
  const TColor OldBrush = Canvas->Brush()->Color();
  const Integer Cx = Rect.Left + Rect.Width() / 2;
  const Integer Cy = Rect.Top + Rect.Height() / 2;
  const Integer HalfW = Integer(ScaleX * 4);
  const Integer HalfH = Integer(ScaleY * 4);
  // The box always has an odd width and height, so Cx and Cy are its true middle: at scale 1 it
  // spans 4 + 1 + 4 = 9 pixels.
  TRect Box(Cx - HalfW, Cy - HalfH, Cx + HalfW + 1, Cy + HalfH + 1);
  const Integer BarInset = Integer(ScaleX * 2);
  const Integer StemInset = Integer(ScaleY * 2);
  if (SetColors) {
    Canvas->Pen()->SetStyle(psSolid);
    Canvas->Pen()->SetColor(clBtnShadow);
  }
  std::vector<TPoint> Dots;
  // The gap grows with the pen, since dots drawn with a wider pen would otherwise run together.
  const Integer Step = 2 * std::max(Canvas->Pen()->Width(), 1);
  auto Dotted = [&](TPoint From, TPoint To) { AddDottedLine(Dots, From, To, DotPhase, Step); };

  // Kinds from 10 up have lines but no box: 10 is a full vertical with a branch to the right, 11
  // an upper half with a branch, 12 a lower half with a branch, and 13 the vertical alone.
  if (NodeKind >= 10) {
    if (NodeKind == 10 || NodeKind == 13)
      Dotted(TPoint(Cx, Rect.Top), TPoint(Cx, Rect.Bottom));
    if (NodeKind != 13)
      Dotted(TPoint(Cx, Cy), TPoint(Rect.Right, Cy));
    if (NodeKind == 12)
      Dotted(TPoint(Cx, Cy), TPoint(Cx, Rect.Bottom));
    if (NodeKind == 11)
      Dotted(TPoint(Cx, Rect.Top), TPoint(Cx, Cy));
  } else {
    // Kinds 0-4 are open and 5-9 collapsed, and the remainder by 5 picks the lines: 0 up and down,
    // 1 up, 2 down, 3 neither, each with one to the right, and 4 none. Kind 7 is thus collapsed
    // with lines right and down.
    const bool Collapsed = NodeKind >= 5;
    const Integer Lines = NodeKind % 5;
    if (Lines != 4)
      Dotted(TPoint(Box.Right, Cy), TPoint(Rect.Right, Cy));
    if (Lines == 0 || Lines == 1)
      Dotted(TPoint(Cx, Rect.Top), TPoint(Cx, Box.Top));
    if (Lines == 0 || Lines == 2)
      Dotted(TPoint(Cx, Box.Bottom), TPoint(Cx, Rect.Bottom));
    const bool Themed = (GlyphStyle == tvgsThemedEh || GlyphStyle == tvgsExplorerThemedEh) && ButtonThemesEnabledEh();
    if (Themed) {
      TRect G = Box;
      if (GlyphStyle == tvgsExplorerThemedEh) {
        // The Explorer glyph is drawn larger than the box: a box of 9 gives a square of 17 around
        // the same centre. It may reach beyond the cell, hence the clip to Rect.
        const Integer S = Box.Width() <= 15 ? 17 : Box.Width();
        G = Bounds(Cx - S / 2, Cy - S / 2, S, S);
      }
      HRGN Saved = IntersectClipRectEh(Canvas, Rect);
      DrawThemed(Canvas, StyleServices()->GetElementDetails(Collapsed ? ttGlyphClosed : ttGlyphOpened), G);
      RestoreClipRegionEh(Canvas, Saved);
    } else {
      if (ShiftBox)
        Box.Offset(-1, 0);
      if (SetColors) {
        Canvas->Brush()->SetColor(clWindow);
        Canvas->Pen()->SetColor(clBtnShadow);
      }
      Canvas->Rectangle(Box);
      if (SetColors)
        Canvas->Pen()->SetColor(clWindowText);
      const Integer My = Box.Top + Box.Height() / 2;
      const Integer Mx = Box.Left + Box.Width() / 2;
      Canvas->MoveTo(Box.Left + BarInset, My);
      Canvas->LineTo(Box.Right - BarInset, My);
      // The horizontal bar alone reads as a minus; the stem turns it into a plus for a collapsed
      // node.
      if (Collapsed) {
        Canvas->MoveTo(Mx, Box.Top + StemInset);
        Canvas->LineTo(Mx, Box.Bottom - StemInset);
      }
    }
  }
  if (!Dots.empty()) {
    // Drawing the box may have left the pen in the text colour, so the line colour is set again.
    if (SetColors)
      Canvas->Pen()->SetColor(clBtnShadow);
    // Through the canvas, so its pen is the one drawn with.
    for (std::size_t I = 0; I + 1 < Dots.size(); I += 2) {
      Canvas->MoveTo(Dots[I].X, Dots[I].Y);
      Canvas->LineTo(Dots[I + 1].X, Dots[I + 1].Y);
    }
  }
  // Only the brush colour is put back; pen changes made under SetColors remain on the canvas.
  Canvas->Brush()->SetColor(OldBrush);
}

// ---------------------------------------------------------------------------

TBitmap* TButtonsBitmapCache::GetButtonBitmap(TButtonBitmapInfoEh Key)
{
  // Negative sizes are raised to zero before the search, so they share one entry and no bitmap is
  // created with a negative size.
  Key.Size.cx = std::max(Key.Size.cx, 0);
  Key.Size.cy = std::max(Key.Size.cy, 0);
  for (const auto& Item : FItems)
    if (Item->BitmapInfo == Key)
      return Item->Bitmap.get();
  // The cache owns the bitmap and callers only borrow the pointer. It stays valid while more
  // entries are added, but not after the cache is cleared.
  auto Item = std::make_unique<TButtonBitmapInfoBitmapEh>();
  Item->BitmapInfo = Key;
  Item->Bitmap = std::make_unique<TBitmap>(Key.Size.cx, Key.Size.cy);
  const TRect R(0, 0, Key.Size.cx, Key.Size.cy);
  TCanvas* C = Item->Bitmap->Canvas();
  if (Key.BitmapType == bcsCheckboxEh)
    PaintCheckBoxButton(C, R, clNone, Key.Pressed ? 1 : 0, Key.Flat, Key.Active, Key.Enabled, Key.CheckState,
                        ButtonThemesEnabledEh());
  else
    PaintOneButton(C, R, Key.BitmapType, Key.UpDownButton == 0, Key.Pressed, Key.Flat, Key.Active, Key.Enabled,
                   Key.DrawFace, ButtonThemesEnabledEh());
  // The entry is stored only after painting, so a painter that throws leaves no half-drawn bitmap
  // behind.
  FItems.push_back(std::move(Item));
  return FItems.back()->Bitmap.get();
}

TButtonsBitmapCache* ButtonsBitmapCacheEh()
{
  // The cache is created at the first call and then shared by all callers.
  static TButtonsBitmapCache Cache;
  return &Cache;
}

void ClearButtonsBitmapCacheEh() { ButtonsBitmapCacheEh()->Clear(); }
bool UseButtonsBitmapCacheEh() { return GUseBitmapCache; }
// Switching the cache off keeps the stored bitmaps, which are used again once it is switched back
// on.
void SetUseButtonsBitmapCacheEh(bool Value) { GUseBitmapCache = Value; }
