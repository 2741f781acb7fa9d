// ClassesStreams.cpp: the streams of Classes.h, and the one way a file is
// written (temporary files, placing lists, scratch files).
#include "platform/rtl/Classes.h"

#include "platform/rtl/ScopeExit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <random>
#include <climits>
#include <cstdlib>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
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
// Temporary files of a save. Their names are short, whatever the length of
// the name saved, and carry the process that made them: one whose process
// is gone was left by a kill and goes at the next save into its folder.

static QByteArray FolderOf(const QByteArray& Path)
{
  const int Slash = Path.lastIndexOf('/');
  return Slash < 0 ? QByteArray(".") : (Slash == 0 ? QByteArray("/") : Path.left(Slash));
}

static constexpr char TempPrefix[] = ".velmora-";

// The start time of a process, which tells it from a later one of the same
// id; empty when it is not running.
static QByteArray StartTimeOf(const QByteArray& Pid)
{
  QFile Stat(QStringLiteral("/proc/%1/stat").arg(QString::fromLatin1(Pid)));
  if (!Stat.open(QIODevice::ReadOnly))
    return QByteArray();
  const QByteArray Line = Stat.readAll();
  const QList<QByteArray> Fields = Line.mid(Line.lastIndexOf(')') + 2).split(' ');
  return Fields.size() > 19 ? Fields[19] : QByteArray();
}

static const QByteArray& OwnTempStem()
{
  static const QByteArray Stem = [] {
    const QByteArray Pid = QByteArray::number(qint64(::getpid()));
    return QByteArray(TempPrefix) + Pid + '-' + StartTimeOf(Pid) + '-';
  }();
  return Stem;
}

static constexpr char TempSuffix[] = ".tmp";
static constexpr char PlacingSuffix[] = ".set";

// A temporary name of ours (a file's, or a placing list's) whose process is
// no longer running.
static bool IsStaleTemp(const QByteArray& Name)
{
  if (!Name.startsWith(TempPrefix) || !(Name.endsWith(TempSuffix) || Name.endsWith(PlacingSuffix)) ||
      Name.startsWith(OwnTempStem()))
    return false;
  const QList<QByteArray> Parts = Name.mid(int(sizeof(TempPrefix)) - 1).split('-');
  if (Parts.size() != 3 || Parts[0].isEmpty() || Parts[1].isEmpty())
    return false;
  bool Number = false;
  Parts[0].toLongLong(&Number);
  return Number && StartTimeOf(Parts[0]) != Parts[1];
}

// ---------------------------------------------------------------------------
// Placing lists. A set of files takes its names one by one; before the
// first, a list of the set (each name with the device and inode of the file
// that is to have it, and the file that takes its name last) is written
// beside them under a temporary name of ours, and it goes once the set is
// placed or removed. A list whose process was killed is undone at the next
// save into its folder: unless its last file has its name (the set is
// whole), every name it lists that still has the file placed is removed, so
// that a reader finds the old set, never a part of the new one.

static constexpr char PlacedFile = 'F';
static constexpr char LastFile = 'L';

static bool SameFile(const QByteArray& Path, Int64 Device, Int64 Inode)
{
  struct stat St {};
  return ::lstat(Path.constData(), &St) == 0 && Int64(St.st_dev) == Device && Int64(St.st_ino) == Inode;
}

static void UndoPlacing(int Folder, const char* Name)
{
  const int Fd = ::openat(Folder, Name, O_RDONLY | O_CLOEXEC);
  if (Fd < 0)
    return;
  QByteArray Text;
  char Block[4096];
  for (ssize_t N; (N = ::read(Fd, Block, sizeof Block)) > 0;)
    Text.append(Block, qsizetype(N));
  ::close(Fd);
  struct TEntry {
    char Kind;
    Int64 Device, Inode;
    QByteArray Path;
  };
  std::vector<TEntry> Entries;
  // Each entry "<kind> <device> <inode> <path>" ends with a NUL; a list cut
  // short by the kill ends before its last NUL.
  const QList<QByteArray> Records = Text.split('\0');
  for (qsizetype I = 0; I + 1 < Records.size(); ++I) {
    const QList<QByteArray> Fields = Records[I].split(' ');
    if (Fields.size() < 4 || Fields[0].size() != 1)
      continue;
    const qsizetype PathAt = Fields[0].size() + Fields[1].size() + Fields[2].size() + 3;
    Entries.push_back({Fields[0][0], Fields[1].toLongLong(), Fields[2].toLongLong(), Records[I].mid(PathAt)});
  }
  for (const TEntry& E : Entries)
    if (E.Kind == LastFile && SameFile(E.Path, E.Device, E.Inode))
      return;
  for (const TEntry& E : Entries)
    if (E.Kind == PlacedFile && SameFile(E.Path, E.Device, E.Inode))
      ::unlink(E.Path.constData());
}

