// Project1.cpp: the start routine: style file, form creation order, the
// common form setup and the message loop.
#include "app/Project1.h"

#include "app/RowAsRead.h"
#include "app/Unit1.h"
#include "app/Unit10.h"
#include "app/Unit14.h"
#include "app/Unit2.h"
#include "app/Unit22.h"
#include "app/Unit23.h"
#include "app/Unit26.h"
#include "app/Unit27.h"
#include "app/Unit28.h"
#include "app/Unit29.h"
#include "app/Unit3.h"
#include "app/Unit30.h"
#include "app/Unit303.h"
#include "app/Unit31.h"
#include "app/Unit32.h"
#include "app/Unit33.h"
#include "app/Unit34.h"
#include "app/Unit35.h"
#include "app/Unit4.h"
#include "app/Unit58.h"
#include "app/Unit5.h"
#include "app/Unit6.h"
#include "app/Unit7.h"
#include "app/Unit8.h"
#include "app/Unit9.h"
#include "app/documents/Unit59.h"
#include "gridlib/dbgrid/DBGridEh.h"
#include "app/documents/Unit60.h"
#include "app/documents/Unit61.h"
#include "app/documents/Unit62.h"
#include "app/documents/Unit63.h"
#include "app/documents/Unit66.h"
#include "app/documents/Unit67.h"
#include "app/documents/Unit68.h"
#include "app/documents/Unit41.h"
#include "app/documents/Unit42.h"
#include "app/documents/Unit43.h"
#include "app/documents/Unit44.h"
#include "app/documents/Unit46.h"
#include "app/documents/Unit48.h"
#include "app/documents/Unit55.h"
#include "app/documents/Unit24.h"
#include "app/documents/Unit36.h"
#include "app/documents/Unit37.h"
#include "app/documents/Unit38.h"
#include "app/documents/Unit39.h"
#include "app/documents/Unit40.h"
#include "app/documents/Unit47.h"
#include "app/documents/Unit50.h"
#include "app/documents/Unit51.h"
#include "app/documents/Unit52.h"
#include "app/documents/Unit53.h"
#include "app/documents/Unit54.h"
#include "app/documents/Unit56.h"
#include "app/documents/Unit57.h"
#include "app/documents/Unit65.h"
#include "app/documents/Unit11.h"
#include "app/documents/Unit45.h"
#include "app/reports/Unit12.h"
#include "app/reports/Unit13.h"
#include "app/reports/Unit15.h"
#include "app/reports/Unit16.h"
#include "app/reports/Unit17.h"
#include "app/reports/Unit18.h"
#include "app/reports/Unit19.h"
#include "app/reports/Unit20.h"
#include "app/reports/Unit21.h"
#include "app/reports/Unit25.h"
#include "gridlib/dbgrid/DBGridEh.h"
#include "gridlib/editors/DBCtrlsEh.h"
#include "gridlib/memtable/MemTableEh.h"
#include "gridlib/tools/DBGridEhToolCtrls.h"
#include "platform/data/ADODB.h"
#include "platform/data/ConnectionLoss.h"
#include "platform/gui/Dialogs.h"
#include "platform/data/DBCtrls.h"
#include "platform/data/DBGrids.h"
#include "platform/data/Odbc.h"
#include "platform/gui/FormObjects.h"
#include "platform/gui/Forms.h"
#include "platform/gui/Themes.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/TypInfo.h"
#include "platform/rtl/SyncObjs.h"
#include "report/export/QRExportFilters.h"

#include <QAbstractEventDispatcher>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <memory>

static const char* const DefaultStyle = "Windows";

String StyleFilePath()
{
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         QStringLiteral("/velmora/t_style.txt");
}

// The style file is 8-bit text with CR LF line ends; its folder may not
// exist yet on a new account.
static void SaveStyleLines(TStringList& Lines)
{
  const String Path = StyleFilePath();
  QDir().mkpath(QFileInfo(Path).absolutePath());
  Lines.SetLineBreak(QStringLiteral("\r\n"));
  Lines.SaveToFile(Path, TEncoding::ANSI());
}

String ReadStyleName()
{
  const String Path = StyleFilePath();
  TStringList Lines;
  if (!QFile(Path).open(QIODevice::ReadOnly)) {
    Lines.Add(QString::fromLatin1(DefaultStyle));
    SaveStyleLines(Lines);
    return QString::fromLatin1(DefaultStyle);
  }
  Lines.LoadFromFile(Path, TEncoding::ANSI());
  if (Lines.Count() == 0 || Lines[0].isEmpty()) {
    Lines.Add(QString::fromLatin1(DefaultStyle));
    SaveStyleLines(Lines);
    return QString::fromLatin1(DefaultStyle);
  }
  return Lines[0];
}

