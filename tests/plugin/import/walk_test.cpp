// The walk over occurrences, parts and prototypes: segment structure, shared prototypes,
// skip rules, progress, drawing counts and self-referring models.
#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>

#include "HostileModels.h"
#include "ImportFixture.h"
#include "KFolvoQuarixImporter.h"
#include "ModelTreeWalk.h"
#include "QuarixHolders.h"

namespace kqtest {
namespace {

struct OccurrenceRecipe {
  std::vector<QMXAsmProductOccurrence*> children;
  QMXAsmPartDefinition* part = nullptr;
  QMXAsmProductOccurrence* prototype = nullptr;
  QMXAsmProductOccurrence* external = nullptr;
  uint8_t flags = 0;
  std::vector<QMXMiscEntityReference*> references;
  std::vector<QMXMkpView*> views;
};

QMXAsmProductOccurrenceData OccurrenceRecord(const OccurrenceRecipe& recipe) {
  QMXAsmProductOccurrenceData data{};
  data.m_size = sizeof data;
  data.m_childCount = static_cast<uint32_t>(recipe.children.size());
  data.m_children = const_cast<QMXAsmProductOccurrence**>(recipe.children.data());
  data.m_part = recipe.part;
  data.m_prototype = recipe.prototype;
  data.m_externalData = recipe.external;
  data.m_flags = recipe.flags;
  data.m_entityReferenceCount = static_cast<uint32_t>(recipe.references.size());
  data.m_entityReferences = const_cast<QMXMiscEntityReference**>(recipe.references.data());
  data.m_viewCount = static_cast<uint32_t>(recipe.views.size());
  data.m_views = const_cast<QMXMkpView**>(recipe.views.data());
  return data;
}

QMXAsmProductOccurrence* Occurrence(const OccurrenceRecipe& recipe = {}) {
  const QMXAsmProductOccurrenceData data = OccurrenceRecord(recipe);
  QMXAsmProductOccurrence* made = nullptr;
  EXPECT_EQ(QMXAsmProductOccurrenceCreate(&data, &made), QMX_SUCCESS);
  return made;
}

// Rewrites an occurrence, so that it may refer to itself.
void Rewrite(QMXAsmProductOccurrence* occurrence, const OccurrenceRecipe& recipe) {
  const QMXAsmProductOccurrenceData data = OccurrenceRecord(recipe);
  ASSERT_EQ(QMXStandInSetProductOccurrence(occurrence, &data), QMX_SUCCESS);
}

QMXAsmPartDefinition* Part(std::vector<QMXDrawingModel*> drawings = {}, std::vector<QMXRiRepresentationItem*> items = {},
                           std::vector<QMXMkpView*> views = {}) {
  QMXAsmPartDefinitionData data{};
  data.m_itemCount = static_cast<uint32_t>(items.size());
  data.m_items = items.data();
  data.m_viewCount = static_cast<uint32_t>(views.size());
  data.m_views = views.data();
  data.m_size = sizeof data;
  data.m_box.m_size = sizeof data.m_box;
  data.m_box.m_min.m_size = sizeof data.m_box.m_min;
  data.m_box.m_max.m_size = sizeof data.m_box.m_max;
  data.m_drawingModelCount = static_cast<uint32_t>(drawings.size());
  data.m_drawingModels = drawings.data();
  QMXAsmPartDefinition* made = nullptr;
  EXPECT_EQ(QMXAsmPartDefinitionCreate(&data, &made), QMX_SUCCESS);
  return made;
}

void Name(void* entity, const char* name) {
  QMXRootBaseData data{};
  data.m_size = sizeof data;
  data.m_name = const_cast<char*>(name);
  ASSERT_EQ(QMXRootBaseSet(entity, &data), QMX_SUCCESS);
}

QMXGraphics* Graphics(uint16_t behaviour) {
  QMXGraphicsData data{};
  data.m_size = sizeof data;
  data.m_layerIndex = 0xFFFF;
  data.m_styleIndex = 0xFFFF;
  data.m_behaviour = behaviour;
  QMXGraphics* graphics = nullptr;
  EXPECT_EQ(QMXGraphicsCreate(&data, &graphics), QMX_SUCCESS);
  return graphics;
}

void Behaviour(void* entity, uint16_t behaviour) {
  QMXRootBaseWithGraphicsData link{};
  link.m_size = sizeof link;
  link.m_graphics = Graphics(behaviour);
  ASSERT_EQ(QMXRootBaseWithGraphicsSet(entity, &link), QMX_SUCCESS);
}

QMXMiscEntityReference* Reference(void* entity, uint16_t behaviour) {
  QMXMiscEntityReferenceData data{};
  data.m_size = sizeof data;
  data.m_entity = entity;
  QMXMiscEntityReference* reference = nullptr;
  EXPECT_EQ(QMXMiscEntityReferenceCreate(&data, &reference), QMX_SUCCESS);
  Behaviour(reference, behaviour);
  return reference;
}

size_t Count(const std::string& text, const std::string& pattern) {
  const std::regex re(pattern);
  return static_cast<size_t>(std::distance(std::sregex_iterator(text.begin(), text.end(), re), std::sregex_iterator()));
}

// Generated segment numbers depend on what ran before; each distinct number becomes its rank of
// first appearance, so that an include still has to name the segment it refers to.
std::string Renumbered(const std::string& tree) {
  static const std::regex number(" [0-9]{5}\"");
  std::map<std::string, size_t> ranks;
  std::string out;
  auto last = tree.cbegin();
  for (std::sregex_iterator it(tree.begin(), tree.end(), number), end; it != end; ++it) {
    const auto rank = ranks.emplace(it->str(), ranks.size() + 1).first->second;
    out.append(last, (*it)[0].first).append(" #" + std::to_string(rank) + "\"");
    last = (*it)[0].second;
  }
  return out.append(last, tree.cend());
}

class WalkTest : public ImportFixture {
 protected:
  // The whole import of top occurrences through the plug-in's entry.
  std::string ImportTree(std::vector<QMXAsmProductOccurrence*> top, const char* name = nullptr) {
    ModelFileRecipe recipe;
    recipe.occurrences = std::move(top);
    QMXAsmModelFile* modelFile = MakeModelFile(recipe);
    if (name) Name(modelFile, name);
    KInputHandlerOptions options;
    EXPECT_EQ(ImportModelFile(modelFile, options), KFileIOResult::Success);
    return Tree();
  }

