// The kit's in-memory segment database: items by key, the open-segment stack, the search
// stack and the logs of the testing controls.
#pragma once

#include "option_list.h"
#include "vorlan_base.h"
#include "vorlan_pmi.h"
#include "vorlan_testing.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace vorlan {

class Database;

// An axis-aligned box, empty until it takes its first point.
struct BoundingBox {
    std::array<double, 3> low{};
    std::array<double, 3> high{};
    bool empty = true;
    void Add(double x, double y, double z) {
        if (empty) {
            low = high = {x, y, z};
            empty = false;
            return;
        }
        const double p[3] = {x, y, z};
        for (int c = 0; c < 3; ++c) {
            if (p[c] < low[c]) low[c] = p[c];
            if (p[c] > high[c]) high[c] = p[c];
        }
    }
    void Add(const BoundingBox& other) {
        if (other.empty) return;
        Add(other.low[0], other.low[1], other.low[2]);
        Add(other.high[0], other.high[1], other.high[2]);
    }
};

// Anything a key names. Segments are items; includes and geometry derive from Item as well
// and live in their owner segment's contents.
struct Item {
    KKey key = -1;
    KKey owner = -1;
    // Colour items of the item itself: a segment's colour attribute, or the local colour of a
    // geometry set while it is open (materials.cpp).
    OptionList color;
    // Attributes that segments and opened geometry share.
    std::map<long long, std::vector<unsigned char>> userData;
    std::optional<std::array<float, 16>> modellingMatrix;
    virtual ~Item() = default;
    virtual const char* TypeWord() const = 0;
    // The segment an include leads to; -1 for everything else.
    virtual KKey IncludeTarget() const { return -1; }
    // Canonical text of the item at the given depth (two blanks per level).
    virtual void Dump(const Database& db, std::string& out, int depth) const = 0;
    // Widens the box by the item's points in its segment's coordinates, for bounding queries
    // (geometry only).
    virtual void ExtendBox(BoundingBox& /*box*/) const {}
};

struct Segment : Item {
    std::string name;
    bool named = false;
    std::vector<KKey> contents;  // subsegments, includes and geometry in creation order
    // The named subsegments by name, as a kit looks a name up (the first one made under a name).
    std::unordered_map<std::string, KKey> namedChildren;

    OptionList userOptions;
    OptionList visibility;
    OptionList heuristics;
    OptionList renderingOptions;
    std::optional<std::string> handedness;
    std::optional<std::array<double, 16>> modellingMatrixDouble;  // instead of the float one
    // Line styles and textures (materials.cpp); the colour is the item's own.
    std::map<std::string, std::string> lineStyles;
    std::optional<std::string> linePattern;
    std::optional<std::string> pbrMaterial;
    std::map<std::string, std::string> localTextures;
    std::optional<std::array<float, 16>> textureMatrix;
    std::optional<std::string> markerSymbol;
    // Text attributes (text.cpp).
    OptionList textFont;
    std::optional<std::string> textAlignment;
    std::optional<std::array<float, 3>> textPath;
    std::optional<std::string> clipRegion;  // points and options as dumped
    std::optional<double> lineWeight;
    // PMI graphics and texts of a markup segment (pmi.cpp).
    std::optional<pmi::Content> pmi;
    std::vector<std::array<float, 3>> colorMap;  // RGB entries; empty when none is set

    const char* TypeWord() const override { return "segment"; }
    void Dump(const Database& db, std::string& out, int depth) const override;
};

// Attributes of a segment as searches and existence queries name them.
struct AttributeKind {
    const char* word;
    int (*count)(const Segment&);
};
const std::vector<AttributeKind>& AttributeKinds();

// True when a type word of a search or query ("segments", "include") names the type.
bool TypeWordMatches(std::string_view word, std::string_view type);

struct Search {
    std::vector<std::pair<std::string, KKey>> found;
    size_t next = 0;
};

class Database {
public:
    static Database& Get();

