#pragma once
// The About window: the author picture, the program's name and version, the
// credits and the tool badge; the disclosure triangle "More" shows a paragraph
// on the program's name and a disclaimer. A new window for every use; Init
// shows it modally, collapsed. Return, Enter, Escape, Backspace, Delete, a
// click on the window or the close box close it.
#include <memory>
#include <string>
#include "platform/gui/window.h"

namespace Ui { class aboutW; }

class aboutW final : public Window {
public:
    // The Designer form: every control, by its design name.
    std::unique_ptr<Ui::aboutW> ui;

    static constexpr int kCollapsedHeight = 186;
    static constexpr int kExpandedHeight = 475;

    aboutW();
    ~aboutW() override;
    // Moves the window a little right, collapses it and shows it modally;
    // returns once closed.
    void Init();

    void DisclosureTriangle1_Action();

protected:
    bool Event_KeyDown(const std::string& key) override;
    bool Event_MouseDown(int x, int y) override;
};
