#pragma once
#include <QString>

// Where instrument operations and editor actions put their one-line status
// text. The main window implements it with its status bar; tests record it.
class StatusSink {
public:
    virtual ~StatusSink() = default;
    virtual void SetStatus(const QString& text) = 0;
    virtual QString StatusText() const = 0;
};
