// Unit23.cpp: the login dialog: connection from the command line and the
// typed account, user lookup, rights by login, and the signed-in run of the
// main window.
#include "app/Unit23.h"

#include "app/Project1.h"
#include "app/Unit1.h"
#include "app/Unit6.h"
#include "platform/data/ADODB.h"
#include "platform/data/ConnectionLoss.h"
#include "platform/data/Odbc.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Menus.h"
#include "platform/gui/StdCtrls.h"
#include "platform/gui/Themes.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/TypInfo.h"

#include <QDebug>
#include <QStandardPaths>

#include <algorithm>

TForm23* Form23 = nullptr;
TSignedInUser SignedInUser;

// ---------------------------------------------------------------------------
// Connection target

TConnectionTarget ConnectionTargetFromParams(const QStringList& Params)
{
  TConnectionTarget Target;
  if (Params.isEmpty()) {
    Target.DataSource = QStringLiteral("velmora_dev");
    return Target;
  }
  if (Params.size() >= 2 && !Params[0].isEmpty() && !Params[1].isEmpty()) {
    Target.DriverKind = true;
    Target.Server = Params[0];
    Target.Database = Params[1];
    return Target;
  }
  // Two parameters with one of them empty name no server: an empty source.
  if (Params.size() == 1)
    Target.DataSource = Params[0];
  return Target;
}

// A value from the command line goes into the driver string as one value,
// whatever it holds.
static String OdbcValue(const String& Value)
{
  static const QString Special = QStringLiteral(";{}=");
  const bool Plain = Value.trimmed() == Value &&
                     std::none_of(Value.begin(), Value.end(), [](QChar C) { return Special.contains(C); });
  return Plain ? Value : QuoteOdbcConnectionValue(Value);
}

String ConnectionStringFor(const TConnectionTarget& Target)
{
  if (!Target.DriverKind)
    return QStringLiteral("Provider=MSDASQL.1;Persist Security Info=False;Data Source=") +
           QuoteConnectionValue(Target.DataSource);
  return QStringLiteral("DRIVER={PostgreSQL UNICODE};DATABASE=") + OdbcValue(Target.Database) +
         QStringLiteral(";SERVER=") + OdbcValue(Target.Server) +
         QStringLiteral(";PORT=5432;SSLmode=prefer;"
                        "ReadOnly=0;Protocol=7.4;FakeOidIndex=0;ShowOidColumn=0;RowVersioning=0;ShowSystemTables=0;"
                        "Fetch=100;UnknownSizes=0;MaxVarcharSize=255;MaxLongVarcharSize=8190;"
                        "Debug=0;CommLog=0;UseDeclareFetch=0;TextAsLongVarchar=1;UnknownsAsLongVarchar=0;"
                        "BoolsAsChar=1;Parse=0;ExtraSysTablePrefixes=;LFConversion=1;UpdatableCursors=1;"
                        "TrueIsMinus1=0;BI=0;ByteaAsLongVarBinary=1;UseServerSidePrepare=1;LowerCaseIdentifier=0;"
                        "D6=-101;OptionalErrors=0;XaOpt=1");
}

String ConnectionTargetText(const TConnectionTarget& Target)
{
  if (Target.DriverKind)
    return QStringLiteral("сервер: ") + Target.Server + QStringLiteral(", БД: ") + Target.Database;
  return QStringLiteral("Data Source: ") + Target.DataSource;
}

TConnectionTarget ConnectionTargetOf(const String& ConnectionString)
{
  TConnectionTarget Target;
  for (const odbc::TConnAttr& A : odbc::ParseOdbcConnectionString(OdbcConnectionString(ConnectionString))) {
    const String Key = A.Key.toUpper();
    if (Key == QLatin1String("DSN"))
      Target.DataSource = A.Value;
    else if (Key == QLatin1String("SERVER") || Key == QLatin1String("SERVERNAME"))
      Target.Server = A.Value;
    else if (Key == QLatin1String("DATABASE"))
      Target.Database = A.Value;
  }
  Target.DriverKind = Target.DataSource.isEmpty() && !Target.Server.isEmpty();
  return Target;
}

