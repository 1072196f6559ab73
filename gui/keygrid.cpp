// The key grid on Qt Widgets: its panels are widgets over the whole window, each masked to
// its keys so that a click finds the key under it whatever panel lies above; the keys keep
// their places in the window (a panel stands at its origin) and the window's scaling moves
// them as before. The grid watches its keys for the arrows, Enter, Space and Escape, and,
// while it scans, the whole application for the switches.
#include "gui/keygrid.h"

#include "gui/runtime.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QRegion>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>

namespace gui {

namespace {

// The grid's blocks in order, each its keys in reading order.
std::vector<std::vector<const GridKey*>> blocksOf(const KeyGridLayout& grid)
{
    std::vector<std::vector<const GridKey*>> blocks;
    for (const KeyPanel& panel : grid)
        for (std::size_t i = 0; i < panel.keys.size(); ++i) {
            if (i == 0 || panel.keys[i].block != panel.keys[i - 1].block)
                blocks.emplace_back();
            blocks.back().push_back(&panel.keys[i]);
        }
    return blocks;
}

struct Spot {
    std::size_t block, index;
};

std::optional<Spot> spotOf(const std::vector<std::vector<const GridKey*>>& blocks, int id)
{
    for (std::size_t b = 0; b < blocks.size(); ++b)
        for (std::size_t i = 0; i < blocks[b].size(); ++i)
            if (blocks[b][i]->id == id)
                return Spot{b, i};
    return std::nullopt;
}

int centreX(const Place& p) { return 2 * p.x + p.width; } // doubled: no halves

// The key in the nearest row above (rising) or below whose centre is nearest in x.
int alongColumn(const KeyGridLayout& grid, const GridKey& from, bool rising)
{
    std::optional<int> rowY;
    for (const KeyPanel& panel : grid)
        for (const GridKey& k : panel.keys) {
            const bool beyond = rising ? k.place.y < from.place.y : k.place.y > from.place.y;
            if (beyond && (!rowY || (rising ? k.place.y > *rowY : k.place.y < *rowY)))
                rowY = k.place.y;
        }
    if (!rowY)
        return from.id;
    const GridKey* best = nullptr;
    for (const KeyPanel& panel : grid)
        for (const GridKey& k : panel.keys)
            if (k.place.y == *rowY && (!best || std::abs(centreX(k.place) - centreX(from.place)) <
                                                    std::abs(centreX(best->place) - centreX(from.place))))
                best = &k;
    return best->id;
}

// The next key in the same row to the right (or left).
int alongRow(const KeyGridLayout& grid, const GridKey& from, bool right)
{
    const GridKey* best = nullptr;
    for (const KeyPanel& panel : grid)
        for (const GridKey& k : panel.keys) {
            if (k.place.y != from.place.y || (right ? k.place.x <= from.place.x : k.place.x >= from.place.x))
                continue;
            if (!best || (right ? k.place.x < best->place.x : k.place.x > best->place.x))
                best = &k;
        }
    return best ? best->id : from.id;
}

} // namespace

int movedKey(const KeyGridLayout& grid, int from, GridMove move)
{
    const std::vector<std::vector<const GridKey*>> blocks = blocksOf(grid);
    const std::optional<Spot> spot = spotOf(blocks, from);
    if (!spot)
        return blocks.empty() ? from : blocks.front().front()->id;
    const std::vector<const GridKey*>& keys = blocks[spot->block];
    const GridKey& key = *keys[spot->index];
    switch (move) {
    case GridMove::left: return alongRow(grid, key, false);
    case GridMove::right: return alongRow(grid, key, true);
    case GridMove::up: return alongColumn(grid, key, true);
    case GridMove::down: return alongColumn(grid, key, false);
    case GridMove::blockStart: return keys.front()->id;
    case GridMove::blockEnd: return keys.back()->id;
    case GridMove::nextBlock:
    case GridMove::previousBlock: {
        const std::size_t count = blocks.size();
        const std::size_t b = (spot->block + (move == GridMove::nextBlock ? 1 : count - 1)) % count;
        return blocks[b][std::min(spot->index, blocks[b].size() - 1)]->id;
    }
    }
    return from;
}

std::vector<std::vector<int>> gridRows(const KeyGridLayout& grid)
{
    std::map<int, std::vector<const GridKey*>> byHeight;
    for (const KeyPanel& panel : grid)
        if (panel.scanned)
            for (const GridKey& key : panel.keys)
                byHeight[key.place.y].push_back(&key);
    std::vector<std::vector<int>> rows;
    for (auto& [y, keys] : byHeight) {
        std::stable_sort(keys.begin(), keys.end(),
                         [](const GridKey* a, const GridKey* b) { return a->place.x < b->place.x; });
        std::vector<int>& row = rows.emplace_back();
        for (const GridKey* key : keys)
            row.push_back(key->id);
    }
    return rows;
}

namespace {

// Which key of the grid a widget is, when it is one.
constexpr char gridKeyProperty[] = "velomarinGridKey";

std::optional<int> gridKeyOf(const QObject* widget)
{
    const QVariant id = widget ? widget->property(gridKeyProperty) : QVariant();
    return id.isValid() ? std::optional<int>(id.toInt()) : std::nullopt;
}

std::optional<GridMove> moveOfKey(int key)
{
    switch (key) {
    case Qt::Key_Left: return GridMove::left;
    case Qt::Key_Right: return GridMove::right;
    case Qt::Key_Up: return GridMove::up;
    case Qt::Key_Down: return GridMove::down;
    case Qt::Key_Home: return GridMove::blockStart;
    case Qt::Key_End: return GridMove::blockEnd;
    case Qt::Key_PageDown: return GridMove::nextBlock;
    case Qt::Key_PageUp: return GridMove::previousBlock;
    default: return std::nullopt;
    }
}

bool isEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

QString substituted(const std::u16string& pattern, const QString& number, const QString& words)
{
    QString said = toQString(pattern);
    said.replace(QLatin1String("%1"), number);
    said.replace(QLatin1String("%2"), words);
    return said;
}

// The application's events while scanning waits for a switch, or for the key that is to
// be one: a filter apart from the grid's own, which watches the window and its keys.
class SwitchWatch : public QObject {
public:
    explicit SwitchWatch(std::function<bool(QObject*, QEvent*)> take)
        : take_(std::move(take))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override { return take_(watched, event); }

private:
    std::function<bool(QObject*, QEvent*)> take_;
};

class KeyGrid : public QObject {
public:
    explicit KeyGrid(QWidget* window)
        : QObject(window)
        , window_(window)
    {
        setObjectName(QLatin1String(keyGridName));
        window->installEventFilter(this);
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { followFocus(now); });
        pace_.setObjectName(QLatin1String("velomarinScanPace"));
        connect(&pace_, &QTimer::timeout, this, [this] {
            if (!QApplication::activePopupWidget())
                step();
        });
        // Says a scanned row: a notification of its own, out of sight and out of the pointer's way.
        announcer_ = new QLabel(window);
        announcer_->setGeometry(0, 0, 1, 1);
        announcer_->setAttribute(Qt::WA_TransparentForMouseEvents);
        QPalette quiet = announcer_->palette();
        quiet.setColor(QPalette::WindowText, Qt::transparent);
        announcer_->setPalette(quiet);
        announcer_->show();
    }

