// SharedRoutinesTest.cpp: colour arithmetic, variant equality and ordering,
// value texts, the library manager and the platform-layer helpers.
#include "gridlib/foundation/ToolCtrlsEh.h"
#include "gridlib/foundation/ExactSumEh.h"

#include "platform/gui/Forms.h"
#include "platform/gui/ImgList.h"
#include "platform/gui/StdCtrls.h"
#include "platform/gui/Themes.h"
#include "platform/rtl/SysUtils.h"
#include "gridlib/foundation/GridsEh.h"
#include "tests/platform/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

#include <limits>

// Checks the helpers that the grid library shares: colours, Variants and their texts, exact sums,
// placement of drop-downs, drawing and a few window and cursor routines. Most tests walk a table
// of inputs with worked-out results; drawing is judged by single pixels of an in-memory canvas.
// Several tests change state that the whole process shares, such as the active style, the default
// locale or the global library manager, and set it back before they end, so that later tests start
// from the usual settings. Expected texts assume Russian number and date formats.
TEST(SharedColours, LuminanceMixAndDarker)
{
  struct Case { TColor Color; Integer Luminance; };
  // The pure colours give 76, 149 and 28, together 253, while white gives 255. The fraction is
  // therefore dropped once from the weighted sum and not from each channel. A grey keeps its own
  // value, 128.
  const Case Cases[] = {
    {RGBEh(255, 0, 0), 76}, {RGBEh(0, 0, 255), 28}, {RGBEh(255, 255, 255), 255},
    {RGBEh(0, 255, 0), 149}, {RGBEh(0, 0, 0), 0}, {clGray, 128},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Color);
    EXPECT_EQ(LuminanceOfColorEh(C.Color), C.Luminance);
    EXPECT_EQ(GrayColorOfEh(C.Color), RGBEh(Byte(C.Luminance), Byte(C.Luminance), Byte(C.Luminance)));
  }
  // The factor runs from 0 to 255 and is the share of the second colour. 127.5 is exactly half,
  // and the fraction of the result is dropped: 127. The percent version below gives 128 for the
  // same half, so the two are not interchangeable to the last digit.
  EXPECT_EQ(MixColorsByFactorEh(clBlack, clWhite, 127.5), RGBEh(127, 127, 127));
  EXPECT_EQ(MixColorsByFactorEh(clBlack, clWhite, 0), clBlack);
  EXPECT_EQ(MixColorsByFactorEh(clBlack, clWhite, 255), clWhite);
  EXPECT_EQ(MixColorsByFactorEh(clBlack, clWhite, 400), clWhite) << "clamped";
  EXPECT_EQ(MixColorsByPercentEh(clBlack, clWhite, 50), RGBEh(128, 128, 128));
  // A quarter of the way to the second colour: 200 - 50 = 150, 100 stays, and 0 + 50 = 50.
  EXPECT_EQ(MixColorsByPercentEh(RGBEh(200, 100, 0), RGBEh(0, 100, 200), 25), RGBEh(150, 100, 50));
  EXPECT_EQ(DarkerColorEh(clWhite, clRed), clRed);
  EXPECT_EQ(DarkerColorEh(clRed, clRed), clRed);
  EXPECT_EQ(DarkerColorEh(RGBEh(10, 10, 10), RGBEh(10, 10, 10)), RGBEh(10, 10, 10));
  // System colours are resolved before any arithmetic.
  EXPECT_EQ(LuminanceOfColorEh(clWindow), LuminanceOfColorEh(ColorToRGB(clWindow)));
  EXPECT_EQ(ColorToImageListColorEh(clNone), CLR_NONE);
  EXPECT_EQ(ColorToImageListColorEh(clDefault), CLR_DEFAULT);
  // Pure red already has lightness 128 and comes back unchanged, while the dark red below is
  // raised to it.
  EXPECT_EQ(ColorWithLightnessEh(clRed, 128), RGBEh(255, 0, 0));
  EXPECT_EQ(ColorWithLightnessEh(RGBEh(40, 0, 0), 128), RGBEh(255, 0, 0)) << "hue kept, lightness set";
}

TEST(SharedColours, VerticalGradientRows)
{
  TImageCanvas Canvas(20, 12, clWhite);
  FillVerticalGradientEh(&Canvas, TRect(0, 1, 20, 11), RGBEh(0, 0, 0), RGBEh(90, 180, 0));
  EXPECT_EQ(Canvas.Pixels(5, 1), RGBEh(0, 0, 0));
  EXPECT_EQ(Canvas.Pixels(5, 10), RGBEh(90, 180, 0));
  // The rectangle covers rows 1 to 10, which makes nine steps from the first colour to the last.
  // Row 4 is the third step: 90 * 3 / 9 = 30 and 180 * 3 / 9 = 60.
  EXPECT_EQ(Canvas.Pixels(5, 4), RGBEh(30, 60, 0));
  EXPECT_EQ(Canvas.Pixels(5, 0), clWhite) << "nothing above the rectangle";
  EXPECT_EQ(Canvas.Pixels(5, 11), clWhite) << "nothing below it";
  // A rectangle one pixel high takes the top colour.
  FillVerticalGradientEh(&Canvas, TRect(0, 0, 20, 1), RGBEh(1, 2, 3), RGBEh(200, 200, 200));
  EXPECT_EQ(Canvas.Pixels(19, 0), RGBEh(1, 2, 3));
}

TEST(SharedColours, ThemeTestsFollowTheStyleManager)
{
  EXPECT_TRUE(StyleThemesEnabledEh());
  EXPECT_TRUE(ThemesEnabledVistaOrLaterEh());
  const String Before = TStyleManager::ActiveStyle()->Name();
  ASSERT_TRUE(TStyleManager::TrySetStyle(QStringLiteral("Windows"), false));
  EXPECT_FALSE(CustomStyleActiveEh());
  const QStringList Names = TStyleManager::StyleNames();
  // One style other than "Windows" is enough; the loop stops after the first. With no other style
  // installed it checks nothing.
  for (const String& Name : Names) {
    if (Name == QStringLiteral("Windows"))
      continue;
    ASSERT_TRUE(TStyleManager::TrySetStyle(Name, false));
    EXPECT_TRUE(CustomStyleActiveEh()) << Name.toStdString();
    break;
  }
  // The style is shared by the whole program, so the one found at the start is set again.
  TStyleManager::TrySetStyle(Before, false);
}

TEST(SharedColours, AlphaBitmapCaptureAndLines)
{
  // Answers one bitmap shared by all callers, which grows when a request is larger. Its size can
  // therefore exceed what was asked for, and the checks use "at least".
  TCacheAlphaBitmapEh* Bmp = GetCacheAlphaBitmapEh(10, 4);
  EXPECT_GE(Bmp->Width(), 10);
  EXPECT_EQ(GetCacheAlphaBitmapEh(3, 3), Bmp) << "shared and never shrunk";
  EXPECT_GE(Bmp->Width(), 10);
  Bmp->Capture();
  EXPECT_TRUE(CacheAlphaBitmapCapturedEh());
  try {
    // Capture guards the shared bitmap against a second user: until Release it belongs to the
    // first caller, and another attempt raises.
    Bmp->Capture();
    ADD_FAILURE() << "captured twice";
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message(), QStringLiteral("CacheAlphaBitmap have captured"));
  }
  // The line starts at x = -3 with length 5, and column -3 + 5 = 2 is the last one painted. The
  // end is thus inclusive, and the part left of column 0 is cut off.
  Bmp->DrawHorzLine(TPoint(-3, 1), 5, clRed);
  Bmp->DrawHorzLine(TPoint(2, 9), 5, clBlue);   // outside: nothing
  const QImage& Img = Bmp->Image();
  EXPECT_EQ(Img.pixel(0, 1), qRgba(255, 0, 0, 255));
  EXPECT_EQ(Img.pixel(2, 1), qRgba(255, 0, 0, 255));
  EXPECT_NE(Img.pixel(3, 1), qRgba(255, 0, 0, 255));
  Bmp->Release();
  EXPECT_FALSE(CacheAlphaBitmapCapturedEh());
}

