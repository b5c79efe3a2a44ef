// Graphics of CAD entities on kit segments: colours, materials, transparency against the
// minimum, locks, line patterns, pictures as images, texture definitions, and textured shells.
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>
#include <regex>
#include <vector>

#include <magick/MagickCore.h>

#include "ImportFixture.h"
#include "KFolvoQuarixImporter.h"
#include "vorlan_materials.h"

namespace {

using kqtest::ImportFixture;

// Doubles as the start value of the index outputs below, so an insert that fails and leaves its
// output alone hands this value on and not a plausible index 0.
constexpr uint32_t kNone = 0xFFFFFFFFu;

// The insert helpers check with EXPECT because a gtest ASSERT can stand only in a function that
// returns void, and these return the index.
uint32_t Color(double r, double g, double b) {
  QMXGraphRgbColorData data{};
  data.m_size = sizeof data;
  data.m_red = r;
  data.m_green = g;
  data.m_blue = b;
  uint32_t index = kNone;
  EXPECT_EQ(QMXGlobalInsertGraphRgbColor(&data, &index), QMX_SUCCESS);
  return index;
}

// The ambient index stays at kNone here, so no test material has an ambient colour. Inside the
// fixture's tests the member function Material hides this one, which is why they write ::Material
// to insert a material.
uint32_t Material(uint32_t diffuse, uint32_t specular = kNone, uint32_t emissive = kNone, double shininess = 0.0) {
  QMXGraphMaterialData data{};
  data.m_size = sizeof data;
  data.m_ambient = kNone;
  data.m_diffuse = diffuse;
  data.m_specular = specular;
  data.m_emissive = emissive;
  data.m_shininess = shininess;
  uint32_t index = kNone;
  EXPECT_EQ(QMXGlobalInsertGraphMaterial(&data, &index), QMX_SUCCESS);
  return index;
}

// The bytes are taken by value, so the record gets a writable pointer that is good for the length
// of the insert call. Raw pictures pass their pixel size; the encoded ones below pass 0 by 0 and
// leave the size to the decoder.
uint32_t Picture(int32_t format, uint32_t width, uint32_t height, std::vector<uint8_t> bytes) {
  QMXGraphPictureData data{};
  data.m_size = sizeof data;
  data.m_format = format;
  data.m_width = width;
  data.m_height = height;
  data.m_byteCount = static_cast<uint32_t>(bytes.size());
  data.m_bytes = bytes.data();
  uint32_t index = kNone;
  EXPECT_EQ(QMXGlobalInsertGraphPicture(&data, &index), QMX_SUCCESS);
  return index;
}

struct DefinitionRecipe {
  uint32_t picture = 0;
  // The expected texts below tie 0x0001 to uv, 0x0008 to the reflection vector, 0x0200 to the
  // normal map, and the three bits of 0x1C00 to metalness, roughness and occlusion.
  uint32_t mapping = 0x0001;
  int32_t function = 1;
  // Expected results: 2 and 4 give drop, 5 gives mirror, and 0, 1 and the odd values 7 and -1 give
  // repeat.
  int32_t tiling = 0;
  QMXGraphTextureTransformation* transformation = nullptr;
};

uint32_t TextureDefinition(const DefinitionRecipe& recipe) {
  QMXGraphTextureDefinitionData data{};
  data.m_size = sizeof data;
  data.m_pictureIndex = recipe.picture;
  data.m_mappingAttributes = recipe.mapping;
  data.m_textureFunction = recipe.function;
  data.m_tilingMode = recipe.tiling;
  data.m_textureTransformation = recipe.transformation;
  uint32_t index = kNone;
  EXPECT_EQ(QMXGlobalInsertGraphTextureDefinition(&data, &index), QMX_SUCCESS);
  return index;
}

// The next application is named by its index, so a chain has to be inserted from its last link to
// its first.
uint32_t TextureApplication(uint32_t material, uint32_t definition, uint32_t next = kNone) {
  QMXGraphTextureApplicationData data{};
  data.m_size = sizeof data;
  // The nested parameter record has a size field of its own, which the size of the outer record
  // does not cover.
  data.m_parameters.m_size = sizeof data.m_parameters;
  data.m_materialIndex = material;
  data.m_textureDefinitionIndex = definition;
  data.m_nextTextureApplicationIndex = next;
  uint32_t index = kNone;
  EXPECT_EQ(QMXGlobalInsertGraphTextureApplication(&data, &index), QMX_SUCCESS);
  return index;
}

// The lengths alternate between dash and blank, starting with a dash: {2.0, 1.0} is expected as
// "10.000000 dash,5.000000 blank", five times the stored values. An empty vector gives a pattern
// with count 0.
uint32_t LinePattern(std::vector<double> lengths) {
  QMXGraphLinePatternData data{};
  data.m_size = sizeof data;
  data.m_lengthCount = static_cast<uint32_t>(lengths.size());
  data.m_lengths = lengths.data();
  uint32_t index = kNone;
  EXPECT_EQ(QMXGlobalInsertGraphLinePattern(&data, &index), QMX_SUCCESS);
  return index;
}

struct StyleRecipe {
  uint32_t color = kNone;
  bool material = false;
  uint8_t opacity = 255;
  uint32_t linePattern = kNone;
  bool vectorPicture = false;
};

uint32_t Style(const StyleRecipe& recipe) {
  QMXGraphStyleData data{};
  data.m_size = sizeof data;
  data.m_colorIndex = recipe.color;
  data.m_isMaterial = recipe.material ? 1 : 0;
  data.m_opacity = recipe.opacity;
  data.m_isTransparencyDefined = recipe.opacity != 255;
  data.m_linePatternIndex = recipe.linePattern;
  data.m_isVPicture = recipe.vectorPicture ? 1 : 0;
  uint32_t index = kNone;
  EXPECT_EQ(QMXGlobalInsertGraphStyle(&data, &index), QMX_SUCCESS);
  return index;
}

QMXGraphStyleData StyleRecord(const StyleRecipe& recipe) {
  QMXGraphStyleData data{};
  data.m_size = sizeof data;
  EXPECT_EQ(QMXGlobalGetGraphStyleData(Style(recipe), &data), QMX_SUCCESS);
  QMXGraphStyleData copy = data;
  QMXGlobalGetGraphStyleData(kNone, &data);
  return copy;
}

// Gives the entity graphics with the style and behaviour bits (shown).
void WithStyle(void* entity, uint32_t style, uint16_t behaviour = 0) {
  QMXGraphicsData graphics{};
  graphics.m_size = sizeof graphics;
  graphics.m_layerIndex = 0xFFFF;
  graphics.m_styleIndex = style;
  // The lowest bit is set in addition to the bits asked for, so a test that passes only a lock bit
  // such as 0x80 still gets a shown entity.
  graphics.m_behaviour = static_cast<uint16_t>(behaviour | 0x0001);
  QMXGraphics* made = nullptr;
  // A failing ASSERT leaves this helper but not the test that called it; the test then goes on
  // with an entity that has no style.
  ASSERT_EQ(QMXGraphicsCreate(&graphics, &made), QMX_SUCCESS);
  QMXRootBaseWithGraphicsData link{};
  link.m_size = sizeof link;
  link.m_graphics = made;
  ASSERT_EQ(QMXRootBaseWithGraphicsSet(entity, &link), QMX_SUCCESS);
}

// An encoded picture of the given RGBA pixels, made with ImageMagick.
std::vector<uint8_t> Encode(const char* format, size_t width, size_t height, const std::vector<uint8_t>& rgba) {
  // MagickCore has to be set up before its other calls, and MagickCoreTerminus at the end pairs
  // with this, so each call of Encode brings the library up and down once.
  MagickCoreGenesis(".", MagickFalse);
  std::vector<uint8_t> out;
  ExceptionInfo* exception = AcquireExceptionInfo();
  // Reads width * height * 4 bytes from the vector, top row first, so a 2 by 2 picture needs 16
  // bytes. The size of the vector is not checked here.
  Image* image = ConstituteImage(width, height, "RGBA", CharPixel, rgba.data(), exception);
  if (image != nullptr) {
    ImageInfo* info = AcquireImageInfo();
    // ImageToBlob picks the encoder by the magick name, so the format must be set before the blob
    // is made.
    CopyMagickString(info->magick, format, MaxTextExtent);
    CopyMagickString(image->magick, format, MaxTextExtent);
    // Keeps the loss of the JPEG encoder small; the JPEG check further down allows a difference of
    // 6 per channel. On any failure the result stays empty, which the callers catch with ASSERT_GT
    // on the size.
    info->quality = 100;
    size_t length = 0;
    void* blob = ImageToBlob(info, image, &length, exception);
    if (blob != nullptr) {
      const auto* bytes = static_cast<const uint8_t*>(blob);
      out.assign(bytes, bytes + length);
      // The blob belongs to ImageMagick's allocator and must go back through it; the bytes were
      // copied into out just before.
      RelinquishMagickMemory(blob);
    }
    DestroyImageInfo(info);
    DestroyImage(image);
  }
  DestroyExceptionInfo(exception);
  MagickCoreTerminus();
  return out;
}

// The hexadecimal pixel bytes that the dump prints for the image of the given name.
std::string Pixels(const std::string& tree, const std::string& name) {
  // The comma belongs to the search text: without it "image 1" would also match "image 10".
  const size_t at = tree.find("name = " + name + ",");
  if (at == std::string::npos) return "";
  // The search starts at the name, so the pixels found are those that follow it. The 7 below is
  // the length of "pixels ", and the result runs to the end of that line, two hexadecimal digits
  // per byte.
  const size_t pixels = tree.find("pixels ", at);
  return tree.substr(pixels + 7, tree.find('\n', pixels) - pixels - 7);
}

// Moves on by one character after each hit, so overlapping hits count too: "aa" is found twice in
// "aaa".
size_t Count(const std::string& text, const std::string& word) {
  size_t n = 0;
  for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
  return n;
}

// How often a line style of the name was defined.
size_t Definitions(const std::string& name) {
  size_t n = 0;
  // Adds 1 for each logged call that matches both the function and the name. It counts calls and
  // not stored styles, so a repeated definition that merely overwrites the first still shows.
  for (const auto& call : vorlan::testing::CallLog()) n += call.function == "KC_Define_Line_Style" && call.text == name;
  return n;
}

// The bytes of a picture of the library's table, as the library holds them.
std::vector<uint8_t> StoredPicture(uint32_t index) {
  QMXGraphPictureData data{};
  data.m_size = sizeof data;
  if (QMXGlobalGetGraphPictureData(index, &data) != QMX_SUCCESS) return {};
  // The bytes are copied out before the struct is passed on to the call with kNone. A picture that
  // cannot be read gives an empty vector, which no comparison in these tests expects.
  std::vector<uint8_t> bytes(data.m_bytes, data.m_bytes + data.m_byteCount);
  QMXGlobalGetGraphPictureData(kNone, &data);
  return bytes;
}

// Drives single steps of the importer without a whole import. The tests first insert records into
// the library's global tables, then Graphics, Material or Textures opens a segment, runs the step
// on it and returns the dump to compare. Graphics goes through an entity's own style, Material
// through a resolved style record, and the two write different colour lines for the same style.
class MaterialsTest : public ImportFixture {
 protected:
  void SetUp() override {
    ImportFixture::SetUp();
    importer_ = std::make_unique<KFolvoQuarixImporter>(nullptr);
    // A whole import is not run for most tests, so the target key that the importer works against
    // is set by hand.
    importer_->m_targetKey = target_;
    // Tests change this value, so both SetUp and TearDown put it back to 0.0, at which a
    // transparency such as 0.2157 is kept.
    TransparencyMinimum = 0.0;
  }
  void TearDown() override {
    // The importer goes first, while what the base fixture set up is still there.
    importer_.reset();
    TransparencyMinimum = 0.0;
    ImportFixture::TearDown();
  }
  // Runs ApplyGraphics for an entity with the style in a new segment below the target (or
  // below `owner`); answers the segment's dump.
  std::string Graphics(uint32_t style, uint16_t behaviour = 0, KKey owner = -1) {
    void* entity = kqtest::ImportFixture::MakeOccurrence();
    WithStyle(entity, style, behaviour);
    // Two segments are opened, the parent and a nameless one below it, so two closes must follow.
    // ApplyGraphics runs while the new segment is open and is given its key as well.
    KC_Open_Segment_By_Key(owner == -1 ? target_ : owner);
    const KKey key = KC_Open_Segment("");
    importer_->ApplyGraphics(entity, key);
    KC_Close_Segment();
    KC_Close_Segment();
    return Tree(key);
  }
  // No entity takes part here: the record goes straight to the two steps, which write into the
  // open segment.
  std::string Material(const QMXGraphStyleData& style) {
    KC_Open_Segment_By_Key(target_);
    const KKey key = KC_Open_Segment("");
    importer_->ApplyMaterial(style);
    importer_->ApplyLinePattern(style);
    KC_Close_Segment();
    KC_Close_Segment();
    return Tree(key);
  }
  // DefineTextures takes no list: it works from what the test has inserted so far, so pictures and
  // definitions must be inserted before this call. It can be called again after further inserts.
  std::string Textures() {
    KC_Open_Segment_By_Key(target_);
    importer_->DefineTextures();
    KC_Close_Segment();
    return Tree();
  }
  std::unique_ptr<KFolvoQuarixImporter> importer_;
};

TEST_F(MaterialsTest, ColoursAndClassicMaterials) {
  const uint32_t red = Color(1, 0, 0), grey = Color(0.5, 0.5, 0.5), blue = Color(0, 0, 1);
  const uint32_t material = ::Material(red, grey, blue, 0.5);
  const uint32_t diffuseOnly = ::Material(blue);
  // An entity's own style sets plain colours only; materials come with the resolved style.
  struct Case {
    const char* name;
    StyleRecipe style;
    std::vector<std::string> lines;
  } cases[] = {
      {"plain colour", {red}, {"color \"geometry diffuse\" = \"(r=1 g=0 b=0)\""}},
      {"classic material",
       {material, true},
       {"color \"geometry diffuse\" = \"(r=1.000000 g=0.000000 b=0.000000)\"",
        "color \"geometry specular\" = \"(r=0.500000 g=0.500000 b=0.500000)\"",
        "color \"geometry emission\" = \"(r=0.000000 g=0.000000 b=1.000000)\"",
        "color \"geometry gloss\" = \"15.000000\""}},
      {"material without shininess", {diffuseOnly, true}, {"color \"geometry diffuse\" = \"(r=0.000000 g=0.000000 b=1.000000)\""}},
      {"missing colour", {77}, {}},
      {"missing material", {77, true}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string tree = Material(StyleRecord(c.style));
    EXPECT_EQ(Count(tree, "color \"geometry"), c.lines.size()) << tree;
    for (const std::string& line : c.lines) EXPECT_NE(tree.find(line), std::string::npos) << line << "\n" << tree;
    const std::string graphics = Graphics(Style(c.style));
    EXPECT_EQ(Count(graphics, "color \"geometry"), c.style.material ? 0u : c.lines.size()) << graphics;
  }
}

TEST_F(MaterialsTest, TransparencyAgainstTheMinimum) {
  const char* kNoTransmission = "";
  const char* kOpaque = "(r = 0 g = 0 b = 0)";
  const char* kT200 = "(r = 0.215686 g = 0.215686 b = 0.215686)";
  struct Case {
    uint8_t opacity;
    double minimum;
    const char* fromMaterial;
    const char* fromGraphics;
  } cases[] = {
      {200, 0.5, kNoTransmission, kNoTransmission},
      {200, 0.0, kT200, kT200},
      {200, 0.2, kT200, kT200},
      {200, std::numeric_limits<double>::quiet_NaN(), kT200, kT200},
      {255, 0.5, kNoTransmission, kOpaque},
      {255, 0.0, kNoTransmission, kOpaque},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.opacity) << " against " << c.minimum);
    TransparencyMinimum = c.minimum;
    const StyleRecipe recipe{kNone, false, c.opacity};
    const std::string material = Material(StyleRecord(recipe));
    const std::string graphics = Graphics(Style(recipe));
    auto transmission = [](const std::string& tree) {
      const size_t at = tree.find("color \"transmission\" = \"");
      return at == std::string::npos ? std::string() : tree.substr(at + 24, tree.find('"', at + 24) - at - 24);
    };
    EXPECT_EQ(transmission(material), c.fromMaterial) << material;
    EXPECT_EQ(transmission(graphics), c.fromGraphics) << graphics;
  }
}

