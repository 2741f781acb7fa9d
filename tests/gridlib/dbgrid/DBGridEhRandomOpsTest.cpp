// DBGridEhRandomOpsTest.cpp: the grid library under seeded random sequences
// of what users and programs do to grids over memory tables (edits, posts,
// cancels, filters, sorting, grouping, footers, the filter row, the cell
// editor, columns hidden, moved and freed, sources switched, grids and tables
// freed, a pivot grid built over either table, a plain axis grid a row a
// record on the same source), each step checked: the grids show the
// dataset's rows, the footers and the pivot's cells equal a recount of the
// rows, nothing is reported. The suite runs the
// seeds of the list (each that ever failed stays there), then new seeds for
// VELMORA_GRID_OPS_SECONDS (none by default; scripts/fuzz.sh grid_ops) from
// VELMORA_GRID_OPS_FIRST_SEED (1000); what ran and its time are printed.
#include "gridlib/dbgrid/DBGridEh.h"

#include "gridlib/memtable/MemTableEh.h"
#include "gridlib/pivot/PivotGridsEh.h"
#include "gridlib/pivot/PivotGridsEhGrid.h"
#include "tests/gridlib/axisgrid/OneRowAxisGrid.h"
#include "tests/gridlib/dbgrid/DBGridTestSupport.h"
#include "tests/platform/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace dbgrid_test;

// Named: the sources of the folder are compiled together.
namespace random_ops_test {

// The operations a seed draws from: the first 24 over the data grids, then
// the pivot's, the axis grid's, and the table's records replaced wholesale.
// Each seed that once failed keeps the number it ran with, so that it runs
// the same sequence again.
constexpr unsigned GridOps = 24;
constexpr unsigned PivotOps = 25;
constexpr unsigned AxisOps = 26;
constexpr unsigned AllOps = 27;
struct TSeed {
  unsigned No;
  unsigned Ops;
};
// Seeds that once failed, and the first few.
const TSeed RegressionSeeds[] = {{1, GridOps},  {2, GridOps},  {3, GridOps},  {21, GridOps},   {22, GridOps},
                                 {23, GridOps}, {24, GridOps}, {25, GridOps}, {26, GridOps},   {31, GridOps},
                                 {32, GridOps}, {1007, GridOps}, {2007, PivotOps}, {3092, AxisOps}, {1, AxisOps},
                                 {2, AxisOps}, {3, AxisOps}, {3159, AxisOps}, {3292, AxisOps}, {1, AllOps},
                                 {2, AllOps}, {3, AllOps}, {20280, AllOps}, {40759, AllOps}};
constexpr Integer OpsPerSeed = 300;

// Amounts are quarters: their float sums are exact in any order, so a
// recount over the view compares equal to the footer.
double Amount(std::mt19937& R)
{
  switch (R() % 16) {
  case 0: return std::nan("");
  case 1: return HUGE_VAL;
  case 2: return -HUGE_VAL;
  default: return double(Integer(R() % 400) - 200) / 4;
  }
}

std::unique_ptr<TMemTableEh> NewTable(std::mt19937& R, Integer FirstId)
{
  auto T = std::make_unique<TMemTableEh>(nullptr);
  T->FieldDefs()->Add(S("id"), ftInteger);
  T->FieldDefs()->Add(S("s_group"), ftWideString, 20);
  T->FieldDefs()->Add(S("n_qty"), ftInteger);
  T->FieldDefs()->Add(S("n_amount"), ftFloat);
  T->CreateDataSet();
  const Integer N = Integer(R() % 30);
  for (Integer I = 0; I < N; ++I) {
    T->Append();
    T->FieldByName(S("id"))->SetAsInteger(FirstId + I);
    T->FieldByName(S("s_group"))->SetAsString(S("Группа %1").arg(R() % 4));
    T->FieldByName(S("n_qty"))->SetAsInteger(Integer(R() % 1000) - 500);
    T->FieldByName(S("n_amount"))->SetAsFloat(Amount(R));
    T->Post();
  }
  T->First();
  return T;
}

// What the rows of a table hold, read through the dataset as a user sees
// them (filter and all); nothing while it is closed or edited.
struct TRecount {
  bool Counted = false;
  std::set<Integer> Ids;
  Int64 Qty = 0;
  double Amounts = 0;
};

TRecount Recount(TMemTableEh* T)
{
  TRecount R;
  if (!T || !T->Active() || T->State() != dsBrowse)
    return R;
  R.Counted = true;
  const TBookmark At = T->IsEmpty() ? TBookmark() : T->GetBookmark();
  T->DisableControls();
  for (T->First(); !T->Eof(); T->Next()) {
    R.Ids.insert(T->FieldByName(S("id"))->AsInteger());
    R.Qty += T->FieldByName(S("n_qty"))->AsInteger();
    R.Amounts += T->FieldByName(S("n_amount"))->AsFloat();
  }
  if (!At.isEmpty() && T->BookmarkInVisibleView(At))
    T->GotoBookmark(At);
  T->EnableControls();
  return R;
}

class TRandomRun {
public:
  TRandomRun(TSeed Seed) : R(Seed.No), SeedNo(Seed.No), Ops(Seed.Ops) {}
  ~TRandomRun()
  {
    Source->SetDataSet(nullptr);
    delete Form;
    Pivot.reset();
    Application->OnException = nullptr;
  }

