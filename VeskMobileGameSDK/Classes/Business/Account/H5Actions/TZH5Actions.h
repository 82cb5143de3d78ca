// The native actions of the publisher's account pages ("ios://" addresses, see TZNavigatorMap): the web
// screens they push, the mail address they hand to the system, and the indicators they hide. Actions
// with no effect of their own keep the base's. Main thread.
#pragma once

#include "Core/H5Forwarding/TZBaseAction.h"

// Pushes the web screen with the decoded "url" value and the class's title.
class TZPushWebScreenAction : public TZBaseAction
{
public:
    void invokeActionWithQuery(const Query &query) override;

protected:
    // Nil: the screen takes its title from the page.
    virtual vesk::Text screenTitle() const = 0;
};

class TZgetBackPas : public TZPushWebScreenAction
{
protected:
    vesk::Text screenTitle() const override { return std::string("找回密码"); }
};

class TZgotoVeskProtocol : public TZPushWebScreenAction
{
protected:
    vesk::Text screenTitle() const override { return std::string("诺凡用户协议"); }
};

class TZgotoOpenURL : public TZPushWebScreenAction
{
protected:
    vesk::Text screenTitle() const override { return std::nullopt; }
};

// Hands the decoded "emailAddress" to the system's URL opener (which takes web and mail addresses only).
class TZloginMyEmail : public TZBaseAction
{
public:
    void invokeActionWithQuery(const Query &query) override;
};

// Hides every progress indicator on the web view, animated.
class TZregisterSuccess : public TZBaseAction
{
public:
    void invokeActionWithQuery(const Query &query) override;
};

class TZiphoneRegister : public TZBaseAction
{
};

class TZregisterError : public TZBaseAction
{
};
