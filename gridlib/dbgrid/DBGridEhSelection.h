// DBGridEhSelection.h: the grid's selection: records by bookmark, a rectangle
// of cells, columns or all.
// Part of DBGridEh.h, which includes it where these classes stand; include
// DBGridEh.h, not this header.
#pragma once

// ---------------------------------------------------------------------------
// Selection: records by bookmark, a rectangle of cells, columns or all
// (DBGridEhSelection.cpp).

class TDBGridEhSelection;

// A cell by data column (an index into Columns, -1 unset) and record
// (empty bookmark unset).
struct TDBCell {
  Integer Col = -1;
  TBookmark Row;
};

using TDBGridSelectedRowsItemChangedEh =
    std::function<void(TCustomDBGridEh* Sender, const TBookmark& Item, TListNotification Action)>;

// Orders two columns by their place in the grid's columns.
Integer CompareColumnIndexEh(const TColumnEh* Item1, const TColumnEh* Item2);

// Columns, not owned.
class TColumnsEhList {
public:
  virtual ~TColumnsEhList() = default;
  Integer Count() const { return Integer(FList.size()); }
  TColumnEh* Items(Integer Index) const { return FList[std::size_t(Index)]; }
  Integer IndexOf(const TColumnEh* Column) const;
  void Add(TColumnEh* Column) { FList.push_back(Column); }
  void Insert(Integer Index, TColumnEh* Column) { FList.insert(FList.begin() + Index, Column); }
  void Delete(Integer Index) { FList.erase(FList.begin() + Index); }
  bool Remove(const TColumnEh* Column);
  virtual void Clear() { FList.clear(); }

protected:
  std::vector<TColumnEh*> FList;
};

// The grid's selected records (its SelectedRows), kept in the data set's
// present order; every change repaints the grid and reaches its events.
class TBookmarkListEh : public TBMListEh {
  VELMORA_CLASS(TBookmarkListEh)
  using inherited = TBMListEh;
public:
  explicit TBookmarkListEh(TCustomDBGridEh* AGrid);
  ~TBookmarkListEh() override;
  void SetCurrentRowSelected(bool Value) override;
  void AddItem(const TBookmark& Item) override;
  void InsertItem(Integer Index, const TBookmark& Item) override;
  void DeleteItem(Integer Index) override;
  void Clear() override;
  void Assign(TBookmarkListEh* Source);
  void AssignAsBaseRef(TBookmarkListEh* Source);
  // The grid cells of the listed records in view; (-1, -1, -1, -1) when none.
  TGridRect SelectionToGridRect();
  TCustomDBGridEh* Grid() const { return FGrid; }

protected:
  TDataSet* GetDataSet() const override;
  void Invalidate() override;
  void ListChanged() override;
  void UpdateState() override;

private:
  TCustomDBGridEh* FGrid;
};

class TDBGridEhSelectionCols : public TColumnsEhList {
public:
  explicit TDBGridEhSelectionCols(TCustomDBGridEh* AGrid);
  void Select(TColumnEh* ACol, bool AddSel);
  void InvertSelect(TColumnEh* ACol);
  void SelectShift(TColumnEh* ACol);
  void Clear() override;
  void Refresh();
  TGridRect SelectionToGridRect();
  TColumnEh* Anchor() const { return FAnchor; }
  TColumnEh* ShiftCol() const { return FShiftCol; }
  void AddInOrder(TColumnEh* ACol);

private:
  TDBGridEhSelection* Owner() const;
  void InvalidateColumn(TColumnEh* ACol);

  TColumnEh* FAnchor = nullptr;
  TCustomDBGridEh* FGrid;
  TColumnEh* FShiftCol = nullptr;
  TColumnsEhList FShiftSelectedCols;
};

// Two corner cells. Rows are compared in the data set's present order, so a
// rectangle spans the records the user sees between its corners, also after
// the data set re-sorted them.
class TDBGridEhSelectionRect {
public:
  explicit TDBGridEhSelectionRect(TCustomDBGridEh* AGrid) : FGrid(AGrid) {}
  void Select(Integer ACol, const TBookmark& ARow, bool AddSel);
  bool DataCellSelected(Integer DataCol, const TBookmark& DataRow);
  void Clear();
  void Assign(TDBGridEhSelectionRect* Source);
  TGridRect SelectionToGridRect();
  TBookmark TopRow();
  TBookmark BottomRow();
  Integer LeftCol();
  Integer RightCol();
  TCustomDBGridEh* Grid() const { return FGrid; }
  const TDBCell& Anchor() const { return FAnchor; }
  const TDBCell& ShiftCell() const { return FShiftCell; }
  // Whether the records may stand in another order than when the corners
  // were chosen (another sort, index or filter): the rows between the
  // corners would be others.
  bool DataOrderChanged();

private:
  void CheckActive(const char* Where);
  Integer Compare(const TBookmark& A, const TBookmark& B);

  TDBCell FAnchor;
  TCustomDBGridEh* FGrid;
  TDBCell FShiftCell;
  String FDataOrderKey;
};

class TDBGridEhSelection : public TObject {
  VELMORA_CLASS(TDBGridEhSelection)
public:
  explicit TDBGridEhSelection(TCustomDBGridEh* AGrid);
  ~TDBGridEhSelection() override;

  TDBGridEhSelectionCols* Columns() const { return FColumns.get(); }
  TDBGridEhSelectionRect* Rect() const { return FRect.get(); }
  TBookmarkListEh* Rows() const;
  TDBGridEhSelectionType SelectionType() const { return FSelectionType; }
  TCustomDBGridEh* Grid() const { return FGrid; }

  bool DataCellSelected(Integer DataCol, const TBookmark& DataRow);
  void Clear();
  void SelectAll();
  void Refresh();
  void UpdateState();
  TGridRect SelectionToGridRect();
  // Repaints the selected cells in view (the whole grid for everything).
  void Invalidate();
  void Assign(TDBGridEhSelection* Source);
  void AssignAsBaseRef(TDBGridEhSelection* Source);
  void BeginUpdate() { ++FUpdateCount; }
  void EndUpdate();
  bool Updating() const { return FUpdateCount > 0; }
  virtual void Changed();
  void SetSelectionType(TDBGridEhSelectionType Value);
  void SetLinkActive(bool Value);

private:
  friend class TBookmarkListEh;
  std::unique_ptr<TDBGridEhSelectionCols> FColumns;
  TCustomDBGridEh* FGrid;
  std::unique_ptr<TDBGridEhSelectionRect> FRect;
  TDBGridEhSelectionType FSelectionType = gstRecordBookmarks;
  std::unique_ptr<TBookmarkListEh> FBMList;
  Integer FUpdateCount = 0;
  bool FSelectionChanged = false;
};
