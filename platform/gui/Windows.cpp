// Windows.cpp: device contexts, text output and metrics, regions, mapping and
// clipping over QPainter, with the window system's pixel rules (a line leaves
// out its end point, a rectangle covers Left..Right-1).
#include "platform/gui/Windows.h"

#include "platform/gui/FontLookups.h"
#include "platform/gui/GraphicsQt.h"
#include "platform/rtl/ScopeExit.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainterPath>
#include <QGuiApplication>
#include <QPixmap>
#include <QRawFont>
#include <QGlyphRun>
#include <QPaintEngine>
#include <QHash>
#include <QTextLayout>
#include <QThread>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

// ---------------------------------------------------------------------------
// Conversions.

QColor ToQColor(COLORREF C) { return QColor(GetRValue(C), GetGValue(C), GetBValue(C)); }
// The alpha of the QColor is dropped, since a COLORREF carries three colour bytes here.
COLORREF FromQColor(const QColor& C) { return RGB(Byte(C.red()), Byte(C.green()), Byte(C.blue())); }
QRect ToQRect(const TRect& R) { return QRect(R.Left, R.Top, R.Width(), R.Height()); }
// Adds width and height instead of using QRect's right() and bottom(), which name the last pixel
// inside: ten pixels from 0 have right() 9, while Right must be 10.
TRect FromQRect(const QRect& R) { return TRect(R.left(), R.top(), R.left() + R.width(), R.top() + R.height()); }

// The product is formed in 64 bits, so that two large factors do not overflow before the division.
// A zero denominator answers -1.
Integer MulDiv(Integer Number, Integer Numerator, Integer Denominator)
{
  if (Denominator == 0)
    return -1;
  // Rounds half away from zero, as the window system does.
  const Int64 P = Int64(Number) * Numerator;
  const Int64 D = Denominator;
  // Works on magnitudes and puts the sign back afterwards, because integer division cuts towards
  // zero. For -7 * 1 / 2 this is (7 + 1) / 2 = 4, answered as -4.
  const Int64 Q = (std::abs(P) + std::abs(D) / 2) / std::abs(D);
  return Integer(((P < 0) != (D < 0)) ? -Q : Q);
}

// ---------------------------------------------------------------------------
// Fonts.

String SubstituteFontFamily(const String& Name)
{
  struct Subst { const char* From; const char* To; };
  static const Subst Table[] = {
    {"Arial", "Liberation Sans"}, {"Helvetica", "Liberation Sans"},
    {"Tahoma", "Liberation Sans"}, {"MS Sans Serif", "Liberation Sans"},
    {"Microsoft Sans Serif", "Liberation Sans"}, {"Segoe UI", "Liberation Sans"},
    {"Arial Narrow", "Liberation Sans Narrow"}, {"Verdana", "DejaVu Sans"},
    {"Times New Roman", "Liberation Serif"}, {"Times", "Liberation Serif"},
    {"Courier New", "Liberation Mono"}, {"Courier", "Liberation Mono"},
    {"Consolas", "Liberation Mono"}, {"Lucida Console", "Liberation Mono"},
    {"Calibri", "Carlito"}, {"Cambria", "Caladea"}, {"Georgia", "DejaVu Serif"},
    {"Symbol", "DejaVu Sans"}, {"Wingdings", "DejaVu Sans"}, {"Marlett", "DejaVu Sans"},
  };
  // The whole name must match, without regard to case. A name outside the table passes through for
  // Qt to resolve.
  for (const Subst& S : Table)
    if (Name.compare(QLatin1String(S.From), Qt::CaseInsensitive) == 0)
      return QString::fromLatin1(S.To);
  return Name.isEmpty() ? QStringLiteral("Liberation Sans") : Name;
}

// Turns a font record into a QFont sized in pixels. A negative height is the character size itself
// and is used as it stands; a positive one counts the whole cell and is corrected below.
QFont MakeQFont(const TDCFont& F)
{
  QFont Font(SubstituteFontFamily(F.Face));
  Font.setStyleStrategy(F.Quality == Byte(fqNonAntialiased) ? QFont::NoAntialias : QFont::PreferDefault);
  Font.setHintingPreference(F.Unhinted ? QFont::PreferNoHinting : QFont::PreferFullHinting);
  Integer Px = std::abs(F.Height);
  if (Px == 0)
    Px = 16;   // the window system's default height
  Font.setPixelSize(Px);
  if (F.Height > 0) {
    // A positive height is the cell height: ascent plus descent.
    const QFontMetricsF M(Font);
    const double Cell = M.ascent() + M.descent();
    // The trial size Px gave a cell of Cell pixels, and ascent and descent grow about in
    // proportion to the size, so Px * Px / Cell brings the cell close to Px. A height of 20 with a
    // cell of 25 gives size 16.
    if (Cell > 0)
      Font.setPixelSize(std::max(1, int(std::lround(Px * Px / Cell))));
  }
  Font.setWeight(F.Weight >= 600 ? QFont::Bold : F.Weight <= 300 ? QFont::Light : QFont::Normal);
  Font.setItalic(F.Italic);
  Font.setUnderline(F.Underline);
  Font.setStrikeOut(F.StrikeOut);
  // Kerning would make an advance depend on the neighbouring character, while PlainLayout adds up
  // advances one character at a time.
  Font.setKerning(false);
  return Font;
}

// ---------------------------------------------------------------------------
// The device context.

TDeviceContext::TDeviceContext(QPainter* APainter, QSize ASize, QImage* AImage)
    : Painter(APainter), Image(AImage), Size(ASize)
{
  if (Painter) {
    // Shapes are drawn without antialiasing so that their edges fall on whole pixels, while text
    // keeps its smoothing. A context may also have no painter; it then holds state and can still
    // record.
    Painter->setRenderHint(QPainter::Antialiasing, false);
    Painter->setRenderHint(QPainter::TextAntialiasing, true);
  }
}

TDeviceContext::~TDeviceContext() = default;

// Maps logical to device coordinates: the world transform, then window to viewport, then
// mirroring. Qt multiplies row vectors, so the left factor of a product acts first and the order
// of the factors matters.
QTransform TDeviceContext::DeviceTransform() const
{
  QTransform Map;
  if (State.MapMode == MM_ANISOTROPIC || State.MapMode == MM_ISOTROPIC) {
    // A zero window extent falls back to scale 1 instead of dividing by zero. A window extent of
    // 100 on a viewport extent of 200 gives 2, so with both origins at zero logical 30 lands on
    // 60.
    const double SX = State.WindowExt.cx ? double(State.ViewportExt.cx) / State.WindowExt.cx : 1.0;
    double SY = State.WindowExt.cy ? double(State.ViewportExt.cy) / State.WindowExt.cy : 1.0;
    // Isotropic mapping uses the size of the horizontal scale for both axes but keeps the vertical
    // sign, so an axis that points up still does: SX 2 and SY -3 give SY -2.
    if (State.MapMode == MM_ISOTROPIC)
      SY = std::copysign(std::abs(SX), SY);
    // The translation takes the window origin to the viewport origin: for x = WindowOrg.X the
    // terms with SX cancel and ViewportOrg.X remains.
    Map = QTransform(SX, 0, 0, SY, State.ViewportOrg.X - State.WindowOrg.X * SX,
                     State.ViewportOrg.Y - State.WindowOrg.Y * SY);
  } else {
    Map = QTransform::fromTranslate(State.ViewportOrg.X - State.WindowOrg.X,
                                    State.ViewportOrg.Y - State.WindowOrg.Y);
  }
  QTransform T = State.World * Map;
  // Mirrors last, in device pixels: x becomes width - 1 - x, so on a surface 100 pixels wide pixel
  // 0 moves to 99 and back.
  if (State.Layout & LAYOUT_RTL)
    T = T * QTransform(-1, 0, 0, 1, Size.width() - 1, 0);
  return T;
}

// The clip in device pixels, cut to the surface. Callers get a bounded region even when no clip is
// set.
QRegion TDeviceContext::DeviceClip() const
{
  const QRegion Surface(0, 0, Size.width(), Size.height());
  return State.Clip ? (*State.Clip & Surface) : Surface;
}

// Pushes the clip and the mapping from State to the painter. Code that changes the clip, the
// mapping, the world transform or the layout has to call it afterwards, or the painter goes on
// drawing with the old ones.
void TDeviceContext::ApplyState()
{
  if (!Painter)
    return;
  const QTransform T = DeviceTransform();
  // The clip is kept in device pixels, but QPainter reads a clip region in its current
  // coordinates. So the transform must be the identity while the region is set, and the real one
  // comes last.
  Painter->setWorldTransform(QTransform());
  if (State.Clip)
    Painter->setClipRegion(*State.Clip);
  else
    Painter->setClipping(false);
  Painter->setWorldTransform(T);
}

// Resolving a font and its metrics costs more than measuring most texts, and
// a paint switches among a few fonts: those stay resolved, per thread.
static std::shared_ptr<const TDCFontEntry> ResolveFont(const TDCFont& F)
{
  constexpr std::size_t Kept = 16;
  // Entries are shared pointers: one that drops off this list lives on while a device context or a
  // TTextMeasure still holds it.
  thread_local std::vector<std::pair<TDCFont, std::shared_ptr<const TDCFontEntry>>> Recent;
  auto It = std::find_if(Recent.begin(), Recent.end(), [&](const auto& E) { return E.first == F; });
  if (It != Recent.end()) {
    std::rotate(Recent.begin(), It, It + 1);   // most recent first
    return Recent.front().second;
  }
  auto Entry = std::make_shared<const TDCFontEntry>(MakeQFont(F));
  // The last entry is the least recently used one, since a hit moves to the front.
  if (Recent.size() == Kept)
    Recent.pop_back();
  Recent.emplace(Recent.begin(), F, Entry);
  return Entry;
}

TDCFontEntry::TTextRecord& TDCFontEntry::Record(const QString& Text) const
{
  // Enough for every cell of a large screen; past it all are forgotten and
  // measured anew.
  constexpr qsizetype Kept = 8192;
  // The reference handed out is good until the table next changes. Callers hold FTextLock and are
  // done with it before another text is looked up.
  if (const auto It = FTexts.find(Text); It != FTexts.end())
    return *It;
  if (FTexts.size() >= Kept) {
    FTexts.clear();
    FTexts.reserve(Kept);   // filled again to the same size
  }
  return *FTexts.insert(Text, TTextRecord());
}

// Answers a text's width from the character table when the font qualifies, otherwise from the
// text's record, which is measured on the first request. The lock is needed although the method is
// const, because asking fills these caches.
double TDCFontEntry::Advance(const QString& Text) const
{
  const std::lock_guard<std::mutex> Lock(FTextLock);
  if (double W = 0; PlainDue() && PlainLayout(Text, W, nullptr, nullptr))
    return W;
  TTextRecord& R = Record(Text);
  // A negative advance marks a text that is not measured yet; zero is a valid width.
  if (R.Advance < 0)
    R.Advance = Metrics.horizontalAdvance(Text);
  return R.Advance;
}

// Characters that the shaper takes as they are when their glyphs have no
// lookups: left-to-right letters, digits, punctuation and the two plain
// spaces of the Latin and Cyrillic alphabets and of common use. Marks, format
// and control characters, the other spaces (which the shaper may widen or
// replace) and the fraction slash (which turns fraction forms on) are shaped.
static bool PlainChar(QChar C)
{
  if (C.unicode() < 0x20 || C.unicode() == 0x2044)
    return false;
  const QChar::Script Script = C.script();
  if (Script != QChar::Script_Common && Script != QChar::Script_Latin && Script != QChar::Script_Cyrillic)
    return false;
  switch (C.category()) {
  case QChar::Mark_NonSpacing:
  case QChar::Mark_SpacingCombining:
  case QChar::Mark_Enclosing:
  case QChar::Separator_Line:
  case QChar::Separator_Paragraph:
  case QChar::Other_Control:
  case QChar::Other_Format:
  case QChar::Other_Surrogate:
  case QChar::Other_PrivateUse:
  case QChar::Other_NotAssigned:
    return false;
  case QChar::Separator_Space:
    return C.unicode() == 0x20 || C.unicode() == 0xA0;
  default:
    break;
  }
  // Right-to-left letters, Arabic digits and the embedding controls fall to the default, because
  // their order on the line is for the shaper to work out.
  switch (C.direction()) {
  case QChar::DirL:
  case QChar::DirEN:
  case QChar::DirES:
  case QChar::DirET:
  case QChar::DirCS:
  case QChar::DirON:
  case QChar::DirWS:
    return true;
  default:
    return false;
  }
}

// The characters kept in a font's table: the Latin and Cyrillic blocks and
// the punctuation, currency and letter-like signs of common use (dashes,
// quotes, the ruble sign, the number sign).
constexpr int CharSlots = 0x530 + 0x150;
// Maps a character to a dense table index, or -1 when it has no place there. U+20AC gives 0x530 +
// 0xAC = 0x5DC, below the 0x680 slots.
static int CharSlot(char16_t C)
{
  if (C < 0x530)
    return C;
  if (C >= 0x2000 && C < 0x2150)
    return 0x530 + (C - 0x2000);
  return -1;
}

