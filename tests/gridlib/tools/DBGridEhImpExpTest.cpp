// DBGridEhImpExpTest.cpp: the export and import walks over a grid on a
// memory table: what each selection exports, footers over the exported
// rows, the import into selections, insert state and appending, and the
// error box that stops or goes on.
#include "gridlib/tools/DBGridEhImpExp.h"

#include "gridlib/memtable/DataDriverEh.h"
#include "platform/rtl/ScopeExit.h"

#include "tests/gridlib/tools/DBGridEhImpExpTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

using namespace impexp_test;

namespace {

// Writes what the walk asks for as readable text.
class TRecordingExport : public TDBGridEhExport {
public:
  std::string Log;

protected:
  void Put(const QString& S) { Log += S.toStdString(); }
  void WritePrefix() override { Put(U("[")); }
  void WriteSuffix() override { Put(U("]")); }
  void WriteTitle(TColumnsEhList* L) override
  {
    Put(U("T:"));
    for (Integer I = 0; I < L->Count(); ++I)
      Put(L->Items(I)->Title()->Caption() + U(";"));
  }
  void WriteRecord(TColumnsEhList* L) override
  {
    Put(U(" R:"));
    TDBGridEhExport::WriteRecord(L);
  }
  void WriteDataCell(TColumnEh*, TColCellParamsEh* P) override { Put(P->Text() + U(";")); }
  void WriteFooter(TColumnsEhList* L, Integer N) override
  {
    Put(U(" F:"));
    TDBGridEhExport::WriteFooter(L, N);
  }
  void WriteFooterCell(Integer, Integer, const String& Text, TAlignment, TColor, TFont*, TColumnEh*) override
  {
    Put(Text + U(";"));
  }
};

std::string ExportLog(TDBGridEh* G, bool All = false)
{
  TRecordingExport E;
  E.SetDBGridEh(G);
  TMemoryStream S;
  E.ExportToStream(&S, All);
  return E.Log;
}

// Reads rows of texts given to it; each value goes in through the column.
class TRowsImport : public TDBGridEhImport {
public:
  static inline std::vector<std::vector<QString>> Source;

protected:
  void ReadPrefix() override
  {
    FRow = 0;
    FCell = 0;
    Eos = Source.empty();
  }
  void ReadRecord(TColumnsEhList* L) override
  {
    if (Eos)
      return;
    FCell = 0;
    TDBGridEhImport::ReadRecord(L);
    if (++FRow >= Integer(Source.size()))
      Eos = true;
  }
  void ReadValue(TColumnEh* Column) override
  {
    const std::vector<QString>& Row = Source[std::size_t(FRow)];
    if (FCell >= Integer(Row.size()))
      return;
    const QString Text = Row[std::size_t(FCell++)];
    if (!Column->CanModify(false))
      return;
    StoreValueGuarded([&] {
      if (FieldReadyForValue(Column->Field()))
        Column->SetValueAsText(Text);
    });
  }

private:
  Integer FRow = 0;
  Integer FCell = 0;
};

void Import(TDBGridEh* G, std::vector<std::vector<QString>> Rows, bool All = false)
{
  TRowsImport::Source = std::move(Rows);
  TMemoryStream S;
  ImportDBGridEhFromStream(ImportClassEh<TRowsImport>(), G, &S, All);
}

class DBGridEhImpExpTest : public ImpExpGridTest {
protected:
  TMemTableEh* Parts()
  {
    return MakeTable({{1, U("Болт"), 0.1, EncodeDate(2026, 3, 1), {}},
                      {2, U("Гайка"), 0.1, EncodeDate(2026, 3, 2), U("x")},
                      {3, U("Шайба"), 0.1, {}, {}},
                      {4, U("Винт"), 5.0, {}, {}}});
  }
};

TEST_F(DBGridEhImpExpTest, EachSelectionExportsItsCells)
{
  TMemTableEh* T = Parts();
  TDBGridEh* G = ShowGrid(T);
  for (Integer I : {3, 4})
    G->Columns()->Columns(I)->SetVisible(false);
  struct TCase {
    const char* Name;
    std::function<void()> Select;
    const char* Log;
  };
  const TCase Cases[] = {
    {"nothing selected: the current cell, no title", [&] {
       G->Selection()->Clear();
       G->Selection()->SetSelectionType(gstNon);
       T->First();
       T->Next();
       G->SetSelectedIndex(1);
     }, "[ R:Гайка;]"},
    {"rows in list order", [&] { SelectRows(G, T, {2, 0}); }, "[T:Номер;Наименование;Цена; R:1;Болт;0,1; R:3;Шайба;0,1;]"},
    {"a rectangle from its top row to its bottom row, visible columns only",
     [&] { SelectRect(G, T, 1, 1, 4, 2); }, "[T:Наименование;Цена; R:Гайка;0,1; R:Шайба;0,1;]"},
    {"whole columns", [&] { SelectColumns(G, {2, 0}); }, "[T:Номер;Цена; R:1;0,1; R:2;0,1; R:3;0,1; R:4;5;]"},
  };
  for (const TCase& C : Cases) {
    C.Select();
    const TBookmark Before = T->Bookmark();
    EXPECT_EQ(ExportLog(G), C.Log) << C.Name;
    EXPECT_EQ(T->CompareBookmarks(T->Bookmark(), Before), 0) << C.Name << ": the grid stays on its record";
  }
  EXPECT_EQ(ExportLog(G, true), "[T:Номер;Наименование;Цена; R:1;Болт;0,1; R:2;Гайка;0,1; R:3;Шайба;0,1; R:4;Винт;5;]");
}

TEST_F(DBGridEhImpExpTest, NothingSelectedOnAnEmptyTableWritesNothingAtAll)
{
  TMemTableEh* T = MakeTable({});
  TDBGridEh* G = ShowGrid(T);
  G->Selection()->SetSelectionType(gstNon);
  EXPECT_EQ(ExportLog(G), "");
  TMemoryStream S;
  ExportDBGridEhToStream(ExportClassEh<TRecordingExport>(), G, &S, false);
  EXPECT_EQ(S.Size(), 0);
}

// Writes each cell's font colour instead of its text.
class TFontColorExport : public TRecordingExport {
protected:
  void WriteDataCell(TColumnEh*, TColCellParamsEh* P) override
  {
    const TColor C = P->Font()->Color();
    Put(C == clRed ? U("red;") : C == clBlue ? U("blue;") : U("-;"));
  }
};

// A handler's change to the cell's font holds for that cell alone: the
// next one starts again from its own column's font.
TEST_F(DBGridEhImpExpTest, AHandlersFontHoldsForItsCellAlone)
{
  TMemTableEh* T = Parts();
  TDBGridEh* G = ShowGrid(T);
  for (Integer I : {2, 3, 4})
    G->Columns()->Columns(I)->SetVisible(false);
  G->Columns()->Columns(1)->Font()->SetColor(clBlue);
  G->OnGetCellParams = [T](TObject*, TColumnEh* Column, TFont* Font, TColor&, TGridDrawState) {
    if ((T->RecNo() == 2 && Column->Index() == 1) || (T->RecNo() == 3 && Column->Index() == 0))
      Font->SetColor(clRed);
  };
  TFontColorExport E;
  E.SetDBGridEh(G);
  TMemoryStream S;
  E.ExportToStream(&S, true);
  EXPECT_EQ(E.Log, "[T:Номер;Наименование; R:-;blue; R:-;red; R:red;blue; R:-;blue;]");
}

// Sums and counts add the exported rows in fixed point; other footers show
// the grid's value over all rows; a date is never summed.
TEST_F(DBGridEhImpExpTest, FootersAddTheExportedRowsOnly)
{
  TMemTableEh* T = Parts();
  TDBGridEh* G = ShowGrid(T);
  G->SetFooterRowCount(2);
  for (Integer I : {1, 4})
    G->Columns()->Columns(I)->SetVisible(false);
  TColumnEh* Id = G->Columns()->Columns(0);
  TColumnEh* Price = G->Columns()->Columns(2);
  TColumnEh* Made = G->Columns()->Columns(3);
  for (TColumnEh* C : {Id, Price, Made})
    C->Footers()->Add();
  Id->Footers()->Items(0)->SetValueType(fvtCount);
  Price->Footers()->Items(0)->SetValueType(fvtSum);
  Made->Footers()->Items(0)->SetValueType(fvtSum);
  Id->Footers()->Add()->SetValueType(fvtStaticText);
  Id->Footers()->Items(1)->SetValue(U("Итого"));
  Price->Footers()->Add()->SetValueType(fvtAvg);
  Made->Footers()->Add();
  G->SumList()->SetActive(true);
  SelectRows(G, T, {0, 1, 2});
  EXPECT_EQ(ExportLog(G), "[T:Номер;Цена;Дата; R:1;0,1;01.03.2026; R:2;0,1;02.03.2026; R:3;0,1;; F:3;0,3;; F:Итого;"
                          "1,325;;]");
}

// A NaN (as the server keeps one) is a value: its cell shows it, and a sum
// over it is NaN, in the exported footer and in the grid's own.
TEST_F(DBGridEhImpExpTest, SumOverANaNIsNaN)
{
  TMemTableEh* T = Parts();
  T->First();
  T->Next();
  T->Edit();
  T->FieldByName(U("n_price"))->SetAsFloat(std::numeric_limits<double>::quiet_NaN());
  T->Post();
  TDBGridEh* G = ShowGrid(T);
  G->SetFooterRowCount(1);
  for (Integer I : {0, 1, 3, 4})
    G->Columns()->Columns(I)->SetVisible(false);
  TColumnEh* Price = G->Columns()->Columns(2);
  Price->Footer()->SetValueType(fvtSum);
  G->SumList()->SetActive(true);
  SelectRows(G, T, {0, 1, 2});
  EXPECT_EQ(ExportLog(G), "[T:Цена; R:0,1; R:NaN; R:0,1; F:NaN;]");
  EXPECT_EQ(G->GetFooterValue(0, Price), U("NaN"));
  SelectRows(G, T, {0, 2});
  EXPECT_EQ(ExportLog(G), "[T:Цена; R:0,1; R:0,1; F:0,2;]");
}

TEST_F(DBGridEhImpExpTest, ImportFillsSelectedRowsAndRefusesWhatTheyCannotHold)
{
  TMemTableEh* T = Parts();
  TDBGridEh* G = ShowGrid(T);
  SelectRows(G, T, {0, 2});
  const std::vector<std::string> Before = Rows(T);
  try {
    Import(G, {{U("10"), U("А")}, {U("30"), U("В")}, {U("50"), U("Д")}});
    ADD_FAILURE() << "a third record into two selected rows was taken";
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message(), U("Вставка не выполнена: записей во вставке больше, чем выделенных строк.\n"
                             "Вставка прервана: ни одна запись не сохранена."));
  }
  EXPECT_EQ(Rows(T), Before);
  SelectRows(G, T, {0, 2});
  Import(G, {{U("10"), U("А")}, {U("30"), U("В")}});
  EXPECT_EQ(Rows(T), (std::vector<std::string>{"10|А|0,1|01.03.2026|<null>", "2|Гайка|0,1|02.03.2026|x",
                                               "30|В|0,1|<null>|<null>", "4|Винт|5|<null>|<null>"}));
  SelectRows(G, T, {0, 1});
  Import(G, {{U("11")}});
  EXPECT_EQ(Rows(T)[0], "11|А|0,1|01.03.2026|<null>");
  EXPECT_EQ(Rows(T)[1], "2|Гайка|0,1|02.03.2026|x") << "a row past the data keeps its values";
}

