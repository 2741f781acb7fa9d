// EventHoldsTest.cpp: a control's and a form's handlers that delete their
// sender or its form, or throw, while the message or the call that raised
// them is still being handled: what was deleted goes once it has been, the
// rest goes on.
#include "platform/gui/Forms.h"
#include "platform/gui/StdCtrls.h"
#include "platform/rtl/ScopeExit.h"

#include "tests/platform/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using gui_test::GuiTest;

namespace {

// Messages the probes are handling, and what was freed meanwhile.
int Depth = 0;
// Reset for each combination of event and action; the probes' destructors fill it in.
struct TFreed {
  int Controls = 0;
  int Forms = 0;
  bool DuringAMessage = false;
} Freed;

// Called from the probes' destructors. A Depth above zero means some probe's WndProc is still on
// the stack, so the object went too early.
void Gone(int& Count)
{
  ++Count;
  // Once set, the flag stays set, so a later deletion in good time cannot hide an early one.
  Freed.DuringAMessage = Freed.DuringAMessage || Depth > 0;
}

// A control that counts the messages it is handling.
template <class B>
class TCountsMessages : public B {
public:
  using B::B;

protected:
  void WndProc(TMessage& M) override
  {
    ++Depth;
    // Runs on a throw too; otherwise a throwing handler would leave Depth raised and every later
    // deletion would count as early. It touches only the global, not the control.
    ScopeExit Out([] { --Depth; });
    B::WndProc(M);
  }
};

class TProbeControl : public TCountsMessages<TCustomControl> {
public:
  using TCountsMessages::TCountsMessages;
  ~TProbeControl() override { Gone(Freed.Controls); }
};

class TProbeForm : public TCountsMessages<TForm> {
public:
  explicit TProbeForm(TComponent* AOwner) : TCountsMessages(AOwner, 0) {}
  ~TProbeForm() override { Gone(Freed.Forms); }
};

// The order must match ActionNames in the test, which is indexed by these values.
enum class TAction { DeleteSender, DeleteForm, Throw };

struct TSubject {
  TProbeForm* Form = nullptr;
  TProbeControl* Control = nullptr;
};

struct TEventCase {
  const char* Name;
  bool FormsOwn;   // the form raises it: the sender is the form
  // Puts the given action into the handler under test; Raise then causes the event that calls it.
  std::function<void(TSubject&, std::function<void()>)> Arm;
  std::function<void(TSubject&)> Raise;
};

const TEventCase Events[] = {
    {"OnClick", false, [](TSubject& S, auto Act) { S.Control->OnClick = [Act](TObject*) { Act(); }; },
     [](TSubject& S) {
       // A click takes both the press and the release, here at the same point inside the control.
       S.Control->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(5, 5));
       S.Control->Perform(WM_LBUTTONUP, 0, MakeLParam(5, 5));
     }},
    {"OnMouseDown", false,
     [](TSubject& S, auto Act) { S.Control->OnMouseDown = [Act](TObject*, TMouseButton, TShiftState, Integer, Integer) { Act(); }; },
     [](TSubject& S) { S.Control->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(5, 5)); }},
    {"OnMouseEnter", false, [](TSubject& S, auto Act) { S.Control->OnMouseEnter = [Act](TObject*) { Act(); }; },
     [](TSubject& S) { S.Control->Perform(CM_MOUSEENTER); }},
    {"OnKeyDown", false,
     [](TSubject& S, auto Act) { S.Control->OnKeyDown = [Act](TObject*, Word&, TShiftState) { Act(); }; },
     [](TSubject& S) { S.Control->Perform(WM_KEYDOWN, 'A', 0); }},
    {"OnKeyPress", false, [](TSubject& S, auto Act) { S.Control->OnKeyPress = [Act](TObject*, QChar&) { Act(); }; },
     [](TSubject& S) { S.Control->Perform(WM_CHAR, 'a', 0); }},
    {"OnResize", false, [](TSubject& S, auto Act) { S.Control->OnResize = [Act](TObject*) { Act(); }; },
     [](TSubject& S) { S.Control->SetBounds(0, 0, 90, 70); }},
    {"Form.OnCloseQuery", true,
     [](TSubject& S, auto Act) { S.Form->OnCloseQuery = [Act](TObject*, bool&) { Act(); }; },
     [](TSubject& S) { S.Form->Close(); }},
    {"Form.OnClose", true,
     [](TSubject& S, auto Act) { S.Form->OnClose = [Act](TObject*, TCloseAction&) { Act(); }; },
     [](TSubject& S) { S.Form->Close(); }},
};

