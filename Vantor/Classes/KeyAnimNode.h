// The scene-graph node that plays one animation file: one named section at a time, once or looping, at
// the file's frame rate times a speed factor, drawn object by object with the shared image sprites.
// Section ends and registered time events go to a KeyAnimNodeListener. Main thread only.
#pragma once

#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "KeyAnimHandler.h"
#include "KeyAnimNodeListener.h"
#include "base_nodes/CCNode.h"
#include "include/ccTypes.h"

namespace tern2d {
class CCTexture2D;
}

namespace KeyAnim {

// True when the file exists and reads (descrambled) with data; no missing-file notice either way.
bool hasFile(const std::string &path);

// The vertex rewrite of one object's draw: centre the quad on the origin (spanning 2w x 2h in sprite-sheet
// mode), place it by the record's transform, colour it, and mirror it inside W x H pixels.
void PlaceKeyAnimQuad(tern2d::ccV3F_C4B_T2F_Quad &quad, const KeyAnimObjDrawInfo &info, float w, float h,
                      bool sheetMode, float W, float H, bool flipX, bool flipY);

class KeyAnimNode : public tern2d::CCNode
{
public:
    enum PlayState
    {
        kNotLoaded = -1,
        kIdle = 0,
        kPlaying = 1,
        kPaused = 2,
    };

    struct TimeEventInfo
    {
        std::string label;
        float time = 0; // fraction of the section, 0..1
        int eventId = 0;
    };

    // An autoreleased node playing nothing yet, or null after "Can't load the KeyAnim <path>.".
    static KeyAnimNode *create(const std::string &path, int id, KeyAnimNodeListener *listener);

    KeyAnimNode();
    virtual ~KeyAnimNode();

    bool Init(const std::string &path, int id, KeyAnimNodeListener *listener);

    // Plays the section from its first frame; false in state kNotLoaded, for an empty or unknown label.
    bool PlaySection(const std::string &label, bool loop);
    bool HasSection(const std::string &label);
    void Pause() { m_playState = kPaused; }
    void Resume() { m_playState = kPlaying; }
    bool IsPause() const { return m_playState == kPaused; }
    bool IsPlaying() const { return m_playState == kPlaying; }

    void setSpeedFactor(float speed) { m_speedFactor = speed; }
    void setFlipX(bool flip) { m_flipX = flip; }
    void setFlipY(bool flip) { m_flipY = flip; }

    int GetId() const { return m_id; }
    std::string GetCurSectionName() const { return m_handler.curSection; }
    int GetCurFrame() const { return static_cast<int>(m_handler.curFrame); }
    // The current section's length in seconds at the current speed.
    float GetLastTime() const;

    // Draws the first stored sprite whose name ends with imageName as replacementName instead, on this node.
    void replaceSprite(const std::string &imageName, const std::string &replacementName);
    // Drops this node's replacement of that image.
    void resumeSprite(const std::string &imageName);

    // Only for a section the file has; time is clamped to 0..1. Applies from the section's next start.
    void registerTimeEvent(const std::string &label, float time, int eventId);
    void removeTimeEvent(const std::string &label, int eventId);

    virtual void update(float dt) override;
    virtual void draw() override;

    // For tests and the script API's checks.
    const KeyAnimHandler &GetHandler() const { return m_handler; }
    int GetPlayState() const { return m_playState; }
    bool UsesSpriteSheet() const { return m_usesSheet; }
    // The listener, or null when none was given or it has been destroyed.
    KeyAnimNodeListener *GetListener() const { return m_listener ? *m_listener : nullptr; }

private:
    void tryLoadSpriteSheet();
    void tryUnloadSpirteSheet();
    // The sprite id of the first stored sprite whose name ends with imageName, or kNoSprite.
    static KeyAnimSpriteId findSpriteEndingWith(const std::string &imageName);

    int m_id;
    std::shared_ptr<KeyAnimNodeListener *> m_listener; // liveness token of the listener, not owning it
    KeyAnimHandler m_handler;
    bool m_loop;
    int m_playState;
    std::string m_sheetPath;
    bool m_usesSheet;
    tern2d::CCTexture2D *m_sheetTexture; // not retained: the texture cache keeps it
    bool m_flipX, m_flipY;
    float m_speedFactor;
    std::map<KeyAnimSpriteId, KeyAnimSpriteId> m_replacements; // each replacement holds its sprite
    std::map<std::string, std::vector<TimeEventInfo>> m_timeEvents;
    std::list<TimeEventInfo> m_pendingEvents;
};

} // namespace KeyAnim
