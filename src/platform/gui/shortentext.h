#pragma once
// Shortening a text to the room it has: one rule for every place that shows
// a text too long for it (fitted labels, closed pop-up menus, the printed
// page). A cut falls only between whole letters (a base with its accents, a
// surrogate pair), so an ellipsis never splits one; blanks beside the
// ellipsis show nothing and are left out.
#include <functional>
#include <QString>

enum class Shorten { AtEnd, InMiddle };

// `text` itself when `fits` takes it whole. Otherwise the text with an
// ellipsis in place of the letters left out, keeping as many letters as fits:
// at the end, only its first letters; in the middle, its first and last
// letters in turn, the start taking the extra one, then each end one more
// while it fits. Null when not even the ellipsis alone fits.
QString ShortenToFit(const QString& text, const std::function<bool(const QString&)>& fits,
                     Shorten where = Shorten::InMiddle);