// Begun in insert state, every record is appended; a single one stays open
// for the user to finish, two or more are all posted.
TEST_F(DBGridEhImpExpTest, InsertStateAppendsAndLeavesASingleRecordOpen)
{
  TMemTableEh* T = Parts();
  TDBGridEh* G = ShowGrid(T);
  G->Selection()->SetSelectionType(gstNon);
  T->Last();
  T->Append();
  Import(G, {{U("7"), U("Шпилька")}});
  EXPECT_EQ(T->State(), dsInsert);
  T->Post();
  EXPECT_EQ(Rows(T).back(), "7|Шпилька|<null>|<null>|<null>");
  T->Append();
  Import(G, {{U("8"), U("Ось")}, {U("9"), U("Вал")}});
  EXPECT_EQ(T->State(), dsBrowse);
  ASSERT_EQ(T->RecordCount(), 7);
  EXPECT_EQ(Rows(T)[6], "9|Вал|<null>|<null>|<null>");
}

// With no selection the records from the current one are overwritten and
// what remains is appended.
TEST_F(DBGridEhImpExpTest, NoSelectionOverwritesFromTheCurrentRecordThenAppends)
{
  TMemTableEh* T = Parts();
  TDBGridEh* G = ShowGrid(T);
  G->Selection()->SetSelectionType(gstNon);
  T->First();
  T->MoveBy(2);
  G->SetSelectedIndex(1);
  Import(G, {{U("Один"), U("1,5")}, {U("Два"), U("2,5")}, {U("Три"), U("3,5")}});
  EXPECT_EQ(Rows(T), (std::vector<std::string>{"1|Болт|0,1|01.03.2026|<null>", "2|Гайка|0,1|02.03.2026|x",
                                               "3|Один|1,5|<null>|<null>", "4|Два|2,5|<null>|<null>",
                                               "<null>|Три|3,5|<null>|<null>"}));
}

