#pragma once
// TextField: a one-line edit field (promotable from a QLineEdit in a .ui) whose
// key handler sees each key first.
//
// KeyDown(key) gets the key as keys.h gives it (Tab included) before the field
// applies it; true swallows the key, so the field does not change. Escape goes
// on to the window (its cancel button) even when swallowed; Return and Enter go
// on only when not swallowed. The standard editing shortcuts (copy, cut, paste,
// undo, redo, select all) are not keys: they bypass KeyDown.
//
// Text that arrives by other ways than a typed key (paste by shortcut or menu,
// the X11 selection, a drop, an input method) is typed in one character at a
// time through the same rule: line breaks and tabs become spaces, other control
// characters are dropped, then each character is offered to KeyDown and, when
// not swallowed, inserted and reported by TextChange as if typed. A removal
// (cut, delete) passes as it is.
//
// SetMaxBytes(n) caps the text at n bytes of UTF-8 on a character boundary
// while typing or pasting, as CapLineEdit does (0, the default, caps
// nothing); the field's maxLength caps characters as in QLineEdit.
//
// TextChange is raised after every change made by the user, never by SetText.
// GotFocus and LostFocus are raised when the focus moves into or out of the
// field within its window (by mouse, Tab or code, or as the window first
// opens), not when the window is deactivated and activated again or a pop-up
// opens and closes. MouseExit: the pointer left.
#include <cstddef>
#include <functional>
#include <string>
#include <QLineEdit>

class TextField : public QLineEdit {
    Q_OBJECT
public:
    explicit TextField(QWidget* parent = nullptr);

    std::function<bool(const std::string& key)> KeyDown;
    std::function<void()> TextChange;
    std::function<void()> GotFocus;
    std::function<void()> LostFocus;
    std::function<void()> MouseExit;

    // The text as stored bytes (UTF-8).
    std::string Text() const;
    // Shows stored bytes; raises no TextChange.
    void SetText(const std::string& bytes);
    void SetMaxBytes(size_t bytes) { maxBytes_ = bytes; }
    void SelectAll() { selectAll(); }
    // Moves the focus here; GotFocus and LostFocus follow as for a user's move.
    void SetFocus();
    // Types the text in through the rule above, as a paste does.
    void Paste(const QString& text);

protected:
    virtual bool Event_KeyDown(const std::string& key);
    virtual void Event_TextChange();
    virtual void Event_GotFocus();
    virtual void Event_LostFocus();
    virtual void Event_MouseExit();

    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void edited();
    bool typeOne(const QString& ch);

    size_t maxBytes_ = 0;
    // The text after the last change the field let through.
    QString accepted_;
    // Set while the field applies a change it let through itself.
    bool trusted_ = false;
    // The focus is here as far as the window's own focus moves go.
    bool focused_ = false;
};
