// The markup tessellation decoder: walks the code words and doubles of a stream with one
// running position in each and turns the entries into PMI objects.
#include "MarkupDecoder.h"

#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>

#include "FormattedText.h"
#include "KFolvoQuarixImporter.h"
#include "MarkupCodeWords.h"
#include "ProgressRelay.h"
#include "QuarixBinding.h"
#include "UnicodeText.h"
#include "vorlan.h"
#include "vorlan_materials.h"

namespace {

using Matrix = float[16];

// Entries 0, 5, 10 and 15 are the diagonal of a 4 x 4 matrix held as sixteen floats, hence the
// test on i % 5.
void SetIdentity(float* m) {
  for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}
// The comparison is exact. A matrix that is back at identity only up to rounding counts as a
// placement, which costs a transform per point and changes nothing else.
bool IsIdentity(const float* m) {
  for (int i = 0; i < 16; ++i)
    if (m[i] != ((i % 5 == 0) ? 1.0f : 0.0f)) return false;
  return true;
}
// Row vectors: a point is placed by `a` first, then by `b`.
void Multiply(const float* a, const float* b, float* out) {
  // The product is built in a local array because `out` may be one of the operands: the decoder
  // multiplies into the accumulated matrix while reading it as `b`.
  float r[16];
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      float s = 0.0f;
      for (int k = 0; k < 4; ++k) s += a[i * 4 + k] * b[k * 4 + j];
      r[i * 4 + j] = s;
    }
  for (int i = 0; i < 16; ++i) out[i] = r[i];
}
// The translation stands in m[12] to m[14]. The fourth column is not read, so the matrix must be
// affine. With the identity and m[12] = 5, the point (1, 2, 3) goes to (6, 2, 3).
KPoint Transform(const KPoint& p, const float* m) {
  return KPoint(p.x * m[0] + p.y * m[4] + p.z * m[8] + m[12], p.x * m[1] + p.y * m[5] + p.z * m[9] + m[13],
                p.x * m[2] + p.y * m[6] + p.z * m[10] + m[14]);
}
float Length(const float* v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }
// A vector of no length stays as it is instead of being divided by zero; the matrix entry rejects
// it later through the cross product.
void Normalise(float* v) {
  const float length = Length(v);
  if (length > 0.0f)
    for (int i = 0; i < 3; ++i) v[i] /= length;
}

// What earlier entries of a stream have set for the later ones. Each Decode call makes its own, so
// a picture pattern starts from these defaults and its changes do not reach the stream that draws
// it.
struct DecoderState {
  KPoint colour{1.0f, 1.0f, 1.0f};
  PMI::TextAttributes attributes;
  // This flag and frameDraw are switched on by a block entry that owns doubles and off by one that
  // owns none. While either is on, plain polyline entries are stepped over and matrices place text
  // instead of geometry.
  bool faceView = false;
  bool frameDraw = false;
  K_UTF8 linePattern;
  // Length of the Y axis of the last matrix opened. It multiplies the height of each text and
  // returns to 1 when a matrix block closes.
  float fontScale = 1.0f;
  KPoint insertionPoint;
  // Placement applied to points as they are read. Opening a matrix block multiplies `block` in,
  // and closing it multiplies the inverse in.
  Matrix accumulated;
  Matrix block;
  DecoderState() {
    SetIdentity(accumulated);
    SetIdentity(block);
  }
};

constexpr std::size_t kMaxPatternDepth = 64;

// One instance serves one markup. Decode and DecodePattern call each other for nested patterns,
// and both append straight to the caller's lists, so after a failure the caller has to cut the
// lists back.
class Decoder {
 public:
  Decoder(KFolvoQuarixImporter& importer, std::vector<PMI::Polyline>& polylines, std::vector<PMI::Polygon>& polygons,
          std::vector<PMI::String>& strings, std::vector<PMI::TextAttributes>& attributes, PMI::Options* options)
      : m_importer(importer),
        m_polylines(polylines),
        m_polygons(polygons),
        m_strings(strings),
        m_attributes(attributes),
        m_options(options) {}

  bool Decode(const QMXTessBaseData& base, const QMXTessMarkupData& markup);

 private:
  bool DecodePattern(std::uint32_t index);
  // n whole points from the doubles, placed by the accumulated matrix.
  std::vector<KPoint> Points(const double* doubles, std::uint32_t count, const DecoderState& state) const;

