// DBGridEhStorage.cpp: a grid's column layout and row height saved to and
// restored from the registry stand-in, an INI file and the library's
// settings tree. Every column has a key of its own, and a stored value that
// is missing, empty or out of range changes nothing.
#include "gridlib/dbgrid/DBGridEh.h"
#include "gridlib/dbgrid/DBGridEhFilterRow.h"

#include "gridlib/foundation/SettingsKeepersEh.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/RegularExpressions.h"
#include "platform/rtl/ScopeExit.h"


#include <algorithm>
#include <optional>

// ---------------------------------------------------------------------------
// Words.

Integer WordPositionEh(Integer N, const String& Text, const QByteArray& Delimiters)
{
  Integer Count = 0;
  Integer I = 0;
  const Integer Len = Integer(Text.size());
  // The test against 256 must come first: narrowing to char keeps only the low byte, so a letter
  // such as U+012C would otherwise pass for a comma (0x2C).
  const auto IsDelimiter = [&](QChar C) { return C.unicode() < 256 && Delimiters.contains(char(C.unicode())); };
  while (I < Len) {
    while (I < Len && IsDelimiter(Text[I]))
      ++I;
    if (I < Len) {
      if (++Count == N)
        return I + 1;
      while (I < Len && !IsDelimiter(Text[I]))
        ++I;
    }
  }
  return 0;
}

// Finds the word with WordPositionEh and then runs to the next delimiter or the end of the text.
// Pos goes back to the caller as a position counted from 1, or 0 together with an empty result
// when there are fewer than N words.
String ExtractWordPosEh(Integer N, const String& Text, const QByteArray& Delimiters, Integer& Pos)
{
  Pos = WordPositionEh(N, Text, Delimiters);
  if (Pos == 0)
    return String();
  // Pos counts from 1 and the text from 0. For the second word of "a, bc" Pos is 4, End runs from
  // 3 to 5, and mid(3, 2) gives "bc".
  Integer End = Pos - 1;
  while (End < Integer(Text.size()) &&
         !(Text[End].unicode() < 256 && Delimiters.contains(char(Text[End].unicode()))))
    ++End;
  return Text.mid(Pos - 1, End - (Pos - 1));
}

String ExtractWordEh(Integer N, const String& Text, const QByteArray& Delimiters)
{
  Integer Pos = 0;
  return ExtractWordPosEh(N, Text, Delimiters, Pos);
}

namespace {

// The stored fields by position: a comma or a run of blanks parts them, an
// empty field between two commas is a missing one, so that "2,,120" never
// moves 120 into the sort marker.
std::vector<std::optional<Integer>> StorageFields(const String& Value)
{
  // The comma alternative has to stand first. It takes the blanks around a comma with it, so "2 ,
  // 120" has one separator; with the blanks tried first, the comma would become a second separator
  // and leave an empty field between.
  static const TRegEx Separator(QStringLiteral("\\s*,\\s*|\\s+"));
  std::vector<std::optional<Integer>> Result;
  // Trimming the whole value first keeps outer blanks from making an empty field that would shift
  // the others. "2,,120" becomes 2, nothing, 120. A part that is no whole number, or too large for
  // an Integer, also becomes nothing but still holds its position.
  for (const String& Part : Separator.Split(Value.trimmed())) {
    bool Ok = false;
    const Integer V = Part.trimmed().toInt(&Ok);
    Result.push_back(Ok ? std::optional<Integer>(V) : std::nullopt);
  }
  return Result;
}

// A field past the end reads the same as an unreadable one, so a record with fewer fields restores
// what it has and leaves the rest alone.
std::optional<Integer> StorageField(const std::vector<std::optional<Integer>>& Fields, std::size_t N)
{
  return N < Fields.size() ? Fields[N] : std::nullopt;
}

// The grid's own record stands in the same section as the columns' records. It can't meet a column
// key, because those contain the dot written after the grid's name.
const String StorageDefaultKey = QStringLiteral("(Default)");

// Bounds past which a stored value is taken for damage and left unused.
constexpr Integer StorageMaxRowHeight = 1000;
constexpr Integer StorageMaxRowLines = 100;
constexpr Integer StorageMaxDropDownRows = 1000;
// An exclusive limit for the line position, which may be 0 to 99, but an inclusive one for the
// line height, which may be 1 to 100.
constexpr Integer StorageMaxInRowLines = 100;

// Indexed by the numeric value of the sort marker, both when writing and when reading, so the
// order must follow TSortMarkerEh, and there must be a name for each value up to smUpEh, where the
// reading loop ends.
const char* const StorageSortMarkerNames[] = {"smNoneEh", "smDownEh", "smUpEh"};

// Accepts just the two spellings that StorageBoolText writes, case included. Any other text gives
// no value, and the caller then leaves the column's visibility as it is.
std::optional<bool> StorageBool(const String& Text)
{
  if (Text == QStringLiteral("True"))
    return true;
  if (Text == QStringLiteral("False"))
    return false;
  return std::nullopt;
}

String StorageBoolText(bool Value) { return Value ? QStringLiteral("True") : QStringLiteral("False"); }

} // namespace

