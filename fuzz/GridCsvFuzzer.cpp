// GridCsvFuzzer.cpp: splits bytes as separated values (';' and '"', and the
// tab text's TAB) and checks what a split gives: rows of fields that, quoted
// and joined again, split to the same rows; or the text format error of a
// quote left open, and only for a text that holds a quote.
#include "gridlib/tools/DBGridEhImpExp.h"

#include <cstdint>
#include <cstdlib>

namespace {

QString JoinQuoted(const std::vector<std::vector<String>>& Rows, QChar Separator)
{
  QStringList Lines;
  for (const std::vector<String>& Row : Rows) {
    QStringList Cells;
    for (String Cell : Row)
      Cells << QLatin1Char('"') + Cell.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
    Lines << Cells.join(Separator);
  }
  return Lines.join(QStringLiteral("\r\n"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Bytes, size_t Size)
{
  const String Text = QString::fromUtf8(reinterpret_cast<const char*>(Bytes), qsizetype(Size));
  for (QChar Separator : {QChar(u';'), QChar(u'\t')}) {
    std::vector<std::vector<String>> Rows;
    try {
      Rows = ParseSeparatedTextEh(Text, Separator, QChar(u'"'));
    } catch (const Exception&) {
      if (!Text.contains(QChar(u'"')))
        std::abort();
      continue;
    }
    for (const auto& Row : Rows)
      for (const String& Cell : Row)
        if (Cell.contains(QChar(0)))
          std::abort();
    // Cells with NUL cannot be joined back; there are none.
    if (ParseSeparatedTextEh(JoinQuoted(Rows, Separator), Separator, QChar(u'"')) != Rows)
      std::abort();
  }
  return 0;
}
