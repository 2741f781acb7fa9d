// FontLookups.h: which glyphs of a font the text shaper may change. A text
// made only of glyphs that no substitution or positioning lookup starts at is
// laid out by the character map and the glyph advances alone, so it can be
// measured and drawn without shaping it.
#pragma once

#include <QRawFont>

#include <memory>
#include <vector>

// For each glyph id, true when a lookup of the shaper's plan for
// left-to-right Latin, Cyrillic and common characters may act on it (the
// glyph is in the lookup's input; of a mark attachment lookup that only the
// mark positioning features reach, only marks and glyphs not classed as
// bases). Cached per face, by the data of the tables it is read from. Null when the plan cannot show that: a
// table the shaper rejects as damaged, a variable font or feature
// variations, the tables of the other shaping models, or kerning left to a
// legacy table.
// Kerning: whether the font is drawn with its kerning feature on.
std::shared_ptr<const std::vector<bool>> GlyphsLookupsActOn(const QRawFont& Font, bool Kerning);
