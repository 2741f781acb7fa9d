// DataDriverEhServer.cpp: generated statements, the server kinds with their
// key queries, the registry of kinds and the unit-wide resolver.
#include "gridlib/memtable/DataDriverEh.h"

#include "gridlib/foundation/ToolCtrlsEh.h"
#include "platform/data/ADODB.h"
#include "platform/rtl/HeldObjects.h"
#include "platform/rtl/SysUtils.h"

#include <mutex>

// Writes changed records to SQL servers that differ in quoting, comparison and key handling. The
// statement generator builds an insert, update or delete from the record's status, fields and key
// names, and adds conditions that the row still holds what was read. The server kinds vary these
// parts and may query for a new key before or after the insert. A registry creates kinds by name,
// ignoring case. One process-wide resolver, replaceable but not null, stands between driver and
// kinds; its default update path leads to the driver's DoUpdateRecord, which runs the statement.
QStringList CommaTextNamesEh(const String& CommaText)
{
  TStringList List;
  List.SetCommaText(CommaText);
  return List.ToStringList();
}

// ---------------------------------------------------------------------------
// Dynamic SQL parameters.

void TDynaSQLParamsEh::Assign(TPersistent* Source)
{
  if (auto* S = dynamic_cast<TDynaSQLParamsEh*>(Source)) {
    FUpdateTable = S->FUpdateTable;
    FUpdateFields = S->FUpdateFields;
    FKeyFields = S->FKeyFields;
    FSkipUnchangedFields = S->FSkipUnchangedFields;
    FOptions = S->FOptions;
    FUpdateFieldListSource = S->FUpdateFieldListSource;
    return;
  }
  TPersistent::Assign(Source);
}

// Fills List with the fields a generated statement works on. With tflsListPropertyEh that is the
// UpdateFields text as given. Otherwise the connection supplies the table's columns, the keys are
// taken out, and those the record also has are kept. Without such a source List is left as it
// came.
void TDynaSQLParamsEh::GetUpdateFields(TStrings* List, TMemoryRecordEh* MemRec) const
{
  if (FUpdateFieldListSource == tflsListPropertyEh) {
    List->SetCommaText(FUpdateFields);
    return;
  }
  IConnectionProviderEh* Provider = FDataDriver ? FDataDriver->GetConnectionProvider() : nullptr;
  ITableFieldsSourceEh* Source = Provider ? Provider->GetTableFieldsSource() : nullptr;
  if (!Source)
    return;
  TStringList Columns;
  if (!Source->GetTableFields(FUpdateTable, &Columns))
    return;
  for (const String& Key : CommaTextNamesEh(FKeyFields)) {
    const Integer I = Columns.IndexOf(Key);
    if (I >= 0)
      Columns.Delete(I);
  }
  List->Clear();
  TMTDataStructEh* Struct = MemRec->DataStruct();
  // Running over the record gives the fields in record order but in the table's spelling. Columns
  // Name and Qty with a record of Qty, ID, Name give Qty, Name.
  for (Integer I = 0; I < Struct->Count(); ++I) {
    const Integer J = Columns.IndexOf(Struct->GetDataField(I)->GetFieldName());
    if (J >= 0)
      List->Add(Columns[J]);
  }
}

// ---------------------------------------------------------------------------
// Server-specific operations.

static bool IsPlainSqlName(const String& Name)
{
  if (Name.isEmpty() || !(Name[0].isLetter() || Name[0] == u'_'))
    return false;
  for (QChar C : Name)
    if (!(C.isLetterOrNumber() || C == u'_'))
      return false;
  return true;
}

String TServerSpecOperationsEh::SQLName(const String& Name) const
{
  return IsPlainSqlName(Name) ? Name : QuoteIdent(Name);
}

String TServerSpecOperationsEh::SQLTableName(const String& Name) const
{
  // "schema.table" names each part; a part already in quotes stays.
  if (IsPlainSqlName(Name))
    return Name;
  const QStringList Parts = Name.split(QLatin1Char('.'));
  // "dbo.Orders" stays bare as two plain parts. Three parts, or a part with other characters, send
  // the whole name to QuoteTable.
  bool Plain = Parts.size() == 2;
  for (const String& P : Parts)
    Plain = Plain && IsPlainSqlName(P);
  return Plain ? Name : QuoteTable(Name);
}

