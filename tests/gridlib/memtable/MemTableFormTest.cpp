// MemTableFormTest.cpp: a memory table made from a form description and
// written back into one.
#include "gridlib/memtable/MemTableEh.h"
#include "MemTableTestSupport.h"

#include "platform/rtl/Classes.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using mttest::S;

TEST(MemTableForm, DescriptionMakesATableWithItsSettings)
{
  // The reader finds a class by the name in the text, so the classes must be registered before the
  // first read. Each test does this itself, since it may be run alone.
  RegisterMemTableClasses();
  const QString Text = S("object Lines: TMemTableEh\n"
                         "  FetchAllOnOpen = True\n"
                         "  MasterDetailSide = mdsOnSelfAfterProviderEh\n"
                         "  Options = [mtoTextFieldsCaseInsensitive]\n"
                         "  ReadOnly = True\n"
                         "  SortOrder = 'qty DESC'\n"
                         "  TreeList.KeyFieldName = 'id'\n"
                         "  TreeList.RefParentFieldName = 'parent'\n"
                         "  TreeList.DefaultNodeExpanded = True\n"
                         "  TreeList.FullBuildCheck = False\n"
                         "end\n");
  // The component is read without an owner, so the unique_ptr frees it; T is only a typed view of
  // it.
  std::unique_ptr<TComponent> Made(ReadComponentFromText(Text, nullptr));
  auto* T = dynamic_cast<TMemTableEh*>(Made.get());
  ASSERT_NE(T, nullptr);
  EXPECT_EQ(T->Name(), S("Lines"));
  EXPECT_TRUE(T->FetchAllOnOpen());
  EXPECT_EQ(T->MasterDetailSide(), mdsOnSelfAfterProviderEh);
  EXPECT_EQ(T->Options(), TMemTableOptionsEh{mtoTextFieldsCaseInsensitive});
  EXPECT_TRUE(T->ReadOnly());
  // The description defines no fields, so the sort order and the tree's field names are kept here
  // as plain text, with no column behind them.
  EXPECT_EQ(T->SortOrder(), S("qty DESC"));
  // A dotted name in the description, such as TreeList.KeyFieldName, sets a property of the object
  // the table holds.
  EXPECT_EQ(T->TreeList()->KeyFieldName(), S("id"));
  EXPECT_EQ(T->TreeList()->RefParentFieldName(), S("parent"));
  EXPECT_TRUE(T->TreeList()->DefaultNodeExpanded());
  EXPECT_FALSE(T->TreeList()->FullBuildCheck());

  // Written back, the settings that differ from the defaults come out, and
  // read again they give the same table.
  const QString Written = WriteComponentToText(T);
  EXPECT_TRUE(Written.contains(S("SortOrder = 'qty DESC'"))) << Written.toStdString();
  // The description never set AggregatesActive, so it still has its default and must not be
  // written.
  EXPECT_FALSE(Written.contains(S("AggregatesActive"))) << Written.toStdString();
  std::unique_ptr<TComponent> Again(ReadComponentFromText(Written, nullptr));
  auto* U = dynamic_cast<TMemTableEh*>(Again.get());
  ASSERT_NE(U, nullptr);
  EXPECT_EQ(U->MasterDetailSide(), mdsOnSelfAfterProviderEh);
  EXPECT_EQ(U->TreeList()->RefParentFieldName(), S("parent"));

  // An unknown setting names itself.
  EXPECT_THROW(ReadComponentFromText(S("object X: TMemTableEh\n  SortOrdr = 'a'\nend\n"), nullptr), EReadError);
}

