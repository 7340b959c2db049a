// A program whose folder holds no driver library, on a system that has none:
// every connection fails before its work, with the library's text, and sets no
// status text and closes nothing.
#include "link/Connection.h"
#include "tests/link/FakeDriver.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

const char* const MissingLibrary = "Cannot find usb serial library libmpusbapi.so";

TEST(NoDriverTest, LoadDriverRaisesTheLibraryText) {
    TFix64 device;
    try {
        device.LoadDriver();
        FAIL() << "no exception";
    } catch (const Fix64Error& error) {
        EXPECT_STREQ(error.what(), MissingLibrary);
    }
}

TEST(NoDriverTest, ConnectionsStopBeforeTheirWork) {
    using Run = std::function<bool(TFix64&, StatusSink&, const ConnectionWork&)>;
    const Run runs[] = {RunConnection, [](TFix64& d, StatusSink& s, const ConnectionWork& w) {
                            return RunSingleInstrumentConnection(d, s, w);
                        }};
    for (const Run& run : runs) {
        // Entry points and pipes left from an earlier connection: none of
        // them may be used or closed.
        TFix64 device;
        FakeDriver::Install(device);
        FakeDriver::openResults = {FakeDriver::Handle(1), FakeDriver::Handle(2)};
        ASSERT_TRUE(device.Open(0));
        RecordingStatus status;
        int works = 0;

        try {
            run(device, status, [&works](TFix64&, uint32_t) { ++works; });
            ADD_FAILURE() << "no exception";
        } catch (const Fix64Error& error) {
            EXPECT_STREQ(error.what(), MissingLibrary);
        }

        EXPECT_EQ(works, 0);
        EXPECT_TRUE(status.texts.isEmpty());
        EXPECT_TRUE(FakeDriver::closed.empty());
        EXPECT_EQ(FakeDriver::reads, 0);
        EXPECT_TRUE(FakeDriver::written.empty());
        EXPECT_EQ(device.inPipes[0], FakeDriver::Handle(1));
        EXPECT_EQ(device.outPipes[0], FakeDriver::Handle(2));
    }
}

} // namespace
