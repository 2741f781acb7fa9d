// StreamTest.cpp: the stream form of a storage: a round trip of every field
// type, damaged streams that must leave the loaded table as it was, and files
// that are never left half-written.
#include "MemTableTestSupport.h"

#include "gridlib/foundation/ToolCtrlsEh.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace mttest;

namespace {

// One column of the wide test table. Value is what the first record is given, not necessarily the
// variant kind the column keeps, so ExpectEveryType converts it before comparing.
struct TColumn {
  const char* Name;
  TFieldType Type;
  Variant Value;
};

// Writer and checker both take their columns from this list and match them by position alone, so
// an entry added here is written and checked without further code. A type whose Null comes back as
// empty bytes must also be named in IsBinary.
std::vector<TColumn> EveryType()
{
  const TDateTime Moment = EncodeDateTime(2024, 3, 5, 7, 8, 9, 45);
  return {
    {"Строка", ftString, Variant(QStringLiteral("Склад №1 — ёлка").toUtf8())},
    {"Wide", ftWideString, Variant(QStringLiteral("Цех «Сборка»"))},
    {"Fixed", ftFixedChar, Variant(AnsiString("AB"))},
    {"Guid", ftGuid, Variant(AnsiString("{6F9619FF-8B86-D011-B42D-00C04FC964FF}"))},
    {"FixedWide", ftFixedWideChar, Variant(QStringLiteral("Ж"))},
    {"Small", ftSmallint, Variant(SmallInt(-300))},
    {"Int", ftInteger, Variant(Integer(-2000000000))},
    {"Word", ftWord, Variant(Integer(65000))},
    {"Float", ftFloat, Variant(3.141592653589793)},
    {"Curr", ftCurrency, Variant(Currency::FromRaw(-12345678))},
    {"Bcd", ftBCD, Variant(Currency::FromRaw(99999))},
    {"Auto", ftAutoInc, Variant(Integer(17))},
    {"Large", ftLargeint, Variant(Int64(9000000000000000001LL))},
    {"FmtBcd", ftFMTBcd, Variant(1234.5)},
    {"LongWord", ftLongWord, Variant(LongWord(4000000000U))},
    {"Short", ftShortint, Variant(ShortInt(-100))},
    {"Byte", ftByte, Variant(Byte(200))},
    {"Extended", ftExtended, Variant(-1.5e300)},
    {"Single", ftSingle, Variant(2.5f)},
    {"Bool", ftBoolean, Variant(true)},
    {"Date", ftDate, Variant(TDateTime(EncodeDate(1999, 12, 31)))},
    {"Time", ftTime, Variant(TDateTime(EncodeTime(23, 59, 58, 0)))},
    {"DateTime", ftDateTime, Variant(Moment)},
    {"Blob", ftBlob, Variant::FromBytes(QByteArray("\x00\x01\xFF\xFE", 4))},
    {"Memo", ftMemo, Variant(QStringLiteral("Примечание\r\nвторая строка").toUtf8())},
    {"WideMemo", ftWideMemo, Variant(QStringLiteral("Широкое примечание"))},
    {"Bytes", ftBytes, Variant::FromBytes(QByteArray("abc"))},
    {"VarBytes", ftVarBytes, Variant::FromBytes(QByteArray("\x10\x20", 2))},
    {"Any", ftVariant, Variant(QStringLiteral("любое"))},
    {"Stamp", ftTimeStamp, Variant(Moment)},
    {"StampZone", ftTimeStampOffset, VarSQLTimeStampOffsetCreate(EncodeDateTime(2024, 3, 5, 7, 8, 9, 45), -5, -30)},
  };
}

// The types whose Null does not survive the stream: a Null comes back as an empty byte value. The
// memo types are left out on purpose, since their Null is expected back as Null.
bool IsBinary(TFieldType T)
{
  return T == ftBlob || T == ftBytes || T == ftVarBytes;
}

// Builds a table of two records, the first with a value in each column and the second with none
// set, so one round trip covers both values and Nulls. The last argument of AddField is a length
// for most types but the number of decimals for the two BCD types, hence 4 there and 40 elsewhere.
std::unique_ptr<TMemTableDataEh> EveryTypeStorage()
{
  auto Data = NewStorage();
  for (const TColumn& C : EveryType())
    AddField(Data->DataStruct(), C.Name, C.Type, C.Type == ftBCD || C.Type == ftFMTBcd ? 4 : 40);
  TRecordsListEh* List = Data->RecordsList();
  TMemoryRecordEh* Full = List->NewRecord();
  Integer I = 0;
  for (const TColumn& C : EveryType())
    Full->SetDataValue(I++, dvvValueEh, C.Value);
  List->FetchRecord(Full);
  List->FetchRecord(List->NewRecord());   // every value Null
  return Data;
}

// Gives the binary form. Spliced and WithChild depend on that: one searches for a length-prefixed
// class name, the other feeds the bytes to ObjectBinaryToText.
QByteArray Saved(TMemTableDataEh* Data)
{
  TMemoryStream S;
  Data->SaveToStream(&S);
  return S.Bytes();
}

// Lets any exception of the load pass to the caller, which the damaged stream cases count on.
void Load(TMemTableDataEh* Data, const QByteArray& Bytes)
{
  TBytesStream S(Bytes);
  Data->LoadFromStream(&S);
}

// Expects exactly the table EveryTypeStorage builds: the same columns in the same order, the full
// record at 0 and the Null record at 1. A failed ASSERT leaves only this helper; the calling test
// goes on.
void ExpectEveryType(TMemTableDataEh* Data)
{
  const std::vector<TColumn> Columns = EveryType();
  ASSERT_EQ(Data->DataStruct()->Count(), Integer(Columns.size()));
  ASSERT_EQ(Data->RecordsList()->Count(), 2);
  TMemoryRecordEh* Full = Data->RecordsList()->Rec(0);
  TMemoryRecordEh* Empty = Data->RecordsList()->Rec(1);
  for (Integer I = 0; I < Integer(Columns.size()); ++I) {
    const TColumn& C = Columns[size_t(I)];
    SCOPED_TRACE(C.Name);
    TMTDataFieldEh* F = Data->DataStruct()->GetDataField(I);
    EXPECT_EQ(F->GetFieldName(), QString::fromUtf8(C.Name));
    EXPECT_EQ(F->GetDataType(), C.Type);
    // The column stores its own kind rather than the one it was given, for example the Word column
    // receives an Integer. Converting the expected value the same way lets the next check demand
    // the exact kind, not just an equal value.
    const Variant Expected = ConvertToColumnKindEh(C.Value, F->GetVarDataType());
    EXPECT_EQ(Full->Value(I).VType(), Expected.VType());
    if (IsBinary(C.Type)) {
      EXPECT_EQ(Full->Value(I).AsBytes(), Expected.AsBytes());
      EXPECT_FALSE(Empty->Value(I).IsNull()) << "a Null blob reads back empty";
      EXPECT_TRUE(Empty->Value(I).AsBytes().isEmpty());
    } else if (C.Type == ftFloat || C.Type == ftExtended || C.Type == ftFMTBcd) {
      // EXPECT_DOUBLE_EQ accepts a difference of up to four units in the last place, so a number
      // that passes through decimal text need not match bit for bit.
      EXPECT_DOUBLE_EQ(Full->Value(I).AsDouble(), Expected.AsDouble());
      EXPECT_TRUE(Empty->Value(I).IsNull());
    } else {
      EXPECT_EQ(CompareVarValuesEh(Full->Value(I), Expected), vrEqual) << VarToStr(Full->Value(I)).toStdString();
      EXPECT_TRUE(Empty->Value(I).IsNull());
    }
  }
}

// LoadFromFile is not told which form the file has, so this also checks that the loader recognises
// text and binary by itself.
TEST(MemTableStream, EveryTypeRoundTripsInBothForms)
{
  auto Source = EveryTypeStorage();
  for (bool AsText : {false, true}) {
    SCOPED_TRACE(AsText ? "text" : "binary");
    QTemporaryDir Dir;
    const String File = Dir.filePath(QStringLiteral("таблица.mtd"));
    Source->SaveToFile(File, AsText);
    auto Target = NewStorage();
    // The target starts with a column that is not in the file. The exact column count in
    // ExpectEveryType then proves that loading replaces the structure instead of adding to it.
    AddField(Target->DataStruct(), "Старое", ftInteger);
    Target->LoadFromFile(File);
    ExpectEveryType(Target.get());
    // The directory is new in each pass, so one entry means the saved file and nothing else.
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files).size(), 1) << "no temporary file left";
  }
}