String StartConnectionFailureText(const String& ConnectionString, const String& SqlState, const String& Reason)
{
  const TConnectionTarget Target = ConnectionTargetOf(ConnectionString);
  const String Where = ConnectionTargetText(Target);
  if (SqlState == QLatin1String("IM002"))
    return QStringLiteral("Источник данных ODBC «") + Target.DataSource +
           QStringLiteral("» не найден.\n\nДобавьте его в файл odbc.ini и запустите программу снова.");
  if (odbc::IsConnectionLoss(SqlState, Reason))
    return QStringLiteral("Нет связи с сервером базы данных (") + Where +
           (Target.DriverKind
              ? QStringLiteral(").\n\nПроверьте, что сервер PostgreSQL запущен и доступен по сети, "
                               "и запустите программу снова.")
              : QStringLiteral(").\n\nПроверьте, что сервер PostgreSQL запущен и что источник данных в "
                               "odbc.ini указывает на него, и запустите программу снова."));
  return QStringLiteral("Не удалось подключиться к базе данных (") + Where + QStringLiteral("):\n") + Reason;
}

String ConnectionLostText(const String& ConnectionString)
{
  return QStringLiteral("Нет связи с сервером базы данных (") + ConnectionTargetText(ConnectionTargetOf(ConnectionString)) +
         QStringLiteral("). Последнее действие не выполнено, введённые данные не записаны.\n\n"
                        "Проверьте, что сервер работает, и повторите действие: программа подключится снова.");
}

String CommitOutcomeUnknownText(const String& ConnectionString, bool ListReread, bool WindowClosed)
{
  String Check;
  if (!ListReread)
    Check = QStringLiteral("Откройте список заново и проверьте по нему, что записано, прежде чем повторять.");
  else if (WindowClosed)
    Check = QStringLiteral("Окно закрыто, список прочитан с сервера заново: откройте его и проверьте по нему, что "
                           "записано, прежде чем повторять.");
  else
    Check = QStringLiteral("Список прочитан с сервера заново: проверьте по нему, что записано, прежде чем повторять.");
  return QStringLiteral("Связь с сервером прервалась, когда запись уже ушла на сервер: записано ли, узнать не удалось. ") +
         Check +
         QStringLiteral("\n\nСервер базы данных: ") + ConnectionTargetText(ConnectionTargetOf(ConnectionString)) +
         QStringLiteral(". Программа подключится снова при следующем действии.");
}

// A statement the server stopped before its end (its time out, a cancel,
// a conflict with another user's transaction): the transaction is undone
// whole. The driver may pass the state on as a general one: the server's
// words (English or Russian) tell it then.
static String StoppedStatementReason(const String& SqlState, const String& Message)
{
  auto Says = [&](std::initializer_list<const char*> Words) {
    return std::any_of(Words.begin(), Words.end(),
                       [&](const char* W) { return Message.contains(QString::fromUtf8(W), Qt::CaseInsensitive); });
  };
  const bool Cancelled = SqlState == QLatin1String("57014") || SqlState == QLatin1String("HY008") ||
                         Says({"canceling statement due to", "выполнение оператора отменено"});
  if (Cancelled && Says({"statement timeout", "тайм-аута"}))
    return QStringLiteral("Сервер базы данных прервал это действие: оно шло дольше, чем сервер ждёт одну команду. "
                          "Повторите действие позже.");
  if (Cancelled)
    return QStringLiteral("Сервер базы данных прервал это действие: его выполнение отменили на сервере. "
                          "Повторите действие.");
  if (SqlState == QLatin1String("40001") || Says({"could not serialize access", "не удалось сериализовать"}))
    return QStringLiteral("Сервер базы данных не принял это действие: те же данные в это же время менял другой "
                          "пользователь. Повторите действие.");
  if (SqlState == QLatin1String("40P01") || Says({"deadlock detected", "взаимоблокировка"}))
    return QStringLiteral("Сервер базы данных прервал это действие: оно и действие другого пользователя ждали друг "
                          "друга. Повторите действие.");
  if (SqlState.startsWith(QLatin1String("40")) && SqlState != QLatin1String("40003"))
    return QStringLiteral("Сервер базы данных прервал это действие и отменил его целиком. Повторите действие.");
  return String();
}