TEST_F(DBGridEhImpExpTest, ErrorBoxGoesOnStopsSilentlyOrStopsAsking)
{
  TMemTableEh* T = Parts();
  TDBGridEh* G = ShowGrid(T);
  SelectColumns(G, {0});
  const std::vector<std::vector<QString>> Bad = {{U("x")}, {U("y")}, {U("z")}, {U("40")}};
  {
    TBoxAnswers Box({IDYES});
    Import(G, Bad);
    ASSERT_EQ(Box.Texts.size(), 3u);
    EXPECT_TRUE(Box.Texts[0].startsWith(U("Ошибка при вставке значения:\n"))) << Box.Texts[0].toStdString();
    EXPECT_TRUE(Box.Texts[0].endsWith(U("\n\nИгнорировать ошибку?")));
    EXPECT_EQ(Box.Flags[0] & 0xF, MB_YESNOALL);
    EXPECT_EQ(Rows(T)[3].substr(0, 3), "40|");
  }
  {
    TBoxAnswers Box({IDALL});
    Import(G, Bad);
    EXPECT_EQ(Box.Texts.size(), 1u) << "All asks no more in this import";
  }
  {
    TBoxAnswers Box({IDNO});
    EXPECT_THROW(Import(G, Bad), EAbort);
    EXPECT_EQ(Box.Texts.size(), 1u);
    EXPECT_NE(T->State(), dsEdit);
  }
}

