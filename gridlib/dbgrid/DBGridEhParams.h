// DBGridEhParams.h: the parameter objects of the grid's areas: titles, indicator,
// footers, lines, tree view and the picture behind the cells.
// Part of DBGridEh.h, which includes it where these classes stand; include
// DBGridEh.h, not this header.
#pragma once

enum TSortMarkerStyleEh { smstDefaultEh, smstClassicEh, smst3DFrameEh, smstFrameEh, smstSolidEh, smstThemeDefinedEh };
enum TDBGridHorzEmptySpaceStyleEh { deshNonEh, deshExtendTitleWideSpaceEh, deshExtendGridWideSpaceEh };

// A setting that follows a default until it is set: the stored value counts
// only while Stored, and switching Stored takes the default over.
template <class T>
struct TStoredSettingEh {
  T Value{};
  bool Stored = false;
  T Get(T Default) const { return Stored ? Value : Default; }
  // False when nothing changed.
  bool Set(T NewValue)
  {
    if (Stored && NewValue == Value)
      return false;
    Stored = true;
    Value = NewValue;
    return true;
  }
  bool SetStored(bool NewStored, T Default)
  {
    if (NewStored == Stored)
      return false;
    Value = Default;
    Stored = NewStored;
    return true;
  }
};

// What the title, indicator and footer areas share: their lines, the colours
// of those lines and the fill of their cells.
class TDBGridAreaParamsEh : public TPersistent {
  VELMORA_CLASS(TDBGridAreaParamsEh)
public:
  explicit TDBGridAreaParamsEh(TCustomDBGridEh* AGrid) : FGrid(AGrid) {}
  void Assign(TPersistent* Source) override;

  TCustomDBGridEh* Grid() const { return FGrid; }
  // Without a stored value the lines follow dgColLines and dgRowLines.
  bool VertLines() const;
  void SetVertLines(bool Value);
  bool VertLinesStored() const { return FVertLines.Stored; }
  void SetVertLinesStored(bool Value);
  bool HorzLines() const;
  void SetHorzLines(bool Value);
  bool HorzLinesStored() const { return FHorzLines.Stored; }
  void SetHorzLinesStored(bool Value);
  // clDefault: the grid line parameters' dark colour.
  TColor VertLineColor() const { return FVertLineColor; }
  void SetVertLineColor(TColor Value);
  TColor HorzLineColor() const { return FHorzLineColor; }
  void SetHorzLineColor(TColor Value);
  TGridCellFillStyleEh FillStyle() const { return FFillStyle; }
  void SetFillStyle(TGridCellFillStyleEh Value);

  virtual TColor GetVertLineColor();
  virtual TColor GetHorzLineColor();
  virtual TColor DefaultVertLineColor();
  virtual TColor DefaultHorzLineColor();
  // The fill the cells are drawn with: the default follows the grid's
  // flatness, the area's 3D option and themed drawing.
  virtual TGridCellFillStyleEh GetActualFillStyle() const;

protected:
  TPersistent* GetOwner() const override;
  // The option that raises the area's cells.
  virtual TDBGridEhOption Raised3DOption() const { return dghFixed3D; }
  virtual void LinesChanged();
  // A repaint of the grid for a change that moves nothing.
  void Repaint();

  TCustomDBGridEh* FGrid;

private:
  TStoredSettingEh<bool> FHorzLines;
  TStoredSettingEh<bool> FVertLines;
  TColor FHorzLineColor = clDefault;
  TColor FVertLineColor = clDefault;
  TGridCellFillStyleEh FFillStyle = cfstDefaultEh;
};

// The font of an area of the grid: a copy of the grid's font while
// ParentFont, its own once changed (unless the grid itself changes it).
class TDBGridFontParamsEh : public TDBGridAreaParamsEh {
  VELMORA_CLASS(TDBGridFontParamsEh)
public:
  explicit TDBGridFontParamsEh(TCustomDBGridEh* AGrid);
  ~TDBGridFontParamsEh() override;

