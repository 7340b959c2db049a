#include "transfer/ProjectOnDevice.h"

void ProjectOnDevice::Forget() {
    *this = ProjectOnDevice();
}

void ProjectOnDevice::Opened(const ProjectHeader& listed, const QByteArray& content) {
    Forget();
    held = content;
    ownHeaders = {listed};
}

void ProjectOnDevice::Take(const SlotWrite& write, int placeSlot, const QByteArray& content) {
    if (write.result == SlotWriteResult::NotWritten)
        return;
    if (!write.Landed()) {
        // A new slot of unknown outcome: the project still lives where it
        // lived, and its slot is as it was.
        unconfirmedNewSlot = write.slot;
        return;
    }
    if (write.slot == unconfirmedNewSlot)
        unconfirmedNewSlot = -1;
    if (write.Written()) {
        held = content;
        ownHeaders = {write.sent->header};
        return;
    }
    // The slot holds this project's writing in part, or something not known,
    // whatever the user edits back: its header is either what went out or
    // what was there before.
    held.clear();
    if (write.slot != placeSlot) {
        ownHeaders.clear();
        if (write.before)
            ownHeaders.push_back(*write.before);
    }
    ownHeaders.push_back(write.sent->header);
}
