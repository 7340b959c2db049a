#pragma once
// Reads a zip archive back member by member and checks that each member is
// whole: the program uses it on archives a library wrote for it, before it
// lets one replace a file of the user's.
#include <QByteArrayView>
#include <QString>

#include <functional>

// Reads every member of the zip archive held in `archive`, in the order of
// its central directory, and hands each one, inflated, to `take` with its
// name. False when the archive is not whole or not one this reader takes: no
// end record closing the file, a central directory or member that does not
// lie within the file, a member that is encrypted, stored other than plain or
// deflated, spread over disks or in the 64-bit extension, or whose contents
// do not inflate to exactly the size and CRC-32 the central directory gives.
// `error` then says which. Also false, with `error` left as it was, as soon
// as `take` returns false.
bool ReadZipArchive(
    QByteArrayView archive,
    const std::function<bool(const QString& name, const QByteArray& contents)>& take,
    QString* error = nullptr);
