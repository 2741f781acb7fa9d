// DBCtrlsEhDateTimeFormat.cpp: the date-time editor's pattern engine:
// compiling a pattern to an edit mask and an element table, reading typed
// elements back, merging them into a value, stepping one element.
#include "gridlib/editors/DBCtrlsEh.h"

#include "platform/rtl/DateUtils.h"
#include "platform/rtl/TextValues.h"

#include <algorithm>

namespace {

// The years a two-digit year may stand for end this many years before now.
constexpr Integer TwoDigitYearWindowEh = 60;

// The order is a contract: a kind indexes both the table in ElementOf and the Ranges table in
// IncrementDateTimeElementEh, so a new or moved element must be changed in all three places.
// ekNoneEh is -1 and must be ruled out before either lookup.
enum TElementKindEh { ekNoneEh = -1, ekYearEh, ekMonthEh, ekDayEh, ekHourEh, ekMinEh, ekSecEh };

// Knows upper case only, so callers convert the letter first. M is the month wherever it stands;
// minutes are written N.
TElementKindEh ElementKind(QChar U)
{
  switch (U.unicode()) {
  case u'Y': return ekYearEh;
  case u'M': return ekMonthEh;
  case u'D': return ekDayEh;
  case u'H': return ekHourEh;
  case u'N': return ekMinEh;
  case u'S': return ekSecEh;
  default: return ekNoneEh;
  }
}

// Kind must not be ekNoneEh, which would index before the array.
TElementMaskPosEh& ElementOf(TDateTimeElementsMaskPosEh& MaskPos, TElementKindEh Kind)
{
  TElementMaskPosEh* const Elements[] = {&MaskPos.Year, &MaskPos.Month, &MaskPos.Day,
                                         &MaskPos.Hour, &MaskPos.Min,   &MaskPos.Sec};
  return *Elements[Kind];
}

bool IsMaskSpecial(QChar C)
{
  switch (C.unicode()) {
  case u'!': case u'#': case u'0': case u'9': case u';': case u'<': case u'>':
  case u'A': case u'C': case u'L': case u'a': case u'c': case u'l':
  // A backslash written bare would take the mask's next character as a literal.
  case u'\\':
    return true;
  default:
    return false;
  }
}

String Quoted(QChar C)
{
  return String(QLatin1Char('"')) + C + QLatin1Char('"');
}

// The number standing in Text at Pos for Length characters: blanks before
// and between digits are skipped; -1 when empty or holding anything else.
Integer ReadElementNumber(const String& Text, Integer Pos, Integer Length)
{
  // Pos is 1-based, as the element table stores it, while Text is indexed from 0.
  if (Pos < 1)
    return -1;
  // A text shorter than the mask is read as far as it goes: an element at 4 of length 2 in a text
  // of four characters yields its first digit alone.
  const Integer End = std::min<Integer>(Pos - 1 + Length, Integer(Text.size()));
  qint64 Number = 0;
  bool AnyDigit = false;
  for (Integer I = Pos - 1; I < End; ++I) {
    const QChar C = Text[I];
    if (C == QLatin1Char(' '))
      continue;
    if (C < QLatin1Char('0') || C > QLatin1Char('9'))
      return -1;
    AnyDigit = true;
    // The sum is 64 bits wide so that the check below sees a number past the Integer range before
    // it could overflow.
    Number = Number * 10 + (C.unicode() - u'0');
    if (Number > std::numeric_limits<Integer>::max())
      return -1;
  }
  return AnyDigit ? Integer(Number) : -1;
}

Integer DaysOf(Integer Year, Integer Month)
{
  return DaysInAMonth(Word(Year), Word(Month));
}

} // namespace

// The first of M, D or Y found decides, in either case and whatever follows it: "yyyy-mm-dd" gives
// doYMDEh. A format with none of them counts as day first.
TDateOrderEh ShortDateOrderEh(const String& Format)
{
  for (const QChar C : Format) {
    switch (C.toUpper().unicode()) {
    case u'M': return doMDYEh;
    case u'D': return doDMYEh;
    case u'Y': return doYMDEh;
    default: break;
    }
  }
  return doDMYEh;
}

