// Typing into the focused Wayland program where the compositor offers the virtual-keyboard
// protocol (wlroots compositors such as sway). A normal window takes the keyboard focus
// when clicked, and Qt 6.4 can't give its windows another role, so in direct mode the
// window is shown through a layer-shell surface of our own that never takes the focus:
// its pixels drawn from the (hidden) window, its clicks handed to the window's controls.
// All on a connection of our own beside Qt's.
#include "gui/directkeys.h"

#include "virtual-keyboard-unstable-v1-client-protocol.h"
#include "wlr-foreign-toplevel-management-unstable-v1-client-protocol.h"
#include "wlr-layer-shell-unstable-v1-client-protocol.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <linux/input-event-codes.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>

namespace gui {

namespace {

// Opens its own Wayland connection, binds the compositor's globals, and turns requests to type
// into key events on a virtual keyboard whose keymap grows with the symbols asked for. Start-up
// makes the keyboard, sends a first keymap, then makes the layer surface and waits for its
// configure event before drawing. From then on a socket notifier feeds compositor events to the
// listeners: pointer clicks become Qt mouse events for the shown widget, and toplevel events keep
// track of which window is active. Typing and drawing share this connection, so each batch of
// requests ends with a flush.
constexpr std::uint32_t keymapFormatXkbV1 = 1; // wl_keyboard.keymap_format.xkb_v1
constexpr std::uint32_t keyPressed = 1, keyReleased = 0;
constexpr std::uint32_t controlMask = 1u << 2; // the third real modifier, as in every keymap
constexpr std::uint32_t firstKeycode = 9; // xkb's keycodes are evdev's plus 8
// Room for 246 symbols, on keycodes 9 to 254; 255 is left for the Control key that the keymap text
// adds.
constexpr std::size_t keymapRoom = 255 - firstKeycode;
constexpr std::uint32_t anchorTop = 1, anchorBottom = 2; // zwlr_layer_surface_v1.anchor
constexpr std::uint32_t activatedState = 2; // zwlr_foreign_toplevel_handle_v1.state.activated
// The window changes only as its clicks are handled, which the main loop does a moment
// after they arrive: drawn again then, and now and then besides for anything slower.
constexpr int redrawsAfterClick[] = {20, 100, 400};
constexpr int redrawMilliseconds = 1000;

// A file of the bytes for the compositor, which maps it; -1 when it can't be made.
int sharedFile(const void* bytes, std::size_t size)
{
    const int fd = memfd_create("velomarin", MFD_CLOEXEC);
    if (fd < 0)
        return -1;
    // With no bytes given, the file is only stretched to its size and reads as zeros, which makes
    // a fully transparent picture. A short write counts as a failure, so the compositor is never
    // handed half a keymap.
    if (ftruncate(fd, static_cast<off_t>(size)) != 0 ||
        (bytes && write(fd, bytes, size) != static_cast<ssize_t>(size))) {
        close(fd);
        return -1;
    }
    return fd;
}

// Keys for exactly the symbols typed so far, each on a key of its own and every level.
std::string keymapText(const std::vector<std::uint32_t>& symbols)
{
    std::string keycodes, keys;
    // A symbol's place in the list fixes its key: with 0x61 first, the text gets "<K0> = 9;" and
    // "key <K0> { [ 0x61 ] };". keyOf counts the same way, so the two must change together. The
    // buffer has room for 0x, eight hex digits and the closing zero.
    for (std::size_t i = 0; i < symbols.size(); ++i) {
        const std::string name = "<K" + std::to_string(i) + ">";
        keycodes += "  " + name + " = " + std::to_string(firstKeycode + i) + ";\n";
        char symbol[16];
        std::snprintf(symbol, sizeof symbol, "0x%x", symbols[i]);
        keys += "  key " + name + " { [ " + symbol + " ] };\n";
    }
    // The one-level type looks at no modifiers, so a key gives its one symbol whatever is held
    // down. Control needs a key and a modifier_map entry here for the mask that paste sends to
    // mean Control.
    return "xkb_keymap {\n"
           "xkb_keycodes \"velomarin\" {\n  minimum = 8;\n  maximum = 255;\n" +
           keycodes +
           "  <CTRL> = 255;\n};\n"
           "xkb_types \"velomarin\" {\n  virtual_modifiers NumLock;\n"
           "  type \"ONE_LEVEL\" { modifiers = none; level_name[Level1] = \"Any\"; };\n};\n"
           "xkb_compatibility \"velomarin\" {\n};\n"
           "xkb_symbols \"velomarin\" {\n" +
           keys + "  key <CTRL> { [ Control_L ] };\n  modifier_map Control { <CTRL> };\n};\n};\n";
}

// Made only through open, which hands out a sender once start has succeeded: the typing methods
// therefore use keyboard_ and display_ without checking them. It stays at one address on the heap,
// because the listeners and timers hold a plain pointer to it.
class WaylandKeySender final : public KeySender {
public:
    static std::unique_ptr<WaylandKeySender> open(QWidget* window)
    {
        auto sender = std::unique_ptr<WaylandKeySender>(new WaylandKeySender(window));
        return sender->start() ? std::move(sender) : nullptr;
    }

