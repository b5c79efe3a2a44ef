// Queries on geometry items: shells as triangle strips with their vertex and face attributes,
// net normals, lines, polylines, markers and their symbol, and point transformation.
#include "database.h"
#include "geometry_items.h"
#include "vorlan_geometry_queries.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

namespace vorlan {
namespace {

// Both ends are held in double whatever the insert call was: first end in points[0..2], second in
// points[3..5]. The flag changes no coordinate; it only selects the dump word and the answer of
// KC_Check_Double_Precision.
struct LineItem : Item {
    double points[6] = {};
    bool doublePrecision = false;
    const char* TypeWord() const override { return "line"; }
    void Dump(const Database&, std::string& out, int depth) const override {
        Indent(out, depth);
        out += doublePrecision ? "line (double)" : "line";
        for (int i = 0; i < 6; i += 3) {
            out += ' ';
            AppendPoint(out, &points[i]);
        }
        out += '\n';
    }
    void ExtendBox(BoundingBox& box) const override {
        box.Add(points[0], points[1], points[2]);
        box.Add(points[3], points[4], points[5]);
    }
};

// The vertex or face opened in the open geometry (Database::openGeometry), and the shell it is,
// found once when it is opened (null for other geometry).
struct OpenGeometry {
    // -1 stands for no geometry, the same value Database::openGeometry uses, so the two keys can
    // be compared directly.
    KKey key = -1;
    // Not owned: the item belongs to the database, so reach this pointer through OpenShell, which
    // first checks that the key is still the open one.
    Shell* shell = nullptr;
    // Vertex and face are independent offsets with -1 for none. Both may be open at once, and
    // KC_Show_Net_Normal then answers for the face.
    int vertex = -1;
    int face = -1;
};
OpenGeometry g_open;

// The open geometry as a shell; the database forgets an open geometry that is deleted.
Shell* OpenShell(const char* caller) {
    Database& db = Database::Get();
    // The cached pointer counts only while the database has the same key open. Once the database
    // resets openGeometry, this yields null instead of following a pointer to an item that is
    // gone.
    Shell* s = db.openGeometry != -1 && db.openGeometry == g_open.key ? g_open.shell : nullptr;
    if (!s) db.Error(std::string(caller) + ": not a shell");
    return s;
}

template <class T>
T* Find(KKey key, const char* caller, const char* what) {
    Database& db = Database::Get();
    // A missing key and an item of another type both end as null here, so they share one error
    // message. Callers must still handle the null result.
    T* item = dynamic_cast<T*>(db.FindItem(key));
    if (!item) db.Error(std::string(caller) + ": not a " + what);
    return item;
}

// start is the position of the face's count entry in the face list, not the face number. For the
// triangle (0,0,0) (1,0,0) (0,1,0) the edge terms of n[2] are 0, 1 and 0, giving (0,0,1): points
// that turn counter-clockwise face the viewer.
std::array<float, 3> GeometricFaceNormal(const Shell& s, size_t start) {
    // Newell's method: sound for any planar polygon, also a non-convex one.
    double n[3] = {0, 0, 0};
    const int count = s.faces[start];
    for (int k = 0; k < count; ++k) {
        const float* a = &s.points[3 * static_cast<size_t>(s.faces[start + 1 + k])];
        // The modulo closes the polygon: with count 4, the edge for k = 3 runs from point 3 back
        // to point 0.
        const float* b = &s.points[3 * static_cast<size_t>(s.faces[start + 1 + (k + 1) % count])];
        n[0] += (a[1] - b[1]) * (a[2] + b[2]);
        n[1] += (a[2] - b[2]) * (a[0] + b[0]);
        n[2] += (a[0] - b[0]) * (a[1] + b[1]);
    }
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    // Faces without area end here, among them faces of one or two points, whose edge terms cancel.
    // They get a zero normal instead of a division by zero, and so add nothing to a vertex sum.
    if (length == 0) return {0, 0, 0};
    return {static_cast<float>(n[0] / length), static_cast<float>(n[1] / length), static_cast<float>(n[2] / length)};
}

// The face's own normal when the shell has face normals, else the geometry's.
std::array<float, 3> FaceNormal(const Shell& s, const std::vector<size_t>& starts, size_t face) {
    // The size test covers a shell with no face normals as well as an array that ends before this
    // face. NaN in the first component marks a single face without a normal of its own. A stored
    // normal is returned as it is, without being normalised.
    if (3 * face + 2 < s.faceNormals.size() && !std::isnan(s.faceNormals[3 * face]))
        return {s.faceNormals[3 * face], s.faceNormals[3 * face + 1], s.faceNormals[3 * face + 2]};
    return GeometricFaceNormal(s, starts[face]);
}

// The strips a shell was inserted with; else each face as one strip that zig-zags between its
// two ends (v0 v1 vn-1 v2 vn-2 ...), so that a face of n points is one strip of n - 2
// triangles in the face's own turning sense. Coincident points of a face give degenerate
// triangles, as they do in real data. The lengths of the strip array and of the face numbers
// (one per triangle).
void TristripSizes(const Shell& s, size_t& stripLength, size_t& faceLength) {
    // Stored strips take precedence over the face list, and WriteTristrips makes the same choice.
    // The two functions must keep matching conditions, because callers size their buffers from
    // this one and the other writes without a limit.
    if (!s.tristrips.empty()) {
        stripLength = s.tristrips.size();
        faceLength = s.tristripFaces.size();
        return;
    }
    stripLength = faceLength = 0;
    for (size_t at : s.FaceStarts()) {
        const int n = s.faces[at];
        // Faces with fewer than three points have no triangle. Skipping them also keeps n - 2 from
        // wrapping round as an unsigned number.
        if (n < 3) continue;
        // A strip is its point count followed by its points. A triangle and a quad together need 4
        // + 5 = 9 strip entries and 1 + 2 = 3 face numbers.
        stripLength += static_cast<size_t>(n) + 1;
        faceLength += static_cast<size_t>(n) - 2;
    }
}

// Writes the strips and the face numbers that TristripSizes measures; either may be null.
void WriteTristrips(const Shell& s, int* strips, int* faceIndices) {
    if (!s.tristrips.empty()) {
        if (strips) std::copy(s.tristrips.begin(), s.tristrips.end(), strips);
        if (faceIndices) std::copy(s.tristripFaces.begin(), s.tristripFaces.end(), faceIndices);
        return;
    }
    const std::vector<size_t>& starts = s.FaceStarts();
    for (size_t f = 0; f < starts.size(); ++f) {
        const size_t at = starts[f];
        const int n = s.faces[at];
        if (n < 3) continue;
        if (strips) {
            *strips++ = n;
            *strips++ = s.faces[at + 1];
            // After the first point, even steps take from the low end and odd steps from the high
            // end until they meet. A face of five points is written as 5 v0 v1 v4 v2 v3, which
            // gives the triangles v0 v1 v4, v1 v2 v4 and v4 v2 v3 once every second one is turned
            // round.
            for (int lo = 1, hi = n - 1, k = 0; lo <= hi; ++k)
                *strips++ = s.faces[at + 1 + static_cast<size_t>(k % 2 == 0 ? lo++ : hi--)];
        }
        // fill_n returns the position after the last number written, which moves the output on to
        // the next face. The number is the place in the face list, so a skipped face leaves a gap:
        // if face 1 has two points, the numbers go from 0 to 2.
        if (faceIndices) faceIndices = std::fill_n(faceIndices, n - 2, static_cast<int>(f));
    }
}

}  // namespace

// The reference stays good until Shell::Changed drops the index, so don't hold it across a change
// to the shell.
const std::vector<size_t>& ShellFaceIndex::Starts(const Shell& s) const {
    // Null means not built yet, while a shell without faces has an empty vector. That case is
    // therefore not rebuilt on each call.
    if (!m_starts) {
        auto starts = std::make_unique<std::vector<size_t>>();
        // Each face is its point count followed by that many vertex numbers, so the step is count
        // + 1. The list 3 0 1 2 4 0 2 3 4 gives the starts 0 and 4.
        for (size_t i = 0; i < s.faces.size(); i += static_cast<size_t>(s.faces[i]) + 1) starts->push_back(i);
        m_starts = std::move(starts);
    }
    return *m_starts;
}

const std::vector<float>& ShellFaceIndex::VertexNormals(const Shell& s) const {
    if (m_vertexNormals) return *m_vertexNormals;
    const std::vector<size_t>& starts = Starts(s);
    const size_t points = static_cast<size_t>(s.PointCount());
    auto sums = std::make_unique<std::vector<float>>(3 * points, 0.0f);
    // The face that added to each vertex last: a vertex twice in one face counts that face once.
    std::vector<size_t> lastFace(points, SIZE_MAX);
    for (size_t face = 0; face < starts.size(); ++face) {
        const size_t start = starts[face];
        const int count = s.faces[start];
        bool computed = false;
        std::array<float, 3> normal{};
        for (int k = 1; k <= count; ++k) {
            const auto v = static_cast<size_t>(s.faces[start + static_cast<size_t>(k)]);
            // In a face 0 1 1 2 the second 1 is skipped here; otherwise this face would weigh
            // twice in the normal of vertex 1.
            if (lastFace[v] == face) continue;
            lastFace[v] = face;
            // The normal is worked out once per face, when its first vertex needs it. Normals
            // taken from the geometry have unit length, so large and small faces count alike in
            // the sum.
            if (!computed) normal = FaceNormal(s, starts, face), computed = true;
            for (int i = 0; i < 3; ++i) (*sums)[3 * v + static_cast<size_t>(i)] += normal[static_cast<size_t>(i)];
        }
    }
    for (size_t v = 0; v < points; ++v) {
        float* n = &(*sums)[3 * v];
        const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        // A zero sum comes from a vertex on no face or from normals that cancel out, and it stays
        // zero instead of becoming NaN.
        for (int i = 0; i < 3; ++i) n[i] = length > 0 ? n[i] / length : 0.0f;
    }
    m_vertexNormals = std::move(sums);
    return *m_vertexNormals;
}

namespace {

// The range is half open: with size 10, offset 8 and count 2 pass, while offset 9 and count 2
// fail. A count of 0 passes even at offset 10, so callers must not read an element before looking
// at the count.
bool RangeOk(int offset, int count, int size, const char* caller) {
    if (offset < 0 || count < 0 || offset + count > size) {
        Database::Get().Error(std::string(caller) + ": range outside the geometry");
        return false;
    }
    return true;
}

// "faces" and "face" name the same colour type.
std::string Singular(std::string_view type) {
    std::string out(Trim(type));
    // This plural needs its own case, since dropping the final s would leave "vertice", which
    // would not match "vertex".
    if (out == "vertices") return "vertex";
    if (!out.empty() && out.back() == 's') out.pop_back();
    return out;
}

}  // namespace
}  // namespace vorlan

