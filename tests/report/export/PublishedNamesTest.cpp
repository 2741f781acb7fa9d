// PublishedNamesTest.cpp: every property and event the libraries publish
// loads from a form description that sets it, holds after the description is
// written back and read again, and is written only as it is stored: a
// default is left out, a value the layout never stores is not written.
#include "gridlib/dbgrid/DBGridEh.h"
#include "gridlib/editors/DBCtrlsEh.h"
#include "gridlib/editors/DBRichEditEh.h"
#include "gridlib/foundation/GridLibLangConsts.h"
#include "gridlib/foundation/GridsEh.h"
#include "gridlib/memtable/DataDriverEh.h"
#include "gridlib/memtable/MemTableEh.h"
#include "gridlib/pivot/PivotGridsEh.h"
#include "gridlib/pivot/PivotGridsEhGrid.h"
#include "gridlib/printing/PrViewEh.h"
#include "gridlib/tools/DBLookupEh.h"
#include "gridlib/printing/PrintPivotGridsEh.h"
#include "report/engine/QRCtrls.h"
#include "report/engine/QRGrCtrls.h"
#include "report/engine/QRPCtrls.h"
#include "report/engine/QRPrntr.h"
#include "report/engine/QRRichText.h"
#include "report/engine/QRReport.h"
#include "report/export/QRWebControls.h"
#include "report/export/QRXDocument.h"

#include "platform/data/DB.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Forms.h"
#include "platform/gui/Menus.h"
#include "platform/rtl/TypInfo.h"

#include <gtest/gtest.h>

#include <QSet>

#include <cstring>
#include <memory>

