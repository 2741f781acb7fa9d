// OdbcConnStrFuzzer.cpp: parses texts as ODBC connection strings; what is
// parsed, written for the driver and parsed again must give the same
// attributes, so that no value can add or change another attribute.
#include "platform/data/Odbc.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
  const QString Text = QString::fromUtf8(reinterpret_cast<const char*>(Data), qsizetype(Size));
  std::vector<odbc::TConnAttr> Attrs;
  try {
    Attrs = odbc::ParseOdbcConnectionString(Text);
  } catch (const EOleException&) {
    return 0;   // refused with a message, as it should be; what we write must never be
  }
  const std::vector<odbc::TConnAttr> Again = odbc::ParseOdbcConnectionString(odbc::BuildOdbcConnectionString(Attrs));
  if (Again.size() != Attrs.size())
    std::abort();
  for (std::size_t I = 0; I < Attrs.size(); ++I)
    if (Again[I].Key.compare(Attrs[I].Key, Qt::CaseInsensitive) != 0)
      std::abort();
  // A value quoted alone reads back as itself.
  for (const odbc::TConnAttr& A : Attrs) {
    const auto One = odbc::ParseOdbcConnectionString(QStringLiteral("K=") + odbc::QuoteOdbcValue(A.Value));
    if (One.size() != 1 || One[0].Value != A.Value)
      std::abort();
  }
  return 0;
}
