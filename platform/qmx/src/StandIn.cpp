/*
 * Test hooks that put the library's shared state back to its start and read the store's counters;
 * a reset also drops the initialised flag and any reported version, so isInitialised() answers
 * false afterwards.
 */
#include "Container.h"
#include "Entry.h"
#include "Progress.h"
#include "QMXStandIn.h"
#include "StlReader.h"
#include "Store.h"

extern "C" void QMXStandInReset(void) {
  qmx::Store::instance().clear();
  qmx::resetCalls();
  qmx::resetStartUp();
  qmx::resetProgress();
  qmx::resetLastLoad();
  qmx::forgetGraphicsTables(nullptr);
  // 0 lets the file's size choose the worker count again.
  qmx::setStlWorkers(0);
}

extern "C" uint32_t QMXStandInLiveGets(void) {
  return static_cast<uint32_t>(qmx::Store::instance().liveGetCount());
}

extern "C" uint32_t QMXStandInLiveEntities(void) {
  return static_cast<uint32_t>(qmx::Store::instance().entityCount());
}

extern "C" void QMXStandInWatchWrites(int32_t on) { qmx::Store::instance().setWatchWrites(on != 0); }

extern "C" uint32_t QMXStandInWriteViolations(void) {
  return static_cast<uint32_t>(qmx::Store::instance().writeViolations());
}
