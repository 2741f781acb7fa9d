// SysUtils.cpp: string helpers, integer and floating-point text, Format,
// files and languages, with the program's Russian settings (dates and times:
// SysUtilsDateTime.cpp).
#include "platform/rtl/SysUtils.h"

#include "platform/rtl/DateUtils.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QUrl>

#include <unicode/ucol.h>
#include <clocale>
#include <locale.h>
#include <unicode/ucoleitr.h>
#include <unicode/uset.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

// Turns numbers into text and back, cuts and replaces strings by 1-based positions, and orders
// texts by a locale. A number to be printed becomes a TDecimal, decimal digits with an exponent,
// which is rounded there and then written by a format kind, a mask or a Format specifier; a
// shortcut writes many doubles directly with the same result. Text comparison depends on one
// process-wide locale name with a change counter, and each thread keeps its own collators and
// renews them when the counter moves. Overloads without settings use the global FormatSettings.
void (*ReportUnhandledErrorProc)(TObject* Sender) = nullptr;

void Abort()
{
  throw EAbort();
}

// ---- Format settings --------------------------------------------------------

TFormatSettings TFormatSettings::Russian()
{
  TFormatSettings S;
  // These two pick cases in CurrencyText: 3 reaches its default branch, number, blank, symbol; 8
  // puts the minus first, so -1234.5 reads "-1 234,50 ₽".
  S.CurrencyFormat = 3;
  S.NegCurrFormat = 8;
  // A no-break space, so a grouped number does not wrap inside. ScanNumber accepts no group
  // separator, so text written with one does not read back through TryStrToFloat.
  S.ThousandSeparator = QChar(0x00A0);
  S.DecimalSeparator = QLatin1Char(',');
  S.CurrencyDecimals = 2;
  S.DateSeparator = QLatin1Char('.');
  S.TimeSeparator = QLatin1Char(':');
  S.ListSeparator = QLatin1Char(';');
  S.CurrencyString = QStringLiteral("₽");
  S.ShortDateFormat = QStringLiteral("dd.mm.yyyy");
  S.LongDateFormat = QStringLiteral("d MMMM yyyy 'г.'");
  S.TimeAMString = String();
  S.TimePMString = String();
  S.ShortTimeFormat = QStringLiteral("h:mm");
  S.LongTimeFormat = QStringLiteral("h:mm:ss");
  const char* const ShortMonths[] = {"янв", "фев", "мар", "апр", "май", "июн",
                                     "июл", "авг", "сен", "окт", "ноя", "дек"};
  const char* const LongMonths[] = {"Январь", "Февраль", "Март",     "Апрель",  "Май",    "Июнь",
                                    "Июль",   "Август",  "Сентябрь", "Октябрь", "Ноябрь", "Декабрь"};
  const char* const ShortDays[] = {"Вс", "Пн", "Вт", "Ср", "Чт", "Пт", "Сб"};
  const char* const LongDays[] = {"воскресенье", "понедельник", "вторник", "среда",
                                  "четверг",     "пятница",     "суббота"};
  for (int I = 0; I < 12; ++I) {
    S.ShortMonthNames.Items[I] = String::fromUtf8(ShortMonths[I]);
    S.LongMonthNames.Items[I] = String::fromUtf8(LongMonths[I]);
  }
  for (int I = 0; I < 7; ++I) {
    S.ShortDayNames.Items[I] = String::fromUtf8(ShortDays[I]);
    S.LongDayNames.Items[I] = String::fromUtf8(LongDays[I]);
  }
  S.TwoDigitYearCenturyWindow = 50;
  S.FirstDayOfWeek = 0;
  return S;
}

TFormatSettings TFormatSettings::Invariant()
{
  TFormatSettings S;
  S.CurrencyFormat = 0;
  S.NegCurrFormat = 0;
  S.ThousandSeparator = QLatin1Char(',');
  S.DecimalSeparator = QLatin1Char('.');
  S.CurrencyDecimals = 2;
  S.DateSeparator = QLatin1Char('/');
  S.TimeSeparator = QLatin1Char(':');
  S.ListSeparator = QLatin1Char(',');
  S.CurrencyString = QStringLiteral("\u00A4");
  S.ShortDateFormat = QStringLiteral("MM/dd/yyyy");
  S.LongDateFormat = QStringLiteral("dddd, dd MMMMM yyyy");
  S.TimeAMString = QStringLiteral("AM");
  S.TimePMString = QStringLiteral("PM");
  S.ShortTimeFormat = QStringLiteral("HH:mm");
  S.LongTimeFormat = QStringLiteral("HH:mm:ss");
  const char* const ShortMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const char* const LongMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                    "July",    "August",   "September", "October", "November", "December"};
  const char* const ShortDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  const char* const LongDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
  for (int I = 0; I < 12; ++I) {
    S.ShortMonthNames.Items[I] = QLatin1String(ShortMonths[I]);
    S.LongMonthNames.Items[I] = QLatin1String(LongMonths[I]);
  }
  for (int I = 0; I < 7; ++I) {
    S.ShortDayNames.Items[I] = QLatin1String(ShortDays[I]);
    S.LongDayNames.Items[I] = QLatin1String(LongDays[I]);
  }
  S.TwoDigitYearCenturyWindow = 50;
  S.FirstDayOfWeek = 6;
  return S;
}

// The overloads without a Settings argument read this object, with no lock around it. It is filled
// during static initialization, so a static object in another source file must not format numbers
// in its constructor: the order between files is not fixed.
TFormatSettings FormatSettings = TFormatSettings::Russian();

// ---- Strings ----------------------------------------------------------------

int Pos(const String& Substr, const String& S, int Offset)
{
  // Positions count from 1 and 0 means not found, so an empty Substr or an Offset outside S gives
  // 0. Pos("b", "abcb", 3) starts at the c and returns 4.
  if (Substr.isEmpty() || Offset < 1 || Offset > S.size())
    return 0;
  return static_cast<int>(S.indexOf(Substr, Offset - 1, Qt::CaseSensitive)) + 1;
}

int Pos(QChar C, const String& S, int Offset)
{
  if (Offset < 1 || Offset > S.size())
    return 0;
  return static_cast<int>(S.indexOf(C, Offset - 1, Qt::CaseSensitive)) + 1;
}

int PosEx(const String& Substr, const String& S, int Offset)
{
  return Pos(Substr, S, Offset);
}

// A start before the text moves to its first unit without shortening Count, so Copy("abc", -1, 2)
// gives "ab". Count may run past the end: Copy("abc", 3, 5) gives "c".
String Copy(const String& S, int Index, int Count)
{
  if (Index < 1)
    Index = 1;
  if (Count <= 0 || Index > S.size())
    return String();
  return S.mid(Index - 1, Count);
}

AnsiString Copy(const AnsiString& S, int Index, int Count)
{
  if (Index < 1)
    Index = 1;
  if (Count <= 0 || Index > S.size())
    return AnsiString();
  return S.mid(Index - 1, Count);
}

// Unlike in Copy and Insert, a start below 1 is not moved to 1: the call leaves S as it was. A
// Count beyond the end removes the rest of S.
void Delete(String& S, int Index, int Count)
{
  if (Index < 1 || Index > S.size() || Count <= 0)
    return;
  S.remove(Index - 1, Count);
}

// Index is first brought into 1 to size + 1. The upper limit matters because QString::insert
// beyond the end fills the gap with spaces; here the text is appended instead.
void Insert(const String& Source, String& S, int Index)
{
  if (Index < 1)
    Index = 1;
  if (Index > S.size() + 1)
    Index = static_cast<int>(S.size()) + 1;
  S.insert(Index - 1, Source);
}

String StringOfChar(QChar C, int Count)
{
  return Count > 0 ? String(Count, C) : String();
}

// Control characters count as blanks too, being below 32; the no-break space (160) does not, so
// Trim leaves it in place.
static bool IsBlank(QChar C)
{
  return C.unicode() <= 32;
}

String Trim(const String& S)
{
  qsizetype L = 0;
  qsizetype R = S.size();
  while (L < R && IsBlank(S[L]))
    ++L;
  while (R > L && IsBlank(S[R - 1]))
    --R;
  return (L == 0 && R == S.size()) ? S : S.mid(L, R - L);
}

String TrimLeft(const String& S)
{
  qsizetype L = 0;
  while (L < S.size() && IsBlank(S[L]))
    ++L;
  return L == 0 ? S : S.mid(L);
}

String TrimRight(const String& S)
{
  qsizetype R = S.size();
  while (R > 0 && IsBlank(S[R - 1]))
    --R;
  return R == S.size() ? S : S.left(R);
}

String UpperCase(const String& S)
{
  String R = S;
  for (QChar& C : R)
    if (C >= QLatin1Char('a') && C <= QLatin1Char('z'))
      C = QChar(C.unicode() - 32);
  return R;
}

String LowerCase(const String& S)
{
  String R = S;
  for (QChar& C : R)
    if (C >= QLatin1Char('A') && C <= QLatin1Char('Z'))
      C = QChar(C.unicode() + 32);
  return R;
}

// One unit for one unit, so that positions stay valid.
String AnsiUpperCase(const String& S)
{
  String R = S;
  for (QChar& C : R)
    C = C.toUpper();
  return R;
}

String AnsiLowerCase(const String& S)
{
  String R = S;
  for (QChar& C : R)
    C = C.toLower();
  return R;
}

// Orders by UTF-16 unit values, not by the locale; the sign of the result counts, not its size.
// When one text is a prefix of the other, the shorter comes first.
int CompareStr(const String& S1, const String& S2)
{
  const qsizetype N = std::min(S1.size(), S2.size());
  for (qsizetype I = 0; I < N; ++I)
    if (S1[I] != S2[I])
      return static_cast<int>(S1[I].unicode()) - static_cast<int>(S2[I].unicode());
  return static_cast<int>(S1.size() - S2.size());
}

static ushort FoldAscii(QChar C)
{
  const ushort U = C.unicode();
  return (U >= 'a' && U <= 'z') ? U - 32 : U;
}

int CompareText(const String& S1, const String& S2)
{
  const qsizetype N = std::min(S1.size(), S2.size());
  for (qsizetype I = 0; I < N; ++I) {
    const ushort A = FoldAscii(S1[I]);
    const ushort B = FoldAscii(S2[I]);
    if (A != B)
      return static_cast<int>(A) - static_cast<int>(B);
  }
  return static_cast<int>(S1.size() - S2.size());
}

bool SameStr(const String& S1, const String& S2)
{
  return S1 == S2;
}

bool SameText(const String& S1, const String& S2)
{
  return S1.size() == S2.size() && CompareText(S1, S2) == 0;
}

// The text order is the database server's: its collation's locale (ru-RU
// unless the server names another at sign-in), tertiary strength, and code
// units where the collator ties, as the server breaks ties by bytes. The
// case-insensitive form is the same table at secondary strength. "C" names
// the order of code points. One collator per thread and case form, opened
// on first use and again after the locale changes: a collator is not safe
// to share.
namespace {
struct TCollatorClose {
  void operator()(UCollator* C) const { ucol_close(C); }
};

// The one locale name of the process, guarded by Lock. Generation goes up with each change, so a
// thread learns by one atomic read, without the lock, that its cached collators are out of date.
struct TCollationLocale {
  std::mutex Lock;
  std::string Name = "ru-RU";
  std::atomic<int> Generation{0};
};

TCollationLocale& CollationLocale()
{
  static TCollationLocale L;
  return L;
}

bool CodePointOrder(const std::string& Name)
{
  return Name == "C" || Name == "POSIX";
}

// "libc:ru_RU.UTF-8": the C library's order of that locale, as a server
// whose collation the C library gives compares.
constexpr std::string_view LibcPrefix = "libc:";

bool LibcOrder(const std::string& Name)
{
  return Name.starts_with(LibcPrefix);
}

struct TLocaleFree {
  void operator()(locale_t L) const { freelocale(L); }
};
using PLibcLocale = std::unique_ptr<std::remove_pointer_t<locale_t>, TLocaleFree>;

PLibcLocale OpenLibcLocale(const std::string& Name)
{
  return PLibcLocale(newlocale(LC_COLLATE_MASK, Name.substr(LibcPrefix.size()).c_str(), locale_t(0)));
}

std::string CollationLocaleName()
{
  TCollationLocale& L = CollationLocale();
  std::lock_guard<std::mutex> G(L.Lock);
  return L.Name;
}
}  // namespace

