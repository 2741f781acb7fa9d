// ADODB.h: the ADO connection, query, table and command over ODBC. Datasets
// keep a static client-side cursor: every row is fetched on open, then record
// numbers, record count, the client filter and sort work on the fetched rows.
#pragma once

#include "platform/data/ConnectionLoss.h"
#include "platform/data/DB.h"
#include "platform/data/Odbc.h"

#include <functional>
#include <memory>
#include <span>
#include <vector>

class TADOConnection;
class TCustomADODataSet;
class TADODataSet;
namespace adofilter {
class TFilter;
struct TSortKey;
}

enum TCursorLocation { clUseServer, clUseClient };
enum TCursorType { ctUnspecified, ctOpenForwardOnly, ctKeyset, ctDynamic, ctStatic };
enum TADOLockType { ltUnspecified, ltReadOnly, ltPessimistic, ltOptimistic, ltBatchOptimistic };
enum TCommandType { cmdUnknown, cmdText, cmdTable, cmdStoredProc, cmdFile, cmdTableDirect };
enum TParameterDirection { pdUnknown, pdInput, pdOutput, pdInputOutput, pdReturnValue };
enum TExecuteOption { eoAsyncExecute, eoAsyncFetch, eoAsyncFetchNonBlocking, eoExecuteNoRecords };
using TExecuteOptions = TSet<TExecuteOption>;

// Quoting for the two connection-string forms, for code that builds them
// from typed text: OLE DB form ("Password=...") and ODBC form ("PWD=...").
String QuoteConnectionValue(const String& Value);       // "…" with '"' doubled when needed
String QuoteOdbcConnectionValue(const String& Value);   // {…} with '}' doubled

// The ODBC connection string a connection string stands for: the OLE DB form
// of the ODBC provider (Provider=MSDASQL.1;Password=…;User ID=…;Data Source=…)
// or an ODBC driver string (DRIVER={…};SERVER=…). Both get the same driver
// options for type mapping; every value is quoted for the driver.
String OdbcConnectionString(const String& ConnectionString);

// Names for statement text. QuoteIdent quotes one name as it is ('"'
// doubled). QuoteTable quotes "table" or "schema.table", keeping parts
// already in double quotes; EDatabaseError for text that is no such name.
String QuoteIdent(const String& Name);
String QuoteTable(const String& Table);

// ---------------------------------------------------------------------------
// Parameters

class TParameter : public TCollectionItem {
  VELMORA_CLASS(TParameter)
public:
  explicit TParameter(TCollection* Collection);
  const String& Name() const { return FName; }
  void SetName(const String& Value) { FName = Value; }
  TFieldType DataType() const { return FDataType; }
  void SetDataType(TFieldType Value) { FDataType = Value; }
  TParameterDirection Direction() const { return FDirection; }
  void SetDirection(TParameterDirection Value) { FDirection = Value; }
  Integer Size() const { return FSize; }
  void SetSize(Integer Value) { FSize = Value; }
  Integer Precision() const { return FPrecision; }
  void SetPrecision(Integer Value) { FPrecision = Value; }
  Integer NumericScale() const { return FNumericScale; }
  void SetNumericScale(Integer Value) { FNumericScale = Value; }
  const Variant& Value() const { return FValue; }
  void SetValue(const Variant& V);
  String DisplayName() const override { return FName; }
  void Assign(TPersistent* Source) override;
  // The value as it is bound to the statement.
  odbc::TParam ToOdbc() const;

protected:
  // The value is stored beside the published properties ("Value = Null").
  void DefineProperties(TFiler& Filer) override;

private:
  String FName;
  TFieldType FDataType = ftUnknown;
  TParameterDirection FDirection = pdInput;
  Integer FSize = 0;
  Integer FPrecision = 0;
  Integer FNumericScale = 0;
  Variant FValue;
};

