/*
 * Lets each window benchmark time opening a program window against building a plain-Qt twin of it,
 * with the closing kept out of the timed side. A PlainWindow is made once from a live window: its
 * constructor flattens the central widget's tree into a vector of nodes, each naming its parent by
 * index, and build() walks that vector in order to make a fresh copy each time. Opened holds the
 * close action of whatever a timed side opened last, so the next side or the idle step frees it.
 * compareOpenings ties these to pairedRatio, pairing window against floor at each size, then each
 * against itself across sizes.
 */
#pragma once
// What the window benchmarks share. The floor of opening a window: the same widget tree in plain Qt. A
// PlainWindow records the tree of a window the program made (each control's
// plain Qt class, place, font, texts, visibility, list columns and view
// settings, the menus of its menu bar) and then builds copies of it from that
// record alone, with no code of the program in between. The copy's menus hold
// actions made once, as the program's menu bars share theirs.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QTreeWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench_support.h"

namespace BenchSupport {

// Windows open offscreen unless the command line's environment says otherwise.
inline void offscreenUnlessSet()
{
    // Only fills the variable when it is empty, so a platform given in the environment is kept; it
    // must run before the QApplication is built, since Qt picks the platform plugin then.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// Lets posted events, paints included, run until none are left.
inline void settle()
{
    // Makes three fixed passes rather than checking for pending events; anything the third pass
    // posts waits for the next call.
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

// The window a timed side opened last, closed and freed untimed after it.
class Opened {
public:
    // Replaces whatever is kept without running it, so callers run closeLeftOpen before opening
    // the next window.
    void keep(std::function<void()> close) { close_ = std::move(close); }
    // At the start of each side: the warm-up opens two in a row.
    void closeLeftOpen()
    {
        if (close_) {
            // Moving out and clearing before the call leaves the slot empty even if close() itself
            // calls keep, and a second call does nothing; the explicit nullptr is needed because a
            // moved-from std::function is not guaranteed empty.
            const std::function<void()> close = std::move(close_);
            close_ = nullptr;
            close();
        }
    }
    void closeNow()
    {
        // Used as the idle step between rounds: after the close, settle() handles the events the
        // closing posted, before the next timed side starts.
        closeLeftOpen();
        settle();
    }

private:
    // Empty when nothing opened by a timed side is left.
    std::function<void()> close_;
};

// A window opened on a small and on a large amount of data: each against its
// floor, then the growth from the small to the large amount of the window and of
// its floor, all in paired rounds. The window is linear when it grows no faster
// than its floor.
inline void compareOpenings(const std::string& what, const std::string& floorName, int small, int large,
                            const std::function<void(int)>& open, const std::function<void(int)>& floor,
                            Opened& opened, int rounds)
{
    auto idle = [&opened] { opened.closeNow(); };
    // Each side first closes what the previous side left, then opens with n fixed by value; op is
    // held by reference, so these functions must not outlive this call.
    auto side = [&opened](const std::function<void(int)>& op, int n) -> std::function<void()> {
        return [&opened, &op, n] {
            opened.closeLeftOpen();
            op(n);
        };
    };
    for (int n : {small, large}) {
        // With small 200, the first pair is labelled "user manager at 200" against "same widgets
        // in plain Qt at 200".
        const std::string at = " at " + std::to_string(n);
        pairedRatio((what + at).c_str(), side(open, n), (floorName + at).c_str(), side(floor, n), idle, rounds);
    }
    const std::string big = " at " + std::to_string(large), few = " at " + std::to_string(small);
    // Growth of the window: the large amount timed against the small one, e.g. at 2000 against at
    // 200; a linear window gives about the same ratio as the floor's growth on the next line.
    pairedRatio((what + big).c_str(), side(open, large), (what + few).c_str(), side(open, small), idle, rounds);
    pairedRatio((floorName + big).c_str(), side(floor, large), (floorName + few).c_str(), side(floor, small), idle,
                rounds);
}

// Not copyable because it owns the menu actions in actions_; build() is const, so one record
// serves every copy.
class PlainWindow {
public:
    // A copy made by build(); its controls keep their design names.
    struct Copy {
        // Deleting the window deletes its whole widget tree through Qt parenting, but not the menu
        // actions, which belong to the PlainWindow; a Copy must therefore be gone before the
        // PlainWindow that built it.
        std::unique_ptr<QMainWindow> window;
        template <class W>
        W* control(const char* name) const
        {
            // A recursive search by object name; gives null when no child has that name or it is
            // not a W.
            return window->findChild<W*>(QString::fromLatin1(name));
        }
    };

    // Records `window` and its central widget's tree.
    explicit PlainWindow(const QMainWindow& window)
    {
        title_ = window.windowTitle();
        flags_ = window.windowFlags();
        modality_ = window.windowModality();
        const QWidget* content = window.centralWidget();
        contentSize_ = content->size();
        // Whether the palette was set on the widget itself; build() sets it only then, so
        // otherwise the copy inherits its palette as the original did.
        contentPalette_ = content->testAttribute(Qt::WA_SetPalette);
        palette_ = content->palette();
        autoFill_ = content->autoFillBackground();
        if (const QMenuBar* bar = window.menuBar(); bar && window.menuWidget()) {
            // Each top-level action becomes a Menu with its text as title; one without a submenu
            // becomes an empty menu.
            for (QAction* top : bar->actions()) {
                Menu m;
                m.title = top->text();
                if (top->menu())
                    for (QAction* a : top->menu()->actions())
                        m.actions.push_back(shared(a));
                menus_.push_back(std::move(m));
            }
        }
        // -1 marks a direct child of the central widget.
        record(content, -1);
    }

    PlainWindow(const PlainWindow&) = delete;
    PlainWindow& operator=(const PlainWindow&) = delete;
    ~PlainWindow()
    {
        // These are the same QAction objects every built copy's menus hold.
        for (QAction* a : actions_)
            delete a;
    }

    // Builds a copy, not yet shown.
    Copy build() const
    {
        Copy c;
        c.window = std::make_unique<QMainWindow>(nullptr, flags_);
        c.window->setWindowTitle(title_);
        c.window->setWindowModality(modality_);
        if (!menus_.empty()) {
            // Each copy gets its own menu bar and menus, while the actions inside them are the
            // same objects in every copy.
            auto* bar = new QMenuBar;
            for (const Menu& m : menus_) {
                QMenu* menu = bar->addMenu(m.title);
                menu->addActions(QList<QAction*>(m.actions.begin(), m.actions.end()));
            }
            c.window->setMenuBar(bar);
        }
        auto* content = new QWidget;
        content->setFixedSize(contentSize_);
        if (contentPalette_)
            content->setPalette(palette_);
        content->setAutoFillBackground(autoFill_);
        c.window->setCentralWidget(content);
        std::vector<QWidget*> made;
        made.reserve(nodes_.size());
        for (const Node& n : nodes_) {
            // record() pushes a node before recursing into its children, so a parent's index is
            // always lower than its children's and made[n.parent] already exists; a group recorded
            // at index 3 gives its children parent 3.
            QWidget* parent = n.parent < 0 ? content : made[static_cast<size_t>(n.parent)];
            QWidget* w = make(n, parent);
            // Keeps the design name, so Copy::control can find the widget.
            w->setObjectName(n.name);
            w->setGeometry(n.geometry);
            if (n.font)
                w->setFont(*n.font);
            w->setEnabled(n.enabled);
            // Only widgets hidden explicitly are hidden; the rest show when the window is shown.
            if (n.hidden)
                w->hide();
            made.push_back(w);
        }
        return c;
    }

private:
    enum class Kind { Widget, Frame, Group, Label, Push, Tool, Radio, Line, Combo, Tree };
    struct Node {
        Kind kind = Kind::Widget;
        int parent = -1;
        QRect geometry;
        QString name;
        std::optional<QFont> font;
        bool enabled = true, hidden = false, checked = false;
        QString text;
        QIcon icon;
        int frameStyle = 0;
        Qt::Alignment alignment;
        bool wordWrap = false;
        QStringList items;
        int current = -1;
        // Lists
        int columns = 1;
        QStringList headings;
        // build() hides a column whose recorded width is 0 instead of setting its width.
        std::vector<int> widths;   // 0: hidden
        bool headerHidden = false, uniformRows = false, rootDecorated = true;
        int indentation = 0;
        QAbstractItemView::SelectionMode selection = QAbstractItemView::SingleSelection;
        QAbstractItemView::SelectionBehavior behaviour = QAbstractItemView::SelectRows;
        Qt::ScrollBarPolicy horizontalBar = Qt::ScrollBarAsNeeded;
    };
    struct Menu {
        QString title;
        std::vector<QAction*> actions;
    };

    QAction* shared(const QAction* a)
    {
        // Copies only text, separator flag, shortcut and enabled state; the program's connections
        // are not carried over, so triggering a copy runs none of its code.
        auto* copy = a->isSeparator() ? new QAction : new QAction(a->text());
        copy->setSeparator(a->isSeparator());
        copy->setShortcut(a->shortcut());
        copy->setEnabled(a->isEnabled());
        actions_.push_back(copy);
        return copy;
    }

    void record(const QWidget* container, int parent)
    {
        // Only direct children are looked at here; a widget that is a window of its own, such as a
        // dialog parented to one of these, is skipped.
        for (QObject* o : container->children()) {
            auto* w = qobject_cast<QWidget*>(o);
            if (!w || w->isWindow())
                continue;
            Node n;
            n.parent = parent;
            n.geometry = w->geometry();
            // The font is kept only when set on the widget itself, so otherwise the copy inherits
            // its font.
            if (w->testAttribute(Qt::WA_SetFont))
                n.font = w->font();
            n.name = w->objectName();
            n.enabled = w->isEnabled();
            n.hidden = w->isHidden();
            bool container_ = false;
            // The cast order matters: QTreeWidget and QLabel both derive from QFrame, so they must
            // be tested before the QFrame branch or they would be recorded as plain frames.
            if (auto* t = qobject_cast<QTreeWidget*>(w)) {
                n.kind = Kind::Tree;
                n.columns = t->columnCount();
                for (int c = 0; c < n.columns; ++c) {
                    n.headings << t->headerItem()->text(c);
                    n.widths.push_back(t->isColumnHidden(c) ? 0 : t->columnWidth(c));
                }
                n.headerHidden = t->isHeaderHidden();
                n.uniformRows = t->uniformRowHeights();
                n.rootDecorated = t->rootIsDecorated();
                n.indentation = t->indentation();
                n.selection = t->selectionMode();
                n.behaviour = t->selectionBehavior();
                n.horizontalBar = t->horizontalScrollBarPolicy();
            } else if (auto* cb = qobject_cast<QComboBox*>(w)) {
                n.kind = Kind::Combo;
                for (int i = 0; i < cb->count(); ++i)
                    n.items << cb->itemText(i);
                n.current = cb->currentIndex();
            } else if (auto* r = qobject_cast<QRadioButton*>(w)) {
                n.kind = Kind::Radio;
                n.text = r->text();
                n.checked = r->isChecked();
            } else if (auto* p = qobject_cast<QPushButton*>(w)) {
                n.kind = Kind::Push;
                n.text = p->text();
            } else if (auto* tb = qobject_cast<QToolButton*>(w)) {
                n.kind = Kind::Tool;
                n.text = tb->text();
                n.icon = tb->icon();
            } else if (auto* l = qobject_cast<QLabel*>(w)) {
                n.kind = Kind::Label;
                n.text = l->text();
                n.alignment = l->alignment();
                n.wordWrap = l->wordWrap();
                n.frameStyle = l->frameStyle();
            } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
                n.kind = Kind::Group;
                n.text = g->title();
                // Only groups, frames and unknown widgets are descended into; trees, combos,
                // buttons, labels and line edits are leaves, so a tree's viewport and scroll bars
                // are never recorded.
                container_ = true;
            } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
                n.kind = Kind::Line;
                n.text = e->text();
            } else if (auto* f = qobject_cast<QFrame*>(w)) {
                n.kind = Kind::Frame;
                n.frameStyle = f->frameStyle();
                container_ = true;
            } else {
                container_ = true;
            }
            nodes_.push_back(std::move(n));
            if (container_)
                record(w, static_cast<int>(nodes_.size()) - 1);
        }
    }

    // Makes the plain Qt class for n.kind as a child of parent; Kind::Widget falls out of the
    // switch and gets a plain QWidget.
    static QWidget* make(const Node& n, QWidget* parent)
    {
        switch (n.kind) {
        case Kind::Tree: {
            auto* t = new QTreeWidget(parent);
            t->setColumnCount(n.columns);
            t->setHeaderLabels(n.headings);
            t->setHeaderHidden(n.headerHidden);
            t->setUniformRowHeights(n.uniformRows);
            t->setRootIsDecorated(n.rootDecorated);
            t->setIndentation(n.indentation);
            t->setSelectionMode(n.selection);
            t->setSelectionBehavior(n.behaviour);
            t->setHorizontalScrollBarPolicy(n.horizontalBar);
            // Without this the header stretches the last column to fill the view, overriding its
            // recorded width.
            t->header()->setStretchLastSection(false);
            for (int col = 0; col < n.columns; ++col) {
                if (n.widths[static_cast<size_t>(col)] == 0)
                    t->setColumnHidden(col, true);
                else
                    t->setColumnWidth(col, n.widths[static_cast<size_t>(col)]);
            }
            return t;
        }
        case Kind::Combo: {
            auto* cb = new QComboBox(parent);
            cb->addItems(n.items);
            // A recorded index of -1, an empty combo, leaves nothing selected.
            cb->setCurrentIndex(n.current);
            return cb;
        }
        case Kind::Radio: {
            auto* r = new QRadioButton(n.text, parent);
            r->setChecked(n.checked);
            return r;
        }
        case Kind::Push:
            return new QPushButton(n.text, parent);
        case Kind::Tool: {
            auto* t = new QToolButton(parent);
            t->setText(n.text);
            t->setIcon(n.icon);
            return t;
        }
        case Kind::Label: {
            auto* l = new QLabel(parent);
            // Plain text, so the recorded text is shown as written and never taken for markup.
            l->setTextFormat(Qt::PlainText);
            l->setText(n.text);
            l->setAlignment(n.alignment);
            l->setWordWrap(n.wordWrap);
            l->setFrameStyle(n.frameStyle);
            return l;
        }
        case Kind::Group:
            return new QGroupBox(n.text, parent);
        case Kind::Line:
            return new QLineEdit(n.text, parent);
        case Kind::Frame: {
            auto* f = new QFrame(parent);
            f->setFrameStyle(n.frameStyle);
            return f;
        }
        case Kind::Widget:
            break;
        }
        return new QWidget(parent);
    }

    QString title_;
    Qt::WindowFlags flags_;
    Qt::WindowModality modality_ = Qt::NonModal;
    QSize contentSize_;
    bool contentPalette_ = false, autoFill_ = false;
    QPalette palette_;
    std::vector<Menu> menus_;
    std::vector<QAction*> actions_;
    std::vector<Node> nodes_;
};

}
