// FormText.cpp: the text form of component streams ("object Name: TClass …
// end"), its conversion to and from the binary form, and form resources.
#include "platform/rtl/Classes.h"

#include "platform/rtl/Contnrs.h"
#include "platform/rtl/ScopeExit.h"

#include <QLocale>

#include <cmath>
#include <cstring>
#include <mutex>

namespace {

// Caps recursion in both directions and in the search of stored values, since a nested object,
// list or collection costs further C++ calls. Text with a 201st open level is refused with an
// error instead of running the stack down.
constexpr int MaxTextNesting = 200;
constexpr int LineLength = 64;   // characters of a string before it is split with +

// ---------------------------------------------------------------------------
// Text to binary.

enum class TTok { Eof, Symbol, String, Integer, Float, Char };

// Splits the text into tokens with one token of lookahead: the constructor reads the first, and
// Next() replaces the current one. Str(), Int(), Float() and Char() have meaning just for the
// matching Token(); after another kind of token they still hold an older value.
class TTextParser {
public:
  explicit TTextParser(const String& Text) : FText(Text) { Next(); }

  TTok Token() const { return FToken; }
  int Line() const { return FTokenLine; }
  QChar Char() const { return FChar; }
  const String& Str() const { return FStr; }
  Int64 Int() const { return FInt; }
  double Float() const { return FFloat; }
  QChar FloatType() const { return FFloatType; }

  bool IsChar(char C) const { return FToken == TTok::Char && FChar == QLatin1Char(C); }
  // Matches without regard to case, so "END" closes an object as "end" does. A quoted 'end' is a
  // String token and does not match.
  bool IsSymbol(const char* S) const
  {
    return FToken == TTok::Symbol && FStr.compare(QLatin1String(S), Qt::CaseInsensitive) == 0;
  }

  // Names the line where the current token starts, not where scanning stopped. A bad digit deep
  // inside a binary block is therefore reported on the line of its opening brace.
  [[noreturn]] void Error(const String& Message) const
  {
    throw EReadError(QStringLiteral("%1 on line %2").arg(ArgText(Message), ArgText(FTokenLine)));
  }
  void CheckChar(char C) const
  {
    if (!IsChar(C))
      Error(QStringLiteral("'%1' expected").arg(QLatin1Char(C)));
  }
  void CheckSymbol() const
  {
    if (FToken != TTok::Symbol)
      Error(QStringLiteral("Identifier expected"));
  }

  // Reads hexadecimal digits up to the closing brace (the brace is left as
  // the current token).
  QByteArray ReadHex()
  {
    // Must be called while the opening brace is the current token, as scanning starts right behind
    // it. The digits are read as raw characters because Next() would cut a run such as 0A1F into a
    // number and an identifier.
    QByteArray Out;
    // Holds the high digit of an unfinished byte, or -1 between bytes. For "4F" it becomes 4, then
    // the byte (4 << 4) | 15 = 0x4F is appended. Blanks and line breaks may fall anywhere, even
    // between the two digits.
    int Half = -1;
    FPos = FTokenEnd;
    for (;;) {
      if (FPos >= FText.size())
        Error(QStringLiteral("'}' expected"));
      const QChar C = FText[FPos];
      if (C == QLatin1Char('}'))
        break;
      ++FPos;
      if (C == QLatin1Char('\n')) {
        ++FLine;
        continue;
      }
      if (C.isSpace())
        continue;
      const int D = HexDigit(C);
      if (D < 0)
        Error(QStringLiteral("Invalid binary value"));
      if (Half < 0) {
        Half = D;
      } else {
        Out.append(char((Half << 4) | D));
        Half = -1;
      }
    }
    // An odd number of digits leaves half a byte over, which is an error rather than a byte padded
    // with zero.
    if (Half >= 0)
      Error(QStringLiteral("Invalid binary value"));
    Next();
    return Out;
  }

  void Next()
  {
    SkipBlanks();
    // Taken after the blanks are skipped, so that the line is the token's own and not that of the
    // token before it.
    FTokenLine = FLine;
    if (FPos >= FText.size()) {
      FToken = TTok::Eof;
      FTokenEnd = FPos;
      return;
    }
    const QChar C = FText[FPos];
    if (IsIdentStart(C)) {
      const qsizetype Start = FPos;
      while (FPos < FText.size() && IsIdentChar(FText[FPos]))
        ++FPos;
      FStr = FText.mid(Start, FPos - Start);
      FToken = TTok::Symbol;
    } else if (C == QLatin1Char('\'') || C == QLatin1Char('#')) {
      ReadString();
    } else if (C == QLatin1Char('$')) {
      ++FPos;
      const qsizetype Start = FPos;
      std::uint64_t V = 0;
      // Sixteen digits fill 64 bits, and a seventeenth is refused even if the first ones are
      // zeros. The bits are taken over unchanged, so $FFFFFFFFFFFFFFFF becomes -1.
      while (FPos < FText.size() && HexDigit(FText[FPos]) >= 0) {
        if (FPos - Start >= 16)
          Error(QStringLiteral("Number too large"));
        V = (V << 4) | std::uint64_t(HexDigit(FText[FPos]));
        ++FPos;
      }
      if (FPos == Start)
        Error(QStringLiteral("Invalid number"));
      FInt = Int64(V);
      // A sign starts a number just when an ASCII digit follows directly. The plus in 'a' + 'b'
      // thus stays a Char token, which ConvertValue needs to join strings.
      FToken = TTok::Integer;
    } else if (C.isDigit() || ((C == QLatin1Char('-') || C == QLatin1Char('+')) && FPos + 1 < FText.size() &&
                               FText[FPos + 1].unicode() < 128 && FText[FPos + 1].isDigit())) {
      ReadNumber();
    } else {
      FChar = C;
      ++FPos;
      FToken = TTok::Char;
    }
    FTokenEnd = FPos;
  }

private:
  // Identifiers are limited to ASCII letters, digits and the underscore; other letters become Char
  // tokens and fail where a name is expected.
  static bool IsIdentStart(QChar C)
  {
    return C == QLatin1Char('_') || (C.unicode() < 128 && C.isLetter());
  }
  static bool IsIdentChar(QChar C) { return IsIdentStart(C) || (C.unicode() < 128 && C.isDigit()); }
  static int HexDigit(QChar C)
  {
    const char16_t U = C.unicode();
    if (U >= '0' && U <= '9')
      return U - '0';
    if (U >= 'a' && U <= 'f')
      return U - 'a' + 10;
    if (U >= 'A' && U <= 'F')
      return U - 'A' + 10;
    return -1;
  }

