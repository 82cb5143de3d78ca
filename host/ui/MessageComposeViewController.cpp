/*
 * Shows a filled-in text message and records the ones that were sent. The switches and the sent
 * messages are one state shared by the whole process, while recipients, body and delegate belong
 * to each composer. The setters may run before or after the view loads, since both they and
 * viewDidLoad end in showMessage. finishWithResult records first and tells the delegate last.
 */
#include "ui/MessageComposeViewController.h"

#include <cstdio>

namespace host {
namespace ui {

namespace {

// The defaults here are also what resetForTesting goes back to.
struct Switches
{
    bool present = true;
    bool canSend = false;
    std::vector<MessageComposeViewController::Message> sent;
};

Switches &switches()
{
    // Built on first use, so it is ready even for a call made during another file's static
    // initialisation.
    static Switches state;
    return state;
}

} // namespace

bool MessageComposeViewController::classExists(const std::string &name)
{
    return name == kClassName && switches().present;
}

void MessageComposeViewController::setClassPresent(bool present)
{
    switches().present = present;
}

bool MessageComposeViewController::canSendText()
{
    // An absent class wins: a stored canSend of true is kept but answers false until the class is
    // present again.
    return switches().present && switches().canSend;
}

void MessageComposeViewController::setCanSendText(bool can)
{
    switches().canSend = can;
}

void MessageComposeViewController::resetForTesting()
{
    switches() = Switches();
}

const std::vector<MessageComposeViewController::Message> &MessageComposeViewController::sentMessages()
{
    return switches().sent;
}

std::shared_ptr<MessageComposeViewController> MessageComposeViewController::create()
{
    if (!switches().present) {
        std::fprintf(stderr, "host: MessageComposeViewController: no message composer on this system\n");
        return nullptr;
    }
    return std::shared_ptr<MessageComposeViewController>(new MessageComposeViewController());
}

void MessageComposeViewController::viewDidLoad()
{
    const Rect &bounds = view()->frame();
    m_to = Label::create(std::string(), Rect{10, 30, bounds.width - 20, 30});
    // The body runs from y = 70 to 10 above the bottom: in a 320 by 480 view it is 300 by 400 and
    // ends at 470.
    m_text = Label::create(std::string(), Rect{10, 70, bounds.width - 20, bounds.height - 80});
    m_text->setNumberOfLines(0);
    view()->addSubview(m_to);
    view()->addSubview(m_text);
    showMessage();
}

void MessageComposeViewController::setRecipients(std::vector<std::string> recipients)
{
    m_recipients = std::move(recipients);
    showMessage();
}

void MessageComposeViewController::setBody(std::string body)
{
    m_body = std::move(body);
    showMessage();
}

void MessageComposeViewController::showMessage()
{
    // The labels exist only once viewDidLoad has run; until then the setters just store, and
    // viewDidLoad shows what they stored. Both labels are made before its call here, so testing
    // one is enough.
    if (!m_to)
        return;
    std::string to;
    for (const std::string &recipient : m_recipients)
        to += (to.empty() ? "" : ", ") + recipient;
    m_to->setText(to);
    m_text->setText(m_body);
}

void MessageComposeViewController::finishWithResult(MessageComposeResult result)
{
    // Copied before the delegate is called, so the delegate already finds the message in
    // sentMessages(), and it is kept even when no delegate is left.
    if (result == MessageComposeResult::Sent)
        switches().sent.push_back(Message{m_recipients, m_body});
    // The delegate may dismiss the composer, which can drop the presenter's hold on it.
    std::shared_ptr<ViewController> self = shared_from_this();
    // The locked pointer keeps the delegate alive through its own call, even if it drops its last
    // owner there.
    if (std::shared_ptr<MessageComposeViewControllerDelegate> delegate = m_delegate.lock())
        delegate->messageComposeViewController(*this, result);
}

} // namespace ui
} // namespace host
