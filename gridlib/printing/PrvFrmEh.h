// PrvFrmEh.h: the preview window around the preview box: a toolbar (print,
// page setup, zoom, previous and next page, stop, close), a zoom menu and a
// status line with the page number.
#pragma once

#include "gridlib/printing/PrViewEh.h"
#include "platform/gui/Forms.h"

class TToolBar;
class TToolButton;
class TStatusBar;
class TPopupMenu;
class TMenuItem;
class TSplitter;
class TTimer;
class TImageList;

class TPreviewFormEh : public TForm {
  VELMORA_CLASS(TPreviewFormEh)
  using inherited = TForm;
public:
  explicit TPreviewFormEh(TComponent* AOwner);

  TPreviewBox* PreviewEh1 = nullptr;
  TSplitter* Splitter = nullptr;
  TToolBar* tbrMain = nullptr;
  TToolButton* tbtPrint = nullptr;
  TToolButton* tbtPrinterSetupDialog = nullptr;
  TToolButton* tbtScale = nullptr;
  TToolButton* tbtPrevPage = nullptr;
  TToolButton* tbtNextPage = nullptr;
  TToolButton* tbStop = nullptr;
  TToolButton* tbClose = nullptr;
  TStatusBar* stbMain = nullptr;
  TPopupMenu* pmnScale = nullptr;
  TImageList* imlMain = nullptr;
  // Repeats previous or next page while its button is held.
  TTimer* Timer1 = nullptr;
  // The zoom menu's items, one per view mode (their tags).
  TMenuItem* mni500 = nullptr;
  TMenuItem* mni200 = nullptr;
  TMenuItem* mni150 = nullptr;
  TMenuItem* mni100 = nullptr;
  TMenuItem* mni75 = nullptr;
  TMenuItem* mni50 = nullptr;
  TMenuItem* mni25 = nullptr;
  TMenuItem* mni10 = nullptr;
  TMenuItem* mniWidth = nullptr;
  TMenuItem* mniFull = nullptr;
  // The item of a view mode.
  TMenuItem* ScaleItem(TViewMode Mode) const;

  void UpdateLanguageTexts();
  bool ClosePending() const { return FNeedClose; }

  void PreviewEh1PrinterPreviewChanged(TObject* Sender);
  void PreviewEh1OpenPreviewer(TObject* Sender);
  void tbtPrintClick(TObject* Sender);
  void tbtPrinterSetupDialogClick(TObject* Sender);
  void tbtScaleClick(TObject* Sender);
  void tbtPrevPageClick(TObject* Sender);
  void tbtNextPageClick(TObject* Sender);
  void tbStopClick(TObject* Sender);
  void tbCloseClick(TObject* Sender);
  void mniScaleClick(TObject* Sender);
  void FormCloseQuery(TObject* Sender, bool& CanClose);
  void FormKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
  void tbtPageMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  void tbtPageMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  void Timer1Timer(TObject* Sender);
  // The splitter under the toolbar switches its look: captions only, images
  // only, or both; the toolbar keeps the height of its look.
  void SplitterCanResize(TObject* Sender, Integer& NewSize, bool& Accept);

private:
  void SetToolbarLook(bool Images, bool Captions);
  bool ReleaseAfterRepeat(TObject* Sender);
  bool FNeedClose = false;
  TToolButton* FPressedButton = nullptr;
};

// The preview window shared by the program (created on first use, owned by
// the application) and its preview printer.
TPreviewFormEh* SharedPreviewFormEh();
TPrinterPreview* SharedPrinterPreview();