    static KeyGrid* of(QWidget* window)
    {
        return window ? window->findChild<KeyGrid*>(QLatin1String(keyGridName), Qt::FindDirectChildrenOnly) : nullptr;
    }

    void arrange(const KeyGridLayout& layout)
    {
        layout_ = layout;
        homes_.clear();
        for (std::size_t p = 0; p < layout.size(); ++p)
            for (const GridKey& key : layout[p].keys)
                homes_.emplace(key.id, p);
        QWidget* previous = nullptr;
        for (std::size_t p = 0; p < layout.size(); ++p) {
            QWidget* panel = panelAt(p);
            panel->setAccessibleName(toQString(layout[p].name));
            panel->raise();
            std::vector<QWidget*> keys;
            for (const GridKey& key : layout[p].keys)
                if (QWidget* widget = controlWidget(key.id)) {
                    adopt(widget, key.id, panel);
                    keys.push_back(widget);
                }
            // Keys made in their panel in reading order are in it already: raising each
            // again costs the start a repaint of the panel for every key.
            if (!inOrder(panel, keys))
                for (QWidget* widget : keys)
                    widget->raise(); // the reading order within the panel
            for (QWidget* widget : keys) {
                if (previous)
                    QWidget::setTabOrder(previous, widget);
                previous = widget;
            }
            fitMask(panel);
        }
        announcer_->raise();
    }

