// TextOrderTest.cpp: one table of words sorted by a string list, by the grid
// library's compare routines, by collation keys and by an ADO dataset's sort
// and filter on the test server: every one gives the program's text order,
// the server's.
// Many generated texts: the compact keys against the collator, and the
// dataset's sort against the server's ORDER BY in the same collation.
#include "gridlib/foundation/GridPlatformEh.h"

#include "platform/data/ADODB.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"

#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <clocale>
#include <locale.h>

#include <cstdint>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// The server's order (ru-RU), case-sensitive: punctuation before digits
// before Cyrillic before Latin, ё beside е, lower case before upper case.
// Group is the place ignoring case: words of one group are equal then.
struct TWord {
  const char* Text;
  int Group;
};
const TWord Words[] = {
    {"", 0},      {"10", 1},     {"2nd", 2},   {"9", 3},      {"банан", 4}, {"еда", 5},    {"ёж", 6},
    {"Ёж", 6},    {"ель", 7},    {"Жук", 8},   {"яблоко", 9}, {"apple", 10}, {"Apple", 10}, {"co-op", 11},
    {"coop", 12}, {"Zebra", 13},
};

// A word's place in the case-sensitive order.
int PlaceOf(const TWord& W)
{
  return int(&W - Words);
}

QString Text(const TWord& W)
{
  return QString::fromUtf8(W.Text);
}

// The table in a fixed scrambled order (reversed, then odd places first).
QStringList Scrambled()
{
  QStringList Odd, Even;
  int I = 0;
  for (auto It = std::rbegin(Words); It != std::rend(Words); ++It, ++I)
    (I % 2 ? Odd : Even).append(Text(*It));
  return Odd + Even;
}

int GroupOf(const QString& S)
{
  for (const TWord& W : Words)
    if (Text(W) == S)
      return W.Group;
  ADD_FAILURE() << "not in the table: " << S.toStdString();
  return -1;
}

QStringList CaseSensitiveOrder()
{
  QStringList R;
  for (const TWord& W : Words)
    R.append(Text(W));
  return R;
}

std::string Joined(const QStringList& L)
{
  return L.join(QStringLiteral(" | ")).toStdString();
}

// Ignoring case, words of a group may come in any order among themselves.
std::vector<int> Groups(const QStringList& L)
{
  std::vector<int> R;
  for (const QString& S : L)
    R.push_back(GroupOf(S));
  return R;
}

std::vector<int> ExpectedGroups()
{
  std::vector<int> R;
  for (const TWord& W : Words)
    R.push_back(W.Group);
  return R;
}

QStringList SortedBy(const std::function<int(const QString&, const QString&)>& Compare)
{
  QStringList L = Scrambled();
  std::stable_sort(L.begin(), L.end(), [&](const QString& A, const QString& B) { return Compare(A, B) < 0; });
  return L;
}

QStringList SortedByKeys(bool CaseSensitive)
{
  const QStringList L = Scrambled();
  std::vector<std::string> Keys;
  for (const QString& S : L) {
    Keys.emplace_back();
    AppendCollationKey(Keys.back(), S, CaseSensitive);
  }
  std::vector<int> Order(std::size_t(L.size()));
  for (std::size_t I = 0; I < Order.size(); ++I)
    Order[I] = int(I);
  std::stable_sort(Order.begin(), Order.end(), [&](int A, int B) {
    return std::string_view(Keys[std::size_t(A)]) < std::string_view(Keys[std::size_t(B)]);
  });
  QStringList R;
  for (const int I : Order)
    R.append(L[I]);
  return R;
}

// Texts drawn from Alphabet, one to nine characters, a fixed sequence.
QStringList GeneratedTexts(const QString& Alphabet, int Count, std::uint32_t Seed)
{
  QStringList R;
  for (int I = 0; I < Count; ++I) {
    Seed = Seed * 1103515245u + 12345u;
    const int Len = 1 + int((Seed >> 16) % 9);
    QString S;
    for (int J = 0; J < Len; ++J) {
      Seed = Seed * 1103515245u + 12345u;
      S.append(Alphabet[qsizetype((Seed >> 12) % std::uint32_t(Alphabet.size()))]);
    }
    R.append(S);
  }
  return R;
}

