#pragma once
// Kill tests: a forked child takes numbered steps on real saves and reports
// each step once it returned; the parent kills it with SIGKILL after a given
// number of them and then checks what the saves kept.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace testing_support {

// In the child: step n returned.
inline void Report(int fd, std::int32_t n) {
    if (write(fd, &n, sizeof n) != static_cast<ssize_t>(sizeof n)) _exit(4);
}

// One report; false at the end of the pipe.
inline bool ReadReport(int fd, std::int32_t* out) {
    char* p = reinterpret_cast<char*>(out);
    std::size_t got = 0;
    while (got < sizeof *out) {
        const ssize_t n = read(fd, p + got, sizeof *out - got);
        if (n == 0) return false;
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        got += static_cast<std::size_t>(n);
    }
    return true;
}

struct Killed {
    bool forked = false;
    std::int32_t last = 0;  // the last step reported, those still in the pipe included
    int status = 0;
    bool bySigkill() const { return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL; }
};

// Forks a child that runs `steps` with the write end of the report pipe (it
// reports step 1, 2, ... and should never return; if it does, it exits 0).
// Kills it once it has reported `killAfter`, reads what it reported before it
// died and waits for it.
inline Killed KillAfter(std::int32_t killAfter, const std::function<void(int)>& steps) {
    Killed k;
    int fds[2];
    if (pipe(fds) != 0) return k;
    const pid_t child = fork();
    if (child < 0) {
        close(fds[0]);
        close(fds[1]);
        return k;
    }
    if (child == 0) {
#ifdef __linux__
        prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlive a crashed test
#endif
        close(fds[0]);
        steps(fds[1]);
        _exit(0);
    }
    k.forked = true;
    close(fds[1]);
    std::int32_t n = 0;
    while (k.last < killAfter && ReadReport(fds[0], &n)) k.last = n;
    kill(child, SIGKILL);
    // Steps already in the pipe were reported after they returned: they count.
    while (ReadReport(fds[0], &n)) k.last = n;
    close(fds[0]);
    while (waitpid(child, &k.status, 0) < 0 && errno == EINTR) {
    }
    return k;
}

}  // namespace testing_support
