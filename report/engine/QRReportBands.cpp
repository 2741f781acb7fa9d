// QRReportBands.cpp: bands and how one prints, the report's band order, and
// the controllers that run the data loop with its groups and sub-details.
#include "report/engine/QRReport.h"

#include "report/engine/QRCtrls.h"

#include "platform/data/DB.h"

#include "platform/rtl/Math.h"
#include "platform/rtl/ScopeExit.h"

namespace {

// Band sizes are Extended, while the cursor, the room left and the device positions are whole
// numbers; a size is rounded here when the two meet.
Integer RoundBandInt(Extended Value) { return Integer(Round(Value)); }

// Set while a band continues in a new column or page, so that ForceNewPage
// does not break it again. Per generating thread.
thread_local bool SplitFlag = false;
// The name of the band being printed, for the HTML filter.
thread_local String CurrentBandName;

struct TBandTypeNames {
  const char* Name;
  const char* Base;
};
// The TQRBandType value is used directly as the index, so the rows must stand in the order of the
// enumeration; a new type needs its row at the matching position.
constexpr TBandTypeNames BandTypeNames[] = {
  {"Title", "TitleBand"}, {"Page Header", "PageHeaderBand"}, {"Detail", "DetailBand"},
  {"Page Footer", "PageFooterBand"}, {"Summary", "SummaryBand"}, {"Group Header", "GroupHeaderBand"},
  {"Group Footer", "GroupFooterBand"}, {"Sub Detail", "SubDetailBand"}, {"Column Header", "ColumnHeaderBand"},
  {"Overlay", "OverlayBand"}, {"Wild", "WildBand"}, {"Child", "ChildBand"},
};

bool Designing(const TComponent* C) { return C->ComponentState().Contains(csDesigning); }

}   // namespace

String QRBandTypeName(TQRBandType Type) { return QString::fromLatin1(BandTypeNames[Type].Name); }
String QRBandBaseName(TQRBandType Type) { return QString::fromLatin1(BandTypeNames[Type].Base); }
const String& QRCurrentBandName() { return CurrentBandName; }

// One sink serves every band: the reference returned is to a single static, which a caller sets by
// assigning to it. While it is empty, ExportPlaceholder writes nothing.
std::function<void(TQRExportFilter*, const String&, Integer)>& TQRCustomBand::HTMLTagSink()
{
  static std::function<void(TQRExportFilter*, const String&, Integer)> Sink;
  return Sink;
}

// The band's hidden place in a web document, for the page scripts; the
// filter puts the band's top in for "!xx!".
void TQRCustomBand::ExportPlaceholder()
{
  TCustomQRReport* Report = ParentReport();
  if (!Report || !Report->Exporting() || !Report->ExportFilter() || !HTMLTagSink())
    return;
  // A band printed again (every detail row) would repeat its id, which a
  // document may hold once: the repeats are numbered.
  if (FPlaceholderFilter != Report->ExportFilter()) {
    // Another filter stands for another document, so the numbering starts again with the plain
    // name.
    FPlaceholderFilter = Report->ExportFilter();
    FPlaceholderCount = 0;
  }
  ++FPlaceholderCount;
  // Three printings of a band named Detail1 get the ids Detail1, Detail1_2 and Detail1_3, while
  // the name attribute stays Detail1 throughout.
  const String Id = FPlaceholderCount == 1 ? Name() : QStringLiteral("%1_%2")
                                                          .arg(ArgText(Name()), ArgText(FPlaceholderCount));
  // Print calls this after PrintControls, so for a band that ran over several columns the
  // rectangle is that of its last piece.
  const TRect& B = BandFrameRect;
  const String Tag = QStringLiteral("<DIV id=\"%1\" name=\"%2\" class=\"qrband\" style=\"visibility:hidden;"
                                    "position:absolute;left:%3px;top:!xx!px;width:%4px;height:%5px;\"></div>")
                         .arg(ArgText(Id),
                              ArgText(Name()),
                              ArgText(B.Left),
                              ArgText(B.Right - B.Left),
                              ArgText(B.Bottom - B.Top));
  HTMLTagSink()(Report->ExportFilter(), Tag, B.Top);
}

// ---------------------------------------------------------------------------
// TQRCustomBand

TQRCustomBand::TQRCustomBand(TComponent* AOwner)
  : TQRBasePanel(AOwner), FSize(std::make_unique<TQRBandSize>(this))
{
  SetColor(clWhite);
  FSize->SetParentSizes();
}

TQRCustomBand::~TQRCustomBand()
{
  // The report lays out its bands again without this one.
  if (FParentReport) {
    // The run is stopped before the band leaves the list, as a run on the report's thread would
    // otherwise go on using a band that is being destroyed.
    FParentReport->StopBackground();
    RunReportingErrors(this, [this] { FParentReport->RemoveBand(this); });
  }
}

// Collects the child controls that can print, in control order, which is also the order they print
// in. Each call builds a new list, so loops over it are not upset when the band's controls change,
// but the pointers in it are not owned.
std::vector<TQRPrintable*> TQRCustomBand::Printables() const
{
  std::vector<TQRPrintable*> Result;
  for (Integer I = 0; I < ControlCount(); ++I)
    if (auto* P = dynamic_cast<TQRPrintable*>(Controls(I)))
      Result.push_back(P);
  return Result;
}

void TQRCustomBand::SetParentReport(TCustomQRReport* Value)
{
  FParentReport = Value;
  FSize->SetParentReport(Value);
}

void TQRCustomBand::SetParent(TWinControl* AParent)
{
  // Dropping the band on a sibling band also comes through here, since the target is not the
  // report itself: the band leaves the report and is added again below. The pointer is cleared
  // first, so the band no longer counts as the report's while it is being removed.
  if (FParentReport && AParent != FParentReport) {
    TCustomQRReport* Old = FParentReport;
    SetParentReport(nullptr);
    Old->RemoveBand(this);
  }
  // Bands do not nest: a band dropped on a band goes to that band's parent.
  if (auto* Band = dynamic_cast<TQRCustomBand*>(AParent))
    AParent = Band->Parent();
  inherited::SetParent(AParent);
  if (auto* Report = dynamic_cast<TCustomQRReport*>(AParent)) {
    // Report, units and zoom are set before AddBand, so the report meets a band whose size is
    // already in its own terms.
    SetParentReport(Report);
    FSize->SetUnits(Report->Units());
    SetZoom(Report->Zoom());
    Report->AddBand(this);
  }
}

void TQRCustomBand::SetEnabled(bool Value)
{
  FEnabled = Value;
  inherited::SetEnabled(Value);
  Invalidate();
}

void TQRCustomBand::SetBandType(TQRBandType Value)
{
  FQRBandType = Value;
  if (FParentReport) {
    FParentReport->RebuildBandList();
    FParentReport->SetBandValues();
  }
}

