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
#include "platform/gui/ActnList.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Forms.h"
#include "platform/gui/Menus.h"
#include "platform/rtl/TypInfo.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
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
  {"TDBCheckBoxEh", "ValueChecked", "TDBCheckBoxEh", "ValueChecked", "'Да;yes'", "'True'", TKept::Stored},
  {"TDBCheckBoxEh", "ValueUnchecked", "TDBCheckBoxEh", "ValueUnchecked", "''", "'False'", TKept::Stored},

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

// Every name the libraries' classes publish, with the registered class a
// description names to set it (the class itself, or the one of its family
// the libraries register it on).
struct TPublishedName {
  const char* Class;
  const char* Name;
  const char* RegisteredOn;
};

const TPublishedName EveryName[] = {
  {"TDynVarEh", "Name", "TDynVarEh"},
  {"TDynVarEh", "Value", "TDynVarEh"},
  {"TStringVarEh", "Name", "TStringVarEh"},
  {"TStringVarEh", "Value", "TStringVarEh"},
  {"TFormStoragePropertyInterceptor", "ActiveControl", "TFormStoragePropertyInterceptor"},
  {"TCustomGridEh", "ColCount", "TCustomGridEh"},
  {"TCustomGridEh", "RowCount", "TCustomGridEh"},
  {"TCustomGridEh", "FixedColCount", "TCustomGridEh"},
  {"TCustomGridEh", "FixedRowCount", "TCustomGridEh"},
  {"TCustomGridEh", "ContraColCount", "TCustomDBGridEh"},
  {"TCustomGridEh", "DefaultColWidth", "TCustomGridEh"},
  {"TCustomGridEh", "DefaultRowHeight", "TCustomGridEh"},
  {"TGridScrollBarEh", "Tracking", "TGridScrollBarEh"},
  {"TGridBackgroundDataEh", "HorzMargin", "TGridBackgroundDataEh"},
  {"TGridBackgroundDataEh", "Picture", "TGridBackgroundDataEh"},
  {"TGridBackgroundDataEh", "Placement", "TGridBackgroundDataEh"},
  {"TGridBackgroundDataEh", "VertMargin", "TGridBackgroundDataEh"},
  {"TGridBackgroundDataEh", "Visible", "TGridBackgroundDataEh"},
  {"TGridDrawStyleEh", "SelectionStyle", "TGridDrawStyleEh"},
  {"TGridDrawStyleEh", "DrawFocusFrame", "TGridDrawStyleEh"},
  {"TGridDrawStyleEh", "DrawFocusFrameStored", "TGridDrawStyleEh"},
  {"TGridSelectionDrawParamsEh", "SelectionStyle", "TGridSelectionDrawParamsEh"},
  {"TGridSelectionDrawParamsEh", "DrawFocusFrame", "TGridSelectionDrawParamsEh"},
  {"TGridSelectionDrawParamsEh", "DrawFocusFrameStored", "TGridSelectionDrawParamsEh"},
  {"TCustomDropDownFormEh", "OnInitForm", "TCustomDropDownFormEh"},
  {"TCustomDropDownFormEh", "OnReturnParams", "TCustomDropDownFormEh"},
  {"TCustomDBEditEh", "EditButton", "TDBEditEh"},
  {"TCustomDBEditEh", "EditButtons", "TDBEditEh"},
  {"TCustomDBEditEh", "Images", "TDBEditEh"},
  {"TCustomDBEditEh", "MRUList", "TDBEditEh"},
  {"TCustomDBEditEh", "HighlightRequired", "TDBEditEh"},
  {"TCustomDBEditEh", "WantReturns", "TDBEditEh"},
  {"TCustomDBEditEh", "WantTabs", "TDBEditEh"},
  {"TCustomDBEditEh", "WordWrap", "TDBEditEh"},
  {"TCustomDBEditEh", "OnButtonClick", "TDBEditEh"},
  {"TCustomDBEditEh", "OnButtonDown", "TDBEditEh"},
  {"TCustomDBEditEh", "OnCheckDrawRequiredState", "TDBEditEh"},
  {"TCustomDBEditEh", "OnGetImageIndex", "TDBEditEh"},
  {"TDBEditEh", "Align", "TDBEditEh"},
  {"TDBEditEh", "Alignment", "TDBEditEh"},
  {"TDBEditEh", "AlwaysShowBorder", "TDBEditEh"},
  {"TDBEditEh", "Anchors", "TDBEditEh"},
  {"TDBEditEh", "AutoSelect", "TDBEditEh"},
  {"TDBEditEh", "AutoSize", "TDBEditEh"},
  {"TDBEditEh", "BiDiMode", "TDBEditEh"},
  {"TDBEditEh", "BorderStyle", "TDBEditEh"},
  {"TDBEditEh", "CharCase", "TDBEditEh"},
  {"TDBEditEh", "Color", "TDBEditEh"},
  {"TDBEditEh", "ControlLabel", "TDBEditEh"},
  {"TDBEditEh", "ControlLabelLocation", "TDBEditEh"},
  {"TDBEditEh", "Constraints", "TDBEditEh"},
  {"TDBEditEh", "Ctl3D", "TDBEditEh"},
  {"TDBEditEh", "DataField", "TDBEditEh"},
  {"TDBEditEh", "DataSource", "TDBEditEh"},
  {"TDBEditEh", "DragCursor", "TDBEditEh"},
  {"TDBEditEh", "DragKind", "TDBEditEh"},
  {"TDBEditEh", "DragMode", "TDBEditEh"},
  {"TDBEditEh", "DynProps", "TDBEditEh"},
  {"TDBEditEh", "EditButtons", "TDBEditEh"},
  {"TDBEditEh", "EmptyDataInfo", "TDBEditEh"},
  {"TDBEditEh", "Enabled", "TDBEditEh"},
  {"TDBEditEh", "EditMask", "TDBEditEh"},
  {"TEditImageEh", "ImageIndex", "TEditImageEh"},
  {"TEditImageEh", "Images", "TEditImageEh"},
  {"TEditImageEh", "UseImageHeight", "TEditImageEh"},
  {"TEditImageEh", "Visible", "TEditImageEh"},
  {"TEditImageEh", "Width", "TEditImageEh"},
  {"TControlEmptyDataInfoEh", "Color", "TControlEmptyDataInfoEh"},
  {"TControlEmptyDataInfoEh", "Text", "TControlEmptyDataInfoEh"},
  {"TControlEmptyDataInfoEh", "Font", "TControlEmptyDataInfoEh"},
  {"TControlEmptyDataInfoEh", "ParentFont", "TControlEmptyDataInfoEh"},
  {"TControlEmptyDataInfoEh", "Alignment", "TControlEmptyDataInfoEh"},
  {"TControlEmptyDataInfoEh", "AlignmentIsStored", "TControlEmptyDataInfoEh"},
  {"TControlLabelEh", "Visible", "TControlLabelEh"},
  {"TControlLabelEh", "BiDiMode", "TControlLabelEh"},
  {"TControlLabelEh", "Caption", "TControlLabelEh"},
  {"TControlLabelEh", "Color", "TControlLabelEh"},
  {"TControlLabelEh", "DragCursor", "TControlLabelEh"},
  {"TControlLabelEh", "DragKind", "TControlLabelEh"},
  {"TControlLabelEh", "DragMode", "TControlLabelEh"},
  {"TControlLabelEh", "Font", "TControlLabelEh"},
  {"TControlLabelEh", "Height", "TControlLabelEh"},
  {"TControlLabelEh", "Width", "TControlLabelEh"},
  {"TControlLabelEh", "Layout", "TControlLabelEh"},
  {"TControlLabelEh", "Left", "TControlLabelEh"},
  {"TControlLabelEh", "Top", "TControlLabelEh"},
  {"TControlLabelEh", "ParentBiDiMode", "TControlLabelEh"},
  {"TControlLabelEh", "ParentColor", "TControlLabelEh"},
  {"TControlLabelEh", "ParentFont", "TControlLabelEh"},
  {"TControlLabelEh", "ParentShowHint", "TControlLabelEh"},
  {"TControlLabelEh", "PopupMenu", "TControlLabelEh"},
  {"TControlLabelEh", "ShowAccelChar", "TControlLabelEh"},
  {"TControlLabelEh", "ShowHint", "TControlLabelEh"},
  {"TControlLabelEh", "StyleElements", "TControlLabelEh"},
  {"TControlLabelEh", "Touch", "TControlLabelEh"},
  {"TControlLabelEh", "Transparent", "TControlLabelEh"},
  {"TControlLabelEh", "WordWrap", "TControlLabelEh"},
  {"TControlLabelEh", "OnClick", "TControlLabelEh"},
  {"TControlLabelEh", "OnContextPopup", "TControlLabelEh"},
  {"TControlLabelEh", "OnDblClick", "TControlLabelEh"},
  {"TControlLabelEh", "OnDragDrop", "TControlLabelEh"},
  {"TControlLabelEh", "OnDragOver", "TControlLabelEh"},
  {"TControlLabelEh", "OnEndDock", "TControlLabelEh"},
  {"TControlLabelEh", "OnEndDrag", "TControlLabelEh"},
  {"TControlLabelEh", "OnGesture", "TControlLabelEh"},
  {"TControlLabelEh", "OnMouseActivate", "TControlLabelEh"},
  {"TControlLabelEh", "OnMouseDown", "TControlLabelEh"},
  {"TControlLabelEh", "OnMouseMove", "TControlLabelEh"},
  {"TControlLabelEh", "OnMouseUp", "TControlLabelEh"},
  {"TControlLabelEh", "OnStartDock", "TControlLabelEh"},
  {"TControlLabelEh", "OnStartDrag", "TControlLabelEh"},
  {"TControlLabelLocationEh", "Spacing", "TControlLabelLocationEh"},
  {"TControlLabelLocationEh", "Offset", "TControlLabelLocationEh"},
  {"TControlLabelLocationEh", "Position", "TControlLabelLocationEh"},
  {"TControlLabelLocationEh", "LabelSpacingBound", "TControlLabelLocationEh"},
  {"TDBCheckBoxEh", "Align", "TDBCheckBoxEh"},
  {"TDBCheckBoxEh", "Action", "TDBCheckBoxEh"},
  {"TDBCheckBoxEh", "Alignment", "TDBCheckBoxEh"},
  {"TDBCheckBoxEh", "AllowGrayed", "TDBCheckBoxEh"},
  {"TDBCheckBoxEh", "AlwaysShowBorder", "TDBCheckBoxEh"},
  {"TDBCheckBoxEh", "Anchors", "TDBCheckBoxEh"},
  {"TDBCheckBoxEh", "BiDiMode", "TDBCheckBoxEh"},
  {"TDBCheckBoxEh", "Caption", "TDBCheckBoxEh"},
  {"TDBCheckBoxEh", "Checked", "TDBCheckBoxEh"},
  {"TDBCheckBoxEh", "Color", "TDBCheckBoxEh"},
  {"TDBCheckBoxEh", "Constraints", "TDBCheckBoxEh"},
  {"TDBCheckBoxEh", "Ctl3D", "TDBCheckBoxEh"},
  {"TDBCheckBoxEh", "DataField", "TDBCheckBoxEh"},
  {"TDBCheckBoxEh", "DataSource", "TDBCheckBoxEh"},
  {"TDBCheckBoxEh", "DynProps", "TDBCheckBoxEh"},
  {"TDBCheckBoxEh", "DragCursor", "TDBCheckBoxEh"},
  {"TDBCheckBoxEh", "DragKind", "TDBCheckBoxEh"},
  {"TDBCheckBoxEh", "DragMode", "TDBCheckBoxEh"},
  {"TDBCheckBoxEh", "Enabled", "TDBCheckBoxEh"},
  {"TDBCheckBoxEh", "Flat", "TDBCheckBoxEh"},
  {"TDBCheckBoxEh", "Font", "TDBCheckBoxEh"},
  {"TDBCheckBoxEh", "ParentBiDiMode", "TDBCheckBoxEh"},
  {"TDBCheckBoxEh", "ParentColor", "TDBCheckBoxEh"},
  {"TDBCheckBoxEh", "ParentCtl3D", "TDBCheckBoxEh"},
  {"TDBCheckBoxEh", "ParentFont", "TDBCheckBoxEh"},
  {"TDBCheckBoxEh", "ParentShowHint", "TDBCheckBoxEh"},
  {"TDBCheckBoxEh", "PopupMenu", "TDBCheckBoxEh"},
  {"TDBCheckBoxEh", "ReadOnly", "TDBCheckBoxEh"},
  {"TDBCheckBoxEh", "ShowHint", "TDBCheckBoxEh"},
  {"TDBCheckBoxEh", "State", "TDBCheckBoxEh"},
  {"TDBCheckBoxEh", "StyleElements", "TDBCheckBoxEh"},
  {"TDBCheckBoxEh", "TabOrder", "TDBCheckBoxEh"},
  {"TDBCheckBoxEh", "TabStop", "TDBCheckBoxEh"},
  {"TDBCheckBoxEh", "Touch", "TDBCheckBoxEh"},
  {"TDBCheckBoxEh", "ValueChecked", "TDBCheckBoxEh"},
  {"TDBCheckBoxEh", "ValueUnchecked", "TDBCheckBoxEh"},
  {"TDBCheckBoxEh", "Visible", "TDBCheckBoxEh"},
  {"TDBCheckBoxEh", "WordWrap", "TDBCheckBoxEh"},
  {"TDBCheckBoxEh", "OnClick", "TDBCheckBoxEh"},
  {"TDBCheckBoxEh", "OnContextPopup", "TDBCheckBoxEh"},
  {"TDBCheckBoxEh", "OnDragDrop", "TDBCheckBoxEh"},
  {"TDBCheckBoxEh", "OnDragOver", "TDBCheckBoxEh"},
  {"TDBCheckBoxEh", "OnEndDock", "TDBCheckBoxEh"},
  {"TDBCheckBoxEh", "OnEndDrag", "TDBCheckBoxEh"},
  {"TDBCheckBoxEh", "OnEnter", "TDBCheckBoxEh"},
  {"TDBCheckBoxEh", "OnExit", "TDBCheckBoxEh"},
  {"TDBCheckBoxEh", "OnGesture", "TDBCheckBoxEh"},
  {"TDBCheckBoxEh", "OnKeyDown", "TDBCheckBoxEh"},
  {"TDBCheckBoxEh", "OnKeyPress", "TDBCheckBoxEh"},
  {"TDBCheckBoxEh", "OnKeyUp", "TDBCheckBoxEh"},
  {"TDBCheckBoxEh", "OnMouseDown", "TDBCheckBoxEh"},
  {"TDBCheckBoxEh", "OnMouseMove", "TDBCheckBoxEh"},
  {"TDBCheckBoxEh", "OnMouseUp", "TDBCheckBoxEh"},
  {"TDBCheckBoxEh", "OnStartDock", "TDBCheckBoxEh"},
  {"TDBCheckBoxEh", "OnStartDrag", "TDBCheckBoxEh"},
  {"TDBCheckBoxEh", "OnUpdateData", "TDBCheckBoxEh"},
  {"TDBDateTimeEditEh", "Align", "TDBDateTimeEditEh"},
  {"TDBDateTimeEditEh", "Alignment", "TDBDateTimeEditEh"},
  {"TDBDateTimeEditEh", "AlwaysShowBorder", "TDBDateTimeEditEh"},
  {"TDBDateTimeEditEh", "Anchors", "TDBDateTimeEditEh"},
  {"TDBDateTimeEditEh", "AutoSelect", "TDBDateTimeEditEh"},
  {"TDBDateTimeEditEh", "AutoSize", "TDBDateTimeEditEh"},
  {"TDBDateTimeEditEh", "BiDiMode", "TDBDateTimeEditEh"},
  {"TDBDateTimeEditEh", "BorderStyle", "TDBDateTimeEditEh"},
  {"TDBDateTimeEditEh", "Color", "TDBDateTimeEditEh"},
  {"TDBDateTimeEditEh", "ControlLabel", "TDBDateTimeEditEh"},
  {"TDBDateTimeEditEh", "ControlLabelLocation", "TDBDateTimeEditEh"},
  {"TDBDateTimeEditEh", "Constraints", "TDBDateTimeEditEh"},
  {"TDBDateTimeEditEh", "Ctl3D", "TDBDateTimeEditEh"},
  {"TDBDateTimeEditEh", "DataField", "TDBDateTimeEditEh"},
  {"TDBDateTimeEditEh", "DataSource", "TDBDateTimeEditEh"},
  {"TDBDateTimeEditEh", "DragCursor", "TDBDateTimeEditEh"},
  {"TDBDateTimeEditEh", "DragKind", "TDBDateTimeEditEh"},
  {"TDBDateTimeEditEh", "DragMode", "TDBDateTimeEditEh"},
  {"TDBDateTimeEditEh", "DynProps", "TDBDateTimeEditEh"},
  {"TDBDateTimeEditEh", "EditButtons", "TDBDateTimeEditEh"},
  {"TDBDateTimeEditEh", "EmptyDataInfo", "TDBDateTimeEditEh"},
  {"TDBDateTimeEditEh", "Enabled", "TDBDateTimeEditEh"},
  {"TDBDateTimeEditEh", "EditButton", "TDBDateTimeEditEh"},
  {"TDBDateTimeEditEh", "Kind", "TDBDateTimeEditEh"},
  {"TDBDateTimeEditEh", "Value", "TDBDateTimeEditEh"},
  {"TDBDateTimeEditEh", "OnButtonClick", "TDBDateTimeEditEh"},
  {"TDBDateTimeEditEh", "OnButtonDown", "TDBDateTimeEditEh"},
  {"TDBDateTimeEditEh", "OnCloseUp", "TDBDateTimeEditEh"},
  {"TDBDateTimeEditEh", "OnDropDown", "TDBDateTimeEditEh"},
  {"TDropDownBoxEh", "Align", "TDropDownBoxEh"},
  {"TDropDownBoxEh", "AutoDrop", "TDropDownBoxEh"},
  {"TDropDownBoxEh", "Rows", "TDropDownBoxEh"},
  {"TDropDownBoxEh", "Sizable", "TDropDownBoxEh"},
  {"TDropDownBoxEh", "Width", "TDropDownBoxEh"},
  {"TDBComboBoxEh", "Align", "TDBComboBoxEh"},
  {"TDBComboBoxEh", "Alignment", "TDBComboBoxEh"},
  {"TDBComboBoxEh", "AlwaysShowBorder", "TDBComboBoxEh"},
  {"TDBComboBoxEh", "Anchors", "TDBComboBoxEh"},
  {"TDBComboBoxEh", "AutoSelect", "TDBComboBoxEh"},
  {"TDBComboBoxEh", "AutoSize", "TDBComboBoxEh"},
  {"TDBComboBoxEh", "BiDiMode", "TDBComboBoxEh"},
  {"TDBComboBoxEh", "BorderStyle", "TDBComboBoxEh"},
  {"TDBComboBoxEh", "CharCase", "TDBComboBoxEh"},
  {"TDBComboBoxEh", "Color", "TDBComboBoxEh"},
  {"TDBComboBoxEh", "ControlLabel", "TDBComboBoxEh"},
  {"TDBComboBoxEh", "ControlLabelLocation", "TDBComboBoxEh"},
  {"TDBComboBoxEh", "Constraints", "TDBComboBoxEh"},
  {"TDBComboBoxEh", "Ctl3D", "TDBComboBoxEh"},
  {"TDBComboBoxEh", "DataField", "TDBComboBoxEh"},
  {"TDBComboBoxEh", "DataSource", "TDBComboBoxEh"},
  {"TDBComboBoxEh", "DragCursor", "TDBComboBoxEh"},
  {"TDBComboBoxEh", "DragKind", "TDBComboBoxEh"},
  {"TDBComboBoxEh", "DragMode", "TDBComboBoxEh"},
  {"TDBComboBoxEh", "DynProps", "TDBComboBoxEh"},
  {"TDBComboBoxEh", "EditButtons", "TDBComboBoxEh"},
  {"TDBComboBoxEh", "EmptyDataInfo", "TDBComboBoxEh"},
  {"TDBComboBoxEh", "Enabled", "TDBComboBoxEh"},
  {"TDBComboBoxEh", "EditMask", "TDBComboBoxEh"},
  {"TDBComboBoxEh", "CaseInsensitiveTextSearch", "TDBComboBoxEh"},
  {"TDBComboBoxEh", "DropDownBox", "TDBComboBoxEh"},
  {"TDBComboBoxEh", "EditButton", "TDBComboBoxEh"},
  {"TDBComboBoxEh", "Items", "TDBComboBoxEh"},
  {"TDBComboBoxEh", "KeyItems", "TDBComboBoxEh"},
  {"TDBComboBoxEh", "LimitTextToListValues", "TDBComboBoxEh"},
  {"TDBComboBoxEh", "LimitTextToListValuesStored", "TDBComboBoxEh"},
  {"TDBComboBoxEh", "OnButtonClick", "TDBComboBoxEh"},
  {"TDBComboBoxEh", "OnButtonDown", "TDBComboBoxEh"},
  {"TDBComboBoxEh", "OnCloseUp", "TDBComboBoxEh"},
  {"TDBComboBoxEh", "OnDropDown", "TDBComboBoxEh"},
  {"TDBComboBoxEh", "OnGetItemImageIndex", "TDBComboBoxEh"},
  {"TDBComboBoxEh", "OnNotInList", "TDBComboBoxEh"},
  {"TDBNumberEditEh", "Align", "TDBNumberEditEh"},
  {"TDBNumberEditEh", "Alignment", "TDBNumberEditEh"},
  {"TDBNumberEditEh", "AlwaysShowBorder", "TDBNumberEditEh"},
  {"TDBNumberEditEh", "Anchors", "TDBNumberEditEh"},
  {"TDBNumberEditEh", "AutoSelect", "TDBNumberEditEh"},
  {"TDBNumberEditEh", "AutoSize", "TDBNumberEditEh"},
  {"TDBNumberEditEh", "BiDiMode", "TDBNumberEditEh"},
  {"TDBNumberEditEh", "BorderStyle", "TDBNumberEditEh"},
  {"TDBNumberEditEh", "Color", "TDBNumberEditEh"},
  {"TDBNumberEditEh", "ControlLabel", "TDBNumberEditEh"},
  {"TDBNumberEditEh", "ControlLabelLocation", "TDBNumberEditEh"},
  {"TDBNumberEditEh", "Constraints", "TDBNumberEditEh"},
  {"TDBNumberEditEh", "Ctl3D", "TDBNumberEditEh"},
  {"TDBNumberEditEh", "DataField", "TDBNumberEditEh"},
  {"TDBNumberEditEh", "DataSource", "TDBNumberEditEh"},
  {"TDBNumberEditEh", "DragCursor", "TDBNumberEditEh"},
  {"TDBNumberEditEh", "DragKind", "TDBNumberEditEh"},
  {"TDBNumberEditEh", "DragMode", "TDBNumberEditEh"},
  {"TDBNumberEditEh", "DynProps", "TDBNumberEditEh"},
  {"TDBNumberEditEh", "EditButtons", "TDBNumberEditEh"},
  {"TDBNumberEditEh", "EmptyDataInfo", "TDBNumberEditEh"},
  {"TDBNumberEditEh", "Enabled", "TDBNumberEditEh"},
  {"TDBNumberEditEh", "DecimalPlaces", "TDBNumberEditEh"},
  {"TDBNumberEditEh", "DisplayFormat", "TDBNumberEditEh"},
  {"TDBNumberEditEh", "EditButton", "TDBNumberEditEh"},
  {"TDBNumberEditEh", "Increment", "TDBNumberEditEh"},
  {"TDBNumberEditEh", "MaxValue", "TDBNumberEditEh"},
  {"TDBNumberEditEh", "MinValue", "TDBNumberEditEh"},
  {"TDBNumberEditEh", "Value", "TDBNumberEditEh"},
  {"TDBNumberEditEh", "OnButtonClick", "TDBNumberEditEh"},
  {"TDBNumberEditEh", "OnButtonDown", "TDBNumberEditEh"},
  {"TCalculatorEh", "BorderStyle", "TCalculatorEh"},
  {"TCalculatorEh", "ClientHeight", "TCalculatorEh"},
  {"TCalculatorEh", "ClientWidth", "TCalculatorEh"},
  {"TDBRichEditEh", "DragCursor", "TDBRichEditEh"},
  {"TDBRichEditEh", "DragKind", "TDBRichEditEh"},
  {"TDBRichEditEh", "DragMode", "TDBRichEditEh"},
  {"TDBRichEditEh", "ParentBiDiMode", "TDBRichEditEh"},
  {"TDBRichEditEh", "ParentColor", "TDBRichEditEh"},
  {"TDBRichEditEh", "ParentCtl3D", "TDBRichEditEh"},
  {"TDBRichEditEh", "ParentFont", "TDBRichEditEh"},
  {"TDBRichEditEh", "ParentShowHint", "TDBRichEditEh"},
  {"TDBRichEditEh", "ControlLabel", "TDBRichEditEh"},
  {"TDBRichEditEh", "ControlLabelLocation", "TDBRichEditEh"},
  {"TDBRichEditEh", "Align", "TDBRichEditEh"},
  {"TDBRichEditEh", "Anchors", "TDBRichEditEh"},
  {"TDBRichEditEh", "AutoDisplay", "TDBRichEditEh"},
  {"TDBRichEditEh", "BiDiMode", "TDBRichEditEh"},
  {"TDBRichEditEh", "BorderWidth", "TDBRichEditEh"},
  {"TDBRichEditEh", "Color", "TDBRichEditEh"},
  {"TDBRichEditEh", "Constraints", "TDBRichEditEh"},
  {"TDBRichEditEh", "Ctl3D", "TDBRichEditEh"},
  {"TDBRichEditEh", "DataField", "TDBRichEditEh"},
  {"TDBRichEditEh", "DataSource", "TDBRichEditEh"},
  {"TDBRichEditEh", "DynProps", "TDBRichEditEh"},
  {"TDBRichEditEh", "EditButtons", "TDBRichEditEh"},
  {"TDBRichEditEh", "Enabled", "TDBRichEditEh"},
  {"TDBRichEditEh", "Font", "TDBRichEditEh"},
  {"TDBRichEditEh", "ImeMode", "TDBRichEditEh"},
  {"TDBRichEditEh", "ImeName", "TDBRichEditEh"},
  {"TDBRichEditEh", "Lines", "TDBRichEditEh"},
  {"TDBRichEditEh", "PopupMenu", "TDBRichEditEh"},
  {"TDBRichEditEh", "ReadOnly", "TDBRichEditEh"},
  {"TDBRichEditEh", "ShowHint", "TDBRichEditEh"},
  {"TDBRichEditEh", "StyleElements", "TDBRichEditEh"},
  {"TDBRichEditEh", "TabOrder", "TDBRichEditEh"},
  {"TDBRichEditEh", "TabStop", "TDBRichEditEh"},
  {"TDBRichEditEh", "Touch", "TDBRichEditEh"},
  {"TDBRichEditEh", "Visible", "TDBRichEditEh"},
  {"TDBImageEh", "ControlLabel", "TDBImageEh"},
  {"TDBImageEh", "ControlLabelLocation", "TDBImageEh"},
  {"TDBImageEh", "Align", "TDBImageEh"},
  {"TDBImageEh", "Anchors", "TDBImageEh"},
  {"TDBImageEh", "AutoDisplay", "TDBImageEh"},
  {"TDBImageEh", "BorderStyle", "TDBImageEh"},
  {"TDBImageEh", "Color", "TDBImageEh"},
  {"TDBImageEh", "Constraints", "TDBImageEh"},
  {"TDBImageEh", "Ctl3D", "TDBImageEh"},
  {"TDBImageEh", "DataField", "TDBImageEh"},
  {"TDBImageEh", "DataSource", "TDBImageEh"},
  {"TDBImageEh", "DragCursor", "TDBImageEh"},
  {"TDBImageEh", "DragKind", "TDBImageEh"},
  {"TDBImageEh", "DragMode", "TDBImageEh"},
  {"TDBImageEh", "DynProps", "TDBImageEh"},
  {"TDBImageEh", "EditButton", "TDBImageEh"},
  {"TDBImageEh", "Enabled", "TDBImageEh"},
  {"TDBImageEh", "Font", "TDBImageEh"},
  {"TDBImageEh", "ParentColor", "TDBImageEh"},
  {"TDBImageEh", "ParentCtl3D", "TDBImageEh"},
  {"TDBImageEh", "ParentFont", "TDBImageEh"},
  {"TDBImageEh", "ParentShowHint", "TDBImageEh"},
  {"TDBImageEh", "Picture", "TDBImageEh"},
  {"TDBImageEh", "PicturePlacement", "TDBImageEh"},
  {"TDBImageEh", "PopupMenu", "TDBImageEh"},
  {"TDBImageEh", "ReadOnly", "TDBImageEh"},
  {"TDBImageEh", "SelectionDrawStyle", "TDBImageEh"},
  {"TDBImageEh", "ShowHint", "TDBImageEh"},
  {"TDBImageEh", "StyleElements", "TDBImageEh"},
  {"TDBImageEh", "TabOrder", "TDBImageEh"},
  {"TDBImageEh", "TabStop", "TDBImageEh"},
  {"TDBImageEh", "Visible", "TDBImageEh"},
  {"TDBImageEh", "OnButtonClick", "TDBImageEh"},
  {"TDBImageEh", "OnButtonDown", "TDBImageEh"},
  {"TDBImageEh", "OnClick", "TDBImageEh"},
  {"TDBImageEh", "OnContextPopup", "TDBImageEh"},
  {"TDBImageEh", "OnDblClick", "TDBImageEh"},
  {"TDBImageEh", "OnDragDrop", "TDBImageEh"},
  {"TDBImageEh", "OnDragOver", "TDBImageEh"},
  {"TDBImageEh", "OnEndDock", "TDBImageEh"},
  {"TDBImageEh", "OnEndDrag", "TDBImageEh"},
  {"TDBImageEh", "OnEnter", "TDBImageEh"},
  {"TDBImageEh", "OnExit", "TDBImageEh"},
  {"TDBImageEh", "OnKeyDown", "TDBImageEh"},
  {"TDBImageEh", "OnKeyPress", "TDBImageEh"},
  {"TDBImageEh", "OnKeyUp", "TDBImageEh"},
  {"TDBImageEh", "OnMouseDown", "TDBImageEh"},
  {"TDBImageEh", "OnMouseMove", "TDBImageEh"},
  {"TDBImageEh", "OnMouseUp", "TDBImageEh"},
  {"TDBImageEh", "OnStartDock", "TDBImageEh"},
  {"TDBImageEh", "OnStartDrag", "TDBImageEh"},
  {"TDBImageEmptyDataInfoEh", "Color", "TDBImageEmptyDataInfoEh"},
  {"TDBImageEmptyDataInfoEh", "Text", "TDBImageEmptyDataInfoEh"},
  {"TDBImageEmptyDataInfoEh", "Font", "TDBImageEmptyDataInfoEh"},
  {"TDBImageEmptyDataInfoEh", "ParentFont", "TDBImageEmptyDataInfoEh"},
  {"TDBImageEmptyDataInfoEh", "Alignment", "TDBImageEmptyDataInfoEh"},
  {"TDBImageEmptyDataInfoEh", "AlignmentIsStored", "TDBImageEmptyDataInfoEh"},
  {"TGridLineColorsEh", "DarkColor", "TDBAxisGridLineParamsEh"},
  {"TGridLineColorsEh", "BrightColor", "TDBAxisGridLineParamsEh"},
  {"TAxisBarTitleEh", "Orientation", "TAxisBarTitleEh"},
  {"TAxisBarTitleEh", "PopupMenu", "TAxisBarTitleEh"},
  {"TAxisBarTitleEh", "Alignment", "TAxisBarTitleEh"},
  {"TAxisBarTitleEh", "Caption", "TAxisBarTitleEh"},
  {"TAxisBarTitleEh", "Color", "TAxisBarTitleEh"},
  {"TAxisBarTitleEh", "EndEllipsis", "TAxisBarTitleEh"},
  {"TAxisBarTitleEh", "Font", "TAxisBarTitleEh"},
  {"TAxisBarTitleEh", "Hint", "TAxisBarTitleEh"},
  {"TAxisBarTitleEh", "ImageIndex", "TAxisBarTitleEh"},
  {"TAxisBarTitleEh", "TitleButton", "TAxisBarTitleEh"},
  {"TAxisBarTitleEh", "ToolTips", "TAxisBarTitleEh"},
  {"TAxisBarVisibleEditButtonEh", "ShortCut", "TAxisBarVisibleEditButtonEh"},
  {"TAxisBarVisibleEditButtonEh", "Visible", "TAxisBarVisibleEditButtonEh"},
  {"TAxisBarMainEditButtonEh", "Visible", "TAxisBarMainEditButtonEh"},
  {"TAxisBarMainEditButtonEh", "VisibleStored", "TAxisBarMainEditButtonEh"},
  {"TCellButtonEh", "HorzPlacement", "TCellButtonEh"},
  {"TDBLookupDataEh", "KeyFieldNames", "TDBLookupDataEh"},
  {"TDBLookupDataEh", "LookupCache", "TDBLookupDataEh"},
  {"TDBLookupDataEh", "LookupDataSet", "TDBLookupDataEh"},
  {"TDBLookupDataEh", "LookupDisplayFieldName", "TDBLookupDataEh"},
  {"TDBLookupDataEh", "LookupKeyFieldNames", "TDBLookupDataEh"},
  {"TColumnsWrapper", "AxisBars", "TColumnsWrapper"},
  {"TColumnDropDownBoxEh", "AutoFitColWidths", "TColumnDropDownBoxEh"},
  {"TColumnDropDownBoxEh", "ColumnDefValues", "TColumnDropDownBoxEh"},
  {"TColumnDropDownBoxEh", "Columns", "TColumnDropDownBoxEh"},
  {"TColumnDropDownBoxEh", "ListFieldNames", "TColumnDropDownBoxEh"},
  {"TColumnDropDownBoxEh", "ListSource", "TColumnDropDownBoxEh"},
  {"TColumnDropDownBoxEh", "ListSourceAutoFilter", "TColumnDropDownBoxEh"},
  {"TColumnDropDownBoxEh", "ListSourceAutoFilterType", "TColumnDropDownBoxEh"},
  {"TColumnDropDownBoxEh", "Options", "TColumnDropDownBoxEh"},
  {"TColumnDropDownBoxEh", "SortLocal", "TColumnDropDownBoxEh"},
  {"TColumnDropDownBoxEh", "UseMultiTitle", "TColumnDropDownBoxEh"},
  {"TAxisBarCaptionDefValuesEh", "Alignment", "TAxisBarCaptionDefValuesEh"},
  {"TAxisBarCaptionDefValuesEh", "Color", "TAxisBarCaptionDefValuesEh"},
  {"TAxisBarCaptionDefValuesEh", "EndEllipsis", "TAxisBarCaptionDefValuesEh"},
  {"TAxisBarCaptionDefValuesEh", "Orientation", "TAxisBarCaptionDefValuesEh"},
  {"TAxisBarCaptionDefValuesEh", "TitleButton", "TAxisBarCaptionDefValuesEh"},
  {"TAxisBarCaptionDefValuesEh", "ToolTips", "TAxisBarCaptionDefValuesEh"},
  {"TControlBorderEh", "Color", "TControlBorderEh"},
  {"TControlBorderEh", "Ctl3D", "TControlBorderEh"},
  {"TControlBorderEh", "EdgeBorders", "TControlBorderEh"},
  {"TControlBorderEh", "ExtendedDraw", "TControlBorderEh"},
  {"TControlBorderEh", "ExtendedDrawStored", "TControlBorderEh"},
  {"TControlBorderEh", "Style", "TControlBorderEh"},
  {"TCustomDBGridEh", "AllowedSelections", "TCustomDBGridEh"},
  {"TCustomDBGridEh", "ContraColCount", "TCustomDBGridEh"},
  {"TCustomDBGridEh", "DataGrouping", "TCustomDBGridEh"},
  {"TCustomDBGridEh", "EditActions", "TCustomDBGridEh"},
  {"TCustomDBGridEh", "EditButtonsShowOptions", "TCustomDBGridEh"},
  {"TCustomDBGridEh", "EmptyDataInfo", "TCustomDBGridEh"},
  {"TCustomDBGridEh", "EvenRowColor", "TCustomDBGridEh"},
  {"TCustomDBGridEh", "FooterParams", "TCustomDBGridEh"},
  {"TCustomDBGridEh", "RowPanel", "TCustomDBGridEh"},
  {"TCustomDBGridEh", "IndicatorOptions", "TCustomDBGridEh"},
  {"TCustomDBGridEh", "IndicatorParams", "TCustomDBGridEh"},
  {"TCustomDBGridEh", "IndicatorTitle", "TCustomDBGridEh"},
  {"TCustomDBGridEh", "OddRowColor", "TCustomDBGridEh"},
  {"TCustomDBGridEh", "Options", "TCustomDBGridEh"},
  {"TCustomDBGridEh", "OptionsEh", "TCustomDBGridEh"},
  {"TCustomDBGridEh", "PopupMenuParams", "TCustomDBGridEh"},
  {"TCustomDBGridEh", "RowDetailPanel", "TCustomDBGridEh"},
  {"TCustomDBGridEh", "SortLocal", "TCustomDBGridEh"},
  {"TCustomDBGridEh", "STFilter", "TCustomDBGridEh"},
  {"TCustomDBGridEh", "TitleParams", "TCustomDBGridEh"},
  {"TCustomDBGridEh", "TreeViewParams", "TCustomDBGridEh"},
  {"TCustomDBGridEh", "AutoFitColWidths", "TCustomDBGridEh"},
  {"TCustomDBGridEh", "FooterRowCount", "TCustomDBGridEh"},
  {"TCustomDBGridEh", "FrozenCols", "TCustomDBGridEh"},
  {"TCustomDBGridEh", "MinAutoFitWidth", "TCustomDBGridEh"},
  {"TCustomDBGridEh", "RowHeight", "TCustomDBGridEh"},
  {"TCustomDBGridEh", "RowLines", "TCustomDBGridEh"},
  {"TCustomDBGridEh", "RowSizingAllowed", "TCustomDBGridEh"},
  {"TCustomDBGridEh", "SearchPanel", "TCustomDBGridEh"},
  {"TCustomDBGridEh", "SumList", "TCustomDBGridEh"},
  {"TColumnDefValuesEh", "Footer", "TColumnDefValuesEh"},
  {"TColumnDefValuesEh", "Title", "TColumnDefValuesEh"},
  {"TDBSum", "FieldName", "TDBSum"},
  {"TDBSum", "GroupOperation", "TDBSum"},
  {"TDBGridEhSumList", "Active", "TDBGridEhSumList"},
  {"TDBGridEhSumList", "ExternalRecalc", "TDBGridEhSumList"},
  {"TDBGridEhSumList", "SumListChanged", "TDBGridEhSumList"},
  {"TDBGridEhSumList", "VirtualRecords", "TDBGridEhSumList"},
  {"TDBGridEhSumList", "OnRecalcAll", "TDBGridEhSumList"},
  {"TDBGridEhSumList", "OnAfterRecalcAll", "TDBGridEhSumList"},
  {"THorzDBGridEhScrollBar", "ExtraPanel", "THorzDBGridEhScrollBar"},
  {"THorzDBGridEhScrollBar", "Height", "THorzDBGridEhScrollBar"},
  {"THorzDBGridEhScrollBar", "SmoothStep", "THorzDBGridEhScrollBar"},
  {"THorzDBGridEhScrollBar", "Visible", "THorzDBGridEhScrollBar"},
  {"THorzDBGridEhScrollBar", "VisibleMode", "THorzDBGridEhScrollBar"},
  {"TVertDBGridEhScrollBar", "SmoothStep", "TVertDBGridEhScrollBar"},
  {"TVertDBGridEhScrollBar", "Visible", "TVertDBGridEhScrollBar"},
  {"TVertDBGridEhScrollBar", "VisibleMode", "TVertDBGridEhScrollBar"},
  {"TVertDBGridEhScrollBar", "Width", "TVertDBGridEhScrollBar"},
  {"TDBGridEhScrollBarPanel", "NavigatorButtons", "TDBGridEhScrollBarPanel"},
  {"TDBGridEhScrollBarPanel", "Visible", "TDBGridEhScrollBarPanel"},
  {"TDBGridEhScrollBarPanel", "VisibleItems", "TDBGridEhScrollBarPanel"},
  {"TRowDetailPanelEh", "ParentPopupMenu", "TRowDetailPanelEh"},
  {"TDBGridEhIndicatorTitle", "DropdownMenu", "TDBGridEhIndicatorTitle"},
  {"TDBGridEhIndicatorTitle", "ShowDropDownSign", "TDBGridEhIndicatorTitle"},
  {"TDBGridEhIndicatorTitle", "TitleButton", "TDBGridEhIndicatorTitle"},
  {"TDBGridEhIndicatorTitle", "UseGlobalMenu", "TDBGridEhIndicatorTitle"},
  {"TDBGridEhPopupMenuParams", "BuildMenuOnPopup", "TDBGridEhPopupMenuParams"},
  {"TDBGridEhPopupMenuParams", "UseGlobalMenu", "TDBGridEhPopupMenuParams"},
  {"TDBGridEhPopupMenuParams", "UseIndicatorMenu", "TDBGridEhPopupMenuParams"},
  {"TGridDataGroupsEh", "Active", "TGridDataGroupsEh"},
  {"TGridDataGroupsEh", "Color", "TGridDataGroupsEh"},
  {"TGridDataGroupsEh", "DefaultStateExpanded", "TGridDataGroupsEh"},
  {"TGridDataGroupsEh", "Font", "TGridDataGroupsEh"},
  {"TGridDataGroupsEh", "Footers", "TGridDataGroupsEh"},
  {"TGridDataGroupsEh", "FootersDefValues", "TGridDataGroupsEh"},
  {"TGridDataGroupsEh", "GroupLevels", "TGridDataGroupsEh"},
  {"TGridDataGroupsEh", "GroupPanelVisible", "TGridDataGroupsEh"},
  {"TGridDataGroupsEh", "GroupRowDefValues", "TGridDataGroupsEh"},
  {"TGridDataGroupsEh", "ParentColor", "TGridDataGroupsEh"},
  {"TGridDataGroupsEh", "ParentFont", "TGridDataGroupsEh"},
  {"TGridDataGroupsEh", "ShiftFolldataGroupRow", "TGridDataGroupsEh"},
  {"TGridDataGroupRowDefValuesEh", "FooterInGroupRow", "TGridDataGroupRowDefValuesEh"},
  {"TGridDataGroupRowDefValuesEh", "RowHeight", "TGridDataGroupRowDefValuesEh"},
  {"TGridDataGroupRowDefValuesEh", "RowLines", "TGridDataGroupRowDefValuesEh"},
  {"TGridDataGroupRowDefValuesEh", "BottomLine", "TGridDataGroupRowDefValuesEh"},
  {"TGridGroupLinePenEh", "Color", "TGridGroupLinePenEh"},
  {"TGridGroupLinePenEh", "Width", "TGridGroupLinePenEh"},
  {"TDBGridEhDataGroupsEh", "GroupPanel", "TDBGridEhDataGroupsEh"},
  {"TDBGridEhGroupingPanelEh", "Color", "TDBGridEhGroupingPanelEh"},
  {"TGridDataGroupFootersDefValuesEh", "ShowFunctionName", "TGridDataGroupFootersDefValuesEh"},
  {"TDBGridEhStyle", "DataCellHorzOffset", "TDBGridEhStyle"},
  {"TDBGridEhStyle", "DefaultSortMarkerStyle", "TDBGridEhStyle"},
  {"TDBGridEhStyle", "FinishLoadingStatusRenderDuration", "TDBGridEhStyle"},
  {"TDBGridEhStyle", "GradientEnabledInClassicTheme", "TDBGridEhStyle"},
  {"TDBGridEhStyle", "InTitleFilterButtonStyle", "TDBGridEhStyle"},
  {"TDBGridEhStyle", "IsDrawFocusRect", "TDBGridEhStyle"},
  {"TDBGridEhStyle", "LuminateSelection", "TDBGridEhStyle"},
  {"TDBGridEhStyle", "SelectionColor", "TDBGridEhStyle"},
  {"TDBGridEhStyle", "SelectionFontColor", "TDBGridEhStyle"},
  {"TDBGridEhStyle", "SelectionInactiveColor", "TDBGridEhStyle"},
  {"TDBGridEhStyle", "SortMarkerStyle", "TDBGridEhStyle"},
  {"TDBGridEhStyle", "StartLoadingStatusRenderDuration", "TDBGridEhStyle"},
  {"TDBGridEhStyle", "ThemeTitleFillElement", "TDBGridEhStyle"},
  {"TDBGridEhStyle", "TitleStartColumnMovingAnimationTime", "TDBGridEhStyle"},
  {"TDBGridEhStyle", "TitleFinishColumnMovingAnimationTime", "TDBGridEhStyle"},
  {"TDBGridEhStyle", "OnGetSubtitleRowColor", "TDBGridEhStyle"},
  {"TDBGridColumnEh", "Alignment", "TDBGridColumnEh"},
  {"TDBGridColumnEh", "AlignmentStored", "TDBGridColumnEh"},
  {"TDBGridColumnEh", "AlwaysShowEditButton", "TDBGridColumnEh"},
  {"TDBGridColumnEh", "AutoDropDown", "TDBGridColumnEh"},
  {"TDBGridColumnEh", "BiDiMode", "TDBGridColumnEh"},
  {"TDBGridColumnEh", "ButtonStyle", "TDBGridColumnEh"},
  {"TDBGridColumnEh", "CaseInsensitiveTextSearch", "TDBGridColumnEh"},
  {"TDBGridColumnEh", "CellDataIsLink", "TDBGridColumnEh"},
  {"TDBGridColumnEh", "Checkboxes", "TDBGridColumnEh"},
  {"TDBGridColumnEh", "Color", "TDBGridColumnEh"},
  {"TDBGridColumnEh", "DblClickNextVal", "TDBGridColumnEh"},
  {"TDBGridColumnEh", "DisplayFormat", "TDBGridColumnEh"},
  {"TDBGridColumnEh", "DropDownBox", "TDBGridColumnEh"},
  {"TDBGridColumnEh", "DropDownFormParams", "TDBGridColumnEh"},
  {"TDBGridColumnEh", "DropDownRows", "TDBGridColumnEh"},
  {"TDBGridColumnEh", "DropDownShowTitles", "TDBGridColumnEh"},
  {"TDBGridColumnEh", "DropDownSizing", "TDBGridColumnEh"},
  {"TDBGridColumnEh", "DropDownSpecRow", "TDBGridColumnEh"},
  {"TDBGridColumnEh", "DropDownWidth", "TDBGridColumnEh"},
  {"TDBGridColumnEh", "DynProps", "TDBGridColumnEh"},
  {"TDBGridColumnEh", "EditButton", "TDBGridColumnEh"},
  {"TDBGridColumnEh", "EditButtons", "TDBGridColumnEh"},
  {"TDBGridColumnEh", "EditMask", "TDBGridColumnEh"},
  {"TDBGridColumnEh", "EndEllipsis", "TDBGridColumnEh"},
  {"TDBGridColumnEh", "FieldName", "TDBGridColumnEh"},
  {"TDBGridColumnEh", "Font", "TDBGridColumnEh"},
  {"TDBGridColumnEh", "HighlightRequired", "TDBGridColumnEh"},
  {"TDBGridColumnEh", "ImageList", "TDBGridColumnEh"},
  {"TDBGridColumnEh", "ImeMode", "TDBGridColumnEh"},
  {"TDBGridColumnEh", "ImeName", "TDBGridColumnEh"},
  {"TDBGridColumnEh", "Increment", "TDBGridColumnEh"},
  {"TDBGridColumnEh", "KeyList", "TDBGridColumnEh"},
  {"TDBGridColumnEh", "Layout", "TDBGridColumnEh"},
  {"TDBGridColumnEh", "LimitTextToListValues", "TDBGridColumnEh"},
  {"TDBGridColumnEh", "LimitTextToListValuesStored", "TDBGridColumnEh"},
  {"TDBGridColumnEh", "LookupDisplayFields", "TDBGridColumnEh"},
  {"TDBGridColumnEh", "MRUList", "TDBGridColumnEh"},
  {"TDBGridColumnEh", "NotInKeyListIndex", "TDBGridColumnEh"},
  {"TDBGridColumnEh", "PickList", "TDBGridColumnEh"},
  {"TDBGridColumnEh", "PopupMenu", "TDBGridColumnEh"},
  {"TDBGridColumnEh", "ReadOnly", "TDBGridColumnEh"},
  {"TDBGridColumnEh", "ShowImageAndText", "TDBGridColumnEh"},
  {"TDBGridColumnEh", "Tag", "TDBGridColumnEh"},
  {"TDBGridColumnEh", "TextEditing", "TDBGridColumnEh"},
  {"TDBGridColumnEh", "ToolTips", "TDBGridColumnEh"},
  {"TDBGridColumnEh", "Visible", "TDBGridColumnEh"},
  {"TDBGridColumnEh", "WordWrap", "TDBGridColumnEh"},
  {"TDBGridColumnEh", "OnNotInList", "TDBGridColumnEh"},
  {"TDBGridColumnEh", "OnUpdateData", "TDBGridColumnEh"},
  {"TDBGridColumnEh", "AutoFitColWidth", "TDBGridColumnEh"},
  {"TDBGridColumnEh", "CellButtons", "TDBGridColumnEh"},
  {"TDBGridColumnEh", "Footer", "TDBGridColumnEh"},
  {"TDBGridColumnEh", "Footers", "TDBGridColumnEh"},
  {"TDBGridColumnEh", "HideDuplicates", "TDBGridColumnEh"},
  {"TDBGridColumnEh", "LookupParams", "TDBGridColumnEh"},
  {"TDBGridColumnEh", "MaxWidth", "TDBGridColumnEh"},
  {"TDBGridColumnEh", "MinWidth", "TDBGridColumnEh"},
  {"TDBGridColumnEh", "STFilter", "TDBGridColumnEh"},
  {"TDBGridColumnEh", "Title", "TDBGridColumnEh"},
  {"TDBGridColumnEh", "Width", "TDBGridColumnEh"},
  {"TDBGridColumnEh", "OnAdvDrawDataCell", "TDBGridColumnEh"},
  {"TDBGridColumnEh", "OnCellDataLinkClick", "TDBGridColumnEh"},
  {"TDBGridColumnEh", "OnCheckDrawRequiredState", "TDBGridColumnEh"},
  {"TDBGridColumnEh", "OnCloseDropDownForm", "TDBGridColumnEh"},
  {"TDBGridColumnEh", "OnDataGroupFooterAggregateValue", "TDBGridColumnEh"},
  {"TDBGridColumnEh", "OnDataGroupFooterFinalizeValue", "TDBGridColumnEh"},
  {"TDBGridColumnEh", "OnDataGroupFooterToDisplayText", "TDBGridColumnEh"},
  {"TDBGridColumnEh", "OnDataHintShow", "TDBGridColumnEh"},
  {"TDBGridColumnEh", "OnDropDownBoxApplyTextFilter", "TDBGridColumnEh"},
  {"TDBGridColumnEh", "OnFillSTFilterListValues", "TDBGridColumnEh"},
  {"TDBGridColumnEh", "OnGetCellParams", "TDBGridColumnEh"},
  {"TDBGridColumnEh", "OnGetHideDuplicatesValue", "TDBGridColumnEh"},
  {"TDBGridColumnEh", "OnGroupGetKeyValue", "TDBGridColumnEh"},
  {"TDBGridColumnEh", "OnGroupGetKeyValueAsText", "TDBGridColumnEh"},
  {"TDBGridColumnEh", "OnHintShowPause", "TDBGridColumnEh"},
  {"TDBGridColumnEh", "OnOpenDropDownForm", "TDBGridColumnEh"},
  {"TColumnTitleEh", "Alignment", "TColumnTitleEh"},
  {"TColumnTitleEh", "Caption", "TColumnTitleEh"},
  {"TColumnTitleEh", "Color", "TColumnTitleEh"},
  {"TColumnTitleEh", "EndEllipsis", "TColumnTitleEh"},
  {"TColumnTitleEh", "Font", "TColumnTitleEh"},
  {"TColumnTitleEh", "Hint", "TColumnTitleEh"},
  {"TColumnTitleEh", "ImageIndex", "TColumnTitleEh"},
  {"TColumnTitleEh", "Orientation", "TColumnTitleEh"},
  {"TColumnTitleEh", "PopupMenu", "TColumnTitleEh"},
  {"TColumnTitleEh", "TitleButton", "TColumnTitleEh"},
  {"TColumnTitleEh", "ToolTips", "TColumnTitleEh"},
  {"TColumnTitleEh", "ShowImageAndText", "TColumnTitleEh"},
  {"TGridEmptyDataInfoEh", "Active", "TGridEmptyDataInfoEh"},
  {"TGridEmptyDataInfoEh", "Font", "TGridEmptyDataInfoEh"},
  {"TGridEmptyDataInfoEh", "ParentFont", "TGridEmptyDataInfoEh"},
  {"TGridEmptyDataInfoEh", "Text", "TGridEmptyDataInfoEh"},
  {"TSTColumnFilterEh", "DataField", "TSTColumnFilterEh"},
  {"TSTColumnFilterEh", "KeyField", "TSTColumnFilterEh"},
  {"TSTColumnFilterEh", "ListField", "TSTColumnFilterEh"},
  {"TSTColumnFilterEh", "ListSource", "TSTColumnFilterEh"},
  {"TSTColumnFilterEh", "Visible", "TSTColumnFilterEh"},
  {"TSTDBGridEhFilter", "Color", "TSTDBGridEhFilter"},
  {"TSTDBGridEhFilter", "FilterButtonDrawBackTime", "TSTDBGridEhFilter"},
  {"TSTDBGridEhFilter", "FilterButtonDrawBackTimeStored", "TSTDBGridEhFilter"},
  {"TSTDBGridEhFilter", "FilterButtonDrawTime", "TSTDBGridEhFilter"},
  {"TSTDBGridEhFilter", "Font", "TSTDBGridEhFilter"},
  {"TSTDBGridEhFilter", "ParentFont", "TSTDBGridEhFilter"},
  {"TSTDBGridEhFilter", "HorzLineColor", "TSTDBGridEhFilter"},
  {"TSTDBGridEhFilter", "InstantApply", "TSTDBGridEhFilter"},
  {"TSTDBGridEhFilter", "Local", "TSTDBGridEhFilter"},
  {"TSTDBGridEhFilter", "Location", "TSTDBGridEhFilter"},
  {"TSTDBGridEhFilter", "RowHeight", "TSTDBGridEhFilter"},
  {"TSTDBGridEhFilter", "RowLines", "TSTDBGridEhFilter"},
  {"TSTDBGridEhFilter", "VertLineColor", "TSTDBGridEhFilter"},
  {"TSTDBGridEhFilter", "Visible", "TSTDBGridEhFilter"},
  {"TDBGridSearchPanelEh", "CaseSensitive", "TDBGridSearchPanelEh"},
  {"TDBGridSearchPanelEh", "Enabled", "TDBGridSearchPanelEh"},
  {"TDBGridSearchPanelEh", "FilterEnabled", "TDBGridSearchPanelEh"},
  {"TDBGridSearchPanelEh", "FilterOnTyping", "TDBGridSearchPanelEh"},
  {"TDBGridSearchPanelEh", "Location", "TDBGridSearchPanelEh"},
  {"TDBGridSearchPanelEh", "OnCheckCellHitSearch", "TDBGridSearchPanelEh"},
  {"TDBGridSearchPanelEh", "OnGetHighlightStrings", "TDBGridSearchPanelEh"},
  {"TDBGridSearchPanelEh", "OptionsPopupMenuItems", "TDBGridSearchPanelEh"},
  {"TDBGridSearchPanelEh", "PersistentShowing", "TDBGridSearchPanelEh"},
  {"TDBGridSearchPanelEh", "SearchScope", "TDBGridSearchPanelEh"},
  {"TDBGridSearchPanelEh", "ShortCut", "TDBGridSearchPanelEh"},
  {"TDBGridSearchPanelEh", "CellBeginsWithMode", "TDBGridSearchPanelEh"},
  {"TDBGridSearchPanelEh", "WholeWords", "TDBGridSearchPanelEh"},
  {"TDBLookupGridColumnEh", "SpecCell", "TDBLookupGridColumnEh"},
  {"TGridColumnSpecCellEh", "Text", "TGridColumnSpecCellEh"},
  {"TGridColumnSpecCellEh", "Color", "TGridColumnSpecCellEh"},
  {"TGridColumnSpecCellEh", "Font", "TGridColumnSpecCellEh"},
  {"TDBLookupComboboxEh", "OnButtonClick", "TDBLookupComboboxEh"},
  {"TDBLookupComboboxEh", "OnButtonDown", "TDBLookupComboboxEh"},
  {"TCustomDBLookupComboboxEh", "Align", "TDBLookupComboboxEh"},
  {"TCustomDBLookupComboboxEh", "Alignment", "TDBLookupComboboxEh"},
  {"TCustomDBLookupComboboxEh", "AlwaysShowBorder", "TDBLookupComboboxEh"},
  {"TCustomDBLookupComboboxEh", "Anchors", "TDBLookupComboboxEh"},
  {"TCustomDBLookupComboboxEh", "Color", "TDBLookupComboboxEh"},
  {"TCustomDBLookupComboboxEh", "Constraints", "TDBLookupComboboxEh"},
  {"TCustomDBLookupComboboxEh", "ControlLabelLocation", "TDBLookupComboboxEh"},
  {"TCustomDBLookupComboboxEh", "Ctl3D", "TDBLookupComboboxEh"},
  {"TCustomDBLookupComboboxEh", "DragMode", "TDBLookupComboboxEh"},
  {"TCustomDBLookupComboboxEh", "EditButton", "TDBLookupComboboxEh"},
  {"TCustomDBLookupComboboxEh", "EditButtons", "TDBLookupComboboxEh"},
  {"TCustomDBLookupComboboxEh", "EmptyDataInfo", "TDBLookupComboboxEh"},
  {"TCustomDBLookupComboboxEh", "Flat", "TDBLookupComboboxEh"},
  {"TCustomDBLookupComboboxEh", "Font", "TDBLookupComboboxEh"},
  {"TCustomDBLookupComboboxEh", "Images", "TDBLookupComboboxEh"},
  {"TCustomDBLookupComboboxEh", "OnGetImageIndex", "TDBLookupComboboxEh"},
  {"TCustomDBLookupComboboxEh", "ParentColor", "TDBLookupComboboxEh"},
  {"TCustomDBLookupComboboxEh", "ParentCtl3D", "TDBLookupComboboxEh"},
  {"TCustomDBLookupComboboxEh", "ParentFont", "TDBLookupComboboxEh"},
  {"TCustomDBLookupComboboxEh", "ParentShowHint", "TDBLookupComboboxEh"},
  {"TCustomDBLookupComboboxEh", "PopupMenu", "TDBLookupComboboxEh"},
  {"TCustomDBLookupComboboxEh", "ReadOnly", "TDBLookupComboboxEh"},
  {"TCustomDBLookupComboboxEh", "ShowHint", "TDBLookupComboboxEh"},
  {"TCustomDBLookupComboboxEh", "TabOrder", "TDBLookupComboboxEh"},
  {"TCustomDBLookupComboboxEh", "TabStop", "TDBLookupComboboxEh"},
  {"TCustomDBLookupComboboxEh", "Tooltips", "TDBLookupComboboxEh"},
  {"TCustomDBLookupComboboxEh", "Touch", "TDBLookupComboboxEh"},
  {"TCustomDBLookupComboboxEh", "Visible", "TDBLookupComboboxEh"},
  {"TCustomDBLookupComboboxEh", "WordWrap", "TDBLookupComboboxEh"},
  {"TAutoIncrementEh", "InitValue", "TAutoIncrementEh"},
  {"TAutoIncrementEh", "Step", "TAutoIncrementEh"},
  {"TMemTableTreeListEh", "Active", "TMemTableTreeListEh"},
  {"TMemTableTreeListEh", "KeyFieldName", "TMemTableTreeListEh"},
  {"TMemTableTreeListEh", "RefParentFieldName", "TMemTableTreeListEh"},
  {"TMemTableTreeListEh", "DefaultNodeExpanded", "TMemTableTreeListEh"},
  {"TMemTableTreeListEh", "DefaultNodeHasChildren", "TMemTableTreeListEh"},
  {"TMemTableTreeListEh", "FullBuildCheck", "TMemTableTreeListEh"},
  {"TMemTableTreeListEh", "FilterNodeIfParentVisible", "TMemTableTreeListEh"},
  {"TCustomMemTableEh", "DetailFields", "TMemTableEh"},
  {"TCustomMemTableEh", "FetchAllOnOpen", "TMemTableEh"},
  {"TCustomMemTableEh", "MasterDetailSide", "TMemTableEh"},
  {"TCustomMemTableEh", "Params", "TMemTableEh"},
  {"TCustomMemTableEh", "ReadOnly", "TMemTableEh"},
  {"TCustomMemTableEh", "TreeList", "TMemTableEh"},
  {"TCustomMemTableEh", "IndexDefs", "TMemTableEh"},
  {"TCustomMemTableEh", "StoreDefs", "TMemTableEh"},
  {"TCustomMemTableEh", "SortOrder", "TMemTableEh"},
  {"TCustomMemTableEh", "Options", "TMemTableEh"},
  {"TMemTableEh", "Active", "TMemTableEh"},
  {"TMemTableEh", "AggregatesActive", "TMemTableEh"},
  {"TMemTableEh", "AutoCalcFields", "TMemTableEh"},
  {"TMemTableEh", "AutoIncrement", "TMemTableEh"},
  {"TMemTableEh", "CachedUpdates", "TMemTableEh"},
  {"TMemTableEh", "DetailFields", "TMemTableEh"},
  {"TMemTableEh", "ExternalMemData", "TMemTableEh"},
  {"TMemTableEh", "FieldDefs", "TMemTableEh"},
  {"TMemTableEh", "Filter", "TMemTableEh"},
  {"TMemTableEh", "Filtered", "TMemTableEh"},
  {"TMemTableEh", "FetchAllOnOpen", "TMemTableEh"},
  {"TMemTableEh", "IndexDefs", "TMemTableEh"},
  {"TMemTableEh", "MasterDetailSide", "TMemTableEh"},
  {"TMemTableEh", "MasterFields", "TMemTableEh"},
  {"TMemTableEh", "MasterSource", "TMemTableEh"},
  {"TMemTableEh", "Params", "TMemTableEh"},
  {"TMemTableEh", "DataDriver", "TMemTableEh"},
  {"TMemTableEh", "Options", "TMemTableEh"},
  {"TMemTableEh", "ReadOnly", "TMemTableEh"},
  {"TMemTableEh", "SortOrder", "TMemTableEh"},
  {"TMemTableEh", "StoreDefs", "TMemTableEh"},
  {"TMemTableEh", "TreeList", "TMemTableEh"},
  {"TMemTableEh", "BeforeOpen", "TMemTableEh"},
  {"TMemTableEh", "OnPostError", "TMemTableEh"},
  {"TMemTableEh", "OnCalcFields", "TMemTableEh"},
  {"TMemTableEh", "OnFilterRecord", "TMemTableEh"},
  {"TMemTableEh", "OnNewRecord", "TMemTableEh"},
  {"TMemTableEh", "OnGetFieldValue", "TMemTableEh"},
  {"TMemTableEh", "OnSetFieldValue", "TMemTableEh"},
  {"TMemTableEh", "OnRecordsViewTreeNodeExpanding", "TMemTableEh"},
  {"TMemTableEh", "OnRecordsViewTreeNodeExpanded", "TMemTableEh"},
  {"TDynaSQLParamsEh", "UpdateTable", "TDynaSQLParamsEh"},
  {"TDynaSQLParamsEh", "UpdateFields", "TDynaSQLParamsEh"},
  {"TDynaSQLParamsEh", "KeyFields", "TDynaSQLParamsEh"},
  {"TDynaSQLParamsEh", "SkipUnchangedFields", "TDynaSQLParamsEh"},
  {"TDynaSQLParamsEh", "Options", "TDynaSQLParamsEh"},
  {"TMacroVarsEh", "Macros", "TMacroVarsEh"},
  {"TMacroVarsEh", "SpecMacrosUsages", "TMacroVarsEh"},
  {"TMacroVarsEh", "SpecMacros", "TMacroVarsEh"},
  {"TSpecMacrosEh", "FilterMacroName", "TSpecMacrosEh"},
  {"TSpecMacrosEh", "SortOrderMacroName", "TSpecMacrosEh"},
  {"TPivotFieldDataTypeDefEh", "DataType", "TPivotFieldDataTypeDefEh"},
  {"TPivotFieldDataTypeDefEh", "Precision", "TPivotFieldDataTypeDefEh"},
  {"TPivotFieldDataTypeDefEh", "Size", "TPivotFieldDataTypeDefEh"},
  {"TPivotFieldEh", "DisplayFormat", "TPivotFieldEh"},
  {"TPivotFieldEh", "DisplayName", "TPivotFieldEh"},
  {"TPivotFieldEh", "DisplayWidth", "TPivotFieldEh"},
  {"TPivotFieldEh", "FieldName", "TPivotFieldEh"},
  {"TPivotFieldEh", "SliceLevel", "TPivotFieldEh"},
  {"TPivotFieldEh", "SourceFieldName", "TPivotFieldEh"},
  {"TPivotFieldEh", "SumFunction", "TPivotFieldEh"},
  {"TPivotFieldEh", "SumFunctionStored", "TPivotFieldEh"},
  {"TPivotFieldEh", "TypeDef", "TPivotFieldEh"},
  {"TPivotFieldEh", "OnFetchValue", "TPivotFieldEh"},
  {"TPivotDataSourceEh", "ColumnFields", "TPivotDataSourceEh"},
  {"TPivotDataSourceEh", "RowFields", "TPivotDataSourceEh"},
  {"TPivotDataSourceEh", "ValueFieldDefs", "TPivotDataSourceEh"},
  {"TPivotDataSourceEh", "DataSet", "TPivotDataSourceEh"},
  {"TPivotDataSourceEh", "PivotFields", "TPivotDataSourceEh"},
  {"TPivotDataSourceEh", "DefaultDateTimeSliceLevels", "TPivotDataSourceEh"},
  {"TPivotDataSourceEh", "OnLogTimeMetric", "TPivotDataSourceEh"},
  {"TPivotGridEh", "DataBuildingProgressDelay", "TPivotGridEh"},
  {"TPivotGridEh", "DefaultColWidth", "TPivotGridEh"},
  {"TPivotGridEh", "GridCellParams", "TPivotGridEh"},
  {"TPivotGridEh", "GridLineParams", "TPivotGridEh"},
  {"TPivotGridEh", "Options", "TPivotGridEh"},
  {"TPivotGridEh", "PivotDataSource", "TPivotGridEh"},
  {"TPivotGridEh", "RowHeight", "TPivotGridEh"},
  {"TPivotGridEh", "RowLines", "TPivotGridEh"},
  {"TPivotGridEh", "ShowDataBuildingProgress", "TPivotGridEh"},
  {"TPivotGridEh", "ShowHint", "TPivotGridEh"},
  {"TPivotGridEh", "ShowToolTips", "TPivotGridEh"},
  {"TPivotGridEh", "PrintService", "TPivotGridEh"},
  {"TPivotGridEh", "SelectionDrawParams", "TPivotGridEh"},
  {"TPivotGridEh", "ContraColCount", "TPivotGridEh"},
  {"TPivotGridEh", "HorzScrollBar", "TPivotGridEh"},
  {"TPivotGridEh", "VertScrollBar", "TPivotGridEh"},
  {"TPivotGridEh", "BorderStyle", "TPivotGridEh"},
  {"TPivotGridEh", "FixedColor", "TPivotGridEh"},
  {"TPivotGridEh", "Flat", "TPivotGridEh"},
  {"TPivotGridEh", "Align", "TPivotGridEh"},
  {"TPivotGridEh", "Anchors", "TPivotGridEh"},
  {"TPivotGridEh", "BiDiMode", "TPivotGridEh"},
  {"TPivotGridEh", "Color", "TPivotGridEh"},
  {"TPivotGridEh", "Constraints", "TPivotGridEh"},
  {"TPivotGridEh", "Ctl3D", "TPivotGridEh"},
  {"TPivotGridEh", "DragCursor", "TPivotGridEh"},
  {"TPivotGridEh", "DragKind", "TPivotGridEh"},
  {"TPivotGridEh", "DragMode", "TPivotGridEh"},
  {"TPivotGridEh", "Enabled", "TPivotGridEh"},
  {"TPivotGridEh", "Font", "TPivotGridEh"},
  {"TPivotGridEh", "ImeMode", "TPivotGridEh"},
  {"TPivotGridEh", "ImeName", "TPivotGridEh"},
  {"TPivotGridEh", "ParentBiDiMode", "TPivotGridEh"},
  {"TPivotGridEh", "ParentColor", "TPivotGridEh"},
  {"TPivotGridEh", "ParentCtl3D", "TPivotGridEh"},
  {"TPivotGridEh", "ParentFont", "TPivotGridEh"},
  {"TPivotGridEh", "ParentShowHint", "TPivotGridEh"},
  {"TPivotGridEh", "PopupMenu", "TPivotGridEh"},
  {"TPivotGridEh", "TabOrder", "TPivotGridEh"},
  {"TPivotGridEh", "TabStop", "TPivotGridEh"},
  {"TPivotGridEh", "Touch", "TPivotGridEh"},
  {"TPivotGridEh", "Visible", "TPivotGridEh"},
  {"TPivotGridLineParamsEh", "DarkColor", "TPivotGridLineParamsEh"},
  {"TPivotGridLineParamsEh", "BrightColor", "TPivotGridLineParamsEh"},
  {"TPivotGridPrintServiceEh", "Scale", "TPivotGridPrintServiceEh"},
  {"TPivotGridPrintServiceEh", "FitToPagesWide", "TPivotGridPrintServiceEh"},
  {"TPivotGridPrintServiceEh", "FitToPagesTall", "TPivotGridPrintServiceEh"},
  {"TPivotGridPrintServiceEh", "ScalingMode", "TPivotGridPrintServiceEh"},
  {"TPivotGridPrintServiceEh", "Orientation", "TPivotGridPrintServiceEh"},
  {"TPivotGridPrintServiceEh", "ColorSchema", "TPivotGridPrintServiceEh"},
  {"TPivotGridPrintServiceEh", "PageFooter", "TPivotGridPrintServiceEh"},
  {"TPivotGridPrintServiceEh", "PageHeader", "TPivotGridPrintServiceEh"},
  {"TPivotGridPrintServiceEh", "PageMargins", "TPivotGridPrintServiceEh"},
  {"TPivotGridPrintServiceEh", "TextBeforeContent", "TPivotGridPrintServiceEh"},
  {"TPivotGridPrintServiceEh", "TextAfterContent", "TPivotGridPrintServiceEh"},
  {"TPreviewBox", "Align", "TPreviewBox"},
  {"TPreviewBox", "TabOrder", "TPreviewBox"},
  {"TPreviewBox", "Visible", "TPreviewBox"},
  {"TPreviewBox", "OnOpenPreviewer", "TPreviewBox"},
  {"TPreviewBox", "OnPrinterPreviewChanged", "TPreviewBox"},
  {"TPreviewBox", "PageCount", "TPreviewBox"},
  {"TPreviewBox", "PageIndex", "TPreviewBox"},
  {"TPreviewBox", "Printer", "TPreviewBox"},
  {"TPreviewBox", "PrinterSetupOwner", "TPreviewBox"},
  {"TPreviewBox", "ViewMode", "TPreviewBox"},
  {"TPreviewBox", "OnPrinterSetupDialog", "TPreviewBox"},
  {"TPreviewBox", "OnPrinterSetupChanged", "TPreviewBox"},
  {"TBaseGridPrintServiceEh", "OnPrintDataBeforeGrid", "TBaseGridPrintServiceEh"},
  {"TBaseGridPrintServiceEh", "OnCalcLayoutDataBeforeGrid", "TBaseGridPrintServiceEh"},
  {"TBaseGridPrintServiceEh", "OnPrintDataAfterGrid", "TBaseGridPrintServiceEh"},
  {"TBaseGridPrintServiceEh", "OnCalcLayoutDataAfterGrid", "TBaseGridPrintServiceEh"},
  {"TCustomQRReport", "BackImageControl", "TCustomQRReport"},
  {"TCustomQRReport", "Description", "TCustomQRReport"},
  {"TCustomQRReport", "Functions", "TCustomQRReport"},
  {"TCustomQRReport", "PrinterSettings", "TCustomQRReport"},
  {"TCustomQRReport", "ShowingPreview", "TCustomQRReport"},
  {"TQRReportPrinterSettings", "PrintMetaFile", "TQRReportPrinterSettings"},
  {"TQRReportPrinterSettings", "Copies", "TQRReportPrinterSettings"},
  {"TQRReportPrinterSettings", "OutputBin", "TQRReportPrinterSettings"},
  {"TQRReportPrinterSettings", "Duplex", "TQRReportPrinterSettings"},
  {"TQRReportPrinterSettings", "FirstPage", "TQRReportPrinterSettings"},
  {"TQRReportPrinterSettings", "LastPage", "TQRReportPrinterSettings"},
  {"TQRReportPrinterSettings", "UseStandardprinter", "TQRReportPrinterSettings"},
  {"TQRReportPrinterSettings", "UseCustomBinCode", "TQRReportPrinterSettings"},
  {"TQRReportPrinterSettings", "CustomBinCode", "TQRReportPrinterSettings"},
  {"TQRReportPrinterSettings", "ExtendedDuplex", "TQRReportPrinterSettings"},
  {"TQRReportPrinterSettings", "UseCustomPaperCode", "TQRReportPrinterSettings"},
  {"TQRReportPrinterSettings", "CustomPaperCode", "TQRReportPrinterSettings"},
  {"TQRReportPrinterSettings", "MemoryLimit", "TQRReportPrinterSettings"},
  {"TQRReportPrinterSettings", "PrintQuality", "TQRReportPrinterSettings"},
  {"TQRReportPrinterSettings", "Collate", "TQRReportPrinterSettings"},
  {"TQRReportPrinterSettings", "ColorOption", "TQRReportPrinterSettings"},
  {"TQRReport", "AfterPrint", "TQRReport"},
  {"TQRReport", "ShowingPreview", "TQRReport"},
  {"TQRReport", "BackImageControl", "TQRReport"},
  {"TQRReport", "Bands", "TQRReport"},
  {"TQRReport", "DataSet", "TQRReport"},
  {"TQRReport", "Description", "TQRReport"},
  {"TQRReport", "Font", "TQRReport"},
  {"TQRReport", "Functions", "TQRReport"},
  {"TQRReport", "Options", "TQRReport"},
  {"TQRReport", "Page", "TQRReport"},
  {"TQRReport", "PrinterSettings", "TQRReport"},
  {"TQRReport", "PrintIfEmpty", "TQRReport"},
  {"TQRReport", "ReportTitle", "TQRReport"},
  {"TQRReport", "ShowProgress", "TQRReport"},
  {"TQRReport", "SnapToGrid", "TQRReport"},
  {"TQRReport", "Units", "TQRReport"},
  {"TQRReport", "Zoom", "TQRReport"},
  {"TQRReport", "PrevFormStyle", "TQRReport"},
  {"TQRReport", "PreviewWidth", "TQRReport"},
  {"TQRReport", "PrevShowThumbs", "TQRReport"},
  {"TQRReport", "PreviewDefaultSaveType", "TQRReport"},
  {"TQRReport", "BackgroundColor", "TQRReport"},
  {"TQRReport", "PagesInPreview", "TQRReport"},
  {"TQRReport", "PreviewLeft", "TQRReport"},
  {"TQRReport", "StartNewPageInComposite", "TQRReport"},
  {"TQRReport", "PreviewController", "TQRReport"},
  {"TQRBasePanel", "Frame", "TQRBasePanel"},
  {"TQRCustomBand", "PreCaluculateBandHeight", "TQRCustomBand"},
  {"TQRCustomBand", "Enabled", "TQRCustomBand"},
  {"TQRCustomBand", "LinkBand", "TQRCustomBand"},
  {"TQRCustomBand", "TransparentBand", "TQRCustomBand"},
  {"TQRCustomBand", "BandType", "TQRBand"},
  {"TQRCustomBand", "Size", "TQRCustomBand"},
  {"TQRCustomBand", "AfterPrint", "TQRCustomBand"},
  {"TQRCustomBand", "BeforePrint", "TQRCustomBand"},
  {"TQRCustomBand", "Color", "TQRCustomBand"},
  {"TQRCustomBand", "Font", "TQRCustomBand"},
  {"TQRCustomBand", "ParentFont", "TQRCustomBand"},
  {"TQRCustomBand", "HasChild", "TQRCustomBand"},
  {"TQRChildBand", "ParentBand", "TQRChildBand"},
  {"TQRChildBand", "PrintOrder", "TQRChildBand"},
  {"TQRReportBands", "HasTitle", "TQRReportBands"},
  {"TQRReportBands", "HasPageHeader", "TQRReportBands"},
  {"TQRReportBands", "HasColumnHeader", "TQRReportBands"},
  {"TQRReportBands", "HasDetail", "TQRReportBands"},
  {"TQRReportBands", "HasPageFooter", "TQRReportBands"},
  {"TQRReportBands", "HasSummary", "TQRReportBands"},
  {"TQRGroup", "Expression", "TQRGroup"},
  {"TQRGroup", "FooterBand", "TQRGroup"},
  {"TQRGroup", "Master", "TQRGroup"},
  {"TQRGroup", "ReprintOnNewPage", "TQRGroup"},
  {"TQRControllerBand", "Master", "TQRSubDetail"},
  {"TQRSubDetail", "Bands", "TQRSubDetail"},
  {"TQRSubDetail", "DataSet", "TQRSubDetail"},
  {"TQRSubDetail", "FooterBand", "TQRSubDetail"},
  {"TQRSubDetail", "HeaderBand", "TQRSubDetail"},
  {"TQRSubDetail", "PrintBefore", "TQRSubDetail"},
  {"TQRSubDetail", "PrintIfEmpty", "TQRSubDetail"},
  {"TQRSubDetail", "Master", "TQRSubDetail"},
  {"TQRPreviewController", "ShowMinimise", "TQRPreviewController"},
  {"TQRPreviewController", "ShowFindButton", "TQRPreviewController"},
  {"TQRPreviewController", "ShowFirstButton", "TQRPreviewController"},
  {"TQRPreviewController", "PrevInitLeft", "TQRPreviewController"},
  {"TQRPage", "BottomMargin", "TQRPage"},
  {"TQRPage", "Length", "TQRPage"},
  {"TQRPage", "TopMargin", "TQRPage"},
  {"TQRPage", "Width", "TQRPage"},
  {"TQRPage", "LeftMargin", "TQRPage"},
  {"TQRPage", "RightMargin", "TQRPage"},
  {"TQRPage", "ColumnSpace", "TQRPage"},
  {"TQRBandSize", "Height", "TQRBandSize"},
  {"TQRBandSize", "Width", "TQRBandSize"},
  {"TQRPrintableSize", "Height", "TQRPrintableSize"},
  {"TQRPrintableSize", "Left", "TQRPrintableSize"},
  {"TQRPrintableSize", "Top", "TQRPrintableSize"},
  {"TQRPrintableSize", "Width", "TQRPrintableSize"},
  {"TQRFrame", "Color", "TQRFrame"},
  {"TQRFrame", "DrawTop", "TQRFrame"},
  {"TQRFrame", "DrawBottom", "TQRFrame"},
  {"TQRFrame", "DrawLeft", "TQRFrame"},
  {"TQRFrame", "DrawRight", "TQRFrame"},
  {"TQRFrame", "Style", "TQRFrame"},
  {"TQRFrame", "Width", "TQRFrame"},
  {"TQRPrintable", "Frame", "TQRPrintable"},
  {"TQRPrintable", "Size", "TQRPrintable"},
  {"TQRPrintable", "XLColumn", "TQRPrintable"},
  {"TQRPrintable", "XLNumFormat", "TQRPrintable"},
  {"TQRPrintable", "ActiveInPreview", "TQRPrintable"},
  {"TQRPrintable", "Enabled", "TQRPrintable"},
  {"TQRCompositeReport", "OnAddReports", "TQRCompositeReport"},
  {"TQRCompositeReport", "OnFinished", "TQRCompositeReport"},
  {"TQRCompositeReport", "Options", "TQRCompositeReport"},
  {"TQRCompositeReport", "PrinterSettings", "TQRCompositeReport"},
  {"TQRCompositeReport", "ReportTitle", "TQRCompositeReport"},
  {"TQRCompositeReport", "PageCount", "TQRCompositeReport"},
  {"TQRCompositePrinterSettings", "Orientation", "TQRCompositePrinterSettings"},
  {"TQRCompositePrinterSettings", "PaperSize", "TQRCompositePrinterSettings"},
  {"TQRPReport", "LabelSettings", "TQRPReport"},
  {"TQRPReport", "PrepareAutomatically", "TQRPReport"},
  {"TLabelSettings", "FirstLabel", "TLabelSettings"},
  {"TLabelSettings", "LabelCount", "TLabelSettings"},
  {"TQRPrinterSettings", "PaperSize", "TQRCompositePrinterSettings"},
  {"TQRPrinterSettings", "Copies", "TQRReportPrinterSettings"},
  {"TQRPrinterSettings", "Duplex", "TQRReportPrinterSettings"},
  {"TQRPrinterSettings", "Orientation", "TQRCompositePrinterSettings"},
  {"TQRPrinterSettings", "OutputBin", "TQRReportPrinterSettings"},
  {"TQRPreview", "OnPageAvailable", "TQRPreview"},
  {"TQRPreview", "OnProgressUpdate", "TQRPreview"},
  {"TQRPreview", "PageNumber", "TQRPreview"},
  {"TQRPreview", "Zoom", "TQRPreview"},
  {"TQRPreview", "Outline", "TQRPreview"},
  {"TQRCustomLabel", "AutoSize", "TQRCustomLabel"},
  {"TQRCustomLabel", "AutoStretch", "TQRCustomLabel"},
  {"TQRCustomLabel", "WordWrap", "TQRCustomLabel"},
  {"TQRCustomLabel", "ParentFont", "TQRCustomLabel"},
  {"TQRCustomLabel", "Alignment", "TQRCustomLabel"},
  {"TQRCustomLabel", "AlignToBand", "TQRCustomLabel"},
  {"TQRCustomLabel", "BiDiMode", "TQRCustomLabel"},
  {"TQRCustomLabel", "Caption", "TQRLabel"},
  {"TQRCustomLabel", "Widecaption", "TQRLabel"},
  {"TQRCustomLabel", "Lines", "TQRMemo"},
  {"TQRCustomLabel", "DataSet", "TQRDBText"},
  {"TQRCustomLabel", "Color", "TQRCustomLabel"},
  {"TQRCustomLabel", "Font", "TQRCustomLabel"},
  {"TQRCustomLabel", "OnPrint", "TQRCustomLabel"},
  {"TQRCustomLabel", "Transparent", "TQRCustomLabel"},
  {"TQRCustomLabel", "WrapStyle", "TQRLabel"},
  {"TQRCustomLabel", "FullJustify", "TQRMemo"},
  {"TQRCustomLabel", "MaxBreakChars", "TQRMemo"},
  {"TQRCustomLabel", "VerticalAlignment", "TQRLabel"},
  {"TQRCustomLabel", "XLColumn", "TQRCustomLabel"},
  {"TQRExpr", "Alignment", "TQRExpr"},
  {"TQRExpr", "AlignToBand", "TQRExpr"},
  {"TQRExpr", "AutoSize", "TQRExpr"},
  {"TQRExpr", "AutoStretch", "TQRExpr"},
  {"TQRExpr", "BiDiMode", "TQRExpr"},
  {"TQRExpr", "ParentBiDiMode", "TQRExpr"},
  {"TQRExpr", "Font", "TQRExpr"},
  {"TQRExpr", "Color", "TQRExpr"},
  {"TQRExpr", "OnPrint", "TQRExpr"},
  {"TQRExpr", "ParentFont", "TQRExpr"},
  {"TQRExpr", "Transparent", "TQRExpr"},
  {"TQRExpr", "WordWrap", "TQRExpr"},
  {"TQRExpr", "ExportAs", "TQRExpr"},
  {"TQRExpr", "WrapStyle", "TQRExpr"},
  {"TQRExpr", "Master", "TQRExpr"},
  {"TQRExpr", "ResetAfterPrint", "TQRExpr"},
  {"TQRExpr", "Expression", "TQRExpr"},
  {"TQRExpr", "Mask", "TQRExpr"},
  {"TQRShape", "Brush", "TQRShape"},
  {"TQRShape", "Pen", "TQRShape"},
  {"TQRShape", "Shape", "TQRShape"},
  {"TQRShape", "RoundFactor", "TQRShape"},
  {"TQRShape", "VertAdjust", "TQRShape"},
  {"TQRShape", "Width", "TQRShape"},
  {"TQRShape", "Height", "TQRShape"},
  {"TQRImage", "AutoSize", "TQRImage"},
  {"TQRImage", "Center", "TQRImage"},
  {"TQRImage", "Picture", "TQRImage"},
  {"TQRImage", "Stretch", "TQRImage"},
  {"TQRImage", "Visible", "TQRImage"},
  {"TQRDBImage", "Center", "TQRDBImage"},
  {"TQRDBImage", "DataField", "TQRDBImage"},
  {"TQRDBImage", "DataSet", "TQRDBImage"},
  {"TQRDBImage", "Stretch", "TQRDBImage"},
  {"TQRHTMLImage", "ImageURL", "TQRHTMLImage"},
  {"TQRHTMLImage", "Visible", "TQRHTMLImage"},
  {"TQRHTMLImage", "Enabled", "TQRHTMLImage"},
  {"TQRFrameline", "Left", "TQRFrameline"},
  {"TQRCustomRichText", "Color", "TQRCustomRichText"},
  {"TQRCustomRichText", "Font", "TQRCustomRichText"},
  {"TQRCustomRichText", "AutoStretch", "TQRCustomRichText"},
  {"TQRCustomRichText", "HiresExport", "TQRCustomRichText"},
  {"TQRCustomRichText", "YIncrement", "TQRCustomRichText"},
  {"TQRCustomRichText", "XLColumn", "TQRCustomRichText"},
  {"TQRHRule", "VertAdjust", "TQRHRule"},
  {"TQRHRule", "Brush", "TQRHRule"},
  {"TQRHRule", "Pen", "TQRHRule"},
  {"TQRHRule", "Width", "TQRHRule"},
  {"TQRHRule", "Height", "TQRHRule"},
  {"TQRPDFShape", "VertAdjust", "TQRPDFShape"},
  {"TQRPDFShape", "Brush", "TQRPDFShape"},
  {"TQRPDFShape", "ShapeType", "TQRPDFShape"},
  {"TQRPDFShape", "Height", "TQRPDFShape"},
  {"TQRPDFShape", "Pen", "TQRPDFShape"},
  {"TQRPDFShape", "Width", "TQRPDFShape"},
  {"TQRGrImage", "ClipImage", "TQRGrImage"},
  {"TQRGrImage", "AutoSize", "TQRGrImage"},
  {"TQRGrImage", "Center", "TQRGrImage"},
  {"TQRGrImage", "Picture", "TQRGrImage"},
  {"TQRGrImage", "Stretch", "TQRGrImage"},
  {"TQRGrImage", "FitMode", "TQRGrImage"},
  {"TQRGrDBImage", "Center", "TQRGrDBImage"},
  {"TQRGrDBImage", "DataField", "TQRGrDBImage"},
  {"TQRGrDBImage", "DataSet", "TQRGrDBImage"},
  {"TQRGrDBImage", "Stretch", "TQRGrDBImage"},
  {"TQRGrDBImage", "ClipImage", "TQRGrDBImage"},
  {"TQRGrDBImage", "FitMode", "TQRGrDBImage"},
  {"TQRHTMLLabel", "Flashcolor", "TQRHTMLLabel"},
  {"TQRHTMLLabel", "LinkText", "TQRHTMLLabel"},
  {"TQRHTMLLabel", "LinkType", "TQRHTMLLabel"},
  {"TQRHTMLLabel", "Alignment", "TQRHTMLLabel"},
  {"TQRHTMLLabel", "AlignToBand", "TQRHTMLLabel"},
  {"TQRHTMLLabel", "AutoSize", "TQRHTMLLabel"},
  {"TQRHTMLLabel", "AutoStretch", "TQRHTMLLabel"},
  {"TQRHTMLLabel", "Caption", "TQRHTMLLabel"},
  {"TQRHTMLLabel", "Color", "TQRHTMLLabel"},
  {"TQRPGrid", "XLColumn", "TQRPGrid"},
  {"TQRPCheckBox", "GlyphChecked", "TQRPCheckBox"},
  {"TQRPCheckBox", "GlyphUnchecked", "TQRPCheckBox"},
  {"TQRPCheckBox", "CheckmarkType", "TQRPCheckBox"},
  {"TQRPCheckBox", "CheckmarkDistance", "TQRPCheckBox"},
  {"TQRPCheckBox", "Checked", "TQRPCheckBox"},
  {"TQRPCheckBox", "Brush", "TQRPCheckBox"},
  {"TQRPCheckBox", "Pen", "TQRPCheckBox"},
  {"TQRPCheckBox", "Height", "TQRPCheckBox"},
  {"TQRPCheckBox", "Width", "TQRPCheckBox"},
  {"TQRPCheckBox", "Transparent", "TQRPCheckBox"},
  {"TQRPCheckBox", "Ctl3D", "TQRPCheckBox"},
  {"TQRPCheckBox", "FixBottomPosition", "TQRPCheckBox"},
  {"TQRPCheckBox", "StretchHeightWithBand", "TQRPCheckBox"},
  {"TQRPChildBand", "BeforePrint", "TQRPChildBand"},
  {"TQRPChildBand", "PagePrints", "TQRPChildBand"},
  {"TQRPChildBand", "Expression", "TQRPChildBand"},
  {"TQRPChildBand", "NotOnFirstPage", "TQRPChildBand"},
  {"TQRPChildBand", "NotOnLastPage", "TQRPChildBand"},
  {"TQRXDocument", "ShowImagesInThumbs", "TQRXDocument"},
  {"TQRXDocument", "ShowSaveButton", "TQRXDocument"},
  {"TQRXDocument", "ShowLoadButton", "TQRXDocument"},
  {"TQRXDocument", "ShowPrintButtons", "TQRXDocument"},
  {"TQRXDocument", "ShowToolbar", "TQRXDocument"},
  {"TQRXDocument", "Showthumbs", "TQRXDocument"},
  {"TQRXDocument", "ShowSearch", "TQRXDocument"},
  {"TQRXDocument", "DocumentLoaded", "TQRXDocument"},
  {"TQRXDocument", "InitViewerWidth", "TQRXDocument"},
  {"TQRXDocument", "InitViewerHeight", "TQRXDocument"},
  {"TQRXDocument", "InitViewerTop", "TQRXDocument"},
  {"TQRXDocument", "InitViewerLeft", "TQRXDocument"},
  {"TQRXDocument", "InitViewerZoom", "TQRXDocument"},
  {"TQRXDocument", "InitViewerZoomState", "TQRXDocument"},
  {"TQRXDocument", "InitViewerState", "TQRXDocument"},
  {"TQRXDocument", "ShowProgress", "TQRXDocument"},
  {"TQRXDocument", "ZoomFactor", "TQRXDocument"},
  {"TQRXDocument", "DocumentFile", "TQRXDocument"},
  {"TQRXDocument", "ReportTitle", "TQRXDocument"},
  {"TQRXDocument", "CurrentPage", "TQRXDocument"},
  {"TQRXDocument", "Pagecount", "TQRXDocument"},
  {"TQRXDocument", "Pagewidth", "TQRXDocument"},
  {"TQRXDocument", "Pageheight", "TQRXDocument"},
  {"TQRXDocument", "OnClick", "TQRXDocument"},
  {"TQRXDocument", "OnBandClick", "TQRXDocument"},
  {"TQRXDocument", "OnMouseOver", "TQRXDocument"},
  {"TQRXDocument", "Orientation", "TQRXDocument"},
  {"TQRXDocument", "OnMouseOut", "TQRXDocument"},
  {"TQRXDocument", "OnPrintClicked", "TQRXDocument"},
  {"TQRXDocument", "OnPrintSetupClicked", "TQRXDocument"},
  {"TQRXDocument", "OnSaveClicked", "TQRXDocument"},
  {"TQRXDocument", "OnLoadClicked", "TQRXDocument"},
  {"TDBEditEh", "BevelEdges", "TDBEditEh"},
  {"TDBEditEh", "BevelInner", "TDBEditEh"},
  {"TDBEditEh", "BevelKind", "TDBEditEh"},
  {"TDBEditEh", "BevelOuter", "TDBEditEh"},
  {"TDBDateTimeEditEh", "BevelEdges", "TDBDateTimeEditEh"},
  {"TDBDateTimeEditEh", "BevelInner", "TDBDateTimeEditEh"},
  {"TDBDateTimeEditEh", "BevelKind", "TDBDateTimeEditEh"},
  {"TDBDateTimeEditEh", "BevelOuter", "TDBDateTimeEditEh"},
  {"TDBComboBoxEh", "BevelEdges", "TDBComboBoxEh"},
  {"TDBComboBoxEh", "BevelInner", "TDBComboBoxEh"},
  {"TDBComboBoxEh", "BevelKind", "TDBComboBoxEh"},
  {"TDBComboBoxEh", "BevelOuter", "TDBComboBoxEh"},
  {"TDBNumberEditEh", "BevelEdges", "TDBNumberEditEh"},
  {"TDBNumberEditEh", "BevelInner", "TDBNumberEditEh"},
  {"TDBNumberEditEh", "BevelKind", "TDBNumberEditEh"},
  {"TDBNumberEditEh", "BevelOuter", "TDBNumberEditEh"},
  {"TDBRichEditEh", "BevelEdges", "TDBRichEditEh"},
  {"TDBRichEditEh", "BevelInner", "TDBRichEditEh"},
  {"TDBRichEditEh", "BevelKind", "TDBRichEditEh"},
  {"TDBRichEditEh", "BevelOuter", "TDBRichEditEh"},
  {"TDBRichEditEh", "Alignment", "TDBRichEditEh"},
  {"TDBRichEditEh", "BorderStyle", "TDBRichEditEh"},
  {"TDBRichEditEh", "BorderWidth", "TDBRichEditEh"},
  {"TDBRichEditEh", "HideSelection", "TDBRichEditEh"},
  {"TDBRichEditEh", "HideScrollBars", "TDBRichEditEh"},
  {"TDBRichEditEh", "MaxLength", "TDBRichEditEh"},
  {"TDBRichEditEh", "PlainText", "TDBRichEditEh"},
  {"TDBRichEditEh", "ScrollBars", "TDBRichEditEh"},
  {"TDBRichEditEh", "WantReturns", "TDBRichEditEh"},
  {"TDBRichEditEh", "WantTabs", "TDBRichEditEh"},
  {"TDBRichEditEh", "WordWrap", "TDBRichEditEh"},
  {"TDBGridColumnEh", "OnEditButtonClick", "TDBGridColumnEh"},
  {"TDBGridColumnEh", "OnEditButtonDown", "TDBGridColumnEh"},
  {"TDBGridColumnEh", "OnDropDownBoxCheckButton", "TDBGridColumnEh"},
  {"TDBGridColumnEh", "OnDropDownBoxDrawColumnCell", "TDBGridColumnEh"},
  {"TDBGridColumnEh", "OnDropDownBoxGetCellParams", "TDBGridColumnEh"},
  {"TDBGridColumnEh", "OnDropDownBoxSortMarkingChanged", "TDBGridColumnEh"},
  {"TDBGridColumnEh", "OnDropDownBoxTitleBtnClick", "TDBGridColumnEh"},
  {"TGridScrollBarEh", "Visible", "THorzDBGridEhScrollBar"},
  {"TGridScrollBarEh", "Visible", "TVertDBGridEhScrollBar"},
  {"TGridLibLanguageConsts", "PrintPageSetupDialog_InsertDate_Hint", "TGridLibLanguageConsts"},
  {"TQRSubDetail", "HasHeader", "TQRSubDetailGroupBands"},
  {"TQRSubDetail", "HasFooter", "TQRSubDetailGroupBands"},
  {"TQRSubDetail", "OnNeedData", "TQRSubDetail"},
  {"TQRPreview", "OnHyperlink", "TQRPreview"},
  {"TDBGridEhSumList", "SumList", "TDBGridEh"},
  {"TDBGridEhPopupMenuParams", "PopupMenuParams", "TDBGridEh"},
  {"TDBGridEhIndicatorTitle", "IndicatorTitle", "TDBGridEh"},
  {"TDBGridEhPopupMenuParams", "ContraColCount", "TDBGridEh"},
  {"TPivotFieldsEh", "PivotFields", "TPivotDataSourceEh"},
  {"TPivotGridPrintServiceEh", "PrintService", "TPivotGridEh"},
  {"TMasterDetailSideEh", "MasterDetailSide", "TMemTableEh"},
  {"TQRPrinter", "PrinterSettings", "TQRReport"},
  {"TQRCustomRichText", "Alignment", "TQRCustomRichText"},
  {"TQRCustomRichText", "Transparent", "TQRCustomRichText"},
};

