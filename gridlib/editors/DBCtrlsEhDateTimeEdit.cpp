// DBCtrlsEhDateTimeEdit.cpp: the date-time editor: its pattern by kind, the
// value kept apart from the masked text, completion on exit, separator
// jumps, stepping of the element at the caret and the popup calendar.
#include "gridlib/editors/DBCtrlsEh.h"
#include "gridlib/editors/DateTimeCalendarPickersEh.h"
#include "gridlib/foundation/TextValuesEh.h"

#include "platform/gui/Clipbrd.h"
#include "platform/gui/Windows.h"
#include "platform/rtl/HeldObjects.h"
#include "platform/rtl/ScopeExit.h"

namespace {

bool IsLoading(const TComponent* C) { return C->ComponentState().Contains(csLoading); }

bool IsNullOrEmpty(const Variant& V) { return VarIsNull(V) || VarIsEmpty(V); }

bool IsDigitsOnly(const String& S)
{
  for (QChar C : S)
    if (C < QLatin1Char('0') || C > QLatin1Char('9'))
      return false;
  return !S.isEmpty();
}

bool IsElementLetter(QChar C)
{
  return C == QLatin1Char('Y') || C == QLatin1Char('M') || C == QLatin1Char('D') || C == QLatin1Char('H') ||
         C == QLatin1Char('N') || C == QLatin1Char('S');
}

} // namespace

TCustomDBDateTimeEditEh::TCustomDBDateTimeEditEh(TComponent* AOwner) : TCustomDBEditEh(AOwner)
{
  RemakeEditButton();
  SetMaxLength(0);
  FFourDigitYear = FormatSettings.ShortDateFormat.toUpper().contains(QLatin1String("YYY"));
  UpdateMask();
}

TCustomDBDateTimeEditEh::~TCustomDBDateTimeEditEh()
{
  // Nothing may leave a destructor: what the closing raises is reported
  // and the editor goes anyway.
  RunReportingErrors(this, [this] { CloseUp(false); });
  delete FDropDownCalendar;
  FDropDownCalendar = nullptr;
}

// ---- Pattern ---------------------------------------------------------------

void TCustomDBDateTimeEditEh::UpdateMask()
{
  String Pattern;
  switch (FKind) {
  case dtkDateEh: Pattern = DefaultDateEditFormatEh(FFourDigitYear); break;
  case dtkTimeEh: Pattern = DefaultTimeEditFormatEh(); break;
  case dtkDateTimeEh: Pattern = DefaultDateEditFormatEh(FFourDigitYear) + QLatin1Char(' ') + DefaultTimeEditFormatEh(); break;
  case dtkCustomEh: Pattern = FEditFormat; break;
  }
  if (Pattern.isEmpty()) {
    FEditFormat.clear();
    FDateTimeFormat.clear();
    FDateTimeMaskPos = TDateTimeElementsMaskPosEh();
    TCustomMaskEdit::SetEditMask(String());
    return;
  }
  String Mask;
  TDateTimeElementsMaskPosEh MaskPos;
  ParseDateTimeEditFormatEh(Pattern, Mask, MaskPos);
  FEditFormat = Pattern;
  FDateTimeFormat = DateTimeEditFormatToDisplayFormatEh(Pattern);
  FDateTimeMaskPos = MaskPos;
  TCustomMaskEdit::SetEditMask(Mask);
}

void TCustomDBDateTimeEditEh::SetKind(TDateTimeKindEh Value)
{
  if (FKind == Value)
    return;
  const TDateTimeKindEh Old = FKind;
  FKind = Value;
  try {
    UpdateMask();
  } catch (...) {
    FKind = Old;
    throw;
  }
  if (!IsLoading(this))
    DataChanged();
}

void TCustomDBDateTimeEditEh::SetEditFormat(const String& Value)
{
  const TDateTimeKindEh OldKind = FKind;
  const String OldFormat = FEditFormat;
  FKind = dtkCustomEh;
  if (Value == OldFormat)
    return;
  FEditFormat = Value;
  try {
    UpdateMask();
  } catch (...) {
    // A bad pattern leaves the editor as it was.
    FKind = OldKind;
    FEditFormat = OldFormat;
    throw;
  }
  if (!IsLoading(this))
    DataChanged();
}

