// Net attribute queries along a path of keys.
#include "database.h"
#include "vorlan_path.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

using vorlan::Database;
using vorlan::Segment;

namespace {

// These are the types for which a "geometry" setting stands in when the type has no setting of its
// own.
bool IsGeometryType(std::string_view type) {
    for (const char* word : {"faces", "lines", "edges", "markers", "polylines", "polygons", "vertices",
                             "text", "images", "shells", "cutting planes"})
        if (vorlan::EqualNoCase(type, word)) return true;
    return false;
}

// The setting of the segment's own visibility list for the type, or null.
const std::string* OwnVisibility(const Segment& s, std::string_view type) {
    // The most specific setting wins: the type itself, then "geometry" for geometry types, then
    // "everything", and last a bare "off" or "on". The first three count only with a value, so a
    // bare "faces" falls through to the next step.
    if (const vorlan::OptionItem* item = s.visibility.Find(type); item && item->hasValue) return &item->value;
    if (IsGeometryType(type))
        if (const vorlan::OptionItem* item = s.visibility.Find("geometry"); item && item->hasValue)
            return &item->value;
    if (const vorlan::OptionItem* item = s.visibility.Find("everything"); item && item->hasValue)
        return &item->value;
    // Static, because the caller receives a pointer that has to outlive this call. With both bare
    // words in the list, "off" is found first and wins.
    static const std::string on = "on", off = "off";
    if (s.visibility.Find("off")) return &off;
    if (s.visibility.Find("on")) return &on;
    return nullptr;
}

// Accepts an empty path, even with null keys, and stops at the first unknown key. Keys of items
// that are not segments pass, so callers still have to test what FindSegment returns.
bool CheckPath(Database& db, int count, const KKey* keys, const char* caller) {
    if (count < 0 || (count > 0 && !keys)) {
        db.Error(std::string(caller) + ": bad key path");
        return false;
    }
    for (int i = 0; i < count; ++i) {
        if (!db.FindItem(keys[i])) {
            db.Error(std::string(caller) + ": no item with key " + std::to_string(keys[i]));
            return false;
        }
    }
    return true;
}

}  // namespace

KC_API void KC_PShow_One_Net_Visibility(int count, const KKey* keys, const char* type, char* result, int room) {
    Database& db = Database::Get();
    std::string answer = "on";
    if (CheckPath(db, count, keys, "KC_PShow_One_Net_Visibility")) {
        const std::string_view wanted = vorlan::Trim(type ? type : "");
        for (int i = 0; i < count; ++i) {
            const Segment* s = db.FindSegment(keys[i]);
            if (!s) continue;  // an include
            if (const std::string* own = OwnVisibility(*s, wanted)) {
                answer = vorlan::EqualNoCase(*own, "off") ? "off" : "on";
                break;
            }
        }
    }
    vorlan::CopyOut(answer, result, room);
}

namespace {
// The colour map of the innermost segment on the path that sets one; null when none does.
const std::vector<std::array<float, 3>>* NetColorMap(Database& db, int count, const KKey* keys, const char* caller) {
    if (!CheckPath(db, count, keys, caller)) return nullptr;
    // Maps are not merged: an inner map of 2 entries hides an outer one of 8 completely. The
    // pointer refers to the segment's own map.
    for (int i = 0; i < count; ++i)
        if (const Segment* s = db.FindSegment(keys[i]); s && !s->colorMap.empty()) return &s->colorMap;
    return nullptr;
}
}  // namespace

// The count is 0 both for a bad path, which also records an error, and for a path without a map.
KC_API void KC_PShow_Net_Color_Map_Count(int count, const KKey* keys, int* entries) {
    Database& db = Database::Get();
    const auto* map = NetColorMap(db, count, keys, "KC_PShow_Net_Color_Map_Count");
    if (entries) *entries = map ? static_cast<int>(map->size()) : 0;
}

KC_API void KC_PShow_Net_Color_Map_By_Value(int count, const KKey* keys, char* space, int spaceRoom, int* entries,
                                            float* values, int entryRoom) {
    Database& db = Database::Get();
    const auto* map = NetColorMap(db, count, keys, "KC_PShow_Net_Color_Map_By_Value");
    vorlan::CopyOut("RGB", space, spaceRoom);
    if (entries) *entries = map ? static_cast<int>(map->size()) : 0;
    if (map && values && entryRoom >= 0 && map->size() <= static_cast<size_t>(entryRoom))
        for (size_t i = 0; i < map->size(); ++i) std::copy_n((*map)[i].data(), 3, values + 3 * i);
}

KC_API int KC_PShow_Net_Color(int count, const KKey* keys, char* result, int room) {
    Database& db = Database::Get();
    vorlan::OptionList net;
    if (CheckPath(db, count, keys, "KC_PShow_Net_Color"))
        for (int i = count - 1; i >= 0; --i)  // outermost first, so that inner settings win
            if (const Segment* s = db.FindSegment(keys[i]); s && !s->color.Empty()) net.Merge(s->color.Text());
    const std::string text = net.Text();
    const int length = static_cast<int>(text.size());
    vorlan::CopyOut(text, result, room);
    return length;
}
