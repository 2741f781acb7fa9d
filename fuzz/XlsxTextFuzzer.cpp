// XlsxTextFuzzer.cpp: feeds texts to what the XLSX filter reads from a
// report's printed text: the number a numeric item shows (finite; a date
// or time never before the spreadsheet's day 0) and the sheet name made
// from a title (one a spreadsheet takes).
#include "report/export/QRNewXLSXFilt.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
  const String Text = String::fromUtf8(reinterpret_cast<const char*>(Data), qsizetype(Size));
  double Value = 0;
  bool HasDate = false, HasTime = false, HasSeconds = false;
  if (TQRXLSXDocumentFilter::ParseNumber(Text, Value, HasDate, HasTime, HasSeconds)) {
    if (!std::isfinite(Value))
      std::abort();
    if ((HasDate || HasTime) && Value < 0)
      std::abort();
  }
  const String Name = TQRXLSXDocumentFilter::ValidSheetName(Text);
  if (Name.isEmpty() || Name.size() > 31 || Name != Name.trimmed() || Name.startsWith(QLatin1Char('\'')) ||
      Name.endsWith(QLatin1Char('\'')))
    std::abort();
  for (QChar C : Name)
    if (String::fromLatin1("[]:*?/\\").contains(C) || C.unicode() < 0x20)
      std::abort();
  return 0;
}
