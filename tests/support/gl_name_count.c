/* Preloaded into the saver (LD_PRELOAD) by the end-to-end tests: keeps the texture and
 * display-list names the process has made and not yet deleted, and after each
 * glGenTextures, glDeleteTextures, glGenLists and glDeleteLists writes
 * "BUILT TEXTURES LISTS" over the start of the file GL_NAME_COUNT_OUT: how many savers
 * were built (each makes its textures and its lists once: the fewer of the two kinds of
 * making, whichever comes first), and the live texture and list names. A
 * name is live from its making to its deletion; names are told apart by number alone,
 * so the counts are those of a process with one context at a time, and names that a
 * destroyed context takes with it stay counted. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

typedef void (*GenTexturesFn)(int n, unsigned int* names);
typedef void (*DeleteTexturesFn)(int n, const unsigned int* names);
typedef unsigned int (*GenListsFn)(int range);
typedef void (*DeleteListsFn)(unsigned int list, int range);

/* Names from 1 up to this many are kept; the saver's stay far below. */
#define NAME_LIMIT (1u << 20)

static uint8_t gLiveTexture[NAME_LIMIT / 8];
static uint8_t gLiveList[NAME_LIMIT / 8];
static long gTextureMakings, gListMakings, gTextures, gLists;

/* Marks name live (or not) in the bitmap; the count follows only real changes, so a
 * name deleted twice or never made is no change. */
static void Mark(uint8_t* bitmap, long* count, unsigned int name, int live)
{
    if (name == 0 || name >= NAME_LIMIT) return;
    uint8_t bit = (uint8_t)(1u << (name % 8));
    int was = (bitmap[name / 8] & bit) != 0;
    if (was == live) return;
    bitmap[name / 8] = (uint8_t)(live ? bitmap[name / 8] | bit : bitmap[name / 8] & ~bit);
    *count += live ? 1 : -1;
}

static void Report(void)
{
    static int out = -2;
    if (out == -2) {
        const char* path = getenv("GL_NAME_COUNT_OUT");
        out = path != NULL ? open(path, O_WRONLY | O_CREAT | O_CLOEXEC, 0644) : -1;
    }
    if (out < 0) return;
    char text[80];
    /* Fixed width, so a shorter line never leaves digits of a longer one behind. */
    long built = gTextureMakings < gListMakings ? gTextureMakings : gListMakings;
    int length = snprintf(text, sizeof text, "%20ld %20ld %20ld\n", built, gTextures, gLists);
    if (pwrite(out, text, (size_t)length, 0) < 0) out = -1;
}

void glGenTextures(int n, unsigned int* names)
{
    static GenTexturesFn real;
    if (real == NULL) real = (GenTexturesFn)dlsym(RTLD_NEXT, "glGenTextures");
    real(n, names);
    for (int i = 0; i < n; ++i) Mark(gLiveTexture, &gTextures, names[i], 1);
    ++gTextureMakings;
    Report();
}

void glDeleteTextures(int n, const unsigned int* names)
{
    static DeleteTexturesFn real;
    if (real == NULL) real = (DeleteTexturesFn)dlsym(RTLD_NEXT, "glDeleteTextures");
    real(n, names);
    for (int i = 0; i < n; ++i) Mark(gLiveTexture, &gTextures, names[i], 0);
    Report();
}

unsigned int glGenLists(int range)
{
    static GenListsFn real;
    if (real == NULL) real = (GenListsFn)dlsym(RTLD_NEXT, "glGenLists");
    unsigned int base = real(range);
    for (int i = 0; base != 0 && i < range; ++i) Mark(gLiveList, &gLists, base + (unsigned)i, 1);
    ++gListMakings;
    Report();
    return base;
}

void glDeleteLists(unsigned int list, int range)
{
    static DeleteListsFn real;
    if (real == NULL) real = (DeleteListsFn)dlsym(RTLD_NEXT, "glDeleteLists");
    real(list, range);
    for (int i = 0; i < range; ++i) Mark(gLiveList, &gLists, list + (unsigned)i, 0);
    Report();
}
