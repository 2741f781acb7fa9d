// RowAsRead.cpp: the save of a dialog over the row as it was read.
#include "app/RowAsRead.h"

#include "app/Unit6.h"
#include "platform/data/ADODB.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Forms.h"

#include <memory>

namespace {

enum class TRowNow { Written, Changed, Deleted };

bool Blank(const Variant& V) { return VarIsNull(V) || VarIsEmpty(V); }

// A flag as the driver may hand it over: a Boolean, "t"/"f", "1"/"0".
bool FlagText(const String& Text, bool& Flag)
{
  const String T = Text.trimmed().toLower();
  if (T == u't' || T == QStringLiteral("true") || T == u'1' || T == QStringLiteral("-1")) {
    Flag = true;
    return true;
  }
  if (T == u'f' || T == QStringLiteral("false") || T == u'0') {
    Flag = false;
    return true;
  }
  return false;
}

bool AsFlag(const Variant& V, bool& Flag)
{
  if (VarType(V) == varBoolean) {
    Flag = V.AsBoolean();
    return true;
  }
  return FlagText(VarToStr(V), Flag);
}

// A number by value; a text counts only when it is a plain number.
bool AsNumber(const Variant& V, double& Number)
{
  if (VarType(V) == varBoolean)
    return false;
  if (VarIsNumeric(V) || VarIsFMTBcd(V)) {
    Number = VarAsType(V, varDouble).AsDouble();
    return true;
  }
  if (!VarIsStr(V))
    return false;
  bool Ok = false;
  Number = VarToStr(V).trimmed().replace(u',', u'.').toDouble(&Ok);
  return Ok;
}

// Compares the row on the server (locked by then) with what was read.
TRowNow CompareLocked(TADOConnection* Db, const String& Table, const Variant& Id, const TRowAsRead& AsRead,
                      TRowAsRead& Now)
{
  QStringList Columns;
  for (const TColumnAsRead& C : AsRead)
    Columns << C.Column;
  auto Query = std::make_unique<TADOQuery>(nullptr);
  Query->SetConnection(Db);
  Query->SQL()->SetText(QStringLiteral("select %1 from %2 where id = :id for update")
                          .arg(Columns.isEmpty() ? QStringLiteral("id") : Columns.join(QStringLiteral(", ")), Table));
  Query->Parameters()->ParamByName(QStringLiteral("id"))->SetValue(Id);
  Query->Open();
  if (Query->IsEmpty())
    return TRowNow::Deleted;
  Now.clear();
  bool Same = true;
  for (std::size_t I = 0; I < AsRead.size(); ++I) {
    const Variant Value = Query->Fields()->Fields(Integer(I))->Value();
    Now.push_back({AsRead[I].Column, Value});
    Same = Same && SameStoredValue(AsRead[I].Value, Value);
  }
  return Same ? TRowNow::Written : TRowNow::Changed;
}

void TellDeleted()
{
  Application->MessageBox(QStringLiteral("Пока окно было открыто, другой пользователь удалил эту запись. "
                                         "Ваши значения не записаны; они остались в окне."),
                          QStringLiteral("Ошибка"), MB_OK | MB_ICONERROR);
}

bool AskOverwrite()
{
  return Application->MessageBox(QStringLiteral("Пока окно было открыто, другой пользователь изменил эту запись. "
                                                "Ваши значения не записаны.\n\n"
                                                "Записать их поверх его изменений?\n"
                                                "«Нет»: ничего не записывать, значения останутся в окне."),
                                 QStringLiteral("Внимание"), MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES;
}

}  // namespace

bool SameStoredValue(const Variant& A, const Variant& B)
{
  if (Blank(A) || Blank(B))
    return Blank(A) && Blank(B);
  if (VarType(A) == varBoolean || VarType(B) == varBoolean) {
    bool FA = false, FB = false;
    return AsFlag(A, FA) && AsFlag(B, FB) && FA == FB;
  }
  double NA = 0, NB = 0;
  if ((VarIsNumeric(A) || VarIsFMTBcd(A) || VarIsNumeric(B) || VarIsFMTBcd(B)) && AsNumber(A, NA) && AsNumber(B, NB))
    return NA == NB;
  return VarToStr(A) == VarToStr(B);
}

TRowAsRead RowAsRead(TDataSet* List, std::initializer_list<std::pair<const char*, const char*>> ColumnFields)
{
  TRowAsRead Row;
  for (const auto& [Column, Field] : ColumnFields)
    Row.push_back({QString::fromLatin1(Column), List->FieldByName(QString::fromLatin1(Field ? Field : Column))->Value()});
  return Row;
}

bool UpdateRowAsRead(const String& Table, const Variant& Id, TRowAsRead AsRead, const String& UpdateSql,
                     std::initializer_list<std::pair<const char*, Variant>> Values, TADOCommand* Command)
{
  if (!Command)
    Command = DataModule6->cmd_all;
  TADOConnection* Db = Command->Connection() ? Command->Connection() : DataModule6->ADO_DB;
  while (true) {
    TRowNow Outcome = TRowNow::Written;
    TRowAsRead Now;
    RunInTransaction(
      [&] {
        Outcome = CompareLocked(Db, Table, Id, AsRead, Now);
        if (Outcome != TRowNow::Written)
          return;
        ExecuteCommand(Command, UpdateSql, Values);
        // The row is locked: anything but one row is a statement whose own
        // condition (a line not yet taken) refused it; nothing is kept.
        if (Command->RowsAffected() != 1)
          throw EDatabaseError(QStringLiteral("Записать не удалось: запись в её нынешнем виде изменять нельзя "
                                              "(изменено строк: %1). Ничего не записано.")
                                 .arg(Command->RowsAffected()));
      },
      Db);
    if (Outcome == TRowNow::Written)
      return true;
    if (Outcome == TRowNow::Deleted) {
      TellDeleted();
      return false;
    }
    if (!AskOverwrite())
      return false;
    // Chosen knowingly: over the row as it is now, and only over that.
    AsRead = std::move(Now);
  }
}
