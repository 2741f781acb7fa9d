// MemTableConformanceTest.cpp: one table of dataset cases run against the
// memory table and against the platform's ADO table over the same rows on
// the test server: whatever holds for one must hold for the other.
#include "MemTableTestSupport.h"

#include "gridlib/memtable/MemTableEh.h"

#include "platform/data/ADODB.h"
#include "platform/rtl/SysUtils.h"

#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

using mttest::Ids;
using mttest::S;

void Exec(const std::string& Sql)
{
  // A session of its own for each call, apart from the ADO connection of the dataset under test.
  testsupport::OdbcSession Session;
  Session.Exec(Sql);
}

std::unique_ptr<TADOConnection> Connect()
{
  auto C = std::make_unique<TADOConnection>(nullptr);
  C->SetLoginPrompt(false);
  C->SetConnectionString(QString::fromStdString(testsupport::ConnectionString()));
  C->Open();
  return C;
}

enum class TSide { Memory, Ado };

// The dataset under test, closed, over the five rows of mt_conf in id order.
struct TSubject {
  // Declared before DataSet because members are destroyed in reverse order: the dataset goes
  // first, while its connection still exists.
  std::unique_ptr<TADOConnection> Db;
  std::unique_ptr<TDataSet> DataSet;
};

TSubject MakeSubject(TSide Side)
{
  TSubject R;
  R.Db = Connect();
  if (Side == TSide::Ado) {
    auto T = std::make_unique<TADOTable>(nullptr);
    T->SetConnection(R.Db.get());
    T->SetTableName(S("public.mt_conf"));
    // Fixes the order of the rows. The cases address records by number, and the memory side is
    // loaded in id order.
    T->SetIndexFieldNames(S("id"));
    R.DataSet = std::move(T);
    return R;
  }
  // The memory table takes the server's structure and rows.
  TADOQuery Q(nullptr);
  Q.SetConnection(R.Db.get());
  Q.SQL()->SetText(S("select * from mt_conf order by id"));
  Q.Open();
  auto M = std::make_unique<TMemTableEh>(nullptr);
  TMemTableDataEh* Data = M->RecordsView()->MemTableData();
  // The structure comes first: the records made below are filled by field index and need the
  // columns in place.
  Data->DataStruct()->BuildStructFromFields(Q.Fields());
  for (Q.First(); !Q.Eof(); Q.Next()) {
    // A record is filled completely before FetchRecord() adds it to the list. The values are
    // copied out of the query, so edits in a case work on the memory table's own rows.
    TMemoryRecordEh* Rec = Data->RecordsList()->NewRecord();
    for (Integer I = 0; I < Q.FieldCount(); ++I)
      Rec->SetDataValue(I, dvvValueEh, Q.Fields()->Fields(I)->Value());
    Data->RecordsList()->FetchRecord(Rec);
  }
  R.DataSet = std::move(M);
  return R;
}

TField* F(TDataSet* D, const char* Name) { return D->FieldByName(S(Name)); }

// A name, which becomes part of the test's name, and a body that gets the closed dataset and must
// open it itself. The body cannot tell which side it runs on.
struct TCase {
  const char* Name;
  std::function<void(TDataSet* D)> Run;
};

