// The simulated instrument seen through the driver entry points: replies,
// memory commands, pipes, faults, the frame log and the memory folder.
#include "tests/drivers/SimTestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Gives these tests SimTest's SetUp and TearDown, which clear the three K740SIM_ variables and
// reset the simulator before and after each test.
class SimulatorTest : public SimTest {};

TEST_F(SimulatorTest, PingReplyEchoesTheRequestWithTheLinksCrc) {
    // Exchange sends one 64-byte frame and then reads with Receive's default 250 ms time-out; a
    // missing reply leaves the optional empty, and the ASSERT ends the test there.
    SimPipes pipes;
    ASSERT_TRUE(pipes.IsOpen());
    const Frame request = MakeRequest(CmdPing);
    EXPECT_EQ(request[63], 0x56); // the presence test as the instrument sees it

    const auto reply = pipes.Exchange(request);
    ASSERT_TRUE(reply);
    // Bytes 0 to 10 are the header up to the last address byte, and all of them must come back as
    // sent; a ping carries no payload, so bytes 11 to 62 must be zero.
    for (int i = 0; i <= 10; ++i)
        EXPECT_EQ((*reply)[i], request[i]) << "byte " << i;
    for (int i = 11; i <= 62; ++i)
        EXPECT_EQ((*reply)[i], 0) << "byte " << i;
    // The CRC is recomputed over the reply with the link's own function instead of being compared
    // with a fixed value, so any change in the reply's bytes is covered.
    EXPECT_EQ((*reply)[63], LinkCrc(*reply));
    // Only one reply per request.
    EXPECT_FALSE(pipes.Receive());
}

// Calls the frame handler directly, without pipes; k740sim_answer returns 1 when it produced a
// reply. The request has master 0x12 and slave 0x07, and the reply must carry 0xFF in byte 1
// whatever was sent, while echoing slave 7 in byte 2.
TEST_F(SimulatorTest, ReplyCarriesTheMasterAddressAndTheSlaveOfTheRequest) {
    Frame request = MakeRequest(CmdPing);
    request[1] = 0x12;
    request[2] = 0x07;
    Frame reply{};
    ASSERT_EQ(k740sim_answer(request.data(), reply.data()), 1);
    EXPECT_EQ(reply[1], 0xFF);
    EXPECT_EQ(reply[2], 0x07);
    EXPECT_EQ(reply[63], LinkCrc(reply));
}

TEST_F(SimulatorTest, EveryReplyCrcMatchesTheLink) {
    // Replies over varied data: every EEPROM byte value turns up in some reply.
    std::vector<uint8_t> pattern(52);
    // Runs from 0x2000 in steps of 52 while below 0x2200, so 10 reads at 0x2000, 0x2034, … 0x21D4.
    // At 0x2000 the low byte of address * 7 is 0, so pattern[i] is just i * 13 truncated to 8
    // bits: 0, 13, 26, …
    for (uint32_t address = 0x2000; address < 0x2000 + 256 * 2; address += 52) {
        for (std::size_t i = 0; i < pattern.size(); ++i)
            pattern[i] = static_cast<uint8_t>(address * 7 + i * 13);
        // The back-door write puts these bytes under the read, so the reply's CRC is computed over
        // varied data and not over the demo contents.
        k740sim_write_eeprom(address, pattern.data(), 52);
        Frame reply{};
        const Frame request = MakeRequest(CmdReadEeprom, 52, address);
        ASSERT_EQ(k740sim_answer(request.data(), reply.data()), 1);
        EXPECT_EQ(reply[63], LinkCrc(reply)) << "address " << address;
    }
}

TEST_F(SimulatorTest, EepromWriteThenReadBack) {
    SimPipes pipes;
    std::vector<uint8_t> chunk(52);
    for (std::size_t i = 0; i < chunk.size(); ++i)
        chunk[i] = static_cast<uint8_t>(0xC0 + i);
    // The length byte says 44 while MakeRequest copies all 52 bytes into the frame, so the
    // instrument must obey the length byte. The values 0xC0 to 0xF3 never equal 0xFF, so the tail
    // check below cannot pass by accident.
    const auto written = pipes.Exchange(MakeRequest(CmdWriteEeprom, 44, 0x3000, chunk));
    ASSERT_TRUE(written);
    EXPECT_EQ((*written)[3], CmdWriteEeprom);
    EXPECT_EQ((*written)[63], LinkCrc(*written));

    // One chunk, since 52 bytes fit a single ReadMemory request.
    const std::vector<uint8_t> back = pipes.ReadMemory(CmdReadEeprom, 0x3000, 52);
    ASSERT_EQ(back.size(), 52u);
    // Only the param1 bytes are written; the rest of the area keeps its bytes.
    EXPECT_TRUE(std::equal(chunk.begin(), chunk.begin() + 44, back.begin()));
    // Relies on the demo EEPROM holding 0xFF at 0x3000 + 44 to 0x3000 + 51.
    for (int i = 44; i < 52; ++i)
        EXPECT_EQ(back[i], 0xFF) << "byte " << i;
}

