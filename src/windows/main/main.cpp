#include "windows/main/main.h"

#include <algorithm>
#include <QGuiApplication>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include "app/app.h"
#include "app/unsavedguard.h"
#include "common/globals.h"
#include "platform/core/dialogs.h"
#include "platform/core/text.h"
#include "platform/gui/labeltext.h"
#include "store/userdata.h"
#include "ui_main.h"
#include "windows/categories/managecats.h"
#include "windows/foodlists/foodlist.h"
#include "windows/foodlists/managefoodlistw.h"
#include "windows/foodlog/foodlog.h"
#include "windows/foodlog/foodlogsml.h"
#include "windows/users/chooseuser.h"
#include "windows/weight/wt_bmi_main.h"

namespace {
// The unsaved-changes guard of the users and Quit buttons: where it refuses,
// the open food log window to the front after its message. True when it refused.
bool refuseWithUnsavedChanges(Main& w, const char* secondLine, UnsavedGuard::Way way)
{
    if (UnsavedGuard::mayGoOn(secondLine, way))
        return false;
    w.recallLog();
    return true;
}
}

// Opens a data window kept in `ref` unless one is open: the shared steps of the
// food list manager and category manager buttons.
template <class W>
void Main::openDataWindow(bool isOpen, QPointer<Window>& ref, const char* key)
{
    if (isOpen) {
        ref->Show();
        return;
    }
    if (closeOthers(key)) {
        recallLog();
        return;
    }
    Window::MakeInto<W>(ref)->init(this);
}

Main::Main() : ui(std::make_unique<Ui::Main>())
{
    SetFrame(Frame::Document, false);
    ui->setupUi(Content());
    QPalette pal = Content()->palette();
    pal.setColor(QPalette::Window, Qt::white);
    pal.setColor(QPalette::WindowText, Qt::black);
    Content()->setPalette(pal);
    Content()->setAutoFillBackground(true);
    connect(ui->add_edit_users_button, &QPushButton::clicked, this, [this] { add_edit_users_button_Action(); });
    connect(ui->DailyLog_button, &QPushButton::clicked, this, [this] { DailyLog_button_Action(); });
    connect(ui->add_edit_foodList_button, &QPushButton::clicked, this, [this] { add_edit_foodList_button_Action(); });
    connect(ui->PBDate, &QPushButton::clicked, this, [this] { PBDate_Action(); });
    connect(ui->quit_button, &QPushButton::clicked, this, [this] { quit_button_Action(); });
    connect(ui->foodLists_files_button, &QPushButton::clicked, this, [this] { foodLists_files_button_Action(); });
    connect(ui->edit_cats_button, &QPushButton::clicked, this, [this] { edit_cats_button_Action(); });
    connect(ui->Wt_BMI_button, &QPushButton::clicked, this, [this] { Wt_BMI_button_Action(); });

    // The frame is not known before the window shows: allow for a title bar,
    // borders and the menu bar.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QPoint frame = firstPosition(screen->availableGeometry(), QSize(589 + 16, 329 + 70));
        const QMargins border = ExpectedFrameMargins();
        SetLeft(frame.x() + border.left());
        SetTop(frame.y() + border.top());
    }
}

Main::~Main()
{
    delete WeightMainW;
}

void Main::showUserName(const std::string& name)
{
    ShowFittedName(ui->userNameST, {}, name);
}

void Main::Event_Open()
{
    stDate_Open();
}

void Main::stDate_Open()
{
    SetLabelText(ui->stDate, Globals::gCurrentDate.AbbreviatedDate());
}

QPoint Main::firstPosition(const QRect& available, const QSize& frame)
{
    // Centred where it ends up, which is kStartShift left of where it first shows.
    const int room = std::max(0, available.width() - frame.width());
    int left = available.left() + room / 2 + kStartShift;
    // On screen when it first shows, and after init's move to the left; where the
    // screen is too narrow for both, the step after init gives way.
    left = std::max(left, available.left() + kInitShift);
    left = std::min(left, available.left() + room);
    // Where it ends up is always on screen (from its left edge, on a screen narrower
    // than the window).
    left = std::max(left, available.left() + kStartShift);
    left = std::min(left, available.left() + room + kStartShift);
    const int top = available.top() + std::max(0, (available.height() - frame.height()) / 2);
    return {left, top};
}

void Main::init()
{
    using namespace Globals;
    ShowFittedName(ui->userNameST, {}, gWhichUser);
    if (!gWisdom)
        SetLabelText(ui->motivateTxt, "");
    else if (gPersonalWisdom)
        SetLabelText(ui->motivateTxt, gUserQuoteStr);
    else
        setMotivateTxt();
    SetLeft(Left() - kInitShift);
}

bool Main::closeOthers(const std::string& key)
{
    using namespace windowOpenFlags;
    class App& app = App();
    // The data windows in the order they are closed, with their keys.
    struct Entry {
        const char* key;
        const bool& open;
        Window* window;
    };
    const Entry entries[] = {
        {"app.foodListW", gFoodListWOpen, app.foodListW.data()},
        {"app.foodLogW", gFoodLogWOpen, app.foodLogW.data()},
        {"app.foodLogSmlW", gFoodLogSmlWOpen, app.foodLogSmlW.data()},
        {"app.manageCatsW", gManageCatsWOpen, app.manageCatsW.data()},
        {"app.listFileW", gListFileWOpen, app.listFileW.data()},
        {"app.WeightMainW", gWtBMI_MainOpen, WeightMainW.data()},
    };
    // The food log closes on the way to another window: its question names that.
    const UnsavedGuard::ClosingFor closing(UnsavedGuard::Way::CloseFoodLog, UnsavedGuard::kCloseRefusal);
    bool stillOpen = false;
    for (const Entry& e : entries) {
        // Read the flag now: closing an earlier window may have closed this one.
        if (!e.open || key == e.key || !e.window)
            continue;
        e.window->Close();
        if (e.open)
            stillOpen = true;
    }
    return stillOpen;
}

