// Unit6.cpp: the data module: connection, shared datasets, commands, and the
// routines that carry typed values into statements and filters.
#include "app/Unit6.h"

#include "app/Project1.h"
#include "app/RowAsRead.h"
#include "app/Unit23.h"
#include "gridlib/foundation/GridsEh.h"
#include "platform/data/ConnectionLoss.h"
#include "platform/data/DBGrids.h"
#include "platform/data/Odbc.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/StdCtrls.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/SyncObjs.h"
#include "platform/rtl/TextValues.h"

#include <QFile>
#include <QRegularExpression>

#include <limits>

TDataModule6* DataModule6 = nullptr;

TDataModule6::TDataModule6(TComponent* AOwner) : TDataModule(AOwner) {}

TDataModule6::~TDataModule6()
{
  if (DataModule6 == this)
    DataModule6 = nullptr;
}

// The stored description holds every component; the members point at them.
void TDataModule6::Loaded()
{
  inherited::Loaded();
  ADO_DB = OwnedComponent<TADOConnection>(this, "ADO_DB");
  workers = OwnedComponent<TADOQuery>(this, "workers");
  department = OwnedComponent<TADOQuery>(this, "department");
  staffpos = OwnedComponent<TADOQuery>(this, "staffpos");
  role = OwnedComponent<TADOQuery>(this, "role");
  jur_person = OwnedComponent<TADOQuery>(this, "jur_person");
  nomenclature = OwnedComponent<TADOQuery>(this, "nomenclature");
  operation_type = OwnedComponent<TADOQuery>(this, "operation_type");
  operation = OwnedComponent<TADOQuery>(this, "operation");
  proc_tech = OwnedComponent<TADOQuery>(this, "proc_tech");
  inventory_items = OwnedComponent<TADOQuery>(this, "inventory_items");
  msm = OwnedComponent<TADOTable>(this, "msm");
  user = OwnedComponent<TADOQuery>(this, "user");
  ver = OwnedComponent<TADOTable>(this, "ver");
  cmd_all = OwnedComponent<TADOCommand>(this, "cmd_all");
  H_Tabel_ins = OwnedComponent<TADOCommand>(this, "H_Tabel_ins");
  DelSmena = OwnedComponent<TADOCommand>(this, "DelSmena");
  Control = OwnedComponent<TADOQuery>(this, "Control");
  stock = OwnedComponent<TADOQuery>(this, "stock");
  stock_in = OwnedComponent<TADOQuery>(this, "stock_in");
  app_doc = OwnedComponent<TADOQuery>(this, "app_doc");
  app_spec = OwnedComponent<TADOQuery>(this, "app_spec");
  spec_out = OwnedComponent<TADOQuery>(this, "spec_out");
  Smena1 = OwnedComponent<TADOQuery>(this, "Smena1");
  Smena2 = OwnedComponent<TADOQuery>(this, "Smena2");
  Smena3 = OwnedComponent<TADOQuery>(this, "Smena3");
  Smena4 = OwnedComponent<TADOQuery>(this, "Smena4");
  H_Tabel_1 = OwnedComponent<TADOQuery>(this, "H_Tabel_1");
  H_Tabel_2 = OwnedComponent<TADOQuery>(this, "H_Tabel_2");
  H_Tabel_3 = OwnedComponent<TADOQuery>(this, "H_Tabel_3");
  w_Report = OwnedComponent<TADOQuery>(this, "w_Report");
  i_Report = OwnedComponent<TADOQuery>(this, "i_Report");
  // A connect begun ahead is taken once it is made: the login does not wait
  // for it.
  if (TakeStartConnectionWhenMade())
    return;
  // The stored connection opens here, before its own loading would open it,
  // so that a refusal is told in the client's words.
  try {
    OpenStartConnection();
  } catch (const EOleException& E) {
    throw ENoDatabase(StartConnectionFailureText(ADO_DB->ConnectionString(), E.SqlState(), E.Message()));
  }
}