class TParameters : public TCollection {
  VELMORA_CLASS(TParameters)
public:
  explicit TParameters(TPersistent* Owner = nullptr);
  TParameter* AddParameter();
  TParameter* CreateParameter(const String& Name, TFieldType DataType, TParameterDirection Direction,
                              Integer Size, const Variant& Value);
  TParameter* FindParam(const String& Name) const;     // ignoring case
  TParameter* ParamByName(const String& Name) const;   // "Parameter '%s' not found"
  TParameter* Items(Integer Index) const { return static_cast<TParameter*>(TCollection::Items(Index)); }
  TParameter* operator[](Integer Index) const { return Items(Index); }
  Variant ParamValues(const String& Name) const { return ParamByName(Name)->Value(); }
  void SetParamValues(const String& Name, const Variant& V) { ParamByName(Name)->SetValue(V); }
  // Rebuilds the list from the ":name" marks of a statement, keeping the
  // settings and values of names that stay; answers the ODBC text.
  String ParseSQL(const String& SQL, bool DoCreate);
  // The parameters in statement order (a name may be bound twice).
  std::vector<odbc::TParam> Bind(const QStringList& Names) const;

protected:
  TPersistent* GetOwner() const override { return FOwner; }

private:
  TPersistent* FOwner;
};

// ---------------------------------------------------------------------------
// Writes as the data layer runs them

class TADOConnection;

// What may write, as the data layer runs it: a dataset's own insert,
// update or delete of a row; a command's statement (TADOCommand::Execute,
// TADOQuery::ExecSQL, TADOConnection::Execute); a dataset opened inside a
// transaction (a statement there may call a server function that writes).
enum TWriteKind { wkInsert, wkUpdate, wkDelete, wkCommand, wkOpen };
struct TWriteReport {
  TWriteKind Kind;
  TComponent* By;               // the dataset, the command, the query or the connection
  TADOConnection* Connection;   // the connection it runs on
  String Table;                 // the table a dataset writes; empty otherwise
  String Sql;                   // the statement as written (":name" parameters)
};
using TWriteReportEvent = std::function<void(const TWriteReport&)>;
// Told of each of them inside the transaction it runs in, before it runs
// (a statement a dataset opens outside one writes nothing: the session is
// read-only there). A test learns every write path a run of the program
// took. None by default.
void SetWriteReporter(TWriteReportEvent Reporter);
// A write statement (INSERT, UPDATE, DELETE, MERGE) a command ran without
// answering rows, whose count of rows the code that ran it never read
// (RowsAffected, Execute(Integer&)): a write that matched no row would
// pass as done. Told when the command runs again or is freed, or at
// TellUnreadRowCounts. A statement answering rows (RETURNING) hands its
// count over in them; a query's ExecSQL and the connection's Execute
// answer it. None by default: nothing is kept.
void SetUnreadRowCountReporter(TWriteReportEvent Reporter);
void TellUnreadRowCounts();
// Whether Sql is such a statement, whose count of rows says whether it did
// what it meant.
bool CountedWrite(const String& Sql);

// ---------------------------------------------------------------------------
// The row as it was read

// What an update or delete finds of the row it read: as it was read, changed
// by another user meanwhile, or gone.
enum class TRowNow { AsRead, Changed, Deleted };

// The same value as it was read and as the server hands it back now:
// numbers by value whatever kind carries them, flags by truth, texts
// exactly.
bool SameStoredValue(const Variant& A, const Variant& B);

// Inside the caller's transaction: locks the one row of Table that Where
// ("?" marks, bound to Params) finds and compares its Columns with AsRead;
// Now gets what the server holds. More than one row found is refused.
TRowNow LockRowAsRead(TADOConnection* Db, const String& Table, const String& Where,
                      const std::vector<odbc::TParam>& Params, const QStringList& Columns,
                      const std::vector<Variant>& AsRead, std::vector<Variant>& Now);
// A value bound as a statement parameter of its own kind.
odbc::TParam VariantParam(const Variant& Value);

// The words a user is told when a row was changed or deleted by another
// user after it was read (Deleting: the write was a delete).
String RowChangedText(bool Deleting);
String RowChangedQuestion(bool Deleting);   // the text, and whether to write over it
String RowDeletedText(bool Deleting);

// An update or delete refused, nothing written: another user changed the
// row (ERowChanged) or deleted it (ERowDeleted) after it was read.
class ERowChanged : public EDatabaseError {
public:
  explicit ERowChanged(bool Deleting) : EDatabaseError(RowChangedText(Deleting)), FDeleting(Deleting) {}
  bool Deleting() const { return FDeleting; }

private:
  bool FDeleting;
};
class ERowDeleted : public EDatabaseError {
public:
  explicit ERowDeleted(bool Deleting) : EDatabaseError(RowDeletedText(Deleting)) {}
};

