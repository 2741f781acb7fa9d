// ComCtrls.cpp: page control over QTabWidget, progress bar, date-time picker
// over a line edit with a drop-down calendar, and the painted status bar.
#include "platform/gui/ComCtrls.h"
#include "platform/gui/ComCtrlsRichEdit.h"

#include "platform/gui/ControlsQt.h"
#include "platform/gui/Forms.h"
#include "platform/gui/StdCtrls.h"
#include "platform/rtl/TextValues.h"

#include <QBoxLayout>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QLocale>
#include <QToolButton>
#include <QProgressBar>
#include <QTabBar>
#include <QTabWidget>

#include <array>
#include <cmath>
#include <functional>
#include <vector>

namespace {

// Days since 1899-12-30 and the time of day as a fraction.
QDateTime ToQDateTime(TDateTime D)
{
  // Floor, not truncation, so a value before 1899-12-30 still splits into a whole day and a
  // fraction counted forward from its midnight: -1.25 gives day -2 and fraction 0.75, that is
  // 1899-12-28 18:00.
  const double Days = std::floor(D.Val);
  const double Frac = std::abs(D.Val - Days);
  const QDate Date = QDate(1899, 12, 30).addDays(qint64(Days));
  // Rounded to the nearest millisecond, since a fraction such as one third has no exact binary
  // form; the remainder keeps the count below a full day.
  const QTime Time = QTime(0, 0).addMSecs(int(std::llround(Frac * 86400000.0)) % 86400000);
  return QDateTime(Date, Time);
}

// The inverse of ToQDateTime: whole days counted from 1899-12-30 plus the share of the day gone
// by, so 1900-01-01 12:00 gives 2.5.
TDateTime FromQDateTime(const QDateTime& Q)
{
  const double Days = double(QDate(1899, 12, 30).daysTo(Q.date()));
  const double Frac = Q.time().msecsSinceStartOfDay() / 86400000.0;
  return TDateTime(Days + Frac);
}

} // namespace

// ---------------------------------------------------------------------------
// Tab sheets and the page control.

TTabSheet::TTabSheet(TComponent* AOwner) : TWinControl(AOwner)
{
  FControlStyle << csAcceptsControls;
  FParentColor = true;
  // A sheet starts hidden; SetActivePage raises the flag for the one sheet it makes active and
  // lowers it for the others.
  FVisible = false;
}

TTabSheet::~TTabSheet()
{
  // The control's tabs are rebuilt, and their change tells its handlers.
  if (FPageControl)
    RunReportingErrors(this, [this] { FPageControl->RemovePage(this); });
}

// Parent and page control go together: a sheet put on a page control joins its pages, and one
// moved to any other parent, or to none, leaves them. Setting the same page control again changes
// nothing.
void TTabSheet::SetParent(TWinControl* AParent)
{
  TWinControl::SetParent(AParent);
  auto* PC = dynamic_cast<TPageControl*>(AParent);
  if (PC != FPageControl) {
    if (FPageControl)
      FPageControl->RemovePage(this);
    // Set before InsertPage, which may call SetActivePage, and that turns away a sheet whose
    // PageControl is not the control itself.
    FPageControl = PC;
    if (PC)
      PC->InsertPage(this);
  }
}

void TTabSheet::SetPageControl(TPageControl* Value) { SetParent(Value); }

// The place among all the sheets, hidden tabs included, so it can differ from the index of the tab
// in the QTabWidget; -1 without a page control.
Integer TTabSheet::PageIndex() const
{
  if (!FPageControl)
    return -1;
  const auto& P = FPageControl->FPages;
  return Integer(std::find(P.begin(), P.end(), this) - P.begin());
}

// Moves the sheet within FPages and rebuilds the tabs. It relies on a sheet with FPageControl set
// being in that control's FPages.
void TTabSheet::SetPageIndex(Integer Value)
{
  if (!FPageControl)
    return;
  auto& P = FPageControl->FPages;
  P.erase(std::find(P.begin(), P.end(), this));
  // Clamped after the erase, against the shortened list: of A B C D, moving A to 2 gives B C A D,
  // and moving it to 10 clamps to 3 and puts it last.
  P.insert(P.begin() + std::clamp(Value, 0, Integer(P.size())), this);
  FPageControl->UpdateTabs();
}

void TTabSheet::SetTabVisible(bool Value)
{
  FTabVisible = Value;
  if (FPageControl)
    FPageControl->UpdateTabs();
}

// The sheet's widget lives inside the tab widget, which sizes it. It is
// made a child from the start: shown as a window of its own first, it would
// take a window's default size and tell the sheet so.
QWidget* TTabSheet::CreateWidget(QWidget* ParentWidget)
{
  auto* W = new TControlWidget(ParentWidget);
  return W;
}

void TTabSheet::CMTextChanged(TMessage& M)
{
  if (FPageControl)
    FPageControl->UpdateTabs();
  TWinControl::CMTextChanged(M);
}

TPageControl::TPageControl(TComponent* AOwner) : TWinControl(AOwner)
{
  FWidth = 289;
  FHeight = 193;
  FTabStop = true;
}

TPageControl::~TPageControl()
{
  // The tab widget reports page removals while it goes; nothing may answer.
  FSyncing = true;
  // The sheets may outlive the control, and their destructors and SetParent call back through
  // FPageControl, so the link is cut first.
  for (TTabSheet* P : FPages)
    P->FPageControl = nullptr;
  FPages.clear();
  // Done here, while the object is still a TPageControl: in a base destructor virtual calls no
  // longer reach this class.
  DestroyHandle();
}

// Null while the widget has not been created; callers take that as nothing to show yet.
static QTabWidget* TabsOf(const TWinControl* C) { return qobject_cast<QTabWidget*>(C->Widget()); }

QWidget* TPageControl::CreateWidget(QWidget* ParentWidget) { return new QTabWidget(ParentWidget); }

void TPageControl::InitializeWidget()
{
  TWinControl::InitializeWidget();
  QTabWidget* T = TabsOf(this);
  // The signal comes for changes made by code as well as by the user; FSyncing marks the former,
  // and only the others reach UserChangedTab. With T as the context object the connection ends
  // with the tab widget.
  QObject::connect(T, &QTabWidget::currentChanged, T, [this](int Index) {
    if (!FSyncing)
      RunReportingErrors(this, [this, Index] { UserChangedTab(Index); });
  });
  // Sheets may have been inserted before there was a widget, when UpdateTabs had nothing to fill;
  // they get their tabs now.
  UpdateTabs();
}

// The area left for a sheet: 4 pixels off each side and 30 off the top for the tabs. A client area
// of 289 by 193 gives left 4, top 24 + 4 + 2 = 30, right 285, bottom 189.
TRect TPageControl::DisplayRect() const
{
  TRect R = ClientRect();
  R.Top += 24;
  R.Inflate(-4, -4);
  R.Top += 2;
  return R;
}

void TPageControl::AdjustClientRect(TRect& Rect) { Rect = DisplayRect(); }