// A memory table whose records reach no resolver takes a failed block back
// and says that no record is kept. One whose driver wrote each record at
// once cannot: a record the failure cut short is dropped, never posted
// half, and the message says how many records were stored before it.
TEST_F(DBGridEhImpExpTest, NoAfterStoredRecordsUndoesOrSaysWhatWasStored)
{
  for (const bool Written : {false, true}) {
    SCOPED_TRACE(Written ? "a driver writes each record" : "no driver");
    auto [T, G] = EmptyTarget();
    TDataDriverEh Driver(nullptr);
    std::vector<std::string> Log;
    Driver.OnUpdateRecord = [&](TDataDriverEh*, TMemTableDataEh*, TMemoryRecordEh* R) {
      Log.push_back(R->Value(1).AsString().toStdString());
    };
    if (Written) {
      T->SetDataDriver(&Driver);
      Driver.SetProviderEOF(true);
    }
    ScopeExit Unbind([T = T] { T->SetDataDriver(nullptr); });
    TBoxAnswers Box({IDNO});
    try {
      Import(G, {{U("1"), U("Болт"), U("1,5")}, {U("2"), U("Гайка"), U("abc")}, {U("3"), U("Винт"), U("2,5")}});
      ADD_FAILURE() << "imported";
    } catch (const EAbort&) {
      ADD_FAILURE() << "silent, though a record was posted";
    } catch (const Exception& E) {
      EXPECT_TRUE(E.Message().contains(Written ? U("записей сохранено до этого места: 1")
                                               : U("ни одна запись не сохранена")))
          << E.Message().toStdString();
    }
    EXPECT_EQ(Box.Texts.size(), 1u);
    EXPECT_EQ(T->State(), dsBrowse);
    EXPECT_EQ(Rows(T), Written ? std::vector<std::string>{"1|Болт|1,5|<null>|<null>"} : std::vector<std::string>{});
    EXPECT_EQ(Log, Written ? std::vector<std::string>{"Болт"} : std::vector<std::string>{});
    delete Form;
    Form = nullptr;
  }
}

