// Unit6.h: the data module: the one database connection, the datasets the
// forms share, the general commands and the routines that put typed values
// into SQL text and client filters.
#pragma once

#include "app/RowAsRead.h"
#include "platform/data/ADODB.h"
#include "platform/data/ConnectionLoss.h"
#include "platform/gui/Forms.h"

#include <functional>
#include <initializer_list>
#include <utility>

class TCustomGridEh;

class TEdit;

class TDataModule6 : public TDataModule {
  VELMORA_CLASS(TDataModule6)
  using inherited = TDataModule;
public:
  explicit TDataModule6(TComponent* AOwner);
  ~TDataModule6() override;

  // The decimal separator the database wants in SQL text (ver.delim); set by
  // every run of the version lock.
  String DbDecimalSeparator;
  // A typed number for SQL text: the first "," (or else the first ".") is
  // replaced by DbDecimalSeparator; an empty text gives "0".
  String FormatSqlDecimal(const String& Text) const;

  // Connection.
  TADOConnection* ADO_DB = nullptr;
  // Opens the stored connection, before the sign-in. False when the server
  // answers but lets the stored account in not now: the data source holds
  // no account (or a refused one), or its connections are all taken. The
  // user then signs in as himself. Any other failure is thrown.
  bool OpenStartConnection();
  // Whether the stored connection begun ahead is still being made: the
  // module takes it once it is, the login showing meanwhile.
  bool StartConnectionPending() const { return FStartTicket != 0; }
  // Someone signs in before that connection is made: it is let go when it
  // is, unused.
  void AbandonStartConnection() { FStartAbandoned = true; }
  // Reference data.
  TADOQuery* workers = nullptr;
  TADOQuery* department = nullptr;
  TADOQuery* staffpos = nullptr;
  TADOQuery* role = nullptr;
  TADOQuery* jur_person = nullptr;
  TADOQuery* nomenclature = nullptr;
  TADOQuery* operation_type = nullptr;
  TADOQuery* operation = nullptr;
  TADOQuery* proc_tech = nullptr;
  TADOQuery* inventory_items = nullptr;
  TADOTable* msm = nullptr;
  // Login and version.
  TADOQuery* user = nullptr;
  TADOTable* ver = nullptr;
  // General commands and the ad-hoc query.
  TADOCommand* cmd_all = nullptr;
  TADOCommand* H_Tabel_ins = nullptr;
  TADOCommand* DelSmena = nullptr;
  TADOQuery* Control = nullptr;
  // Documents, shifts, time sheet and reports.
  TADOQuery* stock = nullptr;
  TADOQuery* stock_in = nullptr;
  TADOQuery* app_doc = nullptr;
  TADOQuery* app_spec = nullptr;
  TADOQuery* spec_out = nullptr;
  TADOQuery* Smena1 = nullptr;
  TADOQuery* Smena2 = nullptr;
  TADOQuery* Smena3 = nullptr;
  TADOQuery* Smena4 = nullptr;
  TADOQuery* H_Tabel_1 = nullptr;
  TADOQuery* H_Tabel_2 = nullptr;
  TADOQuery* H_Tabel_3 = nullptr;
  TADOQuery* w_Report = nullptr;
  TADOQuery* i_Report = nullptr;

protected:
  void Loaded() override;

private:
  bool TakeStartConnectionWhenMade();
  void StartConnectionMade();
  Integer FStartTicket = 0;   // the connect waited for; 0: none
  bool FStartAbandoned = false;
};

extern TDataModule6* DataModule6;

// The data module could not connect while it was created; the message is
// the client's own and names what was tried.
class ENoDatabase : public Exception {
public:
  using Exception::Exception;
};

// The connection string the data module's description stores for ADO_DB
// when it also stores the connection open; empty otherwise.
String StoredOpenConnectionString();
// Plans the data module's connection ahead of its creation (see
// odbc::PlanConnectionAhead): the data module, created meanwhile, shows its
// forms without waiting for it and takes it over once it is made; it begins
// once the login is up (odbc::BeginConnectionAhead, queued as the forms are
// made). A program without that stored connection makes none.
void ConnectDataModuleAhead();

// Runs one statement through DataModule6.cmd_all with its ":name" parameters
// bound to the values given in order of first appearance; nothing typed is
// ever pasted into the text. A write (INSERT, UPDATE, DELETE) writes one
// row: any other count undoes it and raises EDatabaseError with
// RowNotWrittenText; a write meant for any other count is ExecuteCount's.
void ExecuteCommand(const String& CommandText, std::initializer_list<std::pair<const char*, Variant>> Values = {});
// The same through a form's own command.
void ExecuteCommand(TADOCommand* Command, const String& CommandText,
                    std::initializer_list<std::pair<const char*, Variant>> Values = {});

