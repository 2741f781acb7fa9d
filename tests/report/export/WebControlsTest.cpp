// WebControlsTest.cpp: reports holding web controls, exported as web forms and
// driven in headless Chromium (html_probe.py) with the real mouse: page
// navigation over a report loaded from the server, the page selector, the
// finder, the cross table, splitters, tabs, menus, drop lists and check
// boxes; the controls' checks and their round trip through form text.
#include "report/export/QRExportFilters.h"
#include "report/export/QRWebControls.h"
#include "report/export/QRWebFilt.h"
#include "report/export/QRWebScripts.h"

#include "report/engine/QRCtrls.h"
#include "report/engine/QRReport.h"

#include "platform/data/ADODB.h"
#include "platform/gui/Dialogs.h"
#include "tests/report/engine/ReportTestSupport.h"
#include "tests/report/export/ReaderTools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

namespace {

// Message boxes of the export are collected instead of shown.
struct TMessages {
  // The hook captures this object's address, so a TMessages must stay where it was built while the
  // hook is set. The answer is IDOK at once, so an export that puts up a message goes on without
  // waiting for a user, and the test reads the texts afterwards in the order they came.
  TMessages()
  {
    Old = SetMessageBoxHook([this](const TMessageBoxRequest& R) {
      Texts << R.Text;
      return IDOK;
    });
  }
  // Puts back the hook that was set before. With one TMessages inside another, the inner one must
  // go first, or a hook pointing at a dead object would be set again.
  ~TMessages() { SetMessageBoxHook(Old); }
  QStringList Texts;
  TMessageBoxHook Old;
};

// These settings are static members of the filter class, so they outlive a single filter and would
// leak from one test into the next. The multi-page switch is not among them; ExportData sets it
// and clears it itself.
void ResetWebSettings()
{
  TQRGHTMLDocumentFilter::SetTextEncoding(UTF8Encoding);
  TQRGHTMLDocumentFilter::SetFirstLastLinks(false);
  TQRGHTMLDocumentFilter::SetJavascriptSwitch(false);
}

// The page after the steps, as html_probe.py answers it; the files are
// served over HTTP from their folder.
QJsonObject Drive(const String& File, const QJsonArray& Steps)
{
  // The steps file stands in the page's own folder, and each call overwrites it, so two runs over
  // one folder must follow one another.
  const String StepsFile = QFileInfo(File).absoluteDir().filePath(QStringLiteral("steps.json"));
  {
    // The inner block closes the file before the probe starts. Without it the steps could still
    // sit in the QFile buffer while the probe reads the file.
    QFile F(StepsFile);
    EXPECT_TRUE(F.open(QIODevice::WriteOnly | QIODevice::Truncate));
    F.write(QJsonDocument(Steps).toJson());
  }
  // The script is found from the source folder named in the environment; RunReader waits for it to
  // end and gives -1 as the exit code when it did not end normally.
  const TReaderRun R = RunReader(QStringLiteral("python3"),
                                 {QString::fromLocal8Bit(qgetenv("VELMORA_SOURCE_DIR")) +
                                    QStringLiteral("/tests/report/export/html_probe.py"),
                                  QStringLiteral("--http"), QStringLiteral("--actions"), StepsFile, File});
  // EXPECT and not ASSERT, since an ASSERT cannot leave a function that returns a value. When the
  // output is not a JSON array the result is an empty object with no "steps" in it, and a caller
  // that compares the number of answers with the number of steps stops there.
  EXPECT_EQ(R.Exit, 0) << R.Err.toStdString();
  const QJsonArray Pages = QJsonDocument::fromJson(R.Out.toUtf8()).array();
  return Pages.isEmpty() ? QJsonObject() : Pages[0].toObject();
}

// A step is an object with one key, the kind of action, and its argument as the value. The answers
// come back in a list with one entry per step, clicks and typing included, so the place of a step
// in the list is also the place of its answer.
QJsonObject Step(const char* Kind, const QJsonValue& Value)
{
  return QJsonObject{{QString::fromLatin1(Kind), Value}};
}
QJsonObject Click(const char* Id) { return Step("click", QString::fromLatin1(Id)); }
// The expression runs in the page, and its value comes back as JSON, so a test may ask for a text,
// a number, a truth value or a whole nested array.
QJsonObject Eval(const String& Expr) { return Step("eval", Expr); }
// For what happens later, such as a report being loaded from the server. The tests check the
// answer as a truth value before they rely on what was waited for.
QJsonObject Wait(const String& Expr) { return Step("wait", Expr); }
QJsonObject Type(const char* Id, const String& Text) { return Step("type", QJsonArray{QString::fromLatin1(Id), Text}); }
// The distances are screen pixels from where the drag began, positive to the right and down.
QJsonObject Drag(const char* Id, int Dx, int Dy) { return Step("drag", QJsonArray{QString::fromLatin1(Id), Dx, Dy}); }

// Judges by what xmllint prints on its error stream; the exit code is not looked at, because the
// complaints about canvas that are let through would change it.
void ExpectCleanPage(const String& File)
{
  const TReaderRun R = RunReader(QStringLiteral("xmllint"), {QStringLiteral("--html"), QStringLiteral("--noout"), File});
  // The reader's HTML 4 vocabulary has no canvas element; all else must pass.
  QStringList Lines = R.Err.split(QChar('\n'), Qt::SkipEmptyParts);
  for (int I = 0; I < Lines.size(); ++I)
    if (Lines[I].contains(QStringLiteral("Tag canvas invalid"))) {
      Lines.erase(Lines.begin() + I, Lines.begin() + std::min<int>(Lines.size(), I + 3));
      --I;
    }
  EXPECT_TRUE(Lines.isEmpty()) << R.Err.toStdString();
}

// A page object without an "errors" entry counts as having none. Whether the probe ran at all is
// told by the exit check in Drive and by the number of answers.
void ExpectNoPageErrors(const QJsonObject& Page)
{
  EXPECT_TRUE(Page[QStringLiteral("errors")].toArray().isEmpty())
    << QJsonDocument(Page[QStringLiteral("errors")].toArray()).toJson().toStdString();
}

// Gives a script expression for Eval, not the text itself. The export writes blanks as no-break
// spaces, so they are turned back into plain ones; otherwise "Page 2" would not compare equal to
// what is seen on the screen.
String Text(const char* Id)
{
  return QStringLiteral("document.getElementById('%1').textContent.replace(/\\u00a0/g,' ').trim()")
    .arg(QString::fromLatin1(Id));
}
// The computed style is asked for, not the element's own attribute, so colours come back as
// "rgb(r, g, b)" whatever way the page spells them, and the expected texts are written in that
// form.
String StyleOf(const char* Id, const char* Prop)
{
  return QStringLiteral("getComputedStyle(document.getElementById('%1')).%2")
    .arg(QString::fromLatin1(Id), QString::fromLatin1(Prop));
}
// Reads the inline style, where the scripts put a moved control; parseInt drops the "px" after the
// number.
String Top(const char* Id) { return QStringLiteral("parseInt(document.getElementById('%1').style.top)").arg(QString::fromLatin1(Id)); }

// A web form: one tall title band, the controls placed in millimetres.
struct TWebForm {
  // A report of its own is the root of its form description.
  explicit TWebForm(bool OwnReport = false)
  {
    ResetWebSettings();
    RegisterQRCtrlsClasses();
    RegisterQRExportFilters();
    // With a report of its own the controls belong to the report: WriteComponentToText writes them
    // with it, and Report->FindComponent finds them. Otherwise both the report and the controls
    // belong to Form, and tests look them up with Form->FindComponent.
    if (OwnReport) {
      Root = std::make_unique<TQRReport>(nullptr);
      Owner = Root.get();
    }
    // In the second case the form owns the report, so Report is a plain pointer in both cases and
    // must not be deleted through it.
    Report = Root ? Root.get() : new TQRReport(Form.get());
    Report->SetName(QStringLiteral("WebForm"));
    Report->SetShowProgress(false);
    Band = Report->CreateBand(rbTitle);
    Band->SetName(QStringLiteral("FormBand"));
    // High enough for the lowest control of the tests, whose tops and heights, measured from the
    // band, stay under 250.
    Band->Size()->SetHeight(250);
  }
  template <class T>
  T* Add(const char* Name, Extended L, Extended Tp, Extended W, Extended H)
  {
    // The component is handed to its owner, so the returned pointer is for setting properties and
    // lives as long as the form or the report does.
    auto* C = new T(Owner ? Owner : Form.get());
    C->SetName(QString::fromLatin1(Name));
    C->SetParent(Band);
    C->Size()->SetLeft(L);
    C->Size()->SetTop(Tp);
    C->Size()->SetWidth(W);
    C->Size()->SetHeight(H);
    C->Font()->SetName(QStringLiteral("Arial"));
    C->Font()->SetSize(10);
    // Decided at compile time: a class that has SetCaption gets its name as its first caption, and
    // one without it still compiles. A test that needs another caption sets it after Add.
    if constexpr (requires { C->SetCaption(String()); })
      C->SetCaption(QString::fromLatin1(Name));
    return C;
  }
  TQRWebButton* Button(const char* Name, Extended L, Extended Tp, TQRButtonAction A)
  {
    auto* B = Add<TQRWebButton>(Name, L, Tp, 20, 7);
    B->SetButtonAction(A);
    return B;
  }
  // Writes the form into the test's own folder and gives the full path. The report data and the
  // highlighter script lie in the same folder, so the relative addresses in the page resolve when
  // the folder is served.
  String Export(const String& Name)
  {
    const String File = Dir.filePath(Name);
    TQRGHTMLDocumentFilter Filter(File);
    Report->ExportWebForm(&Filter);
    ResetWebSettings();
    return File;
  }

