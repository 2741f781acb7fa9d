// ListboxTest.cpp: the list boxes on the base grid and the popup lists: item
// selection by keys and mouse, virtual lists, height snapping, the closing
// protocol and a popup that never takes the focus from its editor.
#include "GridTestSupport.h"

#include "platform/gui/ImgList.h"
#include "platform/gui/StdCtrls.h"

#include <gtest/gtest.h>

#include <QApplication>

using namespace gridtest;

namespace {

class Listbox : public gui_test::GuiTest {
protected:
  // The base class is set up first, so the form is created and shown in the environment it
  // prepares.
  void SetUp() override
  {
    GuiTest::SetUp();
    Form = ShownForm(400, 300);
  }
  TForm* Form = nullptr;
};

// A popup item that keeps the popup open.
class TStayOpenItem : public TPopupListboxItemEh {
public:
  // The list consults this for the item object of the clicked row, provided that UseItemObjects is
  // on.
  bool CloseOnExecute(TCustomListboxEh*, Integer) override { return false; }
};

} // namespace

TEST_F(Listbox, NewListAndItemIndexEdges)
{
  auto* L = new TCustomListboxEh(Form);
  L->SetParent(Form);
  L->SetBounds(0, 0, 120, 100);
  EXPECT_EQ(L->Count(), 0);
  EXPECT_EQ(L->ItemIndex(), -1);
  EXPECT_EQ(L->RowCount(), 1) << "an empty list keeps one row";
  // The canvas starts in fuchsia, so a pixel the list failed to paint would not match its colour.
  TImageCanvas C(120, 100, clFuchsia);
  L->PaintTo(C.Handle(), 0, 0);
  EXPECT_EQ(C.Pixels(20, 8), ColorToRGB(L->Color())) << "the empty row is painted blank";

  // Tried on the empty list here and again with three items below. In both cases -2 leaves the
  // index at -1.
  L->SetItemIndex(-2);
  EXPECT_EQ(L->ItemIndex(), -1);
  L->SetItemIndex(-1);
  EXPECT_EQ(L->ItemIndex(), -1);
  L->Items()->Add(QStringLiteral("Сталь"));
  L->Items()->Add(QStringLiteral("Медь"));
  L->Items()->Add(QStringLiteral("Латунь"));
  EXPECT_EQ(L->RowCount(), 3);
  EXPECT_EQ(L->ItemIndex(), -1);
  L->SetItemIndex(-2);
  EXPECT_EQ(L->ItemIndex(), -1) << "-2 changes nothing";

  L->SetFocus();
  // Lets the focus change take effect before the keys are sent.
  QCoreApplication::processEvents();
  ASSERT_EQ(GetFocus(), L);
  Key(L, Qt::Key_Down);
  EXPECT_EQ(L->ItemIndex(), 0) << "Down without a selection selects the first item";
  Key(L, Qt::Key_Down);
  EXPECT_EQ(L->ItemIndex(), 1);
  L->SetItemIndex(-1);
  EXPECT_EQ(L->ItemIndex(), -1);
  // The row is 0 both without a selection and with the first item selected, so Row alone cannot
  // tell the two apart. ItemIndex has to be asked.
  EXPECT_EQ(L->Row(), 0);
  // The rectangle of the third row gives a point inside it whatever the row height is.
  const TRect R = L->CalcCellRect(0, 2, true);
  Click(L, R.Left + 5, R.Top + 3);
  EXPECT_EQ(L->ItemIndex(), 2) << "a click selects";
  EXPECT_EQ(L->ColWidths(0), L->GridClientWidth()) << "the one column fills the list";
}