    bool focusLast()
    {
        QWidget* key = controlWidget(lastKey_);
        if (!key || !gridKeyOf(key)) {
            if (layout_.empty() || layout_.front().keys.empty())
                return false;
            key = controlWidget(lastKey_ = layout_.front().keys.front().id);
        }
        if (!key)
            return false;
        key->setFocus(Qt::OtherFocusReason);
        return true;
    }

    QWidget* panelFor(int id)
    {
        const auto home = homes_.find(id);
        return home == homes_.end() ? nullptr : panelAt(home->second);
    }

    bool focused() const { return gridKeyOf(QApplication::focusWidget()).has_value(); }

    void keepFocus()
    {
        if (inGrid_ && !focused())
            focusLast();
    }

    void mark(std::span<const int> ids, const QString& note, const QString& count)
    {
        const std::set<int> now(ids.begin(), ids.end());
        note_ = note;
        for (const int id : marked_)
            if (!now.count(id)) {
                setControlMarked(id, false);
                describe(id, false);
            }
        for (const int id : now) {
            setControlMarked(id, true);
            describe(id, true);
        }
        marked_ = now;
        if (count != count_ && !count.isEmpty() && QAccessible::isActive())
            announce(count);
        count_ = count;
    }

    void setDescription(int id, const QString& description)
    {
        descriptions_[id] = description;
        describe(id, marked_.count(id) != 0);
    }

    bool startScan(const Scanning& scanning)
    {
        rows_ = gridRows(layout_);
        if (rows_.empty())
            return false;
        if (!scanning_ && !learning_)
            qApp->installEventFilter(&switches_);
        scan_ = scanning;
        scanning_ = true;
        window_->setProperty(scanningProperty, true);
        row_ = 0;
        key_ = -1;
        highlight();
        restartPace();
        return true;
    }

    void stopScan()
    {
        if (!scanning_)
            return;
        scanning_ = false;
        if (!learning_)
            qApp->removeEventFilter(&switches_);
        pace_.stop();
        unhighlight();
        window_->setProperty(scanningProperty, false);
        // The keys scanning gave the focus to are typing's again.
        if (focused())
            focusControl(mainWindowFocus);
    }

    bool scanning() const { return scanning_; }

    void learnSwitch()
    {
        if (!learning_ && !scanning_)
            qApp->installEventFilter(&switches_);
        learning_ = true;
    }

    void step()
    {
        if (!scanning_)
            return;
        if (key_ < 0)
            row_ = (row_ + 1) % static_cast<int>(rows_.size());
        else if (++key_ >= static_cast<int>(rows_[row_].size()))
            key_ = -1; // past the row's last key: the row again
        highlight();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == window_) {
            if (event->type() == QEvent::Resize)
                for (QWidget* panel : panels_)
                    panel->setGeometry(window_->rect());
            if (event->type() == QEvent::KeyPress)
                takeSwitchKeys(*static_cast<QKeyEvent*>(event));
            return false;
        }
        const std::optional<int> key = gridKeyOf(watched);
        if (!key)
            return false;
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            if (auto* widget = qobject_cast<QWidget*>(watched))
                fitMask(widget->parentWidget());
            return false;
        case QEvent::KeyPress: return steer(static_cast<QWidget*>(watched), *key, *static_cast<QKeyEvent*>(event));
        default: return false;
        }
    }