// A record of a block whose inserts went to the server together
// (ChangeAllOrNone with MarkOfInsert), refused by the server: Mark is what
// the block's caller gave that record when it was posted.
class ERecordRefused : public EOleException {
public:
  ERecordRefused(const EOleException& Refusal, qint64 Mark)
    : EOleException(Refusal.Message(), Refusal.Source(), Refusal.SqlState(), Refusal.NativeError()), FMark(Mark) {}
  qint64 Mark() const { return FMark; }

private:
  qint64 FMark;
};

// Asked when a dataset's row was changed meanwhile (the program shows the
// question): true writes over the other change, false keeps the typed
// values and writes nothing. With none set the write is refused with
// ERowChanged.
using TRowChangedQuery = std::function<bool(const ERowChanged&)>;
void SetRowChangedQuery(TRowChangedQuery Query);

// ---------------------------------------------------------------------------
// Connection

using TConnectionNotifyEvent = std::function<void(TObject* Sender)>;

using TLoginEvent = std::function<void(TObject* Sender, const String& Username, const String& Password)>;

class TADOConnection : public TComponent {
  VELMORA_CLASS(TADOConnection)
  using inherited = TComponent;
public:
  explicit TADOConnection(TComponent* AOwner);
  ~TADOConnection() override;

  const String& ConnectionString() const { return FConnectionString; }
  void SetConnectionString(const String& Value);
  bool Connected() const { return FOdbc.Connected(); }
  void SetConnected(bool Value);
  void Open();
  void Open(const String& UserID, const String& Password);
  void Close();
  bool LoginPrompt() const { return FLoginPrompt; }
  void SetLoginPrompt(bool Value) { FLoginPrompt = Value; }
  bool KeepConnection() const { return FKeepConnection; }
  void SetKeepConnection(bool Value) { FKeepConnection = Value; }
  Integer ConnectionTimeout() const { return FConnectionTimeout; }
  void SetConnectionTimeout(Integer Value) { FConnectionTimeout = Value; }
  Integer CommandTimeout() const { return FCommandTimeout; }
  void SetCommandTimeout(Integer Value) { FCommandTimeout = Value; }
  const String& Provider() const { return FProvider; }
  void SetProvider(const String& Value) { FProvider = Value; }
  TCursorLocation CursorLocation() const { return FCursorLocation; }
  void SetCursorLocation(TCursorLocation Value) { FCursorLocation = Value; }

  // Transactions; BeginTrans answers the nesting level (1).
  Integer BeginTrans();
  void CommitTrans();
  void RollbackTrans();
  bool InTransaction() const { return FOdbc.InTransaction(); }

  // Runs a statement that returns no rows, in a transaction of its own
  // unless one is open; answers the rows it changed.
  Integer Execute(const String& CommandText);

  // Runs Write inside a transaction of its own unless one is open already
  // (then it is part of that one). The server never commits without being
  // asked: a link lost before COMMIT leaves nothing written (EConnectionLost),
  // one lost after COMMIT went out leaves it unknown (ECommitOutcomeUnknown).
  void WriteInTransaction(const std::function<void()>& Write);
  // One write statement of By (reported as Kind, on Table): run in a
  // transaction of its own unless one is open, as ExecuteOdbc runs it.
  std::unique_ptr<odbc::TRowStore> ExecuteWrite(TWriteKind Kind, TComponent* By, const String& Table,
                                                const String& Sql, const String& OdbcSql,
                                                const std::vector<odbc::TParam>& Params = {},
                                                std::int64_t* RowsAffected = nullptr);

  // A write of the open transaction that the server may refuse without
  // failing it: the refusal is raised and the transaction goes on as it was
  // before the statement; so too, answering null, when Keep does not take
  // the rows it returned.
  std::unique_ptr<odbc::TRowStore> ExecuteWriteOrUndo(TWriteKind Kind, TComponent* By, const String& Table,
                                                      const String& Sql, const std::vector<odbc::TParam>& Params,
                                                      const std::function<bool(const odbc::TRowStore*)>& Keep);

  Integer DataSetCount() const { return Integer(FDataSets.size()); }
  TCustomADODataSet* DataSets(Integer Index) const { return FDataSets[std::size_t(Index)]; }

