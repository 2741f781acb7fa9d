// ZipFileProviderEh.h: the grid library's one replaceable way to write zip
// archives, and the provider over the runtime's zip archive class.
#pragma once

#include "platform/rtl/Classes.h"

#include <memory>

class TZipFile;

// A provider goes from empty to initialised (InitZipFile), takes any number
// of AddFile calls and is empty again after either FinalizeZipFile.
class TCustomFileZipingProviderEh : public TObject {
  VELMORA_CLASS(TCustomFileZipingProviderEh)
public:
  // The class-level constructor; the abstract class makes none.
  static std::unique_ptr<TCustomFileZipingProviderEh> CreateInstance() { return nullptr; }

  // Answers the archive's target stream (the provider owns it).
  virtual TStream* InitZipFile(const String& FileName) = 0;
  virtual void AddFile(TStream* Data, const String& FilePathAndName) = 0;
  virtual void FinalizeZipFile() = 0;
  virtual void FinalizeZipFile(TStream* AStream) = 0;
};

// A provider class is its class-level constructor.
using TFileZipingProviderClassEh = std::unique_ptr<TCustomFileZipingProviderEh> (*)();

class TSystemZipFileProviderEh : public TCustomFileZipingProviderEh {
  VELMORA_CLASS(TSystemZipFileProviderEh)
public:
  TSystemZipFileProviderEh();
  ~TSystemZipFileProviderEh() override;

  static std::unique_ptr<TCustomFileZipingProviderEh> CreateInstance();

  // A non-empty FileName creates (or truncates) that file as the target; an
  // empty one keeps the archive in memory.
  TStream* InitZipFile(const String& FileName) override;
  // The whole of Data, deflated, under FilePathAndName.
  void AddFile(TStream* Data, const String& FilePathAndName) override;
  // Writes the archive to a file target; an in-memory archive is dropped.
  void FinalizeZipFile() override;
  // Writes the archive and copies the whole target into AStream.
  void FinalizeZipFile(TStream* AStream) override;

  const String& FileName() const { return FFileName; }

private:
  void CheckInitialized() const;
  void Clear();

  std::unique_ptr<TStream> FStream;
  String FFileName;
  std::unique_ptr<TZipFile> FZipFile;
};

// The provider class in use (TSystemZipFileProviderEh unless replaced).
TFileZipingProviderClassEh ZipFileProviderClassEh();
// Sets the provider class; answers the one set before.
TFileZipingProviderClassEh SetZipFileProviderClassEh(TFileZipingProviderClassEh NewClass);
