// MadeFiles.h: the set of files an export writes, the user's file and those
// beside it (pictures, pages, a script), which take their names together at
// the end, replacing the set saved before under the same name.
#pragma once

#include "platform/rtl/Classes.h"
#include "platform/rtl/System.h"

#include <QByteArray>
#include <QStringList>

#include <memory>
#include <vector>

// Stem cut, at a character, so that Stem + Tail fits a file name (255 bytes).
String FitFileStem(const String& Stem, const String& Tail);

// The files an export writes: each written whole under a temporary name as
// it is made, then all put in place by Keep, replacing the files of those
// names, in the order they were staged and the user's file last; the files
// of the set saved before that this one does not make go after it. A
// caller stages what a file links to before the file, so that a reader who
// reaches a new file finds what it links to new as well. Until the set is
// whole the replaced files wait under temporary names, so that a failure
// puts them back. Before the first file takes its name a list of the set is
// written: a kill after it leaves the list, and the next save into the
// folder finishes the set in the same order; a kill before it leaves the
// old set. Made for a chosen file, it tidies its folder at once.
class TMadeFiles {
public:
  // ToldName: the file the user chose, which errors name.
  explicit TMadeFiles(const String& ToldName = String());
  TMadeFiles(const TMadeFiles&) = delete;
  TMadeFiles& operator=(const TMadeFiles&) = delete;
  ~TMadeFiles();

  // Bytes as the whole of Path, replacing the file there once placed;
  // EWriteError (naming the chosen file and the cause) when they cannot be
  // written. Staged again, the last bytes win.
  void Stage(const String& Path, const QByteArray& Bytes);
  // Bytes to replace the user's file at Path (the page a reader opens
  // first), the last to take its name.
  void StageReplacing(const String& Path, const QByteArray& Bytes);
  bool Staged(const String& Path) const;
  // A file of the set saved before that this set does not make: it goes
  // when the set is placed.
  void Retire(const String& Path);
  // Every staged file takes its name, and what is placed stays; the
  // replaced files go.
  void Keep();
  // Removes every file not kept, placed or not, now, and puts the replaced
  // ones back.
  void Remove();

private:
  struct TParked {
    String Temp;
    String Path;
    std::shared_ptr<TTempLock> Lock;
    bool Entry = false;   // the user's file
  };
  bool TidyOnce(const String& Path);
  std::shared_ptr<TTempLock> LockBeside(const String& Path);
  // Every staged file takes its name; they stay until Remove or Keep.
  void Place();
  void ForgetPlacing();

  String FToldName;
  std::vector<TParked> FParked;
  QStringList FRetired;
  std::vector<std::unique_ptr<TSafeFileStream>> FReplacing;
  // The set as listed, and how many of it took their names.
  std::vector<TPlacedFile> FPlacing;
  std::size_t FPlacedCount = 0;
  // An old file that would not go: the list stays for the next save.
  bool FUnfinished = false;
  std::vector<std::shared_ptr<TTempLock>> FLocks;
  QStringList FTidied;
  String FPlacingList;
};
