// ZipFileProviderEhTest.cpp: archives of the zip file provider read back by
// unzip: entries deflated and intact, Cyrillic names, the provider's life
// cycle and its errors.
#include "gridlib/tools/ZipFileProviderEh.h"

#include "platform/rtl/SysUtils.h"
#include "tests/gridlib/tools/ExportTestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The tool's output; its exit code in ExitCode.
QString ZipRunTool(const QString& Program, const QStringList& Args, int* ExitCode = nullptr)
{
  const export_test::TToolRun R = export_test::RunTool(Program, Args);
  if (ExitCode)
    *ExitCode = R.Exit;
  return QString::fromUtf8(R.Out);
}

QByteArray ReadFileBytes(const QString& Path)
{
  QFile F(Path);
  return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
}

void WriteFileBytes(const QString& Path, const QByteArray& Bytes)
{
  QFile F(Path);
  ASSERT_TRUE(F.open(QIODevice::WriteOnly));
  F.write(Bytes);
}

// Long enough and repetitive enough that deflate must shrink it.
QByteArray SampleText()
{
  QByteArray B;
  for (int I = 0; I < 400; ++I)
    B += QStringLiteral("Строка %1; значение \"%2\"\r\n").arg(I).arg(I * 7).toUtf8();
  return B;
}

struct TEntry {
  QString Name;
  QByteArray Data;
};

// Checks the archive with unzip -t, extracts it and compares each entry.
void ExpectArchiveHolds(const QString& Zip, const std::vector<TEntry>& Entries, const QString& Dir)
{
  int Code = -1;
  const QString Test = ZipRunTool(QStringLiteral("unzip"), {QStringLiteral("-t"), Zip}, &Code);
  EXPECT_EQ(Code, 0) << Test.toStdString();
  const QString Listing = ZipRunTool(QStringLiteral("unzip"), {QStringLiteral("-v"), Zip});
  const QString Out = Dir + QStringLiteral("/out");
  ZipRunTool(QStringLiteral("unzip"), {QStringLiteral("-o"), QStringLiteral("-d"), Out, Zip}, &Code);
  EXPECT_EQ(Code, 0);
  for (const TEntry& E : Entries) {
    SCOPED_TRACE(E.Name.toStdString());
    EXPECT_TRUE(Listing.contains(E.Name)) << Listing.toStdString();
    EXPECT_EQ(ReadFileBytes(Out + QLatin1Char('/') + E.Name), E.Data);
  }
  EXPECT_EQ(Listing.count(QStringLiteral("Defl:")), qsizetype(Entries.size())) << Listing.toStdString();
}

TEST(ZipFileProviderEh, MemoryArchiveHoldsDeflatedEntries)
{
  QTemporaryDir Dir;
  std::unique_ptr<TCustomFileZipingProviderEh> Provider = ZipFileProviderClassEh()();
  ASSERT_TRUE(Provider);
  EXPECT_TRUE(Is<TSystemZipFileProviderEh>(Provider.get()));

  const std::vector<TEntry> Entries = {
    {QStringLiteral("Отчёт.csv"), SampleText()},
    {QStringLiteral("данные/Склад №1.txt"), QByteArray("{\\rtf}\0tail", 11)},
    {QStringLiteral("пусто.txt"), QByteArray()},
  };
  TStream* Target = Provider->InitZipFile(String());
  ASSERT_NE(Target, nullptr);
  // Names with the Windows separator land in the archive's folder.
  for (TEntry E : Entries) {
    TBytesStream Data(E.Data);
    Data.SetPosition(Data.Size());   // the whole stream counts, not what is left of it
    Provider->AddFile(&Data, E.Name.replace(QLatin1Char('/'), QLatin1Char('\\')));
  }
  TMemoryStream Result;
  Provider->FinalizeZipFile(&Result);
  ASSERT_GT(Result.Size(), 0);
  EXPECT_EQ(Result.Bytes().left(4), QByteArray("PK\3\4"));
  const QString Zip = Dir.filePath(QStringLiteral("memory.zip"));
  WriteFileBytes(Zip, Result.Bytes());
  ExpectArchiveHolds(Zip, Entries, Dir.path());
  // The deflated text is far smaller than the text.
  EXPECT_LT(Result.Size(), SampleText().size() / 3);
}

