// TextValuesTest.cpp: whole texts read as numbers, dates and field values:
// the notations people type and paste, and the texts refused whole.
#include "platform/data/FieldValues.h"

#include "platform/data/DB.h"
#include "platform/rtl/DateUtils.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// TextToDecimal answers with decimal text instead of a double, so 12345678901234567 comes back
// digit for digit although it lies above 2^53, where a double can no longer hold every integer.
// TextToNumber, checked after the table, adds the limits of a double.
TEST(TextValues, NumbersReadWholeOrNotAtAll)
{
  // 400 digits, the plain form of 1e399; 1e400 needs one more and is refused. The string has to
  // outlive Cases and stay unchanged, because a row keeps only its c_str() pointer.
  const std::string Big = "1" + std::string(399, '0');   // the longest value read
  struct TCase {
    String Text;
    const char* Decimal;   // nullptr: refused
  };
  // With both separators present, the last one is the decimal mark: "1.234,5" gives 1234.5. A
  // separator that repeats can only group, and groups after the first need exactly three digits,
  // so "1.234.567" is read while "1 234 56" and the date "01.02.2024" are refused. Parentheses
  // stand for a minus and cannot be combined with one: "(100)" is -100, "(-5)" is refused. The
  // last row would need 119 + 342 = 461 digits, past the 400 limit.
  const TCase Cases[] = {
    {QStringLiteral("1.5"), "1.5"},
    {QStringLiteral("1,5"), "1.5"},
    {QStringLiteral("1,234.5"), "1234.5"},
    {QStringLiteral("1.234,5"), "1234.5"},
    {QStringLiteral("1 234,5"), "1234.5"},
    {QStringLiteral("1\u00A0234\u00A0567,89"), "1234567.89"},
    {QStringLiteral("1\u202F234.5"), "1234.5"},
    {QStringLiteral("1,234,567"), "1234567"},
    {QStringLiteral("1.234.567"), "1234567"},
    {QStringLiteral(",5"), "0.5"},
    {QStringLiteral(".5"), "0.5"},
    {QStringLiteral("5,"), "5"},
    {QStringLiteral("-0.25"), "-0.25"},
    {QStringLiteral("\u22125"), "-5"},
    {QStringLiteral("+7"), "7"},
    {QStringLiteral("(100)"), "-100"},
    {QStringLiteral("( 1 234,5 )"), "-1234.5"},
    {QStringLiteral(" 42 "), "42"},
    {QStringLiteral("1e3"), "1000"},
    {QStringLiteral("1,5E-2"), "0.015"},
    {QStringLiteral("\uFF11\uFF12\uFF13"), "123"},
    {QStringLiteral("\uFF11\u3000\uFF12\uFF13\uFF14\uFF0C\uFF15"), "1234.5"},
    // Signs that only look like digits are not digits of the number.
    {QStringLiteral("10\u00B2"), nullptr},
    {QStringLiteral("2\u00B3"), nullptr},
    {QStringLiteral("\u207B5"), nullptr},
    {QStringLiteral("\u2460"), nullptr},
    {QStringLiteral("1\u00BD"), nullptr},
    {QStringLiteral("\u2075"), nullptr},
    {QStringLiteral("12345678901234567"), "12345678901234567"},
    {QStringLiteral("-0"), "0"},
    {QStringLiteral("007"), "7"},
    {QStringLiteral("12abc34"), nullptr},
    {QStringLiteral("abc"), nullptr},
    {QStringLiteral("01.02.2024"), nullptr},
    {QStringLiteral("32.01.2024"), nullptr},
    {QStringLiteral("1,2,3.4,5"), nullptr},
    {QStringLiteral("12 34"), nullptr},
    {QStringLiteral("1 234 56"), nullptr},
    {QStringLiteral("1.5.2"), nullptr},
    {QStringLiteral("--5"), nullptr},
    {QStringLiteral("(-5)"), nullptr},
    {QStringLiteral("5-"), nullptr},
    {QStringLiteral("1e"), nullptr},
    {QStringLiteral("e5"), nullptr},
    {QStringLiteral(","), nullptr},
    {QStringLiteral("-"), nullptr},
    {QStringLiteral(""), nullptr},
    {QStringLiteral("1 234,56 руб."), nullptr},
    {QStringLiteral("0x10"), nullptr},
    {QStringLiteral("1e399"), Big.c_str()},
    {QStringLiteral("1e400"), nullptr},
    {QStringLiteral("\u2212") + String(119, QLatin1Char('9')) + QStringLiteral("E342"), nullptr},
  };
  for (const TCase& C : Cases) {
    // All rows share the same assertions, so the trace is what tells which text failed.
    SCOPED_TRACE(C.Text.toStdString());
    String Decimal;
    const bool Read = TextToDecimal(C.Text, Decimal);
    EXPECT_EQ(Read, C.Decimal != nullptr);
    // Both conditions are needed: a row that was wrongly read has a null Decimal, and comparing a
    // std::string with a null pointer is undefined behaviour. The mismatch itself has already been
    // reported above.
    if (Read && C.Decimal) {
      EXPECT_EQ(Decimal.toStdString(), C.Decimal);
    }
    // What was read reads again to itself.
    String Again;
    // The output must be a fixed point: "1 234,5" becomes "1234.5", which must come back as
    // "1234.5". This also holds the 400-digit result of "1e399" to being readable input.
    if (Read) {
      EXPECT_TRUE(TextToDecimal(Decimal, Again));
      EXPECT_EQ(Again, Decimal);
    }
  }
  // D is shared by the calls below and is looked at only after a successful read, so nothing is
  // required of its content after a refusal.
  double D = 0;
  EXPECT_TRUE(TextToNumber(QStringLiteral("1.5"), D));
  EXPECT_EQ(D, 1.5);
  EXPECT_FALSE(TextToNumber(QStringLiteral("1e400"), D));
  // Too small for a double: it would read as 0.
  EXPECT_FALSE(TextToNumber(QStringLiteral("1e-330"), D));
  // A double could still hold this as a subnormal, with reduced precision, yet it is refused as
  // well. The lower limit therefore lies above the point where values turn into 0.
  EXPECT_FALSE(TextToNumber(QStringLiteral("-4e-320"), D));
  // Small but still within the normal range of a double (down to about 2.2e-308), so it is read,
  // and exactly to the nearest double.
  EXPECT_TRUE(TextToNumber(QStringLiteral("1e-300"), D));
  EXPECT_EQ(D, 1e-300);
  // A true zero stays readable whatever its exponent; only a nonzero number that is too small is
  // refused.
  EXPECT_TRUE(TextToNumber(QStringLiteral("0e-330"), D));
  EXPECT_EQ(D, 0.0);
}

