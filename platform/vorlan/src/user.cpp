// User options, user data and existence queries.
#include "database.h"
#include "vorlan_user.h"

#include <algorithm>
#include <cstring>

using vorlan::Database;
using vorlan::OptionList;
using vorlan::Segment;

// Keeps option text and raw bytes attached to scene items, and counts what a segment holds. The
// option calls work on the open segment and the user data calls prefer an opened geometry, so
// their results depend on what was opened before. The two existence calls differ in how they pick
// their target, the open item or a key, but for a segment both pass the filter to Existence, which
// adds up the counts of its queries.
KC_API void KC_Set_User_Options(const char* list) {
    if (Segment* s = Database::Get().OpenSegment("KC_Set_User_Options"))
        s->userOptions.Merge(list ? list : "");
}

KC_API void KC_Show_User_Options(char* list, int room) {
    Segment* s = Database::Get().OpenSegment("KC_Show_User_Options");
    vorlan::CopyOut(s ? s->userOptions.Text() : std::string(), list, room);
}

KC_API void KC_Show_User_Options_Length(int* length) {
    Segment* s = Database::Get().OpenSegment("KC_Show_User_Options_Length");
    // Counts bytes without a terminating null, so the text "abc" gives 3; with no open segment the
    // length is 0.
    if (length) *length = s ? static_cast<int>(s->userOptions.Text().size()) : 0;
}

KC_API bool KC_Show_One_User_Option(const char* which, char* value, int room) {
    Segment* s = Database::Get().OpenSegment("KC_Show_One_User_Option");
    const vorlan::OptionItem* item =
        s ? s->userOptions.Find(vorlan::Unquote(vorlan::Trim(which ? which : ""))) : nullptr;
    if (!value) return item != nullptr;
    return vorlan::CopyOut(item ? item->value : std::string(), value, room) && item != nullptr;
}

KC_API void KC_UnSet_One_User_Option(const char* which) {
    Database& db = Database::Get();
    Segment* s = db.OpenSegment("KC_UnSet_One_User_Option");
    std::string name = vorlan::Unquote(vorlan::Trim(which ? which : ""));
    if (s && !s->userOptions.Remove(name))
        db.Error("KC_UnSet_One_User_Option: no user option \"" + name + "\"");
}

namespace {

// "list = ITEM": whether the list holds the item (with its value when the item gives one).
int ListHolds(const OptionList& list, const vorlan::OptionItem& query) {
    // The item may itself have the form "name = value", so the raw text is parsed again; only the
    // first item parsed is looked up.
    std::vector<vorlan::OptionItem> wanted = vorlan::ParseOptionText(query.rawValue);
    if (wanted.empty()) return 0;
    const vorlan::OptionItem* have = list.Find(wanted.front().name);
    if (!have) return 0;
    // A bare name needs only to be present, while "a = b" also needs the stored value of a to
    // equal b, ignoring case. The bool becomes 1 or 0 for the caller's sum.
    return !wanted.front().hasValue || vorlan::EqualNoCase(have->value, wanted.front().value);
}

// Adds up all queries of the filter: a user option that is present gives 1 and a type word
// matching three items gives 3, so together they answer 4. An unknown "list = item" query reports
// an error and adds nothing, and the remaining queries still run.
int Existence(Database& db, Segment& s, const char* filter) {
    int total = 0;
    for (const vorlan::OptionItem& query : vorlan::ParseOptionText(filter ? filter : "")) {
        const std::string& word = query.name;
        if (query.hasValue) {
            // The whole value is taken as the option's name, so this tests presence only, unlike
            // ListHolds, which can also compare values.
            if (vorlan::EqualNoCase(word, "user options") || vorlan::EqualNoCase(word, "user option"))
                total += s.userOptions.Find(query.value) ? 1 : 0;
            else if (vorlan::EqualNoCase(word, "heuristics"))
                total += ListHolds(s.heuristics, query);
            else if (vorlan::EqualNoCase(word, "visibility"))
                total += ListHolds(s.visibility, query);
            else if (vorlan::EqualNoCase(word, "rendering options"))
                total += ListHolds(s.renderingOptions, query);
            else
                db.Error("KC_Show_Existence: unknown query \"" + word + " = " + query.value + "\"");
            continue;
        }
        bool known = false;
        // The loop does not stop at a match, so a word that fits several kinds adds the count of
        // each.
        for (const vorlan::AttributeKind& kind : vorlan::AttributeKinds()) {
            if (vorlan::TypeWordMatches(word, kind.word)) {
                total += kind.count(s);
                known = true;
            }
        }
        // A word that names an attribute kind must not go on to the contents, even when its count
        // was 0.
        if (known) continue;
        // Anything else counts the items of that type in the segment's contents.
        for (KKey key : s.contents) {
            vorlan::Item* item = db.FindItem(key);
            if (!item) continue;
            const std::string_view type = item->TypeWord();
            // "geometry" counts every drawable item: all but subsegments and includes.
            const bool geometry = vorlan::EqualNoCase(word, "geometry") && type != "segment" && type != "include";
            // One test for both conditions keeps an item from being counted twice for the same
            // query.
            if (geometry || vorlan::TypeWordMatches(word, type)) ++total;
        }
    }
    return total;
}

}  // namespace

