// Start-up, events, fonts and the clipboard on Qt GUI; the window and its controls are
// in gui/widgets.cpp, which alone needs Qt Widgets.
#include "gui/gui.h"
#include "encode/fontnames.h"
#include "files/files.h"
#include "encode/picture.h"
#include "gui/runtime.h"

#include <QClipboard>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <QMimeData>
#include <QScreen>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <QSocketNotifier>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <xcb/xcb.h>
#include <cmath>
#include <csignal>
#include <malloc.h>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fcntl.h>
#include <map>
#include <memory>
#include <optional>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

namespace gui {

namespace {

struct Event {
    int number;
    int source;
    KeyPress key;
    std::u16string text;
    PointerAction pointer = {};
    OptionPick option = {};
    ScrollPosition scroll = {};
};

} // namespace

struct Runtime::State {
    std::unique_ptr<QGuiApplication> application; // a QApplication with the windows
    bool widgets = false;
    std::map<int, std::unique_ptr<Font>> fonts;
    std::map<QString, QString> privateFamilies; // face asked for -> family registered
    // Without a display: each private family's bytes, and the copy outlines come from.
    std::map<QString, std::vector<std::uint8_t>> privateBytes;
    std::map<QString, QString> outlineFamilies;
    std::deque<Event> events;
    EventDetail last;
    std::unique_ptr<QSocketNotifier> signalNotifier;
    int signalPipe[2] = {-1, -1};
    double headlessDpi = standardDpi;
    QString desktopEntry;
    std::vector<std::span<const std::uint8_t>> iconPngs;
    WindowsPart windowsPart; // the runtime's maker gave it when it links the windows
    bool cleanupRegistered = false;
    // How Qt's messages are read while it starts (endOnFatal) and after (endOnDisplayLoss).
    bool startingHeadless = false;
    bool displayUnreachable = false;
    QtMessageHandler qtHandler = nullptr;
    // Set by returnFreeMemory: the event loop gives back once more what the command's
    // aftermath freed, when it is about to wait.
    bool trimWhenIdle = false;
    std::vector<std::pair<const std::type_info*, std::unique_ptr<RuntimePart>>> parts;
};

namespace {

// The runtime main holds: what Qt calls back (its message handler, the signal handler,
// a widget's event) reaches the layer through functions that take no state, and finds it
// here. Atomic, so that the signal handler may read it.
std::atomic<Runtime::State*> current{nullptr};

Runtime::State& runtime()
{
    Runtime::State* const state = current.load();
    if (!state) {
        std::fprintf(stderr, "velomarin: the platform layer was called without its runtime\n");
        std::abort();
    }
    return *state;
}

WindowsPart& linkedWindows() { return runtime().windowsPart; }

constexpr double pointsPerInch = 72;

int emPixels(double points, double dpi) { return static_cast<int>(std::lround(points * dpi / pointsPerInch)); }

// Device pixels per 1/96-inch unit: what the platform scales controls by.
double screenScale()
{
    QScreen* screen = runtime().widgets ? QGuiApplication::primaryScreen() : nullptr;
    return screen ? screen->devicePixelRatio() : 1.0;
}

// Qt ends a process it can't start with a fatal message and abort(). A window with no
// display to go to ends as it does whenever it can't be opened: at once, with exit code
// 0. Any other failure to start (no platform plugin could be loaded, say for want of
// file descriptors) is a failure, exit code 1, for the window and the headless runtime
// alike. Qt's messages still go to standard error.

bool shortOfResources(int error) { return error == EMFILE || error == ENFILE || error == ENOMEM; }

bool noDisplayNamed()
{
    const auto unset = [](const char* name) {
        const char* value = std::getenv(name);
        return !value || !*value;
    };
    return unset("DISPLAY") && unset("WAYLAND_DISPLAY");
}

// Once the window runs: Qt's messages go on as before, but the display's loss ends the
// process at once. Qt would call exit() right after this message, whose destructors of
// Qt's own threads and connections were seen to hang the window for good; nothing of
// ours is left to finish then but the temporary files.
void endOnDisplayLoss(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (!message.startsWith(QLatin1String("The X11 connection broke"))) {
        if (runtime().qtHandler)
            runtime().qtHandler(type, context, message);
        else
            std::fprintf(stderr, "%s\n", qPrintable(message));
        return;
    }
    std::fprintf(stderr, "%s\n", qPrintable(message));
    files::removeTemporaryFiles();
    std::_Exit(1);
}

void endOnFatal(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    const int error = errno;
    // Drawing without a display, Qt's own chatter (no XDG_RUNTIME_DIR outside a login
    // session, say) is not for the command line's user: only what ends it is told.
    if (!runtime().startingHeadless || type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", qPrintable(message));
    // Out of descriptors, connecting fails as if there were no display: it is not that.
    if ((message.contains(QLatin1String("could not connect to display")) ||
         message.contains(QLatin1String("Failed to create wl_display"))) &&
        !shortOfResources(error))
        runtime().displayUnreachable = true;
    if (type != QtFatalMsg)
        return;
    files::removeTemporaryFiles();
    if (!runtime().startingHeadless && (runtime().displayUnreachable || noDisplayNamed()))
        std::_Exit(0);
    std::fprintf(stderr, "%s: could not start %s\n", program_invocation_short_name,
                 runtime().startingHeadless ? "drawing without a display" : "the window");
    std::_Exit(1);
}

// What keeps the window's platform from its display, found before Qt tries, as Qt ends
// the process when it can't connect: no display named, or an X11 display that can't be
// reached. What else goes wrong (a Wayland display, a plugin that can't be loaded) is
// left to endOnFatal.
std::optional<base::Failure> displayProblem()
{
    const char* const chosen = std::getenv("QT_QPA_PLATFORM");
    const std::string platform = chosen ? chosen : "";
    const bool onDisplay = platform.empty() || platform.rfind("xcb", 0) == 0 || platform.rfind("wayland", 0) == 0;
    if (!onDisplay)
        return std::nullopt;
    if (noDisplayNamed())
        return base::Failure{base::Fault::noDisplay, "neither DISPLAY nor WAYLAND_DISPLAY names a display"};
    const char* const wayland = std::getenv("WAYLAND_DISPLAY");
    if (platform.rfind("xcb", 0) != 0 && (!platform.empty() || (wayland && *wayland)))
        return std::nullopt;
    // libxcb is what Qt's X11 platform connects with: loaded here, it stays for Qt.
    void* const library = ::dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
    const auto connect =
        library ? reinterpret_cast<decltype(&::xcb_connect)>(::dlsym(library, "xcb_connect")) : nullptr;
    const auto hasError =
        library ? reinterpret_cast<decltype(&::xcb_connection_has_error)>(::dlsym(library, "xcb_connection_has_error"))
                : nullptr;
    const auto disconnect =
        library ? reinterpret_cast<decltype(&::xcb_disconnect)>(::dlsym(library, "xcb_disconnect")) : nullptr;
    if (!connect || !hasError || !disconnect)
        return std::nullopt;
    errno = 0;
    xcb_connection_t* const connection = connect(nullptr, nullptr);
    const int error = errno;
    const bool failed = hasError(connection) != 0;
    disconnect(connection);
    if (!failed)
        return std::nullopt;
    const char* const display = std::getenv("DISPLAY");
    const std::string what = std::string("could not connect to display ") + (display ? display : "");
    // Out of descriptors, connecting fails as if there were no display: it is not that.
    if (shortOfResources(error))
        return base::Failure{base::Fault::cannotStart, what + ": " + std::strerror(error)};
    return base::Failure{base::Fault::noDisplay, what};
}

// SIGTERM, SIGHUP and SIGINT end the window as a close does, once the command under way
// is done: the handler only writes the signal's number into a pipe, which the event loop
// watches like any other source of events. An open menu runs a loop of its own, which
// would hold the event until the user closed it: it is closed.
void noteSignal(int number)
{
    const int saved = errno;
    const auto byte = static_cast<unsigned char>(number);
    if (Runtime::State* const state = current.load()) [[maybe_unused]]
        const ssize_t written = ::write(state->signalPipe[1], &byte, 1);
    errno = saved;
}

void readSignals()
{
    unsigned char byte = 0;
    while (::read(runtime().signalPipe[0], &byte, 1) == 1)
        postEvent(byte == SIGINT ? interruptEvent : closeEvent, 0);
    if (linkedWindows().endNestedLoops)
        linkedWindows().endNestedLoops();
}

void watchEndingSignals()
{
    if (runtime().signalPipe[0] < 0 && ::pipe2(runtime().signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    Runtime::State& r = runtime();
    r.signalNotifier = std::make_unique<QSocketNotifier>(runtime().signalPipe[0], QSocketNotifier::Read);
    QObject::connect(r.signalNotifier.get(), &QSocketNotifier::activated, readSignals);
    struct sigaction action { };
    action.sa_handler = noteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int number : {SIGTERM, SIGHUP, SIGINT})
        ::sigaction(number, &action, nullptr);
}

void restoreEndingSignals()
{
    for (const int number : {SIGTERM, SIGHUP, SIGINT})
        std::signal(number, SIG_DFL);
}

} // namespace

Runtime::Runtime(const WindowsPart* windows)
{
    auto state = std::make_unique<State>();
    if (windows)
        state->windowsPart = *windows;
    State* expected = nullptr;
    if (current.compare_exchange_strong(expected, state.get()))
        state_ = std::move(state);
}

Runtime::~Runtime()
{
    if (!state_)
        return;
    if (state_->application)
        shutdown();
    // Each part goes before those made ahead of it, which it may still use.
    while (!state_->parts.empty())
        state_->parts.pop_back();
    for (const int end : state_->signalPipe)
        if (end >= 0)
            ::close(end);
    current.store(nullptr);
}

std::unique_ptr<RuntimePart>& runtimeSlot(const std::type_info& part)
{
    auto& parts = runtime().parts;
    for (auto& [type, held] : parts)
        if (*type == part)
            return held;
    return parts.emplace_back(&part, nullptr).second;
}

void postEvent(int number, int source, KeyPress key, std::u16string text)
{
    runtime().events.push_back({number, source, std::move(key), std::move(text)});
}

void postScrollEvent(int source, ScrollPosition at)
{
    runtime().events.push_back({scrollEvent, source, {}, {}, {}, {}, at});
}

void postPointerEvent(int source, const PointerAction& pointer)
{
    runtime().events.push_back({pointerEvent, source, {}, {}, pointer});
}

void postOptionEvent(const OptionPick& pick) { runtime().events.push_back({optionEvent, 0, {}, {}, {}, pick}); }

QString toQString(std::u16string_view text)
{
    return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

std::u16string toU16(const QString& text)
{
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size()));
}

int takeQueuedEvent()
{
    Runtime::State& r = runtime();
    if (r.events.empty())
        return 0;
    Event event = std::move(r.events.front());
    r.events.pop_front();
    r.last.source = event.source;
    if (event.number == keyEvent)
        r.last.key = std::move(event.key);
    if (event.number == inputTextEvent || event.number == composingEvent || event.number == clipboardTextEvent)
        r.last.text = std::move(event.text);
    if (event.number == pointerEvent)
        r.last.pointer = event.pointer;
    if (event.number == scrollEvent)
        r.last.scroll = event.scroll;
    if (event.number == optionEvent)
        r.last.option = event.option;
    // Wherever the click came from (the window, the strip, a test's), one typed command.
    if (event.number == clickEvent && (event.source == directSwitch || event.source == stripBackKey)) {
        r.last.command = event.source == directSwitch ? WindowCommand::switchDirectMode : WindowCommand::windowBack;
        return commandEvent;
    }
    return event.number;
}

std::u16string pathForDisplay(std::string_view path)
{
    const QString name = QFile::decodeName(QByteArray(path.data(), static_cast<qsizetype>(path.size())));
    return name.toStdU16String();
}

namespace {

// The installed data folder as seen from the installed programs' folder, ending in '/'.
constexpr char installedDataFromProgram[] = VELOMARIN_DATA_FROM_BIN;

// No display: Qt's offscreen platform draws. A program that needs no system font keeps
// a font configuration named after it ("NAME.fonts.conf"), unless the user chose another:
// beside it in the build, in its data folder when installed. Fontconfig also reads every
// template in its system folder at start; rooted in the configuration's folder it finds
// none, and finds the configuration at the top.
void prepareHeadless()
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (std::getenv("FONTCONFIG_FILE") || std::getenv("FONTCONFIG_SYSROOT"))
        return;
    const std::string program = files::programPath();
    const std::string programFolder = files::directoryOf(program);
    const std::string configuration = program.substr(programFolder.size()) + ".fonts.conf";
    for (const std::string& folder : {programFolder, programFolder + installedDataFromProgram}) {
        if (const auto length = files::fileLength(folder + configuration); length && *length > 0) {
            ::setenv("FONTCONFIG_SYSROOT", folder.c_str(), 1);
            ::setenv("FONTCONFIG_FILE", ("/" + configuration).c_str(), 1);
            return;
        }
    }
}

} // namespace

void setApplicationIdentity(std::string_view desktopEntry, std::span<const std::span<const std::uint8_t>> iconPngs)
{
    runtime().desktopEntry = QString::fromUtf8(desktopEntry.data(), static_cast<qsizetype>(desktopEntry.size()));
    runtime().iconPngs.assign(iconPngs.begin(), iconPngs.end());
}

namespace {

QIcon applicationIcon(const std::vector<std::span<const std::uint8_t>>& pngs)
{
    QIcon icon;
    for (const std::span<const std::uint8_t> png : pngs) {
        QPixmap pixmap;
        if (pixmap.loadFromData(png.data(), static_cast<uint>(png.size()), "PNG"))
            icon.addPixmap(pixmap);
    }
    return icon;
}

// Qt's raster engine shares large fills among the threads of the global pool and waits
// for them all; with no pool thread running, and none that can be started (the address
// space running out), it would wait for good. So the pool's threads are started here,
// with small stacks, and kept for the whole run: a drawing whose thread can't be started
// later runs on one of them. False when not even one could be started.
bool startDrawingThreads()
{
    QThreadPool* pool = QThreadPool::globalInstance();
    const int count = std::clamp(QThread::idealThreadCount(), 1, 4);
    pool->setMaxThreadCount(count);
    pool->setStackSize(512 * 1024);
    pool->setExpiryTimeout(-1);
    const auto arrived = std::make_shared<QSemaphore>();
    const auto release = std::make_shared<QSemaphore>();
    for (int i = 0; i < count; ++i)
        pool->start([arrived, release] {
            arrived->release();
            release->acquire();
        });
    // Each waits until all have come, so that every task gets a thread of its own.
    const bool one = arrived->tryAcquire(1, 30000);
    arrived->tryAcquire(count - 1, 2000);
    release->release(count);
    return one;
}

} // namespace

base::Result<void> start(int& argc, char** argv, Mode mode, double headlessDpi)
{
    if (runtime().application)
        return {};
    if (mode == Mode::windows)
        if (std::optional<base::Failure> problem = displayProblem())
            return *problem;
    runtime().headlessDpi = headlessDpi > 0 ? headlessDpi : standardDpi;
    if (mode == Mode::headless)
        prepareHeadless();
    // Positions are in 1/96 inch and Qt's device-independent pixels are exactly that.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    runtime().widgets = mode == Mode::windows && linkedWindows().makeApplication;
    // A write beyond the file-size limit then fails with EFBIG, as a full disk does,
    // instead of killing the process halfway through a file.
    std::signal(SIGXFSZ, SIG_IGN);
    // One malloc arena for every thread: glibc otherwise reserves 64 MiB of address space
    // for each thread that allocates (Qt's X event reader, the measuring threads), over
    // 100 MiB never used, and under an address-space limit the reader's allocation then
    // fails and libxcb closes the display connection, ending the window.
    mallopt(M_ARENA_MAX, 1);
    // Large blocks (a long line's inks, its PNG) come straight from the system and go back
    // to it when freed: glibc otherwise raises this threshold at the first such block
    // freed, and then keeps the memory of every later picture for the process.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    // However the process ends, exit() included, no temporary file of ours stays behind.
    if (!runtime().cleanupRegistered)
        runtime().cleanupRegistered = std::atexit(files::removeTemporaryFiles) == 0;
    runtime().startingHeadless = !runtime().widgets;
    // Qt's own event dispatcher: GLib's aborts the process when it runs out of file
    // descriptors, where Qt's ends with a fatal message that endOnFatal handles.
    ::setenv("QT_NO_GLIB", "1", 0);
    // The window speaks German, English or toki pona, all in Latin letters: its faces are
    // matched for them, not for the desktop's language (under ja_JP fontconfig gives
    // the Latin captions a Japanese bitmap face). A language the user set stays.
    if (runtime().widgets)
        ::setenv("FC_LANG", "en", 0);
    const QtMessageHandler previous = qInstallMessageHandler(endOnFatal);
    if (runtime().widgets && !runtime().desktopEntry.isEmpty())
        QGuiApplication::setDesktopFileName(runtime().desktopEntry);
    if (runtime().widgets)
        runtime().application = linkedWindows().makeApplication(argc, argv);
    else
        runtime().application = std::make_unique<QGuiApplication>(argc, argv);
    if (!runtime().startingHeadless) {
        runtime().qtHandler = previous;
        qInstallMessageHandler(endOnDisplayLoss);
    }
    QGuiApplication::setQuitOnLastWindowClosed(false);
    if (!startDrawingThreads())
        return base::Failure{base::Fault::cannotStart, "no thread for drawing could be started"};
    if (runtime().widgets) {
        watchEndingSignals();
        if (const QIcon icon = applicationIcon(runtime().iconPngs); !icon.isNull())
            QGuiApplication::setWindowIcon(icon);
    }
    return {};
}

void shutdown()
{
    Runtime::State& r = runtime();
    files::closeAllOutputFiles();
    if (r.signalNotifier) {
        restoreEndingSignals();
        r.signalNotifier.reset();
    }
    if (linkedWindows().closeWindows)
        linkedWindows().closeWindows();
    r.fonts.clear();
    r.events.clear();
    releaseImages();
    r.application.reset();
}

int nextEvent()
{
    Runtime::State& r = runtime();
    if (!r.application)
        return closeEvent;
    while (r.events.empty()) {
        if (runtime().trimWhenIdle) {
            // Once what the last command left for Qt (repaints, deferred deletions) is
            // done, and before the wait.
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            runtime().trimWhenIdle = false;
            ::malloc_trim(0);
            continue;
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::EventLoopExec);
    }
    return takeQueuedEvent();
}

bool eventsPending() { return !runtime().events.empty(); }

const EventDetail& eventDetail() { return runtime().last; }

namespace {

// Larger than any font a program registers for itself.
constexpr std::size_t maximumFontBytes = std::size_t{64} << 20;

} // namespace

base::Result<void> addPrivateFont(const std::string& path, std::span<const std::uint8_t> expected)
{
    if (!runtime().application)
        return base::Failure{base::Fault::cannotStart, "no runtime"};
    auto read = files::readWholeFile(path, expected.empty() ? maximumFontBytes : expected.size());
    if (!read)
        return read.failure();
    const base::Failure badFont{base::Fault::badFont, path};
    if (read->empty() ||
        (!expected.empty() && !std::equal(read->begin(), read->end(), expected.begin(), expected.end())))
        return badFont;
    std::vector<std::uint8_t> bytes = std::move(*read);
    const std::vector<std::u16string> families = encode::fontFamilyNames(bytes);
    // A font of the same family installed on the system could be chosen in place of
    // ours: register ours under a family name that no other font has.
    const QStringList installed = QFontDatabase::families();
    for (const std::u16string& family : families) {
        if (installed.contains(toQString(family), Qt::CaseInsensitive)) {
            std::vector<std::uint8_t> renamed = encode::withFamilyName(bytes, family, family + u" (velomarin private)");
            if (!renamed.empty())
                bytes = std::move(renamed);
            break;
        }
    }
    const int fontId = QFontDatabase::addApplicationFontFromData(
        QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())));
    if (fontId < 0)
        return badFont;
    const QStringList added = QFontDatabase::applicationFontFamilies(fontId);
    if (added.isEmpty())
        return badFont;
    for (const std::u16string& family : families)
        runtime().privateFamilies[toQString(family).toLower()] = added.front();
    runtime().privateFamilies[added.front().toLower()] = added.front();
    if (runtime().startingHeadless)
        runtime().privateBytes[added.front().toLower()] = std::move(bytes);
    return {};
}