  KFolvoQuarixImporter& m_importer;
  std::vector<PMI::Polyline>& m_polylines;
  std::vector<PMI::Polygon>& m_polygons;
  std::vector<PMI::String>& m_strings;
  std::vector<PMI::TextAttributes>& m_attributes;
  // May be null; then a face view changes no display option.
  PMI::Options* m_options;
  // Patterns being decoded, so that one that draws itself stops instead of recursing forever,
  // and a chain of distinct patterns stops at a depth that no real drawing reaches.
  std::unordered_set<const void*> m_openPatterns;
  // The records of each pattern that the markup draws, read once however often it is drawn
  // (the map's elements stay where they are, as their release needs).
  struct PatternRecords {
    QMXGraphVPicturePatternData pattern{};
    QMXTessBaseData base{};
    QMXTessMarkupData markup{};
    // Each flag says that its get succeeded, so that the destructor releases exactly the records
    // that were filled.
    bool havePattern = false;
    bool haveBase = false;
    bool haveMarkup = false;
    PatternRecords() = default;
    // A copy would carry the same flags and release the same records a second time.
    PatternRecords(const PatternRecords&) = delete;
    PatternRecords& operator=(const PatternRecords&) = delete;
    ~PatternRecords();
  };
  // Keyed by picture pattern index. DecodePattern holds a reference to its element while nested
  // patterns add more; this container keeps references valid when it grows, which a vector would
  // not.
  std::unordered_map<std::uint32_t, PatternRecords> m_patterns;

 public:
  // Entries decoded inside picture patterns, all patterns of the markup together: patterns
  // that draw others several times over expand exponentially with their depth.
  std::uint64_t m_patternEntries = 0;
  // Tells the caller which message to report; a false result alone does not say why decoding
  // stopped.
  bool m_overBudget = false;
  // A pattern was met kMaxPatternDepth patterns deep.
  bool m_tooDeep = false;
};

// The caller has to make sure that 3 * count doubles can be read. Callers pass whole points only,
// so one or two doubles left over at the end of an entry are ignored.
std::vector<KPoint> Decoder::Points(const double* doubles, std::uint32_t count, const DecoderState& state) const {
  std::vector<KPoint> points(count);
  // Tested once for the whole list, so that unplaced points skip the arithmetic and keep their
  // values exactly.
  const bool place = !IsIdentity(state.accumulated);
  for (std::uint32_t i = 0; i < count; ++i) {
    KPoint p(static_cast<float>(doubles[3 * i]), static_cast<float>(doubles[3 * i + 1]),
             static_cast<float>(doubles[3 * i + 2]));
    points[i] = place ? Transform(p, state.accumulated) : p;
  }
  return points;
}

// Calling a get with a null entity, or with UINT32_MAX for an index, releases the record. The
// order is the reverse of the reads, because markup and base were read through a pointer held in
// the pattern record.
Decoder::PatternRecords::~PatternRecords() {
  if (haveMarkup) QuarixFunctions.QMXTessMarkupGet(nullptr, &markup);
  if (haveBase) QuarixFunctions.QMXTessBaseGet(nullptr, &base);
  if (havePattern) QuarixFunctions.QMXGlobalGetGraphVPicturePatternData(UINT32_MAX, &pattern);
}

bool Decoder::DecodePattern(std::uint32_t index) {
  // Fetched at its first use in the markup and released with the decoder.
  const auto [at, first] = m_patterns.try_emplace(index);
  PatternRecords& records = at->second;
  // A failed read is remembered as well: the element stays in the map with its flags off, and
  // later uses neither try again nor draw anything.
  if (first) {
    records.pattern.m_size = sizeof records.pattern;
    records.havePattern = QuarixFunctions.QMXGlobalGetGraphVPicturePatternData(index, &records.pattern) == QMX_SUCCESS;
    if (records.havePattern && records.pattern.m_markup != nullptr) {
      records.base.m_size = sizeof records.base;
      records.markup.m_size = sizeof records.markup;
      records.haveBase = QuarixFunctions.QMXTessBaseGet(records.pattern.m_markup, &records.base) == QMX_SUCCESS;
      records.haveMarkup = QuarixFunctions.QMXTessMarkupGet(records.pattern.m_markup, &records.markup) == QMX_SUCCESS;
    }
  }
  const QMXTessMarkup* markup = records.havePattern ? records.pattern.m_markup : nullptr;
  // A pattern that cannot be read, or has no markup, draws nothing but does not spoil the markup
  // around it.
  if (markup == nullptr) return true;
  // The depth is tested first, so nothing is inserted once 64 patterns are open. Below that, a
  // failed insert means that this pattern is already being decoded further up, for example A
  // drawing B drawing A.
  if (m_openPatterns.size() >= kMaxPatternDepth || !m_openPatterns.insert(markup).second) {
    // Only the depth limit is noted for the message. A pattern that draws itself fails without
    // one.
    m_tooDeep = m_tooDeep || m_openPatterns.size() >= kMaxPatternDepth;
    return false;
  }
  const bool good = !(records.haveBase && records.haveMarkup) || Decode(records.base, records.markup);
  // The entry goes whatever the result, so that the same pattern can be drawn again later in the
  // stream; only patterns open at the same time are refused.
  m_openPatterns.erase(markup);
  return good;
}