String ServerRefusalReason(const Exception& E)
{
  const auto* Db = dynamic_cast<const EOleException*>(&E);
  if (!Db)
    return String();
  if (Db->SqlState() == QLatin1String("42501"))
    return QStringLiteral("Сервер базы данных не разрешил это действие: у вашей учётной записи нет на него прав.");
  // Connecting again after a lost link, the login's connections (or the
  // server's) were all taken.
  switch (odbc::ConnectionsTaken(Db->SqlState(), Db->Message())) {
  case odbc::TConnectionsTaken::Login:
    return QStringLiteral("Сервер базы данных не принял подключение: все подключения, разрешённые вашему логину, "
                          "заняты. Закройте программу, открытую под этим логином на другом рабочем месте, и "
                          "повторите действие.");
  case odbc::TConnectionsTaken::Server:
    return QStringLiteral("Сервер базы данных не принял подключение: все его подключения заняты. Повторите "
                          "действие позже.");
  case odbc::TConnectionsTaken::No:
    break;
  }
  // Every login waits for a lock no longer than its lock_timeout
  // (db/login_limits.sql); the driver may pass the state on as a general one.
  if (Db->SqlState() == QLatin1String("55P03") || Db->Message().contains(QLatin1String("lock timeout")) ||
      Db->Message().contains(QStringLiteral("тайм-аута блокировки")))
    return QStringLiteral("Сервер базы данных не принял это действие: данные, которые оно меняет или читает, "
                          "занял другой пользователь дольше, чем сервер ждёт. Повторите действие позже.");
  if (const String Stopped = StoppedStatementReason(Db->SqlState(), Db->Message()); !Stopped.isEmpty())
    return Stopped;
  // A server's word (an SQLSTATE, a rule's name) and the client's for it.
  struct TRule {
    const char* Key;
    const char* Text;
  };
  // Refusals of the table's own rules: the server's text only as a detail.
  static const TRule States[] = {
    {"23505", "такая запись уже есть: повторяется значение, которое в таблице должно быть единственным"},
    {"22001", "текст длиннее, чем вмещает поле"},
    {"22003", "число не помещается в поле"},
    {"23502", "не заполнено обязательное поле"},
    {"23503", "запись связана с другими записями или ссылается на запись, которой нет"},
  };
  for (const TRule& State : States)
    if (Db->SqlState() == QLatin1String(State.Key))
      return QStringLiteral("Сервер базы данных не принял это действие: ") + QString::fromUtf8(State.Text) +
             QStringLiteral(".\n\nПодробности: ") + Db->Message();
  // Any other rule of the data's integrity (an exclusion, a restriction).
  if (Db->SqlState().startsWith(QLatin1String("23")) && Db->SqlState() != QLatin1String("23514"))
    return QStringLiteral("Сервер базы данных не принял это действие: оно нарушило бы правило целостности данных."
                          "\n\nПодробности: ") +
           Db->Message();
  if (Db->SqlState() != QLatin1String("23514"))
    return String();
  // The server names the rule it holds to; its own words stay out.
  static const TRule Rules[] = {
    {"_brak_within_kol_vo\"", "брак больше количества"},
    {"smena_hours_within_day\"", "у работника больше 24 часов за день"},
    {"h_tabel_hours_within_day\"", "в табеле за день стало бы меньше нуля или больше 24 часов"},
    {"_not_below_zero\"", "остаток или резерв на складе стал бы меньше нуля"},
    {"_not_negative\"", "количество или цена меньше нуля"},
  };
  String Why = QStringLiteral("значение не проходит проверку базы данных");
  for (const TRule& Rule : Rules)
    if (Db->Message().contains(QString::fromUtf8(Rule.Key))) {
      Why = QString::fromUtf8(Rule.Text);
      break;
    }
  return QStringLiteral("Сервер базы данных не принял это действие: ") + Why + u'.';
}

String ServerRefusalText(const Exception& E, const String& Action)
{
  const String Reason = ServerRefusalReason(E);
  if (Reason.isEmpty())
    return String();
  return (Action.isEmpty() ? QStringLiteral("Действие не выполнено")
                           : QStringLiteral("Действие «") + Action + QStringLiteral("» не выполнено")) +
         QStringLiteral(", ничего не записано.\n") + Reason;
}

String DataErrorText(const Exception& E, const String& Action)
{
  const String Refused = ServerRefusalText(E, Action);
  if (!Refused.isEmpty())
    return Refused;
  const String Head = Action.isEmpty() ? QStringLiteral("Действие не выполнено.")
                                       : QStringLiteral("Действие «") + Action + QStringLiteral("» не выполнено.");
  // Already in the user's words.
  if (dynamic_cast<const ERowDeleted*>(&E) || dynamic_cast<const ERowChanged*>(&E))
    return Head + u'\n' + E.Message();
  return Head + QStringLiteral(" Программа или сервер базы данных сообщили об ошибке.\n\nПодробности: ") + E.Message();
}