// Runs each event with each action on a fresh form and control. The handler acts in the middle of
// the call; the counts are read after the call has ended and the queue has been handled.
TEST_F(GuiTest, WhatAControlsOrFormsHandlerDeletesGoesOnceItsCallHasEnded)
{
  for (const TEventCase& E : Events)
    for (TAction A : {TAction::DeleteSender, TAction::DeleteForm, TAction::Throw}) {
      static const char* const ActionNames[] = {"delete the sender", "delete the form", "throw"};
      SCOPED_TRACE(std::string(E.Name) + ": " + ActionNames[int(A)]);
      Freed = {};
      TSubject S;
      S.Form = new TProbeForm(Application);
      S.Form->SetBounds(0, 0, 300, 200);
      S.Control = new TProbeControl(S.Form);
      S.Control->SetParent(S.Form);
      S.Control->SetBounds(10, 10, 80, 60);
      S.Form->Show();
      // Lets the action run once only. In the OnKeyDown row that throws, the later 'B' key calls
      // the handler again, and it must then do nothing.
      bool Acted = false;
      // Armed after the set-up, so that the sizing and showing above do not set the action off.
      E.Arm(S, [&] {
        if (Acted)
          return;
        Acted = true;
        if (A == TAction::Throw)
          throw Exception(QStringLiteral("Отказ обработчика"));
        // When the form raises the event it is the sender itself, so both delete actions come down
        // to deleting the form.
        if (A == TAction::DeleteForm || E.FormsOwn)
          delete S.Form;
        else
          delete S.Control;
      });
      String Raised;
      try {
        E.Raise(S);
      } catch (const Exception& X) {
        Raised = X.Message();
      }
      // Without this a row whose event never came would go on to check deletions that were never
      // asked for.
      ASSERT_TRUE(Acted);
      // Gives a deletion put off until after the call its chance to happen before the counts are
      // read.
      Application->ProcessMessages();
      EXPECT_FALSE(Freed.DuringAMessage);
      EXPECT_EQ(Depth, 0);
      if (A == TAction::Throw) {
        // The exception must come out of Raise to its caller with its message intact.
        EXPECT_EQ(Raised, QStringLiteral("Отказ обработчика"));
        EXPECT_EQ(Freed.Controls + Freed.Forms, 0);
        // Both go on: the control takes a message, the form closes and goes.
        S.Control->Perform(WM_KEYDOWN, 'B', 0);
        // Deleted outside any message, the form goes at once and takes the control it owns along,
        // so both counts become 1.
        delete S.Form;
        EXPECT_EQ(Freed.Forms, 1);
        EXPECT_EQ(Freed.Controls, 1);
        continue;
      }
      EXPECT_TRUE(Raised.isEmpty()) << Raised.toStdString();
      const bool FormGone = A == TAction::DeleteForm || E.FormsOwn;
      // The control goes in both cases, by itself or with its form; exactly 1 also rules out a
      // second destruction.
      EXPECT_EQ(Freed.Controls, 1);
      EXPECT_EQ(Freed.Forms, FormGone ? 1 : 0);
      if (!FormGone) {
        // The form lost its control and goes on.
        EXPECT_EQ(S.Form->ControlCount(), 0);
        S.Form->Perform(WM_KEYDOWN, 'B', 0);
        delete S.Form;
        EXPECT_EQ(Freed.Forms, 1);
      }
    }
}

} // namespace
