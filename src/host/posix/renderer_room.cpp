// The renderer's address space: its measured need, the process's limit and use, and the
// trial reservation that says whether the need fits.
#include "host/posix/renderer_room.h"

#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>

const char* const kRendererThreadsVariable = "LP_NUM_THREADS";

namespace {

constexpr uint64_t kGuardBytes = 4096;
constexpr int32_t kMostThreads = 4096;

// A limit in bytes, 0 for none.
uint64_t SoftLimit(int resource)
{
    rlimit limit{};
    if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 0;
    return static_cast<uint64_t>(limit.rlim_cur);
}

// Sums and products stop at UINT64_MAX instead of wrapping, so a need too large to count can never
// come out as a small one that seems to fit.
uint64_t Sum(uint64_t a, uint64_t b) { return a > UINT64_MAX - b ? UINT64_MAX : a + b; }

uint64_t Product(uint64_t a, uint64_t b)
{
    // The test for zero comes first because it guards the division.
    return a != 0 && b > UINT64_MAX / a ? UINT64_MAX : a * b;
}

}  // namespace

uint64_t ThreadBytes(uint64_t threadStack) { return Sum(threadStack, kGuardBytes); }

uint64_t RendererBytes(const RendererShape* shape)
{
    // A negative pixel count becomes 0 before the cast, which would otherwise turn it into a huge
    // unsigned number.
    const uint64_t pixels = shape->pixels > 0 ? static_cast<uint64_t>(shape->pixels) : 0;
    uint64_t bytes = Product(pixels, shape->bytesPerPixel);
    if (shape->stage == RendererFurtherContext) {
        bytes = Sum(bytes, kRendererFurtherContextBytes);
    } else {
        bytes = Sum(bytes, kRendererContextBytes);
    }
    if (shape->stage == RendererBeforeDriver) {
        // The first context is already in the sum, so only those beyond it are added here; their
        // frames are not, since pixels covers all contexts together.
        const uint64_t further =
            shape->contexts > 1 ? static_cast<uint64_t>(shape->contexts) - 1 : 0;
        bytes =
            Sum(bytes, Sum(kRendererDriverBytes, Product(further, kRendererFurtherContextBytes)));
    }
    const uint64_t drawing = shape->threads > 0 ? static_cast<uint64_t>(shape->threads) : 0;
    // The main thread, two for each drawing thread, then the fixed ones: 4 drawing threads give 1
    // + 8 + 1 + 3 = 13. With 2 running, 11 stacks are still to come.
    const uint64_t all = 1 + 2 * drawing + kRendererOtherThreads + kPowerWatchThreads;
    const uint64_t running =
        shape->threadsRunning > 1 ? static_cast<uint64_t>(shape->threadsRunning) : 1;
    // Unsigned, so more threads running than counted must give 0 rather than wrap.
    const uint64_t toStart = all > running ? all - running : 0;
    return Sum(bytes, Product(toStart, ThreadBytes(shape->threadStack)));
}

uint64_t AddressSpaceLimit() { return SoftLimit(RLIMIT_AS); }

uint64_t AddressSpaceInUse()
{
    FILE* statm = std::fopen("/proc/self/statm", "re");
    if (statm == nullptr) return 0;
    uint64_t pages = 0;
    // The first field of statm is the total size in pages, hence the multiplication by the page
    // size.
    int read = std::fscanf(statm, "%" SCNu64, &pages);
    std::fclose(statm);
    const long pageSize = sysconf(_SC_PAGESIZE);
    return read == 1 && pageSize > 0 ? Product(pages, static_cast<uint64_t>(pageSize)) : 0;
}

uint64_t ThreadStackBytes()
{
    const uint64_t stack = SoftLimit(RLIMIT_STACK);
    return stack != 0 ? stack : uint64_t{2} << 20;
}

int32_t ThreadsRunning()
{
    FILE* status = std::fopen("/proc/self/status", "re");
    if (status == nullptr) return 1;
    char line[128];
    int threads = 1;
    while (std::fgets(line, sizeof line, status) != nullptr) {
        // A line without the label leaves threads at 1, which is also the answer when no line
        // matches.
        if (std::sscanf(line, "Threads: %d", &threads) == 1) break;
    }
    std::fclose(status);
    return threads > 1 ? threads : 1;
}

int32_t RendererThreadCount()
{
    const char* setting = std::getenv(kRendererThreadsVariable);
    long count = 0;
    if (setting != nullptr) {
        count = std::strtol(setting, nullptr, 10);
        // Text that is not a number reads as 0 and ends up here too.
        if (count < 1) count = 1;  // none: the context's own thread draws, and one is counted
    } else {
        count = sysconf(_SC_NPROCESSORS_ONLN);
        if (count < 1) count = 1;
    }
    return count > kMostThreads ? kMostThreads : static_cast<int32_t>(count);
}

bool AddressSpaceLeaves(uint64_t bytes)
{
    if (AddressSpaceLimit() == 0 || bytes == 0) return true;
    // Where size_t is 32 bits the cast below would cut the size short and try a smaller
    // reservation.
    if (bytes > SIZE_MAX) return false;
    // RLIMIT_AS counts the mapping even though its pages cannot be touched. The answer holds only
    // for this moment, as nothing stays reserved.
    void* trial = mmap(nullptr, static_cast<size_t>(bytes), PROT_NONE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (trial == MAP_FAILED) return false;
    munmap(trial, static_cast<size_t>(bytes));
    return true;
}

RendererRoom RendererRoomFor(RendererStage stage, int32_t contexts, int64_t pixels,
                             uint32_t bytesPerPixel)
{
    RendererShape shape{stage,
                        contexts,
                        pixels,
                        bytesPerPixel,
                        RendererThreadCount(),
                        ThreadsRunning(),
                        ThreadStackBytes()};
    const uint64_t bytes = RendererBytes(&shape);
    RendererRoom room{};
    room.limit = AddressSpaceLimit();
    // Only for the message: the trial decides whether it fits, so an unreadable use, counted as 0,
    // lowers this figure but not the verdict.
    room.needed = Sum(AddressSpaceInUse(), bytes);
    room.fits = AddressSpaceLeaves(bytes);
    return room;
}

void DescribeRendererShortfall(const RendererRoom* room, char* text, size_t size)
{
    // In KiB as `ulimit -v` takes them, the need rounded up to a thousand.
    const uint64_t limit = room->limit / 1024;
    // 345234 KiB becomes 346233 / 1000 = 346, shown as 346000; an exact 346000 stays as it is.
    const uint64_t needed = Sum(room->needed / 1024, 999) / 1000 * 1000;
    std::snprintf(text, size,
                  "the address-space limit (ulimit -v %" PRIu64 ") is below the %" PRIu64
                  " KiB the renderer needs",
                  limit, needed);
}