// Proves that the locale can be opened before storing its name, so after an exception the previous
// order stays in force. "C" and "POSIX" need no table and skip the check.
void SetTextCollationLocale(const String& Locale)
{
  TCollationLocale& L = CollationLocale();
  const std::string Name = Locale.trimmed().toStdString();
  if (LibcOrder(Name)) {
    if (!OpenLibcLocale(Name))
      throw Exception(QStringLiteral("Нет локали \"%1\" библиотеки C на этой машине.")
                          .arg(QString::fromStdString(Name.substr(LibcPrefix.size()))));
  } else if (!CodePointOrder(Name)) {
    UErrorCode Err = U_ZERO_ERROR;
    std::unique_ptr<UCollator, TCollatorClose> Probe(ucol_open(Name.c_str(), &Err));
    if (U_FAILURE(Err) || !Probe)
      throw Exception(QStringLiteral("Cannot open the text collation table \"%1\": %2")
                          .arg(Locale, QLatin1String(u_errorName(Err))));
  }
  std::lock_guard<std::mutex> G(L.Lock);
  // Setting the same name again must not raise the counter, or every thread would drop and reopen
  // its collators for nothing.
  if (L.Name == Name)
    return;
  L.Name = Name;
  // Changed under the same lock as the name: a thread that sees the new number has to wait for the
  // lock to read the name, and so gets the new one.
  ++L.Generation;
}

String TextCollationLocale()
{
  return QString::fromStdString(CollationLocaleName());
}

namespace {
// One thread's cache. Generation starts at -1, which differs from the shared counter's initial 0,
// so the first call fills it. Collators holds the case-insensitive form at 0 and the
// case-sensitive one at 1.
struct TThreadCollators {
  int Generation = -1;
  bool CodePoints = false;
  std::unique_ptr<UCollator, TCollatorClose> Collators[2];
  PLibcLocale Libc;   // set in the C library's order
};

TThreadCollators& ThreadCollators()
{
  thread_local TThreadCollators T;
  // Must be read before the name. If the locale changes in between, the cache gets the newer name
  // under the older number and is rebuilt at the next call; the other order could keep an old name
  // under the new number.
  const int Now = CollationLocale().Generation.load();
  if (T.Generation != Now) {
    T.Collators[0].reset();
    T.Collators[1].reset();
    const std::string Name = CollationLocaleName();
    T.CodePoints = CodePointOrder(Name);
    T.Libc = LibcOrder(Name) ? OpenLibcLocale(Name) : nullptr;
    T.Generation = Now;
  }
  return T;
}
}  // namespace

// Null in the code-point order, which needs no collator.
static UCollator* TextCollator(TThreadCollators& T, bool CaseSensitive)
{
  // Null also stands for the C library's order, so a caller that takes null for code points must
  // look at T.Libc first, as CollateText and AppendCollationKey do.
  if (T.CodePoints || T.Libc)
    return nullptr;
  // A reference to the slot, so the collator opened below stays in the thread's cache. The cache
  // owns it and closes it when a locale change is noticed; callers must not store the pointer.
  auto& C = T.Collators[CaseSensitive ? 1 : 0];
  if (C)
    return C.get();
  UErrorCode Err = U_ZERO_ERROR;
  C.reset(ucol_open(CollationLocaleName().c_str(), &Err));
  if (U_FAILURE(Err) || !C)
    throw Exception(QStringLiteral("Cannot open the text collation table: %1").arg(QLatin1String(u_errorName(Err))));
  // Secondary strength ignores case but keeps accents: ё stays apart from е.
  ucol_setStrength(C.get(), CaseSensitive ? UCOL_TERTIARY : UCOL_SECONDARY);
  return C.get();
}

static UCollator* TextCollator(bool CaseSensitive)
{
  return TextCollator(ThreadCollators(), CaseSensitive);
}

static int Sign(int V)
{
  return V < 0 ? -1 : V > 0 ? 1 : 0;
}

// The C library's order: strcoll of the UTF-8 texts, ties by their bytes
// as the server breaks them. Ignoring case, the lower-case texts compare.
static QByteArray LibcText(QStringView S, bool CaseSensitive)
{
  return CaseSensitive ? S.toUtf8() : S.toString().toLower().toUtf8();
}

static int LibcCollate(locale_t L, QStringView S1, QStringView S2, bool CaseSensitive)
{
  const QByteArray A = LibcText(S1, CaseSensitive), B = LibcText(S2, CaseSensitive);
  const int R = strcoll_l(A.constData(), B.constData(), L);
  if (R != 0)
    return Sign(R);
  // Only the case-sensitive form breaks the tie: without case, texts that collate alike must count
  // as the same for AnsiSameText.
  return CaseSensitive ? Sign(std::strcmp(A.constData(), B.constData())) : 0;
}

int CollateText(QStringView S1, QStringView S2, bool CaseSensitive)
{
  if (S1 == S2)
    return 0;
  TThreadCollators& T = ThreadCollators();
  if (T.Libc)
    return LibcCollate(T.Libc.get(), S1, S2, CaseSensitive);
  UCollator* C = TextCollator(T, CaseSensitive);
  // Neither a collator nor a C library locale leaves the order of the units themselves. Without
  // case both texts are folded first: "Ab" and "aB" both become "ab" and give 0.
  if (!C)
    return CaseSensitive ? Sign(S1.compare(S2)) : Sign(S1.toString().toCaseFolded().compare(S2.toString().toCaseFolded()));
  const UCollationResult R = ucol_strcoll(C, S1.utf16(), int32_t(S1.size()), S2.utf16(), int32_t(S2.size()));
  if (R != UCOL_EQUAL)
    return R == UCOL_LESS ? -1 : 1;
  // The collator calls some distinct texts equal (ignorable characters,
  // composed and decomposed letters); a sorted list still needs one order.
  return CaseSensitive ? Sign(S1.compare(S2)) : 0;
}

// High byte first, so that comparing keys byte by byte gives the order of the units: U+0100
// becomes 01 00 and follows U+00FF, 00 FF. Low byte first would put it ahead.
static void AppendUnits(std::string& Key, QStringView S)
{
  for (const QChar U : S) {
    Key.push_back(char(U.unicode() >> 8));
    Key.push_back(char(U.unicode() & 0xFF));
  }
}

// Appends bytes whose plain order stands for the order of the texts, leaving what Key already
// holds. Keys can be compared only with keys made under the same locale and the same case form.
void AppendCollationKey(std::string& Key, QStringView S, bool CaseSensitive)
{
  // The C library's strxfrm does not always order as its strcoll does: it
  // makes no keys.
  TThreadCollators& T = ThreadCollators();
  if (T.Libc)
    throw Exception(QStringLiteral("Порядок текстов библиотеки C не даёт ключей сортировки."));
  UCollator* C = TextCollator(T, CaseSensitive);
  if (!C) {
    // The units themselves, then a zero that ends them.
    AppendUnits(Key, CaseSensitive ? S.toString() : S.toString().toCaseFolded());
    // The two zero bytes put a text before its longer continuations whatever is appended next: "a"
    // gives 00 61 00 00 and "ab" 00 61 00 62, which differ at the fourth byte.
    Key.append(2, '\0');
    return;
  }
  const std::size_t At = Key.size();
  // A first guess at the size. ucol_getSortKey returns the length it needs, final zero included,
  // even when the buffer is too small, so at most one second call follows.
  std::size_t Room = 16 + 3 * std::size_t(S.size());
  Key.resize(At + Room);
  // Computed anew at each use, because the resize before the second call may move the string's
  // buffer.
  auto Out = [&] { return reinterpret_cast<uint8_t*>(Key.data() + At); };
  std::size_t N = std::size_t(ucol_getSortKey(C, S.utf16(), int32_t(S.size()), Out(), int32_t(Room)));
  if (N > Room) {
    Room = N;
    Key.resize(At + Room);
    N = std::size_t(ucol_getSortKey(C, S.utf16(), int32_t(S.size()), Out(), int32_t(Room)));
  }
  // The key ends with its only zero byte, so a key never orders by what
  // follows it unless the keys are equal: then the code units decide, as in
  // CollateText.
  Key.resize(At + N);
  if (CaseSensitive)
    AppendUnits(Key, S);
}

// The key may tie texts that CollateText tells apart, but must not order two texts the wrong way
// round. With a collator it is the case-insensitive key. In code-point order TextCollator gives
// null, the argument becomes true and the key holds the exact units, since folding would change
// the order: "B" precedes "a" there, but not once both are folded.
void AppendSortCollationKey(std::string& Key, QStringView S)
{
  // The C library's order has no keys: an empty one ties every text, and
  // the comparison orders them.
  if (ThreadCollators().Libc)
    return;
  // The collator's levels put case after letters and marks: its
  // case-insensitive order is a coarser form of the case-sensitive one. The
  // order of code points is not so built.
  AppendCollationKey(Key, S, TextCollator(false) == nullptr);
}

// The compact keys: each covered character's collation elements read once
// from the same collator, its primary and secondary weights replaced by their
// ranks among the covered characters' weights. A key holds the primary ranks,
// a zero, then the secondary ranks but the common ones that end it: the
// comparison of the two levels the collator makes at secondary strength. A character is covered when it has
// three elements at most (ё: е's and a diaeresis; №: N's and o's) and begins
// no contraction of covered characters.
namespace {
// Built once from a collator and then only read, so threads can share it. Each early return from
// the constructor comes before the first cell is filled: no character is then covered, and
// AppendCompactCollationKey refuses every text that is not empty.
struct TCompactCollation {
  static constexpr char16_t Direct = 0x0460;   // Latin-1 and the Cyrillic block
  struct TCell {
    std::uint8_t Covered = 0;
    std::uint8_t Primary[3] = {0, 0, 0};        // ranks from 1; 0 when ignorable
    std::uint8_t Secondary[3] = {0, 0, 0};      // ranks from 1, 0 ends
  };
  TCell Cells[Direct];
  TCell Extra[6];
  // The rank of the common secondary weight (every letter's), when it is the
  // lowest, every element with a primary weight has it and no other has:
  // then two keys of equal primaries differ first where one has a mark, and
  // the common weights that end a key can go. 0 otherwise.
  std::uint8_t TrailingCommon = 0;
  static constexpr char16_t ExtraChars[6] = {0x2013, 0x2014, 0x2026, 0x2116, 0x201C, 0x201D};

  const TCell* Cell(char16_t C) const
  {
    if (C < Direct)
      return Cells[C].Covered ? &Cells[C] : nullptr;
    for (int I = 0; I < 6; ++I)
      if (ExtraChars[I] == C)
        return Extra[I].Covered ? &Extra[I] : nullptr;
    return nullptr;
  }

  struct TElements {
    std::vector<std::pair<std::uint32_t, std::uint16_t>> Weights;   // primary, secondary
    bool Usable = false;
  };