  // Lines are counted at the line feed alone, so a CR LF pair counts once. A byte order mark is
  // passed over like a blank.
  void SkipBlanks()
  {
    while (FPos < FText.size()) {
      const QChar C = FText[FPos];
      if (C == QLatin1Char('\n'))
        ++FLine;
      else if (!(C == QLatin1Char(' ') || C == QLatin1Char('\t') || C == QLatin1Char('\r') ||
                 C == QChar(0xFEFF)))
        return;
      ++FPos;
    }
  }

  // 'quoted' parts and #nnn character codes, joined without blanks.
  void ReadString()
  {
    // Gathers adjoining parts into one token: 'a'#13#10'b' gives four characters. A blank between
    // parts ends the token, which is why two strings in a list can stand side by side as separate
    // values.
    FStr.clear();
    for (;;) {
      if (FPos >= FText.size())
        break;
      const QChar C = FText[FPos];
      if (C == QLatin1Char('\'')) {
        ++FPos;
        for (;;) {
          // A string may not run over the end of its line. Longer ones are written as several
          // strings joined with a plus, and a forgotten quote is reported at once instead of
          // swallowing the following lines.
          if (FPos >= FText.size() || FText[FPos] == QLatin1Char('\n') || FText[FPos] == QLatin1Char('\r'))
            Error(QStringLiteral("Unterminated string"));
          const QChar Q = FText[FPos++];
          if (Q == QLatin1Char('\'')) {
            // Two quotes in a row stand for one quote inside the string, so 'It''s' gives It's. A
            // single one ends the quoted part.
            if (FPos < FText.size() && FText[FPos] == QLatin1Char('\'')) {
              FStr += Q;
              ++FPos;
              continue;
            }
            break;
          }
          FStr += Q;
        }
      } else if (C == QLatin1Char('#')) {
        ++FPos;
        std::uint32_t Code = 0;
        const qsizetype Start = FPos;
        if (FPos < FText.size() && FText[FPos] == QLatin1Char('$')) {
          ++FPos;
          // The test on Code stops the loop as soon as the value passes 0xFFFF, so a long run of
          // digits cannot overflow the 32 bits; the check after the loops then refuses it.
          while (FPos < FText.size() && HexDigit(FText[FPos]) >= 0 && Code <= 0xFFFF)
            Code = (Code << 4) | std::uint32_t(HexDigit(FText[FPos++]));
        } else {
          while (FPos < FText.size() && FText[FPos].unicode() < 128 && FText[FPos].isDigit() && Code <= 0xFFFF)
            Code = Code * 10 + std::uint32_t(FText[FPos++].digitValue());
        }
        if (FPos == Start || Code > 0xFFFF)
          Error(QStringLiteral("Invalid character code"));
        // A code is one UTF-16 unit. A character beyond 0xFFFF is therefore written as its two
        // surrogates, one code after the other.
        FStr += QChar(char16_t(Code));
      } else {
        break;
      }
    }
    FToken = TTok::String;
  }

  // Marks off the number's characters first and converts them at the end. A decimal point, an
  // exponent or a type letter makes it a Float; plain digits stay an Integer, which keeps all 64
  // bits exact.
  void ReadNumber()
  {
    const qsizetype Start = FPos;
    if (FText[FPos] == QLatin1Char('-') || FText[FPos] == QLatin1Char('+'))
      ++FPos;
    auto Digits = [&] {
      while (FPos < FText.size() && FText[FPos].unicode() < 128 && FText[FPos].isDigit())
        ++FPos;
    };
    Digits();
    bool IsFloat = false;
    if (FPos < FText.size() && FText[FPos] == QLatin1Char('.')) {
      IsFloat = true;
      ++FPos;
      Digits();
    }
    if (FPos < FText.size() && (FText[FPos] == QLatin1Char('e') || FText[FPos] == QLatin1Char('E'))) {
      // The letter e belongs to the number just when digits follow it, with or without a sign.
      // Otherwise the position goes back, so that "12end" reads as the number 12 and the symbol
      // end.
      const qsizetype Save = FPos;
      ++FPos;
      if (FPos < FText.size() && (FText[FPos] == QLatin1Char('-') || FText[FPos] == QLatin1Char('+')))
        ++FPos;
      if (FPos < FText.size() && FText[FPos].unicode() < 128 && FText[FPos].isDigit()) {
        IsFloat = true;
        Digits();
      } else {
        FPos = Save;
      }
    }
    const String Number = FText.mid(Start, FPos - Start);
    // Cleared for each number, or the letter of an earlier one would stick to it. The letter alone
    // makes a Float: "2s" is the single 2, not an integer.
    FFloatType = QChar();
    if (FPos < FText.size()) {
      const QChar S = FText[FPos].toLower();
      if (S == QLatin1Char('s') || S == QLatin1Char('c') || S == QLatin1Char('d')) {
        FFloatType = S;
        IsFloat = true;
        ++FPos;
      }
    }
    bool Ok = false;
    if (IsFloat) {
      FFloat = Number.toDouble(&Ok);
      FToken = TTok::Float;
    } else {
      FInt = Number.toLongLong(&Ok);
      FToken = TTok::Integer;
    }
    // Also catches an integer that does not fit in 64 bits, since toLongLong reports failure for
    // it.
    if (!Ok)
      Error(QStringLiteral("Invalid number"));
  }

