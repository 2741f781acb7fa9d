// DBGridEhRandomOpsTest.cpp: the grid library under seeded random sequences
// of what users and programs do to grids over memory tables (edits, posts,
// cancels, filters, sorting, grouping, footers, the filter row, the cell
// editor, columns hidden, moved and freed, sources switched, grids and tables
// freed, a pivot grid built over either table, a plain axis grid a row a
// record on the same source), each step checked: the grids show the
// dataset's rows, the footers and the pivot's cells equal a recount of the
// rows, nothing is reported, the toolkit warns of nothing. Seeds of the last kind also run over a table of
// the test server, read by an ADO query and by a memory table through a data
// driver, both writing to it, while another user changes its rows; each step
// the server's rows equal what the writes reported, and a dataset read since
// the last write of anyone else shows exactly them. Seeds of the events kind
// also run operations inside the events of the grids, the pivot and the
// memory tables (the sender, its column or its dataset freed, grouping
// toggled, the source switched, a post, a cancel), with inexact amounts,
// and check every sum and average, under the columns and in each group,
// against an exact recount; an error that is no refusal fails them. The
// suite runs the
// seeds of the list (each that ever failed stays there), then new seeds for
// VELMORA_GRID_OPS_SECONDS (none by default; scripts/fuzz.sh grid_ops) from
// VELMORA_GRID_OPS_FIRST_SEED (1000); what ran and its time are printed.
// VELMORA_GRID_OPS_ONLY=seed[/kind] runs that seed alone.
#include "gridlib/dbgrid/DBGridEh.h"

#include "gridlib/memtable/DataDriverEh.h"
#include "gridlib/memtable/MemTableEh.h"
#include "gridlib/pivot/PivotGridsEh.h"
#include "gridlib/pivot/PivotGridsEhGrid.h"
#include "tests/gridlib/axisgrid/OneRowAxisGrid.h"
#include "platform/rtl/HeldObjects.h"
#include "tests/gridlib/dbgrid/DBGridTestSupport.h"
#include "tests/platform/gui/GuiTestSupport.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <any>
#include <array>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <typeindex>
#include <vector>

using namespace dbgrid_test;

// Named: the sources of the folder are compiled together.
namespace random_ops_test {

// The operations a seed draws from: the first 24 over the data grids, then
// the pivot's, the axis grid's, the table's records replaced wholesale, and
// over the server's table another user's change and a read again. Each seed
// that once failed keeps the number it ran with, so that it runs the same
// sequence again.
constexpr unsigned GridOps = 24;
constexpr unsigned PivotOps = 25;
constexpr unsigned AxisOps = 26;
constexpr unsigned AllOps = 27;
constexpr unsigned ServerOps = 29;
// Every operation, some run inside an event of a grid or a table, with
// inexact amounts and totals by group and on average.
constexpr unsigned EventOps = 30;
// The same, the handlers set on every event the grid, its columns, its group
// levels and the memory tables register, and deleting outright the sender,
// its column, its grid, another grid or the form.
constexpr unsigned EveryEventOps = 31;
struct TSeed {
  unsigned No;
  unsigned Ops;
};
// Seeds that once failed, and the first few.
const TSeed RegressionSeeds[] = {{1, GridOps},  {2, GridOps},  {3, GridOps},  {21, GridOps},   {22, GridOps},
                                 {23, GridOps}, {24, GridOps}, {25, GridOps}, {26, GridOps},   {31, GridOps},
                                 {32, GridOps}, {1007, GridOps}, {2007, PivotOps}, {3092, AxisOps}, {1, AxisOps},
                                 {2, AxisOps}, {3, AxisOps}, {3159, AxisOps}, {3292, AxisOps}, {1, AllOps},
                                 {2, AllOps}, {3, AllOps}, {20280, AllOps}, {40759, AllOps}, {1, ServerOps},
                                 {2, ServerOps}, {3, ServerOps}, {200000, ServerOps}, {200007, ServerOps},
                                 {200069, ServerOps}, {200161, ServerOps}, {1, EventOps}, {2, EventOps},
                                 {3, EventOps}, {9, EventOps}, {10, EventOps}, {12, EventOps}, {14, EventOps},
                                 {18, EventOps}, {23, EventOps}, {36, EventOps}, {38, EventOps}, {44, EventOps},
                                 {5002, EventOps}, {6004, EventOps}, {6023, EventOps}, {6030, EventOps},
                                 {6085, EventOps}, {7168, EventOps}, {7266, EventOps},
                                 {7474, EventOps}, {30012, EventOps}, {30105, EventOps}, {40071, EventOps},
                                 {30095, EveryEventOps}, {51004, EveryEventOps}, {30104, EveryEventOps},
                                 {30206, EveryEventOps}, {30208, EveryEventOps}, {30249, EveryEventOps}};
constexpr Integer OpsPerSeed = 300;

// Amounts are quarters, NaN or an infinity; with Inexact also tenths, thirds
// and values near the ends of the range, whose float sums depend on the
// order of the rows: a footer is then checked against an exact sum within
// the error of adding the rows in some order.
double Amount(std::mt19937& R, bool Inexact = false)
{
  switch (R() % (Inexact ? 22 : 16)) {
  case 0: return std::nan("");
  case 1: return HUGE_VAL;
  case 2: return -HUGE_VAL;
  case 16: return double(Integer(R() % 2000) - 1000) / 10;
  case 17: return double(Integer(R() % 90) - 45) / 3;
  case 18: return R() % 2 ? 1e300 : -1e300;
  case 19: return double(Integer(R() % 200) - 100) * 1e-300;
  case 20: return 0.1 + double(R() % 7) * 0.2;
  case 21: return double(Integer(R() % 1000000) - 500000) / 7 * 1e10;
  default: return double(Integer(R() % 400) - 200) / 4;
  }
}

// The exact sum of doubles, as an exact decimal-free expansion of
// non-overlapping parts (Shewchuk), rounded once at the end.
class TExactSum {
public:
  void Add(double X)
  {
    if (!std::isfinite(X)) {
      NonFinite += X;
      return;
    }
    SumOfMagnitudes += std::fabs(X);
    std::size_t I = 0;
    for (double Y : Parts) {
      if (std::fabs(X) < std::fabs(Y))
        std::swap(X, Y);
      const double Hi = X + Y;
      const double Lo = Y - (Hi - X);
      if (Lo != 0)
        Parts[I++] = Lo;
      X = Hi;
    }
    Parts.resize(I);
    Parts.push_back(X);
  }
  double Value() const
  {
    if (NonFinite != 0 || std::isnan(NonFinite))
      return NonFinite;
    long double V = 0;
    for (double P : Parts)
      V += P;
    return double(V);
  }
  // How far a sum of N of these values in any order may be from Value().
  double Slack(std::size_t N) const { return double(N + 1) * 2.3e-16 * SumOfMagnitudes; }
private:
  std::vector<double> Parts;
  double NonFinite = 0;
  double SumOfMagnitudes = 0;
};

bool CloseEnough(double Shown, const TExactSum& Exact, std::size_t N, double Divisor = 1)
{
  const double Want = Exact.Value() / Divisor;
  if (std::isnan(Want) || std::isnan(Shown))
    return std::isnan(Want) && std::isnan(Shown);
  if (std::isinf(Want) || std::isinf(Shown))
    return Want == Shown;
  return std::fabs(Shown - Want) <= Exact.Slack(N) / Divisor;
}

std::unique_ptr<TMemTableEh> NewTable(std::mt19937& R, Integer FirstId, bool Inexact = false)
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
    T->FieldByName(S("n_amount"))->SetAsFloat(Amount(R, Inexact));
    T->Post();
  }
  T->First();
  return T;
}

// A row of the server's table as text, "<null>" for none: the group, the
// quantity, the amount (NaN and the infinities by name).
using TRowValues = std::array<std::string, 3>;
using TServerRows = std::map<Integer, TRowValues>;
constexpr Integer NoId = INT_MIN;

std::string AmountText(double V)
{
  if (std::isnan(V))
    return "NaN";
  if (std::isinf(V))
    return V > 0 ? "Infinity" : "-Infinity";
  char Text[32];
  std::snprintf(Text, sizeof Text, "%.17g", V);
  return Text;
}

Integer IdOf(TDataSet* D)
{
  TField* F = D->FieldByName(S("id"));
  return F->IsNull() ? NoId : F->AsInteger();
}

