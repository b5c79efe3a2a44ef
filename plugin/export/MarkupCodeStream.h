// The markup tessellation code stream: building streams of the code words (MarkupCodeWords.h)
// and handing them to the library.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "KPoint.h"
#include "MarkupCodeWords.h"
#include "PMI.h"
#include "QMXLIBS.h"

// The lists of one stream, with room for streams of ordinary size. Text entries name their
// string by its index in `texts`; the strings live in `strings`, whose elements never move,
// until the stream has been handed to the library.
struct MarkupStream {
  MarkupStream();
  // Keeps a copy of the text and returns the index that a text entry gives it.
  std::uint32_t AddText(const char* text);

  std::vector<std::uint32_t> codes;
  std::vector<double> doubles;
  std::vector<const char*> texts;
  std::deque<std::string> strings;
};

// Blocks: the opening pair and its anchor; the end call appends the closing pair and patches
// the opening's count field and double count so that the block can be skipped whole. The
// opening index is codes.size() - 2 and the first double index doubles.size() - 3 after Begin.
// End returns false, and leaves the opening as it was, when the block is too large for the
// count field.
void BeginFaceViewBlock(double x, double y, double z, std::vector<std::uint32_t>& codes,
                        std::vector<double>& doubles);
bool EndFaceViewBlock(std::size_t openingIndex, std::size_t firstDoubleIndex,
                      std::vector<std::uint32_t>& codes, std::vector<double>& doubles);
void BeginFrameDrawBlock(double x, double y, double z, std::vector<std::uint32_t>& codes,
                         std::vector<double>& doubles);
bool EndFrameDrawBlock(std::size_t openingIndex, std::size_t firstDoubleIndex,
                       std::vector<std::uint32_t>& codes, std::vector<double>& doubles);

// A colour entry, unless the colour is (-1, -1, -1) (none set) or the library does not index it.
void AppendColorCode(const KPoint& colour, std::vector<std::uint32_t>& codes);

// The library's key of the font; a family the library does not know is reported and replaced
// by "Arial".
QMXFontKeyData CreateFontKey(const char* familyName, bool bold, bool italic, bool underline,
                             bool strikethrough, bool overline);
// A font entry and its key; nothing and an all-zero key for a null or empty name.
QMXFontKeyData AppendFontCode(const char* familyName, bool bold, bool italic, bool underline,
                              bool strikethrough, bool overline, std::vector<std::uint32_t>& codes);

// Per element, its colour entry (if any) and, when it has points, its polyline or polygon entry.
void AppendPolylines(const std::vector<PMI::Polyline>& polylines, std::vector<std::uint32_t>& codes,
                     std::vector<double>& doubles);
void AppendPolygons(const std::vector<PMI::Polygon>& polygons, std::vector<std::uint32_t>& codes,
                    std::vector<double>& doubles);

// The stream as a markup tessellation of the library, or null when the library refuses it.
QMXTessMarkup* CreateMarkupTessellation(const std::vector<std::uint32_t>& codes,
                                        const std::vector<double>& doubles,
                                        const std::vector<const char*>& texts);
inline QMXTessMarkup* CreateMarkupTessellation(const MarkupStream& stream) {
  return CreateMarkupTessellation(stream.codes, stream.doubles, stream.texts);
}