// A stored width past ten screens' worth is damage, not a choice.
Integer TCustomDBGridEh::StorageMaxWidth() const
{
  // The floor of 1920 keeps the limit at 19200 or more however narrow the grid is at the moment: a
  // client width of 800 gives 19200, one of 2560 gives 25600. The limit is taken anew from the
  // present client width at each check.
  return 10 * std::max(ClientWidth(), 1920);
}

// ---------------------------------------------------------------------------
// Keys: the field name, and for a column without a field or sharing its
// field with another column, the column's ID besides (IDs follow the order
// in which the columns were made, so they survive a column move).

String TCustomDBGridEh::ColumnStorageKey(TColumnEh* Column) const
{
  // Two columns on the field Price with the IDs 3 and 5 get "Price:3" and "Price:5", a column
  // without a field and with the ID 4 gets ":4", and a sole column on Price plain "Price". The key
  // therefore depends on the columns present: once a second column takes the same field, the first
  // one's key changes as well, and a record stored under "Price" is no longer looked up.
  const String Field = Column->FieldName();
  bool Shared = Field.isEmpty();
  for (Integer I = 0; I < Columns()->Count() && !Shared; ++I) {
    TColumnEh* Other = Columns()->Columns(I);
    // Case is ignored, so columns on "Price" and "PRICE" count as sharing a field and both get
    // their ID.
    Shared = Other != Column && Other->FieldName().compare(Field, Qt::CaseInsensitive) == 0;
  }
  return Shared ? QStringLiteral("%1:%2").arg(ArgText(Field), ArgText(Column->ID())) : Field;
}

// Keys are computed afresh for each column and compared exactly, since a key may change with the
// set of columns. A null result means that no present column owns the stored key, and the reader
// passes over it.
TColumnEh* TCustomDBGridEh::FindColumnByStorageKey(const String& Key) const
{
  for (Integer I = 0; I < Columns()->Count(); ++I)
    if (ColumnStorageKey(Columns()->Columns(I)) == Key)
      return Columns()->Columns(I);
  return nullptr;
}

// ---------------------------------------------------------------------------
// INI and registry formats.

void TCustomDBGridEh::ColumnsLayoutIniWriter(TCustomIniFile* Store, const String& Section, bool DeleteSection)
{
  // A TRegIniFile section is erased whatever DeleteSection says, which drops the records of
  // columns that are gone. In other stores the section stays unless the caller asks, so it can
  // hold other entries; the grid's name at the head of each column key tells the grids apart.
  if (dynamic_cast<TRegIniFile*>(Store) || DeleteSection)
    Store->EraseSection(Section);
  for (Integer I = 0; I < Columns()->Count(); ++I) {
    TColumnEh* C = Columns()->Columns(I);
    // The position of each field is the format, as ColumnsLayoutIniReader picks them by number: 0
    // index, 1 width, 2 sort marker, 3 visible, 4 sort index, 5 and 6 drop-down rows and width, 7
    // and 8 line position and height in the row. "2,120,1,1,0,7,0,0,1" is a visible column at
    // index 2 with width 120. A new field belongs at the end, or stored records would be misread.
    String Value = QStringLiteral("%1,%2,%3,%4,%5,%6,%7,%8,%9")
                       .arg(ArgText(C->Index()),
                            ArgText(C->Width()),
                            ArgText(Integer(C->Title()->SortMarker())),
                            ArgText(C->Visible() ? 1 : 0),
                            ArgText(C->Title()->SortIndex()),
                            ArgText(C->DropDownRows()),
                            ArgText(C->DropDownWidth()),
                            ArgText(C->InRowLinePos()),
                            ArgText(C->InRowLineHeight()));
    if (!dynamic_cast<TRegIniFile*>(Store) && Value.size() >= 2 && Value.front() == Value.back() &&
        (Value.front() == QLatin1Char('"') || Value.front() == QLatin1Char('\'')))
      Value = QLatin1Char('"') + Value + QLatin1Char('"');
    Store->WriteString(Section, Name() + QLatin1Char('.') + ColumnStorageKey(C), Value);
  }
}