// A font is laid out without shaping only when nothing beyond its lookups
// changes the glyphs or their places (decorations, spacing, case, stretch),
// its tables can be read, and one face draws every script of those
// characters (Qt picks a face per script).
bool TDCFontEntry::PlainFont() const
{
  // Zero means undecided, 1 plain and -1 not plain. The -1 is stored before the checks, so an
  // early return leaves a final answer and the costly part runs once.
  if (FPlainFont == 0) {
    FPlainFont = -1;
    const bool Decorated = Font.underline() || Font.strikeOut() || Font.overline();
    // A percentage of 0 is how an untouched font says "none".
    const qreal Letter = Font.letterSpacing();
    const bool Spaced = (Letter != 0 && !(Font.letterSpacingType() == QFont::PercentageSpacing && Letter == 100)) ||
                        Font.wordSpacing() != 0;
    const bool Stretched = Font.stretch() != 0 && Font.stretch() != 100;
    if (Decorated || Spaced || Stretched || Font.capitalization() != QFont::MixedCase)
      return false;
    FRaw = QRawFont::fromFont(Font);
    // The result tells for each glyph whether a lookup acts on it. Without it nothing can be ruled
    // out, and the font stays with the shaper.
    FActsOn = GlyphsLookupsActOn(FRaw, Font.kerning());
    if (!FActsOn)
      return false;
    // Latin, Cyrillic, digits and punctuation in one probe: a single glyph run in the same raw
    // font shows that no fallback face steps in for any of them.
    QTextLayout Probe(QStringLiteral(u"Az \u042F\u044F 09,."), Font);
    Probe.beginLayout();
    Probe.createLine();
    Probe.endLayout();
    const QList<QGlyphRun> Runs = Probe.glyphRuns();
    if (Runs.size() == 1 && Runs.front().rawFont() == FRaw) {
      FChars.resize(CharSlots);
      // The thread is remembered because PlainLayout refuses to use the raw font on another one.
      FPlainThread = QThread::currentThread();
      FPlainFont = 1;
    }
  }
  return FPlainFont > 0;
}

// Lays a text out as one glyph per character, left to right, from the font's table. False means
// that the text needs the shaper; Width is then not set and the lists may hold a partial result to
// be ignored. The caller holds FTextLock, and Positions must be given whenever Glyphs is.
bool TDCFontEntry::PlainLayout(const QString& Text, double& Width, std::vector<quint32>* Glyphs,
                               std::vector<QPointF>* Positions) const
{
  // The face and its engine belong to the thread that resolved them.
  if (Text.isEmpty() || !PlainFont() || QThread::currentThread() != FPlainThread)
    return false;
  if (Glyphs) {
    Glyphs->clear();
    Positions->clear();
  }
  double X = 0;
  for (const QChar C : Text) {
    const int Slot = CharSlot(C.unicode());
    if (Slot < 0)
      return false;
    TCharGlyph& G = FChars[std::size_t(Slot)];
    // Zero marks a slot not yet decided. It becomes -1 before the tests, so a character that fails
    // one of them is not tested again.
    if (G.Plain == 0) {
      G.Plain = -1;
      quint32 Index = 0;
      int Count = 1;
      // The character must give exactly one real glyph, index 0 being the font's missing-glyph
      // shape, and no lookup may act on it.
      if (PlainChar(C) && FRaw.glyphIndexesForChars(&C, 1, &Index, &Count) && Count == 1 && Index != 0 &&
          Index < FActsOn->size() && !(*FActsOn)[Index]) {
        G.Glyph = Index;
        G.Advance = Metrics.horizontalAdvance(QString(C));   // as the shaper places it alone
        G.Plain = 1;
      }
    }
    if (G.Plain < 0)
      return false;
    if (Glyphs) {
      Glyphs->push_back(G.Glyph);
      Positions->push_back(QPointF(X, 0));
    }
    // The sums stay unrounded here; TTextMeasure rounds the total once, so errors do not pile up
    // over a long text.
    X += G.Advance;
  }
  Width = X;
  return true;
}

bool TDCFontEntry::PlainGlyphs(const QString& Text, double& Width, std::vector<quint32>* Glyphs,
                               std::vector<QPointF>* Positions) const
{
  const std::lock_guard<std::mutex> Lock(FTextLock);
  return PlainLayout(Text, Width, Glyphs, Positions);
}

// The table costs a raw font and a probe layout, so a font earns it after 32 different texts have
// been recorded. Once the font has been decided on, the answer no longer depends on the records,
// which may be cleared.
bool TDCFontEntry::PlainDue() const
{
  constexpr qsizetype ShapedFirst = 32;
  return FPlainFont != 0 || FTexts.size() >= ShapedFirst;
}

// Declines until the font has earned its table, and the caller then falls back to shaping.
// PlainGlyphs, by contrast, may set off the font check at its first use.
bool TDCFontEntry::PlainGlyphsWhenDue(const QString& Text, double& Width, std::vector<quint32>* Glyphs,
                                      std::vector<QPointF>* Positions) const
{
  const std::lock_guard<std::mutex> Lock(FTextLock);
  return PlainDue() && PlainLayout(Text, Width, Glyphs, Positions);
}

// Keeps the last resolved font beside its key, so that repeated calls with one font skip the
// search in ResolveFont. DesignMetrics goes into the key because hinting can change the advances.
const std::shared_ptr<const TDCFontEntry>& TDeviceContext::FontEntry() const
{
  TDCFont Key = State.Font;
  Key.Unhinted = DesignMetrics;
  if (!FFontEntry || !(FFontKey == Key)) {
    FFontEntry = ResolveFont(Key);
    FFontKey = Key;
  }
  return FFontEntry;
}

static Qt::PenStyle QtPenStyle(TPenStyle S)
{
  switch (S) {
  case psDash: return Qt::DashLine;
  case psDot: case psAlternate: return Qt::DotLine;
  case psDashDot: return Qt::DashDotLine;
  case psDashDotDot: return Qt::DashDotDotLine;
  case psClear: return Qt::NoPen;
  default: return Qt::SolidLine;
  }
}

QPen TDeviceContext::Pen() const
{
  const TDCPen& P = State.Pen;
  QPen Pen(ToQColor(P.Color));
  Pen.setStyle(QtPenStyle(P.Style));
  const QTransform T = DeviceTransform();
  // The root of the determinant is the mean scale of the two axes: a mapping of 2 by 2 has
  // determinant 4 and scale 2. It decides whether a width of 1 still means one device pixel.
  const double Scale = std::sqrt(std::abs(T.determinant()));
  if (P.Width == 0 || (P.Width == 1 && std::abs(Scale - 1.0) < 0.01)) {
    Pen.setWidth(0);   // one device pixel
    // A flat cap leaves out the last pixel of a line, as the window system does.
    Pen.setCapStyle(Qt::FlatCap);
  } else {
    // A width in logical units scales with the mapping (a page played larger).
    Pen.setWidthF(std::max(1.0, double(P.Width)));
    // Not cosmetic, so the painter's transform scales the width: 3 units at scale 2 come out 6
    // device pixels wide.
    Pen.setCosmetic(false);
    Pen.setCapStyle(P.Width == 1 ? Qt::FlatCap : Qt::RoundCap);
    Pen.setJoinStyle(Qt::RoundJoin);
  }
  return Pen;
}

// A pattern image takes precedence over style and colour. bsClear becomes NoBrush, which leaves
// the inside of a shape untouched.
QBrush TDeviceContext::Brush() const
{
  const TDCBrush& B = State.Brush;
  if (!B.Pattern.isNull())
    return QBrush(B.Pattern);
  Qt::BrushStyle S = Qt::SolidPattern;
  switch (B.Style) {
  case bsClear: S = Qt::NoBrush; break;
  case bsHorizontal: S = Qt::HorPattern; break;
  case bsVertical: S = Qt::VerPattern; break;
  case bsFDiagonal: S = Qt::FDiagPattern; break;
  case bsBDiagonal: S = Qt::BDiagPattern; break;
  case bsCross: S = Qt::CrossPattern; break;
  case bsDiagCross: S = Qt::DiagCrossPattern; break;
  default: break;
  }
  return QBrush(ToQColor(B.Color), S);
}

static QPainter::CompositionMode CompositionFor(TPenMode Mode)
{
  switch (Mode) {
  case pmXor: case pmNotXor: return QPainter::RasterOp_SourceXorDestination;
  case pmNot: return QPainter::RasterOp_NotDestination;
  case pmMask: return QPainter::RasterOp_SourceAndDestination;
  case pmMerge: return QPainter::RasterOp_SourceOrDestination;
  case pmNotCopy: return QPainter::RasterOp_NotSource;
  default: return QPainter::CompositionMode_SourceOver;
  }
}

// Sets pen and brush on the painter for one shape.
static void PreparePainter(TDeviceContext& DC, bool WithBrush)
{
  QPainter* P = DC.Painter;
  P->setPen(DC.Pen());
  P->setBrush(WithBrush ? DC.Brush() : QBrush(Qt::NoBrush));
  // The background fills the gaps of a hatched brush, so its mode and colour are set for the
  // styles other than solid and skipped for pattern images.
  if (DC.State.Brush.Style != bsSolid && DC.State.Brush.Pattern.isNull()) {
    P->setBackgroundMode(DC.State.BkMode == OPAQUE ? Qt::OpaqueMode : Qt::TransparentMode);
    P->setBackground(ToQColor(DC.State.BkColor));
  }
  // Set for every shape, because SetPixel, FillSolid and StretchBlt leave the painter in
  // SourceOver.
  P->setCompositionMode(CompositionFor(DC.State.Pen.Mode));
}

// Guards painting, not state: callers update State and the recorder first and test this
// afterwards, so a context without an active painter still records.
static bool Drawable(HDC DC) { return DC && DC->Painter && DC->Painter->isActive(); }

// ---------------------------------------------------------------------------
// Text measuring.

namespace {

// The selected font's metrics in the window system's whole pixels.
struct TTextMeasure {
  explicit TTextMeasure(const TDeviceContext& DC)
      : Entry(DC.FontEntry()), Font(Entry->Font), Metrics(Entry->Metrics)
  {
  }
  // Must stay the first member: members are initialised in the order of declaration, and the two
  // references below bind into *Entry.
  std::shared_ptr<const TDCFontEntry> Entry;   // keeps Font and Metrics alive
  const QFont& Font;
  const QFontMetricsF& Metrics;
  Integer Width(const String& S) const { return Extent(Entry->Advance(S)); }
  // A run wider than any surface (a huge font, a long text) is cut to the
  // coordinate range, so that positions computed from it cannot overflow.
  static Integer Extent(double W) { return Integer(std::clamp(std::round(W), 0.0, double(MaxCoord))); }
  // Ascent and descent are rounded up one by one, so Height may exceed the rounded sum: 11.2 and
  // 2.3 give 12 + 3 = 15.
  Integer Ascent() const { return Integer(std::ceil(Metrics.ascent())); }
  Integer Descent() const { return Integer(std::ceil(Metrics.descent())); }
  Integer Height() const { return Ascent() + Descent(); }
  Integer AveCharWidth() const { return Integer(std::lround(Metrics.averageCharWidth())); }
};

} // namespace

// Sizes come from the resolved font, which may be a substitute, while weight, style and charset
// are read back from the font record that was selected.
bool GetTextMetrics(HDC DC, TEXTMETRIC& TM)
{
  if (!DC)
    return false;
  const TTextMeasure M(*DC);
  TM = TEXTMETRIC();
  TM.tmAscent = M.Ascent();
  TM.tmDescent = M.Descent();
  TM.tmHeight = M.Height();
  // The part of the cell beyond the character size: a cell of 15 pixels with a font of 12 has 3
  // pixels of internal leading.
  TM.tmInternalLeading = std::max(0, TM.tmHeight - M.Font.pixelSize());
  TM.tmExternalLeading = std::max(0, Integer(std::lround(M.Metrics.leading())));
  TM.tmAveCharWidth = M.AveCharWidth();
  TM.tmMaxCharWidth = Integer(std::lround(M.Metrics.maxWidth()));
  TM.tmWeight = DC->State.Font.Weight;
  TM.tmItalic = DC->State.Font.Italic;
  TM.tmUnderlined = DC->State.Font.Underline;
  TM.tmStruckOut = DC->State.Font.StrikeOut;
  TM.tmCharSet = DC->State.Font.Charset;
  TM.tmPitchAndFamily = QFontInfo(M.Font).fixedPitch() ? 0 : 1;   // TMPF_FIXED_PITCH clear = fixed
  return true;
}

// Measures the first Count characters, or all of them when Count is negative or too large. On
// request it also tells how many fit MaxExtent and where each one ends; Dx receives cumulative
// widths, not single advances as ExtTextOut takes them.
bool GetTextExtentExPoint(HDC DC, const String& Text, Integer Count, Integer MaxExtent, Integer* Fit,
                          std::vector<Integer>* Dx, TSize& Size)
{
  if (!DC)
    return false;
  const String S = (Count < 0 || Count > Text.size()) ? Text : Text.left(Count);
  const TTextMeasure M(*DC);
  Size = TSize(S.isEmpty() ? 0 : M.Width(S), M.Height());
  if (!Fit && !Dx)
    return true;   // only the extent: no layout needed
  // Each character's position takes a laid-out line.
  QTextLayout Layout(S, M.Font);
  Layout.setCacheEnabled(true);
  QTextOption Opt;
  Opt.setWrapMode(QTextOption::NoWrap);
  Layout.setTextOption(Opt);
  Layout.beginLayout();
  QTextLine Line = Layout.createLine();
  if (Line.isValid())
    Line.setLineWidth(1e9);
  Layout.endLayout();
  if (Dx)
    Dx->assign(std::size_t(S.size()), 0);
  Integer Fitted = 0;
  for (Integer I = 0; I < S.size(); ++I) {
    const Integer W = Line.isValid() ? TTextMeasure::Extent(Line.cursorToX(I + 1)) : 0;
    if (Dx)
      (*Dx)[std::size_t(I)] = W;
    // With ends at 6, 12 and 18 and a MaxExtent of 13 the first two pass, and Fit becomes 2.
    if (W <= MaxExtent)
      Fitted = I + 1;
  }
  if (Fit)
    *Fit = Fitted;
  return true;
}

