// Plays the timelines of one editor document: keyframes become ordinary actions on the document's
// nodes, callback and sound tracks run on its root, and a finished timeline tells its delegate and
// starts the timeline chained after it.
#pragma once

#include <string>
#include <vector>

#include "actions/CCActionInterval.h"
#include "base_nodes/CCNode.h"
#include "cocoa/CCArray.h"
#include "cocoa/CCDictionary.h"
#include "CCBReader/CCBKeyframe.h"
#include "CCBReader/CCBSequence.h"

namespace tern2d {
namespace extension {

class CCBAnimationManagerDelegate
{
public:
    virtual ~CCBAnimationManagerDelegate() {}
    virtual void completedAnimationSequenceNamed(const char *name) = 0;
};

// Main thread only. Nodes are keyed by identity and not retained: they must outlive the manager's use.
class CCBAnimationManager : public CCObject
{
public:
    CCBAnimationManager();
    virtual ~CCBAnimationManager();
    virtual bool init();

    CCArray *getSequences() const { return sequences; }
    // The first sequence with that id, or null.
    CCBSequence *getSequence(int id);

    void setAutoPlaySequenceId(int id) { autoPlaySequenceId = id; }
    int getAutoPlaySequenceId() const { return autoPlaySequenceId; }
    // The document lists hold every node but this one (see DocumentNodeList).
    void setRootNode(CCNode *node);
    CCNode *getRootNode() const { return rootNode; }
    void setRootContainerSize(const CCSize &size) { rootContainerSize = size; }
    const CCSize &getRootContainerSize() const { return rootContainerSize; }
    // The node's content size, or the root container size for null.
    CCSize getContainerSize(CCNode *node);

    CCBAnimationManagerDelegate *getDelegate() const { return delegate; }
    // Retains the delegate when it is an engine object (and releases the old one likewise).
    void setDelegate(CCBAnimationManagerDelegate *newDelegate);

    // The timeline running now, or null.
    CCBSequence *getRunningSequence() const { return runningSequence; }
    const char *getRunningSequenceName() const { return runningSequence ? runningSequence->getName() : nullptr; }

    // Document lists filled by the reader for script-controlled documents.
    void setDocumentControllerName(const std::string &name) { documentControllerName = name; }
    const std::string &getDocumentControllerName() const { return documentControllerName; }
    void addDocumentOutletName(const std::string &name);
    void addDocumentOutletNode(CCNode *node);
    void addDocumentCallbackName(const std::string &name);
    void addDocumentCallbackNode(CCNode *node);
    void addDocumentCallbackControlEvents(unsigned int controlEvents);
    CCArray *getDocumentOutletNames() const { return documentOutletNames; }
    // A new autoreleased array of the listed nodes, in order.
    CCArray *getDocumentOutletNodes() const { return documentOutletNodes.snapshot(); }
    CCArray *getDocumentCallbackNames() const { return documentCallbackNames; }
    CCArray *getDocumentCallbackNodes() const { return documentCallbackNodes.snapshot(); }
    CCArray *getDocumentCallbackControlEvents() const { return documentCallbackControlEvents; }
    CCArray *getKeyframeCallbacks() const { return keyframeCallbacks; }
    CCDictionary *getKeyframeCallFuncs() const { return keyframeCallFuncs; }

    void setJSControlled(bool controlled) { jsControlled = controlled; }
    bool isJSControlled() const { return jsControlled; }
    void setOwner(CCObject *newOwner) { owner = newOwner; }
    CCObject *getOwner() const { return owner; }

    // Stores the node's timelines: sequence id -> (property name -> CCBSequenceProperty).
    void addNode(CCNode *node, CCDictionary *seqs);
    // Null values are not stored.
    void setBaseValue(CCObject *value, CCNode *node, const char *propertyName);
    CCObject *getBaseValue(CCNode *node, const char *propertyName);
    void moveAnimationsFromNode(CCNode *fromNode, CCNode *toNode);
    // Forgets the root and every node's timelines and base values: for a read that was abandoned, whose
    // nodes are about to go.
    void forgetNodes();

    // Starts a timeline; an id that names no timeline is logged and changes nothing.
    void runAnimationsForSequenceIdTweenDuration(int sequenceId, float tweenDuration);
    void sequenceCompleted();

    // Building blocks of a timeline.
    CCActionInterval *getAction(CCBKeyframe *from, CCBKeyframe *to, const char *propertyName, CCNode *node);
    CCActionInterval *getEaseAction(CCActionInterval *action, int easingType, float easingOpt);
    void setAnimatedProperty(const char *propertyName, CCNode *node, CCObject *value, float tweenDuration);
    void setFirstFrame(CCNode *node, CCBSequenceProperty *seqProp, float tweenDuration);
    void runAction(CCNode *node, CCBSequenceProperty *seqProp, float tweenDuration);
    CCFiniteTimeAction *actionForCallbackChannel(CCBSequenceProperty *channel);
    CCFiniteTimeAction *actionForSoundChannel(CCBSequenceProperty *channel);

private:
    // Nodes a script-controlled document lists by name. Each node is retained except the manager's own
    // root: the root holds the manager as its user object, so a root listed here (a document outlet or
    // callback on the root itself) would otherwise keep the two alive for ever. Like the root pointer,
    // that entry must not be used once the root is gone.
    class DocumentNodeList
    {
    public:
        ~DocumentNodeList();
        void add(CCNode *node, CCNode *root);
        // Moves the one unretained place from the old root's entries to the new root's.
        void rootChanged(CCNode *oldRoot, CCNode *newRoot);
        void clear();
        CCArray *snapshot() const;

    private:
        std::vector<CCNode *> nodes;
        std::vector<bool> retained;
    };

    CCBAnimationManager(const CCBAnimationManager &) = delete;
    CCBAnimationManager &operator=(const CCBAnimationManager &) = delete;

    // The position or scale type kept as third element of the node's base value; false when the base
    // value is missing or of another kind.
    bool baseValueType(CCNode *node, const char *propertyName, int &type);

    CCArray *sequences = nullptr;
    CCDictionary *nodeSequences = nullptr;
    CCDictionary *baseValues = nullptr;
    int autoPlaySequenceId = 0;
    CCNode *rootNode = nullptr;
    CCSize rootContainerSize;
    CCBAnimationManagerDelegate *delegate = nullptr;
    CCBSequence *runningSequence = nullptr;
    CCArray *documentOutletNames = nullptr;
    DocumentNodeList documentOutletNodes;
    CCArray *documentCallbackNames = nullptr;
    DocumentNodeList documentCallbackNodes;
    CCArray *documentCallbackControlEvents = nullptr;
    CCArray *keyframeCallbacks = nullptr;
    CCDictionary *keyframeCallFuncs = nullptr;
    std::string documentControllerName;
    bool jsControlled = false;
    CCObject *owner = nullptr;
};

} // namespace extension
} // namespace tern2d