TEST(TextValues, DatesReadWholeOrNotAtAll)
{
  struct TCase {
    String Text;
    TTextDateKind Kind;
    // Since 0 marks a refusal, a text whose right value is 0, such as the time 00:00, cannot be a
    // row of this table.
    TDateTime Expected;   // 0: refused
    // How many digits of a second the caller can keep. With 3, ".5" is read as 500 ms and ",25" as
    // 250 ms, while ".1234" is refused. Rows that leave it out pass 0, which still lets ".000"
    // through because nothing is lost.
    int FractionDigits = 0;
  };
  const TDateTime March15 = EncodeDate(2024, 3, 15);
  // Dots and slashes go with day first, dashes with year first, and the two marks in one date must
  // match. A pure date accepts a time part only when it is midnight: "2024-03-15 00:00:00" is
  // read, "2024-03-15 12:30" is not. A fraction must follow seconds, so "12:30.5" is refused even
  // with 3 digits allowed.
  const TCase Cases[] = {
    {QStringLiteral("15.03.2024"), tdkDate, March15},
    {QStringLiteral("5.3.2024"), tdkDate, EncodeDate(2024, 3, 5)},
    {QStringLiteral("15/03/2024"), tdkDate, March15},
    {QStringLiteral(" 15.03.2024 "), tdkDate, March15},
    {QStringLiteral("2024-03-15"), tdkDate, March15},
    {QStringLiteral("\uFF11\uFF15.\uFF10\uFF13.\uFF12\uFF10\uFF12\uFF14"), tdkDate, March15},
    {QStringLiteral("2024-03-15 00:00:00"), tdkDate, March15},
    {QStringLiteral("15.03.2024 12:30"), tdkDateTime, EncodeDateTime(2024, 3, 15, 12, 30, 0, 0)},
    {QStringLiteral("2024-03-15T12:30:05"), tdkDateTime, EncodeDateTime(2024, 3, 15, 12, 30, 5, 0)},
    {QStringLiteral("12:30"), tdkTime, EncodeTime(12, 30, 0, 0)},
    {QStringLiteral("9:05:07"), tdkTime, EncodeTime(9, 5, 7, 0)},
    {QStringLiteral("2024-03-15 12:30"), tdkDate, TDateTime(0)},
    {QStringLiteral("1.5"), tdkDate, TDateTime(0)},
    {QStringLiteral("15.03"), tdkDate, TDateTime(0)},
    // A spreadsheet's two-digit year falls in the century window.
    {QStringLiteral("15.03.24"), tdkDate, March15},
    {QStringLiteral("15.03.024"), tdkDate, TDateTime(0)},
    {QStringLiteral("31.02.2024"), tdkDate, TDateTime(0)},
    {QStringLiteral("15.03/2024"), tdkDate, TDateTime(0)},
    {QStringLiteral("15.13.2024"), tdkDate, TDateTime(0)},
    {QStringLiteral("24:00"), tdkTime, TDateTime(0)},
    {QStringLiteral("12:60"), tdkTime, TDateTime(0)},
    {QStringLiteral("15.03.2024"), tdkTime, TDateTime(0)},
    {QStringLiteral("завтра"), tdkDateTime, TDateTime(0)},
    {QStringLiteral("15.03.2024 25:00"), tdkDateTime, TDateTime(0)},
    // A fraction of a second only where it is kept, never dropped.
    {QStringLiteral("2024-03-15T12:30:05.5"), tdkDateTime, TDateTime(0)},
    {QStringLiteral("12:30:05.5"), tdkTime, TDateTime(0)},
    {QStringLiteral("2024-03-15T12:30:05.5"), tdkDateTime, EncodeDateTime(2024, 3, 15, 12, 30, 5, 500), 3},
    {QStringLiteral("15.03.2024 12:30:05,25"), tdkDateTime, EncodeDateTime(2024, 3, 15, 12, 30, 5, 250), 3},
    {QStringLiteral("2024-03-15 12:30:05.000"), tdkDateTime, EncodeDateTime(2024, 3, 15, 12, 30, 5, 0)},
    {QStringLiteral("2024-03-15 12:30:05.1234"), tdkDateTime, TDateTime(0), 3},
    {QStringLiteral("2024-03-15 12:30.5"), tdkDateTime, TDateTime(0), 3},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Text.toStdString());
    // No row expects -1, so a call that reports success without setting the result fails the
    // comparison below.
    TDateTime DT(-1);
    const bool Read = TextToDateTime(C.Text, C.Kind, DT, C.FractionDigits);
    EXPECT_EQ(Read, C.Expected.Val != 0);
    if (Read) {
      // Compared within a few units in the last place, because a time of day is a binary fraction
      // of a day and may be rounded differently on the two sides.
      EXPECT_DOUBLE_EQ(DT.Val, C.Expected.Val);
    }
  }
}