void TCustomDBGridEh::GridLayoutIniWriter(TCustomIniFile* Store, const String& Section, bool DeleteSection)
{
  // The columns must go first: their writer may erase the section, and a grid record written
  // before it would be lost.
  ColumnsLayoutIniWriter(Store, Section, DeleteSection);
  Store->WriteString(Section, StorageDefaultKey, QStringLiteral("%1,%2")
                                                     .arg(ArgText(RowHeight()), ArgText(RowLines())));
}

// Holds the grid's layout still and auto-fit off while F applies values.
template <class F>
void TCustomDBGridEh::WithLayoutFrozen(F&& Fn)
{
  // Remembers whether fitting was on, so that a grid without it is not switched to it afterwards.
  const bool AutoFit = FAutoFitColWidths;
  BeginUpdateLock();
  if (AutoFit)
    FAutoFitColWidths = false;
  // Runs on leaving the scope, also when Fn throws, so the lock taken above is released and
  // fitting returns in either case. The columns are refitted once, after Fn has set its values,
  // and LayoutChanged comes last, after the lock is gone.
  ScopeExit Done([&] {
    EndUpdateLock();
    if (AutoFit) {
      FAutoFitColWidths = true;
      AutoFitColumns();
    }
    LayoutChanged();
  });
  Fn();
}

void TCustomDBGridEh::ColumnsLayoutIniReader(TCustomIniFile* Store, const String& Section,
                                             TColumnEhRestoreParams RestoreParams)
{
  WithLayoutFrozen([&] {
    // A column with what its record asks for. The pointer stays good while columns change places.
    // Position starts as the present index and SortIndex as 0, which is what a column without a
    // usable record keeps.
    struct TEntry {
      TColumnEh* Column;
      Integer Position;
      Integer SortIndex;
    };
    const Integer Count = Columns()->Count();
    std::vector<TEntry> Entries;
    for (Integer I = 0; I < Count; ++I)
      Entries.push_back({Columns()->Columns(I), Columns()->Columns(I)->Index(), 0});
    for (TEntry& E : Entries) {
      TColumnEh* C = E.Column;
      const String Value = Store->ReadString(Section, Name() + QLatin1Char('.') + ColumnStorageKey(C), String());
      // A column without a record keeps its width, visibility and the rest, and asks for its
      // present place. Its sort index still becomes 0 below when sort markers are restored.
      if (Value.isEmpty())
        continue;
      const auto Fields = StorageFields(Value);
      // Only noted here, since moving columns inside this loop would shift those still to be
      // placed. An index at or past Count, say from a time when the grid had more columns, is
      // dropped.
      if (auto P = StorageField(Fields, 0); P && *P >= 0 && *P < Count)
        E.Position = *P;
      if (RestoreParams.Contains(crpColWidthsEh))
        if (auto W = StorageField(Fields, 1); W && *W >= 0 && *W <= StorageMaxWidth())
          C->SetWidth(*W);
      if (RestoreParams.Contains(crpSortMarkerEh)) {
        // The range is tested before the cast, so that no number outside the markers up to smUpEh
        // becomes a TSortMarkerEh.
        if (auto M = StorageField(Fields, 2); M && *M >= 0 && *M <= Integer(smUpEh))
          C->Title()->SetSortMarker(TSortMarkerEh(*M));
        if (auto S = StorageField(Fields, 4); S && *S >= 0)
          E.SortIndex = *S;
      }
      if (RestoreParams.Contains(crpColVisibleEh))
        if (auto V = StorageField(Fields, 3))
          C->SetVisible(*V != 0);
      if (RestoreParams.Contains(crpDropDownRowsEh))
        if (auto R = StorageField(Fields, 5); R && *R >= 0 && *R <= StorageMaxDropDownRows)
          C->SetDropDownRows(*R);
      // Here -1 is let through, while a column's own width must be 0 or more.
      if (RestoreParams.Contains(crpDropDownWidthEh))
        if (auto DW = StorageField(Fields, 6); DW && *DW >= -1 && *DW <= StorageMaxWidth())
          C->SetDropDownWidth(*DW);
      if (RestoreParams.Contains(crpRowPanelColPlacementEh)) {
        if (auto P = StorageField(Fields, 7); P && *P >= 0 && *P < StorageMaxInRowLines)
          C->SetInRowLinePos(*P);
        if (auto H = StorageField(Fields, 8); H && *H >= 1 && *H <= StorageMaxInRowLines)
          C->SetInRowLineHeight(*H);
      }
    }
    // Sort indexes wait until each column has its marker. They are set for all entries, so indexes
    // from before the restore do not mix with the stored ones.
    if (RestoreParams.Contains(crpSortMarkerEh))
      for (TEntry& E : Entries)
        E.Column->Title()->SetSortIndex(E.SortIndex);
    // Places are filled from left to right, so a move does not disturb the columns already
    // settled. Columns A, B, C with stored places 2, 0, 1 become B, A, C, then B, C, A, and A
    // already stands at 2. When two columns ask for the same place, the first entry gets it and
    // the other stays where the moves leave it; a place nobody asks for is passed over.
    if (RestoreParams.Contains(crpColIndexEh))
      for (Integer I = 0; I < Count; ++I)
        for (TEntry& E : Entries)
          if (E.Position == I) {
            E.Column->SetIndex(I);
            break;
          }
    // Comes after the markers and the sort indexes, so that it works from their final values.
    SetSortMarkedColumns();
  });
}

