#pragma once
// Files that are written whole or not at all, and files that are opened for
// reading only when they are regular files.
//
// WholeFileWriter stages the bytes in a temporary file beside the target and
// puts it in place of the target only on Commit. Every write goes straight to
// the file and its count is checked, so a short write (a full disk, a size
// limit) is seen before the rename; a buffered stream would flush its last
// chunk inside the commit, where the error is lost and a cut file replaces the
// old one. The temporary file's name is the target's with six random letters
// added, the target's cut short where both would not fit in a name, so that
// a target whose name is as long as the file system allows is replaced too.
#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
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
    // file stays a link: the file it points at gets the new content. A new
    // file gets the permissions the umask leaves of 0666, a replaced one
    // keeps its own. A file still open is dropped first.
    bool Open(const QString& fileName);
    bool Open() { return Open(name); }
    bool IsOpen() const { return fd >= 0; }
    QString FileName() const { return name; }

    // False when this or any earlier write did not reach the file whole.
    bool Write(QByteArrayView bytes);

    // Syncs the temporary file and renames it over the target. False when
    // any write fell short or the file could not be synced, closed or
    // renamed; the target is then left as it was and the temporary file is
    // removed.
    bool Commit();
    // Drops the temporary file; the target is left as it was.
    void Cancel();

    // The system's reason for the first failure of Open, Write or Commit;
    // empty while nothing failed.
    QString ErrorString() const { return error; }

private:
    // Keeps the system's reason `systemError` unless an earlier one is kept;
    // always false.
    bool Fail(int systemError);
    bool Fail(const QString& reason);

    QString name;
    int folder = -1;          // the folder of the file that is replaced
    QByteArray targetName;    // that file's name in `folder`
    QByteArray temporaryName; // the temporary file's name in `folder`
    int fd = -1;              // the temporary file while it is open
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
