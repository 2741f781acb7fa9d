// MemTableDetailBench.cpp: a memory table of 200,000 detail rows following a
// master of 2,000 keys (100 rows each), the master scrolled over 200 keys;
// the detail with an index over its key field against the same detail
// without one, in one run (the two take turns). Medians of several runs and
// the ratio of the medians; with the index the scroll must be no slower.
//   build-bench/bench/bench_memtable_detail
#include "BenchTiming.h"

#include "gridlib/memtable/MemTableEh.h"

#include <QCoreApplication>

#include <cstdio>
#include <memory>

namespace {

constexpr int Masters = 2000;
constexpr int PerMaster = 100;
constexpr int Scrolled = 200;
constexpr int Runs = 5;

QString S(const char* Text) { return QString::fromUtf8(Text); }

std::unique_ptr<TMemTableEh> NewMaster()
{
  auto T = std::make_unique<TMemTableEh>(nullptr);
  T->FieldDefs()->Add(S("id"), ftInteger);
  T->CreateDataSet();
  for (int I = 0; I < Masters; ++I) {
    T->Append();
    T->Fields()->Fields(0)->SetAsInteger(I);
    T->Post();
  }
  T->First();
  return T;
}

std::unique_ptr<TMemTableEh> NewDetail(bool Indexed)
{
  auto T = std::make_unique<TMemTableEh>(nullptr);
  T->FieldDefs()->Add(S("id"), ftInteger);
  T->FieldDefs()->Add(S("master_id"), ftInteger);
  T->FieldDefs()->Add(S("qty"), ftFloat);
  if (Indexed)
    T->IndexDefs()->Add(S("ByMaster"), S("master_id"), {});
  T->CreateDataSet();
  // Rows of one master lie apart, as rows typed over time do.
  for (int I = 0; I < Masters * PerMaster; ++I) {
    T->Append();
    T->Fields()->Fields(0)->SetAsInteger(I);
    T->Fields()->Fields(1)->SetAsInteger(I % Masters);
    T->Fields()->Fields(2)->SetAsFloat(I * 0.5);
    T->Post();
  }
  return T;
}

}  // namespace

int main(int argc, char** argv)
{
  QCoreApplication App(argc, argv);
  auto Master = NewMaster();
  TDataSource Source(nullptr);
  Source.SetDataSet(Master.get());
  auto Plain = NewDetail(false);
  auto Indexed = NewDetail(true);
  for (TMemTableEh* D : {Plain.get(), Indexed.get()}) {
    D->SetMasterSource(&Source);
    D->SetMasterFields(S("id"));
    D->SetDetailFields(S("master_id"));
  }
  // Each scroll step re-filters both details; one of them is timed at a time
  // by detaching the other.
  long Checksum = 0;
  auto Scroll = [&](TMemTableEh* Timed) {
    TMemTableEh* Other = Timed == Plain.get() ? Indexed.get() : Plain.get();
    Other->SetMasterSource(nullptr);
    Master->First();
    const double Ms = TimeOf([&] {
      for (int I = 0; I < Scrolled; ++I) {
        Checksum += Timed->RecordCount();
        Master->Next();
      }
    });
    Other->SetMasterSource(&Source);
    return Ms;
  };
  std::vector<double> WithIndex, WithoutIndex;
  for (int R = 0; R < Runs; ++R) {
    WithoutIndex.push_back(Scroll(Plain.get()));
    WithIndex.push_back(Scroll(Indexed.get()));
  }
  if (Checksum != long(Runs) * 2 * Scrolled * PerMaster) {
    std::fprintf(stderr, "wrong detail row counts: %ld\n", Checksum);
    return 1;
  }
  const double Ours = Median(WithIndex), Peer = Median(WithoutIndex);
  std::printf("master/detail over %d rows, %d master scrolls: with index %.1f ms, without %.1f ms, ratio %.3f\n",
              Masters * PerMaster, Scrolled, Ours, Peer, Ours / Peer);
  ReportMeasure("memtable detail scroll, index / no index", Ours, Peer, "ms", Ours / Peer, 1.0);
  return 0;
}