void WriteStyleName(const String& Name)
{
  TStringList Lines;
  Lines.Add(Name);
  SaveStyleLines(Lines);
}

// A name the style manager does not know is told by its own dialog; the
// current style stays and the file is left as it is, for the login's style
// chooser to put right.
void ApplyStyleFile() { TStyleManager::TrySetStyle(ReadStyleName(), true); }

namespace {

using TColumnTitles = std::vector<std::pair<String, String>>;   // field name, title

// The fields of Data that have no name of their own are named as the grid's
// columns are titled (the last line of a title of several).
void NameFieldsByTitles(TDataSet* Data, const TColumnTitles& Titles)
{
  for (const auto& [Name, Title] : Titles)
    if (TField* F = Data->FindField(Name); F && F->DisplayLabel() == F->FieldName())
      F->SetDisplayLabel(Title);
}

// A message about a field a list shows (a value refused, a value required)
// names what the person sees: the column's title, not the table's column.
// Fields made when the data opens are named each time it does.
void NameGridFields(TCustomForm* Form)
{
  for (Integer I = 0; I < Form->ComponentCount(); ++I) {
    TComponent* C = Form->Components(I);
    TDataSource* Source = nullptr;
    TColumnTitles Titles;
    const auto Add = [&Titles](const String& Field, const String& Caption) {
      const String Title = Caption.section(QLatin1Char('|'), -1).trimmed();
      if (!Field.isEmpty() && !Title.isEmpty())
        Titles.emplace_back(Field, Title);
    };
    if (auto* G = dynamic_cast<TDBGrid*>(C)) {
      Source = G->DataSource();
      for (Integer K = 0; K < G->Columns()->Count(); ++K)
        Add(G->Columns()->Items(K)->FieldName(), G->Columns()->Items(K)->Title()->Caption());
    } else if (auto* E = dynamic_cast<TCustomDBGridEh*>(C)) {
      Source = E->DataSource();
      for (Integer K = 0; K < E->Columns()->Count(); ++K)
        Add(E->Columns()->Columns(K)->FieldName(), E->Columns()->Columns(K)->Title()->Caption());
    }
    TDataSet* Data = Source ? Source->DataSet() : nullptr;
    if (!Data || Titles.empty())
      continue;
    NameFieldsByTitles(Data, Titles);
    Data->AfterOpen = [Previous = Data->AfterOpen, Titles](TDataSet* D) {
      if (Previous)
        Previous(D);
      NameFieldsByTitles(D, Titles);
    };
  }
}

}  // namespace

void CommonFormSetup(TCustomForm* Form, bool IconOnly)
{
  Form->Icon()->LoadFromResourceName(QStringLiteral("Icon_1"));
  NameGridFields(Form);
  if (IconOnly)
    return;
  Form->SetBorderStyle(bsSingle);
  TBorderIcons Icons = Form->BorderIcons();
  Icons >> biMinimize;
  Icons >> biMaximize;
  Form->SetBorderIcons(Icons);
}