private:
    QWidget* panelAt(std::size_t index)
    {
        while (panels_.size() <= index) {
            auto* panel = new QWidget(window_);
            panel->setProperty(panelProperty, true);
            panel->setFocusPolicy(Qt::NoFocus);
            panel->setGeometry(window_->rect());
            panel->show();
            panels_.push_back(panel);
        }
        return panels_[index];
    }

    void adopt(QWidget* widget, int id, QWidget* panel)
    {
        if (!gridKeyOf(widget)) {
            widget->setProperty(gridKeyProperty, id);
            // Installed after the key's own filter, this one sees its events first.
            widget->installEventFilter(this);
            if (const auto found = descriptions_.find(id); found != descriptions_.end())
                describe(id, marked_.count(id) != 0);
        }
        if (widget->parentWidget() != panel) {
            const bool hidden = widget->isHidden();
            widget->setParent(panel); // the panel stands at the window's origin: the same place
            widget->setVisible(!hidden);
        }
    }

    // Whether the panel's children stack as `keys` lists them (others between them aside).
    static bool inOrder(const QWidget* panel, const std::vector<QWidget*>& keys)
    {
        std::size_t next = 0;
        for (const QObject* child : panel->children())
            if (next < keys.size() && child == keys[next])
                ++next;
        return next == keys.size();
    }

    // A click between a panel's keys goes to what lies under the panel.
    static void fitMask(QWidget* panel)
    {
        if (!panel || !panel->property(panelProperty).toBool())
            return;
        QRegion keys;
        for (QObject* child : panel->children())
            if (auto* key = qobject_cast<QWidget*>(child); key && !key->isHidden())
                keys += key->geometry();
        panel->setMask(keys.isEmpty() ? QRegion(0, 0, 1, 1) : keys);
    }

    void followFocus(QWidget* now)
    {
        if (const std::optional<int> key = gridKeyOf(now)) {
            inGrid_ = true;
            lastKey_ = *key;
        } else if (now && now->window() == window_) {
            inGrid_ = false; // typing has it; a menu's popup is a window of its own
        }
    }

    // F6 and F7 at the window: the focus to the keys, scanning on or off, at once, so that
    // the keys typed right after them find it done. They go on to the program too.
    void takeSwitchKeys(const QKeyEvent& event)
    {
        if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier | Qt::ShiftModifier) ||
            event.isAutoRepeat())
            return;
        if (event.key() == Qt::Key_F6)
            focusLast();
        else if (event.key() == Qt::Key_F7 && scanning_)
            stopScan();
        else if (event.key() == Qt::Key_F7)
            startScan(prepared_);
    }

public:
    void prepare(const Scanning& scanning) { prepared_ = scanning; }

