// Shared fixture of the import tests: a clean kit database and library store, a started
// library, a target segment, model files built through the library's create calls, an import
// run through the plug-in's entry, and the tree dump. Every test ends with no live gets and
// without having written into what a get handed out.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "KIOUtilityQuarix.h"
#include "KMarkupManager.h"
#include "QMXLIBS.h"
#include "QMXStandIn.h"
#include "QuarixBinding.h"
#include "vorlan.h"
#include "vorlan_kit_testing.h"
#include "vorlan_testing.h"

namespace kqtest {

// What a model file made by MakeModelFile holds.
struct ModelFileRecipe {
  int modellerType = 0;
  bool hasUnit = true;
  double unit = 1.0;
  std::vector<QMXAsmProductOccurrence*> occurrences;
};

inline std::string EnvPath(const char* variable, const std::string& name) {
  const char* folder = std::getenv(variable);
  return std::string(folder ? folder : ".") + "/" + name;
}
// A file of the bundled samples folder (its path is compiled in).
inline std::string SamplePath(const std::string& name) { return std::string(KQ_SAMPLES_DIR) + "/" + name; }
// Expected text of a golden file; empty when it is missing.
inline std::string Golden(const std::string& name) {
  std::ifstream in(EnvPath("KQ_IMPORT_GOLDEN", name), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class ImportFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    vorlan::testing::ResetDatabase();
    vorlan::testing::ResetUniqueID();
    QMXStandInReset();
    QMXStandInWatchWrites(1);
    ASSERT_EQ(InitializeQuarix(), KFileIOResult::Success);
    target_ = KC_Open_Segment("/target");
    KC_Close_Segment();
  }

  void TearDown() override {
    EXPECT_EQ(QMXStandInLiveGets(), 0u) << "a get of the library was not released";
    EXPECT_EQ(QMXStandInWriteViolations(), 0u) << "bytes that a get handed out were written into";
    EXPECT_EQ(vorlan::testing::OpenDepth(), 0) << "a segment was left open";
    EXPECT_EQ(vorlan::testing::SearchDepth(), 0) << "a search was left open";
    const std::vector<std::string> errors = vorlan::testing::Errors();
    for (const std::string& error : errors) ADD_FAILURE() << "kit misuse: " << error;
    QMXStandInReset();
    QMXStandInWatchWrites(0);
  }

  // An occurrence with a zeroed record; the walk's tests lay out their own.
  static QMXAsmProductOccurrence* MakeOccurrence() {
    QMXAsmProductOccurrenceData data{};
    data.m_size = sizeof data;
    QMXAsmProductOccurrence* occurrence = nullptr;
    EXPECT_EQ(QMXAsmProductOccurrenceCreate(&data, &occurrence), QMX_SUCCESS);
    return occurrence;
  }

  static QMXAsmModelFile* MakeModelFile(const ModelFileRecipe& recipe = {}) {
    QMXAsmModelFileData data{};
    data.m_size = sizeof data;
    data.m_modellerType = recipe.modellerType;
    data.m_hasUnit = recipe.hasUnit ? 1 : 0;
    data.m_unit = recipe.unit;
    data.m_occurrenceCount = static_cast<uint32_t>(recipe.occurrences.size());
    data.m_occurrences = const_cast<QMXAsmProductOccurrence**>(recipe.occurrences.data());
    QMXAsmModelFile* modelFile = nullptr;
    EXPECT_EQ(QMXAsmModelFileCreate(&data, &modelFile), QMX_SUCCESS);
    return modelFile;
  }

  // An occurrence whose part holds the items.
  static QMXAsmProductOccurrence* MakeOccurrenceOfItems(std::vector<QMXRiRepresentationItem*> items) {
    QMXAsmPartDefinitionData part{};
    part.m_size = sizeof part;
    part.m_box.m_size = sizeof part.m_box;
    part.m_box.m_min.m_size = sizeof part.m_box.m_min;
    part.m_box.m_max.m_size = sizeof part.m_box.m_max;
    part.m_itemCount = static_cast<uint32_t>(items.size());
    part.m_items = items.data();
    QMXAsmPartDefinition* partEntity = nullptr;
    EXPECT_EQ(QMXAsmPartDefinitionCreate(&part, &partEntity), QMX_SUCCESS);
    QMXAsmProductOccurrenceData occurrence{};
    occurrence.m_size = sizeof occurrence;
    occurrence.m_part = partEntity;
    QMXAsmProductOccurrence* occurrenceEntity = nullptr;
    EXPECT_EQ(QMXAsmProductOccurrenceCreate(&occurrence, &occurrenceEntity), QMX_SUCCESS);
    return occurrenceEntity;
  }

  // A model file of one occurrence whose part holds the one item.
  static QMXAsmModelFile* MakeModelFileOfItem(QMXRiRepresentationItem* item) {
    ModelFileRecipe recipe;
    recipe.occurrences = {MakeOccurrenceOfItems({item})};
    return MakeModelFile(recipe);
  }

  // Runs the plug-in's wide entry on the target (or the given key); null options let the entry
  // make its defaults.
  KFileIOResult RunImport(const std::wstring& fileName, KInputHandlerOptions* options, KKey key = -2) {
    KInputHandler& input = handler_;
    return input.FileInputByKey(fileName.c_str(), key == -2 ? target_ : key, options);
  }
  KFileIOResult RunImport(const std::string& fileName, KInputHandlerOptions* options, KKey key = -2) {
    KInputHandler& input = handler_;
    return input.FileInputByKey(fileName.c_str(), key == -2 ? target_ : key, options);
  }
  // Imports a model file that the caller supplies (the file name is not read then).
  KFileIOResult ImportModelFile(QMXAsmModelFile* modelFile, KInputHandlerOptions& options) {
    options.m_modelFile = modelFile;
    return RunImport(std::wstring(L"supplied.prc"), &options);
  }

  std::string Tree() const { return vorlan::testing::DumpTree(target_); }
  std::string Tree(KKey key) const { return vorlan::testing::DumpTree(key); }

  const KIOEventLog& InputEvents() const { return static_cast<const KInputHandler&>(handler_).GetInputEvents(); }

  KIOUtilityQuarix handler_;
  KKey target_ = -1;
};

// The value of a markup layer's option, "(none)" without it, "(no layer)" without the layer.
inline std::string LayerOption(KMarkupManager& markup, const std::string& layer, const char* name) {
  const KKey key = markup.FindLayer(layer.c_str());
  if (key < 0) return "(no layer)";
  KC_Open_Segment_By_Key(key);
  char value[4096] = {};
  const bool found = KC_Show_One_User_Option(name, value, sizeof value);
  KC_Close_Segment();
  return found ? value : "(none)";
}

// Names of the markup layers other than "cad_default", in order.
inline std::vector<std::string> ModelLayers(KMarkupManager& markup) {
  std::vector<std::string> names;
  for (const auto& layer : markup.GetLayers())
    if (layer.name != "cad_default") names.push_back(layer.name);
  return names;
}

}  // namespace kqtest
