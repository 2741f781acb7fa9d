// SearchPanelsEh.h: the search strip of a grid: a search box ("Поиск...")
// with its five small buttons (hit count, filter, next, previous, options),
// which turns keys and clicks into actions on its master control. Every
// action on the master control is left to a descendant.
#pragma once

#include "gridlib/dbgrid/DBGridEhSearchPanel.h"
#include "gridlib/editors/DBCtrlsEh.h"
#include "gridlib/foundation/ToolCtrlsEh.h"

#include <array>

class TSearchPanelControlEh;

enum TDBGridEhNavigatorFindBtn {
  gnfbSearchInfoBoxEh, gnfbCancelSearchFilterEh, gnfbFindNextEh, gnfbFindPrevEh, gnfbOptionsEh
};

// The search box; its owner is the panel.
class TSearchPanelTextEditEh : public TDBComboBoxEh {
  VELMORA_CLASS(TSearchPanelTextEditEh)
  using inherited = TDBComboBoxEh;
public:
  explicit TSearchPanelTextEditEh(TComponent* AOwner);
  TSearchPanelControlEh* SearchPanel() const;
  bool IsEmptyState() const { return FIsEmptyState; }
  bool MiniHeight() const { return FMiniHeight; }
  void SetMiniHeight(bool Value) { FMiniHeight = Value; }
  bool TextAppliedAsFilter() const { return FTextAppliedAsFilter; }
  // Puts a text in without a user change.
  void SetTextInternal(const String& Value);
  void CancelSearchEditorMode();
  void ApplySearchFilter();
  void ClearSearchFilter();
  // Empties the box after the filter went: the cancel button filters again.
  void CancelFilter();
  TNotifyEvent FOnUpdateModified;

protected:
  virtual TColor GetBorderColor();
  virtual void UserChanged();
  virtual void DrawBorder();
  void Change() override;
  void DoEnter() override;
  void DoExit() override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyPress(QChar& Key) override;
  void KeyUp(Word& Key, TShiftState Shift) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void CMMouseEnter(TMessage& Message) override;
  void CMMouseLeave(TMessage& Message) override;
  void CalcEditRect(TRect& Rect) override;

private:
  friend class TSearchPanelControlEh;
  void UpdateModified();
  bool FInternalChanging = false;
  bool FIsEmptyState = true;
  bool FMiniHeight = false;
  bool FTextAppliedAsFilter = false;
};

// A small button of the strip; the hit-count box paints the panel's count.
class TNavFindButtonEh : public TCustomSpeedButtonEh {
  VELMORA_CLASS(TNavFindButtonEh)
  using inherited = TCustomSpeedButtonEh;
public:
  explicit TNavFindButtonEh(TComponent* AOwner);
  TDBGridEhNavigatorFindBtn Index() const { return FIndex; }
  // The picture it shows: 9 + index, or 10 and 14 for the filter button.
  Integer ImageIndex() const { return FImageIndex; }
  void SetImageIndex(Integer Value);
  TMouseEvent FOnPostMouseDown;

protected:
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;

private:
  friend class TSearchPanelControlEh;
  void DrawGlyph(TCanvas* C, const TRect& R);
  TDBGridEhNavigatorFindBtn FIndex = gnfbSearchInfoBoxEh;
  Integer FImageIndex = -1;
};

class TSearchPanelControlEh : public TCustomControl {
  VELMORA_CLASS(TSearchPanelControlEh)
  using inherited = TCustomControl;
public:
  explicit TSearchPanelControlEh(TComponent* AOwner);
  ~TSearchPanelControlEh() override;

  TSearchPanelTextEditEh* FindEditor() const { return FFindEditor; }
  TNavFindButtonEh* FindButton(TDBGridEhNavigatorFindBtn Index) const { return FindButtons[std::size_t(Index)]; }
  TSearchPanelLocationEh Location() const { return FLocation; }
  void SetLocation(TSearchPanelLocationEh Value);
  Integer ButtonWidth() const { return FButtonWidth; }
  void InitItems();
  void ResetVisibleControls();
  Integer CalcAutoHeight();
  Integer CalcAutoWidthForHeight(Integer ANewHeight) { return ANewHeight * 4 + 120; }
  String GetSearchingText() const;
  bool IsSearchingState() const;

  // Virtual operations, in the order descendants know them.
  virtual Integer GetSearchInfoBoxWidth() { return 0; }
  virtual bool CancelSearchFilterEnable();
  virtual TSearchPanelTextEditEh* CreateFindEditor();
  virtual bool GetMasterControlSearchEditMode();
  virtual String GetSearchInfoText() { return String(); }
  virtual bool OptionsButtonVisible() { return false; }
  virtual bool MasterControlFilterEnabled();
  virtual void AcquireMasterControlFocus();
  virtual void FindButtonMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  virtual void GetOptionsPopupMenu(TPopupMenu*& Menu);
  virtual void CancelSearchEditorMode();
  virtual void FindButtonClick(TObject* Sender);
  virtual void DrawNonClientBorder() {}
  virtual void ExecuteFindButtonAction(TDBGridEhNavigatorFindBtn Index);
  virtual void FindEditorKeyDown(Word& Key, TShiftState Shift);
  virtual void FindEditorKeyPress(QChar& Key);
  virtual void FindEditorKeyUp(Word& Key, TShiftState Shift);
  virtual void FindEditorUserChanged() {}
  virtual void MasterControlApplySearchFilter();
  virtual void MasterControlCancelSearchEditorMode();
  virtual void MasterControlFindNext();
  virtual void MasterControlFindPrev();
  virtual void MasterControlProcessFindEditorKeyDown(Word& Key, TShiftState Shift);
  virtual void ProcessMasterControlSearchPanelFindEditorKeyPress(QChar& Key);
  virtual void MasterControlProcessFindEditorKeyUp(Word& Key, TShiftState Shift);
  virtual void MasterControlRestartFind() {}
  virtual void ShowOptionsPopupMenu(TNavFindButtonEh* Button, TMouseButton MouseButton);
  virtual void SetMasterControlSearchEditMode(bool Value);
  virtual bool CanPerformSearchActionInMasterControl();
  virtual TColor GetFindEditorBorderColor();
  virtual TColor GetBorderColor();
  virtual bool FilterOnTyping();
  virtual bool FilterEnabled();
  virtual void ClearSearchFilter() {}
  virtual void ApplySearchFilter();
  virtual void GetPaintColors(TColor& FromColor, TColor& ToColor);
  virtual void RealignControls();
  virtual void UpdateLanguageVars();

  // The button-state update after the box's text or filter state changed.
  void UpdateFindButtonsState(TObject* Sender);

protected:
  void Paint() override;
  void Resize() override;

private:
  TMenuItemEh* FTestMenuItem = nullptr;   // owned as a component
  Integer FButtonWidth = 0;
  TSearchPanelTextEditEh* FFindEditor = nullptr;   // owned as a component
  TSearchPanelLocationEh FLocation = splGridTopEh;
  TPoint MinBtnSize{10, 10};
  std::array<TNavFindButtonEh*, 5> FindButtons{};
  bool FFindButtonsShown = false;
};

// The options menu every search panel shares, made on first use.
TPopupMenuEh* SearchPanelOptionsMenuEh();
