// Geometry items of a segment and the matrix calls beside them. Items print their points with
// four decimals so that a dump compares equal across compilers and optimisation levels.
#include "geometry_items.h"
#include "database.h"
#include "matrix.h"
#include "vorlan_geometry.h"
#include "vorlan_space.h"
#include "worker_threads.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace vorlan {
namespace {

// Gives the item to the open segment and returns its new key. With no segment open, OpenSegment
// records the error under the caller's name, the item is destroyed on return and the result is -1.
// The insert calls therefore check their arguments first and call this last.
KKey Add(const char* caller, std::unique_ptr<Item> item) {
    Database& db = Database::Get();
    Segment* s = db.OpenSegment(caller);
    if (!s) return -1;
    return db.AddItem(*s, std::move(item)).key;
}

// The shell a vertex call names, and the range it writes; null (with an error) when either is bad.
Shell* ShellRange(KKey key, int offset, int count, const void* values, const char* caller) {
    Database& db = Database::Get();
    // A dynamic_cast of a null pointer gives null, so an unknown key and the key of another kind
    // of item end in the same error.
    Shell* shell = dynamic_cast<Shell*>(db.FindItem(key));
    if (!shell) {
        db.Error(std::string(caller) + ": not a shell");
        return nullptr;
    }
    // The sum is taken in 64 bits because offset 2147483647 with count 1 would overflow an int and
    // could pass as a small number. A null array is accepted only with a count of zero, which then
    // copies nothing.
    if (offset < 0 || count < 0 || int64_t(offset) + count > shell->PointCount() || (count > 0 && !values)) {
        db.Error(std::string(caller) + ": vertex range outside the shell");
        return nullptr;
    }
    return shell;
}

// `values[0, n)` as the whole of `target`, each value written once. The arrays of a model of
// millions of triangles are copied in slices at once: the copy's first touch of fresh memory,
// which the system must clear page by page, is then shared too.
template <class T>
void CopyInto(LargeArray<T>& target, const T* values, size_t n) {
    constexpr size_t kSliceBytes = size_t(4) << 20;
    // The resize has to come before the workers start, since they write through data() into
    // storage that must already have its final size.
    target.resize(n);
    const unsigned workers = worker_threads::Count(n * sizeof(T), kSliceBytes);
    worker_threads::Run(workers, [&](unsigned w) {
        const auto [begin, end] = worker_threads::Slice(n, w, workers);
        // Skipping an empty slice keeps memcpy from being handed null pointers: KC_Insert_Shell
        // accepts null points when the count is zero.
        if (end > begin) std::memcpy(target.data() + begin, values + begin, (end - begin) * sizeof(T));
    });
}
// Overload for arrays held in a plain vector, filled on the calling thread; the type of the target
// picks between the two.
template <class T>
void CopyInto(std::vector<T>& target, const T* values, size_t n) {
    target.assign(values, values + n);
}

// Writes a range of per-vertex values into an array that holds `width` numbers for each vertex,
// one vertex after the other. It checks no bounds itself: the callers pass the range through
// ShellRange first.
template <class Values, class T>
void SetVertexValues(Values& target, size_t width, int points, int offset, int count, const T* values) {
    // A call over every vertex writes each value once; a partial one leaves the rest zero.
    if (target.empty() && offset == 0 && count == points) {
        // The raw copy works only when source and target hold the same type; otherwise assign
        // converts value by value. The choice is made at compile time, so the unused branch need
        // not compile.
        if constexpr (std::is_same_v<typename Values::value_type, T>) CopyInto(target, values, width * static_cast<size_t>(count));
        else target.assign(values, values + width * static_cast<size_t>(count));
        return;
    }
    // The first partial call sizes the array for all points, and later calls overwrite just their
    // own range. With 10 points, width 3, offset 4 and count 2, it makes 30 zeros and then writes
    // indices 12 to 17.
    if (target.empty()) target.assign(width * static_cast<size_t>(points), 0.0f);
    for (size_t i = 0; i < width * static_cast<size_t>(count); ++i)
        target[width * static_cast<size_t>(offset) + i] = static_cast<float>(values[i]);
}



// Appends in the precision the segment already has; a double call makes it double.
void Append(const DMatrix& m, bool doublePrecision, const char* caller) {
    Segment* s = Database::Get().OpenSegment(caller);
    if (!s) return;
    // The segment's own matrix is the left operand and the new one the right. Matrix products do
    // not commute, so swapping them would change the result of a run of calls.
    const DMatrix product = Multiply(OwnMatrix(*s), m);
    // A segment keeps its matrix in one of the two fields. The double branch clears the float
    // field, and the float branch runs only while the double field is unset. Once double, a
    // segment stays double even when a float call appends to it.
    if (doublePrecision || s->modellingMatrixDouble) {
        s->modellingMatrixDouble = product;
        s->modellingMatrix.reset();
    } else {
        std::array<float, 16> single;
        // The product is worked out in double and rounded to float only here, once per call.
        for (int i = 0; i < 16; ++i) single[i] = static_cast<float>(product[i]);
        s->modellingMatrix = single;
    }
}

// The factors go on the diagonal of the 4x4 matrix, at 0, 5 and 10; element 15 keeps the 1 of the
// identity.
DMatrix Scale(double x, double y, double z) {
    DMatrix m = kIdentity;
    m[0] = x;
    m[5] = y;
    m[10] = z;
    return m;
}

template <class T>
void Cross(const T* a, const T* b, T* out) {
    if (!a || !b || !out) return;
    // All three components are computed before the first write, so `out` may be the same array as
    // `a` or `b`. For (1,0,0) and (0,1,0) the result is (0,0,1).
    const T x = a[1] * b[2] - a[2] * b[1], y = a[2] * b[0] - a[0] * b[2], z = a[0] * b[1] - a[1] * b[0];
    out[0] = x;
    out[1] = y;
    out[2] = z;
}

}  // namespace
}  // namespace vorlan