// Finds the child by searching the report's list for a band that names this one as its parent; the
// first match counts. It looks for the type rbChild, so a child is not found while PrintChild
// lends it another type.
TQRChildBand* TQRCustomBand::ChildBand() const
{
  if (!FParentReport)
    return nullptr;
  for (TQRCustomBand* B : FParentReport->BandList())
    if (B->FQRBandType == rbChild)
      if (auto* C = dynamic_cast<TQRChildBand*>(B); C && C->ParentBand() == this)
        return C;
  return nullptr;
}

void TQRCustomBand::SetHasChild(bool Value)
{
  TQRChildBand* Child = ChildBand();
  if (Value && !Child) {
    auto* C = new TQRChildBand(Owner());
    // The parent comes first, as it gives the child its report; SetParentBand can then have the
    // bands listed and placed again with the link in force.
    C->SetParent(Parent());
    C->SetParentBand(this);
  } else if (!Value && Child) {
    // In a chain A, B, C, taking the child from A removes B and hangs C on A. This must precede
    // the delete, after which C would have lost its parent through Notification.
    if (TQRChildBand* Grand = Child->ChildBand())
      Grand->SetParentBand(this);
    delete Child;
  }
}

// Links this band to the one that MakeSpace must keep with it. The walk starts at the new link and
// follows its chain: if A links to B, then linking B to A meets B again, and B keeps the link it
// had.
void TQRCustomBand::SetLinkBand(TQRCustomBand* Value)
{
  for (TQRCustomBand* B = Value; B; B = B->FLinkBand)
    if (B == this)
      return;   // a circle of links is refused
  FLinkBand = Value;
  if (Value)
    Value->FreeNotification(this);
}

void TQRCustomBand::Notification(TComponent* AComponent, TOperation Operation)
{
  inherited::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FLinkBand)
    FLinkBand = nullptr;
}

void TQRCustomBand::PlaceAt(Integer ALeft, Integer ATop)
{
  // The old value is put back rather than false, so a nested call does not end the placing of an
  // outer one. The flag keeps SetBounds, if entered meanwhile, from taking the move for a change
  // of size.
  const bool Was = FPlacing;
  FPlacing = true;
  ScopeExit Done([&] { FPlacing = Was; });
  inherited::SetBounds(ALeft, ATop, Width(), Height());
}

void TQRCustomBand::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight)
{
  if (!FPlacing && !FSize->ParentUpdating() && FParentReport) {
    // A change from code or the designer goes through the size, in pixels.
    // The report places the band again (and sets its width) whenever its
    // bands or page change; until then the width given here holds.
    FSize->SetPixels();
    FSize->SetWidth(AWidth);
    FSize->SetHeight(AHeight);
    FSize->RestoreUnits();
    // Width and height are read back from the band, because the size has the last word on them; of
    // the arguments, just the position is used directly.
    inherited::SetBounds(ALeft, ATop, Width(), Height());
    FParentReport->SetModified(true);
  } else {
    // Compared before the inherited call, after which the old height is gone.
    const bool NewHeight = AHeight != Height();
    inherited::SetBounds(ALeft, ATop, AWidth, AHeight);
    // A height the size pushes moves the bands below, unless the report is
    // placing this band itself; during a run the room kept for the page
    // footer follows its height.
    if (NewHeight && !FPlacing && FSize->ParentUpdating() && FParentReport) {
      FParentReport->SetBandValues();
      if (!FParentReport->Available() && InPageFooter())
        FParentReport->ResetPageFooterSize();
    }
  }
  for (TQRPrintable* P : Printables())
    if (P->AlignToBand())
      P->ReceiveNotify(this, qrBandBoundsChanged);
}

// A page footer, or a band of a page footer's chain of child bands.
bool TQRCustomBand::InPageFooter() const
{
  // Climbs from child to parent until it meets a band that is not a child band, and judges by that
  // one's type. A child without a parent band gives false, and the guard bounds the walk.
  const TQRCustomBand* B = this;
  for (int Guard = 0; Guard < 1000 && B; ++Guard) {
    auto* C = dynamic_cast<const TQRChildBand*>(B);
    if (!C)
      return B->FQRBandType == rbPageFooter;
    B = C->ParentBand();
  }
  return false;
}

void TQRCustomBand::Loaded()
{
  inherited::Loaded();
  FSize->Loaded();
  // The report placed its bands in its own Loaded, before this one had its
  // height: the bands are placed again now that it has.
  if (FParentReport)
    FParentReport->SetBandValues();
}

void TQRCustomBand::SetZoom(Integer Value)
{
  // Zero or a negative zoom is ignored and the old one stays. Otherwise the band, its size and its
  // controls must all take the same value, or they would be drawn at different scales.
  if (Value <= 0)
    return;
  inherited::SetZoom(Value);
  FSize->SetZoom(Value);
  FSize->SetParentSizes();
  for (TQRPrintable* P : Printables())
    P->SetZoom(Value);
}

TQRPrintable* TQRCustomBand::AddPrintable(const std::function<TQRPrintable*(TComponent* Owner)>& Make)
{
  TQRPrintable* P = Make(Owner());
  P->SetParent(this);
  Integer Left = 1;
  for (TQRPrintable* Other : Printables())
    if (Other->Left() + Other->Width() >= Left)
      Left = Other->Left() + Other->Width() + 10;
  P->SetLeft(Left);
  return P;
}

// The height MakeSpace needs so that linked bands stay together: a band of 100 linked to one of
// 50, linked in turn to one of 30, gives 180. Without FollowLink it is 100. The walk ends at this
// band or after 1000 links.
Extended TQRCustomBand::LinkedHeight(bool FollowLink) const
{
  Extended Result = FSize->Height();
  Integer Guard = 0;
  for (TQRCustomBand* L = FollowLink ? FLinkBand : nullptr; L && L != this && Guard < 1000; L = L->FLinkBand, ++Guard)
    Result += L->Size()->Height();
  return Result;
}

// Works out how tall the band would be with its stretching controls at full height, without
// printing anything. With no control reaching beyond the band, the result is the set height. The
// result is also kept in FExpandedHeight, which ExportBackground may use.
void TQRCustomBand::ExpandedHeight(Extended& NewHeight)
{
  Extended E = FSize->Height();
  Extended Gap = 0;
  for (TQRPrintable* P : Printables()) {
    if (!P->Enabled())
      continue;
    // Only the controls that stretch answer; the others leave the mark.
    Extended H = -1;
    P->GetExpandedHeight(H);
    if (H < 0)
      continue;
    // Pixels divided by 0.37795 give the unit of the size: a control at Top 10 with an expanded
    // height of 65.59 reaches down to 75.59 pixels, which is 200.
    const Extended V = (P->Top() + H) / 0.37795;
    if (V > E) {
      E = V;
      // The room below the control is kept under its stretched form as well. In a band 40 pixels
      // high, a control at Top 10 and 20 high leaves 40 - 10 - 20 + 1 = 11 pixels, about 29.1
      // units. Each control that reaches lower replaces the gap of the one before; a negative gap
      // counts as none.
      Gap = (Height() - P->Top() - P->Height() + 1) / 0.37795;
    }
  }
  NewHeight = E + std::max<Extended>(Gap, 0);
  FExpandedHeight = NewHeight;
}

