// StdCtrls.cpp: standard controls over the matching Qt widgets. Each keeps
// its properties in its fields and pushes them to the widget once it exists.
#include "platform/gui/StdCtrls.h"
#include "platform/gui/StdCtrlsQt.h"

#include "platform/gui/ControlsQt.h"
#include "platform/gui/Forms.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextLayout>
#include <QDropEvent>
#include <QContextMenuEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyledItemDelegate>

namespace {

// The vertical part matters to a line edit; a multi-line window keeps just the horizontal part.
// Values other than right and centre count as left.
Qt::Alignment QtAlignment(TAlignment A)
{
  switch (A) {
  case taRightJustify: return Qt::AlignRight | Qt::AlignVCenter;
  case taCenter: return Qt::AlignHCenter | Qt::AlignVCenter;
  default: return Qt::AlignLeft | Qt::AlignVCenter;
  }
}

} // namespace

// ---------------------------------------------------------------------------
// TLabel.

TLabel::TLabel(TComponent* AOwner) : TGraphicControl(AOwner)
{
  FWidth = 65;
  FHeight = 17;
  FControlStyle << csOpaque << csReplicatable;
}

// Paint and AdjustBounds both use these flags, so the text is measured with the same wrapping and
// prefix rules it is drawn with.
UINT TLabel::DrawFlags() const
{
  UINT F = DT_EXPANDTABS;
  if (FAlignment == taRightJustify)
    F |= DT_RIGHT;
  else if (FAlignment == taCenter)
    F |= DT_CENTER;
  if (FWordWrap)
    F |= DT_WORDBREAK;
  if (!FShowAccelChar)
    F |= DT_NOPREFIX;
  return F;
}

void TLabel::Paint()
{
  TCanvas* C = Canvas();
  const TRect R = ClientRect();
  // An opaque label clears its whole rectangle first, even when the caption is empty.
  if (!FTransparent) {
    C->Brush()->SetColor(FColor);
    C->Brush()->SetStyle(bsSolid);
    C->FillRect(R);
  }
  const String Text = Caption();
  if (Text.isEmpty())
    return;
  C->SetFont(FFont.get());
  // The grey has to follow SetFont, which would otherwise put the label's own colour back.
  if (!FEnabled)
    C->Font()->SetColor(clGrayText);
  C->TextHeight(Text);   // selects the font
  HDC DC = C->Handle();
  // The text leaves the ground between its strokes alone, so that a transparent label shows what
  // lies behind it.
  SetBkMode(DC, TRANSPARENT);
  TRect Draw = R;
  if (FLayout != tlTop) {
    // DT_CALCRECT writes the measured size into its rectangle, so a copy is measured. For a label
    // 40 high with text 16 high, the top becomes 12 when centred and 24 at the bottom.
    TRect Calc = R;
    const Integer H = DrawTextEx(DC, Text, -1, Calc, DrawFlags() | DT_CALCRECT);
    Draw.Top = FLayout == tlBottom ? R.Bottom - H : R.Top + (R.Height() - H) / 2;
  }
  DrawTextEx(DC, Text, -1, Draw, DrawFlags());
}

void TLabel::AdjustBounds()
{
  // While loading, the caption, font and alignment arrive one by one, so measuring waits for
  // Loaded.
  if (!FAutoSize || ComponentState().Contains(csLoading))
    return;
  TCanvas* C = ScreenCanvas();
  C->SetFont(FFont.get());
  // A wrapping label is measured at its present width and grows in height; otherwise the width
  // starts at 0 and the measurement sets it.
  TRect R(0, 0, FWordWrap ? FWidth : 0, 0);
  // An empty caption is measured as one space, so the label keeps the height of a line instead of
  // collapsing.
  String Text = Caption();
  if (Text.isEmpty())
    Text = QStringLiteral(" ");
  C->TextHeight(Text);
  DrawTextEx(C->Handle(), Text, -1, R, DrawFlags() | DT_CALCRECT);
  // The edge the text is aligned to stays in place. With left 10, width 65 and text 45 wide, a
  // right-aligned label moves to 30 and a centred one to 20.
  Integer L = FLeft;
  if (FAlignment == taRightJustify)
    L = FLeft + FWidth - R.Width();
  else if (FAlignment == taCenter)
    L = FLeft + (FWidth - R.Width()) / 2;
  // A wrapping label keeps its left edge and width; just its height follows the text.
  SetBounds(FWordWrap ? FLeft : L, FTop, FWordWrap ? FWidth : R.Width(), R.Height());
}

void TLabel::SetAlignment(TAlignment Value)
{
  if (Value == FAlignment)
    return;
  FAlignment = Value;
  Invalidate();
}

void TLabel::SetLayout(TTextLayout Value)
{
  if (Value == FLayout)
    return;
  FLayout = Value;
  Invalidate();
}

// Switching AutoSize off keeps the present size, because AdjustBounds then returns at once.
void TLabel::SetAutoSize(bool Value)
{
  if (Value == FAutoSize)
    return;
  FAutoSize = Value;
  AdjustBounds();
}

// The new wrapping may leave the bounds as they were, so the repaint is asked for separately.
void TLabel::SetWordWrap(bool Value)
{
  if (Value == FWordWrap)
    return;
  FWordWrap = Value;
  AdjustBounds();
  Invalidate();
}

void TLabel::SetTransparent(bool Value)
{
  if (Value == FTransparent)
    return;
  FTransparent = Value;
  Invalidate();
}

void TLabel::SetShowAccelChar(bool Value)
{
  if (Value == FShowAccelChar)
    return;
  FShowAccelChar = Value;
  Invalidate();
}

void TLabel::CMTextChanged(TMessage& M)
{
  // With AutoSize off, or a new text of the same size, the bounds do not change, so the label must
  // be repainted explicitly.
  Invalidate();
  AdjustBounds();
  TGraphicControl::CMTextChanged(M);
}

void TLabel::CMFontChanged(TMessage& M)
{
  TGraphicControl::CMFontChanged(M);
  AdjustBounds();
}

void TLabel::Loaded()
{
  // The inherited call comes first, because AdjustBounds does nothing as long as csLoading is set.
  // It then makes up for the measuring skipped while loading.
  TGraphicControl::Loaded();
  AdjustBounds();
}

// ---------------------------------------------------------------------------
// TCustomEdit.

TCustomEdit::TCustomEdit(TComponent* AOwner) : TWinControl(AOwner)
{
  FWidth = 121;
  FHeight = 21;
  FTabStop = true;
  // An edit has a ground of its own, the window colour, rather than its parent's; the registered
  // defaults at the end of the file say the same.
  FParentColor = false;
  FColor = clWindow;
  FControlStyle = {csClickEvents, csSetCaption, csDoubleClicks};
}

// The widget keeps a pointer to this edit and its signals call into it, so it must go while the
// edit's fields still exist.
TCustomEdit::~TCustomEdit() { DestroyHandle(); }

// Null when there is no widget yet or when it is of another kind; TextWidgetOf behaves the same
// way. TEditBox builds on both answers.
static QLineEdit* LineEditOf(const TWinControl* C) { return qobject_cast<QLineEdit*>(C->Widget()); }
static TEditTextWidget* TextWidgetOf(const TWinControl* C) { return dynamic_cast<TEditTextWidget*>(C->Widget()); }

namespace {

// The text window of an edit, whichever widget it is; positions and texts
// are the edit's.
struct TEditBox {
  // At most one of the two pointers is set: the second is looked for only when the first is null.
  QLineEdit* Line = nullptr;
  TEditTextWidget* Multi = nullptr;

  TEditBox() = default;
  explicit TEditBox(const TWinControl* C) : Line(LineEditOf(C)), Multi(Line ? nullptr : TextWidgetOf(C)) {}
  // Must be tested before the methods below are called, since without a line edit they go straight
  // through Multi.
  explicit operator bool() const { return Line || Multi; }
  QWidget* Widget() const { return Line ? static_cast<QWidget*>(Line) : Multi; }

  String Text() const { return Line ? Line->text() : Multi->Text(); }
  void SetText(const String& V) const { Line ? Line->setText(V) : Multi->SetText(V); }
  Integer CursorPosition() const { return Line ? Line->cursorPosition() : Multi->CursorPosition(); }
  void SetCursorPosition(Integer P) const { Line ? Line->setCursorPosition(P) : Multi->SetCursorPosition(P); }
  bool HasSelectedText() const { return Line ? Line->hasSelectedText() : Multi->HasSelectedText(); }
  Integer SelectionStart() const { return Line ? Line->selectionStart() : Multi->SelectionStart(); }
  String SelectedText() const { return Line ? Line->selectedText() : Multi->SelectedText(); }
  void SetSelection(Integer Start, Integer Length) const
  {
    Line ? Line->setSelection(Start, Length) : Multi->SetSelection(Start, Length);
  }
  void SelectAll() const { Line ? Line->selectAll() : Multi->selectAll(); }
  void Deselect() const { Line ? Line->deselect() : Multi->Deselect(); }
  void Insert(const String& V) const { Line ? Line->insert(V) : Multi->Insert(V); }
  void Cut() const { Line ? Line->cut() : Multi->cut(); }
  void Copy() const { Line ? Line->copy() : Multi->copy(); }
  void Paste() const { Line ? Line->paste() : Multi->paste(); }
  void Del() const { Line ? Line->del() : Multi->Del(); }
  void Undo() const { Line ? Line->undo() : Multi->undo(); }
  void Redo() const { Line ? Line->redo() : Multi->redo(); }
  bool IsUndoAvailable() const { return Line ? Line->isUndoAvailable() : Multi->IsUndoAvailable(); }
  bool IsRedoAvailable() const { return Line ? Line->isRedoAvailable() : Multi->IsRedoAvailable(); }
  void SetReadOnly(bool V) const { Line ? Line->setReadOnly(V) : Multi->setReadOnly(V); }
  // Zero means no limit to the controls, but a QLineEdit needs a number, so it gets 32767, Qt's
  // own default.
  void SetMaxLength(Integer V) const { Line ? Line->setMaxLength(V > 0 ? V : 32767) : Multi->SetMaxLength(V); }
  void SetAlignment(Qt::Alignment A) const { Line ? Line->setAlignment(A) : Multi->SetAlignment(A); }
  void SetFrame(bool F) const { Line ? Line->setFrame(F) : Multi->setFrameShape(F ? QFrame::StyledPanel : QFrame::NoFrame); }
  void SetPlaceholderText(const String& V) const { Line ? Line->setPlaceholderText(V) : Multi->setPlaceholderText(V); }
  Integer CursorPositionAt(QPoint P) const { return Line ? Line->cursorPositionAt(P) : Multi->CursorPositionAt(P); }
};

// The caret's place in the line, as the widget draws it: the middle of its
// cursor rectangle.
struct TLineEditCaret : QLineEdit {
  // cursorRect is protected in QLineEdit. Naming it through a derived class gives a member pointer
  // that can be called on any line edit, so no object of this type is needed.
  static QPoint Of(QLineEdit* E) { return (E->*(&TLineEditCaret::cursorRect))().center(); }
};

} // namespace

// The top-left of the character at Index: in a line edit from the caret
// and the widths of the characters between them.
static QPoint PosFromChar(const TEditBox& Box, Integer Index)
{
  if (Box.Multi)
    return Box.Multi->CursorRectAt(Index).topLeft();
  QLineEdit* E = Box.Line;
  // The text as displayed, so that in a password edit the widths are those of the masking
  // characters.
  const String Text = E->displayText();
  Index = std::clamp(Index, 0, Integer(Text.size()));
  const Integer Caret = E->cursorPosition();
  const QFontMetrics FM(E->font());
  const QPoint C = TLineEditCaret::Of(E);
  // Measuring starts at the caret, whose place is known even when the text is scrolled. With the
  // caret at 5 and Index 2, the width of characters 2 to 4 is taken off the caret's x.
  const Integer From = std::min(Index, Caret), To = std::max(Index, Caret);
  const Integer Advance = FM.horizontalAdvance(Text.mid(From, To - From));
  // The caret's centre less half the font height gives the top of the character.
  return QPoint(C.x() + (Index >= Caret ? Advance : -Advance), C.y() - FM.height() / 2);
}

bool GetCaretPos(TPoint& P)
{
  // The position is in the coordinates of the focused edit's widget; false, with P untouched, when
  // the focus is not in an edit box with a window.
  TWinControl* Focused = FindControl(GetFocus());
  if (!Focused || !Focused->HandleAllocated())
    return false;
  const TEditBox E(Focused);
  if (!E)
    return false;
  const QPoint C = PosFromChar(E, E.CursorPosition());
  P = TPoint(C.x(), C.y());
  return true;
}

// The application's look, with a caret of no width: a line edit draws its
// caret as wide as its style says.
class TNoCaretStyle : public QProxyStyle {
public:
  explicit TNoCaretStyle(QStyle* Base) : QProxyStyle(Base) {}
  int pixelMetric(PixelMetric Metric, const QStyleOption* Option, const QWidget* Widget) const override
  {
    return Metric == PM_TextCursorWidth ? 0 : QProxyStyle::pixelMetric(Metric, Option, Widget);
  }
};

