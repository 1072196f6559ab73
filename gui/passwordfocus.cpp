// Follows the keyboard focus over the accessibility bus: programs tell it (as they tell a
// screen reader) which of their widgets gained the focus, and each such widget is asked
// its role. Programs send these events only while someone has registered for them.
#include "gui/passwordfocus.h"

#include "gui/gui.h"
#include "gui/runtime.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdlib>

namespace gui {

namespace {

constexpr char registryService[] = "org.a11y.atspi.Registry";
constexpr char registryPath[] = "/org/a11y/atspi/registry";
constexpr char registryInterface[] = "org.a11y.atspi.Registry";
constexpr char focusEvent[] = "object:state-changed:focused";
constexpr unsigned passwordTextRole = 40; // ATSPI_ROLE_PASSWORD_TEXT
constexpr int askTimeoutMilliseconds = 2000;
const QString connectionName = QStringLiteral("velomarin-accessibility");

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
        return registered.type() == QDBusMessage::ReplyMessage;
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
};

} // namespace

std::unique_ptr<PasswordFocus> PasswordFocus::open()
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

} // namespace gui

#include "passwordfocus.moc"
