// Base class of every output handler of the I/O framework.
#pragma once

#include "KIOEvents.h"
#include "KIOTypes.h"
#include "KitExport.h"

// Gives output handlers a common interface: a concrete handler supplies its name, its type
// registration and its types string, and overrides the write operations it supports. The base also
// carries a flags word and an event log, which callers can read after a write.
class KIT_API KOutputHandler {
public:
    KOutputHandler();
    KOutputHandler(const KOutputHandler&);
    KOutputHandler& operator=(const KOutputHandler&);

    // Virtual operations in the kit's slot order.
    virtual ~KOutputHandler();
    virtual const char* GetOutputName() = 0;
    virtual void RegisterOutputHandlerTypes() = 0;
    // The three overloads differ only in the character type of the file name. A derived class that
    // declares just one of them hides the other two from calls made through its own type, unless
    // it adds a using declaration.
    virtual KFileIOResult FileOutputByKey(const unsigned short* FileName, KKey key,
                                          KOutputHandlerOptions* options);
    virtual KFileIOResult FileOutputByKey(const wchar_t* FileName, KKey key,
                                          KOutputHandlerOptions* options);
    virtual KFileIOResult FileOutputByKey(const char* FileName, KKey key,
                                          KOutputHandlerOptions* options);
    // Writing a picture; this base writes none.
    virtual KFileIOResult FileOutputFromImageKey(const wchar_t* FileName, KKey image_key,
                                                 KOutputHandlerOptions* options = nullptr);
    virtual KFileIOResult FileOutputFromImageKey(const char* FileName, KKey image_key,
                                                 KOutputHandlerOptions* options = nullptr);
    virtual const char* GetOutputTypesString() = 0;
    virtual KOutputHandlerStyle GetOutputStyle();
    // Hidden-surface method a viewer should use for the written output.
    virtual const char* GetOutputDefaultHSRA();

    void SetStartingOutput(const wchar_t* FileName = nullptr);
    void SetFinishedOutput();
    void ReportOutputProgress(const char* progress);
    void ReportOutputPercentProgress(float fraction);

    // Refers to the live log, so copy it first if the entries are needed after ClearOutputEvents.
    const KIOEventLog& GetOutputEvents() const { return m_outputEvents; }
    void ClearOutputEvents() { m_outputEvents.clear(); }
    int GetOutputFlags() const { return m_outputFlags; }

protected:
    int m_outputFlags = 0;

private:
    KIOEventLog m_outputEvents;
};