TEST(PublishedObjects, EveryPublishedNameIsRegistered)
{
  RegisterAll();
  QStringList Missing;
  for (const TPublishedName& N : EveryName) {
    TClass C = GetClass(QLatin1String(N.RegisteredOn));
    if (!C)
      Missing << QStringLiteral("%1.%2: class %3 not registered")
                   .arg(QLatin1String(N.Class), QLatin1String(N.Name), QLatin1String(N.RegisteredOn));
    else if (!GetPropInfo(C, QLatin1String(N.Name)))
      Missing << QStringLiteral("%1.%2: not registered on %3")
                   .arg(QLatin1String(N.Class), QLatin1String(N.Name), QLatin1String(N.RegisteredOn));
  }
  EXPECT_TRUE(Missing.isEmpty()) << Missing.join(QLatin1Char('\n')).toStdString();
}

// The walk below: every property a creatable component publishes, of every
// kind, set by a description to a value other than its own, holds after
// loading, is written and reads back.

// One step from a host to the object a property belongs to: a sub-object
// ("Font") or the first item of a collection ("Columns[0]").
struct TWalkStep {
  String Name;
  bool Item = false;
};
using TWalkPath = std::vector<TWalkStep>;

String PathText(const TWalkPath& Path, const String& Leaf)
{
  String S;
  for (const TWalkStep& Step : Path)
    S += Step.Name + (Step.Item ? QStringLiteral("[0].") : QStringLiteral("."));
  return S + Leaf;
}

