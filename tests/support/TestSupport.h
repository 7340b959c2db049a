#pragma once
// Small helpers shared by the tests.
#include "link/StatusSink.h"

#include <QList>
#include <QPair>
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

// Writes a language folder: the shipped master list as language 0 and
// `name`, with character set `charset`, as language 1, whose file holds
// `translations` (source text, translation). False when a file could not be
// written.
bool WriteTestLanguage(const QString& folder, const QString& name, int charset,
                       const QList<QPair<QString, QString>>& translations);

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

// A folder on a small file system of its own (a tmpfs mounted in a mount
// namespace private to the test process), which Fill() makes full, as a full
// disk. Mounting needs the right to; where it is missing, Available() is
// false and Reason() says why, so the test can skip with that message.
class FullDisk {
public:
    explicit FullDisk(unsigned kib = 512);
    ~FullDisk();
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    bool Available() const { return mounted; }
    QString Reason() const { return reason; }
    QString Path(const QString& name) const { return dir.filePath(name); }
    // Takes up the free space but for `freeBytes` (whole pages).
    void Fill(long long freeBytes = 0);

private:
    QTemporaryDir dir;
    bool mounted = false;
    QString reason;
};
