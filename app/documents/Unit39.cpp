// Unit39.cpp: the raw-material receipt-order header dialog.
#include "app/documents/Unit39.h"

#include "app/RowAsRead.h"
#include "app/Project1.h"
#include "app/Unit6.h"
#include "app/documents/Unit48.h"
#include "gridlib/tools/DBLookupEh.h"
#include "platform/data/ADODB.h"
#include "platform/data/DB.h"
#include "platform/gui/ComCtrls.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/StdCtrls.h"

// Edits the header of one receipt order and writes it straight to stk_stocks.stock_in. Form37
// fills the boxes, opens the two lookup queries and sets Tag before showing it: 1 inserts a new
// order, any other value updates the current row of DataModule6->stock_in. Button1Click checks the
// input first and leaves the dialog open on a refusal. After a write it reopens the order list and
// closes.
TFormObject<TForm39> Form39("Form39");

TForm39::TForm39(TComponent* AOwner) : TForm(AOwner) {}

TForm39::~TForm39()
{
  if (Form39 == this)
    Form39 = nullptr;
}

void TForm39::Loaded()
{
  inherited::Loaded();
  BindOwned(this, GroupBox1, "GroupBox1", Edit1, "Edit1", DateTimePicker1, "DateTimePicker1", Edit2, "Edit2",
            cb_jur_person, "cb_jur_person", cb_department, "cb_department", Button1, "Button1", Button2, "Button2",
            DS_jur_person, "DS_jur_person", DS_department, "DS_department", jur_person, "jur_person", department,
            "department");
}

void TForm39::FormCreate(TObject*) { CommonFormSetup(this); }

void TForm39::Edit1KeyPress(TObject*, QChar& Key)
{
  // Lets through the digits 0 to 9 and backspace (code 8); a zeroed key is dropped. isDigit alone
  // also accepts digits of other scripts, such as U+0663, whose code 1635 fails the test against
  // 128.
  if (!(Key.isDigit() && Key.unicode() < 128) && Key != QChar(8))
    Key = QChar(0);
}

// Turns an unset box into -1. A key of 0 is a valid choice, as the caller refuses only negative
// values.
static Integer ChosenKey(TDBLookupComboboxEh* Box)
{
  const Variant Key = Box->KeyValue();
  return VarIsNull(Key) || VarIsEmpty(Key) ? -1 : Key.AsInteger();
}

// The date goes to the server as a date value, whatever its date style; a
// pasted number is kept as typed, within what the column holds.
void TForm39::Button1Click(TObject*)
{
  const Integer Supplier = ChosenKey(cb_jur_person);
  const Integer Warehouse = ChosenKey(cb_department);
  if (Supplier < 0 || Warehouse < 0) {
    Application->MessageBox(QStringLiteral("Все поля должны быть заполнены!"), QStringLiteral("Ошибка"),
                            MB_OK | MB_ICONERROR);
    return;
  }
  String Document = Trim(Edit2->Text());
  // The document number is optional: a blank box is stored as "0", unlike the supplier and the
  // warehouse, which must be chosen.
  if (Document.isEmpty())
    Document = QStringLiteral("0");
  if (!TypedTextFits(Document, 254, QStringLiteral("Сопроводит. док-т")))
    return;
  const Variant Day = DateTimePicker1->Date();
  TADOQuery* Orders = DataModule6->stock_in;
  const bool Added = Tag() == 1;
  // An update needs a current row to take the key and the old values from; adding works without
  // one.
  if (!Added && (!Orders->Active() || Orders->IsEmpty()))
    return;
  // The key comes from the list's current row, not from the text in Edit1, so that box has no part
  // in choosing the order to update.
  const Variant Changed = Added ? Variant() : Orders->FieldByName(QStringLiteral("id"))->Value();
  // Only the insert can turn this to false. An update that fails returns at once and leaves the
  // dialog open with what was typed, so beyond the branch a false value means an insert with an
  // unknown outcome.
  bool Written = true;
  if (Added)
    Written = RunListWrite(Orders, [&] {
      ExecuteCommand(QStringLiteral("INSERT INTO stk_stocks.stock_in (date_in, id_accomp_doc, id_jur_pers, "
                                    "id_department)VALUES(CAST(:date_in AS date), :doc, :jp, :dep)"),
                     {{"date_in", Day}, {"doc", Document}, {"jp", Supplier}, {"dep", Warehouse}});
    });
  // Changed only over the order as the list showed it.
  else if (!UpdateRowAsRead(QStringLiteral("stk_stocks.stock_in"), Changed,
                            RowAsRead(Orders, {{"id_jur_pers", nullptr}, {"id_accomp_doc", nullptr},
                                               {"date_in", nullptr}, {"id_department", nullptr}}),
                            QStringLiteral("UPDATE stk_stocks.stock_in SET id_jur_pers=:jp, id_accomp_doc=:doc, "
                                           "date_in=CAST(:date_in AS date), id_department=:dep where id=:id"),
                            {{"jp", Supplier}, {"doc", Document}, {"date_in", Day}, {"dep", Warehouse}, {"id", Changed}}))
    return;
  // Not known to be written: the clerk checks the list before a second try.
  if (Written && Orders->Active())
    ReopenAtRow(Orders);
  // Reached also after an insert with an unknown outcome, so that a second press of the button
  // cannot enter the same order twice.
  Close();
}

void RegisterUnit39Classes()
{
  RegisterDBLookupEhClasses();
  using F = TForm39;
  RegisterClassInfo<F, TForm>("TForm39")
    .Handler("FormCreate", &F::FormCreate)
    .Handler("Edit1KeyPress", &F::Edit1KeyPress)
    .Handler("Button1Click", &F::Button1Click);
}
