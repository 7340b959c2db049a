#pragma once
// Reading a record from the instrument, for the main window's and the records
// window's "Open record from device...".
class TMainF;

// Reads the record log from the instrument (after the firmware check), offers
// its records in the record list and shows the one chosen in the records
// window. Progress, results and device errors go to the main window's status
// text, which is then copied into the records window's. True when a record
// was chosen and shown; a cancelled or failed read leaves the record shown
// before as it was.
bool ReadRecordsFromDevice(TMainF& main);
