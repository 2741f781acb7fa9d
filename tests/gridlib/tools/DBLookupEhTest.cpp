// DBLookupEhTest.cpp: the lookup combo box over warehouses of the test
// server: the list value of the document's key, typing search taken
// literally, the drop-down list and its closing, the typing filter, and the
// key written back to the record.
#include "tests/gridlib/tools/LookupTestSupport.h"

using namespace lookup_test;

namespace {

class DBLookupEh : public LookupFormTest {
protected:
  void SetUp() override
  {
    LookupFormTest::SetUp();
    Combo = new TDBLookupComboboxEh(Form);
    Combo->SetName(S("cb_department"));
    Combo->SetParent(Form);
    Combo->SetBounds(8, 8, 200, 24);
    Combo->SetListSource(WarehouseSource.get());
    Combo->SetKeyField(S("id"));
    Combo->SetListField(S("s_caption;s_city"));
    Combo->SetDataSource(DocSource.get());
    Combo->SetDataField(S("id_warehouse"));
    ShowForm();
  }
  void Focus()
  {
    Combo->SetFocus();
    Application->ProcessMessages();
  }
  Variant DocKey() { return Docs->FieldByName(S("id_warehouse"))->Value(); }
  bool Shown() { return Combo->ListVisible() && Combo->DataList()->Visible(); }

