// Imaging.cpp: JPEG through libjpeg, PNG and GIF through Qt's image readers.
#include "platform/gui/Imaging.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

TEncodedImage::TEncodedImage() : FBitmap(std::make_unique<TBitmap>()) {}
TEncodedImage::~TEncodedImage() = default;

void TEncodedImage::Assign(TPersistent* Source)
{
  auto* Src = dynamic_cast<TEncodedImage*>(Source);
  if (!Src || Src->ClassType() != ClassType()) {
    inherited::Assign(Source);
    return;
  }
  FData = Src->FData;
  FSize = Src->FSize;
  FDecoded = Src->FDecoded;
  FBitmap->Assign(Src->FBitmap.get());
  Changed();
}

bool TEncodedImage::Empty() const { return FDecoded ? FBitmap->Empty() : FSize.isEmpty(); }
Integer TEncodedImage::Width() const { return FDecoded ? FBitmap->Width() : FSize.width(); }
Integer TEncodedImage::Height() const { return FDecoded ? FBitmap->Height() : FSize.height(); }

// Only the header is read now; the pixels wait for their first use.
void TEncodedImage::LoadFromBytes(const QByteArray& Bytes)
{
  const QSize Size = ReadSize(Bytes);
  FBitmap = std::make_unique<TBitmap>();
  FData = Bytes;
  FSize = Size;
  FDecoded = false;
  Changed();
}

TBitmap* TEncodedImage::Bitmap() const
{
  if (FDecoded)
    return FBitmap.get();
  FDecoded = true;
  // Its header was read on load; a picture damaged past it stays empty (a
  // failed decode sets no pixels) and is drawn as nothing, as a bitmap's is.
  try {
    Decode(FData, *FBitmap);
  } catch (const EInvalidGraphic&) {
  }
  return FBitmap.get();
}

void TEncodedImage::Draw(TCanvas* ACanvas, const TRect& R)
{
  ACanvas->StretchDraw(R, Bitmap());
}

// Into is new: the pixels are taken as they are, converted in place.
static void SetPixels(TBitmap& Into, QImage Image)
{
  Into.Image() = std::move(Image).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// ---------------------------------------------------------------------------

namespace {

struct TJpegErrorManager {
  jpeg_error_mgr Std;
  std::jmp_buf Jump;
  char Message[JMSG_LENGTH_MAX] = {};
};

[[noreturn]] void JpegErrorExit(j_common_ptr Info)
{
  auto* Err = reinterpret_cast<TJpegErrorManager*>(Info->err);
  (*Info->err->format_message)(Info, Err->Message);
  std::longjmp(Err->Jump, 1);
}

// Warnings (a picture cut short, say) keep what was read.
void JpegOutputMessage(j_common_ptr) {}

// Reads the header's size and, given Pixels (allocated by the caller, so that
// nothing set up after setjmp has to survive the jump), decodes into them;
// answers the library's message on failure.
bool ReadJpeg(const QByteArray& Bytes, QSize& Size, QImage* Pixels, QByteArray& Error)
{
  jpeg_decompress_struct Info{};
  TJpegErrorManager Err;
  Info.err = jpeg_std_error(&Err.Std);
  Err.Std.error_exit = JpegErrorExit;
  Err.Std.output_message = JpegOutputMessage;
  if (setjmp(Err.Jump)) {
    jpeg_destroy_decompress(&Info);
    Error = Err.Message;
    return false;
  }
  jpeg_create_decompress(&Info);
  jpeg_mem_src(&Info, reinterpret_cast<const unsigned char*>(Bytes.constData()), static_cast<unsigned long>(Bytes.size()));
  jpeg_read_header(&Info, TRUE);
  Size = QSize(Integer(Info.image_width), Integer(Info.image_height));
  if (!Pixels) {
    jpeg_destroy_decompress(&Info);
    return true;
  }
  const bool Cmyk = Info.jpeg_color_space == JCS_CMYK || Info.jpeg_color_space == JCS_YCCK;
  Info.out_color_space = Cmyk ? JCS_CMYK : JCS_RGB;
  jpeg_start_decompress(&Info);
  *Pixels = QImage(Integer(Info.output_width), Integer(Info.output_height), QImage::Format_RGB32);
  std::vector<JSAMPLE> Row(std::size_t(Info.output_width) * std::size_t(Info.output_components));
  while (Info.output_scanline < Info.output_height) {
    JSAMPROW Rows[1] = {Row.data()};
    const Integer Y = Integer(Info.output_scanline);
    jpeg_read_scanlines(&Info, Rows, 1);
    auto* Out = reinterpret_cast<QRgb*>(Pixels->scanLine(Y));
    for (JDIMENSION X = 0; X < Info.output_width; ++X) {
      const JSAMPLE* P = Row.data() + std::size_t(X) * std::size_t(Info.output_components);
      if (Cmyk) {
        // Stored inverted, as the common writers store it.
        Out[X] = qRgb(P[0] * P[3] / 255, P[1] * P[3] / 255, P[2] * P[3] / 255);
      } else {
        Out[X] = qRgb(P[0], P[1], P[2]);
      }
    }
  }
  jpeg_finish_decompress(&Info);
  jpeg_destroy_decompress(&Info);
  return true;
}

// The library writes into a buffer it allocates; what the jump may leave
// behind is reached through the error manager, memory the library knows.
struct TJpegWriteState {
  TJpegErrorManager Err;
  unsigned char* Buffer = nullptr;
  unsigned long Size = 0;
};

bool EncodeJpeg(const QImage& Rgb, int Quality, QByteArray& Out, QByteArray& Error)
{
  jpeg_compress_struct Info{};
  TJpegWriteState State;
  Info.err = jpeg_std_error(&State.Err.Std);
  State.Err.Std.error_exit = JpegErrorExit;
  State.Err.Std.output_message = JpegOutputMessage;
  if (setjmp(State.Err.Jump)) {
    jpeg_destroy_compress(&Info);
    std::free(State.Buffer);
    Error = State.Err.Message;
    return false;
  }
  jpeg_create_compress(&Info);
  jpeg_mem_dest(&Info, &State.Buffer, &State.Size);
  Info.image_width = JDIMENSION(Rgb.width());
  Info.image_height = JDIMENSION(Rgb.height());
  Info.input_components = 3;
  Info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&Info);
  jpeg_set_quality(&Info, Quality, TRUE);
  // Screen pixels: 96 to the inch.
  Info.density_unit = 1;
  Info.X_density = Info.Y_density = 96;
  jpeg_start_compress(&Info, TRUE);
  while (Info.next_scanline < Info.image_height) {
    JSAMPROW Row = const_cast<JSAMPROW>(Rgb.constScanLine(int(Info.next_scanline)));
    jpeg_write_scanlines(&Info, &Row, 1);
  }
  jpeg_finish_compress(&Info);
  jpeg_destroy_compress(&Info);
  Out = QByteArray(reinterpret_cast<const char*>(State.Buffer), qsizetype(State.Size));
  std::free(State.Buffer);
  return true;
}

// Reads the header's size and, given Img, decodes into it; raises
// EInvalidGraphic when either fails.
QSize ReadWithQt(const QByteArray& Bytes, const char* Format, QImage* Img = nullptr)
{
  QByteArray Copy = Bytes;
  QBuffer Buffer(&Copy);
  Buffer.open(QIODevice::ReadOnly);
  QImageReader Reader(&Buffer, Format);
  // The stored class names the format: probing every other format's plugin
  // for it cost a millisecond of the client's start.
  Reader.setDecideFormatFromContent(false);
  Reader.setAutoDetectImageFormat(false);
  const QSize Size = Reader.canRead() ? Reader.size() : QSize();
  if (!Size.isValid() || (Img && (*Img = Reader.read()).isNull()))
    throw EInvalidGraphic(QStringLiteral("%1 image is not valid: %2")
                            .arg(QString::fromLatin1(Format).toUpper(), Reader.errorString()));
  return Size;
}

} // namespace