KC_API int KC_Show_Existence(const char* filter) {
    Database& db = Database::Get();
    // Checked before the open segment, which is not consulted while a geometry is open. Query
    // words other than the two below add 0 without an error.
    if (const vorlan::Item* geometry = db.OpenGeometryItem()) {
        // An opened geometry has only its matrix and its user data.
        int total = 0;
        for (const vorlan::OptionItem& query : vorlan::ParseOptionText(filter ? filter : "")) {
            if (vorlan::TypeWordMatches(query.name, "modelling matrix")) total += geometry->modellingMatrix ? 1 : 0;
            else if (vorlan::TypeWordMatches(query.name, "user data")) total += geometry->userData.empty() ? 0 : 1;
        }
        return total;
    }
    Segment* s = db.OpenSegment("KC_Show_Existence");
    return s ? Existence(db, *s, filter) : 0;
}

KC_API int KC_Show_Existence_By_Key(KKey key, const char* filter) {
    Database& db = Database::Get();
    // A negative answer means the key is not handled there and the lookup goes on; 0 is a real
    // answer and ends the call.
    if (const int own = vorlan::TextExistence(key, filter); own >= 0) return own;
    Segment* s = db.FindSegment(key);
    if (!s) {
        // Geometry answers for its own colour only.
        vorlan::Item* item = db.FindItem(key);
        // The filter is compared as one word here, not parsed into queries.
        if (item && vorlan::TypeWordMatches(vorlan::Trim(filter ? filter : ""), "color")) return item->color.Count();
        db.Error("KC_Show_Existence_By_Key: no segment with key " + std::to_string(key));
        return 0;
    }
    return Existence(db, *s, filter);
}

KC_API void KC_Set_User_Data(long long index, const void* data, long long count) {
    Database& db = Database::Get();
    // User data belongs to the opened geometry when there is one, else to the open segment.
    vorlan::Item* s = db.OpenGeometryItem();
    if (!s) s = db.OpenSegment("KC_Set_User_Data");
    if (!s) return;
    // Null data is accepted with a count of 0, which stores an empty entry.
    if (count < 0 || (count > 0 && !data)) {
        db.Error("KC_Set_User_Data: bad data or count");
        return;
    }
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    // Creates the entry if needed and replaces all its earlier bytes. An empty entry still counts
    // as user data for KC_Show_Existence.
    s->userData[index].assign(bytes, bytes + count);
}

// Can be called twice: null data asks for the size, then a buffer receives the bytes. For 12
// stored bytes the first call returns -12, and a call with a count of 8 copies 8 and returns 8. A
// result of 0 covers no open item, no entry, an empty entry and a negative count.
KC_API long long KC_Show_One_User_Data(long long index, void* data, long long count) {
    Database& db = Database::Get();
    // User data belongs to the opened geometry when there is one, else to the open segment.
    vorlan::Item* s = db.OpenGeometryItem();
    if (!s) s = db.OpenSegment("KC_Show_One_User_Data");
    if (!s) return 0;
    auto it = s->userData.find(index);
    if (it == s->userData.end()) return 0;
    long long size = static_cast<long long>(it->second.size());
    if (!data) return -size;
    if (count < 0) {
        db.Error("KC_Show_One_User_Data: negative count");
        return 0;
    }
    long long n = std::min(size, count);
    // An empty entry may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (n > 0) std::memcpy(data, it->second.data(), static_cast<size_t>(n));
    return n;
}

KC_API void KC_UnSet_One_User_Data(long long index) {
    Database& db = Database::Get();
    // User data belongs to the opened geometry when there is one, else to the open segment.
    vorlan::Item* s = db.OpenGeometryItem();
    if (!s) s = db.OpenSegment("KC_UnSet_One_User_Data");
    // The erase itself tells whether the index existed, so no separate lookup is needed.
    if (s && s->userData.erase(index) == 0)
        db.Error("KC_UnSet_One_User_Data: no user data at " + std::to_string(index));
}
