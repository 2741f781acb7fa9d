// ExtFunctionsTest.cpp: the extended expression functions: their
// registration, their results and errors, lookups on the open forms over a
// real query, INI files and the registry store, and a run on the report's
// own thread, which may not look at the forms.
#include "report/engine/QRExtFuncs.h"
#include "report/engine/QRReport.h"
#include "report/engine/qrpBaseCtrls.h"

#include "tests/report/engine/MemoryRows.h"
#include "tests/report/engine/PageDump.h"
#include "tests/report/engine/ReportTestSupport.h"

#include "platform/data/ADODB.h"
#include "platform/gui/Forms.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/SysUtils.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

std::string ExtShown(const TQREvResult& R)
{
  static const char Kinds[] = {'i', 'f', 's', 'b', 'e'};
  return std::string(1, Kinds[R.Kind]) + ":" + EvResultToString(R).toStdString();
}

std::string ExtEval(const String& Expr)
{
  RegisterQRReportClasses();
  TQREvaluator E;
  TQREvResult R;
  E.Calculate(Expr, R);
  return ExtShown(R);
}

void WriteTextFile(const String& Path, const char* Text)
{
  QFile F(Path);
  ASSERT_TRUE(F.open(QIODevice::WriteOnly));
  F.write(Text);
}

}   // namespace

// Each function once, with the data and description it is listed with; a
// name the library has already keeps its first function.
TEST(QRExtFunctions, RegisteredOnceEach)
{
  RegisterQRReportClasses();
  RegisterExtendedFunctions();
  TQRFunctionLibrary& L = GlobalFunctionLibrary();
  const Integer Before = L.Count();
  RegisterExtendedFunctions();
  AddExtendedFunction([] { return nullptr; }, QStringLiteral("SUM"), QStringLiteral("SUM|other"),
                      QStringLiteral("3N"), QStringLiteral("test"));
  EXPECT_EQ(L.Count(), Before);
  const char* const Names[] = {"PAGECOUNT", "DETAILCOUNT", "DETAILNO", "COLUMNNO", "CURRENCY", "QUERYPARAM",
                               "STRTOINT", "STRTONUM", "GETCAPTION", "RECORDCOUNT", "READINI", "READREGISTRY",
                               "REFORMATDATE", "CALCDATE", "EXTRACTDAY", "EXTRACTMONTH", "EXTRACTYEAR",
                               "DAYOFWEEK", "DAYSTRING", "MONTHSTRING", "CALCTIME", "TRIM", "CHR", "ISNULL",
                               "ABS", "FIELDLEN", "PADLEFT", "PADRIGHT", "SUM"};
  for (const char* Name : Names) {
    int Found = 0;
    for (Integer I = 0; I < L.Count(); ++I)
      Found += L.Entry(I)->Name == QLatin1String(Name);
    EXPECT_EQ(Found, 1) << Name;
  }
  for (Integer I = 0; I < L.Count(); ++I) {
    const TQRLibraryEntry& E = *L.Entry(I);
    if (E.Name == QLatin1String("CALCDATE")) {
      EXPECT_EQ(E.Data, QStringLiteral("1SNNN"));
      EXPECT_EQ(E.Description,
                QStringLiteral("CALCDATE( DT, D, M, Y )|Adds D days, M months and Y years to a given date DT"));
    }
    if (E.Name == QLatin1String("PAGECOUNT")) {
      EXPECT_TRUE(E.Description.startsWith(QStringLiteral("PAGENUMBER|")));
    }
    if (E.Name == QLatin1String("SUM")) {
      EXPECT_NE(E.Description, QStringLiteral("SUM|other"));
    }
  }
}

