// Graphics of CAD entities as kit attributes: transparency, colours, classic and physically
// based materials, environment textures, transparency and colour locks, and line patterns.
#include <cctype>
#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "FormattedText.h"
#include "GraphicsReads.h"
#include "KFolvoQuarixImporter.h"
#include "QuarixBinding.h"
#include "QuarixHolders.h"
#include "UnicodeText.h"
#include "vorlan_materials.h"

namespace {

// Stands for "no style" and, for plain colours, also for "no colour index".
constexpr std::uint32_t kNoStyle = 0xFFFF;
// These bits of an entity's behaviour word are tested one by one in ApplyGraphics, so several may
// be set together.
constexpr std::uint16_t kUnlockColor = 0x08;
constexpr std::uint16_t kLockFaceColorUnlessOwner = 0x10;
constexpr std::uint16_t kLockFaceTransmission = 0x80;
constexpr std::uint16_t kLockFaceTransmissionUnlessOwner = 0x100;

// Two bits, either of which is enough: the tests ask whether the masked value is not zero.
constexpr std::uint32_t kReflectionMap = 0x0008 | 0x0010;
constexpr std::uint32_t kBaseColorMap = 0x0001;
constexpr std::uint32_t kEmissiveMap = 0x0100;
constexpr std::uint32_t kNormalMap = 0x0200;
constexpr std::uint32_t kMetalnessMap = 0x0400;
constexpr std::uint32_t kRoughnessMap = 0x0800;
constexpr std::uint32_t kOcclusionMap = 0x1000;

// The lock texts are both set as rendering options and parsed for comparison with an owner's
// settings. kColorLock names the faces without a value, so it covers kTransmissionLock, but not
// the other way round.
constexpr const char* kTransmissionLock = "attribute lock = (color = (faces = transmission))";
constexpr const char* kColorLock = "attribute lock = (color = (faces))";

// An option text parsed into its items: "name", "name = word" or "name = (items)", at any
// depth; a single word is kept as a list of one item, so that "faces = transmission" and
// "faces = (transmission)" are one setting.
struct OptionNode {
  // Stored in lower case and without blanks, so "Attribute Lock" becomes "attributelock".
  std::string name;
  std::vector<OptionNode> items;  // empty: the item has no value
};

// Blanks and case do not count ("attribute lock" and "Attribute Lock" are one name). The text
// comes from the kit; an unbalanced list ends with the text, and lists nest 16 deep at most.
std::vector<OptionNode> ParseOptions(const char*& at, int depth) {
  // `at` is shared with the caller, so a nested call moves it along. Parsing stops on a closing
  // parenthesis without consuming it; the `list` helper that opened the list steps over it.
  std::vector<OptionNode> nodes;
  // Reads up to the next separator and leaves `at` on it; the result is empty when it already
  // stands on one.
  auto word = [&at]() {
    std::string w;
    for (; *at != '\0' && *at != ',' && *at != '=' && *at != '(' && *at != ')'; ++at)
      if (!std::isspace(static_cast<unsigned char>(*at)))
        w += static_cast<char>(std::tolower(static_cast<unsigned char>(*at)));
    return w;
  };
  auto list = [&at, depth](std::vector<OptionNode>& items) {
    ++at;  // the opening parenthesis
    if (depth < 16) {
      items = ParseOptions(at, depth + 1);
    } else {
      // Too deep to parse: the parentheses are only counted, to stop at the one that closes this
      // list.
      for (int open = 1; *at != '\0'; ++at) {
        if (*at == '(') ++open;
        if (*at == ')' && --open == 0) break;
      }
    }
    // At the end of the text there is nothing to step over, which is how an unbalanced list ends.
    if (*at == ')') ++at;
  };
  while (*at != '\0' && *at != ')') {
    OptionNode node;
    node.name = word();
    if (*at == '=') {
      ++at;
      while (std::isspace(static_cast<unsigned char>(*at))) ++at;
      if (*at == '(') {
        list(node.items);
      } else if (std::string value = word(); !value.empty()) {
        // A single word becomes a list of one. "color = (faces = transmission)" gives color with
        // the item faces, which has the item transmission.
        node.items.push_back({value, {}});
      }
    } else if (*at == '(') {
      // A list that follows a name without "=" is parsed only to move past it; the name is kept
      // without a value.
      std::vector<OptionNode> passedOver;
      list(passedOver);
    }
    word();  // whatever else stands before the next separator
    // Doubled or trailing commas produce empty names, which are dropped.
    if (!node.name.empty()) nodes.push_back(std::move(node));
    if (*at == ',' || *at == '=') ++at;
  }
  return nodes;
}
std::vector<OptionNode> ParseOptions(const char* text) { return ParseOptions(text, 0); }

// "face" and "faces" name one target.
bool SameName(const std::string& a, const std::string& b) {
  // Takes one trailing "s" off either name before comparing, so singular and plural match in both
  // directions.
  auto stem = [](const std::string& w) { return !w.empty() && w.back() == 's' ? w.substr(0, w.size() - 1) : w; };
  return stem(a) == stem(b);
}

// Whether the settings `have` lock at least what `want` locks: every wanted item is there, and
// either without a value (all of it is locked) or with a value that covers the wanted one.
bool Covers(const std::vector<OptionNode>& have, const std::vector<OptionNode>& want) {
  for (const OptionNode& w : want) {
    // One single setting has to cover the wanted item; partial ones are not added up. "color =
    // (faces = transmission)" does not cover "color = (faces)", because a limited lock cannot
    // stand for a whole one.
    bool covered = false;
    for (const OptionNode& h : have)
      if (SameName(h.name, w.name) && (h.items.empty() || (!w.items.empty() && Covers(h.items, w.items)))) covered = true;
    if (!covered) return false;
  }
  return true;
}

// Line style definitions are read back into a buffer of this size; longer patterns are cut.
constexpr std::size_t kLineStyleBuffer = 1024;

// Transmission for an opacity below 255, unless it does not exceed the transparency minimum.
void SetTransmission(std::uint8_t opacity) {
  // The factor is 1/255, so an opacity of 51 gives a transmission of 0.8, and 0 gives 1.
  const double t = 1.0 - opacity * 0.00392156862745098;
  // A minimum that is not a number counts as none; left as it is, it would make both tests below
  // false and no transmission would ever be set.
  const double minimum = std::isnan(TransparencyMinimum) ? 0.0 : TransparencyMinimum;
  if (minimum == 0.0 || t > minimum) KC_Set_Color(FormattedText("transmission = (r = %f g = %f b = %f)", t, t, t).Text());
}

// Sets colour, environment texture and mirror in one call. The components are narrowed to float
// before printing, which can change the last digits.
void SetEnvironmentColor(double red, double green, double blue, std::uint32_t definition) {
  KC_Set_Color(FormattedText("faces = (diffuse = (r=%f g=%f b=%f), environment = texture_%d, mirror = (r = 0.5 g = 0.5 b = 0.5))",
                             static_cast<double>(static_cast<float>(red)), static_cast<double>(static_cast<float>(green)),
                             static_cast<double>(static_cast<float>(blue)), static_cast<int>(definition))
                   .Text());
}

// Mapping bits of a texture definition; 0 when it cannot be read.
std::uint32_t MappingBits(std::uint32_t definition) {
  Query::GraphTextureDefinition record(definition);
  // With 0 every mapping test of the callers fails, and they take their branch for other textures.
  return record.m_valid ? record.m_record.m_mappingAttributes : 0;
}

// The value of an attribute's single attributes of the given type (the last one wins).
template <class T>
bool LastValue(const QMXMiscAttributeData& attribute, std::int32_t type, T& value) {
  // `value` is written only when a match is found, so callers can put a default in it first.
  bool found = false;
  if (attribute.m_singleAttributes == nullptr) return false;  // a count without values reads nothing
  for (std::uint32_t i = 0; i < attribute.m_singleAttributeCount; ++i) {
    const QMXMiscSingleAttributeData& single = attribute.m_singleAttributes[i];
    if (single.m_valueType != type || single.m_value == nullptr) continue;
    // The number of bytes copied follows T and not the attribute's type, so the two must agree: a
    // double for a real, a 32-bit integer for an int.
    std::memcpy(&value, single.m_value, sizeof value);
    found = true;
  }
  return found;
}

}  // namespace

