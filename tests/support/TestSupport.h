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
