// Graphics of exported entities: colours, transparency and show/hide behaviour read along the
// key path, and the pictures, texture definitions, materials and texture applications of
// textured surfaces, each inserted once per export into the model file's global tables.
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "ExportContext.h"
#include "KFolvoQuarixImporter.h"
#include "QuarixBinding.h"
#include "ThreadLocaleSwitch.h"
#include "vorlan.h"
#include "vorlan_geometry_queries.h"
#include "vorlan_materials.h"

namespace {

constexpr std::uint32_t kNoStyle = 65535;
// Marks an absent or failed table entry. The insert functions set their result back to it when a
// call fails, so callers can store the result in the next record without a separate error path.
constexpr std::uint32_t kNoIndex = 0xFFFFFFFFu;
constexpr std::uint16_t kShown = 131;
constexpr std::uint16_t kHidden = 130;

std::uint32_t InsertRgbColor(const float rgb[3]) {
  QMXGraphRgbColorData color{};
  color.m_size = sizeof color;
  color.m_red = rgb[0];
  color.m_green = rgb[1];
  color.m_blue = rgb[2];
  std::uint32_t index = kNoIndex;
  if (QuarixFunctions.QMXGlobalInsertGraphRgbColor(&color, &index) != QMX_SUCCESS) index = kNoIndex;
  return index;
}

// A net colour of the faces along the path, starting from the given value.
std::uint32_t InsertNetColor(const KeyPath& path, const char* type, const char* channel, float r, float g, float b) {
  // The array is both input and output: the given colour goes in and is inserted as it stands if
  // the query leaves it alone. The texture and option texts are taken because the call returns
  // them, and are then dropped.
  float rgb[3] = {r, g, b};
  char texture[512] = "";
  char options[512] = "";
  // The query runs along the keys pushed so far, so the caller must have entered the segment in
  // the path before asking for its colours.
  KC_PShow_Net_Explicit_Color(static_cast<int>(path.Depth()), path.Keys(), type, channel, rgb, texture, options);
  return InsertRgbColor(rgb);
}

// The "source" of a texture definition.
std::string TextureSource(const char* definition) {
  char source[KUtility::TextureTextLength] = "";
  KUtility::DecipherTextureString(definition, source, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                  nullptr, nullptr, nullptr, nullptr, nullptr);
  return source;
}

// The segment that a texture definition names as its transform in the import's form
// ("transform = <segment path>"), or empty. Items are split at commas outside parentheses; a
// backquote quotes the character after it. A transform given as a matrix ("transform=((...))")
// names none.
std::string TransformSegmentPath(const std::string& definition) {
  // Starts with one empty item so that back() is valid from the first character. For "source = a,
  // transform = /x/y" the split gives "source = a" and " transform = /x/y", and the second yields
  // "/x/y".
  std::vector<std::string> items(1);
  int depth = 0;
  for (std::size_t i = 0; i < definition.size(); ++i) {
    const char c = definition[i];
    // The backquote and the character after it are copied together, so a quoted comma does not
    // split and a quoted parenthesis does not change the depth. The backquote stays in the
    // returned path. One at the very end of the text has nothing to quote and is copied like an
    // ordinary character.
    if (c == '`' && i + 1 < definition.size()) {
      items.back() += definition.substr(i, 2);
      ++i;
      continue;
    }
    if (c == '(') ++depth;
    // The depth does not fall below zero; otherwise a stray closing parenthesis would keep later
    // commas from splitting.
    if (c == ')' && depth > 0) --depth;
    if (c == ',' && depth == 0) items.emplace_back();
    else items.back() += c;
  }
  auto trimmed = [](const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t");
    // A blank text has to be caught first, as substr would throw for a start of npos.
    return first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of(" \t") - first + 1);
  };
  for (const std::string& item : items) {
    // The first equals sign separates name and value, so a path that itself contains one stays
    // whole.
    const std::size_t equals = item.find('=');
    if (equals == std::string::npos) continue;
    std::string name = trimmed(item.substr(0, equals));
    // Names are compared without regard to case, while the value keeps its case. The cast to
    // unsigned char is needed because tolower is undefined for negative char values.
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (name != "transform") continue;
    const std::string value = trimmed(item.substr(equals + 1));
    // An empty value or a matrix does not end the search: a later transform item can still name a
    // segment.
    if (!value.empty() && value[0] != '(') return value;
  }
  return std::string();
}

