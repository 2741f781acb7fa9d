// RecordsListTest.cpp: the records list, its change log and its indexes
// against a plain model under random operations, and the cases where the
// list must stay whole: cancelling, range deletions, sorting, restructuring.
#include "MemTableTestSupport.h"

#include "gridlib/foundation/ToolCtrlsEh.h"
#include "platform/rtl/SysUtils.h"
#include "tests/support/ReportedErrors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <string>

using namespace mttest;

namespace {

// Exercises an in-memory record list together with its indexes, change log, savepoint, subscribers
// and packed record values. The random part keeps a vector of plain structs beside the list,
// applies each operation to both and compares them row by row, by id and through both indexes.
// Comparison goes through Same, which settles Nulls first: two Nulls are equal, and a Null never
// equals a value. The other tests each build a small storage or a block of values, bring it into
// one particular state, and read that state back, often after a call that had to be refused.
bool Same(const Variant& A, const Variant& B)
{
  if (A.IsNull() || B.IsNull())
    return A.IsNull() && B.IsNull();
  return CompareVarValuesEh(A, B) == vrEqual;
}

// The model of one record: its values, the values before its first cached
// change, and its update status.
struct TModelRec {
  Int64 Id = 0;
  std::vector<Variant> Cur;
  // An empty optional means that no earlier values were saved, which differs from saved values
  // that are all Null; Check compares it with HasOldData.
  std::optional<std::vector<Variant>> Old;
  TUpdateStatus Status = usUnmodified;
};

class RecordsListRandom : public ::testing::Test {
protected:
  void SetUp() override
  {
    Data = NewStorage();
    TMTDataStructEh* S = Data->DataStruct();
    AddField(S, "Code", ftInteger);
    AddField(S, "Name", ftWideString, 30);
    AddField(S, "Amount", ftCurrency);
    List = Data->RecordsList();
    Unique = List->Indexes()->Add();
    Unique->SetFields("Code");
    Unique->SetUnical(true);
    Unique->SetActive(true);
    Pair = List->Indexes()->Add();
    Pair->SetFields("Name;Code");
    Pair->SetActive(true);
    // The run starts with the change log on; a later random operation switches it off and on
    // again.
    List->SetCachedUpdates(true);
  }

  // Gives 0 to N - 1. N must be above zero, since the remainder by zero is undefined.
  Integer Rand(Integer N) { return Integer(Rng() % unsigned(N)); }
  std::vector<Variant> RandomValues()
  {
    static const char* Names[] = {"Иванов", "Петров", "ёлка", "Apple", "Ёж"};
    // Codes come from just 40 values so that clashes are frequent, and about one in six is Null,
    // which the unique index has to accept any number of times.
    Variant Code = Rand(6) == 0 ? Null : Variant(Integer(Rand(40)));
    Variant Name = Rand(8) == 0 ? Null : Variant(QString::fromUtf8(Names[Rand(5)]));
    // The raw unit of a currency is one ten-thousandth, so the amounts run from 0 to 9.9999.
    return {Code, Name, Variant(Currency::FromRaw(Int64(Rand(100000))))};
  }
  // Would Values[0] clash with the key of another live record?
  bool Clashes(const std::vector<Variant>& Values, Int64 Self) const
  {
    if (Values[0].IsNull())
      return false;
    // A record marked deleted gives up its key while it waits in the log, so another record may
    // take the key. Reverting that deletion can then clash, which the revert step allows for.
    for (const TModelRec& M : Model)
      if (M.Id != Self && M.Status != usDeleted && Same(M.Cur[0], Values[0]))
        return true;
    return false;
  }
  // Works out the key each record would have once the log is cancelled. Inserted records vanish,
  // modified ones go back to Old, and deleted ones return with Cur. Duplicates can arise: B goes
  // from 7 to 9, A from 5 to 7, then A is deleted, which drops its Old. A cancel would bring back
  // 7 for both, so Seen[7] reaches 2.
  bool ModelHasDuplicateKeysAfterCancel() const
  {
    std::map<Integer, int> Seen;
    for (const TModelRec& M : Model) {
      if (M.Status == usInserted)
        continue;
      const Variant& K = M.Status == usModified && M.Old ? (*M.Old)[0] : M.Cur[0];
      if (!K.IsNull() && ++Seen[K.AsInteger()] > 1)
        return true;
    }
    return false;
  }
  void SetValues(TMemoryRecordEh* Rec, const std::vector<Variant>& Values)
  {
    for (Integer I = 0; I < Integer(Values.size()); ++I)
      Rec->SetDataValue(I, dvvValueEh, Values[size_t(I)]);
  }

  // Three checks together prove that each live record has exactly one entry: the index is as long
  // as the number of live records, no record position occurs twice, and no entry points to a
  // deleted record. Columns must list the key columns in the order of the index's field list.
  void CheckIndex(TMTIndexEh* Index, const std::vector<Integer>& Columns)
  {
    Integer Live = 0;
    for (const TModelRec& M : Model)
      Live += M.Status != usDeleted;
    ASSERT_EQ(Index->Count(), Live) << Index->Fields().toStdString();
    std::vector<bool> Seen(size_t(List->Count()), false);
    for (Integer I = 0; I < Index->Count(); ++I) {
      const TIndexItemEh& Item = Index->GetItems(I);
      if (I > 0) {
        // Equal neighbours are allowed: the two-column index may hold equal keys, and even the
        // unique one may hold several Nulls.
        ASSERT_NE(CompareVarValuesEh(Index->GetKeyValue(I - 1), Item.Value), vrGreaterThan) << "unsorted at " << I;
      }
      ASSERT_GE(Item.RecIndex, 0);
      ASSERT_LT(Item.RecIndex, List->Count());
      ASSERT_FALSE(Seen[size_t(Item.RecIndex)]) << "two entries of one record";
      Seen[size_t(Item.RecIndex)] = true;
      TMemoryRecordEh* Rec = List->Rec(Item.RecIndex);
      ASSERT_NE(Rec->UpdateStatus(), usDeleted);
      // A key of one column is compared as a whole. A key of several columns is an array and
      // passes here, to be compared element by element just below.
      ASSERT_TRUE(Same(Rec->GetDataIndexValues(Columns, dvvValueEh), Item.Value) || Columns.size() > 1)
        << "entry key differs from the record";
      if (Columns.size() > 1) {
        for (size_t C = 0; C < Columns.size(); ++C)
          ASSERT_TRUE(Same(Rec->Value(Columns[C]), Item.Value.GetElement(Integer(C))));
      }
    }
  }

  // Compares the whole list with the model. Records must also be out of edit state, so a step that
  // leaves an edit open makes the next comparison fail.
  void Check()
  {
    ASSERT_EQ(List->Count(), Integer(Model.size()));
    for (Integer I = 0; I < List->Count(); ++I) {
      TMemoryRecordEh* Rec = List->Rec(I);
      const TModelRec& M = Model[size_t(I)];
      ASSERT_EQ(Rec->RecordId(), M.Id) << "row " << I;
      ASSERT_EQ(Rec->Index(), I);
      ASSERT_EQ(List->RecordById(M.Id), Rec);
      ASSERT_EQ(Rec->UpdateStatus(), M.Status) << "row " << I;
      ASSERT_EQ(Rec->EditState(), resBrowseEh);
      for (Integer C = 0; C < 3; ++C)
        ASSERT_TRUE(Same(Rec->Value(C), M.Cur[size_t(C)])) << "row " << I << " col " << C;
      ASSERT_EQ(Rec->HasOldData(), M.Old.has_value()) << "row " << I;
      if (M.Old) {
        for (Integer C = 0; C < 3; ++C)
          ASSERT_TRUE(Same(Rec->GetDataValue(C, dvvOldValueEh), (*M.Old)[size_t(C)]));
      }
    }
    // Ids are collected for the whole run, so a removed record that becomes reachable again many
    // steps later is noticed too.
    for (Int64 Gone : Removed)
      ASSERT_EQ(List->RecordById(Gone), nullptr) << "a removed record is still found by its id";
    // A fatal assertion leaves only the function it stands in, so each nested call is wrapped to
    // stop this one as well. Columns {1, 0} match the field list Name;Code.
    ASSERT_NO_FATAL_FAILURE(CheckIndex(Unique, {0}));
    ASSERT_NO_FATAL_FAILURE(CheckIndex(Pair, {1, 0}));
  }

  // The id is saved before the erase that destroys it. Later positions move down by one, so a
  // caller that removes several records has to start with the highest.
  void Forget(size_t At)
  {
    Removed.push_back(Model[At].Id);
    Model.erase(Model.begin() + Integer(At));
  }