const std::vector<TCase>& Cases()
{
  // A static inside the function is built on first use, so it is ready even when the test
  // instantiation below asks for the list during program start-up.
  static const std::vector<TCase> List = {
    {"OpenAndNavigate",
     [](TDataSet* D) {
       D->Open();
       EXPECT_EQ(D->RecordCount(), 5);
       EXPECT_TRUE(D->Bof());
       EXPECT_EQ(F(D, "id")->AsInteger(), 1);
       EXPECT_EQ(D->RecNo(), 1);
       D->Next();
       D->Next();
       EXPECT_EQ(D->RecNo(), 3);
       EXPECT_EQ(F(D, "name")->AsString(), S("Склад ГП"));
       D->Last();
       EXPECT_TRUE(D->Eof());
       EXPECT_EQ(F(D, "id")->AsInteger(), 5);
       D->Next();
       EXPECT_TRUE(D->Eof());
       // MoveBy() returns the steps really made: from record 5 only four lead back to the first,
       // so -10 gives -4.
       EXPECT_EQ(D->MoveBy(-10), -4);
       EXPECT_TRUE(D->Bof());
       D->SetRecNo(4);
       EXPECT_EQ(F(D, "id")->AsInteger(), 4);
       D->SetRecNo(0);   // out of range: nothing moves
       D->SetRecNo(6);
       EXPECT_EQ(D->RecNo(), 4);
       EXPECT_EQ(Ids(D), (std::vector<int>{1, 2, 3, 4, 5}));
       D->Close();
       EXPECT_FALSE(D->Active());
     }},
    {"FieldTypesReadBack",
     [](TDataSet* D) {
       D->Open();
       EXPECT_EQ(F(D, "id")->DataType(), ftAutoInc);
       EXPECT_EQ(F(D, "name")->AsString(), S("Цех сборки"));
       EXPECT_DOUBLE_EQ(F(D, "amount")->AsFloat(), 10.5);
       EXPECT_EQ(F(D, "qty")->AsInteger(), 3);
       EXPECT_EQ(F(D, "day")->AsDateTime(), EncodeDate(2024, 1, 10));
       EXPECT_EQ(F(D, "note")->AsString(), S("первый"));
       EXPECT_TRUE(F(D, "flag")->AsBoolean());
       // Beyond the 32-bit range, so a column cut to an Integer anywhere on the way would show
       // here.
       EXPECT_EQ(F(D, "big")->AsLargeInt(), 12345678901LL);
       D->SetRecNo(4);
       EXPECT_TRUE(F(D, "day")->IsNull());
       EXPECT_TRUE(F(D, "qty")->Value().IsNull() == false);
       D->SetRecNo(5);
       EXPECT_TRUE(F(D, "qty")->IsNull());
       // A Null number reads as an empty text, not as "0".
       EXPECT_EQ(F(D, "qty")->AsString(), QString());
     }},
    {"EditCancelAndPost",
     [](TDataSet* D) {
       D->Open();
       D->SetRecNo(2);
       D->Edit();
       EXPECT_EQ(D->State(), dsEdit);
       F(D, "name")->SetAsString(S("Цех №2"));
       EXPECT_TRUE(D->Modified());
       EXPECT_EQ(F(D, "name")->AsString(), S("Цех №2"));
       D->Cancel();
       EXPECT_EQ(D->State(), dsBrowse);
       EXPECT_EQ(F(D, "name")->AsString(), S("цех покраски"));
       D->Edit();
       F(D, "name")->SetAsString(S("Цех №2"));
       F(D, "amount")->SetAsFloat(1.25);
       F(D, "day")->Clear();
       D->Post();
       EXPECT_EQ(D->State(), dsBrowse);
       EXPECT_EQ(D->RecNo(), 2);
       EXPECT_EQ(F(D, "name")->AsString(), S("Цех №2"));
       EXPECT_DOUBLE_EQ(F(D, "amount")->AsFloat(), 1.25);
       EXPECT_TRUE(F(D, "day")->IsNull());
       // Leaves the record and comes back, so the name is read from the stored row and not from
       // what the edit left behind.
       D->First();
       D->Next();
       EXPECT_EQ(F(D, "name")->AsString(), S("Цех №2"));
       EXPECT_THROW(F(D, "name")->SetAsString(S("x")), EDatabaseError);   // not editing
     }},
    {"InsertAppendDelete",
     [](TDataSet* D) {
       D->Open();
       D->Append();
       EXPECT_EQ(D->State(), dsInsert);
       EXPECT_TRUE(F(D, "name")->IsNull());
       F(D, "name")->SetAsString(S("Новый"));
       F(D, "qty")->SetAsInteger(9);
       D->Post();
       EXPECT_EQ(D->RecordCount(), 6);
       EXPECT_EQ(D->RecNo(), 6);
       // The key comes from the table's own generator (the server's serial,
       // the storage's auto-increment), unlike every key before it.
       const int NewId = F(D, "id")->AsInteger();
       EXPECT_FALSE(F(D, "id")->IsNull());
       EXPECT_TRUE(NewId < 1 || NewId > 5) << NewId;
       D->SetRecNo(2);
       D->Insert();
       F(D, "name")->SetAsString(S("Отменённый"));
       D->Cancel();
       EXPECT_EQ(D->RecordCount(), 6);
       // Cancelling the insert puts the cursor back on the record it was started from.
       EXPECT_EQ(F(D, "id")->AsInteger(), 2);
       D->SetRecNo(3);
       D->Delete();
       EXPECT_EQ(D->RecordCount(), 5);
       // After the delete the cursor stands on the record that followed, id 4, now at position 3.
       EXPECT_EQ(F(D, "id")->AsInteger(), 4);
       EXPECT_EQ(Ids(D), (std::vector<int>{1, 2, 4, 5, NewId}));
       EXPECT_TRUE(D->Locate(S("name"), Variant(S("Новый")), {}));
       EXPECT_EQ(F(D, "qty")->AsInteger(), 9);
       EXPECT_FALSE(D->Locate(S("name"), Variant(S("Отменённый")), {}));
     }},
    {"Bookmarks",
     [](TDataSet* D) {
       D->Open();
       D->SetRecNo(3);
       const TBookmark B3 = D->Bookmark();
       D->First();
       const TBookmark B1 = D->Bookmark();
       EXPECT_TRUE(D->BookmarkValid(B3));
       // Only the sign is checked for two real bookmarks; an empty one against a real one must
       // give exactly -1.
       EXPECT_LT(D->CompareBookmarks(B1, B3), 0);
       EXPECT_GT(D->CompareBookmarks(B3, B1), 0);
       EXPECT_EQ(D->CompareBookmarks(B3, B3), 0);
       EXPECT_EQ(D->CompareBookmarks(TBookmark(), B3), -1);
       D->GotoBookmark(B3);
       EXPECT_EQ(F(D, "id")->AsInteger(), 3);
       EXPECT_EQ(D->RecNo(), 3);
       // The bookmark of a deleted record is no longer valid.
       D->Delete();
       EXPECT_FALSE(D->BookmarkValid(B3));
       EXPECT_THROW(D->GotoBookmark(B3), EDatabaseError);
       // Deleting one record leaves the bookmarks of the others valid.
       EXPECT_TRUE(D->BookmarkValid(B1));
     }},
    {"FilterTextAndEvent",
     [](TDataSet* D) {
       D->Open();
       D->SetFilter(S("qty > 2"));
       D->SetFilteredValue(true);
       // Of the quantities 3, 1, 7, 2 and Null only 3 and 7 pass; the Null of record 5 is out.
       // RecordCount() then counts the filtered records.
       EXPECT_EQ(Ids(D), (std::vector<int>{1, 3}));
       EXPECT_EQ(D->RecordCount(), 2);
       D->SetFilteredValue(false);
       EXPECT_EQ(D->RecordCount(), 5);
       D->SetOnFilterRecord([](TDataSet* DS, bool& Accept) {
         Accept = DS->FieldByName(S("name"))->AsString().startsWith(S("Ц"));
       });
       // The text is cleared so that the event decides alone. It compares with case, so 'Цех
       // сборки' passes and 'цех покраски' does not.
       D->SetFilter(QString());
       D->SetFilteredValue(true);
       EXPECT_EQ(Ids(D), (std::vector<int>{1}));
     }},
    {"LocateAndLookup",
     [](TDataSet* D) {
       D->Open();
       EXPECT_TRUE(D->Locate(S("name"), Variant(S("ЦЕХ ПОКРАСКИ")), {loCaseInsensitive}));
       EXPECT_EQ(F(D, "id")->AsInteger(), 2);
       EXPECT_TRUE(D->Locate(S("name"), Variant(S("Скл")), {loPartialKey}));
       EXPECT_EQ(F(D, "id")->AsInteger(), 3);
       EXPECT_FALSE(D->Locate(S("name"), Variant(S("Нет такого")), {}));
       // A failed Locate() leaves the cursor where the last successful one put it.
       EXPECT_EQ(F(D, "id")->AsInteger(), 3);
       // Values pair with the field names by position: qty 2 and amount 0, which only record 4
       // has.
       EXPECT_TRUE(D->Locate(S("qty;amount"), VarArrayOf({Variant(2), Variant(0)}), {}));
       EXPECT_EQ(F(D, "id")->AsInteger(), 4);
       EXPECT_EQ(D->Lookup(S("id"), Variant(5), S("name")).AsString(), S("Администрация"));
       EXPECT_EQ(F(D, "id")->AsInteger(), 4);   // Lookup leaves the cursor
     }},
    {"BlobStreams",
     [](TDataSet* D) {
       D->Open();
       EXPECT_TRUE(F(D, "pic")->IsBlob());
       const QByteArray Stored("\x01\x02\x03\xff", 4);
       {
         auto Stream = D->CreateBlobStream(F(D, "pic"), bmRead);
         ASSERT_EQ(Stream->Size(), Stored.size());
         QByteArray Got(Stored.size(), '\0');
         Stream->Read(Got.data(), Integer(Got.size()));
         EXPECT_EQ(Got, Stored);
       }
       EXPECT_THROW(D->CreateBlobStream(F(D, "pic"), bmWrite), EDatabaseError);   // browsing
       D->Edit();
       // The length is given because the data begins with a zero byte; taken as a C string it
       // would be empty.
       const QByteArray Written("\x00\x07\x08", 3);
       {
         auto Stream = D->CreateBlobStream(F(D, "pic"), bmWrite);
         Stream->Write(Written.constData(), Integer(Written.size()));
       }
       D->Post();
       EXPECT_EQ(static_cast<TBlobField*>(F(D, "pic"))->AsBytes(), Written);
       D->SetRecNo(2);
       // Only record 1 gets a picture in SetUp(). A Null blob still yields a stream, of size 0.
       auto Empty = D->CreateBlobStream(F(D, "pic"), bmRead);
       EXPECT_EQ(Empty->Size(), 0);
     }},
    {"CalculatedAndLookupFields",
     [](TDataSet* D) {
       // The dataset under test owns this lookup table and frees it together with itself.
       auto* Kinds = new TMemTableEh(D);
       Kinds->FieldDefs()->Add(S("kid"), ftInteger);
       Kinds->FieldDefs()->Add(S("kname"), ftWideString, 20);
       Kinds->CreateDataSet();
       for (auto [Id, Name] : {std::pair{3, "Тройка"}, std::pair{7, "Семёрка"}}) {
         Kinds->Append();
         Kinds->FieldByName(S("kid"))->SetAsInteger(Id);
         Kinds->FieldByName(S("kname"))->SetAsString(S(Name));
         Kinds->Post();
       }
       // Opening once fills FieldDefs. Fields are then created while the dataset is closed, and
       // every column needs one, because with persistent fields the dataset no longer makes its
       // own.
       D->Open();   // the columns, as persistent fields
       D->Close();
       for (Integer I = 0; I < D->FieldDefs()->Count(); ++I)
         D->FieldDefs()->Items(I)->CreateField(D)->SetDataSet(D);
       auto* Total = new TFloatField(D);
       Total->SetFieldName(S("total"));
       Total->SetFieldKind(fkCalculated);
       Total->SetDataSet(D);
       auto* Kind = new TWideStringField(D);
       Kind->SetFieldName(S("kind"));
       Kind->SetSize(20);
       Kind->SetFieldKind(fkLookup);
       Kind->SetLookupDataSet(Kinds);
       // The chain runs from qty in this dataset to kid in Kinds, and takes kname as the value:
       // qty 3 gives "Тройка", qty 7 gives "Семёрка", and the 1 of record 2 finds nothing and
       // gives Null.
       Kind->SetKeyFields(S("qty"));
       Kind->SetLookupKeyFields(S("kid"));
       Kind->SetLookupResultField(S("kname"));
       Kind->SetDataSet(D);
       D->OnCalcFields = [](TDataSet* DS) {
         DS->FieldByName(S("total"))->SetAsFloat(DS->FieldByName(S("qty"))->AsFloat() *
                                                 DS->FieldByName(S("amount"))->AsFloat());
       };
       D->Open();
       // 3 * 10.5 = 31.5; record 3 gives 7 * 5 = 35, and record 2 with its quantity edited to 2
       // gives 2 * 20.25 = 40.5.
       EXPECT_DOUBLE_EQ(Total->AsFloat(), 31.5);
       EXPECT_EQ(Kind->AsString(), S("Тройка"));
       D->SetRecNo(3);
       EXPECT_DOUBLE_EQ(Total->AsFloat(), 35);
       EXPECT_EQ(Kind->AsString(), S("Семёрка"));
       D->SetRecNo(2);
       EXPECT_TRUE(Kind->IsNull());
       // An edit shows its own calculated value before it is posted.
       D->Edit();
       F(D, "qty")->SetAsInteger(2);
       EXPECT_DOUBLE_EQ(Total->AsFloat(), 40.5);
       D->Post();
       EXPECT_DOUBLE_EQ(Total->AsFloat(), 40.5);
       EXPECT_THROW(Total->SetAsFloat(1), EDatabaseError);
       D->Close();
     }},
  };
  return List;
}

