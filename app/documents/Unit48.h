// Unit48.h: the material reserve form of one product's request lines, and
// the reservation of a request line: stock reserved with issue lines, or
// the follow-up requests that cover a shortage.
#pragma once

#include "app/RowAsRead.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Forms.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variants.h"

#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

class TADOConnection;
class TADOQuery;
class TDBEditEh;
class TDBGridEh;
class TDataSet;
class TDataSource;

class TForm48 : public TForm {
  VELMORA_CLASS(TForm48)
  using inherited = TForm;
public:
  explicit TForm48(TComponent* AOwner);
  ~TForm48() override;

  TDBEditEh* DBEditEh1 = nullptr;   // the product
  TDBEditEh* DBEditEh2 = nullptr;   // the material
  TDBGridEh* DBGridEh1 = nullptr;
  TPanel* Panel1 = nullptr;
  TButton* Button1 = nullptr;       // "Резерв"
  TButton* Button4 = nullptr;       // "Выход"
  TDataSource* DataSource1 = nullptr;

  void FormCreate(TObject* Sender);
  void Button1Click(TObject* Sender);

protected:
  void Loaded() override;
};

extern TFormObject<TForm48> Form48;

// One message box of a reservation run, shown in order once it is over.
struct TReserveMessage {
  String Text;
  String Caption;
  Integer Flags = 0;
};

// What a reservation run did.
enum class TReserveOutcome {
  Reserved,    // stock reserved: issue lines written, the line in state 1
  FollowUps,   // short: follow-up requests raised or reported as present
  Refused,     // a check refused it; nothing written
  Changed,     // the stock changed since the list was read; nothing written
  Failed,      // the server refused a statement; nothing written
  Unknown      // the link broke with COMMIT on its way: written or not
};

struct TReserveResult {
  TReserveOutcome Outcome = TReserveOutcome::Refused;
  bool BlankRequestMade = false;
  bool PurchaseMade = false;
  std::vector<TReserveMessage> Messages;
};

// Statements of one document action on a connection of its own choice
// (the data module's, or a second client's), every value bound.
using TDocumentValues = std::initializer_list<std::pair<const char*, Variant>>;
class TDocumentStatements {
public:
  explicit TDocumentStatements(TADOConnection* Db) : FDb(Db) {}
  std::unique_ptr<TADOQuery> Rows(const String& Sql, TDocumentValues Values);
  std::unique_ptr<TADOQuery> Rows(const char* Sql, TDocumentValues Values)
  {
    return Rows(QString::fromUtf8(Sql), Values);
  }
  // The first column of the first row the statement answers, or Null.
  Variant Scalar(const char* Sql, TDocumentValues Values);
  // A write of one row: any other count refuses the action, undone
  // (RowNotWrittenText).
  void Exec(const String& Sql, TDocumentValues Values);
  void Exec(const char* Sql, TDocumentValues Values) { Exec(QString::fromUtf8(Sql), Values); }
  // A write its caller weighs: answers how many rows the statement wrote.
  [[nodiscard]] Integer Count(const String& Sql, TDocumentValues Values);
  [[nodiscard]] Integer Count(const char* Sql, TDocumentValues Values) { return Count(QString::fromUtf8(Sql), Values); }
  // Whether the row Id of Table is still there: a refusal because a row
  // moved on tells one another user deleted apart.
  bool RowThere(const char* Table, const Variant& Id);

private:
  TADOConnection* FDb;
};

// Ends a document action before anything is committed, with the one
// message it shows.
class EDocumentStop : public Exception {
public:
  EDocumentStop(TReserveOutcome AOutcome, const TReserveMessage& AShown)
    : Exception(AShown.Text), Outcome(AOutcome), Shown(AShown)
  {
  }
  TReserveOutcome Outcome;
  TReserveMessage Shown;
};

// A user's write to a list (a line, a header, a state) run as a transaction
// on the data module's connection, so that a link lost before its COMMIT
// has written nothing, as the error box then says. A link lost with the
// COMMIT on its way leaves the outcome unknown: List is read again from the
// server, the user is told to check it before repeating ("Внимание"), and
// the call answers false. Any other failure goes on to the caller.
bool RunListWrite(TDataSet* List, const std::function<void()>& Write);

// Ends a document action with an error box of Text (caption "Ошибка");
// an empty Text ends it with nothing to tell (it had nothing to do).
[[noreturn]] void RefuseDocument(const String& Text);
[[noreturn]] inline void RefuseDocument(const char* Text) { RefuseDocument(QString::fromUtf8(Text)); }

struct TDocumentRun {
  bool Written = false;
  TReserveOutcome Stop = TReserveOutcome::Failed;
  TReserveMessage Shown;   // why nothing was written
};

// Runs Action as one transaction on Db: all of it is written, or, after an
// EDocumentStop or a statement the server refused, none of it; a refused
// statement is told as FailureLead followed by the server's text.
TDocumentRun RunDocumentAction(TADOConnection* Db, const String& FailureLead,
                               const std::function<void(TDocumentStatements&)>& Action);

// Shows why a document action wrote nothing, when there is something to
// tell, once ReadAgain (when given) has read the caller's lists again. A
// lost commit's box says the lists were read again only when they were.
void ShowDocumentStop(const TDocumentRun& Run, const std::function<void()>& ReadAgain = {});

// The box of a document action whose commit's answer was lost on Db.
TReserveMessage CommitOutcomeUnknownMessage(TADOConnection* Db, bool ListReread);

// What the list showed of the line when the user chose it: whether its
// stock covered its needs (-1: not known), and the line as the list showed
// it (nothing: not compared).
struct TReserveSeen {
  int Enough = -1;
  TRowAsRead Line = {};
};

// Reserves request line LineId on the connection Db, as one transaction:
// the line and the stock rows of its material and paint are locked, the
// free stock (count less reserve) decides, the reserve is taken from the
// warehouse rows that hold it, each with an issue line naming its
// warehouse; when short, the blank request and the purchase requests for
// the material and the paint are raised, each unless one exists for that
// item. Nothing is written unless all of it is.
TReserveResult ReserveOnServer(TADOConnection* Db, Integer LineId, TReserveSeen Seen = {});

// The reservation of the current row of Lines (its column id names the
// request line) for Caller (Form48 or Form55): runs ReserveOnServer on the
// data module's connection, shows its messages and refreshes the lists.
void ReserveRequestLine(TDataSet* Lines, TCustomForm* Caller);

// Rows of the request lines: whether a line's stock covers its needs as
// the list shows them (stock of NULL counts as 0).
bool ListShowsEnoughStock(TDataSet* Lines);

void RegisterUnit48Classes();