TEST(ZipFileProviderEh, FileArchiveIsWrittenOnFinalize)
{
  QTemporaryDir Dir;
  const QString Zip = Dir.filePath(QStringLiteral("Выгрузка за май.zip"));
  WriteFileBytes(Zip, QByteArray(100000, 'x'));   // an old file is replaced whole
  TSystemZipFileProviderEh Provider;
  Provider.InitZipFile(Zip);
  TBytesStream Data(SampleText());
  Provider.AddFile(&Data, QStringLiteral("Приход.txt"));
  Provider.FinalizeZipFile();
  ExpectArchiveHolds(Zip, {{QStringLiteral("Приход.txt"), SampleText()}}, Dir.path());

  // Finalized, the provider starts another archive, which can also go to a stream.
  Provider.InitZipFile(Zip);
  Provider.AddFile(&Data, QStringLiteral("второй.txt"));
  TMemoryStream Copy;
  Provider.FinalizeZipFile(&Copy);
  EXPECT_EQ(Copy.Bytes(), ReadFileBytes(Zip));
}

TEST(ZipFileProviderEh, LifeCycleErrors)
{
  TSystemZipFileProviderEh Provider;
  TBytesStream Data(QByteArray("abc"));
  // Adding or finalizing to a stream with no archive started is refused, not a crash.
  EXPECT_THROW(Provider.AddFile(&Data, QStringLiteral("a.txt")), Exception);
  TMemoryStream Out;
  EXPECT_THROW(Provider.FinalizeZipFile(&Out), Exception);
  EXPECT_NO_THROW(Provider.FinalizeZipFile());

  Provider.InitZipFile(String());
  try {
    Provider.InitZipFile(String());
    ADD_FAILURE() << "a second InitZipFile was taken";
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message(), QStringLiteral("ZipFile is already Initialized."));
  }
  Provider.AddFile(&Data, QStringLiteral("a.txt"));
  // The same name twice would leave two entries that unzip overwrites in turn.
  EXPECT_THROW(Provider.AddFile(&Data, QStringLiteral("a.txt")), Exception);
  EXPECT_THROW(Provider.AddFile(&Data, String()), Exception);
  EXPECT_THROW(Provider.AddFile(nullptr, QStringLiteral("b.txt")), Exception);

  // Finalizing an archive kept in memory without a stream discards it, and
  // the provider is ready for the next one.
  Provider.FinalizeZipFile();
  EXPECT_NO_THROW(Provider.InitZipFile(String()));
  Provider.FinalizeZipFile();

  // A target that cannot be created leaves the provider empty.
  EXPECT_THROW(Provider.InitZipFile(QStringLiteral("/nonexistent-dir/a.zip")), Exception);
  EXPECT_NO_THROW(Provider.InitZipFile(String()));
}

TEST(ZipFileProviderEh, ArchiveWithoutEntriesIsAnEmptyArchive)
{
  QTemporaryDir Dir;
  TSystemZipFileProviderEh Provider;
  Provider.InitZipFile(String());
  TMemoryStream Result;
  Provider.FinalizeZipFile(&Result);
  const QString Zip = Dir.filePath(QStringLiteral("empty.zip"));
  WriteFileBytes(Zip, Result.Bytes());
  int Code = -1;
  const QString Out = ZipRunTool(QStringLiteral("python3"),
                                 {QStringLiteral("-c"),
                                  QStringLiteral("import sys,zipfile; z=zipfile.ZipFile(sys.argv[1]); "
                                                 "print(len(z.namelist()), z.testzip())"),
                                  Zip},
                                 &Code);
  EXPECT_EQ(Code, 0) << Out.toStdString();
  EXPECT_EQ(Out.trimmed(), QStringLiteral("0 None"));
}

TEST(ZipFileProviderEh, ProviderClassIsReplaceable)
{
  EXPECT_EQ(TCustomFileZipingProviderEh::CreateInstance(), nullptr);
  const TFileZipingProviderClassEh Custom = [] { return std::unique_ptr<TCustomFileZipingProviderEh>(); };
  const TFileZipingProviderClassEh Before = SetZipFileProviderClassEh(Custom);
  EXPECT_EQ(Before, &TSystemZipFileProviderEh::CreateInstance);
  EXPECT_EQ(ZipFileProviderClassEh(), Custom);
  EXPECT_EQ(SetZipFileProviderClassEh(Before), Custom);
}

} // namespace
