// Geometry items of a segment (shells, polylines, markers), shared by the files that insert
// them and the files that answer queries about them.
#pragma once

#include "database.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace vorlan {
namespace geometry_text {

inline std::string Number(double value) {
    char text[48];
    std::snprintf(text, sizeof text, "%.4f", value);
    if (std::strcmp(text, "-0.0000") == 0) return "0.0000";
    return text;
}

inline std::string Numbers(const float* values, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += (i ? " " : "") + Number(values[i]);
    return out;
}

inline void Line(std::string& out, int depth, const std::string& text) {
    out.append(static_cast<size_t>(depth) * 2, ' ');
    out += text;
    out += '\n';
}
}  // namespace geometry_text

using geometry_text::Line;
using geometry_text::Number;
using geometry_text::Numbers;

struct Shell : Item {
    std::vector<float> points;
    std::vector<int> faces;
    std::vector<float> normals;      // 3 per vertex when set
    std::vector<float> parameters;   // width per vertex when set
    int parameterWidth = 0;
    std::vector<float> colors;       // 3 per vertex when set
    std::string colorType;
    std::vector<char> faceVisibility;  // per face, 1 on, 0 off, when set (not part of the dump)

    int PointCount() const { return static_cast<int>(points.size() / 3); }
    const char* TypeWord() const override { return "shell"; }
    void Dump(const Database&, std::string& out, int depth) const override {
        int faceCount = 0;
        for (size_t i = 0; i < faces.size(); i += static_cast<size_t>(faces[i]) + 1) ++faceCount;
        Line(out, depth, "shell " + std::to_string(PointCount()) + " points " + std::to_string(faceCount) + " faces");
        for (const OptionItem& item : color.Items())
            Line(out, depth + 1, "color \"" + item.name + "\" = \"" + item.value + "\"");
        for (int v = 0; v < PointCount(); ++v) {
            std::string text = "vertex " + Numbers(&points[3 * v], 3);
            if (!normals.empty()) text += " normal " + Numbers(&normals[3 * v], 3);
            if (parameterWidth > 0) text += " parameter " + Numbers(&parameters[static_cast<size_t>(parameterWidth) * v], parameterWidth);
            if (!colors.empty()) text += " " + colorType + " color " + Numbers(&colors[3 * v], 3);
            Line(out, depth + 1, text);
        }
        for (size_t i = 0; i < faces.size(); i += static_cast<size_t>(faces[i]) + 1) {
            std::string text = "face";
            for (int k = 1; k <= faces[i]; ++k) text += " " + std::to_string(faces[i + k]);
            Line(out, depth + 1, text);
        }
    }
    void CollectPoints(std::vector<std::array<double, 3>>& out) const override {
        for (size_t i = 0; i + 2 < points.size(); i += 3) out.push_back({points[i], points[i + 1], points[i + 2]});
    }
};

struct Polyline : Item {
    std::vector<double> points;
    bool doublePrecision = false;
    const char* TypeWord() const override { return "polyline"; }
    void Dump(const Database&, std::string& out, int depth) const override {
        std::string text = doublePrecision ? "polyline (double)" : "polyline";
        for (size_t i = 0; i + 2 < points.size(); i += 3)
            text += " (" + Number(points[i]) + " " + Number(points[i + 1]) + " " + Number(points[i + 2]) + ")";
        Line(out, depth, text);
    }
    void CollectPoints(std::vector<std::array<double, 3>>& out) const override {
        for (size_t i = 0; i + 2 < points.size(); i += 3) out.push_back({points[i], points[i + 1], points[i + 2]});
    }
};

struct Marker : Item {
    double at[3] = {0, 0, 0};
    const char* TypeWord() const override { return "marker"; }
    void Dump(const Database&, std::string& out, int depth) const override {
        Line(out, depth, "marker " + Number(at[0]) + " " + Number(at[1]) + " " + Number(at[2]));
    }
    void CollectPoints(std::vector<std::array<double, 3>>& out) const override { out.push_back({at[0], at[1], at[2]}); }
};

}  // namespace vorlan
