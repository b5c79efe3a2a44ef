// Model-file loading: load parameters, the loader's status, and the configuration choice.
#include "ModelLoading.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "KFolvoQuarixImporter.h"
#include "QuarixBinding.h"
#include "QuarixHolders.h"
#include "../frame/QuarixOptions.h"  // the caller's tessellation record
#include "UnicodeText.h"

namespace {

// Of the statuses a load can return, these two are not plain failures. The first makes
// LoadModelFile collect configuration names, ask the caller and load again with the answer; the
// second counts as success.
constexpr QMXStatus kLoadChooseConfiguration = -10001;
constexpr QMXStatus kLoadWithWarning = -10004;
// These are single bits of one flag word and can be set together: 6 is contained plus sub, which
// ChooseSubConfiguration requires.
constexpr std::uint32_t kConfigurationChild = 8;
constexpr std::uint32_t kConfigurationContained = 4;
constexpr std::uint32_t kConfigurationSub = 2;
constexpr std::uint32_t kConfigurationRoot = 1;
constexpr size_t kConfigurationFlagsOffset = 148;
constexpr char kApplicationName[] = "Palvox CAD";

// Writes a value at a byte offset of the record. The type argument fixes how many bytes are
// written, so changing it would also overwrite or miss neighbouring bytes. The memcpy works for
// offsets of any alignment.
template <class T>
void Put(QuarixLoadParameters& parameters, size_t offset, T value) {
  std::memcpy(reinterpret_cast<unsigned char*>(&parameters) + offset, &value, sizeof value);
}

// The strings come from strdup, hence free. Setting the count to zero lets the list be filled
// again and makes a second call, such as the one from the destructor, do nothing.
void FreeNames(VArray<char*>& names) {
  for (std::uint64_t i = 0; i < names.m_count; ++i) std::free(names.m_elements[i]);
  names.m_count = 0;
}

// A load that ended with a warning is kept like a clean one.
bool LoadSucceeded(QMXStatus status) { return status == 0 || status == kLoadWithWarning; }

// Loads the file again with the configuration names now in the parameters. A model file that
// an earlier load answered with is deleted first so that nothing leaks.
int Reload(ModelLoadContext& context) {
  if (context.m_modelFile != nullptr) {
    QuarixFunctions.QMXAsmModelFileDelete(context.m_modelFile);
    context.m_modelFile = nullptr;
  }
  const QMXStatus status =
      QuarixFunctions.QMXAsmModelFileLoadFromFile(context.m_utf8Path, &context.m_parameters, &context.m_modelFile);
  // The int results used from here on are 1 for a loaded model and 3 for no usable result;
  // LoadModelFile hands a model over only on 1.
  return LoadSucceeded(status) ? 1 : 3;
}

// Points the parameters at one entry inside m_configurationNames without copying it, so that list
// must stay unchanged until the reload is done. Position counts from 1, because entry 0 is the
// title and not a configuration.
void SelectOne(ModelLoadContext& context, std::uint32_t position) {
  context.m_parameters.m_configuration.m_flag = 0;
  context.m_parameters.m_configuration.m_nameCount = 1;
  context.m_parameters.m_configuration.m_names = context.m_configurationNames.m_elements + position;
}

// Loads with a path of several names, outer configuration first. The parameters only borrow the
// vector's storage, which is why the pointer and count are cleared before returning: callers pass
// a temporary vector.
int ReloadWith(ModelLoadContext& context, const std::vector<const char*>& names) {
  context.m_parameters.m_configuration.m_flag = 0;
  context.m_parameters.m_configuration.m_nameCount = static_cast<std::uint32_t>(names.size());
  context.m_parameters.m_configuration.m_names = names.data();
  const int result = Reload(context);
  context.m_parameters.m_configuration.m_names = nullptr;
  context.m_parameters.m_configuration.m_nameCount = 0;
  return result;
}

// Copies the pointers, not the strings, so the source list has to keep its strings until the
// reload returns.
std::vector<const char*> NamesOf(const VArray<char*>& names) {
  return std::vector<const char*>(names.m_elements, names.m_elements + names.m_count);
}

// One occurrence record, released once when it goes.
using OccurrenceRecord = Query::AsmProductOccurrence;

}  // namespace

