// window_map_time COMMAND [ARG...]: starts COMMAND, asks the X server every millisecond
// whether a window of that process (_NET_WM_PID) is mapped, and prints the milliseconds
// from the start to the first such answer. Then it waits for the window's content to
// settle: from the moment the window is found the X server reports each drawing into it
// (DAMAGE), and the content is settled once nothing was drawn for quietTime; it prints
// the milliseconds from the start to the last drawing before that, then ends the
// command. Exit status 1 when no window came within 30 seconds or the command ended
// first.
#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <set>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto pollInterval = std::chrono::milliseconds(1);
constexpr auto giveUpAfter = std::chrono::seconds(30);
// Longer than any pause between a start's paints, shorter than a text cursor's blink.
constexpr auto quietTime = std::chrono::milliseconds(250);

template <typename Reply> using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

template <typename Reply> Owned<Reply> own(Reply* reply) { return Owned<Reply>(reply, &std::free); }

xcb_atom_t atom(xcb_connection_t* x, const char* name)
{
    auto reply = own(xcb_intern_atom_reply(x, xcb_intern_atom(x, 0, std::strlen(name), name), nullptr));
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

std::vector<xcb_window_t> children(xcb_connection_t* x, xcb_window_t window)
{
    auto tree = own(xcb_query_tree_reply(x, xcb_query_tree(x, window), nullptr));
    if (!tree)
        return {};
    const xcb_window_t* first = xcb_query_tree_children(tree.get());
    return {first, first + xcb_query_tree_children_length(tree.get())};
}

// The windows of the process among the top-level windows and their children (a
// reparenting window manager puts the client window inside its frame). Windows seen
// to belong to another process are remembered and not asked again.
void findWindowsOf(xcb_connection_t* x, xcb_window_t root, xcb_atom_t pidAtom, pid_t pid, std::set<xcb_window_t>& ours,
                   std::set<xcb_window_t>& others)
{
    std::vector<xcb_window_t> candidates;
    for (xcb_window_t top : children(x, root)) {
        candidates.push_back(top);
        for (xcb_window_t inner : children(x, top))
            candidates.push_back(inner);
    }
    std::vector<std::pair<xcb_window_t, xcb_get_property_cookie_t>> asked;
    for (xcb_window_t w : candidates)
        if (!ours.count(w) && !others.count(w))
            asked.emplace_back(w, xcb_get_property(x, 0, w, pidAtom, XCB_ATOM_CARDINAL, 0, 1));
    for (auto& [w, cookie] : asked) {
        auto reply = own(xcb_get_property_reply(x, cookie, nullptr));
        if (reply && xcb_get_property_value_length(reply.get()) == 4) {
            const auto value = *static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
            (value == static_cast<std::uint32_t>(pid) ? ours : others).insert(w);
        }
        // Without the property yet: asked again on the next round.
    }
}

bool anyViewable(xcb_connection_t* x, const std::set<xcb_window_t>& windows)
{
    std::vector<xcb_get_window_attributes_cookie_t> asked;
    for (xcb_window_t w : windows)
        asked.push_back(xcb_get_window_attributes(x, w));
    bool viewable = false;
    for (auto cookie : asked) {
        auto reply = own(xcb_get_window_attributes_reply(x, cookie, nullptr));
        viewable = viewable || (reply && reply->map_state == XCB_MAP_STATE_VIEWABLE);
    }
    return viewable;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: window_map_time COMMAND [ARG...]\n");
        return 2;
    }
    xcb_connection_t* x = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(x)) {
        std::fprintf(stderr, "window_map_time: no X server (DISPLAY)\n");
        return 2;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
    const xcb_atom_t pidAtom = atom(x, "_NET_WM_PID");

    const Clock::time_point start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[1], argv + 1);
        std::perror("window_map_time: exec");
        _exit(127);
    }
    if (child < 0) {
        std::perror("window_map_time: fork");
        return 2;
    }

    const xcb_query_extension_reply_t* damage = xcb_get_extension_data(x, &xcb_damage_id);
    if (!damage || !damage->present) {
        std::fprintf(stderr, "window_map_time: the X server has no DAMAGE extension\n");
        return 2;
    }
    own(xcb_damage_query_version_reply(x, xcb_damage_query_version(x, 1, 1), nullptr));
    std::set<xcb_window_t> ours, others, watched;
    std::optional<Clock::time_point> mapped, lastDrawn;
    auto ms = [&](Clock::time_point t) { return std::chrono::duration<double, std::milli>(t - start).count(); };
    int status = 1;
    for (;;) {
        findWindowsOf(x, root, pidAtom, child, ours, others);
        for (xcb_window_t w : ours)
            if (watched.insert(w).second)
                xcb_damage_create(x, xcb_generate_id(x), w, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
        xcb_flush(x);
        while (auto event = own(xcb_poll_for_event(x)))
            if ((event->response_type & 0x7F) == damage->first_event + XCB_DAMAGE_NOTIFY)
                lastDrawn = Clock::now();
        if (!mapped && !ours.empty() && anyViewable(x, ours)) {
            mapped = Clock::now();
            std::printf("%.2f\n", ms(*mapped));
        }
        if (mapped && lastDrawn && Clock::now() - std::max(*lastDrawn, *mapped) > quietTime) {
            std::printf("%.2f\n", ms(*lastDrawn));
            status = 0;
            break;
        }
        if (waitpid(child, nullptr, WNOHANG) == child) {
            std::fprintf(stderr, "window_map_time: %s ended before it showed a window\n", argv[1]);
            xcb_disconnect(x);
            return 1;
        }
        if (Clock::now() - start > giveUpAfter) {
            std::fprintf(stderr, "window_map_time: no window of %s within 30 s\n", argv[1]);
            break;
        }
        std::this_thread::sleep_for(pollInterval);
    }
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    xcb_disconnect(x);
    return status;
}
