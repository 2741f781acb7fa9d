// FilterExprParser.cpp: the scanner the filter languages share, LIKE, and
// the compiler of filter and aggregate expressions into expression code.
#include "platform/data/FilterExprParser.h"

#include <QRegularExpression>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string_view>
#include <vector>

// ---------------------------------------------------------------------------
// LIKE

static inline bool SameChar(QChar A, QChar B, bool CaseInsensitive)
{
  // Compares one UTF-16 unit with one unit, so a letter whose upper case takes two letters does
  // not equal that pair.
  return A == B || (CaseInsensitive && A.toUpper() == B.toUpper());
}

// Folds with the same QChar::toUpper as SameChar, so the plain forms and the general matcher agree
// on which characters are equal.
static inline char16_t UpperOf(char16_t C)
{
  return QChar(C).toUpper().unicode();
}

// "[x]" of one character stands for x itself, so typed text can carry the
// wildcard characters; any other "[" is an ordinary character.
TFilterLikePattern::TFilterLikePattern(QStringView P, bool AsteriskAnyRun, bool PlainForms)
{
  FTokens.reserve(std::size_t(P.size()));
  for (qsizetype I = 0; I < P.size(); ++I) {
    const char16_t C = P[I].unicode();
    // The closing bracket must stand exactly two units on: "[%]" is a literal "%" and "[]]" a
    // literal "]", while "[ab]" is four ordinary characters and not a set.
    if (C == u'[' && I + 2 < P.size() && P[I + 2] == u']') {
      FTokens.push_back({TToken::Char, P[I + 1].unicode()});
      // The loop's own step passes the third unit.
      I += 2;
    } else if (C == u'%' || (AsteriskAnyRun && C == u'*')) {
      FTokens.push_back({TToken::Any, C});
    } else if (C == u'_') {
      FTokens.push_back({TToken::One, C});
    } else {
      FTokens.push_back({TToken::Char, C});
    }
  }
  // Returning here leaves the literals empty and FForm at its initial value.
  if (!PlainForms)
    return;
  // Any runs only at the ends, characters between them: a plain form.
  std::size_t Lead = 0, Trail = FTokens.size();
  // "%ab%" makes four tokens; Lead stops at 1 and Trail at 3, which leaves "ab" as the literal. A
  // pattern of runs alone ends with Lead equal to Trail.
  while (Lead < Trail && FTokens[Lead].Kind == TToken::Any)
    ++Lead;
  while (Trail > Lead && FTokens[Trail - 1].Kind == TToken::Any)
    --Trail;
  for (std::size_t I = Lead; I < Trail; ++I)
    if (FTokens[I].Kind != TToken::Char)
      return;
  // Both spellings are kept because the case option comes with the Matches call, after the pattern
  // is built.
  for (std::size_t I = Lead; I < Trail; ++I) {
    FLiteral.push_back(FTokens[I].C);
    FUpperLiteral.push_back(UpperOf(FTokens[I].C));
  }
  // For "%" alone Lead reaches the end, so AnyBefore alone is true: a Suffix with an empty
  // literal, which holds for any text. An empty pattern is Equal and holds for the empty text
  // alone.
  const bool AnyBefore = Lead > 0, AnyAfter = Trail < FTokens.size();
  FForm = AnyBefore && AnyAfter ? TForm::Contains
          : AnyBefore           ? TForm::Suffix
          : AnyAfter            ? TForm::Prefix
                                : TForm::Equal;
}

// Greedy with one back-track point: the last "any run" seen takes one more
// character each time the rest fails.
template <class TText>
bool TFilterLikePattern::MatchesText(TText S, bool CaseInsensitive) const
{
  const TToken* P = FTokens.data();
  const qsizetype PSize = qsizetype(FTokens.size());
  // StarP is the token of the last run, or -1, and StarS the text position from which the tokens
  // after it are tried. For "a%bc" on "abbc" the run is token 1 and StarS is 1; "c" fails against
  // the second "b", StarS moves to 2, and "bc" then matches to the end.
  qsizetype Si = 0, Pi = 0, StarP = -1, StarS = 0;
  while (Si < S.size()) {
    // The run is tested before the characters because its token also carries its character:
    // compared as text, "%" would match a "%" alone.
    if (Pi < PSize && P[Pi].Kind == TToken::Any) {
      StarP = Pi++;
      StarS = Si;
    } else if (Pi < PSize && (P[Pi].Kind == TToken::One || SameChar(QChar(P[Pi].C), QChar(S[Si]), CaseInsensitive))) {
      ++Pi;
      ++Si;
    } else if (StarP >= 0) {
      // Widening the last run is enough: an earlier run already stopped at the first place where
      // its tokens held, and moving it on could only leave less text for the rest.
      Pi = StarP + 1;
      Si = ++StarS;
    } else {
      return false;
    }
  }
  // The text is used up, so the tokens left must be runs, which may be empty: "ab%" holds for
  // "ab".
  while (Pi < PSize && P[Pi].Kind == TToken::Any)
    ++Pi;
  return Pi == PSize;
}

namespace {

// A text of one byte a character over a page, read as characters by the
// general matcher.
struct TPagedText {
  // Borrowed from the caller for the length of one match.
  const unsigned char* Bytes;
  qsizetype Size;
  // The first character of the page, which byte 0x80 stands for.
  char16_t Base;
  qsizetype size() const { return Size; }
  QChar operator[](qsizetype I) const
  {
    const unsigned char B = Bytes[I];
    // Bytes below 0x80 are ASCII on any page, the others count from Base: with Base 0x0400, byte
    // 0x90 is U+0410.
    return QChar(B < 0x80 ? char16_t(B) : char16_t(Base + (B - 0x80)));
  }
};

}  // namespace

// Whether a text of N units holds the literal of M units as the form asks;
// Same(I, K) compares the text's unit I with the literal's unit K.
template <class TSame>
bool TFilterLikePattern::FormHolds(TForm Form, qsizetype N, qsizetype M, TSame Same)
{
  // A literal longer than the text must be ruled out first, or the start N - M of a Suffix would
  // be negative.
  if (M > N || (Form == TForm::Equal && M != N))
    return false;
  // Compares the whole literal at one place. An empty literal holds at once, which is what makes
  // "%" match the empty text.
  auto At = [&](qsizetype Start) {
    for (qsizetype K = 0; K < M; ++K)
      if (!Same(Start + K, K))
        return false;
    return true;
  };
  switch (Form) {
  case TForm::Suffix: return At(N - M);
  case TForm::Contains:
    for (qsizetype Start = 0; Start + M <= N; ++Start)
      if (At(Start))
        return true;
    return false;
  default: return At(0);   // equal or prefix
  }
}

bool TFilterLikePattern::MatchesWide(QStringView S, bool CaseInsensitive) const
{
  const char16_t* T = S.utf16();
  const qsizetype N = S.size(), M = qsizetype(FLiteral.size());
  if (!CaseInsensitive) {
    // An exact search can be left to the library. With case ignored the units have to be folded as
    // they are compared, so that path goes through FormHolds.
    if (FForm == TForm::Contains)
      return std::u16string_view(T, std::size_t(N)).find(FLiteral) != std::u16string_view::npos;
    return FormHolds(FForm, N, M, [&](qsizetype I, qsizetype K) { return T[I] == FLiteral[K]; });
  }
  // The plain comparison comes first and spares the folding of units that are already equal.
  return FormHolds(FForm, N, M, [&](qsizetype I, qsizetype K) {
    return T[I] == FLiteral[K] || UpperOf(T[I]) == FUpperLiteral[K];
  });
}

