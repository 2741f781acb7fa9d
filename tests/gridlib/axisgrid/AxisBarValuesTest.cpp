// AxisBarValuesTest.cpp: a bar's lookups, cell texts, check boxes, writing
// and stepping over items, their groups and kinds on the test server; and
// the sorted lookup cache on its own.
#include "gridlib/axisgrid/DBAxisGridsEh.h"
#include "gridlib/axisgrid/DBLookupUtilsEh.h"
#include "gridlib/memtable/MemTableEh.h"
#include "platform/data/DBAggregateField.h"

#include "tests/gridlib/axisgrid/AxisGridTestSupport.h"

#include <gtest/gtest.h>

using namespace axisgrid_test;

namespace {

// Items pointing at groups by one key and at kinds by two; group 99 and
// kind (2, 2) do not exist.
class AxisBarValuesTest : public AxisGridItemsTest<> {
protected:
  // The base fixture gets three things: the statements that build the tables, the query behind
  // Items and the query behind Groups. Groups is ordered by name, so its first row is 'Инструмент'
  // (id 3), not id 1; the one-key test relies on that. The check n_qty < 100 is there for the test
  // of writes refused by the server.
  void SetUp() override
  {
    SetUpItems(
      {
        "drop table if exists lk_item",
        "drop table if exists lk_group",
        "drop table if exists lk_kind",
        "create table lk_group (id int4 primary key, s_name varchar(40) not null)",
        "create table lk_kind (a int4, b int4, s_name varchar(40) not null, primary key (a, b))",
        "create table lk_item (id int4 primary key, group_id int4, ka int4, kb int4, s_code varchar(10),"
        " n_qty int4 check (n_qty < 100), n_level int4, s_flag varchar(10))",
        "insert into lk_group values (1, 'Крепёж'), (2, 'Электрика'), (3, 'Инструмент')",
        "insert into lk_kind values (1, 1, 'Один-один'), (1, 2, 'Один-два'), (2, 1, 'Два-один')",
        "insert into lk_item values (1, 1, 1, 2, '1', 5, 1, 'YES'), (2, 3, 2, 1, '2', null, 0, 'n'),"
        " (3, 99, 2, 2, '3', 7, null, ''), (4, null, null, null, null, 1, 5, 'x')",
      },
      "select id, group_id, ka, kb, s_code, n_qty, n_level, s_flag from lk_item order by id",
      "select id, s_name from lk_group order by s_name");
    // Kinds is only prepared here; a test that needs it opens it itself.
    Kinds = NewQuery("select a, b, s_name from lk_kind");
  }
  void TearDown() override
  {
    // The two-key test ends with its bar's lookup still set to Kinds, so destroying the query here
    // relies on the lookup forgetting a freed dataset, which FreedLookupDatasetIsForgotten checks.
    Kinds.reset();
    AxisGridItemsTest::TearDown();
  }
  // A failed assertion leaves only this helper: the test goes on, on whatever row is current, so
  // the first failure reported is the one to read.
  void GoTo(Integer Id)
  {
    ASSERT_TRUE(Items->Locate(S("id"), Variant(Id), {}));
  }

