// DBGridEhSimpleFilterDlg.cpp: the custom-filter dialog of a grid column and
// the procedure that shows it.
#include "gridlib/tools/DBGridEhSimpleFilterDlg.h"

#include "gridlib/foundation/GridLibLangConsts.h"

namespace {

// One dialog serves all grids: ShowDBGridEhSimpleFilterDialog makes it on first use with
// Application as owner, and the destructor sets this back to null so that a later call makes a new
// one.
TDBGridEhSimpleFilterDialog* SharedSimpleFilterDialog = nullptr;

// The operator codes of the boxes: their texts and the filter sign.
const char* const SimpleFilterSigns[] = {"",   "=",  "<>", ">",  ">=", "<",  "<=",  "~",     "!~",    "~",
                                         "!~", "~",  "!~", "~",  "!~", "in", "!in", "=Null", "<>Null"};

// The code is also the index into SimpleFilterSigns, so both must keep the same order. Code 0, the
// empty choice, has no text.
String SimpleFilterOperatorText(Integer Code)
{
  TGridLibLanguageConsts* L = GridLibLanguageConsts();
  switch (Code) {
  case 1: return L->SimpFilter_equals();
  case 2: return L->SimpFilter_does_not_equal();
  case 3: return L->SimpFilter_is_greate_than();
  case 4: return L->SimpFilter_is_greate_than_or_equall_to();
  case 5: return L->SimpFilter_is_less_than();
  case 6: return L->SimpFilter_is_less_than_or_equall_to();
  case 7: return L->SimpFilter_begins_with();
  case 8: return L->SimpFilter_does_not_begin_with();
  case 9: return L->SimpFilter_ends_with();
  case 10: return L->SimpFilter_does_not_end_with();
  case 11: return L->SimpFilter_contains();
  case 12: return L->SimpFilter_does_not_contain();
  case 13: return L->SimpFilter_like();
  case 14: return L->SimpFilter_not_like();
  case 15: return L->SimpFilter_in_list();
  case 16: return L->SimpFilter_not_in_list();
  case 17: return L->SimpFilter_is_blank();
  case 18: return L->SimpFilter_is_not_blank();
  default: return String();
  }
}

bool IsPatternCode(Integer Code) { return Code >= 7 && Code <= 14; }

// "%" that is a wildcard, not the first of a doubled "%%".
bool StartsWithWildcard(const String& T) { return T.startsWith(u'%') && !(T.size() > 1 && T[1] == u'%'); }
// The character at At follows an odd run of escape characters: a literal.
bool EscapedAt(const String& T, qsizetype At, QChar Escape)
{
  // Counts the escape characters directly before At. With "/" as escape, the "%" in "a/%" follows
  // one and is a literal; in "a//%" it follows two, which are an escaped "/", so the "%" stays a
  // wildcard. A null escape gives a run of 0.
  qsizetype Run = 0;
  while (!Escape.isNull() && At - 1 - Run >= 0 && T[At - 1 - Run] == Escape)
    ++Run;
  return Run % 2 == 1;
}
bool EndsWithWildcard(const String& T, QChar Escape)
{
  const qsizetype Last = T.size() - 1;
  if (!T.endsWith(u'%') || EscapedAt(T, Last, Escape))
    return false;
  // A doubled "%%" at the end is no wildcard, unless the first of the two is itself escaped. "ab%"
  // gives true and "ab%%" false, while "ab/%%" with escape "/" gives true: a literal "%" and then
  // a wildcard.
  return !(Last > 0 && T[Last - 1] == u'%' && !EscapedAt(T, Last - 1, Escape));
}

} // namespace

TDBGridEhSimpleFilterDialog::TDBGridEhSimpleFilterDialog(TComponent* AOwner) : TForm(AOwner) {}

TDBGridEhSimpleFilterDialog::~TDBGridEhSimpleFilterDialog()
{
  // Only the shared dialog clears the pointer; another instance of the form leaves it alone.
  if (SharedSimpleFilterDialog == this)
    SharedSimpleFilterDialog = nullptr;
}

