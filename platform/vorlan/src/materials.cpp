// Colours, materials, line styles, images and textures of the open segment.
#include "database.h"
#include "images.h"
#include "vorlan_attributes.h"
#include "vorlan_materials.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <vector>

using vorlan::Database;
using vorlan::Segment;

namespace vorlan {
namespace {

// Sets the look of the open segment (colours, line styles, textures, materials), reads parts of it
// back and inserts raw images. The calls fetch the segment through OpenSegment and the setters do
// nothing without one, though KC_Set_Color tries an open geometry first. The colour setters, apart
// from the colour map, turn their arguments into option text and merge it into the same colour
// options, which KC_Show_Color returns. DumpMaterials prints the stored state as text.
void Line(std::string& out, int depth, const std::string& text) {
    out.append(static_cast<size_t>(depth) * 2, ' ');
    out += text;
    out += '\n';
}

// Puts a backslash before quotes and backslashes, so that the end of a quoted text in the dump
// stays unambiguous.
std::string Quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string Number(double value) {
    char text[48];
    const vorlan::ClassicNumbers classic;
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

// Tells a group of colour channels from other bracketed values in KC_Set_Color. Case is ignored.
bool IsChannel(std::string_view name) {
    for (const char* channel : {"diffuse", "specular", "emission", "gloss", "environment", "mirror",
                                "transmission", "ambient"})
        if (EqualNoCase(name, channel)) return true;
    return false;
}

}  // namespace

// Writes a line for each attribute that is set and nothing for the others, in a fixed order of
// kinds.
void DumpMaterials(const Segment& s, std::string& out, int depth) {
    for (const OptionItem& item : s.color.Items())
        Line(out, depth, "color " + Quoted(item.name) + " = " + Quoted(item.value));
    if (!s.colorMap.empty()) {
        std::string text = "color map";
        for (const auto& entry : s.colorMap)
            text += " (" + Number(entry[0]) + " " + Number(entry[1]) + " " + Number(entry[2]) + ")";
        Line(out, depth, text);
    }
    if (s.linePattern) Line(out, depth, "line pattern " + Quoted(*s.linePattern));
    for (const auto& [name, definition] : s.lineStyles)
        Line(out, depth, "line style " + Quoted(name) + " = " + Quoted(definition));
    if (s.pbrMaterial) Line(out, depth, "pbr material " + Quoted(*s.pbrMaterial));
    for (const auto& [name, definition] : s.localTextures)
        Line(out, depth, "texture " + Quoted(name) + " = " + Quoted(definition));
    if (s.textureMatrix) {
        std::string text = "texture matrix";
        // A bar goes before elements 4, 8 and 12, which splits the sixteen numbers into groups of
        // four.
        for (int i = 0; i < 16; ++i)
            text += ((i % 4 == 0 && i > 0) ? " | " : " ") + Number((*s.textureMatrix)[i]);
        Line(out, depth, text);
    }
}

}  // namespace vorlan

KC_API void KC_Set_Color(const char* list) {
    Database& db = Database::Get();
    // With a geometry open the colour is that geometry's own.
    vorlan::Item* s = db.OpenGeometryItem();
    // The segment is the fallback, used when no geometry is open.
    if (!s) s = db.OpenSegment("KC_Set_Color");
    if (!s) return;
    for (const vorlan::OptionItem& item : vorlan::ParseOptionText(list ? list : "")) {
        std::string_view value = vorlan::Trim(item.rawValue);
        // The length test comes first because front and back need a non-empty text, and size() - 2
        // would wrap around below 2.
        if (value.size() >= 2 && value.front() == '(' && value.back() == ')') {
            std::vector<vorlan::OptionItem> inner = vorlan::ParseOptionText(value.substr(1, value.size() - 2));
            // The bracket is split up when it has parts and each of them names a channel. A value
            // such as (r=1 g=0 b=0) fails this test and is merged whole below, as is an empty
            // bracket.
            bool channels = !inner.empty();
            for (const vorlan::OptionItem& part : inner) channels = channels && vorlan::IsChannel(part.name);
            if (channels) {
                // Each channel becomes an entry of its own: faces = (diffuse=red) is merged as
                // "faces diffuse = red". Setting one channel this way need not repeat the others.
                for (const vorlan::OptionItem& part : inner)
                    s->color.Merge(item.rawName + " " + part.rawName + (part.hasValue ? " = " + part.rawValue : ""));
                // Keeps the group from being merged a second time as a whole.
                continue;
            }
        }
        s->color.Merge(item.rawName + (item.hasValue ? " = " + item.rawValue : ""));
    }
}

KC_API void KC_Set_Color_Map_By_Value(const char* space, int count, const float* values) {
    Database& db = Database::Get();
    Segment* s = db.OpenSegment("KC_Set_Color_Map_By_Value");
    if (!s) return;
    // Checked before the resize, so a refused call leaves the old map as it was.
    if (!space || !vorlan::EqualNoCase(vorlan::Trim(space), "rgb") || count < 0 || (count > 0 && !values)) {
        db.Error("KC_Set_Color_Map_By_Value: bad colour space or count");
        return;
    }
    // The new map replaces the old one, and a count of 0 clears it.
    s->colorMap.resize(static_cast<size_t>(count));
    // Values come as three floats per entry, so entry 2 starts at values[6].
    for (size_t i = 0; i < s->colorMap.size(); ++i) std::copy_n(values + 3 * i, 3, s->colorMap[i].data());
}

KC_API void KC_Set_Color_By_Value(const char* type, const char* space, double a, double b, double c) {
    Database& db = Database::Get();
    Segment* s = db.OpenSegment("KC_Set_Color_By_Value");
    if (!s) return;
    if (!space || !vorlan::EqualNoCase(vorlan::Trim(space), "rgb")) {
        db.Error(std::string("KC_Set_Color_By_Value: unknown colour space \"") + (space ? space : "") + "\"");
        return;
    }
    // Sets the diffuse channel. Type "faces" with 1, 0.5, 0 is merged as "faces diffuse = (r=1
    // g=0.5 b=0)".
    s->color.Merge(std::string(vorlan::Trim(type ? type : "")) + " diffuse = (r=" + vorlan::Number(a) +
                   " g=" + vorlan::Number(b) + " b=" + vorlan::Number(c) + ")");
}

KC_API void KC_Set_Explicit_Color(const char* type, const char* channel, const float* rgb, const char* texture,
                                  const char* options) {
    Database& db = Database::Get();
    Segment* s = db.OpenSegment("KC_Set_Explicit_Color");
    if (!s) return;
    std::string value;
    // The value is built up from the parts that are given: colour, then texture, then options in
    // square brackets. A null rgb means no colour.
    if (rgb) value = "(r=" + vorlan::Number(rgb[0]) + " g=" + vorlan::Number(rgb[1]) + " b=" + vorlan::Number(rgb[2]) + ")";
    // The space is needed just after a colour. With rgb 1, 0, 0 and texture "wood" the value is
    // "(r=1 g=0 b=0) wood".
    if (texture && *texture) value += (value.empty() ? "" : " ") + std::string(texture);
    if (options && *options) value += " [" + std::string(options) + "]";
    if (value.empty()) {
        db.Error("KC_Set_Explicit_Color: neither a colour nor a texture");
        return;
    }
    s->color.Merge(std::string(vorlan::Trim(type ? type : "")) + " " + std::string(vorlan::Trim(channel ? channel : "")) + " = " + value);
}

KC_API void KC_Show_Color(char* list, int room) {
    Segment* s = Database::Get().OpenSegment("KC_Show_Color");
    vorlan::CopyOut(s ? s->color.Text() : std::string(), list, room);
}

KC_API void KC_UnSet_One_Rendering_Option(const char* which) {
    Segment* s = Database::Get().OpenSegment("KC_UnSet_One_Rendering_Option");
    if (!s) return;
    // The argument is a list, so one call can remove several options. Just the names matter;
    // values given with them are ignored.
    for (const vorlan::OptionItem& item : vorlan::ParseOptionText(which ? which : ""))
        s->renderingOptions.Remove(item.name);
}

KC_API void KC_Define_Line_Style(const char* name, const char* definition) {
    Database& db = Database::Get();
    Segment* s = db.OpenSegment("KC_Define_Line_Style");
    if (!s) return;
    // The name is trimmed here and in KC_Show_Line_Style, so spaces around it do not matter. The
    // definition is kept as given.
    std::string key(vorlan::Trim(name ? name : ""));
    if (key.empty() || !definition || !*definition) {
        db.Error("KC_Define_Line_Style: empty name or definition");
        return;
    }
    // A style of the same name is overwritten.
    s->lineStyles[key] = definition;
    // Definitions are kept by name; the log shows how often one was made.
    db.Record("KC_Define_Line_Style", s->key, key);
}

KC_API void KC_Show_Line_Style(const char* name, char* definition, int size) {
    Database& db = Database::Get();
    Segment* s = db.OpenSegment("KC_Show_Line_Style");
    // size must be positive before the subtraction below, which would wrap around for 0.
    if (!definition || size <= 0) {
        db.Error("KC_Show_Line_Style: no room for the definition");
        return;
    }
    // Stays empty when there is no open segment or no style of that name, so the caller then gets
    // an empty text.
    std::string found;
    if (s) {
        auto it = s->lineStyles.find(std::string(vorlan::Trim(name ? name : "")));
        if (it != s->lineStyles.end()) found = it->second;
    }
    // One place is kept for the terminator. A longer definition is cut: "dashed" with size 4 gives
    // "das".
    const std::size_t length = std::min(found.size(), static_cast<std::size_t>(size) - 1);
    std::memcpy(definition, found.data(), length);
    definition[length] = '\0';
}

KC_API void KC_Set_Line_Pattern(const char* pattern) {
    // A null pattern is stored as an empty text, which counts as set and appears in the dump.
    if (Segment* s = Database::Get().OpenSegment("KC_Set_Line_Pattern"))
        s->linePattern = std::string(vorlan::Trim(pattern ? pattern : ""));
}

KC_API void KC_Set_PBR_Material(const char* baseColorMap, const char* normalMap, const char* emissiveMap,
                                const char* metalnessMap, int metalnessChannel, const char* roughnessMap,
                                int roughnessChannel, const char* occlusionMap, int occlusionChannel,
                                const float* baseColorFactor, float normalFactor, float metalnessFactor,
                                float roughnessFactor, float occlusionFactor, float alphaFactor,
                                const char* options) {
    Database& db = Database::Get();
    Segment* s = db.OpenSegment("KC_Set_PBR_Material");
    if (!s) return;
    // Map names may be empty but not null, since they are joined into a text below.
    if (!baseColorMap || !normalMap || !emissiveMap || !metalnessMap || !roughnessMap || !occlusionMap ||
        !baseColorFactor || !options) {
        db.Error("KC_Set_PBR_Material: null argument");
        return;
    }
    using vorlan::Number;
    auto map = [](const char* what, const char* name) { return std::string(what) + "=" + name; };
    // The whole material is kept as one readable text, so each call replaces the previous material
    // completely. baseColorFactor must point to four floats.
    s->pbrMaterial = map("base color map", baseColorMap) + ", " + map("normal map", normalMap) + ", " +
                     map("emissive map", emissiveMap) + ", " + map("metalness map", metalnessMap) + "/" +
                     std::to_string(metalnessChannel) + ", " + map("roughness map", roughnessMap) + "/" +
                     std::to_string(roughnessChannel) + ", " + map("occlusion map", occlusionMap) + "/" +
                     std::to_string(occlusionChannel) + ", base color factor=(" + Number(baseColorFactor[0]) +
                     " " + Number(baseColorFactor[1]) + " " + Number(baseColorFactor[2]) + " " +
                     Number(baseColorFactor[3]) + "), normal factor=" + Number(normalFactor) +
                     ", metalness factor=" + Number(metalnessFactor) + ", roughness factor=" +
                     Number(roughnessFactor) + ", occlusion factor=" + Number(occlusionFactor) +
                     ", alpha factor=" + Number(alphaFactor) + ", options=" + options;
}

KC_API KKey KC_Insert_Image(double x, double y, double z, const char* format, int width, int height,
                            const void* data) {
    Database& db = Database::Get();
    Segment* s = db.OpenSegment("KC_Insert_Image");
    if (!s) return -1;
    std::vector<vorlan::OptionItem> items = vorlan::ParseOptionText(format ? format : "");
    // Bytes per pixel. It stays 0, and the image is refused, unless the format starts with a bare
    // rgb or rgba; a first option with a value does not count.
    int depth = 0;
    if (!items.empty() && !items.front().hasValue) {
        if (vorlan::EqualNoCase(items.front().name, "rgb")) depth = 3;
        if (vorlan::EqualNoCase(items.front().name, "rgba")) depth = 4;
    }
    // The product is formed in long long because two large int sizes would overflow. The limit is
    // 2^28 = 268435456 pixels, so 16384 x 16384 still passes.
    if (depth == 0 || width <= 0 || height <= 0 || !data ||
        static_cast<long long>(width) * height > (1ll << 28)) {
        db.Error("KC_Insert_Image: bad format, size or data");
        return -1;
    }
    auto image = vorlan::NewImage(x, y, z, format, width, height);
    const auto* bytes = static_cast<const unsigned char*>(data);
    // Copies the pixels, so the caller may free data afterwards. Rows must be packed without
    // padding: a 4 x 2 rgb image reads 24 bytes.
    image->pixels.assign(bytes, bytes + static_cast<size_t>(width) * static_cast<size_t>(height) * depth);
    return db.AddItem(*s, std::move(image)).key;
}

KC_API void KC_Define_Local_Texture(const char* name, const char* definition) {
    Database& db = Database::Get();
    Segment* s = db.OpenSegment("KC_Define_Local_Texture");
    if (!s) return;
    std::string key(vorlan::Trim(name ? name : ""));
    // An empty definition is accepted here, unlike for line styles; just null is refused.
    if (key.empty() || !definition) {
        db.Error("KC_Define_Local_Texture: empty name or no definition");
        return;
    }
    s->localTextures[key] = definition;
}

KC_API void KC_Set_Texture_Matrix(const float matrix[16]) {
    Database& db = Database::Get();
    Segment* s = db.OpenSegment("KC_Set_Texture_Matrix");
    if (!s) return;
    // An array parameter is really a pointer, so it can be null and its length of 16 is up to the
    // caller.
    if (!matrix) {
        db.Error("KC_Set_Texture_Matrix: no matrix");
        return;
    }
    std::array<float, 16> m;
    for (int i = 0; i < 16; ++i) m[i] = matrix[i];
    s->textureMatrix = m;
}

KC_API void KC_Show_Texture_Matrix(float matrix[16]) {
    Database& db = Database::Get();
    Segment* s = db.OpenSegment("KC_Show_Texture_Matrix");
    if (!s) return;
    // A segment that has no matrix of its own is reported as an error, and the caller's array is
    // left untouched instead of being filled with an identity.
    if (!matrix || !s->textureMatrix) {
        db.Error("KC_Show_Texture_Matrix: no texture matrix or no room for it");
        return;
    }
    std::copy(s->textureMatrix->begin(), s->textureMatrix->end(), matrix);
}