  // Declared first, so the hook is set before the other members are built and taken away after
  // they are destroyed; messages from any point of the form's life are collected.
  TMessages Messages;
  // Who owns the controls: the form, or the report when it is to be written.
  TComponent* Owner = nullptr;
  std::unique_ptr<TComponent> Form = std::make_unique<TComponent>(nullptr);
  // Empty unless the form was made with OwnReport; Form then still exists but owns nothing.
  std::unique_ptr<TQRReport> Root;
  TQRReport* Report = nullptr;
  TQRBand* Band = nullptr;
  // The folder is removed with the form, so Drive and every reading of the files must happen while
  // the TWebForm is alive.
  QTemporaryDir Dir;
};

// Output of three products in two shops over a real query, 90 rows of 8 mm:
// three pages; written beside the form as "data.htm".
constexpr int DataRows = 90;
// Must agree with the query in ExportData, since the expected results are computed from here and
// the real ones come from the database. 1 gives B, 2 gives C and 3 gives A, so the order of first
// appearance is B, C, A.
String DataItem(int N) { return QStringLiteral("Изделие ") + QChar('A' + N % 3); }
// Odd numbers fall in shop 2 and even ones in shop 1, so shop 2 appears first.
String DataShop(int N) { return QStringLiteral("Цех %1").arg(N % 2 + 1); }

// With Header, a page header band first on the report holds web controls
// (Header places them) and the report goes out as a web form, one file per
// page when MultiPage.
int ExportData(const QDir& Dir, const std::function<void(TComponent& Owner, TQRBand* Band)>& Header = {},
               bool MultiPage = false)
{
  // Declared before Owner, so the query that Owner holds is destroyed while its connection still
  // exists.
  TADOConnection Db{nullptr};
  OpenTestConnection(Db);
  TComponent Owner(nullptr);
  auto* Query = new TADOQuery(&Owner);
  Query->SetConnection(&Db);
  // The modulo signs are followed by a blank, so arg leaves them alone and replaces only the %1 in
  // generate_series. The ordering is needed: the cross table lists rows and columns as they first
  // appear, and the page on which a row lands depends on it too.
  Query->SQL()->SetText(QStringLiteral("select n, 'Изделие ' || chr(65 + n % 3) as item, 'Цех ' || (n % 2 + 1) as shop, "
                                       "n as qty from generate_series(1, %1) n order by n")
                          .arg(DataRows));
  Query->Open();
  auto* Report = new TQRReport(&Owner);
  Report->SetName(QStringLiteral("Output"));
  Report->SetDataSet(Query);
  Report->SetShowProgress(false);
  // The header band is created before the detail band because the web controls look for one
  // another on the report's first band. The callback gets the owner, so the controls it makes live
  // until the export below is over.
  if (Header) {
    auto* Band = Report->CreateBand(rbPageHeader);
    Band->SetName(QStringLiteral("Head"));
    Band->Size()->SetHeight(20);
    Header(Owner, Band);
  }
  auto* Detail = Report->CreateBand(rbDetail);
  Detail->SetName(QStringLiteral("Rows"));
  Detail->Size()->SetHeight(8);
  // The columns start at 0, 45 and 90, each 40 wide with 5 between them.
  int Left = 0;
  for (const char* Field : {"item", "shop", "qty"}) {
    auto* T = new TQRDBText(&Owner);
    // The cross table and the index pick their values by these names: F_item, F_shop and F_qty.
    T->SetName(QStringLiteral("F_") + QString::fromLatin1(Field));
    T->SetParent(Detail);
    T->Font()->SetName(QStringLiteral("Arial"));
    T->Font()->SetSize(10);
    T->SetAutoSize(false);
    T->Size()->SetLeft(Left);
    T->Size()->SetWidth(40);
    T->Size()->SetHeight(6);
    T->SetDataSet(Query);
    T->SetDataField(QString::fromLatin1(Field));
    Left += 45;
  }
  TQRGHTMLDocumentFilter Filter(Dir.filePath(QStringLiteral("data.htm")));
  // Static like the other settings, so it is set just before the export and cleared after it. When
  // it is on, the pages go to data1.html, data2.html and so on, and not to data.htm.
  TQRGHTMLDocumentFilter::SetMultiPage(MultiPage);
  // The two ways out differ: a report with web controls must go through ExportWebForm, while the
  // plain data that a form loads into its frame is an ordinary export.
  if (Header)
    Report->ExportWebForm(&Filter);
  else
    Report->ExportToFilter(&Filter);
  ResetWebSettings();
  TQRGHTMLDocumentFilter::SetMultiPage(false);
  // 90 rows of 8 mm make 720 mm of detail; the callers expect three pages and stop if the count
  // differs, because their page numbers depend on it.
  return Filter.PageCount();
}

} // namespace

