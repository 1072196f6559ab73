// Follows the keyboard focus over the accessibility bus: programs tell it (as they tell a
// screen reader) which of their widgets gained the focus, and each such widget is asked
// its role. Programs send these events only while someone has registered for them, and
// only when the focus moves: the widget focused already when following begins is looked
// for in the programs' trees.
#include "gui/passwordfocus.h"

#include "gui/gui.h"
#include "gui/runtime.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdlib>
#include <unistd.h>
#include <optional>
#include <utility>
#include <vector>

namespace gui {

namespace {

constexpr char registryService[] = "org.a11y.atspi.Registry";
constexpr char registryPath[] = "/org/a11y/atspi/registry";
constexpr char registryInterface[] = "org.a11y.atspi.Registry";
constexpr char focusEvent[] = "object:state-changed:focused";
constexpr unsigned passwordTextRole = 40; // ATSPI_ROLE_PASSWORD_TEXT
constexpr int askTimeoutMilliseconds = 2000;
const QString connectionName = QStringLiteral("velomarin-accessibility");
const QString accessibleInterface = QStringLiteral("org.a11y.atspi.Accessible");
const QString rootPath = QStringLiteral("/org/a11y/atspi/accessible/root");
// AT-SPI's state set is two 32-bit words; these are bits of the first.
constexpr unsigned activeState = 1u << 1; // ATSPI_STATE_ACTIVE
constexpr unsigned focusedState = 1u << 12; // ATSPI_STATE_FOCUSED
constexpr int matchAll = 1; // ATSPI_Collection_MATCH_ALL: an empty list matches
constexpr unsigned canonicalOrder = 1; // ATSPI_Collection_SORT_ORDER_CANONICAL
// The search for the widget focused at the start: everything it asks, together, takes no
// longer than this (it runs as direct mode comes on), and a tree walked is walked this far.
constexpr auto searchTime = std::chrono::milliseconds(1500);
constexpr int searchedWidgets = 3000;

// A widget on the accessibility bus: the program's bus name and the widget's path.
struct Widget {
    QString service;
    QString path;
};

std::vector<Widget> widgetsIn(const QDBusMessage& answer)
{
    std::vector<Widget> found;
    if (answer.type() != QDBusMessage::ReplyMessage || answer.arguments().isEmpty())
        return found;
    const QDBusArgument list = answer.arguments().constFirst().value<QDBusArgument>();
    list.beginArray();
    while (!list.atEnd()) {
        Widget widget;
        QDBusObjectPath path;
        list.beginStructure();
        list >> widget.service >> path;
        list.endStructure();
        widget.path = path.path();
        found.push_back(std::move(widget));
    }
    list.endArray();
    return found;
}

// Collection's rule for "every widget with the focused state", whatever else it is.
QVariant focusedRule()
{
    QDBusArgument rule;
    rule.beginStructure();
    rule << QList<int>{static_cast<int>(focusedState), 0} << matchAll;
    rule.beginMap(QMetaType::fromType<QString>(), QMetaType::fromType<QString>());
    rule.endMap();
    rule << matchAll << QList<int>{} << matchAll << QStringList{} << matchAll << false;
    rule.endStructure();
    return QVariant::fromValue(rule);
}

// The accessibility bus's address: given by the session, or asked of the session bus.
QString accessibilityBus()
{
    if (const char* given = std::getenv("AT_SPI_BUS_ADDRESS"); given && *given)
        return QString::fromLocal8Bit(given);
    // Without a session bus named, libdbus would launch one for the display.
    if (const char* session = std::getenv("DBUS_SESSION_BUS_ADDRESS"); !session || !*session)
        return {};
    QDBusMessage ask = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                                      QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"));
    const QDBusMessage answer = QDBusConnection::sessionBus().call(ask, QDBus::Block, askTimeoutMilliseconds);
    if (answer.type() != QDBusMessage::ReplyMessage || answer.arguments().isEmpty())
        return {};
    return answer.arguments().constFirst().toString();
}

class AccessibleFocus final : public QObject, public PasswordFocus {
    Q_OBJECT

public:
    explicit AccessibleFocus(QDBusConnection bus)
        : bus_(std::move(bus))
    {
    }

