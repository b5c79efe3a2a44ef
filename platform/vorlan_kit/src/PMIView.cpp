/*
 * Keeps a view's name, its associated entity keys and its frame inside the view's own segment, so
 * a ViewEntity can be rebuilt from the key alone. Name and keys share one text record in the
 * segment's user data, and each setter reads the whole record, changes its part and writes it
 * back. The frame lives apart from it, as polylines in a subsegment called "frame", which SetFrame
 * refills and GetFrame searches.
 */
#include "PMIView.h"

#include <cstring>
#include <sstream>

#include "vorlan.h"
#include "vorlan_geometry_queries.h"
#include "vorlan_materials.h"

namespace PMI {
namespace {

// The view record: the name on the first line, the associated keys on the second.
struct ViewRecord {
  std::string name;
  std::vector<KKey> keys;
};

ViewRecord ReadRecord(KKey key) {
  ViewRecord record;
  KC_Open_Segment_By_Key(key);
  // The call with no buffer reports the stored size as a negative number, hence the minus sign. A
  // result that is not positive after negation leaves bytes empty, and the record then has no name
  // and no keys.
  const long long size = -KC_Show_One_User_Data(ViewEntity::kViewRecordIndex, nullptr, 0);
  std::string bytes(static_cast<size_t>(size > 0 ? size : 0), '\0');
  if (size > 0) KC_Show_One_User_Data(ViewEntity::kViewRecordIndex, bytes.data(), size);
  KC_Close_Segment();
  const size_t line = bytes.find('\n');
  record.name = bytes.substr(0, line);
  // Without a line break the whole text is the name and the key list stays empty. For "Top\n12 40"
  // the name is "Top" and the keys are 12 and 40.
  if (line != std::string::npos) {
    std::istringstream keys(bytes.substr(line + 1));
    for (KKey k; keys >> k;) record.keys.push_back(k);
  }
  return record;
}

void WriteRecord(KKey key, const ViewRecord& record) {
  std::string bytes = record.name + "\n";
  for (size_t i = 0; i < record.keys.size(); ++i) {
    // Appended piece by piece: a temporary "prefix" + string trips GCC's -O3 restrict check.
    if (i) bytes += ' ';
    bytes += std::to_string(record.keys[i]);
  }
  KC_Open_Segment_By_Key(key);
  KC_Set_User_Data(ViewEntity::kViewRecordIndex, bytes.data(), static_cast<long long>(bytes.size()));
  KC_Close_Segment();
}

}  // namespace

ViewEntity::ViewEntity(KKey key) : Entity(key, ViewType, "view") {}

void ViewEntity::SetName(const char* name) {
  // The record is read first so that the associated keys survive a change of name.
  ViewRecord record = ReadRecord(GetSegmentKey());
  record.name = name != nullptr ? name : "";
  WriteRecord(GetSegmentKey(), record);
}

std::string ViewEntity::GetName() const { return ReadRecord(GetSegmentKey()).name; }

void ViewEntity::SetAssociatedEntities(int count, Entity* const* entities) {
  ViewRecord record = ReadRecord(GetSegmentKey());
  record.keys.clear();
  // A null list clears the associations, and null entries are skipped, so fewer than count keys
  // may be stored.
  for (int i = 0; entities != nullptr && i < count; ++i)
    if (entities[i] != nullptr) record.keys.push_back(entities[i]->GetSegmentKey());
  WriteRecord(GetSegmentKey(), record);
}

std::vector<KKey> ViewEntity::GetAssociatedEntities() const { return ReadRecord(GetSegmentKey()).keys; }

void ViewEntity::SetFrame(const Frame& frame) {
  std::vector<Polyline> polylines(frame.GetPolylineCount());
  frame.GetPolylines(static_cast<unsigned int>(polylines.size()), polylines.data());
  KC_Open_Segment_By_Key(GetSegmentKey());
  const KKey child = KC_Open_Segment("frame");
  // The keys are gathered first and deleted only after the search has ended, so the segment's
  // contents do not change while they are being walked.
  std::vector<KKey> old;
  KC_Begin_Contents_Search(".", "polyline");
  char type[64];
  for (KKey item; KC_Find_Contents(type, sizeof type, &item);) old.push_back(item);
  KC_End_Contents_Search();
  for (KKey item : old) KC_Delete_By_Key(item);
  for (const Polyline& line : polylines) {
    std::vector<KPoint> points(static_cast<size_t>(line.GetPointCount()));
    line.GetPoints(points.data());
    std::vector<float> xyz;
    for (const KPoint& p : points) xyz.insert(xyz.end(), {p.x, p.y, p.z});
    KC_Insert_Polyline(static_cast<int>(points.size()), xyz.data());
  }
  // Colour and line pattern are set once on the open "frame" segment, taken from the first
  // polyline, and so hold for the whole frame. An empty frame leaves both settings as they were.
  if (!polylines.empty()) {
    KPoint colour;
    polylines[0].GetRGBColor(colour);
    KC_Set_Color_By_Value("lines", "rgb", colour.x, colour.y, colour.z);
    if (!polylines[0].GetLinePattern().empty()) KC_Set_Line_Pattern(polylines[0].GetLinePattern().c_str());
  }
  (void)child;
  // Two closes match the two opens above: first "frame", then the view's segment.
  KC_Close_Segment();
  KC_Close_Segment();
}

bool ViewEntity::GetFrame(Frame& frame) const {
  std::vector<Polyline> lines;
  KC_Open_Segment_By_Key(GetSegmentKey());
  KC_Begin_Contents_Search("frame", "polyline");
  char type[64];
  for (KKey item; KC_Find_Contents(type, sizeof type, &item);) {
    int count = 0;
    KC_Show_Polyline_Count(item, &count);
    // Three floats per point: a count of 2 gives 6 floats, and point 1 is read from indexes 3 to
    // 5.
    std::vector<float> xyz(static_cast<size_t>(count > 0 ? count : 0) * 3);
    KC_Show_Polyline(item, &count, xyz.data());
    std::vector<KPoint> points;
    for (int i = 0; i < count; ++i) points.emplace_back(xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2]);
    Polyline line;
    line.SetPoints(std::move(points));
    lines.push_back(std::move(line));
  }
  KC_End_Contents_Search();
  KC_Close_Segment();
  // The frame is handed the result even when no polyline was found; the return value tells the two
  // cases apart.
  frame.SetPolylines(static_cast<unsigned int>(lines.size()), lines.data());
  return !lines.empty();
}

}  // namespace PMI
