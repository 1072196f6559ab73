// click_to_clipboard WINDOW X Y: clicks at (X, Y) in the window's client area through the
// X server's test extension, as a user's click comes, and prints the milliseconds from the
// button's release to the moment the CLIPBOARD selection changes owner (XFixes), which is
// when other programs can have what the click made. Exit status 1 when no owner came
// within 30 seconds.
#include <xcb/xcb.h>
#include <xcb/xfixes.h>
#include <xcb/xtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto giveUpAfter = std::chrono::seconds(30);

template <typename Reply> std::unique_ptr<Reply, decltype(&std::free)> own(Reply* reply) { return {reply, &std::free}; }

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: click_to_clipboard WINDOW X Y\n");
        return 2;
    }
    const auto window = static_cast<xcb_window_t>(std::strtoul(argv[1], nullptr, 0));
    const auto x = static_cast<std::int16_t>(std::atoi(argv[2])), y = static_cast<std::int16_t>(std::atoi(argv[3]));
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "click_to_clipboard: no X server (DISPLAY)\n");
        return 2;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    auto version = own(xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 5, 0), nullptr));
    const char name[] = "CLIPBOARD";
    auto clipboard = own(xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr));
    auto place = own(xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, root, x, y), nullptr));
    if (!version || !clipboard || !place) {
        std::fprintf(stderr, "click_to_clipboard: no XFixes, or no window %s\n", argv[1]);
        return 2;
    }
    xcb_xfixes_select_selection_input(c, root, clipboard->atom, XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER);
    const std::uint8_t firstEvent = xcb_get_extension_data(c, &xcb_xfixes_id)->first_event;
    xcb_test_fake_input(c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root, place->dst_x, place->dst_y, 0);
    xcb_test_fake_input(c, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(c, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    // Sent and done by the server: the click is in the program's queue from here.
    own(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    const Clock::time_point clicked = Clock::now();
    while (Clock::now() - clicked < giveUpAfter) {
        auto event = own(xcb_poll_for_event(c));
        if (!event) {
            if (xcb_connection_has_error(c))
                break;
            std::this_thread::sleep_for(std::chrono::microseconds(100));
            continue;
        }
        if ((event->response_type & 0x7F) == firstEvent + XCB_XFIXES_SELECTION_NOTIFY) {
            std::printf("%.2f\n", std::chrono::duration<double, std::milli>(Clock::now() - clicked).count());
            xcb_disconnect(c);
            return 0;
        }
    }
    std::fprintf(stderr, "click_to_clipboard: the clipboard got no new owner within 30 s\n");
    xcb_disconnect(c);
    return 1;
}