  // The elements carry the table's weights before a locale reorders its
  // scripts (Cyrillic before Latin); the collator's own comparisons of the
  // characters that have one primary weight each put the weights in its
  // order. A character with a weight no such character has (½: a fraction
  // slash) is left out.
  static bool RankByCollator(UCollator* C, const std::vector<char16_t>& Chars, std::vector<TElements>& Elements,
                             std::vector<std::uint32_t>& Primaries)
  {
    // For each primary weight, the index in Chars of a character that consists of that weight
    // alone, -1 while none is found. Comparing two such characters tells how the collator orders
    // their weights.
    std::vector<std::ptrdiff_t> Sample(Primaries.size(), -1);
    const auto IndexOf = [&](std::uint32_t W) {
      // Valid only while Primaries is sorted by value, as the constructor hands it over. After the
      // reordering below, ranks are found by the linear search in PrimaryRank.
      return std::size_t(std::lower_bound(Primaries.begin(), Primaries.end(), W) - Primaries.begin());
    };
    for (std::size_t I = 0; I < Chars.size(); ++I) {
      const TElements& E = Elements[I];
      if (!E.Usable || E.Weights.size() != 1 || !E.Weights[0].first)
        continue;
      if (Sample[IndexOf(E.Weights[0].first)] < 0)
        Sample[IndexOf(E.Weights[0].first)] = std::ptrdiff_t(I);
    }
    for (TElements& E : Elements)
      for (const auto& W : E.Weights)
        if (E.Usable && W.first && Sample[IndexOf(W.first)] < 0)
          E.Usable = false;
    // Weights without a sample are dropped together with their slot in Sample, so the two lists
    // stay parallel. After the loop above no usable character needs such a weight.
    std::vector<std::uint32_t> Kept;
    std::vector<std::ptrdiff_t> KeptSample;
    for (std::size_t I = 0; I < Primaries.size(); ++I)
      if (Sample[I] >= 0) {
        Kept.push_back(Primaries[I]);
        KeptSample.push_back(Sample[I]);
      }
    Primaries.swap(Kept);
    Sample.swap(KeptSample);
    UErrorCode Err = U_ZERO_ERROR;
    // Works on a clone, because the strength is about to be lowered and C is the thread's cached
    // collator, whose strength TextCollator has set.
    std::unique_ptr<UCollator, TCollatorClose> Primary(ucol_safeClone(C, nullptr, nullptr, &Err));
    if (U_FAILURE(Err) || !Primary)
      return false;
    ucol_setStrength(Primary.get(), UCOL_PRIMARY);
    std::vector<std::size_t> Order(Primaries.size());
    for (std::size_t I = 0; I < Order.size(); ++I)
      Order[I] = I;
    std::stable_sort(Order.begin(), Order.end(), [&](std::size_t A, std::size_t B) {
      const UChar CA = Chars[std::size_t(Sample[A])], CB = Chars[std::size_t(Sample[B])];
      return ucol_strcoll(Primary.get(), &CA, 1, &CB, 1) == UCOL_LESS;
    });
    std::vector<std::uint32_t> Sorted;
    for (const std::size_t I : Order)
      Sorted.push_back(Primaries[I]);
    Primaries.swap(Sorted);
    return true;
  }

  // The rank of a primary weight: its place in Primaries.
  static std::ptrdiff_t PrimaryRank(const std::vector<std::uint32_t>& Primaries, std::uint32_t W)
  {
    return std::find(Primaries.begin(), Primaries.end(), W) - Primaries.begin();
  }

  explicit TCompactCollation(UCollator* C)
  {
    if (!C)
      return;   // the code-point order has no compact keys
    std::vector<char16_t> Chars;
    for (char16_t U = 0; U < Direct; ++U)
      if (U >= 0x20 && U != 0x7F && (U < 0x80 || U >= 0xA0) && (U < 0x100 || U >= 0x400))
        Chars.push_back(U);
    for (const char16_t U : ExtraChars)
      Chars.push_back(U);
    std::vector<TElements> Elements(Chars.size());
    UErrorCode Err = U_ZERO_ERROR;
    for (std::size_t I = 0; I < Chars.size(); ++I) {
      // Reads the elements of this one character alone. Contractions with a following character
      // are not seen here and are dealt with further down.
      UCollationElements* It = ucol_openElements(C, reinterpret_cast<const UChar*>(&Chars[I]), 1, &Err);
      if (U_FAILURE(Err) || !It)
        return;
      TElements& E = Elements[I];
      for (;;) {
        const std::int32_t CE = ucol_next(It, &Err);
        if (CE == UCOL_NULLORDER || U_FAILURE(Err))
          break;
        const std::uint32_t U = std::uint32_t(CE);
        // A long weight comes as two elements, the second marked by both bits of 0xC0. Its upper
        // half goes into the low 16 bits of the primary and its secondary byte into the low byte,
        // so one weight stays one entry: 0x2A000500 followed by 0x800000C0 gives the primary
        // 0x2A008000.
        if ((U & 0xC0) == 0xC0 && !E.Weights.empty()) {   // the lower half of the one before
          E.Weights.back().first |= U >> 16;
          E.Weights.back().second |= std::uint16_t((U >> 8) & 0xFF);
          continue;
        }
        E.Weights.push_back({U & 0xFFFF0000u, std::uint16_t(((U >> 8) & 0xFF) << 8)});
      }
      ucol_closeElements(It);
      std::erase_if(E.Weights, [](const auto& W) { return W.first == 0 && W.second == 0; });
      // A zero secondary weight rules the character out because zero ends the list in the cell's
      // Secondary; more than three elements would not fit its arrays.
      E.Usable = U_SUCCESS(Err) && E.Weights.size() <= 3 &&
                 std::all_of(E.Weights.begin(), E.Weights.end(), [](const auto& W) { return W.second != 0; });
    }
    // A contraction made only of covered characters would join them.
    USet* Contractions = uset_openEmpty();
    ucol_getContractionsAndExpansions(C, Contractions, nullptr, false, &Err);
    if (U_FAILURE(Err)) {
      uset_close(Contractions);
      return;
    }
    auto IndexOf = [&](UChar32 U) -> std::ptrdiff_t {
      const auto It = std::find(Chars.begin(), Chars.end(), char16_t(U));
      return U > 0xFFFF || It == Chars.end() ? -1 : It - Chars.begin();
    };
    const int32_t Items = uset_getItemCount(Contractions);
    for (int32_t I = 0; I < Items; ++I) {
      UChar32 Start = 0, End = 0;
      UChar Text[32];
      UErrorCode ItemErr = U_ZERO_ERROR;
      const int32_t Len = uset_getItem(Contractions, I, &Start, &End, Text, 32, &ItemErr);
      if (Len < 2 || U_FAILURE(ItemErr))
        continue;
      bool AllCovered = true;
      for (int32_t J = 0; J < Len && AllCovered; ++J)
        AllCovered = IndexOf(Text[J]) >= 0 && Elements[std::size_t(IndexOf(Text[J]))].Usable;
      // It is enough to withdraw the first character: no covered text can then contain the
      // contraction, and the other characters keep their cells.
      if (AllCovered)
        Elements[std::size_t(IndexOf(Text[0]))].Usable = false;
    }
    uset_close(Contractions);
    // The ranks; a weight beyond a byte's ranks leaves its characters out.
    std::vector<std::uint32_t> Primaries;
    std::vector<std::uint16_t> Secondaries;
    for (const TElements& E : Elements)
      for (const auto& W : E.Weights)
        if (E.Usable) {
          if (W.first)
            Primaries.push_back(W.first);
          Secondaries.push_back(W.second);
        }
    auto Ranked = [](auto& V) {
      std::sort(V.begin(), V.end());
      V.erase(std::unique(V.begin(), V.end()), V.end());
    };
    Ranked(Primaries);
    Ranked(Secondaries);
    if (!RankByCollator(C, Chars, Elements, Primaries))
      return;
    // Stays true only while rank 1 among the secondary weights goes with a primary weight and
    // every other rank with none. One exception turns the shortening of keys off for the whole
    // table.
    bool Common = true;
    for (std::size_t I = 0; I < Chars.size(); ++I) {
      const TElements& E = Elements[I];
      if (!E.Usable)
        continue;
      TCell Cell;
      Cell.Covered = 1;
      bool Fits = true;
      for (std::size_t J = 0; J < E.Weights.size(); ++J) {
        const auto& W = E.Weights[J];
        if (W.first) {
          const auto P = PrimaryRank(Primaries, W.first);
          // Ranks are stored plus 1, as 0 means ignorable, so 254 is the highest place that fits a
          // byte, stored as 255.
          Fits = Fits && P < 255;
          Cell.Primary[J] = std::uint8_t(P + 1);
        }
        const auto S = std::lower_bound(Secondaries.begin(), Secondaries.end(), W.second) - Secondaries.begin();
        Fits = Fits && S < 255;
        Cell.Secondary[J] = std::uint8_t(S + 1);
      }
      if (!Fits)
        continue;
      for (std::size_t J = 0; J < E.Weights.size(); ++J)
        Common = Common && (E.Weights[J].first != 0) == (Cell.Secondary[J] == 1);
      if (Chars[I] < Direct)
        Cells[Chars[I]] = Cell;
      else
        Extra[std::find(std::begin(ExtraChars), std::end(ExtraChars), Chars[I]) - std::begin(ExtraChars)] = Cell;
    }
    // When Common holds, the common weight has rank 1, so 1 is stored. 0 matches no stored rank
    // and switches the shortening off.
    TrailingCommon = Common && Cells[u'a'].Covered ? 1 : 0;
  }
};

// One table per locale, built by the first thread that needs it.
const TCompactCollation& CompactCollation()
{
  static std::mutex Lock;
  static std::shared_ptr<const TCompactCollation> Shared;
  static int SharedGeneration = -1;
  thread_local std::shared_ptr<const TCompactCollation> Mine;
  thread_local int MyGeneration = -1;
  const int Now = CollationLocale().Generation.load();
  if (MyGeneration != Now || !Mine) {
    std::lock_guard<std::mutex> G(Lock);
    if (SharedGeneration != Now || !Shared) {
      // Built while the lock is held, so other threads wait for this table instead of building
      // their own. Threads still using the previous table keep it alive through their shared_ptr.
      Shared = std::make_shared<const TCompactCollation>(TextCollator(false));
      SharedGeneration = Now;
    }
    Mine = Shared;
    MyGeneration = Now;
  }
  return *Mine;
}
}  // namespace

// Writes the primary ranks of all characters, a zero, then the secondary ranks, in two passes over
// the text. False means that some character has no cell; Key is then unchanged, as the bytes are
// collected aside and appended only at the end.
bool AppendCompactCollationKey(std::string& Key, QStringView S)
{
  const TCompactCollation& T = CompactCollation();
  const char16_t* Text = reinterpret_cast<const char16_t*>(S.utf16());
  const std::size_t N = std::size_t(S.size());
  // a name's key fits on the stack; a long text's goes through the heap
  char Small[1024];
  std::string Large;
  // Each character gives at most three primary and three secondary bytes, plus one zero for the
  // text: 170 characters need 1021 bytes and stay on the stack, 171 need 1027 and use Large. P is
  // written without further checks, so this bound must follow any change to TCell.
  char* const Start = 1 + 6 * N <= sizeof Small ? Small : (Large.resize(1 + 6 * N), Large.data());
  char* P = Start;
  for (std::size_t I = 0; I < N; ++I) {
    const TCompactCollation::TCell* Cell = T.Cell(Text[I]);
    if (!Cell)
      return false;
    for (int J = 0; J < 3; ++J)
      if (Cell->Primary[J])
        *P++ = char(Cell->Primary[J]);
  }
  *P++ = 0;
  // Starts just after the zero, so a text without marks keeps no secondary ranks at all. With the
  // ranks 1, 4, 1 the key keeps 1, 4 and drops the last 1.
  char* Marked = P;   // past the last secondary weight that is not common
  for (std::size_t I = 0; I < N; ++I) {
    const TCompactCollation::TCell* Cell = T.Cell(Text[I]);
    for (int J = 0; J < 3 && Cell->Secondary[J]; ++J) {
      *P++ = char(Cell->Secondary[J]);
      if (Cell->Secondary[J] != T.TrailingCommon)
        Marked = P;
    }
  }
  // The shortened key has no end mark of its own, so a caller that appends more data after it must
  // make sure that the parts cannot run together.
  Key.append(Start, std::size_t((T.TrailingCommon ? Marked : P) - Start));
  return true;
}