  // Runs a statement (":name" parameters already replaced by "?"). A lost
  // link raises EConnectionLost and is dropped; the open datasets keep their
  // rows, and the next statement connects again with the same account.
  // Every write runs in a transaction: a statement that writes, run outside
  // one, is refused by the server (odbc::EWriteOutsideTransaction, which
  // the test build's guard tells) and runs again in a transaction of its
  // own.
  std::unique_ptr<odbc::TRowStore> ExecuteOdbc(const String& OdbcSql, const std::vector<odbc::TParam>& Params,
                                               std::int64_t* RowsAffected = nullptr,
                                               const odbc::TRowsStored& OnStored = {});
  // Primary-key columns of a table ("schema.table"), cached.
  QStringList PrimaryKeyOf(const String& Table);

  TConnectionNotifyEvent BeforeConnect, AfterConnect, BeforeDisconnect, AfterDisconnect;
  // With LoginPrompt, after the login dialog and before connecting, with
  // the account that will be used.
  TLoginEvent OnLogin;

protected:
  friend class TCustomADODataSet;
  void Loaded() override;
  void RegisterDataSet(TCustomADODataSet* DataSet);
  void UnRegisterDataSet(TCustomADODataSet* DataSet);

private:
  String FConnectionString;
  bool FLoginPrompt = true;
  bool FKeepConnection = true;
  bool FStreamedConnected = false;
  Integer FConnectionTimeout = 15;
  Integer FCommandTimeout = 30;
  String FProvider = QStringLiteral("MSDASQL.1");
  TCursorLocation FCursorLocation = clUseClient;
  odbc::TConnection FOdbc;
  // The driver string of the last open and whether the server dropped it.
  String FOpenedWith;
  bool FLost = false;
  void DropLostLink();
  void Reconnect();
  std::vector<TCustomADODataSet*> FDataSets;
  std::vector<std::pair<String, QStringList>> FKeyCache;
  // The dataset whose inserts wait to be sent together: sent before any
  // other statement of the connection, which must find them.
  friend class TCustomADODataSet;
  TCustomADODataSet* FHeldInserts = nullptr;
  void SendHeldInserts();
};

// ---------------------------------------------------------------------------
// Datasets

class TCustomADODataSet : public TDataSet {
  VELMORA_CLASS(TCustomADODataSet)
  using inherited = TDataSet;
public:
  explicit TCustomADODataSet(TComponent* AOwner);
  ~TCustomADODataSet() override;

  TADOConnection* Connection() const { return FConnection; }
  void SetConnection(TADOConnection* Value);
  TCursorType CursorType() const { return FCursorType; }
  void SetCursorType(TCursorType Value) { FCursorType = Value; }
  TCursorLocation CursorLocation() const { return FCursorLocation; }
  void SetCursorLocation(TCursorLocation Value) { FCursorLocation = Value; }
  TADOLockType LockType() const { return FLockType; }
  void SetLockType(TADOLockType Value) { FLockType = Value; }
  // "field [ASC|DESC], ..."; applied to the fetched rows.
  const String& Sort() const { return FSort; }
  void SetSort(const String& Value);
  TParameters* Parameters() const { return FParameters.get(); }
  bool Prepared() const { return FPrepared; }
  void SetPrepared(bool Value) { FPrepared = Value; }
  Integer RowsAffected() const { return FRowsAffected; }
  // The current record as the statement read it: every column it shows,
  // those of joined tables, renamed and computed ones included.
  std::vector<Variant> RowAsShown() const;
  // Inside the caller's transaction: the current record as the statement
  // reads it now, found by the key of Table among its columns, compared
  // with AsShown (empty: the statement read it no more). Now gets what the
  // statement reads now (empty: no row of that key any more, the row left
  // the query's condition or joins).
  TRowNow RowAsShownNow(const String& Table, const std::vector<Variant>& AsShown, std::vector<Variant>& Now) const;
  // Inside the caller's transaction: locks the row of Table that Where
  // ("?" marks, bound to Params) finds and compares its Columns with AsRead,
  // as LockRowAsRead does; then the current record as the statement reads
  // it now with Shown, what it showed of it. Now and ShownNow get what the
  // server holds. The dataset's own updates and deletes compare so too.
  TRowNow LockRowAsShown(TADOConnection* Db, const String& Table, const String& Where,
                         const std::vector<odbc::TParam>& Params, const QStringList& Columns,
                         const std::vector<Variant>& AsRead, std::vector<Variant>& Now,
                         const std::vector<Variant>& Shown, std::vector<Variant>& ShownNow) const;
  // Runs the statement again and shows its rows from the first one.
  void Requery();
  // Runs Changes (posts and deletes through this dataset) as one change of
  // the server: in a transaction of the connection, unless the caller holds
  // one open. When Changes fail, a record they left in edit or insert state
  // is cancelled; then, in its own transaction, it is rolled back and the
  // rows are shown as they were before (records added are gone, changed and
  // deleted ones are back); and the failure is raised.
  // With MarkOfInsert, in a transaction of the block's own, the block's
  // inserts of one table and the same columns go to the server together,
  // many rows a statement; MarkOfInsert is asked
  // as each is posted, and a record the server refuses raises
  // ERecordRefused with its mark. Until its rows are sent a new record
  // holds the values posted, not yet what the server gave it (serial keys,
  // defaults); all are sent before any other statement of the connection
  // and before the block ends.
  void ChangeAllOrNone(const std::function<void()>& Changes, const std::function<qint64()>& MarkOfInsert = {});

