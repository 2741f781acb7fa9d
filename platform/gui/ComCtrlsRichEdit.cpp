// ComCtrlsRichEdit.cpp: the rich edit control over a QTextDocument, shown by
// a QTextEdit when it has a window.
#include "platform/gui/ComCtrlsRichEdit.h"
#include "platform/gui/ComCtrlsRichEditQt.h"

#include "platform/gui/ControlsQt.h"
#include "platform/gui/Forms.h"
#include "platform/gui/Printers.h"
#include "platform/rtl/CodePages.h"
#include "platform/rtl/ScopeExit.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QFontMetricsF>
#include <QImage>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QTextLayout>
#include <QTextList>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// Implements a rich text control whose text, formatting, selection and undo history live in a
// QTextDocument and a QTextCursor that the control owns, so it works with or without a window. The
// QTextEdit is a view attached in InitializeWidget and detached in DestroyWnd. Attribute setters
// travel as messages to DefaultHandler, which edits the document. SelectionMoved carries the
// control's cursor to the widget and WidgetSelectionChanged carries it back. Each document change
// raises a version number, which tells FormatRange when its cached twip layout is stale; Print
// calls FormatRange page by page.
constexpr double DocUnitsPerPoint = 20.0 / TwipsPerDocUnit;
constexpr int TwipsPerInch = 1440;
const char* const RtfMimeType = "text/rtf";

// Brings pasted or assigned text to single line feeds. The pair must be replaced first: with the
// lone carriage return handled first, "a\r\nb" would become "a\n\nb" and gain an empty paragraph.
String FromPlain(String Text)
{
  Text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  Text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return Text;
}

String ToCrLf(String Text)
{
  Text.replace(QChar(QChar::ParagraphSeparator), QLatin1String("\r\n"));
  Text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
  return Text;
}

// The underscore counts as part of a word, so a whole-word search for "foo" passes over "foo_bar".
bool IsRichWordChar(QChar C) { return C.isLetterOrNumber() || C == QLatin1Char('_'); }

} // namespace

// ---------------------------------------------------------------------------
// The window: a text edit over the control's document. Every change the
// user makes passes the control's gate first.

class TRichEditWidget : public QTextEdit {
public:
  // Keeps a plain pointer back to the control. The control must outlive the window, which its
  // destructor ensures by destroying the handle first.
  TRichEditWidget(TCustomRichEdit* Edit, QWidget* Parent) : QTextEdit(Parent), FEdit(Edit) {}
  // The formatting rectangle inside the client area.
  void SetMargins(int Left, int Top, int Right, int Bottom) { setViewportMargins(Left, Top, Right, Bottom); }

protected:
  // Filters keys in two steps before QTextEdit sees them: first whether the text may change at
  // all, then whether one more character fits. Keys that only move the caret or copy pass both
  // tests untouched.
  void keyPressEvent(QKeyEvent* Event) override
  {
    // A refused key is accepted, not ignored, because Qt offers an ignored key event to the parent
    // widget.
    if (ChangesText(Event) && !FEdit->CanModifyText()) {
      Event->accept();
      return;
    }
    // A character past the limit is refused, as a full field refuses it.
    const String T = Event->text();
    // Return, Enter and Tab are named because their text is a control character, which isPrint
    // rejects, although each may add a character.
    const bool Adds = (!T.isEmpty() && T[0].isPrint()) || Event->key() == Qt::Key_Return
                      || Event->key() == Qt::Key_Enter || Event->key() == Qt::Key_Tab;
    // Paste is left out of this test since InsertMimeData cuts the pasted text to the room itself.
    // InsertRoom discounts the selection, so typing over selected text still works in a full box.
    if (Adds && !Event->matches(QKeySequence::Paste) && FEdit->InsertRoom(1) < 1) {
      Event->accept();
      QApplication::beep();
      return;
    }
    QTextEdit::keyPressEvent(Event);
  }
  // The control gets the first say on the popup; Qt's own edit menu appears only when the control
  // reports the event as not handled.
  void contextMenuEvent(QContextMenuEvent* Event) override
  {
    if (!FEdit->WidgetContextPopupHandled(Event))
      QTextEdit::contextMenuEvent(Event);
  }
  // Files dragged from a file manager go to the editor's owner, not into
  // the text, when it takes them.
  static QStringList LocalFiles(const QMimeData* Source)
  {
    // Gives an empty list for null data or data with no URLs. Web addresses are skipped, so a
    // mixed drag yields just the paths on this machine.
    QStringList Files;
    if (Source && Source->hasUrls())
      for (const QUrl& U : Source->urls())
        if (U.isLocalFile())
          Files << U.toLocalFile();
    return Files;
  }
  void dragEnterEvent(QDragEnterEvent* Event) override
  {
    // The drag must be accepted here for Qt to go on and deliver the drop. Without a handler, or
    // with no local files in it, the drag is left to QTextEdit as ordinary text.
    if (FEdit->OnDropFiles && !LocalFiles(Event->mimeData()).isEmpty()) {
      Event->acceptProposedAction();
      return;
    }
    QTextEdit::dragEnterEvent(Event);
  }
  void dragMoveEvent(QDragMoveEvent* Event) override
  {
    // Repeats the test of dragEnterEvent, because QTextEdit's own move handling would otherwise
    // decide anew whether the drag is welcome.
    if (FEdit->OnDropFiles && !LocalFiles(Event->mimeData()).isEmpty()) {
      Event->acceptProposedAction();
      return;
    }
    QTextEdit::dragMoveEvent(Event);
  }
  void dropEvent(QDropEvent* Event) override
  {
    const QStringList Files = LocalFiles(Event->mimeData());
    if (FEdit->OnDropFiles && !Files.isEmpty()) {
      Event->acceptProposedAction();
      // The handler gets the whole list in one call, and the text is not touched on this path.
      RaiseEvent(EventHoldsOf(FEdit), FEdit->OnDropFiles, FEdit, Files);
      return;
    }
    QTextEdit::dropEvent(Event);
  }
  // QTextEdit comes here for both a paste and a drop of text, so this one override puts both under
  // the gate and the length limit.
  void insertFromMimeData(const QMimeData* Source) override
  {
    if (!FEdit->CanModifyText())
      return;
    // textCursor returns a copy. The insertion moves the copy, so it has to be set back or the
    // widget's caret would not follow the inserted text.
    QTextCursor C = textCursor();
    FEdit->InsertMimeData(Source, C);
    setTextCursor(C);
  }
  // Adds RTF to the formats QTextEdit already offers, so a copy or drag started in the widget
  // carries the same RTF as CopyToClipboard.
  QMimeData* createMimeDataFromSelection() const override
  {
    QMimeData* Data = QTextEdit::createMimeDataFromSelection();
    QTextDocument Copied;
    // WriteRtf takes a whole document, so the selected fragment is first placed in a temporary
    // one.
    QTextCursor(&Copied).insertFragment(textCursor().selection());
    Data->setData(QLatin1String(RtfMimeType), WriteRtf(Copied));
    return Data;
  }

private:
  // Tells whether a key would alter the text. Shortcuts are matched first because they carry no
  // printable text: Ctrl+V arrives as a control character and would fail the last test. Ctrl+C
  // fails every test and so stays usable in a read-only box.
  static bool ChangesText(QKeyEvent* Event)
  {
    if (Event->matches(QKeySequence::Paste) || Event->matches(QKeySequence::Cut)
        || Event->matches(QKeySequence::Undo) || Event->matches(QKeySequence::Redo))
      return true;
    switch (Event->key()) {
    case Qt::Key_Backspace: case Qt::Key_Delete: case Qt::Key_Return: case Qt::Key_Enter: case Qt::Key_Tab:
      return true;
    default:
      break;
    }
    const String T = Event->text();
    return !T.isEmpty() && T[0].isPrint();
  }
  TCustomRichEdit* FEdit;
};

// ---------------------------------------------------------------------------
// TTextAttributes.

static QTextCharFormat AttributesFormat(const TCustomRichEdit* Edit, TAttributeType Type)
{
  // The common source for the attribute getters. The default text is described by the document's
  // default font alone, so a format made for it carries no colour and no charset property.
  QTextDocument* Doc = Edit->Document();
  if (Type == atDefaultText) {
    QTextCharFormat F;
    F.setFont(Doc->defaultFont());
    return F;
  }
  const QTextCursor& C = Edit->Cursor();
  // With no selection the cursor's format is the one the next typed character will take.
  if (!C.hasSelection())
    return C.charFormat();
  QTextCursor First(Doc);
  // QTextCursor::charFormat describes the character before the position, hence the step of one.
  // For a selection from 3 to 7 the cursor goes to 4 and reads character 3, the first one
  // selected.
  First.setPosition(C.selectionStart() + 1);
  return First.charFormat();
}

// Copies through the public setters, so each value follows the path of its target: a merge into
// the selection, or a change of the document's defaults. Height is not copied, as it is derived
// from the size. Sources other than a font or text attributes go to the base class.
void TTextAttributes::Assign(TPersistent* Source)
{
  if (auto* Font = dynamic_cast<TFont*>(Source)) {
    SetName(Font->Name());
    SetSize(Font->Size());
    SetColor(Font->Color());
    SetStyle(Font->Style());
    SetCharset(Font->Charset());
    return;
  }
  if (auto* Attr = dynamic_cast<TTextAttributes*>(Source)) {
    SetName(Attr->Name());
    SetSize(Attr->Size());
    SetColor(Attr->Color());
    SetStyle(Attr->Style());
    SetCharset(Attr->Charset());
    return;
  }
  TPersistent::Assign(Source);
}

