// DataSetEventHoldsTest.cpp: a dataset's, a field's and a data source's
// handlers that free the dataset or its owner, close it or throw: the
// operation that raised them goes no further on what is gone, writes nothing
// a Before handler's free stopped, and the dataset is freed once it ends.
#include "platform/data/ADODB.h"

#include "tests/platform/data/DataTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

void Exec(const std::string& Sql)
{
  testsupport::OdbcSession S;
  S.Exec(Sql);
}

// A query that counts its frees and whether a library call was still on the
// stack when it went (it must not be: the call waits for its end).
int Frees = 0;
bool FreedInsideACall = false;
class TCountedQuery : public TADOQuery {
public:
  using TADOQuery::TADOQuery;
  ~TCountedQuery() override
  {
    ++Frees;
    FreedInsideACall = FreedInsideACall || TLibraryCall::Running();
  }
};

enum class TAction { DeleteDataSet, DeleteOwner, CloseDataSet, Throw };

const char* ActionName(TAction A)
{
  switch (A) {
  case TAction::DeleteDataSet: return "delete the dataset";
  case TAction::DeleteOwner: return "delete its owner";
  case TAction::CloseDataSet: return "close the dataset";
  case TAction::Throw: return "throw";
  }
  return "?";
}

struct TSubject {
  TComponent* Owner = nullptr;
  TCountedQuery* Query = nullptr;
  TDataSource* Source = nullptr;
};

// How each event is armed and raised (by one operation: what a handler may
// free is not used after it), and whether the operation writes.
struct TEventCase {
  const char* Name;
  std::function<void(TSubject&, std::function<void()>)> Arm;
  std::function<void(TSubject&)> Raise;
  bool BeforeAWrite;   // a Before handler whose free or throw must leave the server's row as it was
};

void EditName(TSubject& S)
{
  S.Query->Edit();
  S.Query->FieldByName(QStringLiteral("s_name"))->SetAsString(QStringLiteral("изменено"));
}

const TEventCase Events[] = {
    {"BeforePost", [](TSubject& S, auto Act) { S.Query->BeforePost = [Act](TDataSet*) { Act(); }; },
     [](TSubject& S) { EditName(S); S.Query->Post(); }, true},
    {"AfterPost", [](TSubject& S, auto Act) { S.Query->AfterPost = [Act](TDataSet*) { Act(); }; },
     [](TSubject& S) { EditName(S); S.Query->Post(); }, false},
    {"BeforeEdit", [](TSubject& S, auto Act) { S.Query->BeforeEdit = [Act](TDataSet*) { Act(); }; },
     [](TSubject& S) { S.Query->Edit(); }, false},
    {"OnNewRecord", [](TSubject& S, auto Act) { S.Query->OnNewRecord = [Act](TDataSet*) { Act(); }; },
     [](TSubject& S) { S.Query->Append(); }, false},
    {"AfterScroll", [](TSubject& S, auto Act) { S.Query->AfterScroll = [Act](TDataSet*) { Act(); }; },
     [](TSubject& S) { S.Query->Next(); }, false},
    {"BeforeDelete", [](TSubject& S, auto Act) { S.Query->BeforeDelete = [Act](TDataSet*) { Act(); }; },
     [](TSubject& S) { S.Query->Delete(); }, true},
    {"Field.OnValidate",
     [](TSubject& S, auto Act) { S.Query->FieldByName(QStringLiteral("s_name"))->OnValidate = [Act](TField*) { Act(); }; },
     EditName, true},
    {"Field.OnChange",
     [](TSubject& S, auto Act) { S.Query->FieldByName(QStringLiteral("s_name"))->OnChange = [Act](TField*) { Act(); }; },
     EditName, false},
    {"DataSource.OnDataChange",
     [](TSubject& S, auto Act) { S.Source->OnDataChange = [Act](TObject*, TField*) { Act(); }; },
     [](TSubject& S) { S.Query->Next(); }, false},
    {"DataSource.OnStateChange",
     [](TSubject& S, auto Act) { S.Source->OnStateChange = [Act](TObject*) { Act(); }; },
     [](TSubject& S) { S.Query->Edit(); }, false},
};