TEST(MemTableStream, DescriptorPropertiesAndCounterTravel)
{
  auto Source = NewStorage();
  auto* Qty = static_cast<TMTNumericDataFieldEh*>(AddField(Source->DataStruct(), "Qty", ftBCD));
  Qty->SetPrecision(12);
  // For a BCD column the size is the number of decimals: the 3 set here is read back below through
  // Scale().
  Qty->SetSize(3);
  Qty->SetDisplayLabel(QStringLiteral("Количество"));
  Qty->SetRequired(true);
  Qty->SetAutoIncrement(true);
  TMTDataFieldEh* Name = AddField(Source->DataStruct(), "Name", ftWideString, 60);
  Name->SetVisible(false);
  Name->SetCalculated(true);
  // No values are passed, so Qty gets its value from the auto-increment counter. The counter runs
  // downwards: this record takes -1 and leaves it at -2, the two numbers checked at the end.
  Append(Source.get(), {});
  auto Target = NewStorage();
  Load(Target.get(), Saved(Source.get()));
  // The dynamic cast checks that the stream brought back the numeric descriptor class; a plain
  // field of the same name would give a null pointer and end the test.
  auto* Q = dynamic_cast<TMTNumericDataFieldEh*>(Target->DataStruct()->FieldByName(QStringLiteral("Qty")));
  ASSERT_NE(Q, nullptr);
  EXPECT_EQ(Q->NumericDataType(), fdtBCDEh);
  EXPECT_EQ(Q->Precision(), 12);
  EXPECT_EQ(Q->Scale(), 3);
  EXPECT_EQ(Q->GetDisplayLabel(), QStringLiteral("Количество"));
  EXPECT_TRUE(Q->GetRequired());
  TMTDataFieldEh* N = Target->DataStruct()->FieldByName(QStringLiteral("Name"));
  EXPECT_EQ(N->GetSize(), 60);
  EXPECT_FALSE(N->GetVisible());
  EXPECT_TRUE(N->Calculated());
  EXPECT_EQ(Target->AutoIncrement()->CurValue(), -2) << "the counter goes on where it was";
  // The raw form of a Currency is the amount times 10000, so -10000 is the value -1 taken from the
  // counter.
  EXPECT_EQ(Target->RecordsList()->Rec(0)->Value(0).AsCurrency().Raw(), -10000);
}