int AnsiCompareStr(const String& S1, const String& S2)
{
  return CollateText(S1, S2, true);
}

int AnsiCompareText(const String& S1, const String& S2)
{
  return CollateText(S1, S2, false);
}

bool AnsiSameStr(const String& S1, const String& S2)
{
  return AnsiCompareStr(S1, S2) == 0;
}

bool AnsiSameText(const String& S1, const String& S2)
{
  return AnsiCompareText(S1, S2) == 0;
}

String StringReplace(const String& S, const String& OldPattern, const String& NewPattern,
                     TReplaceFlags Flags)
{
  // indexOf finds an empty pattern at each position without moving on, so the loop below would not
  // end.
  if (OldPattern.isEmpty())
    return S;
  const Qt::CaseSensitivity Cs = Flags.Contains(rfIgnoreCase) ? Qt::CaseInsensitive : Qt::CaseSensitive;
  String Result;
  qsizetype From = 0;
  for (;;) {
    // Searches S, not Result, so inserted text is not searched again: replacing "a" by "aa" in
    // "aba" gives "aabaa" and ends.
    const qsizetype At = S.indexOf(OldPattern, From, Cs);
    if (At < 0)
      break;
    Result += QStringView(S).mid(From, At - From);
    Result += NewPattern;
    From = At + OldPattern.size();
    if (!Flags.Contains(rfReplaceAll))
      break;
  }
  if (From == 0)
    return S;
  Result += QStringView(S).mid(From);
  return Result;
}

String QuotedStr(const String& S)
{
  return AnsiQuotedStr(S, QLatin1Char('\''));
}

String AnsiQuotedStr(const String& S, QChar Quote)
{
  String R;
  R.reserve(S.size() + 2);
  R += Quote;
  for (QChar C : S) {
    R += C;
    if (C == Quote)
      R += Quote;
  }
  R += Quote;
  return R;
}

String AnsiDequotedStr(const String& S, QChar Quote)
{
  if (S.isEmpty() || S[0] != Quote)
    return S;
  String R;
  qsizetype I = 1;
  while (I < S.size()) {
    if (S[I] == Quote) {
      // Two quotes in a row stand for one inside the value. A missing closing quote is accepted:
      // the loop then ends with the text.
      if (I + 1 < S.size() && S[I + 1] == Quote) {
        R += Quote;
        I += 2;
        continue;
      }
      break;   // the closing quote; anything after it is not part of the value
    }
    R += S[I++];
  }
  return R;
}

// ---- Integers ---------------------------------------------------------------

// Every integer a grid shows or exports passes here: the digits are made
// in place, without the locale's number formatting.
template <class T>
static String DecimalTextOf(T Value)
{
  // The longest texts, "-9223372036854775808" and "18446744073709551615", have 20 characters.
  // to_chars writes no final zero, and none is needed, as the length is passed on.
  char Digits[24];
  const auto End = std::to_chars(Digits, Digits + sizeof Digits, Value).ptr;
  return String::fromLatin1(Digits, End - Digits);
}

String IntToStr(Int64 Value)
{
  return DecimalTextOf(Value);
}

String UIntToStr(UInt64 Value)
{
  return DecimalTextOf(Value);
}

static String HexDigits(UInt64 Value, int Digits)
{
  String R = String::number(Value, 16).toUpper();
  // Digits is a least width and never cuts: IntToHex(255, 4) gives 00FF, IntToHex(70000, 2) gives
  // 11170.
  if (R.size() < Digits)
    R.prepend(String(Digits - R.size(), QLatin1Char('0')));
  return R;
}

String IntToHex(Integer Value, int Digits)
{
  // Goes through the unsigned 32-bit type first, so that -1 gives FFFFFFFF; widening it directly
  // would give sixteen F.
  return HexDigits(static_cast<UInt64>(static_cast<Cardinal>(Value)), Digits);
}

String IntToHex(Int64 Value, int Digits)
{
  return HexDigits(static_cast<UInt64>(Value), Digits);
}

// Reads an integer as the original's Val does: leading blanks, a sign, "$",
// "0x" or "x" for hex, then digits to the end. Hex may use the full unsigned
// width of the target (it wraps to negative).
static bool ScanInteger(const String& S, Int64 Min, Int64 Max, UInt64 HexMax, Int64& Value)
{
  qsizetype I = 0;
  const qsizetype N = S.size();
  while (I < N && S[I] == QLatin1Char(' '))
    ++I;
  bool Negative = false;
  if (I < N && (S[I] == QLatin1Char('-') || S[I] == QLatin1Char('+'))) {
    Negative = S[I] == QLatin1Char('-');
    ++I;
  }
  bool Hex = false;
  if (I < N && S[I] == QLatin1Char('$')) {
    Hex = true;
    ++I;
  } else if (I + 1 < N && S[I] == QLatin1Char('0') && (S[I + 1] == QLatin1Char('x') || S[I + 1] == QLatin1Char('X'))) {
    Hex = true;
    I += 2;
  } else if (I < N && (S[I] == QLatin1Char('x') || S[I] == QLatin1Char('X'))) {
    Hex = true;
    ++I;
  }
  if (I >= N)
    return false;
  UInt64 Acc = 0;
  const UInt64 Base = Hex ? 16 : 10;
  // A negative number may be larger by one than a positive one. -(Min + 1) + 1 gets 2147483648
  // from INT32_MIN without negating Min itself, which would overflow for INT64_MIN.
  const UInt64 Limit = Hex ? HexMax : (Negative ? static_cast<UInt64>(-(Min + 1)) + 1 : static_cast<UInt64>(Max));
  for (; I < N; ++I) {
    const ushort C = S[I].unicode();
    UInt64 D;
    if (C >= '0' && C <= '9')
      D = C - '0';
    else if (Hex && C >= 'a' && C <= 'f')
      D = C - 'a' + 10;
    else if (Hex && C >= 'A' && C <= 'F')
      D = C - 'A' + 10;
    else
      return false;
    // Tests Acc * Base + D against Limit without computing it, so nothing overflows. For Limit
    // 2147483647 and Acc 214748364 the digit 7 passes, since (Limit - 7) / 10 is 214748364; the
    // digit 8 gives 214748363 and fails.
    if (Acc > (Limit - D) / Base)
      return false;
    Acc = Acc * Base + D;
  }
  if (Hex) {
    // Wrap into the signed range of the target, as a bit pattern.
    Int64 V;
    // A 32-bit target takes the digits as a 32-bit pattern first: $FFFFFFFF becomes -1 and
    // $80000000 becomes -2147483648. Without that step they would be positive numbers outside the
    // range.
    if (HexMax == 0xFFFFFFFFu)
      V = static_cast<Int64>(static_cast<Integer>(static_cast<Cardinal>(Acc)));
    else
      V = static_cast<Int64>(Acc);
    Value = Negative ? -V : V;
    return Value >= Min && Value <= Max;
  }
  Value = Negative ? static_cast<Int64>(0 - Acc) : static_cast<Int64>(Acc);
  return true;
}

bool TryStrToInt(const String& S, Integer& Value)
{
  Int64 V = 0;
  if (!ScanInteger(S, INT32_MIN, INT32_MAX, 0xFFFFFFFFu, V))
    return false;
  Value = static_cast<Integer>(V);
  return true;
}

Integer StrToInt(const String& S)
{
  Integer V = 0;
  if (!TryStrToInt(S, V))
    throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(S));
  return V;
}

Integer StrToIntDef(const String& S, Integer Default)
{
  Integer V = 0;
  return TryStrToInt(S, V) ? V : Default;
}

bool TryStrToInt64(const String& S, Int64& Value)
{
  return ScanInteger(S, INT64_MIN, INT64_MAX, UINT64_MAX, Value);
}

Int64 StrToInt64(const String& S)
{
  Int64 V = 0;
  if (!TryStrToInt64(S, V))
    throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(S));
  return V;
}

Int64 StrToInt64Def(const String& S, Int64 Default)
{
  Int64 V = 0;
  return TryStrToInt64(S, V) ? V : Default;
}

String BoolToStr(bool B, bool UseBoolStrs)
{
  if (UseBoolStrs)
    return B ? QStringLiteral("True") : QStringLiteral("False");
  return B ? QStringLiteral("-1") : QStringLiteral("0");
}

bool TryStrToBool(const String& S, bool& Value)
{
  if (S.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) {
    Value = true;
    return true;
  }
  if (S.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) {
    Value = false;
    return true;
  }
  double D = 0;
  // Read with the global settings, so with the decimal comma "0,5" is true and "0.5" is refused.
  if (TryStrToFloat(S, D)) {
    Value = D != 0;
    return true;
  }
  return false;
}

bool StrToBool(const String& S)
{
  bool B = false;
  if (!TryStrToBool(S, B))
    throw EConvertError(QStringLiteral("'%1' is not a valid boolean value").arg(S));
  return B;
}

// ---- Decimal digits ---------------------------------------------------------

