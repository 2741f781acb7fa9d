// disabled_look_sample.cpp: the look of disabled controls and of a list's
// current row in the style named by the program's argument, for the desktop
// test that checks them by pixel. The form holds a main menu with a disabled
// item, a disabled and an enabled button, a disabled edit with its disabled
// label, a search box with the focus and a list grid with a row select, as
// the client's lists open. The form's title tells the driver:
//   "LOOK: style=<active style> | focus=<control> | text=<button text colour> | grey=<grey text colour>
//    | window=<window colour> | off=<x,y,w,h> | on=<x,y,w,h> | edit=<x,y,w,h> | label=<x,y,w,h>
//    | menu_off=<x,y,w,h> | menu_on=<x,y,w,h> | row=<x,y,w,h> (the current row's name cell)"
// Rectangles are on the screen, colours RRGGBB. The style is the one
// VELMORA_SAMPLE_STYLE names ("Windows" without it).
#include "tests/desktop/DesktopSample.h"
#include "tests/desktop/PartsGridSample.h"

#include "gridlib/tools/DBGridEhToolCtrls.h"
#include "platform/data/DB.h"
#include "platform/gui/Menus.h"
#include "platform/gui/StdCtrls.h"
#include "platform/gui/Themes.h"

#include <QAction>
#include <QMenuBar>

#include <memory>

namespace {

String Colour(TColor C)
{
  const COLORREF R = ColorToRGB(C);
  return QStringLiteral("%1%2%3")
    .arg(GetRValue(R), 2, 16, QLatin1Char('0'))
    .arg(GetGValue(R), 2, 16, QLatin1Char('0'))
    .arg(GetBValue(R), 2, 16, QLatin1Char('0'));
}

String Box(const TPoint& At, Integer W, Integer H) { return QStringLiteral("%1,%2,%3,%4").arg(At.X).arg(At.Y).arg(W).arg(H); }

// A control's rectangle on the screen.
String Box(TControl* C) { return Box(C->ClientToScreen(TPoint(0, 0)), C->Width(), C->Height()); }

class TSampleForm : public TDesktopSampleForm {
public:
  explicit TSampleForm(TComponent* AOwner) : TDesktopSampleForm(AOwner)
  {
    SetBounds(150, 100, 600, 420);
    Menu = new TMainMenu(this);
    for (auto [Caption, Enabled] : {std::pair{"Справочники", false}, std::pair{"Отчеты", true}}) {
      auto* Item = new TMenuItem(this);
      Item->SetCaption(QString::fromUtf8(Caption));
      Item->SetEnabled(Enabled);
      Menu->Items()->Add(Item);
    }
    SetMenu(Menu);
    Off = MakeButton(QStringLiteral("Button1"), QStringLiteral("Добавить"), 8, false);
    On = MakeButton(QStringLiteral("Button2"), QStringLiteral("Изменить"), 120, true);
    Label = new TLabel(this);
    Label->SetParent(this);
    Label->SetBounds(240, 12, 90, 16);
    Label->SetCaption(QStringLiteral("Количество:"));
    Label->SetEnabled(false);
    Box2 = new TEdit(this);
    Box2->SetName(QStringLiteral("Edit2"));
    Box2->SetParent(this);
    Box2->SetBounds(340, 8, 200, 24);
    Box2->SetText(QStringLiteral("Запрещено"));
    Box2->SetEnabled(false);
    Edit = new TEdit(this);
    Edit->SetName(QStringLiteral("Edit1"));
    Edit->SetParent(this);
    Edit->SetBounds(8, 44, 200, 24);

    // As the client's list forms have it.
    Grid->SetOptions({dgTitles, dgColumnResize, dgColLines, dgRowLines, dgTabs, dgRowSelect, dgAlwaysShowSelection,
                      dgConfirmDelete, dgCancelOnExit});
  }

  String Report() override
  {
    const TRect Cell = Grid->CalcCellRect(1, Grid->Row());   // no indicator: the name is column 1
    QString Menus[2];
    if (QMenuBar* Bar = Menu->CreateMenuBar()) {
      const QList<QAction*> Actions = Bar->actions();
      for (int I = 0; I < 2 && I < Actions.size(); ++I) {
        const QRect R = Bar->actionGeometry(Actions[I]);
        const QPoint At = Bar->mapToGlobal(R.topLeft());
        Menus[I] = Box(TPoint(At.x(), At.y()), R.width(), R.height());
      }
    }
    return QStringLiteral("LOOK: style=%1 | focus=%2 | text=%3 | grey=%4 | window=%5 | off=%6 | on=%7 | edit=%8"
                          " | label=%9 | menu_off=%10 | menu_on=%11 | row=%12")
      .arg(TStyleManager::ActiveStyle()->Name(), FocusName(), Colour(clBtnText), Colour(clGrayText),
           Colour(clWindow), Box(Off), Box(On), Box(Box2))
      .arg(Box(Label), Menus[0], Menus[1],
           Box(Grid->ClientToScreen(TPoint(Cell.Left, Cell.Top)), Cell.Width(), Cell.Height()));
  }

  TEdit* Edit = nullptr;

private:
  TButton* MakeButton(const String& Name, const String& Caption, Integer Left, bool Enabled)
  {
    auto* B = new TButton(this);
    B->SetName(Name);
    B->SetParent(this);
    B->SetBounds(Left, 8, 100, 25);
    B->SetCaption(Caption);
    B->SetEnabled(Enabled);
    return B;
  }

  TMainMenu* Menu = nullptr;
  TButton* Off = nullptr;
  TButton* On = nullptr;
  TLabel* Label = nullptr;
  TEdit* Box2 = nullptr;
  TPartsGridEh Parts{this, TRect(8, 80, 588, 380)};
  TDBGridEh* Grid = Parts.Grid;
};

} // namespace

int main(int argc, char** argv)
{
  const QByteArray Style = qgetenv("VELMORA_SAMPLE_STYLE");
  return RunDesktopSample<TSampleForm>(argc, argv, [Style] {
    RegisterDBClasses();
    RegisterGridToolsEhClasses();
    TStyleManager::SetStyle(Style.isEmpty() ? QStringLiteral("Windows") : QString::fromUtf8(Style));
  });
}
