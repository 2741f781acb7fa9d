// Mask.cpp: the edit-mask engine and the masked edit box.
#include "platform/gui/Mask.h"

#include "platform/gui/Forms.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>

namespace {

// Splits an edit-mask string into sections, compiles it into a list of places and uses that list
// to format, check and type text. SplitMask does the cutting, TMaskLayout holds the places, and
// the free functions build a layout for a single call. TCustomMaskEdit keeps one layout for its
// mask and sends keys, cut and paste through it, so each edit leaves one character per place.
// Changes made by typing set FModified; text set in code clears it and stores FOldValue, which
// Reset goes back to. Leaving the box with a modified text that fails the mask posts a message,
// whose handler takes the focus back and throws.
struct TMaskSections {
  String Mask;
  Integer Separator = -1;   // index of the separator that ends the mask
  bool Save = true;
  QChar Blank = DefaultBlank;
};

// Splits "mask;save;blank"; a separator escaped with '\' belongs to the mask.
TMaskSections SplitMask(const String& EditMask)
{
  TMaskSections S;
  const Integer N = Integer(EditMask.size());
  Integer I = 0;
  for (; I < N; ++I) {
    // The escape and the character after it are passed over together. In "\;00;0" the ';' at index
    // 1 stays in the mask, and the mask ends at the ';' at index 4.
    if (EditMask[I] == mDirLiteral) {
      ++I;
      continue;
    }
    if (EditMask[I] == MaskFieldSeparator)
      break;
  }
  S.Mask = EditMask.left(std::min(I, N));
  if (I >= N)
    return S;
  S.Separator = I;
  // For "00;0;*" the mask ends at 2, SaveEnd is 4, the save section is "0" and the blank is '*'.
  const Integer SaveEnd = Integer(EditMask.indexOf(MaskFieldSeparator, I + 1));
  const String Save = SaveEnd < 0 ? EditMask.mid(I + 1) : EditMask.mid(I + 1, SaveEnd - I - 1);
  // Only the first character of the section counts. An empty section keeps the default, so "00;;*"
  // still saves the literals.
  S.Save = Save.isEmpty() || Save[0] != MaskNoSave;
  if (SaveEnd >= 0 && SaveEnd + 1 < N)
    S.Blank = EditMask[SaveEnd + 1];
  return S;
}

bool IsMaskChar(QChar C)
{
  switch (C.unicode()) {
  case u'0': case u'9': case u'#': case u'L': case u'l': case u'A': case u'a': case u'C': case u'c':
    return true;
  default:
    return false;
  }
}

// Compares codes directly, because QChar::isDigit also takes the decimal digits of other scripts.
bool IsAsciiDigit(QChar C) { return C >= QLatin1Char('0') && C <= QLatin1Char('9'); }

// Whether a place of kind Kind takes C as a character (not as a blank).
bool KindAccepts(QChar Kind, QChar C)
{
  switch (Kind.unicode()) {
  case u'0': case u'9': return IsAsciiDigit(C);
  case u'#': return IsAsciiDigit(C) || C == QLatin1Char('+') || C == QLatin1Char('-');
  case u'L': case u'l': return C.isLetter();
  case u'A': case u'a': return C.isLetter() || IsAsciiDigit(C);
  // A space is content for these two kinds; control characters are refused.
  case u'C': case u'c': return C >= QLatin1Char(' ') && C.isPrint();
  default: return false;
  }
}

// The lower-case letters are the optional kinds; '9' and '#' have no case and have to be named.
bool IsOptionalKind(QChar Kind) { return Kind == mMskDigitOpt || Kind == mMskNumSymOpt || Kind.isLower(); }

const String MaskEditErrorText = QStringLiteral("Invalid input value.  Use escape key to abandon changes");

} // namespace

// ---------------------------------------------------------------------------
// Mask routines.

Integer MaskGetFldSeparator(const String& EditMask)
{
  const Integer I = SplitMask(EditMask).Separator;
  // SplitMask counts from 0 and this function from 1: "00;1" has its separator at index 2 and
  // gives 3.
  return I < 0 ? -1 : I + 1;
}

bool MaskGetMaskSave(const String& EditMask) { return SplitMask(EditMask).Save; }
QChar MaskGetMaskBlank(const String& EditMask) { return SplitMask(EditMask).Blank; }