// A form that loads the output report into a frame and moves through it:
// the navigation buttons, the page selector, the finder and the cross table
// computed in the browser from the loaded text items, with the real mouse;
// no script error on the way.
TEST(WebControls, NavigationSearchAndCrossTableOverALoadedReport)
{
  TWebForm W;
  // Written into the form's own folder, so that "data.htm" as a relative address reaches it from
  // the exported page.
  const int Pages = ExportData(QDir(W.Dir.path()));
  ASSERT_EQ(Pages, 3);
  W.Add<TQRReportFrame>("Content", 0, 40, 120, 110);
  W.Add<TQRReportFrame>("Display", 125, 40, 60, 110);
  W.Add<TQRWebLabel>("PageLbl", 0, 152, 50, 7);
  W.Add<TQRWebLabel>("FindLbl", 55, 152, 50, 7);
  W.Add<TQRWebInput>("PageIn", 110, 152, 20, 7);
  W.Add<TQRWebInput>("FindIn", 135, 152, 40, 7);
  auto* Load = W.Button("LoadBtn", 0, 0, TQRButtonAction::get);
  Load->SetRequestURL(QStringLiteral("data.htm"));
  Load->SetDisplayControl(QStringLiteral("Content"));
  Load->SetWebPageLabel(QStringLiteral("PageLbl"));
  int X = 25;
  // The four buttons stand at 25, 50, 75 and 100 and share one label with the page selector, so
  // the label shows the page reached by whichever control acted last.
  for (auto [Name, Action] : {std::pair{"FirstBtn", TQRButtonAction::first}, std::pair{"PrevBtn", TQRButtonAction::prev},
                              std::pair{"NextBtn", TQRButtonAction::next}, std::pair{"LastBtn", TQRButtonAction::last}}) {
    W.Button(Name, X, 0, Action)->SetWebPageLabel(QStringLiteral("PageLbl"));
    X += 25;
  }
  // These three have no action of their own; the selector, the finder and the cross table below
  // name them and give them their work.
  W.Button("GoBtn", 0, 10, TQRButtonAction::null);
  W.Button("FindBtn", 25, 10, TQRButtonAction::null);
  W.Button("XBtn", 50, 10, TQRButtonAction::null);
  // The controls named here were added above. A name is looked up when it is set, and one that is
  // not found is not taken, so the order of these steps matters.
  auto* Select = W.Add<TQRWebPageSelect>("Selector", 150, 0, 10, 5);
  Select->SetPageButton(QStringLiteral("GoBtn"));
  Select->SetPageInput(QStringLiteral("PageIn"));
  Select->SetWebPageLabel(QStringLiteral("PageLbl"));
  auto* Finder = W.Add<TQRWebFinder>("Finder", 165, 0, 10, 5);
  Finder->SetSearchButton(QStringLiteral("FindBtn"));
  Finder->SetSearchInput(QStringLiteral("FindIn"));
  Finder->SetSearchLabel(QStringLiteral("FindLbl"));
  Finder->SetTargetFrame(QStringLiteral("Content"));
  // Quotes and angle brackets on purpose: the text passes through the script and into the label
  // and must come out unchanged.
  Finder->SetNoTextErrorMsg(QStringLiteral("Введите \"текст\" <поиска>"));
  auto* Cross = W.Add<TQRWebCrossTab>("Cross", 180, 0, 10, 5);
  Cross->SetContentFrame(QStringLiteral("Content"));
  Cross->SetDisplayFrame(QStringLiteral("Display"));
  Cross->SetXTabButton(QStringLiteral("XBtn"));
  Cross->SetRowField(QStringLiteral("F_item"));
  Cross->SetColumnField(QStringLiteral("F_shop"));
  Cross->SetDataVariable(QStringLiteral("F_qty"));
  Cross->SetDoRowTotals(true);
  Cross->SetDoColumnTotals(true);
  Cross->SetXTabTitle(QStringLiteral("Выпуск"));
  Cross->SetTableOffsetX(5);
  Cross->SetTableOffsetY(5);
  // Stops here when the name was refused, rather than at an empty table in the browser later.
  ASSERT_EQ(Cross->DisplayFrame(), QStringLiteral("Display"));

  const String File = W.Export(QStringLiteral("form.htm"));
  EXPECT_TRUE(W.Messages.Texts.isEmpty()) << W.Messages.Texts.join(QChar('\n')).toStdString();
  // The script is written beside the page because the form holds a finder; a form without one does
  // not refer to it, as ElementsAndExportMessages checks.
  EXPECT_TRUE(QFile::exists(W.Dir.filePath(QStringLiteral("qrhilitor.js"))));

  const String Scroll = QStringLiteral("document.getElementById('Content').scrollTop");
  // The index counts from 0, so marker 1 is the start of page 2.
  const String Marker = QStringLiteral("document.getElementById('Content').getElementsByClassName('pagemarker')[%1].offsetTop");
  // The numbers at the right are places in the answer list. A step put in the middle shifts all
  // the answers after it, and the checks below must then be renumbered. The first "next" comes
  // before the load on purpose, to see what the buttons do over an empty frame.
  const QJsonArray Steps{
    Click("NextBtn"), Eval(Text("PageLbl")),   // 0, 1: nothing loaded yet
    Click("LoadBtn"), Wait(QStringLiteral("document.querySelectorAll('#Content .pagemarker').length==3")),
    Click("NextBtn"), Eval(Text("PageLbl")), Eval(Scroll + QStringLiteral("==") + Marker.arg(1)),   // 4-6
    Click("PrevBtn"), Click("PrevBtn"), Eval(Text("PageLbl")), Eval(Scroll),                         // 7-10
    Click("LastBtn"), Eval(Text("PageLbl")), Click("NextBtn"), Eval(Text("PageLbl")),                // 11-14
    Click("FirstBtn"), Eval(Text("PageLbl")), Eval(Scroll),                                          // 15-17
    Type("PageIn", QStringLiteral("abc")), Click("GoBtn"), Eval(Text("PageLbl")),
    Eval(QStringLiteral("document.getElementById('PageIn').value")),                                  // 18-21
    Type("PageIn", QStringLiteral("99")), Click("GoBtn"), Eval(Text("PageLbl")),
    Eval(QStringLiteral("document.getElementById('PageIn').value")),                                  // 22-25
    Type("PageIn", QStringLiteral("2")), Click("GoBtn"), Eval(Text("PageLbl")),
    Eval(Scroll + QStringLiteral("==") + Marker.arg(1)),                                              // 26-29
    Click("FindBtn"), Eval(Text("FindLbl")),                                                          // 30, 31
    Type("FindIn", QStringLiteral("Изделие B")), Click("FindBtn"), Eval(Text("FindLbl")),
    Eval(QStringLiteral("document.querySelectorAll('#Content em.qrhit').length")),                   // 32-35
    Eval(QStringLiteral("[...document.querySelectorAll('#Content em.qrhit')].every(e => "
                        "e.textContent.replace(/\\u00a0/g,' ')=='Изделие B')")),                     // 36
    Click("FindBtn"), Eval(Text("FindLbl")),                                                          // 37, 38
    Click("XBtn"),
    Eval(QStringLiteral("[...document.querySelectorAll('#Display table#table1 tr')].map(r => "
                        "[...r.children].map(c => c.textContent))")),                                 // 39, 40
  };
  const QJsonObject Page = Drive(File, Steps);
  ExpectNoPageErrors(Page);
  const QJsonArray R = Page[QStringLiteral("steps")].toArray();
  // An ASSERT, because the checks below read the answers by number.
  ASSERT_EQ(R.size(), Steps.size());
  EXPECT_EQ(R[1].toString(), QStringLiteral("No pages loaded"));
  // All that follows works on the loaded pages, so there is no use going on without the three
  // markers.
  ASSERT_TRUE(R[3].toBool());
  EXPECT_EQ(R[5].toString(), QStringLiteral("Page 2"));
  // The page itself compares the scroll position with the marker's, so the test needs no pixel
  // value of its own.
  EXPECT_TRUE(R[6].toBool());
  EXPECT_EQ(R[9].toString(), QStringLiteral("Page 1"));   // the second "prev" stays on page 1
  EXPECT_EQ(R[10].toInt(), 0);
  EXPECT_EQ(R[12].toString(), QStringLiteral("Page 3 (last)"));
  EXPECT_EQ(R[14].toString(), QStringLiteral("Page 3 (last)"));   // "next" on the last page does nothing
  EXPECT_EQ(R[16].toString(), QStringLiteral("Page 1"));
  EXPECT_EQ(R[17].toInt(), 0);
  // A text that is not a number leaves the page where it was, and the input is set back to the
  // current page.
  EXPECT_EQ(R[20].toString(), QStringLiteral("Page 1"));
  EXPECT_EQ(R[21].toString(), QStringLiteral("1"));
  // A number past the end goes to the last page, and the input is corrected from 99 to 3. The
  // selector writes just "Page 3", without the "(last)" that the navigation buttons add.
  EXPECT_EQ(R[24].toString(), QStringLiteral("Page 3"));
  EXPECT_EQ(R[25].toString(), QStringLiteral("3"));
  EXPECT_EQ(R[28].toString(), QStringLiteral("Page 2"));
  EXPECT_TRUE(R[29].toBool());
  // The search was started with an empty input, which shows the finder's own message in its label.
  EXPECT_EQ(R[31].toString(), QStringLiteral("Введите \"текст\" <поиска>"));
  // Each item stands in every third row, so 90 rows give 30 hits. The first click counts them and
  // stands on the first; the second click with the same text goes on to hit 2 and does not search
  // anew.
  EXPECT_EQ(R[34].toString(), QStringLiteral("found %1").arg(DataRows / 3));
  EXPECT_EQ(R[35].toInt(), DataRows / 3);
  EXPECT_TRUE(R[36].toBool());
  EXPECT_EQ(R[38].toString(), QStringLiteral("hit 2 of %1").arg(DataRows / 3));

  // The cross table: rows and columns in order of first appearance, the
  // totals in the last column and row.
  std::map<String, std::map<String, int>> Sum;
  // The expected table is computed from the same numbers the query gives, and Rows and Cols keep
  // the order of first appearance: items B, C, A and shops 2, 1. Item B in shop 2, for one, takes
  // 1, 7, 13 up to 85, which is 15 numbers with the sum 645.
  QStringList Rows, Cols;
  for (int N = 1; N <= DataRows; ++N) {
    if (!Rows.contains(DataItem(N)))
      Rows << DataItem(N);
    if (!Cols.contains(DataShop(N)))
      Cols << DataShop(N);
    Sum[DataItem(N)][DataShop(N)] += N;
  }
  const QJsonArray Table = R[40].toArray();
  // A title row, a heading row, one row for each of the three items and the totals: six in all.
  ASSERT_EQ(Table.size(), 2 + Rows.size() + 1);
  EXPECT_EQ(Table[0].toArray()[0].toString(), QStringLiteral("Выпуск"));
  const QJsonArray Head = Table[1].toArray();
  // The corner cell, the two shops and the total make four cells, so shop C stands in cell C + 1
  // here and in the rows below.
  ASSERT_EQ(Head.size(), Cols.size() + 2);
  for (int C = 0; C < Cols.size(); ++C)
    EXPECT_EQ(Head[C + 1].toString(), Cols[C]);
  EXPECT_EQ(Head[Cols.size() + 1].toString(), QStringLiteral("Total"));
  int Grand = 0;
  std::map<String, int> ColTotal;
  // Each expected cell is added to its row total and its column total as it is checked. Item B has
  // 645 in shop 2 and 690 in shop 1, so its row must end with 1335.
  for (int Rw = 0; Rw < Rows.size(); ++Rw) {
    const QJsonArray Line = Table[2 + Rw].toArray();
    EXPECT_EQ(Line[0].toString(), Rows[Rw]);
    int RowTotal = 0;
    for (int C = 0; C < Cols.size(); ++C) {
      const int V = Sum[Rows[Rw]][Cols[C]];
      EXPECT_EQ(Line[C + 1].toString(), QString::number(V)) << Rows[Rw].toStdString() << " " << Cols[C].toStdString();
      RowTotal += V;
      ColTotal[Cols[C]] += V;
    }
    EXPECT_EQ(Line[Cols.size() + 1].toString(), QString::number(RowTotal));
    Grand += RowTotal;
  }
  const QJsonArray Totals = Table[2 + Rows.size()].toArray();
  EXPECT_EQ(Totals[0].toString(), QStringLiteral("Total"));
  for (int C = 0; C < Cols.size(); ++C)
    EXPECT_EQ(Totals[C + 1].toString(), QString::number(ColTotal[Cols[C]]));
  EXPECT_EQ(Totals[Cols.size() + 1].toString(), QString::number(Grand));
  // Checks the expected side itself: the sum over all cells must be 1 + 2 + ... + 90 = 4095, that
  // is 2025 from the odd numbers and 2070 from the even ones.
  EXPECT_EQ(Grand, DataRows * (DataRows + 1) / 2);
}

