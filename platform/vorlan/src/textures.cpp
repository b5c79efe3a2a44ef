// Queries on images, textures and explicit colours: what the export reads back of the colours,
// textures and images that the import set.
#include "database.h"
#include "images.h"
#include "vorlan_materials.h"
#include "vorlan_path.h"

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

using vorlan::Database;
using vorlan::Image;
using vorlan::Item;
using vorlan::OptionItem;
using vorlan::Segment;

namespace {

// Returns null after reporting the error, for an unknown key as well as for an item that is no
// image; callers then only have to pick their fallback.
Image* FindImage(KKey key, const char* caller) {
    Database& db = Database::Get();
    Image* image = dynamic_cast<Image*>(db.FindItem(key));
    if (!image) db.Error(std::string(caller) + ": no image with key " + std::to_string(key));
    return image;
}

// The name is not stored on its own but parsed out of the format on each call. The first "name"
// option with a value counts, and an image without one has an empty name.
std::string ImageName(const Image& image) {
    for (const OptionItem& item : vorlan::ParseOptionText(image.format))
        if (item.hasValue && vorlan::EqualNoCase(item.name, "name")) return item.value;
    return {};
}

// The first image named `name` in the segment's contents, else below it.
KKey ImageNamedIn(const Database& db, const Segment& s, const std::string& name, bool deep) {
    // All direct contents are checked before any segment below is entered, so an image at this
    // level wins even when a subsegment stands ahead of it in the list.
    for (KKey key : s.contents) {
        const Image* image = dynamic_cast<const Image*>(db.FindItem(key));
        if (image && ImageName(*image) == name) return key;
    }
    if (!deep) return -1;
    for (KKey key : s.contents)
        if (const Segment* below = db.FindSegment(key))
            if (KKey found = ImageNamedIn(db, *below, name, true); found != -1) return found;
    return -1;
}

// The segments a path query looks at, innermost first: the keys' segments (includes passed
// over), or for an empty path the open segment and its owners.
std::vector<const Segment*> PathSegments(Database& db, int count, const KKey* keys, const char* caller) {
    std::vector<const Segment*> out;
    if (count < 0 || (count > 0 && !keys)) {
        db.Error(std::string(caller) + ": bad key path");
        return out;
    }
    // Without keys the path is built from the open segment by following the owners; an owner of -1
    // marks the top and ends the walk.
    if (count == 0) {
        const Segment* s = db.openStack.empty() ? nullptr : db.FindSegment(db.openStack.back());
        if (!s) db.Error(std::string(caller) + ": no segment is open");
        for (; s; s = s->owner == -1 ? nullptr : db.FindSegment(s->owner)) out.push_back(s);
        return out;
    }
    for (int i = 0; i < count; ++i) {
        if (!db.FindItem(keys[i])) {
            db.Error(std::string(caller) + ": no item with key " + std::to_string(keys[i]));
            // One unknown key voids the whole path, including the segments gathered so far, so
            // callers see an empty list and find nothing.
            return {};
        }
        if (const Segment* s = db.FindSegment(keys[i])) out.push_back(s);
    }
    return out;
}

// FindColor uses this to decide whether a type may fall back on the "geometry" entries; case does
// not matter.
bool IsGeometryTarget(std::string_view type) {
    for (const char* word : {"faces", "edges", "lines", "markers", "polylines", "polygons", "text", "vertices"})
        if (vorlan::EqualNoCase(type, word)) return true;
    return false;
}

// A colour value as set: "(r=1 g=0 b=0)", "(r = 1 g = 0 b = 0) texture_2", a texture name alone,
// or one of a few colour names.
struct ColorValue {
    // Tells a black that was set from no colour at all, since rgb is 0, 0, 0 in both cases.
    bool hasRgb = false;
    float rgb[3] = {0, 0, 0};
    std::string texture;
};

ColorValue ParseColorValue(std::string_view text) {
    ColorValue out;
    text = vorlan::Trim(text);
    std::string rest(text);
    if (!text.empty() && text.front() == '(') {
        // When the closing bracket is missing, everything after the opening one is read as
        // channels and no texture name remains.
        const size_t close = text.find(')');
        std::string inner(text.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
        rest = close == std::string_view::npos ? std::string() : std::string(text.substr(close + 1));
        // With "=" turned into a space, "r=1" and "r = 1" both split into the words "r" and "1".
        for (char& c : inner)
            if (c == '=') c = ' ';
        std::istringstream words(inner);
        // The classic locale keeps "." as the decimal point whatever global locale the host
        // program has set; otherwise "0.5" could be read as 0.
        words.imbue(std::locale::classic());
        std::string channel;
        float value = 0;
        // Reads pairs of name and number and stops at the first pair that does not parse. An
        // unknown channel is skipped together with its number, and a channel that is not named
        // stays 0, so "(r=1)" is 1, 0, 0.
        while (words >> channel >> value) {
            const int i = channel == "r" ? 0 : channel == "g" ? 1 : channel == "b" ? 2 : -1;
            if (i < 0) continue;
            out.rgb[i] = value;
            out.hasRgb = true;
        }
    }
    const std::string_view word = vorlan::Trim(rest);
    static const struct {
        const char* name;
        float rgb[3];
    } kNames[] = {{"black", {0, 0, 0}}, {"white", {1, 1, 1}}, {"red", {1, 0, 0}},     {"green", {0, 1, 0}},
                  {"blue", {0, 0, 1}},  {"grey", {0.5f, 0.5f, 0.5f}}, {"gray", {0.5f, 0.5f, 0.5f}}};
    // Colour names count only when the brackets gave no colour. In "(r=1 g=0 b=0) red" the word is
    // therefore taken as a texture name.
    for (const auto& named : kNames)
        if (!out.hasRgb && vorlan::EqualNoCase(word, named.name)) {
            std::memcpy(out.rgb, named.rgb, sizeof out.rgb);
            out.hasRgb = true;
            return out;
        }
    out.texture = std::string(word);
    return out;
}

// The item of a colour list that answers a type and channel: "TYPE CHANNEL", the type alone for
// the diffuse channel, the same for "geometry" when the type is one of geometry, then the
// channel alone.
const OptionItem* FindColor(const vorlan::OptionList& list, const std::string& type, const std::string& channel) {
    // The names are tried in the order they are added, from the most specific on. For "faces" and
    // "diffuse" that is "faces diffuse", "faces", "geometry diffuse", "geometry", "diffuse".
    std::vector<std::string> names;
    auto add = [&](const std::string& target) {
        names.push_back(channel.empty() ? target : target + " " + channel);
        if (channel.empty() || channel == "diffuse") names.push_back(target);
    };
    add(type);
    if (IsGeometryTarget(type)) add("geometry");
    if (!channel.empty()) names.push_back(channel);
    // An entry without a value does not end the search; the next, more general name is tried.
    for (const std::string& name : names)
        if (const OptionItem* item = list.Find(name); item && item->hasValue) return item;
    return nullptr;
}

// Splits "diffuse color" / "diffuse texture" / "transmission" into the channel and the part.
void SplitChannel(const char* text, std::string& channel, std::string& part) {
    // Only the first two words count. A single word such as "transmission" leaves the part empty,
    // and a null text leaves both empty.
    std::istringstream words(text ? text : "");
    words >> channel >> part;
}

bool AnswerColor(const OptionItem* item, const std::string& channel, const std::string& part, float* rgb,
                 char* texture, int textureRoom, char* options, int optionsRoom) {
    vorlan::CopyOut("", texture, textureRoom);
    vorlan::CopyOut("", options, optionsRoom);
    if (!item) return false;
    const ColorValue value = ParseColorValue(item->value);
    const bool wantsTexture = part == "texture" || (part.empty() && channel == "environment");
    if (wantsTexture) {
        // A name that does not fit is no answer: the caller could not tell it from another.
        return vorlan::CopyOut(value.texture, texture, textureRoom) && !value.texture.empty();
    }
    if (value.hasRgb && rgb) std::memcpy(rgb, value.rgb, sizeof value.rgb);
    return value.hasRgb;
}

}  // namespace

KC_API KKey KC_Insert_Compressed_Image(double x, double y, double z, const char* format, int width, int height,
                                       int size, const void* data) {
    Database& db = Database::Get();
    Segment* s = db.OpenSegment("KC_Insert_Compressed_Image");
    if (!s) return -1;
    std::vector<OptionItem> items = vorlan::ParseOptionText(format ? format : "");
    // The format has to begin with the bare word "jpeg" or "png"; the same word with a value, or
    // further back in the list, is turned away.
    const bool encoded = !items.empty() && !items.front().hasValue &&
                         (vorlan::EqualNoCase(items.front().name, "jpeg") || vorlan::EqualNoCase(items.front().name, "png"));
    if (!encoded || width <= 0 || height <= 0 || size <= 0 || !data) {
        db.Error("KC_Insert_Compressed_Image: bad format, size or data");
        return -1;
    }
    auto image = vorlan::NewImage(x, y, z, format, width, height);
    const auto* bytes = static_cast<const unsigned char*>(data);
    // The bytes are copied, so the caller may release its data after the call. Width and height
    // are taken as given and are not compared with the encoded data.
    image->compressed.assign(bytes, bytes + size);
    return db.AddItem(*s, std::move(image)).key;
}

KC_API void KC_Show_Image_Size(KKey key, float* x, float* y, float* z, char* format, int formatRoom, int* width,
                               int* height) {
    KC_Show_Image(key, x, y, z, format, formatRoom, width, height, nullptr, 0);
}

KC_API void KC_Show_Image(KKey key, float* x, float* y, float* z, char* format, int formatRoom, int* width,
                          int* height, void* data, long long dataRoom) {
    const Image* image = FindImage(key, "KC_Show_Image");
    if (!image) return;
    if (x) *x = static_cast<float>(image->at[0]);
    if (y) *y = static_cast<float>(image->at[1]);
    if (z) *z = static_cast<float>(image->at[2]);
    vorlan::CopyOut(image->format, format, formatRoom);
    if (width) *width = image->width;
    if (height) *height = image->height;
    if (!data || image->pixels.empty()) return;
    if (dataRoom < 0 || image->pixels.size() > static_cast<unsigned long long>(dataRoom)) {
        Database::Get().Error("KC_Show_Image: the buffer is too small");
        return;
    }
    std::memcpy(data, image->pixels.data(), image->pixels.size());
}

KC_API void KC_Show_Image_Name(KKey key, char* name, int room) {
    const Image* image = FindImage(key, "KC_Show_Image_Name");
    vorlan::CopyOut(image ? ImageName(*image) : std::string(), name, room);
}

KC_API void KC_Show_Compressed_Image_Size(KKey key, char* format, int formatRoom, int* size) {
    const Image* image = FindImage(key, "KC_Show_Compressed_Image_Size");
    vorlan::CopyOut(image ? image->format : std::string(), format, formatRoom);
    if (size) *size = image ? static_cast<int>(image->compressed.size()) : 0;
}

KC_API void KC_Show_Compressed_Image(KKey key, int room, void* data) {
    const Image* image = FindImage(key, "KC_Show_Compressed_Image");
    if (!image || !data) return;
    // The room is checked before copying, so a buffer that is too small stays untouched and never
    // holds part of an image.
    if (room < 0 || image->compressed.size() > static_cast<size_t>(room)) {
        Database::Get().Error("KC_Show_Compressed_Image: the buffer is too small");
        return;
    }
    if (!image->compressed.empty()) std::memcpy(data, image->compressed.data(), image->compressed.size());
}

KC_API void KC_Define_Texture(const char* name, const char* definition) {
    Database& db = Database::Get();
    const std::string key(vorlan::Trim(name ? name : ""));
    if (key.empty() || !definition) {
        db.Error("KC_Define_Texture: empty name or no definition");
        return;
    }
    // Defining a name again replaces its definition. The name is trimmed here and in the lookups,
    // so spaces around it make no difference.
    db.textures[key] = definition;
}

KC_API void KC_Show_Texture(const char* name, char* definition, int room) {
    Database& db = Database::Get();
    const auto it = db.textures.find(std::string(vorlan::Trim(name ? name : "")));
    vorlan::CopyOut(it == db.textures.end() ? std::string() : it->second, definition, room);
}

KC_API void KC_Show_Local_Texture(const char* name, char* definition, int room) {
    const Segment* s = Database::Get().OpenSegment("KC_Show_Local_Texture");
    std::string found;
    if (s)
        if (const auto it = s->localTextures.find(std::string(vorlan::Trim(name ? name : "")));
            it != s->localTextures.end())
            found = it->second;
    vorlan::CopyOut(found, definition, room);
}

// Names are stored in reverse because KC_Find_Texture takes them from the back: "a" and "b" are
// stored as b, a and handed out as a, b. This search and the local one share a single list, so
// beginning one discards the other.
KC_API void KC_Begin_Texture_Search(void) {
    Database& db = Database::Get();
    db.textureSearch.clear();
    for (auto it = db.textures.rbegin(); it != db.textures.rend(); ++it) db.textureSearch.push_back(it->first);
}

KC_API void KC_Begin_Local_Texture_Search(void) {
    Database& db = Database::Get();
    // Cleared before the segment is looked up, so without an open segment the search is empty and
    // does not continue an earlier one.
    db.textureSearch.clear();
    if (const Segment* s = db.OpenSegment("KC_Begin_Local_Texture_Search"))
        for (auto it = s->localTextures.rbegin(); it != s->localTextures.rend(); ++it)
            db.textureSearch.push_back(it->first);
}

KC_API bool KC_Find_Texture(char* name, int room) {
    Database& db = Database::Get();
    if (db.textureSearch.empty()) return false;
    vorlan::CopyOut(db.textureSearch.back(), name, room);
    db.textureSearch.pop_back();
    return true;
}

KC_API void KC_End_Texture_Search(void) { Database::Get().textureSearch.clear(); }

KC_API void KC_Show_Explicit_Color(const char* type, const char* channel, float* rgb, char* texture, int textureRoom,
                                   char* options, int optionsRoom) {
    Database& db = Database::Get();
    const Item* owner = db.OpenGeometryItem();
    if (!owner) owner = db.OpenSegment("KC_Show_Explicit_Color");
    std::string wanted, part;
    SplitChannel(channel, wanted, part);
    const std::string target(vorlan::Trim(type ? type : ""));
    AnswerColor(owner ? FindColor(owner->color, target, wanted) : nullptr, wanted, part, rgb, texture, textureRoom,
                options, optionsRoom);
}

KC_API bool KC_PShow_Net_Explicit_Color(int count, const KKey* keys, const char* type, const char* channel, float* rgb,
                                        char* texture, int textureRoom, char* options, int optionsRoom) {
    Database& db = Database::Get();
    std::string wanted, part;
    SplitChannel(channel, wanted, part);
    const std::string target(vorlan::Trim(type ? type : ""));
    const OptionItem* found = nullptr;
    for (const Segment* s : PathSegments(db, count, keys, "KC_PShow_Net_Explicit_Color"))
        if ((found = FindColor(s->color, target, wanted))) break;
    return AnswerColor(found, wanted, part, rgb, texture, textureRoom, options, optionsRoom);
}

KC_API bool KC_PShow_Net_Texture(int count, const KKey* keys, const char* name, char* definition, int room,
                                 KKey* image) {
    Database& db = Database::Get();
    if (image) *image = -1;
    vorlan::CopyOut("", definition, room);
    const std::string wanted(vorlan::Trim(name ? name : ""));
    const std::vector<const Segment*> path = PathSegments(db, count, keys, "KC_PShow_Net_Texture");
    const std::string* text = nullptr;
    for (const Segment* s : path)
        if (const auto it = s->localTextures.find(wanted); it != s->localTextures.end()) {
            text = &it->second;
            break;
        }
    if (!text)
        if (const auto it = db.textures.find(wanted); it != db.textures.end()) text = &it->second;
    if (!text || !vorlan::CopyOut(*text, definition, room)) return false;
    std::string source;
    for (const OptionItem& item : vorlan::ParseOptionText(*text))
        if (item.hasValue && vorlan::EqualNoCase(item.name, "source")) source = item.value;
    KKey found = -1;
    for (const Segment* s : path)
        if ((found = ImageNamedIn(db, *s, source, false)) != -1) break;
    if (found == -1 && !source.empty()) found = ImageNamedIn(db, db.Root(), source, true);
    if (image) *image = found;
    return true;
}
