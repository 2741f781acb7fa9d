// QRPrgres.h: the small window that shows how far a printing or exporting
// job has come, with a button that cancels it.
#pragma once

#include "platform/gui/ComCtrls.h"
#include "platform/gui/Forms.h"
#include "report/engine/QRPrntr.h"

// The progress window's texts.
namespace qrprogresstext {
inline constexpr char PrintingProgress[] = "Ход печати";
inline constexpr char ExportProgress[] = "Ход экспорта";
inline constexpr char Completed[] = " выполнено";   // after "45% ": two blanks, as the caption always had
inline constexpr char Cancel[] = "Отмена";
inline String Text(const char* Utf8) { return String::fromUtf8(Utf8); }
} // namespace qrprogresstext

class TQRProgressForm : public TForm {
  VELMORA_CLASS(TQRProgressForm)
  using inherited = TForm;
public:
  explicit TQRProgressForm(TComponent* AOwner);

  TQRPrinter* QRPrinter() const { return FQRPrinter; }
  void SetQRPrinter(TQRPrinter* Value) { FQRPrinter = Value; }
  void CancelButtonClick(TObject* Sender);

  TProgressBar* Gauge = nullptr;
  TLabel* Info = nullptr;
  TButton* CancelButton = nullptr;

protected:
  void WndProc(TMessage& Message) override;

private:
  TQRPrinter* FQRPrinter = nullptr;
};

// While it lives, and when asked for, the job reports its progress to a
// progress window of its own, whose Cancel stops it; the job's former
// client gets it back at the end.
class TQRProgressScope {
public:
  TQRProgressScope(TQRPrinter* Job, bool Show, const String& Caption);
  ~TQRProgressScope();
  TQRProgressScope(const TQRProgressScope&) = delete;
  TQRProgressScope& operator=(const TQRProgressScope&) = delete;

private:
  TQRPrinter* FJob;
  TWinControl* FKept = nullptr;
  std::unique_ptr<TQRProgressForm> FForm;
};
