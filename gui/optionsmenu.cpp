// The options menu: a button whose menu is made of QActions, each choice a submenu of
// radio items in one exclusive QActionGroup. Where there is no menu bar, F10, Shift+F10
// and the Menu key are what a keyboard user tries, and they open it too.
#include "gui/gui.h"
#include "gui/fittingbutton.h"
#include "gui/runtime.h"

#include <QActionGroup>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>

namespace gui {

namespace {

constexpr char optionsMenuName[] = "velomarinOptionsMenu";

QAction* addItem(QMenu* menu, const std::u16string& caption, int choice, std::size_t index)
{
    QAction* item = menu->addAction(toQString(caption));
    item->setProperty(menuChoiceProperty, choice);
    item->setProperty(menuIndexProperty, static_cast<qulonglong>(index));
    QObject::connect(item, &QAction::triggered, [choice, index] {
        OptionPick pick;
        pick.command = choice == commandProperty;
        pick.choice = pick.command ? 0 : static_cast<std::size_t>(choice);
        pick.item = index;
        postOptionEvent(pick);
    });
    return item;
}

void fillMenu(QMenu* menu, const OptionsMenu& options)
{
    for (std::size_t c = 0; c < options.choices.size(); ++c) {
        const OptionsMenu::Choice& choice = options.choices[c];
        QMenu* sub = menu->addMenu(toQString(choice.heading));
        // A screen reader names the submenu as its item says it.
        sub->setAccessibleName(toQString(choice.heading));
        auto* group = new QActionGroup(sub); // exclusive: choosing one unchecks the others
        for (std::size_t i = 0; i < choice.items.size(); ++i) {
            QAction* item = addItem(sub, choice.items[i], static_cast<int>(c), i);
            item->setCheckable(true);
            item->setChecked(i == choice.chosen);
            group->addAction(item);
        }
    }
    for (std::size_t i = 0; i < options.commands.size(); ++i)
        addItem(menu, options.commands[i], commandProperty, i);
}

} // namespace

int showOptionsMenu(int id, int x, int y, int width, int height, const OptionsMenu& options)
{
    const std::optional<int> taken = takeControlId(id);
    if (!taken)
        return 0;
    // A window has one options menu, which the menu keys open.
    if (const std::optional<int> other = controlNamed(optionsMenuName))
        removeControl(*other);
    auto button = std::make_unique<FittingButton>(toQString(options.caption), mainWindowWidget());
    button->setObjectName(optionsMenuName);
    button->setToolTip(toQString(options.tooltip));
    watchButtonKeys(button.get());
    auto* menu = new QMenu(button.get());
    menu->setTitle(toQString(options.caption));
    menu->setAccessibleName(toQString(options.caption));
    fillMenu(menu, options);
    button->setMenu(menu);
    return placeControl(*taken, std::move(button), x, y, width, height);
}

bool opensOptionsMenu(const QKeyEvent& event)
{
    const bool menuKey = event.key() == Qt::Key_Menu ||
                         (event.key() == Qt::Key_F10 && (event.modifiers() & ~Qt::ShiftModifier) == Qt::NoModifier);
    if (!menuKey)
        return false;
    const std::optional<int> id = controlNamed(optionsMenuName);
    auto* button = id ? qobject_cast<QPushButton*>(controlWidget(*id)) : nullptr;
    if (!button || !button->menu())
        return false;
    // Without an event loop of its own, as a click's menu has one: the main loop goes on
    // taking events (a signal, the clipboard) while it is open.
    button->menu()->popup(button->mapToGlobal(QPoint(0, button->height())));
    return true;
}

} // namespace gui
