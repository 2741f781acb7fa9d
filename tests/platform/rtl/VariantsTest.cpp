// VariantsTest.cpp: Variant kinds, conversions, comparison, arithmetic and
// arrays by the original's rules.
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variants.h"

#include "tests/platform/rtl/QtPrinters.h"

#include <gtest/gtest.h>

#include <utility>

#include <limits>

namespace {

// Numbers and dates are stored inside the value.
static_assert(sizeof(Variant) <= 32);

TEST(Variant, KindOfEachCppType)
{
  // The C++ type of each initializer selects the kind, so the casts matter: a bare 1 is an
  // Integer. The literal row also shows that a char pointer becomes text and not a Boolean, which
  // C++ would otherwise allow as a built-in conversion.
  const struct {
    Variant V;
    TVarType Kind;
  } Cases[] = {
      {Variant(), varEmpty},
      {Null, varNull},
      {true, varBoolean},
      {ShortInt(1), varShortInt},
      {Byte(1), varByte},
      {SmallInt(1), varSmallint},
      {Word(1), varWord},
      {1, varInteger},
      {LongWord(1), varLongWord},
      {Int64(1), varInt64},
      {UInt64(1), varUInt64},
      {1.5f, varSingle},
      {1.5, varDouble},
      {Currency(1), varCurrency},
      {TDateTime(1), varDate},
      {"text", varUString},
      {String("text"), varUString},
      {AnsiString("bytes"), varString},
      {VarArrayOf({1, 2}), varArray | varVariant},
      {Variant::FromBytes("ab"), varArray | varByte},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(VarTypeAsText(C.Kind).toStdString());
    EXPECT_EQ(VarType(C.V), C.Kind);
  }
  // An array's kind is the varArray flag combined with the kind of its elements, and the name is
  // built from both.
  EXPECT_EQ(VarTypeAsText(varArray | varVariant), String("Array Variant"));
}

TEST(Variant, VarToStr)
{
  // Null and Empty both give the empty text here, although AsString raises on Null. A date at
  // midnight shows no time, while adding 0.5, half a day, brings out 12:00:00.
  const struct {
    Variant V;
    const char* Text;
  } Cases[] = {
      {Null, ""},
      {Variant(), ""},
      {true, "True"},
      {false, "False"},
      {-42, "-42"},
      {UInt64(18446744073709551615ULL), "18446744073709551615"},
      {1.5, "1,5"},
      {0.1f, "0,100000001490116"},   // a Single shows its double digits
      {Currency(1234.5), "1234,5"},
      {TDateTime(EncodeDate(2024, 3, 5)), "05.03.2024"},
      {TDateTime(EncodeDate(2024, 3, 5).Val + 0.5), "05.03.2024 12:00:00"},
      {AnsiString("ёж"), "ёж"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Text);
    EXPECT_EQ(VarToStr(C.V), String(C.Text));
  }
  // The default stands in for Null; a value that is present is converted as usual.
  EXPECT_EQ(VarToStrDef(Null, "—"), String("—"));
  EXPECT_EQ(VarToStrDef(5, "—"), String("5"));
}

TEST(Variant, ConversionsFollowTheOriginalRules)
{
  EXPECT_EQ(Variant("1,5").AsDouble(), 1.5);      // the program's decimal comma
  EXPECT_EQ(Variant(" 42").AsInteger(), 42);
  EXPECT_EQ(Variant("2,5").AsInteger(), 2);       // to even, as a cast from a double
  EXPECT_EQ(Variant(2.5).AsInteger(), 2);
  EXPECT_EQ(Variant(3.5).AsInteger(), 4);
  EXPECT_EQ(Variant(Currency(2.5)).AsInteger(), 2);
  // True is -1 as a number, which also decides sums and comparisons: True + 1 is 0, and the
  // decimal -1 equals True.
  EXPECT_EQ(Variant(true).AsInteger(), -1);
  EXPECT_TRUE(Variant("true").AsBoolean());
  EXPECT_FALSE(Variant("0").AsBoolean());
  // Any nonzero number counts as True, so the value must not be rounded to an integer first; 0.1
  // would become 0.
  EXPECT_TRUE(Variant(0.1).AsBoolean());
  EXPECT_EQ(Variant().AsInteger(), 0);
  EXPECT_EQ(Variant().AsString(), String());
  EXPECT_EQ(Variant("05.03.2024 14:00").AsDateTime().Val, EncodeDate(2024, 3, 5).Val + 14.0 / 24);
  // Raw counts ten-thousandths: 1.23456 is 12345.6 of them and rounds to 12346.
  EXPECT_EQ(Variant(1.23456).AsCurrency().Raw(), 12346);
  // This is 10000.5 ten-thousandths, an exact tie that goes to the even 10000. Reading the text
  // through a Double could land on either side of the tie.
  EXPECT_EQ(Variant("1,00005").AsCurrency().Raw(), 10000);   // read exactly, tie to even
  EXPECT_EQ(static_cast<int>(Variant(7)), 7);
  EXPECT_EQ(String(Variant(7)), String("7"));
  EXPECT_EQ(VarType(VarAsType("12", varInteger)), varInteger);
  EXPECT_EQ(VarType(VarAsType(12, varOleStr)), varOleStr);
  EXPECT_EQ(VarAsType(12, varDouble).AsDouble(), 12.0);
  // A cast to varVariant lets Null through, whereas casts of Null to Integer or UnicodeString
  // raise.
  EXPECT_TRUE(VarIsNull(VarAsType(Null, varVariant)));
}

TEST(Variant, TextConversionsFollowTheGlobalSettings)
{
  // The library switches the global settings for invariant text; a Variant
  // cast in between must follow them.
  const TFormatSettings Saved = FormatSettings;
  // These settings are shared by the whole program, so they are saved above and restored below.
  // The checks between must not return early, or later tests would see a decimal point.
  FormatSettings.DecimalSeparator = QLatin1Char('.');
  FormatSettings.DateSeparator = QLatin1Char('-');
  // The slash in the format stands for DateSeparator, which is why the expected text has dashes.
  FormatSettings.ShortDateFormat = "YYYY/MM/DD";
  EXPECT_EQ(VarAsType("1.5", varDouble).AsDouble(), 1.5);
  EXPECT_EQ(VarToStr(2.25), String("2.25"));
  EXPECT_EQ(VarAsType("2024-03-05", varDate).AsDateTime().Val, EncodeDate(2024, 3, 5).Val);
  EXPECT_EQ(VarToStr(TDateTime(EncodeDate(2024, 3, 5))), String("2024-03-05"));
  FormatSettings = Saved;
  // Back under the restored settings, the same value shows a comma again, so no earlier settings
  // were remembered.
  EXPECT_EQ(VarToStr(2.25), String("2,25"));
}

TEST(Variant, BadCastsRaiseWithTheOriginalText)
{
  // Two failures are told apart: a value that has no reading in the target kind could not be
  // converted, while a number outside the target's range overflows. For example, 300 exceeds the
  // 255 a Byte can hold, and 2 to the power 40 exceeds an Integer.
  const struct {
    Variant V;
    TVarType Target;
    const char* Message;
  } Cases[] = {
      {Null, varInteger, "Could not convert variant of type (Null) into type (Integer)"},
      {Null, varUString, "Could not convert variant of type (Null) into type (UnicodeString)"},
      {"abc", varInteger, "Could not convert variant of type (UnicodeString) into type (Integer)"},
      {"1.5", varDouble, "Could not convert variant of type (UnicodeString) into type (Double)"},
      {"yes", varBoolean, "Could not convert variant of type (UnicodeString) into type (Boolean)"},
      {"32.13.2024", varDate, "Could not convert variant of type (UnicodeString) into type (Date)"},
      {VarArrayOf({1}), varDouble, "Could not convert variant of type (Array Variant) into type (Double)"},
      {300, varByte, "Overflow while converting variant of type (Integer) into type (Byte)"},
      {Int64(1) << 40, varInteger, "Overflow while converting variant of type (Int64) into type (Integer)"},
      {1e300, varCurrency, "Overflow while converting variant of type (Double) into type (Currency)"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Message);
    try {
      VarAsType(C.V, C.Target);
      // Reached when the cast returns normally; without it a cast that wrongly succeeds would pass
      // unnoticed.
      ADD_FAILURE() << "no exception";
    } catch (const EVariantError& E) {
      EXPECT_EQ(E.Message(), String(C.Message));
    }
  }
  // The direct conversions must refuse Null just as VarAsType does.
  EXPECT_THROW(Null.AsString(), EVariantError);
  EXPECT_THROW(static_cast<double>(Null), EVariantError);
}

TEST(Variant, Arithmetic)
{
  // The sums are worked out while the table is built, so an exception there ends the test before
  // any row is traced. Two texts are joined by + but subtracted as numbers, and a text beside a
  // number is read as a Double. Whole numbers widen instead of wrapping: Integer to Int64, then
  // Int64 to Double. Currency stays Currency with whole numbers, but becomes Double beside a
  // Double. A date plus a number is a date, and the difference of two dates is a Double count of
  // days.
  const struct {
    Variant Result;
    TVarType Kind;
    const char* Text;
  } Cases[] = {
      {Variant("ab") + Variant("cd"), varUString, "abcd"},
      {Variant("1") + 2, varDouble, "3"},
      {2 + Variant("1,5"), varDouble, "3,5"},
      {Variant("5") - Variant("2"), varDouble, "3"},
      {Variant() + 5, varInteger, "5"},
      {Variant("x") + Variant(), varUString, "x"},
      {Variant(INT32_MAX) + 1, varInt64, "2147483648"},
      {Variant(INT64_MAX) + 1, varDouble, "9,22337203685478E18"},
      {Variant(7) / 2, varDouble, "3,5"},
      {Variant(7) % 3, varInteger, "1"},
      {Variant(Currency(0.1)) + Currency(0.2), varCurrency, "0,3"},
      {Variant(Currency(1.5)) * 3, varCurrency, "4,5"},
      {Variant(Currency(1.5)) + 0.25, varDouble, "1,75"},
      {Variant(TDateTime(EncodeDate(2024, 2, 28))) + 1, varDate, "29.02.2024"},
      {Variant(TDateTime(EncodeDate(2024, 3, 1))) - Variant(TDateTime(EncodeDate(2024, 2, 1))), varDouble, "29"},
      {-Variant(5), varInteger, "-5"},
      {-Variant("2,5"), varDouble, "-2,5"},
      {Variant(true) + 1, varInteger, "0"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Text);
    EXPECT_EQ(VarType(C.Result), C.Kind);
    EXPECT_EQ(VarToStr(C.Result), String(C.Text));
  }
  // Null on either side makes the whole result Null, even beside a text that would otherwise be
  // joined.
  EXPECT_TRUE(VarIsNull(Null + 1));
  EXPECT_TRUE(VarIsNull(Variant("a") + Null));
  // Division by zero has its own exception type, separate from the one for operands that cannot be
  // converted.
  EXPECT_THROW(Variant(1) / 0, EZeroDivide);
  EXPECT_THROW(Variant(1) % 0, EZeroDivide);
  EXPECT_THROW(Variant("x") + 1, EVariantError);
  EXPECT_THROW(VarArrayOf({1}) + 1, EVariantError);
  Variant Sum = 0;
  for (int I = 1; I <= 4; ++I)
    Sum += I;
  EXPECT_EQ(Sum.AsInteger(), 10);
  // A running total adds in place exactly as + does, past Integer too.
  const std::pair<Variant, Variant> Adds[] = {
      {Variant(0.25), Variant(0.5)},      {Variant(INT32_MAX), Variant(1)}, {Variant(INT32_MIN), Variant(-1)},
      {Variant(-3), Variant(5)},          {Variant(2), Variant(0.5)},       {Variant(1.5), Variant(Currency(1))},
      {Variant(Null), Variant(1.0)},      {Variant(1.0), Variant(Null)},
  };
  for (const auto& [A, B] : Adds) {
    // The sum is added into a copy, so that A is still unchanged when the plain + is computed for
    // comparison.
    Variant X = A;
    X += B;
    const Variant Y = A + B;
    SCOPED_TRACE(VarToStr(Y).toStdString());
    // The kind must be compared as well as the text: a Null result and an Empty one would both
    // show as the empty text. The Integer rows step past both ends, where INT32_MAX + 1 and
    // INT32_MIN - 1 need Int64.
    EXPECT_EQ(VarType(X), VarType(Y));
    EXPECT_EQ(VarToStr(X), VarToStr(Y));
  }
}

TEST(Variant, CompareValueOnMixedKinds)
{
  // Day number 45000 is 15.03.2023, so the same day can be compared as a date, a number and a
  // text.
  const Variant Day(TDateTime(45000));
  // vrNotEqual means that the two values have no order, as with Null or Empty against something
  // else. Signed and unsigned numbers compare by value: converting Int64(-1) to unsigned would
  // make it the largest number instead of less than 1.
  const struct {
    Variant A;
    Variant B;
    TVariantRelationship Expected;
  } Cases[] = {
      {1, 1.0, vrEqual},
      {1, "1", vrEqual},
      {2, "10", vrLessThan},          // a number and a string compare as numbers
      {"2", "10", vrGreaterThan},     // two strings compare as text
      {"а", "Б", vrLessThan},         // Russian collation
      {"abc", "abc", vrEqual},
      {Currency(1.5), 1.5, vrEqual},
      {Currency(1.5), 2, vrLessThan},
      {Int64(-1), UInt64(1), vrLessThan},
      {UInt64(18446744073709551615ULL), Int64(1), vrGreaterThan},
      {Day, TDateTime(45001), vrLessThan},
      {Day, 45000, vrEqual},
      {Day, "15.03.2023", vrEqual},
      {true, false, vrGreaterThan},
      {Byte(200), ShortInt(-1), vrGreaterThan},
      {Null, Null, vrEqual},
      {Null, 5, vrNotEqual},
      {5, Null, vrNotEqual},
      {Variant(), Variant(), vrEqual},
      {Variant(), 0, vrNotEqual},
      {Null, Variant(), vrNotEqual},
      // The server's order: NaN above every number, infinities included,
      // and equal to itself, against floats, integers, money and decimals.
      {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN(), vrEqual},
      {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(), vrLessThan},
      {-1.5, std::numeric_limits<double>::quiet_NaN(), vrLessThan},
      {Int64(9007199254740993LL), std::numeric_limits<double>::quiet_NaN(), vrLessThan},
      {Currency(1.5), std::numeric_limits<double>::quiet_NaN(), vrLessThan},
      {VarFMTBcdCreate(QStringLiteral("12345678901234567890.1")), std::numeric_limits<double>::quiet_NaN(),
       vrLessThan},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(VarToStr(C.A).toStdString() + " / " + VarToStr(C.B).toStdString());
    EXPECT_EQ(VarCompareValue(C.A, C.B), C.Expected);
    // A smaller result must turn into a greater one when the operands are swapped. Unordered pairs
    // have nothing to reverse.
    if (C.Expected == vrLessThan) {
      EXPECT_EQ(VarCompareValue(C.B, C.A), vrGreaterThan);
    }
  }
  EXPECT_TRUE(VarSameValue(Null, Null));
  EXPECT_FALSE(VarSameValue(Null, Variant()));
  // An array has no comparable value, so this raises instead of answering vrNotEqual.
  EXPECT_THROW(VarCompareValue(VarArrayOf({1}), 1), EVariantError);
}

TEST(Variant, OperatorsOrderNullFirst)
{
  // The operators differ from VarCompareValue, which calls Null and 5 merely not equal: here Null
  // sorts below a value, yet is not below itself.
  EXPECT_TRUE(Null == Null);
  EXPECT_FALSE(Null == 0);
  EXPECT_FALSE(Null == Variant());
  EXPECT_TRUE(Null < 0);
  EXPECT_TRUE(Null < "");
  EXPECT_FALSE(0 < Null);
  EXPECT_FALSE(Null < Null);
  // VarCompareValue keeps Empty and 0 apart, so the two ways of comparing are not interchangeable.
  EXPECT_TRUE(Variant() == 0);     // Empty is zero or the empty text
  EXPECT_TRUE(Variant() == "");
  EXPECT_TRUE(Variant(1) != 2);
  EXPECT_TRUE(Variant("1,5") == 1.5);
  EXPECT_FALSE(VarEquals(VarArrayOf({1}), 1));   // raises inside, False outside
  EXPECT_THROW((void)(VarArrayOf({1}) == 1), EVariantError);
}

TEST(Variant, ArraysAreValuesCopiedOnWrite)
{
  Variant A = VarArrayOf({1, "a", Null});
  EXPECT_TRUE(VarIsArray(A));
  EXPECT_EQ(VarArrayDimCount(A), 1);
  EXPECT_EQ(VarArrayLowBound(A, 1), 0);
  EXPECT_EQ(VarArrayHighBound(A, 1), 2);
  Variant B = A;
  // Writing through the index must first give B its own elements; if they were still shared, the
  // next check would see 5 in A.
  B[0] = 5;
  EXPECT_EQ(A[0].AsInteger(), 1);
  EXPECT_EQ(B[0].AsInteger(), 5);
  EXPECT_TRUE(VarIsNull(A[2]));
  EXPECT_THROW(A.GetElement(3), EVariantError);
  EXPECT_THROW(Variant(1).GetElement(0), EVariantError);
  // Dimensions are numbered from 1, so an array with one dimension has no second.
  EXPECT_THROW(VarArrayLowBound(A, 2), EVariantError);

  // The bounds come as pairs of low and high, both inclusive: {1, 3} makes three elements.
  Variant Typed = VarArrayCreate({1, 3}, varInteger);
  EXPECT_EQ(VarArrayLowBound(Typed, 1), 1);
  EXPECT_EQ(VarArrayHighBound(Typed, 1), 3);
  EXPECT_EQ(VarType(Typed[2]), varInteger);
  Typed.PutElement(3, "7");
  EXPECT_EQ(VarType(Typed[3]), varInteger);   // an element takes the array's type
  // Index 0 lies below this array's low bound of 1. Indexes are checked against the array's own
  // bounds and are not counted from zero.
  EXPECT_THROW(Typed.GetElement(0), EVariantError);
  // The number is the new high bound, not a count. The low bound and existing elements stay, and
  // the added elements hold the zero of the array's type.
  VarArrayRedim(Typed, 5);
  EXPECT_EQ(VarArrayHighBound(Typed, 1), 5);
  EXPECT_EQ(Typed[5].AsInteger(), 0);
  EXPECT_EQ(Typed[3].AsInteger(), 7);

  Variant Blob = VarArrayCreate({0, 2}, varByte);
  EXPECT_EQ(VarType(Blob), varArray | varByte);
  Blob.PutElement(1, 0xAB);
  // The length is given because a byte array made from a plain literal would end at the first zero
  // byte.
  EXPECT_EQ(Blob.AsBytes(), QByteArray("\x00\xAB\x00", 3));
  const Variant Copy = Blob;
  Blob.PutElement(0, 1);
  // The copy was taken before element 0 was set to 1, so it must still begin with a zero byte.
  // Byte arrays are values like the other arrays.
  EXPECT_EQ(Copy.AsBytes(), QByteArray("\x00\xAB\x00", 3));
  EXPECT_EQ(Variant::FromBytes("xyz").GetElement(2).AsInteger(), 'z');
  EXPECT_THROW(Blob[0] = 1, EVariantError);   // bytes are written with PutElement
  // An ordinary Variant array also converts to bytes, one per element: 65 and 66 become A and B.
  EXPECT_EQ(VarArrayOf({65, 66}).AsBytes(), QByteArray("AB"));
  // A low bound without its high bound is refused.
  EXPECT_THROW(VarArrayCreate({0}, varVariant), EVariantError);
}

}  // namespace