// Texture maps and factors of a physically based material, in the kit's argument order.
struct PbrMaterialSettings {
  // An empty map name means that the material has no such map.
  std::string baseColorMap;
  std::string normalMap;
  std::string emissiveMap;
  std::string metalnessMap;
  // Metalness, roughness and occlusion may share one texture, and the channel numbers 0, 1 and 2
  // tell them apart. CollectTextureMaps fills in the names and leaves the channels as they are
  // here.
  std::int32_t metalnessChannel = 0;
  std::string roughnessMap;
  std::int32_t roughnessChannel = 1;
  std::string occlusionMap;
  std::int32_t occlusionChannel = 2;
  float baseColorFactor[4] = {255.0f, 255.0f, 255.0f, 0.0f};
  float normalFactor = 1.0f;
  float metalnessFactor = 1.0f;
  float roughnessFactor = 1.0f;
  float occlusionFactor = 1.0f;
  float alphaFactor = 1.0f;
  // Stays empty unless ScanPbrAttributes finds an alpha mode that needs a mask.
  std::string optionText;
};

void KFolvoQuarixImporter::ApplyMaterial(const QMXGraphStyleData& style) {
  // A fully opaque style sets nothing here, while ApplyGraphics writes an explicit zero
  // transmission.
  if (style.m_opacity < 255) SetTransmission(style.m_opacity);
  const std::uint32_t index = style.m_colorIndex;
  if (style.m_isMaterial == 0) {
    double red = 0.0, green = 0.0, blue = 0.0;
    // An unreadable colour leaves the segment's colour unset.
    if (ReadRgbColor(index, red, green, blue)) KC_Set_Color_By_Value("geometry", "rgb", red, green, blue);
    return;
  }
  // A material that cannot be read names no colours (its indices stay "none").
  MaterialRead material(index);
  if (QuarixFunctions.QMXGlobalIsMaterialTexture(index)) {
    double red = 0.0, green = 0.0, blue = 0.0;
    ReadRgbColor(material.m_record.m_diffuse, red, green, blue);
    TextureApplicationRead application(index);
    if (!application.m_valid) return;  // no definition index to name
    const std::uint32_t definition = application.m_record.m_textureDefinitionIndex;
    if (MappingBits(definition) & 0x08)
      KC_Set_Color(FormattedText("faces = (diffuse = (r=%f g=%f b=%f), environment = texture_%d, mirror = (r = 0.5 g = 0.5 b = 0.5))",
                                 red, green, blue, static_cast<int>(definition)).Text());
    else
      KC_Set_Color(FormattedText("faces = (diffuse = (r=%f g=%f b=%f) texture_%d)", red, green, blue,
                                 static_cast<int>(definition)).Text());
    return;
  }
  // Pairs each colour index of the material record with the kit text that sets it, so one loop
  // serves all three.
  static const struct {
    std::uint32_t QMXGraphMaterialData::*index;
    const char* format;
  } kChannels[] = {
      {&QMXGraphMaterialData::m_diffuse, "geometry = (diffuse = (r=%f g=%f b=%f))"},
      {&QMXGraphMaterialData::m_specular, "geometry = (specular = (r=%f g=%f b=%f))"},
      {&QMXGraphMaterialData::m_emissive, "geometry = (emission = (r=%f g=%f b=%f))"},
  };
  for (const auto& channel : kChannels) {
    double red = 0.0, green = 0.0, blue = 0.0;
    // Each channel stands alone: one without a readable colour is left out and the others are
    // still set.
    if (ReadRgbColor(material.m_record.*channel.index, red, green, blue))
      KC_Set_Color(FormattedText(channel.format, red, green, blue).Text());
  }
  // A shininess that is not a number counts as 0, and 0 sets no gloss. A value of 0.5 gives a
  // gloss of 15.
  const double shininess = std::isnan(material.m_record.m_shininess) ? 0.0 : material.m_record.m_shininess;
  if (shininess != 0.0) KC_Set_Color(FormattedText("geometry = (gloss = %f)", shininess * 30.0).Text());
}

