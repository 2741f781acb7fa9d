// DBGridTestSupport.h: a list form as the client's forms hold it, with a
// TDBGridEh over parts of the test server, handlers bound by name that
// record what reached them, and the grid painted into an image.
#pragma once

#include "gridlib/dbgrid/DBGridEh.h"

#include "tests/gridlib/axisgrid/AxisGridTestSupport.h"

#include "platform/gui/StdCtrls.h"

#include <QImage>
#include <QMouseEvent>

#include <set>

#include <string>
#include <vector>

namespace dbgrid_test {

using axisgrid_test::ExecAll;
using axisgrid_test::S;
using axisgrid_test::Find;
using axisgrid_test::OpenTestConnection;

// The form class of the descriptions; its handlers keep what they were given.
class TItemsForm : public TForm {
  VELMORA_CLASS(TItemsForm)
public:
  using TForm::TForm;
  void DBGridEh1DblClick(TObject* Sender)
  {
    (void)Sender;
    ++DblClicks;
    if (OnDblClickAction)
      OnDblClickAction();
  }
  void DBGridEh1GetCellParams(TObject* Sender, TColumnEh* Column, TFont* AFont, TColor& Background,
                              TGridDrawState State)
  {
    (void)Sender;
    (void)AFont;
    (void)State;
    Events.push_back("GetCellParams:" + Column->FieldName().toStdString());
    if (RecolourId >= 0 && Parts && Parts->FieldByName(QStringLiteral("id"))->AsInteger() == RecolourId)
      Background = clYellow;
  }
  void DBGridEh1TitleClick(TColumnEh* Column) { TitleClicks.push_back(Column->Index()); }
  void DBGridEh1GetTitleParams(TCustomDBGridEh* Sender, TDBGridDrawTitleCellParamsEh* TitleState)
  {
    (void)Sender;
    Events.push_back("GetTitleParams:" + TitleState->FText.toStdString());
    if (TitleState->FColumn && TitleState->FColumn->Index() == RecolourTitle)
      TitleState->FColor = clYellow;
  }
  void DBGridEh1Columns0CellButtons0Click(TObject* Sender, bool& Handled)
  {
    (void)Sender;
    Handled = true;
    ButtonRows.push_back(Parts->FieldByName(QStringLiteral("id"))->AsInteger());
  }