namespace {

// One layout widget: the form it stands on, the steps and what they answer.
struct TWidgetCase {
  const char* Name;
  // Called before the export; places the controls on an empty form.
  std::function<void(TWebForm&)> Build;
  // Called after the export; the answers reach Check in the order of the steps returned here.
  std::function<QJsonArray(TWebForm&)> Steps;
  // Gets the form as well, so that positions in the browser can be compared with the sizes the
  // controls were given.
  std::function<void(TWebForm&, const QJsonArray& Results)> Check;
};

} // namespace

// Splitters, tabs, menus, drop lists and check boxes in the browser, each
// clicked or dragged with the real mouse as a user would.
TEST(WebControls, LayoutWidgetsFollowTheMouse)
{
  const std::vector<TWidgetCase> Cases{
    {"up-down splitter collapses what is above it and restores it",
     [](TWebForm& W) {
       W.Add<TQRWebLabel>("Above", 10, 20, 40, 7);
       auto* S = W.Add<TQRWebSplitter>("Split", 0, 60, 190, 4);
       // In this mode a click on the splitter folds and unfolds; no direction is set here, so the
       // case also covers the default one.
       S->SetActionMode(TQRWebSplitterAction::click);
       S->SetText(QStringLiteral("Свернуть"));
       S->SetTextClosed(QStringLiteral("Развернуть"));
       W.Add<TQRWebLabel>("Below", 10, 80, 40, 7);
       W.Add<TQRReportFrame>("Pane", 60, 80, 60, 40);
     },
     [](TWebForm&) {
       // Places 0 to 3 are the state before, 4 is the click that folds, 5 to 9 the folded state,
       // 10 the click that unfolds and 11 to 16 the state after it.
       return QJsonArray{Eval(Top("Split")), Eval(Top("Below")), Eval(Top("Pane")),
                         Eval(QStringLiteral("parseInt(document.getElementById('Pane').style.height)")),
                         Click("Split"), Eval(StyleOf("Above", "visibility")), Eval(Top("Split")), Eval(Top("Below")),
                         Eval(QStringLiteral("parseInt(document.getElementById('Pane').style.height)")),
                         Eval(Text("Split")), Click("Split"), Eval(StyleOf("Above", "visibility")), Eval(Top("Split")),
                         Eval(Top("Below")), Eval(Top("Pane")),
                         Eval(QStringLiteral("parseInt(document.getElementById('Pane').style.height)")),
                         Eval(Text("Split"))};
     },
     [](TWebForm&, const QJsonArray& R) {
       // The starting positions are read from the page and not computed, so the checks do not
       // depend on how millimetres became pixels.
       const int SplitTop = R[0].toInt(), Below = R[1].toInt(), Pane = R[2].toInt(), PaneH = R[3].toInt();
       EXPECT_EQ(R[5].toString(), QStringLiteral("hidden"));
       EXPECT_EQ(R[6].toInt(), 2);   // from the page's top
       // What stands below rises by the same distance as the splitter. From 200 to 2 is 198
       // pixels, so a label at 280 would come to 82.
       EXPECT_EQ(R[7].toInt(), Below - SplitTop + 2);
       // Comes to PaneH + SplitTop - 2: the frame rises by that much and grows by as much, so its
       // lower edge stays where it was.
       EXPECT_EQ(R[8].toInt(), PaneH + (Pane - (Pane - SplitTop + 2)));   // the frame grows by what it rose
       EXPECT_EQ(R[9].toString(), QStringLiteral("Развернуть"));
       EXPECT_EQ(R[11].toString(), QStringLiteral("visible"));
       // Unfolding must give back the exact starting values; a pixel lost here would add up over
       // several clicks.
       EXPECT_EQ(R[12].toInt(), SplitTop);
       EXPECT_EQ(R[13].toInt(), Below);
       EXPECT_EQ(R[14].toInt(), Pane);
       EXPECT_EQ(R[15].toInt(), PaneH);
       EXPECT_EQ(R[16].toString(), QStringLiteral("Свернуть"));
     }},
    {"left-right splitter collapses what is left of it and restores it",
     [](TWebForm& W) {
       W.Add<TQRWebLabel>("LeftLbl", 5, 30, 30, 7);
       auto* S = W.Add<TQRWebSplitter>("Split", 50, 20, 4, 80);
       S->SetActionMode(TQRWebSplitterAction::click);
       S->SetDirection(LeftRight);
       W.Add<TQRReportFrame>("Pane", 60, 25, 80, 40);
     },
     [](TWebForm&) {
       // The same checks as for the up-down splitter, turned on their side: left for top and width
       // for height.
       const String L = QStringLiteral("parseInt(document.getElementById('%1').style.left)");
       const String Wd = QStringLiteral("parseInt(document.getElementById('Pane').style.width)");
       return QJsonArray{Eval(L.arg("Split")), Eval(L.arg("Pane")), Eval(Wd), Click("Split"),
                         Eval(StyleOf("LeftLbl", "visibility")), Eval(L.arg("Split")), Eval(L.arg("Pane")), Eval(Wd),
                         Click("Split"), Eval(StyleOf("LeftLbl", "visibility")), Eval(L.arg("Split")),
                         Eval(L.arg("Pane")), Eval(Wd)};
     },
     [](TWebForm&, const QJsonArray& R) {
       const int SL = R[0].toInt(), PL = R[1].toInt(), PW = R[2].toInt();
       EXPECT_EQ(R[4].toString(), QStringLiteral("hidden"));
       EXPECT_EQ(R[5].toInt(), 2);
       EXPECT_EQ(R[6].toInt(), PL - SL + 2);
       // The frame moves left by SL - 2 and widens by the same, so its right edge stays in place.
       EXPECT_EQ(R[7].toInt(), PW + SL - 2);
       EXPECT_EQ(R[9].toString(), QStringLiteral("visible"));
       EXPECT_EQ(R[10].toInt(), SL);
       EXPECT_EQ(R[11].toInt(), PL);
       EXPECT_EQ(R[12].toInt(), PW);
     }},
    {"drag splitter moves within its limits and resizes the frames beside it",
     [](TWebForm& W) {
       // The least heights are in pixels; the lower frame's 30 comes back in the check of the
       // downward limit.
       W.Add<TQRReportFrame>("Upper", 10, 10, 150, 40)->SetMinimumHeight(20);
       auto* S = W.Add<TQRWebSplitter>("Split", 5, 51, 170, 2);
       S->SetActionMode(TQRWebSplitterAction::drag);
       W.Add<TQRReportFrame>("Lower", 10, 54, 150, 66)->SetMinimumHeight(30);
     },
     [](TWebForm&) {
       // The first drag stays inside the limits. The next two, 300 up and 900 down, go far past
       // them, so the splitter has to stop at each limit and not follow the mouse.
       const String H = QStringLiteral("parseInt(document.getElementById('%1').style.height)");
       QJsonArray S{Eval(Top("Split")), Eval(H.arg("Upper")), Eval(Top("Lower")), Eval(H.arg("Lower")),
                    Drag("Split", 0, 30), Eval(Top("Split")), Eval(H.arg("Upper")), Eval(Top("Lower")),
                    Eval(H.arg("Lower")), Drag("Split", 0, -300), Eval(Top("Split")), Drag("Split", 0, 900),
                    Eval(Top("Split")), Eval(StyleOf("Split", "borderTopColor"))};
       return S;
     },
     [](TWebForm& W, const QJsonArray& R) {
       auto* S = dynamic_cast<TQRWebSplitter*>(W.Form->FindComponent(QStringLiteral("Split")));
       auto* Lower = dynamic_cast<TControl*>(W.Form->FindComponent(QStringLiteral("Lower")));
       // The limits are known in the form's own pixels, while the answers are positions on the
       // page. Shift is the difference between the two for the splitter, and the same one is taken
       // for both limits.
       const int Top0 = R[0].toInt(), Shift = Top0 - S->Top();
       // Dragged 30 down, the upper frame gets 30 higher; the lower one starts 30 lower and loses
       // 30, so its lower edge does not move.
       EXPECT_EQ(R[5].toInt(), Top0 + 30);
       EXPECT_EQ(R[6].toInt(), R[1].toInt() + 30);
       EXPECT_EQ(R[7].toInt(), R[2].toInt() + 30);
       EXPECT_EQ(R[8].toInt(), R[3].toInt() - 30);
       // Up: never nearer the band's top than 100 pixels; down: the lower
       // frame keeps its minimum; both 2 pixels inside.
       EXPECT_EQ(R[10].toInt(), 100 + 2 + Shift);
       // Measured from the lower frame's bottom edge, which the earlier drags left in place, so
       // its designed top and height still serve. The splitter's own height is taken off because
       // its position is its top edge.
       EXPECT_EQ(R[12].toInt(), Lower->Top() + Lower->Height() - 30 - S->Height() - 2 + Shift);
       EXPECT_NE(R[13].toString(), QStringLiteral("rgb(255, 0, 0)"));   // the drag ended
     }},
    {"tabs mark the clicked button and give the others their colour back",
     [](TWebForm& W) {
       W.Button("TabA", 0, 0, TQRButtonAction::null);
       W.Button("TabB", 25, 0, TQRButtonAction::null);
       auto* T = W.Add<TQRWebTabs>("Tabs", 100, 0, 10, 5);
       // The buttons are added first, since a list with a name that is not a button's is refused
       // as a whole.
       T->SetTabButtons(QStringLiteral("TabA, TabB"));
       T->SetSelectedColor(QStringLiteral("#804020"));
       T->SetSelectedFontColor(QStringLiteral("#ffffff"));
     },
     [](TWebForm&) {
       return QJsonArray{Eval(StyleOf("TabA", "backgroundColor")), Eval(StyleOf("TabB", "backgroundColor")),
                         Click("TabB"), Eval(StyleOf("TabA", "backgroundColor")),
                         Eval(StyleOf("TabB", "backgroundColor")), Eval(StyleOf("TabB", "color"))};
     },
     [](TWebForm&, const QJsonArray& R) {
       // The first button in the list is marked as soon as the page is loaded, before any click:
       // #804020 is 128, 64, 32.
       EXPECT_EQ(R[0].toString(), QStringLiteral("rgb(128, 64, 32)"));
       EXPECT_EQ(R[1].toString(), QStringLiteral("rgb(224, 224, 224)"));
       // The button that was marked must get its own grey back when the other is clicked, not
       // merely lose the mark.
       EXPECT_EQ(R[3].toString(), QStringLiteral("rgb(224, 224, 224)"));
       EXPECT_EQ(R[4].toString(), QStringLiteral("rgb(128, 64, 32)"));
       EXPECT_EQ(R[5].toString(), QStringLiteral("rgb(255, 255, 255)"));
     }},
    {"menu opens, its sub-menu opens beside it and an option closes the chain",
     [](TWebForm& W) {
       W.Add<TQRReportFrame>("Echo", 100, 10, 80, 30);
       auto* Main = W.Add<TQRWebMenu>("MainM", 0, 0, 30, 7);
       // The main menu has no action, so a click on it does nothing but open its entries.
       Main->SetButtonAction(TQRButtonAction::null);
       // The tops of 100, 110 and 120 are only where the entries stand on the form; in the browser
       // they appear beside the menu they belong to, as the boxes checked below show.
       auto* O1 = W.Add<TQRWebMenuOption>("Opt1", 0, 100, 30, 7);
       O1->SetParentMenu(QStringLiteral("MainM"));
       O1->SetButtonAction(TQRButtonAction::testEcho);
       O1->SetDisplayControl(QStringLiteral("Echo"));
       auto* Sub = W.Add<TQRWebMenu>("SubM", 0, 110, 30, 7);
       // The sub-menu plays two parts: it is an entry of MainM and at the same time the parent
       // that Opt2 names.
       Sub->SetMenuMode(subMenu);
       Sub->SetParentMenu(QStringLiteral("MainM"));
       auto* O2 = W.Add<TQRWebMenuOption>("Opt2", 0, 120, 30, 7);
       O2->SetParentMenu(QStringLiteral("SubM"));
       O2->SetButtonAction(TQRButtonAction::testEcho);
       O2->SetDisplayControl(QStringLiteral("Echo"));
     },
     [](TWebForm&) {
       // One expression for the three entries, so a single answer such as "visible,visible,hidden"
       // shows the state of the whole chain at one moment.
       const String Vis = QStringLiteral("[%1].map(i => getComputedStyle(document.getElementById(i)).visibility).join()");
       const String All = Vis.arg(QStringLiteral("'Opt1','SubM','Opt2'"));
       // The four numbers are left, top, right and bottom, read below as places 0 to 3.
       const String Box = QStringLiteral("(() => { const r = document.getElementById('%1').getBoundingClientRect();"
                                         " return [r.left, r.top, r.right, r.bottom]; })()");
       return QJsonArray{Eval(All), Click("MainM"), Eval(All), Eval(Box.arg("MainM")), Eval(Box.arg("Opt1")),
                         Eval(Box.arg("SubM")), Click("SubM"), Eval(All), Eval(Box.arg("Opt2")), Click("Opt2"),
                         Eval(All), Eval(Text("Echo"))};
     },
     [](TWebForm&, const QJsonArray& R) {
       EXPECT_EQ(R[0].toString(), QStringLiteral("hidden,hidden,hidden"));
       EXPECT_EQ(R[2].toString(), QStringLiteral("visible,visible,hidden"));
       const QJsonArray M = R[3].toArray(), O1 = R[4].toArray(), S = R[5].toArray(), O2 = R[8].toArray();
       // The first entry starts at the menu's left edge and one pixel under its bottom.
       EXPECT_EQ(O1[0].toDouble(), M[0].toDouble());
       EXPECT_EQ(O1[1].toDouble(), M[3].toDouble() + 1);   // below the menu
       EXPECT_GE(S[1].toDouble(), O1[3].toDouble());       // options one under another
       EXPECT_EQ(R[7].toString(), QStringLiteral("visible,visible,visible"));
       EXPECT_EQ(O2[0].toDouble(), S[2].toDouble());        // the sub-menu's option at its right
       EXPECT_EQ(O2[1].toDouble(), S[1].toDouble());
       // Choosing an entry of the sub-menu closes the main menu's entries too, and the echo then
       // tells that the click also did its own work.
       EXPECT_EQ(R[10].toString(), QStringLiteral("hidden,hidden,hidden"));
       EXPECT_EQ(R[11].toString(), QStringLiteral("Opt2 was clicked"));
     }},
    {"drop list shows its items and takes the clicked one",
     [](TWebForm& W) {
       // An item gets the list's name, an "i" and its number from 0 as its id: Dropi0, Dropi1,
       // Dropi2. The second item holds a tag to show that it stays plain text both in the list and
       // after it is chosen.
       auto* D = W.Add<TQRWebDropList>("Drop", 10, 10, 40, 7);
       D->Items()->Add(QStringLiteral("Первый"));
       D->Items()->Add(QStringLiteral("Второй <b>"));
       D->Items()->Add(QStringLiteral("Третий"));
       D->SetCaption(QStringLiteral("Выберите"));
     },
     [](TWebForm&) {
       const String Vis = QStringLiteral("['Dropi0','Dropi1','Dropi2'].map(i => "
                                         "getComputedStyle(document.getElementById(i)).visibility).join()");
       // The last step measures items that are hidden again. That works because a hidden element
       // keeps its place in the layout, which one taken out of display would not.
       return QJsonArray{Eval(Vis), Click("Drop"), Eval(Vis), Click("Dropi1"), Eval(Text("Drop")), Eval(Vis),
                         Eval(QStringLiteral("document.getElementById('Dropi1').getBoundingClientRect().top - "
                                             "document.getElementById('Dropi0').getBoundingClientRect().top"))};
     },
     [](TWebForm& W, const QJsonArray& R) {
       EXPECT_EQ(R[0].toString(), QStringLiteral("hidden,hidden,hidden"));
       EXPECT_EQ(R[2].toString(), QStringLiteral("visible,visible,visible"));
       EXPECT_EQ(R[4].toString(), QStringLiteral("Второй <b>"));
       EXPECT_EQ(R[5].toString(), QStringLiteral("hidden,hidden,hidden"));
       auto* D = dynamic_cast<TControl*>(W.Form->FindComponent(QStringLiteral("Drop")));
       // The items follow one another at the height of the closed list.
       EXPECT_EQ(R[6].toInt(), D->Height());
     }},
    {"check box turns checked and back",
     [](TWebForm& W) {
       auto* C = W.Add<TQRWebCheckBox>("Chk", 10, 10, 40, 7);
       // In this style the two texts themselves are the box: the click swaps one for the other.
       // The ampersand and the tag check that both come through as plain text, the second one from
       // the script.
       C->SetCheckBoxStyle(cbText);
       C->SetChecked(false);
       C->SetText(QStringLiteral("нет & нет"));
       C->SetCheckedText(QStringLiteral("да <да>"));
     },
     [](TWebForm&) {
       // The state is also kept in an attribute of the element, and it must change together with
       // the text.
       const String State = QStringLiteral("document.getElementById('Chk').getAttribute('data-checked')");
       return QJsonArray{Eval(Text("Chk")), Eval(State), Click("Chk"), Eval(Text("Chk")), Eval(State), Click("Chk"),
                         Eval(Text("Chk")), Eval(State)};
     },
     [](TWebForm&, const QJsonArray& R) {
       EXPECT_EQ(R[0].toString(), QStringLiteral("нет & нет"));
       EXPECT_EQ(R[1].toString(), QStringLiteral("unchecked"));
       EXPECT_EQ(R[3].toString(), QStringLiteral("да <да>"));
       EXPECT_EQ(R[4].toString(), QStringLiteral("checked"));
       EXPECT_EQ(R[6].toString(), QStringLiteral("нет & нет"));
       EXPECT_EQ(R[7].toString(), QStringLiteral("unchecked"));
     }},
  };
  // Each case gets a new form, and with it a folder and a message list of its own, so nothing
  // passes from one case to the next.
  for (const TWidgetCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TWebForm W;
    C.Build(W);
    const String File = W.Export(QStringLiteral("form.htm"));
    EXPECT_TRUE(W.Messages.Texts.isEmpty()) << W.Messages.Texts.join(QChar('\n')).toStdString();
    const QJsonArray Steps = C.Steps(W);
    const QJsonObject Page = Drive(File, Steps);
    ExpectNoPageErrors(Page);
    const QJsonArray R = Page[QStringLiteral("steps")].toArray();
    // This leaves the whole test, not only the case, so the cases after a failed one are not run.
    ASSERT_EQ(R.size(), Steps.size());
    C.Check(W, R);
  }
}

