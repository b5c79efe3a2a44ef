// Canonical text of a subtree, compared by tests with expected text. Keys are left out: they
// depend on the order of creation, names and contents do not.
#include "database.h"

#include <cstdio>

namespace vorlan {

namespace {

// Turns a segment into indented text, two blanks a level, by appending to one string that the
// whole walk shares. Segment::Dump writes the header, then the attributes that are set in a fixed
// order, then calls Dump on each item in contents one level deeper, so an item that is itself a
// segment recurses. Text from callers goes through Escaped, which keeps each name or value on one
// line.
void Indent(std::string& out, int depth) { out.append(static_cast<size_t>(depth) * 2, ' '); }

// Printable ASCII as it is; quote and backslash escaped; other bytes as \xHH, zero as \0.
std::string Escaped(const unsigned char* bytes, size_t count) {
    std::string out = "\"";
    for (size_t i = 0; i < count; ++i) {
        unsigned char c = bytes[i];
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == 0) {
            out += "\\0";
        } else if (c < 0x20 || c >= 0x7f) {
            char hex[8];
            // The byte is unsigned, so it never widens to a negative int and %02x gives exactly
            // two digits: a newline becomes \x0a, 0xff becomes \xff.
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

std::string Escaped(const std::string& text) {
    return Escaped(reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

void Line(std::string& out, int depth, const std::string& text) {
    Indent(out, depth);
    out += text;
    out += '\n';
}

// An item with an empty value still prints = "", which tells it from an item that has no value.
void ListLines(std::string& out, int depth, const char* what, const OptionList& list) {
    for (const OptionItem& item : list.Items())
        Line(out, depth, std::string(what) + " " + Escaped(item.name) +
                             (item.hasValue ? " = " + Escaped(item.value) : std::string()));
}

}  // namespace

void Segment::Dump(const Database& db, std::string& out, int depth) const {
    if (owner < 0) Line(out, depth, "segment \"/\"");
    else Line(out, depth, named ? "segment " + Escaped(name) : std::string("segment (unnamed)"));
    int inner = depth + 1;
    if (handedness) Line(out, inner, "handedness " + *handedness);
    ListLines(out, inner, "visibility", visibility);
    ListLines(out, inner, "heuristics", heuristics);
    ListLines(out, inner, "rendering option", renderingOptions);
    if (modellingMatrix) {
        std::string text = "modelling matrix";
        for (int i = 0; i < 16; ++i) {
            char number[32];
            // A bar goes before elements 4, 8 and 12, which splits the sixteen numbers into rows
            // of four.
            std::snprintf(number, sizeof number, "%s%g", (i % 4 == 0 && i > 0) ? " | " : " ",
                          static_cast<double>((*modellingMatrix)[i]));
            text += number;
        }
        Line(out, inner, text);
    }
    if (modellingMatrixDouble) {
        std::string text = "modelling matrix (double)";
        for (int i = 0; i < 16; ++i) {
            char number[40];
            // Seventeen significant digits tell any two different doubles apart; %g above keeps
            // six.
            std::snprintf(number, sizeof number, "%s%.17g", (i % 4 == 0 && i > 0) ? " | " : " ",
                          (*modellingMatrixDouble)[i]);
            text += number;
        }
        Line(out, inner, text);
    }
    if (clipRegion) Line(out, inner, "clip region " + *clipRegion);
    if (lineWeight) Line(out, inner, "line weight " + std::to_string(*lineWeight));
    DumpMaterials(*this, out, inner);
    DumpTextAttributes(*this, out, inner);
    ListLines(out, inner, "user option", userOptions);
    for (const auto& [index, bytes] : userData) {
        char head[64];
        std::snprintf(head, sizeof head, "user data 0x%llx ", static_cast<unsigned long long>(index));
        Line(out, inner, head + Escaped(bytes.data(), bytes.size()));
    }
    DumpPmi(*this, out, inner);
    for (KKey key : contents) {
        // A key that finds no item is skipped without a trace in the text. Spill gets the buffer
        // between items, when it ends in a complete line.
        if (const Item* item = db.FindItem(key)) item->Dump(db, out, inner);
        db.Spill(out);
    }
}

}  // namespace vorlan
