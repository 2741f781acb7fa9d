// ADODBDataSet.cpp: the dataset: the static client cursor with its filter and
// sort, record buffers, editing and writing edited rows back by key, search.
#include "platform/data/ADODB.h"
#include "platform/data/ADODBSeam.h"

#include "platform/data/ADOFilter.h"
#include "platform/data/FilterExprParser.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/Variants.h"

#include <QRegularExpression>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>

// ---------------------------------------------------------------------------
// TCustomADODataSet

String QuoteIdent(const String& Name)
{
  String N = Name;
  N.replace(u'"', QLatin1String("\"\""));
  return u'"' + N + u'"';
}

// Reads one part of a dotted name from Pos: a quoted identifier ("" inside)
// or a bare name up to the next dot; answers the name itself, empty when malformed.
static String NamePart(const String& Text, qsizetype& Pos)
{
  const qsizetype N = Text.size();
  if (Text[Pos] != u'"') {
    const qsizetype Dot = Text.indexOf(u'.', Pos);
    const qsizetype End = Dot < 0 ? N : Dot;
    const String Bare = Text.mid(Pos, End - Pos).trimmed();
    Pos = End;
    return Bare;
  }
  String Name;
  for (qsizetype J = Pos + 1; J < N; ++J) {
    if (Text[J] != u'"') {
      Name += Text[J];
      continue;
    }
    if (J + 1 < N && Text[J + 1] == u'"') {
      Name += u'"';
      ++J;
      continue;
    }
    Pos = J + 1;
    return Name;
  }
  return String();
}

// The parts of "table" or "schema.table"; EDatabaseError for anything else.
static QStringList TableNameParts(const String& Table)
{
  const String Text = Table.trimmed();
  auto Refuse = [&] { throw EDatabaseError(QStringLiteral("Invalid table name: %1").arg(Table)); };
  QStringList Parts;
  qsizetype Pos = 0;
  auto SkipSpace = [&] { while (Pos < Text.size() && Text[Pos].isSpace()) ++Pos; };
  while (Pos < Text.size()) {
    const String Part = NamePart(Text, Pos);
    SkipSpace();
    const bool AtDot = Pos < Text.size() && Text[Pos] == u'.';
    if (Part.isEmpty() || Parts.size() == 2 || (Pos < Text.size() && !AtDot))
      Refuse();
    Parts << Part;
    if (AtDot) {
      ++Pos;
      SkipSpace();
      if (Pos == Text.size())
        Refuse();
    }
  }
  if (Parts.isEmpty())
    Refuse();
  return Parts;
}

String QuoteTable(const String& Table)
{
  QStringList Parts = TableNameParts(Table);
  for (String& P : Parts)
    P = QuoteIdent(P);
  return Parts.join(u'.');
}

struct TCustomADODataSet::TRecBuf {
  int Row = -1;                  // store row shown (or the anchor of an inserted one)
  TBookmarkFlag Flag = bfCurrent;
  bool HasValues = false;        // Values hold an edited copy
  std::vector<Variant> Values;   // by store column
  std::vector<Variant> Calc;     // by field index
  // A text or decimal read from the store, by column: read again while the
  // store holds the same text, it is the same string (and the same parsed
  // number), so that a paint of unchanged rows allocates nothing.
  struct TTextRead {
    Variant Exact;
    Variant Number;   // a decimal as a Double; Unassigned until asked
  };
  mutable std::vector<TTextRead> TextReads;
  const TTextRead* TextRead(const odbc::TRowStore& Store, int Col) const;
};

const TCustomADODataSet::TRecBuf::TTextRead* TCustomADODataSet::TRecBuf::TextRead(const odbc::TRowStore& Store,
                                                                                     int Col) const
{
  using K = odbc::TValueKind;
  const K Kind = Store.Column(Col).Kind;
  if ((Kind != K::WideText && Kind != K::AnsiText && Kind != K::Decimal) || Store.IsNull(Row, Col))
    return nullptr;
  if (TextReads.size() <= std::size_t(Col))
    TextReads.resize(std::size_t(Store.ColumnCount()));
  TTextRead& R = TextReads[std::size_t(Col)];
  const QStringView Text = Store.TextAt(Row, Col);
  if (!VarIsStr(R.Exact) || R.Exact.AsString() != Text)
    R = TTextRead{Variant(Text.toString()), Variant()};
  return &R;
}

TCustomADODataSet::TCustomADODataSet(TComponent* AOwner)
  : TDataSet(AOwner), FParameters(std::make_unique<TParameters>(this))
{
}

TCustomADODataSet::~TCustomADODataSet()
{
  Destroying();
  // Closed here, while this class's buffers and cursor exist. A listener that
  // throws on the way cannot leave the close half done: the cursor and the
  // buffers go regardless, and what it threw is reported, as a destructor
  // cannot raise it.
  RunReportingErrors(this, [this] { Close(); });
  RunReportingErrors(this, [this] { CloseCursor(); });
  if (FConnection)
    FConnection->UnRegisterDataSet(this);
}

void TCustomADODataSet::SetConnection(TADOConnection* Value)
{
  if (Value == FConnection)
    return;
  if (Active())
    Close();
  if (FConnection) {
    FConnection->UnRegisterDataSet(this);
    FConnection->RemoveFreeNotification(this);
  }
  FConnection = Value;
  if (FConnection) {
    FConnection->RegisterDataSet(this);
    FConnection->FreeNotification(this);
  }
}

void TCustomADODataSet::Notification(TComponent* AComponent, TOperation Operation)
{
  inherited::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FConnection)
    FConnection = nullptr;
}

void TCustomADODataSet::CheckConnection() const
{
  if (!FConnection)
    DatabaseError(QStringLiteral("Missing Connection or ConnectionString"), this);
}

String TCustomADODataSet::UpdateTableName() const
{
  // A query whose columns come from one table (besides computed ones) can be
  // written back to that table.
  if (!FStore)
    return String();
  String Schema, Table;
  for (int C = 0; C < FStore->ColumnCount(); ++C) {
    const odbc::TColumn& Col = FStore->Column(C);
    if (Col.BaseTable.isEmpty())
      continue;
    if (!Table.isEmpty() && (Col.BaseTable != Table || Col.BaseSchema != Schema))
      return String();
    Table = Col.BaseTable;
    Schema = Col.BaseSchema;
  }
  if (Table.isEmpty())
    return String();
  return Schema.isEmpty() ? QuoteIdent(Table) : QuoteIdent(Schema) + u'.' + QuoteIdent(Table);
}

void TCustomADODataSet::AttachRows(std::unique_ptr<odbc::TRowStore> Store)
{
  CheckInactive();
  FAttached = std::move(Store);
}

void TCustomADODataSet::Execute()
{
  if (FAttached) {
    FStore = std::move(FAttached);
    return;
  }
  CheckConnection();
  QString Odbc;
  QStringList Names;
  odbc::SplitParameters(CommandSQL(), Odbc, Names);
  std::int64_t Rows = -1;
  if (FConnection->InTransaction())
    ReportWrite({wkOpen, this, FConnection, String(), CommandSQL()});
  auto Store = FConnection->ExecuteOdbc(Odbc, FParameters->Bind(Names), &Rows, FOnRowsStored);
  FRowsAffected = Integer(Rows);
  if (!Store)
    DatabaseError(QStringLiteral("CommandText does not return a result set"), this);
  FStore = std::move(Store);
}

