#pragma once
// The screen of the window tests.
#include <QByteArray>
#include <QTemporaryFile>

#include <memory>

// The offscreen platform's own screen is 800 x 800, smaller than the main
// and records windows, which then would not open where they ask to; the
// window tests take a common desktop screen of 1280 x 1024. A platform named
// with options of its own (another screen, for example) or another platform
// is used as given. Call before the application object is made; the file
// returned holds the screen and must live as long as the application.
inline std::unique_ptr<QTemporaryFile> UseDesktopScreen() {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && platform != "offscreen")
        return nullptr;
    auto config = std::make_unique<QTemporaryFile>();
    if (!config->open())
        return nullptr;
    config->write(R"({"screens": [{"name": "OffscreenScreen", "x": 0, "y": 0,
        "width": 1280, "height": 1024, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    config->close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config->fileName().toLocal8Bit());
    return config;
}
