// Geometry items of a segment (shells, polylines, markers), shared by the files that insert
// them and the files that answer queries about them.
#pragma once

#include "database.h"
#include "large_pages.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace vorlan {
namespace geometry_text {

// Appends the value as "%.4f" would print it, negative zero as "0.0000", through a stack
// buffer rather than a string of its own.
inline void AppendNumber(std::string& out, double value) {
    char text[400];  // fixed notation of the largest double
    const auto [end, error] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 4);
    if (error != std::errc()) return;
    const char* begin = text;
    if (end - text == 7 && std::memcmp(text, "-0.0000", 7) == 0) ++begin;
    out.append(begin, static_cast<size_t>(end - begin));
}

inline void AppendInteger(std::string& out, long long value) {
    char text[24];
    const auto [end, error] = std::to_chars(text, text + sizeof text, value);
    if (error == std::errc()) out.append(text, static_cast<size_t>(end - text));
}

// The values separated by blanks.
template <class T>
inline void AppendNumbers(std::string& out, const T* values, int count) {
    for (int i = 0; i < count; ++i) {
        if (i) out += ' ';
        AppendNumber(out, values[i]);
    }
}

inline std::string Number(double value) {
    std::string text;
    AppendNumber(text, value);
    return text;
}

inline std::string Numbers(const float* values, int count) {
    std::string out;
    AppendNumbers(out, values, count);
    return out;
}

inline void Indent(std::string& out, int depth) { out.append(static_cast<size_t>(depth) * 2, ' '); }

inline void Line(std::string& out, int depth, const std::string& text) {
    Indent(out, depth);
    out += text;
    out += '\n';
}

// One point as "(x y z)".
inline void AppendPoint(std::string& out, const double* p) {
    out += '(';
    AppendNumbers(out, p, 3);
    out += ')';
}

// FNV-1a steps over the bytes taken eight at a time in four interleaved lanes (the tail byte by
// byte), the lanes folded and mixed at the end: a summary of a million-point shell must not
// cost a byte-wise pass, nor one long chain of multiplications.
inline unsigned long long Checksum(const void* data, size_t size) {
    constexpr unsigned long long kPrime = 0x100000001b3ull;
    const auto* bytes = static_cast<const unsigned char*>(data);
    unsigned long long lanes[4] = {0xcbf29ce484222325ull, 0x84222325cbf29ce4ull, 0x9ce484222325cbf2ull, 0x2325cbf29ce48422ull};
    size_t i = 0;
    for (; i + 32 <= size; i += 32)
        for (int k = 0; k < 4; ++k) {
            unsigned long long word;
            std::memcpy(&word, bytes + i + 8 * k, sizeof word);
            lanes[k] = (lanes[k] ^ word) * kPrime;
        }
    unsigned long long hash = lanes[0];
    for (int k = 1; k < 4; ++k) hash = (hash ^ (lanes[k] >> 29) ^ lanes[k]) * kPrime;
    for (; i < size; ++i) hash = (hash ^ bytes[i]) * kPrime;
    hash ^= hash >> 33;
    hash *= 0xff51afd7ed558ccdull;
    return hash ^ (hash >> 33);
}
}  // namespace geometry_text

using geometry_text::AppendInteger;
using geometry_text::AppendNumber;
using geometry_text::AppendNumbers;
using geometry_text::AppendPoint;
using geometry_text::Indent;
using geometry_text::Line;
using geometry_text::Number;
using geometry_text::Numbers;

struct Shell;

// What a shell's face queries look up, built from the shell on first use and dropped whenever
// the shell changes (Shell::Changed): where each face starts in the face list, and each
// vertex's normal as the faces around it give it. A face or vertex query then costs what it
// costs in a kit, not a walk of the whole face list. A copied shell builds its own.
class ShellFaceIndex {
public:
    ShellFaceIndex() = default;
    ShellFaceIndex(const ShellFaceIndex&) {}
    ShellFaceIndex& operator=(const ShellFaceIndex&) {
        Drop();
        return *this;
    }
    void Drop() {
        m_starts.reset();
        m_vertexNormals.reset();
    }
    // The start of every face in the face list, in face order.
    const std::vector<size_t>& Starts(const Shell& s) const;
    // Three floats per vertex: the normalised sum of the normals of the faces that hold the
    // vertex (each face once), zero for a vertex on no face.
    const std::vector<float>& VertexNormals(const Shell& s) const;

private:
    mutable std::unique_ptr<std::vector<size_t>> m_starts;
    mutable std::unique_ptr<std::vector<float>> m_vertexNormals;
};

struct Shell : Item {
    LargeArray<float> points;
    LargeArray<int> faces;
    LargeArray<float> normals;       // 3 per vertex when set
    std::vector<float> parameters;   // width per vertex when set
    int parameterWidth = 0;
    std::vector<float> colors;       // 3 per vertex when set
    std::string colorType;
    std::vector<char> faceVisibility;  // per face, 1 on, 0 off, when set (not part of the dump)
    // As inserted by strips: the strips and a face number per triangle (-1 for none); the face
    // list then holds one triangle per face. Empty for a shell made from a face list.
    std::vector<int> tristrips;
    std::vector<int> tristripFaces;
    std::vector<float> faceNormals;    // 3 per face when set, else taken from the geometry
    std::vector<float> colorIndices;   // colour-map index per vertex when set, NaN for none