void Main::recallLog()
{
    if (windowOpenFlags::gFoodLogWOpen)
        App().foodLogW->Show();
    else if (windowOpenFlags::gFoodLogSmlWOpen)
        App().foodLogSmlW->Show();
}

bool Main::mayQuit()
{
    return !refuseWithUnsavedChanges(*this, "Please save or cancel changes before quitting.", UnsavedGuard::Way::Quit);
}

bool Main::Event_CancelClose(bool appQuitting)
{
    // Quitting has passed the guard already; a close from the window manager
    // quits the program through it.
    if (appQuitting)
        return false;
    return !App().quitRequested();
}

void Main::add_edit_users_button_Action()
{
    if (refuseWithUnsavedChanges(*this, UnsavedGuard::kChangeUsersRefusal, UnsavedGuard::Way::ChangeUsers))
        return;
    class App& app = App();
    if (app.chooseUserWOpen) {
        app.chooseUserW->Show();
        return;
    }
    if (closeOthers("app.chooseUserW"))
        return;
    Window::MakeInto<chooseUser>(app.chooseUserW)->init(this);
}

void Main::chooseAnotherUser(const DiaryRights::StartOffer& offer)
{
    Window::MakeInto<chooseUser>(App().chooseUserW)->init(this, &offer);
    App().chooseUserW->ShowModal();
}

void Main::DailyLog_button_Action()
{
    class App& app = App();
    if (windowOpenFlags::gFoodLogWOpen) {
        app.foodLogW->Show();
        return;
    }
    if (windowOpenFlags::gFoodLogSmlWOpen) {
        app.foodLogSmlW->Show();
        return;
    }
    if (closeOthers("app.foodLogW"))
        return;
    Window::MakeInto<foodLog>(app.foodLogW)->init(this);
}

void Main::add_edit_foodList_button_Action()
{
    class App& app = App();
    const bool refused = closeOthers("app.foodListW");
    if (windowOpenFlags::gFoodListWOpen) {
        app.foodListW->Show();
    } else if (!refused) {
        Window::MakeInto<foodList>(app.foodListW)->init(this);
    }
    if (refused)
        recallLog();
}

void Main::foodLists_files_button_Action()
{
    openDataWindow<manageFoodListW>(windowOpenFlags::gListFileWOpen, App().listFileW, "app.listFileW");
}

void Main::edit_cats_button_Action()
{
    openDataWindow<manageCats>(windowOpenFlags::gManageCatsWOpen, App().manageCatsW, "app.manageCatsW");
}

void Main::Wt_BMI_button_Action()
{
    if (windowOpenFlags::gWtBMI_MainOpen) {
        WeightMainW->Show();
        return;
    }
    if (closeOthers("app.WeightMainW")) {
        recallLog();
        return;
    }
    // The window's Open event sets its flag and its date; it has no init.
    Window::MakeInto<Wt_BMI_Main>(WeightMainW);
}

void Main::closeWeightWindows()
{
    if (windowOpenFlags::gWtBMI_MainOpen && WeightMainW)
        WeightMainW->Close();
}

void Main::quit_button_Action()
{
    App().quitRequested();
}

std::string Main::saying(int n)
{
    const std::string cr = Chr(13);
    const std::string eatWell = "Eat Well and Prosper.";
    const std::string plan = "Plan, Eat and Stop.";
    const std::string overeating = "Overeating is SO not-you today !";
    const std::string footing = "He who does not overeat " + cr + "Does not lose sight of his footing.";
    const std::string past = "Give up all hope of changing the past." + cr + "Let go of your guilt.";
    const std::string scale = "Accept the reading of the scale without judgement.";
    const std::string yourself = "Get over yourself.  No one is really looking.";
    const std::string rest = "Rest if you are tired.";
    const std::string eatRight = "You need to eat right" + cr + "You don't have to radiate eternal happiness.";
    switch (n) {
    case 1: case 5: return eatWell;
    case 2: case 15: case 19: return plan;
    case 3: case 17: case 21: case 23: case 30: return overeating;
    case 4: return "Don\u2019t snack between snacks. ";
    case 6: case 31: return footing;
    case 7: return "Exercise your Free Will";
    case 8: case 14: case 29: return past;
    case 9: case 18: return scale;
    case 10: return "Remember: Healthy Foods in Moderate Amounts";
    case 11: case 28: return yourself;
    case 12: return "You NEED to eat right !" + cr + "You don't Have To radiate eternal happiness.";
    case 13: return "Your \"diet\" is simply what you eat.";
    case 16: case 20: return rest;
    case 22: case 27: return eatRight;
    case 24: return "Today is a gift - cherish it.";
    case 25: return "Eat well and prosper.";
    case 26: return "Leave your mistakes behind.";
    default: return {};
    }
}

void Main::setMotivateTxt()
{
    Random generator;
    if (!Globals::gRandomWisdom)
        return;
    quoteNumber = generator.InRange(1, 31);
    const std::string text = saying(quoteNumber);
    if (!text.empty())
        SetLabelText(ui->motivateTxt, text);
}
