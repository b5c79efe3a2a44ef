// Segments: the open-segment stack, creation, deletion and key queries.
#include "database.h"
#include "vorlan_segments.h"

#include <string>
#include <vector>

using vorlan::Database;
using vorlan::Segment;

namespace {

// These C-callable functions find segments by path or by key in the single database and open,
// create, delete or describe them. Opening pushes a key on the shared openStack and closing pops
// one, so the two have to stay paired. Functions that return a key answer -1 on failure, while the
// text and length queries go through the helpers that report an unknown key and yield an empty
// string. KC_Parse_String stands apart, as it splits text without touching the database.
const char* Safe(const char* text) { return text ? text : ""; }

}  // namespace

KC_API KKey KC_Open_Segment(const char* segment) {
    Database& db = Database::Get();
    Segment* s = db.Resolve(Safe(segment), true, "KC_Open_Segment");
    // Nothing is pushed on this path, so a caller that gets -1 has no entry to close.
    // KC_Open_Segment_By_Key differs: it pushes -1 even when it fails.
    if (!s) return -1;
    db.openStack.push_back(s->key);
    return s->key;
}

KC_API void KC_Open_Segment_By_Key(KKey key) {
    Database& db = Database::Get();
    if (!db.FindSegment(key)) {
        db.Error("KC_Open_Segment_By_Key: no segment with key " + std::to_string(key));
        // Keep opens and closes paired: the caller's close takes this entry away again.
        db.openStack.push_back(-1);
        return;
    }
    db.openStack.push_back(key);
}

KC_API void KC_Close_Segment(void) {
    Database& db = Database::Get();
    // pop_back on an empty vector is undefined behaviour, so this check has to come first.
    if (db.openStack.empty()) {
        db.Error("KC_Close_Segment: no segment is open");
        return;
    }
    db.openStack.pop_back();
}

KC_API void KC_Show_Open_Segment_Count(int* count) {
    if (count) *count = static_cast<int>(Database::Get().openStack.size());
}

KC_API KKey KC_Create_Segment(const char* segment) {
    Segment* s = Database::Get().Resolve(Safe(segment), true, "KC_Create_Segment");
    return s ? s->key : -1;
}

KC_API KKey KC_Find_Segment(const char* segment) {
    Database& db = Database::Get();
    // Not finding one is an answer, not a misuse.
    Segment* s = db.Quietly([&] { return db.Resolve(Safe(segment), false, "KC_Find_Segment"); });
    return s ? s->key : -1;
}

KC_API void KC_Delete_By_Key(KKey key) {
    Database& db = Database::Get();
    vorlan::Item* item = db.FindItem(key);
    if (!item) {
        db.Error("KC_Delete_By_Key: no item with key " + std::to_string(key));
        return;
    }
    // A negative owner marks the root, which has no segment above it.
    if (item->owner < 0) {
        db.Error("KC_Delete_By_Key: the root segment is not deleted");
        return;
    }
    // openStack holds plain keys, so this check must precede Delete: an entry could otherwise go
    // on naming a deleted segment.
    if (db.IsOpenOrAbove(key)) {
        db.Error("KC_Delete_By_Key: segment " + db.PathName(key) + " is open");
        return;
    }
    db.Delete(key);
}

KC_API void KC_Show_Key_Type(KKey key, char* type, int room) {
    vorlan::Item* item = Database::Get().FindItem(key);
    vorlan::CopyOut(item ? item->TypeWord() : "invalid", type, room);
}

KC_API KKey KC_Show_Original_Key(KKey key) {
    return Database::Get().FindItem(key) ? key : -1;
}

KC_API KKey KC_Show_Owner_Original_Key(KKey key) {
    vorlan::Item* item = Database::Get().FindItem(key);
    // An unknown key gives -1 and the root's owner is negative too, so a negative answer alone
    // doesn't tell them apart.
    return item ? item->owner : -1;
}

namespace {

Segment* ShownSegment(KKey key, const char* caller) {
    Database& db = Database::Get();
    Segment* s = db.FindSegment(key);
    if (!s) db.Error(std::string(caller) + ": no segment with key " + std::to_string(key));
    return s;
}

std::string SegmentName(KKey key, const char* caller) {
    Segment* s = ShownSegment(key, caller);
    // An unnamed segment gives an empty string without an error; an unknown key gives the same
    // string after ShownSegment has reported it.
    return s && s->named ? s->name : std::string();
}

std::string SegmentPath(KKey key, const char* caller) {
    return ShownSegment(key, caller) ? Database::Get().PathName(key) : std::string();
}

}  // namespace

KC_API void KC_Show_Segment(KKey key, char* pathname, int room) {
    vorlan::CopyOut(SegmentPath(key, "KC_Show_Segment"), pathname, room);
}

KC_API void KC_Show_Segment_Length(KKey key, int* length) {
    // The count leaves out the terminating null. With a null length the lookup is skipped, so an
    // unknown key goes unreported.
    if (length) *length = static_cast<int>(SegmentPath(key, "KC_Show_Segment_Length").size());
}

KC_API void KC_Show_Segment_Name(KKey key, char* name, int room) {
    vorlan::CopyOut(SegmentName(key, "KC_Show_Segment_Name"), name, room);
}

KC_API void KC_Show_Segment_Name_Length(KKey key, int* length) {
    if (length) *length = static_cast<int>(SegmentName(key, "KC_Show_Segment_Name_Length").size());
}

KC_API void KC_Optimize_Segment_Tree_By_Key(KKey key, const char* options) {
    Database& db = Database::Get();
    // The error doesn't end the call: it is still recorded, with the key as given.
    if (!db.FindSegment(key))
        db.Error("KC_Optimize_Segment_Tree_By_Key: no segment with key " + std::to_string(key));
    db.Record("KC_Optimize_Segment_Tree_By_Key", key, Safe(options));
}

KC_API void KC_Optimize_Segment_Tree(const char* segment, const char* options) {
    Database& db = Database::Get();
    Segment* s = db.Resolve(Safe(segment), false, "KC_Optimize_Segment_Tree");
    db.Record("KC_Optimize_Segment_Tree", s ? s->key : -1, Safe(options));
}

KC_API bool KC_Parse_String(const char* text, const char* delimiter, int field, char* result, int room) {
    if (result != nullptr && room > 0) result[0] = '\0';
    const std::string_view all = text ? text : "", marks = delimiter ? delimiter : "";
    std::vector<std::string_view> fields;
    size_t start = 0;
    // The index runs one past the last character so that the final field is closed too; testing
    // for the end first keeps all[i] in range. Empty fields are kept: "a//b" split at "/" gives
    // "a", "" and "b", and an empty text gives one empty field.
    for (size_t i = 0; i <= all.size(); ++i)
        if (i == all.size() || marks.find(all[i]) != std::string_view::npos) {
            fields.push_back(all.substr(start, i - start));
            start = i + 1;
        }
    // A negative field counts from the end: with three fields, -1 becomes 2, the last, while -4
    // becomes -1 and is refused with the result already emptied.
    const long long index = field < 0 ? static_cast<long long>(fields.size()) + field : field;
    if (index < 0 || index >= static_cast<long long>(fields.size())) return false;
    const std::string_view chosen = fields[static_cast<size_t>(index)];
    return vorlan::CopyOut(std::string(chosen), result, room);
}