// Only the style of the cascaded attributes is used, and of that only opacity and colour or
// material; the line pattern has its own method.
void KFolvoQuarixImporter::ApplyCascadedStyle(const QMXMiscCascadedAttributesData& data) { ApplyMaterial(data.m_style); }

void KFolvoQuarixImporter::DefineLinePattern(K_UTF8& name, std::uint32_t index) {
  // The name is cleared first and filled only at the end, so an empty name tells the callers that
  // there is no pattern to use.
  name.Clear();
  if (index == kNoGraphicsIndex) return;
  Query::GraphLinePattern pattern(index);
  if (!pattern.m_valid || pattern.m_record.m_lengthCount == 0 || pattern.m_record.m_lengths == nullptr) return;
  const FormattedText styleName("quarix_line_pattern_%u", index);

  // The definition is looked up and made in the target segment, so each index is defined once
  // there and shared. There must be no return before the segment is closed again.
  KC_Open_Segment_By_Key(m_targetKey);
  char shown[kLineStyleBuffer] = "";
  if (KC_Show_Existence("line style definition") > 0)
    KC_Show_Line_Style(styleName.Text(), shown, static_cast<int>(sizeof shown));
  // A definition that fills the buffer may have been cut: the import never makes one that long
  // (it keeps whole items below the buffer's size), so it is another one and ours replaces it.
  if (shown[0] == '\0' || std::strlen(shown) + 1 >= sizeof shown) {
    const std::uint32_t count = pattern.m_record.m_lengthCount;
    const double* lengths = pattern.m_record.m_lengths;
    std::string definition;
    // This pair of lengths is written as one endless dash, a solid line, instead of a scaled dash
    // and blank.
    if (count == 2 && lengths[0] == 1000000.0 && lengths[1] == 0.0) {
      definition = "dash";
    } else {
      // Whole items only, so that the definition always fits the buffer it is read back into.
      for (std::uint32_t i = 0; i < count; ++i) {
        // Even positions are dashes and odd ones blanks. The lengths 2 and 1 give "10.000000
        // dash,5.000000 blank," before the last comma goes.
        const FormattedText item("%f %s,", lengths[i] * 5.0, i % 2 == 0 ? "dash" : "blank");
        // The sum stays at 1023 characters or less, and dropping the comma leaves at most 1022.
        // The test above takes 1023 as cut, so a definition made here is never mistaken for a
        // foreign one.
        if (definition.size() + std::strlen(item.Text()) >= kLineStyleBuffer) break;
        definition += item.Text();
      }
      if (!definition.empty()) definition.pop_back();
    }
    if (!definition.empty()) KC_Define_Line_Style(styleName.Text(), definition.c_str());
  }
  KC_Close_Segment();
  // The name is returned for a definition that already existed as well as for a new one.
  name.SetEncodedText(styleName.Text());
}