TEST_F(MaterialsTest, TransparencyMinimumComesFromTheTargetsUserOption) {
  for (const char* option : {"transparency_minimum = 0.5", "transparency_minimum = 0.1", ""}) {
    SCOPED_TRACE(option);
    vorlan::testing::ResetDatabase();
    target_ = KC_Open_Segment("/target");
    if (*option) KC_Set_User_Options(option);
    KC_Close_Segment();
    QMXAsmProductOccurrence* occurrence = MakeOccurrence();
    WithStyle(occurrence, Style({kNone, false, 200}));
    kqtest::ModelFileRecipe recipe;
    recipe.occurrences = {occurrence};
    KInputHandlerOptions options;
    ASSERT_EQ(ImportModelFile(MakeModelFile(recipe), options), KFileIOResult::Success);
    const bool kept = std::string(option) != "transparency_minimum = 0.5";
    EXPECT_EQ(Count(Tree(), "color \"transmission\" = \"(r = 0.215686"), kept ? 1u : 0u) << Tree();
  }
}

// Bits 0x80 and 0x100 ask for a lock of the face transmission, 0x10 for one of the whole face
// colour. A segment writes its lock only if no owner below the target already holds one at least
// as wide.
TEST_F(MaterialsTest, LocksOnTheSegmentUnlessAnOwnerHasThem) {
  const uint32_t style = Style({Color(0, 1, 0)});
  const std::string transmissionLock = "rendering option \"attribute lock\" = \"(color = (faces = transmission))\"";
  const std::string colorLock = "rendering option \"attribute lock\" = \"(color = (faces))\"";
  EXPECT_NE(Graphics(style, 0x80).find(transmissionLock), std::string::npos);
  EXPECT_NE(Graphics(style, 0x100).find(transmissionLock), std::string::npos);
  EXPECT_NE(Graphics(style, 0x10).find(colorLock), std::string::npos);
  EXPECT_EQ(Graphics(style, 0).find("attribute lock"), std::string::npos);

  // An owner between the segment and the target that locks already, through the lock that the
  // import itself wrote there (0x80, 0x10) or another text of the same setting; a lock of less
  // does not count, and the target itself is no owner.
  auto ownerWith = [&](uint16_t ownerBehaviour, const char* ownerText) {
    // Makes the owner directly below the target, either with an option text written as it stands
    // or with a lock that ApplyGraphics itself puts there, so that the importer also has to
    // recognise its own wording.
    KC_Open_Segment_By_Key(target_);
    const KKey owner = KC_Open_Segment("");
    if (ownerText != nullptr) KC_Set_Rendering_Options(ownerText);
    KC_Close_Segment();
    KC_Close_Segment();
    if (ownerBehaviour != 0) {
      void* entity = MakeOccurrence();
      WithStyle(entity, style, ownerBehaviour);
      KC_Open_Segment_By_Key(owner);
      importer_->ApplyGraphics(entity, owner);
      KC_Close_Segment();
    }
    return owner;
  };
  const struct {
    const char* name;
    uint16_t ownerBehaviour;
    const char* ownerText;
    uint16_t behaviour;
    bool locks;  // the segment gets a lock of its own
  } cases[] = {
      {"owner locked by the import, transmission", 0x80, nullptr, 0x100, false},
      {"owner locked by the import, colour", 0x10, nullptr, 0x10, false},
      {"owner locks all colours", 0, "attribute lock = color", 0x100, false},
      {"owner locks the face colour", 0, "Attribute Lock = (Color = (Face))", 0x100, false},
      {"owner's list in other words", 0, "attribute lock = (color = (faces = (transmission)))", 0x100, false},
      {"transmission lock is no colour lock", 0x80, nullptr, 0x10, true},
      {"edge colour lock is no face lock", 0, "attribute lock = (color = (edges))", 0x100, true},
      {"other options only", 0, "depth range = (0, 1)", 0x100, true},
      {"owner without options", 0, nullptr, 0x100, true},
  };
  // Each case gets a fresh owner, so locks do not add up between cases. The width decides: a lock
  // on all colours covers transmission, but an owner with just the transmission lock leaves the
  // colour lock of 0x10 still to be written.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const KKey owner = ownerWith(c.ownerBehaviour, c.ownerText);
    EXPECT_EQ(Graphics(style, c.behaviour, owner).find("attribute lock") != std::string::npos, c.locks)
        << Tree(owner);
  }

  // Bit 0x08 removes a colour lock the segment had.
  KC_Open_Segment_By_Key(target_);
  // The helper Graphics makes a new segment by itself, and this case needs one that holds a lock
  // before ApplyGraphics runs, so the steps are written out.
  const KKey locked = KC_Open_Segment("");
  KC_Set_Rendering_Options("attribute lock = color");
  void* entity = MakeOccurrence();
  WithStyle(entity, style, 0x08);
  importer_->ApplyGraphics(entity, locked);
  KC_Close_Segment();
  KC_Close_Segment();
  EXPECT_EQ(Tree(locked).find("attribute lock"), std::string::npos) << Tree(locked);
}

