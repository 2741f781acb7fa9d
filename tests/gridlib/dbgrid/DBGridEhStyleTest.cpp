// DBGridEhStyleTest.cpp: what every TDBGridEh shares: the style's colour and
// marker rules, a style change reaching every grid, grids and styles freed
// in either order, the behaviour object's answers, the area parameters'
// stored and derived values, and descriptions that set them written back.
#include "gridlib/dbgrid/DBGridEh.h"

#include "tests/gridlib/dbgrid/DBGridTestSupport.h"

#include "platform/gui/StdCtrls.h"
#include "platform/gui/Themes.h"
#include "platform/rtl/ScopeExit.h"

#include <gtest/gtest.h>

using namespace dbgrid_test;

namespace {

// Adds to the form fixture what tests on shared state need: a second grid on the same records, a
// picture of a grid other than Grid, and a short way to the shared style. That style outlives a
// test, so a test that changes it or the theme setting puts the old state back through a
// ScopeExit.
class DBGridEhStyleTest : public DBGridFormTest {
protected:
  // The client area of any grid of the form, as the screen shows it.
  QImage SnapshotOf(TDBGridEh* Other)
  {
    // Snapshot takes no argument and pictures the fixture's Grid, so Grid is pointed at the other
    // grid for the length of the call. The guard runs after the return value is built, and also
    // when Snapshot throws, so later helpers see the first grid again.
    TDBGridEh* Saved = Grid;
    Grid = Other;
    ScopeExit Back([&] { Grid = Saved; });
    return Snapshot();
  }
  // A second grid over the same records, beside the first.
  TDBGridEh* SecondGrid()
  {
    // The form owns the new grid, so callers don't delete it. It takes the first grid's options
    // and its data source: both grids then select rows the same way and share one current record.
    auto* G = new TDBGridEh(Form);
    G->SetParent(Form);
    G->SetBounds(8, 8, 500, 120);
    G->SetOptions(Grid->Options());
    G->SetDataSource(Grid->DataSource());
    return G;
  }
  // Asks anew on each call instead of keeping the pointer, because the shared style is gone after
  // DBGridEhUnitEnd and the answer is then null.
  TDBGridEhStyle* Shared() { return GetSharedDBGridEhStyle(); }
};

// Per channel: the average of both colours, then 60% of the way to 225, then, with Ungray, a
// quarter of the distance from 122 added. White over black gives 127.5, then 127.5 + 0.6 * 97.5 =
// 186, then 186 + 64 / 4 = 202.
TEST(DBGridEhStyle, LightenColorAveragesThenLightens)
{
  TDBGridEhStyle Style(nullptr);
  struct Case {
    TColor Color;
    TColor Glass;
    bool Ungray;
    TColor Expected;
  };
  // Black on black starts at 0, goes to 135, and 13 / 4 more makes 138 after truncation. The two
  // mixed colours average to 100 in all three channels, so 175 and then 188 come out as a plain
  // grey. White on white first falls to 237, and the push of 28.75 would pass 255.
  const Case Cases[] = {
    {clWhite, clBlack, false, TColor(RGB(186, 186, 186))},   // 127.5, then 60% toward 225
    {clWhite, clBlack, true, TColor(RGB(202, 202, 202))},    // pushed a quarter away from 122
    {clBlack, clBlack, true, TColor(RGB(138, 138, 138))},
    {TColor(RGB(200, 100, 0)), TColor(RGB(0, 100, 200)), true, TColor(RGB(188, 188, 188))},
    {clWhite, clWhite, true, clWhite},                       // clamped at 255
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(std::to_string(C.Color) + " " + std::to_string(C.Glass));
    EXPECT_EQ(Style.LightenColor(C.Color, C.Glass, C.Ungray), C.Expected);
  }
}

TEST(DBGridEhStyle, SelectionColoursResolveTheirDefaults)
{
  TDBGridEhStyle Style(nullptr);
  // A new style answers with the system highlight colours. The inactive colour is derived on each
  // request from the selection colour in force, so it changes with that colour until a value of
  // its own is set.
  EXPECT_EQ(Style.GetSelectionColor(), clHighlight);
  EXPECT_EQ(Style.GetSelectionFontColor(), clHighlightText);
  const Byte L = Byte(LuminanceOfColorEh(clHighlight));
  EXPECT_EQ(Style.GetSelectionInactiveColor(), TColor(RGB(L, L, L))) << "the grey of the selection's luminance";
  Style.SetSelectionColor(TColor(RGB(0, 0, 255)));
  EXPECT_EQ(Style.GetSelectionInactiveColor(), TColor(RGB(28, 28, 28))) << "255 * 29 / 256";
  // An explicit inactive colour beats the derived grey: the selection colour is still blue here,
  // yet red comes back instead of 28, 28, 28.
  Style.SetSelectionInactiveColor(clRed);
  EXPECT_EQ(Style.GetSelectionInactiveColor(), clRed);

  EXPECT_EQ(Style.GetDataCellHorzOffset(nullptr, nullptr), 3);
  // Zero is an offset in its own right and must not be taken for "not set", which would give 3
  // again.
  Style.SetDataCellHorzOffset(0);
  EXPECT_EQ(Style.GetDataCellHorzOffset(nullptr, nullptr), 0);
}

TEST(DBGridEhStyle, SortMarkerSizeByStyle)
{
  TDBGridEhStyle Style(nullptr);
  struct Case {
    TSortMarkerStyleEh Marker;
    Integer Width, Height;
  };
  // The solid marker is 9 by 5 because it is drawn as five spans of 9, 7, 5, 3 and 1 pixels. The
  // default and the theme-defined marker take the size of the frame marker, 7 by 8; the classic
  // and 3D ones are the same size turned on its side.
  const Case Cases[] = {{smstDefaultEh, 7, 8}, {smstClassicEh, 8, 7}, {smst3DFrameEh, 8, 7},
                        {smstFrameEh, 7, 8},   {smstSolidEh, 9, 5},   {smstThemeDefinedEh, 7, 8}};
  for (const Case& C : Cases) {
    SCOPED_TRACE(int(C.Marker));
    const TSize S = Style.GetSortMarkerSize(nullptr, C.Marker);
    EXPECT_EQ(S.cx, C.Width);
    EXPECT_EQ(S.cy, C.Height);
  }
  // smstDefaultEh is looked up through DefaultSortMarkerStyle at the time of the call, so the
  // width asked for the same constant goes from 7 to 9.
  Style.SetDefaultSortMarkerStyle(smstSolidEh);
  EXPECT_EQ(Style.GetSortMarkerSize(nullptr, smstDefaultEh).cx, 9) << "the default follows DefaultSortMarkerStyle";
}

TEST(DBGridEhStyle, FocusRectFollowsTheBaseStyleUntilSet)
{
  TDBGridEhStyle Style(nullptr);
  // Until a value is set, the getter passes on DefaultIsDrawFocusRect and reports nothing stored.
  // Setting a value stores it even when it equals the default, so the last check holds whichever
  // way the base style answers.
  EXPECT_EQ(Style.IsDrawFocusRect(), Style.DefaultIsDrawFocusRect());
  EXPECT_FALSE(Style.IsDrawFocusRectStored());
  Style.SetIsDrawFocusRect(false);
  EXPECT_FALSE(Style.IsDrawFocusRect()) << "whatever the base drawing style says";
  EXPECT_TRUE(Style.IsDrawFocusRectStored());
}

TEST_F(DBGridEhStyleTest, SectionNameFollowsTheOwnersUpToTheForm)
{
  // The form counts with its class name, not with its Name: "MainForm" must not turn up in any of
  // the expected sections.
  Form = new TItemsForm(Application, 0);
  Form->SetName(QStringLiteral("MainForm"));
  auto* Frame = new TComponent(Form);
  Frame->SetName(QStringLiteral("HeaderFrame"));
  auto* Lines = new TDBGridEh(Frame);
  Lines->SetName(QStringLiteral("GridLines"));
  EXPECT_EQ(GridSectionNameEh(nullptr), QString());
  EXPECT_EQ(GridSectionNameEh(Form), QStringLiteral("TItemsForm"));
  // The class name of the form comes first, with no dot after it, then the owners' names down to
  // the component, parted by dots: TItemsForm + HeaderFrame + "." + GridLines. Saved layouts are
  // found by this text, so a change of the format loses them.
  EXPECT_EQ(GridSectionNameEh(Lines), QStringLiteral("TItemsFormHeaderFrame.GridLines"));
  // With no form above it, a component gives its bare name and no class prefix. It has no owner
  // either, so the guard frees it.
  auto* Loose = new TComponent(nullptr);
  ScopeExit FreeLoose([&] { delete Loose; });
  Loose->SetName(QStringLiteral("Alone"));
  EXPECT_EQ(GridSectionNameEh(Loose), QStringLiteral("Alone"));
}

TEST_F(DBGridEhStyleTest, WaitCursorNests)
{
  const TCursor Before = Screen->Cursor();
  // The stray stop must not take the count below zero. At -1, the two starts below would reach 1,
  // and the first stop would already bring the old cursor back while one start is still open.
  StopWaitCursorEh();
  EXPECT_EQ(Screen->Cursor(), Before) << "a stop without a start does nothing";
  StartWaitCursorEh();
  StartWaitCursorEh();
  EXPECT_EQ(Screen->Cursor(), crHourGlass);
  StopWaitCursorEh();
  EXPECT_EQ(Screen->Cursor(), crHourGlass) << "still one start open";
  StopWaitCursorEh();
  EXPECT_EQ(Screen->Cursor(), Before);
}

TEST(DBGridEhStyle, TransposeKeepsTheCorner)
{
  // The rectangle is 30 wide and 10 high. Left and top stay at 10 and 20 while the sides change
  // places, so right becomes 10 + 10 = 20 and bottom 20 + 30 = 50.
  TRect R(10, 20, 40, 30);
  TransposeRectEh(R);
  EXPECT_EQ(R, TRect(10, 20, 20, 50));
}

// ---------------------------------------------------------------------------
// The style in the grids.

TEST_F(DBGridEhStyleTest, GridsShareTheUnitsStyleAndCenter)
{
  ReadForm(ItemsForm());
  ASSERT_NE(Shared(), nullptr);
  // A grid that was given no style or center uses the shared ones, and it is also entered in the
  // style's notification list. Without that entry a change of the style would not reach it.
  EXPECT_EQ(Grid->Style(), Shared());
  EXPECT_EQ(Grid->Center(), GetSharedDBGridEhCenter());
  EXPECT_TRUE(Shared()->GridInChangeNotification(Grid));
  EXPECT_EQ(IncSearchShortCut, ShortCut(Word('F'), TShiftState{ssCtrl}));
  EXPECT_EQ(FindDialogShortCut, IncSearchShortCut) << "one Ctrl+F for both";
  EXPECT_EQ(IncSearchPriorShortCut, ShortCut(VK_RETURN, TShiftState{ssCtrl, ssShift}));
  EXPECT_EQ(PrevRecordValueShortCut, ShortCut(222, TShiftState{ssCtrl}));
  EXPECT_EQ(ColumnFilterShortCut, ShortCut(Word('T'), TShiftState{ssCtrl}));
  EXPECT_EQ(IncSearchDefaultTimeOut, 1500);
  EXPECT_EQ(FoundTextBackColor, clYellow);
  EXPECT_EQ(FoundTextFontColor, clBlack);
  ASSERT_NE(SortIndexFont(), nullptr);
  EXPECT_EQ(SortIndexFont()->Name(), QStringLiteral("Arial"));
}

// The current row of a row-select grid by focus, and the selection colour
// a change of the shared style gives every grid at once.
TEST_F(DBGridEhStyleTest, SelectionColoursAndAStyleChangeReachEveryGrid)
{
  ReadForm(ItemsForm());
  auto* Other = new TEdit(Form);
  Other->SetParent(Form);
  Other->SetBounds(0, 290, 60, 10);
  // The grids must not cover one another, or a probe would read the wrong one: the second ends at
  // 8 + 120 = 128, the first runs from 140 to 280, and the edit starts at 290.
  Grid->SetBounds(8, 140, 500, 140);
  TDBGridEh* Second = SecondGrid();
  OpenAndShow();
  // Row 0 is the title, so record 2 stands in row 2, the row probed below. The focus goes to the
  // edit so that both grids begin with the inactive colour.
  Parts->SetRecNo(2);
  Other->SetFocus();
  // Themed selections are drawn by the theme; these are the classic colours.
  const bool WasThemed = TStyleManager::SystemThemesEnabled();
  // Must come before the first picture: with themes on, the selection would not show the style's
  // plain colours that the pixels are compared with.
  TStyleManager::SetSystemThemesEnabled(false);
  Application->ProcessMessages();
  // The shared style and the theme switch belong to the whole program. Left red or green, the
  // selection colour would carry over into the tests that run after this one.
  ScopeExit Reset([&] {
    Shared()->SetSelectionColor(clDefault);
    TStyleManager::SetSystemThemesEnabled(WasThemed);
  });

  // Without the focus: the inactive grey of the selection colour.
  const TPoint Current = CellProbe(1, 2);
  EXPECT_EQ(PixelAt(Snapshot(), Current), ColorToRGB(Shared()->GetSelectionInactiveColor()));

  Shared()->SetSelectionColor(clRed);
  EXPECT_EQ(PixelAt(Snapshot(), Current), ColorToRGB(Shared()->GetSelectionInactiveColor()))
    << "the grey follows the new colour";
  // The grey depends on the colour's luminance, not on its strength: full red gives 76 where full
  // blue gives 28.
  EXPECT_EQ(ColorToRGB(Shared()->GetSelectionInactiveColor()), TColor(RGB(76, 76, 76)));

  Grid->SetFocus();
  Application->ProcessMessages();
  EXPECT_EQ(PixelAt(Snapshot(), Current), ColorToRGB(clRed));
  Second->SetFocus();
  Application->ProcessMessages();
  EXPECT_EQ(PixelAt(SnapshotOf(Second), CellProbe(1, 2)), ColorToRGB(clRed));

  // One call on the style changes both grids, each by its own focus: the second turns green, and
  // the first, which lost the focus above, shows the grey of green instead of green itself.
  Shared()->SetSelectionColor(clGreen);
  EXPECT_EQ(PixelAt(SnapshotOf(Second), CellProbe(1, 2)), ColorToRGB(clGreen)) << "the style repainted it";
  EXPECT_EQ(PixelAt(Snapshot(), Current), ColorToRGB(Shared()->GetSelectionInactiveColor()));
}

// Under a custom style the current row takes the style's selected-cell
// text colour.
TEST_F(DBGridEhStyleTest, SelectedTextTakesTheCustomStylesColour)
{
  // The custom style is switched on before the form is read, so the grid is made and first painted
  // under it. The guard goes back to "Windows", as the style holds for the whole program.
  ASSERT_TRUE(TStyleManager::TrySetStyle(QStringLiteral("Ocean"), false));
  ScopeExit Back([] { TStyleManager::TrySetStyle(QStringLiteral("Windows"), false); });
  ReadForm(ItemsForm());
  OpenAndShow();
  TColor Text = clNone;
  ASSERT_TRUE(StyleServices()->GetElementColor(StyleServices()->GetElementDetails(tgCellSelected), ecTextColor, Text));
  // The name of the current (first) record, past its cell button.
  const auto TextPixels = [&] {
    // Counts the pixels that have exactly the style's text colour inside the cell. The scan starts
    // 20 pixels in to pass the cell button and keeps off the borders. How many pixels a glyph
    // fills depends on the font, so the tests below ask for more than none and not for a number.
    const QImage Image = Snapshot();
    const TRect R = Grid->CalcCellRect(0, 1);
    Integer N = 0;
    for (Integer X = R.Left + 20; X < R.Right - 2; ++X)
      for (Integer Y = R.Top + 1; Y < R.Bottom - 1; ++Y)
        N += PixelAt(Image, TPoint(X, Y)) == ColorToRGB(Text) ? 1 : 0;
    return N;
  };
  EXPECT_GT(TextPixels(), 0) << "as the form shows it";
  Grid->SetFocus();
  Application->ProcessMessages();
  EXPECT_GT(TextPixels(), 0) << "with the focus";
}

// A grid whose style is freed falls back to the shared one; a grid freed
// first leaves the style's list; after the unit's end grids keep working
// without any shared object.
TEST_F(DBGridEhStyleTest, GridsAndStylesFreedInEitherOrder)
{
  ReadForm(ItemsForm());
  OpenAndShow();
  auto* Own = new TDBGridEhStyle(nullptr);
  Own->SetSelectionColor(clRed);
  // A grid is in the list of one style at a time: taking the new style removes it from the shared
  // one. Otherwise it would be told of changes to a style it no longer uses.
  Grid->SetStyle(Own);
  EXPECT_FALSE(Shared()->GridInChangeNotification(Grid));
  EXPECT_TRUE(Own->GridInChangeNotification(Grid));
  // Deleting the style makes its grid return to the shared style and register there again. The
  // picture that follows shows that painting no longer reaches for the freed object.
  delete Own;
  EXPECT_EQ(Grid->Style(), Shared());
  EXPECT_TRUE(Shared()->GridInChangeNotification(Grid));
  Snapshot();

  auto* Kept = new TDBGridEhStyle(nullptr);
  ScopeExit FreeKept([&] { delete Kept; });
  auto* Center = new TDBGridEhCenter();
  ScopeExit FreeCenter([&] { delete Center; });
  auto* Loose = new TDBGridEh(nullptr);
  Loose->SetStyle(Kept);
  Loose->SetCenter(Center);
  delete Loose;
  EXPECT_FALSE(Kept->GridInChangeNotification(Loose));
  EXPECT_FALSE(Center->GridInChangeNotification(Loose));
  Kept->Changed();   // nobody to tell, nothing freed touched

  Grid->SetCenter(Center);
  delete Center;
  // The center has just been deleted by hand, so its guard is disarmed; it would delete the center
  // a second time at the end of the test.
  FreeCenter.Release();
  // A freed center leaves null behind, unlike a freed style, which is replaced by the shared one.
  // Code that asks a grid for its center has to allow for null.
  EXPECT_EQ(Grid->Center(), nullptr);

  // A grid that only took the shared center at its creation.
  auto* Fresh = new TDBGridEh(Form);
  // Ends the unit while two grids are alive: Grid, which has lost its center but uses the shared
  // style, and Fresh, which uses both shared objects. The guard starts the unit again, because
  // later tests count on the shared objects.
  DBGridEhUnitEnd();
  ScopeExit Restart([] { DBGridEhUnitStart(); });
  EXPECT_EQ(GetSharedDBGridEhStyle(), nullptr);
  EXPECT_EQ(GetSharedDBGridEhCenter(), nullptr);
  EXPECT_EQ(SortIndexFont(), nullptr);
  EXPECT_EQ(Grid->Style(), nullptr);
  EXPECT_EQ(Fresh->Center(), nullptr) << "no grid may keep the freed center";
  EXPECT_EQ(Fresh->Style(), nullptr);
  // A sort marker is set so that the painting below also goes through the marker code, which
  // otherwise gets its size and colours from the style.
  Grid->Columns()->Columns(1)->Title()->SetSortMarker(smDownEh);
  Grid->Invalidate();
  Snapshot();   // paints without a style
}

// The text offset of data cells is the style's: a change moves the text of
// every grid.
TEST_F(DBGridEhStyleTest, DataCellTextOffsetComesFromTheStyle)
{
  ReadForm(ItemsForm());
  const bool WasThemed = TStyleManager::SystemThemesEnabled();
  TStyleManager::SetSystemThemesEnabled(false);
  ScopeExit Back([&] {
    TStyleManager::SetSystemThemesEnabled(WasThemed);
    // The tests that follow expect the offset of 3 again, so the value of 10 set here must not
    // stay in the shared style.
    Shared()->SetDataCellHorzOffset(-1);
  });
  OpenAndShow();
  TColumnEh* Date = Grid->Columns()->Columns(3);
  EXPECT_EQ(Date->GetDataCellHorzOffset(), 3);
  // The first text pixel of a left-aligned cell on a row off the selection.
  const auto FirstInk = [&] {
    // Goes through the cell column by column from the left and returns the distance to the first
    // dark pixel, one with a luminance under 128. Row 3 is used because the selected row has other
    // colours. A cell without text gives -1, which cannot pass by chance: the second call would
    // have to return 6.
    const QImage Image = Snapshot();
    const TRect R = Grid->CalcCellRect(3, 3);
    for (Integer X = R.Left; X < R.Right; ++X)
      for (Integer Y = R.Top + 1; Y < R.Bottom - 1; ++Y)
        if (LuminanceOfColorEh(PixelAt(Image, TPoint(X, Y))) < 128)
          return X - R.Left;
    return -1;
  };
  const Integer Before = FirstInk();
  Shared()->SetDataCellHorzOffset(10);
  EXPECT_EQ(Date->GetDataCellHorzOffset(), 10);
  // The offset grows from 3 to 10, so the text moves by 7. Comparing with the earlier measurement
  // leaves out the blank space at the left of the first glyph, which depends on the font.
  EXPECT_EQ(FirstInk(), Before + 7) << "the style's change repainted the text further right";
}

TEST_F(DBGridEhStyleTest, NewGridAfterUnitEndHasNoSharedObjects)
{
  DBGridEhUnitEnd();
  ScopeExit Restart([] { DBGridEhUnitStart(); });
  auto* Loose = new TDBGridEh(nullptr);
  // Guards run in reverse order, so the grid is freed before the unit starts again. Its destructor
  // therefore also runs with no shared style or center.
  ScopeExit Free([&] { delete Loose; });
  EXPECT_EQ(Loose->Style(), nullptr);
  EXPECT_EQ(Loose->Center(), nullptr);
  // Clearing the style has no shared style to fall back on here, so null must be accepted and
  // kept.
  Loose->SetStyle(nullptr);
  EXPECT_EQ(Loose->Style(), nullptr);
}

// The marker in the title: the default frame is an outline in the line
// colour mixed toward the dark shadow, the solid marker five filled spans
// of 9, 7, 5, 3 and 1 pixels, the 3D frame dark and lit sides.
TEST_F(DBGridEhStyleTest, SortMarkerShapesInTheTitle)
{
  ReadForm(ItemsForm());
  // The classic look: solid titles behind the marker.
  const bool WasThemed = TStyleManager::SystemThemesEnabled();
  TStyleManager::SetSystemThemesEnabled(false);
  ScopeExit Back([&] { TStyleManager::SetSystemThemesEnabled(WasThemed); });
  OpenAndShow();
  TColumnEh* Qty = Grid->Columns()->Columns(1);
  Qty->Title()->SetSortMarker(smDownEh);
  // Counts the pixels of one exact colour in a strip at the right end of the title cell, from 16
  // to 2 pixels before the edge, where the marker stands. The strip keeps the title's text and its
  // border lines out of the count.
  const auto Count = [&](const QImage& Image, TColor Want) {
    const TRect R = Grid->CalcCellRect(1, 0);
    Integer N = 0;
    for (Integer X = R.Right - 16; X < R.Right - 2; ++X)
      for (Integer Y = R.Top + 2; Y < R.Bottom - 2; ++Y)
        N += PixelAt(Image, TPoint(X, Y)) == ColorToRGB(Want) ? 1 : 0;
    return N;
  };
  TColor Bright, Dark, Fill;

  // The grid's own marker style is still the default, which is drawn as the frame, so the colours
  // are asked for under the frame's name.
  Shared()->GetSortMarkerColors(smstFrameEh, Qty, smDownEh, false, Bright, Dark, Fill);
  EXPECT_EQ(Dark, MixColorsByFactorEh(Grid->GridLineParams()->GetDarkColor(), cl3DDkShadow, 50));
  QImage Image = Snapshot();
  gui_test::SaveImage(Image, QStringLiteral("dbgrid_sort_marker_frame.png"));
  const Integer Outline = Count(Image, Dark);
  EXPECT_GE(Outline, 14) << "two sides and the base";
  // The marker is 7 by 8 pixels, and a filled triangle of that size covers about 28. Fewer than 28
  // but at least 14 means that just the outline was drawn.
  EXPECT_LT(Outline, 7 * 8 / 2) << "an outline, not a filled triangle";

  Grid->TitleParams()->SetSortMarkerStyle(smstSolidEh);
  Shared()->GetSortMarkerColors(smstSolidEh, Qty, smDownEh, false, Bright, Dark, Fill);
  Image = Snapshot();
  gui_test::SaveImage(Image, QStringLiteral("dbgrid_sort_marker_solid.png"));
  // Here the count is exact, 25 pixels: the spans are filled without blended edges, so a missing
  // or shifted span shows at once.
  EXPECT_EQ(Count(Image, Fill), 9 + 7 + 5 + 3 + 1);

  Grid->TitleParams()->SetSortMarkerStyle(smst3DFrameEh);
  Shared()->GetSortMarkerColors(smst3DFrameEh, Qty, smDownEh, false, Bright, Dark, Fill);
  EXPECT_EQ(Bright, clWindow);
  Image = Snapshot();
  EXPECT_GT(Count(Image, Dark), 0);
  EXPECT_GT(Count(Image, clWindow), 0) << "the lit side";

  // Dropping the stored flag is enough to give up the grid's own marker style; the value needs no
  // reset.
  Grid->TitleParams()->SetSortMarkerStyleStored(false);
  EXPECT_EQ(Grid->TitleParams()->SortMarkerStyle(), smstDefaultEh) << "the style's marker style again";
}

// With two sorted columns the index digits take room measured in the
// unit's sort-index font; a narrow column drops the digits, then the marker.
TEST_F(DBGridEhStyleTest, SortIndexTakesRoomInTheSortIndexFont)
{
  ReadForm(ItemsForm());
  OpenAndShow();
  Grid->SetOptionsEh(Grid->OptionsEh() + TDBGridEhOptions{dghMultiSortMarking});
  TColumnTitleEh* Name = Grid->Columns()->Columns(0)->Title();
  TColumnTitleEh* Qty = Grid->Columns()->Columns(1)->Title();
  Name->SetSortMarker(smUpEh);
  EXPECT_EQ(Name->GetSortMarkingWidth(), 16) << "one sorted column: no digits";
  Qty->SetSortMarker(smDownEh);
  TCanvas* C = Grid->Canvas();
  // The digit has to be measured in the same font the title uses for it. The grid's canvas may
  // hold another font, and the sum below would then be off by some pixels.
  C->Font()->Assign(SortIndexFont());
  const Integer Digit = C->TextWidth(QStringLiteral("2"));
  EXPECT_GT(Digit, 0);
  EXPECT_EQ(Qty->GetSortMarkingWidth(), 16 + Digit);
  // Too narrow for marker and digits together, the column gives up the marker's 14 pixels first
  // and keeps 2 plus the digits. With a digit 6 wide, the full marking needs 22, the column has
  // 25, and the answer is 8.
  Grid->Columns()->Columns(1)->SetWidth(16 + Digit + 3);
  EXPECT_EQ(Qty->GetSortMarkingWidth(), 2 + Digit) << "the digits without the marker's room";
  // At 4 pixels there is no room for the digits either, so the answer is 0 and not a negative or
  // cut-off width.
  Grid->Columns()->Columns(1)->SetWidth(4);
  EXPECT_EQ(Qty->GetSortMarkingWidth(), 0);
}

// ---------------------------------------------------------------------------
// The behaviour object.

TEST_F(DBGridEhStyleTest, FirstSortDirectionByFieldType)
{
  ReadForm(ItemsForm());
  OpenAndShow();
  TDBGridEhCenter* Center = Grid->Center();
  struct Case {
    Integer Column;
    TSortMarkerEh First;
  };
  // The name column starts ascending, the quantity and the date descending. A column without a
  // field is treated like the last two and counts as comparable.
  const Case Cases[] = {{0, smUpEh}, {1, smDownEh}, {3, smDownEh}};
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Column);
    EXPECT_EQ(Center->GetFirstSortMarkerState(Grid, Grid->Columns()->Columns(C.Column)), C.First);
  }
  TColumnEh* NoField = Grid->Columns()->Add();
  EXPECT_EQ(Center->GetFirstSortMarkerState(Grid, NoField), smDownEh);
  EXPECT_TRUE(Center->ColumnValueTypeIsComparable(Grid, NoField));
  EXPECT_TRUE(Center->ColumnValueTypeIsComparable(Grid, Grid->Columns()->Columns(3)));

  EXPECT_EQ(Center->GetSortOrderForSortMarker(Grid, NoField, smUpEh), soAscEh);
  EXPECT_EQ(Center->GetSortOrderForSortMarker(Grid, NoField, smDownEh), soDescEh);
  // There is no order that stands for "no marker", so the call must throw instead of picking one.
  // The exact message is compared because an exception of another kind would also end the call.
  try {
    Center->GetSortOrderForSortMarker(Grid, NoField, smNoneEh);
    ADD_FAILURE() << "no order for no marker";
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message(), QStringLiteral("SortOrder for SortMarker None is not defined."));
  }

  // A first click on the name sorts ascending, through the grid.
  Grid->SetOptionsEh(Grid->OptionsEh() + TDBGridEhOptions{dghAutoSortMarking});
  // The handler does nothing but counts as someone who sorts. A marker changes only if there is
  // such a taker, and with the grid's own event set the center's hook is not asked.
  Grid->OnSortMarkingChanged = [](TObject*) {};
  Grid->Columns()->Columns(0)->Title()->SetNextSortMarkerValue(false);
  EXPECT_EQ(Grid->Columns()->Columns(0)->Title()->SortMarker(), smUpEh);
  Grid->Columns()->Columns(0)->Title()->SetNextSortMarkerValue(false);
  EXPECT_EQ(Grid->Columns()->Columns(0)->Title()->SortMarker(), smDownEh);
}