// A refused text says in Russian which box wanted what, and shows the text.
TEST(TextValues, FieldValuesAndTheirRefusals)
{
  // The fields have no owner, so the unique_ptrs free them. Cases stores raw pointers to them, and
  // they must live until the loop ends.
  auto Qty = std::make_unique<TIntegerField>(nullptr);
  Qty->SetFieldName(QStringLiteral("n_qty"));
  // The only field with a display label: its messages name the label, while those of the other
  // fields fall back to the field name.
  Qty->SetDisplayLabel(QStringLiteral("Количество"));
  auto Price = std::make_unique<TFMTBCDField>(nullptr);
  Price->SetFieldName(QStringLiteral("n_price"));
  // Precision counts all digits and size those after the decimal mark, leaving 12 - 3 = 9 before
  // it. The largest value is 999999999.999, and the ten-digit 1234567890 does not fit.
  Price->SetPrecision(12);
  Price->SetSize(3);
  auto Rate = std::make_unique<TFloatField>(nullptr);
  Rate->SetFieldName(QStringLiteral("f_rate"));
  auto Made = std::make_unique<TDateField>(nullptr);
  Made->SetFieldName(QStringLiteral("d_made"));
  auto Money = std::make_unique<TBCDField>(nullptr);
  Money->SetFieldName(QStringLiteral("n_money"));
  // Leaves 18 - 4 = 14 digits before the mark. The rows try both ends, ±99999999999999.9999, and
  // the first whole number beyond them.
  Money->SetPrecision(18);
  Money->SetSize(4);
  auto Stamp = std::make_unique<TDateTimeField>(nullptr);
  Stamp->SetFieldName(QStringLiteral("t_stamp"));
  auto Clock = std::make_unique<TTimeField>(nullptr);
  Clock->SetFieldName(QStringLiteral("t_clock"));
  auto Name = std::make_unique<TStringField>(nullptr);
  Name->SetFieldName(QStringLiteral("s_name"));

  struct TCase {
    TField* Field;
    String Text;
    // Looked at only when the text is read; in a refused row it is left empty and plays no part.
    String Value;     // the value as text; empty: Null
    String Message;   // empty: read
  };
  // The refusal depends on what is wrong: for the integer field "abc" is no number, "1.5" is not a
  // whole one, and 3000000000 is out of range, each with its own message. Blank text gives Null
  // there, while the string field keeps " 1.5 " with its spaces. The timestamp keeps milliseconds,
  // but the time field refuses any nonzero fraction.
  const TCase Cases[] = {
    {Qty.get(), QStringLiteral("1 500"), QStringLiteral("1500"), String()},
    {Qty.get(), QStringLiteral("(3)"), QStringLiteral("-3"), String()},
    {Qty.get(), QStringLiteral("  "), String(), String()},
    {Qty.get(), QStringLiteral("1.5"), String(), QStringLiteral("В поле \"Количество\" должно быть целое число, а введено \"1.5\".")},
    {Qty.get(), QStringLiteral("abc"), String(), QStringLiteral("В поле \"Количество\" должно быть число, а введено \"abc\".")},
    {Qty.get(), QStringLiteral("3000000000"), String(), QStringLiteral("Число \"3000000000\" не помещается в поле \"Количество\" (можно от -2147483648 до 2147483647).")},
    {Price.get(), QStringLiteral("1,234.5"), QStringLiteral("1234.5"), String()},
    {Price.get(), QStringLiteral("1.2345"), String(), QStringLiteral("В поле \"n_price\" не больше 3 знаков после запятой, а введено \"1.2345\".")},
    {Price.get(), QStringLiteral("1234567890"), String(), QStringLiteral("Число \"1234567890\" не помещается в поле \"n_price\" (можно от -999999999,999 до 999999999,999).")},
    {Rate.get(), QStringLiteral("-0.25"), QStringLiteral("-0.25"), String()},
    {Rate.get(), QStringLiteral("12abc34"), String(), QStringLiteral("В поле \"f_rate\" должно быть число, а введено \"12abc34\".")},
    {Made.get(), QStringLiteral("2024-02-01"), QStringLiteral("2024-02-01"), String()},
    {Made.get(), QStringLiteral("1.5"), String(), QStringLiteral("В поле \"d_made\" должна быть дата (дд.мм.гггг), а введено \"1.5\".")},
    {Name.get(), QStringLiteral(" 1.5 "), QStringLiteral(" 1.5 "), String()},
    {Money.get(), QStringLiteral("12345678901234.5678"), QStringLiteral("12345678901234.5678"), String()},
    {Money.get(), QStringLiteral("99999999999999,9999"), QStringLiteral("99999999999999.9999"), String()},
    {Money.get(), QStringLiteral("-99999999999999.9999"), QStringLiteral("-99999999999999.9999"), String()},
    {Money.get(), QStringLiteral("100000000000000"), String(), QStringLiteral("Число \"100000000000000\" не помещается в поле \"n_money\" (можно от -99999999999999,9999 до 99999999999999,9999).")},
    {Money.get(), QStringLiteral("1.23456"), String(), QStringLiteral("В поле \"n_money\" не больше 4 знаков после запятой, а введено \"1.23456\".")},
    {Rate.get(), QStringLiteral("1e-330"), String(), QStringLiteral("В поле \"f_rate\" должно быть число, а введено \"1e-330\".")},
    {Qty.get(), QStringLiteral("10\u00B2"), String(), QStringLiteral("В поле \"Количество\" должно быть число, а введено \"10\u00B2\".")},
    {Stamp.get(), QStringLiteral("2024-03-15T12:30:05.5"), QStringLiteral("2024-03-15 12:30:05.500"), String()},
    {Stamp.get(), QStringLiteral("2024-03-15T12:30:05.5001"), String(), QStringLiteral("В поле \"t_stamp\" должны быть дата и время (дд.мм.гггг чч:мм), а введено \"2024-03-15T12:30:05.5001\".")},
    {Clock.get(), QStringLiteral("12:30:05.5"), String(), QStringLiteral("В поле \"t_clock\" должно быть время (чч:мм), а введено \"12:30:05.5\".")},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Text.toStdString());
    try {
      // Returns the value or throws EConvertError. Any other exception type is not caught here and
      // fails the whole test.
      const Variant V = TextToFieldValue(C.Field, C.Text);
      // Catches a text that should have been refused but was read: its expected message is not
      // empty.
      EXPECT_TRUE(C.Message.isEmpty());
      String Shown;
      // For Null, Shown stays empty and so matches an empty Value. Otherwise the field decides the
      // formatting, so that milliseconds and all decimals show up in the comparison.
      if (!VarIsNull(V))
        Shown = C.Field == Made.get()    ? FormatDateTime(QStringLiteral("yyyy-mm-dd"), V.AsDateTime())
                : C.Field == Stamp.get() ? FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn:ss.zzz"), V.AsDateTime())
                : C.Field == Price.get() ? VarFMTBcdToInvariantStr(V)
                : C.Field == Money.get() ? CurrToStr(V.AsCurrency())
                                         : V.AsString();
      // Conversion to text may use a decimal comma, so commas become dots to match the table. The
      // replacement changes Shown in place.
      EXPECT_EQ(Shown.replace(QLatin1Char(','), QLatin1Char('.')), C.Value);
    } catch (const EConvertError& E) {
      // Also reports a text that should have been read: its expected message is empty, and the
      // thrown one is not.
      EXPECT_EQ(E.Message(), C.Message);
    }
  }
  // Both cases of the letter are folded, each keeping its case, and the rest of the text is
  // unchanged.
  EXPECT_EQ(FoldYo(QStringLiteral("Ёлка и ёж")), QStringLiteral("Елка и еж"));
}
