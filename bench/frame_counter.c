/* Preloaded into an OpenGL program under X (LD_PRELOAD) to measure its cost per frame:
 * counts buffer swaps (glXSwapBuffers or eglSwapBuffers); after FRAME_COUNTER_WARMUP frames it
 * starts the clocks, and after FRAME_COUNTER_FRAMES more it writes "frames N cpu_ms C wall_ms W"
 * (CPU of the whole process, all threads) to the file FRAME_COUNTER_OUT and ends the process. With
 * FRAME_COUNTER_LIT_OUT set it measures the start-up instead: before each swap it reads the frame
 * back until one has a lit pixel, then writes "lit_ms L frame N cpu_ms C" (L: from the process's
 * start, to 10 ms, to that frame read back, before its swap) to that file and ends. With
 * FRAME_COUNTER_SWAP=1 each frame is finished (glFinish) before its swap, and the line adds
 * "swap_cpu_ms S swap_wall_ms T": the swaps' own cost over the measured frames, the hand-over
 * to the display server alone. With FRAME_COUNTER_SECONDS set the measured stretch is that many
 * seconds of wall time (ended at the first swap after it) instead of a count of frames. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

typedef void (*GlxSwapFn)(void* display, unsigned long drawable);
typedef unsigned (*EglSwapFn)(void* display, void* surface);

static long gFrames;
static double gStartCpu, gStartWall;
static double gSwapCpu, gSwapWall;

static double CpuMs(void)
{
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return (double)(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           (double)(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

static double WallMs(void)
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (double)now.tv_sec * 1e3 + (double)now.tv_nsec / 1e6;
}

static long EnvLong(const char* name, long fallback)
{
    const char* text = getenv(name);
    return text != NULL && *text != '\0' ? strtol(text, NULL, 10) : fallback;
}

/* Milliseconds since the process started: its start in clock ticks since boot
 * (/proc/self/stat, field 22) against the boot-time clock. */
static double MsSinceStart(void)
{
    char text[1024];
    FILE* stat = fopen("/proc/self/stat", "r");
    if (stat == NULL) return -1;
    const size_t n = fread(text, 1, sizeof text - 1, stat);
    fclose(stat);
    text[n] = '\0';
    const char* at = strrchr(text, ')'); /* the command name may hold spaces */
    for (int field = 2; at != NULL && field < 22; ++field) at = strchr(at + 1, ' ');
    if (at == NULL) return -1;
    const double startMs = (double)strtoull(at + 1, NULL, 10) * 1e3 / (double)sysconf(_SC_CLK_TCK);
    struct timespec now;
    clock_gettime(CLOCK_BOOTTIME, &now);
    return (double)now.tv_sec * 1e3 + (double)now.tv_nsec / 1e6 - startMs;
}

typedef void (*ReadPixelsFn)(int x, int y, int width, int height, unsigned format, unsigned type,
                             void* pixels);
typedef void (*GetIntegervFn)(unsigned name, int* values);

/* Whether the frame about to be shown has a pixel above black (the back buffer). */
static int FrameIsLit(void)
{
    static ReadPixelsFn readPixels;
    static GetIntegervFn getIntegerv;
    static uint8_t* pixels;
    if (readPixels == NULL) readPixels = (ReadPixelsFn)dlsym(RTLD_DEFAULT, "glReadPixels");
    if (getIntegerv == NULL) getIntegerv = (GetIntegervFn)dlsym(RTLD_DEFAULT, "glGetIntegerv");
    if (readPixels == NULL || getIntegerv == NULL) return 1;
    int viewport[4] = {0, 0, 0, 0};
    getIntegerv(0x0BA2 /* GL_VIEWPORT */, viewport);
    const size_t bytes = (size_t)viewport[2] * (size_t)viewport[3] * 4;
    if (pixels == NULL) pixels = malloc(bytes); /* one window: the size never changes */
    if (pixels == NULL) return 1;
    readPixels(0, 0, viewport[2], viewport[3], 0x1908 /* GL_RGBA */, 0x1401 /* GL_UNSIGNED_BYTE */,
               pixels);
    for (size_t i = 0; i < bytes; i += 4) {
        if (pixels[i] != 0 || pixels[i + 1] != 0 || pixels[i + 2] != 0) return 1;
    }
    return 0;
}