// The lines of a host that set Lines ("Leaf = Value") at Path, items
// written whole.
String PathLines(const TWalkPath& Path, std::size_t From, const QStringList& Lines, const String& Indent)
{
  String Dotted;
  for (std::size_t I = From; I < Path.size(); ++I) {
    if (!Path[I].Item) {
      Dotted += Path[I].Name + QLatin1Char('.');
      continue;
    }
    return Indent + Dotted + Path[I].Name + QStringLiteral(" = <\n") + Indent + QStringLiteral("  item\n") +
           PathLines(Path, I + 1, Lines, Indent + QStringLiteral("    ")) + Indent + QStringLiteral("  end>\n");
  }
  String Text;
  for (const String& Line : Lines)
    Text += Indent + Dotted + Line + QLatin1Char('\n');
  return Text;
}

TObject* Follow(TObject* Obj, const TWalkPath& Path)
{
  for (const TWalkStep& S : Path) {
    if (!Obj)
      return nullptr;
    Obj = Step(Obj, S.Item ? S.Name + QStringLiteral("[0]") : S.Name);
  }
  return Obj;
}

// A property's value as the walk compares it.
String WalkValue(TObject* Obj, const TPropInfo* Info)
{
  switch (Info->Kind) {
  case TPropKind::Float: return QString::number(GetFloatProp(Obj, Info), 'g', 15);
  case TPropKind::String: return GetStrProp(Obj, Info);
  case TPropKind::Variant: return VarToStr(Info->GetVar(Obj));
  case TPropKind::Event: return dynamic_cast<TPersistent*>(Obj)->EventHandlerName(Info->Name);
  case TPropKind::Component: {
    auto* C = dynamic_cast<TComponent*>(GetObjectProp(Obj, Info));
    return C ? C->Name() : QStringLiteral("nil");
  }
  case TPropKind::Class: {
    auto* L = dynamic_cast<TStrings*>(GetObjectProp(Obj, Info));
    return L ? L->ToStringList().join(QLatin1Char('|')) : String();
  }
  default: return QString::number(GetOrdProp(Obj, Info));
  }
}

