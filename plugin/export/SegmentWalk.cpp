// The walk over the segment tree: one product occurrence per exported segment, shared includes
// as shared prototypes, placements from modelling matrices, and names.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "ExportContext.h"
#include "FormattedText.h"
#include "ProgressRelay.h"
#include "QuarixBinding.h"
#include "SegmentQueries.h"
#include "vorlan.h"
#include "vorlan_geometry_queries.h"

namespace {

// Texts of the kit's show functions, read into buffers of the length the kit reports.
std::string SegmentPath(KKey key) {
  int length = 0;
  KC_Show_Segment_Length(key, &length);
  std::string buffer(static_cast<std::size_t>(length < 0 ? 0 : length) + 1, '\0');
  KC_Show_Segment(key, buffer.data(), static_cast<int>(buffer.size()));
  return buffer.c_str();
}

KKey IncludeTarget(KKey include) {
  int length = 0;
  KC_Show_Include_Segment_Length(include, &length);
  if (length <= 0) return -1;
  std::string path(static_cast<std::size_t>(length) + 1, '\0');
  KC_Show_Include_Segment(include, path.data(), static_cast<int>(path.size()));
  // Looked up, never created: an export leaves the tree it reads as it was.
  return KC_Find_Segment(path.c_str());
}

// "pmi_type" of the open segment exists and is not "view".
bool IsPmiMarkupSegment() {
  std::string type;
  return ShowUserOption("pmi_type", type) && type != "view";
}

// The type is a copy, because the search writes each hit into the same character buffer.
struct Found {
  std::string type;
  KKey key;
};

// The contents of the open segment of the given types, original keys.
std::vector<Found> SearchOpenSegment(const char* filter) {
  std::vector<Found> found;
  KC_Begin_Contents_Search(".", filter);
  char type[64];
  KKey key = -1;
  while (KC_Find_Contents(type, sizeof type, &key)) found.push_back({type, key >= 0 ? KC_Show_Original_Key(key) : key});
  KC_End_Contents_Search();
  return found;
}

void* AsValue(QMXAsmProductOccurrence* occurrence) { return occurrence; }

// Counts can grow exponentially through shared includes. If every level includes the next one
// twice, the counts from the bottom up are 1, 3, 7 and so on, and the 64th level no longer fits 64
// bits. Such a sum stays at INT64_MAX instead of wrapping to a negative count. The operands here
// are counts, so overflow can only be upward.
std::int64_t SaturatingAdd(std::int64_t a, std::int64_t b) {
  std::int64_t sum = 0;
  return __builtin_add_overflow(a, b, &sum) ? INT64_MAX : sum;
}

// How deep the walks below go into nested segments and includes, far beyond real assemblies;
// a deeper branch is not exported. The count walks first and warns once per export. Like the
// rest of the plug-in's state they are process-wide: one export runs at a time, on its caller's
// thread (and the module, which its host unloads, keeps no thread-local storage).
constexpr std::int64_t kMaxSegmentDepth = 512;
std::int64_t CountDepth = 0;
bool DepthWarned = false;

// Depth 511 still passes and 512 is refused. Callers must leave the branch when this returns true.
bool BeyondDepth(std::int64_t depth) {
  if (depth < kMaxSegmentDepth) return false;
  if (!DepthWarned) {
    DepthWarned = true;
    ReportProgressMessage("Warning: the segment tree is nested deeper than 512 levels; the branches below are not exported.\n");
  }
  return true;
}

}  // namespace

