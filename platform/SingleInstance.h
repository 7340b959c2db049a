#pragma once
// At most one running instance per data folder: an exclusive lock on a lock
// file named after the instance name, in the folder whose files the instance
// writes. Taking the lock tests and claims it in one step, so two instances
// started at the same moment cannot both pass. The system releases the lock
// when the process ends, however it ends.
#include <QString>

namespace platform {

class SingleInstanceLock {
public:
    enum class State {
        Acquired,      // this object holds the lock
        HeldElsewhere, // another holder has it: another instance runs
        Unguarded,     // the lock could not be taken; ErrorString says why
    };

    SingleInstanceLock() = default;
    ~SingleInstanceLock(); // releases the lock
    SingleInstanceLock(const SingleInstanceLock&) = delete;
    SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

    // Takes the lock `name` in `folder` (the data folder it guards). Taking
    // it again while held returns Acquired.
    State Acquire(const QString& name, const QString& folder);
    void Release();
    bool Held() const { return descriptor >= 0; }
    // The system's reason why the last Acquire gave Unguarded; empty when
    // there was no folder to lock.
    QString ErrorString() const { return error; }

    // The lock file of `name`: `folder` ("/" added when missing) followed by
    // name + ".lock"; empty when there is no folder.
    static QString LockFilePath(const QString& name, const QString& folder);

private:
    int descriptor = -1;
    QString error;
};

} // namespace platform
