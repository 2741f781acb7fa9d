// DropDownTestForm.h: a drop-down form built in code with an OK button, one
// whose showing fails and a form that cannot drop down, for the drop-down
// tests.
#pragma once

#include "gridlib/editors/DropDownFormEh.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <functional>

class TOkDropDownFormEh : public TCustomDropDownFormEh {
  VELMORA_CLASS(TOkDropDownFormEh)
public:
  TOkDropDownFormEh(TComponent* AOwner, Integer Width, Integer Height) : TCustomDropDownFormEh(AOwner, 0)
  {
    SetBounds(0, 0, Width, Height);
    Ok = new TButton(this);
    Ok->SetParent(this);
    Ok->SetBounds(20, 40, 80, 25);
    // OK gives the result and ends the drop-down, run modally or not.
    Ok->OnClick = [this](TObject*) {
      SetModalResult(mrOk);
      Close();
    };
  }
  TButton* Ok = nullptr;
};

// A drop-down whose showing fails.
class TFailingDropDownFormEh : public TOkDropDownFormEh {
  VELMORA_CLASS(TFailingDropDownFormEh)
public:
  explicit TFailingDropDownFormEh(TComponent* AOwner) : TOkDropDownFormEh(AOwner, 300, 200)
  {
    OnShow = [](TObject*) { throw Exception(QStringLiteral("no room to show")); };
  }
};

// A plain form, which cannot drop down.
class TPlainFormEh : public TForm {
  VELMORA_CLASS(TPlainFormEh)
public:
  explicit TPlainFormEh(TComponent* AOwner) : TForm(AOwner, 0) {}
};

// Makes the two forms above known by their class names.
inline void RegisterDropDownTestForms()
{
  static bool Done = false;
  if (Done)
    return;
  Done = true;
  RegisterClassInfo<TFailingDropDownFormEh, TCustomDropDownFormEh>("TFailingDropDownFormEh");
  RegisterClassInfo<TPlainFormEh, TForm>("TPlainFormEh");
  RegisterClasses({TFailingDropDownFormEh::StaticClass(), TPlainFormEh::StaticClass()});
}

// Names each form class that cannot open in Params in turn and runs Open
// (which answers Handled): the form made for the call is gone afterwards,
// from the screen and from Owner, and Control is not held down.
inline void ExpectUnopenedFormsFreed(TDropDownFormCallParamsEh* Params, TComponent* Owner,
                                     TEditButtonControlEh* Control, const std::function<bool()>& Open)
{
  RegisterDropDownTestForms();
  struct TCase {
    const char* ClassName;
    bool Raises;
  };
  const TCase Cases[] = {{"TPlainFormEh", false}, {"TFailingDropDownFormEh", true}};
  Params->SetDropDownForm(nullptr);
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.ClassName);
    const Integer Forms = Screen->FormCount();
    const Integer Owned = Owner->ComponentCount();
    Params->SetDropDownFormClassName(QString::fromLatin1(C.ClassName));
    if (C.Raises)
      EXPECT_THROW(Open(), Exception);
    else
      EXPECT_FALSE(Open());
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(Screen->FormCount(), Forms);
    EXPECT_EQ(Owner->ComponentCount(), Owned);
    EXPECT_FALSE(Control->AlwaysDown());
  }
}