String FormatMaskText(const String& EditMask, const String& Value)
{
  const TMaskLayout L(EditMask);
  // The two kinds of value need different handling. For the mask "00-00" the value is "12-34" and
  // is copied place by place; for "00-00;0" it is "1234" and its characters are dealt out to the
  // input places, giving "12-34" as well.
  return L.SaveLiterals() ? L.Pad(Value, QLatin1Char(' ')) : L.FormatRaw(Value, QLatin1Char(' '));
}

String MaskDoFormatText(const String& EditMask, const String& Value, QChar Blank)
{
  // The caller's Blank is used here, not the one written in the mask.
  return TMaskLayout(EditMask).FormatRaw(Value, Blank);
}

String PadInputLiterals(const String& EditMask, const String& Value, QChar Blank)
{
  return TMaskLayout(EditMask).Pad(Value, Blank);
}

// ---------------------------------------------------------------------------
// TMaskLayout.

TMaskLayout::TMaskLayout(const String& EditMask)
{
  const TMaskSections S = SplitMask(EditMask);
  FSaveLiterals = S.Save;
  FBlank = S.Blank;
  Integer Case = 0;
  const String& M = S.Mask;
  for (Integer I = 0; I < Integer(M.size()); ++I) {
    const QChar C = M[I];
    if (C == mDirLiteral) {
      // The escaped character is stored as it stands, so "\/" shows a slash and not the date
      // separator. A '\' with nothing after it adds no place.
      if (I + 1 < Integer(M.size()))
        FPlaces.push_back({QChar(), M[++I], 0});
      continue;
    }
    if (C == mDirReverse) {
      // The directive counts for the whole mask, wherever it stands, and adds no place.
      FReverseDir = true;
      continue;
    }
    if (C == mDirUpperCase) {
      Case = 1;
      continue;
    }
    if (C == mDirLowerCase) {
      // "<>" is read as one directive that ends the case change. In ">LL<>L" the first two places
      // get Case 1 and the third gets 0.
      const bool EndsCase = I + 1 < Integer(M.size()) && M[I + 1] == mDirUpperCase;
      Case = EndsCase ? 0 : -1;
      I += EndsCase ? 1 : 0;
      continue;
    }
    if (IsMaskChar(C)) {
      FPlaces.push_back({C, QChar(), Case});
      continue;
    }
    // The separators are copied from FormatSettings now; a layout already built keeps its own when
    // the settings change later.
    QChar Shown = C;
    if (C == mMskDateSeparator)
      Shown = FormatSettings.DateSeparator;
    else if (C == mMskTimeSeparator)
      Shown = FormatSettings.TimeSeparator;
    FPlaces.push_back({QChar(), Shown, 0});
  }
}

// Place looks up with vector::at, so Pos must lie in 0..Count() - 1 or std::out_of_range is
// thrown.
bool TMaskLayout::IsRequired(Integer Pos) const
{
  return !IsLiteral(Pos) && !IsOptionalKind(Place(Pos).Kind);
}

// A blank, or a space where the place is not one that takes any character.
bool TMaskLayout::IsEmptyAt(Integer Pos, QChar C) const
{
  const QChar Kind = Place(Pos).Kind;
  return C == FBlank || (C == QLatin1Char(' ') && Kind != mMskAscii && Kind != mMskAsciiOpt);
}

bool TMaskLayout::Fits(Integer Pos, QChar C) const
{
  if (IsLiteral(Pos))
    return true;
  // Emptiness is tested before the kind. At a 'C' place KindAccepts would take the blank '_' as a
  // character, and a required place left empty would pass.
  if (IsEmptyAt(Pos, C))
    return !IsRequired(Pos);
  return KindAccepts(Place(Pos).Kind, C);
}

QChar TMaskLayout::Accept(Integer Pos, QChar C) const
{
  // NextInput answers Count() when no input place is left, and callers pass that on unchecked, so
  // the range test comes before Place is used.
  if (Pos < 0 || Pos >= Count() || IsLiteral(Pos))
    return QChar();
  const TPlace& P = Place(Pos);
  // A space leaves an optional place empty.
  const bool Space = C == QLatin1Char(' ') && (IsOptionalKind(P.Kind) || P.Kind == mMskAscii);
  // A space typed at a '9' place comes back as a space and not as the blank; IsEmptyAt counts both
  // as empty. At a '0' place it is refused.
  if (!Space && !KindAccepts(P.Kind, C))
    return QChar();
  if (P.Case > 0)
    return C.toUpper();
  if (P.Case < 0)
    return C.toLower();
  return C;
}

