// What the program believes the instrument holds for the project in the
// editor, taken from the outcomes of its writes, without a window or an
// instrument.
#include "transfer/ProjectOnDevice.h"

#include "data/DeviceText.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

ProjectHeader Header(const char* name) {
    ProjectHeader header{};
    ToDeviceText(QString::fromLatin1(name), header.name, sizeof header.name);
    return header;
}

// A write of the project named `name` into `slot` that ended as `result`.
SlotWrite Write(SlotWriteResult result, int slot, const char* name, bool newSlot = false,
                std::optional<ProjectHeader> before = std::nullopt) {
    SlotWrite write;
    write.result = result;
    write.slot = slot;
    write.newSlot = newSlot;
    write.before = before;
    if (result != SlotWriteResult::NotWritten) {
        auto sent = std::make_shared<ProjectImage>();
        sent->header = Header(name);
        write.sent = sent;
    }
    return write;
}

QStringList Names(const std::vector<ProjectHeader>& headers) {
    QStringList names;
    for (const ProjectHeader& header : headers)
        names << FromDeviceText(header.name, sizeof header.name);
    return names;
}

const QByteArray Opened = QByteArrayLiteral("as opened");
const QByteArray Edited = QByteArrayLiteral("as edited");

} // namespace

// The project was opened from slot 1 ("Own") and edited; then one save of
// it ended as each case says. What the slot is believed to hold, the headers
// that mark it as the project's own, and a new slot of unknown outcome.
TEST(ProjectOnDeviceTest, EachOutcomeOfAWriteChangesWhatIsBelievedOfTheSlot) {
    using R = SlotWriteResult;
    const struct {
        const char* what;
        SlotWrite write;
        bool behindAsEdited;
        bool behindAsOpened;
        QStringList ownHeaders;
        int unconfirmedNewSlot;
    } cases[] = {
        {"nothing written", Write(R::NotWritten, 1, ""), true, false, {"Own"}, -1},
        {"written into its slot", Write(R::Written, 1, "Own 2"), false, true, {"Own 2"}, -1},
        // Whatever is edited back, a slot left part-written is behind.
        {"cut short in its slot", Write(R::CutShort, 1, "Own 2"), true, true, {"Own", "Own 2"}, -1},
        {"unknown in its slot", Write(R::Unknown, 1, "Own 2"), true, true, {"Own", "Own 2"}, -1},
        // A new slot of unknown outcome leaves the project where it lived.
        {"unknown in a new slot", Write(R::Unknown, 3, "Copy", true), true, false, {"Own"}, 3},
        {"written over slot 2",
         Write(R::Written, 2, "Copy", false, Header("Other")),
         false,
         true,
         {"Copy"},
         -1},
        // The slot holds the project's writing or what the user agreed to
        // overwrite; the former slot's header no longer counts.
        {"cut short over slot 2",
         Write(R::CutShort, 2, "Copy", false, Header("Other")),
         true,
         true,
         {"Other", "Copy"},
         -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ProjectOnDevice onDevice;
        onDevice.Opened(Header("Own"), Opened);
        onDevice.Take(c.write, 1, Edited);
        EXPECT_EQ(onDevice.Behind(Edited), c.behindAsEdited);
        EXPECT_EQ(onDevice.Behind(Opened), c.behindAsOpened);
        EXPECT_EQ(Names(onDevice.OwnHeaders()), c.ownHeaders);
        EXPECT_EQ(onDevice.UnconfirmedNewSlot(), c.unconfirmedNewSlot);
    }
}

// A new slot of unknown outcome is kept for the project it was made for: a
// later write that lands there takes it, one elsewhere leaves it, and a
// project opened or made new in its place starts with nothing kept.
TEST(ProjectOnDeviceTest, AnUnconfirmedNewSlotBelongsToItsProject) {
    using R = SlotWriteResult;
    ProjectOnDevice onDevice;
    onDevice.Take(Write(R::Unknown, 4, "Variant A", true), -1, Edited);
    ASSERT_EQ(onDevice.UnconfirmedNewSlot(), 4);
    EXPECT_TRUE(onDevice.Behind(Edited)) << "a project of no slot has none in step";

    onDevice.Take(Write(R::Written, 5, "Variant B", true), -1, Edited);
    EXPECT_EQ(onDevice.UnconfirmedNewSlot(), 4);
    EXPECT_FALSE(onDevice.Behind(Edited));

    onDevice.Take(Write(R::Written, 4, "Variant A"), 5, Edited);
    EXPECT_EQ(onDevice.UnconfirmedNewSlot(), -1);

    for (const bool opened : {true, false}) {
        SCOPED_TRACE(opened ? "opened" : "new project");
        onDevice.Take(Write(R::Unknown, 6, "Variant C", true), 4, Edited);
        ASSERT_EQ(onDevice.UnconfirmedNewSlot(), 6);
        if (opened)
            onDevice.Opened(Header("Other"), Opened);
        else
            onDevice.Forget();
        EXPECT_EQ(onDevice.UnconfirmedNewSlot(), -1);
        EXPECT_EQ(Names(onDevice.OwnHeaders()), opened ? QStringList{"Other"} : QStringList{});
        EXPECT_EQ(onDevice.Behind(Opened), !opened);
    }
}
