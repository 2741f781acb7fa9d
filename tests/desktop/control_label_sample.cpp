// control_label_sample.cpp: a form read from its description, whose edit's
// label the description shows, for the desktop tests under a real window
// manager. The form's title tells the driver where the label stands:
//   "Label: <left>,<top>,<width>,<height> | parent=<name or none> | showing=<0|1>"
#include "gridlib/editors/DBCtrlsEh.h"

#include "tests/desktop/DesktopSample.h"

namespace {

// A white form, the label red and large above its edit.
const char* const FormText = R"(object LabelForm: TForm
  Color = clWhite
  object Edit1: TDBEditEh
    Left = 40
    Top = 90
    Width = 220
    Height = 24
    ControlLabel.Caption = 'Номер заказа'
    ControlLabel.Font.Charset = DEFAULT_CHARSET
    ControlLabel.Font.Color = clRed
    ControlLabel.Font.Height = -20
    ControlLabel.Font.Name = 'DejaVu Sans'
    ControlLabel.Font.Style = [fsBold]
    ControlLabel.ParentFont = False
    ControlLabel.Visible = True
  end
end
)";

class TSampleForm : public TDesktopSampleForm {
public:
  explicit TSampleForm(TComponent* AOwner) : TDesktopSampleForm(AOwner)
  {
    ReadComponentFromText(QString::fromUtf8(FormText), this);
    SetBounds(200, 150, 360, 240);
    Edit = static_cast<TDBEditEh*>(FindComponent(QStringLiteral("Edit1")));
  }

  String Report() override
  {
    TControlLabelEh* L = Edit->ControlLabel();
    return QStringLiteral("Label: %1,%2,%3,%4 | parent=%5 | showing=%6")
      .arg(L->Left())
      .arg(L->Top())
      .arg(L->Width())
      .arg(L->Height())
      .arg(L->Parent() ? L->Parent()->Name() : QStringLiteral("none"))
      .arg(L->Showing() ? 1 : 0);
  }

  TDBEditEh* Edit = nullptr;
};

} // namespace

int main(int argc, char** argv)
{
  return RunDesktopSample<TSampleForm>(argc, argv, [] { RegisterDBCtrlsEhClasses(); });
}
