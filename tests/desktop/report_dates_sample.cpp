// report_dates_sample.cpp: the three report forms with a period, shown one
// after the other over the test server, for the desktop test of their date
// boxes typed into with real keys. A small status form tells the driver
// what it cannot see from outside:
//   "RDATES: form=<the report form shown, or done> | period=<the period its
//    query last ran for, dd.mm.yyyy-dd.mm.yyyy> | at=p1:x,y;p2:x,y;run:x,y;exit:x,y
//    (the screen places of the two date boxes' top left corners and the
//    centres of the button that runs the query and of "Выход")"
// Closing a form shows the next one.
#include "app/Project1.h"
#include "app/Unit6.h"
#include "app/reports/Unit12.h"
#include "app/reports/Unit13.h"
#include "app/reports/Unit16.h"
#include "app/reports/Unit18.h"
#include "platform/data/ADODB.h"
#include "platform/gui/ComCtrls.h"
#include "platform/rtl/DateUtils.h"
#include "tests/desktop/DesktopSample.h"
#include "tests/support/TestDatabase.h"

namespace {

String Corner(TControl* C)
{
  const TPoint P = C->ClientToScreen(TPoint(0, 0));
  return QStringLiteral("%1,%2").arg(P.X).arg(P.Y);
}

String Centre(TControl* C)
{
  const TPoint P = C->ClientToScreen(TPoint(C->Width() / 2, C->Height() / 2));
  return QStringLiteral("%1,%2").arg(P.X).arg(P.Y);
}

// The period a report query was last given: its first day and the day
// before its end.
String Period(TADOQuery* Query)
{
  if (!Query)
    return QStringLiteral("none");
  const Variant From = Query->Parameters()->ParamByName(QStringLiteral("data1"))->Value();
  const Variant To = Query->Parameters()->ParamByName(QStringLiteral("data2"))->Value();
  if (VarIsNull(From) || VarIsEmpty(From) || VarIsNull(To) || VarIsEmpty(To))
    return QStringLiteral("none");
  return FormatDateTime(QStringLiteral("dd.mm.yyyy"), VarToDateTime(From)) + QLatin1Char('-') +
         FormatDateTime(QStringLiteral("dd.mm.yyyy"), IncDay(VarToDateTime(To), -1));
}

class TStatusForm : public TDesktopSampleForm {
public:
  explicit TStatusForm(TComponent* AOwner) : TDesktopSampleForm(AOwner) { SetBounds(20, 20, 300, 80); }

  String Report() override
  {
    TCustomForm* Shown = nullptr;
    TDateTimePicker *P1 = nullptr, *P2 = nullptr;
    TControl *Run = nullptr, *Exit = nullptr;
    TADOQuery* Query = nullptr;
    if (FStep == 0) {
      Shown = Form12, P1 = Form12->DTPicker1, P2 = Form12->DTPicker2, Run = Form12->Button1, Exit = Form12->Button3;
      Query = DataModule6->w_Report;
    } else if (FStep == 1) {
      Shown = Form13, P1 = Form13->DTPicker1, P2 = Form13->DTPicker2, Run = Form13->Button1, Exit = Form13->Button3;
      Query = DataModule6->i_Report;
    } else if (FStep == 2) {
      Shown = Form18, P1 = Form18->DTPicker1, P2 = Form18->DTPicker2, Run = Form18->Button4, Exit = Form18->Button5;
      Query = Form16 ? Form16->t_Report : nullptr;
    }
    if (!Shown)
      return QStringLiteral("RDATES: form=done");
    if (!Shown->Visible()) {
      if (FShown) {
        ++FStep;   // closed: the next one
        FShown = false;
        return Report();
      }
      Shown->SetPosition(poDesigned);
      Shown->SetLeft(240);
      Shown->SetTop(120);
      P1->SetDate(EncodeDate(2025, 1, 1));
      P2->SetDate(EncodeDate(2025, 1, 31));
      Shown->Show();
      FShown = true;
    }
    return QStringLiteral("RDATES: form=%1 | period=%2 | at=p1:%3;p2:%4;run:%5;exit:%6")
      .arg(Shown->Name(), Period(Query), Corner(P1), Corner(P2), Centre(Run), Centre(Exit));
  }

private:
  int FStep = 0;
  bool FShown = false;
};

} // namespace

int main(int argc, char** argv)
{
  return RunWithToolkit(argc, argv, [] {
    Application->Initialize();
    testsupport::ResetDatabase();
    RegisterAppClasses();
    Application->CreateForm(DataModule6);
    TStatusForm* Status = nullptr;
    Application->CreateForm(Status);
    Application->CreateForm(Form12);
    Application->CreateForm(Form13);
    Application->CreateForm(Form18);
    Status->Show();
    Application->Run();
    return 0;
  });
}