TEST(SharedValues, VariantEqualityNeverRaises)
{
  struct Case { const char* Name; Variant A; Variant B; bool Equal; };
  // Values of different kinds are equal when one converts to the other, as the text "5" and the
  // number 5 do. Where no conversion exists, as with "not a date" against a date, the answer is
  // false and no exception escapes. Unassigned and Null are each equal to themselves but not to
  // one another. Arrays need the same length and equal elements.
  const Case Cases[] = {
    {"numbers", 5, 5.0, true},
    {"text and number", QStringLiteral("5"), 5, true},
    {"null and null", Null, Null, true},
    {"empty and null", Unassigned, Null, false},
    {"empty and empty", Unassigned, Unassigned, true},
    {"empty and zero", Unassigned, 0, false},
    {"array and scalar", VarArrayOf({1, 2}), 1, false},
    {"equal arrays", VarArrayOf({1, QStringLiteral("a")}), VarArrayOf({1, QStringLiteral("a")}), true},
    {"different arrays", VarArrayOf({1, 2}), VarArrayOf({1, 3}), false},
    {"arrays of other length", VarArrayOf({1, 2}), VarArrayOf({1, 2, 3}), false},
    {"text against array", QStringLiteral("abc"), VarArrayOf({1}), false},
    {"text against date", QStringLiteral("not a date"), Variant(TDateTime(45000.0)), false},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    EXPECT_EQ(VarValuesEqualEh(C.A, C.B), C.Equal);
  }
  // Bounds from 0 to -1 make an array without elements. Two of those count as different, an
  // exception to the element-by-element rule.
  EXPECT_FALSE(VarValuesEqualEh(VarArrayCreate({0, -1}, varVariant), VarArrayCreate({0, -1}, varVariant)))
      << "two arrays without elements differ";
}

TEST(SharedValues, VariantOrderingPutsNullFirst)
{
  struct Case { const char* Name; Variant A; Variant B; TVariantRelationship R; };
  // Null sorts before any number, also inside an array: {1, Null} is less than {1, 0}. In {1, 5,
  // 0} against {1, 2, 9} the second elements decide, and the 0 and 9 after them no longer matter.
  // An array against a scalar, or arrays of different length, have no order and give vrNotEqual,
  // so a caller that sorts has to be ready for that answer.
  const Case Cases[] = {
    {"null, 5", Null, 5, vrLessThan},
    {"5, null", 5, Null, vrGreaterThan},
    {"null, null", Null, Null, vrEqual},
    {"1, 2", 1, 2, vrLessThan},
    {"texts", QStringLiteral("b"), QStringLiteral("a"), vrGreaterThan},
    {"array, scalar", VarArrayOf({1}), 1, vrNotEqual},
    {"arrays, first difference decides", VarArrayOf({1, 5, 0}), VarArrayOf({1, 2, 9}), vrGreaterThan},
    {"arrays with null", VarArrayOf({1, Null}), VarArrayOf({1, 0}), vrLessThan},
    {"equal arrays", VarArrayOf({1, 2}), VarArrayOf({1, 2}), vrEqual},
    {"arrays of other shape", VarArrayOf({1}), VarArrayOf({1, 2}), vrNotEqual},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    EXPECT_EQ(CompareVarValuesEh(C.A, C.B), C.R);
  }
}

TEST(SharedValues, TextsOfValues)
{
  EXPECT_EQ(VarToArrayTextEh(VarArrayOf({1, VarArrayOf({2, 3})})), QStringLiteral("[1, [2, 3]]"));
  EXPECT_EQ(VarToArrayTextEh(Null), QString());
  EXPECT_EQ(VarToInvariantStrEh(Variant(1.5)), QStringLiteral("1.5"));
  EXPECT_EQ(VarToInvariantStrEh(Variant(TDateTime(EncodeDate(2024, 3, 7)))), QStringLiteral("2024-03-07"));
  EXPECT_EQ(FloatToInvariantStrEh(-2.25), QStringLiteral("-2.25"));
  // The invariant texts above use a point although the program's separator is a comma, so they
  // must not be made by switching the global setting for a moment and leaving it switched.
  EXPECT_EQ(FormatSettings.DecimalSeparator, QLatin1Char(',')) << "the program's settings are untouched";
  Variant V;
  InvariantStrToVarEh(QStringLiteral("3.75"), varDouble, V);
  EXPECT_DOUBLE_EQ(V.AsDouble(), 3.75);
  InvariantStrToVarEh(QStringLiteral("2024-03-07"), varDate, V);
  EXPECT_DOUBLE_EQ(double(V.AsDateTime()), double(EncodeDate(2024, 3, 7)));
  EXPECT_THROW(InvariantStrToVarEh(QStringLiteral("x"), varDouble, V), Exception);
  // a decimal keeps every digit and its point under the Russian settings
  EXPECT_EQ(VarToInvariantStrEh(VarFMTBcdCreate(QStringLiteral("-12345678901234567.1234"))),
            QStringLiteral("-12345678901234567.1234"));
  InvariantStrToVarEh(QStringLiteral("12345678901234567.1234"), varFMTBcd, V);
  EXPECT_EQ(VarType(V), varFMTBcd);
  // AsString follows the program's settings and shows a comma; the digits are the same ones that
  // were read with a point.
  EXPECT_EQ(V.AsString(), QStringLiteral("12345678901234567,1234"));
  // Invariant text takes a point only. The comma is refused, even though it is the decimal
  // separator of the running program.
  EXPECT_THROW(InvariantStrToVarEh(QStringLiteral("1,5"), varFMTBcd, V), Exception);
  EXPECT_TRUE(VarIsNumericEh(Variant(TDateTime(1.0))));
  EXPECT_TRUE(VarIsNumericEh(Variant(Int64(1))));
  EXPECT_FALSE(VarIsNumericEh(Variant(QStringLiteral("1"))));
  EXPECT_FALSE(VarIsNumericEh(Variant(true)));
}

TEST(SharedValues, DateTimeFormatUnits)
{
  struct Case { const char* Format; TCalendarDateTimeUnitsEh Units; };
  // Only letters outside quotes count: 'Day' names no day unit, and the apostrophe in "it's" does
  // not open a new quoted part. Minutes are nn, since mm is the month. An a counts only as the
  // start of am/pm or a/p, so "ax" gives no unit.
  const Case Cases[] = {
    {"dd.mm.yyyy hh:nn", {cdtuDayEh, cdtuMonthEh, cdtuYearEh, cdtuHourEh, cdtuMinuteEh}},
    {"'Day' hh", {cdtuHourEh}},
    {"\"it's\" ss", {cdtuSecondEh}},
    {"h:nn am/pm", {cdtuHourEh, cdtuMinuteEh, cdtuAmPmEh}},
    {"a/p", {cdtuAmPmEh}},
    {"ax", {}},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Format);
    TCalendarDateTimeUnitsEh Units;
    DateTimeFormatUnitsEh(QString::fromUtf8(C.Format), Units);
    EXPECT_EQ(Units.Bits(), C.Units.Bits());
  }
}