void TCustomDBDateTimeEditEh::UpdateFourDigitYear()
{
  const bool Four = FormatSettings.ShortDateFormat.toUpper().contains(QLatin1String("YYY"));
  if (Four == FFourDigitYear)
    return;
  FFourDigitYear = Four;
  UpdateMask();
}

void TCustomDBDateTimeEditEh::DefineProperties(TFiler& Filer)
{
  inherited::DefineProperties(Filer);
  Filer.DefineProperty(
    QStringLiteral("EditFormat"), [this](TReader& Reader) { SetEditFormat(Reader.ReadString()); },
    [this](TWriter& Writer) { Writer.WriteString(FEditFormat); }, FKind == dtkCustomEh);
}

// ---- Values and texts ------------------------------------------------------

bool TCustomDBDateTimeEditEh::TextToDateTimeValue(const String& Text, Variant& Value, bool Complete) const
{
  return DateTimePartsToValueEh(EditTextToDateTimePartsEh(Text, FDateTimeMaskPos), FDateTimeMaskPos, Value, Complete);
}

String TCustomDBDateTimeEditEh::ValueText(const Variant& V) const
{
  if (IsNullOrEmpty(V))
    return String();
  const TDateTime DT = VarToDateTime(V);
  return IsMasked() ? FormatDateTime(FDateTimeFormat, DT) : DateTimeToStr(DT);
}

void TCustomDBDateTimeEditEh::InternalSetDisplayText(const String& AText)
{
  if (FInternalTextSetting)
    return;
  inherited::InternalSetText(AText);
}

void TCustomDBDateTimeEditEh::InternalSetValue(const Variant& AValue)
{
  FValue = IsNullOrEmpty(AValue) ? Variant(Null) : VarFromDateTime(VarToDateTime(AValue));
  InternalSetDisplayText(ValueText(FValue));
}

void TCustomDBDateTimeEditEh::InternalSetText(const String& AText)
{
  Variant V = FValue;
  if (IsMasked()) {
    if (!TextToDateTimeValue(AText, V, false))
      RefuseText(TextRefusal(), GetControlLabelCaption(), AText);
  } else {
    V = UnmaskedValue(AText);
  }
  FValue = V;
  InternalSetDisplayText(AText);
}

void TCustomDBDateTimeEditEh::ReadValueFromText()
{
  Variant V = FValue;
  if (IsMasked()) {
    TextToDateTimeValue(EditText(), V, false);
  } else {
    // Typing never raises: a text that is no date yet has no value.
    TDateTime DT;
    V = TextToDateTime(EditText(), UnmaskedKind(), DT, UnmaskedFractionDigits()) ? VarFromDateTime(DT)
                                                                                : Variant(Null);
  }
  FValue = V;
  UpdateImageIndex();
}

void TCustomDBDateTimeEditEh::Change()
{
  if (!FInternalTextSetting)
    ReadValueFromText();
  inherited::Change();
}

void TCustomDBDateTimeEditEh::DataChanged()
{
  if (TField* F = Field()) {
    Variant V;
    bool Handled = false;
    if (OnGetFieldData && !RaiseEvent(this, OnGetFieldData, this, V, Handled))
      return;
    if (!Handled) {
      if (F->Alignment() != FAlignment && !AlignmentStored())
        Invalidate();
      V = F->IsNull() ? Variant(Null) : VarFromDateTime(F->AsDateTime());
    }
    InternalSetValue(V);
  } else {
    InternalSetValue(FDataLink->DataIndepended() ? FDataLink->DataIndependentValue : Variant(Null));
  }
  UpdateEditReadOnly();
  SetModified(false);
}

