// Unit62.cpp: the lines of a purchase request.
#include "app/documents/Unit62.h"

#include "app/Project1.h"
#include "app/RowAsRead.h"
#include "app/Unit6.h"
#include "app/documents/Unit48.h"
#include "app/documents/Unit60.h"
#include "app/documents/Unit63.h"
#include "app/documents/Unit66.h"
#include "gridlib/dbgrid/DBGridEh.h"
#include "gridlib/editors/DBCtrlsEh.h"
#include "platform/data/ADODB.h"
#include "platform/data/DB.h"
#include "platform/gui/Dialogs.h"
#include "platform/rtl/ScopeExit.h"

// Maintains the lines of one purchase request, where the state of a line decides what may be done
// to it. The caller sets PurchaseDocId and opens purchase_spec for that request before showing the
// form, as Form60 does. A double click switches a line between drawn up and being bought, new
// lines and prices go through Form63 and Form66, and only drawn-up lines can be deleted. Changes
// of state and deletions repeat the expected state in their SQL, since the list may be older than
// the database.
TFormObject<TForm62> Form62("Form62");

TForm62::TForm62(TComponent* AOwner) : TForm(AOwner) {}

TForm62::~TForm62()
{
  if (Form62 == this)
    Form62 = nullptr;
}

void TForm62::Loaded()
{
  inherited::Loaded();
  GroupBox1 = OwnedComponent<TGroupBox>(this, "GroupBox1");
  DBEditEh1 = OwnedComponent<TDBEditEh>(this, "DBEditEh1");
  DBEditEh2 = OwnedComponent<TDBEditEh>(this, "DBEditEh2");
  DBEditEh3 = OwnedComponent<TDBEditEh>(this, "DBEditEh3");
  DBEditEh4 = OwnedComponent<TDBEditEh>(this, "DBEditEh4");
  DBGridEh1 = OwnedComponent<TDBGridEh>(this, "DBGridEh1");
  Panel1 = OwnedComponent<TPanel>(this, "Panel1");
  Button1 = OwnedComponent<TButton>(this, "Button1");
  Button2 = OwnedComponent<TButton>(this, "Button2");
  Button3 = OwnedComponent<TButton>(this, "Button3");
  Button4 = OwnedComponent<TButton>(this, "Button4");
  DataSource1 = OwnedComponent<TDataSource>(this, "DataSource1");
  purchase_spec = OwnedComponent<TADOQuery>(this, "purchase_spec");
}

void TForm62::FormCreate(TObject*)
{
  CommonFormSetup(this);
  SetPosition(poDesktopCenter);
}

// The request list's total follows the lines changed here.
void TForm62::FormClose(TObject*, TCloseAction&)
{
  if (Form60->purchase_doc->Active())
    ReopenAtRow(Form60->purchase_doc);
}

// Must be asked before LineState, which reads the field with no check of its own.
static bool HasCurrentLine(TADOQuery* Lines) { return Lines->Active() && !Lines->IsEmpty(); }

static Integer LineState(TADOQuery* Lines) { return Lines->FieldByName(QStringLiteral("state"))->AsInteger(); }

static void RefuseLine(const String& Text)
{
  Application->MessageBox(Text, QStringLiteral("Ошибка"), MB_OK | MB_ICONERROR);
}

void TForm62::Button1Click(TObject*)
{
  // Form63 keeps what it last held between showings, so each box is emptied before a new line is
  // entered.
  Form63->Edit1->Clear();
  Form63->Edit2->Clear();
  Form63->Edit3->Clear();
  Form63->GroupBox1->SetCaption(QStringLiteral("Заявка на закупку № ") + IntToStr(PurchaseDocId));
  Form63->Label2->SetCaption(String());
  // A material of an earlier line must not stand behind the emptied box.
  Form63->MaterialId = 0;
  Form63->SetTag(1);
  TADOTable* Units = DataModule6->msm;
  // The units table is open only while the dialog runs; the scope guard closes it on every way
  // out, an exception from ShowModal included.
  Units->Open();
  ScopeExit CloseUnits([Units] { Units->Close(); });
  Form63->ShowModal();
}

