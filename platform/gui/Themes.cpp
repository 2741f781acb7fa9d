// Themes.cpp: the named styles, their system colours and Qt palettes.
#include "platform/gui/Themes.h"

#include "platform/gui/GraphicsQt.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOption>

#include <array>
#include <memory>

namespace {

using TColorTable = std::array<COLORREF, COLOR_ENDCOLORS + 1>;

// Splits a 0xRRGGBB number into bytes: 0x0075D2 gives red 0x00, green 0x75 and blue 0xD2. The
// casts to Byte drop the higher bits, so no masking is needed. The tables below can thus be
// written in the usual web order, whatever order a COLORREF keeps its bytes in.
constexpr COLORREF Hex(unsigned RGBValue)
{
  return RGB(Byte(RGBValue >> 16), Byte(RGBValue >> 8), Byte(RGBValue));
}

// The plain look: the usual light desktop colours. Every style's selection
// (highlight and its text) and window text keep a contrast of 4.5:1 at least.
TColorTable PlainColors()
{
  // Zeroed first, so an index missing from the list reads as black rather than as garbage.
  TColorTable T{};
  const std::pair<int, unsigned> V[] = {
    {COLOR_SCROLLBAR, 0xC8C8C8}, {COLOR_BACKGROUND, 0x000000}, {COLOR_ACTIVECAPTION, 0x99B4D1},
    {COLOR_INACTIVECAPTION, 0xBFCDDB}, {COLOR_MENU, 0xF0F0F0}, {COLOR_WINDOW, 0xFFFFFF},
    {COLOR_WINDOWFRAME, 0x646464}, {COLOR_MENUTEXT, 0x000000}, {COLOR_WINDOWTEXT, 0x000000},
    {COLOR_CAPTIONTEXT, 0x000000}, {COLOR_ACTIVEBORDER, 0xB4B4B4}, {COLOR_INACTIVEBORDER, 0xF4F7FC},
    {COLOR_APPWORKSPACE, 0xABABAB}, {COLOR_HIGHLIGHT, 0x0075D2}, {COLOR_HIGHLIGHTTEXT, 0xFFFFFF},
    {COLOR_BTNFACE, 0xF0F0F0}, {COLOR_BTNSHADOW, 0xA0A0A0}, {COLOR_GRAYTEXT, 0x6D6D6D},
    {COLOR_BTNTEXT, 0x000000}, {COLOR_INACTIVECAPTIONTEXT, 0x000000}, {COLOR_BTNHIGHLIGHT, 0xFFFFFF},
    {COLOR_3DDKSHADOW, 0x696969}, {COLOR_3DLIGHT, 0xE3E3E3}, {COLOR_INFOTEXT, 0x000000},
    {COLOR_INFOBK, 0xFFFFE1}, {25, 0xB5B5B5}, {COLOR_HOTLIGHT, 0x0066CC},
    {COLOR_GRADIENTACTIVECAPTION, 0xB9D1EA}, {COLOR_GRADIENTINACTIVECAPTION, 0xD7E4F2},
    {COLOR_MENUHILIGHT, 0x3399FF}, {COLOR_MENUBAR, 0xF0F0F0}};
  // The index is not checked here, so an entry added to the list must lie between 0 and
  // COLOR_ENDCOLORS. If an index is listed twice, the later entry wins.
  for (const auto& [I, C] : V)
    T[std::size_t(I)] = Hex(C);
  return T;
}

// A style from a few base colours (as RGB hex).
struct TStyleDef {
  const char* Name;
  // StyleDefs fills these by position, so a field added or moved here must be added or moved in
  // each of its rows too.
  unsigned Face, Window, Text, WindowText, Highlight, HighlightText, Shadow, Light, GrayText;
};

// The order of the rows is the order in which StyleNames lists them. For Graphite, Face is
// 0x3C3F41, Window 0x2B2B2B and Highlight 0x4B6EAF.
const TStyleDef StyleDefs[] = {
  {"Graphite", 0x3C3F41, 0x2B2B2B, 0xE6E6E6, 0xE6E6E6, 0x4B6EAF, 0xFFFFFF, 0x252526, 0x5A5D5F, 0x8C8C8C},
  {"Ocean", 0xD9E6F2, 0xF5F9FD, 0x0F2A44, 0x0F2A44, 0x1F5F9F, 0xFFFFFF, 0x8EA9C4, 0xEEF4FA, 0x6A7F94},
  {"Emerald", 0xDDEEE2, 0xF7FCF8, 0x123D22, 0x123D22, 0x1E7B45, 0xFFFFFF, 0x8DB89C, 0xF0F8F2, 0x62806C},
  {"Sand", 0xEFE6D6, 0xFCF9F3, 0x3B2F1E, 0x3B2F1E, 0x9A6119, 0xFFFFFF, 0xBCA88A, 0xF7F1E6, 0x857661},
};

// Spreads the few base colours of a definition over the whole table. It starts from the plain
// colours, so an index not set here, such as COLOR_WINDOWFRAME or COLOR_BACKGROUND, keeps its
// plain value.
TColorTable TableFor(const TStyleDef& D)
{
  TColorTable T = PlainColors();
  auto Set = [&T](int I, unsigned C) { T[std::size_t(I)] = Hex(C); };
  for (int I : {COLOR_BTNFACE, COLOR_MENU, COLOR_MENUBAR, COLOR_SCROLLBAR})
    Set(I, D.Face);
  Set(COLOR_WINDOW, D.Window);
  Set(COLOR_APPWORKSPACE, D.Face);
  for (int I : {COLOR_BTNTEXT, COLOR_MENUTEXT, COLOR_CAPTIONTEXT, COLOR_INFOTEXT, COLOR_INACTIVECAPTIONTEXT})
    Set(I, D.Text);
  Set(COLOR_WINDOWTEXT, D.WindowText);
  Set(COLOR_HIGHLIGHT, D.Highlight);
  Set(COLOR_MENUHILIGHT, D.Highlight);
  // Hot links and highlighted menu items share the selection colour in these styles, whereas the
  // plain table gives each of the three its own.
  Set(COLOR_HOTLIGHT, D.Highlight);
  Set(COLOR_HIGHLIGHTTEXT, D.HighlightText);
  Set(COLOR_BTNSHADOW, D.Shadow);
  Set(COLOR_3DDKSHADOW, D.Shadow);
  Set(COLOR_BTNHIGHLIGHT, D.Light);
  Set(COLOR_3DLIGHT, D.Light);
  Set(COLOR_GRAYTEXT, D.GrayText);
  // The hint's background must follow the style because its text does: Graphite's light 0xE6E6E6
  // text could hardly be read on the plain 0xFFFFE1.
  Set(COLOR_INFOBK, D.Window);
  return T;
}

// What the whole program shares about the active style. Active, Colors and Services describe one
// and the same style, so SetStyle replaces them together.
struct TStyleState {
  String Active = QStringLiteral("Windows");
  TColorTable Colors = PlainColors();
  std::unique_ptr<TCustomStyleServices> Services = std::make_unique<TCustomStyleServices>(QStringLiteral("Windows"));
  // May be empty, so it is tested before it is called.
  TStyleChangedHook Hook;
  bool SystemThemes = true;
};

// A local static, built at the first call, so code that runs during static initialisation can
// already ask for colours.
TStyleState& State()
{
  static TStyleState S;
  return S;
}

// Translates the system colours into Qt's roles. The names cross over: Qt's Window is the ground
// of a form and takes COLOR_BTNFACE, while COLOR_WINDOW, the ground of edits and lists, becomes
// Qt's Base. The text roles are paired the same way.
QPalette PaletteFrom(const TColorTable& T)
{
  auto C = [&T](int I) { return ToQColor(T[std::size_t(I)]); };
  QPalette P;
  P.setColor(QPalette::Window, C(COLOR_BTNFACE));
  P.setColor(QPalette::WindowText, C(COLOR_BTNTEXT));
  P.setColor(QPalette::Base, C(COLOR_WINDOW));
  P.setColor(QPalette::AlternateBase, C(COLOR_3DLIGHT));
  P.setColor(QPalette::Text, C(COLOR_WINDOWTEXT));
  P.setColor(QPalette::Button, C(COLOR_BTNFACE));
  P.setColor(QPalette::ButtonText, C(COLOR_BTNTEXT));
  P.setColor(QPalette::Highlight, C(COLOR_HIGHLIGHT));
  P.setColor(QPalette::HighlightedText, C(COLOR_HIGHLIGHTTEXT));
  P.setColor(QPalette::ToolTipBase, C(COLOR_INFOBK));
  P.setColor(QPalette::ToolTipText, C(COLOR_INFOTEXT));
  P.setColor(QPalette::Light, C(COLOR_BTNHIGHLIGHT));
  P.setColor(QPalette::Midlight, C(COLOR_3DLIGHT));
  P.setColor(QPalette::Mid, C(COLOR_BTNSHADOW));
  P.setColor(QPalette::Dark, C(COLOR_BTNSHADOW));
  P.setColor(QPalette::Shadow, C(COLOR_3DDKSHADOW));
  P.setColor(QPalette::PlaceholderText, C(COLOR_GRAYTEXT));
  // Must follow the calls above: setColor without a group writes all the groups, and would
  // overwrite the grey set here for the disabled one.
  for (auto Role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    P.setColor(QPalette::Disabled, Role, C(COLOR_GRAYTEXT));
  return P;
}

// Finds a definition whatever the case of Name, or null when there is none. The system style has
// no definition, so callers test for it first. The pointer is into a static array and stays valid.
const TStyleDef* FindDef(const String& Name)
{
  for (const TStyleDef& D : StyleDefs)
    if (Name.compare(QLatin1String(D.Name), Qt::CaseInsensitive) == 0)
      return &D;
  return nullptr;
}

} // namespace

// The style manager's error dialog (Dialogs.cpp).
void ShowStyleError(const String& Message);

// Reads the active style's table, so the answer changes with SetStyle. An index out of range gives
// 0, which can't be told from black.
COLORREF GetSysColor(Integer Index)
{
  if (Index < 0 || Index > COLOR_ENDCOLORS)
    return 0;
  return State().Colors[std::size_t(Index)];
}

bool TCustomStyleServices::IsSystemStyle() const { return FName == TStyleManager::SystemStyleName(); }
// A custom style counts as enabled whatever the system themes flag says; the flag matters for the
// system style alone.
bool TCustomStyleServices::Enabled() const { return !IsSystemStyle() || State().SystemThemes; }

TColor TCustomStyleServices::GetSystemColor(TColor Color) const { return ColorToRGB(Color); }

QStringList TStyleManager::StyleNames()
{
  QStringList Names{SystemStyleName()};
  for (const TStyleDef& D : StyleDefs)
    Names << QString::fromLatin1(D.Name);
  return Names;
}

// The state keeps ownership. SetStyle destroys this object and makes a new one, so a caller must
// ask again after a change of style instead of keeping the pointer.
TCustomStyleServices* TStyleManager::ActiveStyle() { return State().Services.get(); }
bool TStyleManager::IsCustomStyleActive() { return !ActiveStyle()->IsSystemStyle(); }
TCustomStyleServices* StyleServices() { return TStyleManager::ActiveStyle(); }
TCustomStyleServices* ThemeServices() { return StyleServices(); }
bool ThemeServicesEnabled() { return StyleServices()->Enabled(); }
bool TStyleManager::SystemThemesEnabled() { return State().SystemThemes; }

// Setting the value it already has does nothing and doesn't call the hook. Otherwise the value is
// stored first, so the hook already sees the new one.
void TStyleManager::SetSystemThemesEnabled(bool Value)
{
  TStyleState& S = State();
  if (Value == S.SystemThemes)
    return;
  S.SystemThemes = Value;
  if (S.Hook)
    S.Hook();
}

// There is one hook: a new one replaces the last, and it isn't called until the next change.
void SetStyleChangedHook(TStyleChangedHook Hook) { State().Hook = std::move(Hook); }

// Switches the colour table, the services object, the Qt palette and then the listeners, in that
// order. The name is matched without regard to case and stored in its canonical spelling, so
// "ocean" becomes "Ocean".
void TStyleManager::SetStyle(const String& Name)
{
  const bool Plain = Name.compare(SystemStyleName(), Qt::CaseInsensitive) == 0;
  const TStyleDef* Def = Plain ? nullptr : FindDef(Name);
  // Thrown before anything is changed, so an unknown name leaves the previous style fully in
  // force.
  if (!Plain && !Def)
    throw EStyleEngineException(QStringLiteral("Style '%1' not found").arg(Name));
  TStyleState& S = State();
  const String Canonical = Plain ? SystemStyleName() : QString::fromLatin1(Def->Name);
  S.Colors = Plain ? PlainColors() : TableFor(*Def);
  S.Active = Canonical;
  S.Services = std::make_unique<TCustomStyleServices>(Canonical);
  // Without an application there is no palette to set, but the colours and services above have
  // changed all the same.
  if (qApp) {
    // Fusion draws from the palette, which native styles may ignore in part. It is installed just
    // once, since a new application style makes Qt polish every widget again.
    if (!qApp->style() || qApp->style()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0)
      QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // Set after the style, so that the palette of the chosen colours is the one that stands.
    QApplication::setPalette(PaletteFrom(S.Colors));
  }
  // Last, so that the hook finds colours, services and palette all new. It also runs when the same
  // style is set again.
  if (S.Hook)
    S.Hook();
}

// Turns the exception for an unknown style into false, with a dialog if asked for. Exceptions of
// other types pass through to the caller.
bool TStyleManager::TrySetStyle(const String& Name, bool ShowErrorDialog)
{
  try {
    SetStyle(Name);
    return true;
  } catch (const EStyleEngineException& E) {
    if (ShowErrorDialog)
      ShowStyleError(E.Message());
    return false;
  }
}

// ---------------------------------------------------------------------------
// Themed elements, drawn by the application's Qt style with the palette of
// the active style, so "Windows" stays plain and the others take their colours.

namespace {

// The order is part of the contract: LookIn casts an offset from 0 to 3 straight to this type. As
// it masks with 3, it also serves several rows of four: offset 6 gives 2, Pressed in the second
// row.
enum class TLook { Normal, Hot, Pressed, Disabled };

// Four states in a row (normal, hot, pressed, disabled) from First on.
TLook LookIn(Integer Part, Integer First) { return TLook((Part - First) & 3); }

// Null unless the running application is a QApplication; a console or plain core application has
// no widget style. Callers must test for it before drawing or measuring.
QStyle* Style() { return qobject_cast<QApplication*>(QCoreApplication::instance()) ? QApplication::style() : nullptr; }

// Puts a look into a style option. It assigns the state afresh and may switch the palette's colour
// group, so callers set the palette before this call and add their own state flags after it.
void SetLook(QStyleOption& O, TLook Look)
{
  O.state = QStyle::State_Enabled | QStyle::State_Active;
  switch (Look) {
  case TLook::Normal: O.state |= QStyle::State_Raised; break;
  case TLook::Hot: O.state |= QStyle::State_Raised | QStyle::State_MouseOver; break;
  case TLook::Pressed: O.state |= QStyle::State_Sunken; break;
  case TLook::Disabled: O.state &= ~QStyle::State_Enabled; O.state |= QStyle::State_Raised; break;
  }
  // The state flag alone doesn't change which colours the palette hands out; making the Disabled
  // group current gives the greyed text to lookups that name no group.
  if (Look == TLook::Disabled)
    O.palette.setCurrentColorGroup(QPalette::Disabled);
}

void PanelWithArrow(QPainter& P, QStyle* S, const QRect& R, TLook Look, QStyle::PrimitiveElement Arrow)
{
  QStyleOptionButton B;
  B.rect = R;
  B.palette = QApplication::palette();
  SetLook(B, Look);
  S->drawPrimitive(QStyle::PE_PanelButtonCommand, &B, &P);
  // Copies the common part of the option, so the arrow has the panel's state and palette and
  // differs in its rectangle.
  QStyleOption A = B;
  // The arrow takes half the shorter side, but at least 4 pixels. In a 17 by 20 button Side is 8
  // and, with the centre at (8, 9), the arrow starts at (5, 6). The added 1 makes up for QRect's
  // centre rounding down.
  const int Side = std::max(4, std::min(R.width(), R.height()) / 2);
  A.rect = QRect(R.center().x() - Side / 2 + 1, R.center().y() - Side / 2 + 1, Side, Side);
  // A pressed arrow moves a pixel right and down, as if pushed in with its button.
  if (Look == TLook::Pressed)
    A.rect.translate(1, 1);
  S->drawPrimitive(Arrow, &A, &P);
}

void Indicator(QPainter& P, QStyle* S, const QRect& R, TLook Look, QStyle::State Check,
               QStyle::PrimitiveElement Element)
{
  QStyleOptionButton B;
  B.palette = QApplication::palette();
  SetLook(B, Look);
  // After SetLook, which would otherwise wipe the check state.
  B.state |= Check;
  const int W = S->pixelMetric(QStyle::PM_IndicatorWidth), H = S->pixelMetric(QStyle::PM_IndicatorHeight);
  // The mark keeps the style's own size and is centred in R: one 14 pixels wide in a 21 pixel cell
  // starts 3 pixels in.
  B.rect = QRect(R.left() + (R.width() - W) / 2, R.top() + (R.height() - H) / 2, W, H);
  S->drawPrimitive(Element, &B, &P);
}

void CloseButton(QPainter& P, QStyle* S, const QRect& R, TLook Look)
{
  QStyleOptionToolButton B;
  B.rect = R;
  B.palette = QApplication::palette();
  SetLook(B, Look);
  // At rest and when disabled the cross stands alone, without a button behind it.
  if (Look != TLook::Normal && Look != TLook::Disabled)
    S->drawPrimitive(QStyle::PE_PanelButtonTool, &B, &P);
  // The cross in the text colour: two strokes, a quarter in from the edges.
  const int Inset = std::max(2, std::min(R.width(), R.height()) / 4);
  // In a 16 by 16 button the inset is 4, so the strokes run between pixels 4 and 11. In one of 6
  // by 6 a quarter would be 1, and the minimum of 2 applies.
  const QRect X = R.adjusted(Inset, Inset, -Inset, -Inset);
  P.setRenderHint(QPainter::Antialiasing, true);
  // Taken from the option's palette, not the application's, so that a disabled button draws its
  // cross in the disabled group's colour.
  P.setPen(QPen(B.palette.color(QPalette::ButtonText), 1.5));
  P.drawLine(X.topLeft(), X.bottomRight());
  P.drawLine(X.topRight(), X.bottomLeft());
}

// With Bottom set it draws a line on the right edge as well as the bottom one. Both lie inside R,
// since QRect's right and bottom are its last pixels.
void FillCell(QPainter& P, const QRect& R, COLORREF Fill, const QColor& Border, bool Bottom)
{
  P.fillRect(R, ToQColor(Fill));
  if (!Bottom)
    return;
  P.fillRect(QRect(R.left(), R.bottom(), R.width(), 1), Border);
  P.fillRect(QRect(R.right(), R.top(), 1, R.height()), Border);
}

// Paints one element into P, whose origin is the element's top-left corner.
bool PaintElement(QPainter& P, const TThemedElementDetails& D, const QRect& R)
{
  QStyle* S = Style();
  if (!S)
    return false;
  const QPalette Pal = QApplication::palette();
  // The part numbers are compared as ranges and offsets below, so the code depends on the order of
  // the enumerators, above all on rows of four states in the order of TLook.
  const Integer Part = D.Part;
  switch (D.Element) {
  case teButton: {
    if (Part >= Integer(tbPushButtonNormal) && Part <= Integer(tbPushButtonDefaulted)) {
      QStyleOptionButton B;
      B.rect = R;
      B.palette = Pal;
      // The default button isn't one of the four states: it looks normal and is told apart by the
      // feature flag below.
      SetLook(B, Part == Integer(tbPushButtonDefaulted) ? TLook::Normal : LookIn(Part, Integer(tbPushButtonNormal)));
      if (Part == Integer(tbPushButtonDefaulted))
        B.features |= QStyleOptionButton::DefaultButton;
      S->drawControl(QStyle::CE_PushButtonBevel, &B, &P);
      return true;
    }
    if (Part >= Integer(tbRadioButtonUncheckedNormal) && Part <= Integer(tbRadioButtonCheckedDisabled)) {
      const bool On = Part >= Integer(tbRadioButtonCheckedNormal);
      // One base serves both rows, because the checked row begins a multiple of four after the
      // unchecked one and the mask in LookIn drops the difference.
      Indicator(P, S, R, LookIn(Part, Integer(tbRadioButtonUncheckedNormal)), On ? QStyle::State_On : QStyle::State_Off,
                QStyle::PE_IndicatorRadioButton);
      return true;
    }
    if (Part >= Integer(tbCheckBoxUncheckedNormal) && Part <= Integer(tbCheckBoxMixedDisabled)) {
      // Which row of four the part is in: unchecked, checked or mixed. Offset 6 gives Kind 1 and
      // look 2, a checked box pressed; offset 9 gives Kind 2 and look 1, a mixed box under the
      // mouse.
      const Integer Kind = (Part - Integer(tbCheckBoxUncheckedNormal)) / 4;
      const QStyle::State Check = Kind == 0 ? QStyle::State_Off : Kind == 1 ? QStyle::State_On : QStyle::State_NoChange;
      Indicator(P, S, R, LookIn(Part, Integer(tbCheckBoxUncheckedNormal)), Check, QStyle::PE_IndicatorCheckBox);
      return true;
    }
    if (Part == Integer(tbGroupBoxNormal) || Part == Integer(tbGroupBoxDisabled)) {
      QStyleOptionFrame F;
      F.rect = R;
      F.palette = Pal;
      SetLook(F, Part == Integer(tbGroupBoxNormal) ? TLook::Normal : TLook::Disabled);
      F.lineWidth = 1;
      S->drawPrimitive(QStyle::PE_FrameGroupBox, &F, &P);
      return true;
    }
    return false;
  }
  case teComboBox:
    if (Part < Integer(tcDropDownButtonNormal))
      return false;
    PanelWithArrow(P, S, R, LookIn(Part, Integer(tcDropDownButtonNormal)), QStyle::PE_IndicatorArrowDown);
    return true;
  case teSpin: {
    if (Part < Integer(tsUpNormal))
      return false;
    // In the order of the spin parts, four states to each arrow: offset 5 from tsUpNormal picks
    // the second arrow, down, in its hot look.
    static const QStyle::PrimitiveElement Arrows[] = {QStyle::PE_IndicatorArrowUp, QStyle::PE_IndicatorArrowDown,
                                                       QStyle::PE_IndicatorArrowRight, QStyle::PE_IndicatorArrowLeft};
    PanelWithArrow(P, S, R, LookIn(Part, Integer(tsUpNormal)), Arrows[(Part - Integer(tsUpNormal)) / 4]);
    return true;
  }
  case teToolBar: {
    if (Part < Integer(ttbButtonNormal))
      return false;
    QStyleOptionToolButton B;
    B.rect = R;
    B.palette = Pal;
    const bool Checked = Part >= Integer(ttbButtonChecked);
    // The checked parts don't form a row of four, so their look is chosen by name; LookIn serves
    // the unchecked ones.
    SetLook(B, Checked ? (Part == Integer(ttbButtonCheckedHot) ? TLook::Hot : TLook::Normal)
                       : LookIn(Part, Integer(ttbButtonNormal)));
    B.state |= QStyle::State_AutoRaise;
    if (Checked)
      B.state |= QStyle::State_On | QStyle::State_Sunken;
    S->drawPrimitive(QStyle::PE_PanelButtonTool, &B, &P);
    return true;
  }
  case teScrollBar: {
    if (Part < Integer(tsSizeBoxRightAlign))
      return false;
    static const Qt::Corner Corners[] = {Qt::BottomRightCorner, Qt::BottomLeftCorner, Qt::TopRightCorner,
                                         Qt::TopLeftCorner};
    QStyleOptionSizeGrip G;
    G.rect = R;
    G.palette = Pal;
    SetLook(G, TLook::Normal);
    G.corner = Corners[Part - Integer(tsSizeBoxRightAlign)];
    // The grip doesn't cover its whole square, so the ground is painted first; otherwise what was
    // there before would show through.
    P.fillRect(R, Pal.color(QPalette::Window));
    S->drawControl(QStyle::CE_SizeGrip, &G, &P);
    return true;
  }
  case teTreeview: {
    if (Part < Integer(ttGlyphClosed))
      return false;
    QStyleOption O;
    O.rect = R;
    O.palette = Pal;
    SetLook(O, TLook::Normal);
    // Marks the node as having children, without which the style draws no expander; State_Open
    // then chooses the opened form.
    O.state |= QStyle::State_Children;
    if (Part == Integer(ttGlyphOpened))
      O.state |= QStyle::State_Open;
    S->drawPrimitive(QStyle::PE_IndicatorBranch, &O, &P);
    return true;
  }
  case teGrid: {
    const TThemedGrid G = TThemedGrid(Part);
    const QColor Border = Pal.color(QPalette::Mid);
    switch (G) {
    case tgCellNormal: case tgGradientCellNormal: case tgClassicCellNormal:
      FillCell(P, R, GetSysColor(COLOR_WINDOW), Border, false);
      return true;
    case tgCellSelected: case tgGradientCellSelected: case tgClassicCellSelected:
      FillCell(P, R, GetSysColor(COLOR_HIGHLIGHT), Border, false);
      return true;
    case tgClassicFixedCellNormal: case tgClassicFixedCellHot: case tgClassicFixedCellPressed:
      // Classic fixed cells show the pressed state by a darker fill; the hot one looks like the
      // normal one.
      FillCell(P, R, GetSysColor(G == tgClassicFixedCellPressed ? COLOR_BTNSHADOW : COLOR_BTNFACE), Border, true);
      return true;
    case tgFixedCellNormal: case tgFixedCellHot: case tgFixedCellPressed:
    case tgGradientFixedCellNormal: case tgGradientFixedCellHot: case tgGradientFixedCellPressed: {
      QStyleOptionHeader H;
      H.rect = R;
      H.palette = Pal;
      // Themed and gradient headers are separate rows, so the state is counted from the start of
      // the row the part is in.
      const Integer First = G >= tgGradientFixedCellNormal ? Integer(tgGradientFixedCellNormal) : Integer(tgFixedCellNormal);
      SetLook(H, LookIn(Part, First));
      S->drawControl(QStyle::CE_HeaderSection, &H, &P);
      return true;
    }
    default: return false;
    }
  }
  case teListView: {
    if (Part < Integer(tlListItemNormal))
      return false;
    const TThemedListview L = TThemedListview(Part);
    QStyleOptionViewItem V;
    V.rect = R;
    V.palette = Pal;
    SetLook(V, L == tlListItemDisabled ? TLook::Disabled : TLook::Normal);
    V.showDecorationSelected = true;
    V.viewItemPosition = QStyleOptionViewItem::OnlyOne;
    if (L == tlListItemHot)
      V.state |= QStyle::State_MouseOver;
    if (L == tlListItemSelected || L == tlListItemSelectedNotFocus || L == tlGroupHeaderCloseSelected)
      V.state |= QStyle::State_Selected;
    if (L == tlListItemSelectedNotFocus) {
      // A selection without the focus is the highlight faded towards the
      // window, so that it stays apart from the focused one.
      const QColor H = ToQColor(GetSysColor(COLOR_HIGHLIGHT)), W = ToQColor(GetSysColor(COLOR_WINDOW));
      // Goes 60 per cent of the way from one channel to the other. With the plain colours,
      // 0x0075D2 towards white gives red 153, green 117 + 82 = 199 and blue 210 + 27 = 237. A
      // darker window works too, the difference then being negative.
      auto Fade = [](int From, int To) { return From + (To - From) * 60 / 100; };
      V.palette.setColor(QPalette::Inactive, QPalette::Highlight,
                         QColor(Fade(H.red(), W.red()), Fade(H.green(), W.green()), Fade(H.blue(), W.blue())));
      V.state &= ~QStyle::State_Active;
      // The faded colour was put in the Inactive group, so that group must be the current one for
      // the style to find it; clearing State_Active above says the same through the state.
      V.palette.setCurrentColorGroup(QPalette::Inactive);
    }
    S->drawPrimitive(QStyle::PE_PanelItemViewItem, &V, &P);
    return true;
  }
  case teMenu: {
    if (Part < Integer(tmPopupItemNormal))
      return false;
    const bool Hot = Part == Integer(tmPopupItemHot) || Part == Integer(tmPopupItemDisabledHot);
    // Takes in the disabled hot item too, which is why this is a range and not a single part.
    const bool Disabled = Part >= Integer(tmPopupItemDisabled);
    // The menu's background, and over it the style's highlighted item.
    P.fillRect(R, ToQColor(GetSysColor(COLOR_MENU)));
    // An item that isn't highlighted is nothing but the menu's background.
    if (!Hot)
      return true;
    // No text or icon is given, so the style draws just the highlight; the caption is drawn apart,
    // through DrawText.
    QStyleOptionMenuItem M;
    M.rect = R;
    M.palette = Pal;
    SetLook(M, Disabled ? TLook::Disabled : TLook::Normal);
    M.state |= QStyle::State_Selected;
    M.menuItemType = QStyleOptionMenuItem::Normal;
    M.checkType = QStyleOptionMenuItem::NotCheckable;
    S->drawControl(QStyle::CE_MenuItem, &M, &P);
    return true;
  }
  case teWindow: {
    const TThemedWindow W = TThemedWindow(Part);
    switch (W) {
    case twSmallCaptionActive: case twSmallCaptionInactive: {
      const bool Active = W == twSmallCaptionActive;
      // Runs from left to right, from the caption colour to its gradient partner.
      QLinearGradient Fill(R.topLeft(), R.topRight());
      Fill.setColorAt(0, ToQColor(GetSysColor(Active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION)));
      Fill.setColorAt(1, ToQColor(GetSysColor(Active ? COLOR_GRADIENTACTIVECAPTION : COLOR_GRADIENTINACTIVECAPTION)));
      P.fillRect(R, Fill);
      return true;
    }
    case twSmallFrameBottomActive: case twSmallFrameBottomInactive:
      P.fillRect(R, ToQColor(GetSysColor(W == twSmallFrameBottomActive ? COLOR_ACTIVEBORDER : COLOR_INACTIVEBORDER)));
      return true;
    case twSmallCloseButtonNormal: case twSmallCloseButtonHot: case twSmallCloseButtonPushed:
    case twSmallCloseButtonDisabled:
      CloseButton(P, S, R, LookIn(Part, Integer(twSmallCloseButtonNormal)));
      return true;
    default: return false;
    }
  }
  case teToolTip:
    if (Part == Integer(tttStandardNormal)) {
      P.fillRect(R, Pal.color(QPalette::ToolTipBase));
      // A one pixel line along the top edge, in the text colour.
      P.fillRect(QRect(R.topLeft(), QSize(R.width(), 1)), Pal.color(QPalette::ToolTipText));
      return true;
    }
    if (Part < Integer(tttCloseNormal))
      return false;
    CloseButton(P, S, R, TLook(Part - Integer(tttCloseNormal)));
    return true;
  }
  return false;
}

// Tells whether a part stands for a disabled state, so that GetElementColor can grey its text. It
// must be kept in step with the part ranges PaintElement uses.
bool IsDisabled(const TThemedElementDetails& D)
{
  switch (D.Element) {
  case teButton:
    if (D.Part == Integer(tbGroupBoxDisabled))
      return true;
    if (D.Part >= Integer(tbPushButtonNormal) && D.Part < Integer(tbPushButtonDefaulted))
      return LookIn(D.Part, Integer(tbPushButtonNormal)) == TLook::Disabled;
    // Radio buttons and check boxes are taken as one run of rows of four, so a single base finds
    // the disabled state in all of them.
    return D.Part >= Integer(tbRadioButtonUncheckedNormal) && D.Part <= Integer(tbCheckBoxMixedDisabled) &&
           LookIn(D.Part, Integer(tbRadioButtonUncheckedNormal)) == TLook::Disabled;
  case teComboBox: return D.Part == Integer(tcDropDownButtonDisabled);
  case teToolBar: return D.Part == Integer(ttbButtonDisabled);
  case teListView: return D.Part == Integer(tlListItemDisabled);
  case teWindow: return D.Part == Integer(twSmallCloseButtonDisabled);
  case teMenu: return D.Part >= Integer(tmPopupItemDisabled);
  default: return false;
  }
}

} // namespace

// Draws an element at R, limited to ClipRect if one is given. False means that nothing was drawn
// because the context, the rectangle, the style or the part can't serve, so a caller can fall back
// on its own drawing.
bool TCustomStyleServices::DrawElement(HDC DC, const TThemedElementDetails& Details, const TRect& R,
                                       const TRect* ClipRect) const
{
  if (!DC || R.IsEmpty() || !Style())
    return false;
  // Painted once into an image of the element's size, then placed like a
  // bitmap, so a metafile records it and any mapping applies to it.
  QImage Image(R.Width(), R.Height(), QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds undefined pixels, and the styles leave parts of the element uncovered.
  Image.fill(Qt::transparent);
  {
    // The inner block ends this painter before the image is read below. The element is painted at
    // the origin; R's position comes in when the image is placed.
    QPainter P(&Image);
    if (!PaintElement(P, Details, QRect(0, 0, R.Width(), R.Height())))
      return false;
  }
  TRect Clip = R;
  // Nothing is visible, which still counts as success. The test comes after painting, so a part
  // that can't be drawn reports false even when it is clipped away.
  if (ClipRect && !IntersectRect(Clip, R, *ClipRect))
    return true;
  // The visible piece in the image's own coordinates. With R from (10, 10) to (30, 30) and a clip
  // from (20, 0) to (100, 20), Clip is (20, 10) to (30, 20) and Source (10, 0) to (20, 10). Both
  // have the same size, so nothing is scaled.
  const TRect Source(Clip.Left - R.Left, Clip.Top - R.Top, Clip.Right - R.Left, Clip.Bottom - R.Top);
  if (DC->Recorder)
    DC->Recorder->StretchImage(Clip, Image, Source);
  if (DC->Painter && DC->Painter->isActive()) {
    DC->Painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    DC->Painter->drawImage(ToQRect(Clip), Image, ToQRect(Source));
  }
  return true;
}

// Picks a fill, a text and a border index for the element, then returns the active style's colour
// for the one asked for. Elements without a case of their own get the button colours, so it
// succeeds for any input.
bool TCustomStyleServices::GetElementColor(const TThemedElementDetails& Details, TElementColor ElementColor,
                                           TColor& Color) const
{
  Integer Fill = COLOR_BTNFACE, Text = COLOR_BTNTEXT, Border = COLOR_BTNSHADOW;
  if (Details.Element == teGrid) {
    const TThemedGrid G = TThemedGrid(Details.Part);
    const bool Selected = G == tgCellSelected || G == tgGradientCellSelected || G == tgClassicCellSelected;
    const bool Cell = Selected || G == tgCellNormal || G == tgGradientCellNormal || G == tgClassicCellNormal;
    if (Cell) {
      Fill = Selected ? COLOR_HIGHLIGHT : COLOR_WINDOW;
      Text = Selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT;
      Border = COLOR_3DLIGHT;
    }
  } else if (Details.Element == teListView) {
    const bool Selected = Details.Part == Integer(tlListItemSelected) || Details.Part == Integer(tlGroupHeaderCloseSelected);
    Fill = Selected ? COLOR_HIGHLIGHT : COLOR_WINDOW;
    Text = Selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT;
  } else if (Details.Element == teMenu) {
    const bool Hot = Details.Part == Integer(tmPopupItemHot) || Details.Part == Integer(tmPopupItemDisabledHot);
    Fill = Hot ? COLOR_MENUHILIGHT : COLOR_MENU;
    Text = Hot ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT;
  } else if (Details.Element == teToolTip) {
    Fill = COLOR_INFOBK;
    Text = COLOR_INFOTEXT;
    Border = COLOR_INFOTEXT;
  }
  // After the choices above, so that grey wins over the selected or highlighted text colour.
  if (IsDisabled(Details))
    Text = COLOR_GRAYTEXT;
  const Integer Index = ElementColor == ecFillColor ? Fill : ElementColor == ecTextColor ? Text : Border;
  Color = TColor(GetSysColor(Index));
  return true;
}

bool TCustomStyleServices::DrawText(HDC DC, const TThemedElementDetails& Details, const String& S, TRect& R,
                                    UINT Flags, TColor Color) const
{
  if (!DC)
    return false;
  TColor Text = Color;
  // clNone asks for the element's own text colour; any other value overrides it, even for a
  // disabled part.
  if (Text == clNone)
    GetElementColor(Details, ecTextColor, Text);
  const COLORREF OldColor = SetTextColor(DC, COLORREF(ColorToRGB(Text)));
  // Transparent, so the text doesn't paint a box over the element already drawn. The old mode and
  // colour are put back below, because the context belongs to the caller.
  const Integer OldMode = SetBkMode(DC, TRANSPARENT);
  ::DrawTextEx(DC, S, -1, R, Flags);
  SetBkMode(DC, OldMode);
  SetTextColor(DC, OldColor);
  return true;
}

bool TCustomStyleServices::GetElementContentRect(HDC, const TThemedElementDetails& Details, const TRect& BoundingRect,
                                                 TRect& ContentRect) const
{
  ContentRect = BoundingRect;
  QStyle* S = Style();
  // Push buttons ask the Qt style for their contents. Without a style they fall through to the
  // fixed margin below.
  if (S && Details.Element == teButton && Details.Part >= Integer(tbPushButtonNormal) &&
      Details.Part <= Integer(tbPushButtonDefaulted)) {
    QStyleOptionButton B;
    B.rect = ToQRect(BoundingRect);
    ContentRect = FromQRect(S->subElementRect(QStyle::SE_PushButtonContents, &B));
    return true;
  }
  const bool Framed = Details.Element == teButton || Details.Element == teToolBar || Details.Element == teComboBox ||
                      Details.Element == teSpin || Details.Element == teGrid;
  // Two pixels on each side: a 20 by 20 cell leaves 16 by 16. Elements without a frame keep the
  // whole bounding rectangle.
  if (Framed)
    InflateRect(ContentRect, -2, -2);
  return true;
}

// Gives natural sizes for elements that have one. On false, Size is left as the caller set it.
bool TCustomStyleServices::GetElementSize(HDC, const TThemedElementDetails& Details, TElementSize ElementSize,
                                          TSize& Size) const
{
  QStyle* S = Style();
  if (!S)
    return false;
  switch (Details.Element) {
  case teButton:
    if (Details.Part >= Integer(tbRadioButtonUncheckedNormal) && Details.Part <= Integer(tbRadioButtonCheckedDisabled)) {
      Size = TSize(S->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth), S->pixelMetric(QStyle::PM_ExclusiveIndicatorHeight));
      return true;
    }
    if (Details.Part >= Integer(tbCheckBoxUncheckedNormal) && Details.Part <= Integer(tbCheckBoxMixedDisabled)) {
      Size = TSize(S->pixelMetric(QStyle::PM_IndicatorWidth), S->pixelMetric(QStyle::PM_IndicatorHeight));
      return true;
    }
    return false;
  case teTreeview:
    Size = TSize(9, 9);
    return true;
  case teScrollBar:
    Size = TSize(GetSystemMetrics(SM_CXVSCROLL), GetSystemMetrics(SM_CYHSCROLL));
    return true;
  case teComboBox:
  case teSpin:
    // The one place where ElementSize matters: the minimum lowers the height to 8 pixels and keeps
    // the width.
    Size = TSize(GetSystemMetrics(SM_CXVSCROLL), ElementSize == esMinimum ? 8 : GetSystemMetrics(SM_CYHSCROLL));
    return true;
  case teWindow:
  case teToolTip:
    Size = TSize(GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON));
    return true;
  default:
    return false;
  }
}
