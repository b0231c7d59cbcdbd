// The numbers of every call that crosses the plug-in boundary through the opcode entry and the
// host's callback, by name. Both directions share one integer argument, so these are plain
// enumerations that convert to std::int32_t wherever an opcode travels.
//
// Who handles what:
//   opcodes 0 to 24   EffectBase::handleOpcode (the core dispatcher)
//   opcodes 25 to 58  ExtendedEffect::handleOpcode, which passes every other number to the core
//   requests 0 to 4   sent by EffectBase; requests 6 to 42 sent by ExtendedEffect
//   (HostServices.cpp); requests 43 and 44, around a user's edit, sent by EffectBase
#pragma once

#include <cstdint>

namespace opcodes {

// Host -> effect, through the record's opcode entry. "into data" means the effect writes a
// zero-terminated text into the host's buffer at data.
enum HostOpcode : std::int32_t {
    open = 0,           // the host starts using the instance
    close = 1,          // last call: the entry destroys the effect after the close handling
    selectProgram = 2,  // make program number value current
    currentProgram = 3, // answer the current program number
    renameProgram = 4,  // rename the current program to the text at data
    programName = 5,    // name of the current program into data
    parameterUnit = 6,  // unit label of parameter index into data
    parameterText = 7,  // value text of parameter index into data
    parameterTitle = 8, // title of parameter index into data
    meter = 9,          // meter level scaled to 0..32767
    sampleRate = 10,    // the sample rate is opt
    blockSize = 11,     // the largest block is value frames
    audioSwitch = 12,   // audio on (value != 0) or off (value == 0)
    editorRect = 13,    // hand out the editor rectangle through the pointer at data
    editorOpen = 14,    // open the editor in the parent window data
    editorClose = 15,   // close the editor
    unused16 = 16,      // not handled; answers 0
    unused17 = 17,      // not handled; answers 0
    unused18 = 18,      // not handled; answers 0
    editorIdle = 19,    // the host's regular idle for an open editor
    unused20 = 20,      // not handled; answers 0
    unused21 = 21,      // not handled; answers 0
    identify = 22,      // answers a fixed magic number
    saveState = 23,     // hand out the state block through the pointer at data; answers its size
    loadState = 24,     // take a state block of value bytes at data
    receiveEvents = 25, // take the event list at data
    canAutomate = 26,   // may parameter index be automated
    parameterFromText = 27,   // set parameter index from the text at data
    programCategories = 28,   // number of program categories
    programNameAt = 29,       // name of program index in category value into data
    copyProgram = 30,         // copy the current program to program index
    inputConnection = 31,     // input index connected (value != 0) or disconnected
    outputConnection = 32,    // output index connected (value != 0) or disconnected
    inputPin = 33,            // properties of input index into the record at data
    outputPin = 34,           // properties of output index into the record at data
    category = 35,            // the effect's category
    currentPosition = 36,     // the effect's current position
    destinationBuffer = 37,   // address of the effect's own output buffer
    offlineNotify = 38,       // offline notification: value files at data, start when index != 0
    offlinePrepare = 39,      // prepare value offline tasks at data
    offlineRun = 40,          // run value offline tasks at data
    variableBlock = 41,       // process the variable-size block record at data
    speakerLayout = 42,       // speaker layouts: input at value, output at data
    blockSizeAndRate = 43,    // block size in value and sample rate in opt, together
    bypass = 44,              // bypass on (value != 0) or off
    effectName = 45,          // the effect's name into data
    errorText = 46,           // the last error's text into data
    vendorName = 47,          // the vendor's name into data
    productName = 48,         // the product's name into data
    vendorVersion = 49,       // the vendor's version number
    vendorRequest = 50,       // vendor-specific request with every argument passed on
    capability = 51,          // can the effect do what the text at data names
    tailLength = 52,          // length of the effect's tail in samples
    idle = 53,                // the host's idle, whether or not an editor is open
    icon = 54,                // the effect's icon
    moveView = 55,            // move the view to x = index, y = value
    parameterProperties = 56, // properties of parameter index into the record at data
    needsKeys = 57,           // answers 0 when the editor wants keyboard input, 1 otherwise
    interfaceVersion = 58,    // the interface version the effect speaks
    // Keys for the editor: character in index, the interface's key code in value. The opcode
    // entry gives them to an open edit control (answering 1); otherwise the core answers 0.
    editorKeyDown = 59,
    editorKeyUp = 60,
};

constexpr std::int32_t firstExtended = receiveEvents;
constexpr std::int32_t last = interfaceVersion;

// Opcodes whose data argument the effect reads or writes: with a null data they answer 0 before
// any handler runs, so no handler has to check the pointer again.
constexpr bool usesData(std::int32_t opcode) {
    switch (opcode) {
    case renameProgram:
    case programName:
    case parameterUnit:
    case parameterText:
    case parameterTitle:
    case editorRect:
    case saveState:
    case loadState:
    case receiveEvents:
    case parameterFromText:
    case programNameAt:
    case inputPin:
    case outputPin:
    case offlineNotify:
    case offlinePrepare:
    case offlineRun:
    case variableBlock:
    case speakerLayout:
    case effectName:
    case errorText:
    case vendorName:
    case productName:
    case capability:
    case parameterProperties:
        return true;
    default:
        return false;
    }
}

} // namespace opcodes

