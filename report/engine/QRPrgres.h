// QRPrgres.h: the small window that shows how far a printing or exporting
// job has come, with a button that cancels it.
#pragma once

#include "platform/gui/ComCtrls.h"
#include "platform/gui/Forms.h"
#include "report/engine/QRPrntr.h"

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