// The texture matrix of the segment at the path; false when there is no such segment or it
// holds none. Nothing is created on the way.
bool SegmentTextureMatrix(const std::string& path, float matrix[16]) {
  const KKey segment = KC_Find_Segment(path.c_str());
  if (segment == -1) return false;
  KC_Open_Segment_By_Key(segment);
  // The matrix is asked for only after its existence is confirmed, and the segment is closed on
  // both outcomes. When the result is false the caller's matrix has not been written.
  const bool found = KC_Show_Existence("texture matrix") > 0;
  if (found) KC_Show_Texture_Matrix(matrix);
  KC_Close_Segment();
  return found;
}

// The definition of the texture named `name` among the database's textures, the root's local
// textures, then the local textures of every segment below the root; empty when none has it.
std::string FindTextureDefinition(KKey root, const std::vector<KKey>& below, const std::string& name) {
  std::string definition(4096, '\0');
  char found[512] = "";
  KC_Begin_Texture_Search();
  // The comparison ends the loop at the first match, and the search is ended before the definition
  // is read, whether or not there was a match.
  bool hit = false;
  while (!hit && KC_Find_Texture(found)) hit = name == found;
  KC_End_Texture_Search();
  if (hit) {
    KC_Show_Texture(name.c_str(), definition.data());
    // Returning through c_str() cuts the 4096-character buffer at its terminator. Returning the
    // string itself would carry the padding along and break comparisons and the test for empty.
    return definition.c_str();
  }
  // The order decides between equal names: the root's local texture wins over one further down,
  // and among the segments the first in the list wins.
  std::vector<KKey> owners{root};
  owners.insert(owners.end(), below.begin(), below.end());
  for (KKey owner : owners) {
    KC_Open_Segment_By_Key(owner);
    KC_Begin_Local_Texture_Search();
    while (!hit && KC_Find_Texture(found)) hit = name == found;
    KC_End_Texture_Search();
    if (hit) KC_Show_Local_Texture(name.c_str(), definition.data());
    // The owner is closed before the return, so a hit leaves no segment open.
    KC_Close_Segment();
    if (hit) return definition.c_str();
  }
  return {};
}

}  // namespace

// A geometry is asked for the colours set on itself, a segment for its net colours, which include
// what it inherits. The key type picks the branch, so it must describe the key that is passed. The
// environment texture is asked for only when no diffuse texture was found.
SurfaceColors ReadSurfaceColors(KKey key, const char* keyType, const char* geometryType) {
  SurfaceColors colors;
  char texture[512] = "";
  char options[512] = "";
  float transmission[3] = {0, 0, 0};
  if (std::strcmp(keyType, "segment") != 0) {
    KC_Open_Geometry(key);
    KC_Show_Explicit_Color(geometryType, "diffuse color", colors.diffuse, texture, options);
    KC_Show_Explicit_Color(geometryType, "diffuse texture", nullptr, texture, options);
    if (texture[0] == '\0') KC_Show_Explicit_Color(geometryType, "environment", nullptr, texture, options);
    // The name is copied here because the transmission query below writes to the same buffer.
    colors.texture = texture;
    KC_Show_Explicit_Color(geometryType, "transmission", transmission, texture, options);
    KC_Close_Geometry();
  } else {
    KC_Open_Segment_By_Key(key);
    KC_PShow_Net_Explicit_Color(0, nullptr, geometryType, "diffuse color", colors.diffuse, texture, options);
    KC_PShow_Net_Explicit_Color(0, nullptr, geometryType, "diffuse texture", nullptr, texture, options);
    if (texture[0] == '\0') KC_PShow_Net_Explicit_Color(0, nullptr, geometryType, "environment", nullptr, texture, options);
    colors.texture = texture;
    KC_PShow_Net_Explicit_Color(0, nullptr, geometryType, "transmission", transmission, texture, options);
    KC_Close_Segment();
  }
  // The first channel stands for the whole transmission; it is 0, meaning opaque, when nothing was
  // set.
  colors.transmission = transmission[0];
  return colors;
}