bool Decoder::Decode(const QMXTessBaseData& base, const QMXTessMarkupData& markup) {
  using namespace MarkupCode;
  // A stream without codes or coordinates is an empty drawing and not an error.
  if (markup.m_codeCount == 0 || markup.m_codes == nullptr || base.m_coordinates == nullptr) return true;
  const std::uint32_t* codes = markup.m_codes;
  const std::uint64_t codeCount = markup.m_codeCount;
  const double* doubles = base.m_coordinates;
  const std::uint64_t doubleCount = base.m_coordinateCount;
  DecoderState state;
  // q counts code words and p counts doubles. Both have 64 bits, so adding an entry's 32-bit
  // counts cannot wrap before the range checks.
  std::uint64_t q = 0;
  std::uint64_t p = 0;
  // An entry needs two words, its type and count word and its number of doubles; a single word
  // left at the end is ignored.
  while (q + 1 < codeCount) {
    // Only entries inside patterns count, since the outer stream is bounded by its own length.
    // Patterns that each draw the next one twice, twenty deep, would come to over a million
    // entries; the walk stops after 131072.
    if (!m_openPatterns.empty() && ++m_patternEntries > kMaxPatternEntries) {
      m_overBudget = true;
      return false;
    }
    const std::uint32_t w = codes[q];
    const std::uint32_t c = CountField(w);
    const std::uint32_t owned = codes[q + 1];
    // Every entry's data words and doubles lie inside the lists; blocks, which the walk enters,
    // own their content's doubles too, so they need only what they read themselves.
    if (q + 2 + c > codeCount) return false;
    const bool enteredBlock = IsExtraData(w) && (TypeField(w) == kFaceView || TypeField(w) == kFrameDraw);
    const bool matrix = !IsExtraData(w) && (w & kMatrixFlag) != 0;
    if (!enteredBlock && !matrix && p + owned > doubleCount) return false;
    const double* at = doubles + p;
    // By default the walk steps over the entry with all its data. Blocks and matrices replace both
    // positions below so that their content is walked too.
    std::uint64_t nextQ = q + 2 + c;
    std::uint64_t nextP = p + owned;

    if (IsExtraData(w)) {
      switch (TypeField(w)) {
        case kTriangles: {
          // Whole triangles only; doubles that do not fill another one are passed over.
          for (std::uint32_t t = 0; t < owned / kTriangleDoubles; ++t) {
            PMI::Polygon polygon;
            polygon.SetPoints(Points(at + kTriangleDoubles * t, 3, state));
            polygon.SetRGBColor(state.colour);
            m_polygons.push_back(std::move(polygon));
          }
          break;
        }
        case kFaceView:
        case kFrameDraw: {
          bool& flag = TypeField(w) == kFaceView ? state.faceView : state.frameDraw;
          // Step over the two header words only. The words that c counts are the block's content,
          // and the walk reads them as entries of their own.
          nextQ = q + 2;
          nextP = p;
          // An entry that owns no doubles closes the block.
          if (owned == 0) {
            flag = false;
            break;
          }
          // The early range check left this block out, so its anchor is checked here, before the
          // reads below.
          if (p + kAnchorDoubles > doubleCount) return false;
          flag = true;
          if (TypeField(w) == kFaceView && m_options != nullptr) m_options->SetDisplayParallelToScreen(true);
          Matrix anchor;
          // The text orientation becomes a pure translation to the anchor, replacing whatever an
          // earlier matrix set.
          SetIdentity(anchor);
          anchor[12] = static_cast<float>(at[0]);
          anchor[13] = static_cast<float>(at[1]);
          anchor[14] = static_cast<float>(at[2]);
          PMI::Orientation orientation;
          orientation.SetMatrix(anchor);
          state.attributes.SetOrientation(orientation);
          // Only the anchor is consumed; the doubles after it belong to the entries in the block.
          nextP = p + kAnchorDoubles;
          break;
        }
        case kPicturePattern:
          if (c < 1) return false;
          if (!DecodePattern(codes[q + 2])) return false;
          break;
        case kColor: {
          if (c < 1) return false;
          QMXGraphRgbColorData colour{};
          colour.m_size = sizeof colour;
          // When the colour cannot be read, the one in force stays.
          if (QuarixFunctions.QMXGlobalGetGraphRgbColorData(codes[q + 2], &colour) == QMX_SUCCESS) {
            state.colour = KPoint(static_cast<float>(colour.m_red), static_cast<float>(colour.m_green),
                                  static_cast<float>(colour.m_blue));
            QuarixFunctions.QMXGlobalGetGraphRgbColorData(UINT32_MAX, &colour);
          }
          break;
        }
        case kLinePattern:
          // An entry without a data word ends the use of a pattern, and later polylines get none.
          state.linePattern.Clear();
          if (c != 0) m_importer.DefineLinePattern(state.linePattern, codes[q + 2]);
          break;
        case kFont: {
          if (c < 2) return false;
          // Two data words together hold the font key, hence the check for c < 2.
          const QMXFontKeyData key = UnpackFontKey(codes[q + 2], codes[q + 3]);
          QMXFontData font{};
          font.m_size = sizeof font;
          if (QuarixFunctions.QMXGlobalFontKeyGet(&key, &font) == QMX_SUCCESS) {
            state.attributes.SetFontSize(static_cast<float>(font.m_fontSize));
            // The name has to be handed over before the release below, as it belongs to the
            // record.
            if (font.m_familyName != nullptr) state.attributes.SetFontName(font.m_familyName);
            QuarixFunctions.QMXGlobalFontKeyGet(nullptr, &font);
          }
          state.attributes.SetFormat(key.m_attributes);
          break;
        }
        case kText: {
          if (c < 1 || owned < kTextDoubles) return false;
          const float height = static_cast<float>(at[1]);
          const std::uint32_t index = codes[q + 2];
          // A bad index gives an empty text instead of being dropped, so strings and attributes
          // keep the same length and matching positions.
          const char* text = (index < markup.m_textCount && markup.m_texts != nullptr) ? markup.m_texts[index] : nullptr;
          K_UTF8 utf8;
          utf8.SetEncodedText(text != nullptr ? text : "");
          m_strings.emplace_back(utf8.EncodedText() != nullptr ? utf8.EncodedText() : "");
          state.attributes.SetRGBColor(state.colour);
          // Replaces the size that a font entry set. A text height of 3 under a matrix with a Y
          // axis of length 4 gives 12.
          state.attributes.SetFontSize(state.fontScale * height);
          if (state.frameDraw) {
            state.attributes.SetFontSizeUnits(2);
            state.attributes.SetInsertionPoint(state.insertionPoint);
          } else {
            state.attributes.SetFontSizeUnits(1);
            // Outside both kinds of block no insertion point is set here, and the orientation
            // alone places the text.
            if (state.faceView) state.attributes.SetInsertionPoint(state.insertionPoint);
          }
          m_attributes.push_back(state.attributes);
          break;
        }
        case kPolygon: {
          PMI::Polygon polygon;
          polygon.SetPoints(Points(at, owned / 3, state));
          polygon.SetRGBColor(state.colour);
          m_polygons.push_back(std::move(polygon));
          break;
        }
        // Other types are stepped over by their counts, which were already checked against the
        // lists.
        default:
          break;
      }
    } else if (matrix) {
      // As with the blocks above, the content is walked; the entry itself reads no more than its
      // matrix.
      nextQ = q + 2;
      nextP = p;
      if (owned != 0) {
        if (p + kMatrixDoubles > doubleCount) return false;
        float x[3] = {static_cast<float>(at[0]), static_cast<float>(at[1]), static_cast<float>(at[2])};
        // The stream's matrix has four doubles to a row: X starts at 0, Y at 4 and the translation
        // at 12.
        float y[3] = {static_cast<float>(at[4]), static_cast<float>(at[5]), static_cast<float>(at[6])};
        const float lengthX = Length(x);
        const float lengthY = Length(y);
        state.fontScale = lengthY;
        if (state.faceView || state.frameDraw) {
          // Inside a block the matrix leaves the accumulated placement alone and only shapes and
          // places text. X of length 2 and Y of length 4 give a width scale of 0.5.
          state.attributes.SetWidthScale(lengthY != 0.0f ? lengthX / lengthY : 1.0f);
          const double unit = m_importer.m_modelUnit;
          state.insertionPoint = KPoint(static_cast<float>(at[12] / unit), static_cast<float>(at[13] / unit),
                                        static_cast<float>(at[14] / unit));
        } else {
          // Scale goes to the font and not to the points: X = (2, 0, 0) and Y = (0, 3, 0) become
          // unit axes with Z = (0, 0, 1), while fontScale stays 3.
          Normalise(x);
          Normalise(y);
          float z[3];
          KC_Compute_Cross_Product(x, y, z);
          // X and Y along one line (or of no length) place every later point on that line, and
          // the block could never be undone at its close: the stream is broken.
          if (!(Length(z) > 0.0f)) return false;
          // Elements 3, 7, 11 and 15 are not written; they keep the identity's values, which the
          // affine transform relies on.
          for (int i = 0; i < 3; ++i) {
            state.block[i] = x[i];
            state.block[4 + i] = y[i];
            state.block[8 + i] = z[i];
            state.block[12 + i] = static_cast<float>(at[12 + i]);
          }
          // The new block comes first, so its points are placed in the block and then by what was
          // in force before.
          Multiply(state.block, state.accumulated, state.accumulated);
          PMI::Orientation orientation;
          orientation.SetMatrix(state.accumulated);
          state.attributes.SetOrientation(orientation);
        }
        nextP = p + kMatrixDoubles;
      } else {
        Matrix inverse;
        // Closing undoes the opening: the accumulated matrix was block * before, so inverse *
        // accumulated gives `before` again. With `block` at identity this changes nothing.
        if (!KC_Compute_Matrix_Inverse(state.block, inverse)) return false;
        Multiply(inverse, state.accumulated, state.accumulated);
        SetIdentity(state.block);
        state.fontScale = 1.0f;
      }
    } else if (!state.faceView && !state.frameDraw) {
      PMI::Polyline polyline;
      polyline.SetPoints(Points(at, owned / 3, state));
      polyline.SetRGBColor(state.colour);
      // Without a pattern the polyline's own default is left untouched.
      if (state.linePattern.EncodedLength() != 0) polyline.SetLinePattern(state.linePattern.EncodedText());
      m_polylines.push_back(std::move(polyline));
    }
    // q grows by at least 2 in every round, so the walk ends even when an entry has no data.
    q = nextQ;
    p = nextP;
  }
  return true;
}

}  // namespace