// Frees only the names. The model file is left alone, since on success it belongs to the caller's
// options; LoadModelFile deletes it on the other ways out.
ModelLoadContext::~ModelLoadContext() {
  FreeNames(m_configurationNames);
  FreeNames(m_chosenNames);
}

std::uint32_t ConfigurationFlags(const QMXAsmProductOccurrenceData& occurrence) {
  std::uint32_t flags = 0;
  std::memcpy(&flags, reinterpret_cast<const unsigned char*>(&occurrence) + kConfigurationFlagsOffset, sizeof flags);
  return flags;
}

// Must run before any other setting is made, because it zeroes the whole record first. Fields
// without a named member are written by byte offset, so those offsets hold only for this layout of
// the record.
void SetLoadParameterDefaults(QuarixLoadParameters& p) {
  std::memset(&p, 0, sizeof p);
  p.m_size = sizeof p;
  p.m_generalSize = 80;
  for (unsigned char& flag : p.m_generalFlags) flag = 1;  // 10 to 14
  p.m_loadHiddenItems = 1;
  p.m_generalFlag17 = 1;
  p.m_optionWord = 0;
  Put<std::int32_t>(p, 24, 1);
  Put<std::int32_t>(p, 28, 26);
  Put<std::uint8_t>(p, 72, 1);
  Put<double>(p, 80, 24690.0);
  p.m_secondSize = 80;
  // The record keeps just the pointer, which stays valid because the text is a constant with
  // static lifetime.
  p.m_applicationName = kApplicationName;
  p.m_tessellation.m_size = sizeof p.m_tessellation;
  p.m_tessellation.m_level = 2;
  Put<std::uint16_t>(p, 240, 32);
  Put<std::uint8_t>(p, 242, 1);
  Put<std::uint8_t>(p, 243, 1);
  p.m_configuration.m_size = sizeof p.m_configuration;
  Put<std::uint16_t>(p, 288, 384);
  for (size_t at : {296, 320, 344}) Put<std::uint16_t>(p, at, 24);
  Put<std::uint16_t>(p, 368, 48);
  Put<std::int32_t>(p, 392, 1);
  Put<std::int32_t>(p, 416, 160);
  Put<std::int32_t>(p, 420, 2);
  Put<std::uint16_t>(p, 432, 1);
  Put<std::uint16_t>(p, 440, 136);
  // Fills 16 consecutive doubles: 0.5 at offsets 448 to 472, 0.1 at 480 to 512, 0.5 at 520 to 544
  // and 0.1 at 552 to 568.
  for (size_t at = 448; at <= 568; at += 8) {
    const bool coarse = at <= 472 || (at >= 520 && at <= 544);
    Put<double>(p, at, coarse ? 0.5 : 0.1);
  }
  Put<std::uint16_t>(p, 576, 4);
  Put<std::uint16_t>(p, 584, 32);
  Put<std::uint8_t>(p, 609, 1);
  Put<std::uint16_t>(p, 616, 8);
  Put<std::int32_t>(p, 620, 2);
  Put<std::uint16_t>(p, 624, 4);
  Put<std::int32_t>(p, 628, 6);
  Put<std::uint16_t>(p, 634, 4);
  Put<std::uint8_t>(p, 636, 1);
  Put<std::uint16_t>(p, 638, 4);
  p.m_optionByte = 0;
  Put<std::uint16_t>(p, 644, 24);
  Put<std::int32_t>(p, 652, 3);
  Put<std::uint16_t>(p, 668, 4);
  Put<std::uint16_t>(p, 672, 32);
}

