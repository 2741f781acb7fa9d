// Unit11.cpp: the shift-record editor, its crew and the save of a record.
#include "app/documents/Unit11.h"

#include "app/Project1.h"
#include "app/RowAsRead.h"
#include "app/Unit5.h"
#include "app/Unit6.h"
#include "app/documents/Unit45.h"
#include "platform/data/ADODB.h"
#include "platform/data/DB.h"
#include "platform/data/DBCtrls.h"
#include "platform/data/DBGrids.h"
#include "platform/gui/ComCtrls.h"
#include "platform/gui/Dialogs.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Math.h"
#include "platform/rtl/ScopeExit.h"

#include <algorithm>
#include <utility>
#include <vector>

// Enters and changes work records in accounts_dep.smena and shares a saved one among a crew.
// PrepareAdd or PrepareEdit first puts the form in Tag 1 or 2. Button1Click then checks the input
// and goes through SaveNew or SaveChange to SaveShiftRecord, which runs the statements through
// RunDocumentAction. A new record, once saved, switches the form to crew entry: members are added
// to and removed from accounts_dep.person_temp, and Button9Click shares the record out. Rows added
// but not shared are deleted when the form closes.
TFormObject<TForm11> Form11("Form11");

TForm11::TForm11(TComponent* AOwner) : TForm(AOwner) {}

TForm11::~TForm11()
{
  if (Form11 == this)
    Form11 = nullptr;
}

void TForm11::Loaded()
{
  inherited::Loaded();
  // The arguments alternate between a pointer and its component name, so each pair must be kept
  // together when the list is edited.
  BindOwned(this, GroupBox1, "GroupBox1", Label13, "Label13", LCB_id_doc, "LCB_id_doc", Label14, "Label14",
            LCB_id_doc_item, "LCB_id_doc_item", Edit1, "Edit1", Button3, "Button3", DBText1, "DBText1", Edit3,
            "Edit3", Edit4, "Edit4", Edit6, "Edit6", DTimeP, "DTimeP", Edit7, "Edit7", Edit8, "Edit8", Edit5, "Edit5");
  BindOwned(this, Button1, "Button1", Button5, "Button5", Label10, "Label10", DBGrid2, "DBGrid2", Button7, "Button7",
            Button8, "Button8", Button9, "Button9", Button2, "Button2");
  BindOwned(this, app_spec, "app_spec", app_doc_by_gds, "app_doc_by_gds", tp_operation, "tp_operation",
            v_mnf_requisition, "v_mnf_requisition", v_mnf_requisition_item, "v_mnf_requisition_item", fio_smena_gds,
            "fio_smena_gds", smena_gds_use, "smena_gds_use", ins_person, "ins_person", save_all, "save_all", SmenaIU,
            "SmenaIU");
  BindOwned(this, DataSource1, "DataSource1", DataSource2, "DataSource2", DataSource3, "DataSource3", DataSource4,
            "DataSource4", DataSource5, "DataSource5", DataSource8, "DataSource8");
}

void TForm11::FormCreate(TObject*)
{
  CommonFormSetup(this);
  SetPosition(poDesktopCenter);
}

// Once per showing: the worker list closing reactivates the editor, and a
// worker picked there must stay picked.
void TForm11::FormShow(TObject*)
{
  FUnsavedCrew.clear();
  // For a change, PrepareEdit has already loaded WorkerId and ItemId. Zeroing them here would make
  // CheckedInput refuse the save for want of a worker.
  if (Tag() == 2)
    return;
  CrewPersonId = 0;
  ItemId = 0;
  WorkerId = 0;
  SavedWorkerId = 0;
}

void TForm11::FormClose(TObject*, TCloseAction&)
{
  // Runs while RecordId still names the record, as the deletes use it. The lines after it undo
  // what SetCrewEntry(true) disabled, so the next showing starts with the input enabled.
  DropUnsavedCrew();
  GroupBox1->SetEnabled(true);
  Button1->SetEnabled(true);
  fio_smena_gds->Close();
  tp_operation->Close();
  // The crew query is not left on the last record's id.
  fio_smena_gds->Parameters()->ParamByName(QStringLiteral("s_id"))->SetValue(-1);
}

void TForm11::FormMouseWheelDown(TObject*, TShiftState, TPoint, bool&)
{
  WheelToFocusedBox({LCB_id_doc, LCB_id_doc_item}, VK_DOWN);
}

void TForm11::FormMouseWheelUp(TObject*, TShiftState, TPoint, bool&)
{
  WheelToFocusedBox({LCB_id_doc, LCB_id_doc_item}, VK_UP);
}

void TForm11::Edit3KeyPress(TObject*, QChar& Key) { NumberBoxKeyPress(Key); }

// Turns a blank box, or one with only spaces, into "0"; other text is left as it is, number or
// not.
static void ZeroWhenEmpty(TEdit* Box)
{
  if (Trim(Box->Text()).isEmpty())
    Box->SetText(QStringLiteral("0"));
}

// Display only: SaveNew sends the price and the quantity but not this sum. With a quantity of 3
// and a price of 12.34567 the product 37.03701 is shown rounded to four places, as 37.037.
void TForm11::ShowSum(const Currency& Quantity)
{
  Edit5->SetText(FloatToStr(RoundTo(Quantity.ToDouble() * Price, -4)));
}