void TCustomDBGridEh::GridLayoutIniReader(TCustomIniFile* Store, const String& Section,
                                          TDBGridEhRestoreParams RestoreParams)
{
  // Translates the grid's options into the columns' ones. grpRowHeightEh has no counterpart there
  // and is dealt with after the columns.
  TColumnEhRestoreParams ColumnParams;
  const std::pair<TDBGridEhRestoreParam, TColumnEhRestoreParam> Map[] = {
    {grpColIndexEh, crpColIndexEh}, {grpColWidthsEh, crpColWidthsEh}, {grpSortMarkerEh, crpSortMarkerEh},
    {grpColVisibleEh, crpColVisibleEh}, {grpDropDownRowsEh, crpDropDownRowsEh},
    {grpDropDownWidthEh, crpDropDownWidthEh}, {grpRowPanelColPlacementEh, crpRowPanelColPlacementEh}};
  for (const auto& [G, C] : Map)
    if (RestoreParams.Contains(G))
      ColumnParams.Include(C);
  ColumnsLayoutIniReader(Store, Section, ColumnParams);
  if (!RestoreParams.Contains(grpRowHeightEh))
    return;
  // Without a grid record the row keeps its height.
  const auto Fields = StorageFields(Store->ReadString(Section, StorageDefaultKey, String()));
  // The record is the height followed by the line count, so "24,2" sets a height of 24 and 2
  // lines. Each is checked by itself, and a bad one does not hold back the other.
  if (auto H = StorageField(Fields, 0); H && *H >= 0 && *H <= StorageMaxRowHeight)
    SetRowHeight(*H);
  if (auto L = StorageField(Fields, 1); L && *L >= 0 && *L <= StorageMaxRowLines)
    SetRowLines(*L);
}

void TCustomDBGridEh::SaveColumnsLayout(TRegIniFile* ARegIni)
{
  // The section name comes from the grid itself. Erasing the section also removes a row height
  // record that SaveGridLayout stored there, because this method writes only the columns.
  ColumnsLayoutIniWriter(ARegIni, GridSectionNameEh(this), true);
}

void TCustomDBGridEh::RestoreColumnsLayout(TRegIniFile* ARegIni, TColumnEhRestoreParams RestoreParams)
{
  ColumnsLayoutIniReader(ARegIni, GridSectionNameEh(this), RestoreParams);
}

void TCustomDBGridEh::SaveColumnsLayout(TCustomIniFile* ACustIni, const String& Section)
{
  // False keeps the other entries of the caller's section, though the writer erases it all the
  // same when the store turns out to be a TRegIniFile.
  ColumnsLayoutIniWriter(ACustIni, Section, false);
}

void TCustomDBGridEh::RestoreColumnsLayout(TCustomIniFile* ACustIni, const String& Section,
                                           TColumnEhRestoreParams RestoreParams)
{
  ColumnsLayoutIniReader(ACustIni, Section, RestoreParams);
}

void TCustomDBGridEh::SaveColumnsLayoutIni(const String& IniFileName, const String& Section, bool DeleteSection)
{
  TIniFile Ini(IniFileName);
  ColumnsLayoutIniWriter(&Ini, Section, DeleteSection);
}

void TCustomDBGridEh::RestoreColumnsLayoutIni(const String& IniFileName, const String& Section,
                                              TColumnEhRestoreParams RestoreParams)
{
  TIniFile Ini(IniFileName);
  ColumnsLayoutIniReader(&Ini, Section, RestoreParams);
}

void TCustomDBGridEh::SaveGridLayout(TRegIniFile* ARegIni)
{
  GridLayoutIniWriter(ARegIni, GridSectionNameEh(this), true);
}

void TCustomDBGridEh::RestoreGridLayout(TRegIniFile* ARegIni, TDBGridEhRestoreParams RestoreParams)
{
  GridLayoutIniReader(ARegIni, GridSectionNameEh(this), RestoreParams);
}