using namespace vorlan;

// The face list holds, for each face, a vertex count followed by that many vertex numbers:
// {3,0,1,2, 4,0,1,2,3} is a triangle and a quad. The whole list is checked before a shell is made,
// so a bad one leaves nothing behind but the recorded error.
KC_API KKey KC_Insert_Shell(int pointCount, const float* points, int faceListLength, const int* faceList) {
    Database& db = Database::Get();
    if (pointCount < 0 || faceListLength < 0 || (pointCount > 0 && !points) || (faceListLength > 0 && !faceList)) {
        db.Error("KC_Insert_Shell: bad counts");
        return -1;
    }
    // 1 for a vertex number outside the points, else 0.
    const auto outside = [pointCount](int vertex) -> unsigned {
        // The cast turns a negative number into a huge one, -1 into 4294967295, so a single
        // comparison catches both ends of the range. It relies on pointCount having been checked
        // as not negative.
        return static_cast<unsigned>(vertex) >= static_cast<unsigned>(pointCount) ? 1u : 0u;
    };
    for (int i = 0; i < faceListLength;) {
        // Runs of triangles, most of a big shell, are checked without a branch per vertex.
        unsigned bad = 0;
        // The bound leaves room for the count and its three vertex numbers, so no read passes the
        // end; for a list shorter than four entries it is negative and the loop does not run. In
        // the nine-entry example above, the triangle is taken here and i stops at 4, on the quad.
        for (; i <= faceListLength - 4 && faceList[i] == 3; i += 4)
            bad |= outside(faceList[i + 1]) | outside(faceList[i + 2]) | outside(faceList[i + 3]);
        // `bad` gathers the whole run, so a wrong vertex is reported only after the run has ended.
        if (bad) {
            db.Error("KC_Insert_Shell: vertex number outside the points");
            return -1;
        }
        // A run of triangles can end exactly at the end of the list, where reading faceList[i]
        // would be out of bounds.
        if (i == faceListLength) break;
        // After the count at i there are faceListLength - i - 1 entries left, so a count equal to
        // faceListLength - i is already one too many. Requiring at least 1 also makes sure the
        // loop moves forward. Subtracting instead of adding avoids an overflow with a huge count.
        if (faceList[i] < 1 || faceList[i] >= faceListLength - i) {
            db.Error("KC_Insert_Shell: face list runs past its end");
            return -1;
        }
        for (int k = 1; k <= faceList[i]; ++k)
            if (outside(faceList[i + k])) {
                db.Error("KC_Insert_Shell: vertex number outside the points");
                return -1;
            }
        i += faceList[i] + 1;
    }
    auto shell = std::make_unique<Shell>();
    CopyInto(shell->points, points, 3 * static_cast<size_t>(pointCount));
    CopyInto(shell->faces, faceList, static_cast<size_t>(faceListLength));
    return Add("KC_Insert_Shell", std::move(shell));
}