// The reverse direction, used when a TFont is the target. The values are those of the first
// selected character when the selection is mixed.
void TTextAttributes::AssignTo(TPersistent* Dest)
{
  if (auto* Font = dynamic_cast<TFont*>(Dest)) {
    Font->SetName(Name());
    Font->SetSize(Size());
    Font->SetColor(Color());
    Font->SetStyle(Style());
    Font->SetCharset(Charset());
    return;
  }
  TPersistent::AssignTo(Dest);
}

// Only the first family of a fallback list is reported; text with no family of its own reports the
// document's default.
String TTextAttributes::Name() const
{
  const QTextCharFormat F = AttributesFormat(FRichEdit, FType);
  const QStringList Families = F.fontFamilies().toStringList();
  return Families.isEmpty() ? FRichEdit->Document()->defaultFont().family() : Families.first();
}

// Answers whole points, rounding halves away from zero: text of 10.5 points reads as 11. Text
// without a size of its own reports the default font's.
Integer TTextAttributes::Size() const
{
  const QTextCharFormat F = AttributesFormat(FRichEdit, FType);
  const double Points = F.hasProperty(QTextFormat::FontPointSize) ? F.fontPointSize()
                                                                   : FRichEdit->Document()->defaultFont().pointSizeF();
  return Integer(std::lround(Points));
}

// Negative by the Windows font convention, where a negative height measures the characters without
// internal leading. At 96 pixels per inch, 12 points give -16.
Integer TTextAttributes::Height() const { return -Integer(std::lround(Size() * double(ScreenPixelsPerInch) / 72.0)); }

// The default colour is kept by the control and not in the document, so default text, and selected
// text with no brush of its own, both answer DefaultColor.
TColor TTextAttributes::Color() const
{
  const QTextCharFormat F = AttributesFormat(FRichEdit, FType);
  if (FType == atSelected && F.hasProperty(QTextFormat::ForegroundBrush) && F.foreground().style() != Qt::NoBrush)
    return TColor(FromQColor(F.foreground().color()));
  return FRichEdit->DefaultColor();
}

TFontStyles TTextAttributes::Style() const
{
  const QTextCharFormat F = AttributesFormat(FRichEdit, FType);
  TFontStyles S;
  // A weight set on the format decides, with DemiBold and heavier counting as bold; otherwise the
  // format's font is asked.
  if (F.hasProperty(QTextFormat::FontWeight) ? F.fontWeight() >= QFont::DemiBold : F.font().bold())
    S << fsBold;
  if (F.fontItalic())
    S << fsItalic;
  if (F.fontUnderline())
    S << fsUnderline;
  if (F.fontStrikeOut())
    S << fsStrikeOut;
  return S;
}

TFontCharset TTextAttributes::Charset() const
{
  // The charset has no counterpart in Qt's formats and travels as a custom property on the
  // characters. Text that lacks it reads as DEFAULT_CHARSET.
  const QVariant V = AttributesFormat(FRichEdit, FType).property(RichEditCharsetProperty);
  return V.isValid() ? TFontCharset(V.toInt()) : DEFAULT_CHARSET;
}

namespace {

// Changes the default font of the document, or merges into the selection.
template <class Fn>
void ChangeAttributes(TCustomRichEdit* Edit, TAttributeType Type, Fn&& Change)
{
  // For the defaults, the current font is taken into a format, changed and taken out again, so one
  // lambda serves both targets. The font's other traits survive the round trip.
  if (Type == atDefaultText) {
    QTextCharFormat F;
    F.setFont(Edit->Document()->defaultFont());
    Change(F);
    Edit->Document()->setDefaultFont(F.font());
    Edit->DefaultsChanged();
    return;
  }
  // The format starts empty, so just the properties that Change sets are merged. Setting the size
  // of a mixed selection leaves its bold and italic runs as they were.
  QTextCharFormat F;
  Change(F);
  Edit->MergeSelectionFormat(F);
}

} // namespace

// An empty name is ignored, so the text keeps its present family.
void TTextAttributes::SetName(const String& Value)
{
  if (Value.isEmpty())
    return;
  ChangeAttributes(FRichEdit, FType, [&](QTextCharFormat& F) { F.setFontFamilies(QStringList{Value}); });
}

// Zero and negative sizes are ignored and larger ones are cut to 1638.
void TTextAttributes::SetSize(Integer Value)
{
  if (Value <= 0)
    return;
  ChangeAttributes(FRichEdit, FType, [&](QTextCharFormat& F) { F.setFontPointSize(std::min(Value, 1638)); });
}

// The sign is dropped before the conversion: at 96 pixels per inch both 16 and -16 become 12
// points. A height of 0 gives size 0, which SetSize ignores.
void TTextAttributes::SetHeight(Integer Value)
{
  SetSize(Integer(std::lround(std::abs(Value) * 72.0 / ScreenPixelsPerInch)));
}

void TTextAttributes::SetColor(TColor Value)
{
  if (FType == atDefaultText) {
    FRichEdit->SetDefaultColor(Value);
    return;
  }
  // The two system defaults are stored as an empty brush, not as a fixed colour. Color and the
  // painter both read an empty brush as "use the default colour", so such text follows later calls
  // of SetDefaultColor.
  ChangeAttributes(FRichEdit, FType, [&](QTextCharFormat& F) {
    if (Value == clWindowText || Value == clDefault)
      F.setForeground(QBrush());
    else
      F.setForeground(ToQColor(ColorToRGB(Value)));
  });
}

// Writes all four styles, on or off. Assigning an empty set therefore clears bold, italic,
// underline and strike-out across the selection.
void TTextAttributes::SetStyle(TFontStyles Value)
{
  ChangeAttributes(FRichEdit, FType, [&](QTextCharFormat& F) {
    F.setFontWeight(Value.Contains(fsBold) ? QFont::Bold : QFont::Normal);
    F.setFontItalic(Value.Contains(fsItalic));
    F.setFontUnderline(Value.Contains(fsUnderline));
    F.setFontStrikeOut(Value.Contains(fsStrikeOut));
  });
}

void TTextAttributes::SetCharset(TFontCharset Value)
{
  // Default text has nowhere to keep a charset, so the call has no effect on it.
  if (FType == atDefaultText)
    return;
  ChangeAttributes(FRichEdit, FType, [&](QTextCharFormat& F) { F.setProperty(RichEditCharsetProperty, int(Value)); });
}

// Starts from the full set and strikes out each attribute in which some selected run differs from
// the first selected character. Without a selection there is nothing to differ, and the full set
// comes back.
TConsistentAttributes TTextAttributes::ConsistentAttributes() const
{
  TConsistentAttributes All{caBold, caColor, caFace, caItalic, caSize, caStrikeOut, caUnderline, caProtected};
  const QTextCursor& C = FRichEdit->Cursor();
  if (FType == atDefaultText || !C.hasSelection())
    return All;
  const QTextCharFormat First = AttributesFormat(FRichEdit, FType);
  const Integer Start = C.selectionStart(), End = C.selectionEnd();
  for (QTextBlock B = FRichEdit->Document()->findBlock(Start); B.isValid() && B.position() < End; B = B.next())
    for (auto It = B.begin(); !It.atEnd(); ++It) {
      const QTextFragment Frag = It.fragment();
      // Blocks are walked whole, so runs outside the selection are skipped. With 5 to 8 selected,
      // a run covering 0 to 5 ends where the selection starts and must not count.
      if (Frag.position() + Frag.length() <= Start || Frag.position() >= End)
        continue;
      const QTextCharFormat F = Frag.charFormat();
      if (F.fontWeight() != First.fontWeight())
        All >> caBold;
      if (F.foreground() != First.foreground())
        All >> caColor;
      if (F.fontFamilies() != First.fontFamilies())
        All >> caFace;
      if (F.fontItalic() != First.fontItalic())
        All >> caItalic;
      if (F.fontPointSize() != First.fontPointSize())
        All >> caSize;
      if (F.fontStrikeOut() != First.fontStrikeOut())
        All >> caStrikeOut;
      if (F.fontUnderline() != First.fontUnderline())
        All >> caUnderline;
    }
  return All;
}

// ---------------------------------------------------------------------------
// TParaAttributes. The first indent is where the first line starts; the
// left indent is where the other lines start, counted from the first.

static QTextBlockFormat ParagraphFormat(const TCustomRichEdit* Edit) { return Edit->Cursor().blockFormat(); }

// Indents and tab stops are exposed as whole points, so a stored fraction is rounded when read,
// while the document keeps the exact value.
static Integer ToPoints(double Units) { return Integer(std::lround(Units / DocUnitsPerPoint)); }

static void MergeParagraphs(TCustomRichEdit* Edit, const std::function<void(QTextBlockFormat&)>& Change)
{
  Edit->ChangeParagraphs(Change);
}

// Sends the callback's address in LParam to DefaultHandler, which hands it to
// ApplyParagraphChange. The pointer is good only while Perform runs, so a handler of this message
// must not keep it or post it on.
void TCustomRichEdit::ChangeParagraphs(const std::function<void(QTextBlockFormat&)>& Change)
{
  Perform(EM_SETPARAFORMAT, 0, LPARAM(&Change));
}

// Runs Change over each paragraph the selection touches, from the block holding its start to the
// block holding its end, both included. With no selection that is the caret's paragraph.
static void ApplyParagraphChange(TCustomRichEdit* Edit, const std::function<void(QTextBlockFormat&)>& Change)
{
  QTextCursor& C = Edit->Cursor();
  // A separate cursor does the editing, so the control's own selection stays in place.
  QTextCursor Each(Edit->Document());
  const QTextBlock Last = Edit->Document()->findBlock(C.selectionEnd());
  // The edit block makes the change of several paragraphs a single undo step.
  Each.beginEditBlock();
  for (QTextBlock B = Edit->Document()->findBlock(C.selectionStart()); B.isValid(); B = B.next()) {
    Each.setPosition(B.position());
    QTextBlockFormat F = B.blockFormat();
    Change(F);
    // The whole format is set back rather than merged, so a property that Change removed really
    // disappears.
    Each.setBlockFormat(F);
    if (B == Last)
      break;
  }
  Each.endEditBlock();
  Edit->SelectionMoved();
}

