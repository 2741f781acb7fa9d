// DBRichEditEh.cpp: the data-aware rich-text editor.
#include "gridlib/editors/DBRichEditEh.h"

#include "gridlib/foundation/DynVarsEh.h"
#include "platform/rtl/CodePages.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/SysUtils.h"

namespace {

bool IsRtfFieldText(const String& Text)
{
  return Text.startsWith(QLatin1String("{\\rtf")) || Text.startsWith(QLatin1String("{urtf"));
}

// Control characters that pass even when the record cannot be edited: they
// move or select but change nothing.
bool RichEditPassingControl(QChar C)
{
  const ushort U = C.unicode();
  return U <= 7 || U == 11 || U == 12 || (U >= 14 && U <= 21) || U == 23 || U == 25 || U == 26 || (U >= 28 && U <= 31);
}

} // namespace

TCustomDBRichEditEh::TCustomDBRichEditEh(TComponent* AOwner)
    : TCustomRichEdit(AOwner), FDataLink(std::make_unique<TFieldDataLinkEh>()), FDynProps(std::make_unique<TDynVarsEh>(this))
{
  inherited::SetReadOnly(true);
  FDataLink->SetControl(this);
  FDataLink->OnDataChange = [this](TObject* Sender) { DataChange(Sender); };
  FDataLink->OnEditingChange = [this](TObject* Sender) { EditingChange(Sender); };
  FDataLink->OnUpdateData = [this](TObject* Sender) { UpdateData(Sender); };
}

TCustomDBRichEditEh::~TCustomDBRichEditEh()
{
  FDataLink->OnDataChange = nullptr;
  FDataLink->OnEditingChange = nullptr;
  FDataLink->OnUpdateData = nullptr;
  FDataLink->SetDataSource(nullptr);
}

void TCustomDBRichEditEh::SetDataSource(TDataSource* Value)
{
  if (FDataLink->DataSourceFixed() && ComponentState().Contains(csLoading))
    return;
  if (ComponentState().Contains(csDestroying))
    return;
  FDataLink->SetDataSource(Value);
  if (Value)
    Value->FreeNotification(this);
}

void TCustomDBRichEditEh::Notification(TComponent* AComponent, TOperation Operation)
{
  inherited::Notification(AComponent, Operation);
  if (Operation == opRemove && FDataLink && AComponent == DataSource())
    SetDataSource(nullptr);
}

void TCustomDBRichEditEh::SetDynProps(TDynVarsEh* Value) { FDynProps->Assign(Value); }

void TCustomDBRichEditEh::SetReadOnly(bool Value)
{
  if (Value == FDataLink->ReadOnly())
    return;
  FDataLink->SetReadOnly(Value);
  EditingChange(this);
}

void TCustomDBRichEditEh::SetAutoDisplay(bool Value)
{
  if (FAutoDisplay == Value)
    return;
  FAutoDisplay = Value;
  if (Value)
    LoadMemo();
}

bool TCustomDBRichEditEh::IsBlob() const { return dynamic_cast<TBlobField*>(Field()) != nullptr; }

void TCustomDBRichEditEh::LoadText(const String& Text)
{
  ++FLoadingText;
  const ScopeExit Done([&] { --FLoadingText; });
  if (Text.startsWith(QLatin1String("{urtf")))
    inherited::SetRtfText(Text.toUtf8());
  else if (IsRtfFieldText(Text))
    inherited::SetRtfText(StringToCodePage(Text, CP_RUSSIAN_ANSI));
  else
    SetText(Text);
}

void TCustomDBRichEditEh::LoadMemo()
{
  if (!FMemoLoaded && IsBlob()) {
    try {
      LoadText(Field()->AsString());
      FMemoLoaded = true;
    } catch (const std::exception& E) {
      ++FLoadingText;
      const ScopeExit Done([&] { --FLoadingText; });
      SetText(QStringLiteral("(%1)").arg(QString::fromUtf8(E.what())));
    }
  }
  EditingChange(this);
}

void TCustomDBRichEditEh::DataChange(TObject*)
{
  TField* F = Field();
  if (F && !IsBlob()) {
    ++FLoadingText;
    const ScopeExit Done([&] { --FLoadingText; });
    SetText(FFocused && F->CanModify() ? F->AsString() : F->DisplayText());
    FMemoLoaded = true;
  } else if (F) {
    if (FAutoDisplay || (FDataLink->Editing() && FMemoLoaded)) {
      // Editing began from a key or a format change: the text typed so far
      // is the user's, not to be replaced by the same stored text.
      if (FDataSaveSet && FDataSave == F->AsString())
        return;
      FMemoLoaded = false;
      LoadMemo();
    } else {
      ++FLoadingText;
      const ScopeExit Done([&] { --FLoadingText; });
      SetText(QStringLiteral("(%1)").arg(F->DisplayLabel()));
      FMemoLoaded = false;
    }
  } else if (!DataIndepended()) {
    ++FLoadingText;
    const ScopeExit Done([&] { --FLoadingText; });
    SetText(ComponentState().Contains(csDesigning) ? Name() : String());
    FMemoLoaded = false;
  } else {
    FMemoLoaded = true;
  }
  EditingChange(this);
}