void TCustomDBGridEh::SaveGridLayout(TCustomIniFile* ACustIni, const String& Section)
{
  GridLayoutIniWriter(ACustIni, Section, false);
}

void TCustomDBGridEh::RestoreGridLayout(TCustomIniFile* ACustIni, const String& Section,
                                        TDBGridEhRestoreParams RestoreParams)
{
  GridLayoutIniReader(ACustIni, Section, RestoreParams);
}

void TCustomDBGridEh::SaveGridLayoutIni(const String& IniFileName, const String& Section, bool DeleteSection)
{
  TIniFile Ini(IniFileName);
  GridLayoutIniWriter(&Ini, Section, DeleteSection);
}

void TCustomDBGridEh::RestoreGridLayoutIni(const String& IniFileName, const String& Section,
                                           TDBGridEhRestoreParams RestoreParams)
{
  TIniFile Ini(IniFileName);
  GridLayoutIniReader(&Ini, Section, RestoreParams);
}

// ---------------------------------------------------------------------------
// The settings tree.

void TCustomDBGridEh::WriteSettings(TSettingsKeeperEh* Keeper)
{
  // A grid without a behaviour object keeps what the default one would.
  TDBGridEhCenter Default;
  // Default lives on the stack, so Center may point to it and must not be kept beyond this call.
  TDBGridEhCenter* Center = FCenter ? FCenter : &Default;
  WriteSettings(Keeper, Center->GetGridSettingsKeeperOptions(this), Center->GetColumnSettingsKeeperOptions(this));
}

void TCustomDBGridEh::WriteSettings(TSettingsKeeperEh* Keeper, TDBGridEhSettingsKeeperOptions GridOptions,
                                    TColumnEhSettingsKeeperOptions ColumnOptions)
{
  // Grid values go directly into Keeper, the search panel's into its node "SearchPanel", and the
  // columns into "Columns", with one node per column under its storage key. ReadSettings looks in
  // the same places.
  WriteGridSettings(Keeper, GridOptions);
  auto* ColumnsKeeper = new TSettingsKeeperEh();
  WriteColumnsSettings(ColumnsKeeper, ColumnOptions);
  Keeper->Add(QStringLiteral("Columns"), ColumnsKeeper);
}

TSettingsKeeperEh* TCustomDBGridEh::WriteGridSettings(TSettingsKeeperEh* Keeper,
                                                      TDBGridEhSettingsKeeperOptions Options)
{
  if (Options.Contains(gskoRowHeightEh)) {
    Keeper->Add(QStringLiteral("RowHeight"), RowHeight());
    Keeper->Add(QStringLiteral("RowLines"), RowLines());
  }
  // The node is added even when no search panel option is set. It is then empty, and reading it
  // changes nothing.
  auto* SearchPanel = new TSettingsKeeperEh();
  WriteSearchPanelSettings(SearchPanel, Options);
  Keeper->Add(QStringLiteral("SearchPanel"), SearchPanel);
  return Keeper;
}

// Booleans go in as the texts "True" and "False".
static String SettingsBoolTextEh(bool Value)
{
  return Value ? QStringLiteral("True") : QStringLiteral("False");
}

TSettingsKeeperEh* TCustomDBGridEh::WriteSearchPanelSettings(TSettingsKeeperEh* Keeper,
                                                             TDBGridEhSettingsKeeperOptions Options)
{
  // Used without a null test, so the panel must exist whenever one of its options is asked for.
  TDBGridSearchPanelEh* SP = FSearchPanel.get();
  // Scopes are stored by name, so their numeric values may change without harm to stored settings.
  // Any scope other than the current column is written as the entire grid.
  if (Options.Contains(gskoSearchPanelScopesEh))
    Keeper->Add(QStringLiteral("SearchScope"), SP->SearchScope() == gssCurrentColumnEh
                                                 ? QStringLiteral("gssCurrentColumnEh")
                                                 : QStringLiteral("gssEntireGridEh"));
  if (Options.Contains(gskoSearchPanelCaseSensitiveEh))
    Keeper->Add(QStringLiteral("CaseSensitive"), SettingsBoolTextEh(SP->CaseSensitive()));
  if (Options.Contains(gskoSearchPanelWholeWordsEh))
    Keeper->Add(QStringLiteral("WholeWords"), SettingsBoolTextEh(SP->WholeWords()));
  if (Options.Contains(gskoSearchPanelBeginsWithEh))
    Keeper->Add(QStringLiteral("CellBeginsWithMode"), SettingsBoolTextEh(SP->CellBeginsWithMode()));
  return Keeper;
}

