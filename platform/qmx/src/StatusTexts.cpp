// What each status of the library means, for the caller to show; right after a failed call,
// the detail that the call kept (a refused file: why, and where in it).
#include "Failure.h"
#include "QMXLIBS.h"

// Looks for a kept detail first and falls back to a fixed text chosen by the status alone. Both
// paths end in a non-null string, so callers can print the result without a check. The fixed texts
// are string literals: they stay valid for the whole run and must not be freed.
extern "C" const char* QMXMiscGetErrorMsg(QMXStatus status) {
  // Has to come before the switch, where every case returns.
  if (const char* detail = qmx::failureDetail(status)) return detail;
  switch (status) {
    case QMX_SUCCESS: return "success";
    // Also the answer for a model without any closed mesh to weigh.
    case QMX_ERROR: return "the library failed";
    case QMX_WRONG_SIZE: return "a record's size word is wrong";
    case QMX_BAD_ARGUMENT: return "an argument is missing or unusable";
    case QMX_NOT_IMPLEMENTED: return "the library does not offer this function";
    case QMX_BAD_ENTITY: return "an entity is not live or of another type";
    case QMX_NOT_INITIALISED: return "the library is not initialised";
    case QMX_BAD_VERSION: return "the library cannot serve the version asked for";
    case QMX_CANCELLED: return "cancelled";
    case QMX_FILE_ERROR: return "the file cannot be opened, read or written";
    case QMX_BAD_FILE: return "the file's content is malformed";
    // For example, a font key with family index 4, as the four families are numbered 0 to 3.
    case QMX_INDEX_OUT_OF_RANGE: return "no entry at this index";
    case QMX_FILE_NO_FOLDER: return "no such folder";
    case QMX_FILE_DENIED: return "permission denied";
    case QMX_FILE_NO_SPACE: return "no space left on the device";
    case QMX_FILE_TOO_LARGE: return "the file would exceed the file size limit";
    case QMX_FILE_IS_FOLDER: return "is a directory";
    case QMX_NOTHING_TO_WRITE: return "the model holds nothing that this output type can write";
    case QMX_OUT_OF_MEMORY: return "the library ran out of memory";
    case QMX_LOAD_CHOOSE_CONFIGURATION: return "the file holds several configurations: one must be chosen";
    case QMX_LOAD_WARNING: return "loaded with a warning";
    // A status added without its own case ends up here.
    default: return "unknown status";
  }
}
