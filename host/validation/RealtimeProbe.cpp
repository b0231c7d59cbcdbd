// Replacements of the C allocation functions, the C++ allocation operators, the pthread mutex and
// read-write lock functions and the C library's sleeping and file functions, defined in the host
// executable. Because the executable
// defines them, the dynamic linker binds every loaded plug-in's calls to these definitions
// instead of the C library's; each one counts the call when the calling thread is marked by a
// realtimeprobe::Watch, then forwards to the C library (glibc's __libc_* allocation functions,
// and the next definition found by dlsym for the others).
//
// Sanitizer runtimes replace the same functions themselves, so in sanitizer builds none of this
// is compiled and available() says why.
#include "host/validation/RealtimeProbe.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) ||                         \
    __has_feature(memory_sanitizer)
// Clang reports its sanitizers through __has_feature, so this covers clang builds with an address,
// thread or memory sanitizer.
#define BRISOLEN_SANITIZER_RUNTIME 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// GCC reports address and thread sanitizers through these predefined macros instead. Defining the
// macro a second time with the same value is allowed, so a build both checks catch is fine.
#define BRISOLEN_SANITIZER_RUNTIME 1
#endif

#include <atomic>

#ifndef BRISOLEN_SANITIZER_RUNTIME

#include <cerrno>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dlfcn.h>
#include <fcntl.h>
#include <new>
#include <pthread.h>
#include <unistd.h>

extern "C" {
// These are glibc's own allocator entry points, declared by hand and called directly. Forwarding
// through them, rather than through a dlsym lookup that could itself call back into these
// allocation functions, keeps the counting wrappers from recursing.
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* pointer, std::size_t size);
void __libc_free(void* pointer);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void* __libc_valloc(std::size_t size);
void* __libc_pvalloc(std::size_t size);
}