void TDBGridEhSimpleFilterDialog::Loaded()
{
  inherited::Loaded();
  // The controls are found by their names in the form, so a control renamed there must be renamed
  // here too.
  Label1 = OwnedComponent<TLabel>(this, "Label1");
  Bevel1 = OwnedComponent<TBevel>(this, "Bevel1");
  ComboBox1 = OwnedComponent<TComboBox>(this, "ComboBox1");
  Edit1 = OwnedComponent<TEdit>(this, "Edit1");
  DBComboBoxEh1 = OwnedComponent<TDBComboBoxEh>(this, "DBComboBoxEh1");
  rbAnd = OwnedComponent<TRadioButton>(this, "rbAnd");
  rbOr = OwnedComponent<TRadioButton>(this, "rbOr");
  ComboBox2 = OwnedComponent<TComboBox>(this, "ComboBox2");
  Edit2 = OwnedComponent<TEdit>(this, "Edit2");
  DBComboBoxEh2 = OwnedComponent<TDBComboBoxEh>(this, "DBComboBoxEh2");
  Label2 = OwnedComponent<TLabel>(this, "Label2");
  Label3 = OwnedComponent<TLabel>(this, "Label3");
  bOk = OwnedComponent<TButton>(this, "bOk");
  bCancel = OwnedComponent<TButton>(this, "bCancel");
  DBNumberEditEh1 = OwnedComponent<TDBNumberEditEh>(this, "DBNumberEditEh1");
  DBNumberEditEh2 = OwnedComponent<TDBNumberEditEh>(this, "DBNumberEditEh2");
  DBDateTimeEditEh1 = OwnedComponent<TDBDateTimeEditEh>(this, "DBDateTimeEditEh1");
  DBDateTimeEditEh2 = OwnedComponent<TDBDateTimeEditEh>(this, "DBDateTimeEditEh2");
  OnCloseQuery = [this](TObject* Sender, bool& CanClose) { FormCloseQuery(Sender, CanClose); };
  // Comes last, since it writes captions through the pointers found above.
  UpdateLanguageVars();
}

void TDBGridEhSimpleFilterDialog::Notification(TComponent* AComponent, TOperation Operation)
{
  inherited::Notification(AComponent, Operation);
  // The grid's columns may be gone already: the grid alone is compared.
  if (Operation == opRemove && ColumnGrid && AComponent == ColumnGrid) {
    // With Column null a later OK changes nothing, and with ColumnGrid null the next showing does
    // not call into a grid that is gone.
    Column = nullptr;
    ColumnGrid = nullptr;
  }
}

void TDBGridEhSimpleFilterDialog::UpdateLanguageVars()
{
  TGridLibLanguageConsts* L = GridLibLanguageConsts();
  SetCaption(L->DBGridEhSimpleFilterDialog_Caption());
  Label1->SetCaption(L->DBGridEhSimpleFilterDialog_ShowRecordsWhere());
  Label2->SetCaption(L->DBGridEhSimpleFilterDialog_OneCharWildcardInfo());
  Label3->SetCaption(L->DBGridEhSimpleFilterDialog_SeveralCharsWildcardInfo());
  rbOr->SetCaption(L->DBGridEhSimpleFilterDialog_Or_Caption());
  rbAnd->SetCaption(L->DBGridEhSimpleFilterDialog_And_Caption());
  bOk->SetCaption(L->OKButtonEh());
  bCancel->SetCaption(L->CancelButtonEh());
}

