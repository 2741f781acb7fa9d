// DBGridEhDataGroups.h: data grouping bound to the grid: levels by column, the grouping
// panel, and the parameters of group rows and group footers.
// Part of DBGridEh.h, which includes it where these classes stand; include
// DBGridEh.h, not this header.
#pragma once

class TDBGridEhDataGroupsEh;

// Keeps the panel's own colour and a plain pointer back to the groups object. That object owns the
// panel through a unique_ptr, so the panel must not free or outlive what it points at.
class TDBGridEhGroupingPanelEh : public TPersistent {
  VELMORA_CLASS(TDBGridEhGroupingPanelEh)
public:
  explicit TDBGridEhGroupingPanelEh(TDBGridEhDataGroupsEh* DataGroups) : FDataGroups(DataGroups) {}
  // clDefault reads as the style's panel colour.
  TColor Color() const;
  void SetColor(TColor Value);
  // What a description stores: the colour set, clDefault for the style's.
  TColor StoredColor() const { return FColor; }

private:
  TDBGridEhDataGroupsEh* FDataGroups;
  // While this stays clDefault, Color() resolves it through the style but StoredColor() still
  // returns clDefault, so a description does not freeze one style's colour into the form.
  TColor FColor = clDefault;
};

using TGetDBGridEhRowHeightEvent = std::function<void(TObject* Sender, Integer& Height)>;

class TDBGridEhDataGroupLevelEh;
using TDBGridEhDataGroupGetKeyValueEvent =
  std::function<void(TCustomDBGridEh* Sender, TDBGridEhDataGroupLevelEh* GroupLevel, Variant& KeyValue)>;
using TDBGridEhDataGroupGetGroupRowTextEvent =
  std::function<void(TCustomDBGridEh* Sender, TGroupDataTreeNodeEh* GroupDataTreeNode, String& GroupRowText)>;

// A grouping level tied to a grid column. It narrows the base's column to TColumnEh and adds three
// handlers for key value, key text and row text, each called with the grid as sender; the
// constructors are the base's own.
class TDBGridEhDataGroupLevelEh : public TGridDataGroupLevelEh {
  VELMORA_CLASS(TDBGridEhDataGroupLevelEh)
  using inherited = TGridDataGroupLevelEh;
public:
  using TGridDataGroupLevelEh::TGridDataGroupLevelEh;
  void Assign(TPersistent* Source) override;
  TColumnEh* Column() const;
  // The parameter type keeps out other kinds of column; the binding itself is left to the base.
  void SetColumn(TColumnEh* Value) { inherited::SetColumn(Value); }
  String ColumnName() const;
  void SetColumnName(const String& Value);
  TCustomDBGridEh* Grid() const;
  TDBGridEhDataGroupGetKeyValueEvent OnGetKeyValue;
  TDBGridEhDataGroupGetKeyValueAsTextEvent OnGetKeyValueAsText;
  TDBGridEhDataGroupGetGroupRowTextEvent OnGetGroupRowText;
  // A name, not a pointer: a level may be read before the grid's columns are there to bind to.
  String FLoadingColumnName;

  void DrawParamsChanged() override;
  String GetGroupRowText(TGroupDataTreeNodeEh* GroupDataTreeNode) override;
  Variant GetKeyValue() override;
  TField* KeyField() override;
  String GetKeyValueAsText(TGroupDataTreeNodeEh* GroupDataTreeNode) override;
};

// What OnDataGroupGetRowParams may change of a group row.
struct TGroupRowParamsEh {
  TColor FColor = clWindow;
  // This and FImageList are plain pointers that the struct does not free, so the objects behind
  // them must stay alive while the params are in use.
  TFont* FFont = nullptr;
  String FGroupRowText;
  Integer FImageIndex = -1;
  TCustomImageList* FImageList = nullptr;
  TGridDrawState FState;
};

// What OnDataGroupGetFooterParams may change of a group footer cell.
struct TGroupFooterParamsEh {
  TColor FColor = clWindow;
  TFont* FFont = nullptr;
  TGridDrawState FState;
  String FText;
  // Separate from FText: setting one here does not change the other.
  Variant FValue;
};

using TDBGridEhDataGroupGetRowParamsEvent =
  std::function<void(TCustomDBGridEh* Sender, TGroupDataTreeNodeEh* GroupDataTreeNode, TGroupRowParamsEh* Params)>;
