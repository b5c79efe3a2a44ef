// PMI annotations and markups: the "_pmi" segment of an occurrence or part, "Annotation" and
// "Markup" segments, and the kit's PMI entities that hold a markup's graphics and texts.
//
// Annotation and markup records come from the model file: a count is trusted only when the
// array it describes exists, and face indices of references on topology only inside the face
// list they index.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "FormattedText.h"
#include "KDB.h"
#include "KFolvoQuarixImporter.h"
#include "MarkupDecoder.h"
#include "ModelTreeWalk.h"
#include "PMI.h"
#include "QuarixBinding.h"
#include "QuarixHolders.h"
#include "VListFunctions.h"
#include "vorlan.h"

namespace {

constexpr long long kNameUserDataIndex = 0x656D616E;  // the bytes of "name"
// Linked items exist from this library version on (major x 100 + minor).
constexpr int kLinkedItemsVersion = 202;

// Null and a failed query both give 0, so callers can compare the result with a type code without
// checking the entity first.
QMXTypeCode TypeOf(const QMXEntity* entity) {
  QMXTypeCode type = 0;
  if (entity == nullptr || QuarixFunctions.QMXEntityGetType(entity, &type) != QMX_SUCCESS) return 0;
  return type;
}

// Keys are entity addresses, so a markup reached through several annotations finds the one entry
// it has in m_markupSegments.
std::uint64_t MapKey(const void* entity) { return reinterpret_cast<std::uintptr_t>(entity); }

// The elements of an array that the record names; none when the array is missing.
template <class T>
std::uint32_t Present(T* const* array, std::uint32_t count) {
  // A count of 5 with a null array gives 0, so loops bounded by this never index the missing
  // array. Null elements inside an existing array still come through.
  return array != nullptr ? count : 0;
}

// Value of the dimension subtype setter for the library's dimension subtype.
int KitDimensionSubType(std::int32_t subtype) {
  // The subtype is the index into the table: 4 gives 2, 5 gives 7 and 19 gives 1. Values outside 0
  // to 19, such as -1 or 20, give 0 instead of reading past the table.
  static constexpr int kValues[20] = {0, 4, 4, 4, 2, 7, 0, 6, 6, 6, 6, 3, 3, 3, 3, 3, 5, 5, 5, 1};
  return subtype >= 0 && subtype < 20 ? kValues[subtype] : 0;
}

// The kit entity for a markup type, with what is set on it right after construction.
std::unique_ptr<PMI::Entity> MakeEntity(KKey key, std::int32_t type, std::int32_t subtype) {
  // The class made here must agree with what GetType reports later, because ImportMarkup picks its
  // static_cast by that type.
  switch (type) {
    case QMX_MARKUP_TEXT:
      return std::make_unique<PMI::NoteEntity>(key);
    case QMX_MARKUP_DIMENSION: {
      auto dimension = std::make_unique<PMI::DimensionEntity>(key);
      dimension->SetDimensionType(0);
      dimension->SetDimensionSubType(KitDimensionSubType(subtype));
      return dimension;
    }
    case QMX_MARKUP_DATUM: {
      auto datum = std::make_unique<PMI::DatumEntity>(key);
      datum->SetDatumType(subtype == QMX_DATUM_IDENT ? 1 : subtype == QMX_DATUM_TARGET ? 2 : 0);
      return datum;
    }
    case QMX_MARKUP_ROUGHNESS: {
      auto roughness = std::make_unique<PMI::RoughnessEntity>(key);
      roughness->SetObtentionType(0);
      roughness->SetApplicabilityType(0);
      roughness->SetModeType(0);
      return roughness;
    }
    // Any other type still gets an entity, so its leaders, frame, polygons and strings have
    // somewhere to go.
    default:
      return std::make_unique<PMI::GenericEntity>(key);
  }
}

// Decodes a markup tessellation when both of its records can be read.
bool DecodeTessellation(KFolvoQuarixImporter& importer, const QMXTessMarkup* tessellation,
                        std::vector<PMI::Polyline>& polylines, std::vector<PMI::Polygon>& polygons,
                        std::vector<PMI::String>& strings, std::vector<PMI::TextAttributes>& attributes,
                        PMI::Options* options) {
  // On false the output vectors are left as the caller passed them. Callers ignore the result and
  // look at whether the vectors are empty.
  if (tessellation == nullptr) return false;
  Query::TessBase base(tessellation);
  Query::TessMarkup markup(tessellation);
  if (!base.m_valid || !markup.m_valid) return false;
  return DecodeMarkupTessellation(importer, base.m_record, markup.m_record, polylines, polygons, strings,
                                  attributes, options);
}

}  // namespace

// The list owns its entities. Clearing it right after the deletes keeps a second call from freeing
// them again.
void KFolvoQuarixImporter::ClearViewEntities() {
  for (PMI::Entity* entity : m_viewEntities) delete entity;
  m_viewEntities.clear();
}

