#pragma once
// How the running program is known to the window system and the desktop.
#include <string>
#include <QString>

// Names the program, before its first window: `name` is the application's
// name (the class part of every window's WM_CLASS, and what an untitled
// window shows); `entryId` is its desktop entry's file name without
// ".desktop", so that a dock groups the windows under that entry: Wayland
// docks read it as the application's id, X11 ones find it as the instance
// part of each window's WM_CLASS, which the entry's StartupWMClass names.
// Every window shows the icon made of the PNG images in `iconFolder`, one
// per size.
void NameProgramToDesktop(const std::string& name, const std::string& entryId, const QString& iconFolder);