using TDBGridEhDataGroupGetFooterParamsEvent =
  std::function<void(TCustomDBGridEh* Sender, TGroupDataTreeNodeEh* GroupDataTreeNode, TGroupFooterParamsEh* Params,
                     TGridDataGroupFooterColumnItemEh* FooterColumnItem)>;

// The grouping of one grid. Through the overrides the base asks for what it needs of the grid,
// such as columns, dataset and row heights, and reports what changed, such as the tree, the active
// levels or the draw parameters.
class TDBGridEhDataGroupsEh : public TGridDataGroupsEh {
  VELMORA_CLASS(TDBGridEhDataGroupsEh)
  using inherited = TGridDataGroupsEh;
public:
  explicit TDBGridEhDataGroupsEh(TCustomDBGridEh* AGrid);
  TCustomDBGridEh* Grid() const;
  TDBGridEhGroupingPanelEh* GroupPanel() const { return FGroupPanel.get(); }
  // Copies a colour and does not adopt Value: the panel object stays, so pointers taken from
  // GroupPanel() remain good. Value is read at once and must not be null.
  void SetGroupPanel(TDBGridEhGroupingPanelEh* Value) { FGroupPanel->SetColor(Value->Color()); }
  TDBGridEhDataGroupLevelEh* GroupLevel(Integer Index) const
  {
    // The cast is unchecked: it relies on the levels in this list having been created as
    // TDBGridEhDataGroupLevelEh.
    return static_cast<TDBGridEhDataGroupLevelEh*>(GroupLevels()->GetItem(Index));
  }
  TDBGridEhDataGroupLevelEh* ActiveLevel(Integer Index) const
  {
    // Index counts active levels here. With levels A and B and B alone active, ActiveLevel(0) is B
    // while GroupLevel(0) is A.
    return static_cast<TDBGridEhDataGroupLevelEh*>(ActiveGroupLevels(Index));
  }
  TGroupDataTreeNodeEh* CurDataNode() const;
  // Grouping works and at least one level is active.
  bool IsGroupingWorksWithLevel();
  virtual void ColumnDeleting(TColumnEh* Column);
  // Levels read with their column names bind once the grid has loaded.
  void ResolveColumnNames();
  Integer FTop = 0;
  // Starts at -1, which is no level's index.
  Integer FHotTrackGroupLevelIdx = -1;

  bool IsGroupingWorks() override;
  TColor DefaultFooterColor() const override;
  TFont* DefaultFooterFont() const override;
  void DrawParamsChanged() override;
  void RebuildActiveGroupLevels() override;
  void ResortActiveLevel(Integer LevelIndex, TSortOrderEh SortOrder) override;
  void ActiveChanged() override;
  void ActiveGroupingStructChanged() override;
  IMemTableEh* MemTable() override;
  TDataSet* DataSet() override;
  // The vector is the caller's own copy, so it does not follow later column changes; the pointers
  // in it are not owned.
  std::vector<TAxisBarEh*> GridColumns() override;
  bool GridLoading() const override;
  void GroupDataTreeChanged() override;
  Integer GroupNodeRowHeight(TGroupDataTreeNodeEh* Node) override;
  Integer RecordRowHeight() override;
  void DataRowHeightChanged(Integer Index) override;
  bool RecordSelected() override;
  // OwnsFlag ties the pair together: what this call writes into it has to be passed to the
  // matching EndAppendDataRec().
  void BeginAppendDataRec(bool& OwnsFlag) override;
  void EndAppendDataRec(bool OwnsFlag) override;
  bool HasCustomAggregateValue(TGridDataGroupFooterColumnItemEh* Item) override;
  bool CustomAggregateValue(TGridDataGroupFooterColumnItemEh* Item, Variant& AValue,
                            TGroupDataTreeNodeEh* Node) override;
  bool CustomFinalizeValue(TGridDataGroupFooterColumnItemEh* Item, Variant& AValue) override;
  bool CustomConvertToDisplayText(TGridDataGroupFooterColumnItemEh* Item, Variant& AValue,
                                  String& DisplayValue) override;
  void InvalidateGrid() override;

private:
  std::unique_ptr<TDBGridEhGroupingPanelEh> FGroupPanel;
};

