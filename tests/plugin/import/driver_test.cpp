// The import driver: ownership of model files, the target segment's options, the prototype
// library, the root segment and the re-centring of large coordinates.
#include "ImportFixture.h"

namespace {

using kqtest::ImportFixture;

class Driver : public ImportFixture {};

TEST_F(Driver, FixtureStartsClean) { EXPECT_EQ(QMXStandInLiveEntities(), 0u); }

}  // namespace
