// RecordsViewTest.cpp: the records view kept current event by event, checked
// against a view computed from scratch and against a mirror that follows only
// the row notifications; the index search in view order; the record tree.
#include "MemTableTestSupport.h"

#include "platform/rtl/SysUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

using namespace mttest;

namespace {

// A sort order as an object the view hands back to its compare routine.
class TByValue : public TObject {
public:
  // Set from the order text by the parse handler and read back by the compare handler, which gets
  // this object as its third argument.
  bool Descending = false;
};

// Field 1 is Val in the storages built here. A Null reads as -1, below the values the tests store,
// so it would sort first in ascending order.
Integer ValueOf(TMemoryRecordEh* Rec)
{
  return Rec->Value(1).IsNull() ? -1 : Rec->Value(1).AsInteger();
}

// The values of the view's rows, in row order.
std::vector<Integer> RowValues(const TRecordsViewEh& View)
{
  std::vector<Integer> Out;
  for (Integer I = 0; I < View.Count(); ++I)
    Out.push_back(ValueOf(View.GetViewRecord(I)));
  return Out;
}

// A storage of Grp and Val fields holding the values in group 0.
std::unique_ptr<TMemTableDataEh> GroupZeroStorage(std::initializer_list<Integer> Values)
{
  // The order of the two AddField calls matters: Grp becomes field 0 and Val field 1, the
  // positions that ValueOf and the Append calls rely on.
  auto Data = NewStorage();
  AddField(Data->DataStruct(), "Grp", ftInteger);
  AddField(Data->DataStruct(), "Val", ftInteger);
  for (Integer V : Values)
    Append(Data.get(), {Variant(0), Variant(V)});
  return Data;
}

// Has to run before SetSortOrder, whose text goes to the parse handler. That handler looks at the
// ending alone: "Val DESC" gives a descending order and "Val" an ascending one, and the field name
// is not examined.
void UseSortByValue(TRecordsViewEh& View)
{
  View.OnParseOrderByStr = [](const String& Text) {
    auto Order = std::make_unique<TByValue>();
    Order->Descending = Text.endsWith(QStringLiteral("DESC"));
    return std::unique_ptr<TObject>(std::move(Order));
  };
  View.OnCompareRecords = [](TMemoryRecordEh* A, TMemoryRecordEh* B, TObject* P) {
    // Plain subtraction cannot overflow here, as the values run from -1 to 99999. For 5 against 1
    // the result is 4, which puts 5 later; descending turns it into -4.
    const Integer C = ValueOf(A) - ValueOf(B);
    return static_cast<TByValue*>(P)->Descending ? -C : C;
  };
}

// Follows the view only through its notifications.
class TMirror {
public:
  // The view must outlive the mirror, which keeps a plain pointer to it. Nothing here copies rows
  // that the view already holds, so the tests follow construction with a call of Event for
  // rlnListChangedEh.
  explicit TMirror(TRecordsViewEh* View) : FView(View)
  {
    Sub = std::make_unique<TRecordsListNotificatorEh>(nullptr);
    Sub->OnDataEvent = [this](TMemoryRecordEh* R, Integer I, TRecordsListNotification A) { Event(R, I, A); };
    Sub->OnRecordMoved = [this](TMemoryRecordEh* R, Integer From, Integer To) {
      // An ASSERT that fails leaves this handler only, not the test, but the failure is recorded
      // and the mirror is left as it was.
      ASSERT_GE(From, 0);
      ASSERT_LT(From, Integer(Rows.size()));
      ASSERT_EQ(Rows[size_t(From)], R) << "moved row";
      Rows.erase(Rows.begin() + From);
      // To is the index after the row has been taken out, hence the erase first. With rows A, B,
      // C, a move from 0 to 2 leaves B, C and then gives B, C, A.
      Rows.insert(Rows.begin() + To, R);
    };
    Sub->SetDataObject(View);
  }
  // Applies one notification to Rows. Where a row is said to exist already, the record at that
  // index is checked first, so a wrong index fails at the event that carried it and not some steps
  // later.
  void Event(TMemoryRecordEh* R, Integer I, TRecordsListNotification A)
  {
    switch (A) {
    case rlnRecAddedEh:
      // An index equal to the size is valid here, as it appends; the deletion and change cases
      // below need an index of an existing row.
      ASSERT_LE(I, Integer(Rows.size()));
      Rows.insert(Rows.begin() + I, R);
      break;
    case rlnRecDeletedEh:
      ASSERT_LT(I, Integer(Rows.size()));
      ASSERT_EQ(Rows[size_t(I)], R) << "deleted row";
      Rows.erase(Rows.begin() + I);
      break;
    // These two kinds leave the row in its place. A row that drops out of the view has to be
    // reported as deleted, or the mirror keeps it and the next comparison fails.
    case rlnRecChangedEh: case rlnRecMarkedForDelEh:
      ASSERT_LT(I, Integer(Rows.size()));
      ASSERT_EQ(Rows[size_t(I)], R) << "changed row";
      break;
    // The one case that reads the view instead of the event. Rebuilds counts it, because a view
    // that answered each change this way would make the mirror's agreement worthless.
    case rlnListChangedEh:
      Rows.clear();
      for (Integer K = 0; K < FView->Count(); ++K)
        Rows.push_back(FView->GetViewRecord(K));
      ++Rebuilds;
      break;
    default:
      break;
    }
  }
  std::unique_ptr<TRecordsListNotificatorEh> Sub;
  std::vector<TMemoryRecordEh*> Rows;
  Integer Rebuilds = 0;

private:
  TRecordsViewEh* FView;
};

// The parameter chooses the order: true sorts by Val descending, false leaves the rows in storage
// order. Data, view and mirror are made anew for each test.
class RecordsViewRandom : public ::testing::TestWithParam<bool> {
protected:
  void SetUp() override
  {
    Data = NewStorage();
    AddField(Data->DataStruct(), "Grp", ftInteger);
    AddField(Data->DataStruct(), "Val", ftInteger);
    List = Data->RecordsList();
    View = std::make_unique<TRecordsViewEh>(nullptr);
    // The sort and filter handlers are set before the data and the order are given, so that
    // neither of those steps runs without them.
    UseSortByValue(*View);
    View->OnFilterRecord = [this](TMemoryRecordEh* Rec, Integer) { return Passes(Rec); };
    View->SetMemTableData(Data.get());
    if (GetParam())
      View->SetSortOrder(QStringLiteral("Val DESC"));
    Mirror = std::make_unique<TMirror>(View.get());
    // Brings the mirror to the view's starting state. Record and index are not used for this kind
    // of event, and the call adds one to Rebuilds.
    Mirror->Event(nullptr, -1, rlnListChangedEh);
  }
  void TearDown() override
  {
    // Released from the user to the used: the mirror points at the view, and the view at Data,
    // which goes with the fixture.
    Mirror.reset();
    View.reset();
  }
  // Gives 0 to N - 1. N must not be 0, since the remainder would divide by it; RunSteps therefore
  // turns to insertion when the list is empty.
  Integer Rand(Integer N) { return Integer(Rng() % unsigned(N)); }
  // Modulus 0 lets every record pass.
  bool Passes(TMemoryRecordEh* Rec) const { return Modulus == 0 || ValueOf(Rec) % Modulus != 0; }
  // Never gives the same number twice in one test, so no two records tie and the descending order
  // has a single right answer. The loop ends because a step draws at most one value, 2500 against
  // 100000 possible ones.
  Integer FreshValue()
  {
    for (;;) {
      const Integer V = Rand(100000);
      if (Used.insert(V).second)
        return V;
    }
  }
  // The answer computed from scratch: it walks the records list and asks the view for nothing but
  // its status filter. Both conditions must hold, the update status and the current modulus.
  std::vector<TMemoryRecordEh*> Expected() const
  {
    std::vector<TMemoryRecordEh*> R;
    for (Integer I = 0; I < List->Count(); ++I) {
      TMemoryRecordEh* Rec = List->Rec(I);
      if (View->StatusFilter().Contains(Rec->UpdateStatus()) && Passes(Rec))
        R.push_back(Rec);
    }
    if (GetParam())
      std::stable_sort(R.begin(), R.end(), [](auto* A, auto* B) { return ValueOf(A) > ValueOf(B); });
    return R;
  }