// Exact decimals keep digits that a Double loses; the program's settings
// (Russian: decimal comma) govern the shown text only.
// Server time stamps: dates in every conversion, the offset kind with its
// zone kept through copies and casts; two offset stamps compare as instants.
TEST(VariantTimeStamp, KindsZoneConversionsAndOrder)
{
  const TDateTime At = EncodeDateTime(2024, 3, 5, 10, 0, 0, 45);
  const Variant Plain = VarSQLTimeStampCreate(At);
  // The time given is the wall clock in the named zone; creating the value does not shift it to
  // UTC.
  const Variant East = VarSQLTimeStampOffsetCreate(At, 5, 30);
  EXPECT_EQ(VarType(Plain), varSQLTimeStamp);
  EXPECT_EQ(VarType(East), varSQLTimeStampOffset);
  EXPECT_TRUE(VarIsSQLTimeStamp(Plain) && VarIsSQLTimeStamp(East));
  EXPECT_FALSE(VarIsSQLTimeStamp(Variant(At)));
  EXPECT_EQ(VarTypeAsText(varSQLTimeStampOffset), QStringLiteral("SQLTimeStampOffset"));
  // The zone rides along through copies and moves.
  Variant Copy = East;
  Variant Moved = std::move(Copy);
  int H = 0, M = 0;
  VarSQLTimeStampOffsetZone(Moved, H, M);
  EXPECT_EQ(std::pair(H, M), std::pair(5, 30));
  // H and M still hold 5 and 30 from the call before, so this shows that a stamp without a zone
  // sets both to 0 instead of leaving them alone.
  VarSQLTimeStampOffsetZone(Plain, H, M);
  EXPECT_EQ(std::pair(H, M), std::pair(0, 0));
  // Conversion to a plain date drops the zone without moving the clock, so all three give the same
  // date value.
  for (const Variant& V : {Plain, East, Moved}) {
    EXPECT_EQ(V.AsDateTime().Val, At.Val);
    EXPECT_EQ(VarType(VarAsType(V, varDate)), varDate);
    EXPECT_EQ(VarCompareValue(V, Variant(At)), vrEqual) << "the wall clock against a plain date";
  }
  EXPECT_EQ(East.AsString(), DateTimeToStr(At) + QStringLiteral(" +05:30"));
  // The minutes carry the same sign as the hours: -3 and -15 together mean -03:15.
  EXPECT_EQ(VarSQLTimeStampOffsetCreate(At, -3, -15).AsString(), DateTimeToStr(At) + QStringLiteral(" -03:15"));
  // Casts: to the offset kind a value without zone gets zone 0; from it the
  // wall clock stays.
  const Variant ToOffset = VarAsType(Variant(At), varSQLTimeStampOffset);
  VarSQLTimeStampOffsetZone(ToOffset, H, M);
  EXPECT_EQ(std::pair(H, M), std::pair(0, 0));
  EXPECT_EQ(VarType(VarAsType(East, varSQLTimeStamp)), varSQLTimeStamp);
  EXPECT_EQ(VarAsType(East, varSQLTimeStamp).AsDateTime().Val, At.Val);
  EXPECT_EQ(VarAsType(East, varSQLTimeStampOffset), East);
  // Instants: 10:00 +05:30 is 04:30 UTC.
  const TDateTime Utc = EncodeDateTime(2024, 3, 5, 4, 30, 0, 45);
  EXPECT_EQ(VarCompareValue(East, VarSQLTimeStampOffsetCreate(Utc, 0, 0)), vrEqual);
  // Both show 10:00, but East is 04:30 UTC and therefore the earlier instant. In the next check,
  // 10:00 at -01:00 is 11:00 UTC and the later one.
  EXPECT_EQ(VarCompareValue(East, VarSQLTimeStampOffsetCreate(At, 0, 0)), vrLessThan);
  EXPECT_EQ(VarCompareValue(VarSQLTimeStampOffsetCreate(At, -1, 0), East), vrGreaterThan);
  // Arithmetic gives a plain date.
  const Variant Later = Plain + Variant(1);
  EXPECT_EQ(VarType(Later), varDate);
  // Adding 1 moves the stamp by one day, as with an ordinary date.
  EXPECT_EQ(Later.AsDateTime().Val, At.Val + 1);
}

