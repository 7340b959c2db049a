#pragma once
// Small helpers shared by the tests.
#include "link/StatusSink.h"

#include <QStringList>
#include <QTemporaryDir>

#include <vector>

// Records every status text it is given.
class RecordingStatus : public StatusSink {
public:
    void SetStatus(const QString& text) override { texts << text; }
    QString StatusText() const override { return texts.isEmpty() ? QString() : texts.last(); }
    QStringList texts;
};

// Replaces the program's pauses for the lifetime of the object: pauses are
// recorded in `pauses` and take no time.
class RecordedPauses {
public:
    RecordedPauses();
    ~RecordedPauses();
    RecordedPauses(const RecordedPauses&) = delete;
    RecordedPauses& operator=(const RecordedPauses&) = delete;
    static std::vector<unsigned>& pauses();
};

// Points the per-user data folder at a fresh temporary folder for the
// lifetime of the object.
class TemporaryUserData {
public:
    TemporaryUserData();
    ~TemporaryUserData();
    QString path() const { return dir.path(); }

private:
    QTemporaryDir dir;
    QByteArray previous;
    bool hadPrevious;
};

// Root of the source tree (for committed fixtures).
QString SourcePath(const QString& relative);

// Lowers the largest file size this process may write to `bytes` for the
// lifetime of the object, so that a write past it fails (as on a full disk)
// even for root. The signal such a write raises is ignored meanwhile.
class FileSizeLimit {
public:
    explicit FileSizeLimit(unsigned long long bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    unsigned long long previous;
    void (*previousHandler)(int);
};