  // Walks one occurrence with an importer of its own, below "model_root" of the target.
  void Walk(KFolvoQuarixImporter& importer, QMXAsmProductOccurrence* occurrence) {
    importer.m_targetKey = target_;
    KC_Open_Segment_By_Key(target_);
    KC_Open_Segment("model_root");
    QMXMiscCascadedAttributes* root = nullptr;
    ASSERT_EQ(QMXMiscCascadedAttributesCreate(&root), QMX_SUCCESS);
    importer.ImportProductOccurrence(occurrence, root);
    QMXMiscCascadedAttributesDelete(root);
    KC_Close_Segment();
    KC_Close_Segment();
  }

  // Compares the renumbered tree with a golden file; KQ_WRITE_GOLDEN names a folder to write to.
  void ExpectGolden(const std::string& tree, const std::string& name) {
    EXPECT_EQ(Renumbered(tree), Renumbered(Golden(name)));
    if (const char* out = std::getenv("KQ_WRITE_GOLDEN")) std::ofstream(std::string(out) + "/" + name) << tree;
  }

  // Imports a model file through the plug-in's entry.
  std::string ImportModel(QMXAsmModelFile* modelFile) {
    KInputHandlerOptions options;
    EXPECT_EQ(ImportModelFile(modelFile, options), KFileIOResult::Success);
    return Tree();
  }

  void ResetTarget() {
    vorlan::testing::ResetDatabase();
    target_ = KC_Create_Segment("/target");
    static_cast<KInputHandler&>(handler_).ClearInputEvents();
  }

