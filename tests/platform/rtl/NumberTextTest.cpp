// NumberTextTest.cpp: FormatFloat, FormatCurr, FloatToStr(F), Format and the
// number readers under the program's Russian settings.
#include "platform/rtl/SysUtils.h"

#include "tests/platform/rtl/QtPrinters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// The thousand separator of the Russian settings.
#define NB "\u00A0"

// Expected is written with the decimal comma and the no-break space of the Russian settings.
struct FormatCase {
  const char* Mask;
  double Value;
  const char* Expected;
};

TEST(FormatFloat, RussianSettingsAndMaskSyntax)
{
  // The "#" drops a digit that isn't needed, so 0 gives empty text and 0.5 gives ",5", while "0"
  // forces one. Literals may stand among the digits: 123456 becomes "123-456". In an exponent mask
  // the digits before the point set the exponent: with two of them 1234.5 is 12,3E+2, with one
  // 1,23E+03.
  const FormatCase Cases[] = {
      {"#,##0.00", 1234.5, "1" NB "234,50"},
      {"#,##0.00", -1234.5, "-1" NB "234,50"},
      {"#,##0", 1234567.891, "1" NB "234" NB "568"},
      {"#,##0.00 ₽", 1234.5, "1" NB "234,50 ₽"},
      {"0.00", 0.125, "0,13"},        // half away from zero on the shown digits
      {"0.00", -0.125, "-0,13"},
      {"0", 2.5, "3"},
      {"0", -2.5, "-3"},
      {"0.00", 2.675, "2,67"},        // the double is just below 2.675
      {"0.00", 1.005, "1,00"},
      {"#", 0, ""},
      {"0.##", 5, "5"},
      {"0.##", 5.1, "5,1"},
      {"#.##", 0.5, ",5"},
      {"00000", 123, "00123"},
      {"000-000", 123456, "123-456"},
      {"0.00E+00", 1234.5, "1,23E+03"},
      {"0.00E-00", 1234.5, "1,23E03"},
      {"0.00E+00", 0.00012345, "1,23E-04"},
      {"0.###e+0", 12345, "1,235e+4"},
      {"00.0E+0", 1234.5, "12,3E+2"},
      {"0.00;(0.00)", -5, "(5,00)"},
      {"0.00;(0.00)", 5, "5,00"},
      {"0.00;(0.00);'ноль'", 0, "ноль"},
      {"0;;'ноль'", -3, "-3"},         // an empty negative section falls back on the first
      {"0.0;-0.0;'ноль'", 0.01, "ноль"},   // rounds to zero: the zero section
      {"0.00", -0.001, "0,00"},        // never "-0,00"
      {"'№ '0", 7, "№ 7"},
      {"\"x;\"0\"y\"", 7, "x;7y"},     // a quoted semicolon does not split sections
      {"", 1.5, "1,5"},
      {"0.0", 1e20, "1E20"},           // beyond 18 digits: the general form
      {"#,##0.00", 0.5, "0,50"},
  };
  for (const FormatCase& C : Cases) {
    // Many cases share a mask, so the label needs the value too.
    SCOPED_TRACE(std::string(C.Mask) + " / " + std::to_string(C.Value));
    EXPECT_EQ(FormatFloat(C.Mask, C.Value), String(C.Expected));
  }
}

TEST(FormatFloat, ExplicitSettingsWin)
{
  // The comma and the point in a mask are placeholders, not the characters printed. The mask that
  // gives a no-break space and a comma under the Russian settings gives "1,234.50" here.
  const TFormatSettings Inv = TFormatSettings::Invariant();
  EXPECT_EQ(FormatFloat("#,##0.00", 1234.5, Inv), String("1,234.50"));
  EXPECT_EQ(FloatToStr(0.5, Inv), String("0.5"));
}

TEST(FormatCurr, ExactDigitsOfTheCurrency)
{
  // A raw unit is a ten-thousandth, so 12345650 is 1234.5650 and -50 is -0.005, both exact ties.
  // Building the values from raw units keeps a double's error out. The long case is
  // 92233720368547.7807, which rounds up to a last digit of 8.
  const struct {
    const char* Mask;
    Currency Value;
    const char* Expected;
  } Cases[] = {
      {"#,##0.00", Currency::FromRaw(12345650), "1" NB "234,57"},   // 1234.565 exactly: away from zero
      {"0.0000", Currency::FromRaw(12345), "1,2345"},
      {"0.00", Currency::FromRaw(-50), "-0,01"},
      {"0", Currency::FromRaw(922337203685477807LL), "92233720368548"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Mask);
    EXPECT_EQ(FormatCurr(C.Mask, C.Value), String(C.Expected));
  }
}

