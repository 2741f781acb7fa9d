// BasePrintGridPageSetupDialogEh.h: the page setup dialog of the grid print
// services: orientation, scaling, margins in the user's unit, and the rich
// text page header and footer with buttons that insert the page macros.
#pragma once

#include "platform/gui/Forms.h"

class TBasePrintServiceComponentEh;
class TPageControl;
class TTabSheet;
class TRadioButton;
class TLabel;
class TButton;
class TSpeedButton;
class TFontDialog;
class TDBNumberEditEh;
class TDBRichEditEh;
class TImage;

class TfSpreadGridsPrintPageSetupDialogEh : public TForm {
  VELMORA_CLASS(TfSpreadGridsPrintPageSetupDialogEh)
  using inherited = TForm;
public:
  explicit TfSpreadGridsPrintPageSetupDialogEh(TComponent* AOwner);

  TPageControl* pcPageSetup = nullptr;
  TTabSheet* tsPage = nullptr;
  TTabSheet* tsMargins = nullptr;
  TTabSheet* tsHeaderFooter = nullptr;
  TLabel* Label1 = nullptr;   // orientation
  TLabel* Label2 = nullptr;   // scaling
  TRadioButton* rbPortrait = nullptr;
  TRadioButton* rbLandscape = nullptr;
  // A sheet standing and lying; a click checks its button.
  TImage* Image1 = nullptr;
  TImage* Image2 = nullptr;
  TRadioButton* rdAdjust = nullptr;
  TDBNumberEditEh* neScale = nullptr;
  TLabel* lPerNormalSize = nullptr;
  TRadioButton* rbFit = nullptr;
  TDBNumberEditEh* neFitToWide = nullptr;
  TLabel* lPagesWideBy = nullptr;
  TDBNumberEditEh* neFitToTall = nullptr;
  TLabel* lTall = nullptr;
  TDBNumberEditEh* neLeftMargin = nullptr;
  TDBNumberEditEh* neTopMargin = nullptr;
  TDBNumberEditEh* neBottomMargin = nullptr;
  TDBNumberEditEh* neRightMargin = nullptr;
  TDBNumberEditEh* neHeader = nullptr;
  TDBNumberEditEh* neFooter = nullptr;
  TLabel* Label6 = nullptr;   // page header
  TLabel* Label7 = nullptr;   // page footer
  TDBRichEditEh* reHeaderLeft = nullptr;
  TDBRichEditEh* reHeaderCenter = nullptr;
  TDBRichEditEh* reHeaderRight = nullptr;
  TDBRichEditEh* reFooterLeft = nullptr;
  TDBRichEditEh* reFooterCenter = nullptr;
  TDBRichEditEh* reFooterRight = nullptr;
  TSpeedButton* spFont = nullptr;
  TSpeedButton* spInsertPageNo = nullptr;
  TSpeedButton* spInsertPages = nullptr;
  TSpeedButton* spInsertDate = nullptr;
  TSpeedButton* spInsertShortDate = nullptr;
  TSpeedButton* spInsertLongDate = nullptr;
  TSpeedButton* spInsertTime = nullptr;
  TFontDialog* FontDialog1 = nullptr;
  TButton* bOk = nullptr;
  TButton* bCancel = nullptr;

  void UpdateLanguageTexts();
  void spInsertPageNoClick(TObject* Sender);
  void spInsertPagesClick(TObject* Sender);
  void spInsertDateClick(TObject* Sender);
  void spInsertShortDateClick(TObject* Sender);
  void spInsertLongDateClick(TObject* Sender);
  void spInsertTimeClick(TObject* Sender);
  void spFontClick(TObject* Sender);
  void Image1Click(TObject* Sender);
  void Image2Click(TObject* Sender);

private:
  // The rich-text editor holding the focus, or nullptr.
  TDBRichEditEh* FocusedRichEdit() const;
  void InsertMacro(const char* Macro);
  Integer rdAdjustCaptionDelta = 0;
  Integer rbFitCaptionDelta = 0;
  // The labels beside the margin editors and above the header editors.
  TLabel* FMarginLabels[6] = {};
  TLabel* FHeaderFooterLabels[6] = {};
};

// Shows the dialog over the service's settings; on OK stores them back and
// answers true.
bool ExecutePageSetupDialog(TBasePrintServiceComponentEh* PrintService);
