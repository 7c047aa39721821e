#pragma once
// Window: the base of every window of the program.
//
// Making a window: always through Window::Make<T>(args...), or MakeInto when a
// reference keeps it. The constructor of T applies the design (its form held in
// one member, `ui->setupUi(Content())` with a .ui whose root is a plain QWidget
// sized as designed) and makes the controls; Make then runs the controls' Open
// events, the window's Event_Open, and shows the window when it is designed
// visible, all before Make returns. The maker then calls `init`.
//
// Lifetime: a reference that keeps a window (QPointer<Window>) takes a new one
// only through MakeInto, which frees the closed window it held. Whoever holds
// the references frees the windows still held when it goes.
//
// Closing: Close() asks Event_CancelClose first (true keeps the window open and
// skips Event_Close), then runs Event_Close once and hides the window. The close
// box takes the same path. Windows are never deleted on close, so references to
// them stay valid; Show() opens a closed window again.
//
// ShowModal() blocks in a nested event loop until the window closes. While a
// modal seam is installed (tests) it hands the window to the seam instead (see
// modalseam.h).
//
// Placement: a window opens with its whole frame (title bar included) on the
// available area of its screen. The left and top set while it is hidden are
// kept where the frame fits there and moved in just far enough where not (to
// the area's left and top edges when the frame is larger); a side never set is
// centred, and a window shown before opens where it was. A shown window moved
// by SetLeft or SetTop, or resized by SetWidth or SetHeight, stays on the area
// the same way. Show returns once the window system has placed the window, so
// the position read right after it is the one on screen. A move made in steps,
// of which only the last place must be on the area, runs under a HoldMoves.
//
// Keys: Return/Enter press the visible, enabled push button marked default
// (QPushButton::setDefault), wherever the focus is; Escape the one marked
// cancel (SetCancelButton or the dynamic property "cancel" in the .ui). In a
// window without a default button, a button marked with SetReturnWhenFocused
// (or the dynamic property "returnWhenFocused") is pressed by Return/Enter
// while it has the focus; no other button is ever pressed by a key (Space
// still presses the focused button, as Qt does). Event_KeyDown sees every key
// first.
//
// Fields: every one-line field of the design keeps its text on one line (see
// onelinefield.h).
//
// The pointer: a window that opens, comes to the front or is uncovered (a
// window over it closed) under a pointer at rest, or a control that shows
// there, is entered without the pointer moving.
// Event_MouseEnter runs only for a pointer that moved in, and a control's own
// handler of entering asks PointerMovedIn, so that what takes the focus on
// entering never takes it from where the window put it before the person
// moved the pointer.
//
// Menus: whenever the window becomes the front window, the actions of its menu
// bar whose property "autoEnable" is false are disabled, then
// Event_EnableMenuItems runs to enable what the window serves. The front
// window is the active one; where no window is reported active (no window
// manager), the one Show brought to the front last, until it closes.
#include <optional>
#include <string>
#include <utility>
#include <vector>
#include <QMainWindow>
#include <QMargins>
#include <QPointF>
#include <QPointer>

class QEventLoop;
class QPushButton;

// A control with an Open event, raised while its window is being made, before
// the window's own Open event.
class HasOpenEvent {
public:
    virtual ~HasOpenEvent() = default;
    virtual void Event_Open() = 0;
};

class Window : public QMainWindow {
    Q_OBJECT
public:
    template <class T, class... Args>
    static T* Make(Args&&... args)
    {
        T* w = new T(std::forward<Args>(args)...);
        w->finishMaking();
        return w;
    }
    // Makes a window into `ref`. The closed window `ref` held goes (once events
    // run), since nothing else refers to it; an open one is never freed.
    template <class T, class... Args>
    static T* MakeInto(QPointer<Window>& ref, Args&&... args)
    {
        if (ref && !ref->IsOpen())
            ref->deleteLater();
        T* w = Make<T>(std::forward<Args>(args)...);
        ref = w;
        return w;
    }
    ~Window() override;

    // Restores, raises and activates; opens a closed window again.
    void Show();
    // Shows the window modally and returns once it has closed.
    void ShowModal();
    // True when the window is closed afterwards (also when it already was).
    bool Close(bool appQuitting = false);
    bool IsOpen() const { return open_; }

    // Position of the window's inside on the screen, and the size of its
    // content area (below the menu bar). On a hidden window, the position set
    // is the one it will open at (see Placement above).
    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    void SetLeft(int v);
    void SetTop(int v);
    void SetWidth(int v);
    void SetHeight(int v);
    // Redraws the window and every control in it.
    void Refresh();
    void SetTitle(const std::string& title);

    // The content area; a design is set up on it.
    QWidget* Content() const { return content_; }

    // Disables the non-auto-enabled menu actions and runs Event_EnableMenuItems.
    void UpdateMenus();