using namespace vorlan;

KC_API void KC_Open_Geometry(KKey key) {
    Database& db = Database::Get();
    if (db.openGeometry != -1) db.Error("KC_Open_Geometry: a geometry is open already");
    if (!db.FindItem(key)) db.Error("KC_Open_Geometry: no item with key " + std::to_string(key));
    // Any item can be opened. One that is not a shell leaves a null pointer here, and the error
    // comes later, from the vertex, face or normal call. Building the whole struct anew also
    // clears a vertex or face left from before.
    g_open = OpenGeometry{key, dynamic_cast<Shell*>(db.FindItem(key)), -1, -1};
    db.openGeometry = key;
}
KC_API void KC_Close_Geometry(void) {
    Database& db = Database::Get();
    if (db.openGeometry == -1) db.Error("KC_Close_Geometry: no geometry is open");
    // Both records of the open geometry are reset together, because OpenShell relies on their keys
    // agreeing.
    g_open = OpenGeometry{};
    db.openGeometry = -1;
}

KC_API void KC_Open_Vertex(int offset) {
    Shell* s = OpenShell("KC_Open_Vertex");
    // A rejected offset leaves the vertex that was open before in place.
    if (s && RangeOk(offset, 1, s->PointCount(), "KC_Open_Vertex")) g_open.vertex = offset;
}
KC_API void KC_Close_Vertex(void) { g_open.vertex = -1; }
KC_API void KC_Open_Face(int offset) {
    Shell* s = OpenShell("KC_Open_Face");
    // FaceCount builds the index of face starts if there is none, so the first face opened after a
    // change to the shell costs a walk of the face list.
    if (s && RangeOk(offset, 1, s->FaceCount(), "KC_Open_Face")) g_open.face = offset;
}
KC_API void KC_Close_Face(void) { g_open.face = -1; }

