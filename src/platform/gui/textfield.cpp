#include "textfield.h"

#include <QClipboard>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include "keys.h"
#include "platform/core/text.h"

namespace {
bool movesWithinWindow(Qt::FocusReason reason)
{
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

// Pasted text as keys: one line, no control characters.
QString asOneLine(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == '\r' || u == '\n' || u == '\t' || u == 0x2028 || u == 0x2029)
            out += QLatin1Char(' ');
        else if (u >= 0x20 && u != 0x7F)
            out += c;
    }
    return out;
}

struct Raised {
    bool& flag;
    bool was;
    explicit Raised(bool& f) : flag(f), was(f) { flag = true; }
    ~Raised() { flag = was; }
};
}

TextField::TextField(QWidget* parent) : QLineEdit(parent)
{
    // Read back from the field, not from the signal: a handler may have changed
    // the text again before the signal's own copy arrives.
    connect(this, &QLineEdit::textChanged, this, [this] { accepted_ = text(); });
    connect(this, &QLineEdit::textEdited, this, [this] { edited(); });
}

std::string TextField::Text() const { return FromTyped(text()); }

void TextField::SetText(const std::string& bytes)
{
    setText(DecodeBytes(bytes));
    accepted_ = text();
}

void TextField::SetFocus() { setFocus(Qt::OtherFocusReason); }

void TextField::Paste(const QString& text)
{
    const QString line = asOneLine(text);
    for (qsizetype i = 0; i < line.size(); ++i) {
        QString ch(line[i]);
        if (line[i].isHighSurrogate() && i + 1 < line.size() && line[i + 1].isLowSurrogate())
            ch += line[++i];
        if (!typeOne(ch))
            break;
    }
}

// One character as a typed key; false once the field takes no more.
bool TextField::typeOne(const QString& ch)
{
    if (Event_KeyDown(FromTyped(ch)))
        return true;
    const QString before = text();
    const bool replacing = hasSelectedText();
    {
        Raised trusted(trusted_);
        insert(ch);
    }
    return replacing || text() != before;
}

void TextField::edited()
{
    if (!trusted_) {
        // A change by a way that did not pass the key rule: take it back and
        // type what it inserted through the rule.
        const QString now = text();
        const QString before = accepted_;
        qsizetype p = 0;
        while (p < now.size() && p < before.size() && now[p] == before[p])
            ++p;
        if (p > 0 && p < now.size() && now[p].isLowSurrogate())
            --p;
        qsizetype s = 0;
        while (s < now.size() - p && s < before.size() - p && now[now.size() - 1 - s] == before[before.size() - 1 - s])
            ++s;
        if (s > 0 && now[now.size() - s].isLowSurrogate())
            --s;
        const QString inserted = now.mid(p, now.size() - p - s);
        if (!inserted.isEmpty()) {
            setText(before);
            setSelection(static_cast<int>(p), static_cast<int>(before.size() - p - s));
            Paste(inserted);
            return;
        }
    }
    capBytes();
    Event_TextChange();
}

void TextField::capBytes()
{
    const QString all = text();
    if (maxBytes_ == 0 || FromTyped(all).size() <= maxBytes_)
        return;
    // What was just typed ends at the cursor: cut it back there and keep the
    // text after the cursor whole.
    const int cursor = cursorPosition();
    std::string tail = FromTyped(all.mid(cursor));
    if (tail.size() > maxBytes_)
        tail = CapBytes(tail, maxBytes_);
    const QString head = DecodeBytes(CapBytes(FromTyped(all.left(cursor)), maxBytes_ - tail.size()));
    setText(head + DecodeBytes(tail));
    setCursorPosition(static_cast<int>(head.size()));
}

bool TextField::event(QEvent* e)
{
    // Tab moves the focus before keyPressEvent would see it.
    if (e->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(e);
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
            !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) &&
            Event_KeyDown(KeyString(*key))) {
            e->accept();
            return true;
        }
    }
    return QLineEdit::event(e);
}

void TextField::keyPressEvent(QKeyEvent* e)
{
    if (e->matches(QKeySequence::Paste)) {
        Paste(QGuiApplication::clipboard()->text());
        e->accept();
        return;
    }
    for (const auto editing : {QKeySequence::Copy, QKeySequence::Cut, QKeySequence::Undo, QKeySequence::Redo,
                               QKeySequence::SelectAll}) {
        if (e->matches(editing)) {
            Raised trusted(trusted_);
            QLineEdit::keyPressEvent(e);
            return;
        }
    }
    if (Event_KeyDown(KeyString(*e))) {
        // A one-line field never applies Escape: the window's cancel button gets it.
        if (e->key() == Qt::Key_Escape)
            e->ignore();
        else
            e->accept();
        return;
    }
    Raised trusted(trusted_);
    QLineEdit::keyPressEvent(e);
}

void TextField::focusInEvent(QFocusEvent* e)
{
    QLineEdit::focusInEvent(e);
    if (movesWithinWindow(e->reason()))
        Event_GotFocus();
}

void TextField::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    if (movesWithinWindow(e->reason()))
        Event_LostFocus();
}

void TextField::leaveEvent(QEvent* e)
{
    QLineEdit::leaveEvent(e);
    Event_MouseExit();
}

bool TextField::Event_KeyDown(const std::string& key) { return KeyDown && KeyDown(key); }

void TextField::Event_TextChange()
{
    if (TextChange)
        TextChange();
}

void TextField::Event_GotFocus()
{
    if (GotFocus)
        GotFocus();
}

void TextField::Event_LostFocus()
{
    if (LostFocus)
        LostFocus();
}

void TextField::Event_MouseExit()
{
    if (MouseExit)
        MouseExit();
}