TRowValues ValuesOf(TDataSet* D)
{
  TField* Group = D->FieldByName(S("s_group"));
  TField* Qty = D->FieldByName(S("n_qty"));
  TField* Amount = D->FieldByName(S("n_amount"));
  return {Group->IsNull() ? "<null>" : Group->AsString().toStdString(),
          Qty->IsNull() ? "<null>" : std::to_string(Qty->AsInteger()),
          Amount->IsNull() ? "<null>" : AmountText(Amount->AsFloat())};
}

std::string RowText(Integer Id, const TRowValues& V)
{
  return "id " + std::to_string(Id) + " (" + V[0] + ", " + V[1] + ", " + V[2] + ")";
}

// What the rows of a dataset hold, read through it as a user sees them
// (filter and all); nothing while it is closed or edited.
struct TTotals {
  Int64 Qty = 0;
  std::size_t QtyCount = 0;   // rows with a quantity
  TExactSum Amount;
  std::size_t AmountCount = 0;
};
struct TRecount {
  bool Counted = false;
  bool Whole = false;   // no filter of any kind: every row of the data
  std::set<Integer> Ids;
  Int64 Qty = 0;
  double Amounts = 0;
  TTotals All;
  std::map<String, TTotals> Groups;   // by the group's text; "" for none
  TServerRows Rows;
  std::vector<Integer> Twice;
};

TRecount Recount(TDataSet* T)
{
  TRecount R;
  if (!T || !T->Active() || T->State() != dsBrowse)
    return R;
  R.Counted = true;
  // A grid's filter row filters a memory table through its extra filters.
  auto* Memory = dynamic_cast<TMemTableEh*>(T);
  R.Whole = !T->Filtered() && !T->HasExtraRecordFilter() &&
            !(Memory && Memory->ExtraFilters()->ActiveFilterCount() > 0);
  const TBookmark At = T->IsEmpty() ? TBookmark() : T->GetBookmark();
  T->DisableControls();
  for (T->First(); !T->Eof(); T->Next()) {
    const Integer Id = IdOf(T);
    R.Ids.insert(Id);
    R.Qty += T->FieldByName(S("n_qty"))->AsInteger();
    R.Amounts += T->FieldByName(S("n_amount"))->AsFloat();
    TField* Qty = T->FieldByName(S("n_qty"));
    TField* Amount = T->FieldByName(S("n_amount"));
    TField* Group = T->FieldByName(S("s_group"));
    for (TTotals* Totals : {&R.All, &R.Groups[Group->IsNull() ? String() : Group->AsString()]}) {
      if (!Qty->IsNull()) {
        Totals->Qty += Qty->AsInteger();
        ++Totals->QtyCount;
      }
      if (!Amount->IsNull()) {
        Totals->Amount.Add(Amount->AsFloat());
        ++Totals->AmountCount;
      }
    }
    if (!R.Rows.emplace(Id, ValuesOf(T)).second)
      R.Twice.push_back(Id);
  }
  if (!At.isEmpty() && (Memory ? Memory->BookmarkInVisibleView(At) : T->BookmarkValid(At)))
    T->GotoBookmark(At);
  T->EnableControls();
  return R;
}

// A handler of a registered event, of whatever type: it runs Act with the
// first object among its arguments (the sender) and the first column.
using TEventAct = std::function<void(TObject* Sender, TColumnEh* Column)>;
template <class T>
TObject* ObjectArg(const T& Value)
{
  using P = std::remove_cv_t<std::remove_pointer_t<T>>;
  if constexpr (std::is_pointer_v<T> && std::is_class_v<P> && std::is_convertible_v<P*, const TObject*>)
    return const_cast<TObject*>(static_cast<const TObject*>(Value));
  else
    return nullptr;
}
template <class F>
struct THandlerOf;
template <class R, class... A>
struct THandlerOf<std::function<R(A...)>> {
  static std::any Make(TEventAct Act)
  {
    return std::function<R(A...)>([Act](A... Args) -> R {
      TObject* Sender = nullptr;
      TColumnEh* Column = nullptr;
      ((Sender = Sender ? Sender : ObjectArg(Args)), ...);
      ((Column = Column ? Column : dynamic_cast<TColumnEh*>(ObjectArg(Args))), ...);
      Act(Sender, Column);
      if constexpr (!std::is_void_v<R>)
        return R{};
    });
  }
};
template <class... F>
std::map<std::type_index, std::any (*)(TEventAct)> HandlerMakers()
{
  return {{std::type_index(typeid(F)), &THandlerOf<F>::Make}...};
}
// The types of the events below; an event of a type not here fails the run.
const auto Makers = HandlerMakers<
  TAxisBarNotifyEventEh, TButtonClickEventEh, TButtonDownEventEh, TColumnEhGetHideDuplicatesValueEvent,
  TContextPopupEvent, TDBGridEhAdvDrawColumnDataEvent, TDBGridEhBuildIndicatorTitleMenu,
  TDBGridEhCellClickEvent, TDBGridEhCheckButtonEvent, TDBGridEhCheckRowHaveDetailPanelEvent,
  TDBGridEhColumnGroupGetKeyValueEvent, TDBGridEhColumnMovedEvent, TDBGridEhDataGroupGetFooterParamsEvent,
  TDBGridEhDataGroupGetGroupRowTextEvent, TDBGridEhDataGroupGetKeyValueAsTextEvent,
  TDBGridEhDataGroupGetRowParamsEvent, TDBGridEhDataHintShowEvent, TDBGridEhDrawFooterCellEvent,
  TDBGridEhDrawTitleCellEvent, TDBGridEhDropDownBoxCheckTitleEhBtnEvent, TDBGridEhDropDownBoxDrawColumnEhCellEvent,
  TDBGridEhDropDownBoxGetCellEhParamsEvent, TDBGridEhDropDownBoxTitleEhClickEvent, TDBGridEhGetBtnParamsEvent,
  TDBGridEhGetFooterParamsEvent, TDBGridEhGetTitleParamsEvent, TDBGridEhHintShowPauseEvent,
  TDBGridEhRowDetailPanelHideEvent, TDBGridEhRowDetailPanelShowEvent, TDBGridSelectedRowsItemChangedEh,
  TDataSetErrorEvent, TDataSetNotifyEvent, TDragDropEvent, TDragOverEvent, TDBGridEhDrawColumnCellEvent,
  TEditControlCloseDropDownFormEventEh, TEditControlShowDropDownFormEventEh, TEndDragEvent, TFilterRecordEvent,
  TGestureEvent, TGetColCellParamsEventEh, TGetDBGridEhRowHeightEvent, TGridDataGroupFooterItemAggregateValueEvent,
  TGridDataGroupFooterItemFinalizeValueEvent, TGridDataGroupFooterItemToDisplayTextEvent, TGridEhCellMouseEvent,
  TGridMoveRecordsEventEh, TKeyEvent, TKeyPressEvent, TMemTableChangeFieldValueEventEh, TMouseEvent,
  TMouseMoveEvent, TMouseWheelEvent, TMouseWheelUpDownEvent, TNotInListEventEh, TNotifyEvent,
  TOnCheckDrawRequiredStateEventEh, TRecordsViewTreeNodeExpandedEventEh, TRecordsViewTreeNodeExpandingEventEh,
  TDBGridEhDropDownBoxDBGridSimpleTextApplyFilterEh, TStartDragEvent, TTitleEhBtnClickEvent, TUDClickEvent,
  std::function<void(TCustomDBGridEh*, TColumnEh*, TStrings*, bool&)>,
  std::function<void(TCustomDBGridEh*, TNavigateBtnEh, bool&)>, TDBAxisGridCloseDropDownFormEventEh,
  TDBAxisGridShowDropDownFormEventEh, TColCellUpdateDataEventEh, TDBGridEhDataGroupGetKeyValueEvent,
  TDBGridEhDrawDataCellEvent, TDBGridEhFillSTFilterListValuesEvent, TDBGridEhIndicatorTitleMouseDownEvent>();

