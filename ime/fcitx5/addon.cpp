// The fcitx5 addon: the engine core behind fcitx5's input method interface, one core for
// each input context.
#include "base/enginebus.h"
#include "ime/engine.h"
#include "ime/keys.h"
#include "words/textinput.h"

#include <fcitx/addonfactory.h>
#include <fcitx/addonmanager.h>
#include <fcitx/candidatelist.h>
#include <fcitx/inputcontext.h>
#include <fcitx/inputcontextmanager.h>
#include <fcitx/inputcontextproperty.h>
#include <fcitx/inputmethodengine.h>
#include <fcitx/inputpanel.h>
#include <fcitx/instance.h>
#include <fcitx/surroundingtext.h>
#include <fcitx/text.h>
#include <fcitx-module/dbus/dbus_public.h>
#include <fcitx-utils/dbus/bus.h>
#include <fcitx-utils/dbus/message.h>
#include <fcitx-utils/dbus/objectvtable.h>
#include <fcitx-utils/keysym.h>

#include <unistd.h>

#include <memory>

namespace {

// The X server's code for Backspace (evdev's 14, and 8).
constexpr int backspaceCode = 22;

// Each context's core holds its own half-composed word. The punctuation read here at creation is
// read again by activate.
struct ContextState final : fcitx::InputContextProperty {
    ime::Engine core{ime::loadPunctuation()};
};

// Declared ahead because WindowKeys and Choice hold references to it; their methods that call into
// it are defined after it. This is the addon, not the core ime::Engine.
class Engine;

// The window's keys in direct mode, over fcitx5's own session bus connection
// (base/enginebus.h).
class WindowKeys final : public fcitx::dbus::ObjectVTable<WindowKeys> {
public:
    WindowKeys(Engine& engine, fcitx::dbus::Bus& bus)
        : engine_(engine)
        , bus_(bus)
    {
    }

private:
    bool active();
    bool type(const std::string& utf8);
    bool erase(uint32_t count);
    // Anyone on the session bus may call: only our own user's programs may type.
    void checkCaller();

    Engine& engine_;
    fcitx::dbus::Bus& bus_;
    // The signatures give arguments, then result: s is a string, u an unsigned 32-bit number, b a
    // boolean. They must agree with the C++ types declared above.
    FCITX_OBJECT_VTABLE_METHOD(active, "Active", "", "b");
    FCITX_OBJECT_VTABLE_METHOD(type, "Type", "s", "b");
    FCITX_OBJECT_VTABLE_METHOD(erase, "Erase", "u", "b");
};

// Keeps its position on the page rather than the word, since select replays a digit key. That
// position holds because show builds a new list after every key.
class Choice final : public fcitx::CandidateWord {
public:
    Choice(Engine& engine, std::size_t onPage, const ime::Candidate& candidate)
        : fcitx::CandidateWord(fcitx::Text(app::toUtf8(candidate.glyph) + " " + std::string(candidate.word)))
        , engine_(engine)
        , onPage_(onPage)
    {
    }
    void select(fcitx::InputContext* context) const override;

private:
    Engine& engine_;
    std::size_t onPage_;
};

class Engine final : public fcitx::InputMethodEngineV2 {
public:
    explicit Engine(fcitx::Instance* instance)
        : instance_(instance)
        , factory_([](fcitx::InputContext&) { return new ContextState; })
    {
        // Registered before window calls are offered: coreOf finds a context's core through this
        // factory.
        instance->inputContextManager().registerProperty("velomarinState", &factory_);
        offerWindowKeys();
    }

    // The program that has the keyboard focus, when it types through Velomarin.
    fcitx::InputContext* focusedContext() const
    {
        // The last focused context may have lost the focus since, so hasFocus is asked as well.
        // Null tells the window's calls to answer false.
        fcitx::InputContext* context = instance_->lastFocusedInputContext();
        return context && context->hasFocus() && instance_->inputMethod(context) == "velomarin" ? context : nullptr;
    }

    void typeFromWindow(fcitx::InputContext* context, const std::string& utf8)
    {
        // An empty result commits nothing, but the panel is redrawn either way, as the core's
        // state may have changed.
        if (const std::u16string text = coreOf(context).typeText(std::string_view(utf8)); !text.empty())
            context->commitString(app::toUtf8(text));
        show(context);
    }