  TDBLookupComboboxEh* Combo = nullptr;
};

TEST_F(DBLookupEh, ShowsTheListValueOfTheRecordsKey)
{
  EXPECT_EQ(Combo->Text(), S("Склад готовой продукции"));
  EXPECT_EQ(VarToStr(Combo->KeyValue()), S("3"));
  Docs->Next();   // key 999: in no warehouse
  EXPECT_EQ(Combo->Text(), S(""));
  EXPECT_EQ(VarToStr(Combo->KeyValue()), S("999"));
  Docs->Next();   // no key
  EXPECT_EQ(Combo->Text(), S(""));
  EXPECT_TRUE(VarIsNull(Combo->KeyValue()));
}

// The key looked up in another source's dataset: found there, moving it;
// nothing without a source, an open dataset or a key.
TEST_F(DBLookupEh, LocatesTheKeyInAnotherListSource)
{
  auto Copy = NewQuery("select id, s_caption from lk_warehouse order by id desc");
  TDataSource CopySource(nullptr);
  CopySource.SetDataSet(Copy.get());
  EXPECT_FALSE(Combo->LocateKeyInListSource(&CopySource)) << "closed";
  Copy->Open();
  EXPECT_TRUE(Combo->LocateKeyInListSource(&CopySource));
  EXPECT_EQ(Copy->FieldByName(S("id"))->AsInteger(), 3);
  EXPECT_EQ(VarToStr(Combo->KeyValue()), S("3"));
  EXPECT_FALSE(Combo->LocateKeyInListSource(nullptr));
  Docs->Next();   // key 999: in no warehouse
  EXPECT_FALSE(Combo->LocateKeyInListSource(&CopySource));
  Docs->Next();   // no key
  EXPECT_FALSE(Combo->LocateKeyInListSource(&CopySource));
  CopySource.SetDataSet(nullptr);
}

// The list fields side by side: each field's display width in digits of
// the control's font and a small gap.
TEST_F(DBLookupEh, ListFieldsWidthAddsTheFields)
{
  const Integer Both = Combo->GetListFieldsWidth();
  Combo->SetListField(S("s_caption"));
  const Integer Caption = Combo->GetListFieldsWidth();
  Combo->SetListField(S("s_city"));
  const Integer City = Combo->GetListFieldsWidth();
  EXPECT_GT(Caption, 4);
  EXPECT_GT(City, 4);
  EXPECT_EQ(Both, Caption + City);
  TField* F = Warehouses->FieldByName(S("s_city"));
  F->SetDisplayWidth(F->DisplayWidth() * 2);
  EXPECT_EQ(Combo->GetListFieldsWidth() - 4, 2 * (City - 4));
}

// A key the list lacks shows nothing, and leaving the control writes
// nothing over it.
TEST_F(DBLookupEh, KeyNotInTheListWritesNothing)
{
  ASSERT_TRUE(Docs->Locate(S("id"), Variant(2), {}));
  Focus();
  Other->SetFocus();
  Application->ProcessMessages();
  Docs->Edit();
  Docs->FieldByName(S("s_note"))->SetAsString(S("правка"));
  Docs->Post();
  EXPECT_EQ(Stored("select id_warehouse from lk_doc where id = 2"), "999");
  EXPECT_EQ(Stored("select s_note from lk_doc where id = 2"), "правка");
}

// Typed text is a literal, case-insensitive prefix: wildcards, quotes and
// brackets find the warehouse that begins with them.
TEST_F(DBLookupEh, TypingFindsTheLiteralPrefix)
{
  struct Case { const char* Typed; const char* Shown; int Key; };
  const Case Cases[] = {
    {"%", "%скидка", 5},
    {"_", "_резерв", 6},
    {"'", "'Кавычки", 7},
    {"[", "[Склад]", 8},
    {"СКЛАД С", "склад сырья", 4},
    {"склад г", "Склад готовой продукции", 3},
    {"ё", "Ёмкости", 9},
    {"емк", "Ёмкости", 9},   // е typed for ё, as people do
    {"ЕМКОСТИ", "Ёмкости", 9},
    {"ab", "Abcde", 1},
  };
  Focus();
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Typed);
    Combo->SelectAll();
    gui_test::Key(Combo, Qt::Key_Delete);
    gui_test::Type(Combo, S(C.Typed));
    EXPECT_EQ(Combo->Text(), S(C.Shown));
    EXPECT_EQ(VarToStr(Combo->KeyValue()), QString::number(C.Key));
    // The completed part after the typed text stays selected.
    EXPECT_EQ(Combo->SelStart(), S(C.Typed).size());
    EXPECT_EQ(Combo->SelLength(), S(C.Shown).size() - S(C.Typed).size());
  }
  // Nothing begins with "abx": the key and the text stay.
  gui_test::Type(Combo, S("x"));
  EXPECT_EQ(Combo->Text(), S("Abcde"));
  EXPECT_EQ(VarToStr(Combo->KeyValue()), S("1"));
  // Backspace widens the selection without a search.
  gui_test::Key(Combo, Qt::Key_Backspace, Qt::NoModifier, S("\b"));
  EXPECT_EQ(Combo->SelStart(), 1);
  EXPECT_EQ(VarToStr(Combo->KeyValue()), S("1"));
}

// With a source of its own in the drop-down box, the focused control
// chooses from that narrower list; unfocused it shows the key's text from
// ListSource again.
TEST_F(DBLookupEh, FocusedControlChoosesFromTheDropDownBoxSource)
{
  auto Moscow = NewQuery("select id, s_caption, s_city from lk_warehouse where s_city = 'Москва' order by id");
  Moscow->Open();
  TDataSource MoscowSource(nullptr);
  MoscowSource.SetDataSet(Moscow.get());
  Combo->DropDownBox()->SetListSource(&MoscowSource);
  EXPECT_FALSE(Combo->UsesDropDownBoxListSource());
  Focus();
  EXPECT_TRUE(Combo->UsesDropDownBoxListSource());
  EXPECT_EQ(Combo->Text(), S("Склад готовой продукции"));
  gui_test::Key(Combo, Qt::Key_Down);   // the next of Moscow: 4 is in Клин
  EXPECT_EQ(Combo->Text(), S("%скидка"));
  EXPECT_EQ(VarToStr(Combo->KeyValue()), S("5"));
  Other->SetFocus();
  Application->ProcessMessages();
  EXPECT_FALSE(Combo->UsesDropDownBoxListSource());
  EXPECT_EQ(Combo->Text(), S("%скидка"));
  EXPECT_EQ(Warehouses->FieldByName(S("id"))->AsInteger(), 5) << "the key found in ListSource";
  Combo->DropDownBox()->SetListSource(nullptr);
}