  std::unique_ptr<TADOQuery> Kinds;
};

TEST(LookupListEh, SortedPairsAnswerByKey)
{
  TLookupListEh List;
  // The keys come unsorted and 3 comes twice. Both pairs of 3 carry the same value "30", so the
  // answer does not depend on which duplicate is found.
  const int Keys[] = {7, 3, 9, 1, 5, 3, 8, 2};
  for (int K : Keys)
    List.Add(Variant(K), Variant(QString::number(K * 10)));
  List.Add(Null, Variant(S("пусто")));
  // Pairs are added in any order, Null last; the lookups by key below come after this sort.
  List.SortData();
  for (int K : Keys)
    EXPECT_EQ(VarToStr(List.ValueOfKey(Variant(K))), QString::number(K * 10)) << K;
  EXPECT_EQ(VarToStr(List.ValueOfKey(Null)), S("пусто")) << "Null sorts first and is found";
  // 4 falls in the gap between the keys 3 and 5, while 100 lies past the last key 9, so a miss is
  // tried both inside the list and beyond its end.
  EXPECT_TRUE(VarIsEmpty(List.ValueOfKey(Variant(4)))) << "a missing key is Unassigned";
  EXPECT_TRUE(VarIsEmpty(List.ValueOfKey(Variant(100))));
  List.Clear();
  EXPECT_EQ(List.Count(), 0);
  EXPECT_TRUE(VarIsEmpty(List.ValueOfKey(Variant(7))));
}

TEST(LookupListEh, CompositeKeysCompareElementByElement)
{
  // Added from the largest to the smallest, the pairs must be reordered to (1,1), (1,2), (2,1).
  // The first elements alone leave two pairs tied, so the second must decide between them.
  TLookupListEh List;
  List.Add(VarArrayOf({Variant(2), Variant(1)}), Variant(S("2-1")));
  List.Add(VarArrayOf({Variant(1), Variant(2)}), Variant(S("1-2")));
  List.Add(VarArrayOf({Variant(1), Variant(1)}), Variant(S("1-1")));
  List.SortData();
  EXPECT_EQ(VarToStr(List.ValueOfKey(VarArrayOf({Variant(1), Variant(2)}))), S("1-2"));
  EXPECT_EQ(VarToStr(List.ValueOfKey(VarArrayOf({Variant(2), Variant(1)}))), S("2-1"));
  // (2, 2) shares its first element with the stored (2, 1); a comparison that stopped at the first
  // element would wrongly find "2-1".
  EXPECT_TRUE(VarIsEmpty(List.ValueOfKey(VarArrayOf({Variant(2), Variant(2)}))));
  // A single value cannot be ordered against a pair.
  EXPECT_THROW(List.ValueOfKey(Variant(1)), Exception);
}

TEST_F(AxisBarValuesTest, LookupByOneKeyShowsTheGroupName)
{
  Groups->Open();
  Items->Open();
  TAxisBarEh* Bar = AddGroupLookup();
  TDBLookupDataEh* L = Bar->LookupParams();
  ASSERT_TRUE(L->LookupIsSetUp());
  ASSERT_TRUE(L->LookupActive());
  EXPECT_EQ(Bar->GetBarType(), ctLookupField);
  EXPECT_EQ(L->LookupListCache()->Count(), 3);
  // Filling the cache reads all three groups, yet Groups must stand on its first row by name
  // again, since other code may be using the same dataset.
  EXPECT_EQ(Groups->FieldByName(S("s_name"))->AsString(), S("Инструмент")) << "the walk restores the position";
  struct Case {
    Integer Id;
    const char* Text;
    bool KeysNull;
  };
  // Items 3 and 4 both show an empty text, for different reasons: 3 has the key 99, which no group
  // has, and 4 has no key. KeyFieldsIsNull tells them apart.
  const Case Cases[] = {{1, "Крепёж", false}, {2, "Инструмент", false}, {3, "", false}, {4, "", true}};
  for (bool Cache : {true, false}) {
    L->SetLookupCache(Cache);
    // Switching the cache off also empties it, so the second pass cannot be answered from leftover
    // pairs and has to search Groups.
    EXPECT_EQ(L->LookupListCache()->Count(), Cache ? 3 : 0);
    for (const Case& C : Cases) {
      SCOPED_TRACE(testing::Message() << "id " << C.Id << (Cache ? " cached" : " searched"));
      GoTo(C.Id);
      EXPECT_EQ(Bar->DisplayText(), S(C.Text));
      EXPECT_EQ(Bar->EditText(), S(C.Text));
      EXPECT_EQ(L->KeyFieldsIsNull(), C.KeysNull);
    }
  }
  // A key absent from the groups: the cache answers Unassigned, the search Null.
  GoTo(3);
  // Item 3 shows the same empty text in both modes, so the kind of empty value has to be checked
  // on GetLookupValue itself.
  L->SetLookupCache(true);
  EXPECT_TRUE(VarIsEmpty(L->GetLookupValue()));
  L->SetLookupCache(false);
  EXPECT_TRUE(VarIsNull(L->GetLookupValue()));
}

// A text written into a lookup cell that its list lacks goes to the bar's
// OnNotInList; the key of a row the handler adds is written. A text the list
// holds, and a handler that declines, ask nothing more.
TEST_F(AxisBarValuesTest, LookupTextMissingFromTheListAsksTheBar)
{
  Groups->Open();
  Items->Open();
  TAxisBarEh* Bar = AddGroupLookup();
  // SetEditText below addresses the cell by the grid's current column, so the bar's column must be
  // selected first.
  Grid->SetSelectedIndex(Bar->Index());
  struct Case {
    const char* Name;
    const char* Text;
    bool Adds;
    int Asked;
    Variant Key;   // the group written
  };
  // The order matters: "added" leaves group 7 in lk_group, and if it ran before "declined" the
  // same text would be found in the list and the handler would not be asked. The first text
  // differs from the stored 'Электрика' only in case and still counts as in the list; group_id is
  // expected to stay null there.
  const Case Cases[] = {
    {"a name of the list", "электрика", false, 0, Variant()},
    {"declined", "Сантехника", false, 1, Variant()},
    {"added", "Сантехника", true, 1, Variant(7)},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    GoTo(4);
    int Asked = 0;
    Bar->OnNotInList = [&](TObject* Sender, const String& Text, bool& Accept) {
      ++Asked;
      EXPECT_EQ(Sender, Bar);
      EXPECT_EQ(Text, S(C.Text));
      // The row is inserted by a direct statement, which Groups does not notice by itself. It has
      // to be requeried before the text is accepted, or key 7 could not be found for it.
      if (C.Adds) {
        testsupport::OdbcSession().Exec("insert into lk_group values (7, 'Сантехника')");
        Groups->Requery();
      }
      Accept = C.Adds;
    };
    // The cell gets a text and a Null key, and only UpdateData writes them to the row; the handler
    // is expected to be asked within these three calls.
    Grid->SetEditText(Grid->Col(), Grid->Row(), S(C.Text));
    Grid->SetEditKeyValue(Null);
    Grid->UpdateData();
    EXPECT_EQ(Asked, C.Asked);
    if (VarIsEmpty(C.Key))
      EXPECT_TRUE(Field("group_id")->IsNull());
    else
      EXPECT_EQ(Field("group_id")->AsInteger(), 7);
    // Dropping the edit gives the next case the stored null group_id to start from.
    Items->Cancel();
  }
  // The handler holds references to Asked and C, which ended with the loop, so it must not stay on
  // the bar.
  Bar->OnNotInList = nullptr;
}

TEST_F(AxisBarValuesTest, LookupByTwoKeysUsesValueArrays)
{
  Kinds->Open();
  Items->Open();
  TAxisBarEh* Bar = AddBar("ka");
  // The two name lists pair up by position: a with ka and b with kb.
  TDBLookupDataEh* L = SetLookup(Bar, Kinds.get(), "a;b", "s_name", "ka;kb");
  ASSERT_TRUE(L->LookupActive());
  ASSERT_EQ(L->KeyFields().size(), 2u);
  // Items 1 and 2 hold the mirrored keys (1, 2) and (2, 1), so keys taken in the wrong order would
  // swap their texts. Item 3 has (2, 2): both numbers occur in lk_kind, but not together.
  const std::pair<Integer, const char*> Cases[] = {{1, "Один-два"}, {2, "Два-один"}, {3, ""}, {4, ""}};
  for (bool Cache : {true, false}) {
    L->SetLookupCache(Cache);
    for (const auto& [Id, Text] : Cases) {
      SCOPED_TRACE(testing::Message() << "id " << Id << (Cache ? " cached" : " searched"));
      GoTo(Id);
      EXPECT_EQ(Bar->DisplayText(), S(Text));
    }
  }
}

TEST_F(AxisBarValuesTest, LookupCacheFollowsTheLookupDatasetClosingAndReopening)
{
  Groups->Open();
  Items->Open();
  TAxisBarEh* Bar = AddGroupLookup();
  TDBLookupDataEh* L = Bar->LookupParams();
  GoTo(3);
  EXPECT_EQ(Bar->DisplayText(), String());

  Groups->Close();
  EXPECT_FALSE(L->LookupActive());
  // The pairs must go when Groups closes, or the bar would go on answering from a dataset that is
  // no longer open.
  EXPECT_EQ(L->LookupListCache()->Count(), 0);
  EXPECT_EQ(Bar->DisplayText(), S("99")) << "without its lookup the bar shows its own field";
  testsupport::OdbcSession().Exec("insert into lk_group values (99, 'Прочее')");

  Groups->Open();
  EXPECT_TRUE(L->LookupActive());
  // Three groups plus the one inserted while Groups was closed: the cache is filled anew on
  // opening, not restored. Item 3 is still current, so its key 99 now finds a name without any
  // move.
  EXPECT_EQ(L->LookupListCache()->Count(), 4);
  EXPECT_EQ(Bar->DisplayText(), S("Прочее"));
}

TEST_F(AxisBarValuesTest, FreedLookupDatasetIsForgotten)
{
  Groups->Open();
  Items->Open();
  TAxisBarEh* Bar = AddGroupLookup();
  TDBLookupDataEh* L = Bar->LookupParams();
  GoTo(1);
  ASSERT_EQ(Bar->DisplayText(), S("Крепёж"));
  // The dataset is destroyed while the bar's lookup still points at it; the lookup must drop the
  // pointer and fall back to the text of group_id, here "1".
  Groups.reset();
  EXPECT_EQ(L->LookupDataSet(), nullptr);
  EXPECT_FALSE(L->LookupIsSetUp());
  EXPECT_EQ(Bar->DisplayText(), S("1"));
  Groups = NewQuery("select id, s_name from lk_group");
  Groups->Open();
  // Only the dataset is set again: the key, lookup key and display names were kept through the
  // loss and resolve against the new query.
  L->SetLookupDataSet(Groups.get());
  EXPECT_EQ(Bar->DisplayText(), S("Крепёж"));
}

TEST_F(AxisBarValuesTest, RefusedLookupSettingsLeaveTheLookupWorking)
{
  Groups->Open();
  Items->Open();
  TAxisBarEh* Bar = AddGroupLookup();
  TDBLookupDataEh* L = Bar->LookupParams();
  try {
    L->SetKeyFieldNames(S("no_such"));
    FAIL() << "an unknown key field must raise";
  } catch (const EDatabaseError& E) {
    EXPECT_EQ(E.Message(), S("Field 'no_such' not found"));
  }
  // The failed resolution must not block the next one.
  L->SetKeyFieldNames(S("group_id"));
  // Only the key name was set again, so the lookup dataset and the other names must have survived
  // the refused setting.
  EXPECT_TRUE(L->LookupActive());
  GoTo(1);
  EXPECT_EQ(Bar->DisplayText(), S("Крепёж"));
}

TEST_F(AxisBarValuesTest, LookupDatasetLinkedToTheGridsSourceIsCircular)
{
  Items->Open();
  TMemTableEh Detail(nullptr);
  Detail.FieldDefs()->Add(S("id"), ftInteger);
  Detail.FieldDefs()->Add(S("s_name"), ftString, 20);
  Detail.CreateDataSet();
  // Detail follows the current row of the source the grid itself reads, so a lookup over it would
  // have the grid depend on a dataset that depends on the grid.
  Detail.SetMasterSource(Source.get());
  TAxisBarEh* Bar = AddBar("group_id");
  TDBLookupDataEh* L = Bar->LookupParams();
  // The names are set first, while there is no lookup dataset to resolve them against, so the
  // refusal is expected from SetLookupDataSet and not earlier.
  L->SetLookupKeyFieldNames(S("id"));
  L->SetLookupDisplayFieldName(S("s_name"));
  L->SetKeyFieldNames(S("group_id"));
  try {
    L->SetLookupDataSet(&Detail);
    FAIL() << "a lookup over the grid's own detail must raise";
  } catch (const EDatabaseError& E) {
    EXPECT_EQ(E.Message(), S("Circular datalinks are not allowed"));
  }
  EXPECT_FALSE(L->LookupActive());
  // The refused call ended in an exception, so the dataset is cleared explicitly before the local
  // Detail is destroyed.
  L->SetLookupDataSet(nullptr);
}

TEST_F(AxisBarValuesTest, LookupFieldLendsItsSettingsAndRefusesOwnOnes)
{
  Groups->Open();
  Items->Open();   // the columns, as persistent fields
  Items->Close();
  // The first opening filled FieldDefs from the query. With the dataset closed again, each
  // definition is made into a persistent field, so that the lookup field can stand beside the real
  // columns.
  for (Integer I = 0; I < Items->FieldDefs()->Count(); ++I)
    Items->FieldDefs()->Items(I)->CreateField(Items.get())->SetDataSet(Items.get());
  auto* Name = new TWideStringField(Items.get());
  Name->SetFieldName(S("group_name"));
  Name->SetSize(40);
  Name->SetFieldKind(fkLookup);
  Name->SetLookupDataSet(Groups.get());
  Name->SetKeyFields(S("group_id"));
  Name->SetLookupKeyFields(S("id"));
  Name->SetLookupResultField(S("s_name"));
  // The field joins the dataset only after its lookup settings are complete, and before the
  // dataset opens.
  Name->SetDataSet(Items.get());
  Items->Open();
  TAxisBarEh* Bar = AddBar("group_name");
  TDBLookupDataEh* L = Bar->LookupParams();
  ASSERT_EQ(Bar->Field(), Name);
  EXPECT_TRUE(L->LookupInDataField());
  EXPECT_FALSE(L->LookupDataIsStored());
  EXPECT_EQ(L->KeyFieldNames(), S("group_id"));
  EXPECT_EQ(L->LookupDataSet(), Groups.get());
  EXPECT_TRUE(L->LookupActive());
  GoTo(2);
  EXPECT_EQ(Bar->DisplayText(), S("Инструмент"));
  // The unary plus turns each captureless lambda into a plain function pointer; without it the
  // three would have different types and could not share one list. "ka" and "id" are real fields,
  // so the refusal cannot come from an unknown name.
  for (auto Set : {+[](TDBLookupDataEh* D) { D->SetLookupDataSet(nullptr); },
                   +[](TDBLookupDataEh* D) { D->SetKeyFieldNames(S("ka")); },
                   +[](TDBLookupDataEh* D) { D->SetLookupDisplayFieldName(S("id")); }}) {
    try {
      Set(L);
      ADD_FAILURE() << "own settings on a lookup field must raise";
    } catch (const EDatabaseError& E) {
      EXPECT_EQ(E.Message(), S("Property already defined by lookup field"));
    }
  }
  // Each refused setter must leave the settings taken from the field as they were, so the bar
  // still resolves item 2.
  EXPECT_EQ(L->LookupDataSet(), Groups.get());
  EXPECT_EQ(Bar->DisplayText(), S("Инструмент"));
}

TEST_F(AxisBarValuesTest, RowLookupOfAMemoryTableReadsThatRow)
{
  Groups->Open();
  TMemTableEh Rows(nullptr);
  Rows.FieldDefs()->Add(S("group_id"), ftInteger);
  Rows.CreateDataSet();
  for (int Id : {3, 1, 99}) {
    Rows.Append();
    Rows.FieldByName(S("group_id"))->SetAsInteger(Id);
    Rows.Post();
  }
  // Row 0, with group 3, becomes the current row; the row lookups below must not move it.
  Rows.First();
  Source->SetDataSet(&Rows);
  TAxisBarEh* Bar = AddGroupLookup();
  ASSERT_TRUE(Bar->LookupParams()->LookupActive());
  const char* Expected[] = {"Инструмент", "Крепёж", ""};
  for (Integer Row = 0; Row < 3; ++Row) {
    Variant Value;
    // Rows are numbered from 0, so rows 0, 1 and 2 hold the groups 3, 1 and 99; the last is
    // missing and comes back as an empty text.
    Bar->LookupParams()->GetLookupValueOfRecord(Row, Value);
    EXPECT_EQ(VarToStr(Value), S(Expected[Row])) << Row;
  }
  EXPECT_EQ(Rows.FieldByName(S("group_id"))->AsInteger(), 3) << "the current row stays";
  // Back to a closed dataset without fields: nothing to resolve, no error.
  Source->SetDataSet(Items.get());
  EXPECT_FALSE(Bar->LookupParams()->LookupActive());
  Items->Open();
  // The bar kept its settings while there were no fields to resolve them against, and opening
  // Items is enough to make the lookup active again.
  EXPECT_TRUE(Bar->LookupParams()->LookupActive());
}

TEST_F(AxisBarValuesTest, RowLookupWithoutMemoryTableAnswersNull)
{
  Groups->Open();
  Items->Open();
  TAxisBarEh* Bar = AddGroupLookup();
  // The variable starts with a text so that the Null below proves it was overwritten, not just
  // left alone.
  Variant Value(S("старое"));
  Bar->LookupParams()->GetLookupValueOfRecord(0, Value);
  EXPECT_TRUE(VarIsNull(Value));
}

TEST_F(AxisBarValuesTest, KeyAndPickListTexts)
{
  Items->Open();
  TAxisBarEh* Bar = AddBar("s_code");
  Bar->KeyList()->SetText(S("1\n2"));
  Bar->PickList()->SetText(S("Yes\nNo"));
  struct Case {
    Integer Id, NotInKeyListIndex;
    const char* Text;
  };
  // The index names the line shown for a value outside the key list, counted from 0, and -1 means
  // none. The code "3" shows "No" with index 1 and nothing with -1; the null code of item 4 takes
  // the fallback too.
  const Case Cases[] = {{1, -1, "Yes"}, {2, -1, "No"}, {3, 1, "No"}, {3, -1, ""}, {4, 0, "Yes"}};
  for (const Case& C : Cases) {
    SCOPED_TRACE(testing::Message() << "id " << C.Id << " index " << C.NotInKeyListIndex);
    GoTo(C.Id);
    Bar->SetNotInKeyListIndex(C.NotInKeyListIndex);
    EXPECT_EQ(Bar->DisplayText(), S(C.Text));
    EXPECT_EQ(Bar->EditText(), S(C.Text));
    EXPECT_EQ(VarToStr(Bar->EditValue()), S(C.Text));
  }
  // An image-list bar shows no text but keeps its value.
  TAxisBarEh* Level = AddBar("n_level");
  TImageList Images(nullptr);
  Level->SetImageList(&Images);
  GoTo(4);
  EXPECT_EQ(Level->GetBarType(), ctKeyImageList);
  EXPECT_EQ(Level->DisplayText(), String());
  EXPECT_EQ(Level->EditText(), String());
  EXPECT_EQ(VarToStr(Level->EditValue()), S("5"));
  // The index is the field's value as it stands: it is 5 although Images holds no picture.
  EXPECT_EQ(Level->GetImageIndex(), 5);
}

TEST_F(AxisBarValuesTest, CheckBoxStatesFromValueListsAndNumbers)
{
  Items->Open();
  TAxisBarEh* Flag = AddBar("s_flag");
  Flag->SetCheckboxes(true);
  Flag->KeyList()->SetText(S("Y;yes\nN;"));
  TAxisBarEh* Level = AddBar("n_level");
  Level->SetCheckboxes(true);
  struct Case {
    Integer Id;
    TCheckBoxState Flag, Level;
  };
  // YES matches "yes" ignoring case; "n" and the empty text (the list ends
  // with ";") are unchecked; anything else is grayed. Numbers: 1 checked,
  // other values unchecked, Null grayed.
  const Case Cases[] = {
    {1, cbChecked, cbChecked}, {2, cbUnchecked, cbUnchecked}, {3, cbUnchecked, cbGrayed}, {4, cbGrayed, cbUnchecked}};
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Id);
    GoTo(C.Id);
    EXPECT_EQ(Flag->CheckboxState(), C.Flag);
    EXPECT_EQ(Level->CheckboxState(), C.Level);
  }
  GoTo(4);
  Items->Edit();
  Flag->SetCheckboxState(cbChecked);
  Level->SetCheckboxState(cbChecked);
  Items->Post();
  // Of the values on a line the first is the one written: "Y", not "yes". The number column
  // without a key list gets 1.
  EXPECT_EQ(Stored("select s_flag || '/' || n_level from lk_item where id = 4"), "Y/1");
  Items->Edit();
  Flag->SetCheckboxState(cbUnchecked);
  Level->SetCheckboxState(cbGrayed);
  Items->Post();
  // Grayed writes Null. Joining a null to a string gives null in SQL, hence the coalesce.
  EXPECT_EQ(Stored("select s_flag || '/' || coalesce(n_level::text, 'null') from lk_item where id = 4"), "N/null");
}