// The route's piece price; an edited record keeps the price it was saved
// with, as its route row is not loaded.
void TForm11::Edit3Exit(TObject*)
{
  // Besides leaving the box, CheckedInput calls this before a save, so the price and the sum are
  // fresh then too.
  ZeroWhenEmpty(Edit6);
  ZeroWhenEmpty(Edit3);
  if (Tag() != 2) {
    // Active is tested before IsEmpty, and the price is read only when there is a row. Without an
    // operation both prices become 0.
    const bool HasOperation = tp_operation->Active() && !tp_operation->IsEmpty();
    BasePrice = HasOperation ? tp_operation->FieldByName(QStringLiteral("price"))->AsFloat() : 0.0;
    Price = BasePrice;
  }
  Edit8->SetText(FloatToStr(Price));
  Edit7->SetText(FloatToStr(BasePrice));
  Currency Quantity;
  // Text that is not a number leaves the former sum on display.
  if (TypedDecimal(Trim(Edit3->Text()), Quantity))
    ShowSum(Quantity);
}

void TForm11::Edit4Exit(TObject*) { ZeroWhenEmpty(Edit4); }

void TForm11::Edit6Exit(TObject*) { ZeroWhenEmpty(Edit6); }

// The key the box shows, as the current row of its list.
static bool GoToChosen(TDBLookupComboBox* Box, TDataSet* List, const char* KeyField)
{
  // Returns false when the list is closed, no key is chosen or the key is not found. Only on true
  // may the caller read the list's fields as those of the chosen row.
  const Variant Key = Box->KeyValue();
  if (!List->Active() || VarIsNull(Key) || VarIsEmpty(Key))
    return false;
  return List->Locate(QString::fromLatin1(KeyField), Key, {});
}

void TForm11::LCB_id_docCloseUp(TObject*)
{
  // When a record is being changed the boxes show other lists, which PrepareEdit attached, so the
  // choice is ignored.
  if (Tag() == 2 || !GoToChosen(LCB_id_doc, app_spec, "id_ii"))
    return;
  app_doc_by_gds->Close();
  ItemId = app_spec->FieldByName(QStringLiteral("id_ii"))->AsInteger();
  app_doc_by_gds->Parameters()->ParamByName(QStringLiteral("id_ii"))->SetValue(ItemId);
  // The operations belong to the line chosen before. With the query closed, SaveNew refuses until
  // a line of the new product is chosen.
  tp_operation->Close();
  app_doc_by_gds->Open();
  LCB_id_doc_item->SetKeyValue(0);
}

// Every record takes the line's next open operation: the first of the
// route, in its order, with work left.
void TForm11::LCB_id_doc_itemCloseUp(TObject*)
{
  if (Tag() == 2)
    return;
  // The found row alone is not enough: the box must also show text.
  if (GoToChosen(LCB_id_doc_item, app_doc_by_gds, "id_app_spec") && !LCB_id_doc_item->DisplayText().isEmpty()) {
    Edit1->SetEnabled(true);
    Button3->SetEnabled(true);
    auto Field = [&](const char* Name) { return app_doc_by_gds->FieldByName(QString::fromLatin1(Name)); };
    ItemId = Field("id_ii")->AsInteger();
    // What the line offers is both the suggested quantity and the upper limit that CheckedInput
    // applies: a cnt_done of 40 fills in 40 and refuses anything above it.
    QuantityLimit = Field("cnt_done")->AsFloat();
    Edit3->SetText(FloatToStr(QuantityLimit));
    RequestId = Field("id_app_doc")->AsInteger();
    RequestLineId = Field("id_app_spec")->AsInteger();
    tp_operation->Close();
    tp_operation->Parameters()->ParamByName(QStringLiteral("app_spec_id"))->SetValue(RequestLineId);
    tp_operation->Open();
    tp_operation->First();
    // A route with no rows gives operation 0, and SaveNew then refuses because the query is empty.
    OperationId = tp_operation->IsEmpty() ? 0 : tp_operation->FieldByName(QStringLiteral("operation_id"))->AsInteger();
  }
  // Reached whether or not a line was found, so choosing a line always drops the worker. The line
  // has to be chosen first and the worker after it.
  Edit1->Clear();
  CrewPersonId = 0;
  WorkerId = 0;
}

void TForm11::Button3Click(TObject*)
{
  if (!Button3->Enabled())
    return;
  // Nothing is returned here: the picked worker arrives through the properties registered in
  // RegisterUnit11Classes.
  ShowBookToPick("Form5", 11, DataModule6->workers);
}

// PrepareAdd calls this to read both lists again and to point DataSource3 and DataSource4 back at
// them, since PrepareEdit attaches these two to the queries for a saved record.
void TForm11::RG1Click(TObject*)
{
  app_spec->Close();
  app_spec->Open();
  app_doc_by_gds->Close();
  app_doc_by_gds->Open();
  Label13->SetCaption(QStringLiteral("Продукция"));
  DataSource3->SetDataSet(app_spec);
  DataSource4->SetDataSet(app_doc_by_gds);
}

// The form is in one of two states, either record input with its save button or the crew grid with
// its buttons. Turning crew entry on disables the save button, so the saved record is not
// submitted again.
void TForm11::SetCrewEntry(bool On)
{
  GroupBox1->SetEnabled(!On);
  Button1->SetEnabled(!On);
  DBGrid2->SetEnabled(On);
  Button7->SetEnabled(On);
  Button8->SetEnabled(On);
  Button9->SetEnabled(On);
}

