// The main window and its dialogs are built on this library.
