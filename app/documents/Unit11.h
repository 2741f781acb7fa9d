// Unit11.h: the shift-record editor: which worker did the next operation of
// which production request line, how many pieces, defects and hours, on which
// date and shift; the record's crew; and the save that keeps the production
// books in step (time sheet, done counters, blank and paint off the stock).
#pragma once

#include "app/RowAsRead.h"
#include "app/documents/Unit48.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Forms.h"
#include "platform/gui/StdCtrls.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/SysUtils.h"

#include <vector>

class TADOCommand;
class TADOConnection;
class TADOQuery;
class TDBGrid;
class TDBLookupComboBox;
class TDBText;
class TDataSource;
class TDateTimePicker;

class TForm11 : public TForm {
  VELMORA_CLASS(TForm11)
  using inherited = TForm;
public:
  explicit TForm11(TComponent* AOwner);
  ~TForm11() override;

  Integer RecordId = 0;        // accounts_dep.smena.id; 0 until a new record is saved
  Integer WorkerId = 0;        // w_id
  Integer SavedWorkerId = 0;   // the worker of the record saved since an add began
  Integer CrewPersonId = 0;    // the last person picked for the crew
  Integer ItemId = 0;          // i_id
  Integer OperationId = 0;     // o_id
  Integer RequestId = 0;       // id_doc
  Integer RequestLineId = 0;   // id_doc_item
  Integer BlankItemId = 0;     // the route's input material, set by the save
  double BasePrice = 0;        // "Цена база"
  double Price = 0;            // "Цена итог"
  double QuantityLimit = 0;    // the most pieces the save takes

  TGroupBox* GroupBox1 = nullptr;   // "Закрыто мастером"
  TLabel* Label13 = nullptr;        // "Продукция"
  TDBLookupComboBox* LCB_id_doc = nullptr;
  TLabel* Label14 = nullptr;        // "Строка"
  TDBLookupComboBox* LCB_id_doc_item = nullptr;
  TEdit* Edit1 = nullptr;           // "ФИО"
  TButton* Button3 = nullptr;       // "..."
  TDBText* DBText1 = nullptr;       // the operation
  TEdit* Edit3 = nullptr;           // "Кол-во"
  TEdit* Edit4 = nullptr;           // "Брак"
  TEdit* Edit6 = nullptr;           // "Время"
  TDateTimePicker* DTimeP = nullptr;   // "Дата"
  TEdit* Edit7 = nullptr;           // "Цена база"
  TEdit* Edit8 = nullptr;           // "Цена итог"
  TEdit* Edit5 = nullptr;           // "Сумма"
  TButton* Button1 = nullptr;       // "Запись"
  TButton* Button5 = nullptr;       // never shown
  TLabel* Label10 = nullptr;        // the record's id
  TDBGrid* DBGrid2 = nullptr;       // "Бригада"
  TButton* Button7 = nullptr;       // "Добавить"
  TButton* Button8 = nullptr;       // "Удалить"
  TButton* Button9 = nullptr;       // "Сохранить"
  TButton* Button2 = nullptr;       // "Выход"
  TADOQuery* app_spec = nullptr;
  TADOQuery* app_doc_by_gds = nullptr;
  TADOQuery* tp_operation = nullptr;
  TADOQuery* v_mnf_requisition = nullptr;
  TADOQuery* v_mnf_requisition_item = nullptr;
  TADOQuery* fio_smena_gds = nullptr;
  TADOQuery* smena_gds_use = nullptr;
  TADOQuery* ins_person = nullptr;
  TADOQuery* save_all = nullptr;
  TADOCommand* SmenaIU = nullptr;
  TDataSource* DataSource1 = nullptr;
  TDataSource* DataSource2 = nullptr;
  TDataSource* DataSource3 = nullptr;
  TDataSource* DataSource4 = nullptr;
  TDataSource* DataSource5 = nullptr;
  TDataSource* DataSource8 = nullptr;

  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  void FormClose(TObject* Sender, TCloseAction& Action);
  void FormMouseWheelDown(TObject* Sender, TShiftState Shift, TPoint MousePos, bool& Handled);
  void FormMouseWheelUp(TObject* Sender, TShiftState Shift, TPoint MousePos, bool& Handled);
  void Edit3KeyPress(TObject* Sender, QChar& Key);
  void Edit3Exit(TObject* Sender);
  void Edit4Exit(TObject* Sender);
  void Edit6Exit(TObject* Sender);
  void LCB_id_docCloseUp(TObject* Sender);
  void LCB_id_doc_itemCloseUp(TObject* Sender);
  void Button3Click(TObject* Sender);
  void Button1Click(TObject* Sender);
  void Button7Click(TObject* Sender);
  void Button8Click(TObject* Sender);
  void Button9Click(TObject* Sender);
  void Button2Click(TObject* Sender);
  void RG1Click(TObject* Sender);