String DefaultDateEditFormatEh(bool FourDigitYear)
{
  switch (ShortDateOrderEh(FormatSettings.ShortDateFormat)) {
  case doMDYEh: return FourDigitYear ? QStringLiteral("MM/DD/YYYY") : QStringLiteral("MM/DD/YY");
  case doYMDEh: return FourDigitYear ? QStringLiteral("YYYY/MM/DD") : QStringLiteral("YY/MM/DD");
  case doDMYEh: break;
  }
  return FourDigitYear ? QStringLiteral("DD/MM/YYYY") : QStringLiteral("DD/MM/YY");
}

String DefaultTimeEditFormatEh()
{
  return QStringLiteral("HH:NN:SS");
}

// Compiles the pattern in one pass: "DD/MM/YY" gives the mask "!99/99/99;1; " with the day at 1,
// the month at 4 and the year at 7, each of length 2. Throws on a run of the wrong length or a
// repeated element.
void ParseDateTimeEditFormatEh(const String& EditFormat, String& EditMask, TDateTimeElementsMaskPosEh& MaskPos)
{
  TDateTimeElementsMaskPosEh Result;
  String Mask;
  Mask.reserve(EditFormat.size() + 8);
  Mask += QLatin1Char('!');
  TElementKindEh RunKind = ekNoneEh;
  QChar RunLetter;
  Integer RunCount = 0;
  // Counts places in the edited text, not in the pattern: an escaping backslash takes none. In
  // "\DDD" the literal D stands at 1 and the day starts at 2.
  Integer TextPos = 1;
  bool Escaped = false;

  // Closes the current run of element letters, if there is one. It has to run before TextPos moves
  // past the next character, because the start of the element is counted back from TextPos.
  auto FinishRun = [&] {
    if (RunKind == ekNoneEh)
      return;
    const bool LengthOk = RunKind == ekYearEh ? RunCount == 2 || RunCount == 4 : RunCount == 2;
    if (!LengthOk)
      throw Exception(QStringLiteral("Invalid datetime format element length: ") + Quoted(RunLetter));
    TElementMaskPosEh& E = ElementOf(Result, RunKind);
    // The table has one slot for each element, and the stepping code finds an element by the first
    // occurrence of its letter, so a second run such as "DD/DD" cannot be represented.
    if (E.Present)
      throw Exception(QStringLiteral("Duplicating datetime format element: ") + Quoted(RunLetter));
    E.Pos = TextPos - RunCount;
    E.Length = RunCount;
    E.Present = true;
    Mask += String(RunCount, QLatin1Char('9'));
    RunKind = ekNoneEh;
    RunCount = 0;
  };

  for (Integer I = 0; I < EditFormat.size(); ++I) {
    const QChar C = EditFormat[I];
    const QChar U = C.toUpper();
    const TElementKindEh Kind = Escaped ? ekNoneEh : ElementKind(U);
    if (Kind != ekNoneEh) {
      if (Kind == RunKind) {
        ++RunCount;
      } else {
        FinishRun();
        RunKind = Kind;
        RunLetter = U;
        RunCount = 1;
      }
      // Stops at the first letter too many so that the message can name its place: "DDD" fails
      // with Pos 3.
      if (RunCount > (Kind == ekYearEh ? 4 : 2))
        throw Exception(QStringLiteral("Element in EditFormat: \"") + EditFormat + QStringLiteral("\" is too long. Pos: ") +
                        String::number(I + 1));
      ++TextPos;
      continue;
    }
    FinishRun();
    if (C == QLatin1Char('\\') && !Escaped) {
      Escaped = true;
      continue;
    }
    if (IsMaskSpecial(C))
      Mask += QLatin1Char('\\');
    Mask += C;
    Escaped = false;
    ++TextPos;
  }
  FinishRun();
  // The 1 keeps the literals in the edit text, which the positions in MaskPos count on; the blank
  // after it marks unfilled places, which ReadElementNumber skips.
  Mask += QStringLiteral(";1; ");
  // The results are handed over only here, so a pattern that throws leaves the caller's mask and
  // table untouched.
  EditMask = Mask;
  MaskPos = Result;
}

