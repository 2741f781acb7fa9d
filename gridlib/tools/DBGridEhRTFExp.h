// DBGridEhRTFExp.h: the exported part of a data grid as a Rich Text Format
// table (one row per title level, record and footer row), and the levels of
// multi-level titles that the table formats share.
#pragma once

#include "gridlib/tools/DBGridEhImpExp.h"

#include <memory>
#include <vector>

class TDBGridMultiTitleNodeEh;

// A column's place while the title levels are found: its node and the
// height accumulated up to it.
struct TTitleExpRec {
  Integer Height = 0;
  TDBGridMultiTitleNodeEh* PTLeafCol = nullptr;
};
using TTitleExpArr = std::vector<TTitleExpRec>;

// One cell of a title level. A merged block keeps its node and spans in its
// top-left cell; the other cells of the block hold no node. The edges are
// the block's outer ones: inner edges have no border.
struct TTitleExpCellEh {
  TDBGridMultiTitleNodeEh* Node = nullptr;
  Integer ColSpan = 0;
  Integer RowSpan = 0;
  bool LeftBorder = true;
  bool TopBorder = true;
  bool BottomBorder = true;
  bool RightBorder = true;
};
// Level 0 holds the leaves; the last level is the top.
using TTitleExpLevelsEh = std::vector<std::vector<TTitleExpCellEh>>;

// The title levels of Columns of a grid with multi-level titles, merged.
TTitleExpLevelsEh ExportTitleLevelsEh(TCustomDBGridEh* Grid, TColumnsEhList* Columns);

class TDBGridEhExportAsRTF : public TDBGridEhExport {
  VELMORA_CLASS(TDBGridEhExportAsRTF)
  using inherited = TDBGridEhExport;
public:
  TDBGridEhExportAsRTF();
  ~TDBGridEhExportAsRTF() override;

  // The table is written whole after the walk: the colour and font tables
  // that head it are only known then.
  void ExportToStream(TStream* AStream, bool IsExportAll) override;

protected:
  void WriteSuffix() override;
  void WriteTitle(TColumnsEhList* ColumnsList) override;
  void WriteRecord(TColumnsEhList* ColumnsList) override;
  void WriteDataCell(TColumnEh* Column, TColCellParamsEh* ColCellParams) override;
  void WriteFooter(TColumnsEhList* ColumnsList, Integer FooterNo) override;
  void WriteFooterCell(Integer DataCol, Integer Row, const String& Text, TAlignment Alignment, TColor Background,
                       TFont* AFont, TColumnEh* Column) override;

private:
  void Put(const char* Text);
  void Put(const QByteArray& Text);
  Integer ColorIndex(TColor Color);
  Integer FontIndex(const String& Name);
  QByteArray Spacing() const;
  void WriteMultiTitle(TColumnsEhList* ColumnsList);
  void WriteRowStart();
  void WriteCellDefinition(Integer Col, TColor Shading, bool Left = true, bool Top = true, bool Bottom = true,
                           bool Right = true);
  void WriteCellStart(TAlignment Alignment, const QByteArray& Spacing);
  void WriteTextRun(TFont* Font, TColor Background, const String& Text);
  void WriteCellEnd();
  void WriteRowEnd();
  QByteArray ColorTable() const;
  QByteArray FontTable() const;

  std::unique_ptr<TMemoryStream> FCacheStream;
  std::vector<TColor> ColorTblList;   // resolved to RGB
  std::vector<String> FontTblList;
  std::vector<Integer> FRightEdges;   // twips, per exported column
  std::unique_ptr<TFont> FShadingFont;
};

// Text for an RTF text run: the control characters \ { } escaped, tabs and
// line breaks as their control words, other than ASCII as \uN?.
QByteArray RTFEscapeTextEh(const String& Text);
