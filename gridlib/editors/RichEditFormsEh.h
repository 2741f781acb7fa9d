// RichEditFormsEh.h: the library's rich-text editor window: a rich edit with
// a menu, a tool bar, an indent ruler and a status line, OK and Cancel. It
// drops down under the rich-text editor or runs as a dialog, and exchanges
// its content as one text: RTF when it begins with "{\rtf" or "{urtf",
// plain text otherwise.
#pragma once

#include "gridlib/editors/DropDownFormEh.h"
#include "platform/gui/ComCtrls.h"
#include "platform/gui/ComCtrlsRichEdit.h"
#include "platform/gui/ComCtrlsToolBar.h"
#include "platform/gui/DialogsCommon.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/ImgList.h"
#include "platform/gui/Menus.h"
#include "platform/gui/StdCtrls.h"

// The content of a rich edit as the window hands it out, and a text loaded
// into it by its signature.
String RichEditTextEh(TCustomRichEdit* Editor);
void SetRichEditTextEh(TCustomRichEdit* Editor, const String& Text);

class TRichEditWinEh : public TCustomDropDownFormEh {
  VELMORA_CLASS(TRichEditWinEh)
  using inherited = TCustomDropDownFormEh;
public:
  explicit TRichEditWinEh(TComponent* AOwner);
  ~TRichEditWinEh() override;
  // The single window of the program, made on first use.
  static TRichEditWinEh* GlobalRef();
  TCustomDropDownFormEh* GetGlobalRef() override { return GlobalRef(); }
  void SetReadOnly(bool Value) override;
  void GetDynParams(TDynVarsEh*& DynParams) override;
  void SetDynParams(TDynVarsEh* DynParams) override;
  TDropDownPassParamsEh PassParams() const { return FPassParams; }
  // The document title printing gives.
  String FileName() const { return FFileName; }
  void SetFileName(const String& Value) { FFileName = Value; }

  TMainMenu* MainMenu = nullptr;
  TMenuItem* FileNewItem = nullptr;
  TMenuItem* FileOpenItem = nullptr;
  TMenuItem* FileSaveItem = nullptr;
  TMenuItem* FileSaveAsItem = nullptr;
  TMenuItem* FilePrintItem = nullptr;
  TMenuItem* FileExitItem = nullptr;
  TMenuItem* EditUndoItem = nullptr;
  TMenuItem* EditCutItem = nullptr;
  TMenuItem* EditCopyItem = nullptr;
  TMenuItem* EditPasteItem = nullptr;
  TMenuItem* miEditFont = nullptr;
  TOpenDialog* OpenDialog = nullptr;
  TSaveDialog* SaveDialog = nullptr;
  TPrintDialog* PrintDialog = nullptr;
  TFontDialog* FontDialog1 = nullptr;
  TPanel* Ruler = nullptr;
  TLabel* FirstInd = nullptr;
  TLabel* LeftInd = nullptr;
  TLabel* RightInd = nullptr;
  TBevel* RulerLine = nullptr;
  TRichEdit* Editor = nullptr;
  TStatusBar* StatusBar = nullptr;
  TToolBar* StandardToolBar = nullptr;
  TToolButton* OpenButton = nullptr;
  TToolButton* SaveButton = nullptr;
  TToolButton* PrintButton = nullptr;
  TToolButton* UndoButton = nullptr;
  TToolButton* CutButton = nullptr;
  TToolButton* CopyButton = nullptr;
  TToolButton* PasteButton = nullptr;
  TComboBox* FontName = nullptr;
  TComboBox* FontSize = nullptr;
  TEdit* FontSizeOld = nullptr;
  TUpDown* UpDown1 = nullptr;
  TToolButton* BoldButton = nullptr;
  TToolButton* ItalicButton = nullptr;
  TToolButton* UnderlineButton = nullptr;
  TToolButton* LeftAlign = nullptr;
  TToolButton* CenterAlign = nullptr;
  TToolButton* RightAlign = nullptr;
  TToolButton* BulletsButton = nullptr;
  TToolButton* tbSelectFont = nullptr;
  TImageList* ToolbarImages = nullptr;
  TPanel* Panel1 = nullptr;
  TPanel* Panel2 = nullptr;
  TButton* OKButton = nullptr;
  TButton* CancelButton = nullptr;

  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  void CustomDropDownFormEhInitForm(TCustomDropDownFormEh* Sender, TDynVarsEh* DynParams);
  void CustomDropDownFormEhReturnParams(TCustomDropDownFormEh* Sender, TDynVarsEh* DynParams);
  void SelectionChange(TObject* Sender);
  void RichEditChange(TObject* Sender);
  void OKButtonClick(TObject* Sender);
  void CancelButtonClick(TObject* Sender);
  void EditorKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
  void FileOpen(TObject* Sender);
  void FileSave(TObject* Sender);
  void FileSaveAs(TObject* Sender);
  void FilePrint(TObject* Sender);
  void FileExit(TObject* Sender);
  void EditUndo(TObject* Sender);
  void EditCut(TObject* Sender);
  void EditCopy(TObject* Sender);
  void EditPaste(TObject* Sender);
  void SelectFont(TObject* Sender);
  void BoldButtonClick(TObject* Sender);
  void ItalicButtonClick(TObject* Sender);
  void UnderlineButtonClick(TObject* Sender);
  void AlignButtonClick(TObject* Sender);
  void BulletsButtonClick(TObject* Sender);
  void FontNameChange(TObject* Sender);
  void FontSizeChange(TObject* Sender);
  void FontSizeOldChange(TObject* Sender);
  // A hint of the window's controls, or empty to show the panels again.
  void ShowHint(const String& Hint);
  void RulerResize(TObject* Sender);
  void RulerItemMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  void RulerItemMouseMove(TObject* Sender, TShiftState Shift, Integer X, Integer Y);
  void FirstIndMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  void LeftIndMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  void RightIndMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  // Loads a file into the editor as the Open command does.
  void PerformFileOpen(const String& AFileName);
  // The name a document is saved under: ".rtf" added unless it ends so.
  static String SaveFileName(const String& AFileName);

protected:
  void Resize() override;

private:
  void BuildControls();
  void BuildMenu();
  void BuildToolBar();
  void UpdateCursorPos();
  void SetModifiedIndicator();
  void SetEditRect();
  void SetStyleButton(TFontStyle Style, bool Down);
  TToolButton* AddToolButton(const char* Name, Integer Image, const String& Hint, TNotifyEvent OnClick);
  TToolButton* AddSeparator(const char* Name);

  String FFileName;
  bool FUpdating = false;
  Integer FDragOfs = 0;
  bool FDragging = false;
  TDropDownPassParamsEh FPassParams = pspFieldValueEh;
};

// Registers the window for form descriptions (unless a class of its name is
// known already) and as the shared instance of its class.
void RegisterRichEditFormsEhClasses();
