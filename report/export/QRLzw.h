// QRLzw.h: the LZW code stream that PDF readers expand with the LZWDecode
// filter (early code-width change): clear 256, end 257, 9 to 12 bits.
#pragma once

#include "platform/rtl/Classes.h"

// Reads Source from position 0 and writes the whole code stream to Dest.
void LZWEncode(TStream* Source, TStream* Dest);
// Reads a code stream from position 0 and writes the expanded bytes to Dest.
// A damaged stream raises Exception "LZWDecode: End of stream" or
// "LZWDecode: code>=idxCodeTable".
void LZWDecode(TStream* Source, TStream* Dest);

// The same over byte arrays.
QByteArray LZWEncodeBytes(const QByteArray& Source);
QByteArray LZWDecodeBytes(const QByteArray& Source);
