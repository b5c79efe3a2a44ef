// Base class of every input handler of the I/O framework.
#pragma once

#include "KIOEvents.h"
#include "KIOTypes.h"
#include "KitExport.h"

class KIT_API KInputHandler {
public:
    KInputHandler();
    KInputHandler(const KInputHandler&);
    KInputHandler& operator=(const KInputHandler&);

    // Virtual operations in the kit's slot order.
    virtual ~KInputHandler();
    virtual const char* GetInputName() = 0;
    virtual void RegisterInputHandlerTypes() = 0;
    virtual KInputHandlerStyle GetInputStyle();
    virtual KFileIOResult FileInputByKey(const unsigned short* FileName, KKey key,
                                         KInputHandlerOptions* options);
    virtual KFileIOResult FileInputByKey(const wchar_t* FileName, KKey key,
                                         KInputHandlerOptions* options);
    virtual KFileIOResult FileInputByKey(const char* FileName, KKey key,
                                         KInputHandlerOptions* options);
    // Reading a file as a picture; this base reads none.
    virtual KFileIOResult FileInputToImageKey(const unsigned short* FileName, KKey* image_key,
                                              KKey segment_key = -1,
                                              KInputHandlerOptions* options = nullptr);
    virtual KFileIOResult FileInputToImageKey(const wchar_t* FileName, KKey* image_key,
                                              KKey segment_key = -1,
                                              KInputHandlerOptions* options = nullptr);
    virtual KFileIOResult FileInputToImageKey(const char* FileName, KKey* image_key,
                                              KKey segment_key = -1,
                                              KInputHandlerOptions* options = nullptr);
    virtual const char* GetInputTypesString() = 0;

    void SetStartingInput(const wchar_t* FileName = nullptr);
    void SetFinishedInput();
    void ReportInputProgress(const char* progress);
    void ReportInputProgress(const wchar_t* progress);
    void ReportInputPercentProgress(float fraction);

    // Every start, finish and progress report since construction or the last clear.
    const KIOEventLog& GetInputEvents() const { return m_inputEvents; }
    void ClearInputEvents() { m_inputEvents.clear(); }
    int GetInputFlags() const { return m_inputFlags; }

protected:
    // First data member; the kit leaves its meaning to the handler.
    int m_inputFlags = 0;

private:
    KIOEventLog m_inputEvents;
};
