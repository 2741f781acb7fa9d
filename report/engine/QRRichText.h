// QRRichText.h: the rich text control: formatted text laid out by the rich
// edit straight onto the report's device, growing its band step by step and
// continued on the next page when the band is full.
#pragma once

#include "report/engine/QRReport.h"

#include "platform/gui/ComCtrlsRichEdit.h"

#include <memory>

// The rich edit that holds the control's text. It never gets a window: its
// document is laid out and drawn from the thread that runs the report.
class TQRRichEdit : public TCustomRichEdit {
  VELMORA_CLASS(TQRRichEdit)
public:
  using TCustomRichEdit::TCustomRichEdit;
};

class TQRCustomRichText : public TQRPrintable {
  VELMORA_CLASS(TQRCustomRichText)
  using inherited = TQRPrintable;
public:
  explicit TQRCustomRichText(TComponent* AOwner);
  ~TQRCustomRichText() override;

  void Print(Integer OfsX, Integer OfsY) override;
  void SetAlignment(TAlignment Value) override;
  void GetExpandedHeight(Extended& NewHeight) override;

  // The rich edit printed: an outside one when set, else the own one.
  TCustomRichEdit* RichEdit() const;
  TQRRichEdit* OwnRichEdit() const { return FRichEdit.get(); }
  TCustomRichEdit* ParentRichEdit() const { return FParentRichEdit; }
  void SetParentRichEdit(TCustomRichEdit* Value);

  TColor RichColor() const;
  void SetRichColor(TColor Value);
  bool AutoStretch() const { return FAutoStretch; }
  void SetAutoStretch(bool Value) { FAutoStretch = Value; }
  bool HiresExport() const { return FHiresExport; }
  void SetHiresExport(bool Value) { FHiresExport = Value; }
  // Report units the band grows by per step; at least one.
  Integer YIncrement() const { return FYIncrement; }
  void SetYIncrement(Integer Value) { FYIncrement = std::max<Integer>(Value, 1); }
  // The first character not printed yet.
  Integer LastCharacter() const { return LastChar; }

  // One setting for every rich text control: their background is not filled.
  static bool TransparentRichText();
  static void SetTransparentRichText(bool Value);

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  void ExportPicture(TQRPrinter& Job, TQRExportFilter& Filter, Integer OfsX, Integer OfsY, Integer First,
                     const TRect& Twips, Integer DpiX, Integer DpiY);

  Integer LastChar = 0;
  bool FAutoStretch = false;
  TCustomRichEdit* FParentRichEdit = nullptr;
  std::unique_ptr<TQRRichEdit> FRichEdit;
  bool FHiresExport = false;
  Integer FYIncrement = 50;
};

void RegisterQRRichTextClasses();
