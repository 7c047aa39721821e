#pragma once
// A refusal as the program words one that names a folder and gives the
// command that lets the person in, for tests of what a name in a message
// can do: where the path cannot stand in a copied line, no command is given.
#include <string>
#include "platform/core/text.h"

namespace TestSupport {

inline std::string RefusalNaming(const std::string& path)
{
    const std::string own = "It is your own, and its rights keep you out";
    // Words a shell reads to their end, as most lines of a message are: a
    // name between them that ran would run.
    return "The folder " + Quoted(path) + " cannot be entered: Permission denied.\r" +
           WithCommand(own + "; this gives them back", ShellCommand("chmod u+rwx ").name(path),
                       own + ": give yourself the right to enter, read and write it in a file manager") +
           "\rNothing was changed.";
}

}