  TFont* Font() const { return FFont.get(); }
  void SetFont(TFont* Value) { FFont->Assign(Value); }
  bool ParentFont() const { return FParentFont; }
  void SetParentFont(bool Value);
  bool IsFontStored() const { return !FParentFont; }
  // The grid's font copied in without clearing ParentFont.
  void RefreshDefaultFont();

protected:
  void AssignFont(TDBGridFontParamsEh* Source);
  // Whether the grid itself is changing this font.
  virtual bool GridChangesFont() const = 0;
  virtual void FontChanged() = 0;
  virtual void ParentFontChanged() = 0;

private:
  std::unique_ptr<TFont> FFont;
  bool FParentFont = true;
  bool FRefreshing = false;
};

class TDBGridTitleParamsEh : public TDBGridFontParamsEh {
  VELMORA_CLASS(TDBGridTitleParamsEh)
public:
  explicit TDBGridTitleParamsEh(TCustomDBGridEh* AGrid) : TDBGridFontParamsEh(AGrid) {}
  void Assign(TPersistent* Source) override;
  // Titles filled edge to edge: no lines between the data titles.
  bool BorderInFillStyle() const { return FBorderInFillStyle; }
  void SetBorderInFillStyle(bool Value);

  // Without a stored value: the grid's FixedColor.
  TColor Color() const;
  void SetColor(TColor Value);
  bool ColorStored() const { return FColor.Stored; }
  void SetColorStored(bool Value);
  // Without a stored value: the grid's Color.
  TColor SecondColor() const;
  void SetSecondColor(TColor Value);
  bool SecondColorStored() const { return FSecondColor.Stored; }
  void SetSecondColorStored(bool Value);
  // Without a stored value: the shared style's marker style.
  TSortMarkerStyleEh SortMarkerStyle() const;
  void SetSortMarkerStyle(TSortMarkerStyleEh Value);
  bool SortMarkerStyleStored() const { return FSortMarkerStyle.Stored; }
  void SetSortMarkerStyleStored(bool Value);
  TCustomImageList* Images() const { return FImages; }
  void SetImages(TCustomImageList* Value);
  TPopupMenu* PopupMenu() const { return FPopupMenu; }
  void SetPopupMenu(TPopupMenu* Value);
  bool MultiTitle() const { return FMultiTitle; }
  void SetMultiTitle(bool Value);
  Integer RowHeight() const { return FRowHeight; }
  void SetRowHeight(Integer Value);
  Integer RowLines() const { return FRowLines; }
  void SetRowLines(Integer Value);
  Integer VTitleMargin() const { return FVTitleMargin; }
  void SetVTitleMargin(Integer Value);

  virtual TColor DefaultSecondColor();
  TGridCellFillStyleEh GetActualFillStyle() const override;

protected:
  bool GridChangesFont() const override;
  void FontChanged() override;
  void ParentFontChanged() override;
  void LinesChanged() override;

private:
  friend class TCustomDBGridEh;
  bool FBorderInFillStyle = false;
  TStoredSettingEh<TColor> FColor{clDefault, false};
  TCustomImageList* FImages = nullptr;    // not owned
  bool FMultiTitle = false;
  TPopupMenu* FPopupMenu = nullptr;       // not owned
  Integer FRowHeight = 0;
  Integer FRowLines = 0;
  TStoredSettingEh<TColor> FSecondColor{clDefault, false};
  TStoredSettingEh<TSortMarkerStyleEh> FSortMarkerStyle{smstDefaultEh, false};
  Integer FVTitleMargin = 10;
};

class TDBGridIndicatorParamsEh : public TDBGridAreaParamsEh {
  VELMORA_CLASS(TDBGridIndicatorParamsEh)
public:
  explicit TDBGridIndicatorParamsEh(TCustomDBGridEh* AGrid) : TDBGridAreaParamsEh(AGrid) {}
  void Assign(TPersistent* Source) override;

  // Without a stored value: the grid's FixedColor.
  TColor Color() const;
  void SetColor(TColor Value);
  bool ColorStored() const { return FColor.Stored; }
  void SetColorStored(bool Value);
  Integer RecNoShowStep() const { return FRecNoShowStep; }
  void SetRecNoShowStep(Integer Value);

private:
  TStoredSettingEh<TColor> FColor{clDefault, false};
  Integer FRecNoShowStep = 1;
};

class TDBGridFooterParamsEh : public TDBGridFontParamsEh {
  VELMORA_CLASS(TDBGridFooterParamsEh)
public:
  explicit TDBGridFooterParamsEh(TCustomDBGridEh* AGrid) : TDBGridFontParamsEh(AGrid) {}
  void Assign(TPersistent* Source) override;

