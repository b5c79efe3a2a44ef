// Images of the segment database: raw pixels, or for "jpeg" and "png" images the encoded file
// as it was inserted.
#pragma once

#include "database.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace vorlan {

inline void ImageLine(std::string& out, int depth, const std::string& text) {
    out.append(static_cast<size_t>(depth) * 2, ' ');
    out += text;
    out += '\n';
}

inline std::string ImageNumber(double value) {
    char text[48];
    const ClassicNumbers classic;
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

inline std::string ImageQuoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

struct Image : Item {
    std::string format;
    int width = 0;
    int height = 0;
    double at[3] = {0, 0, 0};
    std::vector<unsigned char> pixels;
    std::vector<unsigned char> compressed;  // the encoded file of a "jpeg" or "png" image

    const char* TypeWord() const override { return "image"; }
    void Dump(const Database&, std::string& out, int depth) const override {
        ImageLine(out, depth, "image " + ImageNumber(at[0]) + " " + ImageNumber(at[1]) + " " + ImageNumber(at[2]) + " " +
                             std::to_string(width) + "x" + std::to_string(height) + " " + ImageQuoted(format));
        // Small images print every byte, so that tests see pixels and row order; larger ones a
        // checksum (FNV-1a).
        const std::vector<unsigned char>& bytes = compressed.empty() ? pixels : compressed;
        std::string text = compressed.empty() ? "pixels " : "compressed " + std::to_string(compressed.size()) + " bytes ";
        if (bytes.size() <= 256) {
            char hex[4];
            for (size_t i = 0; i < bytes.size(); ++i) {
                std::snprintf(hex, sizeof hex, "%02x", bytes[i]);
                text += hex;
            }
        } else {
            std::uint64_t hash = 14695981039346656037ull;
            for (unsigned char c : bytes) hash = (hash ^ c) * 1099511628211ull;
            char number[32];
            std::snprintf(number, sizeof number, "fnv1a %016llx", static_cast<unsigned long long>(hash));
            text += number;
        }
        ImageLine(out, depth + 1, text);
    }
};


// An image at the position with its format text and size; its pixels or bytes come after.
inline std::unique_ptr<Image> NewImage(double x, double y, double z, const char* format, int width, int height) {
    auto image = std::make_unique<Image>();
    image->format = format;
    image->width = width;
    image->height = height;
    image->at[0] = x;
    image->at[1] = y;
    image->at[2] = z;
    return image;
}

}  // namespace vorlan