  std::unique_ptr<TMemTableDataEh> Data;
  // This pointer and the two index pointers below refer to objects reached through Data and are
  // not to be deleted here.
  TRecordsListEh* List = nullptr;
  TMTIndexEh* Unique = nullptr;
  TMTIndexEh* Pair = nullptr;
  std::vector<TModelRec> Model;
  std::vector<Int64> Removed;
  // The seed is fixed, and the generator's output is set by the standard, so a failing step number
  // comes back on the next run. Adding or removing a single Rand call changes all the steps after
  // it.
  std::mt19937 Rng{8211};
};

TEST_F(RecordsListRandom, OperationsAgreeWithModel)
{
  Integer Violations = 0;
  for (Integer Step = 0; Step < 3000; ++Step) {
    SCOPED_TRACE(Step);
    // Read before the operation, because the last kind of operation changes the setting and the
    // model needs the one under which the step began.
    const bool Cached = List->CachedUpdates();
    const Integer Op = Rand(100);
    const Integer N = List->Count();
    SCOPED_TRACE(testing::Message() << "operation " << Op << (Cached ? " cached" : ""));
    // An empty list always gets an insertion; the other operations would call Rand(0).
    if (Op < 25 || N == 0) {   // append or insert a record
      const std::vector<Variant> Values = RandomValues();
      TMemoryRecordEh* Rec = List->NewRecord();
      SetValues(Rec, Values);
      const Integer At = Rand(2) == 0 ? N : Rand(N + 1);
      // No record of the model has the id -1, so the new key is compared with all live records.
      if (Clashes(Values, -1)) {
        EXPECT_THROW(List->InsertRecord(At, Rec), EDatabaseError);
        EXPECT_FALSE(Rec->Attached());
        Rec->Cancel();   // frees the new record
        ++Violations;
      } else {
        List->InsertRecord(At, Rec);
        Model.insert(Model.begin() + At, {Rec->RecordId(), Values, std::nullopt, Cached ? usInserted : usUnmodified});
      }
    } else if (Op < 45) {   // edit a record
      const Integer I = Rand(N);
      TModelRec& M = Model[size_t(I)];
      if (M.Status == usDeleted)
        continue;
      TMemoryRecordEh* Rec = List->Rec(I);
      std::vector<Variant> Values = RandomValues();
      // Keeping the key in a third of the edits covers a record posted over its own index entry,
      // which must not count as a duplicate.
      if (Rand(3) == 0)
        Values[0] = M.Cur[0];   // the record's own key never clashes
      Rec->Edit();
      SetValues(Rec, Values);
      if (Clashes(Values, M.Id)) {
        EXPECT_THROW(Rec->Post(), EDatabaseError);
        EXPECT_EQ(Rec->EditState(), resEditEh);
        // A refused post leaves the edit open with the rejected values still in it. Cancel closes
        // it, otherwise the next comparison would find a record out of browse state.
        Rec->Cancel();
        ++Violations;
        continue;
      }
      Rec->Post();
      // Only the first cached change saves the old values. A record edited from 1 to 2 and then to
      // 3 keeps 1 as its old value, and an inserted record stays inserted however often it is
      // edited.
      if (Cached && M.Status == usUnmodified) {
        M.Status = usModified;
        M.Old = M.Cur;
      }
      M.Cur = Values;
    } else if (Op < 57) {   // delete a record
      const Integer I = Rand(N);
      TModelRec& M = Model[size_t(I)];
      if (Cached && M.Status == usDeleted) {
        EXPECT_THROW(List->DeleteRecord(I), Exception);
        continue;
      }
      List->DeleteRecord(I);
      // Without the log, or for a record the log knows as inserted, deletion takes the record out
      // of the list at once. Otherwise it keeps its position and is only marked.
      if (!Cached || M.Status == usInserted) {
        Forget(size_t(I));
      } else {
        // Deleting a modified record drops its old values, so undoing the deletion gives the
        // values last posted and not those from before the first change.
        M.Old.reset();
        M.Status = usDeleted;
      }
    } else if (Op < 69) {   // revert a record
      const Integer I = Rand(N);
      TModelRec& M = Model[size_t(I)];
      // A modified record returns to its old key and a deleted one to its current key. Either may
      // have been taken by another record in the meantime, and then the revert must be refused and
      // leave things as they were.
      const bool BackToOld = M.Status == usModified && M.Old;
      if ((M.Status == usDeleted && Clashes(M.Cur, M.Id)) || (BackToOld && Clashes(*M.Old, M.Id))) {
        EXPECT_THROW(List->RevertRecord(I), EDatabaseError);
        ++Violations;
        continue;
      }
      List->RevertRecord(I);
      if (M.Status == usInserted) {
        Forget(size_t(I));
      } else if (M.Status == usModified) {
        M.Cur = *M.Old;
        M.Old.reset();
        M.Status = usUnmodified;
      } else if (M.Status == usDeleted) {
        M.Status = usUnmodified;
      }
    } else if (Op < 73) {   // cancel every cached change
      // Cancelling would bring two equal keys back into the unique index, so such states are
      // passed over.
      if (ModelHasDuplicateKeysAfterCancel())
        continue;
      List->CancelUpdates();
      for (size_t I = Model.size(); I-- > 0;) {
        TModelRec& M = Model[I];
        if (M.Status == usInserted) {
          Forget(I);
          continue;
        }
        if (M.Status == usModified && M.Old)
          M.Cur = *M.Old;
        M.Old.reset();
        M.Status = usUnmodified;
      }
      EXPECT_FALSE(List->HasCachedChanges());
    } else if (Op < 78) {   // merge the change log
      // Merging accepts the changes: records marked deleted leave for good, and the rest keep
      // their current values and become unmodified without old ones.
      List->MergeChangeLog();
      for (size_t I = Model.size(); I-- > 0;) {
        if (Model[I].Status == usDeleted) {
          Forget(I);
          continue;
        }
        Model[I].Old.reset();
        Model[I].Status = usUnmodified;
      }
      List->CleanupChangedRecs();
    } else if (Op < 84) {   // delete ranges for good, overlapping on purpose
      std::vector<TRecordsRangeEh> Ranges;
      // The set counts a position once however many ranges cover it: {1, 3} and {2, 4} doom the
      // four positions 1 to 4. Both ends of a range belong to it, and B is held to the last
      // record.
      std::set<Integer> Doomed;
      for (Integer K = Rand(3) + 1; K > 0; --K) {
        const Integer A = Rand(N);
        const Integer B = std::min(N - 1, A + Rand(3));
        Ranges.push_back({A, B});
        for (Integer I = A; I <= B; ++I)
          Doomed.insert(I);
      }
      List->PersistDeleteRecords(Ranges);
      // From the highest position down, because the ranges are in the numbering from before the
      // call and each erase shifts what follows.
      for (auto It = Doomed.rbegin(); It != Doomed.rend(); ++It)
        Forget(size_t(*It));
    } else if (Op < 92) {   // move a record
      const Integer From = Rand(N);
      const Integer To = Rand(N);
      List->Move(From, To);
      // Taken as a copy, since the erase would leave a reference pointing at another record. To is
      // the position after the removal: moving 0 to 2 in A B C D gives B C D and then B C A D.
      TModelRec M = Model[size_t(From)];
      Model.erase(Model.begin() + From);
      Model.insert(Model.begin() + To, M);
    } else if (Op < 96) {   // set one raw value
      const Integer I = Rand(N);
      if (Model[size_t(I)].Status == usDeleted)
        continue;
      const Variant Amount = Currency::FromRaw(Int64(Rand(1000)));
      // Writes straight into the record without an edit, so status and old values stay as they are
      // even under cached updates. Column 2 belongs to neither index, so no key changes here.
      List->SetValue(I, 2, Amount);
      Model[size_t(I)].Cur[2] = Amount;
    } else {   // switch cached updates
      // The log is switched off only when it holds no changes, so with cached updates off no
      // record carries a pending status.
      if (Cached && List->HasCachedChanges())
        continue;
      List->SetCachedUpdates(!Cached);
    }
    ASSERT_NO_FATAL_FAILURE(Check());
  }
  // Makes sure the refusal branches really ran; if the random values stopped clashing, the run
  // would pass without testing them.
  EXPECT_GT(Violations, 20) << "the run should meet the unique key often";
}

// Cancelling has to go through all the entries of the log even when one of them has nothing to
// restore. Records 0 and 3 hold 100 and 103 and go back to 0 and 3, record 2 has no saved values
// and keeps 2, and the inserted record goes, which leaves 0 to 3 in order.
TEST(RecordsList, CancelWalksTheWholeLog)
{
  auto Data = NewStorage();
  AddField(Data->DataStruct(), "V", ftInteger);
  TRecordsListEh* List = Data->RecordsList();
  for (Integer I = 0; I < 4; ++I)
    Append(Data.get(), {Variant(I)});
  List->SetCachedUpdates(true);
  for (Integer I : {0, 3}) {
    List->Rec(I)->Edit();
    List->Rec(I)->SetDataValue(0, dvvValueEh, Variant(100 + I));
    List->Rec(I)->Post();
  }
  // A record marked modified without saved values sits between the two.
  List->Rec(2)->SetUpdateStatus(usModified);
  TMemoryRecordEh* Extra = List->NewRecord();
  Extra->SetDataValue(0, dvvValueEh, Variant(9));
  List->InsertRecord(1, Extra);
  // Attached after the preparations, so it records just the notifications of the cancel: a single
  // one for the whole list and none per record.
  TRecorder Events(Data.get());
  List->CancelUpdates();
  ASSERT_EQ(List->Count(), 4);
  for (Integer I = 0; I < 4; ++I) {
    EXPECT_EQ(List->Rec(I)->Value(0).AsInteger(), I);
    EXPECT_EQ(List->Rec(I)->UpdateStatus(), usUnmodified);
  }
  EXPECT_FALSE(List->HasCachedChanges());
  EXPECT_EQ(Events.Actions(), std::vector<TRecordsListNotification>{rlnListChangedEh});
}

// A savepoint takes the list back whole: edits of records changed before it
// or not, records added in the middle and at the end, a deletion marked in
// the log, a value set and a record moved. Meanwhile a record it holds is
// never freed: such a deletion is refused and changes nothing.
TEST(RecordsList, SavepointTakesEveryChangeBack)
{
  auto Data = NewStorage();
  AddField(Data->DataStruct(), "V", ftInteger);
  TRecordsListEh* List = Data->RecordsList();
  for (Integer I = 0; I < 5; ++I)
    Append(Data.get(), {Variant(I)});
  // Before the savepoint the log already holds one record of each kind: a modification at position
  // 1, the insertion of the sixth record and a deletion mark at position 3. The rollback has to
  // return to this state and not to an empty log.
  List->SetCachedUpdates(true);
  List->Rec(1)->Edit();
  List->Rec(1)->SetDataValue(0, dvvValueEh, Variant(11));
  List->Rec(1)->Post();
  Append(Data.get(), {Variant(5)});
  List->DeleteRecord(3);
  // Writes out all that must come back: order, ids, values, statuses, places in the log, old
  // values and the log itself, with a dash for an entry that has no record. As strings, two states
  // can be compared in one step and a difference can be read.
  const auto State = [List] {
    std::vector<std::string> Out;
    for (Integer I = 0; I < List->Count(); ++I) {
      const TMemoryRecordEh* R = List->Rec(I);
      Out.push_back(std::to_string(R->RecordId()) + ":" + R->Value(0).AsString().toStdString() + " s" +
                    std::to_string(int(R->UpdateStatus())) + " u" + std::to_string(R->UpdateIndex()) +
                    (R->HasOldData() ? " old " + R->OldData()->Get(0).AsString().toStdString() : std::string()));
      EXPECT_EQ(List->RecordById(R->RecordId()), R);
    }
    for (const TMemoryRecordEh* R : List->DeltaList())
      Out.push_back("log " + (R ? std::to_string(R->RecordId()) : std::string("-")));
    return Out;
  };
  const std::vector<std::string> Before = State();

  List->SetSavepoint();
  // Position 1 was modified before the savepoint and is edited twice after it, position 0 was
  // untouched, and position 5 was inserted under the log. Each starts from a different status.
  for (Integer I : {1, 1, 0, 5}) {
    List->Rec(I)->Edit();
    List->Rec(I)->SetDataValue(0, dvvValueEh, Variant(100 + I));
    List->Rec(I)->Post();
  }
  TMemoryRecordEh* Middle = List->NewRecord();
  Middle->SetDataValue(0, dvvValueEh, Variant(50));
  List->InsertRecord(2, Middle);
  Append(Data.get(), {Variant(60)});
  List->DeleteRecord(List->IndexOf(Middle));   // new since the savepoint: it may go
  List->DeleteRecord(List->IndexOf(List->RecordById(3)));
  List->SetValue(4, 0, Variant(70));
  List->Move(0, 4);
  // Ids count from 1 in the order of creation, so 6 is the record appended under the log before
  // the savepoint. Deleting an inserted record would remove it outright instead of marking it, and
  // the savepoint still needs it.
  const Integer Inserted = List->IndexOf(List->RecordById(6));
  const Integer Count = List->Count();
  EXPECT_THROW(List->DeleteRecord(Inserted), Exception) << "a record from before the savepoint";
  EXPECT_EQ(List->Count(), Count);
  List->RollbackToSavepoint();
  EXPECT_FALSE(List->HasSavepoint());
  EXPECT_EQ(State(), Before);
}

// The record leaves the list at once, yet its place in the log remains, so the list still reports
// changes until the log is merged.
TEST(RecordsList, InsertedThenDeletedLeavesAHole)
{
  auto Data = NewStorage();
  AddField(Data->DataStruct(), "V", ftInteger);
  TRecordsListEh* List = Data->RecordsList();
  List->SetCachedUpdates(true);
  Append(Data.get(), {Variant(1)});
  List->DeleteRecord(0);
  EXPECT_TRUE(List->HasCachedChanges());
  List->MergeChangeLog();
  EXPECT_FALSE(List->HasCachedChanges());
  EXPECT_EQ(List->Count(), 0);
}

// Records are found by id whatever order they join the list in and however
// many of them left it before.
TEST(RecordsList, RecordsByIdInAnyOrderOfPosting)
{
  auto Data = NewStorage();
  AddField(Data->DataStruct(), "V", ftInteger);
  TRecordsListEh* List = Data->RecordsList();
  std::vector<TMemoryRecordEh*> Made;
  for (int I = 0; I < 12; ++I) {
    Made.push_back(List->NewRecord());
    Made.back()->SetDataValue(0, dvvValueEh, I);
  }
  // Posted late, middle first, then the rest in reverse.
  for (int I : {6, 11, 10, 9, 8, 7, 5, 4, 3, 2, 1, 0})
    Made[size_t(I)]->Post();
  // The ids are gathered while all the records exist. After the deletions some pointers in Made
  // refer to freed records and may not be followed, whereas the ids can still be looked up.
  std::vector<Int64> Ids;
  for (TMemoryRecordEh* R : Made)
    Ids.push_back(R->RecordId());
  for (size_t I = 0; I < Made.size(); ++I)
    EXPECT_EQ(List->RecordById(Ids[I]), Made[I]) << I;
  // Most of them leave; those left are still found, those gone never.
  for (int I : {0, 2, 3, 4, 6, 7, 9, 11})
    List->DeleteRecord(List->IndexOf(Made[size_t(I)]));
  // The positions kept are those absent from the deletion list above: 1, 5, 8 and 10. The pointer
  // comes into play for these alone.
  for (size_t I = 0; I < Made.size(); ++I) {
    const bool Kept = I == 1 || I == 5 || I == 8 || I == 10;
    EXPECT_EQ(List->RecordById(Ids[I]), Kept ? Made[I] : nullptr) << I;
  }
  TMemoryRecordEh* Last = List->NewRecord();
  Last->Post();
  EXPECT_EQ(List->RecordById(Last->RecordId()), Last);
  List->Clear();
  EXPECT_EQ(List->RecordById(Last->RecordId()), nullptr);
}

// A resolver that fails half-way through a range deletion must leave every
// record in place; the ranges are taken in the numbering before the call.
TEST(RecordsList, RangeDeletionResolvesFirstAndChangesNothingOnError)
{
  auto Data = NewStorage();
  AddField(Data->DataStruct(), "V", ftInteger);
  TRecordsListEh* List = Data->RecordsList();
  for (Integer I = 0; I < 10; ++I)
    Append(Data.get(), {Variant(I)});
  TRecordsListNotificatorEh Resolver(nullptr);
  Integer Calls = 0;
  // Refuses the one record whose value is 6, the last position of the second range. All ten
  // records must survive, whether or not others were resolved before it.
  Resolver.OnApplyUpdates = [&](TMemTableDataEh* Shadow) {
    if (Shadow->RecordsList()->Rec(0)->Value(0).AsInteger() == 6)
      throw EDatabaseError(QStringLiteral("refused"));
    ++Calls;
  };
  Resolver.SetDataObject(Data.get());
  EXPECT_THROW(List->PersistDeleteRecords({{1, 3}, {2, 6}}), EDatabaseError);
  EXPECT_EQ(List->Count(), 10);
  for (Integer I = 0; I < 10; ++I)
    EXPECT_EQ(List->Rec(I)->Value(0).AsInteger(), I);
  Resolver.OnApplyUpdates = [&](TMemTableDataEh*) { ++Calls; };
  Calls = 0;
  TRecorder Events(Data.get());
  // The ranges have 3, 5 and 1 positions, nine in all, but 2 and 3 are covered twice. Positions 1
  // to 6 and 9 are therefore resolved and removed, seven calls, and 0, 7 and 8 remain.
  List->PersistDeleteRecords({{1, 3}, {2, 6}, {9, 9}});
  EXPECT_EQ(Calls, 7) << "each record resolved once";
  ASSERT_EQ(List->Count(), 3);
  EXPECT_EQ(List->Rec(0)->Value(0).AsInteger(), 0);
  EXPECT_EQ(List->Rec(1)->Value(0).AsInteger(), 7);
  EXPECT_EQ(List->Rec(2)->Value(0).AsInteger(), 8);
  EXPECT_EQ(Events.Actions(), std::vector<TRecordsListNotification>{rlnListChangedEh});
  // Three records are left, so a range up to position 5 runs past the end and is refused as a
  // whole, though positions 1 and 2 do exist.
  EXPECT_THROW(List->PersistDeleteRecords({{1, 5}}), EListError);
  EXPECT_EQ(List->Count(), 3);
}

// The storage freed while a subscriber's handler raises on the change: the
// error is reported, and every subscriber lets go of the storage.
TEST(RecordsList, StorageFreedWhileASubscriberRaises)
{
  testsupport::TReportedErrors Reported;
  auto Data = NewStorage();
  TRecordsListNotificatorEh Raising(nullptr), Quiet(nullptr);
  Raising.SetDataObject(Data.get());
  Quiet.SetDataObject(Data.get());
  // The handler is set after the subscription because subscribing itself sends notifications, and
  // it would raise on those already.
  Raising.OnDataEvent = [](TMemoryRecordEh*, Integer, TRecordsListNotification) {
    throw EDatabaseError(QStringLiteral("refused"));
  };
  // The exception is raised while the storage is being destroyed. It may not leave a destructor,
  // which would end the program, so it has to turn up among the reported errors, and both
  // subscribers must still see their pointer cleared.
  Data.reset();
  EXPECT_EQ(Raising.DataObject(), nullptr);
  EXPECT_EQ(Quiet.DataObject(), nullptr);
  EXPECT_EQ(Reported.Texts(), std::vector<String>{QStringLiteral("refused")});
}

// Without cached updates a post or a deletion first goes to the resolver in a shadow storage. What
// the resolver writes there comes back into the record, so the Null id turns into 501. If it
// raises, the change does not happen: the edit stays open, and the deleted record stays in the
// list.
TEST(RecordsList, ImmediateResolutionWritesBackAndFailsBeforeTheChange)
{
  auto Data = NewStorage();
  AddField(Data->DataStruct(), "Id", ftInteger);
  AddField(Data->DataStruct(), "Name", ftWideString, 20);
  TRecordsListNotificatorEh Resolver(nullptr);
  // Captured by reference, so setting it later makes the handler already installed refuse.
  bool Refuse = false;
  Resolver.OnApplyUpdates = [&](TMemTableDataEh* Shadow) {
    if (Refuse)
      throw EDatabaseError(QStringLiteral("refused"));
    TMemoryRecordEh* Rec = Shadow->RecordsList()->Rec(0);
    if (Rec->UpdateStatus() == usInserted)
      Rec->SetDataValue(0, dvvValueEh, Variant(501));   // the server's key
  };
  Resolver.SetDataObject(Data.get());
  TMemoryRecordEh* Rec = Append(Data.get(), {Null, Variant(QStringLiteral("Склад"))});
  EXPECT_EQ(Rec->Value(0).AsInteger(), 501);
  Refuse = true;
  Rec->Edit();
  Rec->SetDataValue(1, dvvValueEh, Variant(QStringLiteral("Цех")));
  EXPECT_THROW(Rec->Post(), EDatabaseError);
  EXPECT_EQ(Rec->EditState(), resEditEh);
  Rec->Cancel();
  EXPECT_EQ(Rec->Value(1).AsString(), QStringLiteral("Склад"));
  EXPECT_THROW(Data->RecordsList()->DeleteRecord(0), EDatabaseError);
  EXPECT_EQ(Data->RecordsList()->Count(), 1);
}

// A quicksort that splits badly on sorted or equal input goes one level deeper for almost every
// record and would exhaust the stack with 300000 of them. The second call sorts a list that is
// already in order, which is the harder case together with the long run of equal values.
TEST(RecordsList, SortOfSortedAndEqualRecordsStaysShallow)
{
  auto Data = NewStorage();
  AddField(Data->DataStruct(), "V", ftInteger);
  TRecordsListEh* List = Data->RecordsList();
  List->BeginUpdate();
  for (Integer I = 0; I < 300000; ++I) {
    TMemoryRecordEh* Rec = List->NewRecord();
    // Every seventh value becomes 5 and the others rise with I, so 0, 7 and 14 give 5 and 8 gives
    // 8. With the record whose own value is 5 this makes 42859 equal ones.
    Rec->SetDataValue(0, dvvValueEh, Variant(I % 7 == 0 ? 5 : I));
    List->FetchRecord(Rec);
  }
  List->EndUpdate();
  const auto ByValue = [](TMemoryRecordEh* A, TMemoryRecordEh* B, TObject*) {
    // The values lie between 0 and 299999, so the difference cannot overflow; a wider range would
    // need a real comparison.
    return A->Value(0).AsInteger() - B->Value(0).AsInteger();
  };
  List->SortData(nullptr, ByValue);
  List->SortData(nullptr, ByValue);
  for (Integer I = 1; I < List->Count(); ++I) {
    ASSERT_LE(List->Rec(I - 1)->Value(0).AsInteger(), List->Rec(I)->Value(0).AsInteger());
    ASSERT_EQ(List->Rec(I)->Index(), I);
  }
}

// Packed record values give back every value with its kind; replacing a
// text leaves its neighbours as they were, and copies own their values.
TEST(RecordValues, KeepEachKindAndText)
{
  // The order matters: the lines below address these values by position, for instance 13 for
  // -2.25, 17 for the ASCII text and 22 for the array. A new kind belongs at the end.
  const std::vector<Variant> Kinds = {
      Unassigned, Null, true, false, ShortInt(-5), Byte(250), SmallInt(-30000), Word(65000), Integer(-2000000000),
      LongWord(4000000000u), Int64(-9000000000000000000LL), UInt64(18000000000000000000ULL), 1.5f, -2.25,
      Currency(12.3456), TDateTime(45000.75), String(), String(QStringLiteral("plain ascii")),
      String(QStringLiteral("Изделие №5")), String(QStringLiteral("Ünïcödé ÿ")), AnsiString("8-bit"),
      Variant::FromBytes(QByteArray("\x00\x01\xFF", 3)), VarArrayOf({Variant(1), Variant(QStringLiteral("два"))})};
  TRecValuesEh Values = TRecValuesEh::Nulls(Integer(Kinds.size()));
  for (std::size_t I = 0; I < Kinds.size(); ++I)
    Values.Set(Integer(I), Kinds[I]);
  // The kind is compared for each value, the content in the way its kind allows: byte arrays as
  // bytes, other arrays by their second element as text, an unassigned value by its kind alone.
  auto Check = [&](const TRecValuesEh& V, const std::vector<Variant>& Want) {
    ASSERT_EQ(V.Count(), Integer(Want.size()));
    for (std::size_t I = 0; I < Want.size(); ++I) {
      SCOPED_TRACE(I);
      const Variant Got = V.Get(Integer(I));
      EXPECT_EQ(Got.VType(), Want[I].VType());
      if (Want[I].VType() == (varArray | varByte)) {
        EXPECT_EQ(Got.AsBytes(), Want[I].AsBytes());
      } else if (Want[I].IsArray()) {
        EXPECT_EQ(VarToStr(Got.GetElement(1)), VarToStr(Want[I].GetElement(1)));
      } else if (!Want[I].IsEmpty()) {
        EXPECT_TRUE(Got == Want[I]) << VarToStr(Got).toStdString();
      }
    }
  };
  Check(Values, Kinds);
  EXPECT_EQ(Values.ToVariants().size(), Kinds.size());

  // A copy is its own: changing it leaves the source alone.
  TRecValuesEh Copy = Values;
  // The replacements cover a text that grows, one that shrinks, an array that gives way to Null,
  // and a text where nothing was stored. Both blocks are checked afterwards, since shared storage
  // would show in the source.
  std::vector<Variant> Changed = Kinds;
  const Integer Ascii = 17, Cyrillic = 18, Array = 22;
  Changed[size_t(Ascii)] = String(QStringLiteral("a much longer replacement text"));
  Changed[size_t(Cyrillic)] = String(QStringLiteral("Щ"));
  Changed[size_t(Array)] = Null;
  Changed[0] = String(QStringLiteral("text where there was none"));
  for (Integer I : {Ascii, Cyrillic, Array, 0})
    Copy.Set(I, Changed[size_t(I)]);
  Check(Copy, Changed);
  Check(Values, Kinds);

  // Typed reads.
  EXPECT_TRUE(Values.IsNumber(13));
  EXPECT_EQ(Values.Number(13), -2.25);
  EXPECT_EQ(Values.Number(2), -1);   // True as the variant rules make it a number
  EXPECT_EQ(Values.Int64Value(8), -2000000000);
  EXPECT_TRUE(Values.IsText(18));
  EXPECT_EQ(Values.Tag(17), TRecValuesEh::tLatin1);
  EXPECT_EQ(Values.Tag(18), TRecValuesEh::tUtf16);
  EXPECT_EQ(Values.Tag(19), TRecValuesEh::tLatin1);   // every character below 256
  EXPECT_FALSE(Values.IsText(20));                     // 8-bit text keeps its kind apart

  // Moved-from and reset values hold no version.
  TRecValuesEh Moved = std::move(Copy);
  // Reading the source after the move is intended here: the class promises a defined state, in
  // which no values are present.
  EXPECT_FALSE(Copy.Present());
  EXPECT_TRUE(Moved.Present());
  Moved.Reset();
  EXPECT_EQ(Moved.Count(), 0);
}

// A value read back as it was set: its kind, and a float by its bits (NaN
// and -0 included).
void ExpectSameValue(const Variant& Got, const Variant& Want)
{
  ASSERT_EQ(Got.VType(), Want.VType());
  switch (Want.VType()) {
  case varSingle: case varDouble: case varDate:
    EXPECT_EQ(std::bit_cast<std::uint64_t>(Got.AsDouble()), std::bit_cast<std::uint64_t>(Want.AsDouble()))
        << Got.AsDouble();
    break;
  case varCurrency: EXPECT_EQ(Got.AsCurrency().Raw(), Want.AsCurrency().Raw()); break;
  case varUInt64: EXPECT_EQ(Got.AsUInt64(), Want.AsUInt64()); break;
  default: EXPECT_TRUE(Got == Want) << VarToStr(Got).toStdString();
  }
}

// Numbers go into the fewest of 1, 2 or 4 bytes that hold them as signed
// integers (whole floats and dates too), else stay at their kind's width,
// and read back through every typed reader exactly as set; the values
// around them stay as they were.
TEST(RecordValues, ReadsAndWritesPastTheValuesAreRefused)
{
  TRecValuesEh Values = TRecValuesEh::Nulls(2);
  Values.Set(1, Variant(5));
  // With two values the valid positions are 0 and 1, so -1 lies just below and 2 just past them. A
  // refused write must leave value 1 at 5.
  for (Integer I : {-1, 2, 3, 200}) {
    SCOPED_TRACE(I);
    EXPECT_THROW(Values.Get(I), EListError);
    EXPECT_THROW(Values.Set(I, Variant(1)), EListError);
  }
  EXPECT_EQ(Values.Get(1).AsInteger(), 5);
  // A block made by the default constructor holds no values, so even position 0 is out of range.
  EXPECT_THROW(TRecValuesEh().Get(0), EListError);
}

TEST(RecordValues, NumbersTakeTheFewestBytesAndReadBackExactly)
{
  using V = TRecValuesEh;
  const double Inf = std::numeric_limits<double>::infinity(), NaN = std::numeric_limits<double>::quiet_NaN();
  struct TCase {
    Variant Value;
    V::TTag Tag;
    // The size added to the block, always even: -128 fits one signed byte and takes 2 with the
    // filler, 128 needs two bytes and takes 2 as well, and 32768 is past the signed 16-bit range
    // and takes 4.
    size_t Bytes;    // with the filler that keeps values even
    double Number;   // NaN: not compared
    Int64 Int;       // read when the kind is whole
  };
  // The cases sit on both sides of each width limit. Currency is sized by its raw count, so 500.25
  // is 5002500 and takes 4 bytes. Negative zero keeps all 8 bytes although it is whole, because an
  // integer would lose its sign, and so do 1.5, the infinities and NaN.
  const TCase Cases[] = {
      {Integer(-129), V::tInteger, 2, -129, -129},
      {Integer(-128), V::tInteger, 2, -128, -128},
      {Integer(127), V::tInteger, 2, 127, 127},
      {Integer(128), V::tInteger, 2, 128, 128},
      {Integer(-32769), V::tInteger, 4, -32769, -32769},
      {Integer(-32768), V::tInteger, 2, -32768, -32768},
      {Integer(32767), V::tInteger, 2, 32767, 32767},
      {Integer(32768), V::tInteger, 4, 32768, 32768},
      {Integer(INT32_MIN), V::tInteger, 4, INT32_MIN, INT32_MIN},
      {Integer(INT32_MAX), V::tInteger, 4, INT32_MAX, INT32_MAX},
      {Int64(-5), V::tInt64, 2, -5, -5},
      {Int64(INT32_MIN), V::tInt64, 4, INT32_MIN, INT32_MIN},
      {Int64(INT32_MIN) - 1, V::tInt64, 8, double(INT32_MIN) - 1, Int64(INT32_MIN) - 1},
      {Int64(INT32_MAX) + 1, V::tInt64, 8, double(INT32_MAX) + 1, Int64(INT32_MAX) + 1},
      {Int64(INT64_MIN), V::tInt64, 8, double(INT64_MIN), INT64_MIN},
      {Int64(INT64_MAX), V::tInt64, 8, double(INT64_MAX), INT64_MAX},
      {UInt64(7), V::tUInt64, 2, 7, 7},
      {UInt64(INT32_MAX), V::tUInt64, 4, INT32_MAX, INT32_MAX},
      {UInt64(UINT64_MAX), V::tUInt64, 8, double(UINT64_MAX), -1},   // the raw word
      {ShortInt(-128), V::tShortInt, 2, -128, -128},
      {Byte(255), V::tByte, 2, 255, 255},
      {SmallInt(-300), V::tSmallint, 2, -300, -300},
      {Word(65535), V::tWord, 2, 65535, 65535},
      {Word(40000), V::tWord, 2, 40000, 40000},
      {LongWord(4294967295u), V::tLongWord, 4, 4294967295.0, 4294967295LL},
      {LongWord(32768), V::tLongWord, 4, 32768, 32768},
      {LongWord(100), V::tLongWord, 2, 100, 100},
      {true, V::tBoolean, 2, -1, 1},
      {Currency::FromRaw(1234), V::tCurrency, 2, 0.1234, 1234},
      {Currency(500.25), V::tCurrency, 4, 500.25, 5002500},
      {Currency::FromRaw(-5000000000LL), V::tCurrency, 8, -500000.0, -5000000000LL},
      {Currency::FromRaw(INT64_MAX), V::tCurrency, 8, double(INT64_MAX) / 10000, INT64_MAX},
      {0.0, V::tDouble, 2, 0, 0},
      {-0.0, V::tDouble, 8, -0.0, 0},
      {1.5, V::tDouble, 8, 1.5, 0},
      {-7.0, V::tDouble, 2, -7, 0},
      {2147483648.0, V::tDouble, 8, 2147483648.0, 0},
      {-2147483648.0, V::tDouble, 4, -2147483648.0, 0},
      {NaN, V::tDouble, 8, NaN, 0},
      {Inf, V::tDouble, 8, Inf, 0},
      {-Inf, V::tDouble, 8, -Inf, 0},
      {3.0f, V::tSingle, 2, 3, 0},
      {0.1f, V::tSingle, 8, double(0.1f), 0},
      {TDateTime(45000), V::tDate, 4, 45000, 0},
      {TDateTime(45000.75), V::tDate, 8, 45000.75, 0},
      {TDateTime(-700000), V::tDate, 4, -700000, 0},
  };
  TRecValuesEh Values = TRecValuesEh::Nulls(3);
  Values.Set(0, String(QStringLiteral("до")));
  Values.Set(2, Int64(-9000000000000000000LL));
  // Taken while the middle value is Null, so the difference from a later size is what the middle
  // value alone occupies.
  const size_t Bare = Values.Size();
  for (const TCase& C : Cases) {
    // A date past the calendar has no text: its number stands in.
    const String Shown = C.Value.VType() == varDate ? QString::number(C.Value.AsDouble()) : VarToStr(C.Value);
    SCOPED_TRACE(Shown.toStdString() + " of kind " + std::to_string(C.Value.VType()));
    // Each case overwrites the one before it, so the run also goes through many changes of width
    // between two fixed neighbours.
    Values.Set(1, C.Value);
    const TRecValuesEh Copy = Values;
    for (const TRecValuesEh* R : {static_cast<const TRecValuesEh*>(&Values), &Copy}) {
      ExpectSameValue(R->Get(1), C.Value);
      EXPECT_EQ(R->Tag(1), C.Tag);
      EXPECT_TRUE(R->IsNumber(1));
      // NaN does not promise one bit pattern, so for it only the fact of being NaN is checked;
      // other numbers are compared by their bits, which tells -0 from 0.
      if (std::isnan(C.Number)) {
        EXPECT_TRUE(std::isnan(R->Number(1)));
      } else {
        EXPECT_EQ(std::bit_cast<std::uint64_t>(R->Number(1)), std::bit_cast<std::uint64_t>(C.Number)) << R->Number(1);
      }
      // Relies on the tags of the whole kinds standing before tSingle. Currency is added by name
      // because its raw count can be read as an integer too.
      if (C.Tag < V::tSingle || C.Tag == V::tCurrency) {
        EXPECT_EQ(R->Int64Value(1), C.Int);
      }
      EXPECT_EQ(R->Size() - Bare, C.Bytes);
      EXPECT_EQ(R->Get(0).AsString(), QStringLiteral("до"));
      EXPECT_EQ(R->Int64Value(2), -9000000000000000000LL);
    }
  }
}

// A number changing width in the middle of a block moves the values after
// it and keeps them whole, also where the block crosses the size at which
// the ends of the values take two bytes instead of one, both ways.
TEST(RecordValues, NumberChangingWidthKeepsTheValuesAfterIt)
{
  // Climbs through one, two, four and eight bytes, falls back to the smallest, jumps to the
  // largest again and comes down in two steps, so the values behind move in both directions and by
  // different distances.
  const Variant Widths[] = {Int64(1), Int64(300), Int64(70000), Int64(1) << 40, Int64(-2), Int64(1) << 40,
                            Int64(-40000), Int64(100)};
  // At length 236 the values alone take 4 + 2 + 4 + 236 + 8 = 254 bytes with the number 1, and 260
  // with the number 1 shifted by 40. Changing the number is then enough to cross 255 and come
  // back.
  for (qsizetype Long = 200; Long <= 260; Long += 2) {
    SCOPED_TRACE(Long);
    const String Text(Long, QLatin1Char('t'));
    TRecValuesEh Values = TRecValuesEh::Nulls(5);
    Values.Set(0, String(QStringLiteral("head")));
    Values.Set(2, TDateTime(45000));
    Values.Set(3, Text);
    Values.Set(4, 2.5);
    for (const Variant& W : Widths) {
      Values.Set(1, W);
      ASSERT_EQ(Values.Int64Value(1), W.AsInt64());
      ASSERT_EQ(Values.Get(0).AsString(), QStringLiteral("head"));
      ASSERT_EQ(Values.Number(2), 45000);
      ASSERT_EQ(Values.Get(3).AsString(), Text);
      ASSERT_EQ(Values.Number(4), 2.5);
    }
  }
}

// Texts of every storage form read back exactly, in place of one another
// between neighbours that stay as they were: one byte a character for
// Latin-1 and for ASCII with one page (up to U+1FFF), two bytes otherwise.
TEST(RecordValues, TextFormsSwitchOnEditAndReadBackExactly)
{
  struct TCase {
    const char16_t* Text;
    TRecValuesEh::TTag Tag;
    size_t BytesAChar;
  };
  const TCase Cases[] = {
      {u"", TRecValuesEh::tLatin1, 1},
      {u"plain", TRecValuesEh::tLatin1, 1},
      {u"a\u0080\u00FF", TRecValuesEh::tLatin1, 1},
      {u"Изделие 123456", TRecValuesEh::tUtf16, 1},
      {u"Ёлка ёж", TRecValuesEh::tUtf16, 1},         // U+0401 and U+0451 share a page
      {u"Цех №1", TRecValuesEh::tUtf16, 2},          // № is on another page
      {u"Їжак ґанок", TRecValuesEh::tUtf16, 2},      // U+0407 and U+0491: two pages
      {u"αβγ Ω", TRecValuesEh::tUtf16, 1},
      {u"\u0100x", TRecValuesEh::tUtf16, 1},
      {u"\u1FFF\u1F80", TRecValuesEh::tUtf16, 1},    // the last page the form takes
      {u"\u2000", TRecValuesEh::tUtf16, 2},
      {u"emoji \U0001F600", TRecValuesEh::tUtf16, 2},
      {u"Я", TRecValuesEh::tUtf16, 1},
  };
  TRecValuesEh Values = TRecValuesEh::Nulls(4);
  Values.Set(0, Integer(-7));
  Values.Set(2, String(QStringLiteral("сосед")));
  Values.Set(3, 2.5);
  const size_t Bare = Values.Size();
  auto NeighboursKept = [&](const TRecValuesEh& V) {
    EXPECT_EQ(V.Int64Value(0), -7);
    EXPECT_EQ(V.Get(2).AsString(), QStringLiteral("сосед"));
    EXPECT_EQ(V.Number(3), 2.5);
  };
  // Each case over each other one, so that every form replaces every form.
  for (const TCase& From : Cases)
    for (const TCase& C : Cases) {
      const String Want = QString::fromUtf16(C.Text);
      SCOPED_TRACE(Want.toStdString() + " over " + QString::fromUtf16(From.Text).toStdString());
      // Writes the form to be replaced first, so the starting point is known for each of the 169
      // pairs, equal ones included.
      Values.Set(1, String(QString::fromUtf16(From.Text)));
      Values.Set(1, Want);
      EXPECT_EQ(Values.Get(1).VType(), varUString);
      EXPECT_EQ(Values.Get(1).AsString(), Want);
      EXPECT_EQ(Values.Tag(1), C.Tag);
      EXPECT_TRUE(Values.IsText(1));
      QLatin1StringView Latin1;
      QStringView Utf16;
      Values.Text(1, Latin1, Utf16);
      // A text is offered either as a Latin-1 view or as a UTF-16 view, and the tag tells which
      // one to read. A text stored with a page is read through the UTF-16 view although it takes
      // one byte a character.
      EXPECT_EQ(C.Tag == TRecValuesEh::tUtf16 ? Utf16.toString() : QString(Latin1), Want);
      const size_t Bytes = size_t(Want.size()) * C.BytesAChar;
      // Rounds up to an even size: "plain" takes 5 bytes and adds 6, while the six characters with
      // № take two bytes each and add 12. The size counts UTF-16 units, so the emoji counts as
      // two.
      EXPECT_EQ(Values.Size() - Bare, (Bytes + 1) & ~size_t(1)) << "the bytes a text takes";
      NeighboursKept(Values);
      const TRecValuesEh Copy = Values;
      EXPECT_EQ(Copy.Get(1).AsString(), Want);
      NeighboursKept(Copy);
    }
  // A text gives way to Null and to nothing, and comes back.
  Values.Set(1, Null);
  // Null takes no room in the block, so the size returns to what it was before the first text. An
  // empty text, set further down, is something else: it keeps the text kind and its tag.
  EXPECT_TRUE(Values.Get(1).IsNull());
  EXPECT_EQ(Values.Size(), Bare);
  Values.Set(1, Unassigned);
  EXPECT_TRUE(Values.Get(1).IsEmpty());
  Values.Set(1, String());
  EXPECT_EQ(Values.Get(1).AsString(), String());
  EXPECT_EQ(Values.Tag(1), TRecValuesEh::tLatin1);
  NeighboursKept(Values);
}

// Texts widened from a page stay readable four at a time: a comparison of
// two fields of two records holds all four views.
TEST(RecordValues, FourWidenedTextsAtOnce)
{
  const QString Texts[] = {QStringLiteral("Болт"), QStringLiteral("Гайка М8"), QStringLiteral("Шайба"),
                           QStringLiteral("αβγ")};
  TRecValuesEh Values = TRecValuesEh::Nulls(4);
  for (Integer I = 0; I < 4; ++I)
    Values.Set(I, String(Texts[I]));
  // All four views are taken before the first is read. If widening reused one buffer too early, an
  // earlier view would show the text of a later one.
  QStringView Views[4];
  for (Integer I = 0; I < 4; ++I) {
    QLatin1StringView Latin1;
    Values.Text(I, Latin1, Views[I]);
  }
  for (Integer I = 0; I < 4; ++I)
    EXPECT_EQ(Views[I].toString(), Texts[I]) << I;
}

// Around the sizes where the ends of the values need a wider form (255 and
// 65535 bytes) and back: every value reads back, the longest text too.
TEST(RecordValues, LongTextsAcrossEveryEndWidth)
{
  TRecValuesEh Values = TRecValuesEh::Nulls(3);
  Values.Set(0, String(QStringLiteral("ключ")));
  Values.Set(2, Int64(-9000000000000000000LL));
  auto Check = [&](const String& Want) {
    ASSERT_EQ(Values.Get(1).AsString(), Want);
    ASSERT_EQ(Values.Get(0).AsString(), QStringLiteral("ключ"));
    ASSERT_EQ(Values.Int64Value(2), -9000000000000000000LL);
  };
  struct TRange {
    qsizetype From, To;
    QChar Fill;
  };
  // The first two ranges pass 255 bytes, both at one byte a character, the second of them with a
  // page. The other two pass 65535: one with single bytes, one with two bytes a character, where
  // 32720 characters make 65440 bytes and 32790 make 65580.
  for (const TRange& R : {TRange{220, 270, QLatin1Char('x')}, TRange{220, 270, QChar(0x0416)},
                          TRange{65480, 65560, QLatin1Char('z')}, TRange{32720, 32790, QChar(0x2116)}})
    for (qsizetype L = R.From; L <= R.To; ++L) {
      const String Text(L, R.Fill);
      Values.Set(1, Text);
      ASSERT_NO_FATAL_FAILURE(Check(Text)) << L;
    }
  const String Longest(300000, QChar(0x0436));
  Values.Set(1, Longest);
  Check(Longest);
  // Copied while the block is at its largest, so the copy must be whole at this size and stay so
  // when the source shrinks afterwards.
  const TRecValuesEh Copy = Values;
  EXPECT_EQ(Copy.Get(1).AsString(), Longest);
  Values.Set(1, String(QStringLiteral("x")));
  Check(QStringLiteral("x"));
  EXPECT_LT(Values.Size(), size_t(64)) << "a short text again takes a small block";
}

// A record holds as many values as its head can count, more than a server
// table has columns, and refuses one more.
TEST(RecordValues, ValuesUpToTheCountTheHeadHolds)
{
  constexpr Integer Most = 8191;
  TRecValuesEh Values = TRecValuesEh::Nulls(Most);
  ASSERT_EQ(Values.Count(), Most);
  Values.Set(0, Variant(7));
  // Joins the largest count with the widest ends: 70000 bytes in the last value push its end past
  // what two bytes can hold.
  Values.Set(Most - 1, String(70000, QLatin1Char('w')));   // ends four bytes wide
  Values.Settle();
  EXPECT_EQ(Values.Count(), Most);
  EXPECT_EQ(Values.Get(0).AsInteger(), 7);
  EXPECT_TRUE(Values.Get(Most / 2).IsNull());
  EXPECT_EQ(Values.Get(Most - 1).AsString().size(), 70000);
  EXPECT_THROW(TRecValuesEh::Nulls(Most + 1), EOutOfMemory);
}

// Attached records keep their values in the records' pool at their exact
// size. A value that grows or shrinks across the pool's steps and past its
// largest block moves the block without touching the neighbours; values
// kept for a revert come back whole; rooms left by deleted records serve new
// ones, whose ids still never repeat.
TEST(RecordValues, PooledBlocksMoveAndAreReused)
{
  auto Data = NewStorage();
  AddField(Data->DataStruct(), "N", ftInteger);
  AddField(Data->DataStruct(), "T", ftWideString, 2000);
  TRecordsListEh* List = Data->RecordsList();
  std::vector<TMemoryRecordEh*> Recs;
  for (int I = 0; I < 40; ++I)
    Recs.push_back(Append(Data.get(), {Variant(I), Variant(String(QStringLiteral("r%1").arg(I)))}));
  for (TMemoryRecordEh* R : Recs)
    EXPECT_FALSE(R->Values().OnHeap()) << R->Index();
  // Ids rise by one in the order of appending, so a record's id less the first id equals its
  // number. This works only while nothing has been deleted or moved; -1 leaves no record out.
  auto CheckOthers = [&](Integer Except) {
    for (Integer I = 0; I < List->Count(); ++I)
      if (I != Except) {
        ASSERT_EQ(List->GetValue(I, 0).AsInteger(), List->Rec(I)->RecordId() - Recs[0]->RecordId()) << I;
        ASSERT_EQ(List->GetValue(I, 1).AsString(), QStringLiteral("r%1").arg(I)) << I;
      }
  };
  struct Step {
    qsizetype Length;
    QChar Fill;
    bool OnHeap;
  };
  // In № a character takes two bytes, so 240 of them make 480 and stay in the pool, while 260 make
  // 520 and go to the heap. The later short texts have to bring the block back into the pool.
  const Step Steps[] = {{1, QLatin1Char('a'), false},  {2, QLatin1Char('b'), false},  {3, QLatin1Char('c'), false},
                        {9, QChar(0x0436), false},     {10, QChar(0x2116), false},    {240, QChar(0x2116), false},
                        {260, QChar(0x2116), true},    {1500, QLatin1Char('d'), true}, {4, QChar(0x0436), false},
                        {0, QLatin1Char('e'), false}};
  for (const Step& S : Steps) {
    SCOPED_TRACE(S.Length);
    const String Text(S.Length, S.Fill);
    List->SetValue(20, 1, Text);
    EXPECT_EQ(List->GetValue(20, 1).AsString(), Text);
    EXPECT_EQ(List->GetValue(20, 0).AsInteger(), 20);
    EXPECT_EQ(List->Rec(20)->Values().OnHeap(), S.OnHeap);
    ASSERT_NO_FATAL_FAILURE(CheckOthers(20));
  }
  // Restores the original text so that record 20 passes the full comparison further down.
  List->SetValue(20, 1, String(QStringLiteral("r20")));

  // An edit under cached updates keeps the values before it for a revert.
  List->SetCachedUpdates(true);
  TMemoryRecordEh* Edited = List->Rec(7);
  Edited->Edit();
  Edited->SetDataValue(1, dvvValueEh, String(600, QLatin1Char('x')));
  // Both columns change in the same edit, the text to a much longer one and the number to nothing,
  // so the revert has to bring back a block of quite another size.
  Edited->SetDataValue(0, dvvValueEh, Variant());
  Edited->Post();
  EXPECT_EQ(Edited->GetDataValue(1, dvvOldValueEh).AsString(), QStringLiteral("r7"));
  List->RevertRecord(7);
  ASSERT_NO_FATAL_FAILURE(CheckOthers(-1));
  // Nothing is pending after the revert; merging makes sure of it before cached updates are
  // switched off.
  List->MergeChangeLog();
  List->SetCachedUpdates(false);

  // Deleted records leave their rooms; new ones take them and new ids.
  std::vector<Int64> Gone;
  // Deleting position 5 ten times removes the original records 5 to 14, because the next one moves
  // up each time. The id is read first, while the record still exists.
  for (int I = 0; I < 10; ++I) {
    Gone.push_back(List->Rec(5)->RecordId());
    List->DeleteRecord(5);
  }
  const Int64 LastId = Recs.back()->RecordId();
  for (int I = 0; I < 10; ++I) {
    TMemoryRecordEh* R = Append(Data.get(), {Variant(I), Variant(String(QStringLiteral("new%1").arg(I)))});
    // A new record may take the room of a deleted one but must not inherit its id, or an old id
    // would lead to the wrong record.
    EXPECT_GT(R->RecordId(), LastId);
    EXPECT_EQ(List->RecordById(R->RecordId()), R);
  }
  for (Int64 Id : Gone)
    EXPECT_EQ(List->RecordById(Id), nullptr) << Id;
  for (Integer I = 0; I < 30; ++I) {
    // Positions 0 to 4 are unchanged and the rest have moved up by ten, so position 5 now shows
    // r15 and position 29 shows r39.
    const int Was = I < 5 ? I : I + 10;
    EXPECT_EQ(List->GetValue(I, 1).AsString(), QStringLiteral("r%1").arg(Was)) << I;
  }
  for (Integer I = 30; I < 40; ++I)
    EXPECT_EQ(List->GetValue(I, 1).AsString(), QStringLiteral("new%1").arg(I - 30)) << I;
}

// A record is found by its id whatever has been done to the order of the
// list: as loaded, after an insertion in the middle, moves, exchanges, a
// sort, and deletions merged out of the log; a record gone is never found.
TEST(RecordsList, RecordsByIdThroughEveryChangeOfOrder)
{
  struct TStep {
    const char* Name;
    std::function<void(TRecordsListEh*)> Run;
  };
  const auto Insert = [](TRecordsListEh* List) {
    TMemoryRecordEh* Rec = List->NewRecord();
    Rec->SetDataValue(0, dvvValueEh, 1000);
    List->InsertRecord(0, Rec);
  };
  // The steps run one after another on the same list, so each starts from the order the one before
  // it left behind; changing their sequence changes what is tested.
  const std::vector<TStep> Steps = {
      {"append", [](TRecordsListEh* List) { Append(List->MemTableData(), {Variant(500)}); }},
      {"insert first", Insert},
      {"move", [](TRecordsListEh* List) { List->Move(List->Count() - 1, 1); }},
      {"exchange", [](TRecordsListEh* List) { List->ExchangeRecords(0, List->Count() - 1); }},
      {"sort descending",
       [](TRecordsListEh* List) {
         List->SortData(nullptr, [](TMemoryRecordEh* A, TMemoryRecordEh* B, TObject*) {
           return B->Value(0).AsInteger() - A->Value(0).AsInteger();
         });
       }},
      {"sort by id",
       [](TRecordsListEh* List) {
         List->SortData(nullptr, [](TMemoryRecordEh* A, TMemoryRecordEh* B, TObject*) {
           // Ids are 64 bits wide, so they are compared and not subtracted: a difference might not
           // fit the Integer result.
           return A->RecordId() < B->RecordId() ? -1 : A->RecordId() > B->RecordId() ? 1 : 0;
         });
       }},
      {"delete and merge",
       [](TRecordsListEh* List) {
         // Under the log a deletion only marks, so positions do not shift and 1 and 3 mean the
         // same records as before the step. Both leave at the merge.
         List->SetCachedUpdates(true);
         List->DeleteRecord(1);
         List->DeleteRecord(3);
         List->MergeChangeLog();
         List->SetCachedUpdates(false);
       }},
      {"delete", [](TRecordsListEh* List) { List->DeleteRecord(0); }},
      {"append after all", [](TRecordsListEh* List) { Append(List->MemTableData(), {Variant(501)}); }},
  };
  auto Data = NewStorage();
  AddField(Data->DataStruct(), "V", ftInteger);
  TRecordsListEh* List = Data->RecordsList();
  // Keeps growing over the steps and is never cleared, so an id that has gone is looked up after
  // each of the later steps too. Its pointers are not followed, as their records may have been
  // freed.
  std::map<Int64, TMemoryRecordEh*> Known;
  for (int I = 0; I < 8; ++I)
    Append(Data.get(), {Variant(I)});
  for (const TStep& Step : Steps) {
    SCOPED_TRACE(Step.Name);
    for (Integer I = 0; I < List->Count(); ++I)
      Known[List->Rec(I)->RecordId()] = List->Rec(I);
    Step.Run(List);
    std::set<Int64> Live;
    for (Integer I = 0; I < List->Count(); ++I) {
      Live.insert(List->Rec(I)->RecordId());
      EXPECT_EQ(List->RecordById(List->Rec(I)->RecordId()), List->Rec(I));
    }
    for (const auto& [Id, Rec] : Known) {
      if (!Live.count(Id)) {
        EXPECT_EQ(List->RecordById(Id), nullptr) << Id;
      }
    }
    EXPECT_EQ(List->RecordById(0), nullptr);
    EXPECT_EQ(List->RecordById(1000000), nullptr);
  }
}

// Each version of a value exists only in certain states. Old values need a logged change and edit
// values an open edit; asking for them otherwise raises instead of returning something else.
TEST(RecordsList, ValueVersionsAndTheirErrors)
{
  auto Data = NewStorage();
  AddField(Data->DataStruct(), "A", ftInteger);
  AddField(Data->DataStruct(), "B", ftWideString, 10);
  TRecordsListEh* List = Data->RecordsList();
  List->SetCachedUpdates(true);
  TMemoryRecordEh* Rec = Append(Data.get(), {Variant(1), Variant(QStringLiteral("x"))});
  // Turns the inserted record into an unmodified one. Otherwise the edit below would save no old
  // values, as it would still count as part of the insertion.
  List->MergeChangeLog();
  EXPECT_THROW(Rec->GetDataValue(0, dvvOldValueEh), Exception);
  EXPECT_THROW(Rec->GetDataValue(0, dvvEditValueEh), Exception);
  EXPECT_THROW(Rec->GetDataValue(2, dvvValueEh), EListError);
  EXPECT_THROW(Rec->GetDataValues(QStringLiteral("Nope"), dvvValueEh), EDatabaseError);
  Rec->Edit();
  Rec->SetDataValue(0, dvvValueEh, Variant(QStringLiteral("2")));   // converted to the column's kind
  EXPECT_EQ(Rec->Value(0).VType(), varInteger);
  // While the edit is open the current version still gives the posted 1, although the plain value
  // is already 2. The post moves 2 into the current version and 1 into the old one.
  EXPECT_EQ(Rec->GetDataValue(0, dvvCurValueEh).AsInteger(), 1);
  Rec->Post();
  EXPECT_EQ(Rec->GetDataValue(0, dvvCurValueEh).AsInteger(), 2);
  EXPECT_EQ(Rec->GetDataValue(0, dvvOldValueEh).AsInteger(), 1);
  // The elements follow the order of the names asked for and not that of the columns, so B comes
  // first.
  const Variant Both = Rec->GetDataValues(QStringLiteral("B;A"), dvvValueEh);
  EXPECT_EQ(Both.GetElement(0).AsString(), QStringLiteral("x"));
  EXPECT_EQ(Both.GetElement(1).AsInteger(), 2);
  // The edit was closed by the post above, and a post without an open edit is refused.
  EXPECT_THROW(Rec->Post(), EDatabaseError);
  EXPECT_THROW(Rec->SetDataValue(0, dvvValueEh, Variant(QStringLiteral("два"))), Exception);
}

// The side data of a record (its place in the change log, old values, the
// values before an open edit, an update error) is its own: each record reads
// back only what it was given, it goes once empty, and a new record that
// outlives its list keeps no reference into it.
TEST(RecordsList, SideDataBelongsToItsRecord)
{
  auto Data = NewStorage();
  AddField(Data->DataStruct(), "A", ftInteger);
  TRecordsListEh* List = Data->RecordsList();
  std::vector<TMemoryRecordEh*> Recs;
  for (Integer I = 0; I < 5; ++I)
    Recs.push_back(Append(Data.get(), {Variant(I)}));
  List->SetCachedUpdates(true);
  Recs[1]->Edit();
  Recs[1]->SetDataValue(0, dvvValueEh, Variant(11));
  Recs[1]->Post();                 // logged, with old values
  Recs[2]->Edit();
  Recs[2]->SetDataValue(0, dvvValueEh, Variant(12));   // an open edit
  Recs[3]->SetUpdateError(std::make_unique<TUpdateErrorEh>(Exception(QStringLiteral("refused"))));
  TMemoryRecordEh* Added = Append(Data.get(), {Variant(15)});   // logged, no old values

  struct TCase {
    TMemoryRecordEh* Rec;
    Integer UpdateIndex;
    bool Old;
    Integer OldValue;
    bool Error;
  };
  // Places in the log count from 0 in the order of logging: the posted edit has 0 and the appended
  // record 1. The open edit has none yet, because a record enters the log when it is posted.
  const TCase Cases[] = {{Recs[0], -1, false, 0, false}, {Recs[1], 0, true, 1, false},
                         {Recs[2], -1, false, 0, false}, {Recs[3], -1, false, 0, true},
                         {Recs[4], -1, false, 0, false}, {Added, 1, false, 0, false}};
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Rec->Value(0).AsInteger());
    EXPECT_EQ(C.Rec->UpdateIndex(), C.UpdateIndex);
    EXPECT_EQ(C.Rec->HasOldData(), C.Old);
    if (C.Old) {
      EXPECT_EQ(C.Rec->GetDataValue(0, dvvOldValueEh).AsInteger(), C.OldValue);
    }
    EXPECT_EQ(C.Rec->UpdateError() != nullptr, C.Error);
  }
  EXPECT_EQ(Recs[2]->GetDataValue(0, dvvCurValueEh).AsInteger(), 2);
  Recs[2]->Cancel();
  EXPECT_EQ(Recs[2]->Value(0).AsInteger(), 2);
  EXPECT_THROW(Recs[2]->GetDataValue(0, dvvEditValueEh), Exception);
  Recs[3]->SetUpdateError(nullptr);
  // Merging empties the log and drops the old values. Together with the cancelled edit and the
  // cleared error this leaves none of the records with side data, while the posted 11 stays.
  List->MergeChangeLog();
  for (const TCase& C : Cases) {
    EXPECT_EQ(C.Rec->UpdateIndex(), -1);
    EXPECT_FALSE(C.Rec->HasOldData());
    EXPECT_EQ(C.Rec->UpdateError(), nullptr);
  }
  EXPECT_EQ(Recs[1]->Value(0).AsInteger(), 11);

  // A new record with an error, never added, and its list gone before it.
  TMemoryRecordEh* Loose = List->NewRecord();
  Loose->SetUpdateError(std::make_unique<TUpdateErrorEh>(Exception(QStringLiteral("refused"))));
  ASSERT_NE(Loose->UpdateError(), nullptr);
  ASSERT_EQ(Loose->RecordsList(), List);
  // The record was created by the list but never added, so it outlives the storage. Its pointer to
  // the list and its error must be gone afterwards, and the test has to delete it.
  Data.reset();
  EXPECT_EQ(Loose->RecordsList(), nullptr);
  EXPECT_EQ(Loose->UpdateError(), nullptr);
  delete Loose;
}

