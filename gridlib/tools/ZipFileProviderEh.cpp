// ZipFileProviderEh.cpp: zip archives for the grid library's archive-based
// exports, written through the runtime's zip archive class.
#include "gridlib/tools/ZipFileProviderEh.h"

#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Zip.h"

namespace {

// Constant-initialised: no start-up order to depend on.
TFileZipingProviderClassEh GZipFileProviderClass = &TSystemZipFileProviderEh::CreateInstance;

} // namespace

TFileZipingProviderClassEh ZipFileProviderClassEh() { return GZipFileProviderClass; }

TFileZipingProviderClassEh SetZipFileProviderClassEh(TFileZipingProviderClassEh NewClass)
{
  const TFileZipingProviderClassEh Old = GZipFileProviderClass;
  GZipFileProviderClass = NewClass;
  return Old;
}

// ---------------------------------------------------------------------------

TSystemZipFileProviderEh::TSystemZipFileProviderEh() = default;

TSystemZipFileProviderEh::~TSystemZipFileProviderEh() = default;

std::unique_ptr<TCustomFileZipingProviderEh> TSystemZipFileProviderEh::CreateInstance()
{
  return std::make_unique<TSystemZipFileProviderEh>();
}

TStream* TSystemZipFileProviderEh::InitZipFile(const String& FileName)
{
  // Either member still set means an archive is open. Only a finalize empties them, so a second
  // InitZipFile before that raises.
  if (FStream || FZipFile)
    throw Exception(QStringLiteral("ZipFile is already Initialized."));
  std::unique_ptr<TStream> Target;
  if (FileName.isEmpty())
    Target = std::make_unique<TMemoryStream>();
  else
    Target = std::make_unique<TSafeFileStream>(FileName);
  // Target and Zip stay local until Open has succeeded, so an exception leaves the provider empty
  // and InitZipFile can be called again.
  auto Zip = std::make_unique<TZipFile>();
  Zip->Open(Target.get());
  FStream = std::move(Target);
  FZipFile = std::move(Zip);
  FFileName = FileName;
  return FStream.get();
}

void TSystemZipFileProviderEh::CheckInitialized() const
{
  if (!FZipFile)
    throw Exception(QStringLiteral("ZipFile is not Initialized."));
}

void TSystemZipFileProviderEh::AddFile(TStream* Data, const String& FilePathAndName)
{
  CheckInitialized();
  FZipFile->Add(Data, FilePathAndName, TZipFile::zcDeflate);
}

void TSystemZipFileProviderEh::Clear()
{
  // The archive goes before the stream, because Open gave it only a raw pointer to that stream.
  // FFileName stays set until the next InitZipFile.
  FZipFile.reset();
  FStream.reset();
}

void TSystemZipFileProviderEh::FinalizeZipFile()
{
  // An empty provider is let through quietly here, while the overload with a stream raises.
  if (!FZipFile)
    return;
  // Runs on every way out, also when Close or Commit raises.
  ScopeExit Cleanup([this] { Clear(); });
  // Nobody could read an archive kept in memory once the provider lets it go.
  if (FFileName.isEmpty())
    return;
  FZipFile->Close();
  // The cast holds because InitZipFile makes a TSafeFileStream exactly when FFileName is not
  // empty.
  static_cast<TSafeFileStream*>(FStream.get())->Commit();
}

void TSystemZipFileProviderEh::FinalizeZipFile(TStream* AStream)
{
  CheckInitialized();
  if (!AStream)
    throw Exception(QStringLiteral("ZipFile has no stream to finalize to."));
  ScopeExit Cleanup([this] { Clear(); });
  FZipFile->Close();
  // Close comes first, as it completes the archive in FStream. The count 0 asks for the whole
  // source from its start.
  AStream->CopyFrom(FStream.get(), 0);
  // A file target is committed only after the copy has succeeded.
  if (!FFileName.isEmpty())
    static_cast<TSafeFileStream*>(FStream.get())->Commit();
}