void TCustomADODataSet::InternalInitFieldDefs()
{
  using K = odbc::TValueKind;
  FieldDefs()->Clear();
  if (!FStore)
    return;
  for (int C = 0; C < FStore->ColumnCount(); ++C) {
    const odbc::TColumn& Col = FStore->Column(C);
    TFieldType T = ftWideString;
    Integer Size = 0, Precision = 0;
    namespace st = odbc::sqltype;
    const bool Fixed = Col.SqlType == st::Char || Col.SqlType == st::WChar;
    const bool LongText = Col.SqlType == st::LongVarChar || Col.SqlType == st::WLongVarChar;
    const bool Small = Col.SqlType == st::SmallInt || Col.SqlType == st::TinyInt;
    switch (Col.Kind) {
    case K::Boolean: T = ftBoolean; break;
    case K::Int32: T = Col.AutoIncrement ? ftAutoInc : (Small ? ftSmallint : ftInteger); break;
    case K::Int64: T = ftLargeint; break;
    case K::Double: T = ftFloat; break;
    case K::Currency: T = ftBCD; Size = Col.Scale; Precision = Integer(Col.Size); break;
    case K::Decimal: T = ftFMTBcd; Size = Col.Scale; Precision = Integer(Col.Size); break;
    case K::Date: T = ftDate; break;
    case K::Time: T = ftTime; break;
    case K::DateTime: T = ftDateTime; break;
    case K::DateTimeOffset: T = ftTimeStampOffset; break;
    case K::Binary: T = ftBlob; break;
    case K::AnsiText:
      T = LongText && (Col.Size <= 0 || Col.Size > 8190) ? ftMemo : (Fixed ? ftFixedChar : ftString);
      Size = T == ftMemo ? 0 : Integer(Col.Size);
      break;
    default:
      T = LongText && (Col.Size <= 0 || Col.Size > 8190) ? ftWideMemo : (Fixed ? ftFixedWideChar : ftWideString);
      Size = T == ftWideMemo ? 0 : Integer(Col.Size);
      break;
    }
    // A name that a result repeats (two tables' "id") gets "_1", "_2", ...
    String Name = Col.Name;
    for (int N = 1; FieldDefs()->IndexOf(Name) >= 0; ++N)
      Name = Col.Name + "_" + String::number(N);
    TFieldDef* D = FieldDefs()->AddFieldDef();
    D->SetName(Name);
    D->SetDataType(T);
    D->SetSize(Size);
    D->SetPrecision(Precision);
    D->SetFieldNo(C + 1);
  }
}

void TCustomADODataSet::InternalOpen()
{
  Execute();
  OpenFields();
  FDeleted.assign(std::size_t(FStore->RowCount()), false);
  FWritten.assign(std::size_t(FStore->RowCount()), false);
  FFilter = FFiltered ? MakeFilter(FFilterText) : nullptr;
  RebuildView(false);
  FRecPos = -1;
  RefuseFractionsInIntegerFields();
}

static bool IsIntegerField(const TField* Field)
{
  switch (Field->DataType()) {
  case ftSmallint: case ftInteger: case ftWord: case ftLargeint: case ftLongWord: case ftShortint: case ftByte:
    return true;
  default:
    return false;
  }
}

// A whole figure the server keeps as a number of any scale, held whole by
// its check, reads into the form's integer field; what it holds is checked
// whole when the rows arrive.
bool TCustomADODataSet::FieldReadsColumn(const TField* Field, const TFieldDef* Def) const
{
  return inherited::FieldReadsColumn(Field, Def) || (Def->DataType() == ftFMTBcd && IsIntegerField(Field));
}

void TCustomADODataSet::RefuseFractionsInIntegerFields() const
{
  for (TField* F : *Fields()) {
    const int Col = ColumnOfField(F);
    if (F->FieldKind() != fkData || Col < 0 || !IsIntegerField(F) || FStore->Column(Col).Kind != odbc::TValueKind::Decimal)
      continue;
    const bool Wide = F->DataType() == ftLargeint;
    for (int R = 0; R < FStore->RowCount(); ++R) {
      const odbc::TValue V = FStore->Value(R, Col);
      if (V.IsNull())
        continue;
      bool Whole = false;
      const String& T = V.Text;
      const qsizetype Dot = T.indexOf(u'.');
      if (Dot < 0 || QStringView(T).mid(Dot + 1).count(u'0') == T.size() - Dot - 1) {
        bool Ok = false;
        const qlonglong I = QStringView(T).left(Dot < 0 ? T.size() : Dot).toLongLong(&Ok);
        Whole = Ok && (Wide || (I >= std::numeric_limits<Integer>::min() && I <= std::numeric_limits<Integer>::max()));
      }
      if (!Whole)
        DatabaseError(QStringLiteral("В поле \"%1\" должно быть целое число, а в базе \"%2\".").arg(F->DisplayName(), T));
    }
  }
}

void TCustomADODataSet::InternalClose()
{
  BindFields(false);
  if (DefaultFields())
    DestroyFields();
  FStore.reset();
  FView.clear();
  FViewPos.clear();
  FDeleted.clear();
  FWritten.clear();
  FFilter.reset();
  FRecPos = -1;
}

int TCustomADODataSet::ColumnOfField(const TField* Field) const
{
  if (Field->FieldKind() != fkData && Field->FieldKind() != fkInternalCalc)
    return -1;
  const int C = Field->FieldNo() - 1;
  return FStore && C >= 0 && C < FStore->ColumnCount() ? C : -1;
}

// A char(n) value comes as its field shows it, without its padding.
Variant TCustomADODataSet::CellValue(int Row, int Col) const
{
  if (adofilter::IsPaddedColumn(*FStore, Col) && !FStore->IsNull(Row, Col))
    return Variant(WithoutCharPadding(FStore->TextAt(Row, Col)).toString());
  return FromOdbcValue(FStore->Value(Row, Col));
}

// Decimals stay exact text where a value goes back to the server or to a
// decimal field; everywhere else they are a Double.
Variant TCustomADODataSet::ExactCellValue(int Row, int Col) const
{
  const odbc::TValue V = FStore->Value(Row, Col);
  return V.Kind == odbc::TValueKind::Decimal ? Variant(V.Text) : FromOdbcValue(V);
}

// Rebuilds the rows in view from the filter and the sort.
void TCustomADODataSet::RebuildView(bool KeepPosition)
{
  const int CurrentRow = KeepPosition && FRecPos >= 0 && FRecPos < int(FView.size()) ? FView[std::size_t(FRecPos)] : -1;
  const int N = FStore ? FStore->RowCount() : 0;
  FView.clear();
  FView.reserve(std::size_t(N));
  const bool UseEvent = FFiltered && OnFilterRecord;
  TRecBuf Probe;
  for (int R = 0; R < N; ++R) {
    if (FDeleted[std::size_t(R)])
      continue;
    if (FFiltered && FFilter && !FFilter->Accepts(*FStore, R))
      continue;
    if (UseEvent || !FExtraFilters.empty()) {
      Probe.Row = R;
      Probe.HasValues = false;
      const TRecordBuffer B = reinterpret_cast<TRecordBuffer>(&Probe);
      if (UseEvent && !RecordFilterAccepts(B))
        continue;
      bool Accepted = true;
      for (const auto& Extra : FExtraFilters)
        if (!(Accepted = RecordFilterAccepts(B, Extra.second)))
          break;
      if (!Accepted)
        continue;
    }
    FView.push_back(R);
  }
  const std::vector<adofilter::TSortKey> Keys = adofilter::ParseSort(FSort);
  if (!Keys.empty())
    SortView(Keys);
  FViewPos.assign(std::size_t(N), -1);
  for (std::size_t I = 0; I < FView.size(); ++I)
    FViewPos[std::size_t(FView[I])] = int(I);
  FRecPos = CurrentRow >= 0 ? ViewIndexOfRow(CurrentRow) : -1;
}

// A number or date as an unsigned key that orders as the value does
// (descending: reversed).
static std::uint64_t PackedKey(const odbc::TRowStore& S, int Col, int Type, bool Desc, int Row)
{
  const std::uint64_t U = Type == 0 ? std::uint64_t(S.IntAt(Row, Col)) ^ (std::uint64_t(1) << 63)
                                    : adofilter::DoubleOrderKey(S.DoubleAt(Row, Col));
  return Desc ? ~U : U;
}

// Least-significant-digit radix sort of words whose set bits lie below Bits.
static void RadixSortWords(std::vector<std::uint64_t>& Words, std::vector<std::uint64_t>& Spare, int Bits)
{
  constexpr int DigitBits = 11;
  constexpr std::size_t Buckets = std::size_t(1) << DigitBits;
  for (int Low = 0; Low < Bits; Low += DigitBits) {
    std::size_t Count[Buckets] = {};
    for (std::uint64_t W : Words)
      ++Count[(W >> Low) & (Buckets - 1)];
    std::size_t Sum = 0;
    for (std::size_t& C : Count) {
      const std::size_t N = C;
      C = Sum;
      Sum += N;
    }
    for (std::uint64_t W : Words)
      Spare[Count[(W >> Low) & (Buckets - 1)]++] = W;
    Words.swap(Spare);
  }
}

