// The kit's PMI entities: coloured polylines and polygons of a markup's graphics.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "KPoint.h"

namespace PMI {

// What polylines and polygons share: a colour and a list of points.
class PointList {
 public:
  void SetRGBColor(const KPoint& colour) { m_colour = colour; }
  void GetRGBColor(KPoint& colour) const { colour = m_colour; }

  void SetPoints(std::vector<KPoint> points) { m_points = std::move(points); }
  int GetPointCount() const { return static_cast<int>(m_points.size()); }
  // Copies the points into `points` (room for GetPointCount() of them) when it is not null;
  // returns their number.
  int GetPoints(KPoint* points) const {
    if (points != nullptr)
      for (size_t i = 0; i < m_points.size(); ++i) points[i] = m_points[i];
    return GetPointCount();
  }

 private:
  KPoint m_colour;
  std::vector<KPoint> m_points;
};

class Polyline : public PointList {
 public:
  void SetLinePattern(const char* pattern) { m_linePattern = pattern != nullptr ? pattern : ""; }
  const std::string& GetLinePattern() const { return m_linePattern; }

 private:
  std::string m_linePattern;
};

class Polygon : public PointList {};

}  // namespace PMI