namespace requests {

// Effect -> host, through the host's callback with the effect's record first.
enum HostRequest : std::int32_t {
    automate = 0,               // parameter index was set to opt by the user
    hostVersion = 1,            // the host's version; 0 means the host cannot run the effect
    currentEffectId = 2,        // the id of the effect the host is loading
    idle = 3,                   // give the host a chance to run its own idle work
    pinConnected = 4,           // is pin index connected (0 = yes); value 0 inputs, 1 outputs
    unused5 = 5,                // never sent
    events = 6,                 // the effect wants events matching filter value
    timeInfo = 7,               // address of the host's time information for filter value
    unused8 = 8,                // never sent
    unused9 = 9,                // never sent
    tempoAt = 10,               // tempo at sample position value
    automatableCount = 11,      // how many parameters the host can automate
    parameterQuantization = 12, // the host's parameter resolution
    ioChanged = 13,             // inputs, outputs or latency changed
    idleCalls = 14,             // the effect wants opcode idle calls
    windowSize = 15,            // resize the editor's window to index x value
    sampleRate = 16,            // send the sample rate again
    blockSize = 17,             // send the block size again
    inputLatency = 18,          // the host's input latency
    outputLatency = 19,         // the host's output latency
    previousEffect = 20,        // record of the effect before this one
    nextEffect = 21,            // record of the effect after this one
    outputMode = 22,            // the host's output mode
    processLevel = 23,          // what kind of thread the host is calling from
    automationState = 24,       // whether the host reads or writes automation
    offlineStart = 25,          // start an offline pass over value files at data
    offlineRead = 26,           // read an offline task at data
    offlineWrite = 27,          // write an offline task at data
    offlinePass = 28,           // the current offline pass
    offlineMetaPass = 29,       // the current offline meta pass
    outputRate = 30,            // the output sample rate is now opt
    speakerLayout = 31,         // the host's speaker layouts: input at value, output at data
    hostVendor = 32,            // the host's vendor name into data
    hostProduct = 33,           // the host's product name into data
    hostVendorVersion = 34,     // the host's vendor version number
    hostSpecific = 35,          // host-specific request with every argument passed on
    unused36 = 36,              // never sent
    hostCapability = 37,        // can the host do what the text at data names
    hostLanguage = 38,          // the host's language
    openWindow = 39,            // open a host window described at data; answers its handle
    closeWindow = 40,           // close the host window at data
    directory = 41,             // the effect's directory
    displayRefresh = 42,        // the effect's display changed; the host should redraw it
    beginEdit = 43,             // the user takes hold of parameter index (hosts record touch)
    endEdit = 44,               // the user lets go of parameter index
};

} // namespace requests
