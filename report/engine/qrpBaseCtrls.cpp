// qrpBaseCtrls.cpp: the label-sheet report.
#include "report/engine/qrpBaseCtrls.h"

#include "platform/gui/Forms.h"
#include "platform/rtl/Math.h"
#include "platform/rtl/ScopeExit.h"

namespace {

// A band's height in tenths of a millimetre, whatever units it shows.
Extended LabelNativeHeight(TQRCustomBand* Band)
{
  TQRBandSize& S = *Band->Size();
  const TQRUnit Old = S.Units();
  // Height is read in the units the band currently shows, so they are switched for the reading and
  // put back below.
  S.SetUnits(TQRUnit::Native);
  const Extended H = S.Height();
  S.SetUnits(Old);
  return H;
}

void SetLabelNativeHeight(TQRCustomBand* Band, Extended Value)
{
  TQRBandSize& S = *Band->Size();
  const TQRUnit Old = S.Units();
  S.SetUnits(TQRUnit::Native);
  S.SetHeight(Value);
  S.SetUnits(Old);
}

// Gives null for a missing owner, an unknown name or a component that is not a band, so callers
// test just the result.
TQRCustomBand* BandNamed(TComponent* Owner, const char* Name)
{
  return Owner ? dynamic_cast<TQRCustomBand*>(Owner->FindComponent(QString::fromLatin1(Name))) : nullptr;
}

}   // namespace

TQRPReport::TQRPReport(TComponent* AOwner) : TQRReport(AOwner), FLabelSettings(std::make_unique<TLabelSettings>()) {}

TQRPReport::~TQRPReport() = default;

template <class F>
void TQRPReport::Wrapped(F Operation)
{
  if (!PrepareReportPrint())
    return;
  // The extra bands go also when the operation fails.
  ScopeExit Done([this] { DoneReportPrint(); });
  Operation();
}

// Leaves the extra bands in place: a later Print finds them prepared, adds none twice and removes
// them when it ends.
void TQRPReport::Prepare()
{
  PrepareReportPrint();
  inherited::Prepare();
}

// The qualified call reaches the base version; an unqualified one would come back here and
// recurse.
void TQRPReport::Preview() { Wrapped([this] { inherited::Preview(); }); }
void TQRPReport::PreviewModal() { Wrapped([this] { inherited::PreviewModal(); }); }
void TQRPReport::PreviewModeless() { Wrapped([this] { inherited::PreviewModeless(); }); }
void TQRPReport::Print() { Wrapped([this] { inherited::Print(); }); }
void TQRPReport::PrintBackground() { Wrapped([this] { inherited::PrintBackground(); }); }
void TQRPReport::ExportToFilter(TQRExportFilter* AFilter) { Wrapped([&] { inherited::ExportToFilter(AFilter); }); }

// Band 1, a group without expression, prints once before the first label;
// its children leave whole columns and then K label places empty.
void TQRPReport::AddSkipBands(TQRCustomBand* Label)
{
  TComponent* Holder = Owner() ? Owner() : this;
  TQRCustomBand* Spacer = BandNamed(Owner(), "RowSpace");
  const Extended LabelH = LabelNativeHeight(Label);
  const Extended SpaceH = Spacer ? LabelNativeHeight(Spacer) : 0;
  const TQRUnit OldUnits = Page()->Units();
  Page()->SetUnits(TQRUnit::Native);
  const Extended Room = Page()->Length() - Page()->TopMargin() - Page()->BottomMargin();
  Page()->SetUnits(OldUnits);
  // N labels need only N - 1 spaces, so one space is added to the room before dividing: room 2770,
  // label 370 and space 30 give 2800 / 400 = 7 per column.
  const Integer PerColumn = std::max<Integer>(1, Integer(Round((Room + SpaceH) / (LabelH + SpaceH))));
  const Integer Skip = FLabelSettings->FirstLabel() - 1;
  // With 7 per column and a first label of 17, 16 places are skipped: 2 whole columns and 2
  // places.
  const Integer Columns = Skip / PerColumn;
  const Integer Places = Skip % PerColumn;

  auto* Group = new TQRGroup(Holder);
  Group->SetParent(this);
  SetLabelNativeHeight(Group, 0);
  SkipLabelsBand1 = Group;
  auto Child = [&](TQRCustomBand* Parent) {
    auto* C = new TQRChildBand(Holder);
    C->SetParent(this);
    C->SetParentBand(Parent);
    SetLabelNativeHeight(C, 0);
    return C;
  };
  SkipLabelsBand2 = Child(Group);
  SkipLabelsBand2->SetForceNewColumn(Columns > 0);
  TQRCustomBand* Last = SkipLabelsBand2;
  // Band 2 already breaks the first column, so the loop starts at 1: for 2 columns it adds one
  // band.
  for (Integer I = 1; I < Columns; ++I) {
    TQRChildBand* C = Child(Last);
    C->SetForceNewColumn(true);
    SkipColumnBands.push_back(C);
    Last = C;
  }
  SkipLabelsBand3 = Child(Last);
  // Each empty place takes its label and the space below it, so 2 places of 370 + 30 make a band
  // 800 high. With no places left the height is 0.
  SetLabelNativeHeight(SkipLabelsBand3, Places * (LabelH + SpaceH));
}