TEST_F(SimulatorTest, ReadCopiesOnlyParam1BytesAndZeroesTheRest) {
    Frame reply{};
    // Length 1 at address 2: byte 11 must hold 17, the value the other tests also expect at EEPROM
    // address 2.
    const Frame request = MakeRequest(CmdReadEeprom, 1, 2); // the firmware number
    ASSERT_EQ(k740sim_answer(request.data(), reply.data()), 1);
    EXPECT_EQ(reply[11], 17);
    for (int i = 12; i <= 62; ++i)
        EXPECT_EQ(reply[i], 0) << "byte " << i;
}

TEST_F(SimulatorTest, AddressesBeyondTheMemoriesReadZeroAndIgnoreWrites) {
    struct Case {
        const char* what;
        uint8_t command;
        uint32_t address;
        uint32_t size;
    };
    // Each case writes ten 0x5C bytes through the back door and then reads 52. At size - 10, bytes
    // 0 to 9 are inside and 10 to 51 lie past the end. At 0xFFFFFFF0 the start itself is past the
    // end, and address + 52 passes 2^32, so every byte must read 0.
    const Case cases[] = {
        {"EEPROM end", CmdReadEeprom, K740SIM_EEPROM_SIZE - 10, K740SIM_EEPROM_SIZE},
        {"data end", CmdReadData, K740SIM_DATA_SIZE - 10, K740SIM_DATA_SIZE},
        {"far away", CmdReadData, 0xFFFFFFF0u, K740SIM_DATA_SIZE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> ten(10, 0x5C);
        if (c.command == CmdReadEeprom)
            k740sim_write_eeprom(c.address, ten.data(), 10);
        else
            k740sim_write_data(c.address, ten.data(), 10);
        Frame reply{};
        const Frame request = MakeRequest(c.command, 52, c.address);
        ASSERT_EQ(k740sim_answer(request.data(), reply.data()), 1);
        // The start is inside the memory only in the first two cases; there only the ten written
        // bytes may be nonzero.
        const bool inside = c.address < c.size;
        for (int i = 0; i < 52; ++i)
            EXPECT_EQ(reply[11 + i], inside && i < 10 ? 0x5C : 0) << "byte " << i;
    }

    // A write that runs past the end does not wrap round to address 0.
    uint8_t firstBefore[52];
    // Keeps the first 52 bytes, then writes 52 bytes at size - 4. Only 4 of them fit; the other 48
    // must be dropped, not land at addresses 0 to 47.
    k740sim_read_eeprom(0, firstBefore, 52);
    Frame reply{};
    const Frame write =
        MakeRequest(CmdWriteEeprom, 52, K740SIM_EEPROM_SIZE - 4, std::vector<uint8_t>(52, 0x33));
    ASSERT_EQ(k740sim_answer(write.data(), reply.data()), 1);
    uint8_t firstAfter[52];
    k740sim_read_eeprom(0, firstAfter, 52);
    EXPECT_EQ(std::memcmp(firstBefore, firstAfter, 52), 0);
    uint8_t tail[4];
    k740sim_read_eeprom(K740SIM_EEPROM_SIZE - 4, tail, 4);
    EXPECT_EQ(tail[0], 0x33);
    EXPECT_EQ(tail[3], 0x33);
}

TEST_F(SimulatorTest, DataReadOfTheManufacturerTable) {
    SimPipes pipes;
    // 33 bytes fit one chunk. The test reads byte 0 as a count of 5, and the 5 bytes after it must
    // add up to 20.
    const std::vector<uint8_t> table = pipes.ReadMemory(CmdReadData, 0x158600, 33);
    ASSERT_EQ(table.size(), 33u);
    EXPECT_EQ(table[0], 5);
    int total = 0;
    for (int m = 0; m < table[0]; ++m)
        total += table[1 + m];
    EXPECT_EQ(total, 20);
}

TEST_F(SimulatorTest, UnknownCommandGetsNoReplyButIsLogged) {
    // The instrument queues no reply for a command it does not know: the read
    // finds nothing pending and fails without waiting for one.
    SimPipes pipes;
    const Frame request = MakeRequest(0x33);
    ASSERT_TRUE(pipes.Send(request));
    EXPECT_EQ(k740sim_request_count(), 1u);
    Frame logged{};
    // k740sim_request copies the logged frame at that index and returns 1 when the index exists.
    ASSERT_EQ(k740sim_request(0, logged.data()), 1);
    EXPECT_EQ(logged, request);
    Frame reply{};
    EXPECT_EQ(k740sim_answer(request.data(), reply.data()), 0);
    EXPECT_FALSE(pipes.Receive());
}

// ---- faults ------------------------------------------------------------------

TEST_F(SimulatorTest, SilentInstrumentTakesRequestsButNeverReplies) {
    // The write still completes and the frame is logged; only the read times out.
    k740sim_set_fault(K740SIM_FAULT_SILENT, 0);
    SimPipes pipes;
    EXPECT_TRUE(pipes.Send(MakeRequest(CmdPing)));
    EXPECT_FALSE(pipes.Receive());
    EXPECT_EQ(k740sim_request_count(), 1u);
}

TEST_F(SimulatorTest, BadCrcReplyFailsOnlyTheCrc) {
    k740sim_set_fault(K740SIM_FAULT_BAD_CRC, 0);
    SimPipes pipes;
    // The payload is intact, firmware 17 in byte 11, so only a CRC check can reject this reply.
    const auto reply = pipes.Exchange(MakeRequest(CmdReadEeprom, 1, 2));
    ASSERT_TRUE(reply);
    EXPECT_EQ((*reply)[3], CmdReadEeprom);
    EXPECT_EQ((*reply)[11], 17);
    EXPECT_NE((*reply)[63], LinkCrc(*reply));
}

TEST_F(SimulatorTest, BadCommandReplyKeepsACorrectCrc) {
    // The command byte is altered, but the CRC is recomputed over the altered frame, so only a
    // check of byte 3 can catch it.
    k740sim_set_fault(K740SIM_FAULT_BAD_COMMAND, 0);
    SimPipes pipes;
    const auto reply = pipes.Exchange(MakeRequest(CmdPing));
    ASSERT_TRUE(reply);
    EXPECT_NE((*reply)[3], CmdPing);
    EXPECT_EQ((*reply)[63], LinkCrc(*reply));
}

TEST_F(SimulatorTest, FailAfterAnswersThatManyFramesThenFallsSilent) {
    // With 3, pings 1 to 3 are answered. Pings 4 and 5 are still written and logged, which gives a
    // count of 5, but they get no reply.
    k740sim_set_fault(K740SIM_FAULT_FAIL_AFTER, 3);
    SimPipes pipes;
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(pipes.Exchange(MakeRequest(CmdPing))) << "frame " << i;
    EXPECT_FALSE(pipes.Exchange(MakeRequest(CmdPing)));
    EXPECT_FALSE(pipes.Exchange(MakeRequest(CmdPing)));
    EXPECT_EQ(k740sim_request_count(), 5u);
}

TEST_F(SimulatorTest, DelayedReplyStillComes) {
    // 20 ms is well inside Receive's 250 ms default.
    k740sim_set_fault(K740SIM_FAULT_DELAY, 20);
    SimPipes pipes;
    const auto reply = pipes.Exchange(MakeRequest(CmdPing));
    ASSERT_TRUE(reply);
    EXPECT_EQ((*reply)[63], LinkCrc(*reply));
}

TEST_F(SimulatorTest, ReplyDelayedPastTheTimeoutIsLeftForALaterRead) {
    // At 60 ms, a 5 ms read gives up while a 250 ms read gets the reply, so a read that times out
    // must not discard the reply still to come.
    k740sim_set_fault(K740SIM_FAULT_DELAY, 60);
    SimPipes pipes;
    ASSERT_TRUE(pipes.Send(MakeRequest(CmdPing)));
    EXPECT_FALSE(pipes.Receive(5));
    EXPECT_TRUE(pipes.Receive(250)); // what a drain read would pick up
}

// The reply to the second request comes late; the third, sent meanwhile,
// waits behind it, and both come in order once the late one is there.
TEST_F(SimulatorTest, LateReplyKeepsTheRepliesAfterItInOrder) {
    // Only the second reply is 60 ms late. Each request has its own length byte (1, 2, 3), which
    // the reply echoes in byte 4, so the order can be checked.
    k740sim_set_late_reply(2, 60);
    SimPipes pipes;
    const Frame first = MakeRequest(CmdReadEeprom, 1, 2);
    const Frame second = MakeRequest(CmdReadEeprom, 2, 0x100);
    const Frame third = MakeRequest(CmdReadEeprom, 3, 0x200);
    const auto reply = pipes.Exchange(first);
    ASSERT_TRUE(reply);
    EXPECT_EQ((*reply)[4], 1);
    ASSERT_TRUE(pipes.Send(second));
    EXPECT_FALSE(pipes.Receive(5));
    ASSERT_TRUE(pipes.Send(third));
    EXPECT_FALSE(pipes.Receive(5));
    // The 1000 ms read waits for the late reply; the third reply is then already queued, so a 5 ms
    // read is enough.
    const auto late = pipes.Receive(1000);
    const auto after = pipes.Receive(5);
    ASSERT_TRUE(late);
    ASSERT_TRUE(after);
    EXPECT_EQ((*late)[4], 2);
    EXPECT_EQ((*after)[4], 3);
    EXPECT_FALSE(pipes.Receive(5));
}

// As a USB device keeps the replies it has not sent: the late reply and the
// ones behind it wait across a close and a new open of the pipes, however
// late, and go only when the instrument is detached. On its own clock, a
// reply ten seconds late costs no real time.
TEST_F(SimulatorTest, LateRepliesWaitAcrossNewPipesUntilDetached) {
    for (const bool detach : {false, true}) {
        SCOPED_TRACE(detach);
        // The reset at the top of each pass clears the late reply, the queued replies and the
        // virtual clock set in the previous pass.
        k740sim_reset();
        k740sim_set_virtual_clock(1);
        k740sim_set_late_reply(1, 10000);
        {
            SimPipes pipes;
            ASSERT_TRUE(pipes.Send(MakeRequest(CmdReadEeprom, 1, 2)));
            ASSERT_TRUE(pipes.Send(MakeRequest(CmdReadEeprom, 2, 0x100)));
            // 9000 ms is still short of the 10000 ms delay, so nothing arrives before the pipes
            // close.
            EXPECT_FALSE(pipes.Receive(9000));
        }
        // Setting zero devices and then one again detaches and reattaches instance 0, which must
        // drop the held replies; the new pipes then read nothing.
        if (detach) {
            k740sim_set_devices(0);
            k740sim_set_devices(1);
        }
        SimPipes pipes;
        const auto late = pipes.Receive(1000);
        const auto after = pipes.Receive(5);
        EXPECT_EQ(late.has_value(), !detach);
        EXPECT_EQ(after.has_value(), !detach);
        if (late && after) {
            EXPECT_EQ((*late)[4], 1);
            EXPECT_EQ((*after)[4], 2);
        }
        EXPECT_FALSE(pipes.Receive(5));
    }
}

// An instrument whose buffer is full of unread replies refuses the next
// request after the write's time-out, and loses none of them.
TEST_F(SimulatorTest, FullInstrumentRefusesRequestsAndLosesNoReply) {
    // The first reply is 1000 ms late, so every later reply queues behind it. Requests with
    // lengths 1, 2, … are sent until a Send fails, so n ends one past the last accepted request.
    k740sim_set_virtual_clock(1);
    k740sim_set_late_reply(1, 1000);
    SimPipes pipes;
    uint8_t n = 1;
    while (n < 10 && pipes.Send(MakeRequest(CmdReadEeprom, n, 0x100)))
        ++n;
    // At least 2 requests were accepted, and a refusal came before the ninth. The refused frame is
    // not logged, so the count is n - 1.
    ASSERT_GT(n, 2);
    ASSERT_LT(n, 10);
    EXPECT_EQ(k740sim_request_count(), n - 1u);
    // Each reply is identified by its echoed length, 1 to n - 1, in order. After the queue drains,
    // a new ping works again.
    for (uint8_t expected = 1; expected < n; ++expected) {
        const auto reply = pipes.Receive(1000);
        ASSERT_TRUE(reply);
        EXPECT_EQ((*reply)[4], expected);
    }
    EXPECT_TRUE(pipes.Exchange(MakeRequest(CmdPing)));
}

TEST_F(SimulatorTest, FaultAndDeviceCountComeFromTheEnvironmentAtReset) {
    struct Case {
        const char* fault;
        bool replies;
        bool crcRight;
    };
    // A reply 400 ms late misses the 250 ms read; "late:2:400" delays only
    // the second reply, so the first comes at once.
    const Case cases[] = {
        {"none", true, true},       {"silent", false, false},      {"badcrc", true, false},
        {"badcmd", true, true},     {"failafter:0", false, false}, {"failafter:1", true, true},
        {"delay:1", true, true},    {"nonsense", true, true},      {"late:1:400", false, false},
        {"late:2:400", true, true}, {"late:1", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        setenv("K740SIM_FAULT", c.fault, 1);
        setenv("K740SIM_DEVICES", "2", 1);
        k740sim_reset();
        EXPECT_EQ(_MPUSBGetDeviceCount(DeviceSelector), 2u);
        SimPipes pipes;
        const auto reply = pipes.Exchange(MakeRequest(CmdPing));
        EXPECT_EQ(reply.has_value(), c.replies);
        if (reply) {
            EXPECT_EQ((*reply)[63] == LinkCrc(*reply), c.crcRight);
        }
    }
}

TEST_F(SimulatorTest, ClearingTheFaultRestoresReplies) {
    k740sim_set_fault(K740SIM_FAULT_SILENT, 0);
    k740sim_set_fault(K740SIM_FAULT_NONE, 0);
    SimPipes pipes;
    EXPECT_TRUE(pipes.Exchange(MakeRequest(CmdPing)));
}

// ---- pipes and devices -------------------------------------------------------

TEST_F(SimulatorTest, NoInstrumentMeansNoCountAndNoPipe) {
    // With no instrument both opens fail, and failed opens are not counted.
    k740sim_set_devices(0);
    EXPECT_EQ(_MPUSBGetDeviceCount(DeviceSelector), 0u);
    SimPipes pipes;
    EXPECT_EQ(pipes.in, MPUSB_INVALID_HANDLE);
    EXPECT_EQ(pipes.out, MPUSB_INVALID_HANDLE);
    EXPECT_EQ(k740sim_open_count(), 0u);
}

TEST_F(SimulatorTest, TwoInstrumentsOpenByInstanceNumber) {
    k740sim_set_devices(2);
    EXPECT_EQ(_MPUSBGetDeviceCount(DeviceSelector), 2u);
    // Instances are numbered from 0, so with two devices instance 2 does not exist.
    SimPipes first(0);
    SimPipes second(1);
    SimPipes third(2);
    EXPECT_TRUE(first.IsOpen());
    EXPECT_TRUE(second.IsOpen());
    EXPECT_FALSE(third.IsOpen());
    EXPECT_TRUE(first.Exchange(MakeRequest(CmdPing)));
    // A reply goes back on the pipe of the instrument that was asked.
    ASSERT_TRUE(second.Send(MakeRequest(CmdPing)));
    EXPECT_FALSE(first.Receive());
    EXPECT_TRUE(second.Receive());
}

TEST_F(SimulatorTest, OpenNeedsTheSelectorEndpointAndDirection) {
    struct Case {
        const char* what;
        const char* selector;
        const char* endpoint;
        uint32_t direction;
        bool opens;
    };
    // Only selector vid_04d8&pid_000c with endpoint \MCHP_EP1 and direction read or write opens;
    // any null string, other product, other endpoint or direction 2 is refused.
    const Case cases[] = {
        {"read pipe", "vid_04d8&pid_000c", "\\MCHP_EP1", MPUSB_DIR_READ, true},
        {"write pipe", "vid_04d8&pid_000c", "\\MCHP_EP1", MPUSB_DIR_WRITE, true},
        {"other product", "vid_04d8&pid_000b", "\\MCHP_EP1", MPUSB_DIR_READ, false},
        {"no selector", nullptr, "\\MCHP_EP1", MPUSB_DIR_READ, false},
        {"other endpoint", "vid_04d8&pid_000c", "\\MCHP_EP2", MPUSB_DIR_READ, false},
        {"no endpoint", "vid_04d8&pid_000c", nullptr, MPUSB_DIR_READ, false},
        {"bad direction", "vid_04d8&pid_000c", "\\MCHP_EP1", 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        void* handle = _MPUSBOpen(0, c.selector, c.endpoint, c.direction, 0);
        EXPECT_EQ(handle != MPUSB_INVALID_HANDLE, c.opens);
        if (handle != MPUSB_INVALID_HANDLE)
            _MPUSBClose(handle);
    }
    // The device count also matches only the full selector and is 0 for null.
    EXPECT_EQ(_MPUSBGetDeviceCount("vid_04d8&pid_000b"), 0u);
    EXPECT_EQ(_MPUSBGetDeviceCount(nullptr), 0u);
}

TEST_F(SimulatorTest, ClosesAreCountedAndBadClosesApart) {
    {
        // Each SimPipes opens two handles, and its destructor closes both.
        SimPipes pipes;
        ASSERT_TRUE(pipes.IsOpen());
        EXPECT_EQ(k740sim_open_count(), 2u);
        EXPECT_EQ(k740sim_open_handles(), 2u);
    }
    EXPECT_EQ(k740sim_close_count(), 2u);
    EXPECT_EQ(k740sim_open_handles(), 0u);
    EXPECT_EQ(k740sim_bad_close_count(), 0u);

    void* handle = _MPUSBOpen(0, DeviceSelector, DeviceEndpoint, MPUSB_DIR_READ, 0);
    // The first close succeeds. The second close of the same handle, the invalid handle and null
    // each return 0 and count as bad closes, so the close count rises only by the good one, from 2
    // to 3, while the bad count goes from 0 to 3.
    EXPECT_NE(_MPUSBClose(handle), 0);
    EXPECT_EQ(_MPUSBClose(handle), 0); // a second close of the same handle
    EXPECT_EQ(_MPUSBClose(MPUSB_INVALID_HANDLE), 0);
    EXPECT_EQ(_MPUSBClose(nullptr), 0);
    EXPECT_EQ(k740sim_close_count(), 3u);
    EXPECT_EQ(k740sim_bad_close_count(), 3u);
}

TEST_F(SimulatorTest, ClosedOrWrongWayHandlesTransferNothing) {
    SimPipes pipes;
    Frame frame = MakeRequest(CmdPing);
    // count starts at 99 so the check below shows that a refused write sets it to 0.
    uint32_t count = 99;
    // Writing on the read pipe and reading from the write pipe do nothing.
    EXPECT_EQ(_MPUSBWrite(pipes.in, frame.data(), 64, &count, 250), 0u);
    EXPECT_EQ(count, 0u);
    // This is the one frame that reaches the instrument; the final count of 1 shows that none of
    // the refused writes got through.
    ASSERT_TRUE(pipes.Send(frame));
    EXPECT_EQ(_MPUSBRead(pipes.out, frame.data(), 64, &count, 250), 0u);

    void* in = pipes.in;
    void* out = pipes.out;
    pipes.Close();
    EXPECT_EQ(_MPUSBRead(in, frame.data(), 64, &count, 250), 0u);
    EXPECT_EQ(_MPUSBWrite(out, frame.data(), 64, &count, 250), 0u);
    EXPECT_EQ(_MPUSBRead(MPUSB_INVALID_HANDLE, frame.data(), 64, &count, 250), 0u);
    EXPECT_EQ(_MPUSBWrite(nullptr, frame.data(), 64, &count, 250), 0u);
    EXPECT_EQ(k740sim_request_count(), 1u);
}

TEST_F(SimulatorTest, UnpluggedInstrumentStopsAnsweringOpenPipes) {
    SimPipes pipes;
    ASSERT_TRUE(pipes.IsOpen());
    // Pulling the instrument while its pipes are open makes both transfers fail instead of hanging
    // on.
    k740sim_set_devices(0);
    EXPECT_FALSE(pipes.Send(MakeRequest(CmdPing)));
    EXPECT_FALSE(pipes.Receive());
}

TEST_F(SimulatorTest, ResetClearsLogCountersAndPipes) {
    {
        SimPipes pipes;
        pipes.Exchange(MakeRequest(CmdPing));
        const uint8_t byte = 0x42;
        k740sim_write_eeprom(2, &byte, 1);
        // The reset happens while the pipes are open. The counters go to zero, and the back-door
        // write to address 2 is undone, so the demo firmware value 17 is back.
        k740sim_reset();
        EXPECT_EQ(k740sim_request_count(), 0u);
        EXPECT_EQ(k740sim_open_count(), 0u);
        EXPECT_EQ(k740sim_open_handles(), 0u);
        uint8_t firmware = 0;
        k740sim_read_eeprom(2, &firmware, 1);
        EXPECT_EQ(firmware, 17);
    }
    // The pipes closed after the reset were no longer open.
    EXPECT_EQ(k740sim_close_count(), 0u);
    // The destructor's two closes hit handles the reset forgot, so both count as bad, and the
    // close count stays 0.
    EXPECT_EQ(k740sim_bad_close_count(), 2u);
}

// ---- frame log ---------------------------------------------------------------

TEST_F(SimulatorTest, FrameLogKeepsRequestsInOrder) {
    SimPipes pipes;
    const Frame first = MakeRequest(CmdPing);
    const Frame second = MakeRequest(CmdReadData, 52, 0x180000);
    pipes.Exchange(first);
    pipes.Exchange(second);
    ASSERT_EQ(k740sim_request_count(), 2u);
    Frame logged{};
    ASSERT_EQ(k740sim_request(0, logged.data()), 1);
    EXPECT_EQ(logged, first);
    ASSERT_EQ(k740sim_request(1, logged.data()), 1);
    EXPECT_EQ(logged, second);
    // One index past the last logged frame returns 0.
    EXPECT_EQ(k740sim_request(2, logged.data()), 0);
}

TEST_F(SimulatorTest, FrameLogKeepsTheLatestHundredThousand) {
    SimPipes pipes;
    // 100003 frames, each followed by a read of its reply so the instrument's reply buffer never
    // fills. The log keeps only the last 100000, so the frames with addresses 0 to 2 are dropped:
    // index 0 holds address 3 and index 99999 holds address 100002.
    constexpr uint32_t Sent = 100003;
    for (uint32_t i = 0; i < Sent; ++i) {
        ASSERT_TRUE(pipes.Send(MakeRequest(CmdReadData, 1, i)));
        ASSERT_TRUE(pipes.Receive());
    }
    ASSERT_EQ(k740sim_request_count(), 100000u);
    Frame logged{};
    ASSERT_EQ(k740sim_request(0, logged.data()), 1);
    EXPECT_EQ(logged, MakeRequest(CmdReadData, 1, 3));
    ASSERT_EQ(k740sim_request(99999, logged.data()), 1);
    EXPECT_EQ(logged, MakeRequest(CmdReadData, 1, Sent - 1));
}

// ---- memory folder -----------------------------------------------------------

class SimulatorFolderTest : public SimTest {
protected:
    // QTemporaryDir removes its directory when the fixture is destroyed. The k740 subfolder does
    // not exist at first, so the tests show whether the simulator creates it.
    QTemporaryDir dir;
    QString folder() const { return dir.path() + "/k740"; }
    // Only sets the variable; the tests then call k740sim_reload_from_dir, which returns 1 when
    // the folder can be used.
    void UseFolder() { setenv("K740SIM_DIR", folder().toLocal8Bit().constData(), 1); }
};

TEST_F(SimulatorFolderTest, FolderIsCreatedWithTheDemoData) {
    UseFolder();
    // The first reload creates the folder and writes both memories at full size with the demo
    // contents.
    ASSERT_EQ(k740sim_reload_from_dir(), 1);
    QFile eeprom(folder() + "/eeprom.bin");
    QFile data(folder() + "/data.bin");
    ASSERT_TRUE(eeprom.open(QIODevice::ReadOnly));
    ASSERT_TRUE(data.open(QIODevice::ReadOnly));
    EXPECT_EQ(eeprom.size(), qint64(K740SIM_EEPROM_SIZE));
    EXPECT_EQ(data.size(), qint64(K740SIM_DATA_SIZE));
    EXPECT_EQ(static_cast<uint8_t>(eeprom.readAll().at(2)), 17);
    EXPECT_EQ(static_cast<uint8_t>(data.readAll().at(0x158600)), 5);
}

TEST_F(SimulatorFolderTest, EepromWriteFrameSurvivesARestart) {
    UseFolder();
    ASSERT_EQ(k740sim_reload_from_dir(), 1);
    {
        SimPipes pipes;
        // A write frame sent through the pipes must also reach eeprom.bin in the folder.
        ASSERT_TRUE(pipes.Exchange(MakeRequest(CmdWriteEeprom, 3, 0x1000, {'N', 'e', 'w'})));
    }
    k740sim_reset(); // back to the demo data, the folder left alone
    uint8_t name[3];
    k740sim_read_eeprom(0x1000, name, 3);
    EXPECT_NE(std::memcmp(name, "New", 3), 0);

    // The reload reads the files back, so the bytes written before the reset return.
    ASSERT_EQ(k740sim_reload_from_dir(), 1);
    SimPipes pipes;
    const std::vector<uint8_t> back = pipes.ReadMemory(CmdReadEeprom, 0x1000, 3);
    EXPECT_EQ(back, (std::vector<uint8_t>{'N', 'e', 'w'}));
}

TEST_F(SimulatorFolderTest, ExistingFilesAreLoaded) {
    ASSERT_TRUE(QDir().mkpath(folder()));
    QFile eeprom(folder() + "/eeprom.bin");
    ASSERT_TRUE(eeprom.open(QIODevice::WriteOnly));
    // Only three bytes: addresses 0 to 2 get 0x2A.
    eeprom.write(QByteArray(3, char(0x2A))); // a short file fills the start
    eeprom.close();
    UseFolder();
    ASSERT_EQ(k740sim_reload_from_dir(), 1);
    uint8_t bytes[4];
    k740sim_read_eeprom(0, bytes, 4);
    EXPECT_EQ(bytes[2], 0x2A);
    EXPECT_EQ(bytes[3], 0xFF); // the rest keeps the demo contents
}

TEST_F(SimulatorFolderTest, AfterResetWritesStayOutOfTheFolder) {
    UseFolder();
    ASSERT_EQ(k740sim_reload_from_dir(), 1);
    // The reset detaches the memories from the folder, so the write of 99 below changes memory
    // only. The reload then reads eeprom.bin, which still holds the 17 it got when it was created.
    k740sim_reset();
    {
        SimPipes pipes;
        ASSERT_TRUE(pipes.Exchange(MakeRequest(CmdWriteEeprom, 1, 2, {99})));
    }
    ASSERT_EQ(k740sim_reload_from_dir(), 1);
    uint8_t firmware = 0;
    k740sim_read_eeprom(2, &firmware, 1);
    EXPECT_EQ(firmware, 17);
}

TEST_F(SimulatorFolderTest, UnusableFolderIsRefused) {
    // The variable is not set yet, so the reload fails. A regular file at the folder's path makes
    // it fail as well, and the instrument goes on answering.
    EXPECT_EQ(k740sim_reload_from_dir(), 0); // not set
    QFile blocker(folder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
    blocker.close();
    UseFolder();
    EXPECT_EQ(k740sim_reload_from_dir(), 0);
    SimPipes pipes;
    EXPECT_TRUE(pipes.Exchange(MakeRequest(CmdPing)));
}

} // namespace

// How a program run picks up K740SIM_DIR: these run in a fresh process of
// their own, where the simulator has not been used yet.
class SimulatorStartTest : public ::testing::Test {
protected:
    // The threadsafe style re-executes the test binary for the death test's child, which is how
    // the child gets a process where the simulator has not been used yet.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }

    // A folder whose eeprom.bin starts with firmware number 0x63.
    static QString PreparedFolder(const QTemporaryDir& dir) {
        // Three bytes, so EEPROM address 2 becomes 0x63. If the file cannot be opened, none is
        // written, and the child's firmware check fails.
        QFile eeprom(dir.path() + "/eeprom.bin");
        if (eeprom.open(QIODevice::WriteOnly))
            eeprom.write(QByteArray("\x01\x02\x63", 3));
        return dir.path();
    }

    // Reads EEPROM address 2 through the back door; in the child this is the simulator's first
    // use.
    static uint8_t Firmware() {
        uint8_t firmware = 0;
        k740sim_read_eeprom(2, &firmware, 1);
        return firmware;
    }
};

TEST_F(SimulatorStartTest, FolderNamedAtLoadIsUsed) {
    QTemporaryDir dir;
    // Set in the parent so the re-executed child inherits it and the simulator finds it on first
    // use.
    setenv("K740SIM_DIR", PreparedFolder(dir).toLocal8Bit().constData(), 1);
    // The child runs the whole test again with a folder of its own, and
    // std::exit skips its destructor: it removes that folder itself.
    EXPECT_EXIT(
        {
            const int code = Firmware() == 0x63 ? 0 : 1;
            dir.remove();
            std::exit(code);
        },
        ::testing::ExitedWithCode(0), "");
    // SimulatorStartTest does not derive from SimTest, so nothing else clears the variable for the
    // tests that follow.
    unsetenv("K740SIM_DIR");
}

TEST_F(SimulatorStartTest, FolderNamedBeforeTheFirstPipeOpenIsUsed) {
    QTemporaryDir dir;
    const QByteArray folder = PreparedFolder(dir).toLocal8Bit();
    // The parent never sets the variable. The child first sees the demo 17, then sets K740SIM_DIR,
    // and opening the pipes must switch the memories to the folder's 0x63.
    EXPECT_EXIT(
        {
            const bool demoFirst = Firmware() == 17;
            setenv("K740SIM_DIR", folder.constData(), 1);
            SimPipes pipes;
            const int code = demoFirst && Firmware() == 0x63 ? 0 : 1;
            dir.remove();
            std::exit(code);
        },
        ::testing::ExitedWithCode(0), "");
}