// Case by case the same as SameChar: two characters are the same when their
// upper cases are. Within a page, the bytes of one upper case fold to the
// first of them, and a literal character to the byte its upper case folds to.
const TFilterLikePattern::TPageForm& TFilterLikePattern::PageForm(unsigned Page, bool CaseInsensitive) const
{
  // A form depends on nothing but the page and the case option, so it is built once for such a
  // pair and kept for later texts.
  auto Is = [&](const TPageForm& F) { return F.Page == Page && F.CaseInsensitive == CaseInsensitive; };
  for (std::size_t I = 0; I < FPageForms.size(); ++I)
    if (Is(FPageForms[I])) {
      // Matches looks here first for the next text. The cache changes inside const calls, so one
      // pattern must not be matched from two threads at once.
      FLastPageForm = I;
      return FPageForms[I];
    }
  TPageForm F;
  F.Page = Page;
  F.CaseInsensitive = CaseInsensitive;
  // A page is 128 characters wide: page 8 starts at 0x0400.
  const char16_t Base = char16_t(Page << 7);
  if (!CaseInsensitive) {
    // Translates the literal into the bytes of the page, so that matching compares bytes without
    // widening the text.
    for (const char16_t C : FLiteral) {
      if (C < 0x80)
        F.Bytes.push_back(char(C));
      else if (unsigned(C >> 7) == Page)
        F.Bytes.push_back(char(0x80 | (C & 0x7F)));
      else {
        // A character of another page cannot occur in a text of this one, so Matches can answer
        // false without looking at the text.
        F.Possible = false;
        break;
      }
    }
  } else {
    // The upper case of the character each byte stands for; two bytes are the same letter when
    // these agree.
    std::array<char16_t, 256> Upper;
    for (unsigned B = 0; B < 256; ++B)
      Upper[B] = UpperOf(B < 0x80 ? char16_t(B) : char16_t(Base + (B - 0x80)));
    for (unsigned B = 0; B < 256; ++B) {
      // The lowest byte with the same upper case is the common key: "A" (0x41) and "a" (0x61) both
      // fold to 0x41. A byte serves as the key because the upper case itself may lie on another
      // page and have no byte here.
      unsigned First = B;
      for (unsigned E = 0; E < B; ++E)
        if (Upper[E] == Upper[B]) {
          First = E;
          break;
        }
      F.Fold[B] = static_cast<unsigned char>(First);
    }
    for (const char16_t C : FUpperLiteral) {
      // Searches the upper cases, not the characters: on page 1 the literal U+0178 is found at
      // byte 0xFF, whose upper case it is. The first hit is the same byte that Fold chose, so the
      // two tables agree.
      const auto Found = std::find(Upper.begin(), Upper.end(), C);
      if (Found == Upper.end()) {
        F.Possible = false;
        break;
      }
      F.Bytes.push_back(char(Found - Upper.begin()));   // the first byte of that upper case
    }
  }
  // Adding a form may move the others, so a reference returned earlier should not be kept across
  // calls.
  FPageForms.push_back(std::move(F));
  FLastPageForm = FPageForms.size() - 1;
  return FPageForms.back();
}

bool TFilterLikePattern::Matches(QStringView Text, bool CaseInsensitive) const
{
  // The plain forms read FLiteral, which stays empty for a General pattern; that one has to walk
  // its tokens.
  if (FForm != TForm::General)
    return MatchesWide(Text, CaseInsensitive);
  return MatchesText(Text, CaseInsensitive);
}

bool TFilterLikePattern::Matches(QLatin1StringView Text, bool CaseInsensitive) const
{
  // Latin-1 is page 1: 1 << 7 is 0x80, so byte 0xE9 stands for U+00E9, its own value.
  return Matches(QByteArrayView(Text.data(), Text.size()), 1, CaseInsensitive);
}

bool TFilterLikePattern::Matches(QByteArrayView Text, unsigned Page, bool CaseInsensitive) const
{
  // Page << 7 has to fit 16 bits: 511 << 7 is 0xFF80, the start of the last page.
  Q_ASSERT_X(Page < 512, "TFilterLikePattern::Matches", "a page beyond the 16-bit characters");
  const auto* T = reinterpret_cast<const unsigned char*>(Text.data());
  const qsizetype N = Text.size();
  if (FForm == TForm::General)
    return MatchesText(TPagedText{T, N, char16_t(Page << 7)}, CaseInsensitive);
  // Texts of one page usually follow one another: the last form is tried first.
  const bool Last = FLastPageForm < FPageForms.size() && FPageForms[FLastPageForm].Page == Page &&
                    FPageForms[FLastPageForm].CaseInsensitive == CaseInsensitive;
  const TPageForm& F = Last ? FPageForms[FLastPageForm] : PageForm(Page, CaseInsensitive);
  if (!F.Possible)
    return false;
  const auto* L = reinterpret_cast<const unsigned char*>(F.Bytes.data());
  const qsizetype M = qsizetype(F.Bytes.size());
  if (!CaseInsensitive) {
    // A short text is scanned in place: cheaper than a call to the library's search.
    if (FForm == TForm::Contains && N > 64)
      return std::string_view(Text.data(), std::size_t(N)).find(F.Bytes) != std::string_view::npos;
    return FormHolds(FForm, N, M, [&](qsizetype I, qsizetype K) { return T[I] == L[K]; });
  }
  // The literal's bytes are folded already, so the table is applied to the text's byte alone.
  return FormHolds(FForm, N, M, [&](qsizetype I, qsizetype K) { return F.Fold[T[I]] == L[K]; });
}

bool FilterLikeMatch(QStringView S, QStringView Pattern, bool CaseInsensitive, bool AsteriskAnyRun)
{
  // Parses the pattern anew on each call; to match many texts, keep one TFilterLikePattern.
  return TFilterLikePattern(Pattern, AsteriskAnyRun).Matches(S, CaseInsensitive);
}

QString FilterLikeEscape(QStringView Text, QStringView Specials)
{
  QString R;
  R.reserve(Text.size());
  for (const QChar C : Text) {
    // "[" is wrapped whatever Specials holds, since left bare it could form a "[x]" with the
    // characters after it. With Specials "%_" the text "5%[" becomes "5[%][[]".
    if (C == u'[' || Specials.contains(C))
      R += u'[' + QString(C) + u']';
    else
      R += C;
  }
  return R;
}

QString FilterBracketName(QStringView Name)
{
  QString R = Name.toString();
  // The counterpart of ReadName: "a]b" is written "[a]]b]" and read back as "a]b".
  R.replace(QLatin1String("]"), QLatin1String("]]"));
  return u'[' + R + u']';
}

bool FilterServerWordNumber(QStringView T, double& Value)
{
  // Value is set only when the answer is true: "-inf" gives minus infinity, "+Infinity" plus
  // infinity. T is compared as it stands, so blanks around the word make it fail.
  const bool Negative = T.startsWith(u'-');
  if (Negative || T.startsWith(u'+')) {
    T = T.mid(1);
    if (T.compare(u"NaN", Qt::CaseInsensitive) == 0)
      return false;   // a sign before NaN is no number
  }
  if (T.compare(u"NaN", Qt::CaseInsensitive) == 0) {
    Value = std::numeric_limits<double>::quiet_NaN();
    return true;
  }
  if (T.compare(u"Infinity", Qt::CaseInsensitive) == 0 || T.compare(u"inf", Qt::CaseInsensitive) == 0) {
    Value = Negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    return true;
  }
  return false;
}

// ---------------------------------------------------------------------------
// Scanner

void TFilterScanner::SkipBlanks()
{
  // The scanner's state is the one cursor P. The At, Read, Take and Keyword methods skip blanks
  // first, so P may move even when a test answers false.
  while (P < S.size() && S[P].isSpace())
    ++P;
}

bool TFilterScanner::AtEnd()
{
  SkipBlanks();
  return P >= S.size();
}

bool TFilterScanner::Keyword(const char* Word)
{
  SkipBlanks();
  const QLatin1String W(Word);
  // On a mismatch P has passed blanks at most, so callers can try one word after another.
  if (P + W.size() > S.size() || QStringView(S).mid(P, W.size()).compare(W, Qt::CaseInsensitive) != 0)
    return false;
  const qsizetype End = P + W.size();
  // Takes whole words: "or" is not cut from "order", nor "in" from "in_stock".
  if (End < S.size() && (S[End].isLetterOrNumber() || S[End] == u'_'))
    return false;
  P = End;
  return true;
}

bool TFilterScanner::Take(const char* Token)
{
  SkipBlanks();
  const QLatin1String T(Token);
  // A mere prefix test with no boundary, so a caller with several tokens must try the longer
  // first: "<" would also take the start of "<=".
  if (!QStringView(S).mid(P).startsWith(T))
    return false;
  P += T.size();
  return true;
}

