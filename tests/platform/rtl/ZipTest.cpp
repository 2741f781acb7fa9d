// ZipTest.cpp: archives with parts made piece by piece, read back by Info-ZIP.
#include "platform/rtl/Zip.h"
#include "tests/support/ProgramWait.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// A part of Size bytes cut into pieces of the sizes given, in turn (an
// empty piece among them); the byte at I is I * 7 mod 251.
TZipFile::TPieceWriter Pieces(qint64 Size, std::vector<qsizetype> Cuts, qint64& Made)
{
  // The count lives in the caller's variable, which must outlive the writer; it is reset when the
  // writer is built, not at its first call.
  Made = 0;
  std::size_t Turn = 0;
  return [Size, Cuts, Turn, &Made](QByteArray& Piece) mutable {
    // The cuts are used in rotation and the last one is trimmed: 50,000 bytes in cuts of 7000 make
    // seven full pieces and one of 1000.
    const qsizetype N = qsizetype(std::min<qint64>(Cuts[Turn++ % Cuts.size()], Size - Made));
    for (qsizetype I = 0; I < N; ++I)
      Piece += char((Made + I) * 7 % 251);
    Made += N;
    // The answer says whether more is to come, so an empty piece in the middle does not end the
    // part, and a part of size 0 ends at its first call.
    return Made < Size;
  };
}

// Must keep the same formula as Pieces, since the two are compared byte for byte.
QByteArray Bytes(qint64 Size)
{
  QByteArray B;
  for (qint64 I = 0; I < Size; ++I)
    B += char(I * 7 % 251);
  return B;
}

// What unzip prints for Args on Archive (its test, or an entry's bytes).
QByteArray Unzip(const QStringList& Args, int& Exit)
{
  QProcess P;
  P.start(QStringLiteral("unzip"), Args);
  P.waitForFinished(ProgramWaitMs);
  // A crash gives -1, which cannot be mistaken for an exit code of unzip.
  Exit = P.exitStatus() == QProcess::NormalExit ? P.exitCode() : -1;
  return P.readAllStandardOutput();
}

TEST(ZipFile, PartsMadeInPiecesReadBackWholeAndAsSmallAsOneAddedWhole)
{
  struct Case {
    const char* Name;
    qint64 Size;
    std::vector<qsizetype> Cuts;
    TZipFile::TZipCompression Compression;
  };
  // In the third row one round of cuts makes 1,348,593 bytes, so two rounds leave 302,814 for a
  // trimmed fifth large piece.
  const Case Cases[] = {
    {"empty part", 0, {100}, TZipFile::zcDeflate},
    {"one byte", 1, {1}, TZipFile::zcStored},
    {"pieces past the reader's buffer", 3'000'000, {1 << 20, 0, 17, 300'000}, TZipFile::zcDeflateFast},
    {"many small pieces", 200'000, {1, 2, 3, 4096, 0}, TZipFile::zcDeflate},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    QTemporaryDir Dir;
    const QString InPieces = Dir.filePath(QStringLiteral("pieces.zip")), Whole = Dir.filePath(QStringLiteral("whole.zip"));
    qint64 Made = 0;
    {
      // The block ends the stream before unzip and QFileInfo look at the file.
      TFileStream File(InPieces, fmCreate);
      TZipFile Zip;
      Zip.Open(&File);
      Zip.Add(QByteArray("small"), QStringLiteral("a.txt"));
      Zip.Add(Pieces(C.Size, C.Cuts, Made), C.Size, QStringLiteral("dir/part.bin"), C.Compression);
      Zip.Close();
    }
    EXPECT_EQ(Made, C.Size);
    {
      // The same entries with the part given whole serve as the measure for the size check below.
      TFileStream File(Whole, fmCreate);
      TZipFile Zip;
      Zip.Open(&File);
      Zip.Add(QByteArray("small"), QStringLiteral("a.txt"));
      Zip.Add(Bytes(C.Size), QStringLiteral("dir/part.bin"), C.Compression);
      Zip.Close();
    }
    int Exit = 0;
    Unzip({QStringLiteral("-tq"), InPieces}, Exit);
    EXPECT_EQ(Exit, 0);
    EXPECT_EQ(Unzip({QStringLiteral("-p"), InPieces, QStringLiteral("dir/part.bin")}, Exit), Bytes(C.Size));
    EXPECT_EQ(Unzip({QStringLiteral("-p"), InPieces, QStringLiteral("a.txt")}, Exit), QByteArray("small"));
    // The size told beforehand: no room kept in the headers for a larger one.
    EXPECT_EQ(QFileInfo(InPieces).size(), QFileInfo(Whole).size());
  }
}

TEST(ZipFile, AFailedPartFailsCloseAndWritesNothing)
{
  struct Case {
    const char* Name;
    qint64 Told;
    bool Throws;
    const char* Message;
  };
  // The writer makes 50,000 bytes in each row without a throw, so the told sizes miss by one
  // either way.
  const Case Cases[] = {
    {"the writer throws", 50'000, true, "writer failed"},
    {"fewer bytes than told", 50'001, false, "A part told as 50001 bytes made 50000 or more"},
    {"more bytes than told", 49'999, false, "A part told as 49999 bytes made"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    TMemoryStream Out;
    TZipFile Zip;
    Zip.Open(&Out);
    Zip.Add(QByteArray("small"), QStringLiteral("a.txt"));
    qint64 Made = 0;
    TZipFile::TPieceWriter Writer = Pieces(50'000, {7000}, Made);
    // Inner takes a copy of the writer before Writer is replaced, and both go on counting in Made.
    if (C.Throws)
      Writer = [Inner = Writer, &Made](QByteArray& Piece) mutable {
        // With pieces of 7000 the count reaches 21,000 after three calls, so the fourth throws
        // with the part half made.
        if (Made > 20'000)
          throw std::runtime_error("writer failed");
        return Inner(Piece);
      };
    // Add stands outside the try block: the failure is expected from Close, not from here.
    Zip.Add(Writer, C.Told, QStringLiteral("part.bin"));
    try {
      Zip.Close();
      ADD_FAILURE() << "Close did not fail";
    } catch (const std::runtime_error& E) {
      // The writer's own exception has to come out of Close with its type and text unchanged.
      EXPECT_TRUE(C.Throws);
      EXPECT_STREQ(E.what(), C.Message);
    } catch (const EZipException& E) {
      EXPECT_FALSE(C.Throws);
      EXPECT_TRUE(E.Message().startsWith(QString::fromUtf8(C.Message))) << E.Message().toStdString();
    }
    // Even the good entry added first must not have reached the stream.
    EXPECT_EQ(Out.Size(), 0);
  }
}

} // namespace
