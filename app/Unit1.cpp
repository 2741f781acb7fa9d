// Unit1.cpp: the main window, its menu commands, the version lock and the
// database clean-out.
#include "app/Unit1.h"

#include "app/BuildStamp.h"   // rewritten when a source changes, so __DATE__ is the build's
#include "app/Project1.h"
#include "app/Unit23.h"
#include "app/Unit6.h"
#include "platform/data/ADODB.h"
#include "platform/gui/Dialogs.h"
#include "platform/rtl/ScopeExit.h"

TForm1* Form1 = nullptr;

static String GBuildDateText;
static String GBuildTimeText;

TForm1::TForm1(TComponent* AOwner) : TForm(AOwner) {}

TForm1::~TForm1()
{
  if (Form1 == this)
    Form1 = nullptr;
}

void TForm1::Loaded()
{
  inherited::Loaded();
  Image1 = OwnedComponent<TImage>(this, "Image1");
  MainMenu1 = OwnedComponent<TMainMenu>(this, "MainMenu1");
  Timer1 = OwnedComponent<TTimer>(this, "Timer1");
  Button1 = OwnedComponent<TButton>(this, "Button1");
  N2 = OwnedComponent<TMenuItem>(this, "N2");
  N19 = OwnedComponent<TMenuItem>(this, "N19");
  N1 = OwnedComponent<TMenuItem>(this, "N1");
  N8 = OwnedComponent<TMenuItem>(this, "N8");
  N21 = OwnedComponent<TMenuItem>(this, "N21");
  N24 = OwnedComponent<TMenuItem>(this, "N24");
  N22 = OwnedComponent<TMenuItem>(this, "N22");
  N9 = OwnedComponent<TMenuItem>(this, "N9");
  N3 = OwnedComponent<TMenuItem>(this, "N3");
  N6 = OwnedComponent<TMenuItem>(this, "N6");
  N4 = OwnedComponent<TMenuItem>(this, "N4");
  N23 = OwnedComponent<TMenuItem>(this, "N23");
  N20 = OwnedComponent<TMenuItem>(this, "N20");
  N29 = OwnedComponent<TMenuItem>(this, "N29");
  N13 = OwnedComponent<TMenuItem>(this, "N13");
  N18 = OwnedComponent<TMenuItem>(this, "N18");
  N16 = OwnedComponent<TMenuItem>(this, "N16");
  N11 = OwnedComponent<TMenuItem>(this, "N11");
  N7 = OwnedComponent<TMenuItem>(this, "N7");
  N12 = OwnedComponent<TMenuItem>(this, "N12");
  N28 = OwnedComponent<TMenuItem>(this, "N28");
  N5 = OwnedComponent<TMenuItem>(this, "N5");
}

// The data module connects while it is created; the login dialog, created
// inside this handler, finishes first and so becomes the main window.
void TForm1::FormCreate(TObject*)
{
  Form1 = this;
  Application->CreateForm(DataModule6);
  Application->CreateForm(Form23);
  CommonFormSetup(this);
}

void TForm1::FormActivate(TObject*) {}

// A failing lock must not stack one error dialog on another every 30
// seconds: the error is shown here, inside the lock's guard.
void TForm1::Timer1Timer(TObject*)
{
  static bool Showing = false;
  if (Showing)
    return;
  Showing = true;
  ScopeExit Done([&] { Showing = false; });
  try {
    // Before the sign-in the lock runs only where the data source's own
    // account gets in, and not before its connection is made (which runs
    // the lock); the sign-in runs it as the user.
    if (SignedInUser.Login.isEmpty() &&
        (DataModule6->StartConnectionPending() ||
         (!DataModule6->ADO_DB->Connected() && !DataModule6->OpenStartConnection())))
      return;
    CheckBuildVersion();
    if (Form23)
      Form23->ReleaseStartConnection();
  } catch (const EConnectionLost&) {
    // Nobody asked for this one: the user's next action tells of the lost
    // server, once.
  } catch (Exception& E) {
    ShowAppException(this, E);
  }
}

void TForm1::Button1Click(TObject*) { Close(); }

void TForm1::N5Click(TObject*) { Close(); }

// A menu command that shows a list form, in the order it works: the Tag it
// sets (-1: none), the dataset it opens ("owner.name", nullptr: none) with
// its client sort, whether it shows "Добавить" and "Удалить" again (a list
// opened to pick a row may have hidden them), and what else it closes after
// the form closes. Forms are found by their form object's name, so that a
// command is offered exactly when its module is part of the program.
struct TListCommand {
  const char* Item;
  const char* Form;
  Integer Tag;
  const char* DataSet;
  const char* Sort;
  bool ShowButtons;
  const char* AlsoClose;
};