// Called from TTabSheet::SetParent once the sheet points at this control. The first sheet to come
// while none is active becomes the active one.
void TPageControl::InsertPage(TTabSheet* Page)
{
  FPages.push_back(Page);
  const TRect R = DisplayRect();
  Page->SetBounds(R.Left, R.Top, R.Width(), R.Height());
  Page->SetAlign(alClient);
  if (!FActivePage)
    SetActivePage(Page);
  UpdateTabs();
}

// Takes the sheet out of the list and, if it was active, passes that on to the first remaining
// sheet or to none. No OnChange is raised, as the tabs are rebuilt under FSyncing.
void TPageControl::RemovePage(TTabSheet* Page)
{
  FPages.erase(std::remove(FPages.begin(), FPages.end(), Page), FPages.end());
  if (FActivePage == Page)
    FActivePage = FPages.empty() ? nullptr : FPages.front();
  UpdateTabs();
}

// The tab widget shows the visible sheets in page order.
void TPageControl::UpdateTabs()
{
  QTabWidget* T = TabsOf(this);
  if (!T)
    return;
  // Removing and adding tabs makes the QTabWidget change its current tab by itself; without the
  // flag each such step would run OnChanging and OnChange as if the user had clicked.
  FSyncing = true;
  // removeTab takes the page off the tab widget but does not delete it, so the sheets keep their
  // widgets through a rebuild.
  while (T->count() > 0)
    T->removeTab(0);
  for (TTabSheet* P : FPages) {
    if (!P->TabVisible())
      continue;
    // addTab needs an existing widget, so the sheet's is created here if it was not before.
    P->HandleNeeded();
    T->addTab(P->Widget(), P->Caption());
    P->Widget()->setVisible(true);
  }
  // The rebuild leaves the tab widget on a tab of its own choice; the active sheet is put back in
  // front.
  if (FActivePage && FActivePage->HandleAllocated())
    T->setCurrentWidget(FActivePage->Widget());
  FSyncing = false;
}

// Handles a tab change that Qt has already made: asks OnChanging, then either takes the new sheet
// over into FActivePage or turns the tab widget back.
void TPageControl::UserChangedTab(int Index)
{
  QTabWidget* T = TabsOf(this);
  if (!T)
    return;
  // The sheet is found by its widget, not by Index: sheets with TabVisible off have no tab, so
  // with the second of three hidden, tab 1 is page 2.
  TTabSheet* New = nullptr;
  for (TTabSheet* P : FPages)
    if (P->Widget() == T->widget(Index))
      New = P;
  if (!New || New == FActivePage)
    return;
  bool Allow = true;
  // A false result ends the handling at once, before Allow or any member is looked at again.
  if (!RaiseEvent(EventHoldsOf(this), OnChanging, this, Allow))
    return;
  if (!Allow) {
    // The tab on screen has already moved, so a refusal must move it back, and under FSyncing, or
    // the return would ask OnChanging again.
    FSyncing = true;
    T->setCurrentWidget(FActivePage->Widget());
    FSyncing = false;
    return;
  }
  // Set before OnChange, so a handler that asks for ActivePage gets the new sheet.
  FActivePage = New;
  RaiseEvent(EventHoldsOf(this), OnChange, this);
}

// Activates a sheet from code, with neither OnChanging nor OnChange. A sheet of another control is
// ignored; null leaves no sheet active.
void TPageControl::SetActivePage(TTabSheet* Value)
{
  if (Value && Value->PageControl() != this)
    return;
  FActivePage = Value;
  for (TTabSheet* P : FPages)
    P->FVisible = P == Value;
  // With no widget yet the choice is only remembered in FActivePage; UpdateTabs applies it when
  // the tabs are built.
  if (QTabWidget* T = TabsOf(this); T && Value && Value->HandleAllocated()) {
    FSyncing = true;
    T->setCurrentWidget(Value->Widget());
    FSyncing = false;
  }
}

Integer TPageControl::ActivePageIndex() const { return FActivePage ? FActivePage->PageIndex() : -1; }

// An index outside the pages, -1 among them, clears the active page.
void TPageControl::SetActivePageIndex(Integer Value)
{
  SetActivePage(Value >= 0 && Value < PageCount() ? FPages[std::size_t(Value)] : nullptr);
}

// Goes round at the ends and, unlike SetActivePage, raises OnChange.
void TPageControl::SelectNextPage(bool GoForward)
{
  if (FPages.empty())
    return;
  const Integer N = PageCount();
  // Going back adds N - 1 rather than subtracting 1, which keeps the left side of % from going
  // negative: with 4 pages, from page 0, (0 + 3) % 4 = 3.
  const Integer I = (ActivePageIndex() + (GoForward ? 1 : N - 1)) % N;
  SetActivePageIndex(I);
  RaiseEvent(EventHoldsOf(this), OnChange, this);
}

void TPageControl::Loaded()
{
  TWinControl::Loaded();
  UpdateTabs();
}

// ---------------------------------------------------------------------------
// TProgressBar.

TProgressBar::TProgressBar(TComponent* AOwner) : TWinControl(AOwner)
{
  FWidth = 150;
  FHeight = 16;
}

QWidget* TProgressBar::CreateWidget(QWidget* ParentWidget) { return new QProgressBar(ParentWidget); }

void TProgressBar::InitializeWidget()
{
  TWinControl::InitializeWidget();
  static_cast<QProgressBar*>(Widget())->setTextVisible(false);
  Sync();
}

void TProgressBar::Sync()
{
  // The cast gives null until the widget exists; the setters then only store their values, and
  // InitializeWidget calls Sync to show them.
  if (auto* P = qobject_cast<QProgressBar*>(Widget())) {
    // The range goes before the value, because QProgressBar ignores a value outside its current
    // range.
    P->setRange(FMin, FMax);
    P->setValue(FPosition);
    P->setOrientation(FOrientation == pbHorizontal ? Qt::Horizontal : Qt::Vertical);
  }
}

void TProgressBar::Loaded()
{
  TWinControl::Loaded();
  // While loading, the setters store values unchecked, since Position may come before Max: 150 of
  // 200 would be cut to 100 if FMax were still 100. With everything read, the position is set
  // again and clamped.
  SetPosition(FPosition);
}

void TProgressBar::SetMin(Integer Value)
{
  FMin = Value;
  // A raised minimum pulls the position up with it; SetMax pulls it down in the same way.
  if (!ComponentState().Contains(csLoading))
    FPosition = std::max(FPosition, FMin);
  Sync();
}

void TProgressBar::SetMax(Integer Value)
{
  FMax = Value;
  if (!ComponentState().Contains(csLoading))
    FPosition = std::min(FPosition, FMax);
  Sync();
}

void TProgressBar::SetPosition(Integer Value)
{
  // std::clamp requires a lower bound no greater than the upper one, so with Min above Max the
  // upper bound becomes Min: Min 50 and Max 10 give position 50.
  FPosition = ComponentState().Contains(csLoading) ? Value : std::clamp(Value, FMin, std::max(FMin, FMax));
  Sync();
}

void TProgressBar::SetOrientation(TProgressBarOrientation Value)
{
  FOrientation = Value;
  Sync();
}

// ---------------------------------------------------------------------------
// TDateTimePicker.

