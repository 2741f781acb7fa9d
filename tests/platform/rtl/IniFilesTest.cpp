// IniFilesTest.cpp: INI files read, changed and written back.
#include "platform/rtl/IniFiles.h"
#include "tests/platform/rtl/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace {

// Gives an empty array for a file that can't be opened, just as for an empty one, so comparing
// with an empty array doesn't tell the two apart.
QByteArray ReadFile(const QString& Name)
{
  QFile F(Name);
  return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
}

// The function must return void because ASSERT_TRUE leaves by a plain return. That ends just this
// helper: the failure is recorded, but the calling test goes on. F closes on return, so the bytes
// are on file for the next reader.
void WriteFile(const QString& Name, const QByteArray& Bytes)
{
  QFile F(Name);
  ASSERT_TRUE(F.open(QIODevice::WriteOnly));
  F.write(Bytes);
}

TEST(IniFile, ReadsTypedValuesWithDefaults)
{
  QTemporaryDir Dir;
  const QString Name = Dir.filePath(QStringLiteral("grid.ini"));
  WriteFile(Name, "; layout\n[DBGridEh1]\nWidth = 120\nHex=$1F\nVisible=0\nRatio=1,5\nTitle=\"  Сумма \"\n"
                  "Bad=abc\n\n[Other]\nx=1\n");
  TMemIniFile Ini(Name);
  struct Case {
    const char* Ident;
    Integer Default;
    Integer Expected;
  };
  // "$1F" is hexadecimal, 1 * 16 + 15 = 31. "abc" is no number, so the default 7 comes back, as
  // the default does for an absent key. Section and key are asked for in another case than the
  // file has.
  const Case Cases[] = {{"width", 0, 120}, {"Hex", 0, 31}, {"Bad", 7, 7}, {"Missing", -1, -1}};
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Ident);
    EXPECT_EQ(Ini.ReadInteger(QStringLiteral("dbgrideh1"), QString::fromLatin1(C.Ident), C.Default), C.Expected);
  }
  // The default is the opposite of the stored 0, so a false result can come only from the file.
  EXPECT_FALSE(Ini.ReadBool(QStringLiteral("DBGridEh1"), QStringLiteral("Visible"), true));
  EXPECT_TRUE(Ini.ReadBool(QStringLiteral("DBGridEh1"), QStringLiteral("Missing"), true));
  EXPECT_DOUBLE_EQ(Ini.ReadFloat(QStringLiteral("DBGridEh1"), QStringLiteral("Ratio"), 0), 1.5);
  EXPECT_EQ(Ini.ReadString(QStringLiteral("DBGridEh1"), QStringLiteral("Title"), QString()),
            QStringLiteral("  Сумма "));
  TStringList Keys;
  Ini.ReadSection(QStringLiteral("DBGridEh1"), &Keys);
  EXPECT_EQ(Keys.ToStringList(), (QStringList{"Width", "Hex", "Visible", "Ratio", "Title", "Bad"}));
  // Keys still holds the six names from before. Expecting just the two sections means the call
  // replaces the list's contents and doesn't add to them.
  Ini.ReadSections(&Keys);
  EXPECT_EQ(Keys.ToStringList(), (QStringList{"DBGridEh1", "Other"}));
  EXPECT_TRUE(Ini.SectionExists(QStringLiteral("other")));
  EXPECT_FALSE(Ini.ValueExists(QStringLiteral("Other"), QStringLiteral("y")));
}

