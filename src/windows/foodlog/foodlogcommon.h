#pragma once
// What the daily food log window and the compact food log window do alike with
// the day of Globals::gCurrentDate. Each window refreshes what it shows after
// calling one of these.
#include <functional>
#include <memory>
#include <string>
#include "common/records.h"

class Date;
class Window;

namespace FoodLogCommon {

// The day of the current date in the store, nullptr when the store holds no
// such day or its month was not read (dayUnread).
foodLogDayPtr dayShown();
// Why the month of the current date was not read, as said; empty when it was
// (read, or found missing, or kept aside as damaged).
std::string dayUnread();
// Before a change of the day shown: its month read first where it was not,
// refused with a message where it still cannot be.
bool mayChangeDay();
// A window opening on a day whose month was not read reads it again; true
// where it did (the lists then show what was read, if anything).
bool readUnreadDay();

// Writes the month of the current date; false when it could not be written.
bool saveShownMonth();
// "Cancel Changes": the month goes back to what its file holds. A month without
// a file has the day emptied, and `saveDay` writes the month so that it has one.
// A month whose file cannot be read now changes in nothing: the read says why.
void cancelChanges(const std::function<void()>& saveDay);
// "New Date": refused with a message while the store holds unsaved changes
// (UnsavedGuard). The calendar's date object is kept in `newDate`. On a
// different date the food log moves to the new year when needed, the new
// month is read and the main window shows the date. True when the current
// date changed.
bool chooseNewDate(std::shared_ptr<Date>& newDate);

// "Print Day Log ..." and "Page Setup ..." serve while a food log window is in front.
void enablePrintItems();
// Sends "Print Day Log ..." and "Page Setup ..." to `print` and `pageSetup`
// while `w` is in front; nothing once `w` is gone.
void installPrintHandlers(Window* w, std::function<void()> print, std::function<void()> pageSetup);

}