KC_API void KC_Show_Net_Normal(float* x, float* y, float* z) {
    // This zero vector is what the caller receives if the open geometry is no shell or if neither
    // a vertex nor a face is open.
    std::array<float, 3> n = {0, 0, 0};
    if (Shell* s = OpenShell("KC_Show_Net_Normal")) {
        if (g_open.face >= 0) {
            n = FaceNormal(*s, s->FaceStarts(), static_cast<size_t>(g_open.face));
        } else if (g_open.vertex >= 0) {
            // The vertex's own normal when the shell has them, else the one its faces give.
            const float* from = !s->normals.empty() ? &s->normals[0] : s->faceIndex.VertexNormals(*s).data();
            // Stored and computed normals share one layout, three floats per vertex, so the same
            // offset serves both.
            const float* own = from + 3 * static_cast<size_t>(g_open.vertex);
            n = {own[0], own[1], own[2]};
        } else {
            Database::Get().Error("KC_Show_Net_Normal: no vertex or face is open");
        }
    }
    if (x) *x = n[0];
    if (y) *y = n[1];
    if (z) *z = n[2];
}

KC_API void KC_Show_Shell_By_Tristrips_Size(KKey key, int* pointCount, int* tristripsLength, int* faceIndicesLength) {
    size_t strips = 0, faces = 0;
    const Shell* s = Find<Shell>(key, "KC_Show_Shell_By_Tristrips_Size", "shell");
    // If the key is not a shell, all three results are written as 0. Otherwise they are the sizes
    // the caller needs for KC_Show_Shell_By_Tristrips: three floats per point, and one int for
    // each strip entry and each face number.
    if (s) TristripSizes(*s, strips, faces);
    if (pointCount) *pointCount = s ? s->PointCount() : 0;
    if (tristripsLength) *tristripsLength = static_cast<int>(strips);
    if (faceIndicesLength) *faceIndicesLength = static_cast<int>(faces);
}

