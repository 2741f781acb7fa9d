// LzwCodecTest.cpp: the LZW code stream against its own decoder and against
// qpdf's LZWDecode filter, at the sizes where the code width changes.
#include "report/export/QRLzw.h"

#include "platform/rtl/SysUtils.h"
#include "tests/support/ProgramWait.h"

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

QByteArray LzwRandomBytes(int Size, quint32 Seed, int Alphabet)
{
  QRandomGenerator G(Seed);
  QByteArray B(Size, Qt::Uninitialized);
  for (char& C : B)
    C = char(G.bounded(Alphabet));
  return B;
}

// Inputs of every shape the codec meets: empty, one byte, runs that name
// the entry just made, text, and lengths around the width changes and the
// table's end.
std::vector<std::pair<std::string, QByteArray>> LzwCases()
{
  std::vector<std::pair<std::string, QByteArray>> Cases = {
    {"empty", QByteArray()},
    {"one byte", QByteArray("A")},
    {"run", QByteArray(5000, 'x')},
    {"text", QByteArray("TOBEORNOTTOBEORTOBEORNOT#TOBEORNOTTOBEORTOBEORNOT")},
    {"random 1 MB", LzwRandomBytes(1 << 20, 7, 256)},
    {"two letters", LzwRandomBytes(300000, 11, 2)},
  };
  // Distinct byte pairs make one new entry per code, so N codes end with
  // the last code and the end code around entries 511, 1023, 2047, 4095.
  for (int Codes : {251, 252, 253, 254, 255, 256, 765, 766, 767, 1789, 1790, 1791, 3837, 3838, 3839, 3840}) {
    QByteArray B;
    for (int I = 0; B.size() < Codes; ++I)
      B.append(char(I % 256));
    Cases.push_back({"codes " + std::to_string(Codes), B});
  }
  return Cases;
}

// Wraps the codes in a one-object PDF and has qpdf decode the stream.
QByteArray QpdfDecode(const QByteArray& Codes, const QTemporaryDir& Dir)
{
  QByteArray Pdf = "%PDF-1.3\n";
  QList<qsizetype> Offsets;
  auto Obj = [&](const QByteArray& Body) {
    Offsets.append(Pdf.size());
    Pdf += QByteArray::number(Offsets.size()) + " 0 obj\n" + Body + "\nendobj\n";
  };
  Obj("<< /Type /Catalog /Pages 2 0 R >>");
  Obj("<< /Type /Pages /Kids [] /Count 0 >>");
  Obj("<< /Length " + QByteArray::number(Codes.size()) + " /Filter /LZWDecode >>\nstream\n" + Codes + "\nendstream");
  const qsizetype XRef = Pdf.size();
  Pdf += "xref\n0 4\n0000000000 65535 f \n";
  for (qsizetype O : Offsets)
    Pdf += QByteArray::number(qlonglong(O)).rightJustified(10, '0') + " 00000 n \n";
  Pdf += "trailer\n<< /Size 4 /Root 1 0 R >>\nstartxref\n" + QByteArray::number(qlonglong(XRef)) + "\n%%EOF\n";
  const QString In = Dir.filePath(QStringLiteral("lzw.pdf"));
  QFile F(In);
  F.open(QIODevice::WriteOnly);
  F.write(Pdf);
  F.close();
  QProcess P;
  P.start(QStringLiteral("qpdf"), {QStringLiteral("--show-object=3"), QStringLiteral("--filtered-stream-data"), In});
  P.waitForFinished(ProgramWaitMs);
  EXPECT_EQ(P.exitCode(), 0) << P.readAllStandardError().toStdString();
  return P.readAllStandardOutput();
}

} // namespace

TEST(LzwCodec, RoundTripsAndAgreesWithQpdf)
{
  QTemporaryDir Dir;
  for (const auto& [Name, Data] : LzwCases()) {
    SCOPED_TRACE(Name);
    const QByteArray Codes = LZWEncodeBytes(Data);
    EXPECT_EQ(LZWDecodeBytes(Codes), Data);
    const QByteArray Theirs = QpdfDecode(Codes, Dir);
    EXPECT_EQ(Theirs.size(), Data.size());
    EXPECT_TRUE(Theirs == Data);
  }
  // Empty input: clear and end codes, 18 bits in three bytes.
  EXPECT_EQ(LZWEncodeBytes(QByteArray()), QByteArray("\x80\x40\x40", 3));
}

TEST(LzwCodec, StreamsAndDamagedInput)
{
  TMemoryStream In, Codes, Out;
  const QByteArray Data = LzwRandomBytes(70000, 3, 16);
  In.Write(Data.constData(), Integer(Data.size()));
  LZWEncode(&In, &Codes);
  LZWDecode(&Codes, &Out);
  EXPECT_TRUE(Out.Bytes() == Data);

  auto Message = [](const QByteArray& Bytes) {
    try {
      LZWDecodeBytes(Bytes);
    } catch (const Exception& E) {
      return E.Message();
    }
    return String();
  };
  const QByteArray Good = LZWEncodeBytes(QByteArray("ABABABABAB"));
  // Cut before the end code.
  EXPECT_EQ(Message(Good.left(Good.size() - 2)), QStringLiteral("LZWDecode: End of stream"));
  // A first code naming an entry that does not exist yet: 300 in 9 bits after the clear.
  EXPECT_EQ(Message(QByteArray("\x80\x4B\x00\x00", 4)), QStringLiteral("LZWDecode: code>=idxCodeTable"));
  // 4096 entries and no clear code: refused, not written past the table.
  QByteArray Long;
  {
    // Codes of the bytes 0,1,2,... never repeat a pair, so each adds an entry.
    QByteArray Bits;
    int Width = 9, Next = 258;
    std::uint64_t Acc = 0;
    int Count = 0;
    auto Put = [&](int Code) {
      Acc = (Acc << Width) | std::uint64_t(Code);
      Count += Width;
      while (Count >= 8) {
        Count -= 8;
        Bits.append(char((Acc >> Count) & 0xFF));
      }
    };
    Put(256);
    for (int I = 0; I < 5000; ++I) {
      Put(I % 200);
      if (I > 0 && Next < 4097) {
        ++Next;
        if (Next + 1 >= (1 << Width) && Width < 12)
          ++Width;
      }
    }
    Long = Bits;
  }
  EXPECT_EQ(Message(Long), QStringLiteral("LZWDecode: code table full without a clear code"));
}
