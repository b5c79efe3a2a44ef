// PMI content that the kit keeps on a segment: the graphics and texts of one markup, written
// and read by the PMI entity classes of the kit's C++ layer and printed by the tree dump.
#pragma once

#include "vorlan_base.h"

#include <array>
#include <string>
#include <utility>
#include <vector>

#define KC_PMI_API __attribute__((visibility("default")))

namespace vorlan::pmi {

// A coloured polyline (or polygon outline) with its points.
struct PointList {
    std::array<float, 3> colour{};
    std::vector<std::array<float, 3>> points;
    std::string linePattern;  // polylines only; empty for none
};

// A text with its attributes.
struct Text {
    std::string utf8;
    std::array<float, 16> orientation{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    bool hasOrientation = false;
    std::array<float, 3> colour{};
    float fontSize = 0.0f;
    int fontSizeUnits = 0;
    std::array<float, 3> insertionPoint{};
    bool hasInsertionPoint = false;
    float widthScale = 1.0f;
    std::string fontName;
    unsigned int format = 0;
};

// Each list remembers whether it was set at all: a kit that is handed an empty list keeps it.
struct Content {
    bool hasLeaderLines = false;
    std::vector<PointList> leaderLines;
    bool hasLeaderSymbols = false;
    std::vector<PointList> leaderSymbols;
    bool hasFrame = false;
    std::vector<PointList> frame;
    bool hasDrawing = false;
    std::vector<PointList> drawing;
    bool hasTexts = false;
    std::vector<Text> texts;
    bool parallelToScreen = false;
    // Numbers of the entity kind that have no user option (dimension type, roughness modes),
    // by name, in the order they were first set.
    std::vector<std::pair<std::string, int>> numbers;
};

// The content of the segment; an empty one when it has none (or the key is no segment).
KC_PMI_API Content GetContent(KKey segment);
// Replaces the segment's content; false (and an error) when the key is no segment.
KC_PMI_API bool SetContent(KKey segment, const Content& content);
// True when the segment carries PMI content.
KC_PMI_API bool HasContent(KKey segment);

}  // namespace vorlan::pmi