bool TQRCustomBand::CanExpand(Extended Value)
{
  // PrintControls moves CurrentY on after the controls are done, so the room left still counts
  // from the band's top. That is why the set height and the growth so far are added to the new
  // amount.
  return Int64(Round(Value + FSize->Height() + FExpanded)) <= Int64(FParentReport->AvailableSpace());
}

// Lets a control ask for more height while it prints. A refusal for lack of room leaves
// NewExpanded and HasExpanded as they were, and growth sets both, so these tell the two apart
// where the result is false for each. With FExpanded at 30, a first request for 20 is met by the
// 30 already there and returns true; a second one raises it to 50.
bool TQRCustomBand::ExpandBand(Extended Value, Extended& NewExpanded, bool& HasExpanded)
{
  if (!CanExpand(Value))
    return false;
  if (!HasExpanded && Value < FExpanded) {
    NewExpanded = FExpanded;
    HasExpanded = true;
    return true;
  }
  FExpanded += Value;
  NewExpanded = FExpanded;
  HasExpanded = true;
  return false;
}

// Makes sure there is a page and enough room for the band with its linked bands, going to a new
// column if not. With row-by-row printing order it leaves the position alone.
void TQRCustomBand::MakeSpace()
{
  TCustomQRReport& R = *FParentReport;
  if (R.Page()->PrintOrder() == TQRPrintOrder::RowByRow)
    return;
  const Integer Need = RoundBandInt(LinkedHeight());
  const Extended PageRoom = R.Page()->Length() - (R.Page()->TopMargin() + R.Page()->BottomMargin());
  // A page footer prints where it stands, and so does a chain too tall for an empty page, since
  // moving on would not help it. With a page of 2970 and margins of 100 each, PageRoom is 2770: a
  // chain of 3000 stays, while one of 500 with 300 left moves on.
  const bool Fits = FQRBandType == rbPageFooter || Need <= R.AvailableSpace() || Need > PageRoom;
  // Before the first page the number is 0, and even a band that fits must go on to NewColumn.
  if (Fits && R.PageNumber() > 0) {
    if (FQRBandType == rbDetail)
      SplitFlag = false;
    return;
  }
  // Set before NewColumn, so the bands printed by the break do not force a page of their own. For
  // other band types the flag is cleared here. A continuous page that has begun is not broken at
  // all.
  SplitFlag = FQRBandType == rbDetail;
  if (!(R.Page()->Continuous() && R.PageNumber() > 0))
    R.NewColumn();
}

// Called by Print before and after the band's own output; the child's PrintOrder decides which
// call prints it, and cboBeforeAndAfter answers to both. The child goes through PrintBand as a
// band of its own, so its own children follow in turn.
void TQRCustomBand::PrintChild(bool Before)
{
  TQRChildBand* Child = ChildBand();
  if (!Child)
    return;
  const TCBPrintOrder Order = Child->PrintOrder();
  if (Order != cboBeforeAndAfter && Order != (Before ? cboBeforeParent : cboAfterParent))
    return;
  // The child of a page footer prints as a page footer, so that MakeSpace does not open a new
  // column from inside the footer. As the child then carries that type itself, it hands it on to
  // its own child. The type is restored on leaving, even through an exception, because ChildBand
  // searches for rbChild.
  TQRBandType As = rbChild;
  if (FQRBandType == rbPageFooter)
    As = rbPageFooter;
  else if (!Before && FQRBandType == rbGroupFooter)
    As = rbGroupFooter;
  Child->FQRBandType = As;
  ScopeExit Restore([&] { Child->FQRBandType = rbChild; });
  if (!Before)
    SplitFlag = false;
  FParentReport->PrintBand(Child);
  // The child is switched off once printed; Print of a group header switches it on again for the
  // next group.
  if (!Before && autoActivateChild)
    Child->SetEnabled(false);
}

// Sets the band's rectangle in device positions and, during an export, hands the filter a filled
// rectangle in the band's colour. The rectangle is needed without an export too: PrintControls
// fills it first.
void TQRCustomBand::ExportBackground()
{
  TCustomQRReport& R = *FParentReport;
  TQRPrinter& Job = *R.QRPrinter();
  // FExpandedHeight holds what the last call of ExpandedHeight left there.
  const Extended H = FPreCaluculateBandHeight ? FExpandedHeight : FSize->Height();
  BandFrameRect = TRect(Job.XPos(R.CurrentX()), Job.YPos(R.CurrentY()), Job.XPos(R.CurrentX() + FSize->Width()),
                        Job.YPos(R.CurrentY() + H));
  CurrentBandName = Name();
  if (!R.Exporting() || !R.ExportFilter())
    return;
  TQRShape Shape(nullptr);
  Shape.SetShape(qrsRectangle);
  Shape.Brush()->SetColor(Color());
  Shape.Brush()->SetStyle(bsSolid);
  Shape.Pen()->SetStyle(psClear);
  Shape.SetBounds(BandFrameRect.Left, BandFrameRect.Top, BandFrameRect.Right - BandFrameRect.Left,
                  BandFrameRect.Bottom - BandFrameRect.Top);
  R.ExportFilter()->AcceptGraphic(BandFrameRect.Left, BandFrameRect.Top, &Shape);
}