TSettingsKeeperEh* TCustomDBGridEh::WriteColumnsSettings(TSettingsKeeperEh* Keeper,
                                                         TColumnEhSettingsKeeperOptions Options)
{
  // Each column gets a node, even when Options leaves it empty. ColumnStorageKey adds the ID where
  // columns share a field, which keeps their nodes apart.
  for (Integer I = 0; I < Columns()->Count(); ++I) {
    TColumnEh* C = Columns()->Columns(I);
    auto* ColumnKeeper = new TSettingsKeeperEh();
    WriteColumnSettings(ColumnKeeper, C, Options);
    Keeper->Add(ColumnStorageKey(C), ColumnKeeper);
  }
  return Keeper;
}

TSettingsKeeperEh* TCustomDBGridEh::WriteColumnSettings(TSettingsKeeperEh* Keeper, TColumnEh* Column,
                                                        TColumnEhSettingsKeeperOptions Options)
{
  if (Options.Contains(cskoColIndexEh))
    Keeper->Add(QStringLiteral("ColIndex"), Column->Index());
  if (Options.Contains(cskoColWidthsEh))
    Keeper->Add(QStringLiteral("ColWidth"), Column->Width());
  if (Options.Contains(cskoSortMarkerEh)) {
    // The marker is used as an index without a check; a marker of 1 is written as "smDownEh". The
    // INI format stores the number instead.
    Keeper->Add(QStringLiteral("TitleSortMarker"),
                String::fromLatin1(StorageSortMarkerNames[Integer(Column->Title()->SortMarker())]));
    Keeper->Add(QStringLiteral("TitleSortIndex"), Column->Title()->SortIndex());
  }
  if (Options.Contains(cskoColVisibleEh))
    Keeper->Add(QStringLiteral("Visible"), StorageBoolText(Column->Visible()));
  if (Options.Contains(cskoDropDownRowsEh))
    Keeper->Add(QStringLiteral("DropDownRows"), Column->DropDownRows());
  if (Options.Contains(cskoDropDownWidthEh))
    Keeper->Add(QStringLiteral("DropDownWidth"), Column->DropDownWidth());
  if (Options.Contains(cskoRowPanelColPlacementEh)) {
    Keeper->Add(QStringLiteral("InRowLinePos"), Column->InRowLinePos());
    Keeper->Add(QStringLiteral("InRowLineHeight"), Column->InRowLineHeight());
  }
  // A column without a filter still writes the key, with an empty text. Reading then hands that
  // empty expression to the column instead of passing it over.
  if (Options.Contains(cskoColSTFilterEh))
    Keeper->Add(QStringLiteral("STFilterExpressionStr"),
                Column->HasSTFilter() ? Column->STFilter()->ExpressionStr() : String());
  return Keeper;
}

void TCustomDBGridEh::ReadSettings(TSettingsKeeperEh* Keeper)
{
  // Sets every option bit, so whatever the keeper holds is restored. Values left out when saving
  // have no key there and stay as they are.
  ReadSettings(Keeper, TDBGridEhSettingsKeeperOptions::FromBits(~std::uint64_t(0)),
               TColumnEhSettingsKeeperOptions::FromBits(~std::uint64_t(0)));
}

void TCustomDBGridEh::ReadSettings(TSettingsKeeperEh* Keeper, TDBGridEhSettingsKeeperOptions GridOptions,
                                   TColumnEhSettingsKeeperOptions ColumnOptions)
{
  ReadGridSettings(Keeper, GridOptions);
  TSettingsKeeperEh* ColumnsKeeper = nullptr;
  // Settings without a "Columns" node still restore the grid's part and leave the columns alone.
  if (Keeper->TryGetSubsettingsValue(QStringLiteral("Columns"), ColumnsKeeper))
    ReadColumnsSettings(ColumnsKeeper, ColumnOptions);
}

void TCustomDBGridEh::ReadGridSettings(TSettingsKeeperEh* Keeper, TDBGridEhSettingsKeeperOptions Options)
{
  if (Options.Contains(gskoRowHeightEh)) {
    // V serves both reads. It is looked at only after its own read succeeded, so a missing line
    // count can't take over the height.
    Integer V = 0;
    if (Keeper->TryGetIntegerValue(QStringLiteral("RowHeight"), V) && V >= 0 && V <= StorageMaxRowHeight)
      SetRowHeight(V);
    if (Keeper->TryGetIntegerValue(QStringLiteral("RowLines"), V) && V >= 0 && V <= StorageMaxRowLines)
      SetRowLines(V);
  }
  TSettingsKeeperEh* SearchPanel = nullptr;
  if (Keeper->TryGetSubsettingsValue(QStringLiteral("SearchPanel"), SearchPanel))
    ReadSearchPanelSettings(SearchPanel, Options);
}