QFont outlineFont(const QFont& font)
{
    Runtime::State& r = runtime();
    const QString key = font.family().toLower();
    auto twin = r.outlineFamilies.find(key);
    if (twin == r.outlineFamilies.end()) {
        QString family;
        if (const auto found = r.privateBytes.find(key); found != r.privateBytes.end()) {
            const std::vector<std::uint8_t> renamed =
                encode::withFamilyName(found->second, toU16(font.family()), toU16(font.family()) + u" (outlines)");
            const int id = renamed.empty() ? -1
                                           : QFontDatabase::addApplicationFontFromData(
                                                 QByteArray(reinterpret_cast<const char*>(renamed.data()),
                                                            static_cast<qsizetype>(renamed.size())));
            const QStringList added = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
            if (!added.isEmpty())
                family = added.front();
        }
        twin = r.outlineFamilies.emplace(key, family).first;
    }
    if (twin->second.isEmpty())
        return font;
    QFont copy = font;
    copy.setFamily(twin->second);
    return copy;
}

double displayDpi()
{
    Runtime::State& r = runtime();
    if (!r.application)
        return standardDpi;
    if (!r.widgets)
        return r.headlessDpi;
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInchY() * screen->devicePixelRatio() : standardDpi;
}

int makeFont(int slot, std::u16string_view face, double points, int flags)
{
    if (!runtime().application || slot < 0 || points <= 0)
        return 0;
    QString family = toQString(face);
    if (auto found = runtime().privateFamilies.find(family.toLower()); found != runtime().privateFamilies.end())
        family = found->second;
    QFont font(family);
    font.setWeight(QFont::Normal);
    if (flags & fontProofQuality)
        font.setStyleStrategy(QFont::PreferAntialias);
    const double dpi = displayDpi();
    QFont onControls = font, inImages = font;
    onControls.setPixelSize(emPixels(points, dpi / screenScale()));
    inImages.setPixelSize(emPixels(points, dpi));
    runtime().fonts[slot] = std::make_unique<Font>(Font{onControls, inImages});
    return 1;
}