void TCustomDBDateTimeEditEh::InternalUpdateData()
{
  if (IsNullOrEmpty(FValue)) {
    FDataLink->SetValue(Null);
    return;
  }
  if (FWritingWholeValue) {
    FDataLink->SetValue(FValue);
    return;
  }
  // Only the elements the pattern shows replace the stored value's parts:
  // a date-only editor keeps the time of day of the field.
  Variant V;
  if (TField* F = Field())
    V = F->IsNull() ? Variant(Null) : VarFromDateTime(F->AsDateTime());
  else
    V = FDataLink->DataIndependentValue;
  if (IsNullOrEmpty(V))
    V = Null;
  if (IsMasked())
    DateTimePartsToValueEh(ValueToDateTimePartsEh(FValue), FDateTimeMaskPos, V, true);
  else
    V = UnmaskedValue(EditText());
  FDataLink->SetValue(V);
}

void TCustomDBDateTimeEditEh::SetVariantValue(const Variant& AValue)
{
  // The caller named the whole date and time: merging it into the old value
  // would hand back another value than the one assigned.
  const bool Old = FWritingWholeValue;
  FWritingWholeValue = true;
  auto Restore = ScopeExit([&] { FWritingWholeValue = Old; });
  inherited::SetVariantValue(AValue);
}

void TCustomDBDateTimeEditEh::ValidateEdit()
{
  if (FEditValidating)
    return;
  FEditValidating = true;
  auto Restore = ScopeExit([&] { FEditValidating = false; });
  inherited::ValidateEdit();
  if (!IsMasked())
    return;
  // A date the calendar lacks is refused in words, the text kept as typed
  // for the user to mend; blank elements are completed.
  Variant V = FValue;
  if (!TextToDateTimeValue(EditText(), V, true))
    RefuseText(TextRefusal(), GetControlLabelCaption(), EditText().trimmed());
  FValue = V;
  InternalSetDisplayText(ValueText(FValue));
}

TTextRefusal TCustomDBDateTimeEditEh::TextRefusal() const
{
  const TDateTimeElementsMaskPosEh& P = FDateTimeMaskPos;
  const bool Dates = P.Year.Present || P.Month.Present || P.Day.Present;
  const bool Times = P.Hour.Present || P.Min.Present || P.Sec.Present;
  return Dates && Times ? trNotADateTime : Times ? trNotATime : trNotADate;
}

// Without a pattern the text is any date, time or both, read as every box
// reads it; a time stamp field keeps a fraction of a second.
TTextDateKind TCustomDBDateTimeEditEh::UnmaskedKind() const
{
  TField* F = Field();
  if (F && F->DataType() == ftDate)
    return tdkDate;
  if (F && F->DataType() == ftTime)
    return tdkTime;
  return tdkDateTime;
}

int TCustomDBDateTimeEditEh::UnmaskedFractionDigits() const
{
  TField* F = Field();
  return F ? FieldFractionDigits(F) : 3;
}

Variant TCustomDBDateTimeEditEh::UnmaskedValue(const String& Text)
{
  if (Text.trimmed().isEmpty())
    return Null;
  TDateTime DT;
  const TTextDateKind Kind = UnmaskedKind();
  // A bare time is a time of day, also for a box of dates and times.
  if (!TextToDateTime(Text, Kind, DT, UnmaskedFractionDigits()) &&
      !(Kind == tdkDateTime && TextToDateTime(Text, tdkTime, DT, UnmaskedFractionDigits())))
    RefuseText(Kind == tdkDate ? trNotADate : Kind == tdkTime ? trNotATime : trNotADateTime,
               GetControlLabelCaption(), Text);
  return VarFromDateTime(DT);
}

bool TCustomDBDateTimeEditEh::IsEmpty()
{
  return EditText() == FormatMaskText(EditMask(), String());
}

// ---- Buttons ---------------------------------------------------------------

TEditButtonEh* TCustomDBDateTimeEditEh::CreateEditButton() { return new TVisibleEditButtonEh(this); }

void TCustomDBDateTimeEditEh::DefaultEditButtonClick(TEditButtonEh*, TEditButtonControlEh*, bool&) {}

