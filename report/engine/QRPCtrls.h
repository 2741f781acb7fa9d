// QRPCtrls.h: a printable table of cells, a printable check box and a child
// band printed only when its expression holds.
#pragma once

#include "report/engine/QRCtrls.h"

// The order is stored in forms; the "none" values defer to the grid.
enum THorizAlignment { haNone, haLeft, haCenter, haRight };
enum TVertAlignment { vaNone, vaTop, vaCenter, vaBottom };

// One cell of a printable grid.
class TQRPGridCell : public TObject {
public:
  TQRPGridCell();
  ~TQRPGridCell() override;

  String Caption;
  std::unique_ptr<TFont> Font;
  std::unique_ptr<TBrush> Brush;
  bool ParentFont = true;
  TVertAlignment VertAlignment = vaNone;
  THorizAlignment HorizAlignment = haNone;
  // Empty until the application gives the cell a picture.
  std::unique_ptr<TPicture> Picture;
  Integer PicXoff = 0;
  Integer PicYoff = 0;
  TExportType ExportType = exptText;
  TXLNumFormat XLNumFormat = nfGeneral;
};

// Column and row, the cell's rectangle and the canvas drawn on.
using TCPEventHandler = std::function<void(TObject* sender, Integer Xp, Integer Yp, TRect& cellRect, TCanvas* pCanvas)>;
// The rule's ends; the handler may draw the rule itself (Done) or into the
// rule's bitmap, which is then drawn and exported (useBmp).
using TDLEventHandler = std::function<void(TObject* sender, double X1, double Y1, double X2, double Y2,
                                           TCanvas* pCanvas, TBitmap* lbmp, bool& Done, bool& useBmp)>;

// A table of cells with captions, colours and pictures, ruled between rows
// and columns. Sizes are given in screen pixels.
class TQRPGrid : public TQRPrintable {
  VELMORA_CLASS(TQRPGrid)
  using inherited = TQRPrintable;
public:
  explicit TQRPGrid(TComponent* AOwner);
  ~TQRPGrid() override;

  void Print(Integer OfsX, Integer OfsY) override;
  void Loaded() override;

  // The cell, or nullptr outside the table.
  TQRPGridCell* Cells(Integer ACol, Integer ARow) const;

  Integer Rows() const { return FRows; }
  void SetRows(Integer Value);
  Integer Columns() const { return FColumns; }
  void SetColumns(Integer Value);
  TStrings* ColumnSizes() const { return FColumnSizes.get(); }
  void SetColumnSizes(TStrings* Value);
  TStrings* RowSizes() const { return FRowSizes.get(); }
  void SetRowSizes(TStrings* Value);
  TBrush* Brush() const { return FBrush.get(); }
  void SetBrush(TBrush* Value);
  TPen* Pen() const { return FPen.get(); }
  void SetPen(TPen* Value) { FPen->Assign(Value); }
  bool FixBottomPosition() const { return FFixBottomPosition; }
  void SetFixBottomPosition(bool Value) { FFixBottomPosition = Value; }
  bool StretchHeightWithBand() const { return FStretchHeightWithBand; }
  void SetStretchHeightWithBand(bool Value) { FStretchHeightWithBand = Value; }
  THorizAlignment CellHorizAlignment() const { return FCellHorizAlignment; }
  void SetCellHorizAlignment(THorizAlignment Value);
  TVertAlignment CellVertAlignment() const { return FCellVertAlignment; }
  void SetCellVertAlignment(TVertAlignment Value);
  bool DrawFirstRowLine() const { return FDrawFirstRowLine; }
  void SetDrawFirstRowLine(bool Value);
  bool FirstColumnJoined() const { return FFirstColumnJoined; }
  void SetFirstColumnJoined(bool Value);
  bool FirstRowJoined() const { return FFirstRowJoined; }
  void SetFirstRowJoined(bool Value);
  Integer FirstRowHeight() const { return FFirstRowHeight; }
  void SetFirstRowHeight(Integer Value) { FFirstRowHeight = Value; }
  Integer FirstColumnWidth() const { return FFirstColumnWidth; }
  void SetFirstColumnWidth(Integer Value) { FFirstColumnWidth = Value; }
  // The brush colours of cell (0, 0), of row 0 after it and of column 0
  // below it.
  TColor FirstCellColor() const;
  void SetFirstCellColor(TColor Value);
  TColor FirstRowColor() const;
  void SetFirstRowColor(TColor Value);
  TColor FirstColumnColor() const;
  void SetFirstColumnColor(TColor Value);

  // The widths of the columns and the heights of the rows in report units
  // at the control's present size.
  std::vector<Extended> ColumnWidths() const;
  std::vector<Extended> RowHeights() const;

  TCPEventHandler OnDrawCell;
  TCPEventHandler OnPaintCell;
  TCPEventHandler OnPrintImage;
  TDLEventHandler OnDrawLine;

protected:
  void Paint() override;

private:
  // The frame width in report units when that side is drawn, else 0.
  Extended FrameInset(bool Drawn) const;
  // One rule from (X1, Y1) to (X2, Y2) in device pixels, through the
  // application's hook.
  void PrintRule(TCanvas* C, bool Horizontal, Integer X1, Integer Y1, Integer X2, Integer Y2);
  void PrintTexts(TCanvas* C, Extended L, Extended T, Extended ox, Extended oy, const std::vector<Extended>& CW,
                  const std::vector<Extended>& RH);

