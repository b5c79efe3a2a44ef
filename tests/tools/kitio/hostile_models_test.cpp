// kitio on model files built to break the import's walks (as a damaged or hostile file may be)
// and on instanced assemblies whose instances differ in what they inherit: each imports, with
// the default camera of the view, and prints its tree.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

#include "HostileModels.h"
#include "QMXLIBS.h"
#include "QMXStandIn.h"

namespace {

namespace hostile = samples::hostile;

struct KitioRun {
  int exitCode = -1;
  std::string out;
};

// kitio on the file, its standard output collected (standard error goes to `errors`).
KitioRun Kitio(const std::string& file, const std::string& errors) {
  const std::string line = "'" + std::string(KQ_KITIO) + "' import '" + file + "' 2>'" + errors + "'";
  KitioRun run;
  FILE* pipe = popen(line.c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[1 << 16];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.out.append(buffer, n);
  const int status = pclose(pipe);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// Saves the model file that `make` builds through the library stand-in.
bool Save(const std::function<QMXAsmModelFile*()>& make, const std::string& path) {
  QMXStandInReset();
  if (QMXDllInitialize(25, 5) != QMX_SUCCESS) return false;
  QMXAsmModelFile* model = make();
  const bool saved = model != nullptr && QMXStandInSaveModelFile(model, path.c_str()) == QMX_SUCCESS;
  if (model != nullptr) QMXAsmModelFileDelete(model);
  QMXStandInReset();
  return saved;
}

size_t CountOf(const std::string& text, const std::string& word) {
  size_t count = 0;
  for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++count;
  return count;
}

struct Case {
  const char* name;
  std::function<QMXAsmModelFile*()> make;
  const char* expected;  // printed at least once
};

TEST(KitioHostileModels, EachImportsAndPrintsItsTree) {
  const Case cases[] = {
      {"16 levels of occurrences listed twice", [] { return hostile::SharedChildrenModel(16); }, "K_SET_CAMERA="},
      {"40 levels of occurrences without geometry", [] { return hostile::SharedChildrenModel(40, false); },
       "layer \"cad_default\""},
      {"hidden then shown", hostile::HiddenThenShownModel, "shell 12 points"},
      {"two colour overrides", hostile::TwoColourOverridesModel, "\"(r=0 g=0 b=1)\""},
      {"a drawing block that lists itself", hostile::SelfListingBlockModel, "drawing_block_basic_"},
      {"40 levels of drawing blocks listed twice", [] { return hostile::SharedBlocksModel(40); }, "drawing_block_basic_"},
      {"a view that links a set that contains itself", hostile::SelfContainingViewSetModel, "view_assoc"},
      {"14 levels of item sets listed twice", [] { return hostile::SharedItemSetsModel(14); }, "shell 12 points"},
      {"40 levels of item sets listed twice", [] { return hostile::SharedItemSetsModel(40); }, "shell 12 points"},
      {"24 levels of annotation sets listed twice", [] { return hostile::SharedAnnotationSetsModel(24); }, "Markup "},
      {"a drawing after 24 levels of shared occurrences", [] { return hostile::DrawingAfterSharedChildrenModel(24); },
       "layer \"`Sheet 1`\" (current)"},
      {"a drawing after 40 levels of shared occurrences", [] { return hostile::DrawingAfterSharedChildrenModel(40); },
       "layer \"`Sheet 1`\" (current)"},
      {"22 levels of picture patterns drawn twice", [] { return hostile::SharedPatternsModel(22); }, "Markup "},
      {"64 levels of picture patterns drawn twice", [] { return hostile::SharedPatternsModel(64); }, "Markup "},
      {"a 500-deep chain over 2000 leaves", [] { return hostile::DeepChainOverLeavesModel(500, 2000); }, "Part "},
      {"5000 siblings", [] { return hostile::SiblingsModel(5000); }, "Part "},
      {"a view name of 1 MB", [] { return hostile::LongViewNameModel(1 << 20); }, "camera=no"},
  };
  const std::string folder = ::testing::TempDir() + "kitio_hostile_" + std::to_string(::getpid());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = folder + ".prc";
    const std::string errors = folder + ".err";
    ASSERT_TRUE(Save(c.make, file));
    const KitioRun run = Kitio(file, errors);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.out.find(c.expected), std::string::npos) << run.out.substr(0, 4000);
    std::remove(file.c_str());
    std::remove(errors.c_str());
  }
}

std::string ReadFile(const std::string& path) {
  std::string text;
  if (FILE* in = std::fopen(path.c_str(), "rb")) {
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;) text.append(buffer, n);
    std::fclose(in);
  }
  return text;
}

// What a bound leaves out is told on standard error, once, and the import succeeds with what
// lies above the cut.
TEST(KitioHostileModels, CutsAreToldOnStandardError) {
  const struct {
    const char* name;
    std::function<QMXAsmModelFile*()> make;
    const char* message;
  } cases[] = {
      {"a 5000-deep chain", [] { return hostile::ChainModel(5000); },
       "Warning: the model is nested deeper than 512 levels; the branches below are not imported."},
      {"64 levels of picture patterns drawn twice", [] { return hostile::SharedPatternsModel(64); },
       "Skipped a markup: its picture patterns expand to more than 131072 entries."},
  };
  const std::string base = ::testing::TempDir() + "kitio_cut_" + std::to_string(::getpid());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = base + ".prc";
    const std::string errors = base + ".err";
    ASSERT_TRUE(Save(c.make, file));
    const KitioRun run = Kitio(file, errors);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(ReadFile(errors), "kitio: " + file + ": " + c.message + "\n");
    std::remove(file.c_str());
    std::remove(errors.c_str());
  }
}

// The 16-level model's default camera frames its 2^15 tetrahedra, each of edge 1 and none apart:
// the camera sees the one box they share.
TEST(KitioHostileModels, SharedChildrenGetTheCameraOfTheirBox) {
  const std::string file = ::testing::TempDir() + "kitio_shared16_" + std::to_string(::getpid()) + ".prc";
  ASSERT_TRUE(Save([] { return hostile::SharedChildrenModel(16); }, file));
  const KitioRun run = Kitio(file, "/dev/null");
  std::remove(file.c_str());
  ASSERT_EQ(run.exitCode, 0);
  EXPECT_EQ(CountOf(run.out, "segment \"Product Occurrence "), 16u);
  EXPECT_EQ(CountOf(run.out, "shell 12 points"), 1u);
  // Centre (0.5, 0.5, 0.5), radius the half diagonal of the unit box.
  EXPECT_NE(run.out.find(" 0.500000 0.500000 0.500000 0.192772 0.077885 0.978148 1.000000 1.000000 orthographic"),
            std::string::npos)
      << run.out;
}

}  // namespace
