// Common definitions of the kit's C interface: keys and the export attribute.
#pragma once

// Segments, includes and geometry are named by signed 64-bit keys; -1 means none.
typedef long long KKey;

#define KC_API extern "C" __attribute__((visibility("default")))