TEST(VariantDecimal, TextAndConversionsKeepEveryDigit)
{
  // The invariant form keeps trailing zeros, so 007.50 is stored as 7.50, while the shown text
  // drops them. Exponents are written out: 1.23456789012346E16 moves the point 16 places past 14
  // decimals and gains two zeros. A zero loses its minus sign.
  const struct {
    const char* Invariant;   // what is made
    const char* Canonical;   // kept and written back
    const char* Shown;       // AsString under the program's settings
  } Cases[] = {
      {"12345678901234567.1234", "12345678901234567.1234", "12345678901234567,1234"},
      {"-0.0001", "-0.0001", "-0,0001"},
      {"99999999999999999999.9999", "99999999999999999999.9999", "99999999999999999999,9999"},
      {"  +007.50 ", "7.50", "7,5"},
      {"-0.000", "0.000", "0"},
      {".5", "0.5", "0,5"},
      {"1.23456789012346E16", "12345678901234600", "12345678901234600"},
      {"1.5e-3", "0.0015", "0,0015"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Invariant);
    const Variant V = VarFMTBcdCreate(String::fromUtf8(C.Invariant));
    EXPECT_EQ(VarType(V), varFMTBcd);
    EXPECT_EQ(VarFMTBcdToInvariantStr(V), String::fromUtf8(C.Canonical));
    EXPECT_EQ(V.AsString(), String::fromUtf8(C.Shown));
    // The text is read back by the same settings that wrote it, decimal comma included. Equality
    // goes by value, so 7,5 matches 7.50 although a trailing zero is gone.
    EXPECT_EQ(VarCompareValue(VarAsType(Variant(V.AsString()), varFMTBcd), V), vrEqual)
        << "the shown text reads back as the same number";
  }
  const Variant Big = VarFMTBcdCreate("12345678901234567.1234");
  EXPECT_EQ(Big.AsInt64(), 12345678901234567);
  EXPECT_EQ(VarFMTBcdCreate("2.5").AsInt64(), 2) << "ties to even as doubles and amounts round";
  // The tie between -3 and -4 goes to the even neighbour, here away from zero.
  EXPECT_EQ(VarFMTBcdCreate("-3.5").AsInteger(), -4);
  EXPECT_DOUBLE_EQ(Big.AsDouble(), 12345678901234567.1234);
  // In ten-thousandths this is 9223372036854775806.8, which rounds up to exactly INT64_MAX. The
  // next amount is one unit larger and must raise instead of wrapping.
  EXPECT_EQ(VarFMTBcdCreate("922337203685477.58068").AsCurrency().Raw(), INT64_MAX);
  EXPECT_THROW(VarFMTBcdCreate("922337203685477.5808").AsCurrency(), EVariantError);
  EXPECT_THROW(VarFMTBcdCreate("9223372036854775808").AsInt64(), EVariantError);
  // The decimal is tested against zero as it stands; rounding it to a whole number first would
  // turn 0.01 into False.
  EXPECT_TRUE(VarFMTBcdCreate("0.01").AsBoolean());
  EXPECT_FALSE(VarFMTBcdCreate("0.00").AsBoolean());
  EXPECT_TRUE(VarIsNumeric(Big));
  EXPECT_EQ(VarTypeAsText(varFMTBcd), String("FMTBcd"));

  // other kinds into decimals: exact from whole numbers and amounts, a
  // Double by the shortest digits that read back as it, text by the settings
  EXPECT_EQ(VarFMTBcdToInvariantStr(VarAsType(Int64(-9223372036854775807LL - 1), varFMTBcd)),
            String("-9223372036854775808"));
  EXPECT_EQ(VarFMTBcdToInvariantStr(VarAsType(UInt64(18446744073709551615ULL), varFMTBcd)),
            String("18446744073709551615"));
  // A Currency holds four decimals exactly, so the raw -12345 becomes -1.2345 without passing
  // through a Double.
  EXPECT_EQ(VarFMTBcdToInvariantStr(VarAsType(Currency::FromRaw(-12345), varFMTBcd)), String("-1.2345"));
  EXPECT_EQ(VarFMTBcdToInvariantStr(VarAsType(0.1, varFMTBcd)), String("0.1"));
  EXPECT_EQ(VarFMTBcdToInvariantStr(VarAsType("-1234,5", varFMTBcd)), String("-1234.5"));
  // Text that is not one well-formed number raises; the part that could be read is not used.
  EXPECT_THROW(VarAsType("1.2.3", varFMTBcd), EVariantError);
  EXPECT_THROW(VarFMTBcdCreate("abc"), EVariantError);
  EXPECT_THROW(VarFMTBcdCreate("2,5"), EVariantError) << "invariant text has a point only";
}

