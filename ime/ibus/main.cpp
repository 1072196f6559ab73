// velomarin-ibus: the engine core behind IBus's engine interface. IBus starts it (with
// --ibus) from the component file when a writer picks "Toki Pona — sitelen pona".
#include "base/enginebus.h"
#include "ime/engine.h"
#include "ime/keys.h"
#include "words/textinput.h"

#include <ibus.h>
#include <unistd.h>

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

// The engine of the program that has the keyboard focus, when that program types
// through Velomarin: the window's keys in direct mode go there.
IBusEngine* focusedEngine = nullptr;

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
    focusedEngine = engine;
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

void focusOut(IBusEngine* engine)
{
    if (focusedEngine == engine)
        focusedEngine = nullptr;
    dropComposing(engine);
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

// With the focus's id IBus names the client: with no program focused it keeps the engine
// on a stand-in context of its own ("fake"), where nothing typed arrives.
void focusInId(IBusEngine* engine, const gchar*, const gchar* client)
{
    focusIn(engine);
    if (std::strcmp(client, "fake") == 0)
        focusedEngine = nullptr;
}

void focusOutId(IBusEngine* engine, const gchar*) { focusOut(engine); }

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
    engine->focus_in_id = focusInId;
    engine->focus_out_id = focusOutId;
    engine->focus_out = focusOut;
    engine->reset = dropComposing;
    engine->disable = focusOut;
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
    if (focusedEngine == reinterpret_cast<IBusEngine*>(object))
        focusedEngine = nullptr;
    reinterpret_cast<VelomarinEngine*>(object)->core.~unique_ptr();
    G_OBJECT_CLASS(g_type_class_peek_parent(G_OBJECT_GET_CLASS(object)))->finalize(object);
}

IBusEngine* createEngine(IBusFactory* factory, const gchar* name, gpointer)
{
    if (std::strcmp(name, engineName) != 0)
        return nullptr;
    static unsigned made = 0;
    gchar* path = g_strdup_printf("/org/freedesktop/IBus/Engine/Velomarin/%u", ++made);
    GObject* engine =
        G_OBJECT(g_object_new(velomarinEngineType(), "engine-name", name, "object-path", path, "connection",
                              ibus_service_get_connection(IBUS_SERVICE(factory)), "has-focus-id", TRUE, nullptr));
    g_free(path);
    return IBUS_ENGINE(engine);
}

// The window's keys in direct mode, over the session bus (base/enginebus.h).
namespace window {

// Evdev's code for Backspace: IBus's key codes are the X server's less 8.
constexpr guint backspaceCode = 14;

// Anyone on the session bus may call: only our own user's programs may type.
bool callerIsOurUser(GDBusConnection* connection, const gchar* sender)
{
    GVariant* reply = g_dbus_connection_call_sync(
        connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetConnectionUnixUser",
        g_variant_new("(s)", sender), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 1000, nullptr, nullptr);
    if (!reply)
        return false;
    guint32 uid = 0;
    g_variant_get(reply, "(u)", &uid);
    g_variant_unref(reply);
    return uid == getuid();
}

bool type(const gchar* utf8)
{
    if (!focusedEngine)
        return false;
    commit(focusedEngine, coreOf(focusedEngine).typeText(std::string_view(utf8)));
    showState(focusedEngine);
    return true;
}

bool erase(guint32 count)
{
    if (!focusedEngine || count > enginebus::maxErase)
        return false;
    for (guint32 i = 0; i < count; ++i) {
        // A letter of the word being composed, or the program's own Backspace.
        if (press(focusedEngine, {ime::KeyKind::backspace}))
            continue;
        ibus_engine_forward_key_event(focusedEngine, IBUS_KEY_BackSpace, backspaceCode, 0);
        ibus_engine_forward_key_event(focusedEngine, IBUS_KEY_BackSpace, backspaceCode, IBUS_RELEASE_MASK);
    }
    return true;
}

void methodCalled(GDBusConnection* connection, const gchar* sender, const gchar*, const gchar*, const gchar* method,
                  GVariant* parameters, GDBusMethodInvocation* invocation, gpointer)
{
    if (!callerIsOurUser(connection, sender)) {
        g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.AccessDenied",
                                                   "only the engine's own user may type through it");
        return;
    }
    bool done = false;
    if (std::strcmp(method, "Active") == 0) {
        done = focusedEngine != nullptr;
    } else if (std::strcmp(method, "Type") == 0) {
        const gchar* text = nullptr;
        g_variant_get(parameters, "(&s)", &text);
        done = type(text);
    } else if (std::strcmp(method, "Erase") == 0) {
        guint32 count = 0;
        g_variant_get(parameters, "(u)", &count);
        done = erase(count);
    }
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(b)", done));
}

// Without a session bus the engine types as ever; only the window can't reach it.
void offer()
{
    GDBusConnection* connection = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!connection)
        return;
    static GDBusNodeInfo* const node = g_dbus_node_info_new_for_xml(enginebus::introspection, nullptr);
    static const GDBusInterfaceVTable vtable = {methodCalled, nullptr, nullptr, {}};
    g_dbus_connection_register_object(connection, enginebus::objectPath, node->interfaces[0], &vtable, nullptr, nullptr,
                                      nullptr);
    g_bus_own_name_on_connection(connection, enginebus::ibusName, G_BUS_NAME_OWNER_FLAGS_REPLACE, nullptr, nullptr,
                                 nullptr, nullptr);
}

} // namespace window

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
    // Made here rather than by the factory's table, which makes engines without the
    // focus's id.
    g_signal_connect(factory, "create-engine", G_CALLBACK(createEngine), nullptr);
    window::offer();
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