// Colours come from the key, but the texture definition and the material's colours come from the
// key path, so the path must lead to the key's segment when this is called. A hidden entity
// without inherited graphics still gets a record, with no style, to carry its hidden state.
void ExportContext::CreateGraphics(QMXEntity* entity, KKey key, bool inheritGraphics, bool visible, const char* type) {
  if (entity == nullptr) return;
  // A visible entity that carries no colour of its own keeps no graphics.
  if (!inheritGraphics && visible) return;
  std::uint32_t styleIndex = kNoStyle;
  if (inheritGraphics) {
    char keyType[64] = "";
    KC_Show_Key_Type(key, keyType);
    KKey source = key;
    if (std::strcmp(keyType, "segment") != 0) {
      // A shell or mesh with a colour of its own is read directly. Other geometry takes the net
      // colours of its owner segment, and the key type is rewritten to match, so that
      // ReadSurfaceColors opens the owner as a segment.
      const bool ownColor = (std::strcmp(keyType, "shell") == 0 || std::strcmp(keyType, "mesh") == 0) &&
                            KC_Show_Existence_By_Key(key, "color") > 0;
      if (!ownColor) {
        source = KC_Show_Owner_Original_Key(key);
        std::strcpy(keyType, "segment");
      }
    }
    const SurfaceColors colors = ReadSurfaceColors(source, keyType, type);

    QMXGraphStyleData style{};
    style.m_size = sizeof style;
    style.m_colorIndex = kNoIndex;
    if (!colors.texture.empty()) {
      std::string definition(4096, '\0');
      KKey image = -1;
      // A texture that the path does not know is no texture: the colour path takes over.
      if (KC_PShow_Net_Texture(static_cast<int>(keyPath.Depth()), keyPath.Keys(), colors.texture.c_str(),
                               definition.data(), &image)) {
        // With m_isMaterial set, m_colorIndex holds the index of a texture application rather than
        // of a colour, and the plain colour below is skipped.
        style.m_colorIndex = InsertTextureAndMaterial(definition.c_str(), image);
        style.m_isMaterial = 1;
      }
    }
    // A surface without any colour on its way names none, rather than the black of an unset one.
    if (style.m_isMaterial == 0 && !std::isnan(colors.diffuse[0])) style.m_colorIndex = InsertRgbColor(colors.diffuse);
    // Without a transparency the style is opaque: readers take the opacity byte as it stands.
    style.m_opacity = 255;
    if (colors.transmission > 0) {
      // Capped at 1 so that the opacity cannot go below 0 and wrap in the byte. A transmission of
      // 0.25 gives 255 - 63.75 = 191.25, stored as 191; 1 or more gives 0.
      const float t = std::fmin(colors.transmission, 1.0f);
      style.m_isTransparencyDefined = 1;
      style.m_opacity = static_cast<std::uint8_t>(255.0 - t * 255.0);
    }
    std::uint32_t inserted = kNoIndex;
    // If the insert fails the style stays kNoStyle, and the record below still carries the show or
    // hide state.
    if (QuarixFunctions.QMXGlobalInsertGraphStyle(&style, &inserted) == QMX_SUCCESS) styleIndex = inserted;
  }

  QMXGraphicsData graphicsData{};
  graphicsData.m_size = sizeof graphicsData;
  graphicsData.m_layerIndex = 0;
  graphicsData.m_styleIndex = styleIndex;
  graphicsData.m_behaviour = visible ? kShown : kHidden;
  QMXGraphics* graphics = nullptr;
  if (QuarixFunctions.QMXGraphicsCreate(&graphicsData, &graphics) != QMX_SUCCESS || graphics == nullptr) return;
  QMXRootBaseWithGraphicsData link{};
  link.m_size = sizeof link;
  link.m_graphics = graphics;
  QuarixFunctions.QMXRootBaseWithGraphicsSet(entity, &link);
}