// Splices the records list of one stream onto the storage and structure of
// another: the way to make records that do not fit their structure.
QByteArray Spliced(const QByteArray& Head, const QByteArray& Tail)
{
  // A class name in the binary form is preceded by its length in one byte: 0x0E is 14, the length
  // of TRecordsListEh. Including that byte makes the cut fall before the whole name, so the joined
  // stream still has a readable name at the seam.
  const QByteArray Marker = QByteArray("\x0ETRecordsListEh");
  const qsizetype A = Head.indexOf(Marker);
  const qsizetype B = Tail.indexOf(Marker);
  EXPECT_GE(A, 0);
  EXPECT_GE(B, 0);
  return Head.left(A) + Tail.mid(B);
}

// Makes a small binary stream with at most one record. With no values it holds the structure
// alone, which is how the head of a splice is made; each field gets size 20 whatever its type.
QByteArray StreamOf(std::initializer_list<std::pair<const char*, TFieldType>> Fields,
                    std::initializer_list<Variant> Values)
{
  auto Data = NewStorage();
  for (const auto& F : Fields)
    AddField(Data->DataStruct(), F.first, F.second, 20);
  if (Values.size() > 0)
    Append(Data.get(), Values);
  return Saved(Data.get());
}

// A stream kept with the stream fuzzer's seeds.
QByteArray CorpusFile(const char* Name)
{
  // The directory comes from an environment variable that must name the source tree. If it is
  // unset the path begins at /fuzz, and the failed open reports the path it tried.
  QFile F(qEnvironmentVariable("VELMORA_SOURCE_DIR") + QStringLiteral("/fuzz/corpus/memtable_stream/") +
          QString::fromUtf8(Name));
  EXPECT_TRUE(F.open(QIODevice::ReadOnly)) << F.fileName().toStdString();
  return F.readAll();
}

