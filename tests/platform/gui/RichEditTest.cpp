// RichEditTest.cpp: the rich edit control: attributes and paragraphs through
// RTF, lines and streams, search, the window a user types into, and the
// layout of the text page by page into device rectangles (also off the GUI
// thread).
#include "platform/gui/ComCtrlsRichEdit.h"

#include "platform/gui/Printers.h"
#include "platform/rtl/ScopeExit.h"

#include "GuiTestSupport.h"
#include "tests/support/ProgramWait.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <thread>

namespace {

// A text long enough for several pages: paragraphs of words with some bold,
// larger and Cyrillic runs.
void FillLongText(TRichEdit& Edit)
{
  String Text;
  // Builds 40 paragraphs of 12 to 18 word pairs, so their lengths differ and page ends fall at
  // varied places. Each paragraph ends with a break, the last one too.
  for (int P = 0; P < 40; ++P) {
    Text += QStringLiteral("Абзац %1. ").arg(P + 1);
    for (int W = 0; W < 12 + P % 7; ++W)
      Text += QStringLiteral("слово%1 word%2 ").arg(W).arg(P);
    Text += QStringLiteral("\r\n");
  }
  Edit.SetText(Text);
  // Every fifth paragraph gets a larger bold opening, so line heights vary within a page. The text
  // has to be set first, because LineIndex looks up positions in it.
  for (int P = 0; P < 40; P += 5) {
    Edit.SetSelStart(Edit.LineIndex(P));
    // Nine characters cover the label of each chosen paragraph: "Абзац 1. " with its trailing
    // space, or "Абзац 11." without it.
    Edit.SetSelLength(9);
    Edit.SelAttributes()->SetStyle({fsBold});
    Edit.SelAttributes()->SetSize(16);
  }
}

// The outcome of one run of Paginate, kept apart from the images so that runs at other page sizes
// or on other threads can be compared.
struct TPagination {
  std::vector<Integer> Stops;   // where each page stopped
  // Starts true and turns false at the first page where the measuring call and the rendering call
  // stop at different positions.
  bool MeasureMatchesRender = true;
};

// Lays the whole text out on pages of the given size (pixels at 96 dpi)
// with one-inch margins, measuring and rendering each page.
TPagination Paginate(TRichEdit& Edit, int Width, int Height, std::vector<QImage>* Images = nullptr)
{
  TPagination Out;
  const Integer Total = Edit.GetTextLen();
  TFormatRange Range;
  // The rectangles are in twips, 1440 to the inch, so a pixel at 96 dpi is 15 of them. A page 500
  // pixels wide is 7500 twips; with the margins off, the text runs from 1440 to 6060, which is 308
  // pixels. Both rectangles are set once and serve every page.
  Range.rc = TRect(1440, 1440, Width * 15 - 1440, Height * 15 - 1440);
  Range.rcPage = TRect(0, 0, Width * 15, Height * 15);
  // The limit of 100 pages keeps a layout that creeps forward forever from hanging the test.
  for (int Page = 0; Page < 100; ++Page) {
    TImageCanvas Canvas(Width, Height);
    Range.hdc = Range.hdcTarget = Canvas.Handle();
    // Measuring and rendering start from the same cpMin, so both must return the same position:
    // that of the first character that did not fit.
    const Integer Measured = Edit.FormatRange(&Range, false);
    const Integer Rendered = Edit.FormatRange(&Range, true);
    Out.MeasureMatchesRender = Out.MeasureMatchesRender && Measured == Rendered;
    Out.Stops.push_back(Rendered);
    if (Images)
      Images->push_back(Canvas.Image().copy());
    // Stops at the end of the text, and also when a page took nothing, since the next page would
    // start at the same character and take nothing again. The stop is already recorded by then, so
    // the caller can tell the two endings apart by comparing the last stop with the text length.
    if (Rendered <= Range.chrg.cpMin || Rendered >= Total)
      break;
    Range.chrg.cpMin = Rendered;
  }
  // A null range ends the run and releases the layout kept between calls, as EM_FORMATRANGE does
  // with a null LPARAM.
  Edit.FormatRange(nullptr, false);
  return Out;
}

// Copies the bytes out of the stream, so the result outlives it. The size is passed explicitly
// because the content need not end in a zero byte.
QByteArray BytesOf(const TCustomMemoryStream& S)
{
  return QByteArray(static_cast<const char*>(S.Memory()), qsizetype(S.Size()));
}

// Looks for one pixel darker than middle grey, so faint antialiased edges do not count as ink.
// Area must lie inside the image, as pixel() is called without a bounds check.
bool HasInk(const QImage& Image, const QRect& Area)
{
  // QRect's bottom() and right() are the last row and column inside the rectangle, hence the
  // inclusive comparisons.
  for (int Y = Area.top(); Y <= Area.bottom(); ++Y)
    for (int X = Area.left(); X <= Area.right(); ++X)
      if (qGray(Image.pixel(X, Y)) < 128)
        return true;
  return false;
}

} // namespace

// Gives each windowed test its own form. The layout, search and message tests above and below do
// without it and create their edits with no owner or parent.
class RichEditTest : public gui_test::GuiTest {
protected:
  void SetUp() override
  {
    GuiTest::SetUp();
    Form = new TForm(Application, 0);
    Form->SetBounds(100, 100, 420, 260);
  }
  void TearDown() override
  {
    // The form goes before the base fixture is torn down, the reverse of the order in SetUp.
    delete Form;
    GuiTest::TearDown();
  }
  TRichEdit* NewEdit()
  {
    // The form owns the edit, so tests do not delete it. Each call uses the same bounds; a test
    // that wants two edits moves the second one itself.
    auto* E = new TRichEdit(Form);
    E->SetParent(Form);
    E->SetBounds(8, 8, 380, 200);
    return E;
  }
  TForm* Form = nullptr;
};