    ~AccessibleFocus() override
    {
        bus_.call(QDBusMessage::createMethodCall(registryService, registryPath, registryInterface,
                                                 QStringLiteral("DeregisterEvent"))
                      << QString::fromLatin1(focusEvent),
                  QDBus::NoBlock);
        QDBusConnection::disconnectFromBus(connectionName);
    }

    bool start()
    {
        if (!bus_.connect(QString(), QString(), QStringLiteral("org.a11y.atspi.Event.Object"),
                          QStringLiteral("StateChanged"), this, SLOT(stateChanged(QDBusMessage))))
            return false;
        const QDBusMessage registered =
            bus_.call(QDBusMessage::createMethodCall(registryService, registryPath, registryInterface,
                                                     QStringLiteral("RegisterEvent"))
                          << QString::fromLatin1(focusEvent) << QStringList() << QString(),
                      QDBus::Block, askTimeoutMilliseconds);
        if (registered.type() != QDBusMessage::ReplyMessage)
            return false;
        // Focus events from here on are newer than what this finds, and are read after it.
        if (const std::optional<Widget> focused = focusedNow()) {
            focused_ = focused->service + focused->path;
            password_ = roleOf(*focused) == passwordTextRole;
            if (password_)
                postEvent(directTargetEvent, 0);
        }
        return true;
    }

