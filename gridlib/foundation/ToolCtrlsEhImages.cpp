// ToolCtrlsEhImages.cpp: menus that stay open, button images, the graphic
// providers and pictures read from blob fields, picture placement and hints.
#include "gridlib/foundation/ToolCtrlsEh.h"

#include "gridlib/foundation/GridsEh.h"

#include "platform/gui/ImgList.h"
#include "platform/gui/Imaging.h"

#include <algorithm>
#include <cstring>

// ---------------------------------------------------------------------------
// Popup menus.

// Never destroyed: menus held in statics end after every other static.
TPopupListEh* PopupListEh()
{
  static TPopupListEh* List = new TPopupListEh();
  return List;
}

void TPopupListEh::Add(TPopupMenuEh* Menu)
{
  // A menu is listed once, however often it is added.
  if (std::find(FMenus.begin(), FMenus.end(), Menu) == FMenus.end())
    FMenus.push_back(Menu);
}

void TPopupListEh::Remove(TPopupMenuEh* Menu)
{
  FMenus.erase(std::remove(FMenus.begin(), FMenus.end(), Menu), FMenus.end());
  // The active menu must not keep pointing at a menu that is being destroyed, as the destructor of
  // TPopupMenuEh comes through here.
  if (FActiveMenu == Menu)
    FActiveMenu = nullptr;
}

TPopupMenuEh::TPopupMenuEh(TComponent* AOwner) : TPopupMenu(AOwner) { PopupListEh()->Add(this); }

TPopupMenuEh::~TPopupMenuEh() { PopupListEh()->Remove(this); }

// Marks this menu as the active one for the time it is shown. The one that was active before is
// remembered, so a menu opened from within another hands the place back when it ends, also after
// an exception.
void TPopupMenuEh::Popup(Integer X, Integer Y)
{
  TPopupListEh* List = PopupListEh();
  TPopupMenuEh* Outer = List->FActiveMenu;
  List->FActiveMenu = this;
  try {
    inherited::Popup(X, Y);
  } catch (...) {
    List->FActiveMenu = Outer;
    throw;
  }
  List->FActiveMenu = Outer;
}

// ---------------------------------------------------------------------------
// Button images.

void TButtonImagesEh::SetImages(TCustomImageList*& Field, TCustomImageList* Value)
{
  // The field comes in by reference so that one setter can serve the lists of the different
  // states. Setting the same list again reports nothing.
  if (Field == Value)
    return;
  Field = Value;
  RefComponentChanged(Value);
}

void TButtonImagesEh::SetIndex(TImageIndex& Field, TImageIndex Value)
{
  if (Field == Value)
    return;
  Field = Value;
  Changed();
}

void TButtonImagesEh::Assign(TPersistent* Source)
{
  auto* Src = dynamic_cast<TButtonImagesEh*>(Source);
  if (!Src) {
    inherited::Assign(Source);
    return;
  }
  // Going through the setters reports just the values that differ. The image lists are shared with
  // the source and not copied.
  SetNormalImages(Src->FNormalImages);
  SetHotImages(Src->FHotImages);
  SetPressedImages(Src->FPressedImages);
  SetDisabledImages(Src->FDisabledImages);
  SetNormalIndex(Src->FNormalIndex);
  SetHotIndex(Src->FHotIndex);
  SetPressedIndex(Src->FPressedIndex);
  SetDisabledIndex(Src->FDisabledIndex);
}

// A state without a list of its own borrows the normal one, but GetStateIndex has no such
// fallback. With no hot list and a hot index of 3, the button shows image 3 of the normal list.
TCustomImageList* TButtonImagesEh::GetStateImages(TEditButtonStateEh State) const
{
  auto OrNormal = [this](TCustomImageList* L) { return L ? L : FNormalImages; };
  switch (State) {
  case ebstNormalEh: return FNormalImages;
  case ebstHotEh: return OrNormal(FHotImages);
  case ebstPressedEh: return OrNormal(FPressedImages);
  case ebstDisabledEh: return OrNormal(FDisabledImages);
  // This state has no image here: the list is null, and the index from GetStateIndex is -1.
  case ebstControlHotEh: break;
  }
  return nullptr;
}

