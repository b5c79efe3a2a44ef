// A test of the library stand-in: a fresh, initialised library with the write watch on, and at
// the end no get left unreleased and no byte that a get handed out written into.
#pragma once

#include <gtest/gtest.h>

#include "QMXLIBS.h"
#include "QMXStandIn.h"

template <class Base = ::testing::Test>
class StandInTestOf : public Base {
 protected:
  void SetUp() override {
    QMXStandInReset();
    QMXStandInWatchWrites(1);
    ASSERT_EQ(QMXDllInitialize(25, 5), QMX_SUCCESS);
  }
  void TearDown() override {
    EXPECT_EQ(QMXStandInLiveGets(), 0u) << "a get was not released";
    EXPECT_EQ(QMXStandInWriteViolations(), 0u) << "bytes that a get handed out were written into";
    QMXStandInReset();
    QMXStandInWatchWrites(0);
  }
};
using StandInTest = StandInTestOf<>;