// A list emptied while an item was selected selects nothing, also for the
// popup list over outside items whose count falls to 0.
TEST_F(Listbox, AnEmptiedListHasNoSelection)
{
  auto* L = new TCustomListboxEh(Form);
  L->SetParent(Form);
  L->SetBounds(0, 0, 120, 100);
  for (const char* Item : {"Сталь", "Медь", "Латунь"})
    L->Items()->Add(QString::fromUtf8(Item));
  L->SetItemIndex(2);
  ASSERT_EQ(L->ItemIndex(), 2);
  // The last item was selected, and an empty list still keeps one row. The selection must be
  // dropped explicitly, or that remaining row would pass for a selected item.
  L->Items()->Clear();
  EXPECT_EQ(L->Count(), 0);
  EXPECT_EQ(L->ItemIndex(), -1);
  L->Items()->Add(QStringLiteral("Чугун"));
  EXPECT_EQ(L->ItemIndex(), -1) << "a new item is not selected by itself";

  auto* P = new TPopupListboxEh(Form);
  P->SetParent(Form);
  P->SetBounds(0, 0, 120, 100);
  TStringList Ext;
  Ext.Add(QStringLiteral("один"));
  Ext.Add(QStringLiteral("два"));
  P->SetExtItems(&Ext);
  // With outside items the count is what the owner writes, not what the string list holds, so it
  // has to be set before an item can be selected.
  P->SetCount(2);
  P->SetItemIndex(1);
  ASSERT_EQ(P->ItemIndex(), 1);
  P->SetCount(0);
  EXPECT_EQ(P->ItemIndex(), -1);
}

// The popup form hands its list's members through to the list grid, and the
// grid asks the form's image handler with the form as the sender.
TEST_F(Listbox, PopupFormForwardsItsListMembers)
{
  TPopupListboxFormEh F(Form);
  TPopupListboxGridEh* G = F.ListGrid();
  TStringList Ext;
  Ext.Add(QStringLiteral("один"));
  F.SetExtItems(&Ext);
  EXPECT_EQ(G->ExtItems(), &Ext);
  EXPECT_EQ(F.ExtItems(), &Ext);
  EXPECT_TRUE(G->VirtualItems());
  // Drops the outside items again, so that the paint below shows the texts written to the form's
  // own Items.
  F.SetExtItems(nullptr);
  // Written on the form and read on the grid, then the other way of asking with the opposite
  // value, so that a default cannot pass for a forwarded one.
  F.SetSizeGripAlwaysShow(false);
  EXPECT_FALSE(G->SizeGripAlwaysShow());
  F.SetSizeGripAlwaysShow(true);
  EXPECT_TRUE(F.SizeGripAlwaysShow());
  F.SetSorted(true);
  EXPECT_TRUE(G->Sorted());
  F.SetUseItemObjects(true);
  EXPECT_TRUE(G->UseItemObjects());
  EXPECT_EQ(F.SelectionDrawParams(), G->SelectionDrawParams());
  TGridSelectionDrawParamsEh Params(nullptr);
  Params.SetSelectionStyle(gsdsClassicEh);
  F.SetSelectionDrawParams(&Params);
  EXPECT_EQ(G->SelectionDrawParams()->SelectionStyle(), gsdsClassicEh);

  // The grid's own paint asks for the images: the sender it gives is what
  // the form's handler sees.
  std::vector<TObject*> Senders;
  std::vector<Integer> Asked;
  // The handler only records, and the checks follow after the painting. Index 0 gives both items
  // the one image in the list.
  F.OnGetImageIndex = [&](TObject* S, Integer Index, Integer& ImageIndex) {
    Senders.push_back(S);
    Asked.push_back(Index);
    ImageIndex = 0;
  };
  TImageList Images(nullptr);
  Images.SetWidth(8);
  Images.SetHeight(8);
  TBitmap Bitmap(8, 8);
  Images.Add(&Bitmap, nullptr);
  F.SetImageList(&Images);
  F.Items()->SetText(QStringLiteral("один\nдва"));
  F.SetBounds(0, 0, 120, 80);
  // The images are asked for while painting, so the form has to be on screen and its messages
  // processed. The Repaint below forces a further pass.
  F.Show();
  Application->ProcessMessages();
  G->Repaint();
  Application->ProcessMessages();
  ASSERT_FALSE(Senders.empty()) << "the paint asked for images";
  for (TObject* S : Senders)
    EXPECT_EQ(S, &F) << "the form is the sender, not its grid";
  // Index 1 among the requests shows that the handler gets the number of the item and is asked for
  // the second one too.
  EXPECT_NE(std::find(Asked.begin(), Asked.end(), 1), Asked.end());
  F.Hide();
  // Images is declared after the form and so is destroyed before it; the form has to let go of the
  // list first.
  F.SetImageList(nullptr);
}

