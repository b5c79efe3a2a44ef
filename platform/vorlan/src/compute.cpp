// Matrices, vectors and planes, and the transformation along a path of keys.
#include "database.h"
#include "matrix.h"
#include "vorlan_compute.h"
#include "vorlan_materials.h"
#include "vorlan_segments.h"

#include <array>
#include <cmath>
#include <cstring>
#include <string>

using vorlan::Database;

namespace {

using vorlan::DMatrix;
using vorlan::kIdentity;
using vorlan::Multiply;
using vorlan::OwnMatrix;

// Gauss-Jordan with partial pivoting; false for a singular matrix.
bool Invert(const DMatrix& in, DMatrix& out) {
    // Each row holds the input on the left and the identity on the right. The row operations that
    // turn the left half into the identity turn the right half into the inverse.
    double m[4][8];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 8; ++c) m[r][c] = c < 4 ? in[r * 4 + c] : (c - 4 == r ? 1.0 : 0.0);
    for (int col = 0; col < 4; ++col) {
        int pivot = col;
        for (int r = col + 1; r < 4; ++r)
            if (std::fabs(m[r][col]) > std::fabs(m[pivot][col])) pivot = r;
        // The limit is absolute, so a uniform scale of 1e-13 counts as singular. The negated
        // comparison also rejects a NaN pivot.
        if (!(std::fabs(m[pivot][col]) >= 1e-12)) return false;
        if (pivot != col)
            for (int c = 0; c < 8; ++c) std::swap(m[pivot][c], m[col][c]);
        // Copied first, because the loop overwrites m[col][col] with 1 on its way along the row.
        const double scale = m[col][col];
        for (int c = 0; c < 8; ++c) m[col][c] /= scale;
        // The column is cleared above and below the pivot, so no back substitution is needed
        // afterwards.
        for (int r = 0; r < 4; ++r) {
            if (r == col) continue;
            const double f = m[r][col];
            for (int c = 0; c < 8; ++c) m[r][c] -= f * m[col][c];
        }
    }
    // The output is written only here, so a singular matrix leaves it untouched.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) out[r * 4 + c] = m[r][c + 4];
    return true;
}


// Object-to-world matrix of the innermost key of the path; false for an unknown key.
bool NetMatrix(int count, const KKey* keys, const char* caller, DMatrix& net) {
    Database& db = Database::Get();
    // Set before the checks, so that an empty path still leaves the identity for a caller that
    // ignores the result.
    net = kIdentity;
    if (count <= 0 || keys == nullptr) {
        db.Error(std::string(caller) + ": empty key path");
        return false;
    }
    // The path runs from the inside outwards and points are row vectors, so each outer matrix is
    // multiplied on the right. Keys that are no segments add nothing.
    auto apply = [&](KKey key) {
        if (const vorlan::Segment* s = db.FindSegment(key)) net = Multiply(net, OwnMatrix(*s));
    };
    for (int i = 0; i < count; ++i) {
        if (db.FindItem(keys[i]) == nullptr) {
            db.Error(std::string(caller) + ": no item with key " + std::to_string(keys[i]));
            return false;
        }
        apply(keys[i]);  // includes carry no matrix
    }
    // The listed path may stop below the root; the owners of its last key supply the rest. With B
    // inside A, the path {B} applies B, then A, then the root. The item exists, as the loop above
    // has checked every key.
    for (KKey k = db.FindItem(keys[count - 1])->owner; k >= 0;) {
        apply(k);
        const vorlan::Item* item = db.FindItem(k);
        k = item != nullptr ? item->owner : -1;
    }
    return true;
}

}  // namespace

KC_API void KC_Compute_Matrix_Product(const float a[16], const float b[16], float out[16]) {
    // Working on copies lets the output be the same array as either input; the product is also
    // formed in double precision.
    DMatrix da{}, db{};
    for (int i = 0; i < 16; ++i) {
        da[i] = a[i];
        db[i] = b[i];
    }
    const DMatrix product = Multiply(da, db);
    for (int i = 0; i < 16; ++i) out[i] = static_cast<float>(product[i]);
}

KC_API bool KC_Compute_Matrix_Inverse(const float matrix[16], float out[16]) {
    if (!matrix || !out) return false;
    DMatrix in{}, inverse{};
    for (int i = 0; i < 16; ++i) in[i] = matrix[i];
    if (!Invert(in, inverse)) return false;
    for (int i = 0; i < 16; ++i) out[i] = static_cast<float>(inverse[i]);
    return true;
}

KC_API double KC_Compute_Vector_Length(const float v[3]) {
    // Squares are taken in double: a component of 1e30 gives 1e60, which a float could not hold.
    const double x = v[0], y = v[1], z = v[2];
    return std::sqrt(x * x + y * y + z * z);
}

