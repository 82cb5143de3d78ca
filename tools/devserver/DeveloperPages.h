// The developer's web pages the sample's game shows, served by its server:
//  - "/game/announce": the announcement the game's notice panel opens (showAnnounce; "announceType=2"
//    gives the events, anything else the notices), styled by "/game/announce.css", with the picture
//    "/game/announce.png" and a script that names the page (kNoticesTitle, kEventsTitle). The page has no
//    background of its own, so the game shows through the panel around its content. At its top left,
//    in CSS pixels from the page's origin: a block of kMarkColour at (8, 8), 24 x 24, and the picture, all
//    of kPictureColour, at (40, 8), 24 x 24; the text, dark, right of them.
//  - "/member/home": the member page the game opens (openWebpage, the player's parameters in its query).
//    It greets the role ("roleName") and starts a session: a fresh random id in the cookie
//    kSessionCookie (Path=/, HttpOnly).
//  - "/member/session" (linked from the first): whether the request carried a session this server
//    started, and which: titled "Session <id>" or "No session".
// Sessions live as long as the object. Answers on the server's threads.
#pragma once

#include "LoopbackHttpServer.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace devserver {

class DeveloperPages
{
public:
    static constexpr const char *kSessionCookie = "vantor_session";
    // The titles the announcement's script gives it.
    static constexpr const char *kNoticesTitle = "Notices (sample server)";
    static constexpr const char *kEventsTitle = "Events (sample server)";
    // 0xRRGGBB.
    static constexpr uint32_t kMarkColour = 0xd64030;
    static constexpr uint32_t kPictureColour = 0x3078d6;

    // Answers the pages' paths on `http` from now on; `http` must outlive the pages' use.
    explicit DeveloperPages(loopbackhttp::LoopbackHttpServer &http);
    DeveloperPages(const DeveloperPages &) = delete;
    DeveloperPages &operator=(const DeveloperPages &) = delete;

private:
    loopbackhttp::ScriptedReply announcement(const loopbackhttp::RecordedRequest &request) const;
    loopbackhttp::ScriptedReply memberHome(const loopbackhttp::RecordedRequest &request);
    loopbackhttp::ScriptedReply memberSession(const loopbackhttp::RecordedRequest &request) const;

    mutable std::mutex m_mutex;
    // Each session started, with the role it was started for.
    std::map<std::string, std::string> m_sessions;
};

// A PNG of `width` x `height` pixels all of `colour` (0xRRGGBB), opaque.
std::string solidPng(int width, int height, uint32_t colour);

} // namespace devserver
