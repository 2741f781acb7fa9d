// DBGridEhFindDlgs.cpp: the find-text dialog of the data grid and the
// procedure that opens it over a grid.
#include "gridlib/tools/DBGridEhFindDlgs.h"

#include "gridlib/foundation/GridLibLangConsts.h"
#include "gridlib/memtable/MemTableEh.h"
#include "platform/gui/Windows.h"
#include "platform/rtl/ScopeExit.h"

#include <algorithm>

namespace {

// The shared dialog; it forgets itself when freed.
TDBGridEhFindDlg* SharedFindDlg = nullptr;

// False for a null grid, an inactive link or a dataset that is no memory table: a null DS makes
// the cast give null too.
bool GridShowsTreeEh(TCustomDBGridEh* Grid)
{
  TDataSet* DS = Grid && Grid->DataLink()->Active() ? Grid->DataLink()->DataSet() : nullptr;
  auto* MemTable = dynamic_cast<IMemTableEh*>(DS);
  return MemTable && MemTable->GetViewAsTreeList();
}

} // namespace

TDBGridEhFindDlg::TDBGridEhFindDlg(TComponent* AOwner) : TForm(AOwner) {}

// The form's OnDestroy runs in the base destructor, after this one: the
// dialog's own cleanup runs here, while the dialog is still itself.
TDBGridEhFindDlg::~TDBGridEhFindDlg()
{
  // Cleared first, so that DBGridEhFindDlg gives nil from here on and the next
  // ShowGridFindDialogEh makes a new dialog.
  if (SharedFindDlg == this)
    SharedFindDlg = nullptr;
  RunReportingErrors(this, [&] {
    FormDestroy(this);
    // Takes back the free notification, or the grid would later notify a dialog that is gone.
    SetGrid(nullptr);
  });
}

// Binds the fields by component name, so each string must match the name in the stored form
// description. The handlers are set after the lookups because they are stored in the components
// found.
void TDBGridEhFindDlg::Loaded()
{
  inherited::Loaded();
  cbText = OwnedComponent<TDBComboBoxEh>(this, "cbText");
  bFind = OwnedComponent<TButton>(this, "bFind");
  bCancel = OwnedComponent<TButton>(this, "bCancel");
  Label1 = OwnedComponent<TLabel>(this, "Label1");
  cbFindIn = OwnedComponent<TDBComboBoxEh>(this, "cbFindIn");
  Label2 = OwnedComponent<TLabel>(this, "Label2");
  cbMatchinType = OwnedComponent<TDBComboBoxEh>(this, "cbMatchinType");
  cbMatchType = OwnedComponent<TLabel>(this, "cbMatchType");
  cbFindDirection = OwnedComponent<TDBComboBoxEh>(this, "cbFindDirection");
  Label3 = OwnedComponent<TLabel>(this, "Label3");
  cbCharCase = OwnedComponent<TDBCheckBoxEh>(this, "cbCharCase");
  cbUseFormat = OwnedComponent<TDBCheckBoxEh>(this, "cbUseFormat");
  Label4 = OwnedComponent<TLabel>(this, "Label4");
  dbcTreeFindRange = OwnedComponent<TDBComboBoxEh>(this, "dbcTreeFindRange");

  bFind->OnClick = [this](TObject* Sender) { bFindClick(Sender); };
  bCancel->OnClick = [this](TObject* Sender) { bCancelClick(Sender); };
  cbFindIn->OnChange = [this](TObject* Sender) { cbFindInChange(Sender); };
  // One handler for the three boxes: a new text, direction or tree range begins a new series of
  // searches.
  const TNotifyEvent Restart = [this](TObject* Sender) { cbTextChange(Sender); };
  cbText->OnChange = Restart;
  cbFindDirection->OnChange = Restart;
  dbcTreeFindRange->OnChange = Restart;
  OnKeyDown = [this](TObject* Sender, Word& Key, TShiftState Shift) { FormKeyDown(Sender, Key, Shift); };
  OnCreate = [this](TObject* Sender) { FormCreate(Sender); };
}

void TDBGridEhFindDlg::FormCreate(TObject*)
{
  // The full height, taken before Execute can shrink the window; Execute goes back to it for a
  // tree grid.
  FSourceHeight = ClientHeight();
  cbMatchinType->SetItemIndex(0);
  // Index 2 is "all" in the order UpdateLanguageVars fills in; the other two boxes start at their
  // first item, any part and all nodes.
  cbFindDirection->SetItemIndex(2);
  dbcTreeFindRange->SetItemIndex(0);
  UpdateLanguageVars();
}

void TDBGridEhFindDlg::FormDestroy(TObject*)
{
  FFindColumnsList.Clear();
}

