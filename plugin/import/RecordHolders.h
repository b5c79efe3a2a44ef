// Holders of the records that the binding's holder table does not list, shared by the walk and
// the view import: the layouts of their nested size words and the holder template.
#pragma once

#include "QuarixHolders.h"

namespace Query {

// Records without nested size words.
#define KQ_PLAIN_RECORD_LAYOUT(Record)               \
  template <>                                        \
  struct QuarixRecordLayout<Record> {                \
    static constexpr NestedSizeWords kNested{};      \
  };
KQ_PLAIN_RECORD_LAYOUT(QMXRootBaseWithGraphicsData)
KQ_PLAIN_RECORD_LAYOUT(QMXGraphicsData)
KQ_PLAIN_RECORD_LAYOUT(QMXMiscEntityReferenceData)
KQ_PLAIN_RECORD_LAYOUT(QMXRiCoordinateSystemData)
KQ_PLAIN_RECORD_LAYOUT(QMXMkpViewData)
#undef KQ_PLAIN_RECORD_LAYOUT

template <>
struct QuarixRecordLayout<QMXGraphSceneDisplayParametersData> {
  static constexpr NestedSizeWords kNested{{56, 32}};
};
template <>
struct QuarixRecordLayout<QMXGraphCameraData> {
  static constexpr NestedSizeWords kNested{{8, 32}, {40, 32}, {72, 32}};
};
template <>
struct QuarixRecordLayout<QMXSurfPlaneData> {
  static constexpr NestedSizeWords kNested{{8, 144}, {16, 32}, {48, 32}, {80, 32}, {112, 32},
                                           {152, 104}, {160, 56}, {168, 24}, {192, 24}};
};
template <>
struct QuarixRecordLayout<QMXMiscCartesianTransformationData> {
  static constexpr NestedSizeWords kNested{{8, 32}, {40, 32}, {72, 32}, {104, 32}};
};

}  // namespace Query

template <class T>
class Record : public Query::QuarixPointerObject<void, T> {
 public:
  using Query::QuarixPointerObject<void, T>::QuarixPointerObject;
};