  std::unique_ptr<TMemTableDataEh> Data;
  TRecordsListEh* List = nullptr;
  std::unique_ptr<TRecordsViewEh> View;
  std::unique_ptr<TMirror> Mirror;
  std::set<Integer> Used;
  // The fixed seed repeats the same steps in each run of a build, so a failing step number from
  // the trace can be reached again.
  std::mt19937 Rng{4711};
  // Records whose value is a multiple of this are hidden: with 3, the value 12 is left out and 13
  // is shown. The filter handler reads it live, so a change needs a refresh of the view.
  Integer Modulus = 3;
  // Counts the refreshes that RunSteps asks for itself, to be taken off the mirror's Rebuilds.
  Integer Refilters = 0;
  void RunSteps(const std::vector<Integer>& Moduli);
};

// Random record operations; now and then a new filter, the next of Moduli.
void RecordsViewRandom::RunSteps(const std::vector<Integer>& Moduli)
{
  size_t NextModulus = 0;
  for (Integer Step = 0; Step < 2500; ++Step) {
    SCOPED_TRACE(Step);
    const Integer N = List->Count();
    // The thresholds below are weights out of 103: 35 for insertion, 25 for edits, 12 for
    // deletions, 10 for moves, and small shares for operations on the whole list. An empty list
    // always gets an insertion, as the other branches draw a position from N.
    const Integer Op = Rand(103);
    if (Op < 35 || N == 0) {
      TMemoryRecordEh* Rec = List->NewRecord();
      // Both values are set before the record enters the list, so the view meets it complete and
      // can filter and place it in one event.
      Rec->SetDataValue(0, dvvValueEh, Variant(Rand(5)));
      Rec->SetDataValue(1, dvvValueEh, Variant(FreshValue()));
      // N + 1 makes the position after the last record possible too.
      List->InsertRecord(Rand(N + 1), Rec);
    } else if (Op < 60) {
      TMemoryRecordEh* Rec = List->Rec(Rand(N));
      // With cached updates on, a deleted record stays in the list under this status. Such a step
      // changes nothing, so leaving out the checks below loses nothing.
      if (Rec->UpdateStatus() == usDeleted)
        continue;
      Rec->Edit();
      Rec->SetDataValue(1, dvvValueEh, Variant(FreshValue()));
      Rec->Post();
    } else if (Op < 72) {
      const Integer I = Rand(N);
      if (List->Rec(I)->UpdateStatus() != usDeleted)
        List->DeleteRecord(I);
    } else if (Op < 78) {
      List->RevertRecord(Rand(N));
    } else if (Op < 88) {
      List->Move(Rand(N), Rand(N));
    } else if (Op < 91) {
      List->SetCachedUpdates(!List->CachedUpdates());
    } else if (Op < 93) {
      List->MergeChangeLog();
    } else if (Op < 95) {
      List->CancelUpdates();
    } else if (Op < 97) {
      // Switches between hiding and showing records marked as deleted, so that
      // rlnRecMarkedForDelEh events meet both kinds of view.
      View->SetStatusFilter(View->StatusFilter().Contains(usDeleted)
                              ? TUpdateStatusSet{usUnmodified, usModified, usInserted}
                              : TUpdateStatusSet{usUnmodified, usModified, usInserted, usDeleted});
    } else if (Op < 100) {
      // The two ends are drawn independently, so the first may be greater than the second.
      std::vector<TRecordsRangeEh> Ranges{{Rand(N), Rand(N)}};
      List->PersistDeleteRecords(Ranges);
    } else {
      // A new filter over the sorted list as the events left it.
      Modulus = Moduli[NextModulus++ % Moduli.size()];
      // Must follow the new modulus directly: the rows were chosen under the old one, while
      // Expected already uses the new one.
      View->RefreshFilteredRecsList(true);
      ++Refilters;
    }
    std::vector<TMemoryRecordEh*> Rows;
    for (Integer I = 0; I < View->Count(); ++I)
      Rows.push_back(View->GetViewRecord(I));
    // Three lists have to agree after the step: the view's rows, those computed from scratch, and
    // those the mirror pieced together from events.
    ASSERT_EQ(Rows, Expected());
    ASSERT_EQ(Mirror->Rows, Rows) << "the notifications lost track of the rows";
    // The sorted list keeps the records that the filters hide, so its length is that of the
    // records list and not of the rows.
    ASSERT_EQ(View->SortedListItemCount(), List->Count());
    // Without an order the sorted list must match storage position by position, and the search for
    // a record must give that same position.
    if (!GetParam())
      for (Integer I = 0; I < List->Count(); ++I) {
        ASSERT_EQ(View->GetSortedListItem(I)->Rec(), List->Rec(I)) << I;
        ASSERT_EQ(View->IndexOfSortedListRec(List->Rec(I)), I) << I;
      }
  }
  // The toggles, merges, cancels, status changes and range deletions make up 12 of the 103
  // weights, about 291 of 2500 steps, which fits under 400. A rebuild for each insertion alone
  // would add about 850.
  EXPECT_LT(Mirror->Rebuilds - Refilters, 400) << "single changes should not rebuild the view";
}

TEST_P(RecordsViewRandom, RowsFollowEveryRecordEvent)
{
  // The fixture starts with 3, so the filter alternates 3, 4, 3, 4 and each refresh really changes
  // which records pass.
  RunSteps({4, 3});
}

// A view whose filter passes every record shows the records list itself
// until a record is left out; it must follow the events all the same.
TEST_P(RecordsViewRandom, RowsFollowEveryRecordEventMostlyUnfiltered)
{
  // Set before the refresh, so the run starts with a filter that hides nothing.
  Modulus = 0;
  View->RefreshFilteredRecsList(true);
  // The cycle crosses from hiding to passing everything and back, and the two zeros in a row
  // refresh a view that was already unfiltered.
  RunSteps({3, 0, 0, 4, 0});
}

INSTANTIATE_TEST_SUITE_P(Order, RecordsViewRandom, ::testing::Values(false, true),
                         [](const auto& Info) { return Info.param ? "Sorted" : "StorageOrder"; });

// Storage goes from 1, 3, 4, 5 to 1, 4, 3, 5, while the shown rows are 1, 4, 5 before and after.
// The record moves in storage but its row index has to stay 1.
TEST(RecordsView, MoveTowardTheStartKeepsTheRowWhenNothingPrecedesIt)
{
  auto Data = GroupZeroStorage({1, 3, 4, 5});   // 3 is filtered out
  TRecordsViewEh View(nullptr);
  View.OnFilterRecord = [](TMemoryRecordEh* Rec, Integer) { return ValueOf(Rec) % 3 != 0; };
  View.SetMemTableData(Data.get());
  TMemoryRecordEh* Four = Data->RecordsList()->Rec(2);
  Data->RecordsList()->Move(2, 1);   // past the hidden record only
  ASSERT_EQ(View.Count(), 3);
  EXPECT_EQ(View.GetViewRecord(0)->Value(1).AsInteger(), 1);
  EXPECT_EQ(View.GetViewRecord(1), Four);
}

// A view over every record in storage order with its filter switched off
// stands still while the records list changes, and takes the changes in
// when the filter is on again and the view refreshed.
TEST(RecordsView, DisabledFilterKeepsTheRowsOfAnUnfilteredView)
{
  auto Data = GroupZeroStorage({1, 2, 3});
  TRecordsViewEh View(nullptr);
  View.SetMemTableData(Data.get());
  TRecordsListEh* List = Data->RecordsList();
  auto Values = [&] { return RowValues(View); };
  ASSERT_EQ(Values(), (std::vector<Integer>{1, 2, 3}));
  // From here the view has to hold rows of its own: storage becomes 1, 2, 3, 4 and then 2, 3, 4,
  // 1, while the view still answers 1, 2, 3.
  View.InstantDisableFilter();
  TMemoryRecordEh* First = List->Rec(0);
  Append(Data.get(), {Variant(0), Variant(4)});
  List->Move(0, 3);
  EXPECT_EQ(Values(), (std::vector<Integer>{1, 2, 3}));
  EXPECT_EQ(View.SortedListItemCount(), 3);
  EXPECT_EQ(View.GetViewRecord(0), First);
  View.InstantEnableFilter();
  // Switching the filter on is followed by an explicit refresh, after which the view shows the
  // storage order 2, 3, 4, 1.
  View.RefreshFilteredRecsList(true);
  EXPECT_EQ(Values(), (std::vector<Integer>{2, 3, 4, 1}));
  // Shared again: the next append and deletion show at once.
  Append(Data.get(), {Variant(0), Variant(5)});
  // Storage is 2, 3, 4, 1, 5 before this and 3, 4, 1, 5 after it, which puts the record First at
  // position 2.
  List->DeleteRecord(0);
  EXPECT_EQ(Values(), (std::vector<Integer>{3, 4, 1, 5}));
  EXPECT_EQ(View.IndexOfSortedListRec(First), 2);
}

// An unfiltered view sorted and unsorted again, with record events between:
// its rows stay every record in the order asked, and the notifications
// follow them.
TEST(RecordsView, UnfilteredRowsThroughSortingAndEvents)
{
  auto Data = GroupZeroStorage({5, 1, 4});
  TRecordsViewEh View(nullptr);
  UseSortByValue(View);
  View.SetMemTableData(Data.get());
  TMirror Mirror(&View);
  Mirror.Event(nullptr, -1, rlnListChangedEh);
  TRecordsListEh* List = Data->RecordsList();
  // Reads the rows and on the way compares the mirror with them, so each expectation below also
  // checks the notifications so far. The loop is bounded by both sizes because a size mismatch
  // does not stop it.
  auto Values = [&] {
    const std::vector<Integer> Out = RowValues(View);
    EXPECT_EQ(Mirror.Rows.size(), size_t(View.Count()));
    for (size_t I = 0; I < Mirror.Rows.size() && I < size_t(View.Count()); ++I)
      EXPECT_EQ(Mirror.Rows[I], View.GetViewRecord(Integer(I))) << I;
    return Out;
  };
  using V = std::vector<Integer>;
  View.SetSortOrder(QStringLiteral("Val"));
  EXPECT_EQ(Values(), (V{1, 4, 5}));
  Append(Data.get(), {Variant(0), Variant(3)});
  EXPECT_EQ(Values(), (V{1, 3, 4, 5}));
  View.SetSortOrder(QStringLiteral("Val DESC"));
  EXPECT_EQ(Values(), (V{5, 4, 3, 1}));
  // Position 0 is a storage position, not a row. Storage is now 0, 1, 4, 3, which is why the 4
  // deleted next is at position 2.
  List->SetValue(0, 1, Variant(0));   // 5 becomes 0
  EXPECT_EQ(Values(), (V{4, 3, 1, 0}));
  List->DeleteRecord(2);               // the 4
  EXPECT_EQ(Values(), (V{3, 1, 0}));
  View.SetSortOrder(String());
  EXPECT_EQ(Values(), (V{0, 1, 3}));
  List->Move(2, 0);
  EXPECT_EQ(Values(), (V{3, 0, 1}));
  View.SetSortOrder(QStringLiteral("Val"));
  // Storage returns from 3, 0, 1 to 0, 1, 3. The sorted rows must not react to a storage move; the
  // last record, 3, is also last in the order.
  List->Move(0, 2);
  EXPECT_EQ(Values(), (V{0, 1, 3}));
  EXPECT_EQ(View.IndexOfSortedListRec(List->Rec(2)), 2);
}

TEST(RecordsView, CaseFlagThatTheOrderRefusesIsNotKept)
{
  auto Data = GroupZeroStorage({5, 1, 4});
  TRecordsViewEh View(nullptr);
  UseSortByValue(View);
  View.SetMemTableData(Data.get());
  View.SetSortOrder(QStringLiteral("Val"));
  // A copy of the handler, taken before the member is replaced, so that the new handler can still
  // pass the text on to it.
  const auto Parse = View.OnParseOrderByStr;
  // An order parsed again under the flag, and refused.
  View.OnParseOrderByStr = [&View, Parse](const String& Text) {
    // Throws only if the flag already reads true while the order is parsed again. The setter thus
    // has to put the flag back after the refusal, and the rows must keep the order they had.
    if (View.SortOrderCaseInsensitive())
      throw Exception(QStringLiteral("no case-insensitive order"));
    return Parse(Text);
  };
  EXPECT_THROW(View.SetSortOrderCaseInsensitive(true), Exception);
  EXPECT_FALSE(View.SortOrderCaseInsensitive());
  EXPECT_EQ(RowValues(View), (std::vector<Integer>{1, 4, 5}));
}

TEST(RecordsView, IndexSearchAnswersTheFirstShownRowFromTheStart)
{
  auto Data = NewStorage();
  AddField(Data->DataStruct(), "Grp", ftInteger);
  AddField(Data->DataStruct(), "Val", ftInteger);
  TMTIndexEh* ByGroup = Data->RecordsList()->Indexes()->Add();
  ByGroup->SetFields(QStringLiteral("Grp"));
  // The index is active before the records arrive, so it is filled by their insertion.
  ByGroup->SetActive(true);
  // Group 7 holds the values 10, 20, 30 (hidden: a multiple of 3), 40.
  for (Integer V : {10, 20, 30, 40, 50})
    Append(Data.get(), {Variant(V == 50 ? 8 : 7), Variant(V)});
  TRecordsViewEh View(nullptr);
  UseSortByValue(View);
  View.OnFilterRecord = [](TMemoryRecordEh* Rec, Integer) { return ValueOf(Rec) % 3 != 0; };
  View.SetMemTableData(Data.get());
  View.SetSortOrder(QStringLiteral("Val DESC"));   // rows: 50, 40, 20, 10
  ASSERT_EQ(View.Count(), 4);
  struct Case { Integer Start; Integer Row; };
  // Group 7 is at rows 1 to 3, as row 0 holds 50 of group 8. Start 0 therefore finds row 1, a
  // start inside the group finds itself, and 4, past the last row, finds nothing. The first match
  // in storage, 10, is the last row, so storage order would give wrong answers.
  const Case Cases[] = {{0, 1}, {1, 1}, {2, 2}, {3, 3}, {4, -1}};
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Start);
    EXPECT_EQ(View.FindRowByIndexKey(ByGroup, Variant(7), C.Start), C.Row);
  }
  EXPECT_EQ(View.FindRowByIndexKey(ByGroup, Variant(9), 0), -1);
}