// Every event the classes a run arms register, read from their
// registrations: the grid's (its control's, its titles', its group rows'
// and footers' included), its columns', its group levels' and the memory
// tables'.
enum TEventOwner { OfGrid, OfColumn, OfLevel, OfTable };
std::vector<std::pair<TEventOwner, const TPropInfo*>> RegisteredEvents()
{
  RegisterDBGridEhClasses();
  RegisterMemTableClasses();
  std::vector<std::pair<TEventOwner, const TPropInfo*>> Out;
  const std::pair<TEventOwner, TClass> Classes[] = {{OfGrid, TDBGridEh::StaticClass()},
                                                    {OfColumn, TColumnEh::StaticClass()},
                                                    {OfLevel, TDBGridEhDataGroupLevelEh::StaticClass()},
                                                    {OfTable, TMemTableEh::StaticClass()}};
  for (const auto& [Owner, Class] : Classes)
    for (const TPropInfo* P : Class->Properties())
      if (P->Kind == TPropKind::Event)
        Out.push_back({Owner, P});
  return Out;
}

class TRandomRun {
public:
  TRandomRun(TSeed Seed) : R(Seed.No), SeedNo(Seed.No), Ops(Seed.Ops) {}
  ~TRandomRun()
  {
    Source->SetDataSet(nullptr);
    delete Form;
    Pivot.reset();
    Driven.reset();
    Driver.reset();
    Provider.reset();
    Query.reset();
    Db.reset();
    if (Other)
      Other->Exec("drop table if exists ro_item");
    Application->OnException = nullptr;
    qInstallMessageHandler(PreviousHandler);
    Running = nullptr;
  }

  void Start()
  {
    // A warning of the toolkit (a window painted inside its own paint, a
    // painter left open) is a fault of the run like an error reported.
    Running = this;
    PreviousHandler = qInstallMessageHandler([](QtMsgType Type, const QMessageLogContext& Context, const QString& Text) {
      if (Running && Type != QtDebugMsg && Type != QtInfoMsg)
        Running->OpFaults.push_back("the toolkit warned: " + Text.toStdString());
      if (PreviousHandler)
        PreviousHandler(Type, Context, Text);
    });
    Application->OnException = [this](TObject*, Exception& E) {
      // Over the server a grid's post may be refused (a key taken, a row
      // another user changed); what the refusal left is checked against
      // the server.
      if ((Ops > AllOps && (dynamic_cast<EDatabaseError*>(&E) || dynamic_cast<EOleException*>(&E))) ||
          (Events() && IsRefusal(E)))
        Refusals.push_back(E.Message().toStdString());
      else
        Faults.push_back(E.Message().toStdString());
    };
    Source = std::make_unique<TDataSource>(nullptr);
    Tables[0] = NewTable(R, 1, Events());
    Tables[1] = NewTable(R, 1001, Events());
    if (Ops > AllOps)
      StartServer();
    Source->SetDataSet(Tables[0].get());
    if (Ops > GridOps)
      Pivot = std::make_unique<TPivotDataSourceEh>(nullptr);
    MakeForm();
  }

  // The window, a grid, the pivot grid and the axis grid on it.
  void MakeForm()
  {
    Form = new TItemsForm(Application, 0);
    Form->SetBounds(0, 0, 760, 760);
    AddGrid();
    if (Ops > GridOps) {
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
      "refill", "other-user", "read-again", "in-event"};
    unsigned Op = R() % std::min(Ops, EventOps);
    Log << No << ":" << Names[Op] << " ";
    if (std::getenv("VELMORA_GRID_OPS_TRACE"))
      std::fprintf(stderr, "%d:%s\n", int(No), Names[Op]);
    {
      // A step runs as the program's code does, inside an event of its
      // window: what the handlers free waits for the step to end.
      TLibraryCall Call;
      try {
        if (Op == EventOps - 1) {
          // A handler armed for one operation, mostly one whose events run it.
          const std::vector<unsigned> Runs = Arm();
          Op = R() % 4 == 0 || Runs.empty() ? R() % (EventOps - 1) : Runs[R() % Runs.size()];
          Log << "+" << Names[Op] << " ";
        }
        Do(Op);
      } catch (const Exception& E) {
        Raised(E);
      }
      try {
        // What takes the grids' rows away (grouping, a source switched, a
        // table freed, closed or opened) is painted at once, before
        // anything else lays the rows out again.
        if (Op == 6 || Op == 11 || Op == 19 || Op == 21 || Op == 26)
          Paint();
      } catch (const Exception& E) {
        Raised(E);
      }
      Disarm();
    }
    // The form a handler deleted, and all on it, made again.
    if (!Form)
      MakeForm();
    return Check();
  }

  // A refusal the dataset or a field states (a key, no record, a value the
  // field cannot hold, a closed dataset) is an answer; any other error (an
  // index out of range, a state that cannot be) is a fault.
  void Raised(const Exception& E)
  {
    Log << "(refused: " << E.Message().toStdString() << ") ";
    if (!IsRefusal(E))
      OpFaults.push_back(std::string("raised ") + typeid(E).name() + ": " + E.Message().toStdString());
    if (TDataSet* D = Source->DataSet(); D && (D->State() == dsEdit || D->State() == dsInsert))
      D->Cancel();
  }
  static bool IsRefusal(const Exception& E)
  {
    return dynamic_cast<const EDatabaseError*>(&E) || dynamic_cast<const EOleException*>(&E) ||
           dynamic_cast<const EAbort*>(&E) || dynamic_cast<const EConvertError*>(&E) ||
           dynamic_cast<const ERangeError*>(&E);
  }

  std::string Trail() const { return Log.str(); }
  std::vector<std::string> Faults;

private:
  bool Events() const { return Ops >= EventOps; }
  TDataSet* Table() const { return Source->DataSet(); }

  // ---- operations inside the events of the grids and the tables

