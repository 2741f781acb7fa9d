// MemTableLoadTest.cpp: a memory table filled from another memory table or
// dataset in each mode, written into another dataset, and saved to and
// loaded from files without losing the old file or the old rows on an error.
#include "gridlib/memtable/MemTableEh.h"

#include "platform/rtl/SysUtils.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <optional>
#include <vector>

namespace {

// A table of (id, name, amount) with the given rows.
std::unique_ptr<TMemTableEh> NewAmountTable(std::initializer_list<std::tuple<int, const char*, double>> Rows)
{
  auto T = std::make_unique<TMemTableEh>(nullptr);
  T->FieldDefs()->Add(QStringLiteral("id"), ftInteger);
  T->FieldDefs()->Add(QStringLiteral("name"), ftString, 20);
  T->FieldDefs()->Add(QStringLiteral("amount"), ftFloat);
  T->CreateDataSet();
  for (const auto& [Id, Name, Amount] : Rows) {
    T->Append();
    T->FieldByName(QStringLiteral("id"))->SetAsInteger(Id);
    T->FieldByName(QStringLiteral("name"))->SetAsString(QString::fromUtf8(Name));
    T->FieldByName(QStringLiteral("amount"))->SetAsFloat(Amount);
    T->Post();
  }
  return T;
}

std::unique_ptr<TMemTableEh> SampleTable()
{
  return NewAmountTable({{1, "Болт", 1.5}, {2, "Гайка", 0.75}, {3, "Шайба", 0.1}, {4, "Винт", 2.0}});
}

// An active sum over the field, with the table's aggregates on.
TMTAggregateEh* AddSum(TMemTableEh& T, const char* Field)
{
  TMTAggregateEh* Sum = T.Aggregates()->Add();
  Sum->SetExpression(QStringLiteral("SUM(%1)").arg(QLatin1String(Field)));
  Sum->SetActive(true);
  T.SetAggregatesActive(true);
  return Sum;
}

// A file of a table with no id column.
void SaveFileWithoutId(const String& Path)
{
  TMemTableEh Other(nullptr);
  Other.FieldDefs()->Add(QStringLiteral("code"), ftInteger);
  Other.CreateDataSet();
  Other.SaveToFile(Path);
}

// The ids of the table's rows in view order; the cursor is left on the first.
std::vector<int> IdsLeftAtFirst(TDataSet* T)
{
  std::vector<int> R;
  for (T->First(); !T->Eof(); T->Next())
    R.push_back(T->FieldByName(QStringLiteral("id"))->AsInteger());
  T->First();
  return R;
}

TEST(MemTableLoad, FromMemTableInEachMode)
{
  auto Source = SampleTable();
  Source->SetFilter(QStringLiteral("id <> 2"));
  Source->SetFilteredValue(true);
  ASSERT_EQ(IdsLeftAtFirst(Source.get()), (std::vector<int>{1, 3, 4}));

  struct TCase {
    const char* Name;
    Integer Count;
    int StartRecNo;   // the source's current row
    TLoadMode Mode;
    TMemTableLoadOptionsEh Options;
    Integer Expected;
    std::vector<int> Rows;
  };
  const TCase Cases[] = {
    {"the view", 0, 1, lmCopy, {tloOpenOnLoad}, 3, {1, 3, 4}},
    {"every stored record", 0, 1, lmCopy, {tloOpenOnLoad, tloDisregardFilterEh}, 4, {1, 2, 3, 4}},
    {"two from the current row", 2, 2, lmCopy, {tloOpenOnLoad}, 2, {3, 4}},
    {"more than there are", 5, 3, lmCopy, {tloOpenOnLoad}, 1, {4}},
    {"two from the current record of the list", 2, 2, lmCopy, {tloOpenOnLoad, tloDisregardFilterEh}, 2, {3, 4}},
    {"structure only", 0, 1, lmCopyStructureOnly, {tloOpenOnLoad}, 0, {}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TMemTableEh Target(nullptr);
    Source->SetRecNo(C.StartRecNo);
    EXPECT_EQ(Target.LoadFromMemTableEh(Source.get(), C.Count, C.Mode, C.Options), C.Expected);
    ASSERT_TRUE(Target.Active());
    EXPECT_EQ(Target.FieldCount(), 3);
    EXPECT_EQ(IdsLeftAtFirst(&Target), C.Rows);
    EXPECT_FALSE(Target.HasCachedChanges());
  }

  // Appending goes by name; a table left closed stays closed.
  TMemTableEh Other(nullptr);
  Other.FieldDefs()->Add(QStringLiteral("name"), ftString, 20);
  Other.FieldDefs()->Add(QStringLiteral("id"), ftInteger);
  Other.FieldDefs()->Add(QStringLiteral("extra"), ftInteger);
  Other.CreateDataSet();
  Other.Close();
  EXPECT_EQ(Other.LoadFromMemTableEh(Source.get(), 0, lmAppend, {}), 3);
  EXPECT_FALSE(Other.Active());
  Other.Open();
  EXPECT_EQ(IdsLeftAtFirst(&Other), (std::vector<int>{1, 3, 4}));
  EXPECT_EQ(Other.FieldByName(QStringLiteral("name"))->AsString(), QStringLiteral("Болт"));
  EXPECT_TRUE(Other.FieldByName(QStringLiteral("extra"))->IsNull());

  // With cached updates the loaded records wait in the log as inserts.
  Other.SetCachedUpdates(true);
  EXPECT_EQ(Other.LoadFromMemTableEh(Source.get(), 1, lmAppend, {tloUseCachedUpdatesEh}), 1);
  EXPECT_TRUE(Other.HasCachedChanges());
  Other.Last();
  EXPECT_EQ(Other.UpdateStatus(), usInserted);
  Other.CancelUpdates();
  EXPECT_EQ(IdsLeftAtFirst(&Other), (std::vector<int>{1, 3, 4}));
}

TEST(MemTableLoad, FromItselfOrItsSharedStorageIsRefused)
{
  auto Table = SampleTable();
  EXPECT_EQ(Table->LoadFromMemTableEh(Table.get(), 0, lmCopy, {}), 0);
  EXPECT_EQ(Table->LoadFromDataSet(Table.get(), 0, lmCopy, false), 0);
  TMemTableEh Sharing(nullptr);
  Sharing.SetExternalMemData(Table.get());
  Sharing.Open();
  EXPECT_EQ(Table->LoadFromMemTableEh(&Sharing, 0, lmCopy, {}), 0);
  EXPECT_EQ(Sharing.LoadFromMemTableEh(Table.get(), 0, lmCopy, {}), 0);
  EXPECT_TRUE(Table->Active());
  EXPECT_EQ(IdsLeftAtFirst(Table.get()), (std::vector<int>{1, 2, 3, 4}));
}

TEST(MemTableLoad, FromDataSetAndIntoDataSet)
{
  auto Source = SampleTable();
  Source->SetFilter(QStringLiteral("amount > 0.5"));
  Source->SetFilteredValue(true);
  TMemTableEh Copy(nullptr);
  EXPECT_EQ(Copy.LoadFromDataSet(Source.get(), 0, lmCopy, false), 3);
  EXPECT_EQ(Copy.RecNo(), 1);
  EXPECT_EQ(IdsLeftAtFirst(&Copy), (std::vector<int>{1, 2, 4}));
  EXPECT_FALSE(Copy.HasCachedChanges());
  EXPECT_EQ(Copy.UpdateStatus(), usUnmodified);

  // Appending through the dataset with cached updates logs inserts.
  Copy.SetCachedUpdates(true);
  Source->SetRecNo(2);
  EXPECT_EQ(Copy.LoadFromDataSet(Source.get(), 1, lmAppend, true), 1);
  EXPECT_TRUE(Copy.HasCachedChanges());
  EXPECT_EQ(IdsLeftAtFirst(&Copy), (std::vector<int>{1, 2, 4, 2}));

  // An auto-increment column takes new values when records are appended.
  TMemTableEh Numbered(nullptr);
  Numbered.FieldDefs()->Add(QStringLiteral("id"), ftAutoInc);
  Numbered.FieldDefs()->Add(QStringLiteral("name"), ftString, 20);
  Numbered.CreateDataSet();
  EXPECT_EQ(Numbered.LoadFromDataSet(Source.get(), 0, lmAppend, false), 3);
  EXPECT_EQ(IdsLeftAtFirst(&Numbered), (std::vector<int>{-1, -2, -3}));   // one value a record
  EXPECT_EQ(Numbered.AutoIncrement()->CurValue(), -4);
  Numbered.Append();
  Numbered.FieldByName(QStringLiteral("name"))->SetAsString(QStringLiteral("Шплинт"));
  Numbered.Post();
  EXPECT_EQ(Numbered.FieldByName(QStringLiteral("id"))->AsInteger(), -4);
  // Through the dataset with cached updates too.
  TMemTableEh Cached(nullptr);
  Cached.FieldDefs()->Add(QStringLiteral("id"), ftAutoInc);
  Cached.FieldDefs()->Add(QStringLiteral("name"), ftString, 20);
  Cached.CreateDataSet();
  Cached.SetCachedUpdates(true);
  EXPECT_EQ(Cached.LoadFromDataSet(Source.get(), 0, lmAppend, true), 3);
  EXPECT_EQ(IdsLeftAtFirst(&Cached), (std::vector<int>{-1, -2, -3}));

  // Saving into another dataset: the fields it has, from the first row.
  TMemTableEh Dest(nullptr);
  Dest.FieldDefs()->Add(QStringLiteral("amount"), ftFloat);
  Dest.FieldDefs()->Add(QStringLiteral("id"), ftInteger);
  Dest.CreateDataSet();
  Copy.Last();
  EXPECT_EQ(Copy.SaveToDataSet(&Dest, 0), 4);
  EXPECT_EQ(IdsLeftAtFirst(&Dest), (std::vector<int>{1, 2, 4, 2}));
  EXPECT_DOUBLE_EQ(Dest.FieldByName(QStringLiteral("amount"))->AsFloat(), 1.5);
  EXPECT_EQ(Copy.SaveToDataSet(&Copy, 0), 0);
}

TEST(MemTableLoad, FilesKeepTheOldFileAndTheOldRowsOnErrors)
{
  QTemporaryDir Dir;
  ASSERT_TRUE(Dir.isValid());
  for (TDfmStreamFormatEh Format : {dfmBinaryEh, dfmTextEh}) {
    SCOPED_TRACE(Format == dfmBinaryEh ? "binary" : "text");
    const String Path = Dir.filePath(Format == dfmBinaryEh ? "t.bin" : "t.txt");
    auto Table = SampleTable();
    Table->SaveToFile(Path, Format);

    auto Loaded = NewAmountTable({{9, "x", 0}});
    Loaded->LoadFromFile(Path);
    EXPECT_TRUE(Loaded->Active());   // it was open: it opens again
    EXPECT_EQ(IdsLeftAtFirst(Loaded.get()), (std::vector<int>{1, 2, 3, 4}));
    Loaded->Last();
    EXPECT_EQ(Loaded->FieldByName(QStringLiteral("name"))->AsString(), QStringLiteral("Винт"));

    // A value that cannot be written fails the save: the old file stays.
    QFile Before(Path);
    ASSERT_TRUE(Before.open(QIODevice::ReadOnly));
    const QByteArray OldBytes = Before.readAll();
    Before.close();
    Table->MemTableData()->RecordsList()->Rec(0)->SetDataValue(1, dvvValueEh, Variant());
    EXPECT_ANY_THROW(Table->SaveToFile(Path, Format));
    QFile After(Path);
    ASSERT_TRUE(After.open(QIODevice::ReadOnly));
    EXPECT_EQ(After.readAll(), OldBytes);
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files).size(), Format == dfmBinaryEh ? 1 : 2);
  }

