#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

// Reads the X11 clipboard's text on a connection and a thread of its own, so that an
// owner that answers slowly, never, or abandons an incremental transfer halfway can't
// stop the window's own event loop: its pings, keys, clicks and signals go on.
namespace gui {

class X11ClipboardReader {
public:
    struct Result {
        bool answered = false; // false: the owner said nothing for the whole patience
        std::string utf8; // empty when there is no owner or no text
    };

    // `done` is called on the reader's thread once a read has ended; take() then has it.
    X11ClipboardReader(std::chrono::milliseconds patience, std::function<void()> done);
    ~X11ClipboardReader();
    X11ClipboardReader(const X11ClipboardReader&) = delete;
    X11ClipboardReader& operator=(const X11ClipboardReader&) = delete;

    // Starts reading from the display DISPLAY names; false while a read is under way or
    // when the display can't be reached.
    bool start();
    std::optional<Result> take();

private:
    void read();

    const std::chrono::milliseconds patience_;
    const std::function<void()> done_;
    std::thread thread_;
    std::atomic<bool> busy_{false};
    std::atomic<bool> stopping_{false};
    int stopPipe_[2] = {-1, -1};
    std::mutex mutex_;
    std::optional<Result> result_;
};

} // namespace gui
