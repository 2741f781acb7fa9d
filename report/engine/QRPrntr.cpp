// QRPrntr.cpp: the page stream, the page coder, the page list, the printer
// settings and the report printer job.
#include "report/engine/QRPrntr.h"

#include "platform/gui/Forms.h"
#include "platform/gui/Windows.h"
#include "platform/rtl/Math.h"
#include "platform/rtl/SyncObjs.h"
#include "report/engine/QRPrgres.h"
#include "report/engine/QRReport.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <unistd.h>

// ---------------------------------------------------------------------------
// TQRStream

static constexpr Integer CopyBlockSize = 10240;

// Starts as an empty memory stream. The limit isn't looked at here: Write compares it with the
// size after each write and moves the contents to a file once it is passed.
TQRStream::TQRStream(Integer pMemoryLimit)
  : MemoryStream(std::make_unique<TMemoryStream>()), FMemoryLimit(pMemoryLimit)
{
}

// Loads the whole file into memory. The limit is set 1000 bytes above the file's size, so a loaded
// report stays in memory unless more than that is added to it.
std::unique_ptr<TQRStream> TQRStream::CreateFromFile(const String& Filename)
{
  TFileStream Source(Filename, fmOpenRead | fmShareDenyNone);
  const Int64 FileSize = Source.Size();
  // The limit is an Integer, so a size within 1000 bytes of its maximum would overflow in the
  // addition below.
  if (FileSize > Int64(std::numeric_limits<Integer>::max()) - 1000)
    throw EQRError(QStringLiteral("Файл \"%1\" слишком велик для файла отчёта").arg(Filename));
  auto Result = std::make_unique<TQRStream>(Integer(FileSize) + 1000);
  // Copies straight into the memory stream, past Write and its limit check. A count of 0 stands
  // for the whole source.
  Result->MemoryStream->CopyFrom(&Source, 0);
  Result->MemoryStream->SetPosition(0);
  return Result;
}

TQRStream::~TQRStream()
{
  std::lock_guard<std::recursive_mutex> Guard(FLock);
  MemoryStream.reset();
  FileStream.reset();
}

// FInMemory decides which of the two streams holds the data. Callers hold FLock, since Spill
// replaces one stream with the other.
TStream* TQRStream::Active() const
{
  return FInMemory ? static_cast<TStream*>(MemoryStream.get()) : static_cast<TStream*>(FileStream.get());
}

Integer TQRStream::Read(void* Buffer, Integer Count)
{
  std::lock_guard<std::recursive_mutex> Guard(FLock);
  return Active()->Read(Buffer, Count);
}

Int64 TQRStream::Seek(Int64 Offset, TSeekOrigin Origin)
{
  std::lock_guard<std::recursive_mutex> Guard(FLock);
  return Active()->Seek(Offset, Origin);
}

Int64 TQRStream::Size() const
{
  std::lock_guard<std::recursive_mutex> Guard(FLock);
  return Active()->Size();
}

void TQRStream::SetSize(Int64 NewSize)
{
  std::lock_guard<std::recursive_mutex> Guard(FLock);
  Active()->SetSize(NewSize);
}

// The block goes into memory whole before the limit is checked. With a limit of 1000 and 900 bytes
// held, a write of 200 makes 1100 and moves all of it to the file; a size of exactly 1000 stays in
// memory.
Integer TQRStream::Write(const void* Buffer, Integer Count)
{
  std::lock_guard<std::recursive_mutex> Guard(FLock);
  if (!FInMemory)
    return FileStream->Write(Buffer, Count);
  const Integer Written = MemoryStream->Write(Buffer, Count);
  if (MemoryStream->Size() > FMemoryLimit)
    Spill();
  return Written;
}

// The pages past the memory limit go to a file with no name, so that a
// killed program leaves nothing of them in the temporary folder.
void TQRStream::Spill()
{
  // Runs under the lock taken by Write. The position is kept because the copy leaves the file at
  // its end, while the next read or write must go on where memory stood.
  const Int64 Pos = MemoryStream->Position();
  FileStream = std::make_unique<TScratchFileStream>();
  MemoryStream->SaveToStream(FileStream.get());
  FileStream->SetPosition(Pos);
  // Memory is given up only after the copy is complete, so an error while filling the file leaves
  // FInMemory true and the data still there.
  MemoryStream.reset();
  FInMemory = false;
}

// Copies from the start in blocks and leaves the position at the end, so the caller's old position
// is lost. Seek and Read lock again inside this lock, which is why the mutex is recursive.
void TQRStream::SaveToStream(TStream* AStream)
{
  std::lock_guard<std::recursive_mutex> Guard(FLock);
  Seek(0, soBeginning);
  std::vector<char> Block(CopyBlockSize);
  for (;;) {
    const Integer N = Read(Block.data(), CopyBlockSize);
    if (N <= 0)
      break;
    AStream->WriteBuffer(Block.data(), N);
  }
}

// ---------------------------------------------------------------------------
// TQRCompress

static constexpr Word RootNode = 0;
// Nodes below this number are inner nodes, the rest are leaves. A byte's leaf is its value plus
// 256: byte 65 is leaf 321.
static constexpr Word FirstLeaf = 256;

// BitPos means two things. When coding it is the next free bit of OutByte, so it starts at 0; when
// expanding it is the last bit used, so 7 makes the first Expand fetch a byte.
TQRCompress::TQRCompress(TStream* aStream, bool CompressData)
  : BitPos(CompressData ? 0 : 7), CompressFlag(CompressData), Stream(aStream)
{
  InitializeSplay();
}

// Bits are written out in whole bytes, so up to seven may still wait here, and they go out with
// zeros above them. The coder has to be destroyed before its output is used.
TQRCompress::~TQRCompress()
{
  // The last bits go out; a stream that cannot take them is reported.
  if (CompressFlag && BitPos != 0)
    RunReportingErrors(nullptr, [this] {
      const Byte Last = Byte(OutByte & 0xFF);
      Stream->WriteBuffer(&Last, 1);
    });
}

void TQRCompress::InitializeSplay()
{
  for (Integer I = 1; I <= 512; ++I)
    Up[I] = Byte((I - 1) / 2);
  for (Integer I = 0; I <= 255; ++I) {
    Left[I] = Word(2 * I + 1);
    Right[I] = Word(2 * I + 2);
  }
}

// Each step swaps the node with its uncle and goes on from the grandparent.
void TQRCompress::Splay(Byte Plain)
{
  // Shortens the path of the byte just coded, so frequent bytes get short codes. In a fresh tree
  // byte 0 is leaf 256 with the path 127, 63, 31, 15, 7, 3, 1, 0, eight bits. After one splay its
  // path is 63, 15, 3, 0, four bits.
  Word A = Word(Plain + FirstLeaf);
  do {
    const Word C = Up[A];
    // A child of the root has no grandparent to move up to, so the walk ends here.
    if (C == RootNode) {
      A = RootNode;
      continue;
    }
    // D is the grandparent and U the uncle. A takes the uncle's place under D, and the uncle takes
    // A's place under C.
    const Word D = Up[C];
    Word U;
    if (Left[D] == C) {
      U = Right[D];
      Right[D] = A;
    } else {
      U = Left[D];
      Left[D] = A;
    }
    if (Left[C] == A)
      Left[C] = U;
    else
      Right[C] = U;
    // The parent links must follow the exchanged child links, because Compress climbs by Up while
    // Expand descends by Left and Right. Parents are inner nodes, at most 255, so they fit in a
    // Byte.
    Up[A] = Byte(D);
    Up[U] = Byte(C);
    A = D;
  } while (A != RootNode);
}

// Codes one byte as its path from the root, 0 for left and 1 for right, filling each output byte
// from the lowest bit. The first byte 0 of a page gives seven zeros and a one, so 0x80 is written.
void TQRCompress::Compress(CodeType Plain)
{
  const Byte B = Byte(Plain & 0xFF);
  // The path is at most 256 steps long; gather it leaf side first.
  bool Bits[257];
  // The climb goes from leaf to root, but Expand needs the root's choice first, so the bits are
  // collected here and sent out in reverse.
  Integer Count = 0;
  Word A = Word(B + FirstLeaf);
  do {
    const Word Parent = Up[A];
    Bits[Count++] = Right[Parent] == A;
    A = Parent;
  } while (A != RootNode);
  while (Count > 0) {
    if (Bits[--Count])
      OutByte |= CodeType(1u << BitPos);
    if (BitPos == 7) {
      const Byte Out = Byte(OutByte & 0xFF);
      Stream->WriteBuffer(&Out, 1);
      BitPos = 0;
      OutByte = 0;
    } else {
      ++BitPos;
    }
  }
  // The tree changes only after the bits are out: the decoder can't make the same change until it
  // knows the byte.
  Splay(B);
}

// Walks down from the root, one bit a step, until it reaches a leaf, then splays as Compress did.
// From a fresh tree 0x80 goes left seven times and right once, to leaf 256, byte 0. Past the end
// of the code ReadBuffer raises EReadError, which ReadPageRecord reports as a damaged file.
void TQRCompress::Expand(Byte& Expanded)
{
  Word Node = RootNode;
  while (Node < FirstLeaf) {
    if (BitPos == 7) {
      Byte In = 0;
      Stream->ReadBuffer(&In, 1);
      InByte = In;
      BitPos = 0;
    } else {
      ++BitPos;
    }
    Node = (InByte & (1u << BitPos)) ? Right[Node] : Left[Node];
  }
  Expanded = Byte(Node - FirstLeaf);
  Splay(Expanded);
}

