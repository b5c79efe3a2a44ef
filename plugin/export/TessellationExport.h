// Colours of a shell's vertices and faces as the kit answers them, written as four bytes each.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "large_pages.h"

// The colour halfway between map entries floor(index) and floor(index) + 1, both taken modulo
// the map's length; false for an empty map.
bool InterpolateCyclicTriple(const std::vector<std::array<float, 3>>& map, float index, float out[3]);

// One colour source: per entry its existence kind (0 none, 1 map index, 2 RGB, 3 RGBA) and four values.
struct ColorSource {
  LargeArray<char> existence;
  LargeArray<float> values;
  const std::vector<std::array<float, 3>>* map = nullptr;
};

// Appends R, G, B, 255 from a map index or an RGB entry; the alpha form also takes an RGBA entry.
bool AppendColorBytes(const ColorSource& source, std::size_t index, std::vector<std::uint8_t>& bytes);
bool AppendColorBytesWithAlpha(const ColorSource& source, std::size_t index, std::vector<std::uint8_t>& bytes);