void KFolvoQuarixImporter::ApplyLinePattern(const QMXGraphStyleData& style) {
  // The pattern index is read as a line pattern only when this flag is zero.
  if (style.m_isVPicture != 0) return;
  K_UTF8 name;
  DefineLinePattern(name, style.m_linePatternIndex);
  // An empty name means no pattern or an unreadable one, and the segment's line pattern is then
  // left alone.
  if (name.EncodedLength() > 0) KC_Set_Line_Pattern(name.EncodedText());
}

void KFolvoQuarixImporter::LockUnlessOwnerLocks(KKey key, const char* lock) {
  // An owner locks already when its settings cover the lock, whoever wrote them and however.
  const std::vector<OptionNode> wanted = ParseOptions(lock);
  // The search begins at the owner, not at `key` itself. With a key of -1 no owner is examined and
  // the lock is simply set.
  KKey owner = key == -1 ? -1 : KC_Show_Owner_Original_Key(key);
  // The walk ends below the target segment, whose own options are not looked at.
  while (owner != m_targetKey && owner != -1) {
    KC_Open_Segment_By_Key(owner);
    bool locked = false;
    if (KC_Show_Existence("rendering options") > 0) {
      // The buffer starts as zeros, and c_str() makes the parser stop at the end of the text
      // instead of at the end of the buffer.
      std::string options(1 << 16, '\0');
      KC_Show_Rendering_Options(options.data(), static_cast<int>(options.size()));
      locked = Covers(ParseOptions(options.c_str()), wanted);
    }
    // Closed before the result is tested, so that the early return leaves no owner segment open.
    KC_Close_Segment();
    if (locked) return;
    owner = KC_Show_Owner_Original_Key(owner);
  }
  // Goes to the segment that is open when the method is called; `key` serves only to find the
  // owners.
  KC_Set_Rendering_Options(lock);
}