// Precision counts significant digits. Digits counts decimals in the fixed, number and currency
// forms, and the least exponent digits in the exponent form.
struct FloatCase {
  double Value;
  TFloatFormat Format;
  int Precision;
  int Digits;
  const char* Expected;
};

TEST(FloatToStrF, EveryFormat)
{
  const double Inf = std::numeric_limits<double>::infinity();
  // Rounding to Precision comes first: 1234.5678 at 4 digits is 1235 and is then padded to
  // "1235,00". When the whole part needs more digits than Precision, as 12345678 does at 4, the
  // result is in exponent form even if fixed was asked for. In the general form 0.0001 is still
  // written out and 0.00001 isn't. A negative number that rounds to zero loses its sign.
  const FloatCase Cases[] = {
      {0.1, ffGeneral, 15, 0, "0,1"},
      {1.0 / 3, ffGeneral, 15, 0, "0,333333333333333"},
      {0.1 + 0.2, ffGeneral, 15, 0, "0,3"},
      {123456789012345.0, ffGeneral, 15, 0, "123456789012345"},
      {1e15, ffGeneral, 15, 0, "1E15"},
      {1e20, ffGeneral, 15, 0, "1E20"},
      {-1.5e-7, ffGeneral, 15, 0, "-1,5E-7"},
      {0.0001, ffGeneral, 15, 0, "0,0001"},
      {0.00001, ffGeneral, 15, 0, "1E-5"},
      {1234.5678, ffGeneral, 3, 0, "1,23E3"},
      {0, ffGeneral, 15, 0, "0"},
      {std::nan(""), ffGeneral, 15, 0, "NAN"},
      {-Inf, ffGeneral, 15, 0, "-INF"},
      {1234.5678, ffFixed, 15, 2, "1234,57"},
      {1234.5678, ffFixed, 4, 2, "1235,00"},
      {0.5, ffFixed, 15, 0, "1"},
      {-0.004, ffFixed, 15, 2, "0,00"},
      {12345678, ffFixed, 4, 2, "1,235E7"},
      {1234567.891, ffNumber, 15, 2, "1" NB "234" NB "567,89"},
      {-999.5, ffNumber, 15, 0, "-1" NB "000"},
      {1234.5, ffCurrency, 15, 2, "1" NB "234,50 ₽"},
      {-1234.5, ffCurrency, 15, 2, "-1" NB "234,50 ₽"},
      {1234.5678, ffExponent, 4, 2, "1,235E+03"},
      {0.00012, ffExponent, 3, 0, "1,20E-4"},
      {0, ffExponent, 3, 2, "0,00E+00"},
  };
  for (const FloatCase& C : Cases) {
    SCOPED_TRACE(C.Expected);
    EXPECT_EQ(FloatToStrF(C.Value, C.Format, C.Precision, C.Digits), String(C.Expected));
  }
  EXPECT_EQ(FloatToStr(1234.5), String("1234,5"));
}

