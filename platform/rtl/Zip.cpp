// Zip.cpp: the zip archive writer over libzip's in-memory source.
#include "platform/rtl/Zip.h"

#include <zip.h>

#include <cstdlib>
#include <cstring>

namespace {

String ZipErrorText(zip_error_t* Error) { return String::fromUtf8(zip_error_strerror(Error)); }

// The end record of an archive without entries: libzip removes an empty
// archive instead of writing one, but an empty archive is still an archive.
constexpr char EmptyZipArchive[22] = {'P', 'K', 5, 6};

} // namespace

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

void TZipFile::Add(const QByteArray& Data, const String& ArchiveFileName, TZipCompression Compression)
{
  if (!FZip)
    throw EZipException(QStringLiteral("Zip archive is not open"));
  String Name = ArchiveFileName;
  Name.replace(QLatin1Char('\\'), QLatin1Char('/'));
  if (Name.isEmpty() || Name.endsWith(QLatin1Char('/')))
    throw EZipException(QStringLiteral("Invalid file name in zip archive: \"%1\"").arg(ArchiveFileName));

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
  if (!Source) {
    std::free(Copy);
    RaiseError(QStringLiteral("Cannot add \"%1\" to zip archive").arg(Name));
  }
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
  if (zip_close(FZip) < 0)
    RaiseError(QStringLiteral("Cannot write zip archive"));   // the destructor drops it
  FZip = nullptr;

  QByteArray Archive;
  if (zip_source_open(FBuffer) < 0) {
    const String Text = ZipErrorText(zip_source_error(FBuffer));
    Release();
    throw EZipException(QStringLiteral("Cannot write zip archive: ") + Text);
  }
  char Chunk[64 * 1024];
  zip_int64_t N = 0;
  while ((N = zip_source_read(FBuffer, Chunk, sizeof Chunk)) > 0)
    Archive.append(Chunk, qsizetype(N));
  const bool ReadFailed = N < 0;
  const String Text = ReadFailed ? ZipErrorText(zip_source_error(FBuffer)) : String();
  zip_source_close(FBuffer);
  Release();
  if (ReadFailed)
    throw EZipException(QStringLiteral("Cannot write zip archive: ") + Text);
  Target->WriteBuffer(Archive);
}

void TZipFile::Discard() { Release(); }
