// Text geometry, text attributes, text measuring and the kit's font list.
#include "database.h"
#include "geometry_items.h"
#include "vorlan_text.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace vorlan {
namespace {

// Bytes per code unit of an encoding; 0 for an unknown one.
int UnitWidth(std::string_view encoding) {
    if (encoding == "iso latin one" || encoding == "utf8") return 1;
    if (encoding == "utf16" || encoding == "unicode") return 2;
    // wchar_t is two bytes on Windows and usually four elsewhere, so the same name can mean either
    // width.
    if (encoding == "wcs") return static_cast<int>(sizeof(wchar_t));
    if (encoding == "utf32") return 4;
    return 0;
}

// Reads up to the first zero unit, which isn't kept. The text must end with a zero of the full
// width, as two zero bytes for a width of 2; a null pointer gives no units.
std::vector<std::uint32_t> ReadUnits(const void* text, int width) {
    std::vector<std::uint32_t> units;
    if (!text) return units;
    for (std::size_t i = 0;; ++i) {
        std::uint32_t unit = 0;
        // Read as unsigned so that bytes above 0x7F aren't sign-extended: 0xE9 stays 233.
        if (width == 1) unit = static_cast<const unsigned char*>(text)[i];
        else if (width == 2) unit = static_cast<const std::uint16_t*>(text)[i];
        else unit = static_cast<const std::uint32_t*>(text)[i];
        if (unit == 0) break;
        units.push_back(unit);
    }
    return units;
}

void WriteUnits(const std::vector<std::uint32_t>& units, int width, void* out) {
    // One step beyond the last unit writes the terminating zero, so the buffer must hold
    // units.size() + 1 units of this width. Narrowing loses nothing as long as the width is the
    // one the units were read with.
    for (std::size_t i = 0; i <= units.size(); ++i) {
        const std::uint32_t unit = i < units.size() ? units[i] : 0;
        if (width == 1) static_cast<unsigned char*>(out)[i] = static_cast<unsigned char>(unit);
        else if (width == 2) static_cast<std::uint16_t*>(out)[i] = static_cast<std::uint16_t>(unit);
        else static_cast<std::uint32_t*>(out)[i] = unit;
    }
}

// Code points of the units; UTF-8 and UTF-16 are decoded, a broken sequence counts per unit.
std::vector<std::uint32_t> CodePoints(const std::vector<std::uint32_t>& units, std::string_view encoding) {
    std::vector<std::uint32_t> out;
    if (encoding == "utf8") {
        for (std::size_t i = 0; i < units.size();) {
            const std::uint32_t c = units[i];
            // The lead byte tells how many bytes follow: 0xE2 is at least 0xE0 but below 0xF0, so
            // two.
            const int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
            // A sequence cut off by the end of the text can't be decoded without reading past the
            // units, so its lead byte stands for itself and reading goes on at the next one.
            if (more > 0 && i + static_cast<std::size_t>(more) >= units.size()) {
                out.push_back(c);
                ++i;
                continue;
            }
            // The mask strips the length bits from the lead byte and each following byte adds six
            // bits. For E2 82 AC the mask is 0x0F: 2, then 0x82, then 0x20AC, the euro sign.
            std::uint32_t cp = more == 0 ? c : (c & (0x3Fu >> more));
            for (int k = 1; k <= more; ++k) cp = (cp << 6) | (units[i + static_cast<std::size_t>(k)] & 0x3F);
            out.push_back(cp);
            i += static_cast<std::size_t>(more) + 1;
        }
    } else if (encoding == "utf16" || encoding == "unicode" || (encoding == "wcs" && sizeof(wchar_t) == 2)) {
        for (std::size_t i = 0; i < units.size(); ++i) {
            const std::uint32_t c = units[i];
            // A high surrogate counts only together with a low one right after it; a lone one
            // passes through as it is. D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            if (c >= 0xD800 && c < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000) {
                out.push_back(0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00));
                ++i;
            } else {
                out.push_back(c);
            }
        }
    } else {
        // In the remaining encodings one unit is one code point.
        out = units;
    }
    return out;
}