  String FText;
  qsizetype FPos = 0;
  // The position just behind the current token, kept so that ReadHex can start over from there
  // with its own scanning.
  qsizetype FTokenEnd = 0;
  int FLine = 1;
  int FTokenLine = 1;
  TTok FToken = TTok::Eof;
  QChar FChar;
  String FStr;
  Int64 FInt = 0;
  double FFloat = 0;
  QChar FFloatType;
};

// Recursive descent over the parser's tokens that writes binary as it goes. On entry a Convert
// method finds its construct's first token current, and on return the token behind the construct.
// An error is thrown midway, so the output may already hold part of the description.
class TTextToBinary {
public:
  TTextToBinary(const String& Text, TStream* Output, std::vector<std::pair<Int64, int>>* Lines)
    : FParser(Text), FOutput(Output), FWriter(Output), FLines(Lines)
  {
  }

  void Run()
  {
    FWriter.WriteSignature();
    ConvertObject();
    if (FParser.Token() != TTok::Eof)
      FParser.Error(QStringLiteral("Text after the last end"));
  }

private:
  // Called before an item's bytes are written, so the pair links the offset where the item begins
  // with its text line. The stream only grows here, which gives the ascending offsets that the
  // later binary search relies on.
  void Mark()
  {
    if (FLines)
      FLines->emplace_back(FOutput->Position(), FParser.Line());
  }
  // Paired with a decrement at the end of the calling method. An error skips that decrement, which
  // does no harm because the exception ends the whole conversion.
  void Enter()
  {
    if (++FNesting > MaxTextNesting)
      FParser.Error(QStringLiteral("Nesting too deep"));
  }

  void ConvertObject()
  {
    Enter();
    TFilerFlags Flags;
    if (FParser.IsSymbol("inherited"))
      Flags.Include(ffInherited);
    else if (FParser.IsSymbol("inline"))
      Flags.Include(ffInline);
    else if (!FParser.IsSymbol("object"))
      FParser.Error(QStringLiteral("'object' expected"));
    Mark();
    FParser.Next();
    // The first name is taken as the class until a colon shows that it was the object's name. Both
    // must be known before anything is written, since the binary form puts the class first:
    // "object Edit1: TEdit" is stored as TEdit, then Edit1.
    FParser.CheckSymbol();
    String ObjectName;
    String ClassName = FParser.Str();
    FParser.Next();
    if (FParser.IsChar(':')) {
      FParser.Next();
      FParser.CheckSymbol();
      ObjectName = ClassName;
      ClassName = FParser.Str();
      FParser.Next();
    }
    Integer ChildPos = 0;
    if (FParser.IsChar('[')) {
      FParser.Next();
      // The range is checked on the 64-bit value, before the cast to Integer could cut it short.
      if (FParser.Token() != TTok::Integer || FParser.Int() < INT32_MIN || FParser.Int() > INT32_MAX)
        FParser.Error(QStringLiteral("Integer expected"));
      ChildPos = Integer(FParser.Int());
      Flags.Include(ffChildPos);
      FParser.Next();
      FParser.CheckChar(']');
      FParser.Next();
    }
    // A plain object without a position gets no prefix byte. Otherwise the flags are joined with
    // 0xF0, and the position follows directly when its flag is set; ReadPrefix takes them back in
    // that order.
    if (!Flags.Empty()) {
      const Byte B = Byte(0xF0 | Flags.Bits());
      FWriter.Write(&B, 1);
      if (Flags.Contains(ffChildPos))
        FWriter.WriteInteger(ChildPos);
    }
    FWriter.WriteStr(ClassName);
    FWriter.WriteStr(ObjectName);
    // Properties have to come before child objects: after the first child, a property line fails
    // with "'object' expected". Both lists get their end mark even when empty, because the reader
    // looks for two of them.
    while (!IsObjectEnd() && !IsObjectStart())
      ConvertProperty();
    FWriter.WriteListEnd();
    while (!IsObjectEnd())
      ConvertObject();
    FWriter.WriteListEnd();
    FParser.Next();
    --FNesting;
  }

  bool IsObjectStart() const
  {
    return FParser.IsSymbol("object") || FParser.IsSymbol("inherited") || FParser.IsSymbol("inline");
  }
  // Raises an error at the end of the text, which is also what stops the loops of ConvertObject
  // when an "end" is missing.
  bool IsObjectEnd() const
  {
    if (FParser.Token() == TTok::Eof)
      FParser.Error(QStringLiteral("'end' expected"));
    return FParser.IsSymbol("end");
  }

  void ConvertProperty()
  {
    Mark();
    FParser.CheckSymbol();
    String Name = FParser.Str();
    FParser.Next();
    // A path such as Font.Name is joined again and stored as a single property name.
    while (FParser.IsChar('.')) {
      FParser.Next();
      FParser.CheckSymbol();
      Name += QLatin1Char('.') + FParser.Str();
      FParser.Next();
    }
    // The limit counts UTF-8 bytes and applies to the whole dotted path, not to its separate
    // parts.
    if (Name.toUtf8().size() > 255)
      FParser.Error(QStringLiteral("Property name too long"));
    FWriter.WriteStr(Name);
    FParser.CheckChar('=');
    FParser.Next();
    ConvertValue();
  }