std::uint32_t ExportContext::InsertTextureAndMaterial(const char* definition, KKey image) {
  // The same image can be applied with different definitions, so both form the key. A failed
  // insert is remembered as well and is not tried again.
  const std::pair<std::string, KKey> cacheKey(definition, image);
  if (const auto it = textureIndices.find(cacheKey); it != textureIndices.end()) return it->second;

  QMXGraphTextureDefinitionData texture{};
  texture.m_size = sizeof texture;
  texture.m_pictureIndex = InsertPicture(image);
  char tiling[KUtility::TextureTextLength] = "";
  char application[KUtility::TextureTextLength] = "";
  KUtility::DecipherTextureString(definition, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, tiling,
                                  nullptr, nullptr, nullptr, nullptr, application);
  char imageName[512] = "";
  if (image != -1) KC_Show_Image_Name(image, imageName);
  double intensity = 1.0;
  std::uint8_t component = 7;
  texture.m_dimension = 2;
  texture.m_mappingType = 1;
  texture.m_mappingOperator = 0;
  // Without an image the name is empty, and the lookup then returns false at once.
  texture.m_mappingAttributes = FindEnvironmentTexture(imageName) ? 8 : 1;
  texture.m_intensityCount = 1;
  // These point at local variables, which must stay alive until the insert call below has
  // returned.
  texture.m_intensities = &intensity;
  texture.m_componentCount = 1;
  texture.m_components = &component;
  // "modulate" and "decal + modulate" select 1; anything else, including a definition that names
  // no application, selects 2.
  texture.m_textureFunction =
      std::strcmp(application, "decal + modulate") == 0 || std::strcmp(application, "modulate") == 0 ? 1 : 2;
  texture.m_alphaTest = 0;
  // "drop" and "clamp" give 2, and any other text, or none, gives 1. The second direction takes
  // the same mode.
  texture.m_tilingMode = std::strcmp(tiling, "drop") == 0 || std::strcmp(tiling, "clamp") == 0 ? 2 : 1;
  texture.m_tilingModeT = texture.m_tilingMode;
  std::uint32_t definitionIndex = kNoIndex;
  if (QuarixFunctions.QMXGlobalInsertGraphTextureDefinition(&texture, &definitionIndex) != QMX_SUCCESS)
    definitionIndex = kNoIndex;

  const float black[3] = {0, 0, 0};
  QMXGraphMaterialData material{};
  material.m_size = sizeof material;
  // Diffuse and ambient start from white, specular from black. The emissive colour is not queried
  // but is black in each material.
  material.m_diffuse = InsertNetColor(keyPath, "faces", "diffuse color", 1, 1, 1);
  material.m_specular = InsertNetColor(keyPath, "faces", "specular", 0, 0, 0);
  material.m_emissive = InsertRgbColor(black);
  material.m_ambient = InsertNetColor(keyPath, "ambient", "", 1, 1, 1);
  std::uint32_t materialIndex = kNoIndex;
  if (QuarixFunctions.QMXGlobalInsertGraphMaterial(&material, &materialIndex) != QMX_SUCCESS) materialIndex = kNoIndex;

  QMXGraphTextureApplicationData applicationRecord{};
  applicationRecord.m_size = sizeof applicationRecord;
  applicationRecord.m_materialIndex = materialIndex;
  applicationRecord.m_textureDefinitionIndex = definitionIndex;
  applicationRecord.m_parameters.m_size = sizeof applicationRecord.m_parameters;
  // One texture per application: no further one is chained to it.
  applicationRecord.m_nextTextureApplicationIndex = kNoIndex;
  std::uint32_t index = kNoIndex;
  if (QuarixFunctions.QMXGlobalInsertGraphTextureApplication(&applicationRecord, &index) != QMX_SUCCESS)
    index = kNoIndex;
  textureIndices.emplace(cacheKey, index);
  return index;
}

