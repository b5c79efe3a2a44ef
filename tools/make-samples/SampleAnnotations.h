// Builds annotations through the library's create functions: markup tessellation streams,
// markups with leaders and links to B-rep faces, annotation items and sets, and the bundled
// annotated part. Shared by the sample generator and the PMI import's tests.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "QMXLIBS.h"
#include "QMXStandIn.h"
#include "SampleModel.h"
#include "ViewSample.h"

namespace samples {

// Code words of a markup tessellation stream (the export's writer owns the format; these are
// the few entries the samples need, spelled out so that the generator needs no plug-in code).
namespace stream_words {
constexpr uint32_t kExtraData = 0x4000000;
constexpr uint32_t kMatrix = 0x8000000;
constexpr uint32_t Extra(uint32_t type, uint32_t count) { return kExtraData | (type << 21) | count; }
constexpr uint32_t kFaceView = Extra(6, 0);
constexpr uint32_t kFont = Extra(13, 2);
constexpr uint32_t kText = Extra(14, 1);
constexpr uint32_t kPolygon = Extra(16, 0);
}  // namespace stream_words

// One markup tessellation stream under construction.
struct MarkupStream {
  std::vector<uint32_t> m_codes;
  std::vector<double> m_doubles;
  std::deque<std::string> m_texts;

  MarkupStream& Polyline(const std::vector<Point>& points) {
    m_codes.insert(m_codes.end(), {0, static_cast<uint32_t>(3 * points.size())});
    for (const Point& p : points) m_doubles.insert(m_doubles.end(), p.begin(), p.end());
    return *this;
  }
  MarkupStream& Polygon(const std::vector<Point>& points) {
    m_codes.insert(m_codes.end(), {stream_words::kPolygon, static_cast<uint32_t>(3 * points.size())});
    for (const Point& p : points) m_doubles.insert(m_doubles.end(), p.begin(), p.end());
    return *this;
  }
  // A font of the library's family table (0 is "Arial") at a size, any character set.
  MarkupStream& Font(uint32_t family, uint32_t size) {
    m_codes.insert(m_codes.end(), {stream_words::kFont, 0, family, (size & 0xFFF) << 12});
    return *this;
  }
  // A text of the given height at `at`, written along x, inside its own placement.
  MarkupStream& Text(const char* text, Point at, double height) {
    m_codes.insert(m_codes.end(), {stream_words::kMatrix, 16});
    m_doubles.insert(m_doubles.end(), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, at[0], at[1], at[2], 1});
    m_codes.insert(m_codes.end(), {stream_words::kText, 2, static_cast<uint32_t>(m_texts.size())});
    m_texts.emplace_back(text);
    m_doubles.insert(m_doubles.end(), {height * 0.6 * std::string(text).size(), height});
    m_codes.insert(m_codes.end(), {stream_words::kMatrix, 0});
    return *this;
  }
  // Texts between the two calls face the viewer, anchored at the point.
  MarkupStream& BeginFaceView(Point anchor) {
    m_openBlock = m_codes.size();
    m_openDoubles = m_doubles.size();
    m_codes.insert(m_codes.end(), {stream_words::kFaceView, 3});
    m_doubles.insert(m_doubles.end(), anchor.begin(), anchor.end());
    return *this;
  }
  MarkupStream& EndFaceView() {
    m_codes.insert(m_codes.end(), {stream_words::kFaceView, 0});
    m_codes[m_openBlock] += static_cast<uint32_t>(m_codes.size() - m_openBlock - 2);
    m_codes[m_openBlock + 1] = static_cast<uint32_t>(m_doubles.size() - m_openDoubles);
    return *this;
  }

