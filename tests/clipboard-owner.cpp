// A small X client for the paste tests: it takes the clipboard and answers slowly, never,
// or abandons an incremental transfer.
//
//   clipboard-owner silent           takes the clipboard and never answers
//   clipboard-owner abandon          answers with the start of an INCR transfer, then nothing
//   clipboard-owner late MS TEXT     answers with TEXT after MS milliseconds
//
// It prints "owner" once the clipboard is its own and "lost" when another program takes
// it (SelectionClear, as the window's copy key does), and runs until killed.
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <poll.h>
#include <string>

namespace {

xcb_connection_t* c = nullptr;
xcb_screen_t* screen = nullptr;

xcb_atom_t atom(const char* name)
{
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

void notify(const xcb_selection_request_event_t& request, xcb_atom_t property)
{
    xcb_selection_notify_event_t answer{};
    answer.response_type = XCB_SELECTION_NOTIFY;
    answer.time = request.time;
    answer.requestor = request.requestor;
    answer.selection = request.selection;
    answer.target = request.target;
    answer.property = property;
    xcb_send_event(c, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&answer));
    xcb_flush(c);
}

int own(const std::string& mode, int delayMs, const std::string& text)
{
    const xcb_window_t window = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    const xcb_atom_t clipboard = atom("CLIPBOARD"), targets = atom("TARGETS"), utf8 = atom("UTF8_STRING"),
                     incr = atom("INCR");
    xcb_set_selection_owner(c, window, clipboard, XCB_CURRENT_TIME);
    std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, clipboard), nullptr), &std::free);
    if (!owner || owner->owner != window)
        return 1;
    std::puts("owner");
    std::fflush(stdout);
    // A late answer is kept until it is due, while other events are still taken.
    xcb_selection_request_event_t due{};
    bool answerDue = false;
    auto dueAt = std::chrono::steady_clock::now();
    for (;;) {
        xcb_generic_event_t* event = xcb_poll_for_event(c);
        if (!event) {
            if (xcb_connection_has_error(c))
                return 1;
            int wait = -1;
            if (answerDue) {
                const auto left =
                    std::chrono::duration_cast<std::chrono::milliseconds>(dueAt - std::chrono::steady_clock::now())
                        .count();
                if (left <= 0) {
                    xcb_change_property(c, XCB_PROP_MODE_REPLACE, due.requestor, due.property, utf8, 8,
                                        static_cast<std::uint32_t>(text.size()), text.data());
                    notify(due, due.property);
                    answerDue = false;
                    continue;
                }
                wait = static_cast<int>(left);
            }
            pollfd ready{xcb_get_file_descriptor(c), POLLIN, 0};
            ::poll(&ready, 1, wait);
            continue;
        }
        if ((event->response_type & 0x7F) == XCB_SELECTION_CLEAR) {
            std::puts("lost");
            std::fflush(stdout);
        } else if ((event->response_type & 0x7F) == XCB_SELECTION_REQUEST) {
            const auto request = *reinterpret_cast<xcb_selection_request_event_t*>(event);
            if (request.target == targets) {
                const xcb_atom_t offered[] = {targets, utf8};
                xcb_change_property(c, XCB_PROP_MODE_REPLACE, request.requestor, request.property, XCB_ATOM_ATOM, 32, 2,
                                    offered);
                notify(request, request.property);
            } else if (mode == "abandon") {
                const std::uint32_t size = 1 << 20;
                xcb_change_property(c, XCB_PROP_MODE_REPLACE, request.requestor, request.property, incr, 32, 1, &size);
                notify(request, request.property);
            } else if (mode == "late") {
                due = request;
                answerDue = true;
                dueAt = std::chrono::steady_clock::now() + std::chrono::milliseconds(delayMs);
            } // silent: no answer at all
        }
        std::free(event);
    }
}

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    int screenNumber = 0;
    c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c))
        return 2;
    auto roots = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (; screenNumber > 0; --screenNumber)
        xcb_screen_next(&roots);
    screen = roots.data;
    if (mode == "silent" || mode == "abandon")
        return own(mode, 0, "");
    if (mode == "late" && argc == 4)
        return own(mode, std::atoi(argv[2]), argv[3]);
    std::fputs("usage: clipboard-owner silent | abandon | late MS TEXT\n", stderr);
    return 2;
}
