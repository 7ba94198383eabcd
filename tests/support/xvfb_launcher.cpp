// Starting and stopping a private Xvfb (xvfb_launcher.h).
#include "xvfb_launcher.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

// Spawns Xvfb holding the write end of a pipe as descriptor 3 and waits on the read end for the
// line with its display number, which doubles as the sign that the server is up. If that line
// never arrives complete, the child is killed and reaped and the caller's struct stays empty.
// Stopping relies on the pid stored on success.
extern char** environ;

bool StartXvfbProcess(XvfbProcess* server, int width, int height)
{
    *server = XvfbProcess{};
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 3);  // -displayfd 3; the rest close on exec
    // Xvfb reports every display it finds taken on the way to a free one.
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    std::vector<std::string> args = {"Xvfb", "-displayfd", "3",   "-screen",  "0",
                                     screen, "-nolisten",  "tcp", "-noreset", "-br"};
    std::vector<char*> argv;
    // These pointers borrow the strings in args, which must stay unchanged until the spawn.
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    int spawned = posix_spawnp(&pid, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // With the parent's write end closed, an Xvfb that dies early gives end of file instead of a
    // wait for the timeout.
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        std::fprintf(stderr, "cannot run Xvfb\n");
        return false;
    }
    std::string number;
    pollfd ready{fds[0], POLLIN, 0};
    while (number.empty() || number.back() != '\n') {
        char chunk[16];
        if (poll(&ready, 1, 20000) <= 0) break;
        ssize_t got = read(fds[0], chunk, sizeof chunk);
        if (got <= 0) break;
        number.append(chunk, static_cast<size_t>(got));
    }
    close(fds[0]);
    if (number.empty() || number.back() != '\n') {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        std::fprintf(stderr, "Xvfb did not report a display\n");
        return false;
    }
    // Drops the newline that ended the loop: "12\n" becomes display ":12".
    number.pop_back();
    server->pid = pid;
    server->display = ":" + number;
    return true;
}

void StopXvfbProcess(XvfbProcess* server)
{
    // An empty struct has pid 0, and kill with 0 would signal the caller's own process group.
    if (server->pid > 0) {
        kill(server->pid, SIGTERM);
        waitpid(server->pid, nullptr, 0);
    }
    *server = XvfbProcess{};
}