TEST_F(Listbox, VirtualListsAndExtItems)
{
  auto* L = new TPopupListboxEh(Form);
  L->SetParent(Form);
  L->SetBounds(0, 0, 120, 100);
  // Without outside items the count follows from the list's own texts, and writing it is an error.
  EXPECT_THROW(L->SetCount(5), Exception);
  TStringList Ext;
  Ext.Add(QStringLiteral("один"));
  Ext.Add(QStringLiteral("два"));
  L->SetExtItems(&Ext);
  EXPECT_TRUE(L->VirtualItems());
  EXPECT_EQ(L->Count(), 0) << "until the owner writes it";
  L->SetCount(2);
  // The qualified call goes round the popup's own RowCount, which tells how many rows the height
  // holds, and reads the row count of the grid beneath it.
  EXPECT_EQ(L->TCustomGridEh::RowCount(), 2);
  String Text;
  // The text comes from the outside list at the given index.
  L->GetItemText(1, Text);
  EXPECT_EQ(Text, QStringLiteral("два"));
}

TEST_F(Listbox, PopupHeightSnapsToWholeRows)
{
  auto* L = new TPopupListboxEh(Form);
  L->SetItemHeight(16);
  struct Case { Integer Height; Integer Rows; };
  // With rows of 16, a height of 50 holds three and drops the 2 left over, and 48 fits exactly. 47
  // misses the third row by one and gives two, while 10 and 0 still keep one row.
  const Case Cases[] = {{50, 3}, {48, 3}, {47, 2}, {10, 1}, {0, 1}};
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Height);
    L->SetBounds(0, 0, 100, C.Height);
    EXPECT_EQ(L->RowCount(), C.Rows);
    EXPECT_EQ(L->Height(), C.Rows * 16 + L->GetBorderSize());
  }
  // The other direction: the row count is given and the height follows from it.
  L->SetRowCount(4);
  EXPECT_EQ(L->Height(), 4 * 16 + L->GetBorderSize());

  auto* F = new TPopupListboxFormEh(Application);
  F->SetItemHeight(16);
  F->SetBounds(0, 0, 100, 70);
  // The form's frame and its border on both sides come off before dividing. If these took 4 of the
  // 70, the remaining 66 would hold four rows with 2 left over.
  EXPECT_EQ(F->RowCount(), (70 - F->GetBorderSize() - 2 * F->BorderWidth()) / 16);
  EXPECT_EQ((F->Height() - F->GetBorderSize() - 2 * F->BorderWidth()) % 16, 0);
}

// Items without a height of their own are as high as the text: a row
// count asked for is what the popup then holds.
TEST_F(Listbox, RowCountHoldsWhileTheItemsHaveNoHeight)
{
  auto* L = new TPopupListboxEh(Form);
  auto* F = new TPopupListboxFormEh(Application);
  // An item height of 0 means that the text height is used, so the expected heights below are
  // built on GetTextHeight.
  ASSERT_EQ(L->ItemHeight(), 0);
  ASSERT_EQ(F->ItemHeight(), 0);
  for (Integer Rows : {1, 3, 7}) {
    SCOPED_TRACE(Rows);
    L->SetRowCount(Rows);
    EXPECT_EQ(L->RowCount(), Rows);
    EXPECT_EQ(L->Height(), Rows * L->GetTextHeight() + L->GetBorderSize());
    F->SetRowCount(Rows);
    EXPECT_EQ(F->RowCount(), Rows);
    // The form adds its border width at the top and at the bottom, which the bare list does not
    // have.
    EXPECT_EQ(F->Height(), Rows * F->GetTextHeight() + F->GetBorderSize() + 2 * F->BorderWidth());
  }
}