TEST(MTIndex, UniqueNullsAndRevertedDeletion)
{
  auto Data = NewStorage();
  AddField(Data->DataStruct(), "A", ftInteger);
  AddField(Data->DataStruct(), "B", ftWideString, 10);
  TRecordsListEh* List = Data->RecordsList();
  Append(Data.get(), {Null, Variant(QStringLiteral("x"))});
  Append(Data.get(), {Null, Variant(QStringLiteral("y"))});
  Append(Data.get(), {Variant(1), Variant(QStringLiteral("z"))});
  TMTIndexEh* Single = List->Indexes()->Add();
  Single->SetFields(QStringLiteral("A"));
  Single->SetUnical(true);
  // Activated after the fields and the uniqueness are set, with three records present, so the
  // index is built from them under the unique rule.
  Single->SetActive(true);
  EXPECT_EQ(Single->Count(), 3) << "the rebuild accepts repeated Nulls";
  EXPECT_NO_THROW(Append(Data.get(), {Null, Variant(QStringLiteral("w"))})) << "and so does adding";
  try {
    Append(Data.get(), {Variant(1), Variant(QStringLiteral("v"))});
    // Reached only when the append did not throw; without it, an accepted duplicate would pass
    // unnoticed.
    ADD_FAILURE() << "duplicate accepted";
  } catch (const EDatabaseError& E) {
    EXPECT_EQ(E.Message(), QStringLiteral("Unique key violation \r\n FieldNames: A\r\n Value: \"1\""));
  }
  TMTIndexEh* Pair = List->Indexes()->Add();
  Pair->SetFields(QStringLiteral("A;B"));
  Pair->SetPrimary(true);
  Pair->SetActive(true);
  // Switched off so that the refusal below comes from the pair index. Otherwise the repeated 1 in
  // field A would break the single-field index as well.
  Single->SetActive(false);
  try {
    Append(Data.get(), {Variant(1), Variant(QStringLiteral("z"))});
    ADD_FAILURE() << "duplicate accepted";
  } catch (const EDatabaseError& E) {
    EXPECT_TRUE(E.Message().endsWith(QStringLiteral("Value: \"[1, z]\""))) << E.Message().toStdString();
  }
  Single->SetActive(true);
  Integer At = 0;
  // One value is not enough for a key of two fields, and that is refused with an exception rather
  // than reported as not found.
  EXPECT_THROW(Pair->FindKeyValueIndex(Variant(1), At), Exception);

  // A deletion reverted brings the entry back; one whose key was taken in
  // the meantime is refused and stays deleted.
  List->SetCachedUpdates(true);
  List->DeleteRecord(2);   // A = 1
  // Four entries, three Nulls and the 1, less the deleted one. The refused appends left none
  // behind. The record itself is still at position 2, marked as deleted.
  EXPECT_EQ(Single->Count(), 3);
  List->RevertRecord(2);
  EXPECT_EQ(Single->Count(), 4);
  Integer RecIndex = -1;
  ASSERT_TRUE(Single->FindRecordIndexByKey(Variant(1), RecIndex));
  EXPECT_EQ(RecIndex, 2);
  List->DeleteRecord(2);
  Append(Data.get(), {Variant(1), Variant(QStringLiteral("new"))});
  // The deletion freed the key 1 and the appended record took it, so bringing the old entry back
  // would make a duplicate.
  EXPECT_THROW(List->RevertRecord(2), EDatabaseError);
  EXPECT_EQ(List->Rec(2)->UpdateStatus(), usDeleted);
  // Three records under one key come back together.
  std::vector<TMemoryRecordEh*> Nulls;
  Single->FillMatchedRecsList(Null, Nulls);
  EXPECT_EQ(Nulls.size(), 3u);
}

