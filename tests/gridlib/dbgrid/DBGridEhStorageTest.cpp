// DBGridEhStorageTest.cpp: a grid's column layout and row height saved to
// an INI file, the registry stand-in and the settings tree, and restored into
// a grid made afresh: all of it, around a missing column, a new column, two
// columns on one field, a column without a field and damaged records.
#include "gridlib/dbgrid/DBGridEh.h"
#include "gridlib/foundation/SettingsKeepersEh.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/TypInfo.h"

#include "tests/gridlib/dbgrid/DBGridTestSupport.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace dbgrid_test;

namespace {

QString St(const char* Text) { return QString::fromUtf8(Text); }

// What a restore brings back of one column.
struct TColumnState {
  Integer Index;
  Integer Width;
  TSortMarkerEh Marker;
  Integer SortIndex;
  bool Visible;
  Integer DropDownRows;
  bool operator==(const TColumnState&) const = default;
};

TColumnState StateOf(TColumnEh* C)
{
  return {C->Index(), C->Width(), C->Title()->SortMarker(), C->Title()->SortIndex(), C->Visible(), C->DropDownRows()};
}

std::ostream& operator<<(std::ostream& Out, const TColumnState& S)
{
  return Out << "{index " << S.Index << ", width " << S.Width << ", marker " << int(S.Marker) << ", sort index "
             << S.SortIndex << ", visible " << S.Visible << ", rows " << S.DropDownRows << "}";
}

// Columns on: id; s_name twice; none; and, when Extra, n_qty.
std::unique_ptr<TDBGridEh> NewGrid(bool Extra = false, bool WithPrice = true)
{
  auto Grid = std::make_unique<TDBGridEh>(nullptr);
  Grid->SetName(St("OrdersGrid"));
  for (const char* Field : {"id", "s_name", "s_name", "", "n_price"}) {
    if (!WithPrice && String::fromUtf8(Field) == St("n_price"))
      continue;
    TColumnEh* C = Grid->Columns()->Add();
    C->SetFieldName(St(Field));
    C->SetWidth(64);
  }
  if (Extra) {
    TColumnEh* C = Grid->Columns()->Add();
    C->SetFieldName(St("n_qty"));
    C->SetWidth(33);
  }
  return Grid;
}

// The user's arrangement: every column changed, the two on s_name apart.
void Arrange(TDBGridEh* Grid)
{
  TDBGridColumnsEh* Cs = Grid->Columns();
  const Integer Widths[] = {101, 102, 103, 104, 105};
  for (Integer I = 0; I < Cs->Count() && I < 5; ++I) {
    Cs->Columns(I)->SetWidth(Widths[I]);
    Cs->Columns(I)->SetDropDownRows(10 + I);
  }
  Cs->Columns(2)->Title()->SetSortMarker(smDownEh);
  Cs->Columns(2)->Title()->SetSortIndex(1);
  Cs->Columns(0)->Title()->SetSortMarker(smUpEh);
  Cs->Columns(0)->Title()->SetSortIndex(2);
  Cs->Columns(3)->SetVisible(false);
  Cs->Columns(1)->SetIndex(3);   // id, s_name(2), none, s_name(1), n_price
  Grid->SetRowHeight(27);
  Grid->SetRowLines(2);
}

std::vector<TColumnState> States(TDBGridEh* Grid, const std::vector<TColumnEh*>& ByCreation)
{
  (void)Grid;
  std::vector<TColumnState> Result;
  for (TColumnEh* C : ByCreation)
    Result.push_back(StateOf(C));
  return Result;
}

// The columns in the order they were made (their IDs).
std::vector<TColumnEh*> ByCreation(TDBGridEh* Grid)
{
  std::vector<TColumnEh*> Result(std::size_t(Grid->Columns()->Count()));
  for (Integer I = 0; I < Grid->Columns()->Count(); ++I) {
    TColumnEh* C = Grid->Columns()->Columns(I);
    Result[std::size_t(C->ID())] = C;
  }
  return Result;
}

// One store: how a grid is written into it and read back, and how one
// column's stored record is damaged.
struct TStore {
  const char* Name;
  std::function<void(TDBGridEh*)> Save;
  std::function<void(TDBGridEh*)> Restore;
  std::function<void(TDBGridEh*, TColumnEh*, const String&)> Damage;
};

class DBGridEhStorageTest : public gui_test::GuiTest {
protected:
  void SetUp() override
  {
    GuiTest::SetUp();
    RegisterTestClasses();
    ASSERT_TRUE(Dir.isValid());
    IniName = Dir.filePath(St("layout.ini"));
    OldRegistry = TRegIniFile::StoreFileName();
    TRegIniFile::SetStoreFileName(Dir.filePath(St("registry.ini")));
  }
  void TearDown() override
  {
    TRegIniFile::SetStoreFileName(OldRegistry);
    GuiTest::TearDown();
  }
  std::vector<TStore> Stores()
  {
    const TDBGridEhRestoreParams All{grpColIndexEh, grpColWidthsEh, grpSortMarkerEh, grpColVisibleEh,
                                     grpRowHeightEh, grpDropDownRowsEh, grpDropDownWidthEh};
    return {
      {"INI file", [this](TDBGridEh* G) { G->SaveGridLayoutIni(IniName, St("Orders"), true); },
       [this, All](TDBGridEh* G) { G->RestoreGridLayoutIni(IniName, St("Orders"), All); },
       [this](TDBGridEh* G, TColumnEh* C, const String& V) {
         TIniFile Ini(IniName);
         Ini.WriteString(St("Orders"), G->Name() + St(".") + G->ColumnStorageKey(C), V);
       }},
      {"registry", [](TDBGridEh* G) { TRegIniFile R(St("Software\\Velmora")); G->SaveGridLayout(&R); },
       [All](TDBGridEh* G) { TRegIniFile R(St("Software\\Velmora")); G->RestoreGridLayout(&R, All); },
       [](TDBGridEh* G, TColumnEh* C, const String& V) {
         TRegIniFile R(St("Software\\Velmora"));
         R.WriteString(GridSectionNameEh(G), G->Name() + St(".") + G->ColumnStorageKey(C), V);
       }},
      // The tree goes through the program's INI settings file and back.
      {"settings tree",
       [this](TDBGridEh* G) {
         TSettingsKeeperEh K;
         G->WriteSettings(&K, {gskoRowHeightEh}, TColumnEhSettingsKeeperOptions::FromBits(0x3f));
         TMemIniFile Ini(IniName);
         SaveSettingsKeeperToIniEh(&K, &Ini, St("Tree"));
         Ini.UpdateFile();
       },
       [this](TDBGridEh* G) {
         TSettingsKeeperEh K;
         TMemIniFile Ini(IniName);
         LoadSettingsKeeperFromIniEh(&K, &Ini, St("Tree"));
         G->ReadSettings(&K);
       },
       [this](TDBGridEh* G, TColumnEh* C, const String& V) {
         // "ColWidth,Visible,TitleSortMarker" of the column.
         TMemIniFile Ini(IniName);
         const String Section = St("Tree\\Columns\\") + G->ColumnStorageKey(C);
         const QStringList Parts = V.split(QLatin1Char('|'));
         Ini.WriteString(Section, St("ColWidth"), Parts.value(0));
         Ini.WriteString(Section, St("Visible"), Parts.value(1));
         Ini.WriteString(Section, St("TitleSortMarker"), Parts.value(2));
         Ini.UpdateFile();
       }},
    };
  }

