// Unit23.h: the login dialog: builds the database connection from the
// command line and the typed account, signs the user in, applies the rights
// that go with the login and runs the main window.
#pragma once

#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Forms.h"

#include <QStringList>

class TADOConnection;

// Where the database is, from the command line: none or one parameter name
// an ODBC data source ("velmora_dev" when none), two name a PostgreSQL server
// and database.
struct TConnectionTarget {
  bool DriverKind = false;
  String DataSource;   // data-source kind
  String Server;       // driver kind
  String Database;
};
TConnectionTarget ConnectionTargetFromParams(const QStringList& Params);
// The connection string of a target, without the account: the typed login
// and password are handed to the connection separately, quoted there, and
// are not kept in the string.
String ConnectionStringFor(const TConnectionTarget& Target);
// "Сервер: S, БД: D" or "Data Source: N": how messages and captions name it.
String ConnectionTargetText(const TConnectionTarget& Target);
// The target a connection string names (a data source, or a driver string
// with a server and a database).
TConnectionTarget ConnectionTargetOf(const String& ConnectionString);

// The client's own words when the database cannot be reached: at start
// (by the SQLSTATE of the refusal: no such data source, no server, or the
// server's own reason) and when the server went away during work.
String StartConnectionFailureText(const String& ConnectionString, const String& SqlState, const String& Reason);
String ConnectionLostText(const String& ConnectionString);
// The link went with COMMIT on its way: the server may have written all of
// it. ListReread: the caller has read its list from the server again;
// WindowClosed: the window that showed it is gone with the write.
String CommitOutcomeUnknownText(const String& ConnectionString, bool ListReread, bool WindowClosed = false);
// Why the server refused a statement, in the client's words, when it did so
// for the user's rights (SQLSTATE 42501) or for a value its checks do not
// take (23514); empty for any other error. The caller names the action.
String ServerRefusalReason(const Exception& E);
// The whole message of an action the server refused: Action not done,
// nothing written, and why. Empty when E is no such refusal.
String ServerRefusalText(const Exception& E, const String& Action);
// Any error of the data layer as the user is told it: Action not done, the
// reason in Russian where it is known, else the program's or server's text
// as a detail.
String DataErrorText(const Exception& E, const String& Action);
// What the user ran: the caption of the button or menu item Sender, or
// else of its form.
String ActionName(TObject* Sender);

// What the login lets its user do.
struct TLoginRights {
  bool ShiftEdit = true;     // shift log "Добавить", "Изменить", "Удалить"
  bool ShiftAccept = false;  // shift log "Принять"
  bool ShiftLog = true;      // shift log: shifts, "Выходной", "Обновить", grid, date
  bool Books = true;         // "Справочники", "Табель по времени", routes from the pickers
  bool Reports = true;       // "Отчеты"
  bool CleanOut = false;     // "Очистить базу": the server lets only the approvers empty the tables
  bool Roles = false;        // "Администрарование", the roles book: the server lets only the approvers write it
};
// The groups of users the login is in, as the database's group roles keep
// them (db/rights.sql): the same groups give its rights on the server.
struct TLoginGroups {
  bool Approver = false;    // velmora_admin
  bool Clerk = false;       // velmora_clerk
  bool Economist = false;   // velmora_economist
  bool User = false;        // velmora_user (the administrators are in it too)
};
// Each group gives its rights: the administrators everything, the ordinary
// users the books, the shift log and the reports, the clerks the documents
// with the shift log to read and accept, the economists the reports. A
// login in several groups has the union, as on the server. "sys" is always
// an approver and "econom" always an economist; a login in no group has the
// ordinary rights. Logins compare exactly.
TLoginRights RightsForLogin(const String& Login, const TLoginGroups& Groups);
// The groups of the signed-in account of Db, read from the server. False
// when the database has no group roles yet: then the site's rights file
// names the clerks and the approvers, as before the server kept them.
bool ReadServerGroups(TADOConnection* Db, TLoginGroups& Groups);
// The client's text order for the server's collation: the ICU locale of an
// ICU database ("ru-RU"), the same C library locale for a C library one
// ("libc:ru_RU.UTF-8"), "C" for the byte order of "C", "POSIX" and the
// built-in one.
String CollationLocaleOfServer(const String& Provider, const String& Collate, const String& IcuLocale);
// Reads the database's collation and orders texts by it, so that a list
// sorted or filtered in the client gives the rows and order of the server's.
// A server that cannot say, or names a locale the client cannot open,
// leaves the order built in.
void ReadServerCollation(TADOConnection* Db);
// The site's rights file: $XDG_CONFIG_HOME/velmora/rights.ini, section
// [Rights], keys Clerks and Approvers (logins separated by commas); read
// only where the database has no group roles.
String RightsFilePath();
void ReadRightsFile(QStringList& Clerks, QStringList& Approvers);
TLoginGroups GroupsFromLists(const String& Login, const QStringList& Clerks, const QStringList& Approvers);

// The signed-in user, read by the shift log and the documents.
struct TSignedInUser {
  Integer ShiftNo = 0;
  Integer UserId = 0;
  Integer PersonId = 0;
  AnsiString Login;
  TLoginRights Rights;
};
extern TSignedInUser SignedInUser;

// The action's own check of the signed-in user's rights, for whatever
// reaches it past the menus and buttons that the rights hide: false, with a
// message, when the right is not granted.
bool ActionAllowed(bool Granted);

class TForm23 : public TForm {
  VELMORA_CLASS(TForm23)
  using inherited = TForm;
public:
  explicit TForm23(TComponent* AOwner);
  ~TForm23() override;

  TEdit* Edit1 = nullptr;       // login
  TButton* Button1 = nullptr;   // "Вход"
  TButton* Button2 = nullptr;   // "Отмена"
  TTimer* Timer1 = nullptr;     // ends the program after the version lock
  TEdit* Edit2 = nullptr;       // password
  TLabel* Label1 = nullptr;
  TLabel* Label2 = nullptr;
  TLabel* Label3 = nullptr;     // server and database
  TLabel* Label4 = nullptr;
  TComboBox* ComboBox1 = nullptr;   // style chooser
  // The command line's parameters, read when the dialog is created.
  QStringList Params;

  void FormCreate(TObject* Sender);
  void FormActivate(TObject* Sender);
  void Button1Click(TObject* Sender);
  void Button2Click(TObject* Sender);
  void ComboBox1Change(TObject* Sender);
  void Timer1Timer(TObject* Sender);
  // Closes the connection of the account the program starts with until
  // someone has signed in; a query opens it again when it needs it.
  void ReleaseStartConnection();
  // The start account's connection, made after the dialog activated: the
  // version lock the activation could not run.
  void StartConnectionMade();

protected:
  void Loaded() override;

private:
  bool Connect(const TConnectionTarget& Target, const String& Login, const String& Password);
  void ApplyRights(const TLoginRights& Rights);
  bool FLockOwed = false;
};

extern TForm23* Form23;

void RegisterUnit23Classes();