// PostgreSQL folds unquoted names to lower case, so a column created as "Id" would not be found by
// a bare Id. Quoting regardless of the characters keeps the case.
String TPostgreSQLSpecOperationsEh::SQLName(const String& Name) const { return QuoteIdent(Name); }

String TPostgreSQLSpecOperationsEh::SQLTableName(const String& Name) const { return QuoteTable(Name); }

// A parameter mark names its field: only a name the statement parser reads
// as one whole mark can be one.
static String ParamName(const String& Name)
{
  // A name like "Order No" is refused and not quoted: the mark :Order No would end at the blank
  // and name another parameter.
  if (!IsPlainSqlName(Name))
    DatabaseError(QStringLiteral("Field name \"%1\" can not name a statement parameter").arg(Name));
  return Name;
}

// For the keys ID,Line it adds "where", then "ID = :OLD_ID and", then "Line = :OLD_Line". The last
// line carries no "and"; GenerateReadValuesCheck appends one if it has conditions to add.
void TServerSpecOperationsEh::GenerateWhereClause(const String& KeyFields, TStrings* Lines)
{
  const QStringList Keys = CommaTextNamesEh(KeyFields);
  if (Keys.isEmpty())
    return;
  Lines->Add(QStringLiteral("where"));
  for (qsizetype I = 0; I < Keys.size(); ++I) {
    String Line = QStringLiteral(" %1 = :OLD_%2").arg(SQLName(Keys[I]), ParamName(Keys[I]));
    if (I + 1 < Keys.size())
      Line += QStringLiteral(" and");
    Lines->Add(Line);
  }
}

// A time of day or a time stamp: the client holds it to the millisecond,
// the server may hold microseconds.
static bool HeldToTheMillisecond(const TMTDataFieldEh* Field)
{
  switch (Field->GetDataType()) {
  case ftTime:
  case ftDateTime:
  case ftTimeStamp:
  case ftTimeStampOffset: return true;
  default: return false;
  }
}

// An empty answer tells GenerateReadValuesCheck to leave the field out. Compared with "=", a
// client time of 12:00:00.123 would miss 12:00:00.123456 on the server and report a conflict where
// nobody had changed the row.
String TServerSpecOperationsEh::ReadValueCondition(const String& Name, const TMTDataFieldEh* Field) const
{
  if (HeldToTheMillisecond(Field))
    return String();
  return QStringLiteral("%1 = :OLD_%2").arg(SQLName(Name), ParamName(Name));
}

String TPostgreSQLSpecOperationsEh::ReadValueCondition(const String& Name, const TMTDataFieldEh* Field) const
{
  // For a server time of 12:00:00.123456 read as 12:00:00.123 the difference is 0.000456 seconds,
  // below the limit of 0.001, so the row still matches.
  const String Column = SQLName(Name), Old = QStringLiteral(":OLD_") + ParamName(Name);
  // Less than a millisecond apart: the client's value is the server's
  // rounded to it.
  if (HeldToTheMillisecond(Field))
    return QStringLiteral("abs(extract(epoch from %1 - %2)) < 0.001").arg(Column, Old);
  // A fixed-width text compares as the kind does, without trailing blanks.
  if (const auto* Text = dynamic_cast<const TMTStringDataFieldEh*>(Field); Text && Text->FixedChar())
    return QStringLiteral("%1 = %2").arg(Column, Old);
  switch (Field->GetDataType()) {
  case ftString:
  case ftWideString:
  case ftMemo:
  case ftWideMemo:
  case ftFmtMemo:
    // The client holds such a column as text, not always as the server
    // writes it (a uuid in capitals). The text read is made a value of the
    // column's own kind (the "case" gives it that kind) and both are
    // compared as the server writes them: exact, and a kind without "="
    // (json, xml) is checked too.
    return QStringLiteral("concat(%1) = concat(case when false then %1 else %2 end)").arg(Column, Old);
  default:
    return QStringLiteral("%1 = %2").arg(Column, Old);
  }
}

