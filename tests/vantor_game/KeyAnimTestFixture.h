// A headless director with a scratch directory as the only search path, for the animation data tests.
// Whatever a test leaves in the definition cache is unloaded before the GL context goes, and every
// alert it raised is taken down.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "DataFileTestSupport.h"
#include "support/HeadlessDirector.h"
#include "ui/AlertView.h"

namespace datafiletest {

class KeyAnimTest : public testsupport::HeadlessDirectorTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes an animation file from its description under the scratch directory.
    void anim(const std::string &name, const std::string &json);
    // A solid PNG under the scratch directory.
    void image(const std::string &name, int width, int height);

    // The alerts on the main window whose message is `message`.
    static std::vector<std::shared_ptr<host::ui::AlertView>> alertsSaying(const std::string &message);

    ScratchDir scratch;
};

} // namespace datafiletest
