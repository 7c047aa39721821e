#pragma once
// The hub window: current user, current date, the remark, and the buttons that
// open every other window. Made once at start-up and open for the whole run.
#include <cstdint>
#include <memory>
#include <string>
#include <QPointer>
#include <QRect>
#include <QSize>
#include "platform/core/date.h"
#include "platform/gui/window.h"

class QLabel;
class QPushButton;
class Wt_BMI_Main;
namespace Ui { class Main; }

class Main final : public Window {
public:
    // Shows the window at firstPosition() on the primary screen.
    Main();
    ~Main() override;

    // Start-up fill: user name, remark, then 200 px to the left.
    void init();
    // Draws a built-in saying when the settings ask for one.
    void setMotivateTxt();
    // Closes every open data window whose key differs from `key`, in a fixed
    // order. True when one of them refused and is still open.
    bool closeOthers(const std::string& key);
    // The unsaved-changes guard of quitting, shared by the Quit button, the
    // menu's Quit and the window manager's close: false (after the message and
    // the log recall) while the store holds unsaved changes.
    bool mayQuit();
    // Brings the open food log window (large first, then compact) to the front.
    void recallLog();

    // Where the window first shows (frame = its outer size): wholly inside
    // `available` there, after init's 200 px to the left and after the start-up's
    // 20 px back. A screen less than 200 px wider than the window cannot hold all
    // three; the last one always lies on it.
    static QPoint firstPosition(const QRect& available, const QSize& frame);
    static constexpr int kInitShift = 200;    // init's move to the left
    static constexpr int kStartShift = 180;   // net move to the left at start-up

    // Handlers
    void stDate_Open();
    void add_edit_users_button_Action();
    void DailyLog_button_Action();
    void add_edit_foodList_button_Action();
    void PBDate_Action();          // Change Date: in main_changedate.cpp
    void quit_button_Action();
    void foodLists_files_button_Action();
    void edit_cats_button_Action();
    void Wt_BMI_button_Action();

    int32_t quoteNumber = 0;
    QPointer<Wt_BMI_Main> WeightMainW;   // the weight window made last; owned here

    // Public labels: the user switch and the food log windows write them.
    QLabel* userNameST = nullptr;
    QLabel* stDate = nullptr;
    QLabel* motivateTxt = nullptr;

    // The text of built-in saying n (1..31); empty outside that range.
    static std::string saying(int n);

protected:
    void Event_Open() override;
    // The window manager's close: quits through the quit guard.
    bool Event_CancelClose(bool appQuitting) override;
    Date newDate;

private:
    template <class W>
    void openDataWindow(bool isOpen, QPointer<W>& ref, const char* key);
    // Before a reference takes a new window: the closed window it held goes (once
    // events run), since nothing else refers to it. An open one is never freed.
    template <class W>
    static void freeClosed(QPointer<W>& ref)
    {
        if (ref && !ref->IsOpen())
            ref->deleteLater();
    }

    std::unique_ptr<Ui::Main> ui_;
};