TEST_F(DBGridEhStyleTest, BlobFieldsAreNotComparable)
{
  // The cast to bytea gives the query a binary field. The form has no column for it, so one is
  // added after opening and tied to the field by name.
  ReadForm(ItemsForm("", "select p.id, p.s_name, cast(p.s_name as bytea) as b_raw from ax_part p order by p.id"));
  OpenAndShow();
  TColumnEh* Raw = Grid->Columns()->Add();
  Raw->SetFieldName(QStringLiteral("b_raw"));
  // Stops here if the field was not found: a column without a field counts as comparable, and the
  // failure below would then point to the wrong cause.
  ASSERT_NE(Raw->Field(), nullptr);
  EXPECT_FALSE(Grid->Center()->ColumnValueTypeIsComparable(Grid, Raw));
  EXPECT_FALSE(Grid->Center()->CanColumnValueReadAsText(Grid, Raw));
}

// The center's sorting hook runs where the grid has none; a marker is set
// only when someone sorts.
TEST_F(DBGridEhStyleTest, ApplySortingGoesThroughTheCenter)
{
  ReadForm(ItemsForm());
  // A dataset nobody sorts: the query's class without its features.
  UnregisterDatasetFeaturesEh(TCustomADODataSet::StaticClass());
  // Features are registered per dataset class for the whole program, so they are put back for the
  // other tests, which need the query to be sortable.
  ScopeExit Restore([] { RegisterDatasetFeaturesEh(TCustomADODataSet::StaticClass(), MakeADODataSetFeaturesEh()); });
  OpenAndShow();
  Grid->SetOptionsEh(Grid->OptionsEh() + TDBGridEhOptions{dghAutoSortMarking});
  auto* Center = new TDBGridEhCenter();
  ScopeExit Free([&] { delete Center; });
  Grid->SetCenter(Center);
  EXPECT_TRUE(Center->GridInChangeNotification(Grid));
  TColumnEh* Qty = Grid->Columns()->Columns(1);
  Grid->ColumnDefValues()->Title()->SetTitleButton(true);
  // A user's click on the quantity's title.
  const auto ClickTitle = [this] {
    // Sends press and release to the middle of the title cell, far from the edges where a press
    // could start a column resize. The release reports no button as still held, as a real click
    // does.
    const TRect R = Grid->CalcCellRect(1, 0);
    const TPoint At((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2);
    SendGridMouse(Grid, QEvent::MouseButtonPress, At, Qt::LeftButton, Qt::LeftButton);
    SendGridMouse(Grid, QEvent::MouseButtonRelease, At, Qt::LeftButton, Qt::NoButton);
  };
  ClickTitle();
  EXPECT_EQ(Qty->Title()->SortMarker(), smNoneEh) << "nobody sorts";
  std::vector<TObject*> Sorted;
  // The hook gets the grid as sender, not the center, since one center can serve several grids.
  // With a taker present, the same click that did nothing before now sets the quantity's first
  // direction, descending.
  Center->OnApplySorting = [&](TObject* Sender) { Sorted.push_back(Sender); };
  ClickTitle();
  EXPECT_EQ(Qty->Title()->SortMarker(), smDownEh);
  EXPECT_EQ(Sorted, (std::vector<TObject*>{Grid}));
  int Own = 0;
  Grid->OnSortMarkingChanged = [&](TObject*) { ++Own; };
  ClickTitle();
  // The third click goes to the grid's own event, and the list keeps its single entry from the
  // click before: the center stands in for a missing event and does not run beside it.
  EXPECT_EQ(Own, 1) << "the grid's own event decides first";
  EXPECT_EQ(Sorted.size(), 1u);
}

TEST_F(DBGridEhStyleTest, KeeperOptionsFollowTheGridsOptions)
{
  ReadForm(ItemsForm());
  TDBGridEhCenter* Center = Grid->Center();
  EXPECT_TRUE(Center->GetGridSettingsKeeperOptions(Grid).Contains(gskoRowHeightEh));
  Grid->SetRowSizingAllowed(false);
  EXPECT_FALSE(Center->GetGridSettingsKeeperOptions(Grid).Contains(gskoRowHeightEh));

  struct Case {
    TDBGridEhOptions OptionsEh;
    TColumnEhSettingsKeeperOptions Kept;
  };
  const Case Cases[] = {
    {{}, {cskoColVisibleEh}},
    {{dghColumnResize}, {cskoColVisibleEh, cskoColWidthsEh}},
    {{dghColumnResize, dghColumnMove}, {cskoColVisibleEh, cskoColWidthsEh, cskoColIndexEh}},
    {{dghAutoSortMarking}, {cskoColVisibleEh, cskoSortMarkerEh}},
  };
  // The standard resize option is taken out so that the first case, with no extended options, can
  // expect the widths to be left out.
  Grid->SetOptions(Grid->Options() - TDBGridOptions{dgColumnResize});
  for (const Case& C : Cases) {
    Grid->SetOptionsEh(C.OptionsEh);
    // Visibility is kept in all four cases. The other settings are kept just where the user can
    // change them: widths with resizing, the index with moving, the marker with automatic marking.
    EXPECT_EQ(Center->GetColumnSettingsKeeperOptions(Grid), C.Kept);
  }
}

// ---------------------------------------------------------------------------
// Parameter objects.

TEST_F(DBGridEhStyleTest, StoredSettingsFollowTheirDefaultsUntilSet)
{
  ReadForm(ItemsForm());
  // The column lines are switched off first, so the title's default is False and differs from the
  // True that comes back when the option is set again below.
  Grid->SetOptions(Grid->Options() - TDBGridOptions{dgColLines});
  TDBGridTitleParamsEh* Title = Grid->TitleParams();
  EXPECT_FALSE(Title->VertLines());
  EXPECT_FALSE(Title->VertLinesStored());
  Title->SetVertLines(false);
  EXPECT_TRUE(Title->VertLinesStored()) << "writing the same value stores it";
  Grid->SetOptions(Grid->Options() + TDBGridOptions{dgColLines});
  EXPECT_FALSE(Title->VertLines()) << "the stored value wins";
  Title->SetVertLinesStored(false);
  EXPECT_TRUE(Title->VertLines()) << "follows dgColLines again";
  Title->SetVertLinesStored(true);
  EXPECT_TRUE(Title->VertLines()) << "switching on takes the default over";

  struct Case {
    const char* Name;
    std::function<TColor()> Read;
    TColor Follows;
  };
  Grid->SetFixedColor(clAqua);
  Grid->SetColor(clCream);
  // Follows is worked out while the table is built and Read is called later in the loop, so the
  // grid's colours have to be set before this point.
  const Case Cases[] = {
    {"title colour", [&] { return Title->Color(); }, clAqua},
    {"title second colour", [&] { return Title->SecondColor(); }, clCream},
    {"indicator colour", [&] { return Grid->IndicatorParams()->Color(); }, clAqua},
    {"footer colour", [&] { return Grid->FooterParams()->GetColor(); }, clCream},
    {"title line colour", [&] { return Title->GetVertLineColor(); }, Grid->GridLineParams()->GetDarkColor()},
    {"footer line colour", [&] { return Grid->FooterParams()->GetHorzLineColor(); },
     Grid->GridLineParams()->GetDarkColor()},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    EXPECT_EQ(C.Read(), C.Follows);
  }
  Title->SetSecondColor(clRed);
  Grid->SetColor(clWhite);
  EXPECT_EQ(Title->SecondColor(), clRed);
  // Red outlasted the change of the grid's colour because it was stored. With the flag gone the
  // title takes the colour the grid has now, white, and not the cream from the time before.
  Title->SetSecondColorStored(false);
  EXPECT_EQ(Title->SecondColor(), clWhite);
}

// An explicit themed title fill on an unthemed system becomes a gradient
// (where the style allows it) with dghFixed3D, solid without; the indicator
// keeps its themed fill.
TEST_F(DBGridEhStyleTest, ActualFillStyles)
{
  ReadForm(ItemsForm());
  const bool WasThemed = TStyleManager::SystemThemesEnabled();
  TStyleManager::SetSystemThemesEnabled(false);
  ScopeExit Back([&] {
    TStyleManager::SetSystemThemesEnabled(WasThemed);
    Shared()->SetGradientEnabledInClassicTheme(false);
  });
  // The expected values hold for an unthemed system; with themes on, a themed fill would not be
  // replaced.
  ASSERT_FALSE(StyleThemesEnabledEh());
  struct Case {
    TGridCellFillStyleEh Fill;
    bool Fixed3D;
    bool GradientAllowed;
    TGridCellFillStyleEh Title;
    TGridCellFillStyleEh Indicator;
  };
  // A gradient, asked for or put in place of the themed fill, needs the style's permission and
  // otherwise turns solid. The themed title also needs dghFixed3D, while an explicit gradient does
  // not: the fifth case has no 3D and stays a gradient. The default fill is solid even with both
  // allowed.
  const Case Cases[] = {
    {cfstThemedEh, true, true, cfstGradientEh, cfstThemedEh},
    {cfstThemedEh, true, false, cfstSolidEh, cfstThemedEh},
    {cfstThemedEh, false, true, cfstSolidEh, cfstThemedEh},
    {cfstGradientEh, false, false, cfstSolidEh, cfstSolidEh},
    {cfstGradientEh, false, true, cfstGradientEh, cfstGradientEh},
    {cfstDefaultEh, true, true, cfstSolidEh, cfstSolidEh},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(std::to_string(int(C.Fill)) + (C.Fixed3D ? " 3D" : "") + (C.GradientAllowed ? " gradient" : ""));
    Grid->TitleParams()->SetFillStyle(C.Fill);
    Grid->IndicatorParams()->SetFillStyle(C.Fill);
    TDBGridEhOptions O = Grid->OptionsEh();
    if (C.Fixed3D)
      O.Include(dghFixed3D);
    else
      O.Exclude(dghFixed3D);
    Grid->SetOptionsEh(O);
    Shared()->SetGradientEnabledInClassicTheme(C.GradientAllowed);
    EXPECT_EQ(Grid->TitleParams()->GetActualFillStyle(), C.Title);
    EXPECT_EQ(Grid->IndicatorParams()->GetActualFillStyle(), C.Indicator);
  }
}

TEST_F(DBGridEhStyleTest, EmptySpaceStyleAndExtendedLinesFollowEachOther)
{
  ReadForm(ItemsForm());
  TDBGridLineParamsEh* Lines = Grid->GridLineParams();
  // Starts from the option being set, or the check after dessNonEh would pass without anything
  // having changed.
  ASSERT_TRUE(Grid->OptionsEh().Contains(dghExtendVertLines));
  Lines->SetVertEmptySpaceStyle(dessNonEh);
  EXPECT_FALSE(Grid->OptionsEh().Contains(dghExtendVertLines));
  EXPECT_FALSE(Grid->Options().Contains(dgColLines) && Grid->OptionsEh().Contains(dghExtendVertLines));
  Lines->SetVertEmptySpaceStyle(dessSolidEh);
  EXPECT_TRUE(Grid->OptionsEh().Contains(dghExtendVertLines));
  // The other direction: taking the option out changes the empty-space style. The two are one
  // setting seen from two sides, so code that changes either must not keep a copy of the other.
  Grid->SetOptionsEh(Grid->OptionsEh() - TDBGridEhOptions{dghExtendVertLines});
  EXPECT_EQ(Lines->VertEmptySpaceStyle(), dessNonEh);
}

TEST_F(DBGridEhStyleTest, AssignCopiesEverySetting)
{
  ReadForm(ItemsForm());
  auto* Other = new TDBGridEh(Form);
  TDBGridTitleParamsEh* From = Grid->TitleParams();
  // The values differ from what a new grid has, so a setting that the copy forgets shows up as a
  // default in the checks below.
  From->SetSecondColor(clRed);
  From->SetHorzLines(false);
  From->SetVertLineColor(clBlue);
  From->SetSortMarkerStyle(smstSolidEh);
  From->SetBorderInFillStyle(true);
  From->SetFillStyle(cfstGradientEh);
  Grid->IndicatorParams()->SetColor(clLime);
  Grid->IndicatorParams()->SetVertLines(true);
  Grid->FooterParams()->SetRowLines(2);
  Grid->TreeViewParams()->SetShowTreeLines(false);
  Grid->GetBackgroundData()->SetExcludeFooter(true);
  Other->SetTitleParams(From);
  Other->SetIndicatorParams(Grid->IndicatorParams());
  Other->SetFooterParams(Grid->FooterParams());
  Other->SetTreeViewParams(Grid->TreeViewParams());
  Other->SetBackgroundData(Grid->GetBackgroundData());
  TDBGridTitleParamsEh* To = Other->TitleParams();
  EXPECT_EQ(To->SecondColor(), clRed);
  EXPECT_TRUE(To->SecondColorStored());
  // The flag has to be copied along with the value. A False without its flag would count as unset,
  // and the title would follow the target grid's own options.
  EXPECT_TRUE(To->HorzLinesStored());
  EXPECT_FALSE(To->HorzLines());
  EXPECT_EQ(To->VertLineColor(), clBlue);
  EXPECT_EQ(To->SortMarkerStyle(), smstSolidEh);
  EXPECT_TRUE(To->BorderInFillStyle());
  EXPECT_EQ(To->FillStyle(), cfstGradientEh);
  EXPECT_EQ(Other->IndicatorParams()->Color(), clLime);
  EXPECT_TRUE(Other->IndicatorParams()->VertLinesStored());
  EXPECT_EQ(Other->FooterParams()->RowLines(), 2);
  EXPECT_FALSE(Other->TreeViewParams()->ShowTreeLines());
  EXPECT_TRUE(Other->GetBackgroundData()->ExcludeFooter());
}

TEST_F(DBGridEhStyleTest, TitleImagesAndMenuAreLetGoWhenFreed)
{
  ReadForm(ItemsForm());
  auto* Images = new TImageList(Form);
  auto* Menu = new TPopupMenu(Form);
  Grid->TitleParams()->SetImages(Images);
  Grid->TitleParams()->SetPopupMenu(Menu);
  // The form still owns both objects, but they are freed before it. The title parameters must drop
  // their pointers at that moment, or the next painting or right click would use freed memory.
  delete Images;
  delete Menu;
  EXPECT_EQ(Grid->TitleParams()->Images(), nullptr);
  EXPECT_EQ(Grid->TitleParams()->PopupMenu(), nullptr);
}

TEST_F(DBGridEhStyleTest, TreeGlyphStyleDefaultsToTheStyles)
{
  ReadForm(ItemsForm());
  // Without a setting of its own the tree answers with the glyph style that the shared style works
  // out; a value set on the grid is returned as it is.
  EXPECT_EQ(Grid->TreeViewParams()->GetActualGlyphStyle(), Shared()->GetActualTreeGlyphStyle());
  Grid->TreeViewParams()->SetGlyphStyle(tvgsExplorerThemedEh);
  EXPECT_EQ(Grid->TreeViewParams()->GetActualGlyphStyle(), tvgsExplorerThemedEh);
}

// A description that sets the area parameters reads and writes back the
// same text; settings still at their defaults are not written.
TEST_F(DBGridEhStyleTest, DescriptionWithParametersWritesBackTheSameText)
{
  // Each setting where the grid writes it.
  std::string Text = ItemsForm();
  // Inserts text right after the first occurrence of a line. The failed check leaves just this
  // lambda, not the test, so a missing line is reported here and the test goes on with the text
  // unchanged.
  const auto After = [&Text](const std::string& Line, const std::string& Added) {
    const std::size_t At = Text.find(Line);
    ASSERT_NE(At, std::string::npos) << Line;
    Text.insert(At + Line.size(), Added);
  };
  // The written text is compared as a whole, so the added lines must stand in the order in which
  // the grid writes its properties, not simply anywhere in the description.
  After("    DataSource = PartsSource\n", "    FooterParams.RowLines = 2\n"
                                           "    GridLineParams.HorzEmptySpaceStyle = deshExtendGridWideSpaceEh\n");
  After("    IndicatorOptions = []\n", "    IndicatorParams.VertLineColor = clBlue\n");
  After("    RowSizingAllowed = True\n", "    TitleParams.HorzLines = False\n"
                                         "    TitleParams.SecondColor = clRed\n"
                                         "    TitleParams.SortMarkerStyle = smstSolidEh\n"
                                         "    TreeViewParams.ShowTreeLines = False\n"
                                         "    BackgroundData.ExcludeTitle = True\n");
  ReadForm(Text);
  EXPECT_FALSE(Grid->TitleParams()->HorzLines());
  EXPECT_TRUE(Grid->TitleParams()->HorzLinesStored());
  // Vertical lines are not mentioned in the description, so they must stay unset after reading; a
  // stored flag would add a line to the text written back.
  EXPECT_FALSE(Grid->TitleParams()->VertLinesStored());
  EXPECT_EQ(Grid->TitleParams()->SecondColor(), clRed);
  EXPECT_EQ(Grid->TitleParams()->SortMarkerStyle(), smstSolidEh);
  EXPECT_EQ(Grid->IndicatorParams()->VertLineColor(), clBlue);
  EXPECT_EQ(Grid->FooterParams()->RowLines(), 2);
  EXPECT_EQ(Grid->GridLineParams()->HorzEmptySpaceStyle(), deshExtendGridWideSpaceEh);
  EXPECT_FALSE(Grid->TreeViewParams()->ShowTreeLines());
  EXPECT_TRUE(Grid->GetBackgroundData()->ExcludeTitle());
  EXPECT_EQ(GridPart(WriteComponentToText(Form).toStdString()), GridPart(Text));
}

} // namespace