KC_API void KC_Show_Shell_By_Tristrips(KKey key, int* pointCount, float* points, int* tristripsLength, int* tristrips,
                                       int* faceIndicesLength, int* faceIndices) {
    const Shell* s = Find<Shell>(key, "KC_Show_Shell_By_Tristrips", "shell");
    // Unlike the size query, this returns with the caller's variables untouched when the key is
    // not a shell.
    if (!s) return;
    size_t strips = 0, faces = 0;
    TristripSizes(*s, strips, faces);
    if (pointCount) *pointCount = s->PointCount();
    if (points) std::copy(s->points.begin(), s->points.end(), points);
    if (tristripsLength) *tristripsLength = static_cast<int>(strips);
    if (faceIndicesLength) *faceIndicesLength = static_cast<int>(faces);
    // Either array may be null, so a caller can fetch the strips without the face numbers or the
    // other way round.
    WriteTristrips(*s, tristrips, faceIndices);
}

KC_API void KC_Show_Shell_Face_Count(KKey key, int* count) {
    const Shell* s = Find<Shell>(key, "KC_Show_Shell_Face_Count", "shell");
    if (count) *count = s ? s->FaceCount() : 0;
}

KC_API void KC_MShow_Vertex_Parameter_Size(KKey key, int* width) {
    const Shell* s = Find<Shell>(key, "KC_MShow_Vertex_Parameter_Size", "shell");
    if (width) *width = s ? s->parameterWidth : 0;
}

KC_API int KC_MShow_Vertex_Parameters_W_Ex(KKey key, int offset, int count, char* existence, int* width,
                                            float* parameters) {
    const Shell* s = Find<Shell>(key, "KC_MShow_Vertex_Parameters_W_Ex", "shell");
    if (!s || !RangeOk(offset, count, s->PointCount(), "KC_MShow_Vertex_Parameters_W_Ex")) return 0;
    const size_t w = static_cast<size_t>(s->parameterWidth);
    if (width) *width = s->parameterWidth;
    for (int i = 0; i < count; ++i) {
        if (existence) existence[i] = w > 0 ? 1 : 0;
        // The output is packed from the first requested vertex. With width 2, offset 5 and count
        // 3, the values at 10 to 15 go to places 0 to 5. Testing w also avoids indexing a
        // parameter array that is empty.
        if (parameters && w > 0)
            std::copy_n(&s->parameters[w * static_cast<size_t>(offset + i)], w, parameters + w * static_cast<size_t>(i));
    }
    return w > 0 ? count : 0;
}

