// Unit59.cpp: the needs overview.
#include "app/documents/Unit59.h"

#include "app/Project1.h"
#include "app/Unit6.h"
#include "platform/data/ADODB.h"
#include "platform/data/DB.h"

TFormObject<TForm59> Form59("Form59");

TForm59::TForm59(TComponent* AOwner) : TForm(AOwner) {}

TForm59::~TForm59()
{
  if (Form59 == this)
    Form59 = nullptr;
}

void TForm59::Loaded()
{
  inherited::Loaded();
  DBGridEh1 = OwnedComponent<TDBGridEh>(this, "DBGridEh1");
  Panel1 = OwnedComponent<TPanel>(this, "Panel1");
  Button1 = OwnedComponent<TButton>(this, "Button1");
  Button4 = OwnedComponent<TButton>(this, "Button4");
  DataSource1 = OwnedComponent<TDataSource>(this, "DataSource1");
  gds_needed = OwnedComponent<TADOQuery>(this, "gds_needed");
}

// "Новая заявка" has no command: it is not offered as if it had one.
void TForm59::FormCreate(TObject*)
{
  CommonFormSetup(this);
  SetPosition(poDesktopCenter);
  Button1->SetEnabled(false);
}

void TForm59::DBGridEh1GetCellParams(TObject*, TColumnEh*, TFont* AFont, TColor& Background, TGridDrawState)
{
  if (!gds_needed->Active() || gds_needed->IsEmpty())
    return;
  // "Купить" shows no negative amount: the stock over the need is told by
  // the colour alone.
  const Integer ToBuy = gds_needed->FieldByName(QStringLiteral("gds_need"))->AsInteger();
  const Integer Over = gds_needed->FieldByName(QStringLiteral("gds_stk"))->AsInteger() -
                       gds_needed->FieldByName(QStringLiteral("all_gds_need"))->AsInteger();
  if (ToBuy > 0) {
    Background = NeedToBuyBackground;
    AFont->SetColor(NeedToBuyFont);
  } else if (Over > 0) {
    Background = NeedCoveredBackground;
    AFont->SetColor(NeedCoveredFont);
  }
}

void RegisterUnit59Classes()
{
  RegisterDBGridEhClasses();
  RegisterClassInfo<TForm59, TForm>("TForm59")
    .Handler("FormCreate", &TForm59::FormCreate)
    .Handler("DBGridEh1GetCellParams", &TForm59::DBGridEh1GetCellParams);
}
