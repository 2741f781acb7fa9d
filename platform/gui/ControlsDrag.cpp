// ControlsDrag.cpp: drag and drop between the program's controls. One drag
// at a time; while it is armed or under way an application-wide event
// filter takes the mouse and Escape, so the drag sees every move wherever
// the window system sends it.
#include "platform/gui/Controls.h"

#include "platform/gui/ControlsQt.h"
#include "platform/gui/Forms.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>

#include <cstdlib>

namespace {

QPoint GLastMouseEventPos;

} // namespace

void NoteMouseEventPos(QPoint Global) { GLastMouseEventPos = Global; }
QPoint LastMouseEventPos() { return GLastMouseEventPos; }

// ---------------------------------------------------------------------------
// Drag objects.

TDragObject::~TDragObject() = default;

TCursor TDragObject::GetDragCursor(bool Accepted, Integer X, Integer Y)
{
  (void)X;
  (void)Y;
  return Accepted ? crDrag : crNoDrop;
}

void TDragObject::Finished(TObject* Target, Integer X, Integer Y, bool Accepted)
{
  (void)Target;
  (void)X;
  (void)Y;
  (void)Accepted;
}

TCursor TDragControlObject::GetDragCursor(bool Accepted, Integer X, Integer Y)
{
  if (Accepted && Control() && IsLiveControl(Control()))
    return Control()->DragCursor();
  return TBaseDragControlObject::GetDragCursor(Accepted, X, Y);
}

// ---------------------------------------------------------------------------
// The drag under way.

class TDragTracker : public QObject {
public:
  static TDragTracker& Instance()
  {
    static TDragTracker* Tracker = new TDragTracker;   // lives as long as the program
    return *Tracker;
  }

  bool Armed() const { return FSource != nullptr; }
  bool Active() const { return FObject != nullptr; }
  TControl* Source() const { return FSource; }
  TDragObject* Object() const { return FObject; }
  TCursor Cursor() const { return FCursor; }

  void Begin(TControl* Source, bool Immediate, Integer Threshold)
  {
    if (Armed())
      Cancel();
    FSource = Source;
    FStartPos = LastMouseEventPos();
    FThreshold = Threshold < 0 ? QApplication::startDragDistance() : Threshold;
    qApp->installEventFilter(this);
    if (Immediate)
      Start();
  }

  // Ends the drag; a drop only where the last target accepted.
  void Finish(bool Drop, QPoint Pos)
  {
    if (!Active()) {
      Disarm();
      return;
    }
    if (TPoint(Pos.x(), Pos.y()) != FObject->FDragPos)
      Move(Pos);
    if (Active())
      End(Drop && FAccepted);
  }

  void Cancel()
  {
    if (!Active()) {
      Disarm();
      return;
    }
    FObject->FCancelling = true;
    End(false);
  }

  void ControlGone(TControl* Control)
  {
    if (Control == FTarget)
      FTarget = nullptr;
    if (Control != FSource)
      return;
    // The source's own calls can no longer be made; the drag just ends.
    FSource = nullptr;
    if (FObject)
      End(false);
    else
      Disarm();
  }

protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override
  {
    if (!Armed())
      return false;
    switch (Event->type()) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
      // A window passes its mouse events on to the widget under the mouse:
      // each is looked at once, at the widget.
      if (!qobject_cast<QWidget*>(Watched))
        return false;
      return Mouse(static_cast<QMouseEvent*>(Event));
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
      return Key(static_cast<QKeyEvent*>(Event));
    case QEvent::ApplicationDeactivate:
      Cancel();
      return false;
    default:
      return false;
    }
  }

