// DialogsCommon.cpp: file dialogs, the one-line question, the print and the
// font dialog over Qt's dialogs, each with a hook for tests.
#include "platform/gui/DialogsCommon.h"

#include "platform/gui/Forms.h"
#include "platform/gui/Printers.h"

#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

// Wraps Qt's file, input, print and font dialogs and copies the answer back to the caller only
// when the user accepts. Each kind of dialog has one file-wide hook; when it is set, its result is
// returned and no Qt dialog is built. Otherwise the caller's fields are translated into a local Qt
// dialog, RunModalDialog runs it, and a cancel returns false with those fields unchanged.
// TPrintDialog::Execute checks no hook itself: it packs its fields into a TPrintDialogData and
// goes through ExecutePrintDialog, so the print hook covers both ways in.
Integer RunModalDialog(QDialog* Dialog);

namespace {
// Hands back the displaced hook, so a caller can install its own for a while and then put the old
// one back.
template <class Hook>
Hook Swap(Hook& Slot, Hook NewHook)
{
  Hook Old = std::move(Slot);
  Slot = std::move(NewHook);
  return Old;
}

TFileDialogHook FileHook;
TInputQueryHook QueryHook;
TPrintDialogHook PrintHook;
TFontDialogHook FontHook;

// "Text|*.txt;*.log|All|*" as Qt's "Text (*.txt *.log)" entries.
QStringList QtFilters(const String& Filter)
{
  const QStringList Parts = Filter.split(QLatin1Char('|'));
  QStringList Result;
  // Takes description and pattern in pairs. A trailing description without a pattern is dropped:
  // "Text|*.txt|All" splits into three parts and gives one entry.
  for (qsizetype I = 0; I + 1 < Parts.size(); I += 2) {
    QString Patterns = Parts[I + 1];
    Patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    // The two-argument arg() fills both places in one pass, so a "%2" inside a description is not
    // replaced.
    Result << QStringLiteral("%1 (%2)").arg(Parts[I], Patterns);
  }
  return Result;
}
} // namespace

TFileDialogHook SetFileDialogHook(TFileDialogHook Hook) { return Swap(FileHook, std::move(Hook)); }
TInputQueryHook SetInputQueryHook(TInputQueryHook Hook) { return Swap(QueryHook, std::move(Hook)); }
TPrintDialogHook SetPrintDialogHook(TPrintDialogHook Hook) { return Swap(PrintHook, std::move(Hook)); }
TFontDialogHook SetFontDialogHook(TFontDialogHook Hook) { return Swap(FontHook, std::move(Hook)); }

