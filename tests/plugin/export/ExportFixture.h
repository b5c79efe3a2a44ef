// Shared fixture of the export tests: a clean kit database and library store, a started
// library, an export run through the plug-in's entry, and the written model file read back
// through the library. Every test ends with no live gets and nothing left open.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "KIOUtilityQuarix.h"
#include "QMXLIBS.h"
#include "QMXStandIn.h"
#include "QuarixBinding.h"
#include "SampleModel.h"
#include "vorlan.h"
#include "vorlan_kit_testing.h"
#include "vorlan_testing.h"

namespace kqtest {

class ExportFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    vorlan::testing::ResetDatabase();
    vorlan::testing::ResetUniqueID();
    QMXStandInReset();
    QMXStandInWatchWrites(1);
    ASSERT_EQ(InitializeQuarix(), KFileIOResult::Success);
  }

  void TearDown() override {
    for (const std::string& path : written_) std::remove(path.c_str());
    EXPECT_EQ(QMXStandInLiveGets(), 0u) << "a get of the library was not released";
    EXPECT_EQ(QMXStandInWriteViolations(), 0u) << "bytes that a get handed out were written into";
    EXPECT_EQ(vorlan::testing::OpenDepth(), 0) << "a segment was left open";
    EXPECT_EQ(vorlan::testing::SearchDepth(), 0) << "a search was left open";
    for (const std::string& error : vorlan::testing::Errors()) ADD_FAILURE() << "kit misuse: " << error;
    QMXStandInReset();
    QMXStandInWatchWrites(0);
  }

  // A path in the test's temporary folder, removed at the end of the test.
  std::string TempFile(const std::string& name) {
    const std::string path = ::testing::TempDir() + "kq_export_" +
                             ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" + name;
    written_.push_back(path);
    return path;
  }

  KFileIOResult Export(const std::string& path, KKey key, KOutputHandlerOptions* options) {
    KOutputHandler& out = handler_;
    return out.FileOutputByKey(std::wstring(path.begin(), path.end()).c_str(), key, options);
  }

  static QMXAsmModelFile* Load(const std::string& path) {
    QMXRWParamsLoadData params{};
    params.m_size = sizeof params;
    params.m_tessellation.m_size = sizeof params.m_tessellation;
    params.m_configuration.m_size = sizeof params.m_configuration;
    QMXAsmModelFile* model = nullptr;
    EXPECT_EQ(QMXAsmModelFileLoadFromFile(path.c_str(), &params, &model), QMX_SUCCESS) << path;
    return model;
  }

  // An empty model file of the caller, as the IGES, STEP, x_t and STL outputs take it.
  static QMXAsmModelFile* CallerModelFile() {
    QMXAsmProductOccurrenceData occurrence{};
    occurrence.m_size = sizeof occurrence;
    QMXAsmProductOccurrence* root = nullptr;
    EXPECT_EQ(QMXAsmProductOccurrenceCreate(&occurrence, &root), QMX_SUCCESS);
    QMXAsmModelFileData data{};
    data.m_size = sizeof data;
    data.m_occurrenceCount = 1;
    data.m_occurrences = &root;
    QMXAsmModelFile* model = nullptr;
    EXPECT_EQ(QMXAsmModelFileCreate(&data, &model), QMX_SUCCESS);
    return model;
  }

  // A model file of the caller with one body of four triangles, as the STL output takes it.
  static QMXAsmModelFile* TriangleModelFile() {
    QMXAsmPartDefinition* part = samples::MakePart({samples::MakeBody(samples::TetraMesh(1), "body")}, "part");
    return samples::MakeModelFile({samples::MakeOccurrence({.m_name = "tetra", .m_part = part})}, 1.0, "tetra");
  }

  const KIOEventLog& OutputEvents() const { return static_cast<const KOutputHandler&>(handler_).GetOutputEvents(); }

  KIOUtilityQuarix handler_;
  std::vector<std::string> written_;
};

// The records of a model file read back, released on destruction.
struct Occurrence {
  explicit Occurrence(const void* entity) {
    record.m_size = sizeof record;
    valid = QMXAsmProductOccurrenceGet(entity, &record) == QMX_SUCCESS;
  }
  ~Occurrence() {
    if (valid) QMXAsmProductOccurrenceGet(nullptr, &record);
  }
  Occurrence(const Occurrence&) = delete;
  Occurrence& operator=(const Occurrence&) = delete;
  QMXAsmProductOccurrenceData record{};
  bool valid = false;
};

inline std::string NameOf(const void* entity) {
  QMXRootBaseData base{};
  base.m_size = sizeof base;
  if (QMXRootBaseGet(entity, &base) != QMX_SUCCESS) return "<no name>";
  const std::string name = base.m_name ? base.m_name : "<null>";
  QMXRootBaseGet(nullptr, &base);
  return name;
}

inline std::vector<void*> TopOccurrences(const QMXAsmModelFile* model) {
  QMXAsmModelFileData data{};
  data.m_size = sizeof data;
  std::vector<void*> out;
  if (QMXAsmModelFileGet(model, &data) != QMX_SUCCESS) return out;
  out.assign(data.m_occurrences, data.m_occurrences + data.m_occurrenceCount);
  QMXAsmModelFileGet(nullptr, &data);
  return out;
}

inline std::vector<void*> Children(const void* occurrence) {
  Occurrence o(occurrence);
  if (!o.valid || o.record.m_childCount == 0) return {};
  return std::vector<void*>(o.record.m_children, o.record.m_children + o.record.m_childCount);
}

// The representation items of an occurrence's part definition.
inline std::vector<void*> PartItems(const void* occurrence) {
  Occurrence o(occurrence);
  if (!o.valid || o.record.m_part == nullptr) return {};
  QMXAsmPartDefinitionData part{};
  part.m_size = sizeof part;
  part.m_box.m_size = sizeof part.m_box;
  part.m_box.m_min.m_size = part.m_box.m_max.m_size = sizeof part.m_box.m_min;
  if (QMXAsmPartDefinitionGet(o.record.m_part, &part) != QMX_SUCCESS) return {};
  std::vector<void*> items(part.m_items, part.m_items + part.m_itemCount);
  QMXAsmPartDefinitionGet(nullptr, &part);
  return items;
}

}  // namespace kqtest
