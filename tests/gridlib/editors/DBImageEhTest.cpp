// DBImageEhTest.cpp: the image editor over a bytea column of the test
// server: it loads, shows, saves and clears a picture; zoom and pan; the
// context menu by state; read-only refusing every change; and the picture
// editor dialog whose OK keeps and Cancel drops the change.
#include "gridlib/editors/DBCtrlsEh.h"
#include "gridlib/editors/PictureEditFormsEh.h"
#include "gridlib/foundation/GridLibLangConsts.h"

#include "platform/data/ADODB.h"
#include "platform/gui/Clipbrd.h"
#include "platform/gui/DialogsCommon.h"
#include "platform/gui/Forms.h"
#include "tests/gridlib/editors/EditorsTestSupport.h"
#include "tests/platform/gui/GuiTestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

const char* const ImageFormText = R"(object ImageForm: TForm
  Left = 0
  Top = 0
  Caption = 'Фото изделия'
  ClientHeight = 240
  ClientWidth = 320
  object PhotoImage: TDBImageEh
    Left = 8
    Top = 8
    Width = 200
    Height = 200
    DataField = 'photo'
    DataSource = ItemSource
    PicturePlacement = ipStretchEh
    ControlLabel.Visible = True
    EditButton.Style = ebsEllipsisEh
    EditButton.Visible = True
  end
  object NameImage: TDBImageEh
    Left = 216
    Top = 8
    Width = 90
    Height = 60
    DataField = 's_name'
    DataSource = ItemSource
  end
  object ItemSource: TDataSource
    DataSet = Items
  end
  object Items: TADOQuery
    SQL.Strings = (
      'select id, s_name, photo from im_item order by id')
  end
end
)";

// A picture whose left half is red and right half blue, as PNG bytes.
QImage Halves(int W, int H, QColor Left = Qt::red, QColor Right = Qt::blue)
{
  QImage I(W, H, QImage::Format_ARGB32);
  QPainter P(&I);
  P.fillRect(0, 0, W / 2, H, Left);
  P.fillRect(W / 2, 0, W - W / 2, H, Right);
  return I;
}

std::string PngHex(const QImage& I)
{
  QByteArray Png;
  QBuffer B(&Png);
  B.open(QIODevice::WriteOnly);
  I.save(&B, "PNG");
  return Png.toHex().toStdString();
}