namespace {

// The one date message that the shared refusals lack: a date outside the
// range the picker allows.
const QString DateOutOfRange = QStringLiteral("В поле \"%1\" дата должна быть от %3 до %4, а введено \"%2\".");

// The runs of digits of a shown value: its numeric elements.
struct TElementRun {
  // Start is the first digit's index and End the one just past the last digit, so End - Start is
  // the length.
  int Start;
  int End;
};

// "05.03.2024" gives {0,2}, {3,5} and {6,10}. NumericFields lists the fields of the format in the
// same order, so a run's index also names its field.
std::vector<TElementRun> DigitRuns(const QString& Text)
{
  std::vector<TElementRun> Runs;
  for (int I = 0; I < Text.size(); ++I) {
    if (!Text[I].isDigit())
      continue;
    int J = I;
    while (J < Text.size() && Text[J].isDigit())
      ++J;
    Runs.push_back({I, J});
    I = J;
  }
  return Runs;
}

// The element the caret at Pos is in (or just after), else the next one;
// -1 past them all.
int RunAt(const std::vector<TElementRun>& Runs, int Pos)
{
  // End counts as inside, so in "05.03.2024" a caret at 2, just after the day, still means the
  // day. Two runs have at least one other character between them, so a position fits only one.
  for (std::size_t I = 0; I < Runs.size(); ++I)
    if (Pos >= Runs[I].Start && Pos <= Runs[I].End)
      return int(I);
  for (std::size_t I = 0; I < Runs.size(); ++I)
    if (Runs[I].Start > Pos)
      return int(I);
  return -1;
}

// The numeric fields of a display format in their order ('d', 'M', 'y',
// 'H', 'm', 's'); a month or a weekday by name is no such field.
QString NumericFields(const QString& Format)
{
  // One letter per field, however often it is repeated: "dd.MM.yyyy" gives "dMy", "H:mm:ss" gives
  // "Hms", and "d MMMM yyyy" gives "dy", as the named month shows no digits.
  QString Fields;
  bool Quoted = false;
  for (int I = 0; I < Format.size();) {
    const QChar C = Format[I];
    // Text between apostrophes is literal, so letters in it are no fields.
    if (C == QLatin1Char('\'')) {
      Quoted = !Quoted;
      ++I;
      continue;
    }
    int J = I;
    while (J < Format.size() && Format[J] == C)
      ++J;
    // Three or more of 'd' or 'M' stand for a name and are left out. 'h' is stored as 'H', so Step
    // has a single case for hours.
    if (!Quoted && QStringLiteral("dMyHhms").contains(C) && !((C == QLatin1Char('M') || C == QLatin1Char('d')) && J - I >= 3))
      Fields += C == QLatin1Char('h') ? QLatin1Char('H') : C;
    I = J;
  }
  return Fields;
}

// What a user types between the elements: the first separator of the format.
QChar FormatSeparator(const QString& Format)
{
  // Spaces, letters and the apostrophes themselves are passed over, but quoted text is still
  // looked into: "d MMMM yyyy 'г.'" yields the '.' after the letter. A format with no separator
  // falls back to '.'.
  for (QChar C : Format)
    if (!C.isLetterOrNumber() && C != QLatin1Char('\'') && C != QLatin1Char(' '))
      return C;
  return QLatin1Char('.');
}

// The keys people press between the elements of a date: '.' (also where the
// Russian layout has it), ',' of the keypad or the Russian layout, '/', '-'
// and ':'.
bool IsSeparatorKey(QChar C)
{
  return C == QLatin1Char('.') || C == QLatin1Char(',') || C == QLatin1Char('/') || C == QLatin1Char('-') ||
         C == QLatin1Char(':');
}

// The month calendar the picker drops down: a date clicked (or chosen with
// Enter) becomes the picker's date, Escape closes it.
class TDateCalendarPopup : public QCalendarWidget {
public:
  explicit TDateCalendarPopup(std::function<void(QDate)> Chosen) : FChosen(std::move(Chosen))
  {
    setWindowFlags(Qt::Popup);
    // The popup has no parent to delete it; closing it, by a choice, Escape or a click outside, is
    // what frees it.
    setAttribute(Qt::WA_DeleteOnClose);
    setLocale(QLocale(QLocale::Russian, QLocale::Russia));
    setFirstDayOfWeek(Qt::Monday);
    setGridVisible(true);
    connect(this, &QCalendarWidget::clicked, this, [this](QDate D) { Choose(D); });
    connect(this, &QCalendarWidget::activated, this, [this](QDate D) { Choose(D); });
  }

protected:
  void keyPressEvent(QKeyEvent* E) override
  {
    if (E->key() == Qt::Key_Escape) {
      close();
      return;
    }
    QCalendarWidget::keyPressEvent(E);
  }

private:
  void Choose(QDate D)
  {
    // Closed before the callback, whose OnChange may open windows of its own. Deletion on close is
    // deferred to the event loop, so FChosen is still there to call.
    close();
    FChosen(D);
  }
  std::function<void(QDate)> FChosen;
};

} // namespace

// The picker's box: a line edit that takes a date typed whole, with a button
// that drops the month calendar down.
class TDatePickerBox : public QLineEdit {
public:
  TDatePickerBox(TDateTimePicker* Picker, QWidget* Parent) : QLineEdit(Parent), FPicker(Picker)
  {
    FButton = new QToolButton(this);
    FButton->setArrowType(Qt::DownArrow);
    FButton->setCursor(Qt::ArrowCursor);
    // A click on the button must not take the focus from the box, or the box would be left and its
    // text read as on any exit.
    FButton->setFocusPolicy(Qt::NoFocus);
    FButton->setAutoRaise(true);
    FButton->hide();
    // DropDown reads the typed text first and may throw; the exception must not travel through
    // Qt's signal code.
    connect(FButton, &QToolButton::clicked, this, [this] { RunReportingErrors(FPicker, [this] { DropDown(); }); });
    // Edited any other way (Backspace, Delete, the context menu), the text
    // is read as typed too.
    connect(this, &QLineEdit::textEdited, this, [this] { FPicker->FTyped = true; });
  }

  void ShowButton(bool Shown)
  {
    // Visibility first: Place looks at it to decide how much room to keep for the button.
    FButton->setVisible(Shown);
    Place();
  }

  void DropDown()
  {
    // The calendar should open on what the user has typed. A text that can't be read throws here,
    // and no calendar opens.
    FPicker->ReadTyped();
    // The popup is not a child of the box, so the box may be destroyed while the calendar is open;
    // the guarded pointer turns null then and the choice is dropped.
    const QPointer<TDatePickerBox> Self(this);
    auto* Popup = new TDateCalendarPopup([Self](QDate D) {
      if (!Self)
        return;
      TDateTimePicker* P = Self->FPicker;
      // The calendar gives a date only; the time of day already held is kept, so a value with .75
      // stays at 18:00 on the new day.
      const double Time = P->FDateTime.Val - std::floor(P->FDateTime.Val);
      RunReportingErrors(P, [P, D, Time] {
        P->SetValue(TDateTime(std::floor(FromQDateTime(QDateTime(D, QTime(0, 0))).Val) + Time));
      });
    });
    Popup->setDateRange(ToQDateTime(FPicker->FMinDate).date(), ToQDateTime(FPicker->FMaxDate).date());
    Popup->setSelectedDate(ToQDateTime(FPicker->FDateTime).date());
    Popup->adjustSize();
    Popup->move(mapToGlobal(QPoint(0, height())));
    Popup->show();
  }

protected:
  void resizeEvent(QResizeEvent* E) override
  {
    QLineEdit::resizeEvent(E);
    Place();
  }

