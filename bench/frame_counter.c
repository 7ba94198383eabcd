/* Preloaded into an OpenGL program under X (LD_PRELOAD) to measure its cost per frame:
 * counts buffer swaps (glXSwapBuffers or eglSwapBuffers); after FRAME_COUNTER_WARMUP frames it starts the clocks,
 * and after FRAME_COUNTER_FRAMES more it writes "frames N cpu_ms C wall_ms W" (CPU of
 * the whole process, all threads) to the file FRAME_COUNTER_OUT and ends the process. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

typedef void (*GlxSwapFn)(void* display, unsigned long drawable);
typedef unsigned (*EglSwapFn)(void* display, void* surface);

static long gFrames;
static double gStartCpu, gStartWall;

static double CpuMs(void) {
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return (double)(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           (double)(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

static double WallMs(void) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (double)now.tv_sec * 1e3 + (double)now.tv_nsec / 1e6;
}

static long EnvLong(const char* name, long fallback) {
    const char* text = getenv(name);
    return text != NULL && *text != '\0' ? strtol(text, NULL, 10) : fallback;
}

static void CountFrame(void) {
    const long warmup = EnvLong("FRAME_COUNTER_WARMUP", 20);
    const long frames = EnvLong("FRAME_COUNTER_FRAMES", 100);
    ++gFrames;
    if (gFrames == warmup) {
        gStartCpu = CpuMs();
        gStartWall = WallMs();
    } else if (gFrames == warmup + frames) {
        const char* path = getenv("FRAME_COUNTER_OUT");
        FILE* out = path != NULL ? fopen(path, "w") : stderr;
        if (out != NULL) {
            fprintf(out, "frames %ld cpu_ms %.1f wall_ms %.1f\n", frames, CpuMs() - gStartCpu,
                    WallMs() - gStartWall);
            fclose(out);
        }
        _exit(0);
    }
}

void glXSwapBuffers(void* display, unsigned long drawable) {
    static GlxSwapFn real;
    if (real == NULL) real = (GlxSwapFn)dlsym(RTLD_NEXT, "glXSwapBuffers");
    real(display, drawable);
    CountFrame();
}

unsigned eglSwapBuffers(void* display, void* surface) {
    static EglSwapFn real;
    if (real == NULL) real = (EglSwapFn)dlsym(RTLD_NEXT, "eglSwapBuffers");
    const unsigned result = real(display, surface);
    CountFrame();
    return result;
}
