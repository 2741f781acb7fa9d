// SafeSaveTest.cpp: every kind of file the program saves reaches the disk
// before it takes the old file's name, and the folder after, as strace sees
// the system calls of a child run of this program.
#include "report/export/QRExportFilters.h"
#include "report/export/QRNewXLSXFilt.h"
#include "report/export/QRPDFFilt.h"

#include "gridlib/memtable/MemTableEh.h"
#include "platform/gui/Graphics.h"
#include "platform/rtl/Classes.h"
#include "tests/platform/gui/GuiTestSupport.h"
#include "tests/report/export/ExportReportRig.h"
#include "tests/support/ProgramWait.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>

namespace {

const char* const SaveDirVariable = "VELMORA_SAFE_SAVE_DIR";

// One file of each kind into Dir; run twice, so that the second run replaces.
void SaveOneOfEachKind(const QString& Dir)
{
  auto Table = std::make_unique<TMemTableEh>(nullptr);
  Table->FieldDefs()->Add(QStringLiteral("id"), ftInteger);
  Table->FieldDefs()->Add(QStringLiteral("name"), ftWideString, 20);
  Table->CreateDataSet();
  Table->Append();
  Table->FieldByName(QStringLiteral("id"))->SetAsInteger(1);
  Table->FieldByName(QStringLiteral("name"))->SetAsString(QStringLiteral("Винт"));
  Table->Post();
  Table->SaveToFile(Dir + QStringLiteral("/table.bin"));

  TStringList Style;
  Style.Add(QStringLiteral("Windows"));
  Style.SaveToFile(Dir + QStringLiteral("/t_style.txt"));

  TExportReportRig Rig(QStringLiteral("select 1 as n"));
  Rig.Field(10, 30, "n");
  TQRPDFDocumentFilter Pdf(Dir + QStringLiteral("/report.pdf"));
  Rig.Report->ExportToFilter(&Pdf);
  TQRXLSXDocumentFilter Xlsx(Dir + QStringLiteral("/report.xlsx"));
  Rig.Report->ExportToFilter(&Xlsx);
  Rig.Report->Prepare();
  Rig.Report->QRPrinter()->PageList()->SaveToFile(Dir + QStringLiteral("/report.qrp"));
}

struct TSaveSeen {
  bool Synced = false;      // the new file's data flushed
  bool Renamed = false;     // then given the name
  bool FolderSynced = false;
};

// Follows the trace: which descriptor is which file, the flushes, the renames.
std::map<QString, TSaveSeen> ReadTrace(const QString& Log, const QString& Dir)
{
  static const QRegularExpression Open(QString::fromLatin1(R"re(^\d+\s+openat\(AT_FDCWD, "([^"]+)", ([^,)]+).*= (\d+)$)re"));
  static const QRegularExpression Sync(QString::fromLatin1(R"re(^\d+\s+f(?:data)?sync\((\d+)\)\s+= 0$)re"));
  // Names are given in the folder's descriptor or from the working folder.
  static const QRegularExpression Rename(QString::fromLatin1(R"re(^\d+\s+rename(?:at2?)?\((?:(AT_FDCWD|\d+), )?"([^"]+)", (?:(AT_FDCWD|\d+), )?"([^"]+)".*= 0$)re"));
  // A file made without a name takes its temporary one by a link.
  static const QRegularExpression Link(QString::fromLatin1(R"re(^\d+\s+linkat\(AT_FDCWD, "/proc/self/fd/(\d+)", (AT_FDCWD|\d+), "([^"]+)".*= 0$)re"));
  std::map<QString, QString> FdPath;     // descriptor → path, while open
  std::map<QString, bool> FdSynced;      // nameless file's descriptor → flushed
  std::map<QString, bool> TempSynced;    // temporary file → flushed
  std::map<QString, TSaveSeen> Seen;     // final name → what happened
  QString PendingFolder;                 // a rename waiting for its folder's flush
  const auto In = [&](const QString& Dir, const QString& Name) {
    return Dir.isEmpty() || Dir == QStringLiteral("AT_FDCWD") ? Name : FdPath[Dir] + QLatin1Char('/') + Name;
  };
  QFile F(Log);
  if (!F.open(QIODevice::ReadOnly))
    return Seen;
  for (const QString& L : QString::fromUtf8(F.readAll()).split(QLatin1Char('\n'))) {
    if (auto M = Open.match(L); M.hasMatch()) {
      const bool Nameless = M.captured(2).contains(QStringLiteral("O_TMPFILE"));
      FdPath[M.captured(3)] = Nameless ? QString() : M.captured(1);
      FdSynced[M.captured(3)] = false;
    } else if (auto M = Link.match(L); M.hasMatch()) {
      TempSynced[In(M.captured(2), M.captured(3))] = FdSynced[M.captured(1)];
    } else if (auto M = Sync.match(L); M.hasMatch()) {
      FdSynced[M.captured(1)] = true;
      const QString Path = FdPath[M.captured(1)];
      if (Path.endsWith(QStringLiteral(".tmp")))
        TempSynced[Path] = true;
      if (Path == Dir)
        for (auto& [Name, S] : Seen)
          if (S.Renamed)
            S.FolderSynced = true;
    } else if (auto M = Rename.match(L); M.hasMatch()) {
      TSaveSeen& S = Seen[In(M.captured(3), M.captured(4))];
      S.Synced = TempSynced[In(M.captured(1), M.captured(2))];
      S.Renamed = true;
      S.FolderSynced = false;
    }
  }
  return Seen;
}

} // namespace

// The child's part: does nothing unless the parent test below asked for it.
TEST(SafeSaveChild, SaveOneOfEachKind)
{
  const QString Dir = qEnvironmentVariable(SaveDirVariable);
  if (Dir.isEmpty())
    GTEST_SKIP() << "run by SafeSave.EveryKindReachesTheDiskBeforeItsName";
  SaveOneOfEachKind(Dir);
  SaveOneOfEachKind(Dir);
}

TEST(SafeSave, EveryKindReachesTheDiskBeforeItsName)
{
  QTemporaryDir Dir;
  ASSERT_TRUE(Dir.isValid());
  const QString Log = Dir.filePath(QStringLiteral("trace.log"));
  const QString Files = Dir.filePath(QStringLiteral("files"));
  ASSERT_TRUE(QDir().mkpath(Files));
  QProcess Child;
  QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
  Env.insert(QString::fromLatin1(SaveDirVariable), Files);
  // The leak checker cannot run under a tracer: it would fail the child.
  const QString Asan = Env.value(QStringLiteral("ASAN_OPTIONS"));
  Env.insert(QStringLiteral("ASAN_OPTIONS"),
             (Asan.isEmpty() ? QString() : Asan + QLatin1Char(':')) + QStringLiteral("detect_leaks=0"));
  Child.setProcessEnvironment(Env);
  Child.setProcessChannelMode(QProcess::MergedChannels);
  Child.start(QStringLiteral("strace"),
              {QStringLiteral("-f"), QStringLiteral("-qq"), QStringLiteral("-o"), Log,
               QStringLiteral("-e"), QStringLiteral("trace=openat,fsync,fdatasync,rename,renameat,renameat2,linkat"),
               QFile::symLinkTarget(QStringLiteral("/proc/self/exe")),
               QStringLiteral("--gtest_filter=SafeSaveChild.*")});
  ASSERT_TRUE(Child.waitForFinished(ProgramWaitMs));
  ASSERT_EQ(Child.exitCode(), 0) << Child.readAll().toStdString();

  const auto Seen = ReadTrace(Log, Files);
  for (const char* Name : {"table.bin", "t_style.txt", "report.pdf", "report.xlsx", "report.qrp"}) {
    SCOPED_TRACE(Name);
    const auto It = Seen.find(Files + QLatin1Char('/') + QString::fromLatin1(Name));
    ASSERT_NE(It, Seen.end()) << "saved under its own name, not through a new file";
    EXPECT_TRUE(It->second.Synced) << "flushed before the rename";
    EXPECT_TRUE(It->second.FolderSynced) << "the folder flushed after the rename";
  }
  // Nothing is left beside the files.
  EXPECT_EQ(QDir(Files).entryList(QDir::Files).size(), 5);
}

// A save that fails half way leaves the old file as it was and nothing beside it.
TEST(SafeSave, AnUncommittedSaveLeavesTheOldFile)
{
  QTemporaryDir Dir;
  const QString Path = Dir.filePath(QStringLiteral("kept.txt"));
  SaveBytesToFile(Path, "old");
  try {
    TSafeFileStream File(Path);
    File.WriteBuffer("new, but cut", 12);
    throw EWriteError(QStringLiteral("disk full"));
  } catch (const EWriteError&) {
  }
  QFile F(Path);
  ASSERT_TRUE(F.open(QIODevice::ReadOnly));
  EXPECT_EQ(F.readAll(), QByteArray("old"));
  EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("kept.txt")});
  // A folder that is not there is told at once, with the name.
  EXPECT_THROW(SaveBytesToFile(Dir.filePath(QStringLiteral("no/such.txt")), "x"), EFCreateError);
}