// Call it before showing the form for a new record. Tag 1 together with RecordId 0 is what makes
// Button1Click insert.
void TForm11::PrepareAdd(TDateTime Day)
{
  DTimeP->SetDateTime(Day);
  for (TEdit* Box : {Edit1, Edit3, Edit5, Edit7, Edit8})
    Box->Clear();
  Edit4->SetText(QStringLiteral("0"));
  Edit6->SetText(QStringLiteral("0"));
  SetCaption(QStringLiteral("Заведение новой позиции (11)"));
  SetTag(1);
  app_spec->Close();
  app_spec->Open();
  app_doc_by_gds->Close();
  // Until a product is chosen the lines are asked for with product 0; LCB_id_docCloseUp puts the
  // real key in.
  app_doc_by_gds->Parameters()->ParamByName(QStringLiteral("id_ii"))->SetValue(0);
  app_doc_by_gds->Open();
  LCB_id_doc->SetListSource(DataSource3);
  LCB_id_doc_item->SetListSource(DataSource4);
  LCB_id_doc->SetKeyValue(0);
  LCB_id_doc_item->SetKeyValue(0);
  SetCrewEntry(false);
  Label10->SetCaption(String());
  LCB_id_doc->SetEnabled(true);
  LCB_id_doc_item->SetEnabled(true);
  RecordId = 0;
  Price = BasePrice = QuantityLimit = 0;
  RG1Click(this);
}

// Reads everything from the current row of Shift, so the list must stand on the record to change.
void TForm11::PrepareEdit(TDataSet* Shift)
{
  auto Field = [&](const char* Name) { return Shift->FieldByName(QString::fromLatin1(Name)); };
  SetCaption(QStringLiteral("Изменение данных о позиции (11)"));
  SetTag(2);
  // The price comes from the record itself. Edit3Exit leaves it alone while Tag is 2, and both
  // price fields start equal.
  Price = Field("cena")->AsFloat();
  BasePrice = Price;
  RecordId = Field("id")->AsInteger();
  Edit8->SetText(FloatToStr(RoundTo(Price, -4)));
  DTimeP->SetDateTime(Field("data")->AsDateTime());
  Edit1->SetText(Trim(Field("fio")->AsString()));
  Edit3->SetText(Trim(Field("kol_vo")->AsString()));
  Edit4->SetText(Trim(Field("brak")->AsString()));
  WorkerId = Field("w_id")->AsInteger();
  ItemId = Field("i_id")->AsInteger();
  OperationId = Field("o_id")->AsInteger();
  Edit6->SetText(Trim(Field("time")->AsString()));
  // WorkerId will change when another worker is picked, so the values as read are kept apart.
  // SaveChange sends them so that a change by another user can be noticed.
  FReadWorkerId = WorkerId;
  FReadHours = Field("time")->AsInteger();
  FReadShown = RowAsRead(Shift, {});

  DataSource3->SetDataSet(v_mnf_requisition);
  DataSource4->SetDataSet(v_mnf_requisition_item);
  v_mnf_requisition->Close();
  v_mnf_requisition_item->Close();
  // The boxes move to lists selected by the record's id, each placed on its first row, in place of
  // the lists of open products and lines.
  LCB_id_doc->SetListSource(DataSource1);
  LCB_id_doc_item->SetListSource(DataSource5);
  v_mnf_requisition->Parameters()->ParamByName(QStringLiteral("s_id"))->SetValue(RecordId);
  v_mnf_requisition->Open();
  v_mnf_requisition->First();
  LCB_id_doc->SetKeyValue(v_mnf_requisition->FieldByName(QStringLiteral("id_ii"))->Value());
  v_mnf_requisition_item->Parameters()->ParamByName(QStringLiteral("s_id"))->SetValue(RecordId);
  v_mnf_requisition_item->Open();
  v_mnf_requisition_item->First();
  LCB_id_doc_item->SetKeyValue(v_mnf_requisition_item->FieldByName(QStringLiteral("id_app_spec"))->Value());
  // Here the limit is the quantity the requisition needs, where a new record takes the line's
  // cnt_done.
  QuantityLimit = v_mnf_requisition->FieldByName(QStringLiteral("f_qty_need"))->AsFloat();

  // Form45 may not exist; DBText1 then keeps the source it has.
  if (auto* Source = Form45 ? Form45->DBGrid2->DataSource() : nullptr)
    DBText1->SetDataSource(Source);
  Button3->SetEnabled(true);
  Button1->SetEnabled(true);
  Button7->SetEnabled(false);
  Button8->SetEnabled(false);
  Button9->SetEnabled(false);
  GroupBox1->SetEnabled(true);
  Edit1->SetEnabled(true);
  Edit4->SetEnabled(true);
  Edit6->SetEnabled(true);
  // The product, the line and the quantity are fixed once the record exists, so these three are
  // shown but can't be edited.
  Edit3->SetEnabled(false);
  LCB_id_doc->SetEnabled(false);
  LCB_id_doc_item->SetEnabled(false);
  Currency Quantity;
  if (TypedDecimal(Edit3->Text(), Quantity))
    ShowSum(Quantity);
  Label10->SetCaption(IntToStr(RecordId));
  // The crew list stays closed for a change, and Button8Click does nothing while it is.
  fio_smena_gds->Close();
}