namespace {

// Initial-exec: reading it must never allocate, since it is read inside malloc.
[[gnu::tls_model("initial-exec")]] thread_local bool watching = false;
// These counters are process-wide and shared by every watched thread. Increments are relaxed
// because only the totals matter, not their order relative to other memory.
std::atomic<std::uint64_t> allocationCount{0};
std::atomic<std::uint64_t> lockCount{0};
std::atomic<std::uint64_t> tryLockCount{0};
std::atomic<std::uint64_t> blockingCount{0};
// The distinct blocking functions seen, as the string literals naming them.
constexpr int maxBlockingNames = 16;
// The slots have static storage, so they start as null. They fill from the front, and the first
// null slot ends the used part.
std::atomic<const char*> blockingNames[maxBlockingNames];

// Reads only the calling thread's flag, so calls made on unwatched threads cost one branch and are
// never counted.
void noteAllocation() {
    if (watching) {
        allocationCount.fetch_add(1, std::memory_order_relaxed);
    }
}

void noteLock() {
    if (watching) {
        lockCount.fetch_add(1, std::memory_order_relaxed);
    }
}

void noteTryLock() {
    if (watching) {
        tryLockCount.fetch_add(1, std::memory_order_relaxed);
    }
}

// Counts every call, but records each distinct name only once. For example, three writes then one
// fsync leave the count at 4 and the slots holding write and fsync.
void noteBlocking(const char* name) {
    if (!watching) {
        return;
    }
    blockingCount.fetch_add(1, std::memory_order_relaxed);
    // When all 16 slots hold other names, a new name is dropped, but the count above has already
    // been raised.
    for (auto& slot : blockingNames) {
        const char* expected = nullptr;
        // Either this thread claims an empty slot, or the slot already holds this name, compared
        // by address, and the loop stops. On failure, expected receives the slot's current name,
        // so the second test sees what another thread stored.
        if (slot.compare_exchange_strong(expected, name) || expected == name) {
            return;
        }
    }
}

bool validAlignment(std::size_t alignment) {
    // Requires a power of two that is at least pointer-sized. On a 64-bit build, 8 passes because
    // 8 & 7 is 0, while 24 fails because 24 & 23 is 16, and 4 fails as too small.
    return alignment >= sizeof(void*) && (alignment & (alignment - 1)) == 0;
}

// The C library's definition of a lock function, looked up once. No function-local static: its
// guard could itself take a lock.
template <typename Function>
Function nextDefinition(std::atomic<Function>& cache, const char* name) {
    // The first call for each function pays for the lookup; later calls take the cached pointer.
    Function function = cache.load(std::memory_order_acquire);
    if (function == nullptr) {
        // RTLD_NEXT skips this executable and finds the next definition in lookup order, which is
        // the C library's, so the call does not return here.
        function = reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
        cache.store(function, std::memory_order_release);
    }
    return function;
}

using MutexFunction = int (*)(pthread_mutex_t*);
using MutexTimedFunction = int (*)(pthread_mutex_t*, const timespec*);
using RwlockFunction = int (*)(pthread_rwlock_t*);
using RwlockTimedFunction = int (*)(pthread_rwlock_t*, const timespec*);

// Each cache starts null and is filled on the first call through nextDefinition.
std::atomic<MutexFunction> realMutexLock{nullptr};
std::atomic<MutexFunction> realMutexTrylock{nullptr};
std::atomic<MutexTimedFunction> realMutexTimedlock{nullptr};
std::atomic<RwlockFunction> realRdlock{nullptr};
std::atomic<RwlockFunction> realWrlock{nullptr};
std::atomic<RwlockFunction> realTryrdlock{nullptr};
std::atomic<RwlockFunction> realTrywrlock{nullptr};
std::atomic<RwlockTimedFunction> realTimedrdlock{nullptr};
std::atomic<RwlockTimedFunction> realTimedwrlock{nullptr};

using NanosleepFunction = int (*)(const timespec*, timespec*);
using ClockNanosleepFunction = int (*)(clockid_t, int, const timespec*, timespec*);
using UsleepFunction = int (*)(useconds_t);
using SleepFunction = unsigned (*)(unsigned);
using OpenFunction = int (*)(const char*, int, ...);
using OpenatFunction = int (*)(int, const char*, int, ...);
using CreatFunction = int (*)(const char*, mode_t);
using WriteFunction = ssize_t (*)(int, const void*, std::size_t);
using PwriteFunction = ssize_t (*)(int, const void*, std::size_t, off_t);
using SyncFunction = int (*)(int);
using FopenFunction = FILE* (*)(const char*, const char*);
using FwriteFunction = std::size_t (*)(const void*, std::size_t, std::size_t, FILE*);
using FileFunction = int (*)(FILE*);

// The same lazily filled caches for the sleeping and file functions.
std::atomic<NanosleepFunction> realNanosleep{nullptr};
std::atomic<ClockNanosleepFunction> realClockNanosleep{nullptr};
std::atomic<UsleepFunction> realUsleep{nullptr};
std::atomic<SleepFunction> realSleep{nullptr};
std::atomic<OpenFunction> realOpen{nullptr};
std::atomic<OpenFunction> realOpen64{nullptr};
std::atomic<OpenatFunction> realOpenat{nullptr};
std::atomic<OpenatFunction> realOpenat64{nullptr};
std::atomic<CreatFunction> realCreat{nullptr};
std::atomic<WriteFunction> realWrite{nullptr};
std::atomic<PwriteFunction> realPwrite{nullptr};
std::atomic<SyncFunction> realFsync{nullptr};
std::atomic<SyncFunction> realFdatasync{nullptr};
std::atomic<FopenFunction> realFopen{nullptr};
std::atomic<FopenFunction> realFopen64{nullptr};
std::atomic<FwriteFunction> realFwrite{nullptr};
std::atomic<FileFunction> realFflush{nullptr};
std::atomic<FileFunction> realFclose{nullptr};

// The mode argument of open and openat exists only when the flags create a file.
bool takesMode(int flags) {
    // O_TMPFILE's value includes the O_DIRECTORY bit, so the whole mask must match. Otherwise a
    // plain O_DIRECTORY open would be read as carrying a mode argument that was never passed.
    return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
}

} // namespace

// Exported although the build hides symbols by default: the plug-ins must bind to these.
#define EXPORTED __attribute__((visibility("default")))

