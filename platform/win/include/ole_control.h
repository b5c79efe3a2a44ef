// Test controls of the OLE stand-in; system code never calls these.
#pragma once

#include "oleauto.h"

// Number of BSTRs made and not yet freed, process-wide.
KQ_OLE_API long OleStandInLiveStrings();
// Number of OleInitialize calls not yet matched by OleUninitialize.
KQ_OLE_API long OleStandInInitDepth();
// Makes every later OleInitialize fail with the given result (S_OK restores success).
KQ_OLE_API void OleStandInSetInitializeResult(HRESULT result);