// In "(00) 00" the places 3 and 4 are literals, so NextInput(3) gives 5 and PrevInput(5) gives 2.
Integer TMaskLayout::NextInput(Integer Pos) const
{
  for (Integer I = std::max(Pos, 0); I < Count(); ++I)
    if (!IsLiteral(I))
      return I;
  return Count();
}

Integer TMaskLayout::PrevInput(Integer Pos) const
{
  for (Integer I = std::min(Pos, Count()) - 1; I >= 0; --I)
    if (!IsLiteral(I))
      return I;
  return -1;
}

String TMaskLayout::FormatRaw(const String& Raw, QChar Blank) const
{
  if (!IsMasked())
    return Raw;
  String R(Count(), Blank);
  const Integer N = Integer(Raw.size());
  // With '!' both the mask and Raw are walked from the end. Raw "123" in "!99-99" gives "_1-23",
  // and in "99-99" it gives "12-3_". Characters that find no place are dropped, at the start with
  // '!' and at the end without.
  Integer J = FReverseDir ? N - 1 : 0;
  for (Integer K = 0; K < Count(); ++K) {
    const Integer I = FReverseDir ? Count() - 1 - K : K;
    if (IsLiteral(I)) {
      R[I] = Literal(I);
      continue;
    }
    if (FReverseDir ? J >= 0 : J < N) {
      R[I] = Raw[J];
      J += FReverseDir ? -1 : 1;
    }
  }
  return R;
}

// The result has exactly Count() characters: a longer Value is cut, a shorter one filled, and
// whatever stands at a literal place is replaced. "12/3" in "00-00" becomes "12-3_".
String TMaskLayout::Pad(const String& Value, QChar Blank) const
{
  if (!IsMasked())
    return Value;
  String R(Count(), Blank);
  for (Integer I = 0; I < Count(); ++I) {
    if (IsLiteral(I))
      R[I] = Literal(I);
    else if (I < Integer(Value.size()))
      R[I] = Value[I];
  }
  return R;
}

String TMaskLayout::TextOf(const String& EditText) const
{
  if (!IsMasked() || !FSaveLiterals)
    return RawOf(EditText);
  // Nothing is trimmed here, so each character keeps its place and the text can be laid back by
  // Pad: "12-3_" gives "12-3 ".
  String R = Pad(EditText, FBlank);
  for (Integer I = 0; I < Count(); ++I)
    if (!IsLiteral(I) && R[I] == FBlank)
      R[I] = QLatin1Char(' ');
  return R;
}

String TMaskLayout::RawOf(const String& EditText) const
{
  if (!IsMasked())
    return EditText;
  const String Full = Pad(EditText, FBlank);
  String R;
  for (Integer I = 0; I < Count(); ++I)
    if (!IsLiteral(I))
      R += Full[I] == FBlank ? QChar(QLatin1Char(' ')) : Full[I];
  // Only the side that FormatRaw fills last is trimmed, so the characters left return to the same
  // places. "1_-3_" gives "1 3", with the inner gap kept; with '!' "_1-23" gives "123".
  Integer B = 0, E = Integer(R.size());
  if (FReverseDir)
    while (B < E && R[B] == QLatin1Char(' '))
      ++B;
  else
    while (E > B && R[E - 1] == QLatin1Char(' '))
      --E;
  return R.mid(B, E - B);
}

String TMaskLayout::SpacesToBlanks(String EditText) const
{
  for (Integer I = 0; I < std::min(Count(), Integer(EditText.size())); ++I)
    if (!IsLiteral(I) && EditText[I] == QLatin1Char(' ') && IsEmptyAt(I, EditText[I]))
      EditText[I] = FBlank;
  return EditText;
}

Integer TMaskLayout::FirstInvalid(const String& EditText) const
{
  for (Integer I = 0; I < Count(); ++I) {
    // A text shorter than the mask is checked as if blanks followed, so a missing required place
    // is reported. Literal places pass whatever they hold.
    const QChar C = I < Integer(EditText.size()) ? EditText[I] : FBlank;
    if (!Fits(I, C))
      return I;
  }
  return -1;
}

// ---------------------------------------------------------------------------
// TCustomMaskEdit.