void KFolvoQuarixImporter::ImportPmi(const QMXEntity* const* annotations, std::uint32_t count) {
  count = Present(annotations, count);
  if (count == 0) return;
  // Stays empty: the annotations cascade from nothing above them.
  QMXMiscCascadedAttributes* attributes = nullptr;
  // A failed creation is not fatal: the annotations are then imported with a null parent.
  if (QuarixFunctions.QMXMiscCascadedAttributesCreate(&attributes) != QMX_SUCCESS) attributes = nullptr;

  KC_Open_Segment("_pmi");
  // The length 5 is the four characters of "_pmi" plus the terminating zero.
  KC_Set_User_Data(kNameUserDataIndex, "_pmi", 5);
  KC_Set_Visibility("everything = off");
  KC_Set_Heuristics("exclude bounding");
  // Runs while "_pmi" is open, so the markup segments are created inside it.
  for (std::uint32_t i = 0; i < count; ++i) ImportAnnotationEntity(annotations[i], attributes);
  KC_Close_Segment();

  // Only the object is deleted, as no data was read from it. This has to wait until the loop is
  // done, since each annotation is pushed on top of it.
  if (attributes != nullptr) QuarixFunctions.QMXMiscCascadedAttributesDelete(attributes);
  // The entities made for "_pmi" markups belong to no view.
  ClearViewEntities();
}

void KFolvoQuarixImporter::ImportAnnotationEntity(const QMXEntity* entity, QMXMiscCascadedAttributes* parentAttributes) {
  WalkGuard guard(*this, kWalkAnnotationEntity, entity);
  if (!guard.entered()) return;

  QMXMiscCascadedAttributes* object = nullptr;
  QMXMiscCascadedAttributesData data{};
  const bool dataRead = PushEntityAttributes(entity, parentAttributes, &object, &data) == QMX_SUCCESS;

  switch (TypeOf(entity)) {
    case QMX_TYPE_MKP_ANNOTATION_ITEM: {
      Query::MkpAnnotationItem item(entity);
      const QMXMkpMarkup* markup = item.m_record.m_markup;
      if (markup == nullptr) break;
      QMXMiscCascadedAttributes* markupObject = nullptr;
      QMXMiscCascadedAttributesData markupData{};
      const bool markupRead = PushEntityAttributes(markup, object, &markupObject, &markupData) == QMX_SUCCESS;
      void* found = nullptr;
      if (VHashLookup(m_markupSegments, MapKey(markup), &found) != 0) {
        const auto key = static_cast<KKey>(reinterpret_cast<std::intptr_t>(found));
        // Raised to on when this meeting shows it, never set back to off.
        if (key != 0 && markupData.m_shown != 0) {
          KC_Open_Segment_By_Key(key);
          KC_Set_User_Options("default_visibility=on");
          KC_Close_Segment();
        }
      } else {
        KKey key = -1;
        ImportMarkup(markup, &markupData, &key);
        VHashInsert(m_markupSegments, MapKey(markup), reinterpret_cast<void*>(static_cast<std::intptr_t>(key)));
      }
      DeleteCascadedAttributes(markupObject, &markupData, markupRead);
      break;
    }
    case QMX_TYPE_MKP_ANNOTATION_SET: {
      // The markups of a set met again with the same look are written and shown already:
      // walking it again would add nothing.
      const std::uint32_t look = m_looks.LookOf(parentAttributes);
      if (m_shared.Find(kWalkAnnotationEntity, entity, look) != -1) break;
      Query::MkpAnnotationSet set(entity);
      const QMXMkpAnnotationSetData& r = set.m_record;
      for (std::uint32_t i = 0; i < Present(r.m_annotations, r.m_annotationCount); ++i)
        ImportAnnotationEntity(r.m_annotations[i], object);
      m_shared.Record(kWalkAnnotationEntity, entity, look, 0);
      break;
    }
    default:
      break;
  }
  DeleteCascadedAttributes(object, &data, dataRead);
}

