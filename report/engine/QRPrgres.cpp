// QRPrgres.cpp: the progress window of a printing or exporting job.
#include "report/engine/QRPrgres.h"

#include "platform/rtl/SyncObjs.h"
#include "report/engine/QRReport.h"

// Shows how far a print or export job has come and lets the user stop it. TQRProgressScope makes
// the form the job's client, so the job's CM_QRPROGRESSUPDATE messages reach WndProc, which reads
// the percentage from the job itself. The form only borrows the job pointer, and the scope uses it
// again at its end, so the job must outlive the scope.
TQRProgressForm::TQRProgressForm(TComponent* AOwner) : TForm(AOwner, 0)
{
  SetCaption(qrprogresstext::Text(qrprogresstext::PrintingProgress));
  SetBorderStyle(bsDialog);
  SetFormStyle(fsStayOnTop);
  SetPosition(poScreenCenter);
  SetClientWidth(149);
  SetClientHeight(97);
  Gauge = new TProgressBar(this);
  Gauge->SetName(QStringLiteral("Gauge"));
  Gauge->SetParent(this);
  Gauge->SetBounds(16, 18, 114, 16);
  Info = new TLabel(this);
  Info->SetName(QStringLiteral("Info"));
  Info->SetParent(this);
  Info->SetAutoSize(false);
  Info->SetAlignment(taCenter);
  Info->SetBounds(0, 44, 145, 13);
  CancelButton = new TButton(this);
  CancelButton->SetName(QStringLiteral("CancelButton"));
  CancelButton->SetParent(this);
  CancelButton->SetBounds(36, 68, 75, 25);
  CancelButton->SetCaption(qrprogresstext::Text(qrprogresstext::Cancel));
  CancelButton->OnClick = [this](TObject* S) { CancelButtonClick(S); };
}

void TQRProgressForm::WndProc(TMessage& Message)
{
  if (Message.Msg == CM_QRPROGRESSUPDATE) {
    const Integer P = FQRPrinter ? FQRPrinter->Progress() : 0;
    // Only multiples of five redraw the window and pump messages: 45 is shown, 46 is passed over.
    if (P % 5 == 0) {
      Gauge->SetPosition(P);
      Info->SetCaption(QString::number(P) + QStringLiteral("% ") + qrprogresstext::Text(qrprogresstext::Completed));
      // A run on this thread lets the Cancel button be pressed meanwhile.
      Application->ProcessMessages();
    }
    return;
  }
  inherited::WndProc(Message);
}

void TQRProgressForm::CancelButtonClick(TObject*)
{
  if (!FQRPrinter)
    return;
  // A job whose parent is no TCustomQRReport has no flag to set and is just cancelled.
  if (auto* Report = dynamic_cast<TCustomQRReport*>(FQRPrinter->ParentReport()))
    Report->UserCancel = true;
  FQRPrinter->Cancel();
}

TQRProgressScope::TQRProgressScope(TQRPrinter* Job, bool Show, const String& Caption) : FJob(Job)
{
  // Without a form the destructor has nothing to undo, and the job keeps its client.
  if (!Show || !Job || !Application || !IsMainThread())
    return;
  FKept = Job->Client();
  FForm = std::make_unique<TQRProgressForm>(nullptr);
  FForm->SetCaption(Caption);
  FForm->SetQRPrinter(Job);
  FForm->Show();
  Job->SetClient(FForm.get());
}

TQRProgressScope::~TQRProgressScope()
{
  // A client set by someone else meanwhile stays. This body runs before FForm is destroyed, so the
  // job is not left pointing at the freed window.
  if (FForm && FJob->Client() == FForm.get())
    FJob->SetClient(FKept);
}
