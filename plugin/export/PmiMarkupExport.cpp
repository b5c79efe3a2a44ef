// PMI segments as CAD markups: one markup per PMI segment with the tessellation built from the
// kit's PMI entity, and a new annotation item for every occurrence that reaches it.
#include "PmiMarkupExport.h"

#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "ExportContext.h"
#include "FormattedText.h"
#include "MarkupCodeStream.h"
#include "PMI.h"
#include "QuarixBinding.h"
#include "SegmentQueries.h"
#include "TextMarkupExport.h"
#include "UnicodeText.h"
#include "vorlan.h"

namespace {

// Turns PMI segments into CAD markups in two layers: a markup made once per segment and kept in
// pmiMarkups, and a fresh annotation item for every call that reaches it. CollectPmiMarkups finds
// the typed children of a "_pmi" segment and passes each to CreatePmiMarkup, which reads the type
// words, lets CreatePmiTessellation draw the kit's entity into a MarkupStream, and joins type and
// tessellation in a record. The table at the top maps the words to numbers. A missing piece does
// not stop the export: an unlisted word gives type 0, and a missing tessellation leaves the markup
// without one.
constexpr std::size_t kFontNameRoom = 4096;

struct SubtypeWord {
  const char* word;
  std::int32_t number;
};

// One "pmi_type" word. subtypeOption names the user option that holds the subtype word and is null
// exactly where subtypes is empty, so no option is read for such a type.
struct TypeRow {
  const char* word;
  std::int32_t type;
  const char* subtypeOption;
  std::vector<SubtypeWord> subtypes;
};

const std::vector<TypeRow>& TypeTable() {
  // Built on the first call and kept until the program ends, so the row pointers that RowOf hands
  // out stay valid.
  static const std::vector<TypeRow> kTable = {
      {"note", 1, nullptr, {}},
      {"dimension",
       2,
       "dimension_subtype",
       {{"distance", 1},         {"distanceoffset", 2},   {"distancecumulate", 3},  {"chamfer", 4},
        {"slope", 5},            {"ordinate", 6},         {"radius", 7},            {"radiustangent", 8},
        {"radiuscylinder", 9},   {"radiusedge", 10},      {"diameter", 11},         {"diametertangent", 12},
        {"diametercylinder", 13}, {"diameteredge", 14},   {"diametercone", 15},     {"length", 16},
        {"lengthcurvilinear", 17}, {"lengthcircular", 18}, {"angle", 19},           {"enummax", 20}}},
      {"arrow", 3, nullptr, {}},
      {"balloon", 4, nullptr, {}},
      {"circlecenter", 5, nullptr, {}},
      {"coordinate", 6, nullptr, {}},
      {"datum", 7, "datum_subtype", {{"ident", 1}, {"target", 2}, {"enummax", 3}}},
      {"fastener", 8, nullptr, {}},
      {"gdt", 9, "gdt_subtype", {{"fcf", 1}, {"enummax", 2}}},
      {"locator", 10, nullptr, {}},
      {"measurementpoint", 11, nullptr, {}},
      {"roughness", 12, nullptr, {}},
      {"welding", 13, "welding_subtype", {{"line", 1}, {"spot", 2}, {"enummax", 3}}},
      {"table", 14, nullptr, {}},
      {"other",
       15,
       "other_subtype",
       {{"symboluser", 1}, {"symbolutility", 2}, {"symbolcustom", 3}, {"geometricreference", 4}, {"enummax", 6}}},
  };
  return kTable;
}

// Exact, case-sensitive match. "generic" and "fcf" have no row and give null: the first therefore
// ends as type 0, the second is answered by PmiMarkupTypeOf before it looks here.
const TypeRow* RowOf(const std::string& pmiType) {
  for (const TypeRow& row : TypeTable())
    if (pmiType == row.word) return &row;
  return nullptr;
}

// The kit's PMI entity of the segment for the kinds that have one.
std::unique_ptr<PMI::Entity> MakeEntity(KKey key, const std::string& pmiType) {
  // These words are not the same set as the type table. "generic" has an entity but no row, so it
  // becomes a type 0 markup with a tessellation; "gdt" has a row but no entity, so it becomes a
  // type 9 markup without one.
  if (pmiType == "datum") return std::make_unique<PMI::DatumEntity>(key);
  if (pmiType == "dimension") return std::make_unique<PMI::DimensionEntity>(key);
  if (pmiType == "generic") return std::make_unique<PMI::GenericEntity>(key);
  if (pmiType == "note") return std::make_unique<PMI::NoteEntity>(key);
  if (pmiType == "roughness") return std::make_unique<PMI::RoughnessEntity>(key);
  return nullptr;
}

// The strings and their attributes, read through a typed entity of the entity's own kind.
void EntityStrings(const PMI::Entity& entity, std::vector<PMI::String>& strings,
                   std::vector<PMI::TextAttributes>& attributes) {
  // The calls that return strings belong to the derived entity classes and differ in name, so a
  // typed entity is built again from the segment key.
  const KKey key = entity.GetSegmentKey();
  // Both lists are sized to the announced count, filled by one call and cut to the number really
  // delivered, so strings[i] and attributes[i] belong together and no unfilled entry is left at
  // the end.
  auto take = [&](const auto& typed, unsigned int count, auto get) {
    strings.resize(count);
    attributes.resize(count);
    const unsigned int got = count == 0 ? 0 : (typed.*get)(count, strings.data(), attributes.data());
    strings.resize(got);
    attributes.resize(got);
  };
  // A kind without a case leaves both lists empty, and CreatePmiTessellation then writes no text
  // entries.
  switch (entity.GetType()) {
    case PMI::DatumType: {
      const PMI::DatumEntity typed(key);
      take(typed, typed.GetLabelCount(), &PMI::DatumEntity::GetLabels);
      break;
    }
    case PMI::DimensionType: {
      const PMI::DimensionEntity typed(key);
      take(typed, typed.GetStringCount(), &PMI::DimensionEntity::GetStrings);
      break;
    }
    case PMI::GenericType: {
      const PMI::GenericEntity typed(key);
      take(typed, typed.GetStringCount(), &PMI::GenericEntity::GetStrings);
      break;
    }
    case PMI::NoteType: {
      const PMI::NoteEntity typed(key);
      take(typed, typed.GetStringCount(), &PMI::NoteEntity::GetStrings);
      break;
    }
    case PMI::RoughnessType: {
      const PMI::RoughnessEntity typed(key);
      take(typed, typed.GetFieldCount(), &PMI::RoughnessEntity::GetFields);
      break;
    }
    default:
      break;
  }
}

// How all strings of one entity are placed: None puts them in model space with their own
// orientation, the other two wrap them in a block anchored at one point.
enum class TextMode { None, FaceView, FrameDraw };

// Appends a word, its count of doubles and the 16 values, widened from float. The count in the
// codes must match what goes into doubles, or all later entries would read from the wrong place.
void AppendMatrix(const float* m, MarkupStream& stream) {
  stream.codes.push_back(MarkupCode::kMatrixWord);
  stream.codes.push_back(MarkupCode::kMatrixDoubles);
  for (int i = 0; i < 16; ++i) stream.doubles.push_back(m[i]);
}

}  // namespace

