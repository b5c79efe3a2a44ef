// Entry points that an I/O plug-in (.kio) exports with plain C names:
//   extern "C" void* CreateInput();     a new handler, already registered for input
//   extern "C" void* CreateOutput();    a new handler, already registered for output
//   extern "C" void* CreateConnector(); the plug-in's connector, or null
//   extern "C" void  Free(void*);       destroys what CreateInput or CreateOutput gave
// The handlers register themselves with KIOManager::GetCurrentKIOManager() while they are made.
#pragma once

typedef void* (*KIOCreateFunction)();
typedef void (*KIOFreeFunction)(void* handler);
