// ImgList.cpp: image lists held as 32-bit images with alpha.
#include "platform/gui/ImgList.h"

#include "platform/gui/Controls.h"
#include "platform/gui/GraphicsQt.h"

#include <algorithm>

// Keeps equally sized pictures in a vector, cuts what is added into cells of the list's size, and
// paints a cell by index as it is, greyed, blended or as a black shape. Adding, replacing and
// removing all end in Changed, which raises the list's own OnChange and then tells the registered
// links. A new width or height empties the list, so the size has to be set before pictures are
// added. Lists and links hold plain pointers to each other, and the destructor of either side
// clears the other's.
TCustomImageList::TCustomImageList(TComponent* AOwner) : TComponent(AOwner) {}

TChangeLink::~TChangeLink()
{
  // FSender is null when the list was destroyed first, so the two may be destroyed in either
  // order.
  if (FSender)
    FSender->UnRegisterChanges(this);
}

void TChangeLink::Change()
{
  RaiseEvent(EventHoldsOf(FSender), OnChange, FSender);
}

TCustomImageList::~TCustomImageList()
{
  // The links are not owned, only cut loose; a link destroyed later would otherwise unregister
  // itself from a list that no longer exists.
  for (TChangeLink* Link : FLinks)
    Link->SetSender(nullptr);
}

void TCustomImageList::RegisterChanges(TChangeLink* Link)
{
  // A link registered twice is kept once and so is told once per change.
  if (std::find(FLinks.begin(), FLinks.end(), Link) == FLinks.end())
    FLinks.push_back(Link);
  Link->SetSender(this);
}

void TCustomImageList::UnRegisterChanges(TChangeLink* Link)
{
  std::erase(FLinks, Link);
  // A link whose sender is another list keeps that sender.
  if (Link->Sender() == this)
    Link->SetSender(nullptr);
}

void TCustomImageList::Changed()
{
  // When this answers false, the links are not told and no member is touched again.
  if (!RaiseEvent(EventHoldsOf(this), OnChange, this))
    return;
  // A link's handler may let another link go: the list is walked by copy.
  const std::vector<TChangeLink*> Links = FLinks;
  // Each copied pointer is looked up in the live list before it is used: if A's handler
  // unregisters B, B is skipped. A link registered during the walk first hears of the next change.
  for (TChangeLink* Link : Links)
    if (std::find(FLinks.begin(), FLinks.end(), Link) != FLinks.end())
      Link->Change();
}

// Changing the size clears the list, as the original does.
void TCustomImageList::SetWidth(Integer Value)
{
  if (Value == FWidth)
    return;
  // At least 1, because Add divides by the width.
  FWidth = std::max(1, Value);
  Clear();
}

void TCustomImageList::SetHeight(Integer Value)
{
  if (Value == FHeight)
    return;
  FHeight = std::max(1, Value);
  Clear();
}

Integer TCustomImageList::Add(TBitmap* Image, TBitmap* Mask)
{
  if (!Image || Image->Empty())
    return -1;
  QImage Src = Image->Image().convertToFormat(QImage::Format_ARGB32);
  if (Mask && !Mask->Empty()) {
    const QImage M = Mask->Image().convertToFormat(QImage::Format_RGB32);
    // Only the area both pictures cover is masked; pixels beyond a smaller mask stay as they are.
    for (int Y = 0; Y < Src.height() && Y < M.height(); ++Y) {
      auto* Line = reinterpret_cast<QRgb*>(Src.scanLine(Y));
      const auto* MLine = reinterpret_cast<const QRgb*>(M.constScanLine(Y));
      for (int X = 0; X < Src.width() && X < M.width(); ++X)
        if (qGray(MLine[X]) > 127)
          Line[X] = 0;
    }
  }
  const Integer First = Count();
  // A picture 50 wide in a list of width 16 gives 50 / 16 = 3 pieces and its last 2 columns are
  // dropped; one 10 wide still gives one piece, transparent on the right.
  const Integer Pieces = std::max(1, Src.width() / FWidth);
  for (Integer I = 0; I < Pieces; ++I) {
    QImage Piece(FWidth, FHeight, QImage::Format_ARGB32_Premultiplied);
    Piece.fill(Qt::transparent);
    QPainter P(&Piece);
    P.drawImage(0, 0, Src.copy(I * FWidth, 0, FWidth, FHeight));
    // Ended before the piece is stored, since copying an image that is still being painted on
    // duplicates its pixels.
    P.end();
    FImages.push_back(Piece);
  }
  Changed();
  return First;
}