// Leaves the sub-record's m_size untouched, so SetLoadParameterDefaults has to have set it before.
void SetTessellationParameters(QMXRWParamsTessellationData& t, const KTessellationSettings* settings) {
  // Without settings of the caller's, the settings' own defaults.
  static const KTessellationSettings defaults;
  const KTessellationSettings& s = settings != nullptr ? *settings : defaults;
  t.m_level = s.Level;
  t.m_value1 = s.Value1;
  t.m_value2 = s.Value2;
  t.m_value3 = s.Value3;
  t.m_value4 = s.Value4;
  t.m_flag1 = s.Flag1;
  t.m_flag2 = s.Flag2;
  t.m_flag3 = s.Flag3;
  t.m_value5 = s.Value5;
  t.m_flag4 = s.Flag4;
  t.m_flag5 = s.Flag5;
  t.m_value6 = s.Value6;
}

// Loads once with no configuration named, and goes through ChooseConfiguration only if the library
// asks for a choice. On success options->m_modelFile receives the model file and with it the duty
// to delete it; on failure that field is not written.
KFileIOResult KFolvoQuarixImporter::LoadModelFile(const wchar_t* fileName, KInputHandlerOptions* options) {
  ModelLoadContext context;
  context.m_path = fileName;
  SetLoadParameterDefaults(context.m_parameters);
  context.m_chooser = options->m_configurationChooser;

  context.m_parameters.m_optionWord = m_loadOptionWord;
  context.m_parameters.m_optionByte = m_loadOptionByte;
  // Unless the option is on, the default of 1 stays and hidden items are loaded whatever
  // m_importHiddenItems says.
  if (options->m_hiddenItemsToLoader) context.m_parameters.m_loadHiddenItems = options->m_importHiddenItems;
  SetTessellationParameters(context.m_parameters.m_tessellation, options->m_tessellationSettings);

  // The context keeps a pointer obtained from this object, so it must stay in scope across the
  // reloads too.
  const K_UTF8 path(fileName);
  context.m_utf8Path = path.EncodedText() != nullptr ? path.EncodedText() : "";
  const QMXStatus status =
      QuarixFunctions.QMXAsmModelFileLoadFromFile(context.m_utf8Path, &context.m_parameters, &context.m_modelFile);

  int result = 3;
  if (LoadSucceeded(status)) {
    result = 1;
  } else if (status == kLoadChooseConfiguration) {
    try {
      result = ChooseConfiguration(context);
    } catch (...) {
      // A choice stopped half-way leaves a model file that is nobody's.
      if (context.m_modelFile != nullptr) QuarixFunctions.QMXAsmModelFileDelete(context.m_modelFile);
      context.m_modelFile = nullptr;
      throw;
    }
  } else if (m_inputHandler != nullptr) {
    // The library's own words on why it refused the file, for whoever hosts the import.
    const char* reason = QuarixFunctions.QMXMiscGetErrorMsg(status);
    if (reason != nullptr && *reason != '\0') m_inputHandler->ReportInputProgress(reason);
  }
  if (result == 1 && context.m_modelFile != nullptr) {
    options->m_modelFile = context.m_modelFile;
    return KFileIOResult::Success;
  }
  // A model file that came with a failure or an unfinished choice is nobody's: delete it.
  if (context.m_modelFile != nullptr) QuarixFunctions.QMXAsmModelFileDelete(context.m_modelFile);
  return KFileIOResult::Failure;
}

