// Test control of the string stand-in; the viewer's own code never calls it.
#pragma once

#include "ZString.h"

// The next `count` text allocations of ZString succeed and the one after throws
// std::bad_alloc, as an exhausted heap would; the control then disarms itself. A negative count
// (the default) lets every allocation succeed. Answers whether the control was still armed,
// that is, whether the failure has not happened yet.
VORLANMANAGER_API bool ZStringTestFailAllocationAfter(int count);
