// RowAsRead.cpp: the save of a dialog over the row as it was read.
#include "app/RowAsRead.h"

#include "app/Unit6.h"
#include "platform/data/ADODB.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Forms.h"

#include <QRegularExpression>

#include <memory>

bool AskWriteOverChangedRow(bool Deleting)
{
  return Application->MessageBox(RowChangedQuestion(Deleting), QStringLiteral("Внимание"),
                                 MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES;
}

void TellRowDeleted(bool Deleting)
{
  Application->MessageBox(RowDeletedText(Deleting), QStringLiteral("Ошибка"), MB_OK | MB_ICONERROR);
}

// A write that found its row not as read: a row gone is told; a row
// changed is asked about. True: write again, over the row as it is now.
static bool WriteOverNow(TRowNow Outcome, bool Deleting)
{
  if (Outcome == TRowNow::Deleted) {
    TellRowDeleted(Deleting);
    return false;
  }
  return AskWriteOverChangedRow(Deleting);
}

String LockChildren(TADOConnection* Db, const TChildrenAsRead& Children, const Variant& Id)
{
  const std::unique_ptr<odbc::TRowStore> Rows =
    Db->ExecuteOdbc(QStringLiteral("select md5(string_agg(c.id || ':' || c.xmin, ',' order by c.id))::varchar(32) "
                                   "from (select id, xmin from %1 where %2 = ? for update) c")
                      .arg(Children.Table, Children.Link),
                    {VariantParam(Id)});
  return Rows && Rows->RowCount() > 0 ? Rows->Value(0, 0).Text : String();
}

String NotDeletedText()
{
  return QStringLiteral("Запись не удалена: пока окно было открыто, другой пользователь изменил её или связанные "
                        "с ней записи так, что удалять её нельзя. Ничего не удалено.");
}

namespace {
// Thrown inside the delete's transaction to undo what it did.
class ENotDeleted : public EAbort {
public:
  ENotDeleted() : EAbort(String()) {}
};
}

bool DeleteRowAsRead(TDataSet* List, const String& DeleteSql, const std::function<Int64()>& Delete,
                     const String& NotDeleted, const std::vector<TChildrenAsRead>& Children)
{
  static const QRegularExpression From(QStringLiteral(R"(delete\s+from\s+([\w."]+))"),
                                       QRegularExpression::CaseInsensitiveOption);
  TADOConnection* Db = DataModule6->ADO_DB;
  const String Table = From.match(DeleteSql).captured(1);
  const Variant Id = List->FieldByName(QStringLiteral("id"))->Value();
  // What the list shows of the row, joined and computed columns included.
  TRowAsRead AsShown = RowAsRead(List, {});
  std::vector<String> Seen;
  for (const TChildrenAsRead& C : Children)
    Seen.push_back(VarToStr(List->FieldByName(C.Field)->Value()));
  while (true) {
    TRowNow Outcome = TRowNow::AsRead;
    TRowAsRead ShownNow;
    std::vector<String> SeenNow;
    try {
      RunInTransaction(
        [&] {
          Outcome = LockRowAsShown(Db, Table, Id, AsShown, ShownNow);
          if (Outcome == TRowNow::Deleted)
            return;
          for (std::size_t I = 0; I < Children.size(); ++I) {
            SeenNow.push_back(LockChildren(Db, Children[I], Id));
            if (SeenNow.back() != Seen[I])
              Outcome = TRowNow::Changed;
          }
          if (Outcome != TRowNow::AsRead)
            return;
          if (Delete() < 1)
            throw ENotDeleted();
        },
        Db);
    } catch (const ENotDeleted&) {
      // The list is read again before the box, and a text that tells the
      // outcome says so only once it was.
      String Text = NotDeleted.isEmpty() ? NotDeletedText() : NotDeleted;
      bool Reread = true;
      try {
        ReopenAtRow(List);
      } catch (const Exception&) {
        Reread = false;
      }
      if (Reread && Text.endsWith(QStringLiteral("Ничего не удалено.")))
        Text += QStringLiteral(" Список прочитан заново.");
      Application->MessageBox(Text, QStringLiteral("Ошибка"), MB_OK | MB_ICONERROR);
      return false;
    }
    if (Outcome == TRowNow::AsRead)
      return true;
    if (!WriteOverNow(Outcome, true))
      return false;
    // Chosen knowingly: the row as it is now, and only as that.
    AsShown = std::move(ShownNow);
    Seen = std::move(SeenNow);
  }
}

