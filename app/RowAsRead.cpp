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

bool DeleteRowAsRead(const String& DeleteSql, const Variant& Id, const std::function<void()>& Delete)
{
  static const QRegularExpression From(QStringLiteral(R"(delete\s+from\s+([\w."]+))"),
                                       QRegularExpression::CaseInsensitiveOption);
  TADOConnection* Db = DataModule6->ADO_DB;
  bool Gone = false;
  RunInTransaction(
    [&] {
      std::vector<Variant> Now;
      Gone = LockRowAsShown(Db, From.match(DeleteSql).captured(1), Id, {}, Now) == TRowNow::Deleted;
      if (!Gone)
        Delete();
    },
    Db);
  if (Gone)
    TellRowDeleted(true);
  return !Gone;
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
    Row.push_back({QString::fromLatin1(Column), List->FieldByName(QString::fromLatin1(Field ? Field : Column))->Value()});
  return Row;
}

TRowNow LockRowAsShown(TADOConnection* Db, const String& Table, const Variant& Id, const TRowAsRead& AsRead,
                       std::vector<Variant>& Now)
{
  QStringList Columns;
  std::vector<Variant> Read;
  for (const TColumnAsRead& C : AsRead) {
    Columns << C.Column;
    Read.push_back(C.Value);
  }
  return LockRowAsRead(Db, Table, QStringLiteral("id = ?"), {VariantParam(Id)}, Columns, Read, Now);
}

bool UpdateRowAsRead(const String& Table, const Variant& Id, TRowAsRead AsRead, const String& UpdateSql,
                     std::initializer_list<std::pair<const char*, Variant>> Values, TADOCommand* Command)
{
  if (!Command)
    Command = DataModule6->cmd_all;
  TADOConnection* Db = Command->Connection() ? Command->Connection() : DataModule6->ADO_DB;
  while (true) {
    TRowNow Outcome = TRowNow::AsRead;
    std::vector<Variant> Now;
    RunInTransaction(
      [&] {
        Outcome = LockRowAsShown(Db, Table, Id, AsRead, Now);
        if (Outcome != TRowNow::AsRead)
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
    if (Outcome == TRowNow::AsRead)
      return true;
    if (Outcome == TRowNow::Deleted) {
      TellRowDeleted(false);
      return false;
    }
    if (!AskWriteOverChangedRow(false))
      return false;
    // Chosen knowingly: over the row as it is now, and only over that.
    for (std::size_t I = 0; I < AsRead.size() && I < Now.size(); ++I)
      AsRead[I].Value = Now[I];
  }
}
