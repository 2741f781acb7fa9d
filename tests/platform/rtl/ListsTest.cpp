// ListsTest.cpp: TList, TObjectList, TStringList and the streams they load
// from and save to.
#include "platform/rtl/Classes.h"
#include "platform/rtl/Contnrs.h"
#include "platform/rtl/ScopeExit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "tests/platform/rtl/QtPrinters.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Counts live instances, so that a test sees what a list freed.
class TCounted : public TObject {
public:
  explicit TCounted(int* Live) : FLive(Live) { ++*FLive; }
  ~TCounted() override { --*FLive; }

private:
  // Borrowed from the test, so the counter has to be declared before the list that frees these
  // objects and must outlive them.
  int* FLive;
};

QStringList Items(const TStrings& L) { return L.ToStringList(); }

TEST(List, IndexErrorsNameTheIndex)
{
  TList L;
  L.Add(nullptr);
  struct Case {
    std::function<void()> Call;
    const char* Message;
  };
  // The list has one item, so 1 is the first index past its end. Move names the target index 5,
  // not the valid source 0, and SetCount has a text of its own.
  const Case Cases[] = {
    {[&] { L.Items(1); }, "List index out of bounds (1)"},
    {[&] { L.Delete(-1); }, "List index out of bounds (-1)"},
    {[&] { L.Insert(3, nullptr); }, "List index out of bounds (3)"},
    {[&] { L.SetCount(-2); }, "List count out of bounds (-2)"},
    {[&] { L.Move(0, 5); }, "List index out of bounds (5)"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Message);
    try {
      C.Call();
      // FAIL returns from the test, so the remaining cases don't run after it.
      FAIL() << "no exception";
    } catch (const EListError& E) {
      EXPECT_EQ(E.Message(), QString::fromLatin1(C.Message));
    }
  }
}

TEST(List, MoveExchangePackAndSort)
{
  int A = 3, B = 1, C = 2;
  TList L;
  L.Add(&A);
  L.Add(nullptr);
  L.Add(&B);
  L.Add(&C);
  // Drops the null entry, which leaves three. It has to come before Sort, since the comparison
  // reads through both pointers.
  L.Pack();
  ASSERT_EQ(L.Count(), 3);
  // Sorted by value the order is B, C, A (1, 2, 3). Move(0, 2) below makes it C, A, B, and
  // Exchange(0, 1) then makes it A, C, B.
  L.Sort([](void* X, void* Y) { return *static_cast<int*>(X) - *static_cast<int*>(Y); });
  EXPECT_EQ(L[0], &B);
  EXPECT_EQ(L[2], &A);
  L.Move(0, 2);
  EXPECT_EQ(L[2], &B);
  L.Exchange(0, 1);
  EXPECT_EQ(L[0], &A);
  EXPECT_EQ(L.Extract(&C), &C);
  EXPECT_EQ(L.IndexOf(&C), -1);
}

TEST(ObjectList, OwnsWhatItHoldsUnlessExtracted)
{
  int Live = 0;
  {
    TObjectList L;   // owns by default
    L.Add(new TCounted(&Live));
    auto* Kept = new TCounted(&Live);
    L.Add(Kept);
    L.Add(new TCounted(&Live));
    EXPECT_EQ(Live, 3);
    L.Delete(0);
    EXPECT_EQ(Live, 2);
    // Extract hands the object back without freeing it, so the count stays at 2 and the test must
    // delete it itself.
    EXPECT_EQ(L.Extract(Kept), Kept);
    EXPECT_EQ(Live, 2);
    delete Kept;
    // Kept is gone by now, so the third object is at index 0. The new object brings the count to 2
    // and freeing the replaced one brings it back to 1; the list's destructor frees the last.
    L.SetItems(0, new TCounted(&Live));   // replaces and frees the old one
    EXPECT_EQ(Live, 1);
  }
  EXPECT_EQ(Live, 0);
  {
    TObjectList NotOwning(false);
    // The item is on the stack, so a list that owned it would delete memory that never came from
    // new. Clear must leave it alive.
    TCounted Item(&Live);
    NotOwning.Add(&Item);
    NotOwning.Clear();
    EXPECT_EQ(Live, 1);
  }
}