void TCustomDBDateTimeEditEh::DefaultEditButtonDown(TEditButtonEh* EditButton, TEditButtonControlEh* EditButtonControl,
                                                    bool TopButton,
                                                    bool&, bool& Handled)
{
  if (EditButton && (EditButton->Style() == ebsUpDownEh || EditButton->Style() == ebsAltUpDownEh)) {
    if (CanStep())
      IncrementElementAtCaret(TopButton);
  } else if (!FDroppedDown) {
    EditButtonDropDown(EditButton, EditButtonControl);
    FNoClickCloseUp = true;
  }
  Handled = true;
}

void TCustomDBDateTimeEditEh::EditButtonDropDown(TEditButtonEh* EditButton, TEditButtonControlEh* EditButtonControl)
{
  if (EditButtonControl)
    EditButtonControl->SetAlwaysDown(true);
  inherited::EditButtonDropDown(EditButton, EditButtonControl);
  if (EditButtonControl) {
    const TPoint P = EditButtonControl->ClientToScreen(TPoint(0, 0));
    FIgnoreMouseScreenRect = TRect(P.X, P.Y, P.X + EditButtonControl->Width(), P.Y + EditButtonControl->Height());
  } else {
    FIgnoreMouseScreenRect = TRect();
  }
  DropDown();
  if (FCalendarVisible)
    SetDroppedDownState(EditButton, EditButtonControl);
  else if (EditButtonControl)
    EditButtonControl->SetAlwaysDown(false);
}

void TCustomDBDateTimeEditEh::EditButtonMouseMove(TObject* Sender, TShiftState, Integer X, Integer Y)
{
  // Press on the button, drag into the calendar and release: the press
  // moves over to the calendar, which picks where the mouse is let go.
  auto* ButtonControl = dynamic_cast<TEditButtonControlEh*>(Sender);
  if (!FCalendarVisible || !ButtonControl || Mouse()->Capture() != ButtonControl)
    return;
  auto* Form = dynamic_cast<TCustomForm*>(FDropDownCalendar);
  TWinControl* Target = Form && Form->ActiveControl() ? Form->ActiveControl() : FDropDownCalendar;
  const TPoint P = Target->ScreenToClient(ButtonControl->ClientToScreen(TPoint(X, Y)));
  if (!PointInRectEh(Target->ClientRect(), P))
    return;
  ButtonControl->Perform(WM_CANCELMODE, 0, 0);
  Target->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(Word(P.X), Word(P.Y)));
}

// ---- The popup calendar ----------------------------------------------------

bool TCustomDBDateTimeEditEh::InsideCalendar(TControl* Control) const
{
  if (!Control || !FDropDownCalendar)
    return false;
  auto* Win = dynamic_cast<TWinControl*>(Control);
  return Control == FDropDownCalendar || (Win && FDropDownCalendar->ContainsControl(Win));
}

IPopupDateTimePickerEh* TCustomDBDateTimeEditEh::GetDropDownCalendar()
{
  TClass Class = GlobalGridLibManager()->PopupDateTimePickerClass();
  if (!Class)
    Class = TPopupDateTimeCalendarFormEh::StaticClass();
  if (FDropDownCalendar && FDropDownCalendar->ClassType() != Class) {
    delete FDropDownCalendar;
    FDropDownCalendar = nullptr;
  }
  if (!FDropDownCalendar)
    FDropDownCalendar = CreatePopupOfClassEh<IPopupDateTimePickerEh, TPopupDateTimeCalendarFormEh>(Class, this);
  return dynamic_cast<IPopupDateTimePickerEh*>(FDropDownCalendar);
}