// ---------------------------------------------------------------------------
// TQRPageList

namespace {

// The report file is little-endian whatever the machine.
UInt64 GetLE(const char* P, int Bytes)
{
  // Starts from the highest byte, so each shift makes room for the next lower one: bytes 34 12
  // give 0x1234. The result holds at most 8 bytes.
  UInt64 V = 0;
  for (int I = Bytes - 1; I >= 0; --I)
    V = (V << 8) | Byte(P[I]);
  return V;
}

void PutLE(UInt64 V, char* P, int Bytes)
{
  for (int I = 0; I < Bytes; ++I, V >>= 8)
    P[I] = char(V & 0xFF);
}

// Goes through the unsigned 32-bit type to keep the sign: four bytes FF give -1, which the
// callers' range checks then refuse.
Integer GetLE32(const char* P) { return Integer(std::uint32_t(GetLE(P, 4))); }

constexpr Integer MinRecordSize = 12;   // number, next position, back link
// The size of the basic Windows metafile header. A shorter page can't hold the length field that
// ReadPageRecord takes from offset 48.
constexpr Integer EmfHeaderMin = 88;

// Makes no range check: the caller must already know that Bytes has four bytes at Offset.
Integer LeInt(const QByteArray& Bytes, Integer Offset)
{
  return GetLE32(Bytes.constData() + Offset);
}

void PutLeInt(QByteArray& Bytes, Integer Offset, Integer Value)
{
  PutLE(std::uint32_t(Value), Bytes.data() + Offset, 4);
}

// Holds the list's lock for one record operation.
class TListLock {
public:
  // Some holders call methods that lock again, as ReplaceStream does with GetPage, so the list's
  // lock has to allow nesting on one thread.
  explicit TListLock(TQRPageList& List) : FList(List) { FList.LockList(); }
  ~TListLock() { FList.UnlockList(); }
  TListLock(const TListLock&) = delete;
  TListLock& operator=(const TListLock&) = delete;
private:
  TQRPageList& FList;
};

}   // namespace

TQRPageList::TQRPageList() = default;
TQRPageList::~TQRPageList() = default;

// Takes ownership of the stream and assumes the current header size. The page count isn't touched:
// BeginDoc clears the list first, and ReplaceStream sets stream and count itself.
void TQRPageList::SetStream(std::unique_ptr<TQRStream> Value)
{
  TListLock Guard(*this);
  FStream = std::move(Value);
  FHeaderSize = HeaderSize;
}

Integer TQRPageList::ReadInt()
{
  char Buf[4];
  FStream->ReadBuffer(Buf, 4);
  return GetLE32(Buf);
}

void TQRPageList::WriteInt(Integer Value)
{
  char Buf[4];
  PutLE(std::uint32_t(Value), Buf, 4);
  FStream->WriteBuffer(Buf, 4);
}

// Throws and doesn't return. The checks in the reading code rely on this, as the lines after them
// use the values just checked.
void TQRPageList::Damaged(const String& What) const
{
  throw EQRError(QStringLiteral("Файл отчёта повреждён: %1").arg(What));
}

// Writes the header at the start of the stream: page count at offset 8, time stamp at 16,
// compression flag at 25. It is written once with the first page, to hold the place, and again by
// Finish with the final count. The stream is left just past the header.
void TQRPageList::WriteHeader()
{
  QByteArray Header(HeaderSize, '\0');
  PutLE(3, Header.data(), 2);
  PutLE(60, Header.data() + 2, 2);
  PutLeInt(Header, 8, FPageCount);
  const double Stamp = Now().Val;
  PutLE(std::bit_cast<UInt64>(Stamp), Header.data() + 16, 8);
  Header[25] = FCompression ? 1 : 0;
  std::memset(Header.data() + 26, 0x48, 100);
  FStream->Seek(0, soBeginning);
  FStream->WriteBuffer(Header);
}

void TQRPageList::AddPage(TMetafile* aMetafile)
{
  WritePageRecord(aMetafile, nullptr, false);
}

// Links are stored only in uncompressed files; with compression on they are dropped, and
// ReadPageRecord likewise looks for them only when the file isn't compressed.
void TQRPageList::AddPageEx(TMetafile* aMetafile, const std::vector<THyperlink>* AHyperlinks)
{
  WritePageRecord(aMetafile, AHyperlinks, !FCompression);
}

void TQRPageList::WritePageRecord(TMetafile* aMetafile, const std::vector<THyperlink>* AHyperlinks,
                                  bool WithLinks)
{
  // A record is the page number, the position of the next record, the page, an optional link block
  // and a back link to the record's own start. A 500-byte metafile without links at position 128
  // takes 4+4+500+4 bytes: the next record starts at 640, and the back link at 636 holds 128.
  TListLock Guard(*this);
  if (!FStream)
    throw EQRError(QStringLiteral("У списка страниц нет потока"));
  const Integer OldCount = FPageCount;
  Int64 Start = -1;
  try {
    // Counted first because the count is also the new page's number. Should anything below fail,
    // the catch block sets it back.
    ++FPageCount;
    if (FPageCount == 1)
      WriteHeader();
    // Reading moves the position, so a new record seeks the end each time. For the first page that
    // is just behind the header written above.
    Start = FStream->Seek(0, soEnd);
    WriteInt(FPageCount);
    const Int64 NextField = FStream->Position();
    // Only holds the place: the record's end isn't known until the page is written, and the real
    // value goes in at the end of the record.
    WriteInt(Integer(NextField));
    if (FCompression) {
      TMemoryStream Plain;
      aMetafile->SaveToStream(&Plain);
      const QByteArray Bytes = Plain.Bytes();
      // The code has no end mark and its last byte may be padded, so the plain length is stored
      // for the reader to know when to stop.
      WriteInt(Integer(Bytes.size()));
      // Coded into memory first and stored with one write.
      TMemoryStream Coded;
      {
        // The inner block matters: the coder's destructor writes the last bits, and that has to
        // happen before Coded is read below.
        TQRCompress Coder(&Coded, true);
        for (const char C : Bytes)
          Coder.Compress(CodeType(Byte(C)));
      }
      FStream->WriteBuffer(Coded.Bytes());
    } else {
      // No length is stored here, as the metafile's own header gives it; ReadPageRecord uses that
      // to find where the link block starts.
      aMetafile->SaveToStream(FStream.get());
      if (WithLinks) {
        // A count is written even when there are no links, so the block is at least four bytes
        // long.
        WriteInt(AHyperlinks ? Integer(AHyperlinks->size()) : 0);
        if (AHyperlinks) {
          for (const THyperlink& L : *AHyperlinks) {
            WriteInt(L.Area.Left);
            WriteInt(L.Area.Top);
            WriteInt(L.Area.Right);
            WriteInt(L.Area.Bottom);
            // The length counts UTF-16 units, not bytes. A link takes 20 bytes for its area and
            // length plus two for each unit, so "abc" takes 26.
            WriteInt(Integer(L.Link.size()));
            QByteArray Text(L.Link.size() * 2, '\0');
            for (qsizetype C = 0; C < L.Link.size(); ++C)
              PutLE(L.Link[C].unicode(), Text.data() + 2 * C, 2);
            FStream->WriteBuffer(Text);
          }
        }
      }
    }
    // The back link lets SeekToPage walk backwards, and also find the last record from the end of
    // the stream.
    WriteInt(Integer(Start));
    const Int64 End = FStream->Position();
    // Positions are stored as 32-bit integers. The check follows the writing, and the catch block
    // then cuts the record off again.
    if (End > std::numeric_limits<Integer>::max())
      throw EQRError(QStringLiteral("Отчёт слишком велик для файла отчёта"));
    // Fills in the next-record position, then returns to the end, where SeekToPage expects to
    // stand either there or at the start of a record.
    FStream->Seek(NextField, soBeginning);
    WriteInt(Integer(End));
    FStream->Seek(End, soBeginning);
  } catch (...) {
    // A record that could not be written whole is taken back.
    FPageCount = OldCount;
    // Cuts off the partial record so that the back link of the page before is again the last thing
    // in the stream. Start is still -1 if the failure came before the record began.
    if (Start >= 0)
      FStream->SetSize(Start);
    throw;
  }
}

// A record must begin behind the header and leave room for its three fixed integers. Checked
// before each jump, so a wrong position in the file gives an error and not a stray read.
void TQRPageList::CheckRecordStart(Int64 Pos) const
{
  if (Pos < FHeaderSize || Pos + MinRecordSize > FStream->Size())
    Damaged(QStringLiteral("запись страницы лежит за пределами файла"));
}