// Letters of both alphabets in both cases (е, ё, и, й side by side; ß and №
// that count as two letters), digits, spaces, signs and the typographer's
// dashes, quotes and ellipsis.
const QString CompactAlphabet = QStringLiteral("аАбеЕёЁжЖиИйЙяЯьЪaAbBeEnNoOzZßéÉ019 .,-_/()\"№«»–—…");

QStringList SortedStringList(bool CaseSensitive)
{
  TStringList L;
  L.SetCaseSensitive(CaseSensitive);
  L.AddStrings(Scrambled());
  L.Sort();
  return L.ToStringList();
}

}  // namespace

TEST(TextOrder, StringListGridRoutinesAndKeysAgree)
{
  // The process locale must not matter.
  const QLocale Saved;
  QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
  struct Sorter {
    const char* Name;
    std::function<QStringList()> Sensitive, Insensitive;
  };
  const Sorter Sorters[] = {
      {"TStringList", [] { return SortedStringList(true); }, [] { return SortedStringList(false); }},
      {"AnsiCompareStrEh / AnsiCompareTextEh", [] { return SortedBy(AnsiCompareStrEh); },
       [] { return SortedBy(AnsiCompareTextEh); }},
      {"StrCompareLocaleEh",
       [] { return SortedBy([](const QString& A, const QString& B) { return StrCompareLocaleEh(A, B, 0, false); }); },
       [] { return SortedBy([](const QString& A, const QString& B) { return StrCompareLocaleEh(A, B, 0, true); }); }},
      {"AnsiCompareStr / AnsiCompareText", [] { return SortedBy(AnsiCompareStr); },
       [] { return SortedBy(AnsiCompareText); }},
      {"collation keys", [] { return SortedByKeys(true); }, [] { return SortedByKeys(false); }},
  };
  for (const Sorter& S : Sorters) {
    SCOPED_TRACE(S.Name);
    EXPECT_EQ(Joined(S.Sensitive()), Joined(CaseSensitiveOrder()));
    EXPECT_EQ(Groups(S.Insensitive()), ExpectedGroups());
  }
  QLocale::setDefault(Saved);
}

TEST(TextOrder, CompactKeysOrderAsTheCollator)
{
  QStringList Texts = GeneratedTexts(CompactAlphabet, 400, 7);
  Texts << QString() << QStringLiteral("ёж") << QStringLiteral("Ёж") << QStringLiteral("еж") << QStringLiteral("ежи");
  // every covered character of the two blocks once, and in pairs with е
  for (char16_t U = 0x20; U < 0x460; ++U) {
    const QString C(1, QChar(U));
    std::string Probe;
    if (AppendCompactCollationKey(Probe, C))
      Texts << C << C + QStringLiteral("е") << QStringLiteral("е") + C;
  }
  std::vector<std::string> Keys;
  for (const QString& T : Texts) {
    Keys.emplace_back();
    ASSERT_TRUE(AppendCompactCollationKey(Keys.back(), T)) << T.toStdString();
  }
  int Wrong = 0;
  for (qsizetype A = 0; A < Texts.size() && Wrong < 10; ++A)
    for (qsizetype B = 0; B < Texts.size() && Wrong < 10; ++B) {
      const int ByKey = std::string_view(Keys[std::size_t(A)]).compare(Keys[std::size_t(B)]);
      const int Expected = CollateText(Texts[A], Texts[B], false);
      if ((ByKey > 0) - (ByKey < 0) != Expected) {
        ++Wrong;
        ADD_FAILURE() << Texts[A].toStdString() << " / " << Texts[B].toStdString() << ": keys " << ByKey
                      << ", collator " << Expected;
      }
    }
  // Outside the covered characters there is no compact key.
  for (const char* T : {"cafe\u0301", "αβγ", "日本", "😀", "Łódź"}) {
    std::string Key = "x";
    EXPECT_FALSE(AppendCompactCollationKey(Key, QString::fromUtf8(T))) << T;
    EXPECT_EQ(Key, "x");
  }
}