  // clDefault: the grid's Color.
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  virtual TColor GetColor() const;
  Integer RowHeight() const { return FRowHeight; }
  void SetRowHeight(Integer Value);
  Integer RowLines() const { return FRowLines; }
  void SetRowLines(Integer Value);
  // The height of footer row Index (without its line) as the grid last
  // measured it; 0 before that.
  Integer CalculatedRowHeight(Integer Index) const
  {
    return Index >= 0 && Index < Integer(FCalculatedRowHeights.size()) ? FCalculatedRowHeights[std::size_t(Index)] : 0;
  }
  void SetCalculatedRowHeights(std::vector<Integer> Value) { FCalculatedRowHeights = std::move(Value); }

protected:
  TDBGridEhOption Raised3DOption() const override { return dghFooter3D; }
  bool GridChangesFont() const override;
  void FontChanged() override;
  void ParentFontChanged() override;

private:
  TColor FColor = clDefault;
  Integer FRowHeight = 0;
  Integer FRowLines = 0;
  std::vector<Integer> FCalculatedRowHeights;
};

// Line settings: data lines follow the grid's dgRowLines and dgColLines.
class TDBGridLineParamsEh : public TDBAxisGridLineParamsEh {
  VELMORA_CLASS(TDBGridLineParamsEh)
public:
  explicit TDBGridLineParamsEh(TCustomDBGridEh* AGrid);
  void Assign(TPersistent* Source) override;
  bool DefaultDataHorzLines() override;
  bool DefaultDataVertLines() override;
  void SetGridBoundaries(bool Value) override;
  // Lines below the last row come and go with dghExtendVertLines.
  void SetVertEmptySpaceStyle(TDrawEmptySpaceStyle Value) override;
  TDBGridLinesColorSchemeEh GetActualColorScheme() override;
  TDBGridHorzEmptySpaceStyleEh HorzEmptySpaceStyle() const { return FHorzEmptySpaceStyle; }
  void SetHorzEmptySpaceStyle(TDBGridHorzEmptySpaceStyleEh Value);
  TCustomDBGridEh* Grid() const;
  // The data line colours as set, clDefault when not.
  TColor RawDataVertColor() const { return FDataVertColor; }
  TColor RawDataHorzColor() const { return FDataHorzColor; }

private:
  TDBGridHorzEmptySpaceStyleEh FHorzEmptySpaceStyle = deshNonEh;
};

class TGridTreeViewParamsEh : public TPersistent {
  VELMORA_CLASS(TGridTreeViewParamsEh)
public:
  explicit TGridTreeViewParamsEh(TCustomDBGridEh* AGrid) : FGrid(AGrid) {}
  void Assign(TPersistent* Source) override;
  TTreeViewGlyphStyleEh GlyphStyle() const { return FGlyphStyle; }
  void SetGlyphStyle(TTreeViewGlyphStyleEh Value);
  // tvgsDefaultEh resolved through the shared style.
  TTreeViewGlyphStyleEh GetActualGlyphStyle() const;
  bool ShowTreeLines() const { return FShowTreeLines; }
  void SetShowTreeLines(bool Value);

protected:
  TPersistent* GetOwner() const override;

private:
  TCustomDBGridEh* FGrid;
  TTreeViewGlyphStyleEh FGlyphStyle = tvgsDefaultEh;
  bool FShowTreeLines = true;
};

// The picture behind the cells, kept off the areas it excludes.
class TDBGridBackgroundDataEh : public TGridBackgroundDataEh {
  VELMORA_CLASS(TDBGridBackgroundDataEh)
  using inherited = TGridBackgroundDataEh;
public:
  explicit TDBGridBackgroundDataEh(TCustomDBGridEh* AGrid);
  void Assign(TPersistent* Source) override;
  bool ExcludeTitle() const { return FExcludeTitle; }
  void SetExcludeTitle(bool Value);
  bool ExcludeIndicator() const { return FExcludeIndicator; }
  void SetExcludeIndicator(bool Value);
  bool ExcludeFooter() const { return FExcludeFooter; }
  void SetExcludeFooter(bool Value);
  TRect BoundRect() override;

private:
  void SetExclude(bool& Field, bool Value);
  bool FExcludeFooter = false;
  bool FExcludeIndicator = false;
  bool FExcludeTitle = false;
};
