// CalculatorEh.cpp: the pocket calculator and its drop-down form.
#include "gridlib/editors/CalculatorEh.h"

#include "gridlib/foundation/GridsEh.h"
#include "gridlib/foundation/TextValuesEh.h"
#include "platform/gui/Clipbrd.h"
#include "platform/gui/Windows.h"
#include "platform/rtl/HeldObjects.h"

#include <cmath>

namespace {

// Runs a pocket calculator and the drop-down form that hosts it. Button clicks and typed
// characters are turned into one-character keys that pass through ProcessKey, where an event
// handler may change or swallow them, and then reach DefaultProcessKey. The number being entered
// lives only as the display label's text and is parsed back whenever arithmetic needs it, while
// FOperator and FOperand hold the left side of a pending calculation. FStatus tells whether the
// next digit starts a new number, continues one, or is refused after an error. The form listens to
// the same key event to close itself, and reads the equals button's caption to learn whether Enter
// may do so.
const char16_t CalcKeyByTag[] = {0,   u'7', u'8', u'9', u'/', u'S', u'C', u'4', u'5', u'6', u'*', u'%',
                                 u'A', u'1', u'2', u'3', u'-', u'R', 8,    u'0', u'I', u'.', u'+', u'='};

constexpr char16_t KeyBackspace = 8;
constexpr char16_t KeyEnter = 13;
constexpr char16_t KeyEscape = 27;
// Ctrl+C and Ctrl+V reach KeyPress as the control characters 3 and 22, so copy and paste run
// through the same key path as digits.
constexpr char16_t KeyCopy = 3;
constexpr char16_t KeyPaste = 22;

// Enter and '=' count as operators because they too finish a pending calculation. Once stored in
// FOperator they match no arithmetic case, so the next operator only takes over the displayed
// number.
bool IsOperatorKey(QChar Key)
{
  switch (Key.unicode()) {
  case KeyEnter: case u'%': case u'*': case u'+': case u'-': case u'/': case u'=':
    return true;
  default:
    return false;
  }
}

// Throws both when the name is not found and when the component has another class, so the
// constructor never goes on with a null pointer. The component stays the owner's; the caller only
// borrows it.
template <class T>
T* Bound(TComponent* Owner, const char* Name)
{
  auto* Found = dynamic_cast<T*>(Owner->FindComponent(QString::fromLatin1(Name)));
  if (!Found)
    throw EComponentError(QStringLiteral("TCalculatorEh has no component %1").arg(QString::fromLatin1(Name)));
  return Found;
}

} // namespace

// ---------------------------------------------------------------------------
// TCalculatorEh

TCalculatorEh::TCalculatorEh(TComponent* AOwner) : TCustomControlEh(AOwner)
{
  // The classes have to be registered before the form resource is read, since the reader creates
  // the components by class name. The screen's resolution is set before the read too, so a
  // PixelsPerInch in the resource can replace it.
  RegisterCalculatorEhClasses();
  FPixelsPerInch = Screen->PixelsPerInch();
  ReadFormResource(this, QStringLiteral("TCalculatorEh"));
  Panel1 = Bound<TPanel>(this, "Panel1");
  TextBox = Bound<TLabel>(this, "TextBox");
  // Buttons and Names are matched by position and the loop runs over the length of Buttons, so an
  // entry added to or moved in one must be added or moved in the other. The numbering has gaps:
  // there is no 17 or 21.
  TSpeedButtonEh** const Buttons[] = {
    &SpeedButton1,  &SpeedButton2,  &SpeedButton3,  &SpeedButton4,  &SpeedButton5,  &SpeedButton6,
    &SpeedButton7,  &SpeedButton8,  &SpeedButton9,  &SpeedButton10, &SpeedButton11, &SpeedButton12,
    &SpeedButton13, &SpeedButton14, &SpeedButton15, &SpeedButton16, &SpeedButton18, &SpeedButton19,
    &SpeedButton20, &SpeedButton22, &SpeedButton23, &SpeedButton24, &spEqual};
  const char* const Names[] = {"SpeedButton1",  "SpeedButton2",  "SpeedButton3",  "SpeedButton4",  "SpeedButton5",
                               "SpeedButton6",  "SpeedButton7",  "SpeedButton8",  "SpeedButton9",  "SpeedButton10",
                               "SpeedButton11", "SpeedButton12", "SpeedButton13", "SpeedButton14", "SpeedButton15",
                               "SpeedButton16", "SpeedButton18", "SpeedButton19", "SpeedButton20", "SpeedButton22",
                               "SpeedButton23", "SpeedButton24", "spEqual"};
  for (size_t I = 0; I < std::size(Buttons); ++I)
    *Buttons[I] = Bound<TSpeedButtonEh>(this, Names[I]);

  Panel1->SetParentBackground(false);
  // All the speed buttons share one click handler, which tells them apart by Tag alone. A new
  // button in the resource therefore works once its Tag indexes CalcKeyByTag.
  for (Integer I = 0; I < ComponentCount(); ++I) {
    auto* B = dynamic_cast<TSpeedButtonEh*>(Components(I));
    if (!B)
      continue;
    B->SetStyle(ebsGlyphEh);
    B->SetActive(!StyleThemesEnabledEh());
    B->SetAdvancedPaint(false);
    B->Font()->SetColor(clBlue);
    B->OnClick = [this](TObject* Sender) { SpeedButtonClick(Sender); };
  }
  // Runs after the loop above, which paints every speed button blue and would otherwise undo the
  // red.
  for (TSpeedButtonEh* B : {SpeedButton24, SpeedButton13, SpeedButton14, SpeedButton15, SpeedButton16, spEqual,
                            SpeedButton22, SpeedButton23})
    B->Font()->SetColor(clRed);
}

