// The main window's record commands: File > Open in the records group, and
// File > "Open record from device...", which the records window's menu item of
// the same caption runs too.
#include "shell/MainRecords.h"

#include "lang/Lang.h"
#include "link/Connection.h"
#include "link/Fix64usb.h"
#include "platform/Busy.h"
#include "records/RecordLog.h"
#include "records/Records.h"
#include "shell/Main.h"
#include "transfer/RecordLogRead.h"
#include "transfer/Recordopen.h"

#include <cstring>
#include <memory>
#include <vector>

namespace {

// The records window's own "Open record from device..." belongs to the main
// window's instrument state; it is handed over before the window is shown.
void ConnectRecordsWindow(TMainF& main) {
    if (RecordsF && !RecordsF->OpenRecordFromDevice)
        RecordsF->OpenRecordFromDevice = [&main] {
            if (!Fix64Device)
                return;
            main.CheckDeviceFirmware();
            ReadRecordsFromDevice(main);
        };
}

} // namespace

bool ReadRecordsFromDevice(TMainF& main) {
    main.CheckDeviceFirmware();

    // The log is read and walked into buffers of their own: only a completed
    // read replaces the log buffer, and only a chosen record the tables.
    static std::vector<uint8_t> read(RecordLogBufferSize);
    static auto parsed = std::make_unique<RecordTables>();
    bool result = false;
    RunConnection(*Fix64Device, main, [&](TFix64& device, uint32_t) {
        main.SetStatus(QString());
        main.SetStatus(TranslateEllipsis(QStringLiteral("Reading records")));
        const int32_t length = ReadRecordLogChunks(device, read.data(), read.size());
        std::memcpy(RecordLogBuffer, read.data(), RecordLogBufferSize);
        RecordLogLength = length;
        ParseRecordLog(RecordLogBuffer, RecordLogBufferSize, RecordLogLength, *parsed);
        // The box and the record list need the user's input while the
        // connection is open.
        platform::BusyPause pause;
        if (parsed->RecordCount == 0) {
            platform::CurrentDialogs().MessageBox(
                &main, TranslateCStr(QStringLiteral("Records")),
                TranslateCStr(QStringLiteral("There are no records in device")),
                platform::MessageButtons::Ok);
            return;
        }
        if (RecordsF->ChooseDeviceRecord(
                *parsed, [](const QStringList& items) { return RecordOpenF->Choose(items); })) {
            main.SetStatus(Translate(QStringLiteral("The record was successfully read")));
            RecordsF->ShowRecord();
            result = true;
        }
    });
    RecordsF->SetStatus(main.StatusText());
    return result;
}

void TMainF::actOpenRecordFileExecute() {
    ConnectRecordsWindow(*this);
    OpenRecordFile();
}

void TMainF::actReadRecordsExecute() {
    if (!Fix64Device)
        return;
    ConnectRecordsWindow(*this);
    if (ReadRecordsFromDevice(*this))
        platform::CurrentDialogs().ShowModal(*RecordsF);
}
