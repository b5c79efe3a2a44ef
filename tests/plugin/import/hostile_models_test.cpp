// Models built to break the import's walks, imported whole through the plug-in's entry with a
// view: entities that list themselves end where they come back, entities listed twice at
// every level of a deep graph are imported once per look and included where they repeat, and
// every bound reports what it dropped.
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "HostileModels.h"
#include "ImportFixture.h"
#include "KBaseView.h"
#include "MarkupDecoder.h"

namespace kqtest {
namespace {

namespace hostile = samples::hostile;

size_t Count(const std::string& text, const std::string& pattern) {
  const std::regex re(pattern);
  return static_cast<size_t>(std::distance(std::sregex_iterator(text.begin(), text.end(), re), std::sregex_iterator()));
}

class HostileModels : public ImportFixture {
 protected:
  void SetUp() override {
    ImportFixture::SetUp();
    view_ = std::make_unique<KBaseView>(KC_Create_Segment("/view"));
  }

  std::string Import(QMXAsmModelFile* modelFile) {
    EXPECT_NE(modelFile, nullptr);
    KInputHandlerOptions options;
    options.m_view = view_.get();
    EXPECT_EQ(ImportModelFile(modelFile, options), KFileIOResult::Success);
    return Tree();
  }

  // The texts the import reported that start with `start`.
  std::vector<std::string> Messages(const std::string& start) const {
    std::vector<std::string> found;
    for (const KIOEvent& event : InputEvents())
      if (event.kind == KIOEvent::Kind::Text && event.text.rfind(start, 0) == 0) found.push_back(event.text);
    return found;
  }

  std::unique_ptr<KBaseView> view_;
};

struct Case {
  const char* what;
  std::function<QMXAsmModelFile*()> make;
  const char* segment;   // pattern of the segments that the walk makes
  size_t segments;       // how many of them the tree holds
  size_t includes;       // plain includes in the tree
};

TEST_F(HostileModels, SelfReferringAndSharedContentIsWalkedOnce) {
  const Case cases[] = {
      {"an item set that lists itself", hostile::SelfContainingItemSetModel, "segment \"Representation Item", 2, 0},
      {"40 levels of item sets listed twice", [] { return hostile::SharedItemSetsModel(40); },
       "segment \"Representation Item", 41, 40},
      {"an annotation set that contains itself", hostile::SelfContainingAnnotationSetModel, "segment \"Markup ", 1, 0},
      {"40 levels of annotation sets listed twice", [] { return hostile::SharedAnnotationSetsModel(40); },
       "segment \"Markup ", 1, 0},
      {"a view that links a set that contains itself", hostile::SelfContainingViewSetModel,
       "conditional include \"[^\"]*/Markup \\d{5}\" if \"`Notes", 1, 0},
      // The bottom set lists its note twice.
      {"a view that links 40 levels of sets listed twice", [] { return hostile::SharedViewSetsModel(40); },
       "conditional include \"[^\"]*/Markup \\d{5}\" if \"`Notes", 2, 0},
      {"a drawing block that lists itself", hostile::SelfListingBlockModel, "segment \"drawing_block_basic_", 1, 0},
      {"40 levels of drawing blocks listed twice", [] { return hostile::SharedBlocksModel(40); },
       "segment \"drawing_block_basic_", 41, 40},
      {"an occurrence that is its own child and prototype", hostile::SelfReferringOccurrenceModel,
       "segment \"Product Occurrence", 1, 0},
      {"40 levels of occurrences listed twice, no geometry", [] { return hostile::SharedChildrenModel(40, false); },
       "segment \"Product Occurrence", 40, 39},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vorlan::testing::ResetDatabase();
    target_ = KC_Create_Segment("/target");
    view_ = std::make_unique<KBaseView>(KC_Create_Segment("/view"));
    const std::string tree = Import(c.make());
    EXPECT_EQ(Count(tree, c.segment), c.segments) << tree;
    EXPECT_EQ(Count(tree, "\n *include "), c.includes) << tree;
  }
  EXPECT_TRUE(Messages("Warning").empty()) << "nothing here is deep";
}

// Chains deeper than the walks go, of every kind: cut with one warning, the import goes on.
TEST_F(HostileModels, DeepChainsOfEveryKindAreCutWithOneWarning) {
  const struct {
    const char* what;
    std::function<QMXAsmModelFile*()> make;
  } cases[] = {
      {"item sets", [] { return hostile::SharedItemSetsModel(1000, 1); }},
      {"annotation sets", [] { return hostile::SharedAnnotationSetsModel(1000, 1); }},
      {"annotation sets of a view", [] { return hostile::SharedViewSetsModel(1000, 1); }},
      {"drawing blocks", [] { return hostile::SharedBlocksModel(1000, 1); }},
      {"occurrences above a drawing", [] { return hostile::DrawingBelowChainModel(1000); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    vorlan::testing::ResetDatabase();
    target_ = KC_Create_Segment("/target");
    view_ = std::make_unique<KBaseView>(KC_Create_Segment("/view"));
    static_cast<KInputHandler&>(handler_).ClearInputEvents();
    Import(c.make());
    EXPECT_EQ(Messages("Warning").size(), 1u);
  }
}

// The drawing to open first is found after many shared occurrences without drawings, and after
// one that lists itself: its sheet's layer is the current one.
TEST_F(HostileModels, TheDrawingSearchVisitsEachOccurrenceOnce) {
  for (QMXAsmProductOccurrence* before : {hostile::SharedChildren(40, false), hostile::SelfReferringOccurrence()}) {
    vorlan::testing::ResetDatabase();
    target_ = KC_Create_Segment("/target");
    view_ = std::make_unique<KBaseView>(KC_Create_Segment("/view"));
    Import(hostile::DrawingAfterModel(before));
    KMarkupManager& markup = *view_->GetMarkupManager();
    EXPECT_TRUE(markup.GetSheetLayersMode());
    EXPECT_EQ(markup.GetCurrentLayer(), markup.FindLayer("`Sheet 1`"));
  }
}

// Picture patterns that draw the next one twice: within the budget every copy is drawn; beyond
// it the markup keeps none of its graphics, its own line included, and says why; so does a
// chain deeper than the patterns may nest.
TEST_F(HostileModels, PicturePatternsExpandWithinTheirBudget) {
  const std::string within = Import(hostile::SharedPatternsModel(16));
  EXPECT_EQ(Count(within, "polyline colour [^\n]*points 2:"), (1u << 15) + 1);
  EXPECT_TRUE(Messages("Skipped a markup").empty());

  const struct {
    int levels;
    int copies;
    std::string message;
  } failing[] = {{64, 2, "Skipped a markup: its picture patterns expand to more than " + std::to_string(kMaxPatternEntries) +
                            " entries.\n"},
                 {65, 1, "Skipped a markup: its picture patterns nest deeper than 64.\n"}};
  for (const auto& f : failing) {
    SCOPED_TRACE(f.levels);
    vorlan::testing::ResetDatabase();
    target_ = KC_Create_Segment("/target");
    view_ = std::make_unique<KBaseView>(KC_Create_Segment("/view"));
    static_cast<KInputHandler&>(handler_).ClearInputEvents();
    const std::string tree = Import(hostile::SharedPatternsModel(f.levels, f.copies));
    EXPECT_EQ(Count(tree, "segment \"Markup "), 1u) << tree;
    EXPECT_EQ(Count(tree, "polyline colour"), 0u) << tree;
    EXPECT_EQ(Messages("Skipped a markup"), std::vector<std::string>{f.message});
  }
}

}  // namespace
}  // namespace kqtest
