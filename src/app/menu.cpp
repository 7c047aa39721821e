/*
 * Builds one shared set of QActions for the File and Edit menus, each found by its object name,
 * and gives every window a QMenuBar of its own that holds those same actions. A choice runs
 * through dispatch: the handler the front window installed for that name, else the application's.
 * Enabling is reset on each focus change and each modal change: refreshEnabling turns off the
 * items that are not auto-enabled and lets the front window turn its own back on. An event filter
 * on the whole application gives Quit's shortcut to windows that carry no menu bar.
 */
#include "app/menu.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QWindow>
#include "platform/core/folderitem.h"
#include "platform/gui/window.h"

Menu::Menu()
{
    Untitled1();
    Untitled2();
    // Windows without a menu bar of their own leave no item enabled behind them.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::focusWindowChanged, this, [this] { refreshEnabling(); });
        app->installEventFilter(this);
    }
}

bool Menu::eventFilter(QObject* watched, QEvent* event)
{
    // A modal window came or went: what it blocks may have changed. Later, as
    // the window that went may be in the middle of its destruction.
    if (event->type() == QEvent::WindowBlocked || event->type() == QEvent::WindowUnblocked)
        QTimer::singleShot(0, this, [this] { refreshEnabling(); });
    // A shortcut that matched is never delivered as a key press, so a key press
    // of Quit's keys means no menu bar in that window took it.
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Quit is found by name each time, so its present enabled state and shortcut are what
        // count.
        QAction* quit = Child("FileQuit");
        if (!key->isAutoRepeat() && quit && quit->isEnabled() && !quit->shortcut().isEmpty() &&
            QKeySequence(key->keyCombination()) == quit->shortcut()) {
            // Goes through trigger, so the enabled check and dispatch are the same as for a choice
            // from the menu.
            trigger("FileQuit");
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

QAction* Menu::add(std::vector<Item>& menu, const std::string& name, const char* text,
                   const char* shortcut, bool autoEnable)
{
    // Each action is a child of the Menu object, so it lives as long as the single instance and is
    // shared by every bar.
    auto* a = new QAction(QString::fromUtf8(text), this);
    a->setObjectName(QString::fromStdString(name));
    a->setProperty("autoEnable", autoEnable);
    // Items that are not auto-enabled start disabled until a front window enables them.
    a->setEnabled(autoEnable);
    if (shortcut)
        a->setShortcut(QKeySequence(QString::fromLatin1(shortcut)));
    // A "-" text makes a separator, which gets no dispatch connection.
    if (std::string(text) == "-")
        a->setSeparator(true);
    else
        connect(a, &QAction::triggered, this, [this, name] { dispatch(name); });
    menu.push_back({name, a, autoEnable});
    return a;
}

void Menu::Untitled1()
{
    fileMenu_ = new QAction(QStringLiteral("File"), this);
    fileMenu_->setObjectName(QStringLiteral("UntitledMenu2"));
    add(fileItems_, "FilePageSetup", "Page Setup ...", nullptr, false);
    add(fileItems_, "FilePrintDayLog", "Print Day Log ...", "Ctrl+P", false);
    add(fileItems_, "FileQuit", "Quit", "Ctrl+Q", true);
    add(fileItems_, "preferences", "Preferences...", nullptr, true);
    // Preferences opens a window that is not modal, so refreshEnabling turns it off while a modal
    // window is up.
    fileItems_.back().opensWindow = true;
}

void Menu::Untitled2()
{
    editMenu_ = new QAction(QStringLiteral("Edit"), this);
    editMenu_->setObjectName(QStringLiteral("UntitledMenu0"));
    add(editItems_, "EditUndo", "Undo", "Ctrl+Z", false);
    add(editItems_, "UntitledMenu1", "-", nullptr, false);
    add(editItems_, "EditCut", "Cut", "Ctrl+X", false);
    add(editItems_, "EditCopy", "Copy", "Ctrl+C", false);
    add(editItems_, "EditPaste", "Paste", "Ctrl+V", false);
    add(editItems_, "EditClear", "Clear", nullptr, false);
    add(editItems_, "AppleAbout", "About", nullptr, true);
}

QAction* Menu::Child(const std::string& name) const
{
    // The two menu titles answer to their own names before the items are searched.
    if (name == "UntitledMenu2")
        return fileMenu_;
    if (name == "UntitledMenu0")
        return editMenu_;
    for (const auto* items : {&fileItems_, &editItems_})
        for (const Item& item : *items)
            if (item.name == name)
                return item.action;
    return nullptr;
}

QMenuBar* Menu::newMenuBar(QWidget* parent) const
{
    auto* bar = new QMenuBar(parent);
    // Each bar gets new QMenus but the same QAction objects, so enabling an item enables it in
    // every window's bar at once.
    for (auto [title, items] : {std::pair{fileMenu_, &fileItems_}, std::pair{editMenu_, &editItems_}}) {
        QMenu* menu = bar->addMenu(title->text());
        menu->menuAction()->setObjectName(title->objectName());
        for (const Item& item : *items)
            menu->addAction(item.action);
    }
    return bar;
}

void Menu::installHandler(const std::string& name, std::function<void()> handler)
{
    appHandlers_[name] = std::move(handler);
}

void Menu::installHandler(QWidget* window, const std::string& name, std::function<void()> handler)
{
    auto& list = windowHandlers_[name];
    // A window keeps one handler per name: an earlier one of this window is replaced, and entries
    // whose window is already gone (a null QPointer) are dropped too.
    std::erase_if(list, [window](const WindowHandler& h) { return !h.window || h.window == window; });
    list.push_back({window, std::move(handler)});
}

void Menu::removeHandlers(QWidget* window)
{
    for (auto& [name, list] : windowHandlers_)
        std::erase_if(list, [window](const WindowHandler& h) { return !h.window || h.window == window; });
}

void Menu::Enable(const std::string& name)
{
    if (QAction* a = Child(name))
        a->setEnabled(true);
}

void Menu::refreshEnabling()
{
    const bool modalUp = QApplication::activeModalWidget() != nullptr;
    for (const auto* items : {&fileItems_, &editItems_})
        for (const Item& item : *items) {
            // Auto-enabled items that open no window are left as they are.
            if (!item.autoEnable)
                item.action->setEnabled(false);
            else if (item.opensWindow)
                item.action->setEnabled(!modalUp);
        }
    // After the reset, the front window turns back on the items it serves.
    if (Window* front = Window::Front())
        front->UpdateMenus();
}

void Menu::trigger(const std::string& name)
{
    if (QAction* a = Child(name); a && a->isEnabled())
        a->trigger();
}

void Menu::dispatch(const std::string& name)
{
    // The front Window first, else Qt's active window; a window handler runs only when its window
    // is exactly that one.
    QWidget* front = Window::Front();
    if (!front)
        front = QApplication::activeWindow();
    if (const auto it = windowHandlers_.find(name); it != windowHandlers_.end() && front) {
        for (const WindowHandler& h : it->second) {
            if (h.window == front) {
                const auto handler = h.handler;   // the handler may change the registry
                handler();
                return;
            }
        }
    }
    // With no window handler, the application's runs; with neither, the command does nothing.
    if (const auto it = appHandlers_.find(name); it != appHandlers_.end()) {
        const auto handler = it->second;
        handler();
    }
}

class Menu& Menu()
{
    // Made on the first call and never deleted, so the reference stays valid until the program
    // ends.
    static class Menu* instance = new class Menu;
    return *instance;
}

namespace FileTypes {
void _Initialize()
{
    RegisterFileType({"userPrefs", "", "pref", "kavo"});
    RegisterFileType({"kavoraData", "", "KAVO", "kavo"});
}
}
