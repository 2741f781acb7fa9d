// CodePages.cpp: 8-bit code pages through iconv, one converter per call.
#include "platform/rtl/CodePages.h"

#include <QStringDecoder>

#include <iconv.h>

#include <array>
#include <cerrno>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace {

// Converts text between UTF-16 strings and code pages, all driven by one table of page numbers and
// names. A conversion looks the page up with Find, opens an iconv descriptor and runs Convert,
// which replaces what cannot be expressed and goes on. TryStringToCodePage instead uses a cached
// lookup table for one-byte pages, shared between calls under a mutex. For an unknown page
// StringToCodePage and CodePageToString fall back to UTF-8, while TryStringToCodePage returns
// false.
struct TCodePageName {
  Cardinal CodePage;
  const char* Iconv;      // the name iconv knows
  const char* Canonical;  // the name formats write
};

// Lookups scan from the top and take the first match. Canonical names must be lower case, because
// CodePageFromName compares them with a lowered name.
const TCodePageName CodePageNames[] = {
    {CP_UTF8, "UTF-8", "utf-8"},
    {CP_WINDOWS_1250, "CP1250", "windows-1250"},
    {CP_WINDOWS_1251, "CP1251", "windows-1251"},
    {CP_WINDOWS_1252, "CP1252", "windows-1252"},
    // The other Windows code pages an RTF font's character set names.
    {1253, "CP1253", "windows-1253"},
    {1254, "CP1254", "windows-1254"},
    {1255, "CP1255", "windows-1255"},
    {1256, "CP1256", "windows-1256"},
    {1257, "CP1257", "windows-1257"},
    {1258, "CP1258", "windows-1258"},
    {874, "CP874", "windows-874"},
    {932, "CP932", "shift_jis"},
    {936, "CP936", "gbk"},
    {949, "CP949", "ks_c_5601-1987"},
    {950, "CP950", "big5"},
    {CP_OEM_866, "CP866", "cp866"},
    {CP_KOI8_R, "KOI8-R", "koi8-r"},
    {CP_ISO_8859_1, "ISO-8859-1", "iso-8859-1"},
    {CP_ISO_8859_5, "ISO-8859-5", "iso-8859-5"},
    {CP_UTF16LE, "UTF-16LE", "utf-16le"},
    {CP_UTF16BE, "UTF-16BE", "utf-16be"},
};

const TCodePageName* Find(Cardinal CodePage)
{
  for (const TCodePageName& N : CodePageNames)
    if (N.CodePage == CodePage)
      return &N;
  return nullptr;
}

// Closes the descriptor on every path.
class TIconv {
public:
  // iconv_open takes the target first, then the source, and reports failure as -1 cast to iconv_t,
  // not as null.
  TIconv(const char* To, const char* From) : FHandle(iconv_open(To, From)) {}
  ~TIconv()
  {
    if (Valid())
      iconv_close(FHandle);
  }
  // A copy would close the same descriptor twice.
  TIconv(const TIconv&) = delete;
  TIconv& operator=(const TIconv&) = delete;
  bool Valid() const { return FHandle != reinterpret_cast<iconv_t>(-1); }
  iconv_t Handle() const { return FHandle; }

private:
  iconv_t FHandle;
};

// Converts In to Out; a unit the target cannot take, or a byte the source
// does not define, is replaced and conversion goes on. InUnit is the size
// of one source unit to skip on an error.
QByteArray Convert(const TIconv& Cd, const char* In, size_t InLength, size_t InUnit,
                   const QByteArray& Replacement, size_t* Replaced = nullptr)
{
  QByteArray Out;
  // One byte a unit for an 8-bit target: the usual case is one allocation.
  Out.reserve(qsizetype(InLength / InUnit) + 16);
  std::vector<char> Buffer(65536);
  char* Src = const_cast<char*>(In);
  size_t Left = InLength;
  // Each pass fills the buffer at most once; iconv itself moves Src and Left past what it
  // consumed.
  while (Left > 0) {
    char* Dst = Buffer.data();
    size_t Room = Buffer.size();
    const size_t R = iconv(Cd.Handle(), &Src, &Left, &Dst, &Room);
    // Appended before the result is checked, since a failing call may still have converted the
    // text ahead of the error.
    Out.append(Buffer.data(), static_cast<qsizetype>(Buffer.size() - Room));
    if (R != static_cast<size_t>(-1))
      continue;
    // The buffer was full and is now drained, so the next pass resumes at the same Src.
    if (errno == E2BIG)
      continue;
    // EILSEQ or EINVAL: one unit the other side cannot express.
    const size_t Skip = std::min(Left, InUnit);
    // A surrogate pair is one character: skip both halves.
    size_t Units = Skip;
    // U+1F600 is stored as the bytes 3D D8 00 DE: First becomes 0xD83D, four bytes are skipped and
    // one replacement is written instead of two.
    if (InUnit == 2 && Left >= 4) {
      const char16_t First = static_cast<char16_t>(static_cast<unsigned char>(Src[0]) | (static_cast<unsigned char>(Src[1]) << 8));
      if (First >= 0xD800 && First <= 0xDBFF)
        Units = 4;
    }
    Src += Units;
    Left -= Units;
    Out.append(Replacement);
    if (Replaced)
      ++*Replaced;
    iconv(Cd.Handle(), nullptr, nullptr, nullptr, nullptr);   // reset shift state
  }
  return Out;
}

