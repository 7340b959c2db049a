// The instrument transfers are built on this library.
