// Contents searches.
#include "database.h"
#include "vorlan_search.h"

#include <set>

using vorlan::Database;
using vorlan::Segment;

namespace {

// Self takes the segment's attributes and direct items, Tree also goes down into subsegments, and
// TreeAndIncludes follows the targets of includes as well.
enum class Depth { Self, Tree, TreeAndIncludes };

// Preorder walk: a segment's attributes, then its items, each subsegment (and, with includes,
// each include's target) followed by its own contents. The visited set keeps include cycles
// finite.
template <typename Wanted>
void Collect(Database& db, Segment& s, Depth depth, const Wanted& wanted, vorlan::Search& search,
             std::set<KKey>& seen) {
    // Marked before descending, so an include leading back to a segment still being walked ends
    // here. A segment reached by two includes gives its contents once, though each include item is
    // listed itself.
    if (!seen.insert(s.key).second) return;
    // An attribute has no key of its own and is listed under its segment's key, which can
    // therefore occur several times in the results.
    for (const vorlan::AttributeKind& kind : vorlan::AttributeKinds())
        if (kind.count(s) > 0 && wanted(kind.word)) search.found.emplace_back(kind.word, s.key);
    for (KKey key : s.contents) {
        vorlan::Item* item = db.FindItem(key);
        if (!item) continue;
        if (wanted(item->TypeWord())) search.found.emplace_back(item->TypeWord(), key);
        if (depth == Depth::Self) continue;
        if (Segment* child = dynamic_cast<Segment*>(item)) {
            Collect(db, *child, depth, wanted, search, seen);
        } else if (depth == Depth::TreeAndIncludes) {
            if (Segment* target = db.FindSegment(item->IncludeTarget()))
                Collect(db, *target, depth, wanted, search, seen);
        }
    }
}

}  // namespace

// The results are gathered completely here and later handed out one by one, so items added after
// this call do not appear. The search is pushed before anything can fail; a failed begin leaves an
// empty search, and the caller's end call still has its counterpart.
KC_API void KC_Begin_Contents_Search(const char* segment, const char* filter) {
    Database& db = Database::Get();
    db.searches.emplace_back();
    vorlan::Search& search = db.searches.back();

    std::string_view location = vorlan::Trim(segment ? segment : "");
    Depth depth = Depth::Self;
    auto strip = [&](std::string_view tail, Depth d) {
        // The tail must be the whole location or follow a slash. This keeps "..." from matching
        // the end of "....", and a name like "a..." stays a name.
        if (location.size() >= tail.size() && location.substr(location.size() - tail.size()) == tail &&
            (location.size() == tail.size() || location[location.size() - tail.size() - 1] == '/')) {
            location.remove_suffix(tail.size());
            depth = d;
            return true;
        }
        return false;
    };
    if (!strip("....", Depth::TreeAndIncludes)) strip("...", Depth::Tree);
    // What remains is the start segment: "/a/..." leaves "/a/" and becomes "/a", "/..." leaves
    // "/", which must keep its slash, and "..." alone leaves nothing and becomes ".".
    std::string path(location);
    if (path.size() > 1 && path.back() == '/') path.pop_back();
    if (path.empty()) path = ".";

    Segment* start = db.Resolve(path, false, "KC_Begin_Contents_Search");
    if (!start) return;

    // Only the names of the filter's items count; values are ignored. An empty filter yields no
    // words, so nothing is found.
    std::vector<std::string> words;
    for (const vorlan::OptionItem& item : vorlan::ParseOptionText(filter ? filter : ""))
        words.push_back(item.name);
    auto wanted = [&](std::string_view type) {
        for (const std::string& w : words)
            if (vorlan::EqualNoCase(w, "everything") || vorlan::TypeWordMatches(w, type)) return true;
        return false;
    };

    std::set<KKey> seen;
    Collect(db, *start, depth, wanted, search, seen);
}

KC_API bool KC_Find_Contents(char* type, int room, KKey* key) {
    Database& db = Database::Get();
    if (db.searches.empty()) {
        db.Error("KC_Find_Contents: no search has begun");
        return false;
    }
    vorlan::Search& search = db.searches.back();
    // Items deleted since the search began are passed over.
    while (search.next < search.found.size()) {
        const auto& [word, found] = search.found[search.next++];
        if (!db.FindItem(found)) continue;
        vorlan::CopyOut(word, type, room);
        if (key) *key = found;
        return true;
    }
    return false;
}

KC_API void KC_Show_Contents_Count(int* count) {
    Database& db = Database::Get();
    if (db.searches.empty()) {
        db.Error("KC_Show_Contents_Count: no search has begun");
        if (count) *count = 0;
        return;
    }
    // Counts everything gathered at the start, including results already handed out and items
    // deleted since.
    if (count) *count = static_cast<int>(db.searches.back().found.size());
}

// Ends the search begun last. An outer search keeps its own position and goes on from there.
KC_API void KC_End_Contents_Search(void) {
    Database& db = Database::Get();
    if (db.searches.empty()) {
        db.Error("KC_End_Contents_Search: no search has begun");
        return;
    }
    db.searches.pop_back();
}

KC_API void KC_Show_Search_Count(int* count) {
    if (count) *count = static_cast<int>(Database::Get().searches.size());
}

// Searches below the open segment, which is not itself a result. Without an open segment, or with
// a pattern other than "*" and "...", the search stays empty but still has to be ended.
KC_API void KC_Begin_Segment_Search(const char* pattern) {
    Database& db = Database::Get();
    db.searches.emplace_back();
    vorlan::Search& search = db.searches.back();
    const std::string_view wanted = vorlan::Trim(pattern ? pattern : "");
    Segment* open = db.OpenSegment("KC_Begin_Segment_Search");
    if (!open) return;
    if (wanted != "*" && wanted != "...") {
        db.Error("KC_Begin_Segment_Search: unknown pattern");
        return;
    }
    // Preorder below the open segment; with "*" only its children.
    std::vector<KKey> stack(open->contents.rbegin(), open->contents.rend());
    // Contents are pushed in reverse so that the first child is popped first: with A holding A1,
    // followed by B, the order is A, A1, B.
    while (!stack.empty()) {
        const KKey key = stack.back();
        stack.pop_back();
        Segment* s = db.FindSegment(key);
        // Other items were pushed along with the segments and drop out here; this also means that
        // includes are not followed.
        if (!s) continue;
        search.found.emplace_back("segment", key);
        if (wanted == "...") stack.insert(stack.end(), s->contents.rbegin(), s->contents.rend());
    }
}

KC_API bool KC_Find_Next_Segment(char* segment, int room) {
    Database& db = Database::Get();
    if (db.searches.empty()) {
        db.Error("KC_Find_Next_Segment: no search has begun");
        return false;
    }
    vorlan::Search& search = db.searches.back();
    while (search.next < search.found.size()) {
        const KKey found = search.found[search.next++].second;
        if (!db.FindSegment(found) || segment == nullptr || room <= 0) continue;
        const std::string name = db.PathName(found, static_cast<size_t>(room));
        if (name.empty()) continue;  // no room for it
        vorlan::CopyOut(name, segment, room);
        return true;
    }
    return false;
}

// Both kinds of search share one stack, so nested searches must be ended in the reverse order of
// their beginning. An error from here carries the name of KC_End_Contents_Search.
KC_API void KC_End_Segment_Search(void) { KC_End_Contents_Search(); }