TEST(VariantDecimal, PastTheDigitLimitIsRefusedNotRounded)
{
  // The longest accepted number is built from the constant, so these checks follow it if the limit
  // changes.
  const String Max = String(FMTBcdMaxDigits, u'9');
  EXPECT_EQ(VarFMTBcdToInvariantStr(VarFMTBcdCreate(Max)), Max);
  // Digits after the point count towards the limit, including the zeros before the final 1. The
  // single zero before the point does not.
  EXPECT_EQ(VarFMTBcdToInvariantStr(VarFMTBcdCreate(QStringLiteral("0.") + String(FMTBcdMaxDigits - 1, u'0') + u'1')),
            QStringLiteral("0.") + String(FMTBcdMaxDigits - 1, u'0') + u'1');
  EXPECT_EQ(VarFMTBcdToInvariantStr(VarFMTBcdCreate(Max + QStringLiteral(".000"))), Max)
      << "zeros past the limit are dropped, digits are not";
  EXPECT_THROW(VarFMTBcdCreate(Max + u'9'), EVariantError);
  EXPECT_THROW(VarFMTBcdCreate(Max + QStringLiteral(".5")), EVariantError);
  // Written out, this short text needs 65 digits; the limit applies to the expanded number and not
  // to the length of the text.
  EXPECT_THROW(VarFMTBcdCreate("1e64"), EVariantError);
  EXPECT_THROW(VarAsType(1e300, varFMTBcd), EVariantError);
  // Results of arithmetic obey the limit too: adding 1 to all nines carries into one digit more
  // than is allowed.
  EXPECT_THROW(VarFMTBcdCreate(Max) + 1, EVariantError);
  EXPECT_THROW(VarFMTBcdCreate(Max) * VarFMTBcdCreate(Max), EVariantError);
}