// ---------------------------------------------------------------------------
// The save

static const char* const AllFields = "Все поля должны быть заполнены!";
// These texts serve both the checks in the dialog and the refusals of the server step, so the user
// reads the same words whichever one stops the save.
static const char* const TooMany = "Количество изделий не может быть больше требуемого!";
static const char* const DefectsAboveQuantity = "В поле \"Брак\" не может быть больше, чем в поле \"Кол-во\"!";
static const char* const DayTooLong = "В поле \"Время\" не может быть больше 24 часов за день!";
// A day has no more hours, whatever shifts and records fill it.
static constexpr Integer HoursInDay = 24;

static void ShowSaveError(const char* Text)
{
  Application->MessageBox(QString::fromUtf8(Text), QStringLiteral("Ошибка"), MB_OK | MB_ICONERROR);
}

// Returns true only when every check passes; on false the user has been told and the output values
// must not be used.
bool TForm11::CheckedInput(Currency& Quantity, Integer& Defects, Integer& Hours)
{
  String Plain;
  if (!BoxNumber(Edit3, "Кол-во", Plain, 9, 4))
    return false;
  // Saving may come without the quantity box being left, so the price and the sum are worked out
  // again here.
  Edit3Exit(this);
  // The worker's id is tested as well as the name, since text in Edit1 doesn't prove that someone
  // was picked from the list.
  const bool Blank = Trim(Edit1->Text()).isEmpty() || Trim(Edit3->Text()).isEmpty() ||
                     Trim(Edit4->Text()).isEmpty() || Trim(Edit6->Text()).isEmpty() ||
                     LCB_id_doc->DisplayText().isEmpty() || LCB_id_doc_item->DisplayText().isEmpty() || WorkerId == 0;
  if (Blank) {
    ShowSaveError(AllFields);
    return false;
  }
  if (!BoxWholeNumber(Edit4, "Брак", Defects, 6) || !BoxWholeNumber(Edit6, "Время", Hours, 6))
    return false;
  TypedDecimal(Trim(Edit3->Text()), Quantity);
  // The limit itself is allowed: with 40 available, 40 passes and 40.0001 is refused.
  if (Quantity > Currency(QuantityLimit)) {
    ShowSaveError(TooMany);
    return false;
  }
  // Applies to new records only. Defects may equal the quantity: 5 of 5 passes, 6 of 5 does not.
  if (Tag() == 1 && RecordId == 0 && Currency(Defects) > Quantity) {
    ShowSaveError(DefectsAboveQuantity);
    Edit4->SetFocus();
    return false;
  }
  // Looks at this one record, so 24 passes and 25 does not. The worker's other records of the day
  // are added in later by CheckWorkersDay.
  if (Hours > HoursInDay) {
    ShowSaveError(DayTooLong);
    Edit6->SetFocus();
    return false;
  }
  return true;
}

// Prefers the query that Form45 is showing, so that the record appears in the list the user came
// from. Without that form or its query, Smena1 is used.
static TADOQuery* ShiftList()
{
  return Form45 && Form45->ShiftQuery ? Form45->ShiftQuery : DataModule6->Smena1;
}

static Integer ShiftShown() { return Form45 ? Form45->ShiftNo : 1; }

// Reads the list again with the order it had.
static void ReopenKeepingSort(TADOQuery* List)
{
  // The order must be read before Close. The current row is not kept, so callers that need it find
  // it again afterwards.
  const String Sort = List->Sort();
  List->Close();
  List->Open();
  if (!Sort.isEmpty())
    List->SetSort(Sort);
}

// A save recounts the worker's day in the time sheet, so rows these queries read earlier would be
// out of date.
static void CloseTimeSheetQueries()
{
  for (TADOQuery* Sheet : {DataModule6->H_Tabel_1, DataModule6->H_Tabel_2, DataModule6->H_Tabel_3})
    Sheet->Close();
}

// A save whose outcome is not known leaves the editor for the shift log,
// read again from the server, so that the record is not entered twice.
void TForm11::ShowSaveStop(const TDocumentRun& Run)
{
  // The save may or may not have reached the server, so the list is read again and the editor
  // closes, which takes away the chance to press save a second time on a guess.
  if (Run.Stop == TReserveOutcome::Unknown) {
    CloseTimeSheetQueries();
    ShowDocumentStop(Run, [] { ReopenKeepingSort(ShiftList()); });
    Close();
    return;
  }
  // For any other stop the editor stays open with its input, ready to be corrected.
  ShowDocumentStop(Run);
}

