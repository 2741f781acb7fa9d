// QRPrev.h: the standard preview window: tool bar, status bar, page
// thumbnails and search results beside the preview of one page; paging,
// zoom, search, copy, printer setup, printing, saving and loading report
// files, and cancelling a report still running.
#pragma once

#include "platform/gui/ComCtrlsToolBar.h"
#include "platform/gui/DialogsCommon.h"
#include "platform/gui/ExtCtrlsSplitter.h"
#include "platform/gui/Forms.h"
#include "platform/gui/Grids.h"
#include "platform/gui/Menus.h"
#include "report/engine/QRPrntr.h"
#include "report/engine/QRReport.h"

#include <initializer_list>


// The preview's own texts (UTF-8), in the program's language.
namespace qrprevtext {
inline constexpr char Caption[] = "Предварительный просмотр";
inline constexpr char CaptionOfTitle[] = "Предварительный просмотр : ";
inline constexpr char Thumbnails[] = "Миниатюры";
inline constexpr char SearchResults[] = "Результаты поиска";
inline constexpr char SearchText[] = "Текст для поиска";
inline constexpr char ZoomToFit[] = "Страница целиком";
inline constexpr char ZoomToWidth[] = "По ширине страницы";
inline constexpr char Zoom100[] = "Натуральный размер (100%)";
inline constexpr char FirstPage[] = "Первая страница";
inline constexpr char NextPage[] = "Следующая страница";
inline constexpr char PreviousPage[] = "Предыдущая страница";
inline constexpr char LastPage[] = "Последняя страница";
inline constexpr char SelectPage[] = "Перейти к странице";
inline constexpr char SearchForText[] = "Поиск текста";
inline constexpr char PrinterSetup[] = "Настройка принтера";
inline constexpr char Print[] = "Печатать";
inline constexpr char SaveReport[] = "Сохранить отчет";
inline constexpr char LoadReport[] = "Открыть отчет";
inline constexpr char ClosePreview[] = "Закрыть окно предварительного просмотра";
inline constexpr char CancelReport[] = "Прервать построение отчета";
inline constexpr char CopyPage[] = "Копировать страницу в буфер обмена";
inline constexpr char SetZoom[] = "Масштаб";
inline constexpr char Close[] = "&Закрыть";
inline constexpr char PageOfPages[] = "Страница %1 из %2";
inline constexpr char ZoomPercent[] = "Масштаб %1%";
inline constexpr char SelectPageFromTo[] = "Выберите страницу от 1 до %1";
inline constexpr char EnterPageNumber[] = "Введите номер страницы";
inline constexpr char PageN[] = "Страница %1";
inline constexpr char NoMatchingText[] = "Текст не найден";
inline constexpr char ReportFileFilter[] = "Файл отчета (*.%1)|*.%1";
inline constexpr char SaveAbandoned[] = "Файл только для чтения или занят - сохранение отменено.";
inline constexpr char FileDoesNotExist[] = "Файл не существует";
inline constexpr char StillExecuting[] = "Отчет еще строится";
inline constexpr char MatchCase[] = "С учетом регистра";
inline constexpr char Search[] = "Найти";
inline constexpr char Cancel[] = "Отмена";
// the report document viewer's own
inline constexpr char DocumentViewer[] = "Просмотр документа отчета";
inline constexpr char PagePanel[] = "Страница";
inline constexpr char SearchFor[] = "Искать:";
inline constexpr char DocumentSaveFilter[] =
  "Документ отчета (*.qrx)|*.qrx|Документ HTML (*.htm)|*.htm;*.html|Документ PDF (*.pdf)|*.pdf";
inline constexpr char DocumentLoadFilter[] = "Файлы XML и QRX|*.xml;*.qrx";
inline String Text(const char* Utf8) { return String::fromUtf8(Utf8); }
} // namespace qrprevtext

// The default extension (with its dot) of a save type.
String PrevSaveTypeExtension(TPrevSaveType Type);

// Builds the parts both preview windows (of report pages and of report
// documents) are made of, as children of one form: the status bar, the tool
// bar and its buttons, the side tabs of thumbnails and search results with
// their splitter, and the zoom menu.
class TQRPreviewFrameBuilder {
public:
  explicit TQRPreviewFrameBuilder(TForm* AForm) : Form(AForm) {}