// The controls print round after round until every one has finished; a
// round that ends unfinished continues in the next column.
void TQRCustomBand::PrintControls()
{
  TCustomQRReport& R = *FParentReport;
  TQRPrinter& Job = *R.QRPrinter();
  CurrentBandName = Name();
  // The background is laid down before the controls, which would otherwise be painted over.
  if (R.FinalPass() && !FTransparentBand && Job.Canvas()) {
    TCanvas* C = Job.Canvas();
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(Color());
    C->FillRect(BandFrameRect);
  }
  FExpanded = 0;
  Extended M = 0;
  // Growth is held in FExpanded and not in the size; the set height is put back before each
  // further round and at the end, so one record's printing does not change the next one's.
  const Extended SavedHeight = FSize->Height();
  bool FirstRound = true;
  for (Integer Round = 0;; ++Round) {
    bool AllFinished = true;
    for (TQRPrintable* P : Printables()) {
      if (!P->Enabled())
        continue;
      // Each control reports its growth from zero and the largest one counts: controls growing by
      // 120 and 40 make the band 120 taller, not 160, as they stand beside each other.
      FExpanded = 0;
      // In the first round PrintFinished may still be true from an earlier printing, so every
      // enabled control prints; later rounds take those still unfinished.
      if (FirstRound || !P->PrintFinished())
        P->Print(R.CurrentX(), R.CurrentY());
      AllFinished = AllFinished && P->PrintFinished();
      M = std::max(M, FExpanded);
    }
    FExpanded = M;
    if (R.FinalPass() || R.Exporting()) {
      // The frame waits until the controls are done, because the round's full height is known just
      // then.
      BandFrameRect = TRect(Job.XPos(R.CurrentX()), Job.YPos(R.CurrentY()),
                            Job.XPos(R.CurrentX() + FSize->Width()),
                            Job.YPos(R.CurrentY() + FSize->Height() + FExpanded + 1));
      if (Job.Canvas())
        FFrame->PaintIt(Job.Canvas(), BandFrameRect, Job.XFactor(), Job.YFactor());
      for (TQRPrintable* P : Printables()) {
        auto* S = dynamic_cast<TQRShape*>(P);
        // A vertical line with Tag 1000 is drawn again over the full height of the grown band, its
        // own shape being limited to its set height. The test on Width also guards the division
        // below.
        if (!S || S->Tag() != 1000 || S->Shape() != qrsVertLine || Width() <= 0 || !Job.Canvas())
          continue;
        TCanvas* C = Job.Canvas();
        C->Pen()->SetStyle(psSolid);
        C->Pen()->SetWidth(S->Pen()->Width());
        // The line keeps its relative place: with Left 100 and Width 4 in a band 400 wide, its
        // middle is 102 of 400, so a rectangle 1000 device units wide puts it 255 from the left
        // edge.
        const Integer X = BandFrameRect.Left + RoundBandInt(Extended(BandFrameRect.Right - BandFrameRect.Left) *
                                                        (S->Left() + S->Width() / 2) / Width());
        C->MoveTo(X, BandFrameRect.Top);
        C->LineTo(X, BandFrameRect.Bottom);
      }
    }
    if (AllFinished || R.Cancelled())
      break;
    // A round in a fresh column that placed nothing would repeat for ever:
    // what is left of the controls is given up instead.
    if (!FirstRound && M <= 0) {
      for (TQRPrintable* P : Printables())
        P->SetPrintFinished(true);
      break;
    }
    // The headers printed by NewColumn must not force another page while this band is half done.
    // The flag is cleared as soon as the new column stands.
    SplitFlag = true;
    R.NewColumn();
    SplitFlag = false;
    FSize->SetHeight(SavedHeight);
    FExpanded = 0;
    M = 0;
    FirstRound = false;
  }
  // Counts the last round alone; after each earlier round NewColumn set a new position.
  R.SetCurrentY(R.CurrentY() + RoundBandInt(FSize->Height() + FExpanded));
  FSize->SetHeight(SavedHeight);
}

// Prints the band at the report's current position: BeforePrint, the child before it, a forced
// break or a check for room, the background, the controls, AfterPrint and the child after it.
// NewPage and NewColumn may print other bands in the middle of this, and even this one again as a
// repeated header.
void TQRCustomBand::Print()
{
  TCustomQRReport& R = *FParentReport;
  TQRPrinter& Job = *R.QRPrinter();
  if (Job.Cancelled() && Job.Destination() == qrdPrinter)
    return;
  // The handler gets PrintIt by reference and can turn the band off for this one printing.
  bool PrintIt = FEnabled;
  // A handler that freed the band, the report, its form or its dataset ends the run.
  if (FEnabled && !Designing(this) && !suppressBeforePrint && !RaiseEvent(R.EventHolds(this), BeforePrint, this, PrintIt)) {
    R.Cancel();
    return;
  }
  if (!PrintIt) {
    // With a disabled band the clients still hear of the record. A BeforePrint handler that clears
    // PrintIt leaves them without the call.
    if (!FEnabled && FNotifyController)
      FNotifyController->NotifyClients(0);
  } else {
    if (FQRBandType == rbPageFooter)
      R.KeepPageFooterOnSheet(this);
    TQRPage& P = *R.Page();
    if (FQRBandType == rbSummary && P.Columns() > 1) {
      if (!FAlignToBottom) {
        // The summary is narrowed to one column. On a page 2100 wide with margins of 100, two
        // columns and a space of 100 between them, CW is (2100 - 200 - 100) / 2 = 900, and column
        // 2 starts at 100 + 900 + 100 = 1100.
        const Extended CW = (P.Width() - (P.LeftMargin() + P.RightMargin()) - P.ColumnSpace() * (P.Columns() - 1)) /
                            P.Columns();
        R.SetCurrentX(RoundBandInt(P.LeftMargin() + (R.CurrentColumn() - 1) * CW) +
                      RoundBandInt(P.ColumnSpace() * (R.CurrentColumn() - 1)));
        FSize->SetWidth(CW);
      } else {
        R.NewPage(true);
      }
    }
    // Printed before the check for room, so the space this child uses is already gone when the
    // band measures what is left.
    PrintChild(true);
    if (FQRBandType == rbGroupHeader && autoActivateChild)
      if (TQRChildBand* C = ChildBand())
        C->SetEnabled(true);

    const auto& ColHeaders = R.Controller()->ColHeaders;
    const bool InColHeaders = std::any_of(ColHeaders.begin(), ColHeaders.end(),
                                          [this](const auto& E) { return E.second == this; });
    // This is the count of the report's own controller, also when the band belongs to a
    // sub-detail. Execute raises it before printing, so it is 1 during the first record.
    const Integer RecordNumber = R.Controller()->DetailNumber();
    // These two keep a forced break from leaving an empty page before the first detail: without
    // column headers the page number is still 0, and with them the page has begun but the record
    // number is below 2.
    const bool FirstOfRun = ColHeaders.empty() && R.PageNumber() == 0;
    const bool HeadersOnce = !ColHeaders.empty() && RecordNumber < 2;
    const bool Breaking = FQRBandType == rbSummary || FQRBandType == rbGroupHeader ||
                          FQRBandType == rbGroupFooter || FQRBandType == rbSubDetail || FQRBandType == rbWild ||
                          FQRBandType == rbChild;
    const auto* Group = dynamic_cast<const TQRGroup*>(this);
    if (FQRBandType == rbDetail && (FForceNewPage || FForceNewColumn) && !FirstOfRun && !HeadersOnce) {
      if (FForceNewPage)
        R.NewPage(true);
      else
        R.NewColumn();
    } else if (Breaking && FForceNewPage && !SplitFlag && RecordNumber >= 2) {
      // A group header printed again inside its running group does not break, as its group has
      // already begun.
      if (!(FQRBandType == rbGroupHeader && Group && Group->InGroup())) {
        // The break prints the repeated headers, and this band may be one of them. Its BeforePrint
        // has already run, so it must not run again there.
        suppressBeforePrint = true;
        R.NewPage(true);
        SplitFlag = false;
        suppressBeforePrint = false;
        // A band listed in ColHeaders came out as part of the break; going on would print it
        // twice.
        if (InColHeaders)
          return;
      }
    } else if (Breaking && FForceNewColumn && R.PageNumber() > 0) {
      suppressBeforePrint = true;
      R.NewColumn();
      SplitFlag = false;
      suppressBeforePrint = false;
      if (InColHeaders)
        return;
    } else {
      MakeSpace();
      // MakeSpace may have opened a column whose repeated headers included this group header,
      // which is then done.
      if ((FQRBandType == rbGroupHeader && FPrintedInHeader) || R.Cancelled())
        return;
    }
    // Clients are told after any break, so the bands that the break itself prints still show them
    // as they were before this record.
    if (FNotifyController && FNotifyController->DetailNumber() > 0)
      FNotifyController->NotifyClients(0);
    if (FKeepOnOnePage) {
      // MakeSpace looked at the set height; here the stretched height is measured, and a band that
      // would split moves to a new column whole. The band then prints there even if it is still
      // too tall.
      Extended H = 0;
      ExpandedHeight(H);
      if (H > R.AvailableSpace())
        R.NewColumn();
    }
    if (!FTransparentBand)
      ExportBackground();
    else
      BandFrameRect = TRect(Job.XPos(R.CurrentX()), Job.YPos(R.CurrentY()),
                            Job.XPos(R.CurrentX() + FSize->Width()), Job.YPos(R.CurrentY() + FSize->Height()));
    if (Height() > 0 || FSize->Height() > 0)
      PrintControls();
    ExportPlaceholder();
  }
  // AfterPrint also runs for a band that was not printed, with PrintIt telling the handler so. The
  // child that follows is printed in that case too, unlike the child before the band.
  if (!Designing(this) && !RaiseEvent(R.EventHolds(this), AfterPrint, this, PrintIt)) {
    R.Cancel();
    return;
  }
  PrintChild(false);
  SplitFlag = false;
}

