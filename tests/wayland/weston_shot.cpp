// glimmerwing_weston_shot: weston's first output as a PPM file (the path given), for the
// end-to-end tests. The frame comes through weston's screenshooter into an XRGB8888
// buffer and its padding byte is left out, as the format says. (weston's own
// screenshooter client writes that byte as the PNG's alpha, so a client that leaves any
// value in it, as XRGB8888 allows, comes out in wrong colours there.) Exit status 0, or 1
// with one line on stderr.
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "weston_screenshooter_client.h"

namespace {

// Takes one picture of an output over a Wayland connection and writes it to disk. A single Shot,
// owned by main, is the user data of all three listeners: the registry fills in the bound objects,
// the output its size, and the screenshooter the done flag. The order matters, since the objects
// must be bound before the size can arrive, and the size is needed before the shared buffer can be
// made. WritePpm then reads the pixels straight from that mapping.
struct Shot {
    wl_shm* shm;
    wl_output* output;
    weston_screenshooter* shooter;
    int32_t width;
    int32_t height;
    bool done;
};

void Global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t)
{
    Shot* shot = static_cast<Shot*>(data);
    if (std::strcmp(interface, wl_shm_interface.name) == 0) {
        shot->shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    } else if (std::strcmp(interface, wl_output_interface.name) == 0 && shot->output == nullptr) {
        shot->output =
            static_cast<wl_output*>(wl_registry_bind(registry, name, &wl_output_interface, 1));
    } else if (std::strcmp(interface, weston_screenshooter_interface.name) == 0) {
        shot->shooter = static_cast<weston_screenshooter*>(
            wl_registry_bind(registry, name, &weston_screenshooter_interface, 1));
    }
}

// Empty but present, because libwayland aborts when an event arrives for a null listener entry.
// Geometry is there for the same reason.
void GlobalRemove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener kRegistryListener = {Global, GlobalRemove};

void Geometry(void*, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*,
              const char*, int32_t)
{
}

void Mode(void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t)
{
    Shot* shot = static_cast<Shot*>(data);
    // An output may announce modes it is not using; only the current one gives the size of the
    // frame.
    if ((flags & WL_OUTPUT_MODE_CURRENT) == 0) return;
    shot->width = width;
    shot->height = height;
}

// Bound at version 1, the output sends only these two.
const wl_output_listener kOutputListener = {.geometry = Geometry,
                                            .mode = Mode,
                                            .done = nullptr,
                                            .scale = nullptr,
                                            .name = nullptr,
                                            .description = nullptr};

void Done(void* data, weston_screenshooter*) { static_cast<Shot*>(data)->done = true; }
const weston_screenshooter_listener kShooterListener = {Done};

int Fail(const char* message)
{
    std::fprintf(stderr, "glimmerwing_weston_shot: %s\n", message);
    return 1;
}

// The XRGB8888 pixels (0xXXRRGGBB, little-endian words) as a PPM's red, green, blue.
bool WritePpm(const char* path, const uint32_t* pixels, int32_t width, int32_t height)
{
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr) return false;
    std::fprintf(file, "P6\n%d %d\n255\n", width, height);
    bool written = true;
    for (int32_t i = 0; written && i < width * height; ++i) {
        // The cast keeps the low eight bits of each shift: 0xFF336699 gives 0x33, 0x66 and 0x99,
        // and the top byte is dropped.
        const unsigned char rgb[3] = {static_cast<unsigned char>(pixels[i] >> 16),
                                      static_cast<unsigned char>(pixels[i] >> 8),
                                      static_cast<unsigned char>(pixels[i])};
        written = std::fwrite(rgb, 1, 3, file) == 3;
    }
    // fclose stands first so that the file is closed even after a failed write; it also flushes,
    // so a full disk may show up only here.
    return std::fclose(file) == 0 && written;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) return Fail("usage: glimmerwing_weston_shot OUT.ppm");
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) return Fail("no Wayland display");
    // Zeroed, so that a global never announced stays null and a missing mode leaves the size 0 for
    // the checks below.
    Shot shot{};
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistryListener, &shot);
    // When this returns, Global has run for every global announced so far, so a null pointer means
    // the compositor lacks that one.
    wl_display_roundtrip(display);
    if (shot.shm == nullptr || shot.output == nullptr || shot.shooter == nullptr) {
        return Fail("the compositor offers no output, wl_shm or weston_screenshooter");
    }
    // The listeners go on before the next roundtrip, as events dispatched to an object without a
    // listener are dropped.
    wl_output_add_listener(shot.output, &kOutputListener, &shot);
    weston_screenshooter_add_listener(shot.shooter, &kShooterListener, &shot);
    wl_display_roundtrip(display);
    if (shot.width <= 0 || shot.height <= 0) return Fail("the output has no current mode");

    size_t size = static_cast<size_t>(shot.width) * static_cast<size_t>(shot.height) * 4u;
    int fd = memfd_create("glimmerwing-weston-shot", MFD_CLOEXEC);
    // A new memfd is empty; without this size, touching the mapping would raise SIGBUS.
    if (fd < 0 || ftruncate(fd, static_cast<off_t>(size)) != 0) return Fail("no shared memory");
    void* mapped = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (mapped == MAP_FAILED) return Fail("no shared memory");
    wl_shm_pool* pool = wl_shm_create_pool(shot.shm, fd, static_cast<int32_t>(size));
    // The stride is exactly four bytes a pixel, 5120 for a width of 1280, so WritePpm can walk the
    // rows as one unbroken run.
    wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, shot.width, shot.height, shot.width * 4,
                                                  WL_SHM_FORMAT_XRGB8888);
    // The buffer keeps the pool's memory alive in the compositor, and the mapping outlives the
    // closed descriptor here.
    wl_shm_pool_destroy(pool);
    close(fd);
    weston_screenshooter_take_shot(shot.shooter, shot.output, buffer);
    // Done runs inside the dispatch call and ends the loop; a negative result means the connection
    // failed, which the check after it tells apart. The pixels must not be read before then.
    while (!shot.done && wl_display_dispatch(display) >= 0) {
    }
    if (!shot.done) return Fail("the compositor went before the shot was taken");
    if (!WritePpm(argv[1], static_cast<const uint32_t*>(mapped), shot.width, shot.height)) {
        return Fail("the picture could not be written");
    }
    munmap(mapped, size);
    wl_buffer_destroy(buffer);
    weston_screenshooter_destroy(shot.shooter);
    wl_output_destroy(shot.output);
    wl_shm_destroy(shot.shm);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return 0;
}
