// A plug-in that ends the process in its first processing call, after the host has started its
// output. BRISOLEN_FAKE_CRASH chooses how: abort (the default), segv (a write to memory it may
// not touch) or exit (a call of exit(0), as some libraries do on errors they cannot handle).
#include "FakePlugin.h"
#include "effect/Opcodes.h"

#include <sys/mman.h>

namespace {

void crash(HostRecord*, float**, float**, std::int32_t) {
    const char* how = std::getenv("BRISOLEN_FAKE_CRASH");
    if (how != nullptr && std::strcmp(how, "segv") == 0) {
        // A page without access rights rather than a null pointer, whose store the undefined
        // behaviour sanitizer would report and end the process itself.
        void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        *static_cast<volatile int*>(page) = 1;
    } else if (how != nullptr && std::strcmp(how, "exit") == 0) {
        std::exit(0);
    }
    std::abort();
}

} // namespace

FAKE_PLUGIN_MAIN {
    (void)callback;
    HostRecord* record = fake::newRecord(2, 2);
    record->opcodeEntry = fake::deleteOnClose;
    record->overwriteEntry = crash;
    record->capabilityFlags = flagOverwrite;
    return record;
}
