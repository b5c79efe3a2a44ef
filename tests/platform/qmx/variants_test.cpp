// Each build variant is a complete "QMXLIBS.dll" of its own folder, loaded here by full path.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "QMXLIBS.h"
#include "QMXStandIn.h"

namespace {

using Resolver = void* (*)(const char*, uint32_t);
using GetVersion = decltype(&::QMXDllGetVersion);
using Initialize = decltype(&::QMXDllInitialize);

class LoadedModule {
 public:
  explicit LoadedModule(const std::string& variant)
      : m_path(variant.empty() ? std::string(QMX_TEST_BIN) + "/QMXLIBS.dll"
                               : std::string(QMX_TEST_BIN) + "/qmx-variants/" + variant +
                                     "/QMXLIBS.dll"),
        m_handle(dlopen(m_path.c_str(), RTLD_NOW | RTLD_LOCAL)) {}
  ~LoadedModule() {
    if (m_handle != nullptr) dlclose(m_handle);
  }
  // A copy would hold the same handle and dlclose it a second time.
  LoadedModule(const LoadedModule&) = delete;
  LoadedModule& operator=(const LoadedModule&) = delete;

  bool loaded() const { return m_handle != nullptr; }
  const std::string& path() const { return m_path; }
  template <class F>
  F symbol(const char* name) const {
    return reinterpret_cast<F>(dlsym(m_handle, name));
  }
  // Through the module's resolver, as the plug-in binds it.
  template <class F>
  F resolve(const char* name) const {
    const auto resolver = symbol<Resolver>("QMXGetProcAddress");
    // A module without the resolver export yields nullptr here, the same answer as for an unknown
    // name.
    return resolver == nullptr ? nullptr : reinterpret_cast<F>(resolver(name, 1));
  }
  std::pair<int32_t, int32_t> version() const {
    int32_t major = 0, minor = 0;
    const auto get = resolve<GetVersion>("QMXDllGetVersion");
    // EXPECT rather than ASSERT, because a fatal assertion needs a void function; after a failure
    // the caller gets {0, 0}.
    EXPECT_NE(get, nullptr);
    if (get != nullptr) EXPECT_EQ(get(&major, &minor), QMX_SUCCESS);
    return {major, minor};
  }

 private:
  // Declared before m_handle because members initialise in this order and dlopen reads m_path.
  std::string m_path;
  void* m_handle;
};

size_t resolvedCount(const LoadedModule& module) {
  size_t count = 0;
// The comparison binds tighter than +=, so each listed name adds 1 or 0; one unanswered name turns
// 556 into 555.
#define QMX_TEST_COUNT(name) count += module.resolve<void*>(#name) != nullptr;
  QMX_FOR_EACH_FUNCTION(QMX_TEST_COUNT)
#undef QMX_TEST_COUNT
  return count;
}

struct VariantCase {
  const char* variant;
  size_t resolved;          // names the resolver answers
  int32_t major, minor;     // version reported
  bool initialises;         // QMXDllInitialize(25, 5) succeeds

  // GoogleTest finds this by argument-dependent lookup and prints the variant's name for a failing
  // case.
  friend void PrintTo(const VariantCase& c, std::ostream* os) {
    *os << (*c.variant ? c.variant : "regular");
  }
};

class QmxVariant : public ::testing::TestWithParam<VariantCase> {};

TEST_P(QmxVariant, BehavesAsBuilt) {
  const VariantCase& c = GetParam();
  LoadedModule module(c.variant);
  ASSERT_TRUE(module.loaded()) << module.path() << ": " << dlerror();
  EXPECT_STREQ(module.symbol<const char* (*)()>("QMXStandInVariant")(), c.variant);
  EXPECT_EQ(resolvedCount(module), c.resolved);
  EXPECT_EQ(module.version(), std::make_pair(c.major, c.minor));

  // The count below must be exactly 1, so it has to start from a cleared state.
  const auto reset = module.symbol<void (*)()>("QMXStandInReset");
  reset();
  const auto init = module.resolve<Initialize>("QMXDllInitialize");
  ASSERT_NE(init, nullptr);
  EXPECT_EQ(init(25, 5) == QMX_SUCCESS, c.initialises);
  EXPECT_EQ(module.symbol<int32_t (*)()>("QMXStandInIsInitialised")(), c.initialises ? 1 : 0);
  // The call is counted even when it is refused: "init-fails" expects state 0 but still a count of
  // 1.
  EXPECT_EQ(module.symbol<uint32_t (*)()>("QMXStandInInitialiseCount")(), 1u);
  reset();
}

INSTANTIATE_TEST_SUITE_P(
    Builds, QmxVariant,
    ::testing::Values(VariantCase{"", 556, 25, 5, true},
                      VariantCase{"missing-name", 555, 25, 5, true},
                      VariantCase{"version-25-4", 556, 25, 4, false},
                      VariantCase{"version-26-0", 556, 26, 0, false},
                      VariantCase{"init-fails", 556, 25, 5, false}),
    [](const auto& info) {
      // Test names may hold only letters, digits and underscores, so "version-25-4" becomes
      // "version_25_4", and the empty variant needs a word.
      std::string name = *info.param.variant ? info.param.variant : "regular";
      for (char& ch : name)
        if (ch == '-') ch = '_';
      return name;
    });

TEST(QmxVariants, MissingNameLeavesOnlyThatName) {
  LoadedModule module("missing-name");
  ASSERT_TRUE(module.loaded()) << dlerror();
  EXPECT_EQ(module.resolve<void*>("QMXRiSetGet"), nullptr);
  // The function itself is still there; only the resolver does not answer it.
  EXPECT_NE(module.symbol<void*>("QMXRiSetGet"), nullptr);
  // A longer name that resembles the hidden one must still be answered.
  EXPECT_NE(module.resolve<void*>("QMXRiPointSetGet"), nullptr);
}

TEST(QmxVariants, NoResolverExportsNoResolver) {
  LoadedModule module("no-resolver");
  ASSERT_TRUE(module.loaded()) << dlerror();
  EXPECT_EQ(module.symbol<void*>("QMXGetProcAddress"), nullptr);
  EXPECT_NE(module.symbol<void*>("QMXDllGetVersion"), nullptr);
  EXPECT_STREQ(module.symbol<const char* (*)()>("QMXStandInVariant")(), "no-resolver");
}

TEST(QmxVariants, EachVariantIsAModuleOfItsOwn) {
  // Loaded side by side, each copy keeps its own state.
  LoadedModule regular("");
  LoadedModule failing("init-fails");
  ASSERT_TRUE(regular.loaded() && failing.loaded());
  regular.symbol<void (*)()>("QMXStandInReset")();
  failing.symbol<void (*)()>("QMXStandInReset")();
  EXPECT_EQ(regular.resolve<Initialize>("QMXDllInitialize")(25, 5), QMX_SUCCESS);
  // Asked after the regular copy was initialised: shared state would show 1 here and a count of 1
  // below.
  EXPECT_EQ(failing.symbol<int32_t (*)()>("QMXStandInIsInitialised")(), 0);
  EXPECT_EQ(failing.symbol<uint32_t (*)()>("QMXStandInInitialiseCount")(), 0u);
  EXPECT_EQ(regular.symbol<int32_t (*)()>("QMXStandInIsInitialised")(), 1);
  regular.symbol<void (*)()>("QMXStandInReset")();
}

}  // namespace