  // A file that is no table stream fails the load: the rows stay, open.
  const String Bad = Dir.filePath("bad.bin");
  QFile F(Bad);
  ASSERT_TRUE(F.open(QIODevice::WriteOnly));
  F.write("this is not a table");
  F.close();
  auto Table = SampleTable();
  EXPECT_ANY_THROW(Table->LoadFromFile(Bad));
  EXPECT_TRUE(Table->Active());
  EXPECT_EQ(IdsLeftAtFirst(Table.get()), (std::vector<int>{1, 2, 3, 4}));
  // A truncated stream too.
  const String Good = Dir.filePath("t.bin");
  QFile Whole(Good);
  ASSERT_TRUE(Whole.open(QIODevice::ReadOnly));
  const QByteArray Bytes = Whole.readAll();
  Whole.close();
  QFile Cut(Bad);
  ASSERT_TRUE(Cut.open(QIODevice::WriteOnly | QIODevice::Truncate));
  Cut.write(Bytes.left(Bytes.size() / 2));
  Cut.close();
  auto Other = NewAmountTable({{7, "y", 1}});
  EXPECT_ANY_THROW(Other->LoadFromFile(Bad));
  EXPECT_EQ(IdsLeftAtFirst(Other.get()), (std::vector<int>{7}));
}

