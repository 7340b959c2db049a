#pragma once
// Control interface of the simulated K740 (libmpusbapi.so built from drivers/sim).
//
// Tests link the simulator directly and call these; the program under test
// reaches the same loaded library through dlopen, so both see one instrument.
// Faults and the number of instruments can also be chosen for a whole program
// run through environment variables, read when the library loads and again by
// k740sim_reset():
//   K740SIM_DEVICES=<n>        number of attached instruments (default 1)
//   K740SIM_FAULT=<fault>      none | silent | badcrc | badcmd |
//                              failafter:<frames> | delay:<ms> |
//                              late:<request>:<ms>
//   K740SIM_DIR=<folder>       memory kept in <folder>/eeprom.bin and
//                              <folder>/data.bin; created with the demo data
//                              when missing, EEPROM writes saved at once
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define K740SIM_EXPORT __attribute__((visibility("default")))

enum k740sim_fault {
    K740SIM_FAULT_NONE = 0,
    K740SIM_FAULT_SILENT = 1,      // requests are taken, no reply ever comes
    K740SIM_FAULT_BAD_CRC = 2,     // replies carry a wrong CRC
    K740SIM_FAULT_BAD_COMMAND = 3, // replies carry a wrong command number (CRC right)
    K740SIM_FAULT_FAIL_AFTER = 4,  // arg frames are answered, then silence
    K740SIM_FAULT_DELAY = 5,       // every reply waits arg milliseconds first
    // One reply comes late: the reply to request number arg (from 1, counted
    // since the fault was set) waits a given time first, and the replies
    // after it wait behind it in the pipe. Set with k740sim_set_late_reply.
    K740SIM_FAULT_LATE_REPLY = 6,
};

#define K740SIM_EEPROM_SIZE 0x10000u
#define K740SIM_DATA_SIZE 0x200000u

// Demo memory, no fault, one instrument (or what the environment says), real
// time, frame log and counters cleared. Ignores K740SIM_DIR: tests start from the demo data.
// Pipes still open are dropped: closing one afterwards counts as a bad close.
K740SIM_EXPORT void k740sim_reset(void);
// Takes the memory from the folder that K740SIM_DIR names now (creating its
// files with the demo data when missing) and keeps it there from then on, as
// at library load. Returns 1 when the folder is in use, 0 when K740SIM_DIR is
// not set or the folder cannot be used (the memory is then left as it was, or
// holds the demo data when the folder failed).
K740SIM_EXPORT int k740sim_reload_from_dir(void);
// Instruments no longer attached lose the replies they had not sent.
K740SIM_EXPORT void k740sim_set_devices(uint32_t count);
K740SIM_EXPORT void k740sim_set_fault(int fault, uint32_t arg);
// The reply to the request-th request from now on (1 = the next one) comes
// delay_ms late; every other reply comes as usual, in order behind it.
K740SIM_EXPORT void k740sim_set_late_reply(uint32_t request, uint32_t delay_ms);
// With 1, the instrument's time passes only while the PC waits for a reply,
// and at once: a read that would wait moves the clock on by what it waits, so
// a reply seconds late costs no real time. Replies not yet read are dropped
// when the clock is switched. k740sim_reset switches back to real time.
K740SIM_EXPORT void k740sim_set_virtual_clock(int on);

// Direct access to the simulated memories (out-of-range parts are ignored).
K740SIM_EXPORT void k740sim_write_eeprom(uint32_t address, const void* data, uint32_t length);
K740SIM_EXPORT void k740sim_read_eeprom(uint32_t address, void* data, uint32_t length);
K740SIM_EXPORT void k740sim_write_data(uint32_t address, const void* data, uint32_t length);
K740SIM_EXPORT void k740sim_read_data(uint32_t address, void* data, uint32_t length);

// Log of the request frames received since the last reset (the latest 100000
// are kept). k740sim_request copies request `index` (0 = first kept) and
// returns 1, or returns 0 when there is no such request. The count is the
// number of requests kept.
K740SIM_EXPORT uint32_t k740sim_request_count(void);
K740SIM_EXPORT int k740sim_request(uint32_t index, uint8_t frame[64]);

// Pipe bookkeeping: successful opens, closes of valid handles, closes of
// handles that were not open (should stay 0), handles open right now.
K740SIM_EXPORT uint32_t k740sim_open_count(void);
K740SIM_EXPORT uint32_t k740sim_close_count(void);
K740SIM_EXPORT uint32_t k740sim_bad_close_count(void);
K740SIM_EXPORT uint32_t k740sim_open_handles(void);

// Answers one request frame as the instrument would, without any pipe, fault
// or log: the raw cost of the simulator, for benchmarks. Returns 1 when the
// request was a frame the instrument answers.
K740SIM_EXPORT int k740sim_answer(const uint8_t request[64], uint8_t reply[64]);

#ifdef __cplusplus
}
#endif