// The units are kept as they were read, so that KC_Show_Text_With_Encoding can give them back
// unchanged; they are decoded only for the dump. The encoding is one that UnitWidth knows, because
// insertion refuses others, and writing the units back relies on that.
struct Text : Item {
    double at[3] = {0, 0, 0};
    std::string encoding;
    std::vector<std::uint32_t> units;

    const char* TypeWord() const override { return "text"; }
    void Dump(const Database&, std::string& out, int depth) const override {
        std::string text = "text " + Number(at[0]) + " " + Number(at[1]) + " " + Number(at[2]) + " " + encoding + " \"";
        for (std::uint32_t cp : CodePoints(units, encoding)) {
            if (cp >= 0x20 && cp < 0x7F && cp != '"' && cp != '\\') {
                text += static_cast<char>(cp);
            } else {
                // The longest escape, with eight hex digits, takes 12 characters and a null, so 16
                // is enough.
                char hex[16];
                std::snprintf(hex, sizeof hex, "\\u{%x}", static_cast<unsigned>(cp));
                text += hex;
            }
        }
        text += "\"";
        if (modellingMatrix) text += " matrix " + Numbers(modellingMatrix->data(), 16);
        Line(out, depth, text);
    }
    // Only the insertion point counts: neither the size of the letters nor the modelling matrix
    // enters the box.
    void ExtendBox(BoundingBox& box) const override { box.Add(at[0], at[1], at[2]); }
};

// Null both for an unknown key and for an item of another kind; the error carries the name of the
// calling function.
Text* FindText(KKey key, const char* caller) {
    Database& db = Database::Get();
    Text* text = dynamic_cast<Text*>(db.FindItem(key));
    if (!text) db.Error(std::string(caller) + ": no text with key " + std::to_string(key));
    return text;
}

// Copies into a buffer of `room` bytes; false (an empty text when there is room for it) when
// it does not fit.
bool CopyRoom(const std::string& text, char* out, int room) {
    if (!out || room <= 0) return false;
    // The terminating null needs a byte too: "Arial" takes a room of 6.
    if (text.size() + 1 > static_cast<std::size_t>(room)) {
        out[0] = '\0';
        return false;
    }
    std::memcpy(out, text.c_str(), text.size() + 1);
    return true;
}

struct Font {
    std::string name;    // full name, "Arial-Bold"
    std::string family;  // "Arial"
};

std::vector<Font> DefaultFonts() {
    return {{"Arial", "Arial"},
            {"Arial-Bold", "Arial"},
            {"Times New Roman", "Times New Roman"},
            {"Courier New", "Courier New"},
            {"Courier New-Italic", "Courier New"},
            {"Symbol", "Symbol"}};
}

// The font list and the state of the one search over it, shared by all callers. g_nextFont is the
// index of the font that KC_Find_Font tries next.
std::vector<Font> g_fonts = DefaultFonts();
bool g_fontSearch = false;
std::size_t g_nextFont = 0;

// A point in sru.
constexpr double kPointsToSru = 0.0025;

bool ValidPath(Database& db, int count, const KKey* keys, const char* caller) {
    // An empty path is valid, even with null keys. The keys may name any item, not just segments;
    // the net queries skip those that aren't segments.
    if (count < 0 || (count > 0 && !keys)) {
        db.Error(std::string(caller) + ": bad key path");
        return false;
    }
    for (int i = 0; i < count; ++i)
        if (!db.FindItem(keys[i])) {
            db.Error(std::string(caller) + ": no item with key " + std::to_string(keys[i]));
            return false;
        }
    return true;
}

