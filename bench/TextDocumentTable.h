// TextDocumentTable.h: the layout peer of the report benchmarks: rows of
// cell texts as one QTextDocument table under a title, on A4 pages with
// 10 mm margins at 96 dpi, laid out and painted page by page into QPicture.
#pragma once

#include <QFont>
#include <QPainter>
#include <QPicture>
#include <QStringList>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include <vector>

// Table holds the rows made beforehand (the first one the header), so that
// the table is made at its full size and filled cell by cell in order.
// Answers the number of pages.
inline int TextDocumentTablePages(const QString& Title, const std::vector<QStringList>& Table, int Columns)
{
  QTextDocument Doc;
  QFont Font(QStringLiteral("Arial"));
  Font.setPointSizeF(8);
  Doc.setDefaultFont(Font);
  const QSizeF Page(794, 1123);
  Doc.setPageSize(Page);
  Doc.setDocumentMargin(38);
  QTextCursor Cursor(&Doc);
  Cursor.insertText(Title);
  QTextTableFormat Format;
  Format.setHeaderRowCount(1);
  Format.setCellPadding(1);
  Format.setBorder(0);
  Cursor.insertTable(int(Table.size()), Columns, Format);
  for (std::size_t R = 0; R < Table.size(); ++R)
    for (int C = 0; C < Columns; ++C) {
      if (R > 0 || C > 0)
        Cursor.movePosition(QTextCursor::NextCell);
      if (!Table[R].value(C).isEmpty())
        Cursor.insertText(Table[R].value(C));
    }
  const int Pages = Doc.pageCount();
  for (int P = 0; P < Pages; ++P) {
    QPicture Picture;
    QPainter Painter(&Picture);
    Painter.translate(0, -P * Page.height());
    Doc.drawContents(&Painter, QRectF(0, P * Page.height(), Page.width(), Page.height()));
  }
  return Pages;
}