// Names of other controls are taken only when they name a control of the
// right class on the first band; colour texts only as "#" and six hex
// digits; the name lists say which piece is wrong and keep the old value.
TEST(WebControls, NamesAndColoursAreChecked)
{
  TWebForm W;
  W.Add<TQRReportFrame>("Content", 0, 40, 100, 50);
  W.Add<TQRWebLabel>("PageLbl", 0, 100, 40, 7);
  W.Add<TQRWebInput>("PageIn", 50, 100, 20, 7);
  W.Add<TQRWebDropList>("Drop", 80, 100, 20, 7);
  auto* B = W.Button("Btn", 0, 0, TQRButtonAction::get);
  struct TRefCase {
    const char* Value;
    const char* Expected;
  };
  // The rows run in order on one button, so each result depends on the one before. "PageLbl" is a
  // label and no frame, so "Content" stays; the empty text clears the property; "Missing" is not
  // taken, and the property stays empty.
  const TRefCase Display[] = {{"Content", "Content"}, {"PageLbl", "Content"}, {"  Content  ", "Content"},
                              {"content", "Content"}, {"", ""},             {"Missing", ""}};
  for (const TRefCase& C : Display) {
    B->SetDisplayControl(QString::fromUtf8(C.Value));
    EXPECT_EQ(B->DisplayControl(), QString::fromUtf8(C.Expected)) << C.Value;
  }
  // A status label must be a label: the frame and the drop list are refused, and the first value
  // stays.
  const TRefCase Status[] = {{"PageLbl", "PageLbl"}, {"Content", "PageLbl"}, {"Drop", "PageLbl"}};
  for (const TRefCase& C : Status) {
    B->SetWebStatusLabel(QString::fromUtf8(C.Value));
    EXPECT_EQ(B->WebStatusLabel(), QString::fromUtf8(C.Expected)) << C.Value;
  }

  // An input list takes inputs and drop lists alike and is kept as it was written, comma included.
  B->SetWebInputName(QStringLiteral("PageIn, Drop"));
  EXPECT_EQ(B->WebInputName(), QStringLiteral("PageIn, Drop"));
  // Names are parted by commas, blanks or both, and no empty names come out of doubled or outer
  // blanks.
  EXPECT_EQ(QRWebSplitNames(B->WebInputName()), (QStringList{QStringLiteral("PageIn"), QStringLiteral("Drop")}));
  EXPECT_EQ(QRWebSplitNames(QStringLiteral(" PageIn  Drop ")), (QStringList{QStringLiteral("PageIn"), QStringLiteral("Drop")}));
  // One wrong name refuses the whole list, so the right "PageIn" in it changes nothing either.
  B->SetWebInputName(QStringLiteral("PageIn PageLbl"));
  EXPECT_EQ(B->WebInputName(), QStringLiteral("PageIn, Drop"));
  auto* Tabs = W.Add<TQRWebTabs>("Tabs", 150, 0, 10, 5);
  Tabs->SetTabButtons(QStringLiteral("Btn Content"));
  EXPECT_TRUE(Tabs->TabButtons().isEmpty());
  // Just two messages, though more values were refused above: only the name lists report, and the
  // setters for a single name refuse without a word.
  EXPECT_EQ(W.Messages.Texts, (QStringList{QStringLiteral("'PageLbl' is not a WebInput or Dropdown control name"),
                                           QStringLiteral("'Content' is not a TQRWebButton control name")}));

  struct TColourCase {
    const char* Text;
    bool Taken;
    TColor Colour;
  };
  // The text has red first, while a TColor has red in its lowest byte, so "#a0b1c2" becomes
  // 0xC2B1A0. The refused ones are a digit short, without the "#", with letters that are not hex,
  // and with a blank at the end.
  const TColourCase Colours[] = {{"#a0b1c2", true, TColor(0xC2B1A0)}, {"#FF0000", true, TColor(0x0000FF)},
                                 {"#A0B1C", false, 0},                 {"A0B1C2F", false, 0},
                                 {"#GG0000", false, 0},                {"#A0B1C2 ", false, 0}};
  for (const TColourCase& C : Colours) {
    // A new label for each row, so that a refused text shows as the default white and not as the
    // colour of the row before. It is deleted at the end because the next one takes the same name
    // under the same owner.
    auto* L = W.Add<TQRWebLabel>("Colour", 0, 200, 10, 5);
    L->SetQRWebColor(QString::fromLatin1(C.Text));
    EXPECT_EQ(L->QRWebColor(), C.Taken ? QString::fromLatin1(C.Text) : QStringLiteral("#FFFFFF")) << C.Text;
    EXPECT_EQ(L->Color(), C.Taken ? C.Colour : TColor(0xFFFFFF)) << C.Text;
    delete L;
  }
}