// The item of the list for a name or a prefix of it that only one item shares.
const OptionItem* FindByPrefix(const OptionList& list, std::string_view which) {
    // An exact name wins at once, even when longer names begin with it.
    if (const OptionItem* exact = list.Find(which)) return exact;
    const OptionItem* found = nullptr;
    for (const OptionItem& item : list.Items()) {
        if (item.name.size() > which.size() && EqualNoCase(std::string_view(item.name).substr(0, which.size()), which)) {
            // A second match makes the prefix ambiguous, and the answer is then none rather than
            // the first.
            if (found) return nullptr;
            found = &item;
        }
    }
    return found;
}

// The net font of the path: the outermost setting first, inner ones replacing.
OptionList NetFont(const Database& db, int count, const KKey* keys) {
    OptionList net;
    // Key paths run innermost first, so the walk goes backwards: with {leaf, root} the root's font
    // is merged first and the leaf's over it.
    for (int i = count - 1; i >= 0; --i)
        if (const Segment* s = db.FindSegment(keys[i]); s && !s->textFont.Empty()) net.Merge(s->textFont.Text());
    return net;
}

// The path from the segment up through its owners, innermost first.
std::vector<KKey> OwnerPath(const Database& db, KKey key) {
    std::vector<KKey> path;
    // Starts with the item itself and ends when an owner key finds no item. The result has the
    // order that NetFont expects.
    for (const Item* item = db.FindItem(key); item; item = db.FindItem(item->owner)) path.push_back(item->key);
    return path;
}

// "0.1 oru" into its number and unit; false when it has neither.
bool ParseSize(const std::string& text, double& number, std::string& unit) {
    const char* begin = text.c_str();
    char* end = nullptr;
    number = std::strtod(begin, &end);
    // strtod leaves end at begin when it reads no number. For "0.1 oru" it stops after 0.1 and the
    // rest is trimmed to "oru"; a bare "12" succeeds with an empty unit.
    if (end == begin) return false;
    unit = std::string(Trim(end));
    return true;
}

// Whether a string is a known encoding, with its converted code points.
bool DecodeArgument(const char* encoding, const void* text, std::vector<std::uint32_t>& codePoints) {
    const std::string_view name = Trim(encoding ? encoding : "");
    const int width = UnitWidth(name);
    if (width == 0 || !text) return false;
    // ReadUnits and CodePoints must get the same encoding, since the width decides how the bytes
    // are grouped before they are decoded.
    codePoints = CodePoints(ReadUnits(text, width), name);
    return true;
}

}  // namespace

int TextExistence(KKey key, const char* filter) {
    const Text* text = dynamic_cast<const Text*>(Database::Get().FindItem(key));
    // -1 says that the key names no text, which a caller can tell from 0, a text with none of the
    // things asked for.
    if (!text) return -1;
    int total = 0;
    for (const OptionItem& item : ParseOptionText(filter ? filter : ""))
        if (EqualNoCase(item.name, "modelling matrix") && text->modellingMatrix) ++total;
    return total;
}

void ResetFonts() {
    g_fonts = DefaultFonts();
    // A search still running is ended as well, so the next one has to begin anew.
    g_fontSearch = false;
    g_nextFont = 0;
}

void DumpTextAttributes(const Segment& s, std::string& out, int depth) {
    for (const OptionItem& item : s.textFont.Items())
        Line(out, depth, "text font \"" + item.name + "\"" + (item.hasValue ? " = \"" + item.value + "\"" : ""));
    if (s.textAlignment) Line(out, depth, "text alignment \"" + *s.textAlignment + "\"");
    if (s.textPath) Line(out, depth, "text path " + Numbers(s.textPath->data(), 3));
}

namespace testing {
void SetFonts(const std::vector<std::pair<std::string, std::string>>& fonts) {
    // g_nextFont is left alone, so a running search goes on at the same index in the new list;
    // KC_Find_Font checks it against the new size.
    g_fonts.clear();
    for (const auto& [name, family] : fonts) g_fonts.push_back({name, family});
}
}  // namespace testing

}  // namespace vorlan

using namespace vorlan;