// Returns true when at least one of the four factors in the table was read, which is what makes
// ApplyGraphics treat the material as physically based. Alpha attributes alone do not. Texture
// maps are collected separately.
bool KFolvoQuarixImporter::ScanPbrAttributes(const QMXEntity* material, PbrMaterialSettings& settings) {
  Query::RootBase base(material);
  if (!base.m_valid) return false;
  bool found = false;
  // Both defaults mean "no alpha setting": a cut-off of 1 fails the test after the loop.
  double cutOff = 1.0;
  std::int32_t alphaMode = 0;
  // A count without an array reads nothing; a null entry would make the get a release.
  const std::uint32_t count = base.m_record.m_attributes != nullptr ? base.m_record.m_attributeCount : 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (base.m_record.m_attributes[i] == nullptr) continue;
    QMXMiscAttributeData attribute{};
    attribute.m_size = sizeof attribute;
    if (QuarixFunctions.QMXMiscAttributeGet(base.m_record.m_attributes[i], &attribute) != QMX_SUCCESS) continue;
    // A numeric title is treated as empty and so matches none of the names below.
    const char* title = attribute.m_titleIsNumber == 0 && attribute.m_title != nullptr ? attribute.m_title : "";
    static const struct {
      const char* title;
      float PbrMaterialSettings::*factor;
    } kFactors[] = {
        {"NormalTextureFactor", &PbrMaterialSettings::normalFactor},
        {"MetallicFactor", &PbrMaterialSettings::metalnessFactor},
        {"RoughnessFactor", &PbrMaterialSettings::roughnessFactor},
        {"OcclusionTextureFactor", &PbrMaterialSettings::occlusionFactor},
    };
    double real = 0.0;
    for (const auto& factor : kFactors) {
      // The type must be right too: a factor stored as anything but a real is ignored and keeps
      // its default.
      if (std::strcmp(title, factor.title) == 0 && LastValue(attribute, QMX_ATTRIBUTE_TYPE_REAL, real)) {
        settings.*factor.factor = static_cast<float>(real);
        found = true;
      }
    }
    if (std::strcmp(title, "AlphaCutOff") == 0 && LastValue(attribute, QMX_ATTRIBUTE_TYPE_REAL, real)) cutOff = real;
    if (std::strcmp(title, "AlphaMode") == 0) LastValue(attribute, QMX_ATTRIBUTE_TYPE_INT, alphaMode);
    // Each filled record is released before the next get, after its values have been copied out.
    QuarixFunctions.QMXMiscAttributeGet(nullptr, &attribute);
  }
  // The alpha values are applied after the loop because cut-off and mode are separate attributes
  // that may come in either order. With a cut-off of 0.4, mode 3 sets only the factor, mode 2 also
  // asks for a mask, and other modes change nothing.
  if (found && cutOff < 1.0) {
    if (alphaMode == 3) settings.alphaFactor = static_cast<float>(cutOff);
    if (alphaMode == 2) {
      settings.optionText = "alpha mask";
      settings.alphaFactor = static_cast<float>(cutOff);
    }
  }
  return found;
}