// Element letters and the two separators go out bare, the rest in quotes so that FormatDateTime
// does not read it as a specifier: "DD.MM" becomes DD'.'MM.
String DateTimeEditFormatToDisplayFormatEh(const String& EditFormat)
{
  String Result;
  Result.reserve(EditFormat.size() * 2);
  bool Escaped = false;
  bool InQuotes = false;
  for (const QChar C : EditFormat) {
    const QChar U = C.toUpper();
    // Worked out before Escaped is cleared below: an escaped letter or separator is a literal and
    // has to be quoted.
    const bool Copied = !Escaped && (ElementKind(U) != ekNoneEh || U == QLatin1Char('/') || U == QLatin1Char(':'));
    if (!Escaped && C == QLatin1Char('\\')) {
      Escaped = true;
      continue;
    }
    Escaped = false;
    if (Copied) {
      if (InQuotes)
        Result += QLatin1Char('\'');
      InQuotes = false;
      Result += U;
      continue;
    }
    // Literals keep their case: the display shows what the edit text shows.
    // A single quote cannot stand inside single quotes; double ones hold it.
    if (C == QLatin1Char('\'')) {
      if (InQuotes)
        Result += QLatin1Char('\'');
      InQuotes = false;
      Result += QStringLiteral("\"'\"");
      continue;
    }
    if (!InQuotes)
      Result += QLatin1Char('\'');
    InQuotes = true;
    Result += C;
  }
  if (InQuotes)
    Result += QLatin1Char('\'');
  return Result;
}

// Gives one character for each place of the edit text, so an index into one serves for the other.
// Literals turn into blanks: "DD.MM.YYYY" becomes "DD MM YYYY".
String DateTimeEditFormatToTemplateEh(const String& EditFormat)
{
  String Result;
  Result.reserve(EditFormat.size());
  bool Escaped = false;
  for (const QChar C : EditFormat) {
    if (!Escaped && C == QLatin1Char('\\')) {
      Escaped = true;
      continue;
    }
    const QChar U = C.toUpper();
    // An escaped letter becomes a blank too; otherwise a search for the element's letter could
    // stop at the literal.
    const bool Element = !Escaped && (ElementKind(U) != ekNoneEh || U == QLatin1Char('/') || U == QLatin1Char(':'));
    Result += Element ? U : QLatin1Char(' ');
    Escaped = false;
  }
  return Result;
}

// An element missing from the pattern and one left blank both come back as -1; only MaskPos tells
// them apart.
TDateTimePartsEh EditTextToDateTimePartsEh(const String& Text, const TDateTimeElementsMaskPosEh& MaskPos)
{
  TDateTimePartsEh Parts;
  auto Read = [&](const TElementMaskPosEh& E) { return E.Present ? ReadElementNumber(Text, E.Pos, E.Length) : -1; };
  Parts.Year = Read(MaskPos.Year);
  Parts.Month = Read(MaskPos.Month);
  Parts.Day = Read(MaskPos.Day);
  Parts.Hour = Read(MaskPos.Hour);
  Parts.Min = Read(MaskPos.Min);
  Parts.Sec = Read(MaskPos.Sec);
  // The -1 of an unread year must survive as the mark for blank. A four-digit place is expanded as
  // well, so 25 typed there also gets its century.
  if (Parts.Year >= 0)
    Parts.Year = ExpandTwoDigitYearEh(Parts.Year);
  return Parts;
}

// Milliseconds have no element and are dropped here; DateTimePartsToValueEh takes them from the
// base value instead.
TDateTimePartsEh ValueToDateTimePartsEh(const Variant& Value)
{
  TDateTimePartsEh Parts;
  if (VarIsNull(Value) || VarIsEmpty(Value))
    return Parts;
  Word Y, Mo, D, H, Mi, S, Ms;
  DecodeDateTime(VarToDateTime(Value), Y, Mo, D, H, Mi, S, Ms);
  Parts = {Y, Mo, D, H, Mi, S};
  return Parts;
}