void TParaAttributes::Assign(TPersistent* Source)
{
  auto* P = dynamic_cast<TParaAttributes*>(Source);
  if (!P) {
    TPersistent::Assign(Source);
    return;
  }
  SetAlignment(P->Alignment());
  SetFirstIndent(P->FirstIndent());
  SetLeftIndent(P->LeftIndent());
  SetRightIndent(P->RightIndent());
  SetNumbering(P->Numbering());
  // The count goes first: it drops stops the target has in excess, and the loop then overwrites
  // the positions of the rest. A target with five stops assigned from a source with two ends with
  // exactly those two.
  SetTabCount(P->TabCount());
  for (Integer I = 0; I < P->TabCount(); ++I)
    SetTab(Byte(I), P->Tab(Byte(I)));
}

// Values other than centre and right, justified text among them, read as left.
TAlignment TParaAttributes::Alignment() const
{
  const Qt::Alignment A = ParagraphFormat(FRichEdit).alignment() & Qt::AlignHorizontal_Mask;
  if (A & Qt::AlignHCenter)
    return taCenter;
  if (A & (Qt::AlignRight | Qt::AlignTrailing))
    return taRightJustify;
  return taLeftJustify;
}

void TParaAttributes::SetAlignment(TAlignment Value)
{
  const Qt::Alignment A = Value == taCenter ? Qt::AlignHCenter : Value == taRightJustify ? Qt::AlignRight : Qt::AlignLeft;
  MergeParagraphs(FRichEdit, [&](QTextBlockFormat& F) { F.setAlignment(A); });
}

// Qt applies the left margin to every line and adds the text indent to the first alone. With a
// margin of 36 points and a text indent of -18, the first line starts at 18.
Integer TParaAttributes::FirstIndent() const
{
  const QTextBlockFormat F = ParagraphFormat(FRichEdit);
  return ToPoints(F.leftMargin() + F.textIndent());
}

// Moves the margin and leaves the text indent alone, so LeftIndent keeps its value. With a text
// indent of -18 points, a first indent of 10 sets the margin to 28, and 28 - 18 is 10.
void TParaAttributes::SetFirstIndent(Integer Value)
{
  MergeParagraphs(FRichEdit, [&](QTextBlockFormat& F) { F.setLeftMargin(Value * DocUnitsPerPoint - F.textIndent()); });
}

// Later lines lie further right than the first by the negated text indent, so a text indent of -18
// points reads as 18.
Integer TParaAttributes::LeftIndent() const { return ToPoints(-ParagraphFormat(FRichEdit).textIndent()); }

void TParaAttributes::SetLeftIndent(Integer Value)
{
  MergeParagraphs(FRichEdit, [&](QTextBlockFormat& F) {
    // The first line's start must be taken before the text indent changes, since it is computed
    // from it. With a start of 18 points and Value 36, the text indent becomes -36 and the margin
    // 54: the first line stays at 18 and the others move to 54.
    const double Start = F.leftMargin() + F.textIndent();
    F.setTextIndent(-Value * DocUnitsPerPoint);
    F.setLeftMargin(Start + Value * DocUnitsPerPoint);
  });
}

Integer TParaAttributes::RightIndent() const { return ToPoints(ParagraphFormat(FRichEdit).rightMargin()); }

void TParaAttributes::SetRightIndent(Integer Value)
{
  MergeParagraphs(FRichEdit, [&](QTextBlockFormat& F) { F.setRightMargin(Value * DocUnitsPerPoint); });
}

// Only a disc list counts as bulleted; a numbered list, or one with another mark, reads as nsNone.
TNumberingStyle TParaAttributes::Numbering() const
{
  const QTextList* L = FRichEdit->Cursor().currentList();
  return L && L->format().style() == QTextListFormat::ListDisc ? nsBullet : nsNone;
}

// Makes the touched paragraphs items of one disc list, or takes them out of their lists, as a
// single undo step.
void TParaAttributes::SetNumbering(TNumberingStyle Value)
{
  QTextDocument* Doc = FRichEdit->Document();
  const QTextCursor& C = FRichEdit->Cursor();
  const QTextBlock First = Doc->findBlock(C.selectionStart());
  const QTextBlock Last = Doc->findBlock(C.selectionEnd());
  QTextCursor Each(Doc);
  Each.beginEditBlock();
  QTextList* List = nullptr;
  if (Value == nsBullet) {
    QTextBlock Prev = First.previous();
    // A bulleted paragraph just above lends its list, so new bullets continue it instead of
    // starting a second list beside it.
    if (Prev.isValid() && Prev.textList() && Prev.textList()->format().style() == QTextListFormat::ListDisc)
      List = Prev.textList();
  }
  for (QTextBlock B = First; B.isValid(); B = B.next()) {
    // Leaves the old list unless it is already the target. Paragraphs that are in the target list
    // stay untouched, and the test below then finds nothing to do for them.
    if (QTextList* Was = B.textList())
      if (Value == nsNone || Was != List)
        Was->remove(B);
    if (Value == nsBullet && !B.textList()) {
      // The first paragraph without a list creates one and later ones join it. For three plain
      // paragraphs under plain text, the first goes through createList and the other two through
      // add.
      if (!List) {
        Each.setPosition(B.position());
        QTextListFormat LF;
        LF.setStyle(QTextListFormat::ListDisc);
        // The list adds no indentation of its own, so the paragraph's margins alone place the
        // text.
        LF.setIndent(0);
        // The paragraph format is saved and written back around createList, so its margins and
        // tabs are kept.
        QTextBlockFormat Keep = B.blockFormat();
        List = Each.createList(LF);
        // The saved format does not name the new list. Without this index, writing it back would
        // take the paragraph out of the list again.
        Keep.setObjectIndex(List->objectIndex());
        Each.setBlockFormat(Keep);
      } else {
        List->add(B);
      }
    }
    if (B == Last)
      break;
  }
  Each.endEditBlock();
  FRichEdit->SelectionMoved();
}

// An index past the last stop answers 0.
Integer TParaAttributes::Tab(Byte Index) const
{
  const QList<QTextOption::Tab> Tabs = ParagraphFormat(FRichEdit).tabPositions();
  return Index < Tabs.size() ? ToPoints(Tabs[Index].position) : 0;
}

void TParaAttributes::SetTab(Byte Index, Integer Value)
{
  if (Index >= MAX_TAB_STOPS)
    return;
  MergeParagraphs(FRichEdit, [&](QTextBlockFormat& F) {
    QList<QTextOption::Tab> Tabs = F.tabPositions();
    // Fills the gap up to Index with stops at the last known position. With one stop at 36,
    // setting stop 2 to 100 gives 36, 36, 100.
    while (Tabs.size() <= Index)
      Tabs.append(QTextOption::Tab(Tabs.isEmpty() ? 0 : Tabs.last().position, QTextOption::LeftTab));
    Tabs[Index].position = Value * DocUnitsPerPoint;
    F.setTabPositions(Tabs);
  });
}

Integer TParaAttributes::TabCount() const { return Integer(ParagraphFormat(FRichEdit).tabPositions().size()); }

// Holds the count to 0 through MAX_TAB_STOPS, then trims from the end or extends. From one stop at
// 36, a count of 3 gives 36, 72 and 108 points.
void TParaAttributes::SetTabCount(Integer Value)
{
  Value = std::clamp(Value, 0, MAX_TAB_STOPS);
  MergeParagraphs(FRichEdit, [&](QTextBlockFormat& F) {
    QList<QTextOption::Tab> Tabs = F.tabPositions();
    while (Tabs.size() > Value)
      Tabs.removeLast();
    while (Tabs.size() < Value)   // new stops every half inch after the last
      Tabs.append(QTextOption::Tab((Tabs.isEmpty() ? 0 : Tabs.last().position) + 36 * DocUnitsPerPoint,
                                   QTextOption::LeftTab));
    F.setTabPositions(Tabs);
  });
}

// ---------------------------------------------------------------------------
// TRichEditStrings.

static bool IsEmptyDocument(const QTextDocument* Doc) { return Doc->characterCount() <= 1 && Doc->blockCount() <= 1; }

String TRichEditStrings::Get(Integer Index) const
{
  const QTextDocument* Doc = FRichEdit->Document();
  // The bound is GetCount, not Qt's block count, so index 0 is out of bounds in an empty document
  // although Qt keeps one empty block there.
  if (Index < 0 || Index >= GetCount())
    Error(QStringLiteral("List index out of bounds (%d)"), Index);
  return Doc->findBlockByNumber(Index).text();
}

// An empty document counts no lines, while the message EM_GETLINECOUNT answers 1 for it.
Integer TRichEditStrings::GetCount() const
{
  const QTextDocument* Doc = FRichEdit->Document();
  return IsEmptyDocument(Doc) ? 0 : Doc->blockCount();
}

void TRichEditStrings::Put(Integer Index, const String& S)
{
  if (Index < 0 || Index >= GetCount())
    Error(QStringLiteral("List index out of bounds (%d)"), Index);
  const QTextBlock B = FRichEdit->Document()->findBlockByNumber(Index);
  QTextCursor C(B);
  // The selection stops before the paragraph break, so the paragraph keeps its place and its
  // alignment, indents and list.
  C.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
  C.insertText(S);
}