// The controls read from a form description come back with every published
// value, and are written again to the same text.
TEST(WebControls, FormDescriptionRoundTrip)
{
  // Here the report must own the controls, or they would not be written with it.
  TWebForm W(true);
  W.Add<TQRReportFrame>("Content", 0, 40, 100, 50)->SetAutoLoad(true);
  // Looked up again because the setter called on the line before gives nothing back to keep.
  auto* Frame = dynamic_cast<TQRReportFrame*>(W.Report->FindComponent(QStringLiteral("Content")));
  Frame->SetRequestURL(QStringLiteral("data.htm"));
  Frame->SetBorderStyle(b_dashed);
  Frame->SetBorderPixelWidth(3);
  Frame->SetWebCursor(TWebCursors::not_allowed);
  Frame->WebStyle()->Add(QStringLiteral("color: red"));
  W.Add<TQRWebLabel>("PageLbl", 0, 100, 40, 7)->SetQRWebColor(QStringLiteral("#123456"));
  auto* B = W.Button("Next", 0, 0, TQRButtonAction::next);
  B->SetWebPageLabel(QStringLiteral("PageLbl"));
  B->SetURLUpImage(QStringLiteral("up image.png"));
  B->SetFlashColor(TColor(0x00FF00));
  auto* D = W.Add<TQRWebDropList>("Drop", 80, 100, 20, 7);
  D->Items()->Add(QStringLiteral("Первый"));
  D->Items()->Add(QStringLiteral("Второй"));
  auto* S = W.Add<TQRWebSplitter>("Split", 0, 120, 100, 3);
  S->SetActionMode(TQRWebSplitterAction::drag);
  S->SetDirection(LeftRight);
  S->SetPositionMax(300);
  S->SetQRWebColor(QStringLiteral("#C0C0C0"));
  auto* X = W.Add<TQRWebCrossTab>("Cross", 150, 0, 10, 5);
  X->SetContentFrame(QStringLiteral("Content"));
  X->SetRowField(QStringLiteral("F_item"));
  X->SetDoRowTotals(true);
  X->SetHeadingColor(clNavy);
  auto* C = W.Add<TQRWebCheckBox>("Chk", 0, 150, 30, 7);
  C->SetCheckBoxStyle(cbImage);
  C->SetURLCheckedImage(QStringLiteral("on.png"));
  auto* Cv = W.Add<TQRWebCanvas>("Paint", 50, 150, 30, 30);
  Cv->RenderCode()->Add(QStringLiteral("function PaintDraw(){}"));
  W.Add<TQRWebData>("Clock", 100, 150, 30, 7)->SetDataType(wLongDate);
  W.Report->SetName(QStringLiteral("WebForm"));

  const String Text = WriteComponentToText(W.Report);
  // Enumerations must go out by name and not by number, and these names are part of the stored
  // format: renaming one in the code would change what forms are written and read with.
  for (const char* Piece : {"ButtonAction = next", "WebCursor = not_allowed", "BorderStyle = b_dashed",
                            "ActionMode = drag", "Direction = LeftRight", "CheckBoxStyle = cbImage",
                            "DataType = wLongDate", "QRWebColor = '#123456'", "AutoLoad = True"})
    EXPECT_TRUE(Text.contains(QString::fromLatin1(Piece))) << Piece << "\n" << Text.toStdString();

  auto Copy = std::make_unique<TQRReport>(nullptr);
  // The copy starts as an empty report without an owner; the reading creates the controls inside
  // it.
  ReadComponentFromText(Text, Copy.get());
  // Equal texts show that nothing was lost, doubled or changed on the way. They would also be
  // equal if a property were never written at all, so the values set above are read back one by
  // one below.
  EXPECT_EQ(WriteComponentToText(Copy.get()), Text);
  auto* RB = dynamic_cast<TQRWebButton*>(Copy->FindComponent(QStringLiteral("Next")));
  ASSERT_NE(RB, nullptr);
  EXPECT_EQ(RB->ButtonAction(), TQRButtonAction::next);
  EXPECT_EQ(RB->WebPageLabel(), QStringLiteral("PageLbl"));
  EXPECT_EQ(RB->URLUpImage(), QStringLiteral("up image.png"));
  EXPECT_EQ(RB->FlashColor(), TColor(0x00FF00));
  // Not set above: the default for a button must survive the reading as well.
  EXPECT_EQ(RB->Alignment(), taCenter);
  auto* RD = dynamic_cast<TQRWebDropList*>(Copy->FindComponent(QStringLiteral("Drop")));
  ASSERT_NE(RD, nullptr);
  EXPECT_EQ(RD->Items()->Text(), D->Items()->Text());
  auto* RS = dynamic_cast<TQRWebSplitter*>(Copy->FindComponent(QStringLiteral("Split")));
  ASSERT_NE(RS, nullptr);
  EXPECT_EQ(RS->PositionMax(), 300);
  // The colour text also sets the brush. The text is read in at one place, and the painted colour
  // must follow from it.
  EXPECT_EQ(RS->Brush()->Color(), TColor(0xC0C0C0));
  auto* RF = dynamic_cast<TQRReportFrame*>(Copy->FindComponent(QStringLiteral("Content")));
  ASSERT_NE(RF, nullptr);
  EXPECT_EQ(RF->BorderPixelWidth(), 3);
  EXPECT_EQ(RF->WebStyle()->Text(), Frame->WebStyle()->Text());
  auto* RX = dynamic_cast<TQRWebCrossTab*>(Copy->FindComponent(QStringLiteral("Cross")));
  ASSERT_NE(RX, nullptr);
  EXPECT_EQ(RX->HeadingColor(), clNavy);
  // Also a default; it is the table id that the cross table test looks for in the page.
  EXPECT_EQ(RX->DisplayTablename(), QStringLiteral("table1"));
  EXPECT_EQ(RX->ContentFrame(), QStringLiteral("Content"));
  auto* RC = dynamic_cast<TQRWebCanvas*>(Copy->FindComponent(QStringLiteral("Paint")));
  ASSERT_NE(RC, nullptr);
  EXPECT_EQ(RC->RenderCode()->Text(), Cv->RenderCode()->Text());
}

