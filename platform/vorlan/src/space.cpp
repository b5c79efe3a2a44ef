// Relative transformations and bounding queries.
#include "database.h"
#include "vorlan_space.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <vector>

namespace vorlan {
namespace {

using Matrix = std::array<float, 16>;
using Point = std::array<float, 3>;

constexpr Matrix kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Row-major product a * b (row vectors: a point goes through a first).
Matrix Multiply(const Matrix& a, const Matrix& b) {
    Matrix out{};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            double sum = 0;
            for (int k = 0; k < 4; ++k) sum += double(a[r * 4 + k]) * double(b[k * 4 + c]);
            out[r * 4 + c] = static_cast<float>(sum);
        }
    return out;
}

Point Apply(const Matrix& m, const Point& p) {
    Point out{};
    for (int c = 0; c < 3; ++c)
        out[c] = static_cast<float>(double(p[0]) * m[c] + double(p[1]) * m[4 + c] + double(p[2]) * m[8 + c] + m[12 + c]);
    return out;
}

// Points of the subtree in the coordinates of the segment's owner (toOwner maps the segment's
// own coordinates there). Includes are followed once per path so that a cycle ends.
void Collect(const Database& db, KKey key, const Matrix& toOwner, std::vector<Point>& out, std::set<KKey>& path) {
    const Segment* segment = db.FindSegment(key);
    if (segment == nullptr || !path.insert(key).second) return;
    const Matrix local = segment->modellingMatrix ? Multiply(*segment->modellingMatrix, toOwner) : toOwner;
    for (KKey inner : segment->contents) {
        const Item* item = db.FindItem(inner);
        if (item == nullptr) continue;
        if (db.FindSegment(inner) != nullptr) {
            Collect(db, inner, local, out, path);
        } else if (item->IncludeTarget() >= 0) {
            Collect(db, item->IncludeTarget(), local, out, path);
        } else {
            std::vector<Point> points;
            item->CollectPoints(points);
            for (const Point& p : points) out.push_back(Apply(local, p));
        }
    }
    path.erase(key);
}

}  // namespace
}  // namespace vorlan

using namespace vorlan;

KC_API void KC_Translate_Object(double x, double y, double z) {
    Segment* segment = Database::Get().OpenSegment("KC_Translate_Object");
    if (segment == nullptr) return;
    Matrix translation = kIdentity;
    translation[12] = static_cast<float>(x);
    translation[13] = static_cast<float>(y);
    translation[14] = static_cast<float>(z);
    segment->modellingMatrix = Multiply(segment->modellingMatrix.value_or(kIdentity), translation);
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
    for (int c = 0; c < 3; ++c) mid[c] = (double(low[c]) + double(high[c])) / 2;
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