KC_API int KC_MShow_Vertex_Colors_With_Ex(KKey key, const char* type, int offset, int count, char* existence,
                                           float* values) {
    const Shell* s = Find<Shell>(key, "KC_MShow_Vertex_Colors_With_Ex", "shell");
    if (!s || !RangeOk(offset, count, s->PointCount(), "KC_MShow_Vertex_Colors_With_Ex")) return 0;
    const bool typed = Singular(s->colorType) == Singular(type ? type : "");
    int found = 0;
    for (int i = 0; i < count; ++i) {
        const size_t v = static_cast<size_t>(offset + i);
        // Each vertex has four floats in the output whichever kind it is. Only the first is
        // written for a colour index, and none when nothing is found, so read existence before the
        // values.
        float* out = values ? values + 4 * static_cast<size_t>(i) : nullptr;
        char kind = 0;
        // An index wins over a plain colour on the same vertex. The index array may be shorter
        // than the point list, and NaN marks a vertex without one; both cases fall through to the
        // plain colour.
        if (typed && v < s->colorIndices.size() && !std::isnan(s->colorIndices[v])) {
            kind = 1;
            if (out) out[0] = s->colorIndices[v];
        } else if (typed && !s->colors.empty()) {
            kind = 2;
            if (out) {
                std::copy_n(&s->colors[3 * v], 3, out);
                // Shell colours hold three components, so the fourth is filled with a constant.
                out[3] = 1.0f;
            }
        }
        if (existence) existence[i] = kind;
        found += kind != 0 ? 1 : 0;
    }
    return found;
}

KC_API int KC_MShow_Face_Colors_With_Ex(KKey key, const char*, int offset, int count, char* existence, float*) {
    // This kit keeps no per-face colours.
    const Shell* s = Find<Shell>(key, "KC_MShow_Face_Colors_With_Ex", "shell");
    // Key and range are still checked, so a wrong call reports the same errors as the other
    // attribute queries.
    if (!s || !RangeOk(offset, count, s->FaceCount(), "KC_MShow_Face_Colors_With_Ex")) return 0;
    if (existence) std::fill_n(existence, count, 0);
    return 0;
}

KC_API void KC_MSet_Face_Visibilities(KKey key, int offset, int count, const char* visible) {
    Shell* s = Find<Shell>(key, "KC_MSet_Face_Visibilities", "shell");
    const int faces = s ? s->FaceCount() : 0;
    if (!s || !RangeOk(offset, count, faces, "KC_MSet_Face_Visibilities") || (count > 0 && !visible)) return;
    // The first call makes an entry for each face, with -1 for not set. Faces outside the given
    // range thus stay apart from faces that were switched off.
    if (s->faceVisibility.empty()) s->faceVisibility.assign(static_cast<size_t>(faces), -1);
    // Any nonzero byte is stored as 1, which keeps the entries to the values -1, 0 and 1.
    for (int i = 0; i < count; ++i) s->faceVisibility[static_cast<size_t>(offset + i)] = visible[i] ? 1 : 0;
}

KC_API int KC_MShow_Face_Vis_W_Ex(KKey key, int offset, int count, char* existence, char* visible) {
    const Shell* s = Find<Shell>(key, "KC_MShow_Face_Vis_W_Ex", "shell");
    if (!s || !RangeOk(offset, count, s->FaceCount(), "KC_MShow_Face_Vis_W_Ex")) return 0;
    int found = 0;
    for (int i = 0; i < count; ++i) {
        // An unset face reports 0 in both outputs, and a face switched off reports existence 1 and
        // visible 0. Only existence tells them apart.
        const char v = s->faceVisibility.empty() ? -1 : s->faceVisibility[static_cast<size_t>(offset + i)];
        if (existence) existence[i] = v >= 0 ? 1 : 0;
        if (visible) visible[i] = v > 0 ? 1 : 0;
        found += v >= 0 ? 1 : 0;
    }
    return found;
}