  // What the shift log does before it shows the editor: a new record for
  // the date Day, or the current record of the shift list Shift.
  void PrepareAdd(TDateTime Day);
  void PrepareEdit(TDataSet* Shift);

protected:
  void Loaded() override;

private:
  bool CheckedInput(Currency& Quantity, Integer& Defects, Integer& Hours);
  void SaveNew(const Currency& Quantity, Integer Defects, Integer Hours);
  void SaveChange(Integer Hours);
  void ShowSaveStop(const TDocumentRun& Run);
  void SetCrewEntry(bool On);
  void DropUnsavedCrew();
  void ShowSum(const Currency& Quantity);
  // Crew rows added since the record was saved and not yet shared out by
  // "Сохранить": the only ones "Выход" takes back.
  std::vector<Integer> FUnsavedCrew;
  // The worker and hours of the record as the list showed them when the
  // change began: a change saves only over those.
  Integer FReadWorkerId = 0;
  Integer FReadHours = 0;
  TRowAsRead FReadShown;
};

extern TFormObject<TForm11> Form11;

// One shift record as the save writes it.
struct TShiftRecord {
  Integer RecordId = 0;          // 0: a new record; set by the save
  Integer WorkerId = 0;
  Integer ItemId = 0;
  Integer RequestId = 0;
  Integer RequestLineId = 0;
  Integer RouteOperationId = 0;  // the tp_operation row the record works off
  Currency Price;
  Currency Quantity;
  Integer Defects = 0;
  Integer Hours = 0;
  TDateTime Day;
  Integer ShiftNo = 1;
  Integer BlankItemId = 0;       // set by the save of a new record
  // A change: the worker and hours the editor read, which the record must
  // still hold (another user's change is not written over); off when unread.
  bool CheckRead = false;
  Integer ReadWorkerId = 0;
  Integer ReadHours = 0;
  // With CheckRead: the record as the shift list showed it, when it was
  // picked there.
  TRowAsRead Shown;
};

// Saves a new record (RecordId 0) on the connection Db as one transaction: the
// line must still be in production with Quantity pieces left, and the operation
// must still be its next open one; the record is written, the worker's day
// recounted in the time sheet, the pieces counted into the line and the
// operation (the line moves on to its next operation, or to state 3 after its
// last), the blank taken off with the first operation and the paint with
// painting, each from the warehouse row the line's issue names, and the record
// keeps how much it took. A record that exists gets its worker and hours
// changed, and the day recounted for the worker it had and the one it has.
// Nothing is written unless all of it is.
TDocumentRun SaveShiftRecord(TADOConnection* Db, TShiftRecord& Record);

// Shares record RecordId among its crew (accounts_dep.person_temp) on the
// connection Db as one transaction; a member whose day, every shift and
// record counted, would pass 24 hours with the share is named in the
// refusal and nothing is shared.
TDocumentRun ShareAmongCrew(TADOConnection* Db, Integer RecordId);

// Brings the time-sheet day of Worker in Shift on Day to the sum of the
// hours of that worker's shift records of that day and shift.
void RecountTimeSheetDay(TDocumentStatements& S, Integer Worker, Integer Shift, TDateTime Day);

void RegisterUnit11Classes();