// A damaged file is told in Russian, with where the reading stopped.
TEST(MemTableLoad, DamagedFilesAreToldInRussianWithThePlace)
{
  QTemporaryDir Dir;
  const String Binary = Dir.filePath("t.bin");
  const String Text = Dir.filePath("t.txt");
  SampleTable()->SaveToFile(Binary, dfmBinaryEh);
  SampleTable()->SaveToFile(Text, dfmTextEh);
  auto BytesOf = [](const String& Path) {
    QFile F(Path);
    return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
  };
  const QByteArray B = BytesOf(Binary);
  const QByteArray T = BytesOf(Text);
  // A string whose closing quote is lost, and the lines after it.
  const QByteArray Unclosed = T.left(T.indexOf('\'') + 2) + "\r\nend\r\n";
  struct Case {
    const char* What;
    QByteArray Bytes;
    const char* Place;   // a part of the message, or nothing
  };
  const Case Cases[] = {
    {"not a table", QByteArray("this is not a table"), ""},
    {"binary cut in the records", B.left(B.size() - 12), ""},
    {"text with an unclosed string", Unclosed, "строка "},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.What);
    const String Path = Dir.filePath("damaged");
    QFile F(Path);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly | QIODevice::Truncate));
    F.write(C.Bytes);
    F.close();
    auto Table = SampleTable();
    try {
      Table->LoadFromFile(Path);
      ADD_FAILURE() << "loaded";
    } catch (const EReadError& E) {
      EXPECT_TRUE(E.Message().startsWith(QStringLiteral("Файл таблицы «%1» повреждён").arg(Path)))
        << E.Message().toStdString();
      EXPECT_TRUE(E.Message().contains(QString::fromUtf8(C.Place))) << E.Message().toStdString();
      for (const char* English : {"Stream read error", "Invalid property value", "expected", "Unterminated"})
        EXPECT_FALSE(E.Message().contains(QLatin1String(English))) << E.Message().toStdString();
    }
    EXPECT_EQ(IdsLeftAtFirst(Table.get()), (std::vector<int>{1, 2, 3, 4}));
  }
}