static const TListCommand ListCommands[] = {
  {"N19", "Form30", -1, "DataModule6.department", nullptr, false, nullptr},
  {"N1", "Form5", 0, "DataModule6.workers", nullptr, true, nullptr},
  {"N8", "Form26", -1, "DataModule6.staffpos", nullptr, false, nullptr},
  {"N21", "Form32", -1, "DataModule6.role", nullptr, false, nullptr},
  {"N24", "Form34", 0, "DataModule6.jur_person", nullptr, true, nullptr},
  {"N9", "Form28", -1, "DataModule6.nomenclature", nullptr, false, nullptr},
  // The catalogue opens its query itself.
  {"N3", "Form3", 0, nullptr, nullptr, true, "DataModule6.inventory_items"},
  {"N6", "Form8", 0, "DataModule6.operation_type", nullptr, true, nullptr},
  {"N4", "Form4", 0, "DataModule6.proc_tech", nullptr, true, nullptr},
  {"N20", "Form35", 0, "DataModule6.role", nullptr, true, nullptr},
  {"N30", "Form59", -1, "Form59.gds_needed", nullptr, false, nullptr},
  {"N31", "Form60", -1, "Form60.purchase_doc", nullptr, false, nullptr},
  {"N15", "Form36", 0, "DataModule6.stock", "ii_caption ASC", true, nullptr},
  {"N14", "Form50", -1, "Form50.stock", nullptr, false, nullptr},
  {"N25", "Form46", -1, "Form46.app_spec", nullptr, false, nullptr},
  {"N26", "Form55", -1, "Form55.app_spec", nullptr, false, nullptr},
  {"N27", "Form45", -1, nullptr, nullptr, false, nullptr},
  {"N17", "Form41", 0, "DataModule6.app_doc", "d_date DESC, s_person_caption ASC", true, "DataModule6.stock"},
  {"N32", "Form67", -1, "Form67.stock_out", nullptr, false, nullptr},
};

static const TListCommand* ListCommandOf(const String& Item)
{
  for (const TListCommand& C : ListCommands)
    if (Item == QLatin1String(C.Item))
      return &C;
  return nullptr;
}

// "DataModule6.department", "Form59.gds_needed": a dataset of the data
// module or of a form; nullptr while that form is not in the program.
static TDataSet* DataSetNamed(const char* Path)
{
  if (!Path)
    return nullptr;
  const String Text = QString::fromLatin1(Path);
  const String OwnerName = Text.section(u'.', 0, 0);
  TComponent* Owner = OwnerName == QLatin1String("DataModule6") ? DataModule6 : FormObject(OwnerName.toLatin1().constData());
  return Owner ? OwnedComponent<TDataSet>(Owner, Text.section(u'.', 1).toLatin1().constData()) : nullptr;
}

static TCustomForm* ListFormOf(const TListCommand& C)
{
  return dynamic_cast<TCustomForm*>(FormObject(C.Form));
}

void TForm1::ListCommandClick(TObject* Sender)
{
  auto* Item = dynamic_cast<TComponent*>(Sender);
  const TListCommand* C = Item ? ListCommandOf(Item->Name()) : nullptr;
  TCustomForm* List = C ? ListFormOf(*C) : nullptr;
  if (!List)
    return;
  if (C->Tag >= 0)
    List->SetTag(C->Tag);
  TDataSet* Data = DataSetNamed(C->DataSet);
  ScopeExit CloseAfter([&] {
    if (Data)
      Data->Close();
    if (TDataSet* Also = DataSetNamed(C->AlsoClose))
      Also->Close();
  });
  if (Data) {
    Data->Open();
    if (C->Sort)
      if (auto* Query = dynamic_cast<TCustomADODataSet*>(Data))
        Query->SetSort(QString::fromLatin1(C->Sort));
  }
  if (C->ShowButtons) {
    OwnedComponent<TControl>(List, "Button1")->SetVisible(true);
    OwnedComponent<TControl>(List, "Button3")->SetVisible(true);
  }
  List->ShowModal();
}

static bool AnyVisible(TMenuItem* Menu)
{
  for (Integer I = 0; I < Menu->Count(); ++I)
    if (Menu->Items(I)->Visible() && Menu->Items(I)->Caption() != QLatin1String("-"))
      return true;
  return false;
}

void TForm1::ShowAvailableCommands()
{
  for (const TListCommand& C : ListCommands)
    OwnedComponent<TMenuItem>(this, C.Item)->SetVisible(FormInProgram(C.Form));
  N23->SetVisible(N20->Visible());
  for (TMenuItem* Menu : {N29, N13, N18, N16})
    Menu->SetVisible(AnyVisible(Menu));
  // Never shown, whatever the rights.
  N11->SetVisible(false);
  N7->SetVisible(false);
}

// Every showing: the modules are all in the program by then.
void TForm1::FormShow(TObject*) { ShowAvailableCommands(); }

// Empties every document table: asked first, and all or nothing. The
// server empties them for an administrator, who may not truncate them
// himself (db/schema.sql, public.clean_out).
void TForm1::N28Click(TObject*)
{
  if (!ActionAllowed(SignedInUser.Rights.CleanOut))
    return;
  const Integer Answer = Application->MessageBox(
    QStringLiteral("Удалить все документы, складские остатки, сменные записи и табель? "
                   "Справочники останутся. Отменить это будет нельзя."),
    QStringLiteral("Очистить базу"), MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2);
  if (Answer != IDYES)
    return;
  RunInTransaction([] { ExecuteCommand(QStringLiteral("SELECT public.clean_out();")); });
}

