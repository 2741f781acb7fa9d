// IniFiles.cpp: INI files kept in memory and written back whole.
#include "platform/rtl/IniFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

// Goes through the virtual ReadSection, so each kind of INI file answers from its own source. A
// section counts by its keys: a bare "[A]" with none under it gives false.
bool TCustomIniFile::SectionExists(const String& Section) const
{
  TStringList Keys;
  ReadSection(Section, &Keys);
  return Keys.Count() > 0;
}

bool TCustomIniFile::ValueExists(const String& Section, const String& Ident) const
{
  TStringList Keys;
  ReadSection(Section, &Keys);
  return Keys.IndexOf(Ident) >= 0;
}

// Takes decimal, "$1F" or "0x1F" (both 31). A missing key and a blank value look the same here,
// since both come back as an empty string, and give Default.
Integer TCustomIniFile::ReadInteger(const String& Section, const String& Ident, Integer Default) const
{
  String S = ReadString(Section, Ident, QString()).trimmed();
  if (S.isEmpty())
    return Default;
  bool Ok = false;
  Integer V;
  // Hex is parsed unsigned and then cast, so "$FFFFFFFF" is accepted where toInt would refuse it
  // as out of range.
  if (S.startsWith(QLatin1Char('$')))
    V = Integer(S.mid(1).toUInt(&Ok, 16));
  else if (S.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
    V = Integer(S.mid(2).toUInt(&Ok, 16));
  else
    V = S.toInt(&Ok);
  // Text that is no number, or one too large for the parse, falls back to Default as a whole; no
  // leading part of it is used.
  return Ok ? V : Default;
}

void TCustomIniFile::WriteInteger(const String& Section, const String& Ident, Integer Value)
{
  WriteString(Section, Ident, QString::number(Value));
}

// Any nonzero number is true. A word such as "true" does not parse as an integer, so it gives
// Default.
bool TCustomIniFile::ReadBool(const String& Section, const String& Ident, bool Default) const
{
  return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

void TCustomIniFile::WriteBool(const String& Section, const String& Ident, bool Value)
{
  WriteString(Section, Ident, Value ? QStringLiteral("1") : QStringLiteral("0"));
}

double TCustomIniFile::ReadFloat(const String& Section, const String& Ident, double Default) const
{
  String S = ReadString(Section, Ident, QString()).trimmed();
  if (S.isEmpty())
    return Default;
  // Written with the program's decimal comma; a point is read as well.
  S.replace(QLatin1Char(','), QLatin1Char('.'));
  bool Ok = false;
  const double V = S.toDouble(&Ok);
  return Ok ? V : Default;
}

// QString::number writes a point whatever the locale, so swapping that one character is enough:
// 1234567.25 is stored as "1234567,25". Fifteen significant digits are kept; ReadFloat turns the
// comma back.
void TCustomIniFile::WriteFloat(const String& Section, const String& Ident, double Value)
{
  WriteString(Section, Ident, QString::number(Value, 'g', 15).replace(QLatin1Char('.'), QLatin1Char(',')));
}

TMemIniFile::TMemIniFile(const String& FileName, TEncoding* Encoding) : TCustomIniFile(FileName), FEncoding(Encoding)
{
  LoadValues();
}

TMemIniFile::~TMemIniFile() = default;

void TMemIniFile::LoadValues()
{
  // Emptied before the checks, so a file that has since disappeared leaves no old sections behind.
  // Changes not yet written by UpdateFile are dropped too.
  Clear();
  if (FileName().isEmpty() || !QFileInfo::exists(FileName()))
    return;
  TStringList List;
  List.LoadFromFile(FileName(), FEncoding);
  // Unless the caller chose an encoding, the one the list has after loading is kept, and
  // UpdateFile writes the file back in it.
  if (!FEncoding)
    FEncoding = List.Encoding();
  SetStrings(&List);
}

void TMemIniFile::Clear()
{
  FSections.clear();
}

// The first match wins. Each section has its own heap block, so the pointer survives other
// sections being added, but not Clear or the erasing of this section.
TMemIniFile::TSection* TMemIniFile::FindSection(const String& Name) const
{
  const auto CS = FCaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
  for (const auto& S : FSections)
    if (S->Name.compare(Name, CS) == 0)
      return S.get();
  return nullptr;
}

// Accepts a null section, so FindSection's result can be passed in unchecked. The pointer goes
// into the vector of values: adding or deleting a key in that section can invalidate it.
std::pair<String, String>* TMemIniFile::FindValue(TSection* S, const String& Ident) const
{
  if (!S)
    return nullptr;
  const auto CS = FCaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
  for (auto& V : S->Values)
    if (V.first.compare(Ident, CS) == 0)
      return &V;
  return nullptr;
}

String TMemIniFile::ReadString(const String& Section, const String& Ident, const String& Default) const
{
  const auto* V = FindValue(FindSection(Section), Ident);
  return V ? V->second : Default;
}

// Changes memory only. An existing key keeps its place and its stored spelling and just gets the
// new value; new keys and new sections go to the end.
void TMemIniFile::WriteString(const String& Section, const String& Ident, const String& Value)
{
  TSection* S = FindSection(Section);
  if (!S) {
    FSections.push_back(std::make_unique<TSection>());
    S = FSections.back().get();
    S->Name = Section;
  }
  if (auto* V = FindValue(S, Ident))
    V->second = Value;
  else
    S->Values.emplace_back(Ident, Value);
}

bool TMemIniFile::ValueExists(const String& Section, const String& Ident) const
{
  return FindValue(FindSection(Section), Ident) != nullptr;
}

void TMemIniFile::ReadSection(const String& Section, TStrings* Strings) const
{
  Strings->BeginUpdate();
  Strings->Clear();
  if (const TSection* S = FindSection(Section))
    for (const auto& V : S->Values)
      Strings->Add(V.first);
  Strings->EndUpdate();
}

void TMemIniFile::ReadSections(TStrings* Strings) const
{
  Strings->BeginUpdate();
  Strings->Clear();
  for (const auto& S : FSections)
    Strings->Add(S->Name);
  Strings->EndUpdate();
}

// Gives the values as they are in memory, without the protecting quotes that GetStrings adds for
// the file.
void TMemIniFile::ReadSectionValues(const String& Section, TStrings* Strings) const
{
  Strings->BeginUpdate();
  Strings->Clear();
  if (const TSection* S = FindSection(Section))
    for (const auto& V : S->Values)
      Strings->Add(V.first + QLatin1Char('=') + V.second);
  Strings->EndUpdate();
}

void TMemIniFile::EraseSection(const String& Section)
{
  const auto CS = FCaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
  // Removes every match, not just the first: names that differ only in case can stand side by side
  // if they were added while the object was case-sensitive.
  std::erase_if(FSections, [&](const auto& S) { return S->Name.compare(Section, CS) == 0; });
}

void TMemIniFile::DeleteKey(const String& Section, const String& Ident)
{
  TSection* S = FindSection(Section);
  if (!S)
    return;
  const auto CS = FCaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
  // The section stays even when its last key goes. Its header is still written, though
  // SectionExists then answers false.
  std::erase_if(S->Values, [&](const auto& V) { return V.first.compare(Ident, CS) == 0; });
}

// A value as a line must hold it: reading trims blanks, takes off one pair of
// quotes and takes "[...]" for a section, so such a value goes in quotes.
static String IniValueText(const String& Key, const String& Value)
{
  // A value already in quotes gets a second pair, because SetStrings takes one off: "a" with its
  // quotes is written as ""a"" and reads back unchanged.
  const bool Quoted = Value.size() >= 2 &&
                      ((Value.startsWith(QLatin1Char('"')) && Value.endsWith(QLatin1Char('"'))) ||
                       (Value.startsWith(QLatin1Char('\'')) && Value.endsWith(QLatin1Char('\''))));
  const bool Blanks = !Value.isEmpty() && (Value.front().isSpace() || Value.back().isSpace());
  // Key "[x" with value "y]" would make the line [x=y], which reads as a header; quoted, the line
  // ends in a quote and stays a value.
  const bool ReadsAsSection = Key.trimmed().startsWith(QLatin1Char('[')) && Value.endsWith(QLatin1Char(']'));
  if (Quoted || Blanks || ReadsAsSection)
    return QLatin1Char('"') + Value + QLatin1Char('"');
  return Value;
}

void TMemIniFile::GetStrings(TStrings* List) const
{
  List->BeginUpdate();
  List->Clear();
  for (std::size_t I = 0; I < FSections.size(); ++I) {
    const TSection& S = *FSections[I];
    List->Add(QLatin1Char('[') + S.Name + QLatin1Char(']'));
    for (const auto& V : S.Values)
      List->Add(V.first + QLatin1Char('=') + IniValueText(V.first, V.second));
    // A blank line separates sections; none follows the last.
    if (I + 1 < FSections.size())
      List->Add(QString());
  }
  List->EndUpdate();
}

// Replaces everything in memory with the parsed lines. A repeated header continues the section
// already there, and a repeated key overwrites the earlier value in its place.
void TMemIniFile::SetStrings(TStrings* List)
{
  Clear();
  TSection* Current = nullptr;
  for (Integer I = 0; I < List->Count(); ++I) {
    const String Line = List->Get(I).trimmed();
    // Blank lines and comment lines are not stored, so GetStrings does not give them back.
    if (Line.isEmpty() || Line.startsWith(QLatin1Char(';')))
      continue;
    if (Line.startsWith(QLatin1Char('[')) && Line.endsWith(QLatin1Char(']'))) {
      const String Name = Line.mid(1, Line.size() - 2).trimmed();
      Current = FindSection(Name);
      if (!Current) {
        FSections.push_back(std::make_unique<TSection>());
        Current = FSections.back().get();
        Current->Name = Name;
      }
      continue;
    }
    // Keys above the first header belong to no section and are skipped.
    if (!Current)
      continue;
    // Only the first "=" splits: "a=b=c" is key "a" with value "b=c". A line without one becomes a
    // key with an empty value.
    const qsizetype Eq = Line.indexOf(QLatin1Char('='));
    String Key = Eq < 0 ? Line : Line.left(Eq).trimmed();
    String Value = Eq < 0 ? String() : Line.mid(Eq + 1).trimmed();
    // A value in matching quotes keeps its blanks.
    if (Value.size() >= 2 && ((Value.startsWith(QLatin1Char('"')) && Value.endsWith(QLatin1Char('"'))) ||
                              (Value.startsWith(QLatin1Char('\'')) && Value.endsWith(QLatin1Char('\'')))))
      Value = Value.mid(1, Value.size() - 2);
    if (auto* V = FindValue(Current, Key))
      V->second = Value;
    else
      Current->Values.emplace_back(Key, Value);
  }
}

// Without Reload the sections in memory stay, and the next UpdateFile writes them under the new
// name.
void TMemIniFile::Rename(const String& FileName, bool Reload)
{
  SetFileName(FileName);
  if (Reload)
    LoadValues();
}

void TMemIniFile::UpdateFile()
{
  if (FileName().isEmpty())
    return;
  const QFileInfo Info(FileName());
  QDir().mkpath(Info.absolutePath());
  TStringList List;
  GetStrings(&List);
  TBytesStream Bytes;
  // The text is encoded completely in memory first, so the file is replaced in one step from
  // finished bytes. ANSI serves when no encoding was given or taken from a loaded file.
  List.SaveToStream(&Bytes, FEncoding ? FEncoding : TEncoding::ANSI());
  // A full disk or a crash leaves the old settings, never a truncated file.
  SaveBytesToFile(FileName(), Bytes.Bytes());
}

// The change time is included to catch a rewrite that keeps the size and sets the modification
// time back. "none" differs from every stamp of an existing file, so a file appearing or vanishing
// counts as a change.
static QByteArray FileStamp(const String& FileName)
{
  const QFileInfo Info(FileName);
  if (!Info.exists())
    return QByteArray("none");
  return QByteArray::number(Info.size()) + ':' +
         QByteArray::number(Info.lastModified().toMSecsSinceEpoch()) + ':' +
         QByteArray::number(Info.metadataChangeTime().toMSecsSinceEpoch());
}

TIniFile::TIniFile(const String& FileName) : TMemIniFile(FileName), FStamp(FileStamp(FileName)) {}

void TIniFile::Refresh() const
{
  // Taken before loading: if the file is written again during the load, the stored stamp is the
  // older one and the next read loads once more.
  const QByteArray Stamp = FileStamp(FileName());
  if (Stamp == FStamp)
    return;
  const_cast<TIniFile*>(this)->LoadValues();
  FStamp = Stamp;
}

// The inherited ReadInteger, ReadBool and ReadFloat call this virtual method, so they see a
// changed file as well.
String TIniFile::ReadString(const String& Section, const String& Ident, const String& Default) const
{
  Refresh();
  return TMemIniFile::ReadString(Section, Ident, Default);
}

bool TIniFile::ValueExists(const String& Section, const String& Ident) const
{
  Refresh();
  return TMemIniFile::ValueExists(Section, Ident);
}

void TIniFile::ReadSection(const String& Section, TStrings* Strings) const
{
  Refresh();
  TMemIniFile::ReadSection(Section, Strings);
}

void TIniFile::ReadSections(TStrings* Strings) const
{
  Refresh();
  TMemIniFile::ReadSections(Strings);
}

void TIniFile::ReadSectionValues(const String& Section, TStrings* Strings) const
{
  Refresh();
  TMemIniFile::ReadSectionValues(Section, Strings);
}

void TIniFile::WriteString(const String& Section, const String& Ident, const String& Value)
{
  FStamp.clear();   // always read what is on disk before changing it
  Refresh();
  TMemIniFile::WriteString(Section, Ident, Value);
  UpdateFile();
}

void TIniFile::EraseSection(const String& Section)
{
  // FileStamp never returns an empty stamp, so the Refresh below is sure to reload.
  FStamp.clear();
  Refresh();
  TMemIniFile::EraseSection(Section);
  UpdateFile();
}

void TIniFile::DeleteKey(const String& Section, const String& Ident)
{
  FStamp.clear();
  Refresh();
  TMemIniFile::DeleteKey(Section, Ident);
  UpdateFile();
}

void TIniFile::UpdateFile()
{
  TMemIniFile::UpdateFile();
  // Stamps the object's own write, so that the next read does not load it back.
  FStamp = FileStamp(FileName());
}

namespace {

String& RegistryStoreOverride()
{
  static String Name;
  return Name;
}

} // namespace

String ConfigFolder()
{
  const String Folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                        QStringLiteral("/velmora/");
  QDir().mkpath(Folder);
  return Folder;
}

String TRegIniFile::StoreFileName()
{
  if (!RegistryStoreOverride().isEmpty())
    return RegistryStoreOverride();
  return ConfigFolder() + QStringLiteral("registry.ini");
}

// Affects only objects made afterwards, as each opens its store in the constructor. An empty name
// restores the default file.
void TRegIniFile::SetStoreFileName(const String& FileName)
{
  RegistryStoreOverride() = FileName;
}

TRegIniFile::TRegIniFile(const String& Key)
  : TCustomIniFile(Key), FKey(Key), FStore(std::make_unique<TIniFile>(StoreFileName()))
{
  // Full adds the separator itself, so "App\\" is cut to "App" and a section becomes "App\Grid".
  while (FKey.endsWith(QLatin1Char('\\')))
    FKey.chop(1);
}

TRegIniFile::~TRegIniFile() = default;

// An empty Section means the values directly under the key.
String TRegIniFile::Full(const String& Section) const
{
  return Section.isEmpty() ? FKey : FKey + QLatin1Char('\\') + Section;
}

String TRegIniFile::ReadString(const String& Section, const String& Ident, const String& Default) const
{
  return FStore->ReadString(Full(Section), Ident, Default);
}

void TRegIniFile::WriteString(const String& Section, const String& Ident, const String& Value)
{
  FStore->WriteString(Full(Section), Ident, Value);
}

bool TRegIniFile::ValueExists(const String& Section, const String& Ident) const
{
  return FStore->ValueExists(Full(Section), Ident);
}

void TRegIniFile::ReadSection(const String& Section, TStrings* Strings) const
{
  FStore->ReadSection(Full(Section), Strings);
}

void TRegIniFile::ReadSections(TStrings* Strings) const
{
  TStringList All;
  FStore->ReadSections(&All);
  const String Prefix = FKey + QLatin1Char('\\');
  Strings->BeginUpdate();
  Strings->Clear();
  for (Integer I = 0; I < All.Count(); ++I) {
    const String S = All[I];
    // Direct children only: for key "App", "App\Grid" gives "Grid", while "App\Grid\Cols" and
    // "App" itself are left out. Case is ignored, as in the store's own lookups.
    if (S.startsWith(Prefix, Qt::CaseInsensitive) && !S.mid(Prefix.size()).contains(QLatin1Char('\\')))
      Strings->Add(S.mid(Prefix.size()));
  }
  Strings->EndUpdate();
}

void TRegIniFile::ReadSectionValues(const String& Section, TStrings* Strings) const
{
  FStore->ReadSectionValues(Full(Section), Strings);
}

// Erases just this one section; deeper ones such as "App\Grid\Cols" are separate sections of the
// store and stay.
void TRegIniFile::EraseSection(const String& Section)
{
  FStore->EraseSection(Full(Section));
}

void TRegIniFile::DeleteKey(const String& Section, const String& Ident)
{
  FStore->DeleteKey(Full(Section), Ident);
}

void TRegIniFile::UpdateFile()
{
  FStore->UpdateFile();
}
