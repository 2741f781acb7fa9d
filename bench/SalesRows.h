// SalesRows.h: the rows of the benchmarks' sales report (Region, City,
// Code, Name, Qty, Amount, sorted by region and city, so that both group
// levels change every few dozen rows: a city every CityRows rows, a region
// every 25 cities) and the place of its controls.
#pragma once

#include "report/engine/QRReport.h"
#include "tests/report/engine/MemoryRows.h"

#include <vector>

inline std::vector<std::vector<Variant>> MakeSalesRows(int Count, int CityRows = 40)
{
  std::vector<std::vector<Variant>> Rows;
  Rows.reserve(std::size_t(Count));
  for (int I = 0; I < Count; ++I) {
    const int Region = I / (25 * CityRows), City = I / CityRows;
    Rows.push_back({Variant(QStringLiteral("Регион %1").arg(Region + 1)), Variant(QStringLiteral("Город %1").arg(City + 1)),
                    Variant(QStringLiteral("A-%1").arg(100000 + I)),
                    Variant(QStringLiteral("Болт М%1 × %2, оцинкованный").arg(4 + I % 12).arg(10 + I % 90)),
                    Variant(Integer(1 + I % 50)), Variant(double((I * 37) % 10000) / 100.0)});
  }
  return Rows;
}

inline const std::vector<TMemoryRows::TColumn> SalesColumns = {{"Region"}, {"City"}, {"Code"}, {"Name"},
                                                               {"Qty", ftInteger}, {"Amount", ftFloat}};

// Puts a control of the sales report on Band: Arial 8, fixed size, 4 mm high
// and 0.5 mm below the band's top.
template <class C>
C* PlaceSalesControl(C* Control, TQRCustomBand* Band, Extended Left, Extended Width)
{
  Control->SetParent(Band);
  Control->Font()->SetName(QStringLiteral("Arial"));
  Control->Font()->SetSize(8);
  Control->SetAutoSize(false);
  Control->Size()->SetLeft(Left);
  Control->Size()->SetTop(0.5);
  Control->Size()->SetWidth(Width);
  Control->Size()->SetHeight(4);
  return Control;
}
