// QRPrnSu.cpp: the engine's print dialog.
#include "report/engine/QRPrnSu.h"

#include "platform/gui/Forms.h"
#include "report/engine/QRReport.h"

// Runs the print dialog and carries its choices to the printer, the report and the job. Execute
// fills one data record from the printer's device mode and the dialog's own fields, shows it, and
// on acceptance writes the result back to both. QRReportPrinterSetup wraps this for a report and
// stores the answers in its two settings records. ApplyPrintDialogChoices and
// KeepPrintDialogChoices then hand such a record on to a job or to another settings record.
void TQRPrintDialog::SetCopies(Integer Value)
{
  FCopies = Value;
  if (FPrinter)
    FPrinter->SetCopies(Value);
}

bool TQRPrintDialog::Execute()
{
  TPrintDialogData Data;
  const bool HasDevice = FPrinter && FPrinter->HasDevice();
  if (FPrinter)
    Data.PrinterIndex = FPrinter->PrinterIndex();
  // Read before the dialog opens and the printer is switched, so a result of one copy falls back
  // on the count the printer had on entry.
  const Integer PrinterCopies = FPrinter ? FPrinter->Copies() : 1;
  if (HasDevice) {
    const TDeviceMode M = FPrinter->DeviceMode();
    Data.DevFields = M.Fields;
    Data.PaperSize = M.PaperSize;
    Data.PaperWidth = M.PaperWidth;
    Data.PaperLength = M.PaperLength;
    Data.Orientation = M.Orientation;
    Data.DefaultSource = M.DefaultSource;
    Data.PrintQuality = M.PrintQuality;
    Data.Color = M.Color;
    Data.Duplex = M.Duplex;
  }
  // The orientation given to the dialog is the one it offers, over the
  // printer's own (a landscape report stays landscape on OK).
  if (FOrientation != 0)
    Data.Orientation = FOrientation;
  Data.PrintRange = FPrintRange;
  Data.Collate = FCollate != 0;
  Data.Options = FOptions;
  Data.PrintToFile = FPrintToFile;
  // The dialog's page numbers are 16-bit.
  Data.FromPage = FFromPage & 0xFFFF;
  Data.ToPage = FToPage & 0xFFFF;
  Data.MinPage = FMinPage & 0xFFFF;
  Data.MaxPage = FMaxPage & 0xFFFF;
  Data.Copies = FCopies;
  // A dialog or printer its handlers freed applies nothing.
  if (!RaiseEvent(EventHoldsOf(this), OnShow, this))
    return false;
  const bool Accepted = ExecutePrintDialog(Data);
  // OnClose is raised before Accepted is tested, so its handler also runs after a cancelled
  // dialog.
  if (!RaiseEvent(EventHoldsOf(this), OnClose, this) || !Accepted)
    return false;
  if (FPrinter) {
    // The printer is switched first, so the device mode read and written below belongs to the
    // newly chosen one.
    if (Data.PrinterIndex >= 0 && Data.PrinterIndex != FPrinter->PrinterIndex())
      FPrinter->SetPrinterIndex(Data.PrinterIndex);
    if (FPrinter->HasDevice()) {
      TDeviceMode M = FPrinter->DeviceMode();
      // Field bits the printer had already marked stay set; the dialog's are added to them.
      M.Fields |= Data.DevFields;
      M.PaperSize = Data.PaperSize;
      M.PaperWidth = Data.PaperWidth;
      M.PaperLength = Data.PaperLength;
      M.Orientation = Data.Orientation;
      M.DefaultSource = Data.DefaultSource;
      M.PrintQuality = Data.PrintQuality;
      M.Color = Data.Color;
      M.Duplex = Data.Duplex;
      M.Collate = Data.Collate ? 1 : 0;
      // With the printer at 3 copies, a dialog result of 1 writes 3 and a result of 2 writes 2.
      M.Copies = Data.Copies == 1 ? PrinterCopies : Data.Copies;
      FPrinter->SetDeviceMode(M);
    }
  }
  FPrintToFile = Data.PrintToFile;
  FPrintRange = Data.PrintRange;
  FFromPage = Data.FromPage;
  FToPage = Data.ToPage;
  // One copy in the dialog means: as many as the printer is set to make.
  if (Data.Copies == 1 && FPrinter) {
    FPrinter->SetCopies(PrinterCopies);
    FCopies = PrinterCopies;
  }
  else
    SetCopies(Data.Copies);
  FdmFields = Data.DevFields;
  FOutputBin = Data.DefaultSource;
  FPaperSize = Data.PaperSize;
  FPaperwidth = Data.PaperWidth;
  FPaperlength = Data.PaperLength;
  FOrientation = SmallInt(Data.Orientation);
  FPrintQuality = Data.PrintQuality;
  FColorOption = Data.Color;
  FDuplexCode = Data.Duplex;
  FDuplex = Data.Duplex != 1;
  FCollate = Data.Collate ? 1 : 0;
  return true;
}