bool GetTextExtentPoint32(HDC DC, const String& Text, Integer Count, TSize& Size)
{
  return GetTextExtentExPoint(DC, Text, Count, 0, nullptr, nullptr, Size);
}

// Answers the old value so that the caller can put it back. Without a context the answer is
// 0xFFFFFFFF, where SetBkMode answers 0.
UINT SetTextAlign(HDC DC, UINT Align)
{
  if (!DC)
    return 0xFFFFFFFF;
  const UINT Old = DC->State.TextAlign;
  DC->State.TextAlign = Align;
  if (DC->Recorder)
    DC->Recorder->TextAlign(Align);
  return Old;
}
UINT GetTextAlign(HDC DC) { return DC ? DC->State.TextAlign : 0; }

Integer SetBkMode(HDC DC, Integer Mode)
{
  if (!DC)
    return 0;
  const Integer Old = DC->State.BkMode;
  DC->State.BkMode = Mode;
  if (DC->Recorder)
    DC->Recorder->BkMode(Mode);
  return Old;
}
Integer GetBkMode(HDC DC) { return DC ? DC->State.BkMode : 0; }

COLORREF SetBkColor(HDC DC, COLORREF Color)
{
  if (!DC)
    return 0xFFFFFFFF;
  const COLORREF Old = DC->State.BkColor;
  // Cut to the three colour bytes, so nothing in the top byte reaches the state or the record.
  DC->State.BkColor = Color & 0xFFFFFF;
  if (DC->Recorder)
    DC->Recorder->BkColor(Color & 0xFFFFFF);
  return Old;
}
COLORREF GetBkColor(HDC DC) { return DC ? DC->State.BkColor : 0; }

COLORREF SetTextColor(HDC DC, COLORREF Color)
{
  if (!DC)
    return 0xFFFFFFFF;
  const COLORREF Old = DC->State.TextColor;
  DC->State.TextColor = Color & 0xFFFFFF;
  if (DC->Recorder)
    DC->Recorder->TextColor(Color & 0xFFFFFF);
  return Old;
}
COLORREF GetTextColor(HDC DC) { return DC ? DC->State.TextColor : 0; }

// ---------------------------------------------------------------------------
// Text output.

// Single-line left-to-right text is drawn at its baseline: Qt then shapes it
// once instead of laying it out as a paragraph, which costs a grid paint
// about a third of its time. Its width is not needed to draw it.
static bool PlainRun(const QPainter* P, const String& Text, bool RightToLeft)
{
  // Anything that fails here goes through Qt's paragraph layout, which needs a box and so a width.
  // TextOutRun asks the same question to find out whether it has to measure.
  return !RightToLeft && P->layoutDirection() != Qt::RightToLeft && !TextDrawnAsParagraph(Text);
}

// One such character is enough: a control character such as a tab or a line break, the first half
// of a surrogate pair, or a right-to-left letter.
bool TextDrawnAsParagraph(const String& Text)
{
  return std::any_of(Text.begin(), Text.end(), [](QChar C) {
    return C.unicode() < 0x20 || C.isHighSurrogate() || C.direction() == QChar::DirR || C.direction() == QChar::DirAL;
  });
}

// Shaping a text costs most of drawing it, and a grid draws the same texts
// paint after paint: the glyphs of recent plain runs are kept per font, with
// the baseline they were laid out on. A text is kept from its second drawing
// on: texts drawn once (paging through rows) cost no more than before.
bool TDCFontEntry::ShapedRun(const QString& Text, QList<QGlyphRun>& Runs, qreal& Ascent) const
{
  const std::lock_guard<std::mutex> Lock(FTextLock);
  TTextRecord& R = Record(Text);
  if (!R.Shaped) {
    // The first drawing is just noted, and false tells the caller to draw the text itself. The
    // second one shapes the text and keeps the runs; later ones copy them.
    if (!R.Drawn) {
      R.Drawn = true;
      return false;
    }
    R.Shaped = true;
    QTextLayout Layout(Text, Font);
    QTextOption Option;
    Option.setWrapMode(QTextOption::NoWrap);
    Layout.setTextOption(Option);
    Layout.beginLayout();
    QTextLine Line = Layout.createLine();
    Layout.endLayout();
    R.Runs = Layout.glyphRuns();
    R.Ascent = Line.isValid() ? Line.ascent() : 0;
  }
  // Handed out as copies, because the record may be cleared once the lock is released. Qt's lists
  // share their data, so the copy is cheap.
  Runs = R.Runs;
  Ascent = R.Ascent;
  return true;
}

// Setting a font on a painter resolves it anew, which costs as much as
// shaping a short text: the font stays on the painter from one run to the
// next, outside the runs' saved states, and is set only when it differs.
static void SelectPainterFont(QPainter* P, const QFont& Font)
{
  if (!(P->font() == Font))
    P->setFont(Font);
}

// Draws one run of text with its top-left corner at (X, Y) in logical
// coordinates, with the context's colours and background mode.
// Width is the run's advance, as measured by the caller (the sum of Dx when
// given). CallerSaved: the caller restores the painter's state after the run,
// so an unrotated run need not save it again (a save costs as much as a
// cell's fill).
static void PaintTextRun(HDC DC, const TTextMeasure& M, Integer X, Integer Y, const String& Text, Integer Width,
                         bool RightToLeft, const Integer* Dx = nullptr, bool FillBack = true,
                         bool CallerSaved = false)
{
  QPainter* P = DC->Painter;
  // A rotated run changes the painter's transform, so it saves the state even when the caller
  // restores later.
  const bool Save = !CallerSaved || DC->State.Font.Escapement != 0;
  if (Save)
    P->save();
  ScopeExit Restore([&] {
    if (Save)
      P->restore();
  });
  if (DC->State.Font.Escapement != 0) {
    P->translate(X, Y);
    // Escapement counts tenths of a degree counter-clockwise, while QPainter turns clockwise in
    // degrees: 900 becomes -90. The two translations around it make (X, Y) the pivot.
    P->rotate(-double(DC->State.Font.Escapement) / 10.0);
    P->translate(-X, -Y);
  }
  if (FillBack && DC->State.BkMode == OPAQUE && !Text.isEmpty())
    P->fillRect(QRect(X, Y, Width, M.Height()), ToQColor(DC->State.BkColor));
  SelectPainterFont(P, M.Font);
  P->setPen(ToQColor(DC->State.TextColor));
  P->setCompositionMode(QPainter::CompositionMode_SourceOver);
  // Qt keeps the glyphs it draws in a cache image; a glyph it has no outline
  // for (drawn as a box) goes there at any size, which for text thousands of
  // pixels high costs seconds and gigabytes. Text that large (Qt itself draws
  // it as outlines from 64 pixels on) is filled as outlines.
  constexpr double LargeTextPixels = 256;
  // What counts is the size on the device: a font of 100 pixels under a scale of 3 gives 300 and
  // is filled as a path.
  if (M.Font.pixelSize() * std::sqrt(std::abs(P->worldTransform().determinant())) > LargeTextPixels) {
    QPainterPath Path;
    if (Dx) {
      Integer CX = X;
      for (Integer I = 0; I < Text.size(); ++I) {
        Path.addText(QPointF(CX, Y + M.Metrics.ascent()), M.Font, Text.mid(I, 1));
        CX += Dx[I];
      }
    } else {
      Path.addText(QPointF(X, Y + M.Metrics.ascent()), M.Font, Text);
    }
    // The hint is switched on for smooth outlines and put back, because the context draws its
    // shapes without it.
    const bool Antialiased = P->testRenderHint(QPainter::Antialiasing);
    P->setRenderHint(QPainter::Antialiasing, true);
    P->fillPath(Path, ToQColor(DC->State.TextColor));
    P->setRenderHint(QPainter::Antialiasing, Antialiased);
    return;
  }
  // Each character is placed by itself, and the caller's spacing replaces the font's advances. Dx
  // must hold one entry for each character of Text.
  if (Dx) {
    Integer CX = X;
    for (Integer I = 0; I < Text.size(); ++I) {
      P->drawText(QPointF(CX, Y + M.Metrics.ascent()), Text.mid(I, 1));
      CX += Dx[I];
    }
  } else if (PlainRun(P, Text, RightToLeft)) {
    // Other engines (printers, PDF) keep the characters with the glyphs.
    const bool Raster = P->paintEngine() && P->paintEngine()->type() == QPaintEngine::Raster;
    QList<QGlyphRun> Runs;
    qreal Ascent = 0;
    // Kept per thread so that their capacity is reused from one run to the next.
    thread_local std::vector<quint32> Glyphs;
    thread_local std::vector<QPointF> Positions;
    double PlainWidth = 0;
    // Three ways in order of cost: glyphs from the character table, runs kept from an earlier
    // shaping, and drawText. The first is tried when the transform is at most a translation and
    // the font has earned its table.
    if (Raster && P->combinedTransform().type() <= QTransform::TxTranslate &&
        M.Entry->PlainGlyphsWhenDue(Text, PlainWidth, &Glyphs, &Positions)) {
      QGlyphRun Run;
      Run.setRawFont(M.Entry->RawFont());
      Run.setRawData(Glyphs.data(), Positions.data(), int(Glyphs.size()));
      P->drawGlyphRun(QPointF(X, Y + M.Metrics.ascent()), Run);
    } else if (Raster && !Text.isEmpty() && M.Entry->ShapedRun(Text, Runs, Ascent)) {
      // The kept runs have their baseline at the layout's own ascent. Taking that off puts it at Y
      // plus the font's ascent, where the other two branches draw.
      const QPointF Origin(X, Y + M.Metrics.ascent() - Ascent);
      for (const QGlyphRun& Run : Runs)
        P->drawGlyphRun(Origin, Run);
    } else {
      P->drawText(QPointF(X, Y + M.Metrics.ascent()), Text);
    }
  } else {
    const int Flags = Qt::TextSingleLine | Qt::TextDontClip | Qt::AlignLeft | Qt::AlignTop |
                      (RightToLeft ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight);
    // The box is at least three pixels wide even for a width of zero, and TextDontClip lets glyphs
    // reach beyond it.
    P->drawText(QRectF(X, Y, std::max(Width, 1) + 2, M.Height() + 2), Flags, Text);
  }
}

// WantWidth: the caller wants the run's width back; otherwise the text is
// measured only where its placement or background needs the width.
static Integer TextOutRun(HDC DC, Integer X, Integer Y, UINT Options, const TRect* R, const String& Text,
                          const Integer* Dx, bool WantWidth)
{
  if (!DC)
    return -1;
  if (DC->Recorder) {
    // The record gets the coordinates as the caller passed them, before alignment is applied,
    // since SetTextAlign has recorded the alignment on its own. SyncObjects goes first, here and
    // in the shape functions, so that the selected objects precede the output that uses them.
    DC->Recorder->SyncObjects(*DC);
    DC->Recorder->ExtTextOut(X, Y, Options, R, Text, Dx);
  }
  const TTextMeasure M(*DC);
  const UINT Align = DC->State.TextAlign;
  const bool UpdateCP = Align & TA_UPDATECP;
  const bool Rtl = (Options & ETO_RTLREADING) || (Align & TA_RTLREADING);
  // A clipped run over its rectangle filled with the same colour needs no
  // background of its own.
  const bool FillBack = !(R && (Options & ETO_OPAQUE) && (Options & ETO_CLIPPED));
  Integer W = 0;
  // With Dx the spacing alone decides the width. Otherwise measuring is skipped where nothing
  // depends on it, so W can be 0 for text that does get drawn; callers that want the real width
  // pass WantWidth.
  if (Dx) {
    for (Integer I = 0; I < Text.size(); ++I)
      W += Dx[I];
  } else if (WantWidth || UpdateCP || (Align & (TA_CENTER | TA_RIGHT)) || (FillBack && DC->State.BkMode == OPAQUE) ||
             !Drawable(DC) || !PlainRun(DC->Painter, Text, Rtl)) {
    W = M.Width(Text);
  }
  // With TA_UPDATECP the text starts at the current position, and the caller's X and Y are
  // ignored.
  if (UpdateCP) {
    X = DC->State.CurPos.X;
    Y = DC->State.CurPos.Y;
  }
  Integer Left = X;
  // TA_CENTER contains the TA_RIGHT bit, and TA_BASELINE the TA_BOTTOM bit, so the wider masks are
  // compared whole and tested first. Centred at X = 100 with W = 31, Left is 100 - 15 = 85.
  if ((Align & TA_CENTER) == TA_CENTER)
    Left = X - W / 2;
  else if (Align & TA_RIGHT)
    Left = X - W;
  Integer Top = Y;
  if ((Align & TA_BASELINE) == TA_BASELINE)
    Top = Y - M.Ascent();
  else if (Align & TA_BOTTOM)
    Top = Y - M.Height();
  // Runs written one after another stay within the coordinate range.
  if (UpdateCP && !(Align & TA_RIGHT))
    DC->State.CurPos.X = std::clamp(Left + W, -MaxCoord, MaxCoord);
  else if (UpdateCP && (Align & TA_CENTER) != TA_CENTER)
    DC->State.CurPos.X = Left;
  // The current position has moved by now, so it advances without a painter too: to the end of a
  // left-aligned run and to the start of a right-aligned one. Centred text leaves it where it was.
  if (!Drawable(DC))
    return W;
  QPainter* P = DC->Painter;
  // Set before the save, so that the font outlasts the restore and the next run with it need not
  // set it again.
  SelectPainterFont(P, M.Font);
  P->save();
  if (R && (Options & ETO_OPAQUE))
    P->fillRect(ToQRect(*R), ToQColor(DC->State.BkColor));
  if (R && (Options & ETO_CLIPPED))
    P->setClipRect(ToQRect(*R), Qt::IntersectClip);
  PaintTextRun(DC, M, Left, Top, Text, W, Rtl, Dx, FillBack, true);
  P->restore();
  return W;
}