namespace vorlan {
namespace {
// A reference to another geometry item, drawn where the reference sits with its own matrix.
struct Reference : Item {
    // Held as a key, not a pointer, so the target may be deleted while the reference lives on.
    KKey geometry = -1;
    const char* TypeWord() const override { return "reference"; }
    void Dump(const Database& db, std::string& out, int depth) const override {
        // The target is looked up anew for each dump; once it is gone, the line reads "(missing)".
        const Item* target = db.FindItem(geometry);
        std::string text = std::string("reference ") + (target ? target->TypeWord() : "(missing)");
        if (modellingMatrix) text += " matrix " + Numbers(modellingMatrix->data(), 16);
        Line(out, depth, text);
    }
};
}  // namespace
}  // namespace vorlan

// Each strip is a point count followed by its vertex numbers, and a strip of n points draws n - 2
// triangles. The strips are kept as given, and one triangle per numbered face is also stored in
// `faces`. For strips {4,0,1,2,3} with face numbers {0,0}, `faces` becomes {3,0,1,2}.
KC_API KKey KC_Insert_Shell_By_Tristrips(int pointCount, const float* points, int tristripsLength, const int* tristrips,
                                         int faceIndicesLength, const int* faceIndices) {
    Database& db = Database::Get();
    if (pointCount < 0 || tristripsLength < 0 || faceIndicesLength < 0 || (pointCount > 0 && !points) ||
        (tristripsLength > 0 && !tristrips) || (faceIndicesLength > 0 && !faceIndices)) {
        db.Error("KC_Insert_Shell_By_Tristrips: bad counts");
        return -1;
    }
    // Strips of at least three points inside the points, filling the array exactly.
    size_t triangles = 0;
    // The step reads the count of the strip just checked, so it is at least 4 and stays within the
    // list.
    for (int i = 0; i < tristripsLength; i += tristrips[i] + 1) {
        if (tristrips[i] < 3 || tristrips[i] > tristripsLength - i - 1) {
            db.Error("KC_Insert_Shell_By_Tristrips: strip runs past its end");
            return -1;
        }
        for (int k = 1; k <= tristrips[i]; ++k)
            if (tristrips[i + k] < 0 || tristrips[i + k] >= pointCount) {
                db.Error("KC_Insert_Shell_By_Tristrips: vertex number outside the points");
                return -1;
            }
        triangles += static_cast<size_t>(tristrips[i] - 2);
    }
    // This can be tested only after the walk, once the triangles of all strips are counted. A
    // length of zero is allowed and means that no face numbers are given.
    if (faceIndicesLength != 0 && static_cast<size_t>(faceIndicesLength) != triangles) {
        db.Error("KC_Insert_Shell_By_Tristrips: one face number per triangle");
        return -1;
    }
    auto shell = std::make_unique<Shell>();
    shell->points.assign(points, points + 3 * static_cast<size_t>(pointCount));
    shell->tristrips.assign(tristrips, tristrips + tristripsLength);
    // -1 marks a triangle that belongs to no numbered face. The loop further down skips these, so
    // a call without face numbers leaves `faces` empty.
    if (faceIndicesLength > 0) shell->tristripFaces.assign(faceIndices, faceIndices + faceIndicesLength);
    else shell->tristripFaces.assign(triangles, -1);
    // Every face number from 0 to the highest must name a triangle; each face keeps its first
    // triangle, turned the way the strip draws it, as its face.
    int faceCount = 0;
    for (int f : shell->tristripFaces) {
        if (f < -1) {
            db.Error("KC_Insert_Shell_By_Tristrips: bad face number");
            return -1;
        }
        faceCount = std::max(faceCount, f + 1);
    }
    // -1 in the first place means that no triangle has been found yet. It cannot be mistaken for a
    // vertex, since negative vertex numbers were refused above.
    std::vector<std::array<int, 3>> firstTriangle(static_cast<size_t>(faceCount), {-1, -1, -1});
    // Counts triangles across all strips and is not reset for each one, because the face numbers
    // are in that same running order.
    size_t t = 0;
    for (size_t i = 0; i < shell->tristrips.size(); i += static_cast<size_t>(shell->tristrips[i]) + 1)
        for (int k = 0; k + 2 < shell->tristrips[i]; ++k, ++t) {
            const int f = shell->tristripFaces[t];
            if (f < 0 || firstTriangle[static_cast<size_t>(f)][0] != -1) continue;
            const int* v = &shell->tristrips[i + 1 + static_cast<size_t>(k)];
            // Every second triangle of a strip runs the other way round, so its corners are
            // reversed to keep one orientation. Strip 0 1 2 3 gives 0,1,2 for k = 0 and 3,2,1 for
            // k = 1.
            firstTriangle[static_cast<size_t>(f)] = k % 2 == 0 ? std::array<int, 3>{v[0], v[1], v[2]}
                                                               : std::array<int, 3>{v[2], v[1], v[0]};
        }
    for (const std::array<int, 3>& triangle : firstTriangle) {
        // Face numbers 0 and 2 without a 1 end here: the highest makes three faces and face 1
        // never got a triangle.
        if (triangle[0] == -1) {
            db.Error("KC_Insert_Shell_By_Tristrips: a face number names no triangle");
            return -1;
        }
        // Written in the layout that KC_Insert_Shell takes, a count and then the vertex numbers.
        shell->faces.insert(shell->faces.end(), {3, triangle[0], triangle[1], triangle[2]});
    }
    return Add("KC_Insert_Shell_By_Tristrips", std::move(shell));
}

