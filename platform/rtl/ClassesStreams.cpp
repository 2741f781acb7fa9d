// ClassesStreams.cpp: the streams of Classes.h, and the one way a file is
// written (temporary files, placing lists, scratch files).
#include "platform/rtl/Classes.h"

#include "platform/rtl/ScopeExit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <ctime>
#include <map>
#include <cstring>
#include <mutex>
#include <random>
#include <utility>
#include <climits>
#include <cstdlib>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

// ---------------------------------------------------------------------------
// Streams

void TStream::ReadBuffer(void* Buffer, Integer Count)
{
  if (Count != 0 && Read(Buffer, Count) != Count)
    throw EReadError(QStringLiteral("Stream read error"));
}

void TStream::WriteBuffer(const void* Buffer, Integer Count)
{
  if (Count != 0 && Write(Buffer, Count) != Count)
    throw WriteError();
}

EWriteError TStream::WriteError() const
{
  return EWriteError(QStringLiteral("Stream write error"));
}

Int64 TStream::CopyFrom(TStream* Source, Int64 Count)
{
  if (Count == 0) {
    Source->SetPosition(0);
    Count = Source->Size();
  }
  const Int64 Result = Count;
  constexpr Integer ChunkSize = 64 * 1024;
  std::vector<char> Buffer(std::size_t(std::min<Int64>(Count, ChunkSize)));
  while (Count > 0) {
    const Integer N = Integer(std::min<Int64>(Count, ChunkSize));
    Source->ReadBuffer(Buffer.data(), N);
    WriteBuffer(Buffer.data(), N);
    Count -= N;
  }
  return Result;
}

QByteArray TStream::ReadBytes(Integer Count)
{
  QByteArray B(qsizetype(std::max(Count, 0)), Qt::Uninitialized);
  const Integer N = Read(B.data(), Count);
  B.resize(std::max(N, 0));
  return B;
}

Int64 TStream::Size() const
{
  auto* Self = const_cast<TStream*>(this);
  const Int64 Pos = Self->Seek(0, soCurrent);
  const Int64 Result = Self->Seek(0, soEnd);
  Self->Seek(Pos, soBeginning);
  return Result;
}

void TStream::SetSize(Int64 NewSize)
{
  (void)NewSize;
}

Integer TCustomMemoryStream::Read(void* Buffer, Integer Count)
{
  if (FPosition < 0 || Count <= 0)
    return 0;
  const Int64 N = std::min<Int64>(FSize - FPosition, Count);
  if (N <= 0)
    return 0;
  std::memcpy(Buffer, static_cast<const char*>(FMemory) + FPosition, std::size_t(N));
  FPosition += N;
  return Integer(N);
}

Int64 TCustomMemoryStream::Seek(Int64 Offset, TSeekOrigin Origin)
{
  switch (Origin) {
  case soBeginning:
    FPosition = Offset;
    break;
  case soCurrent:
    FPosition += Offset;
    break;
  case soEnd:
    FPosition = FSize + Offset;
    break;
  }
  return FPosition;
}

void TCustomMemoryStream::SaveToStream(TStream* Stream) const
{
  if (FSize > 0)
    Stream->WriteBuffer(FMemory, Integer(FSize));
}

void TCustomMemoryStream::SaveToFile(const String& FileName) const
{
  TSafeFileStream Stream(FileName);
  SaveToStream(&Stream);
  Stream.Commit();
}

void TCustomMemoryStream::SetPointer(void* Ptr, Int64 Size)
{
  FMemory = Ptr;
  FSize = Size;
}

TMemoryStream::~TMemoryStream()
{
  std::free(FMemory);
  FMemory = nullptr;
}

void* TMemoryStream::Realloc(Int64& NewCapacity)
{
  constexpr Int64 MemoryDelta = 0x2000;
  if (NewCapacity > 0 && NewCapacity != FSize)
    NewCapacity = (NewCapacity + (MemoryDelta - 1)) & ~(MemoryDelta - 1);
  if (NewCapacity == FCapacity)
    return FMemory;
  if (NewCapacity == 0) {
    std::free(FMemory);
    return nullptr;
  }
  void* P = std::realloc(FMemory, std::size_t(NewCapacity));
  if (!P)
    throw EStreamError(QStringLiteral("Out of memory while expanding memory stream"));
  return P;
}

void TMemoryStream::SetCapacity(Int64 NewCapacity)
{
  void* P = Realloc(NewCapacity);
  SetPointer(P, FSize);
  FCapacity = NewCapacity;
}

void TMemoryStream::SetSize(Int64 NewSize)
{
  const Int64 OldPosition = FPosition;
  const Int64 OldSize = FSize;
  SetCapacity(NewSize);
  if (NewSize > OldSize)
    std::memset(static_cast<char*>(FMemory) + OldSize, 0, std::size_t(NewSize - OldSize));
  FSize = NewSize;
  if (OldPosition > NewSize)
    Seek(0, soEnd);
}