void TCustomDBGridEh::ReadSearchPanelSettings(TSettingsKeeperEh* Keeper, TDBGridEhSettingsKeeperOptions Options)
{
  TDBGridSearchPanelEh* SP = FSearchPanel.get();
  String Text;
  // A text that is neither value leaves the setting as it is.
  auto ReadBool = [&](TDBGridEhSettingsKeeperOption Option, const char* Key, void (TDBGridSearchPanelEh::*Set)(bool)) {
    // Text is shared by the reads of this method and is used only after a successful one. Case is
    // ignored here, while the scope names below must match exactly.
    if (!Options.Contains(Option) || !Keeper->TryGetStringValue(QLatin1String(Key), Text))
      return;
    if (Text.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0)
      (SP->*Set)(true);
    else if (Text.compare(QStringLiteral("False"), Qt::CaseInsensitive) == 0)
      (SP->*Set)(false);
  };
  if (Options.Contains(gskoSearchPanelScopesEh) && Keeper->TryGetStringValue(QStringLiteral("SearchScope"), Text)) {
    if (Text == QLatin1String("gssCurrentColumnEh"))
      SP->SetSearchScope(gssCurrentColumnEh);
    else if (Text == QLatin1String("gssEntireGridEh"))
      SP->SetSearchScope(gssEntireGridEh);
  }
  ReadBool(gskoSearchPanelCaseSensitiveEh, "CaseSensitive", &TDBGridSearchPanelEh::SetCaseSensitive);
  ReadBool(gskoSearchPanelWholeWordsEh, "WholeWords", &TDBGridSearchPanelEh::SetWholeWords);
  ReadBool(gskoSearchPanelBeginsWithEh, "CellBeginsWithMode", &TDBGridSearchPanelEh::SetCellBeginsWithMode);
}

void TCustomDBGridEh::ReadColumnsSettings(TSettingsKeeperEh* Keeper, TColumnEhSettingsKeeperOptions Options)
{
  WithLayoutFrozen([&] {
    std::vector<TSettingsKeeperPairEh> Pairs;
    // Only entries that are settings nodes themselves are kept, which is what makes the
    // static_cast further down valid. A plain value among the columns is ignored.
    for (const TSettingsKeeperPairEh& P : Keeper->ToArray())
      if (dynamic_cast<TSettingsKeeperEh*>(P.second))
        Pairs.push_back(P);
    const auto* Comparer = TSettingsKeeperEhCollectionByIndexComparer::Ordinal();
    // ReadColumnSettings moves its column at once, so the order of the nodes affects where the
    // columns end up, and it must be settled before the first move. The stable sort leaves nodes
    // that compare equal in the order in which the keeper lists them.
    std::stable_sort(Pairs.begin(), Pairs.end(), [&](const TSettingsKeeperPairEh& A, const TSettingsKeeperPairEh& B) {
      return Comparer->Compare(A, B) < 0;
    });
    // A node whose key matches no present column is skipped, and a column without a node keeps its
    // settings.
    for (const TSettingsKeeperPairEh& P : Pairs)
      if (TColumnEh* C = FindColumnByStorageKey(P.first))
        ReadColumnSettings(static_cast<TSettingsKeeperEh*>(P.second), C, Options);
    SetSortMarkedColumns();
  });
}

