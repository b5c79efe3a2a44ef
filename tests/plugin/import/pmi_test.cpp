// PMI import: "_pmi" segments, markup segments with their user options and kit entities, the
// markup map that writes each markup once, leaders, links to B-rep faces, and records from a
// damaged file (counts without arrays, sets that contain themselves, faces out of range).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "ImportFixture.h"
#include "KFolvoQuarixImporter.h"
#include "KIOConnector.h"
#include "KInputHandlerOptions.h"
#include "PMI.h"
#include "QuarixBinding.h"
#include "SampleAnnotations.h"
#include "VHashTable.h"
#include "VListFunctions.h"

namespace kqtest {
namespace {

using samples::MarkupStream;

// Matches may overlap, because the search resumes one character after the last hit: "aa" occurs
// twice in "aaa". The tests search for words with their quotes or a trailing space, such as
// segment "Markup , so that one written segment gives one hit.
size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Reads one user option of the segment and closes it again before returning, so the caller's open
// segment is unchanged. An option that is not set comes back as "(none)", which keeps it apart
// from one set to an empty value.
std::string Option(KKey key, const char* name) {
  char value[256] = {};
  KC_Open_Segment_By_Key(key);
  const bool found = KC_Show_One_User_Option(name, value, sizeof value);
  KC_Close_Segment();
  return found ? value : "(none)";
}

// The connector fills a list whose items are segment keys stored in pointers. The list order is
// kept, and tests compare against it, so a change in the order of connections shows up as a
// failure. The list is created and deleted here.
std::vector<KKey> KeysOf(const KIOConnector& connector, void* entity) {
  vlist_s* list = VListCreate(std::malloc, std::free);
  connector.GetVorlanEntities(entity, list);
  std::vector<KKey> keys;
  VListResetCursor(list);
  // A null item marks the end of the list, so a key of 0 would end the walk as well.
  for (void* item; (item = VListPeekCursor(list)) != nullptr; VListAdvanceCursor(list))
    keys.push_back(static_cast<KKey>(reinterpret_cast<std::intptr_t>(item)));
  VListDelete(list);
  return keys;
}

// Gives the entity a graphics record with no behaviour bits set, which the import treats as
// hidden. It returns void because the fatal assertions need that; a failed one leaves only this
// helper, and the calling test goes on.
void Hide(void* entity) {
  QMXGraphicsData graphics{};
  graphics.m_size = sizeof graphics;
  graphics.m_layerIndex = graphics.m_styleIndex = 0xFFFF;
  graphics.m_behaviour = 0;
  QMXGraphics* made = nullptr;
  ASSERT_EQ(QMXGraphicsCreate(&graphics, &made), QMX_SUCCESS);
  QMXRootBaseWithGraphicsData link{};
  link.m_size = sizeof link;
  link.m_graphics = made;
  ASSERT_EQ(QMXRootBaseWithGraphicsSet(entity, &link), QMX_SUCCESS);
}

// A note whose stream holds one line and one text.
QMXMkpMarkup* TextNote(const char* text) {
  MarkupStream stream;
  stream.Polyline({{0, 0, 0}, {1, 0, 0}}).Font(0, 3).Text(text, {0, 0, 0}, 3);
  return samples::MakeMarkup({.m_type = QMX_MARKUP_TEXT, .m_tessellation = samples::MakeMarkupTessellation(stream)});
}

class PmiImport : public ImportFixture {
 protected:
  // The tests call single import steps instead of the whole import, so the state these steps read
  // is set by hand: the target segment, the markup map and both connectors. The base set-up comes
  // first because it provides target_.
  void SetUp() override {
    ImportFixture::SetUp();
    importer_ = std::make_unique<KFolvoQuarixImporter>(nullptr);
    importer_->m_targetKey = target_;
    importer_->m_markupSegments = VHashCreate(10, std::malloc, std::free);
    importer_->m_connector = &connector_;
    importer_->m_markupConnector = &markupConnector_;
  }
  void TearDown() override {
    // The importer goes before the base fixture is torn down, while the target and the connectors
    // it points to still exist.
    importer_.reset();  // frees its markup map
    ImportFixture::TearDown();
  }