// Replaces a box's texts and puts the same position back. The box is without its change handler
// meanwhile, so a change of language does not pass for a change by the user and restart the
// search; the scope guard returns the handler even when filling throws.
void TDBGridEhFindDlg::SetItemsKeepingIndex(TDBComboBoxEh* Box, const QStringList& Texts)
{
  const Integer Index = Box->ItemIndex();
  const TNotifyEvent Change = std::move(Box->OnChange);
  ScopeExit Back([&] { Box->OnChange = Change; });
  Box->Items()->Clear();
  for (const String& T : Texts)
    Box->Items()->Add(T);
  Box->SetItemIndex(Index);
}

void TDBGridEhFindDlg::UpdateLanguageVars()
{
  TGridLibLanguageConsts* T = GridLibLanguageConsts();
  SetCaption(T->DBGridEhFindDlg_Caption());
  Label1->SetCaption(T->DBGridEhFindDlg_FindWhat());
  Label2->SetCaption(T->DBGridEhFindDlg_FindIn());
  cbMatchType->SetCaption(T->DBGridEhFindDlg_Match());
  Label3->SetCaption(T->DBGridEhFindDlg_Search());
  Label4->SetCaption(T->DBGridEhFindDlg_FindInTree());
  bFind->SetCaption(T->DBGridEhFindDlg_FindNext());
  bCancel->SetCaption(T->DBGridEhFindDlg_Close());
  cbCharCase->SetCaption(T->DBGridEhFindDlg_MatchCase());
  cbUseFormat->SetCaption(T->DBGridEhFindDlg_MatchFormat());
  // bFindClick reads these boxes by position, so the order of the texts is fixed: 1 is the whole
  // field, 2 is from the beginning, and anything else is any part.
  SetItemsKeepingIndex(cbMatchinType, {T->DBGridEhFindDlg_FromAnyPart(), T->DBGridEhFindDlg_WholeField(),
                                       T->DBGridEhFindDlg_FromBeging()});
  SetItemsKeepingIndex(cbFindDirection, {T->DBGridEhFindDlg_Direction_Up(), T->DBGridEhFindDlg_Direction_Down(),
                                         T->DBGridEhFindDlg_Direction_All()});
  // bFindClick casts this box's index straight to TLocateTextTreeFindRangeEh, so the texts must
  // stay in the order of that enumeration.
  SetItemsKeepingIndex(dbcTreeFindRange,
                       {T->DBGridEhFindDlg_TreeRange_InAllNodes(), T->DBGridEhFindDlg_TreeRange_InExpandedNodes(),
                        T->DBGridEhFindDlg_TreeRange_InCurrentLevel(), T->DBGridEhFindDlg_TreeRange_InCurrentNode()});
  // The column list ends in the "all columns" item, in the new language.
  if (cbFindIn->Items()->Count() > 0) {
    // The position is kept rather than the caption, as the last item's caption may have just
    // changed with the language.
    const Integer Index = cbFindIn->ItemIndex();
    FillColumnsList();
    cbFindIn->SetItemIndex(Index);
  }
}

void TDBGridEhFindDlg::Dispatch(TMessage& Message)
{
  inherited::Dispatch(Message);
  if (Message.Msg == WM_SETTINGCHANGE)
    UpdateLanguageVars();
}

// A grid that is freed takes its columns out of the dialog, and a dialog
// still showing over it closes.
void TDBGridEhFindDlg::SetGrid(TCustomDBGridEh* AGrid)
{
  if (AGrid == FGrid)
    return;
  // The old grid is still alive here: Notification sets FGrid to nil when a grid is freed.
  if (FGrid)
    FGrid->RemoveFreeNotification(this);
  FGrid = AGrid;
  if (FGrid)
    FGrid->FreeNotification(this);
}

void TDBGridEhFindDlg::Notification(TComponent* AComponent, TOperation Operation)
{
  inherited::Notification(AComponent, Operation);
  if (Operation != opRemove || !FGrid || AComponent != FGrid)
    return;
  // Set directly, not through SetGrid, which would call back into a grid that is being destroyed.
  FGrid = nullptr;
  FFindColumnsList.Clear();
  FCurInListColIndex = -1;
  if (cbFindIn) {
    const TNotifyEvent Change = std::move(cbFindIn->OnChange);
    ScopeExit Back([&] { cbFindIn->OnChange = Change; });
    // The items carry raw column pointers, so they go together with the grid.
    cbFindIn->Items()->Clear();
    cbFindIn->KeyItems()->Clear();
  }
  if (!Visible())
    return;
  // A modal dialog is ended by its result, which lets ShowModal in Execute return.
  if (FormState().Contains(fsModal))
    SetModalResult(mrCancel);
  else
    Close();
}