// Sorts the rows in view by up to NK packed keys without Nulls; ties are
// broken by storage row, which keeps the order stable.
template <std::size_t NK, class KeyOf>
void TCustomADODataSet::SortPacked(std::size_t Count, KeyOf Key)
{
  struct TEntry {
    std::uint64_t K[NK];
    int Row;
  };
  std::vector<TEntry> Entries(FView.size());
  for (std::size_t I = 0; I < FView.size(); ++I) {
    Entries[I].Row = FView[I];
    for (std::size_t J = 0; J < NK; ++J)
      Entries[I].K[J] = J < Count ? Key(J, FView[I]) : 0;
  }
  // Keys that, less their minimum, fit one word together with the row sort
  // as plain integers by radix: the usual case of small codes and amounts.
  std::uint64_t Min[NK], Max[NK];
  for (std::size_t J = 0; J < NK; ++J) {
    Min[J] = ~std::uint64_t(0);
    Max[J] = 0;
  }
  int MaxRow = 0;
  for (const TEntry& E : Entries) {
    MaxRow = std::max(MaxRow, E.Row);
    for (std::size_t J = 0; J < NK; ++J) {
      Min[J] = std::min(Min[J], E.K[J]);
      Max[J] = std::max(Max[J], E.K[J]);
    }
  }
  int Shift[NK];
  int Bits = std::bit_width(unsigned(MaxRow));
  for (std::size_t J = NK; J-- > 0;) {
    Shift[J] = Bits;
    Bits += Entries.empty() ? 0 : int(std::bit_width(Max[J] - Min[J]));
  }
  if (Bits <= 64) {
    std::vector<std::uint64_t> Words(Entries.size()), Spare(Entries.size());
    for (std::size_t I = 0; I < Entries.size(); ++I) {
      std::uint64_t W = std::uint64_t(Entries[I].Row);
      for (std::size_t J = 0; J < NK; ++J)
        W |= (Entries[I].K[J] - Min[J]) << Shift[J];
      Words[I] = W;
    }
    RadixSortWords(Words, Spare, Bits);
    const std::uint64_t RowMask = (std::uint64_t(1) << Shift[NK - 1]) - 1;
    for (std::size_t I = 0; I < Words.size(); ++I)
      FView[I] = int(Words[I] & RowMask);
    return;
  }
  std::sort(Entries.begin(), Entries.end(), [](const TEntry& A, const TEntry& B) {
    for (std::size_t J = 0; J < NK; ++J)
      if (A.K[J] != B.K[J])
        return A.K[J] < B.K[J];
    return A.Row < B.Row;
  });
  for (std::size_t I = 0; I < Entries.size(); ++I)
    FView[I] = Entries[I].Row;
}

// Sorts the rows in view; numbers and dates are compared from plain key
// vectors, texts in the storage.
void TCustomADODataSet::SortView(const std::vector<adofilter::TSortKey>& Keys)
{
  using K = odbc::TValueKind;
  struct TKey {
    int Col = -1;
    bool Desc = false;
    int Type = 2;                     // 0 integers, 1 floating, 2 in the storage
    std::vector<std::int64_t> Ints;
    std::vector<double> Dbls;
    std::vector<std::uint8_t> Nulls;  // empty when the column holds no Null
    std::unique_ptr<adofilter::TTextSortKeys> Texts;
  };
  const odbc::TRowStore& S = *FStore;
  const int N = S.RowCount();
  std::vector<TKey> Cols;
  for (const adofilter::TSortKey& SK : Keys) {
    TKey Key;
    Key.Col = ColumnOfName(SK.Field);
    if (Key.Col < 0)
      DatabaseError(FmtText(dbconsts::SFieldNotFound, {SK.Field}), this);
    Key.Desc = SK.Descending;
    const K Kind = S.Column(Key.Col).Kind;
    if (Kind == K::Int32 || Kind == K::Int64 || Kind == K::Currency || Kind == K::Boolean)
      Key.Type = 0;
    else if (Kind == K::Double || Kind == K::Date || Kind == K::Time || Kind == K::DateTime ||
             Kind == K::DateTimeOffset)   // by the instant
      Key.Type = 1;
    Cols.push_back(std::move(Key));
  }
  const bool AllNumeric = Cols.size() <= 3 && std::all_of(Cols.begin(), Cols.end(), [](const TKey& Key) {
    return Key.Type != 2;
  });
  if (AllNumeric) {
    bool AnyNull = false;
    for (std::size_t J = 0; J < Cols.size() && !AnyNull; ++J)
      for (std::size_t I = 0; I < FView.size() && !AnyNull; ++I)
        AnyNull = S.IsNull(FView[I], Cols[J].Col);
    if (!AnyNull) {
      auto KeyOf = [&](std::size_t J, int R) { return PackedKey(S, Cols[J].Col, Cols[J].Type, Cols[J].Desc, R); };
      if (Cols.size() == 1)
        SortPacked<1>(Cols.size(), KeyOf);
      else if (Cols.size() == 2)
        SortPacked<2>(Cols.size(), KeyOf);
      else
        SortPacked<3>(Cols.size(), KeyOf);
      return;
    }
    // With Nulls each key carries its rank too; ties broken by row keep the
    // sort stable.
    struct TEntry {
      std::uint64_t K[3];
      int Row;
      std::uint8_t Rank[3];   // Null before values ascending, after them descending
    };
    std::vector<TEntry> Entries(FView.size());
    for (std::size_t I = 0; I < FView.size(); ++I) {
      const std::size_t R = std::size_t(FView[I]);
      TEntry& E = Entries[I];
      E.Row = FView[I];
      for (std::size_t J = 0; J < 3; ++J) {
        std::uint64_t U = 0;
        std::uint8_t Rank = 0;
        if (J < Cols.size()) {
          const TKey& Key = Cols[J];
          const bool IsNull = S.IsNull(int(R), Key.Col);
          if (!IsNull)
            U = PackedKey(S, Key.Col, Key.Type, Key.Desc, int(R));
          Rank = std::uint8_t(IsNull != Key.Desc ? 0 : 1);
        }
        E.K[J] = U;
        E.Rank[J] = Rank;
      }
    }
    std::sort(Entries.begin(), Entries.end(), [](const TEntry& A, const TEntry& B) {
      for (int J = 0; J < 3; ++J) {
        if (A.Rank[J] != B.Rank[J]) return A.Rank[J] < B.Rank[J];
        if (A.K[J] != B.K[J]) return A.K[J] < B.K[J];
      }
      return A.Row < B.Row;
    });
    for (std::size_t I = 0; I < Entries.size(); ++I)
      FView[I] = Entries[I].Row;
    return;
  }
  // ties keep storage order
  if (!std::is_sorted(FView.begin(), FView.end()))
    std::sort(FView.begin(), FView.end());
  for (TKey& Key : Cols) {
    const K Kind = S.Column(Key.Col).Kind;
    if (Kind == K::AnsiText || Kind == K::WideText) {
      Key.Texts = std::make_unique<adofilter::TTextSortKeys>(S, Key.Col, FView);
      if (Cols.size() == 1) {   // a title click: the keys sort the rows alone
        Key.Texts->SortRows(FView, Key.Desc);
        return;
      }
    }
    if (Key.Type != 2) {
      bool AnyNull = false;
      for (int R = 0; R < N && !AnyNull; ++R)
        AnyNull = S.IsNull(R, Key.Col);
      if (AnyNull) {
        Key.Nulls.resize(std::size_t(N));
        for (int R = 0; R < N; ++R)
          Key.Nulls[std::size_t(R)] = S.IsNull(R, Key.Col);
      }
      if (Key.Type == 0) {
        Key.Ints.resize(std::size_t(N));
        for (int R = 0; R < N; ++R)
          Key.Ints[std::size_t(R)] = S.IsNull(R, Key.Col) ? 0 : S.IntAt(R, Key.Col);
      } else {
        Key.Dbls.resize(std::size_t(N));
        for (int R = 0; R < N; ++R)
          Key.Dbls[std::size_t(R)] = S.IsNull(R, Key.Col) ? 0.0 : S.DoubleAt(R, Key.Col);
      }
    }
  }
  std::stable_sort(FView.begin(), FView.end(), [&](int A, int B) {
    const std::size_t a = std::size_t(A), b = std::size_t(B);
    for (const TKey& Key : Cols) {
      int C;
      if (!Key.Nulls.empty() && (Key.Nulls[a] || Key.Nulls[b]))
        C = Key.Nulls[a] == Key.Nulls[b] ? 0 : (Key.Nulls[a] ? -1 : 1);
      else if (Key.Type == 0)
        C = (Key.Ints[a] > Key.Ints[b]) - (Key.Ints[a] < Key.Ints[b]);
      else if (Key.Type == 1)
        C = adofilter::CompareDoubles(Key.Dbls[a], Key.Dbls[b]);
      else if (Key.Texts)
        C = Key.Texts->Compare(A, B);
      else
        C = adofilter::CompareCells(S, Key.Col, A, B);
      if (C != 0)
        return Key.Desc ? C > 0 : C < 0;
    }
    return false;
  });
}

int TCustomADODataSet::ViewIndexOfRow(int Row) const
{
  if (Row < 0 || Row >= int(FViewPos.size()))
    return -1;
  return FViewPos[std::size_t(Row)];
}

