// DBGridEhFindDlgs.h: the data grid's find-text dialog: one dialog for the
// whole program, opened by Ctrl+F over any grid; each "find next" makes the
// grid locate the next cell that holds the text.
#pragma once

#include "gridlib/dbgrid/DBGridEh.h"
#include "gridlib/editors/DBCtrlsEh.h"
#include "platform/gui/Forms.h"
#include "platform/gui/StdCtrls.h"

class TDBGridEhFindDlg : public TForm {
  VELMORA_CLASS(TDBGridEhFindDlg)
  using inherited = TForm;
public:
  explicit TDBGridEhFindDlg(TComponent* AOwner);
  ~TDBGridEhFindDlg() override;

  // The components of the stored form description.
  TDBComboBoxEh* cbText = nullptr;
  TButton* bFind = nullptr;
  TButton* bCancel = nullptr;
  TLabel* Label1 = nullptr;
  TDBComboBoxEh* cbFindIn = nullptr;
  TLabel* Label2 = nullptr;
  TDBComboBoxEh* cbMatchinType = nullptr;
  TLabel* cbMatchType = nullptr;
  TDBComboBoxEh* cbFindDirection = nullptr;
  TLabel* Label3 = nullptr;
  TDBCheckBoxEh* cbCharCase = nullptr;
  TDBCheckBoxEh* cbUseFormat = nullptr;
  TLabel* Label4 = nullptr;
  TDBComboBoxEh* dbcTreeFindRange = nullptr;

  // The grid being searched; nil once it was freed.
  TCustomDBGridEh* Grid() const { return FGrid; }
  // No hit yet since the dialog opened or an option changed.
  bool FirstTry() const { return IsFirstTry; }
  const TColumnsEhList& FindColumnsList() const { return FFindColumnsList; }

  // Prepares the dialog over AGrid and shows it, modally or staying on top.
  virtual void Execute(TCustomDBGridEh* AGrid, const String& Text, const String& ColumnFieldName,
                       const TColumnFieldsArrEh& ColumnFields, bool Modal);
  // Takes every caption and item text from the library's text table.
  virtual void UpdateLanguageVars();
  void FillColumnsList();
  void FillFindColumnsList();

  void bFindClick(TObject* Sender);
  void bCancelClick(TObject* Sender);
  void cbFindInChange(TObject* Sender);
  void cbTextChange(TObject* Sender);
  void FormKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
  void FormCreate(TObject* Sender);
  void FormDestroy(TObject* Sender);

protected:
  void Loaded() override;
  void Dispatch(TMessage& Message) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  void SetGrid(TCustomDBGridEh* AGrid);
  void SetItemsKeepingIndex(TDBComboBoxEh* Box, const QStringList& Texts);

  TCustomDBGridEh* FGrid = nullptr;
  bool IsFirstTry = true;
  TColumnsEhList FFindColumnsList;
  Integer FCurInListColIndex = -1;
  TColumnFieldsArrEh FColumnFields;
  Integer FSourceHeight = 0;
};

// The find-dialog procedure every grid reaches through its center:
// makes the dialog on first use (owned by the application) and runs it.
void ShowGridFindDialogEh(TCustomDBGridEh* AGrid, const String& Text, const String& ColumnFieldName,
                          const TColumnFieldsArrEh& ColumnFields, bool Modal);
// The shared dialog; nil before the first use.
TDBGridEhFindDlg* DBGridEhFindDlg();

void RegisterDBGridEhFindDlgsClasses();