namespace {

// The root of every description: the handlers its events are bound to.
class TPublishedRootEh : public TForm {
  VELMORA_CLASS(TPublishedRootEh)
public:
  using TForm::TForm;
  void NeedData(TObject*, bool&) {}
  void ButtonClick(TObject*, bool&) {}
  void ButtonDown(TObject*, bool, bool&, bool&) {}
  void Notify(TObject*) {}
  void ContextPopup(TObject*, TPoint, bool&) {}
  void SubtitleColor(TCustomDBGridEh*, TColor&) {}
};

// A SQL driver publishing its parameter objects, as a driver for a server does.
class TPublishingSQLDriverEh : public TCustomSQLDataDriverEh {
  VELMORA_CLASS(TPublishingSQLDriverEh)
public:
  using TCustomSQLDataDriverEh::TCustomSQLDataDriverEh;
};

void RegisterAll()
{
  RegisterGuiClasses();
  RegisterDBClasses();
  RegisterQRReportClasses();
  RegisterQRXDocumentClasses();
  RegisterDBGridEhClasses();
  RegisterPivotGridsEhClasses();
  RegisterPrintPivotGridsEhClasses();
  RegisterMemTableClasses();
  RegisterDBCtrlsEhClasses();
  RegisterDBCtrlsEhNumberEditClasses();
  RegisterDBCtrlsEhDateTimeEditClasses();
  RegisterDBCtrlsEhComboBoxClasses();
  RegisterDBCtrlsEhCheckBoxClasses();
  RegisterDBCtrlsEhImageClasses();
  RegisterDBRichEditEhClasses();
  RegisterPrViewEhClasses();
  RegisterQRWebControls();
  RegisterQRCtrlsClasses();
  RegisterQRPCtrlsClasses();
  RegisterQRGrCtrlsClasses();
  RegisterQRRichTextClasses();
  RegisterDBLookupEhClasses();
  RegisterClassInfo<TPublishingSQLDriverEh, TCustomSQLDataDriverEh>("TPublishingSQLDriverEh")
    .Property("DynaSQLParams", &TPublishingSQLDriverEh::DynaSQLParams, &TPublishingSQLDriverEh::SetDynaSQLParams)
    .Property("MacroVars", &TPublishingSQLDriverEh::MacroVars, &TPublishingSQLDriverEh::SetMacroVars);
  RegisterClassInfo<TPublishedRootEh, TForm>("TPublishedRootEh")
    .Handler("NeedData", &TPublishedRootEh::NeedData)
    .Handler("ButtonClick", &TPublishedRootEh::ButtonClick)
    .Handler("ButtonDown", &TPublishedRootEh::ButtonDown)
    .Handler("Notify", &TPublishedRootEh::Notify)
    .Handler("ContextPopup", &TPublishedRootEh::ContextPopup)
    .Handler("SubtitleColor", &TPublishedRootEh::SubtitleColor);
}

// How a published name is kept by a description.
enum class TKept {
  Stored,     // written when it differs from its default (or always, without one)
  Held,       // not written by name; what it describes is written and brings it back
  Ignored,    // loads and changes nothing; never written
  ReadOnly,   // read only: never written, nothing to set
  NoHost,     // no published property of the libraries holds the object: registered only
};

struct TPublished {
  const char* Class;     // the class that publishes the name
  const char* Name;
  const char* Host;      // the component a description holds ("" for NoHost)
  const char* Path;      // from the host: "Page.LeftMargin", "Columns[0].Title.PopupMenu"
  const char* Value;     // a value other than the default, as a description writes it
  const char* Default;   // the default left out of a description; nullptr: written always
  TKept Kept;
  const char* Body = nullptr;   // the host's lines when Path = Value alone does not set it
};

const char* const Column = "Columns = <\n      item\n        FieldName = 'name'\n";

// The table: every name the libraries publish that a description could not
// set before, and those of the same objects beside them.
const TPublished Table[] = {
  // The report's page: the lengths are written in the Values list.
  {"TQRPage", "BottomMargin", "TQRReport", "Page.BottomMargin", "12.5", nullptr, TKept::Held},
  {"TQRPage", "TopMargin", "TQRReport", "Page.TopMargin", "11", nullptr, TKept::Held},
  {"TQRPage", "LeftMargin", "TQRReport", "Page.LeftMargin", "15", nullptr, TKept::Held},
  {"TQRPage", "RightMargin", "TQRReport", "Page.RightMargin", "9", nullptr, TKept::Held},
  {"TQRPage", "ColumnSpace", "TQRReport", "Page.ColumnSpace", "3", nullptr, TKept::Held},
  {"TQRPage", "Length", "TQRReport", "Page.Length", "250", nullptr, TKept::Held,
   "Page.PaperSize = Custom\n    Page.Length = 250"},
  {"TQRPage", "Width", "TQRReport", "Page.Width", "190", nullptr, TKept::Held,
   "Page.PaperSize = Custom\n    Page.Width = 190"},
  {"TQRPage", "Columns", "TQRReport", "Page.Columns", "2", "1", TKept::Stored},
  {"TQRPage", "Orientation", "TQRReport", "Page.Orientation", "poLandscape", "poPortrait", TKept::Stored},
  {"TQRPage", "PaperSize", "TQRReport", "Page.PaperSize", "A5", nullptr, TKept::Stored},
  {"TQRPage", "Ruler", "TQRReport", "Page.Ruler", "False", "True", TKept::Stored},
  {"TQRPage", "Continuous", "TQRReport", "Page.Continuous", "True", "False", TKept::Stored},
  {"TCustomQRReport", "ShowingPreview", "TQRReport", "ShowingPreview", "True", "False", TKept::Stored},
  {"TQRReportBands", "HasTitle", "TQRReport", "Bands.HasTitle", "True", nullptr, TKept::Held},
  {"TQRReportBands", "HasPageHeader", "TQRReport", "Bands.HasPageHeader", "True", nullptr, TKept::Held},
  {"TQRReportBands", "HasColumnHeader", "TQRReport", "Bands.HasColumnHeader", "True", nullptr, TKept::Held},
  {"TQRReportBands", "HasDetail", "TQRReport", "Bands.HasDetail", "True", nullptr, TKept::Held},
  {"TQRReportBands", "HasPageFooter", "TQRReport", "Bands.HasPageFooter", "True", nullptr, TKept::Held},
  {"TQRReportBands", "HasSummary", "TQRReport", "Bands.HasSummary", "True", nullptr, TKept::Held},
  {"TQRSubDetailGroupBands", "HasHeader", "TQRReport", "Sub1.Bands.HasHeader", "True", nullptr, TKept::Held,
   "object Sub1: TQRSubDetail\n      Bands.HasHeader = True\n    end"},
  {"TQRSubDetailGroupBands", "HasFooter", "TQRReport", "Sub1.Bands.HasFooter", "True", nullptr, TKept::Held,
   "object Sub1: TQRSubDetail\n      Bands.HasFooter = True\n    end"},
  {"TQRSubDetail", "OnNeedData", "TQRReport", "Sub1.OnNeedData", "NeedData", nullptr, TKept::Stored,
   "object Sub1: TQRSubDetail\n      OnNeedData = NeedData\n    end"},
  {"TQRPreview", "Outline", "TQRPreview", "Outline", "Panel1", "nil", TKept::Ignored},
  // The preview window's settings: written always.
  {"TQRPreviewController", "ShowMinimise", "TQRPreviewController", "ShowMinimise", "False", nullptr, TKept::Stored},
  {"TQRPreviewController", "ShowMaximise", "TQRPreviewController", "ShowMaximise", "False", nullptr, TKept::Stored},
  {"TQRPreviewController", "ShowSysMenu", "TQRPreviewController", "ShowSysMenu", "False", nullptr, TKept::Stored},
  {"TQRPreviewController", "ShowSaveReportButton", "TQRPreviewController", "ShowSaveReportButton", "False", nullptr,
   TKept::Stored},
  {"TQRPreviewController", "ShowLoadReportButton", "TQRPreviewController", "ShowLoadReportButton", "False", nullptr,
   TKept::Stored},
  {"TQRPreviewController", "ShowPrintButton", "TQRPreviewController", "ShowPrintButton", "False", nullptr,
   TKept::Stored},
  {"TQRPreviewController", "ShowPrintSetupButton", "TQRPreviewController", "ShowPrintSetupButton", "False", nullptr,
   TKept::Stored},
  {"TQRPreviewController", "ShowFindButton", "TQRPreviewController", "ShowFindButton", "False", nullptr, TKept::Stored},
  {"TQRPreviewController", "ShowCopyButton", "TQRPreviewController", "ShowCopyButton", "False", nullptr, TKept::Stored},
  {"TQRPreviewController", "ShowGotoButton", "TQRPreviewController", "ShowGotoButton", "False", nullptr, TKept::Stored},
  {"TQRPreviewController", "ShowCancelButton", "TQRPreviewController", "ShowCancelButton", "False", nullptr,
   TKept::Stored},
  {"TQRPreviewController", "ShowZoomFitButton", "TQRPreviewController", "ShowZoomFitButton", "False", nullptr,
   TKept::Stored},
  {"TQRPreviewController", "ShowZoom100Button", "TQRPreviewController", "ShowZoom100Button", "False", nullptr,
   TKept::Stored},
  {"TQRPreviewController", "ShowZoomToWidthButton", "TQRPreviewController", "ShowZoomToWidthButton", "False",
   nullptr, TKept::Stored},
  {"TQRPreviewController", "ShowZoomPickButton", "TQRPreviewController", "ShowZoomPickButton", "False", nullptr,
   TKept::Stored},
  {"TQRPreviewController", "ShowFirstButton", "TQRPreviewController", "ShowFirstButton", "False", nullptr,
   TKept::Stored},
  {"TQRPreviewController", "ShowNextButton", "TQRPreviewController", "ShowNextButton", "False", nullptr, TKept::Stored},
  {"TQRPreviewController", "ShowPrevButton", "TQRPreviewController", "ShowPrevButton", "False", nullptr, TKept::Stored},
  {"TQRPreviewController", "ShowLastButton", "TQRPreviewController", "ShowLastButton", "False", nullptr, TKept::Stored},
  {"TQRPreviewController", "ShowThumbs", "TQRPreviewController", "ShowThumbs", "False", nullptr, TKept::Stored},
  {"TQRPreviewController", "prevInitWidth", "TQRPreviewController", "prevInitWidth", "900", nullptr, TKept::Stored},
  {"TQRPreviewController", "prevInitHeight", "TQRPreviewController", "prevInitHeight", "600", nullptr, TKept::Stored},
  {"TQRPreviewController", "PrevInitLeft", "TQRPreviewController", "PrevInitLeft", "10", nullptr, TKept::Stored},
  {"TQRPreviewController", "PrevInitTop", "TQRPreviewController", "PrevInitTop", "20", nullptr, TKept::Stored},
  {"TQRPreviewController", "PagesInPreview", "TQRPreviewController", "PagesInPreview", "5", nullptr, TKept::Stored},
  {"TQRPreviewController", "PrevDefaultSaveType", "TQRPreviewController", "PrevDefaultSaveType", "stPDF", nullptr,
   TKept::Stored},
  {"TQRPreviewController", "PrevWindowStyle", "TQRPreviewController", "PrevWindowStyle", "fsStayOnTop", nullptr,
   TKept::Stored},
  {"TQRPreviewController", "PrevInitState", "TQRPreviewController", "PrevInitState", "wsMaximized", nullptr,
   TKept::Stored},
  {"TQRPreviewController", "PrevInitZoom", "TQRPreviewController", "PrevInitZoom", "qrZoom100", nullptr,
   TKept::Stored},
  {"TQRXDocument", "Orientation", "TQRXDocument", "Orientation", "poLandscape", nullptr, TKept::Stored},
  {"TQRXDocument", "DocumentLoaded", "TQRXDocument", "DocumentLoaded", "", nullptr, TKept::ReadOnly},
  {"TQRXDocument", "Pagecount", "TQRXDocument", "Pagecount", "", nullptr, TKept::ReadOnly},
  {"TQRXDocument", "Pagewidth", "TQRXDocument", "Pagewidth", "", nullptr, TKept::ReadOnly},
  {"TQRXDocument", "Pageheight", "TQRXDocument", "Pageheight", "", nullptr, TKept::ReadOnly},

  // The SQL driver's dynamic SQL and macros.
  {"TDynaSQLParamsEh", "UpdateTable", "TPublishingSQLDriverEh", "DynaSQLParams.UpdateTable", "'goods'", "''",
   TKept::Stored},
  {"TDynaSQLParamsEh", "UpdateFields", "TPublishingSQLDriverEh", "DynaSQLParams.UpdateFields", "'name,price'", "''",
   TKept::Stored},
  {"TDynaSQLParamsEh", "KeyFields", "TPublishingSQLDriverEh", "DynaSQLParams.KeyFields", "'id'", "''",
   TKept::Stored},
  {"TDynaSQLParamsEh", "SkipUnchangedFields", "TPublishingSQLDriverEh", "DynaSQLParams.SkipUnchangedFields", "True",
   "False", TKept::Stored},
  {"TDynaSQLParamsEh", "Options", "TPublishingSQLDriverEh", "DynaSQLParams.Options",
   "[dsoDynamicSQLInsertEh, dsoDynamicSQLDeleteEh]", "[]", TKept::Stored},
  {"TMacroVarsEh", "SpecMacrosUsages", "TPublishingSQLDriverEh", "MacroVars.SpecMacrosUsages",
   "[smuUseFilterMacroEh, smuFilterAsWhereClauseEh]", "[smuFilterAsWhereClauseEh, smuSortOrderAsOrderByClauseEh]",
   TKept::Stored},
  {"TMacroVarsEh", "Macros", "TPublishingSQLDriverEh", "MacroVars.Macros[0].Value", "'2024'", nullptr, TKept::Stored,
   "MacroVars.Macros = <\n      item\n        Name = '%Year%'\n        Value = '2024'\n      end>"},
  {"TSpecMacrosEh", "FilterMacroName", "TPublishingSQLDriverEh", "MacroVars.SpecMacros.FilterMacroName", "'%Where%'",
   "'%Filter%'", TKept::Stored},
  {"TSpecMacrosEh", "SortOrderMacroName", "TPublishingSQLDriverEh", "MacroVars.SpecMacros.SortOrderMacroName",
   "'%Order%'", "'%SortOrder%'", TKept::Stored},

  // The pivot grid.
  {"TPivotGridEh", "PivotDataSource", "TPivotGridEh", "PivotDataSource", "Data1", "nil", TKept::Stored},
  // The pivot lays out its own columns: a count set by a layout is not kept.
  {"TPivotGridEh", "ContraColCount", "TPivotGridEh", "ContraColCount", "1", "0", TKept::Ignored},
  {"TPivotGridLineParamsEh", "DarkColor", "TPivotGridEh", "GridLineParams.DarkColor", "clRed", "clDefault",
   TKept::Stored},
  {"TPivotGridLineParamsEh", "BrightColor", "TPivotGridEh", "GridLineParams.BrightColor", "clBlue", "clDefault",
   TKept::Stored},
  {"TPivotGridEh", "SelectionDrawParams", "TPivotGridEh", "SelectionDrawParams.SelectionStyle", "gsdsClassicEh",
   "gsdsDefaultEh", TKept::Stored},
  {"TPivotGridEh", "HorzScrollBar", "TPivotGridEh", "HorzScrollBar.Tracking", "False", "True", TKept::Stored},
  {"TPivotGridEh", "VertScrollBar", "TPivotGridEh", "VertScrollBar.Size", "20", "0", TKept::Stored},
  {"TPivotGridScrollBarEh", "SmoothStep", "TPivotGridEh", "HorzScrollBar.SmoothStep", "False", "True", TKept::Stored},

  // The data-aware grid's parameter objects.
  {"TGridBackgroundDataEh", "HorzMargin", "TDBGridEh", "BackgroundData.HorzMargin", "5", "0", TKept::Stored},
  {"TGridBackgroundDataEh", "Placement", "TDBGridEh", "BackgroundData.Placement", "ipTileEh", "ipCenterCenterEh",
   TKept::Stored},
  {"TGridBackgroundDataEh", "VertMargin", "TDBGridEh", "BackgroundData.VertMargin", "6", "0", TKept::Stored},
  {"TGridBackgroundDataEh", "Visible", "TDBGridEh", "BackgroundData.Visible", "True", "False", TKept::Stored},
  {"TGridSelectionDrawParamsEh", "DrawFocusFrameStored", "TDBGridEh", "SelectionDrawParams.DrawFocusFrameStored",
   "True", "False", TKept::Stored},
  {"TGridDrawStyleEh", "SelectionStyle", "TGridDrawStyleEh", "SelectionStyle", "gsdsGridThemedEh", "gsdsDefaultEh",
   TKept::Stored},
  {"TGridDrawStyleEh", "DrawFocusFrameStored", "TGridDrawStyleEh", "DrawFocusFrameStored", "True", "False",
   TKept::Stored},
  {"TGridDrawStyleEh", "DrawFocusFrame", "TGridDrawStyleEh", "DrawFocusFrame", "True", nullptr, TKept::Stored,
   "DrawFocusFrameStored = True\n    DrawFocusFrame = True"},
  {"TGridDataGroupRowDefValuesEh", "FooterInGroupRow", "TDBGridEh", "DataGrouping.GroupRowDefValues.FooterInGroupRow",
   "True", "False", TKept::Stored},
  {"TGridDataGroupRowDefValuesEh", "RowHeight", "TDBGridEh", "DataGrouping.GroupRowDefValues.RowHeight", "30", "0",
   TKept::Stored},
  {"TGridDataGroupRowDefValuesEh", "RowLines", "TDBGridEh", "DataGrouping.GroupRowDefValues.RowLines", "2", "0",
   TKept::Stored},
  {"TGridGroupLinePenEh", "Color", "TDBGridEh", "DataGrouping.GroupRowDefValues.BottomLine.Color", "clRed",
   "clDefault", TKept::Stored},
  {"TGridGroupLinePenEh", "Width", "TDBGridEh", "DataGrouping.GroupRowDefValues.BottomLine.Width", "2", "1",
   TKept::Stored},
  {"TGridDataGroupFootersDefValuesEh", "ShowFunctionName", "TDBGridEh",
   "DataGrouping.FootersDefValues.ShowFunctionName", "True", "False", TKept::Stored},
  {"TGridDataGroupFootersDefValuesEh", "RunTimeCustomizable", "TDBGridEh",
   "DataGrouping.FootersDefValues.RunTimeCustomizable", "True", "False", TKept::Stored},
  {"TGridDataGroupsEh", "Color", "TDBGridEh", "DataGrouping.Color", "clYellow", nullptr, TKept::Stored,
   "DataGrouping.Color = clYellow"},
  {"TGridDataGroupsEh", "Font", "TDBGridEh", "DataGrouping.Font.Name", "'Arial'", nullptr, TKept::Stored,
   "DataGrouping.ParentFont = False\n    DataGrouping.Font.Name = 'Arial'"},
  {"TGridDataGroupsEh", "ParentColor", "TDBGridEh", "DataGrouping.ParentColor", "False", "True", TKept::Stored},
  {"THorzDBGridEhScrollBar", "SmoothStep", "TDBGridEh", "HorzScrollBar.SmoothStep", "False", "True", TKept::Stored},
  {"TVertDBGridEhScrollBar", "SmoothStep", "TDBGridEh", "VertScrollBar.SmoothStep", "True", "False", TKept::Stored},
  {"TDBGridEhIndicatorTitle", "DropdownMenu", "TDBGridEh", "IndicatorTitle.DropdownMenu", "Menu1", "nil",
   TKept::Stored},
  {"TDBGridEhPopupMenuParams", "UseGlobalMenu", "TDBGridEh", "PopupMenuParams.UseGlobalMenu", "True", "False",
   TKept::Stored},
  {"TDBGridColumnEh", "AlignmentStored", "TDBGridEh", "Columns[0].AlignmentStored", "True", nullptr, TKept::Held,
   "+        AlignmentStored = True\n      end>"},
  {"TDBGridColumnEh", "LimitTextToListValuesStored", "TDBGridEh", "Columns[0].LimitTextToListValuesStored", "True",
   nullptr, TKept::Held, "+        LimitTextToListValuesStored = True\n      end>"},
  {"TDBGridColumnEh", "DropDownFormParams", "TDBGridEh", "Columns[0].DropDownFormParams.FormWidth", "300", "-1",
   TKept::Stored, "+        DropDownFormParams.FormWidth = 300\n      end>"},
  {"TDBGridColumnEh", "OnEditButtonClick", "TDBGridEh", "Columns[0].OnEditButtonClick", "ButtonClick", nullptr,
   TKept::Stored, "+        OnEditButtonClick = ButtonClick\n      end>"},
  {"TDBGridColumnEh", "OnEditButtonDown", "TDBGridEh", "Columns[0].OnEditButtonDown", "ButtonDown", nullptr,
   TKept::Stored, "+        OnEditButtonDown = ButtonDown\n      end>"},
  {"TColumnTitleEh", "Orientation", "TDBGridEh", "Columns[0].Title.Orientation", "tohVertical", nullptr,
   TKept::Stored, "+        Title.Orientation = tohVertical\n      end>"},
  {"TColumnTitleEh", "PopupMenu", "TDBGridEh", "Columns[0].Title.PopupMenu", "Menu1", "nil", TKept::Stored,
   "+        Title.PopupMenu = Menu1\n      end>"},
  {"TAxisBarMainEditButtonEh", "VisibleStored", "TDBGridEh", "Columns[0].EditButton.VisibleStored", "True", nullptr,
   TKept::Held, "+        EditButton.VisibleStored = True\n      end>"},
  {"TDynVarEh", "Value", "TDBGridEh", "Columns[0].DynProps[0].Value", "5", nullptr, TKept::Stored,
   "+        DynProps = <\n          item\n            Name = 'Склад'\n            Value = 5\n          end>\n      end>"},
  {"TGridLibLanguageConsts", "PrintPageSetupDialog_InsertDate_Hint", "TGridLibLanguageConsts",
   "PrintPageSetupDialog_InsertDate_Hint", "'Вставить дату'", nullptr, TKept::Stored},
  {"TParam", "Value", "TMemTableEh", "Params[0].Value", "7", nullptr, TKept::Stored,
   "Params = <\n      item\n        DataType = ftInteger\n        Name = 'id'\n        ParamType = ptInput\n"
   "        Value = 7\n      end>"},
  {"TDBLookupDataEh", "KeyFieldNames", "", "", "", nullptr, TKept::NoHost},
  {"TDBLookupDataEh", "LookupCache", "", "", "", nullptr, TKept::NoHost},
  {"TDBLookupDataEh", "LookupDataSet", "", "", "", nullptr, TKept::NoHost},
  {"TDBLookupDataEh", "LookupDisplayFieldName", "", "", "", nullptr, TKept::NoHost},
  {"TDBLookupDataEh", "LookupKeyFieldNames", "", "", "", nullptr, TKept::NoHost},
  {"TDBGridColumnLookupDataEh", "LookupCache", "", "", "", nullptr, TKept::NoHost},
  {"TDBSum", "FieldName", "", "", "", nullptr, TKept::NoHost},
  {"TDBSum", "GroupOperation", "", "", "", nullptr, TKept::NoHost},

  // The editors' context-popup event, bevels, action and border width.
  {"TDBEditEh", "OnContextPopup", "TDBEditEh", "OnContextPopup", "ContextPopup", "", TKept::Stored},
  {"TDBNumberEditEh", "OnContextPopup", "TDBNumberEditEh", "OnContextPopup", "ContextPopup", "", TKept::Stored},
  {"TDBDateTimeEditEh", "OnContextPopup", "TDBDateTimeEditEh", "OnContextPopup", "ContextPopup", "",
   TKept::Stored},
  {"TDBComboBoxEh", "OnContextPopup", "TDBComboBoxEh", "OnContextPopup", "ContextPopup", "", TKept::Stored},
  {"TDBCheckBoxEh", "OnContextPopup", "TDBCheckBoxEh", "OnContextPopup", "ContextPopup", "", TKept::Stored},
  {"TDBImageEh", "OnContextPopup", "TDBImageEh", "OnContextPopup", "ContextPopup", "", TKept::Stored},
  {"TDBRichEditEh", "OnContextPopup", "TDBRichEditEh", "OnContextPopup", "ContextPopup", "", TKept::Stored},
  {"TControlLabelEh", "OnContextPopup", "TDBEditEh", "ControlLabel.OnContextPopup", "ContextPopup", "",
   TKept::Stored},
  {"TDBEditEh", "BevelEdges", "TDBEditEh", "BevelEdges", "[beLeft, beBottom]", "[beLeft, beTop, beRight, beBottom]",
   TKept::Stored},
  {"TDBEditEh", "BevelInner", "TDBEditEh", "BevelInner", "bvLowered", "bvRaised", TKept::Stored},
  {"TDBEditEh", "BevelKind", "TDBEditEh", "BevelKind", "bkFlat", "bkNone", TKept::Stored},
  {"TDBEditEh", "BevelOuter", "TDBEditEh", "BevelOuter", "bvNone", "bvLowered", TKept::Stored},
  {"TDBNumberEditEh", "BevelKind", "TDBNumberEditEh", "BevelKind", "bkTile", "bkNone", TKept::Stored},
  {"TDBDateTimeEditEh", "BevelKind", "TDBDateTimeEditEh", "BevelKind", "bkSoft", "bkNone", TKept::Stored},
  {"TDBComboBoxEh", "BevelOuter", "TDBComboBoxEh", "BevelOuter", "bvRaised", "bvLowered", TKept::Stored},
  {"TDBRichEditEh", "BevelEdges", "TDBRichEditEh", "BevelEdges", "[beTop]", "[beLeft, beTop, beRight, beBottom]",
   TKept::Stored},
  {"TDBRichEditEh", "BevelKind", "TDBRichEditEh", "BevelKind", "bkFlat", "bkNone", TKept::Stored},
  {"TDBRichEditEh", "BorderWidth", "TDBRichEditEh", "BorderWidth", "3", "0", TKept::Stored},
  {"TDBCheckBoxEh", "Action", "TDBCheckBoxEh", "Action", "Action1", "nil", TKept::Stored},

  // The grid's border, group levels, a column's footer and lookup.
  {"TControlBorderEh", "ExtendedDrawStored", "TDBGridEh", "Border.ExtendedDrawStored", "True", nullptr, TKept::Held},
  {"TGridDataGroupLevelEh", "RowHeightStored", "TDBGridEh", "DataGrouping.GroupLevels[0].RowHeightStored", "True",
   nullptr, TKept::Held,
   "DataGrouping.GroupLevels = <\n      item\n        ColumnName = 'name'\n        RowHeightStored = True\n"
   "      end>"},
  {"TGridDataGroupLevelEh", "RowLinesStored", "TDBGridEh", "DataGrouping.GroupLevels[0].RowLinesStored", "True",
   nullptr, TKept::Held,
   "DataGrouping.GroupLevels = <\n      item\n        ColumnName = 'name'\n        RowLinesStored = True\n"
   "      end>"},
  // A level's own 0 under a grid default of 30 is a setting too.
  {"TGridDataGroupLevelEh", "RowHeight", "TDBGridEh", "DataGrouping.GroupLevels[0].RowHeight", "0", nullptr,
   TKept::Stored,
   "DataGrouping.GroupRowDefValues.RowHeight = 30\n    DataGrouping.GroupLevels = <\n      item\n"
   "        ColumnName = 'name'\n        RowHeight = 0\n      end>"},
  {"TGridDataGroupLevelEh", "RowLines", "TDBGridEh", "DataGrouping.GroupLevels[0].RowLines", "0", nullptr,
   TKept::Stored,
   "DataGrouping.GroupRowDefValues.RowLines = 2\n    DataGrouping.GroupLevels = <\n      item\n"
   "        ColumnName = 'name'\n        RowLines = 0\n      end>"},
  // A footer's False under a grid default of True.
  {"TColumnFooterEh", "ToolTips", "TDBGridEh", "Columns[0].Footer.ToolTips", "False", nullptr, TKept::Stored,
   "ColumnDefValues.Footer.ToolTips = True\n    Columns = <\n      item\n        FieldName = 'name'\n"
   "        Footer.ToolTips = False\n      end>"},
  {"TDBGridColumnEh", "LookupParams", "TDBGridEh", "Columns[0].LookupParams.LookupDisplayFieldName", "'name'",
   nullptr, TKept::Stored,
   "+        LookupParams.KeyFieldNames = 'id'\n        LookupParams.LookupDataSet = Table1\n"
   "        LookupParams.LookupDisplayFieldName = 'name'\n        LookupParams.LookupKeyFieldNames = 'id'\n"
   "      end>"},
  {"TDBGridEhSumList", "SumListChanged", "TDBGridEh", "SumList.SumListChanged", "Notify", "", TKept::Stored},
  {"TDBGridEhSumList", "OnRecalcAll", "TDBGridEh", "SumList.OnRecalcAll", "Notify", "", TKept::Stored},
  {"TDBGridEhSumList", "OnAfterRecalcAll", "TDBGridEh", "SumList.OnAfterRecalcAll", "Notify", "",
   TKept::Stored},
  {"TPreviewBox", "Printer", "TPreviewBox", "Printer", "", nullptr, TKept::ReadOnly},

  // The shared grid style as a component of a form.
  {"TDBGridEhStyle", "DataCellHorzOffset", "TDBGridEhStyle", "DataCellHorzOffset", "4", "-1", TKept::Stored},
  {"TDBGridEhStyle", "DefaultSortMarkerStyle", "TDBGridEhStyle", "DefaultSortMarkerStyle", "smstSolidEh",
   "smstFrameEh", TKept::Stored},
  {"TDBGridEhStyle", "FinishLoadingStatusRenderDuration", "TDBGridEhStyle", "FinishLoadingStatusRenderDuration",
   "700", nullptr, TKept::Stored},
  {"TDBGridEhStyle", "GradientEnabledInClassicTheme", "TDBGridEhStyle", "GradientEnabledInClassicTheme", "True",
   "False", TKept::Stored},
  {"TDBGridEhStyle", "InTitleFilterButtonStyle", "TDBGridEhStyle", "InTitleFilterButtonStyle", "ebsEllipsisEh",
   nullptr, TKept::Stored},
  {"TDBGridEhStyle", "IsDrawFocusRect", "TDBGridEhStyle", "IsDrawFocusRect", "True", "False", TKept::Stored},
  {"TDBGridEhStyle", "LuminateSelection", "TDBGridEhStyle", "LuminateSelection", "False", "True", TKept::Stored},
  {"TDBGridEhStyle", "SelectionColor", "TDBGridEhStyle", "SelectionColor", "clRed", "clDefault", TKept::Stored},
  {"TDBGridEhStyle", "SelectionFontColor", "TDBGridEhStyle", "SelectionFontColor", "clYellow", "clDefault",
   TKept::Stored},
  {"TDBGridEhStyle", "SelectionInactiveColor", "TDBGridEhStyle", "SelectionInactiveColor", "clGray", "clDefault",
   TKept::Stored},
  {"TDBGridEhStyle", "SortMarkerStyle", "TDBGridEhStyle", "SortMarkerStyle", "smstClassicEh", nullptr,
   TKept::Stored},
  {"TDBGridEhStyle", "StartLoadingStatusRenderDuration", "TDBGridEhStyle", "StartLoadingStatusRenderDuration",
   "250", nullptr, TKept::Stored},
  {"TDBGridEhStyle", "ThemeTitleFillElement", "TDBGridEhStyle", "ThemeTitleFillElement", "gtfeSplitButtonEh",
   nullptr, TKept::Stored},
  {"TDBGridEhStyle", "TitleStartColumnMovingAnimationTime", "TDBGridEhStyle", "TitleStartColumnMovingAnimationTime",
   "200", nullptr, TKept::Stored},
  {"TDBGridEhStyle", "TitleFinishColumnMovingAnimationTime", "TDBGridEhStyle",
   "TitleFinishColumnMovingAnimationTime", "220", nullptr, TKept::Stored},
  {"TDBGridEhStyle", "OnGetSubtitleRowColor", "TDBGridEhStyle", "OnGetSubtitleRowColor", "SubtitleColor", "",
   TKept::Stored},
};

// The components other names refer to, before the host.
const char* const Helpers =
  "  object Menu1: TPopupMenu\n  end\n"
  "  object Action1: TAction\n  end\n"
  "  object Table1: TMemTableEh\n  end\n"
  "  object Panel1: TPanel\n  end\n"
  "  object Data1: TPivotDataSourceEh\n  end\n";

String Description(const TPublished& P, bool Bare)
{
  String Text = QStringLiteral("object Root: TPublishedRootEh\n") + QString::fromLatin1(Helpers) +
                QStringLiteral("  object Host1: %1\n").arg(QLatin1String(P.Host));
  if (!Bare) {
    String Body = P.Body ? QString::fromUtf8(P.Body)
                         : QStringLiteral("%1 = %2").arg(QLatin1String(P.Path), QString::fromUtf8(P.Value));
    // "+" continues a column of the grid.
    if (Body.startsWith(QLatin1Char('+')))
      Body = QString::fromLatin1(Column) + Body.mid(1);
    Text += QStringLiteral("    ") + Body + QLatin1Char('\n');
  }
  return Text + QStringLiteral("  end\nend\n");
}

// Follows "Name" or "Name[Index]" from Obj.
TObject* Step(TObject* Obj, const String& Segment)
{
  const qsizetype Open = Segment.indexOf(QLatin1Char('['));
  const String Name = Open < 0 ? Segment : Segment.left(Open);
  const TPropInfo* Info = Obj ? GetPropInfo(Obj, Name) : nullptr;
  if (!Info || !Info->GetObj)
    return nullptr;
  TObject* Value = Info->GetObj(Obj);
  if (Open >= 0) {
    auto* C = dynamic_cast<TCollection*>(Value);
    const Integer Index = Segment.mid(Open + 1, Segment.size() - Open - 2).toInt();
    return C && Index < C->Count() ? C->Items(Index) : nullptr;
  }
  return Value;
}

// The value at Path from the host, as a description writes it.
String ValueAt(TComponent* Root, const TPublished& P)
{
  const QStringList Parts = QString::fromLatin1(P.Path).split(QLatin1Char('.'));
  TObject* Obj = Root->FindComponent(QStringLiteral("Host1"));
  Integer First = 0;
  if (TComponent* Named = Root->FindComponent(Parts[0]); Named && Parts.size() > 1) {
    Obj = Named;
    First = 1;
  }
  for (Integer I = First; I < Parts.size() - 1; ++I)
    Obj = Step(Obj, Parts[I]);
  if (!Obj)
    return QStringLiteral("<no object>");
  const TPropInfo* Info = GetPropInfo(Obj, Parts.back());
  if (!Info)
    return QStringLiteral("<no property>");
  switch (Info->Kind) {
  case TPropKind::Integer:
  case TPropKind::Int64: {
    const Int64 V = GetOrdProp(Obj, Info);
    String Ident;
    if (Info->IntToIdent && Info->IntToIdent(V, Ident))
      return Ident;
    return QString::number(V);
  }
  case TPropKind::Boolean: return GetOrdProp(Obj, Info) ? QStringLiteral("True") : QStringLiteral("False");
  case TPropKind::Enumeration: return GetEnumProp(Obj, Info);
  case TPropKind::Set: return GetSetProp(Obj, Info, true);
  case TPropKind::Float: return QString::number(GetFloatProp(Obj, Info), 'f', 6);
  case TPropKind::String: return QLatin1Char('\'') + GetStrProp(Obj, Info) + QLatin1Char('\'');
  case TPropKind::Variant: return VarToStr(Info->GetVar(Obj));
  case TPropKind::Event: return dynamic_cast<TPersistent*>(Obj)->EventHandlerName(Info->Name);
  case TPropKind::Component: {
    auto* C = dynamic_cast<TComponent*>(GetObjectProp(Obj, Info));
    return C ? C->Name() : QStringLiteral("nil");
  }
  default: return QStringLiteral("<object>");
  }
}

// A value of the table as ValueAt gives it: lengths with six decimals.
String Expected(const TPropInfo* Info, const char* Text)
{
  String S = QString::fromUtf8(Text);
  if (Info->Kind == TPropKind::Set)
    S.remove(QLatin1Char(' '));
  return Info->Kind == TPropKind::Float ? QString::number(S.toDouble(), 'f', 6) : S;
}

// Whether Text sets the name: by its path from the host, or inside the
// component or collection item the path starts from.
bool Writes(const String& Text, const TPublished& P)
{
  String Path = QString::fromLatin1(P.Path);
  if (Path.startsWith(QLatin1String("Sub1.")))
    Path = Path.mid(5);
  const String Name = Path.mid(Path.lastIndexOf(QLatin1Char('.')) + 1);
  return Text.contains(QLatin1Char(' ') + Path + QStringLiteral(" = ")) ||
         (Path.contains(QLatin1Char('[')) && (Text.contains(QLatin1Char(' ') + Name + QStringLiteral(" = ")) ||
                                              Text.contains(QLatin1Char('.') + Name + QStringLiteral(" = "))));
}

class PublishedNames : public ::testing::TestWithParam<TPublished> {
protected:
  static void SetUpTestSuite() { RegisterAll(); }
};

TEST_P(PublishedNames, LoadWriteBackAndReadAgain)
{
  const TPublished& P = GetParam();
  TClass C = GetClass(QLatin1String(P.Class));
  ASSERT_NE(C, nullptr) << P.Class << " is not registered";
  const TPropInfo* Info = GetPropInfo(C, QLatin1String(P.Name));
  ASSERT_NE(Info, nullptr) << P.Class << "." << P.Name << " is not registered";
  if (P.Kept == TKept::NoHost)
    return;
  if (P.Kept == TKept::ReadOnly) {
    EXPECT_FALSE(Info->Writable());
    TPublishedRootEh Bare(nullptr);
    ReadComponentFromText(Description(P, true), &Bare);
    EXPECT_FALSE(Writes(WriteComponentToText(&Bare), P));
    return;
  }
  // Sub-objects and collections are read in place.
  EXPECT_TRUE(Info->Writable() || Info->Kind == TPropKind::Class || Info->Kind == TPropKind::Collection);

  // Loads and holds the value.
  const String Text = Description(P, false);
  TPublishedRootEh First(nullptr);
  ASSERT_NO_THROW(ReadComponentFromText(Text, &First)) << Text.toStdString();
  const String Want = Expected(Info, P.Kept == TKept::Ignored ? P.Default : P.Value);
  EXPECT_EQ(ValueAt(&First, P).toStdString(), Want.toStdString()) << Text.toStdString();

  // Written back as it is stored, and read again.
  const String Back = WriteComponentToText(&First);
  EXPECT_EQ(Writes(Back, P), P.Kept == TKept::Stored) << Back.toStdString();
  TPublishedRootEh Second(nullptr);
  ASSERT_NO_THROW(ReadComponentFromText(Back, &Second)) << Back.toStdString();
  EXPECT_EQ(ValueAt(&Second, P).toStdString(), Want.toStdString()) << Back.toStdString();
  EXPECT_EQ(WriteComponentToText(&Second).toStdString(), Back.toStdString());

  // A host that sets nothing writes a default not at all, a value without
  // default always.
  if (P.Kept == TKept::Stored && !std::strchr(P.Path, '[') && !P.Body) {
    TPublishedRootEh Bare(nullptr);
    ReadComponentFromText(Description(P, true), &Bare);
    const String BareText = WriteComponentToText(&Bare);
    if (P.Default) {
      EXPECT_EQ(ValueAt(&Bare, P).toStdString(), Expected(Info, P.Default).toStdString());
      EXPECT_FALSE(Writes(BareText, P)) << BareText.toStdString();
    } else {
      EXPECT_TRUE(Writes(BareText, P) || ValueAt(&Bare, P) == QStringLiteral("''")) << BareText.toStdString();
    }
  }
}

// Every object a description reaches through a host's published
// sub-objects and collections is registered as the class it is, so the names
// its own class publishes are read and written, not those of a base.
void CheckReachable(TObject* Obj, const String& Path, QSet<TObject*>& Seen, QStringList& Unregistered)
{
  if (!Obj || Seen.contains(Obj) || Path.count(QLatin1Char('.')) > 6)
    return;
  Seen.insert(Obj);
  TClass C = Obj->ClassType();
  if (GetClass(ClassNameOf(C)) != C)
    Unregistered << Path + QStringLiteral(": ") + ClassNameOf(C);
  for (const TPropInfo* P : C->Properties()) {
    if (P->Kind != TPropKind::Class && P->Kind != TPropKind::Collection)
      continue;
    TObject* Sub = P->GetObj(Obj);
    CheckReachable(Sub, Path + QLatin1Char('.') + P->Name, Seen, Unregistered);
    if (auto* Items = dynamic_cast<TCollection*>(Sub))
      for (Integer I = 0; I < Items->Count(); ++I)
        CheckReachable(Items->Items(I), Path + QLatin1Char('.') + P->Name + QStringLiteral("[%1]").arg(I), Seen,
                       Unregistered);
  }
}

TEST(PublishedObjects, EveryReachableObjectIsRegisteredAsItsClass)
{
  RegisterAll();
  // The components of both libraries a form or report holds, beside the table's.
  QStringList Hosts = {
    "TMemTableEh", "TPivotDataSourceEh", "TPreviewBox", "TDBEditEh", "TDBNumberEditEh", "TDBDateTimeEditEh",
    "TDBComboBoxEh", "TDBLookupComboboxEh", "TDBCheckBoxEh", "TDBImageEh", "TDBRichEditEh",
    "TQRLabel", "TQRDBText", "TQRExpr", "TQRMemo", "TQRShape", "TQRImage", "TQRDBImage",
    "TQRBand", "TQRChildBand", "TQRGroup", "TQRCompositeReport", "TQRPGrid", "TQRPCheckBox", "TQRHRule",
    "TQRGrImage", "TQRHTMLLabel", "TQRWebLabel", "TQRWebButton"};
  for (const TPublished& P : Table)
    if (*P.Host && !Hosts.contains(QLatin1String(P.Host)))
      Hosts << QLatin1String(P.Host);
  for (const String& Host : Hosts) {
    SCOPED_TRACE(Host.toStdString());
    // A grid's column and a driver's macro bring their items' objects along.
    String Body;
    if (Host == QLatin1String("TDBGridEh"))
      Body = QString::fromLatin1(Column) +
             QStringLiteral("        CellButtons = <\n          item\n          end>\n"
                            "        Footers = <\n          item\n          end>\n      end>\n"
                            "    DataGrouping.GroupLevels = <\n      item\n        ColumnName = 'name'\n      end>\n"
                            "    DataGrouping.Footers = <\n      item\n      end>\n");
    if (Host == QLatin1String("TMemTableEh"))
      Body = QStringLiteral("FieldDefs = <\n      item\n        Name = 'id'\n        DataType = ftInteger\n      end>\n"
                            "    IndexDefs = <\n      item\n        Name = 'ById'\n        Fields = 'id'\n      end>\n");
    const String Text = QStringLiteral("object Root: TPublishedRootEh\n  object Host1: %1\n    %2  end\nend\n")
                          .arg(Host, Body);
    TPublishedRootEh Root(nullptr);
    ASSERT_NO_THROW(ReadComponentFromText(Text, &Root)) << Text.toStdString();
    QSet<TObject*> Seen;
    QStringList Unregistered;
    CheckReachable(Root.FindComponent(QStringLiteral("Host1")), Host, Seen, Unregistered);
    EXPECT_TRUE(Unregistered.isEmpty()) << Unregistered.join(QLatin1Char('\n')).toStdString();
  }
}

std::string RowName(const ::testing::TestParamInfo<TPublished>& Info)
{
  std::string Name = std::string(Info.param.Class) + "_" + Info.param.Name;
  return Name + "_" + std::to_string(Info.index);
}

INSTANTIATE_TEST_SUITE_P(EveryPublishedName, PublishedNames, ::testing::ValuesIn(Table), RowName);

} // namespace
