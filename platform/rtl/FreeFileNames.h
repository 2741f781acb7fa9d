// FreeFileNames.h: names for the files an export writes beside the one the
// user named, chosen so that no file already there is ever replaced, and
// the set of those files, which take their names together at the end.
#pragma once

#include "platform/rtl/System.h"

#include <QByteArray>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class TSafeFileStream;

// Whether a file (or a link, dangling or not) has the name Path.
bool FileNameTaken(const String& Path);
// Stem cut, at a character, so that Stem + Tail fits a file name (255 bytes).
String FitFileStem(const String& Stem, const String& Tail);
// A name in Dir that no file (nor link) has: Stem + Ext, else Stem_1 + Ext,
// Stem_2 + Ext, ...; Taken says which other names count as had. The stem is
// cut to fit. The name (without Dir) is given.
String FreeFileName(const String& Dir, const String& Stem, const String& Ext,
                    const std::function<bool(const String& Name)>& Taken = {});
// Names in Dir from one stem, every Stem + Suffix free (Stem, else Stem_1_,
// Stem_2_, ...); in the order of Suffixes.
QStringList FreeFileNameSet(const String& Dir, const String& Stem, const QStringList& Suffixes);

// The files an export writes: each written whole under a temporary name as
// it is made, then all put in place by Keep, the ones beside the user's file
// first, never replacing a file, and the user's file last. Freed or removed
// before, nothing of them stays. A kill leaves temporary names and, during
// the placing, a list of the set: the next save into the folder removes
// them and the files of a set whose last file did not take its name, so
// that the old set stands. Made for a chosen file, it does that tidying of
// its folder at once, before the export picks the names of its files.
class TMadeFiles {
public:
  // ToldName: the file the user chose, which errors name.
  explicit TMadeFiles(const String& ToldName = String());
  TMadeFiles(const TMadeFiles&) = delete;
  TMadeFiles& operator=(const TMadeFiles&) = delete;
  ~TMadeFiles();

  // Bytes as the whole of Path, a name no file has; EWriteError (naming
  // Path and the cause) when they cannot be written. Staged again, the
  // last bytes win.
  void Stage(const String& Path, const QByteArray& Bytes);
  // Bytes to replace the file at Path, as a save does.
  void StageReplacing(const String& Path, const QByteArray& Bytes);
  bool Staged(const String& Path) const;
  // Every staged file takes its name; they stay until Remove or Keep.
  void Place();
  // Place, and what is placed stays.
  void Keep();
  // Removes every file not kept, placed or not, now.
  void Remove();

private:
  struct TParked {
    String Temp;
    String Path;
  };
  bool TidyOnce(const String& Path);

  String FToldName;
  std::vector<TParked> FParked;
  std::vector<std::unique_ptr<TSafeFileStream>> FReplacing;
  QStringList FPlaced;
  QStringList FTidied;
  String FPlacingList;
};
