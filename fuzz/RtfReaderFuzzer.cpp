// RtfReaderFuzzer.cpp: feeds bytes to the rich edit's RTF reader, writes the
// document back and reads that again (the second writing must equal the
// first), then lays the text out page by page into a small rectangle.
#include "platform/gui/ComCtrlsRichEdit.h"
#include "platform/gui/ComCtrlsRichEditQt.h"

#include <QGuiApplication>
#include <QTextDocument>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* Argc, char*** Argv)
{
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static QGuiApplication App(*Argc, *Argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
  const QByteArray Bytes(reinterpret_cast<const char*>(Data), qsizetype(Size));
  QTextDocument First;
  ReadRtf(Bytes, First);
  const QByteArray Written = WriteRtf(First);
  QTextDocument Second;
  ReadRtf(Written, Second);
  const QByteArray Again = WriteRtf(Second);
  if (Second.toPlainText() != First.toPlainText() || Again != Written) {
    // What we write does not read back as it was: show both writings.
    std::fprintf(stderr, "first writing:\n%s\nsecond writing:\n%s\n", Written.constData(), Again.constData());
    std::abort();
  }

  TRichEdit Edit(nullptr);
  Edit.SetRtfText(Written);
  TImageCanvas Page(200, 150);
  TFormatRange Range;
  Range.hdc = Range.hdcTarget = Page.Handle();
  Range.rc = TRect(0, 0, 2880, 2160);
  Range.rcPage = Range.rc;
  const Integer Total = Edit.GetTextLen();
  for (int Pages = 0; Pages < 50 && Range.chrg.cpMin < Total; ++Pages) {
    const Integer Next = Edit.FormatRange(&Range, true);
    if (Next < Range.chrg.cpMin || Next > Total)
      std::abort();   // the layout went back or past the end
    if (Next == Range.chrg.cpMin)
      break;
    Range.chrg.cpMin = Next;
  }
  Edit.FormatRange(nullptr, false);
  return 0;
}