  void keyPressEvent(QKeyEvent* E) override
  {
    // Shift and the keypad flag are left out, so digits from the numeric keypad count as plain
    // keys below.
    const Qt::KeyboardModifiers Mods = E->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    switch (E->key()) {
    case Qt::Key_Down:
      if (Mods & Qt::AltModifier) {
        // isHidden tells whether the button itself was hidden by ShowButton, whatever the state of
        // the windows around it. With no button the key is taken without effect.
        if (!FButton->isHidden())
          DropDown();
        return;
      }
      Step(-1);
      return;
    case Qt::Key_Up:
      Step(1);
      return;
    case Qt::Key_F4:
      if (!FButton->isHidden())
        DropDown();
      return;
    case Qt::Key_Escape:
      // The first Escape restores the held value; with nothing typed the key goes on to QLineEdit.
      if (FPicker->FTyped) {
        FPicker->Sync();   // what was typed is abandoned
        selectAll();
        return;
      }
      break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // The text is read before Enter moves on: the event is then ignored, so it passes to the
      // parent with the picker's value already up to date.
      FPicker->ReadTyped();
      E->ignore();
      return;
    default:
      break;
    }
    // A paste over the shown value starts like a typed digit: the old text goes from the caret's
    // element on, and the pasted text is added to what is left.
    if (E->matches(QKeySequence::Paste)) {
      if (!FPicker->FTyped)
        BeginTyping();
      QLineEdit::keyPressEvent(E);
      FPicker->FTyped = true;
      return;
    }
    const QString T = E->text();
    // Only unmodified printable characters are handled here; Ctrl combinations, Backspace, Delete
    // and cursor keys fall through to QLineEdit.
    if (Mods == Qt::NoModifier && T.size() == 1 && T[0].isPrint()) {
      const QChar C = T[0];
      if (C.isDigit()) {
        if (!FPicker->FTyped)
          BeginTyping();
        insert(QString(PlainDigit(C)));
        FPicker->FTyped = true;
      } else if (IsSeparatorKey(C)) {
        // Whichever separator key is pressed, the one of the format goes in: ',' becomes '.' in
        // "dd.MM.yyyy" and ':' in "H:mm:ss". Over a value not being edited it moves to the next
        // element instead.
        if (FPicker->FTyped)
          insert(QString(FormatSeparator(FPicker->DisplayFormat())));
        else
          NextElement();
      } else {
        MessageBeep(0);   // no letters in a date
      }
      return;
    }
    QLineEdit::keyPressEvent(E);
  }

private:
  // The start of a selection counts as the caret, as after setSelection the cursor stands at its
  // end. With the whole text selected this means the first element.
  int Caret() const { return hasSelectedText() ? selectionStart() : cursorPosition(); }

  // The first key typed over the shown value replaces it from the element
  // the caret is in: nothing of the old element or of those after it is
  // kept, so the text reads as the user typed it.
  void BeginTyping()
  {
    const QString Shown = text();
    const int Pos = Caret();
    const auto Runs = DigitRuns(Shown);
    const int I = RunAt(Runs, Pos);
    QString Kept;
    // The cut is made only when fields and digit runs match one to one; otherwise the text starts
    // empty. In "05.03.2024" with the caret in the month "05." is kept, so typing 7 gives "05.7";
    // with all selected nothing is kept.
    if (NumericFields(FPicker->DisplayFormat()).size() == int(Runs.size()))
      Kept = I < 0 ? Shown.left(Pos) : Shown.left(Runs[std::size_t(I)].Start);
    setText(Kept);
    setCursorPosition(int(Kept.size()));
    // setText does not raise textEdited, so the mark is set by hand. Until Sync clears it, further
    // keys add to the text rather than start it anew.
    FPicker->FTyped = true;
  }

  // A separator over the shown value goes to the next element.
  void NextElement()
  {
    const auto Runs = DigitRuns(text());
    const int I = RunAt(Runs, Caret());
    // On the last element, or with no digits at or after the caret, the selection stays where it
    // is.
    if (I >= 0 && std::size_t(I) + 1 < Runs.size())
      setSelection(Runs[std::size_t(I) + 1].Start, Runs[std::size_t(I) + 1].End - Runs[std::size_t(I) + 1].Start);
  }

  // Up and Down step the element the caret is in.
  void Step(int Delta)
  {
    // A step starts from what was typed. Reading may rewrite the text through Sync, so the digit
    // runs and the caret are taken after it.
    FPicker->ReadTyped();
    const QString Fields = NumericFields(FPicker->DisplayFormat());
    const auto Runs = DigitRuns(text());
    int I = RunAt(Runs, Caret());
    // A caret past the last digit, as behind the "г." of the long date, takes the last element.
    if (I < 0)
      I = int(Runs.size()) - 1;
    // Leaves when the text has no digits or shows more runs than the format has fields, which also
    // keeps Fields[I] in bounds.
    if (I < 0 || I >= int(Fields.size()))
      return;
    const QDateTime Old = ToQDateTime(FPicker->FDateTime);
    QDateTime New = Old;
    switch (Fields[I].unicode()) {
    case u'd': New = Old.addDays(Delta); break;
    // Qt shortens the day where the new month or year lacks it: 31 January plus one month is the
    // last day of February.
    case u'M': New = Old.addMonths(Delta); break;
    case u'y': New = Old.addYears(Delta); break;
    // Time fields change the time alone and go round midnight: 23:30 plus an hour is 00:30 of the
    // same date.
    case u'H': New = QDateTime(Old.date(), Old.time().addSecs(3600 * Delta)); break;
    case u'm': New = QDateTime(Old.date(), Old.time().addSecs(60 * Delta)); break;
    default: New = QDateTime(Old.date(), Old.time().addSecs(Delta)); break;
    }
    const TDateTime Value = FromQDateTime(New);
    // Only whole days are compared, so a time of day on the last allowed date does not count as
    // past it.
    if (std::floor(Value.Val) < FPicker->FMinDate.Val || std::floor(Value.Val) > FPicker->FMaxDate.Val) {
      MessageBeep(0);
      return;
    }
    FPicker->SetValue(Value);
    // The runs are found afresh, since the new text may be of another length: 9 to 10 in a "d"
    // field moves what follows.
    const auto Shown = DigitRuns(text());
    if (std::size_t(I) < Shown.size())
      setSelection(Shown[std::size_t(I)].Start, Shown[std::size_t(I)].End - Shown[std::size_t(I)].Start);
  }