class DataSetEventHolds : public ::testing::Test {
protected:
  static void SetUpTestSuite()
  {
    RegisterADOClasses();
    Exec("drop table if exists eh_rows; create table eh_rows (id serial primary key, s_name varchar(30))");
  }
  void SetUp() override
  {
    Exec("truncate eh_rows restart identity; insert into eh_rows (s_name) values ('один'), ('два'), ('три')");
    Frees = 0;
    FreedInsideACall = false;
    Db = std::make_unique<TADOConnection>(nullptr);
    Db->SetLoginPrompt(false);
    Db->SetConnectionString(QStringLiteral("Provider=MSDASQL.1;Password=") +
                            QuoteConnectionValue(QString::fromStdString(testsupport::Password())) +
                            QStringLiteral(";User ID=") +
                            QuoteConnectionValue(QString::fromStdString(testsupport::UserName())) +
                            QStringLiteral(";Data Source=velmora_dev"));
    Db->Open();
  }
  TSubject Make()
  {
    TSubject S;
    S.Owner = new TComponent(nullptr);
    S.Query = new TCountedQuery(S.Owner);
    S.Query->SetConnection(Db.get());
    S.Query->SQL()->SetText(QStringLiteral("select id, s_name from eh_rows order by id"));
    S.Query->Open();
    S.Source = new TDataSource(S.Owner);
    S.Source->SetDataSet(S.Query);
    return S;
  }
  std::unique_ptr<TADOConnection> Db;
};

TEST_F(DataSetEventHolds, WhatAHandlerFreesWaitsAndWhatItStopsIsNotWritten)
{
  for (const TEventCase& E : Events)
    for (TAction A : {TAction::DeleteDataSet, TAction::DeleteOwner, TAction::CloseDataSet, TAction::Throw}) {
      SCOPED_TRACE(std::string(E.Name) + ": " + ActionName(A));
      SetUp();
      TSubject S = Make();
      bool Acted = false;
      E.Arm(S, [&] {
        if (Acted)
          return;
        Acted = true;
        switch (A) {
        case TAction::DeleteDataSet: delete S.Query; break;
        case TAction::DeleteOwner: delete S.Owner; break;
        case TAction::CloseDataSet: S.Query->Close(); break;
        case TAction::Throw: throw Exception(QStringLiteral("Отказ обработчика"));
        }
      });
      String Raised;
      try {
        E.Raise(S);
      } catch (const EAbort&) {
        Raised = QStringLiteral("<abort>");
      } catch (const Exception& X) {
        Raised = X.Message();
      }
      ASSERT_TRUE(Acted);
      const bool Freed = A == TAction::DeleteDataSet || A == TAction::DeleteOwner;
      if (Freed) {
        // Freed once, after the operation had ended, whatever it was.
        EXPECT_EQ(Frees, 1);
        EXPECT_FALSE(FreedInsideACall);
        // An operation stopped for a freed dataset says nothing of its own.
        EXPECT_TRUE(Raised.isEmpty() || Raised == QStringLiteral("<abort>")) << Raised.toStdString();
      }
      if (A == TAction::Throw) {
        EXPECT_EQ(Raised, QStringLiteral("Отказ обработчика"));
      }
      // A Before handler that freed the dataset or threw stopped the write.
      if (E.BeforeAWrite && (Freed || A == TAction::Throw)) {
        EXPECT_EQ(datatest::One("select string_agg(s_name, ',' order by id) from eh_rows"), "один,два,три");
      }
      if (!Freed) {
        // What is left goes on: it cancels, reopens and reads its rows.
        S.Query->Cancel();
        S.Query->Open();
        S.Query->First();
        EXPECT_EQ(S.Query->RecordCount(), std::stoi(datatest::One("select count(*) from eh_rows")));
        delete S.Owner;
        EXPECT_EQ(Frees, 1);
      } else if (A == TAction::DeleteDataSet) {
        delete S.Owner;
      }
      Db.reset();
    }
}

} // namespace
