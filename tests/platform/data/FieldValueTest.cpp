// FieldValueTest.cpp: values that must cross the server whole: blobs and
// memos through streams and files, and decimals wider than a Double.
#include "platform/data/ADODB.h"
#include "platform/rtl/DateUtils.h"

#include "tests/platform/data/DataTestSupport.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

#include <cmath>

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QTemporaryDir>

#include <memory>

namespace {

using datatest::One;

void Exec(const std::string& Sql)
{
  testsupport::OdbcSession S;
  S.Exec(Sql);
}

// A picture-sized binary with every byte value, zero bytes in runs included.
QByteArray Picture()
{
  QByteArray B("\x89PNG\r\n\x1a\n", 8);
  B.append(QByteArray(16, '\0'));
  quint32 X = 12345;
  while (B.size() < 300 * 1024) {
    X = X * 1103515245u + 12345u;
    B.append(char(X >> 16));
    if (B.size() % 4096 == 0)
      B.append(QByteArray(64, '\0'));
  }
  return B;
}

// A long memo well past the driver's long-text size, in lines of Cyrillic.
String LongMemo()
{
  String S;
  for (int I = 0; S.size() < 40000; ++I)
    S += QStringLiteral("Строка %1: съешь же ещё этих мягких французских булок, да выпей чаю. ЁЖ\r\n").arg(I);
  return S;
}

std::string Md5(const QByteArray& B) { return QCryptographicHash::hash(B, QCryptographicHash::Md5).toHex().toStdString(); }

class FieldValueTest : public ::testing::Test {
protected:
  // The typed-values table with its one row, open.
  std::unique_ptr<TADOTable> OpenTypedRow()
  {
    Exec("truncate fv_typed restart identity; insert into fv_typed (money, rate, qty, at, clock) values "
         "(1, 2, 3, '2020-01-01 10:00', '10:00')");
    auto T = std::make_unique<TADOTable>(nullptr);
    T->SetConnection(Db.get());
    T->SetTableName(QStringLiteral("public.fv_typed"));
    T->Open();
    return T;
  }
  static void SetUpTestSuite()
  {
    RegisterADOClasses();
    Exec("drop table if exists fv_blobs; drop table if exists fv_money");
    Exec("create table fv_blobs (id serial primary key, picture bytea, memo text)");
    Exec("create table fv_money (id serial primary key, amount numeric(28,6), whole numeric(28,0), note varchar(20))");
    Exec("drop table if exists fv_typed");
    Exec("create table fv_typed (id serial primary key, money numeric(18,4), rate float8, qty integer,"
         " at timestamp, clock time)");
    Exec("drop table if exists fv_stamps");
    Exec("create table fv_stamps (id serial primary key, at timestamptz, note varchar(20))");
  }

  void SetUp() override
  {
    Exec("truncate fv_blobs restart identity; truncate fv_money restart identity; truncate fv_stamps restart identity");
    Db = std::make_unique<TADOConnection>(nullptr);
    Db->SetLoginPrompt(false);
    Db->SetConnectionString(QString::fromStdString(testsupport::ConnectionString()));
    Db->Open();
  }

  // The blob table with persistent fields, the text column as a wide memo.
  std::unique_ptr<TADOTable> BlobTable()
  {
    auto T = std::make_unique<TADOTable>(nullptr);
    T->SetConnection(Db.get());
    T->SetTableName(QStringLiteral("public.fv_blobs"));
    auto* Id = new TAutoIncField(T.get());
    Id->SetFieldName(QStringLiteral("id"));
    Id->SetDataSet(T.get());
    auto* Pic = new TBlobField(T.get());
    Pic->SetFieldName(QStringLiteral("picture"));
    Pic->SetDataSet(T.get());
    auto* Memo = new TWideMemoField(T.get());
    Memo->SetFieldName(QStringLiteral("memo"));
    Memo->SetDataSet(T.get());
    T->Open();
    return T;
  }

  std::unique_ptr<TADOTable> MoneyTable()
  {
    auto T = std::make_unique<TADOTable>(nullptr);
    T->SetConnection(Db.get());
    T->SetTableName(QStringLiteral("public.fv_money"));
    T->Open();
    return T;
  }