TEST(SharedValues, ArraysSortAndSearch)
{
  TVariantArrayEh A{1, 2, 3};
  // Inserting at the index equal to the size appends, and the new elements are Empty.
  ArrayInsertRange(A, 3, 2);
  EXPECT_EQ(A.size(), 5u);
  EXPECT_TRUE(A[4].IsEmpty());
  // A count of zero changes nothing.
  ArrayInsertRange(A, 1, 0);
  EXPECT_EQ(A.size(), 5u);
  // Index 4 is the last of five elements, so two cannot be removed there. The range is checked
  // before anything is deleted: the next call still finds the 3 at index 2.
  EXPECT_THROW(ArrayDeleteRange(A, 4, 2), Exception);
  ArrayDeleteRange(A, 0, 2);
  EXPECT_EQ(A[0].AsInteger(), 3);

  std::vector<Integer> Data{5, 3, 9, 1, 1, 7, 0, 8};
  // The sort never sees the elements. It works on positions through the two callbacks and passes
  // the data pointer along untouched. Both bounds are inclusive, hence the size minus 1.
  QuickSortEh(&Data, 0, Integer(Data.size()) - 1,
              [](void* D, Integer I, Integer J) {
                auto& V = *static_cast<std::vector<Integer>*>(D);
                std::swap(V[std::size_t(I)], V[std::size_t(J)]);
              },
              [](void* D, Integer I, Integer J) {
                auto& V = *static_cast<std::vector<Integer>*>(D);
                // The sign of the difference gives the order; with single-digit values the
                // subtraction cannot overflow.
                return V[std::size_t(I)] - V[std::size_t(J)];
              });
  EXPECT_TRUE(std::is_sorted(Data.begin(), Data.end()));

  TStringList List;
  List.Add(QStringLiteral("Moscow"));
  List.Add(QStringLiteral("москва"));
  // The last argument sets how close a match must be: 0 wants the whole text exactly, 1 ignores
  // case, and 2 accepts a text that is only the beginning of an entry. Without a match the result
  // is -1.
  EXPECT_EQ(FindInStringsEh(&List, QStringLiteral("Mos"), 2), 0);
  EXPECT_EQ(FindInStringsEh(&List, QStringLiteral("Mos"), 0), -1);
  EXPECT_EQ(FindInStringsEh(&List, QStringLiteral("МОСКВА"), 1), 1);
  EXPECT_EQ(FindInStringsEh(&List, QStringLiteral("МОСКВА"), 0), -1);
}

TEST(SharedValues, TextOrderWhateverTheLocale)
{
  const QLocale Saved;
  // English as the default locale would sort Latin before Cyrillic and knows no Russian rules, so
  // the expected order can only come from the routines themselves.
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  EXPECT_LT(AnsiCompareStrEh(QStringLiteral("ёж"), QStringLiteral("жук")), 0);
  EXPECT_LT(AnsiCompareStrEh(QStringLiteral("яблоко"), QStringLiteral("Zebra")), 0) << "Cyrillic before Latin";
  EXPECT_EQ(AnsiCompareTextEh(QStringLiteral("Привет"), QStringLiteral("пРИВЕТ")), 0);
  EXPECT_NE(AnsiCompareStrEh(QStringLiteral("Привет"), QStringLiteral("пРИВЕТ")), 0);
  // The number limits the comparison to the first characters: within 3 the texts agree. With 0
  // there is no limit and the fourth letter decides. A limit beyond both lengths does no harm, and
  // the shorter text comes first.
  EXPECT_EQ(StrCompareLocaleEh(QStringLiteral("абвг"), QStringLiteral("абвд"), 3, false), 0);
  EXPECT_EQ(StrCompareLocaleEh(QStringLiteral("абвг"), QStringLiteral("абвд"), 0, false), -1);
  EXPECT_EQ(StrCompareLocaleEh(QStringLiteral("аб"), QStringLiteral("абв"), 10, false), -1);
  EXPECT_EQ(AnsiUpperCaseEh(QStringLiteral("ёлка")), QStringLiteral("ЁЛКА"));
  QLocale::setDefault(Saved);
}

TEST(SharedValues, ObjectsCarriedInVariants)
{
  TStringList Object;
  Variant V;
  RefObjectToVarEh(&Object, V);
  EXPECT_EQ(VarToRefObjectEh(V), &Object);
  Variant Copy = V;
  // Only one of the two holders lets go here; the copy still leads to the object, which itself
  // lives on the stack of this test.
  V = Null;
  EXPECT_EQ(VarToRefObjectEh(Copy), &Object) << "the wrapper lives while a Variant holds it";
  EXPECT_THROW(VarToRefObjectEh(Variant(5)), EInvalidCast);
}

TEST(SharedValues, MemoryStreamGrowsInSteps)
{
  TMemoryStreamEh S;
  S.SetCapacity(1);
  // Capacity is rounded up to whole steps of 8192 bytes, so 8193 needs two of them.
  EXPECT_EQ(S.Capacity(), 8192);
  S.SetCapacity(8193);
  EXPECT_EQ(S.Capacity(), 16384);
  S.SetHalfMemoryDelta(100);
  S.SetCapacity(250);
  // A half delta of 100 makes steps of 200, and 250 is rounded up to 2 * 200 = 400.
  EXPECT_EQ(S.Capacity(), 400);
  const char Bytes[] = "0123456789";
  S.WriteBuffer(Bytes, 10);
  S.SetCapacity(10);
  // A request equal to the stream's size is taken exactly and not rounded up to 200, so a finished
  // stream can give back its spare memory.
  EXPECT_EQ(S.Capacity(), 10) << "the current size is kept exactly";
  EXPECT_EQ(S.Bytes(), QByteArray("0123456789"));
}

