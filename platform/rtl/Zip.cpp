// Zip.cpp: the zip archive writer over libzip's in-memory source.
#include "platform/rtl/Zip.h"

#include "platform/rtl/ScopeExit.h"

#include <zip.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

String ZipErrorText(zip_error_t* Error) { return String::fromUtf8(zip_error_strerror(Error)); }

// The end record of an archive without entries: libzip removes an empty
// archive instead of writing one, but an empty archive is still an archive.
constexpr char EmptyZipArchive[22] = {'P', 'K', 5, 6};

} // namespace

TZipFile::TZipFile() = default;
TZipFile::~TZipFile() { Release(); }

void TZipFile::Release()
{
  if (FZip)
    zip_discard(FZip);
  if (FBuffer)
    zip_source_free(FBuffer);
  FZip = nullptr;
  FBuffer = nullptr;
  FStream = nullptr;
  FFileCount = 0;
  FPieceParts.clear();
}

void TZipFile::RaiseError(const String& What)
{
  const String Reason = FZip ? ZipErrorText(zip_get_error(FZip)) : String();
  throw EZipException(Reason.isEmpty() ? What : What + QStringLiteral(": ") + Reason);
}

void TZipFile::Open(TStream* Stream)
{
  if (FZip)
    throw EZipException(QStringLiteral("Zip archive is already open"));
  if (!Stream)
    throw EZipException(QStringLiteral("Zip archive needs a stream"));
  zip_error_t Error;
  zip_error_init(&Error);
  FBuffer = zip_source_buffer_create(nullptr, 0, 0, &Error);
  if (!FBuffer) {
    const String Text = ZipErrorText(&Error);
    zip_error_fini(&Error);
    throw EZipException(QStringLiteral("Cannot create zip archive: ") + Text);
  }
  // The buffer must outlive the archive object: Close reads the result from it.
  zip_source_keep(FBuffer);
  FZip = zip_open_from_source(FBuffer, ZIP_TRUNCATE, &Error);
  if (!FZip) {
    const String Text = ZipErrorText(&Error);
    zip_error_fini(&Error);
    Release();
    throw EZipException(QStringLiteral("Cannot create zip archive: ") + Text);
  }
  zip_error_fini(&Error);
  FStream = Stream;
}

void TZipFile::Add(TStream* Data, const String& ArchiveFileName, TZipCompression Compression)
{
  if (!Data)
    throw EZipException(QStringLiteral("No data for \"%1\"").arg(ArchiveFileName));
  TMemoryStream Bytes;
  Bytes.CopyFrom(Data, 0);
  Add(QByteArray(static_cast<const char*>(Bytes.Memory()), qsizetype(Bytes.Size())), ArchiveFileName, Compression);
}

String TZipFile::CheckedName(const String& ArchiveFileName) const
{
  if (!FZip)
    throw EZipException(QStringLiteral("Zip archive is not open"));
  String Name = ArchiveFileName;
  Name.replace(QLatin1Char('\\'), QLatin1Char('/'));
  if (Name.isEmpty() || Name.endsWith(QLatin1Char('/')))
    throw EZipException(QStringLiteral("Invalid file name in zip archive: \"%1\"").arg(ArchiveFileName));
  return Name;
}

// Source is the archive's once added; freed here when it cannot be.
void TZipFile::AddSource(zip_source* Source, const String& Name, TZipCompression Compression)
{
  if (!Source)
    RaiseError(QStringLiteral("Cannot add \"%1\" to zip archive").arg(Name));
  const QByteArray Utf8Name = Name.toUtf8();
  const zip_int64_t Index = zip_file_add(FZip, Utf8Name.constData(), Source, ZIP_FL_ENC_UTF_8);
  if (Index < 0) {
    zip_source_free(Source);
    RaiseError(QStringLiteral("Cannot add \"%1\" to zip archive").arg(Name));
  }
  // zlib's own default level: the library's default is its slowest.
  const bool Deflate = Compression != zcStored;
  const zip_uint32_t Level = Compression == zcDeflateFast ? 3 : Deflate ? 6 : 0;
  if (zip_set_file_compression(FZip, zip_uint64_t(Index), Deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE, Level) < 0)
    RaiseError(QStringLiteral("Cannot add \"%1\" to zip archive").arg(Name));
  ++FFileCount;
}

void TZipFile::Add(const QByteArray& Data, const String& ArchiveFileName, TZipCompression Compression)
{
  const String Name = CheckedName(ArchiveFileName);
  // libzip frees the copy with free() once the archive is written or
  // dropped; it keeps no block for an empty entry, so none is made.
  void* Copy = nullptr;
  if (!Data.isEmpty()) {
    Copy = std::malloc(std::size_t(Data.size()));
    if (!Copy)
      throw EOutOfMemory(QStringLiteral("Out of memory"));
    std::memcpy(Copy, Data.constData(), std::size_t(Data.size()));
  }
  zip_source_t* Source = zip_source_buffer(FZip, Copy, zip_uint64_t(Data.size()), Copy ? 1 : 0);
  if (!Source)
    std::free(Copy);
  AddSource(Source, Name, Compression);
}