namespace {

// A number as significant decimal digits: value = 0.D1D2… × 10^Exponent.
struct TDecimal {
  bool Negative = false;
  // The number of digits before the decimal point when positive: 1234.5 is "12345" with 4, 0.05 is
  // "5" with -1. Places beyond the string count as zeros, so 1200 is "12" with 4.
  int Exponent = 0;
  std::string Digits;   // no trailing zeros; empty for zero
  bool Nan = false;
  bool Infinite = false;
};

void StripTrailingZeros(TDecimal& D)
{
  while (!D.Digits.empty() && D.Digits.back() == '0')
    D.Digits.pop_back();
  // Zero has one form, no digits, exponent 0 and no sign, so a number rounded away to nothing does
  // not print as "-0".
  if (D.Digits.empty()) {
    D.Exponent = 0;
    D.Negative = false;
  }
}

// Eighteen significant digits of the double, correctly rounded from its
// exact value, as the original reads a double before formatting it.
TDecimal DecimalOfDouble(double V)
{
  TDecimal D;
  if (std::isnan(V)) {
    D.Nan = true;
    return D;
  }
  D.Negative = std::signbit(V);
  if (std::isinf(V)) {
    D.Infinite = true;
    return D;
  }
  if (V == 0) {
    D.Negative = false;
    return D;
  }
  // The digits printf's %.17e gives, without its locale and format parsing:
  // every number a grid shows passes here.
  char Buf[40];
  // 17 digits after the point make 18 in all. One byte is kept back for the zero set next, which
  // atoi needs to find the end of the exponent.
  const auto End = std::to_chars(Buf, Buf + sizeof Buf - 1, std::fabs(V), std::chars_format::scientific, 17).ptr;
  *End = '\0';
  D.Digits.reserve(18);
  D.Digits.push_back(Buf[0]);
  const char* P = Buf + 2;
  while (*P >= '0' && *P <= '9')
    D.Digits.push_back(*P++);
  // One more than the printed exponent, because TDecimal puts the point before the first digit:
  // 1.5e+02 becomes 0.15 × 10^3.
  D.Exponent = std::atoi(P + 1) + 1;
  StripTrailingZeros(D);
  return D;
}

TDecimal DecimalOfCurrency(Currency C)
{
  TDecimal D;
  const Int64 Raw = C.Raw();
  if (Raw == 0)
    return D;
  D.Negative = Raw < 0;
  // Unsigned negation gives the size of the lowest Int64 too, which has no positive counterpart.
  const UInt64 Abs = Raw < 0 ? 0 - static_cast<UInt64>(Raw) : static_cast<UInt64>(Raw);
  D.Digits = std::to_string(Abs);
  // The raw value counts ten-thousandths, so the last four digits are decimals: 12.5 is 125000,
  // six digits, exponent 2. A raw 5 gets -3, which is 0.0005.
  D.Exponent = static_cast<int>(D.Digits.size()) - 4;
  StripTrailingZeros(D);
  return D;
}

// Keeps at most Precision significant digits and at most Decimals digits
// after the point, rounding half away from zero.
void RoundDecimal(TDecimal& D, int Precision, int Decimals)
{
  if (D.Digits.empty() || D.Nan || D.Infinite)
    return;
  // Exponent + Decimals is where the cut falls: 1234.567 with 2 decimals keeps 4 + 2 = 6 digits.
  // Callers pass 9999 decimals to let Precision alone decide.
  const long Keep = std::min<long>(Precision, static_cast<long>(D.Exponent) + Decimals);
  // The first digit lies beyond the one that decides the rounding, so the number cannot round up:
  // 0.004 with 1 decimal gives -2 + 1 = -1 and becomes zero.
  if (Keep < 0) {
    D.Digits.clear();
    StripTrailingZeros(D);
    return;
  }
  if (Keep >= static_cast<long>(D.Digits.size()))
    return;
  // With Keep 0 this looks at the first digit: 0.05 with 1 decimal has no digit left, but rounds
  // up to 0.1 through the insertion below.
  const bool Up = D.Digits[static_cast<size_t>(Keep)] >= '5';
  D.Digits.resize(static_cast<size_t>(Keep));
  if (Up) {
    long I = Keep - 1;
    while (I >= 0 && D.Digits[static_cast<size_t>(I)] == '9') {
      D.Digits[static_cast<size_t>(I)] = '0';
      --I;
    }
    // All kept digits were 9: 9.99 to 1 decimal becomes 00, then 100 with the exponent raised from
    // 1 to 2, and stripping the zeros leaves 10.
    if (I < 0) {
      D.Digits.insert(D.Digits.begin(), '1');
      ++D.Exponent;
    } else {
      ++D.Digits[static_cast<size_t>(I)];
    }
  }
  StripTrailingZeros(D);
}

char DigitAt(const TDecimal& D, long Index)
{
  // Places outside the digits are zeros, both before the first (a negative Index, as in 0.005) and
  // after the last, so the writers below need no tests of their own.
  return Index >= 0 && Index < static_cast<long>(D.Digits.size()) ? D.Digits[static_cast<size_t>(Index)] : '0';
}

String ExponentText(int Exp, int MinDigits, bool PlusSign)
{
  String R;
  if (Exp < 0)
    R += QLatin1Char('-');
  else if (PlusSign)
    R += QLatin1Char('+');
  String Num = String::number(std::abs(Exp));
  if (Num.size() < MinDigits)
    Num.prepend(String(MinDigits - Num.size(), QLatin1Char('0')));
  return R + Num;
}

// Integer digits with optional grouping.
String IntegerPart(const TDecimal& D, QChar Thousands)
{
  String R;
  if (D.Exponent <= 0)
    return QStringLiteral("0");
  const int N = D.Exponent;
  R.reserve(N + N / 3);
  for (int I = 0; I < N; ++I) {
    if (!Thousands.isNull() && I > 0 && (N - I) % 3 == 0)
      R += Thousands;
    R += QLatin1Char(DigitAt(D, I));
  }
  return R;
}

String FixedText(const TDecimal& D, int Decimals, QChar Thousands, const TFormatSettings& Settings)
{
  String R = IntegerPart(D, Thousands);
  if (Decimals > 0) {
    R += Settings.DecimalSeparator;
    for (int I = 0; I < Decimals; ++I)
      R += QLatin1Char(DigitAt(D, D.Exponent + I));
  }
  return R;
}

String GeneralText(TDecimal D, int Precision, int ExpDigits, const TFormatSettings& Settings)
{
  RoundDecimal(D, Precision, 9999);
  if (D.Digits.empty())
    return QStringLiteral("0");
  String R;
  if (D.Negative)
    R += QLatin1Char('-');
  const int Count = static_cast<int>(D.Digits.size());
  // Fixed notation serves from 0.0001 up to Precision digits before the point. 0.0001 has exponent
  // -3 and stays fixed; 0.00001 has -4 and becomes 1E-5.
  if (D.Exponent > Precision || D.Exponent < -3) {
    R += QLatin1Char(D.Digits[0]);
    if (Count > 1) {
      R += Settings.DecimalSeparator;
      for (int I = 1; I < Count; ++I)
        R += QLatin1Char(D.Digits[static_cast<size_t>(I)]);
    }
    R += QLatin1Char('E');
    R += ExponentText(D.Exponent - 1, std::clamp(ExpDigits, 0, 4), false);
    return R;
  }
  const int Decimals = std::max(0, Count - D.Exponent);
  R += FixedText(D, Decimals, QChar(), Settings);
  return R;
}

String ExponentFormText(TDecimal D, int Precision, int ExpDigits, const TFormatSettings& Settings)
{
  RoundDecimal(D, Precision, 9999);
  String R;
  if (D.Negative)
    R += QLatin1Char('-');
  R += QLatin1Char(DigitAt(D, 0));
  if (Precision > 1) {
    R += Settings.DecimalSeparator;
    for (int I = 1; I < Precision; ++I)
      R += QLatin1Char(DigitAt(D, I));
  }
  R += QLatin1Char('E');
  R += ExponentText(D.Digits.empty() ? 0 : D.Exponent - 1, std::clamp(ExpDigits, 0, 4), true);
  return R;
}

}  // namespace

// Number must come without a sign; the sign is passed apart, because each format puts it, or
// parentheses in its place, somewhere else. A format value without a case of its own falls to the
// last form.
String CurrencyText(const String& Number, bool Negative, const TFormatSettings& S)
{
  const String& C = S.CurrencyString;
  if (!Negative) {
    switch (S.CurrencyFormat) {
    case 0: return C + Number;
    case 1: return Number + C;
    case 2: return C + QLatin1Char(' ') + Number;
    default: return Number + QLatin1Char(' ') + C;
    }
  }
  const QChar M = QLatin1Char('-');
  const QChar B = QLatin1Char(' ');
  switch (S.NegCurrFormat) {
  case 0: return QLatin1Char('(') + C + Number + QLatin1Char(')');
  case 1: return M + C + Number;
  case 2: return C + M + Number;
  case 3: return C + Number + M;
  case 4: return QLatin1Char('(') + Number + C + QLatin1Char(')');
  case 5: return M + Number + C;
  case 6: return Number + M + C;
  case 7: return Number + C + M;
  case 8: return M + Number + B + C;
  case 9: return M + C + B + Number;
  case 10: return Number + B + C + M;
  case 11: return C + B + Number + M;
  case 12: return C + B + M + Number;
  case 13: return Number + M + B + C;
  case 14: return QLatin1Char('(') + C + B + Number + QLatin1Char(')');
  default: return QLatin1Char('(') + Number + B + C + QLatin1Char(')');
  }
}

namespace {


String DecimalToText(const TDecimal& Source, TFloatFormat Format, int Precision, int Digits,
                     const TFormatSettings& Settings)
{
  if (Source.Nan)
    return QStringLiteral("NAN");
  if (Source.Infinite)
    return Source.Negative ? QStringLiteral("-INF") : QStringLiteral("INF");
  // 19 digits hold every Currency; doubles are clamped to 18 by their callers.
  if (Precision <= 0)
    Precision = 15;
  Precision = std::min(Precision, 19);
  switch (Format) {
  case ffGeneral: return GeneralText(Source, Precision, Digits, Settings);
  case ffExponent: return ExponentFormText(Source, Precision, Digits, Settings);
  case ffFixed:
  case ffNumber:
  case ffCurrency: {
    Digits = std::clamp(Digits, 0, 18);
    // A number with more digits before the point than Precision allows goes to the exponent form
    // instead of being filled up with zeros, in ffCurrency without the currency symbol.
    if (Source.Exponent > Precision)
      return GeneralText(Source, Precision, 0, Settings);
    TDecimal D = Source;
    // The sign is read from D after this rounding, not from Source, so -0.004 with 2 decimals
    // prints as 0,00 without a minus.
    RoundDecimal(D, Precision, Digits);
    const QChar Thousands = Format == ffFixed ? QChar() : Settings.ThousandSeparator;
    const String Number = FixedText(D, Digits, Thousands, Settings);
    if (Format == ffCurrency)
      return CurrencyText(Number, D.Negative, Settings);
    return D.Negative ? QLatin1Char('-') + Number : Number;
  }
  }
  return String();
}

// The significant digits of A (positive, finite): its 17 digits rounded
// half up to Precision, trailing zeros dropped. Exp is the place of the
// decimal point after the digits.
void RoundedDigitsOfDouble(double A, int Precision, char* Dig, int& Count, int& Exp)
{
  char Buf[40];
  const auto End = std::to_chars(Buf, Buf + sizeof Buf - 1, A, std::chars_format::scientific, 17).ptr;
  *End = '\0';
  Count = 0;
  Dig[Count++] = Buf[0];
  const char* P = Buf + 2;
  while (*P >= '0' && *P <= '9' && Count < 20)
    Dig[Count++] = *P++;
  Exp = std::atoi(P + 1) + 1;
  const auto Strip = [&] {
    while (Count > 0 && Dig[Count - 1] == '0')
      --Count;
  };
  Strip();
  if (Precision >= Count)
    return;
  const bool Up = Dig[Precision] >= '5';
  Count = Precision;
  if (Up) {
    int I = Count - 1;
    while (I >= 0 && Dig[I] == '9')
      Dig[I--] = '0';
    if (I < 0) {
      std::memmove(Dig + 1, Dig, static_cast<size_t>(Count));
      Dig[0] = '1';
      ++Count;
      ++Exp;
    } else {
      ++Dig[I];
    }
  }
  Strip();
}

// The significant digits of A (positive, finite) when a decimal of at most
// Precision (at most 15) of them reads back as A: such a decimal is the only
// one that short, and the rounding of A's 17 digits to Precision gives it
// too. Found by exact scaling, as a price or a quantity is; false for any
// other value. Exp is the place of the decimal point after the digits.
bool ShortDecimalDigits(double A, int Precision, char* Dig, int& Count, int& Exp)
{
  static constexpr double Powers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                      1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  constexpr double Limit = 1e15;   // 15 digits: every such decimal reads back as itself
  // Tries one more decimal at a time, so the first hit has the fewest: 1234.5 fails at K = 0, and
  // at K = 1 gives M = 12345, five digits, Exp 4.
  for (int K = 0; K < int(std::size(Powers)); ++K) {
    const double M = A * Powers[K];
    if (M >= Limit)
      return false;
    // M and the power are exact, and the division rounds once: equal to A,
    // the decimal M / 10^K reads back as A.
    if (M != std::floor(M) || M / Powers[K] != A)
      continue;
    char Buf[24];
    const auto End = std::to_chars(Buf, Buf + sizeof Buf, static_cast<std::uint64_t>(M)).ptr;
    const int Digits = int(End - Buf);
    Count = Digits;
    while (Count > 0 && Buf[Count - 1] == '0')
      --Count;
    if (Count > Precision)
      return false;
    std::memcpy(Dig, Buf, size_t(Count));
    // Digits still counts the trailing zeros dropped above, since they fix the place of the point:
    // 1200 gives Digits 4, Count 2 and Exp 4.
    Exp = Digits - K;
    return true;
  }
  return false;
}

// GeneralText of a double in fixed notation, with the same digits and
// rounding, built without heap pieces: every number a grid shows or exports
// passes here. False for what needs the exponent form or is not finite.
bool FixedGeneralTextOfDouble(double V, int Precision, const TFormatSettings& Settings, String& Out)
{
  if (!std::isfinite(V))
    return false;
  if (V == 0) {
    Out = QStringLiteral("0");
    return true;
  }
  if (Precision <= 0)
    Precision = 15;
  Precision = std::min(Precision, 19);
  char Dig[24];
  int Count = 0;
  int Exp = 0;
  if (Precision > 15 || !ShortDecimalDigits(std::fabs(V), Precision, Dig, Count, Exp))
    RoundedDigitsOfDouble(std::fabs(V), Precision, Dig, Count, Exp);
  // The same limits as in GeneralText, tested after rounding, since a carry can raise Exp. Within
  // them at most 19 digits stand before the point and at most three zeros follow it, so the 64
  // units of Text suffice.
  if (Count == 0 || Exp > Precision || Exp < -3)
    return false;
  char16_t Text[64];
  int N = 0;
  if (std::signbit(V))
    Text[N++] = u'-';
  if (Exp <= 0)
    Text[N++] = u'0';
  for (int I = 0; I < Exp; ++I)
    Text[N++] = I < Count ? char16_t(Dig[I]) : u'0';
  const int Decimals = std::max(0, Count - Exp);
  if (Decimals > 0) {
    Text[N++] = Settings.DecimalSeparator.unicode();
    for (int I = Exp; I < Exp + Decimals; ++I)
      Text[N++] = I >= 0 && I < Count ? char16_t(Dig[I]) : u'0';
  }
  Out = String(reinterpret_cast<const QChar*>(Text), N);
  return true;
}

}  // namespace