String ActionName(TObject* Sender)
{
  if (auto* Item = dynamic_cast<TMenuItem*>(Sender))
    return String(Item->Caption()).remove(u'&');
  if (auto* Button = dynamic_cast<TButton*>(Sender))
    return String(Button->Caption()).remove(u'&');
  if (auto* Control = dynamic_cast<TControl*>(Sender))
    if (TCustomForm* Form = GetParentForm(Control))
      return Form->Caption();
  if (TCustomForm* Form = Application->ActiveForm())
    return Form->Caption();
  return String();
}

static QStringList CommandLineParams()
{
  QStringList Params;
  for (Integer I = 1; I <= ParamCount(); ++I)
    Params << ParamStr(I);
  return Params;
}

// ---------------------------------------------------------------------------
// Rights

TLoginRights RightsForLogin(const String& Login, const TLoginGroups& Groups)
{
  const bool Approver = Login == QLatin1String("sys") || Groups.Approver;
  const bool Economist = Login == QLatin1String("econom") || Groups.Economist;
  // A login in no group known here has the ordinary rights.
  if (!Approver && !Economist && !Groups.Clerk && !Groups.User)
    return TLoginRights();
  // Each group's rights; a login in several has what any of them gives, as
  // the server gives it the union of their grants.
  TLoginRights Rights;
  Rights.ShiftEdit = Rights.ShiftLog = Rights.Books = Rights.Reports = false;
  auto Add = [&](bool Edit, bool Accept, bool ShiftLog, bool Books, bool Reports, bool CleanOut) {
    Rights.ShiftEdit |= Edit;
    Rights.ShiftAccept |= Accept;
    Rights.ShiftLog |= ShiftLog;
    Rights.Books |= Books;
    Rights.Reports |= Reports;
    Rights.CleanOut |= CleanOut;
    Rights.Roles |= CleanOut;
  };
  if (Approver)
    Add(true, true, true, true, true, true);
  if (Groups.User)
    Add(true, false, true, true, true, false);
  if (Groups.Clerk)
    Add(false, true, true, false, false, false);
  if (Economist)
    Add(false, false, false, false, true, false);
  return Rights;
}

bool ReadServerGroups(TADOConnection* Db, TLoginGroups& Groups)
{
  TADOQuery Query(nullptr);
  Query.SetConnection(Db);
  // A superuser counts as a member of every role: it is an administrator.
  // The login's own memberships only: no account reads the list of roles,
  // nor another login's (the server lets anyone ask only of himself).
  Query.SQL()->SetText(QStringLiteral(
    "SELECT g.grp, CASE WHEN current_setting('is_superuser') = 'on' THEN g.grp = 'velmora_admin' "
    "ELSE pg_has_role(to_regrole(g.grp), 'MEMBER') END AS member "
    "FROM unnest(ARRAY['velmora_admin', 'velmora_clerk', 'velmora_economist', 'velmora_user']) AS g(grp) "
    "WHERE to_regrole(g.grp) IS NOT NULL"));
  Query.Open();
  Groups = {};
  if (Query.IsEmpty())
    return false;
  for (Query.First(); !Query.Eof(); Query.Next()) {
    if (!FieldFlag(Query.FieldByName(QStringLiteral("member"))))
      continue;
    const String Group = Query.FieldByName(QStringLiteral("grp"))->AsString();
    Groups.Approver |= Group == QLatin1String("velmora_admin");
    Groups.Clerk |= Group == QLatin1String("velmora_clerk");
    Groups.Economist |= Group == QLatin1String("velmora_economist");
    Groups.User |= Group == QLatin1String("velmora_user");
  }
  return true;
}

String CollationLocaleOfServer(const String& Provider, const String& Collate, const String& IcuLocale)
{
  if (Provider == QLatin1String("i") && !IcuLocale.trimmed().isEmpty())
    return IcuLocale.trimmed();
  String Name = Collate.trimmed();
  if (Provider == QLatin1String("b") || Name.isEmpty() || Name == QLatin1String("C") ||
      Name == QLatin1String("POSIX") || Name.startsWith(QLatin1String("C.")))
    return QStringLiteral("C");
  // The C library's collation: the same locale of this machine's C library.
  return QStringLiteral("libc:") + Name;
}