// A check box over a text column has nothing to write without the key
// line of the state asked for: the toggle is refused and the text stays.
TEST_F(AxisBarValuesTest, CheckBoxOverTextWithoutItsKeyLineKeepsTheText)
{
  Items->Open();
  // Code has no key lines at all and Flag has one for checked only, so every toggle below asks for
  // a state that has no value to write.
  TAxisBarEh* Code = AddBar("s_code");
  Code->SetCheckboxes(true);
  TAxisBarEh* Flag = AddBar("s_flag");
  Flag->SetCheckboxes(true);
  Flag->KeyList()->SetText(S("YES"));
  GoTo(1);
  ASSERT_EQ(Code->GetBarType(), ctCheckboxes);
  ASSERT_EQ(Flag->CheckboxState(), cbChecked);
  Items->Edit();
  Code->SetNextValue(1);   // a click on the box, or the space key
  Code->SetCheckboxState(cbChecked);
  Code->SetCheckboxState(cbUnchecked);
  Code->SetCheckboxState(cbGrayed);
  Flag->SetNextValue(1);   // unchecked has no key line
  Items->Post();
  EXPECT_EQ(Stored("select s_code || '/' || s_flag from lk_item where id = 1"), "1/YES");
}

TEST_F(AxisBarValuesTest, SteppingMovesByTheSignOfTheStep)
{
  Items->Open();
  TAxisBarEh* Code = AddBar("s_code");
  Code->KeyList()->SetText(S("1\n2\n3"));
  Code->PickList()->SetText(S("один\nдва\nтри"));
  TAxisBarEh* Qty = AddBar("n_qty");
  // The increment must not multiply the step: item 1 goes from 5 to 7 with a step of 2, not to 9.
  Qty->SetIncrement(2);
  struct Case {
    Integer Id;
    double Step;
    const char* Code;
    const char* Qty;
  };
  // Key lists wrap at both ends and step forward for any positive step;
  // numbers add the step, a Null counting as 0; a zero step changes nothing.
  const Case Cases[] = {{1, 2, "2", "7"},  {2, 2, "3", "2"},  {3, 2, "1", "9"},
                        {1, -2, "3", "3"}, {2, -2, "1", "-2"}, {3, 0, "3", "7"}};
  for (const Case& C : Cases) {
    SCOPED_TRACE(testing::Message() << "id " << C.Id << " step " << C.Step);
    GoTo(C.Id);
    // Nothing here calls Edit: SetNextValue has to start the edit itself, and Cancel below drops
    // it so that later cases see the stored values.
    Code->SetNextValue(C.Step);
    Qty->SetNextValue(C.Step);
    EXPECT_EQ(Field("s_code")->AsString(), S(C.Code));
    EXPECT_EQ(Field("n_qty")->AsString(), S(C.Qty));
    Items->Cancel();
  }
}