// Works on the segment open at the call; `key` is needed only to look for locks on its owners.
// Each read that fails before the style is known ends the method with nothing set.
void KFolvoQuarixImporter::ApplyGraphics(const QMXEntity* entity, KKey key) {
  const QMXGraphics* graphics = nullptr;
  {
    QMXRootBaseWithGraphicsData link{};
    link.m_size = sizeof link;
    if (QuarixFunctions.QMXRootBaseWithGraphicsGet(entity, &link) != QMX_SUCCESS) return;
    graphics = link.m_graphics;
    QuarixFunctions.QMXRootBaseWithGraphicsGet(nullptr, &link);
  }
  if (graphics == nullptr) return;
  QMXGraphicsData graphicsData{};
  graphicsData.m_size = sizeof graphicsData;
  if (QuarixFunctions.QMXGraphicsGet(graphics, &graphicsData) != QMX_SUCCESS) return;
  // The two values are copied so that the record can be released here, ahead of the several
  // returns below.
  const std::uint32_t styleIndex = graphicsData.m_styleIndex;
  const std::uint16_t behaviour = graphicsData.m_behaviour;
  QuarixFunctions.QMXGraphicsGet(nullptr, &graphicsData);
  if (styleIndex == kNoStyle) return;
  Query::GraphStyle styleRead(styleIndex);
  if (!styleRead.m_valid) return;
  const QMXGraphStyleData& style = styleRead.m_record;

  // Opaque is written out as zero transmission instead of being left unset, and it is not subject
  // to the transparency minimum.
  if (style.m_opacity == 255) KC_Set_Color("transmission = (r = 0 g = 0 b = 0)");
  else SetTransmission(style.m_opacity);
  if (behaviour & kLockFaceTransmission) KC_Set_Rendering_Options(kTransmissionLock);
  if (behaviour & kLockFaceTransmissionUnlessOwner)
    LockUnlessOwnerLocks(key, kTransmissionLock);

  const std::uint32_t index = style.m_colorIndex;
  if (style.m_isMaterial == 0) {
    double red = 0.0, green = 0.0, blue = 0.0;
    if (index == kNoStyle || !ReadRgbColor(index, red, green, blue)) return;
    KC_Set_Color_By_Value("geometry", "rgb", red, green, blue);
    // The unlock comes before the lock test, so when both bits are set the second may lock the
    // colour again.
    if (behaviour & kUnlockColor) KC_UnSet_One_Rendering_Option("attribute lock = color");
    if (behaviour & kLockFaceColorUnlessOwner) LockUnlessOwnerLocks(key, kColorLock);
  } else {
    const bool isTexture = QuarixFunctions.QMXGlobalIsMaterialTexture(index);
    // Physically based settings hang on the material. For a texture the index names a texture
    // application, which has to be followed to its material first.
    std::uint32_t materialIndex = index;
    if (isTexture) {
      TextureApplicationRead application(index);
      materialIndex = application.m_valid ? application.m_record.m_materialIndex : kNoGraphicsIndex;
    }
    PbrMaterialSettings settings;
    bool pbr = false;
    QMXEntity* materialEntity = nullptr;
    // Without a material index or entity the scan is skipped, and `pbr` stays false.
    if (materialIndex != kNoGraphicsIndex &&
        QuarixFunctions.QMXMiscPointerFromIndexGet(materialIndex, QMX_TYPE_GRAPH_MATERIAL, &materialEntity) == QMX_SUCCESS &&
        materialEntity != nullptr)
      pbr = ScanPbrAttributes(materialEntity, settings);

    if (pbr) {
      MaterialRead material(index);
      double red = 0.0, green = 0.0, blue = 0.0;
      if (ReadRgbColor(material.m_record.m_diffuse, red, green, blue)) {
        settings.baseColorFactor[0] = static_cast<float>(red);
        settings.baseColorFactor[1] = static_cast<float>(green);
        settings.baseColorFactor[2] = static_cast<float>(blue);
        // The fourth component is the style's opacity scaled to the range 0 to 1; an opacity of
        // 128 gives about 0.5.
        settings.baseColorFactor[3] = static_cast<float>(style.m_opacity * 0.003921569f);
      }
      // Has to run before the material is set below, as it fills in the map names that the call
      // passes on.
      if (isTexture) CollectTextureMaps(index, settings);
      KC_Set_PBR_Material(settings.baseColorMap.c_str(), settings.normalMap.c_str(), settings.emissiveMap.c_str(),
                          settings.metalnessMap.c_str(), settings.metalnessChannel, settings.roughnessMap.c_str(),
                          settings.roughnessChannel, settings.occlusionMap.c_str(), settings.occlusionChannel,
                          settings.baseColorFactor, settings.normalFactor, settings.metalnessFactor,
                          settings.roughnessFactor, settings.occlusionFactor, settings.alphaFactor,
                          settings.optionText.c_str());
    } else if (isTexture) {
      TextureApplicationRead application(index);
      if (application.m_valid) {
        MaterialRead material(application.m_record.m_materialIndex);
        double red = 0.0, green = 0.0, blue = 0.0;
        ReadRgbColor(material.m_record.m_diffuse, red, green, blue);
        const std::uint32_t definition = application.m_record.m_textureDefinitionIndex;
        // A reflection texture becomes the environment of the faces; for other mappings only the
        // diffuse colour is set here.
        if (MappingBits(definition) & kReflectionMap)
          SetEnvironmentColor(red, green, blue, definition);
        else
          KC_Set_Color(FormattedText("geometry = (diffuse = (r=%f g=%f b=%f))", red, green, blue).Text());
      }
    }
  }
  ApplyLinePattern(style);
}