// A table with a unique index over id and one row.
std::unique_ptr<TMemTableEh> IndexedTable()
{
  auto T = std::make_unique<TMemTableEh>(nullptr);
  T->FieldDefs()->Add(QStringLiteral("id"), ftInteger);
  T->FieldDefs()->Add(QStringLiteral("name"), ftString, 20);
  T->FieldDefs()->Add(QStringLiteral("amount"), ftFloat);
  T->IndexDefs()->Add(QStringLiteral("ById"), QStringLiteral("id"), {ixUnique});
  T->CreateDataSet();
  T->Append();
  T->FieldByName(QStringLiteral("id"))->SetAsInteger(7);
  T->Post();
  return T;
}

TEST(MemTableLoad, FileTheTableCannotTakeLeavesItAsItWas)
{
  QTemporaryDir Dir;
  ASSERT_TRUE(Dir.isValid());
  const String Duplicates = Dir.filePath("dup.bin");
  NewAmountTable({{1, "a", 1}, {2, "b", 2}, {2, "c", 3}})->SaveToFile(Duplicates);
  // No id column: the extra filter over it cannot open such a table.
  const String NoId = Dir.filePath("noid.bin");
  SaveFileWithoutId(NoId);
  // A column kind the storage holds and no dataset field shows.
  const String AnyKind = Dir.filePath("any.bin");
  {
    TMemTableDataEh Data(nullptr);
    for (const auto& [Name, Type] : {std::pair{"id", ftInteger}, {"any", ftVariant}}) {
      TMTDataFieldEh* F = Data.DataStruct()->CreateField(DataFieldClassForFieldTypeEh(Type));
      F->AssignDataType(Type);
      F->SetFieldName(QString::fromUtf8(Name));
    }
    Data.SaveToFile(AnyKind);
  }
  struct TCase {
    const char* What;
    String File;
    const char* Message;
  };
  const TCase Cases[] = {
    {"keys the unique index refuses", Duplicates, "Unique key violation"},
    {"a structure the open table cannot show", NoId, "id"},
    {"a column no field shows", AnyKind, "unknown type"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.What);
    auto T = IndexedTable();
    static_cast<IMemTableEh*>(T.get())->AddExtraFilter(QStringLiteral("id > 0"), nullptr);
    try {
      T->LoadFromFile(C.File);
      FAIL() << "loaded";
    } catch (const Exception& E) {
      EXPECT_TRUE(E.Message().contains(QString::fromUtf8(C.Message))) << E.Message().toStdString();
    }
    EXPECT_TRUE(T->Active());
    EXPECT_EQ(IdsLeftAtFirst(T.get()), (std::vector<int>{7}));
    // The index still holds.
    T->Append();
    T->FieldByName(QStringLiteral("id"))->SetAsInteger(7);
    EXPECT_THROW(T->Post(), EDatabaseError);
    T->Cancel();
  }

  // Without the filter a file lacking the indexed column loads, and the
  // index over it is set aside.
  auto T = IndexedTable();
  T->LoadFromFile(NoId);
  EXPECT_TRUE(T->Active());
  EXPECT_EQ(T->FieldCount(), 1);
  EXPECT_FALSE(T->MemTableData()->RecordsList()->Indexes()->GetItem(0)->Active());
}

