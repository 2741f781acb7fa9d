// PictureEditFormsEh.cpp: the picture editor dialog and the default picture
// editing routine.
#include "gridlib/editors/PictureEditFormsEh.h"

#include "gridlib/foundation/GridLibLangConsts.h"
#include "platform/gui/DialogsCommon.h"
#include "platform/rtl/TypInfo.h"

namespace {

// The shared dialog; it forgets itself when freed.
TCustomPictureEditorDialog* SharedPictureEditorDialog = nullptr;

// Null picture, picture without a graphic and graphic without content all count as holding
// nothing. The tests run left to right, so Graphic() is not followed when it is null.
bool PictureHolds(const TPicture* P) { return P && P->Graphic() && !P->Graphic()->Empty(); }

} // namespace

// Builds the whole form in code, then hands over to FormCreate, which reads ImageShape and sets
// the buttons and so must run last. The English captions given here last only until FormCreate
// calls UpdateLanguageVars.
TPictureEditorDialog::TPictureEditorDialog(TComponent* AOwner) : TCustomPictureEditorDialog(AOwner)
{
  SetName(QStringLiteral("PictureEditorDialog"));
  SetCaption(QStringLiteral("Picture Editor"));
  SetClientWidth(392);
  SetClientHeight(321);
  SetBorderIcons(TBorderIcons{biSystemMenu});
  SetParentFont(true);
  SetPosition(poScreenCenter);
  OpenDialog = new TOpenDialog(this);
  OpenDialog->SetName(QStringLiteral("OpenDialog"));
  // Asking for the base graphic class keeps the load filter general. SaveClick asks for the class
  // of the picture at hand instead.
  OpenDialog->Filter = GraphicFilter(TGraphic::StaticClass());
  SaveDialog = new TSaveDialog(this);
  SaveDialog->SetName(QStringLiteral("SaveDialog"));
  // The dialog itself asks before an existing file is replaced, so SaveClick writes without a
  // question of its own.
  SaveDialog->Options.Include(ofOverwritePrompt);
  SaveDialog->Options.Include(ofEnableSizing);
  // The form owns each button, while Parent decides where it sits: L and T count from Parent's
  // corner. A button in GroupBox1 at 10 therefore starts 20 pixels into the form, as the group box
  // itself starts at 10.
  const auto MakeButton = [this](TWinControl* Parent, const char* Name, const char* Caption, Integer L, Integer T,
                                 Integer W, Integer H, TAnchors Anchors, TNotifyEvent OnClick) {
    auto* B = new TButton(this);
    B->SetName(QString::fromLatin1(Name));
    B->SetParent(Parent);
    B->SetBounds(L, T, W, H);
    B->SetCaption(QString::fromLatin1(Caption));
    B->SetAnchors(Anchors);
    B->OnClick = std::move(OnClick);
    return B;
  };
  const TAnchors TopRight{akTop, akRight};
  const TAnchors BottomLeft{akLeft, akBottom};
  OKButton = MakeButton(this, "OKButton", "OK", 308, 12, 75, 25, TopRight, nullptr);
  OKButton->SetDefault(true);
  // The modal result ends ShowModal, and Edit compares it with mrOk to decide whether the picture
  // is handed back.
  OKButton->SetModalResult(mrOk);
  CancelButton = MakeButton(this, "CancelButton", "Cancel", 308, 41, 75, 25, TopRight, nullptr);
  CancelButton->SetCancel(true);
  CancelButton->SetModalResult(mrCancel);
  GroupBox1 = new TGroupBox(this);
  GroupBox1->SetName(QStringLiteral("GroupBox1"));
  GroupBox1->SetParent(this);
  GroupBox1->SetBounds(10, 7, 289, 306);
  GroupBox1->SetAnchors(TAnchors{akLeft, akTop, akRight, akBottom});
  GroupBox1->SetCaption(String());
  ImageShape = new TShape(this);
  ImageShape->SetName(QStringLiteral("ImageShape"));
  ImageShape->SetParent(GroupBox1);
  ImageShape->SetBounds(8, 8, 274, 254);
  ImageShape->SetAnchors(TAnchors{akLeft, akTop, akRight, akBottom});
  Load = MakeButton(GroupBox1, "Load", "&Load...", 10, 270, 75, 23, BottomLeft, [this](TObject* S) { LoadClick(S); });
  Save = MakeButton(GroupBox1, "Save", "&Save...", 90, 270, 75, 23, BottomLeft, [this](TObject* S) { SaveClick(S); });
  Clear = MakeButton(GroupBox1, "Clear", "&Clear", 170, 270, 75, 23, BottomLeft, [this](TObject* S) { ClearClick(S); });
  // The right-hand column ends at 308 + 75 = 383 of a client width of 392. The top-right anchors
  // keep that margin of 9 pixels when the form changes its width.
  bCut = MakeButton(this, "bCut", "Cut", 308, 86, 75, 23, TopRight, [this](TObject* S) { bCutClick(S); });
  bCopy = MakeButton(this, "bCopy", "Copy", 308, 113, 75, 23, TopRight, [this](TObject* S) { bCopyClick(S); });
  bPaste = MakeButton(this, "bPaste", "Paste", 308, 140, 75, 23, TopRight, [this](TObject* S) { bPasteClick(S); });
  bZoomIn = MakeButton(this, "bZoomIn", "Zoom In", 308, 182, 75, 23, TopRight, [this](TObject* S) { bZoomInClick(S); });
  bZoomOut =
      MakeButton(this, "bZoomOut", "Zoom Out", 308, 209, 75, 23, TopRight, [this](TObject* S) { bZoomOutClick(S); });
  bReset = MakeButton(this, "bReset", "Reset", 308, 236, 75, 23, TopRight, [this](TObject* S) { bResetClick(S); });
  FormCreate();
}