  bool IsSequenced() const override { return true; }
  bool BookmarkValid(const TBookmark& Bookmark) const override;
  Integer CompareBookmarks(const TBookmark& Bookmark1, const TBookmark& Bookmark2) const override;
  bool Locate(const String& KeyFields, const Variant& KeyValues, TLocateOptions Options) override;
  Variant Lookup(const String& KeyFields, const Variant& KeyValues, const String& ResultFields) override;
  TUpdateStatus UpdateStatus() const override;
  void SetOnFilterRecord(const TFilterRecordEvent& Value) override;

  // The current record stays current while the new view still shows it.
  bool SetExtraRecordFilter(const void* Owner, const TFilterRecordEvent& Accepts) override;
  bool HasExtraRecordFilter(const void* Owner = nullptr) const override;

  // The fetched rows.
  const odbc::TRowStore* RowStore() const { return FStore.get(); }
  // The store rows of the view from the current record to the end, in view
  // order: what stepping with Next reads, for a reader that copies rows by
  // the block. Empty unless browsing a current record.
  std::span<const int> RowsFromCurrent() const;
  // The store column a data field reads; -1 for other fields.
  int StoreColumnOfField(const TField* Field) const { return ColumnOfField(Field); }
  // Shows rows fetched elsewhere (the result of a command).
  void AttachRows(std::unique_ptr<odbc::TRowStore> Store);
  // Told of the rows of the next openings as they are fetched, before the
  // opening ends; empty for none.
  void SetOnRowsStored(odbc::TRowsStored Value) { FOnRowsStored = std::move(Value); }

protected:
  // The statement text with ":name" parameters, and the table written back to.
  virtual String CommandSQL() const = 0;
  virtual String UpdateTableName() const;
  // Whether columns the driver knows no table of belong to the written table.
  virtual bool WritesAllColumns() const { return false; }
  void CheckConnection() const;

  TRecordBuffer AllocRecordBuffer() override;
  void FreeRecordBuffer(TRecordBuffer& Buffer) override;
  void InternalInitRecord(TRecordBuffer Buffer) override;
  TGetResult GetRecord(TRecordBuffer Buffer, TGetMode GetMode, bool DoCheck) override;
  void InternalOpen() override;
  void InternalClose() override;
  bool IsCursorOpen() const override { return FStore != nullptr; }
  void InternalInitFieldDefs() override;
  void InternalFirst() override;
  void InternalLast() override;
  void InternalRefresh() override;
  bool FieldReadsColumn(const TField* Field, const TFieldDef* Def) const override;
  void InternalGotoBookmark(const TBookmark& Bookmark) override;
  void InternalSetToRecord(TRecordBuffer Buffer) override;
  TBookmark GetBookmarkData(TRecordBuffer Buffer) const override;
  void SetBookmarkData(TRecordBuffer Buffer, const TBookmark& Data) override;
  TBookmarkFlag GetBookmarkFlag(TRecordBuffer Buffer) const override;
  void SetBookmarkFlag(TRecordBuffer Buffer, TBookmarkFlag Value) override;
  Integer GetRecordCount() const override;
  Integer GetRecNo() const override;
  void SetRecNoValue(Integer Value) override;
  void InternalEdit() override;
  void InternalPost() override;
  void InternalCancel() override;
  void ChooseRowsAgain() override;
  void InternalDelete() override;
  void InternalAddRecord(TRecordBuffer Buffer, bool Append) override;
  bool GetCanModify() const override;
  bool GetFieldData(TField* Field, Variant& Value) const override;
  void SetFieldData(TField* Field, const Variant& Value) override;
  Variant GetOldFieldValue(TField* Field) const override;
  void ClearCalcFields(TRecordBuffer Buffer) override;
  void SetFiltered(bool Value) override;
  void SetFilterText(const String& Value) override;
  void SetFilterOptions(TFilterOptions Value) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

