// The physical-properties request that bodies and whole model files share, and the
// "brep_properties" option its answer becomes on the open segment.
#pragma once

#include "QMXLIBS.h"

// A request record: size words set, accuracy 0.99, computed from the tessellation.
QMXPhysicalPropertiesData PhysicalPropertiesRequest();

// Sets "brep_properties = surface volume x y z" (the gravity centre) on the open segment.
void SetBrepPropertiesOption(const QMXPhysicalPropertiesData& properties);