  void Place()
  {
    // The button is a square fitted to the height, at least 12 wide: a box 186 by 21 gives 17, set
    // at x = 167. The same width becomes the right text margin, so text does not run under it;
    // without a button the margin is 0.
    const int W = !FButton->isHidden() ? std::max(height() - 4, 12) : 0;
    if (W > 0)
      FButton->setGeometry(width() - W - 2, 2, W, height() - 4);
    setTextMargins(0, 0, W, 0);
  }

  TDateTimePicker* FPicker;
  QToolButton* FButton = nullptr;
};

TDateTimePicker::~TDateTimePicker() { DestroyHandle(); }

TDateTimePicker::TDateTimePicker(TComponent* AOwner) : TWinControl(AOwner)
{
  FWidth = 186;
  FHeight = 21;
  FTabStop = true;
  FParentColor = false;
  FColor = clWindow;
  FDateTime = FromQDateTime(QDateTime::currentDateTime());
  FMinDate = TDate(-53690);   // 1753-01-01, as the original's control allows
  FMaxDate = TDate(2958465);
}

// The format in Qt's letters: the one set by the user of the class if there is one, else a fixed
// one by kind and date format.
String TDateTimePicker::DisplayFormat() const
{
  if (!FFormat.isEmpty()) {
    String F = FFormat;
    // The order matters: 'm' for months becomes 'M' first, and only then "nn" for minutes becomes
    // "mm"; the other way round the minutes would turn into months. "dd.mm.yyyy hh:nn" gives
    // "dd.MM.yyyy hh:mm".
    return F.replace(QLatin1Char('m'), QLatin1Char('M')).replace(QLatin1String("nn"), QLatin1String("mm"));
  }
  if (FKind == dtkTime)
    return QStringLiteral("H:mm:ss");
  return FDateFormat == dfLong ? QStringLiteral("d MMMM yyyy 'г.'") : QStringLiteral("dd.MM.yyyy");
}

QWidget* TDateTimePicker::CreateWidget(QWidget* ParentWidget)
{
  auto* E = new TDatePickerBox(this, ParentWidget);
  E->setLocale(QLocale(QLocale::Russian, QLocale::Russia));
  return E;
}

void TDateTimePicker::InitializeWidget()
{
  TWinControl::InitializeWidget();
  Sync();
  FWidgetState->Link->Watch(Widget());
}

// Shows the value; what was typed and not read is dropped.
void TDateTimePicker::Sync()
{
  // Cleared even without a widget, so the held value counts as the current one from here on.
  FTyped = false;
  auto* E = dynamic_cast<TDatePickerBox*>(Widget());
  if (!E)
    return;
  E->ShowButton(FKind == dtkDate && FDateMode == dmComboBox);
  E->setText(QLocale(QLocale::Russian, QLocale::Russia).toString(ToQDateTime(FDateTime), DisplayFormat()));
}

// The path for changes made by the user, from the calendar, the arrow keys or typed text; it
// raises OnChange, which SetDateTime does not.
void TDateTimePicker::SetValue(TDateTime Value)
{
  const bool Changed = Value.Val != FDateTime.Val;
  FDateTime = Value;
  // Shown even when the value is unchanged, so a date typed in another form takes on the display
  // format.
  Sync();
  if (Changed)
    Change();
}

// Turns a refusal of ReadTypedText into an exception. FTyped stays set then, so the text remains
// in the box and the next read tries it again.
void TDateTimePicker::ReadTyped()
{
  const String Why = ReadTypedText();
  if (Why.isEmpty())
    return;
  // The user stays in the box to mend the text or to press Escape.
  if (Showing() && CanFocus() && !Focused())
    SetFocus();
  throw EConvertError(Why);
}

// Reads the typed text into the value and returns the reason for a refusal, empty when it was
// taken or there was nothing to read. It reports by its result so CM_EXIT can put the message off.
String TDateTimePicker::ReadTypedText()
{
  auto* E = dynamic_cast<TDatePickerBox*>(Widget());
  if (!FTyped || !E)
    return String();
  const String Text = E->text();
  TDateTime Value;
  if (!TextToDateTime(Text, FKind == dtkTime ? tdkTime : tdkDate, Value))
    return TextRefusalMessage(FKind == dtkTime ? trNotATime : trNotADate, BoxName(), Text);
  if (FKind == dtkDate && (Value.Val < FMinDate.Val || Value.Val > FMaxDate.Val)) {
    const QLocale Ru(QLocale::Russian, QLocale::Russia);
    // The four texts go in by a single arg call, which replaces them in one pass: a "%3" typed by
    // the user is shown as it is and not filled in.
    return DateOutOfRange.arg(BoxName(), Text, Ru.toString(ToQDateTime(FMinDate).date(), QStringLiteral("dd.MM.yyyy")),
                              Ru.toString(ToQDateTime(FMaxDate).date(), QStringLiteral("dd.MM.yyyy")));
  }
  const double Days = std::floor(FDateTime.Val);
  const double Time = FDateTime.Val - Days;
  // The half of the value that the box does not show is kept: 45000.75 with 12:00 typed into a
  // time box becomes 45000.5.
  SetValue(FKind == dtkDate ? TDateTime(Value.Val + Time) : TDateTime(Days + Value.Val));
  return String();
}

// The name of the box for messages, taken from the form: the label bound to it, else the label to
// its left, with the group's caption for short names, else a general word.
String TDateTimePicker::BoxName() const
{
  // Strips the accelerator mark and trailing colons: "&Дата с:" becomes "Дата с".
  const auto Plain = [](String S) {
    S.remove(QLatin1Char('&'));
    S = S.trimmed();
    while (S.endsWith(QLatin1Char(':')))
      S.chop(1);
    return S.trimmed();
  };
  TWinControl* P = Parent();
  TLabel* Best = nullptr;
  for (Integer I = 0; P && I < P->ControlCount(); ++I) {
    auto* L = dynamic_cast<TLabel*>(P->Controls(I));
    if (!L || !L->Visible())
      continue;
    // A label bound to this box settles the matter and overrides any neighbour found earlier.
    if (L->FocusControl() == this) {
      Best = L;
      break;
    }
    // Else the nearest label before the box on its line.
    const Integer Mid = L->Top() + L->Height() / 2;
    // The label's middle must lie within the box's height and its right edge no more than 2 pixels
    // past the box's left. A box at top 100, height 21, takes a label at top 104, height 13, whose
    // middle is 110. Of several, the rightmost is nearest.
    if (Mid >= Top() && Mid <= Top() + Height() && L->Left() + L->Width() <= Left() + 2 &&
        (!Best || L->Left() > Best->Left()))
      Best = L;
  }
  String Name = Best ? Plain(Best->Caption()) : String();
  // "с" and "по" name a box together with their group: "Период отбора по".
  if (Name.size() <= 2 && dynamic_cast<TCustomGroupBox*>(P) && !Plain(P->Caption()).isEmpty())
    Name = Name.isEmpty() ? Plain(P->Caption()) : Plain(P->Caption()) + QLatin1Char(' ') + Name;
  if (Name.isEmpty())
    Name = FKind == dtkTime ? QStringLiteral("Время") : QStringLiteral("Дата");
  return Name;
}

