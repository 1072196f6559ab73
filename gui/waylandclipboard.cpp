// The Wayland half of paste without waiting. Qt's own clipboard read waits for the
// owner; here the owner writes into a pipe that the event loop watches, so a slow or
// silent owner can't stop the window.
#include "gui/waylandclipboard.h"
#include "gui/gui.h"
#include "gui/runtime.h"

#include <QGuiApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <qpa/qplatformnativeinterface.h>

#include <fcntl.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace gui {

namespace {

// A part of the runtime main holds: the proxies live as long as Qt's connection, which
// the runtime outlives.
struct Clipboard {
    bool tried = false;
    wl_display* display = nullptr;
    wl_data_device_manager* manager = nullptr;
    wl_seat* seat = nullptr; // bound here only when Qt doesn't name its own
    wl_data_device* device = nullptr;
    std::map<wl_data_offer*, std::vector<std::string>> offers; // each offer's mime types
    wl_data_offer* selection = nullptr;
    wl_data_offer* dragged = nullptr;

    int pipe = -1; // the read end while a read is under way
    std::string received;
    std::unique_ptr<QSocketNotifier> notifier;
    std::unique_ptr<QTimer> patience;
};

Clipboard& clipboard() { return runtimePart<Clipboard>(); }

void forget(wl_data_offer* offer)
{
    Clipboard& c = clipboard();
    if (!offer || offer == c.selection || offer == c.dragged)
        return;
    c.offers.erase(offer);
    wl_data_offer_destroy(offer);
}

void onOfferMime(void*, wl_data_offer* offer, const char* mime) { clipboard().offers[offer].emplace_back(mime); }
void onOfferSourceActions(void*, wl_data_offer*, uint32_t) { }
void onOfferAction(void*, wl_data_offer*, uint32_t) { }
const wl_data_offer_listener offerListener = {onOfferMime, onOfferSourceActions, onOfferAction};

void onDataOffer(void*, wl_data_device*, wl_data_offer* offer)
{
    clipboard().offers[offer];
    wl_data_offer_add_listener(offer, &offerListener, nullptr);
}
void onEnter(void*, wl_data_device*, uint32_t, wl_surface*, wl_fixed_t, wl_fixed_t, wl_data_offer* offer)
{
    Clipboard& c = clipboard();
    wl_data_offer* const old = c.dragged;
    c.dragged = offer;
    forget(old);
}
void onLeave(void*, wl_data_device*)
{
    Clipboard& c = clipboard();
    wl_data_offer* const old = c.dragged;
    c.dragged = nullptr;
    forget(old);
}
void onMotion(void*, wl_data_device*, uint32_t, wl_fixed_t, wl_fixed_t) { }
void onDrop(void*, wl_data_device*) { }
void onSelection(void*, wl_data_device*, wl_data_offer* offer)
{
    Clipboard& c = clipboard();
    wl_data_offer* const old = c.selection;
    c.selection = offer;
    if (old != offer)
        forget(old);
}
const wl_data_device_listener deviceListener = {onDataOffer, onEnter, onLeave, onMotion, onDrop, onSelection};

void onGlobal(void*, wl_registry* registry, uint32_t name, const char* interface, uint32_t version)
{
    Clipboard& c = clipboard();
    if (!c.manager && std::strcmp(interface, wl_data_device_manager_interface.name) == 0)
        c.manager = static_cast<wl_data_device_manager*>(
            wl_registry_bind(registry, name, &wl_data_device_manager_interface, std::min(version, 3u)));
    else if (!c.seat && std::strcmp(interface, wl_seat_interface.name) == 0)
        c.seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
}
void onGlobalRemove(void*, wl_registry*, uint32_t) { }
const wl_registry_listener registryListener = {onGlobal, onGlobalRemove};

// Binds on a queue of its own (Qt's thread reads the same connection), then makes the
// data device on the default queue, whose events Qt dispatches on the main thread.
bool setUp()
{
    Clipboard& c = clipboard();
    if (c.tried)
        return c.device != nullptr;
    c.tried = true;
    QPlatformNativeInterface* const native = QGuiApplication::platformNativeInterface();
    if (QGuiApplication::platformName() != QLatin1String("wayland") || !native)
        return false;
    c.display = static_cast<wl_display*>(native->nativeResourceForIntegration("wl_display"));
    if (!c.display)
        return false;
    wl_event_queue* const queue = wl_display_create_queue(c.display);
    auto* const wrapper = static_cast<wl_display*>(wl_proxy_create_wrapper(c.display));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper), queue);
    wl_registry* const registry = wl_display_get_registry(wrapper);
    wl_registry_add_listener(registry, &registryListener, nullptr);
    const bool reached = wl_display_roundtrip_queue(c.display, queue) >= 0;
    wl_registry_destroy(registry);
    wl_proxy_wrapper_destroy(wrapper);
    auto* const qtSeat = static_cast<wl_seat*>(native->nativeResourceForIntegration("wl_seat"));
    wl_seat* const seat = qtSeat ? qtSeat : c.seat;
    if (reached && c.manager && seat) {
        auto* const manager = static_cast<wl_data_device_manager*>(wl_proxy_create_wrapper(c.manager));
        wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(manager), nullptr);
        c.device = wl_data_device_manager_get_data_device(manager, seat);
        wl_proxy_wrapper_destroy(manager);
        wl_data_device_add_listener(c.device, &deviceListener, nullptr);
        wl_display_flush(c.display);
    }
    // The bound globals' proxies stay on the private queue, which no one dispatches:
    // they get no events that matter (a seat's capabilities, which Qt follows itself).
    return c.device != nullptr;
}