bool TFilterScanner::AtNameStart()
{
  SkipBlanks();
  // A bare name cannot start with a digit; such a name has to be written in brackets.
  return P < S.size() && (S[P] == u'[' || S[P].isLetter() || S[P] == u'_');
}

QString TFilterScanner::ReadName()
{
  SkipBlanks();
  if (P < S.size() && S[P] == u'[') {
    // "]]" inside the brackets is one "]" of the name.
    QString Name;
    for (++P;; ++P) {
      // Fail has to throw here, since the next line reads S[P].
      if (P >= S.size())
        Fail(QStringLiteral("нет закрывающей \"]\""));
      if (S[P] != u']') {
        Name += S[P];
        continue;
      }
      if (P + 1 < S.size() && S[P + 1] == u']') {
        Name += u']';
        ++P;
        continue;
      }
      ++P;
      return Name;
    }
  }
  const qsizetype Start = P;
  // A dot is part of a bare name, so "t.id" is read as one name. Blanks and other signs need the
  // brackets.
  while (P < S.size() && (S[P].isLetterOrNumber() || S[P] == u'_' || S[P] == u'.'))
    ++P;
  if (P == Start)
    Fail(QStringLiteral("ожидалось имя поля"));
  return S.mid(Start, P - Start);
}

bool TFilterScanner::AtText()
{
  SkipBlanks();
  return P < S.size() && (S[P] == u'\'' || S[P] == u'"');
}

QString TFilterScanner::ReadText()
{
  SkipBlanks();
  // Call after AtText has answered true: S[P] is read without an end check. The quote that opens
  // also closes, so "it's" in double quotes needs no doubling, while in single quotes it is
  // written 'it''s'.
  const QChar C = S[P];
  QString T;
  ++P;
  for (;;) {
    if (P >= S.size())
      Fail(QStringLiteral("текст не закрыт кавычкой"));
    if (S[P] == C) {
      if (P + 1 < S.size() && S[P + 1] == C) {
        T += C;
        P += 2;
        continue;
      }
      ++P;
      return T;
    }
    T += S[P++];
  }
}

bool TFilterScanner::AtDate()
{
  SkipBlanks();
  return P < S.size() && S[P] == u'#';
}

QStringView WithoutCharPadding(QStringView Text)
{
  // Drops spaces at the end, not tabs or other blanks. The result is a view into the caller's text
  // and must not outlive it.
  qsizetype Length = Text.size();
  while (Length > 0 && Text[Length - 1] == u' ')
    --Length;
  return Text.left(Length);
}

bool LocateTextMatches(String Text, String Key, TLocateOptions Options, bool FixedChar)
{
  // Both texts are parameters by value, so folding them does not touch the caller's.
  if (Options.Contains(loCaseInsensitive)) {
    Text = AnsiUpperCase(Text);
    Key = AnsiUpperCase(Key);
  }
  // For a padded column the key loses its trailing spaces and Text is expected without its own:
  // the key "ab  " finds "ab". Other columns compare the key as given.
  const bool Whole = FixedChar ? Text == WithoutCharPadding(Key) : Text == Key;
  // Padded, the text starts with its key when the key is its head or the
  // text with some of its blanks: the second is the whole match.
  return Whole || (Options.Contains(loPartialKey) && Text.startsWith(Key));
}

QDateTime FilterTextToDateTime(const QString& Text, double* SubMSecs)
{
  QString T = Text.trimmed();
  if (SubMSecs)
    *SubMSecs = 0;
  // Past milliseconds the fraction is read here: a date-time holds none.
  static const QRegularExpression Fraction(QStringLiteral(R"((:\d\d[.,]\d{3})(\d+)$)"));
  // Matches after the seconds at the end of the text: "10:20:30.1234567" gives ":30.123" and the
  // rest "4567". With three decimals or fewer nothing is cut.
  if (const QRegularExpressionMatch M = Fraction.match(T); M.hasMatch()) {
    const QString Rest = M.captured(2);
    // The rest as a part of a millisecond, rounded to microseconds: "4567" gives 456.7, then 457,
    // then 0.457. A short rest is padded first, so "5" counts as "5000" and gives 0.5.
    if (SubMSecs)
      *SubMSecs = std::round(QStringView(Rest).left(4).toString().leftJustified(4, u'0').toDouble() / 10) / 1000;
    T.truncate(M.capturedEnd(1));
  }
  QDateTime D = QDateTime::fromString(T, Qt::ISODate);
  if (!D.isValid()) {
    // The first form that fits wins. With points the day comes first, with slashes the month:
    // "03.04.2024" is 3 April, "03/04/2024" is 4 March. When none fits the result stays invalid,
    // which callers must test.
    for (const char* F : {"dd.MM.yyyy", "dd.MM.yyyy HH:mm:ss", "dd.MM.yyyy HH:mm:ss.zzz", "dd.MM.yyyy HH:mm:ss,zzz",
                          "dd.MM.yyyy HH:mm", "MM/dd/yyyy", "yyyy-MM-dd", "yyyy-MM-dd HH:mm:ss,zzz"}) {
      D = QDateTime::fromString(T, QLatin1String(F));
      if (D.isValid())
        break;
    }
  }
  // Rounded up to a whole millisecond, the fraction carries into it.
  if (SubMSecs && *SubMSecs >= 1 && D.isValid()) {
    // A rest of "9996" rounds to 1.0: the date gains a millisecond and SubMSecs falls back to 0,
    // which keeps it below 1.
    D = D.addMSecs(1);
    *SubMSecs -= 1;
  }
  return D;
}

double FilterDateTimeValue(const QDateTime& D, double SubMSecs)
{
  // Day 0 is 30 December 1899, as in a TDateTime.
  const double Days = double(D.date().toJulianDay() - 2415019);
  const double Time = (D.time().msecsSinceStartOfDay() + SubMSecs) / double(MSecsPerDay);
  // Before day 0 the time is subtracted, so the fraction's size remains the time of day: day -1 at
  // 06:00 is -1.25, not -0.75.
  return Days < 0 ? Days - Time : Days + Time;
}

std::int64_t FilterDateTimeMicroseconds(double Value)
{
  constexpr double MicrosPerDay = 86400e6;
  // Undoes the sign rule of FilterDateTimeValue: the whole part is the day, the size of the
  // remainder the time. -1.25 gives -86400000000 + 21600000000 = -64800000000.
  const double Days = std::trunc(Value);
  return std::int64_t(Days) * std::int64_t(MicrosPerDay) + std::llround(std::fabs(Value - Days) * MicrosPerDay);
}

QDateTime TFilterScanner::ReadDate(double* SubMSecs)
{
  SkipBlanks();
  // Call after AtDate has answered true: P stands on the opening "#", so the search starts one
  // further on.
  const qsizetype End = S.indexOf(u'#', P + 1);
  if (End < 0)
    Fail(QStringLiteral("дата не закрыта знаком \"#\""));
  const QString T = S.mid(P + 1, End - P - 1).trimmed();
  const QDateTime D = FilterTextToDateTime(T, SubMSecs);
  // P still stands on the opening "#" here, so the message gives the place of the literal; it
  // moves past the closing one after the date is accepted.
  if (!D.isValid())
    Fail(QStringLiteral("\"%1\" не дата").arg(T));
  P = End + 1;
  return D;
}

bool TFilterScanner::AtNumber()
{
  SkipBlanks();
  // ".5" starts a number, a lone "." does not. A sign is not looked at: ParseSigned deals with it.
  return P < S.size() && (S[P].isDigit() || (S[P] == u'.' && P + 1 < S.size() && S[P + 1].isDigit()));
}

