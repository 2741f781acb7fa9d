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

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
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

// An export that fails after it wrote pictures beside its file (a record
// that cannot be read, the disk full) removes them again: nothing of it
// stays, whether it was to be one file or a file per page.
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
    bool PicturesWritten = false;
    Summary->BeforePrint = [&](TQRCustomBand*, bool&) {
      PicturesWritten = !QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty();
      throw Exception(QStringLiteral("Запись не читается"));
    };
    EXPECT_THROW(Rig.Export<TQRGHTMLDocumentFilter>(Path, MultiPage), Exception);
    EXPECT_TRUE(PicturesWritten) << "the failure came after the pictures";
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

// Every name in a folder, hidden ones too.
QStringList Entries(const String& Dir)
{
  QStringList Names = QDir(Dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  Names.sort();
  return Names;
}

void Clear(const String& Dir)
{
  for (const String& Name : Entries(Dir))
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
  const bool Ended = Child.waitForFinished(120000);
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
      EXPECT_EQ(Error, QStringLiteral("Файл «%1» не сохранён: на диске не осталось места.").arg(Path));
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
    // Every file of a set is placed by renameat2, its list takes its name
    // by rename before: killed at the second file placed.
    const TChildRun Run = RunChild(Kind, Path, Work.path(),
                                   {QStringLiteral("strace"), QStringLiteral("-f"), QStringLiteral("-qq"),
                                    QStringLiteral("-o"), QStringLiteral("/dev/null"), QStringLiteral("-e"),
                                    QStringLiteral("trace=renameat2"), QStringLiteral("-e"),
                                    QStringLiteral("inject=renameat2:signal=KILL:when=2")});
    EXPECT_FALSE(Run.Out.contains(QStringLiteral("SAVED")) || Run.Out.contains(QStringLiteral("REFUSED")))
        << "killed before the end: " << Run.Out.toStdString();
    EXPECT_EQ(Bytes(Path), OldBytes) << "the old file intact";
    QStringList Placed;
    for (const String& Name : Entries(Old.Dir.path()))
      if (Name != ChosenFile && !Name.startsWith(QStringLiteral(".velmora-")))
        Placed << Name;
    EXPECT_FALSE(Placed.isEmpty()) << "the kill came after a file took its name: "
                                   << Entries(Old.Dir.path()).join(QLatin1Char(' ')).toStdString();
    RemoveStaleTempFiles(Old.Dir.path());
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
      EXPECT_EQ(Error, QStringLiteral("Файл «%1» не сохранён: %2.").arg(Path, QString::fromUtf8(Cause.Text)));
      EXPECT_EQ(FolderState(Dir), Before) << "nothing changed, nothing left";
    }
  }
}

namespace {

// The files of a folder (hidden ones too) and their bytes.
std::map<String, QByteArray> FolderFiles(const String& Dir)
{
  std::map<String, QByteArray> Files;
  for (const String& Name : Entries(Dir))
    Files[Name] = Bytes(Dir + QChar('/') + Name);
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
// again, each tidying the folder. Neither takes the other's temporary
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
  Integer Saves = 0, WhileTempsOfA = 0;
  while (!A.waitForFinished(50)) {
    const bool TempsOfA = Entries(Dir.path()).filter(QStringLiteral(".tmp")).size() > 0;
    const String Error = SaveError(Picture, Dir.filePath(QStringLiteral("x.png")));
    EXPECT_TRUE(Error.isEmpty()) << Error.toStdString();
    ++Saves;
    WhileTempsOfA += TempsOfA ? 1 : 0;
  }
  const String Out = String::fromUtf8(A.readAll());
  EXPECT_TRUE(Out.contains(QStringLiteral("SAVED"))) << Out.toStdString();
  EXPECT_GT(WhileTempsOfA, 0) << "the pictures were saved while A's pages waited under temporary names";
  const QStringList Html = QDir(Dir.path()).entryList({QStringLiteral("r*.html")}, QDir::Files);
  EXPECT_GT(Html.size(), 50);
  for (Integer N = 1; N <= Html.size(); ++N)
    EXPECT_TRUE(Html.contains(QStringLiteral("r%1.html").arg(N))) << N;
  QStringList Left = Entries(Dir.path());
  Left.removeIf([](const String& E) { return E.endsWith(QStringLiteral(".html")); });
  EXPECT_EQ(Left, (QStringList{QStringLiteral("r_Logo.jpg"), QStringLiteral("x.png")})) << Saves << " saves of B";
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
// refused naming the chosen file; what it leaves is what a save leaves.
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
      EXPECT_EQ(Entries(Old.Dir.path()), Old.Clean.Names) << "save " << Save;
    }
  }
}