void TDateTimePicker::Change()
{
  RaiseEvent(EventHoldsOf(this), OnChange, this);
}

void TDateTimePicker::SetDateTime(TDateTime Value)
{
  // Set from code: any text typed and not yet read is dropped by Sync, and no OnChange is raised.
  FDateTime = Value;
  Sync();
}

// The value asked for is the one the box shows: a text typed and not yet
// read is read first.
TDateTime TDateTimePicker::DateTime() const
{
  // So a getter may change the value, raise OnChange, or throw EConvertError when the text can't
  // be read. Date and Time come through here too; code that must avoid this uses FDateTime.
  const_cast<TDateTimePicker*>(this)->ReadTyped();
  return FDateTime;
}

TDate TDateTimePicker::Date() const { return TDate(std::floor(DateTime().Val)); }
// Only the day is replaced and the time of day stays; SetTime does the reverse. Both take the held
// FDateTime, so a half-typed text can't make them throw.
void TDateTimePicker::SetDate(TDate Value) { SetDateTime(TDateTime(std::floor(Value.Val) + (FDateTime.Val - std::floor(FDateTime.Val)))); }
TTime TDateTimePicker::Time() const
{
  const TDateTime V = DateTime();
  return TTime(V.Val - std::floor(V.Val));
}
void TDateTimePicker::SetTime(TTime Value) { SetDateTime(TDateTime(std::floor(FDateTime.Val) + (Value.Val - std::floor(Value.Val)))); }

void TDateTimePicker::SetKind(TDateTimeKind Value)
{
  FKind = Value;
  Sync();
}

void TDateTimePicker::SetDateFormat(TDTDateFormat Value)
{
  FDateFormat = Value;
  Sync();
}

void TDateTimePicker::SetFormat(const String& Value)
{
  FFormat = Value;
  Sync();
}

// Asks for arrows and characters, so that dialog navigation leaves Up and Down to the box, where
// they step the value.
void TDateTimePicker::WMGetDlgCode(TMessage& M) { M.Result = DLGC_WANTARROWS | DLGC_WANTCHARS; }

void TDateTimePicker::DoEnter()
{
  // With everything selected the caret counts as 0, so the first digit typed replaces the whole
  // value.
  if (auto* E = dynamic_cast<TDatePickerBox*>(Widget()))
    E->selectAll();
  inherited::DoEnter();
}

void TDateTimePicker::Dispatch(TMessage& M)
{
  switch (M.Msg) {
  case CM_EXIT:
    // A date is read as the box is left, before the click that left it
    // lands (its OnChange may move the focus on). A refusal waits until
    // the focus has moved, then brings the user back.
    if (FTyped && !ReadTypedText().isEmpty())
      PostMessageOnce(this, CM_DATEREVALIDATE);
    // Passed on after the text was read, so exit handlers find the new value.
    inherited::Dispatch(M);
    break;
  case CM_DATEREVALIDATE:
    // By the time the message comes, the text may have been read or the user may be back in the
    // box; then there is nothing to do. Otherwise ReadTyped returns the focus and throws the
    // refusal.
    if (FTyped && !Focused()) {
      if (Showing())
        ReadTyped();
      else
        Sync();   // the dialog went away without asking for the value
    }
    break;
  case CM_WANTSPECIALKEY:
    // Escape abandons what was typed before it cancels the dialog.
    if (M.WParam == VK_ESCAPE && FTyped)
      M.Result = 1;
    else
      inherited::Dispatch(M);
    break;
  default:
    inherited::Dispatch(M);
    break;
  }
}

// ---------------------------------------------------------------------------
// Status bar.

TStatusPanel::TStatusPanel(TCollection* Collection) : TCollectionItem(Collection) {}

void TStatusPanel::SetText(const String& Value)
{
  FText = Value;
  Changed(false);
}

void TStatusPanel::SetWidth(Integer Value)
{
  FWidth = Value;
  // True here and false in the other setters: a new width also shifts the panels to the right of
  // this one.
  Changed(true);
}

void TStatusPanel::SetAlignment(TAlignment Value)
{
  FAlignment = Value;
  Changed(false);
}

void TStatusPanel::SetBevel(TBevelCut Value)
{
  FBevel = Value;
  Changed(false);
}

TStatusPanels::TStatusPanels(TStatusBar* AStatusBar) : TCollection(TStatusPanel::StaticClass()), FStatusBar(AStatusBar) {}

// Whichever panel changed, the whole bar is repainted. FStatusBar owns this collection through a
// unique_ptr, so the pointer holds for the collection's life.
void TStatusPanels::Update(TCollectionItem*) { FStatusBar->Invalidate(); }
TPersistent* TStatusPanels::GetOwner() const { return FStatusBar; }

TStatusBar::TStatusBar(TComponent* AOwner) : TCustomControl(AOwner), FPanels(std::make_unique<TStatusPanels>(this))
{
  FHeight = 19;
  FWidth = 200;
  FAlign = alBottom;
  FAnchors = {akLeft, akRight, akBottom};
  FParentColor = false;
  FColor = clBtnFace;
}

TStatusBar::~TStatusBar() { DestroyHandle(); }

void TStatusBar::SetSimplePanel(bool Value)
{
  FSimplePanel = Value;
  Invalidate();
}

void TStatusBar::SetSimpleText(const String& Value)
{
  FSimpleText = Value;
  Invalidate();
}

void TStatusBar::Paint()
{
  TCanvas* C = Canvas();
  C->Brush()->SetColor(FColor);
  C->FillRect(ClientRect());
  C->SetFont(FFont.get());
  // Draws one panel: frame, then text. The rectangle is taken by value, so the caller's stays as
  // it was.
  auto DrawPanel = [C](TRect R, const String& Text, TAlignment Align, TBevelCut Bevel) {
    // Dark upper and light lower edges look sunken; any bevel other than bvNone and bvLowered gets
    // the colours swapped and looks raised.
    if (Bevel != bvNone)
      Frame3D(C, R, Bevel == bvLowered ? clBtnShadow : clBtnHighlight, Bevel == bvLowered ? clBtnHighlight : clBtnShadow, 1);
    // A clear brush keeps the text from painting a background of its own; the solid style is put
    // back for the next panel.
    C->Brush()->SetStyle(bsClear);
    String T = Text;
    TTextFormat F = {tfSingleLine, tfVerticalCenter, tfEndEllipsis};
    if (Align == taCenter)
      F << tfCenter;
    else if (Align == taRightJustify)
      F << tfRight;
    R.Inflate(-2, 0);
    C->TextRect(R, T, F);
    C->Brush()->SetStyle(bsSolid);
  };
  const TRect All = ClientRect();
  // A bar without panels shows its simple text, even with SimplePanel off.
  if (FSimplePanel || FPanels->Count() == 0) {
    DrawPanel(TRect(All.Left, All.Top + 2, All.Right, All.Bottom), FSimpleText, taLeftJustify, bvNone);
    return;
  }
  Integer X = 0;
  for (Integer I = 0; I < FPanels->Count(); ++I) {
    TStatusPanel* P = FPanels->Items(I);
    const bool Last = I == FPanels->Count() - 1;
    // The last panel ignores its own width and takes the rest of the bar: at a width of 200 with
    // panels of 50 and 80, the second is drawn from 50 to 198, 2 pixels being left as a gap after
    // each panel.
    const Integer W = Last ? std::max(0, All.Right - X) : P->Width();
    DrawPanel(TRect(X, All.Top + 2, X + W - 2, All.Bottom), P->Text(), P->Alignment(), P->Bevel());
    X += W;
  }
}

