// ComCtrls.h: page control and tab sheets, progress bar, date-time picker
// and status bar.
#pragma once

#include "platform/gui/ExtCtrls.h"

class TPageControl;

class TTabSheet : public TWinControl {
  VELMORA_CLASS(TTabSheet)
  using inherited = TWinControl;
public:
  explicit TTabSheet(TComponent* AOwner);
  ~TTabSheet() override;
  TPageControl* PageControl() const { return FPageControl; }
  void SetPageControl(TPageControl* Value);
  Integer PageIndex() const;
  void SetPageIndex(Integer Value);
  bool TabVisible() const { return FTabVisible; }
  void SetTabVisible(bool Value);
  Integer ImageIndex() const { return FImageIndex; }
  void SetImageIndex(Integer Value) { FImageIndex = Value; }
  void SetParent(TWinControl* AParent) override;
protected:
  friend class TPageControl;
  QWidget* CreateWidget(QWidget* ParentWidget) override;
  // The tab widget places the sheet; its bounds follow the widget.
  void UpdateWidgetBounds() override {}
  void CMTextChanged(TMessage& Message) override;
private:
  TPageControl* FPageControl = nullptr;
  bool FTabVisible = true;
  Integer FImageIndex = -1;
};

using TTabChangingEvent = std::function<void(TObject* Sender, bool& AllowChange)>;

class TPageControl : public TWinControl {
  VELMORA_CLASS(TPageControl)
  using inherited = TWinControl;
public:
  explicit TPageControl(TComponent* AOwner);
  ~TPageControl() override;
  Integer PageCount() const { return Integer(FPages.size()); }
  TTabSheet* Pages(Integer Index) const { return FPages.at(std::size_t(Index)); }
  TTabSheet* ActivePage() const { return FActivePage; }
  void SetActivePage(TTabSheet* Value);
  Integer ActivePageIndex() const;
  void SetActivePageIndex(Integer Value);
  void SelectNextPage(bool GoForward);
  TRect DisplayRect() const;

  TNotifyEvent OnChange;
  TTabChangingEvent OnChanging;

protected:
  friend class TTabSheet;
  QWidget* CreateWidget(QWidget* ParentWidget) override;
  void InitializeWidget() override;
  void AdjustClientRect(TRect& Rect) override;
  void Loaded() override;
  void InsertPage(TTabSheet* Page);
  void RemovePage(TTabSheet* Page);
  void UpdateTabs();
  void UserChangedTab(int Index);
private:
  std::vector<TTabSheet*> FPages;
  TTabSheet* FActivePage = nullptr;
  bool FSyncing = false;
};

enum class TProgressBarOrientation { pbHorizontal, pbVertical };
using enum TProgressBarOrientation;

class TProgressBar : public TWinControl {
  VELMORA_CLASS(TProgressBar)
  using inherited = TWinControl;
public:
  explicit TProgressBar(TComponent* AOwner);
  Integer Min() const { return FMin; }
  void SetMin(Integer Value);
  Integer Max() const { return FMax; }
  void SetMax(Integer Value);
  Integer Position() const { return FPosition; }
  void SetPosition(Integer Value);
  Integer Step() const { return FStep; }
  void SetStep(Integer Value) { FStep = Value; }
  TProgressBarOrientation Orientation() const { return FOrientation; }
  void SetOrientation(TProgressBarOrientation Value);
  // Kept and written back; the bar is drawn smooth whatever it says.
  bool Smooth() const { return FSmooth; }
  void SetSmooth(bool Value) { FSmooth = Value; }
  void StepIt() { SetPosition(FPosition + FStep >= FMax ? FMin + (FPosition + FStep - FMax) : FPosition + FStep); }
  void StepBy(Integer Delta) { SetPosition(FPosition + Delta); }
protected:
  // A position read before its range is held to it here.
  void Loaded() override;
  QWidget* CreateWidget(QWidget* ParentWidget) override;
  void InitializeWidget() override;
private:
  void Sync();
  Integer FMin = 0;
  Integer FMax = 100;
  Integer FPosition = 0;
  Integer FStep = 10;
  TProgressBarOrientation FOrientation = pbHorizontal;
  bool FSmooth = false;
};