TEST_F(DBLookupEh, ArrowsStepThroughTheList)
{
  Focus();
  gui_test::Key(Combo, Qt::Key_Down);
  EXPECT_EQ(Combo->Text(), S("склад сырья"));
  gui_test::Key(Combo, Qt::Key_Up);
  gui_test::Key(Combo, Qt::Key_Up);
  gui_test::Key(Combo, Qt::Key_Up);
  gui_test::Key(Combo, Qt::Key_Up);
  EXPECT_EQ(Combo->Text(), S("Abcde"));
  Other->SetFocus();
  Application->ProcessMessages();
  EXPECT_EQ(VarToStr(DocKey()), S("1"));
}

enum TCloseBy { cbEnter, cbEscape, cbClickElsewhere, cbClickOnRow };

// The list drops down under the editor with its columns and titles, never
// takes the activation, and closes four ways; only Enter and a click on a
// row take the chosen key, and the record then holds it.
TEST_F(DBLookupEh, DropDownClosesAndWritesTheChosenKey)
{
  struct Case { int By; const char* Written; const char* Shown; };
  const Case Cases[] = {
    {cbEnter, "4", "склад сырья"},
    {cbEscape, "3", "Склад готовой продукции"},
    {cbClickElsewhere, "3", "Склад готовой продукции"},
    {cbClickOnRow, "5", "%скидка"},
  };
  Combo->DropDownBox()->SetShowTitles(true);
  Combo->DropDownBox()->SetWidth(-1);
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.By);
    ASSERT_TRUE(Docs->Locate(S("id"), Variant(1), {}));
    Focus();
    // Alt+Down, the drop-down button's key, opens it.
    gui_test::Key(Combo, Qt::Key_Down, Qt::AltModifier);
    Application->ProcessMessages();
    ASSERT_TRUE(Shown());
    EXPECT_EQ(Screen->ActiveForm(), Form);
    EXPECT_EQ(Screen->ActiveControl(), Combo);
    TPopupInnerDataGridEh* Grid = Combo->DataList()->InnerDataGrid();
    EXPECT_EQ(Grid->Columns()->Count(), 2);
    EXPECT_TRUE(Grid->ShowTitles());
    EXPECT_EQ(Grid->ListRowCount(), 7);
    EXPECT_GE(Combo->DataList()->Width(), Combo->Width());
    // Below the editor.
    EXPECT_GE(Combo->DataList()->Top(), Combo->ClientToScreen(TPoint(0, Combo->Height())).Y - 1);
    EXPECT_TRUE(Grid->KeyRowVisible());
    gui_test::Key(Combo, Qt::Key_Down);
    EXPECT_EQ(VarToStr(Combo->DataList()->KeyValue()), S("4"));
    switch (C.By) {
    case cbEnter: gui_test::Key(Combo, Qt::Key_Return, Qt::NoModifier, S("\r")); break;
    case cbEscape: gui_test::Key(Combo, Qt::Key_Escape, Qt::NoModifier, S("\x1b")); break;
    case cbClickElsewhere:
      gui_test::Click(Other);
      Other->SetFocus();
      break;
    case cbClickOnRow: {
      // The rows follow the mouse; the release on a row accepts it.
      const TRect Row = Grid->CellRect(0, Grid->TopDataOffset() + 4, false);
      gui_test::Click(Grid, QPoint(Row.Left + 5, (Row.Top + Row.Bottom) / 2));
      break;
    }
    }
    Application->ProcessMessages();
    EXPECT_FALSE(Shown());
    EXPECT_EQ(Screen->ActiveForm(), Form);
    EXPECT_EQ(Combo->Text(), S(C.Shown));
    Other->SetFocus();
    Application->ProcessMessages();
    if (Docs->State() != dsBrowse)
      Docs->Post();
    EXPECT_EQ(Stored("select id_warehouse from lk_doc where id = 1"), C.Written);
    testsupport::OdbcSession().Exec("update lk_doc set id_warehouse = 3 where id = 1");
    Docs->Requery();
  }
}