void TForm11::SaveNew(const Currency& Quantity, Integer Defects, Integer Hours)
{
  // The record needs the id of a route row, which only an open query with a row can give.
  if (!tp_operation->Active() || tp_operation->IsEmpty()) {
    ShowSaveError(AllFields);
    return;
  }
  TShiftRecord R;
  R.WorkerId = WorkerId;
  R.ItemId = ItemId;
  R.RequestId = RequestId;
  R.RequestLineId = RequestLineId;
  // Here the route row's own id is sent, while operation_id from the same row is kept in
  // OperationId; the two must not be swapped.
  R.RouteOperationId = tp_operation->FieldByName(QStringLiteral("id"))->AsInteger();
  // Rounded to four places, as 12.34567 becomes 12.3457. The server refuses a price that differs
  // from the route's.
  R.Price = Currency(RoundTo(Price, -4));
  R.Quantity = Quantity;
  R.Defects = Defects;
  R.Hours = Hours;
  R.Day = DateOf(DTimeP->DateTime());
  R.ShiftNo = ShiftShown();
  const TDocumentRun Run = SaveShiftRecord(DataModule6->ADO_DB, R);
  if (!Run.Written) {
    ShowSaveStop(Run);
    return;
  }
  // SaveShiftRecord fills both ids only on success. From here RecordId is no longer 0, so
  // Button1Click won't insert the record again.
  RecordId = R.RecordId;
  BlankItemId = R.BlankItemId;
  OperationId = tp_operation->FieldByName(QStringLiteral("operation_id"))->AsInteger();
  SavedWorkerId = WorkerId;
  CloseTimeSheetQueries();
  TADOQuery* List = ShiftList();
  ReopenKeepingSort(List);
  // Reopening lost the position, so the list is placed on the new record by its id.
  List->Locate(QStringLiteral("id"), RecordId, {loCaseInsensitive});
  Label10->SetCaption(IntToStr(RecordId));
  fio_smena_gds->Close();
  // The crew query is closed while its parameter changes, then opened for the new record, whose
  // crew can now be entered.
  fio_smena_gds->Parameters()->ParamByName(QStringLiteral("s_id"))->SetValue(RecordId);
  fio_smena_gds->Open();
  SetCrewEntry(true);
}

// Sends only the worker and the hours with the record's id; the other boxes play no part in a
// change.
void TForm11::SaveChange(Integer Hours)
{
  TShiftRecord R;
  R.RecordId = RecordId;
  R.WorkerId = WorkerId;
  R.Hours = Hours;
  // Switches on the comparison in ChangeShiftRecord with the values PrepareEdit kept.
  R.CheckRead = true;
  R.ReadWorkerId = FReadWorkerId;
  R.ReadHours = FReadHours;
  R.Shown = FReadShown;
  const TDocumentRun Run = SaveShiftRecord(DataModule6->ADO_DB, R);
  if (!Run.Written) {
    ShowSaveStop(Run);
    return;
  }
  CloseTimeSheetQueries();
  TADOQuery* List = ShiftList();
  // Taken before the list is reopened, as the place can't be read back from the old rows
  // afterwards.
  const TListPlace Place = ListPlace(List);
  ReopenKeepingSort(List);
  ReturnToPlace(List, Place);
  Close();
}

void TForm11::Button1Click(TObject*)
{
  Currency Quantity;
  Integer Defects = 0, Hours = 0;
  if (!CheckedInput(Quantity, Defects, Hours))
    return;
  // Tag stays 1 after a new record is saved, so RecordId has to be tested with it.
  if (Tag() == 1 && RecordId == 0)
    SaveNew(Quantity, Defects, Hours);
  else
    SaveChange(Hours);
}

// ---------------------------------------------------------------------------
// The crew

static void ShowCrewError()
{
  Application->MessageBox(QStringLiteral("Невозможно сохранить данные в БД!"), QStringLiteral("Ошибка"),
                          MB_OK | MB_ICONERROR);
}

void TForm11::Button7Click(TObject*)
{
  ShowBookToPick("Form5", 11, DataModule6->workers);
  // Without a pick CrewPersonId may still hold an earlier member, so nothing is inserted unless
  // the worker list reports one.
  if (!Form5 || Form5->WorkerPicked != 1)
    return;
  // A write like every other: its own transaction, a lost link told by the
  // application as it is.
  try {
    // The insert returns the id of its row. Keeping it lets DropUnsavedCrew delete exactly the
    // rows this session added.
    FUnsavedCrew.push_back(
      ExecuteScalar(ins_person->SQL()->Text(), {{"s_id", RecordId}, {"p_id", CrewPersonId}}).AsInteger());
  } catch (EConnectionLost&) {
    // This handler has to stand before the general one, because C++ takes the first handler that
    // matches.
    throw;
  } catch (Exception&) {
    ShowCrewError();
    return;
  }
  fio_smena_gds->Close();
  fio_smena_gds->Open();
}

void TForm11::Button8Click(TObject*)
{
  if (!fio_smena_gds->Active() || fio_smena_gds->IsEmpty())
    return;
  // The id is read before the delete, since the query may stand elsewhere afterwards.
  const Integer Row = fio_smena_gds->FieldByName(QStringLiteral("id"))->AsInteger();
  const String Delete = QStringLiteral("delete from accounts_dep.person_temp where id=:id");
  DeleteRowAsRead(fio_smena_gds, Delete, [&] { return ExecuteCount(SmenaIU, Delete, {{"id", Row}}); });
  // Forgets the row so that closing won't try to delete it again. A row this session did not add
  // is not in the list, and then nothing changes; if the delete throws, this is not reached.
  std::erase(FUnsavedCrew, Row);
  ReopenAtRow(fio_smena_gds);
}