void TCustomDBDateTimeEditEh::DropDown()
{
  auto ClearIgnore = ScopeExit([&] { FIgnoreNextDropDown = false; });
  if (FCalendarVisible || FIgnoreNextDropDown)
    return;
  if (OnDropDown && !RaiseEvent(this, OnDropDown, this))
    return;
  const TDateTime Start = IsNullOrEmpty(FValue) ? Date() : VarToDateTime(FValue);
  IPopupDateTimePickerEh* Calendar = GetDropDownCalendar();
  FDropDownCalendar->HandleNeeded();
  TCalendarDateTimeUnitsEh Units;
  DateTimeFormatUnitsEh(FEditFormat, Units);
  Calendar->SetTimeUnits(Units);
  Calendar->SetFont(Font());
  Calendar->UpdateSize();
  TPoint P;
  CalcDropDownPosForControlEh(this, FDropDownCalendar,
                              Integer(UseRightToLeftAlignment() ? taRightJustify : taLeftJustify), P);
  // Open before the call: a calendar that ends while it shows calls back
  // into a closing that must find it open.
  FCalendarVisible = true;
  try {
    Calendar->DropDown(P, [this](TWinControl*, bool Accept) { CalendarClosed(Accept); }, Start);
  } catch (...) {
    FCalendarVisible = false;
    throw;
  }
}

void TCustomDBDateTimeEditEh::CalendarClosed(bool Accept)
{
  // The press on the drop-down button that closed the calendar must not
  // open it again.
  if (IsMouseButtonDownEh(mbLeft) && PointInRectEh(FIgnoreMouseScreenRect, Mouse()->CursorPos()))
    FIgnoreNextDropDown = true;
  CloseUp(Accept);
}

void TCustomDBDateTimeEditEh::CloseUp(bool Accept)
{
  if (!FCalendarVisible)
    return;
  FCalendarVisible = false;
  if (TControl* Capture = Mouse()->Capture())
    Capture->Perform(WM_CANCELMODE, 0, 0);
  auto* Calendar = dynamic_cast<IPopupDateTimePickerEh*>(FDropDownCalendar);
  if (HandleAllocated() && (FDropDownCalendar->Focused() || InsideCalendar(Screen->ActiveControl())) && CanFocus())
    SetFocus();
  Calendar->CloseUp();
  if (!HandleAllocated())
    return;
  if (Accept && !FReadOnly && FDataLink->Edit()) {
    const Variant Picked = VarFromDateTime(Calendar->GetDateTime());
    Variant V = Picked;
    if (IsMasked()) {
      // Only the elements the pattern shows are taken from the calendar.
      V = FValue;
      DateTimePartsToValueEh(ValueToDateTimePartsEh(Picked), FDateTimeMaskPos, V, true);
    }
    InternalSetValue(V);
    UserChanged();
    if (FFocused)
      SelectAll();
  }
  ResetDroppedDownState();
  if (OnCloseUp)
    RaiseEvent(this, OnCloseUp, this, Accept);
}

void TCustomDBDateTimeEditEh::FilterMRUItem(const String& AText, bool& Accept)
{
  String Prefix = EditText();
  while (!Prefix.isEmpty() && (Prefix.back() == QLatin1Char(' ') || Prefix.back() == FormatSettings.DateSeparator))
    Prefix.chop(1);
  Accept = AnsiCompareTextEh(AText.left(Prefix.size()), Prefix) == 0;
}

// ---- Keys, wheel and paste -------------------------------------------------

bool TCustomDBDateTimeEditEh::CanStep() { return IsMasked() && !FReadOnly && FDataLink->Edit(); }

void TCustomDBDateTimeEditEh::IncrementElementAtCaret(bool Up)
{
  const String Template = DateTimeEditFormatToTemplateEh(FEditFormat);
  Integer Pos = SelStart() + 1;
  Integer Length = 0;
  const String Old = EditText();
  const String New = IncrementDateTimeElementEh(Old, Template, Up, Pos, Length);
  if (New == Old)
    return;
  inherited::InternalSetText(New);
  // A step is the user's change; the value follows the text.
  ReadValueFromText();
  UserChanged();
  SetSelStart(Pos - 1);
  SetSelLength(Length);
}