KC_API void KC_MSet_Face_Normals(KKey key, int offset, int count, const float* normals) {
    Database& db = Database::Get();
    Shell* s = dynamic_cast<Shell*>(db.FindItem(key));
    const int faces = s ? s->FaceCount() : 0;
    // Comparing offset with faces - count cannot overflow, as offset + count could. With 6 faces
    // and a count of 2, offset 4 is the last one accepted.
    if (!s || offset < 0 || count < 0 || offset > faces - count || (count > 0 && !normals)) {
        db.Error("KC_MSet_Face_Normals: not a shell or a face range outside it");
        return;
    }
    // Faces not set (NaN) keep the geometry's normal.
    if (s->faceNormals.empty()) s->faceNormals.assign(3 * static_cast<size_t>(faces), std::numeric_limits<float>::quiet_NaN());
    std::copy_n(normals, 3 * static_cast<size_t>(count), s->faceNormals.begin() + 3 * offset);
    s->Changed();
}

KC_API void KC_MSet_Vertex_Colors_By_FIndex(KKey key, const char* type, int offset, int count, const float* indices) {
    Shell* s = ShellRange(key, offset, count, indices, "KC_MSet_Vertex_Colors_By_FIndex");
    if (!s) return;
    // The shell has one colour type, shared with KC_MSet_Vertex_Colors_By_Value. The latest call
    // sets it for the whole shell, even when it covers only some vertices.
    s->colorType = type ? type : "";
    // NaN tells a vertex that never got an index from one that was given index 0.
    if (s->colorIndices.empty())
        s->colorIndices.assign(static_cast<size_t>(s->PointCount()), std::numeric_limits<float>::quiet_NaN());
    std::copy_n(indices, count, s->colorIndices.begin() + offset);
}