// TextHeight is given a reader but no writer, so it is accepted from a form resource and never
// written back.
void TCalculatorEh::DefineProperties(TFiler& Filer)
{
  inherited::DefineProperties(Filer);
  Filer.DefineProperty(QStringLiteral("TextHeight"), [this](TReader& Reader) { ReadTextHeight(Reader); }, nullptr,
                       false);
}

// Stores the height without scaling, because it describes the layout as it was designed.
// SetTextHeight later uses it as the base of its scale.
void TCalculatorEh::ReadTextHeight(TReader& Reader)
{
  FTextHeight = Reader.ReadInteger();
}

void TCalculatorEh::SetBorderStyle(TBorderStyle Value)
{
  if (FBorderStyle == Value)
    return;
  FBorderStyle = Value;
  // The border is a window style that CreateParams sets, so a change takes effect only on a newly
  // created window.
  RecreateWnd();
}

void TCalculatorEh::SetPixelsPerInch(Integer Value)
{
  // Zero is accepted, but other values up to 35 are ignored, negative ones included.
  if (Value == FPixelsPerInch || (Value != 0 && Value <= 35))
    return;
  if (ComponentState().Contains(csLoading) && FPixelsPerInch == 0)
    return;
  FPixelsPerInch = Value;
}

void TCalculatorEh::SetTextHeight(Integer Value)
{
  if (Value <= 0 || Value == FTextHeight)
    return;
  const Integer Old = FTextHeight;
  auto Scaled = [&](Integer V) { return Integer(std::lround(double(V) * Value / Old)); };
  for (Integer I = 0; I < ControlCount(); ++I) {
    TControl* C = Controls(I);
    C->SetBounds(Scaled(C->Left()), Scaled(C->Top()), Scaled(C->Width()), Scaled(C->Height()));
  }
  Font()->SetHeight(Scaled(Font()->Height()));
  SetBounds(Left(), Top(), Scaled(Width()), Scaled(Height()));
  FTextHeight = Value;
}

// The widths must agree with the styles chosen in CreateParams: 2 pixels a side for the sunken
// client edge, 1 for the plain border.
Integer TCalculatorEh::CalcBorderSize() const
{
  if (FBorderStyle != TBorderStyle::bsSingle)
    return 0;
  return Ctl3D() ? 2 : 1;
}

// The proposed size is ignored: the answer is the current client area plus the border on both
// sides.
bool TCalculatorEh::CanAutoSize(Integer& NewWidth, Integer& NewHeight)
{
  NewWidth = ClientWidth() + 2 * CalcBorderSize();
  NewHeight = ClientHeight() + 2 * CalcBorderSize();
  return true;
}

void TCalculatorEh::CreateParams(TCreateParams& Params)
{
  inherited::CreateParams(Params);
  if (FBorderStyle != TBorderStyle::bsSingle)
    return;
  if (Ctl3D())
    Params.ExStyle |= WS_EX_CLIENTEDGE;
  else
    Params.Style |= WS_BORDER;
}