// The general format of doubles at the precisions fields use: the texts the
// decimal-digit path gave before numbers had a path of their own (rounding
// carries, the switch to the exponent form at both ends, negative zero).
TEST(FloatToStrF, GeneralAtEveryPrecision)
{
  // The column Expected[I] below belongs to Precisions[I], so the two arrays must keep the same
  // order and length.
  const int Precisions[] = {2, 4, 7, 15, 18};
  // The form is chosen after rounding: 99.995 at 2 digits becomes 100, which has three whole
  // digits, so it is "1E2", while at 4 digits it is "100". At 18 digits the double's own error
  // shows, as in 2,67499999999999982 for 2.675. That error also explains "-9,9" for -9.95 at 2
  // digits: the stored number is just short of the tie.
  const struct {
    double Value;
    const char* Expected[5];
  } Cases[] = {
      {-0.0, {"0", "0", "0", "0", "0"}},
      {-1, {"-1", "-1", "-1", "-1", "-1"}},
      {0.5, {"0,5", "0,5", "0,5", "0,5", "0,5"}},
      {-0.05, {"-0,05", "-0,05", "-0,05", "-0,05", "-0,0500000000000000028"}},
      {0.001, {"0,001", "0,001", "0,001", "0,001", "0,00100000000000000002"}},
      {-0.0001, {"-0,0001", "-0,0001", "-0,0001", "-0,0001", "-0,000100000000000000005"}},
      {0.00099999, {"0,001", "0,001", "0,00099999", "0,00099999", "0,00099999000000000008"}},
      {0.00999999999999999, {"0,01", "0,01", "0,01", "0,00999999999999999", "0,0099999999999999898"}},
      {9.9999999999999995, {"10", "10", "10", "10", "10"}},
      {99999999999999.99, {"1E14", "1E14", "1E14", "100000000000000", "99999999999999,9844"}},
      {999999999999999.9, {"1E15", "1E15", "1E15", "1E15", "999999999999999,875"}},
      {-999999999999999.4, {"-1E15", "-1E15", "-1E15", "-999999999999999", "-999999999999999,375"}},
      {123456789012345678.0, {"1,2E17", "1,235E17", "1,234568E17", "1,23456789012346E17", "123456789012345680"}},
      {1e18, {"1E18", "1E18", "1E18", "1E18", "1E18"}},
      {-123.456, {"-1,2E2", "-123,5", "-123,456", "-123,456", "-123,456000000000003"}},
      {2.675, {"2,7", "2,675", "2,675", "2,675", "2,67499999999999982"}},
      {1.005, {"1", "1,005", "1,005", "1,005", "1,00499999999999989"}},
      {0.1 + 0.2, {"0,3", "0,3", "0,3", "0,3", "0,300000000000000044"}},
      {12345.6789, {"1,2E4", "1,235E4", "12345,68", "12345,6789", "12345,6789000000008"}},
      {1000000, {"1E6", "1E6", "1000000", "1000000", "1000000"}},
      {-0.125, {"-0,13", "-0,125", "-0,125", "-0,125", "-0,125"}},
      {7.0 / 9, {"0,78", "0,7778", "0,7777778", "0,777777777777778", "0,77777777777777779"}},
      {0.95, {"0,95", "0,95", "0,95", "0,95", "0,949999999999999956"}},
      {-9.95, {"-9,9", "-9,95", "-9,95", "-9,95", "-9,94999999999999929"}},
      {1234567.891, {"1,2E6", "1,235E6", "1234568", "1234567,891", "1234567,89100000006"}},
      {0.000123456789, {"0,00012", "0,0001235", "0,0001234568", "0,000123456789", "0,000123456788999999997"}},
      {4503599627370496.5, {"4,5E15", "4,504E15", "4,5036E15", "4,5035996273705E15", "4503599627370496"}},
      {-1e-4, {"-0,0001", "-0,0001", "-0,0001", "-0,0001", "-0,000100000000000000005"}},
      {99.995, {"1E2", "100", "99,995", "99,995", "99,9950000000000045"}},
      {0.0009995, {"0,001", "0,0009995", "0,0009995", "0,0009995", "0,000999499999999999954"}},
      {4.35, {"4,3", "4,35", "4,35", "4,35", "4,34999999999999964"}},
      {999999999999999.0, {"1E15", "1E15", "1E15", "999999999999999", "999999999999999"}},
  };
  for (const auto& C : Cases)
    for (int I = 0; I < 5; ++I) {
      SCOPED_TRACE(testing::Message() << C.Expected[I] << " at " << Precisions[I]);
      EXPECT_EQ(FloatToStrF(C.Value, ffGeneral, Precisions[I], 0), String(C.Expected[I]));
      // FloatToStr must agree with the general form at 15 digits, so that column is checked
      // through both functions.
      if (Precisions[I] == 15)
        EXPECT_EQ(FloatToStr(C.Value), String(C.Expected[I]));
    }
}

TEST(CurrToStr, FourDecimalsAtMost)
{
  // Trailing zeros are dropped here, so 1234.5 shows one decimal. The smallest step, raw -1, needs
  // all four, and the largest value must come out without passing through a double, which can't
  // hold that many digits.
  EXPECT_EQ(CurrToStr(Currency(1234.5)), String("1234,5"));
  EXPECT_EQ(CurrToStr(Currency::FromRaw(-1)), String("-0,0001"));
  EXPECT_EQ(CurrToStr(MaxCurrency), String("922337203685477,5807"));
  // With the format and two decimals given, zeros are filled in and the currency sign follows the
  // number.
  EXPECT_EQ(CurrToStrF(Currency(1234.5), ffCurrency, 2), String("1" NB "234,50 ₽"));
}

