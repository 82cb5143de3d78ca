/*
 * Turns JSON text into playable actions and caches the results. createAction looks the name up,
 * and on a miss the file is read and parsed, its timelines and their frames are built, and the
 * finished action is stored; the caller gets a clone. The stored action serves as a template, so
 * what one caller does to its clone does not reach the next. The frame type name of a timeline
 * picks the loader for its frames from a table that init fills, so init must run before anything
 * can be loaded.
 */
#include "Studio/ActionTimeline/ActionTimelineCache.h"
#include "Studio/ActionTimeline/SharedLoaderRegistry.h"

#include "Studio/ActionTimeline/ActionTimeline.h"
#include "Studio/ActionTimeline/Frame.h"
#include "Studio/ActionTimeline/Timeline.h"
#include "Studio/Json/DictionaryHelper.h"
#include "platform/CCFileUtils.h"
#include "platform/CCPlatformMacros.h"

using namespace tern2d;
using tern2d::extension::DictionaryHelper;

namespace studio {
namespace timeline {

namespace {

DictionaryHelper *json()
{
    return DictionaryHelper::shareHelper();
}

// Reads both coordinates; a missing one is 0, the reader's default rather than the kind's own.
CCPoint pointOf(const rapidjson::Value &value)
{
    return CCPoint(json()->getFloatValue_json(value, "x"), json()->getFloatValue_json(value, "y"));
}

} // namespace

// ---- Shared instance --------------------------------------------------------------------------------------

ActionTimelineCache *ActionTimelineCache::getInstance()
{
    return SharedLoaderRegistry<ActionTimelineCache>::get();
}

void ActionTimelineCache::destroyInstance()
{
    SharedLoaderRegistry<ActionTimelineCache>::destroy();
}

ActionTimelineCache::ActionTimelineCache() : m_funcs(nullptr), m_animationActions(nullptr) {}

ActionTimelineCache::~ActionTimelineCache()
{
    SharedLoaderRegistry<ActionTimelineCache>::forget(this);
    CC_SAFE_RELEASE(m_funcs);
    CC_SAFE_RELEASE(m_animationActions);
}

void ActionTimelineCache::init()
{
    // A repeated init starts over: the loader table is rebuilt and the actions cached so far are
    // let go.
    CC_SAFE_RELEASE(m_funcs);
    CC_SAFE_RELEASE(m_animationActions);
    m_funcs = new CCDictionary();
    m_animationActions = new CCDictionary();

    struct Loader
    {
        const char *name;
        SEL_FrameCreateFunc loader;
    };
    // The casts store loaders of this class as member pointers of CCObject. Calling one is valid
    // only on an ActionTimelineCache, which holds because the target passed below is this object.
    const Loader loaders[] = {
        {"VisibleFrame", static_cast<SEL_FrameCreateFunc>(&ActionTimelineCache::loadVisibleFrame)},
        {"PositionFrame", static_cast<SEL_FrameCreateFunc>(&ActionTimelineCache::loadPositionFrame)},
        {"ScaleFrame", static_cast<SEL_FrameCreateFunc>(&ActionTimelineCache::loadScaleFrame)},
        {"RotationFrame", static_cast<SEL_FrameCreateFunc>(&ActionTimelineCache::loadRotationFrame)},
        {"SkewFrame", static_cast<SEL_FrameCreateFunc>(&ActionTimelineCache::loadSkewFrame)},
        {"RotationSkewFrame", static_cast<SEL_FrameCreateFunc>(&ActionTimelineCache::loadRotationSkewFrame)},
        {"AnchorFrame", static_cast<SEL_FrameCreateFunc>(&ActionTimelineCache::loadAnchorPointFrame)},
        {"InnerActionFrame", static_cast<SEL_FrameCreateFunc>(&ActionTimelineCache::loadInnerActionFrame)},
        {"ColorFrame", static_cast<SEL_FrameCreateFunc>(&ActionTimelineCache::loadColorFrame)},
        {"TextureFrame", static_cast<SEL_FrameCreateFunc>(&ActionTimelineCache::loadTextureFrame)},
        {"EventFrame", static_cast<SEL_FrameCreateFunc>(&ActionTimelineCache::loadEventFrame)},
        {"ZOrderFrame", static_cast<SEL_FrameCreateFunc>(&ActionTimelineCache::loadZOrderFrame)},
    };
    for (const Loader &entry : loaders) {
        FrameCreateCallFunc *func = FrameCreateCallFunc::create(this, entry.loader);
        m_funcs->setObject(func, entry.name);
    }
}

// ---- Cached actions ---------------------------------------------------------------------------------------

void ActionTimelineCache::purge()
{
    if (m_animationActions)
        m_animationActions->removeAllObjects();
}

void ActionTimelineCache::removeAction(const std::string &fileName)
{
    // Clones already handed out are separate actions and are not affected; the next createAction
    // for this name reads the file again.
    if (m_animationActions)
        m_animationActions->removeObjectForKey(fileName);
}

ActionTimeline *ActionTimelineCache::createAction(const std::string &fileName)
{
    ActionTimeline *action =
        m_animationActions ? static_cast<ActionTimeline *>(m_animationActions->objectForKey(fileName)) : nullptr;
    if (!action)
        action = loadAnimationActionWithFile(fileName);
    // Playing moves an action's clock and binds its timelines to nodes, so the cached one is kept
    // out of use. The clone is autoreleased: a caller that wants to keep it must retain it.
    return action ? action->clone() : nullptr;
}

ActionTimeline *ActionTimelineCache::loadAnimationActionWithFile(const std::string &fileName)
{
    CCFileUtils *files = CCFileUtils::sharedFileUtils();
    // The resolved path serves the read alone; the cache key stays the name as given, so two
    // spellings of one file are cached apart.
    std::string fullPath = files->fullPathForFilename(fileName.c_str());
    unsigned long size = 0;
    unsigned char *bytes = files->getFileData(fullPath.c_str(), "r", &size, true);
    // Stays empty when the file cannot be read. Empty text is a parse error to RapidJSON, which is
    // how a missing file ends up as an action without timelines.
    std::string content;
    if (bytes) {
        content.assign(reinterpret_cast<const char *>(bytes), size);
        delete[] bytes;
    }
    // The cache is looked up in there, after the read: a direct call for a cached name reads the
    // file, then returns the cached action and drops the text.
    return loadAnimationActionWithContent(fileName, content);
}

ActionTimeline *ActionTimelineCache::loadAnimationActionWithContent(const std::string &fileName,
                                                                    const std::string &content)
{
    if (!m_animationActions)
        return nullptr;
    ActionTimeline *cached = static_cast<ActionTimeline *>(m_animationActions->objectForKey(fileName));
    if (cached)
        return cached;

    // Iterative parsing: nesting depth costs heap, not native stack. Text that does not parse reads as a
    // null document, so every member takes its default.
    rapidjson::Document document;
    document.Parse<rapidjson::kParseIterativeFlag>(content.c_str(), content.size());
    const rapidjson::Value nothing;
    const rapidjson::Value &root = document.HasParseError() ? nothing : document;

    const rapidjson::Value &actionJson = json()->getSubDictionary_json(root, "action");
    ActionTimeline *action = ActionTimeline::create();
    if (!action)
        return nullptr;
    action->setDuration(json()->getIntValue_json(actionJson, "duration"));
    // Without the explicit default, a file with no speed would read 0 and its clock would stand
    // still.
    action->setTimeSpeed(json()->getFloatValue_json(actionJson, "speed", 1.0f));

    const int count = json()->getArrayCount_json(actionJson, "timelines");
    for (int i = 0; i < count; ++i) {
        // A timeline of an unknown frame type comes back null and is left out; the rest of the
        // file still loads.
        Timeline *timeline = loadTimeline(json()->getSubDictionary_json(actionJson, "timelines", i));
        if (timeline)
            action->addTimeline(timeline);
    }

    // Stored only when complete. The dictionary's reference is what keeps the autoreleased action
    // alive, and later text for this name is ignored until removeAction or purge.
    m_animationActions->setObject(action, fileName);
    return action;
}

Timeline *ActionTimelineCache::loadTimeline(const rapidjson::Value &timelineJson)
{
    const char *frameType = json()->getStringValue_json(timelineJson, "frameType");
    if (!frameType || !m_funcs)
        return nullptr;
    // One loader serves the whole timeline: the type is named once on the timeline, not on each
    // frame, so its frames are all of one kind.
    FrameCreateCallFunc *func = static_cast<FrameCreateCallFunc *>(m_funcs->objectForKey(frameType));
    if (!func)
        return nullptr;

    Timeline *timeline = Timeline::create();
    if (!timeline)
        return nullptr;
    // Has to be set here, before the caller passes the timeline to addTimeline, which files it by
    // this tag.
    timeline->setActionTag(json()->getIntValue_json(timelineJson, "actionTag"));

    const int count = json()->getArrayCount_json(timelineJson, "frames");
    for (int i = 0; i < count; ++i) {
        const rapidjson::Value &frameJson = json()->getSubDictionary_json(timelineJson, "frames", i);
        Frame *frame = func->excute(frameJson);
        if (!frame)
            continue;
        // The loaders read only the values of their own kind; index and tween flag are common to
        // all kinds and are filled in here, before the timeline receives the frame.
        frame->setFrameIndex(static_cast<unsigned int>(json()->getIntValue_json(frameJson, "frameIndex")));
        frame->setTween(json()->getBooleanValue_json(frameJson, "tween"));
        timeline->addFrame(frame);
    }
    return timeline;
}

// ---- Frame loaders ----------------------------------------------------------------------------------------

Frame *ActionTimelineCache::loadVisibleFrame(const rapidjson::Value &frameJson)
{
    VisibleFrame *frame = VisibleFrame::create();
    frame->setVisible(json()->getBooleanValue_json(frameJson, "value"));
    return frame;
}

Frame *ActionTimelineCache::loadPositionFrame(const rapidjson::Value &frameJson)
{
    PositionFrame *frame = PositionFrame::create();
    frame->setPosition(pointOf(frameJson));
    return frame;
}

Frame *ActionTimelineCache::loadScaleFrame(const rapidjson::Value &frameJson)
{
    ScaleFrame *frame = ScaleFrame::create();
    // Both setters run whether or not the members are there, so a missing axis becomes 0 and not
    // the 1 a new ScaleFrame starts with.
    frame->setScaleX(json()->getFloatValue_json(frameJson, "x"));
    frame->setScaleY(json()->getFloatValue_json(frameJson, "y"));
    return frame;
}

Frame *ActionTimelineCache::loadSkewFrame(const rapidjson::Value &frameJson)
{
    SkewFrame *frame = SkewFrame::create();
    frame->setSkewX(json()->getFloatValue_json(frameJson, "x"));
    frame->setSkewY(json()->getFloatValue_json(frameJson, "y"));
    return frame;
}

Frame *ActionTimelineCache::loadRotationSkewFrame(const rapidjson::Value &frameJson)
{
    RotationSkewFrame *frame = RotationSkewFrame::create();
    // The values are kept in the skew fields; RotationSkewFrame hands them to the node as its X
    // and Y rotation.
    frame->setSkewX(json()->getFloatValue_json(frameJson, "x"));
    frame->setSkewY(json()->getFloatValue_json(frameJson, "y"));
    return frame;
}

Frame *ActionTimelineCache::loadRotationFrame(const rapidjson::Value &frameJson)
{
    RotationFrame *frame = RotationFrame::create();
    frame->setRotation(json()->getFloatValue_json(frameJson, "rotation"));
    return frame;
}

Frame *ActionTimelineCache::loadAnchorPointFrame(const rapidjson::Value &frameJson)
{
    AnchorPointFrame *frame = AnchorPointFrame::create();
    // Overwrites the centred (0.5, 0.5) of a new frame: with only x given, as 1, the anchor
    // becomes (1, 0).
    frame->setAnchorPoint(pointOf(frameJson));
    return frame;
}

Frame *ActionTimelineCache::loadInnerActionFrame(const rapidjson::Value &frameJson)
{
    InnerActionFrame *frame = InnerActionFrame::create();
    frame->setInnerActionType(json()->getIntValue_json(frameJson, "innerActionType"));
    frame->setStartFrameIndex(json()->getIntValue_json(frameJson, "startFrame"));
    return frame;
}

Frame *ActionTimelineCache::loadColorFrame(const rapidjson::Value &frameJson)
{
    ColorFrame *frame = ColorFrame::create();
    // Each component keeps its low 8 bits, as the editor's files expect.
    frame->setAlpha(static_cast<GLubyte>(json()->getIntValue_json(frameJson, "alpha")));
    // A red of 300 is stored as 44, one of -1 as 255.
    frame->setColor(ccc3(static_cast<GLubyte>(json()->getIntValue_json(frameJson, "red")),
                         static_cast<GLubyte>(json()->getIntValue_json(frameJson, "green")),
                         static_cast<GLubyte>(json()->getIntValue_json(frameJson, "blue"))));
    return frame;
}

Frame *ActionTimelineCache::loadTextureFrame(const rapidjson::Value &frameJson)
{
    TextureFrame *frame = TextureFrame::create();
    // Null when there is no usable name; the frame is then still returned and takes its place in
    // the timeline, with its name left as created.
    const char *texture = json()->getStringValue_json(frameJson, "value");
    if (texture)
        frame->setTextureName(texture);
    return frame;
}

Frame *ActionTimelineCache::loadEventFrame(const rapidjson::Value &frameJson)
{
    EventFrame *frame = EventFrame::create();
    // An event frame without a name is kept as well and still reports to the callback when it is
    // entered.
    const char *event = json()->getStringValue_json(frameJson, "value");
    if (event)
        frame->setEvent(event);
    return frame;
}

Frame *ActionTimelineCache::loadZOrderFrame(const rapidjson::Value &frameJson)
{
    ZOrderFrame *frame = ZOrderFrame::create();
    frame->setZOrder(json()->getIntValue_json(frameJson, "value"));
    return frame;
}

} // namespace timeline
} // namespace studio