// A press on the drop-down button, dragged into the list and let go over a
// row, picks that row in one gesture; let go beside the list, nothing.
TEST_F(DBLookupEh, PressOnTheButtonDragIntoTheListAndRelease)
{
  ASSERT_TRUE(Docs->Locate(S("id"), Variant(1), {}));
  Focus();
  TEditButtonControlEh* Button = Combo->GetEditButtonControlByEditButton(Combo->EditButton());
  ASSERT_NE(Button, nullptr);
  const QPoint Start(Button->Width() / 2, Button->Height() / 2);
  {
    gui_test::TMouseDrag D(Button, Start);
    ASSERT_TRUE(Shown());
    TPopupInnerDataGridEh* Grid = Combo->DataList()->InnerDataGrid();
    const TRect Row = Grid->CellRect(0, Grid->TopDataOffset() + 4, false);
    const TPoint At = Button->ScreenToClient(Grid->ClientToScreen(TPoint(Row.Left + 5, (Row.Top + Row.Bottom) / 2)));
    D.MoveTo(QPoint(At.X, At.Y));
    D.Release();
  }
  Application->ProcessMessages();
  EXPECT_FALSE(Shown());
  EXPECT_EQ(Combo->Text(), S("%скидка"));
  EXPECT_EQ(VarToStr(Combo->KeyValue()), S("5"));

  {
    gui_test::TMouseDrag D(Button, Start);
    ASSERT_TRUE(Shown());
    D.MoveTo(Start + QPoint(-40, 0));
    D.Release();
  }
  Application->ProcessMessages();
  EXPECT_EQ(VarToStr(Combo->KeyValue()), S("5")) << "let go beside the list: nothing picked";
  Combo->CloseUp(false);
}

