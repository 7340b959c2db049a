#pragma once
// Files that are written whole or not at all, and files that are opened for
// reading only when they are regular files.
//
// WholeFileWriter stages the bytes in a temporary file beside the target and
// puts it in place of the target only on Commit. Every write goes straight to
// the file and its count is checked, so a short write (a full disk, a size
// limit) is seen before the rename; a buffered stream would flush its last
// chunk inside the commit, where the error is lost and a cut file replaces the
// old one.
#include <QByteArrayView>
#include <QFile>
#include <QSaveFile>
#include <QString>

namespace platform {

class WholeFileWriter {
public:
    explicit WholeFileWriter(const QString& fileName = QString());
    ~WholeFileWriter();
    WholeFileWriter(const WholeFileWriter&) = delete;
    WholeFileWriter& operator=(const WholeFileWriter&) = delete;

    // Starts the temporary file; false when it cannot be created (the folder
    // does not exist or is not writable) or when the target exists and may
    // not be written: it is not a regular file once links are followed (a
    // named pipe, a device, a folder, which a rename would replace), the
    // user lacks the right, or the file has no write permission for anyone
    // (a file marked read-only is kept also for root). A link to a regular
    // file stays a link: the file it points at gets the new content.
    // A file still open is dropped first.
    bool Open(const QString& fileName);
    bool Open() { return Open(file.fileName()); }
    bool IsOpen() const { return file.isOpen(); }
    QString FileName() const { return file.fileName(); }

    // False when this or any earlier write did not reach the file whole.
    bool Write(QByteArrayView bytes);

    // Puts the temporary file in place of the target. False when any write
    // fell short or the file could not be synced or renamed; the target is
    // then left as it was and the temporary file is removed.
    bool Commit();
    // Drops the temporary file; the target is left as it was.
    void Cancel();

    // The system's reason for the first failure of Open, Write or Commit;
    // empty while nothing failed.
    QString ErrorString() const { return error; }

private:
    bool Fail();

    QSaveFile file;
    bool failed = false;
    QString error;
};

// Writes `bytes` as the whole new content of `fileName`; false, with the old
// file left as it was, when that fails.
bool WriteWholeFile(const QString& fileName, QByteArrayView bytes);

// Opens `file` (its file name already set) for reading only when it names a
// regular file. A named pipe, a device or a folder fails at once, as a file
// that cannot be read, instead of blocking in the open or in the reads.
// `reason`, when given, gets the system's reason for a failure.
bool OpenRegularFile(QFile& file, QIODevice::OpenMode extraMode = {}, QString* reason = nullptr);

} // namespace platform