// Box and Codes are filled side by side, so an item's index finds its code. A number column has no
// pattern operators and gets 11 items, where item 7 is code 15; a text column gets all 19, and
// there index and code are equal.
void TDBGridEhSimpleFilterDialog::FillOperators(TComboBox* Box, std::vector<Integer>& Codes)
{
  // A column without a field counts as botNon, which is none of the three types below, so the
  // pattern operators are offered.
  const TSTOperandTypeEh Type = Column && Column->Field() ? STFilterOperandTypeOfFieldEh(Column->Field()->DataType())
                                                          : botNon;
  const bool Patterns = !(Type == botNumber || Type == botDateTime || Type == botBoolean);
  Box->Clear();
  Codes.clear();
  Box->Items()->Add(String());
  Codes.push_back(0);
  for (Integer Code = 1; Code <= 18; ++Code) {
    if (IsPatternCode(Code) && !Patterns)
      continue;
    Box->Items()->Add(SimpleFilterOperatorText(Code));
    Codes.push_back(Code);
  }
  Box->SetDropDownCount(Box->Items()->Count());
}

void TDBGridEhSimpleFilterDialog::FillColumnValueList(TStrings* Items)
{
  Items->Clear();
  TCustomDBGridEh* Grid = Column ? Column->GetGrid() : nullptr;
  if (!Grid)
    return;
  // Collected in a list of its own and then copied, text by text, into the box. Without a column
  // or grid the box is left empty.
  TStringList Values;
  Grid->DefaultFillSTFilterListDataValues(Column, &Values);
  for (Integer I = 0; I < Values.Count(); ++I)
    Items->Add(Values.Strings(I));
}

void TDBGridEhSimpleFilterDialog::InitValuesComboBox(TDBComboBoxEh* Box, TEdit* Place)
{
  // The edit only lends its place: the combo box is laid over its bounds and takes the input.
  Box->SetBoundsRect(Place->BoundsRect());
  Box->Show();
  FillColumnValueList(Box->Items());
  Box->SetText(String());
}

void TDBGridEhSimpleFilterDialog::Init()
{
  // The dialog is shared, so the escape characters of the column shown before must not carry over.
  FEscape1 = FEscape2 = QChar();
  // The operators must be there before the filter is filled in, as SelectCode looks its code up in
  // these lists. The value boxes are emptied first too, or they would wipe the operands.
  FillOperators(ComboBox1, FCodes1);
  FillOperators(ComboBox2, FCodes2);
  InitValuesComboBox(DBComboBoxEh1, Edit1);
  InitValuesComboBox(DBComboBoxEh2, Edit2);
  if (Column)
    FillDialogFromColumnFilter(Column->STFilter());
}

Integer TDBGridEhSimpleFilterDialog::SelectedCode(TComboBox* OperatorComboBox) const
{
  const std::vector<Integer>& Codes = CodesOf(OperatorComboBox);
  const Integer I = OperatorComboBox->ItemIndex();
  // No selection, or an index past the list, counts as code 0.
  return I >= 0 && std::size_t(I) < Codes.size() ? Codes[std::size_t(I)] : 0;
}

void TDBGridEhSimpleFilterDialog::SelectCode(TComboBox* OperatorComboBox, Integer Code)
{
  const std::vector<Integer>& Codes = CodesOf(OperatorComboBox);
  const auto It = std::find(Codes.begin(), Codes.end(), Code);
  // A code the column does not offer, such as 13 for a number, leaves the box without a selection;
  // SetFilterFromDialog1 later turns that into the empty first item.
  OperatorComboBox->SetItemIndex(It == Codes.end() ? -1 : Integer(It - Codes.begin()));
}

void TDBGridEhSimpleFilterDialog::FillDialogFromColumnFilter(TSTColumnFilterEh* STFilter)
{
  TSTFilterExpressionEh E = STFilter->Expression();
  STFilter->CheckRecodeKeyList(E, false);
  FillDialogFromColumnFilter1(E.Operator1, E.Operand1, DBComboBoxEh1, ComboBox1, E.Escape1);
  // Anything but foOR checks "and", so a filter with one condition also opens with a button
  // chosen.
  if (E.Relation == foOR)
    rbOr->SetChecked(true);
  else
    rbAnd->SetChecked(true);
  FillDialogFromColumnFilter1(E.Operator2, E.Operand2, DBComboBoxEh2, ComboBox2, E.Escape2);
}