// The refusal of a write meant for one row that wrote Rows.
String RowNotWrittenText(Int64 Rows);

// The same for a statement that answers a row (INSERT ... RETURNING): the
// first column of its first row, Null when it answers none.
Variant ExecuteScalar(const String& CommandText, std::initializer_list<std::pair<const char*, Variant>> Values = {});

// The same for a write whose caller weighs its count: answers how many
// rows the statement wrote.
[[nodiscard]] Int64 ExecuteCount(TADOCommand* Command, const String& CommandText,
                   std::initializer_list<std::pair<const char*, Variant>> Values = {});

// "Удалить" of a list: on a list with rows, asks Question (caption
// "Удаление"), runs DeleteSql with :id bound to the current row's id through
// DataModule6.cmd_all over the row as the list read it (DeleteRowAsRead,
// with NotDeleted and Children), reopens the list and goes back to the row
// number it stood on. A refused DELETE leaves the list as it was.
void DeleteCurrentRow(TADOQuery* List, const String& Question, const String& DeleteSql,
                      const String& NotDeleted = String(), const std::vector<TChildrenAsRead>& Children = {});

// "Удалить" of a document list: while CountTaken (its parameter ParamName
// set to the current document's id) counts lines of it taken further, the
// delete is refused with "У ордера есть принятые строки спецификации!";
// otherwise Question is asked and DeleteSql (":id", answering the id of
// the row it deleted) runs. DeleteSql checks the lines again, so a line
// taken meanwhile keeps its document and the refusal is shown. The
// document and its Lines are deleted only as the list read them
// (DeleteRowAsRead). The list is
// reopened on the row number it stood on.
void DeleteDocumentUnlessTaken(TADOQuery* List, TADOQuery* CountTaken, const char* ParamName,
                               const String& Question, const String& DeleteSql, const TChildrenAsRead& Lines);

// A number typed or pasted into a number box, read whole by the program's
// one reader, as a Currency: false for a text that is no number and for one
// a Currency does not hold exactly (more than four decimals, more than 14
// whole digits). An empty text is 0, as FormatSqlDecimal writes it.
bool TypedDecimal(const String& Text, Currency& Value);

// Shows only the rows whose FieldName begins with Text, ignoring case; the
// text is taken literally (quotes, "%" and "_" are ordinary characters). An
// empty text switches the search off; a filter text set on the dataset
// applies with the search and stays when the search is cleared. The search
// stays on the dataset across reopening, as a filter text would.
void SetPrefixFilter(TDataSet* DataSet, const String& FieldName, const String& Text);

// Up and Down in a list's search box move the list while the box keeps the
// focus; every key is consumed, so only typing reaches the box.
void SearchBoxKeyDown(TDataSet* DataSet, Word& Key);

// A wheel notch on an editor form turns whichever of its lookup boxes has
// the focus by one row, as the arrow key does.
void WheelToFocusedBox(std::initializer_list<TWinControl*> Boxes, Word Key);

// Moves a dataset back to a remembered record number when it still has that
// many rows; otherwise it stays where it is.
void RestoreRecNo(TDataSet* DataSet, Integer RecNo);

// The application's form object of that name, or nullptr while the module
// that holds it is not part of the program; a form whose creation waits is
// created. A list opened to pick a row for another form writes that form's
// public members, which it publishes under their own names, through this
// object (SetOrdProp and GetOrdProp).
TComponent* FormObject(const char* Name);
// Whether that form is part of the program, without creating it.
bool FormInProgram(const char* Name);

// The same number as plain text with a "." separator and without a trailing
// one (",5" gives "0.5", "1 234,5" gives "1234.5", "" gives "0"), for a
// statement that takes it as numeric text: digits beyond what a Currency
// holds are kept.
bool TypedNumberText(const String& Text, String& Plain);

// A key filter for number boxes: control characters (Backspace, Ctrl+V and
// the other editing commands) and every character that may stand in a
// number (digits of any script as plain ones, "," and ".", signs, grouping
// blanks, an exponent) pass; every other character is dropped. A digit is
// never dropped: what the box cannot hold is refused when it is read.
void NumberBoxKeyPress(QChar& Key);

// Checks a typed text against the characters its column holds; a longer one
// is refused with a message that names the box.
bool TypedTextFits(const String& Text, Integer MaxChars, const String& BoxName);

// A field the driver delivers as a flag ("1"/"0", "t"/"f", "true"/"false").
bool FieldFlag(TField* Field);