  // The import steps write into the open segment, so target_ is opened around the call and closed
  // after it. Annotation and Markup work the same way.
  void Pmi(std::vector<QMXEntity*> annotations) {
    KC_Open_Segment_By_Key(target_);
    importer_->ImportPmi(annotations.data(), static_cast<std::uint32_t>(annotations.size()));
    KC_Close_Segment();
  }
  void Annotation(QMXEntity* annotation) {
    KC_Open_Segment_By_Key(target_);
    importer_->ImportAnnotation(annotation);
    KC_Close_Segment();
  }
  // Returns the key of the segment written for the markup, or -1 if the import sets none. Without
  // cascaded attributes the visibility is unknown and no "default_visibility" option is written.
  KKey Markup(QMXMkpMarkup* markup, const QMXMiscCascadedAttributesData* data = nullptr) {
    KKey key = -1;
    KC_Open_Segment_By_Key(target_);
    importer_->ImportMarkup(markup, data, &key);
    KC_Close_Segment();
    return key;
  }

  KIOConnector connector_;
  KIOConnector markupConnector_;
  std::unique_ptr<KFolvoQuarixImporter> importer_;
};

TEST_F(PmiImport, MarkupTypesBecomeKitEntitiesWithTheirWords) {
  struct Case {
    int32_t type;
    int32_t subType;
    const char* pmiType;
    const char* subtypeOption;
    const char* subtypeWord;
    PMI::Type kitType;
  };
  // A datum with an unlisted subtype stays a datum and only its word becomes "unknown", while a
  // markup type without a kit entity of its own becomes generic as a whole. A row with null
  // subtype fields makes no check on a subtype option.
  const Case cases[] = {
      {QMX_MARKUP_TEXT, 0, "note", nullptr, nullptr, PMI::NoteType},
      {QMX_MARKUP_DIMENSION, QMX_DIMENSION_RADIUS, "dimension", "dimension_subtype", "radius", PMI::DimensionType},
      {QMX_MARKUP_DATUM, QMX_DATUM_IDENT, "datum", "datum_subtype", "ident", PMI::DatumType},
      {QMX_MARKUP_DATUM, QMX_DATUM_TARGET, "datum", "datum_subtype", "target", PMI::DatumType},
      {QMX_MARKUP_DATUM, 5, "datum", "datum_subtype", "unknown", PMI::DatumType},
      {QMX_MARKUP_ROUGHNESS, 0, "roughness", nullptr, nullptr, PMI::RoughnessType},
      {QMX_MARKUP_GDT, 1, "generic", nullptr, nullptr, PMI::GenericType},
      {QMX_MARKUP_BALLOON, 0, "generic", nullptr, nullptr, PMI::GenericType},
      {QMX_MARKUP_UNKNOWN, 0, "generic", nullptr, nullptr, PMI::GenericType},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pmiType + std::string(" ") + std::to_string(c.subType));
    QMXMkpMarkup* markup = samples::MakeMarkup({.m_type = c.type, .m_subType = c.subType});
    const KKey key = Markup(markup);
    EXPECT_EQ(Option(key, "hobject"), "pmi_markup");
    EXPECT_EQ(Option(key, "markup"), "true");
    EXPECT_EQ(Option(key, "view_assoc"), "no");
    EXPECT_EQ(Option(key, "default_visibility"), "(none)") << "no cascaded attributes handed";
    EXPECT_EQ(Option(key, "pmi_type"), c.pmiType);
    if (c.subtypeOption != nullptr) EXPECT_EQ(Option(key, c.subtypeOption), c.subtypeWord);
    // Exactly one key: the markup is connected to its own segment and to nothing else.
    EXPECT_EQ(KeysOf(connector_, markup), std::vector<KKey>{key});
    // The view import gets a copy that keeps the kind and the segment.
    ASSERT_FALSE(importer_->m_viewEntities.empty());
    // The list grows over the cases of this loop, so the copy made for the current markup is the
    // last one.
    EXPECT_EQ(importer_->m_viewEntities.back()->GetType(), c.kitType);
    EXPECT_EQ(importer_->m_viewEntities.back()->GetSegmentKey(), key);
  }
  // A markup whose record cannot be read still gets its segment, as a generic entity.
  int notAnEntity = 0;
  EXPECT_EQ(Option(Markup(&notAnEntity), "pmi_type"), "generic");
}

TEST_F(PmiImport, DimensionSubtypesMapThroughTheKitTable) {
  // Library subtype -> kit subtype (0 unknown, 1 angle, 2 chamfer, 3 diameter, 4 distance,
  // 5 length, 6 radius, 7 slope); the table's ends and everything past them give 0.
  const int expected[] = {0, 4, 4, 4, 2, 7, 0, 6, 6, 6, 6, 3, 3, 3, 3, 3, 5, 5, 5, 1, 0, 0};
  // The range goes one below the table and ends at 21, the last index of expected. Subtype 4 gives
  // 2 (chamfer) and 19 gives 1 (angle), while -1, 20 and 21 lie outside the known subtypes and
  // give 0.
  for (int32_t subtype = -1; subtype < 22; ++subtype) {
    SCOPED_TRACE(subtype);
    const KKey key = Markup(samples::MakeMarkup({.m_type = QMX_MARKUP_DIMENSION, .m_subType = subtype}));
    const int want = subtype < 0 ? 0 : expected[subtype];
    // The entity is built anew from the key, so the value is read back from what the import wrote
    // into the segment and not from an object still in memory.
    EXPECT_EQ(PMI::DimensionEntity(key).GetDimensionSubType(), want);
    EXPECT_EQ(PMI::DimensionEntity(key).GetDimensionType(), 0);
  }
  // The option's word follows the kit subtype, not the finer library one: an ordinate dimension
  // has no kit counterpart and reads "unknown", and a curvilinear length reads plain "length".
  EXPECT_EQ(Option(Markup(samples::MakeMarkup({.m_type = 2, .m_subType = QMX_DIMENSION_ORDINATE})), "dimension_subtype"),
            "unknown");
  EXPECT_EQ(Option(Markup(samples::MakeMarkup({.m_type = 2, .m_subType = QMX_DIMENSION_LENGTH_CURVILINEAR})),
                   "dimension_subtype"),
            "length");
}

// The stream's parts are told apart by kind: polylines of the body become the frame, polygons the
// drawing and texts the fields. In a leader, polylines become leader lines and polygons leader
// symbols.
TEST_F(PmiImport, TextsGoToTheSetterOfTheEntitysKindAndEmptyListsAreNotHandedOver) {
  MarkupStream leaderStream;
  leaderStream.Polyline({{0, 0, 0}, {5, 5, 0}}).Polygon({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}).Font(0, 2).Text("dropped", {0, 0, 0}, 2);
  MarkupStream body;
  body.Polyline({{0, 0, 0}, {9, 0, 0}}).Polygon({{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}).Font(0, 4).Text("first", {1, 1, 0}, 4)
      .Text("second", {1, 6, 0}, 4);
  // The same leader is listed twice below, so one line and one polygon in its stream must give two
  // leader lines and two leader symbols. Its text would raise the text count from 2 to 4 if it
  // were kept.
  QMXMkpLeader* leader = samples::MakeLeader(leaderStream);
  const KKey withLeaders = Markup(samples::MakeMarkup({.m_type = QMX_MARKUP_ROUGHNESS,
                                                       .m_tessellation = samples::MakeMarkupTessellation(body),
                                                       .m_leaders = {leader, leader}}));
  const std::string tree = Tree(withLeaders);
  EXPECT_EQ(Count(tree, "leader line colour"), 2u) << tree;
  EXPECT_EQ(Count(tree, "leader symbol colour"), 2u) << tree;
  EXPECT_EQ(Count(tree, "text \""), 2u) << "the leader's text is dropped\n" << tree;
  PMI::RoughnessEntity roughness(withLeaders);
  std::vector<PMI::String> fields(roughness.GetFieldCount());
  std::vector<PMI::TextAttributes> attributes(fields.size());
  // Fatal, because the checks below index the second field and would read past the arrays if fewer
  // had come back.
  ASSERT_EQ(roughness.GetFields(static_cast<unsigned int>(fields.size()), fields.data(), attributes.data()), 2u);
  EXPECT_EQ(fields[1].GetText(), "second");
  EXPECT_EQ(attributes[1].GetFontName(), "Arial");
  PMI::Frame frame;
  ASSERT_TRUE(roughness.GetFrame(frame));
  EXPECT_EQ(frame.GetPolylineCount(), 1u);
  PMI::Drawing drawing;
  ASSERT_TRUE(roughness.GetDrawing(drawing));
  EXPECT_EQ(drawing.GetPolygonCount(), 1u);

  // A note with neither leaders nor texts: no leader, string, frame or drawing call at all.
  const KKey bare = Markup(samples::MakeMarkup({.m_type = QMX_MARKUP_TEXT}));
  const std::string bareTree = Tree(bare);
  // These are plain substring searches, so the segment's dump may not contain the words anywhere,
  // not even in an option name.
  for (const char* absent : {"leader", "text", "frame", "drawing"}) EXPECT_EQ(Count(bareTree, absent), 0u) << bareTree;
  EXPECT_EQ(Count(bareTree, "pmi parallel to screen off"), 1u) << bareTree;
}

// Two items of one set name the same markup: one segment; a hidden first meeting and a shown
// second one leave it shown, and a later hidden meeting never hides it again.
TEST_F(PmiImport, OneMarkupMetTwiceIsWrittenOnceAndOnlyRaisedToShown) {
  struct Case {
    const char* what;
    bool firstHidden;
    bool secondHidden;
    const char* visibility;
  };
  const Case cases[] = {{"hidden, then shown", true, false, "on"},
                        {"shown, then hidden", false, true, "on"},
                        {"hidden twice", true, true, "off"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Resetting the database makes the old target key stale, so the target is created again. The
    // map is flushed too, or markups recorded by the previous case would count as already written.
    vorlan::testing::ResetDatabase();
    target_ = KC_Open_Segment("/target");
    KC_Close_Segment();
    VHashFlush(importer_->m_markupSegments);
    QMXMkpMarkup* markup = TextNote("once");
    QMXMkpAnnotationItem* first = samples::MakeAnnotationItem(markup);
    QMXMkpAnnotationItem* second = samples::MakeAnnotationItem(markup);
    if (c.firstHidden) Hide(first);
    if (c.secondHidden) Hide(second);
    // For "hidden, then shown" the first item writes the segment with "off"; the second finds the
    // markup in the map, writes no new segment and raises the option to "on". In the reverse order
    // the second item changes nothing.
    Pmi({samples::MakeAnnotationSet({first, second})});
    const std::string tree = Tree();
    EXPECT_EQ(Count(tree, "segment \"Markup "), 1u) << tree;
    EXPECT_EQ(Count(tree, "default_visibility\" = \"" + std::string(c.visibility)), 1u) << tree;
    EXPECT_TRUE(importer_->m_viewEntities.empty()) << "markups of \"_pmi\" belong to no view";
  }
}

TEST_F(PmiImport, PmiSegmentIsHiddenNamedAndLeftOutOfBounds) {
  Pmi({samples::MakeAnnotationItem(TextNote("a"))});
  const std::string tree = Tree();
  // The five lines must follow each other directly, so this also fixes the order of the attributes
  // and that nothing else is written between them. The name in the user data includes its
  // terminating zero.
  EXPECT_NE(tree.find("  segment \"_pmi\"\n"
                      "    visibility \"everything\" = \"off\"\n"
                      "    heuristics \"exclude bounding\"\n"
                      "    user data 0x656d616e \"_pmi\\0\"\n"
                      "    segment \"Markup 00001\"\n"),
            std::string::npos)
      << tree;
}

TEST_F(PmiImport, NoAnnotationsMakeNoPmiSegment) {
  const std::string before = Tree();
  Pmi({});
  // The only element is null and the count passed with it is 0, so the array must not be looked
  // at. Together with the empty vector and the null array this covers each way to hand over
  // nothing.
  QMXEntity* annotations[] = {nullptr};
  KC_Open_Segment_By_Key(target_);
  importer_->ImportPmi(nullptr, 3);  // a count without its array reads nothing
  importer_->ImportPmi(annotations, 0);
  KC_Close_Segment();
  EXPECT_EQ(Tree(), before);
}

// A markup that a view wrote first (under "Annotation") is not written again by "_pmi"; the
// meeting there raises its visibility.
TEST_F(PmiImport, MarkupWrittenForAnAnnotationIsNotWrittenAgainInPmi) {
  // Annotation segments add up as follows: the first call writes the set and its item (2), the
  // second only the set again (3), and the reference one more (4). The markup is written during
  // the first call alone.
  QMXMkpAnnotationItem* item = samples::MakeAnnotationItem(TextNote("shared"));
  QMXMkpAnnotationSet* set = samples::MakeAnnotationSet({item});
  Annotation(set);
  Annotation(set);  // the set's items are recorded: nothing new
  QMXMkpAnnotationReferenceData referenceData{};
  referenceData.m_size = sizeof referenceData;
  QMXMkpAnnotationReference* reference = nullptr;
  ASSERT_EQ(QMXMkpAnnotationReferenceCreate(&referenceData, &reference), QMX_SUCCESS);
  Annotation(reference);
  Pmi({item});
  const std::string tree = Tree();
  EXPECT_EQ(Count(tree, "segment \"Markup "), 1u) << tree;
  EXPECT_EQ(Count(tree, "segment \"Annotation "), 4u) << "set, its item, the set again, the reference\n" << tree;
  EXPECT_EQ(Count(tree, "segment \"_pmi\""), 1u) << tree;
  EXPECT_EQ(Count(tree, "default_visibility\" = \"on\""), 1u) << tree;
  EXPECT_EQ(importer_->m_viewEntities.size(), 0u) << "emptied by the \"_pmi\" step";
}

TEST_F(PmiImport, SetThatContainsItselfIsWalkedOnce) {
  // The sets are built in two steps because each needs the other: inner must exist before outer
  // can list it, and only then can inner's record be replaced by one that lists outer.
  QMXMkpAnnotationItem* item = samples::MakeAnnotationItem(TextNote("looped"));
  QMXMkpAnnotationSet* inner = samples::MakeAnnotationSet({item});
  QMXMkpAnnotationSet* outer = samples::MakeAnnotationSet({inner});
  // The inner set lists the outer one and itself, as a damaged file may.
  QMXEntity* loop[] = {item, outer, inner};
  QMXMkpAnnotationSetData data{};
  data.m_size = sizeof data;
  data.m_annotationCount = 3;
  data.m_annotations = loop;
  // The handle goes in already set to inner, so the new record is stored for the existing entity
  // and outer's entry for inner leads to the loop.
  void* entity = inner;
  ASSERT_EQ(QMXStandInCreateEntity("QMXMkpAnnotationSetGet", 0, &data, &entity), QMX_SUCCESS);

  Pmi({outer});
  EXPECT_EQ(Count(Tree(), "segment \"Markup "), 1u);
  // Forgets the markup from the "_pmi" walk, so the annotation walk writes it once more. The first
  // segment remains in the tree, which is why the markup count below is 2.
  VHashFlush(importer_->m_markupSegments);
  Annotation(outer);
  const std::string tree = Tree();
  EXPECT_EQ(Count(tree, "segment \"Markup "), 2u) << tree;
  EXPECT_EQ(Count(tree, "segment \"Annotation "), 3u) << "outer, inner, item\n" << tree;
}

// Linked items that name faces by topology connect the faces' kit keys to the markup, through
// the shell faces when the part has them, else the item faces; anything else connects nothing.
TEST_F(PmiImport, FacesOfReferencesOnTopologyConnectToTheMarkup) {
  // Made-up addresses that serve only as identities for the connector. The third face gets a
  // second key, 2000, to show that each key of a face is connected.
  const void* faces[] = {reinterpret_cast<void*>(0x100), reinterpret_cast<void*>(0x200), reinterpret_cast<void*>(0x300)};
  for (int i = 0; i < 3; ++i) connector_.AddConnection(1000 + i, const_cast<void*>(faces[i]));
  connector_.AddConnection(2000, const_cast<void*>(faces[2]));

  QMXMkpMarkup* other = TextNote("not topology");
  // Index 2 gives keys 1002 and 2000, index 0 gives 1000, and 3 and 0xFFFFFFFF lie past the three
  // faces and are skipped. Hence the expected order 1002, 2000, 1000, which follows the indices
  // and not the face list.
  std::vector<QMXMiscMarkupLinkedItem*> links = {samples::MakeFaceLink({2, 0, 3, 0xFFFFFFFFu}),
                                                 samples::MakeLinkedItem(other)};
  struct Case {
    const char* what;
    bool shellFaces;
    bool itemFaces;
    bool markupConnector;
    bool oldLibrary;
    std::vector<KKey> keys;
  };
  const Case cases[] = {
      {"shell faces", true, false, true, false, {1002, 2000, 1000}},
      {"item faces when there are no shell faces", false, true, true, false, {1002, 2000, 1000}},
      {"shell faces before item faces", true, true, true, false, {1002, 2000, 1000}},
      {"no face list", false, false, true, false, {}},
      {"no markup connector", true, false, false, false, {}},
      {"a library before linked items", true, false, true, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new connector for each case, so that connections made in an earlier one cannot satisfy the
    // check.
    KIOConnector markupConnector;
    importer_->m_markupConnector = c.markupConnector ? &markupConnector : nullptr;
    importer_->m_shellFaces = VArray<const void*>();
    importer_->m_itemFaces = VArray<const void*>();
    // No key is connected to this address. When both lists are filled the item faces hold only it,
    // so an import that took them instead of the shell faces would connect nothing and fail the
    // case.
    const void* wrong = reinterpret_cast<void*>(0x999);
    for (const void* face : faces) {
      if (c.shellFaces) importer_->m_shellFaces.Append(face);
      if (c.itemFaces) importer_->m_itemFaces.Append(c.shellFaces ? wrong : face);
    }
    if (c.oldLibrary) QMXStandInReportVersion(2, 1);
    QMXMkpMarkup* markup = samples::MakeMarkup({.m_type = QMX_MARKUP_DATUM, .m_linkedItems = links});
    Markup(markup);
    // The reported version is global state, so it is raised again before the next case or test
    // runs.
    QMXStandInReportVersion(25, 5);
    EXPECT_EQ(KeysOf(markupConnector, markup), c.keys);
    EXPECT_TRUE(KeysOf(markupConnector, other).empty());
  }
  // The importer still points at the last case's connector, which no longer exists after the loop.
  importer_->m_markupConnector = &markupConnector_;
}

// A get that hands back counts without their arrays, as a damaged file may: nothing is read.
template <auto Member>
struct CountsWithoutArrays;
// Takes the type of the table entry apart into the entity type S and the record type T, so that
// Call gets exactly the signature of the function it replaces. The wanted Damage overload is then
// chosen by the record type.
template <class S, class T, int (*QuarixFunctionTable::*Member)(S, T*)>
struct CountsWithoutArrays<Member> {
  // One saved pointer for each table entry. Scopes for the same entry must not be nested: the
  // inner one would save Call itself as the real function, and Call would then recurse without
  // end.
  static inline int (*real)(S, T*) = nullptr;
  static int Call(S entity, T* record) {
    const int status = real(entity, record);
    // A get with a null entity releases a record instead of filling one, and a failed get has
    // nothing to damage, so both pass through unchanged.
    if (entity != nullptr && status == 0) Damage(*record);
    return status;
  }
  // The count is not zero while the array is null, so code that trusts the count alone would read
  // through a null pointer and crash the test.
  static void Damage(QMXMkpMarkupData& r) {
    r.m_leaderCount = 7;
    r.m_leaders = nullptr;
    r.m_linkedItemCount = 7;
    r.m_linkedItems = nullptr;
  }
  static void Damage(QMXMkpAnnotationSetData& r) {
    r.m_annotationCount = 7;
    r.m_annotations = nullptr;
  }
  static void Damage(QMXMiscReferenceOnTopologyData& r) {
    r.m_indexCount = 7;
    r.m_indices = nullptr;
  }
  // Puts the spy into the function table for the scope.
  struct Scope {
    Scope() {
      real = QuarixFunctions.*Member;
      QuarixFunctions.*Member = &Call;
    }
    // Restores the entry when the scope is left, also when a fatal assertion returns early, so
    // later tests get the real function.
    ~Scope() { QuarixFunctions.*Member = real; }
  };
};

TEST_F(PmiImport, CountsWithoutTheirArraysReadNothing) {
  const void* face = reinterpret_cast<void*>(0x100);
  connector_.AddConnection(1000, const_cast<void*>(face));
  importer_->m_shellFaces.Append(face);
  // The link names face 0, which has a connected key. Undamaged, it would connect the markup to
  // 1000, so an empty result below comes from the damage and not from a missing face.
  QMXMkpMarkup* markup = samples::MakeMarkup({.m_type = QMX_MARKUP_TEXT, .m_linkedItems = {samples::MakeFaceLink({0})}});
  QMXMkpAnnotationSet* set = samples::MakeAnnotationSet({samples::MakeAnnotationItem(markup)});
  {
    CountsWithoutArrays<&QuarixFunctionTable::QMXMiscReferenceOnTopologyGet>::Scope damaged;
    Markup(markup);
  }
  {
    CountsWithoutArrays<&QuarixFunctionTable::QMXMkpMarkupGet>::Scope damaged;
    Markup(markup);
  }
  EXPECT_TRUE(KeysOf(markupConnector_, markup).empty());
  {
    CountsWithoutArrays<&QuarixFunctionTable::QMXMkpAnnotationSetGet>::Scope damaged;
    Pmi({set});
    Annotation(set);
  }
  const std::string tree = Tree();
  // The two direct Markup calls write one segment each, since these calls do not write a markup
  // just once as the annotation walk does. The damaged set adds no markup, and only the Annotation
  // call writes a segment for the set itself.
  EXPECT_EQ(Count(tree, "segment \"Markup "), 2u) << tree;
  EXPECT_EQ(Count(tree, "segment \"Annotation "), 1u) << tree;
}

// The markups of the bundled annotated part, in the order of its annotation set.
std::vector<void*> SampleMarkups(QMXAsmModelFile* model) {
  std::vector<void*> markups;
  QMXAsmModelFileData file{};
  file.m_size = sizeof file;
  // Not fatal, because fatal assertions cannot be used in a function that returns a value.
  EXPECT_EQ(QMXAsmModelFileGet(model, &file), QMX_SUCCESS);
  QMXAsmProductOccurrenceData occurrence{};
  occurrence.m_size = sizeof occurrence;
  EXPECT_EQ(QMXAsmProductOccurrenceGet(file.m_occurrences[0], &occurrence), QMX_SUCCESS);
  QMXAsmPartDefinitionData part{};
  part.m_size = sizeof part;
  // The box and its two corner points carry size words of their own, and these must be set as well
  // before the get.
  part.m_box.m_size = sizeof part.m_box;
  part.m_box.m_min.m_size = part.m_box.m_max.m_size = sizeof part.m_box.m_min;
  EXPECT_EQ(QMXAsmPartDefinitionGet(occurrence.m_part, &part), QMX_SUCCESS);
  QMXMkpAnnotationSetData set{};
  set.m_size = sizeof set;
  EXPECT_EQ(QMXMkpAnnotationSetGet(part.m_annotations[0], &set), QMX_SUCCESS);
  for (uint32_t i = 0; i < set.m_annotationCount; ++i) {
    QMXMkpAnnotationItemData item{};
    item.m_size = sizeof item;
    EXPECT_EQ(QMXMkpAnnotationItemGet(set.m_annotations[i], &item), QMX_SUCCESS);
    markups.push_back(item.m_markup);
    // Called with a null entity, the get releases the arrays of the record. The markup handle was
    // copied out before that and stays usable because the model owns it, not the record.
    QMXMkpAnnotationItemGet(nullptr, &item);
  }
  // The records are released from the innermost to the outermost, since each was reached through a
  // handle held in the one above.
  QMXMkpAnnotationSetGet(nullptr, &set);
  QMXAsmPartDefinitionGet(nullptr, &part);
  QMXAsmProductOccurrenceGet(nullptr, &occurrence);
  QMXAsmModelFileGet(nullptr, &file);
  return markups;
}

// The bundled annotated part through the plug-in's entry: the datum's two faces reach the
// caller's markup connector; every markup is connected to its segment.
TEST_F(PmiImport, AnnotatedSampleConnectsTheDatumToTwoFaces) {
  QMXAsmModelFile* model = samples::MakeAnnotatedModel();
  ASSERT_NE(model, nullptr);
  // The handles are collected before the import because the importer deletes the model file.
  // Afterwards they serve only as lookup keys for the connectors and must not be passed to the
  // library again.
  const std::vector<void*> markups = SampleMarkups(model);
  ASSERT_EQ(markups.size(), 5u);
  KIOConnector connector;
  KIOConnector markupConnector;
  KInputHandlerOptions options;
  options.m_connector = &connector;
  options.m_markupConnector = &markupConnector;
  options.m_importerDeletesModelFile = true;
  ASSERT_EQ(ImportModelFile(model, options), KFileIOResult::Success);
  const std::string tree = Tree();
  // Five below "_pmi", a free text and a callout, and one in each of the two views that have a
  // note of their own.
  EXPECT_EQ(Count(tree, "segment \"Markup "), 9u) << tree;
  // Same order as the sample's annotation set, so index i names the kind of markups[i]. The size
  // check above keeps the loop within these five entries.
  const char* kinds[] = {"note", "dimension", "datum", "roughness", "generic"};
  for (size_t i = 0; i < markups.size(); ++i) {
    SCOPED_TRACE(kinds[i]);
    const std::vector<KKey> segment = KeysOf(connector, markups[i]);
    ASSERT_EQ(segment.size(), 1u);
    EXPECT_EQ(Option(segment[0], "pmi_type"), kinds[i]);
    const std::vector<KKey> faces = KeysOf(markupConnector, markups[i]);
    if (std::string(kinds[i]) == "datum") {
      ASSERT_EQ(faces.size(), 2u);
      EXPECT_NE(faces[0], faces[1]);
    } else {
      EXPECT_TRUE(faces.empty());
    }
  }
}

}  // namespace
}  // namespace kqtest
