// ClassesStreams.cpp: the streams of Classes.h, and the one way a file is
// written (temporary files, placing lists, scratch files).
#include "platform/rtl/Classes.h"

#include "platform/rtl/ScopeExit.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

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
#include <sys/fsuid.h>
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
// Placing saved files. A save writes its files whole under temporary names
// ".velmora-<random>-<n>.tmp" and gives them their names under a lock of
// their folder (the folder itself, locked by the file system, so a save in
// another pid or mount namespace or on another machine waits as well), so
// that two saves of one set never mix. What a save may replace or remove
// is decided only from what it wrote: the names of its own files, and the
// record ".velmora-<key>-<random>.set" an earlier save of the same chosen
// name left, which names the files of that set by their names in the
// folder. Records and temporary files found in a folder are data: one is
// obeyed only when this user made it there (its owner, this folder, one
// link) and it names only the chosen name and names derived from it.

static QByteArray FolderOf(const QByteArray& Path)
{
  const int Slash = Path.lastIndexOf('/');
  return Slash < 0 ? QByteArray(".") : (Slash == 0 ? QByteArray("/") : Path.left(Slash));
}

static QByteArray NameOf(const QByteArray& Path)
{
  return Path.mid(Path.lastIndexOf('/') + 1);
}

static constexpr char TempPrefix[] = ".velmora-";
static constexpr char TempSuffix[] = ".tmp";
static constexpr char RecordSuffix[] = ".set";
static constexpr char RecordMagic[] = "velmora-set 1";
// Where a folder takes no lock of its own (a network file system).
static constexpr char FolderLockName[] = ".velmora.lock";
static constexpr int HexLength = 16;

static QByteArray RandomHex()
{
  static std::mutex Mutex;
  static std::mt19937_64 Rng{(std::uint64_t(std::random_device{}()) << 32) ^ std::random_device{}()};
  const std::lock_guard<std::mutex> Guard(Mutex);
  return QByteArray::number(qulonglong(Rng()), 16).rightJustified(HexLength, '0');
}

static bool IsHex(const QByteArray& S)
{
  return S.size() == HexLength && std::all_of(S.begin(), S.end(), [](char C) { return std::isxdigit(uchar(C)); });
}

// The key of a chosen name in its records' names.
static QByteArray RecordKey(const QByteArray& Chosen)
{
  return QCryptographicHash::hash(Chosen, QCryptographicHash::Sha1).toHex().left(HexLength);
}

// ".velmora-<16 hex>-<digits>.tmp"
static bool IsTempName(const QByteArray& Name)
{
  const qsizetype Head = qsizetype(sizeof(TempPrefix)) - 1;
  if (!Name.startsWith(TempPrefix) || !Name.endsWith(TempSuffix) || Name.size() <= Head + HexLength + 1 + 4)
    return false;
  const QByteArray Number = Name.mid(Head + HexLength + 1, Name.size() - Head - HexLength - 1 - 4);
  return IsHex(Name.mid(Head, HexLength)) && Name[Head + HexLength] == '-' && !Number.isEmpty() &&
         std::all_of(Number.begin(), Number.end(), [](char C) { return C >= '0' && C <= '9'; });
}

// ".velmora-<16 hex key>-<16 hex>.set"; the key.
static QByteArray RecordKeyOfName(const QByteArray& Name)
{
  const qsizetype Head = qsizetype(sizeof(TempPrefix)) - 1;
  if (!Name.startsWith(TempPrefix) || !Name.endsWith(RecordSuffix) || Name.size() != Head + 2 * HexLength + 1 + 4 ||
      Name[Head + HexLength] != '-' || !IsHex(Name.mid(Head, HexLength)) ||
      !IsHex(Name.mid(Head + HexLength + 1, HexLength)))
    return QByteArray();
  return Name.mid(Head, HexLength);
}

// A name of an entry of the folder itself: no path, no "..".
static bool PlainName(const QByteArray& Name)
{
  return !Name.isEmpty() && Name.size() <= 255 && Name != "." && Name != ".." && !Name.contains('/') &&
         !Name.contains('\0');
}