// ---------------------------------------------------------------------------
// The version lock

static Integer MonthOfAbbreviation(const String& Month)
{
  static const char* const Names[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  for (Integer I = 0; I < 12; ++I)
    if (Month == QLatin1String(Names[I]))
      return I + 1;
  return 0;
}

static Integer DigitAt(const String& Text, qsizetype Index)
{
  if (Index >= Text.size() || !Text[Index].isDigit())
    return 0;   // a blank pads the day
  return Text[Index].digitValue();
}

Integer BuildDateFromText(const String& DateText)
{
  Integer Year = 1900, Month = 1, Day = 1;
  if (!DateText.startsWith(u'?')) {
    Month = MonthOfAbbreviation(DateText.left(3));
    Day = DigitAt(DateText, 4) * 10 + DigitAt(DateText, 5);
    Year = DateText.mid(7, 4).toInt();
  }
  return Year * 10000 + Month * 100 + Day;
}

Integer BuildTimeFromText(const String& TimeText)
{
  return DigitAt(TimeText, 0) * 36000 + DigitAt(TimeText, 1) * 3600 + DigitAt(TimeText, 3) * 600 +
         DigitAt(TimeText, 4) * 60 + DigitAt(TimeText, 6) * 10 + DigitAt(TimeText, 7);
}

void SetBuildStampText(const String& DateText, const String& TimeText)
{
  GBuildDateText = DateText;
  GBuildTimeText = TimeText;
}

static String BuildDateText()
{
  return GBuildDateText.isEmpty() ? QString::fromLatin1(__DATE__) : GBuildDateText;
}

static String BuildTimeText()
{
  return GBuildTimeText.isEmpty() ? QString::fromLatin1(__TIME__) : GBuildTimeText;
}

static bool StampBefore(Integer D1, Integer T1, Integer D2, Integer T2)
{
  return D1 < D2 || (D1 == D2 && T1 < T2);
}

void FillBuildStamp()
{
  Form1->BuildDate = BuildDateFromText(BuildDateText());
  Form1->BuildTime = BuildTimeFromText(BuildTimeText());
}

void CheckBuildVersion()
{
  // The lock's own message box runs a modal loop in which the timer fires
  // again; one question at a time.
  static bool Running = false;
  if (Running)
    return;
  Running = true;
  ScopeExit Done([&] { Running = false; });

  FillBuildStamp();
  TADOTable* Ver = DataModule6->ver;
  Ver->Open();
  ScopeExit CloseVer([&] { Ver->Close(); });
  Ver->First();
  DataModule6->DbDecimalSeparator = Ver->FieldByName(QStringLiteral("delim"))->AsString();

  auto StoredDate = [&] { return Ver->FieldByName(QStringLiteral("d"))->AsInteger(); };
  auto StoredTime = [&] { return Ver->FieldByName(QStringLiteral("t"))->AsInteger(); };
  if (Ver->IsEmpty() || StampBefore(StoredDate(), StoredTime(), Form1->BuildDate, Form1->BuildTime)) {
    // The server moves the stamp only forward and never past its present
    // moment; what it holds afterwards decides.
    ExecuteScalar(QStringLiteral("SELECT public.stamp_version(:d, :t)"),
                  {{"d", Form1->BuildDate}, {"t", Form1->BuildTime}});
    Ver->Close();
    Ver->Open();
    Ver->First();
  }
  if (StampBefore(Form1->BuildDate, Form1->BuildTime, StoredDate(), StoredTime())) {
    // Ends the program even when nobody answers the message.
    if (Form23)
      Form23->Timer1->SetEnabled(true);
    Application->MessageBox(QStringLiteral("Версия программы не соответсвует БД! Запустите программу через 5 мин."),
                            QStringLiteral("Ошибка"), MB_OK | MB_ICONERROR);
    Application->Terminate();
  }
}

void RegisterUnit1Classes()
{
  auto Form = RegisterClassInfo<TForm1, TForm>("TForm1");
  Form.Handler("FormCreate", &TForm1::FormCreate)
    .Handler("FormActivate", &TForm1::FormActivate)
    .Handler("Timer1Timer", &TForm1::Timer1Timer)
    .Handler("Button1Click", &TForm1::Button1Click)
    .Handler("N5Click", &TForm1::N5Click)
    .Handler("N28Click", &TForm1::N28Click)
    .Handler("FormShow", &TForm1::FormShow);
  for (const char* Name : {"N19Click", "N1Click", "N8Click", "N21Click", "N24Click", "N9Click", "N3Click", "N6Click",
                           "N4Click", "N20Click", "N30Click", "N31Click", "N15Click", "N14Click", "N25Click",
                           "N26Click", "N18Click", "N17Click", "N32Click"})
    Form.Handler(Name, &TForm1::ListCommandClick);
}