TEST(MemTableData, AutoIncrementAndSubscription)
{
  auto Data = NewStorage();
  AddField(Data->DataStruct(), "Id", ftAutoInc);
  TMTDataFieldEh* Copy = AddField(Data->DataStruct(), "Copy", ftInteger);
  Copy->SetAutoIncrement(true);
  // Created without a storage and attached in the next line, so that the notifications sent by the
  // subscription itself are recorded as well.
  TRecorder Events(nullptr);
  Events.Sub->SetDataObject(Data.get());
  EXPECT_EQ(Events.Actions(), (std::vector<TRecordsListNotification>{rlnListChangingEh, rlnListChangedEh}));
  // Both auto-increment columns of a record receive the same number. The storage counts down from
  // -1, so the second record gets -2.
  TMemoryRecordEh* A = Append(Data.get(), {});
  TMemoryRecordEh* B = Append(Data.get(), {});
  EXPECT_EQ(A->Value(0).AsInteger(), -1);
  EXPECT_EQ(A->Value(1).AsInteger(), -1);
  EXPECT_EQ(B->Value(0).AsInteger(), -2);
  TMemoryRecordEh* Fetched = Data->RecordsList()->NewRecord();
  Data->RecordsList()->FetchRecord(Fetched);
  EXPECT_TRUE(Fetched->Value(0).IsNull()) << "fetched records get no number";
  // Clearing the records also starts the counter again, which is why the next one appended gets
  // -1.
  Data->ResetRecords();
  EXPECT_EQ(Append(Data.get(), {})->Value(0).AsInteger(), -1);
  TAutoIncrementEh Counter;
  Counter.SetStep(1);
  Counter.SetInitValue(10);
  // Until a number has been given out, a new start value replaces the previous one, so the first
  // number is 100. After that a start value no longer moves the counter: setting 10 is followed by
  // 101.
  Counter.SetInitValue(100);
  EXPECT_EQ(Counter.Promote(), 100);
  Counter.SetInitValue(10);
  EXPECT_EQ(Counter.Promote(), 101);
}

