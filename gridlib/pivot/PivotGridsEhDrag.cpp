// PivotGridsEhDrag.cpp: the drag object of pivot field names and its
// drop-to-garbage cursor.
#include "gridlib/pivot/PivotGridsEh.h"

#include "gridlib/pivot/PivotGridToolsEh.h"
#include "platform/gui/Forms.h"

TCursor PivotDropToGarbageCursorEh()
{
  static TCursor Registered = [] {
    HCURSOR Image = LoadCursor(nullptr, QStringLiteral("DROPTOGARBAGEEH"));
    if (!Image || !Screen)
      return crDrag;
    // The first number the program has not given a cursor of its own.
    const HCURSOR Default = Screen->Cursors(crDefault);
    TCursor Slot = 1;
    while (Screen->Cursors(Slot) != Default)
      ++Slot;
    Screen->SetCursors(Slot, Image);
    return Slot;
  }();
  return Registered;
}

TCursor TPivotGridDrabObj::GetDragCursor(bool Accepted, Integer X, Integer Y)
{
  auto* List = dynamic_cast<TCustomPivotGridFieldsEh*>(DragTarget());
  if (Accepted && List && List->ListType() == sgftFieldsListEh)
    return PivotDropToGarbageCursorEh();
  return TDragControlObjectEx::GetDragCursor(Accepted, X, Y);
}

