// Geometry items of a segment and the matrix calls beside them. Items print their points with
// four decimals so that a dump compares equal across compilers and optimisation levels.
#include "geometry_items.h"
#include "database.h"
#include "matrix.h"
#include "vorlan_geometry.h"
#include "vorlan_space.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace vorlan {
namespace {

KKey Add(const char* caller, std::unique_ptr<Item> item) {
    Database& db = Database::Get();
    Segment* s = db.OpenSegment(caller);
    if (!s) return -1;
    return db.AddItem(*s, std::move(item)).key;
}

// The shell a vertex call names, and the range it writes; null (with an error) when either is bad.
Shell* ShellRange(KKey key, int offset, int count, const void* values, const char* caller) {
    Database& db = Database::Get();
    Shell* shell = dynamic_cast<Shell*>(db.FindItem(key));
    if (!shell) {
        db.Error(std::string(caller) + ": not a shell");
        return nullptr;
    }
    if (offset < 0 || count < 0 || offset + count > shell->PointCount() || (count > 0 && !values)) {
        db.Error(std::string(caller) + ": vertex range outside the shell");
        return nullptr;
    }
    return shell;
}

template <class T>
void SetVertexValues(std::vector<float>& target, size_t width, int points, int offset, int count, const T* values) {
    if (target.empty()) target.assign(width * static_cast<size_t>(points), 0.0f);
    for (size_t i = 0; i < width * static_cast<size_t>(count); ++i)
        target[width * static_cast<size_t>(offset) + i] = static_cast<float>(values[i]);
}



// Appends in the precision the segment already has; a double call makes it double.
void Append(const DMatrix& m, bool doublePrecision, const char* caller) {
    Segment* s = Database::Get().OpenSegment(caller);
    if (!s) return;
    const DMatrix product = Multiply(OwnMatrix(*s), m);
    if (doublePrecision || s->modellingMatrixDouble) {
        s->modellingMatrixDouble = product;
        s->modellingMatrix.reset();
    } else {
        std::array<float, 16> single;
        for (int i = 0; i < 16; ++i) single[i] = static_cast<float>(product[i]);
        s->modellingMatrix = single;
    }
}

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
    const T x = a[1] * b[2] - a[2] * b[1], y = a[2] * b[0] - a[0] * b[2], z = a[0] * b[1] - a[1] * b[0];
    out[0] = x;
    out[1] = y;
    out[2] = z;
}

}  // namespace
}  // namespace vorlan

using namespace vorlan;

KC_API KKey KC_Insert_Shell(int pointCount, const float* points, int faceListLength, const int* faceList) {
    Database& db = Database::Get();
    if (pointCount < 0 || faceListLength < 0 || (pointCount > 0 && !points) || (faceListLength > 0 && !faceList)) {
        db.Error("KC_Insert_Shell: bad counts");
        return -1;
    }
    for (int i = 0; i < faceListLength; i += faceList[i] + 1) {
        if (faceList[i] < 1 || i + faceList[i] >= faceListLength) {
            db.Error("KC_Insert_Shell: face list runs past its end");
            return -1;
        }
        for (int k = 1; k <= faceList[i]; ++k)
            if (faceList[i + k] < 0 || faceList[i + k] >= pointCount) {
                db.Error("KC_Insert_Shell: vertex number outside the points");
                return -1;
            }
    }
    auto shell = std::make_unique<Shell>();
    shell->points.assign(points, points + 3 * static_cast<size_t>(pointCount));
    shell->faces.assign(faceList, faceList + faceListLength);
    return Add("KC_Insert_Shell", std::move(shell));
}

KC_API void KC_MSet_Vertex_Normals(KKey key, int offset, int count, const float* normals) {
    if (Shell* s = ShellRange(key, offset, count, normals, "KC_MSet_Vertex_Normals"))
        SetVertexValues(s->normals, 3, s->PointCount(), offset, count, normals);
}

KC_API void KC_MSet_Vertex_Parameters(KKey key, int offset, int count, int width, const float* parameters) {
    Shell* s = ShellRange(key, offset, count, parameters, "KC_MSet_Vertex_Parameters");
    if (!s) return;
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
    if (!space || std::strcmp(space, "rgb") != 0) {
        Database::Get().Error("KC_MSet_Vertex_Colors_By_Value: only rgb is known");
        return;
    }
    s->colorType = type ? type : "";
    SetVertexValues(s->colors, 3, s->PointCount(), offset, count, values);
}

namespace {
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
KC_API void KC_Translate_Object(double x, double y, double z) {
    DMatrix m = kIdentity;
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
    Append(m, true, "KC_DTranslate_Object");
}

KC_API void KC_Compute_Cross_Product(const float a[3], const float b[3], float out[3]) { Cross(a, b, out); }
KC_API void KC_DCompute_Cross_Product(const double a[3], const double b[3], double out[3]) { Cross(a, b, out); }
