// DBRichEditTest.cpp: the data-aware rich-text editor over a text column and
// a varchar column of the test server: formatted text typed, saved as RTF
// and shown again the same; plain text in a string field; a stored text that
// is not RTF; the label shown until the content is loaded; read-only refusing
// every way of changing the text.
#include "gridlib/editors/DBRichEditEh.h"

#include "gridlib/editors/RichEditFormsEh.h"
#include "platform/gui/Dialogs.h"
#include "platform/rtl/SysUtils.h"

#include "platform/data/ADODB.h"
#include "platform/gui/Clipbrd.h"
#include "platform/gui/Themes.h"

#include "tests/gridlib/editors/EditorsTestSupport.h"
#include "tests/platform/gui/GuiTestSupport.h"
#include "tests/support/TestDatabase.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QUrl>

namespace {

// BodyEdit and TitleEdit name NoteSource, which stands further down in the text, so these
// references can be resolved only once the later object exists. BodyEdit starts with exactly one
// ellipsis button and TitleEdit with none; the button tests below count on both.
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
    EditButtons = <
      item
        Style = ebsEllipsisEh
      end>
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

// SetUp rebuilds the table and the form for each test, so no test sees the records another one
// changed. The rich-text window is different: it is reached through TRichEditWinEh::GlobalRef and
// shared, so a test that switches its mode has to switch it back.
class DBRichEditTest : public editors_test::TableFormTest {
protected:
  // The form text gives its classes by name, so they are registered once here, before the first
  // SetUp reads that text.
  static void SetUpTestSuite()
  {
    RegisterADOClasses();
    RegisterStdCtrlsClasses();
    RegisterDBRichEditEhClasses();
  }
  void SetUp() override
  {
    GuiTest::SetUp();
    // Dropping the table restarts the serial, so the first row gets id 1, which the later queries
    // ask for. The three rows differ in how the body begins: the lower-case RTF signature, plain
    // text with a stray RTF-like group, and the signature in upper case.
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
    // The style can only be read through the selection, so the call moves it and leaves it on the
    // tested range. A caller may use that: reading a colour right after StyleAt(Body, 0, 5) gives
    // the colour of the first five characters.
    E->SetSelStart(From);
    E->SetSelLength(Length);
    return E->SelAttributes()->Style();
  }
  // White space at both ends is cut off, so a closing line break of the rich text does not disturb
  // a comparison. A test that cares about outer blanks must read Text() itself.
  static QString Plain(TDBRichEditEh* E) { return E->Text().trimmed(); }

  TDBRichEditEh *Body = nullptr, *Title = nullptr;
  TEdit* Other = nullptr;
};

} // namespace

TEST_F(DBRichEditTest, StoredTextIsRtfOnlyWithItsSignature)
{
  // Character positions count from 0 in the shown text, not in the RTF source: "Hello" takes 0 to
  // 4, the blank 5 and "bold" 6 to 9. Hence the ranges (6, 4) and (0, 5) in the checks below.
  EXPECT_EQ(Plain(Body), QStringLiteral("Hello bold world"));
  EXPECT_TRUE(StyleAt(Body, 6, 4).Contains(fsBold));
  EXPECT_FALSE(StyleAt(Body, 0, 5).Contains(fsBold));
  Items->Next();
  // The braces and the backslash appear as they were stored, because without the signature at its
  // start the text is content and not markup. The third record shows that the signature is matched
  // by case.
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
  // The caret goes to the end so that the typed text is appended. "Hello bold world" has 16
  // characters, so the typed blank lands at 16 and the new word at 17 to 19, the range made italic
  // below.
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
  // The focus leaves the editor and the events are run before Post, so whatever the editor does on
  // exit is finished when the record is written.
  Other->SetFocus();
  Application->ProcessMessages();
  Items->Post();

  // The value is read from the server and not from the dataset. Searching backwards from position
  // 0 can match only at the very start, so the check means "begins with the signature".
  const std::string Stored = Db1("select body from rt_note where id = 1");
  EXPECT_EQ(Stored.rfind("{\\rtf", 0), 0u) << Stored;

  // Reopening the query makes the editor show what was read back from the table, not the content
  // it still held from typing. The query sorts by id, so the first record is the edited one again.
  Items->Close();
  Items->Open();
  EXPECT_EQ(Plain(Body), QStringLiteral("Hello bold world Ещё"));
  EXPECT_TRUE(StyleAt(Body, 6, 4).Contains(fsBold));
  EXPECT_TRUE(StyleAt(Body, 17, 3).Contains(fsItalic));
  EXPECT_FALSE(StyleAt(Body, 17, 3).Contains(fsBold));
  // An empty style shows that the colour change brought no other format with it. The call also
  // leaves the selection on the first word, which the colour check after it relies on.
  EXPECT_EQ(StyleAt(Body, 0, 5), TFontStyles{});
  EXPECT_EQ(Body->SelAttributes()->Color(), clRed);
  EXPECT_EQ(Items->State(), dsBrowse);
}

