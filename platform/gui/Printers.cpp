// Printers.cpp: the printer over QPrinter; the page canvas draws with the
// printer's resolution.
#include "platform/gui/Printers.h"

#include "platform/gui/GraphicsQt.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/ScopeExit.h"

#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>
#include <cerrno>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {


// The canvas of the printed pages.
class TPrinterCanvas : public TCanvas {
public:
  TPrinterCanvas(QPrinter* APrinter) : FPrinter(APrinter) {}
  // End can run twice, once by EndDoc or Abort and again here; the second run finds no painter and
  // changes nothing.
  ~TPrinterCanvas() override { End(); }
  void Begin()
  {
    // A failed begin throws out of here with FPainter set but inactive, and the destructor's End
    // then only frees it.
    FPainter = std::make_unique<QPainter>();
    if (!FPainter->begin(FPrinter))
      throw EPrinter(QStringLiteral("Printer selected is not valid"));
    // The context covers the printable area, not the sheet, the same rectangle that PageWidth and
    // PageHeight report.
    const QRect Page = FPrinter->pageLayout().paintRectPixels(FPrinter->resolution());
    FDC = std::make_unique<TDeviceContext>(FPainter.get(), Page.size());
    FDC->DpiX = FDC->DpiY = FPrinter->resolution();
    SetHandle(FDC.get());
    // Sizes in points measure at the printer's resolution; the font keeps
    // its size rather than shrinking to screen pixels on the page.
    const Integer Size = Font()->Size();
    Font()->SetPixelsPerInch(FPrinter->resolution());
    // Ten points are about 13 pixels at 96 dots per inch but about 167 at 1200, so the size is set
    // again once the resolution is known.
    Font()->SetSize(Size);
  }
  void End()
  {
    // The canvas lets go of the context before the painter ends and the context is freed;
    // otherwise it would hold a dangling pointer.
    SetHandle(nullptr);
    if (FPainter && FPainter->isActive())
      FPainter->end();
    FDC.reset();
    FPainter.reset();
  }
  QPainter* Painter() const { return FPainter.get(); }
private:
  // Borrowed from the TPrinter. Devices are replaced only outside a job, when End has already run,
  // so the pointer is not used after its device is gone.
  QPrinter* FPrinter;
  std::unique_ptr<QPainter> FPainter;
  std::unique_ptr<TDeviceContext> FDC;
};

} // namespace

// A default printer missing from the list gives index -1, which max turns into 0, the first
// printer. With no printers the index stays -1 and there is no device.
TPrinter::TPrinter()
{
  if (!QPrinterInfo::availablePrinterNames().isEmpty())
    SetPrinterIndex(std::max(0, Integer(QPrinterInfo::availablePrinterNames().indexOf(QPrinterInfo::defaultPrinterName()))));
}

// A job still open is abandoned, not finished, so it leaves the chosen file alone. An exception
// that left a destructor would end the program.
TPrinter::~TPrinter()
{
  // Abandoning the device and its spool file may fail.
  if (FPrinting)
    RunReportingErrors(this, [this] { Abort(); });
}

QStringList TPrinter::Printers() const { return QPrinterInfo::availablePrinterNames(); }

// Value is the state the caller needs: false guards the settings, true guards the methods of a
// running job. The message follows from what was expected.
void TPrinter::CheckPrinting(bool Value) const
{
  if (FPrinting == Value)
    return;
  throw EPrinter(Value ? QStringLiteral("Printer is not currently printing") : QStringLiteral("Printing in progress"));
}

void TPrinter::SetPrinterIndex(Integer Value)
{
  CheckPrinting(false);
  const QStringList Names = Printers();
  // Checked before anything changes, so a refused index keeps the old selection; -1 is valid and
  // means no printer.
  if (Value < -1 || Value >= Names.size())
    throw EPrinter(QStringLiteral("Printer index out of range"));
  FPrinterIndex = Value;
  FPrinter.reset();
  FCanvas.reset();
  if (Value < 0)
    return;
  FPrinter = std::make_unique<QPrinter>(QPrinterInfo::printerInfo(Names[Value]), QPrinter::HighResolution);
  // A new QPrinter knows nothing of the orientation chosen earlier, so it is applied again.
  SetOrientation(FOrientation);
}

