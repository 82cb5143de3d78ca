// The message composer: its presence and texting switches, the message it shows and keeps, and the
// result reaching its delegate while it stays presented.
#include "ui/MessageComposeViewController.h"
#include "ui/Window.h"

#include <gtest/gtest.h>

using namespace host::ui;

namespace {

class Listener : public MessageComposeViewControllerDelegate
{
public:
    std::vector<MessageComposeResult> results;
    void messageComposeViewController(MessageComposeViewController &, MessageComposeResult result) override
    {
        results.push_back(result);
    }
};

class MessageComposerTest : public ::testing::Test
{
protected:
    void SetUp() override { MessageComposeViewController::resetForTesting(); }
    void TearDown() override
    {
        MessageComposeViewController::resetForTesting();
        while (!Window::main().subviews().empty())
            Window::main().subviews().back()->removeFromSuperview();
    }
};

TEST_F(MessageComposerTest, SwitchesDecideWhetherTheComposerExistsAndCanText)
{
    EXPECT_TRUE(MessageComposeViewController::classExists("MFMessageComposeViewController"));
    EXPECT_FALSE(MessageComposeViewController::classExists("MFMailComposeViewController"));
    EXPECT_FALSE(MessageComposeViewController::canSendText()) << "no texting until configured";
    MessageComposeViewController::setCanSendText(true);
    EXPECT_TRUE(MessageComposeViewController::canSendText());

    MessageComposeViewController::setClassPresent(false);
    EXPECT_FALSE(MessageComposeViewController::classExists(MessageComposeViewController::kClassName));
    EXPECT_FALSE(MessageComposeViewController::canSendText());
    EXPECT_EQ(MessageComposeViewController::create(), nullptr);
}

TEST_F(MessageComposerTest, ShowsTheMessageReportsResultsAndKeepsOnlySentOnes)
{
    auto presenter = ViewController::create();
    presenter->view();
    auto composer = MessageComposeViewController::create();
    ASSERT_TRUE(composer);
    auto listener = std::make_shared<Listener>();
    composer->setMessageComposeDelegate(listener);
    composer->setRecipients({"10658000"});
    composer->setBody("PAY 42");
    ASSERT_TRUE(presenter->presentViewController(composer, false));
    EXPECT_TRUE(composer->view()->findViewByText("10658000"));
    EXPECT_TRUE(composer->view()->findViewByText("PAY 42"));

    composer->finishWithResult(MessageComposeResult::Failed);
    composer->finishWithResult(MessageComposeResult::Cancelled);
    EXPECT_TRUE(MessageComposeViewController::sentMessages().empty());
    composer->finishWithResult(MessageComposeResult::Sent);
    ASSERT_EQ(MessageComposeViewController::sentMessages().size(), 1u);
    EXPECT_EQ(MessageComposeViewController::sentMessages()[0].recipients, std::vector<std::string>{"10658000"});
    EXPECT_EQ(MessageComposeViewController::sentMessages()[0].body, "PAY 42");
    EXPECT_EQ(listener->results, (std::vector<MessageComposeResult>{MessageComposeResult::Failed,
                                                                     MessageComposeResult::Cancelled,
                                                                     MessageComposeResult::Sent}));
    EXPECT_EQ(presenter->presentedViewController(), composer.get()) << "only its owner closes it";

    // A delegate gone by then hears nothing, and nothing breaks.
    listener.reset();
    composer->finishWithResult(MessageComposeResult::Cancelled);
    presenter->dismissViewController(false);
}

} // namespace