namespace {

// What the main window, the data module and the login read.
void RegisterFirstWindowClasses()
{
  RegisterGuiClasses();
  RegisterADOClasses();
  RegisterUnit6Classes();
  RegisterUnit1Classes();
  RegisterUnit23Classes();
}

void RegisterOtherAppClasses()
{
  RegisterMemTableClasses();
  RegisterDBCtrlsClasses();
  RegisterDBGridsClasses();
  RegisterDBCtrlsEhClasses();
  RegisterDBCtrlsEhNumberEditClasses();
  RegisterDBCtrlsEhDateTimeEditClasses();
  RegisterDBCtrlsEhComboBoxClasses();
  // The data grid with its tools: the find dialog on Ctrl+F, the lookup
  // drop-down and the moved title's picture.
  RegisterGridToolsEhClasses();
  RegisterUnit2Classes();
  RegisterUnit5Classes();
  RegisterUnit8Classes();
  RegisterUnit9Classes();
  RegisterUnit10Classes();
  RegisterUnit14Classes();
  RegisterUnit22Classes();
  RegisterUnit26Classes();
  RegisterUnit27Classes();
  RegisterUnit30Classes();
  RegisterUnit31Classes();
  RegisterUnit34Classes();
  RegisterUnit3Classes();
  RegisterUnit4Classes();
  RegisterUnit7Classes();
  RegisterUnit28Classes();
  RegisterUnit29Classes();
  RegisterUnit32Classes();
  RegisterUnit33Classes();
  RegisterUnit35Classes();
  RegisterUnit58Classes();
  RegisterUnit303Classes();
  // Purchasing and shipment requests.
  RegisterUnit59Classes();
  RegisterUnit60Classes();
  RegisterUnit61Classes();
  RegisterUnit62Classes();
  RegisterUnit63Classes();
  RegisterUnit66Classes();
  RegisterUnit67Classes();
  RegisterUnit68Classes();
  // Marketing requests, reservation and production's side of them.
  RegisterUnit41Classes();
  RegisterUnit42Classes();
  RegisterUnit43Classes();
  RegisterUnit44Classes();
  RegisterUnit46Classes();
  RegisterUnit48Classes();
  RegisterUnit55Classes();
  // The raw-material warehouse.
  RegisterUnit36Classes();
  RegisterUnit37Classes();
  RegisterUnit38Classes();
  RegisterUnit39Classes();
  RegisterUnit40Classes();
  RegisterUnit65Classes();
  RegisterUnit47Classes();
  RegisterUnit57Classes();
  // The finished-goods warehouse.
  RegisterUnit50Classes();
  RegisterUnit52Classes();
  RegisterUnit56Classes();
  RegisterUnit24Classes();
  RegisterUnit51Classes();
  RegisterUnit53Classes();
  RegisterUnit54Classes();
  // The shift log and the shift-record editor.
  RegisterUnit45Classes();
  RegisterUnit11Classes();
  // The report forms and their printed layouts; the preview saves through
  // the export filters.
  RegisterQRExportFilters();
  RegisterUnit12Classes();
  RegisterUnit13Classes();
  RegisterUnit18Classes();
  RegisterUnit19Classes();
  RegisterUnit15Classes();
  RegisterUnit16Classes();
  RegisterUnit17Classes();
  RegisterUnit20Classes();
  RegisterUnit21Classes();
  RegisterUnit25Classes();
}

} // namespace

void RegisterAppClasses()
{
  RegisterFirstWindowClasses();
  RegisterOtherAppClasses();
}

void RegisterStartClasses()
{
  RegisterFirstWindowClasses();
  DeferRegistration(RegisterOtherAppClasses);
  auto* Dispatcher = QAbstractEventDispatcher::instance();
  if (!Dispatcher) {
    CompletePendingRegistrations();
    return;
  }
  // Once the loop has nothing left to do and waits for the user, the login
  // being on view.
  auto Once = std::make_shared<QMetaObject::Connection>();
  *Once = QObject::connect(Dispatcher, &QAbstractEventDispatcher::aboutToBlock, [Once] {
    QObject::disconnect(*Once);
    try {
      CompletePendingRegistrations();
    } catch (...) {
      // Told as any fault the loop meets; nothing may leave through Qt.
      Application->HandleException(nullptr);
    }
  });
}

void ShowAppException(TObject* Sender, Exception& E)
{
  // Not "nothing written": the server may have all of it.
  if (dynamic_cast<ECommitOutcomeUnknown*>(&E) && DataModule6) {
    TellCommitOutcomeUnknown(Sender);
    return;
  }
  if (dynamic_cast<EConnectionLost*>(&E) && DataModule6) {
    Application->MessageBox(ConnectionLostText(DataModule6->ADO_DB->ConnectionString()), QStringLiteral("Ошибка"),
                            MB_OK | MB_ICONERROR);
    return;
  }
  // The server's refusal in the client's words, never the driver's text
  // alone.
  if (dynamic_cast<EDatabaseError*>(&E) || dynamic_cast<EOleException*>(&E)) {
    Application->MessageBox(DataErrorText(E, ActionName(Sender)), QStringLiteral("Ошибка"), MB_OK | MB_ICONERROR);
    return;
  }
  Application->ShowException(E);
}