// Sets the dialog up in a fixed order: the grid before the column list, the list before its
// selected item, and that item before FillFindColumnsList, which reads it.
void TDBGridEhFindDlg::Execute(TCustomDBGridEh* AGrid, const String& Text, const String& ColumnFieldName,
                               const TColumnFieldsArrEh& ColumnFields, bool Modal)
{
  (void)ColumnFieldName;
  FColumnFields = ColumnFields;
  const bool Tree = GridShowsTreeEh(AGrid);
  // Without a tree the window ends where the tree range box begins: with the box at 180, the
  // client height becomes 180 and the tree row is cut off.
  SetClientHeight(Tree ? FSourceHeight : dbcTreeFindRange->Top());
  Label4->SetVisible(Tree);
  dbcTreeFindRange->SetVisible(Tree);

  FCurInListColIndex = -1;
  cbText->SetText(Text);
  SetGrid(AGrid);
  FillColumnsList();
  // The grid's current column is preselected by its caption. A hidden column is not in the list,
  // so the lookup can give -1, which FillFindColumnsList turns into "all columns".
  const Integer Selected = AGrid ? AGrid->SelectedIndex() : -1;
  if (AGrid && Selected >= 0 && Selected < AGrid->Columns()->Count())
    cbFindIn->SetItemIndex(cbFindIn->Items()->IndexOf(AGrid->Columns()->Columns(Selected)->Title()->Caption()));
  else
    cbFindIn->SetItemIndex(-1);

  IsFirstTry = true;
  // A dialog still open from an earlier call is closed first, as this call may want the other
  // mode.
  if (Visible())
    Close();
  SetActiveControl(cbText);
  FillFindColumnsList();
  if (Modal) {
    SetFormStyle(fsNormal);
    ShowModal();
    return;
  }
  SetFormStyle(fsStayOnTop);
  Show();
  SetFocus();
}

// Lists the visible columns, each item carrying its column, and then "all columns", which carries
// none. Other methods rely on that item being last. Positions count visible columns only: with A,
// a hidden B and C, the items are A, C and "all columns", so index 1 is C.
void TDBGridEhFindDlg::FillColumnsList()
{
  const TNotifyEvent Change = std::move(cbFindIn->OnChange);
  ScopeExit Back([&] { cbFindIn->OnChange = Change; });
  cbFindIn->Items()->Clear();
  if (FGrid)
    for (Integer I = 0; I < FGrid->Columns()->Count(); ++I) {
      TColumnEh* Column = FGrid->Columns()->Columns(I);
      if (Column->Visible())
        cbFindIn->Items()->AddObject(Column->Title()->Caption(), Column);
    }
  cbFindIn->Items()->Add(GridLibLanguageConsts()->FindItemNameAllEh());
  cbFindIn->KeyItems()->Assign(cbFindIn->Items());
}

// Turns the chosen item into a list of columns. With three columns Last is 3: index 3 adds items 0
// to 2, index 1 adds only item 1, and no choice becomes index 3. It ends by restarting the series,
// since other columns are now searched.
void TDBGridEhFindDlg::FillFindColumnsList()
{
  const Integer Last = cbFindIn->Items()->Count() - 1;
  if (cbFindIn->ItemIndex() < 0)
    cbFindIn->SetItemIndex(Last);
  FFindColumnsList.Clear();
  const Integer Index = cbFindIn->ItemIndex();
  for (Integer I = 0; I < Last; ++I)
    if (Index == Last || I == Index)
      if (auto* Column = static_cast<TColumnEh*>(cbFindIn->Items()->Objects(I)))
        FFindColumnsList.Add(Column);
  cbTextChange(nullptr);
}

void TDBGridEhFindDlg::cbFindInChange(TObject*)
{
  FillFindColumnsList();
}

void TDBGridEhFindDlg::cbTextChange(TObject*)
{
  IsFirstTry = true;
}

void TDBGridEhFindDlg::bCancelClick(TObject*)
{
  Close();
}