// Answers a null character for a tag outside the table, and also for tag 0, whose entry is 0;
// SpeedButtonClick ignores both. Tag 4, for example, gives '/' and tag 23 gives '='.
QChar TCalculatorEh::KeyOfTag(Integer Tag)
{
  if (Tag < 0 || Tag >= Integer(std::size(CalcKeyByTag)))
    return QChar();
  return QChar(CalcKeyByTag[Tag]);
}

String TCalculatorEh::DisplayText() const
{
  return TextBox->Caption();
}

void TCalculatorEh::SetDisplayText(const String& Value)
{
  TextBox->SetCaption(Value);
}

double TCalculatorEh::DisplayValue() const
{
  // The display then holds the word "Error", which StrToFloat could not parse.
  if (FStatus == csErrorEh)
    return 0;
  return StrToFloat(DisplayText().trimmed());
}

// Shows the value with up to 15 significant digits. It leaves FStatus alone unless it fails, so
// callers choose beforehand whether the next digit replaces the number or extends it.
void TCalculatorEh::SetDisplayValue(double Value)
{
  // No "-0" on the display.
  const String Text = FloatToStrF(Value == 0 ? 0.0 : Value, ffGeneral, 15, 0);
  // An overflow, or a value that rounds past the largest double on the
  // display, could not be read back by the next key: it is an error.
  double Shown = 0;
  if (!std::isfinite(Value) || !TryStrToFloat(Text, Shown)) {
    SetError();
    return;
  }
  SetDisplayText(Text);
}

void TCalculatorEh::SpeedButtonClick(TObject* Sender)
{
  if (auto* C = dynamic_cast<TComponent*>(Sender)) {
    const QChar Key = KeyOfTag(Integer(C->Tag()));
    if (!Key.isNull())
      ProcessKey(Key);
  }
}

void TCalculatorEh::KeyPress(QChar& Key)
{
  inherited::KeyPress(Key);
  if (!Key.isNull())
    ProcessKey(Key);
}

// Delete produces no character and so never reaches KeyPress; it is handled here as the clear key.
void TCalculatorEh::KeyDown(Word& Key, TShiftState Shift)
{
  inherited::KeyDown(Key, Shift);
  if (Key == VK_DELETE)
    ProcessKey(QLatin1Char('C'));
}

// A wheel step the inherited code did not take lowers the number by one. The answer is true even
// in the error state, so the wheel message goes no further.
bool TCalculatorEh::DoMouseWheelDown(TShiftState Shift, TPoint MousePos)
{
  if (!inherited::DoMouseWheelDown(Shift, MousePos) && FStatus != csErrorEh)
    SetDisplayValue(DisplayValue() - 1);
  return true;
}

bool TCalculatorEh::DoMouseWheelUp(TShiftState Shift, TPoint MousePos)
{
  if (!inherited::DoMouseWheelUp(Shift, MousePos) && FStatus != csErrorEh)
    SetDisplayValue(DisplayValue() + 1);
  return true;
}

// Letters are made upper case first, so handlers and DefaultProcessKey see one form of each. The
// handler gets the key by reference and can drop it by setting it to null.
void TCalculatorEh::ProcessKey(QChar Key)
{
  if (Key >= QLatin1Char('a') && Key <= QLatin1Char('z'))
    Key = Key.toUpper();
  if (OnProcessKey && !RaiseEvent(this, OnProcessKey, this, Key))
    return;
  if (!Key.isNull())
    DefaultProcessKey(Key);
}

// Called before each edit of the display text. After a result it discards the number shown and
// begins again at "0"; while a number is being typed it does nothing.
void TCalculatorEh::StartNumber()
{
  if (FStatus != csFirstEh)
    return;
  FStatus = csValidEh;
  SetDisplayText(QStringLiteral("0"));
}

// The '=' stored as operator means that nothing is pending, so the first real operator just takes
// the displayed number as its operand.
void TCalculatorEh::Clear()
{
  FStatus = csFirstEh;
  SetDisplayValue(0);
  FOperator = QLatin1Char('=');
  FOperand = 0;
}

void TCalculatorEh::SetError()
{
  FStatus = csErrorEh;
  SetDisplayText(QStringLiteral("Error"));
}

