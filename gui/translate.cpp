#include "gui/translate.h"

#include "gui/runtime.h"

#include <QCoreApplication>
#include <QTranslator>

namespace gui {

Translation::Translation() = default;

Translation::~Translation()
{
    // A window kept to the end of the process may outlive the application.
    if (translator_ && QCoreApplication::instance())
        QCoreApplication::removeTranslator(translator_.get());
}

bool Translation::use(std::string_view code)
{
    std::unique_ptr<QTranslator> loaded;
    if (code != "de") {
        loaded = std::make_unique<QTranslator>();
        if (!loaded->load(QStringLiteral(":/translations/velomarin_%1.qm")
                              .arg(QString::fromUtf8(code.data(), static_cast<qsizetype>(code.size())))) ||
            !QCoreApplication::installTranslator(loaded.get()))
            return false;
    }
    if (translator_)
        QCoreApplication::removeTranslator(translator_.get());
    translator_ = std::move(loaded);
    return true;
}

std::u16string translate(std::string_view german)
{
    const std::string source(german); // Qt wants it ended by a NUL
    // lrelease leaves unfinished entries out, so a text not yet translated comes back in German.
    return toU16(QCoreApplication::translate(translationContext, source.c_str()));
}

} // namespace gui
