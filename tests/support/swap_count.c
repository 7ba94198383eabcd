/* Preloaded into the saver (LD_PRELOAD) by the end-to-end tests: counts its buffer
 * swaps (glXSwapBuffers) and after each one writes the count so far, as decimal text,
 * over the start of the file SWAP_COUNT_OUT, so a test can read how many frames were
 * shown at any moment. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

typedef void (*GlxSwapFn)(void* display, unsigned long drawable);

void glXSwapBuffers(void* display, unsigned long drawable)
{
    static GlxSwapFn real;
    static long swaps;
    static int out = -2;
    if (real == NULL) real = (GlxSwapFn)dlsym(RTLD_NEXT, "glXSwapBuffers");
    if (out == -2) {
        const char* path = getenv("SWAP_COUNT_OUT");
        out = path != NULL ? open(path, O_WRONLY | O_CREAT | O_CLOEXEC, 0644) : -1;
    }
    real(display, drawable);
    ++swaps;
    if (out >= 0) {
        char text[32];
        /* Fixed width, so a shorter count never leaves digits of a longer one behind. */
        int length = snprintf(text, sizeof text, "%20ld\n", swaps);
        if (pwrite(out, text, (size_t)length, 0) < 0) out = -1;
    }
}