KC_API bool KC_Compute_Normalized_Vector(const float in[3], float out[3]) {
    const double length = KC_Compute_Vector_Length(in);
    // Rejects the zero vector, NaN (which fails the comparison) and infinite lengths, leaving the
    // output unwritten.
    if (!(length > 0.0) || !std::isfinite(length)) return false;
    const double x = in[0] / length, y = in[1] / length, z = in[2] / length;
    out[0] = static_cast<float>(x);
    out[1] = static_cast<float>(y);
    out[2] = static_cast<float>(z);
    return true;
}

// Sums a term for every edge instead of crossing two edges, so concave outlines and collinear
// neighbours work too. The unit square at z = 5, counter-clockwise seen from +z, sums to (0, 0,
// 2), twice its area, and gives the plane (0, 0, 1, -5); "left" gives (0, 0, -1, 5).
KC_API bool KC_Compute_Polygon_Plane(int count, const float* points, const char* handedness, float plane[4]) {
    if (count < 3 || points == nullptr || plane == nullptr) return false;
    double n[3] = {0, 0, 0}, centre[3] = {0, 0, 0};
    for (int i = 0; i < count; ++i) {
        const float* p = points + 3 * i;
        // The remainder joins the last point to the first, so the outline need not repeat its
        // start.
        const float* q = points + 3 * ((i + 1) % count);
        n[0] += (static_cast<double>(p[1]) - q[1]) * (static_cast<double>(p[2]) + q[2]);
        n[1] += (static_cast<double>(p[2]) - q[2]) * (static_cast<double>(p[0]) + q[0]);
        n[2] += (static_cast<double>(p[0]) - q[0]) * (static_cast<double>(p[1]) + q[1]);
        for (int c = 0; c < 3; ++c) centre[c] += p[c];
    }
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (!(length > 0.0) || !std::isfinite(length)) return false;
    // Null counts as right-handed. The comparison is exact and fits the lower-case form that
    // KC_Set_Handedness stores.
    const double sign = handedness != nullptr && std::strcmp(handedness, "left") == 0 ? -1.0 : 1.0;
    double d = 0;
    for (int c = 0; c < 3; ++c) {
        n[c] = sign * n[c] / length;
        // The centre holds sums, hence the division by count: the plane passes through the average
        // of the points, which evens out a slightly warped outline.
        d -= n[c] * centre[c] / count;
    }
    for (int c = 0; c < 3; ++c) plane[c] = static_cast<float>(n[c]);
    plane[3] = static_cast<float>(d);
    return true;
}

// With row vectors p' = p M, the coefficients go through the inverse as a column:
// (a', b', c', d') = M^-1 (a, b, c, d), then the normal is made unit length.
KC_API bool KC_Compute_Transformed_Plane(const float plane[4], const float matrix[16], float out[4]) {
    DMatrix m{}, inverse{};
    for (int i = 0; i < 16; ++i) m[i] = matrix[i];
    if (!Invert(m, inverse)) return false;
    double result[4] = {0, 0, 0, 0};
    // Moving by 5 along z puts -5 into the last row of the inverse, so the plane (0, 0, 1, 0)
    // becomes (0, 0, 1, -5), that is z = 5.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) result[r] += inverse[r * 4 + c] * plane[c];
    const double length = std::sqrt(result[0] * result[0] + result[1] * result[1] + result[2] * result[2]);
    if (!(length > 0.0) || !std::isfinite(length)) return false;
    // The last coefficient is divided as well; scaling the normal alone would shift the plane.
    for (int i = 0; i < 4; ++i) out[i] = static_cast<float>(result[i] / length);
    return true;
}

KC_API void KC_PShow_Net_Modelling_Matrix(int count, const KKey* keys, float matrix[16]) {
    DMatrix net{};
    // The matrix is written whatever the result; an empty path yields the identity besides the
    // recorded error.
    NetMatrix(count, keys, "KC_PShow_Net_Modelling_Matrix", net);
    for (int i = 0; i < 16; ++i) matrix[i] = static_cast<float>(net[i]);
}

KC_API bool KC_Compute_Transform_By_Path(int count, const KKey* keys, const char* in, const char* out, float matrix[16]) {
    Database& db = Database::Get();
    // Null names become empty texts, which the check below refuses like any other unknown system.
    const std::string from = in != nullptr ? in : "", to = out != nullptr ? out : "";
    auto known = [](const std::string& s) { return s == "world" || s == "object"; };
    if (!known(from) || !known(to)) {
        db.Error("KC_Compute_Transform_By_Path: unknown coordinate system");
        return false;
    }
    // The identity remains the answer when both systems are the same, but the key path is still
    // checked.
    DMatrix net{}, result = kIdentity;
    if (!NetMatrix(count, keys, "KC_Compute_Transform_By_Path", net)) return false;
    if (from == "object" && to == "world") result = net;
    // A singular net matrix ends in false without a recorded error, and the caller's matrix stays
    // as it was.
    if (from == "world" && to == "object" && !Invert(net, result)) return false;
    for (int i = 0; i < 16; ++i) matrix[i] = static_cast<float>(result[i]);
    return true;
}
