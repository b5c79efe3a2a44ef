// The CAD library stand-in's readers: the input read as STL and as a container. Whatever loads
// is saved as a container, loaded again and saved again; the two saves must agree byte for
// byte, and nothing may stay checked out of the store.
#include "FuzzSupport.h"
#include "QMXLIBS.h"
#include "QMXStandIn.h"

namespace {

QMXRWParamsLoadData LoadParameters() {
  QMXRWParamsLoadData params{};
  params.m_size = sizeof params;
  params.m_tessellation.m_size = 72;
  params.m_configuration.m_size = 16;
  return params;
}

QMXAsmModelFile* Load(const std::string& path) {
  const QMXRWParamsLoadData params = LoadParameters();
  QMXAsmModelFile* model = nullptr;
  const QMXStatus status = QMXAsmModelFileLoadFromFile(path.c_str(), &params, &model);
  FUZZ_REQUIRE((status == QMX_SUCCESS) == (model != nullptr));
  return model;
}

void SaveReloadAgree(QMXAsmModelFile* model) {
  const std::string first = fuzz::ScratchPath("first.prc");
  const std::string second = fuzz::ScratchPath("second.prc");
  FUZZ_REQUIRE(QMXStandInSaveModelFile(model, first.c_str()) == QMX_SUCCESS);
  QMXAsmModelFile* reloaded = Load(first);
  FUZZ_REQUIRE(reloaded != nullptr);
  FUZZ_REQUIRE(QMXStandInSaveModelFile(reloaded, second.c_str()) == QMX_SUCCESS);
  FUZZ_REQUIRE(fuzz::ReadFile(first) == fuzz::ReadFile(second));
  QMXAsmModelFileDelete(reloaded);
  std::remove(first.c_str());
  std::remove(second.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  for (const char* name : {"input.stl", "input.prc"}) {
    QMXStandInReset();
    FUZZ_REQUIRE(QMXDllInitialize(25, 5) == QMX_SUCCESS);
    const std::string path = fuzz::ScratchPath(name);
    fuzz::WriteFile(path, data, size);
    if (QMXAsmModelFile* model = Load(path)) {
      SaveReloadAgree(model);
      QMXAsmModelFileDelete(model);
    }
    std::remove(path.c_str());
    FUZZ_REQUIRE(QMXStandInLiveGets() == 0);
  }
  QMXStandInReset();
  return 0;
}
