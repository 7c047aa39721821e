#pragma once
// Canvas: a control the program draws on (promotable from a plain QWidget).
// Before every Paint the canvas is erased and its Backdrop picture drawn at the
// top left (no backdrop, or a picture that did not load, leaves it empty); then
// a subclass's Event_Paint draws on the Graphics it is given.
// Surface() is the canvas's own Graphics for drawing at once, outside a Paint
// event; such drawing shows until the next Paint. Coordinates are pixels.
#include <memory>
#include <QImage>
#include <QWidget>
#include "graphics.h"
#include "picture.h"
#include "window.h"

class Canvas : public QWidget, public HasOpenEvent {
    Q_OBJECT
public:
    explicit Canvas(QWidget* parent = nullptr);
    ~Canvas() override;

    void SetBackdrop(PicturePtr picture);
    Graphics& Surface();

    // Raised by the window while it is being made.
    void Event_Open() override;

protected:
    virtual void Event_Paint(Graphics& g);
    void paintEvent(QPaintEvent* event) override;

private:
    class Surface_;
    void fitBuffer();
    PicturePtr backdrop_;
    QImage buffer_;
    std::unique_ptr<Surface_> surface_;
    bool painting_ = false;
};