// The filter for a text, bound to the columns; raises for a malformed one.
std::unique_ptr<adofilter::TFilter> TCustomADODataSet::MakeFilter(const String& Text) const
{
  if (Text.trimmed().isEmpty())
    return nullptr;
  auto F = adofilter::TFilter::Parse(Text, FFilterOptions.Contains(foCaseInsensitive));
  if (FStore)
    F->Bind([this](const QString& Name) { return ColumnOfName(Name); }, *FStore);
  return F;
}

int TCustomADODataSet::ColumnOfName(const String& Name) const
{
  for (int C = 0; FStore && C < FStore->ColumnCount(); ++C)
    if (FStore->Column(C).Name.compare(Name, Qt::CaseInsensitive) == 0)
      return C;
  return -1;
}

// A change of filter shows the new rows from the first one.
void TCustomADODataSet::ApplyFilter(const String& Text, bool Filtered)
{
  if (!Active()) {
    FFilterText = Text;
    FFiltered = Filtered;
    return;
  }
  CheckBrowseMode();
  auto F = Filtered ? MakeFilter(Text) : nullptr;   // may raise: nothing changed yet
  FFilterText = Text;
  FFiltered = Filtered;
  FFilter = std::move(F);
  RebuildView(false);
  First();
  DoAfterFilter();
}

void TCustomADODataSet::SetFiltered(bool Value)
{
  if (Value != FFiltered)
    ApplyFilter(FFilterText, Value);
}

void TCustomADODataSet::SetFilterText(const String& Value)
{
  if (Value == FFilterText)
    return;
  if (FFiltered)
    ApplyFilter(Value, true);
  else
    FFilterText = Value;
}

void TCustomADODataSet::SetFilterOptions(TFilterOptions Value)
{
  FFilterOptions = Value;
  if (FFiltered)
    ApplyFilter(FFilterText, true);
}

void TCustomADODataSet::SetOnFilterRecord(const TFilterRecordEvent& Value)
{
  OnFilterRecord = Value;
  if (FFiltered)
    ApplyFilter(FFilterText, true);
}

// The rows in view change; the current record stays current while it is
// still in view, else the first row becomes current. Its owner takes a
// filter back whatever else fails (the owner may be on its way out, and the
// filter calls into it): a record being typed into that cannot be posted
// stays as typed, and the rows follow once it is posted or cancelled.
bool TCustomADODataSet::SetExtraRecordFilter(const void* Owner, const TFilterRecordEvent& Accepts)
{
  const auto Find = [&] {
    return std::find_if(FExtraFilters.begin(), FExtraFilters.end(), [&](const auto& E) { return E.first == Owner; });
  };
  if (Find() == FExtraFilters.end() && !Accepts)
    return true;
  if (Active() && Accepts)
    CheckBrowseMode();
  else if (Active()) {
    try {
      BrowseModeBeforeRefilter();
    } catch (...) {
      if (const auto It = Find(); It != FExtraFilters.end())
        FExtraFilters.erase(It);
      throw;
    }
  }
  // The post's events may have changed the filters.
  const auto It = Find();
  if (It == FExtraFilters.end() && !Accepts)
    return true;
  if (!Accepts)
    FExtraFilters.erase(It);
  const auto Before = FExtraFilters;
  if (Accepts && It != FExtraFilters.end())
    It->second = Accepts;
  else if (Accepts)
    FExtraFilters.emplace_back(Owner, Accepts);
  if (!Active())
    return true;
  try {
    RebuildView(true);
  } catch (...) {
    // Never a half-built view: the other filters in force before come back
    // whole.
    FExtraFilters = Before;
    RebuildView(false);
    First();
    throw;
  }
  ShowRowsChosen();
  return true;
}

void TCustomADODataSet::ChooseRowsAgain()
{
  RebuildView(true);
  ShowRowsChosen();
}

void TCustomADODataSet::ShowRowsChosen()
{
  if (FRecPos < 0)
    First();
  else
    Resync({});
  DoAfterFilter();
}

bool TCustomADODataSet::HasExtraRecordFilter(const void* Owner) const
{
  return std::any_of(FExtraFilters.begin(), FExtraFilters.end(),
                     [&](const auto& E) { return !Owner || E.first == Owner; });
}

void TCustomADODataSet::SetSort(const String& Value)
{
  // refuse a malformed text or an unknown field before anything changes
  const std::vector<adofilter::TSortKey> Keys = adofilter::ParseSort(Value);
  for (const adofilter::TSortKey& K : Keys)
    if (FStore && ColumnOfName(K.Field) < 0)
      DatabaseError(FmtText(dbconsts::SFieldNotFound, {K.Field}), this);
  FSort = Value;
  if (!Active())
    return;
  CheckBrowseMode();
  // The rows in view stay the same; only their order changes.
  const int CurrentRow = FRecPos >= 0 && FRecPos < int(FView.size()) ? FView[std::size_t(FRecPos)] : -1;
  if (Keys.empty())
    std::sort(FView.begin(), FView.end());
  else
    SortView(Keys);
  for (std::size_t I = 0; I < FView.size(); ++I)
    FViewPos[std::size_t(FView[I])] = int(I);
  FRecPos = CurrentRow >= 0 ? ViewIndexOfRow(CurrentRow) : -1;
  Resync({});
}

void TCustomADODataSet::Requery()
{
  CheckBrowseMode();
  DoBeforeRefresh();
  DisableControls();
  {
    ScopeExit Enable([&] { EnableControls(); });
    Close();
    Open();
  }
  DoAfterRefresh();
}

// What the fetched rows were before a block of changes: the rows added
// after RowCount and the old values of the cells the block wrote.
struct TCustomADODataSet::TChangeUndo {
  int RowCount = 0;
  std::vector<bool> Deleted;
  std::vector<int> View;
  std::vector<int> ViewPos;
  int RecPos = -1;
  struct TCell {
    int Row;
    int Col;
    odbc::TValue Old;
  };
  std::vector<TCell> Cells;
};

// Half a record is no change to keep: it must not be posted by a later move.
void TCustomADODataSet::CancelLeftRecord() noexcept
{
  if (State() != dsEdit && State() != dsInsert)
    return;
  try {
    Cancel();
  } catch (...) {
  }
}

void TCustomADODataSet::ChangeAllOrNone(const std::function<void()>& Changes,
                                        const std::function<qint64()>& MarkOfInsert)
{
  CheckActive();
  // Inserts are held only in a transaction of the block's own (a caller's
  // keeps every record posted before a failure) and while no other block of
  // the connection holds any; none outlives the block: sent at its end,
  // dropped when it fails.
  const bool Holds = MarkOfInsert && FConnection && !FConnection->InTransaction() && !FUndo &&
                     !FConnection->FHeldInserts;
  if (Holds) {
    FBatch = std::make_unique<TInsertBatch>();
    FBatch->MarkOf = MarkOfInsert;
  }
  const ScopeExit EndHolding([&] {
    if (!Holds)
      return;
    FBatch.reset();
    if (FConnection && FConnection->FHeldInserts == this)
      FConnection->FHeldInserts = nullptr;
  });
  const auto Run = [&] {
    try {
      Changes();
      if (Holds)
        SendHeldInserts();
    } catch (...) {
      if (Holds)
        FBatch->Rows.clear();
      throw;
    }
  };
  if (!FConnection || FConnection->InTransaction() || FUndo) {
    // Nothing to undo here: the caller's transaction (or block) takes back
    // what was done.
    try {
      Run();
    } catch (...) {
      CancelLeftRecord();
      throw;
    }
    return;
  }
  if (State() == dsBrowse)
    UpdateCursorPos();
  TChangeUndo Undo{FStore->RowCount(), FDeleted, FView, FViewPos, FRecPos, {}};
  FConnection->BeginTrans();
  FUndo = &Undo;
  try {
    Run();
    FUndo = nullptr;
    FConnection->CommitTrans();
  } catch (...) {
    FUndo = nullptr;
    CancelLeftRecord();
    try {
      FConnection->RollbackTrans();
    } catch (const Exception&) {
      // A lost connection ends the transaction by itself; the failure is the news.
    }
    if (Active() && FStore)
      UndoChanges(Undo);
    throw;
  }
}

void TCustomADODataSet::UndoChanges(TChangeUndo& Undo)
{
  for (auto It = Undo.Cells.rbegin(); It != Undo.Cells.rend(); ++It)
    FStore->SetValue(It->Row, It->Col, It->Old);
  const std::size_t Rows = std::size_t(FStore->RowCount());
  FDeleted = std::move(Undo.Deleted);
  FDeleted.resize(Rows, true);   // added rows are not on the server
  FWritten.resize(Rows, true);
  FView = std::move(Undo.View);
  FViewPos = std::move(Undo.ViewPos);
  FViewPos.resize(Rows, -1);
  FRecPos = Undo.RecPos;
  Resync({});
}