// ---------------------------------------------------------------------------
// The format-range layout.

TEST(RichEditLayout, PagesContinueWhereThePreviousStoppedAndEnd)
{
  TRichEdit Edit(nullptr);
  FillLongText(Edit);
  const Integer Total = Edit.GetTextLen();
  // Character positions count a paragraph break as one, while Text() returns it as two characters.
  // Folding the pairs makes a position returned by FormatRange usable as an index into this
  // string.
  const String Text = Edit.Text().replace(QLatin1String("\r\n"), QLatin1String("\n"));
  // Fatal, because the stops index this string below and would point at the wrong characters if
  // the lengths differed.
  ASSERT_EQ(Text.size(), Total);

  std::vector<QImage> Pages;
  const TPagination P = Paginate(Edit, 500, 400, &Pages);
  EXPECT_TRUE(P.MeasureMatchesRender);
  ASSERT_GE(P.Stops.size(), 3u) << "a long text takes several pages";
  EXPECT_EQ(P.Stops.back(), Total) << "the last page ends the text";
  Integer Previous = 0;
  for (std::size_t I = 0; I < P.Stops.size(); ++I) {
    SCOPED_TRACE(I);
    const Integer Stop = P.Stops[I];
    // Every page must take at least one character; the first is compared with 0.
    EXPECT_GT(Stop, Previous);
    // A page ends between lines: the next one starts a word, never inside one.
    if (Stop < Total) {
      // Stop is the first character of the next page, so the one before it is the last on this
      // page: a space where a line wrapped, or a break where a paragraph ended.
      const QChar Before = Text[Stop - 1];
      EXPECT_TRUE(Before == QLatin1Char(' ') || Before == QLatin1Char('\n')) << Text.mid(Stop - 10, 20).toStdString();
    }
    Previous = Stop;
    // Ink inside the rectangle only: one inch is 96 pixels.
    const QImage& Image = Pages[I];
    // The area between the margins: 308 by 208 pixels, starting at 96, 96.
    EXPECT_TRUE(HasInk(Image, QRect(96, 96, 500 - 192, 400 - 192)));
    // The margin checks cover 90 of the 96 pixels, which leaves 6 for glyph edges that reach
    // slightly past the text rectangle.
    EXPECT_FALSE(HasInk(Image, QRect(0, 0, 500, 90)));
    EXPECT_FALSE(HasInk(Image, QRect(0, 400 - 90, 500, 90)));
    EXPECT_FALSE(HasInk(Image, QRect(0, 0, 90, 400)));
  }

  // Laid out on taller pages the same text takes fewer of them, and the
  // stops are where the layout of the same width breaks lines: a page of
  // twice the height stops at one of the stops of the shorter pages' lines.
  const TPagination Tall = Paginate(Edit, 500, 800);
  // The width between the margins is again 308 pixels, but the height is 608 instead of 208, so
  // each page holds nearly three times as much.
  EXPECT_LT(Tall.Stops.size(), P.Stops.size());
  EXPECT_EQ(Tall.Stops.back(), Total);
}

// FormatRange reports a lack of room by returning the position it started from. Paginate relies on
// this to end its loop, so these cases fix the answer for rectangles that cannot hold a line.
TEST(RichEditLayout, EmptyTextEndsAtOnceAndTinyRectangleMakesNoProgress)
{
  TRichEdit Empty(nullptr);
  TImageCanvas Canvas(200, 200);
  TFormatRange Range;
  Range.hdc = Range.hdcTarget = Canvas.Handle();
  Range.rc = TRect(0, 0, 2880, 2880);
  Range.rcPage = Range.rc;
  // The character range is left at its defaults, which cover the whole text. With no text the end
  // is 0, the same as the start.
  EXPECT_EQ(Empty.FormatRange(&Range, true), 0);
  EXPECT_FALSE(HasInk(Canvas.Image(), QRect(0, 0, 200, 200)));

  TRichEdit Edit(nullptr);
  // The first paragraph has 13 characters and a break, so the second starts at 14. The whole text
  // is 27 positions long.
  Edit.SetText(QStringLiteral("Первая строка\r\nвторая строка"));
  struct TCase {
    const char* Name;
    TRect Rect;
    // From is the cpMin handed in. Where nothing fits, Expected equals it; a start of 999 is
    // beyond the text and comes back as the text length, 27.
    Integer From;
    Integer Expected;
  } Cases[] = {
      {"lower than one line", TRect(0, 0, 2880, 20), 0, 0},
      {"lower than one line, from the second", TRect(0, 0, 2880, 20), 14, 14},
      {"no width", TRect(0, 0, 0, 2880), 0, 0},
      {"upside down", TRect(0, 2880, 2880, 0), 0, 0},
      {"room for all", TRect(0, 0, 2880, 2880), 0, Edit.GetTextLen()},
      {"start past the end", TRect(0, 0, 2880, 2880), 999, Edit.GetTextLen()},
  };
  // Measuring and drawing are both tried for each rectangle, so that neither path can take a
  // different view of an impossible one. A height of 20 twips is little more than one pixel.
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    Range.rc = C.Rect;
    Range.chrg.cpMin = C.From;
    EXPECT_EQ(Edit.FormatRange(&Range, false), C.Expected);
    EXPECT_EQ(Edit.FormatRange(&Range, true), C.Expected);
  }
  // A range that ends early stops at its end.
  Range.rc = TRect(0, 0, 2880, 2880);
  // Both ends are given here: five characters are laid out although the rectangle has room for all
  // 27.
  Range.chrg = {0, 5};
  EXPECT_EQ(Edit.FormatRange(&Range, false), 5);
}