TEST(LibraryManager, WorkingDaysAndCalendarSettings)
{
  TWorkingTimeCalendarEh* Cal = GlobalWorkingTimeCalendar();
  EXPECT_TRUE(Cal->IsWorkday(EncodeDate(2024, 3, 4)));    // Monday
  EXPECT_TRUE(Cal->IsWorkday(EncodeDate(2024, 3, 8)));    // Friday
  EXPECT_FALSE(Cal->IsWorkday(EncodeDate(2024, 3, 9)));   // Saturday
  EXPECT_FALSE(Cal->IsWorkday(EncodeDate(2024, 3, 10)));  // Sunday
  TTimeRangesEh Ranges;
  // The range is answered for a Saturday as well, so it does not say whether the day is worked;
  // IsWorkday has to be asked for that.
  Cal->GetWorkingTime(EncodeDate(2024, 3, 9), Ranges);
  ASSERT_EQ(Ranges.size(), 1u);
  EXPECT_DOUBLE_EQ(double(Ranges[0].StartTime), double(EncodeTime(8, 0, 0, 0)));
  EXPECT_DOUBLE_EQ(double(Ranges[0].EndTime), double(EncodeTime(17, 0, 0, 0)));

  TGridLibManager* M = GlobalGridLibManager();
  EXPECT_EQ(M->AltDecimalSeparator(), QLatin1Char('.'));
  EXPECT_TRUE(M->UseAlphaFormatInAlphaBlend());
  // A calendar setting that changes asks open windows once to repaint.
  TForm Form(nullptr, 0);
  auto CountThemeMessages = [&] {
    Integer N = 0;
    TMsg Msg;
    // Messages are removed as they are counted, so each call reports only those posted since the
    // call before.
    while (PeekMessage(Msg, &Form, WM_THEMECHANGED, WM_THEMECHANGED, PM_REMOVE))
      ++N;
    return N;
  };
  // Clears what creating the form or earlier tests may have posted, so the counts below start from
  // zero.
  CountThemeMessages();
  M->SetWeekWorkingDays(M->WeekWorkingDays());
  EXPECT_EQ(CountThemeMessages(), 0) << "an unchanged value posts nothing";
  const TWeekDaysEh Saved = M->WeekWorkingDays();
  M->SetWeekWorkingDays(Saved + TWeekDaysEh{wwdSaturdayEh});
  EXPECT_TRUE(Cal->IsWorkday(EncodeDate(2024, 3, 9)));
  // The second change comes before the first message has been taken from the queue, and the two
  // are merged into one repaint.
  M->SetDateTimeCalendarPickerHighlightHolidays(false);
  EXPECT_EQ(CountThemeMessages(), 1) << "one message while the first still waits";
  // Both settings belong to the global manager and are put back; the messages this causes are then
  // drained.
  M->SetWeekWorkingDays(Saved);
  M->SetDateTimeCalendarPickerHighlightHolidays(true);
  CountThemeMessages();

  TGridLibManager Other;
  TGridLibManager* Previous = SetGlobalGridLibManager(&Other);
  EXPECT_EQ(Previous, M);
  EXPECT_EQ(GlobalGridLibManager(), &Other);
  // The replacement is a local object, so the former manager has to be in place again before this
  // test returns.
  SetGlobalGridLibManager(Previous);
}

namespace {
// Records the sides a drop-down is told it opened on.
class TDropDownProbe : public TWinControl {
public:
  using TWinControl::TWinControl;
  std::vector<WPARAM> Sides;
  void WndProc(TMessage& Message) override
  {
    // The placement routine tells the control its side through this message, with the side in
    // WParam. It is noted first and then passed on, so the control behaves as usual.
    if (Message.Msg == WM_USER + 100)
      Sides.push_back(Message.WParam);
    TWinControl::WndProc(Message);
  }
};
} // namespace

TEST(SharedPlacement, DropDownOpensWhereThereIsRoom)
{
  const TRect Work = Screen->WorkAreaRect();
  // The cases below need about 580 free pixels above a host near the bottom; on a lower screen
  // their results would be different.
  ASSERT_GT(Work.Height(), 700);
  TDropDownProbe Drop(nullptr);
  TPoint Pos;

  // 100 pixels under the host, 500 above: upward at full height.
  Drop.SetBounds(0, 0, 200, 300);
  const TRect Host(Work.Left + 50, Work.Bottom - 120, Work.Left + 250, Work.Bottom - 100);
  CalcDropDownPosForRectEh(Host, &Drop, 0, Pos);
  EXPECT_EQ(Pos, TPoint(Host.Left, Host.Top - 300));
  EXPECT_EQ(Drop.Height(), 300);
  // Two messages come per placement: first the horizontal anchor, 2 for left and 3 for right, then
  // the vertical side, 1 for upward and 0 for downward.
  EXPECT_EQ(Drop.Sides, (std::vector<WPARAM>{2, 1}));

  // Room below: downward, left-anchored; right alignment anchors the right edge.
  Drop.Sides.clear();
  const TRect High(Work.Left + 300, Work.Top + 10, Work.Left + 400, Work.Top + 30);
  CalcDropDownPosForRectEh(High, &Drop, 1, Pos);
  EXPECT_EQ(Pos, TPoint(High.Right - 200, High.Bottom));
  EXPECT_EQ(Drop.Sides, (std::vector<WPARAM>{3, 0}));

  // Wider than the work area: narrowed to it and kept inside.
  Drop.Sides.clear();
  Drop.SetBounds(0, 0, Work.Width() + 100, 100);
  CalcDropDownPosForRectEh(High, &Drop, 0, Pos);
  EXPECT_EQ(Drop.Width(), Work.Width());
  // The width now equals that of the work area, so this is also its left edge.
  EXPECT_EQ(Pos.X, Work.Right - Drop.Width());
  EXPECT_EQ(Drop.Sides.back(), 0u);

  // Fits neither way, more room above: upward, lowered to the room there.
  Drop.Sides.clear();
  Drop.SetBounds(0, 0, 100, Work.Height());
  // With a work area 1000 high, 550 pixels lie above this host and 430 below it. The drop-down
  // asks for 1000, fits neither, and is cut to 550 with its top at the work area's.
  const TRect Middle(Work.Left, Work.Top + Work.Height() / 2 + 50, Work.Left + 100, Work.Top + Work.Height() / 2 + 70);
  CalcDropDownPosForRectEh(Middle, &Drop, 0, Pos);
  EXPECT_EQ(Drop.Height(), Middle.Top - Work.Top);
  EXPECT_EQ(Pos.Y, Work.Top);
}

TEST(SharedDrawing, ProgressBar)
{
  TImageCanvas Canvas(210, 20, clWhite);
  Canvas.Brush()->SetColor(clWhite);
  TProgressBarParamsEh P;
  // Without text, no letters can cover the pixels that are sampled.
  P.ShowText = false;
  // Half of the range from 100 to 200: 150 fills half of the bar's room.
  DrawProgressBarEh(&Canvas, TRect(0, 0, 204, 20), clBlue, &P, clWhite, clBlue, 200, 100, 150);
  // The last three arguments are the upper bound, the lower bound and the position: (150 - 100) /
  // (200 - 100) is one half. The blue part therefore has to end between columns 99 and 110.
  EXPECT_EQ(Canvas.Pixels(3, 10), clBlue);
  EXPECT_EQ(Canvas.Pixels(99, 10), clBlue);
  EXPECT_EQ(Canvas.Pixels(110, 10), clWhite);
  // An empty range does not divide by zero: below it no bar, at it a full one.
  TImageCanvas Empty(100, 20, clWhite);
  DrawProgressBarEh(&Empty, TRect(0, 0, 100, 20), clBlue, &P, clWhite, clBlue, 5, 5, 3);
  EXPECT_EQ(Empty.Pixels(50, 10), clWhite);
  DrawProgressBarEh(&Empty, TRect(0, 0, 100, 20), clBlue, &P, clWhite, clBlue, 5, 5, 5);
  EXPECT_EQ(Empty.Pixels(50, 10), clBlue);
}