// Moving over the open list without a button selects the row under the
// mouse; setting the key from code is no user change.
TEST_F(DBLookupEh, HoverSelectsTheRowUnderTheMouse)
{
  Focus();
  Combo->DropDown(nullptr);
  Application->ProcessMessages();
  TPopupInnerDataGridEh* Grid = Combo->DataList()->InnerDataGrid();
  int UserChanges = 0;
  Grid->OnUserKeyValueChange = [&UserChanges](TObject*) { ++UserChanges; };
  const TRect Row = Grid->CellRect(0, Grid->TopDataOffset() + 1, false);
  QMouseEvent Move(QEvent::MouseMove, QPointF(Row.Left + 5, Row.Top + 3),
                   Grid->Widget()->mapToGlobal(QPointF(Row.Left + 5, Row.Top + 3)), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  QCoreApplication::sendEvent(Grid->Widget(), &Move);
  EXPECT_EQ(VarToStr(Grid->KeyValue()), S("2"));
  EXPECT_EQ(UserChanges, 1);
  Grid->SetKeyValue(Variant(3));
  EXPECT_EQ(UserChanges, 1);
  Combo->CloseUp(false);
}

// A size the user gave the list with its grip is the size it opens with.
TEST_F(DBLookupEh, ListKeepsTheSizeTheUserGaveIt)
{
  Combo->DropDownBox()->SetSizable(true);
  Focus();
  Combo->DropDown(nullptr);
  Application->ProcessMessages();
  TPopupDataGridBoxEh* Box = Combo->DataList();
  const Integer RowH = Box->InnerDataGrid()->GetListRowHeight();
  Box->SetBounds(Box->Left(), Box->Top(), 330, Box->Height() - 3 * RowH + 2);
  EXPECT_TRUE(Box->SizeGripResized());
  Combo->CloseUp(false);
  EXPECT_EQ(Combo->DropDownBox()->Rows(), 4);
  EXPECT_EQ(Combo->DropDownBox()->Width(), 330);
  Combo->DropDown(nullptr);
  Application->ProcessMessages();
  EXPECT_EQ(Box->RowCount(), 4);
  EXPECT_EQ(Box->Width(), 330);
  EXPECT_FALSE(Box->SizeGripResized());
  Combo->CloseUp(false);
}

// A short list opens as many rows as it has; the box never opens below one
// row nor above a hundred.
TEST_F(DBLookupEh, RowsFollowTheListAndStayInRange)
{
  auto Few = NewQuery("select id, s_caption from lk_warehouse where id <= 3 order by id");
  Few->Open();
  TDataSource FewSource(nullptr);
  FewSource.SetDataSet(Few.get());
  Combo->SetListField(S("s_caption"));
  Combo->SetListSource(&FewSource);
  Focus();
  Combo->DropDown(nullptr);
  Application->ProcessMessages();
  EXPECT_EQ(Combo->DataList()->RowCount(), 3);
  Combo->CloseUp(false);
  for (const auto& [Asked, Got] : {std::pair{0, 1}, {-5, 1}, {1000, 100}}) {
    Combo->DataList()->SetRowCount(Asked);
    EXPECT_EQ(Combo->DataList()->RowCount(), Got);
  }
  Combo->SetListSource(WarehouseSource.get());
}

// The typing filter of the open list is a predicate: quotes and wildcards
// typed match themselves, the dataset's own filter survives it, and the
// rows come back at close-up.
TEST_F(DBLookupEh, TypingFilterTakesTheTextLiterally)
{
  Combo->SetStyle(csDropDownEh);
  Combo->DropDownBox()->SetListSourceAutoFilter(true);
  Combo->DropDownBox()->SetListSourceAutoFilterType(lsftContainsEh);
  Warehouses->SetFilter(S("n_type <> 0"));
  Warehouses->SetFilteredValue(true);
  const Integer Before = Warehouses->RecordCount();
  Focus();
  Combo->DropDown(nullptr);
  Application->ProcessMessages();
  struct Case { const char* Typed; int Rows; };
  const Case Cases[] = {{"o'n", 1}, {"%", 1}, {"_", 1}, {"[", 1}, {"СКЛАД", 2}, {"*", 0}};
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Typed);
    Combo->RefilterDropDownBoxListSource(S(C.Typed));
    EXPECT_EQ(Warehouses->RecordCount(), C.Rows);
  }
  Combo->CloseUp(false);
  EXPECT_EQ(Warehouses->RecordCount(), Before);
  EXPECT_TRUE(Warehouses->Filtered());
  EXPECT_FALSE(bool(Warehouses->OnFilterRecord));
}

// A combo box freed while its typing filter stands gives the list its rows
// back; an event of the list that raises then is told, and the program and
// the list go on.
TEST_F(DBLookupEh, FreedWhileFilteringGivesTheRowsBackEvenIfTheListRaises)
{
  Combo->SetStyle(csDropDownEh);
  Combo->DropDownBox()->SetListSourceAutoFilter(true);
  Focus();
  Combo->DropDown(nullptr);
  Application->ProcessMessages();
  const Integer All = Warehouses->RecordCount();
  Combo->RefilterDropDownBoxListSource(S("СКЛАД"));
  ASSERT_LT(Warehouses->RecordCount(), All);
  Warehouses->AfterScroll = [](TDataSet*) { throw Exception(QStringLiteral("список занят")); };
  QStringList Told;
  Application->OnException = [&](TObject*, Exception& E) { Told << E.Message(); };
  delete Combo;
  Combo = nullptr;
  Application->OnException = nullptr;
  Warehouses->AfterScroll = nullptr;
  EXPECT_EQ(Told, QStringList{QStringLiteral("список занят")});
  EXPECT_EQ(Warehouses->RecordCount(), All);
}

