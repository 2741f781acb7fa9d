// ADOFilter.h: the client filter and sort texts of the ADO datasets:
// "s_caption like 'Цех%' and (id > 2 or type = -1)" and "d_date DESC, s_name".
// Parsed once into a tree, evaluated row by row against the static cursor.
#pragma once

#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variants.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace odbc {
class TRowStore;
}

namespace adofilter {

// A malformed filter or sort text; the message says what and where.
class EFilterError : public Exception {
public:
  explicit EFilterError(const String& Msg) : Exception(Msg) {}
};

struct TNode;

// A parsed filter. Field names are resolved against the columns of a row
// store when bound; texts compare by CollateText, ignoring case only when
// asked (the dataset's foCaseInsensitive), as the server's WHERE does.
class TFilter {
public:
  // Raises EFilterError for a malformed text. An empty text accepts every row.
  static std::unique_ptr<TFilter> Parse(const QString& Text, bool CaseInsensitive = false);
  ~TFilter();

  // Resolves field names to columns (name -> column, -1 when unknown; an
  // unknown name raises EFilterError).
  void Bind(const std::function<int(const QString& Name)>& ColumnOf, const odbc::TRowStore& Store);
  bool Accepts(const odbc::TRowStore& Store, int Row) const;
  // The field names the filter reads, in order of appearance.
  QStringList FieldNames() const;

private:
  TFilter();
  std::unique_ptr<TNode> FRoot;
  bool FCaseInsensitive = false;
};

// "field [ASC|DESC], ..." (IndexFieldNames uses ";" between names).
struct TSortKey {
  QString Field;
  bool Descending = false;
};
std::vector<TSortKey> ParseSort(const QString& Text);

// A decimal cell's text ("-1.50", "NaN", "Infinity") as the value a locate
// or lookup matches: exact digits, or the double the server's word names.
Variant ExactDecimalValue(QStringView Text);

// Whether a column's texts come padded with blanks to its size (char(n)).
bool IsPaddedColumn(const odbc::TRowStore& Store, int Col);
// A text cell as the server compares it: a padded one without its padding.
QStringView ComparedText(const odbc::TRowStore& Store, int Row, int Col, bool Padded);

// Orders two rows of a column the way the client sort does: Null first, numbers
// and dates by value, texts by CollateText.
int CompareCells(const odbc::TRowStore& Store, int Col, int RowA, int RowB);
// Two doubles in the server's order: NaN equals NaN and stands above every
// number, the infinities included; -0 equals 0.
int CompareDoubles(double A, double B);
// A double as an unsigned key that orders as CompareDoubles does.
std::uint64_t DoubleOrderKey(double D);

// The collation keys of a text column for the rows of a sort, built once so
// that each comparison is a memcmp: Compare gives what CompareCells gives.
class TTextSortKeys {
public:
  TTextSortKeys(const odbc::TRowStore& Store, int Col, const std::vector<int>& Rows);
  int Compare(int RowA, int RowB) const;
  // Sorts Rows by their keys, Null first ascending and last descending, rows
  // of equal keys in the order they came: what a stable sort by Compare gives.
  void SortRows(std::vector<int>& Rows, bool Descending) const;

private:
  std::string_view Key(int Row) const;
  const odbc::TRowStore& FStore;
  int FCol;
  bool FPadded;
  std::string FBytes;
  std::vector<std::size_t> FStart;       // by storage row; a Null's key is empty
  std::vector<std::uint32_t> FLength;
  std::vector<std::uint8_t> FNulls;      // by storage row
};

// A text quoted for a filter: 'O''Neil'.
QString QuoteFilterText(const QString& Text);

}  // namespace adofilter