// Works without cascaded attributes, and nests each annotation of a set as a segment inside that
// of the set. It shares m_markupSegments with ImportAnnotationEntity, so a markup that either one
// has imported is not imported again by the other.
void KFolvoQuarixImporter::ImportAnnotation(const QMXEntity* entity) {
  WalkGuard guard(*this, kWalkAnnotation, entity);
  // Returns before the segment is opened, which keeps the open and close calls paired.
  if (!guard.entered()) return;

  KC_Open_Segment(FormattedText("Annotation %05d", KDB::GetUniqueID()).Text());
  switch (TypeOf(entity)) {
    case QMX_TYPE_MKP_ANNOTATION_ITEM: {
      Query::MkpAnnotationItem item(entity);
      const QMXMkpMarkup* markup = item.m_record.m_markup;
      void* found = nullptr;
      if (markup != nullptr && VHashLookup(m_markupSegments, MapKey(markup), &found) == 0) {
        KKey key = -1;
        // With null data the segment gets no default_visibility option. A later meeting in
        // ImportAnnotationEntity can still turn it on through the stored key.
        ImportMarkup(markup, nullptr, &key);
        VHashInsert(m_markupSegments, MapKey(markup), reinterpret_cast<void*>(static_cast<std::intptr_t>(key)));
      }
      break;
    }
    case QMX_TYPE_MKP_ANNOTATION_SET: {
      Query::MkpAnnotationSet set(entity);
      const QMXMkpAnnotationSetData& r = set.m_record;
      for (std::uint32_t i = 0; i < Present(r.m_annotations, r.m_annotationCount); ++i) {
        const QMXEntity* element = r.m_annotations[i];
        void* found = nullptr;
        if (VHashLookup(m_markupSegments, MapKey(element), &found) != 0) continue;
        // Marked before the descent, so a set listing A, B, A writes A once. The mark stays in the
        // shared map after the call, so another set that lists A skips it too.
        VHashInsert(m_markupSegments, MapKey(element), nullptr);
        ImportAnnotation(element);
      }
      break;
    }
    default:  // a reference writes nothing
      break;
  }
  KC_Close_Segment();
}

// Creates the markup's segment, then builds a kit entity on its key: leaders first, then links to
// faces, then frame, polygons and strings from the tessellation. The segment goes under whichever
// one the caller has open.
void KFolvoQuarixImporter::ImportMarkup(const QMXMkpMarkup* markup, const QMXMiscCascadedAttributesData* data,
                                        KKey* keyOut) {
  const KKey key = KC_Open_Segment(FormattedText("Markup %05d", KDB::GetUniqueID()).Text());
  KC_Set_User_Options("hobject = pmi_markup, markup = true, view_assoc=no");
  if (data != nullptr) KC_Set_User_Options(data->m_shown != 0 ? "default_visibility=on" : "default_visibility=off");
  // Closed at once, since everything after this works through the key and not through the open
  // segment.
  KC_Close_Segment();
  if (keyOut != nullptr) *keyOut = key;
  if (m_connector != nullptr) m_connector->AddConnection(key, const_cast<QMXMkpMarkup*>(markup));

  // A record that cannot be read stays zeroed: no leaders, no links, a generic entity.
  Query::MkpMarkup record(markup);
  // A reference into the query object, so that object has to live as long as r is used.
  const QMXMkpMarkupData& r = record.m_record;
  std::unique_ptr<PMI::Entity> entity = MakeEntity(key, r.m_type, r.m_subType);

  std::vector<PMI::Polyline> leaderLines;
  std::vector<PMI::Polygon> leaderSymbols;
  for (std::uint32_t i = 0; i < Present(r.m_leaders, r.m_leaderCount); ++i) {
    // Fresh vectors for each leader keep the decoding of one away from the results of those before
    // it. The setters below then get everything in one array: leaders with 2 and 3 lines give 5
    // lines.
    std::vector<PMI::Polyline> lines;
    std::vector<PMI::Polygon> polygons;
    ImportMarkupLeaders(r.m_leaders[i], lines, polygons);
    leaderLines.insert(leaderLines.end(), lines.begin(), lines.end());
    leaderSymbols.insert(leaderSymbols.end(), polygons.begin(), polygons.end());
  }
  if (!leaderLines.empty())
    entity->SetLeaderLines(static_cast<unsigned int>(leaderLines.size()), leaderLines.data());
  if (!leaderSymbols.empty())
    entity->SetLeaderSymbols(static_cast<unsigned int>(leaderSymbols.size()), leaderSymbols.data());

  // Version 2.1 counts as 201 and skips the links, while 2.2 gives 202 and connects them.
  if (GetQuarixVersionNumber() >= kLinkedItemsVersion) ConnectMarkupFaces(markup, r);

  std::vector<PMI::Polyline> frameLines;
  std::vector<PMI::Polygon> drawingPolygons;
  std::vector<PMI::String> strings;
  std::vector<PMI::TextAttributes> attributes;
  PMI::Options options;
  // The result is not needed: after a failure the vectors are empty and the options keep their
  // defaults, so the steps below set no frame, drawing or texts.
  DecodeTessellation(*this, r.m_tessellation, frameLines, drawingPolygons, strings, attributes, &options);

  if (!frameLines.empty()) {
    PMI::Frame frame;
    frame.SetPolylines(static_cast<unsigned int>(frameLines.size()), frameLines.data());
    entity->SetFrame(frame);
  }
  if (!drawingPolygons.empty()) {
    PMI::Drawing drawing;
    drawing.SetPolygons(static_cast<unsigned int>(drawingPolygons.size()), drawingPolygons.data());
    entity->SetDrawing(drawing);
  }

  // The decoder gives one attributes object per string.
  const auto count = static_cast<unsigned int>(strings.size());
  const bool parallel = options.GetDisplayParallelToScreen();
  // Each kind takes its texts through a different setter. The parallel-to-screen option is passed
  // on for datums, dimensions and notes only.
  switch (entity->GetType()) {
    case PMI::DatumType:
      entity->SetDisplayParallelToScreen(parallel);
      if (count > 0) static_cast<PMI::DatumEntity&>(*entity).SetLabels(count, strings.data(), attributes.data());
      break;
    case PMI::DimensionType:
      entity->SetDisplayParallelToScreen(parallel);
      if (count > 0) static_cast<PMI::DimensionEntity&>(*entity).SetStrings(count, strings.data(), attributes.data());
      break;
    case PMI::GenericType:
      if (count > 0) static_cast<PMI::GenericEntity&>(*entity).SetStrings(count, strings.data(), attributes.data());
      break;
    case PMI::NoteType:
      entity->SetDisplayParallelToScreen(parallel);
      if (count > 0) static_cast<PMI::NoteEntity&>(*entity).SetStrings(count, strings.data(), attributes.data());
      break;
    case PMI::RoughnessType:
      if (count > 0) static_cast<PMI::RoughnessEntity&>(*entity).SetFields(count, strings.data(), attributes.data());
      break;
    default:
      break;
  }

  // The list holds a heap copy that ClearViewEntities deletes; the entity built here ends with
  // this call.
  m_viewEntities.push_back(new PMI::Entity(*entity));
}

