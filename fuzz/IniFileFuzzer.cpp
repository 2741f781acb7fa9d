// IniFileFuzzer.cpp: reads texts as INI files (the site's rights file) and
// checks that what was read is written and read back the same.
#include "platform/rtl/IniFiles.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// Every section with its lines as the reader keeps them.
QStringList Contents(const TMemIniFile& Ini)
{
  QStringList Out;
  TStringList Sections, Values;
  Ini.ReadSections(&Sections);
  for (Integer I = 0; I < Sections.Count(); ++I) {
    Out << QLatin1Char('[') + Sections[I] + QLatin1Char(']');
    Ini.ReadSectionValues(Sections[I], &Values);
    for (Integer J = 0; J < Values.Count(); ++J)
      Out << Values[J];
  }
  return Out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
  TStringList Lines;
  Lines.SetText(QString::fromUtf8(reinterpret_cast<const char*>(Data), qsizetype(Size)));
  TMemIniFile Ini{String()};
  Ini.SetStrings(&Lines);
  (void)Ini.ReadString(QStringLiteral("Rights"), QStringLiteral("Clerks"), String());
  (void)Ini.ReadInteger(QStringLiteral("Rights"), QStringLiteral("Level"), 0);
  (void)Ini.ReadBool(QStringLiteral("Rights"), QStringLiteral("On"), false);

  TStringList Written;
  Ini.GetStrings(&Written);
  TMemIniFile Again{String()};
  Again.SetStrings(&Written);
  if (Contents(Again) != Contents(Ini))
    std::abort();   // what was read did not survive being written
  return 0;
}