TEST(ComponentList, DropsAComponentWhenItIsFreed)
{
  // This list doesn't own its components; the test deletes them directly, and the list must hear
  // of it and drop the pointer. After A is deleted, B moves down to index 0.
  TComponentList L(false);
  auto* A = new TComponent(nullptr);
  auto* B = new TComponent(nullptr);
  L.Add(A);
  L.Add(B);
  delete A;
  ASSERT_EQ(L.Count(), 1);
  EXPECT_EQ(L.Items(0), B);
  delete B;
  EXPECT_EQ(L.Count(), 0);
}

TEST(StringList, SortedListsAndDuplicates)
{
  struct Case {
    TDuplicates Dup;
    bool CaseSensitive;
    QStringList Added;
    QStringList Expected;
    bool Raises;
  };
  // When case is ignored, "B" equals "b": dupIgnore keeps the one added first, while dupAccept
  // puts the newcomer ahead of its equal. With case counted, "b" sorts before "B". The Russian
  // words follow the alphabet and not the character codes, by which ё would come after я.
  const Case Cases[] = {
    {dupIgnore, false, {"b", "a", "B", "c"}, {"a", "b", "c"}, false},
    {dupAccept, false, {"b", "a", "B", "c"}, {"a", "B", "b", "c"}, false},
    {dupAccept, true, {"b", "B", "a"}, {"a", "b", "B"}, false},
    {dupIgnore, true, {"b", "B", "a"}, {"a", "b", "B"}, false},
    {dupError, false, {"x", "X"}, {"x"}, true},
    {dupIgnore, false, {"яблоко", "Арбуз", "ёж", "банан"}, {"Арбуз", "банан", "ёж", "яблоко"}, false},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Added.join(QLatin1Char(',')).toStdString());
    TStringList L;
    // The three settings are made while the list is empty, so they govern each Add that follows.
    L.SetSorted(true);
    L.SetDuplicates(C.Dup);
    L.SetCaseSensitive(C.CaseSensitive);
    bool Raised = false;
    for (const QString& S : C.Added) {
      // The exception is caught for each string, so the list can still be compared afterwards: the
      // refused "X" must leave "x" in place.
      try {
        L.Add(S);
      } catch (const EStringListError& E) {
        Raised = true;
        EXPECT_EQ(E.Message(), QStringLiteral("String list does not allow duplicates"));
      }
    }
    EXPECT_EQ(Raised, C.Raises);
    EXPECT_EQ(Items(L), C.Expected);
  }
}

TEST(StringList, SortedListRefusesPositionalChangesAndFindsByBinarySearch)
{
  TStringList L;
  L.AddStrings(QStringList{"d", "b", "c", "a"});
  // Turning sorting on also sorts the items already there. From then on the order decides
  // positions, so Insert and Put at a given index raise.
  L.SetSorted(true);
  EXPECT_EQ(Items(L), (QStringList{"a", "b", "c", "d"}));
  EXPECT_THROW(L.Insert(0, QStringLiteral("z")), EStringListError);
  EXPECT_THROW(L.Put(0, QStringLiteral("z")), EStringListError);
  Integer Index = -1;
  EXPECT_TRUE(L.Find(QStringLiteral("C"), Index));
  EXPECT_EQ(Index, 2);
  // On a miss Index is 2, the place where "bb" would go: after "b" at 1 and before "c".
  EXPECT_FALSE(L.Find(QStringLiteral("bb"), Index));
  EXPECT_EQ(Index, 2);
  EXPECT_EQ(L.IndexOf(QStringLiteral("D")), 3);
}

TEST(StringList, CommaTextQuotesWhatNeedsIt)
{
  struct Case {
    QStringList Items;
    const char* Text;
  };
  // A blank, a comma or a quote makes an item quoted, and inner quotes are doubled. An empty item
  // among others is written as nothing, but a list of one empty item becomes a pair of quotes,
  // since empty text already stands for a list without items.
  const Case Cases[] = {
    {{"a", "b c", "d,e", "f\"g", ""}, "a,\"b c\",\"d,e\",\"f\"\"g\","},
    {{""}, "\"\""},
    {{}, ""},
    {{"Москва", "Санкт Петербург"}, "Москва,\"Санкт Петербург\""},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Text);
    TStringList L;
    L.AddStrings(C.Items);
    EXPECT_EQ(L.CommaText(), QString::fromUtf8(C.Text));
  }
}

