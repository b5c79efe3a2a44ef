// The markup tessellation decoder on streams from the input: a count and the code words, a
// count and the doubles, then texts separated by zero bytes. A stream the decoder refuses
// leaves the caller's lists as they were; nothing stays checked out of the library.
#include <memory>
#include <vector>

#include "FuzzSupport.h"
#include "KFolvoQuarixImporter.h"
#include "MarkupDecoder.h"
#include "QMXLIBS.h"
#include "QMXStandIn.h"
#include "QuarixBinding.h"
#include "vorlan.h"
#include "vorlan_testing.h"

// Turns the fuzz input into a markup tessellation and runs DecodeMarkupTessellation on it, with an
// importer whose target is a segment opened just before. Library and database are reset before the
// run and again after the checks, so one input does not see what another left behind.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input input(data, size);
  std::vector<std::uint32_t> codes(input.Byte());
  for (std::uint32_t& code : codes) code = input.Word();
  std::vector<double> doubles(input.Byte());
  for (double& value : doubles) value = input.Double();
  std::vector<std::string> texts;
  const std::string rest = input.Bytes(input.Left());
  // For "a\0b" the first pass takes "a" and moves on to 2; the second finds no zero, so end is cut
  // to the size 3 and "b" ends the list. Two zeros in a row give an empty text.
  for (std::size_t at = 0; at < rest.size() && texts.size() < 8;) {
    const std::size_t end = std::min(rest.find('\0', at), rest.size());
    texts.push_back(rest.substr(at, end - at));
    at = end + 1;
  }
  // These point into the strings of texts, which must not grow or change from here on.
  std::vector<char*> textPointers;
  for (std::string& text : texts) textPointers.push_back(text.data());

  vorlan::testing::ResetDatabase();
  QMXStandInReset();
  FUZZ_REQUIRE(InitializeQuarix() == KFileIOResult::Success);
  const KKey target = KC_Open_Segment("/target");
  KC_Close_Segment();
  {
    // The importer and the decoded lists go out of scope before the live gets and open segments
    // are counted.
    KFolvoQuarixImporter importer(nullptr);
    importer.m_targetKey = target;
    QMXTessMarkupData markup{};
    markup.m_size = sizeof markup;
    markup.m_codeCount = static_cast<std::uint32_t>(codes.size());
    markup.m_codes = codes.empty() ? nullptr : codes.data();
    markup.m_textCount = static_cast<std::uint32_t>(textPointers.size());
    markup.m_texts = textPointers.empty() ? nullptr : textPointers.data();
    QMXTessBaseData base{};
    base.m_size = sizeof base;
    // An empty coordinate list still gets a valid pointer, while empty code and text lists are
    // passed as null.
    static double none = 0.0;
    base.m_coordinateCount = static_cast<std::uint32_t>(doubles.size());
    base.m_coordinates = doubles.empty() ? &none : doubles.data();
    std::vector<PMI::Polyline> polylines;
    std::vector<PMI::Polygon> polygons;
    std::vector<PMI::String> strings;
    std::vector<PMI::TextAttributes> attributes;
    PMI::Options options;
    if (!DecodeMarkupTessellation(importer, base, markup, polylines, polygons, strings, attributes, &options)) {
      FUZZ_REQUIRE(polylines.empty() && polygons.empty() && strings.empty() && attributes.empty());
    }
    FUZZ_REQUIRE(strings.size() == attributes.size());
  }
  FUZZ_REQUIRE(QMXStandInLiveGets() == 0);
  FUZZ_REQUIRE(vorlan::testing::OpenDepth() == 0);
  QMXStandInReset();
  vorlan::testing::ResetDatabase();
  return 0;
}