// Walks from the current record to the wanted one: forward by the next-record
// positions, backward by the back links. Every step must make progress, so a
// damaged file ends in an error, never in an endless walk.
void TQRPageList::SeekToPage(Integer PageNumber)
{
  // Expects the stream at the start of a record or at its end. Page 1 needs no walk, since it
  // follows the header.
  const Int64 Size = FStream->Size();
  if (PageNumber == 1) {
    CheckRecordStart(FHeaderSize);
    FStream->Seek(FHeaderSize, soBeginning);
    return;
  }
  Int64 Pos = FStream->Position();
  // At the end there is no record to read, but the last four bytes are the back link of the last
  // page. With ten pages stored and page 8 wanted, the walk starts at page 10 and takes two steps
  // back.
  if (Pos >= Size) {
    FStream->Seek(Size - 4, soBeginning);
    Pos = ReadInt();
  }
  CheckRecordStart(Pos);
  FStream->Seek(Pos, soBeginning);
  Integer P = ReadInt();
  while (P < PageNumber) {
    // The page number has just been read, so the stream stands on the next-record position and
    // needs no seek.
    const Int64 Next = ReadInt();
    if (Next <= Pos)
      Damaged(QStringLiteral("страница %1 не ведёт вперёд").arg(P));
    Pos = Next;
    CheckRecordStart(Pos);
    FStream->Seek(Pos, soBeginning);
    P = ReadInt();
    // Page numbers rise along the file, so passing the wanted one means it isn't there.
    if (P > PageNumber)
      Damaged(QStringLiteral("нет страницы %1").arg(PageNumber));
  }
  while (P > PageNumber) {
    // The four bytes before a record are the back link of the one before it. For the first record
    // they would lie inside the header.
    if (Pos - 4 < FHeaderSize)
      Damaged(QStringLiteral("нет страницы %1").arg(PageNumber));
    FStream->Seek(Pos - 4, soBeginning);
    const Int64 Back = ReadInt();
    if (Back >= Pos)
      Damaged(QStringLiteral("страница %1 не ведёт назад").arg(P));
    Pos = Back;
    CheckRecordStart(Pos);
    FStream->Seek(Pos, soBeginning);
    P = ReadInt();
    if (P < PageNumber)
      Damaged(QStringLiteral("нет страницы %1").arg(PageNumber));
  }
  // Reading the number moved the stream on; ReadPageRecord expects it at the record's start.
  FStream->Seek(Pos, soBeginning);
}

// Reads the record at the current position; the whole record is bounded by
// its own next-record position and ends with a back link to its start. The
// stream is left at the next record's start, link block or not.
void TQRPageList::ReadPageRecord(std::unique_ptr<TMetafile>& AMetafile,
                                 std::unique_ptr<std::vector<THyperlink>>* AHyperlinks)
{
  const Int64 Start = FStream->Position();
  const Int64 Size = FStream->Size();
  ReadInt();   // the page number, checked by the walk
  const Int64 Next = ReadInt();
  // The next position comes from the file, so it is bounded on both sides before a length is
  // worked out from it.
  if (Next < Start + MinRecordSize || Next > Size)
    Damaged(QStringLiteral("у записи страницы неверная длина"));
  // What lies between the two leading integers and the back link. With the record at 128 and the
  // next at 640 that is 640 - 4 - 136 = 500 bytes.
  const QByteArray Body = FStream->ReadBytes(Integer(Next - 4 - (Start + 8)));
  // The back link must name the record it closes, which shows that the next position was right.
  if (ReadInt() != Start)
    Damaged(QStringLiteral("запись страницы кончается не там, где должна"));

  QByteArray Emf;
  QByteArray Rest;
  if (FCompression) {
    if (Body.size() < 4)
      Damaged(QStringLiteral("сжатая страница обрезана"));
    const Integer Count = LeInt(Body, 0);
    // Every byte costs at least one bit of code.
    if (Count < 0 || Int64(Count) > 8 * Int64(Body.size() - 4))
      Damaged(QStringLiteral("у сжатой страницы неверная длина"));
    TBytesStream Coded(Body.mid(4));
    // The check above bounds this allocation: 10 bytes of code can stand for at most 80 plain
    // bytes.
    Emf.resize(Count);
    TQRCompress Coder(&Coded, false);
    try {
      // A fresh coder for each page starts from the same tree as the writer's, so pages can be
      // read in any order.
      for (Integer I = 0; I < Count; ++I) {
        Byte B = 0;
        Coder.Expand(B);
        Emf[I] = char(B);
      }
    } catch (const EReadError&) {
      // The stored count asked for more bytes than the code holds.
      Damaged(QStringLiteral("сжатая страница обрезана"));
    }
  } else {
    if (Body.size() < EmfHeaderMin)
      Damaged(QStringLiteral("страница обрезана"));
    // The metafile header keeps its total length at offset 48. It is read as unsigned into 64
    // bits, so a huge value can't turn negative and pass the check.
    const Int64 EmfSize = Int64(GetLE(Body.constData() + 48, 4));
    if (EmfSize < EmfHeaderMin || EmfSize > Body.size())
      Damaged(QStringLiteral("у страницы неверная длина"));
    Emf = Body.left(EmfSize);
    // What follows the metafile is the link block; it is empty for pages stored by AddPage.
    Rest = Body.mid(EmfSize);
  }
  auto Page = std::make_unique<TMetafile>();
  Page->LoadFromBytes(Emf);

  if (AHyperlinks) {
    // Cleared first, so a page without links gives null and not an empty list.
    AHyperlinks->reset();
    if (!FCompression && Rest.size() >= 4) {
      const Integer Count = LeInt(Rest, 0);
      Integer Off = 4;
      if (Count > 0) {
        auto Links = std::make_unique<std::vector<THyperlink>>();
        for (Integer I = 0; I < Count; ++I) {
          // The four sides and the text length take 20 bytes and are checked together before any
          // of them is read.
          if (Off + 20 > Rest.size())
            Damaged(QStringLiteral("блок ссылок обрезан"));
          const TRect Area(LeInt(Rest, Off), LeInt(Rest, Off + 4), LeInt(Rest, Off + 8), LeInt(Rest, Off + 12));
          const Integer Len = LeInt(Rest, Off + 16);
          Off += 20;
          // Doubled in 64 bits, so a large length from the file can't overflow and slip through.
          if (Len < 0 || Int64(Len) * 2 > Rest.size() - Off)
            Damaged(QStringLiteral("блок ссылок обрезан"));
          String Text(Len, QChar());
          for (Integer C = 0; C < Len; ++C)
            Text[C] = QChar(char16_t(GetLE(Rest.constData() + Off + 2 * C, 2)));
          Off += 2 * Len;
          Links->emplace_back(Area, Text);
        }
        *AHyperlinks = std::move(Links);
      }
    }
  }
  // Puts the stream on the next record, so reading pages in order needs no walk back.
  FStream->Seek(Next, soBeginning);
  AMetafile = std::move(Page);
}

std::unique_ptr<TMetafile> TQRPageList::GetPage(Integer PageNumber)
{
  std::unique_ptr<TMetafile> Result;
  std::unique_ptr<std::vector<THyperlink>> NoLinks;
  GetPageEx(PageNumber, Result, NoLinks);
  return Result;
}

// Both results are cleared first, so a missing stream or a number outside 1 to the page count
// leaves them null without an error. A damaged record raises EQRError.
void TQRPageList::GetPageEx(Integer PageNumber, std::unique_ptr<TMetafile>& AMetafile,
                            std::unique_ptr<std::vector<THyperlink>>& AHyperlinks)
{
  AMetafile.reset();
  AHyperlinks.reset();
  TListLock Guard(*this);
  if (!FStream || PageNumber < 1 || PageNumber > FPageCount)
    return;
  SeekToPage(PageNumber);
  ReadPageRecord(AMetafile, &AHyperlinks);
}

// Rewrites the header with the final page count, since the one written with the first page says 1.
// The stream is left behind the header, on the first record.
void TQRPageList::Finish()
{
  TListLock Guard(*this);
  if (!FStream)
    return;
  WriteHeader();
}

void TQRPageList::SaveToStream(TStream* inStream)
{
  TListLock Guard(*this);
  if (FStream)
    FStream->SaveToStream(inStream);
}

// Commit comes last, so a copy that fails with an error isn't committed.
void TQRPageList::SaveToFile(const String& Filename)
{
  TSafeFileStream File(Filename);
  SaveToStream(&File);
  File.Commit();
}

// The header's size is told by where the first page's metafile signature
// stands: the legacy headers are shorter.
Integer TQRPageList::DetectHeaderSize()
{
  const Int64 Size = FStream->Size();
  FStream->Seek(0, soBeginning);
  // Reads enough to find the signature behind a header of up to 952 bytes, the largest that the
  // search below allows.
  const QByteArray Head = FStream->ReadBytes(Integer(std::min<Int64>(Size, 1004)));
  // A compressed file shows no signature; its header is the current one.
  if (Head.size() > 25 && Head[25] == 1)
    return HeaderSize;
  // Looks for the E of the metafile signature, 41 bytes into the metafile. With the record's two
  // leading integers, 8 bytes, it stands 49 bytes behind the header.
  auto EmfAt = [&](Integer Pos) { return Pos + 3 <= Head.size() && std::memcmp(Head.constData() + Pos, "EMF", 3) == 0; };
  // Each pair is a signature position and the header size it shows, 49 less: 173 gives 124. These
  // known sizes are tried before the general search.
  static constexpr std::pair<Integer, Integer> Known[] = {{173, 124}, {169, 120}, {145, 96}, {177, 128}};
  for (const auto& [Pos, HeaderBytes] : Known)
    if (EmfAt(Pos))
      return HeaderBytes;
  // The general search takes the first match; one at 149, for example, means a header of 100
  // bytes.
  for (Integer X = 49; X <= 1001 && X + 4 <= Size; ++X)
    if (EmfAt(X))
      return X - 49;
  return HeaderSize;
}