// --- the record tree

struct TTreeFixture {
  // Prepares the view and names the key and parent fields but leaves tree mode off. Tests switch
  // it on before adding records to try the event path, or after to try the build from existing
  // records.
  TTreeFixture()
  {
    Data = NewStorage();
    AddField(Data->DataStruct(), "Id", ftInteger);
    AddField(Data->DataStruct(), "Parent", ftInteger);
    View = std::make_unique<TRecordsViewEh>(nullptr);
    View->SetMemTableData(Data.get());
    View->SetTreeViewKeyFieldName(QStringLiteral("Id"));
    View->SetTreeViewRefParentFieldName(QStringLiteral("Parent"));
  }
  ~TTreeFixture() { View.reset(); }
  void Add(Integer Id, Variant Parent) { Append(Data.get(), {Variant(Id), Parent}); }
  TMemoryTreeListEh* Tree() const { return View->MemoryTreeList(); }
  // "1(2(3),4)" style picture of the tree.
  String Picture(TMemRecViewEh* Node = nullptr) const
  {
    // A null Node stands for the root, which holds the top-level nodes and is not itself printed.
    // The walk takes in collapsed nodes too, so the picture shows structure and not visible rows.
    if (!Node)
      Node = Tree()->MemRoot();
    QStringList Parts;
    for (Integer I = 0; I < Node->NodesCount(); ++I) {
      TMemRecViewEh* Child = Node->GetNodeItem(I);
      String S = QString::number(Child->Rec()->Value(0).AsInteger());
      if (Child->NodesCount() > 0)
        S += QLatin1Char('(') + Picture(Child) + QLatin1Char(')');
      Parts << S;
    }
    return Parts.join(QLatin1Char(','));
  }
  std::unique_ptr<TMemTableDataEh> Data;
  std::unique_ptr<TRecordsViewEh> View;
};