// Changes are made to a separate structure and take effect at the commit, which converts the
// stored values. The text is cut to 4 characters, 12345 becomes text and is cut to 123, 7 fits as
// it is, and Null stays Null.
TEST(MemTableData, CommitRestructAppliesTheNewStructure)
{
  auto Data = NewStorage();
  TMTDataStructEh* S = Data->DataStruct();
  AddField(S, "Name", ftWideString, 20);
  AddField(S, "Qty", ftInteger);
  Append(Data.get(), {Variant(QStringLiteral("Болт крепёжный")), Variant(12345)});
  Append(Data.get(), {Null, Variant(7)});
  TMTDataStructEh* New = Data->BeginRestruct();
  // Only one restructuring can be open at a time; a second request raises and leaves the first one
  // usable.
  EXPECT_THROW(Data->BeginRestruct(), Exception);
  New->FieldByName(QStringLiteral("Name"))->SetSize(4);
  New->ChangeFieldType(QStringLiteral("Qty"), TMTStringDataFieldEh::StaticClass())->SetSize(3);
  AddField(New, "Note", ftWideString, 10);
  Data->CommitRestruct();
  EXPECT_FALSE(Data->RestructMode());
  // S was taken before the restructuring and must show the new columns, so the storage's structure
  // object stays the same one.
  ASSERT_EQ(S->Count(), 3);
  EXPECT_EQ(S->GetDataField(1)->GetDataType(), ftString);
  TRecordsListEh* List = Data->RecordsList();
  EXPECT_EQ(List->Rec(0)->Value(0).AsString(), QStringLiteral("Болт"));
  EXPECT_EQ(List->Rec(0)->Value(1).AsString(), QStringLiteral("123"));
  EXPECT_TRUE(List->Rec(0)->Value(2).IsNull()) << "a new column starts Null";
  EXPECT_TRUE(List->Rec(1)->Value(0).IsNull());
  EXPECT_EQ(List->Rec(1)->Value(1).AsString(), QStringLiteral("7"));
  // Cancelling leaves the structure alone.
  Data->BeginRestruct()->Clear();
  // The Clear just before emptied the separate structure only, so the storage still has its three
  // columns.
  Data->CancelRestruct();
  EXPECT_EQ(S->Count(), 3);
}