    ShellFaceIndex faceIndex;

    int PointCount() const { return static_cast<int>(points.size() / 3); }
    const char* TypeWord() const override { return "shell"; }
    int FaceCount() const { return static_cast<int>(faceIndex.Starts(*this).size()); }
    const std::vector<size_t>& FaceStarts() const { return faceIndex.Starts(*this); }
    // Every change of points, faces or normals goes through here.
    void Changed() { faceIndex.Drop(); }
    // The shell's own colour items, one a line.
    void DumpColor(std::string& out, int depth) const {
        for (const OptionItem& item : color.Items())
            Line(out, depth + 1, "color \"" + item.name + "\" = \"" + item.value + "\"");
    }
    void Dump(const Database& db, std::string& out, int depth) const override {
        const int faceCount = FaceCount();
        Indent(out, depth);
        out += "shell ";
        AppendInteger(out, PointCount());
        out += " points ";
        AppendInteger(out, faceCount);
        out += " faces";
        const long long summaryAbove = db.dumpSink.options.shellSummaryAbove;
        if (summaryAbove >= 0 && PointCount() > summaryAbove) {
            DumpSummary(out, depth);
            return DumpColor(out, depth);
        }
        out += '\n';
        DumpColor(out, depth);
        for (int v = 0; v < PointCount(); ++v) {
            Indent(out, depth + 1);
            out += "vertex ";
            AppendNumbers(out, &points[3 * v], 3);
            if (!normals.empty()) {
                out += " normal ";
                AppendNumbers(out, &normals[3 * v], 3);
            }
            if (parameterWidth > 0) {
                out += " parameter ";
                AppendNumbers(out, &parameters[static_cast<size_t>(parameterWidth) * v], parameterWidth);
            }
            if (!colors.empty()) {
                out += ' ';
                out += colorType;
                out += " color ";
                AppendNumbers(out, &colors[3 * v], 3);
            }
            out += '\n';
            db.Spill(out);
        }
        for (size_t i = 0; i < faces.size(); i += static_cast<size_t>(faces[i]) + 1) {
            Indent(out, depth + 1);
            out += "face";
            for (int k = 1; k <= faces[i]; ++k) {
                out += ' ';
                AppendInteger(out, faces[i + k]);
            }
            out += '\n';
            db.Spill(out);
        }
    }
    // The rest of the header line, then the bounds of the points and checksums of the points'
    // and the face list's bytes, in place of every vertex and face.
    void DumpSummary(std::string& out, int depth) const {
        out += " (summary)\n";
        float lowF[3] = {points[0], points[1], points[2]}, highF[3] = {points[0], points[1], points[2]};
        for (int v = 1; v < PointCount(); ++v)
            for (int c = 0; c < 3; ++c) {
                const float x = points[3 * v + c];
                lowF[c] = x < lowF[c] ? x : lowF[c];
                highF[c] = x > highF[c] ? x : highF[c];
            }
        const double low[3] = {lowF[0], lowF[1], lowF[2]}, high[3] = {highF[0], highF[1], highF[2]};
        Indent(out, depth + 1);
        out += "bounds ";
        AppendPoint(out, low);
        out += ' ';
        AppendPoint(out, high);
        out += '\n';
        char text[80];
        std::snprintf(text, sizeof text, "checksum points %016llx faces %016llx",
                      geometry_text::Checksum(points.data(), points.size() * sizeof(float)),
                      geometry_text::Checksum(faces.data(), faces.size() * sizeof(int)));
        Line(out, depth + 1, text);
    }
    void ExtendBox(BoundingBox& box) const override {
        for (size_t i = 0; i + 2 < points.size(); i += 3) box.Add(points[i], points[i + 1], points[i + 2]);
    }
};

struct Polyline : Item {
    std::vector<double> points;
    bool doublePrecision = false;
    const char* TypeWord() const override { return "polyline"; }
    void Dump(const Database&, std::string& out, int depth) const override {
        Indent(out, depth);
        out += doublePrecision ? "polyline (double)" : "polyline";
        for (size_t i = 0; i + 2 < points.size(); i += 3) {
            out += ' ';
            AppendPoint(out, &points[i]);
        }
        out += '\n';
    }
    void ExtendBox(BoundingBox& box) const override {
        for (size_t i = 0; i + 2 < points.size(); i += 3) box.Add(points[i], points[i + 1], points[i + 2]);
    }
};

struct Marker : Item {
    double at[3] = {0, 0, 0};
    const char* TypeWord() const override { return "marker"; }
    void Dump(const Database&, std::string& out, int depth) const override {
        Indent(out, depth);
        out += "marker ";
        AppendNumbers(out, at, 3);
        out += '\n';
    }
    void ExtendBox(BoundingBox& box) const override { box.Add(at[0], at[1], at[2]); }
};

}  // namespace vorlan
