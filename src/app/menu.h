#pragma once
// The menu bar: one set of shared actions (File and Edit menus) from which each
// window that carries a menu bar gets its own QMenuBar. Items are found by name.
//
//   setMenuBar(Menu().newMenuBar());                        // in a window's constructor
//   Menu().installHandler(this, "FilePrintDayLog", [this] { printDayLog(); });
//   void Event_EnableMenuItems() override { Menu().Enable("FilePrintDayLog"); }
//
// Items that are not auto-enabled ("Page Setup ...", "Print Day Log ...", the
// Edit items) are disabled whenever the front window changes; the front window
// then enables what it serves in its Event_EnableMenuItems. A command goes to
// the handler that the front window installed for it, else to the handler the
// application installed.
#include <functional>
#include <map>
#include <string>
#include <vector>
#include <QObject>
#include <QPointer>

class QAction;
class QEvent;
class QMenuBar;
class QWidget;

class Menu : public QObject {
public:
    Menu();

    // The item of that name (a menu's own name gives its menu action); nullptr when none.
    QAction* Child(const std::string& name) const;
    // A new menu bar for one window, holding the shared actions.
    QMenuBar* newMenuBar(QWidget* parent = nullptr) const;

    // Handlers by item name: for the whole application, or for one window.
    void installHandler(const std::string& name, std::function<void()> handler);
    void installHandler(QWidget* window, const std::string& name, std::function<void()> handler);
    void removeHandlers(QWidget* window);

    void Enable(const std::string& name);
    // Disables the items that are not auto-enabled, then lets the front window
    // enable its own.
    void refreshEnabling();
    // Runs the command of an item as a choice of it would.
    void trigger(const std::string& name);

protected:
    // Quit's shortcut in windows without a menu bar (message windows, the
    // calendar): where a menu bar holds the item, its own shortcut takes the
    // key first and this never sees it.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Item {
        std::string name;
        QAction* action;
        bool autoEnable;
        // Opens a window that is not modal: off while a modal window is up,
        // since such a window could take no input until it closes.
        bool opensWindow = false;
    };
    QAction* add(std::vector<Item>& menu, const std::string& name, const char* text,
                 const char* shortcut, bool autoEnable);
    void Untitled1();   // File menu
    void Untitled2();   // Edit menu
    void dispatch(const std::string& name);

    QAction* fileMenu_ = nullptr;
    QAction* editMenu_ = nullptr;
    std::vector<Item> fileItems_, editItems_;
    std::map<std::string, std::function<void()>> appHandlers_;
    struct WindowHandler {
        QPointer<QWidget> window;
        std::function<void()> handler;
    };
    std::map<std::string, std::vector<WindowHandler>> windowHandlers_;
};

// The single menu bar instance, made on the first call.
class Menu& Menu();

// The two file type records; every file is created with one of their names.
namespace FileTypes {
void _Initialize();
}