    // Also runs after a start that stopped halfway, hence the checks for null. Objects go before
    // the globals they were made from, and the connection goes last.
    ~WaylandKeySender() override
    {
        for (const std::unique_ptr<Toplevel>& window : windows_)
            zwlr_foreign_toplevel_handle_v1_destroy(window->handle);
        if (toplevels_)
            zwlr_foreign_toplevel_manager_v1_stop(toplevels_);
        // The notifier watches the connection's descriptor, so it goes before the disconnect
        // closes it. Dropping the redraw timer also cancels the single shots queued after a click,
        // since it is their context object.
        notifier_.reset();
        redraw_.reset();
        if (source_)
            wl_data_source_destroy(source_);
        if (dataDevice_)
            wl_data_device_release(dataDevice_);
        dropSurface();
        if (keyboard_)
            zwp_virtual_keyboard_v1_destroy(keyboard_);
        if (pointer_)
            wl_pointer_destroy(pointer_);
        // These were bound as plain proxies: destroying them frees the client's side and sends no
        // request. The flush below sends the destroy requests made before it.
        for (wl_proxy* global : {reinterpret_cast<wl_proxy*>(dataDevices_), reinterpret_cast<wl_proxy*>(keyboards_),
                                 reinterpret_cast<wl_proxy*>(layers_), reinterpret_cast<wl_proxy*>(toplevels_),
                                 reinterpret_cast<wl_proxy*>(shm_), reinterpret_cast<wl_proxy*>(compositor_),
                                 reinterpret_cast<wl_proxy*>(seat_)})
            if (global)
                wl_proxy_destroy(global);
        if (registry_)
            wl_registry_destroy(registry_);
        if (display_) {
            wl_display_flush(display_);
            wl_display_disconnect(display_);
        }
    }

    bool typeText(std::u16string_view text) override
    {
        sendKeymapOnce();
        for (const std::uint32_t symbol : keySymbolsOf(text))
            tap(symbol);
        // True means the requests were sent or are waiting in the connection's buffer, not that
        // the program has read the keys.
        return flush();
    }

    bool backspace(int count) override
    {
        sendKeymapOnce();
        for (int i = 0; i < count; ++i)
            tap(keySymbolOf(U'\b'));
        return flush();
    }

    bool paste() override
    {
        sendKeymapOnce();
        // The key is looked up before Control goes down, as keyOf may have to send a new keymap.
        // Control is set as modifier state alone, with no press of its key, and cleared again
        // right after the V so that later keys come out plain.
        const std::uint32_t key = keyOf(keySymbolOf(U'v'));
        zwp_virtual_keyboard_v1_modifiers(keyboard_, controlMask, 0, 0, 0);
        press(key);
        zwp_virtual_keyboard_v1_modifiers(keyboard_, 0, 0, 0, 0);
        return flush();
    }

