// velomarin-typeset's drawing module: the Qt-linked part, opened only when something must
// be drawn as only Qt draws it. A run whose inks are kept never loads Qt, which is most of
// a short run's time.
#include "cli/typesetdrawing.h"

#include "font/place.h"
#include "gui/gui.h"
#include "typeset/install.h"
#include "typeset/kept.h"
#include "typeset/measure.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>

namespace {

// The font slot the glyph font is installed in: the module's own.
constexpr int glyphFontSlot = 1;

// No exception leaves the module: the program links a C++ library of its own. Short of
// memory, each entry says so by what it gives back.

struct Started {
    typeset::GlyphFont font;
    std::string rasterizer;
    // The drawer of the size last asked for, with its scratch image.
    std::unique_ptr<typeset::GlyphDrawer> drawer;
    double drawerSize = 0;

    typeset::GlyphDrawer& drawerFor(double size)
    {
        if (!drawer || drawerSize != size) {
            drawer = std::make_unique<typeset::GlyphDrawer>(font, size);
            drawerSize = size;
        }
        return *drawer;
    }
};

// The platform layer's state, from start to shutdown: the module's, as main's is the
// window's.
std::unique_ptr<gui::Runtime>& runtime()
{
    static std::unique_ptr<gui::Runtime> held;
    return held;
}

std::optional<Started>& started()
{
    static std::optional<Started> kept;
    return kept;
}

int start(const char* program, double dpi)
try {
    // Qt keeps the arguments for the application's life.
    static int argc = 1;
    static std::string name;
    static char* argv[] = {nullptr, nullptr};
    name = program;
    argv[0] = name.data();
    runtime() = std::make_unique<gui::Runtime>();
    // Every character accepted is in the glyph font, so no system font is needed: the
    // headless runtime takes the font configuration beside the program, which names none.
    if (!gui::start(argc, argv, gui::Mode::headless, dpi))
        return 0;
    const std::optional<typeset::GlyphFont> font = typeset::installGlyphFont({glyphFontSlot});
    if (!font)
        return 0;
    started() = Started{*font, gui::rasterizerVersion(), nullptr, 0};
    return 1;
} catch (const std::bad_alloc&) {
    return 0;
}

const char* rasterizer() { return started() ? started()->rasterizer.c_str() : ""; }

text::GlyphText unitText(const uint16_t* unit, size_t length)
{
    return text::GlyphText(reinterpret_cast<const char16_t*>(unit), length);
}

int64_t referenceHeight(double size)
try {
    return started() ? started()->drawerFor(size).referenceHeight().value_or(-1) : -1;
} catch (const std::bad_alloc&) {
    return -1;
}

int drawUnit(const uint16_t* unit, size_t length, double size, int64_t height, VelomarinUnitInk* ink)
try {
    if (!started())
        return 0;
    const std::optional<typeset::GreyInk> drawn = started()->drawerFor(size).drawGrey(unitText(unit, length), height);
    if (!drawn)
        return 0;
    return app::giveUnitInk(drawn->blank, drawn->left, drawn->right, drawn->top, drawn->bottom,
                            !drawn->blank && drawn->hasPixels ? drawn->grey.data() : nullptr, drawn->grey.size(), ink);
} catch (const std::bad_alloc&) {
    return -1;
}

int outline(const uint16_t* unit, size_t length, double size, VelomarinOutline* into)
try {
    *into = {nullptr, 0};
    if (!started())
        return -1;
    // At the em measuring drew the glyphs at.
    const double em = typeset::pictureEmPixels(gui::displayDpi(), size);
    const std::vector<gui::OutlineStep> steps =
        gui::textOutline(gui::fontHandle(started()->font.slot), em, unitText(unit, length));
    if (steps.empty())
        return 1;
    into->steps = static_cast<VelomarinOutlineStep*>(std::malloc(steps.size() * sizeof(VelomarinOutlineStep)));
    if (!into->steps)
        return -1;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        VelomarinOutlineStep& to = into->steps[i];
        to.kind = steps[i].kind == gui::OutlineStep::move ? 0 : steps[i].kind == gui::OutlineStep::line ? 1 : 2;
        std::copy(std::begin(steps[i].x), std::end(steps[i].x), to.x);
        std::copy(std::begin(steps[i].y), std::end(steps[i].y), to.y);
    }
    into->count = steps.size();
    return 1;
} catch (const std::bad_alloc&) {
    return -1;
}

void freeOutline(VelomarinOutline* outline)
{
    std::free(outline->steps);
    *outline = {nullptr, 0};
}

void shutdown()
{
    started().reset();
    gui::shutdown();
    runtime().reset();
}

const VelomarinDrawing drawing{start,   rasterizer,  referenceHeight, drawUnit, app::freeUnitInk,
                               outline, freeOutline, shutdown};

} // namespace

extern "C" __attribute__((visibility("default"))) const VelomarinDrawing* velomarinTypesetDrawing() { return &drawing; }
