// XmlReaderTest.cpp: the pull reader of XML text and the file name parts.
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/XmlDoc.h"

#include "tests/platform/rtl/QtPrinters.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Each token adds one tagged string to Seen, so the single comparison at the end checks names,
// texts and their order together.
TEST(XmlReader, WalksElementsAttributesTextAndInstructions)
{
  // The line breaks stand outside Doc and nothing separates its children, so no blank text token
  // gets into Seen.
  TXmlReader R(QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<?xml-stylesheet type=\"text/xsl\" href=\"a.xsl\"?>\n"
                          "<Doc xmlns:x=\"urn:x\" a=\"1\" x:b=\"&lt;два&gt;\"><Head>шапка<i>skipped</i> конец</Head>"
                          "<Item>текст &amp; ещё</Item></Doc>"));
  QStringList Seen;
  while (!R.AtEnd()) {
    switch (R.ReadNext()) {
    case xtProcessingInstruction:
      // The target is checked so that only the stylesheet instruction counts, whatever the reader
      // makes of the XML declaration.
      if (R.ProcessingInstructionTarget() == QStringLiteral("xml-stylesheet"))
        Seen << QStringLiteral("pi:") + R.ProcessingInstructionData();
      break;
    case xtStartElement:
      if (R.Name() == QStringLiteral("Doc")) {
        const QHash<String, String> A = R.Attributes();
        // Doc is written with three attributes, but the namespace declaration xmlns:x is not
        // counted among them.
        EXPECT_EQ(A.size(), 2);
        EXPECT_EQ(A.value(QStringLiteral("x:b")), QStringLiteral("<два>"));
        EXPECT_EQ(R.Attribute(QStringLiteral("a")), QStringLiteral("1"));
        EXPECT_EQ(R.Attribute(QStringLiteral("none")), String());
      }
      // ReadElementText moves the reader past the end tag, so Seen gets no ">Head". Text inside
      // the nested element is dropped while the text on both sides is joined: "шапка" and " конец"
      // give "шапка конец".
      if (R.Name() == QStringLiteral("Head"))
        Seen << QStringLiteral("head:") + R.ReadElementText();
      else
        Seen << QStringLiteral("<") + R.Name();
      break;
    case xtCharacters: Seen << QStringLiteral("text:") + R.Text(); break;
    case xtEndElement: Seen << QStringLiteral(">") + R.Name(); break;
    default: break;
    }
  }
  EXPECT_FALSE(R.HasError()) << R.ErrorString().toStdString();
  EXPECT_EQ(Seen, QStringList({QStringLiteral("pi:type=\"text/xsl\" href=\"a.xsl\""), QStringLiteral("<Doc"),
                               QStringLiteral("head:шапка конец"), QStringLiteral("<Item"),
                               QStringLiteral("text:текст & ещё"), QStringLiteral(">Item"), QStringLiteral(">Doc")}));
}

TEST(XmlReader, ABrokenDocumentSaysWhere)
{
  struct Case { const char* Text; Int64 Line; };
  // Lines count from 1. The faults are an end tag that does not match, an attribute value without
  // quotes, and input that ends with elements still open, which is reported on the last line.
  for (const Case& C : {Case{"<a>\n<b></a>", 2}, Case{"<a x=1/>", 1}, Case{"<a>\n\n<b>", 3}}) {
    TXmlReader R(QByteArray(C.Text));
    // An error must also turn AtEnd true, or this loop would not end.
    while (!R.AtEnd())
      R.ReadNext();
    EXPECT_TRUE(R.HasError()) << C.Text;
    EXPECT_FALSE(R.ErrorString().isEmpty()) << C.Text;
    EXPECT_EQ(R.LineNumber(), C.Line) << C.Text;
  }
}