class TextOrderDataSet : public ::testing::Test {
protected:
  void SetUp() override
  {
    RegisterADOClasses();
    Db = std::make_unique<TADOConnection>(nullptr);
    Db->SetLoginPrompt(false);
    Db->SetConnectionString(QString::fromStdString(testsupport::ConnectionString()));
    Db->Open();
    QStringList Values;
    const QStringList L = Scrambled();
    for (qsizetype I = 0; I < L.size(); ++I)
      Values.append(QStringLiteral("(%1, %2::varchar(40))").arg(I).arg(QuotedStr(L[I])));
    Rows = std::make_unique<TADOQuery>(nullptr);
    Rows->SetConnection(Db.get());
    Rows->SQL()->SetText(QStringLiteral("select * from (values %1) as t(id, word)").arg(Values.join(QLatin1Char(','))));
    Rows->Open();
  }

  QStringList Column()
  {
    QStringList R;
    for (Rows->First(); !Rows->Eof(); Rows->Next())
      R.append(Rows->FieldByName(QStringLiteral("word"))->AsString());
    return R;
  }

  std::unique_ptr<TADOConnection> Db;
  std::unique_ptr<TADOQuery> Rows;
};

TEST_F(TextOrderDataSet, SortAgreesWithTheStringList)
{
  Rows->SetSort(QStringLiteral("word"));
  EXPECT_EQ(Groups(Column()), ExpectedGroups()) << Joined(Column());
  EXPECT_EQ(Groups(Column()), Groups(SortedStringList(false)));
  Rows->SetSort(QStringLiteral("word DESC"));
  std::vector<int> Descending = ExpectedGroups();
  std::reverse(Descending.begin(), Descending.end());
  EXPECT_EQ(Groups(Column()), Descending);
}

// Case-sensitive as the server's WHERE; ignoring case when the dataset's
// filter options ask for it.
TEST_F(TextOrderDataSet, FilterComparesInTheSameOrder)
{
  for (const bool IgnoreCase : {false, true})
  for (const TWord& W : Words) {
    SCOPED_TRACE(W.Text);
    SCOPED_TRACE(IgnoreCase ? "ignoring case" : "case-sensitive");
    Rows->SetFilterOptionsValue(IgnoreCase ? TFilterOptions{foCaseInsensitive} : TFilterOptions{});
    const auto Place = [IgnoreCase](const TWord& X) { return IgnoreCase ? X.Group : PlaceOf(X); };
    struct Case {
      const char* Op;
      std::function<bool(int Place)> Expected;
    };
    const Case Cases[] = {
        {"<", [&](int P) { return P < Place(W); }},
        {"=", [&](int P) { return P == Place(W); }},
        {">=", [&](int P) { return P >= Place(W); }},
    };
    for (const Case& C : Cases) {
      SCOPED_TRACE(C.Op);
      Rows->SetFilteredValue(false);
      Rows->SetFilter(QStringLiteral("word %1 %2").arg(QLatin1String(C.Op), QuotedStr(Text(W))));
      Rows->SetFilteredValue(true);
      QStringList Expected;
      for (const TWord& Other : Words)
        if (C.Expected(Place(Other)))
          Expected.append(Text(Other));
      QStringList Got = Column();
      Expected.sort();
      Got.sort();
      EXPECT_EQ(Joined(Got), Joined(Expected));
    }
  }
}