// One style is shared by the line edits with a hidden caret. It is made anew when the
// application's style has changed; the old one stays with qApp, since some edits may still use it.
static QStyle* NoCaretStyle()
{
  static QPointer<TNoCaretStyle> Style;
  const String Name = QApplication::style()->name();
  if (!Style || Style->baseStyle()->name() != Name) {
    // QProxyStyle takes ownership of its base, so it gets a style of its own and not the one the
    // application is using.
    Style = new TNoCaretStyle(QStyleFactory::create(Name));
    Style->setParent(qApp);
  }
  return Style;
}

// Both values live on the widget, so a control whose window is made anew starts with a visible
// caret and no hides counted.
static const char* const CaretHidesProperty = "velmoraCaretHides";
static const char* const CaretWidthProperty = "velmoraCaretWidth";

// The edit box of a window whose caret is hidden or shown, with its count of
// hides.
static TEditBox CaretBox(HWND Wnd, int& Hides)
{
  // A null window means the one with the focus. Hides is set only when a control with a window is
  // found, so callers start it at 0.
  TWinControl* C = FindControl(Wnd ? Wnd : GetFocus());
  if (!C || !C->HandleAllocated())
    return TEditBox();
  const TEditBox E(C);
  Hides = E ? E.Widget()->property(CaretHidesProperty).toInt() : 0;
  return E;
}

bool HideCaret(HWND Wnd)
{
  int Hides = 0;
  const TEditBox E = CaretBox(Wnd, Hides);
  if (!E)
    return false;
  // Only the first hide changes the look; later ones are just counted. After two hides it takes
  // two shows to bring the caret back.
  if (Hides == 0) {
    if (E.Line) {
      E.Line->setStyle(NoCaretStyle());
    } else {
      // The width is put aside for ShowCaret, because setting it to 0 loses it.
      E.Multi->setProperty(CaretWidthProperty, E.Multi->cursorWidth());
      E.Multi->setCursorWidth(0);
    }
  }
  E.Widget()->setProperty(CaretHidesProperty, Hides + 1);
  E.Widget()->update();
  return true;
}

bool ShowCaret(HWND Wnd)
{
  int Hides = 0;
  const TEditBox E = CaretBox(Wnd, Hides);
  // A show without an earlier hide changes nothing and answers false, so the count cannot fall
  // below zero.
  if (!E || Hides <= 0)
    return false;
  if (Hides == 1) {
    if (E.Line)
      E.Line->setStyle(nullptr);
    else
      E.Multi->setCursorWidth(E.Multi->property(CaretWidthProperty).toInt());
  }
  E.Widget()->setProperty(CaretHidesProperty, Hides - 1);
  E.Widget()->update();
  return true;
}

QWidget* TCustomEdit::CreateWidget(QWidget* ParentWidget)
{
  // A password is never shown on several lines.
  const DWORD Style = WidgetState()->Style;
  // ES_AUTOHSCROLL means that long lines run on to the right, so wrapping is on only without it.
  if ((Style & ES_MULTILINE) && FPasswordChar.isNull())
    return new TEditTextWidget(this, ParentWidget, !(Style & ES_AUTOHSCROLL));
  return new TEditLineWidget(this, ParentWidget);
}

// Tells which widget was really made, not which style was asked for: false before the window
// exists, and false for an edit with a password character.
bool TCustomEdit::MultiLine() const { return HandleAllocated() && TextWidgetOf(this); }

TEditLineWidget::TEditLineWidget(TCustomEdit* Edit, QWidget* Parent) : QLineEdit(Parent), FEdit(Edit) {}

void TEditLineWidget::paintEvent(QPaintEvent* Event)
{
  // The line edit draws itself first; the control then paints over it through WM_PAINT with this
  // widget's context. FPaintsOverText keeps that cost from edits that do not need it.
  QLineEdit::paintEvent(Event);
  if (!FEdit->FPaintsOverText || !IsLiveControl(FEdit))
    return;
  QPainter P(this);
  TDeviceContext DC(&P, size());
  DC.ApplyState();
  try {
    FEdit->Perform(WM_PAINT, WPARAM(&DC));
  } catch (...) {
    Application->HandleException(FEdit);
  }
}

void TCustomEdit::SetTextWindowLook(bool Frame, Integer MarginLeft, Integer MarginTop, Integer MarginRight,
                                    Integer MarginBottom)
{
  // Gives either kind of text window the same left alignment, frame and margins; without a widget
  // nothing is kept for later, so it has to be called once the window exists.
  if (auto* E = qobject_cast<QLineEdit*>(Widget())) {
    E->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    E->setFrame(Frame);
    E->setTextMargins(MarginLeft, MarginTop, MarginRight, MarginBottom);
  } else if (TEditTextWidget* T = TextWidgetOf(this)) {
    T->SetAlignment(Qt::AlignLeft);
    T->setFrameShape(Frame ? QFrame::StyledPanel : QFrame::NoFrame);
    T->SetMargins(MarginLeft, MarginTop, MarginRight, MarginBottom);
  }
}

TRect TCustomEdit::CaretRect() const
{
  QRect R;
  if (auto* E = dynamic_cast<TEditLineWidget*>(Widget()))
    R = E->CursorRect();
  else if (TEditTextWidget* T = TextWidgetOf(this))
    R = T->CursorRect();
  else
    return TRect();
  // QRect's right and bottom are the last pixels inside, TRect's lie one past them. A caret at
  // left 10 and 2 wide has right 11 in Qt and 12 here.
  return TRect(R.left(), R.top(), R.right() + 1, R.bottom() + 1);
}

// The edit is offered the event first, and Qt's own handling runs only if the edit did not take it
// or is no longer alive. Drops and context menus, and the multi-line window, follow the same
// pattern.
void TEditLineWidget::inputMethodEvent(QInputMethodEvent* Event)
{
  if (!IsLiveControl(FEdit) || !FEdit->WidgetInputEvent(Event))
    QLineEdit::inputMethodEvent(Event);
}

void TEditLineWidget::dropEvent(QDropEvent* Event)
{
  if (!IsLiveControl(FEdit) || !FEdit->WidgetInputEvent(Event))
    QLineEdit::dropEvent(Event);
}

void TEditLineWidget::contextMenuEvent(QContextMenuEvent* Event)
{
  if (!IsLiveControl(FEdit) || !FEdit->WidgetInputEvent(Event))
    QLineEdit::contextMenuEvent(Event);
}

String TCustomEdit::ApplyCharCase(const String& Value) const
{
  switch (FCharCase) {
  case ecUpperCase: return Value.toUpper();
  case ecLowerCase: return Value.toLower();
  default: return Value;
  }
}

// The entry for widget events that could change the text around the key messages. The answer says
// whether the widget must leave the event alone; the returns inside the lambda end only the
// lambda.
bool TCustomEdit::WidgetInputEvent(QEvent* Event)
{
  if (!TEditBox(this))
    return false;
  bool Taken = false;
  RunReportingErrors(this, [&] {
    switch (Event->type()) {
    case QEvent::InputMethod: {
      // Committed text is typed as characters, so that it passes the gate,
      // the key-press handlers and the character case as typing does.
      auto* IM = static_cast<QInputMethodEvent*>(Event);
      // Text still being composed has nothing committed yet; the widget shows it itself.
      if (IM->commitString().isEmpty())
        return;
      // Set before the gate is asked: if the gate refuses, the widget must not insert the text
      // either.
      Taken = true;
      if (!CanModifyText())
        return;
      for (QChar C : IM->commitString())
        Perform(WM_CHAR, C.unicode(), 1);
      return;
    }
    case QEvent::Drop:
      // A permitted drop is left to the widget, whose change of text then comes back through its
      // signals.
      if (!CanModifyText()) {
        Event->ignore();
        Taken = true;
      }
      return;
    case QEvent::ContextMenu: {
      Taken = true;
      // The control's own popup handling goes first; the edit menu appears only when that did not
      // deal with the event.
      if (WidgetContextPopupHandled(static_cast<QContextMenuEvent*>(Event)))
        return;
      std::unique_ptr<QMenu> Menu(CreateEditContextMenu());
      if (Menu)
        Menu->exec(static_cast<QContextMenuEvent*>(Event)->globalPos());
      return;
    }
    default: return;
    }
  });
  return Taken;
}

// The edit box's menu, whose changing commands are sent as the messages
// that pass the gate.
QMenu* TCustomEdit::CreateEditContextMenu()
{
  const TEditBox E(this);
  if (!E)
    return nullptr;
  // Used to grey out the commands. The gate itself, CanModifyText, is asked when the chosen
  // command's message reaches DefaultHandler.
  const bool MayModify = EditMayModify();
  const bool Selected = E.HasSelectedText();
  auto* Menu = new QMenu(E.Widget());
  auto Add = [&](const char* Name, const String& Caption, UINT Msg, bool Enabled) {
    QAction* A = Menu->addAction(Caption);
    A->setObjectName(QString::fromLatin1(Name));
    A->setEnabled(Enabled);
    // The edit may be gone by the time an item fires, hence the check. Select all is EM_SETSEL
    // from 0 to -1, where -1 stands for the end of the text; the other commands take no
    // parameters.
    QObject::connect(A, &QAction::triggered, Menu, [this, Msg] {
      if (IsLiveControl(this))
        RunReportingErrors(this, [&] { Perform(Msg, 0, Msg == EM_SETSEL ? LPARAM(-1) : 0); });
    });
  };
  Add("edit-undo", QStringLiteral("Отменить"), WM_UNDO, MayModify && E.IsUndoAvailable());
  Menu->addSeparator();
  // Cut and copy stay off in a password edit, as they would put the hidden text on the clipboard.
  Add("edit-cut", QStringLiteral("Вырезать"), WM_CUT, MayModify && Selected && FPasswordChar.isNull());
  Add("edit-copy", QStringLiteral("Копировать"), WM_COPY, Selected && FPasswordChar.isNull());
  Add("edit-paste", QStringLiteral("Вставить"), WM_PASTE,
      MayModify && !QApplication::clipboard()->text().isEmpty());
  Add("edit-delete", QStringLiteral("Удалить"), WM_CLEAR, MayModify && Selected);
  Menu->addSeparator();
  Add("select-all", QStringLiteral("Выделить все"), EM_SETSEL, !E.Text().isEmpty());
  return Menu;
}

void TCustomEdit::InitializeWidget()
{
  // Marks the changes below as a replay of the stored properties: they neither set FModified nor
  // raise a change notice.
  FReplaying = true;
  TWinControl::InitializeWidget();
  if (const TEditBox E(this); E) {
    E.SetText(FText);
    E.SetReadOnly(FReadOnly);
    E.SetMaxLength(FMaxLength);
    if (E.Line)
      E.Line->setEchoMode(FPasswordChar.isNull() ? QLineEdit::Normal : QLineEdit::Password);
    E.SetAlignment(QtAlignment(FAlignment));
    E.SetFrame(FBorderStyle != TBorderStyle::bsNone);
    E.SetPlaceholderText(FTextHint);
    // Comes after the text, because a selection can only be placed in text that is already there.
    E.SetSelection(FSelStart, FSelLength);
    ApplyControlColors(this, E.Widget(), true);
    if (QLineEdit* L = E.Line) {
      // textChanged comes for every change of the text, textEdited only for the user's editing, so
      // a text set in code does not mark the edit as modified.
      QObject::connect(L, &QLineEdit::textChanged, L, [this](const QString& T) { WidgetTextChanged(T); });
      QObject::connect(L, &QLineEdit::textEdited, L, [this](const QString&) { FModified = true; });
    } else {
      TEditTextWidget* M = E.Multi;
      // QPlainTextEdit has no textEdited signal, so a change outside a replay counts as the
      // user's.
      QObject::connect(M, &QPlainTextEdit::textChanged, M, [this, M] {
        // The document reports changes of its layout too: only a new text counts.
        const String T = M->Text();
        if (T == FText && !FReplaying)
          return;
        if (!FReplaying)
          FModified = true;
        WidgetTextChanged(T);
      });
    }
  }
  FReplaying = false;
}

// Takes the widget's text into FText and sends CM_TEXTCHANGED, which leads to NotifyTextChange.
// During a replay FText is brought up to date but nothing is sent.
void TCustomEdit::WidgetTextChanged(const String& Text)
{
  // Pasted or dropped text takes the character case as typed text does.
  const String Cased = ApplyCharCase(Text);
  if (Cased != Text && !FReplaying) {
    if (const TEditBox E(this); E) {
      // Setting the text moves the caret to the end, so its place is read before and put back
      // after. The nested call stores the cased text and tells of it; returning here avoids a
      // second notice.
      const Integer Pos = E.CursorPosition();
      E.SetText(Cased);   // runs this again with the cased text
      E.SetCursorPosition(Pos);
      return;
    }
  }
  FText = Text;
  if (FReplaying)
    return;
  RunReportingErrors(this, [this] { Perform(CM_TEXTCHANGED); });
}

TCaption TCustomEdit::GetText() const
{
  // Once the widget exists, its text counts; FText stands in before that.
  if (const TEditBox E(this); E)
    return E.Text();
  return FText;
}