TEST_F(Listbox, ItemObjectDecidesWhetherThePopupCloses)
{
  auto* L = new TPopupListboxEh(Form);
  L->SetParent(Form);
  L->SetItemHeight(18);
  L->SetBounds(0, 0, 150, 18 * 4);
  L->SetUseItemObjects(true);
  TStayOpenItem Stay;
  L->Items()->Add(QStringLiteral("Обычный"));
  L->Items()->AddObject(QStringLiteral("Не закрывать"), &Stay);
  int Releases = 0;
  L->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, Integer, Integer) { ++Releases; };
  // Rows are 18 high, so 23 lies in the second row, whose object keeps the popup open. The click
  // further down at 5 lies in the first row, which has no object.
  Click(L, 10, 18 + 5);
  EXPECT_FALSE(L->IsMouseUpCloseListbox());
  EXPECT_EQ(Releases, 1);
  Click(L, 10, 5);
  // The answer is about the latest release: the second click turns it from false to true.
  // OnMouseUp is called for both clicks, whether the popup may close or not.
  EXPECT_TRUE(L->IsMouseUpCloseListbox());
  EXPECT_EQ(Releases, 2);
  EXPECT_EQ(L->ItemIndex(), 0);

  // Hot tracking: the selection follows the mouse.
  MoveTo(L, 10, 18 + 4, false);
  // The mouse at 22 is over the second row, and the selection moves there from the first without a
  // click.
  EXPECT_EQ(L->ItemIndex(), 1);
  EXPECT_EQ(L->MouseIndex(), 1);
}

// The drop-down placement tells either popup the side it opened on; the
// popup list form moves the grip of its list grid.
TEST_F(Listbox, SizeGripMovesAwayFromTheHostEdge)
{
  auto* L = new TPopupListboxEh(Form);
  L->SetParent(Form);
  L->SetBounds(0, 0, 150, 100);
  EXPECT_EQ(L->SizeGripPostion(), sgpBottomRight);
  auto* F = new TPopupListboxFormEh(Application);
  F->SetBounds(0, 0, 150, 100);
  EXPECT_EQ(F->ListGrid()->SizeGripPostion(), sgpBottomRight);
  struct Case { WPARAM Side; TSizeGripPosition From, To; };
  // Side 2 moves the grip to the top, 3 to the bottom, 0 to the left and 1 to the right, and the
  // other direction is kept. From the bottom right, side 2 gives the top right. A grip already on
  // that side stays.
  const Case Cases[] = {
    {2, sgpBottomRight, sgpTopRight},   // opened above its editor
    {2, sgpTopRight, sgpTopRight},
    {0, sgpTopRight, sgpTopLeft},
    {1, sgpTopLeft, sgpTopRight},
    {3, sgpTopLeft, sgpBottomLeft},
    {7, sgpBottomLeft, sgpBottomLeft},   // no side: the grip stays
  };
  // The message goes to Window and the grip is read from List. These are the same object for the
  // popup list, but the form has to pass the change on to its inner grid.
  struct Popup { const char* Name; TWinControl* Window; TCustomGridEh* List; };
  for (const Popup& P : {Popup{"popup list", L, L}, Popup{"popup list form", F, F->ListGrid()}})
    for (const Case& C : Cases) {
      SCOPED_TRACE(testing::Message() << P.Name << ", side " << C.Side);
      // Sets the start corner anew, so that no case depends on the one before it.
      P.List->SetSizeGripPostion(C.From);
      P.Window->Perform(WM_USER + 100, C.Side);
      EXPECT_EQ(P.List->SizeGripPostion(), C.To);
    }
  L->SetSizeGripPostion(sgpTopRight);
  EXPECT_TRUE(L->ExtraSizeGripControl()->Visible()) << "a grip in a top corner is its own panel";
  EXPECT_EQ(L->ExtraSizeGripControl()->Position(), sgpTopRight);
}

