// Adds the host's extended opcodes to EffectBase: a second dispatcher, the plug-in-side operations
// with their defaults, four more flag setters and the requests an effect can make of the host.
#pragma once

#include "effect/EffectBase.h"

class ExtendedEffect : public EffectBase {
public:
    ExtendedEffect(HostCallback callback, std::int32_t programs, std::int32_t parameters);
    ~ExtendedEffect() override;

    // [any host thread] the extended dispatcher of opcodes 25 to 58; every other number goes on to
    // EffectBase::handleOpcode. The tags below follow EffectBase.h.
    HostValue handleOpcode(std::int32_t opcode, std::int32_t index, HostValue value, void* data,
                           float opt) override;

    // Requests to the host, on the caller's thread.
    virtual void requestEvents(std::int32_t filter);
    virtual void* requestTimeInfo(std::int32_t filter);
    virtual std::int32_t requestTempoAt(std::int32_t position);

    // [any host thread] opcode receiveEvents.
    virtual std::int32_t receiveEvents(void* events);

    // Requests to the host, on the caller's thread.
    virtual std::int32_t requestAutomatableCount();
    virtual std::int32_t requestParameterQuantization();

    // [any host thread] opcodes canAutomate and parameterFromText.
    virtual bool parameterIsAutomatable(std::int32_t index);
    virtual bool parameterFromText(std::int32_t index, char* text);

    // Called by the effect itself; not reached through an opcode.
    virtual float channelParameterValue(std::int32_t channel, std::int32_t index);

    // [any host thread] opcodes programCategories, programNameAt and copyProgram.
    virtual std::int32_t programCategoryCount();
    virtual bool programNameAt(std::int32_t category, std::int32_t index, char* text);
    virtual bool copyCurrentProgramTo(std::int32_t destination);

    // Requests to the host, on the caller's thread.
    virtual bool announceIoChange();
    virtual bool requestIdleCalls();
    virtual bool requestWindowSize(std::int32_t width, std::int32_t height);
    virtual float refreshSampleRate();
    virtual std::int32_t refreshBlockSize();
    virtual std::int32_t requestInputLatency();
    virtual std::int32_t requestOutputLatency();
    virtual HostRecord* requestPreviousEffect(std::int32_t input);
    virtual HostRecord* requestNextEffect(std::int32_t output);

    // [any host thread] opcodes inputConnection to category.
    virtual void onInputConnection(std::int32_t index, bool connected);
    virtual void onOutputConnection(std::int32_t index, bool connected);
    virtual bool describeInputPin(std::int32_t index, void* properties);
    virtual bool describeOutputPin(std::int32_t index, void* properties);
    virtual std::int32_t effectCategory();

    // Requests to the host, on the caller's thread.
    virtual std::int32_t requestOutputMode();
    virtual std::int32_t requestProcessLevel();
    virtual std::int32_t requestAutomationState();

    // Set-up of the record, called by the effect's constructor.
    virtual void declareAsync(bool on);
    virtual void declareOwnBuffer(bool on);

    // [any host thread] opcodes currentPosition and destinationBuffer.
    virtual std::int32_t currentPosition();
    virtual float* destinationBuffer();

    // Requests to the host, on the caller's thread.
    virtual bool requestOfflineRead(void* task, std::int32_t option, bool readSource);
    virtual bool requestOfflineWrite(void* task, std::int32_t option);
    virtual bool requestOfflineStart(void* files, std::int32_t fileCount,
                                     std::int32_t newFileCount);
    virtual std::int32_t requestOfflinePass();
    virtual std::int32_t requestOfflineMetaPass();

    // [any host thread] opcodes offlineNotify, offlinePrepare and offlineRun.
    virtual bool offlineNotification(void* files, std::int32_t count, bool start);
    virtual bool prepareOffline(void* tasks, std::int32_t count);
    virtual bool runOffline(void* tasks, std::int32_t count);

    // Called by the effect itself; not reached through an opcode.
    virtual std::int32_t offlinePassCount();
    virtual std::int32_t offlineMetaPassCount();

    // Requests to the host, on the caller's thread.
    virtual void announceOutputRate(float rate);
    virtual bool requestSpeakerLayout(void* input, void* output);
    virtual bool requestHostVendor(char* text);
    virtual bool requestHostProduct(char* text);
    virtual std::int32_t requestHostVendorVersion();
    virtual HostValue requestHostSpecific(std::int32_t index, HostValue value, void* data,
                                          float opt);
    virtual std::int32_t askHostCapability(char* text);

    // Set-up of the record, called by the effect's constructor.
    virtual void declareInstrument(bool on);
    virtual void declareQuietTail(bool on);

    // Requests to the host, on the caller's thread.
    virtual std::int32_t requestHostLanguage();
    virtual void* requestWindow(void* window);
    virtual bool releaseWindow(void* window);
    virtual void* requestDirectory();
    virtual bool requestDisplayRefresh();

    // [audio thread] opcode variableBlock.
    virtual bool processVariableBlock(void* io);

    // [any host thread] opcodes speakerLayout to interfaceVersion.
    virtual bool acceptSpeakerLayout(void* input, void* output);
    virtual void changeBlockSizeAndRate(std::int32_t blockSize, float rate);
    virtual bool changeBypass(bool on);
    virtual bool copyEffectName(char* text);
    virtual bool copyErrorText(char* text);
    virtual bool copyVendorName(char* text);
    virtual bool copyProductName(char* text);
    virtual std::int32_t vendorVersionNumber();
    virtual HostValue handleVendorRequest(std::int32_t index, HostValue value, void* data,
                                          float opt);
    virtual std::int32_t answerCapability(char* text);
    virtual void* iconHandle();
    virtual bool moveView(std::int32_t x, std::int32_t y);
    virtual std::int32_t tailLength();
    virtual std::int32_t onIdle();
    virtual bool describeParameter(std::int32_t index, void* properties);
    virtual bool needsKeys();
    virtual std::int32_t interfaceVersion();

private:
    HostValue dispatchExtended(std::int32_t opcode, std::int32_t index, HostValue value, void* data,
                               float opt);
};