void TCustomDBDateTimeEditEh::PadTypedElement()
{
  const Integer From = FTypedFrom, Count = FTypedCount;
  FTypedCount = 0;
  if (Count <= 0 || SelLength() > 1 || SelStart() != From + Count)
    return;
  const String Template = DateTimeEditFormatToTemplateEh(FEditFormat);
  if (From >= Template.size() || !IsElementLetter(Template[From]))
    return;
  const QChar Letter = Template[From];
  const qsizetype Start = Template.indexOf(Letter);
  qsizetype End = Start;
  while (End < Template.size() && Template[End] == Letter)
    ++End;
  if (From != Start || Start + Count >= End)
    return;
  const String Old = EditText();
  String New = Old;
  New.replace(Start, End - Start, Old.mid(Start, Count).rightJustified(End - Start, QLatin1Char('0')));
  if (New == Old)
    return;
  inherited::InternalSetText(New);
  ReadValueFromText();
  UserChanged();
  SetSelStart(Integer(End));
  SetSelLength(0);
}

void TCustomDBDateTimeEditEh::JumpToElementAfter(QChar Separator)
{
  PadTypedElement();
  const String Text = EditText();
  Integer Caret = SelStart();
  // After an element's last digit the mask has already put the caret past
  // the separator: the separator typed then confirms the element the caret
  // stands in, it must not skip it.
  if (Caret > 0 && Caret <= Text.size() && Text[Caret - 1] == Separator)
    --Caret;
  const qsizetype Found = Text.mid(Caret).indexOf(Separator);
  const String Template = DateTimeEditFormatToTemplateEh(FEditFormat);
  if (Template.isEmpty())
    return;
  Integer P = Found < 0 ? 1 : Caret + Integer(Found) + 1 + 2;
  P = std::min<Integer>(P, Integer(Template.size()));
  const QChar AtP = Template[P - 1];
  if ((AtP == FormatSettings.DateSeparator || AtP == FormatSettings.TimeSeparator) && P < Template.size())
    ++P;
  const QChar Letter = Template[P - 1];
  if (IsElementLetter(Letter)) {
    const qsizetype Start = Template.indexOf(Letter);
    qsizetype End = Start;
    while (End < Template.size() && Template[End] == Letter)
      ++End;
    SetSelStart(Integer(Start));
    SetSelLength(Integer(End - Start));
  } else {
    SetSelStart(P - 1);
    SetSelLength(0);
  }
}

void TCustomDBDateTimeEditEh::KeyDown(Word& Key, TShiftState Shift)
{
  // Keys that move the caret or delete end a run of typed digits.
  if (Key == VK_LEFT || Key == VK_RIGHT || Key == VK_HOME || Key == VK_END || Key == VK_BACK || Key == VK_DELETE ||
      Key == VK_UP || Key == VK_DOWN)
    FTypedCount = 0;
  const bool Step = IsMasked() && Shift.Empty() && (Key == VK_UP || Key == VK_DOWN) && !FReadOnly;
  const bool LeaveSelection =
      IsMasked() && Shift.Empty() && (Key == VK_LEFT || Key == VK_RIGHT) && SelLength() > 1;
  if (!Step && !LeaveSelection) {
    inherited::KeyDown(Key, Shift);
    return;
  }
  // A grid holding the editor in place, then OnKeyDown, may take the key
  // before the editor uses it.
  const Word Pressed = Key;
  if (FInplaceMode)
    FIntfInplaceEditHolder->InplaceEditKeyDown(this, Key, Shift);
  if (Key != 0 && OnKeyDown && !RaiseEvent(this, OnKeyDown, this, Key, Shift))
    return;
  if (Key == 0)
    return;
  if (Step) {
    if (FDataLink->Edit()) {
      IncrementElementAtCaret(Pressed == VK_UP);
      Key = 0;
    }
    return;
  }
  // The cursor goes to the end of the selection it leaves by.
  const Integer Start = SelStart();
  SetCursor(Pressed == VK_LEFT ? Start : Start + SelLength() - 1);
  Key = 0;
}

