/*
 * Checks that the module object allows unloading only while its lock count is zero, and that it
 * refuses class requests while registration calls succeed.
 */
#include <gtest/gtest.h>

#include "atl_module.h"

namespace {

TEST(DllModuleTest, UnloadsOnlyWithoutLocksAndServesNoClass) {
  atl::DllModule module;
  EXPECT_EQ(module.DllCanUnloadNow(), S_OK);
  EXPECT_EQ(module.Lock(), 1);
  EXPECT_EQ(module.Lock(), 2);
  EXPECT_EQ(module.DllCanUnloadNow(), S_FALSE);
  module.Unlock();
  EXPECT_EQ(module.Unlock(), 0);
  EXPECT_EQ(module.DllCanUnloadNow(), S_OK);

  // Non-null at first, so the null check proves the refusal cleared it.
  void* object = &object;
  EXPECT_EQ(module.DllGetClassObject(IID_IUnknown, IID_IUnknown, &object), CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(module.DllGetClassObject(IID_IUnknown, IID_IUnknown, nullptr), E_POINTER);
  EXPECT_EQ(module.DllRegisterServer(), S_OK);
  EXPECT_EQ(module.DllUnregisterServer(), S_OK);
}

}  // namespace
