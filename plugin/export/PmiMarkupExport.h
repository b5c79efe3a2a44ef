// PMI segments as CAD markups: the markup type table and the records shared by every markup
// the export makes (PMI, text and annotation markups).
#pragma once

#include <cstdint>
#include <string>

#include "QMXLIBS.h"

struct PmiMarkupType {
  std::int32_t type = 0;
  std::int32_t subtype = 0;
};

// The user option that holds the subtype for a "pmi_type" value; null when the type has none.
const char* PmiSubtypeOption(const std::string& pmiType);
// Type and subtype numbers of a "pmi_type" value and its subtype word; exact words, any other
// value gives 0.
PmiMarkupType PmiMarkupTypeOf(const std::string& pmiType, const std::string& subtypeWord);

// A markup of the type with the tessellation (which may be null); null when the library
// refuses it.
QMXMkpMarkup* CreateMarkupRecord(PmiMarkupType type, QMXTessMarkup* tessellation);
// An annotation item of the markup; null for a null markup or when the library refuses it.
QMXEntity* CreateAnnotationItem(QMXMkpMarkup* markup);

// A width scale that the kit leaves empty or reads as 0 (or as no number) keeps the width.
inline double UsableWidthScale(double scale) { return scale == 0.0 || scale != scale ? 1.0 : scale; }
