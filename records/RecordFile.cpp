#include "records/RecordFile.h"

#include "data/Xml.h"
#include "lang/Lang.h"
#include "platform/Paths.h"
#include "platform/ShownText.h"

#include <QFile>

#include <cerrno>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr QStringView RecordTag = u"Record";
constexpr QStringView ItemsTag = u"Items";
constexpr QStringView ItemTag = u"Item";
constexpr QStringView DeviceTag = u"Device";
constexpr QStringView VersionTag = u"Version";
constexpr QStringView DescriptionTag = u"Description";
constexpr QStringView ManufacturerTag = u"Valve_Manufacturer";
constexpr QStringView TypeTag = u"Valve_Type";
constexpr QStringView PresettingTag = u"Presetting";
constexpr QStringView MediumTag = u"Medium_Index";
constexpr QStringView ConcentrationTag = u"Concentration";
// The element name the writer has always used, letter for letter; the reader
// also takes the correct spelling.
constexpr QStringView TemperatureTag = u"Tempearature";
constexpr QStringView TemperatureTagCorrect = u"Temperature";
constexpr QStringView DateTag = u"Date";
constexpr QStringView TimeTag = u"Time";
constexpr QStringView PressureTag = u"Pressure";
constexpr QStringView FlowTag = u"Flow";

// The date of a sample; samples of one day share one text, as the date
// rarely changes within a record.
void ReadDate(const CXmlLoad& xml, const TZaznamData* previous, QString& date) {
    if (previous && xml.tag == DateTag && xml.value == previous->date &&
        !xml.value.contains(QLatin1Char('&')))
        date = previous->date;
    else
        xml.GetString(DateTag, date);
}

// Reads the root element: header elements at depth 1 and samples at depth 3.
// False when the first element is not a record. A piece cut short by the end
// of the file is left out, and so is a sample the end cut before its Item
// closed and its four values were read; a file that ends before its record is
// closed is marked incomplete; the reading stops at the sample after the last one
// the tables take. Throws ConversionError for a whole-number field that is
// none.
bool ReadElements(CXmlLoad& xml, TZaznam& header, std::vector<TZaznamData>& samples,
                  RecordFileError& why) {
    bool inRecord = false;
    // The last sample begun: whether its Item is still open, and which of
    // its four values were read whole.
    bool sampleOpen = false;
    unsigned sampleValues = 0;
    constexpr unsigned AllValues = 0xF;
    for (;;) {
        const int depth = xml.ReadElement();
        if (xml.ended || xml.cut) {
            // A sample the end cut short is no sample: shown and saved again,
            // it would pass for a measurement with values it never had.
            if (sampleOpen && sampleValues != AllValues)
                samples.pop_back();
            why.incomplete = inRecord;
            return inRecord;
        }
        if (xml.tag.isEmpty()) // the pieces between indenting TABs
            continue;
        if (!inRecord) {
            // The first element is the root: a record, or another kind of file.
            if (depth != 1 || xml.tag != RecordTag)
                return false;
            inRecord = true;
            continue;
        }
        if (depth <= 0) // the record is closed
            return true;
        if (depth < 3)
            sampleOpen = false;
        if (depth == 1) {
            xml.GetString(DescriptionTag, header.description);
            xml.GetString(ManufacturerTag, header.valveManufacturer);
            xml.GetString(TypeTag, header.valveType);
            xml.GetString(PresettingTag, header.presetting);
            xml.GetInt(MediumTag, header.mediumIndex);
            xml.GetInt(ConcentrationTag, header.concentration);
            xml.GetInt(TemperatureTag, header.temperature);
            xml.GetInt(TemperatureTagCorrect, header.temperature);
        } else if (depth == 3) {
            if (xml.tag == ItemTag) {
                if (static_cast<int>(samples.size()) >= RecordFileSampleLimit) {
                    why.moreSamples = true;
                    return true;
                }
                samples.emplace_back();
                sampleOpen = true;
                sampleValues = 0;
            } else if (!samples.empty()) {
                TZaznamData& sample = samples.back();
                const TZaznamData* previous = samples.size() > 1 ? &sample - 1 : nullptr;
                if (xml.tag == DateTag) {
                    ReadDate(xml, previous, sample.date);
                    sampleValues |= 1;
                }
                sampleValues |= xml.GetString(TimeTag, sample.time) ? 2 : 0;
                sampleValues |= xml.GetString(PressureTag, sample.pressure) ? 4 : 0;
                sampleValues |= xml.GetString(FlowTag, sample.flow) ? 8 : 0;
            }
        }
    }
}

// Why `fileName` could not be opened for reading, asked of the system again.
RecordFileError::Cause WhyNotOpened(const QString& fileName) {
    using Cause = RecordFileError::Cause;
    const QByteArray name = QFile::encodeName(fileName);
    const auto cause = [](int error) {
        switch (error) {
        case ENOENT:
        case ENOTDIR:
            return Cause::Missing;
        case EACCES:
        case EPERM:
            return Cause::NoPermission;
        default:
            return Cause::None;
        }
    };
    struct stat info {};
    if (::stat(name.constData(), &info) != 0)
        return cause(errno);
    if (!S_ISREG(info.st_mode))
        return Cause::NotRegularFile;
    // Without blocking, in case it has turned into a named pipe meanwhile.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return cause(errno);
    ::close(fd);
    return Cause::None;
}