TEST(StringList, SettingCommaAndDelimitedText)
{
  struct Case {
    const char* Text;
    QChar Delimiter;
    bool Strict;
    QStringList Expected;
  };
  // Without strict mode blanks separate items too, and those around a delimiter are dropped. A
  // doubled quote inside quotes reads as one, and an unclosed quote runs to the end of the text.
  // "a," has an empty second item, while empty text gives no items.
  const Case Cases[] = {
    {"a,b,c", ',', false, {"a", "b", "c"}},
    {"a b,c", ',', false, {"a", "b", "c"}},   // blanks split too unless strict
    {"a b,c", ',', true, {"a b", "c"}},
    {"\"a,b\",c", ',', false, {"a,b", "c"}},
    {"\"say \"\"hi\"\"\",x", ',', false, {"say \"hi\"", "x"}},
    {"a,,b", ',', false, {"a", "", "b"}},
    {"a,", ',', false, {"a", ""}},
    {"  a ,  b  ", ',', false, {"a", "b"}},
    {"x;y;z", ';', true, {"x", "y", "z"}},
    {"\"unclosed", ',', false, {"unclosed"}},
    {"", ',', false, {}},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Text);
    TStringList L;
    // Delimiter and strictness steer how the text is split, so they must be set before it.
    L.SetDelimiter(C.Delimiter);
    L.SetStrictDelimiter(C.Strict);
    L.SetDelimitedText(QString::fromUtf8(C.Text));
    EXPECT_EQ(Items(L), C.Expected);
  }
  TStringList L;
  L.SetDelimiter(QLatin1Char(';'));
  L.SetStrictDelimiter(true);
  L.SetCommaText(QStringLiteral("a b,c"));   // CommaText ignores both settings
  EXPECT_EQ(Items(L), (QStringList{"a", "b", "c"}));
  // The list's own settings survive SetCommaText, so a later delimited text still follows them.
  EXPECT_EQ(L.Delimiter(), QLatin1Char(';'));
  EXPECT_TRUE(L.StrictDelimiter());
}

TEST(StringList, NamesAndValues)
{
  TStringList L;
  L.SetText(QStringLiteral("Server=db1\nPort=5432\nnovalue\nEmpty="));
  EXPECT_EQ(L.Names(0), QStringLiteral("Server"));
  // A line without an equals sign has no name and gives an empty one.
  EXPECT_EQ(L.Names(2), QString());
  EXPECT_EQ(L.Values(QStringLiteral("port")), QStringLiteral("5432"));
  EXPECT_EQ(L.ValueFromIndex(3), QString());
  // "Empty=" is found at 3 although its value is empty, so the index tells an empty value from a
  // missing name, which the value alone can't do.
  EXPECT_EQ(L.IndexOfName(QStringLiteral("EMPTY")), 3);
  // A known name is changed in its place, whatever the case. An unknown one, as below, is added at
  // the end.
  L.SetValues(QStringLiteral("Port"), QStringLiteral("6543"));
  EXPECT_EQ(L[1], QStringLiteral("Port=6543"));
  L.SetValues(QStringLiteral("User"), QStringLiteral("ivanov"));
  EXPECT_EQ(L[4], QStringLiteral("User=ivanov"));
  L.SetValues(QStringLiteral("Server"), QString());   // an empty value deletes the line
  EXPECT_EQ(L.IndexOfName(QStringLiteral("Server")), -1);
  // Four lines, plus User, less Server.
  EXPECT_EQ(L.Count(), 4);
}

TEST(StringList, ChangeEventsFireOncePerUpdate)
{
  TStringList L;
  int Changing = 0, Changed = 0;
  L.OnChanging = [&](TObject*) { ++Changing; };
  L.OnChange = [&](TObject*) { ++Changed; };
  L.Add(QStringLiteral("a"));
  EXPECT_EQ(Changed, 1);
  // Begins a group of changes: OnChanging fires here, and the two adds and the delete fire
  // nothing. EndUpdate then fires OnChange once, which brings both counts to 2.
  L.BeginUpdate();
  L.Add(QStringLiteral("b"));
  L.Add(QStringLiteral("c"));
  L.Delete(0);
  EXPECT_EQ(Changed, 1);
  L.EndUpdate();
  EXPECT_EQ(Changing, 2);
  EXPECT_EQ(Changed, 2);
  // Replacing the whole text counts as one change, though the old lines go and two new ones come.
  L.SetText(QStringLiteral("x\ny"));
  EXPECT_EQ(Changed, 3);
}

