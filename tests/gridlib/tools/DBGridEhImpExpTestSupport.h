// DBGridEhImpExpTestSupport.h: a TDBGridEh on a form over a memory table
// of parts (number, name, price, date made, note), shown offscreen, for the
// export, import and clipboard tests.
#pragma once

#include "gridlib/memtable/MemTableEh.h"
#include "gridlib/tools/DBGridEhImpExp.h"
#include "platform/gui/Dialogs.h"

#include "tests/gridlib/tools/DBGridEhToolCtrlsTestSupport.h"

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace impexp_test {

inline QString U(const char* Text) { return QString::fromUtf8(Text); }

struct TPartRow {
  std::optional<int> Id;
  std::optional<QString> Name;
  std::optional<double> Price = {};
  std::optional<TDateTime> Made = {};
  std::optional<QString> Note = {};
};

inline void AddPartFields(TMemTableEh* T)
{
  T->FieldDefs()->Add(U("id"), ftInteger);
  T->FieldDefs()->Add(U("s_name"), ftWideString, 200);
  T->FieldDefs()->Add(U("n_price"), ftFloat);
  T->FieldDefs()->Add(U("d_made"), ftDate);
  T->FieldDefs()->Add(U("s_note"), ftWideString, 200);
}

inline void AppendPart(TMemTableEh* T, const TPartRow& R)
{
  T->Append();
  if (R.Id)
    T->FieldByName(U("id"))->SetAsInteger(*R.Id);
  if (R.Name)
    T->FieldByName(U("s_name"))->SetAsString(*R.Name);
  if (R.Price)
    T->FieldByName(U("n_price"))->SetAsFloat(*R.Price);
  if (R.Made)
    T->FieldByName(U("d_made"))->SetAsDateTime(*R.Made);
  if (R.Note)
    T->FieldByName(U("s_note"))->SetAsString(*R.Note);
  T->Post();
}

// Every row as "id|name|price|date|note", Null as "<null>".
inline std::vector<std::string> Rows(TDataSet* T)
{
  std::vector<std::string> Out;
  const TBookmark Here = T->Bookmark();
  for (T->First(); !T->Eof(); T->Next()) {
    QStringList Cells;
    for (TField* F : *T->Fields())
      Cells << (F->IsNull() ? U("<null>") : F->AsString());
    Out.push_back(Cells.join(QLatin1Char('|')).toStdString());
  }
  if (!Here.isEmpty())
    T->GotoBookmark(Here);
  return Out;
}

// Answers message boxes from a list (the last answer repeats) and keeps
// their texts.
class TBoxAnswers {
public:
  explicit TBoxAnswers(std::deque<Integer> Answers) : FAnswers(std::move(Answers))
  {
    FOld = SetMessageBoxHook([this](const TMessageBoxRequest& R) {
      Texts.push_back(R.Text);
      Flags.push_back(R.Flags);
      const Integer A = FAnswers.front();
      if (FAnswers.size() > 1)
        FAnswers.pop_front();
      return A;
    });
  }
  ~TBoxAnswers() { SetMessageBoxHook(FOld); }
  std::vector<QString> Texts;
  std::vector<UINT> Flags;

private:
  std::deque<Integer> FAnswers;
  TMessageBoxHook FOld;
};

class ImpExpGridTest : public gui_test::GuiTest {
protected:
  void SetUp() override
  {
    GuiTest::SetUp();
    tools_test::RegisterToolsTestClasses();
  }
  void TearDown() override
  {
    delete Form;
    Form = nullptr;
    Sources.clear();
    Tables.clear();
    GuiTest::TearDown();
  }
  TMemTableEh* MakeTable(const std::vector<TPartRow>& Parts)
  {
    auto T = std::make_unique<TMemTableEh>(nullptr);
    AddPartFields(T.get());
    T->CreateDataSet();
    for (const TPartRow& R : Parts)
      AppendPart(T.get(), R);
    T->First();
    Tables.push_back(std::move(T));
    return Tables.back().get();
  }
  // A grid over Table (of the parts' fields) with a column per field; Left
  // places a second grid.
  TDBGridEh* ShowGrid(TDataSet* Table, Integer Left = 8)
  {
    if (!Form) {
      Form = new TForm(Application, 0);
      Form->SetBounds(0, 0, 1100, 320);
    }
    auto* G = new TDBGridEh(Form);
    G->SetParent(Form);
    G->SetBounds(Left, 8, 520, 280);
    const char* Captions[] = {"Номер", "Наименование", "Цена", "Дата", "Примечание"};
    int I = 0;
    for (const char* F : {"id", "s_name", "n_price", "d_made", "s_note"}) {
      TColumnEh* C = G->Columns()->Add();
      C->SetFieldName(U(F));
      C->Title()->SetCaption(U(Captions[I++]));
      C->SetWidth(100);
    }
    auto Source = std::make_unique<TDataSource>(nullptr);
    Source->SetDataSet(Table);
    G->SetDataSource(Source.get());
    Sources.push_back(std::move(Source));
    G->SetOptions(G->Options() + TDBGridOptions{dgMultiSelect});
    G->SetAllowedOperations({alopInsertEh, alopUpdateEh, alopDeleteEh, alopAppendEh});
    Form->Show();
    Application->ProcessMessages();
    return G;
  }
  // An empty table's grid that takes every column of the parts, from its
  // first column on, with nothing selected.
  std::pair<TMemTableEh*, TDBGridEh*> EmptyTarget()
  {
    TMemTableEh* T = MakeTable({});
    TDBGridEh* G = ShowGrid(T, 560);
    G->Selection()->SetSelectionType(gstNon);
    G->SetSelectedIndex(0);
    return {T, G};
  }
  // Selects the rows of the table at the given 0-based positions.
  static void SelectRows(TDBGridEh* G, TDataSet* T, std::initializer_list<int> Positions)
  {
    G->Selection()->Clear();
    for (int P : Positions) {
      T->First();
      T->MoveBy(P);
      G->Selection()->Rows()->SetCurrentRowSelected(true);
    }
    G->Selection()->SetSelectionType(gstRecordBookmarks);
  }
  static TBookmark BookmarkAt(TDataSet* T, int Position)
  {
    T->First();
    T->MoveBy(Position);
    return T->Bookmark();
  }
  // A rectangle from column L, row Top to column R, row Bottom (0-based).
  static void SelectRect(TDBGridEh* G, TDataSet* T, int L, int Top, int R, int Bottom)
  {
    G->Selection()->Clear();
    G->Selection()->Rect()->Select(L, BookmarkAt(T, Top), false);
    G->Selection()->Rect()->Select(R, BookmarkAt(T, Bottom), true);
    G->Selection()->SetSelectionType(gstRectangle);
  }
  static void SelectColumns(TDBGridEh* G, std::initializer_list<int> Columns)
  {
    G->Selection()->Clear();
    bool Add = false;
    for (int C : Columns) {
      G->Selection()->Columns()->Select(G->Columns()->Columns(C), Add);
      Add = true;
    }
    G->Selection()->SetSelectionType(gstColumns);
  }

  TForm* Form = nullptr;
  std::vector<std::unique_ptr<TMemTableEh>> Tables;
  std::vector<std::unique_ptr<TDataSource>> Sources;
};

} // namespace impexp_test
