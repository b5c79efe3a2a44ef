// The segment-tree walk: occurrences with names and placements, shared includes as shared
// prototypes, exclusions, the key path, and round trips through the library's reader.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <set>

#include "ExportContext.h"
#include "ExportFixture.h"
#include "KeyPath.h"
#include "vorlan_geometry_queries.h"

namespace kqtest {
namespace {

constexpr long long kNameIndex = 0x656D616E;  // where the import keeps entity names

class Walk : public ExportFixture {};

// The numbers stay zero while present is false, so a check must look at present before it trusts
// them.
struct Location {
  bool present = false;
  double origin[3] = {}, xAxis[3] = {}, yAxis[3] = {}, scale[3] = {};
  int behaviour = 0;
};

// An unreadable occurrence, one without a location and a failed read all give the same answer,
// present false. The occurrence record stays in scope until its location has been read.
Location LocationOf(const void* occurrence) {
  Location out;
  Occurrence o(occurrence);
  if (!o.valid || o.record.m_location == nullptr) return out;
  QMXMiscCartesianTransformationData t{};
  t.m_size = sizeof t;
  for (QMXVector3dData* nested : {&t.m_origin, &t.m_xAxis, &t.m_yAxis, &t.m_scale}) nested->m_size = sizeof *nested;
  if (QMXMiscCartesianTransformationGet(o.record.m_location, &t) != QMX_SUCCESS) return out;
  out.present = true;
  // The two arrays run in step: entry i of the first is copied to entry i of the second, so their
  // order must stay the same.
  const QMXVector3dData* v[] = {&t.m_origin, &t.m_xAxis, &t.m_yAxis, &t.m_scale};
  double* d[] = {out.origin, out.xAxis, out.yAxis, out.scale};
  for (int i = 0; i < 4; ++i) d[i][0] = v[i]->m_x, d[i][1] = v[i]->m_y, d[i][2] = v[i]->m_z;
  out.behaviour = t.m_behaviour;
  // Gives the record back to the library; from here on just the copied numbers may be used.
  QMXMiscCartesianTransformationGet(nullptr, &t);
  return out;
}

// The pointer belongs to the model and is good until the model is deleted. Comparing two of these
// pointers shows whether occurrences share one prototype. Null stands for no prototype and for an
// unreadable occurrence alike.
const void* PrototypeOf(const void* occurrence) {
  Occurrence o(occurrence);
  return o.valid ? o.record.m_prototype : nullptr;
}

TEST_F(Walk, SegmentTreeWithASharedIncludeReadsBack) {
  const KKey root = KC_Open_Segment("/root");
  // Opened below the root, yet not expected among its children later: the segment is to appear as
  // the prototype of the includes alone.
  const KKey proto = KC_Open_Segment("model_include/proto");
  KC_Open_Segment("leaf");
  KC_Close_Segment();
  KC_Close_Segment();
  KC_Open_Segment("aa");
  // The Z row is flipped, so the determinant is 2 * 2 * -2 = -8. The last row holds the
  // translation (1, 2, 3).
  const float mirrored[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, -2, 0, 1, 2, 3, 1};
  KC_Set_Modelling_Matrix(mirrored);
  KC_Include_Segment_By_Key(proto);
  KC_Close_Segment();
  KC_Open_Segment("bb");
  // The X row (0, 3, 0) has length 3 while the other two have length 1, and the determinant is +3,
  // so this placement is uneven but not mirrored.
  const float moved[16] = {0, 3, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1};
  KC_Set_Modelling_Matrix(moved);
  KC_Include_Segment_By_Key(proto);
  KC_Open_Segment("c");
  const char custom[] = "Custom name";
  KC_Set_User_Data(kNameIndex, custom, sizeof custom);
  KC_Close_Segment();
  KC_Close_Segment();
  // Neither this segment nor the one below it may show up: an exclusion takes the whole subtree
  // with it.
  KC_Open_Segment("excluded");
  KC_Set_Heuristics("exclude bounding");
  KC_Open_Segment("below");
  KC_Close_Segment();
  KC_Close_Segment();
  KC_Open_Segment("view");
  KC_Set_User_Options("pmi_type=view");
  KC_Close_Segment();
  KC_Open_Segment("note");
  KC_Set_User_Options("hobject=Annotation");
  KC_Close_Segment();
  // The key is kept because the expected name of this occurrence is built from it.
  const KKey q = KC_Open_Segment("q");
  KC_Close_Segment();
  // An include directly on the root. Unlike "aa", the root does not take the included segment as
  // its own prototype but gets an extra child for it.
  KC_Include_Segment_By_Key(proto);
  KC_Close_Segment();

  KOutputHandlerOptions options;
  options.m_nameFromUserData = true;
  options.m_nameUserDataIndex = kNameIndex;
  const std::string path = TempFile("tree.prc");
  ASSERT_EQ(Export(path, root, &options), KFileIOResult::Success);
  // Once the file is written the export must have freed every entity it created; this is checked
  // before Load makes new ones.
  EXPECT_EQ(QMXStandInLiveEntities(), 0u);

  QMXAsmModelFile* model = Load(path);
  ASSERT_NE(model, nullptr);
  const std::vector<void*> top = TopOccurrences(model);
  ASSERT_EQ(top.size(), 1u);
  EXPECT_EQ(NameOf(top[0]), "root");
  const std::vector<void*> children = Children(top[0]);
  ASSERT_EQ(children.size(), 4u) << "aa, bb, q and the wrapper of the root's include";
  EXPECT_EQ(NameOf(children[0]), "aa");
  EXPECT_EQ(NameOf(children[1]), "bb");
  char keyText[32];
  // Sixteen hexadecimal digits in lower case, filled up with zeros on the left.
  std::snprintf(keyText, sizeof keyText, "%016llx", static_cast<unsigned long long>(q));
  EXPECT_EQ(NameOf(children[2]), keyText) << "a one-character name gives the key's pointer text";

  // One prototype for all three includes, exported once.
  const void* shared = PrototypeOf(children[0]);
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(NameOf(shared), "proto");
  ASSERT_EQ(Children(shared).size(), 1u);
  EXPECT_EQ(NameOf(Children(shared)[0]), "leaf");
  EXPECT_TRUE(Children(children[0]).empty()) << "a non-root segment with only an include takes it as prototype";
  // "bb" has a subsegment besides its include, so it cannot just point to the prototype. The
  // include becomes a second child that does, and "bb" itself has none.
  const std::vector<void*> bChildren = Children(children[1]);
  ASSERT_EQ(bChildren.size(), 2u);
  EXPECT_EQ(NameOf(bChildren[0]), "Custom name") << "user data wins";
  EXPECT_EQ(PrototypeOf(bChildren[1]), shared);
  EXPECT_EQ(PrototypeOf(children[3]), shared);
  EXPECT_EQ(PrototypeOf(children[1]), nullptr);

  // The flip is carried by the behaviour value alone: the scale along Z comes back as +2, not -2.
  const Location a = LocationOf(children[0]);
  ASSERT_TRUE(a.present);
  EXPECT_EQ(a.behaviour, 4) << "negative determinant";
  EXPECT_DOUBLE_EQ(a.origin[0], 1);
  EXPECT_DOUBLE_EQ(a.origin[2], 3);
  EXPECT_DOUBLE_EQ(a.xAxis[0], 1) << "unit axes beside the scale";
  EXPECT_DOUBLE_EQ(a.scale[0], 2);
  EXPECT_DOUBLE_EQ(a.scale[2], 2);
  const Location b = LocationOf(children[1]);
  ASSERT_TRUE(b.present);
  EXPECT_EQ(b.behaviour, 0);
  EXPECT_DOUBLE_EQ(b.scale[1], 3) << "the X row's length, whatever the other rows'";
  EXPECT_DOUBLE_EQ(b.yAxis[0], -1);
  EXPECT_DOUBLE_EQ(b.xAxis[1], 1) << "the X row of length 3 goes out as a unit vector";
  EXPECT_DOUBLE_EQ(b.origin[1], 6);
  EXPECT_FALSE(LocationOf(top[0]).present);
  EXPECT_EQ(QMXAsmModelFileDelete(model), QMX_SUCCESS);
}

TEST_F(Walk, ExcludedRootGivesNoOccurrenceAndAnIncludeCycleEnds) {
  const KKey excluded = KC_Open_Segment("/excluded");
  KC_Set_Heuristics("exclude bounding");
  KC_Close_Segment();
  KOutputHandlerOptions options;
  EXPECT_EQ(handler_.BuildPRCModel(&options, excluded), nullptr) << "the library refuses a model without its root";
  // The counter is not reset before the second half, so the total of 2 expected there relies on
  // this part having created nothing.
  EXPECT_EQ(QMXStandInCallCount("QMXAsmProductOccurrenceCreate"), 0u);

  // A segment that includes its own parent: the walk and the count stop at the repeat.
  const KKey top = KC_Open_Segment("/cycle");
  KC_Open_Segment("inner");
  KC_Include_Segment_By_Key(top);
  KC_Close_Segment();
  KC_Close_Segment();
  QMXAsmModelFile* model = handler_.BuildPRCModel(&options, top);
  ASSERT_NE(model, nullptr);
  const std::vector<void*> occurrences = TopOccurrences(model);
  ASSERT_EQ(occurrences.size(), 1u);
  ASSERT_EQ(Children(occurrences[0]).size(), 1u);
  const void* inner = Children(occurrences[0])[0];
  EXPECT_EQ(NameOf(inner), "inner");
  EXPECT_TRUE(Children(inner).empty());
  EXPECT_EQ(PrototypeOf(inner), nullptr) << "the cycle adds no second copy of the root";
  // One occurrence for "/cycle" and one for "inner"; a walk that followed the include back to the
  // root would create more.
  EXPECT_EQ(QMXStandInCallCount("QMXAsmProductOccurrenceCreate"), 2u);
  for (const KIOEvent& event : OutputEvents())
    if (event.kind == KIOEvent::Kind::Percent) {
      EXPECT_GE(event.fraction, 0.0f);
      EXPECT_LE(event.fraction, 1.0f);
    }
  EXPECT_EQ(QMXAsmModelFileDelete(model), QMX_SUCCESS);
  EXPECT_EQ(QMXStandInLiveEntities(), 0u);
}

// A tree far deeper than real assemblies (and than the stack allows) is exported down to the
// depth limit, with one warning.
TEST_F(Walk, DeepTreeIsCutWithAWarning) {
  constexpr int kDepth = 5000;
  const KKey top = KC_Open_Segment("/deep");
  for (int i = 0; i < kDepth; ++i) KC_Open_Segment("s");
  // One close more than the loop above has opens, for "/deep" itself.
  for (int i = 0; i <= kDepth; ++i) KC_Close_Segment();
  KOutputHandlerOptions options;
  QMXAsmModelFile* model = handler_.BuildPRCModel(&options, top);
  ASSERT_NE(model, nullptr);
  const std::vector<void*> occurrences = TopOccurrences(model);
  ASSERT_EQ(occurrences.size(), 1u);
  int depth = 1;
  // Follows the first child in a loop rather than by recursion, so the test needs no deep stack of
  // its own. The count starts at 1 for the top occurrence.
  for (std::vector<void*> below = Children(occurrences[0]); !below.empty(); below = Children(below[0])) ++depth;
  // The two bounds leave the exact cut open: more than 256 levels must survive and no more than
  // 512.
  EXPECT_GT(depth, 256);
  EXPECT_LE(depth, 512);
  int warnings = 0;
  for (const KIOEvent& event : OutputEvents())
    if (event.text.find("nested deeper than 512 levels") != std::string::npos) ++warnings;
  EXPECT_EQ(warnings, 1);
  EXPECT_EQ(QMXAsmModelFileDelete(model), QMX_SUCCESS);
}

TEST_F(Walk, KeyPathListsInnermostFirstGrowsAndAnswersNetVisibility) {
  const KKey parent = KC_Open_Segment("/p");
  KC_Set_Visibility("faces=off, lines=off");
  const KKey child = KC_Open_Segment("c");
  KC_Set_Visibility("faces=on");
  KC_Close_Segment();
  KC_Close_Segment();
  KeyPath path;
  path.Push(parent);
  path.Push(child);
  ASSERT_EQ(path.Depth(), 2);
  EXPECT_EQ(path.Keys()[0], child);
  EXPECT_EQ(path.Keys()[1], parent);
  char answer[8];
  KC_PShow_One_Net_Visibility(2, path.Keys(), "faces", answer, sizeof answer);
  EXPECT_STREQ(answer, "on") << "a local on below restores";
  KC_PShow_One_Net_Visibility(2, path.Keys(), "lines", answer, sizeof answer);
  EXPECT_STREQ(answer, "off") << "off on a parent reaches the child";
  EXPECT_TRUE(path.GetNetColorMap().empty());

  for (int i = 0; i < 300; ++i) path.Push(1000 + i);
  EXPECT_EQ(path.Depth(), 302);
  EXPECT_GE(path.SlotCount(), 302u);
  EXPECT_EQ(path.Keys()[0], 1299);
  EXPECT_EQ(path.Keys()[301], parent) << "keys kept in order when the slots grow";
  path.SetBaseDepth(3);
  while (path.Depth() > 0) path.Pop();
  path.Pop();
  EXPECT_EQ(path.BaseDepth(), 0);
}

// Names and placements of the occurrence segments below a segment, following includes, as
// "name|matrix" paths; the import keeps CAD names as user data.
std::string UserName(KKey key) {
  KC_Open_Segment_By_Key(key);
  std::string name;
  // Asked with no buffer, the call returns the needed size as a negative number, hence the minus
  // sign: -7 means 7 bytes. Without such data the size is not positive and the name stays empty.
  const long long size = -KC_Show_One_User_Data(kNameIndex, nullptr, 0);
  if (size > 0) {
    name.resize(static_cast<size_t>(size));
    KC_Show_One_User_Data(kNameIndex, name.data(), size);
    // Drops the closing zero that was stored with the text: "Bolt 7" takes 7 bytes and becomes a
    // string of 6. Since c_str() ends in a zero of its own, text stored without one is handled
    // too.
    name.resize(std::strlen(name.c_str()));
  }
  KC_Close_Segment();
  return name;
}

void OccurrencePaths(KKey key, const std::string& prefix, std::set<std::string>& out, int depth = 0) {
  if (depth > 32) return;
  KC_Open_Segment_By_Key(key);
  std::string matrix;
  if (KC_Show_Existence("modelling matrix") > 0) {
    float m[16];
    KC_Show_Modelling_Matrix(m);
    for (float v : m) matrix += std::to_string(v) + " ";
  }
  std::vector<std::pair<std::string, KKey>> found;
  KC_Begin_Contents_Search(".", "segments, includes");
  char type[32];
  KKey item;
  while (KC_Find_Contents(type, sizeof type, &item)) found.emplace_back(type, item);
  KC_End_Contents_Search();
  KC_Close_Segment();
  const std::string name = UserName(key);
  const std::string here = prefix + "/" + name + "|" + matrix;
  // Segments without a CAD name hold geometry, which this comparison leaves out.
  if (!name.empty()) out.insert(here);
  for (const auto& [kind, item] : found) {
    if (kind == "segment") {
      OccurrencePaths(item, here, out, depth + 1);
    } else {
      char target[512];
      KC_Show_Include_Segment(item, target, sizeof target);
      // An include stands for its target's contents at this place.
      const KKey targetKey = KC_Find_Segment(target);
      KC_Open_Segment_By_Key(targetKey);
      std::vector<KKey> inner;
      KKey sub = -1;
      KC_Begin_Contents_Search(".", "segments");
      while (KC_Find_Contents(type, sizeof type, &sub)) inner.push_back(sub);
      KC_End_Contents_Search();
      KC_Close_Segment();
      for (KKey k : inner) OccurrencePaths(k, here, out, depth + 1);
    }
  }
}

class RoundTrip : public Walk {
 protected:
  // Imports the model file into /first, exports that tree, imports the export into /second and
  // expects every occurrence of the first import, with its name and matrix, in the second.
  void ExpectImportExportImportKeeps(const std::string& modelFile, const std::string& rootName, size_t atLeast) {
    // Made and closed at once, because the import takes its target by key.
    const KKey first = KC_Open_Segment("/first");
    KC_Close_Segment();
    KInputHandler& in = handler_;
    ASSERT_EQ(in.FileInputByKey(modelFile.c_str(), first, nullptr), KFileIOResult::Success);

    KOutputHandlerOptions options;
    // The comparison reads the CAD names kept as user data, so the export has to write those
    // rather than the segment names.
    options.m_nameFromUserData = true;
    options.m_nameUserDataIndex = kNameIndex;
    const std::string path = TempFile("again.prc");
    ASSERT_EQ(Export(path, first, &options), KFileIOResult::Success);
    EXPECT_EQ(QMXStandInLiveEntities(), 0u);

    const KKey second = KC_Open_Segment("/second");
    KC_Close_Segment();
    ASSERT_EQ(in.FileInputByKey(path.c_str(), second, nullptr), KFileIOResult::Success);

    // The first import's occurrences, found under the second import's copy of its model_root.
    std::set<std::string> before;
    OccurrencePaths(KC_Find_Segment("/first/model_root"), "", before);
    std::set<std::string> after;
    OccurrencePaths(KC_Find_Segment("/second/model_root"), "", after);
    // Strip the levels above the copy of model_root: the second root and the exported /first.
    const std::string marker = "/" + rootName + "|";
    // Cuts each path at the first marker: with the root name "assembly", "/x|/assembly|m" becomes
    // "/assembly|m". The bar in the marker keeps a longer name such as "assembly2" from matching,
    // and paths without the marker are dropped.
    auto fromMarker = [&](const std::set<std::string>& paths) {
      std::set<std::string> out;
      for (const std::string& p : paths)
        if (const size_t at = p.find(marker); at != std::string::npos) out.insert(p.substr(at));
      return out;
    };
    const std::set<std::string> copied = fromMarker(after);
    ASSERT_FALSE(copied.empty());
    size_t kept = 0;
    // The check runs one way: every path of the first import must be in the second, but additional
    // ones in the second are not reported.
    for (const std::string& p : fromMarker(before)) {
      EXPECT_TRUE(copied.count(p)) << "lost in the round trip: " << p;
      kept += copied.count(p);
    }
    // Without a lower limit the test would pass with nothing compared, for instance if the marker
    // never occurred in the first import.
    EXPECT_GE(kept, atLeast);
  }
};

TEST_F(RoundTrip, AssemblySampleSurvivesImportExportImport) {
  // Model root, assembly, two frames and their bolts and plate.
  ExpectImportExportImportKeeps(std::string(KQ_SAMPLES_DIR) + "/assembly.prc", "assembly", 6);
}

TEST_F(RoundTrip, ScaledPlacementsKeepTheirMatrix) {
  // A root scaled by 0.1 and turned a quarter about z, and a part scaled by 2 below it: each
  // scale must come back once, not squared.
  const KKey source = KC_Open_Segment("/source");
  KC_Open_Segment("scaled");
  // The X row is (0, 0.1, 0) and the Y row (-0.1, 0, 0). If the axes went out unnormalized beside
  // the scale, this would come back as 0.1 * 0.1 = 0.01, and the part below as 2 * 2 = 4.
  const float tenth[16] = {0, 0.1f, 0, 0, -0.1f, 0, 0, 0, 0, 0, 0.1f, 0, 1, 2, 3, 1};
  KC_Set_Modelling_Matrix(tenth);
  KC_Open_Segment("part");
  const float twice[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 5, 1};
  KC_Set_Modelling_Matrix(twice);
  KC_Close_Segment();
  KC_Close_Segment();
  KC_Close_Segment();
  const std::string model = TempFile("scaled.prc");
  // With no options the segment names are exported, which is why the root to look for afterwards
  // is called "source".
  ASSERT_EQ(Export(model, source, nullptr), KFileIOResult::Success);
  // Three paths have to survive: "source", "scaled" and "part".
  ExpectImportExportImportKeeps(model, "source", 3);
}

TEST_F(Walk, DeepSharedPrototypesAreCountedWithoutOverflow) {
  // Each level holds two parts that include the next level: the walk visits 2^40 prototypes'
  // worth of segments although each level is exported once.
  constexpr int kLevels = 40;
  std::vector<KKey> levels(kLevels + 1);
  // Built from the deepest level upwards, because a part can include the next level only when that
  // level's key is known. Level 40 is the plain end without parts.
  for (int i = kLevels; i >= 0; --i) {
    levels[static_cast<size_t>(i)] = KC_Open_Segment(("/lib/level" + std::to_string(i)).c_str());
    if (i < kLevels)
      for (const char* part : {"a", "b"}) {
        KC_Open_Segment(part);
        // Both parts of a level include the same next level, so the number of visits doubles each
        // time while the number of segments grows by three per level.
        KC_Include_Segment_By_Key(levels[static_cast<size_t>(i) + 1]);
        KC_Close_Segment();
      }
    KC_Close_Segment();
  }
  const KKey root = KC_Open_Segment("/assembly");
  KC_Include_Segment_By_Key(levels[0]);
  KC_Close_Segment();

  KOutputHandlerOptions options;
  QMXAsmModelFile* model = handler_.BuildPRCModel(&options, root);
  ASSERT_NE(model, nullptr);
  std::vector<float> walk;
  for (const KIOEvent& event : OutputEvents())
    if (event.kind == KIOEvent::Kind::Percent) walk.push_back(event.fraction);
  // Also makes the index of the last report but one valid below.
  ASSERT_GT(walk.size(), 3u);
  // The visits far exceed what a 32-bit count can hold, so a total that wrapped round would show
  // up here as a negative fraction or one above 1.
  for (float fraction : walk) {
    EXPECT_GE(fraction, 0.0f);
    EXPECT_LE(fraction, 1.0f);
  }
  EXPECT_TRUE(std::is_sorted(walk.begin(), walk.end())) << "progress only grows";
  // A level that is already exported is not walked again, yet its visits must still be added to
  // the progress, or the fraction would stop far short of 1. The last report is left aside, so 1
  // has to be reached before it.
  EXPECT_FLOAT_EQ(walk[walk.size() - 2], 1.0f) << "the walk ends with every counted visit done";
  // One occurrence per level and part, one wrapper for the root's include.
  EXPECT_EQ(QMXStandInCallCount("QMXAsmProductOccurrenceCreate"), 1u + 1u + (kLevels + 1) + 2u * kLevels);
  EXPECT_EQ(QMXAsmModelFileDelete(model), QMX_SUCCESS);
}

TEST_F(Walk, ExportLeavesTheTreeItReadsAsItWas) {
  // Includes of named and unnamed targets, a cycle, a shell reference, markers and a user's
  // own "/temp": after the export the whole tree dumps as before.
  const KKey temp = KC_Open_Segment("/temp");
  KC_Open_Segment("keep me");
  KC_Close_Segment();
  KC_Close_Segment();
  KC_Open_Segment("/shared");
  const KKey unnamed = KC_Open_Segment("");
  KC_Insert_Marker(1, 2, 3);
  KC_Close_Segment();
  KC_Close_Segment();
  // The backquotes make the slash and the blanks part of one segment name instead of a path of
  // two.
  const KKey named = KC_Open_Segment("/model_include/`odd / name`");
  const float points[] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
  // One face: the number of its corners, then the four point indices. The length passed to the
  // shell is that of this whole list, 5.
  const int faces[] = {4, 0, 1, 2, 3};
  const KKey shell = KC_Insert_Shell(4, points, 5, faces);
  KC_Close_Segment();
  const KKey root = KC_Open_Segment("/scene");
  KC_Include_Segment_By_Key(unnamed);
  KC_Include_Segment_By_Key(named);
  KC_Open_Segment("loop");
  KC_Include_Segment_By_Key(root);
  KC_Close_Segment();
  KC_Open_Segment("moved");
  // The reference has a matrix of its own that moves the shell by 4 along Z, while the shell's own
  // points stay as they are.
  const KKey reference = KC_Reference_Geometry_By_Key(shell);
  KC_Open_Geometry(reference);
  const float shift[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 4, 1};
  KC_Set_Modelling_Matrix(shift);
  KC_Close_Geometry();
  KC_Close_Segment();
  KC_Close_Segment();
  ASSERT_GE(temp, 0);

  // The dump starts at the very top and not at the exported root, so anything left behind
  // elsewhere, such as under "/temp", makes the texts differ.
  const KKey top = KC_Find_Segment("/");
  const std::string before = vorlan::testing::DumpTree(top);
  ASSERT_EQ(Export(TempFile("scene.prc"), root, nullptr), KFileIOResult::Success);
  EXPECT_EQ(vorlan::testing::DumpTree(top), before);
}

TEST_F(Walk, GeometryIsNamedFromItsUserData) {
  KC_Open_Segment("/root");
  const KKey named = KC_Insert_Marker(0, 0, 0);
  // User data goes to whatever is open, so the marker itself has to be opened for the name to be
  // stored on it and not on the segment.
  KC_Open_Geometry(named);
  const char text[] = "Bolt 7";
  KC_Set_User_Data(kNameIndex, text, sizeof text);
  KC_Close_Geometry();
  const KKey bare = KC_Insert_Marker(1, 0, 0);
  KC_Close_Segment();

  KOutputHandlerOptions options;
  options.m_nameFromUserData = true;
  options.m_nameUserDataIndex = kNameIndex;
  // An occurrence with nothing but its size filled in is enough here, as it only has to carry a
  // name.
  QMXAsmProductOccurrenceData data{};
  data.m_size = sizeof data;
  ExportContext context(nullptr);
  // The options reach the context through this call alone. SetEntityName takes none, so the model
  // must be built before the names are tried.
  ASSERT_NE(context.BuildModel(KC_Find_Segment("/root"), &options), nullptr);
  struct Case {
    KKey key;
    const char* given;
    const char* name;
  };
  // The three cases go down the order of preference: the name in the user data beats the given
  // one, the given one is used when there is no user data, and a fixed text is used when both are
  // lacking.
  for (const Case& c : {Case{named, "given", "Bolt 7"}, Case{bare, "given", "given"}, Case{bare, "", "<no name>"}}) {
    QMXAsmProductOccurrence* entity = nullptr;
    ASSERT_EQ(QMXAsmProductOccurrenceCreate(&data, &entity), QMX_SUCCESS);
    context.SetEntityName(entity, c.key, c.given);
    EXPECT_EQ(NameOf(entity), c.name) << c.given;
  }
  // The test deletes neither its model nor the three occurrences one by one, and ends with this
  // reset instead.
  QMXStandInReset();
}

}  // namespace
}  // namespace kqtest