// Pixels: null for the header alone.
static QSize ReadJpegOrRaise(const QByteArray& Bytes, QImage* Pixels)
{
  QSize Size;
  QByteArray Error;
  if (!ReadJpeg(Bytes, Size, Pixels, Error))
    throw EInvalidGraphic(QStringLiteral("JPEG image is not valid: %1").arg(QString::fromLatin1(Error)));
  return Size;
}

QSize TJPEGImage::ReadSize(const QByteArray& Bytes) const { return ReadJpegOrRaise(Bytes, nullptr); }

void TJPEGImage::Decode(const QByteArray& Bytes, TBitmap& Into) const
{
  auto Pixels = std::make_unique<QImage>();
  ReadJpegOrRaise(Bytes, Pixels.get());
  SetPixels(Into, std::move(*Pixels));
}

QByteArray EncodeJPEG(const TBitmap& Bitmap, int Quality)
{
  if (Bitmap.Width() <= 0 || Bitmap.Height() <= 0)
    throw EInvalidGraphic(QStringLiteral("An empty picture has no JPEG form"));
  QImage Paper(Bitmap.Width(), Bitmap.Height(), QImage::Format_RGB32);
  Paper.fill(Qt::white);
  {
    QPainter P(&Paper);
    P.drawImage(0, 0, Bitmap.Image());
  }
  QByteArray Out, Error;
  if (!EncodeJpeg(Paper.convertToFormat(QImage::Format_RGB888), std::clamp(Quality, 1, 100), Out, Error))
    throw EInvalidGraphic(QStringLiteral("JPEG image not written: %1").arg(QString::fromLatin1(Error)));
  return Out;
}

QSize TPngImage::ReadSize(const QByteArray& Bytes) const { return ReadWithQt(Bytes, "png"); }

void TPngImage::Decode(const QByteArray& Bytes, TBitmap& Into) const
{
  QImage Img;
  ReadWithQt(Bytes, "png", &Img);
  SetPixels(Into, std::move(Img));
}

QSize TGIFImage::ReadSize(const QByteArray& Bytes) const { return ReadWithQt(Bytes, "gif"); }

void TGIFImage::Decode(const QByteArray& Bytes, TBitmap& Into) const
{
  QImage Img;
  ReadWithQt(Bytes, "gif", &Img);
  SetPixels(Into, std::move(Img));
}

void RegisterImagingClasses()
{
  RegisterClassInfo<TEncodedImage, TGraphic>("TEncodedImage");
  RegisterClassInfo<TJPEGImage, TEncodedImage>("TJPEGImage");
  RegisterClassInfo<TPngImage, TEncodedImage>("TPngImage");
  RegisterClassInfo<TGIFImage, TEncodedImage>("TGIFImage");
}

QByteArray EncodePNG(const TBitmap& Bitmap)
{
  QByteArray Png;
  if (Bitmap.Empty())
    return Png;
  QBuffer Buffer(&Png);
  Buffer.open(QIODevice::WriteOnly);
  if (!Bitmap.Image().save(&Buffer, "PNG"))
    Png.clear();
  return Png;
}
