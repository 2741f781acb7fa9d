// BooksTestSupport.cpp: the demo data, grid clicks and the item caller.
#include "tests/app/BooksTestSupport.h"

#include "gridlib/dbgrid/DBGridEh.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace apptest {

// Lets tests work a grid with the mouse and gives the books a form to return a picked item to. The
// click functions ask the grid for a cell's rectangle, choose a point in it and pass that to
// SendToGrid, which sends the event directly to the grid's widget. Queued events are processed
// after each click, so their effects are there when the test looks. TItemCaller takes an
// application form's name, and its State gives all it received as one string.
void LoadDemoData()
{
  testsupport::LoadDemoData();
}

static void SendToGrid(TDBGridEh* Grid, QEvent::Type Type, TPoint At)
{
  QWidget* W = Grid->Widget();
  ASSERT_NE(W, nullptr) << "the grid has no window";
  // Cell points count from the grid's client origin, mouse events from the widget's corner. With
  // the origin at (102, 205) on the screen and the widget at (100, 200), Frame is (2, 5) and the
  // point (30, 40) is sent as (32, 45).
  const TPoint Origin = Grid->ClientToScreen(TPoint(0, 0));
  const QPoint Frame = QPoint(Origin.X, Origin.Y) - W->mapToGlobal(QPoint(0, 0));
  const QPointF P(At.X + Frame.x(), At.Y + Frame.y());
  const Qt::MouseButtons Held = Type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent E(Type, P, W->mapToGlobal(P), Qt::LeftButton, Held, Qt::NoModifier);
  QCoreApplication::sendEvent(W, &E);
}

static void ClickAt(TDBGridEh* Grid, TPoint At)
{
  SendToGrid(Grid, QEvent::MouseButtonPress, At);
  SendToGrid(Grid, QEvent::MouseButtonRelease, At);
  QCoreApplication::processEvents();
}

void ClickGridCell(TDBGridEh* Grid, Integer ACol, Integer ARow)
{
  const TRect R = Grid->CalcCellRect(ACol, ARow);
  ClickAt(Grid, TPoint((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2));
}

void ClickGridCellButton(TDBGridEh* Grid, Integer ACol, Integer ARow)
{
  const TRect R = Grid->CalcCellRect(ACol, ARow);
  // Six pixels in from the left edge instead of the middle, so the click lands at the start of the
  // cell.
  ClickAt(Grid, TPoint(R.Left + 6, (R.Top + R.Bottom) / 2));
}

void DoubleClickGridCell(TDBGridEh* Grid, Integer ACol, Integer ARow)
{
  const TRect R = Grid->CalcCellRect(ACol, ARow);
  const TPoint At((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2);
  // Events are processed only after the fourth one, unlike two ClickAt calls, so queued work
  // cannot come between the two halves of the double click.
  for (QEvent::Type Type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                            QEvent::MouseButtonRelease})
    SendToGrid(Grid, Type, At);
  QCoreApplication::processEvents();
}

Integer CurrentGridRow(TDBGridEh* Grid) { return Grid->Row(); }

TItemCaller::TItemCaller(const char* Name) : TForm(Application, 0)
{
  NameStandIn(this, Name);
  // The generic parameter keeps the control's own type, so the result can be assigned to a TEdit
  // or TLabel member without a cast.
  auto Make = [this](auto* Control, const char* ControlName) {
    Control->SetName(QString::fromLatin1(ControlName));
    Control->SetParent(this);
    return Control;
  };
  SetBounds(120, 120, 320, 200);
  Edit2 = Make(new TEdit(this), "Edit2");
  Edit3 = Make(new TEdit(this), "Edit3");
  Edit4 = Make(new TEdit(this), "Edit4");
  Label2 = Make(new TLabel(this), "Label2");
  Label5 = Make(new TLabel(this), "Label5");
}

// The fields come in a fixed order, so one string comparison checks them all and also shows a
// field that changed unexpectedly.
std::string TItemCaller::State() const
{
  std::ostringstream S;
  S << "ItemId=" << ItemId << " MaterialId=" << MaterialId << " MsmId=" << MsmId << " Ral=" << Ral
    << " ItemName=" << ItemName.toStdString() << " Edit2=" << Edit2->Text().toStdString()
    << " Edit3=" << Edit3->Text().toStdString() << " Edit4=" << Edit4->Text().toStdString()
    << " Label2=" << Label2->Caption().toStdString() << " Label5=" << Label5->Caption().toStdString();
  return S.str();
}

// AppTest::SetUp calls RegisterPickCaller but not this function, so it has to be called separately
// before the properties are used by name.
void RegisterItemCaller()
{
  using C = TItemCaller;
  RegisterClassInfo<C, TForm>("TItemCaller")
    .Property("ItemId", &C::ItemId, [](C* F, Integer V) { F->ItemId = V; })
    .Property("MaterialId", &C::MaterialId, [](C* F, Integer V) { F->MaterialId = V; })
    .Property("MsmId", &C::MsmId, [](C* F, Integer V) { F->MsmId = V; })
    .Property("Ral", &C::Ral, [](C* F, Integer V) { F->Ral = V; })
    .Property("ItemName", &C::ItemName, [](C* F, String V) { F->ItemName = V; });
}

}  // namespace apptest
