// Decoding of markup tessellation code streams into the kit's PMI objects.
#pragma once

#include <vector>

#include "PMI.h"
#include "QMXLIBS.h"

class KFolvoQuarixImporter;

// Entries that the picture patterns of one markup may expand to, far beyond a real drawing's.
constexpr unsigned kMaxPatternEntries = 1u << 17;

// Appends the stream's polylines, polygons and texts (one string and one attributes object
// per text entry) to the lists, and switches the options, when given, to display parallel to
// the screen for a face-view block. The stream comes from a file: an entry whose counts run
// past the stream's lists, a picture pattern that contains itself or nests deeper than 64
// patterns, picture patterns that expand to more than kMaxPatternEntries entries in all (each
// drawing the next several times over), or a matrix block whose X and Y do not span a plane
// stops the decoding; the lists and options are then left as they were and the result is
// false. A markup over the expansion budget is reported as a progress message.
bool DecodeMarkupTessellation(KFolvoQuarixImporter& importer, const QMXTessBaseData& base,
                              const QMXTessMarkupData& markup, std::vector<PMI::Polyline>& polylines,
                              std::vector<PMI::Polygon>& polygons, std::vector<PMI::String>& strings,
                              std::vector<PMI::TextAttributes>& attributes, PMI::Options* options);