private:
    bool steer(QWidget* widget, int id, const QKeyEvent& event)
    {
        // With Ctrl or Alt a key is a shortcut (Ctrl+C copies the line), typing's as the rest.
        if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier | Qt::ShiftModifier))
            return false;
        const int key = event.key();
        if (key == Qt::Key_Escape || key == Qt::Key_F6) {
            focusControl(mainWindowFocus);
            return true;
        }
        if (key == Qt::Key_Space || isEnter(key)) {
            if (auto* button = qobject_cast<QAbstractButton*>(widget))
                button->click(); // its own click: the program hears the key picked
            return true;
        }
        if (const std::optional<GridMove> move = moveOfKey(key)) {
            if (QWidget* to = controlWidget(movedKey(layout_, id, *move)))
                to->setFocus(Qt::TabFocusReason);
            return true;
        }
        return false;
    }

    void describe(int id, bool marked)
    {
        QWidget* widget = controlWidget(id);
        if (!widget)
            return;
        const QString base = descriptions_.count(id) ? descriptions_[id] : QString();
        describeQuietly(widget, marked && !note_.isEmpty() ? note_ + QLatin1String(", ") + base : base);
    }

    void announce(const QString& words)
    {
        announcer_->setText(words);
        announceWidget(announcer_);
    }

    // --- Scanning ---

    enum class Switch { none, step, pick };

    Switch switchOfKey(const QKeyEvent& event) const
    {
        const int key = event.key();
        switch (scan_.pick.kind) {
        case ScanSwitch::spaceOrEnter:
            if (isEnter(key))
                return Switch::pick;
            if (key == Qt::Key_Space)
                return scan_.twoSwitches ? Switch::step : Switch::pick;
            return Switch::none;
        case ScanSwitch::key:
            if (key == scan_.pick.code)
                return Switch::pick;
            return scan_.twoSwitches && key == Qt::Key_Space ? Switch::step : Switch::none;
        case ScanSwitch::mouse: return Switch::none;
        }
        return Switch::none;
    }

    Switch switchOfButton(Qt::MouseButton button) const
    {
        if (scan_.pick.kind != ScanSwitch::mouse)
            return Switch::none;
        if (scan_.twoSwitches)
            return button == Qt::RightButton ? Switch::step : button == Qt::LeftButton ? Switch::pick : Switch::none;
        return Switch::pick;
    }

    // Whether the event was a switch (or the release of one), which scanning takes.
    bool takesSwitch(QObject* watched, QEvent* event)
    {
        if (QApplication::activePopupWidget())
            return false; // a menu opened by a pick is the keyboard's and pointer's own
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || widget->window() != window_)
            return false;
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            const auto& key = *static_cast<QKeyEvent*>(event);
            if (key.key() == Qt::Key_Escape) {
                if (event->type() == QEvent::KeyPress)
                    stopScan();
                return true;
            }
            const Switch s = switchOfKey(key);
            if (s == Switch::none)
                return false;
            if (event->type() == QEvent::KeyPress && !key.isAutoRepeat())
                press(s);
            return true;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick: {
            const Switch s = switchOfButton(static_cast<QMouseEvent*>(event)->button());
            if (s == Switch::none)
                return false;
            if (event->type() == QEvent::MouseButtonPress)
                press(s);
            return true;
        }
        case QEvent::ShortcutOverride:
            if (switchOfKey(*static_cast<QKeyEvent*>(event)) == Switch::none)
                return false;
            event->accept(); // the switch is no shortcut
            return true;
        default: return false;
        }
    }

    // The key pressed next in the window, taken as the switch; the key's release too.
    bool learns(QObject* watched, QEvent* event)
    {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || widget->window() != window_ || QApplication::activePopupWidget())
            return false;
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
            return false;
        const auto& key = *static_cast<QKeyEvent*>(event);
        switch (key.key()) {
        case Qt::Key_Shift:
        case Qt::Key_Control:
        case Qt::Key_Alt:
        case Qt::Key_Meta:
        case Qt::Key_AltGr: return false; // half a chord: the key is still to come
        default: break;
        }
        event->accept(); // no shortcut either
        if (event->type() == QEvent::ShortcutOverride)
            return true;
        learning_ = false;
        if (!scanning_)
            qApp->removeEventFilter(&switches_);
        if (key.key() != Qt::Key_Escape)
            postEvent(scanSwitchEvent, key.key());
        return true;
    }

    void press(Switch s)
    {
        if (s == Switch::step) {
            step();
            return;
        }
        if (key_ < 0) {
            key_ = 0;
            highlight();
        } else {
            const int id = rows_[row_][key_];
            key_ = -1;
            highlight();
            if (auto* button = qobject_cast<QAbstractButton*>(controlWidget(id)))
                button->click();
        }
        restartPace();
    }

    void restartPace()
    {
        pace_.stop();
        if (scanning_ && !scan_.twoSwitches && !property(scanDrivenProperty).toBool())
            pace_.start(std::clamp(scan_.paceMilliseconds, fastestPace, slowestPace));
    }

    void unhighlight()
    {
        for (const QPointer<QWidget>& widget : highlighted_)
            if (widget) {
                widget->setProperty(scannedProperty, false);
                widget->update();
            }
        highlighted_.clear();
    }

    void highlight()
    {
        unhighlight();
        const std::vector<int>& row = rows_[row_];
        if (key_ >= 0) {
            if (QWidget* widget = controlWidget(row[key_])) {
                lightUp(widget);
                widget->setFocus(Qt::OtherFocusReason); // said as the focus is
            }
            return;
        }
        QStringList words;
        for (const int id : row)
            if (QWidget* widget = controlWidget(id)) {
                lightUp(widget);
                words << wordOf(id);
            }
        announce(substituted(scan_.rowSaid, QString::number(row_ + 1), words.join(QLatin1String(", "))));
    }

    void lightUp(QWidget* widget)
    {
        widget->setProperty(scannedProperty, true);
        widget->update();
        highlighted_.push_back(widget);
    }

    QString wordOf(int id) const
    {
        for (const KeyPanel& panel : layout_)
            for (const GridKey& key : panel.keys)
                if (key.id == id)
                    return toQString(key.word);
        return {};
    }

    QWidget* window_;
    KeyGridLayout layout_;
    std::vector<QWidget*> panels_; // children of the window
    std::unordered_map<int, std::size_t> homes_; // a key's panel
    QLabel* announcer_;
    int lastKey_ = -1;
    bool inGrid_ = false; // the focus was on a key when it last was in the window
    std::set<int> marked_;
    QString note_, count_;
    std::map<int, QString> descriptions_;

    Scanning prepared_; // what F7 starts
    Scanning scan_;
    bool scanning_ = false;
    bool learning_ = false; // the next key pressed becomes the switch
    std::vector<std::vector<int>> rows_;
    int row_ = 0;
    int key_ = -1; // the key highlighted in the row; -1: the row as a whole
    std::vector<QPointer<QWidget>> highlighted_;
    QTimer pace_;
    SwitchWatch switches_{[this](QObject* watched, QEvent* event) {
        return (learning_ && learns(watched, event)) || (scanning_ && takesSwitch(watched, event));
    }};
};