// The most of a bad number that a message quotes.
constexpr qsizetype QuotedNumberLength = 40;

} // namespace

bool WriteRecordFile(const QString& fileName, const RecordTables& tables, QString* reason) {
    CXmlSave& xml = XmlSave;
    const auto fail = [reason] {
        if (reason)
            *reason = XmlSave.ErrorString();
        return false;
    };
    if (!xml.Open(fileName))
        return fail();
    const TZaznam& r = tables.CurrentRecord;
    xml.WriteHeader();
    xml.BeginElement(RecordTag);
    xml.WriteString(DeviceTag, u"K740");
    xml.WriteString(VersionTag, FileVersionString());
    xml.WriteString(DescriptionTag, r.description);
    xml.WriteString(ManufacturerTag, r.valveManufacturer);
    xml.WriteString(TypeTag, r.valveType);
    xml.WriteString(PresettingTag, r.presetting);
    xml.WriteInt(MediumTag, r.mediumIndex);
    xml.WriteInt(ConcentrationTag, r.concentration);
    xml.WriteInt(TemperatureTag, r.temperature);
    xml.BeginElement(ItemsTag);
    for (int i = 0; i < tables.SampleCount && i < SampleTableCapacity; ++i) {
        const TZaznamData& s = tables.SampleTable[i];
        if (s.recordIndex != tables.SelectedRecord)
            continue;
        xml.BeginElement(ItemTag);
        xml.WriteString(DateTag, s.date);
        xml.WriteString(TimeTag, s.time);
        xml.WriteString(PressureTag, s.pressure);
        xml.WriteString(FlowTag, s.flow);
        xml.EndElement(ItemTag);
    }
    xml.EndElement(ItemsTag);
    xml.EndElement(RecordTag);
    return xml.Close() || fail();
}

bool ReadRecordFile(const QString& fileName, RecordTables& tables, RecordFileError* error) {
    RecordFileError ignored;
    RecordFileError& why = error ? *error : ignored;
    why = {};
    CXmlLoad xml;
    if (!xml.Open(fileName)) {
        why.cause = WhyNotOpened(fileName);
        return false;
    }
    if (!xml.CheckHeader()) {
        xml.Close();
        why.cause = RecordFileError::Cause::NotRecordFile;
        return false;
    }
    TZaznam header;
    std::vector<TZaznamData> samples;
    // Room for the most a file gives: the pages stay untouched until used,
    // and a long record is not copied as it grows.
    samples.reserve(RecordFileSampleLimit);
    bool isRecord = false;
    try {
        isRecord = ReadElements(xml, header, samples, why);
    } catch (const ConversionError&) {
        // The tag and value of the element that failed are still at hand.
        why.cause = RecordFileError::Cause::BadNumber;
        why.field = xml.tag;
        why.value = xml.value;
        xml.Close();
        return false;
    }
    xml.Close();
    if (!isRecord) {
        why = {};
        why.cause = RecordFileError::Cause::NotRecordFile;
        return false;
    }
    if (xml.afterRoot) {
        why = {};
        why.cause = RecordFileError::Cause::Damaged;
        return false;
    }

    const int count = static_cast<int>(samples.size());
    for (int i = 0; i < count; ++i) {
        samples[i].recordIndex = 0;
        tables.SampleTable[i] = std::move(samples[i]);
    }
    tables.SampleCount = count;
    tables.SelectedRecord = 0;
    tables.CurrentRecord = std::move(header);
    return true;
}

QString RecordFileErrorText(const QString& fileName, const RecordFileError& error) {
    QString text =
        TranslateCStr(QStringLiteral("The record file could not be read")) + u'\n' + fileName;
    QString cause;
    switch (error.cause) {
    case RecordFileError::Cause::None:
        return text;
    case RecordFileError::Cause::Missing:
        cause = TranslateCStr(QStringLiteral("The file does not exist"));
        break;
    case RecordFileError::Cause::NoPermission:
        cause = TranslateCStr(QStringLiteral("You have no permission to read the file"));
        break;
    case RecordFileError::Cause::NotRegularFile:
        cause = TranslateCStr(QStringLiteral("This is a folder or a device, not a file"));
        break;
    case RecordFileError::Cause::NotRecordFile:
        cause = TranslateCStr(QStringLiteral("This is not a record file"));
        break;
    case RecordFileError::Cause::Damaged:
        cause = AfterRootText(RecordTag.toString());
        break;
    case RecordFileError::Cause::BadNumber: {
        QString value = error.value;
        if (value.size() > QuotedNumberLength)
            value = platform::ShownText(value, QuotedNumberLength) + QStringLiteral("...");
        cause = TranslateFormat(QStringLiteral("The field %s does not hold a whole number"),
                                error.field) +
                QStringLiteral(": '") + value + u'\'';
        break;
    }
    }
    return text + u'\n' + cause;
}

QString RecordFilePartText(const QString& fileName, const RecordFileError& read) {
    if (read.incomplete)
        return TranslateCStr(QStringLiteral("The record file is incomplete")) + u'\n' + fileName +
               u'\n' + TranslateCStr(QStringLiteral("Only what was read completely is shown"));
    if (read.moreSamples)
        return TranslateFormat(
                   QStringLiteral("Only the first %s samples of the record file were read"),
                   QString::number(RecordFileSampleLimit)) +
               u'\n' + fileName;
    return {};
}