// The dataset's sort of many texts, ascending and descending, row for row as
// the server orders them in its collation, ties by row; with only covered
// characters, and with some not.
TEST_F(TextOrderDataSet, SortAgreesWithTheServerCollation)
{
  struct Case {
    const char* Name;
    QString Alphabet;
  };
  const Case Cases[] = {
      {"covered characters", CompactAlphabet},
      {"with others", CompactAlphabet + QStringLiteral("αŁ")},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    const QStringList Texts = GeneratedTexts(C.Alphabet, 2000, 11);
    QStringList Values;
    for (qsizetype I = 0; I < Texts.size(); ++I)
      Values.append(QStringLiteral("(%1, %2::varchar(40))").arg(I).arg(QuotedStr(Texts[I])));
    Values.append(QStringLiteral("(%1, null)").arg(Texts.size()));
    const QString Rows = QStringLiteral("(values %1) as t(id, word)").arg(Values.join(QLatin1Char(',')));
    TADOQuery Client(nullptr);
    Client.SetConnection(Db.get());
    Client.SQL()->SetText(QStringLiteral("select * from %1").arg(Rows));
    Client.Open();
    for (const char* Direction : {"", " DESC"}) {
      SCOPED_TRACE(Direction);
      TADOQuery Server(nullptr);
      Server.SetConnection(Db.get());
      Server.SQL()->SetText(QStringLiteral("select id from %1 order by word%2 nulls %3, id")
                                .arg(Rows, QLatin1String(Direction), QLatin1String(*Direction ? "last" : "first")));
      Server.Open();
      Client.SetSort(QStringLiteral("word%1").arg(QLatin1String(Direction)));
      std::vector<int> Expected, Got;
      for (Server.First(); !Server.Eof(); Server.Next())
        Expected.push_back(Server.FieldByName(QStringLiteral("id"))->AsInteger());
      for (Client.First(); !Client.Eof(); Client.Next())
        Got.push_back(Client.FieldByName(QStringLiteral("id"))->AsInteger());
      ASSERT_EQ(Got.size(), Expected.size());
      const auto Miss = std::mismatch(Got.begin(), Got.end(), Expected.begin());
      EXPECT_TRUE(Miss.first == Got.end())
          << "first difference at " << (Miss.first - Got.begin()) << ": "
          << Texts.value(*Miss.first).toStdString() << " / " << Texts.value(*Miss.second).toStdString();
    }
  }
}

// The locale named at sign-in decides the order everywhere, the compact keys
// included; "C" is the order of code points, which has no compact keys.
TEST(TextOrder, TheServersLocaleDecidesTheOrder)
{
  EXPECT_EQ(TextCollationLocale().toStdString(), "ru-RU");
  const QString Apple = QStringLiteral("Apple"), Yabloko = QStringLiteral("Яблоко");
  EXPECT_GT(CollateText(Apple, Yabloko, true), 0);
  struct TCase {
    const char* Locale;
    int AppleToYabloko;
    int LowerToUpper;   // "b" against "B"
    bool Compact;
  };
  const TCase Cases[] = {{"en-US", -1, -1, true}, {"C", -1, 1, false}, {"ru-RU", 1, -1, true}};
  struct TRestore {
    ~TRestore() { SetTextCollationLocale(QStringLiteral("ru-RU")); }
  } Restore;
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Locale);
    SetTextCollationLocale(QString::fromLatin1(C.Locale));
    EXPECT_EQ(CollateText(Apple, Yabloko, true), C.AppleToYabloko);
    EXPECT_EQ(CollateText(QStringLiteral("b"), QStringLiteral("B"), true), C.LowerToUpper);
    EXPECT_EQ(SortedStringList(true).first().toStdString(), "");
    std::string KeyA, KeyY;
    EXPECT_EQ(AppendCompactCollationKey(KeyA, Apple), C.Compact);
    if (C.Compact && AppendCompactCollationKey(KeyY, Yabloko)) {
      EXPECT_EQ((KeyA > KeyY) - (KeyA < KeyY), C.AppleToYabloko);
    }
  }
}

