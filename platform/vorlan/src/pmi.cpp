// PMI content on segments and its lines in the tree dump.
#include "database.h"
#include "geometry_items.h"

namespace vorlan {
namespace {

// Keeps any text on a single dump line by escaping quotes, backslashes and control characters; a
// line feed becomes \x0a.
std::string QuotedText(const std::string& text) {
    std::string out = "\"";
    // Taken as unsigned, since bytes of UTF-8 sequences could be negative as plain char and would
    // then pass the test for control characters below.
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7f) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        } else {
            out += static_cast<char>(c);  // UTF-8 as it is
        }
    }
    return out + "\"";
}

// Writes one line per list. The word in what is singular, and the pattern part appears only when a
// pattern is given.
void DumpPointLists(std::string& out, int depth, const char* what, const std::vector<pmi::PointList>& lists,
                    bool set = false) {
    // Tells a list that was set but is empty ("leader lines none") from one never set, which
    // leaves no line. The frame and drawing calls do not need this, as their heading already shows
    // that they were set.
    if (set && lists.empty()) Line(out, depth, std::string(what) + "s none");
    for (const pmi::PointList& list : lists) {
        std::string text = std::string(what) + " colour " + Numbers(list.colour.data(), 3);
        if (!list.linePattern.empty()) text += " pattern " + QuotedText(list.linePattern);
        text += " points " + std::to_string(list.points.size()) + ":";
        for (const auto& p : list.points) text += " (" + Numbers(p.data(), 3) + ")";
        Line(out, depth, text);
    }
}

void DumpText(std::string& out, int depth, const pmi::Text& t) {
    Line(out, depth, "text " + QuotedText(t.utf8));
    const int inner = depth + 1;
    Line(out, inner, "font " + QuotedText(t.fontName) + " size " + Number(t.fontSize) + " units " +
                         std::to_string(t.fontSizeUnits) + " width scale " + Number(t.widthScale) +
                         " format " + std::to_string(t.format));
    Line(out, inner, "colour " + Numbers(t.colour.data(), 3));
    if (t.hasInsertionPoint) Line(out, inner, "insertion point " + Numbers(t.insertionPoint.data(), 3));
    if (t.hasOrientation) {
        std::string text = "orientation";
        // A bar parts each group of four numbers: an identity begins "orientation 1 0 0 0 | 0 1 0
        // 0".
        for (int i = 0; i < 16; ++i) text += ((i % 4 == 0 && i > 0) ? " | " : " ") + Number(t.orientation[i]);
        Line(out, inner, text);
    }
}

}  // namespace

// Appends nothing for a segment without PMI. Otherwise a head line stands at depth and the parts
// are indented below it in a fixed order: numbers, leaders, frame, drawing, texts.
void DumpPmi(const Segment& s, std::string& out, int depth) {
    if (!s.pmi) return;
    const pmi::Content& c = *s.pmi;
    Line(out, depth, std::string("pmi parallel to screen ") + (c.parallelToScreen ? "on" : "off"));
    const int inner = depth + 1;
    for (const auto& [name, value] : c.numbers) Line(out, inner, name + " " + std::to_string(value));
    DumpPointLists(out, inner, "leader line", c.leaderLines, c.hasLeaderLines);
    DumpPointLists(out, inner, "leader symbol", c.leaderSymbols, c.hasLeaderSymbols);
    if (c.hasFrame) {
        Line(out, inner, "frame");
        DumpPointLists(out, inner + 1, "polyline", c.frame);
    }
    if (c.hasDrawing) {
        Line(out, inner, "drawing");
        DumpPointLists(out, inner + 1, "polygon", c.drawing);
    }
    // The same distinction as for the leaders: texts that were set but are empty still leave a
    // trace in the dump.
    if (c.hasTexts && c.texts.empty()) Line(out, inner, "texts none");
    for (const pmi::Text& t : c.texts) DumpText(out, inner, t);
}

}  // namespace vorlan

namespace vorlan::pmi {

// Hands out a copy, so changes reach the segment only through SetContent. An unknown key and a
// segment without PMI both give a default Content and record no error; HasContent tells whether
// there was any.
Content GetContent(KKey segment) {
    const Segment* s = Database::Get().FindSegment(segment);
    return s != nullptr && s->pmi ? *s->pmi : Content{};
}

// Replaces the former content as a whole; to change one part, get the content, edit it and set it
// again. An unknown key records an error and changes nothing.
bool SetContent(KKey segment, const Content& content) {
    Database& db = Database::Get();
    Segment* s = db.FindSegment(segment);
    if (s == nullptr) {
        db.Error("PMI content: no segment with key " + std::to_string(segment));
        return false;
    }
    s->pmi = content;
    return true;
}

// Also true after SetContent with an empty Content, because being set is what counts. An unknown
// key gives false without an error.
bool HasContent(KKey segment) {
    const Segment* s = Database::Get().FindSegment(segment);
    return s != nullptr && s->pmi.has_value();
}

}  // namespace vorlan::pmi
