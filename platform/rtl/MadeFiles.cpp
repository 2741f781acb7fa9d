// MadeFiles.cpp: the files of an export are parked under temporary names
// as they are made and take theirs together, listed first, so that a
// failure leaves the old set, and a kill the old set or, once listed, a set
// the next save finishes.
#include "platform/rtl/MadeFiles.h"

#include "platform/rtl/SysUtils.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <utility>
#include <unistd.h>

namespace {

constexpr qsizetype NameMax = 255;

void Unlink(const String& Path)
{
  if (!Path.isEmpty())
    ::unlink(QFile::encodeName(Path).constData());
}

// The entry at Path itself, a link not followed; no device when none.
TFileIdentity EntryIdentityOf(const String& Path)
{
  struct stat St {};
  if (::lstat(QFile::encodeName(Path).constData(), &St) != 0)
    return {Path, -1, -1};
  return {Path, Int64(St.st_dev), Int64(St.st_ino)};
}

} // namespace

String FitFileStem(const String& Stem, const String& Tail)
{
  String S = Stem;
  while (!S.isEmpty() && QFile::encodeName(S + Tail).size() > NameMax)
    S.chop(S.size() > 1 && S.back().isLowSurrogate() ? 2 : 1);
  return S;
}

TMadeFiles::TMadeFiles(const String& ToldName) : FToldName(ToldName)
{
  if (!ToldName.isEmpty() && TidyOnce(ToldName))
    RemoveStaleTempFiles(ExtractFilePath(ToldName).isEmpty() ? QStringLiteral(".") : ExtractFilePath(ToldName));
}

TMadeFiles::~TMadeFiles()
{
  Remove();
}

// The folder is tidied once for the whole set.
bool TMadeFiles::TidyOnce(const String& Path)
{
  const String Folder = ExtractFilePath(Path);
  if (FTidied.contains(Folder))
    return false;
  FTidied << Folder;
  return true;
}

std::shared_ptr<TTempLock> TMadeFiles::LockBeside(const String& Path)
{
  std::shared_ptr<TTempLock> Lock = TempLockIn(ExtractFilePath(Path), FToldName.isEmpty() ? Path : FToldName);
  FLocks.push_back(Lock);
  return Lock;
}

void TMadeFiles::Stage(const String& Path, const QByteArray& Bytes)
{
  TSafeFileStream File(Path, TidyOnce(Path), FToldName);
  File.WriteBuffer(Bytes.constData(), Integer(Bytes.size()));
  const String Temp = File.Park();
  for (TParked& P : FParked)
    if (P.Path == Path) {
      Unlink(std::exchange(P.Temp, Temp));
      P.Lock = File.TempLock();
      return;
    }
  FParked.push_back({Temp, Path, File.TempLock()});
}

void TMadeFiles::StageReplacing(const String& Path, const QByteArray& Bytes)
{
  auto File = std::make_unique<TSafeFileStream>(Path, TidyOnce(Path), FToldName);
  File->WriteBuffer(Bytes.constData(), Integer(Bytes.size()));
  FReplacing.push_back(std::move(File));
}

bool TMadeFiles::Staged(const String& Path) const
{
  const String Clean = QDir::cleanPath(Path);
  for (const TParked& P : FParked)
    if (QDir::cleanPath(P.Path) == Clean)
      return true;
  for (const auto& R : FReplacing)
    if (QDir::cleanPath(R->FileName()) == Clean)
      return true;
  return false;
}

void TMadeFiles::Retire(const String& Path)
{
  if (!Staged(Path) && !FRetired.contains(QDir::cleanPath(Path)))
    FRetired << QDir::cleanPath(Path);
}

void TMadeFiles::Place()
{
  // The set is listed before its first file takes a name, every file of it
  // whole under a temporary name: the new files as staged, the user's file
  // last of them, then the old files that go.
  if (FPlacingList.isEmpty() && (!FParked.empty() || !FRetired.isEmpty() || !FReplacing.empty())) {
    for (std::size_t I = 0; I < FReplacing.size(); ++I) {
      TSafeFileStream& File = *FReplacing[I];
      const String Temp = File.Park();
      FParked.push_back({Temp, File.Identity().Path, File.TempLock(), I + 1 == FReplacing.size()});
    }
    FReplacing.clear();
    for (const TParked& P : FParked) {
      const TFileIdentity New = FileIdentityOf(P.Temp);
      FPlacing.push_back({P.Entry ? 'L' : 'F', P.Path, P.Temp, QFile::decodeName(TempNameOf(*P.Lock, ".old")),
                          New.Device, New.Inode});
    }
    for (const String& Path : std::as_const(FRetired))
      if (const TFileIdentity Old = EntryIdentityOf(Path); Old.Device >= 0 && !Staged(Path))
        FPlacing.push_back({'R', Path, String(), String(), Old.Device, Old.Inode});
    if (!FPlacing.empty()) {
      const String Beside = FToldName.isEmpty() ? FPlacing.front().Path : FToldName;
      FPlacingList = WritePlacingList(*LockBeside(Beside), Beside, FPlacing);
    }
    for (const TParked& P : FParked)
      FLocks.push_back(P.Lock);
    FParked.clear();
    FRetired.clear();
  }
  for (; FPlacedCount < FPlacing.size(); ++FPlacedCount) {
    const TPlacedFile& F = FPlacing[FPlacedCount];
    const String Told = FToldName.isEmpty() ? F.Path : FToldName;
    if (F.Kind != 'R') {
      PlaceSetFile(F, Told);
      continue;
    }
    // The new set stands whole: an old file that will not go now goes at
    // the next save into the folder, which finishes the list.
    try {
      PlaceSetFile(F, Told);
    } catch (const Exception&) {
      FUnfinished = true;
    }
  }
}

void TMadeFiles::Keep()
{
  Place();
  // The list gone, the new set is the one that stands.
  if (!std::exchange(FUnfinished, false))
    RemovePlacingList(FPlacingList);
  FPlacingList.clear();
  ForgetPlacing();
  FLocks.clear();
}

void TMadeFiles::Remove()
{
  for (const TParked& P : FParked)
    Unlink(P.Temp);
  FParked.clear();
  FRetired.clear();
  FReplacing.clear();
  // What took its name gives it back to the old file (one a failure left
  // half placed too); the rest goes.
  UndoPlacedFiles(FPlacing);
  ForgetPlacing();
  RemovePlacingList(std::exchange(FPlacingList, String()));
  FLocks.clear();
}

// What waits under temporary names goes: the files replaced, and the old
// file an exchange left at the new one's name when it could not move it on.
void TMadeFiles::ForgetPlacing()
{
  for (const TPlacedFile& F : FPlacing) {
    Unlink(F.Backup);
    if (F.Kind != 'R')
      Unlink(F.Temp);
  }
  FPlacing.clear();
  FPlacedCount = 0;
}
