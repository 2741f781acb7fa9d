// RichEditRtfTest.cpp: the rich edit's RTF reader and writer: documents read,
// written and read again keep their text and formats; hostile input ends;
// LibreOffice reads what we write, and we read what it writes.
#include "platform/gui/ComCtrlsRichEditQt.h"

#include "GuiTestSupport.h"
#include "tests/support/ProgramWait.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <QUrl>

#include <functional>

namespace {

// Runs RTF through ReadRtf into a QTextDocument and back out through WriteRtf, checking text and
// formats along the way. Plain gives the text to compare, while ShapeOf turns a document into
// paragraph and run records that Describe prints as one string. The table from RtfCases feeds a
// cycle of read, write, read and write; another test feeds damaged or oversized input and asks for
// some surviving text and a stable text round trip. The interop tests exchange files with
// LibreOffice through RunSoffice, each in its own directory from FreshDir, and are skipped when
// soffice is not found.
QByteArray Rtf(const char* Text) { return QByteArray(Text); }

// The text as the document holds it: paragraphs joined by '\n', no-break
// spaces and line breaks kept.
String Plain(const QTextDocument& Doc)
{
  QStringList Paragraphs;
  // An empty block still adds an empty string, so a trailing empty paragraph shows: blocks "a" and
  // "" join to "a\n", not "a".
  for (QTextBlock B = Doc.begin(); B.isValid(); B = B.next())
    Paragraphs << B.text();
  return Paragraphs.join(QLatin1Char('\n'));
}

// One character run: its text and what it looks like.
struct TRunShape {
  String Text;
  String Family;
  double Points = 0;
  bool Bold = false, Italic = false, Underline = false, StrikeOut = false;
  // QColor::rgb() sets the alpha byte to 255, so explicit black is 0xff000000 and cannot be
  // mistaken for the 0 that means no colour.
  QRgb Color = 0;    // 0: none of its own
  QRgb Back = 0;
  bool operator==(const TRunShape&) const = default;
};

struct TParaShape {
  String Text;
  int Align = 0;     // Qt's horizontal alignment bits
  int Left = 0, Right = 0, First = 0;   // twips
  int List = 0;      // QTextListFormat::Style, 0 none
  std::vector<TRunShape> Runs;
  bool operator==(const TParaShape&) const = default;
};

// Walks the blocks and, within each, the fragments. Qt keeps neighbouring text of one format in
// one fragment, so a new run starts where the character format changes, and tests can address runs
// by index.
std::vector<TParaShape> ShapeOf(const QTextDocument& Doc)
{
  std::vector<TParaShape> Out;
  for (QTextBlock B = Doc.begin(); B.isValid(); B = B.next()) {
    TParaShape P;
    P.Text = B.text();
    const QTextBlockFormat F = B.blockFormat();
    P.Align = int(F.alignment() & Qt::AlignHorizontal_Mask);
    // Margins are floating-point document units. Rounding to whole twips gives back the integers
    // written in the RTF and keeps tiny conversion errors from counting as differences.
    P.Left = int(std::lround(F.leftMargin() * TwipsPerDocUnit));
    P.Right = int(std::lround(F.rightMargin() * TwipsPerDocUnit));
    P.First = int(std::lround(F.textIndent() * TwipsPerDocUnit));
    // Qt's list styles are negative numbers (ListDisc is -1, ListDecimal is -4), which leaves 0
    // free to mean that the block is in no list.
    P.List = B.textList() ? int(B.textList()->format().style()) : 0;
    for (auto It = B.begin(); !It.atEnd(); ++It) {
      const QTextCharFormat C = It.fragment().charFormat();
      TRunShape R;
      R.Text = It.fragment().text();
      const QStringList Families = C.fontFamilies().toStringList();
      // A run that names no font family is reported with the document's default one, so a family
      // left implicit compares equal to the same family spelled out after a round trip.
      R.Family = Families.isEmpty() ? Doc.defaultFont().family() : Families.first();
      R.Points = C.fontPointSize();
      R.Bold = C.fontWeight() >= QFont::DemiBold;
      R.Italic = C.fontItalic();
      R.Underline = C.fontUnderline();
      R.StrikeOut = C.fontStrikeOut();
      // The property has to be tested first: foreground() on a format without one returns a
      // default brush whose colour is black, which would look like text explicitly coloured black.
      R.Color = C.hasProperty(QTextFormat::ForegroundBrush) ? C.foreground().color().rgb() : 0;
      R.Back = C.hasProperty(QTextFormat::BackgroundBrush) ? C.background().color().rgb() : 0;
      P.Runs.push_back(R);
    }
    Out.push_back(P);
  }
  return Out;
}

// Gives one line per paragraph. A bold 12-point Arial run "x" in red with no background prints as
// {x|Arial 12B cffff0000 b0}. The round-trip test compares these strings instead of the records so
// that a failure shows both shapes in readable form.
String Describe(const std::vector<TParaShape>& Shape)
{
  String S;
  for (const TParaShape& P : Shape) {
    S += QStringLiteral("[align %1 li %2 ri %3 fi %4 list %5] ").arg(P.Align).arg(P.Left).arg(P.Right).arg(P.First).arg(P.List);
    for (const TRunShape& R : P.Runs)
      S += QLatin1Char('{') + R.Text + QLatin1Char('|') + R.Family + QLatin1Char(' ') + QString::number(R.Points)
           + (R.Bold ? "B" : "") + (R.Italic ? "I" : "") + (R.Underline ? "U" : "") + (R.StrikeOut ? "S" : "")
           + QStringLiteral(" c") + QString::number(R.Color, 16) + QStringLiteral(" b") + QString::number(R.Back, 16)
           + QLatin1Char('}');
    S += QLatin1Char('\n');
  }
  return S;
}

// Input goes through Rtf, which builds a QByteArray from a C string and so stops at the first NUL;
// input with embedded NULs needs an explicit length, as in the hostile cases. Check may be nullptr
// when comparing the text is enough.
struct TRtfCase {
  const char* Name;
  const char* Input;
  const char* Text;   // UTF-8, paragraphs joined by '\n'
  std::function<void(const QTextDocument&)> Check;
};

// Each case also goes through the full write and read-back cycle, so a construct added here has to
// survive WriteRtf as well as ReadRtf.
std::vector<TRtfCase> RtfCases()
{
  return {
      {"plain", R"({\rtf1\ansi\deff0{\fonttbl{\f0\fswiss Arial;}}\f0\fs20 Hello, world.\par Second line\par})",
       "Hello, world.\nSecond line",
       [](const QTextDocument& D) {
         const QTextCharFormat F = D.begin().begin().fragment().charFormat();
         EXPECT_EQ(F.fontFamilies().toStringList().value(0), QStringLiteral("Arial"));
         // \fs counts half points, so \fs20 is 10 points.
         EXPECT_EQ(F.fontPointSize(), 10.0);
       }},
      {"bold and colour runs",
       R"({\rtf1\ansi{\fonttbl{\f0 Times New Roman;}{\f1 Courier New;}}{\colortbl ;\red255\green0\blue0;\red0\green0\blue255;})"
       R"(\f0\fs24 plain \b bold\b0  \i\ul it-ul\i0\ulnone  \cf1 red\cf0  {\f1\fs16\strike\highlight2 mono}\plain  reset})",
       "plain bold it-ul red mono reset",
       [](const QTextDocument& D) {
         const std::vector<TParaShape> S = ShapeOf(D);
         ASSERT_EQ(S.size(), 1u);
         // The first space after a control word only ends that word; a second one is text. The
         // runs are therefore 0 "plain ", 1 "bold", 2 " ", 3 "it-ul", 4 " ", 5 "red", 6 " ", 7
         // "mono" and 8 " reset".
         const std::vector<TRunShape>& R = S[0].Runs;
         ASSERT_GE(R.size(), 6u);
         EXPECT_EQ(R[1].Text, QStringLiteral("bold"));
         EXPECT_TRUE(R[1].Bold);
         EXPECT_TRUE(R[3].Italic && R[3].Underline);
         EXPECT_EQ(R[5].Text, QStringLiteral("red"));
         // The colour table opens with an empty entry, the automatic colour at index 0, so \cf1 is
         // red and \highlight2 below is blue.
         EXPECT_EQ(R[5].Color, qRgb(255, 0, 0));
         EXPECT_EQ(R[7].Text, QStringLiteral("mono"));
         EXPECT_EQ(R[7].Family, QStringLiteral("Courier New"));
         EXPECT_EQ(R[7].Points, 8.0);
         EXPECT_TRUE(R[7].StrikeOut);
         EXPECT_EQ(R[7].Back, qRgb(0, 0, 255));
         EXPECT_FALSE(R.back().Bold);
         EXPECT_EQ(R.back().Points, 12.0);   // \plain: the RTF default size
       }},
      {"Cyrillic through code page bytes",
       R"({\rtf1\ansi\ansicpg1251\deff0{\fonttbl{\f0\fnil\fcharset204 Arial;}{\f1\fnil\fcharset0 Arial;}})"
       R"(\f0 \'cf\'f0\'e8\'e2\'e5\'f2 {\f1 caf\'e9}})",
       "Привет café",
       [](const QTextDocument& D) {
         // Bytes are decoded by the charset of the current font, not by \ansicpg alone: \'e9 under
         // \f1 with charset 0 is é, while in code page 1251 it would be й. The charset number is
         // also kept on the run as a property.
         EXPECT_EQ(D.begin().begin().fragment().charFormat().property(RichEditCharsetProperty).toInt(), 204);
       }},
      {"Unicode with skip counts",
       R"({\rtf1\ansi\ansicpg1251\uc1 \u1057?\u1090?\'e0 {\uc2\u955\'3f\'3f} \u-10188?\u-8960? \u937?})",
       "Ста λ 𝄀 Ω", nullptr},
      {"bullets and numbering",
       R"({\rtf1\ansi{\fonttbl{\f0 Arial;}{\f1\fcharset2 Symbol;}})"
       R"({\pntext\f1\'b7\tab}{\*\pn\pnlvlblt\pnf1\pnindent0{\pntxtb\'b7}}\fi-360\li720 one\par)"
       R"({\pntext\f1\'b7\tab}two\par)"
       R"(\pard{\pntext 1.\tab}{\*\pn\pnlvlbody\pndec\pnstart1{\pntxta .}}first\par)"
       R"(\pard plain})",
       "one\ntwo\nfirst\nplain",
       [](const QTextDocument& D) {
         // The second paragraph has no \pn group of its own: \par carries the paragraph properties
         // on, and only \pard ends them. The \pntext groups hold marks for readers without list
         // support, so their bullets and "1." must not appear in the text.
         const std::vector<TParaShape> S = ShapeOf(D);
         ASSERT_EQ(S.size(), 4u);
         EXPECT_EQ(S[0].List, int(QTextListFormat::ListDisc));
         EXPECT_EQ(S[1].List, int(QTextListFormat::ListDisc));
         // Both bullets must belong to the same QTextList object; two lists of one item each would
         // have the right style but would not be one list.
         EXPECT_EQ(D.begin().textList(), D.begin().next().textList());
         EXPECT_EQ(S[0].Left, 720);
         EXPECT_EQ(S[0].First, -360);
         EXPECT_EQ(S[2].List, int(QTextListFormat::ListDecimal));
         EXPECT_EQ(S[3].List, 0);
       }},
      {"list table bullets",
       R"({\rtf1\ansi{\*\listtable{\list\listtemplateid1{\listlevel\levelnfc23{\leveltext\'01\u8226 ?;}{\levelnumbers;})"
       R"(\fi-360\li720}\listid7}{\list{\listlevel\levelnfc0{\leveltext\'02\'00.;}{\levelnumbers\'01;}}\listid8}})"
       R"({\*\listoverridetable{\listoverride\listid7\listoverridecount0\ls1}{\listoverride\listid8\ls2}})"
       R"(\pard\ls1\li720\fi-360{\listtext\'95\tab}dot\par\pard\ls2{\listtext 1.\tab}num\par\pard none})",
       "dot\nnum\nnone",
       [](const QTextDocument& D) {
         // The list is found in two steps: \ls1 names an override, which names \listid7, whose
         // level has \levelnfc23, a bullet. \ls2 leads the same way to list 8 and \levelnfc0,
         // decimal numbers.
         const std::vector<TParaShape> S = ShapeOf(D);
         ASSERT_EQ(S.size(), 3u);
         EXPECT_EQ(S[0].List, int(QTextListFormat::ListDisc));
         EXPECT_EQ(S[1].List, int(QTextListFormat::ListDecimal));
         EXPECT_EQ(S[2].List, 0);
       }},
      {"alignment and indents",
       R"({\rtf1\ansi\pard\qc centre\par\pard\qr\ri567 right\par\pard\qj\li1134\fi-283\sb120\sa240\tx2835\tqr\tx5670 a\tab b\par\pard left})",
       "centre\nright\na\tb\nleft",
       [](const QTextDocument& D) {
         const std::vector<TParaShape> S = ShapeOf(D);
         ASSERT_EQ(S.size(), 4u);
         EXPECT_EQ(S[0].Align, int(Qt::AlignHCenter));
         EXPECT_EQ(S[1].Align, int(Qt::AlignRight));
         EXPECT_EQ(S[1].Right, 567);
         EXPECT_EQ(S[2].Align, int(Qt::AlignJustify));
         EXPECT_EQ(S[2].Left, 1134);
         EXPECT_EQ(S[2].First, -283);
         // \tqr applies to the next \tx only, so the stop at 2835 keeps the default type and the
         // one at 5670 twips is the right-aligned one.
         const QList<QTextOption::Tab> Tabs = D.begin().next().next().blockFormat().tabPositions();
         ASSERT_EQ(Tabs.size(), 2);
         EXPECT_EQ(std::lround(Tabs[1].position * TwipsPerDocUnit), 5670);
         EXPECT_EQ(Tabs[1].type, QTextOption::RightTab);
         EXPECT_EQ(S[3].Align, int(Qt::AlignLeft));
       }},
      {"picture group and binary data",
       "{\\rtf1\\ansi before{\\pict\\pngblip\\picw10\\pich10 89504e470d0a1a0a}{\\*\\shppict{\\pict\\bin6 }{\\{x}}}"
       "middle{\\pict\\bin3 a}b}after}",
       "beforemiddleafter", nullptr},
      {"unknown destinations", R"({\rtf1\ansi a{\*\generator Some Writer 1.0;}{\*\newdest junk {nested \par more} \par}b{\info{\title T}}c})",
       "abc", nullptr},
      {"upper-case keyword is no RTF keyword", R"({\rtf1 x\PAR y})", "xy", nullptr},
      {"field result kept, instruction dropped",
       R"({\rtf1 see {\field{\*\fldinst HYPERLINK "http://x"}{\fldrslt the site}} now})", "see the site now", nullptr},
      {"object mark and control characters dropped", R"({\rtf1 a\u-4?b\u7?c\u65535?d})", "abc\uFFFFd", nullptr},
      {"escapes and special characters", R"({\rtf1\ansi a\{b\}c\\d\~e\emdash f\line g\tab h})",
       "a{b}c\\d\u00A0e\u2014f\u2028g\th", nullptr},
      {"the last paragraph keeps its properties up to the closing brace",
       R"({\rtf1\ansi one\par\pard\qc{\*\pn\pnlvlblt{\pntxtb\'b7}}last}trailing)", "one\nlast",
       [](const QTextDocument& D) {
         // No \par follows "last", so the closing brace has to apply the pending centring and list
         // to the open paragraph. The word after that brace lies outside the document and is not
         // read as text.
         const QTextBlock Last = D.lastBlock();
         EXPECT_EQ(Last.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
         ASSERT_NE(Last.textList(), nullptr);
         EXPECT_EQ(Last.textList()->format().style(), QTextListFormat::ListDisc);
       }},
      {"an empty last paragraph", R"({\rtf1 a\par\par})", "a\n", nullptr},
      {"UTF-8 RTF", "{urtf1 \xD0\x96\xD0\xB8\xD1\x80 \\b 3\\b0}", "Жир 3", nullptr},
  };
}

} // namespace

// The first read is checked against hand-written expectations. The second is compared with the
// first, which covers properties that no Check looks at.
TEST(RichEditRtf, DocumentsReadAndWrittenBackKeepTextAndFormats)
{
  for (const TRtfCase& C : RtfCases()) {
    SCOPED_TRACE(C.Name);
    QTextDocument First;
    ReadRtf(Rtf(C.Input), First);
    EXPECT_EQ(Plain(First), String::fromUtf8(C.Text));
    // An ASSERT that fails inside the lambda leaves only the lambda, so the write and read-back
    // steps below still run for that case.
    if (C.Check)
      C.Check(First);

    const QByteArray Written = WriteRtf(First);
    // The cast matters where char is signed: byte 0xCF would be -49 there, which is below 0x80,
    // and the check would pass for 8-bit output. A failed ASSERT here ends the whole test,
    // including the cases still to come.
    for (char B : Written)
      ASSERT_TRUE(static_cast<unsigned char>(B) < 0x80) << "the writer writes 7-bit RTF";
    QTextDocument Second;
    ReadRtf(Written, Second);
    EXPECT_EQ(Plain(Second), Plain(First)) << Written.toStdString();
    const std::vector<TParaShape> A = ShapeOf(First), B = ShapeOf(Second);
    EXPECT_EQ(Describe(B), Describe(A)) << Written.toStdString();
    // Written twice, the same bytes: nothing drifts with each save.
    EXPECT_EQ(WriteRtf(Second), Written);
  }
}

TEST(RichEditRtf, CharactersOutsideTheCodePageAreWrittenAsUnicode)
{
  QTextDocument Doc;
  QTextCursor(&Doc).insertText(QStringLiteral("Сталь Ω € ✓ 𝄀"));
  const QByteArray Out = WriteRtf(Doc);
  EXPECT_TRUE(Out.contains("\\'d1\\'f2\\'e0\\'eb\\'fc")) << Out.toStdString();   // Cyrillic as 1251 bytes
  EXPECT_TRUE(Out.contains("\\'88")) << Out.toStdString();                         // the euro is in 1251
  EXPECT_TRUE(Out.contains("\\u937?")) << Out.toStdString();
  EXPECT_TRUE(Out.contains("\\u10003?")) << Out.toStdString();
  EXPECT_TRUE(Out.contains("\\u-10188?\\u-8960?")) << Out.toStdString();   // a surrogate pair
  QTextDocument Back;
  ReadRtf(Out, Back);
  EXPECT_EQ(Plain(Back), Plain(Doc));
}

TEST(RichEditRtf, OnlyTheExactSignatureIsRtf)
{
  EXPECT_TRUE(IsRtfText("{\\rtf1 x}"));
  // The urtf signature marks the variant whose text is UTF-8, as in the last entry of RtfCases.
  EXPECT_TRUE(IsRtfText("{urtf1 x}"));
  EXPECT_FALSE(IsRtfText("{\\RTF1 x}"));
  EXPECT_FALSE(IsRtfText(" {\\rtf1 x}"));
  EXPECT_FALSE(IsRtfText(""));
}

// No time is measured: a reader that loops would simply keep the test from finishing.
TEST(RichEditRtf, HostileInputEndsQuicklyAndKeepsWhatItCan)
{
  // A reader that recursed once per group could run out of stack at 200000 levels. Only the "a"
  // before the braces is required to survive.
  const QByteArray Deep = "{\\rtf1 a" + QByteArray(200000, '{') + "deep" + QByteArray(200000, '}') + "b}";
  QByteArray ManyWords = "{\\rtf1 ";
  // The numbers go past the integer limits: the \fs value does not fit even in 64 bits, and
  // -2147483648 is the lowest 32-bit value, whose negation overflows.
  for (int I = 0; I < 20000; ++I)
    ManyWords += "\\b\\i\\fs99999999999999999999\\f-2147483648\\cf2147483647\\u-2147483648 ";
  ManyWords += "}";
  // An array rather than a pointer, so that sizeof counts past the embedded NUL; the 1 subtracted
  // below drops just the terminator. The space after \x1f also ends the escape, since \x1fb would
  // be read as a single one.
  static const char Controls[] = "{\\rtf1 a\0\x01\x02\x1f b}";
  struct THostile {
    const char* Name;
    QByteArray Input;
    // A piece of text that has to survive, not the whole expected result.
    const char* Contains;
  } Cases[] = {
      {"deep nesting", Deep, "a"},
      {"unbalanced closing braces", "{\\rtf1 a}}}}}}b}", "a"},
      {"unterminated groups", "{\\rtf1 {\\b a{\\i b", "ab"},
      {"huge numbers", "{\\rtf1 \\fs999999999999\\li-99999999999\\tx99999999999\\uc99999 x\\u99999999 y}", "x"},
      {"binary count past the end", "{\\rtf1 a\\bin2147483647 xyz}", "a"},
      {"negative binary count", "{\\rtf1 a\\bin-5 b}", "ab"},
      {"truncated escapes", "{\\rtf1 a\\'", "a"},
      {"half an escape", "{\\rtf1 a\\'4", "a"},
      {"long control word", "{\\rtf1 a\\" + QByteArray(100000, 'x') + "5 b}", "ab"},
      {"font table with no end", "{\\rtf1{\\fonttbl{\\f0\\fcharset204 " + QByteArray(100000, 'F') + " x", ""},
      {"colour table flood", "{\\rtf1{\\colortbl" + QByteArray(100000, ';') + "}\\cf99999 c}", "c"},
      {"many tabs", "{\\rtf1 " + QByteArray("\\tx100").repeated(10000) + " t\\par}", "t"},
      {"control words only", ManyWords, ""},
      {"NUL and control bytes", QByteArray(Controls, sizeof Controls - 1), "a"},
  };
  for (const THostile& C : Cases) {
    SCOPED_TRACE(C.Name);
    QTextDocument Doc;
    ReadRtf(C.Input, Doc);
    EXPECT_TRUE(Plain(Doc).contains(QString::fromLatin1(C.Contains))) << Plain(Doc).left(80).toStdString();
    EXPECT_FALSE(Plain(Doc).contains(QChar(0)));
    QTextDocument Again;
    // Whatever was salvaged must itself be writable as RTF that reads back to the same text.
    // Formats are not compared here.
    ReadRtf(WriteRtf(Doc), Again);
    EXPECT_EQ(Plain(Again), Plain(Doc));
  }
}

// ---------------------------------------------------------------------------
// LibreOffice reads our RTF and writes RTF we read.

namespace {

// Empty when soffice is not on the PATH; the interop tests check this before doing anything else.
QString SofficePath() { return QStandardPaths::findExecutable(QStringLiteral("soffice")); }

// Runs one headless conversion and returns true only if it finished within ProgramWaitMs with exit
// code 0. Log receives both output streams even on failure, so callers can print it.
bool RunSoffice(const QString& Dir, const QStringList& Args, QString& Log)
{
  QProcess P;
  // A private profile below Dir keeps the run apart from the user's own settings and from an
  // instance already open, which could otherwise take over the request.
  const QString Profile = QUrl::fromLocalFile(Dir + QStringLiteral("/profile")).toString();
  P.start(SofficePath(), QStringList{QStringLiteral("-env:UserInstallation=") + Profile, QStringLiteral("--headless")} + Args);
  const bool Done = P.waitForFinished(ProgramWaitMs);
  Log = QString::fromLocal8Bit(P.readAllStandardOutput() + P.readAllStandardError());
  if (!Done)
    P.kill();
  return Done && P.exitCode() == 0;
}

// Emptying the directory first keeps a converted file from an earlier run from passing as the
// result of this one. It also discards the old LibreOffice profile, which lives inside.
QString FreshDir(const QString& Name)
{
  const QString Dir = gui_test::OutputPath(Name);
  QDir(Dir).removeRecursively();
  QDir().mkpath(Dir);
  return Dir;
}

} // namespace

TEST(RichEditRtfInterop, LibreOfficeReadsOurText)
{
  if (SofficePath().isEmpty())
    GTEST_SKIP() << "soffice (LibreOffice) is not on the PATH";
  const QString Dir = FreshDir(QStringLiteral("rtf-to-lo"));
  QTextDocument Doc;
  QTextCursor C(&Doc);
  QTextCharFormat Bold;
  Bold.setFontWeight(QFont::Bold);
  QTextCharFormat Red;
  Red.setForeground(QColor(255, 0, 0));
  C.insertText(QStringLiteral("Накладная № 17 "), Bold);
  // Braces and the backslash are RTF syntax; written without escapes they would open a group or
  // start a control word instead of reaching the text file.
  C.insertText(QStringLiteral("сталь {лист} \\ 3 мм"), Red);
  C.insertBlock();
  C.insertText(QStringLiteral("Greek Ωμέγα, check ✓, euro €"));
  C.insertBlock();
  C.insertText(QStringLiteral("пункт списка"));
  QTextListFormat List;
  List.setStyle(QTextListFormat::ListDisc);
  // Turns only the cursor's current block, the third paragraph, into a list item.
  C.createList(List);
  QFile Out(Dir + QStringLiteral("/ours.rtf"));
  ASSERT_TRUE(Out.open(QIODevice::WriteOnly));
  Out.write(WriteRtf(Doc));
  // Closing flushes the buffered bytes, so the separate soffice process sees the complete file.
  Out.close();

  QString Log;
  ASSERT_TRUE(RunSoffice(Dir, {QStringLiteral("--convert-to"), QStringLiteral("txt:Text (encoded):UTF8"),
                               QStringLiteral("--outdir"), Dir, Out.fileName()}, Log))
      << Log.toStdString();
  QFile Txt(Dir + QStringLiteral("/ours.txt"));
  ASSERT_TRUE(Txt.open(QIODevice::ReadOnly)) << Log.toStdString();
  const QString Text = QString::fromUtf8(Txt.readAll());
  // The checks look for substrings, so a list mark or other text that the converter adds around a
  // paragraph does not matter.
  EXPECT_TRUE(Text.contains(QStringLiteral("Накладная № 17 сталь {лист} \\ 3 мм"))) << Text.toStdString();
  EXPECT_TRUE(Text.contains(QStringLiteral("Greek Ωμέγα, check ✓, euro €"))) << Text.toStdString();
  EXPECT_TRUE(Text.contains(QStringLiteral("пункт списка"))) << Text.toStdString();
}

TEST(RichEditRtfInterop, WeReadLibreOfficesRtfWithItsFormats)
{
  if (SofficePath().isEmpty())
    GTEST_SKIP() << "soffice (LibreOffice) is not on the PATH";
  const QString Dir = FreshDir(QStringLiteral("lo-to-rtf"));
  QFile Html(Dir + QStringLiteral("/source.html"));
  ASSERT_TRUE(Html.open(QIODevice::WriteOnly));
  Html.write(QStringLiteral("<html><head><meta charset=\"utf-8\"></head><body>"
                            "<p align=\"center\"><b>Жирный</b> и <font color=\"#ff0000\">красный</font></p>"
                            "<p align=\"right\"><i>справа</i></p>"
                            "<ul><li>первый</li><li>второй</li></ul>"
                            "<p>Ωμέγα</p></body></html>")
                 .toUtf8());
  Html.close();
  QString Log;
  // The input filter loads the page as a Writer document, which can be exported as RTF. The result
  // keeps the base name, so source.html becomes source.rtf in Dir.
  ASSERT_TRUE(RunSoffice(Dir, {QStringLiteral("--infilter=HTML (StarWriter)"), QStringLiteral("--convert-to"),
                               QStringLiteral("rtf"), QStringLiteral("--outdir"), Dir, Html.fileName()}, Log))
      << Log.toStdString();
  QFile Theirs(Dir + QStringLiteral("/source.rtf"));
  ASSERT_TRUE(Theirs.open(QIODevice::ReadOnly)) << Log.toStdString();
  const QByteArray Bytes = Theirs.readAll();
  ASSERT_TRUE(IsRtfText(Bytes));
  QTextDocument Doc;
  ReadRtf(Bytes, Doc);
  const std::vector<TParaShape> Shape = ShapeOf(Doc);
  SCOPED_TRACE(Describe(Shape).toStdString());

  // Returns the first paragraph containing Text, or nullptr. The pointer leads into Shape, which
  // must stay unchanged while it is used. Searching by text avoids relying on how many paragraphs
  // LibreOffice writes.
  auto Para = [&](const QString& Text) -> const TParaShape* {
    for (const TParaShape& P : Shape)
      if (P.Text.contains(Text))
        return &P;
    return nullptr;
  };
  // Finds a text only if it lies within a single run, so the searches below use words that have
  // one format throughout.
  auto Run = [&](const QString& Text) -> const TRunShape* {
    for (const TParaShape& P : Shape)
      for (const TRunShape& R : P.Runs)
        if (R.Text.contains(Text))
          return &R;
    return nullptr;
  };
  const TParaShape* Centre = Para(QStringLiteral("Жирный и красный"));
  ASSERT_NE(Centre, nullptr);
  EXPECT_EQ(Centre->Align, int(Qt::AlignHCenter));
  ASSERT_NE(Run(QStringLiteral("Жирный")), nullptr);
  EXPECT_TRUE(Run(QStringLiteral("Жирный"))->Bold);
  EXPECT_FALSE(Run(QStringLiteral("красный"))->Bold);
  EXPECT_EQ(Run(QStringLiteral("красный"))->Color, qRgb(255, 0, 0));
  ASSERT_NE(Para(QStringLiteral("справа")), nullptr);
  EXPECT_EQ(Para(QStringLiteral("справа"))->Align, int(Qt::AlignRight));
  EXPECT_TRUE(Run(QStringLiteral("справа"))->Italic);
  ASSERT_NE(Para(QStringLiteral("первый")), nullptr);
  // Any list style will do, because the style LibreOffice chooses for the bullets is not what is
  // tested.
  EXPECT_NE(Para(QStringLiteral("первый"))->List, 0);
  EXPECT_NE(Para(QStringLiteral("второй"))->List, 0);
  EXPECT_EQ(Para(QStringLiteral("Ωμέγα"))->List, 0);
  // The paragraph was found by a partial match; full equality shows that no list mark or other
  // stray text was read into it.
  EXPECT_TRUE(Para(QStringLiteral("Ωμέγα"))->Text == QStringLiteral("Ωμέγα"));
}

namespace {

// Table cells are blocks of the document too, so the walk reaches the first cell in reading order,
// and a cursor there reports its table. The table belongs to Doc and must not outlive it.
QTextTable* FirstTable(QTextDocument& Doc)
{
  for (QTextBlock B = Doc.begin(); B.isValid(); B = B.next())
    if (QTextTable* T = QTextCursor(B).currentTable())
      return T;
  return nullptr;
}

// Selects from the first to the last position of the cell, so a cell with several paragraphs gives
// them together. Trimming drops white space around the content, which does not count as a
// difference.
QString CellText(QTextTable* T, int Row, int Col)
{
  QTextCursor C = T->cellAt(Row, Col).firstCursorPosition();
  C.setPosition(T->cellAt(Row, Col).lastCursorPosition().position(), QTextCursor::KeepAnchor);
  return C.selectedText().trimmed();
}

// The table of a document read from RTF: its rows and cells as text.
void ExpectTwoByTwo(QTextDocument& Doc, const char* Where)
{
  SCOPED_TRACE(Where);
  QTextTable* T = FirstTable(Doc);
  // A failed ASSERT returns from this helper only; the calling test goes on.
  ASSERT_NE(T, nullptr) << Doc.toPlainText().toStdString();
  EXPECT_EQ(T->rows(), 2);
  EXPECT_EQ(T->columns(), 2);
  EXPECT_EQ(CellText(T, 0, 0), QStringLiteral("Ячейка А1"));
  EXPECT_EQ(CellText(T, 0, 1), QStringLiteral("Ячейка Б1"));
  EXPECT_EQ(CellText(T, 1, 0), QStringLiteral("А2"));
  EXPECT_EQ(CellText(T, 1, 1), QStringLiteral("Б2"));
  const QString Text = Doc.toPlainText();
  EXPECT_LT(Text.indexOf(QStringLiteral("Перед")), Text.indexOf(QStringLiteral("Ячейка")));
  EXPECT_GT(Text.indexOf(QStringLiteral("После")), Text.indexOf(QStringLiteral("Б2")));
  // The block after the last cell must be exactly this paragraph, so neither an extra empty one
  // nor leftover cell text may come between.
  EXPECT_EQ(T->lastCursorPosition().block().next().text(), QStringLiteral("После"));
}

} // namespace

// A table LibreOffice writes is read as a table, its rows and cells kept,
// the paragraphs around it outside it; our RTF of it is a table again,
// for us and for LibreOffice (read back as HTML).
TEST(RichEditRtfInterop, TablesKeepRowsAndCellsThroughLoadAndSave)
{
  if (SofficePath().isEmpty())
    GTEST_SKIP() << "soffice (LibreOffice) is not on the PATH";
  const QString Dir = FreshDir(QStringLiteral("rtf-table"));
  QFile Html(Dir + QStringLiteral("/table.html"));
  ASSERT_TRUE(Html.open(QIODevice::WriteOnly));
  Html.write(QStringLiteral("<html><head><meta charset=\"utf-8\"></head><body><p>Перед</p>"
                            "<table border=\"1\"><tr><td>Ячейка А1</td><td>Ячейка Б1</td></tr>"
                            "<tr><td>А2</td><td>Б2</td></tr></table><p>После</p></body></html>")
               .toUtf8());
  Html.close();
  QString Log;
  ASSERT_TRUE(RunSoffice(Dir, {QStringLiteral("--infilter=HTML (StarWriter)"), QStringLiteral("--convert-to"),
                               QStringLiteral("rtf"), QStringLiteral("--outdir"), Dir, Html.fileName()}, Log))
      << Log.toStdString();
  QFile Theirs(Dir + QStringLiteral("/table.rtf"));
  ASSERT_TRUE(Theirs.open(QIODevice::ReadOnly)) << Log.toStdString();
  QTextDocument Doc;
  ReadRtf(Theirs.readAll(), Doc);
  ExpectTwoByTwo(Doc, "LibreOffice's RTF");

  const QByteArray Ours = WriteRtf(Doc);
  // Checks the raw output for a row's start, cell end and row end, since flattened text could
  // still contain the right words.
  EXPECT_TRUE(Ours.contains("\\trowd") && Ours.contains("\\cell") && Ours.contains("\\row")) << Ours.toStdString();
  QTextDocument Again;
  ReadRtf(Ours, Again);
  ExpectTwoByTwo(Again, "our RTF");
  EXPECT_EQ(WriteRtf(Again).toStdString(), Ours.toStdString()) << "a second save writes the same";
  EXPECT_EQ(FirstTable(Doc)->firstCursorPosition().block().previous().text(), QStringLiteral("Перед"))
      << "no empty paragraph comes before the table";

  QFile Out(Dir + QStringLiteral("/ours.rtf"));
  ASSERT_TRUE(Out.open(QIODevice::WriteOnly));
  Out.write(Ours);
  Out.close();
  // A separate output directory keeps the converted page apart from table.html and the RTF files.
  ASSERT_TRUE(RunSoffice(Dir, {QStringLiteral("--convert-to"), QStringLiteral("html"), QStringLiteral("--outdir"),
                               Dir + QStringLiteral("/back"), Out.fileName()}, Log))
      << Log.toStdString();
  QFile Back(Dir + QStringLiteral("/back/ours.html"));
  ASSERT_TRUE(Back.open(QIODevice::ReadOnly)) << Log.toStdString();
  const QString Page = QString::fromUtf8(Back.readAll());
  // One table, two rows and four cells: a table split in two or cells merged into one would change
  // these counts even with the words intact.
  EXPECT_EQ(Page.count(QStringLiteral("<table"), Qt::CaseInsensitive), 1) << Page.toStdString();
  EXPECT_EQ(Page.count(QStringLiteral("<tr"), Qt::CaseInsensitive), 2);
  EXPECT_EQ(Page.count(QStringLiteral("<td"), Qt::CaseInsensitive), 4);
  // The HTML may be wrapped between the words of a cell; simplified() turns each run of white
  // space into one space, so "Ячейка А1" still matches across a line end.
  for (const char* Word : {"Ячейка А1", "Ячейка Б1", "А2", "Б2"})
    EXPECT_TRUE(Page.simplified().contains(QString::fromUtf8(Word))) << Word << Page.toStdString();
}