// Takes the page count and the compression flag from where the detected layout keeps them. The
// list's fields change only after the checks have passed.
void TQRPageList::ReadHeader()
{
  const Integer Found = DetectHeaderSize();
  const Int64 Size = FStream->Size();
  if (Size < Found)
    Damaged(QStringLiteral("файл короче своего заголовка"));
  FStream->Seek(0, soBeginning);
  QByteArray Header = FStream->ReadBytes(Found);
  Integer Count = FPageCount;
  bool Compressed = false;
  // In this layout the compression flag stands at byte 21, not 25.
  if (Found == 124) {
    Count = LeInt(Header, 8);
    Compressed = Header[21] == 1;
  } else {
    if (Found == HeaderSize)
      Count = LeInt(Header, 8);
    else if (Found == 120)
      Count = GetLE32(Header.constData() + 5);
    Compressed = Header.size() > 25 && Header[25] == 1;
  }
  // Each page needs at least 12 bytes, so a count that couldn't fit behind the header is refused:
  // 1000 bytes of records allow at most 83 pages.
  if (Count < 0 || Int64(Count) * MinRecordSize > Size - Found)
    Damaged(QStringLiteral("число страниц %1 не соответствует файлу").arg(Count));
  FHeaderSize = Found;
  FPageCount = Count;
  FCompression = Compressed;
  FStream->Seek(Found, soBeginning);
}

// Reads the header of a new stream; a file that cannot be read leaves the
// report that was there.
void TQRPageList::ReplaceStream(std::unique_ptr<TQRStream> Fresh, bool CheckLastPage)
{
  // The old stream is kept aside until the new one has been read. On an error the stream, count,
  // header size and compression flag all go back together, as they describe one file.
  TListLock Guard(*this);
  const bool KeepCompression = FCompression;
  const Integer KeepCount = FPageCount;
  const Integer KeepHeader = FHeaderSize;
  std::unique_ptr<TQRStream> Previous = std::exchange(FStream, std::move(Fresh));
  try {
    FPageCount = 0;
    ReadHeader();
    // Reading the last page checks the file and leaves the stream at its end.
    if (CheckLastPage && FPageCount > 0)
      GetPage(FPageCount);
  } catch (...) {
    FStream = std::move(Previous);
    FCompression = KeepCompression;
    FPageCount = KeepCount;
    FHeaderSize = KeepHeader;
    throw;
  }
}

// Also reads the last page, so a file that was cut short is refused here and not when that page is
// first shown.
void TQRPageList::LoadFromFile(const String& FileName)
{
  ReplaceStream(TQRStream::CreateFromFile(FileName), true);
}

// The limit equals the source's size, so the copy itself stays in memory. The last page isn't
// read, and the stream is left at the first record.
void TQRPageList::LoadFromStream(TStream* inStream)
{
  const Int64 Size = inStream->Size();
  if (Size > Int64(std::numeric_limits<Integer>::max()))
    throw EQRError(QStringLiteral("Поток слишком велик для файла отчёта"));
  auto Fresh = std::make_unique<TQRStream>(Integer(Size));
  inStream->SetPosition(0);
  Fresh->CopyFrom(inStream, 0);
  ReplaceStream(std::move(Fresh), false);
}

// Outlines aren't kept in the page stream; the call does nothing.
void TQRPageList::AddOutline(Integer, const String&, const String&, Integer) {}

// ---------------------------------------------------------------------------
// Export filters

TQRExportFilter::TQRExportFilter(const String& Filename) : FMadeFiles(Filename), FFilename(Filename) {}
TQRExportFilter::~TQRExportFilter() = default;

void TQRExportFilter::Start(Integer, Integer, TFont*) { FActive = true; }
// A run ends in one of two ways: Finish keeps the files that the filter made, Abandon removes
// them.
void TQRExportFilter::Finish()
{
  FActive = false;
  FMadeFiles.Keep();
}

void TQRExportFilter::Abandon()
{
  FActive = false;
  FMadeFiles.Remove();
}

// Makes a filter with an empty file name just to ask for its name and extension. A class already
// listed under the same class name isn't added again, so the first entry stands.
void TQRExportFilterLibrary::AddFilter(const TQRExportFilterClass& AFilter)
{
  const std::unique_ptr<TQRExportFilter> Probe = AFilter.Create(String());
  for (const auto& E : FFilterList)
    if (E->ExportFilterClass.Class->Name == AFilter.Class->Name)
      return;
  auto Entry = std::make_unique<TQRExportFilterLibraryEntry>();
  Entry->ExportFilterClass = AFilter;
  Entry->FilterName = Probe->Name();
  Entry->Extension = Probe->FileExtension();
  FFilterList.push_back(std::move(Entry));
}

// Matches by the filter's display name, not by its class name as AddFilter does, and removes the
// first entry found.
void TQRExportFilterLibrary::RemoveFilter(const TQRExportFilterClass& AFilter)
{
  try {
    const String Name = AFilter.Create(String())->Name();
    for (auto It = FFilterList.begin(); It != FFilterList.end(); ++It) {
      if ((*It)->FilterName == Name) {
        FFilterList.erase(It);
        return;
      }
    }
  } catch (const Exception&) {
    // Removing what cannot be made is nothing to report.
  }
}

// The extension is compared without regard to case and is given without a dot, as
// SaveDialogFilterString adds its own. The library keeps the entry it returns; null means no
// match.
TQRExportFilterLibraryEntry* TQRExportFilterLibrary::GetFilterByExtension(const String& fext) const
{
  for (const auto& E : FFilterList)
    if (E->Extension.compare(fext, Qt::CaseInsensitive) == 0)
      return E.get();
  return nullptr;
}

String TQRExportFilterLibrary::SaveDialogFilterString() const
{
  String Result = QStringLiteral("Файл отчета(*.QRP)|*.QRP");
  // Both texts go into one arg call, so a percent sign in a filter's name isn't taken for a
  // placeholder.
  for (const auto& E : FFilterList)
    Result += QStringLiteral("|%1 (*.%2)|*.%2").arg(E->FilterName, E->Extension);
  return Result;
}

// Made on first use, so filters may register themselves while other static objects are still being
// built.
TQRExportFilterLibrary& QRExportFilterLibrary()
{
  static TQRExportFilterLibrary Library;
  return Library;
}

// ---------------------------------------------------------------------------
// Papers and bins

namespace {

struct TPaperRow {
  double Width;
  double Length;
};

// Portrait millimetres of Letter (1) .. A3ExtraTrans (68); the transverse
// sizes hold width and length exchanged.
constexpr TPaperRow PaperRows[69] = {
  {0, 0},                                                         // Default
  {215.9, 279.4}, {215.9, 279.4}, {279.4, 431.8}, {431.8, 279.4}, // Letter, LetterSmall, Tabloid, Ledger
  {215.9, 355.6}, {139.7, 215.9}, {190.5, 254.0}, {297.0, 420.0}, // Legal, Statement, Executive, A3
  {210.0, 297.0}, {210.0, 297.0}, {148.0, 210.0}, {250.0, 354.0}, // A4, A4Small, A5, B4
  {182.0, 257.0}, {215.9, 330.2}, {215.0, 275.0}, {254.0, 355.6}, // B5, Folio, Quarto, 10x14
  {279.4, 431.8}, {215.9, 279.4}, {98.4, 225.4}, {104.8, 241.3},  // 11x17, Note, Env9, Env10
  {114.3, 263.5}, {120.7, 279.4}, {127.0, 292.1}, {431.8, 558.8}, // Env11, Env12, Env14, CSheet
  {558.8, 863.6}, {863.6, 1117.6}, {110.0, 220.0}, {162.0, 229.0}, // DSheet, ESheet, EnvDL, EnvC5
  {324.0, 458.0}, {229.0, 324.0}, {114.0, 162.0}, {114.0, 229.0}, // EnvC3, EnvC4, EnvC6, EnvC65
  {250.0, 353.0}, {176.0, 250.0}, {176.0, 125.0}, {110.0, 230.0}, // EnvB4, EnvB5, EnvB6, EnvItaly
  {98.4, 190.5}, {92.1, 165.1}, {377.8, 279.4}, {215.9, 304.8},   // EnvMonarch, EnvPersonal, FanfoldUSStd, FanfoldGerStd
  {215.9, 330.2}, {250.0, 353.0}, {100.0, 148.0}, {228.6, 279.4}, // FanfoldGerLegal, B4ISO, PostcardJap, 9x11
  {254.0, 279.4}, {381.0, 279.4}, {220.0, 220.0}, {100.0, 100.0}, // 10x11, 15x11, EnvInvite, Reserved1
  {100.0, 100.0}, {241.3, 304.8}, {241.3, 381.0}, {296.9, 457.2}, // Reserved2, LetterExtra, LegalExtra, TabloidExtra
  {235.5, 322.3}, {279.4, 215.9}, {297.0, 210.0}, {304.8, 241.3}, // A4Extra, LetterTrans, A4Trans, LetterExtraTrans
  {227.0, 356.0}, {305.0, 487.0}, {215.9, 322.3}, {210.0, 330.0}, // SuperASuperAA4, SuperBSuperBA3, LetterPlus, A4Plus
  {210.0, 148.0}, {257.0, 182.0}, {322.0, 445.0}, {174.0, 235.0}, // A5Trans, B5Trans, A3Extra, A5Extra
  {201.0, 276.0}, {420.0, 594.0}, {420.0, 297.0}, {445.0, 322.0}, // B5Extra, A2, A3Trans, A3ExtraTrans
};

// Indexed by TQRBin. Codes 1 and 14 each stand twice, so the way back isn't exact: bin 13 has code
// 14, and BinOfCode(14) gives bin 12.
constexpr Integer BinCodes[14] = {1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 14, 14};

}   // namespace