void TDBGridEhSimpleFilterDialog::FillDialogFromColumnFilter1(TSTFilterOperatorEh Operator, const Variant& Operand,
                                                              TDBComboBoxEh* OperandComboBox,
                                                              TComboBox* OperatorComboBox, QChar Escape)
{
  // Kept for SetFilterFromDialog1, which has to write the same escape character back. Other
  // operators use none.
  EscapeOf(OperatorComboBox) = Operator == foLike || Operator == foNotLike ? Escape : QChar();
  // Indexed by the operator's place in its enum, so a change of order there must be followed here.
  // Places 4 and 5 are crossed because the boxes list ">=" before "<". Codes 7 to 12 are absent:
  // they are not operators of their own but are told from the wildcards below.
  static const Integer CodeOf[] = {0, 1, 2, 3, 5, 4, 6, 13, 14, 15, 16, 17, 18};
  Integer Code = Operator <= foNotNull ? CodeOf[Operator] : -1;
  Variant Shown = Operand;
  if (Operator == foLike || Operator == foNotLike) {
    String T = VarToStr(Operand);
    const bool Begins = StartsWithWildcard(T);
    const bool Ends = EndsWithWildcard(T, Escape);
    const Integer Not = Operator == foNotLike ? 1 : 0;
    // For foLike, "%ab%" becomes code 11 with "ab", "%ab" code 9, "ab%" code 7, and "a_b" stays
    // code 13 unchanged. foNotLike adds 1 to each. The wildcards are cut off because
    // SetFilterFromDialog1 adds them again from the code.
    if (Begins && Ends && T.size() >= 2) {
      Code = 11 + Not;
      T = T.mid(1, T.size() - 2);
    } else if (Begins) {
      Code = 9 + Not;
      T = T.mid(1);
    } else if (Ends) {
      Code = 7 + Not;
      T.chop(1);
    }
    Shown = T;
  }
  // The blank tests and an unused condition have no operand, so their box stays empty.
  const bool HasOperand = Operator != foNon && Operator != foNull && Operator != foNotNull;
  OperandComboBox->SetText(HasOperand && Column ? Column->STFilter()->GetOperandAsString(Operator, Shown) : String());
  SelectCode(OperatorComboBox, Code);
}

// Turns one operator and its text back into filter text, the reverse of
// FillDialogFromColumnFilter1. Code 11 with "ab" on a string column becomes ~'%ab%'.
String TDBGridEhSimpleFilterDialog::SetFilterFromDialog1(TComboBox* OperatorComboBox, TDBComboBoxEh* OperandComboBox)
{
  if (OperatorComboBox->ItemIndex() < 0)
    OperatorComboBox->SetItemIndex(0);
  const Integer Code = SelectedCode(OperatorComboBox);
  // The blank tests are whole conditions, so text left in the operand box is ignored.
  if (Code == 17 || Code == 18)
    return QString::fromLatin1(SimpleFilterSigns[Code]);
  String Operand = OperandComboBox->Text();
  // Code 0 without text gives an empty string, which SetFilterFromDialog takes as no condition.
  if (Operand.isEmpty())
    return QString::fromLatin1(SimpleFilterSigns[Code]);
  if (Code == 7 || Code == 8 || Code == 11 || Code == 12)
    Operand += u'%';
  if (Code >= 9 && Code <= 12)
    Operand.prepend(u'%');
  if (Code >= 1 && Code <= 14 && Column && Column->STFilter()->OperandType() == botString) {
    // Quoted after the wildcards went in, so they stand inside the quotes. Lists, codes 15 and 16,
    // are left as typed and only get parentheses.
    Operand = QuotedStr(Operand);
    const QChar Escape = EscapeOf(OperatorComboBox);
    // The clause is added only if the escape character still occurs. With escape "/", a stored
    // '50/%%' is shown as code 7 with 50/% and goes back as ~'50/%%' ESCAPE '/', so the first "%"
    // stays a literal.
    if (IsPatternCode(Code) && !Escape.isNull() && Operand.contains(Escape))
      Operand += QStringLiteral(" ESCAPE ") + QuotedStr(String(Escape));
  }
  if (Code == 15 || Code == 16)
    Operand = u'(' + Operand + u')';
  return QString::fromLatin1(SimpleFilterSigns[Code]) + Operand;
}