void TCustomEdit::SetTextValue(const TCaption& Value)
{
  const String V = ApplyCharCase(Value);
  // Text set in code is kept whole even beyond MaxLength, as the original does.
  FText = V;
  if (const TEditBox E(this); E) {
    // A text reformatted under the user's caret keeps the caret as far
    // from the end as it was.
    const bool KeepCaret = Focused() && !E.HasSelectedText();
    // Measured before the text changes. If 1234 with the caret before the 4 becomes 1 234, one
    // character still follows the caret: 5 less 1 puts it at 4, again before the 4.
    const Integer FromEnd = Integer(E.Text().size()) - E.CursorPosition();
    FReplaying = true;   // the change notice comes from SetText
    E.SetText(V);
    FReplaying = false;
    // A text shorter than that distance puts the caret at the start.
    if (KeepCaret)
      E.SetCursorPosition(std::max(0, Integer(V.size()) - FromEnd));
  }
}

// Every change of the text, typed or set in code, is told to the parent.
void TCustomEdit::CMTextChanged(TMessage& M)
{
  TWinControl::CMTextChanged(M);
  NotifyTextChange();
}

// The one place that tells of a change of the text: the parent gets
// EN_CHANGE and reflects it back (CN_COMMAND), which runs Change. A change
// while the window is being made is none to tell; an edit without a window
// has nobody to tell and runs Change itself.
void TCustomEdit::NotifyTextChange()
{
  if (!HandleAllocated()) {
    Change();
    return;
  }
  if (WidgetState()->Creating)
    return;
  TWinControl* P = Parent();
  // A parent that has no window yet cannot reflect the message, so Change runs directly here too.
  if (!P || !P->HandleAllocated()) {
    Change();
    return;
  }
  SendMessage(P->Handle(), WM_COMMAND, MakeWParam(0, EN_CHANGE), LPARAM(Handle()));
}

void TCustomEdit::Dispatch(TMessage& M)
{
  // The notice that the parent sends back is caught here, ahead of the inherited dispatch.
  if (M.Msg == CN_COMMAND) {
    CNCommand(M);
    return;
  }
  TWinControl::Dispatch(M);
}

void TCustomEdit::CNCommand(TMessage& M)
{
  // The high word carries the notification code. Notices that arrive while the window is still
  // being made are dropped here as well.
  if (HiWord(M.WParam) == EN_CHANGE && !(HandleAllocated() && WidgetState()->Creating))
    Change();
}

void TCustomEdit::Change()
{
  // Text read in while the form loads does not raise OnChange.
  if (!ComponentState().Contains(csLoading))
    RaiseEvent(EventHoldsOf(this), OnChange, this);
}

void TCustomEdit::SetReadOnly(bool Value)
{
  FReadOnly = Value;
  if (const TEditBox E(this); E)
    E.SetReadOnly(Value);
}

void TCustomEdit::SetMaxLength(Integer Value)
{
  // A negative limit becomes 0, which means no limit.
  FMaxLength = std::max(0, Value);
  if (const TEditBox E(this); E)
    E.SetMaxLength(FMaxLength);
}

void TCustomEdit::SetPasswordChar(QChar Value)
{
  FPasswordChar = Value;
  // A multi-line window cannot hide its text: the window is made anew.
  if (HandleAllocated() && (WidgetState()->Style & ES_MULTILINE)) {
    // CreateWidget decides again on the way, and picks a line edit when the character is set and a
    // multi-line window when it is cleared.
    RecreateWnd();
    return;
  }
  // Only whether a character is set matters here; the line edit masks with the character its style
  // provides.
  if (QLineEdit* E = LineEditOf(this))
    E->setEchoMode(Value.isNull() ? QLineEdit::Normal : QLineEdit::Password);
}

void TCustomEdit::SetCharCase(TEditCharCase Value)
{
  FCharCase = Value;
  // The present text is converted at once. Going back to ecNormal leaves it as it is, since the
  // original case is not kept.
  if (Value != ecNormal)
    SetTextValue(GetText());
}

void TCustomEdit::SetAlignment(TAlignment Value)
{
  FAlignment = Value;
  if (const TEditBox E(this); E)
    E.SetAlignment(QtAlignment(Value));
}

void TCustomEdit::SetBorderStyle(TBorderStyle Value)
{
  FBorderStyle = Value;
  if (const TEditBox E(this); E)
    E.SetFrame(Value != TBorderStyle::bsNone);
}

void TCustomEdit::SetTextHint(const String& Value)
{
  FTextHint = Value;
  if (const TEditBox E(this); E)
    E.SetPlaceholderText(Value);
}

Integer TCustomEdit::SelStart() const
{
  if (const TEditBox E(this); E)
    return E.HasSelectedText() ? E.SelectionStart() : E.CursorPosition();
  return FSelStart;
}

void TCustomEdit::SetSelStart(Integer Value)
{
  FSelStart = Value;
  // Moving the start drops the selection, so a caller that sets both must set SelStart first and
  // SelLength after it.
  FSelLength = 0;
  if (const TEditBox E(this); E)
    E.SetCursorPosition(Value);
}

Integer TCustomEdit::SelLength() const
{
  if (const TEditBox E(this); E)
    return Integer(E.SelectedText().size());
  return FSelLength;
}

void TCustomEdit::SetSelLength(Integer Value)
{
  FSelLength = Value;
  if (const TEditBox E(this); E)
    E.SetSelection(SelStart(), Value);
}

String TCustomEdit::SelText() const
{
  if (const TEditBox E(this); E)
    return E.SelectedText();
  return GetText().mid(FSelStart, FSelLength);
}

void TCustomEdit::SetSelText(const String& Value)
{
  if (const TEditBox E(this); E) {
    // The new text replaces the selection; an empty one therefore deletes it, which the Delete and
    // Backspace handling relies on.
    E.Insert(Value);
    return;
  }
  String T = FText;
  // Without a window the stored selection marks the part of FText to replace.
  T.replace(FSelStart, FSelLength, Value);
  SetText(T);
}

void TCustomEdit::SelectAll()
{
  if (const TEditBox E(this); E)
    E.SelectAll();
  FSelStart = 0;
  FSelLength = Integer(GetText().size());
}

// These four go out as messages, so that the checks in DefaultHandler apply to them as to the keys
// and the menu.
void TCustomEdit::CopyToClipboard() { Perform(WM_COPY); }
void TCustomEdit::CutToClipboard() { Perform(WM_CUT); }
void TCustomEdit::PasteFromClipboard() { Perform(WM_PASTE); }
void TCustomEdit::Undo() { Perform(WM_UNDO); }

void TCustomEdit::DoEnter()
{
  // Done before the inherited handling, so that whatever runs there can still change the
  // selection.
  if (FAutoSelect && !ComponentState().Contains(csLoading))
    if (const TEditBox E(this); E)
      E.SelectAll();
  TWinControl::DoEnter();
}