// Table sizes are numbered like the Windows paper codes, so only Custom needs a translation.
Integer PaperCode(TQRPaperSize Size)
{
  return Size == TQRPaperSize::Custom ? DMPAPER_USER : Integer(Size);
}

// Custom lies outside the table and gives 0; its measures are kept in the printer settings.
double PaperWidthMM(TQRPaperSize Size) { return Size == TQRPaperSize::Custom ? 0 : PaperRows[Integer(Size)].Width; }
double PaperLengthMM(TQRPaperSize Size) { return Size == TQRPaperSize::Custom ? 0 : PaperRows[Integer(Size)].Length; }

// A code not known here gives Default, so callers can't tell an unknown paper from an unset one.
TQRPaperSize PaperSizeOfCode(Integer Code)
{
  for (Integer I = 0; I < QRPaperSizeCount; ++I)
    if (PaperCode(TQRPaperSize(I)) == Code)
      return TQRPaperSize(I);
  return TQRPaperSize::Default;
}

Integer BinCode(TQRBin Bin) { return BinCodes[Integer(Bin)]; }

TQRBin BinOfCode(Integer Code)
{
  for (Integer I = 0; I < 14; ++I)
    if (BinCodes[I] == Code)
      return TQRBin(I);
  return TQRBin::First;
}

// ---------------------------------------------------------------------------
// TPrinterSettings

static bool IsTablePaper(TQRPaperSize Size) { return Size != TQRPaperSize::Default && Size != TQRPaperSize::Custom; }

TPrinterSettings::TPrinterSettings() = default;

// Without a device the values held so far stay as they are.
void TPrinterSettings::SetPrinter(TPrinter* Value)
{
  FPrinter = Value;
  if (FPrinter && FPrinter->HasDevice())
    ReadSettings();
}

// Until a device mode has been read, nothing is known about the printer and any size is accepted.
bool TPrinterSettings::PaperSizeSupported(TQRPaperSize Size) const
{
  return Size == TQRPaperSize::Default || !FDevMode || FPaperSizes[Integer(Size)];
}

// This setter and the ones below drop a value without an error when the check refuses it, so the
// field may still hold the old value after the call.
void TPrinterSettings::SetCopies(Integer Value)
{
  if (Advertised(DM_COPIES))
    FCopies = Value;
}

void TPrinterSettings::SetOrientation(TPrinterOrientation Value)
{
  if (Advertised(DM_ORIENTATION))
    FOrientation = Value;
}

void TPrinterSettings::SetDuplex(bool Value)
{
  if (Advertised(DM_DUPLEX))
    FDuplex = Value;
}

void TPrinterSettings::SetOutputBin(TQRBin Value)
{
  if (Advertised(DM_DEFAULTSOURCE))
    FOutputBin = Value;
}

void TPrinterSettings::SetPaperSize(TQRPaperSize Value)
{
  if (PaperSizeSupported(Value))
    FPaperSize = Value;
}

// In tenths of a millimetre: A4 gives 2100 from the table. Default and Custom have no table size,
// so the stored width is used.
Integer TPrinterSettings::PaperWidth() const
{
  return IsTablePaper(FPaperSize) ? Integer(std::nearbyint(10 * PaperWidthMM(FPaperSize))) : FPaperWidth;
}

Integer TPrinterSettings::PaperLength() const
{
  return IsTablePaper(FPaperSize) ? Integer(std::nearbyint(10 * PaperLengthMM(FPaperSize))) : FPaperLength;
}

// Turns device pixels into tenths of a millimetre, 254 to the inch: 2480 pixels at 300 per inch
// give 2100. A resolution of 0 gives 0 and not a division by zero.
static Integer PixelsToNative(Integer Pixels, Integer PerInch)
{
  return PerInch > 0 ? Integer(std::nearbyint(double(Pixels) / PerInch * 254)) : 0;
}

void TPrinterSettings::ReadSettings()
{
  if (!FPrinter)
    return;
  try {
    FDevice = FPrinter->DeviceName();
    FDevMode = FPrinter->DeviceMode();
  } catch (const Exception&) {
    // Without a device mode the other fields keep their values, and ApplySettings will ask the
    // printer again.
    FDevMode.reset();
    return;
  }
  try {
    bool Cancel = false;
    // The handler sees the device mode before it is taken over and may change it. If it cancels,
    // the fields below keep their old values.
    if (!RaiseEvent(this, OnGetPrinterSettings, this, Cancel, &*FDevMode) || Cancel)
      return;
    const TDeviceMode& M = *FDevMode;
    FPixelsPerX = FPrinter->PixelsPerInchX();
    FPixelsPerY = FPrinter->PixelsPerInchY();
    FCopies = (M.Fields & DM_COPIES) ? M.Copies : 1;
    FOutputBin = (M.Fields & DM_DEFAULTSOURCE) ? BinOfCode(M.DefaultSource) : TQRBin::First;
    if (M.Fields & DM_DUPLEX) {
      // Code 1 is one-sided printing. FDuplex only says whether both sides are used, while
      // ExtendedDuplex keeps the exact code and with it the binding edge.
      FDuplex = M.Duplex != 1;
      ExtendedDuplex = M.Duplex;
    }
    const TPoint Offset = FPrinter->PhysicalOffset();
    FLeftOffset = PixelsToNative(Offset.X, FPixelsPerX);
    FTopOffset = PixelsToNative(Offset.Y, FPixelsPerY);
    FPaperSize = (M.Fields & DM_PAPERSIZE) ? PaperSizeOfCode(M.PaperSize) : TQRPaperSize::Default;
    const TPoint Size = FPrinter->PhysicalSize();
    FPaperWidth = PixelsToNative(Size.X, FPixelsPerX);
    FPaperLength = PixelsToNative(Size.Y, FPixelsPerY);
    std::fill(std::begin(FPaperSizes), std::end(FPaperSizes), false);
    for (const Integer Code : FPrinter->PaperCodes()) {
      // Codes the table doesn't know come back as Default and are left out, so they can't mark a
      // wrong size as supported.
      const TQRPaperSize Paper = PaperSizeOfCode(Code);
      if (Paper != TQRPaperSize::Default)
        FPaperSizes[Integer(Paper)] = true;
    }
    // Custom isn't looked up in the printer's list; it counts as supported once the settings have
    // been read.
    FPaperSizes[Integer(TQRPaperSize::Custom)] = true;
    PrintQuality = M.PrintQuality;
    Collate = M.Collate;
    ColorOption = M.Color;
    FIndex = FPrinter->PrinterIndex();
  } catch (const Exception&) {
    // A printer that cannot be read still lets the job record pages.
    FPrinter = nullptr;
  }
}

// Writes the settings into the device mode and gives it to the printer. Size, copies, bin and
// orientation are flagged whatever the device said; paper code, duplex, collation, quality and
// colour are set only if its Fields already name them.
void TPrinterSettings::ApplySettings()
{
  if (!FPrinter)
    throw EPrinter(QStringLiteral("There is no default printer currently selected"));
  if (!FDevMode)
    FDevMode = FPrinter->DeviceMode();
  TDeviceMode& M = *FDevMode;
  M.Fields |= DM_PAPERLENGTH | DM_PAPERWIDTH;
  M.PaperLength = PaperLength();
  M.PaperWidth = PaperWidth();
  // Default leaves the device's own paper code in place.
  if ((M.Fields & DM_PAPERSIZE) && FPaperSize != TQRPaperSize::Default)
    M.PaperSize = UseCustomPaperCode ? CustomPaperCode : PaperCode(FPaperSize);
  M.Fields |= DM_COPIES;
  M.Copies = FCopies;
  // ExtendedDuplex wins when it isn't 0; otherwise FDuplex chooses 3, two-sided along the short
  // edge, or 1, one-sided.
  if (M.Fields & DM_DUPLEX)
    M.Duplex = ExtendedDuplex != 0 ? ExtendedDuplex : (FDuplex ? 3 : 1);
  M.Fields |= DM_DEFAULTSOURCE;
  M.DefaultSource = UseCustomBinCode ? CustomBinCode : BinCode(FOutputBin);
  M.Fields |= DM_ORIENTATION;
  M.Orientation = FOrientation == poLandscape ? 2 : 1;
  if (M.Fields & DM_COLLATE)
    M.Collate = Collate;
  if (M.Fields & DM_PRINTQUALITY)
    M.PrintQuality = PrintQuality;
  if (M.Fields & DM_COLOR)
    M.Color = ColorOption;
  // The handler sees the finished device mode. When it cancels, the printer isn't given the mode,
  // though FDevMode keeps the changes.
  bool Cancel = false;
  if (RaiseEvent(this, OnApplyPrinterSettings, this, Cancel, &M) && !Cancel)
    FPrinter->SetDeviceMode(M);
}

// Goes through the setters, so choices the printer can't take are dropped one by one and the
// others still apply.
void TQRPrinterSettings::ApplySettings(TPrinterSettings& Settings) const
{
  Settings.SetPaperSize(PaperSize);
  Settings.SetCopies(Copies);
  Settings.SetDuplex(Duplex);
  Settings.SetOrientation(Orientation);
  Settings.SetOutputBin(OutputBin);
  Settings.Title = Title;
}

// Having no printer, no paper field or a driver error all give Default, so a caller needs no error
// handling of its own.
TQRPaperSize DefaultPrinterPaperSize()
{
  try {
    TPrinter* P = Printer();
    if (!P || !P->HasDevice())
      return TQRPaperSize::Default;
    const TDeviceMode M = P->DeviceMode();
    if (!(M.Fields & DM_PAPERSIZE))
      return TQRPaperSize::Default;
    return PaperSizeOfCode(M.PaperSize);
  } catch (const Exception&) {
    return TQRPaperSize::Default;
  }
}