  static bool InCache(VHash<const void*, KKey>& cache, const void* entity) {
    void* value = nullptr;
    return VHashLookup(cache.table, reinterpret_cast<std::uintptr_t>(entity), &value) != 0;
  }
};

// Three levels, a prototype shared by two occurrences, names on occurrences, parts and the
// model file, as the viewer reads them.
TEST_F(WalkTest, AssemblyMatchesGoldenTree) {
  QMXAsmPartDefinition* bolt = Part();
  Name(bolt, "Bolt");
  QMXAsmProductOccurrence* prototype = Occurrence({.part = bolt});
  QMXAsmProductOccurrence* left = Occurrence({.prototype = prototype});
  Name(left, "Left");
  QMXAsmProductOccurrence* right = Occurrence({.prototype = prototype});
  QMXAsmProductOccurrence* leaf = Occurrence({.part = Part()});
  QMXAsmProductOccurrence* group = Occurrence({.children = {leaf}});
  Name(group, "Plate group");
  QMXAsmProductOccurrence* top = Occurrence({.children = {left, right, group}});
  Name(top, "Assembly");

  const std::string tree = ImportTree({top}, "Bracket assembly");
  EXPECT_EQ(Renumbered(tree), Renumbered(Golden("walk_assembly.txt")));
  // One shared part prototype, included by both of its users.
  EXPECT_EQ(Count(tree, "segment \"Prototype GPR \\d{5}\""), 1u);
  EXPECT_EQ(Count(tree, "include \"/target/model_include/Prototype GPR \\d{5}\""), 2u);
  EXPECT_EQ(Count(tree, "Prototype GOR"), 0u) << "a prototype without children leaves no segment";

  // Progress: five occurrences, reported step by step up to the whole.
  std::vector<float> fractions;
  for (const KIOEvent& event : InputEvents())
    if (event.kind == KIOEvent::Kind::Percent) fractions.push_back(event.fraction);
  ASSERT_GE(fractions.size(), 7u);
  EXPECT_FLOAT_EQ(fractions[1], 0.2f);
  EXPECT_FLOAT_EQ(fractions[fractions.size() - 2], 1.0f);
}

// An occurrence hidden by its graphics or its flags brings nothing, not even a progress step.
TEST_F(WalkTest, SkippedOccurrencesLeaveNoSegment) {
  QMXAsmProductOccurrence* removed = Occurrence({.part = Part()});
  Behaviour(removed, 0x2001);
  QMXAsmProductOccurrence* flagged = Occurrence({.part = Part(), .flags = 1});
  QMXAsmProductOccurrence* kept = Occurrence({.part = Part()});
  Behaviour(kept, 0x0001);

  KFolvoQuarixImporter importer(nullptr);
  for (QMXAsmProductOccurrence* occurrence : {removed, flagged, kept}) Walk(importer, occurrence);
  EXPECT_EQ(importer.m_progressDone, 1u);
  EXPECT_EQ(Count(Tree(), "segment \"Product Occurrence"), 1u);
  EXPECT_EQ(Count(Tree(), "segment \"Part \\d{5}\""), 1u);
}

// A chain of three prototypes without part or external data: tried in both modes, recorded as
// failed in both, and nothing of it stays in the tree.
TEST_F(WalkTest, PartlessPrototypeChainFailsInBothModes) {
  QMXAsmProductOccurrence* p3 = Occurrence();
  QMXAsmProductOccurrence* p2 = Occurrence({.prototype = p3});
  QMXAsmProductOccurrence* p1 = Occurrence({.prototype = p2});
  QMXAsmProductOccurrence* user = Occurrence({.prototype = p1});

  KFolvoQuarixImporter importer(nullptr);
  Walk(importer, user);
  for (QMXAsmProductOccurrence* p : {p1, p2, p3}) {
    EXPECT_TRUE(InCache(importer.m_partPrototypesFailed, p));
    EXPECT_TRUE(InCache(importer.m_externalPartPrototypesFailed, p));
    EXPECT_FALSE(InCache(importer.m_partPrototypesDone, p));
    EXPECT_FALSE(InCache(importer.m_externalPartPrototypesDone, p));
  }
  const std::string tree = Tree();
  EXPECT_EQ(Count(tree, "Prototype"), 0u) << tree;
  EXPECT_EQ(Count(tree, "\n *include "), 0u) << tree;
  EXPECT_EQ(Count(tree, "segment \"Product Occurrence \\d{5}\""), 1u);
}

// External data with a part brings that part straight into the occurrence; with children the
// external data is one more occurrence after them.
TEST_F(WalkTest, ExternalData) {
  QMXAsmProductOccurrence* external = Occurrence({.part = Part()});
  const std::string direct = ImportTree({Occurrence({.external = external})});
  EXPECT_EQ(Count(direct, "Prototype"), 0u) << direct;
  EXPECT_TRUE(std::regex_search(direct, std::regex("segment \"Product Occurrence \\d{5}\"\n(    .*\n)*      segment \"Part \\d{5}\"")))
      << direct;

  QMXAsmProductOccurrence* withParts = Occurrence({.part = Part()});
  QMXAsmProductOccurrence* parent = Occurrence({.children = {Occurrence({.part = Part()})}, .external = withParts});
  KFolvoQuarixImporter importer(nullptr);
  Walk(importer, parent);
  const std::string tree = Tree();
  // The child's segment, then the external data's.
  EXPECT_EQ(Count(tree, "\n      segment \"Product Occurrence \\d{5}\""), 2u) << tree;
  EXPECT_EQ(importer.m_progressDone, 3u);
}

// Entity references: a view marked removed is found as removed, others are not; an occurrence
// without references of its own takes its prototype's.
TEST_F(WalkTest, EntityReferencesMarkRemovedViews) {
  QMXAsmProductOccurrence* views[3] = {Occurrence(), Occurrence(), Occurrence()};
  QMXAsmProductOccurrence* prototype =
      Occurrence({.references = {Reference(views[0], 0x2001), Reference(views[1], 0x0001)}});
  QMXAsmProductOccurrence* user = Occurrence({.prototype = prototype});

  KFolvoQuarixImporter importer(nullptr);
  Query::AsmProductOccurrence record(user);
  EntityReferenceList list;
  importer.CollectEntityReferences(list, record.m_record);
  ASSERT_EQ(list.m_references.m_count, 2u);
  EXPECT_TRUE(KFolvoQuarixImporter::IsEntityRemoved(list, views[0]));
  EXPECT_FALSE(KFolvoQuarixImporter::IsEntityRemoved(list, views[1]));
  EXPECT_FALSE(KFolvoQuarixImporter::IsEntityRemoved(list, views[2]));
  // A miss does not spoil the cache for an entity that is there.
  EXPECT_EQ(KFolvoQuarixImporter::IndexOfEntity(list, views[0]), 0);
  EXPECT_EQ(KFolvoQuarixImporter::IndexOfEntity(list, views[2]), -1);
  EXPECT_EQ(KFolvoQuarixImporter::IndexOfEntity(list, views[0]), 0);
}

// Two users of one occurrence prototype: built once, included twice, and the second use still
// brings the progress to its total.
TEST_F(WalkTest, RepeatedOccurrencePrototypeCompletesProgress) {
  QMXAsmProductOccurrence* shared =
      Occurrence({.children = {Occurrence({.part = Part()}), Occurrence({.part = Part()})}});
  QMXAsmProductOccurrence* a = Occurrence({.prototype = shared});
  QMXAsmProductOccurrence* b = Occurrence({.prototype = shared});

  KFolvoQuarixImporter importer(nullptr);
  importer.m_progressTotal = 2 + CountOccurrences(a, importer.m_occurrenceCounts) +
                             CountOccurrences(b, importer.m_occurrenceCounts);
  EXPECT_EQ(importer.m_progressTotal, 6u);
  Walk(importer, a);
  Walk(importer, b);
  EXPECT_EQ(importer.m_progressDone, importer.m_progressTotal);
  const std::string tree = Tree();
  EXPECT_EQ(Count(tree, "segment \"Prototype GOR \\d{5}\""), 1u) << tree;
  EXPECT_EQ(Count(tree, "include \"/target/model_include/Prototype GOR"), 2u) << tree;
}

// Drawing models: counted per view with content, and a part that has them imports nothing
// else (its items and views are the drawing's business).
TEST_F(WalkTest, DrawingModels) {
  int block = 0;
  QMXDrawingViewData full{};
  full.m_size = sizeof full;
  full.m_origin.m_size = full.m_offset.m_size = 24;
  full.m_firstBlock = &block;
  QMXDrawingViewData empty = full;
  empty.m_firstBlock = nullptr;
  QMXDrawingView* views[3] = {};
  ASSERT_EQ(QMXDrawingViewCreate(&full, &views[0]), QMX_SUCCESS);
  ASSERT_EQ(QMXDrawingViewCreate(&empty, &views[1]), QMX_SUCCESS);
  ASSERT_EQ(QMXDrawingViewCreate(&full, &views[2]), QMX_SUCCESS);
  QMXDrawingSheetData sheet{};
  sheet.m_size = sizeof sheet;
  sheet.m_sheetSize.m_size = sheet.m_referencePoint.m_size = 24;
  sheet.m_viewCount = 3;
  sheet.m_views = views;
  QMXDrawingSheet* sheets[1] = {};
  ASSERT_EQ(QMXDrawingSheetCreate(&sheet, &sheets[0]), QMX_SUCCESS);
  QMXDrawingModelData model{};
  model.m_size = sizeof model;
  model.m_sheetCount = 1;
  model.m_sheets = sheets;
  QMXDrawingModel* drawing = nullptr;
  ASSERT_EQ(QMXDrawingModelCreate(&model, &drawing), QMX_SUCCESS);

  QMXAsmPartDefinition* drawingPart = Part({drawing});
  QMXAsmProductOccurrence* prototype = Occurrence({.part = drawingPart});
  QMXAsmProductOccurrence* user = Occurrence({.prototype = prototype});
  QMXAsmProductOccurrence* plain = Occurrence({.part = Part()});
  QMXAsmProductOccurrence* top = Occurrence({.children = {user, plain, user}});

  EXPECT_TRUE(HasDrawingModels(drawingPart));
  EXPECT_EQ(CountPartDrawingViews(drawingPart), 2u);
  EXPECT_TRUE(ContainsDrawingModels(top));
  EXPECT_FALSE(ContainsDrawingModels(plain));
  EXPECT_EQ(CountDrawingViews(top), 4u);
  EXPECT_EQ(CountDrawingViews(plain), 0u);

  // The part with drawings brings none of its items; the same items without drawings do.
  QMXRiPolyBrepModelData body{};
  body.m_size = sizeof body;
  void* item = nullptr;
  ASSERT_EQ(QMXRiPolyBrepModelCreate(&body, &item), QMX_SUCCESS);
  std::vector<QMXRiRepresentationItem*> items = {static_cast<QMXRiRepresentationItem*>(item)};
  for (bool withDrawing : {true, false}) {
    vorlan::testing::ResetDatabase();
    target_ = KC_Open_Segment("/target");
    KC_Close_Segment();
    KFolvoQuarixImporter importer(nullptr);
    Walk(importer, Occurrence({.part = withDrawing ? Part({drawing}, items) : Part({}, items)}));
    EXPECT_EQ(Count(Tree(), "segment \"Part \\d{5}\""), 1u) << Tree();
    EXPECT_EQ(Count(Tree(), "vqmx_type = item") + Count(Tree(), "Body"), withDrawing ? 0u : 1u) << Tree();
  }
}

// A part reached through a prototype's external data takes the styles of the part's views
// even when it has no annotations.
TEST_F(WalkTest, ExternalPartPrototypeAppliesViewStylesByViewCount) {
  QMXMkpViewData view{};
  view.m_size = sizeof view;
  view.m_isDefaultView = 1;
  QMXMkpView* made = nullptr;
  ASSERT_EQ(QMXMkpViewCreate(&view, &made), QMX_SUCCESS);
  for (bool withView : {true, false}) {
    QMXAsmProductOccurrence* external = Occurrence({.part = withView ? Part({}, {}, {made}) : Part()});
    QMXAsmProductOccurrence* prototype = Occurrence({.external = external});
    KFolvoQuarixImporter importer(nullptr);
    const uint32_t before = QMXStandInCallCount("QMXMkpViewGet");
    Walk(importer, Occurrence({.prototype = prototype}));
    EXPECT_TRUE(InCache(importer.m_externalPartPrototypesDone, prototype));
    EXPECT_EQ(QMXStandInCallCount("QMXMkpViewGet") > before, withView) << "with a view " << withView;
  }
}

// Models that refer to themselves end the branch: no endless recursion, nothing half-built.
TEST_F(WalkTest, SelfReferringModelsEndTheBranch) {
  struct Case {
    const char* what;
    void (*make)(QMXAsmProductOccurrence* a, QMXAsmProductOccurrence* b);
  };
  const Case cases[] = {
      {"prototype cycle", [](auto* a, auto* b) { Rewrite(a, {.prototype = b}); Rewrite(b, {.prototype = a}); }},
      {"own prototype", [](auto* a, auto*) { Rewrite(a, {.prototype = a}); }},
      {"own child", [](auto* a, auto*) { Rewrite(a, {.children = {a}}); }},
      {"own external data", [](auto* a, auto*) { Rewrite(a, {.external = a}); }},
      {"external data cycle", [](auto* a, auto* b) { Rewrite(a, {.external = b}); Rewrite(b, {.external = a}); }},
      {"child cycle", [](auto* a, auto* b) { Rewrite(a, {.children = {b}}); Rewrite(b, {.children = {a}}); }},
      {"prototype reaching back", [](auto* a, auto* b) { Rewrite(a, {.prototype = b}); Rewrite(b, {.children = {a}}); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vorlan::testing::ResetDatabase();
    target_ = KC_Create_Segment("/target");
    QMXAsmProductOccurrence* a = Occurrence();
    QMXAsmProductOccurrence* b = Occurrence();
    c.make(a, b);
    QMXAsmProductOccurrence* user = Occurrence({.prototype = a});

    VHash<const void*, std::uintptr_t> memo;
    EXPECT_LE(CountOccurrences(user, memo), 4u);
    EXPECT_FALSE(ContainsDrawingModels(user));
    EXPECT_EQ(CountDrawingViews(user), 0u);
    Query::AsmProductOccurrence record(user);
    EXPECT_EQ(FindLocation(record.m_record), nullptr);
    EXPECT_EQ(FindExternalData(record.m_record) == nullptr, std::string(c.what).find("external") == std::string::npos);

    KFolvoQuarixImporter importer(nullptr);
    Walk(importer, user);
    Walk(importer, a);
    const std::string tree = Tree();
    EXPECT_EQ(Count(tree, "\\(missing\\)"), 0u) << tree;
    EXPECT_EQ(Count(tree, "Prototype GPR"), 0u) << tree;
  }
}

// A graph, not a tree: each level lists the next one twice. Every occurrence is imported once
// and included where it repeats, so the tree grows with the file (24 levels would be 2^24
// occurrence segments walked path by path), and the progress still reaches its total.
TEST_F(WalkTest, SharedChildrenAreImportedOnceAndIncludedWhereTheyRepeat) {
  constexpr int kLevels = 24;
  QMXAsmProductOccurrence* level = Occurrence({.part = Part()});
  for (int i = 1; i < kLevels; ++i) level = Occurrence({.children = {level, level}});

  const std::string tree = ImportTree({level});
  EXPECT_EQ(Count(tree, "segment \"Product Occurrence \\d{5}\""), static_cast<size_t>(kLevels));
  EXPECT_EQ(Count(tree, "segment \"Part \\d{5}\""), 1u);
  EXPECT_EQ(Count(tree, "\n *include "), static_cast<size_t>(kLevels - 1));
  std::vector<float> fractions;
  for (const KIOEvent& event : InputEvents())
    if (event.kind == KIOEvent::Kind::Percent) fractions.push_back(event.fraction);
  ASSERT_GE(fractions.size(), 3u);
  EXPECT_FLOAT_EQ(fractions[fractions.size() - 2], 1.0f);

  // The counts visit each entity once too; far more paths than a count holds stop at its top.
  VHash<const void*, std::uintptr_t> memo;
  EXPECT_EQ(CountOccurrences(level, memo), (1u << kLevels) - 2u);
  QMXAsmProductOccurrence* wide = level;
  for (int i = 0; i < 16; ++i) wide = Occurrence({.children = {wide, wide}});
  EXPECT_EQ(CountOccurrences(wide, memo), 0xFFFFFFFFu);
  EXPECT_EQ(CountDrawingViews(wide), 0u);
  EXPECT_FALSE(ContainsDrawingModels(wide));
}

// One occurrence listed under two parents of different looks is walked under each: the shown
// instance has its body though the hidden one came first, and each instance shows the colour
// of its own parent.
TEST_F(WalkTest, SharedOccurrenceKeepsTheLookOfEachParent) {
  ExpectGolden(ImportModel(samples::hostile::HiddenThenShownModel()), "walk_hidden_then_shown.txt");
  const std::string hidden = Tree();
  EXPECT_EQ(Count(hidden, "segment \"Representation Item \\d{5}\""), 1u) << hidden;
  EXPECT_EQ(Count(hidden, "\n *include "), 0u) << hidden;

  ResetTarget();
  ExpectGolden(ImportModel(samples::hostile::TwoColourOverridesModel()), "walk_two_colours.txt");
  const std::string colours = Tree();
  for (const char* colour : {"r=1 g=0 b=0", "r=0 g=0 b=1"})
    EXPECT_EQ(Count(colours, std::string("segment \"Shell \\d{5}\"\n *color \"geometry diffuse\" = \"\\(") + colour), 1u)
        << colours;
}

// The same for a prototype: users of one look share its segment, a user of another look gets
// one of its own, and the shown users' segments hold the body.
TEST_F(WalkTest, SharedPrototypeKeepsTheLookOfEachUser) {
  QMXAsmProductOccurrence* prototype = Occurrence({.part = Part({}, {samples::MakeBody(samples::TetraMesh(1), "tip")})});
  QMXAsmProductOccurrence* hidden = Occurrence({.prototype = prototype});
  Behaviour(hidden, 0x0000);
  QMXAsmProductOccurrence* shown = Occurrence({.prototype = prototype});
  QMXAsmProductOccurrence* again = Occurrence({.prototype = prototype});
  const std::string tree = ImportTree({Occurrence({.children = {hidden, shown, again}})});
  EXPECT_EQ(Count(tree, "segment \"Prototype GPR \\d{5}\""), 2u) << tree;
  EXPECT_EQ(Count(tree, "segment \"Representation Item \\d{5}\""), 1u) << tree;
  const std::regex includes("include \"/target/model_include/(Prototype GPR \\d{5})\"");
  std::vector<std::string> targets;
  for (std::sregex_iterator it(tree.begin(), tree.end(), includes), end; it != end; ++it) targets.push_back((*it)[1]);
  ASSERT_EQ(targets.size(), 3u) << tree;
  EXPECT_NE(targets[0], targets[1]);
  EXPECT_EQ(targets[1], targets[2]);
}

// Chains far deeper than real assemblies (and than the stack allows) are cut at the depth
// limit with one warning; what is above the cut is imported.
TEST_F(WalkTest, DeepChainsAreCutWithAWarning) {
  constexpr int kLength = 10000;
  struct Case {
    const char* what;
    QMXAsmProductOccurrence* (*link)(QMXAsmProductOccurrence* below);
    size_t least;  // occurrence segments above the cut
  };
  // A prototype chain cut short has no end with children and fails as a whole, as does the
  // content of external data taken straight into the occurrence.
  const Case cases[] = {
      {"children", [](QMXAsmProductOccurrence* below) { return Occurrence({.children = {below}}); }, kMaxWalkDepth / 2},
      {"prototypes", [](QMXAsmProductOccurrence* below) { return Occurrence({.prototype = below}); }, 1},
      {"external data", [](QMXAsmProductOccurrence* below) { return Occurrence({.external = below}); }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vorlan::testing::ResetDatabase();
    target_ = KC_Create_Segment("/target");
    static_cast<KInputHandler&>(handler_).ClearInputEvents();
    QMXAsmProductOccurrence* chain = Occurrence({.children = {Occurrence({.part = Part()})}});
    for (int i = 0; i < kLength; ++i) chain = c.link(chain);

    const std::string tree = ImportTree({chain});
    const size_t segments = Count(tree, "segment \"Product Occurrence \\d{5}\"");
    EXPECT_GE(segments, c.least);
    EXPECT_LE(segments, kMaxWalkDepth);
    EXPECT_EQ(Count(tree, "segment \"Part \\d{5}\""), 0u);
    EXPECT_EQ(Count(tree, "Prototype"), 0u);
    size_t warnings = 0;
    for (const KIOEvent& event : InputEvents())
      if (event.kind == KIOEvent::Kind::Text && event.text.find("nested deeper than 512 levels") != std::string::npos) ++warnings;
    EXPECT_EQ(warnings, 1u);
  }
}

}  // namespace
}  // namespace kqtest