String FloatToStr(double Value)
{
  return FloatToStr(Value, FormatSettings);
}

String FloatToShortestStr(double Value)
{
  // The fewest digits that read back as the same double, with a decimal point whatever
  // FormatSettings holds; StrToFloat does not accept that point while the settings have a comma.
  return QString::number(Value, 'g', QLocale::FloatingPointShortest);
}

String FloatToStr(double Value, const TFormatSettings& Settings)
{
  String Fast;
  // Fifteen digits hide the binary remainder: 0.1 + 0.2, held as 0.30000000000000004, prints as
  // 0,3. NaN, infinities and numbers that need an exponent go on to the general way below.
  if (FixedGeneralTextOfDouble(Value, 15, Settings, Fast))
    return Fast;
  return DecimalToText(DecimalOfDouble(Value), ffGeneral, 15, 0, Settings);
}

String FloatToStrF(double Value, TFloatFormat Format, int Precision, int Digits)
{
  return FloatToStrF(Value, Format, Precision, Digits, FormatSettings);
}

String FloatToStrF(double Value, TFloatFormat Format, int Precision, int Digits,
                   const TFormatSettings& Settings)
{
  String Fast;
  if (Format == ffGeneral && FixedGeneralTextOfDouble(Value, std::min(Precision, 18), Settings, Fast))
    return Fast;
  return DecimalToText(DecimalOfDouble(Value), Format, std::min(Precision, 18), Digits, Settings);
}

String CurrToStr(Currency Value)
{
  return CurrToStr(Value, FormatSettings);
}

String CurrToStr(Currency Value, const TFormatSettings& Settings)
{
  // No Currency leaves fixed notation here: its exponent lies between -3 and 15, within the limits
  // of GeneralText.
  return DecimalToText(DecimalOfCurrency(Value), ffGeneral, 19, 0, Settings);
}

String CurrToStrF(Currency Value, TFloatFormat Format, int Digits)
{
  return CurrToStrF(Value, Format, Digits, FormatSettings);
}

String CurrToStrF(Currency Value, TFloatFormat Format, int Digits, const TFormatSettings& Settings)
{
  return DecimalToText(DecimalOfCurrency(Value), Format, 19, Digits, Settings);
}

// ---- FormatFloat ------------------------------------------------------------

namespace {

// Splits a format at the semicolons that stand outside quotes.
std::vector<String> SplitSections(const String& Format)
{
  std::vector<String> Sections(1);
  // Null outside quotes, otherwise the quote that must close the run, so an apostrophe inside
  // double quotes is plain text. The quotes stay in the section for ApplySection to drop.
  QChar Quote;
  for (QChar C : Format) {
    if (!Quote.isNull()) {
      if (C == Quote)
        Quote = QChar();
    } else if (C == QLatin1Char('\'') || C == QLatin1Char('"')) {
      Quote = C;
    } else if (C == QLatin1Char(';')) {
      if (Sections.size() == 3)
        break;
      Sections.emplace_back();
      continue;
    }
    Sections.back() += C;
  }
  return Sections;
}

// What a section asks for.
struct TMask {
  int IntPlaceholders = 0;
  int MinInt = 0;          // integer digits always shown ('0's from the first one)
  int DecPlaceholders = 0;
  int MinDec = 0;          // decimals always shown (up to the last '0')
  bool Thousands = false;
  bool Scientific = false;
  int ExpDigits = 0;
};

bool IsExponentAt(const String& S, qsizetype I)
{
  return (S[I] == QLatin1Char('E') || S[I] == QLatin1Char('e')) && I + 1 < S.size()
      && (S[I + 1] == QLatin1Char('+') || S[I + 1] == QLatin1Char('-'));
}

// "#,##0.00" gives four integer placeholders with the first zero at index 3, so MinInt is 1,
// Thousands is set, and both decimals are always shown. ApplySection walks the section by the same
// rules, so a change to one needs the same change in the other.
TMask AnalyseSection(const String& S)
{
  TMask M;
  bool AfterPoint = false;
  int FirstZero = -1;
  for (qsizetype I = 0; I < S.size(); ++I) {
    const QChar C = S[I];
    if (C == QLatin1Char('\'') || C == QLatin1Char('"')) {
      const qsizetype Close = S.indexOf(C, I + 1);
      I = Close < 0 ? S.size() : Close;
      continue;
    }
    if (C == QLatin1Char('0') || C == QLatin1Char('#')) {
      if (AfterPoint) {
        ++M.DecPlaceholders;
        if (C == QLatin1Char('0'))
          M.MinDec = M.DecPlaceholders;
      } else {
        if (C == QLatin1Char('0') && FirstZero < 0)
          FirstZero = M.IntPlaceholders;
        ++M.IntPlaceholders;
      }
    } else if (C == QLatin1Char('.')) {
      AfterPoint = true;
    } else if (C == QLatin1Char(',')) {
      M.Thousands = true;
    } else if (IsExponentAt(S, I)) {
      M.Scientific = true;
      qsizetype J = I + 2;
      while (J < S.size() && S[J] == QLatin1Char('0') && M.ExpDigits < 4) {
        ++M.ExpDigits;
        ++J;
      }
      break;   // what follows the exponent is written as it stands
    }
  }
  M.MinInt = FirstZero < 0 ? 0 : M.IntPlaceholders - FirstZero;
  return M;
}

// Writes the rounded number D through the section. Negative signs are the
// caller's.
String ApplySection(const String& S, const TMask& M, const TDecimal& D, const TFormatSettings& Settings)
{
  // The integer digits to write and the decimals.
  const int IntDigits = M.Scientific ? M.IntPlaceholders : std::max(0, D.Exponent);
  String IntText;
  for (int I = 0; I < IntDigits; ++I)
    IntText += QLatin1Char(DigitAt(D, I));
  // Significant digits only: no leading zeros in the integer part.
  while (!IntText.isEmpty() && IntText[0] == QLatin1Char('0'))
    IntText.remove(0, 1);
  // Pads to the compulsory digits: 5 through "000" gives 005, while 0.5 through "#.0" has no
  // integer digit to show and gives ",5".
  if (IntText.size() < M.MinInt)
    IntText.prepend(String(M.MinInt - IntText.size(), QLatin1Char('0')));
  // The first decimal follows the integer digits just taken: in "0.00E+00" the number 1234.5,
  // rounded to 123 with exponent 4, writes 1 and then 23, and Exp becomes 4 - 1 = 3, giving
  // 1,23E+03.
  const int DecStart = M.Scientific ? M.IntPlaceholders : D.Exponent;
  int ShownDec = M.MinDec;
  // Optional decimals are shown up to the last that is not zero: through "0.0##" 1.5 gives 1,5 and
  // 1.505 gives 1,505.
  for (int J = M.DecPlaceholders; J > ShownDec; --J)
    if (DigitAt(D, DecStart + J - 1) != '0') {
      ShownDec = J;
      break;
    }
  const int Exp = D.Digits.empty() ? 0 : D.Exponent - M.IntPlaceholders;

  String R;
  const int IntLen = static_cast<int>(IntText.size());
  int IntIndex = 0;   // integer placeholders seen
  int DecIndex = 0;   // decimal placeholders seen
  bool AfterPoint = false;
  // A placeholder left of the number's first digit writes nothing. The group separator follows a
  // digit that has a multiple of three digits to its right, so positions 4 and 7 get one.
  auto EmitIntDigit = [&](int PosFromRight) {
    // PosFromRight counts from 1 at the units digit.
    if (PosFromRight > IntLen)
      return;
    R += IntText[IntLen - PosFromRight];
    if (M.Thousands && PosFromRight > 1 && (PosFromRight - 1) % 3 == 0)
      R += Settings.ThousandSeparator;
  };
  for (qsizetype I = 0; I < S.size(); ++I) {
    const QChar C = S[I];
    if (C == QLatin1Char('\'') || C == QLatin1Char('"')) {
      qsizetype Close = S.indexOf(C, I + 1);
      if (Close < 0)
        Close = S.size();
      R += QStringView(S).mid(I + 1, Close - I - 1);
      I = Close;
      continue;
    }
    if (C == QLatin1Char('0') || C == QLatin1Char('#')) {
      if (!AfterPoint) {
        // The place this placeholder stands for, counted from the right, so literals keep their
        // place among the digits: 1234567 through "000-00-00" gives 123-45-67.
        const int Pos = M.IntPlaceholders - IntIndex;
        // With more digits than placeholders the first placeholder takes the surplus: 1234 through
        // "0" writes 1, 2, 3 here and 4 after.
        if (IntIndex == 0)
          for (int P = IntLen; P > Pos; --P)
            EmitIntDigit(P);   // digits beyond the placeholders go first
        EmitIntDigit(Pos);
        ++IntIndex;
      } else {
        ++DecIndex;
        if (DecIndex <= ShownDec)
          R += QLatin1Char(DigitAt(D, DecStart + DecIndex - 1));
      }
      continue;
    }
    if (C == QLatin1Char('.')) {
      if (!AfterPoint) {
        if (IntIndex == 0)
          for (int P = IntLen; P > 0; --P)
            EmitIntDigit(P);
        IntIndex = M.IntPlaceholders;
        if (ShownDec > 0)
          R += Settings.DecimalSeparator;
      }
      AfterPoint = true;
      continue;
    }
    if (C == QLatin1Char(','))
      continue;
    if (M.Scientific && IsExponentAt(S, I)) {
      R += C;
      if (S[I + 1] == QLatin1Char('+') || Exp < 0)
        R += Exp < 0 ? QLatin1Char('-') : QLatin1Char('+');
      String Num = String::number(std::abs(Exp));
      if (Num.size() < M.ExpDigits)
        Num.prepend(String(M.ExpDigits - Num.size(), QLatin1Char('0')));
      R += Num;
      I += 1 + M.ExpDigits;
      R += QStringView(S).mid(I + 1);   // the rest is literal text
      break;
    }
    R += C;
  }
  return R;
}

String FormatDecimal(const String& Format, const TDecimal& Value, bool FromCurrency,
                     const TFormatSettings& Settings)
{
  if (Value.Nan || Value.Infinite || Format.isEmpty())
    return DecimalToText(Value, ffGeneral, FromCurrency ? 19 : 15, 0, Settings);
  const std::vector<String> Sections = SplitSections(Format);
  // Null for a section that is missing or empty, so that "0;;" falls back to the first section for
  // negatives and zero.
  auto Section = [&](size_t I) -> const String* {
    return I < Sections.size() && !Sections[I].isEmpty() ? &Sections[I] : nullptr;
  };
  auto Rounded = [&](const TMask& M) {
    // Starts from Value each time, because the zero section may ask for another number of decimals
    // and a rounded number must not be rounded again.
    TDecimal D = Value;
    if (M.Scientific)
      RoundDecimal(D, std::max(1, M.IntPlaceholders + M.DecPlaceholders), 9999);
    else
      RoundDecimal(D, 18, M.DecPlaceholders);
    return D;
  };

  const String* Chosen = Section(0);
  bool NeedMinus = false;
  if (Value.Digits.empty()) {
    if (Section(2))
      Chosen = Section(2);
  } else if (Value.Negative) {
    if (Section(1))
      Chosen = Section(1);
    else
      NeedMinus = true;
  }
  if (!Chosen)
    return DecimalToText(Value, ffGeneral, FromCurrency ? 19 : 15, 0, Settings);
  TMask M = AnalyseSection(*Chosen);
  if (!M.Scientific && Value.Exponent > 18)
    return DecimalToText(Value, ffGeneral, 15, 0, Settings);
  TDecimal D = Rounded(M);
  if (D.Digits.empty() && !Value.Digits.empty()) {
    // Rounded away to zero: the zero section when there is one, never "-0".
    NeedMinus = false;
    if (Section(2)) {
      Chosen = Section(2);
      M = AnalyseSection(*Chosen);
      D = Rounded(M);
    }
  }
  const String Text = ApplySection(*Chosen, M, D, Settings);
  return NeedMinus ? QLatin1Char('-') + Text : Text;
}

}  // namespace

