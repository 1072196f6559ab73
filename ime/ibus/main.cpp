// velomarin-ibus: the engine core behind IBus's engine interface. IBus starts it (with
// --ibus) from the component file when a writer picks "Toki Pona — sitelen pona".
#include "ime/engine.h"
#include "ime/keys.h"
#include "words/textinput.h"

#include <ibus.h>

#include <cstring>
#include <memory>
#include <new>

namespace {

constexpr char engineName[] = "velomarin";
constexpr char busName[] = "org.freedesktop.IBus.Velomarin";

struct VelomarinEngine {
    IBusEngine parent;
    // GObject allocates and zeroes the instance: the core is constructed in place in
    // init and destroyed in finalize.
    std::unique_ptr<ime::Engine> core;
};

struct VelomarinEngineClass {
    IBusEngineClass parent;
};

GType velomarinEngineType();

VelomarinEngine* self(IBusEngine* engine) { return reinterpret_cast<VelomarinEngine*>(engine); }

ime::Engine& coreOf(IBusEngine* engine) { return *self(engine)->core; }

// IBus counts the preedit's cursor and attributes in characters, not bytes.
guint lengthInCharacters(const std::string& utf8) { return static_cast<guint>(g_utf8_strlen(utf8.c_str(), -1)); }

void showState(IBusEngine* engine)
{
    const ime::Engine& core = coreOf(engine);
    if (!core.composing()) {
        ibus_engine_hide_preedit_text(engine);
        ibus_engine_hide_lookup_table(engine);
        return;
    }
    const std::string preedit = app::toUtf8(core.preedit());
    IBusText* text = ibus_text_new_from_string(preedit.c_str());
    const guint length = lengthInCharacters(preedit);
    ibus_text_append_attribute(text, IBUS_ATTR_TYPE_UNDERLINE, IBUS_ATTR_UNDERLINE_SINGLE, 0, length);
    // The client commits what the preedit shows when the focus moves on.
    ibus_engine_update_preedit_text_with_mode(engine, text, length, TRUE, IBUS_ENGINE_PREEDIT_COMMIT);

    if (core.candidates().empty()) {
        ibus_engine_hide_lookup_table(engine);
        return;
    }
    // The core pages the list itself: the table holds the page shown.
    IBusLookupTable* table = ibus_lookup_table_new(ime::candidatesPerPage, 0, core.highlighted().has_value(), FALSE);
    for (std::size_t i = core.pageStart(); i < core.pageStart() + core.pageSize(); ++i) {
        const ime::Candidate& candidate = core.candidates()[i];
        const std::string entry = app::toUtf8(candidate.glyph) + " " + std::string(candidate.word);
        ibus_lookup_table_append_candidate(table, ibus_text_new_from_string(entry.c_str()));
    }
    if (core.highlighted())
        ibus_lookup_table_set_cursor_pos(table, static_cast<guint>(*core.highlighted() - core.pageStart()));
    ibus_engine_update_lookup_table(engine, table, TRUE);
}

void commit(IBusEngine* engine, const std::u16string& text)
{
    if (text.empty())
        return;
    ibus_engine_commit_text(engine, ibus_text_new_from_string(app::toUtf8(text).c_str()));
}

bool press(IBusEngine* engine, const ime::Key& key)
{
    const ime::Reply reply = coreOf(engine).press(key);
    commit(engine, reply.commit);
    showState(engine);
    return reply.handled;
}

gboolean processKeyEvent(IBusEngine* engine, guint keyval, guint, guint modifiers)
{
    const ime::KeyState state{
        (modifiers & IBUS_SHIFT_MASK) != 0,
        (modifiers & (IBUS_CONTROL_MASK | IBUS_MOD1_MASK | IBUS_SUPER_MASK | IBUS_META_MASK | IBUS_HYPER_MASK)) != 0,
        (modifiers & IBUS_RELEASE_MASK) != 0};
    return press(engine, ime::keyOfSymbol(keyval, ibus_keyval_to_unicode(keyval), state));
}

void focusIn(IBusEngine* engine)
{
    // A setting changed in the window since counts from the next program written in.
    coreOf(engine).setPunctuation(ime::loadPunctuation());
    showState(engine);
}

void dropComposing(IBusEngine* engine)
{
    coreOf(engine).reset();
    ibus_engine_hide_preedit_text(engine);
    ibus_engine_hide_lookup_table(engine);
}

void candidateClicked(IBusEngine* engine, guint index, guint, guint)
{
    if (index < ime::candidatesPerPage)
        press(engine, {ime::KeyKind::character, static_cast<char32_t>(U'1' + index)});
}

void pageUp(IBusEngine* engine) { press(engine, {ime::KeyKind::pageUp}); }
void pageDown(IBusEngine* engine) { press(engine, {ime::KeyKind::pageDown}); }
void cursorUp(IBusEngine* engine) { press(engine, {ime::KeyKind::up}); }
void cursorDown(IBusEngine* engine) { press(engine, {ime::KeyKind::down}); }

void initEngine(VelomarinEngine* engine)
{
    new (&engine->core) std::unique_ptr<ime::Engine>(std::make_unique<ime::Engine>(ime::loadPunctuation()));
}

void finalizeEngine(GObject* object);

void initClass(VelomarinEngineClass* klass)
{
    IBusEngineClass* engine = IBUS_ENGINE_CLASS(klass);
    engine->process_key_event = processKeyEvent;
    engine->focus_in = focusIn;
    engine->focus_out = dropComposing;
    engine->reset = dropComposing;
    engine->disable = dropComposing;
    engine->candidate_clicked = candidateClicked;
    engine->page_up = pageUp;
    engine->page_down = pageDown;
    engine->cursor_up = cursorUp;
    engine->cursor_down = cursorDown;
    G_OBJECT_CLASS(klass)->finalize = finalizeEngine;
}

GType velomarinEngineType()
{
    static const GType type = g_type_register_static_simple(
        IBUS_TYPE_ENGINE, "VelomarinEngine", sizeof(VelomarinEngineClass),
        reinterpret_cast<GClassInitFunc>(
            +[](gpointer klass, gpointer) { initClass(static_cast<VelomarinEngineClass*>(klass)); }),
        sizeof(VelomarinEngine), reinterpret_cast<GInstanceInitFunc>(+[](GTypeInstance* instance, gpointer) {
            initEngine(reinterpret_cast<VelomarinEngine*>(instance));
        }),
        GTypeFlags(0));
    return type;
}

void finalizeEngine(GObject* object)
{
    reinterpret_cast<VelomarinEngine*>(object)->core.~unique_ptr();
    G_OBJECT_CLASS(g_type_class_peek_parent(G_OBJECT_GET_CLASS(object)))->finalize(object);
}

} // namespace

