// MadeFiles.cpp: the files of an export are kept as they are made and take
// their names together at the end, each folder's under its lock, so that a
// failure leaves the old set, and a kill the old set or, once listed, a set
// the next save finishes.
#include "platform/rtl/MadeFiles.h"

#include "platform/rtl/SysUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <map>

namespace {

constexpr qsizetype NameMax = 255;

// The file a save of Path writes: the file a link there names, so that the
// link stays; Path itself when nothing or a dangling link is there.
String WrittenFileOf(const String& Path)
{
  const QFileInfo Info(Path);
  const String Real = Info.isSymLink() ? Info.canonicalFilePath() : String();
  return ExpandFileName(Real.isEmpty() ? Path : Real);
}

} // namespace

String FitFileStem(const String& Stem, const String& Tail)
{
  String S = Stem;
  while (!S.isEmpty() && QFile::encodeName(S + Tail).size() > NameMax)
    S.chop(S.size() > 1 && S.back().isLowSurrogate() ? 2 : 1);
  return S;
}

TMadeFiles::TMadeFiles(const String& ToldName) : FToldName(ToldName) {}

TMadeFiles::~TMadeFiles() = default;

void TMadeFiles::Stage(const String& Path, const QByteArray& Bytes)
{
  const String Clean = ExpandFileName(Path);
  for (TStaged& S : FStaged)
    if (S.Path == Clean) {
      S.Bytes = Bytes;
      return;
    }
  CheckFileReplaceable(Clean);
  FStaged.push_back({Clean, Bytes});
  // The user's file stays the last.
  if (FReplacing && FStaged.size() > 1)
    std::swap(FStaged[FStaged.size() - 1], FStaged[FStaged.size() - 2]);
}

void TMadeFiles::StageReplacing(const String& Path, const QByteArray& Bytes)
{
  CheckFileReplaceable(Path);
  FStaged.push_back({WrittenFileOf(Path), Bytes});
  FReplacing = true;
}

bool TMadeFiles::Staged(const String& Path) const
{
  const String Clean = ExpandFileName(Path);
  return std::any_of(FStaged.begin(), FStaged.end(), [&](const TStaged& S) { return S.Path == Clean; });
}

void TMadeFiles::Keep()
{
  std::vector<TStaged> Staged = std::exchange(FStaged, {});
  const bool Replacing = std::exchange(FReplacing, false);
  if (Staged.empty())
    return;
  const String Told = FToldName.isEmpty() ? Staged.back().Path : FToldName;
  const String Chosen = FToldName.isEmpty() ? String() : ExpandFileName(FToldName);
  const String ChosenFolder = ExtractFilePath(Chosen);
  // The user's file where a link at the chosen name leads is placed last,
  // in its own folder.
  std::vector<TStaged> Last;
  if (Replacing && ExtractFilePath(Staged.back().Path) != ChosenFolder) {
    Last.push_back(std::move(Staged.back()));
    Staged.pop_back();
  }
  // Files of other folders (a picture folder) are placed first, each
  // folder at a time; then the chosen name's folder, with the chosen
  // name's set.
  std::map<String, std::vector<const TStaged*>> Others;
  std::vector<const TStaged*> Own;
  for (const TStaged& S : Staged)
    (ExtractFilePath(S.Path) == ChosenFolder && !Chosen.isEmpty() ? Own : Others[ExtractFilePath(S.Path)])
      .push_back(&S);
  auto PlaceIn = [&](const String& Folder, const String& Name, const std::vector<const TStaged*>& Files) {
    TFolderPlacing Placing(Folder, Name, Told);
    for (const TStaged* S : Files)
      Placing.Add(ExtractFileName(S->Path), S->Bytes);
    Placing.Place();
  };
  for (const auto& [Folder, Files] : Others)
    PlaceIn(Folder, String(), Files);
  if (!Own.empty())
    PlaceIn(ChosenFolder, ExtractFileName(Chosen), Own);
  for (const TStaged& S : Last)
    PlaceIn(ExtractFilePath(S.Path), ExtractFileName(S.Path), {&S});
}

void TMadeFiles::Remove()
{
  FStaged.clear();
  FReplacing = false;
}
