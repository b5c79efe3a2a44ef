/*
 * Prepares the record in which surface, volume and gravity centre are asked for, and writes such
 * an answer as one text option on whichever segment the caller has open.
 */
#include "PhysicalProperties.h"

#include "FormattedText.h"
#include "vorlan.h"

QMXPhysicalPropertiesData PhysicalPropertiesRequest() {
  QMXPhysicalPropertiesData properties{};
  properties.m_size = sizeof properties;
  // Each nested record carries a size word of its own, besides the outer one.
  properties.m_gravityCentre.m_size = sizeof properties.m_gravityCentre;
  properties.m_inertiaAxis.m_size = sizeof properties.m_inertiaAxis;
  properties.m_accuracy = 0.99;
  properties.m_useGeometry = 0;
  return properties;
}

void SetBrepPropertiesOption(const QMXPhysicalPropertiesData& properties) {
  KC_Set_User_Options(FormattedText("brep_properties = %f %f %f %f %f", properties.m_surface, properties.m_volume,
                                    properties.m_gravityCentre.m_x, properties.m_gravityCentre.m_y,
                                    properties.m_gravityCentre.m_z)
                          .Text());
}