void TPrinter::SetOrientation(TPrinterOrientation Value)
{
  CheckPrinting(false);
  FOrientation = Value;
  // Both devices are turned, so that setting or clearing the file name later keeps the
  // orientation.
  for (QPrinter* P : {FPrinter.get(), FFilePrinter.get()})
    if (P)
      P->setPageOrientation(Value == poPortrait ? QPageLayout::Portrait : QPageLayout::Landscape);
}

void TPrinter::SetFileName(const String& Value)
{
  CheckPrinting(false);
  FFileName = Value;
  FFilePrinter.reset();
  if (Value.isEmpty())
    return;
  FFilePrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
  FFilePrinter->setOutputFormat(QPrinter::PdfFormat);
  FFilePrinter->setOutputFileName(Value);
  // The PDF takes over the selected printer's paper and margins; without a printer Qt's default
  // layout stands.
  if (FPrinter)
    FFilePrinter->setPageLayout(FPrinter->pageLayout());
  SetOrientation(FOrientation);
}

// The file's device wins over the selected printer for as long as a file name is set.
QPrinter* TPrinter::Device() { return FFilePrinter ? FFilePrinter.get() : FPrinter.get(); }
const QPrinter* TPrinter::Device() const { return FFilePrinter ? FFilePrinter.get() : FPrinter.get(); }

const QPrinter& TPrinter::CheckedDevice() const
{
  const QPrinter* P = Device();
  if (!P)
    throw EPrinter(QStringLiteral("There is no default printer currently selected"));
  return *P;
}

// Bins: the device codes 1..11 and 14 against the printer's paper sources.
static const std::pair<Integer, QPrinter::PaperSource> BinCodes[] = {
  {1, QPrinter::Upper}, {2, QPrinter::Lower}, {3, QPrinter::Middle}, {4, QPrinter::Manual},
  {5, QPrinter::Envelope}, {6, QPrinter::EnvelopeManual}, {7, QPrinter::Auto}, {8, QPrinter::Tractor},
  {9, QPrinter::SmallFormat}, {10, QPrinter::LargeFormat}, {11, QPrinter::LargeCapacity}, {14, QPrinter::Cassette}};

static Integer PaperCodeOf(const QPageSize& Size)
{
  // A page size without a Windows code is reported as user-defined; its width and length then
  // describe it.
  const Integer Code = Size.windowsId();
  return Code > 0 ? Code : DMPAPER_USER;
}

String TPrinter::DeviceName() const
{
  const QPrinter& P = CheckedDevice();
  return P.outputFormat() == QPrinter::PdfFormat ? QStringLiteral("PDF") : P.printerName();
}

TDeviceMode TPrinter::DeviceMode() const
{
  const QPrinter& P = CheckedDevice();
  TDeviceMode M;
  // All the bits are set, so the result handed to SetDeviceMode counts in full.
  M.Fields = DM_ORIENTATION | DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH | DM_COPIES | DM_DEFAULTSOURCE |
             DM_PRINTQUALITY | DM_COLOR | DM_DUPLEX | DM_COLLATE;
  const QPageLayout Layout = P.pageLayout();
  M.Orientation = Layout.orientation() == QPageLayout::Landscape ? 2 : 1;
  M.PaperSize = PaperCodeOf(Layout.pageSize());
  const QSizeF Mm = Layout.pageSize().size(QPageSize::Millimeter);
  // Millimetres become tenths: A4, 210 by 297 mm, gives 2100 by 2970.
  M.PaperWidth = qRound(Mm.width() * 10);
  M.PaperLength = qRound(Mm.height() * 10);
  M.Copies = P.copyCount();
  // Automatic selection, code 7 in BinCodes, stands when the device's paper source is not in the
  // table.
  M.DefaultSource = 7;
  for (const auto& [Code, Source] : BinCodes)
    if (Source == P.paperSource()) {
      M.DefaultSource = Code;
      break;
    }
  M.PrintQuality = P.resolution();
  M.Color = P.colorMode() == QPrinter::Color ? 2 : 1;
  M.Duplex = P.duplex() == QPrinter::DuplexLongSide ? 2 : (P.duplex() == QPrinter::DuplexShortSide ? 3 : 1);
  M.Collate = P.collateCopies() ? 1 : 0;
  return M;
}