TEST(StrToFloat, ReadsWithTheGivenSettings)
{
  // Spaces around a number are allowed, a tab isn't. The decimal sign must be the comma, and the
  // thousand separator is refused, so grouped output of FormatFloat doesn't read back. Digits may
  // be missing on one side of the comma but not on both. A number too large for a double, 1e400,
  // counts as invalid.
  const struct {
    const char* Text;
    bool Valid;
    double Value;
  } Cases[] = {
      {"1,5", true, 1.5},      {"  -1,5  ", true, -1.5}, {"+2", true, 2},
      {"1,5E3", true, 1500},   {"1e-2", true, 0.01},     {",5", true, 0.5},
      {"1,", true, 1},         {"1,2,3", false, 0},      {"1.5", false, 0},
      {"1" NB "234", false, 0}, {"", false, 0},          {"  ", false, 0},
      {",", false, 0},         {"1e", false, 0},         {"abc", false, 0},
      {"1e400", false, 0},     {"0,1", true, 0.1},       {"\t1", false, 0},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Text);
    // The start value is none of the expected ones, so a call that reports success without storing
    // a number is caught.
    double V = -7;
    EXPECT_EQ(TryStrToFloat(C.Text, V), C.Valid);
    if (C.Valid) {
      EXPECT_EQ(V, C.Value);
    }
  }
  EXPECT_THROW(StrToFloat("1,2,3"), EConvertError);
  try {
    StrToFloat("x");
    FAIL();
  } catch (const EConvertError& E) {
    EXPECT_EQ(E.Message(), String("'x' is not a valid floating point value"));
  }
  // The same text is refused above under the Russian settings; with a point as the decimal sign it
  // is read.
  EXPECT_EQ(StrToFloat("1.5", TFormatSettings::Invariant()), 1.5);
  EXPECT_EQ(StrToFloatDef("oops", 3.5), 3.5);
}

TEST(StrToCurr, ExactWithTiesToEven)
{
  // In ten-thousandths 1,23455 is 12345.5 and goes to the even 12346, while 1,23445 is 12344.5 and
  // goes to 12344. Anything past the half, as 1,234451, goes up to 12345. With a minus, -0.5 goes
  // to 0 and -1.5 to -2. FormatCurr differs: it rounds ties away from zero.
  const struct {
    const char* Text;
    Int64 Raw;
  } Cases[] = {
      {"1,23455", 12346},   // a tie rounds to the even last digit
      {"1,23445", 12344},
      {"1,234451", 12345},
      {"-0,00005", 0},
      {"-0,00015", -2},
      {"922337203685477,5807", INT64_MAX},
      {"0,1", 1000},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Text);
    EXPECT_EQ(StrToCurr(C.Text).Raw(), C.Raw);
  }
  Currency C;
  // One unit above the largest currency value: it must be refused and not wrap round or stop at
  // the limit.
  EXPECT_FALSE(TryStrToCurr("922337203685477,5808", C));
  EXPECT_FALSE(TryStrToCurr("1,2,3", C));
}

TEST(Format, ArgumentsWidthsAndIndexes)
{
  // A star takes the width from the arguments, before the value: 4, then 7. A precision on an
  // integer is its least number of digits, without the sign, so -42 gives "-00042". The argument's
  // own size decides how -1 looks in hexadecimal: 8 digits for an Integer, 16 for an Int64. For
  // "%e" the precision counts all significant digits, not decimals as in C, so 3 gives "1,23", and
  // the exponent has three digits.
  const struct {
    const char* Fmt;
    std::vector<Variant> Args;
    const char* Expected;
  } Cases[] = {
      {"List index out of bounds (%d)", {5}, "List index out of bounds (5)"},
      {"%s-%s", {"a", "b"}, "a-b"},
      {"%1:s %0:s", {"a", "b"}, "b a"},
      {"%1:s %s", {"a", "b", "c"}, "b c"},   // an index moves the running position
      {"[%5d]", {42}, "[   42]"},
      {"[%-5d]", {42}, "[42   ]"},
      {"[%*d]", {4, 7}, "[   7]"},
      {"[%-*d]", {4, 7}, "[7   ]"},
      {"%.5d", {-42}, "-00042"},
      {"%d", {Int64(1) << 40}, "1099511627776"},
      {"%u", {-1}, "4294967295"},
      {"%x", {255}, "FF"},
      {"%.4x", {255}, "00FF"},
      {"%x", {-1}, "FFFFFFFF"},
      {"%x", {Int64(-1)}, "FFFFFFFFFFFFFFFF"},
      {"%.2f", {1234.567}, "1234,57"},
      {"%f", {1.0}, "1,00"},
      {"[%8.2f]", {3.14159}, "[    3,14]"},
      {"%n", {1234567.891}, "1" NB "234" NB "567,89"},
      {"%m", {1234.5}, "1" NB "234,50 ₽"},
      {"%m", {Currency::FromRaw(12345)}, "1,23 ₽"},
      {"%e", {1234.5}, "1,23450000000000E+003"},
      {"%.3e", {1234.5}, "1,23E+003"},
      {"%g", {1234.5}, "1234,5"},
      {"%.3s", {"abcdef"}, "abc"},
      {"100%%", {}, "100%"},
      {"%s", {String("текст")}, "текст"},
      {"%s", {AnsiString("utf8")}, "utf8"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Fmt);
    // The arguments go in as a pointer and a count, which also covers the case with none.
    EXPECT_EQ(Format(C.Fmt, C.Args.data(), static_cast<int>(C.Args.size()), FormatSettings), String(C.Expected));
  }
}