TEST(StringList, OwnedObjectsAreFreedWhenDeleted)
{
  int Live = 0;
  {
    TStringList L(true);
    L.AddObject(QStringLiteral("a"), new TCounted(&Live));
    L.AddObject(QStringLiteral("b"), new TCounted(&Live));
    L.AddObject(QStringLiteral("c"), new TCounted(&Live));
    L.Delete(0);
    EXPECT_EQ(Live, 2);
    // The list is now c, b. A move made by deleting and inserting again would free the object on
    // the way, and the count would show it.
    L.Move(0, 1);   // moving keeps the object
    EXPECT_EQ(Live, 2);
    EXPECT_EQ(L[1], QStringLiteral("b"));
    EXPECT_NE(L.Objects(1), nullptr);
  }
  EXPECT_EQ(Live, 0);
}

TEST(StringList, TextSplitsAtEveryLineBreakKind)
{
  TStringList L;
  // CRLF counts as one break, not two. The last break ends the empty fifth line and doesn't start
  // a sixth.
  L.SetText(QStringLiteral("a\r\nb\nc\rd\r\n\r\n"));
  EXPECT_EQ(Items(L), (QStringList{"a", "b", "c", "d", ""}));
  EXPECT_EQ(L.Text(), QStringLiteral("a\r\nb\r\nc\r\nd\r\n\r\n"));
  L.SetLineBreak(QStringLiteral("\n"));
  L.SetTrailingLineBreak(false);
  // Five items are joined by four breaks. The one after "d" stands before the empty last item, so
  // it isn't the trailing break that was turned off.
  EXPECT_EQ(L.Text(), QStringLiteral("a\nb\nc\nd\n"));
}

TEST(StringList, FilesKeepTheirEncodingAndLineBreaks)
{
  QTemporaryDir Dir;
  ASSERT_TRUE(Dir.isValid());
  const QString Name = Dir.filePath(QStringLiteral("lines.txt"));
  struct Case {
    TEncoding* Encoding;
    bool Bom;
    QByteArray Start;
  };
  // Each start is the byte order mark, if one is asked for, and then the first letter of the text
  // in that encoding.
  const Case Cases[] = {
    {TEncoding::UTF8(), true, QByteArray("\xEF\xBB\xBF\xD0\x9F", 5)},
    {TEncoding::UTF8(), false, QByteArray("\xD0\x9F", 2)},
    {TEncoding::Unicode(), true, QByteArray("\xFF\xFE\x1F\x04", 4)},
    {TEncoding::GetEncoding(1251), false, QByteArray("\xCF", 1)},
  };
  for (const Case& C : Cases) {
    ASSERT_NE(C.Encoding, nullptr);
    SCOPED_TRACE(C.Encoding->EncodingName().toStdString());
    TStringList Out;
    Out.SetWriteBOM(C.Bom);
    Out.SetLineBreak(QStringLiteral("\n"));
    Out.AddStrings(QStringList{QStringLiteral("Привет"), QStringLiteral("мир")});
    Out.SaveToFile(Name, C.Encoding);
    QFile F(Name);
    ASSERT_TRUE(F.open(QIODevice::ReadOnly));
    const QByteArray Bytes = F.readAll();
    EXPECT_TRUE(Bytes.startsWith(C.Start)) << Bytes.toHex().toStdString();
    TStringList In;
    In.LoadFromFile(Name, C.Bom ? nullptr : C.Encoding);   // a BOM names the encoding by itself
    EXPECT_EQ(Items(In), Items(Out));
    // The list remembers which encoding it was read in. The comparison is of pointers, so the same
    // encoding must be the same object.
    EXPECT_EQ(In.Encoding(), C.Encoding);
  }
  EXPECT_THROW(TStringList().LoadFromFile(Dir.filePath(QStringLiteral("missing.txt"))), EFOpenError);
}

