#pragma once
// DisclosureTriangle: the small triangle beside a label that shows or hides a
// part of its window (promotable from a QAbstractButton in a .ui). It points
// right while closed (Value false) and down while open (Value true).
// A click turns it and then raises Action, which reads the new Value. It never
// takes the keyboard focus, so the window's keys stay the window's.
#include <functional>
#include <QAbstractButton>

class DisclosureTriangle : public QAbstractButton {
    Q_OBJECT
public:
    explicit DisclosureTriangle(QWidget* parent = nullptr);

    std::function<void()> Action;

    bool Value() const { return isChecked(); }

    QSize sizeHint() const override { return {12, 12}; }

protected:
    virtual void Event_Action();
    void paintEvent(QPaintEvent* event) override;
};
