// QRGrCtrls.h: printable controls made for the PDF and HTML exports: a
// horizontal rule, a shape only the PDF export receives, pictures fitted by
// their proportions and a one-line label the HTML export turns into a link.
#pragma once

#include "report/engine/QRCtrls.h"

// Whether the filter is of the export class registered under that name; a
// class that is not linked into the program answers false.
bool QRFilterIsA(const TQRExportFilter* Filter, const char* RegisteredName);

// A horizontal line through the middle of the control.
class TQRHRule : public TQRPrintable {
  VELMORA_CLASS(TQRHRule)
  using inherited = TQRPrintable;
public:
  explicit TQRHRule(TComponent* AOwner);
  ~TQRHRule() override;

  void Print(Integer OfsX, Integer OfsY) override;

  TBrush* Brush() const { return FBrush.get(); }
  void SetBrush(TBrush* Value) { FBrush->Assign(Value); }
  TPen* Pen() const { return FPen.get(); }
  void SetPen(TPen* Value) { FPen->Assign(Value); }
  // A vertical correction that the export filters read.
  Integer VertAdjust() const { return FVertAdjust; }
  void SetVertAdjust(Integer Value);

protected:
  void Paint() override;

private:
  std::unique_ptr<TBrush> FBrush;
  std::unique_ptr<TPen> FPen;
  Integer FVertAdjust = 0;
};

// A shape drawn on the page and handed to the PDF export only.
class TQRPDFShape : public TQRPrintable {
  VELMORA_CLASS(TQRPDFShape)
  using inherited = TQRPrintable;
public:
  explicit TQRPDFShape(TComponent* AOwner);
  ~TQRPDFShape() override;

  void Print(Integer OfsX, Integer OfsY) override;

  TBrush* Brush() const { return FBrush.get(); }
  void SetBrush(TBrush* Value) { FBrush->Assign(Value); }
  TPen* Pen() const { return FPen.get(); }
  void SetPen(TPen* Value) { FPen->Assign(Value); }
  Integer VertAdjust() const { return FVertAdjust; }
  void SetVertAdjust(Integer Value);
  TQRShapeType ShapeType() const { return FShapeType; }
  void SetShapeType(TQRShapeType Value);

protected:
  void Paint() override;

private:
  // Draws the kinds this control knows; the rounded rectangle and the
  // diagonals draw nothing.
  void DrawShape(TCanvas* ACanvas, const TRect& R, Integer XM, Integer YM) const;

  std::unique_ptr<TBrush> FBrush;
  std::unique_ptr<TPen> FPen;
  Integer FVertAdjust = 0;
  TQRShapeType FShapeType = qrsRectangle;
};

// The order is stored in forms.
enum TFitMode { fmProportional, fmKeepWidth, fmKeepHeight, fmInsideProp };

// Where a picture of W x H pixels goes in the control's box on the page
// when it keeps its proportions (Box in device pixels). KeptWidth and
// KeptHeight tell which side of the box the picture took.
TRect QRFitPicture(const TRect& Box, Integer W, Integer H, TFitMode Mode, bool Center, bool* KeptWidth = nullptr,
                   bool* KeptHeight = nullptr);

// A picture held in the form, fitted by its proportions. It is a picture
// control in all but printing, so filters that know pictures take it too.
class TQRGrImage : public TQRImage {
  VELMORA_CLASS(TQRGrImage)
  using inherited = TQRImage;
public:
  using TQRImage::TQRImage;

  void Print(Integer OfsX, Integer OfsY) override;

  bool ClipImage() const { return FClipImage; }
  void SetClipImage(bool Value);
  TFitMode FitMode() const { return FFitMode; }
  void SetFitMode(TFitMode Value);

private:
  bool FClipImage = false;
  TFitMode FFitMode = fmProportional;
};

// A picture from a blob field, fitted by its proportions; it never asks its
// band to grow.
class TQRGrDBImage : public TQRDBImage {
  VELMORA_CLASS(TQRGrDBImage)
  using inherited = TQRDBImage;
public:
  using TQRDBImage::TQRDBImage;

  void Print(Integer OfsX, Integer OfsY) override;
  void GetExpandedHeight(Extended& /*NewHeight*/) override {}

  bool ClipImage() const { return FClipImage; }
  void SetClipImage(bool Value);
  TFitMode FitMode() const { return FFitMode; }
  void SetFitMode(TFitMode Value);
  // The side the last print kept: the width, the height or neither.
  bool KeptWidth() const { return FKeepWidth; }
  bool KeptHeight() const { return FKeepHeight; }

private:
  bool FClipImage = false;
  bool FKeepWidth = false;
  bool FKeepHeight = false;
  TFitMode FFitMode = fmProportional;
};

// The order is stored in forms.
enum TLinkDef { ldHTTPJump, ldNameJump, ldNameLabel };

// A one-line caption; the HTML export receives a placeholder naming the
// label, from which it writes the caption as a link or an anchor.
class TQRCustomHTMLLabel : public TQRCustomLabel {
  VELMORA_CLASS(TQRCustomHTMLLabel)
  using inherited = TQRCustomLabel;
public:
  explicit TQRCustomHTMLLabel(TComponent* AOwner);

  void Print(Integer OfsX, Integer OfsY) override;

  // Draw the caption on the page (the HTML export gets it either way).
  bool ShowOnDocs() const { return FShowOnDocs; }
  void SetShowOnDocs(bool Value);
  // The text the HTML export receives in place of the caption.
  String Placeholder() const { return QStringLiteral("%!") + Name() + QStringLiteral("!%"); }

protected:
  virtual void PrintLines(TCanvas* ACanvas, bool CanExpand, Extended LineHeight, Extended Height, Extended Width,
                          Extended Top, Extended Left);

private:
  bool FShowOnDocs = true;
};

class TQRHTMLLabel : public TQRCustomHTMLLabel {
  VELMORA_CLASS(TQRHTMLLabel)
  using inherited = TQRCustomHTMLLabel;
public:
  explicit TQRHTMLLabel(TComponent* AOwner);
  TQRPrintableEditorClass GetEditorClass() const override;

  TColor Flashcolor() const { return FFlashColor; }
  void SetFlashcolor(TColor Value) { FFlashColor = Value; }
  String LinkText() const { return FLinkText; }
  void SetLinkText(const String& Value) { FLinkText = Value; }
  TLinkDef LinkType() const { return FLinkType; }
  void SetLinkType(TLinkDef Value) { FLinkType = Value; }

protected:
  void PrintLines(TCanvas* ACanvas, bool CanExpand, Extended LineHeight, Extended Height, Extended Width,
                  Extended Top, Extended Left) override;

private:
  TColor FFlashColor = clWhite;
  String FLinkText;
  TLinkDef FLinkType = ldHTTPJump;
};

// Registers these controls with the form-description reader.
void RegisterQRGrCtrlsClasses();