QString TFilterScanner::ReadNumber(bool AllowSign)
{
  SkipBlanks();
  const qsizetype Start = P;
  if (AllowSign && P < S.size() && (S[P] == u'-' || S[P] == u'+'))
    ++P;
  // Collects loosely: "1.2.3" comes back whole and is left for the conversion to refuse. A sign
  // goes on with the number right after an "e" alone, so "1e-5" is one number while "1-5" stops
  // after "1".
  while (P < S.size() && (S[P].isDigit() || S[P] == u'.' || S[P] == u'e' || S[P] == u'E' ||
                          ((S[P] == u'-' || S[P] == u'+') && P > Start && (S[P - 1] == u'e' || S[P - 1] == u'E'))))
    ++P;
  return S.mid(Start, P - Start);
}

// ---------------------------------------------------------------------------
// Code writer

static void PutU16(QByteArray& B, int At, int V) { qToLittleEndian<quint16>(quint16(V), B.data() + At); }
// Both writers put the low byte first on any machine, and overwrite bytes that must already exist.
static void PutU32(QByteArray& B, int At, std::uint32_t V) { qToLittleEndian<quint32>(V, B.data() + At); }

TExprCodeWriter::TExprCodeWriter() = default;

int TExprCodeWriter::AddNode(std::uint32_t NodeClass, std::uint32_t Operator, int Operands)
{
  // Nodes are named by their offset, not by a pointer, because FNodes may move as it grows.
  const int At = int(FNodes.size());
  // Four bytes of class, four of operator and two for each operand: a constant with three takes
  // 14. Operands stay zero until SetOperand fills them, which EmitList relies on.
  FNodes.append(8 + 2 * Operands, '\0');
  PutU32(FNodes, At, NodeClass);
  PutU32(FNodes, At + 4, Operator);
  ++FNodeCount;
  return At;
}

void TExprCodeWriter::SetOperand(int Node, int Index, int Value)
{
  PutU16(FNodes, Node + 8 + 2 * Index, Value);
}

int TExprCodeWriter::AddLiteral(const QByteArray& Bytes)
{
  const int At = int(FLiterals.size());
  // The start has to fit a 16-bit operand; the bytes themselves may run past that. The offset
  // counts from the start of the literals, not of the code.
  if (At > 0xFFFF)
    throw EFilterExprError(QStringLiteral("Выражение слишком длинное."));
  FLiterals.append(Bytes);
  return At;
}

int TExprCodeWriter::AddName(const QString& Name)
{
  QByteArray B = Name.toUtf8();
  // The operand holds an offset and no length, so the zero is what ends the name.
  B.append('\0');
  return AddLiteral(B);
}

int TExprCodeWriter::AddConst(std::uint16_t StorageCode, const QByteArray& Value)
{
  // A text's size counts its closing zero.
  const QByteArray Bytes = StorageCode == scString ? Value + QByteArray(1, '\0') : Value;
  // The size goes into a 16-bit operand and would be cut there.
  if (Bytes.size() > 0xFFFF)
    throw EFilterExprError(QStringLiteral("Выражение слишком длинное."));
  const int Node = AddNode(enConst, coCONST, 3);
  SetOperand(Node, 0, StorageCode);
  SetOperand(Node, 1, int(Bytes.size()));
  SetOperand(Node, 2, AddLiteral(Bytes));
  return Node;
}

TExprData TExprCodeWriter::Finish() const
{
  const qsizetype LiteralStart = 10 + FNodes.size();
  // SetOperand stores node offsets in 16 bits without a test. Throwing here discards the code in
  // which they would have been cut.
  if (LiteralStart > 0xFFFF || FNodeCount > 0xFFFF)
    throw EFilterExprError(QStringLiteral("Выражение слишком длинное."));
  // The ten bytes of header hold 1 at offset 0, the total size at 2, the node count at 6 and the
  // start of the literals at 8. With 24 bytes of nodes the literals start at 34.
  QByteArray Code(10, '\0');
  PutU16(Code, 0, 1);
  PutU32(Code, 2, std::uint32_t(LiteralStart + FLiterals.size()));
  PutU16(Code, 6, FNodeCount);
  PutU16(Code, 8, int(LiteralStart));
  Code += FNodes;
  Code += FLiterals;
  return Code;
}

QByteArray EncodeBcd(const QString& Decimal)
{
  // Precision, sign and places, then 32 bytes of digits, two to a byte,
  // the most significant first.
  QString T = Decimal.trimmed();
  bool Neg = false;
  if (!T.isEmpty() && (T[0] == u'-' || T[0] == u'+')) {
    Neg = T[0] == u'-';
    T.remove(0, 1);
  }
  const qsizetype Dot = T.indexOf(u'.');
  const QString IntPart = Dot < 0 ? T : T.left(Dot);
  const QString FracPart = Dot < 0 ? QString() : T.mid(Dot + 1);
  QString Digits = IntPart + FracPart;
  qsizetype Lead = 0;
  // Leaves the last whole digit even if it is a zero: "007.50" becomes the digits "750" with two
  // places, "0.5" becomes "05" with one.
  while (Lead < IntPart.size() - 1 && Digits[Lead] == u'0')
    ++Lead;
  Digits.remove(0, Lead);
  if (Digits.isEmpty())
    Digits = QStringLiteral("0");
  // 64 digits fill the 32 bytes. The places share a byte with the sign and are read back through
  // six bits, hence 63.
  if (Digits.size() > 64 || FracPart.size() > 63)
    throw EFilterExprError(QStringLiteral("В числе %1 слишком много цифр.").arg(Decimal));
  QByteArray B(34, '\0');
  // "-12.5" is written as 3, 0x81, 0x12, 0x50 and zeros after that.
  B[0] = char(Digits.size());
  B[1] = char((Neg ? 0x80 : 0) | int(FracPart.size()));
  for (qsizetype I = 0; I < Digits.size(); ++I) {
    // Takes the character for a digit without a test, so the text must be a plain decimal;
    // SetNumber keeps texts with an exponent away from here.
    const int D = Digits[I].unicode() - u'0';
    char& Byte = B[2 + I / 2];
    Byte = char(I % 2 == 0 ? (D << 4) : (quint8(Byte) | D));
  }
  return B;
}

QByteArray EncodeWideText(const QString& Text)
{
  const qsizetype Bytes = Text.size() * 2;
  // Leaves room for the two bytes of the count, so that the whole value stays within the size
  // AddConst accepts.
  if (Bytes > 0xFFFF - 2)
    throw EFilterExprError(QStringLiteral("Текст в выражении слишком длинный."));
  // The count in front is in bytes, not characters: "ab" is 4, 0 and then four bytes of text, six
  // in all.
  QByteArray B(2 + Bytes, '\0');
  PutU16(B, 0, int(Bytes));
  for (qsizetype I = 0; I < Text.size(); ++I)
    PutU16(B, 2 + int(I) * 2, Text[I].unicode());
  return B;
}

// ---------------------------------------------------------------------------
// Functions

const TExprFunctionInfo* FindExprFunction(const String& Name)
{
  // After the name and its code come the fewest and the most arguments and whether it is an
  // aggregate. The 0 of COUNT serves COUNT(*); with an argument list ParseCall asks exactly one
  // argument of an aggregate.
  static constexpr TExprFunctionInfo Functions[] = {
    {"SUBSTRING", efSubstring, 2, 3, false}, {"UPPER", efUpper, 1, 1, false}, {"LOWER", efLower, 1, 1, false},
    {"TRIM", efTrim, 1, 2, false}, {"TRIMLEFT", efTrimLeft, 1, 2, false}, {"TRIMRIGHT", efTrimRight, 1, 2, false},
    {"YEAR", efYear, 1, 1, false}, {"MONTH", efMonth, 1, 1, false}, {"DAY", efDay, 1, 1, false},
    {"HOUR", efHour, 1, 1, false}, {"MINUTE", efMinute, 1, 1, false}, {"SECOND", efSecond, 1, 1, false},
    {"GETDATE", efGetDate, 0, 0, false}, {"DATE", efDate, 1, 1, false}, {"TIME", efTime, 1, 1, false},
    {"SUM", efSum, 1, 1, true}, {"MIN", efMin, 1, 1, true}, {"MAX", efMax, 1, 1, true},
    {"AVG", efAvg, 1, 1, true}, {"COUNT", efCount, 0, 1, true},
  };
  // CompareText ignores case, so "Sum" finds SUM. The answer points into the static table and need
  // not be freed.
  for (const TExprFunctionInfo& F : Functions)
    if (CompareText(Name, String::fromLatin1(F.Name)) == 0)
      return &F;
  return nullptr;
}

