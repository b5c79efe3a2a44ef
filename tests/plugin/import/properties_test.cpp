// Physical properties of the whole model as the "brep_properties" option of "model_root":
// surface, volume and centre of gravity of the closed tessellated bodies in their placements.
#include <cmath>
#include <cstdio>
#include <regex>
#include <string>

#include "ImportFixture.h"
#include "SampleModel.h"

namespace {

using kqtest::ImportFixture;

class Properties : public ImportFixture {
 protected:
  // The five numbers of the option on "model_root", or none.
  static bool Parse(const std::string& tree, double (&values)[5]) {
    std::smatch match;
    static const std::regex option("user option \"brep_properties\" = \"([^\"]*)\"");
    if (!std::regex_search(tree, match, option)) return false;
    return std::sscanf(match[1].str().c_str(), "%lf %lf %lf %lf %lf", &values[0], &values[1], &values[2], &values[3],
                       &values[4]) == 5;
  }
  std::string Import(QMXAsmModelFile* model, bool computeProperties) {
    KInputHandlerOptions options;
    options.m_computeBrepProperties = computeProperties;
    options.m_importerDeletesModelFile = true;
    EXPECT_EQ(ImportModelFile(model, options), KFileIOResult::Success);
    return Tree();
  }
};

TEST_F(Properties, AssemblyGivesSurfaceVolumeAndCentreOfItsPlacedBodies) {
  const std::string tree = Import(samples::MakeAssembly(), true);
  double values[5] = {};
  ASSERT_TRUE(Parse(tree, values)) << tree;
  // Per frame: a 100 x 50 x 5 plate at the origin and two tetrahedra (edges 10) at
  // (10, 10, 5) and (80, 10, 5); the second frame 100 higher.
  const double plate = 100.0 * 50.0 * 5.0, tetra = 1000.0 / 6.0;
  const double frameVolume = plate + 2 * tetra;
  const double frameArea = 2 * (100.0 * 50.0 + 100.0 * 5.0 + 50.0 * 5.0) + 2 * (150.0 + std::sqrt(3.0) / 4.0 * 200.0);
  const double cx = (plate * 50.0 + tetra * (12.5 + 82.5)) / frameVolume;
  const double cy = (plate * 25.0 + tetra * 2 * 12.5) / frameVolume;
  const double cz = (plate * 2.5 + tetra * 2 * 7.5) / frameVolume + 50.0;
  const double expected[5] = {2 * frameArea, 2 * frameVolume, cx, cy, cz};
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(values[i], expected[i], 1e-3 * std::max(1.0, std::fabs(expected[i]))) << i;
  // On the root segment only, written once.
  EXPECT_EQ(std::regex_search(tree, std::regex("segment \"model_root\"\n(    .*\n)*?    user option \"brep_properties\"")),
            true) << tree;
}

TEST_F(Properties, NoOptionWithoutTheRequestOrWithoutAClosedBody) {
  EXPECT_EQ(Import(samples::MakeAssembly(), false).find("brep_properties"), std::string::npos);
  // One triangle: a surface, but nothing closed to weigh.
  samples::Mesh open{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}};
  QMXAsmPartDefinition* part = samples::MakePart({samples::MakeBody(open, "sheet")}, "sheet");
  QMXAsmModelFile* model = samples::MakeModelFile({samples::MakeOccurrence({.m_name = "sheet", .m_part = part})}, 1.0, nullptr);
  const std::string tree = Import(model, true);
  EXPECT_NE(tree.find("Shell"), std::string::npos) << tree;
  EXPECT_EQ(tree.find("brep_properties"), std::string::npos) << tree;
}

TEST_F(Properties, SizeWordsAreChecked) {
  QMXAsmModelFile* model = samples::MakeAssembly();
  QMXPhysicalPropertiesData properties{};
  properties.m_size = sizeof properties;
  properties.m_gravityCentre.m_size = 32;
  properties.m_inertiaAxis.m_size = 32;
  EXPECT_EQ(QMXComputeModelFilePhysicalProperties(model, &properties), QMX_SUCCESS);
  properties.m_inertiaAxis.m_size = 0;
  EXPECT_EQ(QMXComputeModelFilePhysicalProperties(model, &properties), QMX_WRONG_SIZE);
  QMXAsmModelFileDelete(model);
}

}  // namespace
