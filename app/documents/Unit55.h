// Unit55.h: production's side of the requests: every request line with its
// progress, needs and stock; a double click reserves a line, and, opened
// from the shift log, "Очистить работы" takes back the work booked on it.
#pragma once

#include "app/RowAsRead.h"
#include "app/documents/Unit48.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Forms.h"

#include <optional>

class TDBGridEh;
class TDataSource;
class TADOQuery;

class TForm55 : public TForm {
  VELMORA_CLASS(TForm55)
  using inherited = TForm;
public:
  explicit TForm55(TComponent* AOwner);
  ~TForm55() override;

  TDBGridEh* DBGridEh1 = nullptr;
  TPanel* Panel1 = nullptr;
  TCheckBox* CheckBox1 = nullptr;   // "Все"
  TButton* Button1 = nullptr;       // "Очистить работы", shown by the shift log
  TButton* Button2 = nullptr;       // "На склад", never shown
  TButton* Button4 = nullptr;       // "Выход"
  TDataSource* DataSource1 = nullptr;
  TADOQuery* app_spec = nullptr;

  void FormCreate(TObject* Sender);
  void FormActivate(TObject* Sender);
  void CheckBox1Click(TObject* Sender);
  void DBGridEh1DblClick(TObject* Sender);
  void Button1Click(TObject* Sender);

protected:
  void Loaded() override;
};

extern TFormObject<TForm55> Form55;

// Takes back the work booked on request line LineId, as one transaction:
// the line goes back to state 2 with nothing done, its route operations to
// not done, the material and paint its shift records used return to the
// warehouse rows they were issued from (count and reserve), the records'
// hours leave the time sheet and the records are deleted. A line whose
// products the warehouse has received is refused. Seen, when given, is the
// line as the list showed it when the clear was confirmed, and SeenWork
// what the list read of the line's shift records (LineWork): a line
// changed or deleted since, or a record added, changed or removed since,
// is refused, nothing cleared.
TDocumentRun ClearLineWork(TADOConnection* Db, Integer LineId, const TRowAsRead& Seen = {},
                           const std::optional<String>& SeenWork = std::nullopt);
// The shift records of a request line, as the list's field seen_work reads
// them.
extern const TChildrenAsRead LineWork;

void RegisterUnit55Classes();