void ReadServerCollation(TADOConnection* Db)
{
  try {
    TADOQuery Query(nullptr);
    Query.SetConnection(Db);
    // The ICU locale's column has two names across server versions.
    Query.SQL()->SetText(QStringLiteral(
      "SELECT d.datlocprovider::text AS provider, d.datcollate::text AS coll, "
      "coalesce(to_jsonb(d) ->> 'daticulocale', to_jsonb(d) ->> 'datlocale') AS icu "
      "FROM pg_database d WHERE d.datname = current_database()"));
    Query.Open();
    if (Query.IsEmpty())
      return;
    SetTextCollationLocale(CollationLocaleOfServer(Query.FieldByName(QStringLiteral("provider"))->AsString(),
                                                   Query.FieldByName(QStringLiteral("coll"))->AsString(),
                                                   Query.FieldByName(QStringLiteral("icu"))->AsString()));
  } catch (const Exception& E) {
    qWarning().noquote() << "The server's collation was not read; texts keep the order built in:" << E.Message();
  }
}

TLoginGroups GroupsFromLists(const String& Login, const QStringList& Clerks, const QStringList& Approvers)
{
  TLoginGroups Groups;
  Groups.Approver = Approvers.contains(Login, Qt::CaseSensitive);
  Groups.Clerk = Clerks.contains(Login, Qt::CaseSensitive);
  return Groups;
}

String RightsFilePath()
{
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         QStringLiteral("/velmora/rights.ini");
}

static QStringList LoginList(const String& Text)
{
  QStringList Logins;
  for (const QString& Item : Text.split(u',', Qt::SkipEmptyParts))
    if (!Item.trimmed().isEmpty())
      Logins << Item.trimmed();
  return Logins;
}

void ReadRightsFile(QStringList& Clerks, QStringList& Approvers)
{
  TMemIniFile Ini(RightsFilePath());
  Clerks = LoginList(Ini.ReadString(QStringLiteral("Rights"), QStringLiteral("Clerks"), String()));
  Approvers = LoginList(Ini.ReadString(QStringLiteral("Rights"), QStringLiteral("Approvers"), String()));
}

// ---------------------------------------------------------------------------
// TForm23

TForm23::TForm23(TComponent* AOwner) : TForm(AOwner) {}

TForm23::~TForm23()
{
  if (Form23 == this)
    Form23 = nullptr;
}

void TForm23::Loaded()
{
  inherited::Loaded();
  Edit1 = OwnedComponent<TEdit>(this, "Edit1");
  Button1 = OwnedComponent<TButton>(this, "Button1");
  Button2 = OwnedComponent<TButton>(this, "Button2");
  Timer1 = OwnedComponent<TTimer>(this, "Timer1");
  Edit2 = OwnedComponent<TEdit>(this, "Edit2");
  Label1 = OwnedComponent<TLabel>(this, "Label1");
  Label2 = OwnedComponent<TLabel>(this, "Label2");
  Label3 = OwnedComponent<TLabel>(this, "Label3");
  Label4 = OwnedComponent<TLabel>(this, "Label4");
  ComboBox1 = OwnedComponent<TComboBox>(this, "ComboBox1");
}

// The dialog is stored visible: it activates before its creation returns.
void TForm23::FormCreate(TObject*)
{
  Form23 = this;
  Params = CommandLineParams();
  CommonFormSetup(this);
  ComboBox1->Items()->Clear();
  for (const QString& Name : TStyleManager::StyleNames())
    ComboBox1->Items()->Add(Name);
}

void TForm23::FormActivate(TObject*)
{
  if (Application->Terminated())
    return;
  // Before the sign-in only while the start account got a connection (it
  // has few): the sign-in checks again as the user. A connection still
  // being made runs it when it is.
  FLockOwed = DataModule6->StartConnectionPending();
  if (DataModule6->ADO_DB->Connected())
    CheckBuildVersion();
  else
    FillBuildStamp();
  ReleaseStartConnection();
  SetCaption(QStringLiteral("Авторизация (build: ") + IntToStr(Form1->BuildDate) + u'.' +
             IntToStr(Form1->BuildTime) + u')');
  const TConnectionTarget Target = ConnectionTargetFromParams(Params);
  if (Target.DriverKind)
    Label3->SetCaption(QStringLiteral("Сервер: ") + Target.Server + QStringLiteral(", БД: ") + Target.Database);
  ComboBox1->SetItemIndex(ComboBox1->Items()->IndexOf(TStyleManager::ActiveStyle()->Name()));
}