void TCustomDBGridEh::ReadColumnSettings(TSettingsKeeperEh* Keeper, TColumnEh* Column,
                                         TColumnEhSettingsKeeperOptions Options)
{
  Integer V = 0;
  String S;
  // Takes effect immediately, unlike in the INI reader, which gathers the places first. Here the
  // caller has to bring the columns in a suitable order.
  if (Options.Contains(cskoColIndexEh) && Keeper->TryGetIntegerValue(QStringLiteral("ColIndex"), V) && V >= 0 &&
      V < Columns()->Count())
    Column->SetIndex(V);
  if (Options.Contains(cskoColWidthsEh) && Keeper->TryGetIntegerValue(QStringLiteral("ColWidth"), V) && V >= 0 &&
      V <= StorageMaxWidth())
    Column->SetWidth(V);
  // A name that matches none of the known ones leaves the marker unchanged, and a missing or
  // negative sort index leaves the old index, where the INI reader would set 0.
  if (Options.Contains(cskoSortMarkerEh)) {
    if (Keeper->TryGetStringValue(QStringLiteral("TitleSortMarker"), S))
      for (Integer M = 0; M <= Integer(smUpEh); ++M)
        if (S == QLatin1String(StorageSortMarkerNames[M]))
          Column->Title()->SetSortMarker(TSortMarkerEh(M));
    if (Keeper->TryGetIntegerValue(QStringLiteral("TitleSortIndex"), V) && V >= 0)
      Column->Title()->SetSortIndex(V);
  }
  if (Options.Contains(cskoColVisibleEh) && Keeper->TryGetStringValue(QStringLiteral("Visible"), S))
    if (auto B = StorageBool(S))
      Column->SetVisible(*B);
  if (Options.Contains(cskoDropDownRowsEh) && Keeper->TryGetIntegerValue(QStringLiteral("DropDownRows"), V) && V >= 0 &&
      V <= StorageMaxDropDownRows)
    Column->SetDropDownRows(V);
  if (Options.Contains(cskoDropDownWidthEh) && Keeper->TryGetIntegerValue(QStringLiteral("DropDownWidth"), V) &&
      V >= -1 && V <= StorageMaxWidth())
    Column->SetDropDownWidth(V);
  if (Options.Contains(cskoRowPanelColPlacementEh)) {
    if (Keeper->TryGetIntegerValue(QStringLiteral("InRowLinePos"), V) && V >= 0 && V < StorageMaxInRowLines)
      Column->SetInRowLinePos(V);
    if (Keeper->TryGetIntegerValue(QStringLiteral("InRowLineHeight"), V) && V >= 1 && V <= StorageMaxInRowLines)
      Column->SetInRowLineHeight(V);
  }
  if (Options.Contains(cskoColSTFilterEh) && Keeper->TryGetStringValue(QStringLiteral("STFilterExpressionStr"), S)) {
    // A stored text that no longer parses (edited by hand, or the field
    // changed its kind) is left out; the rest of the layout still comes.
    try {
      // Only these two kinds of error are swallowed. Any other leaves through ReadColumnsSettings
      // and ends the restore, with WithLayoutFrozen still releasing the layout.
      Column->STFilter()->SetExpressionStr(S);
    } catch (const ESTFilterSyntaxError&) {
    } catch (const EConvertError&) {
    }
  }
}

// ---------------------------------------------------------------------------
// Storage interceptors.

Integer TColumnEhPropertyInterceptor::Width() const
{
  // Without a column the width reads as 0, and SetWidth does nothing.
  return Column() ? Column()->Width() : 0;
}

void TColumnEhPropertyInterceptor::SetWidth(Integer Value)
{
  TColumnEh* C = Column();
  if (!C)
    return;
  TCustomDBGridEh* G = C->GetGrid();
  // With fitting off, or for a column outside a grid, the width is simply set. With fitting on,
  // the value becomes the column's initial width instead, from which the fitted one is worked out.
  if (!G || !G->AutoFitColWidths()) {
    C->SetWidth(Value);
    return;
  }
  // The fitted widths follow the shares; the grid refits them.
  C->SetInitWidth(Value);
  C->Changed(false);
}

String TColumnsEhPropertyInterceptor::ColumnsIndex() const
{
  // The order of the columns is kept by the grid as one text; this only passes it on, and gives an
  // empty one when there is no collection.
  return Columns() ? Columns()->Grid()->ColumnsIndex() : String();
}

void TColumnsEhPropertyInterceptor::SetColumnsIndex(const String& Value)
{
  if (Columns())
    Columns()->Grid()->SetColumnsIndex(Value);
}

void RegisterDBGridEhStorageInterceptors()
{
  // The registry registers the interceptors' base class when first used.
  (void)StoragePropertyInterceptorsEh();
  // The class information comes before the two calls that tie the interceptors to TColumnEh and
  // TDBGridColumnsEh. It publishes Width and ColumnsIndex by name together with their getters and
  // setters, so a renamed property needs its text changed here too.
  RegisterClassInfo<TColumnEhPropertyInterceptor, TStoragePropertyInterceptor>("TColumnEhPropertyInterceptor")
      .Property("Width", &TColumnEhPropertyInterceptor::Width, &TColumnEhPropertyInterceptor::SetWidth);
  RegisterClassInfo<TColumnsEhPropertyInterceptor, TStoragePropertyInterceptor>("TColumnsEhPropertyInterceptor")
      .Property("ColumnsIndex", &TColumnsEhPropertyInterceptor::ColumnsIndex,
                &TColumnsEhPropertyInterceptor::SetColumnsIndex);
  RegisterStoragePropertyInterceptorEh(TColumnEh::StaticClass(),
                                       StoragePropertyInterceptorClassEh<TColumnEhPropertyInterceptor>());
  RegisterStoragePropertyInterceptorEh(TDBGridColumnsEh::StaticClass(),
                                       StoragePropertyInterceptorClassEh<TColumnsEhPropertyInterceptor>());
}
