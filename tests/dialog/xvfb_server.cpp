// Starts and stops a private Xvfb (xvfb_server.h).
#include "xvfb_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

// Forks Xvfb and waits for it to write its display number and a newline into a pipe. server and
// DISPLAY are set only after that, so a failed start leaves both unchanged.
int StartXvfb(XvfbServer* server)
{
    int fds[2];
    if (pipe(fds) != 0) {
        return 1;
    }
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        // Xvfb reports every display it finds taken on the way to a free one.
        int null = open("/dev/null", O_WRONLY);
        if (null >= 0) dup2(null, 2);
        std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24",
               "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
        // Reached only when execlp fails; _exit skips the exit handlers and stdio buffers copied
        // from the parent.
        _exit(127);
    }
    // While the parent held this end open, read could not report end of file after an early child
    // exit.
    close(fds[1]);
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
        // After a failed fork pid is -1, and kill(-1) would signal every process it may.
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        std::fprintf(stderr, "Xvfb did not report a display\n");
        return 1;
    }
    server->pid = pid;
    server->display = std::atoi(number.c_str());
    setenv("DISPLAY", (":" + std::to_string(server->display)).c_str(), 1);
    return 0;
}

void StopXvfb(XvfbServer* server)
{
    if (server->pid > 0) {
        kill(server->pid, SIGTERM);
        waitpid(server->pid, nullptr, 0);
        // Makes a second call do nothing.
        server->pid = 0;
    }
}
