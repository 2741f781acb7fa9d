// FreeFileNames.cpp: exclusive creation is the claim, so two writers never
// take one name and an existing file is never taken for a free one.
#include "platform/rtl/FreeFileNames.h"

#include "platform/rtl/SysUtils.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr Integer MaxTries = 100000;

} // namespace

bool CreateNewFile(const String& Path)
{
  const int Fd = ::open(QFile::encodeName(Path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (Fd >= 0) {
    ::close(Fd);
    return true;
  }
  if (errno == EEXIST)
    return false;
  throw EFCreateError(
    QStringLiteral("Cannot create file \"%1\". %2").arg(Path, QString::fromLocal8Bit(std::strerror(errno))));
}

String CreateFreeFile(const String& Dir, const String& Stem, const String& Ext)
{
  const String Folder = IncludeTrailingPathDelimiter(Dir);
  for (Integer Try = 0; Try < MaxTries; ++Try) {
    const String Name = (Try == 0 ? Stem : Stem + QStringLiteral("_%1").arg(Try)) + Ext;
    if (CreateNewFile(Folder + Name))
      return Name;
  }
  throw EFCreateError(QStringLiteral("Cannot create file \"%1\". No free name.").arg(Folder + Stem + Ext));
}

QStringList CreateFreeFileSet(const String& Dir, const String& Stem, const QStringList& Suffixes)
{
  const String Folder = IncludeTrailingPathDelimiter(Dir);
  for (Integer Try = 0; Try < MaxTries; ++Try) {
    const String Candidate = Try == 0 ? Stem : Stem + QStringLiteral("_%1_").arg(Try);
    QStringList Made;
    bool Free = true;
    for (const String& Suffix : Suffixes) {
      const String Name = Candidate + Suffix;
      if (Made.contains(Name) || !CreateNewFile(Folder + Name)) {
        Free = false;
        break;
      }
      Made << Name;
    }
    if (Free)
      return Made;
    // The names made for a stem that is not wholly free go again.
    for (const String& Name : Made)
      RemoveMadeFile(Folder + Name);
  }
  throw EFCreateError(QStringLiteral("Cannot create file \"%1\". No free name.").arg(Folder + Stem));
}

void RemoveMadeFile(const String& Path)
{
  ::unlink(QFile::encodeName(Path).constData());
}

void TMadeFiles::Remove()
{
  for (const String& Path : std::as_const(FPaths))
    RemoveMadeFile(Path);
  FPaths.clear();
}