// The row must still hold what was read: each named field is compared with
// its old value (a Null one with "is null", which "=" never matches), so a
// change another user committed since is seen as "no row" instead of being
// overwritten. A version field, when the driver names one, stands for them.
void TServerSpecOperationsEh::GenerateReadValuesCheck(TCustomSQLDataDriverEh* Driver, TMemoryRecordEh* MemRec,
                                                      const QStringList& Fields, TStrings* Lines)
{
  const QStringList Keys = CommaTextNamesEh(Driver->DynaSQLParams()->KeyFields());
  TMTDataStructEh* Struct = MemRec->DataStruct();
  QStringList Checked;
  const String Version = Driver->SpecParams()->Values(QStringLiteral("VERSION_FIELD")).trimmed();
  if (!Version.isEmpty()) {
    // Raises here because the loop further down skips names the record does not have, which would
    // drop the version check without notice.
    if (Struct->FieldIndex(Version) < 0)
      DatabaseError(QStringLiteral("SpecParams.VERSION_FIELD names no field of the record: \"%1\"").arg(Version));
    Checked << Version;
  } else {
    // Keys are passed over because GenerateWhereClause already compares them, and a name repeated
    // in another case is taken once.
    for (const String& F : Fields)
      if (!Keys.contains(F, Qt::CaseInsensitive) && !Checked.contains(F, Qt::CaseInsensitive))
        Checked << F;
  }
  for (const String& F : Checked) {
    const Integer I = Struct->FieldIndex(F);
    if (I < 0)
      continue;
    const String Condition = MemRec->GetDataValue(I, dvvOldestValue).IsNull()
                               ? QStringLiteral("%1 is null").arg(SQLName(F))
                               : ReadValueCondition(F, Struct->GetDataField(I));
    if (Condition.isEmpty())
      continue;
    // Joins the new condition to the line before it: "ID = :OLD_ID" becomes "ID = :OLD_ID and",
    // and the condition follows on a line of its own.
    if (Lines->Count() > 0)
      Lines->SetStrings(Lines->Count() - 1, Lines->Strings(Lines->Count() - 1) + QStringLiteral(" and"));
    Lines->Add(QStringLiteral(" ") + Condition);
  }
}

// Keeps the names whose current and old values differ. A name the record does not have raises
// instead of quietly falling out of the statement.
void TServerSpecOperationsEh::GetChangedFields(TMemoryRecordEh* MemRec, TStrings* Fields, TStrings* Changed)
{
  Changed->Clear();
  TMTDataStructEh* Struct = MemRec->DataStruct();
  for (Integer I = 0; I < Fields->Count(); ++I) {
    const Integer F = Struct->FieldIndex(Fields->Strings(I));
    if (F < 0)
      throw Exception(QStringLiteral("Invalid field name \"%1\" in field list \"%2\"")
                        .arg(Fields->Strings(I), Fields->CommaText()));
    if (!VarValuesEqualEh(MemRec->GetDataValue(F, dvvValueEh), MemRec->GetDataValue(F, dvvOldValueEh)))
      Changed->Add(Fields->Strings(I));
  }
}

