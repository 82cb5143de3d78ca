// Reads timeline animation files (JSON with an "action" member) into timeline actions, keeps each under
// the file name it was read for and hands out independent copies. Key frames are built by one loader per
// frame type name. Main thread only.
#pragma once

#include <string>

#include <rapidjson/document.h>

#include "Studio/ActionTimeline/TargetCallFunc.h"
#include "cocoa/CCDictionary.h"
#include "cocoa/CCObject.h"

namespace studio {
namespace timeline {

class ActionTimeline;
class Frame;
class Timeline;

// A frame loader: a member function of the target reading one key-frame object.
typedef Frame *(tern2d::CCObject::*SEL_FrameCreateFunc)(const rapidjson::Value &);

class FrameCreateCallFunc : public TargetCallFunc<SEL_FrameCreateFunc>
{
public:
    // Autoreleased, retaining the target; null when the target is null.
    static FrameCreateCallFunc *create(tern2d::CCObject *target, SEL_FrameCreateFunc callback)
    {
        return make<FrameCreateCallFunc>(target, callback);
    }

    // Calls the loader (the name is the editor's own spelling).
    Frame *excute(const rapidjson::Value &json) { return call<Frame>(json); }
};

class ActionTimelineCache : public tern2d::CCObject
{
public:
    // The shared cache, made and initialised on first use.
    static ActionTimelineCache *getInstance();
    // Deletes the shared cache and every cached action nothing else holds.
    static void destroyInstance();

    ActionTimelineCache();
    virtual ~ActionTimelineCache();

    // Registers the twelve frame loaders (anchor points under "AnchorFrame").
    void init();

    void purge();
    void removeAction(const std::string &fileName);

    // A copy of the action cached under the name, loading the file first when none is: every caller gets
    // its own action to play. Null only when no action can be made.
    ActionTimeline *createAction(const std::string &fileName);
    // The cached action itself (not a copy), read through the file utilities, descrambled, when the name
    // is not cached yet. A missing file gives an empty action, cached like any other.
    ActionTimeline *loadAnimationActionWithFile(const std::string &fileName);
    // The action cached under the name, or one built from `content` and cached under it. The content of a
    // name already cached is not looked at. Text that does not parse builds an empty action.
    ActionTimeline *loadAnimationActionWithContent(const std::string &fileName, const std::string &content);

    // One timeline object of the file; null when its frame type is missing or unknown.
    Timeline *loadTimeline(const rapidjson::Value &json);

    Frame *loadVisibleFrame(const rapidjson::Value &json);
    Frame *loadPositionFrame(const rapidjson::Value &json);
    Frame *loadScaleFrame(const rapidjson::Value &json);
    Frame *loadSkewFrame(const rapidjson::Value &json);
    Frame *loadRotationSkewFrame(const rapidjson::Value &json);
    Frame *loadRotationFrame(const rapidjson::Value &json);
    Frame *loadAnchorPointFrame(const rapidjson::Value &json);
    Frame *loadInnerActionFrame(const rapidjson::Value &json);
    Frame *loadColorFrame(const rapidjson::Value &json);
    Frame *loadTextureFrame(const rapidjson::Value &json);
    Frame *loadEventFrame(const rapidjson::Value &json);
    Frame *loadZOrderFrame(const rapidjson::Value &json);

protected:
    template <class> friend class SharedLoaderRegistry;

    tern2d::CCDictionary *m_funcs;            // frame type name -> FrameCreateCallFunc; owned
    tern2d::CCDictionary *m_animationActions; // file name -> ActionTimeline; owned
};

} // namespace timeline
} // namespace studio