KC_API KKey KC_Insert_Text(double x, double y, double z, const char* text) {
    // One byte per character. Errors are reported under the name of the function called here.
    return KC_Insert_Text_With_Encoding(x, y, z, "iso latin one", text);
}

KC_API KKey KC_Insert_Text_With_Encoding(double x, double y, double z, const char* encoding, const void* text) {
    Database& db = Database::Get();
    Segment* s = db.OpenSegment("KC_Insert_Text_With_Encoding");
    if (!s) return -1;
    // The trimmed name is what gets stored, so a later UnitWidth on it gives the same width as
    // now.
    const std::string name(Trim(encoding ? encoding : ""));
    const int width = UnitWidth(name);
    // A null text is refused, but an empty one is accepted and makes an item without units.
    if (width == 0 || !text) {
        db.Error("KC_Insert_Text_With_Encoding: unknown encoding \"" + name + "\" or no text");
        return -1;
    }
    auto item = std::make_unique<Text>();
    item->at[0] = x;
    item->at[1] = y;
    item->at[2] = z;
    item->encoding = name;
    item->units = ReadUnits(text, width);
    return db.AddItem(*s, std::move(item)).key;
}

KC_API void KC_Show_Text(KKey key, float* x, float* y, float* z, char* text, int room) {
    const Text* t = FindText(key, "KC_Show_Text");
    // An unknown key sets the position to zero. Positions are stored as double and rounded to
    // float only here.
    if (x) *x = t ? static_cast<float>(t->at[0]) : 0.0f;
    if (y) *y = t ? static_cast<float>(t->at[1]) : 0.0f;
    if (z) *z = t ? static_cast<float>(t->at[2]) : 0.0f;
    if (!text) return;
    std::string narrow;
    if (t)
        for (std::uint32_t unit : t->units) narrow += static_cast<char>(unit);
    CopyRoom(narrow, text, room);
}

KC_API void KC_Show_Text_Length(KKey key, int* length) {
    const Text* t = FindText(key, "KC_Show_Text_Length");
    // Counts units, not characters, and leaves out the terminator: a euro sign in utf8 counts as
    // 3.
    if (length) *length = t ? static_cast<int>(t->units.size()) : 0;
}

KC_API void KC_Show_Text_Encoding(KKey key, char* encoding, int room) {
    const Text* t = FindText(key, "KC_Show_Text_Encoding");
    CopyRoom(t ? t->encoding : std::string(), encoding, room);
}

KC_API bool KC_Show_Text_With_Encoding(KKey key, float* x, float* y, float* z, char* encoding, int encodingRoom,
                                       void* text, int room) {
    const Text* t = FindText(key, "KC_Show_Text_With_Encoding");
    // Fills the position only, as the text pointer is null. It runs before the test of t so that
    // an unknown key still zeroes the coordinates.
    KC_Show_Text(key, x, y, z, nullptr, 0);
    if (!t) return false;
    // A null encoding is skipped, whereas a null text below makes the call fail.
    if (encoding && !CopyRoom(t->encoding, encoding, encodingRoom)) return false;
    // room counts units here, not bytes: three utf16 units need a room of 4, which is 8 bytes. A
    // negative room is refused before the cast, which would turn it into a huge number.
    if (!text || room < 0 || t->units.size() + 1 > static_cast<std::size_t>(room)) return false;
    WriteUnits(t->units, UnitWidth(t->encoding), text);
    return true;
}

KC_API void KC_Set_Text_Font(const char* list) {
    // Merged into the options the segment already has, so settings not named in the list aren't
    // cleared by an assignment here.
    if (Segment* s = Database::Get().OpenSegment("KC_Set_Text_Font")) s->textFont.Merge(list ? list : "");
}

KC_API void KC_Show_Text_Font(char* list, int room) {
    Segment* s = Database::Get().OpenSegment("KC_Show_Text_Font");
    // Shows the open segment's own options; those of its owners come in only through the net
    // queries.
    CopyRoom(s ? s->textFont.Text() : std::string(), list, room);
}