String FormatFloat(const String& Format, double Value)
{
  return FormatFloat(Format, Value, FormatSettings);
}

String FormatFloat(const String& Format, double Value, const TFormatSettings& Settings)
{
  return FormatDecimal(Format, DecimalOfDouble(Value), false, Settings);
}

String FormatCurr(const String& Format, Currency Value)
{
  return FormatCurr(Format, Value, FormatSettings);
}

String FormatCurr(const String& Format, Currency Value, const TFormatSettings& Settings)
{
  return FormatDecimal(Format, DecimalOfCurrency(Value), true, Settings);
}

// ---- Reading numbers --------------------------------------------------------

namespace {

// Parses blanks, sign, digits, the decimal separator, digits, an exponent,
// blanks. Gives the digits and the power of ten separately so that a
// Currency can be read without passing through a double.
struct TScannedNumber {
  bool Negative = false;
  // Leading zeros are left out, so the length of Digits gives the size of the number; empty means
  // zero.
  std::string Digits;   // all mantissa digits, leading zeros removed
  long Exponent = 0;    // value = Digits × 10^Exponent
};

// "-12,50" gives Negative, Digits "1250" and Exponent -2. The separator must be exactly the one
// passed in. Out must come in freshly made, since digits are added to what it holds.
bool ScanNumber(const String& S, QChar DecimalSeparator, TScannedNumber& Out)
{
  qsizetype I = 0;
  const qsizetype N = S.size();
  while (I < N && S[I] == QLatin1Char(' '))
    ++I;
  if (I < N && (S[I] == QLatin1Char('-') || S[I] == QLatin1Char('+'))) {
    Out.Negative = S[I] == QLatin1Char('-');
    ++I;
  }
  bool AnyDigit = false;
  while (I < N && S[I].isDigit() && S[I].unicode() < 128) {
    AnyDigit = true;
    if (!(Out.Digits.empty() && S[I] == QLatin1Char('0')))
      Out.Digits.push_back(static_cast<char>(S[I].unicode()));
    ++I;
  }
  if (I < N && S[I] == DecimalSeparator) {
    ++I;
    while (I < N && S[I].unicode() >= '0' && S[I].unicode() <= '9') {
      AnyDigit = true;
      if (!(Out.Digits.empty() && S[I] == QLatin1Char('0')))
        Out.Digits.push_back(static_cast<char>(S[I].unicode()));
      // Counted also for zeros that are not stored, so 0,05 keeps its place: Digits "5", Exponent
      // -2.
      --Out.Exponent;
      ++I;
    }
  }
  // Digits on one side of the separator are enough, as in ",5" and "5,"; a lone separator or sign
  // is not.
  if (!AnyDigit)
    return false;
  if (I < N && (S[I] == QLatin1Char('E') || S[I] == QLatin1Char('e'))) {
    ++I;
    bool ExpNegative = false;
    if (I < N && (S[I] == QLatin1Char('-') || S[I] == QLatin1Char('+'))) {
      ExpNegative = S[I] == QLatin1Char('-');
      ++I;
    }
    if (!(I < N && S[I].unicode() >= '0' && S[I].unicode() <= '9'))
      return false;
    long E = 0;
    while (I < N && S[I].unicode() >= '0' && S[I].unicode() <= '9') {
      // Stops the growth of E long before it could overflow; the remaining digits are still read
      // past.
      if (E < 100000)
        E = E * 10 + (S[I].unicode() - '0');
      ++I;
    }
    Out.Exponent += ExpNegative ? -E : E;
  }
  while (I < N && S[I] == QLatin1Char(' '))
    ++I;
  return I == N;
}

}  // namespace

bool TryStrToFloat(const String& S, double& Value)
{
  return TryStrToFloat(S, Value, FormatSettings);
}

bool TryStrToFloat(const String& S, double& Value, const TFormatSettings& Settings)
{
  TScannedNumber Num;
  if (!ScanNumber(S, Settings.DecimalSeparator, Num))
    return false;
  // The C library converts "digits e exponent" correctly rounded.
  std::string Text = Num.Negative ? "-" : "";
  Text += Num.Digits.empty() ? std::string("0") : Num.Digits;
  Text += 'e';
  Text += std::to_string(Num.Exponent);
  char* End = nullptr;
  // Text holds no decimal separator, so the result does not depend on the C library's locale.
  const double D = std::strtod(Text.c_str(), &End);
  if (std::isinf(D))
    return false;   // out of range, as the original refuses it
  Value = D;
  return true;
}

double StrToFloat(const String& S)
{
  return StrToFloat(S, FormatSettings);
}

double StrToFloat(const String& S, const TFormatSettings& Settings)
{
  double D = 0;
  if (!TryStrToFloat(S, D, Settings))
    throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(S));
  return D;
}

double StrToFloatDef(const String& S, double Default)
{
  return StrToFloatDef(S, Default, FormatSettings);
}

double StrToFloatDef(const String& S, double Default, const TFormatSettings& Settings)
{
  double D = 0;
  return TryStrToFloat(S, D, Settings) ? D : Default;
}

bool TryStrToCurr(const String& S, Currency& Value)
{
  return TryStrToCurr(S, Value, FormatSettings);
}

bool TryStrToCurr(const String& S, Currency& Value, const TFormatSettings& Settings)
{
  TScannedNumber Num;
  if (!ScanNumber(S, Settings.DecimalSeparator, Num))
    return false;
  if (Num.Digits.empty()) {
    Value = Currency();
    return true;
  }
  // Scale to ten-thousandths exactly, then round the dropped digits to even.
  const long Shift = Num.Exponent + 4;   // power of ten on the raw value
  // The sum is the number of digits in ten-thousandths, and the largest Int64 has 19. A longer
  // number is refused here, so the append below stays short and Raw fits in 128 bits.
  if (static_cast<long>(Num.Digits.size()) + Shift > 19)
    return false;
  std::string Kept = Num.Digits;
  std::string Dropped;
  if (Shift >= 0) {
    Kept.append(static_cast<size_t>(Shift), '0');
  } else {
    const long Cut = static_cast<long>(Kept.size()) + Shift;
    // All digits lie below a ten-thousandth. The zeros put in front keep their places: 0,000006
    // drops "06", is judged by the 0 and gives 0, not 0,0001.
    if (Cut <= 0) {
      Dropped = std::string(static_cast<size_t>(-Cut), '0') + Kept;
      Kept.clear();
    } else {
      Dropped = Kept.substr(static_cast<size_t>(Cut));
      Kept.resize(static_cast<size_t>(Cut));
    }
  }
  unsigned __int128 Raw = 0;
  for (char C : Kept)
    Raw = Raw * 10 + static_cast<unsigned>(C - '0');
  if (!Dropped.empty()) {
    const char First = Dropped[0];
    // Half goes to the even neighbour, unlike in RoundDecimal: 1,00005 stays 1,0000 and 1,00015
    // becomes 1,0002, while 1,000051 lies above half and becomes 1,0001.
    const bool RestNonZero = Dropped.find_first_not_of('0', 1) != std::string::npos;
    if (First > '5' || (First == '5' && (RestNonZero || (Raw % 2) != 0)))
      Raw += 1;
  }
  // One more is allowed below zero, for the lowest Int64. Rounding up may just have passed the
  // limit, so the test comes after it.
  const unsigned __int128 Limit = Num.Negative ? static_cast<unsigned __int128>(INT64_MAX) + 1 : INT64_MAX;
  if (Raw > Limit)
    return false;
  const Int64 Signed = Num.Negative ? static_cast<Int64>(0 - static_cast<UInt64>(Raw)) : static_cast<Int64>(Raw);
  Value = Currency::FromRaw(Signed);
  return true;
}

Currency StrToCurr(const String& S)
{
  return StrToCurr(S, FormatSettings);
}

Currency StrToCurr(const String& S, const TFormatSettings& Settings)
{
  Currency C;
  if (!TryStrToCurr(S, C, Settings))
    throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(S));
  return C;
}

Currency StrToCurrDef(const String& S, Currency Default)
{
  return StrToCurrDef(S, Default, FormatSettings);
}

Currency StrToCurrDef(const String& S, Currency Default, const TFormatSettings& Settings)
{
  Currency C;
  return TryStrToCurr(S, C, Settings) ? C : Default;
}

// ---- Format -----------------------------------------------------------------

namespace {

[[noreturn]] void RaiseFormatError(const String& Fmt)
{
  throw EConvertError(QStringLiteral("Format '%1' invalid or incompatible with argument").arg(Fmt));
}

[[noreturn]] void RaiseMissingArgument(const String& Fmt)
{
  throw EConvertError(QStringLiteral("No argument for format '%1'").arg(Fmt));
}

bool IsIntegerArg(const Variant& V)
{
  const TVarType T = V.VType();
  return T == varSmallint || T == varInteger || T == varShortInt || T == varByte || T == varWord
      || T == varLongWord || T == varInt64 || T == varUInt64;
}

bool IsFloatArg(const Variant& V)
{
  const TVarType T = V.VType();
  return T == varSingle || T == varDouble || T == varCurrency || T == varDate;
}

// 32-bit kinds print as 32-bit values (for %u and %x of a negative number).
bool IsNarrowArg(const Variant& V)
{
  const TVarType T = V.VType();
  return T != varInt64 && T != varUInt64;
}

}  // namespace