static void CheckLit(void)
{
    const char* path = getenv("FRAME_COUNTER_LIT_OUT");
    if (path == NULL) return;
    ++gFrames;
    if (!FrameIsLit()) return;
    const double litMs = MsSinceStart();
    FILE* out = fopen(path, "w");
    if (out != NULL) {
        fprintf(out, "lit_ms %.0f frame %ld cpu_ms %.1f\n", litMs, gFrames, CpuMs());
        fclose(out);
    }
    _exit(0);
}

static void CountFrame(void)
{
    if (getenv("FRAME_COUNTER_LIT_OUT") != NULL) return;
    const long warmup = EnvLong("FRAME_COUNTER_WARMUP", 20);
    const long frames = EnvLong("FRAME_COUNTER_FRAMES", 100);
    const long seconds = EnvLong("FRAME_COUNTER_SECONDS", 0);
    ++gFrames;
    if (gFrames == warmup) {
        gStartCpu = CpuMs();
        gStartWall = WallMs();
    } else if (seconds > 0 ? gFrames > warmup && WallMs() - gStartWall >= (double)seconds * 1e3
                           : gFrames == warmup + frames) {
        const char* path = getenv("FRAME_COUNTER_OUT");
        FILE* out = path != NULL ? fopen(path, "w") : stderr;
        if (out != NULL) {
            fprintf(out, "frames %ld cpu_ms %.1f wall_ms %.1f", gFrames - warmup,
                    CpuMs() - gStartCpu, WallMs() - gStartWall);
            if (EnvLong("FRAME_COUNTER_SWAP", 0) != 0) {
                fprintf(out, " swap_cpu_ms %.2f swap_wall_ms %.2f", gSwapCpu, gSwapWall);
            }
            fputc('\n', out);
            fclose(out);
        }
        _exit(0);
    }
}

typedef void (*FinishFn)(void);

/* With FRAME_COUNTER_SWAP set: finishes the frame, so that the clocks started here see
 * only the swap. */
static int StartSwapClocks(double* cpu, double* wall)
{
    static FinishFn finish;
    if (EnvLong("FRAME_COUNTER_SWAP", 0) == 0 || getenv("FRAME_COUNTER_LIT_OUT") != NULL) return 0;
    if (finish == NULL) finish = (FinishFn)dlsym(RTLD_DEFAULT, "glFinish");
    if (finish == NULL) return 0;
    finish();
    *cpu = CpuMs();
    *wall = WallMs();
    return 1;
}

static void StopSwapClocks(double cpu, double wall)
{
    if (gFrames < EnvLong("FRAME_COUNTER_WARMUP", 20)) return; /* before the measured frames */
    gSwapCpu += CpuMs() - cpu;
    gSwapWall += WallMs() - wall;
}

void glXSwapBuffers(void* display, unsigned long drawable)
{
    static GlxSwapFn real;
    if (real == NULL) real = (GlxSwapFn)dlsym(RTLD_NEXT, "glXSwapBuffers");
    CheckLit();
    double cpu = 0, wall = 0;
    const int timed = StartSwapClocks(&cpu, &wall);
    real(display, drawable);
    if (timed) StopSwapClocks(cpu, wall);
    CountFrame();
}

unsigned eglSwapBuffers(void* display, void* surface)
{
    static EglSwapFn real;
    if (real == NULL) real = (EglSwapFn)dlsym(RTLD_NEXT, "eglSwapBuffers");
    CheckLit();
    double cpu = 0, wall = 0;
    const int timed = StartSwapClocks(&cpu, &wall);
    const unsigned result = real(display, surface);
    if (timed) StopSwapClocks(cpu, wall);
    CountFrame();
    return result;
}