void TCustomADODataSet::InternalRefresh()
{
  Execute();
  FDeleted.assign(std::size_t(FStore->RowCount()), false);
  FWritten.assign(std::size_t(FStore->RowCount()), false);
  FFilter = FFiltered ? MakeFilter(FFilterText) : nullptr;
  RebuildView(false);
  FRecPos = FView.empty() ? -1 : 0;
  RefuseFractionsInIntegerFields();
}

// ---- record buffers and the cursor

TRecordBuffer TCustomADODataSet::AllocRecordBuffer() { return reinterpret_cast<TRecordBuffer>(new TRecBuf()); }

void TCustomADODataSet::FreeRecordBuffer(TRecordBuffer& Buffer)
{
  delete Buf(Buffer);
  Buffer = 0;
}

void TCustomADODataSet::InternalInitRecord(TRecordBuffer Buffer)
{
  TRecBuf& B = *Buf(Buffer);
  B.Row = -1;
  B.HasValues = true;
  B.Values.assign(std::size_t(FStore ? FStore->ColumnCount() : 0), Variant(Null));
  B.Calc.clear();
}

void TCustomADODataSet::ClearCalcFields(TRecordBuffer Buffer)
{
  Buf(Buffer)->Calc.assign(std::size_t(FieldCount()), Variant(Null));
}

TGetResult TCustomADODataSet::GetRecord(TRecordBuffer Buffer, TGetMode GetMode, bool DoCheck)
{
  (void)DoCheck;
  const int Count = int(FView.size());
  switch (GetMode) {
  case gmCurrent:
    if (FRecPos < 0 || FRecPos >= Count)
      return grError;
    break;
  case gmNext:
    if (FRecPos >= Count - 1) {
      FRecPos = Count;
      return grEOF;
    }
    ++FRecPos;
    break;
  case gmPrior:
    if (FRecPos <= 0) {
      FRecPos = -1;
      return grBOF;
    }
    FRecPos = std::min(FRecPos, Count) - 1;
    break;
  }
  TRecBuf& B = *Buf(Buffer);
  B.Row = FView[std::size_t(FRecPos)];
  B.Flag = bfCurrent;
  B.HasValues = false;
  B.Values.clear();
  B.Calc.clear();
  GetCalcFields(Buffer);
  return grOK;
}

void TCustomADODataSet::InternalFirst() { FRecPos = -1; }
void TCustomADODataSet::InternalLast() { FRecPos = int(FView.size()); }

static TBookmark RowBookmark(int Row)
{
  return TBookmark(reinterpret_cast<const char*>(&Row), sizeof Row);
}

static int BookmarkRow(const TBookmark& B)
{
  int Row = -1;
  if (B.size() == sizeof Row)
    std::memcpy(&Row, B.constData(), sizeof Row);
  return Row;
}

TBookmark TCustomADODataSet::GetBookmarkData(TRecordBuffer Buffer) const { return RowBookmark(Buf(Buffer)->Row); }
void TCustomADODataSet::SetBookmarkData(TRecordBuffer Buffer, const TBookmark& Data) { Buf(Buffer)->Row = BookmarkRow(Data); }
TBookmarkFlag TCustomADODataSet::GetBookmarkFlag(TRecordBuffer Buffer) const { return Buf(Buffer)->Flag; }
void TCustomADODataSet::SetBookmarkFlag(TRecordBuffer Buffer, TBookmarkFlag Value) { Buf(Buffer)->Flag = Value; }

void TCustomADODataSet::InternalGotoBookmark(const TBookmark& Bookmark)
{
  const int Pos = ViewIndexOfRow(BookmarkRow(Bookmark));
  if (Pos < 0)
    DatabaseError(QString::fromUtf8(dbconsts::SRecordNotFound), this);
  FRecPos = Pos;
}

void TCustomADODataSet::InternalSetToRecord(TRecordBuffer Buffer)
{
  const int Pos = ViewIndexOfRow(Buf(Buffer)->Row);
  if (Pos >= 0)
    FRecPos = Pos;
}

bool TCustomADODataSet::BookmarkValid(const TBookmark& Bookmark) const
{
  if (!FStore || Bookmark.isEmpty())
    return false;
  return ViewIndexOfRow(BookmarkRow(Bookmark)) >= 0;
}

Integer TCustomADODataSet::CompareBookmarks(const TBookmark& Bookmark1, const TBookmark& Bookmark2) const
{
  if (Bookmark1.isEmpty() || Bookmark2.isEmpty())
    return inherited::CompareBookmarks(Bookmark1, Bookmark2);
  const int R1 = BookmarkRow(Bookmark1), R2 = BookmarkRow(Bookmark2);
  int P1 = ViewIndexOfRow(R1), P2 = ViewIndexOfRow(R2);
  if (P1 < 0 || P2 < 0) {
    P1 = R1;
    P2 = R2;
  }
  return P1 == P2 ? 0 : (P1 < P2 ? -1 : 1);
}

Integer TCustomADODataSet::GetRecordCount() const
{
  CheckActive();
  return Integer(FView.size());
}

Integer TCustomADODataSet::GetRecNo() const
{
  CheckActive();
  const TRecordBuffer B = State() == dsCalcFields ? CalcBuffer() : ActiveBuffer();
  if (!B || IsEmpty() || Buf(B)->Flag != bfCurrent)
    return -1;
  const int Pos = ViewIndexOfRow(Buf(B)->Row);
  return Pos < 0 ? -1 : Pos + 1;
}

std::span<const int> TCustomADODataSet::RowsFromCurrent() const
{
  if (!Active() || State() != dsBrowse || Eof() || IsEmpty())
    return {};
  const Integer RecNo = GetRecNo();
  if (RecNo < 1 || RecNo > Integer(FView.size()))
    return {};
  return std::span<const int>(FView).subspan(std::size_t(RecNo - 1));
}

void TCustomADODataSet::GotoViewIndex(int Index)
{
  const THoldingCall Holding(this);
  DoBeforeScroll();
  FRecPos = Index;
  Resync({rmExact, rmCenter});
  DoAfterScroll();
}

void TCustomADODataSet::SetRecNoValue(Integer Value)
{
  CheckBrowseMode();
  if (Value < 1 || Value > Integer(FView.size()) || Value == GetRecNo())
    return;
  GotoViewIndex(Value - 1);
}

TUpdateStatus TCustomADODataSet::UpdateStatus() const
{
  return State() == dsInsert ? usInserted : usUnmodified;
}

// ---- field data

bool TCustomADODataSet::GetFieldData(TField* Field, Variant& Value) const
{
  const TRecordBuffer Buffer = StateBuffer();
  if (!Buffer || !FStore)
    return false;
  const TRecBuf& B = *Buf(Buffer);
  if (Field->FieldKind() == fkCalculated || Field->FieldKind() == fkLookup) {
    const int I = Field->Index();
    if (I < 0 || I >= int(B.Calc.size()))
      return false;
    Value = B.Calc[std::size_t(I)];
    return !VarIsNull(Value) && !VarIsEmpty(Value);
  }
  const int Col = ColumnOfField(Field);
  if (Col < 0)
    return false;
  const bool AsNumber = FStore->Column(Col).Kind == odbc::TValueKind::Decimal && Field->DataType() != ftFMTBcd;
  if (B.HasValues && State() != dsOldValue) {
    Value = B.Values[std::size_t(Col)];
  } else if (B.Row < 0 || B.Flag != bfCurrent) {
    return false;
  } else if (const TRecBuf::TTextRead* Read = B.TextRead(*FStore, Col)) {
    if (AsNumber && VarIsEmpty(Read->Number))
      B.TextReads[std::size_t(Col)].Number = Variant(Read->Exact.AsString().toDouble());
    Value = AsNumber ? Read->Number : Read->Exact;
    return true;
  } else {
    Value = ExactCellValue(B.Row, Col);
  }
  if (VarIsStr(Value) && AsNumber)
    Value = Variant(Value.AsString().toDouble());
  return !VarIsNull(Value) && !VarIsEmpty(Value);
}

Variant TCustomADODataSet::GetOldFieldValue(TField* Field) const
{
  const TRecordBuffer Buffer = ActiveBuffer();
  const int Col = ColumnOfField(Field);
  if (!Buffer || Col < 0 || Buf(Buffer)->Row < 0 || Buf(Buffer)->Flag != bfCurrent)
    return Null;
  return CellValue(Buf(Buffer)->Row, Col);
}