void TPrinter::SetDeviceMode(const TDeviceMode& M)
{
  CheckPrinting(false);
  QPrinter* P = Device();
  if (!P)
    throw EPrinter(QStringLiteral("There is no default printer currently selected"));
  if (M.Fields & DM_PAPERSIZE) {
    // A known code picks the standard page, so 9 gives A4. Code 256 or an unknown one needs both
    // dimensions, marked and positive: 1000 by 1500 makes a page of 100 by 150 mm. Failing that,
    // the page size stays.
    const QPageSize::PageSizeId Id = QPageSize::id(M.PaperSize);
    if (M.PaperSize != DMPAPER_USER && Id != QPageSize::Custom)
      P->setPageSize(QPageSize(Id));
    else if ((M.Fields & DM_PAPERWIDTH) && (M.Fields & DM_PAPERLENGTH) && M.PaperWidth > 0 && M.PaperLength > 0)
      P->setPageSize(QPageSize(QSizeF(M.PaperWidth / 10.0, M.PaperLength / 10.0), QPageSize::Millimeter));
  }
  if (M.Fields & DM_ORIENTATION) {
    // Kept in the field as well, because SetPrinterIndex and SetFileName apply the field to the
    // devices they make.
    FOrientation = M.Orientation == 2 ? poLandscape : poPortrait;
    P->setPageOrientation(M.Orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
  }
  // The count waits in FCopies; BeginDoc passes it to the device.
  if (M.Fields & DM_COPIES)
    FCopies = std::max(1, M.Copies);
  if (M.Fields & DM_DEFAULTSOURCE)
    for (const auto& [Code, Source] : BinCodes)
      if (Code == M.DefaultSource) {
        P->setPaperSource(Source);
        break;
      }
  if ((M.Fields & DM_PRINTQUALITY) && M.PrintQuality > 0)
    P->setResolution(M.PrintQuality);
  if (M.Fields & DM_COLOR)
    P->setColorMode(M.Color == 2 ? QPrinter::Color : QPrinter::GrayScale);
  if (M.Fields & DM_DUPLEX)
    P->setDuplex(M.Duplex == 2 ? QPrinter::DuplexLongSide : (M.Duplex == 3 ? QPrinter::DuplexShortSide : QPrinter::DuplexNone));
  if (M.Fields & DM_COLLATE)
    P->setCollateCopies(M.Collate != 0);
}

void TPrinter::ResetDeviceMode()
{
  CheckPrinting(false);
  // The printer is made anew before the file's device, which copies its page layout from it. The
  // name is copied because SetFileName assigns FFileName.
  const String File = FFileName;
  if (FPrinterIndex >= 0)
    SetPrinterIndex(FPrinterIndex);
  if (!File.isEmpty()) {
    FFilePrinter.reset();
    SetFileName(File);
  }
}

QList<Integer> TPrinter::PaperCodes() const
{
  const QPrinter& P = CheckedDevice();
  QList<Integer> Codes;
  if (P.outputFormat() == QPrinter::PdfFormat) {
    // A file takes every standard paper.
    for (Integer Code = 1; Code <= 68; ++Code)
      if (QPageSize::id(Code) != QPageSize::Custom)
        Codes.append(Code);
  } else {
    // Sizes without a code all come out as 256, so that code can appear more than once.
    for (const QPageSize& Size : QPrinterInfo(P).supportedPageSizes())
      Codes.append(PaperCodeOf(Size));
  }
  return Codes;
}

TPrinterCapabilities TPrinter::Capabilities() const
{
  const QPrinter* P = Device();
  if (!P)
    return {};
  // Qt turns the page for any device; copies and their order only where the
  // device makes them.
  return P->supportsMultipleCopies() ? TPrinterCapabilities{pcCopies, pcOrientation, pcCollation}
                                     : TPrinterCapabilities{pcOrientation};
}

QStringList TPrinter::Fonts() const { return QFontDatabase::families(); }

void TPrinter::GetPrinter(String& ADevice, String& ADriver, String& APort, TDeviceMode& ADeviceMode) const
{
  // DeviceName throws when there is no device, before any of the outputs is changed.
  ADevice = DeviceName();
  ADriver.clear();
  APort.clear();
  ADeviceMode = DeviceMode();
}

void TPrinter::SetPrinter(const String& ADevice, const String&, const String&, const TDeviceMode& ADeviceMode)
{
  CheckPrinting(false);
  // The name is looked up first, so an unknown one changes nothing. The settings follow
  // SetPrinterIndex because that makes a fresh device.
  const Integer Index = Integer(Printers().indexOf(ADevice));
  if (Index < 0)
    throw EPrinter(QStringLiteral("Printer selected is not valid"));
  SetPrinterIndex(Index);
  SetDeviceMode(ADeviceMode);
}

Integer TPrinter::PixelsPerInchX() const { return CheckedDevice().resolution(); }
Integer TPrinter::PixelsPerInchY() const { return CheckedDevice().resolution(); }

TPoint TPrinter::PhysicalSize() const
{
  const QPrinter& P = CheckedDevice();
  // The whole sheet with its margins: A4 at 300 dots per inch is about 2480 by 3508.
  const QRect Full = P.pageLayout().fullRectPixels(P.resolution());
  return TPoint(Full.width(), Full.height());
}

TPoint TPrinter::PhysicalOffset() const
{
  const QPrinter& P = CheckedDevice();
  const QRect Paint = P.pageLayout().paintRectPixels(P.resolution());
  return TPoint(Paint.left(), Paint.top());
}

// Prepares the device, opens the spool for a file, then starts the canvas. The job's state is set
// last, so a failure at any step leaves the printer not printing.
void TPrinter::BeginDoc()
{
  CheckPrinting(false);
  QPrinter* P = Device();
  if (!P)
    throw EPrinter(QStringLiteral("There is no default printer currently selected"));
  P->setDocName(FTitle);
  P->setCopyCount(FCopies);
  // A file printed to takes its name only when the document is complete: an
  // aborted print leaves no half a document, and an earlier file stays. The
  // toolkit ignores its own write errors, so it writes into memory, which
  // does not fill up the way a disk does, and the file is saved from there.
  if (FFilePrinter) {
    CheckFileReplaceable(FFileName);
    // Linux ends a process that writes past its file size limit unless SIGXFSZ is ignored;
    // SaveSpool looks for a spool cut at that limit.
    IgnoreFileSizeSignal();
    FSpoolFd = ::memfd_create("velmora-print", MFD_CLOEXEC);
    if (FSpoolFd < 0)
      throw EPrinter(FileSaveErrorText(FFileName, errno));
    // Qt opens its output by name, and this path leads to the memory file. It must be set before
    // Begin, which opens the output.
    FFilePrinter->setOutputFileName(QStringLiteral("/proc/self/fd/%1").arg(FSpoolFd));
  }
  auto Canvas = std::make_unique<TPrinterCanvas>(P);
  try {
    Canvas->Begin();
  } catch (...) {
    CloseSpool();
    throw;
  }
  FCanvas = std::move(Canvas);
  FPrinting = true;
  FAborted = false;
  FPageNumber = 1;
}

void TPrinter::EndDoc()
{
  CheckPrinting(true);
  // Ending the painter lets Qt write the end of the PDF, so it comes before SaveSpool reads the
  // spool.
  static_cast<TPrinterCanvas*>(FCanvas.get())->End();
  // Cleared before saving: if SaveSpool throws, the job is still over and another can begin, while
  // Close frees the spool either way.
  FPrinting = false;
  FPageNumber = 0;
  if (FFilePrinter) {
    const ScopeExit Close([this] { CloseSpool(); });
    SaveSpool();
  }
}

void TPrinter::CloseSpool()
{
  if (FSpoolFd < 0)
    return;
  ::close(std::exchange(FSpoolFd, -1));
  // BeginDoc pointed the device at the memory file; this gives it the chosen name back.
  if (FFilePrinter)
    FFilePrinter->setOutputFileName(FFileName);
}

// Whether the spool of Size bytes ends as a whole document does: the
// toolkit's PDF closes with its end-of-file mark.
bool TPrinter::SpoolEndsWhole(off_t Size) const
{
  // The last 16 bytes hold the five-character mark and any line break after it, which trimmed
  // removes. A shorter spool is read from its start.
  char Tail[16] = {};
  const off_t From = std::max<off_t>(0, Size - off_t(sizeof Tail));
  const ssize_t N = ::pread(FSpoolFd, Tail, std::size_t(Size - From), From);
  const QByteArray End = N > 0 ? QByteArray(Tail, qsizetype(N)).trimmed() : QByteArray();
  return End.endsWith("%%EOF");
}

// The printed document, from memory into the chosen file.
void TPrinter::SaveSpool()
{
  const off_t Size = ::lseek(FSpoolFd, 0, SEEK_END);
  if (Size <= 0)
    throw EPrinter(QStringLiteral("Файл «%1» не сохранён: принтер ничего не напечатал.").arg(FFileName));
  // The spool stops at the file size limit: one that reached it lost its
  // end there, unless it ends as a whole document does, exactly at it.
  rlimit Limit {};
  // With a limit of 1000000 bytes, a spool of 999999 passes, one of 1000000 passes only with the
  // end mark, and a larger one is refused.
  if (::getrlimit(RLIMIT_FSIZE, &Limit) == 0 && Limit.rlim_cur != RLIM_INFINITY && rlim_t(Size) >= Limit.rlim_cur &&
      !(rlim_t(Size) == Limit.rlim_cur && SpoolEndsWhole(Size)))
    throw EPrinter(FileSaveErrorText(FFileName, EFBIG));
  try {
    TSafeFileStream File(FFileName);
    std::vector<char> Chunk(1 << 20);
    for (off_t At = 0; At < Size;) {
      const ssize_t N = ::pread(FSpoolFd, Chunk.data(), Chunk.size(), At);
      // Reading nothing before Size is reached counts as an input error, so a short copy does not
      // get as far as Commit.
      if (N <= 0)
        throw EWriteError(FileSaveErrorText(FFileName, N < 0 ? errno : EIO));
      File.WriteBuffer(Chunk.data(), Integer(N));
      At += N;
    }
    File.Commit();
  } catch (const EPrinter&) {
    throw;
  } catch (const Exception& E) {
    // Failures of the file classes become EPrinter, so a caller of EndDoc handles one type of
    // exception.
    throw EPrinter(E.Message());
  }
}

void TPrinter::NewPage()
{
  CheckPrinting(true);
  FCanvas->Refresh();
  // The canvas and its painter go on across pages; only the device moves to the next sheet.
  Device()->newPage();
  ++FPageNumber;
}

void TPrinter::Abort()
{
  CheckPrinting(true);
  // The device is aborted while the painter is still active; then End closes the painter and
  // CloseSpool drops the memory file without saving it. FAborted stays true until the next
  // BeginDoc.
  Device()->abort();
  static_cast<TPrinterCanvas*>(FCanvas.get())->End();
  FPrinting = false;
  FAborted = true;
  FPageNumber = 0;
  CloseSpool();
}

Integer TPrinter::PageWidth() const
{
  const QPrinter& P = CheckedDevice();
  return P.pageLayout().paintRectPixels(P.resolution()).width();
}

Integer TPrinter::PageHeight() const
{
  const QPrinter& P = CheckedDevice();
  return P.pageLayout().paintRectPixels(P.resolution()).height();
}

TCanvas* TPrinter::Canvas()
{
  CheckPrinting(true);
  return FCanvas.get();
}

// Unlike Canvas, this answers nullptr instead of throwing when nothing is being printed.
HDC TPrinter::Handle() { return FPrinting ? FCanvas->Handle() : nullptr; }

static TPrinter*& CurrentPrinter()
{
  // Returned by reference, so that Printer can fill it and SetPrinter can replace it.
  static TPrinter* P = nullptr;
  return P;
}

TPrinter* Printer()
{
  TPrinter*& P = CurrentPrinter();
  if (!P)
    P = new TPrinter;
  return P;
}

TPrinter* SetPrinter(TPrinter* NewPrinter)
{
  // Going through Printer creates the global printer if there was none, so the answer is a printer
  // the caller can put back later.
  TPrinter* Old = Printer();
  CurrentPrinter() = NewPrinter;
  return Old;
}