TEST(Stream, ReadBufferIsAllOrNothing)
{
  TMemoryStream S;
  S.WriteBuffer("abc", 3);
  S.SetPosition(1);
  char Buf[4];
  // Two bytes are left after position 1 and four are asked for, so ReadBuffer raises. Plain Read
  // below gives what there is, 3 and then 0 at the end.
  EXPECT_THROW(S.ReadBuffer(Buf, 4), EReadError);
  S.SetPosition(0);
  EXPECT_EQ(S.Read(Buf, 4), 3);
  EXPECT_EQ(S.Read(Buf, 4), 0);
  S.SetPosition(10);   // writing past the end grows the stream
  S.WriteBuffer("z", 1);
  EXPECT_EQ(S.Size(), 11);
  // The stream was 3 bytes long and the write began at 10, so the 7 bytes between are filled with
  // zeros.
  EXPECT_EQ(S.Bytes().mid(3, 7), QByteArray(7, '\0'));
}

TEST(Stream, MemoryStreamGrowsInBlocks)
{
  TMemoryStream S;
  S.SetSize(1);
  EXPECT_EQ(S.Capacity(), 8192);
  // One byte more than a block of 8192 takes a second whole block.
  S.SetSize(8193);
  EXPECT_EQ(S.Capacity(), 16384);
  S.Clear();
  EXPECT_EQ(S.Capacity(), 0);
  EXPECT_EQ(S.Memory(), nullptr);
}

TEST(Stream, FileStreamModesAndCopy)
{
  QTemporaryDir Dir;
  const QString Name = Dir.filePath(QStringLiteral("data.bin"));
  {
    // The inner scope closes the stream before the file is opened again for reading.
    TFileStream F(Name, fmCreate);
    F.WriteBuffer("0123456789", 10);
    F.SetSize(4);
  }
  TFileStream F(Name, fmOpenRead | fmShareDenyWrite);
  EXPECT_EQ(F.Size(), 4);
  TMemoryStream M;
  // A count of 0 copies the whole source, here the 4 bytes left after the cut.
  EXPECT_EQ(M.CopyFrom(&F, 0), 4);
  EXPECT_EQ(M.Bytes(), QByteArray("0123"));
  EXPECT_EQ(F.Write("x", 1), 0);   // opened for reading only
  try {
    TFileStream Missing(Dir.filePath(QStringLiteral("none/x.bin")), fmCreate);
    FAIL();
  } catch (const EFCreateError& E) {
    EXPECT_EQ(E.Message(), QStringLiteral("Файл «%1» не сохранён: такой папки нет.").arg(Dir.filePath(QStringLiteral("none/x.bin"))))
        << E.what();
  }
}

// Writing to a full device fails where the caller can see it, not silently
// in the close.
TEST(Stream, FileStreamReportsAFullDevice)
{
  // On Linux this device opens normally but refuses each write for lack of space.
  TFileStream F(QStringLiteral("/dev/full"), fmOpenWrite);
  try {
    // The error has to come from this call, so the bytes must reach the system before it returns
    // and not wait in a buffer for the close.
    F.WriteBuffer("0123456789", 10);
    ADD_FAILURE() << "a full device took the bytes";
  } catch (const EWriteError& E) {
    EXPECT_EQ(E.Message(), QStringLiteral("Файл «/dev/full» не сохранён: на диске не осталось места."));
  }
}