  void Start()
  {
    Application->OnException = [this](TObject*, Exception& E) { Faults.push_back(E.Message().toStdString()); };
    Form = new TItemsForm(Application, 0);
    Form->SetBounds(0, 0, 760, 760);
    Source = std::make_unique<TDataSource>(nullptr);
    Tables[0] = NewTable(R, 1);
    Tables[1] = NewTable(R, 1001);
    Source->SetDataSet(Tables[0].get());
    AddGrid();
    if (Ops > GridOps) {
      Pivot = std::make_unique<TPivotDataSourceEh>(nullptr);
      PivotGrid = new TPivotGridEh(Form);
      PivotGrid->SetParent(Form);
      PivotGrid->SetBounds(440, 8, 300, 240);
      PivotGrid->SetPivotDataSource(Pivot.get());
    }
    if (Ops > PivotOps) {
      AxisGrid = new axisgrid_test::TOneRowAxisGridEh(Form);
      AxisGrid->SetParent(Form);
      AxisGrid->SetBounds(440, 260, 300, 200);
      // It paints a column a bar and a row a record as last arranged: it is
      // shown only while that holds.
      AxisGrid->SetVisible(false);
    }
    Form->Show();
    Application->ProcessMessages();
  }

  // One random step; false once a check failed.
  bool Step(Integer No)
  {
    static const char* const Names[] = {
      "insert", "edit-post", "edit-cancel", "delete", "filter", "sort", "group", "col-show", "col-move",
      "col-free", "col-rebuild", "switch", "type-switch", "type-key", "paint", "scroll", "footers",
      "filter-row", "grid", "table-free", "table-new", "open-close", "col-first", "paint", "pivot", "axis",
      "refill"};
    const unsigned Op = R() % Ops;
    Log << No << ":" << Names[Op] << " ";
    if (std::getenv("VELMORA_GRID_OPS_TRACE"))
      std::fprintf(stderr, "%d:%s\n", int(No), Names[Op]);
    try {
      Do(Op);
    } catch (const Exception& E) {
      // A refusal the dataset states (a key, no record) is an answer, not a fault.
      Log << "(refused: " << E.Message().toStdString() << ") ";
      if (TDataSet* D = Source->DataSet(); D && (D->State() == dsEdit || D->State() == dsInsert))
        D->Cancel();
    }
    // What takes the grids' rows away (grouping, a source switched, a table
    // freed, closed or opened) is painted at once, before anything else
    // lays the rows out again.
    if (Op == 6 || Op == 11 || Op == 19 || Op == 21 || Op == 26)
      Paint();
    return Check();
  }

  std::string Trail() const { return Log.str(); }
  std::vector<std::string> Faults;

private:
  TMemTableEh* Table() const { return dynamic_cast<TMemTableEh*>(Source->DataSet()); }
  TDBGridEh* AnyGrid() { return Grids.empty() ? nullptr : Grids[R() % Grids.size()]; }

  void AddGrid()
  {
    if (Grids.size() >= 3)
      return;
    auto* G = new TDBGridEh(Form);
    G->SetParent(Form);
    G->SetBounds(8, 8 + Integer(Grids.size()) * 250, 420, 240);
    if (R() % 2) {
      for (const char* F : {"id", "s_group", "n_qty", "n_amount"})
        G->Columns()->Add()->SetFieldName(S(F));
    }
    G->SetDataSource(Source.get());
    Grids.push_back(G);
  }