// A component name has to be a valid identifier, unlike a field name. Names in Cyrillic fall back
// to a name made from the class, with a number for the second one, and 1a is put behind the class
// name because an identifier cannot start with a digit.
TEST(MTDataStruct, ComponentNamesAndLookups)
{
  auto Data = NewStorage();
  TMTDataStructEh* S = Data->DataStruct();
  TMTDataFieldEh* A = AddField(S, "a", ftInteger);
  A->SetFieldName(QStringLiteral("A"));
  EXPECT_EQ(A->Name(), QStringLiteral("A2"));
  EXPECT_EQ(AddField(S, "Количество", ftInteger)->Name(), QStringLiteral("MTNumericDataFieldEh"));
  EXPECT_EQ(AddField(S, "Цена", ftFloat)->Name(), QStringLiteral("MTNumericDataFieldEh2"));
  EXPECT_EQ(AddField(S, "1a", ftString)->Name(), QStringLiteral("MTStringDataFieldEh1a"));
  EXPECT_THROW(A->SetFieldName(QString()), EDatabaseError);
  // Field names are compared without regard to case in Cyrillic too, so this one counts as already
  // taken.
  EXPECT_THROW(AddField(S, "количество", ftString), EDatabaseError);
  EXPECT_THROW(S->FieldsIndex(QStringLiteral("A;Nope")), EDatabaseError);
  // A single unknown name gives an empty result, while an unknown name within a list raises. In a
  // list, spaces after the semicolon are ignored and the positions come in the order of the names.
  EXPECT_TRUE(S->FieldsIndex(QStringLiteral("Nope")).empty());
  EXPECT_EQ(S->FieldsIndex(QStringLiteral("Цена; A")), (std::vector<Integer>{2, 0}));
  auto* G = static_cast<TMTStringDataFieldEh*>(AddField(S, "G", ftString));
  G->SetStringDataType(fdtGuidEh);
  // A GUID as text has 36 characters, and the braces make it 38.
  EXPECT_EQ(G->GetSize(), 38);
  EXPECT_THROW(A->SetSize(5), EDatabaseError);
  EXPECT_THROW(G->AssignDataType(ftInteger), Exception);
}

