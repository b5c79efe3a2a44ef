// A point, vector or RGB colour of three floats.
#pragma once

#include <cmath>

class KPoint {
 public:
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;

  KPoint() = default;
  KPoint(float px, float py, float pz) : x(px), y(py), z(pz) {}

  void Set(float px, float py, float pz) {
    x = px;
    y = py;
    z = pz;
  }
  // Component-wise comparison within the tolerance.
  bool Equal(const KPoint& other, float tolerance = 1e-5f) const {
    return std::fabs(x - other.x) <= tolerance && std::fabs(y - other.y) <= tolerance &&
           std::fabs(z - other.z) <= tolerance;
  }
};