// Counts the segment itself plus everything below it. The memo lets a shared target be walked once
// yet counted at each reference: a segment with two includes of a target that counts 3 gives 1 + 3
// + 3 = 7.
std::int64_t ExportContext::CountSegmentsAndIncludes(KKey key, std::unordered_map<KKey, std::int64_t>& memo) {
  if (key == -1) return 0;
  if (const auto it = memo.find(key); it != memo.end()) return it->second;
  // Only the outermost call resets the flag; a reset in nested calls would repeat the warning for
  // each deep branch.
  if (CountDepth == 0) DepthWarned = false;
  // Returns before a memo entry is made, so the same segment can still be counted when a shorter
  // route reaches it.
  if (BeyondDepth(CountDepth)) return 0;
  // The destructor lowers the depth on every way out of the function, exceptions included, so the
  // next export starts from 0 again.
  struct Level {
    Level() { ++CountDepth; }
    ~Level() { --CountDepth; }
  } level;
  // Provisional entry: an include that leads back up the tree closes a cycle, which the walk
  // does not follow, so it counts nothing.
  memo[key] = 0;
  // Open only for the search and closed before the recursion, so this walk holds no chain of open
  // segments.
  KC_Open_Segment_By_Key(key);
  const std::vector<Found> found = SearchOpenSegment("segments, includes");
  KC_Close_Segment();
  std::int64_t count = 1;
  for (const Found& item : found) {
    if (item.type == "segment") count = SaturatingAdd(count, CountSegmentsAndIncludes(item.key, memo));
    else if (item.type == "include") count = SaturatingAdd(count, CountSegmentsAndIncludes(IncludeTarget(item.key), memo));
  }
  memo[key] = count;
  return count;
}

