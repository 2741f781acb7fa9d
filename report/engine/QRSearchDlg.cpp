// QRSearchDlg.cpp: the preview's text-search dialog.
#include "report/engine/QRSearchDlg.h"

#include "report/engine/QRPrev.h"

// Builds the search form in code and reports how it was left. Clicking a button, or pressing Enter
// or Esc in the edit, ends in the same two click handlers, which set the cancel flag and then the
// modal result that closes the dialog. The caller reads the flag, the edit and the check box
// afterwards.
TSearchDlg::TSearchDlg(TComponent* AOwner) : TForm(AOwner, 0)
{
  SetBorderStyle(TFormBorderStyle::bsDialog);
  SetBorderIcons({});
  SetPosition(TPosition::poScreenCenter);
  SetClientWidth(305);
  SetClientHeight(118);
  // The form must see keys before the focused edit does, or KeyDown would never get Enter and Esc.
  SetKeyPreview(true);

  Label1 = new TLabel(this);
  Label1->SetParent(this);
  Label1->SetBounds(12, 12, 200, 13);
  Edit1 = new TEdit(this);
  Edit1->SetParent(this);
  Edit1->SetBounds(12, 30, 281, 21);
  CheckBox1 = new TCheckBox(this);
  CheckBox1->SetParent(this);
  CheckBox1->SetBounds(12, 60, 150, 17);
  SpeedButton2 = new TSpeedButton(this);
  SpeedButton2->SetParent(this);
  SpeedButton2->SetBounds(132, 86, 75, 25);
  SpeedButton2->OnClick = [this](TObject* S) { SpeedButton2Click(S); };
  SpeedButton1 = new TSpeedButton(this);
  SpeedButton1->SetParent(this);
  SpeedButton1->SetBounds(218, 86, 75, 25);
  SpeedButton1->OnClick = [this](TObject* S) { SpeedButton1Click(S); };

  namespace T = qrprevtext;
  Label1->SetCaption(T::Text(T::SearchText));
  CheckBox1->SetCaption(T::Text(T::MatchCase));
  SpeedButton2->SetCaption(T::Text(T::Search));
  SpeedButton1->SetCaption(T::Text(T::Cancel));
  SetCaption(T::Text(T::SearchForText));
  SetActiveControl(Edit1);
}

void TSearchDlg::SpeedButton1Click(TObject*)
{
  cancel = true;
  SetModalResult(mrCancel);
}

void TSearchDlg::SpeedButton2Click(TObject*)
{
  // No other code in this class clears the flag; it starts true, so a new dialog closed without a
  // search counts as cancelled.
  cancel = false;
  SetModalResult(mrOk);
}

// Speed buttons take no focus: Enter searches and Esc cancels from the edit.
void TSearchDlg::KeyDown(Word& Key, TShiftState Shift)
{
  if (Key == VK_RETURN)
    SpeedButton2Click(this);
  else if (Key == VK_ESCAPE)
    SpeedButton1Click(this);
  else
    TForm::KeyDown(Key, Shift);
}