// Value is the base on entry and the merged result on exit. A refusal returns false and overwrites
// it with Null, so callers that need the old value pass a copy.
bool DateTimePartsToValueEh(TDateTimePartsEh Parts, const TDateTimeElementsMaskPosEh& MaskPos, Variant& Value,
                            bool Complete)
{
  // Tested before any filling: a cleared text means no value, and completing it first would turn
  // it into today's date.
  if (Parts.Year == -1 && Parts.Month == -1 && Parts.Day == -1 && Parts.Hour == -1 && Parts.Min == -1 &&
      Parts.Sec == -1) {
    Value = Null;
    return true;
  }
  // Only negative parts are filled, so a typed 0 stays and has to pass the check below.
  auto Fill = [](bool Empty, Integer& Part, Integer By) {
    if (Empty && Part < 0)
      Part = By;
  };
  // Parts of absent elements never reach the value; they only make the
  // check below pass.
  Fill(!MaskPos.Year.Present, Parts.Year, 1);
  Fill(!MaskPos.Month.Present, Parts.Month, 1);
  Fill(!MaskPos.Day.Present, Parts.Day, 1);
  Fill(!MaskPos.Hour.Present, Parts.Hour, 0);
  Fill(!MaskPos.Min.Present, Parts.Min, 0);
  Fill(!MaskPos.Sec.Present, Parts.Sec, 0);
  if (Complete) {
    // An element left blank is completed: the date's from today, the time's
    // with 0. An element typed stays as typed: 31.02 or 25:00 is refused,
    // never made into another date.
    Word TY, TM, TD;
    DecodeDate(Date(), TY, TM, TD);
    // With DD/MM/YYYY, a lone 15 becomes the 15th of the current month. A lone 31 is refused while
    // the current month is shorter.
    Fill(true, Parts.Year, TY);
    Fill(true, Parts.Month, TM);
    Fill(true, Parts.Day, TD);
    Fill(true, Parts.Hour, 0);
    Fill(true, Parts.Min, 0);
    Fill(true, Parts.Sec, 0);
  }

  // The calendar and the clock are those of the program's one reader of
  // dates: the parts are read as the text they make.
  const bool NoDate = Parts.Year < 0 && Parts.Month < 0 && Parts.Day < 0;
  const auto Two = [](Integer N) { return QStringLiteral("%1").arg(N, 2, 10, QLatin1Char('0')); };
  const String TimeText = Two(Parts.Hour) + QLatin1Char(':') + Two(Parts.Min) + QLatin1Char(':') + Two(Parts.Sec);
  TDateTime Checked;
  const bool Valid =
    NoDate ? TextToDateTime(TimeText, tdkTime, Checked)
           : Parts.Year <= 9999 &&
               TextToDateTime(Two(Parts.Day) + QLatin1Char('.') + Two(Parts.Month) + QLatin1Char('.') +
                                QStringLiteral("%1").arg(Parts.Year, 4, 10, QLatin1Char('0')) + QLatin1Char(' ') +
                                TimeText,
                              tdkDateTime, Checked);
  if (!Valid) {
    // ReadValueFromText ignores the returned flag and relies on this: a half-typed date has no
    // value.
    Value = Null;
    return false;
  }

  // Without a base value the elements outside the pattern come from here: 08:30:00 typed in a
  // time-only editor gives 1 January 1900, 08:30.
  Word Y = 1900, Mo = 1, D = 1, H = 0, Mi = 0, S = 0, Ms = 0;
  if (!VarIsNull(Value) && !VarIsEmpty(Value))
    DecodeDateTime(VarToDateTime(Value), Y, Mo, D, H, Mi, S, Ms);
  if (MaskPos.Year.Present && Parts.Year > 0)
    Y = Word(Parts.Year);
  if (MaskPos.Month.Present && Parts.Month > 0)
    Mo = Word(Parts.Month);
  if (MaskPos.Day.Present && Parts.Day > 0)
    D = Word(Parts.Day);
  // Zero is a real hour, minute and second, hence >= 0 here against > 0 for the date parts.
  if (MaskPos.Hour.Present && Parts.Hour >= 0)
    H = Word(Parts.Hour);
  if (MaskPos.Min.Present && Parts.Min >= 0)
    Mi = Word(Parts.Min);
  if (MaskPos.Sec.Present && Parts.Sec >= 0)
    S = Word(Parts.Sec);
  // A pattern without the day (month and year only) moved onto a shorter
  // month keeps the base's day as far as the month has it.
  D = Word(std::min<Integer>(D, DaysOf(Y, Mo)));
  // With MM/YYYY, 02/2024 typed over 31 January 2023 gives 29 February 2024; without the limit on
  // D above, EncodeDateTime would raise an exception.
  Value = VarFromDateTime(EncodeDateTime(Y, Mo, D, H, Mi, S, Ms));
  return true;
}

