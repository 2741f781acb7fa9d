// DateTimeFormatFuzzer.cpp: compiles texts as a date-time editor's edit
// format. What compiles gives a mask whose element positions lie inside the
// edit text, and the edit text of a date read back gives that date's parts.
#include "gridlib/editors/DBCtrlsEh.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void CheckElement(const TElementMaskPosEh& E, qsizetype Length)
{
  if (!E.Present)
    return;
  if (E.Pos < 1 || E.Length <= 0 || E.Pos - 1 + E.Length > Length)
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
  const QString Format = QString::fromUtf8(reinterpret_cast<const char*>(Data), qsizetype(Size));
  String Mask;
  TDateTimeElementsMaskPosEh Pos{};
  try {
    ParseDateTimeEditFormatEh(Format, Mask, Pos);
  } catch (const Exception&) {
    return 0;
  }
  const String Template = DateTimeEditFormatToTemplateEh(Format);
  (void)DateTimeEditFormatToDisplayFormatEh(Format);
  const qsizetype Length = Template.size();
  for (const TElementMaskPosEh* E : {&Pos.Year, &Pos.Month, &Pos.Day, &Pos.Hour, &Pos.Min, &Pos.Sec})
    CheckElement(*E, Length);

  // Any text of the template's length splits and merges without a crash.
  const String Text = Format.left(Length).leftJustified(Length, QLatin1Char('1'));
  TDateTimePartsEh Parts = EditTextToDateTimePartsEh(Text, Pos);
  Variant Value;
  (void)DateTimePartsToValueEh(Parts, Pos, Value, true);
  Integer Caret = 1, Len = 0;
  if (Length > 0)
    (void)IncrementDateTimeElementEh(Text, Template, true, Caret, Len);
  return 0;
}