// Returns false before any of the report's settings are touched when the dialog is not accepted.
bool QRReportPrinterSetup(TCustomQRReport* Report, Integer Pages)
{
  TQRPrintDialog D(Application);
  TPrinter* P = Printer();
  TQRPrinterSettings& Settings = *Report->PrinterSettings();
  TQRPrinterSettings& User = *Report->UserPrinterSettings();
  TQRPrinter* Job = Report->QRPrinter();
  // A negative Pages means the count is not given: a finished job of 12 pages then offers 1 to 12,
  // while without a finished job the limits are 0 to 9999.
  if (Pages < 0 && Job && Job->Status() == mpFinished)
    Pages = Job->PageCount();
  if (Pages >= 0) {
    D.SetMinPage(1);
    D.SetMaxPage(Pages);
    D.SetFromPage(1);
    D.SetToPage(Pages);
  } else {
    D.SetMinPage(0);
    D.SetMaxPage(9999);
  }
  D.SetOptions({poPageNums, poWarning});
  // The dialog codes landscape as 2 and portrait as 1; being nonzero, either one overrides the
  // printer's own orientation in Execute.
  D.SetOrientation(Report->Page()->Orientation() == poLandscape ? 2 : 1);
  if (P)
    D.SetCopies(Settings.Copies);
  if (!D.Execute())
    return false;
  Settings.Copies = D.Copies();
  Settings.PrinterIndex = P ? P->PrinterIndex() : -1;
  // Must precede the User.Orientation line below, which reads the orientation back from the page.
  Report->Page()->SetOrientation(D.Orientation() == 2 ? poLandscape : poPortrait);
  User.CustomBinCode = D.OutputBin();
  User.ExtendedDuplex = D.DuplexCode();
  User.PrintQuality = D.PrintQuality();
  User.Collate = D.Collate();
  User.ColorOption = D.ColorOption();
  User.Copies = D.Copies();
  User.Orientation = Report->Page()->Orientation();
  // Stays as the result when no bin in the loop has the dialog's code.
  User.OutputBin = Settings.OutputBin;
  // Codes above 255 are lowered by 256 for this lookup only: 263 is looked up as 7, while
  // CustomBinCode keeps 263.
  const Integer Bin = D.OutputBin() > 255 ? D.OutputBin() - 256 : D.OutputBin();
  for (Integer I = 0; I <= Integer(TQRBin::Last); ++I)
    if (BinCode(TQRBin(I)) == Bin) {
      User.OutputBin = TQRBin(I);
      break;
    }
  User.CustomPaperCode = D.PaperSize();
  User.PrinterIndex = Settings.PrinterIndex;
  User.Duplex = D.Duplex();
  if (D.PrintRange() == prPageNums) {
    Settings.FirstPage = User.FirstPage = D.FromPage();
    Settings.LastPage = User.LastPage = D.ToPage();
  } else {
    // Any choice but a page range clears the limits, so a range from an earlier setup does not
    // linger.
    Settings.FirstPage = Settings.LastPage = User.FirstPage = User.LastPage = 0;
  }
  return true;
}

// Leaves the job's printer, paper and orientation alone; these choices are not passed on here.
void ApplyPrintDialogChoices(TQRPrinter* Job, const TQRPrinterSettings& Choices)
{
  // The dialog's bin: a standard code picks the bin, any other is the
  // device's own.
  const Integer Code = Choices.CustomBinCode;
  if (Code < 13) {
    Job->SetOutputBin(BinOfCode(Code));
    // Both branches set the flag, so a job that used a custom code before does not go on using it
    // after a standard bin is picked.
    Job->SetUseCustomBinCode(false);
  } else {
    Job->SetCustomBinCode(Code);
    Job->SetUseCustomBinCode(true);
  }
  Job->SetCollate(Choices.Collate);
  Job->SetColorOption(Choices.ColorOption);
  Job->SetPrintQuality(Choices.PrintQuality);
  Job->SetCopies(Choices.Copies);
  Job->SetDuplex(Choices.Duplex);
  Job->SetFirstPage(Choices.FirstPage);
  Job->SetLastPage(Choices.LastPage);
  Job->SetExtendedDuplex(Choices.ExtendedDuplex);
  // Codes 0 and 1 switch the extended setting off, 2 and above switch it on.
  Job->SetUseExtendedDuplex(Choices.ExtendedDuplex > 1);
}

// Splits the bin code at 13 just as ApplyPrintDialogChoices does, but stores it in settings.
// Printer index, paper code, orientation and ExtendedDuplex are not copied, so Into keeps its own.
void KeepPrintDialogChoices(TQRPrinterSettings& Into, const TQRPrinterSettings& Choices)
{
  const Integer Code = Choices.CustomBinCode;
  Into.UseCustomBinCode = Code >= 13;
  // Only the field the flag selects is written: code 7 sets OutputBin and leaves an older
  // CustomBinCode in place, unused while the flag is false.
  if (Into.UseCustomBinCode)
    Into.CustomBinCode = Code;
  else
    Into.OutputBin = BinOfCode(Code);
  Into.Collate = Choices.Collate;
  Into.ColorOption = Choices.ColorOption;
  Into.PrintQuality = Choices.PrintQuality;
  Into.Copies = Choices.Copies;
  Into.Duplex = Choices.Duplex;
  Into.FirstPage = Choices.FirstPage;
  Into.LastPage = Choices.LastPage;
}