TEST(Format, MismatchRaisesConvertError)
{
  // Kinds aren't converted into each other: "%f" refuses the integer 5 and "%d" refuses 1.5. A
  // lone percent sign at the end is an error too. Too few arguments have a message of their own.
  // The messages quote the whole format, not just the failing part.
  const struct {
    const char* Fmt;
    std::vector<Variant> Args;
    const char* Message;
  } Cases[] = {
      {"%d", {"x"}, "Format '%d' invalid or incompatible with argument"},
      {"%s", {5}, "Format '%s' invalid or incompatible with argument"},
      {"%f", {5}, "Format '%f' invalid or incompatible with argument"},
      {"%d", {1.5}, "Format '%d' invalid or incompatible with argument"},
      {"%q", {5}, "Format '%q' invalid or incompatible with argument"},
      {"%s", {Null}, "Format '%s' invalid or incompatible with argument"},
      {"abc%", {}, "Format 'abc%' invalid or incompatible with argument"},
      {"%d %d", {1}, "No argument for format '%d %d'"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Fmt);
    try {
      Format(C.Fmt, C.Args.data(), static_cast<int>(C.Args.size()), FormatSettings);
      // ADD_FAILURE lets the loop go on, so the other formats are still tried.
      ADD_FAILURE() << "no exception";
    } catch (const EConvertError& E) {
      EXPECT_EQ(E.Message(), String(C.Message));
    }
  }
  // The form that takes a braced list must give the same text as the one with a pointer and a
  // count.
  EXPECT_EQ(Format("List index out of bounds (%d)", {7}), String("List index out of bounds (7)"));
}

TEST(Integers, TextBothWays)
{
  // Blanks may come before the number but not after it. Hexadecimal text fills the 32 bits as they
  // are, so $FFFFFFFF is -1, while the decimal 2147483648 is one too large and is refused.
  const struct {
    const char* Text;
    bool Valid;
    Integer Value;
  } Cases[] = {
      {"42", true, 42},          {"  -42", true, -42},       {"+7", true, 7},
      {"$FF", true, 255},        {"0x1F", true, 31},         {"$FFFFFFFF", true, -1},
      {"2147483647", true, INT32_MAX}, {"-2147483648", true, INT32_MIN},
      {"2147483648", false, 0},  {"42 ", false, 0},          {"", false, 0},
      {"4a", false, 0},          {"-", false, 0},            {"1,5", false, 0},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Text);
    Integer V = -1;
    EXPECT_EQ(TryStrToInt(C.Text, V), C.Valid);
    if (C.Valid) {
      EXPECT_EQ(V, C.Value);
    }
  }
  try {
    StrToInt("4a");
    FAIL();
  } catch (const EConvertError& E) {
    EXPECT_EQ(E.Message(), String("'4a' is not a valid integer value"));
  }
  EXPECT_EQ(StrToIntDef("x", -5), -5);
  // The lowest value has no positive counterpart, so reading the digits as a positive Int64 and
  // then negating would overflow. IntToStr meets the same limit the other way round below.
  EXPECT_EQ(StrToInt64("-9223372036854775808"), INT64_MIN);
  EXPECT_EQ(IntToHex(255, 4), String("00FF"));
  // The second argument is a least number of digits: 255 is filled up to four, but -1 keeps all 8
  // although two were asked for, and 16 as an Int64.
  EXPECT_EQ(IntToHex(-1, 2), String("FFFFFFFF"));
  EXPECT_EQ(IntToHex(Int64(-1), 2), String("FFFFFFFFFFFFFFFF"));
  EXPECT_EQ(IntToStr(Int64(-123)), String("-123"));
  EXPECT_EQ(IntToStr(0), String("0"));
  EXPECT_EQ(IntToStr(INT64_MIN), String("-9223372036854775808"));
  EXPECT_EQ(UIntToStr(UINT64_MAX), String("18446744073709551615"));
  // True gives "-1", not "1"; the words come only when the second argument asks for them.
  EXPECT_EQ(BoolToStr(true), String("-1"));
  EXPECT_EQ(BoolToStr(false, true), String("False"));
}

}  // namespace