  void ConvertValue()
  {
    switch (FParser.Token()) {
    case TTok::String: {
      String S = FParser.Str();
      FParser.Next();
      // Puts together a string that was split over lines: 'ab' + 'cd' is stored as the one value
      // abcd.
      while (FParser.IsChar('+')) {
        FParser.Next();
        if (FParser.Token() != TTok::String)
          FParser.Error(QStringLiteral("String expected"));
        S += FParser.Str();
        FParser.Next();
      }
      FWriter.WriteString(S);
      return;
    }
    case TTok::Symbol: {
      String Ident = FParser.Str();
      FParser.Next();
      while (FParser.IsChar('.')) {
        FParser.Next();
        FParser.CheckSymbol();
        Ident += QLatin1Char('.') + FParser.Str();
        FParser.Next();
      }
      if (Ident.toUtf8().size() > 255)
        FParser.Error(QStringLiteral("Identifier too long"));
      FWriter.WriteIdent(Ident);
      return;
    }
    case TTok::Integer:
      FWriter.WriteInteger(FParser.Int());
      FParser.Next();
      return;
    case TTok::Float: {
      const double V = FParser.Float();
      const QChar T = FParser.FloatType();
      if (T == QLatin1Char('s'))
        FWriter.WriteSingle(Single(V));
      else if (T == QLatin1Char('c'))
        FWriter.WriteCurrency(std::llround(V * 10000.0));
      else if (T == QLatin1Char('d'))
        FWriter.WriteDate(V);
      else
        FWriter.WriteFloat(V);
      FParser.Next();
      return;
    }
    case TTok::Char:
      break;
    case TTok::Eof:
      FParser.Error(QStringLiteral("Value expected"));
    }
    if (FParser.IsChar('['))
      ConvertSet();
    else if (FParser.IsChar('('))
      ConvertList();
    else if (FParser.IsChar('{'))
      ConvertBinary();
    else if (FParser.IsChar('<'))
      ConvertCollection();
    else
      FParser.Error(QStringLiteral("Invalid property value"));
  }

  // Stored as names closed by an empty string: [akLeft, akTop] gives akLeft, akTop and the empty
  // end mark. A comma must be followed by a further name, so [akLeft,] is an error.
  void ConvertSet()
  {
    FParser.Next();
    FWriter.WriteValue(vaSet);
    if (!FParser.IsChar(']')) {
      for (;;) {
        FParser.CheckSymbol();
        FWriter.WriteStr(FParser.Str());
        FParser.Next();
        if (FParser.IsChar(']'))
          break;
        FParser.CheckChar(',');
        FParser.Next();
      }
    }
    FWriter.WriteStr(QString());
    FParser.Next();
  }

  // Values follow one another without separators, and they may be lists themselves, which is why
  // the nesting is counted here.
  void ConvertList()
  {
    Enter();
    FParser.Next();
    FWriter.WriteListBegin();
    while (!FParser.IsChar(')')) {
      if (FParser.Token() == TTok::Eof)
        FParser.Error(QStringLiteral("')' expected"));
      ConvertValue();
    }
    FParser.Next();
    FWriter.WriteListEnd();
    --FNesting;
  }

  void ConvertBinary()
  {
    FWriter.WriteBinary(FParser.ReadHex());
    FParser.CheckChar('}');
    FParser.Next();
  }

  void ConvertCollection()
  {
    Enter();
    FParser.Next();
    FWriter.WriteValue(vaCollection);
    while (!FParser.IsChar('>')) {
      if (!FParser.IsSymbol("item"))
        FParser.Error(QStringLiteral("'item' expected"));
      Mark();
      FParser.Next();
      // The optional index in brackets goes before the item's list of properties. It is kept
      // within 32 bits, as TBinaryToText does not take a 64-bit number for an index.
      if (FParser.IsChar('[')) {
        FParser.Next();
        if (FParser.Token() != TTok::Integer || FParser.Int() < INT32_MIN || FParser.Int() > INT32_MAX)
          FParser.Error(QStringLiteral("Integer expected"));
        FWriter.WriteInteger(FParser.Int());
        FParser.Next();
        FParser.CheckChar(']');
        FParser.Next();
      }
      FWriter.WriteListBegin();
      while (!FParser.IsSymbol("end")) {
        if (FParser.Token() == TTok::Eof)
          FParser.Error(QStringLiteral("'end' expected"));
        ConvertProperty();
      }
      FWriter.WriteListEnd();
      FParser.Next();
    }
    FWriter.WriteListEnd();
    FParser.Next();
    --FNesting;
  }

  TTextParser FParser;
  TStream* FOutput;
  TWriter FWriter;
  std::vector<std::pair<Int64, int>>* FLines;
  int FNesting = 0;
};

// ---------------------------------------------------------------------------
// Binary to text.

// A float as 16 significant digits with 18 decimals ("47.625000000000000000").
String ExtendedText(double V)
{
  if (std::isnan(V))
    return QStringLiteral("NAN");
  if (std::isinf(V))
    return V < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
  // Zero is handled apart and also loses its sign here, so negative zero gives the same text.
  if (V == 0)
    return QStringLiteral("0.000000000000000000");
  char Buf[64];
  std::snprintf(Buf, sizeof Buf, "%.15e", V);   // d.ddddddddddddddde±XX: 16 significant digits
  String S = QString::fromLatin1(Buf);
  const bool Negative = S.startsWith(QLatin1Char('-'));
  if (Negative)
    S.remove(0, 1);
  const qsizetype EPos = S.indexOf(QLatin1Char('e'));
  // For 47.625 the buffer holds 4.762500000000000e+01: the exponent is 1 and the digits without
  // the point are 4762500000000000. The first two become the whole part, and the remaining
  // fourteen are filled up to eighteen decimals.
  const int Exp = S.mid(EPos + 1).toInt();
  String Digits = S.left(EPos);
  Digits.remove(QLatin1Char('.'));
  // Outside exponents -5 to 18 the text turns to scientific form, so 1e20 gives
  // 1.000000000000000E+20 instead of a long row of zeros.
  if (Exp > 18 || Exp < -5) {
    String M = Digits.left(1) + QLatin1Char('.') + Digits.mid(1);
    return (Negative ? QStringLiteral("-") : QString()) + M + QStringLiteral("E") + (Exp < 0 ? QStringLiteral("-") : QStringLiteral("+")) +
           QString::number(std::abs(Exp));
  }
  String Int, Frac;
  if (Exp >= 0) {
    Digits = Digits.leftJustified(Exp + 1, QLatin1Char('0'));
    Int = Digits.left(Exp + 1);
    Frac = Digits.mid(Exp + 1);
  } else {
    Int = QStringLiteral("0");
    // A negative exponent puts zeros before the digits: 0.05 has exponent -2 and gets one zero,
    // then 5 and its fifteen zeros.
    Frac = String(-Exp - 1, QLatin1Char('0')) + Digits;
  }
  // Pads but does not cut: with exponent -4 or -5 there are 19 or 20 decimals, and the sixteen
  // significant digits stay whole.
  Frac = Frac.leftJustified(18, QLatin1Char('0'));
  return (Negative ? QStringLiteral("-") : QString()) + Int + QLatin1Char('.') + Frac;
}

// A float in its shortest exact form with a decimal point ("1.5", "2"):
// fifteen digits lose the milliseconds of a date and the last bits of others.
String ShortFloatText(double V)
{
  return QString::number(V, 'g', QLocale::FloatingPointShortest);
}

// Walks the binary form with FReader and builds the text in FOut, in the layout that TTextToBinary
// accepts. FNesting serves both as the indentation, two blanks a level, and as the measure for the
// nesting limit.
class TBinaryToText {
public:
  TBinaryToText(TStream* Input, bool Utf8) : FReader(Input), FUtf8(Utf8) {}