// A member refused for the day stays in the list, unshared, for the
// foreman to take out.
void TForm11::Button9Click(TObject*)
{
  const TDocumentRun Run = ShareAmongCrew(DataModule6->ADO_DB, RecordId);
  // Refused is the one outcome that leaves the form open, with the crew unchanged for correction.
  if (Run.Stop == TReserveOutcome::Refused) {
    ShowDocumentStop(Run);
    return;
  }
  // The rows are forgotten when the sharing was written and also when its outcome is unknown,
  // because Close leads to DropUnsavedCrew, which would delete rows of a crew that may be saved.
  // After a plain failure they stay listed and are dropped.
  if (Run.Written || Run.Stop == TReserveOutcome::Unknown)
    FUnsavedCrew.clear();
  if (Run.Stop == TReserveOutcome::Unknown)
    ShowDocumentStop(Run);
  else if (!Run.Written)
    ShowCrewError();
  Close();
}

// Only what this session added and did not share out goes again: a saved
// crew stays whatever closes the editor.
void TForm11::DropUnsavedCrew()
{
  if (FUnsavedCrew.empty())
    return;
  // The list is emptied before the deletes run. Button2Click and FormClose both come here, and the
  // second call finds nothing to do.
  const std::vector<Integer> Rows = std::exchange(FUnsavedCrew, {});
  // Each delete names the row and its record. A count of 0 or 1 passes, while more than one row
  // throws out of the transaction body.
  RunInTransaction([&] {
    // A member another user took out already is gone as this means him to
    // be: the others still go.
    for (Integer Row : Rows)
      if (ExecuteCount(DataModule6->DelSmena,
                       QStringLiteral("delete from accounts_dep.person_temp where id = :id and id_smena = :s"),
                       {{"id", Row}, {"s", RecordId}}) > 1)
        throw EDatabaseError(RowNotWrittenText(DataModule6->DelSmena->RowsAffected()));
  });
}

void TForm11::Button2Click(TObject*)
{
  DropUnsavedCrew();
  smena_gds_use->Close();
}

// ---------------------------------------------------------------------------
// The save on the server

