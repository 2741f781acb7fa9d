// TextValuesFuzzer.cpp: reads bytes as a typed or pasted value: a number,
// a date, a date and time, a time. What is read must read again to itself:
// the plain decimal text of a number, in either decimal notation, and a
// date written back in the Russian and the ISO form.
#include "platform/rtl/TextValues.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Bytes, size_t Size)
{
  const String Text = QString::fromUtf8(reinterpret_cast<const char*>(Bytes), qsizetype(Size));
  String Decimal;
  if (TextToDecimal(Text, Decimal)) {
    String Again;
    if (!TextToDecimal(Decimal, Again) || Again != Decimal)
      std::abort();
    String Comma = Decimal;
    Comma.replace(QLatin1Char('.'), QLatin1Char(','));
    if (!TextToDecimal(Comma, Again) || Again != Decimal)
      std::abort();
    double D = 0;
    (void)TextToNumber(Text, D);
  }
  for (TTextDateKind Kind : {tdkDate, tdkTime, tdkDateTime}) {
    TDateTime DT;
    if (!TextToDateTime(Text, Kind, DT))
      continue;
    const String Format = Kind == tdkDate ? QStringLiteral("dd.mm.yyyy")
                          : Kind == tdkTime ? QStringLiteral("hh:nn:ss")
                                              : QStringLiteral("dd.mm.yyyy hh:nn:ss");
    for (const String& F : {Format, String(Format).replace(QStringLiteral("dd.mm.yyyy"), QStringLiteral("yyyy-mm-dd"))}) {
      TDateTime Back;
      if (!TextToDateTime(FormatDateTime(F, DT), Kind, Back) || Back.Val != DT.Val)
        std::abort();
    }
  }
  return 0;
}
