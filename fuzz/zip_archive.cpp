// The zip reader behind the check of a written workbook, and that check:
// any bytes are read to a verdict without a fault, the same bytes always give
// the same members, a refusal says why, and a reader told to stop stops at
// once with the reason left as it was.
#include "fuzz/FuzzSupport.h"
#include "records/XlsxCheck.h"
#include "records/ZipArchive.h"

#include <QByteArray>
#include <QString>

#include <utility>
#include <vector>

namespace {

using Member = std::pair<QString, QByteArray>;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const QByteArray archive(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString untouched = QStringLiteral("\x01untouched");

    std::vector<Member> members;
    QString error = untouched;
    const bool whole = ReadZipArchive(
        archive,
        [&](const QString& name, const QByteArray& contents) {
            members.emplace_back(name, contents);
            return true;
        },
        &error);
    if (whole)
        fuzz::Check(error == untouched, "a whole archive was given a reason");
    else
        fuzz::Check(error != untouched && !error.isEmpty(), "a refused archive has no reason");

    std::vector<Member> again;
    const bool wholeAgain =
        ReadZipArchive(archive, [&](const QString& name, const QByteArray& contents) {
            again.emplace_back(name, contents);
            return true;
        });
    fuzz::Check(wholeAgain == whole && again == members, "the same bytes read otherwise");

    // Told to stop at the first member, the reader stops there and leaves
    // the reason to whoever stopped it.
    int taken = 0;
    error = untouched;
    const bool stoppedWhole = ReadZipArchive(
        archive,
        [&](const QString& name, const QByteArray& contents) {
            ++taken;
            fuzz::Check(!members.empty() && Member(name, contents) == members.front(),
                        "another first member");
            return false;
        },
        &error);
    if (!members.empty()) {
        fuzz::Check(!stoppedWhole && taken == 1, "a reader told to stop went on");
        fuzz::Check(error == untouched, "a reader told to stop set a reason");
    } else {
        fuzz::Check(taken == 0 && stoppedWhole == whole, "an empty archive read otherwise");
    }

    // The workbook check reads the same archive; a workbook without cells is
    // whole only when its archive is.
    QString why;
    qint64 cutSize = -1;
    const bool workbookWhole = XlsxIsWhole(archive, XlsxCells{}, &why, &cutSize);
    if (workbookWhole)
        fuzz::Check(whole, "a workbook in an archive that is not whole passed");
    else
        fuzz::Check(!why.isEmpty() && cutSize >= 0, "a refused workbook has no reason or size");
    return 0;
}
