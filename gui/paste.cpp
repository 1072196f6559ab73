// Paste without waiting: the clipboard's text is asked for, and arrives as an event.
#include "gui/gui.h"
#include "gui/paste.h"
#include "gui/runtime.h"
#include "gui/waylandclipboard.h"
#include "gui/x11clipboard.h"

#include <QGuiApplication>
#include <QSocketNotifier>

#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace gui {

namespace {

// A part of the runtime main holds, which exit() from inside Qt's event processing leaves
// alone. endClipboardReads() stops the reader on the ordinary way out.
struct Paste {
    std::unique_ptr<X11ClipboardReader> reader;
    int wake[2] = {-1, -1}; // the reader's thread says "done" into it
    std::unique_ptr<QSocketNotifier> notifier;
};

Paste& paste() { return runtimePart<Paste>(); }

void deliver()
{
    Paste& p = paste();
    char bytes[16];
    while (::read(p.wake[0], bytes, sizeof bytes) > 0) { }
    if (!p.reader)
        return;
    if (const auto result = p.reader->take()) {
        if (result->answered)
            postEvent(clipboardTextEvent, 0, {},
                      toU16(QString::fromUtf8(result->utf8.data(), static_cast<qsizetype>(result->utf8.size()))));
        else
            postEvent(clipboardSilentEvent, 0);
    }
}

bool startReader()
{
    Paste& p = paste();
    if (!p.reader) {
        if (p.wake[0] < 0 && ::pipe2(p.wake, O_CLOEXEC | O_NONBLOCK) != 0)
            return false;
        p.notifier = std::make_unique<QSocketNotifier>(p.wake[0], QSocketNotifier::Read);
        QObject::connect(p.notifier.get(), &QSocketNotifier::activated, deliver);
        const int signal = p.wake[1];
        p.reader = std::make_unique<X11ClipboardReader>(std::chrono::milliseconds(pastePatienceMilliseconds), [signal] {
            const char byte = 1;
            [[maybe_unused]] const ssize_t written = ::write(signal, &byte, 1);
        });
    }
    return p.reader->start();
}

} // namespace

bool requestClipboardText()
{
    if (!QGuiApplication::instance())
        return false;
    // On X11 the text is read on a connection of the program's own, beside the event
    // loop; on Wayland through a pipe the loop watches; elsewhere (the offscreen
    // platform, a compositor without a data device) as the platform reads it.
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        return startReader();
    switch (startWaylandClipboardRead()) {
    case WaylandRead::started: return true;
    case WaylandRead::busy: return false;
    case WaylandRead::unavailable: break;
    }
    postEvent(clipboardTextEvent, 0, {}, clipboardText());
    return true;
}

void watchClipboard() { watchWaylandClipboard(); }

void endClipboardReads()
{
    Paste& p = paste();
    p.reader.reset(); // stops a read under way and waits for its thread
    p.notifier.reset();
    endWaylandClipboardRead();
}

} // namespace gui