  // Runs the statement and keeps its rows.
  virtual void Execute();
  bool FReadOnlyCursor = false;
  Integer FRowsAffected = -1;

private:
  struct TRecBuf;
  TRecBuf* Buf(TRecordBuffer Buffer) const { return reinterpret_cast<TRecBuf*>(Buffer); }
  int ColumnOfField(const TField* Field) const;
  Variant CellValue(int Row, int Col) const;
  Variant ExactCellValue(int Row, int Col) const;
  void RebuildView(bool KeepPosition);
  void ShowRowsChosen();
  // Refuses a fraction or a number past its range that an integer field
  // would read from a decimal column.
  void RefuseFractionsInIntegerFields() const;
  void SortView(const std::vector<adofilter::TSortKey>& Keys);
  template <std::size_t NK, class KeyOf>
  void SortPacked(std::size_t Count, KeyOf Key);
  std::unique_ptr<adofilter::TFilter> MakeFilter(const String& Text) const;
  int ColumnOfName(const String& Name) const;
  void ApplyFilter(const String& Text, bool Filtered);
  int ViewIndexOfRow(int Row) const;
  void WriteRow(TRecBuf& B, bool Inserting);
  // The values the server gave a new row (Returned's row At) over those posted.
  void TakeReturnedRow(int Row, const String& Table, const odbc::TRowStore* Returned, int At);
  // Inserts held to be sent together (ChangeAllOrNone with a mark).
  struct THeldInsert {
    int Row;
    std::vector<odbc::TParam> Params;
    qint64 Mark;
  };
  struct TInsertBatch {
    std::function<qint64()> MarkOf;
    String Table;
    String Head;    // "insert into T (columns)"
    String Marks;   // "(?, ?)"
    std::vector<THeldInsert> Rows;
  };
  std::unique_ptr<TInsertBatch> FBatch;
  void SendHeldInserts();
  // An update (Sets, bound to Params) or delete of the one row as it was
  // read in the columns Compared and, while the record is as read, as the
  // statement showed it; or nothing.
  void WriteOneRow(TWriteKind Kind, const String& Table, int Row, const std::vector<int>& Compared, const String& Sets,
                   std::vector<odbc::TParam> Params);
  String WriteColumnName(int Col) const;
  bool TableColumn(int Col, const String& Table) const;
  odbc::TParam WriteParam(int Col, const Variant& Value) const;
  std::vector<int> KeyColumns(const String& Table) const;
  String WhereOfRow(int Row, const String& Table, std::vector<odbc::TParam>& Params);
  String CheckedUpdateTable() const;
  bool RowMatches(int Row, const std::vector<int>& Cols, const Variant& KeyValues, TLocateOptions Options) const;
  void GotoViewIndex(int Index);

  struct TChangeUndo;
  void UndoChanges(TChangeUndo& Undo);
  void CancelLeftRecord() noexcept;

  friend class TADOConnection;
  TADOConnection* FConnection = nullptr;
  // The rows as they were before ChangeAllOrNone, while it runs.
  TChangeUndo* FUndo = nullptr;
  TCursorType FCursorType = ctKeyset;
  TCursorLocation FCursorLocation = clUseClient;
  TADOLockType FLockType = ltOptimistic;
  String FSort;
  std::unique_ptr<TParameters> FParameters;
  bool FPrepared = false;
  std::unique_ptr<odbc::TRowStore> FStore;
  std::unique_ptr<odbc::TRowStore> FAttached;
  odbc::TRowsStored FOnRowsStored;
  std::unique_ptr<adofilter::TFilter> FFilter;
  std::vector<std::pair<const void*, TFilterRecordEvent>> FExtraFilters;
  std::vector<int> FView;          // store rows in view order
  std::vector<int> FViewPos;       // store row -> view index, -1 when hidden
  std::vector<bool> FDeleted;      // store rows deleted through this dataset
  // Store rows this dataset wrote since it read them: what the server
  // computes or joins of them is not what the record holds.
  std::vector<bool> FWritten;
  int FRecPos = -1;                // cursor: view index, -1 before first
  std::vector<int> FFieldCol;      // field index -> store column (-1 calculated)
};