// A save killed at a random moment of its run, the write of its data as
// much as its renames: the chosen file is the old one or the whole new
// one, and the next save into the folder leaves what a save leaves.
TEST_F(ChosenNameSet, AKillAtARandomMomentKeepsTheOldFileOrTheWholeNew)
{
  RegisterQRExportFilters();
  QTemporaryDir Work;
  std::mt19937 Rng(std::random_device{}());
  Integer MidWrite = 0;
  for (const TSaveKind& Kind : SaveKinds(Work.path())) {
    SCOPED_TRACE(Kind.Name);
    const TOldFile Old(Kind);
    QElapsedTimer Clock;
    Clock.start();
    ASSERT_TRUE(RunChild(Kind, Old.Path, Work.path(), {}).Out.contains(QStringLiteral("SAVED")));
    const qint64 Whole = Clock.elapsed();
    const QByteArray New = Bytes(Old.Path);
    for (int Kill = 0; Kill < 4; ++Kill) {
      Clear(Old.Dir.path());
      Plant(Old.Path, OldBytes, 0644);
      const int At = std::uniform_int_distribution<int>(int(Whole / 4), int(Whole))(Rng);
      SCOPED_TRACE("killed at " + std::to_string(At) + " ms of " + std::to_string(Whole));
      QProcess Child;
      QStringList Command = PrepareChild(Child, Kind, Old.Path, Work.path());
      Child.start(Command.takeFirst(), Command);
      ASSERT_TRUE(Child.waitForStarted());
      if (!Child.waitForFinished(At)) {
        Child.kill();
        Child.waitForFinished();
        ++MidWrite;
      }
      const QByteArray Now = Bytes(Old.Path);
      EXPECT_TRUE(Now == OldBytes || Now.size() == New.size()) << "old or whole: " << Now.size();
      const String Error = SaveError(Kind, Old.Path);
      EXPECT_TRUE(Error.isEmpty()) << Error.toStdString();
      EXPECT_EQ(Entries(Old.Dir.path()), Old.Clean.Names) << "the next save leaves what a save leaves";
    }
  }
  EXPECT_GT(MidWrite, 0) << "some kills came while the save ran";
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
                                      QStringLiteral("trace=rename,renameat2"), QStringLiteral("-e"),
                                      QStringLiteral("inject=rename,renameat2:delay_exit=20000")} +
                          PrepareChild(Child, Pages, Path, Work.path());
    Child.setChildProcessModifier([] { ::setpgid(0, 0); });
    Child.setProcessChannelMode(QProcess::MergedChannels);
    Child.start(Command.takeFirst(), Command);
    ASSERT_TRUE(Child.waitForStarted());
    if (Kill) {
      // The list of the set is there once placing begins.
      QElapsedTimer Clock;
      Clock.start();
      while (Child.state() == QProcess::Running && Clock.elapsed() < 60000 &&
             Entries(Dir.path()).filter(QStringLiteral(".set")).isEmpty())
        ::usleep(1000);
      ::usleep(useconds_t(std::uniform_int_distribution<int>(0, 300)(Rng)) * 1000);
      if (Child.state() == QProcess::Running) {
        ::kill(-pid_t(Child.processId()), SIGKILL);
        ++KilledPlacing;
      }
    }
    ASSERT_TRUE(Child.waitForFinished(120000));
    const String Out = String::fromUtf8(Child.readAll());
    // The killed save's lock goes with its process; its tidying follows.
    for (int Try = 0; Try < 200 && !Entries(Dir.path()).filter(QStringLiteral(".velmora-")).isEmpty(); ++Try) {
      RemoveStaleTempFiles(Dir.path());
      ::usleep(10000);
    }
    if (!Kill) {
      EXPECT_TRUE(Out.contains(QStringLiteral("SAVED"))) << Out.toStdString();
    }
    EXPECT_EQ(FolderFiles(Dir.path()), Clean[R]) << "the round's set whole, nothing of another: "
                                                  << Entries(Dir.path()).join(QLatin1Char(' ')).toStdString();
  }
  QFile(Work.filePath(QStringLiteral("stop"))).open(QIODevice::WriteOnly);
  ASSERT_TRUE(Reader.waitForFinished(60000));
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