// Shows only the rows whose FieldName contains Text anywhere, ignoring case;
// the text is taken literally. A filter text the dataset carries (a kind, a
// pick's condition) stays in force beside it; an empty Text leaves only that.
void SetContainsFilter(TDataSet* DataSet, const String& FieldName, const String& Text);

// "Удалить" of a list: DeleteCurrentRow with the question "Удалить строку?".
void DeleteListRow(TADOQuery* List, const String& DeleteText, const String& NotDeleted = String());

// A number box as the numeric text a statement casts ("1,5" gives "1.5",
// "" gives "0"), read whole by the program's one reader; a text that is no
// number, a negative one, or one with more whole digits or decimals than the
// column holds, is refused with the reader's message naming the box by Label
// and the limit; the text stays as typed and the box takes the focus.
bool BoxNumber(TEdit* Box, const char* Label, String& Plain, qsizetype MaxWhole = 15, qsizetype MaxFraction = 6);
// The same for a whole number of at most MaxWhole digits.
bool BoxWholeNumber(TEdit* Box, const char* Label, Integer& Value, qsizetype MaxWhole = 9);
// Whether a number text from BoxNumber is above zero.
bool AboveZero(const String& Plain);

// A user action that writes several statements runs in one transaction: all
// of it is written, or, when the server refuses one statement, none of it;
// the refusal goes on to the caller (and from there to the one message the
// user sees). On the data module's connection unless Db is given. The link
// lost with COMMIT on its way raises ECommitOutcomeUnknown: the server may
// have written all of it. (A single command outside it is a transaction of
// its own: TADOConnection::WriteInTransaction.)
void RunInTransaction(const std::function<void()>& Action, TADOConnection* Db = nullptr);

// Tells a write whose COMMIT went out and whose answer was lost
// ("Внимание"): every list open on the data module's connection is read
// again where it stood, and the modal window the write was pressed in
// (Sender's) is closed, so that the same press cannot write it twice.
void TellCommitOutcomeUnknown(TObject* Sender);

// The document number boxes take what NumberBoxKeyPress takes and turn a
// typed "." into ",".
void DecimalCommaKeyPress(QChar& Key);

// Closes and reopens a list and brings it back to the record it stood on,
// found by its "id": an action that reorders the list leaves the highlight
// on the row acted on. A record gone (deleted) leaves it at the record
// number it stood on, while the list has that many rows.
void ReopenAtRow(TDataSet* DataSet);

// Where a list stands: its record's "id" and its record number. A dialog
// that writes the record and reads the list again may move it (the list is
// sorted); ReturnToPlace brings the highlight back to the same record, or,
// when it is gone, to the record number while the list has that many rows.
struct TListPlace {
  Variant Id;
  Integer RecNo = 0;
};
TListPlace ListPlace(TDataSet* DataSet);
void ReturnToPlace(TDataSet* DataSet, const TListPlace& Place);

// Whether a double click on Grid acts on its current row: not when the
// pointer stands on the grid off its data rows (below the last row, on
// the titles). With the pointer elsewhere the call came from the keyboard
// or the program, and it acts.
bool DoubleClickOnCurrentRow(TCustomGridEh* Grid);

// Shows the reference list BookName to pick a row for the form that asked:
// its Tag is PickCode, "Добавить" and "Удалить" are hidden and "Изменить"
// is captioned "Выбрать" as the default button, its search box is shown
// empty; Data is opened before and closed after. Nothing happens while that
// list is not in the program or is on screen already.
void ShowBookToPick(const char* BookName, Integer PickCode, TDataSet* Data);

// Shows the stock-item catalogue (Form3) to pick an item for the form that
// asked, over the rows of PickSql instead of its own query; afterwards its
// buttons and its query are as they were. Nothing happens while the
// catalogue is not in the program or is on screen already.
void PickFromCatalogue(const char* PickSql, Integer PickCode);

// Binds each member to the component of the form description named after
// it: BindOwned(this, Grid, "DBGridEh1", Panel, "Panel1").
template <class T, class... More>
void BindOwned(TComponent* Owner, T*& Member, const char* Name, More&&... Rest)
{
  Member = OwnedComponent<T>(Owner, Name);
  if constexpr (sizeof...(Rest) > 0)
    BindOwned(Owner, std::forward<More>(Rest)...);
}

// The parts a list form has under the same names: its grid, the button
// panel with "Добавить", "Изменить", "Удалить" and "Выход", and the data
// source of its list.
template <class F>
void BindListParts(F* Form)
{
  BindOwned(Form, Form->DBGridEh1, "DBGridEh1", Form->Panel1, "Panel1", Form->Button1, "Button1", Form->Button2,
            "Button2", Form->Button3, "Button3", Form->Button4, "Button4", Form->DataSource1, "DataSource1");
}

void RegisterUnit6Classes();
