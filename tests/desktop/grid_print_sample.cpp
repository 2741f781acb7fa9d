// grid_print_sample.cpp: a list form's TDBGridEh over a long query of the
// test server with a button that previews its print, for the desktop test
// under a real window manager. Each printed page takes a moment, so that the
// driver can press the preview's Stop while the print runs. The title:
//   "GPR: pages=<pages in the preview> | total=<pages of the whole print>
//    | printing=<0|1> | preview=<shown|hidden> | runs=<previews started>
//    | button=<x,y in the form's client area> | stop=<x,y in the preview's client area>"
#include "tests/desktop/DBGridSample.h"

#include "gridlib/printing/GridPrintingEh.h"
#include "gridlib/printing/PrintUtilsEh.h"
#include "gridlib/printing/PrvFrmEh.h"
#include "platform/gui/ComCtrlsToolBar.h"

#include <chrono>
#include <thread>

using namespace dbgrid_test;

namespace {

class TSampleForm : public TDBGridSampleForm {
public:
  explicit TSampleForm(TComponent* AOwner)
    : TDBGridSampleForm(
          AOwner,
          {"drop table if exists gp_part",
           "create table gp_part (id int4 primary key, s_name varchar(40), n_qty numeric(12,3), d_made date)",
           "insert into gp_part select g, 'Деталь ' || g, g * 1.5, date '2026-01-01' + g % 300 "
           "from generate_series(1, 3000) g"},
          "select id, s_name, n_qty, d_made from gp_part order by id")
  {
    Parts->Open();
    RegisterGridPrintingClassesEh();
    Service = CreateGridPrintServiceEh(Grid, this);
    Service->PageFooter()->SetCenterText(QStringLiteral("&[Page] / &[Pages]"));
    Service->OnAfterPrintPage = [](TObject*) { std::this_thread::sleep_for(std::chrono::milliseconds(250)); };
    Button = new TButton(this);
    Button->SetName(QStringLiteral("PreviewButton"));
    Button->SetParent(this);
    Button->SetCaption(QStringLiteral("Просмотр"));
    Button->SetBounds(300, 300, 120, 26);
    Button->OnClick = [this](TObject*) {
      ++Runs;
      Service->Preview();
    };
  }

  String Report() override
  {
    TPreviewFormEh* Preview = SharedPreviewFormEh();
    const TPoint Origin = ClientOrigin();
    const TPoint B = Button->ClientToScreen(TPoint(Button->Width() / 2, Button->Height() / 2));
    const TPoint PreviewOrigin = Preview->ClientOrigin();
    const TPoint S = Preview->tbStop->Parent()->ClientToScreen(
        TPoint(Preview->tbStop->Left() + Preview->tbStop->Width() / 2, Preview->tbStop->Top() + Preview->tbStop->Height() / 2));
    return QStringLiteral("GPR: pages=%1 | total=%2 | printing=%3 | preview=%4 | runs=%5 | button=%6,%7 | stop=%8,%9")
        .arg(Preview->PreviewEh1->PageCount())
        .arg(Service->PageCount())
        .arg(SharedPrinterPreview()->Printing() ? 1 : 0)
        .arg(Preview->Visible() ? QStringLiteral("shown") : QStringLiteral("hidden"))
        .arg(Runs)
        .arg(B.X - Origin.X)
        .arg(B.Y - Origin.Y)
        .arg(S.X - PreviewOrigin.X)
        .arg(S.Y - PreviewOrigin.Y);
  }

  TBaseGridPrintServiceEh* Service = nullptr;
  TButton* Button = nullptr;
  Integer Runs = 0;
};

} // namespace

int main(int argc, char** argv)
{
  return RunDesktopSample<TSampleForm>(argc, argv, [] { RegisterTestClasses(); });
}