  void SetFooters(TDBGridEh* G, bool On)
  {
    G->SumList()->SetActive(On);
    G->SetFooterRowCount(On ? 1 : 0);
    for (Integer I = 0; I < G->Columns()->Count(); ++I) {
      TColumnEh* C = G->Columns()->Columns(I);
      const bool Summed = C->FieldName() == S("n_qty") || C->FieldName() == S("n_amount");
      C->Footer()->SetValueType(On && Summed ? fvtSum : fvtNon);
    }
  }

  void SetGrouping(TDBGridEh* G, bool On)
  {
    if (!On) {
      G->DataGrouping()->SetActive(false);
      G->DataGrouping()->GroupLevels()->Clear();
      return;
    }
    TColumnEh* Group = nullptr;
    for (Integer I = 0; I < G->Columns()->Count() && !Group; ++I)
      if (G->Columns()->Columns(I)->FieldName() == S("s_group"))
        Group = G->Columns()->Columns(I);
    if (!Group || G->DataGrouping()->GroupLevels()->Count() > 0)
      return;
    auto* Level = static_cast<TDBGridEhDataGroupLevelEh*>(G->DataGrouping()->GroupLevels()->Add());
    Level->SetColumn(Group);
    G->DataGrouping()->SetDefaultStateExpanded(true);
    if (G->DataGrouping()->Footers()->Count() == 0)
      G->DataGrouping()->Footers()->Add()->SetVisible(true);
    G->DataGrouping()->SetActive(true);
  }

  void Paint()
  {
    for (TDBGridEh* G : Grids) {
      G->Invalidate();
      G->Repaint();
    }
    if (PivotGrid) {
      PivotGrid->Invalidate();
      PivotGrid->Repaint();
    }
    Application->ProcessMessages();
  }

  // The pivot over either table, or none: the quantities summed by group.
  // Built, its data cells must add up to the table's rows.
  void BuildPivot()
  {
    TMemTableEh* Over = R() % 4 == 0 ? nullptr : Tables[R() % 2].get();
    Pivot->SetDataSet(Over);
    if (!Over || !Over->Active())
      return;
    if (Pivot->PivotFields()->Count() == 0) {
      Pivot->PivotFields()->AddAllPivotFields(true);
      Pivot->PivotDataStructBeginUpdate();
      Pivot->RowFields()->Add(S("s_group"));
      TPivotFieldValueInfoEh* V = Pivot->ValueFieldDefs()->Add();
      V->SetPivotFieldName(S("n_qty"));
      V->SetSumFunction(svtSumEh);
      Pivot->PivotDataStructEndUpdate();
    }
    Pivot->LoadAndBuildPivotData();
    Application->ProcessMessages();
    const TRecount Rows = Recount(Over);
    if (!Rows.Counted)
      return;
    Int64 Cells = 0;
    for (Integer C = 0; C < PivotGrid->PivotArrayColCount(); ++C)
      for (Integer Row = 0; Row < PivotGrid->PivotArrayRowCount(); ++Row)
        if (TPivotCellEh* Cell = PivotGrid->PivotCell(C, Row); Cell->CelType() == sctDataEh && !Cell->Value.IsNull() &&
                                                                 !Cell->Value.IsEmpty())
          Cells += Cell->Value.AsInt64();
    if (Cells != Rows.Qty)
      OpFaults.push_back("pivot cells add up to " + std::to_string(Cells) + ", the rows to " +
                         std::to_string(Rows.Qty));
  }

  // The axis grid on the source or on none; on an open table it takes a row
  // a record, and its rows must hold the table's records, each once.
  void UseAxisGrid()
  {
    AxisGrid->SetDataSource(R() % 3 == 0 ? nullptr : Source.get());
    if (!AxisGrid->DataLink()->Active())
      return;
    TMemTableEh* T = Table();
    const TRecount Rows = Recount(T);
    if (!Rows.Counted || Rows.Ids.empty())
      return;
    AxisGrid->Arrange();
    AxisGrid->SetVisible(true);
    ScopeExit Hide([&] { AxisGrid->SetVisible(false); });
    AxisGrid->Repaint();
    Application->ProcessMessages();
    std::set<Integer> Held;
    TField* Id = T->FieldByName(S("id"));
    const Integer Old = AxisGrid->DataLink()->ActiveRecord();
    for (Integer Row = 0; Row < AxisGrid->DataLink()->RecordCount(); ++Row) {
      AxisGrid->DataLink()->SetActiveRecord(Row);
      Held.insert(Id->AsInteger());
    }
    AxisGrid->DataLink()->SetActiveRecord(Old);
    if (Held != Rows.Ids)
      OpFaults.push_back("the axis grid holds " + std::to_string(Held.size()) + " records, the table " +
                         std::to_string(Rows.Ids.size()) + " others");
  }