// Overwrites points in place. Their number stays the same, so the vertex numbers in the face list
// remain valid.
KC_API void KC_Edit_Shell_Points(KKey key, int offset, int count, const float* points) {
    if (Shell* s = ShellRange(key, offset, count, points, "KC_Edit_Shell_Points")) {
        std::copy_n(points, 3 * static_cast<size_t>(count), s->points.begin() + 3 * offset);
        s->Changed();
    }
}

KC_API KKey KC_Reference_Geometry_By_Key(KKey geometry) {
    Database& db = Database::Get();
    const Item* target = db.FindItem(geometry);
    // Segments are items too and are found by key, so they have to be turned away explicitly.
    if (!target || dynamic_cast<const Segment*>(target)) {
        db.Error("KC_Reference_Geometry_By_Key: no geometry with key " + std::to_string(geometry));
        return -1;
    }
    auto reference = std::make_unique<Reference>();
    reference->geometry = geometry;
    return Add("KC_Reference_Geometry_By_Key", std::move(reference));
}

KC_API KKey KC_Show_Reference_Geometry(KKey reference) {
    Database& db = Database::Get();
    const auto* r = dynamic_cast<const Reference*>(db.FindItem(reference));
    if (!r) {
        db.Error("KC_Show_Reference_Geometry: no reference with key " + std::to_string(reference));
        return -1;
    }
    // A reference whose target has been deleted gives -1 without recording an error, unlike a key
    // that is no reference at all.
    return db.FindItem(r->geometry) ? r->geometry : -1;
}

KC_API KKey KC_Copy_Geometry(KKey key, const char* segment) {
    Database& db = Database::Get();
    const Item* item = db.FindItem(key);
    std::unique_ptr<Item> copy;
    // The copy constructor takes over the contents of the source item, and AddItem below then
    // gives the copy a key of its own.
    if (const auto* shell = dynamic_cast<const Shell*>(item)) copy = std::make_unique<Shell>(*shell);
    else if (const auto* line = dynamic_cast<const Polyline*>(item)) copy = std::make_unique<Polyline>(*line);
    else if (const auto* marker = dynamic_cast<const Marker*>(item)) copy = std::make_unique<Marker>(*marker);
    // Reached both for an unknown key and for an item of another kind, such as a segment or a
    // reference.
    if (!copy) {
        db.Error("KC_Copy_Geometry: no shell, polyline or marker with key " + std::to_string(key));
        return -1;
    }
    // A null segment name is resolved as ".". With create off, a path that does not exist is an
    // error and makes no segment.
    Segment* into = db.Resolve(segment ? segment : ".", false, "KC_Copy_Geometry");
    if (!into) return -1;
    return db.AddItem(*into, std::move(copy)).key;
}

KC_API void KC_MSet_Vertex_Normals(KKey key, int offset, int count, const float* normals) {
    if (Shell* s = ShellRange(key, offset, count, normals, "KC_MSet_Vertex_Normals"))
        SetVertexValues(s->normals, 3, s->PointCount(), offset, count, normals);
}

KC_API void KC_MSet_Vertex_Parameters(KKey key, int offset, int count, int width, const float* parameters) {
    Shell* s = ShellRange(key, offset, count, parameters, "KC_MSet_Vertex_Parameters");
    if (!s) return;
    // The first accepted call fixes the width, and 0 means none is set yet. The array is laid out
    // by that width, so a later call with another one would write to the wrong vertices. With
    // width 2, vertex 5 starts at index 10.
    if (width < 1 || (s->parameterWidth != 0 && s->parameterWidth != width)) {
        Database::Get().Error("KC_MSet_Vertex_Parameters: bad width");
        return;
    }
    s->parameterWidth = width;
    SetVertexValues(s->parameters, static_cast<size_t>(width), s->PointCount(), offset, count, parameters);
}

