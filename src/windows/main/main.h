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
#include "app/app.h"
#include "platform/gui/window.h"

class QLabel;
class QPushButton;
namespace Ui { class Main; }

class Main final : public Window, public MainWindowHooks {
public:
    // The Designer form: every control, by its design name.
    std::unique_ptr<Ui::Main> ui;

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
    bool mayQuit() override;
    void showUserName(const std::string& name) override;
    void closeWeightWindows() override;
    void chooseAnotherUser(const DiaryRights::StartOffer& offer) override;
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
    QPointer<Window> WeightMainW;   // the weight window made last; owned here

    // Public labels: the user switch and the food log windows write them.

    // The text of built-in saying n (1..31); empty outside that range.
    static std::string saying(int n);

protected:
    void Event_Open() override;
    // The window manager's close: quits through the quit guard.
    bool Event_CancelClose(bool appQuitting) override;
    Date newDate;

private:
    template <class W>
    void openDataWindow(bool isOpen, QPointer<Window>& ref, const char* key);
};
