// Unit57.cpp: the choice of an issue line's warehouse.
#include "app/documents/Unit57.h"

#include "app/Project1.h"
#include "app/Unit6.h"
#include "app/documents/Unit47.h"
#include "platform/data/ADODB.h"
#include "platform/data/DB.h"
#include "platform/data/DBCtrls.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/StdCtrls.h"

// Lets the user choose which warehouse supplies the issue line under the cursor of the data
// module's spec_out query. The candidates come from stk_id, and the choice is handed to
// ChooseIssueWarehouse together with the line as the list read it. The result decides whether the
// dialog stays open or closes.
TFormObject<TForm57> Form57("Form57");

TForm57::TForm57(TComponent* AOwner) : TForm(AOwner) {}

TForm57::~TForm57()
{
  if (Form57 == this)
    Form57 = nullptr;
}

void TForm57::Loaded()
{
  inherited::Loaded();
  BindOwned(this, LCB_id_stk, "LCB_id_stk", Button1, "Button1", Button2, "Button2", DS_stk_id, "DS_stk_id", stk_id,
            "stk_id");
}

void TForm57::FormCreate(TObject*)
{
  CommonFormSetup(this);
  SetPosition(poDesktopCenter);
}

// The warehouse chosen in the box, or the first one when none is chosen;
// an item no warehouse holds has none to choose.
void TForm57::Button1Click(TObject*)
{
  TADOQuery* Issues = DataModule6->spec_out;
  if (!Issues->Active() || Issues->IsEmpty())
    return;
  const Variant Chosen = LCB_id_stk->KeyValue();
  // Locate does two jobs: it proves the chosen key is among the candidates and moves stk_id onto
  // that row, whose id is read below. With candidates 3 and 5, a chosen 7 ends in the shortage
  // message, while no choice takes whichever row is first.
  if (stk_id->IsEmpty() || (!VarIsNull(Chosen) && !VarIsEmpty(Chosen) &&
                            !stk_id->Locate(QStringLiteral("id"), Chosen, {}))) {
    Application->MessageBox(QStringLiteral("Недостаточно ТМЦ на складе!"), QStringLiteral("Ошибка"),
                            MB_OK | MB_ICONERROR);
    return;
  }
  if (VarIsNull(Chosen) || VarIsEmpty(Chosen))
    stk_id->First();
  const TDocumentRun Run = ChooseIssueWarehouse(DataModule6->ADO_DB, Issues->FieldByName(QStringLiteral("id"))->AsInteger(),
                                                stk_id->FieldByName(QStringLiteral("id"))->AsInteger(),
                                                Issues->FieldByName(QStringLiteral("id_stock_out"))->AsInteger(),
                                                RowAsRead(Issues, {}));
  // A run that wrote nothing, for a known reason with a text to show, keeps the dialog open for
  // another choice. An unknown outcome goes on to the closing path instead, because the line may
  // have been written.
  if (!Run.Written && Run.Stop != TReserveOutcome::Unknown && !Run.Shown.Text.isEmpty()) {
    ShowDocumentStop(Run);
    return;
  }
  ShowDocumentStop(Run, [Issues] { ReopenAtRow(Issues); });
  Close();
}

void RegisterUnit57Classes()
{
  using F = TForm57;
  RegisterClassInfo<F, TForm>("TForm57")
    .Handler("FormCreate", &F::FormCreate)
    .Handler("Button1Click", &F::Button1Click);
}