  struct TPanel {
    const char* Text;
    Integer Width;
    TAlignment Alignment;
  };
  TStatusBar* StatusBar(std::initializer_list<TPanel> Panels);
  // The tool bar the buttons below go on.
  TToolBar* ToolBar(TImageList* Images);
  TToolButton* Button(const char* Name, const char* Glyph, TToolButtonStyle Style, TNotifyEvent OnClick,
                      const char* Hint = nullptr);
  void Separator();
  TSpeedButton* FlatButton(const char* Name, const String& Caption, Integer Width, TNotifyEvent OnClick);

  struct TSide {
    TPageControl* Tabs = nullptr;
    TTabSheet* Thumbs = nullptr;
    TDrawGrid* Grid = nullptr;
    TTabSheet* Results = nullptr;
    TGroupBox* Group = nullptr;
    TLabel* SearchLabel = nullptr;
    TListBox* List = nullptr;
    TSplitter* Splitter = nullptr;
  };
  TSide Side(Integer Width, const char* ThumbsCaption, const char* ResultsCaption, const char* GroupCaption,
             Integer LabelWidth);
  // The side, kept in the preview window's fields of the same names.
  template <class TWindow>
  void SideInto(TWindow& W, Integer Width, const char* ThumbsCaption, const char* ResultsCaption,
                const char* GroupCaption, Integer LabelWidth)
  {
    const TSide S = Side(Width, ThumbsCaption, ResultsCaption, GroupCaption, LabelWidth);
    W.Tabs = S.Tabs;
    W.TabThumbs = S.Thumbs;
    W.ThumbGrid = S.Grid;
    W.TabSearchResult = S.Results;
    W.GroupBox1 = S.Group;
    W.SearchTextLabel = S.SearchLabel;
    W.SearchResultBox = S.List;
    W.Splitter1 = S.Splitter;
  }
  // Items "50%" to "200%" named N50 to N200.
  TPopupMenu* ZoomMenu(bool Radio, TNotifyEvent OnClick);

private:
  TForm* Form;
  TToolBar* Bar = nullptr;
};

class TQRStandardPreview : public TForm {
  VELMORA_CLASS(TQRStandardPreview)
  using inherited = TForm;
public:
  TQRStandardPreview(TComponent* AOwner, TQRPrinter* aQRPrinter);
  ~TQRStandardPreview() override;
  // The window over the job, shaped by its report's preview settings; AOwner
  // frees it, or it frees itself when closed.
  static TQRStandardPreview* CreatePreview(TComponent* AOwner, TQRPrinter* aQRPrinter);

  TQRPrinter* QRPrinter() const { return FQRPrinter; }
  // The report the job belongs to, nullptr for a loaded or bare job.
  TCustomQRReport* CurrentReport() const { return FCurrentReport; }
  const String& ReportTitle() const { return FReportTitle; }

  // Shows page n (thumbnail selection and status follow).
  void SelectPage(Integer n);
  void UpdateInfo();
  // Searches every page for the text and lists the pages found.
  void SearchPages(const String& Text, bool MatchCase);
  // Saves under the name as the Save command does after its dialog;
  // FilterIndex is the dialog's (1: report files).
  void SaveAs(String FileName, Integer FilterIndex);
  // Loads a report file as the Load command does after its dialog.
  void LoadFrom(const String& FileName);

  // The command handlers (tool bar, menu, list).
  void ZoomFitClick(TObject* Sender);
  void ZoomToWidthClick(TObject* Sender);
  void Zoom100Click(TObject* Sender);
  void ZoomMenuClick(TObject* Sender);
  void ZoomPickButtonClick(TObject* Sender);
  void FirstPageClick(TObject* Sender);
  void PreviousPageClick(TObject* Sender);
  void NextPageClick(TObject* Sender);
  void LastPageClick(TObject* Sender);
  void GotoPageButtonClick(TObject* Sender);
  void FindButtonClick(TObject* Sender);
  void SearchResultBoxClick(TObject* Sender);
  void CopyButtonClick(TObject* Sender);
  void PrintSetupClick(TObject* Sender);
  void PrintClick(TObject* Sender);
  void LoadReportClick(TObject* Sender);
  void SaveReportClick(TObject* Sender);
  void CancelButtonClick(TObject* Sender);
  void ExitButtonClick(TObject* Sender);
  void QRPreviewPageAvailable(TObject* Sender, Integer PageNum);
  void QRPreviewProgressUpdate(TObject* Sender, Integer Progress);
  void QRPreviewQRPrinterFreed(TObject* Sender);
  void QRPreviewMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  void QRPreviewMouseMove(TObject* Sender, TShiftState Shift, Integer X, Integer Y);
  void FormKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
  void FormCloseQuery(TObject* Sender, bool& CanClose);
  void FormClose(TObject* Sender, TCloseAction& Action);