// ---------------------------------------------------------------------------
// TQRChildBand

TQRChildBand::TQRChildBand(TComponent* AOwner) : TQRCustomBand(AOwner) { FQRBandType = rbChild; }

// Hangs this band behind another one. The walk up the chain must not meet this band, or printing
// the children would not end; a refused call leaves the old parent in place.
void TQRChildBand::SetParentBand(TQRCustomBand* Value)
{
  for (TQRCustomBand* B = Value; B;) {
    if (B == this)
      return;   // a circle of parents is refused
    auto* C = dynamic_cast<TQRChildBand*>(B);
    B = C ? C->ParentBand() : nullptr;
  }
  FParentBand = Value;
  if (Value)
    Value->FreeNotification(this);
  if (FParentReport) {
    FParentReport->RebuildBandList();
    FParentReport->SetBandValues();
  }
}

void TQRChildBand::Notification(TComponent* AComponent, TOperation Operation)
{
  TQRCustomBand::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FParentBand)
    FParentBand = nullptr;
}

// ---------------------------------------------------------------------------
// TQRReportBands

TQRCustomBand* TQRReportBands::BandOfType(TQRBandType Type) const
{
  for (TQRCustomBand* B : FOwner->BandList())
    if (B->BandType() == Type)
      return B;
  return nullptr;
}

void TQRReportBands::SetHasBand(TQRBandType Type, bool Value)
{
  TQRCustomBand* B = BandOfType(Type);
  // Deleting is enough for removal, as the band's destructor takes it out of the report.
  if (Value && !B)
    FOwner->CreateBand(Type);
  else if (!Value && B)
    delete B;
}

// ---------------------------------------------------------------------------
// TQRCustomController

TQRCustomController::TQRCustomController(TComponent* AOwner) : TComponent(nullptr), FOrgOwner(AOwner)
{
  FSelfCheck = this;
}

TQRCustomController::~TQRCustomController() = default;

void TQRCustomController::GetValue(TQREvResult& Value) { SetErrorResult(String(), Value); }

void TQRCustomController::SetMaster(TComponent* Value)
{
  if (Value == this)
    return;
  if (Value && !dynamic_cast<TCustomQRReport*>(Value) && !dynamic_cast<TQRCustomController*>(Value) &&
      !dynamic_cast<TQRControllerBand*>(Value))
    return;
  FMaster = Value;
}

void TQRCustomController::NotifyClients(Integer Operation)
{
  for (TQRPrintable* P : NotifyList)
    P->ReceiveNotify(this, Operation);
}

// Rebuilds the tree of controllers from the components' Master settings, going down into each
// client. The recursion ends because TQRControllerBand::SetMaster refuses circles. Groups keep the
// order of the components, outermost first, which CheckGroups relies on.
void TQRCustomController::RegisterClients()
{
  if (ComponentState().Contains(csDestroying))
    return;
  PrintAfterList.clear();
  PrintBeforeList.clear();
  GroupList.clear();
  auto Scan = [this](TComponent* Root) {
    if (!Root)
      return;
    for (Integer I = 0; I < Root->ComponentCount(); ++I) {
      TComponent* C = Root->Components(I);
      if (auto* CB = dynamic_cast<TQRControllerBand*>(C); CB && CB->Master() == FSelfCheck && CB != FSelfCheck) {
        TQRCustomController* Client = CB->Controller();
        Client->SetParentReport(FParentReport);
        (Client->PrintBefore() ? PrintBeforeList : PrintAfterList).push_back(Client);
        Client->RegisterClients();
      } else if (auto* G = dynamic_cast<TQRGroup*>(C);
                 G && G->Master() == FSelfCheck && !G->ComponentState().Contains(csDestroying)) {
        G->FGroupIndex = Integer(GroupList.size());
        GroupList.push_back(G);
        G->SetParentReport(FParentReport);
      }
    }
  };
  // A controller working for a band or report looks among the components of that one's owner,
  // usually the form, and then among its own. The test below keeps one component from being
  // scanned twice, which would list its clients twice.
  TComponent* Owner = FSelfCheck == this ? FOrgOwner : FSelfCheck->Owner();
  Scan(Owner);
  if (FSelfCheck != Owner)
    Scan(FSelfCheck);
  AddDataSets();
}

// Hands over the bands in printing order, the group footers in reverse so that the innermost comes
// first. A group may have no footer band, so Register must accept null.
void TQRCustomController::RegisterBands(const std::function<void(TQRCustomBand*)>& Register)
{
  for (TQRGroup* G : GroupList)
    Register(G);
  for (TQRCustomController* C : PrintBeforeList)
    C->RegisterBands(Register);
  for (TQRCustomController* C : PrintAfterList)
    C->RegisterBands(Register);
  for (auto It = GroupList.rbegin(); It != GroupList.rend(); ++It)
    Register((*It)->FooterBand());
}

