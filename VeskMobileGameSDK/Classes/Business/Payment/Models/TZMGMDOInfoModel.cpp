/*
 * Declares the two fields that the getters look up by these same names.
 */
#include "Business/Payment/Models/TZMGMDOInfoModel.h"

TZMGMDOInfoModel::TZMGMDOInfoModel()
{
    declare("msgcontent");
    declare("msgphone");
}