// A save replaces the file a link names and keeps the link and the file's
// mode; a device is no document: it is refused, never opened.
TEST(Stream, SafeFileStreamKeepsLinksModesAndDevices)
{
  QTemporaryDir Dir;
  const QString Real = Dir.filePath(QStringLiteral("real.txt"));
  const QString Link = Dir.filePath(QStringLiteral("link.txt"));
  SaveBytesToFile(Real, "old");
  // The mode is narrowed to the owner so that a replacement file made with wider rights would be
  // noticed below.
  ASSERT_TRUE(QFile::setPermissions(Real, QFile::ReadOwner | QFile::WriteOwner));
  ASSERT_TRUE(QFile::link(Real, Link));
  SaveBytesToFile(Link, "new");
  // Renaming a new file over the link's own path would have turned the link into a plain file and
  // left the real one old.
  EXPECT_TRUE(QFileInfo(Link).isSymLink());
  QFile F(Real);
  ASSERT_TRUE(F.open(QIODevice::ReadOnly));
  EXPECT_EQ(F.readAll(), QByteArray("new"));
  EXPECT_FALSE(QFile::permissions(Real) & (QFile::ReadGroup | QFile::ReadOther)) << "the old file's mode kept";
  // Just the file and the link: no temporary file may remain.
  EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files | QDir::System).size(), 2);

  // The first device would take the bytes and the second would refuse them. Both must fail in the
  // same way, before anything is written.
  for (const char* Device : {"/dev/null", "/dev/full"}) {
    EXPECT_THROW(SaveBytesToFile(QString::fromLatin1(Device), "discarded"), EFCreateError) << Device;
    EXPECT_FALSE(QFileInfo(QString::fromLatin1(Device)).isFile()) << "the device is still a device";
  }
}

TEST(Stream, StringStreamEncodes)
{
  TStringStream S(QStringLiteral("Дата"), TEncoding::UTF8());
  EXPECT_EQ(S.Size(), 8);
  EXPECT_EQ(S.DataString(), QStringLiteral("Дата"));
  // Writing happens at the current position, so it must first be moved to the end to append.
  S.SetPosition(S.Size());
  S.WriteString(QStringLiteral("!"));
  EXPECT_EQ(S.DataString(), QStringLiteral("Дата!"));
  S.SetPosition(0);
  // The count is in bytes, not letters: 4 bytes of UTF-8 are two Russian letters.
  EXPECT_EQ(S.ReadString(4), QStringLiteral("Да"));
}

TEST(ScopeExit, RunsUnlessReleased)
{
  int Runs = 0;
  {
    ScopeExit Guard([&] { ++Runs; });
  }
  {
    ScopeExit Guard([&] { ++Runs; });
    Guard.Release();
  }
  try {
    ScopeExit Guard([&] { ++Runs; });
    throw EAbort();
  } catch (const EAbort&) {
  }
  // One run from the normal end and one from the exception; the released guard adds none.
  EXPECT_EQ(Runs, 2);
}

// A cleanup that raises never ends the program: after a normal end its error
// reaches the caller; after a failure the first error does. The same for a
// guard and for TryFinally.
TEST(ScopeExit, ACleanupThatRaisesPassesItsErrorOnOrYieldsToTheFirst)
{
  auto Raise = [](const char* Text) { throw Exception(QString::fromLatin1(Text)); };
  struct TCase {
    const char* Name;
    std::function<void()> Run;
    const char* Reaching;
  };
  int Runs = 0;
  // A guard's cleanup runs in a destructor, so its error can get out only if that destructor may
  // throw. While another exception is unwinding the stack, a second one escaping would end the
  // program, so the guard has to hold its own error back then.
  const TCase Cases[] = {
    {"guard, normal end", [&] { ScopeExit G([&] { ++Runs; Raise("cleanup"); }); }, "cleanup"},
    {"guard, after a failure",
     [&] {
       ScopeExit G([&] { ++Runs; Raise("cleanup"); });
       Raise("body");
     },
     "body"},
    {"guard inside a guard's cleanup",
     [&] {
       ScopeExit Outer([&] {
         ++Runs;
         // "outer" is already on its way when Inner is destroyed, so "inner" must give way to it.
         // Both cleanups still run.
         ScopeExit Inner([&] { ++Runs; Raise("inner"); });
         Raise("outer");
       });
     },
     "outer"},
    {"TryFinally, normal end", [&] { TryFinally([] {}, [&] { ++Runs; Raise("cleanup"); }); }, "cleanup"},
    {"TryFinally, after a failure", [&] { TryFinally([&] { Raise("body"); }, [&] { ++Runs; Raise("cleanup"); }); },
     "body"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    Runs = 0;
    try {
      C.Run();
      ADD_FAILURE() << "nothing raised";
    } catch (const Exception& E) {
      EXPECT_EQ(E.Message(), QString::fromLatin1(C.Reaching));
    }
    // At least one and not exactly one, because the nested case counts two runs.
    EXPECT_GE(Runs, 1);
  }
}

} // namespace