struct TParam {
  TSide Side;
  // An index into Cases(), so a parameter stays small and the list itself is shared.
  size_t Case;
};

// Told by its case's name: printed as raw bytes it would read the padding
// between its members, which nothing ever sets.
void PrintTo(const TParam& P, std::ostream* Os)
{
  *Os << Cases()[P.Case].Name << (P.Side == TSide::Memory ? " (memory table)" : " (ADO table)");
}

class DataSetConformance : public ::testing::TestWithParam<TParam> {
protected:
  static void SetUpTestSuite()
  {
    RegisterADOClasses();
    Exec("drop table if exists mt_conf");
    Exec("create table mt_conf (id serial primary key, name varchar(40), amount numeric(15,2), qty int4, "
         "day date, note text, flag bool, big int8, pic bytea)");
  }
  void SetUp() override
  {
    // Runs before every case, since many of them edit or delete rows. Restarting the identity
    // makes the ids 1 to 5 again, which the cases and the update below count on.
    Exec("truncate mt_conf restart identity");
    Exec("insert into mt_conf (name, amount, qty, day, note, flag, big) values "
         "('Цех сборки', 10.5, 3, '2024-01-10', 'первый', true, 12345678901), "
         "('цех покраски', 20.25, 1, '2024-02-01', null, false, 2), "
         "('Склад ГП', 5, 7, '2023-12-31', 'склад', true, 3), "
         "('Ёлочный участок', 0, 2, null, 'O''Neil', false, 4), "
         "('Администрация', 100, null, '2024-03-15', '100%', true, 5)");
    // Only record 1 gets bytes, the same four that BlobStreams expects; the other pictures stay
    // Null.
    Exec("update mt_conf set pic = '\\x010203ff'::bytea where id = 1");
  }
};

TEST_P(DataSetConformance, Case)
{
  // Made after SetUp() has refilled the table, so both kinds of dataset start from the same rows.
  TSubject Subject = MakeSubject(GetParam().Side);
  Cases()[GetParam().Case].Run(Subject.DataSet.get());
}

std::vector<TParam> AllParams()
{
  std::vector<TParam> R;
  // Both sides of a case come next to each other, so a difference between them is easy to see in
  // the test output.
  for (size_t I = 0; I < Cases().size(); ++I)
    for (TSide Side : {TSide::Memory, TSide::Ado})
      R.push_back({Side, I});
  return R;
}

INSTANTIATE_TEST_SUITE_P(BothDataSets, DataSetConformance, ::testing::ValuesIn(AllParams()),
                         [](const ::testing::TestParamInfo<TParam>& Info) {
                           // The test framework wants unique names of letters, digits and
                           // underscores, so case names must keep to that. The suffix separates
                           // the two sides, as in OpenAndNavigate_MemTable and
                           // OpenAndNavigate_AdoTable.
                           return std::string(Cases()[Info.param.Case].Name) +
                                  (Info.param.Side == TSide::Memory ? "_MemTable" : "_AdoTable");
                         });

}  // namespace