// Drawn up and being bought alternate; a received line stays as it is. The
// statement names the state it expects, so a line another user changed
// meanwhile is left alone and shown as it now stands.
void TForm62::DBGridEh1DblClick(TObject*)
{
  if (!DoubleClickOnCurrentRow(DBGridEh1))
    return;
  if (!HasCurrentLine(purchase_spec))
    return;
  // Tested before the state, so a price of 0 stops the move whichever state the line is in.
  if (purchase_spec->FieldByName(QStringLiteral("gds_price"))->AsCurrency() == 0) {
    RefuseLine(QStringLiteral("Цена не может быть 0!"));
    return;
  }
  const Integer State = LineState(purchase_spec);
  // Leaves exactly two states for the statement below, which can then pick the new one with a
  // single condition.
  if (State != PurchaseDrawnUp && State != PurchaseBuying)
    return;
  const Integer Line = purchase_spec->FieldByName(QStringLiteral("id"))->AsInteger();
  // Moved only from the line as the list shows it.
  const TRowAsRead Shown = RowAsRead(purchase_spec, {});
  // Not known to be written: the list is read again and the clerk told.
  bool Moved = false;
  // Two checks work together. The comparison with the row as shown finds a change made before this
  // write, and the state in the WHERE clause finds one that lands between the comparison and the
  // update. In that second case the update matches 0 rows, 0 differs from 1, and Moved becomes
  // true.
  if (!RunListWrite(purchase_spec, [&] {
        Moved = !RowStillAsShown(QStringLiteral("stk_purchase.purchase_spec"), Line, Shown);
        if (Moved)
          return;
        Moved = ExecuteCount(DataModule6->cmd_all,
                             QStringLiteral("UPDATE stk_purchase.purchase_spec SET state=:state WHERE id=:id and "
                                            "state=:was"),
                             {{"state", Integer(State == PurchaseDrawnUp ? PurchaseBuying : PurchaseDrawnUp)},
                              {"id", Line}, {"was", State}}) != 1;
      }))
    return;
  // Reopened before the message, so the clerk already sees the line as it now stands when told
  // that it moved on.
  ReopenAtRow(purchase_spec);
  if (Moved)
    TellRowMovedOn();
}

void TForm62::DBGridEh1Columns3CellButtons0Click(TObject*, bool& Handled)
{
  Handled = true;
  // A received line keeps its price. The order of the tests matters: the state is read only once a
  // current row is known to exist.
  if (!HasCurrentLine(purchase_spec) || LineState(purchase_spec) == PurchaseReceived)
    return;
  Form66->GroupBox1->SetCaption(purchase_spec->FieldByName(QStringLiteral("ii_s_caption"))->AsString());
  Form66->Edit1->SetText(purchase_spec->FieldByName(QStringLiteral("gds_price"))->AsString());
  Form66->ShowModal();
}

void TForm62::Button3Click(TObject*)
{
  if (!HasCurrentLine(purchase_spec))
    return;
  // Three cases: a received line is passed over silently, one being bought gets a message, and a
  // drawn-up one goes on to the delete.
  const Integer State = LineState(purchase_spec);
  if (State == PurchaseReceived)
    return;
  if (State == PurchaseBuying) {
    RefuseLine(QStringLiteral("Невозможно удалить принятую строку спецификации!"));
    return;
  }
  // The state read above comes from the list, so the statement tests it again: a line taken into
  // purchase meanwhile matches no row, and the text given here explains why it stayed.
  DeleteListRow(purchase_spec, QStringLiteral("delete from stk_purchase.purchase_spec where id=:id and state=0"),
                QStringLiteral("Невозможно удалить строку: пока окно было открыто, другой пользователь взял её в "
                               "закупку. Ничего не удалено."));
}

void RegisterUnit62Classes()
{
  // The grid's classes are registered along with the form because it holds a TDBGridEh.
  RegisterDBGridEhClasses();
  using F = TForm62;
  RegisterClassInfo<F, TForm>("TForm62")
    .Property("PurchaseDocId", &F::PurchaseDocId, [](F* Form, Integer V) { Form->PurchaseDocId = V; })
    .Handler("FormCreate", &F::FormCreate)
    .Handler("FormClose", &F::FormClose)
    .Handler("Button1Click", &F::Button1Click)
    .Handler("Button3Click", &F::Button3Click)
    .Handler("DBGridEh1DblClick", &F::DBGridEh1DblClick)
    .Handler("DBGridEh1Columns3CellButtons0Click", &F::DBGridEh1Columns3CellButtons0Click);
}