// Decides by structure what counts as a configuration. Several top occurrences are themselves the
// choices; with a single one, the flags of its first child tell which kind of children to offer.
// Returns 3 when there is no chooser, no model to read or nothing to choose.
int ChooseConfiguration(ModelLoadContext& context) {
  if (context.m_chooser == nullptr) return 3;
  QMXAsmModelFileData model{};
  model.m_size = sizeof model;
  if (context.m_modelFile == nullptr || QuarixFunctions.QMXAsmModelFileGet(context.m_modelFile, &model) != 0) return 3;

  std::vector<wchar_t> directory(KUtility::PathBufferLength), name(KUtility::PathBufferLength);
  KUtility::FindFileNameAndDirectory(context.m_path, directory.data(), name.data());
  const K_UTF8 title(name.data());
  // The title has to go in first, since AskConfigurationChooser treats entry 0 as the title and
  // offers only what follows.
  context.m_configurationNames.Append(strdup(title.EncodedText() != nullptr ? title.EncodedText() : ""));

  // The occurrences are copied out: the reload deletes the model file the record came from.
  const std::vector<QMXAsmProductOccurrence*> top(model.m_occurrences, model.m_occurrences + model.m_occurrenceCount);
  // A get with a null entity gives back what the earlier get allocated for the record, so model's
  // arrays must not be read after this.
  QuarixFunctions.QMXAsmModelFileGet(nullptr, &model);

  if (top.size() > 1) {
    for (const QMXAsmProductOccurrence* occurrence : top)
      AppendConfigurationName(context, reinterpret_cast<const QMXEntity*>(occurrence));
    const std::uint32_t position = AskConfigurationChooser(context);
    if (position == 0) return 3;
    SelectOne(context, position);
    return Reload(context);
  }
  if (top.empty()) return 3;

  int result = 3;
  {
    const OccurrenceRecord occurrence(top[0]);
    if (!occurrence.m_valid) return 3;
    if (occurrence.m_record.m_childCount == 0) return 3;
    std::uint32_t childFlags = 0;
    {
      const OccurrenceRecord child(occurrence.m_record.m_children[0]);
      if (!child.m_valid) return 3;
      childFlags = ConfigurationFlags(child.m_record);
    }
    // The child bit is tested first and wins when both are set: flags of 12 lead to
    // ChooseChildConfiguration. With neither bit the result stays 3.
    if (childFlags & kConfigurationChild) {
      result = ChooseChildConfiguration(context, occurrence.m_record);
    } else if (childFlags & kConfigurationContained) {
      result = ChooseContainedConfiguration(context, occurrence.m_record);
    }
  }
  return result;
}

// Returns 1 only if a name was added. An entity without a name adds no entry, so positions in the
// list can differ from child indexes.
int AppendConfigurationName(ModelLoadContext& context, const QMXEntity* entity) {
  QMXRootBaseData base{};
  base.m_size = sizeof base;
  if (QuarixFunctions.QMXRootBaseGet(entity, &base) != 0) return 3;
  int result = 3;
  if (base.m_name != nullptr) {
    // Duplicated because the record, and the name with it, is given back below.
    context.m_configurationNames.Append(strdup(base.m_name));
    result = 1;
  }
  QuarixFunctions.QMXRootBaseGet(nullptr, &base);
  return result;
}

// Returns the position in m_configurationNames, or 0 for no choice, which is free for that use
// because entry 0 is the title. With a title and three names, an answer of 2 gives position 3, an
// answer of 3 is rejected, and -1 selects the first name.
std::uint32_t AskConfigurationChooser(ModelLoadContext& context) {
  const auto count = static_cast<std::int32_t>(context.m_configurationNames.m_count);
  if (count < 2) return 0;
  std::int32_t index = 0;
  context.m_chooser(context.m_configurationNames.m_elements[0], count - 1,
                    const_cast<const char**>(context.m_configurationNames.m_elements + 1), &index);
  if (index == -1) return 1;
  // An answer outside the names would hand the library an entry it does not hold.
  if (index < 0 || index >= count - 1) return 0;
  return static_cast<std::uint32_t>(index) + 1;
}