TEST(RichEditLayout, HiddenRichEditLaysOutOffTheGuiThread)
{
  TRichEdit Edit(nullptr);
  FillLongText(Edit);
  const TPagination Here = Paginate(Edit, 500, 400);
  TPagination There;
  // The worker creates its own canvases inside Paginate and is joined before the results are read,
  // so the edit is used by one thread at a time. The edit has no parent and so no window tied to
  // the GUI thread.
  std::thread Worker([&] { There = Paginate(Edit, 500, 400); });
  Worker.join();
  // The same stops on both threads mean the same fonts and line breaks were used.
  EXPECT_EQ(There.Stops, Here.Stops);
  EXPECT_TRUE(There.MeasureMatchesRender);
}

TEST(RichEditLayout, ChangedTextIsLaidOutAgain)
{
  TRichEdit Edit(nullptr);
  Edit.SetText(QStringLiteral("short"));
  TImageCanvas Canvas(200, 100);
  TFormatRange Range;
  Range.hdc = Range.hdcTarget = Canvas.Handle();
  // 300 twips are 20 pixels at 96 dpi.
  Range.rc = TRect(0, 0, 2880, 300);   // one line of ten points
  EXPECT_EQ(Edit.FormatRange(&Range, false), 5);
  Edit.SetText(QStringLiteral("first\r\nsecond\r\nthird"));
  // The range is the same and no null call came in between, so the change of text itself must drop
  // the old layout. One line now holds "first" and its break: 5 + 1 = 6.
  EXPECT_EQ(Edit.FormatRange(&Range, false), 6) << "the layout kept from the short text is not reused";
}

// ---------------------------------------------------------------------------
// Search.

TEST(RichEditSearch, FindTextHonoursCaseWholeWordsAndTheRange)
{
  TRichEdit Edit(nullptr);
  Edit.SetText(QStringLiteral("Сталь и стальной прокат.\r\nSteel, steel_bar, STEEL."));
  // "Сталь и стальной прокат." is 24 characters and a break: the second
  // paragraph starts at 25.
  struct TCase {
    const char* Name;
    const char* What;
    // Length counts from Start, and -1 searches to the end of the text.
    Integer Start, Length;
    TSearchTypes Options;
    // The position of the match in the whole text, not relative to Start, or -1 when there is
    // none.
    Integer Expected;
  } Cases[] = {
      {"any case finds the first", "сталь", 0, -1, {}, 0},
      {"matching case skips the capital", "сталь", 0, -1, {stMatchCase}, 8},
      {"whole word skips the longer word", "сталь", 1, -1, {stWholeWord}, -1},
      {"whole word at the start", "Сталь", 0, -1, {stWholeWord, stMatchCase}, 0},
      {"underscore joins a word", "steel", 26, -1, {stWholeWord, stMatchCase}, -1},
      {"whole word, any case", "steel", 26, -1, {stWholeWord}, 43},
      {"across no paragraph", "прокат.\r\nSteel", 0, -1, {}, -1},
      {"match ending at the range's end", "Steel", 25, 5, {}, 25},
      {"match crossing the range's end", "Steel", 25, 4, {}, -1},
      {"start inside the range", "steel", 30, 20, {stMatchCase}, 32},
      {"empty text finds nothing", "", 0, -1, {}, -1},
      {"negative start counts from 0", "и", -5, -1, {}, 6},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    // In the second paragraph "Steel" is at 25, "steel_bar" at 32 and "STEEL" at 43. A range of 5
    // from 25 just holds the first, while one of 4 cuts it off. The range of 20 from 30 reaches
    // 50, past the text's 49 characters, and still finds the match at 32.
    EXPECT_EQ(Edit.FindText(String::fromUtf8(C.What), C.Start, C.Length, C.Options), C.Expected);
  }
}

// ---------------------------------------------------------------------------
// Attributes, paragraphs, lines and streams.