bool TDataModule6::OpenStartConnection()
{
  try {
    ADO_DB->Open();
    return true;
  } catch (const EOleException& E) {
    // The server answered: it asks for an account the data source does not
    // hold (none, as the embedded default's holds none), or refuses the one
    // it holds, or that account's connections are all taken. The driver
    // tells the last two as a failed connection (08001) with the server's
    // words, in English or Russian.
    if (!odbc::IsLoginRefused(E.SqlState(), E.Message()) &&
        odbc::ConnectionsTaken(E.SqlState(), E.Message()) == odbc::TConnectionsTaken::No)
      throw;
  }
  ADO_DB->SetConnected(false);   // nor does its loading try again
  return false;
}

bool TDataModule6::TakeStartConnectionWhenMade()
{
  // Tickets tell a late call from a module of an earlier start.
  static Integer Tickets = 0;
  const Integer Ticket = ++Tickets;
  const bool Ahead = odbc::WhenConnectedAhead(OdbcConnectionString(ADO_DB->ConnectionString()), [Ticket] {
    QueueOnMainThread([Ticket] {
      if (DataModule6 && DataModule6->FStartTicket == Ticket)
        RunReportingErrors(DataModule6, [] { DataModule6->StartConnectionMade(); });
    });
  });
  if (!Ahead)
    return false;
  FStartTicket = Ticket;
  ADO_DB->SetConnected(false);   // nor does its own loading wait for it
  return true;
}

void TDataModule6::StartConnectionMade()
{
  FStartTicket = 0;
  // Signed in (or signing in) meanwhile, as the user: the start account's
  // connection is not held.
  if (FStartAbandoned || ADO_DB->Connected()) {
    odbc::DropConnectionAhead();
    return;
  }
  bool Open = false;
  try {
    Open = OpenStartConnection();
  } catch (const EOleException& E) {
    EndStartWithoutDatabase(StartConnectionFailureText(ADO_DB->ConnectionString(), E.SqlState(), E.Message()));
    return;
  }
  if (Open && Form23)
    Form23->StartConnectionMade();
}

String StoredOpenConnectionString()
{
  QFile F(TResourceStream::PathOf(QStringLiteral("TDataModule6")));
  if (!F.open(QIODevice::ReadOnly))
    return String();
  QHash<String, String> Stored;
  try {
    Stored = StoredComponentValues(F.readAll(), QStringLiteral("ADO_DB"));
  } catch (const EReadError&) {
    return String();   // the data module's own read reports it
  }
  if (Stored.value(QStringLiteral("Connected")) != QLatin1String("True"))
    return String();
  return Stored.value(QStringLiteral("ConnectionString"));
}

void ConnectDataModuleAhead()
{
  const String Stored = StoredOpenConnectionString();
  if (!Stored.isEmpty())
    odbc::PlanConnectionAhead(OdbcConnectionString(Stored));
}

String TDataModule6::FormatSqlDecimal(const String& Text) const
{
  if (Text.isEmpty())
    return QStringLiteral("0");
  qsizetype At = Text.indexOf(u',');
  if (At < 0)
    At = Text.indexOf(u'.');
  if (At < 0)
    return Text;
  // Before the first version check (or with an empty ver.delim) the number
  // must keep its separator: the server reads "." as one.
  const String Separator = DbDecimalSeparator.isEmpty() ? QStringLiteral(".") : DbDecimalSeparator;
  String Result = Text;
  Result.replace(At, 1, Separator);
  return Result;
}

static void BindCommand(TADOCommand* Cmd, const String& CommandText,
                        std::initializer_list<std::pair<const char*, Variant>> Values)
{
  Cmd->SetCommandText(CommandText);
  // Every parameter gets a value now: a name that stays from the previous
  // text would otherwise keep its old one.
  for (Integer I = 0; I < Cmd->Parameters()->Count(); ++I)
    Cmd->Parameters()->Items(I)->SetValue(Null);
  for (const auto& [Name, Value] : Values)
    Cmd->Parameters()->ParamByName(QString::fromLatin1(Name))->SetValue(Value);
}

void ExecuteCommand(const String& CommandText, std::initializer_list<std::pair<const char*, Variant>> Values)
{
  ExecuteCommand(DataModule6->cmd_all, CommandText, Values);
}

String RowNotWrittenText(Int64 Rows)
{
  return QStringLiteral("Записать не удалось: действие должно было записать одну строку, а записало строк: %1. "
                        "Пока окно было открыто, другой пользователь изменил, провёл или удалил запись, "
                        "к которой оно относится. Ничего не записано.")
    .arg(Rows);
}