// Values that reading would change (blanks at an end, quotes around them, a
// line that would read as a section) are written so that they read back.
TEST(IniFile, WrittenValuesReadBackAsTheyWere)
{
  QTemporaryDir Dir;
  const QString Name = Dir.filePath(QStringLiteral("grid.ini"));
  const QStringList Values = {QStringLiteral("  Сумма "), QStringLiteral("\tкод"), QStringLiteral("\"в кавычках\""),
                              QStringLiteral("'один'"), QStringLiteral("b]"), QStringLiteral("\""), QString(),
                              QStringLiteral("a=b; c")};
  {
    TMemIniFile Ini(Name);
    // The key begins with a bracket on purpose. With the fifth value the plain line would be
    // "[k4=b]", which has the shape of a section header.
    for (qsizetype I = 0; I < Values.size(); ++I)
      Ini.WriteString(QStringLiteral("S"), QStringLiteral("[k%1").arg(I), Values[I]);
    Ini.UpdateFile();
  }
  // A second object has to read the file, so the values can't come from the first one's memory.
  // The default "?" is none of the values, so a lost key shows up, even for the empty one.
  TMemIniFile Again(Name);
  for (qsizetype I = 0; I < Values.size(); ++I)
    EXPECT_EQ(Again.ReadString(QStringLiteral("S"), QStringLiteral("[k%1").arg(I), QStringLiteral("?")), Values[I])
      << "value " << I;
  TStringList Sections;
  Again.ReadSections(&Sections);
  EXPECT_EQ(Sections.ToStringList(), QStringList{QStringLiteral("S")});
}

TEST(IniFile, MemIniFileWritesOnlyOnUpdateAndIniFileAtOnce)
{
  QTemporaryDir Dir;
  // The folder "sub" doesn't exist yet, so UpdateFile has to create it as well as the file.
  const QString MemName = Dir.filePath(QStringLiteral("sub/mem.ini"));
  {
    TMemIniFile Ini(MemName);
    Ini.WriteString(QStringLiteral("Main"), QStringLiteral("Style"), QStringLiteral("Windows"));
    Ini.WriteInteger(QStringLiteral("Main"), QStringLiteral("Count"), 3);
    Ini.WriteBool(QStringLiteral("Flags"), QStringLiteral("On"), true);
    EXPECT_FALSE(QFile::exists(MemName));
    Ini.UpdateFile();
  }
  // Sections and keys stand in the order they were written, with CRLF line ends, a blank line
  // between sections and true stored as 1.
  EXPECT_EQ(ReadFile(MemName), QByteArray("[Main]\r\nStyle=Windows\r\nCount=3\r\n\r\n[Flags]\r\nOn=1\r\n"));

  const QString Name = Dir.filePath(QStringLiteral("direct.ini"));
  TIniFile Ini(Name);
  Ini.WriteFloat(QStringLiteral("S"), QStringLiteral("K"), 2.25);
  EXPECT_EQ(ReadFile(Name), QByteArray("[S]\r\nK=2,25\r\n"));
  Ini.WriteString(QStringLiteral("S"), QStringLiteral("Gone"), QStringLiteral("x"));
  // The key is removed although its case differs. Erasing an absent section next changes nothing,
  // so the file is back to its single key.
  Ini.DeleteKey(QStringLiteral("S"), QStringLiteral("gone"));
  Ini.EraseSection(QStringLiteral("Nothing"));
  EXPECT_EQ(ReadFile(Name), QByteArray("[S]\r\nK=2,25\r\n"));
  Ini.EraseSection(QStringLiteral("s"));
  EXPECT_EQ(ReadFile(Name), QByteArray());
  TMemIniFile Again(Name);
  TStringList Sections;
  Again.ReadSections(&Sections);
  EXPECT_EQ(Sections.Count(), 0);
}


// Both objects are made before the file exists, and their writes alternate. If A wrote out just
// what it knew itself, its second write would drop b=2, so each write has to take in what the
// other object stored.
TEST(IniFile, TwoObjectsOnOneFileLoseNothingOfEachOther)
{
  QTemporaryDir Dir;
  const QString Name = Dir.filePath(QStringLiteral("shared.ini"));
  TIniFile A(Name);
  TIniFile B(Name);
  A.WriteString(QStringLiteral("S"), QStringLiteral("a"), QStringLiteral("1"));
  B.WriteString(QStringLiteral("S"), QStringLiteral("b"), QStringLiteral("2"));
  A.WriteString(QStringLiteral("S"), QStringLiteral("c"), QStringLiteral("3"));
  EXPECT_EQ(B.ReadString(QStringLiteral("S"), QStringLiteral("c"), QString()), QStringLiteral("3"));
  EXPECT_EQ(ReadFile(Name), QByteArray("[S]\r\na=1\r\nb=2\r\nc=3\r\n"));
}