void ResetPrinterDeviceMode(TPrinter* APrinter)
{
  if (APrinter && APrinter->HasDevice())
    APrinter->ResetDeviceMode();
}

// ---------------------------------------------------------------------------
// TQRPrinter

bool PrintStoredPages = false;

// Returns the factory by reference, so a program can assign its own preview here; Preview and
// PreviewModal ask it anew each time.
TQRPreviewInterfaceClass& QRPreviewInterfaceClass()
{
  static TQRPreviewInterfaceClass Class = [] { return std::make_unique<TQRStandardPreviewInterface>(nullptr); };
  return Class;
}

// Device pixels per tenth of a millimetre of the logical 96-dpi screen.
static constexpr Extended ScreenFactor = Extended(ScreenPixelsPerInch) / 254;
// The screen's 96 per inch again, rounded. It stands in when a printer reports fewer than about 25
// pixels per inch (a factor below 0.1).
static constexpr Extended FallbackFactor = 0.37795;

// Only the GUI thread handles messages; a report generating on a thread of
// its own goes on without.
static void LetMessagesRun()
{
  if (Application && IsMainThread())
    Application->ProcessMessages();
}

TQRPrinter::TQRPrinter(TComponent* parentrep)
{
  FPrinterOK = !Printer()->Printers().isEmpty();
  aPrinterSettings = std::make_unique<TPrinterSettings>();
  bool UseStandard = false;
  // The report's choice is read first, because it decides which printer object the job uses below.
  if (auto* Rep = dynamic_cast<TCustomQRReport*>(parentrep)) {
    FParentReport = parentrep;
    UseStandard = Rep->PrinterSettings()->UseStandardPrinter;
    aPrinterSettings->UseStandardPrinter = UseStandard;
    aPrinterSettings->MemoryLimit = Rep->PrinterSettings()->MemoryLimit;
  } else {
    FParentReport = parentrep;
  }
  if (UseStandard) {
    aPrinter = Printer();
  } else {
    // The private printer selects the system's default printer itself.
    FOwnPrinter = std::make_unique<TPrinter>();
    aPrinter = FOwnPrinter.get();
  }
  // The standard printer may be set to print to a file.
  if (!aPrinter->FileName().isEmpty())
    FPrinterOK = true;
  if (FPrinterOK) {
    // Reads the device's settings; the margins taken below depend on it. With no printer and no
    // output file this is skipped.
    aPrinterSettings->SetPrinter(aPrinter);
    LetMessagesRun();
  }
  FTopWaste = aPrinterSettings->TopOffset();
  FLeftWaste = aPrinterSettings->LeftOffset();
  FPageList = std::make_unique<TQRPageList>();
}

TQRPrinter::~TQRPrinter()
{
  // A printer job that cannot be aborted cleanly is reported and dropped
  // with the job.
  if (FStatus != mpReady)
    RunReportingErrors(this, [this] { Cleanup(); });
  // A preview still showing the job would read it after this; it tells its
  // own handler.
  if (TWinControl* C = FClient.exchange(nullptr); C && IsLiveControl(C))
    if (auto* Preview = dynamic_cast<TQRPreview*>(C))
      RunReportingErrors(this, [&] { Preview->QRPrinterFreed(this); });
}

TCustomQRReport* TQRPrinter::Report() const { return dynamic_cast<TCustomQRReport*>(FParentReport); }

// Positions are measured from the sheet's corner and drawn from the printable area's, so the
// margin comes off; sizes need no shift. With a margin of 42 at 300 per inch, XPos(542) is 591 and
// XSize(542) is 640.
Integer TQRPrinter::XPos(Extended Value) const { return Integer(Round((Value - FLeftWaste) * FXFactor)); }
Integer TQRPrinter::YPos(Extended Value) const { return Integer(Round((Value - FTopWaste) * FYFactor)); }
Integer TQRPrinter::XSize(Extended Value) const { return Integer(Round(Value * FXFactor)); }
Integer TQRPrinter::YSize(Extended Value) const { return Integer(Round(Value * FYFactor)); }

// Recorded pages hold the whole sheet, so their margin is 0; PrintStoredPage shifts them when they
// are printed.
Integer TQRPrinter::LeftWaste() const { return FDestination == qrdPrinter ? aPrinterSettings->LeftOffset() : 0; }
Integer TQRPrinter::TopWaste() const { return FDestination == qrdPrinter ? aPrinterSettings->TopOffset() : 0; }

// The settings hold the upright sheet, so landscape exchanges the sides: A4 becomes 2970 wide and
// 2100 long.
Integer TQRPrinter::PaperWidthValue() const
{
  return Orientation() == poLandscape ? aPrinterSettings->PaperLength() : aPrinterSettings->PaperWidth();
}

Integer TQRPrinter::PaperLengthValue() const
{
  return Orientation() == poLandscape ? aPrinterSettings->PaperWidth() : aPrinterSettings->PaperLength();
}

void TQRPrinter::SetScreenFactors() { FXFactor = FYFactor = ScreenFactor; }

// Pixels per tenth of a millimetre: 600 per inch gives about 2.36. A result below 0.1 is replaced,
// since a factor near 0 would shrink the page to nothing.
void TQRPrinter::SetPrinterFactors(TPrinter* APrinter, Extended LowFactor)
{
  FXFactor = Extended(APrinter->PixelsPerInchX()) / 254;
  FYFactor = Extended(APrinter->PixelsPerInchY()) / 254;
  if (FXFactor < 0.1)
    FXFactor = LowFactor;
  if (FYFactor < 0.1)
    FYFactor = LowFactor;
}

// From a generating thread the message is posted by the GUI thread, which
// alone touches the message queue and tells whether the client still lives.
void TQRPrinter::PostClient(UINT Msg, Integer Value)
{
  // The client is read once, so the test and the use see the same pointer even if another thread
  // clears it in between.
  TWinControl* Client = FClient;
  if (!Client)
    return;
  if (!IsMainThread()) {
    // The client may be gone by the time this runs, so it is checked again on the GUI thread.
    QueueOnMainThread([Client, Msg, Value] {
      if (IsLiveControl(Client) && Client->HandleAllocated())
        PostMessage(Client, Msg, WPARAM(Value), 0);
    });
    return;
  }
  if (Client->HandleAllocated())
    PostMessage(Client, Msg, WPARAM(Value), 0);
}

void TQRPrinter::SetAvailablePages(Integer Value)
{
  FAvailablePages = Value;
  PostClient(CM_QRPAGEAVAILABLE, Value);
}

void TQRPrinter::SetProgress(Integer Value)
{
  FProgress = Value;
  PostClient(CM_QRPROGRESSUPDATE, Value);
}

// A number outside the pages made so far is ignored and the current page stays.
void TQRPrinter::SetPageNumber(Integer Value)
{
  if (Value >= 1 && Value <= FPageCount)
    FPageNumber = Value;
}

void TQRPrinter::SetShowingPreview(bool Value)
{
  // Only the change from shown to closed does anything more: it cancels a run still going and then
  // raises AfterPreview. A second close raises nothing.
  if (FShowingPreview && !Value) {
    if (FStatus == mpBusy)
      Cancel();
    if (!RaiseEvent(EventHolds(), AfterPreview, this))
      return;
  }
  FShowingPreview = Value;
}

// The output file stands in for a printer: the job can print without one.
void TQRPrinter::SetOutputFileName(const String& Value)
{
  aPrinter->SetFileName(Value);
  if (!Value.isEmpty() || FPrinterOK) {
    FPrinterOK = true;
    aPrinterSettings->SetPrinter(aPrinter);
  }
  if (Value.isEmpty())
    FPrinterOK = !aPrinter->Printers().isEmpty();
}

// Does nothing when the job uses the standard printer, which others share. The device mode is
// reset before the settings are read, so they come from the newly chosen device.
void TQRPrinter::SetPrinterIndex(Integer Value)
{
  if (aPrinter->Printers().isEmpty() || aPrinterSettings->UseStandardPrinter)
    return;
  aPrinter->SetPrinterIndex(Value);
  ResetPrinterDeviceMode(aPrinter);
  aPrinterSettings->SetPrinter(aPrinter);
}

// A bound of 0 or less is open: 2 and 0 mean page 2 onwards, and 0 and 0 mean the whole report.
bool TQRPrinter::PageInRange(Integer Page) const
{
  return (FFirstPage <= 0 || FFirstPage <= Page) && (FLastpage <= 0 || Page <= FLastpage);
}

// Needs status mpReady, which Cleanup brings back after a finished job. For a printer the settings
// are applied here, ahead of the first page.
void TQRPrinter::BeginDoc()
{
  FMetafile.reset();
  FAvailablePages = 0;
  FCancelled = false;
  if (FDestination == qrdPrinter)
    aPrinterSettings->ApplySettings();
  FTopWaste = TopWaste();
  FLeftWaste = LeftWaste();
  if (FStatus != mpReady)
    throw EQRError(QStringLiteral("QRPrinter not ready"));
  FPageNumber = 0;
  FPageCount = 0;
  FMasterProgressStart = 0;
  FMasterProgressEnd = 0;
  IsPrinting = false;
  FStatus = mpBusy;
  if (FDestination == qrdMetafile) {
    // A new stream for each run, so pages of the last one can't mix with it. The report's memory
    // limit goes with it.
    FPageList->Clear();
    FPageList->SetStream(std::make_unique<TQRStream>(aPrinterSettings->MemoryLimit));
    SetScreenFactors();
  } else {
    SetPrinterFactors(aPrinter, FallbackFactor);
  }
}