void KFolvoQuarixImporter::ImportMarkupLeaders(const QMXMkpLeader* leader, std::vector<PMI::Polyline>& lines,
                                               std::vector<PMI::Polygon>& polygons) {
  Query::MkpLeader record(leader);
  // An unreadable leader leaves both vectors empty, so it adds nothing to the markup.
  if (!record.m_valid) return;
  // The texts of a leader are dropped.
  std::vector<PMI::String> strings;
  std::vector<PMI::TextAttributes> attributes;
  // Null options, as the display setting is taken from the markup's own tessellation.
  DecodeTessellation(*this, record.m_record.m_tessellation, lines, polygons, strings, attributes, nullptr);
}

// Follows each linked item to its topology reference, each index there to a face, and each face to
// the segment keys that m_connector knows for it. Those keys are then tied to the markup in
// m_markupConnector, which is why both connectors are required.
void KFolvoQuarixImporter::ConnectMarkupFaces(const QMXMkpMarkup* markup, const QMXMkpMarkupData& record) {
  if (m_connector == nullptr || m_markupConnector == nullptr) return;
  // Faces are named by index in the first face list of the part that exists.
  const VArray<const void*>* faces = m_shellFaces.m_count > 0 ? &m_shellFaces
                                     : m_itemFaces.m_count > 0 ? &m_itemFaces
                                                               : nullptr;
  for (std::uint32_t i = 0; i < Present(record.m_linkedItems, record.m_linkedItemCount); ++i) {
    Query::MiscMarkupLinkedItem linked(record.m_linkedItems[i]);
    const QMXEntity* reference = linked.m_record.m_reference;
    // Validity is tested first, so the reference's type is queried only for a record that was
    // read. Links to anything but topology are skipped.
    if (!linked.m_valid || TypeOf(reference) != QMX_TYPE_MISC_REFERENCE_ON_TOPOLOGY) continue;
    Query::MiscReferenceOnTopology topology(reference);
    if (!topology.m_valid) continue;
    const QMXMiscReferenceOnTopologyData& t = topology.m_record;
    const std::uint32_t indexCount = t.m_indices != nullptr ? t.m_indexCount : 0;
    for (std::uint32_t k = 0; k < indexCount; ++k) {
      const std::uint32_t index = t.m_indices[k];
      // A new list for each index, so keys found for one face are not connected again with the
      // next. For an index outside the face list it stays empty and the loop below does nothing.
      vlist_s* keys = VListCreate(std::malloc, std::free);
      // An index at or beyond the end of the list names no face of this part.
      if (faces != nullptr && index < faces->m_count)
        m_connector->GetVorlanEntities(const_cast<void*>(faces->m_elements[index]), keys);
      VListResetCursor(keys);
      // One face may yield several keys, and each is connected to the same markup. The items are
      // keys cast to pointers, so there is nothing behind them to free.
      for (void* item; (item = VListPeekCursor(keys)) != nullptr; VListAdvanceCursor(keys))
        m_markupConnector->AddConnection(static_cast<KKey>(reinterpret_cast<std::intptr_t>(item)),
                                         const_cast<QMXMkpMarkup*>(markup));
      VListDelete(keys);
    }
  }
}