// The window's grid, made the first time: the keys are described and marked before the
// grid is arranged.
KeyGrid* grid()
{
    QWidget* window = mainWindowWidget();
    if (!window)
        return nullptr;
    KeyGrid* keys = KeyGrid::of(window);
    return keys ? keys : new KeyGrid(window); // the window's child, gone with it
}

} // namespace

QWidget* keyPanelFor(int id)
{
    KeyGrid* keys = KeyGrid::of(mainWindowWidget());
    return keys ? keys->panelFor(id) : nullptr;
}

void arrangeKeyGrid(const KeyGridLayout& layout)
{
    if (KeyGrid* keys = grid())
        keys->arrange(layout);
}

bool focusKeyGrid()
{
    KeyGrid* keys = grid();
    return keys && keys->focusLast();
}

bool keyGridFocused()
{
    const KeyGrid* keys = KeyGrid::of(mainWindowWidget());
    return keys && keys->focused();
}

void keepKeyGridFocus()
{
    if (KeyGrid* keys = grid())
        keys->keepFocus();
}

void markCandidateKeys(std::span<const int> ids, std::u16string_view note, std::u16string_view count)
{
    if (KeyGrid* keys = grid())
        keys->mark(ids, toQString(note), toQString(count));
}

void describeKey(int id, std::u16string_view description)
{
    if (KeyGrid* keys = grid())
        keys->setDescription(id, toQString(description));
}

void prepareScanning(const Scanning& scanning)
{
    if (KeyGrid* keys = grid())
        keys->prepare(scanning);
}

void learnScanSwitch()
{
    if (KeyGrid* keys = grid())
        keys->learnSwitch();
}

bool startScanning(const Scanning& scanning)
{
    KeyGrid* keys = grid();
    return keys && keys->startScan(scanning);
}

void stopScanning()
{
    if (KeyGrid* keys = grid())
        keys->stopScan();
}

bool scanningOn()
{
    const KeyGrid* keys = KeyGrid::of(mainWindowWidget());
    return keys && keys->scanning();
}

void stepScanning()
{
    if (KeyGrid* keys = grid())
        keys->step();
}

} // namespace gui