TEST_F(MaterialsTest, LinePatternsAreDefinedOnceOnTheTarget) {
  const uint32_t solid = LinePattern({1000000.0, 0.0});
  const uint32_t dashed = LinePattern({2.0, 1.0});
  std::vector<double> many(300, 1.0);
  const uint32_t longPattern = LinePattern(many);
  for (uint32_t pattern : {solid, dashed, dashed, longPattern}) {
    const std::string tree = Graphics(Style({Color(0, 0, 0), false, 255, pattern}));
    EXPECT_NE(tree.find("line pattern \"quarix_line_pattern_" + std::to_string(pattern) + "\""), std::string::npos) << tree;
  }
  const std::string target = Tree();
  EXPECT_NE(target.find("line style \"quarix_line_pattern_0\" = \"dash\""), std::string::npos) << target;
  EXPECT_NE(target.find("line style \"quarix_line_pattern_1\" = \"10.000000 dash,5.000000 blank\""), std::string::npos) << target;
  // The kit keeps styles by name: the second style of the same pattern must define nothing.
  EXPECT_EQ(Definitions("quarix_line_pattern_1"), 1u);
  // The long pattern is cut after whole items, so that it reads back into 1024 bytes.
  const size_t at = target.find("line style \"quarix_line_pattern_2\" = \"");
  ASSERT_NE(at, std::string::npos);
  const std::string definition = target.substr(at + 38, target.find('"', at + 38) - at - 38);
  EXPECT_LT(definition.size(), 1024u);
  EXPECT_EQ(definition.substr(0, 17), "5.000000 dash,5.0");
  EXPECT_NE(definition.back(), ',');

  // The target holds a definition of that name longer than the buffer it is read back into:
  // it is not one the import made, and it is replaced (the read stays inside the buffer).
  const uint32_t foreign = LinePattern({2.0, 1.0});
  const std::string name = "quarix_line_pattern_" + std::to_string(foreign);
  std::string longDefinition;
  while (longDefinition.size() < 3000) longDefinition += "1.000000 dash,1.000000 blank,";
  longDefinition.pop_back();
  KC_Open_Segment_By_Key(target_);
  KC_Define_Line_Style(name.c_str(), longDefinition.c_str());
  KC_Close_Segment();
  Graphics(Style({Color(0, 0, 0), false, 255, foreign}));
  EXPECT_NE(Tree().find("line style \"" + name + "\" = \"10.000000 dash,5.000000 blank\""), std::string::npos)
      << Tree();
  EXPECT_EQ(Definitions(name), 2u);

  // A vector-picture style, an empty pattern and a missing one set no pattern.
  const uint32_t empty = LinePattern({});
  for (const StyleRecipe& recipe : {StyleRecipe{kNone, false, 255, dashed, true}, StyleRecipe{kNone, false, 255, empty},
                                StyleRecipe{kNone, false, 255, 99}}) {
    const QMXGraphStyleData style = StyleRecord(recipe);
    EXPECT_EQ(Material(style).find("line pattern"), std::string::npos);
  }
}