// ---------------------------------------------------------------------------
// Parser

namespace {

// Kept apart from the storage code because TypeConstant decides by it: a quoted '5' is Text until
// the field beside it makes it a number.
enum class TLit { None, Text, Number, Date, Null, Bool };

// One struct serves all node classes, each using its own part of the fields. The tree is built in
// full before any code is written, because a constant may be encoded anew once the operand beside
// it is known. Args owns the operands, so a tree goes with its root.
struct TExpr {
  TExprNodeClass Class = enConst;
  std::uint32_t Op = coCONST;
  // field
  QString Name;
  TFilterExprField Field;
  // constant, and what it was written as
  std::uint16_t Code = scNull;
  // The encoded bytes that go into the literals, in the form Code names.
  QByteArray Value;
  TLit Lit = TLit::None;
  // The text stays beside Value so that TypeConstant can encode the constant again for another
  // type.
  QString Text;
  QDateTime Date;
  // compare with options
  bool IgnoreCase = false;
  // How many leading characters have to agree: 2 for 'ab*'. Used by enCompare nodes.
  int Partial = 0;
  // operands, function arguments or the list of in
  std::vector<std::unique_ptr<TExpr>> Args;
};
using PExpr = std::unique_ptr<TExpr>;

QByteArray Bytes32(std::int32_t V)
{
  QByteArray B(4, '\0');
  qToLittleEndian<qint32>(V, B.data());
  return B;
}

QByteArray Bytes64(std::int64_t V)
{
  QByteArray B(8, '\0');
  qToLittleEndian<qint64>(V, B.data());
  return B;
}

QByteArray BytesDouble(double V)
{
  std::int64_t Bits;
  // Copies the bits; a cast would convert the number to an integer.
  std::memcpy(&Bits, &V, sizeof Bits);
  return Bytes64(Bits);
}

// Compiles by recursive descent with one method for each level of precedence, from ParseOr down to
// ParsePrimary, which goes back to ParseOr inside brackets. So "a = 1 or b = 2 and c = 3" groups
// as a = 1 or (b = 2 and c = 3). The methods share the scanner's cursor P and return parts of a
// TExpr tree; Relation and the IN branch retype its constants by the field beside them, and Emit
// writes the finished tree out. An error ends the compilation by an exception.
class TCompiler : public TFilterScanner {
public:
  TCompiler(const QString& Text, TFilterExprFieldResolver Fields, TFilterOptions FilterOptions,
            TParserOptions ParserOptions, const TFieldMap& FieldMap)
      : TFilterScanner(Text), FFields(std::move(Fields)), FFilterOptions(FilterOptions),
        FParserOptions(ParserOptions), FFieldMap(FieldMap)
  {
  }

  TExprData Compile()
  {
    PExpr Root = ParseOr();
    // Text left over means that the grammar stopped early, as at the second name of "a b"; without
    // this test the rest would be dropped unnoticed.
    if (!AtEnd())
      Fail(QStringLiteral("лишнее \"%1\"").arg(S.mid(P, 10)));
    TExprCodeWriter W;
    Emit(W, *Root);
    return W.Finish();
  }

private:
  [[noreturn]] void Fail(const QString& What) const override
  {
    // The position counts from one. Callers that have read past the culprit set P back to it
    // before they fail.
    throw EFilterExprError(QStringLiteral("Ошибка в выражении \"%1\": %2 (позиция %3)")
                               .arg(ArgText(S), ArgText(What), ArgText(P + 1)));
  }

  // Holds one level of nesting for the length of a scope. Brackets, repeated NOT and repeated
  // signs all recurse through ParseNot or ParseSigned, so deep input ends in a message rather than
  // in an exhausted stack. A bracket costs two levels, one in each method, so 99 plain nested
  // brackets still pass.
  struct TDepth {
    TCompiler& C;
    explicit TDepth(TCompiler& AC) : C(AC)
    {
      if (++C.FDepth > 200)
        C.Fail(QStringLiteral("слишком глубокая вложенность"));
    }
    ~TDepth() { --C.FDepth; }
  };

  static PExpr Node(TExprNodeClass Class, std::uint32_t Op)
  {
    auto N = std::make_unique<TExpr>();
    N->Class = Class;
    N->Op = Op;
    return N;
  }

  static PExpr Binary(std::uint32_t Op, PExpr L, PExpr R)
  {
    PExpr N = Node(enBinary, Op);
    N->Args.push_back(std::move(L));
    N->Args.push_back(std::move(R));
    return N;
  }

  static PExpr Unary(std::uint32_t Op, PExpr A)
  {
    PExpr N = Node(enUnary, Op);
    N->Args.push_back(std::move(A));
    return N;
  }

  PExpr ParseOr()
  {
    PExpr L = ParseAnd();
    // A loop, not a recursion: "a or b or c" groups from the left and costs no nesting depth.
    while (Keyword("or"))
      L = Binary(coOR, std::move(L), ParseAnd());
    return L;
  }

  PExpr ParseAnd()
  {
    PExpr L = ParseNot();
    while (Keyword("and"))
      L = Binary(coAND, std::move(L), ParseNot());
    return L;
  }

  PExpr ParseNot()
  {
    TDepth D(*this);
    // NOT binds more loosely than a comparison: "not a = 1" negates the whole of a = 1.
    if (Keyword("not"))
      return Unary(coNOT, ParseNot());
    return ParseComparison();
  }

  PExpr ParseComparison()
  {
    PExpr L = ParseAdditive();
    struct TRel {
      const char* Token;
      std::uint32_t Op;
    };
    // Two-character tokens come first because Take tests a prefix: with "<" ahead, "<=" would be
    // read as "<" and fail at "=".
    static constexpr TRel Rels[] = {{"<>", coNE}, {"!=", coNE}, {"<=", coLE}, {">=", coGE},
                                    {"=", coEQ},  {"<", coLT},  {">", coGT}};
    // One relation at most is read: in "a < b < c" the second "<" is left over, and Compile
    // refuses it.
    for (const TRel& R : Rels)
      if (Take(R.Token))
        return Relation(R.Op, std::move(L), ParseAdditive());
    if (Keyword("is")) {
      const bool Negated = Keyword("not");
      if (!Keyword("null"))
        Fail(QStringLiteral("после IS ожидалось NULL"));
      return Unary(Negated ? coNOTBLANK : coISBLANK, std::move(L));
    }
    // A NOT here belongs to NOT LIKE or NOT IN; a leading one was taken by ParseNot. The position
    // is kept so that a wrong word after it is reported at the NOT.
    const qsizetype Before = P;
    const bool Negated = Keyword("not");
    if (Keyword("like")) {
      // The pattern does not go through TypeConstant, so it stays a text even beside a date or
      // number field.
      PExpr N = Binary(coLIKE, std::move(L), ParseAdditive());
      return Negated ? Unary(coNOT, std::move(N)) : std::move(N);
    }
    if (Keyword("in")) {
      PExpr N = Node(enBinary, coIN);
      if (!Take("("))
        Fail(QStringLiteral("после IN ожидалась \"(\""));
      // The tested value is Args[0] and the list starts at Args[1]; the typing below and Emit both
      // count on that.
      N->Args.push_back(std::move(L));
      do
        N->Args.push_back(ParseAdditive());
      while (Take(","));
      if (!Take(")"))
        Fail(QStringLiteral("нет закрывающей \")\""));
      for (std::size_t I = 1; I < N->Args.size(); ++I)
        TypeConstant(*N->Args[0], *N->Args[I]);
      return Negated ? Unary(coNOT, std::move(N)) : std::move(N);
    }
    if (Negated) {
      P = Before;
      Fail(QStringLiteral("после NOT ожидалось LIKE или IN"));
    }
    return L;
  }

