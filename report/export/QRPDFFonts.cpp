#include "report/export/QRPDFFonts.h"

#include "platform/gui/Graphics.h"
#include "platform/rtl/CodePages.h"
#include "platform/rtl/SysUtils.h"

#include <fontconfig/fontconfig.h>
#include <hb-subset.h>
#include <hb.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H
#include FT_ADVANCES_H

#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <tuple>

namespace {

struct TPdfFaceFile {
  String File;
  Integer Index = 0;
};

// What fontconfig is asked for a family and style, substituted as the
// screen's requests are; the caller destroys it.
FcPattern* PdfFacePattern(const String& Family, bool Bold, bool Italic, Cardinal CodePage)
{
  FcPattern* Pattern = FcPatternCreate();
  const QByteArray Name = Family.trimmed().toUtf8();
  if (!Name.isEmpty())
    FcPatternAddString(Pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(Name.constData()));
  FcPatternAddInteger(Pattern, FC_WEIGHT, Bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(Pattern, FC_SLANT, Italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  if (CodePage == 1251 || CodePage == 866 || CodePage == 20866)
    FcPatternAddString(Pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ru"));
  FcConfigSubstitute(nullptr, Pattern, FcMatchPattern);
  FcDefaultSubstitute(Pattern);
  return Pattern;
}

TPdfFaceFile ResolvePdfFace(const String& Family, bool Bold, bool Italic, Cardinal CodePage)
{
  TPdfFaceFile Result;
  FcPattern* Pattern = PdfFacePattern(Family, Bold, Italic, CodePage);
  FcResult Res = FcResultNoMatch;
  if (FcPattern* Match = FcFontMatch(nullptr, Pattern, &Res)) {
    FcChar8* File = nullptr;
    if (FcPatternGetString(Match, FC_FILE, 0, &File) == FcResultMatch && File)
      Result.File = String::fromUtf8(reinterpret_cast<const char*>(File));
    int Index = 0;
    if (FcPatternGetInteger(Match, FC_INDEX, 0, &Index) == FcResultMatch)
      Result.Index = Index;
    FcPatternDestroy(Match);
  }
  FcPatternDestroy(Pattern);
  return Result;
}

std::mutex PdfLibraryLock;

// The one FreeType library of the PDF fonts; used under PdfLibraryLock.
FT_Library PdfLibrary()
{
  static FT_Library Library = nullptr;
  if (!Library && FT_Init_FreeType(&Library) != 0)
    Library = nullptr;
  return Library;
}

Integer PdfEmUnits(long Value, int UnitsPerEm) { return Integer(std::lround(double(Value) * 1000.0 / UnitsPerEm)); }

bool PdfHasTable(FT_Face Face, FT_ULong Tag)
{
  FT_ULong Length = 0;
  return FT_Load_Sfnt_Table(Face, Tag, 0, nullptr, &Length) == 0 && Length > 0;
}

// The face of a font program (a file, or a face rebuilt from its tables),
// its tables for the code page; Whole: the program may go in as it is.
std::shared_ptr<TPDFFontFace> LoadPdfFaceData(const QByteArray& Data, const TPdfFaceFile& Where, bool Whole,
                                              bool Italic, Cardinal CodePage)
{
  auto Face = std::make_shared<TPDFFontFace>();
  Face->CodePage = CodePage;
  Face->File = Where.File;
  const std::lock_guard<std::mutex> Guard(PdfLibraryLock);
  FT_Library Library = PdfLibrary();
  if (!Library)
    throw Exception(QStringLiteral("GetFontData error"));
  Face->FaceIndex = Where.Index;
  FT_Face FtFace = nullptr;
  if (FT_New_Memory_Face(Library, reinterpret_cast<const FT_Byte*>(Data.constData()), FT_Long(Data.size()),
                         Where.Index, &FtFace) != 0)
    throw Exception(QStringLiteral("GetFontData error"));
  const int Em = FtFace->units_per_EM > 0 ? FtFace->units_per_EM : 1000;
  FT_Select_Charmap(FtFace, FT_ENCODING_UNICODE);

  for (int Code = 0; Code < 256; ++Code) {
    Word U = 0;
    if (Code >= 32) {
      const String S = CodePageToString(AnsiString(1, char(Code)), CodePage);
      if (S.size() == 1 && S[0] != QChar(0xFFFD) && !S[0].isNull())
        U = S[0].unicode();
    }
    Face->Unicode[std::size_t(Code)] = U;
    const FT_UInt Glyph = U ? FT_Get_Char_Index(FtFace, U) : 0;
    Face->Lacks[std::size_t(Code)] = U && !Glyph;
    FT_Fixed Advance = 0;
    if (FT_Get_Advance(FtFace, Glyph, FT_LOAD_NO_SCALE, &Advance) != 0)
      Advance = 0;
    Face->Widths[std::size_t(Code)] = PdfEmUnits(long(Advance), Em);
  }

  Face->BBox = {PdfEmUnits(FtFace->bbox.xMin, Em), PdfEmUnits(FtFace->bbox.yMin, Em),
                PdfEmUnits(FtFace->bbox.xMax, Em), PdfEmUnits(FtFace->bbox.yMax, Em)};
  // The ascent the screen places a line's baseline by, so that the text
  // stands where the preview shows it.
  Face->Ascent = PdfEmUnits(FtFace->ascender, Em);
  Face->Descent = PdfEmUnits(FtFace->descender, Em);
  Face->CapHeight = Face->Ascent;
  Integer Flags = 32;   // the glyphs are named by the encoding, not by their codes
  bool Restricted = false, WholeOnly = false;
  if (auto* Os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(FtFace, FT_SFNT_OS2))) {
    if (Os2->version >= 2 && Os2->sCapHeight > 0)
      Face->CapHeight = PdfEmUnits(Os2->sCapHeight, Em);
    const int FamilyClass = (Os2->sFamilyClass >> 8) & 0xFF;
    if (FamilyClass >= 1 && FamilyClass <= 7)
      Flags |= 2;   // serif
    else if (FamilyClass == 10)
      Flags |= 8;   // script
    Restricted = (Os2->fsType & 0x000F) == 0x0002;
    WholeOnly = (Os2->fsType & 0x0100) != 0;   // no subsetting
    Face->StemV = Os2->usWeightClass >= 600 ? 140 : 80;
  }
  if (auto* Post = static_cast<TT_Postscript*>(FT_Get_Sfnt_Table(FtFace, FT_SFNT_POST))) {
    Face->ItalicAngle = Integer(std::lround(double(Post->italicAngle) / 65536.0));
    if (Post->isFixedPitch)
      Flags |= 1;
  }
  if (Italic || Face->ItalicAngle != 0)
    Flags |= 64;
  Face->Flags = Flags;
  if (const char* Ps = FT_Get_Postscript_Name(FtFace))
    Face->PostScriptName = String::fromLatin1(Ps);
  // Only a whole TrueType outline file goes in as it is: a member of a
  // collection keeps offsets into the collection, and CFF outlines are no
  // TrueType font program.
  const bool Outlines = !Restricted && FT_IS_SFNT(FtFace) && PdfHasTable(FtFace, TTAG_glyf);
  Face->Subsettable = Outlines && !WholeOnly;
  Face->Embeddable = Outlines && Whole;
  if (Face->Embeddable || Face->Subsettable)
    Face->FileData = Data;
  FT_Done_Face(FtFace);
  return Face;
}

// The face in a file, its tables for the code page.
std::shared_ptr<TPDFFontFace> LoadPdfFaceAt(const TPdfFaceFile& Where, bool Italic, Cardinal CodePage)
{
  std::ifstream F(Where.File.toStdString(), std::ios::binary);
  if (Where.File.isEmpty() || !F)
    throw Exception(QStringLiteral("GetFontData error"));
  const std::string Bytes((std::istreambuf_iterator<char>(F)), std::istreambuf_iterator<char>());
  // A member of a collection keeps offsets into the collection: only a
  // whole single-face file goes in as it is.
  const bool Whole = Where.Index == 0 && !Where.File.endsWith(QStringLiteral(".ttc"), Qt::CaseInsensitive);
  return LoadPdfFaceData(QByteArray(Bytes.data(), qsizetype(Bytes.size())), Where, Whole, Italic, CodePage);
}

std::shared_ptr<TPDFFontFace> LoadPdfFace(const String& Family, bool Bold, bool Italic, Cardinal CodePage)
{
  // The face the screen draws the name with, so that widths and glyphs
  // agree with the positions the report laid out.
  return LoadPdfFaceAt(ResolvePdfFace(SubstituteFontFamily(Family), Bold, Italic, CodePage), Italic, CodePage);
}

Cardinal PdfCharsetPage(Integer Charset, Cardinal DocumentCodePage)
{
  switch (Charset) {
  case 0: return 1252;
  case 161: return 1253;
  case 162: return 1254;
  case 163: return 1258;
  case 177: return 1255;
  case 178: return 1256;
  case 186: return 1257;
  case 204: return 1251;
  case 222: return 874;
  case 238: return 1250;
  case 255: return 866;
  default: return DocumentCodePage;
  }
}

} // namespace

std::shared_ptr<const TPDFFontFace> PDFFontFace(const String& Family, bool Bold, bool Italic, Cardinal CodePage)
{
  using TKey = std::tuple<String, bool, bool, Cardinal>;
  static std::mutex CacheLock;
  static std::map<TKey, std::shared_ptr<const TPDFFontFace>> Cache;
  const TKey Key{Family.trimmed().toLower(), Bold, Italic, CodePage};
  {
    const std::lock_guard<std::mutex> Guard(CacheLock);
    if (auto It = Cache.find(Key); It != Cache.end())
      return It->second;
  }
  std::shared_ptr<const TPDFFontFace> Face = LoadPdfFace(Family, Bold, Italic, CodePage);
  const std::lock_guard<std::mutex> Guard(CacheLock);
  return Cache.emplace(Key, std::move(Face)).first->second;
}

Cardinal PDFCharsetCodePage(Integer Charset, Cardinal DocumentCodePage)
{
  const Cardinal Page = PdfCharsetPage(Charset, DocumentCodePage);
  return IsCodePageSupported(Page) ? Page : 1252;
}

namespace {

// The tables a face's outlines are drawn from, rebuilt into a font
// program of its own: the face may come from a collection or from memory.
QByteArray PdfProgramOfTables(const TTextFace& Laid)
{
  std::vector<std::pair<QByteArray, QByteArray>> Tables;
  for (const char* Tag : {"OS/2", "cmap", "cvt ", "fpgm", "gasp", "glyf", "head", "hhea", "hmtx", "loca", "maxp",
                          "name", "post", "prep"})
    if (QByteArray Data = Laid.Table(Tag); !Data.isEmpty())
      Tables.emplace_back(QByteArray(Tag, 4), std::move(Data));
  QByteArray Out;
  const auto U16 = [&Out](unsigned V) { Out.append(char(V >> 8)).append(char(V & 0xFF)); };
  const auto U32 = [&](quint32 V) {
    U16(V >> 16);
    U16(V & 0xFFFF);
  };
  const unsigned N = unsigned(Tables.size());
  unsigned Power = 1, Log = 0;
  while (Power * 2 <= N) {
    Power *= 2;
    ++Log;
  }
  U32(0x00010000);
  U16(N);
  U16(Power * 16);
  U16(Log);
  U16(N * 16 - Power * 16);
  quint32 At = 12 + 16 * N;
  for (const auto& [Tag, Data] : Tables) {
    quint32 Sum = 0;
    for (qsizetype I = 0; I < Data.size(); I += 4) {
      quint32 Word = 0;
      for (int K = 0; K < 4; ++K)
        Word = Word << 8 | (I + K < Data.size() ? static_cast<unsigned char>(Data[I + K]) : 0);
      Sum += Word;
    }
    Out.append(Tag);
    U32(Sum);
    U32(At);
    U32(quint32(Data.size()));
    At += quint32((Data.size() + 3) & ~qsizetype(3));
  }
  for (const auto& [Tag, Data] : Tables) {
    Out.append(Data);
    Out.append(QByteArray((4 - Data.size() % 4) % 4, '\0'));
  }
  return Out;
}

} // namespace

std::shared_ptr<const TPDFFontFace> PDFLayoutFace(const TTextFace& Laid)
{
  if (!Laid.IsValid())
    return nullptr;
  // One face, whatever size it was laid out at.
  const QByteArray Key = Laid.ContentHash();
  static std::mutex CacheLock;
  static std::map<QByteArray, std::shared_ptr<const TPDFFontFace>> Faces;
  {
    const std::lock_guard<std::mutex> Guard(CacheLock);
    if (auto It = Faces.find(Key); It != Faces.end())
      return It->second;
  }
  std::shared_ptr<const TPDFFontFace> Face;
  const QByteArray Program = PdfProgramOfTables(Laid);
  try {
    Face = LoadPdfFaceData(Program, {}, false, Laid.Italic(), 1252);
  } catch (const Exception&) {
    Face = nullptr;
  }
  const std::lock_guard<std::mutex> Guard(CacheLock);
  return Faces.emplace(Key, std::move(Face)).first->second;
}

QByteArray PDFGlyphSubset(const TPDFFontFace& Face, const std::vector<quint32>& Glyphs)
{
  if (!Face.Subsettable || Face.FileData.isEmpty())
    return {};
  hb_blob_t* Blob = hb_blob_create(Face.FileData.constData(), unsigned(Face.FileData.size()),
                                   HB_MEMORY_MODE_READONLY, nullptr, nullptr);
  hb_face_t* Source = hb_face_create(Blob, unsigned(Face.FaceIndex));
  hb_blob_destroy(Blob);
  QByteArray Program;
  if (hb_subset_input_t* Input = hb_subset_input_create_or_fail()) {
    hb_set_t* Kept = hb_subset_input_glyph_set(Input);
    for (const quint32 G : Glyphs)
      hb_set_add(Kept, hb_codepoint_t(G));
    // The glyphs keep their numbers, which the document names them by, and
    // the missing-glyph box keeps its outline: it is drawn as the screen
    // draws a character no face has.
    hb_subset_input_set_flags(Input, HB_SUBSET_FLAGS_RETAIN_GIDS | HB_SUBSET_FLAGS_NOTDEF_OUTLINE);
    if (hb_face_t* Subset = hb_subset_or_fail(Source, Input)) {
      hb_blob_t* Out = hb_face_reference_blob(Subset);
      unsigned Length = 0;
      const char* Data = hb_blob_get_data(Out, &Length);
      Program = QByteArray(Data, qsizetype(Length));
      hb_blob_destroy(Out);
      hb_face_destroy(Subset);
    }
    hb_subset_input_destroy(Input);
  }
  hb_face_destroy(Source);
  return Program;
}