// The byte of each UTF-16 unit in a one-byte code page (0: none, or NUL
// itself), built once through iconv from the page's 256 bytes.
using TSingleByteTable = std::array<unsigned char, 65536>;

// Returns null for a page that has no table, and remembers that too. The pointer stays good after
// the lock is released, because entries are never erased and each table is allocated apart from
// the map.
const TSingleByteTable* SingleByteTable(Cardinal CodePage)
{
  static std::mutex Lock;
  static std::map<Cardinal, std::unique_ptr<TSingleByteTable>> Tables;
  const std::lock_guard<std::mutex> Guard(Lock);
  auto It = Tables.find(CodePage);
  if (It != Tables.end())
    return It->second.get();
  std::unique_ptr<TSingleByteTable> Table;
  const TCodePageName* N = Find(CodePage);
  // The table is built by probing single bytes, which cannot reach the multi-byte characters of
  // these pages; they go through Convert.
  const bool SingleByte = N && CodePage != CP_UTF8 && CodePage != CP_UTF16LE && CodePage != CP_UTF16BE &&
                          CodePage != 932 && CodePage != 936 && CodePage != 949 && CodePage != 950;
  if (SingleByte) {
    TIconv Cd("UTF-16LE", N->Iconv);
    if (Cd.Valid()) {
      Table = std::make_unique<TSingleByteTable>();
      Table->fill(0);
      // Starts at 1 because 0 in the table means no byte.
      for (int B = 1; B < 256; ++B) {
        char In = char(B);
        char16_t Unit = 0;
        char* Src = &In;
        size_t InLeft = 1;
        char* Dst = reinterpret_cast<char*>(&Unit);
        size_t OutLeft = 2;
        // Accepts a byte only if it gave exactly one UTF-16 unit, and the lowest byte wins when
        // two give the same one. In page 1251 byte 0xC0 gives U+0410, so entry 0x0410 holds 0xC0.
        if (iconv(Cd.Handle(), &Src, &InLeft, &Dst, &OutLeft) != static_cast<size_t>(-1) && OutLeft == 0 &&
            (*Table)[Unit] == 0)
          (*Table)[Unit] = static_cast<unsigned char>(B);
        iconv(Cd.Handle(), nullptr, nullptr, nullptr, nullptr);
      }
    }
  }
  return (Tables[CodePage] = std::move(Table)).get();
}

}  // namespace

bool TryStringToCodePage(const String& S, Cardinal CodePage, AnsiString& Out)
{
  if (CodePage == CP_UTF8) {
    Out = S.toUtf8();
    return true;
  }
  // A one-byte page by table: a long export converts tens of megabytes.
  if (const TSingleByteTable* Table = SingleByteTable(CodePage)) {
    // One byte for each UTF-16 unit, so the size is final; a surrogate pair becomes two '?' here.
    Out.resize(S.size());
    char* To = Out.data();
    bool Lossless = true;
    for (const QChar C : S) {
      const char16_t U = C.unicode();
      const unsigned char B = (*Table)[U];
      // U+0000 also has a zero entry but is a real character, written as byte 0 without loss.
      if (B == 0 && U != 0) {
        Lossless = false;
        *To++ = '?';
      } else {
        *To++ = char(B);
      }
    }
    return Lossless;
  }
  // When this lookup or the descriptor fails, Out is left untouched.
  const TCodePageName* N = Find(CodePage);
  if (!N)
    return false;
  TIconv Cd(N->Iconv, "UTF-16LE");
  if (!Cd.Valid())
    return false;
  size_t Replaced = 0;
  Out = Convert(Cd, reinterpret_cast<const char*>(S.utf16()), static_cast<size_t>(S.size()) * 2, 2,
                QByteArrayLiteral("?"), &Replaced);
  return Replaced == 0;
}

