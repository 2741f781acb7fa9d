// Unit38.cpp: the lines of a raw-material receipt order and their posting.
#include "app/documents/Unit38.h"

#include "app/Project1.h"
#include "app/Unit6.h"
#include "app/documents/Unit37.h"
#include "app/documents/Unit40.h"
#include "app/documents/Unit42.h"
#include "app/documents/Unit65.h"
#include "gridlib/editors/DBCtrlsEh.h"
#include "platform/data/ADODB.h"
#include "platform/data/DB.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/StdCtrls.h"
#include "platform/rtl/ScopeExit.h"

// Shows the lines of the order that Form37 has put into OrderId and into the parameter of spec_in
// before the form appears. Form40 adds and changes lines, and reads OrderId and spec_in back from
// here when it writes. The accept flag divides the lines: an unposted one may be changed, deleted
// or posted, while the statements that change or delete carry "not accept" and so leave a posted
// one alone. A double click posts through PostReceiptLine, and its result goes to ShowDocumentStop
// together with the refresh of the lists.
TFormObject<TForm38> Form38("Form38");

TForm38::TForm38(TComponent* AOwner) : TForm(AOwner) {}

TForm38::~TForm38()
{
  if (Form38 == this)
    Form38 = nullptr;
}

void TForm38::Loaded()
{
  inherited::Loaded();
  BindListParts(this);
  BindOwned(this, GroupBox1, "GroupBox1", DBEditEh1, "DBEditEh1", DBEditEh2, "DBEditEh2", DBEditEh3, "DBEditEh3",
            DBEditEh4, "DBEditEh4", Button6, "Button6", spec_in, "spec_in");
}

void TForm38::FormCreate(TObject*)
{
  CommonFormSetup(this);
  SetPosition(poDesktopCenter);
}

static bool HasLine(TADOQuery* Lines) { return Lines->Active() && !Lines->IsEmpty(); }

static bool LinePosted(TADOQuery* Lines) { return FieldFlag(Lines->FieldByName(QStringLiteral("accept"))); }

void TForm38::DBGridEh1GetCellParams(TObject*, TColumnEh*, TFont*, TColor& Background, TGridDrawState)
{
  // HasLine comes first because LinePosted reads the current record without checking that there is
  // one.
  if (HasLine(spec_in) && !LinePosted(spec_in))
    Background = DraftLineColor;
}

// The item and its unit of an earlier line must not stand behind the
// emptied boxes.
void TForm38::Button1Click(TObject*)
{
  Form40->Edit2->Clear();
  Form40->Edit3->Clear();
  Form40->Edit4->Clear();
  Form40->ItemId = 0;
  Form40->MsmId = 0;
  Form40->GroupBox1->SetCaption(QStringLiteral("Приходный ордер № ") + IntToStr(OrderId));
  // Tag 1 makes Form40 insert a line into OrderId; Button2Click sets 0, which makes it update the
  // line in LineId.
  Form40->SetTag(1);
  TADOTable* Units = DataModule6->msm;
  ScopeExit CloseUnits([Units] { Units->Close(); });
  Units->Open();
  Form40->ShowModal();
}

void TForm38::Button2Click(TObject*)
{
  if (!HasLine(spec_in))
    return;
  // Taken before the dialog, because Form40 reopens spec_in after a write; the place is used below
  // to bring the cursor back.
  const TListPlace Place = ListPlace(spec_in);
  Form40->Edit2->SetText(Trim(spec_in->FieldByName(QStringLiteral("marka"))->AsString()));
  Form40->ItemId = spec_in->FieldByName(QStringLiteral("id_gds"))->AsInteger();
  // LineId is the key that Form40's update uses. MsmId is left alone here, as that update takes
  // the unit from the item's own catalogue row.
  Form40->LineId = spec_in->FieldByName(QStringLiteral("id"))->AsInteger();
  Form40->Edit3->SetText(spec_in->FieldByName(QStringLiteral("cnt_gds"))->AsString());
  Form40->Edit4->SetText(spec_in->FieldByName(QStringLiteral("price"))->AsString());
  Form40->SetTag(0);
  TADOTable* Units = DataModule6->msm;
  ScopeExit CloseUnits([Units] { Units->Close(); });
  Units->Open();
  Form40->ShowModal();
  // The reopened list can come back empty if the lines were deleted meanwhile, and then there is
  // no row to return to.
  if (!spec_in->IsEmpty())
    ReturnToPlace(spec_in, Place);
}