    void eraseFromWindow(fcitx::InputContext* context)
    {
        // A letter of the word being composed, or the program's own Backspace.
        if (press(context, {ime::KeyKind::backspace}))
            return;
        // The character before the cursor, where the program tells what it is: fcitx5's
        // Wayland frontend forwards no key from outside a key event.
        if (context->capabilityFlags().test(fcitx::CapabilityFlag::SurroundingText) &&
            context->surroundingText().isValid() && context->surroundingText().cursor() > 0) {
            // The offset counts characters from the cursor: with the cursor at 5, -1 and 1 remove
            // the character at index 4. The cursor() > 0 test above keeps this from reaching
            // before the start.
            context->deleteSurroundingText(-1, 1);
            return;
        }
        const fcitx::Key backspace(FcitxKey_BackSpace, fcitx::KeyStates(), backspaceCode);
        // The press, then its release, told apart by the second argument; a press alone would
        // leave the key held down for the program.
        context->forwardKey(backspace, false);
        context->forwardKey(backspace, true);
    }

    void keyEvent(const fcitx::InputMethodEntry&, fcitx::KeyEvent& event) override
    {
        const fcitx::Key& key = event.key();
        const fcitx::KeyStates states = key.states();
        // Filled by position, so the order must stay that of ime::KeyState: shift, command,
        // release. Ctrl+Shift+A pressed gives true, true, false.
        const ime::KeyState state{
            states.test(fcitx::KeyState::Shift),
            states.testAny(fcitx::KeyStates{fcitx::KeyState::Ctrl, fcitx::KeyState::Alt, fcitx::KeyState::Super,
                                            fcitx::KeyState::Hyper, fcitx::KeyState::Meta}),
            event.isRelease()};
        const auto symbol = static_cast<std::uint32_t>(key.sym());
        // A key the core declines is left unaccepted, so fcitx5 passes it on to the program.
        if (press(event.inputContext(), ime::keyOfSymbol(symbol, fcitx::Key::keySymToUnicode(key.sym()), state)))
            event.filterAndAccept();
    }

    // True when the core took the key.
    bool press(fcitx::InputContext* context, const ime::Key& key)
    {
        ime::Engine& core = coreOf(context);
        // The reply's text is committed whether or not the key was handled, so it goes out before
        // keyEvent lets a declined key through.
        const ime::Reply reply = core.press(key);
        if (!reply.commit.empty())
            context->commitString(app::toUtf8(reply.commit));
        show(context);
        return reply.handled;
    }

    void activate(const fcitx::InputMethodEntry&, fcitx::InputContextEvent& event) override
    {
        // A setting changed in the window since counts from the next activation.
        coreOf(event.inputContext()).setPunctuation(ime::loadPunctuation());
    }

    // Also runs when the input method is left: deactivate isn't overridden, and fcitx5's default
    // calls reset.
    void reset(const fcitx::InputMethodEntry&, fcitx::InputContextEvent& event) override
    {
        fcitx::InputContext* context = event.inputContext();
        // The word goes in as Space would put it, rather than being lost.
        if (const std::u16string word = coreOf(context).flush(); !word.empty())
            context->commitString(app::toUtf8(word));
        show(context);
    }

private:
    // Without fcitx5's D-Bus module the addon types as ever; only the window can't reach it.
    void offerWindowKeys()
    {
        // The true asks fcitx5 to load the module if it isn't loaded yet.
        fcitx::AddonInstance* dbus = instance_->addonManager().addon("dbus", true);
        fcitx::dbus::Bus* bus = dbus ? dbus->call<fcitx::IDBusModule::bus>() : nullptr;
        if (!bus)
            return;
        // The object goes on the bus before the name is requested, so a program that sees the name
        // appear can call it at once.
        windowKeys_ = std::make_unique<WindowKeys>(*this, *bus);
        bus->addObjectVTable(enginebus::objectPath, enginebus::interfaceName, *windowKeys_);
        bus->requestName(enginebus::fcitx5Name,
                         fcitx::Flags<fcitx::dbus::RequestNameFlag>{fcitx::dbus::RequestNameFlag::ReplaceExisting});
    }

    ime::Engine& coreOf(fcitx::InputContext* context) { return context->propertyFor(&factory_)->core; }