    // The front (active) open window, nullptr when none.
    static Window* Front();
    // The open, shown window that came to the front last, whether Show brought
    // it there or the window system activated it: unlike Front, also a window
    // just shown that the window system has not made active yet.
    static Window* LastToFront();

    // Marks a push button as the one Escape presses.
    static void SetCancelButton(QPushButton* button, bool cancel = true);
    // Marks a push button as pressed by Return while it has the focus.
    static void SetReturnWhenFocused(QPushButton* button, bool on = true);

    // Whether `enter`, an Enter event of this window or of a control in it,
    // comes from the pointer moving in: false while the pointer is still
    // where it rested when the window was last shown or brought to the front.
    bool PointerMovedIn(const QEvent& enter);

    // The largest content that still opens wholly on the window's screen.
    QSize LargestContentSize() const;

    // Runs the Open events and shows the window when designed visible.
    void finishMaking();

    // While one lives, SetLeft and SetTop only note the place, and Left and Top
    // read it back as set; when the last one goes, each shown window so moved
    // goes to its last place, kept on the area.
    class HoldMoves {
    public:
        HoldMoves();
        ~HoldMoves();
        HoldMoves(const HoldMoves&) = delete;
        HoldMoves& operator=(const HoldMoves&) = delete;
    };

    // The frame the window system puts around a window, as last seen on a shown
    // window (a guess before the first one).
    static QMargins ExpectedFrameMargins();

    enum class Frame {
        Document,   // title bar, close box, minimize button
        Modal,      // movable modal dialog: close box only
        Sheet,      // untitled modal sheet: close box only
        Floating,   // a tool window that stays above the others
        Dialog,     // shown when made, close box only; while it is open the
                    // other windows take no input, but its maker goes on at once
    };

protected:
    Window();

    // Design settings, for the subclass constructor (before finishMaking).
    void SetFrame(Frame frame, bool closeBox = true);
    // A window designed invisible is not shown when made. Windows with a modal
    // frame are shown by ShowModal, never when made.
    void SetVisibleWhenMade(bool visible) { visibleWhenMade_ = visible; }
    // Windows keep their designed content size unless made resizable.
    void SetResizable(bool horizontally, bool vertically);

    // Events for subclasses.
    virtual void Event_Open() {}
    // True keeps the window open; Event_Close then does not run.
    virtual bool Event_CancelClose(bool /*appQuitting*/) { return false; }
    virtual void Event_Close() {}
    virtual void Event_EnableMenuItems() {}
    // Key text as keys.h gives it; true marks the key handled.
    virtual bool Event_KeyDown(const std::string& /*key*/) { return false; }
    // A press on the window itself (not on a control), in content coordinates.
    virtual bool Event_MouseDown(int /*x*/, int /*y*/) { return false; }
    virtual void Event_MouseEnter() {}

    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;

private:
    // The guard and the Close event; true when the window is closed afterwards.
    bool runClose(bool appQuitting);
    void hideClosed();
    // A modal run through the seam that did not close its window: closed without events.
    void forceClosed();
    void applyContentSize(QSize size);
    // A new content size; a shown window's frame kept on the area.
    void resizeContent(QSize size);
    // Shows a hidden window at its place (Placement above) and waits for it.
    void showPlaced();
    // The inside's left and top wanted; a side not set is to be centred.
    struct Place {
        std::optional<int> left, top;
    };
    Place wantedPlace() const;
    // Where the frame goes for that place, given the frame's margins.
    QPoint frameFor(const Place& place, const QMargins& margins) const;
    QMargins knownFrameMargins() const;
    // Moves a shown window's inside to the place, its frame kept on the screen.
    void moveShown(Place place);
    // The inside's top left where a hidden window will open.
    QPoint openingPosition() const;
    bool modalFrame() const { return frame_ == Frame::Modal || frame_ == Frame::Sheet; }

    QWidget* content_ = nullptr;
    Frame frame_ = Frame::Document;
    bool made_ = false;
    bool open_ = false;
    bool closing_ = false;
    bool hiding_ = false;
    bool visibleWhenMade_ = true;
    bool resizableH_ = false, resizableV_ = false;
    QEventLoop* modalLoop_ = nullptr;
    // Left and top set while hidden, applied when shown.
    std::optional<int> wantLeft_, wantTop_;
    bool shownBefore_ = false;
    // Where the pointer rested when the window last came to the front, until
    // it is seen elsewhere.
    std::optional<QPointF> restingPointer_;
    void notePointerAtRest();
    static int movesHeld_;
    static QList<QPointer<Window>> heldMoves_;
    void cameToFront();
    // The windows in the order they came to the front, the front one last.
    static std::vector<QPointer<Window>> frontOrder_;
};
