#include "KUtility.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "vorlan.h"

namespace {

void CopyCut(const wchar_t* from, std::size_t count, wchar_t* to) {
    if (to == nullptr) return;
    // Keeps the last place of the buffer for the terminator.
    if (count >= KUtility::PathBufferLength) count = KUtility::PathBufferLength - 1;
    std::wmemcpy(to, from, count);
    to[count] = L'\0';
}

}  // namespace

// Splits after the last slash of either kind, so the directory keeps its separator: "/a/b.txt"
// gives "/a/" and "b.txt". Without a separator the directory is empty. Either output may be null.
void KUtility::FindFileNameAndDirectory(const wchar_t* path, wchar_t* directory, wchar_t* fileName) {
    if (path == nullptr) path = L"";
    const std::size_t length = std::wcslen(path);
    std::size_t split = 0;  // first character of the file name
    for (std::size_t i = 0; i < length; ++i)
        if (path[i] == L'/' || path[i] == L'\\') split = i + 1;
    CopyCut(path, split, directory);
    CopyCut(path + split, length - split, fileName);
}

bool KUtility::FindFileNameExtension(const wchar_t* path, wchar_t* extension, std::size_t room) {
    if (extension == nullptr || room == 0) return false;
    extension[0] = L'\0';
    if (path == nullptr) return true;
    const std::size_t length = std::wcslen(path);
    // Stays at the end if no dot is found, which gives an empty extension and still returns true.
    std::size_t start = length;  // first character of the extension
    for (std::size_t i = length; i > 0; --i) {
        const wchar_t c = path[i - 1];
        // A dot before the last separator belongs to a folder: "a.b/c" has no extension.
        if (c == L'/' || c == L'\\') break;
        if (c == L'.') {
            start = i;
            break;
        }
    }
    // The terminator needs a place too: "step" needs room for 5. An extension that does not fit is
    // refused, not cut, and the output stays empty.
    if (length - start >= room) return false;
    std::wmemcpy(extension, path + start, length - start);
    extension[length - start] = L'\0';
    return true;
}

void KUtility::FindContents(KKey segment, const char* filter, std::vector<KKey>& found) {
    KC_Open_Segment_By_Key(segment);
    KC_Begin_Contents_Search("...", filter);
    char type[64];
    KKey key = -1;
    while (KC_Find_Contents(type, sizeof type, &key))
        if (key != segment) found.push_back(key);
    KC_End_Contents_Search();
    KC_Close_Segment();
}

namespace {

void CopyTextCut(const std::string& text, char* buffer) {
    if (!buffer) return;
    const std::size_t n = std::min(text.size(), KUtility::TextureTextLength - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

std::string Trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t");
    // Text of blanks only must leave here, as the length below needs a first non-blank character.
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::string Lower(std::string text) {
    // The cast to unsigned char is needed because tolower is undefined for negative char values.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

// Any output may be null if the caller does not want it. Names are matched without regard to case,
// unknown items are ignored, and a repeated item overrides the earlier one.
void KUtility::DecipherTextureString(const char* definition, char* source, bool* downsampling, bool* downsamplingSet,
                                     char* parameterization, char* interpolation, char* decimation, char* layout,
                                     char* tiling, bool* valueScaleSet, bool* modulate, char* valueScale,
                                     bool* modulateSet, char* application) {
    // Cleared first, so that items missing from the definition read as empty or false.
    for (char* text : {source, parameterization, interpolation, decimation, layout, tiling, valueScale, application})
        CopyTextCut("", text);
    for (bool* flag : {downsampling, downsamplingSet, valueScaleSet, modulate, modulateSet})
        if (flag) *flag = false;
    bool decal = false, modulated = false;
    // Items are separated by commas outside parentheses.
    std::vector<std::string> items(1);
    // Depth keeps commas in parentheses inside an item: "source=(a,b),decal" gives two items, not
    // three.
    int depth = 0;
    for (const char* c = definition ? definition : ""; *c; ++c) {
        if (*c == '(') ++depth;
        // An unmatched closing parenthesis does not push the depth below zero, so later commas
        // still split.
        if (*c == ')' && depth > 0) --depth;
        if (*c == ',' && depth == 0) items.emplace_back();
        else items.back() += *c;
    }
    for (const std::string& raw : items) {
        const std::size_t equals = raw.find('=');
        // Without an equals sign the position is npos and substr takes the whole item, so "decal"
        // is a name with no value.
        const std::string name = Lower(Trimmed(raw.substr(0, equals)));
        const std::string value = equals == std::string::npos ? std::string() : Trimmed(raw.substr(equals + 1));
        if (name == "source") CopyTextCut(value, source);
        else if (name == "parameterization source") CopyTextCut(value, parameterization);
        else if (name == "interpolation filter") CopyTextCut(value, interpolation);
        else if (name == "decimation filter") CopyTextCut(value, decimation);
        else if (name == "layout") CopyTextCut(value, layout);
        else if (name == "tiling") CopyTextCut(value, tiling);
        else if (name == "value scale") {
            CopyTextCut(value, valueScale);
            if (valueScaleSet) *valueScaleSet = true;
        } else if (name == "downsampling" || name == "no downsampling") {
            // The "no" form stores false but still marks the setting as given, which tells it from
            // an absent one.
            if (downsampling) *downsampling = name == "downsampling";
            if (downsamplingSet) *downsamplingSet = true;
        } else if (name == "modulate" || name == "no modulate") {
            modulated = name == "modulate";
            if (modulateSet) *modulateSet = true;
        } else if (name == "decal") {
            decal = true;
        }
    }
    if (modulate) *modulate = modulated;
    // Uses the local flags, so the result is right even if the caller passed no modulate pointer;
    // "decal,modulate" gives "decal + modulate".
    CopyTextCut(decal && modulated ? "decal + modulate" : decal ? "decal" : modulated ? "modulate" : "", application);
}
