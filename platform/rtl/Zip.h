// Zip.h: the runtime's zip archive class, writing deflated archives to a
// stream through libzip.
#pragma once

#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"

#include <QByteArray>

#include <exception>
#include <functional>
#include <memory>
#include <vector>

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

  TZipFile();
  ~TZipFile() override;

  // Starts an empty archive that Close writes to Stream (not owned).
  void Open(TStream* Stream);
  bool IsOpen() const { return FZip != nullptr; }
  // Adds the whole of Data, from its start, under ArchiveFileName (UTF-8 in
  // the archive; "\" becomes "/", the archive's only separator).
  void Add(TStream* Data, const String& ArchiveFileName, TZipCompression Compression = zcDeflate);
  void Add(const QByteArray& Data, const String& ArchiveFileName, TZipCompression Compression = zcDeflate);
  // Adds a part of Size bytes made piece by piece while Close writes the
  // archive, so that a large part is never whole in memory: Next appends the
  // next piece to Piece (empty at each call) and returns false once it
  // appended the last. Next is kept until Close or Discard; what it throws,
  // Close throws, and pieces of another size than Size fail Close.
  using TPieceWriter = std::function<bool(QByteArray& Piece)>;
  void Add(TPieceWriter Next, qint64 Size, const String& ArchiveFileName, TZipCompression Compression = zcDeflate);
  // Writes the archive with its central directory to the stream.
  void Close();
  // Drops the archive; the stream is left as it was.
  void Discard();
  Integer FileCount() const { return FFileCount; }

private:
  struct TPiecePart;
  [[noreturn]] void RaiseError(const String& What);
  void Release();
  String CheckedName(const String& ArchiveFileName) const;
  void AddSource(zip_source* Source, const String& Name, TZipCompression Compression);

  zip* FZip = nullptr;
  zip_source* FBuffer = nullptr;
  TStream* FStream = nullptr;
  Integer FFileCount = 0;
  // Freed after the archive that reads them.
  std::vector<std::unique_ptr<TPiecePart>> FPieceParts;
};