private:
  bool Mouse(QMouseEvent* E)
  {
    const QPoint Pos = E->globalPosition().toPoint();
    if (!Active()) {
      // Armed only: the control's own input goes on until the mouse has
      // travelled far enough with the button held.
      if (E->type() == QEvent::MouseButtonRelease || !(E->buttons() & Qt::LeftButton)) {
        Disarm();
        return false;
      }
      if (E->type() != QEvent::MouseMove || !BeyondThreshold(Pos))
        return false;
      Start();
      if (!Active())
        return true;
    }
    if (E->type() == QEvent::MouseMove)
      Move(Pos);
    else if (E->type() == QEvent::MouseButtonRelease && E->button() == Qt::LeftButton)
      Finish(true, Pos);
    return true;
  }

  bool Key(QKeyEvent* E)
  {
    if (E->key() != Qt::Key_Escape)
      return Active();   // the keyboard belongs to the drag while it runs
    if (E->type() == QEvent::KeyPress)
      Cancel();
    return true;
  }

  bool BeyondThreshold(QPoint Pos) const
  {
    return std::abs(Pos.x() - FStartPos.x()) > FThreshold || std::abs(Pos.y() - FStartPos.y()) > FThreshold;
  }

  void Start()
  {
    TControl* Source = FSource;
    const QPointer<TDragTracker> Self(this);
    // The drag takes the mouse: the source leaves whatever mode the press
    // began (selecting, sizing) and will not see the release.
    Source->Perform(WM_CANCELMODE);
    if (!IsLiveControl(Source) || FSource != Source)
      return;
    TDragObject* Object = nullptr;
    Source->DoStartDrag(Object);
    if (!IsLiveControl(Source) || FSource != Source) {
      if (Object && Object->AutoFree())
        delete Object;
      return;
    }
    if (!Object) {
      FOwnObject = std::make_unique<TDragControlObjectEx>(Source);
      Object = FOwnObject.get();
      FSourceArgument = Source;
    } else {
      FSourceArgument = Object;
    }
    FObject = Object;
    FTarget = nullptr;
    FAccepted = false;
    FCursor = crNone;
    SetCursor(FObject->GetDragCursor(false, 0, 0));
  }

  void Move(QPoint Pos)
  {
    TControl* Target = FindDragTarget(TPoint(Pos.x(), Pos.y()));
    FObject->FDragPos = TPoint(Pos.x(), Pos.y());
    if (Target != FTarget) {
      if (FTarget && IsLiveControl(FTarget))
        AskTarget(FTarget, dsDragLeave, Pos);
      if (!Active())
        return;
      FTarget = Target;
      FAccepted = Target && AskTarget(Target, dsDragEnter, Pos);
    } else {
      FAccepted = Target && AskTarget(Target, dsDragMove, Pos);
    }
    if (!Active())
      return;
    if (FTarget && !IsLiveControl(FTarget)) {
      FTarget = nullptr;
      FAccepted = false;
    }
    FObject->FDragTarget = FTarget;
    const TPoint Local = FTarget ? FTarget->ScreenToClient(TPoint(Pos.x(), Pos.y())) : TPoint();
    FObject->FDragTargetPos = Local;
    SetCursor(FObject->GetDragCursor(FAccepted, Local.X, Local.Y));
  }

  bool AskTarget(TControl* Target, TDragState State, QPoint Pos)
  {
    const TPoint Local = Target->ScreenToClient(TPoint(Pos.x(), Pos.y()));
    bool Accept = true;
    Target->DragOver(FSourceArgument, Local.X, Local.Y, State, Accept);
    return Accept;
  }

  // Every target that saw the drag enter sees it leave; then the drop, the
  // source's end and the object's end, each once.
  void End(bool Drop)
  {
    TControl* Source = FSource;
    TControl* Target = FTarget && IsLiveControl(FTarget) ? FTarget : nullptr;
    TDragObject* Object = FObject;
    TObject* SourceArgument = FSourceArgument;
    std::unique_ptr<TDragObject> Own = std::move(FOwnObject);
    std::unique_ptr<TDragObject> Freed(Object && Object->AutoFree() && !Own ? Object : nullptr);
    const TPoint Pos = Object->FDragPos;
    FObject = nullptr;
    FSourceArgument = nullptr;
    Disarm();
    TPoint Local;
    if (Target) {
      Local = Target->ScreenToClient(Pos);
      bool Ignored = false;
      Target->DragOver(SourceArgument, Local.X, Local.Y, dsDragLeave, Ignored);
      if (!IsLiveControl(Target))
        Target = nullptr;
    }
    const bool Dropped = Drop && Target;
    Object->FDropped = Dropped;
    if (Dropped)
      Target->DragDrop(SourceArgument, Local.X, Local.Y);
    if (Target && !IsLiveControl(Target))
      Target = nullptr;
    Object->Finished(Dropped ? Target : nullptr, Local.X, Local.Y, Dropped);
    if (Source && IsLiveControl(Source))
      Source->DoEndDrag(Dropped ? Target : nullptr, Local.X, Local.Y);
  }

  void Disarm()
  {
    qApp->removeEventFilter(this);
    FSource = nullptr;
    FTarget = nullptr;
    FAccepted = false;
    SetCursor(crNone);
  }

  // crNone: no drag cursor.
  void SetCursor(TCursor Value)
  {
    if (Value == FCursor)
      return;
    const bool Shown = FCursor != crNone;
    FCursor = Value;
    if (Value == crNone)
      QApplication::restoreOverrideCursor();
    else if (Shown)
      QApplication::changeOverrideCursor(QtCursor(Value));
    else
      QApplication::setOverrideCursor(QtCursor(Value));
  }

  TControl* FSource = nullptr;
  TControl* FTarget = nullptr;
  TDragObject* FObject = nullptr;
  std::unique_ptr<TDragObject> FOwnObject;
  TObject* FSourceArgument = nullptr;
  QPoint FStartPos;
  Integer FThreshold = 0;
  bool FAccepted = false;
  TCursor FCursor = crNone;
};