// Pos is the 1-based caret place on entry; after a step, Pos and Length cover the whole element
// for the caller to select. When nothing can be stepped the text comes back unchanged and Length
// is not set.
String IncrementDateTimeElementEh(const String& Text, const String& Template, bool Up, Integer& Pos,
                                  Integer& Length)
{
  const Integer TemplateLength = Integer(Template.size());
  if (TemplateLength == 0)
    return Text;
  // A caret behind the last character steps the last element.
  Pos = std::clamp(Pos, 1, TemplateLength);
  const QChar AtPos = Template[Pos - 1];
  if (AtPos == FormatSettings.DateSeparator || AtPos == FormatSettings.TimeSeparator) {
    ++Pos;
    if (Pos > TemplateLength)
      return Text;
  }
  const QChar Letter = Template[Pos - 1];
  const TElementKindEh Kind = ElementKind(Letter);
  if (Kind == ekNoneEh)
    return Text;

  const Integer Start = Integer(Template.indexOf(Letter)) + 1;
  Integer N = 0;
  while (Start - 1 + N < TemplateLength && Template[Start - 1 + N] == Letter)
    ++N;
  Integer Number = ReadElementNumber(Text, Start, N);
  // A blank element counts as 0: a blank month becomes 01 going up and 12 going down.
  if (Number < 0)
    Number = 0;

  struct TRange { Integer Low, High; };
  // Indexed by TElementKindEh. The day runs to 31 whatever the month; whether the date exists is
  // decided when the text is read back.
  static constexpr TRange Ranges[] = {{1, 9999}, {1, 12}, {1, 31}, {0, 23}, {0, 59}, {0, 59}};
  const TRange R = Ranges[Kind];
  // Wraps round within the element and carries nothing over: month 12 goes up to 01 and the year
  // stays.
  if (Up)
    Number = Number >= R.High ? R.Low : Number + 1;
  else
    Number = Number <= R.Low ? R.High : Number - 1;

  // A number wider than its field (a two-digit year past 99) keeps its
  // last digits: a longer text would push the later elements out of place.
  String Digits = String::number(Number).rightJustified(N, QLatin1Char('0'));
  // For a two-digit year, 99 goes up to 100 and shows 00; from 00, down wraps to 9999 and shows
  // 99.
  Digits = Digits.right(N);
  String Result = Text;
  if (Result.size() < Start - 1 + N)
    Result = Result.leftJustified(Start - 1 + N, QLatin1Char(' '));
  Result.replace(Start - 1, N, Digits);
  Pos = Start;
  Length = N;
  return Result;
}

// Puts the year into the hundred years that start at the pivot. For 2025 the pivot is 1965: 65
// stays 1965, while 64 gives 1964, falls below it and becomes 2064.
Integer ExpandTwoDigitYearEh(Integer Year, Integer CurrentYear)
{
  if (Year >= 100)
    return Year;
  const Integer Pivot = CurrentYear - TwoDigitYearWindowEh;
  Integer Result = Year + (Pivot / 100) * 100;
  if (Result < Pivot)
    Result += 100;
  return Result;
}

// Uses today's year, so the same two digits can come to mean another century as the years pass.
Integer ExpandTwoDigitYearEh(Integer Year)
{
  if (Year >= 100)
    return Year;
  return ExpandTwoDigitYearEh(Year, YearOf(Date()));
}
