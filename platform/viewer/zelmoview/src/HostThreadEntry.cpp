/*
 * Pairs a context with a thread id; the context is not owned and must outlive its use here.
 */
#include "HostThreadEntry.h"

HostThreadEntry::HostThreadEntry(HostContext* context, DWORD threadId)
    : m_context(context), m_threadId(threadId) {}

HostContext* HostThreadEntry::GetContext() { return m_context; }

DWORD HostThreadEntry::GetThreadId() { return m_threadId; }

HostThreadEntry::~HostThreadEntry() = default;
