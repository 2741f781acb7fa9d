// DBGridEhRTFExpTest.cpp: grids over memory tables exported as RTF tables:
// the control words, escaping of every kind of text, the colour and font
// tables, merged multi-level titles; LibreOffice reads each table back.
#include "gridlib/tools/DBGridEhRTFExp.h"

#include "tests/gridlib/tools/DBGridEhImpExpTestSupport.h"
#include "tests/gridlib/tools/ExportTestSupport.h"

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string_view>

using namespace impexp_test;
using export_test::OfficeConvert;

namespace {

// Shares a four-record sample table, an export into memory, a column filter and a way to put the
// result on disk, so that each test checks either the raw RTF or what a word processor makes of
// it.
class DBGridEhRTFExpTest : public ImpExpGridTest {
protected:
  // Record 2 holds backslashes and braces, which are RTF's own syntax; record 3 has a line break
  // and a tab inside one value; record 4 has a null name. The last column is null in record 1 and
  // an empty string in record 2, and both must come out as an empty cell.
  TMemTableEh* Parts()
  {
    return MakeTable({{1, U("Болт М6"), 1234.5, EncodeDate(2026, 3, 1), {}},
                      {2, U("C:\\temp\\{x}"), 0.1, EncodeDate(2026, 3, 2), U("")},
                      {3, U("строка\r\nдругая\tпосле табуляции"), -2.25, {}, U("\"кавычки\"; 'и' <знаки> &")},
                      {4, {}, 5.0, {}, U("a;b")}});
  }
  // With All false only the selection is exported, so callers passing false must set or clear the
  // selection first.
  static QByteArray Export(TDBGridEh* G, bool All = true)
  {
    TMemoryStream S;
    ExportDBGridEhToStream(ExportClassEh<TDBGridEhExportAsRTF>(), G, &S, All);
    return S.Bytes();
  }
  // Only the given columns of the grid stay visible.
  static void ShowColumns(TDBGridEh* G, std::initializer_list<int> Visible)
  {
    // Every column is set either way, so a listed column that was hidden before is shown again.
    // The numbers are grid column indexes from 0.
    for (Integer I = 0; I < G->Columns()->Count(); ++I)
      G->Columns()->Columns(I)->SetVisible(std::find(Visible.begin(), Visible.end(), I) != Visible.end());
  }
  static QString Save(const QTemporaryDir& Dir, const QByteArray& Rtf, const char* Name)
  {
    const QString Path = Dir.filePath(U(Name));
    QFile F(Path);
    // The function returns a value, so a fatal ASSERT cannot be used here; a failed open is
    // recorded and the path is still returned. F closes when it goes out of scope, which flushes
    // the bytes before a converter opens the path.
    EXPECT_TRUE(F.open(QIODevice::WriteOnly));
    F.write(Rtf);
    return Path;
  }
};

// Needs no grid, since the escaping is a plain function from text to bytes.
TEST(DBGridEhRTFExp, TextEscapes)
{
  using namespace std::string_view_literals;
  struct TCase {
    std::u16string_view Text;
    const char* Rtf;
  };
  // RTF writes a UTF-16 unit as a signed 16-bit number followed by a substitute for readers that
  // lack Unicode, here '?'. So 0xFFFF becomes -1, 0x8000 becomes -32768, and a surrogate pair
  // gives two escapes: 0xD83D is 55357 - 65536 = -10179. CR LF counts as one line break, and the
  // bell character is dropped.
  const TCase Cases[] = {
    {u"plain text", "plain text"},
    {u"a\\b{c}d", "a\\\\b\\{c\\}d"},
    {u"\x0436", "\\u1078?"},
    {u"Ж-ё", "\\u1046?-\\u1105?"},
    {u"one\r\ntwo\nthree\rfour", "one\\line two\\line three\\line four"},
    {u"a\tb", "a\\tab b"},
    {u"bell\x0007", "bell"},
    {u"\xFFFF\x8000", "\\u-1?\\u-32768?"},
    {u"\xD83D\xDE00", "\\u-10179?\\u-8704?"},
  };
  for (const TCase& C : Cases) {
    const String Text(reinterpret_cast<const QChar*>(C.Text.data()), qsizetype(C.Text.size()));
    SCOPED_TRACE(Text.toStdString());
    EXPECT_EQ(RTFEscapeTextEh(Text), QByteArray(C.Rtf));
  }
}

TEST_F(DBGridEhRTFExpTest, OneColumnTable)
{
  TMemTableEh* T = MakeTable({{7, {}, {}, {}, {}}});
  TDBGridEh* G = ShowGrid(T);
  ShowColumns(G, {0});
  // 96 pixels must give the \cellx1440 checked below: 15 twips a pixel, or one inch at 96 dots per
  // inch.
  G->Columns()->Columns(0)->SetWidth(96);
  G->Columns()->Columns(0)->Title()->SetCaption(U("N\\o"));
  const QByteArray Rtf = Export(G);
  // clBtnFace is a system colour, so it is resolved to real RGB parts here instead of expecting
  // fixed numbers.
  const TColor Face = ColorToRGB(clBtnFace);
  const QByteArray Head = "{\\rtf0\\ansi\r\n{\\colortbl\\red0\\green0\\blue0;\\red255\\green255\\blue255;\\red" +
                          QByteArray::number(GetRValue(Face)) + "\\green" + QByteArray::number(GetGValue(Face)) +
                          "\\blue" + QByteArray::number(GetBValue(Face)) + ";";
  EXPECT_TRUE(Rtf.startsWith(Head)) << Rtf.toStdString();
  // All four borders use colour 0, the black that opens the colour table.
  EXPECT_TRUE(Rtf.contains("}\r\n{\\fonttbl\\f0\\fnil Tahoma;}\r\n\\trowd\\trgaph40\r\n"
                           "\\clbrdrl\\brdrs\\brdrcf0\r\n\\clbrdrt\\brdrs\\brdrcf0\r\n"
                           "\\clbrdrb\\brdrs\\brdrcf0\r\n\\clbrdrr\\brdrs\\brdrcf0\r\n"))
    << Rtf.toStdString();
  // \fs counts half points, so 16 is 8-point text. The match stops at \cf, leaving the colour
  // index open.
  EXPECT_TRUE(Rtf.contains("\\cellx1440\r\n{\\trrh0\r\n\\pard\\intbl{\\ql\\sb24\\sa24\\fs16\\f0\\cf"));
  // The title's backslash is escaped as a data cell's is.
  EXPECT_TRUE(Rtf.contains(" N\\\\o\\cell}\r\n\\pard\\intbl\\row}\r\n")) << Rtf.toStdString();
  EXPECT_TRUE(Rtf.contains(" 7\\cell}\r\n\\pard\\intbl\\row}\r\n}"));
  EXPECT_TRUE(Rtf.endsWith("\\pard\\intbl\\row}\r\n}"));
  // Escaped braces are text, so they are taken off both sides: the unescaped opening and closing
  // braces must balance.
  EXPECT_EQ(Rtf.count('{'), Rtf.count('}') - Rtf.count("\\}") + Rtf.count("\\{"));

  // An empty table with nothing selected writes nothing at all, rather
  // than a document without its end.
  TMemTableEh* Empty = MakeTable({});
  TDBGridEh* E = ShowGrid(Empty, 540);
  E->Selection()->Clear();
  EXPECT_TRUE(Export(E, false).isEmpty());
}

TEST_F(DBGridEhRTFExpTest, ColourAndFontTablesListEachOnce)
{
  TMemTableEh* T = Parts();
  TDBGridEh* G = ShowGrid(T);
  ShowColumns(G, {0, 1});
  G->OnGetCellParams = [](TObject*, TColumnEh* Column, TFont* Font, TColor& Background, TGridDrawState) {
    if (Column->FieldName() == U("s_name")) {
      Font->SetColor(clRed);
      Background = clYellow;
    }
  };
  const QByteArray Rtf = Export(G);
  G->OnGetCellParams = nullptr;
  // The slice ends before the table's closing brace, so splitting it at ';' gives one piece per
  // colour, and a piece's position is the index that \cf, \cb and \clcbpat refer to.
  const QByteArray Colors = Rtf.mid(Rtf.indexOf("{\\colortbl"), Rtf.indexOf("}\r\n{\\fonttbl") - Rtf.indexOf("{\\colortbl"));
  EXPECT_EQ(Colors.count("\\red255\\green0\\blue0;"), 1) << Colors.toStdString();
  EXPECT_EQ(Colors.count("\\red255\\green255\\blue0;"), 1);
  const QList<QByteArray> Entries = Colors.split(';');
  qsizetype Red = -1, Yellow = -1;
  for (qsizetype I = 0; I < Entries.size(); ++I) {
    // The first piece still carries the {\colortbl prefix, hence a comparison of endings. A colour
    // that is not found leaves -1, which makes the counts below fail.
    if (Entries[I].endsWith("\\red255\\green0\\blue0"))
      Red = I;
    if (Entries[I].endsWith("\\red255\\green255\\blue0"))
      Yellow = I;
  }
  // Each record's name cell is shaded and written with them.
  const QByteArray RedOnYellow = "\\cf" + QByteArray::number(Red) + "\\cb" + QByteArray::number(Yellow) + ' ';
  // Four is one name cell for each record of Parts(); the title cell does not take these colours.
  EXPECT_EQ(Rtf.count(RedOnYellow), 4) << Rtf.toStdString();
  EXPECT_EQ(Rtf.count("\\clcbpat" + QByteArray::number(Yellow) + "\\cellx"), 4);
  EXPECT_TRUE(Rtf.contains("{\\fonttbl\\f0\\fnil Tahoma;}\r\n")) << "one font, listed once";
}

TEST_F(DBGridEhRTFExpTest, MultiLevelTitleRowsMergeTheirCells)
{
  TMemTableEh* T = Parts();
  TDBGridEh* G = ShowGrid(T);
  ShowColumns(G, {0, 1, 2});
  // The '|' separates title levels, and the equal first parts of two neighbouring columns become
  // one parent cell.
  G->Columns()->Columns(0)->Title()->SetCaption(U("Изделие|Номер"));
  G->Columns()->Columns(1)->Title()->SetCaption(U("Изделие|Наименование"));
  G->SetUseMultiTitle(true);
  Application->ProcessMessages();
  // One data row is enough, but it is needed: its \trowd marks where the leaf title row ends when
  // that row is cut out below.
  SelectRows(G, T, {0});
  const QByteArray Rtf = Export(G, false);
  // The upper row: the parent over the first two columns with no line
  // between them, the price's cell open below.
  const qsizetype Upper = Rtf.indexOf("\\trowd");
  const qsizetype Leaves = Rtf.indexOf("\\trowd", Upper + 1);
  const QByteArray UpperRow = Rtf.mid(Upper, Leaves - Upper);
  // Of three cells, the second has no left line and the first no right line, as the parent spans
  // both; the price lacks the bottom line. That leaves two of each.
  EXPECT_EQ(UpperRow.count("\\clbrdrl"), 2) << UpperRow.toStdString();
  EXPECT_EQ(UpperRow.count("\\clbrdrr"), 2);
  EXPECT_EQ(UpperRow.count("\\clbrdrb"), 2);
  EXPECT_TRUE(UpperRow.contains(" \\u1048?\\u1079?\\u1076?\\u1077?\\u1083?\\u1080?\\u1077?\\cell}\r\n"
                                "\\pard\\intbl{\\qc\\fs"));
  // The merged parent still takes two cells, the second one empty.
  EXPECT_EQ(UpperRow.count("\\cell}"), 3);
  const QByteArray LeafRow = Rtf.mid(Leaves, Rtf.indexOf("\\trowd", Leaves + 1) - Leaves);
  EXPECT_EQ(LeafRow.count("\\clbrdrt"), 2) << "the price continues from above";
}

// What a user sees after pasting the table into a word processor.
TEST_F(DBGridEhRTFExpTest, WordProcessorReadsTheTable)
{
  TMemTableEh* T = Parts();
  TDBGridEh* G = ShowGrid(T);
  // The date column, index 3, stays hidden.
  ShowColumns(G, {0, 1, 2, 4});
  G->Columns()->Columns(0)->Title()->SetCaption(U("Изделие|Номер"));
  G->Columns()->Columns(1)->Title()->SetCaption(U("Изделие|Наименование {a\\b}"));
  G->SetUseMultiTitle(true);
  Application->ProcessMessages();
  const QByteArray Rtf = Export(G);
  QTemporaryDir Dir;
  QString Log;
  const QString Text = QString::fromUtf8(OfficeConvert(Save(Dir, Rtf, "parts.rtf"), U("txt"),
                                                        U("txt:Text (encoded):UTF8"), &Log));
  ASSERT_FALSE(Text.isEmpty()) << Log.toStdString();
  // The line break in record 3's name splits that cell over two lines, so the record takes five
  // entries below where the others take four.
  QStringList Lines = Text.split(QLatin1Char('\n'));
  for (QString& L : Lines)
    L = L.remove(QLatin1Char('\r')).remove(QChar(0xFEFF));
  // LibreOffice writes a table's cells one paragraph a line.
  const QStringList Expected = {
    U("Изделие"), U(""), U("Цена"), U("Примечание"),
    U("Номер"), U("Наименование {a\\b}"), U(""), U(""),
    U("1"), U("Болт М6"), U("1234,5"), U(""),
    U("2"), U("C:\\temp\\{x}"), U("0,1"), U(""),
    U("3"), U("строка"), U("другая\tпосле табуляции"), U("-2,25"), U("\"кавычки\"; 'и' <знаки> &"),
    U("4"), U(""), U("5"), U("a;b"),
  };
  // Whatever follows the table is ignored, while output that is too short still fails. Joining the
  // lines shows the whole table when one cell differs.
  EXPECT_EQ(Lines.mid(0, Expected.size()).join(U("|")).toStdString(), Expected.join(U("|")).toStdString());

  // Drawn, the cells keep their colours: titles in the button face, data
  // on white, only text and lines dark.
  const QImage Page = QImage::fromData(OfficeConvert(Save(Dir, Rtf, "drawn.rtf"), U("png"), U("png")));
  ASSERT_FALSE(Page.isNull());
  gui_test::SaveImage(Page, U("grid_table_rtf.png"));   // to look at: merged titles, colours
  const COLORREF Face = COLORREF(ColorToRGB(clBtnFace));
  const QRgb FaceRgb = qRgb(GetRValue(Face), GetGValue(Face), GetBValue(Face));
  qsizetype Dark = 0, Shaded = 0;
  for (int Y = 0; Y < Page.height(); ++Y)
    for (int X = 0; X < Page.width(); ++X) {
      const QRgb P = Page.pixel(X, Y);
      Dark += qGray(P) < 64;
      // The mask drops the alpha byte, so only the colour is compared, and it must match exactly.
      Shaded += (P & 0xFFFFFF) == (FaceRgb & 0xFFFFFF);
    }
  // Dark pixels must stay under one percent of the page, which text and lines do but cells with a
  // black background would not.
  EXPECT_LT(Dark, Page.width() * Page.height() / 100) << "cells filled dark";
  EXPECT_GT(Shaded, 1000) << "no title shading";
}

} // namespace