TEST(FileNames, PartsOfAName)
{
  struct Case { const char* Name; const char* Path; const char* File; const char* Ext; const char* Changed; };
  // In each row Path and File joined give Name again. The extension runs from the last dot of the
  // file part, so "a.tar.gz" gives ".gz", while the dot in "/tmp.d/report" belongs to the folder
  // and gives none. Without an extension the new one is appended.
  const Case Cases[] = {
      {"/tmp/отчёт.qrx", "/tmp/", "отчёт.qrx", ".qrx", "/tmp/отчёт.htm"},
      {"/tmp/a.tar.gz", "/tmp/", "a.tar.gz", ".gz", "/tmp/a.tar.htm"},
      {"/tmp.d/report", "/tmp.d/", "report", "", "/tmp.d/report.htm"},
      {"report.", "", "report.", ".", "report.htm"},
      {"/tmp/dir/", "/tmp/dir/", "", "", "/tmp/dir/.htm"},
      {"", "", "", "", ".htm"},
  };
  for (const Case& C : Cases) {
    const String N = QString::fromUtf8(C.Name);
    EXPECT_EQ(ExtractFilePath(N), QString::fromUtf8(C.Path)) << C.Name;
    EXPECT_EQ(ExtractFileName(N), QString::fromUtf8(C.File)) << C.Name;
    EXPECT_EQ(ExtractFileExt(N), QString::fromUtf8(C.Ext)) << C.Name;
    EXPECT_EQ(ChangeFileExt(N, QStringLiteral(".htm")), QString::fromUtf8(C.Changed)) << C.Name;
  }
  // The folder "a" is not made here: the ".." is folded in the text of the name.
  EXPECT_EQ(ExpandFileName(QStringLiteral("a/../b.txt")), QDir::current().absoluteFilePath(QStringLiteral("b.txt")));
  // Each UTF-8 byte outside the plain characters is escaped, so "о" becomes %D0%BE, and a space
  // becomes %20, not a plus.
  EXPECT_EQ(URLEncodeSegment(QStringLiteral("отчёт 1_image0.png")),
            QStringLiteral("%D0%BE%D1%82%D1%87%D1%91%D1%82%201_image0.png"));
}

// A path from a page's folder to a file it links, and folders made on the way.
TEST(FileNamesTest, RelativePathsAndForcedFolders)
{
  struct Case {
    const char* Base;
    const char* Dest;
    const char* Relative;
  };
  // What follows the last slash of Base is a file name and is dropped. From /a/b/page.htm to
  // /a/c/p.jpg the common folder is /a, so one step up from b gives "../c/p.jpg".
  const Case Cases[] = {
    {"/a/b/page.htm", "/a/b/pic.jpg", "pic.jpg"},
    {"/a/b/page.htm", "/a/b/img/p.jpg", "img/p.jpg"},
    {"/a/b/page.htm", "/a/c/p.jpg", "../c/p.jpg"},
    {"/a/b/", "/a/b/x/../y.jpg", "y.jpg"},
    {"/a/b/page.htm", "/d/картинки/p.jpg", "../../d/картинки/p.jpg"},
  };
  for (const Case& C : Cases)
    EXPECT_EQ(ExtractRelativePath(QString::fromUtf8(C.Base), QString::fromUtf8(C.Dest)), QString::fromUtf8(C.Relative))
      << C.Base << " " << C.Dest;
  QTemporaryDir Dir;
  const String Deep = Dir.filePath(QStringLiteral("x/y y/z"));
  EXPECT_TRUE(ForceDirectories(Deep));
  EXPECT_TRUE(QDir(Deep).exists());
  // A folder that already exists counts as success.
  EXPECT_TRUE(ForceDirectories(Deep));
  EXPECT_FALSE(ForceDirectories(String()));
  // A plain file now holds the name that the last call needs as a folder, so that call has to
  // fail.
  QFile File(Dir.filePath(QStringLiteral("file")));
  ASSERT_TRUE(File.open(QIODevice::WriteOnly));
  File.close();
  EXPECT_FALSE(ForceDirectories(Dir.filePath(QStringLiteral("file/under"))));
}

} // namespace
