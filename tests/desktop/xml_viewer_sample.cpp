// xml_viewer_sample.cpp: a report of ten pages shown by its PreviewXML in
// the document viewer, for the desktop test under a real window manager.
// The sample form's title tells the driver what it cannot see from outside:
//   "QRXV: page=<n> | of=<pages> | zoom=<percent> | state=<fit|width|other|100> | hits=<search hits listed>
//    | thumbs=<thumbnail rows> | focus=<control>
//    | at=<name>:<x>,<y>;... (screen centres of the viewer's buttons and of the third thumbnail)"
// The viewer prints into printed.pdf in the folder VELMORA_SAMPLE_OUTPUT names.
#include "tests/desktop/DesktopSample.h"
#include "tests/report/engine/MemoryRows.h"

#include "platform/gui/ComCtrlsToolBar.h"
#include "platform/gui/Grids.h"
#include "platform/gui/StdCtrls.h"
#include "report/engine/QRCtrls.h"
#include "report/export/QRExportFilters.h"
#include "report/export/QRXBrowser.h"

#include <QDir>

namespace {

class TSampleForm : public TDesktopSampleForm {
public:
  explicit TSampleForm(TComponent* AOwner) : TDesktopSampleForm(AOwner)
  {
    SetBounds(10, 10, 300, 120);
    Edit = new TEdit(this);
    Edit->SetName(QStringLiteral("Edit1"));
    Edit->SetParent(this);
    Edit->SetBounds(8, 8, 200, 24);
    std::vector<std::vector<Variant>> Rows;
    for (int P = 1; P <= 10; ++P)
      Rows.push_back({Variant(QStringLiteral("Страница %1").arg(P)),
                      Variant(P == 7 ? QStringLiteral("Иголка в стоге") : String())});
    Data = new TMemoryRows(this, QStringLiteral("Pages"), {{"Title"}, {"Note"}}, std::move(Rows));
    Data->Open();
    Sheet = new TQRReport(this);
    Sheet->SetName(QStringLiteral("Summary"));
    Sheet->SetReportTitle(QStringLiteral("Сводка"));
    Sheet->SetDataSet(Data);
    Sheet->SetPrevInitialZoom(qrZoomToFit);
    Sheet->SetPreviewWidth(760);
    Sheet->SetPreviewHeight(560);
    Sheet->SetPreviewLeft(240);
    Sheet->SetPreviewTop(150);
    // One record a page: a detail band as tall as the page allows.
    TQRBand* Detail = Sheet->CreateBand(rbDetail);
    Detail->Size()->SetHeight(260);
    Text(Detail, 0, "Title", 16);
    Text(Detail, 100, "Note", 12);
  }

  void Text(TQRBand* Band, Extended Top, const char* Field, Integer Size)
  {
    auto* T = new TQRDBText(this);
    T->SetParent(Band);
    T->SetDataSet(Data);
    T->SetDataField(QString::fromLatin1(Field));
    T->Font()->SetName(QStringLiteral("Arial"));
    T->Font()->SetSize(Size);
    T->Size()->SetLeft(10);
    T->Size()->SetTop(Top);
  }

  // The viewer opened by the report, once it is there.
  TQRXStandardViewer* Viewer() const { return QRXViewers().empty() ? nullptr : QRXViewers().back(); }

  void ShowReport(const String& PrintTo)
  {
    Sheet->PreviewXML(false);
    if (TQRXStandardViewer* V = Viewer())
      V->PrintFileName = PrintTo;
  }

  String Report() override
  {
    TQRXStandardViewer* V = Viewer();
    if (!V || !V->Document())
      return QStringLiteral("QRXV: none | focus=%1").arg(FocusName());
    static const char* const States[] = {"fit", "width", "other", "100"};
    String At;
    auto Centre = [&At](const char* Name, TControl* C) {
      if (!C || !C->Visible())
        return;
      const TPoint P = C->ClientToScreen(TPoint(C->Width() / 2, C->Height() / 2));
      At += QStringLiteral("%1:%2,%3;").arg(QString::fromLatin1(Name)).arg(P.X).arg(P.Y);
    };
    Centre("ZoomFit", V->ZoomFit);
    Centre("ZoomToWidth", V->ZoomToWidth);
    Centre("Zoom100", V->Zoom100);
    Centre("GotoPageButton", V->GotoPageButton);
    Centre("FindButton", V->FindButton);
    Centre("Print", V->Print);
    Centre("SaveReport", V->SaveReport);
    const TRect Cell = V->ThumbGrid->CellRect(0, 2);
    if (Cell.Height() > 0) {
      const TPoint P = V->ThumbGrid->ClientToScreen(TPoint(Cell.Left + 20, Cell.Top + 20));
      At += QStringLiteral("thumb3:%1,%2;").arg(P.X).arg(P.Y);
    }
    Integer Hits = 0;
    if (V->SearchResultBox->Enabled())
      Hits = V->SearchResultBox->Items()->Count();
    return QStringLiteral("QRXV: page=%1 | of=%2 | zoom=%3 | state=%4 | hits=%5 | thumbs=%6 | focus=%7 | at=%8")
      .arg(V->PageNumber)
      .arg(V->Document()->Pagecount())
      .arg(qRound(V->Document()->GetZoom()))
      .arg(QString::fromLatin1(States[int(V->ZoomState())]))
      .arg(Hits)
      .arg(V->ThumbGrid->RowCount())
      .arg(FocusName())
      .arg(At);
  }

  TEdit* Edit = nullptr;
  TMemoryRows* Data = nullptr;
  TQRReport* Sheet = nullptr;
};

} // namespace

int main(int argc, char** argv)
{
  const String Output = qEnvironmentVariable("VELMORA_SAMPLE_OUTPUT", QDir::tempPath());
  return RunWithToolkit(argc, argv, [&Output] {
    Application->Initialize();
    RegisterQRCtrlsClasses();
    RegisterQRExportFilters();
    RegisterQRXStandardViewer();
    TSampleForm* Form = nullptr;
    Application->CreateForm(Form);
    Form->Show();
    Form->ShowReport(QDir(Output).filePath(QStringLiteral("printed.pdf")));
    Application->Run();
    return 0;
  });
}