void TCustomADODataSet::SetFieldData(TField* Field, const Variant& Value)
{
  const TDataSetState WriteState = State();
  if ((WriteState < dsEdit || WriteState > dsNewValue) && WriteState != dsInternalCalc)
    DatabaseError(QString::fromUtf8(dbconsts::SNotEditing), this);
  const TRecordBuffer Buffer = StateBuffer();
  if (!Buffer)
    DatabaseError(QString::fromUtf8(dbconsts::SNotEditing), this);
  TRecBuf& B = *Buf(Buffer);
  if (Field->FieldKind() == fkCalculated || Field->FieldKind() == fkLookup) {
    const int I = Field->Index();
    if (int(B.Calc.size()) < FieldCount())
      B.Calc.resize(std::size_t(FieldCount()), Variant(Null));
    if (I >= 0)
      B.Calc[std::size_t(I)] = Value;
  } else {
    const int Col = ColumnOfField(Field);
    if (Col < 0)
      DatabaseError(FmtText(dbconsts::SFieldNotFound, {Field->DisplayName()}), this);
    if (!B.HasValues) {   // copy on the first write
      B.Values.resize(std::size_t(FStore->ColumnCount()));
      for (int C = 0; C < FStore->ColumnCount(); ++C)
        B.Values[std::size_t(C)] = B.Row >= 0 ? ExactCellValue(B.Row, C) : Variant(Null);
      B.HasValues = true;
    }
    B.Values[std::size_t(Col)] = Value;
  }
  const TDataSetState S = State();
  if (S != dsCalcFields && S != dsFilter && S != dsNewValue)
    DataEvent(deFieldChange, reinterpret_cast<NativeInt>(Field));
}

// ---- editing

bool TCustomADODataSet::GetCanModify() const
{
  return !FReadOnlyCursor && FLockType != ltReadOnly && FStore != nullptr;
}

void TCustomADODataSet::InternalEdit() {}

void TCustomADODataSet::InternalCancel()
{
  if (TRecordBuffer A = ActiveBuffer()) {
    Buf(A)->HasValues = false;
    Buf(A)->Values.clear();
  }
}

static bool SameCell(const Variant& A, const Variant& B)
{
  const bool NA = VarIsNull(A) || VarIsEmpty(A), NB = VarIsNull(B) || VarIsEmpty(B);
  if (NA || NB)
    return NA == NB;
  if (IsNotANumber(A) || IsNotANumber(B))   // NaN is the server's value as it was read
    return IsNotANumber(A) && IsNotANumber(B);
  return VarEquals(A, B);
}

String TCustomADODataSet::WriteColumnName(int Col) const
{
  const String& Base = FStore->Column(Col).BaseColumn;
  return Base.isEmpty() ? FStore->Column(Col).Name : Base;
}

// A column of the table written to: computed columns and columns of other
// tables of a query are left alone.
bool TCustomADODataSet::TableColumn(int Col, const String& Table) const
{
  const String& Base = FStore->Column(Col).BaseTable;
  if (Base.isEmpty())
    return WritesAllColumns();
  return Base.compare(TableNameParts(Table).constLast(), Qt::CaseInsensitive) == 0;
}

std::vector<Variant> TCustomADODataSet::RowAsShown() const
{
  std::vector<Variant> Values;
  if (!Active() || IsEmpty())
    return Values;
  const int Row = Buf(ActiveBuffer())->Row;
  for (int C = 0; C < FStore->ColumnCount(); ++C)
    Values.push_back(ExactCellValue(Row, C));
  return Values;
}

// The row is read again through the statement itself, so that what joins,
// renames or computes a column is compared as the user saw it; the
// statement's columns are named by place, as two of them may share a name.
TRowNow TCustomADODataSet::RowAsShownNow(const String& Table, const std::vector<Variant>& AsShown,
                                         std::vector<Variant>& Now) const
{
  Now.clear();
  if (!Active() || IsEmpty())
    return AsShown.empty() ? TRowNow::AsRead : TRowNow::Changed;
  CheckConnection();
  const int Row = Buf(ActiveBuffer())->Row;
  const int N = FStore->ColumnCount();
  QStringList Names;
  for (int C = 1; C <= N; ++C)
    Names << QStringLiteral("c%1").arg(C);
  QString Statement;
  QStringList ParamNames;
  odbc::SplitParameters(CommandSQL(), Statement, ParamNames);
  Statement = Statement.trimmed();
  while (Statement.endsWith(u';'))
    Statement = Statement.chopped(1).trimmed();
  std::vector<odbc::TParam> Params = FParameters->Bind(ParamNames);
  // A statement that reads the table through a view finds the row by the
  // view's columns named as the table's key, the one each, which its caller
  // took the row's key from.
  std::vector<int> Keys = KeyColumns(Table);
  if (Keys.empty()) {
    for (const String& K : FConnection->PrimaryKeyOf(Table)) {
      std::vector<int> Named;
      for (int C = 0; C < N; ++C)
        if (FStore->Column(C).Name.compare(K, Qt::CaseInsensitive) == 0)
          Named.push_back(C);
      if (Named.size() != 1) {
        Keys.clear();
        break;
      }
      Keys.push_back(Named.front());
    }
  }
  QStringList Where;
  for (int C : Keys) {
    const Variant Old = ExactCellValue(Row, C);
    if (VarIsNull(Old)) {
      Where << Names[C] + QStringLiteral(" is null");
      continue;
    }
    Where << Names[C] + QStringLiteral(" = ?");
    Params.push_back(WriteParam(C, Old));
  }
  if (Where.isEmpty())
    DatabaseError(QStringLiteral("Insufficient key column information for updating or refreshing."), this);
  // A line break ends a comment the statement may close with.
  const String Sql = QStringLiteral("select * from (%1\n) as shown(%2) where %3")
                       .arg(Statement, Names.join(QStringLiteral(", ")), Where.join(QStringLiteral(" and ")));
  const std::unique_ptr<odbc::TRowStore> Rows = FConnection->ExecuteOdbc(Sql, Params);
  const int Found = Rows ? Rows->RowCount() : 0;
  if (Found == 0)
    return AsShown.empty() ? TRowNow::AsRead : TRowNow::Changed;
  // A key the statement reads more than once (a join to several rows): the
  // user's row is one of them.
  for (int R = 0; R < Found; ++R) {
    std::vector<Variant> Values;
    bool Same = AsShown.size() == std::size_t(Rows->ColumnCount());
    for (int C = 0; C < Rows->ColumnCount(); ++C) {
      Values.push_back(FromOdbcValue(Rows->Value(R, C)));
      Same = Same && SameStoredValue(AsShown[std::size_t(C)], Values.back());
    }
    if (R == 0 || Same)
      Now = std::move(Values);
    if (Same)
      return TRowNow::AsRead;
  }
  return TRowNow::Changed;
}

TRowNow TCustomADODataSet::LockRowAsShown(TADOConnection* Db, const String& Table, const String& Where,
                                          const std::vector<odbc::TParam>& Params, const QStringList& Columns,
                                          const std::vector<Variant>& AsRead, std::vector<Variant>& Now,
                                          const std::vector<Variant>& Shown, std::vector<Variant>& ShownNow) const
{
  TRowNow Outcome = LockRowAsRead(Db, Table, Where, Params, Columns, AsRead, Now);
  if (Outcome == TRowNow::Deleted)
    return Outcome;
  if (RowAsShownNow(Table, Shown, ShownNow) != TRowNow::AsRead)
    Outcome = TRowNow::Changed;
  return Outcome;
}

odbc::TParam TCustomADODataSet::WriteParam(int Col, const Variant& Value) const
{
  const odbc::TColumn& C = FStore->Column(Col);
  odbc::TParam P;
  P.DeclaredKind = C.Kind == odbc::TValueKind::Currency ? odbc::TValueKind::Decimal : C.Kind;
  P.Size = int(C.Size);
  P.Value = ToOdbcValue(Value, P.DeclaredKind, P.Size, C.Scale);
  return P;
}

// The row's old values that find it again: the primary key when the result
// holds all of it, else every comparable column of the table.
std::vector<int> TCustomADODataSet::KeyColumns(const String& Table) const
{
  const int N = FStore->ColumnCount();
  const QStringList Keys = FConnection->PrimaryKeyOf(Table);
  std::vector<int> KeyCols;
  for (const String& K : Keys)
    for (int C = 0; C < N; ++C)
      if (TableColumn(C, Table) && WriteColumnName(C).compare(K, Qt::CaseInsensitive) == 0)
        KeyCols.push_back(C);
  if (KeyCols.empty() || KeyCols.size() != std::size_t(Keys.size())) {
    KeyCols.clear();
    for (int C = 0; C < N; ++C)
      if (TableColumn(C, Table) && !FStore->Column(C).Long && FStore->Column(C).Kind != odbc::TValueKind::Double)
        KeyCols.push_back(C);
  }
  return KeyCols;
}

