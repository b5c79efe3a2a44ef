// Export attribute of the kit's C++ layer; the build hides symbols by default.
#pragma once

#define KIT_API __attribute__((visibility("default")))
