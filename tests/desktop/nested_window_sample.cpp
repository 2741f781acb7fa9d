// nested_window_sample.cpp: three windows of one program, the last shown
// wholly inside the area of each of the two before it, which overlap, each
// in colours of its own, for the desktop tests under a real window manager.
// The driver knows the colours: "outer" #2060A0, "wide" #904090 and "inner"
// #E08030, each with a panel #30C050 at 20,20 80x40.
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Forms.h"

namespace {

// TColor keeps blue in its high byte.
constexpr TColor Rgb(int R, int G, int B) { return TColor(R | G << 8 | B << 16); }

class TColourForm : public TForm {
public:
  TColourForm(TComponent* AOwner, const char* Caption, TRect Bounds, TColor Colour) : TForm(AOwner, 0)
  {
    SetPosition(poDesigned);
    SetBorderStyle(bsSingle);
    SetBounds(Bounds.Left, Bounds.Top, Bounds.Width(), Bounds.Height());
    SetCaption(QString::fromLatin1(Caption));
    SetColor(Colour);
    auto* Panel = new TPanel(this);
    Panel->SetParent(this);
    Panel->SetBevelOuter(bvNone);
    Panel->SetParentBackground(false);
    Panel->SetColor(Rgb(0x30, 0xC0, 0x50));
    Panel->SetBounds(20, 20, 80, 40);
  }
};

class TOuterForm : public TColourForm {
public:
  explicit TOuterForm(TComponent* AOwner)
    : TColourForm(AOwner, "outer", TRect(100, 100, 700, 500), Rgb(0x20, 0x60, 0xA0))
  {
  }
};

class TWideForm : public TColourForm {
public:
  explicit TWideForm(TComponent* AOwner)
    : TColourForm(AOwner, "wide", TRect(60, 160, 740, 440), Rgb(0x90, 0x40, 0x90))
  {
  }
};

class TInnerForm : public TColourForm {
public:
  explicit TInnerForm(TComponent* AOwner)
    : TColourForm(AOwner, "inner", TRect(250, 220, 490, 360), Rgb(0xE0, 0x80, 0x30))
  {
  }
};

} // namespace

int main(int argc, char** argv)
{
  return RunWithToolkit(argc, argv, [] {
    Application->Initialize();
    // The first form created is the main form.
    TOuterForm* Outer = nullptr;
    Application->CreateForm(Outer);
    TWideForm* Wide = nullptr;
    Application->CreateForm(Wide);
    TInnerForm* Inner = nullptr;
    Application->CreateForm(Inner);
    Outer->Show();
    Wide->Show();
    Inner->Show();
    Application->Run();
    return 0;
  });
}