TEST(MemoryTreeList, DepthFirstDeliveryNeedsNoSearch)
{
  TTreeFixture F;
  F.View->SetViewAsTreeList(true);
  F.Add(1, Null);
  F.Add(2, 1);
  // Taken after two records, so the counter covers the five that follow. Their parents 2, 3, 3, 2,
  // 1 each lie on the path from the root to the node added just before.
  const Integer Before = F.Tree()->SearchCount();
  F.Add(3, 2);
  F.Add(4, 3);
  F.Add(5, 3);
  F.Add(6, 2);
  F.Add(7, 1);
  EXPECT_EQ(F.Tree()->SearchCount(), Before) << "the insertion chain held every parent";
  EXPECT_EQ(F.Picture(), QStringLiteral("1(2(3(4,5),6),7)"));
  F.Tree()->Expand(nullptr, true);
  EXPECT_EQ(F.View->Count(), 7);
}

TEST(MemoryTreeList, ReverseDeliveryAndTheFullBuildCheck)
{
  for (bool Full : {false, true}) {
    SCOPED_TRACE(Full);
    TTreeFixture F;
    // Chosen before the records come in. They arrive child first, so the parent is missing each
    // time: without the check they stay at the root in order of arrival, and with it a later
    // parent takes over its waiting child.
    F.Tree()->SetFullBuildCheck(Full);
    F.View->SetViewAsTreeList(true);
    for (Integer Id = 5; Id >= 1; --Id)
      F.Add(Id, Id == 1 ? Null : Variant(Id - 1));
    EXPECT_EQ(F.Picture(), Full ? QStringLiteral("1(2(3(4(5))))") : QStringLiteral("5,4,3,2,1"));
  }
}