  String Run()
  {
    FReader.ReadSignature();
    ConvertObject();
    return FOut;
  }

private:
  void WriteIndent() { FOut += String(FNesting * 2, QLatin1Char(' ')); }
  void NewLine()
  {
    FOut += QLatin1Char('\n');
    WriteIndent();
  }
  // Unlike the method of the same name in TTextToBinary, this one just checks. The callers change
  // FNesting themselves, at the point where the indentation has to change.
  void Enter()
  {
    if (FNesting > MaxTextNesting)
      FReader.Error(QStringLiteral("Nesting too deep"));
  }

  void ConvertObject()
  {
    Enter();
    TFilerFlags Flags;
    Integer ChildPos;
    FReader.ReadPrefix(Flags, ChildPos);
    const String ClassName = FReader.ReadStr();
    const String ObjectName = FReader.ReadStr();
    WriteIndent();
    if (Flags.Contains(ffInherited))
      FOut += QStringLiteral("inherited ");
    else if (Flags.Contains(ffInline))
      FOut += QStringLiteral("inline ");
    else
      FOut += QStringLiteral("object ");
    if (!ObjectName.isEmpty())
      FOut += ObjectName + QStringLiteral(": ");
    FOut += ClassName;
    // ChildPos has meaning just when its flag is set, so the flag decides and not the value; a
    // position of 0 is still written.
    if (Flags.Contains(ffChildPos))
      FOut += QStringLiteral(" [%1]").arg(ChildPos);
    FOut += QLatin1Char('\n');
    ++FNesting;
    while (!FReader.EndOfList())
      ConvertProperty();
    FReader.ReadListEnd();
    while (!FReader.EndOfList())
      ConvertObject();
    FReader.ReadListEnd();
    --FNesting;
    WriteIndent();
    FOut += QStringLiteral("end\n");
  }

  void ConvertProperty()
  {
    WriteIndent();
    FOut += FReader.ReadStr() + QStringLiteral(" = ");
    ConvertValue();
    FOut += QLatin1Char('\n');
  }

  // What fails here is written as a # code. That covers control characters, the quote (as #39, so
  // no doubling is needed) and surrogates; without FUtf8 it also covers characters above 127, such
  // as #233 for é.
  bool Printable(QChar C) const
  {
    return C.unicode() >= ' ' && C != QLatin1Char('\'') && (C.unicode() <= 127 || (FUtf8 && !C.isSurrogate()));
  }

  void ConvertString(const String& W)
  {
    const qsizetype L = W.size();
    if (L == 0) {
      FOut += QStringLiteral("''");
      return;
    }
    ++FNesting;
    ScopeExit Leave([&] { --FNesting; });
    // A string longer than one line starts on a line of its own, one level deeper than its
    // property. The guard takes the level back on each way out.
    if (L > LineLength)
      NewLine();
    qsizetype I = 0, K = 0;
    while (I < L) {
      bool LineBreak = false;
      if (Printable(W[I])) {
        const qsizetype J = I;
        do
          ++I;
        while (I < L && Printable(W[I]) && (I - K) < LineLength);
        if (I - K >= LineLength)
          LineBreak = true;
        FOut += QLatin1Char('\'') + W.mid(J, I - J) + QLatin1Char('\'');
      } else {
        FOut += QLatin1Char('#') + QString::number(W[I].unicode());
        ++I;
        if (I - K >= LineLength)
          LineBreak = true;
      }
      // The test against L keeps a string that ends exactly at the line limit from getting a plus
      // with nothing behind it.
      if (LineBreak && I < L) {
        FOut += QStringLiteral(" +");
        NewLine();
        K = I;
      }
    }
  }