namespace {

// A database collated by the C library: the client, told the same C library
// locale (or the order of code points for "C"), sorts 100,000 generated
// names row for row as the server's ORDER BY does, by its keys (the
// dataset's sort) and by its comparison.
TEST(TextOrder, ACLibraryCollatedDatabaseSortsAsTheServer)
{
  for (const std::string Locale : {"C", "ru_RU.UTF-8"}) {
    SCOPED_TRACE(Locale);
    const locale_t Probe = newlocale(LC_COLLATE_MASK, Locale.c_str(), locale_t(0));
    if (!Probe)
      GTEST_SKIP() << "this machine has no C library locale " << Locale << " (scripts/setup.sh generates it)";
    freelocale(Probe);
    const std::string Name = testsupport::DatabaseName() + "_libc";
    {
      testsupport::OdbcSession Admin;
      Admin.Exec("drop database if exists " + Name);
      Admin.Exec("create database " + Name + " locale_provider libc locale '" + Locale +
                 "' encoding 'UTF8' template template0");
    }
    struct TDrop {
      std::string Name;
      ~TDrop()
      {
        try {
          testsupport::OdbcSession().Exec("drop database if exists " + Name + " with (force)");
        } catch (...) {
        }
      }
    } Drop{Name};
    const QStringList Texts = GeneratedTexts(CompactAlphabet + QStringLiteral("αŁ'ÿ"), 100000, 23);
    {
      testsupport::OdbcSession S(testsupport::DriverConnectionString(Name));
      S.Exec("create table names (id int4 primary key, word text)");
      for (qsizetype From = 0; From < Texts.size(); From += 10000) {
        QStringList Values;
        for (qsizetype I = From; I < std::min(Texts.size(), From + 10000); ++I)
          Values.append(QStringLiteral("(%1, %2)").arg(I).arg(QuotedStr(Texts[I])));
        S.Exec(("insert into names values " + Values.join(QLatin1Char(','))).toStdString());
      }
    }
    RegisterADOClasses();
    TADOConnection Db(nullptr);
    Db.SetLoginPrompt(false);
    Db.SetConnectionString(QString::fromStdString(testsupport::DriverConnectionString(Name)));
    Db.Open();
    TADOQuery Collation(nullptr);
    Collation.SetConnection(&Db);
    Collation.SQL()->SetText(QStringLiteral("select datlocprovider::text p, datcollate::text c from pg_database "
                                            "where datname = current_database()"));
    Collation.Open();
    ASSERT_EQ(Collation.FieldByName(QStringLiteral("p"))->AsString().toStdString(), "c");
    const String Collate = Collation.FieldByName(QStringLiteral("c"))->AsString();
    struct TRestore {
      ~TRestore() { SetTextCollationLocale(QStringLiteral("ru-RU")); }
    } Restore;
    SetTextCollationLocale(Collate == u"C" ? Collate : QStringLiteral("libc:") + Collate);
    TADOQuery Client(nullptr);
    Client.SetConnection(&Db);
    Client.SQL()->SetText(QStringLiteral("select id, word from names"));
    Client.Open();
    for (const bool Descending : {false, true}) {
      SCOPED_TRACE(Descending ? "descending" : "ascending");
      TADOQuery Server(nullptr);
      Server.SetConnection(&Db);
      Server.SQL()->SetText(QStringLiteral("select id from names order by word%1, id")
                              .arg(QLatin1String(Descending ? " desc" : "")));
      Server.Open();
      std::vector<int> Expected, ByKeys;
      for (Server.First(); !Server.Eof(); Server.Next())
        Expected.push_back(Server.FieldByName(QStringLiteral("id"))->AsInteger());
      Client.SetSort(QStringLiteral("word%1, id").arg(QLatin1String(Descending ? " DESC" : "")));
      for (Client.First(); !Client.Eof(); Client.Next())
        ByKeys.push_back(Client.FieldByName(QStringLiteral("id"))->AsInteger());
      std::vector<int> ByCompare(std::size_t(Texts.size()));
      for (std::size_t I = 0; I < ByCompare.size(); ++I)
        ByCompare[I] = int(I);
      std::stable_sort(ByCompare.begin(), ByCompare.end(), [&](int A, int B) {
        const int C = CollateText(Texts[A], Texts[B], true);
        return Descending ? C > 0 : C < 0;
      });
      ASSERT_EQ(Expected.size(), std::size_t(Texts.size()));
      for (const auto* Got : {&ByKeys, &ByCompare}) {
        SCOPED_TRACE(Got == &ByKeys ? "the dataset's sort" : "CollateText");
        ASSERT_EQ(Got->size(), Expected.size());
        const auto Miss = std::mismatch(Got->begin(), Got->end(), Expected.begin());
        EXPECT_TRUE(Miss.first == Got->end())
          << "first difference at " << (Miss.first - Got->begin()) << ": "
          << Texts.value(*Miss.first).toStdString() << " / " << Texts.value(*Miss.second).toStdString();
      }
    }
  }
}

}  // namespace