String TCustomADODataSet::WhereOfRow(int Row, const String& Table, std::vector<odbc::TParam>& Params)
{
  const std::vector<int> KeyCols = KeyColumns(Table);
  QStringList Where;
  for (int C : KeyCols) {
    const Variant Old = ExactCellValue(Row, C);
    if (VarIsNull(Old)) {
      Where << QuoteIdent(WriteColumnName(C)) + QStringLiteral(" is null");
      continue;
    }
    Where << QuoteIdent(WriteColumnName(C)) + QStringLiteral(" = ?");
    Params.push_back(WriteParam(C, Old));
  }
  if (Where.isEmpty())
    DatabaseError(QStringLiteral("Insufficient key column information for updating or refreshing."), this);
  return Where.join(QStringLiteral(" and "));
}

String TCustomADODataSet::CheckedUpdateTable() const
{
  const String Table = UpdateTableName();
  if (Table.isEmpty())
    DatabaseError(QStringLiteral("Insufficient base table information for updating or refreshing."), this);
  CheckConnection();
  return Table;
}

// Writes the edited copy of a row back to its table by key.
void TCustomADODataSet::WriteRow(TRecBuf& B, bool Inserting)
{
  const String Table = CheckedUpdateTable();
  const int N = FStore->ColumnCount();
  std::vector<odbc::TParam> Params;
  if (Inserting) {
    QStringList Cols, Marks;
    for (int C = 0; C < N; ++C) {
      const Variant& V = B.Values[std::size_t(C)];
      if (!TableColumn(C, Table) || VarIsNull(V) || VarIsEmpty(V))
        continue;   // the server's default applies
      Cols << QuoteIdent(WriteColumnName(C));
      Marks << QStringLiteral("?");
      Params.push_back(WriteParam(C, V));
    }
    const String Head =
      QStringLiteral("insert into %1 (%2)").arg(QuoteTable(Table), Cols.join(QStringLiteral(", ")));
    const String Values = QLatin1Char('(') + Marks.join(QStringLiteral(", ")) + QLatin1Char(')');
    // Held to be sent with the next rows of the same columns (a block with
    // a mark); otherwise written now.
    const bool Hold = FBatch && !Cols.isEmpty() && FConnection->InTransaction() &&
                      (!FConnection->FHeldInserts || FConnection->FHeldInserts == this);
    std::unique_ptr<odbc::TRowStore> Returned;
    qint64 Mark = 0;
    if (Hold) {
      if (FBatch->Table != Table || FBatch->Head != Head)
        SendHeldInserts();
      FBatch->Table = Table;
      FBatch->Head = Head;
      FBatch->Marks = Values;
      Mark = FBatch->MarkOf();
    } else {
      const String Sql = Cols.isEmpty()
        ? QStringLiteral("insert into %1 default values returning *").arg(QuoteTable(Table))
        : Head + QStringLiteral(" values ") + Values + QStringLiteral(" returning *");
      Returned = FConnection->ExecuteWrite(wkInsert, this, Table, Sql, Sql, Params);
    }
    const int Row = FStore->AppendRow();
    FDeleted.push_back(false);
    FWritten.push_back(true);
    FViewPos.push_back(-1);
    for (int C = 0; C < N; ++C)
      FStore->SetValue(Row, C, ToOdbcValue(B.Values[std::size_t(C)], FStore->Column(C).Kind));
    if (Returned && Returned->RowCount() == 1)
      TakeReturnedRow(Row, Table, Returned.get(), 0);
    // Rows a statement: the server takes at most 65,535 parameters.
    const std::size_t RowsAStatement = std::size_t(std::clamp(30000 / int(std::max<qsizetype>(1, Cols.size())), 1, 1000));
    if (Hold) {
      FBatch->Rows.push_back({Row, std::move(Params), Mark});
      FConnection->FHeldInserts = this;
    }
    // place the new row: before the record it was inserted at, or last
    int Pos = int(FView.size());
    if (B.Flag == bfBOF)
      Pos = 0;
    else if (B.Flag == bfInserted && B.Row >= 0 && ViewIndexOfRow(B.Row) >= 0)
      Pos = ViewIndexOfRow(B.Row);
    FView.insert(FView.begin() + Pos, Row);
    for (std::size_t I = std::size_t(Pos); I < FView.size(); ++I)
      FViewPos[std::size_t(FView[I])] = int(I);
    FRecPos = Pos;
    if (Hold && FBatch->Rows.size() >= RowsAStatement)
      SendHeldInserts();
    return;
  }
  // Update: the changed columns, found by the key (or by every old value).
  QStringList Sets;
  std::vector<int> Changed;
  for (int C = 0; C < N; ++C) {
    if (SameCell(B.Values[std::size_t(C)], ExactCellValue(B.Row, C)))
      continue;
    if (!TableColumn(C, Table))
      DatabaseError(FmtText(dbconsts::SFieldReadOnly, {FStore->Column(C).Name}), this);
    Sets << QuoteIdent(WriteColumnName(C)) + QStringLiteral(" = ?");
    Params.push_back(WriteParam(C, B.Values[std::size_t(C)]));
    Changed.push_back(C);
  }
  if (Changed.empty())
    return;
  WriteOneRow(wkUpdate, Table, B.Row, Changed, Sets.join(QStringLiteral(", ")), std::move(Params));
  if (std::size_t(B.Row) < FWritten.size())
    FWritten[std::size_t(B.Row)] = true;
  for (int C : Changed) {
    if (FUndo)
      FUndo->Cells.push_back({B.Row, C, FStore->Value(B.Row, C)});
    FStore->SetValue(B.Row, C, ToOdbcValue(B.Values[std::size_t(C)], FStore->Column(C).Kind));
  }
}

// What the server gave the row (serial keys, defaults) replaces what was typed.
void TCustomADODataSet::TakeReturnedRow(int Row, const String& Table, const odbc::TRowStore* Returned, int At)
{
  if (!Returned || !FStore || Row >= FStore->RowCount() || At >= Returned->RowCount())
    return;   // the dataset was closed meanwhile
  for (int C = 0; C < FStore->ColumnCount(); ++C) {
    if (!TableColumn(C, Table))
      continue;
    for (int R = 0; R < Returned->ColumnCount(); ++R) {
      if (Returned->Column(R).Name.compare(WriteColumnName(C), Qt::CaseInsensitive) != 0)
        continue;
      odbc::TValue V = Returned->Value(At, R);
      if (!V.IsNull() && V.Kind != FStore->Column(C).Kind)
        V = ToOdbcValue(FromOdbcValue(V), FStore->Column(C).Kind);
      FStore->SetValue(Row, C, V);
    }
  }
}

// The held rows in one statement, each then given what the server gave it.
// Refused as a whole, they are sent again one by one, so that the record
// the server refuses is named by its mark; nothing of the whole was kept.
// So too when the server returned other than one row for each (a trigger
// that stores a row elsewhere returns none): each is then written as a
// single insert is.
void TCustomADODataSet::SendHeldInserts()
{
  if (!FBatch || FBatch->Rows.empty())
    return;
  // Taken out first: the statements below pass the connection's check for
  // held rows.
  std::vector<THeldInsert> Rows = std::move(FBatch->Rows);
  FBatch->Rows.clear();
  const String Table = FBatch->Table;
  QStringList Values;
  std::vector<odbc::TParam> Params;
  for (THeldInsert& R : Rows) {
    Values << FBatch->Marks;
    Params.insert(Params.end(), R.Params.begin(), R.Params.end());
  }
  const String Returning = QStringLiteral(" returning *");
  const String Sql = FBatch->Head + QStringLiteral(" values ") + Values.join(QStringLiteral(", ")) + Returning;
  const auto OneForEach = [&Rows](const odbc::TRowStore* Returned) {
    return Returned && Returned->RowCount() == int(Rows.size());
  };
  std::unique_ptr<odbc::TRowStore> Returned;
  try {
    Returned = FConnection->ExecuteWriteOrUndo(wkInsert, this, Table, Sql, Params, OneForEach);
  } catch (const EConnectionLost&) {
    throw;
  } catch (const EOleException&) {
    // Outside the transaction (it ended meanwhile) nothing is sent alone.
    if (!FConnection->InTransaction())
      throw;
  }
  if (!Returned) {
    const String One = FBatch->Head + QStringLiteral(" values ") + FBatch->Marks + Returning;
    for (THeldInsert& R : Rows) {
      std::unique_ptr<odbc::TRowStore> Back;
      try {
        Back = FConnection->ExecuteWrite(wkInsert, this, Table, One, One, R.Params);
      } catch (const EConnectionLost&) {
        throw;
      } catch (const EOleException& E) {
        throw ERecordRefused(E, R.Mark);
      }
      if (Back && Back->RowCount() == 1)
        TakeReturnedRow(R.Row, Table, Back.get(), 0);
    }
    return;
  }
  // Each row is matched to its own by place.
  for (std::size_t I = 0; I < Rows.size(); ++I)
    TakeReturnedRow(Rows[I].Row, Table, Returned.get(), int(I));
}

