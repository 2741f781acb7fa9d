// Unit47.h: the issue lines of production requests, as the warehouse sees
// them, and the issue of a request line's material to production, which
// starts the line's route operations and moves it on to production.
#pragma once

#include "app/documents/Unit48.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Forms.h"

class TADOConnection;
class TDBGridEh;
class TDataSource;

class TForm47 : public TForm {
  VELMORA_CLASS(TForm47)
  using inherited = TForm;
public:
  explicit TForm47(TComponent* AOwner);
  ~TForm47() override;

  TDBGridEh* DBGridEh1 = nullptr;
  TPanel* Panel1 = nullptr;
  TButton* Button1 = nullptr;   // "Отгрузить"
  TButton* Button4 = nullptr;   // "Выход"
  TDataSource* DataSource1 = nullptr;

  void FormCreate(TObject* Sender);
  void FormClose(TObject* Sender, TCloseAction& Action);
  void Button1Click(TObject* Sender);
  void DBGridEh1Columns1CellButtons0Click(TObject* Sender, bool& Handled);

protected:
  void Loaded() override;
};

extern TFormObject<TForm47> Form47;

// Issues the request line of issue line IssueLineId on the connection Db,
// as one transaction: the request line is locked and must still be in state
// 1; each operation of its product's route gets a row to work off, every
// issue line of the request line is marked issued, and the request line
// moves to state 2 with the total of its issue lines (material and paint)
// as its material cost. A line issued already (or of nomenclature group 7,
// issued with its line) stops with an empty message; a missing warehouse or
// route stops with its message. Nothing is written unless all of it is.
// Seen, when given, is the issue line as the list showed it: a line another
// user changed meanwhile is not issued.
TDocumentRun IssueToProduction(TADOConnection* Db, Integer IssueLineId, const TRowAsRead& Seen = {});

// The issuing warehouse Warehouse for issue line IssueLineId, as one
// transaction. A line without one takes it when the warehouse's reserve
// covers its quantity. A line reserved in another warehouse moves its
// reserve there when that warehouse's free stock covers it. Otherwise
// "Недостаточно ТМЦ на складе!".
// WasWarehouse, when given, is the warehouse the list showed, and Seen the
// line as the list showed it: another user's change made meanwhile is not
// written over.
TDocumentRun ChooseIssueWarehouse(TADOConnection* Db, Integer IssueLineId, Integer Warehouse,
                                  const Variant& WasWarehouse = Variant(), const TRowAsRead& Seen = {});

void RegisterUnit47Classes();