TEST(RegIniFile, KeysAreSectionsOfOneStore)
{
  QTemporaryDir Dir;
  const QString Store = Dir.filePath(QStringLiteral("velmora/registry.ini"));
  // The store's name is static and shared by the TRegIniFile objects, so it is set before the
  // first of them is made.
  TRegIniFile::SetStoreFileName(Store);
  {
    // The key is given with a trailing backslash here and without one when it is opened again
    // below; both must lead to the same sections.
    TRegIniFile Reg(QStringLiteral("Software\\Velmora\\Grids\\"));
    Reg.WriteInteger(QStringLiteral("Form30.DBGridEh1"), QStringLiteral("Width"), 90);
    Reg.WriteString(QStringLiteral("Form31.DBGridEh1"), QStringLiteral("Order"), QStringLiteral("1,2"));
    TRegIniFile Other(QStringLiteral("Software\\Velmora\\Other"));
    Other.WriteBool(QStringLiteral("X"), QStringLiteral("On"), true);
    TStringList Sections;
    Reg.ReadSections(&Sections);
    // Sections are listed without the object's own key in front, and those under the Other key
    // don't appear, though they are in the same file.
    EXPECT_EQ(Sections.ToStringList(), (QStringList{"Form30.DBGridEh1", "Form31.DBGridEh1"}));
    Reg.EraseSection(QStringLiteral("Form31.DBGridEh1"));
  }
  TRegIniFile Again(QStringLiteral("Software\\Velmora\\Grids"));
  EXPECT_EQ(Again.ReadInteger(QStringLiteral("Form30.DBGridEh1"), QStringLiteral("Width"), 0), 90);
  EXPECT_FALSE(Again.ValueExists(QStringLiteral("Form31.DBGridEh1"), QStringLiteral("Order")));
  EXPECT_TRUE(ReadFile(Store).contains("[Software\\Velmora\\Other\\X]"));
  // The name outlives this test while the temporary folder doesn't, so it must not go on pointing
  // there.
  TRegIniFile::SetStoreFileName(QString());
}

} // namespace

// A write that fails half-way (here: the file size limit) leaves the old file
// as it was and no temporary file beside it.
TEST(IniFile, FailedWriteKeepsTheOldFile)
{
  QTemporaryDir Dir;
  const QString Name = Dir.filePath(QStringLiteral("velmora.ini"));
  WriteFile(Name, "[Окно]\nШирина=800\n");
  const QByteArray Old = ReadFile(Name);
  TMemIniFile Ini(Name);
  // The letter takes two bytes in UTF-8, so the value alone is about 200000 bytes, far over the
  // 4096 allowed below.
  Ini.WriteString(QStringLiteral("Окно"), QStringLiteral("Заметка"), QString(100000, u'ж'));
  rlimit Saved{};
  getrlimit(RLIMIT_FSIZE, &Saved);
  // By default SIGXFSZ ends the process. When it is ignored, the write past the limit fails with
  // an error instead, which UpdateFile can turn into an exception.
  auto* const OldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit Small = Saved;
  // Only the soft limit is lowered. The hard one stays, so the process may raise the soft limit
  // again without special rights.
  Small.rlim_cur = 4096;
  setrlimit(RLIMIT_FSIZE, &Small);
  EXPECT_THROW(Ini.UpdateFile(), EWriteError);
  // The limit and the signal handler belong to the whole process, so both are put back before
  // anything else is checked or written.
  setrlimit(RLIMIT_FSIZE, &Saved);
  std::signal(SIGXFSZ, OldHandler);
  EXPECT_EQ(ReadFile(Name), Old);
  EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("velmora.ini")});
}
