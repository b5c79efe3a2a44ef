// PMI annotations and markups: the "_pmi" segment of an occurrence or part, "Annotation" and
// "Markup" segments, and the kit's PMI entities that hold a markup's graphics and texts.
#include <vector>

#include "KFolvoQuarixImporter.h"
#include "PMI.h"

void KFolvoQuarixImporter::ImportPmi(const QMXEntity* const*, std::uint32_t) {}
void KFolvoQuarixImporter::ImportAnnotationEntity(const QMXEntity*, QMXMiscCascadedAttributes*) {}
void KFolvoQuarixImporter::ImportAnnotation(const QMXEntity*) {}
void KFolvoQuarixImporter::ImportMarkup(const QMXMkpMarkup*, const QMXMiscCascadedAttributesData*, KKey* key) {
  if (key != nullptr) *key = -1;
}
void KFolvoQuarixImporter::ImportMarkupLeaders(const QMXMkpLeader*, std::vector<PMI::Polyline>&,
                                               std::vector<PMI::Polygon>&) {}
void KFolvoQuarixImporter::ConnectMarkupFaces(const QMXMkpMarkup*, const QMXMkpMarkupData&) {}