TEST(SharedDrawing, ImageInRect)
{
  TImageCanvas Canvas(100, 40, clWhite);
  // The bitmap is handed over in place of an image list, which is null in both calls, with -1 as
  // the image index.
  TBitmap Bmp(10, 10);
  Bmp.Canvas()->Brush()->SetColor(clRed);
  Bmp.Canvas()->FillRect(TRect(0, 0, 10, 10));
  DrawImageInRectEh(nullptr, &Bmp, &Canvas, TRect(0, 0, 100, 40), -1, 2, 0, taRightJustify,
                    TRect(0, 0, 100, 40), 1, true);
  // Right alignment puts the image at 100 - 10 = 90, and the offset of 2 moves it to 92. Column 91
  // is still background, and the two columns beyond 99 are cut off.
  EXPECT_EQ(Canvas.Pixels(100 - 10 + 2 - 1, 20), clWhite) << "sticks out: clipped at the right";
  EXPECT_EQ(Canvas.Pixels(95, 20), clRed);
  // The image is 10 high in 40, so it starts at row 15, and row 14 stays white.
  EXPECT_EQ(Canvas.Pixels(95, 14), clWhite) << "vertically centred";
  DrawImageInRectEh(nullptr, &Bmp, &Canvas, TRect(0, 0, 40, 40), -1, 0, 0, taLeftJustify,
                    TRect(0, 0, 40, 40), 2, true);
  // At scale 2 the image is 20 x 20 and covers columns and rows 10 to 29 of the 40 x 40 square.
  EXPECT_EQ(Canvas.Pixels(11, 11), clRed) << "scaled twice, centred";
  EXPECT_EQ(Canvas.Pixels(9, 20), clWhite);
  EXPECT_EQ(Bmp.Width(), 10) << "the caller's bitmap stays";
}

TEST(SharedText, DirectionAndCutTexts)
{
  // The first letter decides and overrides the default given as second argument. Digits have no
  // direction and let the default through. An empty text is never right-to-left, even when the
  // default says so.
  EXPECT_TRUE(FirstCharIsRightToLeftEh(QStringLiteral("שלום"), false));
  EXPECT_FALSE(FirstCharIsRightToLeftEh(QStringLiteral("abc"), true));
  EXPECT_TRUE(FirstCharIsRightToLeftEh(QStringLiteral("123"), true));
  EXPECT_FALSE(FirstCharIsRightToLeftEh(QStringLiteral("123"), false));
  EXPECT_FALSE(FirstCharIsRightToLeftEh(QString(), true));

  TImageCanvas Canvas(10, 10, clWhite);
  Integer W = 0, H = 0;
  const String Text = QStringLiteral("Длинный текст ячейки");
  EXPECT_TRUE(IsTextCutInRectEh(&Canvas, TRect(0, 0, 40, 20), Text, 0, false, true, false, taLeftJustify, 0, 0, W, H));
  // The measured width is handed back in W even when the text does not fit, so a caller can size a
  // hint window from it.
  EXPECT_EQ(W, Canvas.TextWidth(Text));
  EXPECT_FALSE(IsTextCutInRectEh(&Canvas, TRect(0, 0, 400, 20), Text, 0, false, true, false, taLeftJustify, 0, 0, W, H));

  TFont Font;
  Font.SetName(QStringLiteral("Arial"));
  Font.SetStyle({fsBold});
  Font.SetHeight(-15);
  TFontDataEh Data;
  FontToFontDataEh(&Font, Data);
  TFont Other;
  // A trip through the plain data structure and back must keep name, style and height, as the
  // final comparison covers the whole font.
  FontDataToFontEh(Data, &Other);
  EXPECT_TRUE(Other.Equals(Font));
}

namespace {
class TKeyRecorder : public TWinControl {
public:
  using TWinControl::TWinControl;
  std::vector<WPARAM> Keys;
  void WndProc(TMessage& Message) override
  {
    // Keys are noted on arrival, before the inherited handling, so the list shows what the popup
    // forwarded whatever the control then does with it.
    if (Message.Msg == WM_KEYDOWN)
      Keys.push_back(Message.WParam);
    TWinControl::WndProc(Message);
  }
};
} // namespace

TEST(PopupInactiveForm, KeysReachTheMasterAndClicksDoNotActivate)
{
  TPopupInactiveFormEh Popup(nullptr);
  EXPECT_EQ(Popup.BorderStyle(), bsNone);
  EXPECT_EQ(Popup.FormStyle(), fsStayOnTop);
  EXPECT_TRUE(Popup.DropShadow());
  TKeyRecorder Master(nullptr);
  Popup.SetMasterActionsControl(&Master);
  Popup.Perform(WM_KEYDOWN, VK_DOWN, 0);
  EXPECT_EQ(Master.Keys, (std::vector<WPARAM>{VK_DOWN}));
  // The answer lets a click be handled without making the popup the active window, so the focus
  // stays with the control that receives the keys.
  EXPECT_EQ(Popup.Perform(WM_MOUSEACTIVATE, 0, 0), MA_NOACTIVATE);

  Popup.SetBounds(10, 10, 120, 80);
  EXPECT_EQ(Popup.BorderWidth(), 0);
  const TRect Plain = Popup.ClientRect();
  Popup.SetBorderStyle(bsSingle);
  // The frame takes 2 pixels on every side, which is why the client area below loses 4 in each
  // direction.
  EXPECT_EQ(Popup.BorderWidth(), 2);
  const TRect Framed = Popup.ClientRect();
  EXPECT_EQ(Framed.Width(), Plain.Width() - 4);
  EXPECT_EQ(Framed.Height(), Plain.Height() - 4);
  Popup.SetVisible(true);
  EXPECT_TRUE(Popup.Visible());
  Popup.SetVisible(false);
  EXPECT_FALSE(Popup.Visible());
}

