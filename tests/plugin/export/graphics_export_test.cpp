// Graphics of exported entities: styles with colours, transparency and textures, show/hide
// behaviour, pictures by format, texture definitions by their texts, the once-per-export
// caches, environment textures and the texture mapping of a segment.
#include <cstring>
#include <optional>

#include "ExportContext.h"
#include "ExportFixture.h"
#include "KUtility.h"
#include "vorlan_geometry_queries.h"
#include "vorlan_materials.h"

namespace kqtest {
namespace {

const float kTriangle[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
const int kFace[4] = {3, 0, 1, 2};

KKey InsertTriangle() { return KC_Insert_Shell(3, kTriangle, 4, kFace); }

// A record of a global table, released when it goes.
template <class R>
class Held {
 public:
  using Get = QMXStatus (*)(std::uint32_t, R*);
  // The size fields have to be filled in before the get. The requires expression finds the records
  // with a nested m_parameters block, which needs a size of its own; for other record types the
  // statement is dropped at compile time.
  Held(Get get, std::uint32_t index) : get_(get) {
    record_.m_size = sizeof record_;
    if constexpr (requires { record_.m_parameters; }) record_.m_parameters.m_size = sizeof record_.m_parameters;
    valid_ = get(index, &record_) == QMX_SUCCESS;
  }
  ~Held() {
    // The same getter, called with this index, releases the record. It runs just when the first
    // get succeeded, as there is nothing to give back otherwise.
    if (valid_) get_(0xFFFFFFFFu, &record_);
  }
  // A copy would release the same record a second time. GlobalRecord can still return a Held by
  // value, because the object is constructed directly at the caller.
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  // Has to be checked before the arrow operator, which hands out the zeroed record after a failed
  // get.
  bool has_value() const { return valid_; }
  explicit operator bool() const { return valid_; }
  const R* operator->() const { return &record_; }

 private:
  Get get_;
  R record_{};
  bool valid_ = false;
};

// Lets the compiler work out the record type from the getter, so that the tests need not name it.
template <class R>
Held<R> GlobalRecord(QMXStatus (*get)(std::uint32_t, R*), std::uint32_t index) {
  return Held<R>(get, index);
}

struct Graphics {
  std::uint32_t style = 0;
  std::uint16_t behaviour = 0;
};

// Goes from the entity to its graphics link and from there to the graphics record. The answer is
// empty when the entity can't carry graphics, carries none, or can't be read.
std::optional<Graphics> GraphicsOf(const void* entity) {
  QMXRootBaseWithGraphicsData link{};
  link.m_size = sizeof link;
  if (QMXRootBaseWithGraphicsGet(static_cast<const QMXEntity*>(entity), &link) != QMX_SUCCESS) return std::nullopt;
  // The pointer is taken out before the next call releases the link record.
  const QMXGraphics* graphics = link.m_graphics;
  QMXRootBaseWithGraphicsGet(nullptr, &link);
  if (graphics == nullptr) return std::nullopt;
  QMXGraphicsData data{};
  data.m_size = sizeof data;
  if (QMXGraphicsGet(graphics, &data) != QMX_SUCCESS) return std::nullopt;
  Graphics out{data.m_styleIndex, data.m_behaviour};
  QMXGraphicsGet(nullptr, &data);
  return out;
}

// Empty when the entity has no graphics, when the style index is 65535, which stands for no style,
// or when the table has no such style.
std::optional<QMXGraphStyleData> StyleOf(const void* entity) {
  const std::optional<Graphics> graphics = GraphicsOf(entity);
  if (!graphics || graphics->style == 65535) return std::nullopt;
  const Held<QMXGraphStyleData> style(QMXGlobalGetGraphStyleData, graphics->style);
  if (!style) return std::nullopt;
  // Returned as a copy, since the held record is released on leaving. Read plain numbers from it
  // and follow no pointer in it.
  return *style.operator->();
}

std::uint32_t CountOf(QMXStatus (*get)(std::uint32_t, QMXGraphTextureApplicationData*)) {
  std::uint32_t n = 0;
  // Probes the indices 0 to 63 and counts those that answer, so entries beyond that are not seen.
  // That is enough for the few that a test inserts.
  for (std::uint32_t i = 0; i < 64; ++i)
    if (GlobalRecord(get, i)) ++n;
  return n;
}

QMXGlobalData Counts() {
  QMXGlobal* global = nullptr;
  QMXGlobalData data{};
  data.m_size = sizeof data;
  // The function returns a value, so the fatal ASSERT macros can't be used in it. A failed read is
  // recorded, and the counts stay as the calls left them.
  EXPECT_EQ(QMXGlobalGetPointer(&global), QMX_SUCCESS);
  EXPECT_EQ(QMXGlobalGet(global, &data), QMX_SUCCESS);
  QMXGlobalData copy = data;
  QMXGlobalGet(nullptr, &data);
  return copy;
}

// Unlike the geometry fixture, it builds the model with output options and hands back the
// occurrence, because the tests look at graphics on occurrences as well as on items. Build is
// meant for one call per test, as it overwrites model_ without deleting the earlier one.
class GraphicsExport : public ExportFixture {
 protected:
  void TearDown() override {
    if (model_ != nullptr) QMXAsmModelFileDelete(model_);
    ExportFixture::TearDown();
  }

  // The model of the tree under the key, and its root occurrence.
  void* Build(KKey root) {
    ExportContext context(&handler_);
    model_ = static_cast<QMXAsmModelFile*>(context.BuildModel(root, &options_));
    const std::vector<void*> tops = TopOccurrences(model_);
    // Null when there is not exactly one top occurrence.
    return tops.size() == 1 ? tops[0] : nullptr;
  }

  static std::vector<void*> ItemsOf(const void* occurrence) { return PartItems(occurrence); }

  KOutputHandlerOptions options_;
  QMXAsmModelFile* model_ = nullptr;
};

// Two rows of two pixels, 6 bytes a row. The values all differ, so a change in row or channel
// order would show.
const unsigned char kPixels[2 * 2 * 3] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};

TEST_F(GraphicsExport, SharedTextureIsInsertedOnceAndAnotherImageMakesASecondSet) {
  const KKey root = KC_Open_Segment("/root");
  KC_Insert_Image(0, 0, 0, "rgb, name = picture a", 2, 2, kPixels);
  // Holds the same bytes as picture a, yet two pictures are expected below: sharing goes by the
  // image and not by its content.
  KC_Insert_Image(0, 0, 0, "rgb, name = picture b", 2, 2, kPixels);
  KC_Define_Local_Texture("wood", "source = picture a, tiling = repeat, modulate");
  KC_Define_Local_Texture("stone", "source = picture b, tiling = repeat, modulate");
  for (const char* name : {"a", "b", "c"}) {
    KC_Open_Segment(name);
    // Segments a and b use the same texture and c the other, so the first two have to end at one
    // application and the third at its own.
    KC_Set_Color(std::strcmp(name, "c") == 0 ? "faces = (diffuse = stone)" : "faces = (diffuse = wood)");
    InsertTriangle();
    KC_Close_Segment();
  }
  KC_Close_Segment();

  const std::vector<void*> children = Children(Build(root));
  ASSERT_EQ(children.size(), 3u);
  std::vector<std::uint32_t> applications;
  for (void* child : children) {
    const std::optional<QMXGraphStyleData> style = StyleOf(child);
    ASSERT_TRUE(style.has_value());
    EXPECT_EQ(style->m_isMaterial, 1);
    // For a style marked as material, m_colorIndex is an index into the texture applications and
    // not into the colours.
    applications.push_back(style->m_colorIndex);
  }
  EXPECT_EQ(applications[0], applications[1]) << "one application for the shared texture and image";
  EXPECT_NE(applications[0], applications[2]);
  EXPECT_EQ(Counts().m_pictureCount, 2u);
  EXPECT_EQ(Counts().m_textureDefinitionCount, 2u);
  // Three textured segments but two applications, which confirms in the global table what the
  // equal indices of a and b suggest.
  EXPECT_EQ(CountOf(QMXGlobalGetGraphTextureApplicationData), 2u);

  const auto application = GlobalRecord(QMXGlobalGetGraphTextureApplicationData,
                                                                         applications[2]);
  ASSERT_TRUE(application.has_value());
  // Definitions are numbered from 0 in the order of export: wood was inserted for segment a, so
  // stone has index 1.
  EXPECT_EQ(application->m_textureDefinitionIndex, 1u);
  EXPECT_EQ(application->m_nextTextureApplicationIndex, 0xFFFFFFFFu);
  const auto material = GlobalRecord(QMXGlobalGetGraphMaterialData, application->m_materialIndex);
  ASSERT_TRUE(material.has_value());
  const auto black = GlobalRecord(QMXGlobalGetGraphRgbColorData, material->m_emissive);
  ASSERT_TRUE(black.has_value());
  // Colour parts are not negative, so a sum of 0 means that all three are 0.
  EXPECT_EQ(black->m_red + black->m_green + black->m_blue, 0.0);
}

TEST_F(GraphicsExport, PicturesAreHandedOverByTheirFormat) {
  const unsigned char rgba[2 * 2 * 4] = {1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4};
  const unsigned char encoded[5] = {9, 8, 7, 6, 5};
  KC_Open_Segment("/images");
  const KKey jpeg = KC_Insert_Compressed_Image(0, 0, 0, "jpeg, name = j", 2, 2, 5, encoded);
  const KKey png = KC_Insert_Compressed_Image(0, 0, 0, "png", 2, 2, 5, encoded);
  const KKey withAlpha = KC_Insert_Image(0, 0, 0, "rgba, name = a", 2, 2, rgba);
  const KKey plain = KC_Insert_Image(0, 0, 0, "rgb", 2, 2, kPixels);
  // Its name says rgba, its pixels are rgb: the byte count would not match.
  const KKey misnamed = KC_Insert_Image(0, 0, 0, "rgb, name = not rgba", 2, 2, kPixels);
  KC_Close_Segment();

  ExportContext context(&handler_);
  struct Case {
    KKey image;
    std::int32_t format;
    std::vector<unsigned char> bytes;
  };
  // Compressed pictures go over byte for byte. Raw pixels go over with their rows in reverse
  // order: the rgb rows 1 to 6 and 7 to 12 come out as 7 to 12 and then 1 to 6.
  const Case cases[] = {{jpeg, 1, {9, 8, 7, 6, 5}},
                        {png, 0, {9, 8, 7, 6, 5}},
                        {withAlpha, 4, {3, 3, 3, 3, 4, 4, 4, 4, 1, 1, 1, 1, 2, 2, 2, 2}},
                        {plain, 3, {7, 8, 9, 10, 11, 12, 1, 2, 3, 4, 5, 6}}};
  for (const Case& c : cases) {
    const std::uint32_t index = context.InsertPicture(c.image);
    // The second call has to return the index of the first. The count of 4 pictures at the end
    // proves that the repeated calls added none.
    EXPECT_EQ(context.InsertPicture(c.image), index) << "inserted once";
    const auto picture = GlobalRecord(QMXGlobalGetGraphPictureData, index);
    ASSERT_TRUE(picture.has_value()) << c.format;
    EXPECT_EQ(picture->m_format, c.format);
    EXPECT_EQ(picture->m_width, 2u);
    EXPECT_EQ(picture->m_height, 2u);
    EXPECT_EQ(std::vector<unsigned char>(picture->m_bytes, picture->m_bytes + picture->m_byteCount), c.bytes)
        << c.format;
  }
  // This index marks a picture that was not inserted, and the count below confirms that the table
  // did not grow.
  EXPECT_EQ(context.InsertPicture(misnamed), 0xFFFFFFFFu);
  EXPECT_EQ(Counts().m_pictureCount, 4u);
  // The kit's own image keeps its row order.
  unsigned char kept[16] = {};
  // Reads the pixels back from the kit, so that reversing the rows in place, in the image itself,
  // would be noticed.
  KC_Show_Image(withAlpha, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, kept);
  EXPECT_EQ(std::memcmp(kept, rgba, sizeof rgba), 0);
}

TEST_F(GraphicsExport, TextureDefinitionTextsGiveTheirCodes) {
  // Open, so that the material's colours are asked at this segment.
  KC_Open_Segment("/textures");
  const KKey image = KC_Insert_Image(0, 0, 0, "rgb, name = p", 2, 2, kPixels);
  struct Case {
    const char* definition;
    std::int32_t tiling;
    std::int32_t function;
  };
  // Clamp and drop both give tiling mode 2, and repeat or no tiling text gives 1. Modulate gives
  // function 1 and wins when decal is named too; without it, or with "no modulate", the function
  // is 2.
  const Case cases[] = {{"source = p, tiling = clamp, modulate", 2, 1},
                        {"source = p, tiling = drop, decal", 2, 2},
                        {"source = p, tiling = repeat, modulate, decal", 1, 1},
                        {"source = p, no modulate", 1, 2}};
  ExportContext context(&handler_);
  for (const Case& c : cases) {
    const std::uint32_t index = context.InsertTextureAndMaterial(c.definition, image);
    EXPECT_EQ(context.InsertTextureAndMaterial(c.definition, image), index);
    const auto application = GlobalRecord(QMXGlobalGetGraphTextureApplicationData, index);
    ASSERT_TRUE(application.has_value()) << c.definition;
    const auto texture = GlobalRecord(QMXGlobalGetGraphTextureDefinitionData,
                                                                     application->m_textureDefinitionIndex);
    ASSERT_TRUE(texture.has_value());
    EXPECT_EQ(texture->m_tilingMode, c.tiling) << c.definition;
    EXPECT_EQ(texture->m_tilingModeT, c.tiling) << c.definition;
    EXPECT_EQ(texture->m_textureFunction, c.function) << c.definition;
    EXPECT_EQ(texture->m_mappingAttributes, 1u) << "no environment texture";
    // The four definitions use one image, so each refers to the first and sole picture.
    EXPECT_EQ(texture->m_pictureIndex, 0u);
    ASSERT_EQ(texture->m_intensityCount, 1u);
    EXPECT_EQ(texture->m_intensities[0], 1.0);
    ASSERT_EQ(texture->m_componentCount, 1u);
    EXPECT_EQ(texture->m_components[0], 7);
  }
  KC_Close_Segment();
  EXPECT_EQ(Counts().m_pictureCount, 1u);
}

TEST_F(GraphicsExport, EnvironmentTextureCountsOnlyForTheImageItMaps) {
  const KKey root = KC_Open_Segment("/env");
  const KKey mapped = KC_Insert_Image(0, 0, 0, "rgb, name = sky", 2, 2, kPixels);
  const KKey other = KC_Insert_Image(0, 0, 0, "rgb, name = wood", 2, 2, kPixels);
  // The chain runs from the colour of the segment shiny through the texture reflection to its
  // source, the image sky. No colour uses wood, so it must not count.
  KC_Define_Local_Texture("reflection", "source = sky");
  KC_Open_Segment("shiny");
  KC_Set_Color("faces = (environment = reflection)");
  KC_Close_Segment();
  KC_Close_Segment();
  ExportContext context(&handler_);
  KOutputHandlerOptions options;
  // The root key is set by building; the answers are read afterwards.
  QMXAsmModelFileDelete(static_cast<QMXAsmModelFile*>(context.BuildModel(root, &options)));
  EXPECT_TRUE(context.FindEnvironmentTexture("sky"));
  EXPECT_FALSE(context.FindEnvironmentTexture("wood"));
  const auto mappingOf = [&](KKey image) {
    const auto application = GlobalRecord(QMXGlobalGetGraphTextureApplicationData,
                                          context.InsertTextureAndMaterial("source = x", image));
    // The attribute is read before the temporary record is released at the end of the statement.
    return GlobalRecord(QMXGlobalGetGraphTextureDefinitionData, application->m_textureDefinitionIndex)
        ->m_mappingAttributes;
  };
  KC_Open_Segment_By_Key(root);
  EXPECT_EQ(mappingOf(mapped), 8u);
  EXPECT_EQ(mappingOf(other), 1u);
  KC_Close_Segment();
}

TEST_F(GraphicsExport, StylesCarryColourTransparencyAndBehaviour) {
  const KKey root = KC_Open_Segment("/styled");
  KC_Open_Segment("glass");
  // A transmission of 0.25 leaves an opacity of 0.75, and 0.75 * 255 = 191.25 becomes the 191
  // expected below.
  KC_Set_Color("faces = (diffuse = (r=0.2 g=0.4 b=0.6)), transmission = (r = 0.25 g = 0.25 b = 0.25)");
  InsertTriangle();
  KC_Close_Segment();
  KC_Open_Segment("plain");
  InsertTriangle();
  KC_Close_Segment();
  KC_Open_Segment("hidden");
  // Lines are switched off too, so that nothing of the shell remains visible. A segment without a
  // colour then still needs graphics, to say that it is hidden.
  KC_Set_Visibility("faces = off, lines = off");
  InsertTriangle();
  KC_Close_Segment();
  KC_Open_Segment("unknown texture");
  KC_Set_Color("faces = (diffuse = (r=1 g=0 b=0) nowhere)");
  InsertTriangle();
  KC_Close_Segment();
  KC_Close_Segment();

  const std::vector<void*> children = Children(Build(root));
  ASSERT_EQ(children.size(), 4u);

  const std::optional<QMXGraphStyleData> glass = StyleOf(children[0]);
  ASSERT_TRUE(glass.has_value());
  EXPECT_EQ(glass->m_isMaterial, 0);
  EXPECT_EQ(glass->m_isTransparencyDefined, 1);
  EXPECT_EQ(glass->m_opacity, 191);
  const auto color = GlobalRecord(QMXGlobalGetGraphRgbColorData, glass->m_colorIndex);
  ASSERT_TRUE(color.has_value());
  // The exported value is a double made from a float, so it is compared in float precision.
  EXPECT_FLOAT_EQ(static_cast<float>(color->m_blue), 0.6f);
  EXPECT_EQ(GraphicsOf(children[0])->behaviour, 131);
  const std::vector<void*> items = ItemsOf(children[0]);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_TRUE(StyleOf(items[0]).has_value()) << "items below a coloured segment carry the style too";

  EXPECT_FALSE(GraphicsOf(children[1]).has_value()) << "visible and without colour: no graphics";

  const std::optional<Graphics> hidden = GraphicsOf(children[2]);
  ASSERT_TRUE(hidden.has_value());
  EXPECT_EQ(hidden->style, 65535u);
  // The shown segment has 131 and the hidden one 130, so the two behaviours differ in the lowest
  // bit alone.
  EXPECT_EQ(hidden->behaviour, 130);

  // A texture that no segment or database defines is no texture: the colour stands.
  const std::optional<QMXGraphStyleData> untextured = StyleOf(children[3]);
  ASSERT_TRUE(untextured.has_value());
  EXPECT_EQ(untextured->m_isMaterial, 0);
  EXPECT_EQ(untextured->m_isTransparencyDefined, 0);
  EXPECT_EQ(untextured->m_opacity, 255) << "opaque without a transparency";
  EXPECT_EQ(GlobalRecord(QMXGlobalGetGraphRgbColorData, untextured->m_colorIndex)->m_red, 1.0);
}

TEST_F(GraphicsExport, ShellWithItsOwnColourTakesItOverTheOwners) {
  const KKey root = KC_Open_Segment("/local");
  KC_Set_Color("faces = (diffuse = (r=0 g=0 b=1))");
  const KKey own = InsertTriangle();
  InsertTriangle();
  // The colour is set on the opened shell and not on the segment, so the second shell keeps the
  // owner's blue, whose green part is 0.
  KC_Open_Geometry(own);
  KC_Set_Color("faces = (diffuse = (r=0 g=1 b=0))");
  KC_Close_Geometry();
  KC_Close_Segment();

  const std::vector<void*> items = ItemsOf(Build(root));
  ASSERT_EQ(items.size(), 2u);
  const auto greenOf = [](const void* item) {
    const std::optional<QMXGraphStyleData> style = StyleOf(item);
    return GlobalRecord(QMXGlobalGetGraphRgbColorData, style->m_colorIndex)->m_green;
  };
  EXPECT_EQ(greenOf(items[0]), 1.0) << "its own colour";
  EXPECT_EQ(greenOf(items[1]), 0.0) << "the owner's colour";
}

TEST_F(GraphicsExport, TextureMappingReadsObjectFlagAndInvertsTheTransform) {
  // The import names a segment that holds the texture's matrix.
  KC_Open_Segment("/include library/texture_transformations/quarter");
  const float quarter[16] = {4, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  KC_Set_Texture_Matrix(quarter);
  KC_Close_Segment();
  KC_Open_Segment("/include library/texture_transformations/bare");
  KC_Close_Segment();
  KC_Open_Segment("/mapped");
  KC_Define_Local_Texture("object", "source = none, parameterization source = object");
  KC_Define_Local_Texture("scaled", "source = none, transform=((2 0 0 0)(0 2 0 0)(0 0 1 0)(0 0 0 1))");
  // Puts more options behind the transform. The segment path contains a space itself, so it has to
  // be read up to the comma and not up to the first blank.
  const std::string tail = ", decal, interpolation filter = on, no decimation filter, no downsampling, parameter offset = 0";
  KC_Define_Local_Texture("imported", ("source = none, parameterization source = uv, modulate, tiling = repeat, "
                                       "transform = /include library/texture_transformations/quarter" + tail).c_str());
  // The segment gone is not created, while bare exists but holds no matrix. Both have to fall back
  // to the identity, a scale of 1.
  KC_Define_Local_Texture("unknown", ("source = none, transform = /include library/texture_transformations/gone" + tail).c_str());
  KC_Define_Local_Texture("matrixless", ("source = none, transform = /include library/texture_transformations/bare" + tail).c_str());
  KC_Close_Segment();
  struct Case {
    const char* color;
    bool objectTexture;
    float scale;
  };
  // The scale is the inverse of the texture's matrix: a factor of 2 gives 0.5 and a factor of 4
  // gives 0.25.
  const Case cases[] = {{"faces = (diffuse = object)", true, 1.0f},
                        {"faces = (diffuse = scaled)", false, 0.5f},
                        {"faces = (diffuse = imported)", false, 0.25f},
                        {"faces = (diffuse = unknown)", false, 1.0f},
                        {"faces = (diffuse = matrixless)", false, 1.0f},
                        {"faces = (diffuse = (r=1 g=1 b=1))", false, 1.0f}};
  for (const Case& c : cases) {
    KC_Open_Segment("/mapped");
    KC_Set_Color(c.color);
    ExportContext context(&handler_);
    // Starts as the opposite of the expected answer, and the matrix starts as zeros, so a call
    // that leaves either untouched fails the check.
    bool objectTexture = !c.objectTexture;
    float transform[16] = {};
    // Reads the mapping at the open segment, so it has to run before the segment is closed.
    // Opening /mapped again lets the new colour replace that of the previous case.
    context.ReadTextureMapping(objectTexture, transform);
    KC_Close_Segment();
    EXPECT_EQ(objectTexture, c.objectTexture) << c.color;
    EXPECT_FLOAT_EQ(transform[0], c.scale) << c.color;
    EXPECT_FLOAT_EQ(transform[5], c.scale) << c.color;
    EXPECT_FLOAT_EQ(transform[10], 1.0f) << c.color;
  }
}

// A texture whose definition has a transformation is imported with the inverse matrix in a
// segment of its own; exported, the texture coordinates carry the matrix, and they come back so,
// also from a second round trip.
TEST_F(GraphicsExport, ATexturesTransformSurvivesRoundTrips) {
  QMXGraphTextureTransformationData transformation{};
  transformation.m_size = sizeof transformation;
  // Scales u by 2 and v by 4 and then shifts them by 0.5 and 0.25, with the shift in the last row.
  // The unequal values would reveal swapped axes.
  const double matrix[16] = {2, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1, 0, 0.5, 0.25, 0, 1};
  std::memcpy(transformation.m_matrix, matrix, sizeof matrix);
  QMXGraphTextureTransformation* transform = nullptr;
  ASSERT_EQ(QMXGraphTextureTransformationCreate(&transformation, &transform), QMX_SUCCESS);
  const uint32_t texture = samples::InsertPngTexture();
  {
    // The sample's texture, given the transformation: a definition of its own.
    const Held<QMXGraphTextureApplicationData> application(QMXGlobalGetGraphTextureApplicationData, texture);
    const Held<QMXGraphTextureDefinitionData> plain(QMXGlobalGetGraphTextureDefinitionData,
                                                     application->m_textureDefinitionIndex);
    QMXGraphTextureDefinitionData definition = *plain.operator->();
    definition.m_textureTransformation = transform;
    uint32_t definitionIndex = 0;
    ASSERT_EQ(QMXGlobalInsertGraphTextureDefinition(&definition, &definitionIndex), QMX_SUCCESS);
    QMXGraphTextureApplicationData moved = *application.operator->();
    // A copy of the sample's application that differs in its definition, so the sample's own
    // entries stay as they were.
    moved.m_textureDefinitionIndex = definitionIndex;
    uint32_t movedIndex = 0;
    ASSERT_EQ(QMXGlobalInsertGraphTextureApplication(&moved, &movedIndex), QMX_SUCCESS);
    QMXAsmPartDefinition* part = samples::MakePart(
        {samples::MakeBodyOf(samples::MakeTexturedTessellation(samples::BoxMesh({0, 0, 0}, {10, 10, 1}), 10), "Tile body")},
        "Tile");
    QMXAsmProductOccurrence* tile = samples::MakeOccurrence({.m_name = "Tile", .m_part = part});
    samples::SetGraphics(tile, samples::InsertStyle(movedIndex, true, 255), 131);
    QMXAsmModelFile* model = samples::MakeModelFile({tile}, 1.0, "tile");
    ASSERT_EQ(QMXStandInSaveModelFile(model, TempFile("tile.prc").c_str()), QMX_SUCCESS);
    QMXAsmModelFileDelete(model);
  }

  // The parameters of the tree's one shell, and the tree as it dumps with its textures.
  struct Mapped {
    std::vector<float> parameters;
    std::string textures;
  };
  // Imports the file into a new segment and reads the texture parameters of its one shell. If
  // there is not exactly one shell it returns an empty result, which the size checks of the
  // callers catch.
  auto import = [&](const std::string& file, const char* segment) {
    const KKey key = KC_Open_Segment(segment);
    KC_Close_Segment();
    EXPECT_EQ(static_cast<KInputHandler&>(handler_).FileInputByKey(file.c_str(), key, nullptr), KFileIOResult::Success);
    std::vector<KKey> shells;
    KUtility::FindContents(key, "shell", shells);
    Mapped out;
    if (shells.size() != 1) return out;
    int width = 0, points = 0, strips = 0, faces = 0;
    KC_MShow_Vertex_Parameter_Size(shells[0], &width);
    // The point count is needed before the parameters can be read, because both buffers are sized
    // from it.
    KC_Show_Shell_By_Tristrips_Size(shells[0], &points, &strips, &faces);
    EXPECT_EQ(width, 2);
    std::vector<char> exist(static_cast<size_t>(points));
    out.parameters.resize(static_cast<size_t>(points * width));
    KC_MShow_Vertex_Parameters_W_Ex(shells[0], 0, points, exist.data(), &width, out.parameters.data());
    out.textures = vorlan::testing::DumpTree(key);
    return out;
  };
  const Mapped first = import(TempFile("tile.prc"), "/first");
  // An empty list would let the loop below run zero times and compare nothing.
  ASSERT_FALSE(first.parameters.empty());
  EXPECT_NE(first.textures.find("transform = /include library/texture_transformations/"), std::string::npos)
      << first.textures;

  const std::string once = TempFile("once.prc"), twice = TempFile("twice.prc");
  ASSERT_EQ(Export(once, KC_Find_Segment("/first"), nullptr), KFileIOResult::Success);
  const Mapped second = import(once, "/second");
  ASSERT_EQ(second.parameters.size(), first.parameters.size());
  EXPECT_EQ(second.textures.find("transform ="), std::string::npos) << "the matrix is in the coordinates now";
  for (size_t v = 0; v < first.parameters.size() / 2; ++v) {
    // The export has applied the matrix to the coordinates: a vertex at (1, 1) comes back as (2.5,
    // 4.25).
    EXPECT_FLOAT_EQ(second.parameters[2 * v], 2 * first.parameters[2 * v] + 0.5f) << v;
    EXPECT_FLOAT_EQ(second.parameters[2 * v + 1], 4 * first.parameters[2 * v + 1] + 0.25f) << v;
  }
  ASSERT_EQ(Export(twice, KC_Find_Segment("/second"), nullptr), KFileIOResult::Success);
  // The second file has no transformation left to apply, so another round trip must return exactly
  // the same numbers and not scale them once more.
  EXPECT_EQ(import(twice, "/third").parameters, second.parameters);
}

}  // namespace
}  // namespace kqtest