// ---------------------------------------------------------------------------
// TUpDown.

TUpDown::TUpDown(TComponent* AOwner) : TWinControl(AOwner)
{
  FWidth = 17;
  FHeight = 21;
  FTabStop = false;
}

TUpDown::~TUpDown()
{
  // Withdraws the free notification, so the associate does not later notify an object that is
  // gone.
  SetAssociate(nullptr);
  DestroyHandle();
}

QWidget* TUpDown::CreateWidget(QWidget* ParentWidget)
{
  auto* Box = new QWidget(ParentWidget);
  auto* Layout = FOrientation == udVertical ? static_cast<QBoxLayout*>(new QVBoxLayout(Box))
                                            : static_cast<QBoxLayout*>(new QHBoxLayout(Box));
  Layout->setContentsMargins(0, 0, 0, 0);
  Layout->setSpacing(0);
  // The next arrow is the upper (right) one.
  const bool Vertical = FOrientation == udVertical;
  // The layout fills from the top or from the left, so the vertical form starts with the next
  // arrow and the horizontal one with the previous.
  for (const TUDBtnType Button : Vertical ? std::array{btNext, btPrev} : std::array{btPrev, btNext}) {
    auto* Arrow = new QToolButton(Box);
    Arrow->setObjectName(Button == btNext ? QStringLiteral("next") : QStringLiteral("prev"));
    Arrow->setArrowType(Button == btNext ? (Vertical ? Qt::UpArrow : Qt::RightArrow) : (Vertical ? Qt::DownArrow : Qt::LeftArrow));
    // An arrow held down keeps sending clicked, so the value runs on until it is released.
    Arrow->setAutoRepeat(true);
    // The focus stays where it is, usually in the associated edit, while the arrows are used.
    Arrow->setFocusPolicy(Qt::NoFocus);
    Arrow->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    QObject::connect(Arrow, &QToolButton::clicked, Arrow, [this, Button] {
      // Event handlers run inside Click may throw; the exception is reported here and does not
      // pass through Qt's signal code.
      try {
        Click(Button);
      } catch (...) {
        Application->HandleException(this);
      }
    });
    Layout->addWidget(Arrow);
  }
  return Box;
}

void TUpDown::InitializeWidget() { TWinControl::InitializeWidget(); }

void TUpDown::SetOrientation(TUDOrientation Value)
{
  if (Value == FOrientation)
    return;
  FOrientation = Value;
  // The arrows are laid out for one orientation in CreateWidget, so a live widget has to be made
  // again.
  if (HandleAllocated())
    RecreateWnd();
}

void TUpDown::Notification(TComponent* AComponent, TOperation Operation)
{
  TWinControl::Notification(AComponent, Operation);
  // The associate is being destroyed: the pointer is dropped without touching it.
  if (Operation == opRemove && AComponent == FAssociate)
    FAssociate = nullptr;
}

// Binds the arrows to a control, takes their width out of it, sets them beside it and writes the
// position into its text.
void TUpDown::SetAssociate(TWinControl* Value)
{
  if (Value == FAssociate)
    return;
  if (FAssociate)
    FAssociate->RemoveFreeNotification(this);
  FAssociate = Value;
  if (!Value)
    return;
  Value->FreeNotification(this);
  // While loading, the bounds come from the stored form, where the associate is already narrowed;
  // doing it again would shrink it once more.
  if (!(ComponentState().Contains(csLoading))) {
    SetParent(Value->Parent());
    Value->SetWidth(std::max(0, Value->Width() - Width()));
    // Computed from the narrowed width, before any shift. An edit at 10, 100 wide, with 17-pixel
    // arrows shrinks to 83: on the right they go to 93; on the left they take 10 and the edit
    // moves to 27.
    const Integer Left = FAlignButton == udRight ? Value->Left() + Value->Width() : Value->Left();
    if (FAlignButton == udLeft)
      Value->SetLeft(Value->Left() + Width());
    SetBounds(Left, Value->Top(), Width(), Value->Height());
  }
  UpdateAssociate();
}

void TUpDown::Loaded()
{
  TWinControl::Loaded();
  // Clamps the stored position, now that Min and Max are both known, and writes it into the
  // associate.
  SetPosition(FPosition);
}

void TUpDown::SetMin(SmallInt Value)
{
  FMin = Value;
  if (!ComponentState().Contains(csLoading))
    FPosition = std::clamp(FPosition, std::min(FMin, FMax), std::max(FMin, FMax));
}

void TUpDown::SetMax(SmallInt Value)
{
  FMax = Value;
  if (!ComponentState().Contains(csLoading))
    FPosition = std::clamp(FPosition, std::min(FMin, FMax), std::max(FMin, FMax));
}

void TUpDown::SetThousands(bool Value)
{
  FThousands = Value;
  UpdateAssociate();
}

// The digits are grouped without the sign, so the minus does not count as one: -1500 gives "1500",
// a separator at index 1, then the minus. Widening to Integer first lets -32768 be negated.
String TUpDown::PositionText(SmallInt Value) const
{
  String Digits = String::number(std::abs(Integer(Value)));
  if (FThousands)
    for (qsizetype I = Digits.size() - 3; I > 0; I -= 3)
      Digits.insert(I, QLocale::system().groupSeparator());
  return Value < 0 ? QLatin1Char('-') + Digits : Digits;
}

// The associate's text is the live value, as the user may have typed into it. Separators and
// spaces are removed before parsing; a text that is no whole number gives the last stored
// position, and a number out of range the nearest bound.
SmallInt TUpDown::Position() const
{
  if (!FAssociate)
    return FPosition;
  String Text = FAssociate->Text();
  Text.remove(QLocale::system().groupSeparator()).remove(QLatin1Char(' ')).remove(QChar(0x00A0));
  bool Ok = false;
  const Integer Value = Text.toInt(&Ok);
  if (!Ok)
    return FPosition;
  return SmallInt(std::clamp(Value, Integer(std::min(FMin, FMax)), Integer(std::max(FMin, FMax))));
}

void TUpDown::SetPosition(SmallInt Value)
{
  FPosition = ComponentState().Contains(csLoading) ? Value : std::clamp(Value, std::min(FMin, FMax), std::max(FMin, FMax));
  UpdateAssociate();
}

void TUpDown::UpdateAssociate()
{
  if (FAssociate)
    FAssociate->SetText(PositionText(FPosition));
}