int main(int argc, char** argv)
{
    const bool startedByIbus = argc > 1 && std::strcmp(argv[1], "--ibus") == 0;
    if (argc > 1 && !startedByIbus) {
        g_printerr("usage: velomarin-ibus [--ibus]\n(started by IBus; pick \"Toki Pona \xE2\x80\x94 sitelen pona\" "
                   "among its input methods)\n");
        return 2;
    }
    ibus_init();
    IBusBus* bus = ibus_bus_new();
    if (!ibus_bus_is_connected(bus)) {
        g_printerr("velomarin-ibus: no IBus daemon to connect to\n");
        return 1;
    }
    // The daemon going away ends the engine too.
    g_signal_connect(bus, "disconnected", G_CALLBACK(+[](IBusBus*, gpointer) { ibus_quit(); }), nullptr);
    IBusFactory* factory = ibus_factory_new(ibus_bus_get_connection(bus));
    ibus_factory_add_engine(factory, engineName, velomarinEngineType());
    if (startedByIbus) {
        ibus_bus_request_name(bus, busName, 0);
    } else {
        // Run by hand: announce the engine ourselves, as the component file would.
        IBusComponent* component = ibus_component_new(busName, "Toki Pona \xE2\x80\x94 sitelen pona", "1.0", "",
                                                      "the Velomarin developers", "", "", "velomarin");
        ibus_component_add_engine(component,
                                  ibus_engine_desc_new(engineName, "Toki Pona \xE2\x80\x94 sitelen pona",
                                                       "Toki Pona in sitelen pona", "tok", "", "", "", "default"));
        ibus_bus_register_component(bus, component);
    }
    ibus_main();
    return 0;
}
