// PgSQLDataDriver.h: a small SQL data driver for PostgreSQL over the ADO
// layer, as an application would write one: its commands carry parameters
// named after the fields (":OLD_" + name for the value read from the
// server), bound to the statement, never written into its text.
#pragma once

#include "gridlib/memtable/DataDriverEh.h"
#include "platform/data/ADODB.h"
#include "platform/data/Odbc.h"

#include <memory>

namespace mttest {

// Runs SQL commands against PostgreSQL through an ADO connection that the caller supplies and goes
// on owning. The command class derives its parameter list from the marks in its final text, and
// RefreshParams fills that list from a record, with the requested or the oldest values as the
// names ask. The driver then takes the list in ExecuteCommand and copies type and value, name by
// name, into the ADO statement. A select hands back an open dataset; other statements give a row
// count and, where there is one, a result set.
class TPgSQLCommand : public TCustomSQLCommandEh {
public:
  using TCustomSQLCommandEh::TCustomSQLCommandEh;

  TParams* GetParams() override
  {
    RebuildParams();
    return &FParams;
  }
  void SetParams(TParams* Value) override
  {
    if (Value != &FParams)
      FParams.Assign(Value);
  }
  // The parameter list follows the marks of the final text, keeping values
  // of names that stay.
  void RebuildParams() override
  {
    QString Odbc;
    QStringList Names;
    odbc::SplitParameters(FinalCommandText()->Text(), Odbc, Names);
    // Goes from the end because Delete moves the later parameters down; counting up would skip the
    // one after each deletion.
    for (Integer I = FParams.Count() - 1; I >= 0; --I)
      if (!Names.contains(FParams.Items(I)->Name(), Qt::CaseInsensitive))
        FParams.Delete(I);
    for (const QString& N : Names)
      if (!FParams.FindParam(N))
        FParams.CreateParam(ftUnknown, N, ptInput);
  }
  void RefreshParams(TMemoryRecordEh* MemRecord, TDataValueVersionEh DataValueVersion) override
  {
    RebuildParams();
    TMTDataStructEh* Struct = MemRecord->DataStruct();
    for (Integer I = 0; I < FParams.Count(); ++I) {
      TParam* P = FParams.Items(I);
      String Name = P->Name();
      TDataValueVersionEh Version = DataValueVersion;
      // A field whose real name begins with OLD_ is taken as it is; the prefix is cut only when no
      // such field exists. With a field Id, :OLD_Id becomes Id read in its oldest version.
      if (Struct->FieldIndex(Name) < 0 && Name.startsWith(QLatin1String("OLD_"), Qt::CaseInsensitive)) {
        Name = Name.mid(4);
        Version = dvvOldestValue;
      }
      const Integer F = Struct->FieldIndex(Name);
      // A parameter that matches no field is left alone and keeps the value it had.
      if (F < 0)
        continue;
      P->SetDataType(Struct->GetDataField(F)->GetDataType());
      P->SetValue(MemRecord->GetDataValue(F, Version));
    }
  }

private:
  TParams FParams;
};

class TPgSQLDataDriver : public TCustomSQLDataDriverEh, public IConnectionProviderEh, public ITableFieldsSourceEh {
public:
  TPgSQLDataDriver(TComponent* AOwner, TADOConnection* AConnection)
    : TCustomSQLDataDriverEh(AOwner), FConnection(AConnection)
  {
    // Has to run in this constructor: while the base is being constructed a virtual call would not
    // reach the CreateCommand override below.
    CreateCommands();
    SetServerSpecOperations(&FPostgreSQL);
  }

  IConnectionProviderEh* GetConnectionProvider() override { return this; }
  ITableFieldsSourceEh* GetTableFieldsSource() override { return this; }
  Integer Executed() const { return FExecuted; }

  Integer ExecuteCommand(TCustomSQLDataDriverEh* SQLDataDriver, TCustomSQLCommandEh* Command, bool& Processed,
                         bool& FreeOnEof, TDataSet*& Cursor) override
  {
    (void)SQLDataDriver;
    ++FExecuted;
    Processed = true;
    const String Text = Command->FinalCommandText()->Text();
    TParams* Params = Command->GetParams();
    auto Bind = [Params](TParameters* Target) {
      if (!Params)
        return;
      for (Integer I = 0; I < Params->Count(); ++I)
        if (TParameter* P = Target->FindParam(Params->Items(I)->Name())) {
          P->SetDataType(Params->Items(I)->DataType());
          P->SetValue(Params->Items(I)->Value());
        }
    };
    if (Command->GetCommandType() == cthSelectQuery) {
      auto Query = std::make_unique<TADOQuery>(nullptr);
      Query->SetConnection(FConnection);
      Query->SQL()->SetText(Text);
      Bind(Query->Parameters());
      Query->Open();
      // The dataset leaves the unique_ptr only after Open has returned, so a query that raises is
      // freed here and a good one passes to the caller.
      Cursor = Query.release();
      FreeOnEof = true;
      return Cursor->RecordCount();
    }
    TADOCommand Statement(nullptr);
    Statement.SetConnection(FConnection);
    Statement.SetCommandText(Text);
    Bind(Statement.Parameters());
    Integer Rows = -1;
    if (auto Result = Statement.Execute(Rows)) {
      Cursor = Result.release();
      FreeOnEof = true;
    }
    return Rows;
  }

  bool GetTableFields(const String& Table, TStrings* Fields) override
  {
    TADOQuery Query(nullptr);
    Query.SetConnection(FConnection);
    Query.SQL()->SetText(QStringLiteral(
      "select column_name::varchar from information_schema.columns where table_name = :t order by ordinal_position"));
    // The match is exact, so the name must be in the case the server stores, lower case for a
    // table created without quotes.
    Query.Parameters()->ParamByName(QStringLiteral("t"))->SetValue(Table);
    Query.Open();
    for (Query.First(); !Query.Eof(); Query.Next())
      Fields->Add(Query.Fields()->Fields(0)->AsString());
    return true;
  }

protected:
  std::unique_ptr<TCustomSQLCommandEh> CreateCommand() override { return std::make_unique<TPgSQLCommand>(this); }

private:
  TADOConnection* FConnection;
  TPostgreSQLSpecOperationsEh FPostgreSQL;
  Integer FExecuted = 0;
};

}  // namespace mttest