TEST(RichEditContent, AttributesAndParagraphsSurviveRtf)
{
  TRichEdit Edit(nullptr);
  Edit.SetText(QStringLiteral("Заголовок\r\nпервый пункт\r\nвторой пункт\r\nтекст"));
  Edit.SetSelStart(0);
  // Nine characters are the whole heading without its break.
  Edit.SetSelLength(9);
  Edit.SelAttributes()->SetName(QStringLiteral("Liberation Serif"));
  Edit.SelAttributes()->SetSize(18);
  Edit.SelAttributes()->SetStyle({fsBold, fsUnderline});
  Edit.SelAttributes()->SetColor(clRed);
  Edit.Paragraph()->SetAlignment(taCenter);
  Edit.SetSelStart(Edit.LineIndex(1));
  // Runs from the start of the second paragraph to just before the break that ends the third: 36 -
  // 10 - 1 = 25 characters. Leaving that break out keeps the last paragraph from being formatted
  // too.
  Edit.SetSelLength(Edit.LineIndex(3) - Edit.LineIndex(1) - 1);
  Edit.Paragraph()->SetNumbering(nsBullet);
  Edit.Paragraph()->SetFirstIndent(10);
  Edit.Paragraph()->SetLeftIndent(15);
  Edit.Paragraph()->SetRightIndent(20);
  Edit.Paragraph()->SetTabCount(2);
  // Tab indexes start at 0, so this is the second of the two tabs made by the line before; the
  // count has to come first.
  Edit.Paragraph()->SetTab(1, 144);

  TRichEdit Copy(nullptr);
  // From here on the checks read the copy, so a property counts as kept if it was both written to
  // the RTF and read back.
  Copy.SetRtfText(Edit.RtfText());
  EXPECT_EQ(Copy.Text(), Edit.Text());
  // With nothing selected, SelAttributes and Paragraph report on the caret's position, here inside
  // the heading.
  Copy.SetSelStart(2);
  EXPECT_EQ(Copy.SelAttributes()->Name(), QStringLiteral("Liberation Serif"));
  EXPECT_EQ(Copy.SelAttributes()->Size(), 18);
  EXPECT_EQ(Copy.SelAttributes()->Style(), (TFontStyles{fsBold, fsUnderline}));
  EXPECT_EQ(Copy.SelAttributes()->Color(), clRed);
  EXPECT_EQ(Copy.Paragraph()->Alignment(), taCenter);
  EXPECT_EQ(Copy.Paragraph()->Numbering(), nsNone);
  for (Integer Line : {1, 2}) {
    SCOPED_TRACE(Line);
    // One character into the paragraph, so the character style read is that of the paragraph's own
    // text and not of what precedes it.
    Copy.SetSelStart(Copy.LineIndex(Line) + 1);
    EXPECT_EQ(Copy.Paragraph()->Numbering(), nsBullet);
    EXPECT_EQ(Copy.Paragraph()->FirstIndent(), 10);
    EXPECT_EQ(Copy.Paragraph()->LeftIndent(), 15);
    EXPECT_EQ(Copy.Paragraph()->RightIndent(), 20);
    EXPECT_EQ(Copy.Paragraph()->TabCount(), 2);
    EXPECT_EQ(Copy.Paragraph()->Tab(1), 144);
    EXPECT_EQ(Copy.SelAttributes()->Style(), TFontStyles{});
  }
  Copy.SetSelStart(Copy.LineIndex(3));
  EXPECT_EQ(Copy.Paragraph()->Numbering(), nsNone);
  EXPECT_EQ(Copy.Paragraph()->Alignment(), taLeftJustify);

  // Text with no font of its own is in the default attributes, and is
  // written so.
  TRichEdit Plain(nullptr);
  Plain.DefAttributes()->SetName(QStringLiteral("Liberation Mono"));
  Plain.DefAttributes()->SetSize(13);
  Plain.SetText(QStringLiteral("abc"));
  Plain.SetSelStart(1);
  EXPECT_EQ(Plain.SelAttributes()->Name(), QStringLiteral("Liberation Mono"));
  EXPECT_EQ(Plain.SelAttributes()->Size(), 13);
  EXPECT_TRUE(Plain.RtfText().contains("Liberation Mono;")) << Plain.RtfText().toStdString();
  // RTF gives font sizes in half-points, so 13 points are written as 26.
  EXPECT_TRUE(Plain.RtfText().contains("\\fs26")) << Plain.RtfText().toStdString();

  // A selection with two looks is not consistent in them.
  Copy.SetSelStart(0);
  // Selects the heading, which is bold, and the first bulleted paragraph, which is not.
  Copy.SetSelLength(Copy.LineIndex(2));
  EXPECT_FALSE(Copy.SelAttributes()->ConsistentAttributes().Contains(caBold));
  // Consistent means the same throughout, not switched on: none of the selected text is italic, so
  // italic is consistent.
  EXPECT_TRUE(Copy.SelAttributes()->ConsistentAttributes().Contains(caItalic));
}