// The text form of a stream with a child object added at its end.
QByteArray WithChild(const QByteArray& Binary, const char* Child)
{
  TBytesStream In(Binary);
  TMemoryStream Text;
  ObjectBinaryToText(&In, &Text);
  QByteArray Bytes = Text.Bytes();
  // The last "end" of the text closes the outermost object, so the child lands inside the root,
  // after everything it already holds. The result stays in text form, and Load has to accept that
  // as well.
  Bytes.insert(Bytes.lastIndexOf("end"), Child);
  return Bytes;
}

// Each case damages a good stream in one way: by cutting it, by joining the structure of one table
// to the records of another, or by changing bytes in place. The load must fail with one exception
// and leave the target's columns, records and subscribers untouched.
TEST(MemTableStream, DamagedStreamsLeaveTheTableAsItWas)
{
  const QByteArray Good = Saved(EveryTypeStorage().get());
  const QByteArray TwoInts = StreamOf({{"X", ftInteger}, {"Y", ftInteger}}, {});
  const QByteArray OneInt = StreamOf({{"X", ftInteger}}, {Variant(1)});
  const QByteArray ThreeInts = StreamOf({{"X", ftInteger}, {"Y", ftInteger}, {"Z", ftInteger}}, {1, 2, 3});
  const QByteArray OneBlob = StreamOf({{"X", ftBlob}}, {});
  const QByteArray OneText = StreamOf({{"X", ftWideString}}, {Variant(QStringLiteral("abc"))});
  const QByteArray OneDate = StreamOf({{"X", ftDate}}, {});
  const QByteArray OneStamp = StreamOf({{"X", ftTimeStamp}}, {});
  QByteArray DuplicateNames = StreamOf({{"Alpha", ftInteger}, {"Bravo", ftInteger}}, {1, 2});
  // Both names have five letters, so the length bytes in the stream stay right and the duplicate
  // name is the only damage. The class name replaced below keeps its length for the same reason.
  DuplicateNames.replace("Bravo", "Alpha");
  QByteArray UnknownClass = Good;
  UnknownClass.replace("TMTNumericDataFieldEh", "TMTNumericDataFieldXx");
  QByteArray NoListEnd = OneInt;
  NoListEnd.chop(3);

  struct Case {
    const char* What;
    QByteArray Bytes;
    const char* Message;   // a part of the one error expected
  };
  // In a spliced case the first stream gives the fields and the second the record:
  // Spliced(TwoInts, OneInt) is a record of one value under two fields. For the dates, day 0 is 30
  // December 1899 and 1 January of year 1 is day -693593, so -693594.5 falls on the day before it,
  // just outside the calendar, while 7.5e218 lies far beyond the year 9999.
  const Case Cases[] = {
    {"empty", QByteArray(), "Invalid stream format."},
    {"not a stream", QByteArray("\x07garbage"), "Invalid stream format."},
    {"cut after the signature", Good.left(4), ""},
    {"cut in the structure", Good.left(Good.size() / 3), ""},
    {"cut in the records", Good.left(Good.size() - 20), ""},
    {"cut one byte short", Good.left(Good.size() - 1), ""},
    {"list end missing", NoListEnd, ""},
    {"fewer values than fields", Spliced(TwoInts, OneInt), "Record 1 holds 1 values; the structure has 2 fields"},
    {"more values than fields", Spliced(TwoInts, ThreeInts), "Record 1 holds more values"},
    {"text in a blob field", Spliced(OneBlob, OneInt), "Invalid property value"},
    {"text in a number field", Spliced(StreamOf({{"X", ftInteger}}, {}), OneText), "field \"X\""},
    {"text in a date field", Spliced(OneDate, OneText), "field \"X\""},
    {"malformed time stamp", Spliced(OneStamp, OneText), "field \"X\""},
    {"duplicate field names", DuplicateNames, "Alpha"},
    {"unknown descriptor class", UnknownClass, "TMTNumericDataFieldXx"},
    // Dates no routine can show or split.
    {"date after the year 9999", StreamOf({{"X", ftDateTime}}, {Variant(TDateTime(7.5e218))}),
     "is not a valid date and time"},
    {"date before the year 1", StreamOf({{"X", ftDate}}, {Variant(TDateTime(-693594.5))}),
     "is not a valid date and time"},
    {"huge number read into a date field", Spliced(OneDate, StreamOf({{"X", ftFloat}}, {Variant(-1e300)})),
     "is not a valid date and time"},
    {"date past the calendar among every type", CorpusFile("date-out-of-range.bin"), "is not a valid date and time"},
    {"another class in the stream", WithChild(OneInt, "  object Extra: TMemTableDataEh\n  end\n"),
     "cannot hold a TMemTableDataEh"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.What);
    // A new target for each case keeps one failed load from affecting the next. Its columns and
    // its record differ from those in the streams, so a partly applied load would show.
    auto Target = NewStorage();
    AddField(Target->DataStruct(), "Код", ftInteger);
    AddField(Target->DataStruct(), "Имя", ftWideString, 20);
    Append(Target.get(), {Variant(7), Variant(QStringLiteral("Остаток"))});
    // The recorder is attached after the table is filled; otherwise the events of adding fields
    // and the record would be counted against the load.
    TRecorder Events(Target.get());
    int Errors = 0;
    try {
      Load(Target.get(), C.Bytes);
    } catch (const Exception& E) {
      ++Errors;
      EXPECT_FALSE(E.Message().isEmpty());
      EXPECT_TRUE(E.Message().contains(QString::fromUtf8(C.Message))) << E.Message().toStdString();
    }
    // Catches the opposite failure too: a damaged stream that loads without complaint leaves the
    // count at 0.
    EXPECT_EQ(Errors, 1);
    ASSERT_EQ(Target->DataStruct()->Count(), 2);
    EXPECT_EQ(Target->DataStruct()->GetDataField(1)->GetFieldName(), QStringLiteral("Имя"));
    ASSERT_EQ(Target->RecordsList()->Count(), 1);
    EXPECT_EQ(Target->RecordsList()->Rec(0)->Value(1).AsString(), QStringLiteral("Остаток"));
    EXPECT_TRUE(Events.Events.empty()) << "a failed load tells the subscribers nothing";
  }
}