static Integer IntegerOrZero(TDataSet* DataSet, const char* FieldName)
{
  if (DataSet->IsEmpty())
    return 0;
  TField* Field = DataSet->FieldByName(QString::fromLatin1(FieldName));
  return Field->IsNull() ? 0 : Field->AsInteger();
}

void TForm23::Button1Click(TObject*)
{
  SignedInUser.ShiftNo = 1;
  const String Login = Trim(Edit1->Text());
  const String Password = Trim(Edit2->Text());
  // With no login the driver would sign in as the system's account.
  if (Login.isEmpty()) {
    Application->MessageBox(QStringLiteral("Поле \"Логин\" не заполнено: введите логин."), QStringLiteral("Ошибка"),
                            MB_OK | MB_ICONERROR);
    Edit1->SetFocus();
    return;
  }

  FLockOwed = false;
  DataModule6->AbandonStartConnection();
  if (!Connect(ConnectionTargetFromParams(Params), Login, Password))
    return;
  SignedInUser.Login = Login.toUtf8();
  Edit2->SetText(String());   // the password lives on only inside the open connection
  // The version lock and the user's row are read as the user: the account
  // every workstation holds is not needed to sign in, and reads no staff.
  // A login the server gives no group reads neither, and signs in without.
  SignedInUser.UserId = SignedInUser.PersonId = 0;
  try {
    CheckBuildVersion();
    if (Application->Terminated())
      return;
    TADOQuery* User = DataModule6->user;
    User->Close();
    User->Parameters()->ParamByName(QStringLiteral("s_name"))->SetValue(Login);
    User->Open();
    SignedInUser.UserId = IntegerOrZero(User, "id");
    SignedInUser.PersonId = IntegerOrZero(User, "id_person");
    User->Close();
  } catch (const EOleException& E) {
    if (E.SqlState() != QLatin1String("42501"))
      throw;
  }

  // The server's groups decide; a database without them leaves it to the
  // site's rights file.
  TLoginGroups Groups;
  if (!ReadServerGroups(DataModule6->ADO_DB, Groups)) {
    QStringList Clerks, Approvers;
    ReadRightsFile(Clerks, Approvers);
    Groups = GroupsFromLists(Login, Clerks, Approvers);
  }
  ApplyRights(RightsForLogin(Login, Groups));
  for (TADOQuery* Shift : {DataModule6->Smena1, DataModule6->Smena2, DataModule6->Smena3, DataModule6->Smena4})
    Shift->Parameters()->ParamByName(QStringLiteral("OK"))->SetValue(QStringLiteral("ta"));

  Hide();
  Form1->ShowModal();
  Close();
}

// A refused account is told as such, and so are connections all taken (the
// login's own, or the server's); any other failure keeps the server's
// reason after the missing connection.
static String ConnectFailureText(const TConnectionTarget& Target, const String& Login, const Exception& E)
{
  const auto* Driver = dynamic_cast<const EOleException*>(&E);
  const String State = Driver ? Driver->SqlState() : String();
  if (odbc::IsLoginRefused(State, E.Message()))
    return QStringLiteral("Неверный логин или пароль: сервер не принял вход (") + ConnectionTargetText(Target) +
           QStringLiteral(").\n\nПроверьте логин и пароль и попробуйте снова.");
  switch (odbc::ConnectionsTaken(State, E.Message())) {
  case odbc::TConnectionsTaken::Login:
    return QStringLiteral("Вход под логином «") + Login +
           QStringLiteral("» не выполнен: этот логин уже занял все подключения к базе данных, которые ему "
                          "разрешены (") +
           ConnectionTargetText(Target) +
           QStringLiteral(").\n\nЗакройте программу, открытую под этим логином на другом рабочем месте, или "
                          "попросите администратора завершить его подключения, и попробуйте снова.");
  case odbc::TConnectionsTaken::Server:
    return QStringLiteral("Вход не выполнен: все подключения к серверу базы данных заняты (") +
           ConnectionTargetText(Target) +
           QStringLiteral(").\n\nПопробуйте войти позже или обратитесь к администратору.");
  case odbc::TConnectionsTaken::No:
    break;
  }
  return QStringLiteral("Подключение к БД отсутсвует (") + ConnectionTargetText(Target) + QStringLiteral(")\n\n") +
         E.Message();
}

