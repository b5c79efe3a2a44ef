// Includes and conditional includes: items of the including segment that lead to another
// segment. The dump names the target by its path, so a deleted target shows as missing.
#include "database.h"
#include "vorlan_includes.h"

#include <memory>
#include <string>

namespace vorlan {
namespace {

// Adds items that point from the open segment to another segment, and tells where such an item
// leads. The item holds the target's key, not a pointer, and the dump and the show calls look it
// up anew, so a target deleted later is noticed. Both insert calls go through AddInclude.
struct Include : Item {
    KKey target = -1;
    bool conditional = false;
    std::string condition;

    const char* TypeWord() const override { return "include"; }
    KKey IncludeTarget() const override { return target; }
    void Dump(const Database& db, std::string& out, int depth) const override {
        out.append(static_cast<size_t>(depth) * 2, ' ');
        out += conditional ? "conditional include " : "include ";
        out += db.FindSegment(target) ? "\"" + db.PathName(target) + "\"" : std::string("(missing)");
        if (conditional) out += " if \"" + condition + "\"";
        out += '\n';
    }
};

KKey AddInclude(KKey segment, const char* condition, const char* caller) {
    Database& db = Database::Get();
    // The target must exist when the include is made, and it is checked before the open segment.
    if (!db.FindSegment(segment)) {
        db.Error(std::string(caller) + ": no segment with key " + std::to_string(segment));
        return -1;
    }
    Segment* open = db.OpenSegment(caller);
    if (!open) return -1;
    auto include = std::make_unique<Include>();
    include->target = segment;
    // A null condition means a plain include, while an empty text is still a conditional one.
    include->conditional = condition != nullptr;
    include->condition = condition ? condition : "";
    return db.AddItem(*open, std::move(include)).key;
}

}  // namespace
}  // namespace vorlan

KC_API KKey KC_Include_Segment_By_Key(KKey segment) {
    return vorlan::AddInclude(segment, nullptr, "KC_Include_Segment_By_Key");
}

KC_API KKey KC_Conditional_Include_By_Key(KKey segment, const char* condition) {
    // Null becomes an empty text, so that the include stays conditional.
    return vorlan::AddInclude(segment, condition ? condition : "", "KC_Conditional_Include_By_Key");
}

KC_API void KC_Show_Include_Segment(KKey include, char* pathname, int room) {
    vorlan::Database& db = vorlan::Database::Get();
    vorlan::Item* item = db.FindItem(include);
    KKey target = item ? item->IncludeTarget() : -1;
    if (!item || target < 0) db.Error("KC_Show_Include_Segment: no include with key " + std::to_string(include));
    vorlan::CopyOut(target >= 0 && db.FindSegment(target) ? db.PathName(target) : std::string(), pathname, room);
}

KC_API void KC_Show_Include_Segment_Length(KKey include, int* length) {
    vorlan::Database& db = vorlan::Database::Get();
    vorlan::Item* item = db.FindItem(include);
    KKey target = item ? item->IncludeTarget() : -1;
    if (!item || target < 0) db.Error("KC_Show_Include_Segment_Length: no include with key " + std::to_string(include));
    // The terminator is not counted, so a buffer for KC_Show_Include_Segment needs one more
    // character.
    if (length) *length = target >= 0 && db.FindSegment(target) ? static_cast<int>(db.PathName(target).size()) : 0;
}