  // Entries between the two calls are placed by a translation.
  MarkupStream& BeginTranslation(Point by) {
    m_codes.insert(m_codes.end(), {stream_words::kMatrix, 16});
    m_doubles.insert(m_doubles.end(), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, by[0], by[1], by[2], 1});
    return *this;
  }
  MarkupStream& EndTranslation() {
    m_codes.insert(m_codes.end(), {stream_words::kMatrix, 0});
    return *this;
  }

  size_t m_openBlock = 0;
  size_t m_openDoubles = 0;
};

inline QMXTessMarkup* MakeMarkupTessellation(const MarkupStream& stream) {
  std::vector<const char*> texts;
  for (const std::string& text : stream.m_texts) texts.push_back(text.c_str());
  QMXTessMarkupData data{};
  data.m_size = sizeof data;
  data.m_codeCount = static_cast<uint32_t>(stream.m_codes.size());
  data.m_codes = const_cast<uint32_t*>(stream.m_codes.data());
  data.m_textCount = static_cast<uint32_t>(texts.size());
  data.m_texts = texts.empty() ? nullptr : const_cast<char**>(texts.data());
  QMXTessMarkup* tessellation = nullptr;
  if (QMXTessMarkupCreate(&data, &tessellation) != QMX_SUCCESS) return nullptr;
  QMXTessBaseData base{};
  base.m_size = sizeof base;
  base.m_coordinateCount = static_cast<uint32_t>(stream.m_doubles.size());
  base.m_coordinates = const_cast<double*>(stream.m_doubles.data());
  if (QMXTessBaseSet(tessellation, &base) != QMX_SUCCESS) return nullptr;
  return tessellation;
}

inline QMXMkpLeader* MakeLeader(const MarkupStream& stream) {
  QMXMkpLeaderData data{};
  data.m_size = sizeof data;
  data.m_tessellation = MakeMarkupTessellation(stream);
  QMXMkpLeader* leader = nullptr;
  return QMXMkpLeaderCreate(&data, &leader) == QMX_SUCCESS ? leader : nullptr;
}

// A linked item naming any entity.
inline QMXMiscMarkupLinkedItem* MakeLinkedItem(QMXEntity* reference) {
  QMXMiscMarkupLinkedItemData data{};
  data.m_size = sizeof data;
  data.m_reference = reference;
  QMXMiscMarkupLinkedItem* item = nullptr;
  return QMXMiscMarkupLinkedItemCreate(&data, &item) == QMX_SUCCESS ? item : nullptr;
}

// A linked item naming faces of a body by their index in its face order.
inline QMXMiscMarkupLinkedItem* MakeFaceLink(std::vector<uint32_t> faces) {
  QMXMiscReferenceOnTopologyData data{};
  data.m_size = sizeof data;
  data.m_indexCount = static_cast<uint32_t>(faces.size());
  data.m_indices = faces.data();
  QMXMiscReferenceOnTopology* reference = nullptr;
  if (QMXMiscReferenceOnTopologyCreate(&data, &reference) != QMX_SUCCESS) return nullptr;
  return MakeLinkedItem(reference);
}

struct MarkupRecipe {
  int32_t m_type = QMX_MARKUP_TEXT;
  int32_t m_subType = 0;
  QMXTessMarkup* m_tessellation = nullptr;
  std::vector<QMXMkpLeader*> m_leaders;
  std::vector<QMXMiscMarkupLinkedItem*> m_linkedItems;
  const char* m_name = nullptr;
};

inline QMXMkpMarkup* MakeMarkup(MarkupRecipe recipe) {
  QMXMkpMarkupData data{};
  data.m_size = sizeof data;
  data.m_type = recipe.m_type;
  data.m_subType = recipe.m_subType;
  data.m_leaderCount = static_cast<uint32_t>(recipe.m_leaders.size());
  data.m_leaders = recipe.m_leaders.empty() ? nullptr : recipe.m_leaders.data();
  data.m_linkedItemCount = static_cast<uint32_t>(recipe.m_linkedItems.size());
  data.m_linkedItems = recipe.m_linkedItems.empty() ? nullptr : recipe.m_linkedItems.data();
  data.m_tessellation = recipe.m_tessellation;
  QMXMkpMarkup* markup = nullptr;
  if (QMXMkpMarkupCreate(&data, &markup) != QMX_SUCCESS) return nullptr;
  if (recipe.m_name != nullptr) SetName(markup, recipe.m_name);
  return markup;
}