namespace {
KKey InsertLine(const double (&p)[6], bool doublePrecision, const char* caller) {
    Database& db = Database::Get();
    Segment* s = db.OpenSegment(caller);
    if (!s) return -1;
    auto line = std::make_unique<LineItem>();
    std::copy_n(p, 6, line->points);
    line->doublePrecision = doublePrecision;
    // The database takes over the item, and the caller keeps only its key. The flag and points
    // must be set before this move, after which line is null.
    return db.AddItem(*s, std::move(line)).key;
}
}  // namespace

// The rounding is permanent: a coordinate of 0.1 is stored as about 0.1000000015, and
// KC_DShow_Line gives back that value too.
KC_API KKey KC_Insert_Line(double xa, double ya, double za, double xb, double yb, double zb) {
    // Single precision keeps what a float holds.
    const double p[6] = {static_cast<float>(xa), static_cast<float>(ya), static_cast<float>(za),
                         static_cast<float>(xb), static_cast<float>(yb), static_cast<float>(zb)};
    return InsertLine(p, false, "KC_Insert_Line");
}
KC_API KKey KC_DInsert_Line(double xa, double ya, double za, double xb, double yb, double zb) {
    const double p[6] = {xa, ya, za, xb, yb, zb};
    return InsertLine(p, true, "KC_DInsert_Line");
}

KC_API void KC_Show_Line(KKey key, float* xa, float* ya, float* za, float* xb, float* yb, float* zb) {
    const LineItem* l = Find<LineItem>(key, "KC_Show_Line", "line");
    // A failed lookup still writes zeros to the outputs that are given, and each output pointer
    // may be null on its own.
    float* out[6] = {xa, ya, za, xb, yb, zb};
    for (int i = 0; i < 6; ++i)
        if (out[i]) *out[i] = l ? static_cast<float>(l->points[i]) : 0.0f;
}
KC_API void KC_DShow_Line(KKey key, double* xa, double* ya, double* za, double* xb, double* yb, double* zb) {
    const LineItem* l = Find<LineItem>(key, "KC_DShow_Line", "line");
    double* out[6] = {xa, ya, za, xb, yb, zb};
    for (int i = 0; i < 6; ++i)
        if (out[i]) *out[i] = l ? l->points[i] : 0.0;
}

KC_API bool KC_Check_Double_Precision(KKey key, const char*) {
    // Find is not used here, because a missing key or an item of another type is a plain "no" and
    // not an error.
    Item* item = Database::Get().FindItem(key);
    if (const auto* l = dynamic_cast<LineItem*>(item)) return l->doublePrecision;
    if (const auto* p = dynamic_cast<Polyline*>(item)) return p->doublePrecision;
    return false;
}

KC_API void KC_Show_Polyline_Count(KKey key, int* count) {
    const Polyline* p = Find<Polyline>(key, "KC_Show_Polyline_Count", "polyline");
    if (count) *count = p ? static_cast<int>(p->points.size() / 3) : 0;
}
KC_API void KC_Show_Polyline(KKey key, int* count, float* points) {
    const Polyline* p = Find<Polyline>(key, "KC_Show_Polyline", "polyline");
    if (count) *count = p ? static_cast<int>(p->points.size() / 3) : 0;
    // The caller provides three floats per point, with the count taken from KC_Show_Polyline_Count
    // or from a first call with null points.
    if (p && points)
        for (size_t i = 0; i < p->points.size(); ++i) points[i] = static_cast<float>(p->points[i]);
}
KC_API void KC_DShow_Polyline(KKey key, int* count, double* points) {
    const Polyline* p = Find<Polyline>(key, "KC_DShow_Polyline", "polyline");
    if (count) *count = p ? static_cast<int>(p->points.size() / 3) : 0;
    if (p && points) std::copy(p->points.begin(), p->points.end(), points);
}

KC_API void KC_Compute_Pline_From_Crv_Size(KKey, const char*, int* size) {
    Database::Get().Error("KC_Compute_Pline_From_Crv_Size: not a curve");
    // A size of 0 is reported along with the error, so a caller that goes on regardless has a
    // defined value.
    if (size) *size = 0;
}
KC_API void KC_Compute_Polyline_From_Curve(KKey, const char*, float*) {
    Database::Get().Error("KC_Compute_Polyline_From_Curve: not a curve");
}
KC_API void KC_DCompute_Polyline_From_Curve(KKey, const char*, double*) {
    Database::Get().Error("KC_DCompute_Polyline_From_Curve: not a curve");
}