TCustomMaskEdit::TCustomMaskEdit(TComponent* AOwner) : TCustomEdit(AOwner) {}

// The qualified call matters: this class's own GetText calls EditText, and going through it would
// recurse without end.
String TCustomMaskEdit::EditText() const { return TCustomEdit::GetText(); }

TCaption TCustomMaskEdit::GetText() const
{
  return IsMasked() ? FLayout.TextOf(EditText()) : TCustomEdit::GetText();
}

void TCustomMaskEdit::SetRawEditText(const String& Value)
{
  // While the flag is up, WidgetTextChanged hands a change straight to the base class and does not
  // lay the text into the mask again.
  FSettingText = true;
  TCustomEdit::SetTextValue(Value);
  FSettingText = false;
}

// Text set in code: with the literals when the mask saves them, the bare
// characters otherwise; spaces in input places are empty places.
void TCustomMaskEdit::SetTextValue(const TCaption& Value)
{
  String New = Value;
  if (IsMasked()) {
    New = FLayout.SaveLiterals() ? FLayout.Pad(Value, FLayout.Blank()) : FLayout.FormatRaw(Value, FLayout.Blank());
    New = FLayout.SpacesToBlanks(New);
  }
  SetRawEditText(New);
  // From here on this is the text Reset restores, and with FModified off an exit does not check it
  // against the mask.
  FOldValue = EditText();
  FModified = false;
  if (IsMasked())
    SetCursor(0);
}

// Takes the text as shown, place by place, even when the mask does not save its literals.
void TCustomMaskEdit::SetEditText(const String& Value)
{
  const String New = IsMasked() ? FLayout.Pad(Value, FLayout.Blank()) : Value;
  // Set before the early return, so that a text equal to the present one still becomes the one
  // Reset restores and ends the modified state.
  FOldValue = New;
  FModified = false;
  if (New == EditText())
    return;
  SetRawEditText(New);
  Perform(CM_TEXTCHANGED);
  if (IsMasked())
    SetCursor(0);
}

void TCustomMaskEdit::SetEditMask(const String& Value)
{
  if (Value == FEditMask)
    return;
  // The characters typed so far, without the old literals.
  const String Raw = FLayout.RawOf(EditText());
  FEditMask = Value;
  // Replaced only after RawOf has read the old text, which needs the old layout to tell input
  // places from literals.
  FLayout = TMaskLayout(Value);
  // "12-34" under "00-00" is held as "1234" and becomes "12.34" under "00.00". With an empty mask
  // the layout has no places and the bare characters stay as they are.
  const String New = FLayout.SpacesToBlanks(FLayout.FormatRaw(Raw, FLayout.Blank()));
  if (QLineEdit* E = qobject_cast<QLineEdit*>(Widget())) {
    // 32767 is QLineEdit's default limit, so neither a masked text nor one with no positive
    // FMaxLength is cut short.
    E->setMaxLength(IsMasked() || FMaxLength <= 0 ? 32767 : FMaxLength);
    E->setAcceptDrops(!IsMasked());
  }
  FOldValue = New;
  FModified = false;
  if (New != EditText()) {
    SetRawEditText(New);
    Perform(CM_TEXTCHANGED);
  }
  if (IsMasked())
    SetCursor(0);
}

void TCustomMaskEdit::SetMaxLength(Integer Value)
{
  // The edit's own, so that a multi-line window holds it too.
  TCustomEdit::SetMaxLength(Value);
  // A masked text is held by its mask, not by a length.
  if (QLineEdit* E = qobject_cast<QLineEdit*>(Widget()); E && IsMasked())
    E->setMaxLength(32767);
}

void TCustomMaskEdit::InitializeWidget()
{
  TCustomEdit::InitializeWidget();
  // SetEditMask skips these settings when Widget() gives it no line edit, so they are applied once
  // the base class has set the widget up.
  if (QLineEdit* E = qobject_cast<QLineEdit*>(Widget())) {
    if (IsMasked())
      E->setMaxLength(32767);
    // Dropped text would bypass the mask.
    E->setAcceptDrops(!IsMasked());
  }
}