extern "C" {

EXPORTED void* malloc(std::size_t size) {
    noteAllocation();
    return __libc_malloc(size);
}

EXPORTED void* calloc(std::size_t count, std::size_t size) {
    noteAllocation();
    return __libc_calloc(count, size);
}

EXPORTED void* realloc(void* pointer, std::size_t size) {
    noteAllocation();
    return __libc_realloc(pointer, size);
}

// Freeing null does nothing, so it is not counted. A watched malloc followed by its free counts as
// 2.
EXPORTED void free(void* pointer) {
    if (pointer != nullptr) {
        noteAllocation();
    }
    __libc_free(pointer);
}

EXPORTED void* memalign(std::size_t alignment, std::size_t size) {
    noteAllocation();
    return __libc_memalign(alignment, size);
}

// Forwarded to memalign, which accepts the same alignment and size arguments.
EXPORTED void* aligned_alloc(std::size_t alignment, std::size_t size) {
    noteAllocation();
    return __libc_memalign(alignment, size);
}

// The call is counted before the alignment check, so a rejected request still counts. On either
// error, *result is left untouched.
EXPORTED int posix_memalign(void** result, std::size_t alignment, std::size_t size) {
    noteAllocation();
    if (!validAlignment(alignment)) {
        return EINVAL;
    }
    // The alignment check above is done here because memalign does not reject invalid alignments
    // the way posix_memalign must.
    void* pointer = __libc_memalign(alignment, size);
    if (pointer == nullptr) {
        return ENOMEM;
    }
    *result = pointer;
    return 0;
}

EXPORTED void* valloc(std::size_t size) {
    noteAllocation();
    return __libc_valloc(size);
}

EXPORTED void* pvalloc(std::size_t size) {
    noteAllocation();
    return __libc_pvalloc(size);
}

// Blocking lock calls, including the timed ones, count as locks; the try variants count
// separately.
EXPORTED int pthread_mutex_lock(pthread_mutex_t* mutex) {
    noteLock();
    return nextDefinition(realMutexLock, "pthread_mutex_lock")(mutex);
}

// Returns at once if the mutex is held, so it is counted apart from the locks that can wait.
EXPORTED int pthread_mutex_trylock(pthread_mutex_t* mutex) {
    noteTryLock();
    return nextDefinition(realMutexTrylock, "pthread_mutex_trylock")(mutex);
}

EXPORTED int pthread_mutex_timedlock(pthread_mutex_t* mutex, const timespec* timeout) {
    noteLock();
    return nextDefinition(realMutexTimedlock, "pthread_mutex_timedlock")(mutex, timeout);
}

EXPORTED int pthread_rwlock_rdlock(pthread_rwlock_t* lock) {
    noteLock();
    return nextDefinition(realRdlock, "pthread_rwlock_rdlock")(lock);
}

EXPORTED int pthread_rwlock_wrlock(pthread_rwlock_t* lock) {
    noteLock();
    return nextDefinition(realWrlock, "pthread_rwlock_wrlock")(lock);
}

EXPORTED int pthread_rwlock_tryrdlock(pthread_rwlock_t* lock) {
    noteTryLock();
    return nextDefinition(realTryrdlock, "pthread_rwlock_tryrdlock")(lock);
}

EXPORTED int pthread_rwlock_trywrlock(pthread_rwlock_t* lock) {
    noteTryLock();
    return nextDefinition(realTrywrlock, "pthread_rwlock_trywrlock")(lock);
}

EXPORTED int pthread_rwlock_timedrdlock(pthread_rwlock_t* lock, const timespec* timeout) {
    noteLock();
    return nextDefinition(realTimedrdlock, "pthread_rwlock_timedrdlock")(lock, timeout);
}

EXPORTED int pthread_rwlock_timedwrlock(pthread_rwlock_t* lock, const timespec* timeout) {
    noteLock();
    return nextDefinition(realTimedwrlock, "pthread_rwlock_timedwrlock")(lock, timeout);
}

// Sleeping and file calls are all counted as blocking calls, each under its own name.
EXPORTED int nanosleep(const timespec* duration, timespec* remaining) {
    noteBlocking("nanosleep");
    return nextDefinition(realNanosleep, "nanosleep")(duration, remaining);
}

EXPORTED int clock_nanosleep(clockid_t clock, int flags, const timespec* duration,
                             timespec* remaining) {
    noteBlocking("clock_nanosleep");
    return nextDefinition(realClockNanosleep, "clock_nanosleep")(clock, flags, duration, remaining);
}

EXPORTED int usleep(useconds_t microseconds) {
    noteBlocking("usleep");
    return nextDefinition(realUsleep, "usleep")(microseconds);
}

EXPORTED unsigned sleep(unsigned seconds) {
    noteBlocking("sleep");
    return nextDefinition(realSleep, "sleep")(seconds);
}

// The mode argument is read only when the flags say one was passed. Otherwise 0 is forwarded,
// which the C library ignores without O_CREAT or O_TMPFILE.
EXPORTED int open(const char* path, int flags, ...) {
    noteBlocking("open");
    mode_t mode = 0;
    if (takesMode(flags)) {
        va_list arguments;
        va_start(arguments, flags);
        mode = va_arg(arguments, mode_t);
        va_end(arguments);
    }
    // The forwarded call always passes three arguments, so the lookup uses a fixed type whatever
    // the caller passed.
    return nextDefinition(realOpen, "open")(path, flags, mode);
}

// With 64-bit file offsets the plain names above already are the 64-bit functions.
#if !defined(_FILE_OFFSET_BITS) || _FILE_OFFSET_BITS != 64
EXPORTED int open64(const char* path, int flags, ...) {
    // Records the call under the name open, like the plain function.
    noteBlocking("open");
    mode_t mode = 0;
    if (takesMode(flags)) {
        va_list arguments;
        va_start(arguments, flags);
        mode = va_arg(arguments, mode_t);
        va_end(arguments);
    }
    return nextDefinition(realOpen64, "open64")(path, flags, mode);
}
#endif

EXPORTED int openat(int directory, const char* path, int flags, ...) {
    noteBlocking("openat");
    mode_t mode = 0;
    if (takesMode(flags)) {
        va_list arguments;
        va_start(arguments, flags);
        mode = va_arg(arguments, mode_t);
        va_end(arguments);
    }
    return nextDefinition(realOpenat, "openat")(directory, path, flags, mode);
}

#if !defined(_FILE_OFFSET_BITS) || _FILE_OFFSET_BITS != 64
// Records the call under the name openat, like openat above.
EXPORTED int openat64(int directory, const char* path, int flags, ...) {
    noteBlocking("openat");
    mode_t mode = 0;
    if (takesMode(flags)) {
        va_list arguments;
        va_start(arguments, flags);
        mode = va_arg(arguments, mode_t);
        va_end(arguments);
    }
    return nextDefinition(realOpenat64, "openat64")(directory, path, flags, mode);
}
#endif

EXPORTED int creat(const char* path, mode_t mode) {
    noteBlocking("creat");
    return nextDefinition(realCreat, "creat")(path, mode);
}

// Every watched write counts, whatever the descriptor, including terminal and pipe output.
EXPORTED ssize_t write(int descriptor, const void* data, std::size_t size) {
    noteBlocking("write");
    return nextDefinition(realWrite, "write")(descriptor, data, size);
}

EXPORTED ssize_t pwrite(int descriptor, const void* data, std::size_t size, off_t offset) {
    noteBlocking("pwrite");
    return nextDefinition(realPwrite, "pwrite")(descriptor, data, size, offset);
}

EXPORTED int fsync(int descriptor) {
    noteBlocking("fsync");
    return nextDefinition(realFsync, "fsync")(descriptor);
}

EXPORTED int fdatasync(int descriptor) {
    noteBlocking("fdatasync");
    return nextDefinition(realFdatasync, "fdatasync")(descriptor);
}

EXPORTED FILE* fopen(const char* path, const char* mode) {
    noteBlocking("fopen");
    return nextDefinition(realFopen, "fopen")(path, mode);
}

#if !defined(_FILE_OFFSET_BITS) || _FILE_OFFSET_BITS != 64
EXPORTED FILE* fopen64(const char* path, const char* mode) {
    noteBlocking("fopen");
    return nextDefinition(realFopen64, "fopen64")(path, mode);
}
#endif

// Buffered stream calls count on their own, even when they end up writing nothing to the
// descriptor.
EXPORTED std::size_t fwrite(const void* data, std::size_t size, std::size_t count, FILE* file) {
    noteBlocking("fwrite");
    return nextDefinition(realFwrite, "fwrite")(data, size, count, file);
}

EXPORTED int fflush(FILE* file) {
    noteBlocking("fflush");
    return nextDefinition(realFflush, "fflush")(file);
}

EXPORTED int fclose(FILE* file) {
    noteBlocking("fclose");
    return nextDefinition(realFclose, "fclose")(file);
}

} // extern "C"

