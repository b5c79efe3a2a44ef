// Status codes of the library: 0 is success, every negative value a failure.
#pragma once

#include <stdint.h>

typedef int32_t QMXStatus;

enum QMXStatusCode {
  QMX_SUCCESS = 0,
  QMX_ERROR = -1,                 // general failure
  QMX_WRONG_SIZE = -2,            // a record's size word (outer or nested) is not the expected one
  QMX_BAD_ARGUMENT = -3,          // null or unusable argument
  QMX_NOT_IMPLEMENTED = -4,       // the library does not offer this function
  QMX_BAD_ENTITY = -5,            // not a live entity, or an entity of another type
  QMX_NOT_INITIALISED = -6,       // QMXDllInitialize has not succeeded yet
  QMX_BAD_VERSION = -7,           // QMXDllInitialize asked for a version this library cannot serve
  QMX_CANCELLED = -8,             // the caller's cancel flag was raised during a load or write
  QMX_FILE_ERROR = -9,            // a file cannot be opened, read or written
  QMX_BAD_FILE = -10,             // a file's content is malformed
  QMX_INDEX_OUT_OF_RANGE = -11,   // no entry of a global table at this index
  QMX_FILE_NO_FOLDER = -12,       // a file cannot be written: its folder does not exist
  QMX_FILE_DENIED = -13,          // a file cannot be written: permission denied
  QMX_FILE_NO_SPACE = -14,        // a file cannot be written: no space left on the device
  QMX_FILE_TOO_LARGE = -15,       // a file cannot be written: it exceeds the file size limit
  QMX_FILE_IS_FOLDER = -16,       // a file cannot be written: the name is a directory
  QMX_NOTHING_TO_WRITE = -17,     // the model holds nothing that the output type can write
  QMX_LOAD_CHOOSE_CONFIGURATION = -10001,  // the file holds several configurations: choose one
  QMX_LOAD_WARNING = -10004                // loaded, with a warning; counts as success
};