TEST_F(AxisBarValuesTest, PickListWrapGoesThroughTheUpdateEvent)
{
  Items->Open();
  TAxisBarEh* Code = AddBar("s_code");
  // Without a key list the picked text is itself the value, so the field moves from "3" to "1" and
  // from "1" to "3".
  Code->PickList()->SetText(S("1\n2\n3"));
  std::vector<String> Seen;
  // The handler records the text and leaves the flags alone, so the bar's own write still follows.
  Code->OnUpdateData = [&](TObject*, String& Text, Variant&, bool&, bool&) { Seen.push_back(Text); };
  GoTo(3);
  Code->SetNextValue(1);
  EXPECT_EQ(Field("s_code")->AsString(), S("1"));
  GoTo(1);
  Code->SetNextValue(-1);
  EXPECT_EQ(Field("s_code")->AsString(), S("3"));
  // One entry per step, each with the new text: the event comes once for a write and before the
  // old value could be mistaken for it.
  EXPECT_EQ(Seen, (std::vector<String>{S("1"), S("3")}));
}

TEST_F(AxisBarValuesTest, WritesReachTheServerAndHandledWritesDoNot)
{
  Items->Open();
  TAxisBarEh* Code = AddBar("s_code");
  GoTo(2);
  Items->Edit();
  Code->SetValueAsText(S("Б-12"));
  Items->Post();
  EXPECT_EQ(Stored("select s_code from lk_item where id = 2"), "Б-12");

  bool Handle = true;
  // Setting Handled tells the bar that the handler has dealt with the value, so the field must
  // keep "Б-12".
  Code->OnUpdateData = [&](TObject*, String&, Variant&, bool&, bool& Handled) { Handled = Handle; };
  Items->Edit();
  Code->SetValueAsText(S("другое"));
  EXPECT_EQ(Field("s_code")->AsString(), S("Б-12"));
  Items->Cancel();
  // The flag marks a write in progress and must be down again even when a handler took the write
  // over.
  EXPECT_FALSE(Grid->DataLink()->InUpdateData());
}

