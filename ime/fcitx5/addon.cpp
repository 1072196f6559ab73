// The fcitx5 addon: the engine core behind fcitx5's input method interface, one core for
// each input context.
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
#include <fcitx/text.h>

#include <memory>

namespace {

struct ContextState final : fcitx::InputContextProperty {
    ime::Engine core{ime::loadPunctuation()};
};

class Engine;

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
        : factory_([](fcitx::InputContext&) { return new ContextState; })
    {
        instance->inputContextManager().registerProperty("velomarinState", &factory_);
    }

    void keyEvent(const fcitx::InputMethodEntry&, fcitx::KeyEvent& event) override
    {
        const fcitx::Key& key = event.key();
        const fcitx::KeyStates states = key.states();
        const ime::KeyState state{
            states.test(fcitx::KeyState::Shift),
            states.testAny(fcitx::KeyStates{fcitx::KeyState::Ctrl, fcitx::KeyState::Alt, fcitx::KeyState::Super,
                                            fcitx::KeyState::Hyper, fcitx::KeyState::Meta}),
            event.isRelease()};
        const auto symbol = static_cast<std::uint32_t>(key.sym());
        if (press(event.inputContext(), ime::keyOfSymbol(symbol, fcitx::Key::keySymToUnicode(key.sym()), state)))
            event.filterAndAccept();
    }

    // True when the core took the key.
    bool press(fcitx::InputContext* context, const ime::Key& key)
    {
        ime::Engine& core = coreOf(context);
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

    void reset(const fcitx::InputMethodEntry&, fcitx::InputContextEvent& event) override
    {
        fcitx::InputContext* context = event.inputContext();
        // The word goes in as Space would put it, rather than being lost.
        if (const std::u16string word = coreOf(context).flush(); !word.empty())
            context->commitString(app::toUtf8(word));
        show(context);
    }

private:
    ime::Engine& coreOf(fcitx::InputContext* context) { return context->propertyFor(&factory_)->core; }

    void show(fcitx::InputContext* context)
    {
        const ime::Engine& core = coreOf(context);
        fcitx::InputPanel& panel = context->inputPanel();
        panel.reset();
        if (core.composing()) {
            const std::string preedit = app::toUtf8(core.preedit());
            fcitx::Text text(preedit, fcitx::TextFormatFlag::Underline);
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
            for (std::size_t i = 0; i < core.pageSize(); ++i)
                list->append<Choice>(*this, i, core.candidates()[core.pageStart() + i]);
            if (core.highlighted())
                list->setGlobalCursorIndex(static_cast<int>(*core.highlighted() - core.pageStart()));
            panel.setCandidateList(std::move(list));
        }
        context->updatePreedit();
        context->updateUserInterface(fcitx::UserInterfaceComponent::InputPanel);
    }

    fcitx::FactoryFor<ContextState> factory_;
};

void Choice::select(fcitx::InputContext* context) const
{
    engine_.press(context, {ime::KeyKind::character, static_cast<char32_t>(U'1' + onPage_)});
}

class Factory final : public fcitx::AddonFactory {
    fcitx::AddonInstance* create(fcitx::AddonManager* manager) override { return new Engine(manager->instance()); }
};

} // namespace

FCITX_ADDON_FACTORY(Factory)
