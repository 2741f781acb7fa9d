// LzwDecodeFuzzer.cpp: feeds code streams to the LZW decoder. It must end
// with the bytes or one of its two errors; whatever it expands must encode
// and expand again to the same bytes.
//
// With VELMORA_WRITE_SEEDS=<folder> it writes the seed corpus (streams our
// own encoder makes) into that folder and exits.
#include "report/export/QRLzw.h"

#include "platform/rtl/SysUtils.h"

#include <QDir>
#include <QFile>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void WriteLzwSeeds(const char* Folder)
{
  QDir().mkpath(QString::fromLocal8Bit(Folder));
  const QList<QByteArray> Inputs = {QByteArray(), QByteArray("A"), QByteArray(600, 'x'),
                                    QByteArray("TOBEORNOTTOBEORTOBEORNOT"), QByteArray(3000, '\0')};
  int N = 0;
  for (const QByteArray& In : Inputs) {
    QFile F(QDir(QString::fromLocal8Bit(Folder)).filePath(QStringLiteral("seed%1").arg(++N)));
    if (F.open(QIODevice::WriteOnly))
      F.write(LZWEncodeBytes(In));
  }
  QByteArray Mixed;
  for (int I = 0; I < 5000; ++I)
    Mixed.append(char((I * 7) % 251));
  QFile F(QDir(QString::fromLocal8Bit(Folder)).filePath(QStringLiteral("seed%1").arg(++N)));
  if (F.open(QIODevice::WriteOnly))
    F.write(LZWEncodeBytes(Mixed));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
  if (const char* Folder = std::getenv("VELMORA_WRITE_SEEDS")) {
    WriteLzwSeeds(Folder);
    std::exit(0);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
  if (Size > 8192)
    return 0;   // a code may expand to 4 KB: keep each run small
  const QByteArray In(reinterpret_cast<const char*>(Data), qsizetype(Size));
  QByteArray Out;
  try {
    Out = LZWDecodeBytes(In);
  } catch (const Exception& E) {
    if (E.Message() != QStringLiteral("LZWDecode: End of stream") &&
        E.Message() != QStringLiteral("LZWDecode: code>=idxCodeTable") &&
        E.Message() != QStringLiteral("LZWDecode: code table full without a clear code"))
      std::abort();
    return 0;
  }
  if (LZWDecodeBytes(LZWEncodeBytes(Out)) != Out)
    std::abort();
  return 0;
}
