// Export marker of the ZelmoView module's add-in host objects.
#pragma once

#define ZELMOVIEW_HOST_API __attribute__((visibility("default")))