  TStatusBar* StatusBar = nullptr;
  TToolBar* ToolBar1 = nullptr;
  TImageList* Images = nullptr;
  TToolButton* ZoomFit = nullptr;
  TToolButton* ZoomToWidth = nullptr;
  TToolButton* Zoom100 = nullptr;
  TSpeedButton* ZoomPickButton = nullptr;
  TToolButton* FirstPage = nullptr;
  TToolButton* PreviousPage = nullptr;
  TToolButton* nextPage = nullptr;
  TToolButton* LastPage = nullptr;
  TToolButton* GotoPageButton = nullptr;
  TToolButton* FindButton = nullptr;
  TToolButton* copybutton = nullptr;
  TToolButton* PrintSetup = nullptr;
  TToolButton* Print = nullptr;
  TToolButton* LoadReport = nullptr;
  TToolButton* SaveReport = nullptr;
  TToolButton* CancelButton = nullptr;
  TSpeedButton* ExitButton = nullptr;
  TPageControl* Tabs = nullptr;
  TTabSheet* TabThumbs = nullptr;
  TDrawGrid* ThumbGrid = nullptr;
  TTabSheet* TabSearchResult = nullptr;
  TGroupBox* GroupBox1 = nullptr;
  TLabel* SearchTextLabel = nullptr;
  TListBox* SearchResultBox = nullptr;
  TSplitter* Splitter1 = nullptr;
  TQRPreview* QRPreview = nullptr;
  TPopupMenu* Zoommenu = nullptr;
  TProgressBar* Gauge = nullptr;

protected:
  void WndProc(TMessage& Message) override;

private:
  void BuildLayout();
  void SetTexts();
  // Runs the report's hook; true when the hook took the command over.
  bool HookHandled(TStandPrevEventType EventType, const String& Name);
  void ApplyInitialZoom();
  void SetupThumbnails();
  void ThumbGridResize();
  void ThumbGridDrawCell(Integer ACol, Integer ARow, const TRect& Rect);
  void ThumbGridSelectCell(Integer ARow, bool& CanSelect);
  void KeyPage(Integer Page);
  bool JobFinished() const;
  Integer PageCount() const;
  // What the current report (when there is one) adds to the commands.
  void ReportPagesInPreviewReached();
  void ReportUserCancel();
  String ReportDefaultSaveExtension() const;
  void ReportExport(TQRExportFilter* Filter);
  // The composite report the shown report stands for, or nullptr.
  TQRCompositeReport* ReportComposite() const;
  void ReportTakeLoadedPaper();
  void ReportPrintAgain();
  void ReportPrinterSetup();
  void ReportMouseEvent(bool Click, Integer X, Integer Y);
  bool ReportExporting() const;
  void SetupFromController(TQRPreviewController* prevcon);

  TQRPrinter* FQRPrinter = nullptr;
  TCustomQRReport* FCurrentReport = nullptr;
  TPrinterOrientation FReportOrientation = poPortrait;
  Integer LastProgress = 0;
  Integer ThumbFontHeight = 0;
  Integer ThumbDrawHeight = 0;
  Integer ThumbDrawWidth = 0;
  Integer ThumbTopMargin = 0;
  Integer ThumbLeftMargin = 0;
  bool ShowThumbs = true;
  bool ShowSearch = true;
  bool pageSelected = false;
  TQRZoomState InitZoom = qrZoomOther;
  Integer InitZoomValue = 100;
  double udpifact = 1.0;
  String FReportTitle;
  std::vector<Integer> FSearchPages;
  bool FSelectingThumb = false;
  bool FKeyPaging = false;
  // This preview prints its stored pages (a loaded file, or a report that
  // asked for it) instead of running the report again.
  bool FPrintStoredPages = false;
};