KC_API void KC_MSet_Vertex_Colors_By_Value(KKey key, const char* type, int offset, const char* space, int count, const float* values) {
    Shell* s = ShellRange(key, offset, count, values, "KC_MSet_Vertex_Colors_By_Value");
    if (!s) return;
    // Tested before the shell is touched, so a refused colour space leaves the earlier type and
    // colours in place.
    if (!space || std::strcmp(space, "rgb") != 0) {
        Database::Get().Error("KC_MSet_Vertex_Colors_By_Value: only rgb is known");
        return;
    }
    s->colorType = type ? type : "";
    SetVertexValues(s->colors, 3, s->PointCount(), offset, count, values);
}

namespace {
// Shared body of the float and double calls; the flag keeps which of the two made the line. A
// count of zero is accepted, even with a null array, and inserts a polyline without points.
template <class T>
KKey InsertPolyline(int count, const T* points, bool doublePrecision, const char* caller) {
    if (count < 0 || (count > 0 && !points)) {
        Database::Get().Error(std::string(caller) + ": bad point count");
        return -1;
    }
    auto line = std::make_unique<Polyline>();
    line->doublePrecision = doublePrecision;
    line->points.assign(points, points + 3 * static_cast<size_t>(count));
    return Add(caller, std::move(line));
}
}  // namespace

KC_API KKey KC_Insert_Polyline(int count, const float* points) {
    return InsertPolyline(count, points, false, "KC_Insert_Polyline");
}
KC_API KKey KC_DInsert_Polyline(int count, const double* points) {
    return InsertPolyline(count, points, true, "KC_DInsert_Polyline");
}

KC_API KKey KC_Insert_Marker(double x, double y, double z) {
    auto marker = std::make_unique<Marker>();
    marker->at[0] = x;
    marker->at[1] = y;
    marker->at[2] = z;
    return Add("KC_Insert_Marker", std::move(marker));
}

// Replaces the segment's matrix instead of multiplying it. The float matrix is dropped so that
// only one is held, and later appends stay in double.
KC_API void KC_DSet_Modelling_Matrix(const double matrix[16]) {
    Database& db = Database::Get();
    Segment* s = db.OpenSegment("KC_DSet_Modelling_Matrix");
    if (!s) return;
    if (!matrix) {
        db.Error("KC_DSet_Modelling_Matrix: no matrix");
        return;
    }
    DMatrix m;
    for (int i = 0; i < 16; ++i) m[i] = matrix[i];
    s->modellingMatrixDouble = m;
    s->modellingMatrix.reset();
}

