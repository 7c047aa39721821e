#pragma once
// WrappingCheckBox: a check box whose caption, where it is wider than the box
// leaves beside the indicator, is broken at words onto further lines (promotable
// from a QCheckBox in a .ui whose design gives it the height for them). The
// style draws it as any check box; a click on the caption toggles it as a click
// on the indicator does. Its text stays the caption as set.
#include <QCheckBox>

class QStyleOptionButton;

class WrappingCheckBox : public QCheckBox {
    Q_OBJECT
public:
    using QCheckBox::QCheckBox;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    // The style's option with the caption broken to the box's width.
    QStyleOptionButton wrappedOption() const;
};
