// DBRichEditTest.cpp: the data-aware rich-text editor over a text column and
// a varchar column of the test server: formatted text typed, saved as RTF
// and shown again the same; plain text in a string field; a stored text that
// is not RTF; the label shown until the content is loaded; read-only refusing
// every way of changing the text.
#include "gridlib/editors/DBRichEditEh.h"

#include "platform/data/ADODB.h"
#include "platform/gui/Clipbrd.h"

#include "tests/gridlib/editors/EditorsTestSupport.h"
#include "tests/platform/gui/GuiTestSupport.h"
#include "tests/support/TestDatabase.h"

#include <QMenu>
#include <QMimeData>
#include <QTextEdit>

namespace {

const char* const RichFormText = R"(object NoteForm: TForm
  Left = 0
  Top = 0
  Caption = 'Примечание'
  ClientHeight = 240
  ClientWidth = 400
  object BodyEdit: TDBRichEditEh
    Left = 8
    Top = 8
    Width = 380
    Height = 120
    DataField = 'body'
    DataSource = NoteSource
  end
  object TitleEdit: TDBRichEditEh
    Left = 8
    Top = 140
    Width = 380
    Height = 40
    DataField = 'title'
    DataSource = NoteSource
  end
  object OtherEdit: TEdit
    Left = 8
    Top = 200
    Width = 200
    Height = 21
  end
  object NoteSource: TDataSource
    DataSet = Items
  end
  object Items: TADOQuery
    SQL.Strings = (
      'select * from rt_note order by id')
    object ItemsBody: TWideMemoField
      FieldName = 'body'
    end
    object ItemsTitle: TWideStringField
      FieldName = 'title'
      Size = 40
    end
    object ItemsId: TIntegerField
      FieldName = 'id'
    end
  end
end
)";

class DBRichEditTest : public editors_test::TableFormTest {
protected:
  static void SetUpTestSuite()
  {
    RegisterADOClasses();
    RegisterStdCtrlsClasses();
    RegisterDBRichEditEhClasses();
  }
  void SetUp() override
  {
    GuiTest::SetUp();
    ReadForm({"drop table if exists rt_note",
              "create table rt_note (id serial primary key, body text, title varchar(40))",
              "insert into rt_note (body, title) values "
              "('{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Hello {\\b bold} world}', 'Заметка'), "
              "('plain {\\b not rtf', 'Вторая'), ('{\\RTF1 upper case}', 'Третья')"},
             RichFormText);
    Body = editors_test::Find<TDBRichEditEh>(Form, "BodyEdit");
    Title = editors_test::Find<TDBRichEditEh>(Form, "TitleEdit");
    Other = editors_test::Find<TEdit>(Form, "OtherEdit");
    OpenAndShow();
  }
  // The style of the characters From..From+Length.
  static TFontStyles StyleAt(TDBRichEditEh* E, Integer From, Integer Length)
  {
    E->SetSelStart(From);
    E->SetSelLength(Length);
    return E->SelAttributes()->Style();
  }
  static QString Plain(TDBRichEditEh* E) { return E->Text().trimmed(); }

  TDBRichEditEh *Body = nullptr, *Title = nullptr;
  TEdit* Other = nullptr;
};

} // namespace

TEST_F(DBRichEditTest, StoredTextIsRtfOnlyWithItsSignature)
{
  EXPECT_EQ(Plain(Body), QStringLiteral("Hello bold world"));
  EXPECT_TRUE(StyleAt(Body, 6, 4).Contains(fsBold));
  EXPECT_FALSE(StyleAt(Body, 0, 5).Contains(fsBold));
  Items->Next();
  EXPECT_EQ(Plain(Body), QStringLiteral("plain {\\b not rtf"));
  Items->Next();
  EXPECT_EQ(Plain(Body), QStringLiteral("{\\RTF1 upper case}"));
  EXPECT_EQ(Items->State(), dsBrowse) << "showing a record changes nothing";
}