bool DerivedFileName(const String& Chosen, const String& Name)
{
  const QByteArray C = QFile::encodeName(Chosen), N = QFile::encodeName(Name);
  if (!PlainName(C) || !PlainName(N) || N.startsWith(TempPrefix))
    return false;
  if (N == C)
    return true;
  // The stem is cut only where the whole name would not fit.
  static const QRegularExpression Tail(QStringLiteral("^(\\d+\\.html|_.*\\.(jpg|png))$"));
  const String Stem = ChangeFileExt(Chosen, String());
  QStringList Stems{Stem, Stem.trimmed()};
  if (Stem.trimmed().isEmpty())
    Stems << QStringLiteral("report");
  for (const String& S : std::as_const(Stems))
    for (qsizetype L = S.size(); L > 0 && (L == S.size() || N.size() >= 240); --L)
      if (Name.startsWith(S.left(L)) && Tail.match(Name.mid(L)).hasMatch())
        return true;
  return false;
}

// The user a save's files belong to: its file system user.
static uid_t FileUser()
{
  return uid_t(::setfsuid(uid_t(-1)));
}

static String LockErrorText(const String& ToldName, const String& Cause)
{
  return QStringLiteral("Файл «%1» не сохранён: папку не удалось заблокировать от других сохранений в неё (%2).")
    .arg(ToldName, Cause);
}

// Why a lock was refused where the file system gives none.
static String NoLocksCause()
{
  return QStringLiteral("файловая система не даёт в ней блокировок");
}