inline QMXMkpAnnotationItem* MakeAnnotationItem(QMXMkpMarkup* markup) {
  QMXMkpAnnotationItemData data{};
  data.m_size = sizeof data;
  data.m_markup = markup;
  QMXMkpAnnotationItem* item = nullptr;
  return QMXMkpAnnotationItemCreate(&data, &item) == QMX_SUCCESS ? item : nullptr;
}

inline QMXMkpAnnotationSet* MakeAnnotationSet(std::vector<QMXEntity*> annotations) {
  QMXMkpAnnotationSetData data{};
  data.m_size = sizeof data;
  data.m_annotationCount = static_cast<uint32_t>(annotations.size());
  data.m_annotations = annotations.empty() ? nullptr : annotations.data();
  QMXMkpAnnotationSet* set = nullptr;
  return QMXMkpAnnotationSetCreate(&data, &set) == QMX_SUCCESS ? set : nullptr;
}

// The bundled annotated part: a 100 x 60 x 20 block with B-rep faces and an annotation set of a
// note with a leader, a radius dimension, a datum linked to two faces of the block, a
// roughness symbol and a feature control frame; the note's markup is listed a second time by an
// item of its own after the set, followed by a free text and a callout with an arrow.
inline QMXAsmModelFile* MakeAnnotatedModel() {
  const double low[3] = {0, 0, 0};
  const double high[3] = {100, 60, 20};
  QMXRiRepresentationItem* block = nullptr;
  if (QMXStandInCreateBoxBodyWithTopology(low, high, 0.0, &block) != QMX_SUCCESS) return nullptr;
  SetName(block, "Block body");

  MarkupStream noteText;
  noteText.Font(0, 5).BeginFaceView({110, 70, 20}).Text("DEBURR ALL EDGES", {110, 70, 20}, 5).EndFaceView();
  MarkupStream noteLeader;
  noteLeader.Polyline({{110, 70, 20}, {100, 60, 20}}).Polygon({{100, 60, 20}, {103, 61, 20}, {101, 63, 20}});
  QMXMkpMarkup* note = MakeMarkup({.m_type = QMX_MARKUP_TEXT,
                                   .m_tessellation = MakeMarkupTessellation(noteText),
                                   .m_leaders = {MakeLeader(noteLeader)},
                                   .m_name = "Note"});

  MarkupStream radiusText;
  radiusText.Polyline({{50, 30, 20}, {70, 45, 20}}).Font(0, 4).Text("R12.5", {70, 45, 20}, 4);
  QMXMkpMarkup* radius = MakeMarkup({.m_type = QMX_MARKUP_DIMENSION,
                                     .m_subType = QMX_DIMENSION_RADIUS,
                                     .m_tessellation = MakeMarkupTessellation(radiusText),
                                     .m_name = "Radius"});

  MarkupStream datumText;
  datumText.Polyline({{0, -10, 0}, {10, -10, 0}, {10, -20, 0}, {0, -20, 0}, {0, -10, 0}})
      .Font(0, 6)
      .Text("A", {3, -18, 0}, 6);
  QMXMkpMarkup* datum = MakeMarkup({.m_type = QMX_MARKUP_DATUM,
                                    .m_subType = QMX_DATUM_IDENT,
                                    .m_tessellation = MakeMarkupTessellation(datumText),
                                    .m_linkedItems = {MakeFaceLink({0, 2})},
                                    .m_name = "Datum A"});

  MarkupStream roughnessText;
  roughnessText.Polyline({{20, 60, 20}, {25, 70, 20}, {35, 80, 20}}).Font(0, 3).Text("Ra 1.6", {27, 72, 20}, 3);
  QMXMkpMarkup* roughness = MakeMarkup({.m_type = QMX_MARKUP_ROUGHNESS,
                                        .m_tessellation = MakeMarkupTessellation(roughnessText),
                                        .m_name = "Roughness"});

  MarkupStream frameText;
  frameText.Polyline({{0, 80, 20}, {40, 80, 20}, {40, 90, 20}, {0, 90, 20}, {0, 80, 20}})
      .Polyline({{10, 80, 20}, {10, 90, 20}})
      .Polygon({{2, 82, 20}, {8, 82, 20}, {5, 88, 20}})
      .Font(0, 4)
      .Text("0.05", {12, 83, 20}, 4)
      .Text("A", {32, 83, 20}, 4);
  QMXMkpMarkup* frame = MakeMarkup({.m_type = QMX_MARKUP_GDT,
                                    .m_subType = 1,
                                    .m_tessellation = MakeMarkupTessellation(frameText),
                                    .m_name = "Position"});

  // What the export writes for a free text of two lines and for an annotation segment: a text
  // markup of texts only, and an untyped markup whose arrow sits in the annotation's placement.
  MarkupStream freeText;
  freeText.Font(0, 5).Text("SEE DRAWING", {0, 100, 0}, 5).Text("SHEET 2", {0, 94, 0}, 5);
  QMXMkpMarkup* text = MakeMarkup({.m_type = QMX_MARKUP_TEXT,
                                   .m_tessellation = MakeMarkupTessellation(freeText),
                                   .m_name = "Free text"});
  MarkupStream calloutText;
  calloutText.BeginTranslation({100, 0, 0})
      .Polyline({{0, 0, 20}, {10, 10, 20}})
      .EndTranslation()
      .Font(0, 4)
      .BeginFaceView({110, 10, 20})
      .Text("CHECK", {0, 0, 0}, 4)
      .EndFaceView();
  QMXMkpMarkup* callout = MakeMarkup({.m_type = 0,
                                      .m_tessellation = MakeMarkupTessellation(calloutText),
                                      .m_name = "Callout"});

  QMXMkpAnnotationSet* set = MakeAnnotationSet({MakeAnnotationItem(note), MakeAnnotationItem(radius),
                                                MakeAnnotationItem(datum), MakeAnnotationItem(roughness),
                                                MakeAnnotationItem(frame)});
  // Views: the pin moves and the block hides in the first; each of the first two views has a
  // note of its own.
  QMXRiRepresentationItem* pin = MakeBody(TetraMesh(10), "Pin body");
  MarkupStream viewText;
  viewText.Font(0, 4).Text("SECTION A-A", {50, -20, 0}, 4);
  MarkupStream planeText;
  planeText.Font(0, 4).Text("TOP NOTES", {10, 10, 20}, 4);
  QMXMkpMarkup* viewNote = MakeMarkup(
      {.m_type = QMX_MARKUP_TEXT, .m_tessellation = MakeMarkupTessellation(viewText), .m_name = "View note"});
  QMXMkpMarkup* planeNote = MakeMarkup(
      {.m_type = QMX_MARKUP_TEXT, .m_tessellation = MakeMarkupTessellation(planeText), .m_name = "Plane note"});
  std::vector<QMXMkpView*> views =
      MakeSampleViews(pin, block, static_cast<QMXEntity*>(MakeAnnotationItem(viewNote)),
                      static_cast<QMXEntity*>(MakeAnnotationItem(planeNote)));
  QMXAsmPartDefinition* part = MakePart({block, pin}, "Block part", {set, MakeAnnotationItem(note), MakeAnnotationItem(text), MakeAnnotationItem(callout)}, views);
  QMXAsmProductOccurrence* root = MakeOccurrence({.m_name = "Block", .m_part = part});
  return MakeModelFile({root}, 1.0, "annotated");
}

}  // namespace samples