void TCalculatorEh::DefaultProcessKey(QChar Key)
{
  // After an error only 'C' gets through; even Escape is ignored here.
  if (FStatus == csErrorEh && Key != QLatin1Char('C'))
    return;
  const QChar Separator = FormatSettings.DecimalSeparator;
  // Point and comma both enter the locale's own separator, so the text stays readable for
  // StrToFloat. A second separator, or one after an exponent, is ignored.
  if (Key == Separator || Key == QLatin1Char(',') || Key == QLatin1Char('.')) {
    StartNumber();
    if (!DisplayText().contains(Separator) && !DisplayText().contains(QLatin1Char('E')))
      SetDisplayText(DisplayText() + Separator);
    return;
  }

  const String Text = DisplayText();
  if (Key >= QLatin1Char('0') && Key <= QLatin1Char('9')) {
    StartNumber();
    String T = DisplayText();
    if (T == QLatin1String("0"))
      T.clear();
    // The limit counts characters: 15, or 16 when a minus sign is present. A decimal separator
    // uses up one of them, and a number shown with an exponent takes no more digits.
    const Integer Cap = T.contains(QLatin1Char('-')) ? 16 : 15;
    if (!T.contains(QLatin1Char('E')) && T.size() < Cap)
      T += Key;
    SetDisplayText(T.isEmpty() ? QStringLiteral("0") : T);
  } else if (Key == QChar(KeyBackspace)) {
    StartNumber();
    String T = DisplayText();
    // Removing the last digit of "7" or "-7" would leave no number, so the display falls back to
    // "0".
    if (T.size() == 1 || (T.size() == 2 && T[0] == QLatin1Char('-'))) {
      SetDisplayText(QStringLiteral("0"));
    } else {
      T.chop(1);
      // A pasted exponent loses its mark with its last digit: "1E-" is no number.
      while (T.endsWith(QLatin1Char('E')) || T.endsWith(QLatin1Char('+')) || T.endsWith(QLatin1Char('-')))
        T.chop(1);
      SetDisplayText(T);
    }
  } else if (IsOperatorKey(Key)) {
    // The pending operation runs only if a number was entered since the last operator. Pressing
    // '+' and then '-' therefore just replaces the operator.
    if (FStatus == csValidEh) {
      // Set before the calculation, because SetError may change the status to csErrorEh and that
      // must not be overwritten.
      FStatus = csFirstEh;
      double A = DisplayValue();
      // Percent depends on the pending operator. For 200 + 10 % the 10 becomes 10 * 200 / 100 = 20
      // and the display shows 220; for 200 * 10 % it becomes 0.1 and the display shows 20.
      if (Key == QLatin1Char('%')) {
        if (FOperator == QLatin1Char('*') || FOperator == QLatin1Char('/'))
          A /= 100;
        else if (FOperator == QLatin1Char('+') || FOperator == QLatin1Char('-'))
          A = A * FOperand / 100;
      }
      switch (FOperator.unicode()) {
      case u'*': SetDisplayValue(FOperand * A); break;
      case u'+': SetDisplayValue(FOperand + A); break;
      case u'-': SetDisplayValue(FOperand - A); break;
      case u'/':
        if (A == 0)
          SetError();
        else
          SetDisplayValue(FOperand / A);
        break;
      default: break;
      }
    }
    FOperator = Key;
    // The result becomes the left side of the next operation, so keys are worked strictly from
    // left to right: 2 + 3 * 4 = gives 20. After an error DisplayValue answers 0 here.
    FOperand = DisplayValue();
  } else if (Key == QLatin1Char('I')) {
    // The status is kept, so the sign can be flipped in the middle of typing. The text is
    // formatted anew, which turns "1.50" into "-1.5".
    SetDisplayValue(-DisplayValue());
  } else if (Key == QLatin1Char('R')) {
    FStatus = csFirstEh;
    const double V = DisplayValue();
    if (V == 0)
      SetError();
    else
      SetDisplayValue(1 / V);
  } else if (Key == QLatin1Char('S')) {
    FStatus = csFirstEh;
    const double V = DisplayValue();
    if (V < 0)
      SetError();
    else
      SetDisplayValue(std::sqrt(V));
  } else if (Key == QLatin1Char('C') || Key == QChar(KeyEscape)) {
    Clear();
  } else if (Key == QChar(KeyCopy)) {
    DoCopy();
  } else if (Key == QChar(KeyPaste)) {
    Paste();
  }
  UpdateEqualCaption();
}