TEST(MemoryTreeList, LoopsAreRefusedAndDeletionReparents)
{
  TTreeFixture F;
  F.View->SetViewAsTreeList(true);
  F.Add(1, Null);
  F.Add(2, 1);
  F.Add(3, 2);
  F.Add(4, 77);   // names no record: at the root
  TMemoryRecordEh* One = F.Data->RecordsList()->Rec(0);
  One->Edit();
  // Record 1 would hang under 3, which hangs under 2, which hangs under 1.
  One->SetDataValue(1, dvvValueEh, Variant(3));
  try {
    One->Post();
    ADD_FAILURE() << "a loop was stored";
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message(), QStringLiteral("Reference-loop found"));
  }
  // The refused Post is followed by Cancel to drop the edit; the stored parent is Null again and
  // the tree is unchanged.
  One->Cancel();
  EXPECT_TRUE(One->Value(1).IsNull());
  EXPECT_EQ(F.Picture(), QStringLiteral("1(2(3)),4"));
  // Re-parenting a record moves its node with its subtree.
  TMemoryRecordEh* Two = F.Data->RecordsList()->Rec(1);
  Two->Edit();
  Two->SetDataValue(1, dvvValueEh, Variant(4));
  Two->Post();
  EXPECT_EQ(F.Picture(), QStringLiteral("1,4(2(3))"));
  // Deleting 4 puts its direct child at the root; 3 stays under 2.
  F.Data->RecordsList()->DeleteRecord(3);
  // The 3 passed to DeleteRecord is a list position, that of the record with Id 4.
  EXPECT_EQ(F.Picture(), QStringLiteral("1,2(3)"));
}