// What the page gets for single controls: escaped texts, border widths,
// rounded corners (the control itself unchanged), drop-list items, the
// canvas's default drawing, a marker splitter without script, and the
// export's messages for controls that lack names; every page without a
// script error and with clean markup.
TEST(WebControls, ElementsAndExportMessages)
{
  TWebForm W;
  auto* L = W.Add<TQRWebLabel>("Lbl", 0, 0, 40, 7);
  L->SetCaption(QStringLiteral("a <b & \"c\""));
  L->SetBorderStyle(b_solid);
  L->SetBorderWidth(b_medium);
  // The radius of 3 goes into the page as 5px, and the control's own value is checked afterwards
  // to be still 3.
  L->SetRoundedCorners(true);
  L->SetCornerRadius(3);
  auto* H = W.Add<TQRWebLabel>("Raw", 50, 0, 40, 7);
  H->SetCaption(QStringLiteral("<i>курсив</i>"));
  // With this set the caption goes into the page as it is; without it the same text would be
  // escaped like the one above.
  H->SetCaptionIsHtml(true);
  H->SetBorderPixelWidth(2);
  auto* D = W.Add<TQRWebDropList>("Drop", 0, 20, 40, 7);
  for (const char* Item : {"один", "два", "три"})
    D->Items()->Add(QString::fromUtf8(Item));
  // From here on some controls are left unfinished on purpose: this list has no items, Cross no
  // frames, Lazy no address and Getter no frame to show its answer in. The messages they cause are
  // compared below.
  W.Add<TQRWebDropList>("Empty", 100, 20, 40, 7);
  W.Add<TQRWebCanvas>("Paint", 0, 60, 60, 30);
  W.Add<TQRWebSplitter>("Mark", 0, 100, 100, 3)->SetText(QStringLiteral("<метка>"));
  W.Add<TQRWebInput>("In", 0, 110, 40, 7)->SetInitialValue(QStringLiteral("\"quoted\" <x>"));
  W.Add<TQRWebCrossTab>("Cross", 150, 0, 10, 5);
  auto* F = W.Add<TQRReportFrame>("Lazy", 0, 130, 40, 30);
  F->SetAutoLoad(true);
  auto* G = W.Button("Getter", 60, 130, TQRButtonAction::get);
  G->SetRequestURL(QStringLiteral("x.htm"));
  W.Add<TQRWebCheckBox>("Box", 100, 130, 40, 7)->SetChecked(true);

  const String File = W.Export(QStringLiteral("form.htm"));
  QFile Bytes(File);
  ASSERT_TRUE(Bytes.open(QIODevice::ReadOnly));
  const String Page = String::fromUtf8(Bytes.readAll());
  // Blanks, the angle bracket and the ampersand are escaped, while quotes may stand as they are in
  // the text of an element. In an attribute they would end the value, so the input's value checked
  // below has them escaped too.
  EXPECT_TRUE(Page.contains(QStringLiteral(">a&nbsp;&lt;b&nbsp;&amp;&nbsp;\"c\"</DIV>")));
  EXPECT_TRUE(Page.contains(QStringLiteral("border-style:solid;border-color:#000000;border-width:medium;")));
  EXPECT_TRUE(Page.contains(QStringLiteral("border-width:2px;")));
  EXPECT_TRUE(Page.contains(QStringLiteral("><i>курсив</i></DIV>")));
  EXPECT_TRUE(Page.contains(QStringLiteral("#Lbl{position: relative;")));
  EXPECT_TRUE(Page.contains(QStringLiteral("border-radius: 5px;}")));
  EXPECT_EQ(L->CornerRadius(), 3);
  // The search text has no closing quote, so it finds the list itself and its three items.
  EXPECT_EQ(Page.count(QStringLiteral("<DIV ID=\"Drop")), 4);
  EXPECT_TRUE(Page.contains(QStringLiteral("value=\"&quot;quoted&quot; &lt;x&gt;\"")));
  // The style follows the class directly, so the marker carries no click handler, and the next
  // check finds no function for one.
  EXPECT_TRUE(Page.contains(QStringLiteral("<DIV ID=\"Mark\" class=\"qrcontrol\" style=")));
  EXPECT_FALSE(Page.contains(QStringLiteral("function MarkClick")));
  EXPECT_TRUE(Page.contains(QStringLiteral(">&lt;метка&gt;</DIV>")));
  EXPECT_FALSE(Page.contains(QStringLiteral("qrhilitor.js")));
  // The drawing shown in place of the code goes only into the page; the control must not keep it,
  // or it would be saved with the form.
  EXPECT_EQ(dynamic_cast<TQRWebCanvas*>(W.Form->FindComponent(QStringLiteral("Paint")))->RenderCode()->Count(), 0);
  // The comparison includes the order, which is that in which the controls were added.
  EXPECT_EQ(W.Messages.Texts,
            (QStringList{QStringLiteral("Warning : Empty has no items."),
                         QStringLiteral("Cross has frames and/or input not specified. No code written."),
                         QStringLiteral("Lazy is AutoLoad but has no RequestURL. No code generated."),
                         QStringLiteral("Getter has no DisplayControl. No code generated.")}));
  ExpectCleanPage(File);

  // Looks through a strip of 30 by 8 pixels, four bytes each in the order red, green, blue,
  // opacity, for one clearly red pixel. Limits are used and not an exact colour, since the edges
  // of letters are blended.
  const QJsonObject Probed = Drive(File, {Eval(QStringLiteral("(() => { const c = document.getElementById('Paint')"
                                                              ".getContext('2d').getImageData(15, 8, 30, 8).data;"
                                                              " for (let i = 0; i < c.length; i += 4)"
                                                              " if (c[i] > 150 && c[i + 1] < 40 && c[i + 3] > 100)"
                                                              " return true; return false; })()")),
                                          Click("Getter"), Click("Lbl"), Click("Box")});
  // The three clicks have no answers to check; they are there so that a handler calling a function
  // that was not written would show up as a script error.
  ExpectNoPageErrors(Probed);
  EXPECT_TRUE(Probed[QStringLiteral("steps")].toArray()[0].toBool());   // "This control needs code" in dark red
}