// Delete clears key and text when the whole text is selected; with a
// required field and only a part selected the key stays.
TEST_F(DBLookupEh, DeleteClearsTheKey)
{
  Docs->FieldByName(S("id_warehouse"))->SetRequired(true);
  Focus();
  Combo->SetSelStart(2);
  Combo->SetSelLength(3);
  gui_test::Key(Combo, Qt::Key_Delete);
  EXPECT_EQ(VarToStr(Combo->KeyValue()), S("3"));
  Combo->SelectAll();
  gui_test::Key(Combo, Qt::Key_Delete);
  EXPECT_TRUE(VarIsNull(Combo->KeyValue()));
  EXPECT_EQ(Combo->Text(), S(""));
}

// Free text: typed at the end it completes; after Delete and Cut the whole
// text names the key, or none; Delete selects from the end back to where
// the caret stood.
TEST_F(DBLookupEh, FreeTextDeleteAndCutFindTheKey)
{
  Combo->SetStyle(csDropDownEh);
  Focus();
  Combo->SelectAll();
  gui_test::Type(Combo, S("Ab"));
  EXPECT_EQ(Combo->Text(), S("Abcde")) << "completed at the end";
  EXPECT_EQ(VarToStr(Combo->KeyValue()), S("1"));
  EXPECT_EQ(Combo->SelStart(), 2);
  EXPECT_EQ(Combo->SelLength(), 3);
  gui_test::Type(Combo, S("dd"));
  ASSERT_EQ(Combo->Text(), S("Abdd"));
  EXPECT_TRUE(VarIsNull(Combo->KeyValue()));

  Combo->SetSelStart(2);
  Combo->SetSelLength(0);
  gui_test::Key(Combo, Qt::Key_Delete);
  EXPECT_EQ(Combo->Text(), S("Abd"));
  EXPECT_EQ(VarToStr(Combo->KeyValue()), S("2"));
  EXPECT_EQ(Combo->SelStart(), 2);
  EXPECT_EQ(Combo->SelLength(), 1);

  Combo->SetSelStart(1);
  Combo->SetSelLength(1);
  Combo->Perform(WM_CUT, 0, 0);
  EXPECT_EQ(Combo->Text(), S("Ad"));
  EXPECT_TRUE(VarIsNull(Combo->KeyValue())) << "no warehouse is called so";
}

// Free text in the drop-down style: a text no warehouse has clears the key;
// OnNotInList may add it to the list, and the new record's key is taken.
TEST_F(DBLookupEh, NotInListAddsTheTypedValue)
{
  auto* Free = new TDBLookupComboboxEh(Form);
  Free->SetParent(Form);
  Free->SetBounds(8, 60, 200, 24);
  Free->SetStyle(csDropDownEh);
  Free->SetListSource(WarehouseSource.get());
  Free->SetKeyField(S("id"));
  Free->SetListField(S("s_caption"));
  int Asked = 0;
  Free->OnNotInList = [&](TObject*, const String& NewText, bool& Recheck) {
    ++Asked;
    testsupport::OdbcSession().Exec("insert into lk_warehouse values (20, '" + NewText.toStdString() +
                                    "', 'Тула', 2)");
    Warehouses->Requery();
    Recheck = true;
  };
  Free->SetFocus();
  Application->ProcessMessages();
  gui_test::Type(Free, S("Новый склад"));
  EXPECT_EQ(Free->Text(), S("Новый склад"));
  EXPECT_TRUE(VarIsNull(Free->KeyValue()));
  Other->SetFocus();
  Application->ProcessMessages();
  EXPECT_EQ(Asked, 1);
  EXPECT_EQ(VarToStr(Free->KeyValue()), S("20"));
  EXPECT_EQ(Free->Text(), S("Новый склад"));
}