// The edit-control messages that the libraries send, answered by the widget.
void TCustomEdit::DefaultHandler(TMessage& M)
{
  // Messages that return from this switch do not reach the inherited handler; E is false when
  // there is no window, and most cases then do nothing.
  const TEditBox E(this);
  switch (M.Msg) {
  case EM_GETSEL:
    if (E) {
      const Integer S = SelStart();
      // The start goes in the low word and the end in the high word: 4 characters selected from 3
      // give 3 and 7.
      M.Result = MakeLParam(Word(S), Word(S + SelLength()));
    }
    return;
  case EM_SETSEL:
    if (E) {
      const Integer Len = Integer(E.Text().size());
      Integer S = Integer(NativeInt(M.WParam)), End = Integer(M.LParam);
      // A negative start means to remove the selection, and the end is then not looked at.
      if (S < 0) {
        E.Deselect();
        return;
      }
      // A negative or too large end means the end of the text. In a text of 10, a start of 4 with
      // an end of -1 selects 6 characters; an end before the start gives a negative length, which
      // selects backwards.
      if (End < 0 || End > Len)
        End = Len;
      E.SetSelection(std::min(S, Len), End - std::min(S, Len));
    }
    return;
  case EM_SETREADONLY: SetReadOnly(M.WParam != 0); M.Result = 1; return;
  case EM_GETMODIFY: M.Result = FModified; return;
  case EM_SETMODIFY: FModified = M.WParam != 0; return;
  case EM_CHARFROMPOS:
    if (E)
      M.Result = E.CursorPositionAt(QPoint(SmallInt(M.LParamLo()), SmallInt(M.LParamHi())));
    return;
  case EM_POSFROMCHAR:
    if (E) {
      const QPoint P = PosFromChar(E, Integer(M.WParam));
      M.Result = MakeLParam(Word(SmallInt(P.x())), Word(SmallInt(P.y())));
    }
    return;
  // The lines as shown; a single-line edit has one.
  case EM_GETLINECOUNT: M.Result = E.Multi ? E.Multi->LineCount() : 1; return;
  case EM_LINEFROMCHAR: {
    // A negative position asks for the line of the selection's start or the caret.
    const Integer Pos = NativeInt(M.WParam) < 0 ? SelStart() : Integer(M.WParam);
    M.Result = E.Multi ? E.Multi->LineFromChar(Pos) : 0;
    return;
  }
  case EM_LINEINDEX: {
    const Integer Line = NativeInt(M.WParam) < 0 ? (E.Multi ? E.Multi->LineFromChar(SelStart()) : 0)
                                                 : Integer(M.WParam);
    M.Result = E.Multi ? E.Multi->LineIndex(Line) : Line == 0 ? 0 : -1;
    return;
  }
  // Each change asks the gate only when it would change something.
  case WM_CUT: if (E && E.HasSelectedText() && CanModifyText()) E.Cut(); return;
  case WM_COPY: if (E) E.Copy(); return;
  case WM_PASTE:
    if (E && !QApplication::clipboard()->text().isEmpty() && CanModifyText()) {
      E.SetReadOnly(false);   // the gate may have opened it
      E.Paste();
    }
    return;
  case WM_CLEAR: if (E && E.HasSelectedText() && CanModifyText()) E.Del(); return;
  case WM_UNDO: if (E && E.IsUndoAvailable() && CanModifyText()) E.Undo(); return;
  case WM_KEYDOWN:
    // A true answer means the key was carried out or refused, and the widget must not see it.
    if (E && EditKeyCommand(Word(M.WParam)))
      return;
    // A plain Delete, for controls that edit here rather than in the widget. A non-negative key
    // state means Ctrl is up, and Shift+Delete was already taken as a cut. With nothing selected,
    // the character after the caret is selected first and then removed.
    if (E && FEditsInDefaultHandler && InNativeEvent() && M.WParam == VK_DELETE && GetKeyState(VK_CONTROL) >= 0) {
      if (SelLength() == 0 && SelStart() < Integer(Text().size()))
        SetSelLength(1);
      SetSelText(String());
      return;
    }
    TWinControl::DefaultHandler(M);
    // A line key that comes as a message moves the caret a shown line, as
    // the window system's edit would; the window's own input does so itself.
    if (E.Multi && !InNativeEvent() && (M.WParam == VK_UP || M.WParam == VK_DOWN))
      E.Multi->moveCursor(M.WParam == VK_UP ? QTextCursor::Up : QTextCursor::Down,
                          GetKeyState(VK_SHIFT) < 0 ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
    return;
  case WM_CHAR: {
    // A number-only edit refuses other characters with a beep, as the
    // window system's edit does; what OnKeyPress left is checked.
    QChar C(char16_t(M.WParam));
    // Enter and Ctrl+Enter break the line of a multi-line edit.
    const bool Break = E.Multi && (C == QChar('\r') || C == QChar('\n'));
    // Control characters pass this test, so Backspace still works in a number-only edit.
    if (FNumbersOnly && C >= QChar(' ') && !C.isDigit()) {
      MessageBeep(0);
      return;
    }
    // The gate is asked only for characters that would change the text, so keys such as Escape do
    // not trigger it.
    if ((C >= QChar(' ') || C == QChar('\b') || Break) && !CanModifyText())
      return;
    if (C >= QChar(' ') && FCharCase != ecNormal) {
      // The message is rewritten too, so that the inherited handling and the widget get the cased
      // character.
      C = ApplyCharCase(String(C)).at(0);
      M.WParam = C.unicode();
    }
    // A character that comes as a message rather than as the window
    // system's input is typed here, as the window system's edit would; so
    // is the input's own where the control asked for it.
    const bool Here = !InNativeEvent() || FEditsInDefaultHandler;
    // A character must be entered just once. A message goes to the inherited handler and is typed
    // below; native input is left to the widget, unless FEditsInDefaultHandler is set, when it is
    // typed below only.
    if (!InNativeEvent() || !FEditsInDefaultHandler)
      TWinControl::DefaultHandler(M);
    if (Here && !C.isNull() && !ReadOnly())
      TypeCharacter(C);
    return;
  }
  default: TWinControl::DefaultHandler(M); return;
  }
}

void TCustomEdit::TypeCharacter(QChar C)
{
  const TEditBox E(this);
  if (C == QChar('\b')) {
    // Backspace with nothing selected selects the character before the caret first; at the start
    // of the text there is none and nothing happens.
    if (SelLength() == 0 && SelStart() > 0) {
      SetSelStart(SelStart() - 1);
      SetSelLength(1);
    }
    SetSelText(String());
  } else if (E.Multi && (C == QChar('\r') || C == QChar('\n'))) {
    SetSelText(E.Multi->LineBreak());
  } else if (C >= QChar(' ') && C != QChar(0x7f) && (MaxLength() <= 0 || Text().size() - SelLength() < MaxLength())) {
    SetSelText(String(C));
  }
}

void TCustomEdit::WMGetDlgCode(TMessage& M) { M.Result = DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_HASSETSEL; }

// The widget's own editing keys that change the text without a character:
// the clipboard and undo commands become their messages, the deleting keys
// ask the gate first. Answers whether the key is done with.
bool TCustomEdit::EditKeyCommand(Word Key)
{
  // GetKeyState sets the top bit for a key that is down, which makes the value negative.
  const bool Shift = GetKeyState(VK_SHIFT) < 0;
  const bool Ctrl = GetKeyState(VK_CONTROL) < 0;
  const bool Alt = GetKeyState(VK_MENU) < 0;
  UINT Msg = 0;
  // Each command has its older key too: Shift+Delete cuts, Shift+Insert pastes, Alt+Backspace
  // undoes.
  if ((Ctrl && !Shift && Key == 'X') || (Shift && !Ctrl && Key == VK_DELETE))
    Msg = WM_CUT;
  else if ((Ctrl && !Shift && Key == 'V') || (Shift && !Ctrl && Key == VK_INSERT))
    Msg = WM_PASTE;
  else if ((Ctrl && !Shift && Key == 'Z') || (Alt && Key == VK_BACK))
    Msg = WM_UNDO;
  if (Msg != 0) {
    Perform(Msg);
    // True even if the gate refused, because otherwise the widget would carry out the same key by
    // itself.
    return true;
  }
  const TEditBox E(this);
  // Redo has no message of its own, so it asks the gate and runs here. E is used without a test;
  // the caller has already made sure of the window.
  if ((Ctrl && Key == 'Y') || (Ctrl && Shift && Key == 'Z')) {
    if (E.IsRedoAvailable() && CanModifyText())
      E.Redo();
    return true;
  }
  // Delete, and the word deletes: refused keys never reach the widget.
  if (Key == VK_DELETE || (Ctrl && Key == VK_BACK))
    return !CanModifyText();
  return false;
}

void TCustomEdit::UpdateWidgetColor()
{
  if (Widget())
    ApplyControlColors(this, Widget(), true);
}

// ---------------------------------------------------------------------------
// TEditTextWidget: the window of a multi-line edit.

namespace {

// In the raw text of a Qt document the paragraph separator stands between blocks and the line
// separator for a break inside one; both count as one line break of the edit.
bool IsBlockBreak(QChar C) { return C == QChar::ParagraphSeparator || C == QChar::LineSeparator; }

// The widget link hands a press to the viewport itself; the viewport passes
// it on to its text window, as the window's own filter would.
class TEditTextViewport : public QWidget {
public:
  using QWidget::QWidget;

protected:
  bool event(QEvent* Event) override
  {
    switch (Event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
      // Mouse events go straight to ViewportInput and its answer is returned; the other events
      // take the usual path of a widget.
      if (auto* W = dynamic_cast<TEditTextWidget*>(parentWidget()))
        return W->ViewportInput(Event);
      break;
    default: break;
    }
    return QWidget::event(Event);
  }
};

} // namespace

TEditTextWidget::TEditTextWidget(TCustomEdit* Edit, QWidget* Parent, bool Wrap) : QPlainTextEdit(Parent), FEdit(Edit)
{
  // Replaces the viewport Qt made, so it comes before the lines below that set up viewport().
  setViewport(new TEditTextViewport(this));
  // The layout measures on the viewport it was made with.
  document()->documentLayout()->setPaintDevice(viewport());
  viewport()->setCursor(Qt::IBeamCursor);
  viewport()->setAttribute(Qt::WA_InputMethodEnabled);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setLineWrapMode(Wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
  // A word longer than a whole line is broken inside instead of running out of view.
  setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  setTabChangesFocus(true);
  document()->setDocumentMargin(2);
}

// The document holds one character per break while the edit's text may have two: a, CR LF, b is 4
// characters here and 3 in the document. ToText and ToWidget convert positions between the two.
String TEditTextWidget::Text() const
{
  String T = document()->toRawText();
  for (QChar& C : T)
    if (IsBlockBreak(C))
      C = QLatin1Char('\n');
  if (FLineBreak.size() > 1)
    T.replace(QLatin1Char('\n'), FLineBreak);
  return T;
}

void TEditTextWidget::SetText(const String& Value)
{
  // The text keeps the breaks it came with.
  if (Value.contains(QLatin1String("\r\n")))
    FLineBreak = QStringLiteral("\r\n");
  else if (Value.contains(QLatin1Char('\n')))
    FLineBreak = QStringLiteral("\n");
  // FLineBreak is settled first, because the change signal raised here reads the text back through
  // Text. A value without breaks leaves the earlier kind in force.
  setPlainText(String(Value).replace(QLatin1String("\r\n"), QLatin1String("\n")));
  // The caret at the end, as a line edit leaves it.
  moveCursor(QTextCursor::End);
}

// Adds the extra character of every break that lies before the position: in a, CR LF, b, document
// position 2 is text position 3.
Integer TEditTextWidget::ToText(Integer WidgetPos) const
{
  if (FLineBreak.size() == 1)
    return WidgetPos;
  const String Raw = document()->toRawText();
  Integer Pos = WidgetPos;
  for (Integer I = 0; I < std::min(WidgetPos, Integer(Raw.size())); ++I)
    if (IsBlockBreak(Raw[I]))
      Pos += Integer(FLineBreak.size()) - 1;
  return Pos;
}

Integer TEditTextWidget::ToWidget(Integer TextPos) const
{
  const String Raw = document()->toRawText();
  if (FLineBreak.size() == 1)
    return std::clamp(TextPos, 0, Integer(Raw.size()));
  Integer At = 0;
  for (Integer I = 0; I < Integer(Raw.size()); ++I) {
    // Walks the document until the text position is reached. In a, CR LF, b, text position 3 gives
    // 2, and so does 2, between CR and LF, which moves on past the break. Positions beyond the
    // text give its end.
    if (At >= TextPos)
      return I;
    At += IsBlockBreak(Raw[I]) ? Integer(FLineBreak.size()) : 1;
  }
  return Integer(Raw.size());
}

Integer TEditTextWidget::CursorPosition() const { return ToText(textCursor().position()); }

void TEditTextWidget::SetCursorPosition(Integer Pos)
{
  // textCursor answers a copy, so a change shows only after setTextCursor hands it back; the
  // methods below follow the same steps.
  QTextCursor C = textCursor();
  C.setPosition(ToWidget(std::max(0, Pos)));
  setTextCursor(C);
}

Integer TEditTextWidget::SelectionStart() const { return ToText(textCursor().selectionStart()); }
Integer TEditTextWidget::SelectionEnd() const { return ToText(textCursor().selectionEnd()); }

String TEditTextWidget::SelectedText() const
{
  const Integer S = SelectionStart();
  // Cut out of Text, so the breaks come as the edit's own and not as the separators QTextCursor
  // would give.
  return Text().mid(S, SelectionEnd() - S);
}

void TEditTextWidget::SetSelection(Integer Start, Integer Length)
{
  QTextCursor C = textCursor();
  C.setPosition(ToWidget(std::max(0, Start)));
  // KeepAnchor leaves the anchor at Start while the caret moves to the other end; a negative
  // length puts the caret before the anchor.
  C.setPosition(ToWidget(std::max(0, Start + Length)), QTextCursor::KeepAnchor);
  setTextCursor(C);
}

void TEditTextWidget::Deselect()
{
  QTextCursor C = textCursor();
  C.clearSelection();
  setTextCursor(C);
}

void TEditTextWidget::Insert(const String& Value)
{
  // CR LF, a single CR and a single LF all become one document break, whatever the source used.
  String W = String(Value).replace(QLatin1String("\r\n"), QLatin1String("\n"));
  W.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  if (FMaxLength > 0) {
    // A break costs what it is in the text; none is cut in two.
    const Integer Room = FMaxLength - (TextLength() - Integer(SelectedText().size()));
    Integer Used = 0, Count = 0;
    for (; Count < Integer(W.size()); ++Count) {
      const Integer Cost = W[Count] == QLatin1Char('\n') ? Integer(FLineBreak.size()) : 1;
      if (Used + Cost > Room)
        break;
      Used += Cost;
    }
    W.truncate(Count);
  }
  QTextCursor C = textCursor();
  // insertText replaces the selection even when nothing is left of W, so inserting an empty text
  // deletes.
  C.insertText(W);
  setTextCursor(C);
}

void TEditTextWidget::Del()
{
  QTextCursor C = textCursor();
  if (C.hasSelection())
    C.removeSelectedText();
  else
    C.deleteChar();
  setTextCursor(C);
}

Integer TEditTextWidget::CursorPositionAt(QPoint P) const
{
  // cursorForPosition expects viewport coordinates, while P counts from the window's corner; the
  // margins and the frame lie between the two. CursorRectAt makes the opposite shift.
  return ToText(cursorForPosition(P - viewport()->geometry().topLeft()).position());
}

QRect TEditTextWidget::CursorRectAt(Integer Pos) const
{
  QTextCursor C(document());
  C.setPosition(ToWidget(Pos));
  return cursorRect(C).translated(viewport()->geometry().topLeft());
}

void TEditTextWidget::SetAlignment(Qt::Alignment A)
{
  QTextOption O = document()->defaultTextOption();
  // The callers' alignment also holds a vertical part, meant for a line edit; it is masked off
  // here.
  O.setAlignment(A & Qt::AlignHorizontal_Mask);
  document()->setDefaultTextOption(O);
}

void TEditTextWidget::SetMargins(Integer Left, Integer Top, Integer Right, Integer Bottom)
{
  setViewportMargins(Left, Top, Right, Bottom);
}

// The lines of a block, laid out at the window's width.
static Integer BlockLines(const QTextDocument* D, const QTextBlock& B)
{
  // The plain-text layout lays blocks out when they are needed, so one not shown yet would have no
  // lines to count without this.
  if (auto* L = qobject_cast<QPlainTextDocumentLayout*>(D->documentLayout()))
    L->ensureBlockLayout(B);
  // An empty or not laid out block still takes up one line.
  return B.layout() ? std::max(1, B.layout()->lineCount()) : 1;
}

Integer TEditTextWidget::LineCount() const
{
  Integer Count = 0;
  // Counts lines as shown: a paragraph wrapped into three counts as three.
  for (QTextBlock B = document()->begin(); B.isValid(); B = B.next())
    Count += BlockLines(document(), B);
  return Count;
}

Integer TEditTextWidget::LineFromChar(Integer Pos) const
{
  const Integer W = ToWidget(Pos);
  Integer Line = 0;
  for (QTextBlock B = document()->begin(); B.isValid(); B = B.next()) {
    const Integer Lines = BlockLines(document(), B);
    if (W < B.position() + B.length() || !B.next().isValid()) {
      const QTextLine L = B.layout() ? B.layout()->lineForTextPosition(W - B.position()) : QTextLine();
      return Line + (L.isValid() ? L.lineNumber() : 0);
    }
    Line += Lines;
  }
  return Line;
}

Integer TEditTextWidget::LineIndex(Integer Line) const
{
  Integer First = 0;
  for (QTextBlock B = document()->begin(); B.isValid(); B = B.next()) {
    const Integer Lines = BlockLines(document(), B);
    if (Line < First + Lines) {
      const QTextLine L = B.layout() ? B.layout()->lineAt(Line - First) : QTextLine();
      return ToText(B.position() + (L.isValid() ? L.textStart() : 0));
    }
    First += Lines;
  }
  // There is no such line.
  return -1;
}

void TEditTextWidget::keyPressEvent(QKeyEvent* Event)
{
  const bool Ctrl = Event->modifiers() & Qt::ControlModifier;
  if ((Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter) && !(Event->modifiers() & Qt::AltModifier)) {
    // Enter goes through Insert, so the break is counted against MaxLength at its full size. A
    // read-only window still accepts the key and leaves the text as it is.
    if (!isReadOnly())
      Insert(FLineBreak);
    Event->accept();
    return;
  }
  // Typing beyond MaxLength is refused, as the window system's edit does.
  const String T = Event->text();
  // The length after typing is worked out in advance, with the selection counted as replaced. Ctrl
  // combinations and control characters are not held back by the limit.
  if (FMaxLength > 0 && !Ctrl && !T.isEmpty() && T[0] >= QLatin1Char(' ') && !isReadOnly() &&
      TextLength() - Integer(SelectedText().size()) + Integer(T.size()) > FMaxLength) {
    Event->accept();
    return;
  }
  QPlainTextEdit::keyPressEvent(Event);
}

void TEditTextWidget::inputMethodEvent(QInputMethodEvent* Event)
{
  if (!IsLiveControl(FEdit) || !FEdit->WidgetInputEvent(Event))
    QPlainTextEdit::inputMethodEvent(Event);
}

void TEditTextWidget::dropEvent(QDropEvent* Event)
{
  if (!IsLiveControl(FEdit) || !FEdit->WidgetInputEvent(Event))
    QPlainTextEdit::dropEvent(Event);
}

void TEditTextWidget::contextMenuEvent(QContextMenuEvent* Event)
{
  if (!IsLiveControl(FEdit) || !FEdit->WidgetInputEvent(Event))
    QPlainTextEdit::contextMenuEvent(Event);
}

// Pasted and dropped text keeps within MaxLength and takes the text's breaks.
void TEditTextWidget::insertFromMimeData(const QMimeData* Source)
{
  if (Source && Source->hasText())
    Insert(Source->text());
}

QMimeData* TEditTextWidget::createMimeDataFromSelection() const
{
  // Just the plain text is offered, with the edit's own breaks; the caller takes over the object.
  auto* Data = new QMimeData;
  Data->setText(SelectedText());
  return Data;
}

// ---------------------------------------------------------------------------
// TMemo.

TMemo::TMemo(TComponent* AOwner) : TCustomEdit(AOwner), FLines(std::make_unique<TMemoStrings>(this))
{
  FWidth = 185;
  FHeight = 89;
  // Entering a memo leaves its caret and selection alone instead of selecting everything.
  FAutoSelect = false;
}

// The window goes here, while the memo's own fields exist: its change signal calls back into this
// object.
TMemo::~TMemo() { DestroyHandle(); }

static QPlainTextEdit* PlainEditOf(const TWinControl* C) { return qobject_cast<QPlainTextEdit*>(C->Widget()); }

// A memo uses a bare QPlainTextEdit and not the edit's text window, which is why it has its own
// versions of the methods that touch the widget.
QWidget* TMemo::CreateWidget(QWidget* ParentWidget) { return new QPlainTextEdit(ParentWidget); }

void TMemo::InitializeWidget()
{
  FReplaying = true;
  // Calls TWinControl directly, because the edit's version sets up the edit's own two widgets.
  TWinControl::InitializeWidget();
  if (QPlainTextEdit* E = PlainEditOf(this)) {
    // The widget works with LF, the memo's text with CR LF; each crossing between them converts,
    // here and in GetText, SetTextValue and the signal below.
    E->setPlainText(String(FText).replace(QLatin1String("\r\n"), QLatin1String("\n")));
    E->setReadOnly(FReadOnly);
    E->setLineWrapMode(FWordWrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    SetScrollBars(FScrollBars);
    E->setTabChangesFocus(!FWantTabs);
    ApplyControlColors(this, E, true);
    QObject::connect(E, &QPlainTextEdit::textChanged, E, [this, E] {
      WidgetTextChanged(E->toPlainText().replace(QLatin1Char('\n'), QLatin1String("\r\n")));
    });
  }
  FReplaying = false;
}

TCaption TMemo::GetText() const
{
  if (QPlainTextEdit* E = PlainEditOf(this))
    return E->toPlainText().replace(QLatin1Char('\n'), QLatin1String("\r\n"));
  return FText;
}

void TMemo::SetTextValue(const TCaption& Value)
{
  FText = Value;
  if (QPlainTextEdit* E = PlainEditOf(this)) {
    // The flag keeps the widget's signal from sending a second notice. The signal still stores the
    // text in FText, now with CR LF throughout.
    FReplaying = true;
    E->setPlainText(String(Value).replace(QLatin1String("\r\n"), QLatin1String("\n")));
    FReplaying = false;
  }
}

void TMemo::SetWordWrap(bool Value)
{
  FWordWrap = Value;
  if (QPlainTextEdit* E = PlainEditOf(this))
    E->setLineWrapMode(Value ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

void TMemo::SetScrollBars(TScrollStyle Value)
{
  FScrollBars = Value;
  if (QPlainTextEdit* E = PlainEditOf(this)) {
    // A bar is either on or off as set, not shown as needed, so a short text has its bars as well.
    E->setVerticalScrollBarPolicy(Value == ssVertical || Value == ssBoth ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    E->setHorizontalScrollBarPolicy(Value == ssHorizontal || Value == ssBoth ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  }
}

void TMemo::WMGetDlgCode(TMessage& M)
{
  TCustomEdit::WMGetDlgCode(M);
  if (FWantReturns)
    M.Result |= DLGC_WANTALLKEYS;
  if (FWantTabs)
    M.Result |= DLGC_WANTTAB;
}

void TMemo::DefaultHandler(TMessage& M)
{
  QPlainTextEdit* E = PlainEditOf(this);
  if (E) {
    switch (M.Msg) {
    // A memo answers these messages on its own widget; what is not listed goes to TWinControl and
    // passes over the edit's handler.
    case WM_CUT: if (!FReadOnly) E->cut(); return;
    case WM_COPY: E->copy(); return;
    case WM_PASTE: if (!FReadOnly) E->paste(); return;
    case WM_UNDO: E->undo(); return;
    case EM_GETSEL: {
      const QTextCursor C = E->textCursor();
      M.Result = MakeLParam(Word(C.selectionStart()), Word(C.selectionEnd()));
      return;
    }
    case EM_SETSEL: {
      QTextCursor C = E->textCursor();
      C.setPosition(Integer(M.WParam));
      // The document counts one more character than the caret can pass, the end of its last block,
      // hence the 1 taken off for the end of the text.
      C.setPosition(Integer(M.LParam) < 0 ? E->document()->characterCount() - 1 : Integer(M.LParam), QTextCursor::KeepAnchor);
      E->setTextCursor(C);
      return;
    }
    default: break;
    }
  }
  TWinControl::DefaultHandler(M);
}

// The list is split anew from the memo's text on each call, so it is up to date but costs the
// whole text each time.
QStringList TMemoStrings::Lines() const
{
  const String T = FMemo->Text();
  if (T.isEmpty())
    return {};
  QStringList L = String(T).replace(QLatin1String("\r\n"), QLatin1String("\n")).split(QLatin1Char('\n'));
  return L;
}

// The whole text is replaced, so changing a single line also sets the memo's caret and selection
// anew.
void TMemoStrings::SetLines(const QStringList& L) { FMemo->SetText(L.join(QLatin1String("\r\n"))); }

String TMemoStrings::Get(Integer Index) const
{
  const QStringList L = Lines();
  if (Index < 0 || Index >= L.size())
    Error(QStringLiteral("List index out of bounds (%1)").arg(Index), Index);
  return L[Index];
}

Integer TMemoStrings::GetCount() const { return Integer(Lines().size()); }

void TMemoStrings::Put(Integer Index, const String& S)
{
  QStringList L = Lines();
  if (Index < 0 || Index >= L.size())
    Error(QStringLiteral("List index out of bounds (%1)").arg(Index), Index);
  L[Index] = S;
  SetLines(L);
}

void TMemoStrings::Insert(Integer Index, const String& S)
{
  QStringList L = Lines();
  // The index may equal the count, which appends; Put and Delete refuse that value.
  if (Index < 0 || Index > L.size())
    Error(QStringLiteral("List index out of bounds (%1)").arg(Index), Index);
  L.insert(Index, S);
  SetLines(L);
}

void TMemoStrings::Delete(Integer Index)
{
  QStringList L = Lines();
  if (Index < 0 || Index >= L.size())
    Error(QStringLiteral("List index out of bounds (%1)").arg(Index), Index);
  L.removeAt(Index);
  SetLines(L);
}

void TMemoStrings::Clear() { FMemo->SetText(String()); }
// A text that is not empty gets a closing break, as string lists give it: a, CR LF, b comes out
// with one more CR LF. SetText takes it off again.
String TMemoStrings::Text() const { return FMemo->Text().isEmpty() ? String() : FMemo->Text() + QStringLiteral("\r\n"); }

void TMemoStrings::SetText(const String& Value)
{
  String V = Value;
  // Takes off one closing break at most, so an empty last line that was meant survives as a second
  // break.
  if (V.endsWith(QLatin1String("\r\n")))
    V.chop(2);
  else if (V.endsWith(QLatin1Char('\n')))
    V.chop(1);
  FMemo->SetText(V);
}

// ---------------------------------------------------------------------------
// Buttons.

TButtonControl::TButtonControl(TComponent* AOwner) : TWinControl(AOwner)
{
  FTabStop = true;
  FControlStyle = {csSetCaption, csDoubleClicks};
  FParentColor = true;
}

// Called when the user clicks the widget. The check box and the radio button override it to take
// over the new state before Click runs.
void TButtonControl::WidgetClicked() { Click(); }

void TButtonControl::CMTextChanged(TMessage& M)
{
  if (auto* B = qobject_cast<QAbstractButton*>(Widget()))
    B->setText(FText);
  TWinControl::CMTextChanged(M);
}

void TButtonControl::WMGetDlgCode(TMessage& M) { M.Result = DLGC_BUTTON; }

TButton::TButton(TComponent* AOwner) : TButtonControl(AOwner)
{
  FWidth = 75;
  FHeight = 25;
}

QWidget* TButton::CreateWidget(QWidget* ParentWidget) { return new QPushButton(ParentWidget); }

void TButton::InitializeWidget()
{
  TButtonControl::InitializeWidget();
  auto* B = static_cast<QPushButton*>(Widget());
  B->setText(FText);
  // Qt would otherwise let buttons in a dialog become the default by themselves; here FDefault and
  // the focus decide.
  B->setAutoDefault(false);
  B->setDefault(FDefault);
  // Qt calls this from its event handling, so errors of the click handlers are caught here instead
  // of passing through Qt.
  QObject::connect(B, &QPushButton::clicked, B, [this] { RunReportingErrors(this, [this] { WidgetClicked(); }); });
}

void TButton::SetDefault(bool Value)
{
  FDefault = Value;
  // The button is made active at once; CMFocusChanged corrects that as the focus moves.
  FActive = Value;
  if (auto* B = qobject_cast<QPushButton*>(Widget()))
    B->setDefault(Value);
}

void TButton::Click()
{
  // The result is set before the inherited Click, so that a handler run there can still change it.
  if (TCustomForm* Form = GetParentForm(this))
    Form->SetModalResult(FModalResult);
  TButtonControl::Click();
}

void TButton::WMGetDlgCode(TMessage& M)
{
  M.Result = DLGC_BUTTON | (FActive ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
}

// Enter clicks the active button (the default one unless another button has
// the focus); Escape clicks the cancel button.
void TButton::CMDialogKey(TMessage& M)
{
  const bool Enter = M.WParam == VK_RETURN && FActive;
  const bool Escape = M.WParam == VK_ESCAPE && FCancel;
  // With a modifier held, or when the button cannot take the focus, the key goes to the inherited
  // handling, where another control may want it.
  if ((Enter || Escape) && KeyDataToShiftState(LongInt(M.LParam)).Empty() && CanFocus()) {
    Click();
    // A non-zero result tells the sender that the key is used up.
    M.Result = 1;
    return;
  }
  TButtonControl::CMDialogKey(M);
}

void TButton::CMFocusChanged(TMessage& M)
{
  auto* Sender = reinterpret_cast<TWinControl*>(M.LParam);
  const bool SenderIsButton = dynamic_cast<TButtonControl*>(Sender) != nullptr && IsLiveControl(Sender);
  // With OK as default beside Cancel, focus in an edit keeps OK active; focus on Cancel makes
  // Cancel active and OK not, until the focus leaves the buttons.
  FActive = Sender == this || (FDefault && !SenderIsButton);
  if (auto* B = qobject_cast<QPushButton*>(Widget()))
    B->setDefault(FActive);
  TButtonControl::CMFocusChanged(M);
}

TCheckBox::TCheckBox(TComponent* AOwner) : TButtonControl(AOwner)
{
  FWidth = 97;
  FHeight = 17;
  // Without this style a quick second press counts as a click of its own, so it toggles the box
  // again.
  FControlStyle >> csDoubleClicks;
}

QWidget* TCheckBox::CreateWidget(QWidget* ParentWidget) { return new QCheckBox(ParentWidget); }

void TCheckBox::InitializeWidget()
{
  TButtonControl::InitializeWidget();
  auto* B = static_cast<QCheckBox*>(Widget());
  B->setText(FText);
  B->setTristate(FAllowGrayed);
  B->setCheckState(FState == cbChecked ? Qt::Checked : FState == cbGrayed ? Qt::PartiallyChecked : Qt::Unchecked);
  // The alignment names the side of the caption: with the text on the left the widget runs right
  // to left, which puts the box on the right.
  B->setLayoutDirection(FAlignment == TLeftRight::taLeftJustify ? Qt::RightToLeft : Qt::LeftToRight);
  // Qt sends clicked for the user's action and not for setCheckState, so a state set in code runs
  // no click handler.
  QObject::connect(B, &QCheckBox::clicked, B, [this] { RunReportingErrors(this, [this] { WidgetClicked(); }); });
}

void TCheckBox::SetState(TCheckBoxState Value)
{
  if (Value == FState)
    return;
  FState = Value;
  if (auto* B = qobject_cast<QCheckBox*>(Widget())) {
    // FState already holds the value, so the widget follows without sending signals.
    const QSignalBlocker Block(B);
    B->setCheckState(Value == cbChecked ? Qt::Checked : Value == cbGrayed ? Qt::PartiallyChecked : Qt::Unchecked);
  }
}

void TCheckBox::SetAllowGrayed(bool Value)
{
  FAllowGrayed = Value;
  if (auto* B = qobject_cast<QCheckBox*>(Widget()))
    B->setTristate(Value);
}

void TCheckBox::WidgetClicked()
{
  auto* B = static_cast<QCheckBox*>(Widget());
  // Qt has already moved the box to its next state; it is read back before Click, so that handlers
  // see the new value.
  FState = B->checkState() == Qt::Checked ? cbChecked : B->checkState() == Qt::PartiallyChecked ? cbGrayed : cbUnchecked;
  Click();
}

TRadioButton::TRadioButton(TComponent* AOwner) : TButtonControl(AOwner)
{
  FWidth = 113;
  FHeight = 17;
}

QWidget* TRadioButton::CreateWidget(QWidget* ParentWidget)
{
  auto* B = new QRadioButton(ParentWidget);
  // Exclusivity is kept by the controls, so that state set in code agrees.
  B->setAutoExclusive(false);
  return B;
}

void TRadioButton::InitializeWidget()
{
  TButtonControl::InitializeWidget();
  auto* B = static_cast<QRadioButton*>(Widget());
  B->setText(FText);
  B->setChecked(FChecked);
  QObject::connect(B, &QRadioButton::clicked, B, [this] { RunReportingErrors(this, [this] { WidgetClicked(); }); });
}

void TRadioButton::SetChecked(bool Value)
{
  if (Value == FChecked)
    return;
  FChecked = Value;
  if (auto* B = qobject_cast<QRadioButton*>(Widget())) {
    // The widget is brought into line without signals; the click path stores the state by itself.
    const QSignalBlocker Block(B);
    B->setChecked(Value);
  }
  // The group is made up of the radio buttons with the same parent. Clearing a sibling calls this
  // method with false, which does not go on to the others, so it ends there.
  if (Value && FParent)
    for (Integer I = 0; I < FParent->ControlCount(); ++I)
      if (auto* R = dynamic_cast<TRadioButton*>(FParent->Controls(I)); R && R != this)
        R->SetChecked(false);
}

void TRadioButton::WidgetClicked()
{
  // A click on a checked radio button leaves it checked.
  if (auto* B = qobject_cast<QRadioButton*>(Widget())) {
    const QSignalBlocker Block(B);
    // With Qt's exclusivity off, a click toggles the widget and could clear it. SetChecked then
    // updates the field and the siblings, and Click runs even if the button was checked before.
    B->setChecked(true);
  }
  SetChecked(true);
  Click();
}

void TRadioButton::WMGetDlgCode(TMessage& M) { M.Result = DLGC_BUTTON | DLGC_RADIOBUTTON; }

// ---------------------------------------------------------------------------
// TCustomGroupBox.

TCustomGroupBox::TCustomGroupBox(TComponent* AOwner) : TWinControl(AOwner)
{
  FWidth = 185;
  FHeight = 105;
  FControlStyle << csAcceptsControls;
}

namespace {

// The classic group box: an etched frame whose top line runs through the
// middle of the caption, the caption breaking it 8 pixels from the left. The
// Qt styles draw the caption above a faint frame instead, which in the plain
// look all but vanishes.
class TGroupBoxWidget : public QGroupBox {
public:
  using QGroupBox::QGroupBox;

protected:
  void paintEvent(QPaintEvent*) override
  {
    QPainter P(this);
    const QFontMetrics M(font());
    // The frame's top line lies at half the caption's height: with a font 16 high it is drawn at
    // 8, through the middle of the text.
    const int Top = M.height() / 2, W = width(), H = height();
    // Too little room for two nested rectangles.
    if (W < 3 || H - Top < 3)
      return;
    P.setPen(palette().color(QPalette::Light));
    // The light rectangle is drawn one pixel further right and down, then the darker one over it;
    // together they look like a groove.
    P.drawRect(QRect(1, Top + 1, W - 2, H - Top - 2));
    P.setPen(palette().color(QPalette::Mid));
    P.drawRect(QRect(0, Top, W - 2, H - Top - 2));
    if (title().isEmpty())
      return;
    // An accelerator mark is not drawn, so it must not count in the width of the gap.
    const QString Plain = QString(title()).remove(QLatin1Char('&'));
    // The gap is the text with 2 pixels on either side, at most 10 less than the box is wide.
    // Filling it with the ground colour breaks the line drawn before, so it has to follow the
    // frame.
    const QRect Caption(8, 0, std::min(M.horizontalAdvance(Plain) + 4, W - 10), M.height());
    P.fillRect(Caption, palette().color(backgroundRole()));
    style()->drawItemText(&P, Caption.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextShowMnemonic,
                          palette(), isEnabled(), title(), QPalette::WindowText);
  }
};

} // namespace

QWidget* TCustomGroupBox::CreateWidget(QWidget* ParentWidget) { return new TGroupBoxWidget(ParentWidget); }

void TCustomGroupBox::InitializeWidget()
{
  TWinControl::InitializeWidget();
  static_cast<QGroupBox*>(Widget())->setTitle(FText);
}

// Keeps aligned children clear of the caption and the frame. With a text height of 15, a rectangle
// of 185 by 105 becomes 2, 17, 183, 103.
void TCustomGroupBox::AdjustClientRect(TRect& Rect)
{
  TCanvas* C = ScreenCanvas();
  C->SetFont(FFont.get());
  const Integer H = C->TextHeight(QStringLiteral("0"));
  Rect.Top += H;
  Rect.Inflate(-2, -2);
}

void TCustomGroupBox::CMTextChanged(TMessage& M)
{
  if (auto* G = qobject_cast<QGroupBox*>(Widget()))
    G->setTitle(FText);
  TWinControl::CMTextChanged(M);
}

// ---------------------------------------------------------------------------
// TComboBox.

namespace {

// Paints the items of an owner-drawn combo box through the control.
class TOwnerDrawDelegate : public QStyledItemDelegate {
public:
  // The delegate's parent is the Qt combo box, so it goes away with that widget; the control is
  // only referred to.
  TOwnerDrawDelegate(TComboBox* ACombo, QObject* Parent) : QStyledItemDelegate(Parent), FCombo(ACombo) {}
  void paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override
  {
    TOwnerDrawState State;
    if (Option.state & QStyle::State_Selected)
      State << odSelected;
    if (Option.state & QStyle::State_HasFocus)
      State << odFocused;
    // The item is drawn at its place in the list, so the context must reach from the origin to the
    // item's far corner: an item 100 by 20 at y 40 needs 100 by 60.
    TDeviceContext DC(Painter, Option.rect.size() + QSize(Option.rect.x(), Option.rect.y()));
    try {
      FCombo->DrawItem(Index.row(), FromQRect(Option.rect), State, &DC);
    } catch (...) {
      Application->HandleException(FCombo);
    }
  }
  QSize sizeHint(const QStyleOptionViewItem& Option, const QModelIndex& Index) const override
  {
    QSize S = QStyledItemDelegate::sizeHint(Option, Index);
    // Only the height comes from the control; the width is what Qt finds for the text.
    S.setHeight(FCombo->ItemHeight());
    return S;
  }
private:
  TComboBox* FCombo;
};

} // namespace

TComboBox::TComboBox(TComponent* AOwner)
    : TWinControl(AOwner), FItems(std::make_unique<TStringList>()), FCanvas(std::make_unique<TControlCanvas>(this))
{
  FWidth = 145;
  FHeight = 21;
  FTabStop = true;
  FParentColor = false;
  FColor = clWindow;
  // Every change made through Items reaches the widget by way of this handler.
  FItems->OnChange = [this](TObject*) { ItemsChanged(); };
}

TComboBox::~TComboBox()
{
  // The widget goes first, since its signals call into this object. Then the list is unhooked, so
  // that taking it apart does not call ItemsChanged.
  DestroyHandle();
  FItems->OnChange = nullptr;
}

static QComboBox* ComboOf(const TWinControl* C) { return qobject_cast<QComboBox*>(C->Widget()); }

TStrings* TComboBox::Items() const { return FItems.get(); }
void TComboBox::SetItems(TStrings* Value) { FItems->Assign(Value); }
bool TComboBox::Sorted() const { return FItems->Sorted(); }
void TComboBox::SetSorted(bool Value) { FItems->SetSorted(Value); }
TCanvas* TComboBox::Canvas() const { return FCanvas.get(); }

QWidget* TComboBox::CreateWidget(QWidget* ParentWidget) { return new QComboBox(ParentWidget); }

void TComboBox::InitializeWidget()
{
  TWinControl::InitializeWidget();
  QComboBox* C = ComboOf(this);
  // Raised whenever code changes the widget; the edit text handler ignores what happens meanwhile.
  FSyncing = true;
  C->setEditable(FStyle == csDropDown || FStyle == csSimple);
  C->setMaxVisibleItems(FDropDownCount);
  if (FStyle == csOwnerDrawFixed || FStyle == csOwnerDrawVariable)
    C->setItemDelegate(new TOwnerDrawDelegate(this, C));
  ApplyControlColors(this, C, true);
  FSyncing = false;
  // The list is filled before the signals are connected, so filling it tells nobody.
  ItemsChanged();
  // activated comes only when the user picks an item, even the one already selected; setting the
  // index in code does not cause it.
  QObject::connect(C, qOverload<int>(&QComboBox::activated), C, [this](int Index) {
    RunReportingErrors(this, [this, Index] { UserSelected(Index); });
  });
  if (C->isEditable()) {
    C->setEditText(FText);
    QObject::connect(C, &QComboBox::editTextChanged, C, [this](const QString& T) {
      if (FSyncing)
        return;
      FText = T;
      RunReportingErrors(this, [this] { Change(); });
    });
    if (C->lineEdit())
      FWidgetState->Link->Watch(C);
  }
}

// The widget follows the item list; the selection stays on the same text.
void TComboBox::ItemsChanged()
{
  // An index that no longer exists falls back to no selection.
  if (FItemIndex >= FItems->Count())
    FItemIndex = -1;
  QComboBox* C = ComboOf(this);
  if (!C)
    return;
  // Clearing and refilling makes Qt change the current row and the edit text by itself. FSyncing
  // keeps that from reaching FText, which is put back at the end.
  FSyncing = true;
  C->clear();
  for (Integer I = 0; I < FItems->Count(); ++I)
    C->addItem(FItems->Strings(I));
  C->setCurrentIndex(FItemIndex);
  if (C->isEditable())
    C->setEditText(FText);
  FSyncing = false;
}

void TComboBox::SetStyle(TComboBoxStyle Value)
{
  if (Value == FStyle)
    return;
  FStyle = Value;
  // Whether the box can be edited and who draws its items is settled in InitializeWidget, so a new
  // style needs a new window.
  RecreateWnd();
}

void TComboBox::Loaded()
{
  TWinControl::Loaded();
  // An ItemIndex read before the items would have been cut to -1; SetItemIndex put it aside and it
  // is applied now that the items are there. exchange clears the stored value so that it is used
  // once.
  if (FLoadedItemIndex >= 0)
    SetItemIndex(std::exchange(FLoadedItemIndex, -1));
}

void TComboBox::SetItemIndex(Integer Value)
{
  if (ComponentState().Contains(csLoading))
    FLoadedItemIndex = Value;
  if (Value < -1 || Value >= FItems->Count())
    Value = -1;
  FItemIndex = Value;
  // With no selection, csDropDownList and csOwnerDrawFixed lose their text; a style the user can
  // type in keeps what was typed.
  FText = Value >= 0 ? FItems->Strings(Value) : (FStyle == csDropDownList || FStyle == csOwnerDrawFixed ? String() : FText);
  if (QComboBox* C = ComboOf(this)) {
    FSyncing = true;
    C->setCurrentIndex(Value);
    if (C->isEditable())
      C->setEditText(FText);
    FSyncing = false;
  }
}

void TComboBox::UserSelected(Integer Index)
{
  // Index and text are stored before the handlers run, so that they see the new choice.
  FItemIndex = Index;
  FText = Index >= 0 && Index < FItems->Count() ? FItems->Strings(Index) : String();
  Click();
  Select();
}

void TComboBox::Select()
{
  // An OnSelect handler takes the place of OnChange for a choice from the list; OnChange runs only
  // when there is none.
  if (OnSelect)
    RaiseEvent(EventHoldsOf(this), OnSelect, this);
  else
    Change();
}

void TComboBox::Change()
{
  RaiseEvent(EventHoldsOf(this), OnChange, this);
}

TCaption TComboBox::GetText() const
{
  if (QComboBox* C = ComboOf(this); C && C->isEditable())
    return C->currentText();
  return FText;
}

void TComboBox::SetTextValue(const TCaption& Value)
{
  FText = Value;
  // A list-only combo selects the item of that text.
  const Integer I = FItems->IndexOf(Value);
  // A text found in no item gives -1 and so clears the selection. The editable styles below keep
  // the text even then.
  if (FStyle == csDropDownList || FStyle == csOwnerDrawFixed || FStyle == csOwnerDrawVariable) {
    SetItemIndex(I);
    return;
  }
  FItemIndex = I;
  if (QComboBox* C = ComboOf(this)) {
    FSyncing = true;
    // The index comes first, because changing it makes Qt replace the edit text, which is then set
    // to Value.
    C->setCurrentIndex(I);
    C->setEditText(Value);
    FSyncing = false;
  }
}

void TComboBox::CMTextChanged(TMessage& M) { TWinControl::CMTextChanged(M); }

void TComboBox::SetDropDownCount(Integer Value)
{
  FDropDownCount = Value;
  if (QComboBox* C = ComboOf(this))
    C->setMaxVisibleItems(Value);
}

void TComboBox::SetItemHeight(Integer Value) { FItemHeight = std::max(1, Value); }

bool TComboBox::DroppedDown() const
{
  QComboBox* C = ComboOf(this);
  return C && C->view() && C->view()->isVisible();
}

void TComboBox::SetDroppedDown(bool Value)
{
  // The list belongs to the widget, so the window is made first if need be.
  HandleNeeded();
  if (Value)
    ComboOf(this)->showPopup();
  else
    ComboOf(this)->hidePopup();
}

void TComboBox::Clear()
{
  FItems->Clear();
  SetItemIndex(-1);
  FText.clear();
}

void TComboBox::AddItem(const String& Item, TObject* AObject) { FItems->AddObject(Item, AObject); }

void TComboBox::UpdateWidgetColor()
{
  if (Widget())
    ApplyControlColors(this, Widget(), true);
}

void TComboBox::WMGetDlgCode(TMessage& M) { M.Result = DLGC_WANTARROWS | DLGC_WANTCHARS; }

// Owner drawing: the handler draws, or the item's text on the selection
// colours as the original's default.
void TComboBox::DrawItem(Integer Index, const TRect& Rect, TOwnerDrawState State, HDC DC)
{
  // The canvas draws on the given context for this one item and is released below, since the
  // context lasts only as long as the delegate's paint call.
  FCanvas->BindPaintDC(DC);
  FCanvas->SetFont(FFont.get());
  // Colours and font are ready before OnDrawItem runs, so a handler can start drawing with them;
  // filling the ground is then its own task.
  FCanvas->Brush()->SetColor(State.Contains(odSelected) ? clHighlight : FColor);
  if (State.Contains(odSelected))
    FCanvas->Font()->SetColor(clHighlightText);
  if (OnDrawItem) {
    RaiseEvent(EventHoldsOf(this), OnDrawItem, this, Index, Rect, State);
  } else {
    FCanvas->FillRect(Rect);
    if (Index >= 0 && Index < FItems->Count())
      FCanvas->TextOut(Rect.Left + 2, Rect.Top, FItems->Strings(Index));
  }
  FCanvas->BindPaintDC(nullptr);
}

// ---------------------------------------------------------------------------
// TListBox.

TListBox::TListBox(TComponent* AOwner) : TWinControl(AOwner), FItems(std::make_unique<TStringList>())
{
  FWidth = 121;
  FHeight = 97;
  FTabStop = true;
  FParentColor = false;
  FColor = clWindow;
  // Changes made through Items reach FSelected and the widget by way of this handler.
  FItems->OnChange = [this](TObject*) { ItemsChanged(); };
}

TListBox::~TListBox()
{
  // In the same order as the combo box: first the widget whose signals call back here, then the
  // list's handler.
  DestroyHandle();
  FItems->OnChange = nullptr;
}

static QListWidget* ListOf(const TWinControl* C) { return qobject_cast<QListWidget*>(C->Widget()); }

TStrings* TListBox::Items() const { return FItems.get(); }
void TListBox::SetItems(TStrings* Value) { FItems->Assign(Value); }
bool TListBox::Sorted() const { return FItems->Sorted(); }
void TListBox::SetSorted(bool Value) { FItems->SetSorted(Value); }

QWidget* TListBox::CreateWidget(QWidget* ParentWidget) { return new QListWidget(ParentWidget); }

void TListBox::InitializeWidget()
{
  TWinControl::InitializeWidget();
  QListWidget* L = ListOf(this);
  L->setSelectionMode(FMultiSelect ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
  ApplyControlColors(this, L, true);
  // Filled before the signals below are connected, so the first rows do not count as clicks.
  ItemsChanged();
  // The toolkit makes the first row current when the list takes the focus,
  // without selecting it: only a selected row is the ItemIndex of a
  // single-selection list, as the user has chosen nothing yet.
  QObject::connect(L, &QListWidget::currentRowChanged, L, [this](int Row) {
    if (FSyncing)
      return;
    QListWidget* W = ListOf(this);
    // A row that is current but not selected is passed over in a single-selection list.
    if (!FMultiSelect && Row >= 0 && W->item(Row) && !W->item(Row)->isSelected())
      return;
    if (!FMultiSelect && Row == FItemIndex)
      return;   // the selection's notice came first and told it
    FItemIndex = Row;
    RunReportingErrors(this, [this] { Click(); });
  });
  QObject::connect(L, &QListWidget::itemSelectionChanged, L, [this] {
    if (FSyncing)
      return;
    QListWidget* W = ListOf(this);
    // FSelected is a copy of the widget's selection that Selected and SelCount read.
    for (Integer I = 0; I < Integer(FSelected.size()); ++I)
      FSelected[std::size_t(I)] = W->item(I) && W->item(I)->isSelected();
    // A user's choice raises both signals. Whichever comes first with the row selected stores it
    // and runs Click; the other finds FItemIndex equal to it, so there is one Click.
    if (!FMultiSelect && W->currentRow() >= 0 && W->currentItem()->isSelected() && W->currentRow() != FItemIndex) {
      FItemIndex = W->currentRow();
      RunReportingErrors(this, [this] { Click(); });
    }
  });
  QObject::connect(L, &QListWidget::itemDoubleClicked, L, [this](QListWidgetItem*) {
    RunReportingErrors(this, [this] { DblClick(); });
  });
}

void TListBox::ItemsChanged()
{
  // Keeps one entry per item, which the index checks elsewhere build on. Any change of the items
  // drops a multiple selection; just the row at FItemIndex stays selected.
  FSelected.assign(std::size_t(FItems->Count()), false);
  if (FItemIndex >= FItems->Count())
    FItemIndex = -1;
  if (FItemIndex >= 0)
    FSelected[std::size_t(FItemIndex)] = true;
  QListWidget* L = ListOf(this);
  if (!L)
    return;
  // Rebuilding moves the current row and the selection in the widget; the flag makes the signal
  // handlers ignore that.
  FSyncing = true;
  L->clear();
  for (Integer I = 0; I < FItems->Count(); ++I)
    L->addItem(FItems->Strings(I));
  L->setCurrentRow(FItemIndex);
  FSyncing = false;
}

void TListBox::SyncSelection()
{
  QListWidget* L = ListOf(this);
  if (!L)
    return;
  FSyncing = true;
  // NoUpdate moves the current row without touching the selection, which is then set item by item
  // from FSelected.
  L->setCurrentRow(FItemIndex, QItemSelectionModel::NoUpdate);
  for (Integer I = 0; I < Integer(FSelected.size()); ++I)
    if (QListWidgetItem* It = L->item(I))
      It->setSelected(FSelected[std::size_t(I)]);
  FSyncing = false;
}

void TListBox::Loaded()
{
  TWinControl::Loaded();
  // As in the combo box, an index that came before its items is applied once they are loaded.
  if (FLoadedItemIndex >= 0)
    SetItemIndex(std::exchange(FLoadedItemIndex, -1));
}

void TListBox::SetItemIndex(Integer Value)
{
  if (ComponentState().Contains(csLoading))
    FLoadedItemIndex = Value;
  if (Value < -1 || Value >= FItems->Count())
    Value = -1;
  FItemIndex = Value;
  // A single selection drops the others first; with multiple selection the new row is added to
  // those already selected.
  if (!FMultiSelect)
    std::fill(FSelected.begin(), FSelected.end(), false);
  if (Value >= 0)
    FSelected[std::size_t(Value)] = true;
  SyncSelection();
}

void TListBox::SetMultiSelect(bool Value)
{
  FMultiSelect = Value;
  if (QListWidget* L = ListOf(this))
    L->setSelectionMode(Value ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

bool TListBox::Selected(Integer Index) const
{
  if (Index < 0 || Index >= Integer(FSelected.size()))
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
  return FSelected[std::size_t(Index)];
}

void TListBox::SetSelected(Integer Index, bool Value)
{
  if (Index < 0 || Index >= Integer(FSelected.size()))
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
  // A single selection is the same thing as the ItemIndex, so it is changed there and both stay in
  // step.
  if (!FMultiSelect) {
    SetItemIndex(Value ? Index : -1);
    return;
  }
  FSelected[std::size_t(Index)] = Value;
  SyncSelection();
}

Integer TListBox::SelCount() const
{
  if (!FMultiSelect)
    return -1;
  return Integer(std::count(FSelected.begin(), FSelected.end(), true));
}

Integer TListBox::TopIndex() const
{
  QListWidget* L = ListOf(this);
  if (!L)
    return 0;
  // The row under a point just inside the top-left corner is the first one in view; an empty list
  // gives 0.
  const QModelIndex I = L->indexAt(QPoint(1, 1));
  return I.isValid() ? I.row() : 0;
}

void TListBox::SetTopIndex(Integer Value)
{
  // A row that does not exist is passed over without an error.
  if (QListWidget* L = ListOf(this); L && L->item(Value))
    L->scrollToItem(L->item(Value), QAbstractItemView::PositionAtTop);
}

void TListBox::Clear() { FItems->Clear(); }

Integer TListBox::ItemAtPos(TPoint Pos, bool Existing) const
{
  QListWidget* L = ListOf(this);
  if (!L)
    return -1;
  // Pos counts from the control's corner, while indexAt wants the viewport's coordinates, which
  // start inside the frame.
  const QModelIndex I = L->indexAt(L->viewport()->mapFrom(L, QPoint(Pos.X, Pos.Y)));
  if (I.isValid())
    return I.row();
  // Below the last item the answer is -1, or the number of items when Existing is false: with 5
  // items that is 5, the place where a new one would go.
  return Existing ? -1 : FItems->Count();
}

TRect TListBox::ItemRect(Integer Index) const
{
  QListWidget* L = ListOf(this);
  // An empty rectangle stands for a missing item or a missing window.
  if (!L || !L->item(Index))
    return TRect();
  return FromQRect(L->visualItemRect(L->item(Index)));
}

void TListBox::UpdateWidgetColor()
{
  if (Widget())
    ApplyControlColors(this, Widget(), true);
}

void TListBox::WMGetDlgCode(TMessage& M) { M.Result = DLGC_WANTARROWS | DLGC_WANTCHARS; }

// ---------------------------------------------------------------------------
// TScrollBar.

TScrollBar::TScrollBar(TComponent* AOwner) : TWinControl(AOwner)
{
  FWidth = 121;
  // As tall as the system's horizontal bar, which suits the initial kind; SetKind swaps width and
  // height.
  FHeight = GetSystemMetrics(SM_CYHSCROLL);
  FTabStop = true;
}

TScrollBar::~TScrollBar() { DestroyHandle(); }

static QScrollBar* ScrollBarOf(const TWinControl* C) { return qobject_cast<QScrollBar*>(C->Widget()); }

QWidget* TScrollBar::CreateWidget(QWidget* ParentWidget)
{
  return new QScrollBar(FKind == sbHorizontal ? Qt::Horizontal : Qt::Vertical, ParentWidget);
}

void TScrollBar::InitializeWidget()
{
  TWinControl::InitializeWidget();
  QScrollBar* S = ScrollBarOf(this);
  FSyncing = true;
  // Qt's maximum is the last position the slider can take, so the page is taken off: 0 to 100 with
  // a page of 10 gives 0 to 91. A page larger than the range leaves the minimum.
  S->setRange(FMin, std::max(FMin, FMax - std::max(0, FPageSize - 1)));
  // The page sets the step when there is one, otherwise LargeChange does; Qt gets at least 1.
  S->setPageStep(std::max(1, FPageSize > 0 ? FPageSize : FLargeChange));
  S->setSingleStep(FSmallChange);
  S->setValue(FPosition);
  FSyncing = false;
  // actionTriggered comes for the user's actions, before Qt takes over the new value, so
  // UserAction can still correct the position.
  QObject::connect(S, &QScrollBar::actionTriggered, S, [this](int Action) {
    RunReportingErrors(this, [this, Action] { UserAction(Action); });
  });
}

void TScrollBar::UserAction(int Action)
{
  QScrollBar* S = ScrollBarOf(this);
  TScrollCode Code = scPosition;
  // The new position is worked out from the control's own FPosition and steps; only a dragged
  // slider is read from the widget.
  Integer Pos = FPosition;
  switch (Action) {
  case QAbstractSlider::SliderSingleStepAdd: Code = scLineDown; Pos = FPosition + FSmallChange; break;
  case QAbstractSlider::SliderSingleStepSub: Code = scLineUp; Pos = FPosition - FSmallChange; break;
  case QAbstractSlider::SliderPageStepAdd: Code = scPageDown; Pos = FPosition + FLargeChange; break;
  case QAbstractSlider::SliderPageStepSub: Code = scPageUp; Pos = FPosition - FLargeChange; break;
  case QAbstractSlider::SliderToMinimum: Code = scTop; Pos = FMin; break;
  case QAbstractSlider::SliderToMaximum: Code = scBottom; Pos = FMax; break;
  case QAbstractSlider::SliderMove: Code = scTrack; Pos = S->sliderPosition(); break;
  // Actions that do not move the bar raise no event.
  default: return;
  }
  Pos = std::clamp(Pos, FMin, FMax);
  // Pos is passed by reference, so an OnScroll handler can change it, and what it leaves is what
  // SetPosition gets.
  Scroll(Code, Pos);
  SetPosition(Pos);
  // The handlers may have given the control a new widget (another Kind).
  if (QScrollBar* Now = ScrollBarOf(this)) {
    FSyncing = true;
    // Qt takes its value from the slider position once this signal is done, so the position is set
    // to what the handlers settled on.
    Now->setSliderPosition(FPosition);
    FSyncing = false;
  }
}

void TScrollBar::Scroll(TScrollCode ScrollCode, Integer& ScrollPos)
{
  RaiseEvent(EventHoldsOf(this), OnScroll, this, ScrollCode, ScrollPos);
}

void TScrollBar::Change()
{
  RaiseEvent(EventHoldsOf(this), OnChange, this);
}

void TScrollBar::SetKind(TScrollBarKind Value)
{
  if (Value == FKind)
    return;
  FKind = Value;
  if (!ComponentState().Contains(csLoading))
    SetBounds(FLeft, FTop, FHeight, FWidth);
  // The direction is given to the widget when it is created, so a window is made anew.
  RecreateWnd();
}

void TScrollBar::SetPageSize(Integer Value)
{
  FPageSize = std::max(0, Value);
  // The page size changes the range handed to Qt, so the unchanged values are sent through
  // SetParams again.
  SetParams(FPosition, FMin, FMax);
}

void TScrollBar::Loaded()
{
  TWinControl::Loaded();
  // Values that were kept unchecked while loading are checked and clamped here, after the
  // inherited call.
  SetParams(FPosition, FMin, FMax);
}

void TScrollBar::SetParams(Integer APosition, Integer AMin, Integer AMax)
{
  // While loading, a range or position the values read later will mend is
  // kept as given.
  if (ComponentState().Contains(csLoading) && (AMax < AMin || APosition < AMin || APosition > AMax)) {
    FPosition = APosition;
    FMin = AMin;
    FMax = AMax;
    return;
  }
  // Thrown before any field is changed, so a refused range leaves the old one in force. A position
  // outside the range is pulled to its nearest end instead.
  if (AMax < AMin)
    throw EInvalidOperation(QStringLiteral("Scroll bar property out of range"));
  APosition = std::clamp(APosition, AMin, AMax);
  // Compared after clamping: a position that ends up where it was raises no OnChange.
  const bool Changed = APosition != FPosition;
  FMin = AMin;
  FMax = AMax;
  FPosition = APosition;
  if (QScrollBar* S = ScrollBarOf(this)) {
    FSyncing = true;
    S->setRange(FMin, std::max(FMin, FMax - std::max(0, FPageSize - 1)));
    S->setPageStep(std::max(1, FPageSize > 0 ? FPageSize : FLargeChange));
    S->setValue(FPosition);
    FSyncing = false;
  }
  // Runs last, when the fields and the widget already agree, so a handler may read or set the bar
  // again.
  if (Changed)
    Change();
}

// ---------------------------------------------------------------------------
// Registration.

void RegisterStdCtrlsClasses()
{
  RegisterEnum<TLeftRight>("TLeftRight", {"taLeftJustify", "taRightJustify"});
  RegisterEnum<TTextLayout>("TTextLayout", {"tlTop", "tlCenter", "tlBottom"});
  RegisterEnum<TEditCharCase>("TEditCharCase", {"ecNormal", "ecUpperCase", "ecLowerCase"});
  RegisterEnum<TBorderStyle>("TBorderStyle", {"bsNone", "bsSingle"});
  RegisterEnum<TScrollStyle>("TScrollStyle", {"ssNone", "ssHorizontal", "ssVertical", "ssBoth"});
  RegisterEnum<TCheckBoxState>("TCheckBoxState", {"cbUnchecked", "cbChecked", "cbGrayed"});
  RegisterEnum<TComboBoxStyle>("TComboBoxStyle", {"csDropDown", "csSimple", "csDropDownList", "csOwnerDrawFixed", "csOwnerDrawVariable"});
  RegisterEnum<TScrollBarKind>("TScrollBarKind", {"sbHorizontal", "sbVertical"});
  RegisterEnum<TScrollCode>("TScrollCode", {"scLineUp", "scLineDown", "scPageUp", "scPageDown", "scPosition",
                                            "scTrack", "scTop", "scBottom", "scEndScroll"});
  RegisterClassInfo<TLabel, TGraphicControl>("TLabel")
    .Property("Alignment", &TLabel::Alignment, &TLabel::SetAlignment, taLeftJustify)
    .Property("AutoSize", &TLabel::AutoSize, &TLabel::SetAutoSize, true)
    .Property("Caption", &TLabel::Caption, &TLabel::SetCaption)
    .Property("FocusControl", &TLabel::FocusControl, &TLabel::SetFocusControl)
    .Property("Layout", &TLabel::Layout, &TLabel::SetLayout, tlTop)
    .Property("ShowAccelChar", &TLabel::ShowAccelChar, &TLabel::SetShowAccelChar, true)
    .Property("Transparent", &TLabel::Transparent, &TLabel::SetTransparent, false)
    .Property("WordWrap", &TLabel::WordWrap, &TLabel::SetWordWrap, false);
  // What TEdit and TMemo share is registered here once. The defaults of Color, ParentColor and
  // TabStop repeat what the constructor sets, so the two have to be changed together.
  RegisterClassInfo<TCustomEdit, TWinControl>("TCustomEdit")
    .Property("Color", &TCustomEdit::Color, &TCustomEdit::SetColor, clWindow).Idents(ColorIdentConverter(), ColorIntConverter())
    .Property("ParentColor", &TCustomEdit::ParentColor, &TCustomEdit::SetParentColor, false)
    .Property("Alignment", &TCustomEdit::Alignment, &TCustomEdit::SetAlignment, taLeftJustify)
    .Property("AutoSelect", &TCustomEdit::AutoSelect, &TCustomEdit::SetAutoSelect, true)
    .Property("BorderStyle", &TCustomEdit::BorderStyle, &TCustomEdit::SetBorderStyle, TBorderStyle::bsSingle)
    .Property("CharCase", &TCustomEdit::CharCase, &TCustomEdit::SetCharCase, ecNormal)
    .Property("MaxLength", &TCustomEdit::MaxLength, &TCustomEdit::SetMaxLength, 0)
    .Property("NumbersOnly", &TCustomEdit::NumbersOnly, &TCustomEdit::SetNumbersOnly, false)
    .Property("PasswordChar", &TCustomEdit::PasswordChar, &TCustomEdit::SetPasswordChar, QChar())
    .Property("ReadOnly", &TCustomEdit::ReadOnly, &TCustomEdit::SetReadOnly, false)
    .Property("TabStop", &TCustomEdit::TabStop, &TCustomEdit::SetTabStop, true)
    .Property("TextHint", &TCustomEdit::TextHint, &TCustomEdit::SetTextHint)
    .Event("OnChange", &TCustomEdit::OnChange);
  RegisterClassInfo<TEdit, TCustomEdit>("TEdit")
    .Property("Text", &TEdit::Text, &TEdit::SetText);
  // A memo offers its text as Lines, where a TEdit has Text.
  RegisterClassInfo<TMemo, TCustomEdit>("TMemo")
    .Property("Lines", &TMemo::Lines, &TMemo::SetLines)
    .Property("ScrollBars", &TMemo::ScrollBars, &TMemo::SetScrollBars, ssNone)
    .Property("WantReturns", &TMemo::WantReturns, &TMemo::SetWantReturns, true)
    .Property("WantTabs", &TMemo::WantTabs, &TMemo::SetWantTabs, false)
    .Property("WordWrap", &TMemo::WordWrap, &TMemo::SetWordWrap, true);
  RegisterClassInfo<TButtonControl, TWinControl>("TButtonControl")
    .Property("Caption", &TButtonControl::Caption, &TButtonControl::SetCaption)
    .Property("TabStop", &TButtonControl::TabStop, &TButtonControl::SetTabStop, true);
  RegisterClassInfo<TButton, TButtonControl>("TButton")
    .Property("Cancel", &TButton::Cancel, &TButton::SetCancel, false)
    .Property("Default", &TButton::Default, &TButton::SetDefault, false)
    .Property("ModalResult", &TButton::ModalResult, &TButton::SetModalResult, 0);
  RegisterClassInfo<TCheckBox, TButtonControl>("TCheckBox")
    .Property("Alignment", &TCheckBox::Alignment, &TCheckBox::SetAlignment, TLeftRight::taRightJustify)
    .Property("AllowGrayed", &TCheckBox::AllowGrayed, &TCheckBox::SetAllowGrayed, false)
    .Property("Checked", &TCheckBox::Checked, &TCheckBox::SetChecked, false)
    .Property("State", &TCheckBox::State, &TCheckBox::SetState, cbUnchecked);
  RegisterClassInfo<TRadioButton, TButtonControl>("TRadioButton")
    .Property("Alignment", &TRadioButton::Alignment, &TRadioButton::SetAlignment, TLeftRight::taRightJustify)
    .Property("Checked", &TRadioButton::Checked, &TRadioButton::SetChecked, false);
  RegisterClassInfo<TCustomGroupBox, TWinControl>("TCustomGroupBox")
    .Property("Caption", &TCustomGroupBox::Caption, &TCustomGroupBox::SetCaption);
  RegisterClassInfo<TGroupBox, TCustomGroupBox>("TGroupBox");
  // The combo box starts with the window colour instead of its parent's, so Color and ParentColor
  // get defaults that match its constructor. ItemIndex may come before or after Items; Loaded
  // settles it.
  RegisterClassInfo<TComboBox, TWinControl>("TComboBox")
    .Property("Color", &TComboBox::Color, &TComboBox::SetColor, clWindow).Idents(ColorIdentConverter(), ColorIntConverter())
    .Property("ParentColor", &TComboBox::ParentColor, &TComboBox::SetParentColor, false)
    .Property("Style", &TComboBox::Style, &TComboBox::SetStyle, csDropDown)
    .Property("DropDownCount", &TComboBox::DropDownCount, &TComboBox::SetDropDownCount, 8)
    .Property("ItemHeight", &TComboBox::ItemHeight, &TComboBox::SetItemHeight)
    .Property("MaxLength", &TComboBox::MaxLength, &TComboBox::SetMaxLength, 0)
    .Property("Sorted", &TComboBox::Sorted, &TComboBox::SetSorted, false)
    .Property("TabStop", &TComboBox::TabStop, &TComboBox::SetTabStop, true)
    .Property("Text", &TComboBox::Text, &TComboBox::SetText)
    .Property("Items", &TComboBox::Items, &TComboBox::SetItems)
    .Property("ItemIndex", &TComboBox::ItemIndex, &TComboBox::SetItemIndex, -1)
    .Event("OnChange", &TComboBox::OnChange)
    .Event("OnCloseUp", &TComboBox::OnCloseUp)
    .Event("OnDrawItem", &TComboBox::OnDrawItem)
    .Event("OnDropDown", &TComboBox::OnDropDown)
    .Event("OnSelect", &TComboBox::OnSelect);
  RegisterClassInfo<TListBox, TWinControl>("TListBox")
    .Property("Color", &TListBox::Color, &TListBox::SetColor, clWindow).Idents(ColorIdentConverter(), ColorIntConverter())
    .Property("ParentColor", &TListBox::ParentColor, &TListBox::SetParentColor, false)
    .Property("ItemHeight", &TListBox::ItemHeight, &TListBox::SetItemHeight)
    .Property("Items", &TListBox::Items, &TListBox::SetItems)
    .Property("MultiSelect", &TListBox::MultiSelect, &TListBox::SetMultiSelect, false)
    .Property("Sorted", &TListBox::Sorted, &TListBox::SetSorted, false)
    .Property("TabStop", &TListBox::TabStop, &TListBox::SetTabStop, true)
    .Property("ItemIndex", &TListBox::ItemIndex, &TListBox::SetItemIndex, -1);
  // Min, Max and Position are read one at a time and may not fit each other on the way; SetParams
  // bears with that until Loaded.
  RegisterClassInfo<TScrollBar, TWinControl>("TScrollBar")
    .Property("Kind", &TScrollBar::Kind, &TScrollBar::SetKind, sbHorizontal)
    .Property("LargeChange", &TScrollBar::LargeChange, &TScrollBar::SetLargeChange, 1)
    .Property("Max", &TScrollBar::Max, &TScrollBar::SetMax, 100)
    .Property("Min", &TScrollBar::Min, &TScrollBar::SetMin, 0)
    .Property("PageSize", &TScrollBar::PageSize, &TScrollBar::SetPageSize, 0)
    .Property("Position", &TScrollBar::Position, &TScrollBar::SetPosition, 0)
    .Property("SmallChange", &TScrollBar::SmallChange, &TScrollBar::SetSmallChange, 1)
    .Property("TabStop", &TScrollBar::TabStop, &TScrollBar::SetTabStop, true)
    .Event("OnChange", &TScrollBar::OnChange)
    .Event("OnScroll", &TScrollBar::OnScroll);
}