    // The active window as the compositor tells it (where it offers the foreign-toplevel
    // protocol): our own surface never is one, so it is the window being typed into.
    bool focusIsTerminal() override
    {
        const auto active = std::find_if(windows_.begin(), windows_.end(),
                                         [](const std::unique_ptr<Toplevel>& w) { return w->activated; });
        // With no active window known, which includes a compositor without the toplevel protocol,
        // the answer is false and the paste goes ahead.
        return active != windows_.end() && isTerminalClass((*active)->appId);
    }

    bool offerSelection(Selection selection) override
    {
        if (!dataDevice_ || selection.empty())
            return false;
        if (source_)
            wl_data_source_destroy(source_);
        // The bytes are kept here because the compositor asks for them later, through send, each
        // time a program pastes. They are replaced together with the source that offers them.
        selection_ = std::move(selection);
        source_ = wl_data_device_manager_create_data_source(dataDevices_);
        wl_data_source_add_listener(source_, &sourceListener, this);
        for (const auto& [type, bytes] : selection_)
            wl_data_source_offer(source_, type.c_str());
        // The serial of the click on the picture key: ours, as the surface was clicked.
        wl_data_device_set_selection(dataDevice_, source_, lastSerial_);
        return flush();
    }

    bool showThrough(QWidget* widget, bool atTop) override
    {
        // The old surface goes first, while width_ and height_ still give the size of its mapping.
        // If making the new one fails, nothing is shown any more, and the caller learns it from
        // the false returned.
        dropSurface();
        window_ = widget;
        if (!makeSurface(atTop) || wl_display_roundtrip(display_) < 0 || !configured_)
            return false;
        draw(); // the widget as it is now, not as it was when the compositor configured the surface
        return true;
    }

private:
    explicit WaylandKeySender(QWidget* window)
        : window_(window)
    {
    }

    static void target(void*, wl_data_source*, const char*) { }
    // Another program reads the selection: the bytes of its type, written whole.
    static void send(void* data, wl_data_source*, const char* type, std::int32_t fd)
    {
        auto* self = static_cast<WaylandKeySender*>(data);
        for (const auto& [offered, bytes] : self->selection_) {
            if (offered != type)
                continue;
            std::size_t done = 0;
            // A pipe may take less than it is offered: of 100000 bytes a first write may take
            // 65536, and the next then starts there with the 34464 left. An interrupted write is
            // tried again; any other failure ends the loop.
            while (done < bytes.size()) {
                const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0)
                    break;
                done += static_cast<std::size_t>(n);
            }
        }
        // Closing tells the reader that the data is complete. It happens for a type that was not
        // offered too, so that the reader gets an empty answer rather than waiting.
        close(fd);
    }
    static void cancelled(void* data, wl_data_source* source)
    {
        auto* self = static_cast<WaylandKeySender*>(data);
        wl_data_source_destroy(source);
        // Forgotten only if it is still the current source, so that neither offerSelection nor the
        // destructor destroys it a second time.
        if (self->source_ == source)
            self->source_ = nullptr;
    }
    // The last three events came with version 3 of the protocol. The manager is bound at version
    // 2, so they don't arrive and may stay null.
    static constexpr wl_data_source_listener sourceListener{&target, &send, &cancelled, nullptr, nullptr, nullptr};

    // Four bytes a pixel with no padding: a window of 800 by 300 has a stride of 3200 and takes
    // 960000 bytes.
    std::size_t bufferBytes() const { return static_cast<std::size_t>(stride()) * height_; }
    int stride() const { return width_ * 4; }

