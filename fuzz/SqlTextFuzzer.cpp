// SqlTextFuzzer.cpp: the SQL texts the data drivers read: a filter fragment
// and a sort order given for a macro, the macro substitution, the split of
// named parameters, and a memory table's sort order. A fragment the check
// accepts must hold no statement separator, comment or unbalanced
// parenthesis outside its quotes, as a scanner of its own reads it.
#include "gridlib/memtable/DataDriverEh.h"
#include "gridlib/memtable/MemTableEh.h"
#include "platform/data/Odbc.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// True when Text, outside quotes, has only what a WHERE fragment may hold.
bool PlainFragment(const QString& Text)
{
  int Depth = 0;
  for (qsizetype I = 0; I < Text.size(); ++I) {
    const QChar C = Text[I];
    if (C == u'\'' || C == u'"') {
      const qsizetype End = Text.indexOf(C, I + 1);
      if (End < 0)
        return false;
      I = End;   // a doubled quote opens the next quoted run at once
      continue;
    }
    const QChar Next = I + 1 < Text.size() ? Text[I + 1] : QChar();
    if (C == u';' || C == u'\\' || (C == u'-' && Next == u'-') || (C == u'/' && Next == u'*'))
      return false;
    if (C == u'(')
      ++Depth;
    if (C == u')' && --Depth < 0)
      return false;
  }
  return Depth == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
  const QString Text = QString::fromUtf8(reinterpret_cast<const char*>(Data), qsizetype(Size));
  bool Accepted = true;
  try {
    CheckSQLFragmentEh(Text, QStringLiteral("Filter"));
  } catch (const Exception&) {
    Accepted = false;
  }
  if (Accepted && !PlainFragment(Text))
    std::abort();   // a fragment that could end or change the statement got through
  try {
    CheckSQLOrderByEh(Text);
    if (!PlainFragment(Text))
      std::abort();
  } catch (const Exception&) {
  }

  const QString Sql = TMacroVarsEh::SubstituteMacro(
    QStringLiteral("select * from t where %Filter% and a = :a order by 1"), QStringLiteral("%Filter%"), Text);
  if (!Sql.contains(Text))
    std::abort();
  QString OdbcSql;
  QStringList Names;
  odbc::SplitParameters(Sql, OdbcSql, Names);
  if (OdbcSql.count(QLatin1Char('?')) < Names.size())
    std::abort();   // each named parameter becomes one marker

  static TMemTableEh* Table = [] {
    auto* T = new TMemTableEh(nullptr);
    T->FieldDefs()->Add(QStringLiteral("id"), ftInteger);
    T->FieldDefs()->Add(QStringLiteral("name"), ftWideString, 20);
    T->FieldDefs()->Add(QStringLiteral("price"), ftFloat);
    T->CreateDataSet();
    for (int I = 0; I < 3; ++I) {
      T->Append();
      T->FieldByName(QStringLiteral("id"))->SetAsInteger(3 - I);
      T->FieldByName(QStringLiteral("name"))->SetAsString(QStringLiteral("ё%1").arg(I));
      T->Post();
    }
    return T;
  }();
  try {
    Table->SetSortOrder(Text);
  } catch (const Exception&) {
  }
  try {
    Table->SetSortOrder(String());
  } catch (const Exception&) {
    std::abort();
  }
  return 0;
}