// Precision less scale gives the whole digits allowed, so 5 and 2 leave three and the limit is
// 1000, itself excluded. The value is not rounded to the scale first: 999.9999 fits, though
// rounding to two places would make it 1000. With 7 and 2 the limit is 100000, with 2 and 2 it is
// 1, and Null fits.
TEST(MTDataStruct, ExactDecimalBound)
{
  struct Case { Variant Value; Integer Precision, Scale; bool Fits; };
  const Case Cases[] = {
    {Variant(Currency::FromRaw(9999999)), 5, 2, true},      // 999.9999
    {Variant(Currency::FromRaw(10000000)), 5, 2, false},    // 1000 exactly
    {Variant(Currency::FromRaw(-10000000)), 5, 2, false},   // -1000
    {Variant(Currency::FromRaw(-9999999)), 5, 2, true},
    {Variant(999.999999), 5, 2, true},
    {Variant(1000.0), 5, 2, false},
    {Variant(-1000.0), 5, 2, false},
    {Variant(QStringLiteral("-999.5")), 5, 2, true},
    {Variant(QStringLiteral("100000")), 7, 2, false},
    {Variant(Int64(99999)), 7, 2, true},
    {Variant(0.5), 2, 2, true},
    {Variant(1.0), 2, 2, false},
    {Null, 5, 2, true},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(VarToStr(C.Value).toStdString());
    EXPECT_EQ(BcdValueFitsEh(C.Value, C.Precision, C.Scale), C.Fits);
  }
}

} // namespace
