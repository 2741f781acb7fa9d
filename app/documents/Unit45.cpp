// Unit45.cpp: the production shift log.
#include "app/documents/Unit45.h"

#include "app/Project1.h"
#include "app/Unit23.h"
#include "app/Unit6.h"
#include "app/documents/Unit11.h"
#include "app/documents/Unit55.h"
#include "platform/data/ADODB.h"
#include "platform/data/DB.h"
#include "platform/data/DBCtrls.h"
#include "platform/data/DBGrids.h"
#include "platform/gui/ComCtrls.h"
#include "platform/gui/Graphics.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/ScopeExit.h"

#include <array>

// Shows production records of one day, split over four queries, one for each shift. The date
// picker sets the same date parameter in all four, and the radio buttons choose which of them the
// grid shows. ShiftNo and ShiftQuery describe that choice and must change together, because adding
// and editing take their list from ShiftNo. Both open Form11 modally, need the ShiftEdit right,
// and reread the shift's list afterwards.
TFormObject<TForm45> Form45("Form45");

TForm45::TForm45(TComponent* AOwner) : TForm(AOwner) {}

TForm45::~TForm45()
{
  if (Form45 == this)
    Form45 = nullptr;
}

void TForm45::Loaded()
{
  inherited::Loaded();
  BindOwned(this, Panel2, "Panel2", RadioButton1, "RadioButton1", RadioButton2, "RadioButton2", RadioButton3,
            "RadioButton3", RadioButton4, "RadioButton4", DateT, "DateT", CBox1, "CBox1", DBGrid2, "DBGrid2");
  BindOwned(this, Panel1, "Panel1", Button1, "Button1", Button2, "Button2", Button3, "Button3", Button5, "Button5",
            Button6, "Button6", Button7, "Button7", Button8, "Button8", Button4, "Button4");
  BindOwned(this, DataSource1, "DataSource1", DataSource2, "DataSource2", DataSource3, "DataSource3", DataSource4,
            "DataSource4");
}

// Numbers outside 2 to 4, 0 included, fall back to the first shift's list, so the result is one of
// the four queries for whatever number comes in.
TADOQuery* ShiftListOf(Integer ShiftNo)
{
  switch (ShiftNo) {
  case 2: return DataModule6->Smena2;
  case 3: return DataModule6->Smena3;
  case 4: return DataModule6->Smena4;
  default: return DataModule6->Smena1;
  }
}

static std::array<TADOQuery*, 4> AllShiftLists()
{
  return {ShiftListOf(1), ShiftListOf(2), ShiftListOf(3), ShiftListOf(4)};
}

void TForm45::FormCreate(TObject*)
{
  CommonFormSetup(this);
  SetPosition(poMainFormCenter);
}

static bool IsWeekend(TDateTime Day)
{
  // DayOfWeek counts from Sunday as 1, so Saturday is 7 and Monday, 2, is a working day.
  const int Dow = DayOfWeek(Day);
  return Dow == 1 || Dow == 7;
}

void TForm45::ShowWeekend() { CBox1->SetChecked(IsWeekend(DateT->DateTime())); }

static void SetShiftDate(TADOQuery* List, TDateTime Day)
{
  // Leaves the list closed, and the caller decides when to open it. DateOf drops the time of day:
  // a picker standing at 14:30 still passes midnight of that day.
  List->Close();
  List->Parameters()->ParamByName(QStringLiteral("data"))->SetValue(VarFromDateTime(DateOf(Day)));
}

// Once per showing, not again when a dialog over the log closes: the date
// and the shift chosen stay while the log is on screen.
void TForm45::FormShow(TObject*)
{
  DateT->SetDateTime(Date());
  ShowWeekend();
  for (TADOQuery* List : AllShiftLists())
    SetShiftDate(List, DateT->DateTime());
  DataModule6->Smena1->Open();
  ShiftQuery = ShiftListOf(ShiftNo);
}

void TForm45::ChooseShift(Integer Shift)
{
  // Both arrays follow the shift order, so shift 3 uses index 2 in each. Shift must be 1 to 4:
  // unlike ShiftListOf, this indexing has no fallback.
  TRadioButton* Buttons[] = {RadioButton1, RadioButton2, RadioButton3, RadioButton4};
  TDataSource* Sources[] = {DataSource1, DataSource2, DataSource3, DataSource4};
  if (!Buttons[Shift - 1]->Checked())
    return;
  DBGrid2->SetDataSource(Sources[Shift - 1]);
  for (Integer I = 0; I < 4; ++I) {
    const bool Chosen = I == Shift - 1;
    Buttons[I]->SetColor(Chosen ? clGreen : clBtnFace);
    // The style is read into a local set, changed there and written back through SetStyle, which
    // keeps the font's other styles.
    TFontStyles Style = Buttons[I]->Font()->Style();
    if (Chosen)
      Style.Include(fsBold);
    else
      Style.Exclude(fsBold);
    Buttons[I]->Font()->SetStyle(Style);
  }
  ShiftNo = Shift;
  ShiftQuery = ShiftListOf(Shift);
}

void TForm45::RadioButton1Click(TObject*) { ChooseShift(1); }
void TForm45::RadioButton2Click(TObject*) { ChooseShift(2); }
void TForm45::RadioButton3Click(TObject*) { ChooseShift(3); }
void TForm45::RadioButton4Click(TObject*) { ChooseShift(4); }