// With cached updates a memory table takes a failed block back itself: its
// records, their values and update statuses and its change log are as they
// were before the paste, so that applying the updates afterwards writes only
// the changes made before it; the message says that no record is kept.
TEST_F(DBGridEhImpExpTest, CachedUpdatesTakeAFailedBlockBackWhole)
{
  struct TCase {
    const char* Name;
    int From;   // the id of the record the block starts on
    std::vector<std::vector<QString>> Block;
  };
  const TCase Cases[] = {
    {"over records, one changed before", 1, {{U("Один"), U("1,5")}, {U("Два"), U("2,5")}, {U("Три"), U("abc")}}},
    {"over a new record and appended", 5, {{U("Пять"), U("5,5")}, {U("Шесть"), U("6,5")}, {U("Семь"), U("abc")}}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TMemTableEh* T = Parts();
    std::vector<std::string> Written;
    TDataDriverEh Driver(nullptr);
    Driver.OnUpdateRecord = [&](TDataDriverEh*, TMemTableDataEh*, TMemoryRecordEh* R) {
      std::string Line = std::to_string(int(R->UpdateStatus()));
      for (Integer I = 0; I < R->ValueCount(); ++I)
        Line += "|" + (VarIsNull(R->Value(I)) ? std::string("<null>") : R->Value(I).AsString().toStdString());
      Written.push_back(Line);
    };
    T->SetDataDriver(&Driver);
    Driver.SetProviderEOF(true);   // every record is in the table
    ScopeExit Unbind([&] { T->SetDataDriver(nullptr); });
    T->SetCachedUpdates(true);
    // Changes waiting before the paste: an edit, a new record, a deletion.
    ASSERT_TRUE(T->Locate(U("id"), Variant(2), {}));
    T->Edit();
    T->FieldByName(U("s_note"))->SetAsString(U("правка"));
    T->Post();
    AppendPart(T, {5, U("Шплинт"), 0.5});
    ASSERT_TRUE(T->Locate(U("id"), Variant(4), {}));
    T->Delete();
    const auto State = [&] {
      std::vector<std::string> Out = Rows(T);
      for (T->First(); !T->Eof(); T->Next())
        Out.push_back(std::to_string(int(T->UpdateStatus())));
      return Out;
    };
    const std::vector<std::string> Before = State();
    const size_t LogBefore = T->MemTableData()->RecordsList()->DeltaList().size();

    TDBGridEh* G = ShowGrid(T);
    G->Selection()->SetSelectionType(gstNon);
    ASSERT_TRUE(T->Locate(U("id"), Variant(C.From), {}));
    G->SetSelectedIndex(1);
    TBoxAnswers Box({IDNO});
    try {
      Import(G, C.Block);
      ADD_FAILURE() << "imported";
    } catch (const EAbort&) {
      ADD_FAILURE() << "silent, though records were posted and taken back";
    } catch (const Exception& E) {
      EXPECT_TRUE(E.Message().contains(U("ни одна запись не сохранена"))) << E.Message().toStdString();
    }
    EXPECT_EQ(Box.Texts.size(), 1u);
    EXPECT_EQ(T->State(), dsBrowse);
    EXPECT_EQ(State(), Before);
    EXPECT_EQ(T->MemTableData()->RecordsList()->DeltaList().size(), LogBefore);
    EXPECT_EQ(T->ApplyUpdates(-1), 3);
    EXPECT_EQ(Written, (std::vector<std::string>{std::to_string(int(usModified)) + "|2|Гайка|0,1|02.03.2026|правка",
                                                 std::to_string(int(usInserted)) + "|5|Шплинт|0,5|<null>|<null>",
                                                 std::to_string(int(usDeleted)) + "|4|Винт|5|<null>|<null>"}));
    delete Form;
    Form = nullptr;
  }
}

} // namespace