  void ConvertValue()
  {
    Enter();
    // NextValue looks at the type without consuming it. Lists, sets and collections therefore take
    // it with ReadValue before their contents, while the other branches leave it to the typed read
    // that follows.
    const TValueType V = FReader.NextValue();
    switch (V) {
    case vaList: {
      FReader.ReadValue();
      FOut += QLatin1Char('(');
      ++FNesting;
      while (!FReader.EndOfList()) {
        NewLine();
        ConvertValue();
      }
      FReader.ReadListEnd();
      --FNesting;
      FOut += QLatin1Char(')');
      return;
    }
    case vaInt8:
    case vaInt16:
    case vaInt32:
    case vaInt64:
      FOut += QString::number(FReader.ReadInt64());
      return;
    case vaExtended:
    case vaDouble:
      FOut += ExtendedText(FReader.ReadFloat());
      return;
    case vaSingle:
      FOut += ShortFloatText(FReader.ReadFloat()) + QLatin1Char('s');
      return;
    case vaCurrency:
      // The stored number counts ten-thousandths: 15000 becomes 1.5c, the reverse of what
      // ConvertValue in TTextToBinary does.
      FOut += ShortFloatText(double(FReader.ReadCurrency()) / 10000.0) + QLatin1Char('c');
      return;
    case vaDate:
      FOut += ShortFloatText(FReader.ReadFloat()) + QLatin1Char('d');
      return;
    case vaString:
    case vaLString:
    case vaWString:
    case vaUTF8String:
      ConvertString(FReader.ReadString());
      return;
    case vaIdent:
    case vaFalse:
    case vaTrue:
    case vaNil:
    case vaNull:
      FOut += FReader.ReadIdent();
      return;
    case vaBinary: {
      const QByteArray B = FReader.ReadBinary();
      FOut += QLatin1Char('{');
      ++FNesting;
      // Writes 32 bytes, or 64 hexadecimal digits, a line. Empty data gives {} on the property's
      // own line.
      for (qsizetype P = 0; P < B.size(); P += 32) {
        NewLine();
        FOut += QString::fromLatin1(B.mid(P, 32).toHex().toUpper());
      }
      --FNesting;
      FOut += QLatin1Char('}');
      return;
    }
    case vaSet: {
      FReader.ReadValue();
      FOut += QLatin1Char('[');
      bool First = true;
      for (;;) {
        const String S = FReader.ReadStr();
        if (S.isEmpty())
          break;
        if (!First)
          FOut += QStringLiteral(", ");
        FOut += S;
        First = false;
      }
      FOut += QLatin1Char(']');
      return;
    }
    case vaCollection: {
      FReader.ReadValue();
      FOut += QLatin1Char('<');
      ++FNesting;
      while (!FReader.EndOfList()) {
        NewLine();
        FOut += QStringLiteral("item");
        const TValueType N = FReader.NextValue();
        // An integer here is the item's index, as the item's properties open with a list mark
        // instead.
        if (N == vaInt8 || N == vaInt16 || N == vaInt32) {
          FOut += QStringLiteral(" [");
          ConvertValue();
          FOut += QLatin1Char(']');
        }
        FOut += QLatin1Char('\n');
        FReader.ReadListBegin();
        ++FNesting;
        while (!FReader.EndOfList())
          ConvertProperty();
        FReader.ReadListEnd();
        --FNesting;
        WriteIndent();
        // No line break follows, because the next item begins with its own NewLine. After the last
        // item the closing bracket thus lands directly behind it, as "end>".
        FOut += QStringLiteral("end");
      }
      FReader.ReadListEnd();
      --FNesting;
      FOut += QLatin1Char('>');
      return;
    }
    default:
      FReader.Error(QStringLiteral("Invalid property value"));
    }
  }

  TReader FReader;
  bool FUtf8;
  String FOut;
  int FNesting = 0;
};

String DecodeText(const QByteArray& Bytes)
{
  if (Bytes.startsWith("\xEF\xBB\xBF"))
    return QString::fromUtf8(Bytes.mid(3));
  return QString::fromUtf8(Bytes);
}

// Reads from the current position to the end, not the whole stream. A position at or past the end
// gives an empty array.
QByteArray ReadRest(TStream* Stream)
{
  const Int64 Count = Stream->Size() - Stream->Position();
  QByteArray B(qsizetype(std::max<Int64>(Count, 0)), Qt::Uninitialized);
  Stream->ReadBuffer(B.data(), Integer(B.size()));
  return B;
}

using TLineMap = std::vector<std::pair<Int64, int>>;   // binary offset, text line; ascending

// Reads a binary description with errors naming the lines of the text it
// was made from.
TComponent* ReadBinaryWithLines(TStream* Binary, const TLineMap& Lines, TComponent* Instance)
{
  TReader Reader(Binary);
  Reader.LineOfOffset = [&Lines](Int64 Offset) {
    auto It = std::upper_bound(Lines.begin(), Lines.end(), Offset,
                               [](Int64 O, const std::pair<Int64, int>& E) { return O < E.first; });
    return It == Lines.begin() ? 1 : std::prev(It)->second;
  };
  return Reader.ReadRootComponent(Instance);
}

// Reads a text description with errors naming its lines.
TComponent* ReadTextInto(const String& Text, TComponent* Instance)
{
  TMemoryStream Binary;
  TLineMap Lines;
  // The whole text is converted before the reader starts, so a syntax error is thrown while
  // Instance is still untouched.
  TTextToBinary(Text, &Binary, &Lines).Run();
  Binary.SetPosition(0);
  return ReadBinaryWithLines(&Binary, Lines, Instance);
}

// The compact form ends with its line map: one (offset, line) pair of 32-bit
// little-endian numbers an item, their count, and this mark. Readers of the
// binary form stop at the root's end and never reach it.
constexpr char CompactMark[4] = {'V', 'L', 'N', '0'};
constexpr qsizetype CompactPairSize = 8;

// Shifts fix the byte order whatever the machine's own is, so the build and the program agree on
// the map.
void PutU32(QByteArray& Out, std::uint32_t V)
{
  for (int I = 0; I < 4; ++I)
    Out.append(char((V >> (8 * I)) & 0xFF));
}

std::uint32_t GetU32(const char* P)
{
  std::uint32_t V = 0;
  // The cast to Byte comes first because a plain char may be signed, and a byte of 0x80 or more
  // would then fill the upper bits with ones.
  for (int I = 0; I < 4; ++I)
    V |= std::uint32_t(Byte(P[I])) << (8 * I);
  return V;
}

// For bytes that do carry the mark but whose map contradicts itself. Bytes without the mark are no
// error at this level; SplitCompact returns false for them.
[[noreturn]] void DamagedCompact()
{
  throw EReadError(QStringLiteral("Invalid compact form description: damaged line map"));
}

// Splits compact bytes into the size of their binary part and their line
// map; false when the bytes end with no map (a plain binary stream).
bool SplitCompact(const QByteArray& Bytes, qsizetype& BinarySize, TLineMap& Lines)
{
  const qsizetype Tail = qsizetype(sizeof CompactMark) + 4;
  // Returns before BinarySize and Lines are touched; StoredComponentValues counts on this to keep
  // the full size it set beforehand.
  if (Bytes.size() < Tail || !Bytes.endsWith(QByteArray::fromRawData(CompactMark, sizeof CompactMark)))
    return false;
  // The count is held against the room there is before it is used in a multiplication. In 100
  // bytes the tail takes 8 and the signature 4, which leaves room for 11 pairs; with 5 pairs the
  // binary part is 100 - 8 - 40 = 52 bytes long.
  const std::uint32_t Count = GetU32(Bytes.constData() + Bytes.size() - Tail);
  // The binary part holds at least its signature.
  if (Count > std::uint32_t((Bytes.size() - Tail - 4) / CompactPairSize))
    DamagedCompact();
  BinarySize = Bytes.size() - Tail - qsizetype(Count) * CompactPairSize;
  const char* P = Bytes.constData() + BinarySize;
  Lines.clear();
  Lines.reserve(Count);
  for (std::uint32_t I = 0; I < Count; ++I, P += CompactPairSize) {
    const Int64 Offset = GetU32(P);
    const std::uint32_t Line = GetU32(P + 4);
    // A mark has to lie inside the binary part and name a line from 1 up. Equal offsets may follow
    // one another, but a falling one is refused because the search by offset needs them in order.
    if (Offset >= BinarySize || Line == 0 || Line > std::uint32_t(INT32_MAX) ||
        (!Lines.empty() && Offset < Lines.back().first))
      DamagedCompact();
    Lines.emplace_back(Offset, int(Line));
  }
  return true;
}

} // namespace