bool TOpenDialog::Execute()
{
  if (FileHook)
    return FileHook(this);
  QFileDialog D(nullptr, Title, InitialDir);
  D.setAcceptMode(IsSaveDialog() ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  // A save dialog accepts a new name even when ofFileMustExist is set; an open dialog insists on
  // an existing file only with that option.
  D.setFileMode(IsSaveDialog() || !Options.Contains(ofFileMustExist) ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  // Qt's option is the negative one, so the question is switched off when ofOverwritePrompt is
  // absent.
  D.setOption(QFileDialog::DontConfirmOverwrite, !Options.Contains(ofOverwritePrompt));
  const QStringList Filters = QtFilters(Filter);
  D.setNameFilters(Filters);
  // FilterIndex counts from 1 and the list from 0: with two filters, 2 selects Filters[1], while 0
  // or 3 leaves Qt's own selection.
  if (FilterIndex >= 1 && FilterIndex <= Filters.size())
    D.selectNameFilter(Filters[FilterIndex - 1]);
  if (!DefaultExt.isEmpty())
    D.setDefaultSuffix(DefaultExt);
  // A pattern such as "*.QRP" stays in the name box for the user to replace.
  if (!FileName.isEmpty())
    D.selectFile(FileName);
  if (RunModalDialog(&D) != QDialog::Accepted || D.selectedFiles().isEmpty())
    return false;
  FileName = D.selectedFiles().front();
  // indexOf answers -1 for a filter that is not in the list, which makes FilterIndex 0; the second
  // entry gives 2.
  FilterIndex = Integer(Filters.indexOf(D.selectedNameFilter())) + 1;
  return true;
}

bool InputQuery(const String& ACaption, const String& APrompt, String& Value)
{
  if (QueryHook)
    return QueryHook(ACaption, APrompt, Value);
  QInputDialog D;
  D.setWindowTitle(ACaption);
  D.setLabelText(APrompt);
  D.setTextValue(Value);
  if (RunModalDialog(&D) != QDialog::Accepted)
    return false;
  Value = D.textValue();
  return true;
}

bool ExecutePrintDialog(TPrintDialogData& Data)
{
  if (PrintHook)
    return PrintHook(Data);
  // The same list turns the index into a printer here and the chosen printer back into an index
  // after the dialog, so both indexes count alike.
  const QStringList Names = QPrinterInfo::availablePrinterNames();
  // An index outside the list, including the initial -1, falls back to the default printer.
  QPrinter P(Data.PrinterIndex >= 0 && Data.PrinterIndex < Names.size()
               ? QPrinterInfo::printerInfo(Names[Data.PrinterIndex]) : QPrinterInfo::defaultPrinter(),
             QPrinter::HighResolution);
  P.setCopyCount(std::max(1, Data.Copies));
  P.setCollateCopies(Data.Collate);
  P.setPageOrientation(Data.Orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
  // PaperSize is a Windows paper number, the same kind windowsId() gives back below; 0 keeps the
  // printer's own page size.
  if (Data.PaperSize > 0)
    P.setPageSize(QPageSize(QPageSize::id(Data.PaperSize)));
  if (Data.PrintRange == prPageNums)
    P.setFromTo(Data.FromPage, Data.ToPage);
  QPrintDialog D(&P);
  QAbstractPrintDialog::PrintDialogOptions O;
  // poDisablePrintToFile wins when both options are set.
  if (Data.Options.Contains(poPrintToFile) && !Data.Options.Contains(poDisablePrintToFile))
    O |= QAbstractPrintDialog::PrintToFile;
  if (Data.Options.Contains(poPageNums))
    O |= QAbstractPrintDialog::PrintPageRange;
  if (Data.Options.Contains(poSelection))
    O |= QAbstractPrintDialog::PrintSelection;
  O |= QAbstractPrintDialog::PrintCollateCopies;
  D.setOptions(O);
  if (Data.MinPage > 0 || Data.MaxPage > 0)
    D.setMinMax(Data.MinPage, Data.MaxPage);
  if (RunModalDialog(&D) != QDialog::Accepted)
    return false;
  // The dialog writes the user's choices into P, so the answers are read from there. A printer
  // that is not in Names gives -1, which TPrintDialog::Execute takes as "keep the current
  // printer".
  Data.PrinterIndex = Integer(Names.indexOf(P.printerName()));
  Data.PrintToFile = !P.outputFileName().isEmpty();
  Data.FileName = P.outputFileName();
  switch (P.printRange()) {
  case QPrinter::Selection: Data.PrintRange = prSelection; break;
  case QPrinter::PageRange: Data.PrintRange = prPageNums; break;
  default: Data.PrintRange = prAllPages; break;
  }
  Data.FromPage = P.fromPage();
  Data.ToPage = P.toPage();
  Data.Copies = P.copyCount();
  Data.Collate = P.collateCopies();
  // The mask is the same whatever the user changed, because each of these device fields is filled
  // from P.
  Data.DevFields = DM_ORIENTATION | DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH | DM_COPIES | DM_DEFAULTSOURCE |
                   DM_PRINTQUALITY | DM_COLOR | DM_DUPLEX | DM_COLLATE;
  const QPageSize Page = P.pageLayout().pageSize();
  Data.PaperSize = Page.windowsId();
  const QSizeF MM = Page.size(QPageSize::Millimeter);
  // Millimetres become tenths: an A4 page of 210 by 297 is stored as 2100 by 2970.
  Data.PaperWidth = Integer(qRound(MM.width() * 10));
  Data.PaperLength = Integer(qRound(MM.height() * 10));
  Data.Orientation = P.pageLayout().orientation() == QPageLayout::Landscape ? 2 : 1;
  // Qt's paper sources count from 0 and the stored value from 1, so source 0 is stored as 1.
  Data.DefaultSource = Integer(P.paperSource()) + 1;
  Data.PrintQuality = P.resolution();
  Data.Color = P.colorMode() == QPrinter::Color ? 2 : 1;
  switch (P.duplex()) {
  case QPrinter::DuplexLongSide: Data.Duplex = 2; break;
  case QPrinter::DuplexShortSide: Data.Duplex = 3; break;
  default: Data.Duplex = 1; break;
  }
  return true;
}

bool TPrintDialog::Execute()
{
  TPrintDialogData Data;
  Data.PrinterIndex = Printer()->PrinterIndex();
  Data.Options = Options;
  Data.PrintRange = PrintRange;
  Data.FromPage = FromPage;
  Data.ToPage = ToPage;
  Data.MinPage = MinPage;
  Data.MaxPage = MaxPage;
  Data.Copies = Copies;
  Data.Collate = Collate;
  if (!ExecutePrintDialog(Data))
    return false;
  PrintRange = Data.PrintRange;
  FromPage = Data.FromPage;
  ToPage = Data.ToPage;
  Copies = Data.Copies;
  Collate = Data.Collate;
  PrintToFile = Data.PrintToFile;
  if (Data.PrinterIndex >= 0)
    Printer()->SetPrinterIndex(Data.PrinterIndex);
  // Comes after the printer switch, so that the count is set with the chosen printer already
  // current.
  Printer()->SetCopies(Copies);
  return true;
}

TFontDialog::TFontDialog(TComponent* AOwner) : TComponent(AOwner), FFont(std::make_unique<TFont>()) {}

TFontDialog::~TFontDialog() = default;

bool TFontDialog::Execute()
{
  if (FontHook)
    return FontHook(this);
  QFont Start(FFont->Name());
  // QFont accepts only point sizes above 0, so anything smaller starts at 1.
  Start.setPointSize(std::max(1, FFont->Size()));
  Start.setBold(FFont->Style().Contains(fsBold));
  Start.setItalic(FFont->Style().Contains(fsItalic));
  Start.setUnderline(FFont->Style().Contains(fsUnderline));
  Start.setStrikeOut(FFont->Style().Contains(fsStrikeOut));
  QFontDialog D(Start);
  if (Options.Contains(fdFixedPitchOnly))
    D.setOption(QFontDialog::MonospacedFonts);
  if (Options.Contains(fdScalableOnly) || Options.Contains(fdTrueTypeOnly))
    D.setOption(QFontDialog::ScalableFonts);
  if (RunModalDialog(&D) != QDialog::Accepted)
    return false;
  const QFont Chosen = D.selectedFont();
  // QFont answers -1 when its size was given in pixels; the previous size is kept then.
  Integer Size = Chosen.pointSize() > 0 ? Chosen.pointSize() : FFont->Size();
  // The limits are applied to the answer, not shown in the dialog. With 8 and 24, a chosen 30
  // becomes 24 and a chosen 6 becomes 8. The maximum is applied last, so it wins if the two
  // conflict.
  if (Options.Contains(fdLimitSize)) {
    if (MinFontSize > 0)
      Size = std::max(Size, MinFontSize);
    if (MaxFontSize > 0)
      Size = std::min(Size, MaxFontSize);
  }
  FFont->SetName(Chosen.family());
  FFont->SetSize(Size);
  TFontStyles Style;
  if (Chosen.bold())
    Style << fsBold;
  if (Chosen.italic())
    Style << fsItalic;
  // Style is built from empty, so without fdEffects an underline or strike-out the font had before
  // is dropped too.
  if (Options.Contains(fdEffects) && Chosen.underline())
    Style << fsUnderline;
  if (Options.Contains(fdEffects) && Chosen.strikeOut())
    Style << fsStrikeOut;
  FFont->SetStyle(Style);
  return true;
}
