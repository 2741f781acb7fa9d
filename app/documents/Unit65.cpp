// Unit65.cpp: purchase-request lines taken over into a receipt order.
#include "app/documents/Unit65.h"

#include "app/Project1.h"
#include "app/RowAsRead.h"
#include "app/Unit6.h"
#include "app/documents/Unit38.h"
#include "gridlib/dbgrid/DBGridEh.h"
#include "platform/data/ADODB.h"
#include "platform/data/DB.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/StdCtrls.h"

#include <vector>

TFormObject<TForm65> Form65("Form65");

TForm65::TForm65(TComponent* AOwner) : TForm(AOwner) {}

TForm65::~TForm65()
{
  if (Form65 == this)
    Form65 = nullptr;
}

void TForm65::Loaded()
{
  inherited::Loaded();
  BindOwned(this, DBGridEh1, "DBGridEh1", Panel1, "Panel1", Button2, "Button2", Button4, "Button4", DataSource1,
            "DataSource1", purchase_spec, "purchase_spec");
}

void TForm65::FormCreate(TObject*)
{
  CommonFormSetup(this);
  SetPosition(poDesktopCenter);
}

// The purchase lines of the chosen rows: the selected ones, or the one under
// the cursor when none is selected (a double click on a row).
static std::vector<Integer> ChosenPurchaseLines(TDBGridEh* Grid, TDataSet* Lines)
{
  std::vector<Integer> Ids;
  TBookmarkListEh* Selected = Grid->SelectedRows();
  if (!Selected || Selected->Count() == 0) {
    Ids.push_back(Lines->FieldByName(QStringLiteral("id"))->AsInteger());
    return Ids;
  }
  for (Integer I = 0; I < Selected->Count(); ++I) {
    Lines->GotoBookmark(Selected->Items(I));
    Ids.push_back(Lines->FieldByName(QStringLiteral("id"))->AsInteger());
  }
  return Ids;
}

// Each line moves to "На складе" in the statement that copies it, and only
// from "Закупка": a line another user took meanwhile is not taken twice.
// All chosen lines are taken, or none.
void TForm65::Button2Click(TObject*)
{
  if (!purchase_spec->Active() || purchase_spec->IsEmpty())
    return;
  const std::vector<Integer> Ids = ChosenPurchaseLines(DBGridEh1, purchase_spec);
  const Integer Order = Form38->OrderId;
  // Each line is taken only as the list shows it.
  std::vector<TRowAsRead> Shown;
  for (Integer Id : Ids) {
    purchase_spec->Locate(QStringLiteral("id"), Id, {});
    Shown.push_back(RowAsRead(purchase_spec, {}));
  }
  std::size_t Moved = 0;
  RunInTransaction([&] {
    Moved = 0;
    for (std::size_t I = 0; I < Ids.size(); ++I) {
      const Integer Id = Ids[I];
      if (!RowStillAsShown(QStringLiteral("stk_purchase.purchase_spec"), Id, Shown[I])) {
        ++Moved;
        continue;
      }
      const Variant Taken = ExecuteScalar(
        QStringLiteral("UPDATE stk_purchase.purchase_spec SET state=2 WHERE id=:id AND state=1 RETURNING id"),
        {{"id", Id}});
      if (VarIsNull(Taken)) {
        ++Moved;
        continue;
      }
      ExecuteCommand(QStringLiteral("INSERT INTO stk_stocks.spec_in(id_gds, id_stock_in, id_msm, cnt_gds, price, "
                                    "id_purchase_spec) SELECT ps.id_gds, :order, ii.id_msm, ps.cnt, "
                                    "coalesce(ps.gds_price, 0), ps.id "
                                    "FROM stk_purchase.purchase_spec ps JOIN cmn_inventory_items.inventory_items ii "
                                    "ON ii.id = ps.id_gds WHERE ps.id = :id"),
                     {{"order", Order}, {"id", Id}});
    }
  });
  ReopenAtRow(Form38->spec_in);
  if (Moved > 0) {
    TellRowMovedOn();
    // None taken: the choice stays to be looked at.
    if (Moved == Ids.size()) {
      purchase_spec->Close();
      purchase_spec->Open();
      return;
    }
  }
  Close();
}

void RegisterUnit65Classes()
{
  RegisterDBGridEhClasses();
  using F = TForm65;
  RegisterClassInfo<F, TForm>("TForm65")
    .Handler("FormCreate", &F::FormCreate)
    .Handler("Button2Click", &F::Button2Click);
}
