#pragma once
// Runs a piece of a test as a user who may not read or write every file:
// the tests often run as root, whom permission bits do not stop.
#include <functional>

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs `work` in a child process with the rights of the user "nobody" when
// the process runs as root, and with its own rights otherwise. Returns the
// child's exit code, `work`'s result (0 to 254), or -1 when the rights could
// not be dropped or the child did not end normally. The files `work` uses
// must be reachable for that user.
inline int AsUserWithoutRootRights(const std::function<int()>& work) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (::geteuid() == 0) {
            const passwd* nobody = ::getpwnam("nobody");
            if (!nobody || ::setgroups(0, nullptr) != 0 || ::setgid(nobody->pw_gid) != 0 ||
                ::setuid(nobody->pw_uid) != 0)
                ::_exit(255);
        }
        ::_exit(work());
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status) == 255 ? -1 : WEXITSTATUS(status);
}