class DBImageEhTest : public editors_test::TableFormTest {
protected:
  static void SetUpTestSuite()
  {
    RegisterADOClasses();
    RegisterStdCtrlsClasses();
    RegisterPictureEditFormsEhClasses();
  }
  void SetUp() override
  {
    GuiTest::SetUp();
    const std::string Insert = "insert into im_item values (1, 'Кронштейн', decode('" + PngHex(Halves(40, 20)) +
                               "', 'hex')), (2, 'Болт', null)";
    ReadForm({"drop table if exists im_item", "create table im_item (id int4 primary key, s_name varchar(40), photo bytea)",
              Insert.c_str()},
             ImageFormText);
    Photo = editors_test::Find<TDBImageEh>(Form, "PhotoImage");
    Name = editors_test::Find<TDBImageEh>(Form, "NameImage");
    OpenAndShow();
  }
  void TearDown() override
  {
    SetFileDialogHook(nullptr);
    EditPictureProcEh() = DefaultEditPictureEh;
    TableFormTest::TearDown();
  }
  // The control as the screen shows it.
  static QImage Shot(TWinControl* C)
  {
    C->Repaint();
    TBitmap B(C->Width(), C->Height());
    C->PaintTo(B.Canvas()->Handle(), 0, 0);
    return B.Image().convertToFormat(QImage::Format_RGB32);
  }
  // A press, a move with the button held and a release.
  static void Drag(TWinControl* C, QPoint From, QPoint To)
  {
    QWidget* W = C->Widget();
    QMouseEvent Press(QEvent::MouseButtonPress, QPointF(From), W->mapToGlobal(QPointF(From)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(W, &Press);
    QMouseEvent Move(QEvent::MouseMove, QPointF(To), W->mapToGlobal(QPointF(To)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(W, &Move);
    QMouseEvent Release(QEvent::MouseButtonRelease, QPointF(To), W->mapToGlobal(QPointF(To)), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(W, &Release);
  }
  static bool Reddish(QRgb P) { return qRed(P) > 200 && qGreen(P) < 60 && qBlue(P) < 60; }
  static bool Bluish(QRgb P) { return qBlue(P) > 200 && qRed(P) < 60 && qGreen(P) < 60; }
  // The stored picture's size as the server has it, "" for none.
  static std::string StoredSize(int Id)
  {
    const std::string Hex = Db1("select encode(photo, 'hex') from im_item where id = " + std::to_string(Id));
    if (Hex == "<null>")
      return Hex;
    const QImage I = QImage::fromData(QByteArray::fromHex(QByteArray::fromStdString(Hex)));
    return std::to_string(I.width()) + "x" + std::to_string(I.height());
  }
  QStringList MenuCaptions(TCustomDBImageEh* C)
  {
    QStringList L;
    TPopupMenu* M = C->GetPopupMenu();
    for (Integer I = 0; I < M->Items()->Count(); ++I)
      L << M->Items()->Items(I)->Caption();
    return L;
  }

  TDBImageEh* Photo = nullptr;
  TDBImageEh* Name = nullptr;
};

} // namespace

TEST_F(DBImageEhTest, ShowsTheFieldsPictureAndFollowsTheRecord)
{
  EXPECT_TRUE(Photo->PictureLoaded());
  EXPECT_EQ(Photo->Picture()->Width(), 40);
  QImage S = Shot(Photo);
  // Stretched over the client area: red on the left, blue on the right.
  EXPECT_TRUE(Reddish(S.pixel(40, 100))) << std::hex << S.pixel(40, 100);
  EXPECT_TRUE(Bluish(S.pixel(160, 100)));
  EXPECT_FALSE(Photo->IsEmpty());
  // A record without a picture leaves the control empty.
  Items->Next();
  EXPECT_TRUE(Photo->IsEmpty());
  S = Shot(Photo);
  EXPECT_FALSE(Reddish(S.pixel(40, 100)) || Bluish(S.pixel(160, 100)));
  // The placeholder text shows in the middle of an empty control only.
  const auto InkInMiddle = [](const QImage& I) {
    int N = 0;
    for (int Y = 90; Y < 110; ++Y)
      for (int X = 60; X < 140; ++X)
        N += qGray(I.pixel(X, Y)) < 240;
    return N;
  };
  EXPECT_EQ(InkInMiddle(S), 0);
  Photo->EmptyDataInfo()->SetText(QStringLiteral("Нет фото"));
  EXPECT_GT(InkInMiddle(Shot(Photo)), 20);
  Items->First();
  S = Shot(Photo);
  EXPECT_TRUE(Reddish(S.pixel(40, 100)));
  Items->Next();
  // A field that is not a blob shows its label and never loads.
  EXPECT_FALSE(Name->PictureLoaded());
  EXPECT_TRUE(Name->IsEmpty());
}

TEST_F(DBImageEhTest, LoadsFromAFileSavesAndClearsThroughTheServer)
{
  QTemporaryDir Dir;
  const QString File = Dir.filePath(QStringLiteral("new.png"));
  ASSERT_TRUE(Halves(64, 32, Qt::green, Qt::yellow).save(File));
  Items->Next();   // the record without a picture
  SetFileDialogHook([&](TOpenDialog* D) {
    EXPECT_FALSE(D->IsSaveDialog());
    D->FileName = File;
    return true;
  });
  Photo->MenuItemLoad();
  EXPECT_EQ(Items->State(), dsEdit);
  EXPECT_EQ(Photo->Picture()->Width(), 64);
  Items->Post();
  EXPECT_EQ(StoredSize(2), "64x32");

  // Saving writes the shown picture to a file.
  const QString Out = Dir.filePath(QStringLiteral("out.png"));
  SetFileDialogHook([&](TOpenDialog* D) {
    EXPECT_TRUE(D->IsSaveDialog());
    D->FileName = Out;
    return true;
  });
  Photo->MenuItemSave();
  EXPECT_EQ(QImage(Out).size(), QSize(64, 32));

  // Clearing empties the field; leaving the control posts it.
  Items->First();
  Photo->MenuItemDelete();
  EXPECT_TRUE(Photo->IsEmpty());
  EXPECT_TRUE(Photo->DataLink()->IsModified());
  Photo->UpdateData();
  Items->Post();
  EXPECT_EQ(StoredSize(1), "<null>");
}

TEST_F(DBImageEhTest, ClipboardCopiesCutsAndPastesOnlyBitmaps)
{
  Photo->CopyToClipboard();
  ASSERT_TRUE(Clipboard()->HasFormat(CF_BITMAP));
  Photo->CutToClipboard();
  EXPECT_TRUE(Photo->IsEmpty());
  EXPECT_EQ(Items->State(), dsEdit);
  Photo->PasteFromClipboard();
  EXPECT_EQ(Photo->Picture()->Width(), 40);
  Photo->UpdateData();
  Items->Post();
  EXPECT_EQ(StoredSize(1), "40x20");
  // Text on the clipboard pastes nothing, and the menu has no Paste then.
  Clipboard()->SetAsText(QStringLiteral("не картинка"));
  Items->Next();
  Photo->PasteFromClipboard();
  EXPECT_TRUE(Photo->IsEmpty());
  EXPECT_NE(Items->State(), dsEdit);
  const QStringList Menu = MenuCaptions(Photo);
  EXPECT_FALSE(Menu.contains(GridLibLanguageConsts()->PictureEditorDialog_Paste()));
}

TEST_F(DBImageEhTest, ContextMenuByState)
{
  TGridLibLanguageConsts* T = GridLibLanguageConsts();
  const String Reset = T->PictureEditorDialog_Reset() + QStringLiteral(" (Esc)");
  EXPECT_EQ(MenuCaptions(Photo), (QStringList{T->PictureEditorDialog_Cut(), T->PictureEditorDialog_Copy(),
                                              T->PictureEditorDialog_Clear(), "-", T->PictureEditorDialog_Load(),
                                              T->PictureEditorDialog_Save(), "-", Reset}));
  Photo->SetReadOnly(true);
  EXPECT_EQ(MenuCaptions(Photo), (QStringList{T->PictureEditorDialog_Copy(), "-", T->PictureEditorDialog_Save(), "-",
                                              Reset}));
  Items->Next();
  EXPECT_EQ(MenuCaptions(Photo), (QStringList{T->PictureEditorDialog_Copy(), "-", "-", Reset}));
}

TEST_F(DBImageEhTest, ReadOnlyRefusesEveryChange)
{
  Photo->SetReadOnly(true);
  QTemporaryDir Dir;
  const QString File = Dir.filePath(QStringLiteral("new.png"));
  ASSERT_TRUE(Halves(64, 32).save(File));
  SetFileDialogHook([&](TOpenDialog* D) {
    D->FileName = File;
    return true;
  });
  Integer Edited = 0;
  EditPictureProcEh() = [&Edited](TPicture* P) {
    ++Edited;
    P->SetGraphic(nullptr);
    return true;
  };
  Photo->CopyToClipboard();
  const struct {
    const char* Name;
    std::function<void()> Change;
  } Changes[] = {
    {"cut", [&] { Photo->CutToClipboard(); }},
    {"paste", [&] { Photo->PasteFromClipboard(); }},
    {"clear", [&] { Photo->MenuItemDelete(); }},
    {"load", [&] { Photo->MenuItemLoad(); }},
    {"picture editor", [&] { Photo->EditPicture(); }},
    {"Shift+Delete", [&] { gui_test::Key(Photo, Qt::Key_Delete, Qt::ShiftModifier); }},
    {"Ctrl+X", [&] { gui_test::Key(Photo, Qt::Key_X, Qt::ControlModifier, QStringLiteral("\x18")); }},
  };
  for (const auto& C : Changes) {
    SCOPED_TRACE(C.Name);
    C.Change();
    EXPECT_EQ(Photo->Picture()->Width(), 40);
    EXPECT_NE(Items->State(), dsEdit);
  }
  EXPECT_EQ(StoredSize(1), "40x20");
}

TEST_F(DBImageEhTest, WheelZoomsDownToNothingAndDragPans)
{
  Photo->SetPicturePlacement(ipCenterCenterEh);
  EXPECT_EQ(Photo->Zoom(), 100);
  Photo->TemporaryZoomTo(5);
  EXPECT_TRUE(Photo->ZoomIsTemporary());
  gui_test::Wheel(Photo, -1);
  EXPECT_EQ(Photo->Zoom(), 0) << "never below nothing";
  QImage S = Shot(Photo);
  for (const QPoint P : {QPoint(90, 100), QPoint(110, 100)})
    EXPECT_FALSE(Reddish(S.pixel(P)) || Bluish(S.pixel(P)));
  // At 200 the centred picture's right and bottom edges double from the
  // client origin: it grows toward the bottom right.
  Photo->SetZoom(200);
  S = Shot(Photo);
  // Centred at 100 the picture stood at (80, 90)-(120, 110); now its box
  // is (80, 90)-(240, 220) scaled into that rectangle by its proportions.
  EXPECT_TRUE(Reddish(S.pixel(100, 130))) << std::hex << S.pixel(100, 130);
  EXPECT_TRUE(Bluish(S.pixel(180, 130)));
  EXPECT_FALSE(Reddish(S.pixel(70, 130)));
  // Dragging moves the picture by the mouse's way.
  Drag(Photo, QPoint(100, 130), QPoint(70, 120));
  EXPECT_EQ(Photo->ImagePos(), TPoint(-30, -10));
  // Esc puts zoom and position back.
  gui_test::Key(Photo, Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"));
  EXPECT_EQ(Photo->Zoom(), 100);
  EXPECT_EQ(Photo->ImagePos(), TPoint(0, 0));
}

// The picture editor dialog: OK keeps the change, Cancel drops it; the
// allowed operations enable their buttons.
TEST_F(DBImageEhTest, PictureEditorOkKeepsAndCancelDrops)
{
  auto* Dialog = dynamic_cast<TPictureEditorDialog*>(GlobalPictureEditorDialog());
  ASSERT_NE(Dialog, nullptr);
  EXPECT_EQ(Dialog->Caption(), GridLibLanguageConsts()->PictureEditorDialog_Caption());
  const auto Shown = [Dialog] { return Dialog->Visible(); };

  // Cancel: the caller's picture is untouched.
  TPicture Picture;
  TBitmap Source;
  Source.Image() = Halves(40, 20);
  Picture.SetGraphic(&Source);
  gui_test::WhenReady(Shown, [Dialog] {
    EXPECT_EQ(Dialog->Image()->Picture()->Width(), 40);
    Dialog->Clear->Click();
    EXPECT_FALSE(Dialog->Save->Enabled());
    EXPECT_FALSE(Dialog->Clear->Enabled());
    Dialog->CancelButton->Click();
  });
  EXPECT_FALSE(DefaultEditPictureEh(&Picture));
  EXPECT_EQ(Picture.Width(), 40);

  // Only loading allowed: Load alone is enabled; Reset follows shifting.
  gui_test::WhenReady(Shown, [Dialog] {
    EXPECT_TRUE(Dialog->Load->Enabled());
    for (TButton* B : {Dialog->Save, Dialog->Clear, Dialog->bCut, Dialog->bCopy, Dialog->bPaste, Dialog->bZoomIn,
                       Dialog->bZoomOut, Dialog->bReset})
      EXPECT_FALSE(B->Enabled()) << B->Name().toStdString();
    Dialog->CancelButton->Click();
  });
  EXPECT_FALSE(Dialog->Edit(&Picture, TDialogAllowedEditOperationsEh{dealopLoadEh}));
  gui_test::WhenReady(Shown, [Dialog] {
    EXPECT_TRUE(Dialog->bReset->Enabled());
    EXPECT_FALSE(Dialog->bZoomIn->Enabled());
    Dialog->CancelButton->Click();
  });
  EXPECT_FALSE(Dialog->Edit(&Picture, TDialogAllowedEditOperationsEh{dealopShiftEh}));

  // OK through the image editor's ellipsis action: the loaded file goes
  // into the field.
  QTemporaryDir Dir;
  const QString File = Dir.filePath(QStringLiteral("other.png"));
  ASSERT_TRUE(Halves(30, 90).save(File));
  SetFileDialogHook([&](TOpenDialog* D) {
    D->FileName = File;
    return true;
  });
  gui_test::WhenReady(Shown, [Dialog] {
    Dialog->Load->Click();
    EXPECT_TRUE(Dialog->Save->Enabled());
    EXPECT_TRUE(Dialog->Clear->Enabled());
    Dialog->OKButton->Click();
  });
  EXPECT_TRUE(Photo->EditPicture());
  EXPECT_EQ(Photo->Picture()->Width(), 30);
  Items->Post();
  EXPECT_EQ(StoredSize(1), "30x90");

  // Cancel through the control leaves the field alone.
  gui_test::WhenReady(Shown, [Dialog] {
    Dialog->Clear->Click();
    Dialog->CancelButton->Click();
  });
  EXPECT_FALSE(Photo->EditPicture());
  EXPECT_EQ(Photo->Picture()->Width(), 30);
  EXPECT_NE(Items->State(), dsEdit);
}

// The edit button stands in the top-right corner; its ellipsis edits the
// picture in the picture editor, and a read-only control opens nothing that
// could change it. The caption label shows the field's name above.
TEST_F(DBImageEhTest, EditButtonEditsThePictureAndTheLabelNamesTheField)
{
  TEditButtonControlEh* Button = Photo->EditButtonControl();
  ASSERT_TRUE(Button->Visible());
  EXPECT_EQ(Button->Left(), Photo->ClientWidth() - Button->Width() - 2);
  EXPECT_EQ(Button->Top(), 2);
  EXPECT_LE(Button->Height(), 16);
  EXPECT_FALSE(Name->EditButtonControl()->Visible()) << "no button unless asked for";
  EXPECT_TRUE(Photo->EditButton()->DefaultAction());

  TControlLabelEh* Label = Photo->ControlLabel();
  ASSERT_NE(Label, nullptr);
  EXPECT_TRUE(Label->Visible());
  // On screen, not only asked to be: beside its control on the form, which
  // is mapped.
  ASSERT_EQ(Label->Parent(), Photo->Parent()) << "the label the description shows has no place on the form";
  EXPECT_TRUE(Label->Showing());
  ASSERT_TRUE(Label->Parent()->HandleAllocated());
  EXPECT_TRUE(Label->Parent()->Widget()->isVisible());
  EXPECT_EQ(Label->Caption(), QStringLiteral("photo"));
  EXPECT_EQ(Label->Left(), Photo->Left());
  EXPECT_EQ(Label->Top() + Label->Height() + Photo->ControlLabelLocation()->Spacing(), Photo->Top());
  Photo->SetBounds(20, 60, 200, 200);
  EXPECT_EQ(Label->Left(), 20) << "the label follows its control";

  auto* Dialog = dynamic_cast<TPictureEditorDialog*>(GlobalPictureEditorDialog());
  ASSERT_NE(Dialog, nullptr);
  const auto Shown = [Dialog] { return Dialog->Visible(); };
  QTemporaryDir Dir;
  const QString File = Dir.filePath(QStringLiteral("button.png"));
  ASSERT_TRUE(Halves(24, 48).save(File));
  SetFileDialogHook([&](TOpenDialog* D) {
    D->FileName = File;
    return true;
  });
  gui_test::WhenReady(Shown, [Dialog] {
    Dialog->Load->Click();
    Dialog->OKButton->Click();
  });
  gui_test::Click(Button);
  Application->ProcessMessages();
  EXPECT_EQ(Photo->Picture()->Width(), 24);
  Items->Post();
  EXPECT_EQ(StoredSize(1), "24x48");

  // A handler of the button's own click keeps the default action away.
  int Clicks = 0;
  Photo->OnButtonClick = [&](TObject*, bool& Handled) {
    ++Clicks;
    Handled = true;
  };
  gui_test::Click(Button);
  Application->ProcessMessages();
  EXPECT_EQ(Clicks, 1);
  EXPECT_FALSE(Dialog->Visible());
}

// The save dialogs of the control and of the picture editor offer the
// format the graphic's class writes, so that the file's name tells what it
// holds; both open dialogs list every format a picture reads.
TEST_F(DBImageEhTest, FileDialogsFollowTheGraphicClass)
{
  RegisterDBCtrlsEhImageClasses();
  TBitmap Bitmap;
  Bitmap.Image() = Halves(40, 20);
  TIcon Icon;
  Icon.SetImage(Halves(16, 16));
  struct GraphicCase {
    const char* Kind;
    TGraphic* Graphic;
    const char* Extension;
    const char* Filter;
  };
  const GraphicCase Cases[] = {
    {"bitmap", &Bitmap, "bmp", "Bitmaps (*.bmp)|*.bmp"},
    {"icon", &Icon, "png", "Portable Network Graphics (*.png)|*.png"},
  };
  auto* Dialog = dynamic_cast<TPictureEditorDialog*>(GlobalPictureEditorDialog());
  ASSERT_NE(Dialog, nullptr);
  const auto Shown = [Dialog] { return Dialog->Visible(); };
  auto* Own = new TDBImageEh(Form);
  Own->SetParent(Form);
  QTemporaryDir Dir;
  for (const GraphicCase& C : Cases) {
    SCOPED_TRACE(C.Kind);
    QStringList Saved;
    SetFileDialogHook([&](TOpenDialog* D) {
      EXPECT_TRUE(D->IsSaveDialog());
      EXPECT_EQ(D->DefaultExt, QString::fromLatin1(C.Extension));
      EXPECT_EQ(D->Filter, QString::fromLatin1(C.Filter));
      D->FileName = Dir.filePath(QStringLiteral("%1-%2.%3").arg(QString::fromLatin1(C.Kind)).arg(Saved.size()).arg(D->DefaultExt));
      Saved << D->FileName;
      return true;
    });
    Own->Picture()->SetGraphic(C.Graphic);
    Own->MenuItemSave();
    TPicture Picture;
    Picture.SetGraphic(C.Graphic);
    gui_test::WhenReady(Shown, [Dialog] {
      Dialog->Save->Click();
      Dialog->CancelButton->Click();
    });
    DefaultEditPictureEh(&Picture);
    ASSERT_EQ(Saved.size(), 2);
    for (const QString& File : Saved)
      EXPECT_EQ(QImageReader::imageFormat(File), QByteArray(C.Extension)) << File.toStdString();
  }

  QStringList OpenFilters;
  SetFileDialogHook([&](TOpenDialog* D) {
    EXPECT_FALSE(D->IsSaveDialog());
    OpenFilters << D->Filter;
    return false;
  });
  Own->MenuItemLoad();
  gui_test::WhenReady(Shown, [Dialog] {
    Dialog->Load->Click();
    Dialog->CancelButton->Click();
  });
  TPicture Empty;
  DefaultEditPictureEh(&Empty);
  ASSERT_EQ(OpenFilters.size(), 2);
  for (const QString& F : OpenFilters)
    EXPECT_TRUE(F.startsWith(QStringLiteral("All (*.bmp;*.png;*.jpg;*.jpeg;*.gif;*.ico;*.emf)|"
                                            "*.bmp;*.png;*.jpg;*.jpeg;*.gif;*.ico;*.emf|Bitmaps (*.bmp)|*.bmp|")))
        << F.toStdString();
}