// The test matters because the factory can make further dialogs: freeing one of those must not
// drop the shared one. Once the shared dialog is gone, GlobalPictureEditorDialog makes a new one
// on the next call.
TPictureEditorDialog::~TPictureEditorDialog()
{
  if (SharedPictureEditorDialog == this)
    SharedPictureEditorDialog = nullptr;
}

void TPictureEditorDialog::FormCreate()
{
  Save->SetEnabled(false);
  FImage = new TDBImageEh(this);
  FImage->SetName(QStringLiteral("Image"));
  // The image editor takes parent, bounds and anchors from ImageShape, which serves as its
  // placeholder. To move or resize the picture area, change the shape in the constructor.
  FImage->SetParent(ImageShape->Parent());
  FImage->SetBounds(ImageShape->Left(), ImageShape->Top(), ImageShape->Width(), ImageShape->Height());
  FImage->SetAnchors(ImageShape->Anchors());
  FImage->SetColor(TColor(0xC0DCC0));   // money green: red 192, green 220, blue 192
  UpdateLanguageVars();
}

// Every caption set in the constructor has its counterpart here, so a new button needs a line in
// both. The first call comes from the constructor, where C++ runs this version even if a derived
// class overrides the method.
void TPictureEditorDialog::UpdateLanguageVars()
{
  TGridLibLanguageConsts* T = GridLibLanguageConsts();
  SetCaption(T->PictureEditorDialog_Caption());
  Load->SetCaption(T->PictureEditorDialog_Load());
  Save->SetCaption(T->PictureEditorDialog_Save());
  Clear->SetCaption(T->PictureEditorDialog_Clear());
  bCut->SetCaption(T->PictureEditorDialog_Cut());
  bCopy->SetCaption(T->PictureEditorDialog_Copy());
  bPaste->SetCaption(T->PictureEditorDialog_Paste());
  bZoomIn->SetCaption(T->PictureEditorDialog_ZoomIn());
  bZoomOut->SetCaption(T->PictureEditorDialog_ZoomOut());
  bReset->SetCaption(T->PictureEditorDialog_Reset());
}

void TPictureEditorDialog::Dispatch(TMessage& Message)
{
  // The form handles the message first. Captions are then read again because a settings change can
  // bring another language.
  inherited::Dispatch(Message);
  if (Message.Msg == WM_SETTINGCHANGE)
    UpdateLanguageVars();
}

// The user works on a copy held by FImage, so load, clear, paste and the like do not touch the
// caller's picture before OK.
bool TPictureEditorDialog::Edit(TPicture* Picture, TDialogAllowedEditOperationsEh AllowsOperations)
{
  FImage->Picture()->Assign(Picture);
  // The dialog is reused between calls, and zoom and position would otherwise carry over from the
  // picture edited before.
  FImage->ResetZoom();
  FImage->ResetPos();
  bCut->SetEnabled(AllowsOperations.Contains(dealopCutEh));
  bCopy->SetEnabled(AllowsOperations.Contains(dealopCopyEh));
  bPaste->SetEnabled(AllowsOperations.Contains(dealopPasteEh));
  Load->SetEnabled(AllowsOperations.Contains(dealopLoadEh));
  Save->SetEnabled(AllowsOperations.Contains(dealopSaveEh));
  Clear->SetEnabled(AllowsOperations.Contains(dealopClearEh));
  bZoomIn->SetEnabled(AllowsOperations.Contains(dealopZoomingEh));
  bZoomOut->SetEnabled(AllowsOperations.Contains(dealopZoomingEh));
  // Reset undoes both zooming and shifting, so either permission is enough to enable it.
  bReset->SetEnabled(AllowsOperations.Contains(dealopZoomingEh) || AllowsOperations.Contains(dealopShiftEh));
  if (ShowModal() != mrOk)
    return false;
  // Reached after OK alone. A cleared image is handed back too, which empties the caller's
  // picture.
  Picture->Assign(FImage->Picture());
  return true;
}

