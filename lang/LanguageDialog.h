#pragma once
// The language dialog: one radio button per language beside its name, "Ok"
// and "Cancel". Its own texts are not translated.

// Shows the dialog modally. On Ok the checked language becomes
// CurrentLanguage and the result is true (also when none is checked, which
// leaves CurrentLanguage as it was); Cancel or the close box give false and
// change nothing. The dialog has no owner window; it is built from the language
// list each time and shows at most the first MaxDialogLanguages languages.
bool SelectLanguage();

constexpr int MaxDialogLanguages = 25;
