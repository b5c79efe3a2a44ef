// The whole import through the plug-in's input handler: the input as an STL file or as a
// container (first byte), imported into a fresh kit database with a view, as a viewer imports
// (so that the default view's camera and the search for the drawing to open first run too).
// The import must end with every get released, no segment or search left open and no misuse
// of the kit.
#include <memory>

#include "FuzzSupport.h"
#include "KBaseView.h"
#include "KIOUtilityQuarix.h"
#include "QMXLIBS.h"
#include "QMXStandIn.h"
#include "QuarixBinding.h"
#include "vorlan.h"
#include "vorlan_kit_testing.h"
#include "vorlan_testing.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static KIOUtilityQuarix handler;
  if (size == 0) return 0;
  vorlan::testing::ResetDatabase();
  vorlan::testing::ResetUniqueID();
  QMXStandInReset();
  FUZZ_REQUIRE(InitializeQuarix() == KFileIOResult::Success);
  const KKey target = KC_Open_Segment("/target");
  KC_Close_Segment();

  const std::string path = fuzz::ScratchPath((data[0] & 1) != 0 ? "model.stl" : "model.prc");
  fuzz::WriteFile(path, data + 1, size - 1);
  KInputHandler& input = handler;
  {
    const auto view = std::make_unique<KBaseView>(KC_Create_Segment("/view"));
    KInputHandlerOptions options;
    options.m_view = view.get();
    static_cast<void>(input.FileInputByKey(path.c_str(), target, &options));
  }
  input.ClearInputEvents();
  std::remove(path.c_str());
  static_cast<void>(vorlan::testing::DumpTree(target));

  FUZZ_REQUIRE(QMXStandInLiveGets() == 0);
  FUZZ_REQUIRE(vorlan::testing::OpenDepth() == 0);
  FUZZ_REQUIRE(vorlan::testing::SearchDepth() == 0);
  FUZZ_REQUIRE(vorlan::testing::Errors().empty());
  QMXStandInReset();
  vorlan::testing::ResetDatabase();
  return 0;
}