// Chooses the fields, checks key and table, then replaces Command's text according to the record's
// status. With unchanged fields skipped, a changed Qty under the key ID gives "update T", "set",
// "Qty = :Qty", "where", "ID = :OLD_ID and", "Qty = :OLD_Qty". An empty text means there is
// nothing to write, which DoUpdateRecord takes as no work and not as a failure.
void TServerSpecOperationsEh::GenerateDynaSQLCommand(TMemoryRecordEh* MemRec, TCustomSQLCommandEh* Command)
{
  Command->SetCommandType(cthUpdateQuery);
  TCustomSQLDataDriverEh* Driver = Command->DataDriver();
  TDynaSQLParamsEh* P = Driver->DynaSQLParams();
  const TUpdateStatus Status = MemRec->UpdateStatus();
  TStringList Fields;
  P->GetUpdateFields(&Fields, MemRec);
  // Narrows the list for updates alone. The narrowed list also feeds the check of read values, so
  // without a version field another user's change to a field left alone here is no conflict.
  if (P->SkipUnchangedFields() && Status == usModified) {
    TStringList Changed;
    GetChangedFields(MemRec, &Fields, &Changed);
    Fields.Assign(&Changed);
  }
  const QStringList Keys = CommaTextNamesEh(P->KeyFields());
  // Without a key an update or delete would reach every row of the table.
  if ((Status == usModified || Status == usDeleted) && Keys.isEmpty())
    DatabaseError(QStringLiteral("DynaSQLParams.KeyFields must name the key to update or delete a record"));
  if (P->UpdateTable().trimmed().isEmpty() && Status != usUnmodified)
    DatabaseError(QStringLiteral("DynaSQLParams.UpdateTable must name the table to write to"));
  TStrings* Text = Command->CommandText();
  Text->BeginUpdate();
  Text->Clear();
  switch (Status) {
  case usInserted: {
    Text->Add(QStringLiteral("insert into %1").arg(SQLTableName(P->UpdateTable())));
    // Keys missing from the field list are still needed in a new row, so they go in front.
    // IsDynaSQLField drops the one the server assigns.
    QStringList KeyGroup;
    for (const String& K : Keys)
      if (Fields.IndexOf(K) < 0 && Driver->IsDynaSQLField(Status, K))
        KeyGroup << K;
    QStringList FieldGroup;
    for (Integer I = 0; I < Fields.Count(); ++I)
      if (Driver->IsDynaSQLField(Status, Fields[I]))
        FieldGroup << Fields[I];
    // Runs once for the column names and once for the parameter marks, over the same groups in the
    // same order, so the two lists match position by position.
    auto List = [&](bool Values) {
      String Line = QStringLiteral("  (");
      bool First = true;
      for (const QStringList* Group : {&KeyGroup, &FieldGroup})
        for (qsizetype I = 0; I < Group->size(); ++I) {
          const String Name = Values ? QStringLiteral(":") + ParamName((*Group)[I]) : SQLName((*Group)[I]);
          Line += (First ? String() : QStringLiteral(", ")) + Name;
          First = false;
          // Starts a new line past 70 characters. No comma is lost, since First is already false
          // and the next name brings its own. The last name of a group does not break, so the
          // closing parenthesis follows a name.
          if (Line.size() > 70 && I + 1 < Group->size()) {
            Text->Add(Line);
            Line = QStringLiteral("   ");
          }
        }
      Text->Add(Line + QStringLiteral(")"));
    };
    List(false);
    Text->Add(QStringLiteral("values"));
    List(true);
    break;
  }
  case usModified: {
    // A time left as read is not written back: the client holds it only to
    // the millisecond, and writing it would cut the server's finer digits.
    QStringList Written;
    for (Integer I = 0; I < Fields.Count(); ++I) {
      const Integer F = MemRec->DataStruct()->FieldIndex(Fields[I]);
      if (F < 0 || !HeldToTheMillisecond(MemRec->DataStruct()->GetDataField(F)) ||
          !VarValuesEqualEh(MemRec->GetDataValue(F, dvvValueEh), MemRec->GetDataValue(F, dvvOldestValue)))
        Written << Fields[I];
    }
    // With no field left to write, leaving here keeps the text empty instead of forming an update
    // with an empty set clause.
    if (Written.isEmpty())
      break;
    Text->Add(QStringLiteral("update %1").arg(SQLTableName(P->UpdateTable())));
    Text->Add(QStringLiteral("set"));
    for (qsizetype I = 0; I < Written.size(); ++I)
      Text->Add(QStringLiteral(" %1 = :%2%3")
                  .arg(SQLName(Written[I]), ParamName(Written[I]),
                       I + 1 < Written.size() ? QStringLiteral(",") : String()));
    GenerateWhereClause(P->KeyFields(), Text);
    // The check gets Fields and not Written, so a time that is not written back is still compared
    // where the server kind can do it.
    GenerateReadValuesCheck(Driver, MemRec, Fields.ToStringList(), Text);
    break;
  }
  case usDeleted:
    Text->Add(QStringLiteral("delete from %1").arg(SQLTableName(P->UpdateTable())));
    GenerateWhereClause(P->KeyFields(), Text);
    GenerateReadValuesCheck(Driver, MemRec, Fields.ToStringList(), Text);
    break;
  default:
    break;
  }
  Text->EndUpdate();
}