// Judges by the first four bytes and then puts the position back, so callers can read the
// description from its start.
TStreamOriginalFormat TestStreamFormat(TStream* Stream)
{
  const Int64 Pos = Stream->Position();
  Byte B[4] = {0, 0, 0, 0};
  const Integer N = Stream->Read(B, 4);
  Stream->SetPosition(Pos);
  if (N >= 1 && B[0] == 0xFF)
    return sofBinary;
  if (N == 4 && std::memcmp(B, "TPF0", 4) == 0)
    return sofBinary;
  // The count matters here: B starts out as zeros, and without it an empty or very short stream
  // would pass as binary.
  if (N == 4 && B[0] == 0 && B[1] == 0 && B[2] == 0 && B[3] == 0)
    return sofBinary;
  // A text begins with object, inherited or inline, or with blanks before them, so these first
  // characters are enough.
  auto TextStart = [](Byte C) {
    return C == 'o' || C == 'O' || C == 'i' || C == 'I' || C == ' ' || C == '\r' || C == '\n' || C == '\t';
  };
  if (N == 4 && B[0] == 0xEF && B[1] == 0xBB && B[2] == 0xBF && TextStart(B[3]))
    return sofUTF8Text;
  if (N >= 1 && TextStart(B[0]))
    return sofText;
  return sofUnknown;
}

void ObjectTextToBinary(TStream* Input, TStream* Output)
{
  TTextToBinary(DecodeText(ReadRest(Input)), Output, nullptr).Run();
}

void ObjectBinaryToText(TStream* Input, TStream* Output, TStreamOriginalFormat OutputFormat)
{
  // With sofText, characters above 127 in strings come out as # codes; other formats keep them as
  // letters. The bytes are UTF-8 in either case, without a byte order mark.
  const String Text = TBinaryToText(Input, OutputFormat != sofText).Run();
  Output->WriteBuffer(Text.toUtf8());
}

TComponent* ReadComponentFromStream(TStream* Stream, TComponent* Instance)
{
  switch (TestStreamFormat(Stream)) {
  case sofBinary:
    return Stream->ReadComponent(Instance);
  case sofText:
  case sofUTF8Text:
    return ReadTextInto(DecodeText(ReadRest(Stream)), Instance);
  default:
    throw EReadError(QStringLiteral("Invalid stream format"));
  }
}

TComponent* ReadComponentFromText(const String& Text, TComponent* Instance)
{
  return ReadTextInto(Text, Instance);
}

QByteArray WriteComponentToBinary(TComponent* Instance)
{
  TMemoryStream Stream;
  Stream.WriteComponent(Instance);
  return Stream.Bytes();
}

String WriteComponentToText(TComponent* Instance, TStreamOriginalFormat Format)
{
  // The text is made by way of the binary form, so both kinds of output come from the same
  // component writer.
  TMemoryStream Binary;
  Binary.WriteComponent(Instance);
  Binary.SetPosition(0);
  return TBinaryToText(&Binary, Format != sofText).Run();
}

QByteArray CompileFormText(const QByteArray& Text)
{
  TMemoryStream Binary;
  TLineMap Lines;
  TTextToBinary(DecodeText(Text), &Binary, &Lines).Run();
  // Checked before the casts below, since offsets and the count are stored in 32 bits and the
  // reader takes the size as an Integer.
  if (Binary.Size() > INT32_MAX || Lines.size() > std::size_t(INT32_MAX))
    throw EReadError(QStringLiteral("Form description too large"));
  // Lays out what SplitCompact takes apart: the binary part, the pairs, their count and the mark.
  // Three marks add 3 * 8 + 8 = 32 bytes.
  QByteArray Out = Binary.Bytes();
  Out.reserve(Out.size() + qsizetype(Lines.size()) * CompactPairSize + 8);
  for (const auto& [Offset, Line] : Lines) {
    PutU32(Out, std::uint32_t(Offset));
    PutU32(Out, std::uint32_t(Line));
  }
  PutU32(Out, std::uint32_t(Lines.size()));
  Out.append(CompactMark, sizeof CompactMark);
  return Out;
}

TComponent* ReadCompactForm(const QByteArray& Bytes, TComponent* Instance)
{
  qsizetype BinarySize = 0;
  TLineMap Lines;
  if (!SplitCompact(Bytes, BinarySize, Lines))
    throw EReadError(QStringLiteral("Invalid compact form description: no line map"));
  TMemoryStream Binary;
  // Copies the binary part alone, so the reader's offsets start at 0 like those in the map.
  Binary.WriteBuffer(Bytes.constData(), Integer(BinarySize));
  Binary.SetPosition(0);
  if (TestStreamFormat(&Binary) != sofBinary)
    throw EReadError(QStringLiteral("Invalid stream format"));
  return ReadBinaryWithLines(&Binary, Lines, Instance);
}