  // A handler for one of the events, set for one step: the first time its
  // event runs it does one thing to what the event holds. Answers the
  // operations that run the event.
  std::vector<unsigned> Arm()
  {
    static const char* const EventNames[] = {
      "grid cell params", "column cell params", "draw column cell", "footer params", "draw footer cell",
      "column update data", "col enter", "group footer params", "group footer value", "key down",
      "axis top left", "pivot draw cell", "pivot cell moved", "after post", "after scroll", "before post",
      "after cancel", "after delete", "after insert", "registered"};
    static const char* const ActionNames[] = {
      "free the sender", "free its column", "free its dataset", "toggle grouping", "switch the source", "post",
      "cancel", "delete the sender", "delete its column", "delete its grid", "delete another grid",
      "delete the form"};
    const bool Every = Ops >= EveryEventOps;
    const unsigned Event = R() % (Every ? 20 : 19);
    const unsigned Action = R() % (Every ? 12 : 7);
    // paint, type and post, scroll, group, insert, edit, cancel, delete, pivot, axis
    static const std::vector<unsigned> Runs[] = {
      {14, 23}, {14, 23}, {14, 23}, {14, 16}, {14, 16}, {13}, {13, 15}, {6, 14}, {6, 0, 1},
      {13, 15, 17}, {25, 15}, {24, 14}, {24}, {0, 1, 13}, {1, 2, 3, 15}, {0, 1}, {2}, {3}, {0},
      {14, 23, 13, 15, 0, 1, 2, 6, 16}};
    Log << "(" << EventNames[Event] << ": " << ActionNames[Action];
    if (Event < 19)
      Log << ") ";
    Armed = true;
    TDBGridEh* G = AnyGrid();
    TColumnEh* Column = G && G->Columns()->Count() > 0 ? G->Columns()->Columns(Integer(R() % G->Columns()->Count())) : nullptr;
    const auto Hold = [this](auto* Obj, auto Clear) {
      using T = std::remove_pointer_t<decltype(Obj)>;
      auto H = std::make_shared<THeld<T>>(Obj);
      Disarms.push_back([H, Clear] {
        if (!H->Gone())
          Clear(H->Get());
      });
    };
    const auto Once = [this] {
      if (!Armed)
        return false;
      Armed = false;
      return true;
    };
    switch (Event) {
    case 0:
      if (!G)
        return {};
      G->OnGetCellParams = [=, this](TObject*, TColumnEh* C, TFont*, TColor&, TGridDrawState) {
        if (Once())
          Act(Action, G, C, nullptr, true);
      };
      Hold(G, [](TDBGridEh* X) { X->OnGetCellParams = nullptr; });
      break;
    case 1:
      if (!Column)
        return {};
      Column->OnGetCellParams = [=, this](TObject*, TColumnEh* C, TFont*, TColor&, TGridDrawState) {
        if (Once())
          Act(Action, G, C, nullptr, true, C);
      };
      Hold(Column, [](TColumnEh* X) { X->OnGetCellParams = nullptr; });
      break;
    case 2:
      if (!G)
        return {};
      G->OnDrawColumnCell = [=, this](TObject*, const TRect&, Integer, TColumnEh* C, TGridDrawState) {
        if (Once())
          Act(Action, G, C, nullptr, true);
      };
      Hold(G, [](TDBGridEh* X) { X->OnDrawColumnCell = nullptr; });
      break;
    case 3:
      if (!G)
        return {};
      G->OnGetFooterParams = [=, this](TObject*, Integer, Integer, TColumnEh* C, TFont*, TColor&, TAlignment&,
                                 TGridDrawState, String&) {
        if (Once())
          Act(Action, G, C, nullptr, true);
      };
      Hold(G, [](TDBGridEh* X) { X->OnGetFooterParams = nullptr; });
      break;
    case 4:
      if (!G)
        return {};
      G->OnDrawFooterCell = [=, this](TObject*, Integer, Integer, TColumnEh* C, const TRect&, TGridDrawState) {
        if (Once())
          Act(Action, G, C, nullptr, true);
      };
      Hold(G, [](TDBGridEh* X) { X->OnDrawFooterCell = nullptr; });
      break;
    case 5:
      if (!Column)
        return {};
      Column->OnUpdateData = [=, this](TAxisBarEh* Bar, String&, Variant&, bool&, bool&) {
        if (Once())
          Act(Action, G, static_cast<TColumnEh*>(Bar), nullptr, true, Bar);
      };
      Hold(Column, [](TColumnEh* X) { X->OnUpdateData = nullptr; });
      // The keys typed next go to its cell.
      if (Column->Visible())
        G->SetSelectedIndex(Column->Index());
      break;
    case 6:
      if (!G)
        return {};
      G->OnColEnter = [=, this](TObject*) {
        if (Once())
          Act(Action, G, G->Columns()->Count() > 0 ? G->Columns()->Columns(0) : nullptr, nullptr, false);
      };
      Hold(G, [](TDBGridEh* X) { X->OnColEnter = nullptr; });
      break;
    case 7:
      if (!G)
        return {};
      G->OnDataGroupGetFooterParams = [=, this](TCustomDBGridEh*, TGroupDataTreeNodeEh*, TGroupFooterParamsEh*,
                                          TGridDataGroupFooterColumnItemEh*) {
        if (Once())
          Act(Action, G, nullptr, nullptr, true);
      };
      Hold(G, [](TDBGridEh* X) { X->OnDataGroupGetFooterParams = nullptr; });
      break;
    case 8:
      if (!G)
        return {};
      G->OnDataGroupFooterFinalizeValue = [=, this](TCustomDBGridEh*, TColumnEh* C, TGridDataGroupFooterEh*,
                                              TGridDataGroupFooterColumnItemEh*, Variant&, bool&) {
        if (Once())
          Act(Action, G, C, nullptr, false);
      };
      Hold(G, [](TDBGridEh* X) { X->OnDataGroupFooterFinalizeValue = nullptr; });
      break;
    case 9:
      if (!G)
        return {};
      G->OnKeyDown = [=, this](TObject*, Word&, TShiftState) {
        if (Once())
          Act(Action, G, nullptr, nullptr, false);
      };
      Hold(G, [](TDBGridEh* X) { X->OnKeyDown = nullptr; });
      break;
    case 10:
      if (!AxisGrid)
        return {};
      AxisGrid->OnTopLeftChanged = [=, this](TObject*) {
        if (Once())
          Act(Action, AnyGrid(), nullptr, nullptr, false);
      };
      Hold(AxisGrid, [](axisgrid_test::TOneRowAxisGridEh* X) { X->OnTopLeftChanged = nullptr; });
      break;
    case 11:
    case 12:
      if (!PivotGrid)
        return {};
      if (Event == 11)
        PivotGrid->OnDrawDataCell = [=, this](TCustomPivotGridEh*, Integer, Integer, TPivotCellDrawParamsEh*, bool&) {
          if (Once())
            Act(Action, AnyGrid(), nullptr, nullptr, true, PivotGrid);
        };
      else
        PivotGrid->OnCurrentCellMoved = [=, this](TObject*, TGridCoord) {
          if (Once())
            Act(Action, AnyGrid(), nullptr, nullptr, false, PivotGrid);
        };
      Hold(PivotGrid, [](TPivotGridEh* X) {
        X->OnDrawDataCell = nullptr;
        X->OnCurrentCellMoved = nullptr;
      });
      break;
    case 19: {
      // Any event a grid, a column, a group level or a memory table
      // registers, with a handler of its type.
      static const auto Events = RegisteredEvents();
      const auto& Chosen = Events[R() % Events.size()];
      const TEventOwner Owner = Chosen.first;
      const TPropInfo* P = Chosen.second;
      Log << " " << P->Name.toStdString() << ") ";
      TObject* Obj = nullptr;
      switch (Owner) {
      case OfGrid: Obj = G; break;
      case OfColumn: Obj = Column; break;
      case OfLevel:
        if (G && G->DataGrouping()->GroupLevels()->Count() > 0)
          Obj = G->DataGrouping()->GroupLevels()->Items(
            Integer(R() % G->DataGrouping()->GroupLevels()->Count()));
        break;
      case OfTable: Obj = Tables[R() % 2].get(); break;
      }
      if (!Obj)
        return {};
      const std::any Empty = P->EmptyHandler();
      const auto Maker = Makers.find(std::type_index(Empty.type()));
      if (Maker == Makers.end()) {
        OpFaults.push_back("no handler made for " + P->Name.toStdString() + " of " + Empty.type().name());
        return {};
      }
      const TEventAct Run = [=, this](TObject* Sender, TColumnEh* C) {
        if (!Once())
          return;
        TDataSet* D = dynamic_cast<TDataSet*>(Sender);
        Act(Action, G, C, D, false, Sender);
      };
      P->SetEvent(Obj, Maker->second(Run));
      // Not held: what the handler deletes outright goes as the libraries
      // let it.
      Disarms.push_back([this, Obj, P] {
        if (Alive(Obj))
          P->ClearEvent(Obj);
      });
      break;
    }
    default: {
      // A memory table's own event; the server's datasets keep theirs.
      TMemTableEh* T = Tables[R() % 2].get();
      if (!T)
        return {};
      const TDataSetNotifyEvent Handler = [=, this](TDataSet* D) {
        if (Once())
          Act(Action, G, nullptr, D, false, D);
      };
      switch (Event) {
      case 13: T->AfterPost = Handler; break;
      case 14: T->AfterScroll = Handler; break;
      case 15: T->BeforePost = Handler; break;
      case 16: T->AfterCancel = Handler; break;
      case 17: T->AfterDelete = Handler; break;
      default: T->AfterInsert = Handler; break;
      }
      Hold(T, [](TMemTableEh* X) {
        X->AfterPost = nullptr;
        X->AfterScroll = nullptr;
        X->BeforePost = nullptr;
        X->AfterCancel = nullptr;
        X->AfterDelete = nullptr;
        X->AfterInsert = nullptr;
      });
      break;
    }
    }
    return Runs[Event];
  }

  // The handlers let go before anything is checked; one that still runs
  // (its object waiting to be freed) does nothing.
  void Disarm()
  {
    Armed = false;
    for (const auto& D : std::exchange(Disarms, {}))
      D();
  }