  std::unique_ptr<TADOConnection> Db;
};

TEST_F(FieldValueTest, BlobAndMemoRoundTripThroughStreamsAndFiles)
{
  const QByteArray Bytes = Picture();
  const String Memo = LongMemo();
  QTemporaryDir Dir;
  ASSERT_TRUE(Dir.isValid());
  const String In = Dir.filePath(QStringLiteral("in.png"));
  {
    QFile F(In);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    F.write(Bytes);
  }

  auto T = BlobTable();
  auto* Pic = dynamic_cast<TBlobField*>(T->FieldByName(QStringLiteral("picture")));
  auto* Text = dynamic_cast<TWideMemoField*>(T->FieldByName(QStringLiteral("memo")));
  ASSERT_TRUE(Pic && Text);
  T->Append();
  Pic->LoadFromFile(In);
  {
    // the memo written in pieces through the dataset's stream, as UTF-16
    std::unique_ptr<TStream> S = T->CreateBlobStream(Text, bmWrite);
    const QByteArray Utf16 = Text->TextToBytes(Memo);
    for (qsizetype At = 0; At < Utf16.size(); At += 1000)
      S->WriteBuffer(Utf16.constData() + At, Integer(std::min<qsizetype>(1000, Utf16.size() - At)));
  }
  EXPECT_EQ(Text->AsString(), Memo);
  T->Post();

  // the server holds every byte and character
  EXPECT_EQ(One("select length(picture) from fv_blobs"), std::to_string(Bytes.size()));
  EXPECT_EQ(One("select md5(picture) from fv_blobs"), Md5(Bytes));
  EXPECT_EQ(One("select length(memo) from fv_blobs"), std::to_string(Memo.size()));
  EXPECT_EQ(One("select md5(memo) from fv_blobs"), Md5(Memo.toUtf8()));

  // read back from a fresh cursor, through a stream and into a file
  T = BlobTable();
  Pic = dynamic_cast<TBlobField*>(T->FieldByName(QStringLiteral("picture")));
  Text = dynamic_cast<TWideMemoField*>(T->FieldByName(QStringLiteral("memo")));
  ASSERT_EQ(T->RecordCount(), 1);
  EXPECT_EQ(Pic->BlobSize(), Bytes.size());
  {
    std::unique_ptr<TStream> S = T->CreateBlobStream(Pic, bmRead);
    EXPECT_EQ(S->Size(), Bytes.size());
    EXPECT_EQ(S->ReadBytes(Integer(S->Size())), Bytes);
    EXPECT_THROW(S->WriteBuffer("x", 1), EWriteError) << "a read stream takes no writes";
  }
  const String Out = Dir.filePath(QStringLiteral("out.png"));
  Pic->SaveToFile(Out);
  QFile F(Out);
  ASSERT_TRUE(F.open(QIODevice::ReadOnly));
  EXPECT_EQ(F.readAll(), Bytes);
  TStringStream MemoOut;
  Text->SaveToStream(&MemoOut);
  EXPECT_EQ(Text->BytesToText(MemoOut.Bytes()), Memo);
  EXPECT_EQ(Text->DisplayText(), QStringLiteral("(MEMO)"));
  EXPECT_EQ(Pic->DisplayText(), QStringLiteral("(BLOB)"));
}

TEST_F(FieldValueTest, ReadWriteStreamsAppendAndCancelledRecordsKeepTheOldValue)
{
  Exec("insert into fv_blobs (picture, memo) values ('\\x000102'::bytea, 'начало')");
  auto T = BlobTable();
  TField* Pic = T->FieldByName(QStringLiteral("picture"));
  TField* Text = T->FieldByName(QStringLiteral("memo"));

  // writing needs an editing dataset; only blob fields have streams
  EXPECT_THROW(T->CreateBlobStream(Pic, bmWrite), EDatabaseError);
  EXPECT_THROW(T->CreateBlobStream(T->FieldByName(QStringLiteral("id")), bmRead), EDatabaseError);

  T->Edit();
  {
    std::unique_ptr<TStream> S = T->CreateBlobStream(Pic, bmReadWrite);
    S->Seek(0, soEnd);
    S->WriteBuffer(QByteArray("\0\xff", 2));
  }
  {
    std::unique_ptr<TStream> S = T->CreateBlobStream(Text, bmReadWrite);
    S->Seek(0, soEnd);
    S->WriteBuffer(dynamic_cast<TMemoField*>(Text)->TextToBytes(QStringLiteral(" и конец")));
  }
  T->Post();
  EXPECT_EQ(One("select encode(picture, 'hex') from fv_blobs"), "00010200ff");
  EXPECT_EQ(One("select memo from fv_blobs"), "начало и конец");

  // bmWrite replaces the value even when nothing is written; a cancel
  // throws the change away
  T->Edit();
  { std::unique_ptr<TStream> S = T->CreateBlobStream(Pic, bmWrite); }
  EXPECT_EQ(dynamic_cast<TBlobField*>(Pic)->BlobSize(), 0);
  T->Cancel();
  EXPECT_EQ(dynamic_cast<TBlobField*>(Pic)->BlobSize(), 5);
  EXPECT_EQ(One("select encode(picture, 'hex') from fv_blobs"), "00010200ff");

  // a stream still open when its record is cancelled writes nothing later
  T->Edit();
  auto Late = T->CreateBlobStream(Pic, bmWrite);
  Late->WriteBuffer(QByteArray("late"));
  T->Cancel();
  Late.reset();
  EXPECT_EQ(dynamic_cast<TBlobField*>(Pic)->BlobSize(), 5);
}

TEST_F(FieldValueTest, DecimalsWiderThanADoubleKeepEveryDigit)
{
  Exec("insert into fv_money (amount, whole, note) values "
       "(1234567890123456789012.123456, 9999999999999999999999999999, 'a'), (-0.000001, 0, 'b'), (null, null, 'c')");
  auto T = MoneyTable();
  auto* Amount = dynamic_cast<TFMTBCDField*>(T->FieldByName(QStringLiteral("amount")));
  auto* Whole = dynamic_cast<TFMTBCDField*>(T->FieldByName(QStringLiteral("whole")));
  ASSERT_TRUE(Amount && Whole);
  EXPECT_EQ(Amount->Precision(), 28);
  EXPECT_EQ(Amount->Size(), 6);

  EXPECT_EQ(Amount->AsString(), QStringLiteral("1234567890123456789012,123456"));
  EXPECT_EQ(Amount->DisplayText(), QStringLiteral("1234567890123456789012,123456"));
  EXPECT_EQ(Whole->AsString(), QStringLiteral("9999999999999999999999999999"));
  EXPECT_DOUBLE_EQ(Amount->AsFloat(), 1234567890123456789012.123456);
  EXPECT_EQ(VarType(Amount->Value()), varFMTBcd);
  EXPECT_EQ(VarFMTBcdToInvariantStr(Amount->Value()), QStringLiteral("1234567890123456789012.123456"));
  EXPECT_EQ(VarCompareValue(Whole->Value(), VarFMTBcdCreate(QStringLiteral("9999999999999999999999999998"))),
            vrGreaterThan) << "compared exactly, not as Doubles";
  Amount->SetDisplayFormat(QStringLiteral("#,##0.00"));
  EXPECT_EQ(Amount->DisplayText(), QStringLiteral("1\u00A0234\u00A0567\u00A0890\u00A0123\u00A0456\u00A0789\u00A0012,12"));
  Amount->SetEditFormat(QStringLiteral("0.000000"));
  EXPECT_EQ(Amount->Text(), QStringLiteral("1234567890123456789012,123456")) << "the edit text keeps every digit";

  // another column changed: the wide values are not written back rounded
  T->Edit();
  T->FieldByName(QStringLiteral("note"))->SetAsString(QStringLiteral("changed"));
  T->Post();
  EXPECT_EQ(One("select amount::text || ' ' || whole::text from fv_money where note = 'changed'"),
            "1234567890123456789012.123456 9999999999999999999999999999");

  // typed with the locale's comma or a point, rounded to the scale, written exactly
  T->Edit();
  Amount->SetAsString(QStringLiteral("-9876543210987654321098,7654325"));
  Whole->SetText(QStringLiteral("1234567890123456789012345678"));
  T->Post();
  EXPECT_EQ(One("select amount::text || ' ' || whole::text from fv_money where note = 'changed'"),
            "-9876543210987654321098.765433 1234567890123456789012345678");

  // too many integer digits or no number at all: refused, the record unchanged
  T->Edit();
  EXPECT_THROW(Amount->SetAsString(QStringLiteral("12345678901234567890123")), EOverflow);
  EXPECT_THROW(Amount->SetAsString(QStringLiteral("12e3")), EConvertError);
  EXPECT_EQ(Amount->AsString(), QStringLiteral("-9876543210987654321098,765433"));
  Amount->SetAsFloat(2.5);
  EXPECT_EQ(Amount->AsString(), QStringLiteral("2,5"));
  Amount->SetValue(VarFMTBcdCreate(QStringLiteral("-1234567890123456789012.1234565")));
  EXPECT_EQ(Amount->AsDecimalText(), QStringLiteral("-1234567890123456789012.123457")) << "a decimal is set exactly";
  Whole->SetValue(Amount->Value() * 2);
  EXPECT_EQ(Whole->AsDecimalText(), QStringLiteral("-2469135780246913578024")) << "rounded to no places";
  T->Cancel();

  T->Next();
  EXPECT_EQ(Amount->AsString(), QStringLiteral("-0,000001"));
  EXPECT_EQ(Amount->DisplayText(), QStringLiteral("0,00")) << "rounded to nothing, no sign";
  T->Next();
  EXPECT_TRUE(Amount->IsNull());
  EXPECT_EQ(Amount->DisplayText(), String());
  EXPECT_TRUE(VarIsNull(Amount->Value()));
}

// A value read again from an unchanged record is the same string, not a new
// copy of it, and a decimal is not parsed again; a changed value reads anew.
TEST_F(FieldValueTest, ReadsOfAnUnchangedValueShareItsText)
{
  Exec("insert into fv_money (amount, whole, note) values (12.5, 7, 'Склад №1'), (-3.25, 8, 'цех')");
  auto T = MoneyTable();
  TField* Note = T->FieldByName(QStringLiteral("note"));
  auto* Amount = dynamic_cast<TFMTBCDField*>(T->FieldByName(QStringLiteral("amount")));
  ASSERT_TRUE(Note && Amount);

  const String First = Note->AsString();
  EXPECT_EQ(First, QStringLiteral("Склад №1"));
  EXPECT_TRUE(Note->AsString().isSharedWith(First));
  EXPECT_TRUE(Note->Value().AsString().isSharedWith(First));
  const String Exact = Amount->AsDecimalText();
  EXPECT_EQ(Exact, QStringLiteral("12.500000"));
  EXPECT_TRUE(Amount->AsDecimalText().isSharedWith(Exact));
  EXPECT_DOUBLE_EQ(Amount->AsFloat(), 12.5);

  T->Next();
  EXPECT_EQ(Note->AsString(), QStringLiteral("цех"));
  EXPECT_EQ(Amount->AsDecimalText(), QStringLiteral("-3.250000"));
  EXPECT_DOUBLE_EQ(Amount->AsFloat(), -3.25);
  T->Prior();
  EXPECT_EQ(Note->AsString(), First);

  // written and posted, the record reads its new values, not the kept ones
  T->Edit();
  Note->SetAsString(QStringLiteral("Склад №2"));
  Amount->SetAsString(QStringLiteral("99,125"));
  EXPECT_EQ(Note->AsString(), QStringLiteral("Склад №2"));
  T->Post();
  EXPECT_EQ(Note->AsString(), QStringLiteral("Склад №2"));
  EXPECT_EQ(Amount->AsDecimalText(), QStringLiteral("99.125000"));
  EXPECT_DOUBLE_EQ(Amount->AsFloat(), 99.125);
  const String Posted = Note->AsString();
  EXPECT_TRUE(Note->AsString().isSharedWith(Posted));
  T->Edit();
  Note->SetAsString(QStringLiteral("отменено"));
  T->Cancel();
  EXPECT_EQ(Note->AsString(), Posted);
}

// The zone a stamp is shown in, in minutes east of UTC.
int ZoneOf(const Variant& V)
{
  int H = 0, M = 0;
  VarSQLTimeStampOffsetZone(V, H, M);
  return H * 60 + M;
}

// A text typed into a field's box reaches the server exactly, or is refused in
// Russian naming the box and the record keeps what it held.
TEST_F(FieldValueTest, TypedTextsReachTheServerExactlyOrAreRefused)
{
  auto T = OpenTypedRow();
  ASSERT_EQ(T->FieldByName(QStringLiteral("money"))->DataType(), ftBCD);
  struct TCase {
    const char* Column;
    String Text;
    const char* Stored;    // the server's text of the column; nullptr: refused
    String Message;
  };
  const TCase Cases[] = {
    {"money", QStringLiteral("12345678901234.5678"), "12345678901234.5678", String()},
    {"money", QStringLiteral("99999999999999,9999"), "99999999999999.9999", String()},
    {"money", QStringLiteral("-1 234,5"), "-1234.5000", String()},
    {"money", QStringLiteral("1,23456"), nullptr,
     QStringLiteral("В поле \"money\" не больше 4 знаков после запятой, а введено \"1,23456\".")},
    {"rate", QStringLiteral("1,5"), "1.5", String()},
    {"rate", QStringLiteral("1e-330"), nullptr,
     QStringLiteral("В поле \"rate\" должно быть число, а введено \"1e-330\".")},
    {"qty", QStringLiteral("1 500"), "1500", String()},
    {"qty", QStringLiteral("1.5"), nullptr,
     QStringLiteral("В поле \"qty\" должно быть целое число, а введено \"1.5\".")},
    {"qty", QStringLiteral("10\u00B2"), nullptr,
     QStringLiteral("В поле \"qty\" должно быть число, а введено \"10\u00B2\".")},
    {"at", QStringLiteral("15.03.2024 12:30:05,5"), "2024-03-15 12:30:05.5", String()},
    {"at", QStringLiteral("31.02.2024 12:30"), nullptr,
     QStringLiteral("В поле \"at\" должны быть дата и время (дд.мм.гггг чч:мм), а введено \"31.02.2024 12:30\".")},
    {"clock", QStringLiteral("9:05"), "09:05:00", String()},
    {"clock", QStringLiteral("12:30:05.5"), nullptr,
     QStringLiteral("В поле \"clock\" должно быть время (чч:мм), а введено \"12:30:05.5\".")},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(std::string(C.Column) + " " + C.Text.toStdString());
    const std::string Sql = std::string("select ") + C.Column + "::text from fv_typed where id = 1";
    const std::string Before = One(Sql);
    T->Edit();
    try {
      T->FieldByName(QString::fromLatin1(C.Column))->SetText(C.Text);
      T->Post();
      EXPECT_TRUE(C.Stored) << "stored " << One(Sql);
    } catch (const Exception& E) {
      EXPECT_EQ(E.Message(), C.Message);
      T->Cancel();
    }
    EXPECT_EQ(One(Sql), C.Stored ? C.Stored : Before);
  }
}

// A float given to an integer field that has no integer (NaN, the
// infinities, past the Int64) is refused naming it, and the record keeps
// its value (the message named -9223372036854775808 for NaN).
TEST_F(FieldValueTest, AFloatWithNoIntegerIsRefusedAsGiven)
{
  auto T = OpenTypedRow();
  TField* Qty = T->FieldByName(QStringLiteral("qty"));
  for (const auto& [Value, Named] : {std::pair{std::nan(""), "nan"}, {HUGE_VAL, "inf"}, {-HUGE_VAL, "-inf"},
                                     {1e19, "1e+19"}}) {
    SCOPED_TRACE(Named);
    T->Edit();
    try {
      Qty->SetAsFloat(Value);
      ADD_FAILURE() << "taken as " << Qty->AsString().toStdString();
    } catch (const ERangeError& E) {
      EXPECT_EQ(E.Message(), QStringLiteral("%1 is not a valid value for field 'qty'").arg(QLatin1String(Named)));
    }
    EXPECT_EQ(Qty->AsInteger(), 3);
    T->Cancel();
  }
  T->Edit();
  Qty->SetAsFloat(40);
  T->Post();
  EXPECT_EQ(One("select qty::text from fv_typed where id = 1"), "40");
}

// A whole figure the server keeps as a number of any scale (held whole by a
// check) reads into the form's integer field as before: its value, typed
// values stored as given, a typed fraction refused naming the field. A
// fraction such a column holds is refused when it opens, not rounded.
TEST_F(FieldValueTest, AnIntegerFieldReadsAWholeNumericColumn)
{
  Exec("drop table if exists fv_whole; create table fv_whole (id serial primary key, hours numeric)");
  Exec("insert into fv_whole (hours) values (8), (NULL)");
  const auto Open = [&] {
    auto T = std::make_unique<TADOTable>(nullptr);
    T->SetConnection(Db.get());
    T->SetTableName(QStringLiteral("public.fv_whole"));
    auto* Id = new TAutoIncField(T.get());
    Id->SetFieldName(QStringLiteral("id"));
    Id->SetDataSet(T.get());
    auto* Hours = new TIntegerField(T.get());
    Hours->SetFieldName(QStringLiteral("hours"));
    Hours->SetDataSet(T.get());
    T->Open();
    return T;
  };
  auto T = Open();
  TField* Hours = T->FieldByName(QStringLiteral("hours"));
  EXPECT_EQ(Hours->AsInteger(), 8);
  EXPECT_EQ(Hours->DisplayText(), QStringLiteral("8"));
  T->Edit();
  Hours->SetText(QStringLiteral("12"));
  T->Post();
  EXPECT_EQ(One("select hours::text from fv_whole where id = 1"), "12");
  T->Edit();
  try {
    Hours->SetText(QStringLiteral("2,5"));
    ADD_FAILURE() << "taken as " << Hours->AsString().toStdString();
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message(), QStringLiteral("В поле \"hours\" должно быть целое число, а введено \"2,5\"."));
  }
  T->Cancel();
  T->Next();
  EXPECT_TRUE(Hours->IsNull());
  T->Edit();
  Hours->SetAsInteger(7);
  T->Post();
  EXPECT_EQ(One("select hours::text from fv_whole where id = 2"), "7");
  T.reset();
  Exec("update fv_whole set hours = 2.5 where id = 2");
  try {
    Open();
    ADD_FAILURE() << "opened, 2.5 read as a whole number";
  } catch (const EDatabaseError& E) {
    EXPECT_EQ(E.Message(), QStringLiteral("В поле \"hours\" должно быть целое число, а в базе \"2.5\"."));
  }
}

