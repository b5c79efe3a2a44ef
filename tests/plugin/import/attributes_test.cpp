// CAD attributes and layers as user options: the text of each value type, the quoting of the
// characters that the kit's option syntax reads specially, texts that try to end an option or
// start another, the import switch, layers, and a whole assembly (also after a save and load).
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Attributes.h"
#include "ImportFixture.h"
#include "KFolvoQuarixImporter.h"

namespace kqtest {
namespace {

// Numbers that title, subtitle and value pointers lead to (the library copies them on create).
struct Values {
  uint32_t u[8] = {};
  double d[4] = {};
};

struct Single {
  const char* subtitle = nullptr;
  int32_t type = QMX_ATTRIBUTE_TYPE_STRING;
  const void* value = nullptr;
  const uint32_t* numericSubtitle = nullptr;
};

struct AttributeRecipe {
  const char* title = nullptr;
  std::vector<Single> singles;
  const uint32_t* numericTitle = nullptr;
};

char* AsTitle(const uint32_t* number) { return static_cast<char*>(const_cast<void*>(static_cast<const void*>(number))); }

QMXMiscAttribute* Attribute(const AttributeRecipe& recipe) {
  std::vector<QMXMiscSingleAttributeData> singles;
  for (const Single& s : recipe.singles) {
    QMXMiscSingleAttributeData single{};
    single.m_size = sizeof single;
    single.m_subtitleIsNumber = s.numericSubtitle != nullptr ? 1 : 0;
    single.m_subtitle = s.numericSubtitle != nullptr ? AsTitle(s.numericSubtitle) : const_cast<char*>(s.subtitle);
    single.m_valueType = s.type;
    single.m_value = const_cast<void*>(s.value);
    singles.push_back(single);
  }
  QMXMiscAttributeData data{};
  data.m_size = sizeof data;
  data.m_titleIsNumber = recipe.numericTitle != nullptr ? 1 : 0;
  data.m_title = recipe.numericTitle != nullptr ? AsTitle(recipe.numericTitle) : const_cast<char*>(recipe.title);
  data.m_singleAttributeCount = static_cast<uint32_t>(singles.size());
  data.m_singleAttributes = singles.data();
  QMXMiscAttribute* made = nullptr;
  EXPECT_EQ(QMXMiscAttributeCreate(&data, &made), QMX_SUCCESS);
  return made;
}

// The entity's root base: its name and its attributes.
void RootBase(void* entity, const char* name, std::vector<QMXMiscAttribute*> attributes) {
  QMXRootBaseData data{};
  data.m_size = sizeof data;
  data.m_name = const_cast<char*>(name);
  data.m_attributeCount = static_cast<uint32_t>(attributes.size());
  data.m_attributes = attributes.data();
  ASSERT_EQ(QMXRootBaseSet(entity, &data), QMX_SUCCESS);
}

QMXAsmPartDefinition* Part(std::vector<void*> items = {}) {
  QMXAsmPartDefinitionData data{};
  data.m_size = sizeof data;
  data.m_box.m_size = sizeof data.m_box;
  data.m_box.m_min.m_size = sizeof data.m_box.m_min;
  data.m_box.m_max.m_size = sizeof data.m_box.m_max;
  data.m_itemCount = static_cast<uint32_t>(items.size());
  data.m_items = items.data();
  QMXAsmPartDefinition* made = nullptr;
  EXPECT_EQ(QMXAsmPartDefinitionCreate(&data, &made), QMX_SUCCESS);
  return made;
}

QMXAsmProductOccurrence* Occurrence(std::vector<QMXAsmProductOccurrence*> children, QMXAsmPartDefinition* part = nullptr) {
  QMXAsmProductOccurrenceData data{};
  data.m_size = sizeof data;
  data.m_childCount = static_cast<uint32_t>(children.size());
  data.m_children = children.data();
  data.m_part = part;
  QMXAsmProductOccurrence* made = nullptr;
  EXPECT_EQ(QMXAsmProductOccurrenceCreate(&data, &made), QMX_SUCCESS);
  return made;
}

// A point set: an item that needs no tessellation to be imported.
void* PointSet() {
  QMXRiPointSetData record{};
  record.m_size = sizeof record;
  void* item = nullptr;
  EXPECT_EQ(QMXRiPointSetCreate(&record, &item), QMX_SUCCESS);
  QMXRiRepresentationItemData data{};
  data.m_size = sizeof data;
  EXPECT_EQ(QMXRiRepresentationItemSet(item, &data), QMX_SUCCESS);
  return item;
}

void Layers(void* occurrence, std::vector<std::pair<const char*, uint16_t>> list) {
  std::vector<QMXAsmLayer> layers;
  for (const auto& [name, number] : list) {
    QMXAsmLayer layer{};
    layer.m_name = const_cast<char*>(name);
    layer.m_number = number;
    layers.push_back(layer);
  }
  ASSERT_EQ(QMXStandInSetLayerList(occurrence, static_cast<uint32_t>(layers.size()), layers.data()), QMX_SUCCESS);
}

class AttributesTest : public ImportFixture {
 protected:
  // The user options that ApplyAttributes writes for the entity on a fresh segment, as the
  // tree dump lists them (names and values with the quoting resolved).
  std::string OptionsOf(const void* entity, bool importAttributes = true) {
    KFolvoQuarixImporter importer(nullptr);
    importer.m_importAttributes = importAttributes;
    const KKey key = KC_Open_Segment("/probe");
    importer.ApplyAttributes(entity);
    KC_Close_Segment();
    std::string dump = Tree(key);
    KC_Delete_By_Key(key);
    // Drop the segment line itself.
    return dump.substr(dump.find('\n') + 1);
  }
  // The option text as the kit keeps it, quoting included.
  static std::string RawOptions(const void* entity) {
    KFolvoQuarixImporter importer(nullptr);
    const KKey key = KC_Open_Segment("/raw");
    importer.ApplyAttributes(entity);
    int length = 0;
    KC_Show_User_Options_Length(&length);
    std::string text(static_cast<size_t>(length) + 1, '\0');
    KC_Show_User_Options(text.data(), static_cast<int>(text.size()));
    text.resize(static_cast<size_t>(length));
    KC_Close_Segment();
    KC_Delete_By_Key(key);
    return text;
  }
  // A part whose root base holds the attributes.
  static void* PartWith(std::vector<AttributeRecipe> recipes) {
    std::vector<QMXMiscAttribute*> attributes;
    for (const AttributeRecipe& recipe : recipes) attributes.push_back(Attribute(recipe));
    QMXAsmPartDefinition* part = Part();
    RootBase(part, "probe", attributes);
    return part;
  }
};

TEST_F(AttributesTest, EachValueTypeAndTitleForm) {
  Values v;
  v.d[0] = 7.85;
  v.d[1] = 1.0 / 3.0;
  v.d[2] = -2.5e-7;
  v.u[0] = 0xFFFFFFFFu;  // an integer -1
  v.u[1] = 12;
  v.u[2] = 3;
  v.u[3] = 0;            // the epoch
  v.u[4] = 1700000000;   // a two-digit day
  v.u[5] = 42;
  v.u[6] = 0xFFFFFFFFu;  // the last time a 32-bit value holds
  const struct Case {
    const char* what;
    AttributeRecipe recipe;
    std::string expected;
  } cases[] = {
      {"real", {"Material", {{"Density", QMX_ATTRIBUTE_TYPE_REAL, &v.d[0]}}}, "user option \"Material/Density\" = \"7.85\"\n"},
      {"real, six significant digits", {"R", {{nullptr, QMX_ATTRIBUTE_TYPE_REAL, &v.d[1]}}}, "user option \"R\" = \"0.333333\"\n"},
      {"real, exponent", {"R", {{nullptr, QMX_ATTRIBUTE_TYPE_REAL, &v.d[2]}}}, "user option \"R\" = \"-2.5e-07\"\n"},
      {"text", {"Part Number", {{nullptr, QMX_ATTRIBUTE_TYPE_STRING, "A-100 (rev 2)"}}},
       "user option \"Part Number\" = \"A-100 (rev 2)\"\n"},
      {"integer, numeric title and subtitle",
       {nullptr, {{nullptr, QMX_ATTRIBUTE_TYPE_INT, &v.u[0], &v.u[2]}}, &v.u[1]},
       "user option \"12/3\" = \"4294967295\"\n"},
      {"time 0", {"Created", {{nullptr, QMX_ATTRIBUTE_TYPE_TIME, &v.u[3]}}},
       "user option \"Created\" = \"Thu Jan  1 00:00:00 1970\"\n"},
      {"time", {"Saved", {{nullptr, QMX_ATTRIBUTE_TYPE_TIME, &v.u[4]}}}, "user option \"Saved\" = \"Tue Nov 14 22:13:20 2023\"\n"},
      {"last time", {"Saved", {{nullptr, QMX_ATTRIBUTE_TYPE_TIME, &v.u[6]}}}, "user option \"Saved\" = \"Sun Feb  7 06:28:15 2106\"\n"},
      {"no single attributes", {"Note", {}}, "user option \"Note\" = \"no value\"\n"},
      {"null title", {nullptr, {{nullptr, QMX_ATTRIBUTE_TYPE_STRING, "x"}}}, "user option \"no Title\" = \"x\"\n"},
      {"empty subtitle", {"T", {{"", QMX_ATTRIBUTE_TYPE_STRING, "x"}}}, "user option \"T/\" = \"x\"\n"},
      {"null value: a name alone", {"Flag", {{"set", QMX_ATTRIBUTE_TYPE_INT, nullptr}}}, "user option \"Flag/set\"\n"},
      {"type 0 with a value", {"N", {{nullptr, QMX_ATTRIBUTE_TYPE_NULL, &v.u[5]}}}, "user option \"N\" = \"NULL\"\n"},
      {"unknown type", {"U", {{nullptr, 9, &v.u[5]}}}, "user option \"U\" = \"unexpected value type\"\n"},
      {"one option per subtitle",
       {"Mass", {{"kg", QMX_ATTRIBUTE_TYPE_REAL, &v.d[0]}, {"count", QMX_ATTRIBUTE_TYPE_INT, &v.u[5]}}},
       "user option \"Mass/kg\" = \"7.85\"\nuser option \"Mass/count\" = \"42\"\n"},
      {"equal lines set one option", {"Same", {{nullptr, QMX_ATTRIBUTE_TYPE_INT, &v.u[5]}, {nullptr, QMX_ATTRIBUTE_TYPE_STRING, "b"}}},
       "user option \"Same\" = \"b\"\n"},
  };
  for (const Case& c : cases) {
    std::string expected;
    for (size_t at = 0; at < c.expected.size();) {
      const size_t end = c.expected.find('\n', at);
      expected += "  " + c.expected.substr(at, end + 1 - at);
      at = end + 1;
    }
    EXPECT_EQ(OptionsOf(PartWith({c.recipe})), expected) << c.what;
  }
}

// Numbers are written with "." whatever the user's locale says.
TEST_F(AttributesTest, RealsIgnoreTheUserLocale) {
  const double real = 1.5;
  void* part = PartWith({{"R", {{nullptr, QMX_ATTRIBUTE_TYPE_REAL, &real}}}});
  locale_t comma = newlocale(LC_ALL_MASK, "de_DE.UTF-8", nullptr);
  if (comma == nullptr) GTEST_SKIP() << "no locale with a decimal comma";
  const locale_t previous = uselocale(comma);
  const std::string options = OptionsOf(part);
  uselocale(previous);
  freelocale(comma);
  EXPECT_EQ(options, "  user option \"R\" = \"1.5\"\n");
}

// Each special character is wrapped in backquotes in the name and in the value, and the kit
// reads the literal text back.
TEST_F(AttributesTest, SpecialCharactersAreQuoted) {
  for (const char c : std::string("\"'(),/`=")) {
    const std::string title = std::string("a") + c + "b";
    const std::string value = std::string("v") + c + "w";
    void* part = PartWith({{title.c_str(), {{nullptr, QMX_ATTRIBUTE_TYPE_STRING, value.c_str()}}}});
    const std::string q = std::string("`") + c + "`";
    EXPECT_EQ(RawOptions(part), "a" + q + "b=v" + q + "w") << c;
    std::string name = title, shown = value;
    if (c == '"') name = "a\\\"b", shown = "v\\\"w";
    EXPECT_EQ(OptionsOf(part), "  user option \"" + name + "\" = \"" + shown + "\"\n") << c;
  }
  // A title with a backquote: three in a row. UTF-8 bytes pass unchanged; a zero byte ends.
  std::string quoted;
  QuoteSegmentNameChars("x`y", quoted);
  EXPECT_EQ(quoted, "x```y");
  QuoteSegmentNameChars(std::string_view("\xc3\xa4/\0tail", 8), quoted);
  EXPECT_EQ(quoted, "\xc3\xa4`/`");
}

// Texts that look like option syntax stay one option with their literal text: no second
// option, no other name, no value cut short.
TEST_F(AttributesTest, AttributeTextsCannotInjectOptions) {
  const struct Case {
    const char* title;
    const char* value;
  } cases[] = {
      {"a=b, c=d", "x"},
      {"T", "a=b, c=d"},
      {"a=b, c=d", "e=f, g=h"},
      {"name = other", "(unclosed"},
      {"close)", "x`,y=z"},
      {"`", "``, k=v"},
      {"trail`", "v`"},
  };
  for (const Case& c : cases) {
    void* part = PartWith({{c.title, {{nullptr, QMX_ATTRIBUTE_TYPE_STRING, c.value}}}});
    EXPECT_EQ(OptionsOf(part), std::string("  user option \"") + c.title + "\" = \"" + c.value + "\"\n")
        << c.title << " / " << c.value;
  }
  // A layer name too.
  QMXAsmProductOccurrence* occurrence = Occurrence({});
  Layers(occurrence, {{"L=1, M", 2}});
  EXPECT_EQ(OptionsOf(occurrence), "  user option \"__prc_reserved_attribute_layerslist/L=1, M\" = \"2\"\n");
}

// Switched off, nothing is written and the library is not asked.
TEST_F(AttributesTest, SwitchedOffReadsAndWritesNothing) {
  void* item = PointSet();
  RootBase(item, "points", {Attribute({"On item", {}})});
  QMXAsmPartDefinition* part = Part({item});
  RootBase(part, "part", {Attribute({"On part", {}})});
  QMXAsmProductOccurrence* top = Occurrence({}, part);
  RootBase(top, "top", {Attribute({"On occurrence", {}})});
  Layers(top, {{"Holes", 5}});
  ModelFileRecipe recipe;
  recipe.occurrences = {top};
  KInputHandlerOptions options;
  options.m_importAttributes = false;
  ASSERT_EQ(ImportModelFile(MakeModelFile(recipe), options), KFileIOResult::Success);
  const std::string tree = Tree();
  EXPECT_EQ(tree.find("On "), std::string::npos) << tree;
  EXPECT_EQ(tree.find("layerslist"), std::string::npos) << tree;
  EXPECT_EQ(QMXStandInCallCount("QMXMiscAttributeGet"), 0u);
  EXPECT_EQ(QMXStandInCallCount("QMXAsmProductOccurrenceGetLayerList"), 0u);
  QMXAsmModelFileDelete(static_cast<QMXAsmModelFile*>(options.m_modelFile));
}

// Layers with a name become options under the reserved title; unnamed ones are skipped; the
// list is released.
TEST_F(AttributesTest, OccurrenceLayers) {
  QMXAsmProductOccurrence* occurrence = Occurrence({});
  Layers(occurrence, {{"Holes", 5}, {nullptr, 6}, {"Top", 65535}});
  EXPECT_EQ(OptionsOf(occurrence),
            "  user option \"__prc_reserved_attribute_layerslist/Holes\" = \"5\"\n"
            "  user option \"__prc_reserved_attribute_layerslist/Top\" = \"65535\"\n");
  EXPECT_EQ(RawOptions(occurrence),
            "__prc_reserved_attribute_layerslist`/`Holes=5,__prc_reserved_attribute_layerslist`/`Top=65535");
  // An empty list gives nothing.
  QMXAsmProductOccurrence* bare = Occurrence({});
  Layers(bare, {});
  EXPECT_EQ(OptionsOf(bare), "");
  // Only occurrences have layers: the library gives no list for an item that holds one.
  void* item = PointSet();
  Layers(item, {{"Holes", 5}});
  EXPECT_EQ(OptionsOf(item), "");
}

// Entries that cannot be read: a null entry is skipped, an entity that is no attribute reads
// as an empty record (the library refuses it) and gives the fallback option.
TEST_F(AttributesTest, UnreadableAttributes) {
  QMXAsmPartDefinition* notAnAttribute = Part();
  QMXAsmPartDefinition* part = Part();
  RootBase(part, "p", {nullptr, static_cast<QMXMiscAttribute*>(notAnAttribute), Attribute({"Kept", {}})});
  EXPECT_EQ(OptionsOf(part), "  user option \"no Title\" = \"no value\"\n  user option \"Kept\" = \"no value\"\n");
  // An entity without a root base has nothing to write.
  EXPECT_EQ(OptionsOf(Occurrence({})), "");
}

// An assembly whose occurrences, parts and items carry attributes, imported whole; the same
// model saved in the library's container and loaded again gives the same tree.
TEST_F(AttributesTest, AssemblyMatchesGoldenTree) {
  Values v;
  v.d[0] = 7.85;
  v.u[0] = 86400 * 365;
  v.u[1] = 7;
  v.u[2] = 2;
  void* item = PointSet();
  RootBase(item, "Probe points", {Attribute({"Tolerance", {{"mm", QMX_ATTRIBUTE_TYPE_REAL, &v.d[0]}}})});
  QMXAsmPartDefinition* part = Part({item});
  RootBase(part, "Bolt", {Attribute({"Material", {{"Density", QMX_ATTRIBUTE_TYPE_REAL, &v.d[0]}, {"Name", QMX_ATTRIBUTE_TYPE_STRING, "Steel (S235), cold"}}}),
                          Attribute({nullptr, {{nullptr, QMX_ATTRIBUTE_TYPE_INT, &v.u[1], &v.u[2]}}, &v.u[1]})});
  QMXAsmProductOccurrence* leaf = Occurrence({}, part);
  RootBase(leaf, "Left bolt", {Attribute({"Created", {{nullptr, QMX_ATTRIBUTE_TYPE_TIME, &v.u[0]}}}), Attribute({"Note", {}})});
  QMXAsmProductOccurrence* top = Occurrence({leaf});
  RootBase(top, "Assembly", {Attribute({"Part Number", {{nullptr, QMX_ATTRIBUTE_TYPE_STRING, "A-100 (rev 2)"}}})});
  Layers(top, {{"Holes", 5}, {nullptr, 1}, {"Frame/Outer", 9}});
  ModelFileRecipe recipe;
  recipe.occurrences = {top};
  QMXAsmModelFile* modelFile = MakeModelFile(recipe);

  KInputHandlerOptions options;
  ASSERT_EQ(ImportModelFile(modelFile, options), KFileIOResult::Success);
  const std::string tree = Tree();
  EXPECT_EQ(tree, Golden("attributes_assembly.txt"));

  const std::string path = ::testing::TempDir() + "attributes_assembly.qmx";
  ASSERT_EQ(QMXStandInSaveModelFile(modelFile, path.c_str()), QMX_SUCCESS);
  ASSERT_EQ(QMXAsmModelFileDelete(modelFile), QMX_SUCCESS);
  KC_Delete_By_Key(target_);
  target_ = KC_Open_Segment("/target");
  KC_Close_Segment();
  vorlan::testing::ResetUniqueID();
  KInputHandlerOptions reload;
  reload.m_importerDeletesModelFile = true;
  EXPECT_EQ(RunImport(path, &reload), KFileIOResult::Success);
  std::remove(path.c_str());
  EXPECT_EQ(Tree(), tree);
}

}  // namespace
}  // namespace kqtest