// Saves a good table, then makes a save to the same path fail, and checks that the file still
// holds the first table.
TEST(MemTableStream, FailedSaveKeepsTheOldFile)
{
  QTemporaryDir Dir;
  const String File = Dir.filePath(QStringLiteral("data.mtd"));
  auto Good = NewStorage();
  AddField(Good->DataStruct(), "X", ftInteger);
  Append(Good.get(), {Variant(42)});
  Good->SaveToFile(File);
  auto Bad = NewStorage();
  AddField(Bad->DataStruct(), "X", ftInteger);
  TMemoryRecordEh* Rec = Append(Bad.get(), {Variant(1)});
  Rec->Edit();
  // An unassigned value is not the same as Null, which can be written. The writer meets it only
  // while writing the record, so the save fails after it has begun, which is the case that could
  // ruin the old file.
  Rec->SetDataValue(0, dvvValueEh, Unassigned);
  try {
    Bad->SaveToFile(File);
    ADD_FAILURE() << "an unassigned value was written";
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message(), QStringLiteral("\"TMemoryRecordEh.WriteData\" - Invalid variant type - varEmpty"));
  }
  // The listing must be exactly the one old file, so the failed save may leave no temporary file
  // beside it. The load that follows shows that its content is still 42.
  EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("data.mtd")});
  auto Check = NewStorage();
  Check->LoadFromFile(File);
  ASSERT_EQ(Check->RecordsList()->Count(), 1);
  EXPECT_EQ(Check->RecordsList()->Rec(0)->Value(0).AsInteger(), 42);
  // Loading keeps the subscribers and tells them once.
  TRecorder Events(Check.get());
  Check->LoadFromFile(File);
  EXPECT_EQ(Events.Actions().back(), rlnListChangedEh);
  // A missing file must raise the open error rather than load as an empty table.
  EXPECT_THROW(Check->LoadFromFile(Dir.filePath(QStringLiteral("missing.mtd"))), EFOpenError);
}