// The row is locked and compared with the values read of Compared: only as
// it was read is it written (and then exactly that one row). Another
// user's change is asked about; a row gone is refused. Nothing is written
// otherwise, and the typed values stay in the record.
void TCustomADODataSet::WriteOneRow(TWriteKind Kind, const String& Table, int Row, const std::vector<int>& Compared,
                                    const String& Sets, std::vector<odbc::TParam> Params)
{
  std::vector<odbc::TParam> KeyParams;
  const String Where = WhereOfRow(Row, Table, KeyParams);
  Params.insert(Params.end(), KeyParams.begin(), KeyParams.end());
  const String Sql = Kind == wkDelete
                       ? QStringLiteral("delete from %1 where %2").arg(QuoteTable(Table), Where)
                       : QStringLiteral("update %1 set %2 where %3").arg(QuoteTable(Table), Sets, Where);
  QStringList Columns;
  std::vector<Variant> AsRead;
  for (int C : Compared) {
    Columns << QuoteIdent(WriteColumnName(C));
    AsRead.push_back(ExactCellValue(Row, C));
  }
  const bool Deleting = Kind == wkDelete;
  // Everything the record showed of the row (joined and computed columns
  // included) while it is as the statement read it; a row this dataset
  // wrote holds only what it wrote.
  const TRecordBuffer Active = ActiveBuffer();
  const bool AsShownToo = (std::size_t(Row) >= FWritten.size() || !FWritten[std::size_t(Row)]) && Active &&
                          Buf(Active)->Row == Row;
  std::vector<Variant> Shown = AsShownToo ? RowAsShown() : std::vector<Variant>();
  for (;;) {
    TRowNow Found = TRowNow::AsRead;
    std::vector<Variant> Now, ShownNow;
    FConnection->WriteInTransaction([&] {
      Found = AsShownToo ? LockRowAsShown(FConnection, Table, Where, KeyParams, Columns, AsRead, Now, Shown, ShownNow)
                         : LockRowAsRead(FConnection, Table, Where, KeyParams, Columns, AsRead, Now);
      if (Found != TRowNow::AsRead)
        return;
      std::int64_t Affected = -1;
      FConnection->ExecuteWrite(Kind, this, Table, Sql, Sql, Params, &Affected);
      // The row is locked: any other count is a rule of the server's.
      if (Affected != 1)
        throw EDatabaseError(QStringLiteral("Запись не записана: сервер изменил бы строк: %1, а не одну. "
                                            "Ничего не записано.").arg(Affected));
    });
    if (Found == TRowNow::AsRead)
      return;
    if (Found == TRowNow::Deleted)
      throw ERowDeleted(Deleting);
    const ERowChanged Refusal(Deleting);
    if (!RowChangedQuery())
      throw Refusal;
    if (!RowChangedQuery()(Refusal))
      throw EAbort(Refusal.Message());   // told by the question already
    // Chosen knowingly: over the row as it is now, and only over that.
    AsRead = std::move(Now);
    Shown = std::move(ShownNow);
  }
}

void TCustomADODataSet::InternalPost()
{
  inherited::InternalPost();
  TRecBuf& B = *Buf(ActiveBuffer());
  if (State() == dsEdit) {
    if (B.HasValues)
      WriteRow(B, false);
  } else {
    if (!B.HasValues)
      InternalInitRecord(ActiveBuffer());
    WriteRow(B, true);
  }
  B.HasValues = false;
  B.Values.clear();
}

void TCustomADODataSet::InternalAddRecord(TRecordBuffer Buffer, bool Append)
{
  TRecBuf& B = *Buf(Buffer);
  B.Flag = Append ? bfEOF : bfInserted;
  WriteRow(B, true);
}

void TCustomADODataSet::InternalDelete()
{
  const int Row = Buf(ActiveBuffer())->Row;
  const String Table = CheckedUpdateTable();
  // Deleted only as it was read: every column of the table it holds.
  std::vector<int> Read;
  for (int C = 0; C < FStore->ColumnCount(); ++C)
    if (TableColumn(C, Table))
      Read.push_back(C);
  WriteOneRow(wkDelete, Table, Row, Read, String(), {});
  FDeleted[std::size_t(Row)] = true;
  const int Pos = ViewIndexOfRow(Row);
  if (Pos >= 0) {
    FView.erase(FView.begin() + Pos);
    FViewPos[std::size_t(Row)] = -1;
    for (std::size_t I = std::size_t(Pos); I < FView.size(); ++I)
      FViewPos[std::size_t(FView[I])] = int(I);
    FRecPos = std::min(Pos, int(FView.size()) - 1);
  }
}

// ---- search

bool TCustomADODataSet::RowMatches(int Row, const std::vector<int>& Cols, const Variant& KeyValues,
                                   TLocateOptions Options) const
{
  for (std::size_t I = 0; I < Cols.size(); ++I) {
    const Variant Key = Cols.size() == 1 && !VarIsArray(KeyValues)
                          ? KeyValues
                          : KeyValues.GetElement(VarArrayLowBound(KeyValues, 1) + int(I));
    const int Col = Cols[I];
    const bool KeyNull = VarIsNull(Key) || VarIsEmpty(Key);
    if (FStore->IsNull(Row, Col) || KeyNull) {
      if (!(FStore->IsNull(Row, Col) && KeyNull))
        return false;
      continue;
    }
    const odbc::TValueKind K = FStore->Column(Col).Kind;
    if (K == odbc::TValueKind::AnsiText || K == odbc::TValueKind::WideText || VarIsStr(Key)) {
      const bool Padded = adofilter::IsPaddedColumn(*FStore, Col);
      const QString Cell = K == odbc::TValueKind::AnsiText || K == odbc::TValueKind::WideText
                             ? adofilter::ComparedText(*FStore, Row, Col, Padded).toString()
                             : VarToStr(CellValue(Row, Col));
      if (!LocateTextMatches(Cell, VarToStr(Key), Options, Padded))
        return false;
      continue;
    }
    // A decimal matches by its exact value, not by a double's.
    const Variant Cell =
      K == odbc::TValueKind::Decimal ? adofilter::ExactDecimalValue(FStore->TextAt(Row, Col)) : CellValue(Row, Col);
    if (!VarEquals(Cell, Key))
      return false;
  }
  return true;
}

bool TCustomADODataSet::Locate(const String& KeyFields, const Variant& KeyValues, TLocateOptions Options)
{
  CheckBrowseMode();
  std::vector<int> Cols;
  for (TField* F : GetFieldList(KeyFields)) {
    const int C = ColumnOfField(F);
    if (C < 0)
      return inherited::Locate(KeyFields, KeyValues, Options);
    Cols.push_back(C);
  }
  for (std::size_t I = 0; I < FView.size(); ++I) {
    if (!RowMatches(FView[I], Cols, KeyValues, Options))
      continue;
    GotoViewIndex(int(I));
    return true;
  }
  return false;
}

Variant TCustomADODataSet::Lookup(const String& KeyFields, const Variant& KeyValues, const String& ResultFields)
{
  CheckActive();
  std::vector<int> Cols;
  for (TField* F : GetFieldList(KeyFields)) {
    const int C = ColumnOfField(F);
    if (C < 0)
      return inherited::Lookup(KeyFields, KeyValues, ResultFields);
    Cols.push_back(C);
  }
  const std::vector<TField*> Results = GetFieldList(ResultFields);
  for (int Row : FView) {
    if (!RowMatches(Row, Cols, KeyValues, {}))
      continue;
    std::vector<Variant> Vals;
    for (TField* F : Results) {
      const int C = ColumnOfField(F);
      Vals.push_back(C < 0 ? Variant(Null) : CellValue(Row, C));
    }
    return Vals.size() == 1 ? Vals[0] : VarArrayOf(Vals);
  }
  return Null;
}

