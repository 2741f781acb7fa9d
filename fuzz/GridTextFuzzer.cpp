// GridTextFuzzer.cpp: pastes bytes as 8-bit tab text and as Unicode tab
// text into a grid on a memory table.
#include "GridImportFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Bytes, size_t Size)
{
  grid_import_fuzz::TPasteTarget Text;
  Text.Paste(ImportClassEh<TDBGridEhImportAsText>(), Bytes, Size);
  grid_import_fuzz::TPasteTarget Unicode;
  Unicode.Paste(ImportClassEh<TDBGridEhImportAsUnicodeText>(), Bytes, Size);
  return 0;
}