void TCustomDBDateTimeEditEh::KeyPress(QChar& Key)
{
  if (FCalendarVisible && (Key == QChar(13) || Key == QChar(27))) {
    CloseUp(Key == QChar(13));
    Key = QChar();
    return;
  }
  // A typed separator is not written: it moves to the next element.
  if (IsMasked() && (Key == FormatSettings.DateSeparator || Key == FormatSettings.TimeSeparator)) {
    JumpToElementAfter(Key);
    Key = QChar();
    return;
  }
  if (IsMasked() && Key == QLatin1Char(' ') && SkipTypedBlank()) {
    FTypedCount = 0;
    Key = QChar();
    return;
  }
  if (IsMasked() && Key >= QLatin1Char('0') && Key <= QLatin1Char('9')) {
    const Integer At = SelStart();
    if (FTypedCount > 0 && SelLength() <= 1 && At == FTypedFrom + FTypedCount) {
      ++FTypedCount;
    } else {
      FTypedFrom = At;
      FTypedCount = 1;
    }
  } else {
    FTypedCount = 0;
  }
  inherited::KeyPress(Key);
}

// The blank between the date and the time, typed as people write it: past
// it already (the mask moved there after the year), it is taken as read; on
// it, the caret steps over. It never blanks a place of the time.
bool TCustomDBDateTimeEditEh::SkipTypedBlank()
{
  const String Template = DateTimeEditFormatToTemplateEh(FEditFormat);
  const Integer Caret = SelStart();
  if (SelLength() > 1)
    return false;
  if (Caret > 0 && Caret <= Template.size() && Template[Caret - 1] == QLatin1Char(' '))
    return true;
  if (Caret < Template.size() && Template[Caret] == QLatin1Char(' ')) {
    SetSelStart(Caret + 1);
    SetSelLength(0);
    return true;
  }
  return false;
}

bool TCustomDBDateTimeEditEh::DoMouseWheelDown(TShiftState Shift, TPoint MousePos)
{
  if (inherited::DoMouseWheelDown(Shift, MousePos))
    return true;
  if (!Shift.Empty() || !CanStep())
    return false;
  IncrementElementAtCaret(false);
  return true;
}

bool TCustomDBDateTimeEditEh::DoMouseWheelUp(TShiftState Shift, TPoint MousePos)
{
  if (inherited::DoMouseWheelUp(Shift, MousePos))
    return true;
  if (!Shift.Empty() || !CanStep())
    return false;
  IncrementElementAtCaret(true);
  return true;
}

void TCustomDBDateTimeEditEh::WndProc(TMessage& Message)
{
  if (FCalendarVisible) {
    auto* Form = dynamic_cast<TCustomForm*>(FDropDownCalendar);
    TWinControl* Target = Form && Form->ActiveControl() ? Form->ActiveControl() : FDropDownCalendar;
    switch (Message.Msg) {
    case WM_KEYDOWN:
    case WM_CHAR:
      // The calendar never takes the focus: its keys come through here.
      Message.Result = Target->Perform(Message.Msg, Message.WParam, Message.LParam);
      return;
    case CM_MOUSEWHEEL:
      Message.Result = Target->Perform(Message.Msg, Message.WParam, Message.LParam);
      if (Message.Result != 0)
        return;
      break;
    case WM_KILLFOCUS:
      if (!InsideCalendar(FindControl(HWND(Message.WParam)))) {
        // Another window has the focus: the calendar ends as a drop-down
        // that lost the activation, leaving the focus where it went.
        if (auto* DropDownForm = dynamic_cast<TCustomDropDownFormEh*>(FDropDownCalendar);
            DropDownForm && DropDownForm->CallbackProc()) {
          EndPopupActivation(DropDownForm);
          DropDownForm->Perform(WM_ACTIVATE, WA_INACTIVE, 0);
        }
        CloseUp(false);
      }
      break;
    case CM_CANCELMODE: {
      inherited::WndProc(Message);
      auto* From = reinterpret_cast<TControl*>(Message.LParam);
      auto* FromWin = dynamic_cast<TWinControl*>(From);
      if (From != this && !InsideCalendar(From) && !(FromWin && ContainsControl(FromWin)))
        CloseUp(false);
      return;
    }
    default:
      break;
    }
  }
  inherited::WndProc(Message);
}