TEST(MemTableLoad, AggregatesReadTheLoadedStructure)
{
  QTemporaryDir Dir;
  ASSERT_TRUE(Dir.isValid());
  // amount is the first column here, the third in the table loading it.
  const String Path = Dir.filePath("moved.bin");
  {
    TMemTableEh Other(nullptr);
    Other.FieldDefs()->Add(QStringLiteral("amount"), ftFloat);
    Other.FieldDefs()->Add(QStringLiteral("id"), ftInteger);
    Other.CreateDataSet();
    for (const auto& [Amount, Id] : {std::pair{2.5, 1}, {4.0, 2}}) {
      Other.Append();
      Other.FieldByName(QStringLiteral("amount"))->SetAsFloat(Amount);
      Other.FieldByName(QStringLiteral("id"))->SetAsInteger(Id);
      Other.Post();
    }
    Other.SaveToFile(Path);
  }
  auto T = SampleTable();
  TMTAggregateEh* Sum = AddSum(*T, "amount");
  ASSERT_FALSE(Sum->Value().IsNull());
  EXPECT_DOUBLE_EQ(Sum->Value().AsDouble(), 4.35);
  T->LoadFromFile(Path);   // the old structure is freed with the old data
  T->Aggregates()->Reset();
  ASSERT_FALSE(Sum->Value().IsNull());
  EXPECT_DOUBLE_EQ(Sum->Value().AsDouble(), 6.5);
}