void TRichEditStrings::Insert(Integer Index, const String& S)
{
  const Integer Count = GetCount();
  if (Index < 0 || Index > Count)
    Error(QStringLiteral("List index out of bounds (%d)"), Index);
  QTextDocument* Doc = FRichEdit->Document();
  QTextCursor C(Doc);
  // The empty document already has a block to take the text; adding another would leave a blank
  // line.
  if (Count == 0) {
    C.insertText(S);
    return;
  }
  // Appending needs the break before the new text, whereas an insertion in the middle, below, puts
  // it after the text to push the old paragraph down.
  if (Index == Count) {
    C.movePosition(QTextCursor::End);
    C.insertBlock();
    C.insertText(S);
    return;
  }
  C.setPosition(Doc->findBlockByNumber(Index).position());
  C.insertText(S);
  C.insertBlock();
}

// Removes the text together with one paragraph break, so the number of lines falls by one. Which
// break goes depends on the neighbours.
void TRichEditStrings::Delete(Integer Index)
{
  const Integer Count = GetCount();
  if (Index < 0 || Index >= Count)
    Error(QStringLiteral("List index out of bounds (%d)"), Index);
  QTextDocument* Doc = FRichEdit->Document();
  const QTextBlock B = Doc->findBlockByNumber(Index);
  QTextCursor C(Doc);
  if (B.next().isValid()) {
    C.setPosition(B.position());
    C.setPosition(B.next().position(), QTextCursor::KeepAnchor);
  } else if (B.previous().isValid()) {
    C.setPosition(B.previous().position() + B.previous().length() - 1);
    C.setPosition(B.position() + B.length() - 1, QTextCursor::KeepAnchor);
  } else {
    // The sole paragraph can only be emptied, since a document keeps at least one block. GetCount
    // then answers 0.
    C.setPosition(B.position());
    C.setPosition(B.position() + B.length() - 1, QTextCursor::KeepAnchor);
  }
  C.removeSelectedText();
}

void TRichEditStrings::Clear() { FRichEdit->Clear(); }

String TRichEditStrings::Text() const
{
  const QTextDocument* Doc = FRichEdit->Document();
  if (IsEmptyDocument(Doc))
    return String();
  // Ends the last line with a break as well, so "a" and "b" give "a\r\nb\r\n". The control's
  // GetText has no such final break.
  return ToCrLf(Doc->toPlainText()) + QStringLiteral("\r\n");
}

void TRichEditStrings::SetText(const String& Value) { FRichEdit->SetText(Value); }

// Loads from the stream's current position to its end. The content decides the format: bytes
// recognised as RTF are read as RTF unless PlainText is set, and Encoding matters for plain text
// alone.
void TRichEditStrings::LoadFromStream(TStream* Stream, TEncoding* Encoding)
{
  const Int64 Left = std::max<Int64>(Stream->Size() - Stream->Position(), 0);
  QByteArray Bytes(qsizetype(Left), Qt::Uninitialized);
  // Cuts the buffer to what was really read, so a short read leaves no uninitialised bytes at the
  // end.
  Bytes.resize(Stream->Read(Bytes.data(), Integer(Bytes.size())));
  if (!FRichEdit->PlainText() && IsRtfText(Bytes)) {
    FRichEdit->LoadContent(Bytes, true);
    return;
  }
  if (!Encoding) {
    FRichEdit->LoadContent(Bytes, false);
    return;
  }
  // A string list does the decoding, because LoadContent knows just the one code page.
  TStringList Text;
  TBytesStream Raw(Bytes);
  Text.LoadFromStream(&Raw, Encoding);
  FRichEdit->SetText(Text.Text());
}

// PlainText chooses between text and RTF; RTF ignores Encoding. Plain text without an encoding
// goes out in the code page LoadContent reads, without the final break that Text adds.
void TRichEditStrings::SaveToStream(TStream* Stream, TEncoding* Encoding) const
{
  if (FRichEdit->PlainText()) {
    if (Encoding) {
      TStrings::SaveToStream(Stream, Encoding);
      return;
    }
    const QByteArray Bytes = StringToCodePage(ToCrLf(FRichEdit->Document()->toPlainText()), CP_RUSSIAN_ANSI);
    Stream->WriteBuffer(Bytes);
    return;
  }
  Stream->WriteBuffer(WriteRtf(*FRichEdit->Document()));
}

// ---------------------------------------------------------------------------
// TCustomRichEdit.

TCustomRichEdit::TCustomRichEdit(TComponent* AOwner)
    : TWinControl(AOwner), FDocument(std::make_unique<QTextDocument>()),
      FCursor(std::make_unique<QTextCursor>(FDocument.get())), FLines(std::make_unique<TRichEditStrings>(this)),
      FSelAttributes(std::make_unique<TTextAttributes>(this, atSelected)),
      FDefAttributes(std::make_unique<TTextAttributes>(this, atDefaultText)),
      FParagraph(std::make_unique<TParaAttributes>(this))
{
  FWidth = 185;
  FHeight = 89;
  FTabStop = true;
  FParentColor = false;
  FColor = clWindow;
  FControlStyle = {csClickEvents, csSetCaption, csDoubleClicks};
  // The document takes its default font from the control's font once, here; later it is changed
  // through the default attributes.
  QFont Default(Font()->Name());
  Default.setPointSizeF(Font()->Size());
  FDocument->setDefaultFont(Default);
  QTextOption Option = FDocument->defaultTextOption();
  Option.setTabStopDistance(36 * DocUnitsPerPoint);   // the half-inch default stops
  FDocument->setDefaultTextOption(Option);
  // Every change of the contents arrives here, whether typed in the window or made by code, so
  // DocumentChanged can keep the version number for the layout cache.
  QObject::connect(FDocument.get(), &QTextDocument::contentsChanged, FDocument.get(), [this] { DocumentChanged(); });
}

// The window must go while the document and this class's DestroyWnd are still there, since
// DestroyWnd detaches the one from the other. The layout holds blocks of the document and is
// released before it too.
TCustomRichEdit::~TCustomRichEdit()
{
  DestroyHandle();
  FLayout.reset();
}

// Hands out the live cursor, even from a const control. Whoever moves it must call SelectionMoved
// afterwards, or the window keeps showing the old selection.
QTextCursor& TCustomRichEdit::Cursor() const { return *FCursor; }

void TCustomRichEdit::SetLines(TStrings* Value)
{
  // Lines of another rich edit are copied as RTF, which keeps their formatting. Assigning the
  // control's own lines does nothing, and other string lists arrive as plain lines.
  if (auto* Rich = dynamic_cast<TRichEditStrings*>(Value)) {
    if (Rich != FLines.get())
      SetRtfText(Rich->RichEdit()->RtfText());
    return;
  }
  FLines->Assign(Value);
}

// The flag lives in the document, so typing in the window sets it with no help from the control.
bool TCustomRichEdit::Modified() const { return FDocument->isModified(); }

void TCustomRichEdit::SetModified(bool Value) { FDocument->setModified(Value); }

static TRichEditWidget* RichWidgetOf(const TWinControl* C) { return dynamic_cast<TRichEditWidget*>(C->Widget()); }

// The value is stored even with no window; UpdateWidgetOptions applies it when one is made.
void TCustomRichEdit::SetReadOnly(bool Value)
{
  FReadOnly = Value;
  if (TRichEditWidget* E = RichWidgetOf(this))
    E->setReadOnly(Value);
}

void TCustomRichEdit::SetScrollBars(TScrollStyle Value)
{
  FScrollBars = Value;
  UpdateWidgetOptions();
}

void TCustomRichEdit::SetWantTabs(bool Value)
{
  FWantTabs = Value;
  UpdateWidgetOptions();
}

void TCustomRichEdit::SetWordWrap(bool Value)
{
  FWordWrap = Value;
  UpdateWidgetOptions();
}

void TCustomRichEdit::SetAlignment(TAlignment Value)
{
  if (Value == FAlignment)
    return;
  FAlignment = Value;
  // The paragraph setter works on the cursor's selection, so the whole document is selected for
  // the call. The saved cursor is put back after it, and SelectionMoved returns the window to the
  // user's selection.
  const QTextCursor Keep = *FCursor;
  FCursor->select(QTextCursor::Document);
  FParagraph->SetAlignment(Value);
  *FCursor = Keep;
  SelectionMoved();
}

void TCustomRichEdit::SetBorderStyle(TBorderStyle Value)
{
  FBorderStyle = Value;
  UpdateWidgetOptions();
}

void TCustomRichEdit::SetDefaultColor(TColor Value)
{
  FDefColor = Value;
  // Makes the next FormatRange lay the text out again.
  ++FContentVersion;
  UpdateWidgetOptions();
}