void TQRCustomController::Prepare()
{
  // Clients from an earlier run must not be notified in this one.
  NotifyList.clear();
  for (TQRCustomController* C : PrintBeforeList)
    C->Prepare();
  for (TQRCustomController* C : PrintAfterList)
    C->Prepare();
  for (TQRGroup* G : GroupList)
    G->Prepare();
  if (FParentReport && FOrgOwner)
    EvConstant = FParentReport->Functions()->GetConstant(FOrgOwner->Name());
}

void TQRCustomController::Unprepare()
{
  for (TQRCustomController* C : PrintBeforeList)
    C->Unprepare();
  for (TQRCustomController* C : PrintAfterList)
    C->Unprepare();
  for (TQRGroup* G : GroupList)
    G->Unprepare();
}

void TQRCustomController::RunBeforeClients()
{
  for (TQRCustomController* C : PrintBeforeList)
    C->Execute();
}

void TQRCustomController::RunAfterClients()
{
  for (TQRCustomController* C : PrintAfterList)
    C->Execute();
}

void TQRCustomController::Execute() {}

void TQRCustomController::PrintEmpty()
{
  RunBeforeClients();
  RunAfterClients();
}

bool TQRCustomController::ReportCancelled() const
{
  return !FParentReport || FParentReport->Cancelled() || !FParentReport->QRPrinter() ||
         FParentReport->QRPrinter()->Cancelled();
}

// Evaluates the groups from the outermost in and stops at the first change, marking it and all
// inner groups. With groups on country and city, a new country starts a new city group even if the
// city's value is equal. The marks serve twice: PrintGroupFooters closes what they name, then
// PrintGroupHeaders opens it for the next record.
bool TQRCustomController::CheckGroups()
{
  for (std::size_t I = 0; I < GroupList.size(); ++I) {
    GroupList[I]->CheckValue();
    if (!GroupList[I]->FReprint)
      continue;
    // An outer group that changes starts every inner group again.
    for (std::size_t J = I + 1; J < GroupList.size(); ++J) {
      TQRGroup& Inner = *GroupList[J];
      Inner.GroupValue = Inner.Evaluator->Value();
      Inner.FReprint = true;
      Inner.HasResult = true;
    }
    return true;
  }
  return false;
}

void TQRCustomController::PrintGroupHeaders()
{
  for (TQRGroup* G : GroupList) {
    if (!G->FReprint)
      continue;
    // A header that already came out among the repeated headers of a new page is skipped once, and
    // the flag is then cleared for the next group.
    if (!G->FPrintedInHeader) {
      FParentReport->PrintBand(G);
      G->FInGroup = true;
      G->PrintPageNumber = FParentReport->PageNumber();
      G->PrintColumnNumber = FParentReport->CurrentColumn();
    }
    G->FPrintedInHeader = false;
    G->FInGroup = true;
  }
}

void TQRCustomController::PrintGroupFooters()
{
  // Innermost group first, so that footers close in the reverse order of the headers.
  for (auto It = GroupList.rbegin(); It != GroupList.rend(); ++It) {
    TQRGroup* G = *It;
    if (!G->FReprint)
      continue;
    if (G->FooterBand())
      FParentReport->PrintBand(G->FooterBand());
    G->FInGroup = false;
    G->FPrintedInHeader = false;
  }
}

// ---------------------------------------------------------------------------
// TQRController

void TQRController::SetDataSet(TDataSet* Value)
{
  FDataSet = Value;
  if (Value)
    Value->FreeNotification(this);
}

void TQRController::Notification(TComponent* AComponent, TOperation Operation)
{
  TQRCustomController::Notification(AComponent, Operation);
  if (Operation != opRemove)
    return;
  // A run on the report's thread must not read what goes.
  if (FParentReport)
    FParentReport->StopBackground();
  if (AComponent == FDataSet)
    FDataSet = nullptr;
  if (AComponent == FMaster)
    FMaster = nullptr;
  if (AComponent == FDetail)
    FDetail = nullptr;
  if (AComponent == FHeader)
    FHeader = nullptr;
  if (AComponent == FFooter)
    FFooter = nullptr;
}

// The same order as in Execute: header, groups, clients before, detail, clients after, group
// footers, footer. Header, detail and footer may be null, which Register must allow.
void TQRController::RegisterBands(const std::function<void(TQRCustomBand*)>& Register)
{
  Register(FHeader);
  for (TQRGroup* G : GroupList)
    Register(G);
  for (TQRCustomController* C : PrintBeforeList)
    C->RegisterBands(Register);
  Register(FDetail);
  for (TQRCustomController* C : PrintAfterList)
    C->RegisterBands(Register);
  for (auto It = GroupList.rbegin(); It != GroupList.rend(); ++It)
    Register((*It)->FooterBand());
  Register(FFooter);
}

// Adds the dataset to the report's list, which TQRGroup::Prepare gives to its evaluator. A closed
// dataset is left out, and one shared by several controllers is entered once.
void TQRController::AddDataSets()
{
  if (!FDataSet || !FDataSet->Active() || !FParentReport)
    return;
  if (std::vector<TDataSet*>* Sets = FParentReport->AllDataSets())
    if (std::find(Sets->begin(), Sets->end(), FDataSet) == Sets->end())
      Sets->push_back(FDataSet);
}

// One pass through the bands and clients without a record; group headers and footers are left out.
void TQRController::PrintEmpty()
{
  if (FHeader)
    FParentReport->PrintBand(FHeader);
  RunBeforeClients();
  if (FDetail)
    FParentReport->PrintBand(FDetail);
  RunAfterClients();
  if (FFooter)
    FParentReport->PrintBand(FFooter);
}

// What the run goes on with after OnNeedData: the band or report that asks,
// the report, its form and this controller's dataset.
TEventHolds TQRController::NeedDataHolds()
{
  TEventHolds Holds = FParentReport->EventHolds(FSelfCheck);
  Holds.DataSet = FDataSet;
  return Holds;
}