  PExpr Relation(std::uint32_t Op, PExpr L, PExpr R)
  {
    // Tried both ways round, so '01.01.2024' <= [d_date] is typed like its mirror image. It has to
    // come before the test for "*": beside a char(n) field 'ab*  ' loses its padding first and
    // then ends in "*".
    TypeConstant(*L, *R);
    TypeConstant(*R, *L);
    // 'ab*' compares by its start unless partial comparison is off.
    if ((Op == coEQ || Op == coNE) && !FFilterOptions.Contains(foNoPartialCompare) && R->Lit == TLit::Text &&
        R->Text.size() > 1 && R->Text.endsWith(u'*')) {
      // 'ab*' becomes the text "ab" with Partial 2. A lone '*' is too short for this and is
      // compared as itself, and a "*" on the left side is not looked at.
      PExpr N = Node(enCompare, Op);
      // A Binary node has no operand for the case option, so it is written out for this partial
      // comparison alone.
      N->IgnoreCase = FFilterOptions.Contains(foCaseInsensitive);
      N->Partial = int(R->Text.size() - 1);
      SetText(*R, R->Text.left(R->Text.size() - 1));
      N->Args.push_back(std::move(L));
      N->Args.push_back(std::move(R));
      return N;
    }
    return Binary(Op, std::move(L), std::move(R));
  }

  // A quoted value compared with a date or number field is that kind of
  // value: [d_date] >= '01.01.2024' compares dates, not texts.
  void TypeConstant(const TExpr& Field, TExpr& C)
  {
    // Beside anything but a bare field a constant keeps the type it was written with: in [n] + 1 =
    // '5' the '5' stays a text.
    if (Field.Class != enField)
      return;
    const TFieldType T = Field.Field.DataType;
    double Special = 0;
    if (C.Lit != TLit::Text) {
      // a number as written: typed below
    } else if (T == ftFixedChar || T == ftFixedWideChar) {
      // A char(n) value compares without the spaces that pad it, and so
      // does a text beside it.
      SetText(C, WithoutCharPadding(C.Text).toString());
    } else if (IsDateTimeFieldType(T)) {
      double SubMSecs = 0;
      const QDateTime D = FilterTextToDateTime(C.Text, &SubMSecs);
      if (!D.isValid())
        Fail(QStringLiteral("\"%1\" не дата").arg(C.Text));
      // The map turns the field's type into the storage code, so one text is written as a date, a
      // time or a date-time to suit the field.
      SetDate(C, D, FFieldMap[std::size_t(T)], SubMSecs);
    } else if (IsNumericFieldType(T)) {
      // A decimal comma is accepted within quotes: '1,5' is 1.5, while '1,234.5' turns into
      // "1.234.5" and is refused. NaN and Infinity pass for float and decimal fields; for an
      // integer field SetNumber turns them down as not finite.
      const QString Number = QString(C.Text).replace(u',', u'.').trimmed();
      if ((IsFloatFieldType(T) || IsDecimalFieldType(T)) && FilterServerWordNumber(Number, Special))
        SetDouble(C, Number, Special);
      else if (!SetNumber(C, Number))
        Fail(QStringLiteral("\"%1\" не число").arg(C.Text));
    }
    // Beside a decimal or an integer column the server reads
    // "1.0000000000000001e-30" or "9.223372036854776e18" as that exact
    // decimal, not as the nearest double.
    if (C.Lit == TLit::Number && (IsDecimalFieldType(T) || IsIntegerFieldType(T)) && C.Code == scFloat) {
      // "1e3" beside an integer field becomes the decimal 1000. An empty answer, as for NaN or a
      // number with too many digits, leaves the double in place.
      const QString Plain = PlainDecimal(C.Text);
      if (!Plain.isEmpty()) {
        C.Code = scFMTBcd;
        C.Value = EncodeBcd(Plain);
      }
    }
    // The server reads a number beside a float column as a float: every
    // text of one double finds the same rows.
    if (C.Lit == TLit::Number && IsFloatFieldType(T) && C.Code != scFloat) {
      bool Ok = false;
      // A 5 beside a float field was stored as an integer and is now encoded as a double.
      const double D = C.Text.toDouble(&Ok);
      if (Ok)
        SetDouble(C, C.Text, D);
    }
  }

  static bool IsFloatFieldType(TFieldType T) { return T == ftFloat || T == ftSingle || T == ftExtended; }
  static bool IsDecimalFieldType(TFieldType T) { return T == ftBCD || T == ftFMTBcd || T == ftCurrency; }
  static bool IsIntegerFieldType(TFieldType T)
  {
    return T == ftSmallint || T == ftInteger || T == ftWord || T == ftLargeint || T == ftAutoInc || T == ftShortint ||
           T == ftByte || T == ftLongWord;
  }

  // "-1.5e-3" as "-0.0015"; empty when it has no such form within the
  // decimals' digits.
  static QString PlainDecimal(const QString& Text)
  {
    static const QRegularExpression Form(QStringLiteral("^([-+]?)(\\d*)(?:\\.(\\d*))?(?:[eE]([-+]?\\d{1,4}))?$"));
    const QRegularExpressionMatch M = Form.match(Text);
    // The pattern lets both digit groups be empty, so "." and "e5" match it and have to be turned
    // down here.
    if (!M.hasMatch() || (M.captured(2).isEmpty() && M.captured(3).isEmpty()))
      return QString();
    QString Digits = M.captured(2) + M.captured(3);
    // For "-1.5e-3" Digits is "15" and Point is 1 - 3 = -2. Two zeros go in front, Point becomes
    // 0, the whole part is empty and turns into "0", and the result is "-0.0015".
    qsizetype Point = M.captured(2).size() + M.captured(4).toInt();   // digits before the point
    if (Point < 0) {
      Digits.prepend(QString(-Point, u'0'));
      Point = 0;
    }
    // A positive exponent may reach past the digits: "9.22e4" has "922" and Point 5, so two zeros
    // follow and give 92200.
    if (Point > Digits.size())
      Digits.append(QString(Point - Digits.size(), u'0'));
    QString Int = Digits.left(Point), Frac = Digits.mid(Point);
    while (Int.size() > 1 && Int.startsWith(u'0'))
      Int.remove(0, 1);
    while (Frac.endsWith(u'0'))
      Frac.chop(1);
    if (Int.isEmpty())
      Int = QStringLiteral("0");
    // Stays within the 64 digits and 63 places EncodeBcd accepts, so that encoding the result does
    // not throw.
    if (Int.size() + Frac.size() > 63 || Frac.size() > 63)
      return QString();
    return M.captured(1) + Int + (Frac.isEmpty() ? QString() : u'.' + Frac);
  }

  static void SetDouble(TExpr& C, const QString& Text, double D)
  {
    C.Lit = TLit::Number;
    C.Text = Text;
    C.Code = scFloat;
    C.Value = BytesDouble(D);
  }

  PExpr ParseAdditive()
  {
    PExpr L = ParseTerm();
    // Looping groups from the left: 5 - 2 - 1 is (5 - 2) - 1, which is 2 and not 4.
    for (;;) {
      if (Take("+"))
        L = Binary(coADD, std::move(L), ParseTerm());
      else if (Take("-"))
        L = Binary(coSUB, std::move(L), ParseTerm());
      else
        return L;
    }
  }

  PExpr ParseTerm()
  {
    PExpr L = ParseSigned();
    for (;;) {
      if (Take("*"))
        L = Binary(coMUL, std::move(L), ParseSigned());
      else if (Take("/"))
        L = Binary(coDIV, std::move(L), ParseSigned());
      else
        return L;
    }
  }

  // A minus before a number belongs to the number; before anything else it
  // subtracts from zero.
  PExpr ParseSigned()
  {
    TDepth D(*this);
    if (Take("-")) {
      // The sign goes into the constant so that TypeConstant can still retype a -5 beside a field;
      // a subtraction node is no constant and would be passed over.
      if (AtNumber())
        return NumberConst(QLatin1Char('-') + ReadNumber(false));
      PExpr Zero = std::make_unique<TExpr>();
      SetNumber(*Zero, QStringLiteral("0"));
      return Binary(coSUB, std::move(Zero), ParseSigned());
    }
    if (Take("+"))
      return ParseSigned();
    return ParsePrimary();
  }