  bool FFixBottomPosition = false;
  bool FStretchHeightWithBand = false;
  THorizAlignment FCellHorizAlignment = haNone;
  TVertAlignment FCellVertAlignment = vaNone;
  std::unique_ptr<TBrush> FBrush;
  std::unique_ptr<TPen> FPen;
  Integer FRows = 0;
  Integer FColumns = 0;
  bool FDrawFirstRowLine = true;
  Integer FFirstRowHeight = 0;
  Integer FFirstColumnWidth = 0;
  bool FFirstColumnJoined = false;
  bool FFirstRowJoined = false;
  std::unique_ptr<TStringList> FColumnSizes;
  std::unique_ptr<TStringList> FRowSizes;
  std::vector<std::vector<std::unique_ptr<TQRPGridCell>>> FCellColumns;
  std::unique_ptr<TBitmap> FLinebmp;
};

// The order is stored in forms.
enum TQRPCheckmarkType { cmCross, cmHook, cmGlyph };

// A box with a drawn cross or hook, or a picture for each state.
class TQRPCheckBox : public TQRPrintable {
  VELMORA_CLASS(TQRPCheckBox)
  using inherited = TQRPrintable;
public:
  explicit TQRPCheckBox(TComponent* AOwner);
  ~TQRPCheckBox() override;

  void Print(Integer OfsX, Integer OfsY) override;

  bool Checked() const { return FChecked; }
  void SetChecked(bool Value);
  TQRPCheckmarkType CheckmarkType() const { return FCheckmarkType; }
  void SetCheckmarkType(TQRPCheckmarkType Value);
  Integer CheckmarkDistance() const { return FCheckmarkDistance; }
  void SetCheckmarkDistance(Integer Value);
  bool Ctl3D() const { return FCtl3d; }
  void SetCtl3D(bool Value);
  TBrush* Brush() const { return FBrush.get(); }
  void SetBrush(TBrush* Value) { FBrush->Assign(Value); }
  TPen* Pen() const { return FPen.get(); }
  void SetPen(TPen* Value) { FPen->Assign(Value); }
  TPicture* GlyphChecked() const { return FGlyphChecked.get(); }
  void SetGlyphChecked(TPicture* Value) { FGlyphChecked->Assign(Value); }
  TPicture* GlyphUnchecked() const { return FGlyphUnchecked.get(); }
  void SetGlyphUnchecked(TPicture* Value) { FGlyphUnchecked->Assign(Value); }
  bool FixBottomPosition() const { return FFixBottomPosition; }
  void SetFixBottomPosition(bool Value);
  bool StretchHeightWithBand() const { return FStretchHeightWithBand; }
  void SetStretchHeightWithBand(bool Value);

protected:
  void Paint() override;

private:
  // Bevel and mark in the box (L, T, R, B) of the canvas; D is the inset of
  // the mark and Unit one step of the bevel, both in the canvas's pixels.
  void DrawBox(TCanvas* C, TRect Box, Integer D, Integer Unit, Integer Frame, bool Screen);

  bool FFixBottomPosition = false;
  bool FStretchHeightWithBand = false;
  std::unique_ptr<TBrush> FBrush;
  std::unique_ptr<TPen> FPen;
  bool FCtl3d = false;
  bool FChecked = true;
  Integer FCheckmarkDistance = 3;
  TQRPCheckmarkType FCheckmarkType = cmCross;
  std::unique_ptr<TPicture> FGlyphChecked;
  std::unique_ptr<TPicture> FGlyphUnchecked;
};

// Whether a boolean expression holds over the report's datasets; an empty
// expression or one that is not boolean holds.
bool QRExpressionHolds(TCustomQRReport* Report, const String& Expression);

// A child band printed only when its expression holds. A band named
// "RowSpace" under a label band is left out after the last row of labels on
// a page.
class TQRPChildBand : public TQRChildBand {
  VELMORA_CLASS(TQRPChildBand)
  using inherited = TQRChildBand;
public:
  explicit TQRPChildBand(TComponent* AOwner);

  void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;
  // The band's own before-print step (the band machinery calls it).
  void BandBeforePrint(TQRCustomBand* Sender, bool& PrintBand);

  String Expression() const { return FExpression; }
  void SetExpression(const String& Value) { FExpression = Value; }
  Integer PagePrints() const { return FPagePrints; }
  void SetPagePrints(Integer Value) { FPagePrints = Value; }
  bool NotOnFirstPage() const { return FNotOnFirstPage; }
  void SetNotOnFirstPage(bool Value) { FNotOnFirstPage = Value; }
  bool NotOnLastPage() const { return FNotOnLastPage; }
  void SetNotOnLastPage(bool Value) { FNotOnLastPage = Value; }

  // The application's handler, published as BeforePrint.
  TQRBandBeforePrintEvent FOldBeforePrint;

private:
  bool FNotOnFirstPage = false;
  bool FNotOnLastPage = false;
  String FExpression;
  Integer FPagePrints = 0;
  Integer LastPage = 0;
  bool InSetBounds = false;
};

// Registers these controls and the band with the form-description reader.
void RegisterQRPCtrlsClasses();