Integer TMemoryStream::Write(const void* Buffer, Integer Count)
{
  if (FPosition < 0 || Count <= 0)
    return 0;
  const Int64 Pos = FPosition + Count;
  if (Pos > FSize) {
    if (Pos > FCapacity)
      SetCapacity(Pos);
    // A write past the end leaves no stale memory in the gap.
    if (FPosition > FSize)
      std::memset(static_cast<char*>(FMemory) + FSize, 0, std::size_t(FPosition - FSize));
    FSize = Pos;
  }
  std::memcpy(static_cast<char*>(FMemory) + FPosition, Buffer, std::size_t(Count));
  FPosition = Pos;
  return Count;
}

void TMemoryStream::Clear()
{
  SetCapacity(0);
  FSize = 0;
  FPosition = 0;
}

void TMemoryStream::LoadFromStream(TStream* Stream)
{
  Stream->SetPosition(0);
  const Int64 Count = Stream->Size();
  SetSize(Count);
  if (Count != 0)
    Stream->ReadBuffer(FMemory, Integer(Count));
  FPosition = 0;
}

void TMemoryStream::LoadFromFile(const String& FileName)
{
  TFileStream Stream(FileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(&Stream);
}

QByteArray TMemoryStream::Bytes() const
{
  return FSize > 0 ? QByteArray(static_cast<const char*>(FMemory), qsizetype(FSize)) : QByteArray();
}

TBytesStream::TBytesStream(const QByteArray& Bytes)
{
  if (!Bytes.isEmpty())
    WriteBuffer(Bytes);
  SetPosition(0);
}

TStringStream::TStringStream() : FEncoding(TEncoding::Default()) {}

TStringStream::TStringStream(const String& AString, TEncoding* AEncoding)
  : TBytesStream((AEncoding ? AEncoding : TEncoding::Default())->GetBytes(AString)),
    FEncoding(AEncoding ? AEncoding : TEncoding::Default())
{
}

TStringStream::TStringStream(const QByteArray& Bytes) : TBytesStream(Bytes), FEncoding(TEncoding::Default()) {}

String TStringStream::DataString() const
{
  return FEncoding->GetString(Bytes());
}

String TStringStream::ReadString(Integer Count)
{
  return FEncoding->GetString(ReadBytes(Count));
}

void TStringStream::WriteString(const String& AString)
{
  WriteBuffer(FEncoding->GetBytes(AString));
}

TFileStream::TFileStream(const String& AFileName, Word Mode) : FFileName(AFileName)
{
  const QByteArray Path = QFile::encodeName(AFileName);
  if ((Mode & fmCreate) == fmCreate) {
    FFile = std::fopen(Path.constData(), "w+b");
    if (!FFile)
      throw EFCreateError(FileSaveErrorText(AFileName, errno));
    return;
  }
  const char* FMode = (Mode & 3) == fmOpenRead ? "rb" : "r+b";
  FFile = std::fopen(Path.constData(), FMode);
  if (!FFile)
    throw EFOpenError(
      QStringLiteral("Cannot open file \"%1\". %2").arg(AFileName, QString::fromLocal8Bit(std::strerror(errno))));
}

TFileStream::~TFileStream()
{
  CloseFile();
}

void TFileStream::CloseFile()
{
  if (FFile)
    std::fclose(FFile);   // nothing is left buffered to fail here: Write flushes
  FFile = nullptr;
}

// The cause of the error number Err, in words the user reads.
static String FileErrorCause(int Err)
{
  String Cause;
  switch (Err) {
  case ENOSPC:
  case EDQUOT: Cause = QStringLiteral("на диске не осталось места"); break;
  case EFBIG: Cause = QStringLiteral("файл больше, чем разрешено записывать"); break;
  case ENAMETOOLONG: Cause = QStringLiteral("имя файла слишком длинное (больше 255 байт)"); break;
  case EACCES:
  case EPERM: Cause = QStringLiteral("нет прав на запись в папку"); break;
  case EROFS: Cause = QStringLiteral("диск открыт только для чтения"); break;
  case EISDIR: Cause = QStringLiteral("под этим именем уже есть папка"); break;
  case ENOENT:
  case ENOTDIR: Cause = QStringLiteral("такой папки нет"); break;
  case EEXIST: Cause = QStringLiteral("файл с этим именем появился, пока шло сохранение"); break;
  default: Cause = QString::fromLocal8Bit(std::strerror(Err)); break;
  }
  return Cause;
}

String FileSaveErrorText(const String& FileName, int Err)
{
  return QStringLiteral("Файл «%1» не сохранён: %2.").arg(FileName, FileErrorCause(Err));
}

static EWriteError WriteErrorFor(const String& FileName, int Err = errno)
{
  return EWriteError(FileSaveErrorText(FileName, Err));
}

// The file a save of FileName replaces: the file a link there names, so
// that the link stays; FileName itself when nothing or a dangling link is
// there.
static String ReplacedFileOf(const String& FileName)
{
  const QByteArray Path = QFile::encodeName(FileName);
  struct stat St {};
  if (::lstat(Path.constData(), &St) == 0 && S_ISLNK(St.st_mode)) {
    char Real[PATH_MAX];
    if (::realpath(Path.constData(), Real))
      return QFile::decodeName(Real);
  }
  return FileName;
}

void CheckFileReplaceable(const String& FileName)
{
  const QByteArray Path = QFile::encodeName(FileName);
  struct stat St {};
  if (::stat(Path.constData(), &St) != 0)
    return;   // nothing there yet: the folder answers when the file is made
  if (S_ISDIR(St.st_mode))
    throw EFCreateError(FileSaveErrorText(FileName, EISDIR));
  // Opening a pipe with no reader would wait for ever, and a device or a
  // socket is no document: neither is opened.
  if (!S_ISREG(St.st_mode))
    throw EFCreateError(QStringLiteral("«%1» — не обычный файл (канал, устройство или сокет): "
                                       "в него ничего не записано. Выберите другое имя.")
                          .arg(FileName));
  // Its owner made it read-only on purpose; root may write anything, so the
  // mode bits are asked as well as the access check.
  if ((St.st_mode & 0222) != 0 && ::faccessat(AT_FDCWD, Path.constData(), W_OK, AT_EACCESS) != 0 && errno == EROFS)
    throw EFCreateError(FileSaveErrorText(FileName, EROFS));
  if ((St.st_mode & 0222) == 0 || ::faccessat(AT_FDCWD, Path.constData(), W_OK, AT_EACCESS) != 0)
    throw EFCreateError(QStringLiteral("Файл «%1» только для чтения и не заменён. "
                                       "Разрешите запись в него или сохраните под другим именем.")
                          .arg(FileName));
}

// ---------------------------------------------------------------------------
// Temporary files of a save: ".velmora-<mark>-<n>.tmp" (a file being
// written), ".old" (a replaced file kept until its set is whole) and ".set"
// (a placing list), beside ".velmora-<mark>.lock", which the save holds
// locked. Who holds a mark is asked of the file system, never of this
// machine's processes: a save on another machine or in another pid
// namespace is seen as well.

static QByteArray FolderOf(const QByteArray& Path)
{
  const int Slash = Path.lastIndexOf('/');
  return Slash < 0 ? QByteArray(".") : (Slash == 0 ? QByteArray("/") : Path.left(Slash));
}

static constexpr char TempPrefix[] = ".velmora-";
static constexpr char LockSuffix[] = ".lock";
static constexpr char PlacingSuffix[] = ".set";
static constexpr int MarkLength = 16;

// A lock the file system keeps for the open file, not for the process: a
// second descriptor of the same process conflicts too. Where open file
// description locks are not known, a whole-file lock of the same kind.
static bool LockHeld(int Fd)
{
  struct flock L {};
  L.l_type = F_WRLCK;
  L.l_whence = SEEK_SET;
  if (::fcntl(Fd, F_OFD_SETLK, &L) == 0)
    return true;
  if (errno == EINVAL)
    return ::flock(Fd, LOCK_EX | LOCK_NB) == 0;
  return false;
}

class TTempLock {
public:
  TTempLock(QByteArray Folder, QByteArray Mark, int Fd)
      : FFolder(std::move(Folder)), FMark(std::move(Mark)), FLockPath(FFolder + '/' + TempPrefix + FMark + LockSuffix),
        FFd(Fd)
  {
  }
  TTempLock(const TTempLock&) = delete;
  TTempLock& operator=(const TTempLock&) = delete;
  // Every temporary name of the mark is gone by now.
  ~TTempLock()
  {
    ::unlink(FLockPath.constData());
    ::close(FFd);
  }
  QByteArray NewName(const char* Suffix)
  {
    return FFolder + '/' + TempPrefix + FMark + '-' + QByteArray::number(FNext.fetch_add(1)) + Suffix;
  }

private:
  QByteArray FFolder;
  QByteArray FMark;
  QByteArray FLockPath;
  int FFd;
  std::atomic<unsigned> FNext{0};
};

// A file system that keeps no locks (ENOLCK) leaves a lock file unlockable
// to others as well, so it counts as held. The byte tells a held lock from
// one just made and not yet locked.
static void HoldLock(int Fd)
{
  LockHeld(Fd);
  (void)!::write(Fd, "1", 1);
}

// The lock takes its name held and marked, so that a save killed as it
// makes its lock (in the middle of a slow create, say) leaves no lock file
// that looks young. A file system with no nameless files or no links gets
// it made under its name, and a kill there leaves an empty one a minute.
static std::shared_ptr<TTempLock> MakeTempLock(const QByteArray& Folder, int& Err)
{
  static std::mt19937_64 Rng{(std::uint64_t(std::random_device{}()) << 32) ^ std::random_device{}()};
  int Nameless = ::open(Folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (Nameless >= 0)
    HoldLock(Nameless);
  const QByteArray Self = "/proc/self/fd/" + QByteArray::number(Nameless);
  for (int Attempt = 0; Attempt < 100; ++Attempt) {
    const QByteArray Mark = QByteArray::number(qulonglong(Rng()), 16).rightJustified(MarkLength, '0');
    const QByteArray Path = Folder + '/' + TempPrefix + Mark + LockSuffix;
    if (Nameless >= 0) {
      if (::linkat(AT_FDCWD, Self.constData(), AT_FDCWD, Path.constData(), AT_SYMLINK_FOLLOW) == 0)
        return std::make_shared<TTempLock>(Folder, Mark, Nameless);
      if (errno == EEXIST)
        continue;
      ::close(std::exchange(Nameless, -1));
    }
    const int Fd = ::open(Path.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (Fd < 0) {
      if (errno == EEXIST)
        continue;
      Err = errno;
      return nullptr;
    }
    HoldLock(Fd);
    return std::make_shared<TTempLock>(Folder, Mark, Fd);
  }
  if (Nameless >= 0)
    ::close(Nameless);
  Err = EEXIST;
  return nullptr;
}

std::shared_ptr<TTempLock> TempLockIn(const String& Folder, const String& ToldName)
{
  static std::mutex Mutex;
  static std::map<QByteArray, std::weak_ptr<TTempLock>> Locks;
  const QByteArray Dir = QFile::encodeName(Folder.isEmpty() ? QStringLiteral(".") : Folder);
  const QByteArray Key = Dir.endsWith('/') && Dir.size() > 1 ? Dir.chopped(1) : Dir;
  const std::lock_guard<std::mutex> Guard(Mutex);
  if (std::shared_ptr<TTempLock> Held = Locks[Key].lock())
    return Held;
  int Err = 0;
  std::shared_ptr<TTempLock> Made = MakeTempLock(Key, Err);
  if (!Made)
    throw EFCreateError(FileSaveErrorText(ToldName, Err));
  Locks[Key] = Made;
  return Made;
}

QByteArray TempNameOf(TTempLock& Lock, const char* Suffix)
{
  return Lock.NewName(Suffix);
}

// The mark of one of our temporary names, or empty.
static QByteArray MarkOf(const QByteArray& Name)
{
  if (!Name.startsWith(TempPrefix))
    return QByteArray();
  const QByteArray Mark = Name.mid(int(sizeof(TempPrefix)) - 1, MarkLength);
  const QByteArray Rest = Name.mid(int(sizeof(TempPrefix)) - 1 + MarkLength);
  if (Mark.size() != MarkLength || !(Rest == LockSuffix || Rest.startsWith('-')))
    return QByteArray();
  for (const char C : Mark)
    if (!std::isxdigit(static_cast<unsigned char>(C)))
      return QByteArray();
  return Mark;
}

// Whether the save of Mark is gone: its lock file gone, or locked by us
// now (Held: the descriptor, to keep until its files are removed). A lock
// file not yet marked held is young unless a minute old.
static bool MarkIsStale(int Folder, const QByteArray& Mark, int& Held)
{
  Held = -1;
  const QByteArray Lock = TempPrefix + Mark + LockSuffix;
  const int Fd = ::openat(Folder, Lock.constData(), O_RDWR | O_CLOEXEC);
  if (Fd < 0)
    return errno == ENOENT;
  struct stat St {};
  if (!LockHeld(Fd) || ::fstat(Fd, &St) != 0 || (St.st_size == 0 && ::time(nullptr) - St.st_mtime < 60)) {
    ::close(Fd);
    return false;
  }
  Held = Fd;
  return true;
}

// ---------------------------------------------------------------------------
// Placing lists. A set of files takes its names one by one, each new file
// written whole beforehand; before the first, a list of the set is written
// beside them under a temporary name, and it goes once the set is placed.
// A list whose save was killed is finished at the next save into its
// folder: what is not yet placed takes its name in the list's order, so a
// reader never meets an older file after a newer one. A save that fails
// while it runs puts the old set back instead, for it tells the user so.

static bool SameFile(const QByteArray& Path, Int64 Device, Int64 Inode)
{
  struct stat St {};
  return ::lstat(Path.constData(), &St) == 0 && Int64(St.st_dev) == Device && Int64(St.st_ino) == Inode;
}

static bool Exists(const QByteArray& Path)
{
  struct stat St {};
  return ::lstat(Path.constData(), &St) == 0;
}

void UndoPlacedFiles(const std::vector<TPlacedFile>& Files)
{
  for (const TPlacedFile& F : Files)
    if (F.Kind == 'L' && SameFile(QFile::encodeName(F.Path), F.Device, F.Inode))
      return;
  for (const TPlacedFile& F : Files) {
    if (F.Kind == 'R')
      continue;
    const QByteArray Path = QFile::encodeName(F.Path), Temp = QFile::encodeName(F.Temp),
                     Backup = QFile::encodeName(F.Backup);
    if (SameFile(Path, F.Device, F.Inode)) {
      // The old file waits at its backup, or still at the new one's
      // temporary name after an exchange; a name that had no file loses it.
      if (!Backup.isEmpty() && Exists(Backup))
        ::rename(Backup.constData(), Path.constData());
      else if (!Temp.isEmpty() && Exists(Temp) && !SameFile(Temp, F.Device, F.Inode))
        ::rename(Temp.constData(), Path.constData());
      else
        ::unlink(Path.constData());
    } else if (!Backup.isEmpty() && !Exists(Path) && Exists(Backup)) {
      ::rename(Backup.constData(), Path.constData());
    }
  }
}

// Places, in order, what of Files is not yet placed and still parked, and
// removes the old files listed to go.
static void FinishPlacedFiles(const std::vector<TPlacedFile>& Files)
{
  for (const TPlacedFile& F : Files) {
    const QByteArray Path = QFile::encodeName(F.Path), Temp = QFile::encodeName(F.Temp);
    if (F.Kind == 'R') {
      if (SameFile(Path, F.Device, F.Inode))
        ::unlink(Path.constData());
    } else if (!SameFile(Path, F.Device, F.Inode) && !Temp.isEmpty() && SameFile(Temp, F.Device, F.Inode)) {
      ::rename(Temp.constData(), Path.constData());
    }
  }
}

// Each entry is "<kind> <device> <inode>", its path, temporary name and
// backup, each ending with a NUL. The list takes its name only once whole.
static void FinishPlacing(int Folder, const char* Name)
{
  const int Fd = ::openat(Folder, Name, O_RDONLY | O_CLOEXEC);
  if (Fd < 0)
    return;
  QByteArray Text;
  char Block[4096];
  for (ssize_t N; (N = ::read(Fd, Block, sizeof Block)) > 0;)
    Text.append(Block, qsizetype(N));
  ::close(Fd);
  std::vector<TPlacedFile> Files;
  const QList<QByteArray> Fields = Text.split('\0');
  for (qsizetype I = 0; I + 4 < Fields.size(); I += 4) {
    const QList<QByteArray> Head = Fields[I].split(' ');
    if (Head.size() != 3 || Head[0].size() != 1)
      return;
    Files.push_back({Head[0][0], QFile::decodeName(Fields[I + 1]), QFile::decodeName(Fields[I + 2]),
                     QFile::decodeName(Fields[I + 3]), Head[1].toLongLong(), Head[2].toLongLong()});
  }
  FinishPlacedFiles(Files);
}

void RemoveStaleTempFiles(const String& Folder)
{
  DIR* D = ::opendir(QFile::encodeName(Folder).constData());
  if (!D)
    return;
  std::map<QByteArray, std::vector<QByteArray>> Marks;
  while (const dirent* E = ::readdir(D)) {
    const QByteArray Name(E->d_name);
    const QByteArray Mark = MarkOf(Name);
    if (!Mark.isEmpty())
      Marks[Mark].push_back(Name);
  }
  for (auto& [Mark, Names] : Marks) {
    int Held = -1;
    if (!MarkIsStale(::dirfd(D), Mark, Held))
      continue;
    // The lists first: they place the new files from their temporary names.
    for (const QByteArray& Name : Names)
      if (Name.endsWith(PlacingSuffix))
        FinishPlacing(::dirfd(D), Name.constData());
    for (const QByteArray& Name : Names)
      if (!Name.endsWith(LockSuffix))
        ::unlinkat(::dirfd(D), Name.constData(), 0);
    ::unlinkat(::dirfd(D), (TempPrefix + Mark + LockSuffix).constData(), 0);
    if (Held >= 0)
      ::close(Held);
  }
  ::closedir(D);
}

// A write past the file size limit fails with EFBIG instead of ending the
// program, so that the save reports it and the old file stays.
void IgnoreFileSizeSignal()
{
  static std::once_flag Once;
  std::call_once(Once, [] { std::signal(SIGXFSZ, SIG_IGN); });
}

// A new temporary name in Lock's folder, made exclusively and opened with
// Access; its descriptor.
static int OpenNamedTemp(TTempLock& Lock, const char* Suffix, int Access, mode_t Mode, QByteArray& Name)
{
  for (int Attempt = 0; Attempt < 100; ++Attempt) {
    Name = Lock.NewName(Suffix);
    const int Fd = ::open(Name.constData(), Access | O_CREAT | O_EXCL | O_CLOEXEC, Mode);
    if (Fd >= 0 || errno != EEXIST)
      return Fd;
  }
  return -1;
}

// Gives a file with no name (Name empty) a temporary one.
static bool NameTemp(int Fd, TTempLock& Lock, QByteArray& Name)
{
  if (!Name.isEmpty())
    return true;
  const QByteArray Self = "/proc/self/fd/" + QByteArray::number(Fd);
  for (int Attempt = 0; Attempt < 100; ++Attempt) {
    const QByteArray Candidate = Lock.NewName(".tmp");
    if (::linkat(AT_FDCWD, Self.constData(), AT_FDCWD, Candidate.constData(), AT_SYMLINK_FOLLOW) == 0) {
      Name = Candidate;
      return true;
    }
    if (errno != EEXIST)
      return false;
  }
  return false;
}

// The folder's entry for the new name is on the disk only once the folder
// itself is flushed.
static bool SyncFolderOf(const QByteArray& Path)
{
  const int Fd = ::open(FolderOf(Path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (Fd < 0)
    return false;
  const bool Synced = ::fsync(Fd) == 0;
  ::close(Fd);
  return Synced;
}

TFileIdentity FileIdentityOf(const String& Path)
{
  struct stat St {};
  if (::stat(QFile::encodeName(Path).constData(), &St) != 0)
    return {Path, -1, -1};
  return {Path, Int64(St.st_dev), Int64(St.st_ino)};
}

String WritePlacingList(TTempLock& Lock, const String& ToldName, const std::vector<TPlacedFile>& Files)
{
  QByteArray Text;
  auto Absolute = [](const String& P) { return P.isEmpty() ? QByteArray() : QFile::encodeName(QFileInfo(P).absoluteFilePath()); };
  for (const TPlacedFile& F : Files) {
    Text += F.Kind;
    Text += ' ' + QByteArray::number(F.Device) + ' ' + QByteArray::number(F.Inode) + '\0';
    Text += Absolute(F.Path) + '\0' + Absolute(F.Temp) + '\0' + Absolute(F.Backup) + '\0';
  }
  // Written under a name of its own, it takes the list's only once whole:
  // a list is a promise that the set can be finished.
  QByteArray Name;
  const int Fd = OpenNamedTemp(Lock, ".tmp", O_WRONLY, 0600, Name);
  if (Fd < 0)
    throw WriteErrorFor(ToldName);
  bool Written = true;
  for (qsizetype At = 0; Written && At < Text.size();) {
    const ssize_t N = ::write(Fd, Text.constData() + At, std::size_t(Text.size() - At));
    Written = N > 0;
    At += N > 0 ? N : 0;
  }
  Written = Written && ::fsync(Fd) == 0;
  const int Err = Written ? 0 : (errno ? errno : EIO);
  ::close(Fd);
  const QByteArray List = Lock.NewName(PlacingSuffix);
  if (!Written || ::rename(Name.constData(), List.constData()) != 0) {
    ::unlink(Name.constData());
    throw WriteErrorFor(ToldName, Err ? Err : errno);
  }
  if (!SyncFolderOf(List)) {
    const int SyncErr = errno;
    ::unlink(List.constData());
    throw WriteErrorFor(ToldName, SyncErr);
  }
  return QFile::decodeName(List);
}

void RemovePlacingList(const String& List)
{
  if (!List.isEmpty())
    ::unlink(QFile::encodeName(List).constData());
}

// Renames From to To where no file has To. A file system that cannot
// rename without replacing (many network and user-space ones) is asked
// first whether To is free.
static bool RenameNoReplace(const QByteArray& From, const QByteArray& To)
{
  if (::renameat2(AT_FDCWD, From.constData(), AT_FDCWD, To.constData(), RENAME_NOREPLACE) == 0)
    return true;
  if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
    return false;
  if (Exists(To)) {
    errno = EEXIST;
    return false;
  }
  return ::rename(From.constData(), To.constData()) == 0;
}

void PlaceSetFile(const TPlacedFile& File, const String& ToldName)
{
  const QByteArray Path = QFile::encodeName(File.Path), Temp = QFile::encodeName(File.Temp),
                   Backup = QFile::encodeName(File.Backup);
  bool Done = true;
  if (File.Kind == 'R') {
    // Only the file listed goes: one made there since stays.
    Done = !SameFile(Path, File.Device, File.Inode) || ::unlink(Path.constData()) == 0 || errno == ENOENT;
  } else if (Exists(Path)) {
    // The name never lacks a file: the old one is exchanged for the new,
    // then waits at its backup; else it goes to the backup first.
    if (::renameat2(AT_FDCWD, Temp.constData(), AT_FDCWD, Path.constData(), RENAME_EXCHANGE) == 0)
      ::rename(Temp.constData(), Backup.constData());
    else if (errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)
      Done = ::rename(Path.constData(), Backup.constData()) == 0 && RenameNoReplace(Temp, Path);
    else
      Done = false;
  } else {
    Done = RenameNoReplace(Temp, Path);
  }
  if (!Done || !SyncFolderOf(Path))
    throw WriteErrorFor(ToldName);
}

// A replaced file keeps who may read it.
static bool KeepModeOf(const QByteArray& Target, int Fd)
{
  struct stat Old {};
  return ::stat(Target.constData(), &Old) != 0 || ::fchmod(Fd, Old.st_mode & 07777) == 0;
}

TSafeFileStream::TTempFile TSafeFileStream::CreateTempBeside(const String& FileName, bool Tidy, const String& ToldName)
{
  IgnoreFileSizeSignal();
  CheckFileReplaceable(FileName);
  const String Target = ReplacedFileOf(FileName);
  const QByteArray Folder = FolderOf(QFile::encodeName(Target));
  if (Tidy)
    RemoveStaleTempFiles(QFile::decodeName(Folder));
  // A file with no name leaves nothing when the program is killed; a file
  // system without them gets a short temporary name.
  QByteArray Name;
  std::shared_ptr<TTempLock> Lock;
  int Fd = ::open(Folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
  if (Fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
    Lock = TempLockIn(QFile::decodeName(Folder), ToldName);
    Fd = OpenNamedTemp(*Lock, ".tmp", O_RDWR, 0666, Name);
  }
  if (Fd < 0)
    throw EFCreateError(FileSaveErrorText(ToldName, errno));
  std::FILE* F = ::fdopen(Fd, "w+b");
  if (!F) {
    const int Err = errno;
    ::close(Fd);
    if (!Name.isEmpty())
      ::unlink(Name.constData());
    throw EFCreateError(FileSaveErrorText(ToldName, Err));
  }
  return {F, QFile::decodeName(Name), Target, Lock};
}

TSafeFileStream::TSafeFileStream(const String& AFileName, bool Tidy, const String& ToldName)
  : TSafeFileStream(AFileName, ToldName.isEmpty() ? AFileName : ToldName,
                    CreateTempBeside(AFileName, Tidy, ToldName.isEmpty() ? AFileName : ToldName))
{
}

TSafeFileStream::TSafeFileStream(const String& AFileName, const String& ToldName, const TTempFile& Temp)
  : TFileStream(AFileName, Temp.File), FToldName(ToldName), FTempName(Temp.Name), FTarget(Temp.Target),
    FLock(Temp.Lock)
{
}

EWriteError TSafeFileStream::WriteError() const
{
  return WriteErrorFor(FToldName, WriteErrno());
}

TSafeFileStream::~TSafeFileStream()
{
  if (FDone)
    return;
  CloseFile();
  if (!FTempName.isEmpty())
    ::unlink(QFile::encodeName(FTempName).constData());
}

// Flushes the data to the disk and names it; the temporary name is given.
QByteArray TSafeFileStream::FlushAndName()
{
  std::FILE* F = File();
  QByteArray Temp = QFile::encodeName(FTempName);
  const QByteArray Target = QFile::encodeName(FTarget);
  // A failure removes the new file: nothing is left to remove after it.
  auto Abandon = [&] {
    CloseFile();
    if (!Temp.isEmpty())
      ::unlink(Temp.constData());
    FDone = true;
  };
  // The temporary name, once there, is the save's while its lock is held.
  bool Named = std::fflush(F) == 0 && ::fsync(::fileno(F)) == 0 && KeepModeOf(Target, ::fileno(F));
  if (Named && !FLock) {
    try {
      FLock = TempLockIn(QFile::decodeName(FolderOf(Target)), FToldName);
    } catch (const Exception&) {
      Abandon();
      throw;
    }
  }
  if (!Named || !NameTemp(::fileno(F), *FLock, Temp)) {
    const EWriteError Error = WriteErrorFor(FToldName);
    Abandon();
    throw Error;
  }
  CloseFile();
  FDone = true;
  return Temp;
}

void TSafeFileStream::Commit()
{
  if (FDone)
    return;
  const QByteArray Temp = FlushAndName();
  const QByteArray Target = QFile::encodeName(FTarget);
  const bool Renamed = ::rename(Temp.constData(), Target.constData()) == 0;
  const int Err = errno;
  if (!Renamed)
    ::unlink(Temp.constData());
  FLock.reset();   // no temporary name of this save is left
  if (!Renamed)
    throw WriteErrorFor(FToldName, Err);
  if (!SyncFolderOf(Target))
    throw WriteErrorFor(FToldName);
}

TFileIdentity TSafeFileStream::Identity() const
{
  struct stat St {};
  if (FDone || ::fstat(::fileno(File()), &St) != 0)
    return {FTarget, -1, -1};
  return {FTarget, Int64(St.st_dev), Int64(St.st_ino)};
}

String TSafeFileStream::Park()
{
  if (FDone)
    return String();
  return QFile::decodeName(FlushAndName());
}

// ---------------------------------------------------------------------------
// Scratch files: no name from the first instant (O_TMPFILE, never to be
// linked), or a name unlinked as soon as it is opened where the file system
// has no such files.

static String ScratchFolder()
{
  const QByteArray Dir = qgetenv("TMPDIR");
  return Dir.isEmpty() ? QStringLiteral("/tmp") : QFile::decodeName(Dir);
}

static std::FILE* OpenScratchFile(const String& Folder)
{
  const QByteArray Dir = QFile::encodeName(Folder);
  int Fd = ::open(Dir.constData(), O_TMPFILE | O_EXCL | O_RDWR | O_CLOEXEC, 0600);
  if (Fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
    QByteArray Pattern = Dir + "/.velmora-scratch-XXXXXX";
    Fd = ::mkostemp(Pattern.data(), O_CLOEXEC);
    if (Fd >= 0)
      ::unlink(Pattern.constData());
  }
  std::FILE* F = Fd < 0 ? nullptr : ::fdopen(Fd, "w+b");
  if (!F) {
    const int Err = errno;
    if (Fd >= 0)
      ::close(Fd);
    throw EFCreateError(
      QStringLiteral("Временный файл в папке «%1» не создан: %2.").arg(Folder, FileErrorCause(Err)));
  }
  return F;
}

TScratchFileStream::TScratchFileStream() : TScratchFileStream(ScratchFolder()) {}

TScratchFileStream::TScratchFileStream(const String& Folder) : TFileStream(Folder, OpenScratchFile(Folder)) {}

EWriteError TScratchFileStream::WriteError() const
{
  return EWriteError(
    QStringLiteral("Временный файл в папке «%1» не записан: %2.").arg(FileName(), FileErrorCause(WriteErrno())));
}

void SaveBytesToFile(const String& FileName, const QByteArray& Bytes)
{
  TSafeFileStream File(FileName);
  File.WriteBuffer(Bytes.constData(), Integer(Bytes.size()));
  File.Commit();
}

Integer TFileStream::Read(void* Buffer, Integer Count)
{
  if (Count <= 0)
    return 0;
  return Integer(std::fread(Buffer, 1, std::size_t(Count), FFile));
}

// Each write reaches the file before it returns, so a full disk fails the
// write that the caller sees, rather than the close that cannot report it;
// its cause is kept for the error.
Integer TFileStream::Write(const void* Buffer, Integer Count)
{
  if (Count <= 0)
    return 0;
  const std::size_t Done = std::fwrite(Buffer, 1, std::size_t(Count), FFile);
  if (Done == std::size_t(Count) && std::fflush(FFile) == 0)
    return Integer(Done);
  FWriteErrno = errno;
  return Done == std::size_t(Count) ? 0 : Integer(Done);
}

EWriteError TFileStream::WriteError() const
{
  return WriteErrorFor(FFileName, WriteErrno());
}

Int64 TFileStream::Seek(Int64 Offset, TSeekOrigin Origin)
{
  const int Whence = Origin == soBeginning ? SEEK_SET : (Origin == soCurrent ? SEEK_CUR : SEEK_END);
  if (fseeko(FFile, off_t(Offset), Whence) != 0)
    return -1;
  return Int64(ftello(FFile));
}

Int64 TFileStream::Size() const
{
  const off_t Pos = ftello(FFile);
  fseeko(FFile, 0, SEEK_END);
  const off_t End = ftello(FFile);
  fseeko(FFile, Pos, SEEK_SET);
  return Int64(End);
}

void TFileStream::SetSize(Int64 NewSize)
{
  std::fflush(FFile);
  const Int64 Pos = Position();
  if (ftruncate(fileno(FFile), off_t(NewSize)) != 0)
    throw EStreamError(QStringLiteral("Stream write error"));
  Seek(std::min(Pos, NewSize), soBeginning);
}

String TResourceStream::PathOf(const String& ResName)
{
  return QStringLiteral(":/forms/") + ResName;
}

bool TResourceStream::Exists(const String& ResName)
{
  return QFile::exists(PathOf(ResName));
}

QStringList TResourceStream::Names()
{
  return QDir(PathOf(String())).entryList(QDir::Files);
}

TResourceStream::TResourceStream(const String& ResName)
{
  QFile F(PathOf(ResName));
  if (!F.open(QIODevice::ReadOnly))
    throw EResNotFound(QStringLiteral("Resource %1 not found").arg(ResName));
  FData = F.readAll();
  SetPointer(FData.data(), FData.size());
}

Integer TResourceStream::Write(const void* Buffer, Integer Count)
{
  (void)Buffer;
  (void)Count;
  throw EStreamError(QStringLiteral("Can't write to a read-only resource stream"));
}

