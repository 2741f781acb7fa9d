// Zip.h: the runtime's zip archive class, writing deflated archives to a
// stream through libzip.
#pragma once

#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"

#include <memory>

struct zip;
struct zip_source;

// What the archive library refused, with its reason.
VELMORA_EXCEPTION(EZipException, Exception)

// An archive is built in memory and written to its stream whole by Close,
// so a failure part way leaves no half-written archive behind.
class TZipFile : public TObject {
  VELMORA_CLASS(TZipFile)
public:
  // zcDeflateFast: a faster zlib level, for large generated parts whose
  // writing time matters more than a tenth of their size.
  enum TZipCompression { zcStored, zcDeflate, zcDeflateFast };

  TZipFile() = default;
  ~TZipFile() override;

  // Starts an empty archive that Close writes to Stream (not owned).
  void Open(TStream* Stream);
  bool IsOpen() const { return FZip != nullptr; }
  // Adds the whole of Data, from its start, under ArchiveFileName (UTF-8 in
  // the archive; "\" becomes "/", the archive's only separator).
  void Add(TStream* Data, const String& ArchiveFileName, TZipCompression Compression = zcDeflate);
  void Add(const QByteArray& Data, const String& ArchiveFileName, TZipCompression Compression = zcDeflate);
  // Writes the archive with its central directory to the stream.
  void Close();
  // Drops the archive; the stream is left as it was.
  void Discard();
  Integer FileCount() const { return FFileCount; }

private:
  [[noreturn]] void RaiseError(const String& What);
  void Release();

  zip* FZip = nullptr;
  zip_source* FBuffer = nullptr;
  TStream* FStream = nullptr;
  Integer FFileCount = 0;
};
