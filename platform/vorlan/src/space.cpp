// Relative transformations and bounding queries.
#include "database.h"
#include "matrix.h"
#include "vorlan_compute.h"
#include "vorlan_space.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <vector>

namespace vorlan {
namespace {

// Double precision throughout, so that a segment with a double-precision matrix keeps its
// far-away placement.
using Matrix = DMatrix;
using Point = std::array<double, 3>;



Point Apply(const Matrix& m, const Point& p) {
    Point out{};
    for (int c = 0; c < 3; ++c) out[c] = p[0] * m[c] + p[1] * m[4 + c] + p[2] * m[8 + c] + m[12 + c];
    return out;
}


// Points of the subtree in the coordinates of the segment's owner (toOwner maps the segment's
// own coordinates there). Includes are followed once per path so that a cycle ends.
void Collect(const Database& db, KKey key, const Matrix& toOwner, std::vector<Point>& out, std::set<KKey>& path) {
    const Segment* segment = db.FindSegment(key);
    if (segment == nullptr || !path.insert(key).second) return;
    const Matrix local = Multiply(OwnMatrix(*segment), toOwner);
    for (KKey inner : segment->contents) {
        const Item* item = db.FindItem(inner);
        if (item == nullptr) continue;
        if (db.FindSegment(inner) != nullptr) {
            Collect(db, inner, local, out, path);
        } else if (item->IncludeTarget() >= 0) {
            Collect(db, item->IncludeTarget(), local, out, path);
        } else {
            // Appended, then moved into the owner's coordinates where they lie.
            const size_t first = out.size();
            item->CollectPoints(out);
            for (size_t i = first; i < out.size(); ++i) out[i] = Apply(local, out[i]);
        }
    }
    path.erase(key);
}

// Points of the subtree under the key in the coordinates of its owner; false (with an error)
// for an unknown key.
bool SubtreePoints(KKey key, const char* caller, std::vector<Point>& points) {
    Database& db = Database::Get();
    if (db.FindSegment(key) == nullptr) {
        db.Error(std::string(caller) + ": unknown key");
        return false;
    }
    std::set<KKey> path;
    Collect(db, key, kIdentity, points, path);
    return true;
}

bool Box(const std::vector<Point>& points, Point& low, Point& high) {
    if (points.empty()) return false;
    low = points[0];
    high = points[0];
    for (const Point& p : points)
        for (int c = 0; c < 3; ++c) {
            low[c] = std::min(low[c], p[c]);
            high[c] = std::max(high[c], p[c]);
        }
    return true;
}

bool Cuboid(KKey key, const char* caller, float min[3], float max[3]) {
    std::vector<Point> points;
    Point low{}, high{};
    if (!SubtreePoints(key, caller, points) || !Box(points, low, high)) return false;
    for (int c = 0; c < 3; ++c) {
        if (min != nullptr) min[c] = static_cast<float>(low[c]);
        if (max != nullptr) max[c] = static_cast<float>(high[c]);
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
    Database& db = Database::Get();
    const Segment* segment = db.FindSegment(key);
    if (segment == nullptr) {
        db.Error("KC_Filter_Circumsphere_By_Key: unknown key");
        return false;
    }
    std::vector<Point> points;
    std::set<KKey> path;
    // The key's own matrix counts: the sphere is in the coordinates the segment lives in.
    Collect(db, key, kIdentity, points, path);
    if (points.empty()) return false;
    Point low = points[0], high = points[0];
    for (const Point& p : points)
        for (int c = 0; c < 3; ++c) {
            low[c] = std::min(low[c], p[c]);
            high[c] = std::max(high[c], p[c]);
        }
    double mid[3];
    for (int c = 0; c < 3; ++c) mid[c] = (low[c] + high[c]) / 2;
    double reach = 0;
    for (const Point& p : points) {
        const double dx = p[0] - mid[0], dy = p[1] - mid[1], dz = p[2] - mid[2];
        reach = std::max(reach, std::sqrt(dx * dx + dy * dy + dz * dz));
    }
    if (centre != nullptr)
        for (int c = 0; c < 3; ++c) centre[c] = static_cast<float>(mid[c]);
    if (radius != nullptr) *radius = static_cast<float>(reach);
    return true;
}