  void Do(unsigned Op)
  {
    TMemTableEh* T = Table();
    TDBGridEh* G = AnyGrid();
    switch (Op) {
    case 0:   // insert
      if (T && T->Active()) {
        T->Append();
        T->FieldByName(S("id"))->SetAsInteger(NextId++);
        T->FieldByName(S("s_group"))->SetAsString(S("Группа %1").arg(R() % 4));
        T->FieldByName(S("n_qty"))->SetAsInteger(Integer(R() % 1000) - 500);
        T->FieldByName(S("n_amount"))->SetAsFloat(Amount(R));
        T->Post();
      }
      break;
    case 1:   // edit and post
    case 2:   // edit and cancel
      if (T && T->Active() && !T->IsEmpty()) {
        T->MoveBy(Integer(R() % 7) - 3);
        T->Edit();
        T->FieldByName(R() % 2 ? S("n_qty") : S("n_amount"))->SetAsFloat(R() % 2 ? Amount(R) : double(R() % 100));
        if (Op == 1)
          T->Post();
        else
          T->Cancel();
      }
      break;
    case 3:   // delete
      if (T && T->Active() && !T->IsEmpty())
        T->Delete();
      break;
    case 4:   // filter
      if (T && T->Active()) {
        T->SetFilter(S("n_qty > %1").arg(Integer(R() % 1000) - 500));
        T->SetFilteredValue(R() % 2 != 0);
      }
      break;
    case 5:   // sort
      if (T && T->Active())
        T->SetSortOrder(R() % 3 == 0 ? String() : R() % 2 ? S("n_qty DESC") : S("s_group, id"));
      break;
    case 6:   // grouping on or off
      if (G)
        SetGrouping(G, R() % 2 != 0);
      break;
    case 7:   // hide or show a column
      if (G && G->Columns()->Count() > 0)
        G->Columns()->Columns(Integer(R() % G->Columns()->Count()))->SetVisible(R() % 2 != 0);
      break;
    case 8:   // move a column
      if (G && G->Columns()->Count() > 1)
        G->Columns()->Columns(Integer(R() % G->Columns()->Count()))->SetIndex(Integer(R() % G->Columns()->Count()));
      break;
    case 9:   // free a column
      if (G && G->Columns()->Count() > 0)
        delete G->Columns()->Columns(Integer(R() % G->Columns()->Count()));
      break;
    case 10:   // the columns made anew from the fields
      if (G)
        G->Columns()->RebuildColumns();
      break;
    case 11:   // switch the source
      switch (R() % 3) {
      case 0: Source->SetDataSet(nullptr); break;
      case 1: Source->SetDataSet(Tables[0].get()); break;
      default: Source->SetDataSet(Tables[1].get()); break;
      }
      break;
    case 12:   // type into a cell, then switch the source
    case 13:   // type into a cell, then post or leave it
      if (G && T && T->Active()) {
        G->SetFocus();
        Application->ProcessMessages();
        gui_test::Type(G, S("%1").arg(R() % 90 + 10));
        if (Op == 12)
          Source->SetDataSet(Tables[R() % 2].get());
        else
          gui_test::Key(G, R() % 2 ? Qt::Key_Return : Qt::Key_Escape, Qt::NoModifier,
                        R() % 2 ? QStringLiteral("\r") : QString());
      }
      break;
    case 14:   // paint
      Paint();
      break;
    case 15:   // scroll
      if (G) {
        G->SetFocus();
        gui_test::Key(G, R() % 2 ? Qt::Key_PageDown : Qt::Key_PageUp);
      }
      break;
    case 16:   // footers on or off
      if (G)
        SetFooters(G, R() % 3 != 0);
      break;
    case 17:   // the filter row: shown, a condition typed and applied
      if (G) {
        G->STFilter()->SetVisible(true);
        G->SetFocus();
        if (T && T->Active())
          T->First();
        gui_test::Key(G, Qt::Key_Up);
        gui_test::Key(G, Qt::Key_Up);
        Application->ProcessMessages();
        if (G->FilterEditMode()) {
          gui_test::Type(G->FilterEdit(), R() % 2 ? S("> %1").arg(R() % 400) : String());
          gui_test::Key(G->FilterEdit(), Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        }
      }
      break;
    case 18:   // free a grid, or add one
      if (G && R() % 2) {
        std::erase(Grids, G);
        delete G;
      } else {
        AddGrid();
      }
      break;
    case 19: {   // free a table, made anew later
      auto& Victim = Tables[R() % 2];
      Victim.reset();
      break;
    }
    case 20:
      for (auto& Slot : Tables)
        if (!Slot)
          Slot = NewTable(R, (NextId += 100));
      break;
    case 21:   // close or open the table
      if (T)
        T->SetActive(!T->Active());
      break;
    case 22:   // a column's property on whatever column is first
      if (G && G->Columns()->Count() > 0) {
        TColumnEh* C = G->Columns()->Columns(0);
        if (R() % 2)
          C->SetWidth(Integer(R() % 120) + 20);
        else
          C->SetVisible(!C->Visible());
      }
      break;
    case 24:
      BuildPivot();
      break;
    case 25:
      UseAxisGrid();
      break;
    case 26:   // the records emptied, or replaced by or added from the other table's
      if (T && T->Active()) {
        TMemTableEh* Other = Tables[0].get() == T ? Tables[1].get() : Tables[0].get();
        if (R() % 3 == 0 || !Other || !Other->Active())
          T->EmptyTable();
        else
          T->LoadFromDataSet(Other, -1, R() % 2 ? lmCopy : lmAppend, false);
      }
      break;
    default:
      Paint();
      break;
    }
  }

  // The grids show the rows of their dataset, the footers equal a recount of
  // them, nothing was reported.
  bool Check()
  {
    bool Ok = true;
    if (!Faults.empty()) {
      ADD_FAILURE() << "seed " << SeedNo << ": reported: " << Faults[0] << "\n" << Trail();
      return false;
    }
    if (!OpFaults.empty()) {
      ADD_FAILURE() << "seed " << SeedNo << ": " << OpFaults[0] << "\n" << Trail();
      return false;
    }
    TMemTableEh* T = Table();
    const bool Open = T && T->Active();
    const TRecount Rows = Recount(T);
    const std::set<Integer>& Ids = Rows.Ids;
    const double Amounts = Rows.Amounts;
    const Int64 Qty = Rows.Qty;
    if (std::getenv("VELMORA_GRID_OPS_TRACE")) {
      std::fprintf(stderr, "  rows %lld %g (%d) state %d table %p;", static_cast<long long>(Qty), Amounts,
                   Open ? T->RecordCount() : -1, Open ? int(T->State()) : -1, static_cast<void*>(T));
      for (TDBGridEh* G : Grids) {
        std::fprintf(stderr, " [%s", G->SumList()->Active() ? "on" : "off");
        for (Integer I = 0; I < G->Columns()->Count(); ++I)
          if (G->Columns()->Columns(I)->Footer()->ValueType() == fvtSum)
            std::fprintf(stderr, " %s=%s", qPrintable(G->Columns()->Columns(I)->FieldName()),
                         qPrintable(VarToStr(G->Columns()->Columns(I)->Footer()->SumValue())));
        std::fprintf(stderr, "]");
      }
      std::fprintf(stderr, "\n");
    }
    for (TDBGridEh* G : Grids) {
      if (!Open || T->State() != dsBrowse)
        continue;
      if (G->SumList()->Active() && !G->DataGrouping()->Active())
        for (Integer I = 0; I < G->Columns()->Count(); ++I) {
          TColumnEh* C = G->Columns()->Columns(I);
          if (C->Footer()->ValueType() != fvtSum)
            continue;
          const Variant V = C->Footer()->SumValue();
          if (C->FieldName() == S("n_qty") && V.AsInt64() != Qty) {
            ADD_FAILURE() << "seed " << SeedNo << ": qty footer " << V.AsInt64() << " rows " << Qty << " ("
                          << T->RecordCount() << " rows, filter '" << T->Filter().toStdString() << "' "
                          << T->Filtered() << ", grid " << (std::find(Grids.begin(), Grids.end(), G) - Grids.begin())
                          << " of " << Grids.size() << ")\n" << Trail();
            Ok = false;
          }
          const double A = V.AsDouble();
          if (C->FieldName() == S("n_amount") && !(std::isnan(Amounts) ? std::isnan(A) : A == Amounts)) {
            ADD_FAILURE() << "seed " << SeedNo << ": amount footer " << A << " rows " << Amounts << "\n" << Trail();
            Ok = false;
          }
        }
    }
    if (!Ok)
      return false;
    // Every few steps the grids are painted and their rows read off the paint.
    if (++Steps % 8 != 0)
      return true;
    for (TDBGridEh* G : Grids) {
      std::set<Integer> Shown;
      G->OnDrawColumnCell = [&](TObject*, const TRect&, Integer, TColumnEh* Column, TGridDrawState) {
        if (Column->FieldName() == S("id") && Column->Field())
          Shown.insert(Column->Field()->AsInteger());
      };
      G->Invalidate();
      G->Repaint();
      Application->ProcessMessages();
      G->OnDrawColumnCell = nullptr;
      for (Integer Id : Shown)
        if (!Ids.count(Id) && Open && T->State() == dsBrowse) {
          ADD_FAILURE() << "seed " << SeedNo << ": a grid shows id " << Id << " the dataset does not hold\n" << Trail();
          return false;
        }
      if (!Open && !Shown.empty()) {
        ADD_FAILURE() << "seed " << SeedNo << ": a grid shows rows with no open dataset\n" << Trail();
        return false;
      }
    }
    return Faults.empty();
  }

  std::mt19937 R;
  unsigned SeedNo;
  unsigned Ops;
  Integer NextId = 5000;
  Integer Steps = 0;
  TItemsForm* Form = nullptr;
  std::unique_ptr<TDataSource> Source;
  std::unique_ptr<TMemTableEh> Tables[2];
  std::vector<TDBGridEh*> Grids;
  std::unique_ptr<TPivotDataSourceEh> Pivot;
  TPivotGridEh* PivotGrid = nullptr;
  axisgrid_test::TOneRowAxisGridEh* AxisGrid = nullptr;
  std::vector<std::string> OpFaults;
  std::ostringstream Log;
};

class DBGridEhRandomOpsTest : public gui_test::GuiTest {};

TEST_F(DBGridEhRandomOpsTest, GridsSurviveAndStayTrueThroughRandomOperations)
{
  const char* Env = std::getenv("VELMORA_GRID_OPS_SECONDS");
  const qint64 Budget = (Env && *Env ? std::atoll(Env) : 0) * 1000;
  QElapsedTimer Clock;
  Clock.start();
  Integer Ran = 0;
  Integer Ops = 0;
  // The seeds that once failed run whatever the time; new ones while it lasts.
  const auto RunSeed = [&](TSeed Seed) {
    SCOPED_TRACE(testing::Message() << "seed " << Seed.No << " of " << Seed.Ops << " operations");
    TRandomRun Run(Seed);
    Run.Start();
    bool Ok = true;
    for (Integer I = 0; I < OpsPerSeed && Ok; ++I, ++Ops)
      Ok = Run.Step(I);
    ++Ran;
    return Ok;
  };
  bool Ok = true;
  std::string Seeds;
  for (const TSeed& Seed : RegressionSeeds) {
    Ok = RunSeed(Seed) && Ok;
    Seeds += std::to_string(Seed.No) + "/" + std::to_string(Seed.Ops) + " ";
  }
  // New seeds run with every operation, the pivot's and the axis grid's too.
  const char* First = std::getenv("VELMORA_GRID_OPS_FIRST_SEED");
  const unsigned FirstNew = First && *First ? unsigned(std::atoll(First)) : 1000;
  unsigned Seed = FirstNew;
  for (; Ok && Clock.elapsed() < Budget; ++Seed)
    Ok = RunSeed({Seed, AllOps});
  if (Seed != FirstNew)
    Seeds += std::to_string(FirstNew) + "-" + std::to_string(Seed - 1) + "/" + std::to_string(AllOps);
  std::printf("random grid operations: %d seeds (%s), %d operations in %.1f s (budget %lld s)\n", int(Ran),
              Seeds.c_str(), int(Ops), double(Clock.elapsed()) / 1000, static_cast<long long>(Budget / 1000));
}

// A grid's default column moved moves its field in the table's list; a
// record being edited or inserted keeps every value in its own field, in the
// edit and once posted (a random run read a group's name as an id).
TEST_F(DBGridEhRandomOpsTest, AFieldMovedUnderAnEditKeepsEveryValueInItsField)
{
  for (const bool Inserting : {false, true}) {
    SCOPED_TRACE(Inserting ? "inserting" : "editing");
    std::mt19937 R(5);
    auto T = NewTable(R, 1);
    T->Append();
    T->FieldByName(S("id"))->SetAsInteger(900);
    T->FieldByName(S("s_group"))->SetAsString(S("Группа 9"));
    T->Post();
    TDataSource Source(nullptr);
    Source.SetDataSet(T.get());
    auto* Form = new TItemsForm(Application, 0);
    auto* G = new TDBGridEh(Form);
    G->SetParent(Form);
    G->SetDataSource(&Source);
    Form->Show();
    Application->ProcessMessages();
    if (Inserting) {
      T->Append();
      T->FieldByName(S("id"))->SetAsInteger(901);
      T->FieldByName(S("s_group"))->SetAsString(S("Группа 8"));
    } else {
      ASSERT_TRUE(T->Locate(S("id"), Variant(900), {}));
      T->Edit();
    }
    T->FieldByName(S("n_qty"))->SetAsInteger(5);
    G->Columns()->Columns(1)->SetIndex(0);
    G->Columns()->Columns(3)->SetIndex(1);
    ASSERT_EQ(T->Fields()->Fields(0)->FieldName(), S("s_group")) << "the field moved with its column";
    const Integer Id = Inserting ? 901 : 900;
    const String Group = S(Inserting ? "Группа 8" : "Группа 9");
    EXPECT_EQ(T->FieldByName(S("id"))->AsVariant().AsInt64(), Id);
    EXPECT_EQ(T->FieldByName(S("s_group"))->AsString(), Group);
    EXPECT_EQ(T->FieldByName(S("n_qty"))->AsInteger(), 5);
    T->Post();
    ASSERT_TRUE(T->Locate(S("id"), Variant(Id), {}));
    EXPECT_EQ(T->FieldByName(S("s_group"))->AsString(), Group);
    EXPECT_EQ(T->FieldByName(S("n_qty"))->AsInteger(), 5);
    Source.SetDataSet(nullptr);
    delete Form;
  }
}

// Keys typed into a grid whose every column is hidden reach no cell, and
// the Enter after them writes nothing: the record keeps its value, nothing
// is refused (a random run had the hidden editor write a cell's text back,
// "Infinity", which the float refused).
TEST_F(DBGridEhRandomOpsTest, KeysTypedWithEveryColumnHiddenWriteNothing)
{
  for (const double Value : {HUGE_VAL, 2.5}) {
    SCOPED_TRACE(testing::Message() << "value " << Value);
    std::mt19937 R(5);
    auto T = NewTable(R, 1);
    T->Append();
    T->FieldByName(S("id"))->SetAsInteger(900);
    T->FieldByName(S("n_amount"))->SetAsFloat(Value);
    T->Post();
    TDataSource Source(nullptr);
    Source.SetDataSet(T.get());
    auto* Form = new TItemsForm(Application, 0);
    Form->SetBounds(0, 0, 500, 400);
    auto* G = new TDBGridEh(Form);
    G->SetParent(Form);
    G->SetBounds(8, 8, 480, 360);
    G->Columns()->Add()->SetFieldName(S("n_amount"));
    G->SetDataSource(&Source);
    std::vector<String> Faults;
    Application->OnException = [&](TObject*, Exception& E) { Faults.push_back(E.Message()); };
    Form->Show();
    Application->ProcessMessages();
    // The cell edited once, so that the editor is made.
    G->SetFocus();
    gui_test::Type(G, S("34"));
    gui_test::Key(G, Qt::Key_Escape);
    gui_test::Key(G, Qt::Key_Escape);
    G->Columns()->Columns(0)->SetVisible(false);
    ASSERT_TRUE(T->Locate(S("id"), Variant(900), {}));
    G->SetFocus();
    Application->ProcessMessages();
    gui_test::Type(G, S("57"));
    gui_test::Key(G, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    Application->ProcessMessages();
    EXPECT_TRUE(Faults.empty()) << (Faults.empty() ? std::string() : Faults[0].toStdString());
    if (T->State() == dsEdit)
      T->Post();
    ASSERT_TRUE(T->Locate(S("id"), Variant(900), {}));
    EXPECT_EQ(T->FieldByName(S("n_amount"))->AsFloat(), Value);
    Application->OnException = nullptr;
    Source.SetDataSet(nullptr);
    delete Form;
  }
}

} // namespace random_ops_test
