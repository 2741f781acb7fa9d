// FreeFileNames.h: names for the files an export writes beside the one the
// user named, taken so that no file already there is ever replaced.
#pragma once

#include "platform/rtl/System.h"

#include <QStringList>

// Makes Path empty when no file (nor link) has that name; false when one
// has. EFCreateError when the folder cannot take the file.
bool CreateNewFile(const String& Path);
// A file made anew in Dir: Stem + Ext, else Stem_1 + Ext, Stem_2 + Ext, ...;
// its name (without Dir) is given.
String CreateFreeFile(const String& Dir, const String& Stem, const String& Ext);
// Files made anew in Dir from one stem, every Stem + Suffix free (Stem, else
// Stem_1_, Stem_2_, ...); their names in the order of Suffixes.
QStringList CreateFreeFileSet(const String& Dir, const String& Stem, const QStringList& Suffixes);
// Removes a file made here that is not to be kept.
void RemoveMadeFile(const String& Path);

// The files an export made beside the one the user named: removed again
// unless the export comes to its end and keeps them, so a failed export
// leaves nothing behind.
class TMadeFiles {
public:
  TMadeFiles() = default;
  TMadeFiles(const TMadeFiles&) = delete;
  TMadeFiles& operator=(const TMadeFiles&) = delete;
  ~TMadeFiles() { Remove(); }

  void Add(const String& Path) { FPaths << Path; }
  void Keep() { FPaths.clear(); }
  // Removes every file not kept, now.
  void Remove();

private:
  QStringList FPaths;
};