TEST_F(AxisBarValuesTest, FailedWritesReachTheCaller)
{
  Items->Open();
  TAxisBarEh* Qty = AddBar("n_qty");
  // The validator refuses anything above 6, so the step from 5 to 7 fails inside the field, before
  // the server is involved.
  Field("n_qty")->OnValidate = [](TField* F) {
    if (F->AsInteger() > 6)
      DatabaseError(QStringLiteral("too many"));
  };
  GoTo(1);
  Qty->SetIncrement(2);
  try {
    Qty->SetNextValue(2);
    FAIL() << "the failed step must not look like success";
  } catch (const EDatabaseError& E) {
    EXPECT_EQ(E.Message(), S("too many"));
  }
  EXPECT_EQ(Field("n_qty")->AsInteger(), 5);
  // The exception left in the middle of a write; a flag still raised would make the link believe
  // that write is going on.
  EXPECT_FALSE(Grid->DataLink()->InUpdateData());
  Items->Cancel();

  // The server's own refusal arrives at the post.
  Field("n_qty")->OnValidate = nullptr;
  Items->Edit();
  // With the validator gone, 500 is accepted locally and only breaks the table's check n_qty < 100
  // when the row is posted.
  Qty->SetValueAsVariant(Variant(500));
  EXPECT_ANY_THROW(Items->Post());
  // The refused row is still being edited after the failed post, so it has to be dropped.
  Items->Cancel();
  EXPECT_EQ(Stored("select n_qty from lk_item where id = 1"), "5");
}

} // namespace