// The caption is more than a label: GetEnterCanClose compares it with "Ok". After 2 + 3 it reads
// "=", so Enter first calculates; with 5 shown as the result it reads "Ok" and the next Enter can
// close the form.
void TCalculatorEh::UpdateEqualCaption()
{
  const bool Pending = FOperand != 0 && FStatus == csValidEh &&
                       (FOperator == QLatin1Char('*') || FOperator == QLatin1Char('+') ||
                        FOperator == QLatin1Char('-') || FOperator == QLatin1Char('/'));
  spEqual->SetCaption(Pending ? QStringLiteral("=") : QStringLiteral("Ok"));
}

void TCalculatorEh::DoCopy()
{
  Clipboard()->SetAsText(DisplayText());
}

void TCalculatorEh::Paste()
{
  if (!Clipboard()->HasFormat(CF_TEXT))
    return;
  // A key handler must not raise: an error box would close the popup and
  // the calculation would be lost.
  // The number pasted is the number shown, digit for digit: one with more
  // digits than the display holds would be another number.
  double Value = 0;
  String Decimal, Shown;
  // The clipboard text and the 15-digit display text are both brought to decimal form and
  // compared. "0.1" passes, while 1234567890123456 would be shown rounded to 15 digits, so it only
  // beeps and leaves the display as it was.
  if (!TextToDecimal(Clipboard()->AsText(), Decimal) || !TextToNumber(Decimal, Value) ||
      !TextToDecimal(FloatToStrF(Value, ffGeneral, 15, 0), Shown) || Shown != Decimal) {
    MessageBeep(0);
    return;
  }
  SetDisplayValue(Value);
}

// ---------------------------------------------------------------------------
// TPopupCalculatorFormEh

TPopupCalculatorFormEh::TPopupCalculatorFormEh(TComponent* AOwner) : TCustomDropDownFormEh(AOwner, 0)
{
  SetFormElements({});
  SetBorderWidth(2);
  SetKeyPreview(true);
  SetFormStyle(fsStayOnTop);
  FCurFontHeight = Font()->Height();
  // The form owns the calculator, so it is freed with the form.
  Calculator = new TCalculatorEh(this);
  Calculator->SetParent(this);
  Calculator->SetBounds(0, 0, Calculator->Width(), Calculator->Height());
  Calculator->SetDisplayValue(0);
  Calculator->OnProcessKey = [this](TObject* Sender, QChar& Key) { CalculatorProcessKey(Sender, Key); };
  SetActiveControl(Calculator);
  UpdateSize();
}

bool TPopupCalculatorFormEh::GetEnterCanClose()
{
  return Calculator->spEqual->Caption() == QLatin1String("Ok");
}

Variant TPopupCalculatorFormEh::GetValue()
{
  // Unassigned stands for the error: the platform's variants carry no error code.
  if (Calculator->Status() == csErrorEh)
    return Variant();
  return Calculator->DisplayValue();
}

// Clearing through the 'C' key also lifts an error, drops a pending operation and resets the
// button caption, without raising OnProcessKey. Null or empty leaves 0 on display. The first digit
// typed afterwards replaces the value.
void TPopupCalculatorFormEh::SetValue(const Variant& Value)
{
  Calculator->DefaultProcessKey(QLatin1Char('C'));
  if (!VarIsNull(Value) && !VarIsEmpty(Value))
    Calculator->SetDisplayValue(Value.AsDouble());
}

void TPopupCalculatorFormEh::SetTextHeight(const Variant& Value)
{
  const Integer H = Value.AsInteger();
  if (H == Calculator->TextHeight())
    return;
  Calculator->SetTextHeight(H);
  UpdateSize();
}

void TPopupCalculatorFormEh::UpdateSize()
{
  inherited::UpdateSize();
  // Layout can run during construction, before the calculator has been created.
  if (!Calculator)
    return;
  const Integer B = BorderWidth();
  Calculator->SetBounds(B, B, Calculator->Width(), Calculator->Height());
  SetClientWidth(Calculator->Width() + 2 * B);
  SetClientHeight(Calculator->Height() + 2 * B);
}

