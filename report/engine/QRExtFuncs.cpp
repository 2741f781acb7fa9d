// QRExtFuncs.cpp: the extended expression functions. Every fault answers
// an error result; nothing raises out of them.
#include "report/engine/QRExtFuncs.h"

#include "report/engine/QRCtrls.h"
#include "report/engine/QRReport.h"
#include "report/engine/qrpBaseCtrls.h"

#include "platform/data/DB.h"
#include "platform/gui/Forms.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/SyncObjs.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cmath>

namespace {

// The forms, and then the data modules, in the screen's order.
std::vector<TComponent*> ScreenContainers(bool WithDataModules)
{
  // The list is a snapshot of bare pointers it does not own. A form that closes later stays in it,
  // so callers build a fresh list for each lookup.
  std::vector<TComponent*> List;
  if (!Screen)
    return List;
  for (Integer I = 0; I < Screen->FormCount(); ++I)
    List.push_back(Screen->Forms(I));
  if (WithDataModules)
    for (Integer I = 0; I < Screen->DataModuleCount(); ++I)
      List.push_back(Screen->DataModules(I));
  return List;
}

TCustomForm* LastScreenForm()
{
  return Screen && Screen->FormCount() > 0 ? Screen->Forms(Screen->FormCount() - 1) : nullptr;
}

// Forms belong to the GUI thread: a report generated on a thread of its own
// gets an error instead of reading them under the GUI's feet.
bool ScreenReachable(TQREvResult& Result, const char* Function)
{
  // On a refusal the message is already in Result, so the caller must return without writing to
  // it. Off the GUI thread FindScreenComponent and FindFirstReport answer null by themselves,
  // which alone would lose this message.
  if (IsMainThread())
    return true;
  SetErrorResult(qrexprtext::Text(qrexprtext::FormsFromThread).arg(QString::fromLatin1(Function)), Result);
  return false;
}

// Kinds must match exactly: these tests convert nothing, so a double is not taken where a whole
// number is wanted.
bool IsText(const TQREvResult& R) { return R.Kind == resString; }
bool IsInteger(const TQREvResult& R) { return R.Kind == resInt; }

// The dataset named Table with a field Field on the open forms, and the
// field; nullptr when none has one.
TField* ScreenField(const String& Table, const String& Field)
{
  // The search itself demands the field, so a dataset of the same name without it does not hide a
  // later one that has it.
  auto* DS = dynamic_cast<TDataSet*>(FindScreenComponent(Table, TDataSet::StaticClass(), Field));
  return DS ? DS->FindField(Field) : nullptr;
}

// Whether the last form holds a dataset of that name (one without the field).
bool LastFormHasDataSet(const String& Table)
{
  TCustomForm* Last = LastScreenForm();
  return Last && dynamic_cast<TDataSet*>(Last->FindComponent(Table));
}

// Each function sets the error result first, then computes, catching what
// the platform raises.
class TQRExtFunction : public TQREvElementFunction {
public:
  void Calculate(TQREvResult& Result) final
  {
    // The error stands until Compute assigns something else. A Compute that returns early, for
    // wrong arguments or a failed lookup, therefore needs no error code of its own.
    SetErrorResult(String(), Result);
    try {
      Compute(Result);
    } catch (const std::exception&) {
      // Conversions such as StrToInt raise on text they cannot read. The error is set again
      // because Compute may have changed Result before it raised.
      SetErrorResult(String(), Result);
    }
  }

protected:
  virtual void Compute(TQREvResult& Result) = 0;
  bool Args(std::initializer_list<bool (*)(const TQREvResult&)> Kinds) const
  {
    // The count is compared first, so Arg is not asked for an index that is not there; too many
    // arguments fail as well as too few.
    if (ArgCount() != Integer(Kinds.size()))
      return false;
    Integer I = 0;
    for (auto Is : Kinds)
      if (!Is(Arg(I++)))
        return false;
    return true;
  }
  // Does not check the kind, so it is for use after Args has accepted the argument as text.
  String Text(Integer Index) const { return Arg(Index).StringVal; }
};

class TQREvPageCountFunction : public TQRExtFunction {
  void Compute(TQREvResult& Result) override
  {
    if (!ScreenReachable(Result, "PAGECOUNT"))
      return;
    // The report must be named Report and be a TQRPReport; FindScreenComponent passes over a
    // component of that name with another class and looks on the following forms and data modules.
    if (auto* R = dynamic_cast<TQRPReport*>(FindScreenComponent(QStringLiteral("Report"),
                                                                TQRPReport::StaticClass())))
      Result = IntResult(R->TotalPageCount);
  }
};

// DETAILCOUNT, DETAILNO, COLUMNNO: a number of the first report on the forms.
class TQREvFirstReportFunction : public TQRExtFunction {
public:
  // Keeps the bare name pointer and a plain function pointer. The subclasses hand over string
  // literals and lambdas that capture nothing, so both stay valid for as long as the function
  // exists.
  TQREvFirstReportFunction(const char* Name, Integer (*Read)(TQRReport*)) : FName(Name), FRead(Read) {}

private:
  void Compute(TQREvResult& Result) override
  {
    if (!ScreenReachable(Result, FName))
      return;
    if (TQRReport* R = FindFirstReport())
      Result = IntResult(FRead(R));
  }
  const char* FName;
  Integer (*FRead)(TQRReport*);
};
class TQREvDetailCountFunction : public TQREvFirstReportFunction {
public:
  TQREvDetailCountFunction() : TQREvFirstReportFunction("DETAILCOUNT", [](TQRReport* R) { return R->RecordCount(); }) {}
};
class TQREvDetailNoFunction : public TQREvFirstReportFunction {
public:
  TQREvDetailNoFunction() : TQREvFirstReportFunction("DETAILNO", [](TQRReport* R) { return R->RecordNumber(); }) {}
};
class TQREvColumnNoFunction : public TQREvFirstReportFunction {
public:
  TQREvColumnNoFunction() : TQREvFirstReportFunction("COLUMNNO", [](TQRReport* R) { return R->CurrentColumn(); }) {}
};

class TQREvCurrencyFunction : public TQRExtFunction {
  void Compute(TQREvResult& Result) override { Result = StringResult(FormatSettings.CurrencyString); }
};

class TQREvQueryParamFunction : public TQRExtFunction {
  void Compute(TQREvResult&) override {}
};

class TQREvStrToIntFunction : public TQRExtFunction {
  void Compute(TQREvResult& Result) override
  {
    if (Args({IsText}))
      Result = IntResult(StrToInt(Text(0)));
  }
};

class TQREvStrToNumFunction : public TQRExtFunction {
  void Compute(TQREvResult& Result) override
  {
    if (Args({IsText}))
      Result = FloatResult(StrToFloat(Text(0)));
  }
};

class TQREvGetCaptionFunction : public TQRExtFunction {
  void Compute(TQREvResult& Result) override
  {
    if (!Args({IsText}) || !ScreenReachable(Result, "GETCAPTION"))
      return;
    const String Name = Text(0);
    // Looks for a component of that name that can show a caption. One without a caption is
    // remembered but the search goes on, so a captioned component on the second form wins over a
    // captionless one on the first.
    TComponent* Found = nullptr;
    for (TComponent* Form : ScreenContainers(false)) {
      TComponent* C = Form->FindComponent(Name);
      if (!C)
        continue;
      Found = C;
      if (dynamic_cast<TQRExpr*>(C) || HasPublishedProperty(C, QStringLiteral("Caption")))
        break;
    }
    if (!Found)
      return;
    // An expression is asked through its class, not the property table. A match without a caption
    // gives an empty string, and only a name found nowhere gives the error.
    if (auto* E = dynamic_cast<TQRExpr*>(Found))
      Result = StringResult(E->Caption());
    else
      Result = StringResult(HasPublishedProperty(Found, QStringLiteral("Caption"))
                                ? GetStringProperty(Found, QStringLiteral("Caption"))
                                : String());
  }
};

class TQREvRecordCountFunction : public TQRExtFunction {
  void Compute(TQREvResult& Result) override
  {
    if (!Args({IsText}) || !ScreenReachable(Result, "RECORDCOUNT"))
      return;
    // Forms only, unlike FIELDLEN and ISNULL, whose search takes in the data modules too. The
    // first match ends the loop; without one the error stays.
    for (TComponent* Form : ScreenContainers(false))
      if (auto* DS = dynamic_cast<TDataSet*>(Form->FindComponent(Text(0)))) {
        Result = IntResult(DS->RecordCount());
        return;
      }
  }
};

class TQREvReadINIFunction : public TQRExtFunction {
  void Compute(TQREvResult& Result) override
  {
    if (!Args({IsText, IsText, IsText}))
      return;
    const String Name = Text(0);
    // A name beginning with a slash is taken as a full path; any other is put under the current
    // directory, so app.ini in /srv/reports reads /srv/reports/app.ini.
    const TIniFile Ini(Name.startsWith(QLatin1Char('/')) ? Name : IncludeTrailingPathDelimiter(GetCurrentDir()) + Name);
    // The empty default makes a missing section or entry an empty text, not an error.
    Result = StringResult(Ini.ReadString(Text(1), Text(2), String()));
  }
};

class TQREvReadRegistryFunction : public TQRExtFunction {
  void Compute(TQREvResult& Result) override
  {
    if (!Args({IsText, IsText, IsText}))
      return;
    const TRegIniFile Reg(Text(0));
    Result = StringResult(Reg.ReadString(Text(1), Text(2), String()));
  }
};

class TQREvReformatDateFunction : public TQRExtFunction {
  void Compute(TQREvResult& Result) override
  {
    if (Args({IsText, IsText}))
      Result = StringResult(FormatDateTime(Text(1), StrToDateTime(Text(0))));
  }
};

// Years and months are moved on the calendar, a day beyond the new month's
// length runs on into the next month, then the days are added. The day
// count is the platform's wide date, so that dates outside 1900-2079 come
// out right too.
class TQREvCalcDateFunction : public TQRExtFunction {
  void Compute(TQREvResult& Result) override
  {
    if (!Args({IsText, IsInteger, IsInteger, IsInteger}))
      return;
    Word Year, Month, Day;
    DecodeDate(StrToDateTime(Text(0)), Year, Month, Day);
    // Months are counted from 0 so that division splits years from months. January less 2 months
    // gives T = -2: the floor moves the year back by 1 and the double remainder gives 10, so month
    // 11.
    const Int64 T = Int64(Month) + Arg(2).intResult - 1;
    const Int64 NewYear = Int64(Year) + Arg(3).intResult + Int64(std::floor(double(T) / 12));
    const Int64 NewMonth = ((T % 12) + 12) % 12 + 1;
    // EncodeDate takes Word values, so the year is checked while still an Int64; outside 1 to 9999
    // the error stays.
    if (NewYear < 1 || NewYear > 9999)
      return;
    // Starts from the first of the new month and adds the days, since encoding 31 February would
    // fail. 31 January 2023 plus 1 month is 1 February plus 30 days, 3 March 2023.
    const TDateTime Moved =
        EncodeDate(Word(NewYear), Word(NewMonth), 1) + double(Day - 1) + double(Arg(1).intResult);
    Result = StringResult(DateToStr(Moved));
  }
};

// EXTRACTDAY, EXTRACTMONTH, EXTRACTYEAR, DAYOFWEEK: a part of a date.
class TQREvDatePartFunction : public TQRExtFunction {
public:
  explicit TQREvDatePartFunction(Integer (*Part)(TDateTime)) : FPart(Part) {}

private:
  void Compute(TQREvResult& Result) override
  {
    if (Args({IsText}))
      Result = IntResult(FPart(StrToDateTime(Text(0))));
  }
  Integer (*FPart)(TDateTime);
};
// Which picks the part: 0 the day, 1 the month, any other value the year.
Integer DatePart(TDateTime D, int Which)
{
  Word Y, M, Day;
  DecodeDate(D, Y, M, Day);
  return Which == 0 ? Day : Which == 1 ? M : Y;
}
class TQREvExtractDayFunction : public TQREvDatePartFunction {
public:
  TQREvExtractDayFunction() : TQREvDatePartFunction([](TDateTime D) { return DatePart(D, 0); }) {}
};
class TQREvExtractMonthFunction : public TQREvDatePartFunction {
public:
  TQREvExtractMonthFunction() : TQREvDatePartFunction([](TDateTime D) { return DatePart(D, 1); }) {}
};
class TQREvExtractYearFunction : public TQREvDatePartFunction {
public:
  TQREvExtractYearFunction() : TQREvDatePartFunction([](TDateTime D) { return DatePart(D, 2); }) {}
};
class TQREvDayOfWeekFunction : public TQREvDatePartFunction {
public:
  TQREvDayOfWeekFunction() : TQREvDatePartFunction([](TDateTime D) { return Integer(DayOfWeek(D)); }) {}
};

class TQREvDayStringFunction : public TQRExtFunction {
  void Compute(TQREvResult& Result) override
  {
    // The range is tested before the number is used as an index, without shifting, into the day
    // names; 0 or 8 leaves the error.
    if (Args({IsInteger}) && Arg(0).intResult >= 1 && Arg(0).intResult <= 7)
      Result = StringResult(FormatSettings.LongDayNames[int(Arg(0).intResult)]);
  }
};

class TQREvMonthStringFunction : public TQRExtFunction {
  void Compute(TQREvResult& Result) override
  {
    if (Args({IsInteger}) && Arg(0).intResult >= 1 && Arg(0).intResult <= 12)
      Result = StringResult(FormatSettings.LongMonthNames[int(Arg(0).intResult)]);
  }
};

class TQREvCalcTimeFunction : public TQRExtFunction {
  void Compute(TQREvResult& Result) override
  {
    if (!Args({IsText, IsInteger, IsInteger, IsInteger}))
      return;
    Word H, M, S, MS;
    DecodeTime(StrToTime(Text(0)), H, M, S, MS);
    // Whole days fall away: the clock goes round.
    Int64 Secs = Int64(H) * 3600 + Int64(M) * 60 + S + Arg(1).intResult * 3600 + Arg(2).intResult * 60 +
                 Arg(3).intResult;
    // The second modulo turns a negative remainder positive. 00:10:00 less 20 minutes is -600
    // seconds, which becomes 85800, or 23:50:00; 23:30:00 plus 1 hour is 88200, which becomes
    // 1800, or 00:30:00.
    Secs = ((Secs % 86400) + 86400) % 86400;
    const TDateTime T = EncodeTime(Word(Secs / 3600), Word(Secs / 60 % 60), Word(Secs % 60), MS);
    Result = StringResult(FormatDateTime(FormatSettings.LongTimeFormat, T));
  }
};

class TQREvTrimFunction : public TQRExtFunction {
  void Compute(TQREvResult& Result) override
  {
    if (!Args({IsText}))
      return;
    String S = Text(0);
    // Only the space character is removed; tabs and line ends stay. For two spaces, ab and one
    // space End stops at 4 and Start at 2, leaving ab. Text of spaces alone brings End to 0 and
    // gives an empty string.
    qsizetype End = S.size();
    while (End > 0 && S.at(End - 1) == QLatin1Char(' '))
      --End;
    qsizetype Start = 0;
    while (Start < End && S.at(Start) == QLatin1Char(' '))
      ++Start;
    Result = StringResult(S.mid(Start, End - Start));
  }
};

class TQREvChrFunction : public TQRExtFunction {
  void Compute(TQREvResult& Result) override
  {
    if (Args({IsInteger}))
      Result = StringResult(String(QChar(char16_t(Arg(0).intResult))));
  }
};

// A field that cannot be found is not known to be null: false, unless the
// last form has a dataset of that name, whose missing field is an error.
class TQREvIsNullFunction : public TQRExtFunction {
  void Compute(TQREvResult& Result) override
  {
    if (!Args({IsText, IsText}) || !ScreenReachable(Result, "ISNULL"))
      return;
    if (TField* F = ScreenField(Text(0), Text(1)))
      Result = BoolResult(F->IsNull());
    else if (!LastFormHasDataSet(Text(0)))
      Result = BoolResult(false);
  }
};

class TQREvAbsFunction : public TQRExtFunction {
  void Compute(TQREvResult& Result) override
  {
    if (ArgCount() != 1)
      return;
    // The kind is kept: an integer answers an integer, a double a double. Text and other kinds
    // fall through to the error, which is why Args is not used here.
    const TQREvResult& A = Arg(0);
    if (A.Kind == resInt)
      Result = IntResult(A.intResult < 0 ? -A.intResult : A.intResult);
    else if (A.Kind == resDouble)
      Result = FloatResult(std::fabs(A.dblResult));
  }
};

class TQREvFieldLenFunction : public TQRExtFunction {
  void Compute(TQREvResult& Result) override
  {
    if (!Args({IsText, IsText}) || !ScreenReachable(Result, "FIELDLEN"))
      return;
    // The size declared for the field, not the length of the value in the current record.
    if (TField* F = ScreenField(Text(0), Text(1)))
      Result = IntResult(F->Size());
  }
};

class TQREvPadFunction : public TQRExtFunction {
public:
  explicit TQREvPadFunction(bool Left) : FLeft(Left) {}

private:
  void Compute(TQREvResult& Result) override
  {
    if (!Args({IsText, IsInteger}))
      return;
    const String S = Text(0);
    // Clamped at 0, so text already long enough comes back whole and is not cut. For abc and 5,
    // Missing is 2 and two spaces go before or after it.
    const Int64 Missing = std::max<Int64>(0, Arg(1).intResult - S.size());
    const String Pad(qsizetype(Missing), QLatin1Char(' '));
    Result = StringResult(FLeft ? Pad + S : S + Pad);
  }
  bool FLeft;
};
class TQREvPadLeftFunction : public TQREvPadFunction {
public:
  TQREvPadLeftFunction() : TQREvPadFunction(true) {}
};
class TQREvPadRightFunction : public TQREvPadFunction {
public:
  TQREvPadRightFunction() : TQREvPadFunction(false) {}
};

template <class T>
TQRLibraryItemClass ExtMaker()
{
  // Makes a new function object on each call and hands it to the caller. T needs a default
  // constructor, so variants such as left and right padding are classes of their own.
  return [] { return std::unique_ptr<TQREvElementFunction>(new T()); };
}

}   // namespace

