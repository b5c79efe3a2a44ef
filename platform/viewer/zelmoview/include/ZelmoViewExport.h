// Export marker of the ZelmoView module's application, option, path and web-output interfaces.
#pragma once

#define ZELMOVIEW_API __attribute__((visibility("default")))