// Runs the data loop for the report or for one sub-detail, which a master's loop calls once per
// record. Records come from the open dataset or, without one, from OnNeedData. Groups are compared
// after each step to the next record, so the change is seen one record late and the dataset must
// step back for the footers.
void TQRController::Execute()
{
  TCustomQRReport* Report = FParentReport;
  // True for the report's own controller; only then are column headers collected and progress set
  // to 100 at the end.
  const bool ForReport = dynamic_cast<TCustomQRReport*>(FSelfCheck) != nullptr;
  ColHeaders.clear();
  if (Report && ForReport) {
    if (TQRCustomBand* CH = Report->Bands()->ColumnHeaderBand(); CH && CH->BandEnabled())
      ColHeaders.emplace_back(CH->Name(), CH);
    for (TQRGroup* G : GroupList)
      if (G->ReprintOnNewPage())
        ColHeaders.emplace_back(G->Name(), G);
  }
  // Without a stored value CheckValue reports a change, so every group opens with the first
  // record.
  for (TQRGroup* G : GroupList)
    G->HasResult = false;
  const bool Open = FDataSet && FDataSet->Active();
  if (!Report || (!Open && !OnNeedData)) {
    if (Report && FPrintIfEmpty)
      PrintEmpty();
    return;
  }
  bool MoreData = true;
  Integer RecCount = 1;
  auto* QR = dynamic_cast<TQRReport*>(Report);
  // Progress follows the report's main dataset; a sub-detail on another dataset would make it jump
  // back with every master record.
  const bool Progressing = Open && QR && QR->DataSet() == FDataSet;
  if (Open) {
    if (Progressing)
      RecCount = QR->RecordCount();
    FDataSet->First();
    // An empty dataset prints its empty form here, if wanted, and then leaves at the check of
    // MoreData below, after the record count has been reset.
    MoreData = !FDataSet->Eof();
    if (!MoreData && FPrintIfEmpty)
      PrintEmpty();
  } else if (!Designing(Report) && !RaiseEvent(NeedDataHolds(), OnNeedData, FSelfCheck, MoreData)) {
    Report->Cancel();
    return;
  }
  FDetailNumber = 0;
  if (FDetail)
    FDetail->SetNotifyController(this);
  if (!MoreData)
    return;
  QRProcessMessages();
  if (ReportCancelled())
    return;
  Report->PrintBand(FHeader);
  if (ForReport && (Report->PageNumber() <= 1 || QRContinuingRun()))
    Report->PrintColumnHeaders();
  // The result is not needed: this call marks the groups, so that the first turn of the loop
  // prints their headers.
  CheckGroups();
  Report->UserCancel = false;
  while (MoreData) {
    QRProcessMessages();
    if (ReportCancelled() || (Report->PreparingDesignTime() && Report->PageNumber() > 1))
      break;
    // The record number published here starts at 0, while FDetailNumber is 1 during the first
    // record.
    SetQRCurrentRecordNumber(FDetailNumber);
    ++FDetailNumber;
    PrintGroupHeaders();
    RunBeforeClients();
    Report->PrintBand(FDetail);
    RunAfterClients();
    if (Open) {
      FDataSet->Next();
      MoreData = !FDataSet->Eof();
    } else {
      // The handler must set this to true to go on, whereas at the first call MoreData comes in as
      // true. At design time no handler runs, which gives exactly one record.
      MoreData = false;
      if (!Designing(Report) && !RaiseEvent(NeedDataHolds(), OnNeedData, FSelfCheck, MoreData)) {
        Report->Cancel();
        break;
      }
    }
    // With the values A, A, B the change shows on reaching B: the dataset goes back to the second
    // A for the footer, then on to B, whose header prints in the next turn.
    if (CheckGroups()) {
      // Footers print with the last record of the ending group current.
      if (Open)
        FDataSet->Prior();
      PrintGroupFooters();
      if (Open)
        FDataSet->Next();
    }
    if (Progressing && RecCount != 0) {
      // Record 50 of 200 gives 25. The printer is told just when the whole number changes, and a
      // record count of 0 is kept from the division above.
      const Integer Percent = FDetailNumber * 100 / RecCount;
      if (Percent != Report->QRPrinter()->Progress())
        Report->QRPrinter()->SetProgress(Percent);
    }
    if (Report->UserCancel)
      Report->Cancel();
    MoreData = MoreData && !Report->UserCancel;
    if (Report->PagesInPreview() > 0)
      MoreData = MoreData && Report->QRPrinter()->PageNumber() <= Report->PagesInPreview();
  }
  // A cancelled run ends without footers or summary.
  if (ReportCancelled())
    return;
  // Groups marked by the last check have had their footers, and unmarked ones are still open.
  // Turning the marks round therefore closes each group once: if just the inner of two groups
  // ended last, the outer one prints its footer now.
  for (TQRGroup* G : GroupList)
    G->FReprint = !G->FReprint;
  PrintGroupFooters();
  if (ForReport)
    Report->QRPrinter()->SetProgress(100);
  if (FFooter) {
    // A run may reach its footer without having printed anything, and the room left means
    // something only once there is a page.
    if (Report->PageNumber() == 0)
      Report->NewPage(true);
    if (FFooter->Size()->Height() > Report->AvailableSpace())
      Report->NewColumn();
    Report->PrintBand(FFooter);
  }
}

// ---------------------------------------------------------------------------
// TQRGroup

TQRGroup::TQRGroup(TComponent* AOwner) : TQRCustomBand(AOwner), Evaluator(std::make_unique<TQREvaluator>())
{
  FQRBandType = rbGroupHeader;
}

TQRGroup::~TQRGroup() = default;

void TQRGroup::SetParent(TWinControl* AParent)
{
  inherited::SetParent(AParent);
  // A group placed on a report takes it as its master unless it has one already, so a master
  // chosen earlier is kept.
  if (!FMaster)
    if (auto* Report = dynamic_cast<TCustomQRReport*>(AParent))
      SetMaster(Report);
}

void TQRGroup::SetFooterBand(TQRCustomBand* Value)
{
  // The footer is stored before its type is set, as SetBandType makes the report list and place
  // its bands again.
  FFooterBand = Value;
  if (Value) {
    Value->FreeNotification(this);
    Value->SetBandType(rbGroupFooter);
  }
}

void TQRGroup::SetMaster(TComponent* Value)
{
  if (Value && !dynamic_cast<TCustomQRReport*>(Value) && !dynamic_cast<TQRControllerBand*>(Value))
    return;
  FMaster = Value;
  if (Value)
    Value->FreeNotification(this);
  if (FParentReport) {
    FParentReport->RebuildBandList();
    FParentReport->SetBandValues();
  }
}

void TQRGroup::Notification(TComponent* AComponent, TOperation Operation)
{
  inherited::Notification(AComponent, Operation);
  if (Operation != opRemove)
    return;
  if (AComponent == FFooterBand)
    FFooterBand = nullptr;
  if (AComponent == FMaster)
    FMaster = nullptr;
}

// The group must have its report by now. The evaluator gets the datasets and functions before the
// expression, whose names are looked up in them.
void TQRGroup::Prepare()
{
  Evaluator->SetDataSets(FParentReport->AllDataSets());
  Evaluator->SetEnvironment(FParentReport->Functions());
  Evaluator->Prepare(FExpression);
  HasResult = false;
  FInGroup = false;
  FPrintedInHeader = false;
  PrintPageNumber = 1;
}

void TQRGroup::Unprepare() { Evaluator->UnPrepare(); }