String Format(const String& Fmt, std::initializer_list<Variant> Args)
{
  return Format(Fmt, Args.begin(), static_cast<int>(Args.size()), FormatSettings);
}

String Format(const String& Fmt, std::initializer_list<Variant> Args, const TFormatSettings& Settings)
{
  return Format(Fmt, Args.begin(), static_cast<int>(Args.size()), Settings);
}

// Walks Fmt once. ArgIndex, counted from 0, is the next argument; an index moves it and the
// following specifiers go on from there, so "%1:s %s" uses arguments 1 and 2.
String Format(const String& Fmt, const Variant* Args, int Count, const TFormatSettings& Settings)
{
  String R;
  R.reserve(Fmt.size() + 16);
  int ArgIndex = 0;
  const qsizetype N = Fmt.size();
  auto NextArg = [&]() -> const Variant& {
    if (ArgIndex >= Count)
      RaiseMissingArgument(Fmt);
    return Args[ArgIndex++];
  };
  // A number, or "*" taking an integer argument; -1 when absent.
  auto ReadNumber = [&](qsizetype& I) -> int {
    if (I < N && Fmt[I] == QLatin1Char('*')) {
      ++I;
      const Variant& A = NextArg();
      if (!IsIntegerArg(A))
        RaiseFormatError(Fmt);
      return A.AsInteger();
    }
    if (!(I < N && Fmt[I].unicode() >= '0' && Fmt[I].unicode() <= '9'))
      return -1;
    int V = 0;
    while (I < N && Fmt[I].unicode() >= '0' && Fmt[I].unicode() <= '9') {
      V = std::min(V * 10 + (Fmt[I].unicode() - '0'), 100000);
      ++I;
    }
    return V;
  };

  for (qsizetype I = 0; I < N; ++I) {
    const QChar C = Fmt[I];
    if (C != QLatin1Char('%')) {
      R += C;
      continue;
    }
    ++I;
    if (I >= N)
      RaiseFormatError(Fmt);
    if (Fmt[I] == QLatin1Char('%')) {
      R += QLatin1Char('%');
      continue;
    }
    // [index ":"] ["-"] [width] ["." precision] type
    qsizetype Save = I;
    // A leading number may be an index or a width; only a colon after it tells. ReadNumber gives
    // -1 for none, so a colon alone sets index 0.
    int Number = ReadNumber(I);
    if (I < N && Fmt[I] == QLatin1Char(':')) {
      ArgIndex = std::max(Number, 0);
      ++I;
    } else if (Number >= 0) {
      I = Save;   // it was the width; read it again below (a "*" takes no second argument)
      if (Fmt[I] == QLatin1Char('*'))
        --ArgIndex;
    }
    bool Left = false;
    if (I < N && Fmt[I] == QLatin1Char('-')) {
      Left = true;
      ++I;
    }
    int Width = ReadNumber(I);
    if (Width < 0)
      Width = 0;
    int Precision = -1;
    if (I < N && Fmt[I] == QLatin1Char('.')) {
      ++I;
      // A bare point means precision 0, which differs from no precision, -1: "%.f" shows no
      // decimals, "%f" shows two.
      Precision = ReadNumber(I);
      if (Precision < 0)
        Precision = 0;
    }
    if (I >= N)
      RaiseFormatError(Fmt);
    const QChar Type = Fmt[I].toLower();
    const Variant& A = NextArg();
    String Text;
    switch (Type.unicode()) {
    case 'd':
    case 'u': {
      if (!IsIntegerArg(A))
        RaiseFormatError(Fmt);
      bool Negative = false;
      UInt64 Magnitude = 0;
      if (A.VType() == varUInt64) {
        Magnitude = A.AsUInt64();
      } else {
        const Int64 V = A.AsInt64();
        // %u of a negative number shows its bits as unsigned: -1 gives 4294967295 for a 32-bit
        // kind and 18446744073709551615 for an Int64.
        if (Type == QLatin1Char('u') && V < 0)
          Magnitude = IsNarrowArg(A) ? static_cast<UInt64>(static_cast<Cardinal>(V)) : static_cast<UInt64>(V);
        else {
          Negative = V < 0;
          Magnitude = Negative ? 0 - static_cast<UInt64>(V) : static_cast<UInt64>(V);
        }
      }
      Text = String::number(Magnitude);
      // For integers the precision is a least number of digits, the sign not counted: "%.3d" of -5
      // gives -005.
      if (Precision > Text.size())
        Text.prepend(String(Precision - Text.size(), QLatin1Char('0')));
      if (Negative)
        Text.prepend(QLatin1Char('-'));
      break;
    }
    case 'x': {
      if (!IsIntegerArg(A))
        RaiseFormatError(Fmt);
      UInt64 V = A.VType() == varUInt64 ? A.AsUInt64() : static_cast<UInt64>(A.AsInt64());
      // AsInt64 has widened a negative value with one bits; the mask takes them off again, so -1
      // of a 32-bit kind prints as FFFFFFFF.
      if (IsNarrowArg(A))
        V &= 0xFFFFFFFFu;
      Text = String::number(V, 16).toUpper();
      if (Precision > Text.size())
        Text.prepend(String(Precision - Text.size(), QLatin1Char('0')));
      break;
    }
    case 'e':
    case 'f':
    case 'g':
    case 'n':
    case 'm': {
      if (!IsFloatArg(A))
        RaiseFormatError(Fmt);
      // A Currency goes straight from its raw integer to digits and does not pass through a
      // double, which cannot hold all of them.
      const TDecimal D = A.VType() == varCurrency ? DecimalOfCurrency(A.AsCurrency()) : DecimalOfDouble(A.AsDouble());
      switch (Type.unicode()) {
      case 'e': Text = DecimalToText(D, ffExponent, Precision < 0 ? 15 : std::clamp(Precision, 1, 18), 3, Settings); break;
      case 'f': Text = DecimalToText(D, ffFixed, 18, Precision < 0 ? 2 : Precision, Settings); break;
      case 'g': Text = DecimalToText(D, ffGeneral, Precision < 0 ? 15 : std::clamp(Precision, 1, 18), 3, Settings); break;
      case 'n': Text = DecimalToText(D, ffNumber, 18, Precision < 0 ? 2 : Precision, Settings); break;
      default:
        Text = DecimalToText(D, ffCurrency, 18, Precision < 0 ? Settings.CurrencyDecimals : Precision, Settings);
        break;
      }
      break;
    }
    case 's': {
      if (!VarIsStr(A))
        RaiseFormatError(Fmt);
      Text = A.AsString();
      // For text the precision is a greatest length: "%.3s" of "abcdef" gives abc.
      if (Precision >= 0 && Precision < Text.size())
        Text.truncate(Precision);
      break;
    }
    default:
      RaiseFormatError(Fmt);
    }
    // Width only pads and never cuts; the spaces go to the left unless a minus was given.
    if (Text.size() < Width) {
      const String Pad(Width - Text.size(), QLatin1Char(' '));
      Text = Left ? Text + Pad : Pad + Text;
    }
    R += Text;
  }
  return R;
}

// ---- Files and folders ------------------------------------------------------

String GetCurrentDir()
{
  return QDir::currentPath();
}

String IncludeTrailingPathDelimiter(const String& Folder)
{
  // An empty folder stays empty: adding a slash would turn it into the root.
  if (Folder.isEmpty() || Folder.endsWith(QLatin1Char('/')))
    return Folder;
  return Folder + QLatin1Char('/');
}

bool FileExists(const String& FileName)
{
  return QFileInfo(FileName).isFile();
}

bool PathExists(const String& Path)
{
  return QFileInfo::exists(Path);
}

String ExtractFilePath(const String& FileName)
{
  const qsizetype Slash = FileName.lastIndexOf(QChar('/'));
  // The slash stays, so path and name put together give FileName back, and a bare name has an
  // empty path.
  return Slash < 0 ? String() : FileName.left(Slash + 1);
}

String ExtractFileName(const String& FileName) { return FileName.mid(FileName.lastIndexOf(QChar('/')) + 1); }

String ExtractFileExt(const String& FileName)
{
  const String Name = ExtractFileName(FileName);
  // Looks in the name alone, so a dot in a folder, as in "a.b/c", is not taken for an extension.
  // The dot belongs to the result, and ".profile" is all extension.
  const qsizetype Dot = Name.lastIndexOf(QChar('.'));
  return Dot < 0 ? String() : Name.mid(Dot);
}

String ChangeFileExt(const String& FileName, const String& Extension)
{
  return FileName.left(FileName.size() - ExtractFileExt(FileName).size()) + Extension;
}

// Made absolute from the current folder and cleaned of "." and ".." by text alone, without
// following links; the file need not exist.
String ExpandFileName(const String& FileName) { return QDir::cleanPath(QFileInfo(FileName).absoluteFilePath()); }

bool ForceDirectories(const String& Dir) { return !Dir.isEmpty() && QDir().mkpath(Dir); }

String ExtractRelativePath(const String& BaseName, const String& DestName)
{
  // BaseName is a file, and the way starts from its folder, "." when it has none: from a/b.html to
  // c/d.png gives ../c/d.png.
  return QDir(ExpandFileName(ExtractFilePath(BaseName).isEmpty() ? String(QStringLiteral(".")) : ExtractFilePath(BaseName)))
    .relativeFilePath(ExpandFileName(DestName));
}

// Encodes a slash too, so it suits one segment of an address, not a whole path.
String URLEncodeSegment(const String& S) { return QString::fromLatin1(QUrl::toPercentEncoding(S)); }

QStringList FindFileNames(const String& Folder, const String& Mask)
{
  return QDir(Folder).entryList({Mask}, QDir::Files, QDir::Name | QDir::IgnoreCase);
}

// ---- Languages --------------------------------------------------------------

static QLocale::Language LanguageOfCode(const String& LanguageCode)
{
  // Only three-letter codes go on to the lookup, so "ru" is refused, while "rus" and "RUS" are
  // both found.
  if (LanguageCode.size() != 3)
    return QLocale::AnyLanguage;
  return QLocale::codeToLanguage(LanguageCode.toLower(), QLocale::ISO639Part2);
}

String LocaleLanguageCode(const String& LocaleName)
{
  const QLocale::Language L = QLocale(LocaleName).language();
  // QLocale turns a name it does not know into the C locale, so that case also ends here with an
  // empty text.
  if (L == QLocale::C || L == QLocale::AnyLanguage)
    return String();
  // The terminological code, so German gives DEU and not GER; LanguageOfCode accepts both.
  return QLocale::languageToCode(L, QLocale::ISO639Part2T).toUpper();
}

String NativeLanguageName(const String& LanguageCode)
{
  const QLocale::Language L = LanguageOfCode(LanguageCode);
  return L == QLocale::AnyLanguage ? String() : QLocale(L).nativeLanguageName();
}

bool IsLanguageCode(const String& LanguageCode)
{
  return LanguageOfCode(LanguageCode) != QLocale::AnyLanguage;
}

void OutputDebugString(const String& Text)
{
  qDebug().noquote() << Text;
}

bool LocaleUsesMetricSystem() { return QLocale().measurementSystem() != QLocale::ImperialUSSystem; }