    bool passwordFocused() const override { return password_; }

private slots:
    // (kind, gained, detail, value, properties): a widget gained or lost the focus.
    void stateChanged(const QDBusMessage& event)
    {
        const QList<QVariant> arguments = event.arguments();
        if (arguments.size() < 2 || arguments[0].toString() != QLatin1String("focused"))
            return;
        const QString widget = event.service() + event.path();
        if (arguments[1].toInt() == 0) {
            if (widget == focused_)
                settle(QString(), false);
            return;
        }
        focused_ = widget;
        const QDBusMessage ask = QDBusMessage::createMethodCall(
            event.service(), event.path(), QStringLiteral("org.a11y.atspi.Accessible"), QStringLiteral("GetRole"));
        auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(ask, askTimeoutMilliseconds), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, widget](QDBusPendingCallWatcher* done) {
            const QDBusPendingReply<unsigned> role = *done;
            done->deleteLater();
            if (widget == focused_) // not overtaken by a later focus
                settle(widget, role.isValid() && role.value() == passwordTextRole);
        });
    }

private:
    // Asked of the bus with what is left of the search's time.
    QDBusMessage ask(const Widget& widget, const QString& interface, const QString& method,
                     const QList<QVariant>& arguments = {})
    {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(searchEnd_ - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return {};
        QDBusMessage call = QDBusMessage::createMethodCall(widget.service, widget.path, interface, method);
        call.setArguments(arguments);
        return bus_.call(call, QDBus::Block, static_cast<int>(left.count()));
    }

    bool isThisProcess(const QString& service)
    {
        const QDBusMessage answer =
            ask({QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus")},
                QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetConnectionUnixProcessID"), {service});
        return answer.type() == QDBusMessage::ReplyMessage && !answer.arguments().isEmpty() &&
               answer.arguments().constFirst().toUInt() == static_cast<unsigned>(getpid());
    }

    std::optional<unsigned> roleOf(const Widget& widget)
    {
        const QDBusMessage answer = ask(widget, accessibleInterface, QStringLiteral("GetRole"));
        if (answer.type() != QDBusMessage::ReplyMessage || answer.arguments().isEmpty())
            return std::nullopt;
        return answer.arguments().constFirst().toUInt();
    }

    unsigned statesOf(const Widget& widget)
    {
        const QDBusMessage answer = ask(widget, accessibleInterface, QStringLiteral("GetState"));
        if (answer.type() != QDBusMessage::ReplyMessage || answer.arguments().isEmpty())
            return 0;
        const QDBusArgument words = answer.arguments().constFirst().value<QDBusArgument>();
        QList<unsigned> set;
        words >> set;
        return set.isEmpty() ? 0 : set.constFirst();
    }

    // The widget that has the keyboard focus now, in whichever program: asked of each
    // program's Collection where it has one, else found in its active window's tree.
    std::optional<Widget> focusedNow()
    {
        searchEnd_ = std::chrono::steady_clock::now() + searchTime;
        for (const Widget& program : widgetsIn(ask({QString::fromLatin1(registryService), rootPath},
                                                   accessibleInterface, QStringLiteral("GetChildren")))) {
            // This window's own accessibility answers from the thread that waits here.
            if (isThisProcess(program.service))
                continue;
            const QDBusMessage matches = ask(program, QStringLiteral("org.a11y.atspi.Collection"),
                                             QStringLiteral("GetMatches"), {focusedRule(), canonicalOrder, 1, true});
            if (matches.type() == QDBusMessage::ReplyMessage) {
                const std::vector<Widget> found = widgetsIn(matches);
                if (!found.empty())
                    return found.front();
                continue;
            }
            if (std::optional<Widget> found = focusedInActiveWindow(program))
                return found;
        }
        return std::nullopt;
    }

    // Without Collection: the focused widget under the program's active window, the tree
    // walked depth first.
    std::optional<Widget> focusedInActiveWindow(const Widget& program)
    {
        int budget = searchedWidgets;
        for (const Widget& window : widgetsIn(ask(program, accessibleInterface, QStringLiteral("GetChildren")))) {
            if (!(statesOf(window) & activeState))
                continue;
            std::vector<Widget> open{window};
            while (!open.empty() && budget-- > 0) {
                const Widget widget = std::move(open.back());
                open.pop_back();
                if (statesOf(widget) & focusedState)
                    return widget;
                std::vector<Widget> children =
                    widgetsIn(ask(widget, accessibleInterface, QStringLiteral("GetChildren")));
                open.insert(open.end(), std::make_move_iterator(children.rbegin()),
                            std::make_move_iterator(children.rend()));
            }
        }
        return std::nullopt;
    }

    void settle(const QString& widget, bool password)
    {
        focused_ = widget;
        if (password == password_)
            return;
        password_ = password;
        postEvent(directTargetEvent, 0);
    }

    QDBusConnection bus_;
    QString focused_; // the service and path of the widget last focused
    bool password_ = false;
    std::chrono::steady_clock::time_point searchEnd_;
};

// Follows the focus over the accessibility bus once that bus is there; null where it is not.
std::unique_ptr<PasswordFocus> openOnBus()
{
    const QString address = accessibilityBus();
    if (address.isEmpty())
        return nullptr;
    QDBusConnection bus = QDBusConnection::connectToBus(address, connectionName);
    if (!bus.isConnected()) {
        QDBusConnection::disconnectFromBus(connectionName);
        return nullptr;
    }
    auto focus = std::make_unique<AccessibleFocus>(std::move(bus));
    return focus->start() ? std::move(focus) : nullptr;
}

// Where the session has no accessibility bus yet (nothing started it, and nothing can
// start it when asked): the focus is followed from when one appears on the session bus.
class AwaitedFocus final : public PasswordFocus {
public:
    explicit AwaitedFocus(const QDBusConnection& session)
        : watcher_(QStringLiteral("org.a11y.Bus"), session, QDBusServiceWatcher::WatchForRegistration)
    {
        QObject::connect(&watcher_, &QDBusServiceWatcher::serviceRegistered, &watcher_, [this] {
            if (!followed_)
                followed_ = openOnBus();
        });
    }

    bool passwordFocused() const override { return followed_ && followed_->passwordFocused(); }

private:
    QDBusServiceWatcher watcher_;
    std::unique_ptr<PasswordFocus> followed_;
};

} // namespace

std::unique_ptr<PasswordFocus> PasswordFocus::open()
{
    if (std::unique_ptr<PasswordFocus> followed = openOnBus())
        return followed;
    if (const char* session = std::getenv("DBUS_SESSION_BUS_ADDRESS"); !session || !*session)
        return nullptr;
    const QDBusConnection session = QDBusConnection::sessionBus();
    if (!session.isConnected())
        return nullptr;
    return std::make_unique<AwaitedFocus>(session);
}

} // namespace gui

#include "passwordfocus.moc"