TEST(VariantDecimal, ComparesInNumericOrderWithEveryNumberKind)
{
  auto D = [](const char* T) { return VarFMTBcdCreate(String::fromUtf8(T)); };
  // The decimal is not reduced to a Double for comparison. As a Double, 12345678901234567.1234
  // would become 12345678901234568, because Doubles of that size are 2 apart, and the row
  // expecting less would come out equal. In the other direction, the Double 0.1 equals the decimal
  // 0.1, and infinity still takes its place above every decimal although it has no digits.
  const struct {
    Variant A, B;
    TVariantRelationship Want;
  } Cases[] = {
      {D("10"), D("9"), vrGreaterThan},   // by value, not by text
      {D("1.50"), D("1.5"), vrEqual},
      {D("-0.0001"), D("0"), vrLessThan},
      {D("-2"), D("-10"), vrGreaterThan},
      {D("12345678901234567.1234"), D("12345678901234567.1235"), vrLessThan},
      {D("12345678901234567.1234"), 12345678901234568.0, vrLessThan},
      {D("12345678901234567"), Int64(12345678901234567), vrEqual},
      {D("12345678901234567.0001"), Int64(12345678901234567), vrGreaterThan},
      {D("18446744073709551615"), UInt64(18446744073709551615ULL), vrEqual},
      {D("0.1"), 0.1, vrEqual},
      {D("1.2345"), Currency::FromRaw(12345), vrEqual},
      {D("1.23451"), Currency::FromRaw(12345), vrGreaterThan},
      {D("-1"), true, vrEqual},
      {D("1e3"), "1000", vrEqual},
      {D("5"), std::numeric_limits<double>::infinity(), vrLessThan},
      {D("5"), Null, vrNotEqual},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(VarToStr(C.A).toStdString() + " vs " + VarToStr(C.B).toStdString());
    EXPECT_EQ(VarCompareValue(C.A, C.B), C.Want);
    // Null has no order against a decimal, so there is no direction to reverse.
    if (C.Want != vrNotEqual) {
      // Swapping the operands must flip less and greater and leave equal alone, whichever side
      // holds the decimal.
      const TVariantRelationship Back =
          C.Want == vrLessThan ? vrGreaterThan : C.Want == vrGreaterThan ? vrLessThan : vrEqual;
      EXPECT_EQ(VarCompareValue(C.B, C.A), Back);
    }
  }
}