void TPopupCalculatorFormEh::AlignControls(TControl* AControl, TRect& Rect)
{
  inherited::AlignControls(AControl, Rect);
  UpdateSize();
}

// The two one-pixel frames, dark outside and raised inside, fill the border width of 2 set in the
// constructor; UpdateSize keeps the calculator clear of them.
void TPopupCalculatorFormEh::DrawBorder(TCanvas* Canvas)
{
  TRect R = ClientRect();
  Canvas->Brush()->SetColor(cl3DDkShadow);
  Canvas->FrameRect(R);
  R.Inflate(-1, -1);
  DrawEdge(Canvas->Handle(), R, BDR_RAISEDINNER, BF_RECT);
}

// Opens the form at a point, given as an empty rectangle. SysParams has no owner, so the closing
// callback must free it; both parameter objects are gone before the caller's callback is told
// whether the value was accepted.
void TPopupCalculatorFormEh::Show(TPoint Pos, TCloseWinCallbackProcEh CloseCallback)
{
  OnCloseCallback = std::move(CloseCallback);
  auto* DynParams = new TDynVarsEh(this);
  auto* SysParams = new TDropDownFormSysParams();
  ExecuteNomodal(TRect(Pos.X, Pos.Y, Pos.X, Pos.Y), nullptr,
                 [this](TCustomForm*, bool Accept, TDynVarsEh* Dyn, TDropDownFormSysParams* Sys) {
                   delete Dyn;
                   delete Sys;
                   if (OnCloseCallback)
                     RaiseEvent(this, OnCloseCallback, this, Accept);
                 },
                 SysParams, DynParams, taLeftJustify);
}

// Runs before the calculator handles the key, so it judges Enter by the caption the previous key
// left. Key is not cleared here, and a form that is not visible is never closed again.
void TPopupCalculatorFormEh::CalculatorProcessKey(TObject*, QChar& Key)
{
  TModalResult Result = mrNone;
  if ((Key == QChar(KeyEnter) || Key == QLatin1Char('=')) && EnterCanClose())
    Result = mrOk;
  else if (Key == QChar(KeyEscape))
    Result = mrCancel;
  if (Result == mrNone || !Visible())
    return;
  // A drop-down shown without a modal loop closes itself: nothing polls the result.
  SetModalResult(Result);
  Close();
}

void RegisterCalculatorEhClasses()
{
  static bool Done = false;
  if (Done)
    return;
  // Set before the registrations below, so a nested call returns at once.
  Done = true;
  RegisterGridLibFoundationClasses();
  RegisterStdCtrlsClasses();
  RegisterExtCtrlsClasses();
  RegisterEnum<TCalcStateEh>("TCalcStateEh", {"csFirstEh", "csValidEh", "csErrorEh"});
  // Made with a colour and a font of its own (its description gives them):
  // ParentColor and ParentFont are written whichever they hold.
  RegisterClassInfo<TCalculatorEh, TCustomControlEh>("TCalculatorEh")
    .Property("ParentColor", &TCalculatorEh::ParentColor, &TCalculatorEh::SetParentColor)
    .Property("ParentFont", &TCalculatorEh::ParentFont, &TCalculatorEh::SetParentFont)
    .Property("BorderStyle", &TCalculatorEh::BorderStyle, &TCalculatorEh::SetBorderStyle, TBorderStyle::bsNone)
    .Property("ClientHeight", &TCalculatorEh::ClientHeight, &TCalculatorEh::SetClientHeight)
    .Stored(false)
    .Property("ClientWidth", &TCalculatorEh::ClientWidth, &TCalculatorEh::SetClientWidth)
    .Stored(false)
    .Property("Flat", &TCalculatorEh::Flat, &TCalculatorEh::SetFlat, true)
    .Property("OldCreateOrder", &TCalculatorEh::OldCreateOrder, &TCalculatorEh::SetOldCreateOrder, false)
    .Property("PixelsPerInch", &TCalculatorEh::PixelsPerInch, &TCalculatorEh::SetPixelsPerInch)
    .Property("Status", &TCalculatorEh::Status)
    .Stored(false)
    .Event("OnProcessKey", &TCalculatorEh::OnProcessKey);
  RegisterClassInfo<TPopupCalculatorFormEh, TCustomDropDownFormEh>("TPopupCalculatorFormEh");
}