TEST_F(DBLookupEh, ListErrors)
{
  Combo->SetDataSource(nullptr);
  Combo->SetListField(String());
  Combo->SetListSource(DocSource.get());
  try {
    Combo->SetDataSource(DocSource.get());
    FAIL() << "no error";
  } catch (const EDatabaseError& E) {
    EXPECT_TRUE(QString(E.Message()).endsWith(S("Circular datalinks are not allowed"))) << E.Message().toStdString();
  }
  Combo->SetDataSource(nullptr);
  Combo->SetListSource(WarehouseSource.get());
  Combo->SetListField(S("s_caption"));
  try {
    Combo->SetListField(S("s_nowhere"));
    FAIL() << "no error";
  } catch (const EDatabaseError& E) {
    EXPECT_TRUE(QString(E.Message()).endsWith(S("Field 's_nowhere' not found"))) << E.Message().toStdString();
  }
}

// Without any data or list property the control is a plain edit box.
TEST_F(DBLookupEh, PlainEditBoxWithoutListProperties)
{
  auto* Plain = new TDBLookupComboboxEh(Form);
  Plain->SetParent(Form);
  Plain->SetBounds(8, 60, 200, 24);
  EXPECT_TRUE(Plain->KeyTextIndependent());
  Plain->SetFocus();
  Application->ProcessMessages();
  gui_test::Type(Plain, S("abc"));
  EXPECT_EQ(Plain->Text(), S("abc"));
}

// The box publishes what every editor publishes, from the editors' one list
// (the text and the typing settings of a plain editor aside): a description
// setting those loads and writes back.
TEST_F(DBLookupEh, PublishesWhatEveryEditorPublishes)
{
  const QStringList PlainEditorsOwn = {S("EditMask"), S("Text"),    S("WantReturns"),
                                       S("WantTabs"), S("OnGetFieldData"), S("PasswordChar")};
  for (const TPropInfo* P : TDBEditEh::StaticClass()->Properties()) {
    if (!PlainEditorsOwn.contains(P->Name)) {
      EXPECT_NE(TDBLookupComboboxEh::StaticClass()->FindProperty(P->Name), nullptr) << P->Name.toStdString();
    }
  }

  const QString Text = S("object cb_jur_person: TDBLookupComboboxEh\n"
                         "  Left = 8\n"
                         "  Top = 100\n"
                         "  Width = 200\n"
                         "  Height = 24\n"
                         "  Alignment = taRightJustify\n"
                         "  HighlightRequired = True\n"
                         "  KeyField = 'id'\n"
                         "  ListField = 's_caption'\n"
                         "  Style = csDropDownEh\n"
                         "  WordWrap = True\n"
                         "end\n");
  std::unique_ptr<TComponent> Made(ReadComponentFromText(Text, nullptr));
  auto* Box = dynamic_cast<TDBLookupComboboxEh*>(Made.get());
  ASSERT_NE(Box, nullptr);
  EXPECT_EQ(Box->Alignment(), taRightJustify);
  EXPECT_TRUE(Box->HighlightRequired());
  EXPECT_EQ(Box->Style(), csDropDownEh);
  const QString Written = WriteComponentToText(Box);
  for (const char* Line : {"Alignment = taRightJustify", "HighlightRequired = True", "KeyField = 'id'",
                           "Style = csDropDownEh", "WordWrap = True"})
    EXPECT_TRUE(Written.contains(S(Line))) << Line << "\n" << Written.toStdString();

  // Cleared of its data and list, the box is a plain edit box again.
  Combo->ClearDataProps();
  EXPECT_TRUE(Combo->KeyTextIndependent());
  EXPECT_EQ(Combo->ListSource(), nullptr);
  EXPECT_EQ(Combo->DataField(), String());
}

} // namespace