void KFolvoQuarixImporter::CollectTextureMaps(std::uint32_t first, PbrMaterialSettings& settings) {
  // A chain that comes back to an application it passed would never end.
  std::set<std::uint32_t> visited;
  // The insert is part of the loop test: an index seen before returns false and ends the walk. A
  // chain 4, 7, 4 handles 4 and 7 once each.
  for (std::uint32_t index = first; index != kNoGraphicsIndex && visited.insert(index).second;) {
    TextureApplicationRead application(index);
    if (!application.m_valid) return;
    MaterialRead material(application.m_record.m_materialIndex);
    double red = 0.0, green = 0.0, blue = 0.0;
    // An unreadable link or colour ends the chain, but the maps collected up to then are kept.
    if (!ReadRgbColor(material.m_record.m_diffuse, red, green, blue)) return;
    const std::uint32_t definition = application.m_record.m_textureDefinitionIndex;
    const std::uint32_t bits = MappingBits(definition);
    // Definition 7 gives "texture_7", the same form of name that SetEnvironmentColor uses.
    const std::string name = FormattedText("texture_%u", definition).Text();
    // The first matching kind wins, so a texture with both reflection and base colour bits is used
    // only as the environment. That one is set on the open segment at once and is not stored in
    // the settings.
    if (bits & kReflectionMap) {
      SetEnvironmentColor(red, green, blue, definition);
    } else if (bits & kBaseColorMap) {
      settings.baseColorMap = name;
    } else if (bits & kNormalMap) {
      settings.normalMap = name;
    } else if (bits & kEmissiveMap) {
      settings.emissiveMap = name;
    } else {
      // These three are tested separately because one texture may carry all of them: with the bits
      // 0x1C00 the same name goes to metalness, roughness and occlusion.
      if (bits & kMetalnessMap) settings.metalnessMap = name;
      if (bits & kRoughnessMap) settings.roughnessMap = name;
      if (bits & kOcclusionMap) settings.occlusionMap = name;
    }
    // When two links of the chain have the same kind of map, the later one replaces the earlier.
    index = application.m_record.m_nextTextureApplicationIndex;
  }
}