    // Rebuilds the whole panel from the core, so it must follow whatever changes the core's
    // composing state.
    void show(fcitx::InputContext* context)
    {
        const ime::Engine& core = coreOf(context);
        fcitx::InputPanel& panel = context->inputPanel();
        // Starting empty is what clears the old word and list when composing ends, since neither
        // block below runs then.
        panel.reset();
        if (core.composing()) {
            const std::string preedit = app::toUtf8(core.preedit());
            fcitx::Text text(preedit, fcitx::TextFormatFlag::Underline);
            // fcitx5 counts this cursor in bytes of UTF-8, so size() is the end even when the
            // preedit has multibyte characters.
            text.setCursor(static_cast<int>(preedit.size()));
            if (context->capabilityFlags().test(fcitx::CapabilityFlag::Preedit))
                panel.setClientPreedit(text);
            else
                panel.setPreedit(text);
        }
        if (core.composing() && !core.candidates().empty()) {
            // The core pages the list itself: the list holds the page shown.
            auto list = std::make_unique<fcitx::CommonCandidateList>();
            list->setPageSize(static_cast<int>(ime::candidatesPerPage));
            list->setLabels({"1", "2", "3", "4", "5", "6", "7", "8", "9"});
            // i counts within the page, the core's index through the whole list: with pageStart()
            // 9, i = 2 shows candidate 11 under label 3.
            for (std::size_t i = 0; i < core.pageSize(); ++i)
                list->append<Choice>(*this, i, core.candidates()[core.pageStart() + i]);
            // The highlight is optional and indexes the whole list, so the page's start comes off:
            // 11 - 9 marks row 2.
            if (core.highlighted())
                list->setGlobalCursorIndex(static_cast<int>(*core.highlighted() - core.pageStart()));
            panel.setCandidateList(std::move(list));
        }
        // Both are needed: the first sends the client its preedit, the second redraws fcitx5's own
        // panel.
        context->updatePreedit();
        context->updateUserInterface(fcitx::UserInterfaceComponent::InputPanel);
    }

    fcitx::Instance* instance_;
    fcitx::FactoryFor<ContextState> factory_;
    // Null when no bus was found. Declared last, so it is destroyed first, while the factory its
    // calls depend on still exists.
    std::unique_ptr<WindowKeys> windowKeys_;
};

// Asks the bus daemon for the sender's user id and throws on refusal, which fcitx5 returns to the
// caller as a D-Bus error. currentMessage() is set only during a method call, so call this from
// the exported methods alone.
void WindowKeys::checkCaller()
{
    fcitx::dbus::Message ask = bus_.createMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                     "org.freedesktop.DBus", "GetConnectionUnixUser");
    ask << currentMessage()->sender();
    // The timeout is in microseconds: this waits for up to one second.
    fcitx::dbus::Message reply = ask.call(1000000);
    uint32_t uid = 0;
    if (reply.type() == fcitx::dbus::MessageType::Reply)
        reply >> uid;
    // The reply's type is tested too, because uid stays 0 on failure and would match an engine run
    // by root.
    if (reply.type() != fcitx::dbus::MessageType::Reply || uid != getuid())
        throw fcitx::dbus::MethodCallError("org.freedesktop.DBus.Error.AccessDenied",
                                           "only the engine's own user may type through it");
}

bool WindowKeys::active()
{
    checkCaller();
    return engine_.focusedContext() != nullptr;
}

bool WindowKeys::type(const std::string& utf8)
{
    // Comes first: its exception ends the call before anything is typed.
    checkCaller();
    fcitx::InputContext* context = engine_.focusedContext();
    if (!context)
        return false;
    engine_.typeFromWindow(context, utf8);
    return true;
}

bool WindowKeys::erase(uint32_t count)
{
    checkCaller();
    fcitx::InputContext* context = engine_.focusedContext();
    // Too large a count is refused whole, not cut down to the limit.
    if (!context || count > enginebus::maxErase)
        return false;
    // Each round chooses afresh: with two letters being composed and a count of 3, two rounds
    // shorten the word and the third erases in the program.
    for (uint32_t i = 0; i < count; ++i)
        engine_.eraseFromWindow(context);
    return true;
}

void Choice::select(fcitx::InputContext* context) const
{
    // Position 0 sends '1' and position 2 sends '3', matching the labels in show. press replaces
    // the list holding this Choice, so don't use its members afterwards.
    engine_.press(context, {ime::KeyKind::character, static_cast<char32_t>(U'1' + onPage_)});
}

class Factory final : public fcitx::AddonFactory {
    fcitx::AddonInstance* create(fcitx::AddonManager* manager) override { return new Engine(manager->instance()); }
};

} // namespace

FCITX_ADDON_FACTORY(Factory)
