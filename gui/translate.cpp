// The window's texts in other languages: Qt's translations, compiled by lrelease from
// app/translations/velomarin_CODE.ts and carried in the program as resources.
#include "gui/gui.h"
#include "gui/runtime.h"

#include <QTranslator>

#include <memory>

namespace gui {

namespace {

constexpr char context[] = "velomarin";

std::unique_ptr<QTranslator>& translator()
{
    static auto* const current = new std::unique_ptr<QTranslator>; // used until exit
    return *current;
}

} // namespace

bool useLanguage(std::string_view code)
{
    if (code == "de") { // the texts as written
        translator().reset();
        return true;
    }
    auto loaded = std::make_unique<QTranslator>();
    if (!loaded->load(QStringLiteral(":/translations/velomarin_%1.qm")
                          .arg(QString::fromUtf8(code.data(), static_cast<qsizetype>(code.size())))))
        return false;
    translator() = std::move(loaded);
    return true;
}

std::u16string translate(std::u16string_view german)
{
    if (!translator())
        return std::u16string(german);
    const QByteArray source = toQString(german).toUtf8();
    const QString found = translator()->translate(context, source.constData());
    // An empty translation is a string not yet translated: the German stands in.
    return found.isEmpty() ? std::u16string(german) : toU16(found);
}

} // namespace gui