const char* PmiSubtypeOption(const std::string& pmiType) {
  const TypeRow* row = RowOf(pmiType);
  return row != nullptr ? row->subtypeOption : nullptr;
}

PmiMarkupType PmiMarkupTypeOf(const std::string& pmiType, const std::string& subtypeWord) {
  PmiMarkupType out;
  // Gives the same numbers as "gdt" with the subtype word "fcf", without needing a subtype option.
  if (pmiType == "fcf") return {9, 1};
  const TypeRow* row = RowOf(pmiType);
  if (row == nullptr) return out;
  out.type = row->type;
  // A word that is not in the row leaves the subtype at 0 but keeps the type: "dimension" with
  // "radius" gives 2 and 7, "dimension" with an unlisted word gives 2 and 0.
  for (const SubtypeWord& s : row->subtypes)
    if (subtypeWord == s.word) out.subtype = s.number;
  return out;
}

QMXMkpMarkup* CreateMarkupRecord(PmiMarkupType type, QMXTessMarkup* tessellation) {
  QMXMkpMarkupData record{};
  record.m_size = sizeof record;
  record.m_type = type.type;
  record.m_subType = type.subtype;
  record.m_tessellation = tessellation;
  QMXMkpMarkup* markup = nullptr;
  if (QuarixFunctions.QMXMkpMarkupCreate(&record, &markup) != QMX_SUCCESS) return nullptr;
  return markup;
}

