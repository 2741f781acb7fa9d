// GridDbifFuzzer.cpp: pastes bytes as the grid's record format into a grid
// on a memory table, and reads them value by value on their own.
#include "GridImportFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Bytes, size_t Size)
{
  grid_import_fuzz::TPasteTarget Target;
  Target.Paste(ImportClassEh<TDBGridEhImportAsGRIDDBIF>(), Bytes, Size);
  TBytesStream In(QByteArray(reinterpret_cast<const char*>(Bytes), qsizetype(Size)));
  try {
    Variant V;
    In.SetPosition(Size > 12 ? 12 : 0);
    while (ReadValueFromGRIDDBIFStream(&In, V)) {
    }
  } catch (const Exception&) {
  }
  return 0;
}