void TDBGridEhSimpleFilterDialog::SetFilterFromDialog()
{
  if (!Column)
    return;
  String Text = SetFilterFromDialog1(ComboBox1, DBComboBoxEh1);
  const String Second = SetFilterFromDialog1(ComboBox2, DBComboBoxEh2);
  // The second condition alone is the condition.
  if (Text.isEmpty())
    Text = Second;
  else if (!Second.isEmpty())
    Text += (rbOr->Checked() ? QStringLiteral(" OR ") : QStringLiteral(" AND ")) + Second;
  // Two conditions are joined into one text: ">=5" and "<10" with "and" checked give ">=5 AND
  // <10". Text the column cannot take raises an exception here, which FormCloseQuery catches.
  Column->STFilter()->SetExpressionStr(Text);
}

void TDBGridEhSimpleFilterDialog::FormCloseQuery(TObject* Sender, bool& CanClose)
{
  (void)Sender;
  // Any other way of closing leaves the column's filter as it was.
  if (ModalResult() != mrOk)
    return;
  try {
    // Done while the form asks whether it may close, since only then can a refused filter keep it
    // open.
    SetFilterFromDialog();
  } catch (const Exception&) {
    // The dialog stays with what was chosen; the message says what is wrong.
    CanClose = false;
    Application->HandleException(this);
  }
}

bool ShowDBGridEhSimpleFilterDialog(TColumnEh* Column)
{
  if (!Column)
    return false;
  if (!SharedSimpleFilterDialog) {
    // The classes of the controls must be registered before the form is created from its stored
    // description.
    RegisterDBGridEhSimpleFilterDlgClasses();
    SharedSimpleFilterDialog = CreateFormInstance<TDBGridEhSimpleFilterDialog>(Application);
  }
  TDBGridEhSimpleFilterDialog* D = SharedSimpleFilterDialog;
  // The dialog listens for the end of one grid at a time, so it takes its name off the earlier
  // grid's list before it turns to the new one.
  if (D->ColumnGrid && D->ColumnGrid != Column->GetGrid())
    D->ColumnGrid->RemoveFreeNotification(D);
  D->Column = Column;
  D->ColumnGrid = Column->GetGrid();
  if (D->ColumnGrid)
    D->ColumnGrid->FreeNotification(D);
  // Runs after Column is set, because the operators, the value lists and the present filter are
  // all read from it.
  D->Init();
  D->SetActiveControl(D->ComboBox1);
  // True means OK was chosen, and by then FormCloseQuery has already set the filter on the column.
  return D->ShowModal() == mrOk;
}

// Null until the dialog is first shown, and again after it is destroyed.
TDBGridEhSimpleFilterDialog* DBGridEhSimpleFilterDialog() { return SharedSimpleFilterDialog; }

void RegisterDBGridEhSimpleFilterDlgClasses()
{
  static bool Done = false;
  if (Done)
    return;
  // Set once for the life of the program, so repeated calls, also from other places, register
  // nothing twice.
  Done = true;
  RegisterStdCtrlsClasses();
  RegisterExtCtrlsClasses();
  RegisterDBCtrlsEhClasses();
  RegisterDBCtrlsEhComboBoxClasses();
  RegisterDBCtrlsEhNumberEditClasses();
  RegisterDBCtrlsEhDateTimeEditClasses();
  RegisterClassInfo<TDBGridEhSimpleFilterDialog, TForm>("TDBGridEhSimpleFilterDialog");
}