// Field and index definitions and the auto-increment settings a description
// sets are read, written back as they were, and make the table's structure.
TEST(MemTableForm, DefinitionsInADescriptionMakeTheStructure)
{
  RegisterMemTableClasses();
  const QString Text = S("object Parts: TMemTableEh\n"
                         "  AutoIncrement.InitValue = 100\n"
                         "  AutoIncrement.Step = 5\n"
                         "  FieldDefs = <\n"
                         "    item\n"
                         "      Name = 'id'\n"
                         "      DataType = ftAutoInc\n"
                         "    end\n"
                         "    item\n"
                         "      Name = 'code'\n"
                         "      Attributes = [faRequired]\n"
                         "      DataType = ftWideString\n"
                         "      Size = 12\n"
                         "    end>\n"
                         "  IndexDefs = <\n"
                         "    item\n"
                         "      Name = 'ByCode'\n"
                         "      Fields = 'code'\n"
                         "      Options = [ixUnique]\n"
                         "    end>\n"
                         "  StoreDefs = True\n"
                         "end\n");
  // Run on the table first read and again on the one read back, so both are held to the same
  // values. An ASSERT that fails leaves this lambda, not the test, and for that the lambda must
  // return void.
  auto Check = [](TMemTableEh* T) {
    ASSERT_NE(T, nullptr);
    ASSERT_EQ(T->FieldDefs()->Count(), 2);
    EXPECT_EQ(T->FieldDefs()->Items(0)->DataType(), ftAutoInc);
    TFieldDef* Code = T->FieldDefs()->Items(1);
    EXPECT_EQ(Code->Name(), S("code"));
    EXPECT_EQ(Code->DataType(), ftWideString);
    EXPECT_EQ(Code->Size(), 12);
    // The definition has no setting called Required in the text: it comes from faRequired among
    // the Attributes.
    EXPECT_TRUE(Code->Required());
    ASSERT_EQ(T->IndexDefs()->Count(), 1);
    EXPECT_EQ(T->IndexDefs()->Items(0)->Fields(), S("code"));
    EXPECT_EQ(T->IndexDefs()->Items(0)->Options(), TIndexOptions{ixUnique});
    EXPECT_EQ(T->AutoIncrement()->InitValue(), 100);
    EXPECT_EQ(T->AutoIncrement()->Step(), 5);
    EXPECT_TRUE(T->StoreDefs());
  };
  std::unique_ptr<TComponent> Made(ReadComponentFromText(Text, nullptr));
  Check(dynamic_cast<TMemTableEh*>(Made.get()));
  const QString Written = WriteComponentToText(Made.get());
  // These lines are looked for in the text itself, so a setting that was not written is named in
  // the failure before the second reading.
  for (const char* Line : {"Name = 'ByCode'", "Options = [ixUnique]", "Attributes = [faRequired]",
                           "AutoIncrement.InitValue = 100", "AutoIncrement.Step = 5"})
    EXPECT_TRUE(Written.contains(S(Line))) << Line << "\n" << Written.toStdString();
  std::unique_ptr<TComponent> Again(ReadComponentFromText(Written, nullptr));
  auto* T = dynamic_cast<TMemTableEh*>(Again.get());
  Check(T);

  // The structure they make: numbered from 100 by 5, one row a code.
  T->CreateDataSet();
  for (const char* Code : {"A-1", "A-2"}) {
    // The id is left unset, so the auto-increment gives it: the first row takes InitValue, 100,
    // and the second 100 + 5 = 105.
    T->Append();
    T->FieldByName(S("code"))->SetAsString(S(Code));
    T->Post();
  }
  EXPECT_EQ(mttest::Ids(T), (std::vector<int>{100, 105}));
  T->Append();
  T->FieldByName(S("code"))->SetAsString(S("A-1"));
  // The code A-1 is already held by row 100, so the index refuses the post. Cancel drops the
  // pending row, and the count stays at two.
  EXPECT_ANY_THROW(T->Post());
  T->Cancel();
  EXPECT_EQ(T->RecordCount(), 2);
  // The options passed act as a filter: the one index is unique but not primary, and a call with
  // no options returns it too.
  EXPECT_EQ(T->PSGetIndexDefs({ixUnique})->Count(), 1);
  EXPECT_EQ(T->PSGetIndexDefs({ixPrimary})->Count(), 0);
  EXPECT_EQ(T->PSGetIndexDefs()->Count(), 1);

  // A table whose definitions only follow its structure writes none.
  TMemTableEh Plain(nullptr);
  Plain.FieldDefs()->Add(S("id"), ftInteger);
  Plain.CreateDataSet();
  // Cleared once the structure exists. The close and open that follow show that opening the table
  // again does not switch the flag back on, and so the text has no FieldDefs.
  Plain.SetStoreDefs(false);
  Plain.Close();
  Plain.Open();
  EXPECT_FALSE(Plain.StoreDefs());
  EXPECT_FALSE(WriteComponentToText(&Plain).contains(S("FieldDefs"))) << WriteComponentToText(&Plain).toStdString();
}