void ExecuteCommand(TADOCommand* Cmd, const String& CommandText,
                    std::initializer_list<std::pair<const char*, Variant>> Values)
{
  BindCommand(Cmd, CommandText, Values);
  if (!CountedWrite(CommandText)) {
    Cmd->Execute();
    return;
  }
  // Checked before its transaction commits: a write of no row keeps nothing.
  TADOConnection* Db = Cmd->Connection() ? Cmd->Connection() : DataModule6->ADO_DB;
  Db->WriteInTransaction([&] {
    Cmd->Execute();
    if (Cmd->RowsAffected() != 1)
      throw EDatabaseError(RowNotWrittenText(Cmd->RowsAffected()));
  });
}

Variant ExecuteScalar(const String& CommandText, std::initializer_list<std::pair<const char*, Variant>> Values)
{
  TADOCommand* Cmd = DataModule6->cmd_all;
  BindCommand(Cmd, CommandText, Values);
  std::unique_ptr<TADODataSet> Answer = Cmd->Execute();
  if (!Answer || !Answer->Active() || Answer->IsEmpty() || Answer->FieldCount() == 0)
    return Null;
  return Answer->Fields()->Fields(0)->Value();
}

Int64 ExecuteCount(TADOCommand* Command, const String& CommandText,
                   std::initializer_list<std::pair<const char*, Variant>> Values)
{
  BindCommand(Command, CommandText, Values);
  Command->Execute();
  return Command->RowsAffected();
}