namespace {

TEST_F(AxisBarValuesTest, TypedCharactersAcceptedByFieldKind)
{
  Items->Open();
  TAxisBarEh* Qty = AddBar("n_qty");
  TAxisBarEh* Code = AddBar("s_code");
  TAxisBarEh* Keyed = AddBar("n_level");
  Keyed->KeyList()->SetText(S("0\n1"));
  // There is no such column, so this bar has a field name but no field.
  TAxisBarEh* Unbound = AddBar("no_such_field");
  // Text is never filtered character by character: "12,5" once became 125.
  EXPECT_EQ(Qty->GetAcceptableEditText(S("-12a,5 ")), S("-12a,5 ")) << "left whole, to be refused whole";
  // The comma stands before the point, so it is read as a thousands separator and dropped, and the
  // point becomes the decimal comma.
  EXPECT_EQ(Qty->GetAcceptableEditText(S("1,234.5")), S("1234,5")) << "a whole number in the locale's notation";
  EXPECT_TRUE(Qty->CanEditAcceptKey(QLatin1Char('7')));
  EXPECT_FALSE(Qty->CanEditAcceptKey(QLatin1Char('a'))) << "typed keys are still those an integer holds";
  EXPECT_EQ(Code->GetAcceptableEditText(S("Б-12 x")), S("Б-12 x"));
  EXPECT_EQ(Keyed->GetAcceptableEditText(S("да")), S("да")) << "a key list takes any text";
  EXPECT_FALSE(Unbound->CanEditAcceptKey(QLatin1Char('1')));
  // The handler does nothing; its presence alone makes the bar accept typing.
  Unbound->OnUpdateData = [](TObject*, String&, Variant&, bool&, bool&) {};
  EXPECT_TRUE(Unbound->CanEditAcceptKey(QLatin1Char('1'))) << "a handler may take text without a field";
}

} // namespace