void finish()
{
    Clipboard& c = clipboard();
    c.notifier.reset();
    c.patience.reset();
    if (c.pipe >= 0)
        ::close(c.pipe);
    c.pipe = -1;
}

void deliverText(const std::string& utf8)
{
    postEvent(clipboardTextEvent, 0, {}, toU16(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()))));
}

void readSome()
{
    Clipboard& c = clipboard();
    char bytes[65536];
    for (;;) {
        const ssize_t got = ::read(c.pipe, bytes, sizeof bytes);
        if (got > 0) {
            c.received.append(bytes, static_cast<size_t>(got));
            c.patience->start(); // the owner said something: patience starts afresh
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        break; // the end of the text, or a broken pipe: what came is the text
    }
    const std::string text = std::move(c.received);
    c.received.clear();
    finish();
    // Nothing at all: an empty text, or an offer the compositor won't pass on (weston
    // serves only the last offer it made of a selection, here Qt's own): Qt reads it.
    if (text.empty())
        postEvent(clipboardTextEvent, 0, {}, clipboardText());
    else
        deliverText(text);
}

const char* textType(const std::vector<std::string>& types)
{
    for (const char* wanted : {"text/plain;charset=utf-8", "UTF8_STRING", "text/plain"})
        if (std::find(types.begin(), types.end(), wanted) != types.end())
            return wanted;
    return nullptr;
}

} // namespace

void watchWaylandClipboard() { setUp(); }

WaylandRead startWaylandClipboardRead()
{
    if (!setUp())
        return WaylandRead::unavailable;
    Clipboard& c = clipboard();
    if (c.pipe >= 0)
        return WaylandRead::busy;
    const char* const type = c.selection ? textType(c.offers[c.selection]) : nullptr;
    int ends[2];
    if (!type || ::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
        deliverText({});
        return WaylandRead::started;
    }
    wl_data_offer_receive(c.selection, type, ends[1]);
    wl_display_flush(c.display);
    ::close(ends[1]); // the owner has its own copy: the end of its writing ends the text
    c.pipe = ends[0];
    c.received.clear();
    c.notifier = std::make_unique<QSocketNotifier>(c.pipe, QSocketNotifier::Read);
    QObject::connect(c.notifier.get(), &QSocketNotifier::activated, readSome);
    c.patience = std::make_unique<QTimer>();
    c.patience->setSingleShot(true);
    c.patience->setInterval(pastePatienceMilliseconds);
    QObject::connect(c.patience.get(), &QTimer::timeout, [] {
        clipboard().received.clear();
        finish();
        postEvent(clipboardSilentEvent, 0);
    });
    c.patience->start();
    return WaylandRead::started;
}

void endWaylandClipboardRead() { finish(); }

} // namespace gui