// The C++ allocation operators, so that plug-ins with their own copy of the C++ runtime are
// counted too; they allocate through the counting malloc above.
namespace {

// Goes through the counting malloc above, so each throwing new counts once.
void* allocateOrThrow(std::size_t size) {
    // A zero-byte request is raised to 1 byte, so each new still returns a distinct non-null
    // pointer.
    void* pointer = std::malloc(size == 0 ? 1 : size);
    if (pointer == nullptr) {
        throw std::bad_alloc();
    }
    return pointer;
}

// Uses the counting posix_memalign, so an aligned new also counts once.
void* allocateAlignedOrThrow(std::size_t size, std::align_val_t alignment) {
    void* pointer = nullptr;
    const auto bytes = static_cast<std::size_t>(alignment);
    // Alignments smaller than a pointer are raised to pointer size, because posix_memalign rejects
    // them; a request for 4 on a 64-bit build becomes 8. A non-power-of-two alignment still fails
    // here and becomes bad_alloc.
    if (posix_memalign(&pointer, bytes < sizeof(void*) ? sizeof(void*) : bytes,
                       size == 0 ? 1 : size) != 0) {
        throw std::bad_alloc();
    }
    return pointer;
}

} // namespace

EXPORTED void* operator new(std::size_t size) {
    return allocateOrThrow(size);
}
EXPORTED void* operator new[](std::size_t size) {
    return allocateOrThrow(size);
}
// The nothrow forms return malloc's result directly, so a failed allocation gives null instead of
// throwing.
EXPORTED void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return std::malloc(size == 0 ? 1 : size);
}
EXPORTED void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return std::malloc(size == 0 ? 1 : size);
}
EXPORTED void* operator new(std::size_t size, std::align_val_t alignment) {
    return allocateAlignedOrThrow(size, alignment);
}
EXPORTED void* operator new[](std::size_t size, std::align_val_t alignment) {
    return allocateAlignedOrThrow(size, alignment);
}
// Every delete form ends in the counting free, so a non-null delete counts once.
EXPORTED void operator delete(void* pointer) noexcept {
    std::free(pointer);
}
EXPORTED void operator delete[](void* pointer) noexcept {
    std::free(pointer);
}
// The size and alignment arguments are ignored, because free needs neither to release memory that
// malloc or posix_memalign returned.
EXPORTED void operator delete(void* pointer, std::size_t) noexcept {
    std::free(pointer);
}
EXPORTED void operator delete[](void* pointer, std::size_t) noexcept {
    std::free(pointer);
}
EXPORTED void operator delete(void* pointer, std::align_val_t) noexcept {
    std::free(pointer);
}
EXPORTED void operator delete[](void* pointer, std::align_val_t) noexcept {
    std::free(pointer);
}
EXPORTED void operator delete(void* pointer, std::size_t, std::align_val_t) noexcept {
    std::free(pointer);
}
EXPORTED void operator delete[](void* pointer, std::size_t, std::align_val_t) noexcept {
    std::free(pointer);
}