    void Reset();
    KKey NewKey() { return m_nextKey++; }

    Segment& Root();
    Item* FindItem(KKey key) const;
    Segment* FindSegment(KKey key) const;
    // The open segment; records an error naming the caller when nothing is open.
    Segment* OpenSegment(const char* caller);
    bool IsOpenOrAbove(KKey key) const;  // the segment or one below it is open

    // Walks a path name from the open segment (or the root); creates missing segments when
    // create is set. Null (with an error) when the path does not resolve.
    Segment* Resolve(std::string_view path, bool create, const char* caller);
    Segment& NewSegment(Segment& owner, std::string name, bool named);
    // Gives the item a key and appends it to the owner's contents (includes, geometry).
    Item& AddItem(Segment& owner, std::unique_ptr<Item> item);
    void Delete(KKey key);

    // The full path of a segment ("/" for the root, empty for no segment). With `limit`, also
    // empty as soon as the path would take `limit` characters or more, so that a search over a
    // deep tree does not build paths its caller has no room for.
    std::string PathName(KKey key, size_t limit = SIZE_MAX) const;

    void Error(std::string text) { m_errors.push_back(std::move(text)); }
    void Record(std::string function, KKey key, std::string text);

    std::vector<KKey> openStack;
    KKey openGeometry = -1;  // the geometry opened for attribute and vertex calls
    // The opened geometry when one is open, else null.
    Item* OpenGeometryItem() const { return openGeometry != -1 ? FindItem(openGeometry) : nullptr; }
    std::vector<Search> searches;
    // Textures defined for the whole database (KC_Define_Texture), by name.
    std::map<std::string, std::string> textures;
    // Names that the running texture search hands out (KC_Begin_..._Texture_Search).
    std::vector<std::string> textureSearch;

    // The stream and options of a dump under way; without a stream the text stays in the
    // caller's string.
    struct DumpSink {
        std::ostream* stream = nullptr;
        testing::DumpOptions options;
    };
    DumpSink dumpSink;
    // Hands a dump's text on to the stream once enough has gathered; items call it between
    // lines, so that only a few kilobytes are held at a time.
    void Spill(std::string& out) const {
        if (dumpSink.stream == nullptr || out.size() < kSpillSize) return;
        dumpSink.stream->write(out.data(), static_cast<std::streamsize>(out.size()));
        out.clear();
    }
    static constexpr size_t kSpillSize = 1 << 16;

    const std::vector<testing::CallRecord>& Calls() const { return m_calls; }
    const std::vector<std::string>& Errors() const { return m_errors; }
    void ClearCalls() { m_calls.clear(); }
    void ClearErrors() { m_errors.clear(); }
    // Drops the errors recorded after the first count (a lookup that may find nothing).
    void KeepErrors(size_t count) {
        if (count < m_errors.size()) m_errors.resize(count);
    }

private:
    // Deletes the item and everything below it; its owner's lists are the caller's.
    void DeleteTree(KKey key);

    std::map<KKey, std::unique_ptr<Item>> m_items;
    KKey m_rootKey = -1;
    KKey m_nextKey = 1;
    std::vector<testing::CallRecord> m_calls;
    std::vector<std::string> m_errors;
};

// Dump lines of a segment's colours, line styles and textures (materials.cpp).
void DumpMaterials(const Segment& s, std::string& out, int depth);

// Dump lines of a segment's text attributes (text.cpp).
void DumpTextAttributes(const Segment& s, std::string& out, int depth);
// What a text key holds of the filter ("modelling matrix"); -1 when the key is no text.
int TextExistence(KKey key, const char* filter);
// Back to the kit's own font list (text.cpp).
void ResetFonts();
// Dump lines of a segment's PMI content (pmi.cpp).
void DumpPmi(const Segment& s, std::string& out, int depth);

// Copies text and a terminating zero into a caller's buffer (nothing for a null buffer).
void CopyOut(const std::string& text, char* buffer);

}  // namespace vorlan
