#pragma once
// At most one running instance per user: an exclusive lock on a lock file
// named after the instance name. Taking the lock tests and claims it in one
// step, so two instances started at the same moment cannot both pass. The
// system releases the lock when the process ends, however it ends.
#include <QString>

namespace platform {

class SingleInstanceLock {
public:
    enum class State {
        Acquired,      // this object holds the lock
        HeldElsewhere, // another holder has it: another instance runs
        Unguarded,     // no lock file could be made; run without a guard
    };

    SingleInstanceLock() = default;
    ~SingleInstanceLock(); // releases the lock
    SingleInstanceLock(const SingleInstanceLock&) = delete;
    SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

    // Takes the lock `name` in the folder LockFolder(fallbackFolder). Taking
    // it again while held returns Acquired.
    State Acquire(const QString& name, const QString& fallbackFolder);
    void Release();
    bool Held() const { return descriptor >= 0; }

    // The folder of the lock files: $XDG_RUNTIME_DIR when it names an existing
    // folder, else `fallbackFolder` (the user data folder). Ends in "/" unless
    // empty.
    static QString LockFolder(const QString& fallbackFolder);
    // The lock file of `name`: the folder followed by name + ".lock".
    static QString LockFilePath(const QString& name, const QString& fallbackFolder);

private:
    int descriptor = -1;
};

} // namespace platform