    bool start()
    {
        display_ = wl_display_connect(nullptr);
        if (!display_)
            return false;
        registry_ = wl_display_get_registry(display_);
        wl_registry_add_listener(registry_, &registryListener, this);
        // This round trip brings the list of globals, and global binds them. The five tested here
        // are needed; the data device manager and the toplevel manager may be missing, which costs
        // the selection and the terminal check.
        if (wl_display_roundtrip(display_) < 0 || !compositor_ || !shm_ || !seat_ || !layers_ || !keyboards_)
            return false;
        keyboard_ = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(keyboards_, seat_);
        // The protocol wants a keymap before the first key or modifiers request; this one holds
        // Control alone.
        uploadKeymap();
        if (dataDevices_)
            dataDevice_ = wl_data_device_manager_get_data_device(dataDevices_, seat_);
        pointer_ = wl_seat_get_pointer(seat_);
        wl_pointer_add_listener(pointer_, &pointerListener, this);
        // The second round trip brings the configure event that answers the surface's first
        // commit. Without it nothing may be drawn, so the sender is given up.
        if (!makeSurface() || wl_display_roundtrip(display_) < 0 || !configured_)
            return false;
        notifier_ = std::make_unique<QSocketNotifier>(wl_display_get_fd(display_), QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { dispatch(); });
        redraw_ = std::make_unique<QTimer>();
        QObject::connect(redraw_.get(), &QTimer::timeout, [this] { draw(); });
        redraw_->start(redrawMilliseconds);
        return true;
    }

    // Safe to call with nothing made, or with a surface half made. The layer surface must go
    // before the surface whose role it is, and clearing configured_ keeps the redraw timer from
    // drawing until the next configure.
    void dropSurface()
    {
        if (buffer_)
            wl_buffer_destroy(buffer_);
        if (pixels_)
            munmap(pixels_, bufferBytes());
        if (layerSurface_)
            zwlr_layer_surface_v1_destroy(layerSurface_);
        if (surface_)
            wl_surface_destroy(surface_);
        buffer_ = nullptr;
        pixels_ = nullptr;
        layerSurface_ = nullptr;
        surface_ = nullptr;
        configured_ = false;
    }