std::uint32_t ExportContext::InsertPicture(KKey image) {
  if (image == -1) return kNoIndex;
  if (const auto it = pictureIndices.find(image); it != pictureIndices.end()) return it->second;

  std::string format(4096, '\0');
  float x = 0, y = 0, z = 0;
  int width = 0, height = 0;
  KC_Show_Image_Size(image, &x, &y, &z, format.data(), &width, &height);
  // Cut to the text's real length so that the search for "rgba" below sees the format and not the
  // padding.
  format.resize(std::strlen(format.c_str()));
  char field[8] = "";
  KC_Parse_String(format.c_str(), ",", 0, field, sizeof field);

  QMXGraphPictureData picture{};
  picture.m_size = sizeof picture;
  std::vector<unsigned char> bytes;
  bool handOver = false;
  // Compressed images go over byte for byte, without the row flip that raw pixels get. A reported
  // size of 0 hands nothing over, and the picture gets kNoIndex.
  if (std::strcmp(field, "jpeg") == 0 || std::strcmp(field, "png") == 0) {
    int size = 0;
    std::string compressedFormat(4096, '\0');
    KC_Show_Compressed_Image_Size(image, compressedFormat.data(), &size);
    if (size > 0) {
      bytes.resize(static_cast<std::size_t>(size));
      KC_Show_Compressed_Image(image, size, bytes.data());
      picture.m_format = std::strcmp(field, "jpeg") == 0 ? 1 : 0;
      handOver = true;
    }
  } else if (width > 0 && height > 0) {
    const bool alpha = format.find("rgba") != std::string::npos;
    // The pixels hand over as many bytes as the kit's own layout holds: a format whose first
    // field does not give that same depth would hand over a wrong byte count.
    const std::uint64_t depth = std::strcmp(field, "rgba") == 0 ? 4 : std::strcmp(field, "rgb") == 0 ? 3 : 0;
    const std::uint64_t pixels = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
    // The first field and the search through the whole format must agree. "rgb" with "rgba"
    // somewhere later gives depth 3 but alpha true, and is left out. The pixel limit keeps four
    // bytes per pixel within the 32-bit byte count.
    if (depth == (alpha ? 4u : 3u) && pixels <= std::numeric_limits<std::uint32_t>::max() / 4) {
      // Read with room for four bytes per pixel, then cut to the real depth after the flip: a 100
      // by 50 "rgb" image uses a buffer of 20000 bytes and hands over 15000.
      bytes.resize(pixels * 4);
      KC_Show_Image(image, &x, &y, &z, format.data(), &width, &height, bytes.data());
      KFolvoQuarixImporter::FlipImageRows(bytes.data(), width, height, alpha);
      bytes.resize(pixels * depth);
      picture.m_format = alpha ? QMX_PICTURE_RGBA_BYTE : QMX_PICTURE_RGB_BYTE;
      handOver = true;
    }
  }
  std::uint32_t index = kNoIndex;
  if (handOver) {
    picture.m_byteCount = static_cast<std::uint32_t>(bytes.size());
    picture.m_bytes = bytes.data();
    picture.m_width = static_cast<std::uint32_t>(width);
    picture.m_height = static_cast<std::uint32_t>(height);
    if (QuarixFunctions.QMXGlobalInsertGraphPicture(&picture, &index) != QMX_SUCCESS) index = kNoIndex;
  }
  // Failures are stored too, so an image that could not be inserted is not read again for the next
  // texture that uses it.
  pictureIndices.emplace(image, index);
  return index;
}