  QTemporaryDir Dir;
  String IniName;
  String OldRegistry;
};

TEST_F(DBGridEhStorageTest, EveryStoreGivesBackTheWholeLayout)
{
  for (const TStore& S : Stores()) {
    QFile::remove(IniName);
    auto Saved = NewGrid();
    Arrange(Saved.get());
    S.Save(Saved.get());
    auto Restored = NewGrid();
    S.Restore(Restored.get());
    EXPECT_EQ(States(Restored.get(), ByCreation(Restored.get())), States(Saved.get(), ByCreation(Saved.get())))
        << S.Name << ": two columns on one field and one without keep their own values";
    EXPECT_EQ(Restored->RowHeight(), 27) << S.Name;
    EXPECT_EQ(Restored->RowLines(), 2) << S.Name;
    EXPECT_NE(Restored->ColumnStorageKey(Restored->Columns()->Columns(1)),
              Restored->ColumnStorageKey(Restored->Columns()->Columns(3)))
        << S.Name;
  }
}

// The cases that change what is stored or what is restored into.
TEST_F(DBGridEhStorageTest, MissingNewAndDamagedColumns)
{
  struct TCase {
    const char* Name;
    bool SavedHasPrice;    // the saved grid had a column the restored one lacks (false: the reverse)
    bool RestoredExtra;    // the restored grid has a column added since
    const char* IniDamage;  // the stored record of column id (INI and registry)
    const char* TreeDamage; // its ColWidth|Visible|TitleSortMarker in the tree
    TColumnState IdExpected;
    // The tree keeps the sort index and drop-down rows of an undamaged key.
    TColumnState TreeExpected;
  };
  // The id column is saved as {index 0, width 101, up, second by sort index, visible, 10 rows}.
  const TColumnState Whole{0, 101, smUpEh, 1, true, 10};
  const TCase Cases[] = {
    {"as saved", true, false, nullptr, nullptr, Whole, Whole},
    {"a column no longer there", true, false, nullptr, nullptr, Whole, Whole},
    {"a column added since", true, true, nullptr, nullptr, Whole, Whole},
    {"an empty field moves nothing", true, false, "0,,2,1,2,10", "|True|smUpEh", {0, 64, smUpEh, 1, true, 10},
     {0, 64, smUpEh, 1, true, 10}},
    {"words and out-of-range values", true, false, "0,-5,9,1,x,-3", "-5|Maybe|smSidewaysEh",
     {0, 64, smNoneEh, 0, true, 7}, {0, 64, smNoneEh, 0, true, 10}},
  };
  for (const TStore& S : Stores())
    for (const TCase& C : Cases) {
      const std::string What = std::string(S.Name) + ": " + C.Name;
      QFile::remove(IniName);
      auto Saved = NewGrid(false, C.SavedHasPrice);
      Arrange(Saved.get());
      S.Save(Saved.get());
      const bool Missing = std::string(C.Name) == "a column no longer there";
      auto Restored = NewGrid(C.RestoredExtra, !Missing);
      const char* Damage = std::string(S.Name) == "settings tree" ? C.TreeDamage : C.IniDamage;
      if (Damage)
        S.Damage(Restored.get(), Restored->Columns()->Columns(0), St(Damage));
      const Integer HeightBefore = Restored->RowHeight();
      S.Restore(Restored.get());
      const std::vector<TColumnEh*> Cs = ByCreation(Restored.get());
      EXPECT_EQ(StateOf(Cs[0]), std::string(S.Name) == "settings tree" ? C.TreeExpected : C.IdExpected) << What;
      EXPECT_EQ(Cs[2]->Width(), 103) << What << ": the second column on s_name";
      EXPECT_EQ(Cs[1]->Width(), 102) << What << ": the first column on s_name";
      EXPECT_EQ(Cs[3]->Visible(), false) << What << ": the column without a field";
      EXPECT_NE(Restored->RowHeight(), HeightBefore) << What;
      if (C.RestoredExtra) {
        TColumnEh* New = Cs.back();
        EXPECT_EQ(New->Width(), 33) << What << ": the new column keeps its width";
        EXPECT_TRUE(New->Visible()) << What;
      }
      // The order is a permutation: no two columns ended on one place.
      std::vector<Integer> Indexes;
      for (TColumnEh* Col : Cs)
        Indexes.push_back(Col->Index());
      std::sort(Indexes.begin(), Indexes.end());
      for (Integer I = 0; I < Integer(Indexes.size()); ++I)
        EXPECT_EQ(Indexes[std::size_t(I)], I) << What;
    }
}

// A stored layout without its grid record leaves the row height alone.
TEST_F(DBGridEhStorageTest, NoGridRecordKeepsTheRowHeight)
{
  auto Saved = NewGrid();
  Arrange(Saved.get());
  Saved->SaveColumnsLayoutIni(IniName, St("Orders"), true);
  auto Restored = NewGrid();
  Restored->SetRowHeight(31);
  Restored->SetRowLines(1);
  Restored->RestoreGridLayoutIni(IniName, St("Orders"), {grpRowHeightEh, grpColWidthsEh});
  EXPECT_EQ(Restored->RowHeight(), 31);
  EXPECT_EQ(Restored->RowLines(), 1);
  EXPECT_EQ(Restored->Columns()->Columns(0)->Width(), 101);
}

// The row-panel placement and the column filter come back from each
// store; values parted by blanks are read; absurd sizes are left unused.
TEST_F(DBGridEhStorageTest, PlacementFilterBlanksAndBounds)
{
  const TDBGridEhRestoreParams All{grpColIndexEh,      grpColWidthsEh,     grpSortMarkerEh,
                                   grpColVisibleEh,    grpRowHeightEh,     grpDropDownRowsEh,
                                   grpDropDownWidthEh, grpRowPanelColPlacementEh};
  auto Saved = NewGrid();
  Saved->Columns()->Columns(1)->SetInRowLinePos(2);
  Saved->Columns()->Columns(1)->SetInRowLineHeight(3);
  Saved->Columns()->Columns(4)->STFilter()->SetExpressionStr(St(">10"));

  // INI file: the placement is fields 8 and 9.
  Saved->SaveGridLayoutIni(IniName, St("Orders"), true);
  auto FromIni = NewGrid();
  FromIni->RestoreGridLayoutIni(IniName, St("Orders"), All);
  EXPECT_EQ(FromIni->Columns()->Columns(1)->InRowLinePos(), 2);
  EXPECT_EQ(FromIni->Columns()->Columns(1)->InRowLineHeight(), 3);

  // Settings tree: the placement and the filter expression.
  TSettingsKeeperEh Tree;
  Saved->WriteSettings(&Tree, {}, {cskoRowPanelColPlacementEh, cskoColSTFilterEh});
  auto FromTree = NewGrid();
  FromTree->ReadSettings(&Tree);
  EXPECT_EQ(FromTree->Columns()->Columns(1)->InRowLinePos(), 2);
  EXPECT_EQ(FromTree->Columns()->Columns(1)->InRowLineHeight(), 3);
  EXPECT_EQ(FromTree->Columns()->Columns(4)->STFilter()->ExpressionStr(), St(">10"));

  // Damaged or hand-written records, for the id column and the grid.
  struct TCase {
    const char* Name;
    const char* Column;
    const char* Grid;
    Integer Width, Rows, LinePos, RowHeight;
  };
  const TCase Cases[] = {
    {"blanks part the fields", "0 77 0 1 0 9 0 1 1", "25 1", 77, 9, 1, 25},
    {"blanks around commas", "0 , 78,0,1 ,0,  8", "26,1", 78, 8, 0, 26},
    {"huge values", "0,2147483647,0,1,0,100000,0,5000,1", "100000,100000", 64, 7, 0, -1},
  };
  for (const TCase& C : Cases) {
    TIniFile Ini(IniName);
    auto Grid = NewGrid();
    Ini.WriteString(St("Orders"), Grid->Name() + St(".") + Grid->ColumnStorageKey(Grid->Columns()->Columns(0)),
                    St(C.Column));
    Ini.WriteString(St("Orders"), St("(Default)"), St(C.Grid));
    const Integer HeightBefore = Grid->RowHeight();
    Grid->RestoreGridLayoutIni(IniName, St("Orders"), All);
    TColumnEh* Id = Grid->Columns()->Columns(0);
    EXPECT_EQ(Id->Width(), C.Width) << C.Name;
    EXPECT_EQ(Id->DropDownRows(), C.Rows) << C.Name;
    EXPECT_EQ(Id->InRowLinePos(), C.LinePos) << C.Name;
    EXPECT_EQ(Grid->RowHeight(), C.RowHeight < 0 ? HeightBefore : C.RowHeight) << C.Name;
    EXPECT_LE(Grid->RowLines(), 1) << C.Name;
  }
}

// A column filter whose stored text no longer parses is left out; every
// other stored setting, of that column and of the rest, still comes back.
TEST_F(DBGridEhStorageTest, DamagedFilterTextLeavesTheRestOfTheSettings)
{
  auto Saved = NewGrid();
  for (Integer I = 0; I < Saved->Columns()->Count(); ++I)
    Saved->Columns()->Columns(I)->SetWidth(70 + I);
  Saved->Columns()->Columns(0)->STFilter()->SetExpressionStr(St(">1"));
  Saved->Columns()->Columns(4)->STFilter()->SetExpressionStr(St(">10"));
  TSettingsKeeperEh K;
  Saved->WriteSettings(&K, {}, {cskoColWidthsEh, cskoColSTFilterEh});
  TMemIniFile Ini(IniName);
  SaveSettingsKeeperToIniEh(&K, &Ini, St("Tree"));
  Ini.WriteString(St("Tree\\Columns\\") + Saved->ColumnStorageKey(Saved->Columns()->Columns(0)),
                  St("STFilterExpressionStr"), St("=((("));
  TSettingsKeeperEh Damaged;
  LoadSettingsKeeperFromIniEh(&Damaged, &Ini, St("Tree"));
  auto Restored = NewGrid();
  EXPECT_NO_THROW(Restored->ReadSettings(&Damaged));
  for (Integer I = 0; I < Restored->Columns()->Count(); ++I)
    EXPECT_EQ(Restored->Columns()->Columns(I)->Width(), 70 + I) << "column " << I;
  EXPECT_EQ(Restored->Columns()->Columns(0)->STFilter()->ExpressionStr(), String());
  EXPECT_EQ(Restored->Columns()->Columns(4)->STFilter()->ExpressionStr(), St(">10"));
}

// A grid without a behaviour object writes what the default one chooses.
TEST_F(DBGridEhStorageTest, SettingsWrittenWithoutABehaviourObject)
{
  const auto Written = [this](TDBGridEh* G, const char* File) {
    TSettingsKeeperEh K;
    G->WriteSettings(&K);
    const String Name = Dir.filePath(St(File));
    TMemIniFile Ini(Name);
    SaveSettingsKeeperToIniEh(&K, &Ini, St("Tree"));
    Ini.UpdateFile();
    QFile F(Name);
    EXPECT_TRUE(F.open(QIODevice::ReadOnly));
    return F.readAll();
  };
  auto Grid = NewGrid();
  Arrange(Grid.get());
  const QByteArray WithCenter = Written(Grid.get(), "with.ini");
  Grid->SetCenter(nullptr);
  const QByteArray Without = Written(Grid.get(), "without.ini");
  EXPECT_FALSE(Without.isEmpty());
  EXPECT_EQ(Without, WithCenter);
}

// The interceptor the registry gives an object: the one registered for the
// nearest class it descends from.
std::unique_ptr<TStoragePropertyInterceptor> InterceptorFor(TObject* Target)
{
  const TStoragePropertyInterceptorClassEh* Best = nullptr;
  TClass BestClass = nullptr;
  const auto Registered = StoragePropertyInterceptorsEh();
  for (const auto& [Class, Interceptor] : Registered)
    if (Target->InheritsFrom(Class) && (!BestClass || Class->InheritsFrom(BestClass))) {
      Best = &Interceptor;
      BestClass = Class;
    }
  return std::unique_ptr<TStoragePropertyInterceptor>(Best ? Best->Create(Target) : nullptr);
}

// A layout stored through the interceptors, as a form's property store
// writes and reads published values by name, and read into a new grid: the
// order by field names (a name twice: the later place wins; an unknown one
// is passed over) and the widths, which under auto-fitting are the shares.
TEST_F(DBGridEhStorageTest, InterceptorsStoreTheColumnOrderAndWidths)
{
  auto Saved = NewGrid();
  Arrange(Saved.get());
  auto Order = InterceptorFor(Saved->Columns());
  ASSERT_TRUE(Order && Order->ClassType() == TColumnsEhPropertyInterceptor::StaticClass());
  const String Index = GetStrProp(Order.get(), St("ColumnsIndex"));
  EXPECT_EQ(Index, St(R"("id","s_name","","s_name","n_price")"));
  std::vector<Int64> Widths;
  for (Integer I = 0; I < Saved->Columns()->Count(); ++I) {
    auto Column = InterceptorFor(Saved->Columns()->Columns(I));
    ASSERT_TRUE(Column && Column->ClassType() == TColumnEhPropertyInterceptor::StaticClass());
    Widths.push_back(GetOrdProp(Column.get(), St("Width")));
  }
  EXPECT_EQ(Widths, (std::vector<Int64>{101, 103, 104, 102, 105}));

  auto Restored = NewGrid();
  SetStrProp(InterceptorFor(Restored->Columns()).get(), St("ColumnsIndex"), St(R"("n_price", "nope", "id")"));
  QStringList Fields;
  for (Integer I = 0; I < Restored->Columns()->Count(); ++I)
    Fields << Restored->Columns()->Columns(I)->FieldName();
  EXPECT_EQ(Fields, (QStringList{St("n_price"), St("s_name"), St("id"), St("s_name"), St("")}))
      << "each name takes its place in the list; unknown names hold theirs";
  SetStrProp(InterceptorFor(Restored->Columns()).get(), St("ColumnsIndex"), St(R"("id","id")"));
  EXPECT_EQ(Restored->Columns()->Columns(1)->FieldName(), St("id")) << "the later place wins";
  for (Integer I = 0; I < Restored->Columns()->Count(); ++I)
    SetOrdProp(InterceptorFor(Restored->Columns()->Columns(I)).get(), St("Width"), 40 + I);
  for (Integer I = 0; I < Restored->Columns()->Count(); ++I)
    EXPECT_EQ(Restored->Columns()->Columns(I)->Width(), 40 + I);

  // Auto-fitted columns share the client width as the stored widths say.
  auto Form = std::make_unique<TForm>(nullptr, 0);
  Form->SetBounds(0, 0, 640, 300);
  auto Fitted = NewGrid(false, false);
  Fitted->SetParent(Form.get());
  Fitted->SetBounds(0, 0, 600, 200);
  Fitted->SetAutoFitColWidths(true);
  Fitted->Columns()->Columns(3)->SetVisible(false);
  Form->Show();
  Application->ProcessMessages();
  const Integer Shares[] = {100, 300, 100};
  for (Integer I = 0; I < 3; ++I)
    SetOrdProp(InterceptorFor(Fitted->Columns()->Columns(I)).get(), St("Width"), Shares[I]);
  Application->ProcessMessages();
  const Integer W0 = Fitted->Columns()->Columns(0)->Width();
  const Integer W1 = Fitted->Columns()->Columns(1)->Width();
  const Integer W2 = Fitted->Columns()->Columns(2)->Width();
  EXPECT_EQ(Fitted->Columns()->Columns(1)->InitWidth(), 300);
  EXPECT_NEAR(W1, 3 * W0, 3) << W0 << " " << W1 << " " << W2;
  EXPECT_NEAR(W2, W0, 1);
  EXPECT_GT(W0, 100) << "fitted to the grid, not taken as they stand";
}

TEST(DBGridEhWords, WordsAreSplitAtRunsOfDelimiters)
{
  const QByteArray D(" ,");
  EXPECT_EQ(WordPositionEh(1, St("  2,,120 x"), D), 3);
  EXPECT_EQ(ExtractWordEh(2, St("  2,,120 x"), D), St("120"));
  EXPECT_EQ(ExtractWordEh(3, St("  2,,120 x"), D), St("x"));
  EXPECT_EQ(ExtractWordEh(4, St("  2,,120 x"), D), String());
  EXPECT_EQ(WordPositionEh(1, St(", ,"), D), 0);
}

} // namespace