TEST_F(DBRichEditTest, TypedAndFormattedTextIsSavedAsRtfAndShownAgainTheSame)
{
  gui_test::Click(Body, QPoint(30, 10));
  Application->ProcessMessages();
  EXPECT_EQ(Items->State(), dsBrowse) << "a click into the text modifies nothing";
  Body->SetFocus();
  Application->ProcessMessages();
  Body->SetSelStart(Body->GetTextLen());
  gui_test::Type(Body, QStringLiteral(" Ещё"));
  EXPECT_EQ(Items->State(), dsEdit);
  EXPECT_EQ(Plain(Body), QStringLiteral("Hello bold world Ещё"));
  Body->SetSelStart(17);
  Body->SetSelLength(3);
  Body->SelAttributes()->SetStyle(TFontStyles{fsItalic});
  Body->SetSelStart(0);
  Body->SetSelLength(5);
  Body->SelAttributes()->SetColor(clRed);
  Other->SetFocus();
  Application->ProcessMessages();
  Items->Post();

  const std::string Stored = Db1("select body from rt_note where id = 1");
  EXPECT_EQ(Stored.rfind("{\\rtf", 0), 0u) << Stored;

  Items->Close();
  Items->Open();
  EXPECT_EQ(Plain(Body), QStringLiteral("Hello bold world Ещё"));
  EXPECT_TRUE(StyleAt(Body, 6, 4).Contains(fsBold));
  EXPECT_TRUE(StyleAt(Body, 17, 3).Contains(fsItalic));
  EXPECT_FALSE(StyleAt(Body, 17, 3).Contains(fsBold));
  EXPECT_EQ(StyleAt(Body, 0, 5), TFontStyles{});
  EXPECT_EQ(Body->SelAttributes()->Color(), clRed);
  EXPECT_EQ(Items->State(), dsBrowse);
}

TEST_F(DBRichEditTest, StringFieldReceivesPlainText)
{
  EXPECT_EQ(Plain(Title), QStringLiteral("Заметка"));
  Title->SetFocus();
  Application->ProcessMessages();
  Title->SetSelStart(Title->GetTextLen());
  gui_test::Type(Title, QStringLiteral(" 2"));
  Other->SetFocus();
  Application->ProcessMessages();
  Items->Post();
  EXPECT_EQ(Db1("select title from rt_note where id = 1"), "Заметка 2");
}

TEST_F(DBRichEditTest, WithoutAutoDisplayTheLabelShowsUntilEnter)
{
  Body->SetAutoDisplay(false);
  Items->Next();
  EXPECT_EQ(Plain(Body), QStringLiteral("(body)"));
  EXPECT_FALSE(Body->MemoLoaded());
  Body->SetFocus();
  Application->ProcessMessages();
  gui_test::Type(Body, QStringLiteral("x"));
  EXPECT_EQ(Plain(Body), QStringLiteral("(body)")) << "keys are dropped until the content is loaded";
  EXPECT_EQ(Items->State(), dsBrowse);
  gui_test::Key(Body, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
  EXPECT_TRUE(Body->MemoLoaded());
  EXPECT_EQ(Plain(Body), QStringLiteral("plain {\\b not rtf"));
  EXPECT_EQ(Items->State(), dsBrowse);
}

TEST_F(DBRichEditTest, ReadOnlyRefusesEveryWayOfChangingTheText)
{
  Body->SetReadOnly(true);
  Body->SetFocus();
  Application->ProcessMessages();
  Body->SelectAll();
  Clipboard()->SetAsText(QStringLiteral("new"));
  auto* Window = dynamic_cast<QTextEdit*>(Body->Widget());
  ASSERT_NE(Window, nullptr);
  const std::vector<std::pair<const char*, std::function<void()>>> Paths = {
    {"typing", [&] { gui_test::Type(Body, QStringLiteral("q")); }},
    {"backspace", [&] { gui_test::Key(Body, Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b")); }},
    {"delete", [&] { gui_test::Key(Body, Qt::Key_Delete); }},
    {"paste", [&] { gui_test::Key(Body, Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16")); }},
    {"cut", [&] { gui_test::Key(Body, Qt::Key_X, Qt::ControlModifier, QStringLiteral("\x18")); }},
    {"bold", [&] { Body->SelAttributes()->SetStyle(TFontStyles{fsBold}); }},
    {"centre", [&] { Body->Paragraph()->SetAlignment(taCenter); }},
    {"clipboard calls", [&] {
       Body->PasteFromClipboard();
       Body->CutToClipboard();
       Body->Perform(WM_CLEAR, 0, 0);
     }},
    {"popup menu", [&] {
       std::unique_ptr<QMenu> Menu(Window->createStandardContextMenu());
       for (QAction* A : Menu->actions()) {
         if (A->isSeparator() || A->text().contains(QStringLiteral("Copy")) || A->text().contains(QStringLiteral("Select")))
           continue;
         EXPECT_FALSE(A->isEnabled()) << A->text().toStdString();
         A->trigger();
       }
       Window->paste();
       Window->cut();
       Window->undo();
     }},
  };
  const AnsiString Before = Body->RtfText();
  for (const auto& [Name, Do] : Paths) {
    SCOPED_TRACE(Name);
    Body->SelectAll();
    Do();
    Application->ProcessMessages();
    EXPECT_EQ(Plain(Body), QStringLiteral("Hello bold world"));
    EXPECT_EQ(Body->RtfText(), Before);
    EXPECT_EQ(Items->State(), dsBrowse);
  }
  Other->SetFocus();
  Application->ProcessMessages();
  EXPECT_EQ(Db1("select body from rt_note where id = 1"), "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Hello {\\b bold} world}");
}