// A column of stamps with a zone reads as a field of its own kind: the value
// keeps the zone the server shows it in, the texts show that zone, a typed
// zone reaches the server as the instant it names, and the rows sort by
// instant whatever zone each was typed in.
TEST_F(FieldValueTest, StampsWithAZoneKeepTheirZoneThroughTheField)
{
  Exec("insert into fv_stamps (at, note) values ('2024-03-05 07:08:09.045-05:30', 'a'),"
       " ('1970-06-01 23:30:00+00', 'b'), (null, 'c')");
  Db->Execute(QStringLiteral("set time zone 'Asia/Kathmandu'"));   // +05:45 all year
  auto T = std::make_unique<TADOQuery>(nullptr);
  T->SetConnection(Db.get());
  T->SQL()->SetText(QStringLiteral("select id, at, note from fv_stamps order by id"));
  T->Open();
  TField* At = T->FieldByName(QStringLiteral("at"));
  ASSERT_EQ(At->DataType(), ftTimeStampOffset);
  ASSERT_EQ(T->FieldDefs()->Find(QStringLiteral("at"))->DataType(), ftTimeStampOffset);
  auto* Stamp = dynamic_cast<TSQLTimeStampOffsetField*>(At);
  ASSERT_TRUE(Stamp) << At->ClassName().toStdString();

  struct Case { const char* Text; int Zone; };
  const Case Cases[] = {
    {"05.03.2024 18:23:09 +05:45", 345},     // 12:38:09 UTC in Kathmandu
    {"02.06.1970 5:00:00 +05:30", 330},     // the zone's rules of that day: +05:30 until 1986
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Text);
    EXPECT_EQ(At->Value().VType(), varSQLTimeStampOffset);
    EXPECT_EQ(ZoneOf(At->Value()), C.Zone);
    EXPECT_EQ(Stamp->ZoneMinutes(), C.Zone);
    EXPECT_EQ(At->DisplayText(), QString::fromUtf8(C.Text));
    EXPECT_EQ(At->Text(), QString::fromUtf8(C.Text));
    T->Next();
  }
  EXPECT_TRUE(At->IsNull());
  EXPECT_EQ(At->DisplayText(), String());
  T->First();
  Word Y, Mo, D, H, Mi, S, Ms;
  DecodeDateTime(At->AsDateTime(), Y, Mo, D, H, Mi, S, Ms);
  EXPECT_EQ(std::vector<int>({Y, Mo, D, H, Mi, S, Ms}), std::vector<int>({2024, 3, 5, 18, 23, 9, 45}))
      << "the wall clock of the zone shown, milliseconds kept";
  Stamp->SetDisplayFormat(QStringLiteral("dd.mm.yy hh:nn"));
  EXPECT_EQ(At->DisplayText(), QStringLiteral("05.03.24 18:23 +05:45"));

  // a typed zone is kept in the record and reaches the server as its instant
  T->Edit();
  At->SetAsString(QStringLiteral("05.03.2024 10:00:00 -03:00"));
  EXPECT_EQ(At->Text(), QStringLiteral("05.03.2024 10:00:00 -03:00"));
  T->Post();
  EXPECT_EQ(At->Text(), QStringLiteral("05.03.2024 10:00:00 -03:00"));
  EXPECT_EQ(One("select (at at time zone 'UTC')::text from fv_stamps where note = 'a'"), "2024-03-05 13:00:00");
  // the ISO form and a value of the platform's kind are taken the same way
  T->Edit();
  At->SetAsString(QStringLiteral("2024-03-05 07:08:09.045+05:30"));
  T->Post();
  EXPECT_EQ(One("select (at at time zone 'UTC')::text from fv_stamps where note = 'a'"), "2024-03-05 01:38:09.045");
  T->Edit();
  At->SetValue(VarSQLTimeStampOffsetCreate(EncodeDateTime(2024, 3, 5, 23, 0, 0, 0), -10, 0));
  T->Post();
  EXPECT_EQ(One("select (at at time zone 'UTC')::text from fv_stamps where note = 'a'"), "2024-03-06 09:00:00");
  EXPECT_EQ(ZoneOf(At->Value()), -600);

  // a wall clock without a zone is the local clock's of that moment
  const TDateTime Noon = EncodeDateTime(2024, 7, 1, 12, 0, 0, 0);
  const int LocalZone = QDateTime(QDate(2024, 7, 1), QTime(12, 0)).offsetFromUtc() / 60;
  T->Edit();
  At->SetAsDateTime(Noon);
  EXPECT_EQ(ZoneOf(At->Value()), LocalZone);
  EXPECT_EQ(At->AsDateTime().Val, Noon.Val);
  At->SetAsString(QStringLiteral("01.07.2024 12:00:00"));
  EXPECT_EQ(ZoneOf(At->Value()), LocalZone);
  // no date, or a zone no place keeps: refused with the field named, the value unchanged
  for (const char* Bad : {"завтра", "01.07.2024 12:00:00 +19:00", "31.02.2024 10:00 +03:00"}) {
    SCOPED_TRACE(Bad);
    try {
      At->SetAsString(QString::fromUtf8(Bad));
      ADD_FAILURE() << "accepted";
    } catch (const EConvertError& E) {
      EXPECT_TRUE(E.Message().contains(QStringLiteral("«at»"))) << E.Message().toStdString();
      EXPECT_TRUE(E.Message().contains(QStringLiteral("часовым поясом"))) << E.Message().toStdString();
    }
    EXPECT_EQ(ZoneOf(At->Value()), LocalZone);
    EXPECT_EQ(At->AsDateTime().Val, Noon.Val);
  }
  T->Cancel();

  // the same wall clock in three zones sorts by the instant each names
  T->Edit();
  At->SetAsString(QStringLiteral("05.03.2024 10:00:00 +03:00"));   // 07:00 UTC
  T->Post();
  T->Next();
  T->Edit();
  At->SetAsString(QStringLiteral("05.03.2024 10:00:00 -03:00"));   // 13:00 UTC
  T->Post();
  T->Next();
  T->Edit();
  At->SetAsString(QStringLiteral("05.03.2024 10:00:00 +00:00"));   // 10:00 UTC
  T->Post();
  T->SetSort(QStringLiteral("at"));
  std::vector<std::string> Order;
  for (T->First(); !T->Eof(); T->Next())
    Order.push_back(T->FieldByName(QStringLiteral("note"))->AsString().toStdString());
  EXPECT_EQ(Order, (std::vector<std::string>{"a", "c", "b"}));
  EXPECT_EQ(One("select string_agg(note, '' order by at) from fv_stamps"), "acb");
}

