// Direct mode through a Velomarin input method engine: the window's keys go over the
// session bus to the engine that serves the focused program, which commits them there as
// its own typing. It works wherever the framework does, with no right to send key events
// (Wayland desktops without a virtual keyboard included), and never disturbs a word the
// writer is composing on the physical keyboard.
#include "base/enginebus.h"
#include "gui/directkeys.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QString>
#include <QVariant>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <utility>

namespace gui {

namespace {

// A hung engine costs a key this long at most before the other ways take over. A working
// one on a busy machine answers late, not never: half a second was seen to run out, and a
// key then went by XTEST as well as the engine was about to type it.
constexpr int callTimeoutMilliseconds = 2000;

class EngineKeySender final : public KeySender {
public:
    explicit EngineKeySender(QDBusConnection bus)
        : bus_(std::move(bus))
    {
    }

    bool typeText(std::u16string_view text) override
    {
        return call("Type", QString::fromStdU16String(std::u16string(text)));
    }

    bool backspace(int count) override
    {
        for (int left = count; left > 0; left -= static_cast<int>(enginebus::maxErase))
            if (!call("Erase", static_cast<uint>(std::min(left, static_cast<int>(enginebus::maxErase)))))
                return false;
        return true;
    }

    // The engine commits text alone: a picture is pasted by the other ways.
    bool paste() override { return false; }

    bool active() override { return call("Active", {}); }

private:
    // Each framework's engine in turn, the one that typed last first: true once one of
    // them did what was asked.
    bool call(const char* method, const QVariant& argument)
    {
        for (std::size_t i = 0; i < names_.size(); ++i)
            if (callOne(names_[i], method, argument)) {
                std::swap(names_[0], names_[i]);
                return true;
            }
        return false;
    }

    bool callOne(const char* name, const char* method, const QVariant& argument)
    {
        // The keys go to a program of our own user only: a name another user holds is
        // not the engine, whatever it answers.
        const QDBusReply<uint> owner = bus_.interface()->serviceUid(QString::fromLatin1(name));
        if (!owner.isValid() || owner.value() != getuid())
            return false;
        QDBusMessage message =
            QDBusMessage::createMethodCall(QString::fromLatin1(name), QString::fromLatin1(enginebus::objectPath),
                                           QString::fromLatin1(enginebus::interfaceName), QString::fromLatin1(method));
        if (argument.isValid())
            message << argument;
        const QDBusMessage reply = bus_.call(message, QDBus::Block, callTimeoutMilliseconds);
        return reply.type() == QDBusMessage::ReplyMessage && reply.arguments().size() == 1 &&
               reply.arguments().front().toBool();
    }

    QDBusConnection bus_;
    std::array<const char*, 2> names_ = {enginebus::ibusName, enginebus::fcitx5Name};
};

// A session bus that is there: with none named, libdbus would launch one for the display.
bool sessionBusNamed()
{
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address)
        return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat status { };
    return runtime && *runtime && ::stat((std::string(runtime) + "/bus").c_str(), &status) == 0 &&
           S_ISSOCK(status.st_mode);
}

} // namespace

std::unique_ptr<KeySender> openEngineKeySender()
{
    if (!sessionBusNamed())
        return nullptr;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return nullptr;
    return std::make_unique<EngineKeySender>(std::move(bus));
}

} // namespace gui