TEST(SharedValues, FieldValueDisplayText)
{
  TIntegerField Int(nullptr);
  TFloatField Float(nullptr);
  TFloatField Money(nullptr);
  Money.SetCurrency(true);
  Money.SetPrecision(15);
  TDateField Date(nullptr);
  TLargeintField Large(nullptr);
  TFMTBCDField Wide(nullptr);
  const TDateTime Day = EncodeDate(2024, 3, 7);
  const Variant WideSum = VarFMTBcdCreate(QStringLiteral("12345678901234567890.1234567891"));
  struct Case { const char* Name; Variant Value; TField* Field; const char* Format; const char* Text; };
  // Null and Empty show as nothing even when a format is given. Output follows the Russian
  // settings: a comma for decimals and a no-break space between thousands. 9007199254740993 is
  // 2^53 + 1, which a double cannot hold, so a detour through one would change its last digit. In
  // the money rows 775.8075 is rounded to 775,81, and -0.004 at the end of a large sum still
  // leaves the minus sign of the whole.
  const Case Cases[] = {
    {"null with a format", Null, &Int, "0.00", ""},
    {"empty", Unassigned, &Float, "", ""},
    {"integer", 1234, &Int, "", "1234"},
    {"integer with a format", 1234, &Int, "#,##0.00", "1\u00A0234,00"},
    {"float general", 2.5, &Float, "", "2,5"},
    {"float with a format", 2.5, &Float, "0.000", "2,500"},
    {"currency field", 2.5, &Money, "", "2,50 ₽"},
    {"date", Variant(Day), &Date, "", "07.03.2024"},
    {"date with a format", Variant(Day), &Date, "yyyy-mm-dd", "2024-03-07"},
    // Wide values from their own digits, never through a Double or a
    // Currency that cannot hold them; the server's texts for the rest.
    {"large integer with a format", Variant(Int64(9007199254740993)), &Large, "0.0", "9007199254740993,0"},
    {"large integer", Variant(Int64(-9007199254740993)), &Large, "", "-9007199254740993"},
    {"wide decimal", WideSum, &Wide, "", "12345678901234567890,1234567891"},
    {"wide decimal with a format", WideSum, &Wide, "#,##0.00", "12\u00A0345\u00A0678\u00A0901\u00A0234\u00A0567\u00A0890,12"},
    {"small decimal", VarFMTBcdCreate(QStringLiteral("0.1234567891")), &Wide, "", "0,1234567891"},
    // A money total past the Currency range keeps every digit, as money.
    {"money past the Currency range", VarFMTBcdCreate(QStringLiteral("9223372036854775.8075")), &Money, "",
     "9\u00A0223\u00A0372\u00A0036\u00A0854\u00A0775,81 ₽"},
    {"negative money past the Currency range", VarFMTBcdCreate(QStringLiteral("-1800000000000000.004")), &Money, "",
     "-1\u00A0800\u00A0000\u00A0000\u00A0000\u00A0000,00 ₽"},
    {"NaN", std::numeric_limits<double>::quiet_NaN(), &Float, "0.00", "NaN"},
    {"infinity", -std::numeric_limits<double>::infinity(), &Float, "", "-Infinity"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    EXPECT_EQ(FieldValueToDisplayTextEh(C.Value, C.Field, QString::fromUtf8(C.Format)), QString::fromUtf8(C.Text));
  }
  Int.SetDisplayFormat(QStringLiteral("000000"));
  // With no format passed in, the field's own DisplayFormat is used.
  EXPECT_EQ(FieldValueToDisplayTextEh(42, &Int, QString()), QStringLiteral("000042"));
  EXPECT_TRUE(IsNumericFieldTypeEh(ftBCD));
  // Narrower than the names suggest: auto-increment and large integer fields hold numbers but are
  // not counted as numeric field types here, so callers have to handle them separately.
  EXPECT_FALSE(IsNumericFieldTypeEh(ftAutoInc));
  EXPECT_FALSE(IsNumericFieldTypeEh(ftLargeint));
  EXPECT_TRUE(IsStringFieldTypeEh(ftWideMemo));
  EXPECT_FALSE(IsStringFieldTypeEh(ftInteger));
}

// Sums in the narrowest exact kind: integers past Int64, amounts past the
// Currency range and decimals past 128 bits stay exact; values taken back
// leave what the others make; floats add as the server adds them.
TEST(SharedValues, ExactSumsAndAverages)
{
  const auto Dec = [](const char* Text) { return VarFMTBcdCreate(QString::fromLatin1(Text)); };
  // Doubles are written with 17 significant digits, enough to tell any two of them apart; the
  // other kinds are written exactly. A difference in the last bit therefore shows up in the text.
  const auto Invariant = [](const Variant& V) {
    const int T = V.VType() & varTypeMask;
    return T == varDouble ? QString::number(V.AsDouble(), 'g', 17).toStdString()
                          : VarFMTBcdToInvariantStr(V).toStdString();
  };
  // Currency counts in ten-thousandths inside an Int64, and this is the largest value it can hold.
  // Adding one more unit has to move the sum to a wider kind.
  const Variant Money = Currency::FromRaw(922337203685477'5807);
  struct Case {
    const char* Name;
    std::vector<Variant> Add;
    std::vector<Variant> TakeBack;
    TVarType Kind;   // of the sum
    const char* Sum;
    const char* Average;
  };
  // The kind belongs to the result and not to the path: once the extra 1 is taken back, the amount
  // is a Currency again. Exact averages have 20 decimals, rounded half away from zero, so 2 / 3
  // ends in 7. In "a huge float taken back" a plain running double would lose 0.5 + 1.0 beside
  // 1e300; here 1.5 remains. NaN and the infinities are counted apart, so removing them uncovers
  // the finite sum, and one that is left decides the result.
  const std::vector<Case> Cases = {
    {"small integers", {Variant(1), Variant(2), Variant(Int64(4))}, {}, varInt64, "7", "2.33333333333333333333"},
    {"int8 past Int64", {Variant(Int64(INT64_MAX)), Variant(1)}, {}, varFMTBcd, "9223372036854775808",
     "4611686018427387904.00000000000000000000"},
    {"negative integers round away from zero", {Variant(-1), Variant(-1), Variant(-2)}, {}, varInt64, "-4",
     "-1.33333333333333333333"},
    {"amounts", {Variant(Currency(1.5)), Variant(Currency(2.25))}, {}, varCurrency, "3.7500",
     "1.87500000000000000000"},
    {"amounts past the Currency range", {Money, Variant(Currency(1))}, {}, varFMTBcd, "922337203685478.5807",
     "461168601842739.29035000000000000000"},
    {"amounts back in range", {Money, Variant(Currency(1))}, {Variant(Currency(1))}, varCurrency,
     "922337203685477.5807", "922337203685477.58070000000000000000"},
    {"decimals of several scales", {Dec("0.1234567891"), Dec("0.0000000001"), Dec("0.00004")}, {}, varFMTBcd,
     "0.1234967892", "0.04116559640000000000"},
    {"decimals with integers", {Dec("12345678901234567890.1234567891"), Variant(Int64(INT64_MAX))}, {}, varFMTBcd,
     "21569050938089343697.1234567891", "10784525469044671848.56172839455000000000"},
    {"past 128 bits", {Dec("99999999999999999999999999999999999999"), Dec("1.5")}, {}, varFMTBcd,
     "100000000000000000000000000000000000000.5", "50000000000000000000000000000000000000.25000000000000000000"},
    {"past 128 bits and back", {Dec("999999999999999999999999999999999999999"), Variant(2)},
     {Dec("999999999999999999999999999999999999999")}, varFMTBcd, "2", "2.00000000000000000000"},
    {"small floats", {Variant(4e-5), Variant(4e-5), Variant(4e-5)}, {}, varDouble, "0.00012000000000000002",
     "4.0000000000000003e-05"},
    {"a huge float taken back", {Variant(1e300), Variant(0.5), Variant(1.0)}, {Variant(1e300)}, varDouble, "1.5",
     "0.75"},
    {"NaN and the infinities taken back",
     {Variant(std::nan("")), Variant(HUGE_VAL), Variant(-HUGE_VAL), Variant(2.0), Variant(0.25)},
     {Variant(HUGE_VAL), Variant(std::nan("")), Variant(-HUGE_VAL)}, varDouble, "2.25", "1.125"},
    {"an infinity left", {Variant(HUGE_VAL), Variant(std::nan("")), Variant(1.0)}, {Variant(std::nan(""))},
     varDouble, "inf", "inf"},
    // A decimal's NaN or infinity comes as a float: counted beside the sum,
    // which stays exact and is whole again once they are taken back.
    {"a decimal NaN taken back",
     {Dec("12345678901234567890.1234567891"), Variant(std::nan("")), Dec("0.0000000001")}, {Variant(std::nan(""))},
     varFMTBcd, "12345678901234567890.1234567892", "6172839450617283945.06172839460000000000"},
    {"integers past Int64 under an infinity taken back", {Variant(Int64(INT64_MAX)), Variant(HUGE_VAL), Variant(1)},
     {Variant(HUGE_VAL)}, varFMTBcd, "9223372036854775808", "4611686018427387904.00000000000000000000"},
    {"a decimal with a NaN", {Dec("1.5"), Variant(std::nan(""))}, {}, varDouble, "nan", "nan"},
    {"amounts under both infinities", {Variant(Currency(1.5)), Variant(-HUGE_VAL), Variant(HUGE_VAL)},
     {Variant(-HUGE_VAL)}, varDouble, "inf", "inf"},
    {"small floats taken back", {Variant(4e-5), Variant(4e-5), Variant(4e-5)}, {Variant(4e-5)}, varDouble,
     "8.0000000000000007e-05", "4.0000000000000003e-05"},
    {"Booleans count when true", {Variant(true), Variant(false), Variant(true)}, {}, varInt64, "2",
     "0.66666666666666666667"},
    {"no value", {Variant(Null), Variant()}, {}, varNull, "", ""},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    TExactSumEh Sum;
    Variant Kept;
    for (const Variant& V : C.Add) {
      // Null and Empty are accepted too, but add neither to the sum nor to the count; only the
      // date at the end of this test is refused.
      EXPECT_TRUE(Sum.Add(V));
      // The same values also run through the form that keeps the total in a Variant, beginning
      // with an Empty one.
      Kept = TExactSumEh::AddTo(Kept, V);
    }
    for (const Variant& V : C.TakeBack)
      EXPECT_TRUE(Sum.Subtract(V));
    EXPECT_EQ(Sum.Sum().VType() & varTypeMask, C.Kind);
    // Without any value, sum and average are Null and there is no text to compare.
    if (C.Kind == varNull) {
      EXPECT_TRUE(Sum.Average().IsNull());
      continue;
    }
    EXPECT_EQ(Invariant(Sum.Sum()), C.Sum);
    EXPECT_EQ(Invariant(Sum.Average()), C.Average);
    // The Variant total and the two halves see only the added values, so they can be compared only
    // where nothing was taken back.
    if (C.TakeBack.empty()) {
      EXPECT_EQ(Invariant(Kept), C.Sum) << "a total kept in a Variant";
      // A Variant holds the total but not how many values went into it, so the count has to be
      // supplied.
      EXPECT_EQ(Invariant(TExactSumEh::AverageOf(Kept, Sum.Count())), C.Average);
      // Made in two halves and merged: the same.
      TExactSumEh A, B;
      for (std::size_t I = 0; I < C.Add.size(); ++I)
        (I % 2 ? B : A).Add(C.Add[I]);
      A.Merge(B);
      EXPECT_EQ(Invariant(A.Sum()), C.Sum);
      EXPECT_EQ(A.Count(), Sum.Count());
    }
  }
  TExactSumEh Dates;
  EXPECT_FALSE(Dates.Add(Variant(TDateTime(EncodeDate(2024, 3, 7))))) << "a moment is no number to add";
  EXPECT_TRUE(Dates.Sum().IsNull());
}

TEST(SharedValues, DateAndTimeParts)
{
  const TDateTime T = EncodeDate(2024, 3, 7) + EncodeTime(13, 45, 10, 999);
  // The 999 milliseconds are cut off; rounding would have given 13:45:11.
  EXPECT_DOUBLE_EQ(double(TruncDateTimeToSecondsEh(T)), double(EncodeDate(2024, 3, 7) + EncodeTime(13, 45, 10, 0)));
  // The fraction 0.25 is 06:00. Replacing it with 18:00 has to give 0.75 on the same day, not the
  // sum of the two.
  TDateTime V = EncodeDate(2024, 3, 7) + 0.25;
  ReplaceTimeOfDateTimeEh(V, EncodeTime(18, 0, 0, 0));
  EXPECT_DOUBLE_EQ(double(V), double(EncodeDate(2024, 3, 7)) + 0.75);
  // Before the epoch the time of day is subtracted, as such dates are kept.
  TDateTime Old = -10.25;
  ReplaceTimeOfDateTimeEh(Old, EncodeTime(12, 0, 0, 0));
  // The whole part -10 names the day and the fraction counts away from zero, so noon makes -10.5.
  // Plain addition would give -9.5, which is noon of another day.
  EXPECT_DOUBLE_EQ(double(Old), -10.5);
  THoursTimeFormatEh Hours;
  TAmPmPosEh AmPm;
  GetLocaleHoursFormatEh(Hours, AmPm);
  EXPECT_EQ(Hours, htf24hEh);
  EXPECT_EQ(GetFirstDayOfWeekEh(), 0) << "Monday";
}

TEST(SharedColours, ClassicLookWhenTheSystemThemesAreOff)
{
  // The test needs the system style to be active, because a custom style is drawn themed whatever
  // the system setting says.
  ASSERT_TRUE(TStyleManager::TrySetStyle(QStringLiteral("Windows"), false));
  TGridDrawStyleEh Style(nullptr);
  EXPECT_NE(Style.GetActualSelectionStyle(), gsdsClassicEh);
  TStyleManager::SetSystemThemesEnabled(false);
  EXPECT_FALSE(StyleThemesEnabledEh());
  EXPECT_FALSE(ThemesEnabledVistaOrLaterEh());
  // The same style object answers differently than before the switch, so the choice is made at
  // each call and not stored when the object is created.
  EXPECT_EQ(Style.GetActualSelectionStyle(), gsdsClassicEh) << "the classic selection look";
  const QStringList Names = TStyleManager::StyleNames();
  ASSERT_GT(Names.size(), 1);
  // Takes the second name in the list as the custom style, which is why the list has to have more
  // than one entry.
  ASSERT_TRUE(TStyleManager::TrySetStyle(Names.at(1), false));
  EXPECT_TRUE(StyleThemesEnabledEh()) << "a custom style always draws themed";
  // Both the theme switch and the style are shared by the whole program and are set back here.
  TStyleManager::SetSystemThemesEnabled(true);
  TStyleManager::TrySetStyle(QStringLiteral("Windows"), false);
  EXPECT_TRUE(StyleThemesEnabledEh());
}

TEST(SharedValues, NumbersAndMaskedTexts)
{
  struct Case { const char* Name; Variant V; bool Numeric; };
  // The kind of the Variant decides, not its content: the text "12" is not numeric, while a date
  // is. 1 << 63 exceeds the Int64 range and must still count. Booleans are left out, although the
  // exact sum above does count them.
  const Case Cases[] = {
    {"integer", 5, true}, {"double", 2.5, true}, {"currency", Variant(Currency(12.34)), true},
    {"date", Variant(TDateTime(45000.5)), true}, {"int64", Variant(Int64(1) << 40), true},
    {"unsigned 64", Variant(UInt64(1) << 63), true}, {"text", Variant(QStringLiteral("12")), false},
    {"null", Null, false}, {"boolean", true, false},
    {"exact decimal", VarFMTBcdCreate(QStringLiteral("12345678901234567.1234")), true},
  };
  for (const Case& C : Cases)
    EXPECT_EQ(VarIsNumericEh(C.V), C.Numeric) << C.Name;

  struct Mask { const char* Mask; const char* Text; const char* Want; };
  // The mask is followed by a flag and the character that stands for an empty place. "12" fills
  // the first two places of 000-000 and the rest show the blank, with the literal dash kept:
  // 12*-***. The flag makes no difference to this result. A leading ! fills from the right, so 7
  // lands in the last place.
  const Mask Masks[] = {
    {"000-000;0;*", "12", "12*-***"},
    {"000-000;1;*", "12", "12*-***"},
    {"(000) 000;0;_", "123456", "(123) 456"},
    {"!000;0;#", "7", "##7"},
  };
  for (const Mask& M : Masks)
    EXPECT_EQ(FormatMaskTextWithMaskBlankEh(QString::fromUtf8(M.Mask), QString::fromUtf8(M.Text)),
              QString::fromUtf8(M.Want)) << M.Mask;
  EXPECT_TRUE(VarIsNull(GetFieldsValueEh({}))) << "no field, no value";
}

TEST(SharedText, ReadingOrderOfATexts)
{
  struct Case { const char* Text; TBiDiMode Default; TBiDiMode Want; };
  // The first character with a direction decides. Arabic-Indic digits count as right-to-left here,
  // while 12 in Western digits has no direction and takes the default. An empty text is
  // left-to-right even against the default.
  const Case Cases[] = {
    {"", bdRightToLeft, bdLeftToRight}, {"Склад", bdRightToLeft, bdLeftToRight},
    {"\u05E9\u05DC\u05D5\u05DD", bdLeftToRight, bdRightToLeft}, {"\u0661\u0662", bdLeftToRight, bdRightToLeft},
    {"12", bdRightToLeft, bdRightToLeft}, {" a", bdLeftToRight, bdLeftToRight},
  };
  for (const Case& C : Cases)
    EXPECT_EQ(TextBiDiModeEh(QString::fromUtf8(C.Text), C.Default), C.Want) << C.Text;
  EXPECT_TRUE(FirstCharIsRightToLeftEh(QStringLiteral("12"), true));
  EXPECT_FALSE(FirstCharIsRightToLeftEh(QString(), true));
}

TEST(SharedDrawing, ImageListImageCentredAndSelected)
{
  TImageList Images(nullptr);
  Images.SetWidth(8);
  Images.SetHeight(8);
  TBitmap Red(8, 8);
  Red.Canvas()->Brush()->SetColor(clRed);
  Red.Canvas()->FillRect(TRect(0, 0, 8, 8));
  Images.Add(&Red, nullptr);
  TImageCanvas Canvas(60, 20, clWhite);
  DrawImageListImageCenteredEh(&Canvas, TRect(0, 0, 20, 20), &Images, 0, false);
  // The 8-pixel image in 20 pixels starts at (20 - 8) / 2 = 6, so columns 5 and 14 must stay
  // white.
  EXPECT_EQ(Canvas.Pixels(6, 6), TColor(clRed)) << "centred: 6..13";
  EXPECT_EQ(Canvas.Pixels(5, 6), clWhite);
  EXPECT_EQ(Canvas.Pixels(14, 13), clWhite);
  // This call goes through the overload that takes a canvas handle and must place the image in the
  // same way.
  DrawImageListImageCenteredEh(Canvas.Handle(), TRect(20, 0, 40, 20), &Images, 0, true);
  const TColor Hi = ColorToRGB(clHighlight);
  const TColor Mixed = Canvas.Pixels(30, 10);
  EXPECT_NE(Mixed, TColor(clRed)) << "the selected look";
  // The selected look mixes the image half and half with the highlight colour. Red starts from 255
  // and blue from 0, hence the two formulas; 2 is allowed for rounding.
  EXPECT_NEAR(GetRValue(Mixed), (255 + GetRValue(Hi)) / 2, 2);
  EXPECT_NEAR(GetBValue(Mixed), GetBValue(Hi) / 2, 2);
  // The rectangle is 4 wide and the image 8, so when centred it would reach from column 38 to 45.
  // Column 43 is the last one inside, and 44 has to stay untouched.
  DrawImageListImageCenteredEh(&Canvas, TRect(40, 0, 44, 20), &Images, 0, false);
  EXPECT_EQ(Canvas.Pixels(44, 10), clWhite) << "an image wider than the rectangle is clipped";
  EXPECT_EQ(Canvas.Pixels(43, 10), TColor(clRed));
}

// Adds nothing of its own; it gives these tests a suite name while they run on the GUI set-up of
// the base fixture.
class PlatformLayer : public gui_test::GuiTest {};

TEST_F(PlatformLayer, CursorsBitmapsAndTheDropShadow)
{
  Integer Registered[3] = {};
  const char* Names[] = {"DOWNCUREH", "RIGHTCUREH", "LEFTCUREH"};
  for (Integer I = 0; I < 3; ++I) {
    Registered[I] = LoadRegisterCursorEh(QString::fromLatin1(Names[I]));
    // Custom cursors get positive numbers.
    EXPECT_GT(Registered[I], 0);
    EXPECT_EQ(Screen->Cursors(Registered[I]), LoadCursorEh(nullptr, QString::fromLatin1(Names[I])));
  }
  EXPECT_NE(Registered[0], Registered[1]);
  const Integer Again = LoadRegisterCursorEh(QStringLiteral("DOWNCUREH"));
  // Registration does not look for an earlier entry, so code that registers a name on every use
  // takes a new number each time. The number has to be kept by the caller.
  EXPECT_NE(Again, Registered[0]) << "the same name twice takes two numbers";
  EXPECT_EQ(Screen->Cursors(Again)->Cursor.hotSpot(), QPoint(15, 28)) << "the arrow's tip";
  EXPECT_THROW(LoadCursorEh(nullptr, QStringLiteral("NOSUCHCURSOR")), EOutOfResources);
  // The screen object outlives this test, so the four numbers taken here are cleared again.
  for (Integer N : {Registered[0], Registered[1], Registered[2], Again})
    Screen->SetCursors(N, nullptr);

  // A missing bitmap is reported by a null pointer, whereas a missing cursor raises. Callers have
  // to check the result here.
  EXPECT_EQ(LoadBitmapEh(nullptr, QStringLiteral("NOSUCHBITMAP")), nullptr);
  TCreateParams Params;
  EXPECT_TRUE(SetDropShadowClassStyleEh(nullptr, Params, true));
  EXPECT_TRUE(Params.WindowClass.style & CS_DROPSHADOW);
  // The same parameters are used again, so this shows that false removes the style bit and does
  // not merely leave it unset.
  SetDropShadowClassStyleEh(nullptr, Params, false);
  EXPECT_FALSE(Params.WindowClass.style & CS_DROPSHADOW);
}

TEST_F(PlatformLayer, CharacterAtTheCaret)
{
  auto* F = new TForm(Application, 0);
  F->SetBounds(10, 10, 300, 100);
  F->Show();
  auto* E = new TEdit(F);
  E->SetParent(F);
  E->SetBounds(10, 10, 250, 24);
  E->SetText(QStringLiteral("Заказ 1234"));
  E->SetFocus();
  // Lets the pending show and focus events be handled before the caret is asked for.
  QCoreApplication::processEvents();
  // The text has 10 characters, so the positions are the very start, inside the first word, just
  // after the space and behind the last character. The last one has no character to its right and
  // still has to give its index.
  for (Integer Caret : {0, 3, 6, 10}) {
    E->SetSelStart(Caret);
    EXPECT_EQ(GetCharIndexAtCaretEh(E), Caret) << "the caret after " << Caret << " characters";
  }
}