// Also used in a printer job for pages outside the print range, which are drawn here and then
// dropped.
void TQRPrinter::StartMetafilePage()
{
  FMetafile = std::make_unique<TMetafile>();
  SetScreenFactors();
  // The size depends on the factors just set, so the order matters. An A4 page becomes 794 by 1123
  // pixels.
  FMetafile->SetWidth(XSize(PaperWidthValue()));
  FMetafile->SetHeight(YSize(PaperLengthValue()));
  FMetafileCanvas = std::make_unique<TMetafileCanvas>(FMetafile.get(), nullptr);
  SetGraphicsMode(FMetafileCanvas->Handle(), GM_ADVANCED);
  FCanvas = FMetafileCanvas.get();
  SetDesignMetrics(FCanvas->Handle(), true);
}

void TQRPrinter::StartPrinterPage()
{
  // The printer's own new page has already begun the sheet; the canvas only
  // has to be taken again.
  if (aPrinter->Printing()) {
    aPrinter->Canvas()->Refresh();
  } else {
    // The document starts with the first page in range, not in BeginDoc, so the pages skipped
    // before it use no paper.
    aPrinter->SetTitle(FTitle);
    aPrinter->BeginDoc();
    IsPrinting = aPrinter->Printing();
  }
  FCanvas = aPrinter->Canvas();
  SetDesignMetrics(FCanvas->Handle(), true);
  // Set for each page, as a skipped page before this one has left the screen factors behind.
  SetPrinterFactors(aPrinter, FallbackFactor);
  if (FYFactor < 0.1)
    FYFactor = 1.0;
}

// Frees the canvas of a metafile page (which completes it) and stores the
// page when asked; the metafile is dropped either way.
void TQRPrinter::ClosePage(bool Store)
{
  if (!FMetafileCanvas)
    return;
  FCanvas = nullptr;
  FMetafileCanvas.reset();
  if (Store)
    FPageList->AddPage(FMetafile.get());
  FMetafile.reset();
}

void TQRPrinter::FreePage()
{
  // The canvas goes before the metafile, because destroying it completes the metafile it records
  // into.
  FCanvas = nullptr;
  FMetafileCanvas.reset();
  FMetafile.reset();
}

void TQRPrinter::NewPage()
{
  if (FStatus != mpBusy)
    throw EQRError(QStringLiteral("Illegal call to NewPage"));
  // Closes the page before, if there is one. Take a range of 2 to 3 in a report of four: page 1 is
  // drawn and dropped, page 2 starts the document, leaving it starts a sheet for page 3, leaving
  // page 3 starts none, and page 4 is dropped again.
  if (FPageNumber > 0) {
    if (FDestination == qrdMetafile) {
      ClosePage(true);
    } else if (PageInRange(FPageCount)) {
      // After the last page in range no new sheet is begun, or an empty one would come out.
      if (FPageCount != FLastpage)
        aPrinter->NewPage();
    } else {
      FreePage();   // drawn only to keep the page numbers and totals right
    }
    // Counts finished pages only; the page begun below is announced when it is done in turn.
    SetAvailablePages(FAvailablePages + 1);
  }
  ++FPageCount;
  ++FPageNumber;
  if (FDestination == qrdMetafile || !PageInRange(FPageCount))
    StartMetafilePage();
  else
    StartPrinterPage();
}

// Does nothing when no run is going, so a second call is harmless.
void TQRPrinter::EndDoc()
{
  if (FStatus != mpBusy)
    return;
  if (FDestination == qrdPrinter) {
    // A last page outside the print range was drawn on a scratch page.
    FreePage();
    if (aPrinter->Printing())
      aPrinter->EndDoc();
  } else if (FPageNumber > 0) {
    ClosePage(true);
  }
  FCanvas = nullptr;
  // Set before the client is told of the last page, so whoever handles the message finds the job
  // finished.
  FStatus = mpFinished;
  SetAvailablePages(FAvailablePages + 1);
  LetMessagesRun();
  if (FDestination == qrdMetafile)
    FPageList->Finish();
  else
    RaiseEvent(EventHolds(), AfterPrint, this);
}

void TQRPrinter::AbortDoc()
{
  if (FDestination == qrdPrinter) {
    FreePage();
    if (aPrinter->Printing())
      aPrinter->Abort();
  } else if (FMetafileCanvas) {
    // A recorded page cut short by a cancel is still stored so it can be looked at, except during
    // an export, where it is dropped.
    const TCustomQRReport* Rep = Report();
    ClosePage(!(Rep && Rep->Exporting()));
  }
  FCanvas = nullptr;
  FStatus = mpFinished;
  // The header tells the pages really stored, not the count of page 1.
  if (FDestination == qrdMetafile && FPageList->Stream())
    FPageList->Finish();
}

// Ends whatever is going on and drops the stored pages, which brings the job back to mpReady for
// the next BeginDoc. GetPage gives null from then on.
void TQRPrinter::Cleanup()
{
  if (FStatus == mpBusy)
    Cancel();
  FreePage();
  if (aPrinter->Printing())
    aPrinter->Abort();
  FPageList->ReleaseStream();
  FPageList->Clear();
  FStatus = mpReady;
}

// Works during a run too, for the pages stored so far. The page still being drawn is in FPageCount
// but not yet in the list, so it gives null.
std::unique_ptr<TMetafile> TQRPrinter::GetPage(Integer Value)
{
  if ((FStatus != mpBusy && FStatus != mpFinished) || Value < 1 || Value > FPageCount)
    return nullptr;
  return FPageList->GetPage(Value);
}

void TQRPrinter::GetPageEx(Integer Value, std::unique_ptr<TMetafile>& AMetafile,
                           std::unique_ptr<std::vector<THyperlink>>& AHyperlinks)
{
  FPageList->GetPageEx(Value, AMetafile, AHyperlinks);
}

void TQRPrinter::AddOutline(Integer Level, const String& Caption, const TRect& Target)
{
  // Outlines are taken only while a run is going; the target is passed as "left,top,right,bottom"
  // with the current page number.
  if (FStatus == mpBusy)
    FPageList->AddOutline(Level, Caption, QStringLiteral("%1,%2,%3,%4")
                                              .arg(ArgText(Target.Left),
                                                   ArgText(Target.Top),
                                                   ArgText(Target.Right),
                                                   ArgText(Target.Bottom)), FPageNumber);
}

// ---------------------------------------------------------------------------
// Report files

void TQRPrinter::Load(const String& FileName)
{
  LoadPages([&] { FPageList->LoadFromFile(FileName); });
}

void TQRPrinter::LoadFromStream(TStream* inStream)
{
  LoadPages([&] { FPageList->LoadFromStream(inStream); });
}

// A run still going ends first; finished pages stay until the new file has
// been read, so a file that cannot be read leaves them shown.
void TQRPrinter::LoadPages(const std::function<void()>& Read)
{
  if (FStatus == mpBusy)
    Cleanup();
  Read();
  DetectPaper();
}

// The paper of a loaded report, from the size of its first page. A page was
// recorded in whole pixels, so its size is up to a pixel (0.26 mm) off the
// paper's; within 2 mm it is that paper. Several table rows share a size (A4
// and A4Small, Letter and Note): the first is the common paper devices offer.
void TQRPrinter::DetectPaper()
{
  FPageCount = FPageList->PageCount();
  // Stored pages are in screen pixels, and the factor turns them back into millimetres: 794 pixels
  // give about 210.1, near enough to the 210 of A4.
  SetScreenFactors();
  const std::unique_ptr<TMetafile> First = FPageCount > 0 ? FPageList->GetPage(1) : nullptr;
  if (First) {
    const double W = First->Width() / FXFactor / 10;
    const double H = First->Height() / FXFactor / 10;
    auto Near = [](double A, double B) { return std::abs(A - B) < 2; };
    bool Found = false;
    // Stops at the first match, in either direction. A sheet 431.8 wide and 279.4 high is
    // therefore found as Tabloid in landscape, since Tabloid comes before Ledger.
    for (Integer I = Integer(TQRPaperSize::Letter); I <= Integer(TQRPaperSize::ESheet) && !Found; ++I) {
      const TQRPaperSize Size = TQRPaperSize(I);
      const double TW = PaperWidthMM(Size);
      const double TL = PaperLengthMM(Size);
      const bool Portrait = Near(W, TW) && Near(H, TL);
      if (Portrait || (Near(H, TW) && Near(W, TL))) {
        SetPaperSize(Size);
        SetOrientation(Portrait ? poPortrait : poLandscape);
        Found = true;
      }
    }
    // With no paper matched, the size set before stays and only the direction is taken from the
    // page.
    if (!Found)
      SetOrientation(H < W ? poLandscape : poPortrait);
  }
  // The loaded pages count as a finished job, which is what Print, Save and GetPage ask for. The
  // setup and export handlers are dropped, so ExportToFilter works from the stored pages.
  FStatus = mpFinished;
  OnPrintSetup = nullptr;
  OnExportToFilter = nullptr;
  FReportLoaded = true;
  PrintStoredPages = true;
}

// Saves only a finished job; in other states it returns without an error or a file.
void TQRPrinter::Save(const String& FileName)
{
  if (FStatus != mpFinished)
    return;
  FPageList->SaveToFile(FileName);
}