  PExpr ParsePrimary()
  {
    if (AtEnd())
      Fail(QStringLiteral("ожидалось значение"));
    if (Take("(")) {
      // Brackets leave no node of their own: the shape of the tree carries the grouping.
      PExpr N = ParseOr();
      if (!Take(")"))
        Fail(QStringLiteral("нет закрывающей \")\""));
      return N;
    }
    auto C = std::make_unique<TExpr>();
    if (AtText()) {
      SetText(*C, ReadText());
      return C;
    }
    if (AtDate()) {
      double SubMSecs = 0;
      const QDateTime D = ReadDate(&SubMSecs);
      // #01.01.2024# is a plain date and #01.01.2024 10:00# a date-time. TypeConstant leaves
      // either as it is, since it converts quoted texts and numbers.
      SetDate(*C, D, D.time().msecsSinceStartOfDay() == 0 && SubMSecs == 0 ? scDate : scDateTime, SubMSecs);
      return C;
    }
    if (AtNumber())
      return NumberConst(ReadNumber(false));
    // These words are tried before names, so a field called Null or True can be reached as [Null]
    // or [True] but not bare.
    if (Keyword("null")) {
      C->Lit = TLit::Null;
      C->Code = scNull;
      return C;
    }
    for (const bool B : {true, false}) {
      if (Keyword(B ? "true" : "false")) {
        C->Lit = TLit::Bool;
        C->Code = scBoolean;
        C->Value = QByteArray(1, char(B ? 1 : 0)) + QByteArray(1, '\0');
        return C;
      }
    }
    if (!AtNameStart())
      Fail(QStringLiteral("ожидалось значение"));
    // Noted before ReadName drops the brackets: "[Sum]" names a field even when "(" follows it.
    const bool Bracketed = S[P] == u'[';
    // AtNameStart has skipped the blanks, so this is the first character of the name, and errors
    // found later can point to it.
    const qsizetype NameAt = P;
    const QString Name = ReadName();
    if (!Bracketed && Take("("))
      return ParseCall(Name, NameAt);
    return FieldRef(Name, NameAt);
  }

  PExpr NumberConst(const QString& Text)
  {
    auto C = std::make_unique<TExpr>();
    if (!SetNumber(*C, Text))
      Fail(QStringLiteral("\"%1\" не число").arg(Text));
    return C;
  }

  PExpr FieldRef(const QString& Name, qsizetype NameAt)
  {
    TFilterExprField F;
    // A missing resolver counts as one that knows no fields.
    if (!FFields || !FFields(Name, F)) {
      P = NameAt;
      Fail(QStringLiteral("нет поля \"%1\"").arg(Name));
    }
    // In an aggregate expression a field must stand inside an aggregate function: "Sum(a) + 1"
    // passes, "Sum(a) + b" is refused at b.
    if (FParserOptions.Contains(poAggregate) && FAggregateDepth == 0) {
      P = NameAt;
      Fail(QStringLiteral("поле \"%1\" вне агрегатной функции").arg(Name));
    }
    PExpr N = Node(enField, coFIELD);
    N->Name = Name;
    N->Field = F;
    return N;
  }

  PExpr ParseCall(const QString& Name, qsizetype NameAt)
  {
    const TExprFunctionInfo* Info = FindExprFunction(Name);
    if (!Info) {
      P = NameAt;
      Fail(QStringLiteral("нет функции %1").arg(Name));
    }
    if (Info->Aggregate) {
      if (!FParserOptions.Contains(poAggregate)) {
        P = NameAt;
        Fail(QStringLiteral("агрегатная функция %1 здесь недопустима").arg(Name));
      }
      if (FAggregateDepth > 0) {
        P = NameAt;
        Fail(QStringLiteral("агрегатная функция %1 внутри другой агрегатной").arg(Name));
      }
    }
    PExpr N = Node(enFunc, coFUNC);
    N->Name = Name;
    // COUNT(*) keeps Args empty and returns before the count of arguments is checked, which would
    // refuse it.
    const bool CountAll = Info->Func == efCount && Take("*");
    if (CountAll) {
      if (!Take(")"))
        Fail(QStringLiteral("нет закрывающей \")\""));
      return N;
    }
    // Raised while the arguments are read, which lets FieldRef accept fields and makes a second
    // aggregate inside fail. An error in between leaves it raised, but ends the compilation as
    // well.
    if (Info->Aggregate)
      ++FAggregateDepth;
    // A ")" at once is an empty list, as in GETDATE().
    if (!Take(")")) {
      do
        N->Args.push_back(ParseOr());
      while (Take(","));
      if (!Take(")"))
        Fail(QStringLiteral("нет закрывающей \")\""));
    }
    if (Info->Aggregate)
      --FAggregateDepth;
    const int Count = int(N->Args.size());
    // An aggregate needs exactly one argument here, so COUNT() is refused although its minimum in
    // the table is 0.
    if (Count < Info->MinArgs || Count > Info->MaxArgs || (Info->Aggregate && Count != 1)) {
      P = NameAt;
      Fail(QStringLiteral("неверное число аргументов функции %1").arg(Name));
    }
    return N;
  }

  // Constants

  static void SetText(TExpr& C, const QString& Text)
  {
    // Sets the kind, the text, the code and the bytes together, so that calling it again on a
    // constant, as TypeConstant and Relation do, leaves nothing of the old value.
    C.Lit = TLit::Text;
    C.Text = Text;
    C.Code = scWideText;
    C.Value = EncodeWideText(Text);
  }

  static void SetDate(TExpr& C, const QDateTime& D, std::uint16_t Code, double SubMSecs = 0)
  {
    C.Lit = TLit::Date;
    C.Date = D;
    // Taken at midnight, so the time of day cannot disturb the day number before day 0. DateDelta
    // moves the count from 1899 to year 1.
    const std::int64_t Day = std::int64_t(std::floor(FilterDateTimeValue(QDateTime(D.date(), QTime(0, 0))))) + DateDelta;
    const int MSec = D.time().msecsSinceStartOfDay();
    switch (Code) {
    case scDate:
      C.Code = scDate;
      C.Value = Bytes32(std::int32_t(Day));
      break;
    case scTime:
      C.Code = scTime;
      // A time drops the date and holds the milliseconds since midnight.
      C.Value = Bytes32(MSec);
      break;
    default:
      C.Code = scDateTime;
      // Whole milliseconds, then the part of one a literal's microseconds
      // give: a double of milliseconds since year 1 keeps no microseconds.
      C.Value = BytesDouble(double(Day) * MSecsPerDay + MSec);
      // The second double is added only when there are microseconds, so the size of the constant,
      // 8 or 16 bytes, tells whether it is present.
      if (SubMSecs != 0)
        C.Value += BytesDouble(SubMSecs);
      break;
    }
  }

  // Integers as 32 or 64 bits, decimals that fit a currency exactly as BCD,
  // wider ones than a double holds as exact decimals, anything else as a
  // double.
  static bool SetNumber(TExpr& C, const QString& Text)
  {
    bool Ok = false;
    // Checks the form for all branches below. A false answer leaves C as it was, and a number too
    // large for a double is refused.
    const double D = Text.toDouble(&Ok);
    if (Text.isEmpty() || !Ok || !std::isfinite(D))
      return false;
    C.Lit = TLit::Number;
    C.Text = Text;
    const bool Exponent = Text.contains(u'e', Qt::CaseInsensitive);
    if (!Exponent && !Text.contains(u'.')) {
      // 5 becomes scInteger and 3000000000 scLargeint. Digits that overflow 64 bits leave Ok false
      // and fall through to the decimal test below.
      const qlonglong I = Text.toLongLong(&Ok);
      if (Ok && I >= std::numeric_limits<std::int32_t>::min() && I <= std::numeric_limits<std::int32_t>::max()) {
        C.Code = scInteger;
        C.Value = Bytes32(std::int32_t(I));
        return true;
      }
      if (Ok) {
        C.Code = scLargeint;
        C.Value = Bytes64(I);
        return true;
      }
    } else if (!Exponent && Text.size() - Text.indexOf(u'.') - 1 <= 4 && Text.size() < 60) {
      // Reached with at most four decimals; the bound on the length keeps EncodeBcd from throwing.
      // Raw is not used: the call asks whether the number fits a currency.
      const QByteArray Bcd = EncodeBcd(Text);
      Int64 Raw = 0;
      if (BcdToCurrencyRaw(Bcd, Raw)) {
        C.Code = scBCD;
        C.Value = Bcd;
        return true;
      }
    }
    // Past the decimals' 64 digits a number can still name a float.
    const qsizetype Digits = std::count_if(Text.begin(), Text.end(), [](QChar Ch) { return Ch.isDigit(); });
    // The first byte is the count of digits after leading zeros are gone. Past 15 a double may not
    // hold them, so they stay decimal: "0.12345" goes on to the double, a number of 20 digits does
    // not. The count below 64 is tested first because EncodeBcd throws on longer texts.
    if (!Exponent && Digits < 64 && quint8(EncodeBcd(Text)[0]) > 15) {
      C.Code = scFMTBcd;
      C.Value = EncodeBcd(Text);
      return true;
    }
    C.Code = scFloat;
    C.Value = BytesDouble(D);
    return true;
  }