void DeleteCurrentRow(TADOQuery* List, const String& Question, const String& DeleteSql, const String& NotDeleted,
                      const std::vector<TChildrenAsRead>& Children)
{
  if (!List->Active() || List->IsEmpty())
    return;
  const Integer RecNo = List->RecNo();
  if (Application->MessageBox(Question, QStringLiteral("Удаление"), MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  const Variant Id = List->FieldByName(QStringLiteral("id"))->AsInteger();
  DeleteRowAsRead(
    List, DeleteSql, [&] { return ExecuteCount(DataModule6->cmd_all, DeleteSql, {{"id", Id}}); }, NotDeleted,
    Children);
  List->Close();
  List->Open();
  RestoreRecNo(List, RecNo);
}

static String TakenDocumentText()
{
  return QStringLiteral("У ордера есть принятые строки спецификации!\nУдаление невозможно.");
}

static void RefuseTakenDocument()
{
  Application->MessageBox(TakenDocumentText(), QStringLiteral("Ошибка"), MB_OK | MB_ICONERROR);
}

void DeleteDocumentUnlessTaken(TADOQuery* List, TADOQuery* CountTaken, const char* ParamName,
                               const String& Question, const String& DeleteSql, const TChildrenAsRead& Lines)
{
  if (!List->Active() || List->IsEmpty())
    return;
  const Integer Id = List->FieldByName(QStringLiteral("id"))->AsInteger();
  CountTaken->Close();
  CountTaken->Parameters()->ParamByName(QString::fromLatin1(ParamName))->SetValue(Id);
  CountTaken->Open();
  const Int64 Taken = CountTaken->FieldByName(QStringLiteral("cnt"))->AsLargeInt();
  CountTaken->Close();
  if (Taken != 0) {
    RefuseTakenDocument();
    return;
  }
  const Integer RecNo = List->RecNo();
  if (Application->MessageBox(Question, QStringLiteral("Удаление"), MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  DeleteRowAsRead(
    List, DeleteSql, [&] { return VarIsNull(ExecuteScalar(DeleteSql, {{"id", Id}})) ? 0 : 1; },
    TakenDocumentText(), {Lines});
  List->Close();
  List->Open();
  if (!List->IsEmpty())
    RestoreRecNo(List, RecNo);
}

bool TypedNumberText(const String& Text, String& Plain)
{
  if (Text.isEmpty()) {
    Plain = QStringLiteral("0");
    return true;
  }
  // The whole text, as every box reads a number: no filter of its own
  // before the reader refuses what the reader takes.
  return TextToDecimal(Text, Plain);
}

bool TypedDecimal(const String& Text, Currency& Value)
{
  String Plain;
  if (!TypedNumberText(Text, Plain) || DecimalsOf(Plain) > 4)
    return false;
  const qsizetype Point = Plain.indexOf(u'.');
  if ((Point < 0 ? Plain.size() : Point) - (Plain.startsWith(u'-') ? 1 : 0) > 14)
    return false;
  TFormatSettings Settings;
  Settings.DecimalSeparator = QLatin1Char('.');
  return TryStrToCurr(Plain, Value, Settings);
}

void SearchBoxKeyDown(TDataSet* DataSet, Word& Key)
{
  if (Key == VK_UP)
    DataSet->Prior();
  else if (Key == VK_DOWN)
    DataSet->Next();
  Key = 0;
}

void WheelToFocusedBox(std::initializer_list<TWinControl*> Boxes, Word Key)
{
  for (TWinControl* Box : Boxes)
    if (Box->Focused())
      Box->Perform(WM_KEYDOWN, Key, 0);
}

void SetPrefixFilter(TDataSet* DataSet, const String& FieldName, const String& Text)
{
  if (Text.isEmpty()) {
    // A filter text the list was opened with (one product's routes) stays.
    DataSet->SetOnFilterRecord(nullptr);
    DataSet->SetFilteredValue(!DataSet->Filter().isEmpty());
    return;
  }
  DataSet->SetOnFilterRecord([FieldName, Text](TDataSet* Set, bool& Accept) {
    Accept = Set->FieldByName(FieldName)->AsString().startsWith(Text, Qt::CaseInsensitive);
  });
  DataSet->SetFilteredValue(true);
}

void RestoreRecNo(TDataSet* DataSet, Integer RecNo)
{
  if (RecNo >= 1 && DataSet->RecordCount() >= RecNo)
    DataSet->SetRecNo(RecNo);
}

TComponent* FormObject(const char* Name)
{
  const String Wanted = QString::fromLatin1(Name);
  if (TComponent* Found = Application->FindComponent(Wanted))
    return Found;
  return CreateDeferredForm(Wanted) ? Application->FindComponent(Wanted) : nullptr;
}

bool FormInProgram(const char* Name)
{
  const String Wanted = QString::fromLatin1(Name);
  return Application->FindComponent(Wanted) || FormCreationDeferred(Wanted);
}

void NumberBoxKeyPress(QChar& Key)
{
  // Backspace and the editing commands (Ctrl+A, Ctrl+C, Ctrl+V, Ctrl+X)
  // come as control characters: dropping them would lose the paste.
  if (Key.unicode() < 32)
    return;
  Key = PlainDigit(Key);
  if (!MayBelongToNumber(Key))
    Key = QChar(0);
}

bool TypedTextFits(const String& Text, Integer MaxChars, const String& BoxName)
{
  // The server counts characters, not UTF-16 units: an emoji is one.
  if (Text.toUcs4().size() <= MaxChars)
    return true;
  Application->MessageBox(QStringLiteral("В поле \"%1\" можно ввести не более %2 символов!")
                              .arg(ArgText(BoxName), ArgText(MaxChars)),
                          QStringLiteral("Ошибка"), MB_OK | MB_ICONERROR);
  return false;
}

bool FieldFlag(TField* Field)
{
  const String Text = Field->AsString().trimmed();
  return Text == u'1' || Text == QStringLiteral("-1") || Text.compare(QStringLiteral("t"), Qt::CaseInsensitive) == 0 ||
         Text.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0;
}

void SetContainsFilter(TDataSet* DataSet, const String& FieldName, const String& Text)
{
  if (Text.isEmpty()) {
    DataSet->SetOnFilterRecord(nullptr);
    DataSet->SetFilteredValue(!DataSet->Filter().isEmpty());
    return;
  }
  DataSet->SetOnFilterRecord([FieldName, Text](TDataSet* Set, bool& Accept) {
    Accept = Set->FieldByName(FieldName)->AsString().contains(Text, Qt::CaseInsensitive);
  });
  DataSet->SetFilteredValue(true);
}

void DeleteListRow(TADOQuery* List, const String& DeleteText, const String& NotDeleted)
{
  DeleteCurrentRow(List, QStringLiteral("Удалить строку?"), DeleteText, NotDeleted);
}

static bool RefuseBox(TEdit* Box, const String& Message)
{
  Application->MessageBox(Message, QStringLiteral("Ошибка"), MB_OK | MB_ICONERROR);
  Box->SetFocus();
  return false;
}

// The lists show numbers with six decimals; a number that does not fit is
// refused rather than stored rounded or refused by the server. None of the
// boxes takes a negative number.
bool BoxNumber(TEdit* Box, const char* Label, String& Plain, qsizetype MaxWhole, qsizetype MaxFraction)
{
  const String Text = Trim(Box->Text());
  const String Name = QString::fromUtf8(Label);
  if (!TypedNumberText(Text, Plain))
    return RefuseBox(Box, TextRefusalMessage(trNotANumber, Name, Text));
  if (Plain.startsWith(u'-'))
    return RefuseBox(Box, TextRefusalMessage(trBelowMinimum, Name, Text, QStringLiteral("0")));
  const qsizetype Point = Plain.indexOf(u'.');
  const qsizetype Whole = Point < 0 ? Plain.size() : Point;
  if (Whole > MaxWhole && Plain.left(Whole) != QLatin1String("0")) {
    String High(MaxWhole, u'9');
    if (MaxFraction > 0 && MaxFraction < 40)
      High += u'.' + String(MaxFraction, u'9');
    return RefuseBox(Box, TextRefusalMessage(trOutOfRange, Name, Text, NumberRangeText(QStringLiteral("0"), High)));
  }
  if (DecimalsOf(Plain) > MaxFraction)
    return RefuseBox(Box, TextRefusalMessage(trTooManyDecimals, Name, Text, QString::number(MaxFraction)));
  return true;
}

bool BoxWholeNumber(TEdit* Box, const char* Label, Integer& Value, qsizetype MaxWhole)
{
  String Plain;
  if (!BoxNumber(Box, Label, Plain, MaxWhole, std::numeric_limits<qsizetype>::max()))
    return false;
  if (Plain.contains(u'.'))
    return RefuseBox(Box, TextRefusalMessage(trNotAnInteger, QString::fromUtf8(Label), Trim(Box->Text())));
  Value = Plain.toInt();
  return true;
}

bool AboveZero(const String& Plain)
{
  for (QChar C : Plain)
    if (C.isDigit() && C != u'0')
      return true;
  return false;
}

void RunInTransaction(const std::function<void()>& Action, TADOConnection* Db)
{
  if (!Db)
    Db = DataModule6->ADO_DB;
  Db->WriteInTransaction([&] {
    Action();
    // The checks the server keeps for the commit, made now: a refusal is a
    // statement's error like any other, not a commit whose answer is lost.
    Db->Execute(QStringLiteral("SET CONSTRAINTS ALL IMMEDIATE"));
  });
}

// A window with a list of its own closes with it: the list must be opened
// again to be seen.
static bool ShowsList(TComponent* Form)
{
  for (Integer I = 0; I < Form->ComponentCount(); ++I)
    if (dynamic_cast<TCustomGridEh*>(Form->Components(I)) || dynamic_cast<TDBGrid*>(Form->Components(I)))
      return true;
  return false;
}

void TellCommitOutcomeUnknown(TObject* Sender)
{
  TCustomForm* Pressed = dynamic_cast<TCustomForm*>(Sender);
  if (auto* Control = dynamic_cast<TControl*>(Sender); Control && !Pressed)
    Pressed = GetParentForm(Control, false);
  bool ListClosed = false;
  if (Pressed && Pressed->FormState().Contains(fsModal)) {
    Pressed->SetModalResult(mrCancel);
    ListClosed = ShowsList(Pressed);
  }
  TADOConnection* Db = DataModule6->ADO_DB;
  std::vector<TCustomADODataSet*> Open;
  // A row being typed into elsewhere keeps what was typed.
  for (Integer I = 0; I < Db->DataSetCount(); ++I)
    if (Db->DataSets(I)->Active() && Db->DataSets(I)->State() == dsBrowse)
      Open.push_back(Db->DataSets(I));
  // The box says what was done: lists read again, the window closed.
  bool Reread = !Open.empty();
  for (TCustomADODataSet* List : Open) {
    try {
      ReopenAtRow(List);
    } catch (Exception&) {
      // The server is still out of reach: the box says to read it later.
      Reread = false;
    }
  }
  Application->MessageBox(CommitOutcomeUnknownText(Db->ConnectionString(), Reread, ListClosed), QStringLiteral("Внимание"),
                          MB_OK | MB_ICONWARNING);
}

void DecimalCommaKeyPress(QChar& Key)
{
  NumberBoxKeyPress(Key);
  if (Key == u'.')
    Key = u',';
}

void ReopenAtRow(TDataSet* DataSet)
{
  const TListPlace Place = ListPlace(DataSet);
  DataSet->Close();
  DataSet->Open();
  ReturnToPlace(DataSet, Place);
}

TListPlace ListPlace(TDataSet* DataSet)
{
  TListPlace Place;
  if (!DataSet->Active() || DataSet->IsEmpty())
    return Place;
  Place.RecNo = DataSet->RecNo();
  if (TField* Key = DataSet->FindField(QStringLiteral("id")))
    Place.Id = Key->Value();
  return Place;
}

void ReturnToPlace(TDataSet* DataSet, const TListPlace& Place)
{
  if (!DataSet->Active() || DataSet->IsEmpty())
    return;
  if (!VarIsEmpty(Place.Id) && !VarIsNull(Place.Id) && DataSet->FindField(QStringLiteral("id")) &&
      DataSet->Locate(QStringLiteral("id"), Place.Id, {}))
    return;
  RestoreRecNo(DataSet, Place.RecNo);
}

bool DoubleClickOnCurrentRow(TCustomGridEh* Grid)
{
  if (!Grid)
    return true;
  const TPoint At = Grid->ScreenToClient(Mouse()->CursorPos());
  const TRect Client = Grid->ClientRect();
  if (At.X < Client.Left || At.Y < Client.Top || At.X >= Client.Right || At.Y >= Client.Bottom)
    return true;
  const TGridCoord Cell = Grid->MouseCoord(At.X, At.Y);
  return Cell.Y >= Grid->FixedRowCount() && Cell.Y < Grid->RowCount();
}

void ShowBookToPick(const char* BookName, Integer PickCode, TDataSet* Data)
{
  auto* Book = dynamic_cast<TCustomForm*>(FormObject(BookName));
  if (!Book || Book->Showing())
    return;
  OwnedComponent<TControl>(Book, "Button1")->SetVisible(false);
  OwnedComponent<TControl>(Book, "Button3")->SetVisible(false);
  auto* Pick = OwnedComponent<TButton>(Book, "Button2");
  Pick->SetCaption(QStringLiteral("Выбрать"));
  Pick->SetDefault(true);
  Pick->SetVisible(true);
  // A search left from an earlier use would hide the rows to pick from.
  if (auto* Search = dynamic_cast<TEdit*>(Book->FindComponent(QStringLiteral("Edit1")))) {
    Search->SetVisible(true);
    Search->Clear();
  }
  Book->SetTag(PickCode);
  ScopeExit CloseData([Data] { Data->Close(); });
  Data->Open();
  Book->ShowModal();
}

void PickFromCatalogue(const char* PickSql, Integer PickCode)
{
  auto* Catalogue = dynamic_cast<TCustomForm*>(FormObject("Form3"));
  if (!Catalogue || Catalogue->Showing())
    return;
  TADOQuery* Items = DataModule6->inventory_items;
  const String Kept = Items->SQL()->Text();
  ScopeExit Restore([&] {
    OwnedComponent<TControl>(Catalogue, "Button1")->SetVisible(true);
    OwnedComponent<TControl>(Catalogue, "Button3")->SetVisible(true);
    auto* Change = OwnedComponent<TButton>(Catalogue, "Button2");
    Change->SetDefault(false);
    Change->SetCaption(QStringLiteral("Изменить"));
    Items->SetFilteredValue(false);
    Items->Close();
    Items->SQL()->SetText(Kept);
  });
  Items->Close();
  Items->SQL()->SetText(QString::fromUtf8(PickSql));
  ShowBookToPick("Form3", PickCode, Items);
}

void RegisterUnit6Classes()
{
  RegisterClassInfo<TDataModule6, TDataModule>("TDataModule6");
}
