// The clipboard's text read as any X11 program reads it (ICCCM selections, with the INCR
// protocol for large texts), on xcb alone.
#include "gui/x11clipboard.h"

#include <xcb/xcb.h>

#include <dlfcn.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <type_traits>
#include <poll.h>
#include <unistd.h>
#include <utility>

namespace gui {

namespace {

// libxcb is loaded when the first paste needs it, as the X11 platform has it loaded
// anyway: the window links no X library of its own.
struct Xcb {
    // Each pointer takes its type from the header's own declaration. decltype doesn't evaluate the
    // name, so no reference to the library is left for the linker, and a mismatch in arguments is
    // still a compile error. A new entry here needs its own find() line in loadXcb(), or it stays
    // null without making the load fail.
    decltype(&::xcb_connect) connect = nullptr;
    decltype(&::xcb_connection_has_error) connectionHasError = nullptr;
    decltype(&::xcb_disconnect) disconnect = nullptr;
    decltype(&::xcb_get_setup) getSetup = nullptr;
    decltype(&::xcb_setup_roots_iterator) setupRootsIterator = nullptr;
    decltype(&::xcb_screen_next) screenNext = nullptr;
    decltype(&::xcb_intern_atom) internAtom = nullptr;
    decltype(&::xcb_intern_atom_reply) internAtomReply = nullptr;
    decltype(&::xcb_get_selection_owner) getSelectionOwner = nullptr;
    decltype(&::xcb_get_selection_owner_reply) getSelectionOwnerReply = nullptr;
    decltype(&::xcb_generate_id) generateId = nullptr;
    decltype(&::xcb_create_window) createWindow = nullptr;
    decltype(&::xcb_convert_selection) convertSelection = nullptr;
    decltype(&::xcb_flush) flush = nullptr;
    decltype(&::xcb_get_property) getProperty = nullptr;
    decltype(&::xcb_get_property_reply) getPropertyReply = nullptr;
    decltype(&::xcb_get_property_value) getPropertyValue = nullptr;
    decltype(&::xcb_get_property_value_length) getPropertyValueLength = nullptr;
    decltype(&::xcb_poll_for_event) pollForEvent = nullptr;
    decltype(&::xcb_get_file_descriptor) getFileDescriptor = nullptr;
    decltype(&::xcb_destroy_window) destroyWindow = nullptr;
};

const Xcb* loadXcb()
{
    // The static's initialiser runs once, even when several threads arrive together, and its
    // outcome is kept: after a failed load each later call gets null at once. The library is left
    // open because the table's pointers lead into it.
    static const Xcb* const loaded = []() -> const Xcb* {
        void* library = dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return nullptr;
        static Xcb xcb;
        bool complete = true;
        // One missing symbol turns complete false for good, so callers get either a table with all
        // its pointers set or null, and need no check before a single call.
        const auto find = [&](auto& function, const char* name) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(library, name));
            complete = complete && function;
        };
        find(xcb.connect, "xcb_connect");
        find(xcb.connectionHasError, "xcb_connection_has_error");
        find(xcb.disconnect, "xcb_disconnect");
        find(xcb.getSetup, "xcb_get_setup");
        find(xcb.setupRootsIterator, "xcb_setup_roots_iterator");
        find(xcb.screenNext, "xcb_screen_next");
        find(xcb.internAtom, "xcb_intern_atom");
        find(xcb.internAtomReply, "xcb_intern_atom_reply");
        find(xcb.getSelectionOwner, "xcb_get_selection_owner");
        find(xcb.getSelectionOwnerReply, "xcb_get_selection_owner_reply");
        find(xcb.generateId, "xcb_generate_id");
        find(xcb.createWindow, "xcb_create_window");
        find(xcb.convertSelection, "xcb_convert_selection");
        find(xcb.flush, "xcb_flush");
        find(xcb.getProperty, "xcb_get_property");
        find(xcb.getPropertyReply, "xcb_get_property_reply");
        find(xcb.getPropertyValue, "xcb_get_property_value");
        find(xcb.getPropertyValueLength, "xcb_get_property_value_length");
        find(xcb.pollForEvent, "xcb_poll_for_event");
        find(xcb.getFileDescriptor, "xcb_get_file_descriptor");
        find(xcb.destroyWindow, "xcb_destroy_window");
        return complete ? &xcb : nullptr;
    }();
    return loaded;
}

// xcb hands out replies and events as malloc'ed blocks that the caller must free. A null one is
// fine here, as unique_ptr doesn't call its deleter for null.
template <typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

