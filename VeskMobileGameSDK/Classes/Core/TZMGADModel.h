// One advertisement of the ad list: the picture to show and the link a tap opens.
#pragma once

#include "Common/TZMGScalarText.h"
#include "Core/TZMGBaseModel.h"

class TZMGADModel : public TZMGBaseModel
{
public:
    TZMGADModel()
    {
        declare("app_key");
        declare("chanel_id");
        declare("image_url");
        declare("redirect_url");
        declare("identify_id");
    }
    const char *className() const override { return "TZMGADModel"; }

    // As texts: a number or flag as its text, anything else nil.
    vesk::Text image_url() const { return vesk::scalarText(value("image_url")); }
    vesk::Text redirect_url() const { return vesk::scalarText(value("redirect_url")); }
};
