#pragma once
// The main window's instrument commands as the user drives them: the list
// dialogs answered by clicks on their items and buttons, against the
// simulated instrument, whose memory the tests check byte for byte.
#include "data/DeviceText.h"
#include "data/ProjectFile.h"
#include "data/ProjectImage.h"
#include "data/ProjectNames.h"
#include "data/ValveDatabase.h"
#include "shell/Main.h"
#include "tests/shell/EditorFixture.h"
#include "tests/support/TestSupport.h"
#include "tests/transfer/SimInstrument.h"
#include "transfer/ProjectTransfer.h"
#include "transfer/Projectopen.h"
#include "transfer/Projectwrite.h"
#include "transfer/Recordopen.h"
#include "transfer/SelectionList.h"
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <cstddef>
#include <cstring>
#include <functional>

#include <cstdint>
#include <utility>
#include <vector>

using DeviceMemoryMap::ProjectBranches;
using DeviceMemoryMap::ProjectSlot;
using platform::DialogAnswer;
using platform::ScriptedDialogs;

namespace transfer_window {

inline void MouseOn(QListWidget* list, QEvent::Type type, const QPoint& at,
                    Qt::MouseButtons buttons) {
    QMouseEvent event(type, at, list->viewport()->mapToGlobal(at), Qt::LeftButton, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &event);
}

inline QPoint ItemCentre(QListWidget* list, int row) {
    return list->visualItemRect(list->item(row)).center();
}

// A click on item `row`, as the mouse makes it.
inline void ClickItem(QListWidget* list, int row) {
    const QPoint at = ItemCentre(list, row);
    MouseOn(list, QEvent::MouseButtonPress, at, Qt::LeftButton);
    MouseOn(list, QEvent::MouseButtonRelease, at, Qt::NoButton);
}

// A double-click at `at` in the list's viewport.
inline void DoubleClick(QListWidget* list, const QPoint& at) {
    MouseOn(list, QEvent::MouseButtonPress, at, Qt::LeftButton);
    MouseOn(list, QEvent::MouseButtonRelease, at, Qt::NoButton);
    MouseOn(list, QEvent::MouseButtonDblClick, at, Qt::LeftButton);
    MouseOn(list, QEvent::MouseButtonRelease, at, Qt::NoButton);
}

// A point of the list below its last item.
inline QPoint EmptyPart(QListWidget* list) {
    return QPoint(list->viewport()->width() - 5, list->viewport()->height() - 5);
}

inline QStringList Items(const QListWidget* list) {
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

inline TProjectOpenF& OpenDialog(QDialog& d) {
    return static_cast<TProjectOpenF&>(d);
}
inline TProjectWriteF& WriteDialog(QDialog& d) {
    return static_cast<TProjectWriteF&>(d);
}

} // namespace transfer_window

using namespace transfer_window;

class TransferWindowTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        // The instrument's firmware has been seen: no valve read unless a
        // test asks for one.
        window->LastFirmware = 17;
        k740sim_reset();
        statusTexts.clear();
    }

    // The user opens the project of list item `row` from the instrument.
    void ExpectOpenChoosing(int row, const QStringList& items = {}) {
        dialogs.ExpectShowModal(QStringLiteral("ProjectOpenF"), [row, items](QDialog& d) {
            TProjectOpenF& f = OpenDialog(d);
            if (!items.isEmpty()) {
                EXPECT_EQ(Items(f.ProjectListView), items);
            }
            EXPECT_EQ(f.SelectedIndex, -1);
            EXPECT_FALSE(f.diaOk->isEnabled());
            ClickItem(f.ProjectListView, row);
            EXPECT_EQ(f.SelectedIndex, row);
            EXPECT_TRUE(f.diaOk->isEnabled());
            f.diaOk->click();
        });
    }

    void OpenFromDevice(int row) {
        ExpectOpenChoosing(row);
        window->actReadProject->trigger();
        ASSERT_EQ(dialogs.Pending(), 0);
        ASSERT_EQ(window->DeviceSlot, row);
    }

    // The project as it stands, the flags and the caption, for "nothing
    // changed".
    struct Snapshot {
        QByteArray project;
        QByteArray config;
        bool isNew, modified, fromDevice, hasFile;
        int slot;
        QString fileName, caption;
        bool operator==(const Snapshot&) const = default;
    };
    Snapshot Take() const {
        return {sim::Bytes(&CurrentProject, sizeof CurrentProject),
                sim::Bytes(&ConfigBlock, sizeof ConfigBlock),
                window->IsNewProject,
                window->IsModified(),
                window->IsFromDevice,
                window->HasFileName,
                window->DeviceSlot,
                window->ProjectFileName,
                window->windowTitle()};
    }

    // The instrument's slot `slot` as the project `p` must have put it there.
    static void ExpectSlotHolds(int slot, const ProjectImage& p) {
        const int n = p.header.branchCount;
        EXPECT_EQ(sim::Eeprom(ProjectSlot(slot), 44 + n * 78),
                  sim::Bytes(&p.header, 44) + sim::Bytes(p.branches, n * 78));
    }

    static void ExpectClosedOnce() {
        EXPECT_EQ(k740sim_open_handles(), 0u);
        EXPECT_EQ(k740sim_bad_close_count(), 0u);
        EXPECT_EQ(k740sim_open_count(), k740sim_close_count());
    }

    // A confirmed edit of the project name on the Project page.
    void RenameOnPage(const QString& name) {
        Type(window->diaProjectName, name);
        window->diaOk->click();
        ASSERT_FALSE(window->ProjectEditPending);
    }
};

namespace transfer_window {

enum class Operation { Open, Save, SaveAs };

inline QAction* ActionOf(TMainF& window, Operation op) {
    switch (op) {
    case Operation::Open:
        return window.actReadProject;
    case Operation::Save:
        return window.actSaveProjectK740;
    case Operation::SaveAs:
        break;
    }
    return window.actSaveAsProjectK740;
}

// Every case of a table at every delay of a late reply.
template <typename Case, std::size_t N>
std::vector<std::pair<Case, uint32_t>> AtEachDelay(const Case (&cases)[N],
                                                   std::initializer_list<uint32_t> delays) {
    std::vector<std::pair<Case, uint32_t>> runs;
    for (const uint32_t delay : delays)
        for (const Case& c : cases)
            runs.emplace_back(c, delay);
    return runs;
}

} // namespace transfer_window

