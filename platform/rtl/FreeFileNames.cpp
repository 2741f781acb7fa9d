// FreeFileNames.cpp: a name is free while nothing has it; the set's files
// are written under temporary names and take theirs without replacing, so
// that a file another writer made meanwhile is kept and the export fails.
#include "platform/rtl/FreeFileNames.h"

#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"

#include <QFile>

#include <cerrno>
#include <utility>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr Integer MaxTries = 100000;
// Compared with the encoded size in bytes, not with the number of characters.
constexpr qsizetype NameMax = 255;

} // namespace

bool FileNameTaken(const String& Path)
{
  struct stat St {};
  // lstat does not follow links, so a dangling link also counts as taken. So does any error but
  // ENOENT, such as a folder that may not be searched: only a proven absence makes a name free.
  return ::lstat(QFile::encodeName(Path).constData(), &St) == 0 || errno != ENOENT;
}

String FitFileStem(const String& Stem, const String& Tail)
{
  String S = Stem;
  // Only the stem is cut, never the tail. With UTF-8 names, 130 Cyrillic letters and ".txt" make
  // 264 bytes, so five letters go and 254 remain. A surrogate pair goes whole, as half of one is
  // no character.
  while (!S.isEmpty() && QFile::encodeName(S + Tail).size() > NameMax)
    S.chop(S.size() > 1 && S.back().isLowSurrogate() ? 2 : 1);
  return S;
}

String FreeFileName(const String& Dir, const String& Stem, const String& Ext,
                    const std::function<bool(const String& Name)>& Taken)
{
  const String Folder = IncludeTrailingPathDelimiter(Dir);
  for (Integer Try = 0; Try < MaxTries; ++Try) {
    // Stem "a" with ".txt" gives "a.txt", then "a_1.txt". The stem is fitted anew each time
    // because the tail grows with the number.
    const String Tail = Try == 0 ? Ext : QStringLiteral("_%1").arg(Try) + Ext;
    const String Name = FitFileStem(Stem, Tail) + Tail;
    if (!(Taken && Taken(Name)) && !FileNameTaken(Folder + Name))
      return Name;
  }
  throw EFCreateError(QStringLiteral("Нет свободного имени для файла «%1».").arg(Folder + Stem + Ext));
}

QStringList FreeFileNameSet(const String& Dir, const String& Stem, const QStringList& Suffixes)
{
  const String Folder = IncludeTrailingPathDelimiter(Dir);
  String Longest;
  for (const String& Suffix : Suffixes)
    if (Suffix.size() > Longest.size())
      Longest = Suffix;
  for (Integer Try = 0; Try < MaxTries; ++Try) {
    const String Mark = Try == 0 ? String() : QStringLiteral("_%1_").arg(Try);
    // Fitting once, to the longest suffix, gives the whole set one common stem.
    const String Candidate = FitFileStem(Stem, Mark + Longest) + Mark;
    QStringList Names;
    for (const String& Suffix : Suffixes) {
      const String Name = Candidate + Suffix;
      // A break leaves Names short, so the size check below rejects the whole set and the next
      // mark is tried. Suffixes must differ: a repeated one fails under every mark.
      if (Names.contains(Name) || FileNameTaken(Folder + Name))
        break;
      Names << Name;
    }
    if (Names.size() == Suffixes.size())
      return Names;
  }
  throw EFCreateError(QStringLiteral("Нет свободного имени для файла «%1».").arg(Folder + Stem));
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

void TMadeFiles::Stage(const String& Path, const QByteArray& Bytes)
{
  TSafeFileStream File(Path, TidyOnce(Path), FToldName);
  File.WriteBuffer(Bytes.constData(), Integer(Bytes.size()));
  const String Temp = File.Park();
  // Staging a path again swaps in the new temporary file and deletes the old one, only after the
  // new bytes are written.
  for (TParked& P : FParked)
    if (P.Path == Path) {
      ::unlink(QFile::encodeName(std::exchange(P.Temp, Temp)).constData());
      return;
    }
  FParked.push_back({Temp, Path});
}

void TMadeFiles::StageReplacing(const String& Path, const QByteArray& Bytes)
{
  auto File = std::make_unique<TSafeFileStream>(Path, TidyOnce(Path));
  File->WriteBuffer(Bytes.constData(), Integer(Bytes.size()));
  FReplacing.push_back(std::move(File));
}

// Looks only at files still parked, not at replacing or already placed ones.
bool TMadeFiles::Staged(const String& Path) const
{
  for (const TParked& P : FParked)
    if (P.Path == Path)
      return true;
  return false;
}

void TMadeFiles::Place()
{
  // One file takes its name at once; a set is listed first.
  if (!FParked.empty() && FPlacingList.isEmpty()) {
    std::vector<TFileIdentity> Files;
    for (const TParked& P : FParked) {
      TFileIdentity File = FileIdentityOf(P.Temp);
      // The identity is read from the temporary file but listed under the name it is about to
      // take.
      File.Path = P.Path;
      Files.push_back(File);
    }
    const TFileIdentity Last = FReplacing.empty() ? TFileIdentity() : FReplacing.back()->Identity();
    const String Beside = FToldName.isEmpty() ? FParked.front().Path : FToldName;
    FPlacingList = WritePlacingList(ExtractFilePath(Beside), FToldName.isEmpty() ? Beside : FToldName, Files,
                                    FReplacing.empty() ? nullptr : &Last);
  }
  while (!FParked.empty()) {
    const TParked P = FParked.front();
    // The path enters FPlaced only once the name is taken. If placing throws, Remove will not
    // delete a file that someone else has there.
    FParked.erase(FParked.begin());
    PlaceParkedFile(P.Temp, P.Path);
    FPlaced << P.Path;
  }
  // Replacements come last, so a name clash above throws before any existing file is replaced.
  // Committed ones are not in FPlaced, and Remove does not undo them.
  while (!FReplacing.empty()) {
    std::unique_ptr<TSafeFileStream> File = std::move(FReplacing.front());
    FReplacing.erase(FReplacing.begin());
    File->Commit();
  }
}

void TMadeFiles::Keep()
{
  Place();
  // Forgetting the placed names is what stops the destructor from deleting them. If Place throws,
  // they stay listed for Remove.
  FPlaced.clear();
  RemovePlacingList(std::exchange(FPlacingList, String()));
}

void TMadeFiles::Remove()
{
  for (const TParked& P : FParked)
    ::unlink(QFile::encodeName(P.Temp).constData());
  FParked.clear();
  FReplacing.clear();
  for (const String& Path : std::as_const(FPlaced))
    ::unlink(QFile::encodeName(Path).constData());
  FPlaced.clear();
  RemovePlacingList(std::exchange(FPlacingList, String()));
}
