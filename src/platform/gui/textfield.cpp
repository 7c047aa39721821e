#include "textfield.h"

#include <QClipboard>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include "fieldcap.h"
#include "keys.h"
#include "platform/core/scopedflag.h"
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
        ScopedFlag trusted(trusted_);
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
    if (maxBytes_ != 0)
        CapLineEdit(*this, maxBytes_);
    Event_TextChange();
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
            ScopedFlag trusted(trusted_);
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
    ScopedFlag trusted(trusted_);
    QLineEdit::keyPressEvent(e);
}

void TextField::focusInEvent(QFocusEvent* e)
{
    QLineEdit::focusInEvent(e);
    // The window coming back to the front gives the focus back to the field
    // that had it: no new GotFocus for that.
    if (focused_)
        return;
    focused_ = true;
    Event_GotFocus();
}

void TextField::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    if (!focused_ || !movesWithinWindow(e->reason()))
        return;
    focused_ = false;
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
