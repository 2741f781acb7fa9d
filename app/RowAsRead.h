// RowAsRead.h: the save of a dialog that changes a row it read earlier:
// written only over what the user saw, never silently over another user's
// change or onto a row another user deleted meanwhile.
#pragma once

#include "platform/rtl/Variants.h"

#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

class TADOCommand;
class TADOConnection;
class TDataSet;
enum class TRowNow;

// One column the dialog writes back, with the value it had when the dialog
// was filled.
struct TColumnAsRead {
  String Column;
  Variant Value;
};
using TRowAsRead = std::vector<TColumnAsRead>;

// The values of the list's current row the dialog was filled from: each
// pair names the table's column and the list's field it was read from
// (nullptr: the field of the same name).
TRowAsRead RowAsRead(TDataSet* List, std::initializer_list<std::pair<const char*, const char*>> ColumnFields);

// Inside the caller's transaction: locks the row Id of Table and compares
// it with AsRead (nothing to compare: only whether it is still there); Now
// gets what the server holds of those columns.
TRowNow LockRowAsShown(TADOConnection* Db, const String& Table, const Variant& Id, const TRowAsRead& AsRead,
                       std::vector<Variant>& Now);

// "Записать" of such a dialog. In one transaction the row Id of Table is
// locked and compared with AsRead; only while it still holds those values
// does UpdateSql run (through Command, DataModule6->cmd_all when none), with
// its ":name" parameters bound to Values. Otherwise nothing is written and
// the user is told in Russian: a row deleted meanwhile is refused; a row
// changed meanwhile is refused unless the user, asked, chooses to write the
// typed values over the other change. Answers whether the row was written;
// false keeps the dialog and what was typed. Errors of the server and a lost
// link go on to the caller as they came.
bool UpdateRowAsRead(const String& Table, const Variant& Id, TRowAsRead AsRead, const String& UpdateSql,
                     std::initializer_list<std::pair<const char*, Variant>> Values, TADOCommand* Command = nullptr);

// "Удалить" of the row Id of a list: Delete runs in one transaction with the
// row of the table DeleteSql names ("delete from T ...") locked first,
// unless another user deleted the row meanwhile: then nothing runs, the user
// is told and the answer is false.
bool DeleteRowAsRead(const String& DeleteSql, const Variant& Id, const std::function<void()>& Delete);

// The message of a write whose row no longer stood as the list showed it
// (its statement names what it expects): nothing was written.
String RowMovedOnText();
void TellRowMovedOn();

// The question of a write whose row another user changed after it was read:
// true writes over it. The program asks it for its datasets too.
bool AskWriteOverChangedRow(bool Deleting);
// The message of a write whose row another user deleted after it was read.
void TellRowDeleted(bool Deleting);
