#pragma once
// The small placeholder content of the windows that are not built yet: the
// window's title and a line saying so.
#include <string>

class Window;

void DesignStandIn(Window& w, const std::string& title, const std::string& line = "Not available yet");