// A description's quoted text of S.
String Quoted(const String& S)
{
  return QLatin1Char('\'') + String(S).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

// What the walk sets: the value's text in a description, and the value as
// WalkValue gives it once set.
struct TWalkValue {
  String Text;
  String Want;
};

// What a kind of property is set to, given the property's own value on a
// host that sets nothing; an empty list: the kind has no other value.
struct TWalkContext {
  TObject* Owner;              // the object the property belongs to, as a bare host holds it
  const TPropInfo* Info;
  TComponent* Root;            // the bare description's root
};

using TWalkValues = std::vector<TWalkValue>;

const String Cyrillic = QStringLiteral("Проба «кавычек» и 'апострофа'");

TWalkValues OrdinalOther(const TWalkContext& C)
{
  const Int64 Own = GetOrdProp(C.Owner, C.Info);
  const Int64 Other = Own + 1 > (C.Info->Kind == TPropKind::Integer ? INT32_MAX : INT64_MAX - 1) ? Own - 1 : Own + 1;
  return {{QString::number(Other), QString::number(Other)}};
}

bool IsColour(const TPropInfo* Info)
{
  String Ident;
  return Info->IntToIdent && Info->IntToIdent(Int64(0x00FFFF), Ident) && Ident.startsWith(QLatin1String("cl"));
}

// A handler of the walk's root that fits the event: one that does nothing,
// under a name of its own, bound as the root's own handlers are.
String HandlerFor(const TPropInfo* Event)
{
  static QHash<const TPropInfo*, String> Names;
  if (const auto Found = Names.constFind(Event); Found != Names.constEnd())
    return *Found;
  const String Name = QStringLiteral("Handler%1").arg(Names.size() + 1);
  auto* Root = const_cast<TClassInfo*>(TPublishedRootEh::StaticClass());
  Root->OwnHandlers.push_back({Name, [Event](TObject*) { return Event->EmptyHandler(); }});
  Names.insert(Event, Name);
  return Name;
}

// The kinds of the walk, a row each.
struct TWalkKind {
  const char* Kind;
  bool (*Fits)(const TPropInfo*, TObject* Owner);
  TWalkValues (*Values)(const TWalkContext&);
};

const TWalkKind WalkKinds[] = {
  {"switch", [](const TPropInfo* P, TObject*) { return P->Kind == TPropKind::Boolean; },
   [](const TWalkContext& C) -> TWalkValues {
     const bool Own = GetOrdProp(C.Owner, C.Info) != 0;
     return {{Own ? QStringLiteral("False") : QStringLiteral("True"), Own ? QStringLiteral("0") : QStringLiteral("1")}};
   }},
  {"choice", [](const TPropInfo* P, TObject*) { return P->Kind == TPropKind::Enumeration; },
   [](const TWalkContext& C) -> TWalkValues {
     const TEnumInfo* E = C.Info->EnumType ? C.Info->EnumType() : nullptr;
     if (!E || E->Names.size() < 2)
       return {};
     const String Own = GetEnumProp(C.Owner, C.Info);
     const Integer Index = (E->Names.indexOf(Own) + 1) % E->Names.size();
     return {{E->Names[Index], QString::number(Index + E->MinValue)}};
   }},
  // A value beside the property's own (below it at the type's top).
  {"integer", [](const TPropInfo* P, TObject*) {
     return (P->Kind == TPropKind::Integer || P->Kind == TPropKind::Int64) && !P->IntToIdent;
   },
   OrdinalOther},
  // A colour without a name, and one of the named colours.
  {"colour", [](const TPropInfo* P, TObject*) { return IsColour(P); },
   [](const TWalkContext& C) -> TWalkValues {
     const Int64 Own = GetOrdProp(C.Owner, C.Info);
     TWalkValues V;
     if (Own != 0x336699)
       V.push_back({QStringLiteral("3368601"), QStringLiteral("3368601")});
     String Ident;
     const Int64 Named = Own == 0x0000FF ? 0x008000 : 0x0000FF;
     C.Info->IntToIdent(Named, Ident);
     V.push_back({Ident, QString::number(Named)});
     return V;
   }},
  {"identified integer", [](const TPropInfo* P, TObject*) {
     return (P->Kind == TPropKind::Integer || P->Kind == TPropKind::Int64) && P->IntToIdent && !IsColour(P);
   },
   OrdinalOther},
  // Cyrillic with quotes of both kinds; empty where the own value is not.
  {"string", [](const TPropInfo* P, TObject*) { return P->Kind == TPropKind::String; },
   [](const TWalkContext& C) -> TWalkValues {
     TWalkValues V{{Quoted(Cyrillic), Cyrillic}};
     if (!GetStrProp(C.Owner, C.Info).isEmpty())
       V.push_back({QStringLiteral("''"), String()});
     return V;
   }},
  {"character", [](const TPropInfo* P, TObject*) { return P->Kind == TPropKind::Char; },
   [](const TWalkContext& C) -> TWalkValues {
     const Int64 Other = GetOrdProp(C.Owner, C.Info) == 0x0416 ? 0x0414 : 0x0416;
     return {{QStringLiteral("#%1").arg(Other), QString::number(Other)}};
   }},
  {"float", [](const TPropInfo* P, TObject*) { return P->Kind == TPropKind::Float; },
   [](const TWalkContext& C) -> TWalkValues {
     const double Other = GetFloatProp(C.Owner, C.Info) + 1.25;
     return {{QString::number(Other, 'g', 15), QString::number(Other, 'g', 15)}};
   }},
  // The first element added or taken away.
  {"set", [](const TPropInfo* P, TObject*) { return P->Kind == TPropKind::Set; },
   [](const TWalkContext& C) -> TWalkValues {
     const TEnumInfo* E = C.Info->EnumType ? C.Info->EnumType() : nullptr;
     if (!E || E->Names.isEmpty())
       return {};
     const Int64 Other = GetOrdProp(C.Owner, C.Info) ^ 1;
     QStringList Names;
     for (int I = 0; I < 64; ++I)
       if (std::uint64_t(Other) & (std::uint64_t(1) << I))
         Names << GetEnumName(E, I);
     return {{QLatin1Char('[') + Names.join(QStringLiteral(", ")) + QLatin1Char(']'), QString::number(Other)}};
   }},
  {"variant", [](const TPropInfo* P, TObject*) { return P->Kind == TPropKind::Variant; },
   [](const TWalkContext&) -> TWalkValues {
     return {{Quoted(Cyrillic), Cyrillic}, {QStringLiteral("42"), QStringLiteral("42")}};
   }},
  // Lines with Cyrillic, quotes and an empty line.
  {"string list", [](const TPropInfo* P, TObject* Owner) {
     return P->Kind == TPropKind::Class && dynamic_cast<TStrings*>(P->GetObj(Owner));
   },
   [](const TWalkContext&) -> TWalkValues {
     return {{QStringLiteral("(\n      %1\n      ''\n      'two')").arg(Quoted(Cyrillic)),
              Cyrillic + QStringLiteral("||two")}};
   }},
  // Another component of the form that the property takes.
  {"reference", [](const TPropInfo* P, TObject*) { return P->Kind == TPropKind::Component; },
   [](const TWalkContext& C) -> TWalkValues {
     TObject* Own = GetObjectProp(C.Owner, C.Info);
     for (Integer I = 0; I < C.Root->ComponentCount(); ++I) {
       TComponent* Other = C.Root->Components(I);
       if (Other != Own && Other->Name() != QLatin1String("Host1") && C.Info->AcceptsObject(Other))
         return {{Other->Name(), Other->Name()}};
     }
     return {};
   }},
  // A handler of the root of the event's own type.
  {"event", [](const TPropInfo* P, TObject*) { return P->Kind == TPropKind::Event; },
   [](const TWalkContext& C) -> TWalkValues {
     const String Name = HandlerFor(C.Info);
     return {{Name, Name}};
   }},
};

// A case of the walk: a property at a path from the host, and its value.
struct TWalkCase {
  String Host;
  TWalkPath Path;
  const TPropInfo* Info;
  const char* Kind;
  TWalkValue Value;
};

// What the walk found: the cases done, and each it could not complete with
// what happened ("holds 3", "refused: ...", "read back 0").
struct TWalkOutcome {
  QStringList Lost;        // set and held, but not read back
  QStringList Unheld;      // loaded, holding another value; refused; no other value
  Integer Done = 0;
  QSet<String> Kinds;
};

const char* const WalkRoot = "object Root: TPublishedRootEh\n";
// The components the walk's references point to, beside the helpers.
const char* const WalkHelpers =
  "  object Source1: TDataSource\n  end\n"
  "  object Images1: TImageList\n  end\n"
  "  object MainMenu1: TMainMenu\n  end\n"
  "  object Driver1: TPublishingSQLDriverEh\n  end\n"
  "  object Preview1: TQRPreviewController\n  end\n"
  "  object Band1: TQRBand\n  end\n"
  "  object Child1: TQRChildBand\n  end\n";

String WalkDescription(const TWalkCase& Case)
{
  String Lines;
  if (Case.Info) {
    const String Name = Case.Info->Kind == TPropKind::Class ? Case.Info->Name + QStringLiteral(".Strings") : Case.Info->Name;
    Lines = PathLines(Case.Path, 0, {Name + QStringLiteral(" = ") + Case.Value.Text}, QStringLiteral("    "));
  }
  return QString::fromLatin1(WalkRoot) + QString::fromLatin1(Helpers) + QString::fromLatin1(WalkHelpers) +
         QStringLiteral("  object Host1: %1\n").arg(Case.Host) + Lines + QStringLiteral("  end\nend\n");
}

// Host made alone from a bare description into Bare: its component, or null
// for a component a description cannot hold alone or a sub-component that
// its owner names itself.
TObject* MadeAlone(const String& Host, TPublishedRootEh& Bare)
{
  const TWalkCase Plain{Host, {}, nullptr, "", {}};
  try {
    ReadComponentFromText(WalkDescription(Plain), &Bare);
  } catch (const Exception&) {
    return nullptr;
  }
  return Bare.FindComponent(QStringLiteral("Host1"));
}

// Collects the cases of every property of Owner (at Path from the host),
// entering sub-objects and one item of each collection.
void CollectCases(const TWalkContext& Base, TObject* Owner, const String& Host, const TWalkPath& Path,
                  std::vector<TWalkCase>& Cases, TWalkOutcome& Out, QSet<TObject*>& Seen)
{
  if (!Owner || Seen.contains(Owner) || Path.size() > 4)
    return;
  Seen.insert(Owner);
  for (const TPropInfo* Info : Owner->ClassType()->Properties()) {
    TObject* Sub = (Info->Kind == TPropKind::Class || Info->Kind == TPropKind::Collection ||
                    Info->Kind == TPropKind::Component)
                     ? Info->GetObj(Owner)
                     : nullptr;
    auto* SubComp = dynamic_cast<TComponent*>(Sub);
    const bool InPlace = Info->Kind == TPropKind::Class || Info->Kind == TPropKind::Collection ||
                         (SubComp && SubComp->ComponentStyle().Contains(csSubComponent));
    if (auto* Items = dynamic_cast<TCollection*>(Sub)) {
      TWalkPath Deeper = Path;
      Deeper.push_back({Info->Name, true});
      if (Items->Count() == 0)
        Items->Add();
      CollectCases(Base, Items->Items(0), Host, Deeper, Cases, Out, Seen);
      continue;
    }
    if (InPlace && !dynamic_cast<TStrings*>(Sub)) {
      TWalkPath Deeper = Path;
      Deeper.push_back({Info->Name, false});
      CollectCases(Base, Sub, Host, Deeper, Cases, Out, Seen);
      continue;
    }
    if (!Info->Writable() && !dynamic_cast<TStrings*>(Sub))
      continue;   // read only: nothing a description sets
    if (dynamic_cast<TComponent*>(Owner) && Info->Name == QLatin1String("Name"))
      continue;   // a component's name: the walk finds the host by it
    for (const TWalkKind& K : WalkKinds) {
      if (!K.Fits(Info, Owner))
        continue;
      TWalkContext C = Base;
      C.Owner = Owner;
      C.Info = Info;
      const TWalkValues Values = K.Values(C);
      if (Values.empty())
        Out.Unheld << Host + QLatin1Char('.') + PathText(Path, Info->Name) +
                        QStringLiteral(" (%1): no other value").arg(QLatin1String(K.Kind));
      for (const TWalkValue& V : Values)
        Cases.push_back({Host, Path, Info, K.Kind, V});
      break;
    }
  }
}

void RunCase(const TWalkCase& Case, TWalkOutcome& Out)
{
  const String Where = Case.Host + QLatin1Char('.') + PathText(Case.Path, Case.Info->Name) +
                       QStringLiteral(" (%1) = %2").arg(QLatin1String(Case.Kind), Case.Value.Text);
  const String Text = WalkDescription(Case);
  TPublishedRootEh First(nullptr);
  try {
    ReadComponentFromText(Text, &First);
  } catch (const Exception& E) {
    Out.Unheld << Where + QStringLiteral(": refused: ") + E.Message();
    return;
  }
  TObject* Loaded = Follow(First.FindComponent(QStringLiteral("Host1")), Case.Path);
  const String Held = Loaded ? WalkValue(Loaded, Case.Info) : QStringLiteral("<no object>");
  if (Held != Case.Value.Want) {
    Out.Unheld << Where + QStringLiteral(": holds ") + Held;
    return;
  }
  if (!Case.Info->Stored(Loaded))
    return;   // kept by a property that is stored in its place
  const String Back = WriteComponentToText(&First);
  TPublishedRootEh Second(nullptr);
  try {
    ReadComponentFromText(Back, &Second);
  } catch (const Exception& E) {
    Out.Lost << Where + QStringLiteral(": written back, not read: ") + E.Message();
    return;
  }
  TObject* Read = Follow(Second.FindComponent(QStringLiteral("Host1")), Case.Path);
  const String Again = Read ? WalkValue(Read, Case.Info) : QStringLiteral("<no object>");
  if (Again != Case.Value.Want)
    Out.Lost << Where + QStringLiteral(": read back ") + Again;
  ++Out.Done;
  Out.Kinds.insert(QLatin1String(Case.Kind));
}

// What the walk cannot set or read back, and why: every line of its
// outcome matches one of these patterns ("Host.Path (kind) = value: what
// happened"), and every pattern matches a line.
struct TWalkException {
  const char* Pattern;   // a regular expression, anchored at the start
  const char* Reason;
};

const TWalkException WalkExceptions[] = {
  {R"(\w+\.TabOrder \(integer\) = (\d+): holds \d+)",
   "the place among the form's controls: the host stands last, and one beyond is the last place"},
  {R"(\w+\.(\w+\.|\w+\[0\]\.)*\w*Font\.Name \(string\) = '': holds \w+)",
   "a font always has a face: an empty name keeps the one it has"},
  {R"(T\w+\.(ControlLabel\.)?Caption \(string\) = '': holds Host1)",
   "an editor's label without a caption of its own shows the editor's name"},
  {R"((TCustomDBGridEh|TDBGridEh|TPivotGridEh)\.(ColCount|RowCount|FixedColCount|FixedRowCount|DefaultRowHeight|ContraColCount) \(integer\) = \d+: holds \d+)",
   "the grid lays out its cells from its columns, titles and data"},
  {R"((TCustomDBGridEh|TDBGridEh)\.DataGrouping\.GroupLevels\[0\]\.ColumnName \(string\) = .*: holds $)",
   "a group level names a column of the grid: the bare grid has none"},
  {R"(TQRGroup\.Master \(reference\) = Menu1: holds nil)", "a group's master is a report or a sub-detail band"},
  {R"(TQRPreview\.Outline \(reference\) = Menu1: holds nil)", "the outline takes any component and keeps none"},
  {R"(TDBDateTimeEditEh\.EditMask \(string\) = '': read back .+)",
   "the date editor does not publish EditMask (its mask is made from Kind and EditFormat); the masked edit box "
   "it is made from does: an empty mask reads back as the made one"},
  {R"(TCustomDropDownFormEh\.Visible \(switch\) = True: holds 0)", "a drop-down form shows when it drops down"},
  {R"((TDBDateTimeEditEh|TDBNumberEditEh)\.Value \(variant\) = .*: (holds|refused: .*Could not convert).*)",
   "the editor's value takes the editor's own type: a number is a date, a text is refused"},
  {R"(TMemTableEh\.Active \(switch\) = True: refused: Host1: MemTable doesn't have data\.)",
   "a table without data cannot be opened"},
  {R"(TPivotGridPrintServiceEh\.Page(Header|Footer)\.(Left|Center|Right)Text \(string\) = [^\n]*: holds \{\\rtf1[\s\S]*)",
   "a page's header and footer texts are kept as rich text: a plain text is made rich"},
  {R"((TPreviewBox\.PageIndex|TQRPreview\.PageNumber) \(integer\) = 2: holds 1)",
   "a page of the pages shown: there are none without a report"},
  {R"((TQR\w+|TCustomQRReport)\.(Width|Height) \(integer\) = \d+: holds \d+)",
   "a report's, band's or control's size is its stored length (Size.Values, Page): the pixels follow it"},
  {R"((TQR\w+|TCustomQRReport)\.Page\.(Width|Length) \(float\) = [\d.]+: holds \d+)",
   "the paper size gives the page's length and width; they are set with PaperSize = Custom"},
  {R"(TQR\w+\.HasChild \(switch\) = True: holds 0)", "a child band is made in a report; a band alone has none"},
  {R"(TQRSubDetail\.Bands\.Has(Header|Footer) \(switch\) = True: holds 0)",
   "a sub-detail's header and footer bands are made in a report"},
  {R"(TQRPGrid\.(ColumnSizes|RowSizes) \(string list\) = [\s\S]*: holds 20\|20\|20)",
   "one size a column or row of the grid, which has three"},
  {R"(TQR\w+\.Font\.Height \(integer\) = -10: read back -11)",
   "a text control keeps its point size (FontSize): a height between two point sizes reads back at the size"},
  {R"((TCustomGridEh)\.(ParentColor|TabStop) \(switch\) = \w+: read back \d)",
   "the base grid alone: made with a colour of its own and in the tab order, which the grids made from it "
   "register as theirs"},
  {R"(T\w+\.ControlLabel\.(Width|Height) \(integer\) = \d+: holds \d+)",
   "an editor's label takes its place and sizes itself to its caption once its editor has loaded"},
  {R"(T\w+\.(\w+\.|\w+\[0\]\.)*ExportAs \(choice\): no other value)", "a choice of one value"},
  {R"(T\w+\.(\w+\.|\w+\[0\]\.)*DropDownFormParams\.DropDownForm \(reference\): no other value)",
   "names a form of its own, not a component of the form"},
};

TEST(PublishedObjects, EveryPropertyOfAComponentRoundTrips)
{
  RegisterAll();
  TWalkOutcome Out;
  QSet<String> Hosts;
  for (const TPublishedName& N : EveryName) {
    const String Host = QLatin1String(N.RegisteredOn);
    TClass C = GetClass(Host);
    if (!C || !C->CreateComponent || Hosts.contains(Host))
      continue;
    Hosts.insert(Host);
    TPublishedRootEh Bare(nullptr);
    TObject* Owner = MadeAlone(Host, Bare);
    if (!Owner)
      continue;
    TPublishedRootEh BareBack(nullptr);
    ReadComponentFromText(WriteComponentToText(&Bare), &BareBack);
    if (!BareBack.FindComponent(QStringLiteral("Host1")))
      continue;   // a part of another control (an editor's label), written by it
    std::vector<TWalkCase> Cases;
    QSet<TObject*> Seen;
    CollectCases({nullptr, nullptr, &Bare}, Owner, Host, {}, Cases, Out, Seen);
    for (const TWalkCase& Case : Cases)
      RunCase(Case, Out);
  }

  // Every kind of the table was set somewhere and read back.
  for (const TWalkKind& K : WalkKinds)
    EXPECT_TRUE(Out.Kinds.contains(QLatin1String(K.Kind))) << K.Kind;

  std::vector<QRegularExpression> Patterns;
  for (const TWalkException& E : WalkExceptions)
    Patterns.emplace_back(QStringLiteral("^(?:%1)").arg(QString::fromUtf8(E.Pattern)));
  std::vector<bool> Used(Patterns.size(), false);
  QStringList Unexplained;
  for (const String& Line : Out.Unheld + Out.Lost) {
    bool Explained = false;
    for (std::size_t I = 0; I < Patterns.size(); ++I)
      if (Patterns[I].match(Line).hasMatch()) {
        Used[I] = true;
        Explained = true;
      }
    if (!Explained)
      Unexplained << Line;
  }
  EXPECT_TRUE(Unexplained.isEmpty()) << Unexplained.join(QLatin1Char('\n')).toStdString();
  for (std::size_t I = 0; I < Patterns.size(); ++I)
    EXPECT_TRUE(Used[I]) << "no case of the walk meets " << WalkExceptions[I].Pattern;
  EXPECT_GT(Out.Done, 0);
  RecordProperty("RoundTrips", Out.Done);
}

// Settings whose value depends on another one: a font under its parent's,
// an edit button's visibility under its action's, a column's font under the
// grid's, the lines below the rows under the options. What the first reading
// holds is written and read back, in whichever order the description gives
// them, and the second writing is the first.

// The object at Path ("Host1.Columns[0].Font") from the root.
TObject* ObjectAt(TComponent* Root, const QStringList& Path)
{
  TObject* Obj = Root->FindComponent(Path.value(0));
  for (qsizetype I = 1; Obj && I < Path.size(); ++I)
    Obj = Step(Obj, Path[I]);
  return Obj;
}

// The value of Info on Obj as a description spells it; empty for a kind
// not spelled on one line (a list, a reference, an event).
String Spelled(TObject* Obj, const TPropInfo* Info)
{
  String Ident;
  switch (Info->Kind) {
  case TPropKind::Set: return GetSetProp(Obj, Info, true).remove(QLatin1Char(' '));
  case TPropKind::Enumeration: return GetEnumProp(Obj, Info);
  case TPropKind::Boolean: return GetOrdProp(Obj, Info) ? QStringLiteral("True") : QStringLiteral("False");
  case TPropKind::String: return Quoted(GetStrProp(Obj, Info));
  case TPropKind::Char: return QStringLiteral("#%1").arg(GetOrdProp(Obj, Info));
  case TPropKind::Float: return QString::number(GetFloatProp(Obj, Info), 'g', 15);
  case TPropKind::Integer:
  case TPropKind::Int64:
    if (Info->IntToIdent && Info->IntToIdent(GetOrdProp(Obj, Info), Ident))
      return Ident;
    return QString::number(GetOrdProp(Obj, Info));
  default: return String();
  }
}

// The value at Path ("Host1.Font.Style") as a description spells it.
String SpelledAt(TComponent* Root, const String& Path)
{
  QStringList Parts = Path.split(QLatin1Char('.'));
  const String Leaf = Parts.takeLast();
  TObject* Obj = ObjectAt(Root, Parts);
  const TPropInfo* Info = Obj ? GetPropInfo(Obj, Leaf) : nullptr;
  if (!Info)
    return QStringLiteral("<none>");
  const String S = Spelled(Obj, Info);
  return S.isEmpty() ? WalkValue(Obj, Info) : S;
}

struct TDependentCase {
  String What;
  String Body;                                  // the root's components
  std::vector<std::pair<String, String>> Holds;  // path and the value it holds after each reading
  QStringList StoredAt;                         // objects stored in both writings ("Host1.Columns[0].Font")
};

std::vector<TDependentCase> DependentCases()
{
  std::vector<TDependentCase> Cases;
  // A control's own font the same as a plain one, under a parent's of
  // another style, colour, charset, size or face.
  struct FontKind { const char* Prop; const char* Parent; const char* Own; };
  const FontKind Kinds[] = {{"Style", "[fsBold]", "[]"},
                            {"Color", "clRed", "clWindowText"},
                            {"Charset", "RUSSIAN_CHARSET", "DEFAULT_CHARSET"},
                            {"Height", "-16", "-11"},
                            {"Name", "'Arial'", "'Tahoma'"}};
  for (const char* Host : {"TEdit", "TDBEditEh", "TDBGridEh", "TDBCheckBoxEh"})
    for (const FontKind& K : Kinds) {
      const String Body = QStringLiteral("  object Panel1: TPanel\n    Font.%1 = %2\n    ParentFont = False\n"
                                         "    object Host1: %3\n      Font.%1 = %4\n      ParentFont = False\n"
                                         "    end\n  end\n")
                            .arg(QLatin1String(K.Prop), QLatin1String(K.Parent), QLatin1String(Host),
                                 QLatin1String(K.Own));
      Cases.push_back({QStringLiteral("%1 font %2 under a parent's").arg(QLatin1String(Host), QLatin1String(K.Prop)),
                       Body,
                       {{QStringLiteral("Host1.Font.") + QLatin1String(K.Prop), QLatin1String(K.Own)},
                        {QStringLiteral("Panel1.Font.") + QLatin1String(K.Prop), QLatin1String(K.Parent)}},
                       {QStringLiteral("Host1.Font")}});
    }
  // An edit button, alone or in the list, with an action shown or hidden,
  // itself shown or hidden.
  for (const char* Host : {"TDBEditEh", "TDBComboBoxEh", "TDBDateTimeEditEh", "TDBNumberEditEh"})
    for (const char* ActionVisible : {"True", "False"})
      for (const char* ButtonVisible : {"True", "False"}) {
        const String Action = QStringLiteral("  object Action1: TAction\n    Visible = %1\n  end\n")
                                .arg(QLatin1String(ActionVisible));
        const bool Both = std::strcmp(ActionVisible, "True") == 0 && std::strcmp(ButtonVisible, "True") == 0;
        const String Want = Both ? QStringLiteral("True") : QString();
        Cases.push_back({QStringLiteral("%1 EditButton.Visible = %2, action's %3")
                           .arg(QLatin1String(Host), QLatin1String(ButtonVisible), QLatin1String(ActionVisible)),
                         Action + QStringLiteral("  object Host1: %1\n    EditButton.Action = Action1\n"
                                                 "    EditButton.Visible = %2\n  end\n")
                                    .arg(QLatin1String(Host), QLatin1String(ButtonVisible)),
                         {{QStringLiteral("Host1.EditButton.Visible"), Want}},
                         {}});
        Cases.push_back({QStringLiteral("%1 EditButtons[0].Visible = %2, action's %3")
                           .arg(QLatin1String(Host), QLatin1String(ButtonVisible), QLatin1String(ActionVisible)),
                         Action + QStringLiteral("  object Host1: %1\n    EditButtons = <\n      item\n"
                                                 "        Action = Action1\n        Visible = %2\n      end>\n  end\n")
                                    .arg(QLatin1String(Host), QLatin1String(ButtonVisible)),
                         {{QStringLiteral("Host1.EditButtons[0].Visible"), Want}},
                         {}});
      }
  // A column's, its title's and its footer's font equal to the grid's,
  // given before the grid's and after it.
  for (const char* Part : {"Font", "Title.Font", "Footer.Font"}) {
    const String Column = QStringLiteral("    Columns = <\n      item\n        FieldName = 'name'\n"
                                         "        %1.Name = 'Arial'\n      end>\n")
                            .arg(QLatin1String(Part));
    const String Grid = QStringLiteral("    Font.Name = 'Arial'\n");
    const String Own = QStringLiteral("Host1.Columns[0].") + QLatin1String(Part);
    for (bool ColumnFirst : {false, true})
      Cases.push_back({QStringLiteral("column %1 equal to the grid's, given %2")
                         .arg(QLatin1String(Part), ColumnFirst ? QStringLiteral("first") : QStringLiteral("last")),
                       QStringLiteral("  object Host1: TDBGridEh\n") + (ColumnFirst ? Column + Grid : Grid + Column) +
                         QStringLiteral("  end\n"),
                       {{Own + QStringLiteral(".Name"), QStringLiteral("'Arial'")}},
                       {Own}});
  }
  // The lines below the rows: a style the options do not imply, given
  // before the options and after them.
  for (const char* Style : {"dessNonEh", "dessSolidEh"})
    for (bool StyleFirst : {false, true}) {
      const String Options = QStringLiteral("    OptionsEh = [dghExtendVertLines]\n");
      const String Lines = QStringLiteral("    GridLineParams.VertEmptySpaceStyle = %1\n").arg(QLatin1String(Style));
      Cases.push_back({QStringLiteral("VertEmptySpaceStyle = %1 given %2 the options")
                         .arg(QLatin1String(Style), StyleFirst ? QStringLiteral("before") : QStringLiteral("after")),
                       QStringLiteral("  object Host1: TDBGridEh\n") + (StyleFirst ? Lines + Options : Options + Lines) +
                         QStringLiteral("  end\n"),
                       {{QStringLiteral("Host1.GridLineParams.VertEmptySpaceStyle"), QLatin1String(Style)}},
                       {}});
    }
  return Cases;
}

TEST(PublishedObjects, SettingsThatDependOnAnotherRoundTrip)
{
  RegisterAll();
  for (const TDependentCase& Case : DependentCases()) {
    SCOPED_TRACE(Case.What.toStdString());
    const String Text = QStringLiteral("object Root: TPublishedRootEh\n") + Case.Body + QStringLiteral("end\n");
    TPublishedRootEh First(nullptr);
    ASSERT_NO_THROW(ReadComponentFromText(Text, &First)) << Text.toStdString();
    const String Back = WriteComponentToText(&First);
    TPublishedRootEh Second(nullptr);
    ASSERT_NO_THROW(ReadComponentFromText(Back, &Second)) << Back.toStdString();
    for (const auto& [Path, Want] : Case.Holds) {
      const String Held = SpelledAt(&First, Path);
      if (!Want.isEmpty()) {
        EXPECT_EQ(Held.toStdString(), Want.toStdString()) << Path.toStdString() << "\n" << Text.toStdString();
      }
      EXPECT_EQ(SpelledAt(&Second, Path).toStdString(), Held.toStdString())
        << Path.toStdString() << "\n" << Back.toStdString();
    }
    for (const String& Path : Case.StoredAt) {
      QStringList Parts = Path.split(QLatin1Char('.'));
      const String Leaf = Parts.takeLast();
      for (TPublishedRootEh* Root : {&First, &Second}) {
        TObject* Obj = ObjectAt(Root, Parts);
        const TPropInfo* Info = Obj ? GetPropInfo(Obj, Leaf) : nullptr;
        ASSERT_NE(Info, nullptr) << Path.toStdString();
        EXPECT_TRUE(Info->Stored(Obj)) << Path.toStdString() << (Root == &First ? " first" : " second");
      }
    }
    EXPECT_EQ(WriteComponentToText(&Second).toStdString(), Back.toStdString());
  }
}

// The census of settings another object can mask. Enumerated from the
// registry: every class registered by name that a description can make
// alone; for each, every property the walk above collects for it (sub-
// objects and a collection's first item included), set as follows, the
// description written and read back. The host then holds what the first
// reading held (where the case says what that is, it holds that too), and a
// second writing is the first.
//  - Under a parent: for each ParentX the host publishes, with X published
//    by the host and by a panel, every property at or under X (each of a
//    font's) is given on the panel another value and on the host the value
//    a bare host holds, ParentX False on both.
//  - Under an action: for each object of the host publishing Action, every
//    property it shares by name with an action, the object's own value
//    against another on the action and the other way round, the action
//    linked before the value and after it.
//  - Under the options: every property whose being stored the instance
//    decides (a predicate or a value it is made with), given the bare
//    host's value and another, with each set property Options... of the
//    host all set and none set, given before the property and after it.
struct TMaskCase {
  String What;
  String Body;                 // the root's components
  TWalkPath Path;              // from Host1 to the object of Info
  const TPropInfo* Info;
  String Want;                 // held after the first reading; empty: whatever it holds
};

String MaskHost(const String& Host, const String& Lines, const String& Indent)
{
  return Indent + QStringLiteral("object Host1: %1\n").arg(Host) + Lines + Indent + QStringLiteral("end\n");
}

// The cases of one host, given the cases of the walk and its bare instance.
void CollectMaskCases(const String& Host, TObject* Bare, const std::vector<TWalkCase>& Walk,
                      std::vector<TMaskCase>& Cases)
{
  const TClass Panel = TPanel::StaticClass();
  const TClass Action = TAction::StaticClass();
  QStringList Options;
  for (const TPropInfo* P : Bare->ClassType()->Properties())
    if (P->Kind == TPropKind::Set && P->Name.startsWith(QLatin1String("Options")) && P->Writable() && P->EnumType &&
        P->EnumType())
      Options << P->Name + QStringLiteral(" = [") + P->EnumType()->Names.join(QStringLiteral(", ")) + QLatin1Char(']')
              << P->Name + QStringLiteral(" = []");
  QSet<String> Done;
  for (const TWalkCase& W : Walk) {
    TObject* Owner = Follow(Bare, W.Path);
    const String Own = Owner ? Spelled(Owner, W.Info) : String();
    if (Own.isEmpty() || Own == W.Value.Text)
      continue;
    const String Leaf = W.Info->Name;
    const String Where = Host + QLatin1Char('.') + PathText(W.Path, Leaf);
    // Under a parent.
    const String X = W.Path.empty() ? Leaf : W.Path[0].Name;
    const String ParentX = QStringLiteral("Parent") + X;
    if ((W.Path.empty() || !W.Path[0].Item) && GetPropInfo(Bare->ClassType(), ParentX) &&
        GetPropInfo(Panel, X) && GetPropInfo(Panel, ParentX)) {
      const String Off = ParentX + QStringLiteral(" = False\n");
      Cases.push_back({Where + QStringLiteral(" = %1 under a parent's %2").arg(Own, W.Value.Text),
                       QStringLiteral("  object Parent1: TPanel\n") +
                         PathLines(W.Path, 0, {Leaf + QStringLiteral(" = ") + W.Value.Text}, QStringLiteral("    ")) +
                         QStringLiteral("    ") + Off +
                         MaskHost(Host,
                                  PathLines(W.Path, 0, {Leaf + QStringLiteral(" = ") + Own}, QStringLiteral("      ")) +
                                    QStringLiteral("      ") + Off,
                                  QStringLiteral("    ")) +
                         QStringLiteral("  end\n"),
                       W.Path, W.Info, Own});
    }
    // Under an action: the object's own value against another, and the
    // other way round, once each (the walk may give a property two values).
    TObject* ActionOwner = Follow(Bare, W.Path);
    const TPropInfo* Linked = ActionOwner ? GetPropInfo(ActionOwner, QStringLiteral("Action")) : nullptr;
    const TPropInfo* OnAction = GetPropInfo(Action, Leaf);
    if (Linked && Linked->Kind == TPropKind::Component && OnAction && OnAction->Writable() &&
        OnAction->Kind == W.Info->Kind && Leaf != QLatin1String("Name") && !Done.contains(Where)) {
      Done.insert(Where);
      TAction Plain(nullptr);
      const String ActionOwn = Spelled(&Plain, OnAction);
      for (const auto& [Mine, Its] : {std::pair{Own, W.Value.Text}, std::pair{W.Value.Text, ActionOwn}})
        for (bool LinkFirst : {true, false}) {
          const String Link = QStringLiteral("Action = Action2");
          const String Value = Leaf + QStringLiteral(" = ") + Mine;
          Cases.push_back({Where + QStringLiteral(" = %1, the action's %2, linked %3")
                             .arg(Mine, Its, LinkFirst ? QStringLiteral("first") : QStringLiteral("last")),
                           QStringLiteral("  object Action2: TAction\n    %1 = %2\n  end\n").arg(Leaf, Its) +
                             MaskHost(Host,
                                      PathLines(W.Path, 0, LinkFirst ? QStringList{Link, Value} : QStringList{Value, Link},
                                                QStringLiteral("    ")),
                                      QStringLiteral("  ")),
                           W.Path, W.Info, String()});
        }
    }
    // Under the options.
    if (W.Info->IsStored || W.Info->HoldsMadeValue)
      for (const String& Set : Options)
        for (const String& Mine : {Own, W.Value.Text})
          for (bool SetFirst : {true, false}) {
            const String Value = PathLines(W.Path, 0, {Leaf + QStringLiteral(" = ") + Mine}, QStringLiteral("    "));
            const String SetLine = QStringLiteral("    ") + Set + QLatin1Char('\n');
            Cases.push_back({Where + QStringLiteral(" = %1, %2 %3").arg(Mine, Set, SetFirst ? QStringLiteral("first") : QStringLiteral("last")),
                             MaskHost(Host, SetFirst ? SetLine + Value : Value + SetLine, QStringLiteral("  ")),
                             W.Path, W.Info, String()});
          }
  }
}

// What a case found wrong; empty when it holds.
String RunMaskCase(const TMaskCase& Case)
{
  const String Text = QString::fromLatin1(WalkRoot) + QString::fromLatin1(Helpers) + QString::fromLatin1(WalkHelpers) +
                      Case.Body + QStringLiteral("end\n");
  TPublishedRootEh First(nullptr);
  try {
    ReadComponentFromText(Text, &First);
  } catch (const Exception& E) {
    return QStringLiteral("refused: ") + E.Message();
  }
  TObject* Loaded = Follow(First.FindComponent(QStringLiteral("Host1")), Case.Path);
  if (!Loaded)
    return QStringLiteral("no object");
  const String Held = Spelled(Loaded, Case.Info);
  if (!Case.Want.isEmpty() && Held != Case.Want)
    return QStringLiteral("holds ") + Held;
  const String Back = WriteComponentToText(&First);
  TPublishedRootEh Second(nullptr);
  try {
    ReadComponentFromText(Back, &Second);
  } catch (const Exception& E) {
    return QStringLiteral("written back, not read: ") + E.Message();
  }
  TObject* Read = Follow(Second.FindComponent(QStringLiteral("Host1")), Case.Path);
  const String Again = Read ? Spelled(Read, Case.Info) : QStringLiteral("<no object>");
  if (Again != Held)
    return QStringLiteral("held %1, read back %2").arg(Held, Again);
  const QStringList W1 = Back.split(QLatin1Char('\n')), W2 = WriteComponentToText(&Second).split(QLatin1Char('\n'));
  for (qsizetype I = 0; I < std::max(W1.size(), W2.size()); ++I)
    if (W1.value(I) != W2.value(I))
      return QStringLiteral("the second writing differs: '%1' became '%2'")
        .arg(W1.value(I).trimmed(), W2.value(I).trimmed());
  return String();
}

// What the census cannot set or keep, and why (as WalkExceptions).
const TWalkException MaskExceptions[] = {
  {R"(T\w*Grid\w*\.(DefaultColWidth|GridLineWidth) = \d+, .*: held \d+, read back \d+)",
   "never stored: the grids that publish them lay out their cells from columns and data"},
  {R"((TMRUListboxEh|TPopupListboxFormEh)\.[\w.]+ = .* under a parent's .*: the second writing differs: 'ClientHeight = \d+' became 'ClientHeight = \d+')",
   "a drop-down list is a window of its own, never a panel's child: in a panel its client height follows the panel's"},
  {R"(TRichEditWinEh: written bare, not read: A component named MainMenu already exists on line \d+)",
   "the rich editor's window is a form made from its own description, never a component of another form"},
};

TEST(PublishedObjects, EverySettingAnotherObjectCanMaskRoundTrips)
{
  RegisterAll();
  std::vector<TMaskCase> Cases;
  QStringList Hosts, Unreadable;
  for (TClass C : RegisteredClasses()) {
    if (!C->CreateComponent || C == TPublishedRootEh::StaticClass())
      continue;
    TPublishedRootEh Bare(nullptr);
    TObject* Owner = MadeAlone(C->Name, Bare);
    if (!Owner)
      continue;
    TPublishedRootEh BareBack(nullptr);
    try {
      ReadComponentFromText(WriteComponentToText(&Bare), &BareBack);
    } catch (const Exception& E) {
      Unreadable << C->Name + QStringLiteral(": written bare, not read: ") + E.Message();
      continue;
    }
    if (!BareBack.FindComponent(QStringLiteral("Host1")))
      continue;   // a part of another control, written by it
    std::vector<TWalkCase> Walk;
    TWalkOutcome Ignored;
    QSet<TObject*> Seen;
    CollectCases({nullptr, nullptr, &Bare}, Owner, C->Name, {}, Walk, Ignored, Seen);
    const std::size_t Before = Cases.size();
    CollectMaskCases(C->Name, Owner, Walk, Cases);
    if (Cases.size() > Before)
      Hosts << C->Name;
  }
  std::vector<QRegularExpression> Patterns;
  for (const TWalkException& E : MaskExceptions)
    if (*E.Pattern)
      Patterns.emplace_back(QStringLiteral("^(?:%1)").arg(QString::fromUtf8(E.Pattern)));
  std::vector<bool> Used(Patterns.size(), false);
  QStringList Unexplained;
  const auto Judge = [&](const String& Line) {
    bool Explained = false;
    for (std::size_t I = 0; I < Patterns.size(); ++I)
      if (Patterns[I].match(Line).hasMatch())
        Used[I] = Explained = true;
    if (!Explained)
      Unexplained << Line;
  };
  for (const String& Line : Unreadable)
    Judge(Line);
  Integer Parents = 0, Actions = 0, Options = 0;
  for (const TMaskCase& Case : Cases) {
    Parents += Case.What.contains(QLatin1String("under a parent's"));
    Actions += Case.What.contains(QLatin1String("the action's"));
    Options += Case.What.contains(QLatin1String(", Options"));
    if (const String Wrong = RunMaskCase(Case); !Wrong.isEmpty())
      Judge(Case.What + QStringLiteral(": ") + Wrong);
  }
  EXPECT_TRUE(Unexplained.isEmpty()) << Unexplained.size() << " settings lost:\n"
                                     << Unexplained.join(QLatin1Char('\n')).toStdString();
  for (std::size_t I = 0; I < Patterns.size(); ++I)
    EXPECT_TRUE(Used[I]) << "no case of the census meets " << MaskExceptions[I].Pattern;
  // Each kind of masking other object was met.
  EXPECT_GT(Parents, 0);
  EXPECT_GT(Actions, 0);
  EXPECT_GT(Options, 0);
  RecordProperty("Hosts", Hosts.join(QLatin1Char(' ')).toStdString());
  RecordProperty("Cases", Integer(Cases.size()));
}

std::string RowName(const ::testing::TestParamInfo<TPublished>& Info)
{
  std::string Name = std::string(Info.param.Class) + "_" + Info.param.Name;
  return Name + "_" + std::to_string(Info.index);
}

INSTANTIATE_TEST_SUITE_P(EveryPublishedName, PublishedNames, ::testing::ValuesIn(Table), RowName);

} // namespace