class TADOQuery : public TCustomADODataSet {
  VELMORA_CLASS(TADOQuery)
public:
  explicit TADOQuery(TComponent* AOwner);
  ~TADOQuery() override;
  TStrings* SQL() const { return FSQL.get(); }
  void SetSQL(TStrings* Value);
  bool ParamCheck() const { return FParamCheck; }
  void SetParamCheck(bool Value) { FParamCheck = Value; }
  // Runs a statement that returns no rows; answers the rows it changed.
  Integer ExecSQL();
protected:
  String CommandSQL() const override;
private:
  void SQLChanged();
  std::unique_ptr<TStringList> FSQL;
  bool FParamCheck = true;
};

class TADOTable : public TCustomADODataSet {
  VELMORA_CLASS(TADOTable)
public:
  explicit TADOTable(TComponent* AOwner);
  const String& TableName() const { return FTableName; }
  void SetTableName(const String& Value);
  const String& IndexFieldNames() const { return FIndexFieldNames; }
  void SetIndexFieldNames(const String& Value);
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value);
  bool TableDirect() const { return FTableDirect; }
  void SetTableDirect(bool Value) { FTableDirect = Value; }
protected:
  String CommandSQL() const override;
  String UpdateTableName() const override { return FTableName; }
  bool WritesAllColumns() const override { return true; }
private:
  String FTableName;
  String FIndexFieldNames;
  bool FReadOnly = false;
  bool FTableDirect = false;
};

// A dataset over a command text or over rows returned by a command.
class TADODataSet : public TCustomADODataSet {
  VELMORA_CLASS(TADODataSet)
public:
  explicit TADODataSet(TComponent* AOwner);
  const String& CommandText() const { return FCommandText; }
  void SetCommandText(const String& Value);
protected:
  String CommandSQL() const override { return FCommandText; }
  void Execute() override;
private:
  String FCommandText;
};

class TADOCommand : public TComponent {
  VELMORA_CLASS(TADOCommand)
public:
  explicit TADOCommand(TComponent* AOwner);
  ~TADOCommand() override;
  TADOConnection* Connection() const { return FConnection; }
  void SetConnection(TADOConnection* Value);
  const String& CommandText() const { return FCommandText; }
  void SetCommandText(const String& Value);
  TCommandType CommandType() const { return FCommandType; }
  void SetCommandType(TCommandType Value) { FCommandType = Value; }
  Integer CommandTimeout() const { return FCommandTimeout; }
  void SetCommandTimeout(Integer Value) { FCommandTimeout = Value; }
  TExecuteOptions ExecuteOptions() const { return FExecuteOptions; }
  void SetExecuteOptions(TExecuteOptions Value) { FExecuteOptions = Value; }
  TParameters* Parameters() const { return FParameters.get(); }
  bool Prepared() const { return FPrepared; }
  void SetPrepared(bool Value) { FPrepared = Value; }
  bool ParamCheck() const { return FParamCheck; }
  void SetParamCheck(bool Value) { FParamCheck = Value; }

  // Runs the command. The rows it returns (INSERT … RETURNING id), if any,
  // come back as an open dataset; otherwise the answer is null.
  std::unique_ptr<TADODataSet> Execute();
  // The same, handing over how many rows it wrote, as RowsAffected does.
  std::unique_ptr<TADODataSet> Execute(Integer& RecordsAffected);
  // How many rows the last run wrote; reading it is what the census of
  // unread counts (SetUnreadRowCountReporter) looks for.
  Integer RowsAffected() const;

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  TADOConnection* FConnection = nullptr;
  String FCommandText;
  TCommandType FCommandType = cmdText;
  Integer FCommandTimeout = 30;
  TExecuteOptions FExecuteOptions;
  std::unique_ptr<TParameters> FParameters;
  bool FPrepared = false;
  bool FParamCheck = true;
  Integer FRowsAffected = -1;
  // The last run wrote rows and no one has read how many yet.
  mutable bool FCountUnread = false;
};

// Registers the ADO classes and their published properties (with the
// dataset classes of DB.h).
void RegisterADOClasses();
