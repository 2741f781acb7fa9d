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
// What the user saw of a row before changing it: the columns the dialog
// writes back and, when it was picked in a list, everything that list
// showed of it (joined, renamed and computed columns included). The list
// is not owned.
struct TRowAsRead {
  std::vector<TColumnAsRead> Columns;
  TDataSet* List = nullptr;
  Variant ListId;
  std::vector<Variant> Shown;
};

// The values of the list's current row the dialog was filled from: each
// pair names the table's column and the list's field it was read from
// (nullptr: the field of the same name); and the list's row as it shows it.
TRowAsRead RowAsRead(TDataSet* List, std::initializer_list<std::pair<const char*, const char*>> ColumnFields);

// Inside the caller's transaction: locks the row Id of Table and compares
// it with AsRead (nothing to compare: only whether it is still there), and
// the list's row, read again by the list's own statement, with what it
// showed while the list still stands on it; Now gets the row as it is now.
TRowNow LockRowAsShown(TADOConnection* Db, const String& Table, const Variant& Id, const TRowAsRead& AsRead,
                       TRowAsRead& Now);

// Inside the caller's transaction: whether the row Id of Table stands as
// Shown (read by RowAsRead from its list) says; the list is brought back to
// that row first.
bool RowStillAsShown(const String& Table, const Variant& Id, const TRowAsRead& Shown);

// "Записать" of such a dialog. In one transaction the row Id of Table is
// locked and compared with AsRead (what the list showed of it included);
// only while it still holds those values
// does UpdateSql run (through Command, DataModule6->cmd_all when none), with
// its ":name" parameters bound to Values. Otherwise nothing is written and
// the user is told in Russian: a row deleted meanwhile is refused; a row
// changed meanwhile is refused unless the user, asked, chooses to write the
// typed values over the other change. Answers whether the row was written;
// false keeps the dialog and what was typed. Errors of the server and a lost
// link go on to the caller as they came.
bool UpdateRowAsRead(const String& Table, const Variant& Id, TRowAsRead AsRead, const String& UpdateSql,
                     std::initializer_list<std::pair<const char*, Variant>> Values, TADOCommand* Command = nullptr);

// What a list showed of a row's children (a route's operations, a
// request's lines): the rows of Table whose Link is the row's id, as the
// list's field Field read them: the digest of "id:version,..." by id, the
// version being the server's xmin, which every change of a row moves.
struct TChildrenAsRead {
  String Table, Link, Field;
};
// Inside the caller's transaction: locks the children of the row Id and
// answers what the list's field would read of them now.
String LockChildren(TADOConnection* Db, const TChildrenAsRead& Children, const Variant& Id);

// "Удалить" of the current row of List. In one transaction the row of the
// table DeleteSql names ("delete from T ...") is locked, and the list's row
// is read again by the list's own statement and compared with everything
// it showed (columns of joined tables, renamed and computed ones included),
// its Children with what the list read of them; only then does Delete run, answering how many rows
// its statement deleted. A row deleted meanwhile is told and nothing runs;
// a row (or its children) changed meanwhile is asked about, and deleted
// only when the user chooses to, as it is now. A Delete that deletes no
// row (the statement's own condition: a line posted meanwhile) undoes
// everything it did and is told in Russian, once the list is read again:
// NotDeleted, which says why, or NotDeletedText; a text that ends telling
// the outcome ("Ничего не удалено.") is followed by whether the list was
// read again. Answers whether the row was deleted.
bool DeleteRowAsRead(TDataSet* List, const String& DeleteSql, const std::function<Int64()>& Delete,
                     const String& NotDeleted = String(), const std::vector<TChildrenAsRead>& Children = {});
// The message of a delete whose statement found the row outside its
// condition, when the list has no words of its own for why.
String NotDeletedText();

// The message of a write whose row no longer stood as the list showed it
// (its statement names what it expects): nothing was written.
String RowMovedOnText();
void TellRowMovedOn();

// The question of a write whose row another user changed after it was read:
// true writes over it. The program asks it for its datasets too.
bool AskWriteOverChangedRow(bool Deleting);
// The message of a write whose row another user deleted after it was read.
void TellRowDeleted(bool Deleting);
