// GridImportBareLoop.h: the rows bench_grid_import writes, and the bare
// ODBC loop it times the grid's import against (a unit of its own: the
// driver's headers and the widget headers name the same types).
#pragma once

#include <QString>

#include <memory>
#include <string>
#include <vector>

struct TBenchDate {
  int year, month, day;
};

struct TBenchRow {
  int Id;
  std::u16string Name;
  std::string Price;
  TBenchDate Date;
};

// The driver's floor for the same rows: a prepared INSERT, parameters bound
// once to buffers refilled per row, executed row by row, one commit.
class TBareInsert {
public:
  explicit TBareInsert(const QString& ConnectionString);
  ~TBareInsert();
  bool Connected() const;
  // The rows into bench_import in one transaction; false, with the
  // driver's words on stderr, when one failed (nothing is then kept).
  bool Insert(const std::vector<TBenchRow>& Rows);

private:
  class TLink;
  std::unique_ptr<TLink> FLink;
};
