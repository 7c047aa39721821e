#pragma once
// A user's folder in a temporary directory, laid out as the program lays it out
// ("kavora Data" with "programData" and "Ann's Data/2010"), and the Globals
// folder and file variables pointed at it as a user switch to Ann in 2010 does.
#include <QDir>
#include <QString>
#include <QTemporaryDir>
#include "common/globals.h"
#include "platform/core/folderitem.h"
#include "platform/core/text.h"
#include "store_folder.h"

namespace TestSupport {

class UserFolder {
public:
    bool isValid() const { return tmp_.isValid(); }
    // The temporary directory that holds everything.
    QString root() const { return tmp_.path(); }
    QString userPath() const { return root() + "/kavora Data/Ann's Data"; }
    QString yearPath(int year = 2010) const { return userPath() + "/" + QString::number(year); }

    // Makes the folders and points the Globals at them. Call after
    // Globals::resetToFirstValues(), which forgets them.
    bool pointGlobals() const { return pointStoreAt(root()); }

private:
    QTemporaryDir tmp_;
};

}
