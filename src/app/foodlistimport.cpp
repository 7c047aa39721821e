/*
 * Reads the other user's list without opening their diary, stops on a list that could not be read
 * or holds no data, and otherwise hands the replacement to the loaded store's changeList for that
 * list.
 */
#include "app/foodlistimport.h"

#include <optional>
#include <utility>
#include <vector>
#include "common/globals.h"
#include "platform/core/dialogs.h"
#include "platform/core/text.h"
#include "store/userdata.h"
#include "store/uservisit.h"

namespace FoodListImport {

Result importList(const std::string& fromUser, const std::string& whichDB)
{
    std::optional<std::vector<foodItemPtr>> copies = UserVisit::readList(fromUser, whichDB);
    if (!copies)
        return Result::NotRead;
    // An upper bound below 1 counts as no data: the message names the other user and the own list
    // is not touched.
    if (UBound(*copies) < 1) {
        MsgBox("Import Aborted:  No Data Available from " + Quoted(fromUser));
        return Result::NoData;
    }
    userData& data = *Globals::gCurrentData;
    data.changeList(whichDB, [&] {
        data.replaceList(whichDB, std::move(*copies));
        return true;
    });
    // Imported is returned whatever changeList reported, since a failed save shows its own
    // message.
    return Result::Imported;
}

}