KC_API void KC_Append_Modelling_Matrix(const float matrix[16]) {
    // A null matrix returns before the open segment is looked up, so nothing changes and no error
    // is recorded.
    if (!matrix) return;
    DMatrix m;
    for (int i = 0; i < 16; ++i) m[i] = matrix[i];
    Append(m, false, "KC_Append_Modelling_Matrix");
}
KC_API void KC_DAppend_Modelling_Matrix(const double matrix[16]) {
    if (!matrix) return;
    DMatrix m;
    for (int i = 0; i < 16; ++i) m[i] = matrix[i];
    Append(m, true, "KC_DAppend_Modelling_Matrix");
}
KC_API void KC_Scale_Object(double x, double y, double z) { Append(Scale(x, y, z), false, "KC_Scale_Object"); }
KC_API void KC_DScale_Object(double x, double y, double z) { Append(Scale(x, y, z), true, "KC_DScale_Object"); }
// Takes angles in degrees and combines the turns about x, y and z in that order before appending
// them as one matrix. With all three at zero the identity is still appended, so the segment holds
// a matrix of its own afterwards.
KC_API void KC_Rotate_Object(double x, double y, double z) {
    const double toRadians = 3.14159265358979323846 / 180.0;
    DMatrix total = kIdentity;
    for (int axis = 0; axis < 3; ++axis) {
        const double angle = (axis == 0 ? x : axis == 1 ? y : z) * toRadians;
        // A zero angle adds no factor to the product.
        if (angle == 0.0) continue;
        const double c = std::cos(angle), s = std::sin(angle);
        DMatrix m = kIdentity;
        // The two axes other than the turning one, in cyclic order: x turns (1,2), y turns (2,0)
        // and z turns (0,1). The order decides where -s goes and so the direction of the turn. For
        // 90 degrees about z, m[1] is 1 and m[4] is -1.
        const int a = (axis + 1) % 3, b = (axis + 2) % 3;  // the plane that turns
        m[a * 4 + a] = c;
        m[a * 4 + b] = s;
        m[b * 4 + a] = -s;
        m[b * 4 + b] = c;
        total = Multiply(total, m);
    }
    Append(total, false, "KC_Rotate_Object");
}
KC_API void KC_Set_Polygonal_Clip_Region(int count, const float* points, const char* options) {
    Database& db = Database::Get();
    Segment* s = db.OpenSegment("KC_Set_Polygonal_Clip_Region");
    if (!s) return;
    if (count < 3 || !points) {
        db.Error("KC_Set_Polygonal_Clip_Region: fewer than three points");
        return;
    }
    // The region is kept only as text: the count, the points in brackets, then the options in
    // quotes. Null options read the same as an empty string.
    std::string text = std::to_string(count) + " points";
    for (int i = 0; i < count; ++i)
        text += " (" + vorlan::Number(points[3 * i]) + " " + vorlan::Number(points[3 * i + 1]) + " " +
                vorlan::Number(points[3 * i + 2]) + ")";
    s->clipRegion = text + " \"" + std::string(options ? options : "") + "\"";
}
KC_API void KC_Set_Complex_Clip_Region(int loops, const int* counts, const float* points, const char* options) {
    Database& db = Database::Get();
    Segment* s = db.OpenSegment("KC_Set_Complex_Clip_Region");
    if (!s) return;
    // Zero loops are accepted, also with null arrays, and store the text "0 loops" followed by the
    // options.
    if (loops < 0 || (loops > 0 && (!counts || !points))) {
        db.Error("KC_Set_Complex_Clip_Region: bad loops");
        return;
    }
    std::string text = std::to_string(loops) + " loops";
    // The points of all loops lie in one flat array, so this index runs on from loop to loop. With
    // counts {3,4} the second loop starts at 9.
    size_t at = 0;
    for (int l = 0; l < loops; ++l) {
        text += " [";
        for (int i = 0; i < counts[l]; ++i, at += 3)
            text += (i ? " (" : "(") + vorlan::Number(points[at]) + " " + vorlan::Number(points[at + 1]) + " " +
                    vorlan::Number(points[at + 2]) + ")";
        text += "]";
    }
    // Uses the same field as the polygonal region, so whichever call comes last replaces the
    // other.
    s->clipRegion = text + " \"" + std::string(options ? options : "") + "\"";
}
KC_API void KC_Set_Line_Weight(double weight) {
    if (Segment* s = Database::Get().OpenSegment("KC_Set_Line_Weight")) s->lineWeight = weight;
}
KC_API void KC_Translate_Object(double x, double y, double z) {
    DMatrix m = kIdentity;
    // The offsets take elements 12 to 14, the start of the last row in the row * 4 + column layout
    // that KC_Rotate_Object fills.
    m[12] = x;
    m[13] = y;
    m[14] = z;
    Append(m, false, "KC_Translate_Object");
}
KC_API void KC_DTranslate_Object(double x, double y, double z) {
    DMatrix m = kIdentity;
    m[12] = x;
    m[13] = y;
    m[14] = z;
    // Passing true turns a float matrix of the segment into a double one, which
    // KC_Translate_Object does not do.
    Append(m, true, "KC_DTranslate_Object");
}

// If any of the three pointers is null, `out` is left as it was and no error is recorded.
KC_API void KC_Compute_Cross_Product(const float a[3], const float b[3], float out[3]) { Cross(a, b, out); }
KC_API void KC_DCompute_Cross_Product(const double a[3], const double b[3], double out[3]) { Cross(a, b, out); }