KC_API void KC_Set_Text_Alignment(const char* alignment) {
    // A null or blank alignment still counts as set, so in KC_PShow_Net_Text_Alignment it hides
    // the alignments further out.
    if (Segment* s = Database::Get().OpenSegment("KC_Set_Text_Alignment"))
        s->textAlignment = std::string(Trim(alignment ? alignment : ""));
}

KC_API void KC_Set_Text_Path(double x, double y, double z) {
    if (Segment* s = Database::Get().OpenSegment("KC_Set_Text_Path"))
        s->textPath = std::array<float, 3>{static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
}

KC_API void KC_PShow_Net_Text_Font(int count, const KKey* keys, char* list, int room) {
    Database& db = Database::Get();
    std::string text;
    if (ValidPath(db, count, keys, "KC_PShow_Net_Text_Font")) text = NetFont(db, count, keys).Text();
    CopyRoom(text, list, room);
}

KC_API bool KC_PShow_One_Net_Text_Font(int count, const KKey* keys, const char* which, char* value, int room) {
    Database& db = Database::Get();
    // Emptied first, so that the early return and a failed search leave an empty string.
    if (value && room > 0) value[0] = '\0';
    if (!ValidPath(db, count, keys, "KC_PShow_One_Net_Text_Font")) return false;
    const OptionList net = NetFont(db, count, keys);
    const OptionItem* item = FindByPrefix(net, Trim(which ? which : ""));
    return item && CopyRoom(item->value, value, room);
}

KC_API void KC_PShow_Net_Text_Alignment(int count, const KKey* keys, char* alignment, int room) {
    Database& db = Database::Get();
    // The answer when no segment on the path sets an alignment, and also after a bad path has been
    // reported.
    std::string answer = "<v[";
    if (ValidPath(db, count, keys, "KC_PShow_Net_Text_Alignment"))
        for (int i = 0; i < count; ++i)
            if (const Segment* s = db.FindSegment(keys[i]); s && s->textAlignment) {
                answer = *s->textAlignment;
                break;
            }
    CopyRoom(answer, alignment, room);
}

KC_API void KC_PShow_Net_Text_Path(int count, const KKey* keys, float* x, float* y, float* z) {
    Database& db = Database::Get();
    // Text runs along the x axis unless a segment says otherwise. A bad path gives this direction
    // too, after its error.
    std::array<float, 3> path = {1, 0, 0};
    if (ValidPath(db, count, keys, "KC_PShow_Net_Text_Path"))
        for (int i = 0; i < count; ++i)
            if (const Segment* s = db.FindSegment(keys[i]); s && s->textPath) {
                path = *s->textPath;
                break;
            }
    if (x) *x = path[0];
    if (y) *y = path[1];
    if (z) *z = path[2];
}

KC_API bool KC_Compute_Text_Extent_With_Enc(const char* segment, const char* encoding, const void* text,
                                            float* width, float* height) {
    Database& db = Database::Get();
    // Zeroed before anything can fail, so that a false return never leaves old values behind.
    if (width) *width = 0.0f;
    if (height) *height = 0.0f;
    std::vector<std::uint32_t> codePoints;
    if (!DecodeArgument(encoding, text, codePoints)) {
        db.Error("KC_Compute_Text_Extent_With_Enc: unknown encoding or no text");
        return false;
    }
    const Segment* s = db.Resolve(segment ? segment : ".", false, "KC_Compute_Text_Extent_With_Enc");
    if (!s) return false;
    // The font depends on where the segment sits, so the options of its owners are gathered up to
    // the root.
    const std::vector<KKey> path = OwnerPath(db, s->key);
    const OptionList font = NetFont(db, static_cast<int>(path.size()), path.data());
    // Used when no segment on the path gives a size.
    double size = 0.03;
    std::string unit = "sru";
    if (const OptionItem* item = FindByPrefix(font, "size"); item && item->hasValue) ParseSize(item->value, size, unit);
    double scale = 1.0;
    if (const OptionItem* item = FindByPrefix(font, "width scale"); item && item->hasValue) {
        const double read = std::atof(item->value.c_str());
        // atof gives 0 for text it can't read, so just a positive number replaces the neutral
        // scale.
        if (read > 0.0) scale = read;
    }
    // em is the letter height in sru. 12 points give 12 * 0.0025 = 0.03; 16 pixels count as 16 *
    // 0.75 = 12 points and give the same.
    double em = size;
    if (EqualNoCase(unit, "points")) em = size * kPointsToSru;
    else if (EqualNoCase(unit, "pixels")) em = size * 0.75 * kPointsToSru;
    std::size_t lines = 1, longest = 0, current = 0;
    for (std::uint32_t cp : codePoints) {
        if (cp == '\n') {
            ++lines;
            current = 0;
        } else if (++current > longest) {
            longest = current;
        }
    }
    // An estimate without font metrics: every code point is taken as 0.6 em wide. Three in the
    // longest of two lines at em 0.03 and scale 1 give a width of 0.054 and a height of 0.06.
    if (width) *width = static_cast<float>(static_cast<double>(longest) * 0.6 * em * scale);
    if (height) *height = static_cast<float>(static_cast<double>(lines) * em);
    return true;
}

KC_API void KC_Begin_Font_Search(const char* segment, const char* filter) {
    Database& db = Database::Get();
    // None of the errors here ends the call: the search starts, or starts over, at the first font
    // in any case.
    if (g_fontSearch) db.Error("KC_Begin_Font_Search: a font search is running already");
    db.Resolve(segment ? segment : ".", false, "KC_Begin_Font_Search");
    if (!filter || !EqualNoCase(Trim(filter), "specific")) db.Error("KC_Begin_Font_Search: unknown filter");
    g_fontSearch = true;
    g_nextFont = 0;
}

KC_API void KC_Show_Font_Count(int* count) {
    if (!g_fontSearch) Database::Get().Error("KC_Show_Font_Count: no font search");
    if (count) *count = g_fontSearch ? static_cast<int>(g_fonts.size()) : 0;
}

KC_API bool KC_Find_Font(char* name, int room) {
    if (!g_fontSearch) {
        Database::Get().Error("KC_Find_Font: no font search");
        return false;
    }
    while (g_nextFont < g_fonts.size())
        if (CopyRoom(g_fonts[g_nextFont++].name, name, room)) return true;
    return false;
}

KC_API void KC_End_Font_Search(void) {
    if (!g_fontSearch) Database::Get().Error("KC_End_Font_Search: no font search");
    g_fontSearch = false;
}

KC_API bool KC_Show_Font_Info(const char* segment, const char* font, const char* item, char* data, int room) {
    Database& db = Database::Get();
    if (data && room > 0) data[0] = '\0';
    // The segment only has to resolve; the answer itself comes from the font list.
    if (!db.Resolve(segment ? segment : ".", false, "KC_Show_Font_Info")) return false;
    const std::string_view name = Trim(font ? font : "");
    const Font* found = nullptr;
    // A font is named by its full name or by the part before its style ("Arial" for "Arial-Bold").
    for (const Font& f : g_fonts)
        if (!found && (EqualNoCase(f.name, name) || EqualNoCase(std::string_view(f.name).substr(0, f.name.find('-')), name)))
            found = &f;
    const std::string_view what = Trim(item ? item : "");
    // Answered before the test for a found font, since the factor is the same for all: an unknown
    // font name still gets "0.0025".
    if (EqualNoCase(what, "points to sru")) {
        char number[32];
        std::snprintf(number, sizeof number, "%g", kPointsToSru);
        return CopyRoom(number, data, room);
    }
    if (!found) return false;
    if (EqualNoCase(what, "family name")) return CopyRoom(found->family, data, room);
    return false;
}