TEST(MemTableStream, EmptyListWritesNoDataAndNoCounter)
{
  const QByteArray Bytes = StreamOf({{"X", ftInteger}}, {});
  // The leading byte is the length of the name Data. The literal is in two pieces because D and a
  // are hexadecimal digits and would otherwise be read as part of the escape.
  EXPECT_FALSE(Bytes.contains("\x04" "Data"));
  EXPECT_FALSE(Bytes.contains("AutoIncCurValue"));
  // The counterpart with a record and an auto-increment column shows that the name searched for
  // does appear when a counter is written, so the check above cannot pass merely through a
  // misspelt name.
  EXPECT_TRUE(StreamOf({{"X", ftAutoInc}}, {Variant(1)}).contains("AutoIncCurValue"));
}

// Parses each text and formats it again, expecting the same characters. This fixes the short
// forms: zero milliseconds and a zero zone are left out, not written as .000 or +00:00.
TEST(MemTableStream, TimeStampTexts)
{
  struct Case { const char* Text; Integer Ms, ZoneHour, ZoneMinute; };
  const Case Cases[] = {
    {"2024-03-05T07:08:09", 0, 0, 0},
    {"2024-03-05T07:08:09.045", 45, 0, 0},
    {"2024-03-05T07:08:09-05:30", 0, -5, -30},
    {"2024-03-05T07:08:09.001+03:00", 1, 3, 0},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Text);
    // Starting from 9, which no case expects, proves that the parser sets both zone parts to zero
    // when the text has no zone.
    Integer ZH = 9, ZM = 9;
    const TDateTime T = ParseISOTimeStampEh(QString::fromLatin1(C.Text), ZH, ZM);
    // Hour and minute of a zone carry the same sign: -05:30 is -5 and -30, not -5 and 30.
    EXPECT_EQ(ZH, C.ZoneHour);
    EXPECT_EQ(ZM, C.ZoneMinute);
    EXPECT_EQ(FormatISOTimeStampEh(T, ZH, ZM), QString::fromLatin1(C.Text));
    Word Y, M, D, H, N, S, Ms;
    DecodeDateTime(T, Y, M, D, H, N, S, Ms);
    EXPECT_EQ(Ms, C.Ms);
  }
  Integer ZH = 0, ZM = 0;
  // Both a part that is not a number and a number out of range, such as month 13, must raise the
  // conversion error.
  EXPECT_THROW(ParseISOTimeStampEh(QStringLiteral("2024-xx-05"), ZH, ZM), EConvertError);
  EXPECT_THROW(ParseISOTimeStampEh(QStringLiteral("2024-13-05T00:00:00"), ZH, ZM), EConvertError);
}