String RowMovedOnText()
{
  return QStringLiteral("Пока окно было открыто, другой пользователь изменил или удалил эту запись. "
                        "Ничего не записано; список прочитан заново.");
}

void TellRowMovedOn() { Application->MessageBox(RowMovedOnText(), QStringLiteral("Ошибка"), MB_OK | MB_ICONERROR); }

TRowAsRead RowAsRead(TDataSet* List, std::initializer_list<std::pair<const char*, const char*>> ColumnFields)
{
  TRowAsRead Row;
  for (const auto& [Column, Field] : ColumnFields)
    Row.Columns.push_back(
      {QString::fromLatin1(Column), List->FieldByName(QString::fromLatin1(Field ? Field : Column))->Value()});
  if (auto* Data = dynamic_cast<TCustomADODataSet*>(List)) {
    Row.List = List;
    Row.Shown = Data->RowAsShown();
    if (TField* Id = List->FindField(QStringLiteral("id")))
      Row.ListId = Id->Value();
  }
  return Row;
}

// The list still stands on the row it showed: a list read again and moved
// meanwhile shows the user another row now.
static bool ListStandsOn(const TRowAsRead& AsRead)
{
  if (!AsRead.List || !AsRead.List->Active() || AsRead.List->IsEmpty())
    return false;
  TField* Id = AsRead.List->FindField(QStringLiteral("id"));
  return !Id || SameStoredValue(Id->Value(), AsRead.ListId);
}

TRowNow LockRowAsShown(TADOConnection* Db, const String& Table, const Variant& Id, const TRowAsRead& AsRead,
                       TRowAsRead& Now)
{
  QStringList Columns;
  std::vector<Variant> Read, Values;
  for (const TColumnAsRead& C : AsRead.Columns) {
    Columns << C.Column;
    Read.push_back(C.Value);
  }
  Now = AsRead;
  const String Where = QStringLiteral("id = ?");
  // What the list showed of it too, read again by the list's own statement.
  const TRowNow Outcome =
    ListStandsOn(AsRead)
      ? static_cast<TCustomADODataSet*>(AsRead.List)
          ->LockRowAsShown(Db, Table, Where, {VariantParam(Id)}, Columns, Read, Values, AsRead.Shown, Now.Shown)
      : LockRowAsRead(Db, Table, Where, {VariantParam(Id)}, Columns, Read, Values);
  if (Outcome == TRowNow::Deleted)
    return Outcome;
  for (std::size_t I = 0; I < Now.Columns.size() && I < Values.size(); ++I)
    Now.Columns[I].Value = Values[I];
  return Outcome;
}

bool RowStillAsShown(const String& Table, const Variant& Id, const TRowAsRead& Shown)
{
  if (Shown.List)
    Shown.List->Locate(QStringLiteral("id"), Id, {});
  TRowAsRead Now;
  return LockRowAsShown(DataModule6->ADO_DB, Table, Id, Shown, Now) == TRowNow::AsRead;
}

bool UpdateRowAsRead(const String& Table, const Variant& Id, TRowAsRead AsRead, const String& UpdateSql,
                     std::initializer_list<std::pair<const char*, Variant>> Values, TADOCommand* Command)
{
  if (!Command)
    Command = DataModule6->cmd_all;
  TADOConnection* Db = Command->Connection() ? Command->Connection() : DataModule6->ADO_DB;
  while (true) {
    TRowNow Outcome = TRowNow::AsRead;
    TRowAsRead Now;
    RunInTransaction(
      [&] {
        Outcome = LockRowAsShown(Db, Table, Id, AsRead, Now);
        if (Outcome != TRowNow::AsRead)
          return;
        // The row is locked: anything but one row is a statement whose own
        // condition (a line not yet taken) refused it; nothing is kept.
        if (const Int64 Written = ExecuteCount(Command, UpdateSql, Values); Written != 1)
          throw EDatabaseError(QStringLiteral("Записать не удалось: запись в её нынешнем виде изменять нельзя "
                                              "(изменено строк: %1). Ничего не записано.")
                                 .arg(Written));
      },
      Db);
    if (Outcome == TRowNow::AsRead)
      return true;
    if (!WriteOverNow(Outcome, false))
      return false;
    // Chosen knowingly: over the row as it is now, and only over that.
    AsRead = std::move(Now);
  }
}