TEST(MemoryTreeList, FilterVisibilityWithAndWithoutWholeSubtrees)
{
  for (bool ParentShowsSubtree : {false, true}) {
    SCOPED_TRACE(ParentShowsSubtree);
    TTreeFixture F;
    // The tree is 1(2(3)),4(5,6) and only 2 and 5 pass. Their parents 1 and 4 are shown to lead to
    // them. 3 appears only when a passing parent brings its subtree along, and 6 in neither case,
    // as its parent 4 does not pass itself.
    F.View->OnFilterRecord = [](TMemoryRecordEh* Rec, Integer) {
      const Integer Id = Rec->Value(0).AsInteger();
      return Id == 2 || Id == 5;
    };
    // The property has the opposite sense of the loop variable: true makes children pass the
    // filter for themselves.
    F.Tree()->SetFilterNodeIfParentVisible(!ParentShowsSubtree);
    F.Tree()->SetDefaultNodeExpanded(true);
    F.Add(1, Null);
    F.Add(2, 1);
    F.Add(3, 2);
    F.Add(4, Null);
    F.Add(5, 4);
    F.Add(6, 4);
    // Switched on after the records are in, so this tree is built in one go and not event by
    // event.
    F.View->SetViewAsTreeList(true);
    QStringList Shown;
    for (Integer I = 0; I < F.View->Count(); ++I)
      Shown << QString::number(F.View->GetViewRecord(I)->Value(0).AsInteger());
    EXPECT_EQ(Shown.join(QLatin1Char(',')), ParentShowsSubtree ? QStringLiteral("1,2,3,4,5") : QStringLiteral("1,2,4,5"));
  }
}

} // namespace

// --- aggregates over the view

TEST(RecordsView, AggregatesFollowTheViewFlatAndAsATree)
{
  auto Data = NewStorage();
  AddField(Data->DataStruct(), "Id", ftInteger);
  AddField(Data->DataStruct(), "Parent", ftInteger);
  AddField(Data->DataStruct(), "Qty", ftInteger);
  auto View = std::make_unique<TRecordsViewEh>(nullptr);
  View->SetMemTableData(Data.get());
  View->SetTreeViewKeyFieldName(QStringLiteral("Id"));
  View->SetTreeViewRefParentFieldName(QStringLiteral("Parent"));
  Append(Data.get(), {Variant(1), Null, Variant(10)});
  // The Null quantity separates the counts: COUNT of Qty gives 3, while COUNT(*) gives 4 and the
  // expression 22 + 4 = 26.
  Append(Data.get(), {Variant(2), Variant(1), Null});
  Append(Data.get(), {Variant(3), Variant(1), Variant(5)});
  Append(Data.get(), {Variant(4), Null, Variant(7)});
  TDataSetExprParserEh Expr(nullptr, dsptAggregateEh, Data->DataStruct());
  Expr.ParseExpression(QStringLiteral("SUM(Qty) + COUNT(*)"));
  for (bool Tree : {false, true}) {
    SCOPED_TRACE(Tree ? "tree" : "flat");
    View->SetViewAsTreeList(Tree);
    EXPECT_EQ(View->CalcAggrFieldFunc(QStringLiteral("Qty"), QStringLiteral("SUM")).AsInteger(), 22);
    EXPECT_EQ(View->CalcAggrFieldFunc(QStringLiteral("Qty"), QStringLiteral("COUNT")).AsInteger(), 3);
    EXPECT_EQ(View->CalcAggrFieldFunc(QStringLiteral("Qty"), QStringLiteral("MIN")).AsInteger(), 5);
    EXPECT_DOUBLE_EQ(View->CalcAggrFieldFunc(QStringLiteral("Qty"), QStringLiteral("AVG")).AsDouble(), 22.0 / 3);
    EXPECT_EQ(Expr.CalcAggregateValue(View->AccountableRecords()).AsInteger(), 26);
  }
  // A deletion is seen at once, without a rebuild.
  Data->RecordsList()->DeleteRecord(0);
  // Runs with the view still in tree mode from the last pass. Without the 10 of record 1 the sum
  // is 5 + 7 = 12, and three records remain, so the expression gives 15.
  EXPECT_EQ(View->CalcAggrFieldFunc(QStringLiteral("Qty"), QStringLiteral("SUM")).AsInteger(), 12);
  EXPECT_EQ(Expr.CalcAggregateValue(View->AccountableRecords()).AsInteger(), 15);
  View.reset();
}