bool ExtTextOut(HDC DC, Integer X, Integer Y, UINT Options, const TRect* R, const String& Text,
                const Integer* Dx)
{
  return TextOutRun(DC, X, Y, Options, R, Text, Dx, false) >= 0;
}

Integer ExtTextOutWidth(HDC DC, Integer X, Integer Y, UINT Options, const TRect* R, const String& Text,
                        const Integer* Dx)
{
  return TextOutRun(DC, X, Y, Options, R, Text, Dx, true);
}

bool TextOut(HDC DC, Integer X, Integer Y, const String& Text)
{
  return ExtTextOut(DC, X, Y, 0, nullptr, Text, nullptr);
}

namespace {

// One laid-out line of DrawText.
struct TTextLine {
  String Text;
  Integer Width = 0;
  Integer PrefixPos = -1;   // the character to underline (a prefix "&x")
};

// Removes prefix ampersands; answers the position of the underlined character.
String StripPrefix(const String& S, Integer& Underlined)
{
  String Out;
  Out.reserve(S.size());
  Underlined = -1;
  for (Integer I = 0; I < S.size(); ++I) {
    // "&File" becomes "File" with position 0, and "A&&B" becomes "A&B" with none. Of several
    // prefixes the last one counts, and a single ampersand at the very end stays in the text.
    if (S[I] == QLatin1Char('&') && I + 1 < S.size()) {
      ++I;
      if (S[I] != QLatin1Char('&'))
        Underlined = Integer(Out.size());
    }
    Out += S[I];
  }
  return Out;
}

// A run of text and its width (below zero while not measured).
struct TMeasuredRun {
  String Text;
  Integer Width = -1;
};

class TDrawTextLayout {
public:
  // A tab stop is TabLength average characters wide, 8 when none is given. It is at least one
  // pixel, because Width and Draw divide by it.
  TDrawTextLayout(const TTextMeasure& M, UINT Format, Integer TabLength)
      : FM(M), FFormat(Format), FTabWidth(std::max(1, (TabLength > 0 ? TabLength : 8) * M.AveCharWidth()))
  {
  }

  // Width of a text; tabs advance to the next stop when they are expanded.
  Integer Width(const String& S) const
  {
    if (!(FFormat & DT_EXPANDTABS) || !S.contains(QLatin1Char('\t')))
      return FM.Width(S);
    Integer X = 0;
    const QStringList Parts = S.split(QLatin1Char('\t'));
    for (qsizetype I = 0; I < Parts.size(); ++I) {
      // Each tab moves on to the next multiple of the stop. With stops of 48, a part that ends at
      // 50 continues at 96, and one that ends exactly at 48 does so too.
      X += FM.Width(Parts[I]);
      if (I + 1 < Parts.size())
        X = (X / FTabWidth + 1) * FTabWidth;
    }
    return X;
  }

  // Width is what Width(S) answered; the caller saved the painter's state.
  void Draw(HDC DC, Integer X, Integer Y, const String& S, Integer Width, bool Rtl) const
  {
    if (!(FFormat & DT_EXPANDTABS) || !S.contains(QLatin1Char('\t'))) {
      PaintTextRun(DC, FM, X, Y, S, Width, Rtl, nullptr, true, true);
      return;
    }
    // Follows the same steps as Width, so the drawn parts end where the measured text does. A
    // change to the tab rule has to be made in both.
    Integer CX = 0;
    const QStringList Parts = S.split(QLatin1Char('\t'));
    for (qsizetype I = 0; I < Parts.size(); ++I) {
      const Integer PartWidth = FM.Width(Parts[I]);
      PaintTextRun(DC, FM, X + CX, Y, Parts[I], PartWidth, Rtl, nullptr, true, true);
      CX += PartWidth;
      if (I + 1 < Parts.size())
        CX = (CX / FTabWidth + 1) * FTabWidth;
    }
  }

  // The text with an ellipsis at its end, cut to fit MaxWidth. RunWidth is
  // the text's width when known (below zero when not), and receives the
  // result's.
  String Ellipsize(const String& S, Integer MaxWidth, bool AtWord, Integer& RunWidth) const
  {
    static const String Dots = QStringLiteral("...");
    if (RunWidth < 0)
      RunWidth = Width(S);
    if (RunWidth <= MaxWidth)
      return S;
    Integer Lo = 0, Hi = Integer(S.size());
    // A binary search that relies on widths growing with length. Mid is rounded up: with Hi = Lo +
    // 1 a Mid rounded down would equal Lo, and the loop would never end. When not even one
    // character fits, Lo stays 0 and the dots stand alone.
    while (Lo < Hi) {   // the longest prefix that fits with the dots
      const Integer Mid = (Lo + Hi + 1) / 2;
      if (Width(S.left(Mid) + Dots) <= MaxWidth)
        Lo = Mid;
      else
        Hi = Mid - 1;
    }
    Integer Cut = Lo;
    // Goes back to the last blank within the part that fits. Without one, or with one at the very
    // start, the word is cut in the middle.
    if (AtWord) {
      const Integer Space = Integer(S.left(Cut).lastIndexOf(QLatin1Char(' ')));
      if (Space > 0)
        Cut = Space;
    }
    const String Result = S.left(Cut) + Dots;
    RunWidth = Width(Result);
    return Result;
  }

  // Breaks one paragraph at blanks so that each line fits MaxWidth; a word
  // wider than the line runs on by itself. Each line comes with its width
  // where the breaking measured it (below zero where not).
  void Wrap(const String& Para, Integer MaxWidth, std::vector<TMeasuredRun>& Lines) const
  {
    // An empty paragraph still yields one line, so blank lines keep their height.
    if (Para.isEmpty()) {
      Lines.push_back({String(), 0});
      return;
    }
    // Most cells fit on their first line: one measure instead of one a word.
    if (const Integer Whole = Width(Para); Whole <= MaxWidth) {
      Lines.push_back({Para, Whole});
      return;
    }
    Integer Start = 0;
    const Integer N = Integer(Para.size());
    while (Start < N) {
      Integer LineEnd = Start;   // end of the last word that fits
      Integer LineWidth = -1;    // the width of Para.mid(Start, LineEnd - Start) when measured
      Integer Pos = Start;
      bool Broke = false;
      // Takes words while they fit. With room for 10 characters of equal width, "alpha beta gamma"
      // tries "alpha" (5), "alpha beta" (10) and the whole (16), breaks after "beta", and the next
      // line starts at "gamma".
      while (Pos < N) {
        Integer WordEnd = Pos;
        while (WordEnd < N && Para[WordEnd] != QLatin1Char(' '))
          ++WordEnd;
        // Measured from the start of the line each time, because the widths of single words,
        // rounded one by one and without their blanks or tabs, would not add up to this.
        const Integer W = Width(Para.mid(Start, WordEnd - Start));
        // A break needs at least one word taken already. A first word that is too wide falls
        // through and is taken below, which also ensures that each pass moves Start forward.
        if (W > MaxWidth && LineEnd > Start) {
          Broke = true;
          break;
        }
        LineEnd = WordEnd;
        LineWidth = W;
        Pos = WordEnd;
        while (Pos < N && Para[Pos] == QLatin1Char(' '))
          ++Pos;
        if (W > MaxWidth) {
          Broke = true;   // a single long word
          break;
        }
      }
      // The paragraph ended in blanks. They stay with its last line, whose width then has to be
      // measured again.
      if (!Broke && LineEnd != Pos) {
        LineEnd = Pos;
        LineWidth = -1;
      }
      String Line = Para.mid(Start, LineEnd - Start);
      while (Line.endsWith(QLatin1Char(' ')) && Broke) {
        Line.chop(1);
        LineWidth = -1;
      }
      Lines.push_back({Line, LineWidth});
      // Blanks at the break belong to neither line.
      Start = LineEnd;
      while (Start < N && Para[Start] == QLatin1Char(' '))
        ++Start;
    }
  }

private:
  const TTextMeasure& FM;
  UINT FFormat;
  Integer FTabWidth;
};

} // namespace

Integer DrawText(HDC DC, const String& Text, Integer Count, TRect& R, UINT Format)
{
  return DrawTextEx(DC, Text, Count, R, Format, nullptr);
}

// Splits the text into paragraphs and lines, measures them, and then either answers the size
// (DT_CALCRECT) or records and paints line by line. R is written to under DT_CALCRECT alone.
Integer DrawTextEx(HDC DC, const String& AText, Integer Count, TRect& R, UINT Format, DRAWTEXTPARAMS* Params)
{
  if (!DC)
    return 0;
  const String Text = (Count < 0 || Count > AText.size()) ? AText : AText.left(Count);
  const TTextMeasure M(*DC);
  const TDrawTextLayout Layout(M, Format, Params ? Params->iTabLength : 0);
  const Integer LeftMargin = Params ? Params->iLeftMargin : 0;
  const Integer RightMargin = Params ? Params->iRightMargin : 0;
  TRect Box(R.Left + LeftMargin, R.Top, R.Right - RightMargin, R.Bottom);
  // Margins wider than the rectangle give a width of zero, not a negative one, for wrapping and
  // alignment.
  const Integer BoxWidth = std::max(0, Box.Width());
  const Integer LineHeight = M.Height() +
                             ((Format & DT_EXTERNALLEADING) ? Integer(std::lround(M.Metrics.leading())) : 0);
  const bool Single = Format & DT_SINGLELINE;

  // Paragraphs, then lines.
  std::vector<String> Paras;
  if (Single) {
    String S = Text;
    S.remove(QLatin1Char('\r'));
    S.remove(QLatin1Char('\n'));
    Paras.push_back(S);
  } else {
    String S = Text;
    // The pairs go first, so that CR LF counts as one break and not two; a CR by itself is a break
    // as well. Single-line text drops both characters instead.
    S.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    S.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    for (const String& P : S.split(QLatin1Char('\n')))
      Paras.push_back(P);
  }
  std::vector<TTextLine> Lines;
  for (const String& Para : Paras) {
    Integer Underlined = -1;
    const String Plain = (Format & DT_NOPREFIX) ? Para : StripPrefix(Para, Underlined);
    std::vector<TMeasuredRun> Broken;
    if ((Format & DT_WORDBREAK) && !Single)
      Layout.Wrap(Plain, BoxWidth, Broken);
    else
      Broken.push_back({Plain});
    Integer Offset = 0;
    for (TMeasuredRun& Run : Broken) {
      String& L = Run.Text;
      TTextLine Line;
      if (Format & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS))
        L = Layout.Ellipsize(L, BoxWidth, Format & DT_WORD_ELLIPSIS, Run.Width);
      Line.Text = L;
      Line.Width = Run.Width >= 0 ? Run.Width : Layout.Width(L);
      if (Underlined >= Offset && Underlined < Offset + L.size())
        Line.PrefixPos = Underlined - Offset;
      Offset += Integer(L.size());
      Lines.push_back(Line);
    }
  }
  if (Params)
    Params->uiLengthDrawn = UINT(Text.size());

  Integer MaxWidth = 0;
  for (const TTextLine& L : Lines)
    MaxWidth = std::max(MaxWidth, L.Width);
  const Integer TextHeight = Integer(Lines.size()) * LineHeight;

  if (Format & DT_CALCRECT) {
    // Empty multi-line text collapses R and answers 0, although splitting it gave one empty line.
    // Empty single-line text keeps the height of its line.
    if (Text.isEmpty() && !Single) {
      R.Right = R.Left;
      R.Bottom = R.Top;
      return 0;
    }
    // Left and Top stay as they are. The margins are added back, because MaxWidth covers the text
    // alone.
    R.Right = R.Left + LeftMargin + MaxWidth + RightMargin;
    R.Bottom = R.Top + TextHeight;
    return TextHeight;
  }

  Integer Y = Box.Top;
  // Vertical alignment works on single lines. In a box of 30 a line of 16 starts (30 - 16) / 2 = 7
  // pixels down; a line higher than the box starts above it.
  if (Single && (Format & DT_VCENTER))
    Y = Box.Top + (Box.Height() - LineHeight) / 2;
  else if (Single && (Format & DT_BOTTOM))
    Y = Box.Bottom - LineHeight;

  if (DC->Recorder) {
    // Recorded as positioned text runs, clipped to the rectangle.
    DC->Recorder->SyncObjects(*DC);
  }
  const bool Clip = !(Format & DT_NOCLIP);
  const bool Rtl = Format & DT_RTLREADING;
  const bool Paint = Drawable(DC);
  if (Paint) {
    SelectPainterFont(DC->Painter, M.Font);
    DC->Painter->save();
    if (Clip)
      DC->Painter->setClipRect(ToQRect(R), Qt::IntersectClip);
  }
  Integer LineY = Y;
  for (const TTextLine& L : Lines) {
    Integer X = Box.Left;
    if (Format & DT_CENTER)
      X = Box.Left + (BoxWidth - L.Width) / 2;
    else if (Format & DT_RIGHT)
      X = Box.Right - L.Width;
    if (DC->Recorder && !L.Text.isEmpty()) {
      const UINT SavedAlign = DC->State.TextAlign;
      // X and LineY are the top-left corner already, so this run has to be recorded with left and
      // top alignment, and the selected one follows it. State is left alone, because PaintTextRun
      // does not look at the alignment.
      if (SavedAlign != (TA_LEFT | TA_TOP))
        DC->Recorder->TextAlign(TA_LEFT | TA_TOP);
      DC->Recorder->ExtTextOut(X, LineY, (Clip ? UINT(ETO_CLIPPED) : 0u) | (Rtl ? UINT(ETO_RTLREADING) : 0u), &R,
                               L.Text, nullptr);
      if (SavedAlign != (TA_LEFT | TA_TOP))
        DC->Recorder->TextAlign(SavedAlign);
    }
    if (Paint) {
      Layout.Draw(DC, X, LineY, L.Text, L.Width, Rtl);
      if (L.PrefixPos >= 0 && !(Format & DT_HIDEPREFIX)) {
        // Layout.Width expands tabs as Draw does, so the underline meets its character after a tab
        // stop too.
        const Integer UX = X + Layout.Width(L.Text.left(L.PrefixPos));
        const Integer UW = M.Width(L.Text.mid(L.PrefixPos, 1));
        DC->Painter->fillRect(QRect(UX, LineY + M.Ascent() + 1, UW, 1), ToQColor(DC->State.TextColor));
      }
    }
    LineY += LineHeight;
  }
  if (Paint)
    DC->Painter->restore();
  // Centred and bottom text answers the distance from R.Top to the end of the line: an offset of 7
  // and a line of 16 give 23.
  if (Single && (Format & (DT_VCENTER | DT_BOTTOM)))
    return Y - R.Top + LineHeight;
  return TextHeight;
}