KC_API void KC_Show_Marker(KKey key, float* x, float* y, float* z) {
    const Marker* m = Find<Marker>(key, "KC_Show_Marker", "marker");
    float* out[3] = {x, y, z};
    for (int i = 0; i < 3; ++i)
        if (out[i]) *out[i] = m ? static_cast<float>(m->at[i]) : 0.0f;
}

KC_API void KC_Set_Marker_Symbol(const char* symbol) {
    // A null symbol still counts as set, so a net query stops at this segment instead of going on
    // to the next one in the path.
    if (Segment* s = Database::Get().OpenSegment("KC_Set_Marker_Symbol")) s->markerSymbol = std::string(symbol ? symbol : "");
}

namespace {
// The innermost segment of the path whose answer is set; includes carry none.
template <class Answer>
void NetAlongPath(int count, const KKey* keys, const char* caller, Answer answer) {
    Database& db = Database::Get();
    // An empty path with null keys is valid: nothing is asked, and the caller keeps its default.
    if (count < 0 || (count > 0 && !keys)) {
        db.Error(std::string(caller) + ": bad key path");
        return;
    }
    for (int i = 0; i < count; ++i) {
        // Keys are checked only as the walk reaches them. A bad key after the segment that answers
        // goes unnoticed, while one before it ends the search with an error and the default
        // result.
        if (!db.FindItem(keys[i])) {
            db.Error(std::string(caller) + ": no item with key " + std::to_string(keys[i]));
            return;
        }
        // Keys run from the innermost outward, and the first callback to return true ends the
        // walk. An item that is not a segment is passed over.
        if (const Segment* s = db.FindSegment(keys[i]); s && answer(*s)) return;
    }
}
}  // namespace

KC_API int KC_PShow_Net_Marker_Symbol(int count, const KKey* keys, char* symbol, int room) {
    std::string result = "(*)";
    NetAlongPath(count, keys, "KC_PShow_Net_Marker_Symbol", [&](const Segment& s) {
        if (!s.markerSymbol) return false;
        result = *s.markerSymbol;
        return true;
    });
    // The full length is returned even if the text was not copied, so a caller can pass a null
    // symbol first to learn the size. The default "(*)" has length 3 and needs room for 4; with
    // room 3 the caller gets an empty string and the result 3.
    const int length = static_cast<int>(result.size());
    if (symbol && room > 0) {
        if (length < room) CopyOut(result, symbol);
        else symbol[0] = '\0';
    }
    return length;
}

KC_API void KC_PShow_One_Net_Rendering_Opti(int count, const KKey* keys, const char* type, char* result) {
    std::string value;
    const std::string_view wanted = Trim(type ? type : "");
    NetAlongPath(count, keys, "KC_PShow_One_Net_Rendering_Opti", [&](const Segment& s) {
        const OptionItem* item = s.renderingOptions.Find(wanted);
        if (!item) return false;
        // An option present without a value reads as "on", which keeps it apart from one that no
        // segment sets.
        value = item->hasValue ? item->value : "on";
        return true;
    });
    CopyOut(value, result);
}

KC_API void KC_Compute_Transformed_Points(int count, const float* points, const float* m, float* out) {
    if (count < 0 || (count > 0 && (!points || !m || !out))) {
        Database::Get().Error("KC_Compute_Transformed_Points: bad arguments");
        return;
    }
    for (size_t i = 0; i < static_cast<size_t>(count); ++i) {
        // The point is read in full before anything is written, so out may be the same array as
        // points.
        const float x = points[3 * i], y = points[3 * i + 1], z = points[3 * i + 2];
        // Points are row vectors, with the translation in m[12] to m[14]. An identity matrix with
        // m[12] = 5 takes (1,2,3) to (6,2,3). The fourth column (m[3], m[7], m[11], m[15]) is not
        // read, so there is no perspective division.
        for (int c = 0; c < 3; ++c) out[3 * i + c] = x * m[c] + y * m[4 + c] + z * m[8 + c] + m[12 + c];
    }
}

KC_API KKey KC_Generate_Shell_From_Geometry(KKey key, const char*) {
    Database::Get().Error("KC_Generate_Shell_From_Geometry: no surface with key " + std::to_string(key));
    // -1 is the same "no item" key that InsertLine returns when it has no open segment.
    return -1;
}
