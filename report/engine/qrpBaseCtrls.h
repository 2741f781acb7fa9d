// qrpBaseCtrls.h: the label-sheet report: one band per label in a page of
// columns, starting at any place of a partly used sheet.
#pragma once

#include "report/engine/QRReport.h"

#include <memory>
#include <vector>

// Where printing starts on the sheet, and how many labels it holds.
class TLabelSettings : public TPersistent {
  VELMORA_CLASS(TLabelSettings)
public:
  // The 1-based place of the first label to print.
  Integer FirstLabel() const { return FFirstLabel; }
  void SetFirstLabel(Integer Value) { FFirstLabel = Value; }
  Integer LabelCount() const { return FLabelCount; }
  void SetLabelCount(Integer Value) { FLabelCount = Value; }

private:
  Integer FFirstLabel = 1;
  Integer FLabelCount = 0;
};

class TQRPReport : public TQRReport {
  VELMORA_CLASS(TQRPReport)
  using inherited = TQRReport;
public:
  explicit TQRPReport(TComponent* AOwner);
  ~TQRPReport() override;

  void Prepare() override;
  void Preview() override;
  void PreviewModal() override;
  void PreviewModeless() override;
  void Print() override;
  void PrintBackground() override;
  void ExportToFilter(TQRExportFilter* AFilter) override;

  // Adds the bands that leave the first places of the sheet empty (and runs
  // the report once when it prepares itself); always true.
  virtual bool PrepareReportPrint();
  // Takes those bands away again.
  virtual void DoneReportPrint();

  TLabelSettings* LabelSettings() const { return FLabelSettings.get(); }
  bool PrepareAutomatically() const { return FPrepareAutomatically; }
  void SetPrepareAutomatically(bool Value) { FPrepareAutomatically = Value; }

  TQRCustomBand* DetailBand = nullptr;
  // The page count of the automatic preparation.
  Integer TotalPageCount = 0;

private:
  // Runs Operation between the preparation and its undoing.
  template <class F>
  void Wrapped(F Operation);
  void AddSkipBands(TQRCustomBand* Label);

  std::unique_ptr<TLabelSettings> FLabelSettings;
  bool FPrepareAutomatically = false;
  bool BandsHidden = false;
  bool ReportPrintPrepared = false;
  TQRCustomBand* SkipLabelsBand1 = nullptr;
  TQRChildBand* SkipLabelsBand2 = nullptr;
  TQRChildBand* SkipLabelsBand3 = nullptr;
  // Further empty columns beyond the one band 2 skips.
  std::vector<TQRChildBand*> SkipColumnBands;
};

void RegisterQRPReportClasses();