bool TQRPReport::PrepareReportPrint()
{
  // Nested calls stop here, so the bands are added once until DoneReportPrint clears the flag.
  if (ReportPrintPrepared)
    return true;
  ReportPrintPrepared = true;
  // The label band is found by its component name, so renaming it in a report makes the search
  // fall through to the second name, and with neither no places are skipped.
  TQRCustomBand* Label = BandNamed(Owner(), "LabelBand");
  if (!Label)
    Label = BandNamed(Owner(), "DetailBand");
  DetailBand = Label;
  if (FLabelSettings->FirstLabel() > 1 && Label)
    AddSkipBands(Label);
  if (FPrepareAutomatically) {
    // Kept so that DoneReportPrint can put the report's own setting back.
    BandsHidden = HideBands();
    SetHideBands(true);
    if (Screen)
      Screen->SetCursor(crHourGlass);
    ScopeExit Cursor([] {
      if (Screen)
        Screen->SetCursor(crDefault);
    });
    inherited::Prepare();
    // Taken right after the run; it stays readable until DoneReportPrint sets it to zero.
    TotalPageCount = QRPrinter() ? QRPrinter()->PageCount() : 0;
  }
  return true;
}

void TQRPReport::DoneReportPrint()
{
  if (!ReportPrintPrepared)
    return;
  ReportPrintPrepared = false;
  // Children first: each band goes before the one it hangs on.
  delete SkipLabelsBand3;
  for (auto It = SkipColumnBands.rbegin(); It != SkipColumnBands.rend(); ++It)
    delete *It;
  delete SkipLabelsBand2;
  delete SkipLabelsBand1;
  SkipColumnBands.clear();
  // The pointers must not outlive the bands: a next run starting at label 1 adds none, and its
  // clean-up would otherwise delete these again.
  SkipLabelsBand1 = nullptr;
  SkipLabelsBand2 = nullptr;
  SkipLabelsBand3 = nullptr;
  DetailBand = nullptr;
  TotalPageCount = 0;
  if (FPrepareAutomatically)
    SetHideBands(BandsHidden);
}

void RegisterQRPReportClasses()
{
  RegisterQRReportClasses();
  // The defaults given here and below match the initial values of the fields in the header; change
  // them together.
  RegisterClassInfo<TLabelSettings, TPersistent>("TLabelSettings")
      .Property("FirstLabel", &TLabelSettings::FirstLabel, &TLabelSettings::SetFirstLabel, 1)
      .Property("LabelCount", &TLabelSettings::LabelCount, &TLabelSettings::SetLabelCount, 0);
  RegisterClassInfo<TQRPReport, TQRReport>("TQRPReport")
      .Property("LabelSettings", &TQRPReport::LabelSettings)
      .Property("PrepareAutomatically", &TQRPReport::PrepareAutomatically, &TQRPReport::SetPrepareAutomatically,
                false);
}