    bool makeSurface(bool atTop = false)
    {
        width_ = window_->width();
        height_ = window_->height();
        const int fd = sharedFile(nullptr, bufferBytes());
        if (fd < 0)
            return false;
        pixels_ = mmap(nullptr, bufferBytes(), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        wl_shm_pool* pool = wl_shm_create_pool(shm_, fd, static_cast<std::int32_t>(bufferBytes()));
        // The mapping and the pool request each keep the memory alive without this descriptor, as
        // libwayland duplicates it when it queues the request.
        close(fd);
        if (pixels_ == MAP_FAILED) {
            // dropSurface unmaps whatever is not null, and MAP_FAILED is not null.
            pixels_ = nullptr;
            wl_shm_pool_destroy(pool);
            return false;
        }
        buffer_ = wl_shm_pool_create_buffer(pool, 0, width_, height_, stride(), WL_SHM_FORMAT_ARGB8888);
        // The buffer keeps the pool's memory for as long as it lives.
        wl_shm_pool_destroy(pool);
        surface_ = wl_compositor_create_surface(compositor_);
        layerSurface_ = zwlr_layer_shell_v1_get_layer_surface(layers_, surface_, nullptr, 2 /* top */, "velomarin");
        zwlr_layer_surface_v1_add_listener(layerSurface_, &layerListener, this);
        zwlr_layer_surface_v1_set_size(layerSurface_, width_, height_);
        // Zero asks for no keyboard focus at all: this is what leaves the cursor in the program
        // being written in when the surface is clicked.
        zwlr_layer_surface_v1_set_keyboard_interactivity(layerSurface_, 0);
        // A layer surface cannot be moved: at the bottom edge (or the top), with the room it
        // takes kept from the windows, it never covers the field being written in.
        zwlr_layer_surface_v1_set_anchor(layerSurface_, atTop ? anchorTop : anchorBottom);
        zwlr_layer_surface_v1_set_exclusive_zone(layerSurface_, height_);
        // Committed without a buffer on purpose: layer-shell answers with a configure event, and
        // attaching a buffer before that is a protocol error.
        wl_surface_commit(surface_);
        return true;
    }

    void draw()
    {
        if (!configured_ || !pixels_)
            return;
        // The image wraps the shared memory itself, so painting lands in the buffer without a
        // copy. Both sides take premultiplied alpha, and the painter ends with its block, before
        // the buffer is handed over.
        QImage image(static_cast<uchar*>(pixels_), width_, height_, stride(), QImage::Format_ARGB32_Premultiplied);
        {
            QPainter painter(&image);
            window_->render(&painter);
        }
        wl_surface_attach(surface_, buffer_, 0, 0);
        wl_surface_damage(surface_, 0, 0, width_, height_);
        wl_surface_commit(surface_);
        wl_display_flush(display_);
    }

    void dispatch()
    {
        // A closed connection stays readable, so with the notifier left on the main loop would
        // call this again without end.
        if (wl_display_dispatch(display_) < 0)
            notifier_->setEnabled(false); // the compositor went away
    }

    // EAGAIN means the socket is full for now: the requests stay queued and go with a later flush.
    bool flush() { return wl_display_flush(display_) >= 0 || errno == EAGAIN; }

    // The evdev code of the symbol's key, the keymap grown (and sent anew) to have one.
    std::uint32_t keyOf(std::uint32_t symbol)
    {
        const auto found = std::find(symbols_.begin(), symbols_.end(), symbol);
        // The virtual keyboard takes evdev codes, 8 below the keymap's: the third symbol has
        // keycode 11 in the text and is sent as 3.
        if (found != symbols_.end())
            return static_cast<std::uint32_t>(found - symbols_.begin()) + firstKeycode - 8;
        // When all 246 keys are taken the list starts afresh, and the codes given out before no
        // longer hold. Callers therefore press a key before asking for the next.
        if (symbols_.size() == keymapRoom)
            symbols_.clear();
        symbols_.push_back(symbol);
        uploadKeymap();
        return static_cast<std::uint32_t>(symbols_.size() - 1) + firstKeycode - 8;
    }

    // Once for each call: the compositor may give a new keyboard a keymap of its own
    // while it sets it up, after ours.
    void sendKeymapOnce()
    {
        if (!symbols_.empty())
            uploadKeymap();
    }

    void uploadKeymap()
    {
        const std::string text = keymapText(symbols_);
        const int fd = sharedFile(text.c_str(), text.size() + 1);
        if (fd < 0)
            return;
        // The size counts the closing zero, which this keymap format includes.
        zwp_virtual_keyboard_v1_keymap(keyboard_, keymapFormatXkbV1, fd, static_cast<std::uint32_t>(text.size() + 1));
        close(fd);
    }

    void press(std::uint32_t key)
    {
        zwp_virtual_keyboard_v1_key(keyboard_, now(), key, keyPressed);
        zwp_virtual_keyboard_v1_key(keyboard_, now(), key, keyReleased);
    }

    void tap(std::uint32_t symbol) { press(keyOf(symbol)); }

    static std::uint32_t now()
    {
        using namespace std::chrono;
        // Milliseconds cut to 32 bits, which start again from zero after about 49.7 days; the
        // protocol gives these times no fixed starting point.
        return static_cast<std::uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    }

    // A press or release on the surface, handed to the window's control under it.
    void button(bool pressed)
    {
        const QPoint at(static_cast<int>(pointerX_), static_cast<int>(pointerY_));
        // childAt finds nothing where the window's bare background is, and the window then takes
        // the event itself. The position is turned into the target's own coordinates, as Qt
        // expects in a mouse event.
        QWidget* target = window_->childAt(at);
        if (!target)
            target = window_;
        const QPointF local = target->mapFrom(window_, QPointF(at));
        const QPointF global = window_->mapToGlobal(QPointF(at));
        QMouseEvent event(pressed ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease, local, global,
                          Qt::LeftButton, pressed ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
        if (!pressed)
            for (const int after : redrawsAfterClick)
                QTimer::singleShot(after, redraw_.get(), [this] { draw(); });
    }

    static void global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                       std::uint32_t version)
    {
        auto* self = static_cast<WaylandKeySender*>(data);
        // Bound at version 1 whatever the compositor offers, so that events added later don't
        // come; the null entries in the pointer listener rely on this.
        const auto bind = [&](const wl_interface* kind) { return wl_registry_bind(registry, name, kind, 1); };
        // A global is known by its interface name alone. Of several seats the first is kept, so
        // that keyboard, pointer and selection belong to the same one.
        if (!std::strcmp(interface, wl_compositor_interface.name))
            self->compositor_ = static_cast<wl_compositor*>(bind(&wl_compositor_interface));
        else if (!std::strcmp(interface, wl_shm_interface.name))
            self->shm_ = static_cast<wl_shm*>(bind(&wl_shm_interface));
        else if (!std::strcmp(interface, wl_seat_interface.name) && !self->seat_)
            self->seat_ = static_cast<wl_seat*>(bind(&wl_seat_interface));
        else if (!std::strcmp(interface, wl_data_device_manager_interface.name))
            // Version 2 and up can release the data device.
            self->dataDevices_ = static_cast<wl_data_device_manager*>(
                version >= 2 ? wl_registry_bind(registry, name, &wl_data_device_manager_interface, 2) : nullptr);
        else if (!std::strcmp(interface, zwlr_layer_shell_v1_interface.name))
            self->layers_ = static_cast<zwlr_layer_shell_v1*>(bind(&zwlr_layer_shell_v1_interface));
        else if (!std::strcmp(interface, zwlr_foreign_toplevel_manager_v1_interface.name)) {
            self->toplevels_ =
                static_cast<zwlr_foreign_toplevel_manager_v1*>(bind(&zwlr_foreign_toplevel_manager_v1_interface));
            zwlr_foreign_toplevel_manager_v1_add_listener(self->toplevels_, &toplevelsListener, self);
        } else if (!std::strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name))
            self->keyboards_ =
                static_cast<zwp_virtual_keyboard_manager_v1*>(bind(&zwp_virtual_keyboard_manager_v1_interface));
    }
    static void globalRemoved(void*, wl_registry*, std::uint32_t) { }
    static constexpr wl_registry_listener registryListener{&global, &globalRemoved};

