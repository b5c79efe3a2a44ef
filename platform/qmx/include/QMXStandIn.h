// Test controls of the library stand-in. They are exported beside the library's own functions
// but are not part of its interface: only tests call them (directly or through dlsym). Like the
// library's functions they let no exception out (each declaration stays on one line, from which
// the guards are made).
#pragma once

#include <stdint.h>

#include "QMXStatus.h"
#include "QMXTypes.h"

#ifdef __cplusplus
extern "C" {
#endif

// Gets that filled a record and were not released yet (all record types together).
QMX_API uint32_t QMXStandInLiveGets(void);
// Entities in the store (model files and everything created).
QMX_API uint32_t QMXStandInLiveEntities(void);

// Write watch: what a get hands out belongs to the library until released. While the watch is
// on (it is off after loading, and QMXStandInReset leaves it as it is), each get takes a
// checksum of the bytes it hands out, and its release compares it. QMXStandInWriteViolations
// answers the releases since the last reset that found their bytes changed, plus the live gets
// whose bytes have changed by now.
QMX_API void QMXStandInWatchWrites(int32_t on);
QMX_API uint32_t QMXStandInWriteViolations(void);

// Workers of the STL readers from now on until the next reset: 0 for as many as a file's size
// calls for (corners numbered on one below half a million facets, four for a million; a text
// read in pieces of about 48 MiB), else exactly that many (at most 64) for both, so that a
// test can compare reads of the same file by different numbers of workers.
QMX_API void QMXStandInSetStlWorkers(uint32_t workers);

// Memory running out inside the library: from now on the library makes `after` more records and
// entities (stored records, filled gets, entities), and the next one fails as an allocation that
// finds no memory does (std::bad_alloc inside the library). The function that runs then answers
// QMX_OUT_OF_MEMORY, or its type's failure value, and has taken back what it made; later calls
// find memory again. 0xFFFFFFFF lifts the control, as QMXStandInReset does.
// QMXStandInAllocationFailed answers 1 once the armed failure has happened.
QMX_API void QMXStandInFailAllocation(uint32_t after);
QMX_API int32_t QMXStandInAllocationFailed(void);

// Back to the state after loading: empty store, no live gets, no injected failures,
// not initialised, no callbacks, call counts zero, STL workers chosen by file size, no memory
// failure armed.
QMX_API void QMXStandInReset(void);

// Initialisation: whether QMXDllInitialize succeeded, how often it was called (successful or
// not), and the version the last call asked for.
QMX_API int32_t QMXStandInIsInitialised(void);
QMX_API uint32_t QMXStandInInitialiseCount(void);
QMX_API void QMXStandInInitialisedVersion(int32_t* major, int32_t* minor);

// The library's own version, as QMXDllGetVersion reports it (differs in the version variants).
QMX_API void QMXStandInLibraryVersion(int32_t* major, int32_t* minor);

// What QMXDllSetCallbacksProgress stored last.
typedef struct QMXStandInProgressCallbacks {
  QMXCallbackProgressStart m_start;
  QMXCallbackProgressSize m_size;
  QMXCallbackProgressIncrement m_increment;
  QMXCallbackProgressEnd m_end;
  QMXCallbackProgressTitle m_title;
  const int32_t* m_cancel;
} QMXStandInProgressCallbacks;
QMX_API void QMXStandInGetProgressCallbacks(QMXStandInProgressCallbacks* callbacks);

// Runs one progress phase through the library's reporter, exactly as a load or a write does:
// title (when not null), start(phase), size(total), increment(done) for each of the `steps`
// equal steps up to total, end(). Stops early, still calling end, when the cancel flag is
// raised; returns QMX_CANCELLED then, else QMX_SUCCESS.
QMX_API QMXStatus QMXStandInRunProgress(int32_t phase, const char* title, int32_t total, int32_t steps);

// From now on the named library function returns `status` without doing anything;
// QMX_SUCCESS lifts the failure again. Unknown names are refused with QMX_BAD_ARGUMENT.
QMX_API QMXStatus QMXStandInFailFunction(const char* name, QMXStatus status);

// How often the named implemented function was entered since the last reset (failed calls
// included). Functions that are not implemented count nothing.
QMX_API uint32_t QMXStandInCallCount(const char* name);

// 1 when the named function does more than answer QMX_NOT_IMPLEMENTED.
QMX_API int32_t QMXStandInIsImplemented(const char* name);

// From now on until the next reset QMXDllGetVersion answers this version (the library itself
// stays what it is), so that a test can see how a started caller treats an older library.
QMX_API void QMXStandInReportVersion(int32_t major, int32_t minor);

// The name of the build variant ("" for the regular library).
QMX_API const char* QMXStandInVariant(void);

// Makes an entity that holds `record`, the record type that the get function `getName` serves
// (for records that have no create function of their own, or to give an entity another type):
// with *entity null a new entity of `type` (0: the record's usual type), with *entity a live
// entity the record is added to it (replacing one of its kind) and `type` is ignored. Size
// words and initialisation are checked as by a create function. Knows the records served as
// plain bytes (curves, drawing and markup records); other names are refused with
// QMX_BAD_ARGUMENT. "QMXRiSetGet" gives a live set new members (a set that lists itself, as a
// damaged file may); it makes no new entity.
QMX_API QMXStatus QMXStandInCreateEntity(const char* getName, QMXTypeCode type, const void* record, void** entity);

// Replaces the record of a live product occurrence (checked as by its create function), so
// that a test can make an occurrence refer to itself through children, prototype or external
// data, as a damaged file may.
QMX_API QMXStatus QMXStandInSetProductOccurrence(void* occurrence, const struct QMXAsmProductOccurrenceData* data);

// A body (type 232) with an exact description only: the axis-aligned box from low to high and
// an item record without tessellation. QMXRiRepresentationItemComputeTessellation gives it one
// face per side.
QMX_API QMXStatus QMXStandInCreateBoxBody(const double low[3], const double high[3], void** item);

// The chord tolerance of a curve item's tessellation at the given level, as a fraction of the
// radius of a circle, arc or ellipse (the larger radius): levels 0 to 4 give 0.02, 0.005,
// 0.001, 0.0002 and 0.00005; any other level 0, and such a tessellation is refused.
QMX_API double QMXStandInChordFraction(int32_t level);

// The same box with an exact topology and a tessellation that matches it: one closed shell of
// six faces in the tessellation's face order, one loop of four co-edges per face, twelve shared
// edges and eight unique vertices, and per tessellated face four two-point wires in co-edge
// order. With scale > 0 the body's topology context carries that scale.
QMX_API QMXStatus QMXStandInCreateBoxBodyWithTopology(const double low[3], const double high[3], double scale, void** item);

// Writes the model file and every entity reachable from it in the library's own container
// format (see the library's Container.h; not PRC or any other exchange format), which
// QMXAsmModelFileLoadFromFile reads back whatever the file's extension.
QMX_API QMXStatus QMXStandInSaveModelFile(const void* modelFile, const char* path);

// Flags of a model file, saved with it: a load of the saved file answers QMX_LOAD_WARNING
// (loaded with a warning), or QMX_LOAD_CHOOSE_CONFIGURATION while the load parameters name no
// configuration (the model file it hands back shows the configurations as its occurrences).
// Named configurations are looked up by occurrence name: the first among the top occurrences,
// or among the children of the only top occurrence; each further name among the children of
// the one before. The last one named becomes the loaded model file's only top occurrence.
enum QMXStandInModelFileFlag { QMX_STANDIN_FILE_WARNING = 1, QMX_STANDIN_FILE_CONFIGURATIONS = 2 };
QMX_API QMXStatus QMXStandInSetModelFileFlags(void* modelFile, uint32_t flags);

// The load parameters of the last QMXAsmModelFileLoadFromFile call that got past its size
// checks, as the caller passed them (their pointers are not to be followed: the application
// name and configuration names are copied apart). QMX_ERROR when there was none since reset.
struct QMXRWParamsLoadData;
QMX_API QMXStatus QMXStandInLastLoadParameters(struct QMXRWParamsLoadData* parameters);
// Its application name and its configuration names (null past the last one).
QMX_API const char* QMXStandInLastLoadApplicationName(void);
QMX_API const char* QMXStandInLastLoadConfigurationName(uint32_t index);

// The parameter record that the named writer (QMXAsmModelFileExportTo...File) accepted last in
// this process, copied into `record` of `size` bytes: QMX_ERROR when it accepted none yet,
// QMX_WRONG_SIZE when size is not the writer's record size. Not cleared by QMXStandInReset.
QMX_API QMXStatus QMXStandInLastExportParameters(const char* writer, void* record, uint32_t size);

// Damages a stored record as a faulty file may leave it: the array that the named get hands out
// becomes null while its count stays (the root base's attributes for "QMXRootBaseGet", the
// single attributes for "QMXMiscAttributeGet"). Other names are refused with QMX_BAD_ARGUMENT.
QMX_API QMXStatus QMXStandInDropArray(const char* getName, void* entity);

// Gives a live entity its layer list (copied; replaces an earlier one), which the container
// saves with the entity and QMXAsmProductOccurrenceGetLayerList hands out for a product
// occurrence (for an entity of any other kind it gives no list).
struct QMXAsmLayer;
QMX_API QMXStatus QMXStandInSetLayerList(void* occurrence, uint32_t count, const struct QMXAsmLayer* layers);

#ifdef __cplusplus
}
#endif
