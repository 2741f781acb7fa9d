// QRXDocumentFuzzer.cpp: feeds report XML documents to the document reader.
// A document either loads or is refused with a message; one that loads is
// drawn (pages and thumbnails), searched, and saved, and what it saves
// loads again to the same pages and texts.
//
// With VELMORA_WRITE_SEEDS=<folder> it writes the seed corpus (documents
// our own writer makes) into that folder and exits.
#include "report/export/QRXDocument.h"
#include "report/export/QRXMLSFilt.h"

#include "report/engine/QRCtrls.h"

#include "platform/gui/Graphics.h"
#include "platform/rtl/SysUtils.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>

namespace {

// Makes one document in memory and returns its bytes. Items runs between the second page's NewPage
// and EndPage, so what it draws sits between a first and a last page that hold nothing.
QByteArray QrxSeedDocument(const std::function<void(TQRXDocumentFilter&)>& Items, bool Compress = true)
{
  TQRXDocumentFilter Filter{String()};
  Filter.FCompressImages = Compress;
  // The angle brackets and ampersand need escaping in XML, so each seed passes through the
  // writer's escaping even when its items hold no text.
  Filter.FTitle = QStringLiteral("Seed <&>");
  Filter.Start(2100, 2970, nullptr);
  Filter.EndPage();
  Filter.NewPage();
  Items(Filter);
  Filter.EndPage();
  Filter.NewPage();
  Filter.EndPage();
  Filter.Finish();
  auto* S = dynamic_cast<TMemoryStream*>(Filter.Stream());
  // A stream of another kind gives an empty array, which WriteQrxSeeds still writes out as a seed
  // of no bytes.
  return S ? S->Bytes() : QByteArray();
}

// The fonts and the picture are made once and captured by reference; that holds because
// QrxSeedDocument calls each lambda before it returns. The list comes to 13 seeds: one of texts,
// nine of shapes, two of pictures and one of vector commands.
void WriteQrxSeeds(const QString& Folder)
{
  QDir().mkpath(Folder);
  TFont Font;
  Font.SetName(QStringLiteral("Arial"));
  Font.SetSize(12);
  TFont Bold;
  Bold.Assign(&Font);
  Bold.SetStyle(TFontStyles{fsBold, fsItalic, fsUnderline, fsStrikeOut});
  Bold.SetOrientation(900);
  TQRImage Picture(nullptr);
  Picture.SetBounds(0, 0, 12, 8);
  Picture.Picture()->Bitmap()->SetSize(12, 8);
  Picture.Picture()->Bitmap()->Canvas()->Brush()->SetColor(clRed);
  // Red covers 6 of the 12 columns, so the picture is not one even colour.
  Picture.Picture()->Bitmap()->Canvas()->FillRect(TRect(0, 0, 6, 8));
  QList<QByteArray> Seeds;
  Seeds << QrxSeedDocument([&](TQRXDocumentFilter& W) {
    W.TextOut(100, 100, &Font, clWhite, taLeftJustify, QStringLiteral("Счёт <1> & \"2\""));
    W.TextOut(1500, 200, &Bold, clWhite, taRightJustify, QStringLiteral("right"));
    W.TextOut(1000, 300, &Font, clWhite, taCenter, QStringLiteral("centre"));
  });
  for (TQRShapeType T : {qrsRectangle, qrsCircle, qrsVertLine, qrsHorLine, qrsTopAndBottom, qrsRightAndLeft,
                         qrsRoundRect, qrsLeftDiagonal, qrsRightDiagonal})
    Seeds << QrxSeedDocument([&](TQRXDocumentFilter& W) {
      TQRShape S(nullptr);
      S.SetShape(T);
      S.SetBounds(0, 0, 40, 20);
      W.AcceptGraphic(50, 60, &S);
    });
  // The same picture goes out with FCompressImages on and off, so the corpus holds both forms.
  for (bool Compress : {true, false})
    Seeds << QrxSeedDocument([&](TQRXDocumentFilter& W) { W.AcceptGraphic(10, 10, &Picture); }, Compress);
  Seeds << QrxSeedDocument([&](TQRXDocumentFilter& W) {
    TStringList V;
    for (const char* C : {"5?255", "9?2", "1?10?10", "2?100?50", "3?10?10?40?30", "4?50?50?90?70", "11?Arial",
                          "12?14", "10?20?20?hello"})
      V.Add(QString::fromLatin1(C));
    W.AcceptVector(V);
  });
  int N = 0;
  for (const QByteArray& S : Seeds) {
    // N grows before use, so names start at seed1.qrx; a file that cannot be opened is skipped but
    // still uses up its number.
    QFile F(QDir(Folder).filePath(QStringLiteral("seed%1.qrx").arg(++N)));
    if (F.open(QIODevice::WriteOnly))
      F.write(S);
  }
}

// Flattens the texts in page and item order. Page borders are lost, which is why the caller
// compares the page counts as well.
std::vector<String> QrxFuzzTexts(const TQRXDocument& Doc)
{
  std::vector<String> T;
  for (const TQRXPage& P : Doc.Pages())
    for (const TQRXItem& I : P.Items)
      T.push_back(I.Text);
  return T;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* Argc, char*** Argv)
{
  // Set before the application object exists, because Qt picks its platform plugin while
  // constructing it. The final 0 keeps a value the environment already has.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // Static, as QGuiApplication must outlive each input and keeps using Argc and Argv.
  static QGuiApplication App(*Argc, *Argv);
  const QByteArray Seeds = qgetenv("VELMORA_WRITE_SEEDS");
  if (!Seeds.isEmpty()) {
    WriteQrxSeeds(QString::fromLocal8Bit(Seeds));
    std::exit(0);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
  if (Size > 65536)
    return 0;
  const QByteArray In(reinterpret_cast<const char*>(Data), qsizetype(Size));
  TQRXDocument Doc(nullptr);
  if (!Doc.LoadXMLText(In)) {
    // A refusal has to leave two things behind: a message in LoadError and a document that does
    // not count as loaded.
    if (Doc.LoadError().isEmpty() || Doc.DocumentLoaded())
      std::abort();   // refused without a word, or half loaded
    return 0;
  }
  // Two pages at most are drawn, which bounds the time per input; the images are dropped, since
  // only getting through the drawing matters.
  for (Integer P = 0; P < std::min<Integer>(Doc.Pagecount(), 2); ++P) {
    (void)Doc.RenderThumbnail(P, TRect(0, 0, 40, 60));
    (void)Doc.RenderPageImage(P, 4);
  }
  Doc.MakeTextIndex();
  std::vector<std::pair<String, const TPageItem*>> Found;
  Doc.FindText(QStringLiteral("a"), false, Found);
  const QByteArray Saved = Doc.SaveToBytes();
  TQRXDocument Again(nullptr);
  // The load comes first in the condition, so pages and texts are compared only once the saved
  // bytes have been read.
  if (!Again.LoadXMLText(Saved) || Again.Pagecount() != Doc.Pagecount() || QrxFuzzTexts(Again) != QrxFuzzTexts(Doc))
    std::abort();   // what it saves must read back the same
  return 0;
}