// A part read from its writer's pieces, one piece in memory at a time; the
// archive reads it once, front to back.
struct TZipFile::TPiecePart {
  TPieceWriter Next;
  // Told before the part is written, so that its headers need no room for
  // a size past 4 GB unless it has one.
  qint64 Size;
  qint64 Read = 0;
  QByteArray Piece;
  qsizetype At = 0;
  bool Last = false;
  bool Opened = false;
  zip_error_t Error;
  std::exception_ptr Thrown;

  TPiecePart(TPieceWriter N, qint64 S) : Next(std::move(N)), Size(S) { zip_error_init(&Error); }
  ~TPiecePart() { zip_error_fini(&Error); }

  zip_int64_t Fail(int Code)
  {
    zip_error_set(&Error, Code, 0);
    return -1;
  }

  zip_int64_t Mismatch()
  {
    Thrown = std::make_exception_ptr(EZipException(
      QStringLiteral("A part told as %1 bytes made %2 or more").arg(ArgText(Size), ArgText(Read + Piece.size() - At))));
    return Fail(ZIP_ER_INCONS);
  }

  // Fills Data from the pieces; an exception of the writer is kept for Close,
  // as it may not pass through the archive library.
  zip_int64_t Fill(char* Data, zip_uint64_t Length)
  {
    zip_uint64_t Done = 0;
    while (Done < Length) {
      if (At == Piece.size()) {
        if (Last) {
          if (Read != Size)
            return Mismatch();
          break;
        }
        Piece.truncate(0);   // keeps its block for the next piece
        At = 0;
        try {
          Last = !Next(Piece);
        } catch (...) {
          Thrown = std::current_exception();
          return Fail(ZIP_ER_INTERNAL);
        }
        continue;
      }
      const zip_uint64_t Take = std::min(Length - Done, zip_uint64_t(Piece.size() - At));
      if (Read + qint64(Take) > Size)
        return Mismatch();
      std::memcpy(Data + Done, Piece.constData() + At, Take);
      Done += Take;
      At += qsizetype(Take);
      Read += qint64(Take);
    }
    return zip_int64_t(Done);
  }

  static zip_int64_t Callback(void* User, void* Data, zip_uint64_t Length, zip_source_cmd_t Command)
  {
    auto* Part = static_cast<TPiecePart*>(User);
    switch (Command) {
    case ZIP_SOURCE_OPEN:
      // The writer cannot start again.
      if (Part->Opened)
        return Part->Fail(ZIP_ER_OPNOTSUPP);
      Part->Opened = true;
      return 0;
    case ZIP_SOURCE_READ:
      return Part->Fill(static_cast<char*>(Data), Length);
    case ZIP_SOURCE_CLOSE:
    case ZIP_SOURCE_FREE:
      return 0;
    case ZIP_SOURCE_STAT: {
      auto* Stat = ZIP_SOURCE_GET_ARGS(zip_stat_t, Data, Length, &Part->Error);
      if (!Stat)
        return -1;
      zip_stat_init(Stat);
      Stat->size = zip_uint64_t(Part->Size);
      Stat->mtime = std::time(nullptr);
      Stat->valid |= ZIP_STAT_SIZE | ZIP_STAT_MTIME;
      return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
      return zip_error_to_data(&Part->Error, Data, Length);
    case ZIP_SOURCE_SUPPORTS:
      return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                            ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
      return Part->Fail(ZIP_ER_OPNOTSUPP);
    }
  }
};

void TZipFile::Add(TPieceWriter Next, qint64 Size, const String& ArchiveFileName, TZipCompression Compression)
{
  const String Name = CheckedName(ArchiveFileName);
  if (!Next || Size < 0)
    throw EZipException(QStringLiteral("No data for \"%1\"").arg(ArchiveFileName));
  FPieceParts.push_back(std::make_unique<TPiecePart>(std::move(Next), Size));
  AddSource(zip_source_function(FZip, &TPiecePart::Callback, FPieceParts.back().get()), Name, Compression);
}

void TZipFile::Close()
{
  if (!FZip)
    throw EZipException(QStringLiteral("Zip archive is not open"));
  TStream* Target = FStream;
  if (FFileCount == 0) {
    Release();
    Target->WriteBuffer(EmptyZipArchive, Integer(sizeof EmptyZipArchive));
    return;
  }
  if (zip_close(FZip) < 0) {
    // A part's writer failed: its own exception says why.
    for (const std::unique_ptr<TPiecePart>& Part : FPieceParts)
      if (Part->Thrown)
        std::rethrow_exception(Part->Thrown);   // the destructor drops the archive
    RaiseError(QStringLiteral("Cannot write zip archive"));
  }
  FZip = nullptr;

  if (zip_source_open(FBuffer) < 0) {
    const String Text = ZipErrorText(zip_source_error(FBuffer));
    Release();
    throw EZipException(QStringLiteral("Cannot write zip archive: ") + Text);
  }
  ScopeExit Done([this] {
    zip_source_close(FBuffer);
    Release();
  });
  // Straight from the finished archive in memory, which is read without
  // failing; a failed write leaves a stream the caller drops.
  char Chunk[64 * 1024];
  zip_int64_t N = 0;
  while ((N = zip_source_read(FBuffer, Chunk, sizeof Chunk)) > 0)
    Target->WriteBuffer(Chunk, Integer(N));
  if (N < 0)
    throw EZipException(QStringLiteral("Cannot write zip archive: ") + ZipErrorText(zip_source_error(FBuffer)));
}

void TZipFile::Discard() { Release(); }
