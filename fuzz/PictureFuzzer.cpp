// PictureFuzzer.cpp: bytes as a picture, the way blob fields and files reach
// grids, editors and reports: recognised by their first bytes, or read as a
// given kind. A picture that loads is drawn, and its saved bytes load again
// to a picture of the same size.
#include "platform/gui/Graphics.h"
#include "platform/gui/Imaging.h"

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

void DrawAndReload(TGraphic& G, TGraphic& Fresh)
{
  if (G.Empty())
    return;
  TBitmap Target;
  Target.SetSize(40, 30);
  Target.Canvas()->StretchDraw(TRect(0, 0, 40, 30), &G);
  QByteArray Saved;
  try {
    Saved = G.SaveToBytes();
  } catch (const EInvalidGraphic&) {
    if (!G.Empty())
      std::abort();   // a picture that draws must save
    return;           // its header read, its pixels not: refused, not saved empty
  }
  Fresh.LoadFromBytes(Saved);
  if (Fresh.Width() != G.Width() || Fresh.Height() != G.Height())
    std::abort();   // saved bytes that load as another picture
}

template <class T>
void AsKind(const QByteArray& Bytes)
{
  T G, Fresh;
  try {
    G.LoadFromBytes(Bytes);
  } catch (const Exception&) {
    return;
  }
  DrawAndReload(G, Fresh);
}

// A few small pictures of each kind, made by our own writers.
void WriteSeeds(const QString& Folder)
{
  TBitmap B;
  B.SetSize(5, 3);
  B.Canvas()->Brush()->SetColor(clRed);
  B.Canvas()->FillRect(TRect(0, 0, 3, 2));
  auto Save = [&](const char* Name, const QByteArray& Bytes) {
    QFile F(Folder + QLatin1Char('/') + QLatin1String(Name));
    if (F.open(QIODevice::WriteOnly))
      F.write(Bytes);
  };
  Save("bitmap.bmp", B.SaveToBytes());
  Save("photo.jpg", EncodeJPEG(B, 75));
  QByteArray Png;
  QBuffer Buffer(&Png);
  Buffer.open(QIODevice::WriteOnly);
  B.Image().save(&Buffer, "PNG");
  Save("image.png", Png);
  // The smallest GIF: one pixel.
  Save("pixel.gif", QByteArray::fromHex("47494638396101000100800000ffffff00000021f90401000000002c00000000010001000002024401003b"));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* Argc, char*** Argv)
{
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static QGuiApplication App(*Argc, *Argv);
  RegisterImagingClasses();
  const QByteArray Seeds = qgetenv("VELMORA_WRITE_SEEDS");
  if (!Seeds.isEmpty()) {
    WriteSeeds(QString::fromLocal8Bit(Seeds));
    std::exit(0);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
  // Pictures past a few megapixels only slow the run down.
  if (Size > 256 * 1024)
    return 0;
  const QByteArray Bytes(reinterpret_cast<const char*>(Data), qsizetype(Size));
  TPicture Picture;
  try {
    Picture.LoadFromBytes(Bytes);
    if (Picture.Graphic() && !Picture.Graphic()->Empty()) {
      TBitmap Target;
      Target.SetSize(40, 30);
      Target.Canvas()->StretchDraw(TRect(0, 0, 40, 30), Picture.Graphic());
    }
  } catch (const Exception&) {
  }
  AsKind<TJPEGImage>(Bytes);
  AsKind<TPngImage>(Bytes);
  AsKind<TGIFImage>(Bytes);
  AsKind<TBitmap>(Bytes);
  return 0;
}