void TCustomDBDateTimeEditEh::CMWantSpecialKey(TMessage& Message)
{
  const Word Key = Word(Message.WParam);
  if (FCalendarVisible && (Key == VK_RETURN || Key == VK_ESCAPE)) {
    Message.Result = 1;
    return;
  }
  inherited::CMWantSpecialKey(Message);
}

void TCustomDBDateTimeEditEh::CMEnter(TMessage& Message)
{
  UpdateFourDigitYear();
  inherited::CMEnter(Message);
}

void TCustomDBDateTimeEditEh::WMPaste(TMessage& Message)
{
  const String Clip = Clipboard()->AsText();
  // A pasted value replaces the whole date, not one place of it.
  if (SelStart() == 0 && SelLength() <= 1 && !Clip.isEmpty())
    SelectAll();
  const bool Whole = SelLength() >= EditText().size();
  // Digits pasted over a part of the date fill its places as typed digits do.
  if (!IsMasked() || Clip.isEmpty() || (IsDigitsOnly(Clip) && !Whole)) {
    inherited::WMPaste(Message);
    return;
  }
  if (!EditCanModify())
    return;
  // Anything else is one whole date read as such, or refused: the masked
  // places never take it character by character, and the exit completion
  // never invents what the paste lacked.
  Variant V = FValue;
  if (!PastedValue(Clip, V)) {
    MessageBeep(0);
    return;
  }
  InternalSetValue(V);
  UserChanged();
  SelectAll();
}

bool TCustomDBDateTimeEditEh::PastedValue(const String& Clip, Variant& Value) const
{
  const TDateTimeElementsMaskPosEh& P = FDateTimeMaskPos;
  const bool Dates = P.Year.Present || P.Month.Present || P.Day.Present;
  const bool Times = P.Hour.Present || P.Min.Present || P.Sec.Present;
  if (IsDigitsOnly(Clip)) {
    // Bare digits fill every place of the mask, or they are no date.
    const String Empty = FormatMaskText(EditMask(), String());
    if (Clip.size() != Empty.count(QLatin1Char(' ')))
      return false;
    String Filled = Empty;
    qsizetype Next = 0;
    for (QChar& C : Filled)
      if (C == QLatin1Char(' '))
        C = Clip[Next++];
    return TextToDateTimeValue(Filled, Value, false);
  }
  TDateTime DT;
  const TTextDateKindEh Kind = Dates && Times ? tdkDateTimeEh : Times ? tdkTimeEh : tdkDateEh;
  if (!TextToDateTimeEh(Clip, Kind, DT))
    return false;
  TDateTimePartsEh Parts = ValueToDateTimePartsEh(VarFromDateTime(DT));
  if (!Times)
    Parts.Hour = Parts.Min = Parts.Sec = -1;
  if (!Dates)
    Parts.Year = Parts.Month = Parts.Day = -1;
  return DateTimePartsToValueEh(Parts, P, Value, true);
}

void RegisterDBCtrlsEhDateTimeEditClasses()
{
  RegisterDBCtrlsEhClasses();
  RegisterPopupDateTimeCalendarEhClasses();
  RegisterEnum<TDateTimeKindEh>("TDateTimeKindEh", {"dtkDateEh", "dtkTimeEh", "dtkDateTimeEh", "dtkCustomEh"});
  RegisterClassInfo<TCustomDBDateTimeEditEh, TCustomDBEditEh>("TCustomDBDateTimeEditEh");
  RegisterClassInfo<TDBDateTimeEditEh, TCustomDBDateTimeEditEh>("TDBDateTimeEditEh")
    .Property("Kind", &TDBDateTimeEditEh::Kind, &TDBDateTimeEditEh::SetKind)
    .Stored(&TDBDateTimeEditEh::KindStored)
    .Event("OnCloseUp", &TDBDateTimeEditEh::OnCloseUp)
    .Event("OnDropDown", &TDBDateTimeEditEh::OnDropDown);
  using P = TCustomDBEditEh;
  P::RegisterPublishedProperties(TDBDateTimeEditEh::StaticClass(), {P::ppButtonEh, P::ppValueEh});
  RegisterClasses({TDBDateTimeEditEh::StaticClass()});
}