Integer TServerSpecOperationsEh::UpdateRecord(TCustomSQLDataDriverEh* SQLDataDriver, TMemTableDataEh* MemTableData,
                                              TMemoryRecordEh* MemRec)
{
  return SQLDataDriver->DoUpdateRecord(MemTableData, MemRec);
}

void TServerSpecOperationsEh::GetBackUpdatedValues(TMemoryRecordEh* MemRec, TCustomSQLCommandEh* Command,
                                                   TDataSet* ResDataSet)
{
  (void)MemRec;
  (void)Command;
  (void)ResDataSet;
}

// Runs Query on the driver's service command and returns the first field of the first row.
// Generated statements use the same command, and its text is overwritten here. Key queries
// therefore run before the statement is generated or after it has been executed, not in between.
Variant TServerSpecOperationsEh::RunKeyQuery(TCustomSQLDataDriverEh* SQLDataDriver, const String& Query)
{
  TCustomSQLCommandEh* Command = SQLDataDriver->ServiceCommand();
  Command->SetCommandText(Query);
  Command->SetCommandType(cthSelectQuery);
  // Parameters left from an earlier generated statement would otherwise go along with this query.
  if (TParams* Params = Command->GetParams()) {
    Params->Clear();
    Command->SetParams(Params);
  }
  TDataSet* Cursor = nullptr;
  bool FreeOnEof = false;
  Command->Execute(Cursor, FreeOnEof);
  // Takes over a cursor that is to be freed before the tests below, so that it is freed when they
  // raise as well.
  std::unique_ptr<TDataSet> Owned(FreeOnEof ? Cursor : nullptr);
  if (!Cursor)
    DatabaseError(QStringLiteral("The key query returned no rows: %1").arg(Query));
  Cursor->Open();
  if (Cursor->IsEmpty() || Cursor->FieldCount() == 0)
    DatabaseError(QStringLiteral("The key query returned no rows: %1").arg(Query));
  return Cursor->Fields()->Fields(0)->Value();
}

// FieldParam names a SpecParams entry, not a field: with AUTO_INCREMENT_FIELD=ID the value is
// stored in ID. For a record that was not inserted, or when the entry is missing, the query is not
// run at all.
void TServerSpecOperationsEh::FetchKeyAfterInsert(TCustomSQLDataDriverEh* SQLDataDriver, TMemoryRecordEh* MemRec,
                                                  const String& FieldParam, const String& Query)
{
  if (MemRec->UpdateStatus() != usInserted)
    return;
  const String Field = SQLDataDriver->SpecParams()->Values(FieldParam);
  if (Field.isEmpty())
    return;
  MemRec->SetDataValues(Field, dvvValueEh, RunKeyQuery(SQLDataDriver, Query));
}

Integer TOracleSpecOperationsEh::UpdateRecord(TCustomSQLDataDriverEh* SQLDataDriver, TMemTableDataEh* MemTableData,
                                              TMemoryRecordEh* MemRec)
{
  const String Sequence = SQLDataDriver->SpecParams()->Values(QStringLiteral("SEQUENCE"));
  if (MemRec->UpdateStatus() == usInserted && !Sequence.isEmpty()) {
    const Variant Value = RunKeyQuery(SQLDataDriver, QStringLiteral("SELECT %1.curval FROM dual").arg(Sequence));
    const String Field = SQLDataDriver->SpecParams()->Values(QStringLiteral("SEQUENCE_FIELD"));
    if (!Value.IsEmpty() && MemRec->DataStruct()->FindField(Field))
      MemRec->SetDataValues(Field, dvvValueEh, Value);
  }
  return SQLDataDriver->DoUpdateRecord(MemTableData, MemRec);
}