// Results and errors, with the program's day.month.year conventions.
TEST(QRExtFunctions, ResultsAndErrors)
{
  struct Case {
    const char* Expr;
    std::string Result;
  };
  const std::string Sunday = FormatSettings.LongDayNames[1].toStdString();
  const std::string December = FormatSettings.LongMonthNames[12].toStdString();
  const Case Cases[] = {
      // February 31 runs on into March.
      {"CALCDATE('31.01.2021', 0, 1, 0)", "s:03.03.2021"},
      {"CALCDATE('15.01.2020', 0, -12, 0)", "s:15.01.2019"},
      {"CALCDATE('15.03.2020', -15, 0, 0)", "s:29.02.2020"},
      {"CALCDATE('28.02.1900', 1, 0, 0)", "s:01.03.1900"},
      {"CALCDATE('06.06.2079', 1, 0, 0)", "s:07.06.2079"},
      // Outside the years a 16-bit day count holds, still right: 2100 is
      // no leap year, 1899 comes before 1900.
      {"CALCDATE('28.02.2100', 1, 0, 0)", "s:01.03.2100"},
      {"CALCDATE('31.12.2079', 0, 1, 0)", "s:31.01.2080"},
      {"CALCDATE('01.01.1900', -1, 0, 0)", "s:31.12.1899"},
      {"CALCDATE('15.05.2020', 0, 0, 100)", "s:15.05.2120"},
      {"CALCDATE('15.03.2020', 1.5, 0, 0)", "e:"},
      {"CALCDATE('не дата', 0, 0, 0)", "e:"},
      {"CALCDATE('15.03.2020', 0, 0)", "e:"},
      {"CALCTIME('10:59:30', 0, 0, 30)", "s:11:00:00"},
      {"CALCTIME('23:30:00', 1, 0, 0)", "s:0:30:00"},
      {"CALCTIME('00:10:00', 0, -20, 0)", "s:23:50:00"},
      {"CALCTIME('12:00:00', -25, 0, 0)", "s:11:00:00"},
      {"EXTRACTDAY('15.03.2020')", "i:15"},
      {"EXTRACTMONTH('15.03.2020')", "i:3"},
      {"EXTRACTYEAR('15.03.2020')", "i:2020"},
      {"DAYOFWEEK('15.03.2020')", "i:1"},
      {"DAYOFWEEK(15)", "e:"},
      {"REFORMATDATE('15.03.2020 14:05', 'yyyy-mm-dd hh:nn')", "s:2020-03-15 14:05"},
      {"DAYSTRING(1)", "s:" + Sunday},
      {"MONTHSTRING(12)", "s:" + December},
      {"DAYSTRING(0)", "e:"},
      {"DAYSTRING(8)", "e:"},
      {"MONTHSTRING(13)", "e:"},
      {"MONTHSTRING('12')", "e:"},
      {"PADLEFT('ab', 5)", "s:   ab"},
      {"PADRIGHT('ab', 4) + '|'", "s:ab  |"},
      {"PADRIGHT('abcdef', 3)", "s:abcdef"},
      {"TRIM('  a b  ') + '|'", "s:a b|"},
      {"TRIM(CHR(9) + ' a ') + '|'", "s:\t a|"},
      {"CHR(65)", "s:A"},
      {"CHR(1046)", "s:Ж"},
      {"CHR(1.5)", "e:"},
      {"STRTOINT('42')", "i:42"},
      {"STRTOINT('12a')", "e:"},
      {"STRTONUM('1,5')", "f:1,5"},
      {"STRTONUM('x')", "e:"},
      {"ABS(-3)", "i:3"},
      {"ABS(-2.5)", "f:2,5"},
      {"ABS('x')", "e:"},
      {"QUERYPARAM('q', 'p')", "e:"},
      {"CURRENCY", "s:" + FormatSettings.CurrencyString.toStdString()},
  };
  for (const Case& C : Cases)
    EXPECT_EQ(ExtEval(QString::fromUtf8(C.Expr)), C.Result) << C.Expr;
}

// READINI reads a file named relative to the current folder; READREGISTRY
// reads the program's registry store under $XDG_CONFIG_HOME/velmora/.
TEST(QRExtFunctions, IniFileAndRegistryStore)
{
  QTemporaryDir Dir;
  ASSERT_TRUE(Dir.isValid());
  WriteTextFile(Dir.filePath(QStringLiteral("report.ini")), "[Header]\nTitle=Склад сырья\n");
  const String OldDir = QDir::currentPath();
  QDir::setCurrent(Dir.path());
  ScopeExit BackDir([&] { QDir::setCurrent(OldDir); });
  EXPECT_EQ(ExtEval(QStringLiteral("READINI('report.ini', 'Header', 'Title')")), "s:Склад сырья");
  EXPECT_EQ(ExtEval(QStringLiteral("READINI('report.ini', 'Header', 'None')")), "s:");
  EXPECT_EQ(ExtEval(QStringLiteral("READINI('report.ini', 'Header')")), "e:");

  const QByteArray OldConfig = qgetenv("XDG_CONFIG_HOME");
  qputenv("XDG_CONFIG_HOME", Dir.filePath(QStringLiteral("config")).toLocal8Bit());
  ScopeExit BackConfig([&] { qputenv("XDG_CONFIG_HOME", OldConfig); });
  QDir().mkpath(Dir.filePath(QStringLiteral("config/velmora")));
  WriteTextFile(Dir.filePath(QStringLiteral("config/velmora/registry.ini")),
                "[Software\\Velmora\\Reports]\nFooter=Отпечатано\n");
  EXPECT_EQ(ExtEval(QStringLiteral("READREGISTRY('Software\\Velmora', 'Reports', 'Footer')")), "s:Отпечатано");
  EXPECT_EQ(ExtEval(QStringLiteral("READREGISTRY('Software\\Velmora', 'Reports', 'None')")), "s:");
}