// The result of each append can be ignored here, as the choice is passed on by its position among
// the names and not by child index.
int ChooseChildConfiguration(ModelLoadContext& context, const QMXAsmProductOccurrenceData& occurrence) {
  for (std::uint32_t i = 0; i < occurrence.m_childCount; ++i) {
    const OccurrenceRecord child(occurrence.m_children[i]);
    if (child.m_valid && (ConfigurationFlags(child.m_record) & kConfigurationChild))
      AppendConfigurationName(context, reinterpret_cast<const QMXEntity*>(occurrence.m_children[i]));
  }
  const std::uint32_t position = AskConfigurationChooser(context);
  if (position == 0) return 3;
  SelectOne(context, position);
  // The occurrence record stays valid: its model file is deleted by the reload only after
  // the names were handed over, and the record's arrays are the get's own.
  return Reload(context);
}

int ChooseContainedConfiguration(ModelLoadContext& context, const QMXAsmProductOccurrenceData& occurrence) {
  const std::uint32_t flags = ConfigurationFlags(occurrence);
  if (!(flags & (kConfigurationRoot | kConfigurationContained))) return 3;
  // Entity of each collected name, entry 0 (the title) having none.
  std::vector<const QMXAsmProductOccurrence*> entities(context.m_configurationNames.m_count, nullptr);
  // Keeps entities in step with the names by adding an entity only when its name was added. For
  // children A, an unnamed one and C, both lists have three entries and position 2 means C in
  // each.
  for (std::uint32_t i = 0; i < occurrence.m_childCount; ++i) {
    const QMXAsmProductOccurrence* entity = occurrence.m_children[i];
    const OccurrenceRecord child(entity);
    if (child.m_valid && (ConfigurationFlags(child.m_record) & kConfigurationContained)) {
      if (AppendConfigurationName(context, reinterpret_cast<const QMXEntity*>(entity)) == 1)
        entities.push_back(entity);
    }
  }
  const std::uint32_t position = AskConfigurationChooser(context);
  if (position == 0 || position >= entities.size()) return 3;
  // Copied now, because ChooseSubConfiguration frees m_configurationNames as its first step.
  context.m_chosenNames.Append(strdup(context.m_configurationNames.m_elements[position]));
  return ChooseSubConfiguration(context, entities[position]);
}

// Second stage of the contained choice; expects the entity's own name to be in m_chosenNames
// already.
int ChooseSubConfiguration(ModelLoadContext& context, const QMXAsmProductOccurrence* entity) {
  FreeNames(context.m_configurationNames);
  const OccurrenceRecord record(entity);
  if (!record.m_valid) return 3;
  const std::uint32_t flags = ConfigurationFlags(record.m_record);
  // Both bits are required: flags of 4 end here, 6 or 7 go on.
  if ((flags & (kConfigurationContained | kConfigurationSub)) != (kConfigurationContained | kConfigurationSub)) return 3;
  // This name becomes entry 0, serving as the outer name of the path for a single child and as the
  // chooser's title for several.
  AppendConfigurationName(context, reinterpret_cast<const QMXEntity*>(entity));
  // A single child leaves nothing to ask, so the list of entity name and child name is itself the
  // path to load.
  if (record.m_record.m_childCount == 1) {
    AppendConfigurationName(context, reinterpret_cast<const QMXEntity*>(record.m_record.m_children[0]));
    return ReloadWith(context, NamesOf(context.m_configurationNames));
  }
  if (record.m_record.m_childCount > 1) {
    for (std::uint32_t i = 0; i < record.m_record.m_childCount; ++i)
      AppendConfigurationName(context, reinterpret_cast<const QMXEntity*>(record.m_record.m_children[i]));
    const std::uint32_t position = AskConfigurationChooser(context);
    if (position == 0) return 3;
    // Completes the path: the contained configuration's name from the caller, then the chosen
    // child's.
    context.m_chosenNames.Append(strdup(context.m_configurationNames.m_elements[position]));
    return ReloadWith(context, NamesOf(context.m_chosenNames));
  }
  return 3;
}