void TForm45::DateTChange(TObject*)
{
  Screen->SetCursor(crHourGlass);
  ScopeExit Restore([] { Screen->SetCursor(crDefault); });
  // All four lists are read again, not just the visible one, since ChooseShift only swaps the data
  // source and would otherwise show another day's rows.
  for (TADOQuery* List : AllShiftLists()) {
    SetShiftDate(List, DateT->DateTime());
    List->Open();
  }
  ShowWeekend();
  // SetFocus raises an exception on a control that cannot take the focus, hence the test.
  if (DBGrid2->CanFocus())
    DBGrid2->SetFocus();
}

void TForm45::Button8Click(TObject*)
{
  Screen->SetCursor(crHourGlass);
  ScopeExit Restore([] { Screen->SetCursor(crDefault); });
  // The date parameters are left as they are, so this picks up rows changed by others for the same
  // day.
  for (TADOQuery* List : AllShiftLists()) {
    List->Close();
    List->Open();
  }
}

// Reads the list again with the order it had.
static void ReopenWithSort(TADOQuery* List)
{
  // Read before closing and set again only after opening; an empty order is not applied.
  const String Sort = List->Sort();
  List->Close();
  List->Open();
  if (!Sort.isEmpty())
    List->SetSort(Sort);
}

void TForm45::Button1Click(TObject*)
{
  if (!ActionAllowed(SignedInUser.Rights.ShiftEdit))
    return;
  ShiftQuery = ShiftListOf(ShiftNo);
  // The new record starts from the date shown in the log, which need not be today.
  Form11->PrepareAdd(DateT->DateTime());
  Form11->ShowModal();
  ReopenWithSort(ShiftQuery);
}

// A record whose products the warehouse has taken is not changed any more.
void TForm45::Button2Click(TObject*)
{
  if (!ActionAllowed(SignedInUser.Rights.ShiftEdit))
    return;
  ShiftQuery = ShiftListOf(ShiftNo);
  // The local pointer ties the reread and the return to the row to the list the edit began on,
  // even if ShiftQuery is set anew while the dialog is open.
  TADOQuery* List = ShiftQuery;
  const TListPlace Place = ListPlace(List);
  // A closed or empty list has no record to read, so that is tested before the field. With "ok" in
  // the field the dialog is skipped, but the list is still reread below.
  if (List->Active() && !List->IsEmpty() && Trim(List->FieldByName(QStringLiteral("ok"))->AsString()) != "ok") {
    Form11->PrepareEdit(List);
    Form11->ShowModal();
    // Form11 also serves adding, so its list sources and enabled controls are set again here
    // before its next use.
    Form11->LCB_id_doc->SetListSource(Form11->DataSource3);
    Form11->LCB_id_doc_item->SetListSource(Form11->DataSource4);
    Form11->Button3->SetEnabled(true);
    Form11->Edit1->SetEnabled(true);
    Form11->Edit3->SetEnabled(true);
  }
  Form11->DBText1->SetDataSource(Form11->DataSource2);
  ReopenWithSort(List);
  ReturnToPlace(List, Place);
}

void TForm45::Button7Click(TObject*)
{
  if (!Form55)
    return;
  Form55->app_spec->Open();
  // Clearing deletes shift records: only for who may change them.
  Form55->Button1->SetVisible(SignedInUser.Rights.ShiftEdit);
  // Runs on every way out of the dialog, so the clearing button is hidden again and has to be
  // granted anew at each opening.
  ScopeExit After([] {
    Form55->app_spec->Close();
    Form55->Button1->SetVisible(false);
  });
  Form55->ShowModal();
}

void RegisterUnit45Classes()
{
  using F = TForm45;
  // The login writes the signed-in user by name.
  RegisterClassInfo<F, TForm>("TForm45")
    .Property("ShiftNo", &F::ShiftNo, [](F* Form, Integer V) {
      // Setting the number by name moves the list with it, but leaves the radio buttons and the
      // grid alone; ChooseShift is what changes those.
      Form->ShiftNo = V;
      Form->ShiftQuery = ShiftListOf(V);
    })
    .Property("UserId", &F::UserId, [](F* Form, Integer V) { Form->UserId = V; })
    .Property("PersonId", &F::PersonId, [](F* Form, Integer V) { Form->PersonId = V; })
    .Property("Login", [](const F* Form) { return String::fromUtf8(Form->Login); },
              [](F* Form, const String& V) { Form->Login = V.toUtf8(); })
    .Handler("FormCreate", &F::FormCreate)
    .Handler("FormShow", &F::FormShow)
    .Handler("RadioButton1Click", &F::RadioButton1Click)
    .Handler("RadioButton2Click", &F::RadioButton2Click)
    .Handler("RadioButton3Click", &F::RadioButton3Click)
    .Handler("RadioButton4Click", &F::RadioButton4Click)
    .Handler("DateTChange", &F::DateTChange)
    .Handler("Button8Click", &F::Button8Click)
    .Handler("Button1Click", &F::Button1Click)
    .Handler("Button2Click", &F::Button2Click)
    .Handler("Button7Click", &F::Button7Click);
}