  TDataSet* Parts = nullptr;
  Integer RecolourId = -1;
  Integer RecolourTitle = -1;
  int DblClicks = 0;
  std::function<void()> OnDblClickAction;
  std::vector<std::string> Events;
  std::vector<Integer> TitleClicks;
  std::vector<Integer> ButtonRows;
};

// The grid, keeping the cells it asks to repaint: a paint-region probe.
class TTrackingDBGridEh : public TDBGridEh {
  VELMORA_CLASS(TTrackingDBGridEh)
public:
  using TDBGridEh::TDBGridEh;
  void InvalidateRect(TGridRect R) override
  {
    Rects.push_back(R);
    TDBGridEh::InvalidateRect(R);
  }
  std::set<Integer> Rows() const
  {
    std::set<Integer> Result;
    for (const TGridRect& R : Rects)
      for (Integer Row = R.Top; Row <= R.Bottom; ++Row)
        Result.insert(Row);
    return Result;
  }
  std::set<std::pair<Integer, Integer>> Cells() const
  {
    std::set<std::pair<Integer, Integer>> Result;
    for (const TGridRect& R : Rects)
      for (Integer Row = R.Top; Row <= R.Bottom; ++Row)
        for (Integer Col = R.Left; Col <= R.Right; ++Col)
          Result.insert({Col, Row});
    return Result;
  }
  std::vector<TGridRect> Rects;
};

// The grid's object in a form's text, to the end of its children.
inline std::string GridPart(const std::string& Text)
{
  const std::size_t Start = Text.find("  object DBGridEh1:");
  const std::size_t Stop = Text.find("\n  end\n", Start);
  return Start == std::string::npos || Stop == std::string::npos ? std::string() : Text.substr(Start, Stop - Start);
}

inline void RegisterTestClasses()
{
  RegisterDBClasses();
  RegisterADOClasses();
  RegisterDBCtrlsEhClasses();
  RegisterDBGridEhClasses();
  RegisterClassInfo<TItemsForm, TForm>("TItemsForm")
    .Handler("DBGridEh1DblClick", &TItemsForm::DBGridEh1DblClick)
    .Handler("DBGridEh1GetCellParams", &TItemsForm::DBGridEh1GetCellParams)
    .Handler("DBGridEh1TitleClick", &TItemsForm::DBGridEh1TitleClick)
    .Handler("DBGridEh1GetTitleParams", &TItemsForm::DBGridEh1GetTitleParams)
    .Handler("DBGridEh1Columns0CellButtons0Click", &TItemsForm::DBGridEh1Columns0CellButtons0Click);
  RegisterClassInfo<TTrackingDBGridEh, TDBGridEh>("TTrackingDBGridEh");
}

// The grid of a list form as the client's descriptions hold it: row
// selection, no indicator, no editing, in the order the grid writes its
// properties; Extra goes before the columns.
inline std::string ItemsForm(const std::string& Extra = "", const std::string& Sql = "")
{
  const std::string Query = Sql.empty() ? "      'select p.id, p.s_name, p.n_qty, p.b_done, p.d_made, g.s_name as group_name'\n"
                                          "      'from ax_part p join ax_group g on g.id = p.group_id order by p.id')\n"
                                        : "      '" + Sql + "')\n";
  return R"(object ItemsForm: TItemsForm
  Left = 0
  Top = 0
  Caption = 'Номенклатура'
  ClientHeight = 300
  ClientWidth = 520
  object DBGridEh1: TDBGridEh
    Left = 8
    Top = 8
    Width = 500
    Height = 280
    OnDblClick = DBGridEh1DblClick
    TabOrder = 0
    Options = [dgTitles, dgColumnResize, dgColLines, dgRowLines, dgTabs, dgRowSelect, dgAlwaysShowSelection, dgConfirmDelete, dgCancelOnExit]
    DataSource = PartsSource
    IndicatorOptions = []
    RowSizingAllowed = True
    OnGetCellParams = DBGridEh1GetCellParams
    OnTitleClick = DBGridEh1TitleClick
)" + Extra + R"(    Columns = <
      item
        CellButtons = <
          item
            Style = ebsEllipsisEh
            OnClick = DBGridEh1Columns0CellButtons0Click
            HorzPlacement = ebhpLeftEh
          end>
        FieldName = 's_name'
        Title.Alignment = taCenter
        Title.Caption = 'Наименование'
        Width = 180
      end
      item
        Alignment = taRightJustify
        FieldName = 'n_qty'
        Title.Caption = 'Количество'
        Width = 90
      end
      item
        FieldName = 'group_name'
        Title.Caption = 'Группа'
        Visible = False
        Width = 120
      end
      item
        FieldName = 'd_made'
        Title.Caption = 'Дата'
        Width = 100
      end>
    object RowDetailData: TRowDetailPanelControlEh
    end
  end
  object PartsSource: TDataSource
    DataSet = Parts
  end
  object Parts: TADOQuery
    SQL.Strings = (
)" + Query + R"(  end
end
)";
}

// A mouse event at a client point of the grid, as the window system sends it.
inline void SendGridMouse(TCustomDBGridEh* Grid, QEvent::Type Type, TPoint At, Qt::MouseButton Button,
                          Qt::MouseButtons Held, Qt::KeyboardModifiers Mods = Qt::NoModifier)
{
  QWidget* W = Grid->Widget();
  const TPoint Origin = Grid->ClientToScreen(TPoint(0, 0));
  const QPoint Frame = QPoint(Origin.X, Origin.Y) - W->mapToGlobal(QPoint(0, 0));
  const QPointF P(At.X + Frame.x(), At.Y + Frame.y());
  QMouseEvent E(Type, P, W->mapToGlobal(P), Button, Held, Mods);
  QCoreApplication::sendEvent(W, &E);
}

// The sort a form asks of its query for the grid's markers: the marked
// columns in their order, ascending under an up marker.
inline String SortOfMarkers(TCustomDBGridEh* Grid)
{
  QStringList Keys;
  for (TColumnEh* C : Grid->SortMarkedColumns())
    Keys << C->FieldName() + (C->Title()->SortMarker() == smUpEh ? QStringLiteral(" ASC") : QStringLiteral(" DESC"));
  return Keys.join(QStringLiteral(", "));
}

// A grid's client area as the screen shows it.
inline QImage GridSnapshot(TCustomDBGridEh* Grid)
{
  Application->ProcessMessages();
  QWidget* W = Grid->Widget();
  const TPoint Origin = Grid->ClientToScreen(TPoint(0, 0));
  const QPoint Frame = QPoint(Origin.X, Origin.Y) - W->mapToGlobal(QPoint(0, 0));
  return W->grab().toImage().copy(Frame.x(), Frame.y(), Grid->ClientWidth(), Grid->ClientHeight());
}

// A list form read from its description over the parts of the test server.
class DBGridFormTest : public gui_test::GuiTest {
protected:
  void SetUp() override
  {
    GuiTest::SetUp();
    RegisterTestClasses();
    axisgrid_test::MakeTables();
  }
  void ReadForm(const std::string& Text)
  {
    Db = OpenTestConnection();
    Form = new TItemsForm(Application, 0);
    ReadComponentFromText(QString::fromStdString(Text), Form);
    Parts = Find<TADOQuery>(Form, "Parts");
    Parts->SetConnection(Db.get());
    Form->Parts = Parts;
    Grid = Find<TDBGridEh>(Form, "DBGridEh1");
  }
  // The form shown with its query open, as a list form does it.
  void OpenAndShow()
  {
    Parts->Open();
    Form->Show();
    Application->ProcessMessages();
  }
  // The form shown with the focus on another control of it and the second
  // record current; the control is returned.
  TEdit* ShowWithFocusElsewhere()
  {
    auto* Other = new TEdit(Form);
    Other->SetParent(Form);
    Other->SetBounds(0, 290, 60, 10);
    OpenAndShow();
    Other->SetFocus();
    Parts->SetRecNo(2);
    Application->ProcessMessages();
    return Other;
  }
  void TearDown() override
  {
    delete Form;
    Form = nullptr;
    GuiTest::TearDown();
  }
  // The grid's client area as the screen shows it.
  QImage Snapshot() { return GridSnapshot(Grid); }
  // The colour at a client point of the grid.
  static TColor PixelAt(const QImage& Image, TPoint P)
  {
    const QRgb C = Image.pixel(P.X, P.Y);
    return TColor(RGB(qRed(C), qGreen(C), qBlue(C)));
  }
  // A point well inside the cell's text-free part (its right end).
  TPoint CellProbe(Integer ACol, Integer ARow)
  {
    const TRect R = Grid->CalcCellRect(ACol, ARow);
    return TPoint(R.Right - 4, (R.Top + R.Bottom) / 2);
  }

  std::unique_ptr<TADOConnection> Db;
  TItemsForm* Form = nullptr;
  TADOQuery* Parts = nullptr;
  TDBGridEh* Grid = nullptr;
};

} // namespace dbgrid_test