// Forms of the later modules join this order where their numbers stand.
void CreateAppForms()
{
  // Boxes without a caption of their own show the program's title, not the
  // file's name.
  Application->SetTitle(QStringLiteral("VELMORA"));
  Application->OnException = ShowAppException;
  // A list's own update or delete over another user's change: the same
  // question the dialogs ask.
  SetRowChangedQuery([](const ERowChanged& E) { return AskWriteOverChangedRow(E.Deleting()); });
  Application->CreateForm(Form1);
  Application->CreateForm(Form2);
  Application->CreateForm(Form3);
  Application->CreateForm(Form4);
  Application->CreateForm(Form5);
  Application->CreateForm(Form7);
  Application->CreateForm(Form8);
  Application->CreateForm(Form9);
  Application->CreateForm(Form10);
  Application->CreateForm(Form22);
  Application->CreateForm(Form14);
  // Created, never shown: the shift-record editor's material use.
  Application->CreateForm(Form24);
  Application->CreateForm(Form26);
  Application->CreateForm(Form27);
  Application->CreateForm(Form28);
  Application->CreateForm(Form29);
  Application->CreateForm(Form30);
  Application->CreateForm(Form31);
  Application->CreateForm(Form32);
  Application->CreateForm(Form33);
  Application->CreateForm(Form34);
  Application->CreateForm(Form35);
  Application->CreateForm(Form41);
  Application->CreateForm(Form42);
  Application->CreateForm(Form43);
  Application->CreateForm(Form44);
  Application->CreateForm(Form46);
  Application->CreateForm(Form48);
  Application->CreateForm(Form55);
  Application->CreateForm(Form303);
  Application->CreateForm(Form58);
  // Purchasing and shipment requests; the lines read the request list.
  Application->CreateForm(Form59);
  Application->CreateForm(Form60);
  Application->CreateForm(Form61);
  Application->CreateForm(Form62);
  Application->CreateForm(Form63);
  Application->CreateForm(Form66);
  Application->CreateForm(Form67);
  Application->CreateForm(Form68);
  // The raw-material warehouse; the lines read the order list.
  Application->CreateForm(Form36);
  Application->CreateForm(Form37);
  Application->CreateForm(Form38);
  Application->CreateForm(Form39);
  Application->CreateForm(Form40);
  Application->CreateForm(Form65);
  Application->CreateForm(Form47);
  Application->CreateForm(Form57);
  // The finished-goods warehouse; the receipt reads the order list.
  Application->CreateForm(Form50);
  Application->CreateForm(Form51);
  Application->CreateForm(Form52);   // created, never shown
  Application->CreateForm(Form53);
  Application->CreateForm(Form54);
  Application->CreateForm(Form56);   // created, never shown; reads the order list
  // The shift log and its editor, which reads the log's shift list.
  Application->CreateForm(Form45);
  Application->CreateForm(Form11);
  // The report forms; their printed layouts are made when first used.
  Application->CreateForm(Form12);
  Application->CreateForm(Form13);
  Application->CreateForm(Form18);
  Application->CreateForm(Form19);
  // The data module's connection begins once the login is up, that is once
  // the events queued so far are handled: made beside the forms' own start,
  // it slowed the login by a third.
  QueueOnMainThread(odbc::BeginConnectionAhead);
}

static bool GStartFailed = false;

void EndStartWithoutDatabase(const String& Text)
{
  GStartFailed = true;
  Application->MessageBox(Text, QStringLiteral("Ошибка"), MB_OK | MB_ICONERROR);
  Application->Terminate();
}

// A start that failed leaves nothing of the client behind.
static void FreeAppForms()
{
  DropDeferredForms();
  Application->DestroyComponents();
}

int ApplicationMain()
{
  GStartFailed = false;
  // A connection made ahead that the data module did not take (a start that
  // failed before it) is closed on the way out.
  ScopeExit DropAhead([] { odbc::DropConnectionAhead(); });
  try {
    Application->Initialize();
    Application->SetMainFormOnTaskBar(true);
    RegisterStartClasses();
    ApplyStyleFile();
    CreateAppForms();
    Application->Run();
    if (GStartFailed) {
      FreeAppForms();
      return 1;
    }
  } catch (ENoDatabase& E) {
    Application->MessageBox(E.Message(), QStringLiteral("Ошибка"), MB_OK | MB_ICONERROR);
    return 1;
  } catch (Exception& E) {
    Application->ShowException(E);
    return 1;
  } catch (const std::exception& E) {
    Application->ShowException(Exception(QString::fromLocal8Bit(E.what())));
    return 1;
  } catch (...) {
    Application->ShowException(Exception(String()));
    return 1;
  }
  return 0;
}
