#include "tests/support/TestSupport.h"

#include "platform/Pause.h"

#include <csignal>
#include <sys/resource.h>

namespace {
void RecordPause(unsigned ms) { RecordedPauses::pauses().push_back(ms); }
} // namespace

std::vector<unsigned>& RecordedPauses::pauses() {
    static std::vector<unsigned> recorded;
    return recorded;
}

RecordedPauses::RecordedPauses() {
    pauses().clear();
    platform::SetPauseFunction(&RecordPause);
}

RecordedPauses::~RecordedPauses() { platform::SetPauseFunction(nullptr); }

TemporaryUserData::TemporaryUserData()
    : previous(qgetenv("XDG_DATA_HOME")), hadPrevious(qEnvironmentVariableIsSet("XDG_DATA_HOME")) {
    qputenv("XDG_DATA_HOME", dir.path().toLocal8Bit());
}

TemporaryUserData::~TemporaryUserData() {
    if (hadPrevious)
        qputenv("XDG_DATA_HOME", previous);
    else
        qunsetenv("XDG_DATA_HOME");
}

QString SourcePath(const QString& relative) {
    return QStringLiteral(K740_SOURCE_DIR "/") + relative;
}

FileSizeLimit::FileSizeLimit(unsigned long long bytes) {
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    previous = limit.rlim_cur;
    previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit() {
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = previous;
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, previousHandler);
}