// Reconnects ADO_DB to the target with the typed account. A refusal is
// shown and the program goes back to its first connection, so that the user
// can try again.
bool TForm23::Connect(const TConnectionTarget& Target, const String& Login, const String& Password)
{
  TADOConnection* Db = DataModule6->ADO_DB;
  const String Stored = Db->ConnectionString();
  try {
    Db->Close();
    Form1->SetCaption(QStringLiteral("VELMORA (") + ConnectionTargetText(Target) + u')');
    Db->SetConnectionString(ConnectionStringFor(Target));
    Db->Open(Login, Password);
    ReadServerCollation(Db);
    return true;
  } catch (Exception& E) {
    Application->MessageBox(ConnectFailureText(Target, Login, E), QStringLiteral("Ошибка"), MB_OK | MB_ICONERROR);
  }
  // Back to the first account, unconnected: the next lookup connects.
  Db->SetConnectionString(Stored);
  return false;
}

// Every workstation holds the start account, and the server lets it have few
// connections: a dialog left waiting must hold none of them.
void TForm23::ReleaseStartConnection()
{
  if (SignedInUser.Login.isEmpty())
    DataModule6->ADO_DB->Close();
}

void TForm23::StartConnectionMade()
{
  if (!FLockOwed)
    return;   // not activated yet: its activation runs the lock
  FLockOwed = false;
  RunReportingErrors(this, [this] {
    CheckBuildVersion();
    ReleaseStartConnection();
  });
}

static void SetEnabledByName(TComponent* Owner, const char* Name, bool Enabled)
{
  if (auto* Control = dynamic_cast<TControl*>(Owner->FindComponent(QString::fromLatin1(Name))))
    Control->SetEnabled(Enabled);
}

bool ActionAllowed(bool Granted)
{
  if (!Granted)
    Application->MessageBox(QStringLiteral("Недостаточно прав для этого действия."), QStringLiteral("Ошибка"),
                            MB_OK | MB_ICONERROR);
  return Granted;
}

void TForm23::ApplyRights(const TLoginRights& Rights)
{
  SignedInUser.Rights = Rights;
  Form1->N2->SetEnabled(Rights.Books);
  Form1->N11->SetEnabled(Rights.Books);
  Form1->N7->SetEnabled(Rights.Reports);
  Form1->N28->SetVisible(Rights.CleanOut);
  Form1->N20->SetEnabled(Rights.Roles);
  // The shift log joins the program with the production module; it keeps
  // the signed-in user.
  TComponent* ShiftLog = FormObject("Form45");
  if (!ShiftLog)
    return;
  SetOrdProp(ShiftLog, QStringLiteral("ShiftNo"), SignedInUser.ShiftNo);
  SetOrdProp(ShiftLog, QStringLiteral("UserId"), SignedInUser.UserId);
  SetOrdProp(ShiftLog, QStringLiteral("PersonId"), SignedInUser.PersonId);
  SetStrProp(ShiftLog, QStringLiteral("Login"), String::fromUtf8(SignedInUser.Login));
  for (const char* Name : {"Button1", "Button2", "Button3"})
    SetEnabledByName(ShiftLog, Name, Rights.ShiftEdit);
  SetEnabledByName(ShiftLog, "Button5", Rights.ShiftAccept);
  for (const char* Name : {"RadioButton1", "RadioButton2", "RadioButton3", "RadioButton4", "CBox1", "Button8",
                           "DBGrid2", "DateT"})
    SetEnabledByName(ShiftLog, Name, Rights.ShiftLog);
}

void TForm23::Button2Click(TObject*) { Close(); }

void TForm23::ComboBox1Change(TObject*)
{
  if (ComboBox1->ItemIndex() < 0)
    return;
  const String Name = ComboBox1->Items()->Strings(ComboBox1->ItemIndex());
  TStyleManager::TrySetStyle(Name, true);
  WriteStyleName(Name);
}

void TForm23::Timer1Timer(TObject*) { Application->Terminate(); }

void RegisterUnit23Classes()
{
  RegisterClassInfo<TForm23, TForm>("TForm23")
    .Handler("FormCreate", &TForm23::FormCreate)
    .Handler("FormActivate", &TForm23::FormActivate)
    .Handler("Button1Click", &TForm23::Button1Click)
    .Handler("Button2Click", &TForm23::Button2Click)
    .Handler("ComboBox1Change", &TForm23::ComboBox1Change)
    .Handler("Timer1Timer", &TForm23::Timer1Timer);
}
