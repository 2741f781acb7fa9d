// Imaging.h: pictures in the compressed formats that arrive in files and blob
// fields: JPEG (read with libjpeg), PNG and GIF (Qt's readers). Each keeps
// the bytes it was read from and draws from a bitmap of the decoded pixels,
// decoded on first use: a form's picture costs nothing until it is painted.
#pragma once

#include "platform/gui/Graphics.h"

#include <QSize>

#include <memory>

class TEncodedImage : public TGraphic {
  VELMORA_CLASS(TEncodedImage)
  using inherited = TGraphic;
public:
  TEncodedImage();
  ~TEncodedImage() override;
  void Assign(TPersistent* Source) override;

  bool Empty() const override;
  Integer Width() const override;
  void SetWidth(Integer) override {}
  Integer Height() const override;
  void SetHeight(Integer) override {}
  // EInvalidGraphic when the bytes hold no header of a picture of this
  // format; the picture is then left as it was.
  void LoadFromBytes(const QByteArray& Bytes) override;
  QByteArray SaveToBytes() const override { return FData; }
  // The decoded pixels; pixels that fail to decode leave it empty.
  TBitmap* Bitmap() const;

protected:
  // The size the header of Bytes gives; raises EInvalidGraphic when there
  // is no such header.
  virtual QSize ReadSize(const QByteArray& Bytes) const = 0;
  // Decodes Bytes into the new bitmap Into; raises EInvalidGraphic on
  // damaged data.
  virtual void Decode(const QByteArray& Bytes, TBitmap& Into) const = 0;
  void Draw(TCanvas* ACanvas, const TRect& R) override;

private:
  std::unique_ptr<TBitmap> FBitmap;
  QByteArray FData;
  QSize FSize;                     // as the header of FData gives it
  mutable bool FDecoded = true;    // FBitmap holds FData's pixels
};

class TJPEGImage : public TEncodedImage {
  VELMORA_CLASS(TJPEGImage)
protected:
  QSize ReadSize(const QByteArray& Bytes) const override;
  void Decode(const QByteArray& Bytes, TBitmap& Into) const override;
};

class TPngImage : public TEncodedImage {
  VELMORA_CLASS(TPngImage)
protected:
  QSize ReadSize(const QByteArray& Bytes) const override;
  void Decode(const QByteArray& Bytes, TBitmap& Into) const override;
};

class TGIFImage : public TEncodedImage {
  VELMORA_CLASS(TGIFImage)
protected:
  QSize ReadSize(const QByteArray& Bytes) const override;
  void Decode(const QByteArray& Bytes, TBitmap& Into) const override;
};

// The bitmap as JPEG file bytes (libjpeg, 96 dpi) at Quality 1-100;
// transparent parts come out white, as on paper. EInvalidGraphic for an
// empty bitmap or when the library refuses.
QByteArray EncodeJPEG(const TBitmap& Bitmap, int Quality);
// The bitmap as PNG file bytes; empty for an empty bitmap.
QByteArray EncodePNG(const TBitmap& Bitmap);

// Registers the three classes by name.
void RegisterImagingClasses();