void TMSSQLSpecOperationsEh::GetBackUpdatedValues(TMemoryRecordEh* MemRec, TCustomSQLCommandEh* Command,
                                                  TDataSet* ResDataSet)
{
  (void)ResDataSet;
  // Asks for the identity once the insert has run and stores it in the field that IsDynaSQLField
  // keeps out of a generated insert.
  FetchKeyAfterInsert(Command->DataDriver(), MemRec, QStringLiteral("AUTO_INCREMENT_FIELD"),
                      QStringLiteral("SELECT @@IDENTITY"));
}

// Steps the generator by 1 before the insert, because DoUpdateRecord loads the statement's
// parameters from the record and the key has to be in it by then. Without a GENERATOR entry, or
// for an update or delete, it goes straight to the write.
Integer TInterbaseSpecOperationsEh::UpdateRecord(TCustomSQLDataDriverEh* SQLDataDriver,
                                                 TMemTableDataEh* MemTableData, TMemoryRecordEh* MemRec)
{
  const String Generator = SQLDataDriver->SpecParams()->Values(QStringLiteral("GENERATOR"));
  if (MemRec->UpdateStatus() == usInserted && !Generator.isEmpty()) {
    const Variant Value =
      RunKeyQuery(SQLDataDriver, QStringLiteral("SELECT GEN_ID(%1, %2) FROM RDB$DATABASE")
                                     .arg(ArgText(Generator), ArgText(1)));
    const String Field = SQLDataDriver->SpecParams()->Values(QStringLiteral("GENERATOR_FIELD"));
    if (!Value.IsEmpty() && MemRec->DataStruct()->FindField(Field))
      MemRec->SetDataValues(Field, dvvValueEh, Value);
  }
  return SQLDataDriver->DoUpdateRecord(MemTableData, MemRec);
}

void TInterbaseSpecOperationsEh::GetBackUpdatedValues(TMemoryRecordEh* MemRec, TCustomSQLCommandEh* Command,
                                                      TDataSet* ResDataSet)
{
  (void)ResDataSet;
  TCustomSQLDataDriverEh* Driver = Command->DataDriver();
  const String Generator = Driver->SpecParams()->Values(QStringLiteral("GENERATOR"));
  const String Field = Driver->SpecParams()->Values(QStringLiteral("GENERATOR_FIELD"));
  if (Generator.isEmpty() || !MemRec->DataStruct()->FindField(Field))
    return;
  // A step of 0 reads the generator's current value without advancing it, where UpdateRecord steps
  // it by 1.
  FetchKeyAfterInsert(Driver, MemRec, QStringLiteral("GENERATOR_FIELD"),
                      QStringLiteral("SELECT GEN_ID(%1, %2) FROM RDB$DATABASE").arg(ArgText(Generator), ArgText(0)));
}

void TInfromixSpecOperationsEh::GetBackUpdatedValues(TMemoryRecordEh* MemRec, TCustomSQLCommandEh* Command,
                                                     TDataSet* ResDataSet)
{
  (void)ResDataSet;
  // The condition on tabid limits systables to one row, so the function is evaluated for a single
  // result.
  FetchKeyAfterInsert(Command->DataDriver(), MemRec, QStringLiteral("AUTO_INCREMENT_FIELD"),
                      QStringLiteral("select DBINFO(\"sqlca.sqlerrd1\") from systables where tabid=1"));
}

void TMSAccessSpecOperationsEh::GetBackUpdatedValues(TMemoryRecordEh* MemRec, TCustomSQLCommandEh* Command,
                                                     TDataSet* ResDataSet)
{
  (void)ResDataSet;
  FetchKeyAfterInsert(Command->DataDriver(), MemRec, QStringLiteral("AUTO_INCREMENT_FIELD"),
                      QStringLiteral("SELECT @@IDENTITY"));
}