// ---------------------------------------------------------------------------
// Output of stored pages

// Draws one stored page on the printer: with a report, the whole sheet shifted
// by the printer's unprintable margins; without one, over the printable area.
void TQRPrinter::PrintStoredPage(Integer Index, TCustomQRReport* ParentRep)
{
  const std::unique_ptr<TMetafile> Meta = GetPage(Index);
  if (!Meta)
    return;
  const Extended PX = Extended(aPrinterSettings->PixelsPerX()) / 254;
  const Extended PY = Extended(aPrinterSettings->PixelsPerY()) / 254;
  TRect Area(0, 0, aPrinter->PageWidth(), aPrinter->PageHeight());
  if (ParentRep) {
    TQRPage* Page = ParentRep->Page();
    const TQRUnit Units = Page->Units();
    // The page is measured in tenths of a millimetre for this sum and then gets its own units
    // back.
    Page->SetUnits(TQRUnit::Native);
    const Extended Left = aPrinterSettings->LeftOffset();
    const Extended Top = aPrinterSettings->TopOffset();
    // The canvas begins at the printable area, so the sheet's corner lies at a negative position.
    // With a left margin of 42 at 300 per inch, A4 runs from -50 to 2431.
    Area = TRect(-Integer(Round(Left * PX)), -Integer(Round(Top * PY)),
                 Integer(Round((Page->Width() - Left) * PX)), Integer(Round((Page->Length() - Top) * PY)));
    Page->SetUnits(Units);
  }
  aPrinter->Canvas()->StretchDraw(Area, Meta.get());
}

void TQRPrinter::Print()
{
  TCustomQRReport* Rep = Report();
  // When there is a master window and the pages weren't loaded from a file, the job only posts it
  // a message and leaves the printing to it. PrintMetafile asks for the stored pages instead.
  if (FMaster && !FReportLoaded && !aPrinterSettings->PrintMetafile && FStatus == mpFinished) {
    PostMessage(FMaster, CM_QRPRINT);
    return;
  }
  if (FStatus != mpFinished || !FPrinterOK)
    return;
  const bool ShowProgress = Rep && Rep->ShowProgress();
  // A cancel belongs to one printing, not to the run that made the pages.
  FCancelled = false;
  const TQRProgressScope Progress(this, ShowProgress, qrprogresstext::Text(qrprogresstext::PrintingProgress));
  aPrinter->SetTitle(FTitle);
  if (aPrinter->Printing())
    aPrinter->Abort();
  // The device mode has to be in place before BeginDoc, as the document starts with it.
  aPrinterSettings->ApplySettings();
  aPrinter->BeginDoc();
  if (!aPrinter->Printing())
    return;
  Integer First = 1;
  Integer Last = FPageCount;
  if (Rep) {
    // The report's own range replaces the job's; 0 leaves that end open.
    FFirstPage = Rep->PrinterSettings()->FirstPage;
    FLastpage = Rep->PrinterSettings()->LastPage;
  }
  if (FFirstPage != 0)
    First = FFirstPage;
  if (FLastpage != 0)
    Last = FLastpage;
  // A range beyond the stored pages prints what there is, not empty sheets.
  First = std::max(First, 1);
  Last = std::min(Last, Integer(FPageCount));
  // Runs after success and after an error, so the range doesn't carry over to the next printing.
  // After an abort the printer is no longer printing and EndDoc is skipped.
  auto Finally = [&] {
    FFirstPage = FLastpage = 0;
    if (aPrinter->Printing())
      aPrinter->EndDoc();
  };
  try {
    for (Integer I = First; I <= Last; ++I) {
      // The progress of the page about to print is shown before it prints.
      if (ShowProgress)
        SetProgress(Integer(Round(Extended(I - First + 1) / (Last - First + 1) * 100)));
      // Lets a click on a cancel button through; the flag it sets is checked after the page is
      // drawn.
      LetMessagesRun();
      SetPageNumber(I);
      PrintStoredPage(I, Rep);
      if (FCancelled) {
        aPrinter->Abort();
        break;
      }
      // A new sheet only between pages, so no empty one follows the last.
      if (I < Last)
        aPrinter->NewPage();
    }
  } catch (...) {
    Finally();
    throw;
  }
  Finally();
  if (Rep) {
    // When RaiseEvent returns false, the method leaves at once and doesn't touch the report again.
    if (!RaiseEvent(Rep->EventHolds(), Rep->AfterPrint, Rep))
      return;
    // The range applied to this printing only; the next one starts with the whole report.
    Rep->PrinterSettings()->FirstPage = 0;
    Rep->PrinterSettings()->LastPage = 0;
  }
}

// Prints on the global printer, not on the job's own, and without applying the job's settings. The
// file name isn't used: the pages come from the list.
void TQRPrinter::PrintMetafileDirect(const String& /*FileName*/, Integer FromPage, Integer ToPage)
{
  if (FStatus != mpFinished)
    return;
  TPrinter* Global = Printer();
  Global->BeginDoc();
  try {
    const Extended PX = Extended(Global->PixelsPerInchX()) / 254;
    const Extended PY = Extended(Global->PixelsPerInchY()) / 254;
    if (FXFactor < 0.1)
      FXFactor = FallbackFactor;
    if (FYFactor < 0.1)
      FYFactor = FallbackFactor;
    Extended AreaWidth = Global->PageWidth();
    Extended AreaHeight = Global->PageHeight();
    // A custom paper is drawn at its own size; for the others the page fills the printable area.
    if (PaperSize() == TQRPaperSize::Custom) {
      AreaWidth = PaperWidth() * PX;
      AreaHeight = PaperLength() * PY;
    }
    for (Integer I = FromPage; I <= ToPage; ++I) {
      // A page the list doesn't have leaves its sheet empty, so the rest keep their places.
      if (const std::unique_ptr<TMetafile> Meta = FPageList->GetPage(I))
        Global->Canvas()->StretchDraw(TRect(Integer(Round(DPLeftMargin * PX)), Integer(Round(DPTopmargin * PY)),
                                            Integer(Round(AreaWidth)), Integer(Round(AreaHeight))),
                                      Meta.get());
      if (I < ToPage)
        Global->NewPage();
    }
  } catch (...) {
    // The document is aborted, not ended, and the error goes on to the caller.
    if (Global->Printing())
      Global->Abort();
    throw;
  }
  Global->EndDoc();
}

// A handler takes the place of the built-in preview. The interface object lives only for this
// call, while the control it shows is kept in FPreviewControl.
void TQRPrinter::Preview()
{
  if (OnPreview) {
    RaiseEvent(EventHolds(), OnPreview, this);
    return;
  }
  const std::unique_ptr<TQRPreviewInterface> Interface = QRPreviewInterfaceClass()();
  FPreviewControl = Interface->Show(this);
}

void TQRPrinter::PreviewModal()
{
  if (OnPreview) {
    RaiseEvent(EventHolds(), OnPreview, this);
    return;
  }
  const std::unique_ptr<TQRPreviewInterface> Interface = QRPreviewInterfaceClass()();
  Interface->ShowModal(this);
}

// Closes the preview first, which may cancel a run, and then tells the master with SendMessage,
// which returns only after the message has been handled.
void TQRPrinter::ClosePreview(TWinControl* /*Control*/)
{
  SetShowingPreview(false);
  if (FMaster)
    SendMessage(FMaster, CM_QRPREVIEWCLOSE, 0, LPARAM(this));
}

// Stored pages can go out in one format only, the installed exporter's; extensions are compared
// without regard to case.
bool TQRPrinter::CanExportStored(const String& Extension) const
{
  return QRMetafileExporter().Export && !Extension.isEmpty() &&
         Extension.compare(QRMetafileExporter().Extension, Qt::CaseInsensitive) == 0;
}

void TQRPrinter::ExportToFilter(TQRExportFilter* aFilter)
{
  // A handler takes over completely, so the stored pages are tried only without one.
  if (OnExportToFilter) {
    RaiseEvent(EventHolds(), OnExportToFilter, aFilter);
    return;
  }
  // No report to run again (pages loaded from a file): the stored pages go
  // out as they are when the filter's format can take them, else the caller
  // hears that nothing was written.
  if (aFilter && CanExportStored(aFilter->FileExtension()) && !aFilter->Filename().isEmpty()) {
    ExportMetafile(aFilter->Filename(), 0, 0);
    return;
  }
  throw EQRError(QStringLiteral("There is no report to export these pages from"));
}

// Empty until an exporter is assigned to it; CanExportStored and ExportMetafile check for that.
TQRMetafileExporter& QRMetafileExporter()
{
  static TQRMetafileExporter Exporter;
  return Exporter;
}

void TQRPrinter::ExportMetafile(const String& FileName, Integer FromPage, Integer ToPage)
{
  if (!QRMetafileExporter().Export)
    throw EQRError(QStringLiteral("No export filter is installed for stored pages"));
  QRMetafileExporter().Export(this, FileName, FromPage, ToPage);
}

void TQRPrinter::PrintSetup()
{
  if (OnPrintSetup)
    OnPrintSetup();
}

// Counts from 1, with 0 for not found: "b" in "abc" gives 2. An empty search text is tested apart,
// because indexOf would find it at the start and the result would be 1.
Integer QRPos(const String& SubText, const String& Text)
{
  return SubText.isEmpty() ? 0 : Integer(Text.indexOf(SubText)) + 1;
}