namespace {

// A form of the screen with a real query, a report over rows in memory
// and a label with a caption.
struct TExtScreen {
  TADOConnection Db{nullptr};
  std::unique_ptr<TForm> Form = std::make_unique<TForm>(nullptr, 0);
  TADOQuery* Parts = nullptr;
  TQRReport* Report = nullptr;
  TMemoryRows* Rows = nullptr;

  TExtScreen()
  {
    RegisterQRReportClasses();
    OpenTestConnection(Db);
    Form->SetName(QStringLiteral("ExtFunctionsForm"));
    Parts = new TADOQuery(Form.get());
    Parts->SetName(QStringLiteral("ExtParts"));
    Parts->SetConnection(&Db);
    Parts->SQL()->SetText(QStringLiteral("select name::varchar(40) as name, qty from (values ('Болт', null::int), "
                                         "('Гайка', 7)) as t(name, qty) order by name"));
    Parts->Open();
    Rows = new TMemoryRows(Form.get(), QStringLiteral("ExtRows"), {{"N"}}, {{Variant(QStringLiteral("1"))}});
    Rows->Open();
    Report = new TQRReport(Form.get());
    Report->SetName(QStringLiteral("ExtReport"));
    Report->SetDataSet(Rows);
    auto* Caption = new TLabel(Form.get());
    Caption->SetName(QStringLiteral("ExtCaption"));
    Caption->SetCaption(QStringLiteral("Остатки"));
  }
};

}   // namespace

// Lookups of datasets, fields, reports and captions on the open forms.
TEST(QRExtFunctions, LookupsOnTheOpenForms)
{
  TExtScreen S;
  ASSERT_EQ(FindFirstReport(), S.Report) << "another form with a report is open";
  struct Case {
    const char* Expr;
    const char* Result;
  };
  const Case Cases[] = {
      {"RECORDCOUNT('ExtParts')", "i:2"},
      {"RECORDCOUNT('NoSuchSet')", "e:"},
      {"FIELDLEN('ExtParts', 'name')", "i:40"},
      {"FIELDLEN('ExtParts', 'none')", "e:"},
      // The first row, Болт, has no quantity.
      {"ISNULL('ExtParts', 'qty')", "b:True"},
      {"ISNULL('ExtParts', 'name')", "b:False"},
      // Nothing of that name anywhere: not known to be null.
      {"ISNULL('NoSuchSet', 'qty')", "b:False"},
      {"GETCAPTION('ExtCaption')", "s:Остатки"},
      {"GETCAPTION('NoSuchControl')", "e:"},
      {"DETAILCOUNT", "i:1"},
      {"PAGECOUNT", "e:"},
  };
  for (const Case& C : Cases)
    EXPECT_EQ(ExtEval(QString::fromUtf8(C.Expr)), C.Result) << C.Expr;
  // The page count is the label-sheet report's, named "Report".
  auto* Labels = new TQRPReport(S.Form.get());
  Labels->SetName(QStringLiteral("Report"));
  Labels->TotalPageCount = 5;
  EXPECT_EQ(ExtEval(QStringLiteral("PAGECOUNT")), "i:5");
  S.Parts->Next();
  EXPECT_EQ(ExtEval(QStringLiteral("ISNULL('ExtParts', 'qty')")), "b:False");
}

// Evaluated while the report generates: on the GUI thread the function
// reads the form's dataset; on the report's own thread it answers an error
// and never touches the form.
TEST(QRExtFunctions, NoFormLookupFromTheReportThread)
{
  TExtScreen S;
  TQRBand* Detail = S.Report->CreateBand(rbDetail);
  Detail->Size()->SetHeight(10);
  auto* Item = new TTextItem(S.Form.get(), [] {
    TQREvaluator E;
    TQREvResult R;
    E.Calculate(QStringLiteral("RECORDCOUNT('ExtParts')"), R);
    return QString::fromStdString(ExtShown(R));
  });
  Item->SetParent(Detail);

  S.Report->Prepare();
  ASSERT_NE(S.Report->QRPrinter(), nullptr);
  EXPECT_EQ(PagesAsText(DumpPages(*S.Report->QRPrinter())), "i:2");

  S.Report->OnPreview = [](TObject*) {};
  S.Report->PreviewModeless();
  S.Report->WaitForBackground();
  ASSERT_NE(S.Report->QRPrinter(), nullptr);
  EXPECT_EQ(PagesAsText(DumpPages(*S.Report->QRPrinter())),
            "e:RECORDCOUNT: открытые формы недоступны, пока отчет строится в отдельном потоке");
}