QMXAsmProductOccurrence* ExportContext::ExportSegment(KKey key, bool inheritGraphics, bool allowModelInclude) {
  if (BeyondDepth(keyPath.Depth() - keyPath.BaseDepth() + 1)) return nullptr;
  KC_Open_Segment_By_Key(key);
  if (KC_Show_Existence("heuristics = exclude bounding") > 0) {
    KC_Close_Segment();
    return nullptr;
  }
  keyPath.Push(key);

  char answer[16] = {};
  KC_PShow_One_Net_Visibility(static_cast<int>(keyPath.Depth()), keyPath.Keys(), "faces", answer, sizeof answer);
  const bool facesVisible = std::strcmp(answer, "off") != 0;
  KC_PShow_One_Net_Visibility(static_cast<int>(keyPath.Depth()), keyPath.Keys(), "lines", answer, sizeof answer);
  const bool linesVisible = std::strcmp(answer, "off") != 0;

  if (KC_Show_Existence("color") > 0 || KC_Show_Existence("style") > 0) inheritGraphics = true;

  std::vector<QMXAsmProductOccurrence*> children;
  std::vector<QMXAsmProductOccurrence*> included;
  std::vector<QMXEntity*> markups;
  std::vector<QMXEntity*> textMarkups;
  std::vector<QMXMkpView*> views;

  for (const Found& item : SearchOpenSegment("segments, includes")) {
    if (item.type == "segment") {
      KC_Open_Segment_By_Key(item.key);
      CollectPmiMarkups(item.key, markups);
      bool skipped = KC_Show_Existence("camera") > 0 || KC_Show_Existence("window") > 0;
      if (!skipped) {
        std::string value;
        if (ShowUserOption("pmi_type", value) && value == "view") {
          skipped = true;
          if (QMXMkpView* made = CreateMarkupView(item.key)) views.push_back(made);
        } else if (ShowUserOption("hobject", value) && value == "Annotation") {
          skipped = true;
        }
      }
      KC_Close_Segment();
      if (skipped) continue;
      if (SegmentPath(item.key).find("model_include") != std::string::npos && !allowModelInclude) continue;
      if (QMXAsmProductOccurrence* child = ExportSegment(item.key, inheritGraphics, allowModelInclude))
        children.push_back(child);
    } else if (item.type == "include") {
      const KKey target = IncludeTarget(item.key);
      // A cycle adds no second copy of a segment that is being exported.
      if (target < 0 || IsBeingExported(target)) continue;
      KC_Open_Segment_By_Key(target);
      if (IsPmiMarkupSegment()) {
        if (QMXEntity* markup = CreatePmiMarkup(target)) markups.push_back(markup);
        KC_Close_Segment();
        continue;
      }
      KC_Close_Segment();
      QMXAsmProductOccurrence* occurrence = nullptr;
      void* stored = nullptr;
      if (VHashLookup(includeOccurrences, static_cast<std::uint64_t>(target), &stored) != 0) {
        occurrence = static_cast<QMXAsmProductOccurrence*>(stored);
        const auto counted = includeProgress.find(target);
        progressDone = SaturatingAdd(progressDone, counted != includeProgress.end() ? counted->second : 0);
        ReportWalkProgress();
      } else {
        // Entered before the target is walked, so that an include leading back into its own
        // subtree finds it and adds nothing instead of recursing without end.
        VHashInsert(includeOccurrences, static_cast<std::uint64_t>(target), nullptr);
        keyPath.Push(item.key);
        occurrence = ExportSegment(target, false, true);
        VHashReplace(includeOccurrences, static_cast<std::uint64_t>(target), AsValue(occurrence), nullptr);
        keyPath.Pop();
      }
      if (occurrence != nullptr) included.push_back(occurrence);
    }
  }

  QMXAsmPartDefinition* part = nullptr;
  if (KC_Show_Existence("geometry, no lights") > 0)
    part = CreatePartDefinition(key, inheritGraphics, linesVisible, facesVisible);
  KC_Close_Segment();

  QMXAsmProductOccurrence* prototype = nullptr;
  if (included.size() == 1 && children.empty() && keyPath.Depth() != keyPath.BaseDepth()) {
    prototype = included.front();
  } else {
    for (QMXAsmProductOccurrence* shared : included) {
      QMXAsmProductOccurrenceData wrapper{};
      wrapper.m_size = sizeof wrapper;
      wrapper.m_prototype = shared;
      QMXAsmProductOccurrence* made = nullptr;
      QuarixFunctions.QMXAsmProductOccurrenceCreate(&wrapper, &made);
      if (made != nullptr) children.push_back(made);
    }
  }

  KC_Open_Segment_By_Key(key);
  for (const Found& item : SearchOpenSegment("segments, text")) {
    if (item.type == "segment") {
      KC_Open_Segment_By_Key(item.key);
      std::string value;
      if (ShowUserOption("hobject", value) && value == "Annotation") {
        if (QMXEntity* markup = CreateAnnotationMarkup(item.key)) textMarkups.push_back(markup);
      } else if (SegmentPath(item.key).find("all_markup") != std::string::npos) {
        std::vector<KKey> below;
        KUtility::FindContents(item.key, "segment", below);
        for (KKey candidate : below) {
          KC_Open_Segment_By_Key(candidate);
          const bool wanted = IsPmiMarkupSegment();
          KC_Close_Segment();
          if (!wanted || VHashLookup(pmiMarkups, static_cast<std::uint64_t>(candidate), nullptr) != 0) continue;
          if (QMXEntity* markup = CreatePmiMarkup(candidate)) textMarkups.push_back(markup);
        }
      }
      KC_Close_Segment();
    } else if (item.type == "text") {
      if (QMXEntity* markup = CreateTextMarkup(item.key)) textMarkups.push_back(markup);
    }
  }
  KC_Close_Segment();

  markups.insert(markups.end(), textMarkups.begin(), textMarkups.end());
  QMXAsmProductOccurrenceData record{};
  record.m_size = sizeof record;
  record.m_childCount = static_cast<std::uint32_t>(children.size());
  record.m_children = children.empty() ? nullptr : children.data();
  record.m_part = part;
  record.m_prototype = prototype;
  record.m_annotationCount = static_cast<std::uint32_t>(markups.size());
  record.m_annotations = markups.empty() ? nullptr : markups.data();
  record.m_viewCount = static_cast<std::uint32_t>(views.size());
  record.m_views = views.empty() ? nullptr : views.data();

  KC_Open_Segment_By_Key(key);
  if (KC_Show_Existence("modelling matrix") > 0) {
    float m[16];
    KC_Show_Modelling_Matrix(m);
    QMXMiscCartesianTransformationData location{};
    location.m_size = sizeof location;
    auto vector = [](QMXVector3dData& v, double x, double y, double z) {
      v.m_size = sizeof v;
      v.m_x = x;
      v.m_y = y;
      v.m_z = z;
    };
    // The axes go out as unit vectors beside the scale: the reader multiplies them by the
    // scale again, so axes that keep their length would come back scaled twice.
    auto unit = [&](QMXVector3dData& v, const float* row) {
      const float length = std::sqrt(row[0] * row[0] + row[1] * row[1] + row[2] * row[2]);
      const float by = length > 0.0f ? length : 1.0f;
      vector(v, row[0] / by, row[1] / by, row[2] / by);
    };
    vector(location.m_origin, m[12], m[13], m[14]);
    unit(location.m_xAxis, &m[0]);
    unit(location.m_yAxis, &m[4]);
    const float scale = std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
    vector(location.m_scale, scale, scale, scale);
    const float determinant =
        m[0] * (m[5] * m[10] - m[6] * m[9]) - m[1] * (m[4] * m[10] - m[6] * m[8]) + m[2] * (m[4] * m[9] - m[5] * m[8]);
    location.m_behaviour = determinant < 0.0f ? 4 : 0;
    QMXMiscCartesianTransformation* made = nullptr;
    QuarixFunctions.QMXMiscCartesianTransformationCreate(&location, &made);
    record.m_location = made;
  }
  KC_Close_Segment();

  QMXAsmProductOccurrence* occurrence = nullptr;
  QuarixFunctions.QMXAsmProductOccurrenceCreate(&record, &occurrence);
  SetEntityName(occurrence, key, "");
  CreateGraphics(occurrence, key, inheritGraphics, facesVisible || linesVisible, "faces");

  keyPath.Pop();
  progressDone = SaturatingAdd(progressDone, 1);
  ReportWalkProgress();
  return occurrence;
}

