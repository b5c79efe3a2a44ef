// The graphics kit's C++ layer.
#pragma once

#include "vorlan.h"

#include "KitExport.h"
#include "KIOTypes.h"
#include "KIOEvents.h"
#include "KInputHandler.h"
#include "KOutputHandler.h"
#include "KInputHandlerOptions.h"
#include "KOutputHandlerOptions.h"
#include "KIOManager.h"
#include "KIOPlugin.h"
#include "KDB.h"
#if __has_include("KIOConnector.h")
#include "KIOConnector.h"
#endif
#include "KUserOptions.h"
#include "KUtility.h"
#include "KShellWrapper.h"
#include "KMarkupManager.h"
#include "KBaseView.h"
