/*
 * Keeps all segments and items in one map from key to object, and forms the tree out of keys: each
 * item names its owner, and each segment lists its contents and indexes its named children.
 * Resolve walks a path downwards from the root or the open segment, making missing segments on
 * request, while PathName climbs the owners to build the path again with the quoting that Resolve
 * understands. The open stack holds keys too, so a deleted segment shows up as a failed lookup and
 * not as a dangling pointer. Code that adds or removes items must keep the map, the contents and
 * the name index in step.
 */
#include "database.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <functional>

namespace vorlan {

namespace {

// The quoted flag decides how Resolve reads the text: a plain ".." climbs to the owner, while the
// same two dots in backquotes are an ordinary name. Plain ".", empty texts and "@12" differ from
// their quoted forms in the same way.
struct PathComponent {
    std::string text;
    bool quoted = false;
};

// Splits a path at unquoted slashes; each piece is trimmed, then its backquoted runs are
// resolved ("``" inside a run stands for one backquote).
std::vector<PathComponent> SplitPath(std::string_view path) {
    // The first pass only looks for slashes outside quotes and leaves the backquotes in place, so
    // that the second pass can still tell outer blanks from quoted ones. "a/`b/c` " is cut into
    // "a" and "`b/c` ", which become the texts "a" and "b/c".
    std::vector<std::string_view> raws;
    size_t start = 0;
    bool inQuote = false;
    for (size_t i = 0; i < path.size(); ++i) {
        char c = path[i];
        if (inQuote) {
            if (c == '`') {
                if (i + 1 < path.size() && path[i + 1] == '`') ++i;
                else inQuote = false;
            }
        } else if (c == '`') {
            inQuote = true;
        } else if (c == '/') {
            raws.push_back(path.substr(start, i - start));
            start = i + 1;
        }
    }
    // The last piece is pushed even when it is empty, so "a/" gives "a" and an empty component,
    // which Resolve passes over.
    raws.push_back(path.substr(start));

    std::vector<PathComponent> components;
    for (std::string_view raw : raws) {
        raw = Trim(raw);
        PathComponent component;
        bool quote = false;
        for (size_t i = 0; i < raw.size(); ++i) {
            char c = raw[i];
            if (quote) {
                if (c == '`') {
                    if (i + 1 < raw.size() && raw[i + 1] == '`') {
                        component.text += '`';
                        ++i;
                    } else {
                        quote = false;
                    }
                } else {
                    component.text += c;
                }
            } else if (c == '`') {
                quote = true;
                component.quoted = true;
            } else {
                component.text += c;
            }
        }
        components.push_back(std::move(component));
    }
    return components;
}

// "@123" names the unnamed segment with key 123.
bool ParseKeyName(const PathComponent& component, KKey& key) {
    const std::string& t = component.text;
    if (component.quoted || t.size() < 2 || t[0] != '@') return false;
    KKey value = 0;
    for (size_t i = 1; i < t.size(); ++i) {
        // The bound is tested before the multiplication, so the value stays below about 10^15
        // however many digits follow. On failure the caller's key is left untouched.
        if (t[i] < '0' || t[i] > '9' || value > 100000000000000LL) return false;
        value = value * 10 + (t[i] - '0');
    }
    key = value;
    return true;
}

bool NeedsQuotes(const std::string& name) {
    // These names would be read as something else if written plainly: skipped, taken as "here" or
    // the owner, or parsed as a key. Testing for the empty name first also guards the front() and
    // back() calls below.
    if (name.empty() || name == "." || name == ".." || name[0] == '@') return true;
    if (std::isspace(static_cast<unsigned char>(name.front())) ||
        std::isspace(static_cast<unsigned char>(name.back())))
        return true;
    return std::any_of(name.begin(), name.end(), [](char c) { return c == '/' || c == '`'; });
}

// Doubles the backquotes inside the name, which SplitPath undoes: a/b`c is written as `a/b``c` and
// reads back as the same name.
std::string QuotedComponent(const std::string& name) {
    if (!NeedsQuotes(name)) return name;
    std::string out = "`";
    for (char c : name) {
        if (c == '`') out += '`';
        out += c;
    }
    out += '`';
    return out;
}

int CountList(const OptionList& list) { return list.Count(); }

}  // namespace

// Pairs each attribute's type word with a function that counts it on a segment. Attributes with a
// single value count 0 or 1, lists and maps count their entries.
const std::vector<AttributeKind>& AttributeKinds() {
    static const std::vector<AttributeKind> kinds = {
        {"handedness", [](const Segment& s) { return s.handedness ? 1 : 0; }},
        {"visibility", [](const Segment& s) { return CountList(s.visibility); }},
        {"heuristics", [](const Segment& s) { return CountList(s.heuristics); }},
        {"rendering options", [](const Segment& s) { return CountList(s.renderingOptions); }},
        {"modelling matrix", [](const Segment& s) { return s.modellingMatrix ? 1 : 0; }},
        {"user options", [](const Segment& s) { return CountList(s.userOptions); }},
        {"user data", [](const Segment& s) { return static_cast<int>(s.userData.size()); }},
        {"color", [](const Segment& s) { return CountList(s.color); }},
        {"line style definition", [](const Segment& s) { return static_cast<int>(s.lineStyles.size()); }},
        {"line pattern", [](const Segment& s) { return s.linePattern ? 1 : 0; }},
        {"texture definition", [](const Segment& s) { return static_cast<int>(s.localTextures.size()); }},
        {"texture matrix", [](const Segment& s) { return s.textureMatrix ? 1 : 0; }},
    };
    return kinds;
}

// Compares without regard to case and allows one trailing "s", so "Includes" (8 characters)
// matches "include" (7). The type itself must be given in the singular, and "segment" in lower
// case for the "subsegment" words to match.
bool TypeWordMatches(std::string_view word, std::string_view type) {
    word = Trim(word);
    if (EqualNoCase(word, type)) return true;
    if (word.size() == type.size() + 1 && (word.back() == 's' || word.back() == 'S') &&
        EqualNoCase(word.substr(0, type.size()), type))
        return true;
    // "subsegment(s)" is another word for segments.
    return type == "segment" && (EqualNoCase(word, "subsegment") || EqualNoCase(word, "subsegments"));
}

Database& Database::Get() {
    static Database* db = new Database;  // never destroyed: plug-ins may call in at exit
    return *db;
}

void Database::Reset() {
    m_items.clear();
    // The root is not remade here; -1 makes the next call of Root() build a new one. The key
    // counter starts again at 1, so keys held from before the reset must not be used afterwards.
    m_rootKey = -1;
    m_nextKey = 1;
    openStack.clear();
    openGeometry = -1;
    searches.clear();
    textures.clear();
    textureSearch.clear();
    m_calls.clear();
    m_errors.clear();
}

Segment& Database::Root() {
    if (m_rootKey < 0) {
        auto root = std::make_unique<Segment>();
        root->key = NewKey();
        m_rootKey = root->key;
        m_items.emplace(m_rootKey, std::move(root));
    }
    return *FindSegment(m_rootKey);
}

Item* Database::FindItem(KKey key) const {
    auto it = m_items.find(key);
    return it == m_items.end() ? nullptr : it->second.get();
}

Segment* Database::FindSegment(KKey key) const {
    // The cast turns both an unknown key and the key of an item that is no segment into null, so
    // callers need just one test.
    return dynamic_cast<Segment*>(FindItem(key));
}

Segment* Database::OpenSegment(const char* caller) {
    if (openStack.empty()) {
        Error(std::string(caller) + ": no segment is open");
        return nullptr;
    }
    Segment* s = FindSegment(openStack.back());
    if (!s) Error(std::string(caller) + ": the open segment is not valid");
    return s;
}

// Climbs from every open segment to the root, not just from the last one, because segments opened
// by key may lie in unrelated branches.
bool Database::IsOpenOrAbove(KKey key) const {
    for (KKey open : openStack) {
        for (KKey k = open; k >= 0;) {
            if (k == key) return true;
            Item* item = FindItem(k);
            k = item ? item->owner : -1;
        }
    }
    return false;
}

Segment& Database::NewSegment(Segment& owner, std::string name, bool named) {
    auto segment = std::make_unique<Segment>();
    segment->key = NewKey();
    segment->owner = owner.key;
    segment->name = std::move(name);
    segment->named = named;
    // The reference is taken before the pointer is moved into the map. It stays valid because the
    // object itself does not move, only its ownership.
    Segment& made = *segment;
    owner.contents.push_back(made.key);
    // Unnamed segments stay out of the index and are reached through their "@" key. Resolve asks
    // for a named segment only after its own lookup found none, which keeps the names below one
    // owner distinct.
    if (named) owner.namedChildren.emplace(made.name, made.key);
    m_items.emplace(made.key, std::move(segment));
    return made;
}

Item& Database::AddItem(Segment& owner, std::unique_ptr<Item> item) {
    item->key = NewKey();
    item->owner = owner.key;
    Item& made = *item;
    owner.contents.push_back(made.key);
    m_items.emplace(made.key, std::move(item));
    return made;
}

Segment* Database::Resolve(std::string_view path, bool create, const char* caller) {
    Segment* at = nullptr;
    std::string_view rest = Trim(path);
    if (!rest.empty() && rest.front() == '/') {
        at = &Root();
        rest.remove_prefix(1);
        if (Trim(rest).empty()) return at;
    } else if (!rest.empty() && rest.front() == '?') {
        // Unlike the leading slash, the "?" is not removed, since it is part of the name looked up
        // at the root.
        at = &Root();  // "?Style Library" and the like live at the root
    } else {
        at = openStack.empty() ? &Root() : FindSegment(openStack.back());
        if (!at) {
            Error(std::string(caller) + ": the open segment is gone");
            return nullptr;
        }
    }
    // The empty path has to be handled before the loop, which passes over empty components and
    // would answer the starting segment instead of making a new unnamed one.
    if (Trim(path).empty()) {
        if (!create) {
            Error(std::string(caller) + ": an empty name names no existing segment");
            return nullptr;
        }
        return &NewSegment(*at, std::string(), false);
    }

    for (const PathComponent& component : SplitPath(rest)) {
        if (!component.quoted && (component.text.empty() || component.text == ".")) continue;
        if (!component.quoted && component.text == "..") {
            Segment* owner = FindSegment(at->owner);
            if (!owner) {
                Error(std::string(caller) + ": \"..\" above the root in \"" + std::string(path) + "\"");
                return nullptr;
            }
            at = owner;
            continue;
        }
        Segment* next = nullptr;
        KKey byKey = -1;
        bool isKeyName = ParseKeyName(component, byKey);
        if (isKeyName) {
            Segment* s = FindSegment(byKey);
            // A key name fits only an unnamed segment directly below the one reached so far, so
            // "@12" does not lead to segment 12 in another branch.
            if (s && !s->named && s->owner == at->key) next = s;
        } else if (const auto found = at->namedChildren.find(component.text); found != at->namedChildren.end()) {
            next = FindSegment(found->second);
        }
        if (!next) {
            // A key name never creates a segment, as keys are handed out by the database and not
            // chosen by the caller. Segments made for earlier components of the path stay when a
            // later one fails.
            if (!create || isKeyName) {
                Error(std::string(caller) + ": no segment \"" + std::string(path) + "\"");
                return nullptr;
            }
            next = &NewSegment(*at, component.text, true);
        }
        at = next;
    }
    return at;
}

void Database::Delete(KKey key) {
    Item* item = FindItem(key);
    if (!item) return;
    // The item is unlinked from its owner while it still exists, because its owner key and name
    // are needed for that. DeleteTree then removes the objects without touching the owner's lists.
    if (Segment* owner = FindSegment(item->owner)) {
        auto& c = owner->contents;
        c.erase(std::remove(c.begin(), c.end(), key), c.end());
        const Segment* segment = dynamic_cast<const Segment*>(item);
        if (segment && segment->named) {
            const auto named = owner->namedChildren.find(segment->name);
            // The index entry goes only if it really points at this key.
            if (named != owner->namedChildren.end() && named->second == key) owner->namedChildren.erase(named);
        }
    }
    DeleteTree(key);
}

void Database::DeleteTree(KKey key) {
    // The contents go with their segment: nothing is taken out of a list that goes too.
    std::vector<KKey> pending = {key};
    while (!pending.empty()) {
        const KKey next = pending.back();
        pending.pop_back();
        // The children are queued before the segment is erased, since its contents list disappears
        // with it. The explicit list of pending keys also keeps deep trees from using up the call
        // stack.
        if (Segment* segment = FindSegment(next)) pending.insert(pending.end(), segment->contents.begin(), segment->contents.end());
        if (next == m_rootKey) m_rootKey = -1;
        if (next == openGeometry) openGeometry = -1;
        m_items.erase(next);
    }
}

// Collects the components from the segment upwards and joins them in reverse. An empty result
// means an unknown key or a path that is too long, since the root itself answers "/".
std::string Database::PathName(KKey key, size_t limit) const {
    std::vector<std::string> parts;
    size_t length = 0;
    for (KKey k = key; k >= 0;) {
        Segment* s = FindSegment(k);
        if (!s) return std::string();
        if (s->owner < 0) break;  // the root
        parts.push_back(s->named ? QuotedComponent(s->name) : "@" + std::to_string(s->key));
        length += parts.back().size() + 1;
        // The limit counts like a buffer room that includes the terminating zero: "/a/b" has
        // length 4, so it passes with a limit of 5 and comes out empty with 4. Stopping here
        // avoids climbing the rest of a long path.
        if (length >= limit) return std::string();
        k = s->owner;
    }
    if (parts.empty()) return "/";
    std::string path;
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) path += "/" + *it;
    return path;
}

void Database::Record(std::string function, KKey key, std::string text) {
    // The path is worked out at the time of the call, so the log entry still reads the same after
    // the segment is deleted.
    std::string segment = PathName(key);
    if (segment.empty()) segment = "(unknown key " + std::to_string(key) + ")";
    m_calls.push_back({std::move(function), std::move(segment), std::move(text)});
}

void CopyOut(const std::string& text, char* buffer) {
    if (!buffer) return;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
}

}  // namespace vorlan