// Makes a new item on each call, so several occurrences can refer to one markup while each has an
// item of its own.
QMXEntity* CreateAnnotationItem(QMXMkpMarkup* markup) {
  if (markup == nullptr) return nullptr;
  QMXMkpAnnotationItemData record{};
  record.m_size = sizeof record;
  record.m_markup = markup;
  QMXMkpAnnotationItem* item = nullptr;
  if (QuarixFunctions.QMXMkpAnnotationItemCreate(&record, &item) != QMX_SUCCESS) return nullptr;
  return item;
}

// Acts only on a segment whose last path component is "_pmi" and looks at its direct children.
// ExportSegment calls it for every child segment it meets, so the name test comes before anything
// is opened.
void ExportContext::CollectPmiMarkups(KKey segment, std::vector<QMXEntity*>& markups) {
  int length = 0;
  KC_Show_Segment_Length(segment, &length);
  // One more than the reported length, for the terminator; a negative length counts as 0.
  std::string path(static_cast<std::size_t>(length < 0 ? 0 : length) + 1, '\0');
  KC_Show_Segment(segment, path.data(), static_cast<int>(path.size()));
  std::string last(path.size(), '\0');
  // The index -1 picks the last component: "/model/part/_pmi" gives "_pmi".
  KC_Parse_String(path.c_str(), "/", -1, last.data(), static_cast<int>(last.size()));
  if (std::strcmp(last.c_str(), "_pmi") != 0) return;

  KC_Open_Segment_By_Key(segment);
  KC_Begin_Contents_Search(".", "segments");
  char type[64] = {};
  KKey child = -1;
  while (KC_Find_Contents(type, sizeof type, &child)) {
    if (child >= 0) child = KC_Show_Original_Key(child);
    // ShowUserOption reads the open segment, so the child has to be open before its type is asked
    // for. Children without a "pmi_type" add nothing.
    KC_Open_Segment_By_Key(child);
    std::string pmiType;
    if (ShowUserOption("pmi_type", pmiType))
      if (QMXEntity* item = CreatePmiMarkup(child)) markups.push_back(item);
    KC_Close_Segment();
  }
  KC_End_Contents_Search();
  KC_Close_Segment();
}

// Looks the segment up first and builds the markup only on a miss. ExportSegment asks the same
// table whether a segment below "all_markup" has already been exported, so each segment handled
// here must be entered.
QMXEntity* ExportContext::CreatePmiMarkup(KKey segment) {
  if (pmiMarkups == nullptr) pmiMarkups = VHashCreate(10, std::malloc, std::free);
  void* stored = nullptr;
  QMXMkpMarkup* markup = nullptr;
  // A non-zero answer means that the key is present, whatever its value. A markup the library
  // refused is entered as null, so later calls give a null item and do not try again.
  if (VHashLookup(pmiMarkups, static_cast<std::uint64_t>(segment), &stored) != 0) {
    markup = static_cast<QMXMkpMarkup*>(stored);
  } else {
    char keyType[64] = {};
    KC_Show_Key_Type(segment, keyType, sizeof keyType);
    std::string pmiType, subtype;
    // A key that names no segment has no options and no entity: a markup of type 0 without
    // tessellation.
    const bool isSegment = std::strcmp(keyType, "segment") == 0;
    if (isSegment) {
      // The options are read while the segment is open, and it is closed again before the entity
      // is built from the key.
      KC_Open_Segment_By_Key(segment);
      ShowUserOption("pmi_type", pmiType);
      if (pmiType != "fcf")
        if (const char* option = PmiSubtypeOption(pmiType)) ShowUserOption(option, subtype);
      KC_Close_Segment();
    }
    QMXTessMarkup* tessellation = nullptr;
    if (isSegment)
      if (const std::unique_ptr<PMI::Entity> entity = MakeEntity(segment, pmiType))
        tessellation = CreatePmiTessellation(*entity);
    markup = CreateMarkupRecord(PmiMarkupTypeOf(pmiType, subtype), tessellation);
    VHashInsert(pmiMarkups, static_cast<std::uint64_t>(segment), markup);
    // The empty given name leaves the choice to the user data, if the options ask for it, and then
    // to the segment's own name.
    SetEntityName(markup, segment, "");
  }
  return CreateAnnotationItem(markup);
}