// A bar over an aggregate field of a memory table shows its value in the
// bar's format: a number, a count and a date alike, and nothing while
// there is nothing to aggregate.
TEST_F(AxisBarValuesTest, AggregateFieldsShownInTheBarsFormat)
{
  TMemTableEh T(nullptr);
  T.FieldDefs()->Add(S("amount"), ftFloat);
  T.FieldDefs()->Add(S("made"), ftDate);
  T.CreateDataSet();
  // CreateDataSet leaves the table open; it is closed so that persistent fields and aggregates can
  // be added before the real opening.
  T.Close();
  for (Integer I = 0; I < T.FieldDefs()->Count(); ++I)
    T.FieldDefs()->Items(I)->CreateField(&T)->SetDataSet(&T);
  const auto Aggregate = [&](const char* Name, const char* Expression) {
    auto* A = new TAggregateField(&T);
    A->SetFieldName(S(Name));
    A->SetExpression(S(Expression));
    A->SetActive(true);
    A->SetDataSet(&T);
  };
  Aggregate("total", "SUM(amount)");
  Aggregate("rows", "COUNT(amount)");
  Aggregate("last_made", "MAX(made)");
  // Each aggregate has its own switch, set above, and the table has one for all of them; both are
  // turned on here.
  T.SetAggregatesActive(true);
  T.Open();
  Source->SetDataSet(&T);
  struct Case {
    const char* Field;
    const char* Format;
    const char* Empty;
    const char* Filled;
  };
  const Case Cases[] = {
    {"total", "0.00", "", "1234,50"},
    {"rows", "0 'шт.'", "", "2 шт."},
    {"last_made", "dd.mm.yyyy", "", "15.03.2024"},
  };
  std::vector<TAxisBarEh*> Bars;
  for (const Case& C : Cases) {
    Bars.push_back(AddBar(C.Field));
    Bars.back()->SetDisplayFormat(S(C.Format));
  }
  // With no rows the count, too, must show nothing, not "0 шт.".
  for (std::size_t I = 0; I < std::size(Cases); ++I)
    EXPECT_EQ(Bars[I]->DisplayText(), S(Cases[I].Empty)) << Cases[I].Field;
  // The amounts add up to 1234.50, shown with a decimal comma. The dates are day numbers: 45366 is
  // 15.03.2024 and 45000 is 366 days earlier, so the maximum is the second row's.
  for (const auto& [Amount, Made] : {std::pair{1000.25, 45000.0}, std::pair{234.25, 45366.0}}) {
    T.Append();
    T.FieldByName(S("amount"))->SetAsFloat(Amount);
    T.FieldByName(S("made"))->SetAsDateTime(Made);
    T.Post();
  }
  for (std::size_t I = 0; I < std::size(Cases); ++I)
    EXPECT_EQ(Bars[I]->DisplayText(), S(Cases[I].Filled)) << Cases[I].Field;
  // T is local and is destroyed when the test returns, so the source must let go of it first.
  Source->SetDataSet(Items.get());
}