  // Code

  int Emit(TExprCodeWriter& W, const TExpr& N)
  {
    // A node is added before its operands, so the root lies at offset 0 and a parent ahead of its
    // children. The slots are filled through the offset At, which stays right while the children
    // make FNodes grow.
    switch (N.Class) {
    case enField: {
      const int At = W.AddNode(enField, coFIELD, 2);
      W.SetOperand(At, 0, N.Field.FieldNo);
      W.SetOperand(At, 1, W.AddName(N.Name));
      return At;
    }
    case enConst:
      return W.AddConst(N.Code, N.Value);
    case enUnary: {
      const int At = W.AddNode(enUnary, N.Op, 1);
      W.SetOperand(At, 0, Emit(W, *N.Args[0]));
      return At;
    }
    case enCompare: {
      const int At = W.AddNode(enCompare, N.Op, 4);
      W.SetOperand(At, 0, N.IgnoreCase ? 1 : 0);
      W.SetOperand(At, 1, N.Partial);
      W.SetOperand(At, 2, Emit(W, *N.Args[0]));
      W.SetOperand(At, 3, Emit(W, *N.Args[1]));
      return At;
    }
    case enFunc: {
      const int At = W.AddNode(enFunc, coFUNC, 2);
      // A function is written by its name, not by the code in the table.
      W.SetOperand(At, 0, W.AddName(N.Name));
      W.SetOperand(At, 1, EmitList(W, N, 0));
      return At;
    }
    default: {
      const int At = W.AddNode(enBinary, N.Op, 2);
      W.SetOperand(At, 0, Emit(W, *N.Args[0]));
      // IN has a list as its right operand, taken from Args[1] on; the other operators have a
      // single value.
      W.SetOperand(At, 1, N.Op == coIN ? EmitList(W, N, 1) : Emit(W, *N.Args[1]));
      return At;
    }
    }
  }

  // The argument list from Args[From] on; 0 when empty.
  int EmitList(TExprCodeWriter& W, const TExpr& N, std::size_t From)
  {
    // Elements form a chain: operand 0 is the value, operand 1 the offset of the next element. The
    // last keeps the zero from AddNode, and 0 can mark the end because offset 0 belongs to the
    // root, which is not a list element.
    int First = 0, Prev = -1;
    for (std::size_t I = From; I < N.Args.size(); ++I) {
      const int At = W.AddNode(enListElem, coLISTELEM, 2);
      if (Prev < 0)
        First = At;
      else
        W.SetOperand(Prev, 1, At);
      W.SetOperand(At, 0, Emit(W, *N.Args[I]));
      Prev = At;
    }
    return First;
  }

  TFilterExprFieldResolver FFields;
  TFilterOptions FFilterOptions;
  TParserOptions FParserOptions;
  // Held by reference: the map must outlive the compiler, as it does where TFilterExprParser uses
  // a temporary one.
  const TFieldMap& FFieldMap;
  // Levels of nesting now open, counted by TDepth.
  int FDepth = 0;
  // Above zero while the arguments of an aggregate function are read.
  int FAggregateDepth = 0;
};

}  // namespace

TFilterExprParser::TFilterExprParser(TFilterExprFieldResolver Fields, const String& Text,
                                     TFilterOptions FilterOptions, TParserOptions ParserOptions,
                                     const TFieldMap& FieldMap)
{
  // A blank text is no error: FData stays as it was created.
  if (Text.trimmed().isEmpty())
    return;
  FData = TCompiler(Text, std::move(Fields), FilterOptions, ParserOptions, FieldMap).Compile();
}

TFilterExprParser::TFilterExprParser(TDataSet* DataSet, const String& Text, TFilterOptions FilterOptions,
                                     TParserOptions ParserOptions, const TFieldMap& FieldMap)
    : TFilterExprParser(
          [DataSet](const String& Name, TFilterExprField& Field) {
            // Without a data set no name resolves, so an expression that names a field fails while
            // one of constants still compiles.
            if (!DataSet)
              return false;
            TFieldDefs* Defs = DataSet->FieldDefs();
            const Integer I = Defs->IndexOf(Name);
            if (I < 0)
              return false;
            // Field numbers count from one: the first definition, index 0, gets 1.
            Field.FieldNo = I + 1;
            Field.DataType = Defs->Items(I)->DataType();
            return true;
          },
          Text, FilterOptions, ParserOptions, FieldMap)
{
}

// ---------------------------------------------------------------------------
// BCD

bool BcdToCurrencyRaw(const QByteArray& Bcd, Int64& Raw)
{
  // Reads the layout EncodeBcd writes. Raw is set only on success, so after a false answer it
  // still holds what the caller put there.
  if (Bcd.size() < 2)
    return false;
  const int Precision = quint8(Bcd[0]);
  const int Places = quint8(Bcd[1]) & 0x3F;
  const bool Neg = (quint8(Bcd[1]) & 0x80) != 0;
  // Makes sure of the bytes before a digit is read: a precision of 5 takes 2 + 3 bytes.
  if (Precision > 64 || Places > Precision || Bcd.size() < 2 + (Precision + 1) / 2)
    return false;
  // Magnitude in units of 1/10000, exact: the bound is the 64-bit range
  // itself, one more on the negative side.
  const unsigned __int128 Limit = Neg ? (unsigned __int128)(std::numeric_limits<std::int64_t>::max()) + 1
                                      : (unsigned __int128)(std::numeric_limits<std::int64_t>::max());
  // 128 bits hold ten times the limit and one digit more, so the tests below see an overflow
  // before anything can wrap.
  unsigned __int128 Value = 0;
  int RoundDigit = -1;
  // For -1.23456 the precision is 6 and the places 5, so Kept is 5: the digits 12345 make Value,
  // the 6 becomes RoundDigit, and Raw ends as -12346, which is -1.2346.
  const int Kept = Precision - Places + std::min(Places, 4);   // digits down to 1/10000
  for (int I = 0; I < Precision; ++I) {
    const quint8 Byte = quint8(Bcd[2 + I / 2]);
    const int D = I % 2 == 0 ? Byte >> 4 : Byte & 0x0F;
    // Applies to the digits past Kept as well, so a damaged value is refused even where its digits
    // would be dropped.
    if (D > 9)
      return false;
    if (I < Kept) {
      Value = Value * 10 + unsigned(D);
      if (Value > Limit)
        return false;
    } else if (I == Kept) {
      RoundDigit = D;
    }
  }
  // Scales up when there are fewer than four places: 12.5 arrives as 125 with one place and is
  // multiplied by ten three times, giving 125000.
  for (int I = Places; I < 4; ++I) {
    Value *= 10;
    if (Value > Limit)
      return false;
  }
  if (RoundDigit >= 5) {   // half away from zero
    ++Value;
    // Rounding up can step over the bound by one, so it is tested again.
    if (Value > Limit)
      return false;
  }
  // Negated in 128 bits because the largest negative magnitude has no positive counterpart in an
  // Int64.
  Raw = Neg ? Int64(-(__int128)Value) : Int64(Value);
  return true;
}
