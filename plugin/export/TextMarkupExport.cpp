// The text encoder: one kit text as entries of a markup tessellation code stream, and the font
// family lookup behind its font entries.
#include "TextMarkupExport.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "ExportContext.h"
#include "FormattedText.h"
#include "PmiMarkupExport.h"
#include "QuarixBinding.h"
#include "ThreadLocaleSwitch.h"
#include "UnicodeText.h"
#include "vorlan.h"
#include "vorlan_geometry_queries.h"

namespace {

// Turns one kit text into codes, doubles and string pointers of a markup stream, and wraps such
// streams as tessellations and annotation items. The encoder reads net attributes along the
// context's key path, so a caller pushes the text's key first and pops it afterwards. It appends
// an optional block, colour and font, then measures and places each line. Failures it detects roll
// the stream back to a mark taken at the start. The font family lookup fills a table in the
// context on first use, and later texts share it.
constexpr std::size_t kReservedEntries = 4096;
constexpr int kOptionRoom = 4096;
constexpr int kFontInfoRoom = 1024;

// None puts the position into each line's matrix. The other two put it into an enclosing block,
// used when the text's transform option is "off"; the unit of its size chooses between them.
enum class Block { None, FaceView, FrameDraw };

// The length test comes first because size() - n is unsigned and would wrap for a text shorter
// than the tail.
bool EndsWith(const std::string& text, const char* tail) {
  const std::size_t n = std::strlen(tail);
  return text.size() >= n && text.compare(text.size() - n, n, tail) == 0;
}

// A number of the kit's option and font texts, which write "." whatever the user's locale; 0 when
// the text holds none.
double ReadKitNumber(const char* text) {
  // atof takes its decimal separator from the thread's locale: where that is a comma, "0.0008"
  // would stop at the point and read as 0.
  const ThreadLocaleSwitch c(ThreadLocaleSwitch::FormattingLocale());
  return std::atof(text);
}

void Identity(float* m) {
  // In a 16-element matrix the indices 0, 5, 10 and 15 are the diagonal, exactly the multiples of
  // 5.
  for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

// One net text-font option along the path; false when no segment sets it.
bool NetFontOption(int depth, const KKey* keys, const char* which, std::string& value) {
  std::string buffer(kOptionRoom, '\0');
  const bool found = KC_PShow_One_Net_Text_Font(depth, keys, which, buffer.data(), kOptionRoom);
  // Assigning through c_str() cuts the padding at the first NUL. The value is replaced even when
  // the option is not found, so an earlier content does not survive.
  value.assign(buffer.c_str());
  return found;
}

// The text's units in its own encoding, converted to UTF-8 through the text class of that
// coding; with kCodePage the narrow units are text in the user's code page.
template <class Unit, class Text, bool kCodePage = false>
bool ReadUnitsAsUtf8(KKey text, std::size_t room, std::string& utf8) {
  // The room counts units, not bytes, and includes the terminator; the zero fill keeps the text
  // terminated if fewer units are written.
  std::vector<Unit> units(room, 0);
  float x = 0, y = 0, z = 0;
  char shown[64] = {};
  if (!KC_Show_Text_With_Encoding(text, &x, &y, &z, shown, sizeof shown, units.data(), static_cast<int>(room)))
    return false;
  Text source;
  if constexpr (kCodePage) source = Text(static_cast<const char*>(units.data()));
  else source.SetEncodedText(units.data());
  const K_UTF8 converted(source);
  // The bytes belong to the local conversion object, so they are copied before it goes out of
  // scope; a null result becomes an empty text.
  const char* bytes = converted.EncodedText();
  utf8.assign(bytes != nullptr ? bytes : "");
  return true;
}

// The text of the key in UTF-8; false for an encoding that has no conversion.
bool ReadTextAsUtf8(KKey text, std::string& utf8) {
  char encoding[64] = {};
  KC_Show_Text_Encoding(text, encoding, sizeof encoding);
  int length = 0;
  KC_Show_Text_Length(text, &length);
  // A negative length must be refused before the cast to an unsigned size.
  if (length < 0) return false;
  const std::size_t room = static_cast<std::size_t>(length) + 1;
  const std::string name = encoding;
  if (name == "utf8") return ReadUnitsAsUtf8<char, K_UTF8>(text, room, utf8);
  if (name == "iso latin one") return ReadUnitsAsUtf8<char, K_UTF8, true>(text, room, utf8);
  // "wcs" names the platform's wchar_t, so its width picks the branch: two bytes are read here as
  // UTF-16, any other width falls through to the UTF-32 case.
  if (name == "utf16" || name == "unicode" || (name == "wcs" && sizeof(wchar_t) == 2))
    return ReadUnitsAsUtf8<unsigned short, Utf16String>(text, room, utf8);
  // Wide characters are UTF-32 here.
  if (name == "utf32" || name == "wcs") return ReadUnitsAsUtf8<wchar_t, Utf32String>(text, room, utf8);
  return false;
}

// As AlignLine uses them, h and v say which point of the whole box sits on the insertion point,
// and j how a shorter line lies within the box's width.
struct Alignment {
  char h = '<';
  char v = 'v';
  char j = '[';
};

// One leading dot is skipped: ".*v|" gives h '*', v 'v' and j '|'. Characters after the third are
// ignored. The output may already hold refused characters when the result is false, so use it only
// on true.
bool ParseAlignment(const std::string& text, Alignment& out) {
  std::size_t at = (!text.empty() && text[0] == '.') ? 1 : 0;
  if (text.size() < at + 3) return false;
  out.h = text[at];
  out.v = text[at + 1];
  out.j = text[at + 2];
  // strchr also matches the terminating NUL of its set, so NUL characters need their own tests.
  return std::strchr("<*>", out.h) != nullptr && std::strchr("^*v", out.v) != nullptr &&
         std::strchr("[|]", out.j) != nullptr && out.h != '\0' && out.v != '\0' && out.j != '\0';
}

// The translation of line i of n within the text's box.
void AlignLine(const Alignment& a, float W, float w, float A, float h, std::size_t i, std::size_t n, float* P) {
  // W is the box width and w the line's. With W = 10, w = 4, h '*' and j ']', x is 10 / 2 - 4 = 1:
  // the line covers 1 to 5 and ends at the right edge of a box centred on 0.
  float x = 0.0f;
  if (a.j == '[') x = a.h == '<' ? 0.0f : a.h == '*' ? -W / 2 : -W;
  else if (a.j == ']') x = a.h == '<' ? W - w : a.h == '*' ? W / 2 - w : -w;
  else x = a.h == '<' ? (W - w) / 2 : a.h == '*' ? -w / 2 : -W / 2 - w / 2;
  float y = 0.0f;
  // A single line has its own case because the interpolation below divides by n - 1.
  if (n == 1) {
    y = a.v == '^' ? -A : a.v == '*' ? -A / 2 : 0.0f;
  } else {
    const float fi = static_cast<float>(i);
    const float fn = static_cast<float>(n);
    // t runs from 1 on the first line to 0 on the last and spreads the slack d between line pitch
    // A and line height h. With 'v', n = 3, A = 2 and h = 1.5, y is 4.5, 2.25 and 0: the first
    // line's top reaches 4.5 + 1.5 = 6, the box height, and the last line sits on the bottom.
    const float t = 1.0f - fi / (fn - 1.0f);
    const float d = A - h;
    if (a.v == 'v') y = t * d + (fn - fi - 1.0f) * A;
    else if (a.v == '^') y = -((fi + 1.0f) * A - t * d);
    else y = t * d + (fn / 2.0f - fi - 1.0f) * A;
  }
  // The offset is added to the translation elements, so the caller passes an identity matrix to
  // get the offset alone.
  P[12] += x;
  P[13] += y;
}

// Rotation of the x axis onto the text path (its z ignored).
void PathRotation(int depth, const KKey* keys, float* R) {
  float path[3] = {1, 0, 0};
  KC_PShow_Net_Text_Path(depth, keys, &path[0], &path[1], &path[2]);
  path[2] = 0.0f;
  const float xAxis[3] = {1, 0, 0};
  const double a = KC_Compute_Vector_Angle(xAxis, path);
  // For parallel vectors the cross product vanishes and normalising it would divide by zero;
  // angles near 0 and near 180 degrees are therefore handled without it.
  if (std::fabs(a) < 1e-5) {
    Identity(R);
  } else if (std::fabs(a) > 179.99999 && std::fabs(a) < 180.00001) {
    KC_Compute_Rotation_Matrix(0, 0, a, R);
  } else {
    float axis[3];
    // With the path's z cleared the axis is parallel to z, and its sign carries the direction of
    // the turn: path (0, 1, 0) gives (0, 0, 1), path (0, -1, 0) gives (0, 0, -1).
    KC_Compute_Cross_Product(xAxis, path, axis);
    const double length = KC_Compute_Vector_Length(axis);
    KC_Compute_Offaxis_Rotation(axis[0] / length, axis[1] / length, axis[2] / length, a, R);
  }
}

// Puts the stream back to the sizes it had before a text began.
struct StreamMark {
  // Only sizes are kept, so the mark holds as long as the stream has merely grown since. Entries
  // added before the mark, such as an annotation's leader lines, survive a restore.
  explicit StreamMark(const MarkupStream& s)
      : codes(s.codes.size()), doubles(s.doubles.size()), texts(s.texts.size()), strings(s.strings.size()) {}
  void Restore(MarkupStream& s) const {
    s.codes.resize(codes);
    s.doubles.resize(doubles);
    // The text pointers go before the strings they point into.
    s.texts.resize(texts);
    while (s.strings.size() > strings) s.strings.pop_back();
  }
  std::size_t codes, doubles, texts, strings;
};

// Capacity is only ever raised, so calling this for each text of an annotation costs nothing after
// the first. Longer streams still grow as usual.
void ReserveAtLeast(MarkupStream& s) {
  if (s.codes.capacity() < kReservedEntries) s.codes.reserve(kReservedEntries);
  if (s.doubles.capacity() < kReservedEntries) s.doubles.reserve(kReservedEntries);
  if (s.texts.capacity() < kReservedEntries) s.texts.reserve(kReservedEntries);
}

}  // namespace

// The text's extent in a nameless segment below the measuring segment, set to the font.
void MeasureText(const std::string& measuringSegment, const std::string& font, bool faceView, const std::string& text,
                 float& width, float& height) {
  // Cleared first, so a measure that writes nothing reads as no extent.
  width = 0.0f;
  height = 0.0f;
  KC_Open_Segment(measuringSegment.c_str());
  const KKey scratch = KC_Open_Segment("");
  KC_Set_Text_Font(font.c_str());
  if (faceView) KC_Set_Text_Font("transforms = on");
  KC_Compute_Text_Extent_With_Enc(".", "utf8", text.c_str(), &width, &height);
  // The measure above uses "." and needs the scratch segment open; it is closed before it is
  // deleted, and the measuring segment is closed last.
  KC_Close_Segment();
  KC_Delete_By_Key(scratch);
  KC_Close_Segment();
}

double PointsToSru(const std::string& measuringSegment, const std::string& font) {
  char answer[kFontInfoRoom] = {};
  KC_Show_Font_Info(measuringSegment.c_str(), font.c_str(), "points to sru", answer, sizeof answer);
  const double v = ReadKitNumber(answer);
  // Zero stands for both a missing and an unreadable answer; the fallback also keeps the encoder
  // from dividing by zero.
  return v == 0.0 ? 0.0008 : v;
}

std::uint64_t FontFamilyHash(const std::string& text) {
  std::uint64_t hash = 14695981039346656037ull;
  for (const char c : text) {
    // tolower needs a value in the unsigned char range, hence the inner cast. The folding must
    // stay the same as in FontFamilyKeyEqual, since keys that compare equal have to hash equally.
    hash ^= static_cast<unsigned char>(std::tolower(static_cast<unsigned char>(c)));
    hash *= 1099511628211ull;
  }
  return hash;
}

bool FontFamilyKeyEqual::operator()(const std::string& a, const std::string& b) const {
  // Besides being quick, the size test keeps b[i] in range in the loop below.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

std::string FindFontFamily(ExportContext& context, const char* fontNames) {
  const std::string names = fontNames != nullptr ? fontNames : "";
  const std::string measuring = context.MeasuringSegment();
  // An empty table means that no search has filled it yet. The search stores names only; an empty
  // value marks a family name not asked for so far.
  if (context.fontFamilies.empty()) {
    KC_Begin_Font_Search(measuring.c_str(), "specific");
    int count = 0;
    KC_Show_Font_Count(&count);
    if (count > 0) context.fontFamilies.reserve(static_cast<std::size_t>(count));
    std::vector<char> name(kFontInfoRoom, '\0');
    while (KC_Find_Font(name.data(), kFontInfoRoom)) {
      std::string key = name.data();
      // Style variants share one entry: "Arial-Bold" is stored under "Arial".
      if (const std::size_t dash = key.find('-'); dash != std::string::npos) key.resize(dash);
      context.fontFamilies[key].clear();
    }
    KC_End_Font_Search();
  }
  // One field can be as long as the whole list, plus its terminator.
  std::vector<char> field(names.size() + 1, '\0');
  for (int i = 0; KC_Parse_String(names.c_str(), ",", i, field.data(), static_cast<int>(field.size())); ++i) {
    // "Arial, Courier New": the names are taken without the blanks around them.
    std::string name = field.data();
    // A name of blanks only becomes empty here: npos erases everything, and in the next step npos
    // + 1 is 0, which is valid on the empty string.
    name.erase(0, name.find_first_not_of(' '));
    name.erase(name.find_last_not_of(' ') + 1);
    const auto entry = context.fontFamilies.find(name);
    if (entry == context.fontFamilies.end()) continue;
    // The family name is asked for once per font and kept in the table. If the kit gives none, the
    // table's own key is used, so the kit's spelling replaces the list's.
    if (entry->second.empty()) {
      char family[kFontInfoRoom] = {};
      KC_Show_Font_Info(measuring.c_str(), name.c_str(), "family name", family, sizeof family);
      entry->second = family[0] != '\0' ? family : entry->first;
    }
    return entry->second;
  }
  return names;
}

bool EncodeTextTessellation(ExportContext& context, MarkupStream& stream, const float* anchor) {
  KeyPath& path = context.keyPath;
  const int depth = static_cast<int>(path.Depth());
  if (depth < 1) return false;
  const KKey* keys = path.Keys();
  const KKey text = keys[0];
  // Without a parent on the path, the segment that owns the text takes its place.
  const KKey segment = depth > 1 ? keys[1] : KC_Show_Owner_Original_Key(text);
  // Taken before the first append, so that every failure return below can undo the block, colour
  // and font codes as well.
  const StreamMark mark(stream);
  ReserveAtLeast(stream);
  const std::string measuring = context.MeasuringSegment();

  std::string size;
  NetFontOption(depth, keys, "size", size);
  std::string transform;
  NetFontOption(depth, keys, "transform", transform);

  float position[3] = {0, 0, 0};
  // Only the position is wanted here; the characters are read later with their encoding.
  KC_Show_Text(text, &position[0], &position[1], &position[2], nullptr, 0);
  const bool ownMatrix = KC_Show_Existence_By_Key(text, "modelling matrix") > 0;
  float own[16];
  Identity(own);
  if (ownMatrix) {
    KC_Open_Geometry(text);
    KC_Show_Modelling_Matrix(own);
    KC_Close_Geometry();
  }

  Block block = Block::None;
  std::size_t opening = 0, firstDouble = 0;
  if (transform == "off") {
    float at[3] = {position[0], position[1], position[2]};
    // A given anchor wins over the text's own position and matrix; an annotation passes the end of
    // its leader line.
    if (anchor != nullptr) {
      std::memcpy(at, anchor, sizeof at);
    } else if (ownMatrix) {
      KC_Compute_Transformed_Points(1, position, own, at);
    }
    block = (EndsWith(size, "oru") || EndsWith(size, "wsu")) ? Block::FaceView : Block::FrameDraw;
    if (block == Block::FaceView) BeginFaceViewBlock(at[0], at[1], at[2], stream.codes, stream.doubles);
    else BeginFrameDrawBlock(at[0], at[1], at[2], stream.codes, stream.doubles);
    // The Begin call has just left two codes and three doubles at the end of the stream. Their
    // indices are taken from the current sizes because the stream may already hold earlier
    // entries; the End call needs them.
    opening = stream.codes.size() - 2;
    firstDouble = stream.doubles.size() - 3;
  }

  float rgb[3] = {0, 0, 0};
  if (KC_PShow_Net_Explicit_Color(depth, keys, "text", "diffuse color", rgb, nullptr, 0, nullptr, 0))
    AppendColorCode(KPoint(rgb[0], rgb[1], rgb[2]), stream.codes);

  std::string fontName;
  bool hasFontKey = false;
  QMXFontKeyData fontKey{};
  if (NetFontOption(depth, keys, "name", fontName)) {
    auto on = [&](const char* which) {
      std::string value;
      return NetFontOption(depth, keys, which, value) && value == "on";
    };
    const bool bold = on("bold"), italic = on("italic"), underline = on("underline"),
               strikethrough = on("strikethrough"), overline = on("overline");
    std::string name = fontName;
    // A list in parentheses, "(Arial, Courier New)", loses them here; otherwise they would stick
    // to the first and last names in the lookup.
    if (name.size() >= 2 && name.front() == '(' && name.back() == ')') name = name.substr(1, name.size() - 2);
    const std::string family = FindFontFamily(context, name.c_str());
    fontKey = AppendFontCode(family.c_str(), bold, italic, underline, strikethrough, overline, stream.codes);
    hasFontKey = true;
  }

  std::string utf8;
  if (!ReadTextAsUtf8(text, utf8)) {
    mark.Restore(stream);
    return false;
  }
  std::vector<const std::string*> lines;
  // A final line feed yields an empty last line: "a\nb\n" gives "a", "b" and "". At least one line
  // results, so the division by n below is sound.
  for (std::size_t start = 0;;) {
    const std::size_t feed = utf8.find('\n', start);
    stream.strings.push_back(utf8.substr(start, feed == std::string::npos ? std::string::npos : feed - start));
    // Addresses are kept while more strings are appended, so the stream's string container must
    // not move its elements on push_back.
    lines.push_back(&stream.strings.back());
    if (feed == std::string::npos) break;
    start = feed + 1;
  }
  const std::size_t n = lines.size();

  std::string font(kOptionRoom, '\0');
  KC_PShow_Net_Text_Font(depth, keys, font.data(), kOptionRoom);
  // Cuts the padding, so the string's length matches the text the kit wrote.
  font.resize(std::strlen(font.c_str()));
  const bool faceView = block == Block::FaceView;
  float W = 0.0f, H = 0.0f;
  MeasureText(measuring, font, faceView, utf8, W, H);

  float horizontal = 1.0f, vertical = 1.0f;
  // For sizes in oru the segment's scaling enters the extent. The lengths of the matrix's first
  // two rows are its x and y factors, whatever the rotation: a row (0, 2, 0) still gives 2.
  if (EndsWith(size, "oru") && KC_Show_Existence_By_Key(segment, "modelling matrix") > 0) {
    float m[16];
    KC_Open_Segment_By_Key(segment);
    KC_Show_Modelling_Matrix(m);
    KC_Close_Segment();
    horizontal = static_cast<float>(KC_Compute_Vector_Length(m));
    vertical = static_cast<float>(KC_Compute_Vector_Length(m + 4));
  }
  // Extents inside a frame-draw block are converted from sru. With the fallback of 0.0008 the
  // factors are 1 / 0.0008 = 1250 across and 0.75 / 0.0008 = 937.5 up, so 0.08 by 0.016 becomes
  // 100 by 15.
  if (block == Block::FrameDraw) {
    const double v = PointsToSru(measuring, fontName);
    horizontal = static_cast<float>(horizontal * (1.0 / v));
    vertical = static_cast<float>(vertical * (0.75 / v));
  }
  W *= horizontal;
  H *= vertical;
  const float A = H / static_cast<float>(n);

  float L[16], T[16], S[16], R[16];
  Identity(L);
  Identity(T);
  // Inside a block the location already contains the position and own matrix, so T and L stay
  // identity there; applying them again would move the text twice.
  if (block == Block::None) {
    if (ownMatrix) std::memcpy(L, own, sizeof L);
    T[12] = position[0];
    T[13] = position[1];
    T[14] = position[2];
  }
  // A width scale that the kit leaves empty, or that reads as no number, keeps the width.
  std::string widthScale;
  NetFontOption(depth, keys, "width scale", widthScale);
  const double s = UsableWidthScale(ReadKitNumber(widthScale.c_str()));
  KC_Compute_Scale_Matrix(s, 1, 1, S);
  PathRotation(depth, keys, R);

  std::string alignmentText(64, '\0');
  KC_PShow_Net_Text_Alignment(depth, keys, alignmentText.data(), static_cast<int>(alignmentText.size()));
  Alignment alignment;
  if (!ParseAlignment(alignmentText.c_str(), alignment)) {
    mark.Restore(stream);
    return false;
  }

  for (std::size_t i = 0; i < n; ++i) {
    const std::string& line = *lines[i];
    // A single line is the whole text, whose measure is already scaled; with several lines each is
    // measured alone and gets the same factors.
    float w = W, h = A;
    if (n > 1) {
      MeasureText(measuring, font, faceView, line, w, h);
      w *= horizontal;
      h *= vertical;
    }
    double xs = 1.0, ys = 1.0;
    double boxWidth = 0.0, boxHeight = 0.0;
    // A box without extent is treated as a refused measure: it would divide by zero.
    if (hasFontKey &&
        QuarixFunctions.QMXGlobalFontTextBoxGet(&fontKey, line.c_str(), &boxWidth, &boxHeight) == QMX_SUCCESS &&
        boxWidth > 0.0 && boxHeight > 0.0) {
      // Stretches the library's text box to the kit's extent. With w = 100 and a box of 80, xs is
      // 1.25: the x axis grows by 1.25 and the width entry below becomes 100 / 1.25 = 80.
      xs = w / boxWidth;
      ys = h / boxHeight;
    }
    float P[16];
    Identity(P);
    AlignLine(alignment, W, w, A, h, i, n, P);
    // The order matters: the width scale acts first, then the alignment offset, path rotation,
    // position and the text's own matrix. The offset is therefore not widened by S, but does turn
    // with the path.
    KC_Compute_Matrix_Product(S, P, P);
    KC_Compute_Matrix_Product(P, R, P);
    KC_Compute_Matrix_Product(P, T, P);
    KC_Compute_Matrix_Product(P, L, P);

    stream.codes.push_back(MarkupCode::kMatrixWord);
    stream.codes.push_back(MarkupCode::kMatrixDoubles);
    const std::size_t first = stream.doubles.size();
    for (const float element : P) stream.doubles.push_back(element);
    for (int k = 0; k < 3; ++k) {
      // Only the x and y axis rows are scaled; elements 12 to 14 stay as they are, so the fit does
      // not shift the line.
      stream.doubles[first + static_cast<std::size_t>(k)] *= xs;
      stream.doubles[first + 4 + static_cast<std::size_t>(k)] *= ys;
    }
    stream.codes.push_back(MarkupCode::kTextWord);
    stream.codes.push_back(MarkupCode::kTextDoubles);
    // The index is taken before the pointer is appended and so names the entry that follows.
    stream.codes.push_back(static_cast<std::uint32_t>(stream.texts.size()));
    // Points into the stream's own strings, which must outlive any use of the texts.
    stream.texts.push_back(line.c_str());
    stream.doubles.push_back(static_cast<double>(static_cast<float>(w / xs)));
    stream.doubles.push_back(static_cast<double>(static_cast<float>(h / ys)));
    // A matrix code with no doubles ends the matrix opened for this line.
    stream.codes.push_back(MarkupCode::kMatrixWord);
    stream.codes.push_back(0);
  }

  bool closed = true;
  if (block == Block::FaceView) closed = EndFaceViewBlock(opening, firstDouble, stream.codes, stream.doubles);
  else if (block == Block::FrameDraw) closed = EndFrameDrawBlock(opening, firstDouble, stream.codes, stream.doubles);
  if (!closed) {
    mark.Restore(stream);
    return false;
  }
  return true;
}

QMXTessMarkup* ExportContext::CreateTextTessellation() {
  MarkupStream stream;
  // The key path must already have the text on top. The string pointers in the stream end with
  // this function, so the tessellation is made before it returns.
  if (!EncodeTextTessellation(*this, stream, nullptr)) return nullptr;
  return CreateMarkupTessellation(stream);
}

QMXTessMarkup* ExportContext::CreateAnnotationTessellation() {
  MarkupStream stream;
  // Read before the pushes below, which put other keys at index 0. From here on, each opened child
  // segment is also pushed, so that net attribute lookups follow the open segments.
  const KKey annotation = keyPath.Keys()[0];
  KC_Open_Segment_By_Key(annotation);
  KC_Open_Segment("conditions");
  keyPath.Push(KC_Create_Segment("."));

  float M[16];
  Identity(M);
  // M stays identity without a matrix, so the anchor can be transformed the same way in both
  // cases.
  const bool hasMatrix = KC_Show_Existence("modelling matrix") > 0;
  if (hasMatrix) {
    KC_Show_Modelling_Matrix(M);
    stream.codes.push_back(MarkupCode::kMatrixWord);
    stream.codes.push_back(MarkupCode::kMatrixDoubles);
    for (const float element : M) stream.doubles.push_back(element);
  }

  KC_Open_Segment("xarrow");
  keyPath.Push(KC_Create_Segment("."));
  float rgb[3] = {0, 0, 0};
  const bool coloured =
      KC_PShow_Net_Explicit_Color(static_cast<int>(keyPath.Depth()), keyPath.Keys(), "lines", "diffuse color", rgb, nullptr, 0,
                                  nullptr, 0);
  std::vector<PMI::Polyline> polylines;
  float anchor[3] = {0, 0, 0};
  bool anchored = false;
  float last[3] = {0, 0, 0};
  KC_Begin_Contents_Search(".", "lines, polylines");
  char type[64] = {};
  KKey item = -1;
  while (KC_Find_Contents(type, sizeof type, &item)) {
    PMI::Polyline polyline;
    if (coloured) polyline.SetRGBColor(KPoint(rgb[0], rgb[1], rgb[2]));
    std::vector<KPoint> points;
    if (std::strcmp(type, "line") == 0) {
      float p[6];
      KC_Show_Line(item, &p[0], &p[1], &p[2], &p[3], &p[4], &p[5]);
      points = {KPoint(p[0], p[1], p[2]), KPoint(p[3], p[4], p[5])};
    } else {
      int count = 0;
      KC_Show_Polyline_Count(item, &count);
      // The count sizes the buffer, so its sign is dropped.
      count = std::abs(count);
      std::vector<float> values(3 * static_cast<std::size_t>(count));
      KC_Show_Polyline(item, &count, values.data());
      for (std::size_t k = 0; k + 2 < values.size(); k += 3)
        points.emplace_back(values[k], values[k + 1], values[k + 2]);
    }
    // The last point of the last item that has points becomes the anchor; an empty polyline leaves
    // the earlier one in place.
    if (!points.empty()) {
      last[0] = points.back().x;
      last[1] = points.back().y;
      last[2] = points.back().z;
      anchored = true;
    }
    polyline.SetPoints(std::move(points));
    polylines.push_back(polyline);
  }
  KC_End_Contents_Search();
  // The texts are encoded outside the matrix block, so their anchor must carry M itself. Without
  // any line the anchor stays at the origin.
  if (anchored) KC_Compute_Transformed_Points(1, last, M, anchor);
  AppendPolylines(polylines, stream.codes, stream.doubles);
  keyPath.Pop();
  KC_Close_Segment();

  if (hasMatrix) {
    // Closed before the texts: the matrix applies to the leader lines only.
    stream.codes.push_back(MarkupCode::kMatrixWord);
    stream.codes.push_back(0);
  }

  KC_Open_Segment("matrix");
  keyPath.Push(KC_Create_Segment("."));
  KC_Open_Segment("text");
  keyPath.Push(KC_Create_Segment("."));
  bool encoded = true;
  // The keys are collected and the search ended before encoding, because the encoder opens
  // segments and geometry of its own. With no text at all the leader lines alone still make a
  // tessellation.
  std::vector<KKey> texts;
  KC_Begin_Contents_Search(".", "text");
  while (KC_Find_Contents(type, sizeof type, &item)) texts.push_back(KC_Show_Original_Key(item));
  KC_End_Contents_Search();
  for (const KKey text : texts) {
    keyPath.Push(text);
    encoded = EncodeTextTessellation(*this, stream, anchor);
    keyPath.Pop();
  }
  keyPath.Pop();
  KC_Close_Segment();
  keyPath.Pop();
  KC_Close_Segment();
  keyPath.Pop();
  KC_Close_Segment();
  KC_Close_Segment();

  // Tested only after all pops and closes, so the key path and the kit's open segments are
  // balanced on failure too.
  if (!encoded) return nullptr;
  return CreateMarkupTessellation(stream);
}

namespace {

// A markup of the tessellation named after the key, and its annotation item.
QMXEntity* NamedMarkupItem(ExportContext& context, KKey key, const char* prefix, std::int32_t type,
                           QMXTessMarkup* tessellation) {
  QMXMkpMarkup* markup = CreateMarkupRecord({type, 0}, tessellation);
  PointerText pointer(static_cast<std::uint64_t>(key), true);
  const std::string name = std::string(prefix) + pointer.Text();
  context.SetEntityName(markup, key, name.c_str());
  return CreateAnnotationItem(markup);
}

}  // namespace

QMXEntity* ExportContext::CreateTextMarkup(KKey text) {
  // The key is on the path only while the text is encoded; the item is then named from the
  // parameter.
  keyPath.Push(text);
  QMXTessMarkup* tessellation = CreateTextTessellation();
  keyPath.Pop();
  return NamedMarkupItem(*this, text, "Text.", 1, tessellation);
}

QMXEntity* ExportContext::CreateAnnotationMarkup(KKey segment) {
  // The pushed segment is the key that CreateAnnotationTessellation reads from the top of the
  // path.
  keyPath.Push(segment);
  QMXTessMarkup* tessellation = CreateAnnotationTessellation();
  keyPath.Pop();
  return NamedMarkupItem(*this, segment, "Annotation.", 0, tessellation);
}