TEST_F(MaterialsTest, RawPicturesAreFlippedAndEncodedOnesDecodedInTheirOwnRowOrder) {
  // Two rows of nine bytes, 1 to 9 and 10 to 18. After the flip the second row comes first, so the
  // dump starts with 0a, which is 10, and ends with 09.
  Picture(QMX_PICTURE_RGB_BYTE, 3, 2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18});
  // A single row has nothing to swap and must come out unchanged.
  Picture(QMX_PICTURE_RGB_BYTE, 3, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9});
  // Four bytes per pixel and an odd number of rows: the outer rows change places and the middle
  // one stays.
  Picture(QMX_PICTURE_RGBA_BYTE, 1, 3, {1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3});
  // Top row red and green, bottom row blue and half-transparent white.
  const std::vector<uint8_t> rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128};
  const std::vector<uint8_t> png = Encode("PNG", 2, 2, rgba);
  ASSERT_GT(png.size(), 8u);
  Picture(0, 0, 0, png);
  std::vector<uint8_t> solid;
  // One colour for all 64 pixels, so neither the row order nor the averaging of the JPEG encoder
  // can shift the expected values.
  for (int i = 0; i < 64; ++i) solid.insert(solid.end(), {200, 40, 40, 255});
  const std::vector<uint8_t> jpeg = Encode("JPEG", 8, 8, solid);
  ASSERT_GT(jpeg.size(), 3u);
  Picture(1, 0, 0, jpeg);

  const std::string tree = Textures();
  EXPECT_NE(tree.find("visibility \"image\" = \"off\""), std::string::npos);
  EXPECT_NE(tree.find("image 0 0 0 3x2 \"rgb, name = image 0, local = on\""), std::string::npos) << tree;
  EXPECT_EQ(Pixels(tree, "image 0"), "0a0b0c0d0e0f101112010203040506070809");
  EXPECT_EQ(Pixels(tree, "image 1"), "010203040506070809");
  EXPECT_EQ(Pixels(tree, "image 2"), "030303030202020201010101");
  EXPECT_NE(tree.find("2x2 \"rgba, name = image 3, local = on\""), std::string::npos) << tree;
  // The top row is still first, red then green, so a decoded picture does not get the flip of the
  // raw ones. The last byte, 80, is the alpha of 128.
  EXPECT_EQ(Pixels(tree, "image 3"), "ff0000ff00ff00ff0000ffffffffff80");
  EXPECT_NE(tree.find("8x8 \"rgba, name = image 4, local = on\""), std::string::npos) << tree;
  // The flip is made in a copy: the library's pictures stay as stored, so that a second
  // import (or an export) sees them the same way.
  EXPECT_EQ(StoredPicture(0), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}));
  EXPECT_EQ(StoredPicture(2), (std::vector<uint8_t>{1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3}));
  // Textures opens whatever target_ holds, so exchanging the key sends the second run to a new
  // segment. Had the first run flipped the stored bytes, the second would turn them back and the
  // two dumps would differ.
  const KKey first = target_;
  target_ = KC_Create_Segment("/second target");
  const std::string again = Textures();
  EXPECT_EQ(Pixels(again, "image 0"), Pixels(tree, "image 0"));
  EXPECT_EQ(Pixels(again, "image 2"), Pixels(tree, "image 2"));
  target_ = first;
  const std::string jpegPixels = Pixels(tree, "image 4");
  // 64 pixels of four channels with two digits each make 512 characters, so the loop below can
  // step by 8 characters per pixel without running past the end.
  ASSERT_EQ(jpegPixels.size(), 8u * 8u * 4u * 2u);
  for (size_t i = 0; i < jpegPixels.size(); i += 8) {
    const int r = std::stoi(jpegPixels.substr(i, 2), nullptr, 16), g = std::stoi(jpegPixels.substr(i + 2, 2), nullptr, 16);
    EXPECT_NEAR(r, 200, 6);
    EXPECT_NEAR(g, 40, 6);
    // JPEG stores no alpha, so each pixel has to come out opaque.
    EXPECT_EQ(jpegPixels.substr(i + 6, 2), "ff");
  }
}