enum class TDateTimeKind { dtkDate, dtkTime };
using enum TDateTimeKind;
enum class TDTDateFormat { dfShort, dfLong };
using enum TDTDateFormat;
enum class TDTDateMode { dmComboBox, dmUpDown };
using enum TDTDateMode;

class TDatePickerBox;

// A date (or a time) typed whole, as it reads: digits typed over the value
// replace it from the element the caret is in, a separator moves on, and
// the whole text is read when the box is left or its value is asked for.
// A text that names no date is refused with a message naming the box; the
// value stays what it was.
class TDateTimePicker : public TWinControl {
  VELMORA_CLASS(TDateTimePicker)
  using inherited = TWinControl;
  friend class TDatePickerBox;
public:
  explicit TDateTimePicker(TComponent* AOwner);
  ~TDateTimePicker() override;
  TDateTime DateTime() const;
  void SetDateTime(TDateTime Value);
  TDate Date() const;
  void SetDate(TDate Value);
  TTime Time() const;
  void SetTime(TTime Value);
  TDateTimeKind Kind() const { return FKind; }
  void SetKind(TDateTimeKind Value);
  TDTDateFormat DateFormat() const { return FDateFormat; }
  void SetDateFormat(TDTDateFormat Value);
  TDTDateMode DateMode() const { return FDateMode; }
  void SetDateMode(TDTDateMode Value) { FDateMode = Value; }
  String Format() const { return FFormat; }
  void SetFormat(const String& Value);
  TDate MinDate() const { return FMinDate; }
  void SetMinDate(TDate Value) { FMinDate = Value; }
  TDate MaxDate() const { return FMaxDate; }
  void SetMaxDate(TDate Value) { FMaxDate = Value; }
  bool Checked() const { return FChecked; }
  void SetChecked(bool Value) { FChecked = Value; }
  bool ShowCheckbox() const { return FShowCheckbox; }
  void SetShowCheckbox(bool Value) { FShowCheckbox = Value; }
  TNotifyEvent OnChange;
  // Reads the text typed into the box, if any, into the value; a text that
  // names no date raises EConvertError with a message naming the box, and
  // the value and the text stay as they are.
  void ReadTyped();
  // What the box is called in messages: its label's caption.
  String BoxName() const;
protected:
  QWidget* CreateWidget(QWidget* ParentWidget) override;
  void InitializeWidget() override;
  void WMGetDlgCode(TMessage& Message) override;
  void Dispatch(TMessage& Message) override;
  void DoEnter() override;
  virtual void Change();
private:
  static constexpr UINT CM_DATEREVALIDATE = CM_BASE + 0x201;
  void Sync();
  String DisplayFormat() const;
  void SetValue(TDateTime Value);
  // Reads the typed text into the value; else answers why it names no date.
  String ReadTypedText();
  TDateTime FDateTime;
  TDateTimeKind FKind = dtkDate;
  TDTDateFormat FDateFormat = dfShort;
  TDTDateMode FDateMode = dmComboBox;
  String FFormat;
  TDate FMinDate;
  TDate FMaxDate;
  bool FChecked = true;
  bool FShowCheckbox = false;
  bool FTyped = false;   // the box holds a text typed since the value was shown
};

enum class TStatusPanelStyle { psText, psOwnerDraw };
using enum TStatusPanelStyle;

class TStatusPanel : public TCollectionItem {
  VELMORA_CLASS(TStatusPanel)
  using inherited = TCollectionItem;
public:
  explicit TStatusPanel(TCollection* Collection);
  String Text() const { return FText; }
  void SetText(const String& Value);
  Integer Width() const { return FWidth; }
  void SetWidth(Integer Value);
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);
  TBevelCut Bevel() const { return FBevel; }
  void SetBevel(TBevelCut Value);
  TStatusPanelStyle Style() const { return FStyle; }
  void SetStyle(TStatusPanelStyle Value) { FStyle = Value; }
private:
  String FText;
  Integer FWidth = 50;
  TAlignment FAlignment = taLeftJustify;
  TBevelCut FBevel = bvLowered;
  TStatusPanelStyle FStyle = psText;
};

class TStatusBar;

