#pragma once
// What the program believes the instrument holds for the project in the
// editor, and what it keeps of its writes for that project's next save. It
// has one owner: every save hands its outcome here, the commands that replace
// the project start it anew, and the window asks it whether the project's
// slot is behind.
//
// All of it belongs to the project it was made for. Nothing kept here lets a
// later command put other content where the user sees a listed project: the
// own headers only spare the user a question before the project's own slot
// is written, and a new slot of unknown outcome is only where the project
// already stands.
#include "data/ProjectImage.h"
#include "transfer/SlotWrite.h"

#include <QByteArray>

#include <vector>

class ProjectOnDevice {
public:
    // The project in the editor was replaced by one that lives in no slot
    // (New, Open of a file): nothing is known of it on the instrument.
    void Forget();
    // The project in the editor was read from a slot whose listed header is
    // `listed`; `content` is the project as the editor holds it.
    void Opened(const ProjectHeader& listed, const QByteArray& content);
    // Takes the outcome of a write of this project. `placeSlot` is the slot
    // the project lived in before it (-1 for none); `content` is the project
    // as the editor holds it now, with the names it took from the write.
    void Take(const SlotWrite& write, int placeSlot, const QByteArray& content);

    // The project's slot holds something other than `content`, or something
    // not known (never read or written, or written with an outcome that could
    // not be told): the slot is behind whatever the editor holds.
    bool Behind(const QByteArray& content) const { return content != held; }

    // Headers that, found in the project's slot, show that it holds this
    // project: as it was opened or last written whole, and what writes not
    // confirmed sent there (with, after an overwrite not confirmed, the
    // header the user agreed to overwrite). Any other header is another
    // project put there since.
    const std::vector<ProjectHeader>& OwnHeaders() const { return ownHeaders; }

    // The new slot of an earlier save as of this project whose outcome could
    // not be told, or -1. A later save as into a new slot may use it only
    // while it holds exactly what that save would write.
    int UnconfirmedNewSlot() const { return unconfirmedNewSlot; }

private:
    QByteArray held;
    std::vector<ProjectHeader> ownHeaders;
    int unconfirmedNewSlot = -1;
};
