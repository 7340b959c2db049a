// Program entry. Until the main window exists it shows that the pieces load:
// the version, and whether the driver library answers.
#include "link/Connection.h"
#include "link/Fix64usb.h"
#include "shell/Paths.h"

#include <QApplication>
#include <QLabel>

namespace {
class LabelStatus : public StatusSink {
public:
    void SetStatus(const QString& text) override { status = text; }
    QString StatusText() const override { return status; }
    QString status;
};
} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    static TFix64 device;
    Fix64Device = &device;

    LabelStatus status;
    QString text = QStringLiteral("K740 User Software %1\n").arg(FileVersionString());
    try {
        RunConnection(device, status, [&](TFix64& d, uint32_t count) {
            d.Ping();
            status.SetStatus(QStringLiteral("Instruments: %1, present").arg(count));
        });
        text += status.status;
    } catch (const Fix64Error& e) {
        text += QString::fromLatin1(e.what());
    }
    QLabel label(text);
    label.setMinimumSize(360, 120);
    label.show();
    return app.exec();
}
