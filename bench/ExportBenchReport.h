// ExportBenchReport.h: the report the export benchmarks run: a title, a
// detail of four fields over rows in memory (code, name, quantity and a
// right-aligned amount) and a page footer, 5 mm rows on A4.
#pragma once

#include "report/engine/QRCtrls.h"
#include "report/engine/QRReport.h"
#include "tests/report/engine/MemoryRows.h"

#include "bench/BenchDialogs.h"
#include "bench/BenchTiming.h"

#include <QApplication>
#include <QTemporaryDir>

#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

constexpr int ExportBenchRowsPerPage = 54;   // 5 mm rows on A4, less the title and the footer

inline std::vector<std::vector<Variant>> ExportBenchRows(int Count)
{
  std::vector<std::vector<Variant>> Rows;
  Rows.reserve(std::size_t(Count));
  for (int I = 0; I < Count; ++I)
    Rows.push_back({Variant(QStringLiteral("A-%1").arg(100000 + I)),
                    Variant(QStringLiteral("Болт М%1 × %2, оцинкованный").arg(4 + I % 12).arg(10 + I % 90)),
                    Variant(Integer(1 + I % 50)), Variant(double((I * 37) % 10000) / 100.0)});
  return Rows;
}

// The same rows with names in mixed scripts, each its own: Cyrillic with
// Latin, Arabic, Devanagari (vowel signs, conjuncts) and CJK, as a
// multilingual price list prints them.
inline std::vector<std::vector<Variant>> ExportBenchMixedRows(int Count)
{
  static const char* const Names[] = {
    "Болт М%1 — bolt M%1, zinc", "Гайка %1 صامولة مسدسة", "Шайба %1 वॉशर छेद केवल", "Винт %1 螺钉 不锈钢",
    "Item %1 हिन्दी 中文 Ёж القطعة"};
  std::vector<std::vector<Variant>> Rows = ExportBenchRows(Count);
  for (int I = 0; I < Count; ++I)
    Rows[std::size_t(I)][1] = Variant(String::fromUtf8(Names[I % 5]).arg(4 + I));
  return Rows;
}

inline TQRReport* ExportBenchReport(TComponent* Form, TDataSet* Data)
{
  auto* Report = new TQRReport(Form);
  Report->SetDataSet(Data);
  Report->SetShowProgress(false);
  auto Put = [&](auto* C, TQRCustomBand* Band, Extended Left, Extended Width) {
    C->SetParent(Band);
    C->Font()->SetName(QStringLiteral("Arial"));
    C->Font()->SetSize(8);
    C->SetAutoSize(false);
    C->Size()->SetLeft(Left);
    C->Size()->SetTop(0.5);
    C->Size()->SetWidth(Width);
    C->Size()->SetHeight(4);
    return C;
  };
  auto Band = [&](TQRBandType Type) {
    TQRBand* B = Report->CreateBand(Type);
    B->Size()->SetHeight(5);
    return B;
  };
  Put(new TQRLabel(Form), Band(rbTitle), 0, 190)->SetCaption(QStringLiteral("Ведомость отгрузки"));
  TQRCustomBand* Detail = Band(rbDetail);
  const char* const Fields[] = {"Code", "Name", "Qty", "Amount"};
  const Extended Lefts[] = {0, 25, 120, 150}, Widths[] = {25, 90, 20, 40};
  for (int C = 0; C < 4; ++C) {
    auto* F = Put(new TQRDBText(Form), Detail, Lefts[C], Widths[C]);
    F->SetDataSet(Data);
    F->SetDataField(QString::fromLatin1(Fields[C]));
    if (C == 3) {
      F->SetMask(QStringLiteral("#0.00"));
      F->SetAlignment(taRightJustify);
    }
  }
  Put(new TQRLabel(Form), Band(rbPageFooter), 0, 60)->SetCaption(QStringLiteral("Отчёт об отгрузке"));
  return Report;
}

// A benchmark program's start: the offscreen application, the controls
// registered, and the report over the pages asked for (200 by default). A
// message box ends the run as failed.
struct TExportBench {
  TExportBench(int& argc, char** argv) : App(Offscreen(argc), argv)
  {
    FailOnMessageBoxes();
    RegisterQRCtrlsClasses();
    Pages = argc > 1 ? std::atoi(argv[1]) : 200;
    Report = MakeReport(ExportBenchRows(Pages * ExportBenchRowsPerPage - 4));
  }

  // Another report of the same bands over Rows.
  TQRReport* MakeReport(std::vector<std::vector<Variant>> Rows)
  {
    auto* Data = new TMemoryRows(Form.get(), QStringLiteral("Rows%1").arg(++Made),
                                 {{"Code"}, {"Name"}, {"Qty", ftInteger}, {"Amount", ftFloat}}, std::move(Rows));
    Data->Open();
    return ExportBenchReport(Form.get(), Data);
  }

  static int& Offscreen(int& argc)
  {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return argc;
  }

  QApplication App;
  int Pages = 0;
  std::unique_ptr<TComponent> Form = std::make_unique<TComponent>(nullptr);
  TQRReport* Report = nullptr;
  int Made = 0;
  QTemporaryDir Dir;
};

// Times of ours and the peer's run in turns, and the ratio of each pair.
struct TPairedTimes {
  std::vector<double> Ours;
  std::vector<double> Peer;
  std::vector<double> Ratios;
};

inline TPairedTimes PairedRuns(int Runs, const std::function<void()>& Ours, const std::function<void()>& Peer)
{
  TPairedTimes T;
  for (int Run = 0; Run < Runs; ++Run) {
    T.Ours.push_back(TimeOf(Ours));
    T.Peer.push_back(TimeOf(Peer));
    T.Ratios.push_back(T.Ours.back() / T.Peer.back());
  }
  return T;
}