// A web form written one file per page: every page file carries the
// controls of its own page, its own scripts once and the highlighter; the
// search runs in the second page's file over its own rows.
TEST(WebControls, PageFilesCarryTheirOwnScripts)
{
  // No TWebForm here, so the test collects the messages itself; it must be set before the export
  // starts.
  TMessages Messages;
  QTemporaryDir Dir;
  const int Pages = ExportData(
    QDir(Dir.path()),
    [](TComponent& Owner, TQRBand* Band) {
      // Takes and gives back the pointer in its own class, so the caller can go on with setters
      // that only that class has.
      auto Put = [&](auto* C, const char* Name, Extended L, Extended W) {
        C->SetName(QString::fromLatin1(Name));
        C->SetParent(Band);
        C->Size()->SetLeft(L);
        C->Size()->SetTop(2);
        C->Size()->SetWidth(W);
        C->Size()->SetHeight(7);
        return C;
      };
      Put(new TQRWebLabel(&Owner), "FindLbl", 0, 50);
      Put(new TQRWebInput(&Owner), "FindIn", 55, 40);
      Put(new TQRWebButton(&Owner), "FindBtn", 100, 20);
      // Placed last, after the label, the input and the button it names.
      auto* F = Put(new TQRWebFinder(&Owner), "Finder", 125, 10);
      F->SetSearchButton(QStringLiteral("FindBtn"));
      F->SetSearchInput(QStringLiteral("FindIn"));
      F->SetSearchLabel(QStringLiteral("FindLbl"));
    },
    true);
  ASSERT_EQ(Pages, 3);
  EXPECT_TRUE(Messages.Texts.isEmpty()) << Messages.Texts.join(QChar('\n')).toStdString();
  EXPECT_TRUE(QFile::exists(Dir.filePath(QStringLiteral("qrhilitor.js"))));
  for (int N = 1; N <= Pages; ++N) {
    SCOPED_TRACE(N);
    const String File = Dir.filePath(QStringLiteral("data%1.html").arg(N));
    QFile F(File);
    ASSERT_TRUE(F.open(QIODevice::ReadOnly));
    const String Text = String::fromUtf8(F.readAll());
    // Exactly once in each file: none would leave the page dead, and two would mean that the
    // scripts of an earlier page had been carried along.
    EXPECT_EQ(Text.count(QStringLiteral("function FindBtnClick(){")), 1);
    EXPECT_EQ(Text.count(QStringLiteral("function formLoaded(){")), 1);
    EXPECT_EQ(Text.count(QStringLiteral("src=\"qrhilitor.js\"")), 1);
    EXPECT_EQ(Text.count(QStringLiteral("<DIV ID=\"FindBtn\"")), 1);
    ExpectCleanPage(File);
  }
  // The text is typed in small letters and the hits read "Изделие B", so the search does not mind
  // the case and the marked text keeps its own.
  const QJsonObject Page = Drive(Dir.filePath(QStringLiteral("data2.html")),
                                 {Type("FindIn", QStringLiteral("изделие b")), Click("FindBtn"), Eval(Text("FindLbl")),
                                  Eval(QStringLiteral("document.querySelectorAll('em.qrhit').length")),
                                  Eval(QStringLiteral("[...document.querySelectorAll('em.qrhit')].every(e => "
                                                      "e.textContent.replace(/\\u00a0/g,' ')=='Изделие B')"))});
  ExpectNoPageErrors(Page);
  const QJsonArray R = Page[QStringLiteral("steps")].toArray();
  ASSERT_EQ(R.size(), 5);
  // How many rows fit on page 2 is not fixed here, so the count is only held between bounds: more
  // than 5, and fewer than the 30 of the whole report. The label must then show the same number.
  const int Hits = R[3].toInt();
  EXPECT_GT(Hits, 5);
  EXPECT_LT(Hits, DataRows / 3);   // this page's rows only
  EXPECT_EQ(R[2].toString(), QStringLiteral("found %1").arg(Hits));
  EXPECT_TRUE(R[4].toBool());
}

// A frame that loads the output report by itself, an index of its item
// texts that scrolls the frame to the clicked entry, the page extractor
// that copies one page into another frame, and the clock label.
TEST(WebControls, IndexExtractorAndClockOverASelfLoadingFrame)
{
  TWebForm W;
  ASSERT_EQ(ExportData(QDir(W.Dir.path())), 3);
  auto* Content = W.Add<TQRReportFrame>("Content", 0, 40, 120, 110);
  // Loads the report when the page opens, without a button; this is why the steps begin with a
  // wait and not with a click.
  Content->SetAutoLoad(true);
  Content->SetRequestURL(QStringLiteral("data.htm"));
  W.Add<TQRReportFrame>("Idx", 125, 40, 60, 50);
  W.Add<TQRReportFrame>("One", 125, 95, 60, 100);
  W.Add<TQRWebLabel>("PgLbl", 0, 20, 40, 7);
  W.Add<TQRWebInput>("PgIn", 45, 20, 20, 7);
  W.Button("IdxBtn", 0, 0, TQRButtonAction::null);
  W.Button("PgBtn", 25, 0, TQRButtonAction::null);
  W.Add<TQRWebData>("Clock", 50, 0, 40, 7)->SetDataType(wShortDate);
  auto* I = W.Add<TQRWebIndex>("Index", 150, 0, 10, 5);
  I->SetIndexButton(QStringLiteral("IdxBtn"));
  I->SetContentFrame(QStringLiteral("Content"));
  I->SetIndexFrame(QStringLiteral("Idx"));
  // The quantity is different in each row, so an entry points to one place in the report only.
  I->SetIndexControl(QStringLiteral("F_qty"));
  auto* E = W.Add<TQRWebPageExtractor>("Pager", 165, 0, 10, 5);
  E->SetContentFrame(QStringLiteral("Content"));
  E->SetDisplayFrame(QStringLiteral("One"));
  E->SetSelectButton(QStringLiteral("PgBtn"));
  E->SetPageInput(QStringLiteral("PgIn"));
  E->SetPageLabel(QStringLiteral("PgLbl"));
  const String File = W.Export(QStringLiteral("form.htm"));
  EXPECT_TRUE(W.Messages.Texts.isEmpty()) << W.Messages.Texts.join(QChar('\n')).toStdString();

  // Gives the tops of all the elements copied into the second frame, to see where the page was
  // laid.
  const String Tops = QStringLiteral("[...document.querySelectorAll('#One div')].map(d => parseInt(d.style.top))");
  // A click target beginning with "css:" is a selector and not an id, since the index entries are
  // reached by their place. The third entry is the text "11", and place 8 finds the same quantity
  // in the loaded report for comparison.
  const QJsonObject Page = Drive(
    File, {Wait(QStringLiteral("document.querySelectorAll('#Content .pagemarker').length==3")),
           Eval(StyleOf("Content", "visibility")), Click("IdxBtn"),
           Eval(QStringLiteral("[...document.querySelectorAll('#Idx div')].map(d => d.textContent.replace(/\\u00a0/g,' ').trim())")),
           Eval(Text("Idx")), Click("css:#Idx div:nth-child(3)"),
           Eval(QStringLiteral("getComputedStyle(document.querySelector('#Idx div:nth-child(3)')).backgroundColor")),
           Eval(QStringLiteral("document.getElementById('Content').scrollTop")),
           Eval(QStringLiteral("parseInt([...document.querySelectorAll('#Content > div')].find(d => d.id.startsWith('F_qty') && "
                               "d.textContent.trim() == '11').style.top)")),
           Type("PgIn", QStringLiteral("2")), Click("PgBtn"), Eval(Text("PgLbl")), Eval(Tops),
           Eval(QStringLiteral("document.querySelectorAll('#Content div').length")), Eval(Text("Clock")),
           Eval(QStringLiteral("(() => { const d = new Date(); return d.getDate() + '/' + (d.getMonth() + 1) + '/' + "
                               "d.getFullYear(); })()"))});
  ExpectNoPageErrors(Page);
  const QJsonArray R = Page[QStringLiteral("steps")].toArray();
  ASSERT_EQ(R.size(), 16);
  ASSERT_TRUE(R[0].toBool());
  // The self-loaded frame is hidden, but its elements are in the page, so the index and the
  // extractor can read them all the same.
  EXPECT_EQ(R[1].toString(), QStringLiteral("hidden"));
  // The quantities 1..90 sorted as texts: "1", "10", "11", ...
  const QJsonArray Entries = R[3].toArray();
  ASSERT_EQ(Entries.size(), DataRows);
  EXPECT_EQ(Entries[0].toString(), QStringLiteral("1"));
  EXPECT_EQ(Entries[2].toString(), QStringLiteral("11"));
  // The closing line counts the entries but is no entry itself: the list above has just the 90.
  EXPECT_TRUE(R[4].toString().endsWith(QStringLiteral("Done index. %1").arg(DataRows)));
  EXPECT_EQ(R[6].toString(), QStringLiteral("rgb(240, 192, 192)"));
  // The frame stops 25 pixels before the chosen text, so the text is not pressed against the upper
  // edge.
  EXPECT_EQ(R[7].toInt(), R[8].toInt() - 25);
  EXPECT_EQ(R[11].toString(), QStringLiteral("Page 2"));
  const QJsonArray Copied = R[12].toArray();
  // More than 30 texts at three to a row means more than ten rows, and fewer than the loaded frame
  // holds means that not the whole report was copied.
  EXPECT_GT(Copied.size(), 30);
  EXPECT_LT(Copied.size(), R[13].toInt());
  for (const auto& T : Copied) {
    // The copies are placed from the top of their new frame, within 0 to 1122, and not at the
    // place page 2 has in the long report.
    EXPECT_GE(T.toInt(), 0);
    EXPECT_LT(T.toInt(), 1123);
  }
  // The expected date is made in the same browser, as day, month and year without leading zeros,
  // so the clock and time zone of the test program play no part.
  EXPECT_EQ(R[14].toString(), R[15].toString());
}