namespace {

bool IsStringValue(TValueType V)
{
  return V == vaString || V == vaLString || V == vaWString || V == vaUTF8String;
}

// Walks one component of a binary description (its prefix first); true once
// the component named Name has given its values.
bool FindStoredValues(TReader& Reader, const String& Name, QHash<String, String>& Values, int Depth)
{
  if (Depth > MaxTextNesting)
    throw EReadError(QStringLiteral("Nesting too deep"));
  TFilerFlags Flags;
  Integer ChildPos;
  Reader.ReadPrefix(Flags, ChildPos);
  Reader.ReadStr();   // the class
  // The class and then the name have to be read even when they are not wanted, because the
  // properties come right behind them. The name is compared without regard to case.
  const bool Wanted = Reader.ReadStr().compare(Name, Qt::CaseInsensitive) == 0;
  while (!Reader.EndOfList()) {
    const String Prop = Reader.ReadStr();
    const TValueType V = Reader.NextValue();
    // Gathers just booleans and strings, the former as "True" or "False". Other values, and those
    // of other components, are skipped so that the reader stands at the next property name.
    if (Wanted && (V == vaTrue || V == vaFalse))
      Values.insert(Prop, Reader.ReadBoolean() ? QStringLiteral("True") : QStringLiteral("False"));
    else if (Wanted && IsStringValue(V))
      Values.insert(Prop, Reader.ReadString());
    else
      Reader.SkipValue();
  }
  Reader.ReadListEnd();
  // Stops without reading the children, and the callers above return at once too. The reader is
  // then left in the middle of the description and is of no further use for walking it.
  if (Wanted)
    return true;
  // Goes depth first in stored order, so the first component of that name wins when there are
  // several.
  while (!Reader.EndOfList())
    if (FindStoredValues(Reader, Name, Values, Depth + 1))
      return true;
  Reader.ReadListEnd();
  return false;
}

} // namespace

// Reads the values straight from the description without creating a component. It takes compact,
// plain binary or text input, and a name that is not found gives an empty result.
QHash<String, String> StoredComponentValues(const QByteArray& Description, const String& Name)
{
  TMemoryStream Binary;
  qsizetype BinarySize = Description.size();
  TLineMap Lines;
  if (Description.startsWith("TPF0")) {
    // The result is not needed: without a map the call returns false and BinarySize keeps the full
    // length set above.
    SplitCompact(Description, BinarySize, Lines);
    Binary.WriteBuffer(Description.constData(), Integer(BinarySize));
  } else {
    TTextToBinary(DecodeText(Description), &Binary, nullptr).Run();
  }
  Binary.SetPosition(0);
  TReader Reader(&Binary);
  Reader.ReadSignature();
  QHash<String, String> Values;
  FindStoredValues(Reader, Name, Values, 0);
  return Values;
}

// A resource holds a description's text or, as the build makes them, its
// compact form.
static void ReadResourceInto(TResourceStream& Stream, TComponent* Instance)
{
  if (TestStreamFormat(&Stream) != sofBinary) {
    ReadComponentFromStream(&Stream, Instance);
    return;
  }
  // Shares the stream's memory instead of copying it, so Bytes must not be used after Stream is
  // gone; here it ends with this call.
  const QByteArray Bytes = QByteArray::fromRawData(static_cast<const char*>(Stream.Memory()), qsizetype(Stream.Size()));
  if (Bytes.endsWith(QByteArray::fromRawData(CompactMark, sizeof CompactMark)))
    ReadCompactForm(Bytes, Instance);
  else
    Stream.ReadComponent(Instance);
}

// A missing resource is an ordinary answer, false, which InitInheritedComponent uses to pass over
// classes without a description.
bool ReadComponentResource(TComponent* Instance, const String& ResName)
{
  if (!TResourceStream::Exists(ResName))
    return false;
  TResourceStream Stream(ResName);
  ReadResourceInto(Stream, Instance);
  return true;
}

void ReadFormResource(TComponent* Instance, const String& ClassName)
{
  TResourceStream Stream(ClassName);
  ReadResourceInto(Stream, Instance);
}

bool InitInheritedComponent(TComponent* Instance, TClass RootAncestor)
{
  // Gathers the classes from the instance's own up to, but not including, RootAncestor, and then
  // reads them in reverse. The ancestor's description is applied first, so a descendant's can
  // change what it set.
  std::vector<TClass> Chain;
  for (TClass C = Instance->ClassType(); C && C != RootAncestor; C = C->ParentClass())
    Chain.push_back(C);
  bool Any = false;
  for (auto It = Chain.rbegin(); It != Chain.rend(); ++It)
    if (ReadComponentResource(Instance, (*It)->Name))
      Any = true;
  return Any;
}

void RegisterRtlClasses()
{
  static std::once_flag Once;
  // Makes repeated calls harmless and lets calls from several threads wait for the first. In the
  // list a parent class comes before the classes derived from it.
  std::call_once(Once, [] {
    RegisterEnum<TAlignment>("TAlignment", {"taLeftJustify", "taRightJustify", "taCenter"});
    RegisterClassInfo<TPersistent, TObject>("TPersistent");
    // Name is not stored as a property because the object's header already carries it.
    RegisterClassInfo<TComponent, TPersistent>("TComponent")
      .Property("Name", &TComponent::Name, &TComponent::SetName)
      .Stored(false)
      .Property("Tag", &TComponent::Tag, &TComponent::SetTag, 0);
    RegisterClassInfo<TStrings, TPersistent>("TStrings");
    RegisterClassInfo<TStringList, TStrings>("TStringList");
    RegisterClassInfo<TCollectionItem, TPersistent>("TCollectionItem");
    RegisterClassInfo<TCollection, TPersistent>("TCollection");
    RegisterClassInfo<TOwnedCollection, TCollection>("TOwnedCollection");
    RegisterClassInfo<TList, TObject>("TList");
    RegisterClassInfo<TObjectList, TList>("TObjectList");
    RegisterClassInfo<TComponentList, TObjectList>("TComponentList");
    RegisterClassInfo<TStream, TObject>("TStream");
    RegisterClassInfo<TCustomMemoryStream, TStream>("TCustomMemoryStream");
    RegisterClassInfo<TMemoryStream, TCustomMemoryStream>("TMemoryStream");
  });
}