// The folder held against every other save's placing into it while this
// save's files take their names: the folder's own lock, or where the file
// system keeps none for folders, a lock file's. A save waits for another;
// one that cannot lock is refused.
class TFolderLock {
public:
  TFolderLock(const QByteArray& Folder, const String& ToldName)
  {
    FDir = ::open(Folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (FDir < 0)
      throw EFCreateError(FileSaveErrorText(ToldName, errno));
    const int Err = Wait([&] { return ::flock(FDir, LOCK_EX); });
    String Cause;
    if (Err == EBADF || Err == EINVAL || Err == ENOLCK || Err == EOPNOTSUPP || Err == ENOSYS)
      Cause = LockFile();
    else if (Err)
      Cause = NoLocksCause();
    if (!Cause.isEmpty()) {
      ::close(FDir);
      if (FLockFile >= 0)
        ::close(FLockFile);
      throw EFCreateError(LockErrorText(ToldName, Cause));
    }
  }
  TFolderLock(const TFolderLock&) = delete;
  TFolderLock& operator=(const TFolderLock&) = delete;
  ~TFolderLock()
  {
    if (FLockFile >= 0)
      ::close(FLockFile);
    ::close(FDir);
  }
  int Dir() const { return FDir; }

private:
  template <class TCall>
  static int Wait(TCall Call)
  {
    while (Call() != 0)
      if (errno != EINTR)
        return errno;
    return 0;
  }
  // Why the entry at the lock file's name cannot be locked.
  String LockFileCause(int Err) const
  {
    struct stat St {};
    if (::fstatat(FDir, FolderLockName, &St, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(St.st_mode))
      return QStringLiteral("её файл блокировки «%1» — не обычный файл").arg(QLatin1String(FolderLockName));
    if (Err == EACCES || Err == EPERM)
      return QStringLiteral("её файл блокировки «%1» закрыт для записи").arg(QLatin1String(FolderLockName));
    return FileErrorCause(Err);
  }
  // The lock file is only locked, never read, and any account may lock it:
  // a save of another user waits for the lock rather than being refused.
  // It is opened where it stands (a folder may forbid creating over
  // another's file) and made only where it is missing. The lock counts only
  // while the name still has the file locked. Empty when locked, else why not.
  String LockFile()
  {
    for (int Attempt = 0; Attempt < 100; ++Attempt) {
      constexpr int Flags = O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
      FLockFile = ::openat(FDir, FolderLockName, Flags);
      if (FLockFile < 0 && errno == ENOENT) {
        FLockFile = ::openat(FDir, FolderLockName, Flags | O_CREAT | O_EXCL, 0666);
        if (FLockFile < 0 && errno == EEXIST)
          continue;
        if (FLockFile < 0)
          return FileErrorCause(errno);
        ::fchmod(FLockFile, 0666);   // not narrowed by this user's umask
      }
      if (FLockFile < 0)
        return LockFileCause(errno);
      struct stat Held {}, Named {};
      if (::fstat(FLockFile, &Held) != 0 || !S_ISREG(Held.st_mode))
        return LockFileCause(EINVAL);
      struct flock L {};
      L.l_type = F_WRLCK;
      L.l_whence = SEEK_SET;
      int Err = Wait([&] { return ::fcntl(FLockFile, F_OFD_SETLKW, &L); });
      if (Err == EINVAL)
        Err = Wait([&] { return ::flock(FLockFile, LOCK_EX); });
      if (Err)
        return NoLocksCause();
      if (::fstatat(FDir, FolderLockName, &Named, AT_SYMLINK_NOFOLLOW) == 0 && Named.st_ino == Held.st_ino &&
          Named.st_dev == Held.st_dev)
        return String();
      ::close(std::exchange(FLockFile, -1));
    }
    return NoLocksCause();
  }

  int FDir = -1;
  int FLockFile = -1;
};

namespace {

// A file of a set as its record names it: its name, the temporary name it
// was written under and its inode.
struct TRecordEntry {
  QByteArray Name;
  QByteArray Temp;
  qint64 Inode = -1;
};

struct TRecord {
  QByteArray File;     // the record's own name
  QByteArray Chosen;
  qint64 Generation = 0;
  std::vector<TRecordEntry> Entries;
};

// The entry Name of the folder, a link not followed, when it is a regular
// file of User's with one name.
bool OwnFile(int Dir, const QByteArray& Name, uid_t User, struct stat& St)
{
  return ::fstatat(Dir, Name.constData(), &St, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(St.st_mode) &&
         St.st_uid == User;
}

// The record File of the folder, when this user made it here and it names
// only the chosen name and names derived from it; else nothing is taken
// from it.
bool ReadRecord(int Dir, const QByteArray& File, uid_t User, ino_t Folder, TRecord& Record)
{
  struct stat St {};
  if (!OwnFile(Dir, File, User, St) || St.st_nlink != 1 || St.st_size > 64 * 1024 * 1024)
    return false;
  const int Fd = ::openat(Dir, File.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (Fd < 0)
    return false;
  const ScopeExit Close([Fd] { ::close(Fd); });
  struct stat Opened {};
  if (::fstat(Fd, &Opened) != 0 || Opened.st_ino != St.st_ino || Opened.st_uid != User)
    return false;
  QByteArray Text;
  char Block[65536];
  for (ssize_t N; (N = ::read(Fd, Block, sizeof Block)) > 0;)
    Text.append(Block, qsizetype(N));
  const QList<QByteArray> F = Text.split('\0');
  // magic, folder, generation, chosen name, count, the entries, "end", and
  // the empty piece after the last NUL.
  if (F.size() < 7 || F[0] != RecordMagic || F.back() != QByteArray() || F[F.size() - 2] != "end")
    return false;
  bool Ok = false;
  const qlonglong Count = F[4].toLongLong(&Ok);
  if (!Ok || Count < 0 || F.size() != 7 + 3 * Count || F[1].toULongLong() != qulonglong(Folder))
    return false;
  Record.File = File;
  Record.Chosen = F[3];
  Record.Generation = F[2].toLongLong(&Ok);
  if (!Ok || RecordKeyOfName(File) != RecordKey(Record.Chosen) || !PlainName(Record.Chosen))
    return false;
  const String Chosen = QFile::decodeName(Record.Chosen);
  for (qlonglong I = 0; I < Count; ++I) {
    TRecordEntry E{F[5 + 3 * I], F[6 + 3 * I], F[7 + 3 * I].toLongLong(&Ok)};
    if (!Ok || !DerivedFileName(Chosen, QFile::decodeName(E.Name)) || !IsTempName(E.Temp))
      return false;
    Record.Entries.push_back(std::move(E));
  }
  return true;
}

// This user's records of the folder, by chosen name, oldest first.
std::map<QByteArray, std::vector<TRecord>> OwnRecords(int Dir, uid_t User, const QList<QByteArray>& Names)
{
  struct stat Folder {};
  std::map<QByteArray, std::vector<TRecord>> Records;
  if (::fstat(Dir, &Folder) != 0)
    return Records;
  for (const QByteArray& Name : Names) {
    TRecord R;
    if (!RecordKeyOfName(Name).isEmpty() && ReadRecord(Dir, Name, User, Folder.st_ino, R))
      Records[R.Chosen].push_back(std::move(R));
  }
  for (auto& [Chosen, List] : Records)
    std::sort(List.begin(), List.end(), [](const TRecord& A, const TRecord& B) { return A.Generation < B.Generation; });
  return Records;
}

// The names in the folder that may be ours: temporary files and records.
QList<QByteArray> MarkedNames(int Dir)
{
  QList<QByteArray> Names;
  const int Again = ::dup(Dir);
  DIR* D = Again < 0 ? nullptr : ::fdopendir(Again);
  if (!D) {
    if (Again >= 0)
      ::close(Again);
    return Names;
  }
  ::rewinddir(D);
  while (const dirent* E = ::readdir(D))
    if (std::strncmp(E->d_name, TempPrefix, sizeof(TempPrefix) - 1) == 0)
      Names << QByteArray(E->d_name);
  ::closedir(D);
  return Names;
}

bool HasName(const TRecord& R, const QByteArray& Name)
{
  return std::any_of(R.Entries.begin(), R.Entries.end(), [&](const TRecordEntry& E) { return E.Name == Name; });
}

// The files of an older set that the newer one has not: each still the
// one the older record names, a file of this user's.
void RemoveOlderSets(int Dir, uid_t User, const std::vector<TRecord>& Older, const TRecord* Newer,
                     const QByteArrayList& Kept)
{
  for (const TRecord& R : Older) {
    for (const TRecordEntry& E : R.Entries) {
      struct stat St {};
      if ((Newer && HasName(*Newer, E.Name)) || Kept.contains(E.Name))
        continue;
      if (OwnFile(Dir, E.Name, User, St) && qint64(St.st_ino) == E.Inode)
        ::unlinkat(Dir, E.Name.constData(), 0);
    }
    ::unlinkat(Dir, R.File.constData(), 0);
  }
}

// A record names a set beside its chosen name: one of the chosen name alone
// is needed no longer once its files are placed.
bool NamesMoreThanChosen(const TRecord& R)
{
  return std::any_of(R.Entries.begin(), R.Entries.end(), [&](const TRecordEntry& E) { return E.Name != R.Chosen; });
}

// What killed saves of this user left in the folder (its lock held): a set
// being placed is finished from its record, by names in this folder, and
// the sets before it go; a temporary file that no running save holds goes,
// but for Own, the placing save's. Another user's files, and files this
// one did not make here, stay.
void Tidy(int Dir, uid_t User, const QByteArrayList& Own)
{
  const QList<QByteArray> Names = MarkedNames(Dir);
  for (auto& [Chosen, List] : OwnRecords(Dir, User, Names)) {
    const TRecord Last = List.back();
    for (const TRecordEntry& E : Last.Entries) {
      struct stat St {};
      if (OwnFile(Dir, E.Temp, User, St) && qint64(St.st_ino) == E.Inode)
        ::renameat(Dir, E.Temp.constData(), Dir, E.Name.constData());
    }
    List.pop_back();
    RemoveOlderSets(Dir, User, List, &Last, {});
    if (!NamesMoreThanChosen(Last))
      ::unlinkat(Dir, Last.File.constData(), 0);
  }
  // A running save holds its temporary file locked while it has a name.
  for (const QByteArray& Name : Names) {
    struct stat St {};
    if (!IsTempName(Name) || Own.contains(Name) || !OwnFile(Dir, Name, User, St) || St.st_nlink != 1)
      continue;
    const int Fd = ::openat(Dir, Name.constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (Fd < 0)
      continue;
    struct stat Opened {};
    if (::fstat(Fd, &Opened) == 0 && Opened.st_ino == St.st_ino && ::flock(Fd, LOCK_EX | LOCK_NB) == 0)
      ::unlinkat(Dir, Name.constData(), 0);
    ::close(Fd);
  }
}

} // namespace

// The folder's entry for the new name is on the disk only once the folder
// itself is flushed.
static bool SyncFolder(int Dir)
{
  return ::fsync(Dir) == 0 || errno == EINVAL;
}

// The file a name of the set replaces keeps who may read it.
static void KeepModeAt(int Dir, const QByteArray& Name, int Fd)
{
  struct stat Old {};
  if (::fstatat(Dir, Name.constData(), &Old, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(Old.st_mode))
    ::fchmod(Fd, Old.st_mode & 07777);
}

// Bytes written whole as the new file Temp of the folder and flushed to
// the disk, with the mode of the file named Replaced when there is one;
// the new file's status. EWriteError naming ToldName and the cause when it
// cannot be, nothing of it left.
static struct stat WriteTempFile(int Dir, const QByteArray& Temp, const QByteArray& Bytes, mode_t Mode,
                                 const QByteArray& Replaced, const String& ToldName)
{
  const int Fd = ::openat(Dir, Temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, Mode);
  if (Fd < 0)
    throw WriteErrorFor(ToldName, errno);
  bool Written = true;
  for (qsizetype At = 0; Written && At < Bytes.size();) {
    const ssize_t Done = ::write(Fd, Bytes.constData() + At, std::size_t(Bytes.size() - At));
    Written = Done > 0;
    At += Done > 0 ? Done : 0;
  }
  int Err = Written ? 0 : (errno ? errno : EIO);
  if (Written && !Replaced.isEmpty())
    KeepModeAt(Dir, Replaced, Fd);
  struct stat St {};
  if (Written && (::fsync(Fd) != 0 || ::fstat(Fd, &St) != 0)) {
    Written = false;
    Err = errno ? errno : EIO;
  }
  ::close(Fd);
  if (!Written) {
    ::unlinkat(Dir, Temp.constData(), 0);
    throw WriteErrorFor(ToldName, Err);
  }
  return St;
}

// The record of a set, written under the temporary name Temp and given its
// own only once whole and on the disk.
static void WriteRecord(int Dir, const QByteArray& Temp, const QByteArray& Mark, TRecord& R, const String& ToldName)
{
  struct stat Folder {};
  if (::fstat(Dir, &Folder) != 0)
    throw WriteErrorFor(ToldName, errno);
  QByteArray Text = QByteArray(RecordMagic) + '\0' + QByteArray::number(qulonglong(Folder.st_ino)) + '\0' +
                    QByteArray::number(R.Generation) + '\0' + R.Chosen + '\0' +
                    QByteArray::number(qsizetype(R.Entries.size())) + '\0';
  for (const TRecordEntry& E : R.Entries)
    Text += E.Name + '\0' + E.Temp + '\0' + QByteArray::number(E.Inode) + '\0';
  Text += QByteArray("end") + '\0';
  WriteTempFile(Dir, Temp, Text, 0600, QByteArray(), ToldName);
  R.File = TempPrefix + RecordKey(R.Chosen) + '-' + Mark + RecordSuffix;
  if (::renameat(Dir, Temp.constData(), Dir, R.File.constData()) != 0)
    throw WriteErrorFor(ToldName, errno);
  if (!SyncFolder(Dir))
    throw WriteErrorFor(ToldName, errno);
}

void FinishKilledSaves(const String& Folder)
{
  const TFolderLock Lock(QFile::encodeName(Folder.isEmpty() ? QStringLiteral(".") : Folder), Folder);
  Tidy(Lock.Dir(), FileUser(), {});
}

struct TFolderPlacing::TFile {
  QByteArray Name;
  QByteArray Temp;
  qint64 Inode = -1;
};

TFolderPlacing::TFolderPlacing(const String& Folder, const String& ChosenName, const String& ToldName)
  : FFolder(QFile::encodeName(Folder.isEmpty() ? QStringLiteral(".") : Folder)), FChosen(QFile::encodeName(ChosenName)),
    FToldName(ToldName), FLock(std::make_unique<TFolderLock>(FFolder, ToldName)), FMark(RandomHex())
{
  IgnoreFileSizeSignal();
}

TFolderPlacing::~TFolderPlacing()
{
  // Listed, what is not yet placed is the next save's to finish.
  if (!FListed)
    for (const TFile& F : FFiles)
      ::unlinkat(FLock->Dir(), F.Temp.constData(), 0);
  if (!FRecordTemp.isEmpty())
    ::unlinkat(FLock->Dir(), FRecordTemp.constData(), 0);
}

QByteArray TFolderPlacing::NewTempName()
{
  return TempPrefix + FMark + '-' + QByteArray::number(FNext++) + TempSuffix;
}

int TFolderPlacing::Dir() const
{
  return FLock->Dir();
}

void TFolderPlacing::Add(const String& Name, const QByteArray& Bytes)
{
  const QByteArray N = QFile::encodeName(Name);
  if (!PlainName(N))
    throw WriteErrorFor(FToldName, N.size() > 255 ? ENAMETOOLONG : EINVAL);
  const QByteArray Temp = NewTempName();
  const struct stat St = WriteTempFile(Dir(), Temp, Bytes, 0666, N, FToldName);
  if (FFiles.empty())
    FUser = St.st_uid;
  FFiles.push_back({N, Temp, qint64(St.st_ino)});
}

void TFolderPlacing::Adopt(const String& Name, const QByteArray& Temp, uid_t User, qint64 Inode)
{
  if (FFiles.empty())
    FUser = User;
  FFiles.push_back({QFile::encodeName(Name), Temp, Inode});
}

// Nothing of the set is placed where a name of it cannot be replaced.
void TFolderPlacing::CheckNames() const
{
  struct stat Folder {};
  if (::fstat(Dir(), &Folder) != 0)
    throw WriteErrorFor(FToldName, errno);
  for (const TFile& F : FFiles) {
    struct stat St {};
    if (::fstatat(Dir(), F.Name.constData(), &St, AT_SYMLINK_NOFOLLOW) != 0)
      continue;
    const String Path = QFile::decodeName(FFolder + '/' + F.Name);
    if (S_ISDIR(St.st_mode))
      throw EFCreateError(FileSaveErrorText(Path, EISDIR));
    // In a folder where only owners remove their files, another user's
    // file is not replaced.
    if ((Folder.st_mode & S_ISVTX) && FUser != 0 && St.st_uid != FUser && Folder.st_uid != FUser)
      throw EFCreateError(FileSaveErrorText(Path, EPERM));
  }
}

void TFolderPlacing::Place()
{
  if (FFiles.empty())
    return;
  QByteArrayList Temps;
  for (const TFile& F : FFiles)
    Temps << F.Temp;
  Tidy(Dir(), FUser, Temps);
  CheckNames();
  const String Chosen = QFile::decodeName(FChosen);
  std::vector<TRecord> Older;
  if (!FChosen.isEmpty())
    if (auto Records = OwnRecords(Dir(), FUser, MarkedNames(Dir())); Records.count(FChosen))
      Older = std::move(Records[FChosen]);
  // Files that are no part of the chosen name's set (a script every export
  // of the folder shares) take their names first and are never removed.
  std::vector<TFile> Set;
  for (const TFile& F : FFiles) {
    if (!FChosen.isEmpty() && DerivedFileName(Chosen, QFile::decodeName(F.Name))) {
      Set.push_back(F);
      continue;
    }
    if (::renameat(Dir(), F.Temp.constData(), Dir(), F.Name.constData()) != 0)
      throw WriteErrorFor(FToldName, errno);
  }
  TRecord New;
  New.Chosen = FChosen;
  New.Generation = Older.empty() ? 1 : Older.back().Generation + 1;
  for (const TFile& F : Set)
    New.Entries.push_back({F.Name, F.Temp, F.Inode});
  // The record lists the set before the first file takes its name: a kill
  // after it is finished by the next save into the folder.
  const bool Listed = !Set.empty() && (NamesMoreThanChosen(New) || !Older.empty());
  if (Listed) {
    FRecordTemp = NewTempName();
    WriteRecord(Dir(), FRecordTemp, FMark, New, FToldName);
    FRecordTemp.clear();
    FListed = true;
  }
  for (const TFile& F : Set)
    if (::renameat(Dir(), F.Temp.constData(), Dir(), F.Name.constData()) != 0)
      throw WriteErrorFor(FToldName, errno);
  QByteArrayList Kept;
  for (const TFile& F : FFiles)
    Kept << F.Name;
  RemoveOlderSets(Dir(), FUser, Older, &New, Kept);
  if (Listed && !NamesMoreThanChosen(New))
    ::unlinkat(Dir(), New.File.constData(), 0);
  FFiles.clear();
  if (!SyncFolder(Dir()))
    throw WriteErrorFor(FToldName, errno);
}

// A write past the file size limit fails with EFBIG instead of ending the
// program, so that the save reports it and the old file stays.
void IgnoreFileSizeSignal()
{
  static std::once_flag Once;
  std::call_once(Once, [] { std::signal(SIGXFSZ, SIG_IGN); });
}

// A replaced file keeps who may read it.
static bool KeepModeOf(const QByteArray& Target, int Fd)
{
  struct stat Old {};
  return ::stat(Target.constData(), &Old) != 0 || ::fchmod(Fd, Old.st_mode & 07777) == 0;
}

TSafeFileStream::TTempFile TSafeFileStream::CreateTempBeside(const String& FileName, const String& ToldName)
{
  IgnoreFileSizeSignal();
  CheckFileReplaceable(FileName);
  const String Target = ReplacedFileOf(FileName);
  const QByteArray Folder = FolderOf(QFile::encodeName(Target));
  // A file with no name leaves nothing when the program is killed. A file
  // system without them gets a temporary name, made while no save tidies
  // the folder and held locked while it is written.
  QByteArray Name;
  int Fd = ::open(Folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
  if (Fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
    const TFolderLock Lock(Folder, ToldName);
    Name = TempPrefix + RandomHex() + "-0" + TempSuffix;
    Fd = ::openat(Lock.Dir(), Name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (Fd >= 0 && ::flock(Fd, LOCK_EX | LOCK_NB) != 0) {
      ::unlinkat(Lock.Dir(), Name.constData(), 0);
      ::close(Fd);
      throw EFCreateError(LockErrorText(ToldName, NoLocksCause()));
    }
    Name = Folder + '/' + Name;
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
  return {F, QFile::decodeName(Name), Target};
}

TSafeFileStream::TSafeFileStream(const String& AFileName, const String& ToldName)
  : TSafeFileStream(AFileName, ToldName.isEmpty() ? AFileName : ToldName,
                    CreateTempBeside(AFileName, ToldName.isEmpty() ? AFileName : ToldName))
{
}

TSafeFileStream::TSafeFileStream(const String& AFileName, const String& ToldName, const TTempFile& Temp)
  : TFileStream(AFileName, Temp.File), FToldName(ToldName), FTempName(Temp.Name), FTarget(Temp.Target)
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

// The new file, flushed to the disk, takes the target's name in the
// target's folder as a set of its own: the files an earlier save of that
// name left beside it go.
void TSafeFileStream::Commit()
{
  if (FDone)
    return;
  std::FILE* F = File();
  const QByteArray Target = QFile::encodeName(FTarget);
  auto Fail = [&](int Err) {
    CloseFile();
    if (!FTempName.isEmpty())
      ::unlink(QFile::encodeName(FTempName).constData());
    FDone = true;
    return WriteErrorFor(FToldName, Err);
  };
  struct stat St {};
  if (std::fflush(F) != 0 || ::fsync(::fileno(F)) != 0 || !KeepModeOf(Target, ::fileno(F)) ||
      ::fstat(::fileno(F), &St) != 0) {
    const int Err = errno;
    throw Fail(Err);
  }
  std::unique_ptr<TFolderPlacing> Placing;
  try {
    Placing = std::make_unique<TFolderPlacing>(QFile::decodeName(FolderOf(Target)), QFile::decodeName(NameOf(Target)),
                                               FToldName);
  } catch (const Exception&) {
    Fail(0);
    throw;
  }
  QByteArray Temp = NameOf(QFile::encodeName(FTempName));
  if (Temp.isEmpty()) {
    // Named while the folder is held: no save tidies it meanwhile.
    const QByteArray Self = "/proc/self/fd/" + QByteArray::number(::fileno(F));
    Temp = Placing->NewTempName();
    if (::linkat(AT_FDCWD, Self.constData(), Placing->Dir(), Temp.constData(), AT_SYMLINK_FOLLOW) != 0) {
      const int Err = errno;
      throw Fail(Err);
    }
    FTempName = QFile::decodeName(FolderOf(Target) + '/' + Temp);
  }
  Placing->Adopt(QFile::decodeName(NameOf(Target)), Temp, St.st_uid, qint64(St.st_ino));
  CloseFile();
  FDone = true;
  Placing->Place();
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

