// PictureEditFormsEh.h: the library's dialog for editing a picture (load,
// save, clear, clipboard, zoom) around an image editor, reached through a
// replaceable routine so that controls edit a picture without knowing the
// dialog.
#pragma once

#include "gridlib/editors/DBCtrlsEh.h"
#include "platform/gui/DialogsCommon.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Forms.h"
#include "platform/gui/StdCtrls.h"

#include <functional>

// The order is the bit order of the set.
enum TDialogAllowedEditOperationEh {
  dealopCutEh, dealopCopyEh, dealopPasteEh, dealopLoadEh, dealopSaveEh, dealopClearEh, dealopZoomingEh,
  dealopShiftEh
};
using TDialogAllowedEditOperationsEh = TSet<TDialogAllowedEditOperationEh>;

class TCustomPictureEditorDialog : public TForm {
  VELMORA_CLASS(TCustomPictureEditorDialog)
public:
  explicit TCustomPictureEditorDialog(TComponent* AOwner) : TForm(AOwner, 0) {}
  // Edits Picture; true when the user confirmed (Picture then holds the
  // edited picture, else it is untouched).
  virtual bool Edit(TPicture* /*Picture*/, TDialogAllowedEditOperationsEh /*AllowsOperations*/) { return false; }
};

class TPictureEditorDialog : public TCustomPictureEditorDialog {
  VELMORA_CLASS(TPictureEditorDialog)
  using inherited = TCustomPictureEditorDialog;
public:
  explicit TPictureEditorDialog(TComponent* AOwner);
  ~TPictureEditorDialog() override;

  bool Edit(TPicture* Picture, TDialogAllowedEditOperationsEh AllowsOperations) override;
  virtual void UpdateLanguageVars();

  TOpenDialog* OpenDialog = nullptr;
  TSaveDialog* SaveDialog = nullptr;
  TButton* OKButton = nullptr;
  TButton* CancelButton = nullptr;
  TGroupBox* GroupBox1 = nullptr;
  TButton* Load = nullptr;
  TButton* Save = nullptr;
  TButton* Clear = nullptr;
  TButton* bCut = nullptr;
  TButton* bCopy = nullptr;
  TButton* bPaste = nullptr;
  TButton* bZoomIn = nullptr;
  TButton* bZoomOut = nullptr;
  TButton* bReset = nullptr;
  TShape* ImageShape = nullptr;
  // The image editor that holds the picture while the dialog is open.
  TDBImageEh* Image() const { return FImage; }

  void LoadClick(TObject* Sender);
  void SaveClick(TObject* Sender);
  void ClearClick(TObject* Sender);
  void bCutClick(TObject* Sender);
  void bCopyClick(TObject* Sender);
  void bPasteClick(TObject* Sender);
  void bZoomInClick(TObject* Sender);
  void bZoomOutClick(TObject* Sender);
  void bResetClick(TObject* Sender);

protected:
  void Dispatch(TMessage& Message) override;

private:
  void FormCreate();
  // Save and Clear serve only a picture that holds something.
  void UpdateFileButtons();

  TDBImageEh* FImage = nullptr;
};

using TPictureEditorDialogClassFactory = std::function<TCustomPictureEditorDialog*(TComponent* Owner)>;
// The dialog class to create; the library's dialog unless replaced.
TPictureEditorDialogClassFactory& PictureEditorDialogClass();
// The single dialog, made on first use with the application as owner.
TCustomPictureEditorDialog* GlobalPictureEditorDialog();

using TEditPictureProcEh = std::function<bool(TPicture* Picture)>;
// Edits the picture in the shared dialog with every operation allowed.
bool DefaultEditPictureEh(TPicture* Picture);
TEditPictureProcEh& EditPictureProcEh();

// Registers the dialog for form descriptions.
void RegisterPictureEditFormsEhClasses();