// The bad pictures come before the good one, so that a picture which stops the whole loop, and not
// just itself, would be noticed.
TEST_F(MaterialsTest, PicturesThatDoNotFitOrDecodeAreSkipped) {
  const std::vector<uint8_t> png = Encode("PNG", 2, 2, std::vector<uint8_t>(16, 7));
  ASSERT_GT(png.size(), 16u);
  std::vector<uint8_t> corrupt = png;
  // The first 16 bytes stay: the PNG signature of eight bytes and the length and type of the first
  // chunk. The data is thus recognised as PNG and fails later, in the decoder.
  for (size_t i = 16; i < corrupt.size(); ++i) corrupt[i] = static_cast<uint8_t>(i * 37);
  Picture(0, 0, 0, corrupt);                                                 // 0: PNG header, garbage
  Picture(0, 0, 0, std::vector<uint8_t>(png.begin(), png.begin() + png.size() / 2));  // 1: truncated
  Picture(0, 0, 0, {'p', 'u', 's', 'h', ' ', 'g', 'r', 'a', 'p', 'h'});        // 2: not an image format
  // 4 by 4 pixels of three bytes need 48 bytes, and 3 are there; reading by the claimed size would
  // run far past the array.
  Picture(QMX_PICTURE_RGB_BYTE, 4, 4, {1, 2, 3});                             // 3: fewer bytes than pixels
  // 0x10000 * 0x10000 * 4 is 2 to the power of 34. In 32 bits that product wraps to 0 and would
  // seem to fit into the 4 bytes, so the size check needs wider arithmetic.
  Picture(QMX_PICTURE_RGBA_BYTE, 0x10000, 0x10000, {1, 2, 3, 4});             // 4: claims 16 GiB
  Picture(0, 0, 0, {});                                                       // 5: no bytes
  Picture(0, 0, 0, png);                                                      // 6: good
  TextureDefinition({0});

  const std::string tree = Textures();
  EXPECT_EQ(Count(tree, "image 0 0 0 "), 1u) << tree;
  // The good picture keeps the number of its place in the table, 6, although it is the first image
  // defined. Texture definitions refer to pictures by that index, so skipped ones must not shift
  // the names.
  EXPECT_NE(tree.find("name = image 6,"), std::string::npos);
  // A texture whose picture was skipped is still defined.
  EXPECT_NE(tree.find("texture \"texture_0\" = \"source = image 0,"), std::string::npos) << tree;
}