bool ExportContext::FindEnvironmentTexture(const char* imageName) {
  if (imageName == nullptr || imageName[0] == '\0' || rootKey == -1) return false;
  std::vector<KKey> segments;
  // The same list serves twice: its segments are asked for their environment texture, and they are
  // the places where that texture's definition is looked up. The scan runs anew on each call; the
  // cache in InsertTextureAndMaterial limits how often that happens.
  KUtility::FindContents(rootKey, "segments", segments);
  for (KKey segment : segments) {
    float rgb[3] = {0, 0, 0};
    char texture[512] = "";
    char options[512] = "";
    KC_Open_Segment_By_Key(segment);
    KC_PShow_Net_Explicit_Color(0, nullptr, "faces", "environment", rgb, texture, options);
    KC_Close_Segment();
    if (texture[0] == '\0') continue;
    const std::string definition = FindTextureDefinition(rootKey, segments, texture);
    if (definition.empty()) continue;
    // An environment texture counts for the image it maps, not for every texture of the export.
    if (TextureSource(definition.c_str()) == imageName) return true;
  }
  return false;
}

void ExportContext::ReadTextureMapping(bool& objectTexture, float textureTransform[16]) {
  static constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  // Both results get their defaults first, so each early return below leaves a valid answer: no
  // object mapping and the identity matrix.
  objectTexture = false;
  std::memcpy(textureTransform, kIdentity, sizeof kIdentity);
  float rgb[3] = {0, 0, 0};
  char name[512] = "";
  char options[512] = "";
  const int depth = static_cast<int>(keyPath.Depth());
  KC_PShow_Net_Explicit_Color(depth, keyPath.Keys(), "faces", "diffuse texture", rgb, name, options);
  if (name[0] == '\0') return;
  std::string buffer(4096, '\0');
  KKey image = -1;
  if (!KC_PShow_Net_Texture(depth, keyPath.Keys(), name, buffer.data(), &image)) return;
  // A copy is kept because the buffer is reused for the image's format text below, while the
  // segment lookup at the end needs the texture's own definition.
  const std::string definition = buffer.c_str();

  char parameterization[KUtility::TextureTextLength] = "";
  KUtility::DecipherTextureString(buffer.c_str(), nullptr, nullptr, nullptr, parameterization, nullptr, nullptr,
                                  nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  if (std::strcmp(parameterization, "object") == 0) {
    objectTexture = true;
  } else if (image != -1) {
    float x = 0, y = 0, z = 0;
    int width = 0, height = 0;
    KC_Show_Image_Size(image, &x, &y, &z, buffer.data(), &width, &height);
    KUtility::DecipherTextureString(buffer.c_str(), nullptr, nullptr, nullptr, parameterization, nullptr, nullptr,
                                    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    objectTexture = std::strcmp(parameterization, "object") == 0;
  }
  // The matrix given in the text, else (as the import writes a texture's transform) that of
  // the segment the definition names.
  const char* at = std::strstr(buffer.c_str(), "transform=");
  float m[16];
  if (at != nullptr) {
    // sscanf takes its decimal separator from the locale. Under one with a decimal comma, "0.5"
    // would stop after the 0 and the count of 16 would not be reached.
    const ThreadLocaleSwitch numbers(ThreadLocaleSwitch::FormattingLocale());
    if (std::sscanf(at, "transform=((%f %f %f %f)(%f %f %f %f)(%f %f %f %f)(%f %f %f %f))", &m[0], &m[1], &m[2], &m[3],
                    &m[4], &m[5], &m[6], &m[7], &m[8], &m[9], &m[10], &m[11], &m[12], &m[13], &m[14], &m[15]) != 16)
      return;
  } else {
    const std::string segment = TransformSegmentPath(definition);
    if (segment.empty() || !SegmentTextureMatrix(segment, m)) return;
  }
  float inverse[16];
  // Both branches above return unless the matrix is filled. If it has no inverse, the identity set
  // at the start remains. A scale by 2 comes out as a scale by 0.5.
  if (KC_Compute_Matrix_Inverse(m, inverse)) std::memcpy(textureTransform, inverse, sizeof inverse);
}