namespace {

const char* const NoIssuedStock = "Не найден склад, с которого строке выданы ТМЦ: запись не сохранена.";

// The worker's records of the day, in every shift, fit in one day.
void CheckWorkersDay(TDocumentStatements& S, Integer Worker, TDateTime Day)
{
  // Call it after the hours are written, since the sum has to include them. Records of 16 and 8
  // hours make 24 and pass; 16 and 9 make 25 and are refused. A worker with no records counts as
  // 0.
  if (S.Scalar("SELECT coalesce(sum(time), 0) FROM accounts_dep.smena WHERE w_id = :w AND data = CAST(:d AS date)",
               {{"w", Worker}, {"d", VarFromDateTime(DateOf(Day))}})
        .AsInteger() > HoursInDay)
    RefuseDocument(DayTooLong);
}

// The record, the pieces it counts into its line and operation and the
// material and paint it takes off the stock are written by the server
// (accounts_dep.save_shift_record), which checks the line and the operation
// again under their locks: the made pieces and the material a record holds
// are never a figure the user writes.
void SaveNewShiftRecord(TDocumentStatements& S, TShiftRecord& R)
{
  // The function answers with one text, either a word for the refusal or the new ids. The casts
  // give each parameter the type the function is called with.
  const String Answer = VarToStr(S.Scalar(
    "SELECT accounts_dep.save_shift_record(CAST(:line AS integer), CAST(:op AS integer), CAST(:w AS integer), "
    "CAST(:i AS integer), CAST(:cena AS numeric), CAST(:q AS numeric), CAST(:brak AS integer), CAST(:d AS date), "
    "CAST(:shift AS integer), CAST(:hours AS integer), CAST(:doc AS integer))",
    {{"line", R.RequestLineId}, {"op", R.RouteOperationId}, {"w", R.WorkerId}, {"i", R.ItemId}, {"cena", R.Price},
     {"q", Variant(R.Quantity)}, {"brak", R.Defects}, {"d", VarFromDateTime(DateOf(R.Day))}, {"shift", R.ShiftNo},
     {"hours", R.Hours}, {"doc", R.RequestId}}));
  // One answer covers two cases, so the line is looked up to tell the user whether it was deleted
  // or has only left production.
  if (Answer == QLatin1String("not_in_production"))
    RefuseDocument(S.RowThere("mnf_app.app_spec", R.RequestLineId)
                     ? "Строка заявки уже не в производстве: запись не сохранена."
                     : "Строку заявки удалил другой пользователь: запись не сохранена.");
  if (Answer == QLatin1String("too_many"))
    RefuseDocument(TooMany);
  if (Answer == QLatin1String("defects"))
    RefuseDocument(DefectsAboveQuantity);
  if (Answer == QLatin1String("operation_taken"))
    RefuseDocument("Операция строки уже записана другим, пока окно было открыто: запись не сохранена. "
                   "Выберите строку заново.");
  if (Answer == QLatin1String("no_issued_stock"))
    RefuseDocument(NoIssuedStock);
  // The server takes the product, the request and the price from the line
  // and its route, and refuses a record that differs from them.
  if (Answer == QLatin1String("not_of_line") || Answer == QLatin1String("price_changed"))
    RefuseDocument("Строка заявки или цена её операции изменились, пока окно было открыто: запись не сохранена. "
                   "Выберите строку заново.");
  if (Answer == QLatin1String("day"))
    RefuseDocument("Поле \"Дата\": работа записывается не раньше даты заявки и не позже завтрашнего дня. "
                   "Запись не сохранена.");
  if (Answer == QLatin1String("quantity"))
    RefuseDocument("Поле \"Кол-во\": не больше четырёх знаков после запятой. Запись не сохранена.");
  // Success has three parts: "saved:812:57" gives record 812 and blank 57.
  const QStringList Saved = Answer.split(u':');
  // An answer not known here is refused and shown as it came, so a new word from the server is not
  // mistaken for success.
  if (Saved.size() != 3 || Saved[0] != QLatin1String("saved"))
    RefuseDocument(QStringLiteral("Сервер не сохранил запись смены: ") + Answer);
  R.RecordId = Saved[1].toInt();
  R.BlankItemId = Saved[2].toInt();
  // Both steps need the record to be in the table already: the first adds up the worker's day, the
  // second copies the shift's total to the time sheet.
  CheckWorkersDay(S, R.WorkerId, R.Day);
  RecountTimeSheetDay(S, R.WorkerId, R.ShiftNo, R.Day);
}

// A changed record keeps its date and shift; both its former and its new
// worker get that day recounted. Its crew worked its hours: their shares
// take the new hours and their days are recounted too.
void ChangeShiftRecord(TADOConnection* Db, TDocumentStatements& S, const TShiftRecord& R)
{
  // FOR UPDATE holds the row until the transaction ends, so what is checked below can't change
  // before the UPDATE.
  std::unique_ptr<TADOQuery> Was =
    S.Rows("SELECT w_id, smena, data, trim(ok) AS ok, time FROM accounts_dep.smena WHERE id = :id FOR UPDATE",
           {{"id", R.RecordId}});
  if (Was->IsEmpty())
    RefuseDocument("Запись смены не найдена: её удалили.");
  TRowAsRead Now;
  // The worker and the hours are compared first, then the row as it was shown. A caller that
  // leaves CheckRead off skips all of it, and LockRowAsShown is then not called.
  if (R.CheckRead && (Was->FieldByName(QStringLiteral("w_id"))->AsInteger() != R.ReadWorkerId ||
                      Was->FieldByName(QStringLiteral("time"))->AsInteger() != R.ReadHours ||
                      LockRowAsShown(Db, QStringLiteral("accounts_dep.smena"), R.RecordId, R.Shown, Now) !=
                        TRowNow::AsRead))
    RefuseDocument("Пока окно было открыто, другой пользователь изменил эту запись смены. "
                   "Ваши значения не записаны; они остались в окне.");
  // Once the goods of a record are accepted into stock, neither its worker nor its hours may
  // change.
  if (Was->FieldByName(QStringLiteral("ok"))->AsString() == QLatin1String("ok"))
    RefuseDocument("Продукция по записи уже принята на склад: запись не изменена.");
  // Checked here as well as in the dialog because SaveShiftRecord can be called without it;
  // negative hours are refused too.
  if (R.Hours < 0 || R.Hours > HoursInDay)
    RefuseDocument(DayTooLong);
  S.Exec("UPDATE accounts_dep.smena SET w_id = :w, time = :hours, vvod = now() WHERE id = :id",
         {{"w", R.WorkerId}, {"hours", R.Hours}, {"id", R.RecordId}});
  // Crew rows point at the main record through m_id. RETURNING gives their workers in the same
  // statement, and with no crew the result is empty.
  std::unique_ptr<TADOQuery> Crew = S.Rows(
    "UPDATE accounts_dep.smena SET time = :hours WHERE m_id = :id RETURNING w_id", {{"hours", R.Hours}, {"id", R.RecordId}});
  // Was still holds the values from before the UPDATE, which is how the former worker is known.
  const Integer Former = Was->FieldByName(QStringLiteral("w_id"))->AsInteger();
  const Integer Shift = Was->FieldByName(QStringLiteral("smena"))->AsInteger();
  const TDateTime Day = Was->FieldByName(QStringLiteral("data"))->AsDateTime();
  std::vector<Integer> Workers{R.WorkerId};
  if (Former != R.WorkerId)
    Workers.push_back(Former);
  for (Crew->First(); !Crew->Eof(); Crew->Next())
    Workers.push_back(Crew->FieldByName(QStringLiteral("w_id"))->AsInteger());
  // std::unique removes only neighbours that are equal, so sorting must come first. New worker 7,
  // former worker 3 and crew 9 and 7 give 7, 3, 9, 7, then 3, 7, 7, 9 and at last 3, 7, 9.
  std::sort(Workers.begin(), Workers.end());
  Workers.erase(std::unique(Workers.begin(), Workers.end()), Workers.end());
  // The former worker is included because his total has to go down when the record passes to
  // someone else.
  for (Integer Worker : Workers) {
    CheckWorkersDay(S, Worker, Day);
    RecountTimeSheetDay(S, Worker, Shift, Day);
  }
}

}  // namespace