  // What a handler does. Sender is what raised the event: a grid, a
  // column, a table or the pivot grid (none: the grid G). What is freed is
  // given to be freed after the step, except a column or a table freed
  // outright in a paint, as a program may.
  void Act(unsigned Action, TDBGridEh* G, TColumnEh* Column, TDataSet* D, bool Painting, TObject* Sender = nullptr)
  {
    if (!Sender)
      Sender = G;
    if (!D)
      D = Table();
    if (G && std::find(Grids.begin(), Grids.end(), G) == Grids.end())
      G = nullptr;
    switch (Action) {
    case 0:   // free the sender
      if (Sender == G && G) {
        std::erase(Grids, G);
        FreeAfterCalls(G);
      } else if (Sender && Sender == PivotGrid) {
        PivotGrid = nullptr;
        FreeAfterCalls(Sender);
      } else if (Sender && Sender == D) {
        FreeTable(D, false);
      } else if (auto* Bar = dynamic_cast<TColumnEh*>(Sender)) {
        FreeColumn(Bar, Painting);
      }
      break;
    case 1:   // free its column
      if (!Column && G && G->Columns()->Count() > 0)
        Column = G->Columns()->Columns(Integer(R() % G->Columns()->Count()));
      if (Column)
        FreeColumn(Column, Painting);
      break;
    case 2:   // free its dataset
      FreeTable(D, Painting && R() % 2);
      break;
    case 3:   // grouping on or off
      if (G)
        SetGrouping(G, !G->DataGrouping()->Active());
      break;
    case 4:   // switch the source
      Source->SetDataSet(AnyTable());
      break;
    case 5:   // post: the record edited, or a change made and posted
      // (the server's datasets are written only as the steps track them)
      if (D && D->Active() && !IsServers(D)) {
        if (D->State() == dsBrowse && !D->IsEmpty()) {
          D->Edit();
          D->FieldByName(S("n_amount"))->SetAsFloat(Amount(R, true));
        }
        if (D->State() == dsEdit || D->State() == dsInsert)
          D->Post();
      }
      break;
    case 6:   // cancel
      if (D && D->Active() && !IsServers(D))
        D->Cancel();
      break;
    case 7:   // delete the sender outright
      if (Sender && std::find(Grids.begin(), Grids.end(), Sender) != Grids.end())
        DeleteGrid(static_cast<TDBGridEh*>(Sender));
      else if (Sender && Sender == PivotGrid)
        delete std::exchange(PivotGrid, nullptr);
      else if (Sender && (Sender == Tables[0].get() || Sender == Tables[1].get()))
        FreeTable(static_cast<TDataSet*>(Sender), true);
      else if (auto* Bar = dynamic_cast<TColumnEh*>(Sender); Bar && Alive(Bar))
        delete Bar;
      break;
    case 8:   // delete its column outright
      if (!Column && G && G->Columns()->Count() > 0)
        Column = G->Columns()->Columns(Integer(R() % G->Columns()->Count()));
      if (Column && Alive(Column))
        delete Column;
      break;
    case 9:   // delete its grid outright
      if (G)
        DeleteGrid(G);
      break;
    case 10:   // delete another grid outright
      for (TDBGridEh* Other : Grids)
        if (Other != G) {
          DeleteGrid(Other);
          break;
        }
      break;
    default:   // delete the form outright, and all on it
      Grids.clear();
      PivotGrid = nullptr;
      AxisGrid = nullptr;
      delete std::exchange(Form, nullptr);
      break;
    }
  }

  void DeleteGrid(TDBGridEh* G)
  {
    std::erase(Grids, G);
    delete G;
  }

  // Whether an object a handler was set on is still one of the run's.
  bool Alive(TObject* Obj) const
  {
    if (Obj && (Obj == Tables[0].get() || Obj == Tables[1].get()))
      return true;
    for (TDBGridEh* G : Grids) {
      if (G == Obj)
        return true;
      for (Integer I = 0; I < G->Columns()->Count(); ++I)
        if (G->Columns()->Columns(I) == Obj)
          return true;
      for (Integer I = 0; I < G->DataGrouping()->GroupLevels()->Count(); ++I)
        if (G->DataGrouping()->GroupLevels()->Items(I) == Obj)
          return true;
    }
    return false;
  }

  void FreeColumn(TColumnEh* Column, bool Outright)
  {
    if (Outright || !Column->Collection())
      delete Column;
    else
      Column->Collection()->Delete(Column->Index());
  }

  // A table of the run freed: outright, or given to be freed after the step.
  void FreeTable(TDataSet* D, bool Outright)
  {
    const auto Free = [&](auto& Slot) {
      Synced.erase(Slot.get());
      Writing.erase(Slot.get());
      if (Outright)
        Slot.reset();
      else
        FreeAfterCalls(Slot);
    };
    if (D == Tables[0].get())
      Free(Tables[0]);
    else if (D == Tables[1].get())
      Free(Tables[1]);
    else if (D && D == Query.get())
      Free(Query);
    else if (D && D == Driven.get())
      Free(Driven);
  }
  TDBGridEh* AnyGrid() { return Grids.empty() ? nullptr : Grids[R() % Grids.size()]; }
  bool IsServers(TDataSet* D) const { return D && (D == Query.get() || D == Driven.get()); }
  std::string ServersName(TDataSet* D) const
  {
    // A dataset given to be freed still posts until the step ends.
    return D == Query.get()                   ? "the query"
           : !Driven || D != Driven.get()     ? "a server's dataset given to be freed"
           : Driven->FetchAllOnOpen()         ? "the driven table"
                                              : "the driven table by need";
  }
  TDataSet* AnyTable()
  {
    if (Ops <= AllOps)
      return Tables[R() % 2].get();
    switch (R() % 4) {
    case 0: return Tables[0].get();
    case 1: return Tables[1].get();
    case 2: return Query.get();
    default: return Driven.get();
    }
  }

  // ---- the server's table, its readers, and what their writes reported

  void StartServer()
  {
    Other = std::make_unique<testsupport::OdbcSession>();
    Other->Exec("drop table if exists ro_item");
    Other->Exec("create table ro_item (id int4 primary key, s_group varchar(20), n_qty int4, n_amount float8)");
    std::string Values;
    const Integer N = Integer(R() % 30);
    for (Integer Id = 1; Id <= N; ++Id) {
      const TRowValues Row = NewRow();
      Values += (Values.empty() ? "(" : ", (") + RowSql(Id, Row) + ")";
      Model[Id] = Row;
    }
    if (!Values.empty())
      Other->Exec("insert into ro_item values " + Values);
    Db = OpenTestConnection();
    Provider = std::make_unique<TADOQuery>(nullptr);
    Provider->SetConnection(Db.get());
    Provider->SQL()->SetText(S("select id, s_group, n_qty, n_amount from ro_item order by id"));
    Driver = std::make_unique<TDataDriverEh>(nullptr);
    Driver->SetProviderDataSet(Provider.get());
    Driver->SetKeyFields(S("id"));
    Query = NewQuery();
    Driven = NewDriven();
  }

  TRowValues NewRow()
  {
    return {"Группа " + std::to_string(R() % 4), std::to_string(Integer(R() % 1000) - 500),
            AmountText(Amount(R, Events()))};
  }
  static std::string RowSql(Integer Id, const TRowValues& Row)
  {
    return std::to_string(Id) + ", '" + Row[0] + "', " + Row[1] + ", '" + Row[2] + "'::float8";
  }

  std::unique_ptr<TADOQuery> NewQuery()
  {
    auto Q = std::make_unique<TADOQuery>(nullptr);
    Q->SetConnection(Db.get());
    Q->SQL()->SetText(S("select id, s_group, n_qty, n_amount from ro_item order by id"));
    Track(Q.get());
    Q->Open();
    return Q;
  }

  // A memory table reading the server's rows through the driver, all on
  // opening or as they are needed; each post written through at once.
  std::unique_ptr<TMemTableEh> NewDriven()
  {
    auto M = std::make_unique<TMemTableEh>(nullptr);
    M->SetFetchAllOnOpen(R() % 2 != 0);
    M->SetDataDriver(Driver.get());
    Track(M.get());
    M->Open();
    return M;
  }

  template <class T> void FreeDataSet(std::unique_ptr<T>& D)
  {
    Synced.erase(D.get());
    Writing.erase(D.get());
    D.reset();
  }

  // What a dataset's edit started from and what it posts: the row as read
  // and as written.
  struct TWriting {
    Integer StartId = NoId;
    TRowValues Start;
    bool Inserting = false;
    Integer NewId = NoId;
    TRowValues New;
    Integer DeletedId = NoId;
  };

  void Track(TDataSet* D)
  {
    // Opened or read again, a dataset shows the server's rows as they are.
    D->AfterOpen = [this](TDataSet* Read) { Synced[Read] = true; };
    D->AfterRefresh = D->AfterOpen;
    D->BeforeEdit = [this](TDataSet* E) {
      Writing[E].StartId = IdOf(E);
      Writing[E].Start = ValuesOf(E);
    };
    D->BeforePost = [this](TDataSet* P) {
      TWriting& W = Writing[P];
      W.Inserting = P->State() == dsInsert;
      W.NewId = IdOf(P);
      W.New = ValuesOf(P);
    };
    D->AfterPost = [this](TDataSet* P) { Posted(P); };
    // A record deleted while edited goes as it was read, whatever was typed.
    D->BeforeDelete = [this](TDataSet* E) {
      Writing[E].DeletedId = E->State() == dsEdit ? Writing[E].StartId : IdOf(E);
    };
    D->AfterDelete = [this](TDataSet* E) {
      Model.erase(Writing[E].DeletedId);
      WroteBy(E);
    };
  }