// ---------------------------------------------------------------------------
// Lines and shapes.

bool MoveToEx(HDC DC, Integer X, Integer Y, TPoint* Old)
{
  if (!DC)
    return false;
  if (Old)
    *Old = DC->State.CurPos;
  DC->State.CurPos = TPoint(X, Y);
  if (DC->Recorder)
    DC->Recorder->MoveTo(TPoint(X, Y));
  return true;
}

// A one-pixel segment that leaves out its end point.
static void PaintSegment(HDC DC, TPoint A, TPoint B)
{
  // A segment without length has no pixel besides the end point that is left out, so nothing is
  // drawn.
  if (A == B)
    return;
  DC->Painter->drawLine(QPoint(A.X, A.Y), QPoint(B.X, B.Y));
}

bool LineTo(HDC DC, Integer X, Integer Y)
{
  if (!DC)
    return false;
  const TPoint From = DC->State.CurPos;
  // The position moves even when nothing can be painted, so a chain of LineTo calls stays
  // connected without a painter or a visible pen.
  DC->State.CurPos = TPoint(X, Y);
  if (DC->Recorder) {
    DC->Recorder->SyncObjects(*DC);
    DC->Recorder->LineTo(TPoint(X, Y));
  }
  if (!Drawable(DC) || !DC->PenVisible())
    return true;
  PreparePainter(*DC, false);
  PaintSegment(DC, From, TPoint(X, Y));
  return true;
}

bool Polyline(HDC DC, const TPoint* Points, Integer Count)
{
  if (!DC || Count < 2)
    return false;
  if (DC->Recorder) {
    DC->Recorder->SyncObjects(*DC);
    DC->Recorder->Polyline(Points, Count);
  }
  if (!Drawable(DC) || !DC->PenVisible())
    return true;
  PreparePainter(*DC, false);
  QPolygon Poly;
  for (Integer I = 0; I < Count; ++I)
    Poly << QPoint(Points[I].X, Points[I].Y);
  DC->Painter->drawPolyline(Poly);
  return true;
}

bool PolyPolyline(HDC DC, const TPoint* Points, const DWORD* Counts, Integer Polylines)
{
  if (!DC)
    return false;
  if (DC->Recorder) {
    DC->Recorder->SyncObjects(*DC);
    DC->Recorder->PolyPolyline(Points, Counts, Polylines);
  }
  TDCRecorder* Rec = DC->Recorder;
  DC->Recorder = nullptr;   // recorded once, as one record
  const TPoint* P = Points;
  for (Integer I = 0; I < Polylines; ++I) {
    Polyline(DC, P, Integer(Counts[I]));
    // Points holds the lines one after another, and Counts[I] tells how many points belong to line
    // I. A line of fewer than two points draws nothing, but its points are still stepped over.
    P += Counts[I];
  }
  DC->Recorder = Rec;
  return true;
}