// Time stamps keep their kind in the storage, and a stamp with a zone keeps
// the zone through a file of either form: each case is the column type, the
// value set, the kind stored, the text in the stream and the zone read back.
TEST(MemTableStream, TimeStampsKeepTheirKindAndZone)
{
  const TDateTime At = EncodeDateTime(2024, 3, 5, 7, 8, 9, 45);
  struct Case {
    TFieldType Type;
    Variant Value;
    TVarType Kind;
    const char* Text;
    int ZoneHour, ZoneMinute;
  };
  // The column type decides what is kept. The ftOraTimeStamp column drops the +03:00 it is given
  // and stores a plain stamp, while ftTimeStampOffset turns a plain date and time into its own
  // kind with zone 0, written without a zone.
  const Case Cases[] = {
    {ftTimeStamp, Variant(At), varSQLTimeStamp, "2024-03-05T07:08:09.045", 0, 0},
    {ftOraTimeStamp, VarSQLTimeStampOffsetCreate(At, 3, 0), varSQLTimeStamp, "2024-03-05T07:08:09.045", 0, 0},
    {ftTimeStampOffset, VarSQLTimeStampOffsetCreate(At, -5, -30), varSQLTimeStampOffset,
     "2024-03-05T07:08:09.045-05:30", -5, -30},
    {ftTimeStampOffset, VarSQLTimeStampOffsetCreate(At, 5, 45), varSQLTimeStampOffset,
     "2024-03-05T07:08:09.045+05:45", 5, 45},
    {ftTimeStampOffset, Variant(At), varSQLTimeStampOffset, "2024-03-05T07:08:09.045", 0, 0},
  };
  for (const Case& C : Cases)
    for (bool AsText : {false, true}) {
      SCOPED_TRACE(testing::Message() << C.Text << (AsText ? " text" : " binary"));
      auto Source = NewStorage();
      AddField(Source->DataStruct(), "X", C.Type);
      Append(Source.get(), {C.Value});
      const Variant Stored = Source->RecordsList()->Rec(0)->Value(0);
      EXPECT_EQ(Stored.VType(), C.Kind);
      const QByteArray Bytes = Saved(Source.get());
      EXPECT_TRUE(Bytes.contains(C.Text));
      // The search above would also succeed if a zone followed the expected text, so this looks
      // for a sign directly after it. That is what catches a zone kept by the ftOraTimeStamp
      // column.
      EXPECT_FALSE(Bytes.contains(QByteArray(C.Text) + "-") || Bytes.contains(QByteArray(C.Text) + "+"))
          << "no zone beyond the one expected";
      QTemporaryDir Dir;
      const String File = Dir.filePath(QStringLiteral("stamp.mtd"));
      Source->SaveToFile(File, AsText);
      auto Target = NewStorage();
      Target->LoadFromFile(File);
      const Variant Read = Target->RecordsList()->Rec(0)->Value(0);
      EXPECT_EQ(Read.VType(), C.Kind);
      // Compared as exact doubles: the time must be neither rounded nor shifted by the zone, so
      // 07:08:09.045 at -05:30 reads back as 07:08:09.045.
      EXPECT_EQ(Read.AsDateTime().Val, At.Val) << "the wall clock as written";
      int ZoneHour = 9, ZoneMinute = 9;
      // Also called for the plain stamps, where both parts must be set to zero in place of the
      // starting 9.
      VarSQLTimeStampOffsetZone(Read, ZoneHour, ZoneMinute);
      EXPECT_EQ(ZoneHour, C.ZoneHour);
      EXPECT_EQ(ZoneMinute, C.ZoneMinute);
    }
}

} // namespace