// Sets the day's hours in the time sheet to the sum of the worker's records in that shift. It
// replaces the total and doesn't add to it, so running it twice gives the same figure, and a day
// without records becomes 0.
void RecountTimeSheetDay(TDocumentStatements& S, Integer Worker, Integer Shift, TDateTime Day)
{
  Word Year = 0, Month = 0, DayOfMonth = 0;
  // The time sheet has one row per worker, shift, month and year with a column for each day: the
  // 5th writes column d5. A column name can't be a query parameter, so the day number is put into
  // the text; the other values are parameters. ON CONFLICT needs a unique key over those four
  // columns.
  DecodeDate(Day, Year, Month, DayOfMonth);
  // The day's column is named by a day number of a decoded date.
  S.Exec(QStringLiteral("INSERT INTO accounts_dep.h_tabel(w_id, smena, month, year, d%1) "
                        "SELECT CAST(:w AS integer), CAST(:shift AS integer), CAST(:month AS integer), "
                        "CAST(:year AS integer), coalesce(sum(s.time), 0) FROM accounts_dep.smena s "
                        "WHERE s.w_id = CAST(:w AS integer) AND s.smena = CAST(:shift AS integer) "
                        "AND s.data = CAST(:d AS date) "
                        "ON CONFLICT (w_id, smena, month, year) DO UPDATE SET d%1 = EXCLUDED.d%1")
           .arg(Integer(DayOfMonth)),
         {{"w", Worker}, {"shift", Shift}, {"month", Integer(Month)}, {"year", Integer(Year)},
          {"d", VarFromDateTime(DateOf(Day))}});
}

TDocumentRun ShareAmongCrew(TADOConnection* Db, Integer RecordId)
{
  return RunDocumentAction(Db, QStringLiteral("Бригада не сохранена, ничего не записано."), [&](TDocumentStatements& S) {
    // The division runs first, so the check after it sees the hours each member was given.
    S.Rows("select accounts_dep.divide_between_person(:s_id)", {{"s_id", RecordId}});
    // Looks at the record and the rows that point to it through m_id, and for each worker adds up
    // all hours of that date in any shift. One row is enough, as it names a worker for the
    // message; exactly 24 hours pass.
    std::unique_ptr<TADOQuery> Over = S.Rows(
      "SELECT trim(p.s_caption) AS fio FROM accounts_dep.smena s JOIN cmn_contractor.person p ON p.id = s.w_id "
      "WHERE (s.id = :s OR s.m_id = :s) AND (SELECT sum(d.time) FROM accounts_dep.smena d "
      "WHERE d.w_id = s.w_id AND d.data = s.data) > :day ORDER BY s.id LIMIT 1",
      {{"s", RecordId}, {"day", HoursInDay}});
    if (!Over->IsEmpty())
      RefuseDocument(QStringLiteral("У работника \"%1\" не может быть больше 24 часов за день! Бригада не "
                                    "сохранена.")
                       .arg(Over->FieldByName(QStringLiteral("fio"))->AsString()));
  });
}

// The record takes its new id and blank only once all of it is written.
TDocumentRun SaveShiftRecord(TADOConnection* Db, TShiftRecord& Record)
{
  // The statements work on a copy. After a failed save the caller's record still has id 0, so a
  // new attempt inserts and does not look for a record that was never kept.
  TShiftRecord Working = Record;
  const TDocumentRun Run =
    RunDocumentAction(Db, QStringLiteral("Запись смены не сохранена, ничего не записано."), [&](TDocumentStatements& S) {
      // An id of 0 means a new record, any other a change to an existing one.
      if (Record.RecordId == 0)
        SaveNewShiftRecord(S, Working);
      else
        ChangeShiftRecord(Db, S, Working);
    });
  if (Run.Written)
    Record = Working;
  return Run;
}

// The properties let the worker list set the ids by name. Button3Click and Button7Click depend on
// this, because the form itself only resets these ids or loads WorkerId from a record.
// CrewPersonId and CoWorkerId write the same field, so the last one set wins.
void RegisterUnit11Classes()
{
  using F = TForm11;
  // The worker list writes the crew member under its older name as well.
  RegisterClassInfo<F, TForm>("TForm11")
    .Property("WorkerId", &F::WorkerId, [](F* Form, Integer V) { Form->WorkerId = V; })
    .Property("SavedWorkerId", &F::SavedWorkerId, [](F* Form, Integer V) { Form->SavedWorkerId = V; })
    .Property("CrewPersonId", &F::CrewPersonId, [](F* Form, Integer V) { Form->CrewPersonId = V; })
    .Property("CoWorkerId", &F::CrewPersonId, [](F* Form, Integer V) { Form->CrewPersonId = V; })
    .Handler("FormCreate", &F::FormCreate)
    .Handler("FormShow", &F::FormShow)
    .Handler("FormClose", &F::FormClose)
    .Handler("FormMouseWheelDown", &F::FormMouseWheelDown)
    .Handler("FormMouseWheelUp", &F::FormMouseWheelUp)
    .Handler("Edit3KeyPress", &F::Edit3KeyPress)
    .Handler("Edit3Exit", &F::Edit3Exit)
    .Handler("Edit4Exit", &F::Edit4Exit)
    .Handler("Edit6Exit", &F::Edit6Exit)
    .Handler("LCB_id_docCloseUp", &F::LCB_id_docCloseUp)
    .Handler("LCB_id_doc_itemCloseUp", &F::LCB_id_doc_itemCloseUp)
    .Handler("Button3Click", &F::Button3Click)
    .Handler("Button1Click", &F::Button1Click)
    .Handler("Button7Click", &F::Button7Click)
    .Handler("Button8Click", &F::Button8Click)
    .Handler("Button9Click", &F::Button9Click)
    .Handler("Button2Click", &F::Button2Click);
}