void AddExtendedFunction(const TQRLibraryItemClass& aItem, const String& Name, const String& Description,
                         const String& Data, const String& Vendor)
{
  TQRFunctionLibrary& L = GlobalFunctionLibrary();
  // The first registration of a name stays, and letter case does not count: an abs already in the
  // library keeps ABS out. A program can thus put its own version in place by registering it
  // before RegisterExtendedFunctions runs.
  for (Integer I = 0; I < L.Count(); ++I)
    if (L.Entry(I)->Name.compare(Name, Qt::CaseInsensitive) == 0)
      return;
  AddLibraryFunction(aItem, Name, Description, Data, Vendor);
}

void RegisterExtendedFunctions()
{
  static int Nesting = 0;
  // The counter is never taken back, so calls after the first return here.
  if (Nesting++ > 0)
    return;
  const String Vendor = QStringLiteral("VELMORA");
  // Each entry goes through AddExtendedFunction, so a name taken earlier is passed over without a
  // message. Data comes before the description here, the reverse of that function's order.
  auto Add = [&](const TQRLibraryItemClass& Item, const char* Name, const char* Data, const char* Description) {
    AddExtendedFunction(Item, QLatin1String(Name), QString::fromLatin1(Description), QLatin1String(Data), Vendor);
  };
  Add(ExtMaker<TQREvPageCountFunction>(), "PAGECOUNT", "7", "PAGENUMBER|Returns the total number of pages");
  Add(ExtMaker<TQREvDetailCountFunction>(), "DETAILCOUNT", "4", "DETAILCOUNT|Returns the number of detail records");
  Add(ExtMaker<TQREvDetailNoFunction>(), "DETAILNO", "4", "DETAILNO|Returns the current record number");
  Add(ExtMaker<TQREvColumnNoFunction>(), "COLUMNNO", "4", "COLUMNNO|Returns the current column number");
  Add(ExtMaker<TQREvCurrencyFunction>(), "CURRENCY", "7", "CURRENCY|Returns Windows'' default currency ");
  Add(ExtMaker<TQREvQueryParamFunction>(), "QUERYPARAM", "7SS",
      "QUERYPARAM(<Q>,<P>)|Gets parameter value from a query");
  Add(ExtMaker<TQREvStrToIntFunction>(), "STRTOINT", "7S", "STRTOINT(<X>)|Converts String to Integer");
  Add(ExtMaker<TQREvStrToNumFunction>(), "STRTONUM", "7S", "STRTONUM(<X>)|Converts String to number");
  Add(ExtMaker<TQREvGetCaptionFunction>(), "GETCAPTION", "7S", "GETCAPTION(<S>)|Returns a component''s caption");
  Add(ExtMaker<TQREvRecordCountFunction>(), "RECORDCOUNT", "7S",
      "RECORDCOUNT(<DS>)|Returns a dataset's record count");
  Add(ExtMaker<TQREvReadINIFunction>(), "READINI", "7SSS",
      "READINI(<S1>,<S2>,<S3>)|Reads entry S3 in section S2 from INI file S1");
  Add(ExtMaker<TQREvReadRegistryFunction>(), "READREGISTRY", "7SSS",
      "READREGISTRY(S1,S2,S3)|Reads entry S3 in section S2 from registry key S1");
  Add(ExtMaker<TQREvReformatDateFunction>(), "REFORMATDATE", "7SS",
      "REFORMATDATE(<D>,<F>)|Formats a date (and time)");
  Add(ExtMaker<TQREvCalcDateFunction>(), "CALCDATE", "1SNNN",
      "CALCDATE( DT, D, M, Y )|Adds D days, M months and Y years to a given date DT");
  Add(ExtMaker<TQREvExtractDayFunction>(), "EXTRACTDAY", "1S",
      "EXTRACTDAY(<DATE>)|Gets only the day from a given date.");
  Add(ExtMaker<TQREvExtractMonthFunction>(), "EXTRACTMONTH", "1S",
      "EXTRACTMONTH(<DATE>)|Gets only the month from a given date.");
  Add(ExtMaker<TQREvExtractYearFunction>(), "EXTRACTYEAR", "1S",
      "EXTRACTYEAR(<DATE>)|Gets only the year from a given date.");
  Add(ExtMaker<TQREvDayOfWeekFunction>(), "DAYOFWEEK", "1S",
      "DAYOFWEEK(<DATE>)|Returns the day of the week (1..7) for a given date.");
  Add(ExtMaker<TQREvDayStringFunction>(), "DAYSTRING", "1N",
      "DAYSTRING(<D>)|Returns the day name for the given day (1=Sunday,2=...).");
  Add(ExtMaker<TQREvMonthStringFunction>(), "MONTHSTRING", "1N",
      "MONTHSTRING(<M>)|Returns the month name for the given month (1..12).");
  Add(ExtMaker<TQREvCalcTimeFunction>(), "CALCTIME", "1SNNN",
      "CALCTIME( T, H, M, S )|Adds H hours, M minutes and S seconds to a given time T");
  Add(ExtMaker<TQREvTrimFunction>(), "TRIM", "7S", "TRIM(<S>)|Removes leading and trailing blanks from a string");
  Add(ExtMaker<TQREvChrFunction>(), "CHR", "7N", "CHR(<I>)|Converts the ordinal ASCII value to a character");
  Add(ExtMaker<TQREvIsNullFunction>(), "ISNULL", "4SS",
      "ISNULL(TABLE,FIELD)|Checks if a table's field contains no data.");
  Add(ExtMaker<TQREvAbsFunction>(), "ABS", "2N", "ABS(<I>)|Returns the absolute value of I.");
  Add(ExtMaker<TQREvFieldLenFunction>(), "FIELDLEN", "4SS",
      "FIELDLEN(TABLE,FIELD)|Returns the data field size in characters.");
  Add(ExtMaker<TQREvPadLeftFunction>(), "PADLEFT", "7SN",
      "PADLEFT(<S>,<Len>)|Fills up the string S to Len characters.");
  Add(ExtMaker<TQREvPadRightFunction>(), "PADRIGHT", "7SN",
      "PADRIGHT(<S>,<Len>)|Fills up the string S to Len characters");
}

TComponent* FindScreenComponent(const String& Name, TClass Class, const String& FieldName)
{
  // Off the GUI thread nothing is searched, so null can also mean the wrong thread; callers that
  // must tell the two apart ask ScreenReachable first.
  if (!IsMainThread())
    return nullptr;
  for (TComponent* Holder : ScreenContainers(true)) {
    TComponent* C = Holder->FindComponent(Name);
    if (!C || !Class->IsInstance(C))
      continue;
    if (FieldName.isEmpty())
      return C;
    if (auto* DS = dynamic_cast<TDataSet*>(C); DS && DS->FindField(FieldName))
      return C;
  }
  return nullptr;
}

TQRReport* FindFirstReport()
{
  if (!IsMainThread())
    return nullptr;
  // Only components the form itself owns are looked through, in the order it lists them; reports
  // on data modules are not found.
  for (TComponent* Form : ScreenContainers(false))
    for (Integer I = 0; I < Form->ComponentCount(); ++I)
      if (auto* R = dynamic_cast<TQRReport*>(Form->Components(I)))
        return R;
  return nullptr;
}