// ---------------------------------------------------------------------------
// Registry of server kinds, the default objects and the resolver.

namespace {
struct TServerKindEh {
  String Name;
  TServerSpecOperationsFactoryEh Factory;
};

std::vector<TServerKindEh>& ServerKinds()
{
  // A static inside the function is built on first use, so a kind can be registered from another
  // unit's static initialisation without depending on the order of units.
  static std::vector<TServerKindEh> Kinds;
  return Kinds;
}

// Refuses a name already taken, ignoring case as the lookup does. A second kind of that name would
// be stored but not found, because the search stops at the first match.
void AddServerKind(const String& TypeName, TServerSpecOperationsFactoryEh Factory)
{
  for (const TServerKindEh& K : ServerKinds())
    if (K.Name.compare(TypeName, Qt::CaseInsensitive) == 0)
      throw Exception(QStringLiteral("Server type w ith name: \"%1\" is already registered").arg(TypeName));
  ServerKinds().push_back({TypeName, std::move(Factory)});
}

template <class T>
void AddServerKind()
{
  AddServerKind(T::GetServerTypeName(), [] { return std::make_unique<T>(); });
}

void RegisterBuiltInKinds()
{
  static std::once_flag Once;
  // The flag lets the list be filled once, however many entry points call this. The kinds go in
  // through AddServerKind and not RegisterServerSpecOperationsEh, which would enter call_once on
  // the same flag from inside it and hang.
  std::call_once(Once, [] {
    AddServerKind<TServerSpecOperationsEh>();
    AddServerKind<TOracleSpecOperationsEh>();
    AddServerKind<TMSSQLSpecOperationsEh>();
    AddServerKind<TInterbaseSpecOperationsEh>();
    AddServerKind<TInfromixSpecOperationsEh>();
    AddServerKind<TDB2SpecOperationsEh>();
    AddServerKind<TSybaseSpecOperationsEh>();
    AddServerKind<TMSAccessSpecOperationsEh>();
  });
}

TSQLDataDriverResolver* DefaultResolver()
{
  static TSQLDataDriverResolver Default;
  return &Default;
}

TSQLDataDriverResolver*& CurrentResolver()
{
  static TSQLDataDriverResolver* Current = DefaultResolver();
  return Current;
}
}

void RegisterServerSpecOperationsEh(const String& TypeName, TServerSpecOperationsFactoryEh Factory)
{
  // The built-in kinds go in first, so a clash with one of their names raises here, at the
  // registration that caused it.
  RegisterBuiltInKinds();
  AddServerKind(TypeName, std::move(Factory));
}

QStringList RegisteredServerTypeNamesEh()
{
  RegisterBuiltInKinds();
  QStringList Names;
  for (const TServerKindEh& K : ServerKinds())
    Names << K.Name;
  return Names;
}

// The caller owns the new object. An unknown name gives null and not an exception.
std::unique_ptr<TServerSpecOperationsEh> CreateServerSpecOperationsEh(const String& TypeName)
{
  RegisterBuiltInKinds();
  for (const TServerKindEh& K : ServerKinds())
    if (K.Name.compare(TypeName, Qt::CaseInsensitive) == 0)
      return K.Factory();
  return nullptr;
}

TServerSpecOperationsEh* DefaultServerSpecOperationsEh()
{
  static TServerSpecOperationsEh Default;
  return &Default;
}

TSQLDataDriverResolver* GetSQLDataDriverResolver() { return CurrentResolver(); }

// Null brings back the default object, so GetSQLDataDriverResolver does not return null and the
// driver may call through it untested. The previous pointer is returned so that the caller can put
// it back; no ownership moves.
TSQLDataDriverResolver* SetSQLDataDriverResolver(TSQLDataDriverResolver* Value)
{
  TSQLDataDriverResolver* Previous = CurrentResolver();
  CurrentResolver() = Value ? Value : DefaultResolver();
  return Previous;
}