TEST(FormatDecimalText, AppliesTheFloatFormatsToExactDigits)
{
  struct Case { const char* Format; const char* Value; const char* Expected; };
  const Case Cases[] = {
    {"#0.00#", "12.5", "12,50"},
    {"#0.00#", "12.34567", "12,346"},
    {"0.00", "-0.004", "0,00"},                   // rounded to nothing loses its sign
    {"0.00", "-0.005", "-0,01"},                  // half away from zero
    {"#,##0", "1234567890123456789012.5", "1\u00A0234\u00A0567\u00A0890\u00A0123\u00A0456\u00A0789\u00A0013"},
    {"#.##", "0.5", ",5"},
    {"0000", "42", "0042"},
    {"0.0 'руб.'", "99.95", "100,0 руб."},
    {"0.00;(0.00);ноль", "-3.1", "(3,10)"},
    {"0.00;(0.00);ноль", "0.000", "ноль"},
    {"0.00", "99999999999999999999.995", "100000000000000000000,00"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Format);
    SCOPED_TRACE(C.Value);
    EXPECT_EQ(FormatDecimalText(QString::fromUtf8(C.Format), QString::fromUtf8(C.Value)), QString::fromUtf8(C.Expected));
  }
}

} // namespace

// NaN set as a string or given as a double reaches a numeric column as the
// server's NaN, which it stores and sums; a numeric of fixed precision
// refuses an infinity in Russian, naming the column, the record unchanged.
TEST_F(FieldValueTest, NaNAndTheInfinitiesReachANumericAsTheServerKeepsThem)
{
  const auto Sql = [](const std::string& Text) { testsupport::OdbcSession().Exec(Text); };
  Sql("drop table if exists fv_wide; create table fv_wide (id int primary key, w numeric(30,10), u numeric)");
  Sql("insert into fv_wide values (1, 1.5, 1.5), (2, 2.25, 2.25)");
  auto T = std::make_unique<TADOTable>(nullptr);
  T->SetConnection(Db.get());
  T->SetTableName(QStringLiteral("public.fv_wide"));
  T->Open();
  struct TCase {
    const char* Column;
    const char* How;   // "text", "string" or "float"
    double Value;      // for "float"
    const char* Text;  // for the others
    const char* Stored;   // nullptr: refused
  };
  const double Inf = HUGE_VAL;
  const TCase Cases[] = {
    {"w", "string", 0, "nan", "NaN"},
    {"w", "float", std::nan(""), nullptr, "NaN"},
    {"u", "float", std::nan(""), nullptr, "NaN"},
    {"w", "float", Inf, nullptr, nullptr},
    {"w", "string", 0, "-Infinity", nullptr},
    {"w", "float", 7.125, nullptr, "7.1250000000"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(std::string(C.Column) + " " + C.How + " " + (C.Text ? C.Text : std::to_string(C.Value)));
    const std::string Query = std::string("select ") + C.Column + "::text from fv_wide where id = 1";
    const std::string Before = One(Query);
    T->First();
    T->Edit();
    TField* F = T->FieldByName(QString::fromLatin1(C.Column));
    try {
      if (std::string(C.How) == "text")
        F->SetText(QString::fromLatin1(C.Text));
      else if (std::string(C.How) == "string")
        F->SetAsString(QString::fromLatin1(C.Text));
      else
        F->SetAsFloat(C.Value);
      T->Post();
      EXPECT_TRUE(C.Stored) << "stored " << One(Query);
    } catch (const Exception& E) {
      EXPECT_FALSE(C.Stored) << E.Message().toStdString();
      EXPECT_EQ(E.Message(), QStringLiteral("В поле \"w\" число из 30 знаков, 10 после запятой, а введено \"%1\".")
                                 .arg(C.Text ? QString::fromLatin1(C.Text) : QStringLiteral("Infinity")));
      T->Cancel();
    }
    EXPECT_EQ(One(Query), C.Stored ? C.Stored : Before);
  }
  // The server sums what was written; the field reads its NaN back.
  T->First();
  T->Edit();
  T->FieldByName(QStringLiteral("w"))->SetAsFloat(std::nan(""));
  T->Post();
  EXPECT_EQ(One("select sum(w)::text from fv_wide"), "NaN");
  T->Close();
  T->Open();
  ASSERT_TRUE(T->Locate(QStringLiteral("id"), Variant(1), {}));
  EXPECT_TRUE(std::isnan(T->FieldByName(QStringLiteral("w"))->AsFloat()));
  EXPECT_EQ(T->FieldByName(QStringLiteral("w"))->AsString(), QStringLiteral("NaN"));
  T->Close();
  Sql("drop table fv_wide");
}
