// pivot_build_sample.cpp: a pivot grid over sales held in a memory table,
// for the desktop tests under a real window manager. F5 in the edit builds
// the cross table; each build waits a second and a half before its first
// progress report, so the grid dims, shows its progress panel and looks for
// Escape. The form's title tells the driver what it cannot see from outside:
//   "PIV: state=<idle|canceled|done> builds=<n> rows=<array rows> | panel=<seen|none>
//    | overlay=<seen|none> | now=<shown|hidden> | focus=<control>"
// (panel and overlay: what the grid showed when the last build ended).
#include "tests/desktop/DesktopSample.h"

#include "gridlib/memtable/MemTableEh.h"
#include "gridlib/pivot/PivotGridsEh.h"
#include "platform/gui/StdCtrls.h"

#include <QThread>

namespace {

class TSampleForm : public TDesktopSampleForm, public IPivotDataSourceNotificationEh {
public:
  explicit TSampleForm(TComponent* AOwner) : TDesktopSampleForm(AOwner)
  {
    SetBounds(200, 150, 640, 360);
    Table = std::make_unique<TMemTableEh>(nullptr);
    Table->FieldDefs()->Add(QStringLiteral("region"), ftWideString, 10);
    Table->FieldDefs()->Add(QStringLiteral("city"), ftWideString, 10);
    Table->FieldDefs()->Add(QStringLiteral("year"), ftInteger);
    Table->FieldDefs()->Add(QStringLiteral("amount"), ftInteger);
    Table->CreateDataSet();
    const struct { const char* Region; const char* City; int Year; int Amount; } Rows[] = {
      {"N", "a", 2022, 10}, {"N", "a", 2023, 5}, {"N", "b", 2022, 7}, {"S", "c", 2023, 3}, {"S", "c", 2023, 4}};
    for (const auto& R : Rows) {
      Table->Append();
      Table->FieldByName(QStringLiteral("region"))->SetAsString(QString::fromUtf8(R.Region));
      Table->FieldByName(QStringLiteral("city"))->SetAsString(QString::fromUtf8(R.City));
      Table->FieldByName(QStringLiteral("year"))->SetAsInteger(R.Year);
      Table->FieldByName(QStringLiteral("amount"))->SetAsInteger(R.Amount);
      Table->Post();
    }
    Source = std::make_unique<TPivotDataSourceEh>(nullptr);
    Source->SetDataSet(Table.get());
    Source->PivotFields()->AddAllPivotFields(true);
    Source->PivotDataStructBeginUpdate();
    Source->RowFields()->Add(QStringLiteral("region"));
    Source->RowFields()->Add(QStringLiteral("city"));
    Source->ColumnFields()->Add(QStringLiteral("year"));
    TPivotFieldValueInfoEh* V = Source->ValueFieldDefs()->Add();
    V->SetPivotFieldName(QStringLiteral("amount"));
    V->SetSumFunction(svtSumEh);
    Source->PivotDataStructEndUpdate();
    Source->CreateAndFillSourceTable();

    Edit1 = new TEdit(this);
    Edit1->SetName(QStringLiteral("Edit1"));
    Edit1->SetParent(this);
    Edit1->SetBounds(8, 8, 200, 24);
    Edit1->OnKeyDown = [this](TObject*, Word& Key, TShiftState) {
      if (Key == VK_F5)
        Build();
    };
    Edit = Edit1;
    Grid = new TPivotGridEh(this);
    Grid->SetName(QStringLiteral("Grid"));
    Grid->SetParent(this);
    Grid->SetBounds(8, 40, 620, 310);
    Grid->SetPivotDataSource(Source.get());
    Source->RegisterChanges(this);
  }
  ~TSampleForm() override
  {
    Source->UnRegisterChanges(this);
    delete Grid;
  }

  void Build()
  {
    Canceled = false;
    Source->BuildPivotData();
    ++Builds;
    State = Canceled ? QStringLiteral("canceled") : QStringLiteral("done");
  }

  String Report() override
  {
    return QStringLiteral("PIV: state=%1 builds=%2 rows=%3 | panel=%4 | overlay=%5 | now=%6 | focus=%7")
      .arg(State)
      .arg(Builds)
      .arg(Grid->PivotArrayRowCount())
      .arg(PanelSeen ? QStringLiteral("seen") : QStringLiteral("none"),
           OverlaySeen ? QStringLiteral("seen") : QStringLiteral("none"),
           Grid->ProgressPanel()->Visible() || Grid->ShowingLoadingMode() ? QStringLiteral("shown")
                                                                          : QStringLiteral("hidden"),
           FocusName());
  }

  // The build's reports, after the grid's.
  bool BuildDataProgress(TObject*, LongWord, Integer) override
  {
    Look();
    return false;
  }
  void PivotFieldsChanged(TObject*) override {}
  void PivotDefinitionChanged(TObject*) override {}
  void PivotDataChanged(TObject*) override {}
  void PivotDataStartChanging(TObject*) override
  {
    PanelSeen = OverlaySeen = false;
    QThread::msleep(1500);
  }
  void PivotDataChangeCanceled(TObject*) override
  {
    Canceled = true;
    Look();
  }
  void PivotDataFinishChanging(TObject*) override
  {
    if (!Canceled)
      Look();
  }
  void Look()
  {
    PanelSeen = PanelSeen || Grid->ProgressPanel()->Visible();
    OverlaySeen = OverlaySeen || Grid->ShowingLoadingMode();
  }

  std::unique_ptr<TMemTableEh> Table;
  std::unique_ptr<TPivotDataSourceEh> Source;
  TPivotGridEh* Grid = nullptr;
  TEdit* Edit1 = nullptr;
  TWinControl* Edit = nullptr;
  String State = QStringLiteral("idle");
  Integer Builds = 0;
  bool Canceled = false;
  bool PanelSeen = false;
  bool OverlaySeen = false;
};

} // namespace

int main(int argc, char** argv)
{
  return RunDesktopSample<TSampleForm>(argc, argv, [] {});
}