FontHandle fontHandle(int slot)
{
    auto found = runtime().fonts.find(slot);
    return found == runtime().fonts.end() ? nullptr : found->second.get();
}

namespace {

// Every clipboard call changes the clipboard exactly once. Under Wayland a second
// selection set within the same input event replaces the first one's source, and the
// compositor may keep neither: a command's content is therefore set in one go.
bool setClipboard(std::unique_ptr<QMimeData> data)
{
    if (!runtime().application)
        return false;
    QGuiApplication::clipboard()->setMimeData(data.release());
    return true;
}

QByteArray toByteArray(const std::vector<std::uint8_t>& bytes)
{
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

} // namespace

bool emptyClipboard()
{
    // Owning the clipboard with nothing on it removes whatever another program offered.
    return setClipboard(std::make_unique<QMimeData>());
}

bool putClipboardText(std::u16string_view text)
{
    auto data = std::make_unique<QMimeData>();
    data->setText(toQString(text));
    return setClipboard(std::move(data));
}

std::u16string clipboardText()
{
    if (!runtime().application)
        return {};
    return toU16(QGuiApplication::clipboard()->text());
}

namespace {

// The picture on the clipboard: its PNG bytes, held or made when asked for; the bitmap
// is made from them only when a program asks for it, so that a long line's picture is
// held compressed alone.
class PictureMimeData : public QMimeData {
public:
    explicit PictureMimeData(QByteArray png)
        : png_(std::move(png))
    {
    }
    explicit PictureMimeData(std::function<std::vector<std::uint8_t>()> make)
        : make_(std::move(make))
    {
    }
    QStringList formats() const override { return {pngType(), bmpType()}; }
    bool hasFormat(const QString& type) const override { return type == pngType() || type == bmpType(); }

protected:
    QVariant retrieveData(const QString& type, QMetaType) const override
    {
        if (type == pngType())
            return png();
        if (type == bmpType())
            return bitmap();
        return {};
    }

private:
    static QString pngType() { return QStringLiteral("image/png"); }
    static QString bmpType() { return QStringLiteral("image/bmp"); }