    static void configure(void* data, zwlr_layer_surface_v1* surface, std::uint32_t serial, std::uint32_t,
                          std::uint32_t)
    {
        auto* self = static_cast<WaylandKeySender*>(data);
        // The acknowledgement must come before the commit that draw makes, and configured_ must be
        // set or draw returns at once. The size the compositor suggests is not used: the surface
        // keeps the window's.
        zwlr_layer_surface_v1_ack_configure(surface, serial);
        self->configured_ = true;
        self->draw();
    }
    static void closed(void* data, zwlr_layer_surface_v1*)
    {
        static_cast<WaylandKeySender*>(data)->configured_ = false;
    }
    static constexpr zwlr_layer_surface_v1_listener layerListener{&configure, &closed};

    // One window of another program, kept up to date by its own listener. That listener is given
    // this struct as its data, hence the pointer back to the sender.
    struct Toplevel {
        WaylandKeySender* sender;
        zwlr_foreign_toplevel_handle_v1* handle;
        std::string appId;
        bool activated = false;
    };
    static void toplevel(void* data, zwlr_foreign_toplevel_manager_v1*, zwlr_foreign_toplevel_handle_v1* handle)
    {
        auto* self = static_cast<WaylandKeySender*>(data);
        self->windows_.push_back(std::make_unique<Toplevel>(Toplevel{self, handle, {}}));
        zwlr_foreign_toplevel_handle_v1_add_listener(handle, &toplevelListener, self->windows_.back().get());
    }
    static void finished(void*, zwlr_foreign_toplevel_manager_v1*) { }
    static constexpr zwlr_foreign_toplevel_manager_v1_listener toplevelsListener{&toplevel, &finished};
    static void title(void*, zwlr_foreign_toplevel_handle_v1*, const char*) { }
    static void appId(void* data, zwlr_foreign_toplevel_handle_v1*, const char* id)
    {
        static_cast<Toplevel*>(data)->appId = id ? id : "";
    }
    static void output(void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) { }
    static void state(void* data, zwlr_foreign_toplevel_handle_v1*, wl_array* states)
    {
        const auto* first = static_cast<const std::uint32_t*>(states->data);
        // The array's size is in bytes: 8 bytes are two states. Each event carries the full set,
        // so a window whose list lacks the activated state has stopped being the active one.
        const auto* end = first + states->size / sizeof(std::uint32_t);
        static_cast<Toplevel*>(data)->activated = std::find(first, end, activatedState) != end;
    }
    static void done(void*, zwlr_foreign_toplevel_handle_v1*) { }
    static void closed(void* data, zwlr_foreign_toplevel_handle_v1* handle)
    {
        // Read before the erase below, which frees the struct that data points to.
        WaylandKeySender* self = static_cast<Toplevel*>(data)->sender;
        zwlr_foreign_toplevel_handle_v1_destroy(handle);
        std::erase_if(self->windows_, [handle](const std::unique_ptr<Toplevel>& w) { return w->handle == handle; });
    }
    static constexpr zwlr_foreign_toplevel_handle_v1_listener toplevelListener{&title, &appId, &output, &output,
                                                                               &state, &done,  &closed};