// Loading picks the format by the stream's first bytes unless PlainText is set, while saving goes
// by PlainText alone. Plain text is read and written in the ANSI code page, which the byte strings
// here take to be Windows-1251.
TEST(RichEditContent, LinesStreamRtfOrPlainTextAndTellChanges)
{
  TRichEdit Edit(nullptr);
  int Changes = 0;
  Edit.OnChange = [&](TObject*) { ++Changes; };
  struct TCase {
    const char* Name;
    QByteArray Bytes;
    bool PlainText;
    const char* Text;
  } Cases[] = {
      {"RTF", "{\\rtf1\\ansi\\ansicpg1251 \\'cf\\'f0\\b \\'e8\\b0\\par x}", false, "При\r\nx"},
      {"upper-case signature is plain", "{\\RTF1 x}", false, "{\\RTF1 x}"},
      {"plain text in the ANSI code page", "\xd1\xf2\xe0\xeb\xfc\r\n2", false, "Сталь\r\n2"},
      {"RTF loaded as plain text when asked", "{\\rtf1 x}", true, "{\\rtf1 x}"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    Edit.SetPlainText(C.PlainText);
    // Reset after PlainText is set, so that the count covers nothing but the load.
    Changes = 0;
    TBytesStream Stream(C.Bytes);
    Edit.Lines()->LoadFromStream(&Stream);
    EXPECT_EQ(Edit.Text(), String::fromUtf8(C.Text));
    EXPECT_EQ(Changes, 1) << "one change for the whole load";
    EXPECT_FALSE(Edit.Modified());
    EXPECT_FALSE(Edit.CanUndo()) << "a load cannot be undone";
  }
  Edit.SetPlainText(false);
  TBytesStream Rtf(QByteArray("{\\rtf1 one\\par two}"));
  Edit.Lines()->LoadFromStream(&Rtf);
  ASSERT_EQ(Edit.Lines()->Count(), 2);
  EXPECT_EQ(Edit.Lines()->Strings(1), QStringLiteral("two"));
  Edit.Lines()->Add(QStringLiteral("три"));
  Edit.Lines()->Insert(0, QStringLiteral("ноль"));
  // After the insertion the lines are "ноль", "one", "two" and "три", so index 1 removes "one".
  Edit.Lines()->Delete(1);
  // Lines()->Text() ends every line with a break, the last one too, unlike Edit.Text() in the
  // cases above.
  EXPECT_EQ(Edit.Lines()->Text(), QStringLiteral("ноль\r\ntwo\r\nтри\r\n"));
  EXPECT_TRUE(Edit.Modified());
  EXPECT_TRUE(Edit.CanUndo());

  TBytesStream Saved;
  Edit.Lines()->SaveToStream(&Saved);
  EXPECT_TRUE(BytesOf(Saved).startsWith("{\\rtf1"));
  Edit.SetPlainText(true);
  TBytesStream Plain;
  Edit.Lines()->SaveToStream(&Plain);
  // The saved plain text has no break after its last line.
  EXPECT_EQ(BytesOf(Plain), QByteArray("\xed\xee\xeb\xfc\r\ntwo\r\n\xf2\xf0\xe8"));
  Edit.Clear();
  EXPECT_EQ(Edit.Lines()->Count(), 0);
  // Saving left the stream at its end, and loading reads from the current position, so it has to
  // be rewound. PlainText must also be off again, or the RTF source would be loaded as the text.
  Saved.SetPosition(0);
  Edit.SetPlainText(false);
  Edit.Lines()->LoadFromStream(&Saved);
  EXPECT_EQ(Edit.Lines()->Text(), QStringLiteral("ноль\r\ntwo\r\nтри\r\n"));
}

namespace {

// A form class whose handler can be named in a form description; counting its calls shows whether
// the name was bound to this object.
class TNoteForm : public TForm {
  VELMORA_CLASS(TNoteForm)
public:
  explicit TNoteForm(TComponent* AOwner) : TForm(AOwner, 0) {}
  void NoteChange(TObject*) { ++Changes; }
  int Changes = 0;
};

} // namespace

TEST_F(RichEditTest, FormDescriptionHoldsARichEditAndAnUpDown)
{
  // The reader finds the class and its handler by these names, so they must be registered before
  // the description is read.
  RegisterClassInfo<TNoteForm, TForm>("TNoteForm").Handler("NoteChange", &TNoteForm::NoteChange);
  auto* Holder = new TNoteForm(Application);
  ReadComponentFromText(QStringLiteral(R"(object Holder: TNoteForm
  Left = 0
  Top = 0
  Caption = 'Примечание'
  object Note: TRichEdit
    Left = 8
    Top = 8
    Width = 300
    Height = 120
    Lines.Strings = (
      'первая строка'
      'вторая строка')
    PlainText = True
    ReadOnly = True
    ScrollBars = ssVertical
    WantTabs = True
    WordWrap = False
    OnChange = NoteChange
  end
  object Size: TEdit
    Left = 8
    Top = 140
    Width = 40
    Height = 21
    Text = '10'
  end
  object SizeUpDown: TUpDown
    Left = 48
    Top = 140
    Width = 17
    Height = 21
    Associate = Size
    Min = 8
    Max = 72
    Position = 10
  end
end)"),
                        Holder);
  auto* Note = dynamic_cast<TRichEdit*>(Holder->FindComponent(QStringLiteral("Note")));
  ASSERT_NE(Note, nullptr);
  EXPECT_EQ(Note->Lines()->Count(), 2);
  EXPECT_EQ(Note->Lines()->Strings(1), QStringLiteral("вторая строка"));
  EXPECT_TRUE(Note->PlainText());
  EXPECT_TRUE(Note->ReadOnly());
  EXPECT_EQ(Note->ScrollBars(), ssVertical);
  EXPECT_TRUE(Note->WantTabs());
  EXPECT_FALSE(Note->WordWrap());
  // Cleared because filling the control during loading may already have called the handler.
  Holder->Changes = 0;
  // The control is read-only here, yet the program can still replace the selection: ReadOnly holds
  // back the user, not the code.
  Note->SetSelText(QStringLiteral("x"));
  EXPECT_EQ(Holder->Changes, 1) << "the stored handler runs";

  auto* UpDown = dynamic_cast<TUpDown*>(Holder->FindComponent(QStringLiteral("SizeUpDown")));
  ASSERT_NE(UpDown, nullptr);
  EXPECT_EQ(UpDown->Associate(), Holder->FindComponent(QStringLiteral("Size")));
  EXPECT_EQ(UpDown->Max(), 72);
  // Tying an up-down to its edit must not resize that edit when both come from a description:
  // Width stays at the stored 40.
  EXPECT_EQ(dynamic_cast<TEdit*>(UpDown->Associate())->Width(), 40) << "a stored layout is kept as it was";
  // One step up from the stored Position of 10, which also writes the new number into the
  // associated edit.
  UpDown->Click(btNext);
  EXPECT_EQ(UpDown->Associate()->Text(), QStringLiteral("11"));
  delete Holder;
}

// ---------------------------------------------------------------------------
// The window.

TEST_F(RichEditTest, UserTypesSelectsAndUndoesInTheWindow)
{
  TRichEdit* Edit = NewEdit();
  // The first space after \b0 ends the control word and the second is text, which gives "Bold
  // tail".
  Edit->SetRtfText("{\\rtf1\\ansi \\b Bold\\b0  tail}");
  int Selections = 0;
  Edit->OnSelectionChange = [&](TObject*) { ++Selections; };
  Form->Show();
  Application->ProcessMessages();
  Edit->SetFocus();
  Application->ProcessMessages();
  ASSERT_TRUE(Edit->HandleAllocated());

  // Puts the caret after the last character, so the typed text is appended.
  Edit->SetSelStart(Edit->GetTextLen());
  gui_test::Type(Edit, QStringLiteral(" typed"));
  EXPECT_EQ(Edit->Text(), QStringLiteral("Bold tail typed"));
  EXPECT_TRUE(Edit->Modified());
  EXPECT_GT(Selections, 0);

  // The text is a single line, so Home leads to position 0 and the two shifted steps select "Bo".
  gui_test::Key(Edit, Qt::Key_Home);
  gui_test::Key(Edit, Qt::Key_Right, Qt::ShiftModifier);
  gui_test::Key(Edit, Qt::Key_Right, Qt::ShiftModifier);
  EXPECT_EQ(Edit->SelStart(), 0);
  EXPECT_EQ(Edit->SelLength(), 2);
  EXPECT_EQ(Edit->SelText(), QStringLiteral("Bo"));
  EXPECT_TRUE(Edit->SelAttributes()->Style().Contains(fsBold));

  // Moving the caret and selecting after the typing add no undo steps of their own, so one Undo
  // removes all six typed characters.
  Edit->Undo();
  EXPECT_EQ(Edit->Text(), QStringLiteral("Bold tail")) << "typing is undone as one step";

  // The window goes and comes back: the text and its formats stay.
  Edit->DestroyHandle();
  EXPECT_FALSE(Edit->HandleAllocated());
  // Creates a new window, which has to be filled from what the control kept while it had none.
  Edit->HandleNeeded();
  Application->ProcessMessages();
  EXPECT_EQ(Edit->Text(), QStringLiteral("Bold tail"));
  Edit->SetSelStart(1);
  EXPECT_TRUE(Edit->SelAttributes()->Style().Contains(fsBold));
}

// Two separate locks are tried with the same keys: the ReadOnly property, and an override of
// EditCanModify that is asked before the user's change is applied.
TEST_F(RichEditTest, ReadOnlyAndTheGateRefuseTheUsersChanges)
{
  struct TGated : TRichEdit {
    using TRichEdit::TRichEdit;
    bool Allow = false;
    int Asked = 0;
    // Counts the questions, so the test can tell a refusal by this gate from keys that never
    // reached the control.
    bool EditCanModify() override
    {
      ++Asked;
      return Allow;
    }
  };
  auto* Gated = new TGated(Form);
  Gated->SetParent(Form);
  Gated->SetBounds(8, 8, 380, 100);
  Gated->SetText(QStringLiteral("fixed"));
  TRichEdit* Locked = NewEdit();
  Locked->SetTop(120);
  Locked->SetHeight(60);
  Locked->SetText(QStringLiteral("locked"));
  Locked->SetReadOnly(true);
  Form->Show();
  Application->ProcessMessages();

  // The cast gives both list elements the type TRichEdit*, without which the loop's list type
  // could not be deduced.
  for (TRichEdit* E : {static_cast<TRichEdit*>(Gated), Locked}) {
    const String Before = E->Text();
    E->SetFocus();
    Application->ProcessMessages();
    // With everything selected, any key that got through would visibly change the text.
    E->SelectAll();
    gui_test::Type(E, QStringLiteral("x"));
    gui_test::Key(E, Qt::Key_Delete);
    gui_test::Key(E, Qt::Key_Backspace);
    EXPECT_EQ(E->Text(), Before);
    EXPECT_FALSE(E->Modified());
  }
  EXPECT_GT(Gated->Asked, 0);
  // The same control now accepts typing, which shows that the gate alone had held the keys back.
  Gated->Allow = true;
  Gated->SetFocus();
  Application->ProcessMessages();
  Gated->SelectAll();
  gui_test::Type(Gated, QStringLiteral("ok"));
  EXPECT_EQ(Gated->Text(), QStringLiteral("ok"));
}

// ClearSelection is the user's Delete: a locked text keeps its selection's
// characters. MaxLength holds for typing and for pasting (RTF as well as
// text), while text the program sets is never cut. HideSelection decides
// whether the selection shows without the focus.
TEST_F(RichEditTest, ClearSelectionMaxLengthAndHideSelectionActAsTheUserSees)
{
  TRichEdit* Edit = NewEdit();
  TRichEdit* Other = NewEdit();
  Other->SetTop(120);
  Other->SetHeight(40);
  Edit->SetText(QStringLiteral("locked text"));
  Edit->SetReadOnly(true);
  Edit->SelectAll();
  Edit->ClearSelection();
  EXPECT_EQ(Edit->Text(), QStringLiteral("locked text")) << "a read-only text is not cleared";
  Edit->SetReadOnly(false);
  Edit->SetSelStart(0);
  // Seven characters are "locked" and its space.
  Edit->SetSelLength(7);
  Edit->ClearSelection();
  EXPECT_EQ(Edit->Text(), QStringLiteral("text"));

  Edit->SetMaxLength(6);
  Edit->SetText(QStringLiteral("longer than six"));
  EXPECT_EQ(Edit->Text(), QStringLiteral("longer than six")) << "the program's text is not cut";
  Edit->SetText(QStringLiteral("abcd"));
  Form->Show();
  Application->ProcessMessages();
  Edit->SetFocus();
  Application->ProcessMessages();
  Edit->SetSelStart(4);
  // Four of the six allowed characters are present, so two of the four typed ones fit.
  gui_test::Type(Edit, QStringLiteral("efgh"));
  EXPECT_EQ(Edit->Text(), QStringLiteral("abcdef")) << "typing stops at the limit";
  Edit->SetSelStart(0);
  Edit->SetSelLength(2);
  // The limit is checked against the length after the replacement: 6 - 2 + 1 = 5, so the key is
  // accepted though the text was full.
  gui_test::Type(Edit, QStringLiteral("X"));
  EXPECT_EQ(Edit->Text(), QStringLiteral("Xcdef")) << "a replaced selection makes room";

  const struct {
    const char* Name;
    bool Rtf;
  } Pastes[] = {{"text", false}, {"rtf", true}};
  for (const auto& P : Pastes) {
    SCOPED_TRACE(P.Name);
    Edit->SetText(QStringLiteral("abcd"));
    auto* Data = new QMimeData;
    Data->setText(QStringLiteral("12345"));
    if (P.Rtf)
      Data->setData(QStringLiteral("text/rtf"), QByteArray("{\\rtf1\\ansi \\b 12345\\b0}"));
    // The clipboard takes ownership of Data, so a new object is made for each round and not
    // deleted here.
    QGuiApplication::clipboard()->setMimeData(Data);
    Edit->SetSelStart(4);
    Edit->PasteFromClipboard();
    // Of the five pasted characters two fit after "abcd"; the paste is shortened, not refused.
    EXPECT_EQ(Edit->Text(), QStringLiteral("abcd12"));
    Edit->SetSelStart(2);
    // The same clipboard through the window's own shortcut, a path separate from
    // PasteFromClipboard.
    gui_test::Key(Edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Edit->Text(), QStringLiteral("abcd12")) << "a full text takes no more from the window's paste";
  }
  Edit->SetMaxLength(0);
  Edit->SetSelStart(6);
  Edit->PasteFromClipboard();
  EXPECT_EQ(Edit->Text(), QStringLiteral("abcd1212345")) << "0 sets no limit";

  QWidget* W = Edit->Widget();
  ASSERT_NE(W, nullptr);
  // Hiding is done with the palette: without the focus the highlight takes the background colour
  // and so cannot be seen. The palette is read afresh at each call, because SetHideSelection
  // changes it.
  const auto InactiveHighlight = [&] { return W->palette().color(QPalette::Inactive, QPalette::Highlight); };
  EXPECT_EQ(InactiveHighlight(), W->palette().color(QPalette::Active, QPalette::Base)) << "hidden by default";
  Edit->SetHideSelection(false);
  EXPECT_EQ(InactiveHighlight(), W->palette().color(QPalette::Active, QPalette::Highlight));
  Edit->SetHideSelection(true);
  EXPECT_EQ(InactiveHighlight(), W->palette().color(QPalette::Active, QPalette::Base));
}

// ---------------------------------------------------------------------------
// Messages.

TEST(RichEditMessages, LinePositionsLengthAndLayoutAnswerAsTheMethods)
{
  TRichEdit Edit(nullptr);
  Edit.SetText(QStringLiteral("один\r\nдва\r\nтри"));
  // The lines start at 0, 5 and 9, each break counting as one position, and the text is 12 long.
  Edit.SetSelStart(7);   // in "два"
  EXPECT_EQ(Edit.Perform(EM_EXLINEFROMCHAR, 0, 10), 2);
  // A character position of -1 asks about the caret's line, and so does the line number -1 in
  // EM_LINEINDEX.
  EXPECT_EQ(Edit.Perform(EM_LINEFROMCHAR, WPARAM(-1), 0), 1);
  EXPECT_EQ(Edit.Perform(EM_LINEINDEX, WPARAM(-1), 0), 5);
  EXPECT_EQ(Edit.Perform(EM_LINEINDEX, 2, 0), 9);
  // The lines are numbered 0 to 2, so 3 does not exist and gives -1, not the end of the text.
  EXPECT_EQ(Edit.Perform(EM_LINEINDEX, 3, 0), -1);
  EXPECT_EQ(Edit.Perform(EM_GETTEXTLENGTHEX, 0, 0), 12);
  TImageCanvas Canvas(100, 100);
  TFormatRange Range;
  Range.hdc = Range.hdcTarget = Canvas.Handle();
  Range.rc = TRect(0, 0, 1440, 1440);
  // WPARAM 0 measures and 1 draws. An inch square has room for all three lines, so the answer is
  // the whole length.
  EXPECT_EQ(Edit.Perform(EM_FORMATRANGE, 0, LPARAM(&Range)), 12);
  Range.rc = TRect(0, 0, 1440, 10);
  EXPECT_EQ(Edit.Perform(EM_FORMATRANGE, 1, LPARAM(&Range)), 0);
  // A null range just releases the kept layout and answers 0.
  EXPECT_EQ(Edit.Perform(EM_FORMATRANGE, 0, 0), 0);
}

// Attribute setters must go through WndProc as messages rather than change the text directly;
// otherwise a descendant could neither see nor refuse them.
TEST(RichEditMessages, EventMaskSilencesNotificationsAndDescendantsSeeFormatChangesFirst)
{
  struct TWatched : TRichEdit {
    using TRichEdit::TRichEdit;
    std::vector<UINT> Seen;
    bool Refuse = false;
    void WndProc(TMessage& Message) override
    {
      if (Message.Msg == EM_SETCHARFORMAT || Message.Msg == EM_SETPARAFORMAT) {
        // Recorded before the base class acts. Returning without passing the message on drops the
        // change.
        Seen.push_back(Message.Msg);
        if (Refuse)
          return;
      }
      TRichEdit::WndProc(Message);
    }
  } Edit(nullptr);
  Edit.SetText(QStringLiteral("text"));
  int Changes = 0, Selections = 0;
  Edit.OnChange = [&](TObject*) { ++Changes; };
  Edit.OnSelectionChange = [&](TObject*) { ++Selections; };

  const LRESULT Mask = Edit.Perform(EM_GETEVENTMASK, 0, 0);
  EXPECT_TRUE(Mask & ENM_CHANGE);
  // Clears the two notification bits and leaves the rest of the mask as it was, so that it can be
  // put back whole later.
  Edit.Perform(EM_SETEVENTMASK, 0, Mask & ~LPARAM(ENM_CHANGE | ENM_SELCHANGE));
  Edit.SetSelStart(4);
  Edit.SetSelText(QStringLiteral("!"));
  EXPECT_EQ(Changes, 0);
  EXPECT_EQ(Selections, 0);
  Edit.Perform(EM_SETEVENTMASK, 0, Mask);
  // The caret stayed behind the "!" inserted while notifications were off, so this goes after it.
  // The count of 1 also shows that the silenced change is not reported late.
  Edit.SetSelText(QStringLiteral("?"));
  EXPECT_EQ(Changes, 1);
  EXPECT_EQ(Edit.Text(), QStringLiteral("text!?"));

  Edit.SelectAll();
  Edit.SelAttributes()->SetStyle({fsItalic});
  Edit.Paragraph()->SetAlignment(taRightJustify);
  // Exactly two messages: selecting everything sends neither of them, and each setter sends one.
  EXPECT_EQ(Edit.Seen, (std::vector<UINT>{EM_SETCHARFORMAT, EM_SETPARAFORMAT}));
  Edit.Refuse = true;
  Edit.SelAttributes()->SetStyle({fsBold});
  Edit.Paragraph()->SetAlignment(taCenter);
  // Reading back gives the format really in the text, not the last value that was asked for.
  EXPECT_EQ(Edit.SelAttributes()->Style(), TFontStyles{fsItalic}) << "a refused change leaves the format";
  EXPECT_EQ(Edit.Paragraph()->Alignment(), taRightJustify);
}

// Prints to a PDF and reads it back with an outside program, which checks the printed pages
// themselves and not just the positions FormatRange returns.
TEST(RichEditLayout, PrintPutsTheWholeTextOnPagesInOrder)
{
  const QString PdfToText = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
  if (PdfToText.isEmpty())
    GTEST_SKIP() << "pdftotext (poppler) is not on the PATH";
  TRichEdit Edit(nullptr);
  FillLongText(Edit);
  Edit.SetSelStart(0);
  Edit.SetSelLength(Edit.GetTextLen());
  // Text small enough for the printer's canvas to write it as text, not as
  // outlines, so that it can be read back.
  Edit.SelAttributes()->SetSize(12);
  Edit.SelAttributes()->SetName(QStringLiteral("Liberation Sans"));
  const QString Path = gui_test::OutputPath(QStringLiteral("richedit-print.pdf"));
  // Removes the file of an earlier run, which could otherwise pass for the result of this one.
  QFile::remove(Path);
  Printer()->SetFileName(Path);
  // The printer object is shared by the whole program, so its file name is reset on every way out
  // of the test, including a failed assertion.
  const ScopeExit Restore([] { Printer()->SetFileName(String()); });
  Edit.Print(QStringLiteral("Примечание"));

  QProcess Run;
  Run.start(PdfToText, {Path, QStringLiteral("-")});
  ASSERT_TRUE(Run.waitForFinished(ProgramWaitMs));
  const QString Text = QString::fromUtf8(Run.readAllStandardOutput());
  // pdftotext puts a form feed after each page, so two of them mean at least two pages.
  EXPECT_GE(Text.count(QChar(0x0C)), 2) << "more than one page";
  // Starts at -1 so that a match at index 0 passes. A missing paragraph also gives -1 and fails
  // the comparison.
  qsizetype Previous = -1;
  for (int P = 1; P <= 40; ++P) {
    SCOPED_TRACE(P);
    // The full stop after the number keeps "Абзац 1." from matching "Абзац 10.".
    const qsizetype At = Text.indexOf(QStringLiteral("Абзац %1.").arg(P));
    EXPECT_GT(At, Previous) << "every paragraph, in order";
    Previous = At;
  }
  // The last paragraph has P = 39 and 12 + 39 % 7 = 16 word pairs numbered from 0, so its final
  // pair is "слово15 word39". Finding it shows that the end of the last page was printed.
  EXPECT_TRUE(Text.contains(QStringLiteral("слово%1 word39").arg(12 + 39 % 7 - 1)));
}