namespace realtimeprobe {

// Replacement is built in whenever no sanitizer is present, so the probe always reports itself
// available.
bool available() {
    return true;
}

const char* unavailableReason() {
    return "";
}

// Each counter is loaded separately, so the result is consistent only once the watched threads
// have stopped. Call it outside any Watch, because building the name strings allocates, and those
// allocations would be counted.
Counts counts() {
    Counts counts{
        allocationCount.load(), lockCount.load(), tryLockCount.load(), blockingCount.load(), {}};
    for (const auto& slot : blockingNames) {
        // Null marks an unused slot; the slots before it hold the names in the order they were
        // first seen.
        if (const char* name = slot.load()) {
            counts.blockingNames.emplace_back(name);
        }
    }
    return counts;
}

// Clears each counter and slot one by one, not as a single step, so it belongs between watched
// runs.
void reset() {
    allocationCount = 0;
    lockCount = 0;
    tryLockCount = 0;
    blockingCount = 0;
    for (auto& slot : blockingNames) {
        slot = nullptr;
    }
}

// The flag is per thread, so only calls made by the constructing thread are counted while this
// object lives.
Watch::Watch() {
    watching = true;
}

// Watches do not nest: an inner Watch's destructor clears the flag for an outer one too.
Watch::~Watch() {
    watching = false;
}

} // namespace realtimeprobe

#else // BRISOLEN_SANITIZER_RUNTIME

namespace realtimeprobe {

// With a sanitizer runtime the replacements above are not compiled, so callers must check this
// before relying on the counts.
bool available() {
    return false;
}

const char* unavailableReason() {
    return "this host is built with a sanitizer, whose runtime owns the allocation and lock "
           "functions";
}

// All counts are zero and the names list is empty, because nothing is counted in this build.
Counts counts() {
    return {};
}

void reset() {}

// Constructing a Watch here has no effect, so code that uses one still compiles in sanitizer
// builds.
Watch::Watch() = default;
Watch::~Watch() = default;

} // namespace realtimeprobe

#endif
