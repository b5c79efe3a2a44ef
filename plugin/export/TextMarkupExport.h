// Text geometry and annotation segments as markups: the text encoder and the font family
// lookup that the PMI markup export shares.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "MarkupCodeStream.h"

class ExportContext;

// 64-bit FNV-1a of the text with every byte in lower case.
std::uint64_t FontFamilyHash(const std::string& text);

// Keys of ExportContext::fontFamilies: hashed by FontFamilyHash, equal regardless of case.
struct FontFamilyKeyHash {
  std::size_t operator()(const std::string& text) const { return static_cast<std::size_t>(FontFamilyHash(text)); }
};
struct FontFamilyKeyEqual {
  bool operator()(const std::string& a, const std::string& b) const;
};

// Appends the entries of the text at the top of the context's key path (its segment the key
// below) to the stream: an optional face-view or frame-draw block, colour, font, and per line a
// matrix block around a text entry. `anchor` (three floats) places the block instead of the
// text's own position. A text that cannot be encoded leaves the stream as it was and gives false.
bool EncodeTextTessellation(ExportContext& context, MarkupStream& stream, const float* anchor);

// The extent of a UTF-8 text in a nameless segment below the measuring segment that carries
// the font options (and "transforms = on" for a face-view block); the segment is deleted
// again.
void MeasureText(const std::string& measuringSegment, const std::string& font, bool faceView, const std::string& text,
                 float& width, float& height);
// The size of a point in sru as the kit gives it for the font; 0.0008 when it gives none.
double PointsToSru(const std::string& measuringSegment, const std::string& font);

// The family name of the first font of the comma-separated list that the kit knows; the list
// unchanged when it knows none of them.
std::string FindFontFamily(ExportContext& context, const char* fontNames);