// OnChanging may refuse the step; then the value is moved, written into the associate, and OnClick
// told, so its handler sees the new position.
void TUpDown::Click(TUDBtnType Button)
{
  bool Allow = true;
  if (!RaiseEvent(EventHoldsOf(this), OnChanging, this, Allow) || !Allow)
    return;
  const Integer Low = std::min(FMin, FMax), High = std::max(FMin, FMax);
  // Min above Max turns the arrows round.
  const Integer Step = (Button == btNext) == (FMin <= FMax) ? FIncrement : -FIncrement;
  // Steps from what the associate shows, in Integer, so going past the ends of SmallInt is caught
  // by the bounds below and does not overflow.
  Integer Next = Integer(Position()) + Step;
  if (Next > High)
    Next = FWrap ? Low : High;
  else if (Next < Low)
    Next = FWrap ? High : Low;
  SetPosition(SmallInt(Next));
  RaiseEvent(EventHoldsOf(this), OnClick, this, Button);
}

// Registers the controls here with their properties and events. The enums registered here come
// before the classes whose properties use them.
void RegisterComCtrlsClasses()
{
  RegisterRichEditClasses();
  RegisterEnum<TUDAlignButton>("TUDAlignButton", {"udLeft", "udRight"});
  RegisterEnum<TUDOrientation>("TUDOrientation", {"udHorizontal", "udVertical"});
  RegisterClassInfo<TUpDown, TWinControl>("TUpDown")
    .Property("AlignButton", &TUpDown::AlignButton, &TUpDown::SetAlignButton, udRight)
    .Property("ArrowKeys", &TUpDown::ArrowKeys, &TUpDown::SetArrowKeys, true)
    .Property("Min", &TUpDown::Min, &TUpDown::SetMin, SmallInt(0))
    .Property("Max", &TUpDown::Max, &TUpDown::SetMax, SmallInt(100))
    .Property("Increment", &TUpDown::Increment, &TUpDown::SetIncrement, 1)
    .Property("Position", &TUpDown::Position, &TUpDown::SetPosition, SmallInt(0))
    .Property("Thousands", &TUpDown::Thousands, &TUpDown::SetThousands, true)
    .Property("Wrap", &TUpDown::Wrap, &TUpDown::SetWrap, false)
    .Property("Orientation", &TUpDown::Orientation, &TUpDown::SetOrientation, udVertical)
    .Property("Associate", &TUpDown::Associate, &TUpDown::SetAssociate)
    .Event("OnClick", &TUpDown::OnClick)
    .Event("OnChanging", &TUpDown::OnChanging);
  RegisterEnum<TProgressBarOrientation>("TProgressBarOrientation", {"pbHorizontal", "pbVertical"});
  RegisterEnum<TDateTimeKind>("TDateTimeKind", {"dtkDate", "dtkTime"});
  RegisterEnum<TDTDateFormat>("TDTDateFormat", {"dfShort", "dfLong"});
  RegisterEnum<TDTDateMode>("TDTDateMode", {"dmComboBox", "dmUpDown"});
  RegisterEnum<TStatusPanelStyle>("TStatusPanelStyle", {"psText", "psOwnerDraw"});
  RegisterClassInfo<TTabSheet, TWinControl>("TTabSheet")
    .Property("Caption", &TTabSheet::Caption, &TTabSheet::SetCaption)
    .Property("ImageIndex", &TTabSheet::ImageIndex, &TTabSheet::SetImageIndex, -1)
    .Property("TabVisible", &TTabSheet::TabVisible, &TTabSheet::SetTabVisible, true)
    .Property("PageIndex", &TTabSheet::PageIndex, &TTabSheet::SetPageIndex).Stored(false);
  RegisterClassInfo<TPageControl, TWinControl>("TPageControl")
    .Property("ActivePage", &TPageControl::ActivePage, &TPageControl::SetActivePage)
    .Property("TabStop", &TPageControl::TabStop, &TPageControl::SetTabStop, true)
    .Event("OnChange", &TPageControl::OnChange)
    .Event("OnChanging", &TPageControl::OnChanging);
  RegisterClassInfo<TProgressBar, TWinControl>("TProgressBar")
    .Property("Max", &TProgressBar::Max, &TProgressBar::SetMax, 100)
    .Property("Min", &TProgressBar::Min, &TProgressBar::SetMin, 0)
    .Property("Orientation", &TProgressBar::Orientation, &TProgressBar::SetOrientation, pbHorizontal)
    .Property("Position", &TProgressBar::Position, &TProgressBar::SetPosition, 0)
    .Property("Smooth", &TProgressBar::Smooth, &TProgressBar::SetSmooth, false)
    .Property("Step", &TProgressBar::Step, &TProgressBar::SetStep, 10);
  // Date and Time are two properties over one FDateTime; each setter leaves the other's half
  // alone, so they can be set in either order.
  RegisterClassInfo<TDateTimePicker, TWinControl>("TDateTimePicker")
    .Property("Checked", &TDateTimePicker::Checked, &TDateTimePicker::SetChecked, true)
    .Property("Date", &TDateTimePicker::Date, &TDateTimePicker::SetDate)
    .Property("DateFormat", &TDateTimePicker::DateFormat, &TDateTimePicker::SetDateFormat, dfShort)
    .Property("DateMode", &TDateTimePicker::DateMode, &TDateTimePicker::SetDateMode, dmComboBox)
    .Property("Format", &TDateTimePicker::Format, &TDateTimePicker::SetFormat)
    .Property("Kind", &TDateTimePicker::Kind, &TDateTimePicker::SetKind, dtkDate)
    .Property("MaxDate", &TDateTimePicker::MaxDate, &TDateTimePicker::SetMaxDate)
    .Property("MinDate", &TDateTimePicker::MinDate, &TDateTimePicker::SetMinDate)
    .Property("ShowCheckbox", &TDateTimePicker::ShowCheckbox, &TDateTimePicker::SetShowCheckbox, false)
    .Property("TabStop", &TDateTimePicker::TabStop, &TDateTimePicker::SetTabStop, true)
    .Property("Time", &TDateTimePicker::Time, &TDateTimePicker::SetTime)
    .Event("OnChange", &TDateTimePicker::OnChange);
  RegisterClassInfo<TStatusPanel, TCollectionItem>("TStatusPanel")
    .Property("Alignment", &TStatusPanel::Alignment, &TStatusPanel::SetAlignment, taLeftJustify)
    .Property("Bevel", &TStatusPanel::Bevel, &TStatusPanel::SetBevel, bvLowered)
    .Property("Style", &TStatusPanel::Style, &TStatusPanel::SetStyle, psText)
    .Property("Text", &TStatusPanel::Text, &TStatusPanel::SetText)
    .Property("Width", &TStatusPanel::Width, &TStatusPanel::SetWidth);
  RegisterClassInfo<TStatusPanels, TCollection>("TStatusPanels");
  RegisterClassInfo<TStatusBar, TCustomControl>("TStatusBar")
    .Property("Panels", &TStatusBar::Panels, &TStatusBar::SetPanels)
    .Property("SimplePanel", &TStatusBar::SimplePanel, &TStatusBar::SetSimplePanel, false)
    .Property("SimpleText", &TStatusBar::SimpleText, &TStatusBar::SetSimpleText)
    .Property("SizeGrip", &TStatusBar::SizeGrip, &TStatusBar::SetSizeGrip, true);
}