bool DecodeMarkupTessellation(KFolvoQuarixImporter& importer, const QMXTessBaseData& base,
                              const QMXTessMarkupData& markup, std::vector<PMI::Polyline>& polylines,
                              std::vector<PMI::Polygon>& polygons, std::vector<PMI::String>& strings,
                              std::vector<PMI::TextAttributes>& attributes, PMI::Options* options) {
  // The lists may already hold objects of earlier markups; these sizes mark where this one begins.
  const std::size_t sizes[4] = {polylines.size(), polygons.size(), strings.size(), attributes.size()};
  PMI::Options before = options != nullptr ? *options : PMI::Options();
  Decoder decoder(importer, polylines, polygons, strings, attributes, options);
  if (decoder.Decode(base, markup)) return true;
  // A broken stream or a pattern that contains itself sets neither flag and is dropped without a
  // message.
  if (decoder.m_overBudget)
    ReportProgressMessage(FormattedText("Skipped a markup: its picture patterns expand to more than %u entries.\n",
                                        static_cast<unsigned>(kMaxPatternEntries))
                              .Text());
  else if (decoder.m_tooDeep)
    ReportProgressMessage(FormattedText("Skipped a markup: its picture patterns nest deeper than %d.\n",
                                        static_cast<int>(kMaxPatternDepth))
                              .Text());
  // The decoder only appends, so resizing removes just what this markup added.
  polylines.resize(sizes[0]);
  polygons.resize(sizes[1]);
  strings.resize(sizes[2]);
  attributes.resize(sizes[3]);
  if (options != nullptr) *options = before;
  return false;
}

void KFolvoQuarixImporter::ImportMarkupTessellation(const QMXTessMarkup* tessellation, const QMXTessBaseData& base) {
  QMXTessMarkupData markup{};
  markup.m_size = sizeof markup;
  if (QuarixFunctions.QMXTessMarkupGet(tessellation, &markup) != QMX_SUCCESS) return;
  std::vector<PMI::Polyline> polylines;
  std::vector<PMI::Polygon> polygons;
  std::vector<PMI::String> strings;
  std::vector<PMI::TextAttributes> attributes;
  DecodeMarkupTessellation(*this, base, markup, polylines, polygons, strings, attributes, nullptr);
  // Released only after decoding, which reads the codes and texts in place.
  QuarixFunctions.QMXTessMarkupGet(nullptr, &markup);
}