// A decimal column writes the invariant text of each value and reads it back
// digit for digit, whichever the program's decimal separator.
TEST(MemTableStream, DecimalsRoundTripEveryDigit)
{
  auto Source = NewStorage();
  AddField(Source->DataStruct(), "id", ftInteger);
  // Precision counts all digits and the size those after the point, so 24 and 4 leave 20 before
  // it. The value of twenty nines, a point and four nines fills the column completely, and has
  // more digits than a double can hold.
  static_cast<TMTNumericDataFieldEh*>(AddField(Source->DataStruct(), "Сумма", ftFMTBcd, 4))->SetPrecision(24);
  const char* Values[] = {"12345678901234567.1234", "-0.0001", "99999999999999999999.9999", "0.0000"};
  int Id = 0;
  for (const char* V : Values)
    Append(Source.get(), {Variant(++Id), VarFMTBcdCreate(QString::fromUtf8(V))});
  // A fifth record with a Null amount, which must come back as Null and not as 0.0000.
  Append(Source.get(), {Variant(++Id), Null});
  for (bool AsText : {false, true}) {
    SCOPED_TRACE(AsText ? "text" : "binary");
    QTemporaryDir Dir;
    const String File = Dir.filePath(QStringLiteral("decimals.mtd"));
    Source->SaveToFile(File, AsText);
    auto Target = NewStorage();
    Target->LoadFromFile(File);
    ASSERT_EQ(Target->RecordsList()->Count(), 5);
    for (int I = 0; I < 4; ++I) {
      const Variant V = Target->RecordsList()->Rec(I)->Value(1);
      EXPECT_EQ(VarType(V), varFMTBcd);
      // Comparing text rather than numbers also covers the trailing zeros: 0.0000 must keep its
      // four decimals.
      EXPECT_EQ(VarFMTBcdToInvariantStr(V), QString::fromUtf8(Values[I]));
    }
    EXPECT_TRUE(Target->RecordsList()->Rec(4)->Value(1).IsNull());
  }
}

// Files saved when the column held doubles load as they did: the same
// numbers, now as decimals.
TEST(MemTableStream, DecimalFilesOfTheDoubleColumnStillLoad)
{
  // The same table is stored once in each form, so both readers must turn the old numbers into
  // decimals.
  for (const char* Name : {"decimal-column-binary.mtd", "decimal-column-text.mtd"}) {
    SCOPED_TRACE(Name);
    auto Data = NewStorage();
    Data->LoadFromFile(qEnvironmentVariable("VELMORA_SOURCE_DIR") + QStringLiteral("/tests/gridlib/memtable/data/") +
                       QString::fromUtf8(Name));
    ASSERT_EQ(Data->DataStruct()->Count(), 2);
    // Though the file holds doubles, the column must come up as a decimal one with its precision
    // of 24 kept.
    EXPECT_EQ(Data->DataStruct()->GetDataField(1)->GetDataType(), ftFMTBcd);
    EXPECT_EQ(static_cast<TMTNumericDataFieldEh*>(Data->DataStruct()->GetDataField(1))->Precision(), 24);
    ASSERT_EQ(Data->RecordsList()->Count(), 4);
    auto Text = [&](int Row) { return VarFMTBcdToInvariantStr(Data->RecordsList()->Rec(Row)->Value(1)); };
    EXPECT_EQ(Text(0), QStringLiteral("1234.5"));
    EXPECT_EQ(Text(1), QStringLiteral("-0.0001"));
    // Fifteen significant digits, 123456789012346, followed by two zeros. The digits lost in the
    // old file cannot come back, and the load must not add others in their place.
    EXPECT_EQ(Text(2), QStringLiteral("12345678901234600")) << "the digits the double column had written";
    EXPECT_TRUE(Data->RecordsList()->Rec(3)->Value(1).IsNull());
    EXPECT_EQ(Data->RecordsList()->Rec(2)->Value(0).AsInteger(), 3);
  }
}