TImageIndex TButtonImagesEh::GetStateIndex(TEditButtonStateEh State) const
{
  switch (State) {
  case ebstNormalEh: return FNormalIndex;
  case ebstHotEh: return FHotIndex;
  case ebstPressedEh: return FPressedIndex;
  case ebstDisabledEh: return FDisabledIndex;
  case ebstControlHotEh: break;
  }
  return -1;
}

// ---------------------------------------------------------------------------
// Graphic providers.

static bool StartsWith(const Byte* Data, Integer Size, const char* Magic, Integer MagicSize)
{
  // Null or too short data is refused before memcmp can read past its end: one byte is never taken
  // for a bitmap, whose mark has two.
  return Data && Size >= MagicSize && std::memcmp(Data, Magic, std::size_t(MagicSize)) == 0;
}

TClass TBMPGraphicProviderEh::GetImageClassForStream(const Byte* Data, Integer Size) const
{
  return StartsWith(Data, Size, "BM", 2) ? TBitmap::StaticClass() : nullptr;
}

TClass TJPEGGraphicProviderEh::GetImageClassForStream(const Byte* Data, Integer Size) const
{
  return StartsWith(Data, Size, "\xFF\xD8\xFF", 3) ? TJPEGImage::StaticClass() : nullptr;
}

TClass TPNGGraphicProviderEh::GetImageClassForStream(const Byte* Data, Integer Size) const
{
  return StartsWith(Data, Size, "\x89PNG\r\n\x1A\n", 8) ? TPngImage::StaticClass() : nullptr;
}

TClass TGIFGraphicProviderEh::GetImageClassForStream(const Byte* Data, Integer Size) const
{
  return StartsWith(Data, Size, "GIF87a", 6) || StartsWith(Data, Size, "GIF89a", 6) ? TGIFImage::StaticClass()
                                                                                     : nullptr;
}

// The list is searched from the front. The bitmap provider stands last and is asked last, while
// providers registered later go in at the front and are asked before the built-in ones.
static std::vector<std::unique_ptr<TGraphicProviderEh>>& GraphicProviders()
{
  static std::vector<std::unique_ptr<TGraphicProviderEh>> List = [] {
    // The bitmap provider first, so the later ones are asked before it.
    std::vector<std::unique_ptr<TGraphicProviderEh>> L;
    L.push_back(std::make_unique<TGIFGraphicProviderEh>());
    L.push_back(std::make_unique<TPNGGraphicProviderEh>());
    L.push_back(std::make_unique<TJPEGGraphicProviderEh>());
    L.push_back(std::make_unique<TBMPGraphicProviderEh>());
    return L;
  }();
  return List;
}

// One provider per class is kept: a second one of the same class is dropped and freed with its
// unique_ptr. Provider must not be null, since its class is read straight away.
void RegisterGraphicProviderEh(std::unique_ptr<TGraphicProviderEh> Provider)
{
  auto& List = GraphicProviders();
  for (const auto& P : List)
    if (P->ClassType() == Provider->ClassType())
      return;
  // Standing in front lets a new provider take over a format that a built-in one also knows.
  List.insert(List.begin(), std::move(Provider));
}

TClass GetGraphicClassForStreamEh(const Byte* Data, Integer Size)
{
  // The first provider that recognises the bytes decides; null means that none did.
  for (const auto& P : GraphicProviders())
    if (TClass C = P->GetImageClassForStream(Data, Size))
      return C;
  return nullptr;
}

Integer GraphicProviderCountEh() { return Integer(GraphicProviders().size()); }