// A bar's own display format applies to every number and moment the field
// holds: 64-bit integers and long decimals digit for digit, stamps with a
// zone by their wall clock.
TEST_F(AxisBarValuesTest, DisplayFormatShowsEveryKindOfNumberAndMomentExactly)
{
  // 9007199254740993 is 2^53 + 1, the first whole number a double cannot hold: a detour through
  // floating point would show ...992. The numeric value has 21 digits, also more than a double
  // keeps.
  ExecAll({
    "drop table if exists fmt_value",
    "create table fmt_value (id int4 primary key, n_big int8, n_int int4, n_wide numeric(30,2),"
    " t_zone timestamptz, t_plain timestamp)",
    "insert into fmt_value values (1, 9007199254740993, 2147483647, 1234567890123456789.12,"
    " '2024-03-15 12:00:00+00', '2024-03-15 10:30:00'),"
    " (2, -123, -5, -0.05, null, null)",
  });
  std::unique_ptr<TADOQuery> Values =
      NewQuery("select id, n_big, n_int, n_wide, t_zone, t_plain from fmt_value order by id");
  Source->SetDataSet(Values.get());
  Values->Open();
  // The expected texts are built with the separator in force, while the decimal comma is written
  // out in them.
  const QString Nb = QString(FormatSettings.ThousandSeparator);
  struct Case {
    const char* Field;
    const char* Format;
    QString First;
    QString Second;
  };
  // The zoned stamp is checked by date only, because its hour depends on the session's zone. -0.05
  // must keep its sign although its whole part is 0, and the nulls of row 2 show nothing.
  const Case Cases[] = {
    {"n_big", "0", S("9007199254740993"), S("-123")},
    {"n_big", "#,##0", S("9") + Nb + "007" + Nb + "199" + Nb + "254" + Nb + "740" + Nb + "993", S("-123")},
    {"n_int", "#,##0", S("2") + Nb + "147" + Nb + "483" + Nb + "647", S("-5")},
    {"n_wide", "0.00", S("1234567890123456789,12"), S("-0,05")},
    {"n_wide", "#,##0.000", S("1") + Nb + "234" + Nb + "567" + Nb + "890" + Nb + "123" + Nb + "456" + Nb + "789,120",
     S("-0,050")},
    {"t_zone", "dd.mm.yyyy", S("15.03.2024"), S("")},
    {"t_plain", "dd.mm.yyyy hh:nn", S("15.03.2024 10:30"), S("")},
  };
  std::vector<TAxisBarEh*> Bars;
  for (const Case& C : Cases) {
    // Several bars share one field with different formats, so a format has to belong to the bar
    // and not to the field.
    Bars.push_back(AddBar(C.Field));
    Bars.back()->SetDisplayFormat(S(C.Format));
  }
  Values->First();
  for (std::size_t I = 0; I < std::size(Cases); ++I)
    EXPECT_EQ(Bars[I]->DisplayText(), Cases[I].First) << Cases[I].Field << " " << Cases[I].Format;
  Values->Next();
  for (std::size_t I = 0; I < std::size(Cases); ++I)
    EXPECT_EQ(Bars[I]->DisplayText(), Cases[I].Second) << Cases[I].Field << " " << Cases[I].Format;
  Source->SetDataSet(Items.get());
}

// An image bar steps past its last image to the first even from the largest
// value the field holds, and a step too large for an integer does the same.
TEST_F(AxisBarValuesTest, ImageBarStepsFromTheLargestValueToTheFirstImage)
{
  ExecAll({
    "drop table if exists img_value",
    "create table img_value (id int4 primary key, n_image int4)",
    "insert into img_value values (1, 2147483647), (2, 1), (3, -2147483648)",
  });
  std::unique_ptr<TADOQuery> Values = NewQuery("select id, n_image from img_value order by id");
  Source->SetDataSet(Values.get());
  Values->Open();
  TImageList Images(nullptr);
  Images.SetWidth(16);
  Images.SetHeight(16);
  // Two pictures give the valid indexes 0 and 1.
  for (Integer I = 0; I < 2; ++I) {
    TBitmap Bitmap(16, 16);
    Images.Add(&Bitmap, nullptr);
  }
  TAxisBarEh* Image = AddBar("n_image");
  Image->SetImageList(&Images);
  ASSERT_EQ(Image->GetBarType(), ctKeyImageList);
  struct Case {
    Integer Id;
    double Step;
    Integer Next;
  };
  // 2147483647 + 1 does not fit the field and wraps to 0, as does 1 + 1e20. Going down,
  // -2147483648 - 1 and 1 - 1e20 land on the last image, 1. The final case is an ordinary step
  // from 1 to 0.
  const Case Cases[] = {{1, 1, 0}, {2, 1e20, 0}, {3, -1, 1}, {2, -1e20, 1}, {2, -1, 0}};
  for (const Case& C : Cases) {
    SCOPED_TRACE(testing::Message() << "id " << C.Id << " step " << C.Step);
    ASSERT_TRUE(Values->Locate(S("id"), Variant(C.Id), {}));
    Image->SetNextValue(C.Step);
    EXPECT_EQ(Values->FieldByName(S("n_image"))->AsInteger(), C.Next);
    Values->Cancel();
  }
  // Images and Values are locals, so the bar and the source are detached from them before they are
  // destroyed.
  Image->SetImageList(nullptr);
  Source->SetDataSet(Items.get());
}
