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

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <sys/stat.h>

namespace {

// A report of a few rows with a picture on its title, so that the exports
// that write pictures beside the file have one to write.
struct TChosenNameRig : TExportReportRig {
  TChosenNameRig() : TExportReportRig(QStringLiteral("select n, 'Винт ' || n as name from generate_series(1, 5) n"))
  {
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
    I->SetName(QStringLiteral("Logo"));
    I->Size()->SetHeight(15);
    I->SetStretch(true);
    TBitmap* B = I->Picture()->Bitmap();
    B->SetSize(20, 20);
    B->Canvas()->Brush()->SetColor(clNavy);
    B->Canvas()->FillRect(TRect(0, 0, 20, 20));
  }

  template <class TFilter>
  void Export(const String& Path, bool MultiPage = false)
  {
    TQRGHTMLDocumentFilter::SetMultiPage(MultiPage);
    TFilter Filter(Path);
    const ScopeExit Back([] { TQRGHTMLDocumentFilter::SetMultiPage(false); });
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
      Table->FieldByName(QStringLiteral("name"))->SetAsString(QStringLiteral("Болт %1").arg(I));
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
};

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
                   Report([](TChosenNameRig& R, const String& P) { R.Export<TQRGHTMLDocumentFilter>(P, true); })});
  Kinds.push_back({"XML document", Report([](TChosenNameRig& R, const String& P) { R.Export<TQRXDocumentFilter>(P); })});
  Kinds.push_back({"report file", Report([](TChosenNameRig& R, const String& P) {
                     R.Report->Prepare();
                     R.Report->QRPrinter()->PageList()->SaveToFile(P);
                   })});
  // The XML document made once elsewhere, then written as HTML and as PDF.
  const String Qrx = Work + QStringLiteral("/source.qrx");
  auto Document = [Qrx](auto Run) {
    return [Qrx, Run](const String& Path) {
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
                     Printer.Canvas()->TextOut(100, 100, QStringLiteral("Ведомость"));
                     Printer.EndDoc();
                   }});
  Kinds.push_back({"picture", [](const String& P) {
                     TBitmap B(8, 8);
                     B.SaveToFile(P);
                   }});
  Kinds.push_back({"text lines", [](const String& P) {
                     TStringList L;
                     L.Add(QStringLiteral("Windows"));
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
   true, "Is a directory"},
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
      PicturesWritten = !QDir(Dir.path()).entryList({QStringLiteral("*.jpg")}, QDir::Files).isEmpty();
      throw Exception(QStringLiteral("Запись не читается"));
    };
    EXPECT_THROW(Rig.Export<TQRGHTMLDocumentFilter>(Path, MultiPage), Exception);
    EXPECT_TRUE(PicturesWritten) << "the failure came after the pictures";
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
  }
}