// Where the picture starts: after the old 8-byte graphic header (count 1,
// type 0x0100, the size of what follows), or at the first byte.
static qsizetype GraphicStart(const QByteArray& Bytes)
{
  // Anything shorter than the header cannot contain it, and the reads below would run past the
  // end.
  if (Bytes.size() < 8)
    return 0;
  const auto* P = reinterpret_cast<const Byte*>(Bytes.constData());
  // Puts Count bytes together from the highest down, so the result does not depend on the
  // machine's byte order: the bytes 00 01 give 0x0100.
  auto LittleEndian = [P](Integer At, Integer Count) {
    Cardinal V = 0;
    for (Integer I = Count - 1; I >= 0; --I)
      V = (V << 8) | P[At + I];
    return V;
  };
  // The length has to match as well, so picture bytes that merely begin alike are not cut. In a
  // field of 108 bytes the header must say 100; with 99 the picture is taken to start at byte 0.
  const bool Header = LittleEndian(0, 2) == 1 && LittleEndian(2, 2) == 0x0100 &&
                      LittleEndian(4, 4) == Cardinal(Bytes.size() - 8);
  return Header ? 8 : 0;
}

// Returns null for a field that is no blob. For a blob there is a graphic in any case, possibly an
// empty one, and the caller owns it.
std::unique_ptr<TGraphic> GraphicFromBlobFieldEh(TField* Field)
{
  auto* Blob = dynamic_cast<TBlobField*>(Field);
  if (!Blob)
    return nullptr;
  const QByteArray All = Blob->AsBytes();
  // Blob fields here always allow the old header (the platform's default).
  const QByteArray Bytes = All.mid(GraphicStart(All));
  TClass Class = nullptr;
  if (GraphicProviderCountEh() > 0)
    Class = GetGraphicClassForStreamEh(reinterpret_cast<const Byte*>(Bytes.constData()), Integer(Bytes.size()));
  // Bytes that no provider recognises are tried as a bitmap. If that fails too, the result is an
  // empty bitmap.
  if (!Class)
    Class = TBitmap::StaticClass();
  // The cast relies on each provider naming a class that descends from TGraphic.
  std::unique_ptr<TGraphic> Graphic(static_cast<TGraphic*>(Class->CreatePersistent()));
  try {
    // Just EInvalidGraphic is swallowed here; any other exception goes on to the caller, and the
    // unique_ptr frees the graphic.
    Graphic->LoadFromBytes(Bytes);
  } catch (const EInvalidGraphic&) {
    // Unreadable bytes: the graphic stays empty.
  }
  if (auto* Bitmap = dynamic_cast<TBitmap*>(Graphic.get()))
    Bitmap->SetIgnorePalette(true);
  return Graphic;
}

void LoadPictureFromBlobFieldEh(TField* Field, TPicture* Picture)
{
  // For a field that is no blob the picture is given a null graphic.
  std::unique_ptr<TGraphic> Graphic = GraphicFromBlobFieldEh(Field);
  Picture->SetGraphic(Graphic.get());
}

std::unique_ptr<TPicture> PictureFromBlobFieldEh(TField* Field)
{
  auto Picture = std::make_unique<TPicture>();
  LoadPictureFromBlobFieldEh(Field, Picture.get());
  return Picture;
}

// ---------------------------------------------------------------------------
// Picture placement.