// The delete names the state it expects: a line posted meanwhile stays.
void TForm38::Button3Click(TObject*)
{
  if (!HasLine(spec_in))
    return;
  // This test answers from the list as it was read, which may be out of date; the condition in the
  // delete below decides on the server.
  if (LinePosted(spec_in)) {
    Application->MessageBox(QStringLiteral("Невозможно удалить принятую строку спецификации!"),
                            QStringLiteral("Ошибка"), MB_OK | MB_ICONERROR);
    return;
  }
  DeleteListRow(spec_in, QStringLiteral("delete from stk_stocks.spec_in where id=:id and not accept"),
                QStringLiteral("Невозможно удалить строку: пока окно было открыто, другой пользователь принял её на "
                               "склад. Ничего не удалено."));
}

// The order list shows whether the order still has unposted lines.
void TForm38::Button4Click(TObject*)
{
  // Reopening reads cnt_accept afresh, and Form37 colours its rows by it.
  if (DataModule6->stock_in->Active())
    ReopenAtRow(DataModule6->stock_in);
}

void TForm38::Button6Click(TObject*)
{
  TADOQuery* Lines = Form65->purchase_spec;
  ScopeExit CloseLines([Lines] { Lines->Close(); });
  Lines->Open();
  Form65->ShowModal();
}

// The row is first locked and compared with what the list showed, then the server function does
// the posting and answers with a text: empty for success, otherwise a reason code. Each known code
// becomes a message for the user, and an unknown one is shown as it came, so a new code on the
// server is never taken for a posting.
TDocumentRun PostReceiptLine(TADOConnection* Db, Integer LineId, const TRowAsRead& Seen)
{
  return RunDocumentAction(Db, QStringLiteral("Строка не принята на склад, ничего не записано."),
                           [Db, LineId, &Seen](TDocumentStatements& S) {
    // Posted only as the list showed the line; one deleted is told below.
    TRowAsRead Now;
    // Only a changed row is refused here. One that has been deleted goes on to the server
    // function, whose "gone" is sorted out below: if the line still exists it was posted already
    // and the message is empty, otherwise the user is told of the deletion.
    if (LockRowAsShown(Db, QStringLiteral("stk_stocks.spec_in"), LineId, Seen, Now) == TRowNow::Changed)
      RefuseDocument(RowMovedOnText());
    // The posting moves the stock with rights the user does not hold.
    const String Stop = VarToStr(S.Scalar("SELECT stk_stocks.post_receipt_line(:id)", {{"id", LineId}}));
    // Posted meanwhile is what was asked; deleted meanwhile is told.
    if (Stop == QLatin1String("gone"))
      RefuseDocument(S.RowThere("stk_stocks.spec_in", LineId)
                       ? ""
                       : "Строку приходного ордера удалил другой пользователь: она не принята на склад.");
    if (Stop == QLatin1String("uncounted"))
      RefuseDocument("Количество в строке должно быть больше 0: строка не принята на склад.");
    // The average needs a total above 0. With -8 in stock over the warehouses, a line of 5 leaves
    // -3, and the line is refused.
    if (Stop == QLatin1String("no_average"))
      RefuseDocument("Остаток ТМЦ на складах с этой строкой не больше 0: средняя цена не определена, строка не "
                    "принята на склад.");
    // Only no answer is a posting.
    if (!Stop.isEmpty())
      RefuseDocument(QStringLiteral("Сервер не принял строку на склад: ") + Stop);
  });
}

// A posted line does nothing; a line another client posted meanwhile is
// shown posted.
void TForm38::DBGridEh1DblClick(TObject*)
{
  if (!DoubleClickOnCurrentRow(DBGridEh1))
    return;
  if (!HasLine(spec_in) || LinePosted(spec_in))
    return;
  const TDocumentRun Run = PostReceiptLine(DataModule6->ADO_DB, spec_in->FieldByName(QStringLiteral("id"))->AsInteger(),
                                           RowAsRead(spec_in, {}));
  // Posting changes the stock as well as the line, so the stock list is reread too, but only if it
  // is open.
  ShowDocumentStop(Run, [this] {
    ReopenAtRow(spec_in);
    if (DataModule6->stock->Active())
      ReopenAtRow(DataModule6->stock);
  });
}

void RegisterUnit38Classes()
{
  RegisterDBGridEhClasses();
  using F = TForm38;
  RegisterClassInfo<F, TForm>("TForm38")
    .Property("OrderId", &F::OrderId, [](F* Form, Integer V) { Form->OrderId = V; })
    .Handler("FormCreate", &F::FormCreate)
    .Handler("Button1Click", &F::Button1Click)
    .Handler("Button2Click", &F::Button2Click)
    .Handler("Button3Click", &F::Button3Click)
    .Handler("Button4Click", &F::Button4Click)
    .Handler("Button6Click", &F::Button6Click)
    .Handler("DBGridEh1DblClick", &F::DBGridEh1DblClick)
    .Handler("DBGridEh1GetCellParams", &F::DBGridEh1GetCellParams);
}