void DragControlGone(TControl* Control)
{
  TDragTracker& T = TDragTracker::Instance();
  if (T.Armed())
    T.ControlGone(Control);
}

TDragObject* CurrentDragObject() { return TDragTracker::Instance().Object(); }

TCursor CurrentDragCursor() { return TDragTracker::Instance().Cursor(); }

TControl* FindDragTarget(TPoint Pos, bool AllowDisabled)
{
  TWinControl* Window = FindVCLWindow(Pos);
  if (!Window)
    return nullptr;
  TControl* Found = Window;
  if (TControl* Child = Window->ControlAtPos(Window->ScreenToClient(Pos), AllowDisabled))
    Found = Child;
  if (!AllowDisabled && !Found->Enabled())
    return nullptr;
  return Found;
}

// ---------------------------------------------------------------------------
// TControl: drag and drop.

void TControl::BeginDrag(bool Immediate, Integer Threshold)
{
  TDragTracker& T = TDragTracker::Instance();
  if (T.Active())
    return;
  T.Begin(this, Immediate, Threshold);
}

bool TControl::Dragging() const
{
  const TDragTracker& T = TDragTracker::Instance();
  return T.Active() && T.Source() == this;
}

void TControl::EndDrag(bool Drop)
{
  TDragTracker& T = TDragTracker::Instance();
  if (T.Source() != this)
    return;
  if (Drop)
    T.Finish(true, QPoint(T.Object() ? T.Object()->DragPos().X : 0, T.Object() ? T.Object()->DragPos().Y : 0));
  else
    T.Cancel();
}

void TControl::DragOver(TObject* Source, Integer X, Integer Y, TDragState State, bool& Accept)
{
  // A control takes drops only when it says so.
  Accept = false;
  if (OnDragOver) {
    Accept = true;
    // A control its handler freed takes no drop.
    Accept = RaiseEvent(EventHoldsOf(this), OnDragOver, this, Source, X, Y, State, Accept) && Accept;
  }
}

void TControl::DragDrop(TObject* Source, Integer X, Integer Y)
{
  RaiseEvent(EventHoldsOf(this), OnDragDrop, this, Source, X, Y);
}

void TControl::DoStartDrag(TDragObject*& DragObject)
{
  RaiseEvent(EventHoldsOf(this), OnStartDrag, this, DragObject);
}

void TControl::DoEndDrag(TObject* Target, Integer X, Integer Y)
{
  RaiseEvent(EventHoldsOf(this), OnEndDrag, this, Target, X, Y);
}