// An aggregate keeps computing over what the table holds after the table
// was closed and opened again, emptied, reloaded or switched.
TEST(MemTableLoad, AggregatesFollowTheTableThroughItsLife)
{
  QTemporaryDir Dir;
  ASSERT_TRUE(Dir.isValid());
  const String Path = Dir.filePath("sample.bin");
  SampleTable()->SaveToFile(Path);
  auto AddAmount = [](TMemTableEh& T, double Amount) {
    T.Append();
    T.FieldByName(QStringLiteral("amount"))->SetAsFloat(Amount);
    T.Post();
  };
  struct TCase {
    const char* Name;
    std::function<void(TMemTableEh&)> Step;
    std::optional<double> Sum;   // none: Null
  };
  const std::vector<TCase> Cases = {
    {"closed and opened", [](TMemTableEh& T) { T.Close(); T.Open(); }, 4.35},
    {"active toggled", [](TMemTableEh& T) { T.SetActive(false); T.SetActive(true); }, 4.35},
    {"reopened, then a row added", [&](TMemTableEh& T) { T.Close(); T.Open(); AddAmount(T, 1.0); }, 5.35},
    {"emptied", [](TMemTableEh& T) { T.EmptyTable(); }, std::nullopt},
    {"emptied, then a row added", [&](TMemTableEh& T) { T.EmptyTable(); AddAmount(T, 3.0); }, 3.0},
    {"emptied, then loaded", [&](TMemTableEh& T) { T.EmptyTable(); T.LoadFromFile(Path); }, 4.35},
    {"loaded over its rows", [&](TMemTableEh& T) { T.LoadFromFile(Path); }, 4.35},
    {"aggregates switched off and on", [](TMemTableEh& T) { T.SetAggregatesActive(false); T.SetAggregatesActive(true); }, 4.35},
    {"closed", [](TMemTableEh& T) { T.Close(); }, std::nullopt},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    auto T = SampleTable();
    TMTAggregateEh* Sum = AddSum(*T, "amount");
    ASSERT_FALSE(Sum->Value().IsNull());
    C.Step(*T);
    if (C.Sum) {
      ASSERT_FALSE(Sum->Value().IsNull());
      EXPECT_NEAR(Sum->Value().AsDouble(), *C.Sum, 1e-9);
    } else {
      EXPECT_TRUE(Sum->Value().IsNull());
    }
  }
}

// A file whose structure lacks the column an aggregate sums is refused while
// its fields are being made, and the table stays as it was.
TEST(MemTableLoad, AggregateOverAColumnTheFileLacksLeavesTheTableAsItWas)
{
  QTemporaryDir Dir;
  ASSERT_TRUE(Dir.isValid());
  const String NoId = Dir.filePath("noid.bin");
  SaveFileWithoutId(NoId);
  auto T = SampleTable();
  TMTAggregateEh* Sum = AddSum(*T, "id");
  ASSERT_FALSE(Sum->Value().IsNull());
  EXPECT_THROW(T->LoadFromFile(NoId), Exception);
  EXPECT_TRUE(T->Active());
  EXPECT_EQ(IdsLeftAtFirst(T.get()), (std::vector<int>{1, 2, 3, 4}));
  ASSERT_FALSE(Sum->Value().IsNull());
  EXPECT_EQ(Sum->Value().AsInteger(), 10);
}

// A table whose names are unique, holding one record (1, "Болт").
std::unique_ptr<TMemTableEh> UniqueNameTarget()
{
  auto T = std::make_unique<TMemTableEh>(nullptr);
  T->FieldDefs()->Add(QStringLiteral("id"), ftInteger);
  T->FieldDefs()->Add(QStringLiteral("name"), ftString, 20);
  T->FieldDefs()->Add(QStringLiteral("amount"), ftFloat);
  T->IndexDefs()->Add(QStringLiteral("ByName"), QStringLiteral("name"), {ixUnique});
  T->CreateDataSet();
  T->Append();
  T->FieldByName(QStringLiteral("id"))->SetAsInteger(1);
  T->FieldByName(QStringLiteral("name"))->SetAsString(QStringLiteral("Болт"));
  T->Post();
  return T;
}

}  // namespace