TEST_F(Listbox, PopupFormNeverTakesTheFocusFromItsEditor)
{
  auto* Edit = new TEdit(Form);
  Edit->SetParent(Form);
  Edit->SetBounds(10, 10, 150, 22);
  Edit->SetFocus();
  QCoreApplication::processEvents();
  ASSERT_EQ(GetFocus(), Edit);

  auto* Popup = new TPopupListboxFormEh(Form);
  Popup->SetItemHeight(18);
  Popup->Items()->Add(QStringLiteral("Январь"));
  Popup->Items()->Add(QStringLiteral("Февраль"));
  Popup->Items()->Add(QStringLiteral("Март"));
  // The popup is placed in screen coordinates, the edit in those of its form. 32 is the edit's top
  // of 10 plus its height of 22, which puts the list directly below it.
  Popup->SetBounds(Form->ClientToScreen(TPoint(10, 32)).X, Form->ClientToScreen(TPoint(10, 32)).Y, 150, 18 * 3);
  // Starts at a point no click inside the list can report, so a missing event shows up.
  TPoint Released(-1, -1);
  Popup->OnMouseUp = [&](TObject* Sender, TMouseButton, TShiftState, Integer X, Integer Y) {
    EXPECT_EQ(Sender, Popup);
    Released = TPoint(X, Y);
  };
  Popup->Show();
  QCoreApplication::processEvents();
  EXPECT_TRUE(Popup->Visible());
  EXPECT_EQ(GetFocus(), Edit) << "showing the popup";

  TPopupListboxGridEh* List = Popup->ListGrid();
  const TRect R = List->CalcCellRect(0, 1, true);
  // Moves over the item before clicking it, as a user would; the focus must survive both.
  MoveTo(List, R.Left + 5, R.Top + 4, false);
  Click(List, R.Left + 5, R.Top + 4);
  QCoreApplication::processEvents();
  EXPECT_EQ(GetFocus(), Edit) << "clicking an item";
  EXPECT_EQ(Popup->ItemIndex(), 1);
  EXPECT_TRUE(Popup->IsMouseUpCloseListbox());
  // The mouse is released over the inner grid, yet the form is the sender, and the point stays in
  // the grid's coordinates.
  EXPECT_EQ(Released, TPoint(R.Left + 5, R.Top + 4)) << "the form reports the list's release";

  // Keys typed in the editor reach the list through the popup's key path.
  Popup->Perform(WM_KEYDOWN, VK_DOWN);
  // The message is handed to the popup directly, so it needs no focus. The selection goes from the
  // clicked item 1 to item 2.
  EXPECT_EQ(Popup->ItemIndex(), 2);
  EXPECT_EQ(GetFocus(), Edit);
}

TEST_F(Listbox, TheSelectedItemsImageIsDrawnSelected)
{
  auto* Images = new TImageList(Form);
  Images->SetWidth(8);
  Images->SetHeight(8);
  TBitmap Red(8, 8);
  Red.Canvas()->Brush()->SetColor(clRed);
  Red.Canvas()->FillRect(TRect(0, 0, 8, 8));
  Images->Add(&Red, nullptr);
  auto* L = new TCustomListboxEh(Form);
  L->SetParent(Form);
  L->SetBounds(0, 0, 120, 60);
  // Rows of 16 leave 4 above and below an image of 8, so a point 8 below the top of a row is
  // inside the image.
  L->SetItemHeight(16);
  L->SetImageList(Images);
  L->OnGetImageIndex = [](TObject*, Integer, Integer& ImageIndex) { ImageIndex = 0; };
  L->Items()->Add(QStringLiteral("Сталь"));
  L->Items()->Add(QStringLiteral("Медь"));
  L->SetItemIndex(1);
  TImageCanvas C(120, 60, clFuchsia);
  L->PaintTo(C.Handle(), 0, 0);
  // The thickness of the frame on one side, taken as equal left and right. PaintTo draws the frame
  // as well, so the points probed below are shifted by it.
  const Integer F = (L->Width() - L->ClientWidth()) / 2;
  // The image column is 12 wide: the image at 2..9, vertically centred.
  EXPECT_EQ(C.Pixels(F + 5, F + 8), TColor(clRed)) << "an item not selected";
  EXPECT_NE(C.Pixels(F + 5, F + 16 + 8), TColor(clRed)) << "the selected item's image in its selected look";
  // Not plain red and not the bare highlight colour either: the image has to remain visible in its
  // selected look.
  EXPECT_NE(C.Pixels(F + 5, F + 16 + 8), ColorToRGB(clHighlight));
}