// The widget changed its text by itself (its context menu, an input
// method): a masked text is laid back into the mask.
void TCustomMaskEdit::WidgetTextChanged(const String& Text)
{
  // Only a text whose length differs from the mask is laid back; Pad then cuts or fills it and
  // restores the literals.
  if (FSettingText || !IsMasked() || Text.size() == FLayout.Count()) {
    TCustomEdit::WidgetTextChanged(Text);
    return;
  }
  SetRawEditText(FLayout.Pad(Text, FLayout.Blank()));
  // Counts as typing, so the exit check covers it and Escape can undo it.
  FModified = true;
  Perform(CM_TEXTCHANGED);
}

// In a masked box the caret is one selected character, except at the end, where nothing is left to
// select. This is why the methods below take only a SelLength above 1 for a real selection.
void TCustomMaskEdit::SetCursor(Integer Pos)
{
  const Integer Len = Integer(EditText().size());
  Pos = std::clamp(Pos, 0, Len);
  SetSelStart(Pos);
  if (IsMasked() && Pos < Len)
    SetSelLength(1);
}

void TCustomMaskEdit::CheckCursor()
{
  if (IsMasked() && SelLength() == 0)
    SetCursor(SelStart());
}

void TCustomMaskEdit::ApplyTyping(const String& NewText, Integer CursorPos)
{
  if (NewText != EditText()) {
    SetRawEditText(NewText);
    // Set before the notification, so that code run by it already finds the text modified.
    FModified = true;
    Perform(CM_TEXTCHANGED);
  }
  // The caret moves even when the text is the same, as when a character is typed over an equal
  // one.
  SetCursor(CursorPos);
}

// Text must already have Count() characters, as Pad gives it: the range is clipped to the mask and
// not to Text.
void TCustomMaskEdit::ClearRange(String& Text, Integer Start, Integer Length) const
{
  const Integer End = std::min(Start + Length, FLayout.Count());
  for (Integer I = std::max(Start, 0); I < End; ++I)
    if (!FLayout.IsLiteral(I))
      Text[I] = FLayout.Blank();
}

// Types C at the caret: over the selection, or into the next input place;
// answers false when the mask refuses it.
bool TCustomMaskEdit::InputChar(QChar C)
{
  String T = FLayout.Pad(EditText(), FLayout.Blank());
  const Integer Start = SelStart();
  const Integer Len = SelLength();
  // A caret on a literal types into the next input place. At the end of the mask P is Count(),
  // which Accept refuses.
  const Integer P = FLayout.NextInput(Start);
  const QChar Stored = FLayout.Accept(P, C);
  if (Stored.isNull()) {
    // The literal that the caret has just skipped may be typed too.
    const Integer Before = P - 1;
    // In "00-00" the caret jumps from place 1 to 3 after the second digit. A '-' typed then is
    // refused at 3 but matches the literal at 2, so it counts as typed and changes nothing.
    // Pasting "12-34" relies on this.
    if (Len <= 1 && Before >= 0 && Before < FLayout.Count() && FLayout.IsLiteral(Before) &&
        FLayout.Literal(Before) == C)
      return true;
    return false;
  }
  // The selection is cleared only once C is accepted, so a refused character costs no text, and
  // before C is stored, since P may lie inside the range.
  if (Len > 1)
    ClearRange(T, Start, Len);
  T[P] = Stored;
  ApplyTyping(T, FLayout.NextInput(P + 1));
  return true;
}

void TCustomMaskEdit::InsertText(const String& Value)
{
  if (Value.isEmpty())
    return;
  // Each accepted character moves the caret for the next one. The first line break or refused
  // character ends the run, and what was typed before it stays.
  for (QChar C : Value) {
    if (C == QLatin1Char('\r') || C == QLatin1Char('\n'))
      break;
    if (!InputChar(C)) {
      MessageBeep(0);
      break;
    }
  }
}

void TCustomMaskEdit::SetSelText(const String& Value)
{
  if (!IsMasked()) {
    TCustomEdit::SetSelText(Value);
    return;
  }
  const Integer Start = SelStart();
  const Integer Len = SelLength();
  // A single selected character is just the caret and is overwritten by the typing. A longer
  // selection is blanked first, so an empty Value clears it.
  if (Len > 1) {
    String T = FLayout.Pad(EditText(), FLayout.Blank());
    ClearRange(T, Start, Len);
    ApplyTyping(T, Start);
  }
  InsertText(Value);
}