namespace {

// "Grp, Val DESC" as a compare routine, and the same order that also reads
// its keys as numbers.
class TGrpValOrder : public TObject {};
class TGrpValKeyOrder : public TGrpValOrder, public TRecordsSortKeyEh {
public:
  // KeyOf writes this many doubles, so Key must have room for two.
  Integer KeyLength() const override { return 2; }
  // Answers false, with Key untouched, when either value is not numeric.
  bool KeyOf(const TMemoryRecordEh* Rec, double* Key) const override
  {
    if (!VarIsNumeric(Rec->Value(0)) || !VarIsNumeric(Rec->Value(1)))
      return false;
    Key[0] = Rec->Value(0).AsDouble();
    // Negated so that ascending keys give descending values: 9.5 becomes -9.5 and comes before
    // -2.25.
    Key[1] = -Rec->Value(1).AsDouble();
    return true;
  }
};

// Group ascending, then value descending through the negated result. The order object is not
// needed, as the order is fixed. A pair that is neither less nor greater counts as a tie.
Integer CompareGrpVal(TMemoryRecordEh* A, TMemoryRecordEh* B, TObject*)
{
  const auto Cmp = [](const Variant& X, const Variant& Y) {
    switch (VarCompareValue(X, Y)) {
    case vrLessThan: return -1;
    case vrGreaterThan: return 1;
    default: return 0;
    }
  };
  if (const Integer C = Cmp(A->Value(0), B->Value(0)))
    return C;
  return -Cmp(A->Value(1), B->Value(1));
}

// Sorts through a view of its own, with or without readable keys. The returned pointers belong to
// Data and stay usable after the view is gone, as long as their records are not deleted.
std::vector<TMemoryRecordEh*> SortedRows(TMemTableDataEh* Data, bool WithKeys, bool Filtered)
{
  TRecordsViewEh View(nullptr);
  View.OnParseOrderByStr = [WithKeys](const String&) {
    return WithKeys ? std::unique_ptr<TObject>(new TGrpValKeyOrder) : std::unique_ptr<TObject>(new TGrpValOrder);
  };
  View.OnCompareRecords = CompareGrpVal;
  if (Filtered)
    View.OnFilterRecord = [](TMemoryRecordEh* Rec, Integer) { return Rec->Index() % 4 != 1; };
  View.SetMemTableData(Data);
  View.SetSortOrder(QStringLiteral("Grp, Val DESC"));
  std::vector<TMemoryRecordEh*> Rows;
  for (Integer I = 0; I < View.Count(); ++I)
    Rows.push_back(View.GetViewRecord(I));
  // Without an order the rows are in storage order again.
  View.SetSortOrder(String());
  // Strictly rising positions also rule out a record shown twice.
  for (Integer I = 1; I < View.Count(); ++I)
    EXPECT_LT(View.GetViewRecord(I - 1)->Index(), View.GetViewRecord(I)->Index());
  return Rows;
}

} // namespace

// Sorting by keys read once gives the order of the compare routine, ties in
// storage order; a key that cannot be read as numbers (a text, a NaN) sends
// the whole sort back to the compare routine.
TEST(RecordsView, SortByKeysOrdersAsTheCompareRoutine)
{
  auto Data = NewStorage();
  // Variant fields, so that the same column can later take a text or a NaN beside the numbers.
  AddField(Data->DataStruct(), "Grp", ftVariant);
  AddField(Data->DataStruct(), "Val", ftVariant);
  std::mt19937 Rng(99);
  // Five groups times 40 values make at most 200 different keys for 3000 records, so ties are
  // certain. Values are quarters from 0 to 9.75, which a double holds exactly.
  for (Integer I = 0; I < 3000; ++I)
    Append(Data.get(), {Variant(Integer(Rng() % 5)), Variant(double(Rng() % 40) / 4)});
  for (const bool Filtered : {false, true}) {
    SCOPED_TRACE(Filtered);
    const auto ByKeys = SortedRows(Data.get(), true, Filtered);
    const auto ByCompare = SortedRows(Data.get(), false, Filtered);
    // The filter drops positions 1, 5, 9 and so on, one in four: 3000 - 750 = 2250.
    ASSERT_EQ(ByKeys.size(), Filtered ? 2250u : 3000u);
    // The compare routine's sort is not stable: compare the keys, then
    // check that the key sort kept storage order among equals.
    for (size_t I = 0; I < ByKeys.size(); ++I)
      ASSERT_EQ(CompareGrpVal(ByKeys[I], ByCompare[I], nullptr), 0) << I;
    // Checking neighbours is enough: equal keys must rise in storage position and different keys
    // must rise in order.
    for (size_t I = 1; I < ByKeys.size(); ++I)
      if (CompareGrpVal(ByKeys[I - 1], ByKeys[I], nullptr) == 0)
        ASSERT_LT(ByKeys[I - 1]->Index(), ByKeys[I]->Index());
      else
        ASSERT_LT(CompareGrpVal(ByKeys[I - 1], ByKeys[I], nullptr), 0);
  }
  // Each odd value in a group of its own, where the compare routine never
  // has to weigh it against a number.
  for (const Variant& Odd : {Variant(String(QStringLiteral("x"))), Variant(std::nan(""))}) {
    // Group 7 lies above the random groups 0 to 4, so the group alone decides each comparison with
    // this record.
    Append(Data.get(), {Variant(Integer(7)), Odd});
    const auto ByKeys = SortedRows(Data.get(), true, false);
    const auto ByCompare = SortedRows(Data.get(), false, false);
    for (size_t I = 0; I < ByKeys.size(); ++I)
      ASSERT_EQ(CompareGrpVal(ByKeys[I], ByCompare[I], nullptr), 0) << I;
    // Removes the odd record again, so the next one is tried by itself among the numbers.
    Data->RecordsList()->DeleteRecord(Data->RecordsList()->Count() - 1);
  }
}