// Sends the request and waits for its reply, a round trip for each name. The 0 asks the server to
// create an atom it doesn't have yet, so XCB_ATOM_NONE comes back when the request itself failed.
xcb_atom_t atomNamed(const Xcb* x, xcb_connection_t* c, const char* name)
{
    const Reply<xcb_intern_atom_reply_t> reply(
        x->internAtomReply(c, x->internAtom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// STRING is Latin-1.
std::string latin1ToUtf8(const std::string& latin1)
{
    std::string utf8;
    for (const char c : latin1) {
        // char may be signed, and then a byte such as 0xE9 would be negative and pass the test
        // below as ASCII.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            utf8 += c;
        } else {
            // The upper two bits go into the lead byte and the lower six into the continuation
            // byte: 0xE9 gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
            utf8 += static_cast<char>(0xC0 | (byte >> 6));
            utf8 += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return utf8;
}

// Owns the connection for one read. xcb_connect returns an object even when it fails, which
// connectionHasError() tells and which must be disconnected as well, so the destructor has no
// condition.
struct Connection {
    const Xcb* x;
    xcb_connection_t* c;
    Connection(const Xcb* xcb, int* screen)
        : x(xcb)
        , c(x->connect(nullptr, screen))
    {
    }
    ~Connection() { x->disconnect(c); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
};

} // namespace

X11ClipboardReader::X11ClipboardReader(std::chrono::milliseconds patience, std::function<void()> done)
    : patience_(patience)
    , done_(std::move(done))
{
    // Without a pipe both ends are -1 and reading still works, but a stop can't interrupt a wait:
    // it is noticed when poll() next returns.
    if (::pipe2(stopPipe_, O_CLOEXEC | O_NONBLOCK) != 0)
        stopPipe_[0] = stopPipe_[1] = -1;
}

X11ClipboardReader::~X11ClipboardReader()
{
    // The flag is set before the byte is written, so that the thread woken by the byte finds it
    // set. The byte is never read, which keeps the pipe readable for a wait that begins later. The
    // ends are closed after the join, as the thread polls one of them until then.
    stopping_ = true;
    if (stopPipe_[1] >= 0) {
        const char byte = 0;
        [[maybe_unused]] const ssize_t written = ::write(stopPipe_[1], &byte, 1);
    }
    if (thread_.joinable())
        thread_.join();
    for (const int end : stopPipe_)
        if (end >= 0)
            ::close(end);
}

bool X11ClipboardReader::start()
{
    // The exchange both tests and claims the reader, so of two callers at once one gets false.
    // read() gives the claim back when its result is stored.
    if (busy_.exchange(true))
        return false;
    // A read that has ended leaves its thread joinable, and assigning to a joinable std::thread
    // ends the program. At most the tail of read(), with its call of done_, is waited for here.
    // For that reason done_ must not call start() itself: it would join the thread it runs on.
    if (thread_.joinable())
        thread_.join();
    {
        // Drops a result nobody took, so that take() can't pass off the previous read's text as
        // this one's.
        const std::lock_guard lock(mutex_);
        result_.reset();
    }
    thread_ = std::thread(&X11ClipboardReader::read, this);
    return true;
}

std::optional<X11ClipboardReader::Result> X11ClipboardReader::take()
{
    const std::lock_guard lock(mutex_);
    // Moves the result out, so each is handed over once; during a read, or after a second call,
    // there is nullopt.
    return std::exchange(result_, std::nullopt);
}

void X11ClipboardReader::read()
{
    Result result;
    int screenNumber = 0;
    const Xcb* const x = loadXcb();
    std::optional<Connection> connection;
    if (x)
        connection.emplace(x, &screenNumber);
    xcb_connection_t* const c = connection ? connection->c : nullptr;
    if (c && !x->connectionHasError(c)) {
        const xcb_screen_t* screen = nullptr;
        // Counts the number xcb_connect gave down to 0 along the list: for screen 1 the first root
        // is passed at 1 and the second taken at 0. A number beyond the list leaves screen null.
        // The screen data belongs to the connection and is valid as long as that is.
        for (auto it = x->setupRootsIterator(x->getSetup(c)); it.rem; --screenNumber, x->screenNext(&it))
            if (screenNumber == 0)
                screen = it.data;
        const xcb_atom_t clipboard = atomNamed(x, c, "CLIPBOARD"), utf8 = atomNamed(x, c, "UTF8_STRING"),
                         incr = atomNamed(x, c, "INCR"), property = atomNamed(x, c, "VELOMARIN_PASTE");
        const Reply<xcb_get_selection_owner_reply_t> owner(
            x->getSelectionOwnerReply(c, x->getSelectionOwner(c, clipboard), nullptr), &std::free);
        if (!screen || !owner || owner->owner == XCB_WINDOW_NONE) {
            result.answered = true; // nobody holds the clipboard: there is nothing to paste
        } else {
            const xcb_window_t window = x->generateId(c);
            // Property changes are selected as the window is created, before the conversion is
            // asked for, so that no piece of an incremental transfer can arrive unnoticed.
            const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
            x->createWindow(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                            XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
            xcb_atom_t target = utf8;
            x->convertSelection(c, window, clipboard, target, property, XCB_CURRENT_TIME);
            // xcb buffers requests, and neither polling for events nor poll() sends them: without
            // the flush the loop would wait for an answer to a question still in the buffer.
            x->flush(c);
            // Taking and deleting the property tells the owner of an INCR transfer to
            // send the next piece.
            const auto takeProperty = [&](xcb_atom_t* type) {
                // The length is counted in units of four bytes, so UINT32_MAX / 4 asks for nearly
                // 4 GiB and one request takes the whole value. That matters for the deletion too,
                // since the server deletes a property only when a read leaves nothing of it
                // behind.
                const Reply<xcb_get_property_reply_t> reply(
                    x->getPropertyReply(
                        c, x->getProperty(c, 1, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, UINT32_MAX / 4),
                        nullptr),
                    &std::free);
                *type = reply ? reply->type : xcb_atom_t{XCB_ATOM_NONE};
                if (!reply)
                    return std::string();
                // The value's length in bytes, whatever its format.
                const auto* bytes = static_cast<const char*>(x->getPropertyValue(reply.get()));
                return std::string(bytes, static_cast<std::size_t>(x->getPropertyValueLength(reply.get())));
            };
            bool incremental = false;
            std::string text;
            auto deadline = std::chrono::steady_clock::now() + patience_;
            while (!stopping_ && !result.answered) {
                // Queued events are used up before any wait. Reading a property's reply can pull
                // events off the socket into xcb's queue, where poll() on the descriptor wouldn't
                // see them.
                const Reply<xcb_generic_event_t> event(x->pollForEvent(c), &std::free);
                if (!event) {
                    if (x->connectionHasError(c))
                        break;
                    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        deadline - std::chrono::steady_clock::now());
                    if (left.count() <= 0)
                        break; // given up: the owner said nothing for the whole patience
                    pollfd waits[2] = {{x->getFileDescriptor(c), POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
                    ::poll(waits, stopPipe_[0] >= 0 ? 2 : 1, static_cast<int>(left.count()));
                    continue;
                }
                // The top bit marks an event sent by another client, as a selection's owner does:
                // 0x9F becomes 0x1F, which is XCB_SELECTION_NOTIFY.
                const auto kind = event->response_type & 0x7F;
                if (kind == XCB_SELECTION_NOTIFY) {
                    const auto* notify = reinterpret_cast<const xcb_selection_notify_event_t*>(event.get());
                    // No property means the owner refused the target. UTF8_STRING is tried first
                    // and STRING once after it, both within the same deadline; a second refusal
                    // counts as an answer with empty text.
                    if (notify->property == XCB_ATOM_NONE) {
                        if (target == XCB_ATOM_STRING) {
                            result.answered = true; // no text there
                        } else {
                            target = XCB_ATOM_STRING; // an owner that has Latin-1 text only
                            x->convertSelection(c, window, clipboard, target, property, XCB_CURRENT_TIME);
                            x->flush(c);
                        }
                        continue;
                    }
                    xcb_atom_t type = XCB_ATOM_NONE;
                    std::string value = takeProperty(&type);
                    x->flush(c);
                    // The value of an INCR property is a size, not text, so it is dropped. Its
                    // deletion in takeProperty() has already asked for the first piece.
                    if (type == incr) {
                        incremental = true;
                        deadline = std::chrono::steady_clock::now() + patience_;
                    } else {
                        text = std::move(value);
                        result.answered = true;
                    }
                } else if (kind == XCB_PROPERTY_NOTIFY && incremental) {
                    const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(event.get());
                    // Deleting the property raises an event of this kind as well, with another
                    // state. Taking that for a piece would read an empty property and end the
                    // transfer early.
                    if (change->atom != property || change->state != XCB_PROPERTY_NEW_VALUE)
                        continue;
                    xcb_atom_t type = XCB_ATOM_NONE;
                    const std::string piece = takeProperty(&type);
                    x->flush(c);
                    if (piece.empty())
                        result.answered = true; // the last, empty piece ends the transfer
                    text += piece;
                    // The patience applies to each piece and not to the whole: a large text may
                    // take far longer, as long as no gap between pieces reaches it.
                    deadline = std::chrono::steady_clock::now() + patience_;
                }
            }
            // Pieces of an unfinished transfer are dropped with text, so a half-received clipboard
            // is never pasted. Conversion waits for the whole text and goes by the target last
            // asked for.
            if (result.answered)
                result.utf8 = target == XCB_ATOM_STRING ? latin1ToUtf8(text) : std::move(text);
            x->destroyWindow(c, window);
            x->flush(c);
        }
    }
    {
        // The lock's scope ends before done_ is called, because take() locks the same mutex and
        // may be called from there.
        const std::lock_guard lock(mutex_);
        result_ = std::move(result);
    }
    // Cleared after the result is stored, since a start() let in earlier could have its reset
    // undone by this read's text. It comes before done_ so that whoever is told can start the next
    // read. While the reader is being destroyed, nobody is told.
    busy_ = false;
    if (!stopping_)
        done_();
}

} // namespace gui
