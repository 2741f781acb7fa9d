// DBGridEhToolCtrls.cpp: the grid tools' registration.
#include "gridlib/tools/DBGridEhToolCtrls.h"

#include "gridlib/tools/DBGridEhImpExp.h"

#include "gridlib/dbgrid/DBGridEh.h"
#include "gridlib/tools/DBLookupEh.h"
#include "gridlib/tools/DBGridEhFindDlgs.h"
#include "gridlib/tools/DBGridEhSearchPanelControl.h"
#include "gridlib/tools/DBGridEhSimpleFilterDlg.h"
#include "gridlib/tools/DBGridFilterDropDownFormsEh.h"

void RegisterGridToolsEhClasses()
{
  static bool Done = false;
  if (Done)
    return;
  Done = true;
  RegisterDBGridEhClasses();
  RegisterDBLookupEhClasses();
  // The grid's text search, its find dialog and its column-moving picture.
  LocateGridTextEh = LocateTextInDBGridEh;
  CaseInsensitiveFindProcEh = [](const String& SubText, const String& Text, bool IgnoreCase, Integer Offset,
                                 bool WholeWords) {
    return SearchWholeWordPosProcEh ? SearchWholeWordPosProcEh(SubText, Text, IgnoreCase, Offset, WholeWords)
                                    : FindTextPosEh(SubText, Text, IgnoreCase, Offset, WholeWords);
  };
  RegisterDBGridEhFindDlgsClasses();
  DBGridEhFindDialogProc = ShowGridFindDialogEh;
  // The grids' search strip with its hit counter.
  RegisterSearchPanelsEhClasses();
  DBGridTitleDragWinProc = []() -> IDBGridTitleDragWinEh* { return GetTitleDragWin(); };
  // The column filter's custom-condition dialog.
  RegisterDBGridEhSimpleFilterDlgClasses();
  TCustomDBGridEh::SimpleFilterDialogProc = ShowDBGridEhSimpleFilterDialog;
  TCustomDBGridEh::FilterDropDownFormProc = ShowDBGridFilterDropDownForm;
  // The navigator in the horizontal scroll bar.
  DBGridEhScrollBarPanelControlProc = [](TCustomDBGridEh* Grid, TScrollBarKind Kind) -> TGridScrollBarPanelControlEh* {
    return new TDBGridEhScrollBarPanelControl(Grid, Kind);
  };
  // Copy, paste, cut and delete of the grids' selections.
  RegisterDBGridEhImpExpEh();
}
