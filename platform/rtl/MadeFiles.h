// MadeFiles.h: the set of files an export writes, the user's file and those
// beside it (pictures, pages, a script), which take their names together at
// the end, replacing the set saved before under the same name.
#pragma once

#include "platform/rtl/Classes.h"
#include "platform/rtl/System.h"

#include <QByteArray>

#include <vector>

// Stem cut, at a character, so that Stem + Tail fits a file name (255 bytes).
String FitFileStem(const String& Stem, const String& Tail);

// The files an export writes: kept as they are made, then all written and
// put in place by Keep (see TFolderPlacing), replacing the files of those
// names, in the order they were staged and the user's file last; the files
// of the set saved before under the chosen name that this one does not make
// go after it. A caller stages what a file links to before the file, so
// that a reader who reaches a new file finds what it links to new as well.
// Until Keep nothing is written: a failure leaves the old set.
class TMadeFiles {
public:
  // ToldName: the file the user chose, which errors name and whose set is
  // replaced.
  explicit TMadeFiles(const String& ToldName = String());
  TMadeFiles(const TMadeFiles&) = delete;
  TMadeFiles& operator=(const TMadeFiles&) = delete;
  ~TMadeFiles();

  // Bytes as the whole of Path, replacing the file there once placed;
  // EFCreateError when a file there may not be replaced (see
  // CheckFileReplaceable). Staged again, the last bytes win.
  void Stage(const String& Path, const QByteArray& Bytes);
  // Bytes to replace the user's file at Path (the page a reader opens
  // first), the last to take its name.
  void StageReplacing(const String& Path, const QByteArray& Bytes);
  bool Staged(const String& Path) const;
  // Every staged file is written and takes its name; EWriteError naming the
  // chosen file and the cause when one cannot, the old set then standing.
  void Keep();
  // Forgets every file staged.
  void Remove();

private:
  struct TStaged {
    String Path;
    QByteArray Bytes;
  };

  String FToldName;
  std::vector<TStaged> FStaged;
  bool FReplacing = false;   // the last staged is the user's file
};