Integer TCustomImageList::AddMasked(TBitmap* Image, TColor MaskColor)
{
  if (!Image || Image->Empty())
    return -1;
  TBitmap Copy;
  Copy.Assign(Image);
  // clDefault stands for the picture's own transparent colour.
  const QRgb Key = ToQColor(COLORREF(ColorToRGB(MaskColor == clDefault ? Image->TransparentColor() : MaskColor))).rgb();
  QImage& Img = Copy.Image();
  Img = Img.convertToFormat(QImage::Format_ARGB32);
  for (int Y = 0; Y < Img.height(); ++Y) {
    auto* Line = reinterpret_cast<QRgb*>(Img.scanLine(Y));
    // Alpha is left out of the comparison and the colour must match exactly: with key FF00FF, a
    // pixel FE00FF stays.
    for (int X = 0; X < Img.width(); ++X)
      if ((Line[X] & 0xFFFFFF) == (Key & 0xFFFFFF))
        Line[X] = 0;
  }
  return Add(&Copy, nullptr);
}

Integer TCustomImageList::AddIcon(TIcon* Icon)
{
  if (!Icon || Icon->Empty())
    return -1;
  // An icon is stretched to the cell, not cut into pieces, so it takes exactly one index.
  FImages.push_back(Icon->Image().scaled(FWidth, FHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
  Changed();
  return Count() - 1;
}

Integer TCustomImageList::Count() const
{
  return Integer(FImages.size());
}

void TCustomImageList::Delete(Integer Index)
{
  if (Index < 0 || Index >= Count())
    throw EInvalidOperation(QStringLiteral("Invalid ImageList Index"));
  // Later images move down by one, so indexes held elsewhere above this one shift.
  FImages.erase(FImages.begin() + Index);
  Changed();
}

void TCustomImageList::Clear()
{
  FImages.clear();
  Changed();
}

void TCustomImageList::Replace(Integer Index, TBitmap* Image, TBitmap* Mask)
{
  if (Index < 0 || Index >= Count())
    throw EInvalidOperation(QStringLiteral("Invalid ImageList Index"));
  // A scratch list of the same size reuses Add's cutting and masking; it has no links or handler,
  // so its own change calls reach nobody.
  TCustomImageList Tmp(nullptr);
  Tmp.SetWidth(FWidth);
  Tmp.SetHeight(FHeight);
  // Only the first piece of a wider picture is used, and an empty picture leaves the old image in
  // place.
  if (Tmp.Add(Image, Mask) >= 0)
    FImages[std::size_t(Index)] = Tmp.FImages.front();
  Changed();
}

void TCustomImageList::Draw(TCanvas* Canvas, Integer X, Integer Y, Integer Index, bool Enabled)
{
  if (Index < 0 || Index >= Count())
    return;
  QImage Img = FImages[std::size_t(Index)];
  if (!Enabled) {
    QImage Grey = Img.convertToFormat(QImage::Format_ARGB32);
    for (int Yy = 0; Yy < Grey.height(); ++Yy) {
      auto* Line = reinterpret_cast<QRgb*>(Grey.scanLine(Yy));
      for (int Xx = 0; Xx < Grey.width(); ++Xx) {
        // Greys are squeezed into the light half, black 0 to 128 and white 255 to 128 + 127 = 255,
        // and the alpha is halved.
        const int G = 128 + qGray(Line[Xx]) / 2;
        Line[Xx] = qRgba(G, G, G, qAlpha(Line[Xx]) / 2);
      }
    }
    Img = Grey;
  }
  HDC DC = Canvas->Handle();
  // Recording and painting are independent: a canvas with both a recorder and an active painter
  // gets the image in each.
  if (DC->Recorder)
    DC->Recorder->StretchImage(Bounds(X, Y, FWidth, FHeight), Img, Rect(0, 0, Img.width(), Img.height()));
  if (DC->Painter && DC->Painter->isActive()) {
    DC->Painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    DC->Painter->drawImage(X, Y, Img);
  }
}

void TCustomImageList::Draw(TCanvas* Canvas, Integer X, Integer Y, Integer Index, TDrawingStyle ADrawingStyle,
                            TImageType AImageType, bool Enabled)
{
  if (Index < 0 || Index >= Count())
    return;
  const bool Blend = ADrawingStyle == dsSelected || ADrawingStyle == dsFocus;
  // dsNormal and dsTransparent draw alike here, through the plain overload.
  if (!Blend && AImageType == itImage) {
    Draw(Canvas, X, Y, Index, Enabled);
    return;
  }
  // The shape keeps the image's alpha; its pixels are blackened (mask) or
  // moved towards the blend colour.
  QImage Img = FImages[std::size_t(Index)].convertToFormat(QImage::Format_ARGB32);
  const TColor BlendWith = FBlendColor == clNone || FBlendColor == clDefault ? clHighlight : FBlendColor;
  const QColor B = ToQColor(COLORREF(ColorToRGB(BlendWith)));
  // The 25 also falls to the unblended styles, but those get this far only with itMask, which does
  // not use it.
  const int Percent = ADrawingStyle == dsSelected ? 50 : 25;
  for (int Yy = 0; Yy < Img.height(); ++Yy) {
    auto* Line = reinterpret_cast<QRgb*>(Img.scanLine(Yy));
    for (int Xx = 0; Xx < Img.width(); ++Xx) {
      const QRgb P = Line[Xx];
      if (AImageType == itMask) {
        Line[Xx] = qRgba(0, 0, 0, qAlpha(P));
        continue;
      }
      // Moves C the given share of the way to T: from 200 to 100 at 25 percent gives 200 - 25 =
      // 175. The result lies between the two, so it stays within 0 to 255.
      auto Mix = [Percent](int C, int T) { return C + (T - C) * Percent / 100; };
      Line[Xx] = qRgba(Mix(qRed(P), B.red()), Mix(qGreen(P), B.green()), Mix(qBlue(P), B.blue()), qAlpha(P));
    }
  }
  HDC DC = Canvas->Handle();
  if (DC->Recorder)
    DC->Recorder->StretchImage(Bounds(X, Y, FWidth, FHeight), Img, Rect(0, 0, Img.width(), Img.height()));
  if (DC->Painter && DC->Painter->isActive()) {
    DC->Painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    DC->Painter->drawImage(X, Y, Img);
  }
}

void TCustomImageList::GetBitmap(Integer Index, TBitmap* Image)
{
  // A bad index leaves the caller's bitmap untouched, where Delete and Replace raise.
  if (!Image || Index < 0 || Index >= Count())
    return;
  Image->SetSize(FWidth, FHeight);
  Image->Image() = FImages[std::size_t(Index)].convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The stored image data of descriptions is a binary block in the window
// system's own list format; it is read past (the program adds images in code).
void TCustomImageList::DefineProperties(TFiler& Filer)
{
  TComponent::DefineProperties(Filer);
  Filer.DefineBinaryProperty(QStringLiteral("Bitmap"), [](TStream&) {}, nullptr, false);
}

void RegisterImgListClasses()
{
  RegisterEnum<TDrawingStyle>("TDrawingStyle", {"dsFocus", "dsSelected", "dsNormal", "dsTransparent"});
  RegisterEnum<TImageType>("TImageType", {"itImage", "itMask"});
  // The last value given for each property repeats the field's initial value in the header, such
  // as 16 for Width; change the two together.
  RegisterClassInfo<TCustomImageList, TComponent>("TCustomImageList")
    .Property("BkColor", &TCustomImageList::BkColor, &TCustomImageList::SetBkColor, clNone).Idents(ColorIdentConverter(), ColorIntConverter())
    .Property("BlendColor", &TCustomImageList::BlendColor, &TCustomImageList::SetBlendColor, clNone).Idents(ColorIdentConverter(), ColorIntConverter())
    .Property("DrawingStyle", &TCustomImageList::DrawingStyle, &TCustomImageList::SetDrawingStyle, dsNormal)
    .Property("Height", &TCustomImageList::Height, &TCustomImageList::SetHeight, 16)
    .Property("ImageType", &TCustomImageList::ImageType, &TCustomImageList::SetImageType, itImage)
    .Property("Masked", &TCustomImageList::Masked, &TCustomImageList::SetMasked, true)
    .Property("Width", &TCustomImageList::Width, &TCustomImageList::SetWidth, 16)
    .Event("OnChange", &TCustomImageList::OnChange);
  RegisterClassInfo<TImageList, TCustomImageList>("TImageList");
}
