// CAD attributes and layers as user options of the open segment, one option per value, so
// that the viewer can show them for a picked entity. Option names are the attribute's title
// path ("title/subtitle"); titles, subtitles, values and layer names come from the file and
// are quoted, so that none of them can end an option or start another.
#include "Attributes.h"

#include <cstring>
#include <ctime>

#include "FormattedText.h"
#include "KFolvoQuarixImporter.h"
#include "QuarixBinding.h"
#include "QuarixHolders.h"
#include "vorlan.h"

namespace Query {
template <>
struct QuarixRecordLayout<QMXMiscAttributeData> {
  static constexpr NestedSizeWords kNested{};
};
class MiscAttribute : public QuarixPointerObject<void, QMXMiscAttributeData> {
 public:
  explicit MiscAttribute(const void* entity) : QuarixPointerObject(entity, QuarixFunctions.QMXMiscAttributeGet) {}
};
}  // namespace Query

namespace {

constexpr std::size_t kLineReserve = 4096;
constexpr const char* kLayerPrefix = "__prc_reserved_attribute_layerslist/";

void AppendQuoted(std::string_view source, std::string& target) {
  for (const char c : source) {
    if (c == '\0') break;
    if (std::strchr("\"'(),/`=", c) != nullptr) {
      target += '`';
      target += c;
      target += '`';
    } else {
      target += c;
    }
  }
}

std::uint32_t ReadNumber(const void* at) {
  std::uint32_t value = 0;
  std::memcpy(&value, at, sizeof value);
  return value;
}

// A title or subtitle: its text, or the number it points to.
void AppendTitle(std::string& line, const char* title, bool isNumber) {
  if (isNumber) line += FormattedText("%u", ReadNumber(title)).Text();
  else line += title;
}

void AppendValue(std::string& value, const QMXMiscSingleAttributeData& single) {
  switch (single.m_valueType) {
    case QMX_ATTRIBUTE_TYPE_NULL:
      value += "NULL";
      break;
    case QMX_ATTRIBUTE_TYPE_INT:
      value += FormattedText("%u", ReadNumber(single.m_value)).Text();
      break;
    case QMX_ATTRIBUTE_TYPE_REAL: {
      double real = 0.0;
      std::memcpy(&real, single.m_value, sizeof real);
      value += FormattedText("%g", real).Text();
      break;
    }
    case QMX_ATTRIBUTE_TYPE_TIME:
      value += AttributeTimeText(ReadNumber(single.m_value));
      break;
    case QMX_ATTRIBUTE_TYPE_STRING:
      value += static_cast<const char*>(single.m_value);
      break;
    default:
      value += "unexpected value type";
      break;
  }
}

// The working buffers of one entity's options, reused from option to option.
class OptionWriter {
 public:
  OptionWriter() {
    m_name.reserve(kLineReserve);
    m_value.reserve(kLineReserve);
    m_option.reserve(kLineReserve);
  }
  std::string& Name() { return m_name; }
  std::string& Value() { return m_value; }

  // "name = value", or the name alone; each part quoted on its own, so that the separator
  // stays the only one.
  void Set(bool withValue) {
    QuoteSegmentNameChars(m_name, m_option);
    if (withValue) {
      m_option += " = ";
      AppendQuoted(m_value, m_option);
    }
    KC_Set_User_Options(m_option.c_str());
  }

 private:
  std::string m_name;
  std::string m_value;
  std::string m_option;
};

void WriteAttribute(const QMXMiscAttribute* entity, OptionWriter& writer) {
  Query::MiscAttribute attribute(entity);
  const QMXMiscAttributeData& record = attribute.m_record;
  std::string title;
  if (record.m_title == nullptr) title = "no Title";
  else AppendTitle(title, record.m_title, record.m_titleIsNumber != 0);

  if (record.m_singleAttributeCount == 0 || record.m_singleAttributes == nullptr) {
    writer.Name() = title;
    writer.Value() = "no value";
    writer.Set(true);
    return;
  }
  for (std::uint32_t i = 0; i < record.m_singleAttributeCount; ++i) {
    const QMXMiscSingleAttributeData& single = record.m_singleAttributes[i];
    std::string& name = writer.Name();
    name = title;
    if (single.m_subtitle != nullptr) {
      name += '/';
      AppendTitle(name, single.m_subtitle, single.m_subtitleIsNumber != 0);
    }
    writer.Value().clear();
    if (single.m_value != nullptr) AppendValue(writer.Value(), single);
    writer.Set(single.m_value != nullptr);
  }
}

}  // namespace

void QuoteSegmentNameChars(std::string_view source, std::string& target) {
  target.clear();
  target.reserve(kLineReserve);
  AppendQuoted(source, target);
}

std::string AttributeTimeText(std::uint32_t seconds) {
  static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const std::time_t time = static_cast<std::time_t>(seconds);
  std::tm calendar{};
  if (gmtime_r(&time, &calendar) == nullptr) return std::string();
  return FormattedText("%s %s %2d %02d:%02d:%02d %d", kDays[calendar.tm_wday], kMonths[calendar.tm_mon],
                       calendar.tm_mday, calendar.tm_hour, calendar.tm_min, calendar.tm_sec,
                       calendar.tm_year + 1900)
      .Text();
}

void KFolvoQuarixImporter::ApplyAttributes(const QMXEntity* entity) {
  if (!m_importAttributes || entity == nullptr) return;
  OptionWriter writer;
  {
    Query::RootBase base(entity);
    if (base.m_record.m_attributes != nullptr)
      for (std::uint32_t i = 0; i < base.m_record.m_attributeCount; ++i)
        // A null entry would make the get a release of nothing.
        if (base.m_record.m_attributes[i] != nullptr) WriteAttribute(base.m_record.m_attributes[i], writer);
  }

  std::uint32_t count = 0;
  QMXAsmLayer* layers = nullptr;
  if (QuarixFunctions.QMXAsmProductOccurrenceGetLayerList(entity, &count, &layers) != 0 || layers == nullptr) return;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (layers[i].m_name == nullptr) continue;
    writer.Name() = kLayerPrefix;
    writer.Name() += layers[i].m_name;
    writer.Value() = FormattedText("%u", static_cast<unsigned>(layers[i].m_number)).Text();
    writer.Set(true);
  }
  QuarixFunctions.QMXAsmProductOccurrenceGetLayerList(nullptr, &count, &layers);
}