void TCustomMaskEdit::ArrowKeys(Word Key)
{
  const Integer Start = SelStart();
  const Integer Len = SelLength();
  const Integer Count = FLayout.Count();
  switch (Key) {
  case VK_LEFT: {
    // A real selection collapses to its start. Otherwise literals are jumped, from 3 to 1 in
    // "00-00", and with no input place to the left the caret stays.
    const Integer P = Len > 1 ? Start : FLayout.PrevInput(Start);
    SetCursor(P < 0 ? Start : P);
    return;
  }
  case VK_RIGHT:
    SetCursor(Len > 1 ? Start + Len : Start < Count ? FLayout.NextInput(Start + 1) : Count);
    return;
  case VK_HOME: SetCursor(FLayout.NextInput(0)); return;
  case VK_END: SetCursor(Count); return;
  default: return;
  }
}

// Backspace and Delete clear places to blanks; nothing moves.
void TCustomMaskEdit::DeleteKeys(Word Key)
{
  String T = FLayout.Pad(EditText(), FLayout.Blank());
  const Integer Start = SelStart();
  const Integer Len = SelLength();
  if (Len > 1) {
    ClearRange(T, Start, Len);
    ApplyTyping(T, Start);
    return;
  }
  if (Key == VK_BACK) {
    // Backspace clears the nearest input place before the caret, passing over literals: from 3 in
    // "00-00" it blanks place 1 and stops there.
    const Integer P = FLayout.PrevInput(Start);
    if (P < 0) {
      SetCursor(Start);
      return;
    }
    ClearRange(T, P, 1);
    ApplyTyping(T, P);
    return;
  }
  // Delete blanks the place under the caret and stays on it; on a literal the text does not
  // change.
  ClearRange(T, Start, 1);
  ApplyTyping(T, Start);
}

void TCustomMaskEdit::KeyDown(Word& Key, TShiftState Shift)
{
  inherited::KeyDown(Key, Shift);
  // A zero Key means the key has been used up, here by the base class and below by this method.
  if (!IsMasked() || Key == 0 || Shift.Contains(ssAlt))
    return;
  const bool ShiftKey = Shift.Contains(ssShift);
  const bool Ctrl = Shift.Contains(ssCtrl);
  switch (Key) {
  case VK_LEFT: case VK_RIGHT: case VK_HOME: case VK_END:
    // With Shift or Ctrl the widget moves the caret and the selection.
    if (!ShiftKey && !Ctrl) {
      ArrowKeys(Key);
      Key = 0;
    }
    return;
  case VK_UP: case VK_DOWN:
    Key = 0;
    return;
  case VK_BACK:
    if (CanType())
      DeleteKeys(Key);
    // Eaten even when the text may not be changed, since the widget's own Backspace would remove a
    // character and shift the rest.
    Key = 0;
    return;
  case VK_DELETE:
    if (ShiftKey)
      Perform(WM_CUT);
    else if (!Ctrl && CanType())
      DeleteKeys(Key);
    Key = 0;
    return;
  case VK_INSERT:
    if (ShiftKey && !Ctrl) {
      Perform(WM_PASTE);
      Key = 0;
    }
    return;
  case 'V': case 'X': case 'Z':
    if (!Ctrl || ShiftKey)
      return;
    // The widget's own paste, cut and undo would break the layout.
    if (Key == 'V')
      Perform(WM_PASTE);
    else if (Key == 'X')
      Perform(WM_CUT);
    // Ctrl+Z gets here without a call and is only eaten; Escape, through Reset, is the way back.
    Key = 0;
    return;
  default:
    return;
  }
}

void TCustomMaskEdit::KeyPress(QChar& Key)
{
  inherited::KeyPress(Key);
  if (!IsMasked() || Key.isNull())
    return;
  const char16_t K = Key.unicode();
  if (K == 1 || K == 3)
    return;   // Ctrl+A and Ctrl+C: the widget selects and copies
  if (K == 27)
    Reset();
  else if (K >= 32 && CanType() && !InputChar(Key))
    MessageBeep(0);
  // Whatever is left is eaten, so the widget inserts nothing itself. Control codes other than
  // those tested above are dropped without a beep.
  Key = QChar();
}

void TCustomMaskEdit::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
  inherited::MouseUp(Button, Shift, X, Y);
  CheckCursor();
}

