// Every test starts from an empty segment database and must leave no misuse behind.
#pragma once

#include "vorlan.h"
#include "vorlan_testing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class KitTest : public ::testing::Test {
protected:
    void SetUp() override { vorlan::testing::ResetDatabase(); }
    void TearDown() override {
        if (m_expectErrors) return;
        EXPECT_EQ(vorlan::testing::Errors(), std::vector<std::string>());
        EXPECT_EQ(vorlan::testing::OpenDepth(), 0);
        EXPECT_EQ(vorlan::testing::SearchDepth(), 0);
    }
    // Takes the errors recorded so far, so that a test can check its expected misuse.
    std::vector<std::string> TakeErrors() {
        std::vector<std::string> errors = vorlan::testing::Errors();
        vorlan::testing::ClearErrors();
        return errors;
    }
    bool m_expectErrors = false;
    // Misuse that a test provokes is read through Errors(), not printed.
    vorlan::testing::QuietErrors m_quiet;
};

inline std::string SegmentPath(KKey key) {
    char buffer[4096] = {};
    KC_Show_Segment(key, buffer, sizeof buffer);
    return buffer;
}
