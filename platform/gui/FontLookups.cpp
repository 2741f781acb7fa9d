// FontLookups.cpp: the glyphs the shaper's own plan for a font may change,
// asked of HarfBuzz, the shaper Qt lays text out with.
#include "platform/gui/FontLookups.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QHash>

#include <hb-ot.h>
#include <hb.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

namespace {

// The face reads its tables from the font as Qt's shaper does: table by table.
hb_blob_t* FontTable(hb_face_t*, hb_tag_t Tag, void* Font)
{
  char Name[5] = {};
  hb_tag_to_string(Tag, Name);
  auto* Data = new QByteArray(static_cast<const QRawFont*>(Font)->fontTable(Name));
  if (Data->isEmpty()) {
    delete Data;
    return nullptr;
  }
  return hb_blob_create(Data->constData(), unsigned(Data->size()), HB_MEMORY_MODE_READONLY, Data,
                        [](void* D) { delete static_cast<QByteArray*>(D); });
}

struct TFaceRelease {
  void operator()(hb_face_t* F) const { hb_face_destroy(F); }
};
struct TSetRelease {
  void operator()(hb_set_t* S) const { hb_set_destroy(S); }
};
struct TBlobRelease {
  void operator()(hb_blob_t* B) const { hb_blob_destroy(B); }
};
using TFace = std::unique_ptr<hb_face_t, TFaceRelease>;
using TBlob = std::unique_ptr<hb_blob_t, TBlobRelease>;
using TSet = std::unique_ptr<hb_set_t, TSetRelease>;

// The features of a table, under any script.
std::vector<hb_tag_t> FeatureTags(hb_face_t* Face, hb_tag_t Table)
{
  const unsigned Total = hb_ot_layout_table_get_feature_tags(Face, Table, 0, nullptr, nullptr);
  std::vector<hb_tag_t> Tags(Total);
  unsigned Count = Total;
  hb_ot_layout_table_get_feature_tags(Face, Table, 0, &Count, Tags.data());
  Tags.resize(Count);
  std::sort(Tags.begin(), Tags.end());
  Tags.erase(std::unique(Tags.begin(), Tags.end()), Tags.end());
  return Tags;
}

// Whether a positioning lookup attaches marks: its type (of an extension,
// the type it extends) is mark to base, to ligature or to mark. HarfBuzz
// says nothing of a lookup's type, so it is read from the table HarfBuzz has
// accepted; anything out of bounds counts as not attaching.
bool AttachesMarks(hb_blob_t* Gpos, unsigned Lookup)
{
  unsigned Length = 0;
  const auto* T = reinterpret_cast<const unsigned char*>(hb_blob_get_data(Gpos, &Length));
  const auto U16 = [&](std::size_t At, unsigned& V) {
    if (!T || At + 2 > Length)
      return false;
    V = unsigned(T[At]) << 8 | T[At + 1];
    return true;
  };
  unsigned List = 0, Count = 0, Offset = 0, Type = 0, Subtables = 0;
  if (!U16(8, List) || !U16(List, Count) || Lookup >= Count || !U16(List + 2 + 2 * Lookup, Offset))
    return false;
  const std::size_t At = std::size_t(List) + Offset;
  if (!U16(At, Type))
    return false;
  if (Type == 9) {
    // Every subtable of an extension lookup extends one type: the first says which.
    unsigned Sub = 0;
    if (!U16(At + 4, Subtables) || Subtables == 0 || !U16(At + 6, Sub) || !U16(At + Sub + 2, Type))
      return false;
  }
  return Type >= 4 && Type <= 6;
}

std::shared_ptr<const std::vector<bool>> ReadLookups(const QRawFont& Font, bool Kerning)
{
  // Shaping by the other models, or tracking, goes past the plan asked here.
  for (const char* Other : {"morx", "mort", "kerx", "trak", "Silf"})
    if (!Font.fontTable(Other).isEmpty())
      return nullptr;
  const TFace Face(hb_face_create_for_tables(FontTable, new QRawFont(Font),
                                             [](void* F) { delete static_cast<QRawFont*>(F); }));
  // A table the shaper's own check threw out cannot show what it would do.
  if ((!Font.fontTable("GSUB").isEmpty() && !hb_ot_layout_has_substitution(Face.get())) ||
      (!Font.fontTable("GPOS").isEmpty() && !hb_ot_layout_has_positioning(Face.get())))
    return nullptr;
  // Lookups that vary with the font's axes: which apply depends on the instance drawn.
  if (hb_ot_var_has_data(Face.get()))
    return nullptr;
  for (const hb_tag_t Table : {HB_OT_TAG_GSUB, HB_OT_TAG_GPOS}) {
    unsigned Variations = HB_OT_LAYOUT_NO_VARIATIONS_INDEX;
    if (hb_ot_layout_table_find_feature_variations(Face.get(), Table, nullptr, 0, &Variations) ||
        Variations != HB_OT_LAYOUT_NO_VARIATIONS_INDEX)
      return nullptr;
  }
  // Without a kerning feature the shaper kerns by the legacy table.
  if (Kerning && !Font.fontTable("kern").isEmpty()) {
    const std::vector<hb_tag_t> Features = FeatureTags(Face.get(), HB_OT_TAG_GPOS);
    if (!std::binary_search(Features.begin(), Features.end(), HB_TAG('k', 'e', 'r', 'n')))
      return nullptr;
  }

  // The plans Qt shapes left-to-right Latin, Cyrillic and common characters
  // with: the font's kerning on or off, the default language (or none). The
  // fraction forms are left out: they act only beside a fraction slash, which
  // is never laid out without the shaper.
  const hb_feature_t Features[] = {
      {HB_TAG('k', 'e', 'r', 'n'), Kerning ? 1u : 0u, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
      {HB_TAG('f', 'r', 'a', 'c'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
      {HB_TAG('n', 'u', 'm', 'r'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
      {HB_TAG('d', 'n', 'o', 'm'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END}};
  const TSet Gsub(hb_set_create()), Gpos(hb_set_create()), Glyphs(hb_set_create());
  for (const hb_script_t Script : {HB_SCRIPT_LATIN, HB_SCRIPT_CYRILLIC, HB_SCRIPT_COMMON})
    for (const hb_language_t Language : {hb_language_get_default(), HB_LANGUAGE_INVALID}) {
      hb_segment_properties_t Props = HB_SEGMENT_PROPERTIES_DEFAULT;
      Props.direction = HB_DIRECTION_LTR;
      Props.script = Script;
      Props.language = Language;
      hb_shape_plan_t* Plan = hb_shape_plan_create_cached2(Face.get(), &Props, Features, std::size(Features),
                                                           nullptr, 0, nullptr);
      hb_ot_shape_plan_collect_lookups(Plan, HB_OT_TAG_GSUB, Gsub.get());
      hb_ot_shape_plan_collect_lookups(Plan, HB_OT_TAG_GPOS, Gpos.get());
      hb_shape_plan_destroy(Plan);
    }
  // A mark attachment lookup (mark to base, ligature or mark) moves only the
  // marks; the bases it attaches them to stand where they are. Of the
  // lookups the mark positioning features alone reach, those leave the
  // bases out; a lookup of another kind there acts on bases as anywhere.
  const TSet MarkOnly(hb_set_create()), Others(hb_set_create());
  {
    std::vector<hb_tag_t> Marks = {HB_TAG('m', 'a', 'r', 'k'), HB_TAG('m', 'k', 'm', 'k'), HB_TAG('a', 'b', 'v', 'm'),
                                   HB_TAG('b', 'l', 'w', 'm')};
    std::vector<hb_tag_t> Rest = FeatureTags(Face.get(), HB_OT_TAG_GPOS);
    Rest.erase(std::remove_if(Rest.begin(), Rest.end(),
                              [&](hb_tag_t T) { return std::find(Marks.begin(), Marks.end(), T) != Marks.end(); }),
               Rest.end());
    Marks.push_back(HB_TAG_NONE);
    Rest.push_back(HB_TAG_NONE);
    hb_ot_layout_collect_lookups(Face.get(), HB_OT_TAG_GPOS, nullptr, nullptr, Marks.data(), MarkOnly.get());
    if (Rest.size() > 1)
      hb_ot_layout_collect_lookups(Face.get(), HB_OT_TAG_GPOS, nullptr, nullptr, Rest.data(), Others.get());
    hb_set_subtract(MarkOnly.get(), Others.get());
    const TBlob Gpos(hb_face_reference_table(Face.get(), HB_OT_TAG_GPOS));
    for (hb_codepoint_t Lookup = HB_SET_VALUE_INVALID; hb_set_next(MarkOnly.get(), &Lookup);)
      if (!AttachesMarks(Gpos.get(), Lookup))
        hb_set_del(MarkOnly.get(), Lookup);
  }
  // Each lookup acts at the glyphs of its input; a nested lookup only where
  // the lookup that calls it matched.
  const TSet Input(hb_set_create());
  for (const auto& [Table, Lookups] : {std::pair(HB_OT_TAG_GSUB, Gsub.get()), std::pair(HB_OT_TAG_GPOS, Gpos.get())})
    for (hb_codepoint_t Lookup = HB_SET_VALUE_INVALID; hb_set_next(Lookups, &Lookup);) {
      hb_set_clear(Input.get());
      hb_ot_layout_lookup_collect_glyphs(Face.get(), Table, Lookup, nullptr, Input.get(), nullptr, nullptr);
      if (Table == HB_OT_TAG_GPOS && hb_set_has(MarkOnly.get(), Lookup))
        for (hb_codepoint_t G = HB_SET_VALUE_INVALID; hb_set_next(Input.get(), &G);)
          if (hb_ot_layout_get_glyph_class(Face.get(), G) == HB_OT_LAYOUT_GLYPH_CLASS_BASE_GLYPH)
            hb_set_del(Input.get(), G);
      hb_set_union(Glyphs.get(), Input.get());
    }
  auto ActsOn = std::make_shared<std::vector<bool>>(65536, false);
  for (hb_codepoint_t Glyph = HB_SET_VALUE_INVALID; hb_set_next(Glyphs.get(), &Glyph);)
    if (Glyph < ActsOn->size())
      (*ActsOn)[Glyph] = true;
  return ActsOn;
}

} // namespace

std::shared_ptr<const std::vector<bool>> GlyphsLookupsActOn(const QRawFont& Font, bool Kerning)
{
  if (!Font.isValid())
    return nullptr;
  // The face's sizes share one answer, and only they: the key is the data of
  // every table the answer is read from, with the face's header (its
  // checksum covers the whole file). Two faces of one name differ there.
  // BLAKE2b reads the tables several times faster than SHA-256, which
  // cost the start-up half a millisecond for each face.
  QCryptographicHash Hash(QCryptographicHash::Blake2b_256);
  for (const char* Tag : {"head", "maxp", "GSUB", "GPOS", "GDEF", "kern", "morx", "mort", "kerx", "trak", "Silf",
                          "fvar", "avar"}) {
    const QByteArray Table = Font.fontTable(Tag);
    const quint32 Size = quint32(Table.size());
    Hash.addData(QByteArrayView(Tag, 4));
    Hash.addData(QByteArrayView(reinterpret_cast<const char*>(&Size), sizeof Size));
    Hash.addData(Table);
  }
  const QByteArray Key = Hash.result() + (Kerning ? 'k' : '-');
  static std::mutex Lock;
  static QHash<QByteArray, std::shared_ptr<const std::vector<bool>>> Read;
  {
    const std::lock_guard<std::mutex> Guard(Lock);
    if (const auto It = Read.constFind(Key); It != Read.constEnd())
      return *It;
  }
  auto ActsOn = ReadLookups(Font, Kerning);
  const std::lock_guard<std::mutex> Guard(Lock);
  Read.insert(Key, ActsOn);
  return ActsOn;
}