void TPictureEditorDialog::UpdateFileButtons()
{
  const bool Holds = PictureHolds(FImage->Picture());
  Save->SetEnabled(Holds);
  Clear->SetEnabled(Holds);
}

void TPictureEditorDialog::LoadClick(TObject*)
{
  if (!OpenDialog->Execute())
    return;
  FImage->Picture()->LoadFromFile(OpenDialog->FileName);
  // The buttons follow what was loaded. When the user cancels the dialog, neither the picture nor
  // the buttons change.
  UpdateFileButtons();
}

void TPictureEditorDialog::SaveClick(TObject*)
{
  // Edit enables Save by permission and does not look at the content, so a click can arrive with
  // nothing to save. The test also ensures that Graphic() is not null below.
  if (!PictureHolds(FImage->Picture()))
    return;
  // The class of the held graphic sets both extension and filter, and they are worked out on each
  // save because a load or paste may have brought another kind of graphic.
  const TClass GraphicClass = FImage->Picture()->Graphic()->ClassType();
  SaveDialog->DefaultExt = GraphicExtension(GraphicClass);
  SaveDialog->Filter = GraphicFilter(GraphicClass);
  if (SaveDialog->Execute())
    FImage->Picture()->SaveToFile(SaveDialog->FileName);
}

void TPictureEditorDialog::ClearClick(TObject*)
{
  FImage->Picture()->SetGraphic(nullptr);
  Save->SetEnabled(false);
  Clear->SetEnabled(false);
}

void TPictureEditorDialog::bCutClick(TObject*) { FImage->CutToClipboard(); }
void TPictureEditorDialog::bCopyClick(TObject*) { FImage->CopyToClipboard(); }
void TPictureEditorDialog::bPasteClick(TObject*) { FImage->PasteFromClipboard(); }
// Each click starts from the current zoom, so steps add up: 100 becomes 110, then 120. bResetClick
// drops them all.
void TPictureEditorDialog::bZoomInClick(TObject*) { FImage->TemporaryZoomTo(FImage->Zoom() + 10); }
void TPictureEditorDialog::bZoomOutClick(TObject*) { FImage->TemporaryZoomTo(FImage->Zoom() - 10); }

void TPictureEditorDialog::bResetClick(TObject*)
{
  FImage->ResetZoom();
  FImage->ResetPos();
}

// Returns a reference, so assigning to the result replaces the factory. As a static inside the
// function it is built on the first call and is ready even for code that runs during static
// initialisation.
TPictureEditorDialogClassFactory& PictureEditorDialogClass()
{
  static TPictureEditorDialogClassFactory Factory = [](TComponent* Owner) -> TCustomPictureEditorDialog* {
    return new TPictureEditorDialog(Owner);
  };
  return Factory;
}

TCustomPictureEditorDialog* GlobalPictureEditorDialog()
{
  // The factory is asked only while no shared dialog exists. A factory assigned later takes effect
  // once the present dialog has been freed.
  if (!SharedPictureEditorDialog)
    SharedPictureEditorDialog = PictureEditorDialogClass()(Application);
  return SharedPictureEditorDialog;
}

bool DefaultEditPictureEh(TPicture* Picture)
{
  return GlobalPictureEditorDialog()->Edit(
      Picture, TDialogAllowedEditOperationsEh{dealopCutEh, dealopCopyEh, dealopPasteEh, dealopLoadEh, dealopSaveEh,
                                              dealopClearEh, dealopZoomingEh, dealopShiftEh});
}

// Works like PictureEditorDialogClass: assigning to the returned reference replaces the routine,
// which starts out as DefaultEditPictureEh.
TEditPictureProcEh& EditPictureProcEh()
{
  static TEditPictureProcEh Proc = DefaultEditPictureEh;
  return Proc;
}

void RegisterPictureEditFormsEhClasses()
{
  // The image classes come first because the dialog contains a TDBImageEh, then the dialog classes
  // from base to derived, each naming its parent.
  RegisterDBCtrlsEhImageClasses();
  RegisterClassInfo<TCustomPictureEditorDialog, TForm>("TCustomPictureEditorDialog");
  RegisterClassInfo<TPictureEditorDialog, TCustomPictureEditorDialog>("TPictureEditorDialog");
}