// Compares the expression's value with the one held for the running group and sets FReprint if a
// new group begins. The first value after HasResult is cleared counts as a change.
void TQRGroup::CheckValue()
{
  FReprint = false;
  const TQREvResult V = Evaluator->Value();
  if (!HasResult) {
    GroupValue = V;
    FReprint = true;
    HasResult = true;
    return;
  }
  bool Changed = false;
  // An error on either side is no change, and the held value stays, so one record that cannot be
  // evaluated does not split a group. Two good values of different kinds do differ, such as the
  // integer 1 and the string 1.
  if (V.Kind == resError || GroupValue.Kind == resError)
    Changed = V.Kind != GroupValue.Kind && V.Kind != resError && GroupValue.Kind != resError;
  else if (V.Kind != GroupValue.Kind)
    Changed = true;
  else
    switch (V.Kind) {
    case resInt: Changed = V.intResult != GroupValue.intResult; break;
    case resDouble: Changed = !(V.dblResult == GroupValue.dblResult); break;
    case resString: Changed = V.StringVal != GroupValue.StringVal; break;
    case resBool: Changed = V.booResult != GroupValue.booResult; break;
    case resError: break;
    }
  if (Changed) {
    GroupValue = V;
    FReprint = true;
  }
}

// ---------------------------------------------------------------------------
// TQRControllerBand and TQRSubDetail

TQRControllerBand::TQRControllerBand(TComponent* AOwner) : TQRCustomBand(AOwner)
{
  // During construction this runs the class's own CreateController, also when a TQRSubDetail is
  // being built. The controller is then told that the band stands for it, so clients name the band
  // as their master.
  FController = CreateController();
  FController->SetSelfCheck(this);
}

TQRControllerBand::~TQRControllerBand() = default;

std::unique_ptr<TQRCustomController> TQRControllerBand::CreateController()
{
  auto C = std::make_unique<TQRController>(this);
  C->SetDetail(this);
  return C;
}

void TQRControllerBand::SetParent(TWinControl* AParent)
{
  inherited::SetParent(AParent);
  if (!FMaster)
    if (auto* Report = dynamic_cast<TCustomQRReport*>(AParent))
      SetMaster(Report);
}

void TQRControllerBand::SetPrintBefore(bool Value)
{
  if (Value == FController->PrintBefore())
    return;
  FController->SetPrintBefore(Value);
  if (FParentReport) {
    FParentReport->RebuildBandList();
    FParentReport->SetBandValues();
  }
}

void TQRControllerBand::SetMaster(TComponent* Value)
{
  if (Value == this)
    return;
  // A circle of masters through controller bands is refused.
  for (TComponent* M = Value; M;) {
    if (M == this)
      return;
    auto* CB = dynamic_cast<TQRControllerBand*>(M);
    M = CB ? CB->Master() : nullptr;
  }
  FMaster = Value;
  // The band and its controller each keep the master and must agree; Notification clears both
  // together for the same reason.
  FController->SetMaster(Value);
  if (Value)
    Value->FreeNotification(this);
  if (FParentReport) {
    FParentReport->RebuildBandList();
    FParentReport->SetBandValues();
  }
}

// Makes the band's local function known to the report under the band's name. LocalVarCreated
// records that this band added it, so DeleteLocalFunction does not remove a function that belongs
// to the report. The name is read again for the deletion and must not change in between.
void TQRControllerBand::AddLocalFunction()
{
  const String Text = GetLocalFunctionText();
  if (Text.isEmpty() || !ParentReport() || Name().isEmpty())
    return;
  // A function of that name the report already has stays its own.
  TQREvEnvironment* Env = ParentReport()->Functions();
  if (Env->IndexOf(Name().toUpper()) >= 0)
    return;
  Env->AddFunction(Name(), Text);
  LocalVarCreated = true;
}

void TQRControllerBand::DeleteLocalFunction()
{
  if (!LocalVarCreated || !ParentReport())
    return;
  ParentReport()->Functions()->DeleteFunction(Name());
  LocalVarCreated = false;
}

void TQRControllerBand::Notification(TComponent* AComponent, TOperation Operation)
{
  inherited::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FMaster) {
    FMaster = nullptr;
    FController->SetMaster(nullptr);
  }
}

TQRSubDetail::TQRSubDetail(TComponent* AOwner)
  : TQRControllerBand(AOwner), FBands(std::make_unique<TQRSubDetailGroupBands>(this))
{
  FQRBandType = rbSubDetail;
}

TQRSubDetail::~TQRSubDetail() = default;

void TQRSubDetail::SetHeaderBand(TQRCustomBand* Value)
{
  // The controller must hold the band before SetBandType, which has the report build its band list
  // again.
  SubController()->SetHeader(Value);
  if (Value) {
    Value->FreeNotification(this);
    Value->SetBandType(rbGroupHeader);
  }
}

void TQRSubDetail::SetFooterBand(TQRCustomBand* Value)
{
  SubController()->SetFooter(Value);
  if (Value) {
    Value->FreeNotification(this);
    Value->SetBandType(rbGroupFooter);
  }
}

void TQRSubDetail::Notification(TComponent* AComponent, TOperation Operation)
{
  TQRControllerBand::Notification(AComponent, Operation);
  if (Operation != opRemove)
    return;
  if (AComponent == HeaderBand())
    SubController()->SetHeader(nullptr);
  if (AComponent == FooterBand())
    SubController()->SetFooter(nullptr);
  if (AComponent == DataSet())
    SubController()->SetDataSet(nullptr);
}

bool TQRSubDetailGroupBands::HasHeader() const { return Owner->HeaderBand() != nullptr; }
bool TQRSubDetailGroupBands::HasFooter() const { return Owner->FooterBand() != nullptr; }
TQRCustomBand* TQRSubDetailGroupBands::HeaderBand() const { return Owner->HeaderBand(); }
TQRCustomBand* TQRSubDetailGroupBands::FooterBand() const { return Owner->FooterBand(); }

void TQRSubDetailGroupBands::SetHasHeader(bool Value)
{
  if (Value == HasHeader() || !Owner->ParentReport())
    return;
  if (Value) {
    Owner->SetHeaderBand(Owner->ParentReport()->CreateBand(rbGroupHeader));
  } else {
    TQRCustomBand* B = Owner->HeaderBand();
    // The controller lets go of the band first, so it holds no pointer to it while the band is
    // destroyed and the report lays out the rest.
    Owner->SetHeaderBand(nullptr);
    delete B;
  }
}

void TQRSubDetailGroupBands::SetHasFooter(bool Value)
{
  if (Value == HasFooter() || !Owner->ParentReport())
    return;
  if (Value) {
    Owner->SetFooterBand(Owner->ParentReport()->CreateBand(rbGroupFooter));
  } else {
    TQRCustomBand* B = Owner->FooterBand();
    // As with the header, the reference goes before the band does.
    Owner->SetFooterBand(nullptr);
    delete B;
  }
}