// Does no work of its own: unless a handler answers, Processed stays false and the result -1,
// which sends the caller on to its next choice.
Integer TSQLDataDriverResolver::ExecuteCommand(TCustomSQLDataDriverEh* SQLDataDriver, TCustomSQLCommandEh* Command,
                                               TDataSet*& Cursor, bool& FreeOnEof, bool& Processed)
{
  Processed = false;
  Integer Result = -1;
  RaiseEventAnswer(TEventHolds(this, nullptr, nullptr, SQLDataDriver), Result, OnExecuteCommand, SQLDataDriver, Command,
                   Cursor, FreeOnEof, Processed);
  return Result;
}

TServerSpecOperationsEh* TSQLDataDriverResolver::GetServerSpecOperations(bool& Processed)
{
  // A handler has the last word: its answer is returned even when null, and FServerSpecOperations
  // is then not consulted.
  if (OnGetServerSpecOperations) {
    TServerSpecOperationsEh* Ops = nullptr;
    OnGetServerSpecOperations(Processed, Ops);
    return Ops;
  }
  if (FServerSpecOperations) {
    Processed = true;
    return FServerSpecOperations;
  }
  return nullptr;
}

void TSQLDataDriverResolver::UpdateRecord(TCustomSQLDataDriverEh* SQLDataDriver, TMemTableDataEh* MemTableData,
                                          TMemoryRecordEh* MemRec, bool& Processed)
{
  if (OnUpdateRecord && !RaiseEvent(this, OnUpdateRecord, SQLDataDriver, MemTableData, MemRec, Processed))
    return;
  // A handler that leaves Processed false adds to the default write and does not replace it.
  if (!Processed)
    DefaultUpdateRecord(SQLDataDriver, MemTableData, MemRec, Processed);
}

// Uses the resolver's own kind, then the driver's, then a direct write. Processed is set in all
// three cases so that the driver does not write the record a second time. The row count is
// dropped, as a conflict travels as an exception.
void TSQLDataDriverResolver::DefaultUpdateRecord(TCustomSQLDataDriverEh* SQLDataDriver,
                                                 TMemTableDataEh* MemTableData, TMemoryRecordEh* MemRec,
                                                 bool& Processed)
{
  if (FServerSpecOperations)
    FServerSpecOperations->UpdateRecord(SQLDataDriver, MemTableData, MemRec);
  else if (TServerSpecOperationsEh* Ops = SQLDataDriver->InternalGetServerSpecOperations())
    Ops->UpdateRecord(SQLDataDriver, MemTableData, MemRec);
  else
    SQLDataDriver->DoUpdateRecord(MemTableData, MemRec);
  Processed = true;
}

void TSQLDataDriverResolver::GetBackUpdatedValues(TCustomSQLDataDriverEh* SQLDataDriver, TMemoryRecordEh* MemRec,
                                                  TCustomSQLCommandEh* Command, TDataSet* ResDataSet,
                                                  bool& Processed)
{
  if (OnGetBackUpdatedValues)
    RaiseEvent(this, OnGetBackUpdatedValues, SQLDataDriver, MemRec, Command, ResDataSet, Processed);
  else
    DefaultGetUpdatedServerValues(SQLDataDriver, MemRec, Command, ResDataSet, Processed);
}

// Looks for a kind on the resolver, then the one set on the driver, then the driver's internal
// choice. With none found Processed is left as it came, so the caller can tell that nothing was
// fetched.
void TSQLDataDriverResolver::DefaultGetUpdatedServerValues(TCustomSQLDataDriverEh* SQLDataDriver,
                                                           TMemoryRecordEh* MemRec, TCustomSQLCommandEh* Command,
                                                           TDataSet* ResDataSet, bool& Processed)
{
  TServerSpecOperationsEh* Ops = FServerSpecOperations;
  if (!Ops)
    Ops = SQLDataDriver->ServerSpecOperations();
  if (!Ops)
    Ops = SQLDataDriver->InternalGetServerSpecOperations();
  if (!Ops)
    return;
  Ops->GetBackUpdatedValues(MemRec, Command, ResDataSet);
  Processed = true;
}