  void WroteBy(TDataSet* D)
  {
    for (auto& [Reader, IsSynced] : Synced)
      if (Reader != D)
        IsSynced = false;
  }

  // A post reported done: an insert adds its row; an edit writes the
  // values it changed, and only over the values it read, so that no change
  // of another user is overwritten and no row gone is "written".
  void Posted(TDataSet* D)
  {
    const TWriting& W = Writing[D];
    const std::string Name = ServersName(D);
    if (W.Inserting) {
      if (Model.count(W.NewId))
        OpFaults.push_back(Name + " reported an insert of " + RowText(W.NewId, W.New) + " over a row the server holds");
      Model[W.NewId] = W.New;
      WroteBy(D);
      return;
    }
    const auto It = Model.find(W.StartId);
    if (W.NewId == W.StartId && W.New == W.Start)
      return;
    if (It == Model.end()) {
      OpFaults.push_back(Name + " reported an edit of " + RowText(W.StartId, W.Start) +
                         " written, a row another user deleted");
      return;
    }
    TRowValues Row = It->second;
    for (std::size_t C = 0; C < Row.size(); ++C)
      if (W.New[C] != W.Start[C]) {
        if (Row[C] != W.Start[C])
          OpFaults.push_back(Name + " wrote " + RowText(W.NewId, W.New) + " over another user's change: read " +
                             RowText(W.StartId, W.Start) + ", the server held " + RowText(W.StartId, Row));
        Row[C] = W.New[C];
      }
    Model.erase(It);
    Model[W.NewId] = Row;
    WroteBy(D);
  }

  void AnotherUsersChange()
  {
    const unsigned Kind = R() % 3;
    if (Kind == 0 || Model.empty()) {
      const Integer Id = NextId++;
      const TRowValues Row = NewRow();
      Other->Exec("insert into ro_item values (" + RowSql(Id, Row) + ")");
      Model[Id] = Row;
    } else {
      const auto It = std::next(Model.begin(), long(R() % Model.size()));
      const std::string Where = " where id = " + std::to_string(It->first);
      if (Kind == 1) {
        const TRowValues Row = NewRow();
        const unsigned C = R() % 3;
        static const char* const Columns[] = {"s_group", "n_qty", "n_amount"};
        Other->Exec(std::string("update ro_item set ") + Columns[C] + " = " +
                    (C == 1 ? Row[1] : "'" + Row[C] + "'" + (C == 2 ? "::float8" : "")) + Where);
        It->second[C] = Row[C];
      } else {
        Other->Exec("delete from ro_item" + Where);
        Model.erase(It);
      }
    }
    WroteBy(nullptr);
  }

  // One of the server's datasets read again: refreshed, read anew, read to
  // its end, or made the grids' source and scrolled so that rows are
  // fetched as they are needed.
  void ReadAgain()
  {
    TDataSet* D = R() % 2 ? static_cast<TDataSet*>(Query.get()) : Driven.get();
    const unsigned How = R() % 4;
    if (!D)
      return;
    static const char* const Hows[] = {"refreshed", "read anew", "read to the end", "scrolled"};
    Log << "(" << ServersName(D) << " " << Hows[How] << ") ";
    switch (How) {
    case 0: D->Refresh(); break;
    case 1:
      if (D == Query.get()) {
        Query->Requery();
      } else {
        D->Close();
        D->Open();
      }
      break;
    case 2: D->Last(); break;
    default:
      Source->SetDataSet(D);
      if (TDBGridEh* G = AnyGrid()) {
        G->SetFocus();
        gui_test::Key(G, Qt::Key_PageDown);
        gui_test::Key(G, Qt::Key_PageDown);
      }
      break;
    }
  }

  // A dataset no grid shows keeps none of a grid's filters (a table read by
  // need showed 3 rows of 30, filtered by a grid gone to another table).
  void CheckNoGridFilterLeft()
  {
    const auto Kept = [](TDataSet* D) {
      auto* Memory = dynamic_cast<TMemTableEh*>(D);
      return Memory ? Memory->ExtraFilters()->ActiveFilterCount() > 0 : D->HasExtraRecordFilter();
    };
    const std::pair<TDataSet*, const char*> Datasets[] = {{Tables[0].get(), "table 0"},
                                                          {Tables[1].get(), "table 1"},
                                                          {Query.get(), "the query"},
                                                          {Driven.get(), "the driven table"}};
    for (const auto& [D, Name] : Datasets)
      if (D && D != Source->DataSet() && Kept(D)) {
        OpFaults.push_back(std::string(Name) + ", which no grid shows, keeps a grid's filter");
        return;
      }
  }

  // The server holds what the writes reported, and a dataset read since the
  // last write of anyone else shows exactly that.
  void CheckServer()
  {
    TServerRows Held;
    for (const testsupport::Row& Row : Other->Rows("select id, s_group, n_qty, n_amount from ro_item")) {
      const auto Text = [&](std::size_t C) { return Row[C] ? *Row[C] : std::string("<null>"); };
      Held[std::stoi(*Row[0])] = {Text(1), Text(2), Row[3] ? AmountText(std::stod(*Row[3])) : "<null>"};
    }
    if (Held != Model) {
      auto H = Held.begin();
      auto M = Model.begin();
      while (H != Held.end() && M != Model.end() && *H == *M)
        ++H, ++M;
      const auto Text = [](const TServerRows& Rows, TServerRows::const_iterator I) {
        return I == Rows.end() ? std::string("nothing") : RowText(I->first, I->second);
      };
      OpFaults.push_back("the server holds " + Text(Held, H) + " where the writes reported " + Text(Model, M));
      return;
    }
    for (TDataSet* D : {static_cast<TDataSet*>(Query.get()), static_cast<TDataSet*>(Driven.get())}) {
      if (!D || !Synced[D])
        continue;
      const TRecount Rows = Recount(D);
      if (!Rows.Counted)
        continue;
      const std::string Name = ServersName(D);
      if (!Rows.Twice.empty()) {
        OpFaults.push_back(Name + " shows id " + std::to_string(Rows.Twice[0]) + " twice");
        return;
      }
      for (const auto& [Id, Values] : Rows.Rows) {
        const auto It = Model.find(Id);
        if (It == Model.end() || It->second != Values) {
          OpFaults.push_back(Name + ", read since the last change, shows " + RowText(Id, Values) +
                             (It == Model.end() ? ", which the server does not hold"
                                                : ", the server " + RowText(Id, It->second)));
          return;
        }
      }
      if (Rows.Whole && Rows.Rows.size() != Model.size()) {
        OpFaults.push_back(Name + ", read since the last change, shows " + std::to_string(Rows.Rows.size()) +
                           " rows, the server holds " + std::to_string(Model.size()));
        return;
      }
    }
  }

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

  static bool Summed(TColumnEh* C) { return C->FieldName() == S("n_qty") || C->FieldName() == S("n_amount"); }