// The PNG with its header saying width x height (IHDR and its checksum rewritten); its data
// stays that of the small picture, so only a reader of the header sees the size.
std::vector<uint8_t> ClaimSize(std::vector<uint8_t> png, uint32_t width, uint32_t height) {
  auto put = [&](size_t at, uint32_t value) {
    for (int k = 0; k < 4; ++k) png[at + k] = static_cast<uint8_t>(value >> (24 - 8 * k));
  };
  put(16, width);
  put(20, height);
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 12; i < 12 + 4 + 13; ++i) {  // chunk type and data
    crc ^= png[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  put(29, ~crc);
  return png;
}

// A picture is measured before it is decoded: one larger than the limit is never decoded, and
// once the import's pictures hold its budget of pixels, later ones are skipped; each kind of
// skip is reported once as a warning. (The limits are lowered here; their own values are far
// above real textures, 16384 x 16384 pixels and 2^28 pixels per import.)
TEST_F(MaterialsTest, PicturesBeyondTheLimitOrTheBudgetAreSkippedBeforeTheyAreDecoded) {
  EXPECT_EQ(KFolvoQuarixImporter::kLargestPictureArea, 16384u * 16384u);
  importer_ = std::make_unique<KFolvoQuarixImporter>(&handler_);
  importer_->m_targetKey = target_;
  importer_->m_largestPictureArea = 1000;
  importer_->m_picturePixelBudget = 100;
  const std::vector<uint8_t> png = Encode("PNG", 8, 8, std::vector<uint8_t>(8 * 8 * 4, 9));
  ASSERT_GT(png.size(), 33u);
  Picture(0, 0, 0, ClaimSize(png, 15000, 15000));                  // 0: 225 million pixels
  Picture(0, 0, 0, ClaimSize(png, 32, 32));                        // 1: 1024 pixels
  Picture(0, 0, 0, png);                                            // 2: 64 pixels
  Picture(0, 0, 0, png);                                            // 3: 64 more: beyond 100
  Picture(QMX_PICTURE_RGB_BYTE, 2, 2, std::vector<uint8_t>(12, 1));   // 4: 4 more fit
  Picture(QMX_PICTURE_RGB_BYTE, 8, 8, std::vector<uint8_t>(192, 1));  // 5: beyond 100
  const std::string tree = Textures();
  EXPECT_EQ(Count(tree, "image 0 0 0 "), 2u) << tree;
  EXPECT_NE(tree.find("8x8 \"rgba, name = image 2, local = on\""), std::string::npos) << tree;
  EXPECT_NE(tree.find("2x2 \"rgb, name = image 4, local = on\""), std::string::npos) << tree;
  std::vector<std::string> warnings;
  for (const KIOEvent& e : InputEvents())
    if (e.kind == KIOEvent::Kind::Text && e.text.rfind("Warning:", 0) == 0) warnings.push_back(e.text);
  EXPECT_EQ(warnings, (std::vector<std::string>{
                          "Warning: 2 pictures of more than 1000 pixels each were skipped.",
                          "Warning: 2 pictures were skipped: the model's pictures hold more than 100 pixels in all."}));
}

TEST_F(MaterialsTest, TextureDefinitionTexts) {
  QMXGraphTextureTransformationData scale{};
  scale.m_size = sizeof scale;
  const double matrix[16] = {2, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  std::memcpy(scale.m_matrix, matrix, sizeof matrix);
  QMXGraphTextureTransformation* transformation = nullptr;
  ASSERT_EQ(QMXGraphTextureTransformationCreate(&scale, &transformation), QMX_SUCCESS);
  QMXGraphTextureTransformationData singular{};
  singular.m_size = sizeof singular;
  QMXGraphTextureTransformation* flat = nullptr;
  ASSERT_EQ(QMXGraphTextureTransformationCreate(&singular, &flat), QMX_SUCCESS);

  const std::string tail = ", decal, interpolation filter = on, no decimation filter, no downsampling, parameter offset = 0";
  struct Case {
    DefinitionRecipe recipe;
    std::string text;
  } cases[] = {
      {{2, 0x0001, 1, 0}, "source = image 2, parameterization source = uv, modulate, tiling = repeat" + tail},
      {{0, 0x0008, 0, 1}, "source = image 0, parameterization source = reflection vector, no modulate, tiling = repeat" + tail},
      {{0, 0x0001, 1, 2}, "source = image 0, parameterization source = uv, modulate, tiling = drop" + tail},
      {{0, 0x0001, 1, 4}, "source = image 0, parameterization source = uv, modulate, tiling = drop" + tail},
      {{0, 0x0001, 1, 5}, "source = image 0, parameterization source = uv, modulate, tiling = mirror" + tail},
      {{0, 0x0001, 1, 7}, "source = image 0, parameterization source = uv, modulate, tiling = repeat" + tail},
      {{0, 0x0001, 1, -1}, "source = image 0, parameterization source = uv, modulate, tiling = repeat" + tail},
      {{0, 0x0001, 1, 0, flat}, "source = image 0, parameterization source = uv, modulate, tiling = repeat" + tail},
  };
  for (const Case& c : cases) TextureDefinition(c.recipe);
  TextureDefinition({1, 0x0001, 1, 0, transformation});

  const std::string tree = Textures();
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_NE(tree.find("texture \"texture_" + std::to_string(i) + "\" = \"" + cases[i].text + "\""), std::string::npos)
        << i << "\n" << tree;
  // The transformed texture names the segment that carries the inverse matrix.
  const size_t at = tree.find("texture \"texture_8\" = \"source = image 1, parameterization source = uv, modulate, tiling = repeat, transform = ");
  ASSERT_NE(at, std::string::npos) << tree;
  const size_t path = tree.find("transform = ", at) + 12;
  const std::string segment = tree.substr(path, tree.find(',', path) - path);
  KC_Open_Segment(segment.c_str());
  const KKey key = KC_Create_Segment(".");
  KC_Close_Segment();
  EXPECT_NE(Tree(key).find("texture matrix 0.5 0 0 0 | 0 0.25 0 0 | 0 0 1 0 | 0 0 0 1"), std::string::npos) << Tree(key);
}

// Each import defines its textures again; a matrix that an earlier import put below the include
// library is found and named again instead of piling up one segment per import.
TEST_F(MaterialsTest, TextureMatricesAreSharedAcrossImports) {
  // Makes a new transformation object on each call, even for the same scale, so sharing can come
  // only from comparing the matrix values and not the object.
  auto transformation = [](double scale) {
    QMXGraphTextureTransformationData data{};
    data.m_size = sizeof data;
    const double matrix[16] = {scale, 0, 0, 0, 0, scale, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::memcpy(data.m_matrix, matrix, sizeof matrix);
    QMXGraphTextureTransformation* made = nullptr;
    EXPECT_EQ(QMXGraphTextureTransformationCreate(&data, &made), QMX_SUCCESS);
    return made;
  };
  // Counts the segments directly below the place where the matrices are kept; one matrix is
  // expected to take one segment.
  auto matrixSegments = []() {
    KC_Open_Segment("/include library/texture_transformations");
    int count = KC_Show_Existence("segments");
    KC_Close_Segment();
    return count;
  };
  // Gives the segment path that a texture names. The definition asked for must have a transform,
  // because the search simply takes the first one after the texture's name.
  auto transformOf = [](const std::string& tree, uint32_t definition) {
    const size_t at = tree.find("texture \"texture_" + std::to_string(definition) + "\"");
    const size_t path = tree.find("transform = ", at) + 12;
    return tree.substr(path, tree.find(',', path) - path);
  };
  TextureDefinition({0, 0x0001, 1, 0, transformation(2.0)});
  TextureDefinition({0, 0x0001, 1, 0, transformation(2.0)});

  const std::string first = Textures();
  EXPECT_EQ(matrixSegments(), 1) << "two definitions of one matrix";
  EXPECT_EQ(transformOf(first, 0), transformOf(first, 1));
  const std::string second = Textures();
  EXPECT_EQ(matrixSegments(), 1) << "a second import of the same model";
  EXPECT_EQ(transformOf(second, 0), transformOf(first, 0));

  // Adds a third definition to the two already in the table, so the next run meets one known
  // matrix, used twice, and one new matrix: two segments in all.
  TextureDefinition({0, 0x0001, 1, 0, transformation(4.0)});
  const std::string third = Textures();
  EXPECT_EQ(matrixSegments(), 2) << "another matrix";
  EXPECT_NE(transformOf(third, 2), transformOf(third, 0));
}

// The definitions get the indices 0 and 1, hence texture_0 and texture_1 below. No picture is
// inserted, as the colour texts refer to the texture by name alone.
TEST_F(MaterialsTest, TextureApplicationsAsColours) {
  const uint32_t grey = Color(0.25, 0.5, 0.75);
  const uint32_t material = ::Material(grey);
  const uint32_t plain = TextureDefinition({0, 0x0001});
  const uint32_t reflection = TextureDefinition({0, 0x0008});
  const uint32_t plainApplication = TextureApplication(material, plain);
  const uint32_t reflectionApplication = TextureApplication(material, reflection);

  // The resolved style of a shell names the texture.
  EXPECT_NE(Material(StyleRecord({plainApplication, true})).find("color \"faces diffuse\" = \"(r=0.000000 g=0.000000 b=0.000000) texture_0\""),
            std::string::npos)
      << Material(StyleRecord({plainApplication, true}));
  // A reflection goes to the environment with a half-strength mirror colour instead of to the
  // diffuse colour.
  const std::string environment = Material(StyleRecord({reflectionApplication, true}));
  EXPECT_NE(environment.find("color \"faces environment\" = \"texture_1\""), std::string::npos) << environment;
  EXPECT_NE(environment.find("color \"faces mirror\" = \"(r = 0.5 g = 0.5 b = 0.5)\""), std::string::npos) << environment;

  // An entity's own style: the material's diffuse colour, and the environment for reflections.
  const std::string plainGraphics = Graphics(Style({plainApplication, true}));
  EXPECT_NE(plainGraphics.find("color \"geometry diffuse\" = \"(r=0.250000 g=0.500000 b=0.750000)\""), std::string::npos) << plainGraphics;
  // With a reflection the diffuse colour is expected on the faces, where the environment goes too,
  // while the plain texture above puts it on the whole geometry.
  const std::string reflectionGraphics = Graphics(Style({reflectionApplication, true}));
  EXPECT_NE(reflectionGraphics.find("color \"faces diffuse\" = \"(r=0.250000 g=0.500000 b=0.750000)\""), std::string::npos) << reflectionGraphics;
  EXPECT_NE(reflectionGraphics.find("color \"faces environment\" = \"texture_1\""), std::string::npos);
}

TEST_F(MaterialsTest, PhysicallyBasedMaterialsFromMaterialAttributes) {
  // Makes an attribute with a single value. The type must match what value points to: 1 goes with
  // an int32_t, 2 with a double, as nothing here checks the pair.
  auto attribute = [](const char* title, int32_t type, const void* value) {
    QMXMiscSingleAttributeData single{};
    single.m_size = sizeof single;
    single.m_valueType = type;
    single.m_value = const_cast<void*>(value);
    QMXMiscAttributeData data{};
    data.m_size = sizeof data;
    data.m_title = const_cast<char*>(title);
    data.m_singleAttributeCount = 1;
    data.m_singleAttributes = &single;
    QMXMiscAttribute* made = nullptr;
    EXPECT_EQ(QMXMiscAttributeCreate(&data, &made), QMX_SUCCESS);
    return made;
  };
  // Sets the whole attribute list of a material in one record, so all attributes of a material
  // have to come in the same call, and before the style that uses it is applied.
  auto withAttributes = [](uint32_t material, std::vector<QMXMiscAttribute*> attributes) {
    QMXEntity* entity = nullptr;
    ASSERT_EQ(QMXMiscPointerFromIndexGet(material, QMX_TYPE_GRAPH_MATERIAL, &entity), QMX_SUCCESS);
    QMXRootBaseData base{};
    base.m_size = sizeof base;
    base.m_attributeCount = static_cast<uint32_t>(attributes.size());
    base.m_attributes = attributes.data();
    ASSERT_EQ(QMXRootBaseSet(entity, &base), QMX_SUCCESS);
  };
  const double cutOff = 0.5, metallic = 0.1, roughness = 0.7;
  const int32_t mask = 2;
  const uint32_t red = Color(1, 0, 0);

  // Cut-off and mode alone make no PBR material; with a factor they do.
  const uint32_t alphaOnly = ::Material(red);
  withAttributes(alphaOnly, {attribute("AlphaCutOff", 2, &cutOff), attribute("AlphaMode", 1, &mask)});
  EXPECT_EQ(Graphics(Style({alphaOnly, true})).find("pbr material"), std::string::npos);

  const uint32_t masked = ::Material(red);
  // The second, lower-case title carries 0.7 and must be ignored: the expected metalness stays
  // 0.1. The roughness, not given at all, falls back to 1.
  withAttributes(masked, {attribute("AlphaCutOff", 2, &cutOff), attribute("AlphaMode", 1, &mask),
                          attribute("MetallicFactor", 2, &metallic), attribute("metallicfactor", 2, &roughness)});
  // The base colour is the red diffuse colour with the opacity 200 / 255 = 0.784314 as its fourth
  // part. The cut-off of 0.5 turns up as the alpha factor, and mode 2 as "alpha mask". The
  // suffixes /0, /1 and /2 are written even without a map.
  EXPECT_NE(Graphics(Style({masked, true, 200})).find(
                "pbr material \"base color map=, normal map=, emissive map=, metalness map=/0, roughness map=/1, "
                "occlusion map=/2, base color factor=(1 0 0 0.784314), normal factor=1, metalness factor=0.1, "
                "roughness factor=1, occlusion factor=1, alpha factor=0.5, options=alpha mask\""),
            std::string::npos)
      << Graphics(Style({masked, true, 200}));

  // A chain of texture applications fills the maps; one texture may serve three of them.
  const uint32_t textured = ::Material(red);
  withAttributes(textured, {attribute("RoughnessFactor", 2, &roughness)});
  const uint32_t base = TextureDefinition({0, 0x0001});
  const uint32_t normal = TextureDefinition({0, 0x0200});
  // 0x1C00 is 0x0400, 0x0800 and 0x1000 together, so this one texture has to fill the metalness,
  // roughness and occlusion maps, told apart by the suffixes /0, /1 and /2.
  const uint32_t packed = TextureDefinition({0, 0x1C00});
  // Built from the end: the packed texture is the last link, the normal map points to it, and the
  // base colour comes first and is the one the style names.
  const uint32_t last = TextureApplication(textured, packed);
  const uint32_t middle = TextureApplication(textured, normal, last);
  const uint32_t first = TextureApplication(textured, base, middle);
  const std::string tree = Graphics(Style({first, true}));
  EXPECT_NE(tree.find("pbr material \"base color map=texture_" + std::to_string(base) + ", normal map=texture_" +
                      std::to_string(normal) + ", emissive map=, metalness map=texture_2/0, roughness map=texture_2/1, "
                      "occlusion map=texture_2/2, base color factor=(255 255 255 0), normal factor=1, metalness factor=1, "
                      "roughness factor=0.7, occlusion factor=1, alpha factor=1, options=\""),
            std::string::npos)
      << tree;

  // A chain that loops back ends, and so does one whose next application is missing.
  const uint32_t loopMaterial = ::Material(red);
  withAttributes(loopMaterial, {attribute("RoughnessFactor", 2, &roughness)});
  QMXGraphTextureApplicationData looping{};
  looping.m_size = sizeof looping;
  looping.m_parameters.m_size = sizeof looping.m_parameters;
  looping.m_materialIndex = loopMaterial;
  looping.m_textureDefinitionIndex = base;
  uint32_t loop = kNone;
  ASSERT_EQ(QMXGlobalInsertGraphTextureApplication(&looping, &loop), QMX_SUCCESS);
  // No application has the index 4242, so looking up the second link fails after the first has
  // been taken in.
  const uint32_t dangling = TextureApplication(loopMaterial, base, 4242);
  // What the chain found before it ended is kept: the base colour map and the factor.
  for (uint32_t start : {loop, dangling}) {
    SCOPED_TRACE(start);
    const std::string chain = Graphics(Style({start, true}));
    EXPECT_NE(chain.find("pbr material \"base color map=texture_" + std::to_string(base) +
                         ", normal map=, emissive map=, metalness map=/0, roughness map=/1, occlusion map=/2, "
                         "base color factor=(255 255 255 0), normal factor=1, metalness factor=1, "
                         "roughness factor=0.7, occlusion factor=1, alpha factor=1, options=\""),
              std::string::npos)
        << chain;
  }

  // Counts without their arrays (a damaged record) read nothing: the material's attributes,
  // or an attribute's values.
  const uint32_t noAttributes = ::Material(red);
  withAttributes(noAttributes, {attribute("MetallicFactor", 2, &metallic)});
  QMXEntity* noAttributesEntity = nullptr;
  ASSERT_EQ(QMXMiscPointerFromIndexGet(noAttributes, QMX_TYPE_GRAPH_MATERIAL, &noAttributesEntity), QMX_SUCCESS);
  // The attribute had been set properly with a factor that would make a PBR material, so the
  // missing output below comes from the dropped array alone.
  ASSERT_EQ(QMXStandInDropArray("QMXRootBaseGet", noAttributesEntity), QMX_SUCCESS);
  EXPECT_EQ(Graphics(Style({noAttributes, true})).find("pbr material"), std::string::npos);
  const uint32_t noValues = ::Material(red);
  QMXMiscAttribute* valueless = attribute("MetallicFactor", 2, &metallic);
  // The array is dropped before the attribute is attached, and a sound attribute follows it in the
  // list.
  ASSERT_EQ(QMXStandInDropArray("QMXMiscAttributeGet", valueless), QMX_SUCCESS);
  withAttributes(noValues, {valueless, attribute("RoughnessFactor", 2, &roughness)});
  const std::string partly = Graphics(Style({noValues, true}));
  // The metalness keeps its default of 1 and does not take the 0.1 that was set, while the
  // roughness of 0.7 shows that reading went on after the damaged attribute.
  EXPECT_NE(partly.find("metalness factor=1, roughness factor=0.7,"), std::string::npos) << partly;
}

// A textured part: the item's style is a texture application, the shell carries texture
// parameters, and the target carries the picture and the texture it names.
TEST_F(MaterialsTest, TexturedShellMatchesGoldenTree) {
  // Two rows of two pixels: red and green, then blue and white. The four colours differ, so a
  // wrong row or column order would change the golden tree.
  Picture(QMX_PICTURE_RGB_BYTE, 2, 2, {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255});
  const uint32_t definition = TextureDefinition({0, 0x0001, 1, 0});
  const uint32_t application = TextureApplication(::Material(Color(0.5, 0.5, 0.5)), definition);
  const uint32_t style = Style({application, true, 255, LinePattern({2.0, 1.0})});

  std::vector<double> points = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  std::vector<double> normals = {0, 0, 1};
  std::vector<double> textures = {0, 0, 1, 0, 0, 1};
  // Three numbers per corner: normal, texture and point. They index the flat coordinate arrays and
  // not whole vectors, so points go up by 3 and textures by 2. The last corner, 0 4 6, takes the
  // normal (0, 0, 1), the texture position (0, 1) and the point (0, 1, 0).
  std::vector<uint32_t> stream = {0, 0, 0, 0, 2, 3, 0, 4, 6};
  std::vector<uint32_t> sizes = {1};
  QMXTessFaceData face{};
  face.m_size = sizeof face;
  face.m_variants = QMX_FACE_TRIANGLE_TEXTURE;
  face.m_texturesPerVertex = 1;  // one texture index per vertex, two coordinates each
  face.m_sizeCount = 1;
  face.m_sizes = sizes.data();
  QMXTess3DData data{};
  data.m_size = sizeof data;
  // Counts single numbers, not vectors: one normal has three. The texture and point counts work
  // the same way, through the sizes of their arrays.
  data.m_normalCount = 3;
  data.m_normals = normals.data();
  data.m_textureCount = static_cast<uint32_t>(textures.size());
  data.m_textures = textures.data();
  data.m_triangulatedCount = static_cast<uint32_t>(stream.size());
  data.m_triangulatedIndexes = stream.data();
  data.m_faceCount = 1;
  data.m_faces = &face;
  QMXTess3D* tessellation = nullptr;
  ASSERT_EQ(QMXTess3DCreate(&data, &tessellation), QMX_SUCCESS);
  // The points are not part of the tessellation's own record; they go onto the same object through
  // its base record, and the point indices of the stream refer to them.
  QMXTessBaseData base{};
  base.m_size = sizeof base;
  base.m_coordinateCount = static_cast<uint32_t>(points.size());
  base.m_coordinates = points.data();
  ASSERT_EQ(QMXTessBaseSet(tessellation, &base), QMX_SUCCESS);

  QMXRiPolyBrepModelData body{};
  body.m_size = sizeof body;
  void* item = nullptr;
  ASSERT_EQ(QMXRiPolyBrepModelCreate(&body, &item), QMX_SUCCESS);
  QMXRiRepresentationItemData itemData{};
  itemData.m_size = sizeof itemData;
  itemData.m_tessellation = tessellation;
  ASSERT_EQ(QMXRiRepresentationItemSet(item, &itemData), QMX_SUCCESS);
  // The style sits on the item and the tessellation on its item record, so the import has to bring
  // the two together to produce a textured shell.
  WithStyle(item, style);

  KInputHandlerOptions options;
  ASSERT_EQ(ImportModelFile(MakeModelFileOfItem(item), options), KFileIOResult::Success);

  // The item's default name carries a process-wide number.
  const std::string tree = std::regex_replace(Tree(), std::regex("\"Body [0-9]+"), "\"Body #");
  EXPECT_EQ(tree, kqtest::Golden("materials_textured_shell.txt"));
  // If the variable names a directory, the tree is written there after the comparison, with the
  // body number already replaced. The run that writes a changed tree therefore still fails against
  // the old golden file.
  if (const char* out = std::getenv("KQ_WRITE_GOLDEN")) std::ofstream(std::string(out) + "/materials_textured_shell.txt") << tree;
}

// Needs no fixture, as the function works on a plain byte buffer. The rows cover an odd row count,
// four bytes per pixel, a single row, and a zero width and a negative height, for which the buffer
// must stay as it is.
TEST(FlipImageRows, SwapsRowsInPlace) {
  struct Case {
    int width;
    int height;
    bool alpha;
    std::vector<uint8_t> in;
    std::vector<uint8_t> out;
  } cases[] = {
      {1, 3, false, {1, 1, 1, 2, 2, 2, 3, 3, 3}, {3, 3, 3, 2, 2, 2, 1, 1, 1}},
      {1, 2, true, {1, 2, 3, 4, 5, 6, 7, 8}, {5, 6, 7, 8, 1, 2, 3, 4}},
      {2, 1, false, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6}},
      {0, 2, false, {1, 2}, {1, 2}},
      {1, -2, false, {1, 2, 3}, {1, 2, 3}},
  };
  for (Case& c : cases) {
    // The flip changes c.in itself, which is why the loop takes the cases by non-const reference
    // and compares the input array with the expected one afterwards.
    KFolvoQuarixImporter::FlipImageRows(c.in.data(), c.width, c.height, c.alpha);
    EXPECT_EQ(c.in, c.out) << c.width << "x" << c.height;
  }
}

}  // namespace