class TStatusPanels : public TCollection {
  VELMORA_CLASS(TStatusPanels)
  using inherited = TCollection;
public:
  explicit TStatusPanels(TStatusBar* AStatusBar);
  TStatusPanel* Add() { return static_cast<TStatusPanel*>(TCollection::Add()); }
  TStatusPanel* Items(Integer Index) const { return static_cast<TStatusPanel*>(TCollection::Items(Index)); }
protected:
  void Update(TCollectionItem* Item) override;
  TPersistent* GetOwner() const override;
private:
  TStatusBar* FStatusBar;
};

class TStatusBar : public TCustomControl {
  VELMORA_CLASS(TStatusBar)
  using inherited = TCustomControl;
public:
  explicit TStatusBar(TComponent* AOwner);
  ~TStatusBar() override;
  TStatusPanels* Panels() const { return FPanels.get(); }
  void SetPanels(TStatusPanels* Value) { FPanels->Assign(Value); }
  bool SimplePanel() const { return FSimplePanel; }
  void SetSimplePanel(bool Value);
  String SimpleText() const { return FSimpleText; }
  void SetSimpleText(const String& Value);
  bool SizeGrip() const { return FSizeGrip; }
  void SetSizeGrip(bool Value) { FSizeGrip = Value; }
protected:
  void Paint() override;
private:
  std::unique_ptr<TStatusPanels> FPanels;
  bool FSimplePanel = false;
  String FSimpleText;
  bool FSizeGrip = true;
};

enum class TUDAlignButton { udLeft, udRight };
using enum TUDAlignButton;
enum class TUDOrientation { udHorizontal, udVertical };
using enum TUDOrientation;
enum class TUDBtnType { btNext, btPrev };
using enum TUDBtnType;
using TUDClickEvent = std::function<void(TObject* Sender, TUDBtnType Button)>;
using TUDChangingEvent = std::function<void(TObject* Sender, bool& AllowChange)>;

// Two arrow buttons that step a number; with an associate (an edit) the
// number is the associate's text, which the buttons rewrite.
class TUpDown : public TWinControl {
  VELMORA_CLASS(TUpDown)
  using inherited = TWinControl;
public:
  explicit TUpDown(TComponent* AOwner);
  ~TUpDown() override;
  // Sits the buttons beside Value (on the side AlignButton says), taking
  // their width from it.
  TWinControl* Associate() const { return FAssociate; }
  void SetAssociate(TWinControl* Value);
  TUDAlignButton AlignButton() const { return FAlignButton; }
  void SetAlignButton(TUDAlignButton Value) { FAlignButton = Value; }
  bool ArrowKeys() const { return FArrowKeys; }
  void SetArrowKeys(bool Value) { FArrowKeys = Value; }
  SmallInt Min() const { return FMin; }
  void SetMin(SmallInt Value);
  SmallInt Max() const { return FMax; }
  void SetMax(SmallInt Value);
  Integer Increment() const { return FIncrement; }
  void SetIncrement(Integer Value) { FIncrement = Value; }
  // With an associate, the number its text holds (the last good one when
  // the text is no number).
  SmallInt Position() const;
  void SetPosition(SmallInt Value);
  bool Thousands() const { return FThousands; }
  void SetThousands(bool Value);
  bool Wrap() const { return FWrap; }
  void SetWrap(bool Value) { FWrap = Value; }
  TUDOrientation Orientation() const { return FOrientation; }
  void SetOrientation(TUDOrientation Value);

  TUDClickEvent OnClick;
  TUDChangingEvent OnChanging;

  // A press of one of the arrows, as the user's click makes it.
  virtual void Click(TUDBtnType Button);

protected:
  // A position read before its range is held to it here.
  void Loaded() override;
  QWidget* CreateWidget(QWidget* ParentWidget) override;
  void InitializeWidget() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  void UpdateAssociate();
  String PositionText(SmallInt Value) const;
  TWinControl* FAssociate = nullptr;
  TUDAlignButton FAlignButton = udRight;
  bool FArrowKeys = true;
  SmallInt FMin = 0;
  SmallInt FMax = 100;
  Integer FIncrement = 1;
  SmallInt FPosition = 0;
  bool FThousands = true;
  bool FWrap = false;
  TUDOrientation FOrientation = udVertical;
};

void RegisterComCtrlsClasses();
