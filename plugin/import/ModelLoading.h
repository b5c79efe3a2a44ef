// Loading of a model file through the CAD library: the load parameters, and the choice of a
// configuration when the file holds several.
#pragma once

#include <cstdint>

#include "QMXLIBS.h"
#include "VArray.h"
#include "vorlan_kit.h"

using QuarixLoadParameters = QMXRWParamsLoadData;

// State of one load, on the stack of LoadModelFile.
struct ModelLoadContext {
  ModelLoadContext() = default;
  ~ModelLoadContext();
  ModelLoadContext(const ModelLoadContext&) = delete;
  ModelLoadContext& operator=(const ModelLoadContext&) = delete;

  const wchar_t* m_path = nullptr;
  QuarixLoadParameters m_parameters{};
  VArray<char*> m_configurationNames;  // UTF-8, owned; entry 0 is the chooser's title
  VArray<char*> m_chosenNames;         // UTF-8, owned
  KConfigurationChooser m_chooser = nullptr;
  QMXAsmModelFile* m_modelFile = nullptr;
  // The UTF-8 path, made once for every load of the file.
  const char* m_utf8Path = nullptr;
};

void SetLoadParameterDefaults(QuarixLoadParameters& parameters);
// Copies the caller's tessellation settings, or the defaults for none, into the sub-record.
void SetTessellationParameters(QMXRWParamsTessellationData& tessellation, const KTessellationSettings* settings);

int ChooseConfiguration(ModelLoadContext& context);
int AppendConfigurationName(ModelLoadContext& context, const QMXEntity* entity);
std::uint32_t AskConfigurationChooser(ModelLoadContext& context);
int ChooseChildConfiguration(ModelLoadContext& context, const QMXAsmProductOccurrenceData& occurrence);
int ChooseContainedConfiguration(ModelLoadContext& context, const QMXAsmProductOccurrenceData& occurrence);
int ChooseSubConfiguration(ModelLoadContext& context, const QMXAsmProductOccurrence* entity);

// Configuration flags of an occurrence (32 bits at byte 148 of its record).
std::uint32_t ConfigurationFlags(const QMXAsmProductOccurrenceData& occurrence);