  // Footers: a sum under each number; with events, a second row of averages.
  void SetFooters(TDBGridEh* G, bool On)
  {
    G->SumList()->SetActive(On);
    G->SetFooterRowCount(On ? (Events() ? 2 : 1) : 0);
    for (Integer I = 0; I < G->Columns()->Count(); ++I) {
      TColumnEh* C = G->Columns()->Columns(I);
      if (!Events()) {
        C->Footer()->SetValueType(On && Summed(C) ? fvtSum : fvtNon);
        continue;
      }
      while (C->Footers()->Count() < 2)
        C->Footers()->Add();
      C->Footers()->Items(0)->SetValueType(On && Summed(C) ? fvtSum : fvtNon);
      C->Footers()->Items(1)->SetValueType(On && Summed(C) ? fvtAvg : fvtNon);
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
    if (Events()) {
      // Group sums and, in a second footer, group averages of the numbers.
      if (G->DataGrouping()->Footers()->Count() < 2)
        G->DataGrouping()->Footers()->Add()->SetVisible(true);
      for (Integer F = 0; F < 2; ++F)
        for (Integer I = 0; I < G->Columns()->Count(); ++I)
          if (Summed(G->Columns()->Columns(I)))
            static_cast<TGridDataGroupFooterEh*>(G->DataGrouping()->Footers()->Items(F))
              ->ColumnItem(I)
              ->SetValueType(F == 0 ? gfvSumEh : gfvAvgEh);
    }
    G->DataGrouping()->SetActive(true);
  }

  void Paint()
  {
    // A handler a paint runs may delete a grid.
    for (TDBGridEh* G : std::vector<TDBGridEh*>(Grids)) {
      if (std::find(Grids.begin(), Grids.end(), G) == Grids.end())
        continue;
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
    TDataSet* Over = R() % 4 == 0 ? nullptr : AnyTable();
    if (IsServers(Over))
      Log << "(over " << ServersName(Over) << ") ";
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
    // An event the build or the loop ran may free the table outright, or
    // a grid, whose filter goes with it: the pivot keeps the rows it read.
    const THeld<TDataSet> Held(Over);
    const std::size_t GridsBefore = Grids.size();
    Pivot->LoadAndBuildPivotData();
    Application->ProcessMessages();
    if (Held.Gone() || Grids.size() != GridsBefore)
      return;
    const TRecount Rows = Recount(Over);
    if (!Rows.Counted || !PivotGrid)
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
    // The form, and the grid with it, may be deleted by a handler on the way.
    if (!AxisGrid)
      return;
    auto* Axis = AxisGrid;
    const THeld<axisgrid_test::TOneRowAxisGridEh> HeldAxis(Axis);
    Axis->SetDataSource(R() % 3 == 0 ? nullptr : Source.get());
    if (!Axis->DataLink()->Active())
      return;
    TDataSet* T = Table();
    const TRecount Rows = Recount(T);
    if (!Rows.Counted || Rows.Ids.empty())
      return;
    Axis->Arrange();
    Axis->SetVisible(true);
    ScopeExit Hide([&] {
      if (!HeldAxis.Gone())
        Axis->SetVisible(false);
    });
    Axis->Repaint();
    Application->ProcessMessages();
    if (HeldAxis.Gone())
      return;
    // A handler the paints ran switched the source or changed its rows: the
    // grid is no longer laid out for them, and there is nothing to check.
    if (Table() != T || Recount(T).Ids != Rows.Ids)
      return;
    std::set<Integer> Held;
    TField* Id = T->FieldByName(S("id"));
    const Integer Old = Axis->DataLink()->ActiveRecord();
    for (Integer Row = 0; Row < Axis->DataLink()->RecordCount(); ++Row) {
      Axis->DataLink()->SetActiveRecord(Row);
      Held.insert(Id->IsNull() ? NoId : Id->AsInteger());
    }
    Axis->DataLink()->SetActiveRecord(Old);
    if (Held != Rows.Ids) {
      const auto Text = [](const std::set<Integer>& Ids) {
        std::string T;
        for (Integer I : Ids)
          T += " " + std::to_string(I);
        return T;
      };
      OpFaults.push_back("the axis grid holds ids" + Text(Held) + ", the table" + Text(Rows.Ids));
    }
  }

  void Do(unsigned Op)
  {
    TDataSet* T = Table();
    TDBGridEh* G = AnyGrid();
    // The step goes on with its grid after the loop ran handlers (another
    // grid's or the pivot's paint may delete it): a delete waits for the
    // step's end, as one in the program's own event would.
    const THeld<TDBGridEh> HeldGrid(G);
    switch (Op) {
    case 0:   // insert
      if (T && T->Active()) {
        T->Append();
        T->FieldByName(S("id"))->SetAsInteger(NextId++);
        T->FieldByName(S("s_group"))->SetAsString(S("Группа %1").arg(R() % 4));
        T->FieldByName(S("n_qty"))->SetAsInteger(Integer(R() % 1000) - 500);
        T->FieldByName(S("n_amount"))->SetAsFloat(Amount(R, Events()));
        T->Post();
      }
      break;
    case 1:   // edit and post
    case 2:   // edit and cancel
      if (T && T->Active() && !T->IsEmpty()) {
        T->MoveBy(Integer(R() % 7) - 3);
        T->Edit();
        T->FieldByName(R() % 2 ? S("n_qty") : S("n_amount"))
          ->SetAsFloat(R() % 2 ? Amount(R, Events()) : double(R() % 100));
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
      if (T && T->Active()) {
        const String Order = R() % 3 == 0 ? String() : R() % 2 ? S("n_qty DESC") : S("s_group, id");
        if (auto* Memory = dynamic_cast<TMemTableEh*>(T))
          Memory->SetSortOrder(Order);
        else
          static_cast<TCustomADODataSet*>(T)->SetSort(Order);
      }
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
      switch (R() % (Ops > AllOps ? 5 : 3)) {
      case 0: Source->SetDataSet(nullptr); break;
      case 1: Source->SetDataSet(Tables[0].get()); break;
      case 2: Source->SetDataSet(Tables[1].get()); break;
      case 3: Source->SetDataSet(Query.get()); break;
      default: Source->SetDataSet(Driven.get()); break;
      }
      break;
    case 12:   // type into a cell, then switch the source
    case 13:   // type into a cell, then post or leave it
      if (G && T && T->Active()) {
        G->SetFocus();
        Application->ProcessMessages();
        gui_test::Type(G, S("%1").arg(R() % 90 + 10));
        if (Op == 12)
          Source->SetDataSet(AnyTable());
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
    case 19:   // free a table, made anew later
      switch (R() % (Ops > AllOps ? 4 : 2)) {
      case 0: Tables[0].reset(); break;
      case 1: Tables[1].reset(); break;
      case 2: FreeDataSet(Query); break;
      default: FreeDataSet(Driven); break;
      }
      break;
    case 20:
      for (auto& Slot : Tables)
        if (!Slot)
          Slot = NewTable(R, (NextId += 100), Events());
      if (Ops > AllOps) {
        if (!Query)
          Query = NewQuery();
        if (!Driven)
          Driven = NewDriven();
      }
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
      if (TMemTableEh* M = T && T->Active() && !IsServers(T) ? static_cast<TMemTableEh*>(T) : nullptr) {
        TMemTableEh* Other = Tables[0].get() == M ? Tables[1].get() : Tables[0].get();
        if (R() % 3 == 0 || !Other || !Other->Active())
          M->EmptyTable();
        else
          M->LoadFromDataSet(Other, -1, R() % 2 ? lmCopy : lmAppend, false);
      }
      break;
    case 27:
      AnotherUsersChange();
      break;
    case 28:
      ReadAgain();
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
    if (!Refusals.empty()) {
      Log << "(refused: " << Refusals[0] << ") ";
      Refusals.clear();
    }
    if (OpFaults.empty())
      CheckNoGridFilterLeft();
    if (Ops > AllOps && Faults.empty() && OpFaults.empty())
      CheckServer();
    if (!Faults.empty()) {
      ADD_FAILURE() << "seed " << SeedNo << ": reported: " << Faults[0] << "\n" << Trail();
      return false;
    }
    if (!OpFaults.empty()) {
      ADD_FAILURE() << "seed " << SeedNo << ": " << OpFaults[0] << "\n" << Trail();
      return false;
    }
    TDataSet* T = Table();
    const bool Open = T && T->Active();
    const TRecount Rows = Recount(T);
    const std::set<Integer>& Ids = Rows.Ids;
    const double Amounts = Rows.Amounts;
    const Int64 Qty = Rows.Qty;
    if (std::getenv("VELMORA_GRID_OPS_TRACE")) {
      std::fprintf(stderr, "  rows %lld %g (%d) state %d table %p%s;", static_cast<long long>(Qty), Amounts,
                   Open ? T->RecordCount() : -1, Open ? int(T->State()) : -1, static_cast<void*>(T),
                   !T ? "" : T == Query.get() ? " query" : T == Driven.get() ? " driven" : "");
      for (TDBGridEh* G : Grids) {
        std::fprintf(stderr, " [%s", G->SumList()->Active() ? "on" : "off");
        for (Integer I = 0; I < G->Columns()->Count(); ++I)
          for (Integer F = 0; F < G->Columns()->Columns(I)->Footers()->Count(); ++F)
            if (TColumnFooterEh* Footer = G->Columns()->Columns(I)->Footers()->Items(F);
                Footer->ValueType() == fvtSum || Footer->ValueType() == fvtAvg)
              std::fprintf(stderr, " %s%s=%s", Footer->ValueType() == fvtAvg ? "avg " : "",
                           qPrintable(G->Columns()->Columns(I)->FieldName()), qPrintable(VarToStr(Footer->SumValue())));
        std::fprintf(stderr, "%s", G->DataGrouping()->Active() ? " grouped" : "");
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
    // The totals as shown: each grid painted first, which brings a group
    // tree made for an earlier layout up to date.
    if (Ok && Events() && Open && T->State() == dsBrowse) {
      Paint();
      for (TDBGridEh* G : Grids)
        Ok = CheckTotals(G, Rows) && Ok;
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
          Shown.insert(Column->Field()->IsNull() ? NoId : Column->Field()->AsInteger());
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

  // A total the grid shows against the recount of the rows it covers.
  static std::string TotalFault(TColumnEh* C, bool Average, const Variant& V, const TTotals& Rows)
  {
    const bool Qty = C->FieldName() == S("n_qty");
    const std::size_t N = Qty ? Rows.QtyCount : Rows.AmountCount;
    if (N == 0)
      return std::string();
    const std::string Shown = VarToStr(V).toStdString();
    if (V.IsNull() || V.IsEmpty())
      return "shows nothing for " + std::to_string(N) + " rows";
    if (Qty && !Average)
      return V.AsInt64() == Rows.Qty ? std::string() : Shown + ", the rows " + std::to_string(Rows.Qty);
    if (Qty) {
      const double Want = double(Rows.Qty) / double(N);
      return std::fabs(V.AsDouble() - Want) <= 1e-12 * std::max(1.0, std::fabs(Want))
               ? std::string()
               : Shown + ", the rows " + AmountText(Want);
    }
    const double Divisor = Average ? double(N) : 1;
    return CloseEnough(V.AsDouble(), Rows.Amount, N, Divisor) ? std::string()
                                                              : Shown + ", the rows " +
                                                                  AmountText(Rows.Amount.Value() / Divisor);
  }

  // Every sum and average under a column and in each group's footers.
  bool CheckTotals(TDBGridEh* G, const TRecount& Rows)
  {
    if (!G->SumList()->Active())
      return true;
    const auto Fail = [&](const std::string& What, const std::string& Fault) {
      ADD_FAILURE() << "seed " << SeedNo << ": " << What << " " << Fault << "\n" << Trail();
      return false;
    };
    for (Integer I = 0; I < G->Columns()->Count(); ++I) {
      TColumnEh* C = G->Columns()->Columns(I);
      if (!Summed(C))
        continue;
      for (Integer F = 0; F < C->Footers()->Count(); ++F) {
        TColumnFooterEh* Footer = C->Footers()->Items(F);
        if (Footer->ValueType() != fvtSum && Footer->ValueType() != fvtAvg)
          continue;
        const bool Average = Footer->ValueType() == fvtAvg;
        const std::string Fault = TotalFault(C, Average, Footer->SumValue(), Rows.All);
        if (!Fault.empty())
          return Fail((Average ? "average of " : "sum of ") + C->FieldName().toStdString(), Fault);
      }
    }
    // Group totals where the grid groups by the group column alone; over a
    // dataset that is no memory table it shows no groups, and its tree is
    // left as it was.
    TCollection* Levels = G->DataGrouping()->GroupLevels();
    if (!G->DataGrouping()->IsGroupingWorks() || Levels->Count() != 1)
      return true;
    TAxisBarEh* By = static_cast<TDBGridEhDataGroupLevelEh*>(Levels->Items(0))->Column();
    if (!By || By->FieldName() != S("s_group"))
      return true;
    TGridGroupDataTreeEh* Tree = G->DataGrouping()->GroupDataTree();
    for (Integer N = 0; N < Tree->Root()->Count(); ++N) {
      TGroupDataTreeNodeEh* Node = Tree->Root()->Items(N);
      const String Key = VarToStr(Node->KeyValue());
      const auto Group = Rows.Groups.find(Key);
      if (Group == Rows.Groups.end())
        continue;
      for (Integer F = 0; F < Node->FooterItemCount(); ++F) {
        TGridDataGroupFooterEh* Def = Node->GetFooterItem(F)->DataGroupFooter();
        for (Integer I = 0; I < G->Columns()->Count() && I < Def->ColumnItems()->Count(); ++I) {
          TColumnEh* C = G->Columns()->Columns(I);
          TGridDataGroupFooterColumnItemEh* Item = Def->ColumnItem(I);
          if (!Summed(C) || (Item->ValueType() != gfvSumEh && Item->ValueType() != gfvAvgEh))
            continue;
          const bool Average = Item->ValueType() == gfvAvgEh;
          const std::string Fault = TotalFault(C, Average, Item->AggrValue(Node->GetFooterItem(F)), Group->second);
          if (!Fault.empty())
            return Fail("group '" + Key.toStdString() + "' " + (Average ? "average of " : "sum of ") +
                          C->FieldName().toStdString(),
                        Fault);
        }
      }
    }
    return true;
  }

  std::mt19937 R;
  unsigned SeedNo;
  unsigned Ops;
  bool Armed = false;
  std::vector<std::function<void()>> Disarms;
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
  std::vector<std::string> Refusals;
  static inline TRandomRun* Running = nullptr;
  static inline QtMessageHandler PreviousHandler = nullptr;
  std::ostringstream Log;
  // The server's table: read by a query and, through a driver, by a memory
  // table; changed by another user's session; what it holds by the writes
  // reported; which readers have read it since anyone else wrote.
  std::unique_ptr<testsupport::OdbcSession> Other;
  std::unique_ptr<TADOConnection> Db;
  std::unique_ptr<TADOQuery> Query;
  std::unique_ptr<TADOQuery> Provider;
  std::unique_ptr<TDataDriverEh> Driver;
  std::unique_ptr<TMemTableEh> Driven;
  TServerRows Model;
  std::map<TDataSet*, bool> Synced;
  std::map<TDataSet*, TWriting> Writing;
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
  // One seed alone, to follow a failure: VELMORA_GRID_OPS_ONLY=seed[/kind].
  if (const char* Only = std::getenv("VELMORA_GRID_OPS_ONLY"); Only && *Only) {
    const char* Slash = std::strchr(Only, '/');
    const TSeed Seed{unsigned(std::atoll(Only)), Slash ? unsigned(std::atoll(Slash + 1)) : EveryEventOps};
    RunSeed(Seed);
    std::printf("random grid operations: seed %u/%u, %d operations\n", Seed.No, Seed.Ops, int(Ops));
    return;
  }
  bool Ok = true;
  std::string Seeds;
  for (const TSeed& Seed : RegressionSeeds) {
    Ok = RunSeed(Seed) && Ok;
    Seeds += std::to_string(Seed.No) + "/" + std::to_string(Seed.Ops) + " ";
  }
  // New seeds run with every operation, the pivot's, the axis grid's, the
  // server's and those inside every registered event too.
  const char* First = std::getenv("VELMORA_GRID_OPS_FIRST_SEED");
  const unsigned FirstNew = First && *First ? unsigned(std::atoll(First)) : 1000;
  unsigned Seed = FirstNew;
  for (; Ok && Clock.elapsed() < Budget; ++Seed)
    Ok = RunSeed({Seed, EveryEventOps});
  if (Seed != FirstNew)
    Seeds += std::to_string(FirstNew) + "-" + std::to_string(Seed - 1) + "/" + std::to_string(EveryEventOps);
  std::printf("random grid operations: %d seeds (%s), %d operations in %.1f s (budget %lld s)\n", int(Ran),
              Seeds.c_str(), int(Ops), double(Clock.elapsed()) / 1000, static_cast<long long>(Budget / 1000));
}

// The run can arm every event it may draw: a registered event whose type
// has no handler maker would fail only the seeds that happen to draw it.
TEST_F(DBGridEhRandomOpsTest, EveryRegisteredEventHasAHandlerTheRunCanMake)
{
  for (const auto& [Owner, P] : RegisteredEvents())
    EXPECT_TRUE(Makers.count(std::type_index(P->EmptyHandler().type())))
      << P->Name.toStdString() << " of " << P->EmptyHandler().type().name();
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
