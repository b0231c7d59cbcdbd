/*
 * Hands each host call on to the EffectBase stored in the record's owner field. The opcode entry
 * deals with some calls itself first: it refuses an editor open when the host window cannot be
 * embedded, runs the embedding's event loop on idle, and lets the embedding take key events. It
 * then forwards what remains to handleOpcode and, after close, deletes the effect.
 */
#include "effect/RecordEntries.h"

#include "effect/EffectBase.h"
#include "effect/Opcodes.h"
#include "platform/entry/EditorEmbedding.h"
#include "platform/win32.h"

namespace entries {
namespace {

// The owner must be the EffectBase that made this record; the cast does no check, so any other
// owner breaks every entry.
EffectBase* effectOf(HostRecord* record) {
    return static_cast<EffectBase*>(record->owner);
}

} // namespace

HostValue BRISOLEN_CALL opcode(HostRecord* record, std::int32_t opcode, std::int32_t index,
                               HostValue value, void* data, float opt) {
    EffectBase* effect = effectOf(record);
    switch (opcode) {
    case opcodes::editorOpen: {
        // A host window that cannot be shown in leaves the editor closed.
        if (!embedding::parentUsable(data)) {
            return 0;
        }
        // The effect sees editorOpen only once the parent check has passed, and openFinished runs
        // after it whatever the effect answered.
        const HostValue opened = effect->handleOpcode(opcode, index, value, data, opt);
        embedding::openFinished();
        return opened;
    }
    case opcodes::editorIdle:
        embedding::runEvents();
        break;
    case opcodes::editorKeyDown:
    case opcodes::editorKeyUp:
        // A key the embedding took returns 1 and never reaches the effect; otherwise the break
        // sends it on, the same way idle reaches the effect after runEvents.
        if (embedding::deliverKey(opcode == opcodes::editorKeyDown, index,
                                  static_cast<int>(value))) {
            return 1;
        }
        break;
    default:
        break;
    }
    if (opcode != opcodes::close) {
        return effect->handleOpcode(opcode, index, value, data, opt);
    }
    // The close handling runs first; the effect and its record are gone once this returns.
    effect->handleOpcode(opcode, index, value, data, opt);
    // The answer to close is always 1, whatever the effect's handling returned, and neither the
    // effect nor the record may be touched afterwards.
    delete effect;
    return 1;
}

void BRISOLEN_CALL accumulate(HostRecord* record, float** inputs, float** outputs,
                              std::int32_t frames) {
    effectOf(record)->processAccumulate(inputs, outputs, frames);
}

void BRISOLEN_CALL overwrite(HostRecord* record, float** inputs, float** outputs,
                             std::int32_t frames) {
    effectOf(record)->processOverwrite(inputs, outputs, frames);
}

void BRISOLEN_CALL changeParameter(HostRecord* record, std::int32_t index, float value) {
    effectOf(record)->changeParameter(index, value);
}

float BRISOLEN_CALL parameterValue(HostRecord* record, std::int32_t index) {
    return effectOf(record)->parameterValue(index);
}

} // namespace entries