// Pushes all stored options to the widget at once. With no window it does nothing, and
// InitializeWidget calls it later, so setters may run in either state.
void TCustomRichEdit::UpdateWidgetOptions()
{
  TRichEditWidget* E = RichWidgetOf(this);
  if (!E)
    return;
  E->setReadOnly(FReadOnly);
  E->setLineWrapMode(FWordWrap ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
  // A bar that was not asked for is off. One that was asked for appears when needed if
  // FHideScrollBars is set, and otherwise stays visible.
  E->setVerticalScrollBarPolicy(FScrollBars == ssVertical || FScrollBars == ssBoth
                                    ? (FHideScrollBars ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOn)
                                    : Qt::ScrollBarAlwaysOff);
  E->setHorizontalScrollBarPolicy(FScrollBars == ssHorizontal || FScrollBars == ssBoth
                                      ? (FHideScrollBars ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOn)
                                      : Qt::ScrollBarAlwaysOff);
  E->setTabChangesFocus(!FWantTabs);
  E->setFrameShape(FBorderStyle == TBorderStyle::bsSingle ? QFrame::StyledPanel : QFrame::NoFrame);
  const TRect Client = ClientRect();
  // Turns the formatting rectangle into margins on four sides. In a client area 200 wide, a
  // rectangle from 10 to 190 gives 10 on the left and 10 on the right. A side outside the client
  // area gives 0, and an empty rectangle means the whole area.
  if (FFormatRect.IsEmpty())
    E->SetMargins(0, 0, 0, 0);
  else
    E->SetMargins(std::max(0, FFormatRect.Left - Client.Left), std::max(0, FFormatRect.Top - Client.Top),
                  std::max(0, Client.Right - FFormatRect.Right), std::max(0, Client.Bottom - FFormatRect.Bottom));
  QPalette P = E->palette();
  P.setColor(QPalette::Text, ToQColor(ColorToRGB(FDefColor)));
  // Without the focus the selection is either invisible or shown as with it.
  P.setColor(QPalette::Inactive, QPalette::Highlight,
             FHideSelection ? P.color(QPalette::Active, QPalette::Base) : P.color(QPalette::Active, QPalette::Highlight));
  P.setColor(QPalette::Inactive, QPalette::HighlightedText,
             FHideSelection ? P.color(QPalette::Active, QPalette::Text)
                            : P.color(QPalette::Active, QPalette::HighlightedText));
  E->setPalette(P);
}

QWidget* TCustomRichEdit::CreateWidget(QWidget* ParentWidget) { return new TRichEditWidget(this, ParentWidget); }

void TCustomRichEdit::InitializeWidget()
{
  TWinControl::InitializeWidget();
  TRichEditWidget* E = RichWidgetOf(this);
  if (!E)
    return;
  // The window's font becomes the document's default; keep the one the
  // document had.
  const QFont Default = FDocument->defaultFont();
  E->setDocument(FDocument.get());
  FDocument->setDefaultFont(Default);
  E->setAcceptRichText(true);
  // The cursor belongs to the control's document, so it can be set only once the widget shows that
  // document.
  E->setTextCursor(*FCursor);
  UpdateWidgetOptions();
  // Connected last: attaching the document resets the widget's caret, and an earlier connection
  // would copy that reset over the control's saved selection.
  QObject::connect(E, &QTextEdit::cursorPositionChanged, E, [this] { WidgetSelectionChanged(); });
  QObject::connect(E, &QTextEdit::selectionChanged, E, [this] { WidgetSelectionChanged(); });
}

void TCustomRichEdit::DestroyWnd()
{
  if (TRichEditWidget* E = RichWidgetOf(this)) {
    // The signals must be cut before the document is swapped. Otherwise the swap would reach
    // WidgetSelectionChanged and leave FCursor pointing into the widget's temporary document.
    QObject::disconnect(E, nullptr, E, nullptr);
    *FCursor = E->textCursor();
    // The document outlives the window: give the widget one of its own.
    E->setDocument(new QTextDocument(E));
  }
  TWinControl::DestroyWnd();
}

void TCustomRichEdit::WMGetDlgCode(TMessage& Message)
{
  TWinControl::WMGetDlgCode(Message);
  // Arrows and characters are claimed in every case; Return and Tab only on request, so that a
  // dialog can otherwise use them for its default button and for moving the focus.
  Message.Result |= DLGC_WANTARROWS | DLGC_WANTCHARS;
  if (FWantReturns)
    Message.Result |= DLGC_WANTALLKEYS;
  if (FWantTabs)
    Message.Result |= DLGC_WANTTAB;
}

// Carries out the edit messages on the document, so they work without a window. The format
// messages carry addresses of Qt objects in LParam, not the Windows structures, and so suit
// senders in this program only.
void TCustomRichEdit::DefaultHandler(TMessage& Message)
{
  switch (Message.Msg) {
  case EM_SETCHARFORMAT:
    // With no selection this changes just the cursor's typing format, which SelectionMoved then
    // passes to the widget.
    FCursor->mergeCharFormat(*reinterpret_cast<const QTextCharFormat*>(Message.LParam));
    SelectionMoved();
    Message.Result = 1;
    return;
  case EM_SETPARAFORMAT:
    ApplyParagraphChange(this, *reinterpret_cast<const std::function<void(QTextBlockFormat&)>*>(Message.LParam));
    Message.Result = 1;
    return;
  case EM_FORMATRANGE:
    Message.Result = FormatRange(reinterpret_cast<const TFormatRange*>(Message.LParam), Message.WParam != 0);
    return;
  case EM_GETEVENTMASK:
    Message.Result = LRESULT(FEventMask);
    return;
  case EM_SETEVENTMASK:
    // Answers the previous mask, so a caller can silence the events and restore the mask
    // afterwards.
    Message.Result = LRESULT(FEventMask);
    FEventMask = DWORD(Message.LParam);
    return;
  case EM_EXLINEFROMCHAR:
    Message.Result = LineFromChar(Integer(Message.LParam));
    return;
  case EM_LINEFROMCHAR:
    // A negative position stands for the start of the selection; likewise a negative line in
    // EM_LINEINDEX stands for the line that holds it.
    Message.Result = LineFromChar(Integer(Message.WParam) < 0 ? SelStart() : Integer(Message.WParam));
    return;
  case EM_LINEINDEX:
    Message.Result = LineIndex(Integer(Message.WParam) < 0 ? LineFromChar(SelStart()) : Integer(Message.WParam));
    return;
  case EM_GETLINECOUNT:
    // A line here is a paragraph: rows made by word wrap are not counted, here or in LineFromChar
    // and LineIndex.
    Message.Result = FDocument->blockCount();
    return;
  case EM_GETTEXTLENGTHEX:
    Message.Result = GetTextLen();
    return;
  case EM_GETSEL:
    Message.Result = MakeLParam(Word(SelStart()), Word(SelStart() + SelLength()));
    return;
  case EM_SETSEL:
    // WParam becomes the anchor and LParam the caret. The pair 0 and -1 selects everything, since
    // a negative end stands for the end of the text.
    FCursor->setPosition(std::clamp(Integer(Message.WParam), 0, GetTextLen()));
    FCursor->setPosition(Integer(Message.LParam) < 0 ? GetTextLen() : std::clamp(Integer(Message.LParam), 0, GetTextLen()),
                         QTextCursor::KeepAnchor);
    SelectionMoved();
    return;
  case EM_CANUNDO:
    Message.Result = CanUndo();
    return;
  case EM_UNDO:
  case WM_UNDO:
    // The gate is asked here because Undo itself does not ask it.
    if (CanModifyText())
      Undo();
    return;
  case WM_CUT: CutToClipboard(); return;
  case WM_COPY: CopyToClipboard(); return;
  case WM_PASTE: PasteFromClipboard(); return;
  case WM_CLEAR:
    if (CanModifyText()) {
      FCursor->removeSelectedText();
      SelectionMoved();
    }
    return;
  case EM_GETMODIFY:
    Message.Result = Modified();
    return;
  case EM_SETMODIFY:
    SetModified(Message.WParam != 0);
    return;
  case EM_SETREADONLY:
    SetReadOnly(Message.WParam != 0);
    Message.Result = 1;
    return;
  case EM_GETMARGINS: {
    // The document's margin lies between the formatting rectangle and the
    // text on every side; the low word is the left one, the high the right.
    const Word Margin = Word(std::lround(FDocument->documentMargin()));
    Message.Result = MakeLParam(Margin, Margin);
    return;
  }
  case EM_GETRECT:
    *reinterpret_cast<TRect*>(Message.LParam) = FFormatRect.IsEmpty() ? ClientRect() : FFormatRect;
    return;
  case EM_SETRECT:
  case EM_SETRECTNP:
    // A null pointer clears the rectangle, which gives the text the whole client area again.
    FFormatRect = Message.LParam ? *reinterpret_cast<const TRect*>(Message.LParam) : TRect();
    UpdateWidgetOptions();
    return;
  default:
    break;
  }
  TWinControl::DefaultHandler(Message);
}

// The way from the window to the control. One user action can fire both connected signals;
// SelectionChange drops the repeat.
void TCustomRichEdit::WidgetSelectionChanged()
{
  TRichEditWidget* E = RichWidgetOf(this);
  if (!E)
    return;
  *FCursor = E->textCursor();
  SelectionChange();
}

// The way from the control to the window, to be called after each change of FCursor by code.
void TCustomRichEdit::SelectionMoved()
{
  if (TRichEditWidget* E = RichWidgetOf(this)) {
    // Without the blocker, setTextCursor would signal back into WidgetSelectionChanged in the
    // middle of the update. The control's own notice follows below.
    const QSignalBlocker Quiet(E);
    const QTextCharFormat Typing = FCursor->charFormat();
    E->setTextCursor(*FCursor);
    // A caret holds a typing format of its own. It is read before the move and set again, so bold
    // switched on with nothing selected applies to the next character typed.
    if (!FCursor->hasSelection())
      E->setCurrentCharFormat(Typing);
  }
  SelectionChange();
}

void TCustomRichEdit::SelectionChange()
{
  const Integer Start = SelStart(), Length = SelLength();
  // Compares start and length with the last known ones, so an event is raised for a real change
  // alone.
  if (Start == FLastSelStart && Length == FLastSelLength)
    return;
  // Stored before the event is raised, so a handler that comes back here with the same selection
  // does not raise it again. They are stored with the event masked off too.
  FLastSelStart = Start;
  FLastSelLength = Length;
  if (FEventMask & ENM_SELCHANGE)
    RaiseEvent(EventHoldsOf(this), OnSelectionChange, this);
}

void TCustomRichEdit::DocumentChanged()
{
  // Counted before the test below, so that silent loads also make the cached layout stale.
  ++FContentVersion;
  // During a load the document may report several changes; the loaders raise Change once
  // themselves when they have finished.
  if (FLoading > 0 || !(FEventMask & ENM_CHANGE))
    return;
  Change();
}

void TCustomRichEdit::Change()
{
  RaiseEvent(EventHoldsOf(this), OnChange, this);
}

void TCustomRichEdit::MergeSelectionFormat(const QTextCharFormat& Format)
{
  Perform(EM_SETCHARFORMAT, 0, LPARAM(&Format));
}

Integer TCustomRichEdit::SelStart() const { return FCursor->selectionStart(); }

// Drops the selection and leaves a bare caret, so SelStart has to be set before SelLength.
void TCustomRichEdit::SetSelStart(Integer Value)
{
  FCursor->setPosition(std::clamp(Value, 0, GetTextLen()));
  SelectionMoved();
}

Integer TCustomRichEdit::SelLength() const { return FCursor->selectionEnd() - FCursor->selectionStart(); }

void TCustomRichEdit::SetSelLength(Integer Value)
{
  const Integer Start = FCursor->selectionStart();
  FCursor->setPosition(Start);
  // The end is held within the text: in a text of 10, start 7 and length 8 select 7 to 10.
  FCursor->setPosition(std::clamp(Start + Value, 0, GetTextLen()), QTextCursor::KeepAnchor);
  SelectionMoved();
}

String TCustomRichEdit::SelText() const { return ToCrLf(FCursor->selectedText()); }

// Replaces the selection, or inserts at the caret when there is none, and leaves the caret behind
// the new text. MaxLength is not applied to it.
void TCustomRichEdit::SetSelText(const String& Value)
{
  FCursor->insertText(FromPlain(Value));
  SelectionMoved();
}

void TCustomRichEdit::SelectAll()
{
  FCursor->select(QTextCursor::Document);
  SelectionMoved();
}

void TCustomRichEdit::Clear()
{
  QTextCursor All(FDocument.get());
  All.select(QTextCursor::Document);
  All.removeSelectedText();
  // Removing the text leaves one block with its old format, so alignment, indents and tabs are
  // reset separately.
  All.setBlockFormat(QTextBlockFormat());
  SelectionMoved();
}

// Qt counts the final paragraph separator, so "abc" has 4 characters there and 3 here. Each break
// counts as one, while GetText writes it as two: "a", "b" has length 3 here but gives 4 characters
// of text. Selection positions count as this method does.
Integer TCustomRichEdit::GetTextLen() const { return FDocument->characterCount() - 1; }

TCaption TCustomRichEdit::GetText() const { return ToCrLf(FDocument->toPlainText()); }

void TCustomRichEdit::SetTextValue(const TCaption& Value)
{
  {
    ++FLoading;
    // The counter falls on leaving the block, even through an exception, so change events cannot
    // stay silenced.
    const ScopeExit Done([&] { --FLoading; });
    FDocument->setPlainText(FromPlain(Value));
    FDocument->setModified(false);
    FCursor->setPosition(0);
  }
  // Raised after the counter is back, once for the whole replacement, whatever number of signals
  // the document sent.
  Change();
  SelectionMoved();
}

void TCustomRichEdit::LoadContent(const QByteArray& Bytes, bool AsRtf)
{
  {
    ++FLoading;
    const ScopeExit Done([&] { --FLoading; });
    // Switching undo off empties Qt's history, so a load cannot be undone and nothing from the
    // former text is left to undo.
    FDocument->setUndoRedoEnabled(false);
    if (AsRtf)
      ReadRtf(Bytes, *FDocument);
    else
      FDocument->setPlainText(FromPlain(CodePageToString(Bytes, CP_RUSSIAN_ANSI)));
    FDocument->setUndoRedoEnabled(true);
    FDocument->setModified(false);
    *FCursor = QTextCursor(FDocument.get());
  }
  Change();
  SelectionMoved();
}

AnsiString TCustomRichEdit::RtfText() const { return WriteRtf(*FDocument); }

// Text not recognised as RTF is loaded as plain text instead of being refused.
void TCustomRichEdit::SetRtfText(const AnsiString& Value) { LoadContent(Value, IsRtfText(Value)); }

void TCustomRichEdit::CopyToClipboard()
{
  // With nothing selected the clipboard keeps what it had.
  if (!FCursor->hasSelection())
    return;
  auto* Data = new QMimeData;
  // Qt marks paragraph breaks in a selection with a separator character of its own, which other
  // programs would not read as a line break.
  Data->setText(FCursor->selectedText().replace(QChar(QChar::ParagraphSeparator), QLatin1Char('\n')));
  QTextDocument Copied;
  QTextCursor(&Copied).insertFragment(FCursor->selection());
  Data->setData(QLatin1String(RtfMimeType), WriteRtf(Copied));
  // The clipboard takes ownership of Data; it must not be deleted or used afterwards.
  QGuiApplication::clipboard()->setMimeData(Data);
}

void TCustomRichEdit::CutToClipboard()
{
  // Asked before the copy, so a refused cut leaves the clipboard unchanged as well.
  if (!CanModifyText())
    return;
  CopyToClipboard();
  FCursor->removeSelectedText();
  SelectionMoved();
}

void TCustomRichEdit::PasteFromClipboard()
{
  if (!CanModifyText())
    return;
  const QMimeData* Data = QGuiApplication::clipboard()->mimeData();
  if (!Data)
    return;
  InsertMimeData(Data, *FCursor);
  SelectionMoved();
}

// Answers how many of Inserted characters may go in; a limit of 0 or less means no limit. Selected
// characters are about to be replaced and so count as free. With a limit of 10, a text of 9 and 3
// selected, 10 - (9 - 3) leaves room for 4. A text already over the limit leaves 0.
Integer TCustomRichEdit::InsertRoom(Integer Inserted) const
{
  if (FMaxLength <= 0)
    return Inserted;
  const Integer Selected = std::abs(FCursor->selectionEnd() - FCursor->selectionStart());
  return std::clamp(FMaxLength - (GetTextLen() - Selected), 0, Inserted);
}

// Inserts clipboard or drop data at Cursor, preferring RTF to plain text. The control's cursor is
// first made equal to Cursor, because InsertRoom measures the selection through it. Data with
// neither format inserts nothing.
void TCustomRichEdit::InsertMimeData(const QMimeData* Data, QTextCursor& Cursor)
{
  *FCursor = Cursor;
  if (Data->hasFormat(QLatin1String(RtfMimeType))) {
    QTextDocument Pasted;
    ReadRtf(Data->data(QLatin1String(RtfMimeType)), Pasted);
    const Integer Length = Pasted.characterCount() - 1;
    // Formatted text goes in only if all of it fits. Otherwise its plain text is cut to the room
    // and takes the format at the cursor.
    if (InsertRoom(Length) == Length) {
      Cursor.insertFragment(QTextDocumentFragment(&Pasted));
      return;
    }
    const String Text = Pasted.toPlainText();
    Cursor.insertText(Text.left(InsertRoom(Integer(Text.size()))));
    return;
  }
  if (!Data->hasText())
    return;
  const String Text = Data->text();
  Cursor.insertText(Text.left(InsertRoom(Integer(Text.size()))));
}

void TCustomRichEdit::SetHideSelection(bool Value)
{
  FHideSelection = Value;
  UpdateWidgetOptions();
}

void TCustomRichEdit::Undo()
{
  // Passing the cursor lets Qt move it to the place of the undone change, and SelectionMoved then
  // shows it there.
  FDocument->undo(FCursor.get());
  SelectionMoved();
}

bool TCustomRichEdit::CanUndo() const { return FDocument->isUndoAvailable(); }

void TCustomRichEdit::ClearUndo() { FDocument->clearUndoRedoStacks(); }

Integer TCustomRichEdit::LineFromChar(Integer Pos) const
{
  // Positions outside the text are held to it, so a value past the end answers the last line.
  return FDocument->findBlock(std::clamp(Pos, 0, GetTextLen())).blockNumber();
}

// Answers -1 for a line that does not exist.
Integer TCustomRichEdit::LineIndex(Integer Line) const
{
  const QTextBlock B = FDocument->findBlockByNumber(Line);
  return B.isValid() ? B.position() : -1;
}

// Answers the position of the first match lying wholly within the range, or -1. A negative Length
// searches to the end of the text. The searched text has one character per paragraph break, so the
// result serves directly as a selection start.
Integer TCustomRichEdit::FindText(const String& SearchStr, Integer StartPos, Integer Length, TSearchTypes Options) const
{
  if (SearchStr.isEmpty())
    return -1;
  const String Text = FDocument->toPlainText();
  const Integer Size = Integer(Text.size());
  const Integer Start = std::clamp(StartPos, 0, Size);
  // Added in 64 bits, so a very large Length cannot overflow the sum.
  const Integer End = Length < 0 ? Size : Integer(std::min<qint64>(Size, qint64(Start) + Length));
  const Qt::CaseSensitivity Case = Options.Contains(stMatchCase) ? Qt::CaseSensitive : Qt::CaseInsensitive;
  const Integer N = Integer(SearchStr.size());
  // A rejected match resumes the search one character further on. Looking for the whole word "foo"
  // in "foobar foo", the match at 0 fails because "b" follows it, and the one at 7 is returned.
  for (Integer At = Integer(Text.indexOf(SearchStr, Start, Case)); At >= 0 && At + N <= End;
       At = Integer(Text.indexOf(SearchStr, At + 1, Case))) {
    if (!Options.Contains(stWholeWord))
      return At;
    const bool StartsWord = At == 0 || !IsRichWordChar(Text[At - 1]);
    // Neighbours are looked up in the whole text, so a word running past the end of the range is
    // not taken for a complete one.
    const bool EndsWord = At + N == Size || !IsRichWordChar(Text[At + N]);
    if (StartsWord && EndsWord)
      return At;
  }
  return -1;
}

void TCustomRichEdit::Print(const String& Caption)
{
  TPrinter* P = Printer();
  P->SetTitle(Caption);
  P->BeginDoc();
  // Stays false until the last page is done, so an exception on the way aborts the print job
  // instead of ending it as complete.
  bool Done = false;
  const ScopeExit End([&] {
    if (Done)
      P->EndDoc();
    else
      P->Abort();
  });
  const Integer DpiX = P->PixelsPerInchX(), DpiY = P->PixelsPerInchY();
  const TRect Page = FPageRect.IsEmpty() ? TRect(0, 0, P->PageWidth(), P->PageHeight()) : FPageRect;
  TFormatRange Range;
  Range.hdc = Range.hdcTarget = P->Canvas()->Handle();
  // FormatRange measures in twips, so device pixels are converted: 4800 pixels at 600 per inch
  // give 11520 twips, or 8 inches. Multiplying before the division keeps the precision in whole
  // numbers.
  Range.rcPage = TRect(0, 0, P->PageWidth() * TwipsPerInch / DpiX, P->PageHeight() * TwipsPerInch / DpiY);
  Range.rc = TRect(Page.Left * TwipsPerInch / DpiX, Page.Top * TwipsPerInch / DpiY,
                   Page.Right * TwipsPerInch / DpiX, Page.Bottom * TwipsPerInch / DpiY);
  const Integer Total = GetTextLen();
  Range.chrg.cpMin = 0;
  while (true) {
    const Integer Next = FormatRange(&Range, true);
    // Ends when the text is used up or when a page took nothing, which happens if the first line
    // is taller than the rectangle; without that test the loop would never end.
    if (Next <= Range.chrg.cpMin || Next >= Total)
      break;
    Range.chrg.cpMin = Next;
    // Called only when text remains, so no blank page follows the last one.
    P->NewPage();
  }
  // Releases the cached layout, which the calls above shared.
  FormatRange(nullptr, false);
  Done = true;
}

// ---------------------------------------------------------------------------
// The format-range layout. Each paragraph is laid out by a QTextLayout of
// its own in twips (on a 1440-dpi device), so that a page is measured as
// the printer will draw it, whatever screen the text was typed on. Nothing
// here changes the document or needs an event loop: a report lays its rich
// text out on its own thread.

namespace {

// One laid-out line: its paragraph, where it starts and its place (twips
// from the top of the text).
struct TLaidLine {
  // Index into Blocks and Layouts of TRichEditLayout.
  int Block = 0;
  // Index of the line within its paragraph; 0 is the line that gets the list marker and the
  // first-line indent.
  int Line = 0;
  // Position in the document, not in the paragraph, so it compares directly with the character
  // range being formatted.
  Integer Start = 0;
  double Top = 0;
  double Height = 0;
};

} // namespace

struct TRichEditLayout {
  // The one-pixel image is never drawn on; it only supplies a resolution. 1440 dots per inch are
  // 56693 per metre, which makes one layout unit one twip, so a 12-point font measures 240 units.
  TRichEditLayout() : Device(1, 1, QImage::Format_RGB32)
  {
    const int DotsPerMeter = int(std::lround(TwipsPerInch / 0.0254));
    Device.setDotsPerMeterX(DotsPerMeter);
    Device.setDotsPerMeterY(DotsPerMeter);
  }
  void Build(const QTextDocument& Doc, Integer Width);

  QImage Device;
  // Blocks and Layouts run in parallel, one entry per paragraph. The blocks refer into the
  // document, so the layout must be rebuilt after a change and must not outlive it.
  std::vector<QTextBlock> Blocks;
  std::vector<std::unique_ptr<QTextLayout>> Layouts;
  std::vector<TLaidLine> Lines;
  // The document version and width the lines were built for; -1 stands for not yet built.
  Integer Version = -1;
  Integer Width = -1;
};

// Lays out the whole text as one endless column of the given width. It knows nothing of pages:
// FormatRange cuts them from Lines by comparing tops and heights.
void TRichEditLayout::Build(const QTextDocument& Doc, Integer AWidth)
{
  Blocks.clear();
  Layouts.clear();
  Lines.clear();
  Width = AWidth;
  const QFont Default(Doc.defaultFont(), &Device);
  const double DefaultTab = Doc.defaultTextOption().tabStopDistance() * TwipsPerDocUnit;
  double Y = 0;
  for (QTextBlock B = Doc.begin(); B.isValid(); B = B.next()) {
    const QTextBlockFormat F = B.blockFormat();
    const double Left = F.leftMargin() * TwipsPerDocUnit, Right = F.rightMargin() * TwipsPerDocUnit;
    const double Indent = F.textIndent() * TwipsPerDocUnit;
    auto Layout = std::make_unique<QTextLayout>(B.text(), Default, &Device);
    QList<QTextLayout::FormatRange> Formats;
    for (auto It = B.begin(); !It.atEnd(); ++It) {
      const QTextFragment Frag = It.fragment();
      // QTextLayout counts from the start of its paragraph, so the fragment's document position is
      // made relative to the block.
      Formats.append({Frag.position() - B.position(), Frag.length(), Frag.charFormat()});
    }
    Layout->setFormats(Formats);
    QTextOption Option;
    Option.setAlignment(F.alignment() & Qt::AlignHorizontal_Mask);
    Option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // Stops come every 720 twips, half an inch, when the document sets no distance of its own.
    Option.setTabStopDistance(DefaultTab > 0 ? DefaultTab : 720);
    QList<QTextOption::Tab> Tabs = F.tabPositions();
    for (QTextOption::Tab& T : Tabs)
      T.position *= TwipsPerDocUnit;
    Option.setTabs(Tabs);
    Layout->setTextOption(Option);
    Y += F.topMargin() * TwipsPerDocUnit;
    Layout->beginLayout();
    for (int I = 0;; ++I) {
      QTextLine Line = Layout->createLine();
      if (!Line.isValid())
        break;
      // The first line is shifted by the text indent, and a negative one makes it hang out to the
      // left. With a margin of 720 and an indent of -360, it starts at 360 and the others at 720;
      // no line starts left of 0.
      const double X = std::max(0.0, I == 0 ? Left + Indent : Left);
      // Never below one twip, so margins wider than the rectangle still leave a line some width.
      Line.setLineWidth(std::max(1.0, AWidth - X - Right));
      Line.setPosition(QPointF(X, 0));
      // The vertical place is kept here and not in the QTextLine, whose y stays 0. The block index
      // is right because the block itself is added only after its lines.
      Lines.push_back({int(Blocks.size()), I, B.position() + Line.textStart(), Y, Line.height()});
      Y += Line.height();
    }
    Layout->endLayout();
    Y += F.bottomMargin() * TwipsPerDocUnit;
    Blocks.push_back(B);
    Layouts.push_back(std::move(Layout));
  }
}

namespace {

// Draws one line's runs with the canvas, at the device's resolution.
class TLinePainter {
public:
  TLinePainter(HDC DC, const TRect& DeviceRect, double PageTop, const TRichEditLayout& Layout, TColor DefaultColor)
      : FCanvas(DC), FRect(DeviceRect), FPageTop(PageTop), FLayout(Layout), FDefaultColor(DefaultColor)
  {
    FDpiX = std::max(GetDeviceCaps(DC, LOGPIXELSX), 1);
    FDpiY = std::max(GetDeviceCaps(DC, LOGPIXELSY), 1);
    // With a clear brush the text is drawn without filling the area behind it; DrawPiece fills
    // backgrounds itself.
    FCanvas.Brush()->SetStyle(bsClear);
  }
  // The device context is the caller's, so the text alignment it came with is put back.
  ~TLinePainter() { SetTextAlign(FCanvas.Handle(), FOldAlign); }

  void Draw(const TLaidLine& L)
  {
    const QTextBlock& B = FLayout.Blocks[std::size_t(L.Block)];
    const QTextLine Line = FLayout.Layouts[std::size_t(L.Block)]->lineAt(L.Line);
    const double Baseline = L.Top + Line.ascent();
    if (L.Line == 0)
      DrawMarker(B, Line.x(), Baseline);
    const Integer LineStart = Line.textStart(), LineEnd = LineStart + Line.textLength();
    const String Text = B.text();
    for (auto It = B.begin(); !It.atEnd(); ++It) {
      const QTextFragment Frag = It.fragment();
      const Integer FragStart = Frag.position() - B.position();
      // A run may cover several lines and a line several runs, so just their overlap is drawn. For
      // a run from 0 to 30 and a line from 20 to 45, that is 20 to 30.
      const Integer From = std::max(FragStart, LineStart), To = std::min(FragStart + Frag.length(), LineEnd);
      if (From >= To)
        continue;
      Select(Frag.charFormat(), B.document()->defaultFont());
      // Tabs and line breaks are gaps: each piece between them goes to where
      // the layout put it.
      Integer Piece = From;
      // The loop goes one step past the last character to draw the final piece, and tests I < To
      // before reading the text. "ab", a tab and "cd" give the pieces 0 to 2 and 3 to 5.
      for (Integer I = From; I <= To; ++I) {
        if (I < To && Text[I] != QLatin1Char('\t') && Text[I] != QChar(QChar::LineSeparator))
          continue;
        if (I > Piece)
          DrawPiece(Line, Baseline, Piece, I, Text, Frag.charFormat());
        Piece = I + 1;
      }
    }
  }

private:
  // Each place is converted from its own position in twips, so rounding errors do not add up along
  // a line. At 300 pixels per inch, 720 twips are 150 pixels.
  Integer X(double Twips) const { return FRect.Left + Integer(std::lround(Twips * FDpiX / TwipsPerInch)); }
  // The page top is subtracted, since line positions count from the top of the whole text.
  Integer Y(double Twips) const { return FRect.Top + Integer(std::lround((Twips - FPageTop) * FDpiY / TwipsPerInch)); }

  void Select(const QTextCharFormat& F, const QFont& Default)
  {
    // Traits the run does not set are filled in from the document's default font.
    const QFont Font = F.font().resolve(Default);
    TFont* Out = FCanvas.Font();
    Out->SetName(Font.family());
    // A font sized in pixels reports no point size, and 10 points are used for it.
    double Points = Font.pointSizeF() > 0 ? Font.pointSizeF() : 10;
    if (F.verticalAlignment() == QTextCharFormat::AlignSuperScript || F.verticalAlignment() == QTextCharFormat::AlignSubScript)
      Points *= 2.0 / 3.0;
    // Negative, to ask for a character height. At 600 pixels per inch, 12 points become -100; tiny
    // text still gets one pixel.
    Out->SetHeight(-std::max(1, Integer(std::lround(Points * FDpiY / 72.0))));
    TFontStyles Style;
    if (Font.bold())
      Style << fsBold;
    if (Font.italic())
      Style << fsItalic;
    if (Font.underline())
      Style << fsUnderline;
    if (Font.strikeOut())
      Style << fsStrikeOut;
    Out->SetStyle(Style);
    const QVariant Charset = F.property(RichEditCharsetProperty);
    Out->SetCharset(Charset.isValid() ? TFontCharset(Charset.toInt()) : DEFAULT_CHARSET);
    Out->SetColor(F.hasProperty(QTextFormat::ForegroundBrush) && F.foreground().style() != Qt::NoBrush
                      ? TColor(FromQColor(F.foreground().color()))
                      : FDefaultColor);
  }

  void DrawPiece(const QTextLine& Line, double Baseline, Integer From, Integer To, const String& Text,
                 const QTextCharFormat& F)
  {
    const double X0 = Line.cursorToX(From), X1 = Line.cursorToX(To);
    // The background covers the full height of the line, not just this run's font, so neighbouring
    // runs of different sizes show an even band. The brush is made clear again for the text that
    // follows.
    if (F.hasProperty(QTextFormat::BackgroundBrush) && F.background().style() != Qt::NoBrush) {
      FCanvas.Brush()->SetStyle(bsSolid);
      FCanvas.Brush()->SetColor(TColor(FromQColor(F.background().color())));
      FCanvas.FillRect(TRect(X(X0), Y(Baseline - Line.ascent()), X(X1), Y(Baseline + Line.descent())));
      FCanvas.Brush()->SetStyle(bsClear);
    }
    // Vertical coordinates grow downwards: superscript rises by a third of the line's ascent and
    // subscript sinks by half its descent.
    double Shift = 0;
    if (F.verticalAlignment() == QTextCharFormat::AlignSuperScript)
      Shift = -Line.ascent() / 3;
    else if (F.verticalAlignment() == QTextCharFormat::AlignSubScript)
      Shift = Line.descent() / 2;
    // Drawing on the baseline lets runs of different sizes stand level within one line.
    SetTextAlign(FCanvas.Handle(), TA_LEFT | TA_BASELINE);
    FCanvas.TextOut(X(X0), Y(Baseline + Shift), Text.mid(From, To - From));
  }

  void DrawMarker(const QTextBlock& B, double TextLeft, double Baseline)
  {
    const QTextList* List = B.textList();
    if (!List)
      return;
    const QTextListFormat::Style S = List->format().style();
    const bool Bullet = S == QTextListFormat::ListDisc || S == QTextListFormat::ListCircle || S == QTextListFormat::ListSquare;
    // The three bullet styles are all drawn as the same round bullet; numbered lists ask Qt for
    // the item's text.
    const String Marker = Bullet ? String(QChar(0x2022)) : List->itemText(B);
    const QTextCharFormat F = B.charFormat();
    Select(F, B.document()->defaultFont());
    // Measured on the layout's device, so the width is in twips like TextLeft.
    const QFontMetricsF Metrics(QFont(F.font().resolve(B.document()->defaultFont()), &FLayout.Device));
    const double Width = Metrics.horizontalAdvance(Marker + QLatin1Char(' '));
    SetTextAlign(FCanvas.Handle(), TA_LEFT | TA_BASELINE);
    // The marker and one space end where the text begins: with the text at 360 and a width of 200
    // it starts at 160. It is held at 0 when the indent is too small for it.
    FCanvas.TextOut(X(std::max(0.0, TextLeft - Width)), Y(Baseline), Marker);
  }

  TExternalCanvas FCanvas;
  // Read from FCanvas when the painter is made, so this field must stay declared after FCanvas.
  UINT FOldAlign = GetTextAlign(FCanvas.Handle());
  TRect FRect;
  double FPageTop;
  const TRichEditLayout& FLayout;
  TColor FDefaultColor;
  Integer FDpiX = ScreenPixelsPerInch, FDpiY = ScreenPixelsPerInch;
};

} // namespace

// Fits as many whole lines as the rectangle holds, draws them if Render is set, and answers the
// position where the next page starts. UsedHeight receives the height taken, in twips. A null
// Range drops the cached layout and answers 0.
Integer TCustomRichEdit::FormatRange(const TFormatRange* Range, bool Render, Integer* UsedHeight)
{
  if (UsedHeight)
    *UsedHeight = 0;
  if (!Range) {
    FLayout.reset();
    return 0;
  }
  const Integer Total = GetTextLen();
  const Integer Start = std::clamp(Range->chrg.cpMin, 0, Total);
  // A negative end stands for the end of the text; an end before Start is raised to it, which
  // makes the range empty.
  const Integer End = Range->chrg.cpMax < 0 ? Total : std::clamp(Range->chrg.cpMax, Start, Total);
  const Integer Width = Range->rc.Width(), Height = Range->rc.Height();
  if (Start >= End)
    return End;
  // Answering Start tells the caller that nothing fitted.
  if (Width <= 0 || Height <= 0)
    return Start;

  if (!FLayout)
    FLayout = std::make_unique<TRichEditLayout>();
  TRichEditLayout& L = *FLayout;
  // Rebuilt only when the text or the width has changed, so the pages of one print run share a
  // single layout.
  if (L.Version != FContentVersion || L.Width != Width) {
    L.Build(*FDocument, Width);
    L.Version = FContentVersion;
  }

  // The first line is the one that holds Start; lines follow while they fit.
  auto First = std::upper_bound(L.Lines.begin(), L.Lines.end(), Start,
                                [](Integer Pos, const TLaidLine& Line) { return Pos < Line.Start; });
  // The search finds the first line after Start, so one step back gives the line holding it. With
  // lines at 0, 40 and 85 and Start 50, it finds 85 and steps back to 40.
  if (First != L.Lines.begin())
    --First;
  Integer Stop = End;
  auto Last = First;
  for (; Last != L.Lines.end(); ++Last) {
    if (Last->Start >= End && Last != First)
      break;
    if (Last->Top + Last->Height - First->Top > Height) {
      // If even the first line is too tall, its start may lie before Start; the maximum keeps the
      // answer from going backwards, and Print sees that no progress was made.
      Stop = std::max(Last->Start, Start);
      break;
    }
  }
  // The bottom of the last line that fitted, rounded up to a whole twip; it stays 0 when none did.
  if (UsedHeight && Last != First)
    *UsedHeight = Integer(std::ceil(std::prev(Last)->Top + std::prev(Last)->Height - First->Top));
  // Without Render or a device context the call only measures, and the answer is the same as for
  // drawing.
  if (Render && Range->hdc && Last != First) {
    const HDC DC = Range->hdc;
    const Integer DpiX = std::max(GetDeviceCaps(DC, LOGPIXELSX), 1), DpiY = std::max(GetDeviceCaps(DC, LOGPIXELSY), 1);
    const TRect DeviceRect(Range->rc.Left * DpiX / TwipsPerInch, Range->rc.Top * DpiY / TwipsPerInch,
                           Range->rc.Right * DpiX / TwipsPerInch, Range->rc.Bottom * DpiY / TwipsPerInch);
    // The first line's top becomes the page's zero, so the text starts at the top of the rectangle
    // on each page.
    TLinePainter Painter(DC, DeviceRect, First->Top, L, FDefColor);
    for (auto It = First; It != Last; ++It)
      Painter.Draw(*It);
  }
  return Stop;
}

void RegisterRichEditPublishedProperties(TClass Class)
{
  using E = TCustomRichEdit;
  // The accessors are those of TCustomRichEdit, but the properties are added to the class passed
  // in, so a descendant can publish them under its own class information.
  TClassBuilder<E>(const_cast<TClassInfo*>(Class))
    .Property("Alignment", &E::Alignment, &E::SetAlignment, taLeftJustify)
    .Property("BorderStyle", &E::BorderStyle, &E::SetBorderStyle, TBorderStyle::bsSingle)
    .Property("HideScrollBars", &E::HideScrollBars, &E::SetHideScrollBars, true)
    .Property("HideSelection", &E::HideSelection, &E::SetHideSelection, true)
    .Property("Lines", &E::Lines, &E::SetLines)
    .Property("MaxLength", &E::MaxLength, &E::SetMaxLength, 0)
    .Property("PlainText", &E::PlainText, &E::SetPlainText, false)
    .Property("ReadOnly", &E::ReadOnly, &E::SetReadOnly, false)
    .Property("ScrollBars", &E::ScrollBars, &E::SetScrollBars, ssNone)
    .Property("WantReturns", &E::WantReturns, &E::SetWantReturns, true)
    .Property("WantTabs", &E::WantTabs, &E::SetWantTabs, false)
    .Property("WordWrap", &E::WordWrap, &E::SetWordWrap, true)
    .Event("OnChange", &E::OnChange)
    .Event("OnSelectionChange", &E::OnSelectionChange);
}

// The base class is registered before its descendant, and the properties are published on
// TRichEdit alone; TCustomRichEdit is registered without them here.
void RegisterRichEditClasses()
{
  RegisterEnum<TNumberingStyle>("TNumberingStyle", {"nsNone", "nsBullet"});
  RegisterClassInfo<TCustomRichEdit, TWinControl>("TCustomRichEdit");
  RegisterClassInfo<TRichEdit, TCustomRichEdit>("TRichEdit");
  RegisterRichEditPublishedProperties(TRichEdit::StaticClass());
}