bool TryUtf8ToString(const AnsiString& Bytes, String& Out)
{
  // Stateless makes a sequence cut off at the end of Bytes an error instead of keeping it for a
  // next call.
  QStringDecoder Utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  Out = Utf8.decode(Bytes);
  // Read only after the assignment above, which is what runs the decoder.
  return !Utf8.hasError();
}

// The fallback to UTF-8 is silent; a caller that must know can ask IsCodePageSupported first.
AnsiString StringToCodePage(const String& S, Cardinal CodePage)
{
  if (CodePage == CP_UTF8)
    return S.toUtf8();
  const TCodePageName* N = Find(CodePage);
  if (!N)
    return S.toUtf8();
  TIconv Cd(N->Iconv, "UTF-16LE");
  if (!Cd.Valid())
    return S.toUtf8();
  static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "the source text is read as UTF-16LE");
  return Convert(Cd, reinterpret_cast<const char*>(S.utf16()), static_cast<size_t>(S.size()) * 2, 2,
                 QByteArrayLiteral("?"));
}

String CodePageToString(const AnsiString& Bytes, Cardinal CodePage)
{
  if (CodePage == CP_UTF8)
    return String::fromUtf8(Bytes);
  const TCodePageName* N = Find(CodePage);
  if (!N)
    return String::fromUtf8(Bytes);
  TIconv Cd("UTF-16LE", N->Iconv);
  if (!Cd.Valid())
    return String::fromUtf8(Bytes);
  const size_t Unit = (CodePage == CP_UTF16LE || CodePage == CP_UTF16BE) ? 2 : 1;
  // The replacement is U+FFFD as little-endian bytes, matching the UTF-16LE that Convert produces
  // here.
  const QByteArray Utf16 = Convert(Cd, Bytes.constData(), static_cast<size_t>(Bytes.size()), Unit,
                                   QByteArray("\xFD\xFF", 2));
  return String::fromUtf16(reinterpret_cast<const char16_t*>(Utf16.constData()), Utf16.size() / 2);
}

Cardinal CodePageFromName(const String& Name)
{
  const String N = Name.trimmed().toLower();
  for (const TCodePageName& C : CodePageNames)
    if (N == QLatin1String(C.Canonical) || N.compare(QLatin1String(C.Iconv), Qt::CaseInsensitive) == 0)
      return C.CodePage;
  if (N == QLatin1String("utf8"))
    return CP_UTF8;
  if (N == QLatin1String("windows1251") || N == QLatin1String("win1251") || N == QLatin1String("x-cp1251"))
    return CP_WINDOWS_1251;
  if (N == QLatin1String("latin1") || N == QLatin1String("iso8859-1"))
    return CP_ISO_8859_1;
  if (N == QLatin1String("ibm866"))
    return CP_OEM_866;
  // Without a byte order in the name, little-endian is assumed.
  if (N == QLatin1String("utf-16"))
    return CP_UTF16LE;
  if (N.startsWith(QLatin1String("cp")) || N.startsWith(QLatin1String("windows-"))) {
    bool Ok = false;
    // Takes the digits after the prefix: "cp28591" gives 28591, which is in the table, while
    // "cp437" is not and ends in 0.
    const Cardinal Number = N.mid(N.startsWith(QLatin1String("cp")) ? 2 : 8).toUInt(&Ok);
    if (Ok && Find(Number))
      return Number;
  }
  return 0;
}

String CodePageName(Cardinal CodePage)
{
  const TCodePageName* N = Find(CodePage);
  return N ? QLatin1String(N->Canonical) : String();
}

bool IsCodePageSupported(Cardinal CodePage)
{
  const TCodePageName* N = Find(CodePage);
  if (!N)
    return false;
  // Being in the table is not enough: the installed iconv must also know the page.
  TIconv Cd(N->Iconv, "UTF-16LE");
  return Cd.Valid();
}