bool Polygon(HDC DC, const TPoint* Points, Integer Count)
{
  if (!DC || Count < 2)
    return false;
  if (DC->Recorder) {
    DC->Recorder->SyncObjects(*DC);
    DC->Recorder->Polygon(Points, Count);
  }
  if (!Drawable(DC))
    return true;
  PreparePainter(*DC, true);
  QPolygon Poly;
  for (Integer I = 0; I < Count; ++I)
    Poly << QPoint(Points[I].X, Points[I].Y);
  // Under WINDING a star's centre is filled; under the other rule an area enclosed an even number
  // of times stays open.
  DC->Painter->drawPolygon(Poly, DC->State.PolyFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
  return true;
}

// The outline of a shape drawn inside L..R-1, T..B-1.
static QRect ShapeRect(Integer L, Integer T, Integer R, Integer B)
{
  if (R < L)
    std::swap(L, R);
  if (B < T)
    std::swap(T, B);
  // A one-pixel outline covers one pixel more than the QRect's size. A shape from 0 to 10 becomes
  // a QRect of size 9, whose outline covers pixels 0 to 9.
  return QRect(L, T, std::max(0, R - L - 1), std::max(0, B - T - 1));
}

bool Rectangle(HDC DC, Integer L, Integer T, Integer R, Integer B)
{
  if (!DC)
    return false;
  if (DC->Recorder) {
    DC->Recorder->SyncObjects(*DC);
    DC->Recorder->Rectangle(TRect(L, T, R, B));
  }
  if (!Drawable(DC))
    return true;
  PreparePainter(*DC, true);
  if (!DC->PenVisible()) {
    // Without a pen the filled area is one pixel smaller on the right and bottom.
    DC->Painter->fillRect(ShapeRect(L, T, R, B), DC->Brush());
    return true;
  }
  DC->Painter->drawRect(ShapeRect(L, T, R, B));
  return true;
}

bool Ellipse(HDC DC, Integer L, Integer T, Integer R, Integer B)
{
  if (!DC)
    return false;
  if (DC->Recorder) {
    DC->Recorder->SyncObjects(*DC);
    DC->Recorder->Ellipse(TRect(L, T, R, B));
  }
  if (!Drawable(DC))
    return true;
  PreparePainter(*DC, true);
  DC->Painter->drawEllipse(ShapeRect(L, T, R, B));
  return true;
}

bool RoundRect(HDC DC, Integer L, Integer T, Integer R, Integer B, Integer W, Integer H)
{
  if (!DC)
    return false;
  if (DC->Recorder) {
    DC->Recorder->SyncObjects(*DC);
    DC->Recorder->RoundRect(TRect(L, T, R, B), TSize(W, H));
  }
  if (!Drawable(DC))
    return true;
  PreparePainter(*DC, true);
  // W and H are the full axes of the corner ellipse, while Qt takes its radii.
  DC->Painter->drawRoundedRect(ShapeRect(L, T, R, B), W / 2.0, H / 2.0);
  return true;
}

Integer SetPolyFillMode(HDC DC, Integer Mode)
{
  if (!DC)
    return 0;
  const Integer Old = DC->State.PolyFillMode;
  DC->State.PolyFillMode = Mode;
  if (DC->Recorder)
    DC->Recorder->PolyFillMode(Mode);
  return Old;
}

COLORREF GetPixel(HDC DC, Integer X, Integer Y)
{
  // Pixels are read from the image, so a context that has none cannot answer. The point is mapped
  // to device pixels first, and a point outside the image or the clip gives the same invalid
  // colour.
  if (!DC || !DC->Image)
    return 0xFFFFFFFF;   // CLR_INVALID
  const QPoint P = DC->DeviceTransform().map(QPoint(X, Y));
  if (!DC->Image->rect().contains(P) || !DC->DeviceClip().contains(P))
    return 0xFFFFFFFF;
  return FromQColor(DC->Image->pixelColor(P));
}

COLORREF SetPixel(HDC DC, Integer X, Integer Y, COLORREF Color)
{
  if (!DC)
    return 0xFFFFFFFF;
  if (DC->Recorder)
    DC->Recorder->SetPixel(TPoint(X, Y), Color);
  if (Drawable(DC)) {
    DC->Painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    DC->Painter->fillRect(QRect(X, Y, 1, 1), ToQColor(Color));
  }
  return Color & 0xFFFFFF;
}

// ---------------------------------------------------------------------------
// Regions.

struct TRegionHandle {
  QRegion Region;
};

QRegion RegionOfHandle(HRGN Rgn) { return Rgn ? Rgn->Region : QRegion(); }

void SetRegionOfHandle(HRGN Rgn, const QRegion& Region)
{
  if (Rgn)
    Rgn->Region = Region;
}

static Integer RegionKind(const QRegion& R)
{
  if (R.isEmpty())
    return NULLREGION;
  return R.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// Like the other creating functions it hands the caller a new region, to be freed with
// DeleteObject. The corners may come in any order.
HRGN CreateRectRgn(Integer L, Integer T, Integer R, Integer B)
{
  return new TRegionHandle{QRegion(ToQRect(TRect(std::min(L, R), std::min(T, B), std::max(L, R), std::max(T, B))))};
}
HRGN CreateRectRgnIndirect(const TRect& R) { return CreateRectRgn(R.Left, R.Top, R.Right, R.Bottom); }

HRGN CreateEllipticRgn(Integer L, Integer T, Integer R, Integer B)
{
  return new TRegionHandle{QRegion(ToQRect(TRect(L, T, R, B)), QRegion::Ellipse)};
}

HRGN CreatePolygonRgn(const TPoint* Points, Integer Count, Integer FillMode)
{
  QPolygon Poly;
  for (Integer I = 0; I < Count; ++I)
    Poly << QPoint(Points[I].X, Points[I].Y);
  return new TRegionHandle{QRegion(Poly, FillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill)};
}

Integer CombineRgn(HRGN Dst, HRGN Src1, HRGN Src2, Integer Mode)
{
  // RGN_COPY does not read Src2, so it may be null there and nowhere else.
  if (!Dst || !Src1 || (Mode != RGN_COPY && !Src2))
    return RGN_ERROR;
  // Collected in a local and stored at the end, so Dst may be one of the sources and keeps its
  // content when the mode is unknown.
  QRegion R;
  switch (Mode) {
  case RGN_AND: R = Src1->Region & Src2->Region; break;
  case RGN_OR: R = Src1->Region | Src2->Region; break;
  case RGN_XOR: R = Src1->Region ^ Src2->Region; break;
  case RGN_DIFF: R = Src1->Region - Src2->Region; break;
  case RGN_COPY: R = Src1->Region; break;
  default: return RGN_ERROR;
  }
  Dst->Region = R;
  return RegionKind(R);
}

Integer OffsetRgn(HRGN Rgn, Integer DX, Integer DY)
{
  if (!Rgn)
    return RGN_ERROR;
  Rgn->Region.translate(DX, DY);
  return RegionKind(Rgn->Region);
}

Integer GetRgnBox(HRGN Rgn, TRect& R)
{
  if (!Rgn)
    return RGN_ERROR;
  R = Rgn->Region.isEmpty() ? TRect() : FromQRect(Rgn->Region.boundingRect());
  return RegionKind(Rgn->Region);
}

bool PtInRegion(HRGN Rgn, Integer X, Integer Y) { return Rgn && Rgn->Region.contains(QPoint(X, Y)); }
bool RectInRegion(HRGN Rgn, const TRect& R) { return Rgn && Rgn->Region.intersects(ToQRect(R)); }
bool EqualRgn(HRGN R1, HRGN R2) { return R1 && R2 && R1->Region == R2->Region; }

bool DeleteObject(HRGN Rgn)
{
  if (!Rgn)
    return false;
  delete Rgn;
  return true;
}

// ---------------------------------------------------------------------------
// Clipping.

static Integer SetClip(HDC DC, std::optional<QRegion> Clip)
{
  // State takes the clip first, because ApplyState and the recorder read it from there. nullopt
  // means no clip at all, unlike an empty region, which lets nothing through.
  DC->State.Clip = std::move(Clip);
  DC->ApplyState();
  if (DC->Recorder)
    DC->Recorder->SelectClip(DC->State.Clip);
  return RegionKind(DC->DeviceClip());
}

Integer SelectClipRgn(HDC DC, HRGN Rgn) { return ExtSelectClipRgn(DC, Rgn, RGN_COPY); }

Integer ExtSelectClipRgn(HDC DC, HRGN Rgn, Integer Mode)
{
  if (!DC)
    return RGN_ERROR;
  // A null region removes the clip under RGN_COPY; the other modes have nothing to combine with
  // and fail.
  if (!Rgn) {
    if (Mode != RGN_COPY)
      return RGN_ERROR;
    return SetClip(DC, std::nullopt);
  }
  // With no clip set this is the whole surface, so RGN_DIFF on a fresh context cuts its hole out
  // of the full area. Regions count in device pixels here and are not mapped.
  const QRegion Current = DC->DeviceClip();
  QRegion R;
  switch (Mode) {
  case RGN_AND: R = Current & Rgn->Region; break;
  case RGN_OR: R = Current | Rgn->Region; break;
  case RGN_XOR: R = Current ^ Rgn->Region; break;
  case RGN_DIFF: R = Current - Rgn->Region; break;
  case RGN_COPY: R = Rgn->Region; break;
  default: return RGN_ERROR;
  }
  return SetClip(DC, R);
}

// Answers -1 for a missing handle, 0 when no clip is set, with Rgn left as it was, and 1 when the
// clip has been copied into Rgn.
Integer GetClipRgn(HDC DC, HRGN Rgn)
{
  if (!DC || !Rgn)
    return -1;
  if (!DC->State.Clip)
    return 0;
  Rgn->Region = *DC->State.Clip;
  return 1;
}

Integer GetClipBox(HDC DC, TRect& R)
{
  if (!DC)
    return RGN_ERROR;
  const QRegion Clip = DC->DeviceClip();
  bool Invertible = true;
  const QTransform Inv = DC->DeviceTransform().inverted(&Invertible);
  // The clip is kept in device pixels and callers work in logical units, hence the way back
  // through the inverse. The box is the bounding rectangle even when the clip is complex.
  R = FromQRect(Inv.mapRect(Clip.boundingRect()));
  return RegionKind(Clip);
}

static QRect LogicalToDevice(HDC DC, Integer L, Integer T, Integer R, Integer B)
{
  // The corners are sorted first. mapRect answers a bounding rectangle, so under a rotation the
  // result is larger than the shape it came from.
  return DC->DeviceTransform().mapRect(ToQRect(TRect(std::min(L, R), std::min(T, B), std::max(L, R), std::max(T, B))));
}

Integer IntersectClipRect(HDC DC, Integer L, Integer T, Integer R, Integer B)
{
  if (!DC)
    return RGN_ERROR;
  // Starts from the present clip, so repeated calls can narrow the visible part but never widen
  // it.
  return SetClip(DC, DC->DeviceClip() & LogicalToDevice(DC, L, T, R, B));
}

Integer ExcludeClipRect(HDC DC, Integer L, Integer T, Integer R, Integer B)
{
  if (!DC)
    return RGN_ERROR;
  return SetClip(DC, DC->DeviceClip() - LogicalToDevice(DC, L, T, R, B));
}

bool RectVisible(HDC DC, const TRect& R)
{
  return DC && DC->DeviceClip().intersects(LogicalToDevice(DC, R.Left, R.Top, R.Right, R.Bottom));
}

bool PtVisible(HDC DC, Integer X, Integer Y)
{
  return DC && DC->DeviceClip().contains(DC->DeviceTransform().map(QPoint(X, Y)));
}

// ---------------------------------------------------------------------------
// State, mapping and transforms.

Integer SaveDC(HDC DC)
{
  if (!DC)
    return 0;
  // The answer below is the new depth of the stack, counted from 1, and is the level that
  // RestoreDC takes.
  DC->Saved.push_back(DC->State);
  if (DC->Recorder)
    DC->Recorder->SaveDC();
  return Integer(DC->Saved.size());
}

bool RestoreDC(HDC DC, Integer SavedDC)
{
  if (!DC)
    return false;
  // A negative number counts back from the newest state: with three saved, -1 is level 3 and -3 is
  // level 1. A positive number names the level itself; zero fails the test below.
  const Integer Level = SavedDC < 0 ? Integer(DC->Saved.size()) + SavedDC + 1 : SavedDC;
  if (Level < 1 || Level > Integer(DC->Saved.size()))
    return false;
  // The record gets the relative form, which has to be worked out while the stack still has its
  // old size: level 2 of 3 gives 2 - 3 - 1 = -2.
  if (DC->Recorder)
    DC->Recorder->RestoreDC(Level - Integer(DC->Saved.size()) - 1);
  DC->State = DC->Saved[std::size_t(Level - 1)];
  // Drops the restored level together with the newer ones, so a level can be restored once. The
  // clip and mapping that came back with State then still have to reach the painter.
  DC->Saved.resize(std::size_t(Level - 1));
  DC->ApplyState();
  return true;
}

// The common end of the mapping setters. The painter gets the new transform, and the recorder gets
// the mapping as a whole, not the one value that changed.
static void MappingChanged(HDC DC)
{
  DC->ApplyState();
  if (DC->Recorder)
    DC->Recorder->Mapping(DC->State);
}

Integer SetMapMode(HDC DC, Integer Mode)
{
  if (!DC)
    return 0;
  const Integer Old = DC->State.MapMode;
  DC->State.MapMode = Mode;
  MappingChanged(DC);
  return Old;
}
Integer GetMapMode(HDC DC) { return DC ? DC->State.MapMode : 0; }

bool SetWindowOrgEx(HDC DC, Integer X, Integer Y, TPoint* Old)
{
  if (!DC)
    return false;
  if (Old)
    *Old = DC->State.WindowOrg;
  DC->State.WindowOrg = TPoint(X, Y);
  MappingChanged(DC);
  return true;
}

bool SetViewportOrgEx(HDC DC, Integer X, Integer Y, TPoint* Old)
{
  if (!DC)
    return false;
  if (Old)
    *Old = DC->State.ViewportOrg;
  DC->State.ViewportOrg = TPoint(X, Y);
  MappingChanged(DC);
  return true;
}

// Extents are ignored outside the scalable mapping modes, as the window system does.
static bool SetExtent(HDC DC, TSize TDCState::*Ext, Integer X, Integer Y, TSize* Old)
{
  if (!DC)
    return false;
  if (Old)
    *Old = DC->State.*Ext;
  // Old has been filled by now, and the call counts as a success although nothing changes.
  if (DC->State.MapMode != MM_ANISOTROPIC && DC->State.MapMode != MM_ISOTROPIC)
    return true;
  // A zero extent has no usable scale, so it is refused and the old one stays.
  if (X == 0 || Y == 0)
    return false;
  DC->State.*Ext = TSize(X, Y);
  MappingChanged(DC);
  return true;
}

bool SetWindowExtEx(HDC DC, Integer X, Integer Y, TSize* Old)
{
  return SetExtent(DC, &TDCState::WindowExt, X, Y, Old);
}

bool SetViewportExtEx(HDC DC, Integer X, Integer Y, TSize* Old)
{
  return SetExtent(DC, &TDCState::ViewportExt, X, Y, Old);
}

bool GetWindowOrgEx(HDC DC, TPoint& P)
{
  if (!DC)
    return false;
  P = DC->State.WindowOrg;
  return true;
}

bool GetViewportOrgEx(HDC DC, TPoint& P)
{
  if (!DC)
    return false;
  P = DC->State.ViewportOrg;
  return true;
}

// GM_ADVANCED is what SetWorldTransform and ModifyWorldTransform ask for; in another mode they
// fail. Changing the mode leaves a world transform already set in force.
Integer SetGraphicsMode(HDC DC, Integer Mode)
{
  if (!DC)
    return 0;
  const Integer Old = DC->State.GraphicsMode;
  DC->State.GraphicsMode = Mode;
  return Old;
}

// The fields line up one to one because both sides multiply row vectors: x becomes x * eM11 + y *
// eM21 + eDx.
static QTransform ToQTransform(const XFORM& X) { return QTransform(X.eM11, X.eM12, X.eM21, X.eM22, X.eDx, X.eDy); }
static XFORM ToXForm(const QTransform& T)
{
  return XFORM{Single(T.m11()), Single(T.m12()), Single(T.m21()), Single(T.m22()), Single(T.dx()), Single(T.dy())};
}

bool SetWorldTransform(HDC DC, const XFORM& X)
{
  if (!DC || DC->State.GraphicsMode != GM_ADVANCED)
    return false;
  DC->State.World = ToQTransform(X);
  DC->ApplyState();
  if (DC->Recorder)
    DC->Recorder->WorldTransform(DC->State.World);
  return true;
}

bool GetWorldTransform(HDC DC, XFORM& X)
{
  if (!DC)
    return false;
  X = ToXForm(DC->State.World);
  return true;
}

bool ModifyWorldTransform(HDC DC, const XFORM* X, DWORD Mode)
{
  if (!DC || DC->State.GraphicsMode != GM_ADVANCED)
    return false;
  // The identity needs no matrix, so X may be null for it. A left factor acts before the present
  // transform and a right one after it: with a world scaled by 2, a shift of 10 moves output by 20
  // from the left and by 10 from the right.
  if (Mode == MWT_IDENTITY)
    DC->State.World = QTransform();
  else if (!X)
    return false;
  else if (Mode == MWT_LEFTMULTIPLY)
    DC->State.World = ToQTransform(*X) * DC->State.World;
  else if (Mode == MWT_RIGHTMULTIPLY)
    DC->State.World = DC->State.World * ToQTransform(*X);
  else
    return false;
  DC->ApplyState();
  if (DC->Recorder)
    DC->Recorder->WorldTransform(DC->State.World);
  return true;
}

bool LPtoDP(HDC DC, TPoint* Points, Integer Count)
{
  if (!DC)
    return false;
  const QTransform T = DC->DeviceTransform();
  for (Integer I = 0; I < Count; ++I) {
    // Mapped in floating point and rounded to the nearest pixel, so a scaled point is not cut
    // towards zero.
    const QPointF P = T.map(QPointF(Points[I].X, Points[I].Y));
    Points[I] = TPoint(Integer(std::lround(P.x())), Integer(std::lround(P.y())));
  }
  return true;
}

bool DPtoLP(HDC DC, TPoint* Points, Integer Count)
{
  if (!DC)
    return false;
  bool Ok = true;
  const QTransform T = DC->DeviceTransform().inverted(&Ok);
  // Without an inverse the points stay as they were.
  if (!Ok)
    return false;
  for (Integer I = 0; I < Count; ++I) {
    const QPointF P = T.map(QPointF(Points[I].X, Points[I].Y));
    Points[I] = TPoint(Integer(std::lround(P.x())), Integer(std::lround(P.y())));
  }
  return true;
}

DWORD SetLayout(HDC DC, DWORD Layout)
{
  if (!DC)
    return 0xFFFFFFFF;
  const DWORD Old = DC->State.Layout;
  DC->State.Layout = Layout;
  // DeviceTransform reads the layout, so the painter needs its transform anew for the mirroring to
  // start or stop.
  DC->ApplyState();
  return Old;
}
DWORD GetLayout(HDC DC) { return DC ? DC->State.Layout : 0xFFFFFFFF; }

// ---------------------------------------------------------------------------
// Device capabilities.

Integer GetDeviceCaps(HDC DC, Integer Index)
{
  if (!DC)
    return 0;
  switch (Index) {
  case LOGPIXELSX: return DC->DpiX;
  case LOGPIXELSY: return DC->DpiY;
  case HORZRES: case DESKTOPHORZRES: return DC->Size.width();
  case VERTRES: case DESKTOPVERTRES: return DC->Size.height();
  // The size in millimetres: an inch has 254 tenths of a millimetre, so 960 pixels at 96 dpi give
  // 960 * 254 / 960 = 254.
  case HORZSIZE: return MulDiv(DC->Size.width(), 254, DC->DpiX * 10);
  case VERTSIZE: return MulDiv(DC->Size.height(), 254, DC->DpiY * 10);
  // The offset is counted on both sides, which takes the margins of the page as equal: 1000 pixels
  // with an offset of 20 give 1040.
  case PHYSICALWIDTH: return DC->Size.width() + 2 * DC->PhysicalOffset.X;
  case PHYSICALHEIGHT: return DC->Size.height() + 2 * DC->PhysicalOffset.Y;
  case PHYSICALOFFSETX: return DC->PhysicalOffset.X;
  case PHYSICALOFFSETY: return DC->PhysicalOffset.Y;
  case BITSPIXEL: return 32;
  default: return 0;
  }
}

// ---------------------------------------------------------------------------
// Pixel copies.

bool BitBlt(HDC Dst, Integer X, Integer Y, Integer W, Integer H, HDC Src, Integer XSrc, Integer YSrc, DWORD Rop)
{
  return StretchBlt(Dst, X, Y, W, H, Src, XSrc, YSrc, W, H, Rop);
}

bool StretchBlt(HDC Dst, Integer X, Integer Y, Integer W, Integer H, HDC Src, Integer XSrc, Integer YSrc,
                Integer WSrc, Integer HSrc, DWORD)
{
  if (!Dst || !Src || !Src->Image)
    return false;
  const QRect SrcDev = Src->DeviceTransform().mapRect(QRect(XSrc, YSrc, WSrc, HSrc));
  // The pixels are copied out before anything is drawn, so a copy within one image does not read
  // what it has just written. The source rectangle goes through the source's own mapping.
  const QImage Part = Src->Image->copy(SrcDev);
  if (Dst->Recorder)
    Dst->Recorder->StretchImage(TRect(X, Y, X + W, Y + H), Part, TRect(0, 0, Part.width(), Part.height()));
  if (!Drawable(Dst))
    return true;
  // Source replaces the pixels of the target, alpha included, instead of blending. SourceOver is
  // put back for the output that follows.
  Dst->Painter->setCompositionMode(QPainter::CompositionMode_Source);
  Dst->Painter->drawImage(QRect(X, Y, W, H), Part);
  Dst->Painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
  return true;
}

bool AlphaBlend(HDC Dst, Integer X, Integer Y, Integer W, Integer H, HDC Src, Integer XSrc, Integer YSrc,
                Integer WSrc, Integer HSrc, BLENDFUNCTION Blend)
{
  if (!Dst || !Src || !Src->Image || W <= 0 || H <= 0)
    return false;
  const QRect SrcDev = Src->DeviceTransform().mapRect(QRect(XSrc, YSrc, WSrc, HSrc));
  QImage Part = Src->Image->copy(SrcDev);
  // Without per-pixel alpha the source counts as opaque.
  if (!(Blend.AlphaFormat & AC_SRC_ALPHA))
    Part = Part.convertToFormat(QImage::Format_RGB32);
  if (Dst->Recorder)
    Dst->Recorder->StretchImage(TRect(X, Y, X + W, Y + H), Part, TRect(0, 0, Part.width(), Part.height()));
  if (!Drawable(Dst))
    return true;
  const qreal Opacity = Dst->Painter->opacity();
  // Multiplies the opacity the painter already had: 51 of 255 leaves a fifth of it. The old value
  // returns after the drawing.
  Dst->Painter->setOpacity(Opacity * Blend.SourceConstantAlpha / 255.0);
  Dst->Painter->drawImage(QRect(X, Y, W, H), Part);
  Dst->Painter->setOpacity(Opacity);
  return true;
}

// ---------------------------------------------------------------------------
// Time and input state that does not need a window.

static QElapsedTimer& TickClock()
{
  // Started at the first request. The language runs this initialiser once, even when several
  // threads ask at the same time.
  static QElapsedTimer Clock = [] {
    QElapsedTimer T;
    T.start();
    return T;
  }();
  return Clock;
}

Cardinal GetTickCount() { return Cardinal(GetTickCount64()); }
UInt64 GetTickCount64()
{
  // An active test clock takes the place of real time, so code that waits can be driven step by
  // step. The real count starts at 1000 rather than zero.
  if (TTestClock* Clock = TTestClock::Active())
    return Clock->Now();
  return UInt64(TickClock().elapsed()) + 1000;
}
UINT GetDoubleClickTime() { return 500; }

Integer GetSystemMetrics(Integer Index)
{
  // Apart from the screen size, the answers are fixed numbers that do not follow the desktop's
  // settings.
  switch (Index) {
  case SM_CXVSCROLL: case SM_CYHSCROLL: case SM_CYVSCROLL: case SM_CXHSCROLL:
  case SM_CYVTHUMB: case SM_CXHTHUMB: return 17;
  case SM_CYCAPTION: return 23;
  case SM_CXBORDER: case SM_CYBORDER: return 1;
  case SM_CXEDGE: case SM_CYEDGE: return 2;
  case SM_CXICON: case SM_CYICON: return 32;
  case SM_CXSMICON: case SM_CYSMICON: return 16;
  case SM_CYMENU: return 20;
  case SM_CXDOUBLECLK: case SM_CYDOUBLECLK: return 4;
  case SM_CXSCREEN: case SM_CYSCREEN: {
    const QScreen* S = QGuiApplication::primaryScreen();
    if (!S)
      return Index == SM_CXSCREEN ? 1024 : 768;
    return Index == SM_CXSCREEN ? S->geometry().width() : S->geometry().height();
  }
  default: return 0;
  }
}

// ---------------------------------------------------------------------------
// Classic edges and frame controls. Every part is made of solid runs of
// system colours, so it looks the same on a widget, an image or a metafile.

namespace {

// Fills R with a solid colour without touching the selected brush.
void FillSolid(HDC DC, const TRect& R, COLORREF Color)
{
  if (R.IsEmpty())
    return;
  // The brush in State is swapped for a plain solid one, so that SyncObjects hands this colour to
  // the recorder, and is put back at the end. Resetting the whole brush also drops a pattern
  // image, which would otherwise win over the colour.
  const TDCBrush Old = DC->State.Brush;
  DC->State.Brush = TDCBrush();
  DC->State.Brush.Color = Color & 0xFFFFFF;
  if (DC->Recorder) {
    DC->Recorder->SyncObjects(*DC);
    DC->Recorder->FillRect(R);
  }
  if (Drawable(DC)) {
    DC->Painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    DC->Painter->fillRect(ToQRect(R), ToQColor(Color));
  }
  DC->State.Brush = Old;
}

void FillSys(HDC DC, const TRect& R, Integer SysColor) { FillSolid(DC, R, GetSysColor(SysColor)); }

// An index of -1 means that the edge has no such line; EdgeLine then draws nothing and leaves the
// rectangle as it is.
struct TEdgeLine {
  Integer TopLeft = -1;       // system colour index of the left and top sides
  Integer BottomRight = -1;   // of the right and bottom sides
};

TEdgeLine OuterLine(UINT Edge, UINT Flags)
{
  // Mono wins over flat, and flat over raised and sunken. A raised line is light at the top left
  // and dark at the bottom right, a sunken one the reverse. BF_SOFT swaps the top-left colours of
  // the outer and the inner line, so both functions have to change together.
  if (!(Edge & BDR_OUTER))
    return {};
  if (Flags & BF_MONO)
    return {COLOR_WINDOWFRAME, COLOR_WINDOWFRAME};
  if (Flags & BF_FLAT)
    return {COLOR_BTNSHADOW, COLOR_BTNSHADOW};
  if (Edge & BDR_RAISEDOUTER)
    return {(Flags & BF_SOFT) ? COLOR_BTNHIGHLIGHT : COLOR_3DLIGHT, COLOR_3DDKSHADOW};
  return {(Flags & BF_SOFT) ? COLOR_3DDKSHADOW : COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT};
}

TEdgeLine InnerLine(UINT Edge, UINT Flags)
{
  if (!(Edge & BDR_INNER))
    return {};
  if (Flags & BF_MONO)
    return {COLOR_WINDOW, COLOR_WINDOW};
  if (Flags & BF_FLAT)
    return {COLOR_BTNFACE, COLOR_BTNFACE};
  if (Edge & BDR_RAISEDINNER)
    return {(Flags & BF_SOFT) ? COLOR_3DLIGHT : COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW};
  return {(Flags & BF_SOFT) ? COLOR_BTNSHADOW : COLOR_3DDKSHADOW, COLOR_3DLIGHT};
}

// One line of an edge on the sides asked, then R shrinks by it. The
// bottom-right colour owns the top-right and bottom-left corners.
void EdgeLine(HDC DC, TRect& R, const TEdgeLine& L, UINT Flags)
{
  if (L.TopLeft < 0 || R.IsEmpty())
    return;
  // Stops one pixel short where the other colour takes the corner. For (0,0,10,10) with all sides,
  // left covers rows 0 to 8 and top columns 0 to 8, while right and bottom run the full ten
  // pixels; R becomes (1,1,9,9).
  const Integer LeftEnd = (Flags & BF_BOTTOM) ? R.Bottom - 1 : R.Bottom;
  const Integer TopEnd = (Flags & BF_RIGHT) ? R.Right - 1 : R.Right;
  if (Flags & BF_LEFT)
    FillSys(DC, TRect(R.Left, R.Top, R.Left + 1, LeftEnd), L.TopLeft);
  if (Flags & BF_TOP)
    FillSys(DC, TRect(R.Left, R.Top, TopEnd, R.Top + 1), L.TopLeft);
  if (Flags & BF_RIGHT)
    FillSys(DC, TRect(R.Right - 1, R.Top, R.Right, R.Bottom), L.BottomRight);
  if (Flags & BF_BOTTOM)
    FillSys(DC, TRect(R.Left, R.Bottom - 1, R.Right, R.Bottom), L.BottomRight);
  // R shrinks after the four lines are drawn, since they all measure from the old one. A side that
  // was not asked for stays put, so the next line inside reaches to that edge.
  if (Flags & BF_LEFT)
    ++R.Left;
  if (Flags & BF_TOP)
    ++R.Top;
  if (Flags & BF_RIGHT)
    --R.Right;
  if (Flags & BF_BOTTOM)
    --R.Bottom;
}

// The centred square of side min(width, height).
TRect CentredSquare(const TRect& R)
{
  // For a box 20 wide and 13 high the side is 13; Left moves by 7 / 2 = 3 and Top stays.
  const Integer Side = std::min(R.Width(), R.Height());
  const Integer L = R.Left + (R.Width() - Side) / 2, T = R.Top + (R.Height() - Side) / 2;
  return TRect(L, T, L + Side, T + Side);
}

enum class TArrow { Up, Down, Left, Right };

// A solid triangle centred in R, its size following the smaller side.
void Arrow(HDC DC, const TRect& R, TArrow Dir, COLORREF Color)
{
  const Integer Side = std::min(R.Width(), R.Height());
  // A button of 17 pixels gives (17 - 4) / 3 = 4 rows, of 1, 3, 5 and 7 pixels. A tiny box still
  // gets one row.
  const Integer Depth = std::max(1, (Side - 4) / 3);
  const Integer CX = R.Left + (R.Width() - 1) / 2, CY = R.Top + (R.Height() - 1) / 2;
  for (Integer I = 0; I < Depth; ++I) {
    // Row I from the tip: half-width I.
    switch (Dir) {
    case TArrow::Up: {
      // Depth 4 runs from CY - 2, the tip, to CY + 1. The Down case runs from CY + 1 back to CY -
      // 2, so both arrows take the same rows; Left and Right do the same with columns.
      const Integer Y = CY - Depth / 2 + I;
      FillSolid(DC, TRect(CX - I, Y, CX + I + 1, Y + 1), Color);
      break;
    }
    case TArrow::Down: {
      const Integer Y = CY + (Depth - 1) / 2 - I;
      FillSolid(DC, TRect(CX - I, Y, CX + I + 1, Y + 1), Color);
      break;
    }
    case TArrow::Left: {
      const Integer X = CX - Depth / 2 + I;
      FillSolid(DC, TRect(X, CY - I, X + 1, CY + I + 1), Color);
      break;
    }
    case TArrow::Right: {
      const Integer X = CX + (Depth - 1) / 2 - I;
      FillSolid(DC, TRect(X, CY - I, X + 1, CY + I + 1), Color);
      break;
    }
    }
  }
}

// A glyph in the button text colour, or embossed grey when inactive.
template <class TDraw>
void Glyph(UINT State, TDraw Draw)
{
  // The light copy goes first, one pixel down and to the right, and the shadow over it, which
  // leaves a light rim. In the other order the highlight would cover the shadow.
  if (State & DFCS_INACTIVE) {
    Draw(1, GetSysColor(COLOR_BTNHIGHLIGHT));
    Draw(0, GetSysColor(COLOR_BTNSHADOW));
    return;
  }
  Draw(0, GetSysColor(COLOR_BTNTEXT));
}

// The check mark: seven columns, three pixels tall, a short and a long arm.
void CheckMark(HDC DC, const TRect& Box, COLORREF Color)
{
  // The top row of each column: the mark falls over three columns and rises over four, 7 by 7
  // pixels in all. A box of 26 gives K = 2 and a mark of 14 by 14.
  static const Integer Starts[7] = {2, 3, 4, 3, 2, 1, 0};
  const Integer K = std::max(1, std::min(Box.Width(), Box.Height()) / 13);
  const Integer L = Box.Left + (Box.Width() - 7 * K) / 2, T = Box.Top + (Box.Height() - 7 * K) / 2;
  for (Integer X = 0; X < 7; ++X)
    FillSolid(DC, TRect(L + X * K, T + Starts[X] * K, L + (X + 1) * K, T + (Starts[X] + 3) * K), Color);
}

// A face with the classic button edges; answers the content rectangle.
TRect ButtonFace(HDC DC, const TRect& R, UINT State)
{
  TRect Face = R;
  // Flat wins over pushed and checked. BF_ADJUST is what makes Face the part inside the edge,
  // where the callers put the content.
  if (State & DFCS_FLAT) {
    DrawEdge(DC, Face, BDR_SUNKENOUTER, BF_RECT | BF_MIDDLE | BF_FLAT | BF_ADJUST);
  } else if (State & (DFCS_PUSHED | DFCS_CHECKED)) {
    DrawEdge(DC, Face, EDGE_SUNKEN, BF_RECT | BF_MIDDLE | BF_ADJUST);
  } else {
    DrawEdge(DC, Face, EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_SOFT | BF_ADJUST);
  }
  return Face;
}

void CheckBox(HDC DC, const TRect& R, UINT State)
{
  TRect Box = CentredSquare(R);
  UINT Flags = BF_RECT | BF_ADJUST;
  if (State & DFCS_FLAT)
    Flags |= BF_FLAT;
  if (State & DFCS_MONO)
    Flags |= BF_MONO;
  // Drawn first, because BF_ADJUST narrows Box to the inside, and the fill and the mark below must
  // not cover the edge.
  DrawEdge(DC, Box, EDGE_SUNKEN, Flags);
  // A three-state box that is also checked counts as mixed: face colour inside and a mark in the
  // shadow colour. A plain checked box has the window colour, or the face colour while it is
  // pushed or inactive.
  const bool Mixed = (State & DFCS_BUTTON3STATE) && (State & DFCS_CHECKED);
  const bool Grey = State & (DFCS_INACTIVE | DFCS_PUSHED);
  FillSys(DC, Box, Grey || Mixed ? Integer(COLOR_BTNFACE) : Integer(COLOR_WINDOW));
  if (State & DFCS_CHECKED)
    CheckMark(DC, Box, GetSysColor(Mixed || (State & DFCS_INACTIVE) ? Integer(COLOR_BTNSHADOW) : Integer(COLOR_WINDOWTEXT)));
}

// The round radio button: two rings split into a top-left and a
// bottom-right half, the inside, and a dot when checked.
void RadioButton(HDC DC, const TRect& R, UINT State)
{
  const TRect Box = CentredSquare(R);
  const Integer Side = Box.Width();
  if (Side <= 0)
    return;
  // Distances are taken from the centre of the pixel grid. A side of 13 gives C = 6 and Radius =
  // 6.5: pixels beyond 6.25 stay untouched, those beyond 5.25 form the outer ring, those beyond
  // 4.25 the inner one, and the dot lies within 2.17.
  const double C = (Side - 1) / 2.0, Radius = Side / 2.0;
  const bool Grey = State & (DFCS_INACTIVE | DFCS_PUSHED);
  for (Integer Y = 0; Y < Side; ++Y) {
    for (Integer X = 0; X < Side; ++X) {
      const double DX = X - C, DY = Y - C, D = std::sqrt(DX * DX + DY * DY);
      if (D > Radius - 0.25)
        continue;
      // The sum is negative on the upper-left side of the diagonal that runs from bottom left to
      // top right; there the rings take their shadow colours.
      const bool TopLeft = DX + DY < 0;
      Integer Sys = Grey ? COLOR_BTNFACE : COLOR_WINDOW;
      if (D > Radius - 1.25)
        Sys = TopLeft ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT;
      else if (D > Radius - 2.25)
        Sys = TopLeft ? COLOR_3DDKSHADOW : COLOR_3DLIGHT;
      else if ((State & DFCS_CHECKED) && D < Radius / 3.0)
        Sys = (State & DFCS_INACTIVE) ? COLOR_BTNSHADOW : COLOR_WINDOWTEXT;
      FillSys(DC, TRect(Box.Left + X, Box.Top + Y, Box.Left + X + 1, Box.Top + Y + 1), Sys);
    }
  }
}

// Three groups of diagonal ridges (light, shadow, shadow) in the bottom
// corner: the right one, or the left one for a left-hand grip.
void SizeGrip(HDC DC, const TRect& R, bool LeftHand)
{
  FillSys(DC, R, COLOR_BTNFACE);
  const Integer Side = std::min(R.Width(), R.Height());
  static const Integer Colors[3] = {COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW, COLOR_BTNSHADOW};
  for (Integer Group = 0; Group < 3; ++Group) {
    for (Integer K = 0; K < 3; ++K) {
      // Gives ridges at 1, 2, 3, then 5, 6, 7, then 9, 10, 11, with 4 and 8 left as gaps in the
      // face colour. Ridge N has N + 1 pixels and is skipped when the rectangle is too small for
      // it.
      const Integer N = 4 * Group + K + 1;   // distance of the ridge from the corner
      if (N >= Side)
        continue;
      for (Integer I = 0; I <= N; ++I) {
        const Integer Y = R.Bottom - 1 - I;
        const Integer X = LeftHand ? R.Left + (N - I) : R.Right - 1 - (N - I);
        FillSys(DC, TRect(X, Y, X + 1, Y + 1), Colors[K]);
      }
    }
  }
}

void CaptionGlyph(HDC DC, const TRect& Content, UINT State)
{
  const TRect G = CentredSquare(TRect(Content.Left + 2, Content.Top + 2, Content.Right - 2, Content.Bottom - 2));
  const Integer S = G.Width();
  if (S <= 1)
    return;
  // A pushed or checked button moves its glyph one pixel down and to the right, in addition to the
  // offset of the embossing.
  const Integer Shift = (State & (DFCS_PUSHED | DFCS_CHECKED)) ? 1 : 0;
  Glyph(State, [&](Integer Off, COLORREF Color) {
    const Integer L = G.Left + Off + Shift, T = G.Top + Off + Shift;
    switch (State & 0xFF) {
    case DFCS_CAPTIONCLOSE:
      // Two crossing diagonals, one step per row. Each step is two pixels wide, so neighbouring
      // rows overlap by a column and the strokes look solid.
      for (Integer I = 0; I < S; ++I) {
        FillSolid(DC, TRect(L + I, T + I, L + I + 2, T + I + 1), Color);
        FillSolid(DC, TRect(L + S - 2 - I, T + I, L + S - I, T + I + 1), Color);
      }
      break;
    case DFCS_CAPTIONMIN: FillSolid(DC, TRect(L, T + S - 2, L + S, T + S), Color); break;
    case DFCS_CAPTIONMAX:
      FillSolid(DC, TRect(L, T, L + S, T + 2), Color);
      FillSolid(DC, TRect(L, T, L + 1, T + S), Color);
      FillSolid(DC, TRect(L + S - 1, T, L + S, T + S), Color);
      FillSolid(DC, TRect(L, T + S - 1, L + S, T + S), Color);
      break;
    case DFCS_CAPTIONRESTORE: {
      // Two overlapping windows: S = 9 gives B = 6, so one outline starts at (L + 3, T) and the
      // other at (L, T + 3). Each has a top line of two pixels.
      const Integer B = S * 2 / 3;
      for (const TPoint P : {TPoint(L + S - B, T), TPoint(L, T + S - B)}) {
        FillSolid(DC, TRect(P.X, P.Y, P.X + B, P.Y + 2), Color);
        FillSolid(DC, TRect(P.X, P.Y, P.X + 1, P.Y + B), Color);
        FillSolid(DC, TRect(P.X + B - 1, P.Y, P.X + B, P.Y + B), Color);
        FillSolid(DC, TRect(P.X, P.Y + B - 1, P.X + B, P.Y + B), Color);
      }
      break;
    }
    default: break;
    }
  });
}

// Menu glyphs are masks: black on white, as the menu code expects.
void MenuGlyph(HDC DC, const TRect& R, UINT State)
{
  FillSolid(DC, R, 0xFFFFFF);
  switch (State & 0xFF) {
  // The colour 0 is black. DFCS_MENUARROWRIGHT is the arrow for right-to-left menus and so points
  // left.
  case DFCS_MENUARROW: Arrow(DC, R, TArrow::Right, 0); break;
  case DFCS_MENUARROWRIGHT: Arrow(DC, R, TArrow::Left, 0); break;
  case DFCS_MENUCHECK: CheckMark(DC, R, 0); break;
  case DFCS_MENUBULLET: {
    const TRect B = CentredSquare(R);
    // Two crossing bars leave the corners out, which rounds the dot: a square of 15 gives D = 5,
    // drawn as a bar of 3 by 5 and one of 5 by 3.
    const Integer D = std::max(2, B.Width() / 3);
    const Integer L = B.Left + (B.Width() - D) / 2, T = B.Top + (B.Height() - D) / 2;
    FillSolid(DC, TRect(L + 1, T, L + D - 1, T + D), 0);
    FillSolid(DC, TRect(L, T + 1, L + D, T + D - 1), 0);
    break;
  }
  default: break;
  }
}

} // namespace

// Draws the outer line, the inner line within it and then the middle; each step works on the
// rectangle that the one before has left. The caller's R changes under BF_ADJUST alone. Diagonal
// edges answer false and draw nothing.
bool DrawEdge(HDC DC, TRect& R, UINT Edge, UINT Flags)
{
  if (!DC || (Flags & BF_DIAGONAL))
    return false;
  TRect Inner = R;
  EdgeLine(DC, Inner, OuterLine(Edge, Flags), Flags);
  EdgeLine(DC, Inner, InnerLine(Edge, Flags), Flags);
  if (Flags & BF_MIDDLE)
    FillSys(DC, Inner, (Flags & BF_MONO) ? COLOR_WINDOW : COLOR_BTNFACE);
  if (Flags & BF_ADJUST)
    R = Inner;
  return true;
}

bool DrawFrameControl(HDC DC, TRect& R, UINT Type, UINT State)
{
  if (!DC || R.IsEmpty())
    return false;
  switch (Type) {
  case DFC_BUTTON:
    // The kinds are tested in this order, and a check box is what remains when no other bit is
    // set. R is narrowed for push buttons with DFCS_ADJUSTRECT; the other kinds leave it alone.
    if (State & DFCS_BUTTONPUSH) {
      const TRect Content = ButtonFace(DC, R, State);
      if (State & DFCS_ADJUSTRECT)
        R = Content;
    } else if (State & (DFCS_BUTTONRADIO | DFCS_BUTTONRADIOIMAGE)) {
      RadioButton(DC, R, State);
    } else if (State & DFCS_BUTTONRADIOMASK) {
      FillSolid(DC, R, 0xFFFFFF);
    } else {
      CheckBox(DC, R, State);
    }
    return true;
  case DFC_SCROLL: {
    const UINT Kind = State & 0xFF;
    if (Kind == DFCS_SCROLLSIZEGRIP || Kind == DFCS_SCROLLSIZEGRIPRIGHT) {
      SizeGrip(DC, R, Kind == DFCS_SCROLLSIZEGRIPRIGHT);
      return true;
    }
    // A pushed scroll button goes flat, its arrow one pixel down and right.
    TRect Face = R;
    if (State & (DFCS_PUSHED | DFCS_FLAT))
      DrawEdge(DC, Face, BDR_SUNKENOUTER, BF_RECT | BF_MIDDLE | BF_FLAT | BF_ADJUST);
    else
      DrawEdge(DC, Face, EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_ADJUST);
    // Kind is the low byte of State without the style bits. Down is the answer when none of the
    // other three matches.
    const TArrow Dir = Kind == DFCS_SCROLLUP     ? TArrow::Up
                       : Kind == DFCS_SCROLLLEFT  ? TArrow::Left
                       : Kind == DFCS_SCROLLRIGHT ? TArrow::Right
                                                  : TArrow::Down;
    const Integer Shift = (State & DFCS_PUSHED) ? 1 : 0;
    Glyph(State, [&](Integer Off, COLORREF Color) {
      Arrow(DC, TRect(R.Left + Off + Shift, R.Top + Off + Shift, R.Right + Off + Shift, R.Bottom + Off + Shift), Dir,
            Color);
    });
    return true;
  }
  case DFC_CAPTION:
    // ButtonFace paints the face while it works out the content rectangle, so the glyph comes out
    // on top of it.
    CaptionGlyph(DC, ButtonFace(DC, R, State), State);
    return true;
  case DFC_MENU:
  case DFC_POPUPMENU:
    MenuGlyph(DC, R, State);
    return true;
  default:
    return false;
  }
}

// ---------------------------------------------------------------------------
// Cursors.

namespace {

// Reads a .cur file: the first image of the directory and its hot spot.
std::optional<QCursor> CursorFromCurFile(const QByteArray& Data)
{
  // The file starts with a header of 6 bytes, followed by 16 bytes for each image, so 22 is the
  // least that holds one. The word at offset 2 is 2 for cursors, and in the first entry the words
  // at offsets 10 and 12 are the hot spot.
  if (Data.size() < 22 || qFromLittleEndian<quint16>(Data.constData() + 2) != 2)
    return std::nullopt;
  const int HotX = qFromLittleEndian<quint16>(Data.constData() + 10);
  const int HotY = qFromLittleEndian<quint16>(Data.constData() + 12);
  // The cursor format is tried first and the icon format next, since the two share their layout.
  // Data that neither reads gives no cursor.
  QImage Image = QImage::fromData(Data, "CUR");
  if (Image.isNull())
    Image = QImage::fromData(Data, "ICO");
  if (Image.isNull())
    return std::nullopt;
  return QCursor(QPixmap::fromImage(Image), HotX, HotY);
}

} // namespace

HCURSOR LoadCursor(void*, Integer Id)
{
  static const std::pair<Integer, Qt::CursorShape> Shapes[] = {
    {IDC_ARROW, Qt::ArrowCursor}, {IDC_IBEAM, Qt::IBeamCursor}, {IDC_WAIT, Qt::WaitCursor},
    {IDC_CROSS, Qt::CrossCursor}, {IDC_UPARROW, Qt::UpArrowCursor}, {IDC_SIZENWSE, Qt::SizeFDiagCursor},
    {IDC_SIZENESW, Qt::SizeBDiagCursor}, {IDC_SIZEWE, Qt::SizeHorCursor}, {IDC_SIZENS, Qt::SizeVerCursor},
    {IDC_SIZEALL, Qt::SizeAllCursor}, {IDC_NO, Qt::ForbiddenCursor}, {IDC_HAND, Qt::PointingHandCursor},
    {IDC_APPSTARTING, Qt::BusyCursor}, {IDC_HELP, Qt::WhatsThisCursor}};
  // The nodes of a std::map do not move when others are added, so the pointers answered stay
  // valid. The map owns the handles, and callers must not delete them.
  static std::map<Integer, TCursorHandle> Loaded;
  for (const auto& [I, Shape] : Shapes)
    if (I == Id) {
      // Finds or creates the entry in one step; the Qt cursor is built the first time an Id is
      // asked for.
      auto [It, New] = Loaded.try_emplace(Id);
      if (New)
        It->second.Cursor = QCursor(Shape);
      return &It->second;
    }
  return nullptr;
}

HCURSOR LoadCursor(void*, const String& Name)
{
  // Cached under the upper-case name, so repeated requests match in any case, while the resource
  // path uses the name as it was written. A name that was not found is not remembered and is
  // looked for again on the next call.
  static std::map<String, TCursorHandle> Loaded;
  if (auto It = Loaded.find(Name.toUpper()); It != Loaded.end())
    return &It->second;
  std::optional<QCursor> Cursor;
  const String Base = QStringLiteral(":/cursors/") + Name;
  if (QFile Cur(Base + QStringLiteral(".cur")); Cur.open(QIODevice::ReadOnly))
    Cursor = CursorFromCurFile(Cur.readAll());
  if (!Cursor) {
    // Here the hot spot comes from text entries stored in the image. A missing or unreadable entry
    // counts as 0, the left or top edge.
    const QImage Image(Base + QStringLiteral(".png"));
    if (!Image.isNull())
      Cursor = QCursor(QPixmap::fromImage(Image), Image.text(QStringLiteral("HotSpotX")).toInt(),
                       Image.text(QStringLiteral("HotSpotY")).toInt());
  }
  if (!Cursor)
    return nullptr;
  TCursorHandle& H = Loaded[Name.toUpper()];
  H.Cursor = *Cursor;
  return &H;
}