void RemoveStaleTempFiles(const String& Folder)
{
  DIR* D = ::opendir(QFile::encodeName(Folder).constData());
  if (!D)
    return;
  while (const dirent* E = ::readdir(D))
    if (IsStaleTemp(QByteArray(E->d_name))) {
      if (QByteArray(E->d_name).endsWith(PlacingSuffix))
        UndoPlacing(::dirfd(D), E->d_name);
      ::unlinkat(::dirfd(D), E->d_name, 0);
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

// A new temporary name in Folder, made exclusively; its descriptor.
static int OpenNamedTemp(const QByteArray& Folder, QByteArray& Name)
{
  static std::mt19937 Rng{std::random_device{}()};
  for (int Attempt = 0; Attempt < 100; ++Attempt) {
    Name = Folder + '/' + OwnTempStem() + QByteArray::number(Rng(), 16) + ".tmp";
    const int Fd = ::open(Name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (Fd >= 0 || errno != EEXIST)
      return Fd;
  }
  return -1;
}

// Gives a file with no name (Name empty) a temporary one.
static bool NameTemp(int Fd, const QByteArray& Folder, QByteArray& Name)
{
  if (!Name.isEmpty())
    return true;
  const QByteArray Self = "/proc/self/fd/" + QByteArray::number(Fd);
  static std::mt19937 Rng{std::random_device{}()};
  for (int Attempt = 0; Attempt < 100; ++Attempt) {
    const QByteArray Candidate = Folder + '/' + OwnTempStem() + QByteArray::number(Rng(), 16) + ".tmp";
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

String WritePlacingList(const String& Folder, const String& ToldName, const std::vector<TFileIdentity>& Files,
                        const TFileIdentity* Last)
{
  QByteArray Text;
  auto Add = [&Text](char Kind, const TFileIdentity& F) {
    Text += Kind;
    Text += ' ' + QByteArray::number(F.Device) + ' ' + QByteArray::number(F.Inode) + ' ' +
            QFile::encodeName(QFileInfo(F.Path).absoluteFilePath()) + '\0';
  };
  if (Last)
    Add(LastFile, *Last);
  for (const TFileIdentity& F : Files)
    Add(PlacedFile, F);
  static std::mt19937 Rng{std::random_device{}()};
  const QByteArray Dir = QFile::encodeName(Folder.isEmpty() ? QStringLiteral(".") : Folder);
  QByteArray Name;
  int Fd = -1;
  for (int Attempt = 0; Attempt < 100 && Fd < 0; ++Attempt) {
    Name = Dir + '/' + OwnTempStem() + QByteArray::number(Rng(), 16) + PlacingSuffix;
    Fd = ::open(Name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (Fd < 0 && errno != EEXIST)
      break;
  }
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
  if (!Written || !SyncFolderOf(Name)) {
    ::unlink(Name.constData());
    throw WriteErrorFor(ToldName, Err ? Err : errno);
  }
  return QFile::decodeName(Name);
}

void RemovePlacingList(const String& List)
{
  if (!List.isEmpty())
    ::unlink(QFile::encodeName(List).constData());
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
  int Fd = ::open(Folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
  if (Fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL))
    Fd = OpenNamedTemp(Folder, Name);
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

TSafeFileStream::TSafeFileStream(const String& AFileName, bool Tidy, const String& ToldName)
  : TSafeFileStream(AFileName, ToldName.isEmpty() ? AFileName : ToldName,
                    CreateTempBeside(AFileName, Tidy, ToldName.isEmpty() ? AFileName : ToldName))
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

// Flushes the data to the disk and names it; the temporary name is given.
QByteArray TSafeFileStream::FlushAndName()
{
  std::FILE* F = File();
  QByteArray Temp = QFile::encodeName(FTempName);
  const QByteArray Target = QFile::encodeName(FTarget);
  if (std::fflush(F) != 0 || ::fsync(::fileno(F)) != 0 || !KeepModeOf(Target, ::fileno(F)) ||
      !NameTemp(::fileno(F), FolderOf(Target), Temp)) {
    const EWriteError Error = WriteErrorFor(FToldName);
    CloseFile();
    if (!Temp.isEmpty())
      ::unlink(Temp.constData());
    FDone = true;   // nothing left to remove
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
  if (::rename(Temp.constData(), Target.constData()) != 0) {
    const EWriteError Error = WriteErrorFor(FToldName);
    ::unlink(Temp.constData());
    throw Error;
  }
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

void PlaceParkedFile(const String& Parked, const String& FileName)
{
  const QByteArray From = QFile::encodeName(Parked);
  const QByteArray To = QFile::encodeName(FileName);
  int Done = ::renameat2(AT_FDCWD, From.constData(), AT_FDCWD, To.constData(), RENAME_NOREPLACE);
  // A file system that cannot rename without replacing can still link.
  if (Done != 0 && (errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) {
    Done = ::link(From.constData(), To.constData());
    if (Done == 0)
      ::unlink(From.constData());
  }
  if (Done != 0 || !SyncFolderOf(To)) {
    const EWriteError Error = WriteErrorFor(FileName);
    ::unlink(From.constData());
    throw Error;
  }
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