void TCustomMaskEdit::DoEnter()
{
  // When ValidateEdit brings the focus back, the text is the one that failed. Storing it here
  // would leave Escape nothing good to return to.
  if (!FReEnter)
    FOldValue = EditText();
  FReEnter = false;
  inherited::DoEnter();
  if (IsMasked() && !FAutoSelect)
    CheckCursor();
}

// A text that does not satisfy the mask does not let the focus go: the
// focus is already moving when the exit is reported, so the edit takes it
// back once the move is done, and the error is shown then.
void TCustomMaskEdit::CMExit(TMessage& Message)
{
  if (IsMasked() && !ComponentState().Contains(csDesigning)) {
    Integer Pos = 0;
    // Only a modified text is checked; one set in code, complete or not, lets the focus go.
    if (FModified && !Validate(EditText(), Pos))
      PostMessageOnce(this, CM_MASKREVALIDATE);
    else
      CheckCursor();
  }
  inherited::CMExit(Message);
}

void TCustomMaskEdit::CMMaskRevalidate(TMessage&)
{
  if (Focused())
    return;   // the user came back already
  // The text is checked again, as it may have changed between the posting and now.
  ValidateEdit();
}

void TCustomMaskEdit::Reset()
{
  if (!FModified)
    return;
  SetRawEditText(FOldValue);
  Perform(CM_TEXTCHANGED);
  FModified = false;
  if (IsMasked())
    SetCursor(0);
}

bool TCustomMaskEdit::Validate(const String& Value, Integer& Pos)
{
  Pos = FLayout.FirstInvalid(Value);
  return Pos < 0;
}

void TCustomMaskEdit::ValidateError()
{
  MessageBeep(0);
  throw EDBEditError(MaskEditErrorText);
}

void TCustomMaskEdit::ValidateEdit()
{
  if (!IsMasked() || !FModified)
    return;
  Integer Pos = 0;
  if (Validate(EditText(), Pos))
    return;
  // The user stays in the box to mend the place or to press Escape.
  if (Showing() && CanFocus() && !Focused()) {
    // Raised before SetFocus, because DoEnter reads it to keep FOldValue.
    FReEnter = true;
    SetFocus();
  }
  // Focus and caret are settled first, since ValidateError throws and nothing after it would run.
  SetCursor(Pos);
  ValidateError();
}

void TCustomMaskEdit::Dispatch(TMessage& Message)
{
  switch (Message.Msg) {
  case WM_CUT: WMCut(Message); break;
  case WM_PASTE: WMPaste(Message); break;
  case CM_MASKREVALIDATE: CMMaskRevalidate(Message); break;
  default: inherited::Dispatch(Message); break;
  }
}

void TCustomMaskEdit::DefaultHandler(TMessage& Message)
{
  // A masked text is blanked in place and keeps its length. The return is taken even when typing
  // is not allowed, so the base class never deletes from it.
  if (Message.Msg == WM_CLEAR && IsMasked()) {
    if (CanType()) {
      String T = FLayout.Pad(EditText(), FLayout.Blank());
      const Integer Start = SelStart();
      ClearRange(T, Start, SelLength());
      ApplyTyping(T, Start);
    }
    return;
  }
  inherited::DefaultHandler(Message);
}

void TCustomMaskEdit::WMCut(TMessage& Message)
{
  if (!IsMasked()) {
    DefaultHandler(Message);
    return;
  }
  // The copy is made even when the text may not be changed; the clearing below then does nothing.
  // The one-character caret counts as a selection here.
  if (SelLength() > 0)
    QApplication::clipboard()->setText(SelText());
  TMessage Clear{WM_CLEAR, 0, 0, 0};
  DefaultHandler(Clear);
}

void TCustomMaskEdit::WMPaste(TMessage& Message)
{
  if (!IsMasked()) {
    DefaultHandler(Message);
    return;
  }
  // Goes through SetSelText, so each pasted character has to pass the mask.
  if (CanType())
    SetSelText(QApplication::clipboard()->text());
}

// ---------------------------------------------------------------------------

void RegisterMaskClasses()
{
  RegisterClassInfo<TCustomMaskEdit, TCustomEdit>("TCustomMaskEdit")
    .Property("EditMask", &TCustomMaskEdit::EditMask, &TCustomMaskEdit::SetEditMask);
  RegisterClassInfo<TMaskEdit, TCustomMaskEdit>("TMaskEdit")
    .Property("Text", &TMaskEdit::Text, &TMaskEdit::SetText);
}