void ExportContext::SetEntityName(QMXEntity* entity, KKey key, const char* given, bool keepEmptyUserName) {
  if (entity == nullptr) return;  // a failed create has nothing to name
  char type[64] = {};
  KC_Show_Key_Type(key, type, sizeof type);
  const bool isSegment = std::strcmp(type, "segment") == 0;

  std::string userText;
  bool userNameEmpty = false;
  if (options != nullptr && options->m_nameFromUserData) {
    if (isSegment) KC_Open_Segment_By_Key(key);
    else KC_Open_Geometry(key);
    const long long size = -KC_Show_One_User_Data(options->m_nameUserDataIndex, nullptr, 0);
    if (size > 0) {
      std::string bytes(static_cast<std::size_t>(size) + 1, '\0');
      KC_Show_One_User_Data(options->m_nameUserDataIndex, bytes.data(), size);
      userText = bytes.c_str();
      userNameEmpty = userText.empty();
    }
    if (isSegment) KC_Close_Segment();
    else KC_Close_Geometry();
  }

  std::string name;
  if (!userText.empty() || (userNameEmpty && keepEmptyUserName)) {
    name = userText;
  } else if (given != nullptr && given[0] != '\0') {
    name = given;
  } else if (!isSegment) {
    return;
  } else {
    int length = 0;
    KC_Show_Segment_Name_Length(key, &length);
    if (length >= 2) {
      std::string buffer(static_cast<std::size_t>(length) + 1, '\0');
      KC_Show_Segment_Name(key, buffer.data(), static_cast<int>(buffer.size()));
      name = buffer.c_str();
    } else {
      PointerText text(static_cast<std::uint64_t>(KC_Show_Original_Key(key)), true);
      name = text.Text();
    }
  }

  QMXRootBaseData base{};
  base.m_size = sizeof base;
  base.m_name = name.data();
  QuarixFunctions.QMXRootBaseSet(entity, &base);
}