// A unique index declared in the definitions holds however the table was
// opened: made by CreateDataSet, or read back active from its description.
TEST(MemTableForm, UniqueIndexOfTheDefinitionsHoldsAfterReadingBack)
{
  RegisterMemTableClasses();
  TMemTableEh T(nullptr);
  T.SetName(S("Parts"));
  T.FieldDefs()->Add(S("id"), ftInteger);
  T.FieldDefs()->Add(S("name"), ftWideString, 20);
  T.IndexDefs()->Add(S("ByName"), S("name"), {ixUnique});
  // With this flag on, the definitions go into the description, the index among them, and the
  // table read back can make its index from them.
  T.SetStoreDefs(true);
  T.CreateDataSet();
  // When Post throws, the new row is left pending, so each refused call below is followed by a
  // Cancel on the same table.
  auto Add = [](TMemTableEh* M, int Id, const char* Name) {
    M->Append();
    M->FieldByName(S("id"))->SetAsInteger(Id);
    M->FieldByName(S("name"))->SetAsString(S(Name));
    M->Post();
  };
  Add(&T, 1, "Болт");
  Add(&T, 2, "Гайка");
  EXPECT_THROW(Add(&T, 3, "Болт"), EDatabaseError);
  T.Cancel();

  // Written while the table is open, so its active state goes into the text and the table read
  // back is open without a call to Open.
  const QString Written = WriteComponentToText(&T);
  std::unique_ptr<TComponent> Again(ReadComponentFromText(Written, nullptr));
  auto* U = dynamic_cast<TMemTableEh*>(Again.get());
  ASSERT_NE(U, nullptr);
  ASSERT_TRUE(U->Active()) << Written.toStdString();
  EXPECT_EQ(U->RecordCount(), 2);
  // The key belongs to a record that came from the description, so the index must cover the
  // records that were read, not just rows added later.
  EXPECT_THROW(Add(U, 3, "Болт"), EDatabaseError);
  U->Cancel();
  EXPECT_EQ(U->RecordCount(), 2);
  // Closed and opened again, the index is made again.
  U->Close();
  U->Open();
  // The other stored name is tried this time, against the index as it stands after the reopening.
  EXPECT_THROW(Add(U, 4, "Гайка"), EDatabaseError);
  U->Cancel();
  Add(U, 5, "Шайба");
  // Two records read and one accepted make three; the refused rows with ids 3 and 4 left nothing
  // behind.
  EXPECT_EQ(U->RecordCount(), 3);
}

// A table without a driver carries its structure and records in the form
// description, and reading the description back gives them to its own
// storage.
TEST(MemTableForm, DescriptionCarriesTheTablesRecords)
{
  RegisterMemTableClasses();
  TMemTableEh T(nullptr);
  T.SetName(S("Units"));
  T.FieldDefs()->Add(S("id"), ftInteger);
  T.FieldDefs()->Add(S("name"), ftWideString, 20);
  T.CreateDataSet();
  // The second name holds quotes, the character that also delimits strings in the description, so
  // it comes back whole only if writing and reading treat it alike.
  for (const auto& [Id, Name] : {std::pair{1, "шт"}, std::pair{2, "кг 'нетто'"}}) {
    T.Append();
    T.FieldByName(S("id"))->SetAsInteger(Id);
    T.FieldByName(S("name"))->SetAsString(S(Name));
    T.Post();
  }
  const QString Written = WriteComponentToText(&T);
  // The storage is written as an object nested in the table's own, and it is what carries the
  // records.
  EXPECT_TRUE(Written.contains(S("object MemTableData: TMemTableDataEh"))) << Written.toStdString();
  std::unique_ptr<TComponent> Again(ReadComponentFromText(Written, nullptr));
  auto* U = dynamic_cast<TMemTableEh*>(Again.get());
  ASSERT_NE(U, nullptr);
  // Does nothing if reading the description has already opened the table.
  U->Open();
  ASSERT_EQ(U->RecordCount(), 2);
  // The last record is the one whose name has the quotes.
  U->Last();
  EXPECT_EQ(U->FieldByName(S("name"))->AsString(), S("кг 'нетто'"));
  EXPECT_EQ(mttest::Ids(U), (std::vector<int>{1, 2}));

  // A table showing another table's storage writes none.
  TMemTableEh Borrower(nullptr);
  // Borrower shows the rows of T without owning them, so they belong in the description of T
  // alone. T is declared first and therefore outlives it.
  Borrower.SetExternalMemData(&T);
  EXPECT_FALSE(WriteComponentToText(&Borrower).contains(S("TMemTableDataEh")));
}

}  // namespace