// The same editor class is bound to a varchar field here. The stored value is compared whole, so
// RTF markup or an added line break in the column would fail the test.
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
  // The setting is changed before moving on, so the second record arrives with its content not yet
  // loaded and the field's name in parentheses stands in its place.
  Body->SetAutoDisplay(false);
  Items->Next();
  EXPECT_EQ(Plain(Body), QStringLiteral("(body)"));
  EXPECT_FALSE(Body->MemoLoaded());
  Body->SetFocus();
  Application->ProcessMessages();
  gui_test::Type(Body, QStringLiteral("x"));
  EXPECT_EQ(Plain(Body), QStringLiteral("(body)")) << "keys are dropped until the content is loaded";
  EXPECT_EQ(Items->State(), dsBrowse);
  // Enter loads the content and is used up by that: the text afterwards equals the stored one,
  // with no line break added, and the dataset stays in browse state.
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
  // Everything is selected and the clipboard holds a different text, so a paste, cut or deletion
  // that got through would visibly change the content.
  Body->SelectAll();
  Clipboard()->SetAsText(QStringLiteral("new"));
  // The Qt widget under the editor is needed because a standard context menu and the widget's own
  // slots reach the text without passing through the editor's methods.
  auto* Window = dynamic_cast<QTextEdit*>(Body->Widget());
  ASSERT_NE(Window, nullptr);
  // Each entry pairs a name for the failure message with one way of changing the text. The lambdas
  // capture by reference and are run within this function, so Body and Window are still there when
  // they are called.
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
       Body->ClearSelection();
     }},
    {"popup menu", [&] {
       // Qt hands the ownership of this menu to the caller, hence the smart pointer. Entries that
       // copy or select are skipped by their English captions, as they leave the text alone; the
       // others must be disabled, and are triggered as well so that the checks after the call see
       // any effect.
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
  // The RTF is compared besides the plain text because two of the ways, bold and centre, change
  // only formats and would leave the plain text equal.
  const AnsiString Before = Body->RtfText();
  for (const auto& [Name, Do] : Paths) {
    SCOPED_TRACE(Name);
    // The selection is made anew for each way, since an earlier one may have moved it, and cutting
    // or formatting an empty selection would prove nothing.
    Body->SelectAll();
    Do();
    Application->ProcessMessages();
    EXPECT_EQ(Plain(Body), QStringLiteral("Hello bold world"));
    EXPECT_EQ(Body->RtfText(), Before);
    EXPECT_EQ(Items->State(), dsBrowse);
  }
  Other->SetFocus();
  Application->ProcessMessages();
  // The column must still hold exactly the text that SetUp inserted. An editor that wrote its own
  // RTF back on exit would differ here even if it looked the same on screen.
  EXPECT_EQ(Db1("select body from rt_note where id = 1"), "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Hello {\\b bold} world}");
}

// ---------------------------------------------------------------------------
// The edit button and the rich-text window.

namespace {

// Entry counts from 0 in the order of the buttons box's list; at() throws when there is no such
// button, so a wrong index does not go unnoticed.
TEditButtonControlEh* ButtonControl(TDBRichEditEh* E, Integer Entry = 0)
{
  return E->ButtonsBox()->BtnCtlList().at(std::size_t(Entry)).EditButtonControl;
}

// Shown and holding the focus: a user's keys go to it only then.
bool RichWinShown()
{
  // Used as the condition for WhenReady. Visibility is tested first, so the widget is asked for
  // only when the window is up; with no focus widget in the program isAncestorOf gets null and the
  // answer is false.
  TRichEditWinEh* Win = TRichEditWinEh::GlobalRef();
  return Win->Visible() && Win->Widget()->isAncestorOf(QApplication::focusWidget());
}

} // namespace

TEST_F(DBRichEditTest, TheEditButtonStandsRightOfTheText)
{
  TEditButtonsBoxEh* Box = Body->ButtonsBox();
  ASSERT_TRUE(Box->Visible());
  // The strip ends exactly at the right edge of the client area. The text rectangle, which
  // EM_GETRECT writes through the pointer in its last parameter, has to end at or before the
  // strip's left edge.
  EXPECT_EQ(Box->Left() + Box->Width(), Body->ClientWidth());
  EXPECT_GT(Box->Width(), 0);
  TRect Text;
  Body->Perform(EM_GETRECT, 0, reinterpret_cast<LPARAM>(&Text));
  EXPECT_LE(Text.Right, Box->Left()) << "the text does not run under the button";
  EXPECT_FALSE(Title->ButtonsBox()->Visible()) << "no buttons, no strip";
  // Only the first button with nothing else to do opens the window.
  TEditButtonEh* Second = Body->EditButtons()->Add();
  Second->SetStyle(ebsEllipsisEh);
  TEditButtonEh* Own = Body->EditButtons()->Add();
  // A click handler of its own takes this button out of the default action, while the second one
  // loses it merely by coming after another ellipsis button.
  Own->OnClick = [](TObject*, bool& Handled) { Handled = true; };
  EXPECT_TRUE(Body->EditButtons()->Items(0)->DefaultAction());
  EXPECT_FALSE(Second->DefaultAction());
  EXPECT_FALSE(Own->DefaultAction());
  EXPECT_EQ(Body->ButtonsBox()->ButtonsCount(), 3);
}

TEST_F(DBRichEditTest, EllipsisEditsTheTextInTheRichTextWindow)
{
  String Shown;
  bool BoldShown = false;
  // The steps are registered before the click and run while the window is open. What they read is
  // copied to the locals, because the checks further down run after OK has closed the window.
  gui_test::WhenReady(RichWinShown, [&] {
    TRichEditWinEh* Win = TRichEditWinEh::GlobalRef();
    Shown = Win->Editor->Text().trimmed();
    Win->Editor->SetSelStart(6);
    Win->Editor->SetSelLength(4);
    BoldShown = Win->Editor->SelAttributes()->Style().Contains(fsBold);
    Win->Editor->SetSelStart(0);
    Win->Editor->SetSelLength(5);
    Win->Editor->SelAttributes()->SetStyle(TFontStyles{fsItalic});
    // With the caret at the end and nothing selected, setting the selected text appends. The
    // earlier characters keep their positions, so the styles can be checked later at the same
    // offsets.
    Win->Editor->SetSelStart(Win->Editor->GetTextLen());
    Win->Editor->SetSelText(QStringLiteral(" и ещё"));
    EXPECT_TRUE(Win->OKButton->Enabled());
    gui_test::Click(Win->OKButton);
  });
  gui_test::Click(ButtonControl(Body));
  Application->ProcessMessages();
  EXPECT_EQ(Shown, QStringLiteral("Hello bold world"));
  EXPECT_TRUE(BoldShown) << "the window shows the formats";
  EXPECT_EQ(Plain(Body), QStringLiteral("Hello bold world и ещё"));
  EXPECT_TRUE(StyleAt(Body, 0, 5).Contains(fsItalic));
  EXPECT_TRUE(StyleAt(Body, 6, 4).Contains(fsBold));
  Other->SetFocus();
  Application->ProcessMessages();
  // Post is called only when the record is still being changed, so the check of the stored text
  // holds whichever state leaving the editor results in.
  if (Items->State() != dsBrowse)
    Items->Post();
  const std::string Stored = Db1("select body from rt_note where id = 1");
  EXPECT_EQ(Stored.rfind("{\\rtf", 0), 0u) << Stored;

  // Cancel and Esc leave the text as it was.
  const AnsiString Before = Body->RtfText();
  // The first round closes the window by its Cancel button, the second by Esc. Both replace the
  // whole text first, so an edit that leaked back would show, and the RTF comparison covers the
  // formats too.
  for (const bool ByEsc : {false, true}) {
    gui_test::WhenReady(RichWinShown, [ByEsc] {
      TRichEditWinEh* Win = TRichEditWinEh::GlobalRef();
      Win->Editor->SelectAll();
      Win->Editor->SetSelText(QStringLiteral("другое"));
      if (ByEsc)
        gui_test::Key(Win->Editor, Qt::Key_Escape);
      else
        gui_test::Click(Win->CancelButton);
    });
    gui_test::Click(ButtonControl(Body));
    Application->ProcessMessages();
    EXPECT_EQ(Body->RtfText(), Before);
  }
}

TEST_F(DBRichEditTest, ReadOnlyEditorOpensTheWindowReadOnly)
{
  Body->SetReadOnly(true);
  // Both flags start with the opposite of the expected value, so the test also fails if the steps
  // in the window were never run.
  bool OkEnabled = true, EditorReadOnly = false;
  gui_test::WhenReady(RichWinShown, [&] {
    TRichEditWinEh* Win = TRichEditWinEh::GlobalRef();
    OkEnabled = Win->OKButton->Enabled();
    EditorReadOnly = Win->Editor->ReadOnly();
    Win->Editor->SelectAll();
    gui_test::Type(Win->Editor, QStringLiteral("x"));
    // Enter on the default button must not confirm either.
    gui_test::Key(Win->Editor, Qt::Key_Return);
    // The window is cancelled only if Enter has not closed it already. Should Enter have
    // confirmed, the text and state checks after the click would tell.
    if (Win->Visible())
      gui_test::Click(Win->CancelButton);
  });
  gui_test::Click(ButtonControl(Body));
  Application->ProcessMessages();
  EXPECT_FALSE(OkEnabled);
  EXPECT_TRUE(EditorReadOnly);
  EXPECT_EQ(Plain(Body), QStringLiteral("Hello bold world"));
  EXPECT_EQ(Items->State(), dsBrowse);
}

TEST_F(DBRichEditTest, DropDownButtonDropsTheWindowDownUnderTheEditor)
{
  Body->EditButtons()->Items(0)->SetStyle(ebsDropDownEh);
  std::vector<String> Events;
  // The form is passed by reference, so the handler could put its own in. It leaves the value as
  // it is and only notes what it was given, which makes the two calls and their order visible in
  // Events.
  Body->OnOpenDropDownForm = [&](TControl*, TEditButtonEh*, TCustomForm*& F, TDynVarsEh*) {
    Events.push_back(F == TRichEditWinEh::GlobalRef() ? QStringLiteral("open rich")
                     : F                               ? QStringLiteral("open other")
                                                       : QStringLiteral("open none"));
  };
  Body->OnCloseDropDownForm = [&](TControl*, TEditButtonEh*, bool Accept, TCustomForm*, TDynVarsEh*) {
    Events.push_back(Accept ? QStringLiteral("close ok") : QStringLiteral("close cancel"));
  };
  // Unlike in the ellipsis tests no WhenReady is needed: the dropped-down window is still open
  // when the click returns, and the test works on it directly.
  gui_test::Click(ButtonControl(Body));
  TRichEditWinEh* Win = TRichEditWinEh::GlobalRef();
  ASSERT_TRUE(Win->Visible());
  EXPECT_TRUE(ButtonControl(Body)->AlwaysDown()) << "the button stays down while the window is open";
  TRect Screen;
  GetControlScreenRectEh(Body, Screen);
  // One pixel of overlap with the editor's lower edge is allowed: for a bottom of 300 the window
  // may start at 299 or below.
  EXPECT_GE(Win->Top(), Screen.Bottom - 1) << "dropped down under the editor";
  EXPECT_EQ(Win->Editor->Text().trimmed(), QStringLiteral("Hello bold world"));
  Win->Editor->SelectAll();
  Win->Editor->SetSelText(QStringLiteral("Новый текст"));
  gui_test::Click(Win->OKButton);
  Application->ProcessMessages();
  EXPECT_FALSE(Win->Visible());
  EXPECT_FALSE(ButtonControl(Body)->AlwaysDown());
  EXPECT_EQ(Plain(Body), QStringLiteral("Новый текст"));
  // The handler is asked first whether it has a form of its own to give.
  EXPECT_EQ(Events, (std::vector<String>{QStringLiteral("open none"), QStringLiteral("open rich"),
                                         QStringLiteral("close ok")}));
  Other->SetFocus();
  Application->ProcessMessages();
  if (Items->State() != dsBrowse)
    Items->Post();
  // The bytes cd, ee and e2 are the letters "Нов" in Windows-1251, the start of the new text, each
  // written as an RTF hex escape.
  EXPECT_NE(Db1("select body from rt_note where id = 1").find("\\'cd\\'ee\\'e2"), std::string::npos)
      << "stored as RTF in the Russian code page";
}

// The window alone: how its parameter is read, the name it saves under, the
// ruler's indent and the overwrite question.
TEST_F(DBRichEditTest, RichTextWindowReadsSavesAndIndentsAsItsUserExpects)
{
  TRichEditWinEh* Win = TRichEditWinEh::GlobalRef();
  TDynVarsEh Params(nullptr);
  const struct {
    const char* Text;
    bool Formatted;
  } Signatures[] = {{"{\\rtf1\\ansi {\\b x}}", true}, {"{\\RTF1 x}", false}, {"plain", false}};
  for (const auto& S : Signatures) {
    SCOPED_TRACE(S.Text);
    Params.Clear();
    Params.CreateDynVar(String(), Variant(QString::fromLatin1(S.Text)));
    // The window's handlers are called directly, without showing it. Markup read as RTF leaves
    // just "x" in the editor; the two other texts appear as they are and so differ from "x".
    Win->CustomDropDownFormEhInitForm(Win, &Params);
    EXPECT_EQ(Win->Editor->Text().trimmed() == QStringLiteral("x"), S.Formatted);
    // The value is emptied before the content is handed back, so the RTF found afterwards can only
    // have come from the editor.
    Params.Items(0)->SetValue(Variant());
    Win->CustomDropDownFormEhReturnParams(Win, &Params);
    EXPECT_TRUE(VarToStrSafeEh(Params.Items(0)->Value()).startsWith(QStringLiteral("{\\rtf1")))
        << "the content goes back as RTF";
  }
  Params.Clear();
  // The editor was last filled with "plain", so an empty text also shows that starting without a
  // parameter clears what the previous use left behind.
  Win->CustomDropDownFormEhInitForm(Win, &Params);
  EXPECT_EQ(Win->PassParams(), pspByFieldNamesEh);
  EXPECT_EQ(Win->Editor->GetTextLen(), 0) << "nothing handed in, nothing shown";

  const struct {
    const char* In;
    const char* Out;
  } Names[] = {{"report.txt", "report.txt.rtf"}, {"report.RTF", "report.RTF"}, {"report.rtf", "report.rtf"},
               {"report.Rtf", "report.Rtf"}, {"rtf", "rtf.rtf"}};
  // The ending is recognised in any mix of cases and kept as typed. It has to be a real extension:
  // the bare name "rtf" has no dot and becomes "rtf.rtf".
  for (const auto& N : Names)
    EXPECT_EQ(TRichEditWinEh::SaveFileName(QString::fromLatin1(N.In)), QString::fromLatin1(N.Out));

  // Dragging the left-indent marker 40 pixels right adds 30 points.
  Win->Editor->SetText(QStringLiteral("абзац"));
  Win->Editor->Paragraph()->SetFirstIndent(0);
  Win->Editor->Paragraph()->SetLeftIndent(0);
  Win->SelectionChange(Win);
  const Integer Before = Win->Editor->Paragraph()->LeftIndent();
  // The positions are relative to the marker: it is grabbed at its middle, pulled 40 pixels to the
  // right and released at its middle again once it has moved along. At 96 pixels and 72 points to
  // the inch that is 40 * 72 / 96 = 30 points.
  Win->RulerItemMouseDown(Win->LeftInd, mbLeft, {}, Win->LeftInd->Width() / 2, 2);
  Win->RulerItemMouseMove(Win->LeftInd, {}, Win->LeftInd->Width() / 2 + 40, 2);
  Win->LeftIndMouseUp(Win->LeftInd, mbLeft, {}, Win->LeftInd->Width() / 2, 2);
  EXPECT_EQ(Win->Editor->Paragraph()->LeftIndent() - Before, 30);

  // An existing file is overwritten only on Yes.
  const QString Dir = gui_test::OutputDir();
  const QString Path = Dir + QStringLiteral("/rich-window.rtf");
  // A file left by an earlier run would bring up the overwrite question at the first save, where
  // none is expected.
  QFile::remove(Path);
  Win->Editor->SetText(QStringLiteral("первый"));
  // Stands in for the file dialog: it gives a name without an extension and reports that the user
  // confirmed.
  auto OldFile = SetFileDialogHook([&](TOpenDialog* D) {
    D->FileName = Dir + QStringLiteral("/rich-window");
    return true;
  });
  Integer Answer = mrNo;
  int Asked = 0;
  // Answer is captured by reference, so assigning it later changes what the next question gets.
  // Asked counts the questions across the saves.
  auto OldBox = SetMessageBoxHook([&](const TMessageBoxRequest&) {
    ++Asked;
    return Answer == mrYes ? IDYES : IDNO;
  });
  Win->FileSave(Win);
  EXPECT_EQ(Asked, 0) << "a new file needs no question";
  ASSERT_TRUE(QFile::exists(Path)) << "\".rtf\" is added";
  Win->Editor->SetText(QStringLiteral("второй"));
  Win->FileSaveAs(Win);
  EXPECT_EQ(Asked, 1);
  // Reading the file back replaces the editor's text, so the comparison is with what is on disk
  // and not with what was last set in the editor.
  Win->PerformFileOpen(Path);
  EXPECT_EQ(Win->Editor->Text().trimmed(), QStringLiteral("первый")) << "No keeps the file";
  Win->Editor->SetText(QStringLiteral("второй"));
  Answer = mrYes;
  Win->FileSave(Win);
  Win->PerformFileOpen(Path);
  EXPECT_EQ(Win->Editor->Text().trimmed(), QStringLiteral("второй"));
  EXPECT_FALSE(Win->Editor->Modified());
  // The hooks are global and hold references to this test's locals, so neither may stay installed
  // once the test is over.
  SetFileDialogHook(OldFile);
  SetMessageBoxHook(OldBox);

  // The window as its user sees it, kept for a look.
  Win->Editor->SetRtfText("{\\rtf1\\ansi\\ansicpg1251 {\\b \\'cf\\'f0\\'e8\\'ec\\'e5\\'f7\\'e0\\'ed\\'e8\\'e5}: "
                          "\\i italic\\i0\\par\\pard\\qc centred\\par}");
  Win->SetDropDownMode(false);
  Win->Show();
  Application->ProcessMessages();
  TBitmap Shot(Win->Width(), Win->Height());
  Win->PaintTo(Shot.Canvas()->Handle(), 0, 0);
  EXPECT_TRUE(gui_test::SaveImage(Shot.Image(), QStringLiteral("rich-edit-window.png")));
  Win->Hide();
  // The window is shared, so it goes back to the drop-down mode it is expected to have when the
  // next test uses it.
  Win->SetDropDownMode(true);
}

// A file dropped on the window is loaded as Open loads it (the first of
// several); the text of a drop that is no file still goes into the text.
TEST_F(DBRichEditTest, FileDroppedOnTheRichTextWindowIsLoaded)
{
  TRichEditWinEh* Win = TRichEditWinEh::GlobalRef();
  Win->SetDropDownMode(false);
  Win->Show();
  Application->ProcessMessages();
  QTemporaryDir Dir;
  const String First = Dir.filePath(QStringLiteral("first.rtf"));
  const String Second = Dir.filePath(QStringLiteral("second.rtf"));
  for (const auto& [Path, Body] : {std::pair{First, "{\\rtf1\\ansi {\\b dropped} file}"}, std::pair{Second, "{\\rtf1 other}"}}) {
    // The QFile is local to the loop body, so its destructor closes and flushes each file before
    // anything is dropped. The loop's Body is the file content and hides the fixture's editor of
    // that name.
    QFile F(Path);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    F.write(Body);
  }
  Win->Editor->SetText(QStringLiteral("before"));
  auto* Edit = dynamic_cast<QTextEdit*>(Win->Editor->Widget());
  ASSERT_NE(Edit, nullptr);
  // Both events go to the viewport, the child that receives drops in a Qt scroll area, and the
  // drag-enter comes first as in a real drag. The result tells whether the drop itself was
  // accepted.
  auto Drop = [&](QMimeData& Data) {
    const QPoint At = Edit->viewport()->rect().center();
    QDragEnterEvent Enter(At, Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Edit->viewport(), &Enter);
    QDropEvent Dropped(QPointF(At), Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Edit->viewport(), &Dropped);
    Application->ProcessMessages();
    return Dropped.isAccepted();
  };
  QMimeData Files;
  Files.setUrls({QUrl::fromLocalFile(First), QUrl::fromLocalFile(Second)});
  EXPECT_TRUE(Drop(Files));
  EXPECT_EQ(Win->Editor->Text().trimmed(), QStringLiteral("dropped file"));
  // Content loaded by a drop counts as unmodified, although the text set just before was replaced
  // by it.
  EXPECT_FALSE(Win->Editor->Modified());
  QMimeData Words;
  Words.setText(QStringLiteral(" more"));
  Drop(Words);
  EXPECT_TRUE(Win->Editor->Text().contains(QStringLiteral("more"))) << Win->Editor->Text().toStdString();
  Win->Hide();
  Win->SetDropDownMode(true);
}

// With themed drawing, no 3-D look and a single border the formatting
// rectangle moves in by the edit's margins less the border's pixel; in every
// other look it is the client area left of the buttons.
TEST_F(DBRichEditTest, ThemedFlatSingleBorderMovesTheTextByTheMargins)
{
  struct LookCase {
    const char* Name;
    bool Themes, Ctl3D;
    TBorderStyle Border;
    bool Moved;
  };
  // The first row meets all three conditions; each other row breaks exactly one of them, so a
  // condition that was ignored shows up under its own name.
  const LookCase Cases[] = {
    {"themed flat single border", true, false, TBorderStyle::bsSingle, true},
    {"3-D look", true, true, TBorderStyle::bsSingle, false},
    {"no border", true, false, TBorderStyle::bsNone, false},
    {"classic drawing", false, false, TBorderStyle::bsSingle, false},
  };
  // The theme switch applies to the whole program, so its value is kept here and restored after
  // the loop.
  const bool Themed = TStyleManager::SystemThemesEnabled();
  for (const LookCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TStyleManager::SetSystemThemesEnabled(C.Themes);
    auto* Edit = new TDBRichEditEh(Form);
    Edit->EditButtons()->Add()->SetStyle(ebsEllipsisEh);
    Edit->SetCtl3D(C.Ctl3D);
    Edit->SetBorderStyle(C.Border);
    Edit->SetBounds(8, 150, 200, 60);
    Edit->SetParent(Form);
    Edit->HandleNeeded();
    const LRESULT Margins = Edit->Perform(EM_GETMARGINS, 0, 0);
    const Integer Left = LoWord(NativeUInt(Margins)), Right = HiWord(NativeUInt(Margins));
    // Margins above 1 are needed for the cases to differ at all: with a margin of 1 the shift
    // would be 0 and the moved rectangle would equal the unmoved one.
    EXPECT_GT(Left, 1);
    EXPECT_GT(Right, 1);
    TRect Expected = Edit->ClientRect();
    Expected.Right -= Edit->ButtonsBox()->Width();
    if (C.Moved) {
      // Example: with margins of 3 on both sides the left edge moves by 3 - 1 = 2 to the right and
      // the right edge by 1 - 3 = -2, that is 2 to the left. Top and bottom stay as they are.
      Expected.Left += Left - 1;
      Expected.Right += 1 - Right;
    }
    TRect Text;
    Edit->Perform(EM_GETRECT, 0, reinterpret_cast<LPARAM>(&Text));
    EXPECT_EQ(Text, Expected);
    delete Edit;
  }
  TStyleManager::SetSystemThemesEnabled(Themed);
}