    static void enter(void* data, wl_pointer*, std::uint32_t, wl_surface*, wl_fixed_t x, wl_fixed_t y)
    {
        // Entering gives the first position: a click made without moving afterwards would
        // otherwise land where the pointer was before.
        motion(data, nullptr, 0, x, y);
    }
    static void leave(void*, wl_pointer*, std::uint32_t, wl_surface*) { }
    static void motion(void* data, wl_pointer*, std::uint32_t, wl_fixed_t x, wl_fixed_t y)
    {
        auto* self = static_cast<WaylandKeySender*>(data);
        self->pointerX_ = wl_fixed_to_double(x);
        self->pointerY_ = wl_fixed_to_double(y);
    }
    static void buttonEvent(void* data, wl_pointer*, std::uint32_t serial, std::uint32_t, std::uint32_t button,
                            std::uint32_t state)
    {
        auto* self = static_cast<WaylandKeySender*>(data);
        // Stored before the click is handed on, since handling it can lead to offerSelection,
        // which needs the serial of a recent input event.
        self->lastSerial_ = serial;
        if (button == BTN_LEFT)
            self->button(state == WL_POINTER_BUTTON_STATE_PRESSED);
    }
    static void axis(void*, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t) { }
    static constexpr wl_pointer_listener pointerListener{&enter,  &leave,  &motion, &buttonEvent, &axis,
                                                         nullptr, nullptr, nullptr, nullptr,      nullptr};

    // Not owned: the widget whose picture the surface shows and which gets its clicks. It must
    // outlive its use here.
    QWidget* window_;
    wl_display* display_ = nullptr;
    wl_registry* registry_ = nullptr;
    wl_compositor* compositor_ = nullptr;
    wl_shm* shm_ = nullptr;
    wl_seat* seat_ = nullptr;
    zwlr_layer_shell_v1* layers_ = nullptr;
    zwp_virtual_keyboard_manager_v1* keyboards_ = nullptr;
    zwp_virtual_keyboard_v1* keyboard_ = nullptr;
    wl_pointer* pointer_ = nullptr;
    wl_surface* surface_ = nullptr;
    zwlr_layer_surface_v1* layerSurface_ = nullptr;
    wl_buffer* buffer_ = nullptr;
    void* pixels_ = nullptr;
    int width_ = 0, height_ = 0;
    bool configured_ = false;
    double pointerX_ = 0, pointerY_ = 0;
    std::uint32_t lastSerial_ = 0;
    zwlr_foreign_toplevel_manager_v1* toplevels_ = nullptr;
    // Held by pointer so that a window's address, which its listener keeps, stays the same as the
    // vector grows.
    std::vector<std::unique_ptr<Toplevel>> windows_;
    wl_data_device_manager* dataDevices_ = nullptr;
    wl_data_device* dataDevice_ = nullptr;
    wl_data_source* source_ = nullptr;
    Selection selection_;
    // Order matters: the index is the key. New symbols go at the end, and the list is emptied only
    // when full.
    std::vector<std::uint32_t> symbols_;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::unique_ptr<QTimer> redraw_;
};

} // namespace

std::unique_ptr<KeySender> openWaylandKeySender(QWidget* window)
{
    // Null without a window, or when the compositor lacks a needed protocol or doesn't configure
    // the surface; setDirectMode then falls back to the clipboard.
    return window ? WaylandKeySender::open(window) : nullptr;
}

} // namespace gui