// Writes leader lines, leader symbols, frame and drawing first, outside any block, then the text,
// which may sit in a block. The stream is local and owns the text copies, so it has to live until
// the library call at the end.
QMXTessMarkup* ExportContext::CreatePmiTessellation(const PMI::Entity& entity) {
  MarkupStream stream;

  if (const unsigned int count = entity.GetLeaderLineCount(); count > 0) {
    std::vector<PMI::Polyline> lines(count);
    // The call may deliver fewer lines than announced; the list is cut to its result so that only
    // filled elements are appended. The other lists below are read the same way.
    lines.resize(entity.GetLeaderLines(count, lines.data()));
    AppendPolylines(lines, stream.codes, stream.doubles);
  }
  if (const unsigned int count = entity.GetLeaderSymbolCount(); count > 0) {
    std::vector<PMI::Polygon> symbols(count);
    symbols.resize(entity.GetLeaderSymbols(count, symbols.data()));
    AppendPolygons(symbols, stream.codes, stream.doubles);
  }
  PMI::Frame frame;
  if (entity.GetFrame(frame) && frame.GetPolylineCount() > 0) {
    std::vector<PMI::Polyline> lines(frame.GetPolylineCount());
    lines.resize(frame.GetPolylines(static_cast<unsigned int>(lines.size()), lines.data()));
    AppendPolylines(lines, stream.codes, stream.doubles);
  }
  PMI::Drawing drawing;
  if (entity.GetDrawing(drawing) && drawing.GetPolygonCount() > 0) {
    std::vector<PMI::Polygon> polygons(drawing.GetPolygonCount());
    polygons.resize(drawing.GetPolygons(static_cast<unsigned int>(polygons.size()), polygons.data()));
    AppendPolygons(polygons, stream.codes, stream.doubles);
  }

  std::vector<PMI::String> strings;
  std::vector<PMI::TextAttributes> attributes;
  EntityStrings(entity, strings, attributes);
  if (!strings.empty()) {
    // The first string decides for the whole entity, since one block holds all strings. Text that
    // is not parallel to the screen gets no block.
    TextMode mode = TextMode::None;
    if (entity.IsDisplayParallelToScreen())
      mode = attributes[0].GetFontSizeUnits() == 1 ? TextMode::FaceView : TextMode::FrameDraw;
    std::size_t opening = 0, firstDouble = 0;
    if (mode != TextMode::None) {
      // Zeroed, so a first string without an orientation anchors the block at the origin. Elements
      // 12 to 14 hold the translation.
      float m[16] = {};
      PMI::Orientation orientation;
      if (attributes[0].GetOrientation(orientation)) orientation.GetMatrix(m);
      if (mode == TextMode::FaceView) BeginFaceViewBlock(m[12], m[13], m[14], stream.codes, stream.doubles);
      else BeginFrameDrawBlock(m[12], m[13], m[14], stream.codes, stream.doubles);
      // Taken right after the opening, while its two codes and three doubles are still the last
      // ones. With 7 codes and 4 doubles before the block, the sizes are now 9 and 7, which gives
      // 7 and 4 again. Indices are kept because the vectors may move as they grow.
      opening = stream.codes.size() - 2;
      firstDouble = stream.doubles.size() - 3;
    }
    const bool frameDraw = mode == TextMode::FrameDraw;
    const std::string measuring = MeasuringSegment();

    for (std::size_t i = 0; i < strings.size(); ++i) {
      const PMI::TextAttributes& a = attributes[i];
      // Starts as black, not as the (-1, -1, -1) for which AppendColorCode adds nothing.
      KPoint colour(0.0f, 0.0f, 0.0f);
      a.GetRGBColor(colour);
      AppendColorCode(colour, stream.codes);

      // The kit hands font names out through a buffer of its own size.
      const std::string fontName = a.GetFontName().substr(0, kFontNameRoom - 1);
      // The stream gets the family found for the name, while the measuring below uses the name
      // itself.
      const std::string family = FindFontFamily(*this, fontName.c_str());
      AppendFontCode(family.c_str(), false, false, false, false, false, stream.codes);

      float placed[16] = {};
      if (mode != TextMode::None) {
        // Sets elements 0, 5, 10 and 15, the diagonal of an identity matrix. Inside a block only
        // the insertion point is used, so the string's own rotation does not enter the matrix.
        for (int k = 0; k < 16; ++k) placed[k] = (k % 5 == 0) ? 1.0f : 0.0f;
        KPoint at;
        if (a.GetInsertionPoint(at)) {
          placed[12] = at.x;
          placed[13] = at.y;
          placed[14] = at.z;
        }
      } else {
        PMI::Orientation orientation;
        if (a.GetOrientation(orientation)) orientation.GetMatrix(placed);
      }
      const auto ws = static_cast<float>(UsableWidthScale(a.GetWidthScale()));
      float scale[16];
      KC_Compute_Scale_Matrix(ws, 1, 1, scale);
      // The scale stands first, so it stretches the text along its own x axis and leaves the
      // insertion point alone: a scale of 2 with x at 5 gives 2 in element 0 and still 5 in
      // element 12.
      KC_Compute_Matrix_Product(scale, placed, placed);
      AppendMatrix(placed, stream);

      const K_UTF8 utf8(strings[i].WStr().c_str());
      const char* units = utf8.EncodedText();
      // AddText keeps a copy, which is needed because utf8 is gone after this round of the loop.
      // Null becomes an empty text, so the entry is still written.
      const std::uint32_t index = stream.AddText(units != nullptr ? units : "");

      const FormattedText font("size=%f %s,name=%s,transforms=%s,width scale=%f", static_cast<double>(a.GetFontSize()),
                               frameDraw ? "pixels" : "wsu", fontName.c_str(), frameDraw ? "off" : "on",
                               static_cast<double>(ws));
      float width = 0.0f, height = 0.0f;
      // Measures the copy that AddText has just added, so no other text may be added in between.
      MeasureText(measuring, font.Text(), mode == TextMode::FaceView, stream.strings.back(), width, height);
      if (frameDraw) {
        // Only frame-draw text is measured in pixels and converted here. With v = 2, a width of 10
        // becomes 5 and a height of 8 becomes 3.
        const double v = PointsToSru(measuring, fontName);
        width = static_cast<float>(width * (1.0 / v));
        height = static_cast<float>(height * (0.75 / v));
      }
      stream.codes.push_back(MarkupCode::kTextWord);
      stream.codes.push_back(MarkupCode::kTextDoubles);
      stream.codes.push_back(index);
      stream.doubles.push_back(width);
      stream.doubles.push_back(height);
      // A matrix entry with no doubles follows each text, the counterpart to the 16 value entry
      // before it, so that a placement covers one string only.
      stream.codes.push_back(MarkupCode::kMatrixWord);
      stream.codes.push_back(0);
    }

    // A block too large for its count field would turn into another entry kind: no tessellation.
    bool closed = true;
    // Comes after the last string, because the closing call fills in the counts of everything
    // appended since the opening.
    if (mode == TextMode::FaceView) closed = EndFaceViewBlock(opening, firstDouble, stream.codes, stream.doubles);
    else if (mode == TextMode::FrameDraw) closed = EndFrameDrawBlock(opening, firstDouble, stream.codes, stream.doubles);
    if (!closed) return nullptr;
  }
  return CreateMarkupTessellation(stream);
}