void TDBGridEhFindDlg::bFindClick(TObject*)
{
  // GetKeyState is negative while the key is down: Ctrl held during the click or Enter reverses
  // the search.
  const bool Reverse = GetKeyState(VK_CONTROL) < 0;
  const String Text = cbText->Text();
  // Each text searched for is kept once in the drop-down list, even when there is no grid to
  // search.
  if (cbText->Items()->IndexOf(Text) < 0)
    cbText->Items()->Add(Text);
  if (!FGrid || !FGrid->DataLink()->Active())
    return;

  const Integer Last = cbFindIn->Items()->Count() - 1;
  const Integer FindIn = cbFindIn->ItemIndex();
  TLocateTextOptionsEh Options;
  if (!cbCharCase->Checked())
    Options.Include(ltoCaseInsensitiveEh);
  if (cbUseFormat->Checked())
    Options.Include(ltoMatchFormatEh);
  if (FindIn == Last)
    Options.Include(ltoAllFieldsEh);

  TLocateTextDirectionEh Direction = cbFindDirection->ItemIndex() == 0   ? ltdUpEh
                                     : cbFindDirection->ItemIndex() == 1 ? ltdDownEh
                                                                         : ltdAllEh;
  // Ctrl turns up into down, and both down and "all" into up; a reversed "all" is therefore no
  // longer "all" at the next test.
  if (Reverse)
    Direction = Direction == ltdUpEh ? ltdDownEh : ltdUpEh;
  // Only the first search of a series starts from the top.
  if (!IsFirstTry && Direction == ltdAllEh)
    Direction = ltdDownEh;

  const Integer Match = cbMatchinType->ItemIndex();
  const TLocateTextMatchingEh Matching = Match == 1 ? ltmWholeEh : Match == 2 ? ltmFromBegingEh : ltmAnyPartEh;

  // A column the grid no longer holds is not searched by its old name.
  String FieldName;
  // Chosen is only compared with the grid's present columns, never dereferenced, because the
  // column it points to may have been freed. FieldName stays empty for "all columns" or when no
  // column matches.
  if (FindIn >= 0 && FindIn < Last) {
    TObject* Chosen = cbFindIn->Items()->Objects(FindIn);
    for (Integer I = 0; I < FGrid->Columns()->Count(); ++I)
      if (FGrid->Columns()->Columns(I) == Chosen)
        FieldName = FGrid->Columns()->Columns(I)->FieldName();
  }

  // No selection (-1) means all nodes.
  const Integer Range = dbcTreeFindRange->ItemIndex();
  const TLocateTextTreeFindRangeEh TreeRange = Range >= 0 && Range <= 3 ? TLocateTextTreeFindRangeEh(Range)
                                                                         : lttInAllNodesEh;
  // Only a hit ends the first try. After a miss at the start, "all" begins from the top again; a
  // miss after a hit leaves the series going down.
  if (FGrid->LocateText(FGrid, FieldName, Text, Options, Direction, Matching, TreeRange, 0, nullptr))
    IsFirstTry = false;
}

// Lets Enter search and Esc close from whichever control has the focus, unless that control needs
// the key itself.
void TDBGridEhFindDlg::FormKeyDown(TObject*, Word& Key, TShiftState Shift)
{
  (void)Shift;
  if (Key != VK_RETURN && Key != VK_ESCAPE)
    return;
  // An open drop-down list takes Enter and Esc for itself.
  TWinControl* Active = ActiveControl();
  // A nonzero answer means that the control wants the key.
  if (Active && Active->Perform(CM_WANTSPECIALKEY, Key, 0) != 0)
    return;
  if (auto* Combo = dynamic_cast<TCustomDBComboBoxEh*>(Active); Combo && Combo->ListVisible())
    return;
  if (Key == VK_ESCAPE) {
    // A modal dialog closes through its cancel button.
    if (!FormState().Contains(fsModal))
      Close();
  } else {
    bFindClick(bFind);
    // Zero marks the key as used, so that Enter is not handled a second time.
    Key = 0;
  }
  cbText->SetModified(false);
}

// ---------------------------------------------------------------------------

TDBGridEhFindDlg* DBGridEhFindDlg()
{
  return SharedFindDlg;
}

void ShowGridFindDialogEh(TCustomDBGridEh* AGrid, const String& Text, const String& ColumnFieldName,
                          const TColumnFieldsArrEh& ColumnFields, bool Modal)
{
  if (!SharedFindDlg) {
    // The classes must be registered before the form is created from its stored description.
    RegisterDBGridEhFindDlgsClasses();
    SharedFindDlg = CreateFormInstance<TDBGridEhFindDlg>(Application);
  }
  SharedFindDlg->Execute(AGrid, Text, ColumnFieldName, ColumnFields, Modal);
}

void RegisterDBGridEhFindDlgsClasses()
{
  static bool Done = false;
  // Called again whenever a new shared dialog is made, so repeated calls must do nothing.
  if (Done)
    return;
  Done = true;
  RegisterStdCtrlsClasses();
  RegisterDBCtrlsEhClasses();
  RegisterDBCtrlsEhComboBoxClasses();
  RegisterClassInfo<TDBGridEhFindDlg, TForm>("TDBGridEhFindDlg");
}
