// The message composer: a screen, presented modally, that shows the recipients and the body of a text
// message the app filled in. The player sends or cancels it (tests say which through finishWithResult),
// and its delegate hears the result; the screen never closes itself. Sending goes nowhere: the composer
// keeps what it was asked to send, for tests and diagnostics.
//
// Whether the system has the composer at all and whether the device can send texts are switches of the
// host, off for texting until configured. Main thread only.
#pragma once

#include "ui/ViewController.h"

#include <memory>
#include <string>
#include <vector>

namespace host {
namespace ui {

class Label;
class MessageComposeViewController;

// How the composer ended.
enum class MessageComposeResult
{
    Cancelled = 0,
    Sent = 1,
    Failed = 2,
};

class MessageComposeViewControllerDelegate
{
public:
    virtual ~MessageComposeViewControllerDelegate() = default;
    // The player sent, cancelled, or failed to send the message.
    virtual void messageComposeViewController(MessageComposeViewController &controller,
                                              MessageComposeResult result) = 0;
};

class MessageComposeViewController : public ViewController
{
public:
    // The class name callers look the composer up by.
    static constexpr const char *kClassName = "MFMessageComposeViewController";

    // Whether a class of that name exists: only kClassName, and only while the composer is present.
    static bool classExists(const std::string &name);
    // Present by default (the systems this runs as all have it); tests take it away.
    static void setClassPresent(bool present);
    // False unless configured: a device sends texts only when the host says it can.
    static bool canSendText();
    static void setCanSendText(bool can);
    // Back to the defaults (present, cannot send), forgetting every message handed over.
    static void resetForTesting();

    // Null, logged, when the class is absent.
    static std::shared_ptr<MessageComposeViewController> create();

    void setMessageComposeDelegate(const std::shared_ptr<MessageComposeViewControllerDelegate> &delegate)
    {
        m_delegate = delegate;
    }
    const std::vector<std::string> &recipients() const { return m_recipients; }
    void setRecipients(std::vector<std::string> recipients);
    const std::string &body() const { return m_body; }
    void setBody(std::string body);

    // The player's answer: Sent keeps the message among sentMessages(); the delegate (when it still
    // exists) hears the result. The composer stays presented either way.
    void finishWithResult(MessageComposeResult result);

    struct Message
    {
        std::vector<std::string> recipients;
        std::string body;
    };
    // Messages the player sent, oldest first.
    static const std::vector<Message> &sentMessages();

protected:
    MessageComposeViewController() = default;
    void viewDidLoad() override;

private:
    void showMessage();

    std::weak_ptr<MessageComposeViewControllerDelegate> m_delegate;
    std::vector<std::string> m_recipients;
    std::string m_body;
    std::shared_ptr<Label> m_to;
    std::shared_ptr<Label> m_text;
};

} // namespace ui
} // namespace host
