// ComCtrlsRichEditQt.h: platform only: the rich edit's document as RTF, and
// the units its paragraph formats are kept in.
#pragma once

#include "platform/gui/ComCtrlsRichEdit.h"

#include <QByteArray>
#include <QTextFormat>

class QTextDocument;

// A character format's font character set (the RTF \fcharset of its font).
inline constexpr int RichEditCharsetProperty = QTextFormat::UserProperty + 1;

// Paragraph indents and spacing are kept in the document's own unit, a
// pixel of a 96-dpi screen: 15 twips.
inline constexpr double TwipsPerDocUnit = 15.0;

// Only a text that begins with "{\rtf" or "{urtf" is RTF ("{\RTF" is not).
bool IsRtfText(const QByteArray& Bytes);

// Replaces the content of Doc with the RTF in Bytes. Any input is read to
// its end: what cannot be understood is skipped, nesting deeper than the
// reader keeps is skipped, and nothing grows beyond the size of the input.
void ReadRtf(const QByteArray& Bytes, QTextDocument& Doc);

// The whole of Doc as 7-bit RTF with the Cyrillic code page: characters the
// run's character set cannot hold are written as \u.
QByteArray WriteRtf(const QTextDocument& Doc);
