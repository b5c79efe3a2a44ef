// The entities of 2D drawing blocks.
#include <cstdint>
#include <vector>

#include "DrawingSegments.h"
#include "KFolvoQuarixImporter.h"
#include "QuarixBinding.h"
#include "QuarixHolders.h"

void KFolvoQuarixImporter::ImportDrawingEntity(const QMXEntity* entity, QMXMiscCascadedAttributes* parentAttributes) {
  (void)parentAttributes;
  if (entity == nullptr) return;
  QMXTypeCode type = 0;
  if (QuarixFunctions.QMXEntityGetType(entity, &type) != QMX_SUCCESS) return;
}

void KFolvoQuarixImporter::ImportDrawingRichText(const QMXEntity* markup) { (void)markup; }

void AppendCurvePoints(const QMXEntity* curve, const void* interval, std::vector<float>& points) {
  (void)curve;
  (void)interval;
  (void)points;
}