TRect TPictureEh::GetDestRect(const TRect& SrcRect, Integer PlacementValue) const
{
  // Works out the size first and the position second, both within SrcRect. The result can be
  // larger than SrcRect when the picture is, or when it is made to fill.
  auto Placement = TImagePlacementEh(PlacementValue);
  const Integer W = Width(), H = Height();
  const Integer RW = SrcRect.Width(), RH = SrcRect.Height();
  // This placement shrinks but does not enlarge. In a rectangle of 100 by 80 a picture of 50 by 50
  // is centred at its own size, while one of 200 by 50 is fitted.
  if (Placement == ipReduceFitEh)
    Placement = (W > RW || H > RH) ? ipFitEh : ipCenterCenterEh;
  Integer DW = W, DH = H;
  switch (Placement) {
  case ipFillEh:
    DW = RW;
    DH = RH;
    // An empty picture has no proportions, and the test keeps the divisions below from dividing by
    // zero.
    if (W > 0 && H > 0) {
      // Filling covers the rectangle and lets one side stick out. In 100 by 100, a picture of 200
      // by 100 gives DW 200 and DH 100. One of 100 by 200 first gives DW 50, too narrow, so the
      // width becomes 100 and the height 200. Int64 keeps the products from overflowing.
      DW = Integer(Int64(RH) * W / H);
      if (DW < RW) {
        DW = RW;
        DH = Integer(Int64(RW) * H / W);
      }
    }
    break;
  case ipFitEh:
    DW = RW;
    DH = RH;
    if (W > 0 && H > 0) {
      // Fitting keeps the whole picture inside. In 100 by 100, a picture of 200 by 100 becomes 100
      // by 50. One of 100 by 200 would be 200 high, so the height is held at 100 and the width
      // becomes 50.
      DH = Integer(Int64(RW) * H / W);
      if (DH > RH) {
        DH = RH;
        DW = Integer(Int64(RH) * W / H);
      }
    }
    break;
  case ipStretchEh:
    DW = RW;
    DH = RH;
    break;
  default:
    break;
  }
  TRect R = Bounds(SrcRect.Left, SrcRect.Top, DW, DH);
  // Both are negative when the picture is larger than the rectangle, and centring then moves it
  // left or up. A filling picture 200 wide over 100 is shifted by -50, so its middle shows.
  const Integer DX = RW - DW, DY = RH - DH;
  switch (Placement) {
  case ipTopLeftEh: break;
  case ipTopCenterEh: R.Offset(DX / 2, 0); break;
  case ipTopRightEh: R.Offset(DX, 0); break;
  case ipCenterLeftEh: R.Offset(0, DY / 2); break;
  case ipCenterCenterEh: R.Offset(DX / 2, DY / 2); break;
  case ipCenterRightEh: R.Offset(DX, DY / 2); break;
  case ipBottomLeftEh: R.Offset(0, DY); break;
  case ipBottomCenterEh: R.Offset(DX / 2, DY); break;
  case ipBottomRightEh: R.Offset(DX, DY); break;
  case ipFillEh:
    // Filling leaves at most one side different from the rectangle, and the picture is centred
    // along that side.
    if (DH != RH)
      R.Offset(0, DY / 2);
    else
      R.Offset(DX / 2, 0);
    break;
  case ipFitEh:
    // A full width means that the spare room, if there is any, is above and below. A height of 50
    // in 100 moves down by 25.
    if (DW == RW)
      R.Offset(0, DY / 2);
    else
      R.Offset(DX / 2, 0);
    break;
  default: break;
  }
  return R;
}

void TPictureEh::PaintTo(TCanvas* Canvas, const TRect& DestRect, Integer Placement)
{
  TGraphic* G = Graphic();
  if (!G)
    return;
  // The size must be above zero because it is the step of both loops; a step of zero would never
  // end. A tile placement without a size falls through to the single drawing below.
  if (Placement == ipTileEh && Width() > 0 && Height() > 0) {
    // Tiles start at the top left corner and keep their full size at the far edges. Across a width
    // of 100, tiles 30 wide start at 0, 30, 60 and 90.
    for (Integer Y = DestRect.Top; Y < DestRect.Bottom; Y += Height())
      for (Integer X = DestRect.Left; X < DestRect.Right; X += Width())
        Canvas->Draw(X, Y, G);
    return;
  }
  Canvas->StretchDraw(GetDestRect(DestRect, Placement), G);
}

// ---------------------------------------------------------------------------
// Hints.

void THintWindowEh::ActivateHintData(TRect Rect, const String& AHint, void* AData)
{
  // AData is taken for a TFont without a check, so callers must pass a font or null. Null keeps
  // the font the window has.
  if (AData)
    Font()->Assign(static_cast<TFont*>(AData));
  inherited::ActivateHintData(Rect, AHint, AData);
}

TRect THintWindowEh::CalcHintRect(Integer MaxWidth, const String& AHint, void* AData)
{
  // The font is set before measuring, so that the rectangle suits the text as it will be drawn.
  if (AData)
    Font()->Assign(static_cast<TFont*>(AData));
  // Assign may have brought another colour with it, so the colour is set after it.
  Font()->SetColor(clWindowText);
  return inherited::CalcHintRect(MaxWidth, AHint, AData);
}