// Loads from a dataset or a memory table into a table whose names are
// unique: by every path and mode, the first repeated name is refused with
// the index's error, and the records loaded before it stay.
TEST(MemTableLoad, UniqueIndexRefusesTheRepeatAndKeepsTheRecordsBeforeIt)
{
  // The source repeats a name of its own (9) and one the target holds (8).
  auto Source = NewAmountTable({{7, "Шайба", 1}, {8, "Болт", 2}, {9, "Шайба", 3}});
  const auto NewTarget = UniqueNameTarget;
  using TLoad = std::function<void(TMemTableEh&)>;
  struct TCase {
    const char* Name;
    TLoad Load;
    bool Cached;
    const char* Repeated;
    std::vector<int> Rows;
  };
  TMemTableEh* Src = Source.get();
  const TCase Cases[] = {
    {"dataset, append", [&](TMemTableEh& T) { T.LoadFromDataSet(Src, 0, lmAppend, false); }, false, "Болт", {1, 7}},
    {"dataset, copy", [&](TMemTableEh& T) { T.LoadFromDataSet(Src, 0, lmCopy, false); }, false, "Шайба", {7, 8}},
    {"dataset, append as inserts", [&](TMemTableEh& T) { T.LoadFromDataSet(Src, 0, lmAppend, true); }, true, "Болт",
     {1, 7}},
    {"memory table, append", [&](TMemTableEh& T) { T.LoadFromMemTableEh(Src, 0, lmAppend, {}); }, false, "Болт",
     {1, 7}},
    {"memory table, copy", [&](TMemTableEh& T) { T.LoadFromMemTableEh(Src, 0, lmCopy, {tloOpenOnLoad}); }, false,
     "Шайба", {7, 8}},
    {"memory table, append as inserts",
     [&](TMemTableEh& T) { T.LoadFromMemTableEh(Src, 0, lmAppend, {tloUseCachedUpdatesEh}); }, true, "Болт", {1, 7}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    auto T = NewTarget();
    T->SetCachedUpdates(C.Cached);
    try {
      C.Load(*T);
      ADD_FAILURE() << "the repeated name was taken";
    } catch (const EDatabaseError& E) {
      EXPECT_TRUE(E.Message().contains(QStringLiteral("Unique key violation"))) << E.Message().toStdString();
      EXPECT_TRUE(E.Message().contains(QString::fromUtf8(C.Repeated))) << E.Message().toStdString();
    }
    ASSERT_TRUE(T->Active());
    EXPECT_EQ(IdsLeftAtFirst(T.get()), C.Rows);
    // The index still holds: the repeated name is refused once more.
    T->Append();
    T->FieldByName(QStringLiteral("id"))->SetAsInteger(20);
    T->FieldByName(QStringLiteral("name"))->SetAsString(QStringLiteral("Болт"));
    EXPECT_THROW(T->Post(), EDatabaseError);
    T->Cancel();
  }
}

// A file that repeats a name of a unique index replaces nothing: the load
// is refused whole with the index's error, and the old records stay.
TEST(MemTableLoad, UniqueIndexRefusesAFileWholeAndKeepsTheOldRecords)
{
  auto Source = NewAmountTable({{7, "Шайба", 1}, {8, "Болт", 2}, {9, "Шайба", 3}});
  QTemporaryDir Dir;
  ASSERT_TRUE(Dir.isValid());
  const String Path = Dir.filePath(QStringLiteral("repeat.mte"));
  Source->SaveToFile(Path);
  auto T = UniqueNameTarget();
  try {
    T->LoadFromFile(Path);
    ADD_FAILURE() << "the repeated name was taken";
  } catch (const EDatabaseError& E) {
    EXPECT_TRUE(E.Message().contains(QStringLiteral("Unique key violation"))) << E.Message().toStdString();
    EXPECT_TRUE(E.Message().contains(QStringLiteral("Шайба"))) << E.Message().toStdString();
  }
  ASSERT_TRUE(T->Active());
  EXPECT_EQ(IdsLeftAtFirst(T.get()), (std::vector<int>{1}));
}
