// Relative transformations and bounding queries.
#include "database.h"
#include "matrix.h"
#include "vorlan_compute.h"
#include "vorlan_space.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

namespace vorlan {
namespace {

// Double precision throughout, so that a segment with a double-precision matrix keeps its
// far-away placement.
using Matrix = DMatrix;

// The box around the eight corners of a box moved by the matrix.
BoundingBox Transformed(const BoundingBox& box, const Matrix& m) {
    BoundingBox out;
    if (box.empty) return out;
    for (int corner = 0; corner < 8; ++corner) {
        const double p[3] = {(corner & 1) ? box.high[0] : box.low[0], (corner & 2) ? box.high[1] : box.low[1],
                             (corner & 4) ? box.high[2] : box.low[2]};
        out.Add(p[0] * m[0] + p[1] * m[4] + p[2] * m[8] + m[12], p[0] * m[1] + p[1] * m[5] + p[2] * m[9] + m[13],
                p[0] * m[2] + p[1] * m[6] + p[2] * m[10] + m[14]);
    }
    return out;
}

// The bounding volumes of one query: each segment's box is made once, from its geometry and
// the boxes of its subsegments and included segments moved by their own matrices, so that a
// segment included along many paths costs once. A segment reached again while its own box is
// being made (an include cycle) adds nothing.
class SegmentBounds {
public:
    explicit SegmentBounds(const Database& db) : m_db(db) {}

    // The box of the segment's subtree in the coordinates of its owner (its own matrix applied).
    BoundingBox InOwner(KKey key) {
        const Segment* segment = m_db.FindSegment(key);
        if (segment == nullptr) return BoundingBox();
        return Transformed(Inside(*segment), OwnMatrix(*segment));
    }

private:
    // The box of the segment's contents in its own coordinates.
    BoundingBox Inside(const Segment& segment) {
        if (const auto done = m_done.find(segment.key); done != m_done.end()) return done->second;
        if (!m_active.insert(segment.key).second) return BoundingBox();
        BoundingBox box;
        for (KKey inner : segment.contents) {
            const Item* item = m_db.FindItem(inner);
            if (item == nullptr) continue;
            if (m_db.FindSegment(inner) != nullptr) box.Add(InOwner(inner));
            else if (item->IncludeTarget() >= 0) box.Add(InOwner(item->IncludeTarget()));
            else item->ExtendBox(box);
        }
        m_active.erase(segment.key);
        m_done.emplace(segment.key, box);
        return box;
    }

    const Database& m_db;
    std::unordered_map<KKey, BoundingBox> m_done;
    std::unordered_set<KKey> m_active;
};

// The box of the subtree under the key in the coordinates of its owner; false (with an error)
// for an unknown key, and false for a subtree without geometry.
bool SubtreeBox(KKey key, const char* caller, BoundingBox& box) {
    Database& db = Database::Get();
    if (db.FindSegment(key) == nullptr) {
        db.Error(std::string(caller) + ": unknown key");
        return false;
    }
    box = SegmentBounds(db).InOwner(key);
    return !box.empty;
}

bool Cuboid(KKey key, const char* caller, float min[3], float max[3]) {
    BoundingBox box;
    if (!SubtreeBox(key, caller, box)) return false;
    for (int c = 0; c < 3; ++c) {
        if (min != nullptr) min[c] = static_cast<float>(box.low[c]);
        if (max != nullptr) max[c] = static_cast<float>(box.high[c]);
    }
    return true;
}

KKey ResolveKey(const char* segment, const char* caller) {
    Segment* s = Database::Get().Resolve(segment != nullptr ? segment : "", false, caller);
    return s != nullptr ? s->key : -1;
}

}  // namespace
}  // namespace vorlan

using namespace vorlan;

KC_API bool KC_Compute_Circumcuboid(const char* segment, float min[3], float max[3]) {
    const KKey key = ResolveKey(segment, "KC_Compute_Circumcuboid");
    return key >= 0 && Cuboid(key, "KC_Compute_Circumcuboid", min, max);
}

KC_API bool KC_Compute_Circumcuboid_By_Key(KKey key, float min[3], float max[3]) {
    return Cuboid(key, "KC_Compute_Circumcuboid_By_Key", min, max);
}

KC_API void KC_Compute_Circumsphere(const char* segment, float centre[3], float* radius) {
    float c[3] = {0, 0, 0};
    float r = -1.0f;
    const KKey key = ResolveKey(segment, "KC_Compute_Circumsphere");
    if (key >= 0 && !KC_Filter_Circumsphere_By_Key(key, "", c, &r)) r = -1.0f;
    if (centre != nullptr)
        for (int i = 0; i < 3; ++i) centre[i] = c[i];
    if (radius != nullptr) *radius = r;
}

KC_API bool KC_Filter_Circumsphere_By_Key(KKey key, const char*, float centre[3], float* radius) {
    // The sphere around the segment's box, in the coordinates the segment lives in (its own
    // matrix counts).
    BoundingBox box;
    if (!SubtreeBox(key, "KC_Filter_Circumsphere_By_Key", box)) return false;
    double reach = 0;
    for (int c = 0; c < 3; ++c) {
        const double half = (box.high[c] - box.low[c]) / 2;
        reach += half * half;
        if (centre != nullptr) centre[c] = static_cast<float>((box.low[c] + box.high[c]) / 2);
    }
    if (radius != nullptr) *radius = static_cast<float>(std::sqrt(reach));
    return true;
}