TEST(VariantDecimal, ArithmeticStaysExact)
{
  auto D = [](const char* T) { return VarFMTBcdCreate(String::fromUtf8(T)); };
  // Results are compared in their invariant form, so the checks also pin down the number of
  // decimals kept, which a comparison by value would miss.
  auto Text = [](const Variant& V) { return VarFMTBcdToInvariantStr(V).toStdString(); };
  EXPECT_EQ(Text(D("12345678901234567.1234") + D("0.0001")), "12345678901234567.1235");
  EXPECT_EQ(Text(D("0.1") + D("0.2")), "0.3");
  EXPECT_EQ(Text(D("1") - D("1.0001")), "-0.0001");
  // A whole number joins the sum exactly, and the carry may lengthen the number by a digit.
  EXPECT_EQ(Text(D("99999999999999999999.9999") + 1), "100000000000000000000.9999");
  EXPECT_EQ(Text(D("12345678901234567.1234") * 3), "37037036703703701.3702");
  EXPECT_EQ(Text(D("-1.5") * D("-1.5")), "2.25");
  // The raw 10000 is an amount of 1 with four decimals. The sum takes the longer of the two
  // fractions, hence 2.2500 and not 2.25.
  EXPECT_EQ(Text(D("1.25") + Currency::FromRaw(10000)), "2.2500");
  EXPECT_EQ(Text(D("1.25") + "2,5"), "3.75") << "a text beside a decimal reads as a decimal";
  EXPECT_EQ(Text(-D("0.5")), "-0.5");
  // Division leaves exact decimals and gives a Double, since a quotient such as 1 / 3 has no
  // finite decimal form.
  EXPECT_EQ(VarType(D("1") / D("4")), varDouble);
  EXPECT_DOUBLE_EQ((D("1") / D("4")).AsDouble(), 0.25);
  // A Double operand turns the result into a Double, whereas whole numbers, amounts and texts keep
  // it a decimal.
  EXPECT_EQ(VarType(D("1.5") + 0.25), varDouble);
  EXPECT_TRUE(VarIsNull(D("1") + Null));
  // The fraction is not simply cut off before the remainder is taken: 7 % 3 would give 1.
  EXPECT_EQ((D("7.9") % 3).AsInteger(), 2);
}