    // Empty when memory runs out: the asking program then gets nothing.
    QByteArray png() const
    {
        if (!make_)
            return png_;
        try {
            return toByteArray(make_());
        } catch (const std::bad_alloc&) {
            return {};
        }
    }

    QByteArray bitmap() const
    {
        try {
            std::vector<std::uint8_t> bmp;
            {
                const QByteArray png = this->png();
                const encode::DecodedRows rows = encode::decodeOwnPng(
                    reinterpret_cast<const std::uint8_t*>(png.constData()), static_cast<std::size_t>(png.size()));
                if (rows.rgb.empty())
                    return {};
                bmp = encode::encodeBmp(
                    {rows.rgb.data(), 3 * static_cast<std::int64_t>(rows.width), rows.width, rows.height});
            } // the rows go before the copy Qt keeps is made
            return QByteArray(reinterpret_cast<const char*>(bmp.data()), static_cast<qsizetype>(bmp.size()));
        } catch (const std::bad_alloc&) {
            return {};
        }
    }

    QByteArray png_;
    std::function<std::vector<std::uint8_t>()> make_;
};

} // namespace

bool putClipboardPng(std::vector<std::uint8_t> png)
{
    if (!runtime().application)
        return false;
    if (png.empty()) {
        emptyClipboard();
        return false;
    }
    QByteArray bytes = toByteArray(png);
    png = {}; // one copy at a time
    return setClipboard(std::make_unique<PictureMimeData>(std::move(bytes)));
}

bool putClipboardPngMaker(std::function<std::vector<std::uint8_t>()> make)
{
    if (!runtime().application || !make)
        return false;
    return setClipboard(std::make_unique<PictureMimeData>(std::move(make)));
}

void returnFreeMemory()
{
    ::malloc_trim(0);
    runtime().trimWhenIdle = true;
}

} // namespace gui