void TCustomDBRichEditEh::ApplyReadOnly()
{
  if (DataIndepended())
    inherited::SetReadOnly(FDataLink->ReadOnly());
  else
    inherited::SetReadOnly(FDataLink->ReadOnly() || !FMemoLoaded || !Field() || !FDataLink->CanModify());
}

void TCustomDBRichEditEh::EditingChange(TObject*) { ApplyReadOnly(); }

void TCustomDBRichEditEh::UpdateData(TObject*)
{
  if (DataIndepended() || !Field())
    return;
  if (IsBlob())
    Field()->SetAsString(CodePageToString(inherited::RtfText(), CP_RUSSIAN_ANSI));
  else
    Field()->SetAsString(Text());
}

// The record enters edit state before the first change of the text; the
// change is refused when it cannot.
bool TCustomDBRichEditEh::EditCanModify()
{
  if (FLoadingText > 0)
    return true;
  if (FDataLink->ReadOnly() || !FMemoLoaded)
    return false;
  if (DataIndepended())
    return true;
  if (!Field() || !FDataLink->CanModify())
    return false;
  if (FDataLink->Editing())
    return true;
  if (IsBlob()) {
    FDataSave = Field()->AsString();
    FDataSaveSet = true;
  }
  const ScopeExit Clear([&] {
    FDataSaveSet = false;
    FDataSave.clear();
  });
  return FDataLink->Edit();
}

void TCustomDBRichEditEh::Change()
{
  // Only a change the record accepted is the data's: one made while the
  // record cannot be edited must not ask for a post.
  if (FLoadingText == 0 && FMemoLoaded && (FDataLink->Editing() || DataIndepended()))
    FDataLink->Modified();
  inherited::Change();
}

void TCustomDBRichEditEh::SetRtfText(const AnsiString& Value)
{
  if (ComponentState().Contains(csDesigning) && !DataIndepended())
    return;
  if (!DataIndepended() && !FDataLink->Editing() && !FDataLink->Edit())
    return;
  {
    ++FLoadingText;
    const ScopeExit Done([&] { --FLoadingText; });
    LoadText(Value.startsWith("{urtf") ? QString::fromUtf8(Value) : CodePageToString(Value, CP_RUSSIAN_ANSI));
  }
  FMemoLoaded = true;
  FDataLink->Modified();
  if (FDataPosting)
    return;
  FDataPosting = true;
  const ScopeExit Posted([&] { FDataPosting = false; });
  try {
    FDataLink->UpdateRecord();
  } catch (...) {
    FDataLink->Reset();
    throw;
  }
}

void TCustomDBRichEditEh::KeyDown(Word& Key, TShiftState Shift)
{
  inherited::KeyDown(Key, Shift);
  if (!FMemoLoaded)
    return;
  const bool Changes = Key == VK_DELETE || Key == VK_BACK || (Key == VK_INSERT && Shift.Contains(ssShift))
                       || ((Key == 'V' || Key == 'X') && Shift.Contains(ssCtrl));
  if (Changes && !EditCanModify())
    Key = 0;
}

void TCustomDBRichEditEh::KeyPress(QChar& Key)
{
  inherited::KeyPress(Key);
  if (DataIndepended() || Key.isNull())
    return;
  if (!FMemoLoaded) {
    if (Key == QChar(13))
      LoadMemo();
    Key = QChar();
    return;
  }
  if (RichEditPassingControl(Key))
    return;
  if (Key == QChar(27)) {
    FDataLink->Reset();
    return;
  }
  if (!EditCanModify())
    Key = QChar();
}

// A format change is a change of the data: it begins editing first, and a
// record that cannot be edited keeps its formats.
void TCustomDBRichEditEh::WndProc(TMessage& Message)
{
  if ((Message.Msg == EM_SETCHARFORMAT || Message.Msg == EM_SETPARAFORMAT) && !CanModifyText()) {
    Message.Result = 0;
    return;
  }
  inherited::WndProc(Message);
}

void TCustomDBRichEditEh::DblClick()
{
  if (!FMemoLoaded)
    LoadMemo();
  inherited::DblClick();
}

void TCustomDBRichEditEh::CMEnter(TMessage& Message)
{
  FFocused = true;
  if (Field() && !IsBlob())
    FDataLink->Reset();
  inherited::CMEnter(Message);
}

void TCustomDBRichEditEh::CMExit(TMessage& Message)
{
  try {
    FDataLink->UpdateRecord();
  } catch (...) {
    // The text could not be written: the user stays here to mend it.
    SetFocus();
    throw;
  }
  FFocused = false;
  inherited::CMExit(Message);
}

void RegisterDBRichEditEhClasses()
{
  static bool Done = false;
  if (Done)
    return;
  Done = true;
  RegisterRichEditClasses();
  RegisterClassInfo<TCustomDBRichEditEh, TCustomRichEdit>("TCustomDBRichEditEh");
  RegisterClassInfo<TDBRichEditEh, TCustomDBRichEditEh>("TDBRichEditEh")
      .Property("AutoDisplay", &TDBRichEditEh::AutoDisplay, &TDBRichEditEh::SetAutoDisplay, true)
      .Property("DataField", &TDBRichEditEh::DataField, &TDBRichEditEh::SetDataField)
      .Property("DataSource", &TDBRichEditEh::DataSource, &TDBRichEditEh::SetDataSource)
      .Property("ReadOnly", &TDBRichEditEh::ReadOnly, &TDBRichEditEh::SetReadOnly, false);
}
